// The peer's messages outside the lockstep: the modes both games move
// through together, acknowledgements, the pause, the pointer, the buttons
// of the shared screens, the peer leaving and a divergence. Every message is
// checked before it is read; a mode the peer asks for is taken only along
// the two-player road and only at the top of the loop, never inside the
// pump that brought it. Ticks and receipts go to the lockstep's handler.
#include <chrono>
#include <cstdio>
#include <memory>
#include <set>

#include "core/GameTables.h"
#include "core/Helpers.h"
#include "core/Random.h"
#include "net/NetMessages.h"
#include "net/NetSession.h"
#include "shell/OrvaneView.h"
#include "world/Campaign.h"

namespace {

// The highest battle number of the catalogue (the tournament's).
constexpr uint32_t kLastBattle = 57;
// File chunks and selections waiting for their reader: more than this and
// the peer is sending what nobody asked for.
constexpr int kMaxReceivedBlocks = 8192;

// The mode changes the peer may ask for, from the mode this game is in,
// and which of the two may ask.
enum class Sender { Host, Client };
struct ModeStep {
    int32_t current, requested;
    Sender by;
};
constexpr ModeStep kModeSteps[] = {
    {MODE_DUAL, MODE_SBTTL_MENU, Sender::Host},            // the lobby's OK
    {MODE_SBTTL_MENU, MODE_DUAL, Sender::Host},            // the battle menu's Cancel
    {MODE_SBTTL_MENU, MODE_SINGLE_BATTLE, Sender::Host},   // a battle chosen
    {MODE_SINGLE_BATTLE, MODE_SBTTL_MENU, Sender::Host},   // the roster's Cancel
    {MODE_TACTIC, MODE_SINGLE_BATTLE, Sender::Host},       // the deployment's Back
    {MODE_BATTLE, MODE_AFTER_BATTLE, Sender::Client},      // the battle's end
};

// The mode a confirmation names, by the mode it is received in.
struct Confirmation {
    int32_t current, requested;
};
constexpr Confirmation kConfirmations[] = {
    {MODE_SINGLE_BATTLE, MODE_TACTIC},
    {MODE_TACTIC, MODE_BATTLE},
    {MODE_AFTER_BATTLE, MODE_SBTTL_MENU},
};

// Where each message of the peer has a place: the modes it may come in
// (none listed: any) and who may send it.
enum class From { Either, Host, Client };
struct MessagePlace {
    uint32_t type;
    From from;
    int32_t modes[3];  // -1 ends the list
};
constexpr MessagePlace kMessagePlaces[] = {
    {NET_TICK, From::Host, {MODE_BATTLE, -1, -1}},
    {NET_TICK_RECEIPT, From::Client, {MODE_BATTLE, -1, -1}},
    // File pieces on the roster; the generals' selection (the same type)
    // on the deployment, where the peer may already be.
    {NET_FILE_CHUNK, From::Either, {MODE_SINGLE_BATTLE, MODE_TACTIC, -1}},
    {NET_FILE_OFFER, From::Either, {MODE_SINGLE_BATTLE, -1, -1}},
    {NET_FILE_REFUSED, From::Either, {MODE_SINGLE_BATTLE, -1, -1}},
    {NET_ALL_DONE, From::Either, {MODE_SINGLE_BATTLE, -1, -1}},
    {NET_PAUSE, From::Either, {MODE_BATTLE, -1, -1}},
    {NET_BUTTON, From::Host, {MODE_SBTTL_MENU, -1, -1}},
    {NET_OUT_OF_SYNC, From::Either, {MODE_TACTIC, MODE_BATTLE, MODE_AFTER_BATTLE}},
    {NET_EXCHANGE_ENDED, From::Either, {MODE_SINGLE_BATTLE, -1, -1}},
    // The deployment's waits; one left there that reaches a game already
    // in the battle is still answered.
    {NET_DEPLOY_WAIT_LEFT, From::Either, {MODE_TACTIC, MODE_BATTLE, -1}},
};

uint32_t TickOf(const NetQueuedMessage& q) { return q.size >= 12 ? AfxGetLE32(q.pBytes + 8) : 0; }

}  // namespace

bool COrvaneView::IsNetModeStep(int32_t current, int32_t requested, bool fromHost) {
    for (const ModeStep& s : kModeSteps)
        if (s.current == current && s.requested == requested && (s.by == Sender::Host) == fromHost) return true;
    return false;
}

bool COrvaneView::IsNetMessageInPlace(uint32_t type, int32_t mode, bool fromHost) {
    for (const MessagePlace& p : kMessagePlaces) {
        if (p.type != type) continue;
        if ((p.from == From::Host && !fromHost) || (p.from == From::Client && fromHost)) return false;
        for (int32_t m : p.modes)
            if (m == mode) return true;
        return false;
    }
    return true;
}

