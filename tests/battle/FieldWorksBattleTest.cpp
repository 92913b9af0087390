// Battles on the kit's own fields, headless, where the field's works come
// into play: a division sent to hold its castle spreads its battalions over
// the castle's points and its men man the gates and the keep, and through a
// computer battle every battalion's post keeps the battalion's own size.
// VELMOR_WORKS_BATTLE_TICKS=N runs the computer battles N ticks (whole
// battles with a large N) and prints how far from their posts the
// battalions that reached them stood.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "army/Army.h"
#include "battle/BattleRunner.h"
#include "core/GameTables.h"
#include "core/Helpers.h"
#include "field/BattleGrid.h"
#include "field/BattlefieldTables.h"
#include "field/Terrain.h"
#include "field/TerrainList.h"
#include "tests/support/TestFolders.h"
#include "world/Person.h"

namespace {

// Every point of the field's works a man may take: the garrisons' and
// walls' places and the points behind them.
std::vector<CPoint> WorkPoints(const CBattleGrid& grid) {
    std::vector<CPoint> points;
    for (const CTerrain* t : grid.GetListB()) {
        CPoint behind;
        t->GetAnchorPoint(behind);
        points.push_back(behind);
        for (POSITION pos = t->m_slotRoute.GetHeadPosition(); pos;) points.push_back(t->m_slotRoute.GetNext(pos));
    }
    return points;
}

bool IsWorkPoint(const std::vector<CPoint>& points, CPoint p) {
    return std::find(points.begin(), points.end(), p) != points.end();
}

// The first castle field of the table whose castle is held, and its holder.
bool FirstHeldCastle(std::string& key, int& holder) {
    for (int id = 0; id < kBattlefieldCount; ++id) {
        BYTE first = 0, second = 0;
        const int side = GetLoadingBattlefieldFlags(id, first, second);
        if (first || second) {
            key = GetBattlefieldKey(id).GetString();
            holder = side;
            return true;
        }
    }
    return false;
}

// Loads the first held castle's field for a battle where nobody moves but
// the divisions the test sends (`divisions` a side; -1: the clans' all),
// and gives its holder.
void LoadHeldCastle(CBattleRunner& run, int& holder, int divisions = -1) {
    std::string key;
    ASSERT_TRUE(FirstHeldCastle(key, holder));
    CBattleSetupSpec spec;
    spec.kitFolder = KitFolder();
    spec.battlefieldKey = key;
    spec.computer[0] = spec.computer[1] = false;
    spec.divisionsOf[0] = spec.divisionsOf[1] = divisions;
    std::string error;
    ASSERT_TRUE(run.Load(spec, error)) << key << ": " << error;
}

// The point `distance` before the gate, on the side it faces (outside).
CPoint BeforeGate(const CTerrain& gate, int distance) {
    static const int kAhead[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    return CPoint(gate.m_x + distance * kAhead[gate.m_facing & 7][0], gate.m_y + distance * kAhead[gate.m_facing & 7][1]);
}

}  // namespace

// The holders' division 1 is sent to defend its castle at its keep: it
// marches there in column and its battalions take their posts on the
// works' points. Once the holders' other divisions stand in their line
// (some march out to it by their gates), the other side's division 1
// marches up before the gate nearest it: the men that come by the gate
// are sent to take it, and take it.
TEST(FieldWorksBattle, ADivisionDefendingItsCastleSpreadsOverItsPointsAndTheOtherSideTakesAGate) {
    CBattleRunner run;
    int holder = 0;
    ASSERT_NO_FATAL_FAILURE(LoadHeldCastle(run, holder));
    const CBattleGrid& grid = run.Grid();
    const std::vector<CPoint> points = WorkPoints(grid);
    const int other = 1 - holder;
    CDivision* defender = run.Army(holder)->GetDivision(1, TRUE);
    CDivision* attacker = run.Army(other)->GetDivision(1, TRUE);
    ASSERT_NE(defender, nullptr);
    ASSERT_NE(attacker, nullptr);
    // The keep the garrison holds (map object 160), and the gate nearest
    // the attacker.
    const CTerrain* keep = nullptr;
    CTerrain* gate = nullptr;
    auto far = [&](const CTerrain* t) { return std::abs(t->m_x - attacker->m_x) + std::abs(t->m_y - attacker->m_y); };
    for (CTerrain* g : grid.GetListA()) {
        if (g->m_objectType == GetObjectResourceNumber(160)) keep = g;
        else if (!gate || far(g) < far(gate)) gate = g;
    }
    ASSERT_NE(keep, nullptr);
    ASSERT_NE(gate, nullptr);
    CPoint post;
    keep->GetAnchorPoint(post);
    const CPoint before = BeforeGate(*gate, 80);
    run.Script({5, holder, 1, 512, post.x, post.y});
    auto lineStands = [&] {
        for (POSITION pos = run.Army(holder)->m_divisions.GetHeadPosition(); pos;) {
            const CDivision* d = run.Army(holder)->m_divisions.GetDivision(pos);
            if (d != defender && !d->m_idle) return false;
        }
        return true;
    };

    bool column = false, sent = false, ordered = false;
    int onWorks = 0;
    for (int tick = 0; tick < 3000 && run.Step() && !gate->m_captured; ++tick) {
        if (!ordered && tick > 5 && lineStands()) {
            run.Script({run.View().BattleTick + 1, other, 1, 16, before.x, before.y});
            ordered = true;
        }
        column = column || defender->m_columnByte;
        if (defender->m_order.m_type == 512 && defender->m_plan.IsEmpty() && defender->m_action.m_type == 512) {
            int n = 0;
            for (POSITION pos = defender->m_battalions.GetHeadPosition(); pos;)
                n += IsWorkPoint(points, defender->m_battalions.GetBattalion(pos)->m_standingOrder.GetPoint());
            onWorks = std::max(onWorks, n);
        }
        for (POSITION pos = attacker->m_battalions.GetHeadPosition(); pos && !sent;) {
            const CBattalion* b = attacker->m_battalions.GetBattalion(pos);
            for (POSITION u = b->m_units.GetHeadPosition(); u && !sent;) {
                const CObjective* next = b->m_units.GetUnit(u)->m_pending.GetHead();
                sent = next && next->m_type == 16;
            }
        }
    }
    EXPECT_TRUE(column) << "the defenders never shared the works' points out";
    EXPECT_GE(onWorks, 2) << "fewer than two battalions took their posts on the castle's points";
    ASSERT_TRUE(ordered) << "the holders' line never stood";
    EXPECT_TRUE(sent) << "no man was sent to take the gate";
    EXPECT_EQ(gate->m_captured, 1) << "the gate at " << gate->m_x << "," << gate->m_y << " was not taken";
}

// The holders' division 1 marches into its castle, to the keep, and is
// then sent out to a point before the gate nearest the keep. It comes to
// the point, and its men go out by that gate (the castle's own men open
// it), not round by the castle's far openings. (Some men stay to man the
// castle's works on the way: the division holds its ground where it
// stands.)
TEST(FieldWorksBattle, AGarrisonSentOutTakesItsOwnGate) {
    CBattleRunner run;
    int holder = 0;
    ASSERT_NO_FATAL_FAILURE(LoadHeldCastle(run, holder, 2));
    CDivision* d = run.Army(holder)->GetDivision(1, TRUE);
    ASSERT_NE(d, nullptr);
    const CTerrain* keep = nullptr;
    for (const CTerrain* g : run.Grid().GetListA())
        if (g->m_objectType == GetObjectResourceNumber(160)) keep = g;
    ASSERT_NE(keep, nullptr);
    CPoint post;
    keep->GetAnchorPoint(post);
    const CTerrain* gate = nullptr;
    auto far = [&](const CTerrain* t) { return std::abs(t->m_x - post.x) + std::abs(t->m_y - post.y); };
    for (const CTerrain* g : run.Grid().GetListA())
        if (g->IsGate() && g->IsHeldBy(holder) && (!gate || far(g) < far(gate))) gate = g;
    ASSERT_NE(gate, nullptr);
    const CPoint out = BeforeGate(*gate, 200);
    const CPoint ahead = BeforeGate(*gate, 1) - CPoint(gate->m_x, gate->m_y);
    auto near = [](const CPoint& a, const CPoint& b, int reach) {
        return Round(GetDistance(a.x, a.y, b.x, b.y, false)) <= reach;
    };

    run.Script({5, holder, 1, 16, post.x, post.y});
    while (run.View().BattleTick < 3000 && !(run.View().BattleTick > 10 && d->m_idle && near(d->GetPosition(), post, 100)))
        ASSERT_TRUE(run.Step());
    ASSERT_LT(run.View().BattleTick, 3000u) << "the division never came to the keep";

    // Each man's nearest to the gate on his way, by his place in the list.
    std::vector<const CUnit*> men;
    for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
        const CBattalion* b = d->m_battalions.GetBattalion(bp);
        for (POSITION up = b->m_units.GetHeadPosition(); up;) men.push_back(b->m_units.GetUnit(up));
    }
    std::vector<int> nearest(men.size(), 1 << 30);
    run.Script({run.View().BattleTick + 1, holder, 1, 16, out.x, out.y});
    const uint32_t limit = run.View().BattleTick + 1500;
    while (run.View().BattleTick < limit && !(d->m_idle && near(d->GetPosition(), out, 60))) {
        ASSERT_TRUE(run.Step());
        for (size_t i = 0; i < men.size(); ++i)
            nearest[i] = std::min(nearest[i], Round(GetDistance(men[i]->m_x, men[i]->m_y, gate->m_x, gate->m_y, false)));
    }
    EXPECT_TRUE(near(d->GetPosition(), out, 60)) << "the division stands at " << d->m_x << "," << d->m_y
                                                 << ", not at " << out.x << "," << out.y;
    int outside = 0, round = 0;
    for (size_t i = 0; i < men.size(); ++i) {
        if ((men[i]->m_x - gate->m_x) * ahead.x + (men[i]->m_y - gate->m_y) * ahead.y < 40) continue;
        ++outside;
        if (nearest[i] > 40) ++round;
    }
    EXPECT_GE(outside, 30) << "most of the division stayed in the castle";
    EXPECT_EQ(round, 0) << "men went round, not through the gate at " << gate->m_x << "," << gate->m_y;
}

