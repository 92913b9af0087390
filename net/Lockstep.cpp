// The battle in lockstep. Both machines run the whole battle; only orders
// travel. The host leads: before each step it sends the tick with the
// orders its player gave since the last one, then steps. The joiner steps
// once for every tick it receives and answers with a receipt carrying its
// own orders and its random-call count, which the host compares with its
// own: equal counts after the same step mean both drew the same numbers.
// Ticks and receipts travel unguaranteed; a silent peer gets the last one
// again after the resend time-out.
//
// Every order runs at the tick stamped in it on both machines: the poster
// queues its own copy for its current tick + 1, and the peer's copy arrives
// before the peer simulates that tick (the host's in the tick that precedes
// the step, the joiner's in the receipt the host awaits before its next).
#include <chrono>
#include <ctime>

#include "army/Army.h"
#include "core/Random.h"
#include "net/NetMessages.h"
#include "net/NetSession.h"
#include "shell/OrvaneView.h"

namespace {
// Resends in a row without an answer before the session is given up.
constexpr int32_t kMaxRetries = 50;
}  // namespace

void COrvaneView::ResetLockstep() {
    PeerHoldsPause = 0;
    // The joiner waits for the host's first tick; the host starts.
    WaitingForTick = (IsConnected() && !NetSession->m_bIsHost) ? 1 : 0;
    WaitingForAck = 0;
    PeerLastTick = -1;
    NetRetries = 0;
    NetBattleEnd = 0;
    NetNextMode = -1;
    OutOfSyncSent = 0;
    BattleDiverged = 0;
    NetLastTraffic = GetTickCount();
    OutgoingOrders.RemoveAll();
    // The last tick or receipt of an earlier battle is no answer in this
    // one: a joiner still waiting for the first tick would resend it, and
    // the host would read it as a tick out of order.
    if (NetSession) NetSession->ForgetResend();
}

void COrvaneView::DrawNetArmySettings() {
    for (int slot = 0; slot < 2; ++slot) {
        CArmy* army = Armies[slot];
        const int draw = CountedRand();
        const int level = CountedRand() % 5 + 1;
        if (!army) continue;
        army->m_aiMode = draw % 3 + 1;
        army->m_aiLevel = level;
        // Each game drew its own army's tie on its deployment screen, from
        // draws no peer shares, and the other army's from the selection:
        // both games take it from the mode's draw instead, which adds no
        // draw to the count a demo recorded before still plays to.
        army->m_randomTie = draw / 3 % 3 + 1;
    }
}

// ---------------------------------------------------------------------------
// Sending

static std::vector<NetOrderRecord> TakeOutgoing(CLinkList<NetOrderRecord>& chain) {
    std::vector<NetOrderRecord> records;
    records.reserve(size_t(chain.GetCount()));
    for (int i = 0; i < chain.GetCount(); ++i) records.push_back(*chain.GetAt(i));
    chain.RemoveAll();
    return records;
}

void COrvaneView::SendNetTick() {
    NetBytes tick = BuildTickMessage(1, uint32_t(RandCallCount), BattleTick, TakeOutgoing(OutgoingOrders));
    NetSession->SendToAll(tick.data(), DWORD(tick.size()), 0, 0);
    NetLastTraffic = GetTickCount();
    NetRetries = 0;
    WaitingForTick = 1;
}

void COrvaneView::SendNetReceipt(uint32_t tick) {
    NetBytes receipt = BuildTickMessage(0, uint32_t(RandCallCount), tick, TakeOutgoing(OutgoingOrders));
    NetSession->SendToPeer(receipt.data(), DWORD(receipt.size()), 0, 0);
    NetLastTraffic = GetTickCount();
    NetRetries = 0;
    WaitingForTick = 1;
}

void COrvaneView::CheckNetResend() {
    // A lost first tick or receipt is sent again like any other.
    if (GameMode != MODE_BATTLE || !WaitingForTick || !IsConnected()) return;
    const DWORD now = GetTickCount();
    if ((now - NetLastTraffic) * 0.001 <= ResendTimeout) return;
    if (NetSession->m_bIsHost)
        NetSession->SendToAll(nullptr, 0, 0, 1);
    else
        NetSession->SendToPeer(nullptr, 0, 0, 1);
    NetLastTraffic = now;
    // Until the peer's first tick or receipt has come it may still be
    // building its battle, which takes a slow or busy machine seconds: the
    // first message goes again like any other, but only the link's silence
    // limit gives up on that wait, never the count of resends.
    if (PeerLastTick < 0) return;
    if (++NetRetries <= kMaxRetries) return;
    CloseNetSession();
    AfxMessageBox("Session Lost!\nReached maximum number of retries\nReturning to connection screen");
    NetReturnToLobby = 1;
}

// ---------------------------------------------------------------------------
// Receiving

