// The army: its roster, its order gate, its tick, the detachment
// arbitration, its grid and front line, and two armies of the kit's world
// standing in formation on a kit battlefield.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "army/Army.h"
#include "army/ArmyAI.h"
#include "army/DivisionState.h"
#include "Units/Battalion.h"
#include "Units/Unit.h"
#include "core/Random.h"
#include "field/BattleGrid.h"
#include "field/Terrain.h"
#include "tests/support/KitFormations.h"
#include "tests/support/MoraleRule.h"
#include "world/WorldLists.h"

namespace {

using namespace ArmyDivision;

// Counts what the army asks of its battle AI.
class CRecordingAI : public CNullBattleAI {
public:
    // The map is held by reference, not copied. It belongs to the test body, while the army takes
    // ownership of this AI through the unique_ptr passed to SetBattleAI. Each override only bumps
    // a counter keyed by call name and code, so "posture 64" and "routine 133" are counted apart.
    explicit CRecordingAI(std::map<std::string, int>& calls) : m_calls(calls) {}
    void Think(CArmy&) override { ++m_calls["think"]; }
    void RunPosture(CArmy&, int code) override { ++m_calls["posture " + std::to_string(code)]; }
    void RunFormationRoutine(CArmy&, int id) override { ++m_calls["routine " + std::to_string(id)]; }
    void FinishDeployment(CArmy&) override { ++m_calls["finish"]; }

private:
    std::map<std::string, int>& m_calls;
};

// Follows the head battalion to its head unit, so the division must have at least one battalion
// holding at least one unit. Morale in these tests is read from this one unit as the division's
// sample.
CUnit* FirstUnit(const CDivision* d) {
    POSITION b = d->m_battalions.GetHeadPosition();
    const CBattalion* bt = d->m_battalions.GetBattalion(b);
    POSITION u = bt->m_units.GetHeadPosition();
    return bt->m_units.GetUnit(u);
}

double MoraleOf(const CDivision* d) { return FirstUnit(d)->m_morale; }

// RandCallCount is read before and after construction, so the default constructor is shown to make
// exactly two random draws: the tie, kept in 1..3, and the AI level, kept in 1..5. It builds
// divisions 0 to 10 off the field at (-1000 + 10 i, -1000).
TEST(Army, ConstructionMakesItsDivisions) {
    GameSrand(11);
    int before = RandCallCount;
    CArmy plain;
    EXPECT_EQ(RandCallCount - before, 2);  // tie, then level
    EXPECT_GE(plain.m_randomTie, 1);
    EXPECT_LE(plain.m_randomTie, 3);
    EXPECT_GE(plain.m_aiLevel, 1);
    EXPECT_LE(plain.m_aiLevel, 5);
    ASSERT_EQ(plain.m_divisions.GetCount(), 11);
    for (int i = 0; i <= 10; ++i) {
        CDivision* d = plain.GetDivision(i, FALSE);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_x, -1000 + 10 * i);
        EXPECT_EQ(d->m_y, -1000);
    }
    // With an explicit last index, -1 builds no divisions and 14 builds fifteen, numbered 0 to 14.
    // Division 14 stands at x 140, ten per number, without the -1000 offset of the default form.
    CArmy none(1, -1, true);
    EXPECT_EQ(none.m_divisions.GetCount(), 0);
    CArmy full(1, 14, true);
    EXPECT_EQ(full.m_divisions.GetCount(), 15);
    EXPECT_EQ(full.GetDivision(14, FALSE)->m_x, 140);
}

// Two armies of fifteen divisions each, sides 0 and 1, set up as each other's opponent. Seed 5
// makes every random draw repeat from run to run.
class TwoArmies : public ::testing::Test {
protected:
    void SetUp() override {
        GameSrand(5);
        a.m_opponent = &b;
        b.m_opponent = &a;
        for (CArmy* army : {&a, &b}) {
            army->RecountDivisions();
            // GetDivision must advance pos, as a GetNext does, or this loop would not end. Every
            // division of both armies starts at (1000, 1000), after RecountDivisions.
            for (POSITION pos = army->m_divisions.GetHeadPosition(); pos;) {
                CDivision* d = army->m_divisions.GetDivision(pos);
                d->SetPosition(1000, 1000);
            }
        }
    }
    CArmy a{0, 14, true};
    CArmy b{1, 14, true};
};

TEST_F(TwoArmies, ADivisionIsLostOnce) {
    CDivision* lost = a.GetDivision(3, FALSE);
    // Losing division 3 twice must count once. m_lastIndex drops by exactly one, and each side's
    // sample morale moves by a single MoraleRuleChange: -300 for the loser's men and +180 for the
    // opponent's.
    const double own = MoraleOf(a.GetDivision(1, FALSE)), theirs = MoraleOf(b.GetDivision(1, FALSE));
    a.GetDivision(1, FALSE)->UpdateBattalionUnits(1000);  // room to fall
    const double raised = MoraleOf(a.GetDivision(1, FALSE));
    (void)own;
    // Each side's men take the shock once, by the morale rule.
    const double shaken = raised + MoraleRuleChange(*FirstUnit(a.GetDivision(1, FALSE)), -300);
    const double cheered = theirs + MoraleRuleChange(*FirstUnit(b.GetDivision(1, FALSE)), 180);
    const int last = a.m_lastIndex;
    a.OnDivisionLost(lost);
    // This second call is the duplicate. Were it counted, the index would drop by two and both
    // morale shifts would double.
    a.OnDivisionLost(lost);
    EXPECT_TRUE(IsLost(lost));
    EXPECT_EQ(a.m_lastIndex, last - 1);
    EXPECT_DOUBLE_EQ(MoraleOf(a.GetDivision(1, FALSE)), shaken);
    EXPECT_LT(shaken, raised);
    EXPECT_DOUBLE_EQ(MoraleOf(b.GetDivision(1, FALSE)), cheered);
    EXPECT_GT(cheered, theirs);
}

TEST_F(TwoArmies, ARemovedDivisionIsForgottenEverywhere) {
    // Removal must clear every pointer to division 4: the army's turn queue and chase targets, and
    // the opponent's chase targets and hunted division.
    CDivision* d = a.GetDivision(4, FALSE);
    a.Update();  // fills the queue
    ASSERT_NE(a.m_queue.Find(d), nullptr);
    a.m_chaseTargets[1] = d;
    b.m_chaseTargets[0] = d;
    b.m_hunted = d;
    // RemoveDivision returns false here both when it removes division 4 and, below, for 77, a
    // number the army never had. The side effects are what is checked.
    EXPECT_FALSE(a.RemoveDivision(4));
    EXPECT_EQ(a.GetDivision(4, FALSE), nullptr);
    EXPECT_EQ(a.m_queue.Find(d), nullptr);
    EXPECT_EQ(a.m_chaseTargets[1], nullptr);
    EXPECT_EQ(b.m_chaseTargets[0], nullptr);
    EXPECT_EQ(b.m_hunted, nullptr);
    // Twenty more updates cycle the refilled queue past the remaining divisions, so a stale entry
    // would surface here.
    for (int i = 0; i < 20; ++i) a.Update();  // the queue never hands it out again
    EXPECT_FALSE(a.RemoveDivision(77));
}

