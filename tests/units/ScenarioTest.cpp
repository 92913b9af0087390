// Headless battles on the kit's battlefields: divisions ordered across the
// field, around walls, into each other and under fire. Each runs twice and
// must give the same positions and the same draws at every tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>

#include "tests/units/BattleFixture.h"

namespace {

int64_t Dist2(CPoint a, CPoint b) {
    int64_t dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Runs the scenario twice; both runs must agree at every tick.
void RunTwice(const std::function<std::vector<TickRecord>()>& scenario) {
    std::vector<TickRecord> first = scenario();
    std::vector<TickRecord> second = scenario();
    ASSERT_EQ(first.size(), second.size());
    for (size_t t = 0; t < first.size(); ++t) ASSERT_TRUE(first[t] == second[t]) << "tick " << t;
}

TEST(Scenario, DivisionCrossesTheFieldInFormation) {
    RunTwice([] {
        CHeadlessBattle battle(0);
        CPoint from = battle.field.grid.FindFreePointNear(400, 900, nullptr, 300, FALSE);
        CPoint to = battle.field.grid.FindFreePointNear(1400, 900, nullptr, 300, FALSE);
        CDivision* d = battle.AddDivision(0, from.x, from.y, 2, -1, 2);
        EXPECT_NE(d, nullptr);
        if (!d) return std::vector<TickRecord>();
        battle.Order(d, ORDER_MOVE, to.x, to.y, 2);
        int blocked = 0;
        auto records = battle.Run(1500, [&] {
            blocked += battle.UnitsOnBlockedGround();
            return false;
        });
        EXPECT_EQ(blocked, 0);
        EXPECT_TRUE(d->m_idle);
        // The units stand in their battalions' formations: nearly all at
        // their slots, none astray.
        int units = 0, atSlot = 0;
        for (POSITION pos = d->m_battalions.GetHeadPosition(); pos;) {
            CBattalion* b = d->m_battalions.GetBattalion(pos);
            EXPECT_LT(Dist2(b->GetPosition(), to), 500 * 500);
            for (POSITION u = b->m_units.GetHeadPosition(); u;) {
                CUnit* unit = b->m_units.GetUnit(u);
                CPoint slot = b->m_action.GetPoint() + battle.formations.batt.GetSlotPoint(unit->m_number, 2);
                ++units;
                if (Dist2(unit->GetPosition(), slot) < 60 * 60) ++atSlot;
                EXPECT_LT(Dist2(unit->GetPosition(), slot), 150 * 150) << "battalion " << b->m_number << " unit " << unit->m_number;
            }
        }
        EXPECT_GE(atSlot * 10, units * 9) << atSlot << " of " << units;
        return records;
    });
}

}  // namespace

namespace {

int HeadCount(const CDivision* d) {
    int n = 0;
    CHeadlessBattle::ForUnits(d, [&](CUnit* u) { n += std::max(0, u->m_headCount); });
    return n;
}

TEST(Scenario, DivisionGoesAroundTheCastleWalls) {
    RunTwice([] {
        CHeadlessBattle battle(1);
        CPoint from = battle.field.grid.FindFreePointNear(1700, 950, nullptr, 300, FALSE);
        CPoint to = battle.field.grid.FindFreePointNear(2750, 950, nullptr, 300, FALSE);
        CDivision* d = battle.AddDivision(0, from.x, from.y, 2);
        EXPECT_NE(d, nullptr);
        if (!d) return std::vector<TickRecord>();
        battle.Order(d, ORDER_MOVE, to.x, to.y, 2);
        int blocked = 0;
        auto records = battle.Run(2500, [&] {
            blocked += battle.UnitsOnBlockedGround();
            return d->m_idle != 0;
        });
        EXPECT_EQ(blocked, 0);
        EXPECT_TRUE(d->m_idle);
        int near = 0, units = 0;
        CHeadlessBattle::ForUnits(d, [&](CUnit* u) {
            ++units;
            if (Dist2(u->GetPosition(), to) < 400 * 400) ++near;
        });
        EXPECT_EQ(near, units);
        return records;
    });
}

// A man's way round the castle is a run of steps to its waypoints: a man
// sent to close with the enemy closes on every one of them, so that he takes
// on an enemy he meets on the way rather than press past him; a fleeing man
// flees along it; any other order is walked plainly to its last step.
TEST(Scenario, AManSentToCloseWithTheEnemyDoesSoAllAlongHisWay) {
    CHeadlessBattle battle(1);
    CPoint from = battle.field.grid.FindFreePointNear(1700, 950, nullptr, 300, FALSE);
    CPoint to = battle.field.grid.FindFreePointNear(2750, 950, nullptr, 300, FALSE);
    CDivision* d = battle.AddDivision(0, from.x, from.y, 2);
    ASSERT_NE(d, nullptr);
    CUnit* man = d->m_battalions.FindByID(0, FALSE, TRUE)->m_units.FindById(0, FALSE, FALSE);
    ASSERT_NE(man, nullptr);
    struct Case {
        int order, onTheWay;
    } cases[] = {{1, 1}, {5, 5}, {0, 0}, {2, 0}, {11, 0}, {13, 0}};
    for (const Case& c : cases) {
        man->m_steps.DeleteAll();
        ASSERT_TRUE(man->PlanRoute(CObjective(c.order, to.x, to.y, -1, 2))) << c.order;
        ASSERT_GT(man->m_steps.GetCount(), 2) << "the way goes round the walls";
        EXPECT_EQ(man->m_steps.GetTail()->m_type, c.order);
        for (POSITION pos = man->m_steps.GetHeadPosition(); pos != man->m_steps.GetTailPosition();)
            EXPECT_EQ(static_cast<CObjective*>(man->m_steps.GetNext(pos))->m_type, c.onTheWay) << c.order;
    }
    man->m_steps.DeleteAll();
}

// The leader of archers keeps 50 behind his first man. Where a wall takes
// that place, his order puts him on the open ground nearest it, farther
// off: he is sent there once and walks, not sent again every tick (each
// order makes him plan his way afresh, and a man planning every tick in a
// corner of walls never takes a step).
TEST(Scenario, AnArchersLeaderWhosePlaceIsWallIsSentToTheNearestOpenGroundOnce) {
    CHeadlessBattle battle(1);
    CDivision* d = battle.AddDivision(0, 1500, 1400, 2, 2);
    ASSERT_NE(d, nullptr);
    CBattalion* b = nullptr;
    for (POSITION pos = d->m_battalions.GetHeadPosition(); pos && !b;) {
        CBattalion* c = d->m_battalions.GetBattalion(pos);
        if (c->IsMissileBattalion()) b = c;
    }
    ASSERT_NE(b, nullptr);
    CUnit* u0 = b->m_units.FindById(0, TRUE, FALSE);
    CUnit* u1 = b->m_units.FindById(1, TRUE, FALSE);
    ASSERT_TRUE(u0 && u1 && u0->IsMeleeType());
    CBattleGrid& grid = battle.field.grid;
    const CPoint back = GetDirectionVector(CArmyElement::NormalizeDirection(b->m_action.m_facing), 50);
    auto ground = [&](CPoint p) { return grid.IsRectGround(CRect(p.x - 3, p.y - 3, p.x + 3, p.y + 3)); };
    // Open ground for the first man, with wall where his leader belongs.
    CPoint spot(-1, -1);
    for (int y = 100; y < 1900 && spot.x < 0; y += 5)
        for (int x = 100; x < 2900 && spot.x < 0; x += 5) {
            const CPoint place(x - back.x, y - back.y);
            if (!ground(CPoint(x, y)) && ground(place) &&
                Dist2(grid.FindFreePointNear(place.x, place.y, u0, 10000, FALSE), CPoint(x, y)) > 2500)
                spot = CPoint(x, y);
        }
    ASSERT_GE(spot.x, 0) << "the field has walls";
    u1->SetPositionExact(CVector(spot.x, spot.y), TRUE, FALSE);
    u0->m_newOrder = 0;
    b->KeepLeaderBehind();
    ASSERT_EQ(u0->m_newOrder, 1) << "the leader is sent behind his first man";
    u0->Tick();
    const CPoint bound = u0->m_slot.GetPoint();
    EXPECT_FALSE(ground(bound));
    EXPECT_GT(Dist2(bound, spot), 2500);
    for (int tick = 0; tick < 5; ++tick) {
        b->KeepLeaderBehind();
        EXPECT_EQ(u0->m_newOrder, 0) << "sent again at tick " << tick;
        EXPECT_EQ(u0->m_slot.GetPoint(), bound);
        u0->Tick();
    }
    // The first man moves on: his leader is sent after him.
    u1->SetPositionExact(CVector(spot.x + 300, spot.y), TRUE, FALSE);
    b->KeepLeaderBehind();
    EXPECT_EQ(u0->m_newOrder, 1);
}

TEST(Scenario, TwoDivisionsFightUntilOneRouts) {
    RunTwice([] {
        CHeadlessBattle battle(0);
        CDivision* a = battle.AddDivision(0, 1500, 1000, 2, 0);
        CDivision* b = battle.AddDivision(1, 2200, 1000, 6, 0);
        EXPECT_TRUE(a && b);
        if (!a || !b) return std::vector<TickRecord>();
        // The second division is worn before the fight begins: few men and
        // little heart. It still closes and strikes back before it breaks.
        CHeadlessBattle::ForUnits(b, [](CUnit* u) {
            u->m_morale = 700;
            u->m_headCount = 60;
        });
        int startA = HeadCount(a), startB = HeadCount(b);
        battle.Order(a, ORDER_ATTACK, 2100, 1000, 2);
        battle.Order(b, ORDER_ATTACK, 1600, 1000, 6);
        int strikesA = 0, strikesB = 0;
        auto records = battle.Run(4000, [&] {
            CHeadlessBattle::ForUnits(a, [&](CUnit* u) { strikesA += u->m_strikeTimer == 16; });
            CHeadlessBattle::ForUnits(b, [&](CUnit* u) { strikesB += u->m_strikeTimer == 16; });
            return !battle.armies[1].lost.empty();
        });
        EXPECT_GT(strikesA, 0);
        EXPECT_GT(strikesB, 0);
        EXPECT_LT(HeadCount(a), startA);
        EXPECT_LT(HeadCount(b), startB);
        EXPECT_EQ(battle.armies[1].lost.size(), 1u);
        EXPECT_TRUE(battle.armies[0].lost.empty());
        return records;
    });
}

// Archers, then riflemen, on their own: riflemen beside the archers would
// break the division before it came within bowshot.
TEST(Scenario, ArchersAndRiflemenHitAnApproachingDivision) {
    for (int kind : {KIND_ARCHER, KIND_RIFLEMAN}) {
        SCOPED_TRACE(kind == KIND_ARCHER ? "archers" : "riflemen");
        RunTwice([kind] {
            CHeadlessBattle battle(0);
            CDivision* shooters = kind == KIND_ARCHER ? battle.AddDivision(0, 1500, 1400, 2, 2)  // first battalion at y 905
                                                      : battle.AddDivision(0, 1500, 1600, 2, 0);
            if (shooters && kind == KIND_RIFLEMAN) battle.MakeRiflemen(shooters);
            CDivision* target = battle.AddDivision(1, 2200, 1000, 6, 0);
            EXPECT_TRUE(shooters && target);
            if (!shooters || !target) return std::vector<TickRecord>();
            int start = HeadCount(target);
            battle.Order(target, ORDER_MOVE, 1640, 1000, 6);
            // Every missile spent, by the shooter's kind: arrows and shots
            // really loosed, not shooters merely aiming.
            static int spent[9];
            std::fill(std::begin(spent), std::end(spent), 0);
            battle.missiles.m_onRemove = [](CMissile* m) {
                if (m->m_shooter && m->m_shooter->m_kind >= 0 && m->m_shooter->m_kind < 9) ++spent[m->m_shooter->m_kind];
            };
            auto records = battle.Run(1200);
            battle.missiles.m_onRemove = nullptr;
            EXPECT_GT(spent[kind], 0);
            int melee = 0;
            CHeadlessBattle::ForUnits(target, [&](CUnit* u) { melee += u->m_meleeLosses; });
            EXPECT_LT(HeadCount(target) + melee, start) << "missiles struck the division";
            return records;
        });
    }
}

TEST(Scenario, RoutedBattalionRunsAwayAndDoesNotComeBack) {
    RunTwice([] {
        CHeadlessBattle battle(0);
        CDivision* enemy = battle.AddDivision(0, 1500, 1000, 2, 0);
        CDivision* broken = battle.AddDivision(1, 1800, 1000, 6, 0);
        EXPECT_TRUE(enemy && broken);
        if (!enemy || !broken) return std::vector<TickRecord>();
        CBattalion* b = broken->m_battalions.GetBattalion(*std::make_unique<POSITION>(broken->m_battalions.GetHeadPosition()));
        for (POSITION pos = b->m_units.GetHeadPosition(); pos;) b->m_units.GetUnit(pos)->m_morale = 0;
        std::map<CUnit*, int> farthest;  // the unit's greatest distance from the enemy since it broke
        bool cameBack = false;
        auto records = battle.Run(2500, [&] {
            for (POSITION pos = b->m_units.GetHeadPosition(); pos;) {
                CUnit* u = b->m_units.GetUnit(pos);
                if (u->GetBehaviour() != 5 || !u->m_active) continue;
                int d = u->m_x - enemy->m_x;  // the enemy stands west; flight runs east
                auto [it, fresh] = farthest.emplace(u, d);
                if (!fresh && d < it->second - 30) cameBack = true;
                it->second = std::max(it->second, d);
            }
            return false;
        });
        EXPECT_GE(int(farthest.size()) * 10, b->m_units.GetCount() * 8);
        EXPECT_FALSE(cameBack);
        // Every unit that broke has left the field or runs on far from the enemy.
        for (auto& [u, d] : farthest)
            EXPECT_TRUE(!u->m_active || u->m_x - enemy->m_x > 600)
                << u->m_number << " at " << u->m_x << "," << u->m_y << " beh " << u->GetBehaviour() << " act " << u->m_action.m_x
                << "," << u->m_action.m_y << " steps " << u->m_steps.GetCount() << " blk " << int(u->m_blockedTicks) << " kind " << u->m_kind;
        return records;
    });
}

// What the army does for a division each tick: its zones laid out afresh
// and the units standing in them listed, enemies and friends apart.
void WatchZones(CDivision* d, const CUnitList& units) {
    d->SetPerimiters(CRect());
    for (POSITION pos = units.GetHeadPosition(); pos;) {
        CUnit* u = units.GetUnit(pos);
        if (u->m_routed) continue;
        const CPoint c = u->m_rcOccupied.CenterPoint();
        const int group = u->m_ownerNumber == d->m_ownerNumber ? 1 : 0;
        for (int zone = 0; zone < 4; ++zone)
            for (int part = 0; part < 3; ++part)
                if (d->m_zones[zone][part].PtInRect(c)) d->m_zoneUnits[group][zone][part].AddUnique(u);
    }
}

TEST(Scenario, ADivisionHoldingUnderOrder1024FallsBackToDefendWhenPressed) {
    RunTwice([] {
        CHeadlessBattle battle(0);
        CDivision* holding = battle.AddDivision(0, 1500, 1000, 2, 0);
        CDivision* attacker = battle.AddDivision(1, 2100, 1000, 6, 0);
        EXPECT_TRUE(holding && attacker);
        if (!holding || !attacker) return std::vector<TickRecord>();
        battle.Order(holding, 1024, 1500, 1000, 2);
        battle.Order(attacker, ORDER_ATTACK, 1500, 1000, 6);
        int pressedTicks = 0, fellBackAt = -1;
        std::vector<TickRecord> records;
        for (int t = 0; t < 1500 && fellBackAt < 0; ++t) {
            WatchZones(holding, battle.allUnits);
            if (holding->IsZonePressed(1)) ++pressedTicks;
            battle.Tick();
            records.push_back(battle.Record());
            if (holding->GetStandingOrder() == ORDER_DEFENSE) fellBackAt = t;
        }
        EXPECT_GT(fellBackAt, 0) << "the enemy pressed on it for " << pressedTicks << " ticks";
        EXPECT_GT(pressedTicks, 60) << "it held first";
        // Its fall back is a move into its rear zone, which may lie off the
        // field when the division has been pushed about: it stops at the edge.
        EXPECT_EQ(holding->m_action.m_type, ORDER_MOVE);
        EXPECT_TRUE(CRect(0, 0, 3001, 2001).PtInRect(holding->m_order.GetPoint()))
            << holding->m_order.m_x << "," << holding->m_order.m_y;
        const CPoint from = holding->GetPosition();
        battle.Run(200);
        EXPECT_GT(Dist2(holding->GetPosition(), from), 50 * 50) << "it moved off";
        for (auto& group : holding->m_zoneUnits)
            for (auto& zone : group)
                for (auto& list : zone) list.RemoveAll(FALSE);
        return records;
    });
}

}  // namespace

namespace {

// Two divisions at blows, the second shaken before the fight: the men it
// loses, dead or fled, weigh on the rest, its men break first and the
// melee is over within minutes; every minute of it costs men.
TEST(Scenario, AMeleeBetweenTwoDivisionsIsDecidedInMinutesTheWeakerSideBreakingFirst) {
    RunTwice([] {
        CHeadlessBattle battle(0);
        CDivision* a = battle.AddDivision(0, 1500, 1000, 2, 0);
        CDivision* b = battle.AddDivision(1, 1750, 1000, 6, 0);
        EXPECT_TRUE(a && b);
        if (!a || !b) return std::vector<TickRecord>();
        CHeadlessBattle::ForUnits(b, [](CUnit* u) { u->m_morale = 800; });
        // Both go for the same ground between them.
        battle.Order(a, ORDER_ATTACK, 1625, 1000, 2);
        battle.Order(b, ORDER_ATTACK, 1625, 1000, 6);
        constexpr int kMinute = 480;
        int firstRout[2] = {-1, -1}, tick = 0, meleeTicks = 0;
        int soldiersAtMinute = HeadCount(a) + HeadCount(b);
        CDivision* sides[2] = {a, b};
        auto records = battle.Run(8 * kMinute, [&] {
            ++tick;
            bool blows = false;
            for (int s = 0; s < 2; ++s)
                CHeadlessBattle::ForUnits(sides[s], [&](CUnit* u) {
                    blows |= u->m_active && u->GetBehaviour() == 7;
                    if (u->GetBehaviour() == 5 && firstRout[s] < 0) firstRout[s] = tick;
                });
            meleeTicks += blows;
            if (tick % kMinute == 0) {
                // A whole minute at blows kills men or sends them running.
                const int soldiers = HeadCount(a) + HeadCount(b);
                if (meleeTicks == kMinute) {
                    EXPECT_LT(soldiers, soldiersAtMinute) << "minute " << tick / kMinute;
                }
                soldiersAtMinute = soldiers;
                meleeTicks = 0;
            }
            return !battle.armies[1].lost.empty();
        });
        EXPECT_EQ(battle.armies[1].lost.size(), 1u) << "the weaker division is beaten within eight minutes";
        EXPECT_TRUE(battle.armies[0].lost.empty());
        EXPECT_GT(firstRout[1], 0) << "its men break rather than stand to the last";
        EXPECT_TRUE(firstRout[0] < 0 || firstRout[0] > firstRout[1]) << firstRout[0] << " " << firstRout[1];
        return records;
    });
}

}  // namespace

namespace {

// Stands every man of `d` on a line from `from`, one `step` apart, and the
// division where they stand, each man holding his place.
void StandInLine(CDivision* d, CPoint from, CPoint step) {
    int i = 0;
    CHeadlessBattle::ForUnits(d, [&](CUnit* u) {
        const CPoint p = from + CPoint(step.x * i, step.y * i);
        ++i;
        u->SetPositionExact(CVector(p.x, p.y), TRUE, FALSE);
    });
    d->StandWhereItIs();
}

// Horsemen sent through a line of their own army's horsemen, who do not make
// way for them, and too long to go round: they do not push at it for good.
// Once none of the division's battalions has come nearer for a while, the
// division stands where it is, its order done there, each man holding his
// ground; nobody is shoved through the line. So too when the order comes
// again every few seconds to about the same point, as the computer's army
// sends its targets, and when its battalions are re-aimed every few seconds
// at points beyond the line far apart, as an attack re-aims them at whatever
// enemy lies ahead.
TEST(Scenario, ADivisionWhoseWayIsShutByItsOwnLineStandsWhereItIs) {
    enum Sending { kOnce, kResent, kReaimed };
    for (Sending sending : {kOnce, kResent, kReaimed}) RunTwice([sending] {
        const bool resent = sending == kResent;
        SCOPED_TRACE(sending == kOnce ? "order sent once" : resent ? "order sent again" : "battalions re-aimed");
        CHeadlessBattle battle(0);
        std::vector<CDivision*> line;
        int men = 0;
        for (int i = 0; i < 6; ++i) {
            line.push_back(battle.AddDivision(0, 300 + 400 * i, 1800, 2, 1));
            EXPECT_NE(line.back(), nullptr);
            if (!line.back()) return std::vector<TickRecord>();
            StandInLine(line.back(), CPoint(1500, 250 + 28 * men), CPoint(0, 28));
            CHeadlessBattle::ForUnits(line.back(), [&](CUnit*) { ++men; });
        }
        // A division's first battalion stands 495 across its point: this
        // one's meets the line about its middle.
        CDivision* d = battle.AddDivision(0, 1250, 1000 + 495, 2, 1);
        EXPECT_NE(d, nullptr);
        if (!d) return std::vector<TickRecord>();
        const CPoint goal(1800, 1000 + 495);
        battle.Order(d, ORDER_MOVE, goal.x, goal.y, 2);
        // Without the rule its men push at the line for good, the order's
        // point 300 off.
        int tick = 0, stoodAt = -1;
        auto records = battle.Run(1500, [&] {
            ++tick;
            if (resent && stoodAt < 0 && tick % 100 == 0) battle.Order(d, ORDER_MOVE, goal.x, goal.y + tick % 300 / 10, 2);
            if (sending == kReaimed && stoodAt < 0 && tick % 100 == 0)
                for (POSITION pos = d->m_battalions.GetHeadPosition(); pos;) {
                    CBattalion* b = d->m_battalions.GetBattalion(pos);
                    b->ReceiveOrder(new CObjective(4, goal.x + tick % 200 * 2, b->m_y, -1, b->m_facing), TRUE);
                }
            if (d->m_idle && stoodAt < 0) stoodAt = tick;
            return stoodAt > 0 && tick > stoodAt + 100;
        });
        EXPECT_GT(stoodAt, 0) << "the division never gave up its order";
        EXPECT_LT(Dist2(d->GetPosition(), d->m_order.GetPoint()), 150 * 150) << "its order is done where it stands";
        CHeadlessBattle::ForUnits(d, [&](CUnit* u) {
            EXPECT_LT(u->m_x, 1500) << "unit " << u->m_number << " went through the line";
            EXPECT_EQ(u->GetBehaviour(), 11) << "unit " << u->m_number << " still pushes";
        });
        return records;
    });
}
}  // namespace