int COrvaneView::ApplyPeerOrders(const BYTE* message, DWORD size, CString* error) {
    NetTickMessage tick;
    std::string why;
    auto refuse = [&](const CString& text) {
        if (error) *error = text;
        return -1;
    };
    if (!NetCheckTickMessage(message, size, tick, why)) return refuse(why.c_str());
    // Every division named must be there before any order is queued: half
    // a tick's orders would part the two battles for good.
    IViewArmy* army = (OtherSide >= 0 && OtherSide < 4) ? BattleArmies[OtherSide] : nullptr;
    for (const NetOrderRecord& r : tick.records)
        if (r.Kind() == NetOrderRecord::kDivisionOrder && (!army || !army->FindDivision(int32_t(r.words[10]))))
            return refuse("Could not find division that order was issued for!");
    int applied = 0;
    for (const NetOrderRecord& r : tick.records) applied += ApplyPeerOrder(r) ? 1 : 0;
    return applied;
}

// A tick (at the joiner) or a receipt (at the host) from the peer.
static void TakeTickMessage(COrvaneView& view, const NetQueuedMessage& q) {
    CNetSession& session = *view.NetSession;
    const bool host = session.m_bIsHost != 0;
    NetTickMessage tick;
    std::string why;
    if (!NetCheckTickMessage(q.pBytes, q.size, tick, why)) {
        view.ShowOutOfSync(why.c_str());
        return;
    }
    // A tick goes to the joiner, a receipt to the host; anything else is
    // not part of this battle.
    if (tick.type != (host ? NET_TICK_RECEIPT : NET_TICK)) return;
    if (int64_t(tick.tick) <= view.PeerLastTick) {
        // Already taken: the peer missed our answer. A resent tick gets the
        // receipt again; a resent receipt the last tick.
        if (tick.resent) {
            if (host)
                session.SendToAll(nullptr, 0, 0, 0);
            else
                session.SendToPeer(nullptr, 0, 0, 0);
        }
        view.NetLastTraffic = GetTickCount();
        view.NetRetries = 0;
        return;
    }
    CString text;
    if (int64_t(tick.tick) != int64_t(view.PeerLastTick) + 1) {
        text.Format("Tick %u after tick %ld", tick.tick, long(view.PeerLastTick));
        view.ShowOutOfSync(text);
        return;
    }
    // Both sides have simulated the same tick when the receipt arrives:
    // their counts must be equal.
    if (host && view.GameMode == MODE_BATTLE && int32_t(tick.randCallCount) != RandCallCount) {
        text.Format("Rand mismatch: L<%ld> R<%ld>", long(RandCallCount), long(int32_t(tick.randCallCount)));
        view.ShowOutOfSync(text);
    }
    if (view.ApplyPeerOrders(q.pBytes, q.size, &text) < 0) {
        view.ShowOutOfSync(text);
        return;
    }
    view.WaitingForTick = 0;
    view.PeerLastTick = int32_t(tick.tick);
}