TEST_F(TwoArmies, TheOrderGate) {
    CDivision* d = a.GetDivision(2, FALSE);
    // Each call queues a fresh objective at (700, 800) and reads back the order the division then
    // holds. That shows whether the gate let the type through or rewrote it.
    auto send = [&](int type) {
        a.SendOrder(d, new CObjective(type, 700, 800), TRUE, 1);
        return d->m_order.m_type;
    };
    // On a computer-run army, stance 1 turns a hold (128) into defence (512). Once the army is
    // human-controlled, the same 128 passes as sent.
    Stance(d) = 1;
    EXPECT_EQ(send(128), 512);  // the computer's division holds by defending
    a.m_humanControlled = 1;
    EXPECT_EQ(send(128), 128);
    EXPECT_EQ(send(256), 256);
    EXPECT_EQ(send(16), 256);  // a retreat takes no further order, not even another retreat
    // The order is forced to 16 and the division marked lost. An attack (2) sent afterwards is
    // dropped, and 16 stays.
    d->m_order.m_type = 16;
    MarkLost(d);
    EXPECT_EQ(send(2), 16);
    // Detachments only once in play and not told to stay away.
    CDivision* det = a.GetDivision(13, FALSE);
    EXPECT_EQ((a.SendOrder(det, new CObjective(2, 1, 1), TRUE, 1), det->m_order.m_type), -1);
    a.m_detachmentsInPlay = 1;
    det->m_detachCountdown = -1;
    EXPECT_EQ((a.SendOrder(det, new CObjective(2, 1, 1), TRUE, 1), det->m_order.m_type), -1);
    det->m_detachCountdown = 0;
    EXPECT_EQ((a.SendOrder(det, new CObjective(2, 1, 1), TRUE, 1), det->m_order.m_type), 2);
    // A null division or a null objective is ignored. Neither call may leave anything pending on
    // det.
    a.SendOrder(nullptr, new CObjective(2, 1, 1), TRUE, 1);  // nothing to deliver to
    a.SendOrder(det, nullptr, TRUE, 1);
    EXPECT_TRUE(det->m_pendingOrders.IsEmpty());
}

TEST_F(TwoArmies, OrderDivisionBuildsOneOrder) {
    CDivision* d = a.GetDivision(1, FALSE);
    d->m_type = 0;  // fresh infantry
    d->SetPosition(1000, 1000);
    // Distances are taken from (1000, 1000). A target 701 away makes an attack (2), and 700 away a
    // plain move (1), so 700 is the last distance that stays a move for this division.
    a.OrderDivision(d, 1, 1701, 1000, 0x4000, -2, FALSE, 100, 0);
    EXPECT_EQ(d->m_order.m_type, 2);  // 701 away: an attack
    // With facing -2 the order's facing comes out 2 for this target due east. The flags 0x4000
    // land on the division, Ordered becomes 1 and m_ready is cleared.
    a.OrderDivision(d, 1, 1700, 1000, 0x4000, -2, FALSE, 100, 0);
    EXPECT_EQ(d->m_order.m_type, 1);
    EXPECT_EQ(d->m_order.m_facing, 2);
    EXPECT_EQ(d->m_flags, 0x4000);
    EXPECT_EQ(Ordered(d), 1);
    EXPECT_EQ(d->m_ready, 0);
    // The target (-50, 2500) is clamped into the field, to (0, 2000). Facing 1 is taken relative
    // to the army, giving (m_facing + 1) % 8.
    a.OrderDivision(d, 16, -50, 2500, 0, 1, FALSE, 0, 0);
    EXPECT_EQ(d->m_order.m_x, 0);
    EXPECT_EQ(d->m_order.m_y, 2000);
    EXPECT_EQ(d->m_order.m_facing, (a.m_facing + 1) % 8);
    int before = RandCallCount;
    // A scatter of 20 costs exactly two random draws and leaves each coordinate within 20 of
    // (1500, 1500).
    a.OrderDivision(d, 16, 1500, 1500, 0, 0, FALSE, 0, 20);
    EXPECT_EQ(RandCallCount - before, 2);
    EXPECT_LE(std::abs(d->m_order.m_x - 1500), 20);
    EXPECT_LE(std::abs(d->m_order.m_y - 1500), 20);
    a.OrderDivision(nullptr, 16, 1, 1, 0, 0, TRUE, 0, 0);  // nothing happens

    // A formation drawn for the order, or the one it leads with when its
    // list has none for it.
    CDivFormationList formations;
    // Formation 37 carries flag 2 and 15 does not. The division is set up leading with 15.
    CDivFormation* wedge = new CDivFormation(37);
    wedge->m_dwFlags = 2;
    formations.AddTail(wedge);
    formations.AddTail(new CDivFormation(15));
    d->Setup(&formations, 15, nullptr, 1000, 1000, 2);
    // A defend order (512) finds no formation for it and keeps the leading 15 as its target id. An
    // attack (2) gets 37.
    a.OrderDivision(d, 512, 1200, 1000, 0, 0, TRUE, 0, 0);
    EXPECT_EQ(d->m_order.m_targetId, 15);
    a.OrderDivision(d, 2, 1200, 1000, 0, 0, TRUE, 0, 0);
    EXPECT_EQ(d->m_order.m_targetId, 37);
    // The list is local to this body and destroyed at its end, while the division lives on in the
    // fixture. Clearing both pointers leaves the division holding nothing inside the freed list.
    d->m_formationList = nullptr;
    d->m_formation = nullptr;
}

