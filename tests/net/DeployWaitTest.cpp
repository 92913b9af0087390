// The deployment's wait for the other player, on the real game hosting (or
// joining) a battle of the kit against a bare session of this process: the
// wait's sign stands whole and says Escape ends it, and Escape does (the
// options stay shut); the other game is told, and what it sent toward the
// start it left is thrown away, so the next OK waits for a fresh selection.
// The other player leaving his wait ends ours in the same way, and no
// battle is counted. Once the host's call into the battle is out, an
// Escape on either side cannot part the games: the joiner's answer settles
// where both go, and every wait of the deployment ends (on Escape, on the
// answer, or on a silent peer given up), each saying what it waits for.
// T opens the chat line in the wait, in a band of its own, and the wait
// runs on under it: what the game owes the other goes out on time, the
// line going on into the battle as typed; Escape in the line closes it and
// opens nothing, and one Escape held is one press. What stood open on the
// deployment when the other player quit goes with it; the box that says he
// quit stays until it is read.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Animate/TacticPictureNames.h"
#include "net/NetMessages.h"
#include "platform/win/Dialog.h"
#include "platform/win/MessageBoxDlg.h"
#include "platform/win/MessageQueue.h"
#include "net/NetSession.h"
#include "tests/net/PeerBattle.h"
#include "tests/support/BoxReading.h"
#include "tests/support/ChosenBattle.h"
#include "tests/support/DialogClicks.h"
#include "tests/support/GameRun.h"
#include "tests/support/ScreenLayouts.h"
#include "tests/support/ScreenChanges.h"
#include "tests/support/ScreenLetters.h"
#include "army/FormationList.h"
#include "field/BattlefieldTables.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/WaitingSign.h"
#include "ui/DivisionSelectDlg.h"
#include "ui/TacticScreen.h"
#include "world/PlayerRecord.h"

namespace deploy_wait_test {

namespace {

constexpr const char* kSign = "Waiting for opponent to select generals [Push 'T' to chat]... [Escape: cancel]";

void Press(UINT key) {
    AfxInputKey(key, true);
    AfxInputKey(key, false);
}

constexpr const char* kAskedAlready = "The other game has been asked already: its answer ends the wait.";

NetBytes CallIntoBattle() { return BuildModeSwitch(MODE_BATTLE, "requesting mode change to BATTLE_MODE", 0); }
NetBytes AnswerToCall() { return BuildAck(NET_MODE_SWITCH, "BATTLE_MODE switch return from <1>"); }

// The real game on its deployment, in the layout `width` wide, against a
// bare session of this process: the game hosts the battle, or joins the
// one the bare session hosts and deploys the second side.
class DeployWaitBase {
protected:
    void Enter(int width, bool host, int moreGenerals = 0) {
        run = StartInLayout(width);
        ASSERT_NE(run, nullptr);
        view = run->View();
        run->Click(500, 500);
        CNetSession& session = *view->NetSession;
        CNetSession& hosting = host ? session : peer.session;
        CNetSession& joining = host ? peer.session : session;
        const WORD port = HostOnFreePort(hosting, host ? "Ann|1" : "Bob|2");
        ASSERT_NE(port, 0);
        CNetListEntry* battle = FindBattle(joining, port, {&hosting});
        ASSERT_NE(battle, nullptr);
        ASSERT_TRUE(joining.Join(battle->guid, host ? "Bob|2" : "Ann|1"));
        ASSERT_TRUE(PumpUntil({&session, &peer.session}, [&] {
            return host ? session.m_players.GetCount() == 1 : session.m_bConnected != 0;
        }));
        view->IsHost = host ? 1 : 0;
        // The network's clock, as the lobby sets it for a session.
        view->SetTimerInterval3(50);
        CChosenBattle chosen;
        chosen.localSide = host ? 0 : 1;
        ASSERT_TRUE(ChooseBattle(*view, chosen));
        ASSERT_NO_FATAL_FAILURE(AddOwnGenerals(*view, moreGenerals));
        view->ChangeMode(MODE_TACTIC);
        ASSERT_EQ(view->GameMode, MODE_TACTIC);
        // A network battle's first formation is Wave on a battlefield
        // without a formation of its own, on both machines.
        const int side = view->LocalSide & 1;
        ASSERT_NE(view->Armies[side], nullptr);
        ASSERT_NE(view->Armies[side]->m_formation, nullptr);
        ASSERT_FALSE(COrvaneView::GetBattlefieldFlag(side, view->BattleMap) ||
                     GetBattlefieldWeatherFlag(side, view->BattleMap));
        EXPECT_EQ(view->Armies[side]->m_formation->m_nID, ArmyFormationID::kWave);
        EXPECT_EQ(view->GetTacticState().armyFormationId, ArmyFormationID::kWave);
        // The commander in the first slot: OK starts the battle.
        CTacticState& t = view->GetTacticState();
        CIcon* portrait = view->GetIcons().FindById(kPortraitIconBase + t.commanderId);
        ASSERT_NE(portrait, nullptr);
        run->Drag(portrait->GetRect().CenterPoint(), t.slotRects[0].CenterPoint());
        ASSERT_EQ(t.slotGenerals[0], t.commanderId);
        run->Run(1000);
    }

    // The peer's session pumped and its messages of `type` (value `value`,
    // or any for -1) taken; true when one came. Every message the peer took
    // is noted in `record`.
    bool PeerTook(uint32_t type, int64_t value = -1, NetBytes* bytes = nullptr) {
        return record.Take(peer.session, type, value, bytes);
    }
    bool PeerSaw(uint32_t type, uint32_t value) const { return record.Saw(type, value); }
    void PeerSends(const NetBytes& m) { peer.session.SendToAll(m.data(), DWORD(m.size()), 1, 0); }
    // The peer's message is sent and read into the game's queue, where the
    // game's next pass takes it with whatever else is queued.
    void PeerSendsIntoQueue(const NetBytes& m, uint32_t type) {
        PeerSends(m);
        ASSERT_TRUE(PumpUntil({view->NetSession.get()}, [&] {
            for (int i = 0; i < view->NetSession->m_incoming.GetCount(); ++i) {
                const NetQueuedMessage* q = view->NetSession->m_incoming.GetAt(i);
                if (NetMessageTypeOf(q->pBytes, q->size) == type) return true;
            }
            return false;
        }));
    }
    bool Logged(const char* text) {
        for (int i = 0; i < view->GetMessageLog().GetCount(); ++i)
            if (view->GetMessageLog().GetAt(i)->Text.Find(text) >= 0) return true;
        return false;
    }
    int32_t Begun() {
        const CPlayerRecord* player = view->GetDocument()->GetCurrentPlayer();
        return player ? player->BattlesBegun : -1;
    }
    // Runs the game until `done`, for at most 10 s of its clock.
    bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            run->Run(20);
            peer.session.Pump();
        }
        return done();
    }