bool COrvaneView::IsNetModeConfirmation(int32_t current, int32_t requested) {
    for (const Confirmation& c : kConfirmations)
        if (c.current == current && c.requested == requested) return true;
    return false;
}

void COrvaneView::ForgetPendingNetMode() {
    PendingNetMode = PendingNetSeedMode = -1;
    PendingNetSeed = 0;
}

void COrvaneView::TakePendingNetMode() {
    if (PendingNetMode < 0) return;
    const int32_t mode = PendingNetMode, from = PendingNetSeedMode;
    const uint32_t seed = PendingNetSeed;
    ForgetPendingNetMode();
    // The game moved on meanwhile (the player, a loss): the request is
    // stale.
    if (GameMode != from) return;
    if (seed) {
        BattleSeed = seed;
        GameSrand(seed);
        RandCallCount = 0;
    }
    ChangeMode(mode);
}

int COrvaneView::ProcessNetMessages() {
    if (!NetSession) return 1;
    CPtrQueue<NetQueuedMessage>& queue = NetSession->m_incoming;
    // A tick or receipt that came twice in this batch is handled once.
    std::set<uint32_t> ticks;
    for (int i = 0; i < queue.GetCount();) {
        NetQueuedMessage* q = queue.GetAt(i);
        const uint32_t type = NetMessageTypeOf(q->pBytes, q->size);
        if ((type == NET_TICK || type == NET_TICK_RECEIPT) && !ticks.insert(TickOf(*q)).second) {
            queue.RemoveAt(i);
            continue;
        }
        ++i;
    }

    while (NetQueuedMessage* taken = NetSession ? NetSession->m_incoming.DetachHead() : nullptr) {
        std::unique_ptr<NetQueuedMessage> q(taken);
        const uint32_t type = NetMessageTypeOf(q->pBytes, q->size);
        std::string error;
        if (!IsNetMessageInPlace(type, GameMode, !NetSession->m_bIsHost)) {
            // An offer out of place still gets its no, so that a sender
            // never waits on it.
            if (type == NET_FILE_OFFER) {
                NetBytes no = BuildFileRefused();
                NetSession->SendRaw(no.data(), DWORD(no.size()), NetSession->m_remote.id, 0);
            }
            continue;
        }
        if (type == NET_TICK || type == NET_TICK_RECEIPT) {
            if (NetTickHandler) NetTickHandler(q->pBytes, q->size);
            continue;
        }
        if (type == NET_FILE_CHUNK) {
            NetFileChunk chunk;
            NetGeneralSelection selection;
            // While a file comes, its reader judges every piece (and says
            // what was wrong with one).
            if (!ReceivingFile && !NetCheckFileChunk(q->pBytes, q->size, chunk, error) &&
                !NetCheckGeneralSelection(q->pBytes, q->size, selection, error))
                continue;
            // A selection toward a start this game has left.
            if (GameMode == MODE_TACTIC && DeployWaitLeftOwed > 0) continue;
            if (ReceivedBlocks.GetCount() >= kMaxReceivedBlocks) {
                AddMessage("ERROR: The other player sent more file blocks than were asked for; they were dropped.");
                continue;
            }
            ReceivedBlocks.AddTail(q.release());
            continue;
        }
        if (type == NET_CURSOR) {
            NetCursor cursor;
            if (NetCheckCursor(q->pBytes, q->size, cursor, error)) OnPeerCursor(cursor.x, cursor.y, cursor.wide);
            continue;
        }
        if (type == NET_PROBE) {
            if (!NetCheckProbe(q->pBytes, q->size, error)) continue;
            const bool host = NetSession->m_bIsHost;
            if (++ProbeCount == 1 && !host) FirstProbeTime = GetTickCount();
            if (ProbeCount < 5) NetSession->SendToAll(q->pBytes, q->size, 0, 0);
            if (ProbeCount == (host ? 4 : 5) && LinkRate == 0) {
                LinkRate = NetProbeRate(GetTickCount() - FirstProbeTime);
                WaitingForAck = 0;
            }
            continue;
        }
        NetControlMessage msg;
        if (!NetCheckControl(q->pBytes, q->size, msg, error)) {
            // A file offered under a name with a folder, or too large: the
            // sender hears no, the player why.
            if (type == NET_FILE_OFFER) RefuseNetFileOffer(error.c_str());
            // A damaged word on the exchange is said: the exchange's own
            // waits end on their time-out or the player's Cancel.
            if (type == NET_EXCHANGE_ENDED) AddMessage(error.c_str());
            continue;
        }
        switch (msg.type) {
        case NET_MODE_SWITCH: {
            const int32_t requested = int32_t(msg.value), current = GameMode;
            if (requested == current) break;
            if (IsNetModeConfirmation(current, requested)) {
                if (msg.seed) {
                    BattleSeed = msg.seed;
                    BattleStartTime = msg.word8;
                    GameSrand(msg.seed);
                    RandCallCount = 0;
                }
                // The host's call into a battle this game has left is
                // stale.
                if (current == MODE_TACTIC && DeployWaitLeftOwed > 0) break;
                WaitingForAck = 0;
                FileTransferWanted = 0;
                // The host's switch into the deployment has come (the
                // joiner's OK waits for exactly this). It is kept for the
                // next OK whenever it comes: one that comes while our
                // exchange waits for the host's last try means that try is
                // over, and our wait ends.
                if (current == MODE_SINGLE_BATTLE && requested == MODE_TACTIC && !NetSession->m_bIsHost) {
                    HostSwitchWanted = 0;
                    ++HostSwitchCount;
                    EndExchangeForPeer();
                }
                // The host has left the results: our OK follows it at once.
                if (current == MODE_AFTER_BATTLE) PeerLeftResults = 1;
                break;
            }
            // The peer may only lead along the road, from where we are.
            if (!IsNetModeStep(current, requested, !NetSession->m_bIsHost)) break;
            NetBytes ack = BuildModeSwitchAck(msg.value, NetSession->m_local.id);
            NetSession->SendToAll(ack.data(), DWORD(ack.size()), 1, 0);
            TacticExchange = 0;
            PendingNetMode = requested;
            PendingNetSeedMode = current;
            PendingNetSeed = requested == MODE_AFTER_BATTLE || requested == MODE_SINGLE_BATTLE ? msg.seed : 0;
            break;
        }
        case NET_ACK:
            // The joiner answered the host's switch into the deployment: his
            // army's file may follow in this very batch, and is taken.
            if (msg.value == NET_MODE_SWITCH && NetSession->m_bIsHost && ExchangeUnderWay && ExchangeStage == 1)
                ExchangeStage = 2;
            if (msg.value == NET_FILE_OFFER || msg.value == NET_FILE_REFUSED) FileAnswer = msg.value;
            if (msg.value == NET_MODE_SWITCH || msg.value == NET_FILE_OFFER || msg.value == NET_BUTTON ||
                msg.value == NET_ALL_DONE)
                WaitingForAck = 0;
            else if (msg.value == NET_FILE_REFUSED)
                WaitingForAck = FileTransferWanted = 0;
            break;
        case NET_PAUSE:
            if (!PausedByPeer) OnPeerPause();
            break;
        case NET_PAUSE_END:
            if (PausedByPeer) NetPauseOpen = 0;
            else SetPeerHoldsPause(false);
            break;
        case NET_FILE_OFFER:
            // An exchange that waits for the other player's OK takes no
            // file: one offered now belongs to a try that has ended, and
            // its sender hears no.
            if (ExchangeUnderWay && ExchangeStage < 2) {
                NetBytes no = BuildFileRefused();
                NetSession->SendRaw(no.data(), DWORD(no.size()), NetSession->m_remote.id, 0);
                break;
            }
            if (NetFileOfferHandler) NetFileOfferHandler(msg.value, CString(msg.text.c_str()));
            break;
        case NET_FILE_REFUSED:
            FileRefused = 1;
            FileTransferWanted = 0;
            WaitingForAck = 0;
            break;
        case NET_ALL_DONE:
            FileTransferWanted = 0;
            break;
        case NET_BUTTON: {
            // The host's choice on the battle menu (the only screen that
            // sends one), and only a battle of the catalogue.
            if (msg.value > kLastBattle) break;
            BattleNumber = int32_t(msg.value);
            BattleMap = CCampaign::getHostileATtackID(BattleNumber);
            NetBytes ack = BuildButtonAck(msg.value);
            if (NetSession) NetSession->SendToAll(ack.data(), DWORD(ack.size()), 1, 0);
            break;
        }
        case NET_OPPONENT_LEFT: OnPeerLeft(); break;
        case NET_EXCHANGE_ENDED: OnPeerExchangeEnded(); break;
        case NET_DEPLOY_WAIT_LEFT: OnPeerDeployWaitLeft(msg.value == 1); break;
        case NET_OUT_OF_SYNC: AskAboutPeerOutOfSync(msg.text.c_str()); break;
        default: break;  // 3, 4 and 5 carry nothing for us
        }
    }
    return 1;
}