TEST_F(TwoArmies, TheQueueGivesOneDivisionATurnInKeyOrder) {
    // With detachments in play, all fifteen divisions enter the queue, detachments 12 to 14
    // included.
    a.m_detachmentsInPlay = 1;
    a.Update();  // refill: no division this tick
    EXPECT_EQ(a.m_lastQueued, -1);
    ASSERT_EQ(a.m_queue.GetCount(), 15);
    // The division with the smallest m_sortKeyA is found by hand. Because the comparison is
    // strict, a tie keeps the first met in queue order.
    int smallest = 100000, first = -1;
    for (POSITION pos = a.m_queue.GetHeadPosition(); pos;) {
        CDivision* d = a.m_queue.GetDivision(pos);
        if (d->m_sortKeyA < smallest) smallest = d->m_sortKeyA, first = d->m_number;
    }
    // The second update gives that division its turn, recorded by number in m_lastQueued.
    a.Update();
    EXPECT_EQ(a.m_lastQueued, first);
}

TEST_F(TwoArmies, DetachmentFiguresAndDelays) {
    // Divisions 12 to 14 are the detachments. Division 5, given a countdown too, is ignored by
    // both calls.
    const int units = a.GetDivision(12, FALSE)->CountUnits(TRUE, TRUE);
    ASSERT_GT(units, 0);
    a.GetDivision(12, FALSE)->m_detachCountdown = 600;
    a.GetDivision(13, FALSE)->m_detachCountdown = -1;  // counted, never scaled
    a.GetDivision(5, FALSE)->m_detachCountdown = 600;   // not a detachment
    // Division 12 (600) and division 13 (-1) both count, and division 14 at countdown 0 does not.
    // The expected sum therefore takes division 13 to hold as many units as division 12.
    EXPECT_EQ(a.SumDetachments(true), 2 * units);
    EXPECT_EQ(CArmy(0, -1, true).SumDetachments(true), 0);
    // With factor 0.5, the countdown of 600 becomes 1350. The -1 and the 0 are left alone, as is
    // the non-detachment's 600.
    a.ScaleDetachments(0.5);
    EXPECT_EQ(a.GetDivision(12, FALSE)->m_detachCountdown, 1350);
    EXPECT_EQ(a.GetDivision(13, FALSE)->m_detachCountdown, -1);
    EXPECT_EQ(a.GetDivision(14, FALSE)->m_detachCountdown, 0);
    EXPECT_EQ(a.GetDivision(5, FALSE)->m_detachCountdown, 600);
}

TEST_F(TwoArmies, NearestMarker) {
    EXPECT_EQ(a.GetNearestMarker(0, 0, false), nullptr);
    // Distances from (0, 0): near is 500 away, far 1000, and away 10000, which is beyond the
    // search limit, so slots holding only it give null.
    CKeyPoint near(0, 0, 300, 400, &a), far(0, 0, 600, 800, &a), away(0, 0, 10000, 0, &a);
    a.m_markers[0] = &away;
    EXPECT_EQ(a.GetNearestMarker(0, 0, false), nullptr);  // 10000 is too far
    a.m_markers[1] = &far;
    EXPECT_EQ(a.GetNearestMarker(0, 0, false), &far);
    a.m_markers[0] = &near;
    EXPECT_EQ(a.GetNearestMarker(0, 0, false), &near);
    // State 3 is skipped only when the last argument is true; with false, near is still returned.
    near.m_currentState = 3;
    EXPECT_EQ(a.GetNearestMarker(0, 0, true), &far);
    EXPECT_EQ(a.GetNearestMarker(0, 0, false), &near);
    a.m_markers[1] = &near;  // equal distances: the first
    EXPECT_EQ(a.GetNearestMarker(0, 0, false), &near);
    // The markers are locals, so the slots are cleared before they go out of scope.
    a.m_markers[0] = a.m_markers[1] = nullptr;
}

TEST_F(TwoArmies, ThinkPhasesAndTheHeadquartersShock) {
    std::map<std::string, int> calls[2];
    a.SetBattleAI(std::make_unique<CRecordingAI>(calls[0]));
    b.SetBattleAI(std::make_unique<CRecordingAI>(calls[1]));
    // The player's armies think on ticks 5 and 0 of ten, the computer's on 0.
    a.m_humanControlled = b.m_humanControlled = 1;
    // Both armies are human-run and updated in step. Yet a has thought once by tick 5 while b has
    // not, and b's first think comes by tick 10.
    for (int tick = 1; tick <= 5; ++tick) a.Update(), b.Update();
    EXPECT_EQ(calls[0]["think"], 1);
    EXPECT_EQ(calls[1]["think"], 0);
    for (int tick = 6; tick <= 10; ++tick) a.Update(), b.Update();
    EXPECT_EQ(calls[1]["think"], 1);

    CKeyPoint hq1, hq2;
    // The shock waits for both headquarters. State 3 on one alone leaves m_headquartersIntact
    // true.
    a.m_headquarters[0] = &hq1;
    a.m_headquarters[1] = &hq2;
    hq1.m_currentState = 3;
    a.Update();
    EXPECT_TRUE(a.m_headquartersIntact);  // one of two lost: no shock yet
    CDivision* own = a.GetDivision(1, FALSE);
    CDivision* theirs = b.GetDivision(1, FALSE);
    // Morale is raised to 2500 so the -2100 shock has room. The expected shock and cheer are
    // computed beforehand, from the pre-shock units.
    own->UpdateBattalionUnits(2500);
    const double before = MoraleOf(own), beforeTheirs = MoraleOf(theirs);
    const double shock = MoraleRuleChange(*FirstUnit(own), -2100);
    const double cheer = MoraleRuleChange(*FirstUnit(theirs), 300);
    // State 4 also counts as lost. After two updates the flag is false and each morale shift shows
    // exactly once.
    hq2.m_currentState = 4;
    a.Update();
    a.Update();
    EXPECT_FALSE(a.m_headquartersIntact);
    EXPECT_DOUBLE_EQ(MoraleOf(own), before + shock);
    EXPECT_LT(shock, -1000.0);
    EXPECT_DOUBLE_EQ(MoraleOf(theirs), beforeTheirs + cheer);
    EXPECT_GT(cheer, 0.0);
    // hq1 and hq2 are locals, so the fixture's army must not keep pointers to them.
    a.m_headquarters[0] = a.m_headquarters[1] = nullptr;
}

