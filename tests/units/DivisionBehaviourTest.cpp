// A division's own decisions: the retreat of a shaken, depleted division,
// its morale events (rear guard, no-retreat stand, self retreat and self
// regroup), the regroup point, its standing order's answers to pressure,
// the detachment's arrival, and the help a free front battalion brings a
// pressed one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "field/BattleGrid.h"
#include "world/Person.h"

#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "core/Random.h"
#include "core/WorldNames.h"
#include "army/Army.h"
#include "battle/BattleRunner.h"
#include "field/BattlefieldTables.h"
#include "world/Campaign.h"
#include "Units/GeneralFigures.h"
#include "tests/support/TestFolders.h"
#include "tests/units/UnitsFixtures.h"

namespace {

// Four battalions of ten at (1000, 1000), facing east, counted as the battle
// set-up counts them.
struct Staff {
    // Division number 3 belongs to the fake army. The recount sets the unit total that strength
    // ratios and the meter are later compared against.
    explicit Staff(int x = 1000, int y = 1000) : division(3, x, y, &army) {
        division.m_facing = 2;
        division.RecountBattalions();
    }
    // Takes a plain function pointer, so only lambdas without captures can be passed. It visits
    // every unit of every battalion in list order.
    void ForUnits(void (*fn)(CUnit*)) {
        for (POSITION bp = division.m_battalions.GetHeadPosition(); bp;) {
            CBattalion* b = division.m_battalions.GetBattalion(bp);
            for (POSITION up = b->m_units.GetHeadPosition(); up;) fn(b->m_units.GetUnit(up));
        }
    }
    // Looks a battalion up by its number. The tests use numbers 0 to 5 and expect a battalion for
    // each number they ask for.
    CBattalion* Battalion(int n) { return division.m_battalions.FindByID(n, FALSE, TRUE); }
    // Steady men: their rating keeps the division's first figure high.
    void Steady() {
        // The division's figures change only through UpdateFigures, which is why it is called
        // after the units are changed.
        ForUnits([](CUnit* u) {
            u->m_morale = 1600;
            u->m_headCount = 200;
        });
        division.UpdateFigures();
    }
    // Two more battalions, as a division that took in others' men.
    void Reinforce() {
        // Battalions 4 and 5 are made at x 1040 and 1050. Each has its division pointer set by
        // hand before it joins the division's list, giving six live battalions.
        for (int i = 4; i < 6; ++i) {
            auto* b = new CBattalion(i, 1000 + 10 * i, 1000, 10, 0, nullptr);
            b->m_division = &division;
            division.m_battalions.AddBattalion(b);
        }
    }
    // A general under a commander of `commanderLevel`, with flag bits
    // `flags`, leadership enough that a full division is never shaken.
    void Lead(int flags, int level = 50, int commanderLevel = 40) {
        // The general's flag bits go in skills[6] and his level in grades[0]. traits[1] is 50 for
        // both him and the commander. The army's commander pointer is set as well, so decisions
        // that weigh the general against the commander find both.
        general.workTableB.skills[6] = int8_t(flags);
        general.workTableB.grades[0] = int8_t(level);
        general.workTableB.traits[1] = 50;
        general.id = 77;
        commander.workTableB.grades[0] = int8_t(commanderLevel);
        commander.workTableB.traits[1] = 50;
        division.m_general = &general;
        army.commander = &commander;
    }
    // Head unit of battalion 1. Tests read it before and after a decision, and the difference is
    // the morale change the decision applied.
    double MoraleOfFirstUnit() {
        POSITION pos = Battalion(1)->m_units.GetHeadPosition();
        return Battalion(1)->m_units.GetUnit(pos)->m_morale;
    }
    CFakeArmy army;
    CDivision division;
    CPerson general, commander;
};

// A steady division is run for 500 ticks with no general and must never take order 256. A shaken
// one, with morale 300 and head count 5, is first checked to sit under a first figure of 1200. It
// is then run until it takes 256 or 500 ticks pass.
TEST(DivisionBehaviour, AShakenDepletedDivisionRetreatsAndASteadyOneStands) {
    {
        Staff steady;
        steady.ForUnits([](CUnit* u) { u->m_morale = 1600; });
        steady.division.UpdateFigures();
        // Without a general to lead it the division weighs its chances
        // every tick, but steady men never give up the field.
        for (int t = 0; t < 500; ++t) steady.division.UpdateBehaviour();
        EXPECT_NE(steady.division.m_order.m_type, 256);
    }
    Staff shaken;
    shaken.ForUnits([](CUnit* u) {
        u->m_morale = 300;
        u->m_headCount = 5;
    });
    shaken.division.UpdateFigures();
    ASSERT_LT(shaken.division.m_strength1, 1200);
    int tick = 0;
    while (tick < 500 && shaken.division.m_order.m_type != 256) {
        shaken.division.UpdateBehaviour();
        ++tick;
    }
    ASSERT_EQ(shaken.division.m_order.m_type, 256) << "it gave up the field";
    // The retreat target is x −1000 with a y inside 1 to 1999, and the division is marked busy.
    EXPECT_EQ(shaken.division.m_order.m_x, -1000) << "off the west edge behind an east-facing army";
    EXPECT_GE(shaken.division.m_order.m_y, 1);
    EXPECT_LE(shaken.division.m_order.m_y, 1999);
    EXPECT_EQ(shaken.division.m_busy, 1);
    // Retreating, it decides nothing more.
    int before = RandCallCount;
    shaken.division.UpdateBehaviour();
    EXPECT_EQ(RandCallCount, before);
}

// Each row marks which of the first three battalions are in contact. sent is the one expected to
// move, and toward is the battalion it helps. For example, with 0 and 1 fighting, battalion 2 goes
// to 0 rather than to its neighbour 1. With only 2 fighting, nobody goes.
TEST(DivisionBehaviour, AFreeFrontBattalionGoesToHelpAPressedOne) {
    struct Case {
        bool fighting[3];
        int sent, toward;  // -1: none is sent
    } cases[] = {
        {{false, true, true}, 0, 1},
        {{true, false, false}, 1, 0},
        {{true, true, false}, 2, 0},
        {{true, false, true}, 1, 0},
        {{false, false, true}, -1, -1},
        {{true, true, true}, -1, -1},
    };
    for (const Case& c : cases) {
        Staff staff;
        staff.ForUnits([](CUnit* u) { u->m_morale = 1600; });
        for (int i = 0; i < 4; ++i) {
            CBattalion* b = staff.Battalion(i);
            int k = 0;
            // The units of battalion i stand in a column at x 1000 + 200i, 10 apart in y. State 7
            // is given only to the units of battalions in contact.
            for (POSITION up = b->m_units.GetHeadPosition(); up; ++k) {
                CUnit* u = b->m_units.GetUnit(up);
                u->SetPosition(1000 + 200 * i, 1000 + 10 * k);
                if (i < 3 && c.fighting[i]) u->m_state = 7;
            }
            b->m_contact = i < 3 && c.fighting[i];
        }
        staff.division.m_order.m_type = 2;  // holding after an attack
        staff.division.m_idle = 1;
        staff.division.UpdateFigures();
        // One decision pass settles it, because the division then sets m_contactFlag and does not
        // look again while contact lasts.
        staff.division.UpdateBehaviour();
        for (int i = 0; i < 3; ++i) {
            const CBattalion* b = staff.Battalion(i);
            if (i != c.sent) {
                EXPECT_NE(b->m_action.m_type, 2) << "battalion " << i << " stays";
                EXPECT_EQ(b->m_flankSent, 0) << "battalion " << i;
                continue;
            }
            EXPECT_EQ(b->m_action.m_type, 2) << "battalion " << i << " attacks";
            EXPECT_EQ(b->m_flankSent, 1) << "battalion " << i << " is marked as sent by its division";
            // The point is compared with the helped battalion's unit centre as it stands now. No
            // unit has moved since the order, so the two match.
            EXPECT_EQ(b->m_action.GetPoint(), staff.Battalion(c.toward)->GetUnitCentre());
        }
        // Whether or not a battalion could be spared, the division has
        // looked, and looks again only once contact is lost.
        EXPECT_EQ(staff.division.m_contactFlag, 1);
    }
}


// The first row meets every condition. Each other row breaks one of them, and the stand must then
// not happen.
TEST(DivisionBehaviour, ARearGuardNeedsAStrongDivisionABudgetAndAGeneralWhoWouldHold) {
    struct Case {
        const char* what;
        int number = 3;
        bool reinforced = true;  // more than five live battalions
        int budget = 1;
        bool opening = false;
        int headCount = 200;
        int flags = 8;
        bool stands;
    } cases[] = {
        {"a strong division", 3, true, 1, false, 200, 8, true},
        {"the commander's division", 0, true, 1, false, 200, 8, false},
        {"four battalions", 3, false, 1, false, 200, 8, false},
        {"no rear guards left", 3, true, 0, false, 200, 8, false},
        {"before the battle has begun", 3, true, 1, true, 200, 8, false},
        {"a worn lead unit", 3, true, 1, false, 150, 8, false},
        {"a general who would not hold", 3, true, 1, false, 200, 16, false},
    };
    for (const Case& c : cases) {
        Staff staff;
        staff.division.m_number = c.number;
        if (c.reinforced) staff.Reinforce();
        staff.Steady();
        // The row's head count goes on battalion 0's lead unit. 150 is worn enough to rule the
        // stand out.
        staff.Battalion(0)->GetLeadUnit(TRUE, FALSE, TRUE)->m_headCount = c.headCount;
        // Flag 8 is the general who would hold and flag 16 the one who would not, both at level
        // 30.
        staff.Lead(c.flags, 30);
        staff.army.budgets.rearGuards = c.budget;
        staff.army.figures.opening = c.opening;
        // With control and acknowledge both set, the army is handled as the player's.
        staff.army.figures.control = staff.army.figures.acknowledge = true;
        const double before = staff.MoraleOfFirstUnit();
        // The expected gain is the morale rule's change for 30 × 30 = 900, applied to battalion
        // 1's head unit before the decision.
        const double stand = MoraleRuleChange(*staff.Battalion(1)->m_units.GetHead(), 30 * 30.0);
        staff.division.UpdateBehaviour();
        EXPECT_EQ(staff.division.m_moraleEvent, c.stands ? 1 : 0) << c.what;
        // A rear guard is paid for from the budget only when it is made, and it is then reported
        // as message 27 paired with the division's number.
        EXPECT_EQ(staff.army.budgets.rearGuards, c.budget - (c.stands ? 1 : 0)) << c.what;
        EXPECT_DOUBLE_EQ(staff.MoraleOfFirstUnit() - before, c.stands ? stand : 0.0) << c.what;
        const bool told = !staff.army.messages.empty() && staff.army.messages[0] == std::make_pair(27, c.number);
        EXPECT_EQ(told, c.stands) << c.what;
    }
}

TEST(DivisionBehaviour, AShakenDivisionMakesItsStandOnlyWhileTheArmyHasStandsLeft) {
    struct Case {
        const char* what;
        int number = 3;
        bool control = true;
        int stands = 1;
        int flags = 16;
        bool holds;
    } cases[] = {
        {"a player's general who refuses to retreat", 3, true, 1, 16, true},
        {"no stands left", 3, true, 0, 16, false},
        {"the computer's army", 3, false, 1, 16, false},
        {"the commander's division", 0, true, 1, 16, false},
        {"a general without the will", 3, true, 1, 8, false},
    };
    for (const Case& c : cases) {
        Staff staff;
        staff.division.m_number = c.number;
        // The default level of 50 applies. Flag 16 is the general who refuses to retreat, and flag
        // 8 is one without the will.
        staff.Lead(c.flags);
        staff.army.budgets.noRetreats = c.stands;
        staff.army.figures.control = staff.army.figures.acknowledge = c.control;
        staff.ForUnits([](CUnit* u) {
            u->m_morale = 300;
            u->m_headCount = 5;
        });
        staff.division.UpdateFigures();
        ASSERT_LT(staff.division.m_strength1, 1200);
        const double before = staff.MoraleOfFirstUnit();
        // The stand's expected gain is the rule's change for 50 × 20 = 1000, on battalion 1's head
        // unit.
        const double stand = MoraleRuleChange(*staff.Battalion(1)->m_units.GetHead(), 50 * 20.0);
        int tick = 0;
        // The loop runs up to 2000 ticks and stops at the first morale event or retreat.
        while (tick++ < 2000 && !staff.division.m_moraleEvent && staff.division.m_order.m_type != 256)
            staff.division.UpdateBehaviour();
        if (c.holds) {
            EXPECT_EQ(staff.division.m_moraleEvent, 1) << c.what;
            EXPECT_NE(staff.division.m_order.m_type, 256) << c.what;
            EXPECT_EQ(staff.army.budgets.noRetreats, 0) << c.what;
            EXPECT_DOUBLE_EQ(staff.MoraleOfFirstUnit() - before, stand) << c.what;
            ASSERT_EQ(staff.army.messages.size(), 1u) << c.what;
            EXPECT_EQ(staff.army.messages[0].first, 28) << c.what;
            // A stand is made once: the next time the men falter they go.
            staff.ForUnits([](CUnit* u) { u->m_morale = 300; });
            staff.division.UpdateFigures();
            while (tick++ < 4000 && staff.division.m_order.m_type != 256) staff.division.UpdateBehaviour();
        } else {
            EXPECT_EQ(staff.division.m_moraleEvent, 0) << c.what;
            EXPECT_TRUE(staff.army.messages.empty()) << c.what;
            EXPECT_EQ(staff.army.budgets.noRetreats, c.stands) << c.what;
        }
        EXPECT_EQ(staff.division.m_order.m_type, 256) << c.what << ": it gives up the field in the end";
    }
}

TEST(DivisionBehaviour, TheChanceOfGivingUpGrowsAsTheDivisionThinsAndTheArmyWeakens) {
    struct Case {
        double r;
        int commanderLevel;  // the general's level is 50
        float morale;
        int chance;
    } cases[] = {
        {0.5, 40, 0.8f, 60}, {0.5, 50, 0.8f, 30}, {0.5, 60, 1.0f, 30},
        {0.69, 40, 0.8f, 41}, {0.5, 40, 0.5f, 90}, {0.2, 50, 0.7f, 70},
    };
    for (const Case& c : cases) {
        Staff staff;
        staff.Lead(1, 50, c.commanderLevel);
        staff.army.figures.morale = c.morale;
        EXPECT_EQ(staff.division.GetSelfRetreatChance(c.r), c.chance)
            << "r " << c.r << " commander " << c.commanderLevel << " morale " << c.morale;
    }
}

namespace {

// Four battalions at (1500, 1000) that have lost half their men, under a
// general of the given base attribute, in a player's army that stands
// poorly.
struct Thinned : Staff {
    // Every battalion is left with 5 live units of 10, which later tests check as a strength ratio
    // of 0.5. The base attribute goes in skills[0], army morale is 0.3, and the grid is attached
    // so the regroup search can see the units placed on it.
    explicit Thinned(int base) {
        division.SetPosition(1500, 1000);
        Steady();
        Lead(1);
        general.workTableB.skills[0] = int8_t(base);
        army.figures.control = army.figures.acknowledge = true;
        army.figures.morale = 0.3f;
        for (POSITION pos = division.m_battalions.GetHeadPosition(); pos;)
            division.m_battalions.GetBattalion(pos)->m_liveUnits = 5;
        division.m_grid = &grid;
    }
    // The grid is emptied here. Any units a test placed in it belong to that test's own storage.
    ~Thinned() { grid.RemoveAll(); }
    CBattleGrid grid;
};

}  // namespace

TEST(DivisionBehaviour, AThinnedPlayerDivisionRetreatsOrRegroupsOfItsOwnAccordOnce) {
    {
        // With base 60, the thinned division gives up the field. The retreat is spent, the regroup
        // is kept, and message 26 is sent.
        Thinned retreating(60);
        for (int t = 0; t < 50 && !retreating.division.m_moraleEvent; ++t) retreating.division.UpdateBehaviour();
        EXPECT_EQ(retreating.division.m_order.m_type, 256);
        EXPECT_EQ(retreating.army.budgets.selfRetreats, 0);
        EXPECT_EQ(retreating.army.budgets.selfRegroups, 1);
        ASSERT_EQ(retreating.army.messages.size(), 1u);
        EXPECT_EQ(retreating.army.messages[0].first, 26);
    }
    // A general of 90 or more never gives up the field: he regroups behind
    // his line instead, and his men lose heart.
    Thinned regrouping(90);
    // With base 90, the division regroups at (700, 1000), which is 1500 − 800. It holds the order
    // busy for 300 ticks with m_turn set. Its men lose what the rule gives for −1000. The regroup
    // is spent and message 25 is sent.
    const double before = regrouping.MoraleOfFirstUnit();
    const double heart = MoraleRuleChange(*regrouping.Battalion(1)->m_units.GetHead(), -1000.0);
    for (int t = 0; t < 50 && !regrouping.division.m_moraleEvent; ++t) regrouping.division.UpdateBehaviour();
    EXPECT_EQ(regrouping.division.m_order.m_type, 64);
    EXPECT_EQ(regrouping.division.m_order.GetPoint(), CPoint(700, 1000)) << "800 behind an east-facing army";
    EXPECT_EQ(regrouping.division.m_busyTimer, 300);
    EXPECT_EQ(regrouping.division.m_turn, 1);
    EXPECT_DOUBLE_EQ(regrouping.MoraleOfFirstUnit() - before, heart);
    EXPECT_LT(heart, -500.0);
    EXPECT_EQ(regrouping.army.budgets.selfRetreats, 1);
    EXPECT_EQ(regrouping.army.budgets.selfRegroups, 0);
    ASSERT_EQ(regrouping.army.messages.size(), 1u);
    EXPECT_EQ(regrouping.army.messages[0].first, 25);
    // One event a battle: the division decides nothing more of the kind.
    regrouping.division.m_turn = 0;
    for (int t = 0; t < 50; ++t) regrouping.division.UpdateBehaviour();
    EXPECT_EQ(regrouping.army.messages.size(), 1u);
    EXPECT_EQ(regrouping.army.budgets.selfRetreats, 1);
    EXPECT_NE(regrouping.division.m_order.m_type, 256);
}

// A regroup that cannot happen is neither told nor paid for: on its army's
// own ground the thinned division stays, its men keep heart and the army
// its regroup; once off that ground it regroups, and says so.
TEST(DivisionBehaviour, ASelfRegroupRefusedOnTheArmysOwnGroundCostsNothing) {
    // The home rectangle reaches x 1600, so it takes in the division at 1500. The regroup is then
    // refused: no message, no budget spent and no morale lost.
    Thinned staff(90);
    staff.army.figures.homeRects[1] = CRect(0, 0, 1600, 2000);
    const double before = staff.MoraleOfFirstUnit();
    for (int t = 0; t < 50; ++t) staff.division.UpdateBehaviour();
    EXPECT_TRUE(staff.army.messages.empty());
    EXPECT_EQ(staff.army.budgets.selfRegroups, 1);
    EXPECT_EQ(staff.division.m_moraleEvent, 0);
    EXPECT_DOUBLE_EQ(staff.MoraleOfFirstUnit(), before);
    EXPECT_NE(staff.division.m_order.m_type, 64);

    // Narrowed to x 1000, the home no longer takes in the division, so it regroups, pays the
    // budget, says so and loses heart.
    staff.army.figures.homeRects[1] = CRect(0, 0, 1000, 2000);
    for (int t = 0; t < 50 && !staff.division.m_moraleEvent; ++t) staff.division.UpdateBehaviour();
    EXPECT_EQ(staff.division.m_order.m_type, 64);
    EXPECT_EQ(staff.army.budgets.selfRegroups, 0);
    ASSERT_EQ(staff.army.messages.size(), 1u);
    EXPECT_EQ(staff.army.messages[0].first, 25);
    EXPECT_LT(staff.MoraleOfFirstUnit(), before);
}

// The leadership that steadies a division is the generals' figure out of
// 100: a division that has lost half its men, in an army that is losing,
// falls back to regroup although it still has men, while the same
// division in an army holding its own stays.
TEST(DivisionBehaviour, AHalvedDivisionOfALosingArmyFallsBackToRegroup) {
    for (bool losing : {true, false}) {
        // Flags are cleared and the experience is set to 20. The army strength is 100 against 200
        // for the losing army and 300 against 200 for the one holding its own.
        Thinned staff(60);
        staff.Lead(0);
        staff.general.workTableB.experience = 20;
        staff.army.figures.control = staff.army.figures.acknowledge = false;
        staff.army.figures.morale = 1.0f;
        staff.army.figures.strength = losing ? 100.0 : 300.0;
        staff.army.figures.opposingStrength = 200.0;
        // Stout men who would never give up the field in the low-strength
        // draw, with spirits low enough that a regroup may be called.
        staff.ForUnits([](CUnit* u) {
            u->m_morale = 700;
            u->m_headCount = 600;
        });
        staff.division.UpdateFigures();
        // The first and third figures and the half-strength ratio are checked first, so a failure
        // in the set-up shows here rather than in the regroup check.
        ASSERT_LT(staff.division.m_strength1, 1000);
        ASSERT_GE(staff.division.m_strength3, 300);
        ASSERT_DOUBLE_EQ(staff.division.GetStrengthRatio(FALSE), 0.5);
        EXPECT_DOUBLE_EQ(staff.division.GetLeadership(), 0.5);
        // Only the losing army's division is expected to take order 64, and neither may retreat.
        for (int t = 0; t < 300 && staff.division.m_order.m_type != 64; ++t) staff.division.UpdateBehaviour();
        EXPECT_EQ(staff.division.m_order.m_type == 64, losing) << (losing ? "losing" : "holding");
        EXPECT_NE(staff.division.m_order.m_type, 256);
    }
}

// Facing east, the regroup point is normally 800 behind: 1500 − 800 = 700. From x 500 it becomes
// 100 rather than −300. An enemy at 700 moves it to 1100. Enemies behind send it to the rear left,
// at y 700. With friends at the division it stays put, and with an enemy behind and no friends
// nothing is found.
TEST(DivisionBehaviour, TheRegroupPointLiesBehindTheDivisionAwayFromTheEnemy) {
    struct Case {
        const char* what;
        CPoint at;
        std::vector<CPoint> enemies, friends;
        bool found;
        CPoint point;
    } cases[] = {
        {"no enemy near", {1500, 1000}, {}, {}, true, {700, 1000}},
        {"near the army's edge", {500, 150}, {}, {}, true, {100, 150}},
        {"an enemy 800 behind", {1500, 1000}, {{700, 1000}}, {}, true, {1100, 1000}},
        {"enemies behind, none to the rear left", {1500, 1000}, {{1500, 1000}, {1100, 1000}, {1100, 1010}}, {},
         true, {1200, 700}},
        {"enemies behind and to the rear left", {1500, 1000}, {{1100, 1000}, {1200, 700}}, {{1500, 1000}, {1510, 1000}},
         true, {1500, 1000}},
        {"an enemy behind and no friends", {1500, 1000}, {{1100, 1000}}, {}, false, {}},
    };
    for (const Case& c : cases) {
        Thinned staff(60);
        staff.division.SetPosition(c.at.x, c.at.y);
        std::vector<std::unique_ptr<CUnit>> units;
        // Each unit is made on the grid for the given side, with a 10-by-10 occupied box around
        // its point, and added to the grid. Side 1 is used for enemies and 0 for friends.
        auto place = [&](CPoint p, int side) {
            units.push_back(std::make_unique<CUnit>(0, &staff.grid, side, p.x, p.y));
            units.back()->m_armyId = side;
            units.back()->m_rcOccupied = CRect(p.x - 5, p.y - 5, p.x + 5, p.y + 5);
            staff.grid.AddElement(units.back().get());
        };
        for (CPoint p : c.enemies) place(p, 1);
        for (CPoint p : c.friends) place(p, 0);
        // Starts at (−1, −1), so a found point cannot be mistaken for what p held before the call.
        CPoint p(-1, -1);
        EXPECT_EQ(staff.division.FindRegroupPoint(p), c.found ? TRUE : FALSE) << c.what;
        if (c.found) { EXPECT_EQ(p, c.point) << c.what; }
        // The grid is emptied before the units vector is destroyed at the end of the iteration.
        staff.grid.RemoveAll();
    }
}

// A busy timer of 1 stands for the row "within 300 ticks of the last regroup". The home rectangles
// match those of the self-regroup test.
TEST(DivisionBehaviour, ARegroupIsRefusedSoonAfterTheLastOneAndAtHome) {
    struct Case {
        const char* what;
        int busyTimer;
        CRect home;
        bool turn;
        bool regroups;
    } cases[] = {
        {"free to regroup", 0, CRect(0, 0, 1000, 2000), false, true},
        {"within 300 ticks of the last", 1, CRect(0, 0, 1000, 2000), false, false},
        {"inside the army's home", 0, CRect(0, 0, 1600, 2000), false, false},
        {"turning already", 0, CRect(0, 0, 1000, 2000), true, false},
    };
    for (const Case& c : cases) {
        Thinned staff(60);
        staff.division.m_busyTimer = c.busyTimer;
        staff.army.figures.homeRects[1] = c.home;
        staff.division.m_turn = c.turn;
        staff.division.Regroup(-1000, -1000);
        EXPECT_EQ(staff.division.m_order.m_type == 64, c.regroups) << c.what;
    }
}

namespace {

// `enemies` and `friends` standing in one part of a zone of the division.
void Crowd(CDivision& d, int zone, int part, int enemies, int friends) {
    // Units of battalion 0 are reused. After ten, the scan wraps to the head, so one unit can
    // appear several times in a zone list. List 0 of m_zoneUnits takes the enemies and list 1 the
    // friends.
    CBattalion* b = d.m_battalions.FindByID(0, FALSE, TRUE);
    POSITION pos = b->m_units.GetHeadPosition();
    for (int i = 0; i < enemies + friends; ++i) {
        if (!pos) pos = b->m_units.GetHeadPosition();
        CUnit* u = b->m_units.GetUnit(pos);
        d.m_zoneUnits[i < enemies ? 0 : 1][zone][part].AddTail(u);
    }
}

}  // namespace

// Enemies are split across parts 0 and 2 of zone 1, and friends all go in part 0. Three enemies
// press the zone. 35 friends do not lift it but 36 do. With 15 enemies the line lies between 70
// and 71 friends.
TEST(DivisionBehaviour, AZoneIsPressedByThreeEnemiesUnlessFriendsCrowdIt) {
    struct Case {
        int enemies, friends;
        bool pressed;
    } cases[] = {{2, 0, false}, {3, 0, true}, {3, 35, true}, {3, 36, false}, {15, 70, true}, {15, 71, false}};
    for (const Case& c : cases) {
        Staff staff;
        Crowd(staff.division, 1, 0, c.enemies / 2, c.friends);
        Crowd(staff.division, 1, 2, c.enemies - c.enemies / 2, 0);
        EXPECT_EQ(staff.division.IsZonePressed(1), c.pressed ? TRUE : FALSE) << c.enemies << " " << c.friends;
        // The zone lists are cleared before the Staff, whose battalions own the units, is
        // destroyed.
        for (auto& group : staff.division.m_zoneUnits)
            for (auto& zone : group)
                for (auto& list : zone) list.RemoveAll(FALSE);
    }
}

// Each row sets the division's type, its standing order, the zone under pressure and its second
// figure. It then expects the order taken, or −1 for none, and the resend flag.
TEST(DivisionBehaviour, AStandingOrderAnswersPressureOnItsZones) {
    struct Case {
        const char* what;
        int type, standing, zone, strength2;
        int order;  // the order the division takes; -1: none
        BYTE resend;
    } cases[] = {
        {"foot under 8 fall back", 0, 8, 1, 0, 16, 1},
        {"fresh foot under 8 defend", 0, 8, 1, 3000, 512, 0},
        {"foot under 8, pressed ahead only", 0, 8, 0, 0, -1, 0},
        {"archers under 2048 charge the far front", 2, 2048, 3, 0, 2, 1},
        {"archers under 8 keep their orders", 2, 8, 1, 0, -1, 0},
        {"a division of no type", -1, 8, 1, 0, -1, 0},
    };
    for (const Case& c : cases) {
        Staff staff;
        staff.division.m_type = c.type;
        staff.division.m_order.m_type = c.standing;
        staff.division.m_strength2 = c.strength2;
        // Sets up the zones. Part 2 of zone 3 is read later as the attack target.
        staff.division.SetPerimiters(CRect());
        // Seven enemies over parts 2 and 0 of the row's zone, enough to press it.
        Crowd(staff.division, c.zone, 2, 4, 0);
        Crowd(staff.division, c.zone, 0, 3, 0);
        staff.division.ReactToPressure();
        const CObjective& o = staff.division.m_order;
        if (c.order < 0) {
            EXPECT_EQ(o.m_type, c.standing) << c.what;
            EXPECT_EQ(staff.division.m_busy, 0) << c.what;
        } else {
            EXPECT_EQ(o.m_type, c.order) << c.what;
            EXPECT_EQ(staff.division.m_resend, c.resend) << c.what;
        }
        // A defence is taken on the division's own spot, an attack on the centre of part 2 of zone
        // 3, and a fall back west of x 1000.
        if (c.order == 512) { EXPECT_EQ(o.GetPoint(), CPoint(1000, 1000)) << c.what; }
        if (c.order == 2) { EXPECT_EQ(o.GetPoint(), staff.division.m_zones[3][2].CenterPoint()) << c.what; }
        if (c.order == 16) { EXPECT_LT(o.m_x, 1000) << c.what << ": behind an east-facing division"; }
        // Busy with a move or an attack, the division gives no other.
        if (c.order == 16 || c.order == 2) {
            // After a fall back or an attack the division is busy. The standing order is restored
            // and reacting again must leave it alone.
            EXPECT_EQ(staff.division.m_busy, 1) << c.what;
            staff.division.m_order.m_type = c.standing;
            staff.division.ReactToPressure();
            EXPECT_EQ(staff.division.m_order.m_type, c.standing) << c.what;
        }
        for (auto& group : staff.division.m_zoneUnits)
            for (auto& zone : group)
                for (auto& list : zone) list.RemoveAll(FALSE);
    }
}

TEST(DivisionBehaviour, UnderOrder1024APressedDivisionHoldsForAWhileThenFallsBackToDefend) {
    for (int type : {0, 2}) {
        // Foot, type 0, hold for 60 reactions and archers, type 2, for 10. The counter rises once
        // a reaction. The next reaction resets it to −1, switches to order 512 at the spot the
        // action moved to, and clears resend.
        const int limit = type == 0 ? 60 : 10;
        Staff staff;
        staff.division.m_type = type;
        staff.division.m_order.m_type = 1024;
        staff.division.SetPerimiters(CRect());
        Crowd(staff.division, 1, 1, 3, 0);
        for (int t = 0; t < limit; ++t) staff.division.ReactToPressure();
        EXPECT_EQ(staff.division.m_contactCounter, limit);
        EXPECT_EQ(staff.division.m_order.m_type, 1024);
        staff.division.ReactToPressure();
        EXPECT_EQ(staff.division.m_contactCounter, -1);
        EXPECT_EQ(staff.division.m_order.m_type, 512);
        EXPECT_EQ(staff.division.m_order.m_x, staff.division.m_action.m_x) << "it moved off to fall back";
        EXPECT_EQ(staff.division.m_resend, 0);
        for (auto& list : staff.division.m_zoneUnits[0][1]) list.RemoveAll(FALSE);
    }
}

TEST(DivisionBehaviour, AFallBackOfAnEastFacingArmyNeverLeavesTheField) {
    for (int facing : {2, 6}) {
        // At x 300 facing 2 the fall back goes to 450, and at x 2650 facing 6 it goes to 2550.
        // Neither leaves the field, and both are marked for resend and busy.
        Staff staff(facing == 2 ? 300 : 2650);
        staff.army.conditions.facing = facing;
        staff.division.m_facing = facing;
        staff.division.FallBack(TRUE, 3.0);
        EXPECT_EQ(staff.division.m_order.m_type, 16);
        EXPECT_EQ(staff.division.m_order.m_x, facing == 2 ? 450 : 2550);
        EXPECT_EQ(staff.division.m_resend, 1);
        EXPECT_EQ(staff.division.m_busy, 1);
    }
    // Pushed away from its order's target, a division's rear may lie
    // beyond the edge of the field: the fall back stops at the edge.
    Staff staff(1000, 400);
    // The order's target lies at y 1600, so the rear of the division at y 400 lies toward y below
    // 0, and the fall back stops at 0.
    staff.division.m_order = CObjective(1024, 1000, 1600, 1, 2);
    staff.division.FallBack(FALSE, 3.0);
    EXPECT_EQ(staff.division.m_order.m_type, 16);
    EXPECT_EQ(staff.division.m_order.m_y, 0);
}

namespace {

// Number 1 links to number 2 and maps 3: the spearmen close up in 2, the
// archers in 3.
class CClosingFormations : public IDivFormationList {
public:
    // Slots stand in a column at x 0, spread apart in y, with slot 1 at 0. The slot code repeats
    // the facing, the slot value is 10 plus the slot, and every mapped lookup gives `mapped`.
    struct Formation : IDivFormation {
        Formation(int n, int link, int mapped, int spread) : number(n), link(link), mapped(mapped), spread(spread) {}
        int GetNumber() const override { return number; }
        CPoint GetSlotPoint(int slot, int) const override { return CPoint(0, (slot - 1) * spread); }
        int GetSlotCode(int, int facing) const override { return facing; }
        int GetSlotValue(int slot) const override { return 10 + slot; }
        int LookupMappedID(int) const override { return mapped; }
        int GetLinkID() const override { return link; }
        int number, link, mapped, spread;
    };
    // Searches the three formations by number. The const_cast is needed because the method is
    // const but returns a non-const pointer.
    IDivFormation* FindByID(int id) const override {
        for (const Formation* f : {&open, &close, &ring})
            if (f->number == id) return const_cast<Formation*>(f);
        return nullptr;
    }
    // Open has a spread of 100, links to 2 and maps to 3. Close has 40 and ring has 20, and
    // neither links nor maps.
    Formation open{1, 2, 3, 100}, close{2, 0, 0, 40}, ring{3, 0, 0, 20};
};

}  // namespace

// Type 3 closes up into formation 2 at a spread of 40, and type 2 into formation 3 at 20. The
// action sets the code: 512 gives 8, 128 gives 2048 and 1 gives 4. Battalion i takes slot i: point
// (1000, 1000 + (i − 1) × spread), target id 10 + i.
TEST(DivisionBehaviour, AThreatenedDivisionClosesUpInItsStepFormationAtMostOnceIn200Ticks) {
    struct Case {
        int type, action, code, spread;
    } cases[] = {{3, 512, 8, 40}, {3, 128, 2048, 40}, {2, 512, 8, 20}, {2, 1, 4, 20}};
    for (const Case& c : cases) {
        Staff staff;
        CClosingFormations formations;
        staff.division.m_formationList = &formations;
        staff.division.m_formation = &formations.open;
        staff.division.m_type = c.type;
        staff.division.m_action.m_type = c.action;
        staff.division.m_action.m_x = 1000, staff.division.m_action.m_y = 1000, staff.division.m_action.m_facing = 2;
        staff.division.CloseDefense(c.type == 3);
        EXPECT_EQ(staff.division.m_formation->GetNumber(), c.spread == 40 ? 2 : 3);
        for (int i = 0; i < 4; ++i) {
            const CBattalion* b = staff.Battalion(i);
            EXPECT_EQ(b->m_action.m_type, c.code) << "battalion " << i;
            EXPECT_EQ(b->m_action.GetPoint(), CPoint(1000, 1000 + (i - 1) * c.spread)) << "battalion " << i;
            EXPECT_EQ(b->m_action.m_targetId, 10 + i);
            EXPECT_EQ(b->m_flankSent, 1) << "battalion " << i;
        }
        EXPECT_EQ(staff.division.m_coolDown, 200);
        EXPECT_EQ(staff.division.m_wait, 0);
        // Again at once: nothing.
        staff.Battalion(0)->ReceiveOrder(new CObjective(2, 500, 500, 1, 2), TRUE);
        staff.division.CloseDefense(c.type == 3);
        EXPECT_EQ(staff.Battalion(0)->m_action.m_type, 2);
    }
    // Mounted archers under a defense close up as soon as the enemy presses
    // their near front, then wait.
    Staff staff;
    CClosingFormations formations;
    staff.division.m_formationList = &formations;
    staff.division.m_formation = &formations.open;
    staff.division.m_type = 2;
    staff.division.m_order.m_type = 512;
    staff.division.m_action.m_type = 512;
    staff.division.m_action.m_x = 1000, staff.division.m_action.m_y = 1000, staff.division.m_action.m_facing = 2;
    staff.division.SetPerimiters(CRect());
    // Three enemies in part 1 of zone 0 are enough for mounted archers defending under 512. They
    // close up with code 8 and then wait 20.
    Crowd(staff.division, 0, 1, 3, 0);
    staff.division.ReactToPressure();
    EXPECT_EQ(staff.Battalion(1)->m_action.m_type, 8);
    EXPECT_EQ(staff.division.m_coolDown, 200);
    EXPECT_EQ(staff.division.m_wait, 20);
    for (auto& list : staff.division.m_zoneUnits[0][0]) list.RemoveAll(FALSE);
}

// A step places the battalions in the formation the step calls for: the
// one linked to the current formation for an attack, the one it maps for
// the division's kind for a stand, the step's own for a retreat. An order
// gives each battalion its post in that formation, with its ground.
TEST(DivisionOrders, AStepPlacesTheBattalionsInTheFormationItCallsFor) {
    // An attack or all-out action uses formation 2 at a spread of 40. A stand or defence uses
    // formation 3 at 20. A retreat keeps formation 1 at 100. The battalions' division-order flag
    // stays 0 only for the stand.
    struct Case {
        const char* what;
        int action, code, spread;
        BYTE divisionOrder;
    } cases[] = {
        {"all out, in the formation in use: the linked one", 1, 4, 40, 1},
        {"an attack: the linked one", 2, 2, 40, 1},
        {"a stand: the mapped one", 128, 2048, 20, 0},
        {"a defence: the mapped one", 512, 8, 20, 1},
        {"a retreat: its own", 256, 4096, 100, 1},
    };
    for (const Case& c : cases) {
        Staff staff;
        CClosingFormations formations;
        staff.division.m_formationList = &formations;
        staff.division.m_formation = &formations.open;
        staff.division.m_action = CAction();
        staff.division.m_action.m_type = c.action;
        staff.division.m_action.m_targetId = 1;
        staff.division.m_action.m_x = 1000, staff.division.m_action.m_y = 1000, staff.division.m_action.m_facing = 2;
        staff.division.PlaceBattalions(TRUE);
        for (int i = 0; i < 4; ++i) {
            const CBattalion* b = staff.Battalion(i);
            EXPECT_EQ(b->m_standingOrder.m_type, c.code) << c.what;
            EXPECT_EQ(b->m_standingOrder.GetPoint(), CPoint(1000, 1000 + (i - 1) * c.spread)) << c.what << " " << i;
            EXPECT_EQ(b->m_divisionOrder, c.divisionOrder) << c.what;
        }
    }
    Staff staff;
    CClosingFormations formations;
    staff.division.m_formationList = &formations;
    staff.division.m_formation = &formations.close;
    CObjective stand(128, 1500, 1000, 1, 2);
    staff.division.m_order = stand;
    // Preparing the stand returns the division to formation 1, and posts are laid out in ring at a
    // spread of 20. Each post carries a non-empty ground rectangle in extra1 to extra4, centred on
    // the post's point.
    staff.division.PrepareOrder(stand);
    EXPECT_EQ(staff.division.m_formation, &formations.open) << "the order's formation is the current one";
    for (int i = 0; i < 4; ++i) {
        const CObjective& post = staff.Battalion(i)->m_standingOrder;
        EXPECT_EQ(post.m_type, 2048);
        EXPECT_EQ(post.GetPoint(), CPoint(1500, 1000 + (i - 1) * 20)) << "battalion " << i;
        EXPECT_EQ(post.m_targetId, 10 + i);
        const CRect ground(post.m_extra1, post.m_extra2, post.m_extra3, post.m_extra4);
        EXPECT_FALSE(ground.IsRectEmpty()) << "battalion " << i;
        EXPECT_EQ(ground.CenterPoint(), post.GetPoint());
    }
}

// A retreat marches in column with its first battalion at the rear of the
// column: behind the target, not before it.
TEST(DivisionOrders, ARetreatMarchesInColumnWithTheFirstBattalionBehind) {
    Staff staff;
    staff.division.m_action = CAction();
    staff.division.m_action.m_type = 256;
    staff.division.m_action.m_x = 1000, staff.division.m_action.m_y = 600, staff.division.m_action.m_facing = 0;
    // With facing 0 and a target of (1000, 600), battalion 0 goes to y 690 and battalion 3 to 510.
    // Battalion 1 is set off to the side at x 910.
    staff.division.MarchAlongRoute(TRUE);
    EXPECT_EQ(staff.Battalion(0)->m_standingOrder.GetPoint(), CPoint(1000, 690));
    EXPECT_EQ(staff.Battalion(3)->m_standingOrder.GetPoint(), CPoint(1000, 510));
    EXPECT_EQ(staff.Battalion(1)->m_standingOrder.GetPoint(), CPoint(910, 600));
}

namespace {

// An army whose tick and opposing army the test sets.
class CTickingArmy : public CFakeArmy {
public:
    // The tick and the opposing army are whatever the test sets, so history drops and arrival
    // messages can be driven directly.
    int GetTick() const override { return tick; }
    IBattleArmy* GetOpposingArmy() const override { return opposing; }
    int tick = 0;
    IBattleArmy* opposing = nullptr;
};

}  // namespace

TEST(DivisionBehaviour, ADetachmentAnnouncesItsArrivalToTheRightPlayer) {
    // Each row sets whether the army acknowledges, whether it is a reinforcement, its side mode,
    // whether the men are fresh, whether an arrival was already announced, and the opponent's mode
    // and entry. It then expects a message number or −1, whether it goes to the opponent, whether
    // the detachment comes, and the announced flag afterwards.
    struct Case {
        bool ack, reinforced;
        int mode;
        bool fresh, announced;
        int opposingMode;
        bool opposingEntry;
        int message;  // -1: none
        bool toOpponent, comes, nowAnnounced;
    } cases[] = {
        {false, true, 0, true, false, 0, false, 3, true, true, false},
        {false, true, 0, false, false, 0, false, -1, false, false, false},
        {false, true, 1, true, false, 0, true, 1, true, false, true},
        {false, true, 1, true, false, 1, true, -1, false, false, false},
        {true, false, 0, true, false, 0, false, 2, false, false, true},
        {true, false, 0, true, true, 0, false, -1, false, false, true},
        {true, false, 1, true, false, 0, false, 6, false, false, true},
        {true, false, 1, true, false, 1, false, 7, false, false, true},
        {true, true, 0, true, false, 0, false, 0, false, true, false},
        {true, true, 0, false, false, 0, false, 8, false, false, false},
        {true, true, 1, true, false, 0, false, 5, false, false, true},
        {true, true, 1, true, false, 0, true, 4, false, false, true},
        {true, true, 2, true, false, 0, false, -1, false, true, false},
        {false, false, 2, true, false, 0, false, -1, false, false, false},
    };
    for (const Case& c : cases) {
        CTickingArmy army, opposing;
        army.opposing = &opposing;
        // Number 12 with a countdown of 1, so a single Tick decides whether it arrives.
        CDivision detachment(12, 1000, 1000, &army);
        detachment.RecountBattalions();
        CPerson general;
        general.id = 41;
        detachment.m_general = &general;
        for (POSITION bp = detachment.m_battalions.GetHeadPosition(); bp;) {
            CBattalion* b = detachment.m_battalions.GetBattalion(bp);
            for (POSITION up = b->m_units.GetHeadPosition(); up;) {
                CUnit* u = b->m_units.GetUnit(up);
                u->m_morale = c.fresh ? 1600 : 300;
                u->m_headCount = c.fresh ? 200 : 5;
            }
        }
        army.figures.acknowledge = c.ack;
        army.figures.reinforcement = c.reinforced;
        army.figures.sideMode = c.mode;
        army.figures.opposingSideMode = c.opposingMode;
        army.figures.opposingEntry = c.opposingEntry;
        army.budgets.arrivalAnnounced = c.announced;
        army.conditions.detachmentsInPlay = true;
        detachment.m_detachCountdown = 1;
        detachment.Tick();
        const auto& heard = c.toOpponent ? opposing.messages : army.messages;
        const auto& silent = c.toOpponent ? army.messages : opposing.messages;
        EXPECT_TRUE(silent.empty());
        if (c.message < 0) {
            EXPECT_TRUE(heard.empty());
        } else {
            ASSERT_EQ(heard.size(), 1u) << "message " << c.message;
            // A message to the opponent carries 0 as its second value, and one to the own army
            // carries −1.
            EXPECT_EQ(heard[0], std::make_pair(c.message, c.toOpponent ? 0 : -1));
        }
        EXPECT_EQ(army.budgets.arrivalAnnounced, c.nowAnnounced ? 1 : 0) << "message " << c.message;
        // One that does not come waits for good, and never takes the field.
        EXPECT_EQ(detachment.m_detachCountdown, c.comes ? 0 : -1) << "message " << c.message;
        detachment.Tick();
        EXPECT_EQ(detachment.m_detachCountdown, c.comes ? 0 : -1);
        EXPECT_EQ(detachment.GetPosition() != CPoint(1000, 1000), false);
    }
}

TEST(DivisionBehaviour, APlayersDivisionForgetsItsOldestHistoryEvery40Ticks) {
    struct Case {
        bool control;
        int tick;
        int left;
    } cases[] = {{true, 40, 1}, {true, 80, 1}, {true, 41, 2}, {false, 40, 2}};
    // A player's division drops its head entry at ticks 40 and 80 but not at 41. A computer's
    // division keeps both. The newest entry, at the tail, always stays.
    for (const Case& c : cases) {
        CTickingArmy army;
        army.figures.control = c.control;
        army.tick = c.tick;
        CDivision d(2, 1000, 1000, &army);
        int a = 1, b = 2;
        // The entries point at local ints, so the history list is only read and trimmed here and
        // never frees them.
        d.m_history.AddTail(&a);
        d.m_history.AddTail(&b);
        d.DropOldHistory();
        ASSERT_EQ(d.m_history.GetCount(), c.left) << "tick " << c.tick;
        EXPECT_EQ(d.m_history.GetTail(), &b);
    }
}

TEST(DivisionBehaviour, TheMarkersFollowTheDivisionAndItsOrderAndGoWithItsLastBattalion) {
    Staff staff;
    CFakeIcon flag(28, 71), target(20, 20);
    staff.division.m_centreIcon = &flag;
    staff.division.m_targetIcon = &target;
    staff.division.m_order = CObjective(2, 1400, 900, 1, 2);
    // The flag icon, 28 by 71, is placed half its width left of the centre and its full height
    // above, at depth y + 16021. The 20-by-20 target is centred on the order's point at depth y +
    // 16020.
    staff.division.PlaceMarkers();
    EXPECT_EQ(flag.pos, CPoint(1000 - 14, 1000 - 71));
    EXPECT_EQ(flag.depth, 1000 + 16021);
    EXPECT_EQ(target.pos, CPoint(1400 - 10, 900 - 10));
    EXPECT_EQ(target.depth, 900 + 16020);
    EXPECT_TRUE(flag.visible);
    for (POSITION pos = staff.division.m_battalions.GetHeadPosition(); pos;)
        staff.division.m_battalions.GetBattalion(pos)->m_routed = 1;
    // With every battalion routed, both markers are hidden.
    staff.division.PlaceMarkers();
    EXPECT_FALSE(flag.visible);
    EXPECT_FALSE(target.visible);
}

// The kit's generals carry their characters into historical battles: the
// player's divisions under stubborn generals make their stands and those
// under cautious ones give up the field or regroup when thinned. Each
// battle is the catalogue's (its scenario, enemy and battlefield), the
// player's army sent straight across against the computer's. Each such
// decision comes in a few battles in ten, so the test plays eleven battles
// with three seeds each rather than hanging on one battle's draws. The seed
// also draws the player's formation, and how his divisions meet the enemy
// goes with it: seeds 1, 2 and 5 give three different ones.
TEST(DivisionBehaviour, KitGeneralsStandRetreatAndRegroupOfTheirOwnAccordInHistoricalBattles) {
    struct Case {
        int battle;  // the catalogue's number
        const char* scenario;
        const char* enemy;
        uint32_t seed;
    } cases[] = {
        {9, "Sezawa.vmd", "Quarnith", 1}, {9, "Sezawa.vmd", "Quarnith", 2}, {9, "Sezawa.vmd", "Quarnith", 5},
        {10, "Uehara.vmd", "Quarnith", 1}, {10, "Uehara.vmd", "Quarnith", 2}, {10, "Uehara.vmd", "Quarnith", 5},
        {11, "Shiojinitouge.vmd", "Quarnith", 1}, {11, "Shiojinitouge.vmd", "Quarnith", 2}, {11, "Shiojinitouge.vmd", "Quarnith", 5},
        {13, "Temmokuzan.vmd", "Zem", 1}, {13, "Temmokuzan.vmd", "Zem", 2}, {13, "Temmokuzan.vmd", "Zem", 5},
        {14, "Iwadono.vmd", "Wenmarch", 1}, {14, "Iwadono.vmd", "Wenmarch", 2}, {14, "Iwadono.vmd", "Wenmarch", 5},
        {15, "Uedahara.vmd", "Quarnith", 1}, {15, "Uedahara.vmd", "Quarnith", 2}, {15, "Uedahara.vmd", "Quarnith", 5},
        {19, "Katsurao.vmd", "Quarnith", 1}, {19, "Katsurao.vmd", "Quarnith", 2}, {19, "Katsurao.vmd", "Quarnith", 5},
        {23, "Kasugayamajo.vmd", "Karsin", 1}, {23, "Kasugayamajo.vmd", "Karsin", 2}, {23, "Kasugayamajo.vmd", "Karsin", 5},
        {25, "Brenmoor.vmd", "Lask", 1}, {25, "Brenmoor.vmd", "Lask", 2}, {25, "Brenmoor.vmd", "Lask", 5},
        {26, "Mimasetoge.vmd", "Lask", 1}, {26, "Mimasetoge.vmd", "Lask", 2}, {26, "Mimasetoge.vmd", "Lask", 5},
        {29, "Sunpu.vmd", "Dorneth", 1}, {29, "Sunpu.vmd", "Dorneth", 2}, {29, "Sunpu.vmd", "Dorneth", 5},
    };
    int stands = 0, retreats = 0, regroups = 0;
    for (const Case& c : cases) {
        CBattleSetupSpec spec;
        // The battlefield comes from the catalogue's battle. The player is clan 1, and the enemy
        // clan is found by name among kClanNames 1 to 12. Army 0 is set as not run by the
        // computer.
        spec.kitFolder = KitFolder().string();
        spec.battlefieldKey = (const char*)GetBattlefieldKey(CCampaign::getHostileATtackID(c.battle));
        spec.scenario = c.scenario;
        spec.seed = c.seed;
        spec.clans[0] = 1;
        for (int k = 1; k <= 12; ++k)
            if (std::string(kClanNames[k]) == c.enemy) spec.clans[1] = k;
        spec.computer[0] = false;
        CBattleRunner run;
        std::string error;
        ASSERT_TRUE(run.Load(spec, error)) << c.scenario << ": " << error;
        // The player's army is scripted to attack straight across, and the battle runs for 4000
        // ticks.
        run.ScriptAttackAcross(1, 0);
        run.Run(4000);
        CArmy& player = *run.Army(0);
        const DivisionBudgets& spent = *player.GetDivisionBudgets();
        // Each budget is expected to remain at 1 when unspent and to drop to 0 once used, so 1
        // minus what remains counts one event per battle.
        stands += 1 - spent.noRetreats;
        retreats += 1 - spent.selfRetreats;
        regroups += 1 - spent.selfRegroups;
        // Only a general with the bit for it takes such a decision, and
        // never the commander's own division.
        for (POSITION pos = player.m_divisions.GetHeadPosition(); pos;) {
            const CDivision* d = player.m_divisions.GetDivision(pos);
            // Only divisions that had a morale event are checked. None may be division 0, and each
            // must have a general carrying flag 0 or flag 4.
            if (!d->m_moraleEvent) continue;
            EXPECT_NE(d->m_number, 0) << c.scenario;
            EXPECT_TRUE(GeneralFigures::HasFlag(d->m_general, 0) || GeneralFigures::HasFlag(d->m_general, 4))
                << c.scenario << " division " << d->m_number;
        }
        // The computer's self-retreat budget must stay at 1 in every battle.
        EXPECT_EQ(run.Army(1)->GetDivisionBudgets()->selfRetreats, 1) << "the computer's divisions never give up of their own accord";
    }
    EXPECT_GE(stands, 1);
    EXPECT_GE(retreats, 1);
    EXPECT_GE(regroups, 1);
}

}  // namespace
