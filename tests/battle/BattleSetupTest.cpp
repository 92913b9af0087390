// Placing the armies of a kit battle: the generals' figures and the
// commander's tactics reach every man, each army is weighed by its
// battlefield, the player's army is marked his, and the detachments of
// divisions 12 to 14 come onto the field as the two armies' choices decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "army/Army.h"
#include "battle/BattleRunner.h"
#include "field/BattlefieldTables.h"
#include "field/Terrain.h"
#include "shell/OrvaneView.h"
#include "tests/support/TestFolders.h"
#include "world/Person.h"

namespace {

CBattleSetupSpec KitBattle(int divisions) {
    CBattleSetupSpec spec;
    spec.kitFolder = KitFolder().string();
    spec.battlefieldKey = "A1M";
    spec.seed = 5;
    spec.divisionsPerSide = divisions;
    return spec;
}

// The army's point, as it must stand between its two headquarters.
CPoint BetweenHeadquarters(const CArmy& army) {
    const CKeyPoint* first = army.m_headquarters[0];
    const CKeyPoint* second = army.m_headquarters[1];
    return CPoint(first->m_x, (first->m_y + second->m_y) / 2);
}

// One general's share of figure k for arm `arm`: his attribute weighed by
// what he knows of the arm.
double Share(const CPerson* g, int arm, int k) {
    return g ? g->workTableB.GetAttributeFactor(arm) * g->workTableB.traits[k] * 0.005 : 0.0;
}

// The eight sets of tactics: the bonus of battalion classes 0..4, and the
// army's morale factor, which is also the bonus of class 5 (the
// commander's own battalion).
struct TacticSet {
    double bonus[5];
    double morale;
};
const TacticSet kSets[8] = {
    {{0.2, 0.5, 0, 0.2, 0}, 0.1},       {{0.1, 0.2, 0.1, 0.1, 0}, 0.5},   {{0.1, 0, 0, 0.1, 0}, -0.1},
    {{0.5, 0, 0.3, 0.1, 0}, 0.1},       {{0, 0.1, 0.1, 0.3, 0.5}, 0},     {{0.1, 0.2, 0.2, 0.2, 0.2}, 0.1},
    {{0.1, 0.1, 0.2, 0.2, 0.3}, 0.1},   {{0.1, 0.3, 0.1, 0.1, 0}, 0.3},
};

}  // namespace

