// The two-player army exchange: after both players pressed OK on the army
// roster, the client's army travels to the host as a world file, the host
// merges it into its own world and sends the whole scenario back; both
// load that same file, take the host's seed and clock and enter the
// deployment together. Also the roster's button-up, the host's Cancel and
// the dispatcher of the messages the roster and the file transfer take.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "Animate/RosterPictureNames.h"
#include "core/Random.h"
#include "net/NetMessages.h"
#include "net/NetSession.h"
#include "platform/afx/PathResolver.h"
#include "platform/win/TestControl.h"
#include "shell/OrvaneView.h"
#include "ui/ArmyStateFile.h"
#include "world/ArmyState.h"

namespace {

using namespace RosterPictures;

constexpr int kOk = 1, kCancel = 2;
constexpr DWORD kGuaranteed = 1;
// How long a peer waits for the other's scenario file once both pressed
// OK: the transfer itself gives up sooner when it stalls.
constexpr int kFileWaitSeconds = 120;
// The waits for the other player's OK, and for the joiner's army on the
// host, each saying its way out: Escape gives the exchange up and stays on
// the roster (the host's Cancel leaves it for the battle menu).
constexpr const char* kWaitingBanner = "Waiting for opponent to select an army [Push 'T' to chat]... [Escape: cancel]";
constexpr const char* kArmyBanner = "Waiting for the opponent's army [Escape: cancel]...";
// The joiner's army has gone; the host sends the battle back.
constexpr const char* kScenarioBanner = "Waiting for the battle's scenario from the opponent [Escape: cancel]...";
constexpr const char* kPeerEnded =
    "ERROR: The exchange of armies ended in the other player's game; both armies stay on the roster. Press OK to try "
    "again.";

// How long a wait for the other player's file lasts: a test that drives
// the game may shorten it (VELMOR_EXCHANGE_WAIT, in seconds).
int FileWaitSeconds() {
    if (!AfxIsTestControlOpen()) return kFileWaitSeconds;
    const char* shorter = std::getenv("VELMOR_EXCHANGE_WAIT");
    const int seconds = shorter ? std::atoi(shorter) : 0;
    return seconds > 0 && seconds < kFileWaitSeconds ? seconds : kFileWaitSeconds;
}

}  // namespace

// ---------------------------------------------------------------------------
// The roster's button-up

void COrvaneView::OnLButtonUpRoster(UINT, int x, int y) {
    if (!(IsConnected() || SinglePlayRoster) || PressedButton <= 0) return;
    const int pressed = PressedButton;
    const int under = GetButtons().HitTestId(x, y, TRUE);
    if (under != pressed) {
        if (pressed != 225 && pressed != 226) SetButtonState(pressed, TRUE, FALSE, TRUE);
        PressedButton = -1;
        return;
    }
    switch (pressed) {
    case 225: OnRecordToggle(); break;
    case 226:
        ConfirmDisband = ConfirmDisband ? 0 : 1;
        SetButtonState(226, ConfirmDisband ? FALSE : TRUE, FALSE, TRUE);
        break;
    case kOk:
        SetButtonState(kOk, TRUE, FALSE, TRUE);
        RunArmyExchange();
        break;
    case kCancel:
        SetButtonState(kCancel, TRUE, FALSE, TRUE);
        CancelRoster();
        break;
    default: SetButtonState(pressed, TRUE, FALSE, TRUE); break;
    }
    PressedButton = -1;
}

void COrvaneView::CancelRoster() {
    if (!IsConnected() || !NetSession->m_bIsHost) return;
    NetBytes m = BuildModeSwitch(MODE_SBTTL_MENU, "change to SBTTL_MENU_MODE", 0);
    WaitingForAck = 1;
    NetSession->SendToAll(m.data(), DWORD(m.size()), kGuaranteed, 0);
    WaitWhileFlag(&WaitingForAck, -1);
    if (IsConnected() && GameMode == MODE_SINGLE_BATTLE) ChangeMode(MODE_SBTTL_MENU);
}

