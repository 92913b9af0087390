// The deployment's wait for the other player, on the real game hosting (or
// joining) a battle of the kit against a bare session of this process: the
// wait's sign stands whole and says Escape ends it, and Escape does (the
// options stay shut); the other game is told, and what it sent toward the
// start it left is thrown away, so the next OK waits for a fresh selection.
// The other player leaving his wait ends ours in the same way, and no
// battle is counted. T opens the chat line in the wait. What stood open on
// the deployment when the other player quit goes with it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/NetMessages.h"
#include "platform/win/Dialog.h"
#include "platform/win/MessageBoxDlg.h"
#include "net/NetSession.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/ChosenBattle.h"
#include "tests/support/GameRun.h"
#include "tests/support/ScreenLayouts.h"
#include "tests/support/ScreenLetters.h"
#include "tests/support/ScreenShot.h"
#include "ui/TacticScreen.h"
#include "world/PlayerRecord.h"

namespace deploy_wait_test {

namespace {

constexpr const char* kSign = "Waiting for opponent to select generals [Push 'T' to chat]... [Escape: cancel]";

void Press(UINT key) {
    AfxInputKey(key, true);
    AfxInputKey(key, false);
}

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
        // The commander in the first slot: OK starts the battle.
        CTacticState& t = view->GetTacticState();
        CIcon* portrait = view->GetIcons().FindById(kPortraitIconBase + t.commanderId);
        ASSERT_NE(portrait, nullptr);
        run->Drag(portrait->GetRect().CenterPoint(), t.slotRects[0].CenterPoint());
        ASSERT_EQ(t.slotGenerals[0], t.commanderId);
        run->Run(1000);
    }

    // The peer's session pumped and its messages of `type` (value `value`,
    // or any for -1) taken; true when one came.
    bool PeerTook(uint32_t type, int64_t value = -1, NetBytes* bytes = nullptr) {
        peer.session.Pump();
        bool took = false;
        while (NetQueuedMessage* q = peer.session.m_incoming.DetachHead()) {
            std::unique_ptr<NetQueuedMessage> own(q);
            if (NetMessageTypeOf(q->pBytes, q->size) != type) continue;
            if (value >= 0 && (q->size < 8 || AfxGetLE32(q->pBytes + 4) != uint32_t(value))) continue;
            if (bytes) bytes->assign(q->pBytes, q->pBytes + q->size);
            took = true;
        }
        return took;
    }
    void PeerSends(const NetBytes& m) { peer.session.SendToAll(m.data(), DWORD(m.size()), 1, 0); }

    // Presses OK and runs `step` every 20 ms of the game's clock while its
    // wait is up (a moment of real time apart, for the link), until it
    // returns true; returns when the game is back from OK. A dialog that
    // comes up meanwhile is noted in `dialogs` and closed; a wait still up
    // after 10 s of real time fails, and the session is closed to end it.
    void PressOkWhile(const std::function<bool()>& step) {
        auto again = std::make_shared<std::function<void()>>();
        auto waiting = std::make_shared<bool>(true);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        *again = [this, step, again, waiting, until] {
            if (!*waiting) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (auto* dlg = dynamic_cast<CDialog*>(AfxGetModal())) {
                ++dialogs;
                dlg->EndDialog(IDCANCEL);
            }
            if (step()) return;
            if (std::chrono::steady_clock::now() < until) {
                run->Display().After(20, *again);
                return;
            }
            ADD_FAILURE() << "the wait never ended";
            view->CloseNetSession();
        };
        run->Display().After(20, *again);
        CCommandButton* ok = view->GetButtons().FindById(kTacticOK);
        ASSERT_NE(ok, nullptr);
        const CPoint c = ok->GetRect().CenterPoint();
        run->Click(c.x, c.y);
        // Nothing left behind: the next OK's steps are its own.
        *waiting = false;
    }

    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    int dialogs = 0;
    CNetEnd peer;
    std::unique_ptr<CGameRun> run;
    COrvaneView* view = nullptr;
};

class DeployWait : public DeployWaitBase, public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Enter(1024, true)); }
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

    // Whether the screen shows the wait's sign whole on its plate: in the
    // screen's letters or the small ones, on one line or broken before its
    // first hint.
    bool SignOnScreen() const {
        const CRect plate = view->WaitingBannerRect;
        const std::string sign = kSign, cut = " [";
        const std::vector<std::vector<std::string>> forms = {
            {sign}, {sign.substr(0, sign.find(cut)), sign.substr(sign.find(cut) + 1)}};
        for (const char* letters : {"Letter Set", "Letter Sets Small Light Gold"}) {
            CPhasedSprite set;
            if (!LoadKitLetters(set, letters)) continue;
            for (const auto& lines : forms) {
                bool all = true;
                for (size_t i = 0; i < lines.size() && all; ++i)
                    all = ScreenShowsLetters(letters, lines[i], plate.left + COrvaneView::kNoticePad,
                                             plate.top + COrvaneView::kNoticeRise + int(i) * set.GetHeight());
                if (all) return true;
            }
        }
        return false;
    }
};

}  // namespace

// The sign of the wait for the other player's generals says all it says
// (that the game waits, T to chat, Escape to stop) in both layouts and for
// both players; T opens the chat line there: the line typed reaches the
// other game with Enter and stands among the lines said on the screen.
TEST_P(DeployWaitSign, TheSignIsWholeAndTOpensItsChatLine) {
    if (HasFatalFailure()) return;
    ASSERT_GT(view->GetTacticState().pageCount, 1);
    bool signWhole = false, typed = false, entryOpened = false, lineShown = false;
    PressOkWhile([&] {
        if (view->WaitingBannerText != kSign) return false;
        if (!typed) {
            signWhole = SignOnScreen();
            KeepScreenShot(AfxGetScreen(), "deploy-wait-" + std::to_string(GetParam().layout.width) +
                                               (GetParam().host ? "-host" : "-joiner"));
            run->Display().After(1, [] { Press('T'); });
            run->Display().After(30, [&] {
                entryOpened = view->ChatOpen != 0;
                for (UINT key : {UINT('H'), UINT('I'), UINT(VK_RETURN)}) Press(key);
            });
            typed = true;
            return false;
        }
        if (peer.view.chats.empty()) {
            peer.session.Pump();
            return false;
        }
        // Our own line said stands at the top left, as on every waiting
        // screen.
        const std::string said = peer.view.chats[0].GetString();
        const int lw = COrvaneView::GetLetterWidth(), lh = COrvaneView::GetLetterHeight();
        lineShown = ScreenShowsLetters("Letter Set", said, 2 * lw, lh);
        if (!lineShown) return false;
        KeepScreenShot(AfxGetScreen(), "deploy-wait-chat-" + std::to_string(GetParam().layout.width) +
                                           (GetParam().host ? "-host" : "-joiner"));
        Press(VK_ESCAPE);
        return true;
    });
    EXPECT_TRUE(signWhole) << "the sign is not whole on the screen";
    EXPECT_TRUE(entryOpened) << "T opened no chat line";
    ASSERT_EQ(peer.view.chats.size(), 1u) << "the line typed never reached the other game";
    const std::string said = peer.view.chats[0].GetString();
    EXPECT_TRUE(said.size() > 4 && said.substr(said.size() - 4) == ": hi") << said;
    EXPECT_TRUE(lineShown) << "the line said is not on the screen";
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

}  // namespace deploy_wait_test