void COrvaneView::AskAboutOutOfSync(const char* text) {
    CString question;
    question.Format("out of sync %s\n Would you like to try to continue\n(the results will most likely be wrong)", text);
    // No is the default: Enter must not keep a battle going that has
    // already parted.
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDNO) return;
    // The battle ends on both: the peer hears that its opponent has gone
    // (and returns to the lobby), before the session closes; the link is
    // written for a moment of real time.
    if (IsConnected()) {
        NetBytes left = BuildOpponentLeft();
        NetSession->SendToAll(left.data(), DWORD(left.size()), 1, 0);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (IsConnected() && std::chrono::steady_clock::now() < until) ServiceNetLink();
    CloseLogFile();
    CloseNetSession();
    AfxMessageBox(kOutOfSyncEnded);
    PendingNetMode = MODE_MAIN_MENU;
    PendingNetSeedMode = GameMode;
    PendingNetSeed = 0;
    WakeLoopForNetMode();
}

void COrvaneView::AskAboutPeerOutOfSync(const char* text) {
    // The peer's word has its own once-a-run question, apart from ours:
    // one early message from the peer never silences our own finding.
    MarkBattleDiverged();
    if (OutOfSyncAnswered) return;
    OutOfSyncAnswered = 1;
    AskAboutOutOfSync(text);
}