// ---------------------------------------------------------------------------
// The exchange

void COrvaneView::RunArmyExchange() {
    COrvaneDoc* doc = GetDocument();
    if (!doc || ExchangeUnderWay) return;
    RosterRecruited = CountRosterDivisions();
    if (PickedArmy < 0) {
        DoMessagePopup(kMustPickArmy);
        return;
    }
    if (RosterRecruited < 1) {
        DoMessagePopup(kMustRecruit);
        return;
    }
    if (!IsConnected()) return;
    doc->m_campaign.m_nYear = 1600;
    const int day = StreamRand(-1) % 28;
    const int month = StreamRand(-1) % 12;
    BattleClock = CGameTime(2028, month + 1, day + 1, 8, 0);
    if (CGameInfoRecord* rec = doc->GetCurrentPlayerSlot(PickedArmy)) rec->PointsB = RosterPoints;
    RebuildRosterSlots();
    // An army saved by an older game may stand where the joiner's ids go
    // in the battle: it takes free ids below them, in its slot too, so
    // that the two armies cannot share an id when they meet.
    if (MoveGeneralsBelow(doc->m_persons, doc->m_nations, kClientIdShift) > 0) FindRosterArmy(RosterClanId());
    doc->SerializePlayerSlot(PickedArmy, true);
    // The points go with the army into the battle; an exchange that never
    // gets there (timed out, refused, the link lost) leaves them with the
    // army on the roster, where the next save of the slot writes them.
    const int32_t points = RosterPoints;
    RosterPoints = 0;
    ExchangeUnderWay = 1;
    ExchangeFileFailed = 0;
    ExchangeStage = 0;
    ExchangePeerEnded = 0;
    TransferEndSaid = 0;
    // The scenario files always cross: a file of the same name and size in
    // the cache may be an older battle's.
    AlwaysTransfer = 1;
    const bool host = NetSession->m_bIsHost;
    // The host's Cancel pressed in one of the exchange's waits does what
    // Cancel does once the exchange has ended and the joiner was told (this
    // is left last, after `done` below).
    struct Leave {
        COrvaneView& v;
        bool cancelled = false;
        ~Leave() {
            if (cancelled) v.CancelRoster();
        }
    } leave{*this};
    struct Done {
        COrvaneView& v;
        int32_t points;
        bool host;
        // The world took the other player's army (the host's merge, the
        // scenario loaded): an exchange that ends short of the deployment
        // gives the roster its own army back, as its slot holds it.
        bool worldTaken = false;
        // The joiner took the host's switch when the count stood here.
        bool switchTaken = false;
        uint32_t switchCount = 0;
        ~Done() {
            const bool peerEnded = v.ExchangePeerEnded != 0;
            const bool reached = v.GameMode == MODE_TACTIC;
            // Past the joiner's answer the other game waits on ours: it
            // hears that our part is over (unless it ended first).
            if (!reached && v.ExchangeStage >= (host ? 1 : 2) && !peerEnded && v.IsConnected()) {
                NetBytes end = BuildExchangeEnded();
                v.NetSession->SendToAll(end.data(), DWORD(end.size()), kGuaranteed, 0);
            }
            v.ExchangeUnderWay = 0;
            v.ExchangeStage = 0;
            v.ExchangePeerEnded = 0;
            v.AlwaysTransfer = 0;
            v.FileWait = 0;
            if (reached) return;
            // The points come back before the sign goes: what the sign
            // covered is written again, the points with it.
            v.RosterPoints = points;
            v.ClearWaitingBanner();
            v.DrawRosterPoints();
            // The next OK of a joiner waits for the host's next switch: the
            // one taken belongs to a failed try. A switch or an end that
            // came since has said so already.
            if (switchTaken && v.HostSwitchCount == switchCount) v.HostSwitchWanted = 1;
            if (worldTaken && v.GameMode == MODE_SINGLE_BATTLE && v.PickedArmy >= 0) {
                const int slot = v.PickedArmy;
                v.PickedArmy = -1;
                v.PickRosterSlot(slot);
                v.RosterPoints = points;
            }
            // Once: a file's end already said why (our own cancel, the
            // other player's), and the other game's end follows from it.
            if (peerEnded && !v.TransferEndSaid && v.IsConnected() && v.GameMode == MODE_SINGLE_BATTLE)
                ShowMessage("%s", kPeerEnded);
        }
    } done{*this, points, host};
    const CString cache = GetCacheFolder();
    const int fileWait = FileWaitSeconds();
    auto onRoster = [&] { return IsConnected() && GameMode == MODE_SINGLE_BATTLE; };
    // Waits while `flag` is set, with the sign after a second; Escape (and
    // the host's Cancel) ends it. True when the flag was cleared.
    auto waitWithSign = [&](BYTE* flag, int seconds, const char* sign) {
        const bool endless = seconds < 0;
        if (WaitWhileFlag(flag, endless ? 1 : std::min(seconds, 1), kCancel)) return true;
        leave.cancelled = WaitCancelled == 2;
        if (WaitCancelled || !onRoster() || (!endless && seconds <= 1)) return false;
        DrawWaitingBanner(sign);
        const bool cleared = WaitWhileFlag(flag, endless ? -1 : seconds - 1, kCancel);
        leave.cancelled = WaitCancelled == 2;
        return cleared;
    };
    // The newest scenario file of this battle, de-duplicated in the list.
    auto listFile = [&](const CString& name) {
        for (int i = 0; i < TempFiles.GetCount(); ++i) {
            if (CString* n = TempFiles.GetAt(i); n && *n == name) {
                TempFiles.RemoveAt(i);
                break;
            }
        }
        TempFiles.AddTail(new CString(name));
    };

    if (!host) {
        ExchangeStage = 1;
        waitWithSign(&HostSwitchWanted, -1, kWaitingBanner);
        if (!onRoster() || HostSwitchWanted) return;
        done.switchTaken = true;
        done.switchCount = HostSwitchCount;
        ClearWaitingBanner();
        // The host's mode switch brought its seed and clock.
        StoredClock.Assign(int32_t(BattleStartTime));
        char text[56];
        std::snprintf(text, sizeof text, "TACTIC_MODE switch return from <%d>", int(NetSession->m_local.id));
        NetBytes ack = BuildAck(NET_MODE_SWITCH, text);
        NetSession->SendToPeer(ack.data(), DWORD(ack.size()), kGuaranteed, 0);
        ExchangeStage = 2;
        RebuildRosterSlots();
        CString name;
        name.Format("%sclient%X.tmp", (const char*)cache, unsigned(NetSession->m_local.id));
        ++SentFileCount;
        listFile(name);
        FileWait = 1;
        // The army goes out above the host's ids, so that the two armies'
        // ids cannot collide when the host merges them; the roster's own
        // army keeps its ids.
        if (!StoreJoinerArmyFile(name)) return;
        if (SendNetFile(name, NetSession->m_remote.id) < 0 || ExchangePeerEnded) return;
        if (!waitWithSign(&FileWait, fileWait, kScenarioBanner)) {
            if (!WaitCancelled && onRoster()) ShowMessage("ERROR: The battle's scenario did not come from the other player.");
            return;
        }
        if (ExchangeFileFailed || ExchangePeerEnded) return;
        CString* last = TempFiles.IsEmpty() ? nullptr : TempFiles.GetAt(TempFiles.GetCount() - 1);
        if (!last) return;
        done.worldTaken = true;
        if (!SetupBattle(BattleNumber, false, *last)) return;
        ResetRosterSlots();
    } else {
        BattleSeed = uint32_t(std::time(nullptr));
        StoredClock = BattleClock;
        // The clock lies over the first four letters of the label.
        NetBytes m = BuildModeSwitch(MODE_TACTIC, "requesting mode change to TACTIC_MODE", BattleSeed);
        const uint32_t clock = uint32_t(StoredClock.GetRaw());
        for (int i = 0; i < 4; ++i) m[8 + i] = BYTE(clock >> (8 * i));
        const int receivedBefore = ReceivedFileCount;
        FileWait = 1;
        WaitingForAck = 1;
        NetSession->SendToAll(m.data(), DWORD(m.size()), kGuaranteed, 0);
        ExchangeStage = 1;
        GameSrand(BattleSeed);
        RandCallCount = 0;
        waitWithSign(&WaitingForAck, -1, kWaitingBanner);
        if (!onRoster() || WaitingForAck) return;
        ExchangeStage = 2;
        ClearWaitingBanner();
        RebuildRosterSlots();
        if (!waitWithSign(&FileWait, fileWait, kArmyBanner)) {
            if (!WaitCancelled && onRoster()) ShowMessage("ERROR: The other player's army did not come.");
            return;
        }
        if (ExchangeFileFailed || ExchangePeerEnded) return;
        ClearWaitingBanner();
        // Every file that came since the mode switch, newest first; an army
        // that cannot be taken whole ends the exchange (a battle without it
        // would leave its player nothing to command).
        const int received = ReceivedFileCount - receivedBefore;
        done.worldTaken = true;
        for (int i = 0; i < received && i < TempFiles.GetCount(); ++i)
            if (CString* f = TempFiles.GetAt(TempFiles.GetCount() - 1 - i))
                if (!LoadArmyStateFile(*f)) return;
        CString name = cache + "host.tmp";
        ++SentFileCount;
        listFile(name);
        if (!doc->SerializeWorldFile(name, true)) return;
        if (!SetupBattle(BattleNumber, false, name)) return;
        if (SendNetFile(name, NetSession->m_remote.id) < 0 || ExchangePeerEnded) return;
    }
    // A recorded battle keeps the scenario both games now hold.
    RecordExchangedScenario();
    // Both games rest the same generals and name the same captains, as the
    // battle's replay does.
    ReadyBattleGenerals(BattleSeed);
    // Both start the battle from the same bytes, seed and clock.
    BattleClock = StoredClock;
    GameSrand(BattleSeed);
    RandCallCount = 0;
    ExchangeUnderWay = 0;
    ChangeMode(MODE_TACTIC);
    PressedButton = -1;
}

