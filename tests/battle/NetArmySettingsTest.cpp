// Two games of one networked battle each build their own army on the
// deployment screen, from draws only that game makes (its own clock), and
// the other's army from the selection that came over the link, from the
// shared generator: the armies' own settings then differ between the two
// games. The battle's start settles every setting the battle reads the
// same on both, or the two battles part as soon as one is read.
#include <gtest/gtest.h>

#include <memory>

#include "army/Army.h"
#include "core/Random.h"
#include "shell/OrvaneView.h"

namespace {

struct CGameArmies {
    std::unique_ptr<CArmy> own, other;
};

// Each game's armies built as the deployment builds them: the local one
// under its own draws, the peer's from wherever the shared generator stood.
CGameArmies Deploy(int localSide, uint32_t clock, uint32_t shared) {
    CGameArmies g;
    {
        CLocalDraws local(true);
        GameSrand(clock);
        g.own = std::make_unique<CArmy>(localSide, 14, true);
    }
    GameSrand(shared);
    g.other = std::make_unique<CArmy>(1 - localSide, 14, true);
    return g;
}

}  // namespace

TEST(NetArmySettings, BothGamesGiveEachArmyTheSameSettingsAtTheBattlesStart) {
    // Several clocks, so a tie that happened to agree cannot hide the fault.
    for (uint32_t clock = 1; clock <= 12; ++clock) {
        SCOPED_TRACE(clock);
        CGameArmies host = Deploy(0, clock * 7919u, 5);
        CGameArmies joiner = Deploy(1, clock * 104729u, 11);
        COrvaneView hostView, joinerView;
        hostView.Armies[0] = host.own.get();
        hostView.Armies[1] = host.other.get();
        joinerView.Armies[0] = joiner.other.get();
        joinerView.Armies[1] = joiner.own.get();
        const uint32_t seed = 4242 + clock;
        for (COrvaneView* v : {&hostView, &joinerView}) {
            GameSrand(seed);
            RandCallCount = 0;
            v->DrawNetArmySettings();
        }
        for (int side = 0; side < 2; ++side) {
            const CArmy& a = *hostView.Armies[side];
            const CArmy& b = *joinerView.Armies[side];
            EXPECT_EQ(a.m_aiMode, b.m_aiMode) << "side " << side;
            EXPECT_EQ(a.m_aiLevel, b.m_aiLevel) << "side " << side;
            EXPECT_EQ(a.m_randomTie, b.m_randomTie) << "side " << side;
        }
        // The count of draws stays as it was: a demo recorded before plays on.
        EXPECT_EQ(RandCallCount, 4);
    }
}