// Each pass lays the division's zones out again where it stands, so a zone
// left elsewhere (where the division stood at the start) does not stay.
TEST_F(TwoArmies, ProximityListsHoldTheUnitsInEachZoneOnce) {
    CDivision* d = a.GetDivision(1, FALSE);
    // The first pass lays out zone [0][1] from the division at (1000, 1000). The zone moved by
    // hand to (2900, 1900) must be laid back on the next pass.
    a.ProcessQueuedDivision(1);
    const CRect zone = d->m_zones[0][1];
    ASSERT_FALSE(zone.IsRectEmpty());
    d->m_zones[0][1] = CRect(2900, 1900, 2950, 1950);
    a.ProcessQueuedDivision(1);
    EXPECT_TRUE(d->m_zones[0][1] == zone) << "the zone stayed where it was left";
    // The enemy's 20-unit square is centred on the zone's centre, and the friendly one starts
    // there. The far unit stands 600 past the zone's right edge.
    const int cx = (zone.left + zone.right) / 2, cy = (zone.top + zone.bottom) / 2;
    auto unitOf = [](CDivision* div) {
        POSITION b = div->m_battalions.GetHeadPosition();
        CBattalion* bt = div->m_battalions.GetBattalion(b);
        POSITION u = bt->m_units.GetHeadPosition();
        return bt->m_units.GetUnit(u);
    };
    CUnit* enemy = unitOf(b.GetDivision(2, FALSE));
    CUnit* friendly = unitOf(a.GetDivision(3, FALSE));
    CUnit* far = unitOf(b.GetDivision(4, FALSE));
    enemy->m_rcOccupied = CRect(cx - 10, cy - 10, cx + 10, cy + 10);
    friendly->m_rcOccupied = CRect(cx, cy, cx + 20, cy + 20);
    far->m_rcOccupied = CRect(zone.right + 600, cy, zone.right + 610, cy + 10);
    // Two passes show the lists are rebuilt, not appended to. Each holds exactly one unit every
    // time, enemies under [0] and friends under [1], and neither holds the far unit.
    for (int pass = 0; pass < 2; ++pass) {
        a.ProcessQueuedDivision(1);
        EXPECT_EQ(d->m_zoneUnits[0][0][1].GetCount(), 1);
        EXPECT_NE(d->m_zoneUnits[0][0][1].Find(enemy), nullptr);
        EXPECT_EQ(d->m_zoneUnits[1][0][1].GetCount(), 1);
        EXPECT_NE(d->m_zoneUnits[1][0][1].Find(friendly), nullptr);
    }
    // A lost enemy unit is dropped. The pass runs with -1 in place of 1, and division 1's enemy
    // list still comes out empty.
    enemy->m_lost = 1;
    a.ProcessQueuedDivision(-1);
    EXPECT_EQ(d->m_zoneUnits[0][0][1].GetCount(), 0);
}

TEST_F(TwoArmies, AnArmyWithNothingLeftIsBrokenButStaysWhileABattalionMarches) {
    // With every division lost, one update routs the army but leaves it active. Only once every
    // battalion is switched off does the next update clear m_active.
    for (POSITION pos = a.m_divisions.GetHeadPosition(); pos;) MarkLost(a.m_divisions.GetDivision(pos));
    a.Update();
    EXPECT_TRUE(a.m_routed);
    EXPECT_TRUE(a.m_active);
    for (POSITION pos = a.m_divisions.GetHeadPosition(); pos;) {
        CDivision* d = a.m_divisions.GetDivision(pos);
        for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) d->m_battalions.GetBattalion(bp)->m_active = 0;
    }
    a.Update();
    EXPECT_FALSE(a.m_active);
}

TEST_F(TwoArmies, DetachmentArbitration) {
    // All three detachments of both armies get a countdown of 600, and both in-play counts are
    // reset to 7 each case. Any value read back was therefore set by ResolveDetachments.
    for (CArmy* army : {&a, &b})
        for (int i = 12; i <= 14; ++i) army->GetDivision(i, FALSE)->m_detachCountdown = 600;
    struct Case {
        int mine, theirs;
        bool draws;
        int inPlay[2];
    } cases[] = {{1, 2, false, {0, 0}}, {2, 2, false, {0, 0}}, {0, 2, true, {1, 0}}, {2, 0, true, {0, 1}}};
    for (const Case& c : cases) {
        a.m_detachmentMode = c.mine;
        b.m_detachmentMode = c.theirs;
        a.m_detachmentsInPlay = b.m_detachmentsInPlay = 7;
        // Division 12 is reactivated each case so a reset to the in-play value can be seen.
        for (CArmy* army : {&a, &b}) army->GetDivision(12, FALSE)->m_active = 1;
        int before = RandCallCount;
        a.ResolveDetachments();
        EXPECT_EQ(RandCallCount - before > 0, c.draws) << c.mine << c.theirs;
        EXPECT_EQ(a.m_detachmentsInPlay, c.inPlay[0]) << c.mine << c.theirs;
        EXPECT_EQ(b.m_detachmentsInPlay, c.inPlay[1]) << c.mine << c.theirs;
        // m_reinforcement mirrors a's own result.
        EXPECT_EQ(a.m_reinforcement, c.inPlay[0]);
        // Only an army left without its detachments has them reset.
        EXPECT_EQ(a.GetDivision(12, FALSE)->m_active, c.draws ? c.inPlay[0] : 1) << c.mine << c.theirs;
        EXPECT_EQ(b.GetDivision(12, FALSE)->m_active, c.draws ? c.inPlay[1] : 1) << c.mine << c.theirs;
    }
}

TEST(ArmyGrid, CellsAreLaidFromTheArmysOwnRear) {
    CArmy west(1, -1, true);
    west.m_facing = 6;
    // The grid is 6 rows by 12 columns of about 250 by 333. For the west-facing army (6), cell (0,
    // 0) lies at the east end in the bottom row, and row 5 at the top.
    west.BuildGrid();
    EXPECT_EQ(west.GetCell(0, 0), CRect(2750, 1667, 2999, 1999));
    EXPECT_EQ(west.GetCell(5, 0).top, 0);
    EXPECT_EQ(west.GetCell(5, 0).bottom, 334);
    CArmy east(0, -1, true);
    east.m_facing = 2;
    east.BuildGrid();
    // Facing east (2), row 5 column 11 is that same corner, with 1665 at its top instead of 1667.
    // The front zone spans the last two columns, x 2500..2999, and the left wing the top two rows,
    // y 0..665.
    EXPECT_EQ(east.GetCell(5, 11), CRect(2750, 1665, 2999, 1999));
    EXPECT_EQ(east.GetZone(CArmy::kFront), CRect(2500, 0, 2999, 1999));
    EXPECT_EQ(east.GetZone(CArmy::kLeftWing), CRect(0, 0, 2999, 665));
}

