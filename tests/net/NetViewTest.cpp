// The view's own session: made with the view, pumped by it, and a loss
// closed, said and turned into a way back to the lobby at the top of the
// next timer pass.
#include <gtest/gtest.h>

#include "shell/OrvaneView.h"
#include "tests/net/NetTestSupport.h"

TEST(NetView, TheViewMakesItsSessionAndHearsOfItsLoss) {
    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    CScratchFolder kit{"velmor-netkit"};
    std::vector<std::string> boxes;
    AfxSetMessageBoxHandler([&](const char* text, const char*, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    {
        COrvaneView view;
        ASSERT_NE(view.NetSession, nullptr);
        EXPECT_FALSE(view.IsConnected());
        EXPECT_TRUE(view.NetSession->m_bConnectionInitialised);
        view.NetSession->SetKitFolder(kit.Path().c_str());
        view.GameMode = MODE_MAIN_MENU;

        WORD p = HostOnFreePort(*view.NetSession);
        CNetEnd joiner;
        joiner.session.SetKitFolder(kit.Path().c_str());
        CNetListEntry* battle = FindBattle(joiner.session, p, {view.NetSession.get()});
        ASSERT_NE(battle, nullptr);
        ASSERT_TRUE(joiner.session.Join(battle->guid, "Aki"));
        auto pumpView = [&](const std::function<bool()>& done) {
            return PumpUntil({&joiner.session}, [&] {
                view.OnTimerStep(3);  // the lobby's channel pumps the session
                return done();
            });
        };
        ASSERT_TRUE(pumpView([&] { return view.JoinedPlayerIndex == 0; }));
        EXPECT_TRUE(view.IsConnected());

        joiner.session.Stop();
        ASSERT_TRUE(pumpView([&] { return !view.IsConnected(); }));
        EXPECT_EQ(view.NetReturnToLobby, 1);
        EXPECT_EQ(view.SelectedRow, -1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Your opponent has disconnected.\nSession Lost!\nReturning to connection screen");
        // The next pass takes the way back to the lobby, outside any wait.
        view.OnTimerStep(1);
        EXPECT_EQ(view.NetReturnToLobby, 0);
        // This bare view has no kit in its folder: the lobby it asked for
        // cannot load its buttons and falls back to the main menu.
        EXPECT_EQ(view.GameMode, MODE_MAIN_MENU);
    }
    AfxSetMessageBoxHandler(nullptr);
}
