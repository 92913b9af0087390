// The generals' selection of a two-player deployment: each side sends the
// generals of its fifteen slots, its army formation and its side choice;
// the peer builds the opponent's army from them. The host's block carries
// the battle's seed (its calendar seconds), the joiner's -1.
#include <algorithm>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "Units/Division.h"
#include "army/Army.h"
#include "core/KeepValue.h"
#include "core/Random.h"
#include "net/NetMessages.h"
#include "net/NetSession.h"
#include "shell/OrvaneView.h"
#include "ui/TacticScreen.h"
#include "world/Person.h"
#include "world/PersonList.h"

void COrvaneView::SendGeneralSelection() {
    if (!IsConnected()) return;
    CTacticState& t = GetTacticState();
    COrvaneDoc* doc = GetDocument();
    const CArmy* army = Armies[LocalSide & 1];
    NetGeneralSelection sel;
    sel.seed = NetSession->m_bIsHost ? int32_t(std::time(nullptr)) : -1;
    sel.randCallCount = RandCallCount;
    sel.formation = army && army->m_formation ? army->m_formation->m_nID : t.armyFormationId;
    for (int slot = 0; slot < kTacticSlots; ++slot) {
        sel.general[size_t(slot)] = t.slotGenerals[slot];
        const CPerson* p = (doc && t.slotGenerals[slot] != -1) ? doc->m_persons.FindByID(t.slotGenerals[slot]) : nullptr;
        // The arm the general leads, as the deployment screen set it.
        sel.value[size_t(slot)] = p ? uint32_t(p->state) : 0;
        if (!p) sel.general[size_t(slot)] = -1;
    }
    sel.sideChoice = std::clamp(t.sideChoice, 0, 2);
    if (army && army->m_formation == nullptr && t.armyFormationId == -1) sel.formation = -1;
    NetBytes block = BuildGeneralSelection(sel);
    NetSession->SendToAll(block.data(), DWORD(block.size()), 1, 0);
    NetSeed = uint32_t(sel.seed);
}

namespace {
constexpr const char* kWaitForGenerals = "Waiting for opponent to select generals [Push 'T' to chat]... [Escape: cancel]";
constexpr const char* kPeerLeftDeployWait =
    "The other player stopped waiting and deploys again: press OK when both are ready.";
constexpr const char* kAskedAlready = "The other game has been asked already: its answer ends the wait.";
// The waits for the call into the battle and for the answers to the host's
// requests. Escape ends only the joiner's: the host's requests stand.
constexpr const char* kWaitForCallSign = "Waiting for the host to start the battle [Push 'T' to chat]... [Escape: cancel]";
constexpr const char* kWaitForCallAnswerSign = "Waiting for opponent to enter the battle [Push 'T' to chat]...";
constexpr const char* kWaitForBackAnswerSign = "Waiting for opponent to return to the roster [Push 'T' to chat]...";

// How a wait of the deployment ends besides on what it waits for, on a
// lost session or on the peer leading both games elsewhere.
struct DeployWaitRule {
    // Escape leaves the wait and the other game is told (LeaveDeployWait).
    // A wait for the answer to a request that moves both games (the call
    // into the battle, the Back) cannot take it back: the other game may
    // already have followed it. There Escape is only noted, and the answer
    // (at most a round trip away) ends the wait.
    bool escapeLeaves;
    // The other game leaving its own wait ends this one.
    bool peerLeftEnds;
    // The other game answers by itself, with no player of its own in
    // between: silent past NetAnswerTimeoutMs, it is given up.
    bool answerDue;
};
// For the other player's generals: he may take as long as he likes.
constexpr DeployWaitRule kWaitForChoice{true, true, false};
// The joiner's wait for the host's call, which follows the host's own
// generals at once.
constexpr DeployWaitRule kWaitForCall{true, true, true};
// The host's wait for the joiner's answer to its call: the joiner either
// follows it or left its own wait before the call reached it.
constexpr DeployWaitRule kWaitForCallAnswer{false, true, true};
// The host's wait for the joiner to follow its Back, which it always does.
constexpr DeployWaitRule kWaitForBackAnswer{false, false, true};
}  // namespace