    // Presses OK and runs `step` every 20 ms of the game's clock while its
    // wait is up (a moment of real time apart, for the link), until it
    // returns true; returns when the game is back from OK. A dialog that
    // comes up meanwhile is noted in `dialogs` and closed; a wait still up
    // after 10 s of real time fails, and the session is closed to end it.
    void PressOkWhile(const std::function<bool()>& step) {
        CCommandButton* ok = view->GetButtons().FindById(kTacticOK);
        ASSERT_NE(ok, nullptr);
        ClickWhile(*run, ok->GetRect().CenterPoint(), [this, step] {
            if (auto* dlg = dynamic_cast<CDialog*>(AfxGetModal())) {
                ++dialogs;
                dlg->EndDialog(IDCANCEL);
            }
            return step();
        });
    }

    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    int dialogs = 0;
    CNetEnd peer;
    std::unique_ptr<CGameRun> run;
    COrvaneView* view = nullptr;
    CPeerRecord record;
};

class DeployWait : public DeployWaitBase, public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Enter(1024, true)); }
};

// The game joins the bare session's battle and deploys the second side.
class JoinerDeployWait : public DeployWaitBase, public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Enter(1024, false)); }
};

}  // namespace

// OK sends our generals and waits, saying how to stop; Escape stops,
// leaves the game on its deployment with no options opened, and the other
// game hears it. Until it answers, its selection is an old one: the next
// OK waits past it for a new one, which starts the battle.
TEST_F(DeployWait, EscapeLeavesTheWaitForTheOtherPlayersGeneralsAndTheOtherGameIsTold) {
    std::string sign;
    NetBytes ours;
    PressOkWhile([&] {
        if (ours.empty()) {
            if (!PeerTook(NET_FILE_CHUNK, -1, &ours)) return false;
            sign = view->WaitingBannerText.GetString();
            Press(VK_ESCAPE);
        }
        return false;
    });
    EXPECT_EQ(sign, kSign);
    EXPECT_EQ(view->GameMode, MODE_TACTIC);
    EXPECT_EQ(dialogs, 0) << "Escape opened the options";
    EXPECT_TRUE(view->WaitingBannerText.IsEmpty());
    ASSERT_FALSE(ours.empty()) << "our generals never reached the other game";
    ASSERT_TRUE(PumpUntil({view->NetSession.get()}, [&] { return PeerTook(NET_DEPLOY_WAIT_LEFT, 0); }))
        << "the other game was not told";

    // The other game's selection, sent before it heard, then its answer:
    // the next OK waits on; a fresh selection ends the wait, and the host
    // calls the other game into the battle.
    PeerSends(ours);
    PeerSends(BuildDeployWaitLeft(true));
    bool waitedPastTheOldOne = false, freshSent = false, called = false;
    PressOkWhile([&] {
        // Both heard: the old selection came before the answer.
        if (!freshSent && !view->DeployWaitLeftOwed) {
            waitedPastTheOldOne = view->WaitingBannerText == kSign && view->ReceivedBlocks.IsEmpty();
            PeerSends(ours);
            freshSent = true;
        }
        if (freshSent && PeerTook(NET_MODE_SWITCH, MODE_BATTLE)) {
            called = true;
            // The other game leaves its wait instead of answering.
            PeerSends(BuildDeployWaitLeft(false));
            return true;
        }
        return false;
    });
    EXPECT_TRUE(waitedPastTheOldOne) << "the old selection started the battle";
    ASSERT_TRUE(called) << "the fresh selection did not start the battle";
    // The host's call went unanswered: it stays on its deployment, says
    // why, answers, and no battle is counted.
    EXPECT_EQ(view->GameMode, MODE_TACTIC);
    EXPECT_EQ(view->WaitingForAck, 0);
    bool said = false;
    for (int i = 0; i < view->GetMessageLog().GetCount(); ++i)
        said |= view->GetMessageLog().GetAt(i)->Text.Find("The other player stopped waiting") >= 0;
    EXPECT_TRUE(said) << "the player was not told why the battle did not start";
    ASSERT_TRUE(PumpUntil({view->NetSession.get()}, [&] { return PeerTook(NET_DEPLOY_WAIT_LEFT, 1); }));
    const CPlayerRecord* player = view->GetDocument()->GetCurrentPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->BattlesBegun, 0);
    EXPECT_EQ(player->BattlesUnfinished, 0);
}

// The host's Escape after its call into the battle: taken before the
// joiner's answer comes, or in the pass that brings the answer. Either way
// the call stands (the joiner may already be in the battle): no "left"
// goes out, the answer ends the wait and both go into the battle, counted
// once on each.
enum class HostEscape { BeforeTheAnswer, WithTheAnswer };
class HostEscapeAfterCall : public DeployWait, public ::testing::WithParamInterface<HostEscape> {};

TEST_P(HostEscapeAfterCall, TheCallStandsAndBothGoIntoTheBattle) {
    NetBytes ours;
    bool called = false, answered = false;
    PressOkWhile([&] {
        if (ours.empty()) {
            if (!PeerTook(NET_FILE_CHUNK, -1, &ours)) return false;
            PeerSends(ours);
            return false;
        }
        if (!called) {
            if (!PeerTook(NET_MODE_SWITCH, MODE_BATTLE)) return false;
            called = true;
            if (GetParam() == HostEscape::WithTheAnswer) {
                PeerSendsIntoQueue(AnswerToCall(), NET_ACK);
                answered = true;
            }
            Press(VK_ESCAPE);
            return false;
        }
        PeerTook(0);
        if (!answered) {
            // The Escape was taken while the call waited for its answer.
            if (!Logged(kAskedAlready)) return false;
            PeerSends(AnswerToCall());
            answered = true;
            return false;
        }
        return false;
    });
    ASSERT_TRUE(called) << "the host never called the other game into the battle";
    EXPECT_TRUE(answered) << "the host's Escape withdrew its call";
    EXPECT_EQ(view->GameMode, MODE_BATTLE) << "the host stayed behind while the joiner went in";
    EXPECT_EQ(Begun(), 1);
    PeerTook(0);
    EXPECT_FALSE(PeerSaw(NET_DEPLOY_WAIT_LEFT, 0)) << "the host withdrew a call the joiner had taken";
}

INSTANTIATE_TEST_SUITE_P(Moments, HostEscapeAfterCall,
                         ::testing::Values(HostEscape::BeforeTheAnswer, HostEscape::WithTheAnswer));

