// The game hosting a battle of the kit against a bare session of this
// process: the peer joins, the battle is chosen and entered. The peer only
// listens; the host's battle stands after its first tick, waiting for a
// receipt that never comes, while its screens, popups and keys work on.
#pragma once

#include <string>

#include "tests/net/NetTestSupport.h"
#include "tests/support/BattleChoice.h"
#include "tests/support/GameRun.h"

// Run with VELMOR_NET_PORT at "0".
inline void EnterBattleAgainstPeer(CGameRun& run, CNetEnd& peer) {
    ASSERT_TRUE(run.Start());
    run.Run(100);
    COrvaneView& view = *run.View();
    CNetSession& session = *view.NetSession;
    session.SetKitFolder(KitFolder().c_str());
    peer.session.SetKitFolder(KitFolder().c_str());
    WORD p = HostOnFreePort(session, "Ann|1");
    ASSERT_NE(p, 0);
    CNetListEntry* battle = FindBattle(peer.session, p, {&session});
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(peer.session.Join(battle->guid, "Bob|3"));
    ASSERT_TRUE(PumpUntil({&session, &peer.session}, [&] { return session.m_players.GetCount() == 1; }));

    std::string error;
    ASSERT_TRUE(ChooseBattle(view, CBattleChoice{}, error)) << error;
    view.ChangeMode(MODE_BATTLE);
    ASSERT_EQ(view.GameMode, MODE_BATTLE);
    ASSERT_TRUE(view.IsConnected());
}

// A test that begins in such a battle.
class CPeerBattleTest : public ::testing::Test {
protected:
    void SetUp() override { EnterBattleAgainstPeer(run, peer); }
    COrvaneView& View() { return *run.View(); }

    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    CGameRun run;
    CNetEnd peer;
};