void COrvaneView::MarkBattleDiverged() {
    if (BattleDiverged) return;
    BattleDiverged = 1;
    AddMessage(kOutOfSyncNotice);
}

void COrvaneView::NoteOutOfSync(const char* text) {
    MarkBattleDiverged();
    // The peer is told once a battle (what we found, for its question).
    if (IsConnected() && !OutOfSyncSent) {
        OutOfSyncSent = 1;
        NetBytes m = BuildOutOfSync(text ? text : "");
        NetSession->SendToAll(m.data(), DWORD(m.size()), 1, 0);
    }
}

void COrvaneView::ShowOutOfSync(const char* text) {
    const char* why = text ? text : "";
    NoteOutOfSync(why);
    // Our player is asked once a run.
    if (OutOfSyncAsked) return;
    OutOfSyncAsked = 1;
    AskAboutOutOfSync(why);
}

void COrvaneView::OnPeerLeft() {
    // Our end of the session goes too, so its loss says nothing more, and
    // first: nothing behind the box still speaks of the other game. The
    // lobby is taken at the top of the loop.
    CloseNetSession();
    // A change of mode the other game asked for before it left (its Back
    // in the same batch) has no other game to go along with: the lobby is
    // where this one goes. Still owed, it would close the box below before
    // the player has read it.
    ForgetPendingNetMode();
    SayLobbyLoss(kNetPeerLeftText);
    ShowMessage("%s", kNetPeerLeftText);
    NetReturnToLobby = 1;
    WakeLoopForNetMode();
}

void COrvaneView::SetPeerHoldsPause(bool held) {
    PeerHoldsPause = held ? 1 : 0;
    if (!NetSession) return;
    // The notice is a line of the battle's chat, kept alive while the
    // pause holds and gone with it.
    CNetChatLine* notice = nullptr;
    for (const auto& line : NetSession->m_chatLines)
        if (line->text == CString(kPeerPauseNotice) + "\n") notice = line.get();
    if (!held) {
        if (notice) notice->lifetime = 0;
        return;
    }
    if (notice) {
        notice->lifetime = 4000;
        notice->stamp = GetTickCount();
    } else {
        NetSession->AddChatLine(kPeerPauseNotice);
    }
}

void COrvaneView::OnPeerPause() {
    PausedByPeer = 1;
    NetPauseOpen = 1;
    PeerHoldsPause = 1;
    // The popup stays up until the peer's pause ends (NetPauseOpen back
    // to 0) or its own Pause key closes it first.
    DoSoldierInfoPopup(13, -1, nullptr, -1, -1);
    if (IsConnected() && NetPauseOpen) {
        NetBytes end = BuildPauseEnd();
        NetSession->SendToAll(end.data(), DWORD(end.size()), 1, 0);
    }
    // Clicked away while the other player still holds the pause: his
    // battle stands still, and the screen says why until his pause ends.
    if (IsConnected() && NetPauseOpen) SetPeerHoldsPause(true);
    else PeerHoldsPause = 0;
    NetPauseOpen = 0;
    // Nothing the pause held back counts as lost traffic.
    NetLastTraffic = GetTickCount();
    NetRetries = 0;
    PausedByPeer = 0;
}

void COrvaneView::SendNetPause(bool start) {
    if (!IsConnected()) return;
    NetBytes m = start ? BuildPause(NetSession->m_bIsHost != 0) : BuildPauseEnd();
    NetSession->SendToAll(m.data(), DWORD(m.size()), 1, 0);
}