// Units standing in cells of an army's grid, filed on a battle grid.
class GridField : public ::testing::Test {
protected:
    void SetUp() override {
        // The army stands at (500, 1000) facing 2 with no formation list, filed on this grid.
        // TearDown empties the grid before the members are destroyed and the units vector frees
        // the units.
        army.Setup(nullptr, 0, &grid, 500, 1000, 2);
    }
    void TearDown() override { grid.RemoveAll(); }
    // Places count units of the given side into cell (row, column), 5 apart starting 10 inside its
    // left edge at mid height, each 2 by 2, with strength A as given and B zero. The vector owns
    // them; the grid gets raw pointers.
    void Put(int row, int column, int count, int side, int strengthA = 0) {
        CRect cell = army.GetCell(row, column);
        for (int k = 0; k < count; ++k) {
            auto u = std::make_unique<CUnit>();
            u->m_armyId = side;
            u->m_strengthA = strengthA;
            u->m_strengthB = 0;
            int x = cell.left + 10 + 5 * k, y = (cell.top + cell.bottom) / 2;
            u->m_rcOccupied = CRect(x, y, x + 2, y + 2);
            grid.AddElement(u.get());
            units.push_back(std::move(u));
        }
    }
    // One front column per grid row, six in all.
    std::vector<int> Front() { return std::vector<int>(army.m_frontColumns, army.m_frontColumns + 6); }

    CBattleGrid grid;
    CArmy army{0, -1, true};
    std::vector<std::unique_ptr<CUnit>> units;
};

TEST_F(GridField, TheFrontFollowsTheEnemysCrowdRowByRow) {
    Put(2, 7, 3, 1);   // a few of the enemy in row 2
    Put(3, 5, 20, 1);  // a mass of them in row 3
    Put(3, 4, 6, 0);   // and the army's own just short of it
    army.m_posture = 64;  // the own column counts first
    // Row 3 holds 20 enemies in column 5 and 6 of the army's own in column 4: posture 64 picks 4,
    // posture 4 picks 5. Row 2 gets 7 from its few enemies, empty rows 0 and 5 read 11, and rows 1
    // and 4 read 9 and 8.
    army.FindFrontColumns();
    EXPECT_EQ(Front(), (std::vector<int>{11, 9, 7, 4, 8, 11}));
    army.m_posture = 4;  // the larger of the two
    army.FindFrontColumns();
    EXPECT_EQ(Front(), (std::vector<int>{11, 9, 7, 5, 8, 11}));
    army.m_posture = 4096;  // keeps what it had
    // The 3 is set by hand, so a posture that keeps the front shows itself by leaving it there.
    army.m_frontColumns[0] = 3;
    army.FindFrontColumns();
    EXPECT_EQ(army.m_frontColumns[0], 3);
}

TEST_F(GridField, TheFrontByShareFindsTheContestedCell) {
    Put(1, 6, 3, 1, 150);  // enemy A 450
    Put(4, 3, 1, 1, 150);  // enemy A 150 where the army has its own too
    Put(4, 3, 1, 0, 150);
    army.EvaluateGrid();
    // Cells are indexed as row * 12 + column. Cell (1, 6) sums 3 × 150 = 450 of enemy strength A.
    // Cell (4, 3) splits 150 against 150 into an own share of 0.5, and empty cell 0 also reads
    // 0.5.
    EXPECT_EQ(army.m_enemyA[1 * 12 + 6], 450);
    EXPECT_FLOAT_EQ(army.m_ownShare[4 * 12 + 3], 0.5f);
    EXPECT_FLOAT_EQ(army.m_ownShare[0], 0.5f);
    army.m_posture = 1;
    // With posture 1, only rows 1 and 4, which hold enemy strength, get front columns 6 and 3; the
    // rest read -1.
    army.FindFrontColumns();
    EXPECT_EQ(Front(), (std::vector<int>{-1, 6, -1, -1, 3, -1}));
    // FindGridColumn gives the centre of row 1's front cell: column 6 spans x 1500..1749 and the
    // row y 333..665. Row 0 has no front column and gives x 3000 at mid height 166.
    // FindOwnFrontCell(2) gives x 0 at row 2's centre.
    EXPECT_EQ(army.FindGridColumn(1), CPoint((1500 + 1749) / 2, (333 + 665) / 2));
    EXPECT_EQ(army.FindGridColumn(0), CPoint(3000, 166));
    EXPECT_EQ(army.FindOwnFrontCell(2), CPoint(0, (666 + 998) / 2));
}

TEST(ArmyCentre, TheCentreOfTheSlottedDivisions) {
    CArmy army(0, 3, true);
    // Division 0 is never moved and does not enter the expected centre.
    army.SetPosition(500, 1000);
    const CPoint at[3] = {CPoint(600, 900), CPoint(700, 1000), CPoint(800, 1100)};
    for (int i = 1; i <= 3; ++i) {
        CDivision* d = army.GetDivision(i, FALSE);
        d->SetPosition(at[i - 1].x, at[i - 1].y);
        d->m_order.m_x = at[i - 1].x + 100;
        d->m_order.m_y = at[i - 1].y;
    }
    // The mean of the three positions is (700, 1000). Each order lies 100 east of its division, so
    // the mean target (800, 1000) less the army's place (500, 1000) equals the offset (300, 0).
    EXPECT_EQ(army.GetCentre(), CPoint(700, 1000));
    EXPECT_EQ(army.m_frontOffset, CPoint(300, 0));
    // Only one left standing in its slot: its own place, kept 500 from the edges.
    army.GetDivision(2, FALSE)->m_flags = 1;
    army.GetDivision(3, FALSE)->m_flags = 1 << 14;
    army.GetDivision(1, FALSE)->SetPosition(100, 1900);
    EXPECT_EQ(army.GetCentre(), CPoint(500, 1500));
}

// An army of three divisions in a hand-made formation at (1000, 1000).
class FrontLine : public ::testing::Test {
protected:
    void SetUp() override {
        // Every slot and facing starts at (0, 100 s), with a code equal to the facing. Slots 1 and
        // 2 facing 2 are then pushed to field x 2760 and 120.
        CArmyFormation* f = new CArmyFormation(3);
        for (int s = 0; s < 12; ++s)
            for (int facing = 0; facing < 8; ++facing) {
                f->m_points[s][facing] = CPoint(0, 100 * s);
                f->m_codes[s][facing] = BYTE(facing);
            }
        f->m_points[1][2] = CPoint(1760, 0);   // x 2760 on the field
        f->m_points[2][2] = CPoint(-880, 0);   // x 120
        // Slot 1 carries order type 128, which is read back once division 1 is ordered to its
        // slot.
        f->m_orderTypes[1] = 128;
        list.AddTail(f);
        // The list owns the formation. The army takes formation 3 at (1000, 1000) facing 2, and
        // divisions 0 to 2 stand on that point.
        army.Setup(&list, 3, nullptr, 1000, 1000, 2);
        army.RecountDivisions();
        for (int i = 0; i <= 2; ++i) army.GetDivision(i, FALSE)->SetPosition(1000, 1000);
    }
    CArmyFormationList list;
    CArmy army{0, 2, true};
};

