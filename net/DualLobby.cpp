// The two-player lobby (mode 13): one player hosts a battle, the other
// looks for hosted battles, picks one and joins it; the versions and the
// clans of both are checked, and the host's OK brings both machines to the
// battle menu together. The screen shows the local player, both players'
// records, the program version, a scrolling status line and a short-lived
// message line.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Animate/LobbyPictureNames.h"
#include "Animate/PlayerPictureNames.h"
#include "platform/afx/PathResolver.h"
#include "core/WorldNames.h"
#include "net/NetMessages.h"
#include "net/NetSession.h"
#include "shell/OrvaneView.h"
#include "world/PlayerRecord.h"

namespace {

using namespace LobbyPictures;

constexpr int kOk = 1, kCancel = 2;
constexpr int kScoreId = 900, kHostId = 901, kJoinId = 902, kVersionId = kVersionIconId;
constexpr int kListRowFirstId = 5;
constexpr const char* kPad = "      ";
constexpr const char* kNoTcp = "Error: No TCP/IP connections available!";
constexpr const char* kTcpReady = "TCP/IP Initialization Successful";
constexpr const char* kFindingHosts = "Finding Hosts...";
// The rank titles where the screen's letters are too wide for them: the
// same lettering, small.
constexpr const char* kTitleLetters = "Letter Sets Small Gold";
constexpr const char* kRecordBlank = "-- ******************************************* --\n\n\n\n\n\n\n";
// Where a player whose version differs from ours should look for the latest
// patch.
constexpr const char* kPatchAddress = "velmor.example.net";

// The "|"-separated pieces of an identity text, empty pieces skipped as
// the standard tokeniser does.
std::vector<std::string> Pieces(const CString& text) {
    std::vector<std::string> out;
    std::string cur;
    const char* p = text;
    for (int i = 0, n = text.GetLength(); i <= n; ++i) {
        if (i == n || p[i] == '|') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += p[i];
        }
    }
    return out;
}

// A piece read as a number (automatic base for the version), 0 when
// missing or not a number.
long PieceNumber(const std::vector<std::string>& pieces, size_t index, int base) {
    if (index >= pieces.size()) return 0;
    char* end = nullptr;
    long v = std::strtol(pieces[index].c_str(), &end, base);
    return end && *end == 0 ? v : 0;
}

// The clan piece of a peer's identity: a clan 1..8, or -1 for anything
// else (the peer's text is not trusted to index the clans' tables).
int32_t ClanPiece(const std::vector<std::string>& pieces) {
    const long clan = PieceNumber(pieces, 1, 10);
    return clan >= 1 && clan <= 8 ? int32_t(clan) : -1;
}