// Through a computer battle on four fields, every battalion's post is a
// square of its own size (15 a man each way, 20 for horse) about the point
// it was sent to, whatever posts it held before.
TEST(FieldWorksBattle, EveryPostKeepsTheBattalionsSizeThroughAComputerBattle) {
    const char* env = std::getenv("VELMOR_WORKS_BATTLE_TICKS");
    const int ticks = env ? std::atoi(env) : 900;
    for (const char* key : {"A1M", "C1M", "A4L", "C3L"}) {
        SCOPED_TRACE(key);
        CBattleRunner run;
        CBattleSetupSpec spec;
        spec.kitFolder = KitFolder();
        spec.battlefieldKey = key;
        spec.computer[0] = spec.computer[1] = true;
        std::string error;
        ASSERT_TRUE(run.Load(spec, error)) << error;
        int posts = 0, wrong = 0;
        std::vector<int> away;  // a battalion at its post: its men's distance to it
        for (int tick = 0; tick < ticks && run.Step(); ++tick) {
            if (tick % 20) continue;
            for (int side = 0; side < 2; ++side)
                for (POSITION dp = run.Army(side)->m_divisions.GetHeadPosition(); dp;) {
                    const CDivision* d = run.Army(side)->m_divisions.GetDivision(dp);
                    for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
                        const CBattalion* b = d->m_battalions.GetBattalion(bp);
                        const CObjective& o = b->m_standingOrder;
                        if (b->m_routed || o.m_extra1 == CObjective::kUnset || o.m_extra3 == CObjective::kUnset) continue;
                        const int most = 2 * (b->m_battType == 1 ? 20 : 15) * b->m_units.GetCount(FALSE, FALSE);
                        const CRect r(o.m_extra1, o.m_extra2, o.m_extra3, o.m_extra4);
                        ++posts;
                        if (r.Width() > most || r.Height() > most || std::abs(r.CenterPoint().x - o.m_x) > 1 ||
                            std::abs(r.CenterPoint().y - o.m_y) > 1) {
                            if (++wrong <= 3)
                                ADD_FAILURE() << "tick " << tick << ": a post of " << r.Width() << " x " << r.Height()
                                              << " about (" << o.m_x << ", " << o.m_y << ") for a battalion of "
                                              << b->m_units.GetCount(FALSE, FALSE);
                        }
                        const CRect own = b->GetOwnSquare();
                        if (b->m_standingReached && !own.IsRectNull())
                            away.push_back(Round(GetDistance(own.CenterPoint().x, own.CenterPoint().y, o.m_x, o.m_y,
                                                             false)));
                    }
                }
        }
        EXPECT_GT(posts, 0);
        EXPECT_EQ(wrong, 0);
        if (env && !away.empty()) {
            std::sort(away.begin(), away.end());
            std::cout << key << ": " << run.Result().ticks << " ticks, " << away.size()
                      << " samples at a post: median " << away[away.size() / 2] << ", 90% "
                      << away[away.size() * 9 / 10] << ", most " << away.back() << " from it\n";
        }
    }
}

