// The battle step: its order of work, the armies by slot on every machine,
// and the end of the battle.
#include <gtest/gtest.h>

#include "army/Army.h"
#include "tests/battle/BattleFixture.h"

using Lines = std::vector<std::string>;

TEST(BattleStep, OrdersRunFirstThenTheArmiesBySlotWhicheverSideIsLocal) {
    for (int local : {0, 1}) {
        BattleViewFixture f;
        AddEffectPictures(f.view);
        f.view.LocalSide = local;
        f.view.OtherSide = 1 - local;
        CDivision* d = f.Army(1).AddDivision(4);
        f.view.QueueTargetOrder(d, new CObjective(16, 10, 10), 1, 1);
        f.view.QueueUnitOrder(29, 0, 0, 0, 1);
        f.view.BattleTick = 1;
        int before = RandCallCount;
        ASSERT_TRUE(f.view.RunBattleStep());
        EXPECT_EQ(f.log, (Lines{"side1 send d4 type 16 a0 b0", "side0 drum", "side0 update", "side1 update"}))
            << "local side " << local;
        EXPECT_GE(RandCallCount - before, 1) << "the weather draws every step";
        EXPECT_EQ(f.view.BattleTick, 2u);
        EXPECT_EQ(f.view.BattleFrame, 1);
    }
}

TEST(BattleStep, TheBattleEndsOnceWhenAnArmyLeavesIt) {
    BattleViewFixture f;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(f.view.RunBattleStep());
    EXPECT_EQ(f.view.BattleTick, 5u);
    f.Army(0).inBattle = FALSE;
    f.Army(1).inBattle = FALSE;
    EXPECT_FALSE(f.view.RunBattleStep());
    EXPECT_EQ(f.view.BattleTick, 5u) << "the last step does not move the clock on";
}

// A division of the player's side whose standing order has no marker is
// told to defend as the battle steps, before the step's orders run: the
// record is due in that step and no order is dropped as past.
TEST(BattleStep, ADivisionWithoutAKnownOrderDefendsInTheSameStep) {
    BattleViewFixture f;
    AddEffectPictures(f.view);
    auto army = std::make_unique<CArmy>(0, 2, true);
    army->GetDivision(0, FALSE)->m_order.m_type = ORDER_DEFENSE;
    army->GetDivision(1, FALSE)->m_order.m_type = 8;  // an order no marker shows
    army->GetDivision(2, FALSE)->m_order.m_type = ORDER_ATTACK;
    f.view.Armies[0] = army.get();
    for (int id = 0; id <= 2; ++id) f.Army(0).AddDivision(id);
    f.view.BattleTick = 1;
    for (int step = 0; step < 2; ++step) {
        f.log.clear();
        const uint32_t tick = f.view.BattleTick;
        f.view.LastBattleStep = GetTickCount() - COrvaneView::kFastestStep;  // the step is due
        f.view.BattleStep();
        ASSERT_EQ(f.view.BattleTick, tick + 1);
        EXPECT_EQ(f.log, (Lines{"side0 send d1 type 512 a1 b1", "side0 update", "side1 update"})) << "step " << step;
    }
    int dropped = 0;
    for (int i = 0; i < f.view.GetMessageLog().GetCount(); ++i)
        dropped += f.view.GetMessageLog().GetAt(i)->Text.Find("dropped") >= 0;
    EXPECT_EQ(dropped, 0);
    f.view.Armies[0] = nullptr;
}