// A wait of the deployment as the player sees it: its sign, and OK and
// Cancel held down, since a click does nothing until the wait ends (no
// sign: nothing is left to wait for, and nothing is shown). Both go with
// the wait; a screen left meanwhile has taken the buttons along.
class CDeployWaitShown {
public:
    CDeployWaitShown(COrvaneView& view, const char* sign) : m_view(view), m_shown(sign != nullptr) {
        if (!m_shown) return;
        HoldButtons(true);
        m_view.DrawWaitingBanner(sign);
    }
    ~CDeployWaitShown() { End(); }
    void End() {
        if (m_ended) return;
        m_ended = true;
        m_view.ClearWaitingBanner();
        if (m_shown) HoldButtons(false);
    }
    CDeployWaitShown(const CDeployWaitShown&) = delete;
    CDeployWaitShown& operator=(const CDeployWaitShown&) = delete;

private:
    void HoldButtons(bool held) {
        if (m_view.GameMode != MODE_TACTIC) return;
        for (int id : {kTacticOK, kTacticCancel})
            if (m_view.GetButtons().FindById(id)) m_view.SetButtonState(id, held ? FALSE : TRUE, FALSE, TRUE);
    }
    COrvaneView& m_view;
    const bool m_shown;
    bool m_ended = false;
};

// What the deployment screen takes from the peer while it waits: the
// selection blocks, the host's call into the battle, the answers to our
// own and a wait the peer left. Anything else waits in the queue for the
// screen it belongs to.
static void TakeTacticMessages(COrvaneView& view) {
    CPtrQueue<NetQueuedMessage>& queue = view.NetSession->m_incoming;
    for (int i = 0; i < queue.GetCount();) {
        const NetQueuedMessage* q = queue.GetAt(i);
        const uint32_t type = NetMessageTypeOf(q->pBytes, q->size);
        NetGeneralSelection sel;
        NetControlMessage msg;
        std::string why;
        if (type == NET_FILE_CHUNK && NetCheckGeneralSelection(q->pBytes, q->size, sel, why)) {
            // Sent toward a start we have left: stale.
            if (view.DeployWaitLeftOwed > 0) {
                queue.RemoveAt(i);
                continue;
            }
            view.ReceivedBlocks.AddTail(queue.DetachAt(i));
            continue;
        } else if (type == NET_DEPLOY_WAIT_LEFT && NetCheckControl(q->pBytes, q->size, msg, why)) {
            queue.RemoveAt(i);
            view.OnPeerDeployWaitLeft(msg.value == 1);
            continue;
        } else if (type == NET_MODE_SWITCH && NetCheckControl(q->pBytes, q->size, msg, why) &&
                   msg.value == MODE_BATTLE) {
            // The confirmation form: the host is going into the battle.
            if (view.NetSession->m_bIsHost) {
                ++i;
                continue;
            }
            if (view.DeployWaitLeftOwed == 0) view.WaitingForAck = 0;
        } else if (type == NET_ACK && NetCheckControl(q->pBytes, q->size, msg, why) && msg.value == NET_MODE_SWITCH) {
            view.WaitingForAck = 0;
        } else {
            ++i;
            continue;
        }
        queue.RemoveAt(i);
    }
}