TEST_F(FrontLine, SlotTargetsStayOffTheFieldsEnds) {
    // The reposition sends division 1 to its raw slot, 2760. AdvanceFront then bounds the targets
    // to x 2750 at the east and 250 at the west, carrying slot 1's type 128 and facing 2 through.
    army.RepositionDivisions(list.GetFormation(3), TRUE);
    EXPECT_EQ(army.GetDivision(1, FALSE)->m_order.m_x, 2760);
    army.AdvanceFront(TRUE, FALSE, 10);
    EXPECT_EQ(army.GetDivision(1, FALSE)->m_order.m_x, 2750);
    EXPECT_EQ(army.GetDivision(1, FALSE)->m_order.m_type, 128);
    EXPECT_EQ(army.GetDivision(2, FALSE)->m_order.m_x, 250);
    EXPECT_EQ(army.GetDivision(1, FALSE)->m_order.m_facing, 2);
}

// A division the formation posts to defend its slot takes the computer's
// later stand-ground orders as defence; the other slots' divisions, and
// every division of a player's army, stand their ground as told.
TEST_F(FrontLine, ADefendedSlotTurnsTheComputersHoldOrdersIntoDefence) {
    // Slot 2 is set to defend (512) before the reposition, so division 2 is posted to defend it.
    list.GetFormation(3)->m_orderTypes[2] = 512;
    army.RepositionDivisions(list.GetFormation(3), TRUE);
    struct Case {
        int index;
        BYTE human;
        int arrives;
    };
    // The computer's division 2 turns the hold into 512; division 1, posted to hold, keeps 128;
    // division 2 under a human army keeps 128.
    for (const Case& c : {Case{2, 0, 512}, Case{1, 0, 128}, Case{2, 1, 128}}) {
        army.m_humanControlled = c.human;
        CDivision* d = army.GetDivision(c.index, FALSE);
        army.OrderDivision(d, 128, 900, 1000, 0, 0, FALSE, 50, 0);
        EXPECT_EQ(d->m_order.m_type, c.arrives) << "division " << c.index << " human " << int(c.human);
    }
    // Posted elsewhere, it holds as told again.
    list.GetFormation(3)->m_orderTypes[2] = 128;
    army.m_humanControlled = 0;
    // Reposted as a hold, slot 2 no longer rewrites: the same 128 arrives as 128.
    army.RepositionDivisions(list.GetFormation(3), TRUE);
    army.OrderDivision(army.GetDivision(2, FALSE), 128, 900, 1000, 0, 0, FALSE, 50, 0);
    EXPECT_EQ(army.GetDivision(2, FALSE)->m_order.m_type, 128);
}

TEST_F(FrontLine, APendingStepMovesByTenAndClears) {
    // With a pending step of -3, division 1 at (1200, 900) is ordered to (1190, 900), and the step
    // is cleared after one application.
    army.m_pendingFrontStep = -3;
    CDivision* d = army.GetDivision(1, FALSE);
    d->SetPosition(1200, 900);
    army.ApplyFrontStep();
    EXPECT_EQ(d->m_order.m_x, 1190);
    EXPECT_EQ(d->m_order.m_y, 900);
    EXPECT_EQ(army.m_pendingFrontStep, 0);
}

TEST(ArmyDeploy, FewDivisionsGiveUpTheFormationExceptForTheKeep) {
    CArmyFormationList list;
    // Formation 133 keeps its routine with 5 divisions but not with 2. 134 runs its routine only
    // with 6, and 3 not with 5. Whenever the routine is not run, posture 64 runs instead and
    // m_formationAbandoned is set.
    list.AddTail(new CArmyFormation(133));
    list.AddTail(new CArmyFormation(134));
    list.AddTail(new CArmyFormation(3));
    // Only family 133 holds on with fewer than six: 134 shares its routine,
    // not its limit.
    for (auto [id, live, routine] : {std::tuple{133, 5, true}, std::tuple{133, 2, false}, std::tuple{134, 5, false},
                                     std::tuple{134, 6, true}, std::tuple{3, 5, false}}) {
        std::map<std::string, int> calls;
        // live - 1 is the last index, so the army holds exactly live divisions.
        CArmy army(0, live - 1, true);
        army.SetBattleAI(std::make_unique<CRecordingAI>(calls));
        army.Setup(&list, id, nullptr, 500, 1000, 2);
        army.m_posture = 64;
        army.Deploy();
        EXPECT_EQ(calls["routine " + std::to_string(id)], routine ? 1 : 0) << id << " " << live;
        EXPECT_EQ(calls["posture 64"], routine ? 0 : 1) << id << " " << live;
        EXPECT_EQ(army.m_formationAbandoned, routine ? 0 : 1);
    }
}