// The joiner's Escape in its wait for the host's call, before the call
// comes or with the call already read from the link: the joiner either
// answers the call (and is in the battle) or leaves (and drops the call
// that crossed its word, the host staying too, as the host's own test
// shows), never both; the battles begun agree with where it went, and the
// next OK after a crossing goes in together.
enum class JoinerEscape { BeforeTheCall, WithTheCall };
class JoinerEscapeInCallWait : public JoinerDeployWait, public ::testing::WithParamInterface<JoinerEscape> {};

TEST_P(JoinerEscapeInCallWait, TheJoinersWordOrTheCallSettlesItForBoth) {
    const bool crossing = GetParam() == JoinerEscape::BeforeTheCall;
    const std::string kCallSign = "Waiting for the host to start the battle [Push 'T' to chat]... [Escape: cancel]";
    NetBytes ours;
    bool escaped = false, callSign = false;
    auto hostAnswersOk = [&](const std::function<bool()>& then) {
        return [&, then] {
            if (ours.empty()) {
                if (!PeerTook(NET_FILE_CHUNK, -1, &ours)) return false;
                PeerSends(ours);
                return false;
            }
            return then();
        };
    };
    PressOkWhile(hostAnswersOk([&] {
        PeerTook(0);
        if (escaped) return view->GameMode == MODE_BATTLE;
        // The host's generals are in: the joiner waits for the call, and
        // says so.
        if (view->WaitingForGenerals || !view->InDeployWait) return false;
        callSign = WaitingSignOnScreen(*view, kCallSign) && view->WaitingBannerText == kCallSign;
        if (!crossing) PeerSendsIntoQueue(CallIntoBattle(), NET_MODE_SWITCH);
        Press(VK_ESCAPE);
        escaped = true;
        return crossing;
    }));
    ASSERT_TRUE(escaped);
    EXPECT_TRUE(callSign) << "the wait for the host's call shows no whole sign";
    // The joiner tells the host one thing: its answer (and it is in the
    // battle, counted), or that it left (and it is not).
    ASSERT_TRUE(PumpUntil({view->NetSession.get()}, [&] {
        PeerTook(0);
        return PeerSaw(NET_ACK, NET_MODE_SWITCH) || PeerSaw(NET_DEPLOY_WAIT_LEFT, 0);
    }));
    if (PeerSaw(NET_ACK, NET_MODE_SWITCH)) {
        EXPECT_FALSE(crossing) << "the joiner answered a call that never came";
        EXPECT_EQ(view->GameMode, MODE_BATTLE);
        EXPECT_EQ(Begun(), 1);
        EXPECT_FALSE(PeerSaw(NET_DEPLOY_WAIT_LEFT, 0));
        return;
    }
    // The host had called before it heard: its call crosses the joiner's
    // word (or was already there), then its answer comes. The joiner drops
    // the call and stays.
    if (crossing) PeerSends(CallIntoBattle());
    PeerSends(BuildDeployWaitLeft(true));
    ASSERT_TRUE(RunUntil([&] { return view->DeployWaitLeftOwed == 0; }));
    run->Run(200);
    PeerTook(0);
    EXPECT_EQ(view->GameMode, MODE_TACTIC);
    EXPECT_EQ(Begun(), 0);
    EXPECT_FALSE(PeerSaw(NET_ACK, NET_MODE_SWITCH)) << "the joiner answered a call it had left";
    EXPECT_EQ(dialogs, 0) << "Escape opened the options";

    // The next OK: a fresh start that both go into.
    ours.clear();
    bool called = false;
    PressOkWhile(hostAnswersOk([&] {
        if (!called && !view->WaitingForGenerals && view->InDeployWait) {
            PeerSends(CallIntoBattle());
            called = true;
        }
        return view->GameMode == MODE_BATTLE;
    }));
    EXPECT_EQ(view->GameMode, MODE_BATTLE);
    EXPECT_EQ(Begun(), 1);
}

INSTANTIATE_TEST_SUITE_P(Moments, JoinerEscapeInCallWait,
                         ::testing::Values(JoinerEscape::BeforeTheCall, JoinerEscape::WithTheCall));

// Two waits left inside one round trip: the answer to the first leaves the
// second owed, and a selection the other game sent before it heard of the
// second is not taken for a fresh one.
TEST_F(DeployWait, TwoWaitsLeftBeforeEitherAnswerOweTwoAnswers) {
    NetBytes ours;
    for (int round = 0; round < 2; ++round) {
        ours.clear();
        PressOkWhile([&] {
            if (ours.empty() && PeerTook(NET_FILE_CHUNK, -1, &ours)) Press(VK_ESCAPE);
            return false;
        });
        ASSERT_FALSE(ours.empty());
    }
    ASSERT_TRUE(PumpUntil({view->NetSession.get()}, [&] {
        PeerTook(0);
        int lefts = 0;
        for (const auto& [t, v] : record.seen) lefts += t == NET_DEPLOY_WAIT_LEFT && v == 0;
        return lefts == 2;
    }));
    EXPECT_EQ(view->DeployWaitLeftOwed, 2);
    // The answer to the first, then a selection sent before the second
    // was heard.
    PeerSends(BuildDeployWaitLeft(true));
    PeerSends(ours);
    ASSERT_TRUE(RunUntil([&] { return view->DeployWaitLeftOwed == 1; }));
    run->Run(200);
    EXPECT_TRUE(view->ReceivedBlocks.IsEmpty()) << "a stale selection was kept for the next start";
    PeerSends(BuildDeployWaitLeft(true));
    ASSERT_TRUE(RunUntil([&] { return view->DeployWaitLeftOwed == 0; }));
    EXPECT_TRUE(view->ReceivedBlocks.IsEmpty());
    EXPECT_EQ(view->GameMode, MODE_TACTIC);
    EXPECT_EQ(Begun(), 0);
}