// Pumps the game until `done` or the session or the mode goes, or the
// peer leads both games elsewhere (the change waits for the top of the
// loop); mouse clicks meanwhile are thrown away, keys still work: T opens
// the chat line, as on every screen where the players wait, and the wait
// runs on while it is typed; Escape never reaches the screen (it would
// open the options): in the line it closes the line, else `rule` says
// what it does, and what else ends the wait. FALSE when the wait
// ended without `done`.
template <typename Done>
static BOOL WaitForPeer(COrvaneView& view, Done done, const DeployWaitRule& rule) {
    const int mode = view.GameMode;
    const DWORD start = GetTickCount();
    bool escapeNoted = false;
    MSG m;
    CKeepValue<BYTE> mark(view.InDeployWait, rule.peerLeftEnds ? BYTE(1) : view.InDeployWait);
    CKeepValue<BYTE> chat(view.ChatAllowed, 1);
    // Under a box the player opened meanwhile (a keyword's), this loop
    // stands still: the answer is read from the box's ticks instead, and
    // the box closes when it has come.
    CKeepValue<COrvaneView::CPeerWaitMark> boxes(view.PeerWaitMark, COrvaneView::MarkPeerWait([&view, &done, &rule] {
        TakeTacticMessages(view);
        return done() || !view.IsConnected() || (rule.peerLeftEnds && view.DeployPeerLeft);
    }));
    while (!done()) {
        if (!view.IsConnected() || view.GameMode != mode || view.PendingNetMode >= 0) return FALSE;
        if (rule.peerLeftEnds && view.DeployPeerLeft) return FALSE;
        view.PumpNetSession();
        TakeTacticMessages(view);
        if (done()) break;
        if (rule.peerLeftEnds && view.DeployPeerLeft) return FALSE;
        if (rule.answerDue && GetTickCount() - start > view.NetAnswerTimeoutMs) {
            view.ClearWaitingBanner();
            // The wait is over: the box that says why is no box over it, and
            // stays until it is read.
            view.PeerWaitMark = {};
            view.GiveUpSilentPeer(view.NetAnswerTimeoutMs);
            return FALSE;
        }
        if (!GetMessage(&m, nullptr, 0, 0)) return FALSE;
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) continue;
        if (COrvaneView::IsEscapeRepeat(m)) continue;
        // Escape typed in the chat line closes the line (the view's key
        // handler does, in a wait); the next one is the wait's.
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE && !view.TextEntryActive) {
            if (rule.escapeLeaves) {
                view.LeaveDeployWait();
                return FALSE;
            }
            if (!escapeNoted) view.AddMessage(kAskedAlready);
            escapeNoted = true;
            continue;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return view.IsConnected() && view.GameMode == mode;
}

void COrvaneView::LeaveDeployWait() {
    if (!IsConnected()) return;
    // The other game drops what we sent toward this start, ends its own
    // wait if it waits, and answers; what it sent before the answer is
    // ours to drop.
    NetBytes left = BuildDeployWaitLeft(false);
    NetSession->SendToAll(left.data(), DWORD(left.size()), 1, 0);
    ++DeployWaitLeftOwed;
    ReceivedBlocks.RemoveAll();
    WaitingForGenerals = 0;
    WaitingForAck = 0;
}

void COrvaneView::OnPeerDeployWaitLeft(bool answer) {
    // Whatever selection the other game sent before this is of a start it
    // has given up (or, answered, of one we gave up).
    // In the battle nothing of the deployment is left to drop; a wait left
    // there still gets its answer, so that the other game owes none.
    if (GameMode == MODE_TACTIC) ReceivedBlocks.RemoveAll();
    if (answer) {
        // One answer for each wait we left: one that comes before the
        // answer to a later leaving still finds that one owed.
        if (DeployWaitLeftOwed > 0) --DeployWaitLeftOwed;
        return;
    }
    if (IsConnected()) {
        NetBytes heard = BuildDeployWaitLeft(true);
        NetSession->SendToAll(heard.data(), DWORD(heard.size()), 1, 0);
    }
    // Our own start, under way, stops with it: the selection we sent is
    // dropped on the other side.
    if (InDeployWait) {
        DeployPeerLeft = 1;
        AddMessage(kPeerLeftDeployWait);
    }
}