// Every man's skill, level, blows and morale are what his battalion's and
// his division's generals and his commander's tactics make of his kind's
// own; his training follows his new level.
TEST(BattleSetup, TheGeneralsAndTheCommandersTacticsReachTheirMen) {
    CBattleRunner run;
    std::string error;
    ASSERT_TRUE(run.Load(KitBattle(4), error)) << error;
    const int field = run.View().BattleMap;
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(testing::Message() << "side " << side);
        CArmy* army = run.Army(side);
        const CPerson* commander = army->GetCommander();
        ASSERT_NE(commander, nullptr);
        const int tactic = commander->value9;
        ASSERT_TRUE(tactic >= 1 && tactic <= 8) << "the kit's commanders know a set of tactics";
        const TacticSet& set = kSets[tactic - 1];
        EXPECT_DOUBLE_EQ(army->m_tacticFactor, set.morale);
        EXPECT_DOUBLE_EQ(army->GetScale(), GetBattlefieldScale(field, side));
        int checked = 0;
        for (POSITION dp = army->m_divisions.GetHeadPosition(); dp;) {
            const CDivision* d = army->m_divisions.GetDivision(dp);
            for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
                const CBattalion* b = d->m_battalions.GetBattalion(bp);
                double v[4];
                for (int k = 0; k < 4; ++k)
                    v[k] = (Share(b->m_general, b->m_battType, k) * 0.1 + 0.9 * Share(d->m_general, b->m_battType, k)) *
                           0.7;
                const int cls = d->m_number == 0 && b->m_number == 0 ? 5 : b->m_battType;
                const double bonus = cls == 5 ? set.morale : set.bonus[cls];
                for (POSITION up = b->m_units.GetHeadPosition(); up;) {
                    CUnit* u = b->m_units.GetUnit(up);
                    CUnit kind;
                    kind.SetKindAndIcon(u->m_kind, nullptr, 0);
                    const bool shooter = u->m_kind == KIND_ARCHER || u->m_kind == KIND_RIFLEMAN;
                    int combat = std::min(180, int(kind.m_combat * (v[3] + 0.3)));
                    int combat2 = std::min(180, int(kind.m_combat2 * (v[2] + 0.3)));
                    (shooter ? combat2 : combat) = int((1 + (shooter ? 0.1 : 1.0) * bonus) * (shooter ? combat2 : combat));
                    EXPECT_EQ(u->m_skill, std::min(100, int((v[0] + 0.3) * 100)));
                    EXPECT_EQ(u->m_level, std::min(99, int((1 + 0.5 * bonus) * std::min(100, int((v[1] + 0.3) * 100)))));
                    EXPECT_EQ(u->m_combat, combat);
                    EXPECT_EQ(u->m_combat2, combat2);
                    // The first steps of the opening orders hearten a little.
                    EXPECT_NEAR(u->m_morale, std::min(3000.0, kind.m_morale * (1 + set.morale / 3)), 5.0);
                    const double training = u->m_trainingFactor;
                    u->ComputeTrainingFactor();
                    EXPECT_DOUBLE_EQ(u->m_trainingFactor, training) << "trained for the level he has";
                    ++checked;
                }
            }
        }
        EXPECT_GT(checked, 100);
    }
    // The player's army is his: it tells him of its battle; the computer's
    // stays the computer's.
    EXPECT_EQ(run.Army(0)->m_messageFlags[1], 1);
    EXPECT_TRUE(run.Army(0)->ShowsBattleMessages());
    EXPECT_EQ(run.Army(1)->m_messageFlags[1], 0);
    EXPECT_EQ(run.Army(0)->m_humanControlled, 1);
    EXPECT_EQ(run.Army(1)->m_humanControlled, 0);
}

// Each army's choice (0 Strike, 1 Delay, 2 none) decides whose detachments
// come: the army that strikes against one that sends none brings its own
// in, the other keeps them away; two that send none fight without them.
// Their coming is told to the player once per detachment.
TEST(BattleSetup, TheDetachmentsComeAsBothArmiesChoose) {
    struct Case {
        int choice[2];
        int inPlay[2];
    } const cases[] = {
        {{0, 2}, {1, 0}},
        {{2, 0}, {0, 1}},
        {{2, 2}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "choices " << c.choice[0] << ", " << c.choice[1]);
        CBattleRunner run;
        CBattleSetupSpec spec = KitBattle(15);
        spec.sideChoice[0] = c.choice[0];
        spec.sideChoice[1] = c.choice[1];
        std::string error;
        ASSERT_TRUE(run.Load(spec, error)) << error;
        for (int side = 0; side < 2; ++side) EXPECT_EQ(run.Army(side)->m_detachmentsInPlay, c.inPlay[side]) << side;
        // They wait off the field for 600 to 720 ticks, then march on.
        int before[2] = {}, after[2] = {};
        auto count = [&](int (&out)[2]) {
            for (int side = 0; side < 2; ++side)
                for (int index = 12; index < 15; ++index) {
                    const CDivision* d = run.Army(side)->GetDivision(index, FALSE);
                    if (!d) continue;
                    for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
                        const CBattalion* b = d->m_battalions.GetBattalion(bp);
                        for (POSITION up = b->m_units.GetHeadPosition(); up;) {
                            const CUnit* u = b->m_units.GetUnit(up);
                            out[side] += u->m_x >= 0 && u->m_x < 3000 && u->m_y >= 0 && u->m_y < 2000;
                        }
                    }
                }
        };
        count(before);
        // Each detachment that comes is announced once, to the player
        // alone: his own as "approaching the field" (0), the enemy's as
        // "An enemy detachment is approaching!" (3).
        int announced[2][9] = {};
        for (int t = 0; t < 900 && run.Step(); ++t)
            for (int side = 0; side < 2; ++side)
                for (CBattleMessage m; run.Army(side)->TakeBattleMessage(m);)
                    if (m.messageId >= 0 && m.messageId <= 8) ++announced[side][m.messageId];
        count(after);
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(before[side], 0) << side;
            if (c.inPlay[side])
                EXPECT_GT(after[side], 0) << "side " << side << "'s detachments came";
            else
                EXPECT_EQ(after[side], 0) << "side " << side << "'s detachments stayed away";
        }
        EXPECT_EQ(announced[0][0], c.inPlay[0] ? 3 : 0) << "the player's own, once each";
        EXPECT_EQ(announced[0][3], c.inPlay[1] ? 3 : 0) << "the enemy's, once each";
        for (int id = 0; id < 9; ++id) EXPECT_EQ(announced[1][id], 0) << "the computer's queue holds message " << id;
    }
}