CString IncompatibleText(const std::string& name, long remote) {
    const long own = kProgramVersionWord;
    CString text;
    text.Format("Incompatible versions: %s has v%ld.%0*ld, you have v%ld.%0*ld...  %s should get the latest patch from %s",
                name.c_str(), remote >> 8, 2, remote & 0xFF, own >> 8, 2, own & 0xFF,
                remote > own ? "you" : name.c_str(), kPatchAddress);
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Building and resetting

BOOL COrvaneView::InitDualLobby() {
    COrvaneDoc* doc = GetDocument();
    const CString pictures = doc ? doc->GetPicturesPath() : CString("Pictures\\");
    const Layout& lay = LayoutFor(m_nScreenWidth);
    const bool small = m_nScreenWidth <= 1024;
    LobbyStatus = "Initializing...";
    // A message of an earlier visit (a join long gone) is not shown again.
    MessageLine.Empty();
    MarqueeOffset = 0;
    LoadLetterSet("Letter Set");
    ListRect.SetRect(lay.list.left, lay.list.top, lay.list.right, lay.list.bottom);
    StatusRect.SetRect(lay.status.left, lay.status.top, lay.status.right, lay.status.bottom);
    OpponentRating = 0;
    const int lh = GetLetterHeight(), lw = std::max(1, GetLetterWidth());
    DrawLetterText(LobbyStatus, StatusRect.left + 3, StatusRect.top + (StatusRect.Height() - lh) / 2);
    Render(&StatusRect);

    // The eight clan logos, sprite ids 0 to 7.
    for (int i = 0; i < 8; ++i) {
        CString name = pictures + kLogoPrefix + kClanNames[kLogoClans[i]] + kLogoSuffix + ".giz";
        LoadSpriteSet(name, TRUE, i, 1, 1, -1);
    }
    if (PreviousMode == MODE_MAIN_MENU || LobbyFirstPass) {
        if (IsConnected()) NetSession->Stop();
        if (!NetSession || !NetSession->Reset()) {
            AddMessage(kNoTcp);
            LobbyStatus = kNoTcp;
            MarqueeOffset = 0;
            return FALSE;
        }
        IsHost = 1;
    }
    // Blocks left from the screens before are no one's in the lobby.
    ReceivedBlocks.RemoveAll();
    VisibleRows = 0;
    WaitingForAck = 0;
    LobbyJoining = 0;
    RoleChosen = IsConnected() ? 1 : 0;
    WaitingForTick = !IsHost;
    SelectedRow = -1;
    std::memset(ChosenSession, 0, sizeof ChosenSession);
    ListScroll = 0;
    JoinedPlayerIndex = -1;
    // A host back from the screens of the battle with his opponent still
    // connected finds him picked with his record shown, as when he joined.
    if (IsConnected() && NetSession->m_bIsHost) {
        const CPtrQueue<CNetListEntry>& players = NetSession->m_playerList;
        for (int i = 0; i < players.GetCount() && JoinedPlayerIndex < 0; ++i)
            if (players.GetAt(i)->id == NetSession->m_remote.id) JoinedPlayerIndex = i;
    }
    CPlayerRecord* current = doc ? doc->GetRoster().GetCurrent() : nullptr;
    if (current && !JoinRequested) LobbyName = current->Name;

    delete LobbyHitGrid;
    LobbyHitGrid = new CBucketGrid;
    LobbyHitGrid->Create(5, 15, m_nScreenWidth, m_nScreenHeight, 0);
    GetButtons().DeleteAll();
    PressedButton = -1;
    // Inside the screen's gold frame: the buttons are 32 high, more than
    // the 26 pixels left under them at the screen's foot.
    AddCommandButton(kOk, kOkButton, m_nScreenWidth - kOkFromRight, m_nScreenHeight - kButtonsFromBottom, TRUE, 0);
    AddCommandButton(kCancel, kCancelButton, m_nScreenWidth - kCancelFromRight, m_nScreenHeight - kButtonsFromBottom,
                     TRUE, 0);

    CSprite* version = LoadSpriteSet(pictures + kVersion + ".giz", TRUE, kVersionId, 1, 1, -1);
    const int inset = VersionInset(m_nScreenWidth);
    if (version) AddIcon(version, inset, inset, kVersionId, TRUE, 0, 0, 0, 0, 0);
    ScoreIcon = nullptr;
    if (CSprite* score = LoadSpriteSet(pictures + kScore + ".giz", TRUE, kScoreId, 1, 1, -1)) {
        ScoreIcon = AddIcon(score, -1000, -1000, kScoreId, TRUE, 0, 0, 0, 0, 0);
        ScoreIcon->m_bEnabled = FALSE;
    }
    const CString prefix = small ? "1024" : "";
    HostIcon = JoinIcon = nullptr;
    if (CSprite* host = LoadSpriteSet(pictures + prefix + kHost + ".giz", TRUE, kHostId, 1, 1, -1))
        HostIcon = AddIcon(host, lay.hostX, lay.hostY, kHostId, TRUE, 0, 0, 0, 0, 0);
    if (CSprite* join = LoadSpriteSet(pictures + prefix + kJoin + ".giz", TRUE, kJoinId, 1, 1, -1))
        JoinIcon = AddIcon(join, lay.joinX, lay.joinY, kJoinId, TRUE, 0, 0, 0, 0, 0);
    HostLatched = JoinLatched = 0;
    for (const Rect& r : {lay.host, lay.join, lay.player}) LobbyHitGrid->Insert(new CRect(r.left, r.top, r.right, r.bottom));
    LobbyHitGrid->Insert(new CRect(0, 0, 0, 0));
    LobbyHitGrid->Insert(new CRect(0, 0, 0, 0));
    for (int y = ListRect.top; y < ListRect.bottom - lh; y += lh + 6) {
        LobbyHitGrid->Insert(new CRect(ListRect.left + 2, y, ListRect.right - 2, y + lh + 5));
        ++VisibleRows;
    }
    if (IsConnected()) {
        (NetSession->m_bIsHost ? HostLatched : JoinLatched) = 1;
        SetTimerInterval3(50);
    }
    COrvaneDoc* d = GetDocument();
    const BOOL loaded = GetButtons().LoadAll(d ? d->GetCmbPath() : CString("Pictures\\Cmb\\"), m_nColourDepth, nullptr);

    RedrawRect(nullptr, &GetIcons());
    DrawLobbyVersion();
    DrawDualPlayerEntry(0, 0);
    LobbyStatus = kTcpReady;
    MarqueeOffset = 0;
    SetButtonState(kCancel, TRUE, FALSE, FALSE);
    SetButtonState(kOk, !(IsConnected() && JoinLatched), FALSE, FALSE);
    (void)lw;
    Render();

    // A network start whose "-name" was no player: the player is made or
    // chosen, with that name offered, at every entry into the lobby: once
    // when a player is current, and a few times more while none is chosen.
    // Not under an open session, whose peer already knows the player.
    if (AskForPlayer && doc && !IsConnected() && AfxPathExists(pictures + kPlayerListBackground + ".giz")) {
        const CString offered = PlayerName;
        for (int tries = 0; tries < 6 && (tries == 0 || !doc->GetRoster().GetCurrent()); ++tries)
            RunPlayerRosterDialog(offered);
        current = doc->GetRoster().GetCurrent();
        DrawDualPlayerEntry(0, 0);
        Render();
        if (current && !LobbyFirstPass) LobbyName = current->Name;
    }
    // A game started as host or joiner takes up that role at every entry
    // into the lobby while no session is open: a host whose joiner is gone
    // hosts again, a joiner whose battle was lost looks for the host at its
    // address again. Under an open session the role is the session's.
    if (LobbyFirstPass || (JoinRequested && !IsConnected())) {
        LobbyFirstPass = 0;
        LobbyName = current ? current->Name : CString();
        if (!current) {
            // Without a player the lobby waits for one; hosting and joining
            // ask for it.
        } else if (HostRequested) {
            OnDualLobbyLButtonDown(0, lay.host.left + 1, lay.host.top + 1);
            SetTimerInterval1(50);
        } else if (!JoinAddress.IsEmpty()) {
            JoinLatched = 1;
            HostLatched = 0;
            LobbyStatus = kFindingHosts;
            MarqueeOffset = 0;
            NetSession->AddCustomAddress(JoinAddress);
            NetSession->Reset();
            IsHost = 0;
            WaitingForTick = 1;
            LocalSide = 1;
            OtherSide = 0;
            // As a press on the join area would.
            SideClan[LocalSide] = current->Clan;
            SelectedRow = -1;
            std::memset(ChosenSession, 0, sizeof ChosenSession);
            ListScroll = 0;
            RoleChosen = 1;
            SetTimerInterval1(50);
            SetTimerInterval3(50);
            ResendTimeout = 1.0;
            // The player named the battle he wants: it is joined as soon
            // as it is found there, as his OK on its row would.
            JoinOnStart = 1;
        }
        Render();
    }
    // The lobby's own clock runs whatever the session's does: entered again
    // with a session open, its step would otherwise run only on the
    // session's clock, which closing the session stops, and the status
    // line would stand still behind the box that says the peer is gone.
    SetTimerInterval1(50);
    return loaded;
}

void COrvaneView::ResetLobby() {
    LobbyJoining = 0;
    JoinOnStart = 0;
    CloseNetSession();
    WaitingForAck = 0;
    RoleChosen = IsConnected() ? 1 : 0;
    WaitingForTick = !IsHost;
    SelectedRow = -1;
    std::memset(ChosenSession, 0, sizeof ChosenSession);
    ListScroll = 0;
    JoinedPlayerIndex = -1;
    COrvaneDoc* doc = GetDocument();
    if (CPlayerRecord* current = doc ? doc->GetRoster().GetCurrent() : nullptr)
        if (!JoinRequested) LobbyName = current->Name;
    DrawDualPlayerEntry(0, 0);
    OpponentName.Empty();
    // The list and the other player's record go with the session: no row
    // of a battle no longer found stays to be picked.
    RedrawRect(&ListRect, &GetIcons());
    DumpPlayerRecord("", 0, 1);
    LobbyStatus = kTcpReady;
    MarqueeOffset = 0;
    SetButtonState(kCancel, TRUE, FALSE, FALSE);
    SetButtonState(kOk, TRUE, FALSE, FALSE);
    HostLatched = JoinLatched = 0;
    Render();
    SetTimerInterval1(200);
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
}

void COrvaneView::ExitDualLobby() {
    // A join still waiting for its host is given up with the screen.
    if (LobbyJoining) NetSession->CancelJoin();
    LobbyJoining = 0;
    GetIcons().DeleteAll();
    GetSprites().DeleteAll();
    GetButtons().DeleteAll();
    HostIcon = JoinIcon = ScoreIcon = nullptr;
    delete LobbyHitGrid;
    LobbyHitGrid = nullptr;
    if (COrvaneDoc* doc = GetDocument())
        if (!LobbyName.IsEmpty()) doc->SetPlayerName(LobbyName);
    SetTimerInterval1(0);
}

// ---------------------------------------------------------------------------
// Mouse

void COrvaneView::OnDualLobbyLButtonDown(UINT, int x, int y) {
    const int button = GetButtons().HitTestId(x, y, FALSE);
    if (button != 0) {
        PressedButton = button;
        SetButtonState(button, FALSE, FALSE, TRUE);
        return;
    }
    if (!LobbyHitGrid || !LobbyHitGrid->FindAt(x, y)) return;
    const int area = LobbyHitGrid->GetFoundId();
    COrvaneDoc* doc = GetDocument();
    CPlayerRecord* current = doc ? doc->GetRoster().GetCurrent() : nullptr;
    if (area == 0) {
        if (HostLatched) {
            if (LobbyHasOpponent() && !LeaveLobbyOpponent("stop hosting")) return;
            return ResetLobby();
        }
        if (LobbyName.IsEmpty() || !current) {
            AfxMessageBox("You must choose a name and nation before hosting a battle");
            return;
        }
        if (LobbyHasOpponent() && !LeaveLobbyOpponent("host a battle of your own")) return;
        JoinLatched = 0;
        HostLatched = 1;
        LobbyJoining = 0;
        if (IsConnected()) NetSession->Stop();
        NetSession->Reset();
        CString identity;
        current->GetIdentityString(identity);
        if (NetSession->Host(identity, identity) == 1) {
            LobbyStatus.Format("Started Host \"%s's Battle\"", (const char*)LobbyName);
        } else {
            // A host that could not start says so, never that it started.
            LobbyStatus = NetSession->GetLastError().IsEmpty() ? CString("ERROR: The battle could not be hosted.")
                                                               : NetSession->GetLastError();
            HostLatched = 0;
            MarqueeOffset = 0;
            return;
        }
        MarqueeOffset = 0;
        IsHost = 1;
        WaitingForTick = 0;
        SelectedRow = -1;
        std::memset(ChosenSession, 0, sizeof ChosenSession);
        ListScroll = 0;
        LocalSide = 0;
        OtherSide = 1;
        RoleChosen = 1;
        SideClan[LocalSide] = current->Clan;
        SetTimerInterval3(50);
        ResendTimeout = 1.0;
    } else if (area == 1) {
        // Join pressed again while looking for battles stops looking; while
        // joined, it is a new join: asked first, then the search begins at
        // once, as for a first press.
        if (JoinLatched && !LobbyHasOpponent()) return ResetLobby();
        if (LobbyName.IsEmpty() || !current) {
            AfxMessageBox("You must choose a name and nation before joining a battle");
            return;
        }
        if (LobbyHasOpponent() && !LeaveLobbyOpponent("look for other battles")) return;
        SetButtonState(kOk, TRUE, FALSE, FALSE);
        HostLatched = 0;
        JoinLatched = 1;
        LobbyStatus = kFindingHosts;
        MarqueeOffset = 0;
        if (IsConnected()) NetSession->Stop();
        if (!JoinAddress.IsEmpty()) {
            // The address given with "-join" is asked again, also after a
            // lost session took the connections with it.
            NetSession->Close();
            NetSession->AddCustomAddress(JoinAddress);
            NetSession->Reset();
        } else if (!NetSession->m_pDirectPlay || NetSession->m_connections.IsEmpty()) {
            NetSession->Reset();
        }
        IsHost = 0;
        WaitingForTick = 1;
        LocalSide = 1;
        OtherSide = 0;
        SelectedRow = -1;
        std::memset(ChosenSession, 0, sizeof ChosenSession);
        ListScroll = 0;
        RoleChosen = 1;
        SideClan[LocalSide] = current->Clan;
        ResendTimeout = 1.0;
    } else if (area == 2) {
        if (RoleChosen) return;
        RunPlayerRosterDialog(CString());
        current = doc ? doc->GetRoster().GetCurrent() : nullptr;
        DrawDualPlayerEntry(0, 0);
        if (!current) return;
        SideClan[LocalSide & 1] = current->Clan;
        CString identity;
        current->GetIdentityString(identity);
        const CString name = GetFirstToken(identity);
        if (name != LobbyName) {
            LobbyName = name;
            const int room = std::max(0, StatusRect.Width() / std::max(1, GetLetterWidth()) - 20);
            MessageLine = "Active player changed to \"" + name.Left(room) + "\"";
        }
        MarqueeOffset = 0;
    } else if (area == 3 || area == 4) {
        if (area == 3 && ListScroll > 0) --ListScroll;
        if (area == 4 && ListScroll < NetSession->m_sessionList.GetCount() - VisibleRows) ++ListScroll;
        MarqueeOffset = 0;
    } else if (area >= kListRowFirstId) {
        // The battle being joined stays the one chosen until the join ends.
        if (LobbyJoining) return;
        // A row the player picks is his choice; OK joins it.
        JoinOnStart = 0;
        const int r = area - kListRowFirstId;
        SelectedRow = r;
        const CPtrQueue<CNetListEntry>& list = IsHost ? NetSession->m_playerList : NetSession->m_sessionList;
        CNetListEntry* entry = r < list.GetCount() - ListScroll ? list.GetAt(ListScroll + r) : nullptr;
        if (!entry) {
            SelectedRow = -1;
            std::memset(ChosenSession, 0, sizeof ChosenSession);
            return;
        }
        if (IsHost) {
            LobbyStatus = "Awaiting Connections...";
            DumpPlayerRecord(entry->name, 0, 0);
        } else {
            std::memcpy(ChosenSession, &entry->guid, sizeof ChosenSession);
            OfferChosenBattle(*entry);
        }
        MarqueeOffset = 0;
    }
}

bool COrvaneView::LobbyHasOpponent() const {
    if (!IsConnected()) return false;
    return !NetSession->m_bIsHost || !NetSession->m_playerList.IsEmpty();
}

BOOL COrvaneView::LeaveLobbyOpponent(const char* then) {
    const bool joiner = !NetSession->m_bIsHost;
    const CString name = GetFirstToken(joiner ? NetSession->m_remote.name : NetSession->m_playerList.GetHead()->name);
    CString question;
    if (joiner)
        question.Format("You are joined to \"%s's Battle\".\nLeave it and %s?", name.GetString(), then);
    else
        question.Format("%s has joined your battle.\nEnd it and %s?", name.GetString(), then);
    // No is the default, and a box closed any other way (the other game
    // took both elsewhere, or left) changes nothing here.
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return FALSE;
    if (GameMode != MODE_DUAL || !LobbyHitGrid) return FALSE;
    // The other game hears that we go, and says so, not a lost link.
    LeaveNetGame();
    return TRUE;
}

CString COrvaneView::JoinedBattleStatus() const {
    const CString wait = "Waiting for host to start battle...";
    const CString host = IsConnected() ? GetFirstToken(NetSession->m_remote.name) : CString();
    if (host.IsEmpty()) return wait;
    CString text;
    text.Format("Joined \"%s's Battle\". %s", host.GetString(), wait.GetString());
    return text;
}

void COrvaneView::OfferChosenBattle(const CNetListEntry& entry) {
    const std::vector<std::string> pieces = Pieces(entry.name);
    SideClan[OtherSide] = ClanPiece(pieces);
    const long remote = PieceNumber(pieces, 8, 0);
    const std::string name = pieces.empty() ? std::string() : pieces[0];
    if (remote == kProgramVersionWord) {
        DumpPlayerRecord(entry.name, 0, 0);
        LobbyStatus.Format("Push OK to connect to \"%s's Battle\"", name.c_str());
    } else {
        LobbyStatus = IncompatibleText(name, remote);
    }
}

CNetListEntry* COrvaneView::FindChosenBattle() const {
    static const BYTE kNone[sizeof ChosenSession] = {};
    if (!NetSession || std::memcmp(ChosenSession, kNone, sizeof ChosenSession) == 0) return nullptr;
    for (const auto& e : NetSession->m_sessionList)
        if (std::memcmp(&e->guid, ChosenSession, sizeof ChosenSession) == 0) return e.get();
    return nullptr;
}

void COrvaneView::OnDualLobbyLButtonUp(UINT, int x, int y) {
    if (PressedButton <= 0) return;
    const int pressed = PressedButton;
    PressedButton = -1;
    const bool onIt = GetButtons().HitTestId(x, y, FALSE) == pressed;
    if (!onIt) {
        SetButtonState(pressed, TRUE, FALSE, TRUE);
        return;
    }
    if (pressed == kCancel) {
        SetButtonState(pressed, TRUE, FALSE, TRUE);
        // Cancel while a join waits for the host gives the join up and
        // stays in the lobby.
        if (LobbyJoining) return CancelLobbyJoin();
        CloseNetSession();
        ChangeMode(MODE_MAIN_MENU);
        return;
    }
    if (pressed != kOk || LobbyJoining) return;
    // A measure of the link made from here on starts afresh.
    ProbeCount = 0;
    const bool connected = IsConnected();
    if (connected && !NetSession->m_bIsHost) return;
    if (IsHost && NetSession->m_bIsHost && NetSession->m_playerList.GetCount() > 0) {
        if (SendNetModeAndWait(MODE_SBTTL_MENU, "requesting mode change to SBTTL_MENU_MODE", 0)) {
            NetSession->SetSessionDesc();
            ChangeMode(MODE_SBTTL_MENU);
        }
        return;
    }
    if (IsHost) {
        SetButtonState(kOk, TRUE, FALSE, TRUE);
        MessageLine = "No one has connected yet";
        MarqueeOffset = 0;
        return;
    }
    JoinChosenBattle();
}

void COrvaneView::JoinChosenBattle() {
    JoinOnStart = 0;
    // The battle chosen, wherever its row now stands.
    CNetListEntry* entry = FindChosenBattle();
    if (!entry) {
        SetButtonState(kOk, TRUE, FALSE, TRUE);
        MessageLine = "No Connections selected/available";
        MarqueeOffset = 0;
        return;
    }
    const std::vector<std::string> pieces = Pieces(entry->name);
    const int remoteClan = ClanPiece(pieces);
    const long remote = PieceNumber(pieces, 8, 0);
    const std::string name = pieces.empty() ? std::string() : pieces[0];
    if (remote != kProgramVersionWord) {
        LobbyStatus = IncompatibleText(name, remote);
        MarqueeOffset = 0;
        return;
    }
    COrvaneDoc* doc = GetDocument();
    CPlayerRecord* current = doc ? doc->GetRoster().GetCurrent() : nullptr;
    if (current && remoteClan == current->Clan) {
        AfxMessageBox("You cannot engage another member of your own clan!!!");
        return EndLobbyJoin(-1);
    }
    if (!current || !entry->pEntry) return EndLobbyJoin(-1);
    CString identity;
    current->GetIdentityString(identity);
    LobbyJoinClan = remoteClan;
    LobbyJoinHost = name.c_str();
    // The host's answer is taken by the lobby's step; meanwhile the window
    // draws, the status line says what is going on and Cancel stops it.
    if (!NetSession->BeginJoin(entry->pEntry->guidInstance, identity)) return EndLobbyJoin(-1);
    if (IsConnected()) return EndLobbyJoin(1);
    LobbyJoining = 1;
    SetButtonState(kOk, FALSE, FALSE, TRUE);
    LobbyStatus.Format("Connecting to \"%s's Battle\"... (Cancel to stop)", name.c_str());
    MarqueeOffset = 0;
}

void COrvaneView::EndLobbyJoin(int result) {
    LobbyJoining = 0;
    const std::string name = LobbyJoinHost.GetString();
    if (result > 0) {
        SideClan[OtherSide] = LobbyJoinClan;
        OpponentName = LobbyJoinHost;
        MessageLine.Format("Joined \"%s's Battle\"", name.c_str());
        SetTimerInterval3(50);
    } else {
        SetButtonState(kOk, TRUE, FALSE, TRUE);
        MessageLine.Format("Failed To Join \"%s's Battle\"", name.c_str());
        // Why stays on the status line: refused, its kit or version not
        // ours, no answer in time.
        if (!NetSession->GetLastError().IsEmpty()) LobbyStatus = NetSession->GetLastError();
    }
    MarqueeOffset = 0;
}

void COrvaneView::CancelLobbyJoin() {
    if (!LobbyJoining) return;
    LobbyJoining = 0;
    NetSession->CancelJoin();
    SetButtonState(kOk, TRUE, FALSE, TRUE);
    LobbyStatus.Format("Joining \"%s's Battle\" was cancelled.", LobbyJoinHost.GetString());
    MarqueeOffset = 0;
}

// ---------------------------------------------------------------------------
// The timed step

void COrvaneView::DrawLobbyStatusLine() {
    const int lh = GetLetterHeight(), lw = std::max(1, GetLetterWidth());
    RedrawRect(&StatusRect, &GetIcons());
    CString text;
    if (!MessageLine.IsEmpty()) {
        text = MessageLine;
        if (MessageLine != MarqueeSeen) {
            MarqueeSeen = MessageLine;
            MarqueeStamp = GetTickCount();
        } else if (GetTickCount() - MarqueeStamp > 2000) {
            MessageLine.Empty();
        }
    } else {
        text = LobbyStatus;
        MarqueeSeen.Empty();
    }
    text += kPad;
    const DWORD now = GetTickCount();
    if (now - MarqueeClock > 100) {
        MarqueeClock = now;
        if (MarqueeOffset == 0) {
            if (++MarqueeHold > 5) {
                MarqueeHold = 0;
                MarqueeOffset = 1 % std::max(1, text.GetLength());
            }
        } else {
            MarqueeOffset = (MarqueeOffset + 1) % text.GetLength();
        }
    }
    const int width = (StatusRect.Width() - 3) / lw - 1;
    DrawLetterText(FitMarqueeText(text, kPad, MarqueeOffset, width), StatusRect.left + 3,
                   StatusRect.top + (StatusRect.Height() - lh) / 2);
}

void COrvaneView::StepDualLobby(int) {
    if (!LobbyHitGrid) return;
    if (IsConnected()) ProcessNetMessages();
    if (GameMode != MODE_DUAL || !LobbyHitGrid) return;
    DrawLobbyStatusLine();
    DrawDualPlayerEntry(RoleChosen, 0);
    RedrawRect(&ListRect, &GetIcons());

    if (LobbyJoining) {
        const int result = NetSession->StepJoin();
        if (result != 0) EndLobbyJoin(result);
    }
    if (!IsHost && !IsConnected()) {
        if (!JoinLatched) {
            Render(&StatusRect);
            return;
        }
        if (!NetSession->Refresh()) {
            ResetLobby();
            return;
        }
        CPtrQueue<CNetListEntry>& sessions = NetSession->m_sessionList;
        // The battle chosen keeps its choice while a search misses it for
        // a moment (a busy host answers late): its row is found again by
        // its id, and OK takes it as soon as it is back.
        const CNetListEntry* chosen = FindChosenBattle();
        const int before = SelectedRow;
        SelectedRow = -1;
        for (int i = 0; i < sessions.GetCount() - ListScroll && i < VisibleRows; ++i) {
            CNetListEntry* e = sessions.GetAt(ListScroll + i);
            if (e == chosen) SelectedRow = i;
            DrawDualListRow(e->name, i + 1, 0);
        }
        if (chosen && SelectedRow != -1 && before == -1 && !LobbyJoining) {
            OfferChosenBattle(*chosen);
            MarqueeOffset = 0;
        }
        // "-join": the battle found at the address given is joined once,
        // without a row picked or OK pressed. Only that one: a battle the
        // local network lists beside it is another player's.
        CString searching = kFindingHosts;
        if (JoinOnStart && !LobbyJoining && VisibleRows > 0) {
            int at = -1;
            for (int i = 0; i < sessions.GetCount() && at < 0; ++i)
                if (const CNetListEntry* e = sessions.GetAt(i); e->pEntry && e->pEntry->atAddress) at = i;
            if (at >= 0) {
                CNetListEntry* e = sessions.GetAt(at);
                std::memcpy(ChosenSession, &e->guid, sizeof ChosenSession);
                ListScroll = at < VisibleRows ? 0 : at;
                SelectedRow = at - ListScroll;
                OfferChosenBattle(*e);
                JoinChosenBattle();
            } else if (NetSession->AddressHasNoBattle()) {
                // Said while the search goes on: a battle hosted there
                // later is still joined.
                searching.Format("No battle answers at %s", (const char*)JoinAddress);
            }
        }
        // A joiner awaits no connections: it goes on looking for battles
        // until one is picked.
        if (sessions.IsEmpty() && !LobbyJoining) {
            if (LobbyStatus != searching) MarqueeOffset = 0;
            LobbyStatus = searching;
            MessageLine.Empty();
            OpponentName.Empty();
        }
        if (SelectedRow != -1) {
            if (const CRect* r = LobbyHitGrid->FindById(kListRowFirstId + SelectedRow))
                GetBackBuffer()->TintRect(0xBBBBBB, 0.35, r->Width(), r->Height(), r->left, r->top);
        } else if (!LobbyJoining) {
            if (LobbyStatus != searching) MarqueeOffset = 0;
            LobbyStatus = searching;
            DumpPlayerRecord("", 0, 1);
        }
    } else {
        CPtrQueue<CNetListEntry>& players = NetSession->m_playerList;
        if (players.IsEmpty()) {
            SelectedRow = -1;
            std::memset(ChosenSession, 0, sizeof ChosenSession);
        }
        for (int i = 0; i < players.GetCount() - ListScroll && i < VisibleRows; ++i) {
            CNetListEntry* e = players.GetAt(ListScroll + i);
            SideClan[OtherSide] = ClanPiece(Pieces(e->name));
            DrawDualListRow(e->name, i + 1, 0);
        }
        if (SelectedRow != -1) {
            if (const CRect* r = LobbyHitGrid->FindById(kListRowFirstId + SelectedRow))
                GetBackBuffer()->TintRect(0xBBBBBB, 0.35, r->Width(), r->Height(), r->left, r->top);
        } else if (JoinedPlayerIndex != -1) {
            if (CNetListEntry* e = players.GetAt(JoinedPlayerIndex)) {
                DumpPlayerRecord(e->name, 0, 0);
                OpponentName = GetFirstToken(e->name);
            }
            SelectedRow = JoinedPlayerIndex;
            JoinedPlayerIndex = -1;
        } else if (IsConnected() && !NetSession->m_bIsHost) {
            DumpPlayerRecord(NetSession->m_remote.name, 0, 0);
        } else {
            DumpPlayerRecord("", 0, 1);
        }
        if (!players.IsEmpty()) {
            if (LobbyStatus != "Push OK to continue") MarqueeOffset = 0;
            LobbyStatus = "Push OK to continue";
        } else if (!IsHost) {
            // Whom it is joined to, so that a lobby come back to with the
            // session open is not taken for a fresh one.
            const CString joined = JoinedBattleStatus();
            if (LobbyStatus != joined) MarqueeOffset = 0;
            LobbyStatus = joined;
        }
    }
    Render(&StatusRect);
    Render(&ListRect);
}

// ---------------------------------------------------------------------------
// Drawing

CRect COrvaneView::DrawDualPlayerEntry(BYTE dimmed, BYTE blank) {
    COrvaneDoc* doc = GetDocument();
    CPlayerRecord* current = doc ? doc->GetRoster().GetCurrent() : nullptr;
    const Layout& lay = LayoutFor(m_nScreenWidth);
    const CRect area(lay.player.left, lay.player.top, lay.player.right, lay.player.bottom);
    const int lh = GetLetterHeight(), lw = std::max(1, GetLetterWidth());
    CString text = current ? current->Name : CString(blank ? "                             " : "CLICK TO CREATE NEW CHARACTER");
    const int x = area.left + 7, y = area.top + (area.Height() - lh) / 2;
    // A name is cut to the area; the invitation is written smaller to fit
    // whole, after the logo and short of the area's edge.
    double scale = dimmed ? 0.65 : 1.0;
    const int room = area.right - 4 - (x + 25);
    if (current) text = text.Left(std::max(0, area.Width() / lw - 3));
    else if (text.GetLength() * lw * scale > room) scale = double(room) / (text.GetLength() * lw);
    // What the entry wrote last may reach past its area (the invitation
    // written in other letters): it is cleared with it.
    CRect cleared = area;
    if (!PlayerEntryDrawn.IsRectEmpty()) cleared.UnionRect(&cleared, &PlayerEntryDrawn);
    RedrawRect(&cleared, &GetIcons());
    if (current && current->Clan >= 1 && current->Clan <= 8)
        if (CSprite* logo = GetSprites().Find(kClanLogo[current->Clan])) {
            logo->Move(x, y, FALSE);
            logo->Draw(GetBackBuffer(), nullptr, scale);
        }
    CRect drawn;
    if (!current && scale < 1.0) {
        // Letters written smaller stand closer as well, or the line would
        // keep its full length; they stand in the middle of the line.
        SetLetterCellSize(std::max(1, int(lw * scale)), lh);
        drawn = DrawLetterText(text, x + 25, y + 2 + int(lh * (1.0 - scale) / 2), FALSE, scale);
        SetLetterCellSize(lw, lh);
    } else {
        drawn = DrawLetterText(text, x + 25, y + 2, FALSE, scale);
    }
    if (!drawn.IsRectEmpty()) cleared.UnionRect(&cleared, &drawn);
    Render(&cleared);
    PlayerEntryDrawn = drawn;
    if (current) {
        CString identity;
        current->GetIdentityString(identity);
        DumpPlayerRecord(identity, 1, 0);
    }
    return drawn;
}

COrvaneView::RankTitlePlace COrvaneView::PlaceRankTitle(int length, bool localPanel) {
    const Layout& lay = LayoutFor(m_nScreenWidth);
    const int lw = std::max(1, GetLetterWidth());
    // A title ends inside its panel's border (the panel's outer edge is 6 px
    // left of its right edge for the name, its border 3 px wide); the
    // labels end 14 letters in (the background right-aligns them there).
    auto limitOf = [&](bool local) { return (local ? lay.localRight : m_nScreenWidth - 12) - 11; };
    auto colonPlace = [&](int recordX) { return recordX + 14 * lw + lw / 2; };
    // One lettering at one advance for every title of the layout in both
    // panels: the screen's letters when the widest title fits whole in the
    // colon's place of either panel, else their small form, as close as
    // the widest title needs.
    const int longest = LongestRankTitle();
    const int room = std::min(limitOf(true) - colonPlace(lay.localX), limitOf(false) - colonPlace(lay.remoteX));
    const bool small = longest * lw > room;
    int cellW = lw, advance = lw;
    if (small) {
        cellW = 8;
        if (LoadLetterSet(kTitleLetters)) cellW = std::max(1, GetLetterWidth());
        LoadLetterSet("Letter Set");
        advance = std::clamp((room - cellW) / std::max(1, longest - 1), 1, cellW);
    }
    // In the values' column when the title fits there, else just after
    // the colon (its cell the 16th letter), else in the colon's place.
    const int recordX = localPanel ? lay.localX : lay.remoteX;
    const int width = std::max(0, length - 1) * advance + cellW;
    for (int x : {recordX + 17 * lw, recordX + 16 * lw + 2})
        if (x + width <= limitOf(localPanel)) return {x, advance, small, false};
    return {colonPlace(recordX), advance, small, true};
}

CRect COrvaneView::DrawRankTitle(const CString& title, int y, const RankTitlePlace& place) {
    if (!place.small) return DrawLetterText(title, place.x, y);
    const int lh = GetLetterHeight();
    if (!LoadLetterSet(kTitleLetters)) return CRect(0, 0, 0, 0);
    const int cellW = GetLetterWidth(), cellH = GetLetterHeight();
    const int top = y + std::max(0, (lh - cellH) / 2);
    SetLetterCellSize(place.advance, cellH);
    DrawLetterText(title, place.x, top);
    LoadLetterSet("Letter Set");
    return CRect(place.x, top, place.x + std::max(0, title.GetLength() - 1) * place.advance + cellW, top + cellH);
}

void COrvaneView::DumpPlayerRecord(const CString& identity, BYTE localPanel, BYTE clear) {
    const Layout& lay = LayoutFor(m_nScreenWidth);
    const int x = localPanel ? lay.localX : lay.remoteX, y = localPanel ? lay.localY : lay.remoteY;
    const int right = localPanel ? lay.localRight : m_nScreenWidth;
    const int lh = GetLetterHeight(), lw = std::max(1, GetLetterWidth());
    // The extent of the blank form: its widest line by its seven lines.
    const CRect extent(x, y, x + int(std::strlen("-- ******************************************* --")) * lw, y + 7 * lh);
    (void)kRecordBlank;
    RedrawRect(&extent, &GetIcons());
    if (clear) {
        Render(&extent);
        return;
    }
    CPlayerRecord record(identity);
    if (record.Clan == -1) {
        Render(&extent);
        return;
    }
    const CString name = record.Name.Left(std::max(0, (right - x) / lw - 7));
    if (ScoreIcon) {
        CSprite* score = ScoreIcon->m_pSprite;
        if (score) {
            score->Move(x, y + lh, FALSE);
            score->Draw(GetBackBuffer(), nullptr, 1.0);
        }
    }
    const CString title = GetRankTitle(record.Rating);
    const RankTitlePlace place = PlaceRankTitle(title.GetLength(), localPanel != 0);
    CString text;
    text.Format("-- %s --\n               : %d\n               %s\n               : %d\n               : %d\n"
                "               : %d\n               : %d\n",
                (const char*)name, record.Rating, place.overColon ? "" : ":", record.BattlesBegun, record.Wins,
                record.Losses, record.BattlesUnfinished);
    DrawLetterText(text, x, y);
    RankTitleDrawn[localPanel ? 0 : 1] = DrawRankTitle(title, y + 2 * lh, place);
    Render(&extent);
    if (!localPanel) OpponentRating = record.Rating;
}

void COrvaneView::DrawDualListRow(const CString& identity, int32_t row, BYTE dimmed) {
    if (identity.IsEmpty()) return;
    const Layout& lay = LayoutFor(m_nScreenWidth);
    const int lh = GetLetterHeight(), lw = std::max(1, GetLetterWidth());
    const int x = ListRect.left + 5, y = ListRect.top + 3 + (lh + 6) * (row - 1);
    CString text = GetFirstToken(identity);
    if (!(NetSession && NetSession->m_bIsHost) && !IsHost) text += "'s Battle";
    const int clan = ClanPiece(Pieces(identity));
    const CRect area(x, y, x + (lay.player.right - lay.player.left), y + (lay.player.bottom - lay.player.top));
    RedrawRect(&area, &GetIcons());
    const double scale = dimmed ? 0.65 : 1.0;
    if (clan >= 1 && clan <= 8)
        if (CSprite* logo = GetSprites().Find(kClanLogo[clan])) {
            logo->Move(x, y, FALSE);
            logo->Draw(GetBackBuffer(), nullptr, scale);
        }
    DrawLetterText(text.Left(std::max(0, area.Width() / lw - 3)), x + 25, y + 2, FALSE, scale);
}

CRect COrvaneView::DrawLobbyVersion() {
    // The number beside its picture: written into the screen's picture, so
    // whatever puts that place back to its ground (the log, the chat) has
    // it written again.
    const CIcon* picture = GetIcons().FindById(kVersionId);
    if (!picture) return CRect(0, 0, 0, 0);
    CString text;
    text.Format("%d.%0*d", kProgramVersionWord >> 8, 2, kProgramVersionWord & 0xFF);
    const CRect pictureRect = picture->GetRect();
    const int x = pictureRect.right, y = pictureRect.top;
    const CRect area(x, y, x + text.GetLength() * GetLetterWidth(), y + GetLetterHeight());
    RedrawRect(&area, &GetIcons());
    return DrawLetterText(text, x, y) | area;
}

CRect COrvaneView::LobbyStatisticsRoom() const {
    // Their own place at the screen's left, short of Host's lacquer niche
    // and above the player's record panel: the smaller letters where a
    // whole run's figures would reach the niche.
    const LobbyPictures::Layout& lay = LobbyPictures::LayoutFor(m_nScreenWidth);
    const double s = std::min(m_nScreenWidth / 1280.0, m_nScreenHeight / 1024.0);
    CRect room = StatisticsPlace();
    room.right = int(lay.host.left - 8 * s) - kNoticePad - 1;
    room.bottom = lay.localY - 8 - kNoticePad;
    return room;
}
