// A networked battle whose peer is silent: at its start the host waits
// for it as long as the link holds; later it gives up after its resends;
// at the end it waits no longer than its time-out, tells the peer once that
// the two battles parted and goes to the results; it never stays in the
// battle.
#include <gtest/gtest.h>

#include "core/Random.h"
#include "net/NetMessages.h"
#include "tests/net/PeerBattle.h"

// The peer reads what the host sends and answers nothing.
class CSilentPeerBattle : public CPeerBattleTest {
protected:
    // Takes what reached the peer; how many of it were of `type`.
    int PumpPeer(uint32_t type) {
        int count = 0;
        peer.session.Pump();
        while (NetQueuedMessage* q = peer.session.m_incoming.DetachHead()) {
            std::unique_ptr<NetQueuedMessage> own(q);
            count += NetMessageTypeOf(q->pBytes, q->size) == type;
        }
        return count;
    }
};

class LockstepEnd : public CSilentPeerBattle {};

TEST_F(LockstepEnd, AHostWhosePeerNeverEndsTheBattleLeavesForTheResults) {
    COrvaneView& view = View();
    EXPECT_EQ(view.WaitingForTick, 0) << "the host starts";

    // The peer takes the first tick; then the host's battle is over, and
    // the peer says nothing more.
    int outOfSync = 0;
    auto pumpPeer = [&] { outOfSync += PumpPeer(NET_OUT_OF_SYNC); };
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

// The host waits for the joiner's first receipt while the joiner may still
// be building its battle, seconds on a busy machine: its first tick goes
// again and again, and the session holds however many resends that takes.
// Once receipts have come, a peer that falls silent for the resends in a
// row the battle allows is given up, and the host is back in the lobby.
class LockstepResend : public CSilentPeerBattle {};

TEST_F(LockstepResend, APeerBuildingItsBattleIsWaitedForAndOneSilentLaterIsGivenUp) {
    COrvaneView& view = View();
    view.ResendTimeout = 0.05;
    int ticks = 0;
    auto pumpPeer = [&] { ticks += PumpPeer(NET_TICK); };
    // Six seconds of silence: more than twice the fifty resends' worth.
    for (int i = 0; i < 300; ++i) {
        run.Run(20);
        pumpPeer();
    }
    ASSERT_EQ(view.GameMode, MODE_BATTLE);
    ASSERT_TRUE(view.IsConnected()) << "the session was given up before the peer's first answer";
    EXPECT_GT(ticks, 51) << "the first tick is sent again while the peer is silent";

    // The first receipt: the host steps on, sends tick 1, and hears nothing
    // more.
    const NetBytes receipt = BuildTickMessage(0, uint32_t(RandCallCount), 0, {});
    ASSERT_TRUE(peer.session.SendToPeer(receipt.data(), DWORD(receipt.size()), 0, 0));
    for (int i = 0; i < 300 && view.GameMode == MODE_BATTLE; ++i) {
        run.Run(20);
        pumpPeer();
    }
    EXPECT_EQ(view.GameMode, MODE_DUAL);
    bool givenUp = false, outOfSync = false;
    for (const std::string& m : AfxGetShownMessages()) {
        givenUp |= m.find("Reached maximum number of retries") != std::string::npos;
        outOfSync |= m.find("out of sync") != std::string::npos;
    }
    EXPECT_TRUE(givenUp);
    EXPECT_FALSE(outOfSync);
}

// A wait of the deployment left by the other game, or its answer to one
// of ours, that reaches a game already in the battle: the leaving is
// answered there and the answer counted, so that neither game owes the
// other one, and the battle goes on.
class LockstepWaitLeft : public CPeerBattleTest {};

TEST_F(LockstepWaitLeft, AWaitLeftThatReachesTheBattleIsAnsweredThere) {
    COrvaneView& view = View();
    view.DeployWaitLeftOwed = 1;
    for (const bool answer : {false, true}) {
        const NetBytes m = BuildDeployWaitLeft(answer);
        ASSERT_TRUE(peer.session.SendToAll(m.data(), DWORD(m.size()), 1, 0));
    }
    int answers = 0;
    for (int i = 0; i < 200 && (answers == 0 || view.DeployWaitLeftOwed != 0); ++i) {
        run.Run(20);
        for (const CTakenMessage& m : TakeMessages(peer.session))
            answers += m.type == NET_DEPLOY_WAIT_LEFT && m.value == 1;
    }
    EXPECT_EQ(answers, 1) << "the wait left was not answered from the battle";
    EXPECT_EQ(view.DeployWaitLeftOwed, 0) << "the answer that reached the battle was not counted";
    EXPECT_EQ(view.GameMode, MODE_BATTLE);
    EXPECT_TRUE(view.IsConnected());
}

