// The army's messages in a battle against a peer come in popups that go by
// themselves after a while; the battle runs on behind them. While one is
// up, the battle's own keys still reach the battle: the pause holds both
// games, T opens a chat line, and the letters of a line being typed go
// into it. The popup gives way to them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Animate/DialogPictureNames.h"
#include "army/Army.h"
#include "net/NetMessages.h"
#include "tests/net/PeerBattle.h"
#include "tests/support/ScreenShot.h"
#include "ui/PopupMessageDlg.h"

namespace battle_popup_keys_test {

namespace {

// The army popup up now, or null.
CPopupMessageDlg* PopupUp() { return dynamic_cast<CPopupMessageDlg*>(AfxGetModal()); }

void Press(UINT key) {
    AfxInputKey(key, true);
    AfxInputKey(key, false);
}

class BattlePopupKeys : public CPeerBattleTest {};

}  // namespace

TEST_F(BattlePopupKeys, ThePauseAndTheChatOfANetworkedBattleReachItWhileAnArmyMessageIsUp) {
    COrvaneView& view = View();
    CArmy* own = view.Armies[view.LocalSide & 1];
    ASSERT_NE(own, nullptr);
    int pauses = 0, pauseEnds = 0;
    auto pumpPeer = [&] {
        peer.session.Pump();
        while (NetQueuedMessage* q = peer.session.m_incoming.DetachHead()) {
            std::unique_ptr<NetQueuedMessage> message(q);
            const uint32_t type = NetMessageTypeOf(q->pBytes, q->size);
            pauses += type == NET_PAUSE;
            pauseEnds += type == NET_PAUSE_END;
        }
    };

    // The pause, released while the army's news is up: the news goes, the
    // pause comes and holds the peer too; released again, both go on.
    own->AddBattleMessage(19, -2, -1);
    int newsSeen = -1, pauseSeen = -1;
    run.Display().After(300, [&] {
        if (CPopupMessageDlg* p = PopupUp()) newsSeen = p->m_nMessage;
        Press(VK_PAUSE);
    });
    run.Display().After(700, [&] {
        if (CPopupMessageDlg* p = PopupUp(); p && view.PauseRunning) pauseSeen = p->m_nMessage;
        Press(VK_PAUSE);
    });
    run.Run(1200);
    pumpPeer();
    EXPECT_EQ(newsSeen, 19) << "no army popup was up";
    EXPECT_EQ(pauseSeen, 13) << "the pause key was swallowed by the army popup";
    EXPECT_FALSE(view.PauseRunning);
    EXPECT_EQ(PopupUp(), nullptr);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(pauseEnds, 1);

    // T while news is up opens the chat line, and the letter typed in the
    // same moment goes into it; more news comes while the line is typed,
    // and the next letter still goes into the line.
    // (The news is paced a while of battle apart; here it may come at once.)
    own->AddBattleMessage(20, -2, -1);
    own->AddBattleMessage(21, -2, -1);
    view.ArmyMessageTick = -1;
    int chatNews = -1;
    bool chatOpened = false;
    run.Display().After(300, [&] {
        if (CPopupMessageDlg* p = PopupUp()) newsSeen = p->m_nMessage;
        view.ArmyMessageTick = -1;
        Press('T');
        Press('H');
    });
    run.Display().After(600, [&] {
        chatOpened = view.ChatOpen != 0;
        if (CPopupMessageDlg* p = PopupUp()) chatNews = p->m_nMessage;
        KeepScreenShot(AfxGetScreen(), "battle-news-over-chat-1024");
        Press('I');
    });
    run.Display().After(700, [] { Press(VK_RETURN); });
    run.Run(1200);
    for (int i = 0; i < 50 && peer.view.chats.empty(); ++i) {
        run.Run(10);
        pumpPeer();
    }
    EXPECT_EQ(newsSeen, 20);
    EXPECT_TRUE(chatOpened) << "T was swallowed by the army popup";
    EXPECT_EQ(chatNews, 21) << "no news came while the line was typed";
    ASSERT_EQ(peer.view.chats.size(), 1u);
    const std::string line = peer.view.chats[0].GetString();
    EXPECT_TRUE(line.size() > 4 && line.compare(line.size() - 4, 4, ": hi") == 0) << line;
    EXPECT_FALSE(view.ChatOpen);
    EXPECT_EQ(PopupUp(), nullptr);
}

// The pause's popup says who can end it: on the game that paused, a click
// (or Pause) continues; on the other, only the player who paused can, and
// its popup says so instead.
TEST_F(BattlePopupKeys, ThePausePopupSaysWhoCanContinue) {
    COrvaneView& view = View();
    std::string own, others;
    run.Display().After(300, [&] { Press(VK_PAUSE); });
    run.Display().After(600, [&] {
        if (CPopupMessageDlg* p = PopupUp(); p && p->m_nMessage == 13) own = p->m_strBackgroundName.GetString();
        Press(VK_PAUSE);
    });
    run.Run(1000);
    ASSERT_EQ(PopupUp(), nullptr);
    // The other player pauses, then ends his pause.
    const NetBytes pause = BuildPause(false), end = BuildPauseEnd();
    peer.session.SendToAll(pause.data(), DWORD(pause.size()), 1, 0);
    bool ended = false;
    std::function<void()> watch = [&] {
        peer.session.Pump();
        if (CPopupMessageDlg* p = PopupUp(); p && p->m_nMessage == 13 && !ended) {
            others = p->m_strBackgroundName.GetString();
            KeepScreenShot(AfxGetScreen(), "battle-peer-pause-1024");
            peer.session.SendToAll(end.data(), DWORD(end.size()), 1, 0);
            ended = true;
        }
        if (!ended) run.Display().After(20, watch);
    };
    run.Display().After(20, watch);
    for (int i = 0; i < 200 && (!ended || PopupUp() || view.PausedByPeer); ++i) {
        run.Run(20);
        peer.session.Pump();
    }
    EXPECT_NE(own.find(kPopupBackgrounds[3]), std::string::npos) << own;
    EXPECT_NE(others.find(kPeerPauseBackground), std::string::npos) << "the other player's pause popup: " << others;
    EXPECT_EQ(PopupUp(), nullptr);
}

}  // namespace battle_popup_keys_test
