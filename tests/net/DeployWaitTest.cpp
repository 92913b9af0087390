// The deployment's wait for the other player, on the real game hosting a
// battle of the kit against a bare session of this process: the wait's
// sign says Escape ends it, and Escape does (the options stay shut); the
// other game is told, and what it sent toward the start it left is thrown
// away, so the next OK waits for a fresh selection. The other player
// leaving his wait ends ours in the same way, and no battle is counted.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "net/NetMessages.h"
#include "platform/win/Dialog.h"
#include "net/NetSession.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/ChosenBattle.h"
#include "tests/support/GameRun.h"
#include "ui/TacticScreen.h"
#include "world/PlayerRecord.h"

namespace deploy_wait_test {

namespace {

constexpr const char* kSign = "Waiting for opponent to select generals [Push 'T' to chat]... [Escape: cancel]";

void Press(UINT key) {
    AfxInputKey(key, true);
    AfxInputKey(key, false);
}

class DeployWait : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.Start());
        view = run.View();
        run.Click(500, 500);
        CNetSession& session = *view->NetSession;
        const WORD port = HostOnFreePort(session, "Ann|1");
        ASSERT_NE(port, 0);
        CNetListEntry* battle = FindBattle(peer.session, port, {&session});
        ASSERT_NE(battle, nullptr);
        ASSERT_TRUE(peer.session.Join(battle->guid, "Bob|2"));
        ASSERT_TRUE(PumpUntil({&session, &peer.session}, [&] { return session.m_players.GetCount() == 1; }));
        // The network's clock, as the lobby sets it for a session.
        view->SetTimerInterval3(50);
        ASSERT_TRUE(ChooseBattle(*view, CChosenBattle{}));
        view->ChangeMode(MODE_TACTIC);
        ASSERT_EQ(view->GameMode, MODE_TACTIC);
        // The commander in the first slot: OK starts the battle.
        CTacticState& t = view->GetTacticState();
        CIcon* portrait = view->GetIcons().FindById(kPortraitIconBase + t.commanderId);
        ASSERT_NE(portrait, nullptr);
        run.Drag(portrait->GetRect().CenterPoint(), t.slotRects[0].CenterPoint());
        ASSERT_EQ(t.slotGenerals[0], t.commanderId);
        run.Run(1000);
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
                run.Display().After(20, *again);
                return;
            }
            ADD_FAILURE() << "the wait never ended";
            view->CloseNetSession();
        };
        run.Display().After(20, *again);
        CCommandButton* ok = view->GetButtons().FindById(kTacticOK);
        ASSERT_NE(ok, nullptr);
        const CPoint c = ok->GetRect().CenterPoint();
        run.Click(c.x, c.y);
        // Nothing left behind: the next OK's steps are its own.
        *waiting = false;
    }

    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    int dialogs = 0;
    CGameRun run;
    COrvaneView* view = nullptr;
    CNetEnd peer;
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
