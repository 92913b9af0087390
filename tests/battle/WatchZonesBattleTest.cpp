// A division the player pulls back from far forward on a kit battlefield:
// its battalions watch round where their men stand, not over the whole way
// to their posts, so an enemy far behind them never turns them round.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "army/Army.h"
#include "battle/BattleRunner.h"
#include "shell/OrvaneView.h"
#include "tests/support/TestFolders.h"

namespace {

// The division's men still standing in the fight.
int Standing(const CDivision* d, CPoint* mean = nullptr) {
    int n = 0, sx = 0, sy = 0;
    for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
        const CBattalion* b = d->m_battalions.GetBattalion(bp);
        for (POSITION up = b->m_units.GetHeadPosition(); up;) {
            const CUnit* u = b->m_units.GetUnit(up);
            if (u->m_dead || u->m_lost || u->m_routed) continue;
            ++n, sx += u->m_x, sy += u->m_y;
        }
    }
    if (mean && n) *mean = CPoint(sx / n, sy / n);
    return n;
}

// On A1M the player's second division is moved up to the middle of the
// field, x 1500, the enemy's division 1,000 beyond it to the east; then it
// is ordered 900 back west with an attack, a defence or a stand. All the
// way back no battalion watches an enemy man (the enemy's division stands
// 1,000 behind it), and every man comes to the point.
TEST(WatchZonesOnTheMarch, ADivisionPulledBackIgnoresTheEnemyFarBehindIt) {
    const struct Case {
        const char* what;
        int type;
    } cases[] = {{"an attack", 2}, {"a defence", 512}, {"a stand", 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBattleSetupSpec spec;
        spec.kitFolder = KitFolder().string();
        spec.battlefieldKey = "A1M";
        spec.computer[0] = spec.computer[1] = false;
        spec.divisionsOf[0] = 2;
        spec.divisionsOf[1] = 1;
        CBattleRunner run;
        std::string error;
        ASSERT_TRUE(run.Load(spec, error)) << error;
        CDivision* d = run.Army(0)->GetDivision(1, FALSE);
        const CDivision* enemy = run.Army(1)->GetDivision(0, FALSE);
        ASSERT_TRUE(d && enemy);
        const int men = Standing(d);
        ASSERT_EQ(men, 40);
        const int y = d->m_y;
        run.Script({1, 0, d->m_number, ORDER_MOVE, 1500, y});
        while (run.View().BattleTick < 1000 && !(run.View().BattleTick > 5 && d->m_idle && std::abs(d->m_x - 1500) < 80))
            ASSERT_TRUE(run.Step());
        ASSERT_LT(run.View().BattleTick, 1000u) << "the division never came to x 1500";
        ASSERT_GE(enemy->m_x - d->m_x, 900) << "the enemy stands far behind the division's way back";

        const CPoint post(600, y);
        run.Script({run.View().BattleTick + 1, 0, d->m_number, c.type, post.x, post.y});
        int watched = 0;
        CPoint at;
        for (uint32_t end = run.View().BattleTick + 2500; run.View().BattleTick < end;) {
            ASSERT_TRUE(run.Step());
            for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
                const CBattalion* b = d->m_battalions.GetBattalion(bp);
                for (int zone = 0; zone < ZONE_COUNT; ++zone) watched += b->CountWatch(true, WatchZone(zone));
            }
            if (d->m_idle && Standing(d, &at) == men && std::abs(at.x - post.x) < 100 && std::abs(at.y - post.y) < 100)
                break;
        }
        EXPECT_EQ(watched, 0) << "enemy men watched on the way back";
        EXPECT_EQ(Standing(d, &at), men);
        EXPECT_LT(std::abs(at.x - post.x), 100) << at.x << "," << at.y;
        EXPECT_LT(std::abs(at.y - post.y), 100) << at.x << "," << at.y;
    }
}

}  // namespace