// A joiner that stays connected but never answers: the host's wait for
// the answer to its call, and its Back's wait (where Escape is only noted,
// never the options), end when the joiner is given up; the host keeps the
// called battle counted, as a joiner that took the call does. All the
// while the screen says what it waits for, in both layouts, and OK and
// Cancel stand held down: a click on them does nothing there. The sign and
// the note of an Escape stand clear of the gallery, the commander's frame,
// the seal and the screen's edge.
enum class Request { Call, Back };
struct CSilentCase {
    CScreenLayout layout;
    Request request;
};
void PrintTo(const CSilentCase& c, std::ostream* os) {
    *os << c.layout.width << (c.request == Request::Call ? " call" : " back");
}
class SilentJoiner : public DeployWaitBase, public ::testing::TestWithParam<CSilentCase> {
protected:
    // A gallery of two pages, its page bars beside it.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Enter(GetParam().layout.width, true, 20)); }
    // What of the deployment `r` covers besides its ground: its icons and
    // buttons, the gallery's panel, the commander's frame with its label,
    // the seal in the corner and the screen's edge; empty when nothing.
    std::string DeploymentMet(const CRect& r) {
        const int wide = view->m_nScreenWidth > 1024 ? 1 : 0;
        std::string met = PicturesMet(*view, r, false);
        const auto note = [&](const char* what, const CRect& at) {
            CRect both;
            if (both.IntersectRect(&r, &at)) met += std::string(what) + "; ";
        };
        const TacticNameArea g = kGalleryPanel[wide], seal = kTacticSeal[wide];
        const TacticPlace c = kCommanderPortraitAt[wide];
        note("the gallery", CRect(g.left, g.top, g.right, g.bottom));
        note("the seal", CRect(seal.left, seal.top, seal.right, seal.bottom));
        note("the commander's frame", CRect(c.x - kCommanderFrameOut, c.y - kCommanderFrameOut, c.x + 64 + kCommanderFrameOut,
                                             c.y + 80 + kCommanderLabelBaseline + 4));
        if (r.right > view->m_nScreenWidth - view->ScreenFrameInset()) met += "the screen's edge; ";
        return met;
    }
};

TEST_P(SilentJoiner, TheHostsWaitForTheAnswerSaysSoAndEndsWhenTheGameIsClosed) {
    if (HasFatalFailure()) return;
    const bool call = GetParam().request == Request::Call;
    const std::string sign = call ? "Waiting for opponent to enter the battle [Push 'T' to chat]..."
                                  : "Waiting for opponent to return to the roster [Push 'T' to chat]...";
    view->NetAnswerTimeoutMs = 2000;
    // The buttons as they stand before the wait, lit.
    std::vector<std::pair<CRect, std::vector<uint32_t>>> lit;
    for (int id : {kTacticOK, kTacticCancel}) {
        CCommandButton* b = view->GetButtons().FindById(id);
        ASSERT_NE(b, nullptr);
        lit.emplace_back(b->GetRect(), PixelsIn(*run, b->GetRect()));
    }
    NetBytes ours;
    bool asked = false, signWhole = false, signAfterEscape = false, buttonsHeld = true, noteClear = false;
    int clicked = 0;
    auto waitOut = [&] {
        PeerTook(0);
        if (!asked) {
            asked = call ? PeerSaw(NET_MODE_SWITCH, MODE_BATTLE) : PeerSaw(NET_MODE_SWITCH, MODE_SINGLE_BATTLE);
            if (!asked) return false;
            signWhole = view->WaitingBannerText == sign.c_str() && WaitingSignOnScreen(*view, sign);
            EXPECT_EQ(PicturesMet(*view, view->WaitingBannerRect, false), "") << "the sign lies over the screen's pictures";
            for (const auto& [rect, pixels] : lit) buttonsHeld &= PixelsIn(*run, rect) != pixels;
            KeepScreenShot(AfxGetScreen(), "deploy-answer-wait-" + std::to_string(GetParam().layout.width) +
                                               (call ? "-call" : "-back"));
            // A click on Cancel meanwhile does nothing; Escape is noted.
            const CPoint cancel = lit[1].first.CenterPoint();
            run->Display().After(1, [&, cancel] {
                AfxInputMouseButton(0, true, cancel.x, cancel.y);
                AfxInputMouseButton(0, false, cancel.x, cancel.y);
                ++clicked;
            });
            Press(VK_ESCAPE);
            return false;
        }
        if (!signAfterEscape && Logged(kAskedAlready) && clicked) {
            run->Run(0);
            signAfterEscape = WaitingSignOnScreen(*view, sign);
            // The sign stands on open ground.
            EXPECT_EQ(DeploymentMet(view->WaitingBannerRect), "") << "the sign";
        }
        // So does Escape's note, once the log shows it.
        if (signAfterEscape && !noteClear && view->GetLogArea().Width() > 1) {
            noteClear = true;
            EXPECT_EQ(DeploymentMet(view->GetLogArea()), "") << "Escape's note";
            KeepScreenShot(AfxGetScreen(), "deploy-answer-wait-escape-" + std::to_string(GetParam().layout.width) +
                                               (call ? "-call" : "-back"));
        }
        return !view->IsConnected();
    };
    if (call) {
        PressOkWhile([&] {
            if (ours.empty()) {
                if (PeerTook(NET_FILE_CHUNK, -1, &ours)) PeerSends(ours);
                return false;
            }
            return waitOut();
        });
    } else {
        auto again = std::make_shared<std::function<void()>>();
        *again = [&, again] {
            if (auto* dlg = dynamic_cast<CDialog*>(AfxGetModal())) {
                ++dialogs;
                dlg->EndDialog(IDCANCEL);
            }
            if (!waitOut()) run->Display().After(20, *again);
        };
        run->Display().After(20, *again);
        const CPoint back = lit[1].first.CenterPoint();
        run->Click(back.x, back.y);
    }
    ASSERT_TRUE(asked);
    EXPECT_TRUE(signWhole) << "the wait for the answer shows no whole sign";
    EXPECT_TRUE(buttonsHeld) << "OK and Cancel look pressable while they cannot act";
    EXPECT_TRUE(signAfterEscape) << "the sign is not whole with Escape's note above it";
    EXPECT_TRUE(noteClear) << "Escape's note was never shown";
    EXPECT_FALSE(view->IsConnected()) << "the wait for a silent joiner never ended";
    EXPECT_TRUE(Logged(kAskedAlready));
    EXPECT_EQ(dialogs, 0) << "Escape opened the options";
    EXPECT_EQ(Begun(), call ? 1 : 0);
    ASSERT_TRUE(RunUntil([&] { return view->GameMode == MODE_DUAL; }));
}

INSTANTIATE_TEST_SUITE_P(RequestsInBothLayouts, SilentJoiner,
                         ::testing::Values(CSilentCase{kScreenLayouts[0], Request::Call},
                                           CSilentCase{kScreenLayouts[0], Request::Back},
                                           CSilentCase{kScreenLayouts[1], Request::Call},
                                           CSilentCase{kScreenLayouts[1], Request::Back}));