// A general whose guard never fails keeps his last man where no feature of
// the field stands within 120 of him, counted from the features' own
// points, though a wood or a house may spread its ground nearer; beside a
// feature's point he falls. Found on the kit's A1M, with its own army.
TEST(FieldWorksBattle, AGuardedGeneralKeepsHisLastManAwayFromTheFieldsFeatures) {
    CBattleRunner run;
    CBattleSetupSpec spec;
    spec.kitFolder = KitFolder();
    spec.battlefieldKey = "A1M";
    std::string error;
    ASSERT_TRUE(run.Load(spec, error)) << error;
    const CBattleGrid& grid = run.Grid();
    const CTerrainList& terrain = *grid.GetTerrainList();
    // A point with a feature's ground within 120 but no feature's point,
    // and one beside a feature's point.
    CPoint clear(-1000, -1000), beside(-1000, -1000);
    for (int y = 200; y < 1800 && (clear.x < 0 || beside.x < 0); y += 10)
        for (int x = 200; x < 2800; x += 10) {
            std::vector<CTerrain*> ground;
            grid.NotifyElementsInRect(CRect(x - 120, y - 120, x + 120, y + 120), ground);
            const bool near = terrain.FindNearest(x, y, 120, 0) != nullptr;
            if (!near && !ground.empty() && clear.x < 0) clear = CPoint(x, y);
            if (near && beside.x < 0) beside = CPoint(x, y);
        }
    ASSERT_GE(clear.x, 0);
    ASSERT_GE(beside.x, 0);
    CDivision* d = run.Army(0)->GetDivision(0, TRUE);
    ASSERT_NE(d, nullptr);
    ASSERT_FALSE(d->m_battalions.IsEmpty());
    POSITION head = d->m_battalions.GetHeadPosition();
    CBattalion* b = d->m_battalions.GetBattalion(head);
    CPerson guarded;
    guarded.workTableB.traits[2] = 127;  // his protection never fails
    CPerson* own = b->m_general;
    b->m_general = &guarded;
    CUnit* officer = b->m_units.FindById(0, TRUE, FALSE);
    ASSERT_NE(officer, nullptr);
    for (const auto& [at, kept] : {std::pair{clear, 1}, std::pair{beside, 0}}) {
        officer->m_x = at.x, officer->m_y = at.y;
        officer->m_headCount = 0;
        officer->m_meleeLosses = 0;
        officer->ApplyLastMan();
        EXPECT_EQ(officer->m_headCount, kept) << "at " << at.x << "," << at.y;
    }
    b->m_general = own;
}
