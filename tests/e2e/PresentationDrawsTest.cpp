// What the battle screen does for the player alone (the pointer over the
// field and the panels, the small map, the panels and their buttons, the
// selection, the views of a unit) leaves the counted generator where it was:
// a peer that does none of it must stay in step.
#include <gtest/gtest.h>

#include "Units/Division.h"
#include "Units/Unit.h"
#include "army/Army.h"
#include "core/Random.h"
#include "platform/afx/Time.h"
#include "shell/OrvaneView.h"
#include "tests/support/BattleChoice.h"
#include "tests/support/GameRun.h"

namespace {

// The counted generator's whole state: the count and the next value.
struct CDrawState {
    int32_t count;
    int next;
    static CDrawState Now() {
        CDrawState s{RandCallCount, 0};
        CLocalDraws peek(true);
        s.next = GameRand();
        return s;
    }
    bool operator==(const CDrawState&) const = default;
};

}  // namespace

TEST(PresentationDraws, TheBattleScreensOwnWorkDrawsNothingCounted) {
    AfxSetWallClock([] { return kFixedWallClock; });
    CGameRun run;
    ASSERT_TRUE(run.Start());
    run.Run(100);
    COrvaneView* view = run.View();
    ASSERT_TRUE(view);
    CBattleChoice choice;
    choice.divisions = 4;
    std::string error;
    ASSERT_TRUE(ChooseBattle(*view, choice, error)) << error;
    view->ChangeMode(MODE_BATTLE);
    ASSERT_EQ(view->GameMode, MODE_BATTLE);
    COrvaneView& v = *view;
    const CDrawState before = CDrawState::Now();
    auto check = [&](const char* what) { EXPECT_EQ(CDrawState::Now(), before) << what; };

    // The pointer swept over the whole screen, the field's edges included.
    for (int y = 0; y < v.GetScreenHeight(); y += 37)
        for (int x = 0; x < v.GetScreenWidth(); x += 41) v.OnMouseMoveBattle(0, CPoint(x, y));
    check("the pointer");
    v.Scrolling = 0;
    // The divisions' portraits: selected, their panels opened and closed.
    for (int slot = 0; slot < 15; ++slot) {
        const CIcon* icon = v.DivisionSlots[slot].PortraitIcon;
        if (!icon) continue;
        const CPoint at = icon->GetRect().CenterPoint() + v.m_frameOffset;
        v.OnLButtonDownBattle(0, at);
        v.OnLButtonUpBattle(0, at);
        v.OnRButtonDownBattle(0, at);
        v.OnMouseMoveBattle(0, at + CPoint(3, 3));
        v.OnRButtonDownBattle(0, at);
    }
    check("the portraits and panels");
    // Keys that only choose and look.
    for (int c : {'1', '2', '3', 'a', 'A', '`'}) v.OnCommandKey(c);
    check("the selection keys");
    // The small map, the bars, the light, the whole scene drawn again.
    for (int i = 0; i < 16; ++i) {
        v.DrawFrame(TRUE);
        v.UpdateDivisionMeters(TRUE);
        v.TakeWeatherLight();
        v.DrawBattleScene();
        v.RedrawBattleField();
    }
    check("drawing");
    // Every unit under the pointer, with the panel of the unit.
    for (POSITION pos = v.BattleUnits.GetHeadPosition(); pos;) {
        const CUnit* u = v.BattleUnits.GetUnit(pos);
        CPoint p(u->m_x, u->m_y);
        v.FieldToScreen(p);
        v.UpdateUnitPanel(p, -1);
    }
    check("the units' panel");
    v.ShowOrderPanel(TRUE);
    v.ShowOrderPanel(FALSE);
    v.ShowFormationPanel(TRUE);
    v.ShowFormationPanel(FALSE);
    check("the army's panels");
    run.Close();
    AfxSetWallClock(nullptr);
}