// The host's wait for the answer to its call, the player busy in it: he
// opens a keyword's box there and leaves it up past the other game's limit.
// Once it is closed the wait ends on its time-out, the silent game given
// up; the box that says so stands, a clock running under it, until it is
// read: the box the player had opened and closed in the wait is no reason
// to close it.
TEST_F(DeployWait, TheTimeOutsBoxAfterABoxThePlayerClosedInTheWaitStaysUntilItIsRead) {
    struct ShownBoxes {
        ShownBoxes() { AfxSetMessageBoxHandler(AfxShowMessageBoxDialog); }
        ~ShownBoxes() { AfxSetMessageBoxHandler(nullptr); }
    } shown;
    view->NetAnswerTimeoutMs = 2000;
    enum Stage { Generals, Called, Keyword, TimedOut, Read, Gone };
    Stage stage = Generals;
    NetBytes ours;
    DWORD calledAt = 0;
    HWND keyword = nullptr, timeOut = nullptr;
    int passesUp = 0;
    bool read = false;
    // The network clock's last step when the box came, and when it was read.
    DWORD stepAtBox = 0, stepAtRead = 0;
    CCommandButton* ok = view->GetButtons().FindById(kTacticOK);
    ASSERT_NE(ok, nullptr);
    ClickWhile(*run, ok->GetRect().CenterPoint(), [&] {
        HWND top = AfxGetModal();
        switch (stage) {
        case Generals:
            if (ours.empty()) {
                if (PeerTook(NET_FILE_CHUNK, -1, &ours)) PeerSends(ours);
                return false;
            }
            if (!PeerTook(NET_MODE_SWITCH, MODE_BATTLE)) return false;
            calledAt = GetTickCount();
            for (char k : std::string("VERSION")) Press(UINT(k));
            stage = Called;
            return false;
        case Called:
            if (!dynamic_cast<CMessageBoxDlg*>(top)) return false;
            keyword = top;
            stage = Keyword;
            return false;
        case Keyword:
            if (top != keyword) {
                ADD_FAILURE() << "the keyword's box went before the player closed it";
                return true;
            }
            if (GetTickCount() - calledAt <= view->NetAnswerTimeoutMs + 300) return false;
            Press(VK_RETURN);
            stage = TimedOut;
            return false;
        case TimedOut:
            if (!dynamic_cast<CMessageBoxDlg*>(top) || top == keyword) return false;
            timeOut = top;
            // The game's clock closed with the session: one runs under the
            // box all the same, as a screen's own clock would.
            view->SetTimerInterval3(50);
            stepAtBox = view->Channels[2].LastRun;
            stage = Read;
            [[fallthrough]];
        case Read:
            if (top != timeOut) {
                stage = Gone;
                return true;
            }
            if (++passesUp < 25) return false;
            stepAtRead = view->Channels[2].LastRun;
            Press(VK_RETURN);
            read = true;
            return true;
        case Gone: return true;
        }
        return false;
    });
    ASSERT_NE(keyword, nullptr) << "the keyword opened no box";
    ASSERT_NE(timeOut, nullptr) << "the wait's time-out said nothing";
    EXPECT_TRUE(read) << "the time-out's box was closed unread after " << passesUp << " passes";
    EXPECT_NE(stepAtRead, stepAtBox) << "no clock ran under the box";
    const std::vector<std::string> said = AfxGetShownMessages();
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said.back().find("ERROR: The other player did not answer"), std::string::npos) << said.back();
    ASSERT_TRUE(RunUntil([&] { return view->GameMode == MODE_DUAL; }));
}

}  // namespace deploy_wait_test

namespace deploy_wait_test {

namespace {

// A layout and the game's role in it.
struct CWaitCase {
    CScreenLayout layout;
    bool host;
};
void PrintTo(const CWaitCase& c, std::ostream* os) {
    *os << c.layout.width << (c.host ? " host" : " joiner");
}

class DeployWaitSign : public DeployWaitBase, public ::testing::TestWithParam<CWaitCase> {
protected:
    // A clan of many generals, as a player's is: the gallery's pages turn.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Enter(GetParam().layout.width, GetParam().host, 20)); }
};

}  // namespace

// The sign of the wait for the other player's generals says all it says
// (that the game waits, T to chat, Escape to stop) in both layouts and for
// both players; T opens the chat line there: the line typed reaches the
// other game with Enter and stands among the lines said, with the other
// player's. The chat keeps to its band on the screen: the line typed, the
// lines said, nothing of the gallery, the slots, the buttons or the sign
// is written over, and the sign stays whole.
TEST_P(DeployWaitSign, TheSignIsWholeAndTOpensItsChatLineInABandOfItsOwn) {
    if (HasFatalFailure()) return;
    ASSERT_GT(view->GetTacticState().pageCount, 1);
    const std::string shot = std::to_string(GetParam().layout.width) + (GetParam().host ? "-host" : "-joiner");
    const CRect band = view->ChatBand();
    ASSERT_FALSE(band.IsRectEmpty());
    std::optional<CPixelSurface> before;
    bool signWhole = false, typed = false, entryOpened = false, entryInBand = false, lineShown = false;
    bool saidInBand = false, signAfter = false, heardShown = false;
    PressOkWhile([&] {
        if (view->WaitingBannerText != kSign) return false;
        if (!typed) {
            signWhole = WaitingSignOnScreen(*view, kSign);
            EXPECT_EQ(PicturesMet(*view, band), "") << "the chat's band lies over the screen's pictures";
            KeepScreenShot(AfxGetScreen(), "deploy-wait-" + shot);
            before.emplace(AfxGetScreen());
            run->Display().After(1, [] { Press('T'); });
            run->Display().After(30, [&] {
                entryOpened = view->ChatOpen != 0;
                for (UINT key : {UINT('H'), UINT('I')}) Press(key);
            });
            run->Display().After(60, [&] {
                int written = 0;
                entryInBand = ChangedOnlyIn(*before, band, &written) && written > 0;
                KeepScreenShot(AfxGetScreen(), "deploy-wait-typing-" + shot);
                Press(VK_RETURN);
            });
            typed = true;
            return false;
        }
        if (peer.view.chats.empty()) {
            peer.session.Pump();
            return false;
        }
        // Our own line said stands at the top of the band, then the other
        // player's above it.
        const std::string said = peer.view.chats[0].GetString();
        if (!lineShown) {
            lineShown = CScreenLetters("Letter Set").Shows(CLetterGround::Any(), said, band.left, band.top);
            if (!lineShown) return false;
            saidInBand = ChangedOnlyIn(*before, band);
            signAfter = WaitingSignOnScreen(*view, kSign);
            peer.session.SendChat("Bob: ready when you are");
            return false;
        }
        heardShown = CScreenLetters("Letter Set").Shows(CLetterGround::Any(), "Bob: ready when you are", band.left, band.top);
        if (!heardShown) return false;
        saidInBand &= ChangedOnlyIn(*before, band);
        KeepScreenShot(AfxGetScreen(), "deploy-wait-chat-" + shot);
        Press(VK_ESCAPE);
        return true;
    });
    EXPECT_TRUE(signWhole) << "the sign is not whole on the screen";
    EXPECT_TRUE(entryOpened) << "T opened no chat line";
    EXPECT_TRUE(entryInBand) << "the line typed is not in the chat's band, or wrote outside it";
    ASSERT_EQ(peer.view.chats.size(), 1u) << "the line typed never reached the other game";
    const std::string said = peer.view.chats[0].GetString();
    EXPECT_TRUE(said.size() > 4 && said.substr(said.size() - 4) == ": hi") << said;
    EXPECT_TRUE(lineShown) << "the line said is not on the screen";
    EXPECT_TRUE(heardShown) << "the other player's line is not on the screen";
    EXPECT_TRUE(saidInBand) << "a line said was written outside the chat's band";
    EXPECT_TRUE(signAfter) << "the sign is not whole beside the lines said";
    EXPECT_EQ(view->GameMode, MODE_TACTIC);
}

INSTANTIATE_TEST_SUITE_P(BothLayoutsBothRoles, DeployWaitSign,
                         ::testing::Values(CWaitCase{kScreenLayouts[0], true}, CWaitCase{kScreenLayouts[0], false},
                                           CWaitCase{kScreenLayouts[1], true}, CWaitCase{kScreenLayouts[1], false}));

}  // namespace deploy_wait_test