BOOL COrvaneView::WaitForOpponentGenerals() {
    if (!IsConnected()) return FALSE;
    TakeTacticMessages(*this);
    CDeployWaitShown shown(*this, ReceivedBlocks.IsEmpty() && !DeployPeerLeft ? kWaitForGenerals : nullptr);
    const BOOL answered =
        WaitForPeer(*this, [this] { return !ReceivedBlocks.IsEmpty() || !WaitingForGenerals; }, kWaitForChoice);
    shown.End();
    if (!answered) return FALSE;
    if (ReceivedBlocks.IsEmpty() || GameMode != MODE_TACTIC) return FALSE;
    std::unique_ptr<NetQueuedMessage> block(ReceivedBlocks.DetachHead());
    CString error;
    if (!ApplyOpponentGenerals(block->pBytes, block->size, &error)) {
        ShowOutOfSync(error);
        return FALSE;
    }
    return TRUE;
}

BOOL COrvaneView::ApplyOpponentGenerals(const BYTE* bytes, DWORD size, CString* error) {
    NetGeneralSelection sel;
    std::string why;
    auto refuse = [&](const CString& text) {
        if (error) *error = text;
        return FALSE;
    };
    if (!NetCheckGeneralSelection(bytes, size, sel, why)) return refuse(why.c_str());
    COrvaneDoc* doc = GetDocument();
    if (!doc) return refuse("no world to find the opponent's generals in");
    // Looked up, never drawn: a peer's number draws nothing on our side.
    CArmyFormation* formation = sel.formation >= 0 ? FormationLists.army.FindByID(sel.formation) : nullptr;
    if (!formation) return refuse("the opponent's army formation is unknown");
    if (sel.general[0] == -1) return refuse("the opponent's army has no commander");
    // Every general must be one of the world's, each once, and lead an arm
    // the game knows, before the army is touched.
    for (size_t slot = 0; slot < kNetSelectionSlots; ++slot) {
        if (sel.general[slot] == -1) continue;
        if (!doc->m_persons.FindByID(sel.general[slot])) return refuse("an opponent's general is unknown");
        if (sel.value[slot] > 4) return refuse("an opponent's general leads an unknown arm");
        for (size_t other = 0; other < slot; ++other)
            if (sel.general[other] == sel.general[slot]) return refuse("an opponent's general stands in two slots");
    }
    const int side = OtherSide & 1;
    CArmy& army = NewBattleArmy(side, kTacticSlots - 1);
    army.m_formation = formation;
    army.m_formationList = &FormationLists.army;
    for (int slot = 0; slot < kTacticSlots; ++slot) {
        const int32_t id = sel.general[size_t(slot)];
        if (id == -1) {
            army.RemoveDivision(slot);
            continue;
        }
        CPerson* general = doc->m_persons.FindByID(id);
        general->state = int32_t(sel.value[size_t(slot)]);
        if (CDivision* d = army.GetDivision(slot, FALSE)) d->CreateBattalions(id, doc->m_persons);
        if (slot == 0) army.SetCommander(general);
    }
    army.m_detachmentMode = sel.sideChoice;
    if (sel.seed != -1) NetSeed = uint32_t(sel.seed);
    return TRUE;
}

// The networked start of the battle from the deployment screen: the
// selections are exchanged, both seed alike, and the host calls both into
// the battle. FALSE when the session or the screen went meanwhile.
BOOL COrvaneView::StartNetTacticBattle() {
    DeployPeerLeft = 0;
    // The joiner's wait byte is set before anything is sent, so the host's
    // call into the battle can never arrive before it.
    if (!NetSession->m_bIsHost) WaitingForAck = 1;
    SendGeneralSelection();
    WaitingForGenerals = 1;
    const BOOL got = WaitForOpponentGenerals();
    if (!IsConnected() || GameMode != MODE_TACTIC) return FALSE;
    if (!got) {
        WaitingForGenerals = 0;
        // The host went back to the roster, or a wait was left: our own
        // wait for its call into the battle is over as well.
        if (PendingNetMode >= 0 || DeployPeerLeft) WaitingForAck = 0;
        return FALSE;
    }
    WaitingForGenerals = 0;
    GameSrand(NetSeed);
    RandCallCount = 0;
    RebuildNetBattleDivisions();
    return TRUE;
}