// Family 133 stands in its formation until its hold is over (the battle
// joined, past tick 3600) and no division of it is pressed; then it takes up
// its posture, so that a won battle does not end in a stand-off.
TEST(ArmyDeploy, Family133LeavesItsFormationOnceTheHoldIsOverAndNobodyIsPressed) {
    CArmyFormationList list;
    list.AddTail(new CArmyFormation(133));
    list.AddTail(new CArmyFormation(134));
    list.AddTail(new CArmyFormation(3));
    struct Case {
        int id;
        BYTE joined;
        int tick;
        double share;
        BYTE holding;
        bool leaves;
    };
    // Each case changes one condition from the leaving case. Tick 3600 is not past the hold, an
    // unjoined battle keeps it even at 8000, and a share of 0.1 or the holding flag keeps it.
    // Formation 3 runs its routine throughout, while 134 leaves as 133 does.
    for (const Case& c : {Case{133, 1, 3601, 0.0, 0, true}, Case{134, 1, 3601, 0.0, 0, true},
                          Case{133, 1, 3600, 0.0, 0, false}, Case{133, 0, 8000, 0.0, 0, false},
                          Case{133, 1, 3601, 0.1, 0, false}, Case{133, 1, 3601, 0.0, 1, false},
                          Case{3, 1, 3601, 0.0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.id << " joined " << int(c.joined) << " tick " << c.tick << " share "
                                        << c.share << " holding " << int(c.holding));
        std::map<std::string, int> calls;
        CArmy army(0, 5, true);
        army.SetBattleAI(std::make_unique<CRecordingAI>(calls));
        army.Setup(&list, c.id, nullptr, 500, 1000, 2);
        // When the formation is left, m_aiMode falls from 2 to 1 and the army's own posture, 256,
        // is called.
        army.m_aiMode = 2;
        army.m_posture = 256;
        army.m_battleJoined = c.joined;
        army.m_tickCount = c.tick;
        army.m_divisionShare = c.share;
        army.m_holding = c.holding;
        army.Deploy();
        EXPECT_EQ(calls["posture 256"], c.leaves ? 1 : 0);
        EXPECT_EQ(calls["routine " + std::to_string(c.id)], c.leaves ? 0 : 1);
        EXPECT_EQ(army.m_aiMode, c.leaves ? 1 : 2);
        EXPECT_EQ(army.m_formationAbandoned, c.leaves ? 1 : 0);
    }
}

TEST(ArmySetup, AFormationTheListLacksFallsBackToItsFirst) {
    CArmyFormationList list;
    CArmy army(0, 3, true);
    // Setup returns true even when the list is empty and lacks id 93, leaving m_formation null.
    EXPECT_TRUE(army.Setup(&list, 93, nullptr, 500, 1000, 2));
    EXPECT_EQ(army.m_formation, nullptr);
    // Nothing to stand in: the front and the deployment leave it at that.
    army.AdvanceFront(TRUE, FALSE, 200);
    army.Deploy();
    // Once the list holds formation 10, the missing 93 falls back to it.
    CArmyFormation* only = new CArmyFormation(10);
    list.AddTail(only);
    army.Setup(&list, 93, nullptr, 500, 1000, 2);
    EXPECT_EQ(army.m_formation, only);
}

// While the opponent's headquarters stand (from the army's making until the
// shock of losing both) the test holds without looking at the field; after
// it, an opponent without division 0 fails it.
TEST(ArmyCommand, OpposingCommandAndCommandValue) {
    // Both armies are empty. While b's headquarters flag stands, the test holds. Once it is
    // cleared, the test looks for b's division 0, which is absent.
    CArmy a(0, -1, true), b(1, -1, true);
    a.m_opponent = &b;
    EXPECT_TRUE(a.TestOpposingCommand());
    b.m_headquartersIntact = 0;
    EXPECT_FALSE(a.TestOpposingCommand());  // no division 0 over there
    // SetCommandValueOnly stores the value as given.
    a.SetCommandValueOnly(4321);
    EXPECT_EQ(a.m_commandValue, 4321);
}

// Two armies of the kit's world on the kit's first battlefield, each in a
// preset formation drawn at random.
TEST(KitArmies, TwoArmiesStandInPresetFormationsOnTheField) {
    // Formation lists, the first field and the world file come from the kit folder. The archive
    // and file go out of scope at the block's end, the archive first.
    CFormationLists& lists = KitFormationLists();
    LoadedField field(0);
    CWorldLists world;
    {
        CFile file;
        ASSERT_TRUE(file.Open((KitFolder().string() + "/Data/Default.STE").c_str(), CFile::modeRead));
        CArchive ar(&file, CArchive::load);
        world.Serialize(ar);
    }
    // Living veterans are grouped by clan in key order. The first two clans with at least two of
    // them supply the generals of side 0 and side 1.
    std::map<int, std::vector<CPerson*>> byClan;
    for (POSITION pos = world.persons.GetHeadPosition(); pos;) {
        CPerson* p = world.persons.GetPerson(pos);
        if (p->IsVeteran() && p->alive) byClan[p->clan].push_back(p);
    }
    std::vector<std::vector<CPerson*>*> clans;
    for (auto& [clan, generals] : byClan)
        if (clans.size() < 2 && generals.size() >= 2) clans.push_back(&generals);
    ASSERT_EQ(clans.size(), 2u);

    // The seed fixes which preset each side draws. Messages shown earlier are cleared, so the last
    // check sees only those raised while the armies are set up.
    GameSrand(2024);
    AfxClearShownMessages();
    // Each army has divisions 0 to 11. The two face each other from (500, 1000) facing 2 and from
    // (2500, 1000) facing 6.
    CArmy armies[2] = {CArmy(0, 11, true), CArmy(1, 11, true)};
    armies[0].m_opponent = &armies[1];
    armies[1].m_opponent = &armies[0];
    const CPoint origin[2] = {CPoint(500, 1000), CPoint(2500, 1000)};
    for (int side = 0; side < 2; ++side) {
        CArmy& army = armies[side];
        const int facing = side ? 6 : 2;
        // Formation id -2 makes Setup draw one of ArmyFormationID::kPresets, which the next check
        // confirms.
        army.Setup(&lists.army, -2, &field.grid, origin[side].x, origin[side].y, facing);
        ASSERT_NE(army.m_formation, nullptr);
        EXPECT_NE(std::find(std::begin(ArmyFormationID::kPresets), std::end(ArmyFormationID::kPresets),
                            army.m_formation->m_nID),
                  std::end(ArmyFormationID::kPresets));
        // The generals take the divisions; the ones left without one leave.
        const auto& generals = *clans[side];
        // Division i takes general i when there is one and is removed otherwise. Each kept
        // division gets its battalions from that general's id and is set up at the origin plus its
        // slot point, with the slot's division formation and the slot value as facing.
        for (int i = 0; i < 12; ++i) {
            CDivision* d = army.GetDivision(i, FALSE);
            if (i >= int(generals.size())) {
                army.RemoveDivision(i);
                continue;
            }
            ASSERT_TRUE(d->CreateBattalions(generals[size_t(i)]->id, world.persons));
            const CPoint slot = army.m_formation->GetSlotPoint(i, facing);
            d->Setup(&lists.div, army.m_formation->GetDivFormationID(i), &field.grid, origin[side].x + slot.x,
                     origin[side].y + slot.y, army.m_formation->GetSlotValue(i, facing));
        }
        // Recount after the removals, then the reposition orders each division to its slot.
        army.RecountDivisions();
        army.RepositionDivisions(army.m_formation, TRUE);
    }
    for (int side = 0; side < 2; ++side) {
        const CArmy& army = armies[side];
        const int facing = side ? 6 : 2;
        // At least two divisions must survive on each side.
        ASSERT_GT(army.m_divisions.GetCount(), 1);
        for (POSITION pos = army.m_divisions.GetHeadPosition(); pos;) {
            const CDivision* d = army.m_divisions.GetDivision(pos);
            const int i = d->m_number;
            const CPoint slot = army.m_formation->GetSlotPoint(i, facing);
            SCOPED_TRACE(testing::Message() << "side " << side << " division " << i);
            EXPECT_EQ(d->GetPosition(), CPoint(origin[side].x + slot.x, origin[side].y + slot.y));
            EXPECT_EQ(d->m_facing, army.m_formation->GetSlotValue(i, facing));
            EXPECT_NE(d->m_formation, nullptr);
            // Every division stands inside the field less a 180 margin: 180..2820 by 180..1820.
            EXPECT_TRUE(CRect(180, 180, 2820, 1820).PtInRect(d->GetPosition()));
            // Ordered to that slot, facing as the slot says; the target is
            // moved only as far as the nearest passable ground.
            EXPECT_EQ(d->m_order.m_facing, army.m_formation->GetSlotValue(i, facing));
            EXPECT_EQ(d->m_order.m_targetId, army.m_formation->GetDivFormationID(i));
            EXPECT_LE(GetDistance(d->m_order.m_x, d->m_order.m_y, d->m_x, d->m_y, false), 60.0);
            EXPECT_TRUE(Slotted(const_cast<CDivision*>(d)));
        }
    }
    // Setting up both armies raised no shown message.
    EXPECT_TRUE(AfxGetShownMessages().empty());
}

}  // namespace