namespace deploy_wait_test {

namespace {

class DeployBoxes : public DeployWaitBase, public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Enter(1024, false));
        AfxSetMessageBoxHandler(AfxShowMessageBoxDialog);
    }
    void TearDown() override { AfxSetMessageBoxHandler(nullptr); }

    // `keys` open something on the joiner's deployment; then the host
    // quits. Once the box that says so is answered, the game is in the
    // lobby with nothing over it, and what stood open does not come back.
    // Watched every 20 ms of the game's clock from inside its loops; what
    // stands over the lobby is noted, then closed, so the run ends.
    void OpenThenHostQuits(const std::vector<UINT>& keys) {
        for (UINT key : keys) run->Display().After(1, [key] { Press(key); });
        HWND opened = nullptr;
        bool told = false, overLobby = false;
        int phase = 0, steps = 0, lobbySteps = 0;
        auto watch = std::make_shared<std::function<void()>>();
        *watch = [&, watch] {
            // A moment of real time, for the link.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            peer.session.Pump();
            HWND top = AfxGetModal();
            if (phase == 0 && top) {
                opened = top;
                PeerSends(BuildOpponentLeft());
                phase = 1;
            } else if (phase == 1 && top && top != opened && dynamic_cast<CMessageBoxDlg*>(top)) {
                told = true;
                Press(VK_RETURN);
                phase = 2;
            } else if (phase == 2 && view->GameMode == MODE_DUAL) {
                if (top) {
                    overLobby = true;
                    AfxEndModalDialogs(IDCANCEL);
                }
                if (++lobbySteps > 50) return;
            }
            if (++steps > 500) {
                AfxEndModalDialogs(IDCANCEL);
                return;
            }
            run->Display().After(20, *watch);
        };
        run->Display().After(20, *watch);
        for (int t = 0; t < 15000 && (phase < 2 || lobbySteps <= 50) && steps <= 500; t += 20) run->Run(20);
        ASSERT_NE(opened, nullptr) << "nothing opened";
        ASSERT_TRUE(told) << "no box said the host left";
        EXPECT_EQ(view->GameMode, MODE_DUAL);
        EXPECT_FALSE(overLobby) << "a box stands over the lobby";
    }
};

}  // namespace

TEST_F(DeployBoxes, TheOptionsOpenWhenTheHostQuitsGoWithTheDeployment) {
    OpenThenHostQuits({VK_ESCAPE});
}

TEST_F(DeployBoxes, AMessageBoxOpenWhenTheHostQuitsGoesWithTheDeployment) {
    OpenThenHostQuits({'V', 'E', 'R', 'S', 'I', 'O', 'N'});
}

// The host's Back and its leaving in one batch: no clock of the
// deployment runs behind the box that says the host left (the session's
// went with it), so the Back owed cannot close it; it stays until it is
// answered, and the game is then in the lobby.
TEST_F(DeployBoxes, TheBoxThatSaysTheHostLeftStaysThoughItsBackCameWithIt) {
    // The host has heard of the game that joined, then sends both; they
    // are read into the game's queue, where its next pass takes them in
    // one batch.
    ASSERT_TRUE(PumpUntil({view->NetSession.get(), &peer.session}, [&] { return peer.session.m_players.GetCount() == 1; }));
    PeerSends(BuildModeSwitch(MODE_SINGLE_BATTLE, "requesting mode change to SINGLE_BATTLE_MODE", 0));
    PeerSendsIntoQueue(BuildOpponentLeft(), NET_OPPONENT_LEFT);
    const std::shared_ptr<CBoxReading> box = ReadNextBox(*run);
    ASSERT_TRUE(RunUntil([&] { return box->gone || (box->read && view->GameMode == MODE_DUAL); }));
    ASSERT_NE(box->box, nullptr) << "no box said the host left";
    EXPECT_FALSE(box->gone) << "the box was closed before it was read, after " << box->passesUp << " passes";
    EXPECT_EQ(view->GameMode, MODE_DUAL);
    EXPECT_FALSE(view->IsConnected());
}

}  // namespace deploy_wait_test