// On every kit battlefield each army has both its headquarters, the
// other army marches on them, and the army's point, which its guards, its
// commander's division and the enemy's headquarters attack aim at, stands
// between the two on the army's own half of the field. A headquarters the
// field gives no place is made behind the commander and the point follows
// it.
TEST(BattleSetup, EachArmysPointStandsBetweenItsTwoHeadquartersOnItsOwnHalf) {
    std::set<std::string> seen;
    for (int field = 0; field < kBattlefieldCount; ++field) {
        CBattleSetupSpec spec = KitBattle(2);
        spec.battlefieldKey = GetBattlefieldKey(field).GetString();
        if (!seen.insert(spec.battlefieldKey).second) continue;
        SCOPED_TRACE(spec.battlefieldKey);
        CBattleRunner run;
        std::string error;
        ASSERT_TRUE(run.Load(spec, error)) << error;
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side);
            const CArmy& army = *run.Army(side);
            ASSERT_NE(army.m_headquarters[0], nullptr);
            ASSERT_NE(army.m_headquarters[1], nullptr);
            EXPECT_EQ(run.Army(1 - side)->m_markers[0], army.m_headquarters[0]);
            EXPECT_EQ(run.Army(1 - side)->m_markers[1], army.m_headquarters[1]);
            const CPoint point = army.m_armyPoint;
            EXPECT_EQ(point, BetweenHeadquarters(army));
            EXPECT_TRUE(side == 0 ? point.x < 1500 : point.x > 1500) << "the point at " << point.x << ", " << point.y;
            EXPECT_TRUE(point.y > 0 && point.y < 2000) << point.y;
        }
    }

    // The second headquarters of side 1 is lost to the field before the
    // anchors are centred: it is made 30 behind the commander's first man
    // and 70 above him, and the point moves with it.
    CBattleRunner run;
    std::string error;
    ASSERT_TRUE(run.Load(KitBattle(2), error)) << error;
    CArmy& army = *run.Army(1);
    CKeyPoint* first = army.m_headquarters[0];
    army.m_headquarters[1] = nullptr;  // the field's terrain list still owns it
    run.View().CenterArmyAnchors();
    ASSERT_EQ(army.m_headquarters[0], first) << "a headquarters the army has stays";
    const CKeyPoint* made = army.m_headquarters[1];
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(run.Army(0)->m_markers[1], made);
    const CUnit* lead = nullptr;
    const CDivision* commander = army.GetDivision(0, FALSE);
    ASSERT_NE(commander, nullptr);
    for (POSITION bp = commander->m_battalions.GetHeadPosition(); bp;) {
        const CBattalion* b = commander->m_battalions.GetBattalion(bp);
        for (POSITION up = b->m_units.GetHeadPosition(); up && b->m_number == 0;) {
            const CUnit* u = b->m_units.GetUnit(up);
            if (u->m_number == 0) lead = u;
        }
    }
    ASSERT_NE(lead, nullptr);
    EXPECT_LE(std::abs(made->m_x - (lead->m_x + 30)) + std::abs(made->m_y - (lead->m_y - 70)), 30)
        << "made at " << made->m_x << ", " << made->m_y << " for the commander at " << lead->m_x << ", " << lead->m_y;
    EXPECT_EQ(army.m_armyPoint, BetweenHeadquarters(army));
}