// A battalion of army a assaulting one of b's headquarters: the player who
// sees a's messages hears once that the enemy's headquarters is in danger;
// otherwise b, once, that its own is.
// A headquarters whose marks have gone stale sends up to ten men near it to
// look round it; a man at blows or still busy with an order is not pulled
// away from what he does.
TEST_F(TwoArmies, TheHeadquartersGuardLeavesMenAtBlowsWhereTheyAre) {
    // The guard needs a battle grid and a tick count. A headquarters marked at 500 and at 300 is
    // ready but not fresh, the stale state the guard answers.
    CBattleGrid grid;
    a.m_grid = &grid;
    a.m_tickCount = 500;
    CKeyPoint hq(0, 0, 2000, 1500, &a);
    hq.m_lastMark = 500;
    hq.m_previousMark = 300;  // marked, but not kept fresh
    ASSERT_TRUE(hq.IsReady());
    ASSERT_FALSE(hq.IsFresh());
    a.m_headquarters[0] = &hq;
    // Every unit of army a is made active, placed and idle at (100, 100), far from the
    // headquarters. The first three are kept to be moved near it.
    std::vector<CUnit*> near;
    for (POSITION dp = a.m_divisions.GetHeadPosition(); dp;) {
        CDivision* d = a.m_divisions.GetDivision(dp);
        for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
            CBattalion* b = d->m_battalions.GetBattalion(bp);
            for (POSITION up = b->m_units.GetHeadPosition(); up;) {
                CUnit* u = b->m_units.GetUnit(up);
                u->m_active = u->m_placed = 1;
                u->m_busyCounter = 0;
                u->m_action.m_type = 0;
                u->SetPosition(100, 100);
                if (near.size() < 3) near.push_back(u);
            }
        }
    }
    ASSERT_EQ(near.size(), 3u);
    struct Case {
        int behaviour, busy;
        bool sent;
    };
    // The three near units stand 0, 100 and 200 east of the headquarters: one at blows (action 7),
    // one busy for 30, and one free. Only the free one may be sent.
    const Case cases[] = {{7, 0, false}, {0, 30, false}, {0, 0, true}};  // at blows, busy, free
    for (size_t i = 0; i < near.size(); ++i) {
        near[i]->SetPosition(2000 + 100 * int(i), 1500);
        near[i]->m_action.m_type = cases[i].behaviour;
        near[i]->m_busyCounter = cases[i].busy;
    }
    // GuardHeadquarters is run on a fresh CArmyAI, not through the army's own AI.
    CArmyAI().GuardHeadquarters(a);
    for (size_t i = 0; i < near.size(); ++i) {
        // The look round arrives as a type 1 objective at the head of the pending list, within 100
        // of the headquarters on each axis.
        const CObjective* next = near[i]->m_pending.GetHead();
        EXPECT_EQ(next && next->m_type == 1, cases[i].sent) << "unit " << i;
        if (cases[i].sent && next) {
            EXPECT_LE(std::abs(next->m_x - 2000), 100);
            EXPECT_LE(std::abs(next->m_y - 1500), 100);
            // The look round is his next step; his own order stays his.
            EXPECT_EQ(near[i]->m_action.m_type, cases[i].behaviour) << "unit " << i;
            EXPECT_NE(near[i]->m_slot.m_type, 1) << "the guard took the look round for his own place";
        }
    }
    // hq and grid are locals, so the army's pointers to them are cleared.
    a.m_headquarters[0] = nullptr;
    a.m_grid = nullptr;
}

TEST_F(TwoArmies, AnAssaultedHeadquartersIsAnnouncedOnceToTheArmyThatShowsIt) {
    for (bool shown : {true, false}) {
        // Both message counters restart at zero each pass. With a's message flags set a should
        // hear 17, otherwise b should hear 16.
        a.m_messageFlags[0] = a.m_messageFlags[1] = shown ? 1 : 0;
        a.m_messageCounter = b.m_messageCounter = 0;
        // b's headquarters stands 60 east of the battalion. Its units line up at x 1000, 10 apart
        // from y 950, each with its action target on itself.
        CKeyPoint hq(0, 0, 1060, 1000, &b);
        b.m_headquarters[0] = &hq;
        CBattalion* battalion = a.GetDivision(1, FALSE)->m_battalions.FindByID(0, FALSE, TRUE);
        ASSERT_NE(battalion, nullptr);
        battalion->SetPosition(1000, 1000);
        int i = 0;
        for (POSITION pos = battalion->m_units.GetHeadPosition(); pos; ++i) {
            CUnit* u = battalion->m_units.GetUnit(pos);
            u->SetPosition(1000, 950 + 10 * i);
            u->m_action.m_x = u->m_x, u->m_action.m_y = u->m_y;
        }
        // With m_spare set to 2, the battalion's behaviour runs three times.
        battalion->m_action.m_spare = 2;
        for (int tick = 0; tick < 3; ++tick) battalion->UpdateBehaviour();
        CArmy& told = shown ? a : b;
        CArmy& other = shown ? b : a;
        CBattleMessage m;
        // The message is handed out once: a second take fails, and the other army gets none.
        ASSERT_TRUE(told.TakeBattleMessage(m)) << "shown " << shown;
        EXPECT_EQ(m.messageId, shown ? 17 : 16);
        EXPECT_FALSE(told.TakeBattleMessage(m)) << "once only";
        EXPECT_FALSE(other.TakeBattleMessage(m));
        // Cleared so neither the next pass nor the fixture holds a pointer to this pass's local
        // hq.
        b.m_headquarters[0] = nullptr;
    }
}