namespace deploy_wait_test {

namespace {

// Escape held down: its press, then the keyboard's repeats.
void HoldEscape() {
    for (int i = 0; i < 3; ++i) AfxInputKey(VK_ESCAPE, true);
    AfxInputKey(VK_ESCAPE, false);
}

void Type(const char* keys) {
    for (const char* k = keys; *k; ++k) Press(UINT(*k));
}

// The real game on its deployment, host or joiner, in either layout.
class DeployWaitLine : public DeployWaitBase, public ::testing::TestWithParam<CWaitCase> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Enter(GetParam().layout.width, GetParam().host)); }

    // Runs the game `ms` of its clock, noting each box that comes up (and
    // closing it) in `dialogs`.
    void RunCountingDialogs(int ms) { dialogs += RunClosingDialogs(*run, ms); }

    // What the player is busy with in the wait: the chat line, what he
    // presses in it and how the line then ends, and whether that spells
    // the keyword whose box stands over the wait.
    struct CBusy {
        const char* pressed;
        const char* line;
        bool box;
    };
    // He opens the chat line in the wait for the other player's generals
    // and stays busy past the other game's limit for an answer. Then the
    // generals come (from a host its call at once): what the game owes
    // the other (the host's call, the joiner's answer) goes out at once,
    // the line still open, and both go into the battle, connected, with no
    // box left and the line going on there as typed.
    void StayBusyPastTheLimit(const CBusy& busy) {
        const bool host = GetParam().host;
        // Both games' limit for an answer, short for the test.
        view->NetAnswerTimeoutMs = 2000;
        const CString line(busy.line);
        auto typed = [&] { return view->ChatOpen && view->EntryText.Right(line.GetLength()) == line; };
        auto boxUp = [] { return dynamic_cast<CMessageBoxDlg*>(AfxGetModal()) != nullptr; };
        enum Stage { Signed, Opened, Held, Owed, Done };
        Stage stage = Signed;
        NetBytes ours;
        DWORD busyFrom = 0, dueAt = 0, sentAt = 0;
        bool heldBusy = true, openWhenSent = false;
        CCommandButton* ok = view->GetButtons().FindById(kTacticOK);
        ASSERT_NE(ok, nullptr);
        ClickWhile(*run, ok->GetRect().CenterPoint(), [&] {
            // A box nobody asked for is noted and closed.
            if (auto* dlg = dynamic_cast<CDialog*>(AfxGetModal()); dlg && !busy.box) {
                ++dialogs;
                dlg->EndDialog(IDCANCEL);
            }
            switch (stage) {
            case Signed:
                if (ours.empty() && !PeerTook(NET_FILE_CHUNK, -1, &ours)) return false;
                if (view->WaitingBannerText != kSign) return false;
                Press('T');
                run->Display().After(30, [&busy] { Type(busy.pressed); });
                stage = Opened;
                return false;
            case Opened:
                // The keyword's box comes with its last letter, which
                // reaches the line once the box is gone.
                if (busy.box ? !(view->ChatOpen && boxUp()) : !typed()) return false;
                busyFrom = GetTickCount();
                stage = Held;
                return false;
            case Held:
                PeerTook(0);
                heldBusy &= view->ChatOpen && (!busy.box || boxUp());
                if (GetTickCount() - busyFrom <= view->NetAnswerTimeoutMs + 500) return false;
                // The other player's generals, and from a host its call.
                PeerSends(ours);
                if (!host) PeerSends(CallIntoBattle());
                dueAt = GetTickCount();
                stage = Owed;
                return false;
            case Owed:
                if (!PeerTook(host ? NET_MODE_SWITCH : NET_ACK, host ? MODE_BATTLE : NET_MODE_SWITCH)) return false;
                sentAt = GetTickCount();
                openWhenSent = view->ChatOpen != 0;
                if (host) PeerSends(AnswerToCall());
                stage = Done;
                return true;
            case Done: return true;
            }
            return false;
        });
        // The joiner's answer ends its wait: it may be in the battle before
        // the answer is read here.
        if (stage == Owed && PumpUntil({view->NetSession.get()}, [&] { return PeerTook(NET_ACK, NET_MODE_SWITCH); })) {
            sentAt = GetTickCount();
            openWhenSent = view->ChatOpen != 0;
            stage = Done;
        }
        EXPECT_TRUE(heldBusy) << "the player was kept from it before the other game's answer";
        ASSERT_EQ(stage, Done) << "what the game owed the other never went out";
        EXPECT_TRUE(openWhenSent) << "the line was closed before it went out";
        EXPECT_LT(sentAt - dueAt, view->NetAnswerTimeoutMs / 2) << "it went out late";
        for (int i = 0; i < 50 && view->GameMode != MODE_BATTLE; ++i) run->Run(20);
        EXPECT_EQ(view->GameMode, MODE_BATTLE);
        ASSERT_TRUE(view->IsConnected());
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(AfxGetModal(), nullptr) << "a box stands over the battle";
        ASSERT_TRUE(view->ChatOpen) << "the line was lost on the way into the battle";
        EXPECT_TRUE(typed()) << view->EntryText.GetString();
    }
};

}  // namespace

// The player opens the chat line in the wait for the other player's
// generals and types, then presses nothing for longer than the other
// game's limit for an answer. The generals come: the host's call into the
// battle goes out at once (or, on the joiner, the answer to the host's
// call), the line still open; both go into the battle, connected, and the
// line goes on there with what was typed, which Enter sends.
TEST_P(DeployWaitLine, AChatLineHeldOpenHoldsNeitherTheCallNorItsAnswer) {
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(StayBusyPastTheLimit({"WAIT", ": wait", false}));
    run->Display().After(20, [] { Press(VK_RETURN); });
    run->Run(200);
    ASSERT_TRUE(PumpUntil({&peer.session}, [&] { return !peer.view.chats.empty(); }));
    const std::string said = peer.view.chats[0].GetString();
    EXPECT_TRUE(said.size() > 6 && said.substr(said.size() - 6) == ": wait") << said;
    EXPECT_FALSE(view->ChatOpen);
    EXPECT_TRUE(view->IsConnected());
}

// Escape in the chat line of the wait closes the line and opens nothing,
// held down as long as a player holds it: the wait goes on, and the other
// game hears nothing. The next Escape is the wait's own and leaves it,
// again one press one leaving. On the deployment, out of the wait, Escape
// held opens the options once.
TEST_P(DeployWaitLine, EscapeInTheLineClosesItAndOneEscapeIsOnePress) {
    if (HasFatalFailure()) return;
    enum Stage { Signed, Opened, Closed, Left };
    Stage stage = Signed;
    bool stillWaiting = false;
    int dialogsInLine = -1;
    PressOkWhile([&] {
        switch (stage) {
        case Signed:
            if (view->WaitingBannerText != kSign) return false;
            Press('T');
            run->Display().After(30, [] { Press('H'); });
            stage = Opened;
            return false;
        case Opened:
            if (!view->ChatOpen || view->EntryText.Right(1) != "h") return false;
            HoldEscape();
            stage = Closed;
            return false;
        case Closed:
            if (view->ChatOpen) return false;
            // A while for whatever the held key would do.
            run->Display().After(200, [this, &stillWaiting, &dialogsInLine] {
                PeerTook(0);
                stillWaiting = view->InDeployWait && view->WaitingBannerText == kSign;
                dialogsInLine = dialogs;
                HoldEscape();
            });
            stage = Left;
            return false;
        case Left: return false;
        }
        return false;
    });
    EXPECT_EQ(dialogsInLine, 0) << "Escape in the line opened a box";
    EXPECT_TRUE(stillWaiting) << "Escape in the line ended the wait";
    EXPECT_FALSE(PeerSaw(NET_DEPLOY_WAIT_LEFT, 0)) << "the other game was told of a wait left before the second Escape";
    EXPECT_TRUE(peer.view.chats.empty()) << "the line closed by Escape was sent";
    // The second Escape left the wait, once.
    EXPECT_EQ(view->GameMode, MODE_TACTIC);
    EXPECT_FALSE(view->InDeployWait);
    ASSERT_TRUE(PumpUntil({view->NetSession.get()}, [&] { return PeerTook(NET_DEPLOY_WAIT_LEFT, 0); }));
    EXPECT_EQ(view->DeployWaitLeftOwed, 1);
    EXPECT_EQ(dialogs, 0);
    run->Display().After(20, HoldEscape);
    RunCountingDialogs(400);
    EXPECT_EQ(dialogs, 1) << "one Escape held opened the options " << dialogs << " times";
}