void COrvaneView::RebuildNetBattleDivisions() {
    COrvaneDoc* doc = GetDocument();
    if (!doc) return;
    // Each game built its own army on its deployment screen and the
    // other's from the selection, each after clearing the captains' marks:
    // both build both again from no captain taken, side 0 first, slot by
    // slot. Two players of one clan may field the same general, and his
    // captains then lead side 0's battalions on every game (and in a demo's
    // playback), never side 0's on one game and side 1's on the other. So
    // every division gives up its battalions before any is built again: a
    // division of side 1 giving back its captains as it is rebuilt would
    // free those side 0 has just taken.
    std::vector<std::pair<CDivision*, int>> divisions;
    for (int side = 0; side < 2; ++side) {
        CArmy* army = Armies[side];
        if (!army) continue;
        for (int slot = 0; slot < kTacticSlots; ++slot) {
            CDivision* d = army->GetDivision(slot, FALSE);
            if (d && d->m_general) divisions.emplace_back(d, d->m_general->id);
        }
    }
    for (auto& [d, general] : divisions) d->ReleaseGeneral();
    doc->m_persons.ClearAssigned();
    for (auto& [d, general] : divisions) d->CreateBattalions(general, doc->m_persons);
}

BOOL COrvaneView::EnterNetBattle() {
    if (NetSession->m_bIsHost) {
        NetBytes msg = BuildModeSwitch(MODE_BATTLE, "requesting mode change to BATTLE_MODE", 0);
        // Set before sending: the answer may come with the next pump.
        WaitingForAck = 1;
        NetSession->SendToAll(msg.data(), DWORD(msg.size()), 1, 0);
        // From here the joiner's answer decides: it follows the call, or it
        // left its wait before the call reached it and drops it.
        CDeployWaitShown shown(*this, kWaitForCallAnswerSign);
        if (WaitForPeer(*this, [this] { return !WaitingForAck; }, kWaitForCallAnswer)) return TRUE;
        if (DeployPeerLeft) WaitingForAck = 0;
        return FALSE;
    }
    CDeployWaitShown shown(*this, WaitingForAck ? kWaitForCallSign : nullptr);
    if (!WaitForPeer(*this, [this] { return !WaitingForAck; }, kWaitForCall)) {
        if (DeployPeerLeft) WaitingForAck = 0;
        return FALSE;
    }
    shown.End();
    CString text;
    text.Format("BATTLE_MODE switch return from <%d>", int(NetSession->m_remote.id));
    NetBytes ack = BuildAck(NET_MODE_SWITCH, text);
    NetSession->SendToPeer(ack.data(), DWORD(ack.size()), 1, 0);
    return TRUE;
}

void COrvaneView::LeaveNetDeployment() {
    NetBytes msg = BuildModeSwitch(MODE_SINGLE_BATTLE, "requesting mode change to SINGLE_BATTLE_MODE", 0);
    // Set before sending: the answer may come with the next pump.
    WaitingForAck = 1;
    NetSession->SendToAll(msg.data(), DWORD(msg.size()), 1, 0);
    CDeployWaitShown shown(*this, kWaitForBackAnswerSign);
    if (!WaitForPeer(*this, [this] { return !WaitingForAck; }, kWaitForBackAnswer)) return;
    shown.End();
    // A selection the joiner sent before it heard of the Back belongs to
    // this deployment only.
    ReceivedBlocks.RemoveAll();
    ChangeMode(MODE_SINGLE_BATTLE);
}
