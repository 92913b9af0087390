// The end of a networked battle when the peer never says its part: the
// host waits no longer than its time-out, tells the peer once that the two
// battles parted and goes to the results; it never stays in the battle.
#include <gtest/gtest.h>

#include "core/Random.h"
#include "net/NetMessages.h"
#include "tests/net/PeerBattle.h"

class LockstepEnd : public CPeerBattleTest {};

TEST_F(LockstepEnd, AHostWhosePeerNeverEndsTheBattleLeavesForTheResults) {
    COrvaneView& view = View();
    EXPECT_EQ(view.WaitingForTick, 0) << "the host starts";

    // The peer takes the first tick; then the host's battle is over, and
    // the peer says nothing more.
    int outOfSync = 0;
    auto pumpPeer = [&] {
        peer.session.Pump();
        while (NetQueuedMessage* q = peer.session.m_incoming.DetachHead()) {
            std::unique_ptr<NetQueuedMessage> own(q);
            outOfSync += NetMessageTypeOf(q->pBytes, q->size) == NET_OUT_OF_SYNC;
        }
    };
    for (int i = 0; i < 50 && view.WaitingForTick == 0; ++i) run.Run(10);
    ASSERT_EQ(view.WaitingForTick, 1) << "the host sent its first tick";
    view.NetBattleEndTimeout = 2000;
    view.BeginNetBattleEnd();
    const DWORD began = run.Now();
    for (int i = 0; i < 400 && view.GameMode == MODE_BATTLE; ++i) {
        run.Run(20);
        pumpPeer();
    }
    EXPECT_EQ(view.GameMode, MODE_AFTER_BATTLE);
    EXPECT_GE(run.Now() - began, 2000u) << "the host gave up before its time-out";
    for (int i = 0; i < 20; ++i) {
        run.Run(20);
        pumpPeer();
    }
    EXPECT_EQ(outOfSync, 1) << "the peer is told once that the battles parted";
    bool asked = false;
    for (const std::string& m : AfxGetShownMessages()) asked |= m.find("out of sync") == 0;
    EXPECT_TRUE(asked);
}