void COrvaneView::OnPeerExchangeEnded() {
    // The host gave its try up: the switch it sent, taken or not, is spent.
    if (!NetSession->m_bIsHost) {
        HostSwitchWanted = 1;
        ++HostSwitchCount;
    }
    EndExchangeForPeer();
}

void COrvaneView::EndExchangeForPeer() {
    // Before the joiner's answer an end belongs to an earlier try (the
    // answer to this one would have come after it).
    if (!ExchangeUnderWay || ExchangeStage != 2) return;
    ExchangePeerEnded = 1;
    FileWait = 0;
}

void COrvaneView::ClearWaitingBanner() {
    const CRect was = WaitingBannerRect;
    WaitingBannerText.Empty();
    WaitingBannerRect = CRect(0, 0, 0, 0);
    if (!was.IsRectEmpty()) RedrawScreenRect(was);
}

CString COrvaneView::GetCacheFolder() const {
    if (const COrvaneDoc* doc = GetDocument()) return doc->GetCachePath();
    const std::string user = AfxGetUserCacheFolder();
    return user.empty() ? CString("cache\\") : CString(user.c_str()) + "\\";
}

bool COrvaneView::LoadArmyStateFile(const char* path) {
    COrvaneDoc* doc = GetDocument();
    if (!doc) return false;
    CString error;
    if (MergeArmyStateFile(*doc, AfxResolvePath(path).c_str(), BattleClans[OtherSide & 1], error)) return true;
    ShowMessage("%s", (const char*)error);
    return false;
}