void COrvaneView::ProcessBattleMessages() {
    if (!NetSession) return;
    CPtrQueue<NetQueuedMessage>& queue = NetSession->m_incoming;
    // A tick or receipt twice in one batch is taken once.
    std::vector<uint32_t> seen;
    for (int i = 0; i < queue.GetCount();) {
        const NetQueuedMessage* q = queue.GetAt(i);
        const uint32_t type = NetMessageTypeOf(q->pBytes, q->size);
        if ((type == NET_TICK || type == NET_TICK_RECEIPT) && q->size >= 12) {
            const uint32_t tick = uint32_t(q->pBytes[8]) | uint32_t(q->pBytes[9]) << 8 |
                                  uint32_t(q->pBytes[10]) << 16 | uint32_t(q->pBytes[11]) << 24;
            if (std::find(seen.begin(), seen.end(), tick) != seen.end()) {
                queue.RemoveAt(i);
                continue;
            }
            seen.push_back(tick);
        }
        ++i;
    }
    while (IsConnected() && GameMode == MODE_BATTLE) {
        std::unique_ptr<NetQueuedMessage> q(queue.DetachHead());
        if (!q) break;
        const uint32_t type = NetMessageTypeOf(q->pBytes, q->size);
        if (!IsNetMessageInPlace(type, GameMode, !NetSession->m_bIsHost)) continue;
        if (type == NET_TICK || type == NET_TICK_RECEIPT) {
            TakeTickMessage(*this, *q);
            continue;
        }
        std::string why;
        // The pointer, the pause and the peer leaving are the lobby's
        // handlers', in the battle as on the shared screens.
        if (type == NET_CURSOR) {
            NetCursor cursor;
            if (NetCheckCursor(q->pBytes, q->size, cursor, why)) OnPeerCursor(cursor.x, cursor.y, cursor.wide);
            continue;
        }
        NetControlMessage msg;
        if (!NetCheckControl(q->pBytes, q->size, msg, why)) continue;
        if (msg.type == NET_PAUSE) {
            if (!PausedByPeer) OnPeerPause();
        } else if (msg.type == NET_PAUSE_END) {
            if (PausedByPeer) NetPauseOpen = 0;
            else SetPeerHoldsPause(false);
        } else if (msg.type == NET_OPPONENT_LEFT) {
            OnPeerLeft();
        } else if (msg.type == NET_MODE_SWITCH && msg.value == MODE_AFTER_BATTLE) {
            // The peer's battle is over; the change is made at the top of
            // the loop. The joiner's end brings the host to the results; the
            // host's, sent only when the joiner's never came, the joiner.
            if (NetNextMode != -1) continue;
            const bool host = NetSession->m_bIsHost != 0;
            // A battle still running here has parted from the peer's: the
            // peer hears so before the answer that takes it to its results,
            // so that neither screen shows a victory the other does not.
            const bool parted = host ? NetBattleEnd != 1 : true;
            if (parted) NoteOutOfSync(host ? "The opponent's battle ended before ours" : "The host's battle ended before ours");
            NetBytes ack = BuildModeSwitchAck(msg.value, NetSession->m_local.id);
            NetSession->SendToAll(ack.data(), DWORD(ack.size()), 1, 0);
            if (parted) ShowOutOfSync(host ? "The opponent's battle ended before ours" : "The host's battle ended before ours");
            if (!IsConnected()) continue;
            WaitingForAck = 0;
            NetSeed = msg.seed;
            GameSrand(NetSeed);
            RandCallCount = 0;
            NetNextMode = MODE_AFTER_BATTLE;
        } else if (msg.type == NET_ACK && msg.value == NET_MODE_SWITCH) {
            WaitingForAck = 0;
        } else if (msg.type == NET_OUT_OF_SYNC) {
            AskAboutPeerOutOfSync(msg.text.c_str());
        } else if (msg.type == NET_DEPLOY_WAIT_LEFT) {
            // A wait of the deployment left by the other game, or its answer
            // to ours, that crossed the way into the battle: it is answered
            // (or counted) here, so that neither game owes the other one.
            OnPeerDeployWaitLeft(msg.value == 1);
        }
        // Anything else has no part in the battle's steps.
    }
}

// ---------------------------------------------------------------------------
// The battle's end

void COrvaneView::BeginNetBattleEnd() {
    if (NetBattleEndWatch) NetBattleEndWatch();
    NetBattleEndTime = GetTickCount();
    if (NetSession->m_bIsHost) {
        // The joiner, one step behind at most, ends at the same tick and
        // says so; its word brings the host to the results.
        NetBattleEnd = 1;
        return;
    }
    NetSeed = uint32_t(std::time(nullptr));
    NetBytes msg = BuildModeSwitch(MODE_AFTER_BATTLE, "Client AFTER_BATTLE_MODE", NetSeed);
    NetSession->SendToAll(msg.data(), DWORD(msg.size()), 1, 0);
    WaitingForAck = 1;
    NetBattleEnd = 2;
}

BOOL COrvaneView::StepNetBattleEnd() {
    const bool late = GetTickCount() - NetBattleEndTime > NetBattleEndTimeout;
    if (NetBattleEnd == 1) {
        // Still waiting for the joiner's end: after the time-out the two
        // battles have parted.
        if (!IsConnected() || !late) return FALSE;
        ShowOutOfSync("The opponent never ended the battle");
        if (GameMode != MODE_BATTLE || NetNextMode != -1 || !IsConnected()) return FALSE;
        // The joiner's battle runs on where ours ended: our end is its end
        // too, so that it goes to its results with us rather than wait for
        // ticks that never come.
        NetSeed = uint32_t(std::time(nullptr));
        NetBytes end = BuildModeSwitch(MODE_AFTER_BATTLE, "Host AFTER_BATTLE_MODE", NetSeed);
        NetSession->SendToAll(end.data(), DWORD(end.size()), 1, 0);
        GameSrand(NetSeed);
        RandCallCount = 0;
        NetNextMode = MODE_AFTER_BATTLE;
        return FALSE;
    }
    if (WaitingForAck && IsConnected() && !late) return FALSE;
    if (WaitingForAck && IsConnected()) ShowOutOfSync("The opponent never answered the battle's end");
    WaitingForAck = 0;
    GameSrand(NetSeed);
    RandCallCount = 0;
    if (NetNextMode == -1) NetNextMode = MODE_AFTER_BATTLE;
    return FALSE;
}

void COrvaneView::StepBattleNetwork() {
    if (IsConnected()) {
        ProcessBattleMessages();
        CheckNetResend();
    }
    if (PeerHoldsPause) SetPeerHoldsPause(IsConnected());
    if (NetBattleEnd && GameMode == MODE_BATTLE) StepNetBattleEnd();
    if (NetNextMode != -1 && GameMode == MODE_BATTLE) {
        const int mode = NetNextMode;
        NetNextMode = -1;
        NetBattleEnd = 0;
        ChangeMode(mode);
    }
}