// Escape while the player holds the deployment's OK down opens nothing,
// and the OK, let go, starts the battle's exchange as without it.
TEST_P(DeployWaitLine, EscapeWithTheOkHeldDownLosesNeitherTheOkNorOpensTheOptions) {
    if (HasFatalFailure()) return;
    CCommandButton* ok = view->GetButtons().FindById(kTacticOK);
    ASSERT_NE(ok, nullptr);
    const CPoint at = ok->GetRect().CenterPoint();
    run->Display().After(1, [at] { AfxInputMouseButton(0, true, at.x, at.y); });
    run->Run(20);
    run->Display().After(1, [] { Press(VK_ESCAPE); });
    RunCountingDialogs(200);
    EXPECT_EQ(dialogs, 0) << "Escape opened the options over the OK held down";
    bool sent = false;
    ClickWhile(*run, at, [&] {
        sent |= PeerTook(NET_FILE_CHUNK);
        if (!sent || view->WaitingBannerText != kSign) return false;
        Press(VK_ESCAPE);
        return true;
    }, true);
    EXPECT_TRUE(sent) << "the OK was lost";
}

// The player types in the chat line of the wait for the other player's
// generals, and what he types spells the keyword: its box comes up over
// the wait and he leaves it there past the other game's limit. The
// generals come: the box goes, the host's call (or the joiner's answer to
// it) goes out at once, and both go into the battle, connected, the line
// going on there with what was typed.
TEST_P(DeployWaitLine, AKeywordsBoxOverTheWaitHoldsNeitherTheCallNorItsAnswer) {
    if (HasFatalFailure()) return;
    struct ShownBoxes {
        ShownBoxes() { AfxSetMessageBoxHandler(AfxShowMessageBoxDialog); }
        ~ShownBoxes() { AfxSetMessageBoxHandler(nullptr); }
    } shown;
    StayBusyPastTheLimit({"VERSION", ": version", true});
}

// The chat line opened in the wait stays open on the deployment when the
// other player leaves his wait (and ours ends with it). A division's panel
// opened over it takes the keys while it stands (a letter typed there is
// not the line's) and leaves the line as typed, on the screen; then Escape
// in the line
// closes the line and only the line, and the next Escape opens the
// screen's options.
TEST_P(DeployWaitLine, TheLineLeftOnTheDeploymentOutlivesADivisionPanelAndEscapeClosesItAlone) {
    if (HasFatalFailure()) return;
    bool typed = false, left = false;
    PressOkWhile([&] {
        PeerTook(0);
        if (left) return !view->InDeployWait;
        if (view->WaitingBannerText != kSign) return false;
        if (!typed) {
            Press('T');
            run->Display().After(30, [] { Type("OK"); });
            typed = true;
            return false;
        }
        if (!view->ChatOpen || view->EntryText.Right(4) != ": ok") return false;
        PeerSends(BuildDeployWaitLeft(false));
        left = true;
        return false;
    });
    ASSERT_TRUE(RunUntil([&] { return PeerTook(NET_DEPLOY_WAIT_LEFT, 1) || PeerSaw(NET_DEPLOY_WAIT_LEFT, 1); }))
        << "the other game's leaving was not heard";
    ASSERT_EQ(view->GameMode, MODE_TACTIC);
    ASSERT_FALSE(view->InDeployWait);
    ASSERT_TRUE(view->ChatOpen) << "the line went with the wait";
    const CString line = view->EntryText;
    const CRect row(view->ChatLineSpan.left, view->EntryY, view->ChatLineSpan.right,
                    view->EntryY + COrvaneView::GetLetterHeight());
    const std::vector<uint32_t> shown = PixelsIn(*run, row);

    CTacticState& t = view->GetTacticState();
    CIcon* portrait = view->GetIcons().FindById(kPortraitIconBase + t.commanderId);
    ASSERT_NE(portrait, nullptr);
    const CPoint at = portrait->GetRect().CenterPoint();
    bool panel = false;
    run->Display().After(1, [at] {
        AfxInputMouseButton(1, true, at.x, at.y);
        AfxInputMouseButton(1, false, at.x, at.y);
    });
    // A letter typed while the panel stands is not the line's.
    run->Display().After(300, [&panel] {
        panel = dynamic_cast<CDivisionSelectDlg*>(AfxGetModal()) != nullptr;
        Press('X');
    });
    run->Display().After(400, ClickOnDialogButton(CDivisionSelectDlg::kCancel));
    run->Run(600);
    EXPECT_TRUE(panel) << "no division panel came";
    EXPECT_EQ(AfxGetModal(), nullptr);
    ASSERT_TRUE(view->ChatOpen) << "the line went with the panel";
    EXPECT_EQ(view->EntryText, line);
    EXPECT_TRUE(PixelsIn(*run, row) == shown) << "the line is not on the screen as it was";

    run->Display().After(1, [] { Press(VK_ESCAPE); });
    EXPECT_EQ(RunClosingDialogs(*run, 300), 0) << "Escape in the line opened a dialog";
    EXPECT_FALSE(view->ChatOpen);
    run->Display().After(1, [] { Press(VK_ESCAPE); });
    EXPECT_EQ(RunClosingDialogs(*run, 300), 1) << "the next Escape is not the screen's";
    EXPECT_EQ(view->GameMode, MODE_TACTIC);
    EXPECT_TRUE(peer.view.chats.empty()) << "a line closed by Escape was sent";
}

INSTANTIATE_TEST_SUITE_P(BothLayoutsBothRoles, DeployWaitLine,
                         ::testing::Values(CWaitCase{kScreenLayouts[0], true}, CWaitCase{kScreenLayouts[0], false},
                                           CWaitCase{kScreenLayouts[1], true}, CWaitCase{kScreenLayouts[1], false}));

}  // namespace deploy_wait_test
