// A division stands in the formation it is given, on the kit's own field
// with the kit's formations: ordered to hold, attack or move in any of
// its formations, or given one of the target panel's twelve, its
// battalions go to that formation's places round the division's point and
// stand there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "army/Army.h"
#include "army/FormationList.h"
#include "battle/BattleRunner.h"
#include "core/Helpers.h"
#include "shell/OrvaneView.h"
#include "tests/support/DivisionShape.h"
#include "tests/support/KitFormations.h"
#include "tests/support/TestFolders.h"

namespace division_formation_test {

namespace {

// A kit battle of three divisions a side that no computer commands, both
// armies in Line, its ranks close to the army's point: the armies stand
// two thousand paces apart, so a division ordered near where it stands
// meets nobody. The opening orders have been carried out.
bool LoadQuietBattle(CBattleRunner& run) {
    CBattleSetupSpec spec;
    spec.kitFolder = KitFolder().string();
    spec.battlefieldKey = "A4L";
    spec.computer[0] = spec.computer[1] = false;
    spec.divisionsOf[0] = spec.divisionsOf[1] = 3;
    spec.formation[0] = spec.formation[1] = 3;
    std::string error;
    EXPECT_TRUE(run.Load(spec, error)) << error;
    for (int t = 0; t < 50 && error.empty(); ++t) EXPECT_TRUE(run.Step());
    return error.empty();
}

CPoint OpenGround(const CBattleRunner& run, int side, int facing, CPoint away = CPoint(-5000, -5000),
                  bool awayFromHome = false) {
    return ::OpenGround(run.Grid(), *run.Army(side), facing, {away, awayFromHome ? 750 : 0});
}

// Steps the battle until `d`, given an order in formation `id` (taken at
// the next tick), has settled, at most `limit` ticks.
bool RunUntilSettled(CBattleRunner& run, const CDivision* d, int id, int limit) {
    for (int t = 0; t < limit; ++t) {
        if (!run.Step()) return false;
        if (t > 3 && d->m_order.m_targetId == id && Settled(d)) return true;
    }
    return false;
}

// `d` stands in division formation `id`: it holds that formation, and each
// of its battalions of more than five men was sent to the formation's
// place for its number round the division's point and, with `menThere`,
// most of its men stand there in the battalion formation of its row.
void ExpectStandsIn(const CDivision* d, int id, const std::string& what, bool menThere = true) {
    ASSERT_NE(d->m_formation, nullptr) << what;
    EXPECT_EQ(d->m_formation->GetNumber(), id) << what;
    int checked = 0;
    for (POSITION pos = d->m_battalions.GetHeadPosition(); pos;) {
        const CBattalion* b = d->m_battalions.GetBattalion(pos);
        if (b->m_routed || b->m_liveUnits <= 5) continue;
        const CObjective& standing = b->m_standingOrder;
        const BattalionStand stand = StandOf(d, b);
        EXPECT_LE(PointDistance(standing.GetPoint(), stand.place), 12)
            << what << ": battalion " << b->m_number << " sent to " << standing.m_x << "," << standing.m_y
            << ", its place " << stand.place.x << "," << stand.place.y;
        if (!menThere) {
            ++checked;
            continue;
        }
        // Most of its men stand at their own places of its row's battalion
        // formation round that place (a straggler may still be on his way).
        ASSERT_NE(b->m_formation, nullptr) << what;
        EXPECT_EQ(b->m_formation->GetNumber(), d->m_formation->GetSlotValue(b->m_number)) << what;
        EXPECT_GE(stand.placed * 3, stand.men * 2) << what << ": battalion " << b->m_number << " has " << stand.placed
                                                   << " of " << stand.men << " men at their places";
        ++checked;
    }
    if (d->m_battalions.GetCount(TRUE) > 1) EXPECT_GT(checked, 1) << what;
}

std::vector<int> KitDivisionFormations() {
    const CDivFormationList& list = KitFormationLists().div;
    std::vector<int> ids;
    for (POSITION pos = list.GetHeadPosition(); pos; list.GetNext(pos)) ids.push_back(list.At(pos)->m_nID);
    return ids;
}

// Every formation of the kit, held, attacked and moved in: the division
// stands at that formation's places at the end of each order (a move ends
// holding where it stopped, in the formation it moved in).
TEST(DivisionFormation, ADivisionOrderedInAnyFormationStandsAtItsPlaces) {
    CBattleRunner run;
    ASSERT_TRUE(LoadQuietBattle(run));
    CArmy& army = *run.Army(1);
    CDivision* d = army.GetDivision(1, FALSE);
    ASSERT_NE(d, nullptr);
    const std::vector<int> ids = KitDivisionFormations();
    ASSERT_GE(ids.size(), 20u);
    const struct {
        int type;
        const char* name;
    } orders[] = {{128, "hold"}, {2, "attack"}, {16, "move"}};
    const CPoint open = OpenGround(run, 1, d->m_facing);
    int step = 0;
    for (int id : ids)
        for (const auto& o : orders) {
            // A little to and fro on open ground, facing the enemy.
            const CPoint to = open + CPoint(step++ % 2 ? -40 : 40, 0);
            army.SendOrder(d, new CObjective(o.type, to.x, to.y, id, d->m_facing), TRUE, 1);
            const std::string what = std::string(o.name) + " in " + std::to_string(id);
            ASSERT_TRUE(RunUntilSettled(run, d, id, 900)) << what;
            ExpectStandsIn(d, id, what);
        }
}

// The target panel's twelve buttons, for a player on either side of the
// field: each, and the click on the field that follows it, gives the
// division the formation of its id (the headquarters' two the commander's
// division) and its battalions stand in that formation's places at the
// point clicked.
TEST(DivisionFormation, EachTargetButtonStandsItsDivisionInItsShape) {
    const int formations[12] = {38, 12, 16, 37, 4, 39, 6, 30, 19, 22, 23, 31};
    for (int side : {0, 1}) {
        CBattleRunner run;
        ASSERT_TRUE(LoadQuietBattle(run));
        COrvaneView& v = run.View();
        v.LocalSide = side;
        const int facing = side == 0 ? 2 : 6;
        const CPoint open1 = OpenGround(run, side, facing);
        const CPoint open0 = OpenGround(run, side, facing, open1, true);
        // Both divisions first go onto their open ground facing the enemy,
        // in the formations they hold in.
        for (int division : {0, 1}) {
            CDivision* d = run.Army(side)->GetDivision(division, FALSE);
            ASSERT_NE(d, nullptr);
            const CPoint to = division == 0 ? open0 : open1;
            const int held = d->m_formation->GetNumber();
            run.Army(side)->SendOrder(d, new CObjective(16, to.x, to.y, held, facing), TRUE, 1);
            for (int t = 0; t < 3000 && !(t > 5 && Settled(d)); ++t) ASSERT_TRUE(run.Step());
            ASSERT_TRUE(Settled(d)) << "side " << side << " division " << division;
        }
        for (int button = 17; button <= 28; ++button) {
            const int id = formations[button - 17];
            EXPECT_EQ(COrvaneView::TargetButtonFormation(button), id);
            // The headquarters' two are the commander's, whose division
            // holds a single battalion on the kit's world; they are shown
            // on a division of four as well.
            std::vector<int> divisions = {1};
            if (id == 22 || id == 23) divisions.push_back(0);
            for (int division : divisions) {
                CDivision* d = run.Army(side)->GetDivision(division, FALSE);
                ASSERT_NE(d, nullptr);
                // The click lands to and fro along the front of the open
                // ground.
                const CPoint open = division == 0 ? open0 : open1;
                const CPoint click = open + (button % 2 ? CPoint(0, 0) : AheadOf(side));
                ASSERT_TRUE(v.QueueDivisionAction(division, button));
                ASSERT_EQ(v.CommandPending, 1);
                // A tick later the player clicks on the field.
                ASSERT_TRUE(run.Step());
                v.Command.targetX = click.x;
                v.Command.targetY = click.y;
                v.SelectedDivisions.RemoveAll();
                v.SelectedDivisions.AddTail(d);
                v.CompletePendingCommand();
                v.SelectedDivisions.RemoveAll();
                const std::string what = "side " + std::to_string(side) + " button " + std::to_string(button) +
                                         " division " + std::to_string(division);
                if (division == 1) {
                    ASSERT_TRUE(RunUntilSettled(run, d, id, 900)) << what;
                    ExpectStandsIn(d, id, what);
                } else {
                    // Some of the commander's men may be held up on their
                    // way out of the crowd he starts in (a few jam round
                    // a tree by his start): his battalions are given
                    // their places in the shape as the order's last step
                    // starts.
                    bool placed = false;
                    for (int t = 0; t < 600 && !placed; ++t) {
                        ASSERT_TRUE(run.Step());
                        placed = t > 1 && d->m_plan.IsEmpty() && d->m_action.m_targetId == id &&
                                 PointDistance(d->m_action.GetPoint(), click) <= 30;
                    }
                    ASSERT_TRUE(placed) << what;
                    ExpectStandsIn(d, id, what, false);
                }
            }
        }
    }
}

}  // namespace

}  // namespace division_formation_test
