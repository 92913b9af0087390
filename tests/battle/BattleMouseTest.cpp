// The battle screen commanded with the mouse and keys, in the real game
// headless on the data kit and in both layouts: the divisions' markers on
// the panel, the division panel and its target panel, the army's
// formations, the small map, the hover of the panels' buttons and the menu
// key. Each click goes through the
// window's message queue; every order it gives must stand in the order
// queue at the tick current when it was clicked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <cstdlib>
#include <vector>

#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Objective.h"
#include "army/Army.h"
#include "battle/BattleScreen.h"
#include "Units/Unit.h"
#include "tests/support/BattleGame.h"
#include "tests/support/HistoricalBattle.h"
#include "tests/support/ScreenShot.h"
#include "Animate/DialogPictureNames.h"
#include "Animate/GameDialog.h"
#include "ui/OptionsDlg.h"
#include "ui/PopupMessageDlg.h"

namespace {

// Handles what is queued now, without the idle pass that steps the battle.
void Dispatch() {
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&m);
}
void ClickNow(CPoint p, int button = 0) {
    AfxInputMouseMove(p.x, p.y);
    AfxInputMouseButton(button, true, p.x, p.y);
    AfxInputMouseButton(button, false, p.x, p.y);
    Dispatch();
}
void MoveNow(CPoint p) {
    AfxInputMouseMove(p.x, p.y);
    Dispatch();
}
void KeyNow(UINT key) {
    AfxInputKey(key, true);
    AfxInputKey(key, false);
    Dispatch();
}

class BattleMouse : public ::testing::TestWithParam<CScreenLayout> {
protected:
    void SetUp() override {
        game = std::make_unique<CBattleGame>(GetParam());
        ASSERT_TRUE(game->Enter());
        view = game->view;
        // Past the opening orders, which would follow the player's at tick 0.
        game->run.Run(300);
        ASSERT_GT(view->BattleTick, 0u);
    }
    CDivision* Division(int number) { return view->Armies[0]->m_divisions.FindByID(number, 0, 0); }
    // The middle of a division's marker (its portrait) on the panel.
    CPoint Marker(int number) {
        CIcon* icon = view->DivisionSlots[number].PortraitIcon;
        EXPECT_NE(icon, nullptr);
        return icon ? icon->GetRect().CenterPoint() + view->m_frameOffset : CPoint(0, 0);
    }
    CPoint Button(int id) {
        CCommandButton* b = view->GetButtons().FindById(id);
        EXPECT_NE(b, nullptr) << id;
        EXPECT_TRUE(b && b->m_bEnabled) << "button " << id << " is not shown";
        return b ? b->GetRect().CenterPoint() : CPoint(-1, -1);
    }
    CPoint OnScreen(CPoint field) {
        view->FieldToScreen(field);
        return field;
    }
    // The queued division order of `d` whose point is `at` (any point when
    // null), or null.
    const TargetOrderRecord* Queued(const CDivision* d, const CPoint* at = nullptr) {
        const TargetOrderRecord* found = nullptr;
        for (int i = 0; i < view->TargetOrders.GetCount(); ++i) {
            const TargetOrderRecord* r = view->TargetOrders.GetAt(i);
            if (r->division == d && (!at || r->target->GetPoint() == *at)) found = r;
        }
        return found;
    }
    bool ArmyCommandQueued(int id) {
        for (int i = 0; i < view->UnitOrders.GetCount(); ++i)
            if (view->UnitOrders.GetAt(i)->commandId == id && view->UnitOrders.GetAt(i)->tick == view->BattleTick)
                return true;
        return false;
    }
    // Whether the shown button `id` is on the screen: taken down, its place
    // looks otherwise.
    bool Drawn(int id) {
        const CRect r = view->GetButtons().FindById(id)->GetRect();
        auto pixels = [&] {
            std::vector<uint32_t> p;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) p.push_back(AfxGetScreen().GetPixel(x, y));
            return p;
        };
        const std::vector<uint32_t> shown = pixels();
        view->HideCommandButton(id);
        const std::vector<uint32_t> bare = pixels();
        view->ShowCommandButton(id, 0, 0);
        size_t differ = 0;
        for (size_t i = 0; i < shown.size(); ++i) differ += shown[i] != bare[i];
        return differ > shown.size() / 10;
    }
    static double Distance(CPoint a, CPoint b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); }
    std::unique_ptr<CBattleGame> game;
    COrvaneView* view = nullptr;
};

// A left click on a division's marker selects it alone and brings it into
// view, wherever the view stood; a right click opens its panel, a second
// one closes it. From the panel, Move and a click on the field queue the
// move at the current tick, and the division sets off towards the point.
TEST_P(BattleMouse, AMarkerBringsItsDivisionIntoViewAndItsPanelMovesIt) {
    CDivision* d = Division(2);
    ASSERT_NE(d, nullptr);
    view->ScrollBattleTo(2500, 1000);
    ASSERT_FALSE(view->m_rcVisible.PtInRect(CPoint(d->m_x, d->m_y))) << "the view still shows the division";
    ClickNow(Marker(2));
    ASSERT_EQ(view->SelectedDivisions.GetCount(), 1);
    EXPECT_EQ(view->SelectedDivisions.GetAt(0), d);
    EXPECT_TRUE(view->m_rcVisible.PtInRect(CPoint(d->m_x, d->m_y)))
        << "view at " << view->m_rcVisible.left << "," << view->m_rcVisible.top << " for a division at " << d->m_x
        << "," << d->m_y;

    // The division focused from its marker has no panel yet: a right click
    // opens it, and a second one closes it.
    for (int open : {1, 0, 1}) {
        ClickNow(Marker(2), 1);
        EXPECT_EQ(view->OverlayFlags & 8, open ? 8 : 0);
        EXPECT_EQ(view->PanelDivision, open ? 2 : -1);
        EXPECT_EQ(view->Channels[0].Interval, open ? 0 : -1) << "the battle waits while the panel is open";
    }
    ASSERT_EQ(view->PanelDivision, 2);
    ClickNow(Button(9));
    EXPECT_EQ(view->CommandPending, 1) << "the move waits for its point";
    // Choosing the order closes the panel and lets the battle run on.
    EXPECT_EQ(view->OverlayFlags, 0) << "the panel stayed open";
    EXPECT_EQ(view->Channels[0].Interval, -1) << "the battle still waits";
    const CPoint from = UnitsCentre(d);
    const CPoint target(d->m_x + 300, d->m_y - 40);
    ASSERT_TRUE(view->m_rcFieldArea.PtInRect(OnScreen(target)));
    // One click on the field gives the move its point.
    ClickNow(OnScreen(target));
    EXPECT_EQ(view->CommandPending, 0);
    const TargetOrderRecord* r = Queued(d, &target);
    ASSERT_NE(r, nullptr) << "no move to the clicked point";
    EXPECT_EQ(r->tick, view->BattleTick);
    EXPECT_EQ(r->target->m_type, ORDER_MOVE);
    EXPECT_EQ(r->target->m_targetId, d->GetLeaderID());

    // Men on foot cover about a pixel a tick: eight seconds take the
    // division well on its way.
    game->run.Run(8000);
    EXPECT_LT(Distance(UnitsCentre(d), target), Distance(from, target) - 40) << "the division did not set off";
}

// The target panel opens beside the division panel; each of its buttons
// gives the division its standing order again in that formation at once,
// and the same order then waits for a point. The army's formation button
// opens the formation panel, from which a formation goes to the army.
TEST_P(BattleMouse, TheTargetAndFormationPanelsGiveTheirOrders) {
    CDivision* d = Division(0);
    ASSERT_NE(d, nullptr);
    ClickNow(Marker(0), 1);
    ASSERT_EQ(view->PanelDivision, 0);
    ClickNow(Button(10));
    EXPECT_EQ(view->OverlayFlags & 4, 4);
    for (int id = 17; id <= 28; ++id) {
        CCommandButton* b = view->GetButtons().FindById(id);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->m_bEnabled) << id;
        CRect meet;
        EXPECT_EQ(meet.IntersectRect(b->GetRect(), view->m_rcFieldArea), TRUE) << id;
        EXPECT_EQ(meet, b->GetRect()) << "button " << id << " leaves the field view";
    }

    // The pointer over a panel button shows it down; off it, up again.
    MoveNow(Button(19));
    EXPECT_TRUE(view->GetButtons().FindById(19)->m_bPressed);
    MoveNow(Button(20));
    EXPECT_FALSE(view->GetButtons().FindById(19)->m_bPressed);
    EXPECT_TRUE(view->GetButtons().FindById(20)->m_bPressed);

    const int standing = d->GetStandingOrder();
    ClickNow(Button(19));
    EXPECT_EQ(view->OverlayFlags, 0) << "the panels closed";
    const TargetOrderRecord* now = Queued(d);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->tick, view->BattleTick);
    EXPECT_EQ(now->target->m_targetId, 16) << "button 19's formation";
    EXPECT_EQ(now->target->m_type, standing == ORDER_ALLOUT_ATTACK ? ORDER_ATTACK : standing);
    const bool waits = standing != ORDER_REGROUP && standing != ORDER_RETREAT;
    ASSERT_EQ(view->CommandPending, waits ? 1 : 0);
    if (waits) {
        const CPoint target(d->m_x + 200, d->m_y);
        ASSERT_TRUE(view->m_rcFieldArea.PtInRect(OnScreen(target)));
        ClickNow(OnScreen(target));
        const TargetOrderRecord* r = Queued(d, &target);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->tick, view->BattleTick);
        EXPECT_EQ(r->target->m_targetId, 16) << "the formation goes with the point";
    }

    ClickNow(Button(33));
    EXPECT_EQ(view->OverlayFlags & 2, 2);
    EXPECT_EQ(view->Channels[0].Interval, 0);
    EXPECT_TRUE(ArmyCommandQueued(33));
    // The formations stand on their backing, which lies under every one.
    CIcon* backing = view->PanelBackings[1];
    ASSERT_NE(backing, nullptr);
    EXPECT_TRUE(backing->m_bEnabled);
    CRect behind = backing->GetRect();
    behind.OffsetRect(view->m_rcFieldArea.TopLeft() - view->m_rcVisible.TopLeft());
    for (int id = 44; id <= 57; ++id) {
        const CRect r = view->GetButtons().FindById(id)->GetRect();
        CRect meet;
        meet.IntersectRect(r, behind);
        EXPECT_EQ(meet, r) << "button " << id << " off its backing";
    }
    EXPECT_TRUE(view->PanelRects[1].PtInRect(Button(44)));
    ClickNow(Button(48));
    EXPECT_TRUE(ArmyCommandQueued(48));
    EXPECT_EQ(view->OverlayFlags & 2, 0);
    EXPECT_FALSE(backing->m_bEnabled);
    EXPECT_EQ(view->Channels[0].Interval, -1);
}

// A click on the small map shows that part of the field; with a move
// waiting, it gives the move that point at once.
TEST_P(BattleMouse, TheSmallMapScrollsTheViewAndTakesAnOrdersPoint) {
    const CRect map = view->MinimapWindowRect();
    ASSERT_FALSE(map.IsRectEmpty());
    // Three quarters across and a quarter down: the field point 2250, 500.
    ClickNow(CPoint(map.left + map.Width() * 3 / 4, map.top + map.Height() / 4));
    const CPoint centre = view->m_rcVisible.CenterPoint();
    EXPECT_LE(std::abs(centre.x - 2250), 25) << centre.x;
    EXPECT_LE(std::abs(centre.y - std::max(500, int(view->m_rcVisible.Height() / 2))), 25) << centre.y;

    CDivision* d = Division(1);
    ASSERT_NE(d, nullptr);
    ClickNow(Marker(1), 1);
    ClickNow(Button(9));
    ASSERT_EQ(view->CommandPending, 1);
    ClickNow(CPoint(map.left + map.Width() / 2, map.top + map.Height() / 2));
    EXPECT_EQ(view->CommandPending, 0);
    EXPECT_EQ(view->OverlayFlags, 0) << "a panel stayed open";
    EXPECT_EQ(view->Channels[0].Interval, -1) << "the battle stayed frozen";
    const TargetOrderRecord* r = Queued(d);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->tick, view->BattleTick);
    EXPECT_EQ(r->target->m_type, ORDER_MOVE);
    EXPECT_LE(Distance(r->target->GetPoint(), CPoint(1500, 1000)), 30);
}

// The menu key opens the panel of the selected division nearest the middle
// of the view, beside it, and closes the open panels again; F3 and the
// print key write screenshots.
TEST_P(BattleMouse, KeysOpenAndClosePanelsAndTakeScreenshots) {
    CDivision* d = Division(1);
    ASSERT_NE(d, nullptr);
    ClickNow(Marker(1));
    ASSERT_EQ(view->SelectedDivisions.GetCount(), 1);
    KeyNow(0x5D);
    EXPECT_EQ(view->OverlayFlags, 8);
    EXPECT_EQ(view->PanelDivision, 1);
    const CRect& f = view->m_rcFieldArea;
    const CPoint at = OnScreen(CPoint(d->m_x, d->m_y));
    EXPECT_EQ(view->DivisionPanelPos,
              CPoint(std::clamp<int>(at.x, f.left, f.right - 100), std::clamp<int>(at.y, f.top, f.bottom - 160)));
    KeyNow(0x5D);
    EXPECT_EQ(view->OverlayFlags, 0);
    EXPECT_EQ(view->Channels[0].Interval, -1);
    // No selected division in view: nothing opens.
    view->SelectDivision(nullptr, TRUE, FALSE);
    KeyNow(0x5D);
    EXPECT_EQ(view->OverlayFlags, 0);

    const std::filesystem::path folder = std::filesystem::path(AfxGetUserDataFolder()) / "Screenshots";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    view->ShotCounter = 0;
    KeyNow(VK_F1 + 2);
    KeyNow(0x2C);
    EXPECT_TRUE(std::filesystem::exists(folder / "shot0000.jpg"));
    EXPECT_TRUE(std::filesystem::exists(folder / "shot0001.jpg"));
}

// The battle opens on the player's army. An arrow key held scrolls the
// view at the pace of the scroll level ("/" slower, "*" faster), and the
// battle waits while the view moves; at the field's edge the view stops and
// the battle goes on.
TEST_P(BattleMouse, TheArrowKeysScrollTheViewToTheFieldsEdgeAtTheScrollLevelsPace) {
    for (POSITION pos = view->Armies[0]->m_divisions.GetHeadPosition(); pos;) {
        const CDivision* d = view->Armies[0]->m_divisions.GetDivision(pos);
        EXPECT_TRUE(view->m_rcVisible.PtInRect(CPoint(d->m_x, d->m_y))) << "division " << d->m_number << " not shown";
    }
    const COrvaneDoc* doc = view->GetDocument();
    ASSERT_NE(doc, nullptr);
    for (int i = 0; i < 10; ++i) KeyNow(VK_DIVIDE);
    ASSERT_EQ(doc->GetScrollLevel(), 0);
    ASSERT_EQ(doc->GetScrollValue(), 180);

    const CRect start = view->m_rcVisible;
    const uint32_t tick = view->BattleTick;
    const int steps = view->ScrollStepCount;
    AfxInputKey(VK_RIGHT, true);
    Dispatch();
    EXPECT_EQ(view->Scrolling, 1);
    // The mouse moved away from the edges leaves the held key scrolling.
    MoveNow(view->m_rcFieldArea.CenterPoint());
    EXPECT_EQ(view->Scrolling, 1) << "moving the mouse stopped the arrow key";
    game->run.Run(1000);
    // At the slowest level a step every 180 ms, five cells of the small
    // map (a hundred field units) each.
    EXPECT_NEAR(view->ScrollStepCount - steps, 5, 1);
    EXPECT_NEAR(view->m_rcVisible.left - start.left, 100 * (view->ScrollStepCount - steps), 20);
    EXPECT_EQ(view->m_rcVisible.top, start.top);
    EXPECT_EQ(view->BattleTick, tick) << "the battle went on while the view scrolled";

    for (int i = 0; i < 10; ++i) KeyNow(VK_MULTIPLY);
    ASSERT_EQ(doc->GetScrollLevel(), 9);
    game->run.Run(1000);
    EXPECT_EQ(view->m_rcVisible.right, 3000) << "the view did not reach the field's edge";
    EXPECT_EQ(view->Scrolling, 0) << "scrolling goes on at the field's edge";
    game->run.Run(200);
    EXPECT_EQ(view->m_rcVisible.right, 3000);
    EXPECT_GT(view->BattleTick, tick) << "the battle waits at the field's edge";
    AfxInputKey(VK_RIGHT, false);
    Dispatch();

    // Up and Left together run to the field's corner; letting go stops.
    AfxInputKey(VK_UP, true);
    AfxInputKey(VK_LEFT, true);
    Dispatch();
    game->run.Run(1000);
    EXPECT_EQ(view->m_rcVisible.TopLeft(), CPoint(0, 0));
    AfxInputKey(VK_UP, false);
    AfxInputKey(VK_LEFT, false);
    Dispatch();
    EXPECT_EQ(view->Scrolling, 0);
    EXPECT_EQ(view->ScrollVelocityX, 0);
    EXPECT_EQ(view->ScrollVelocityY, 0);
}

// The pointer at an edge of the field view scrolls towards it, never past
// the field's edge, and not while it stands on an open panel; away from
// the edges the view stands.
TEST_P(BattleMouse, ThePointerAtTheFieldsEdgesScrollsTheView) {
    const CRect f = view->m_rcFieldArea;
    const CPoint middle = f.CenterPoint();
    view->ScrollBattleTo(0, 1000);
    ASSERT_EQ(view->m_rcVisible.left, 0);
    MoveNow(CPoint(f.left + 2, middle.y));
    EXPECT_EQ(view->Scrolling, 0) << "scrolling past the field's left edge";

    struct Edge {
        CPoint at;
        int dx, dy;
    };
    const Edge edges[] = {{CPoint(f.right - 3, middle.y), 1, 0},
                          {CPoint(middle.x, f.bottom - 3), 0, 1},
                          {CPoint(f.left + 2, middle.y), -1, 0},
                          {CPoint(middle.x, f.top + 2), 0, -1}};
    for (const Edge& e : edges) {
        const CRect before = view->m_rcVisible;
        MoveNow(e.at);
        EXPECT_EQ(view->Scrolling, 1) << e.at.x << "," << e.at.y;
        game->run.Run(300);
        const CPoint moved = view->m_rcVisible.TopLeft() - before.TopLeft();
        EXPECT_GT(moved.x * e.dx + moved.y * e.dy, 0) << e.at.x << "," << e.at.y;
        EXPECT_EQ(moved.x * e.dy + moved.y * e.dx, 0) << e.at.x << "," << e.at.y;
    }
    MoveNow(middle);
    EXPECT_EQ(view->Scrolling, 0);
    const CRect resting = view->m_rcVisible;
    game->run.Run(300);
    EXPECT_EQ(view->m_rcVisible, resting);

    // A division's panel at the right edge: the pointer on it does not
    // scroll.
    CCommandButton* move = view->GetButtons().FindById(9);
    ASSERT_NE(move, nullptr);
    view->PlaceDivisionPanel(TRUE, 0, f.right - move->GetRect().Width(), f.top + 100);
    ASSERT_TRUE(view->PanelRects[0].PtInRect(CPoint(f.right - 3, f.top + 105)));
    MoveNow(CPoint(f.right - 3, f.top + 105));
    EXPECT_EQ(view->Scrolling, 0);
    view->PlaceDivisionPanel(FALSE, -1, 0, 0);
    EXPECT_TRUE(view->PanelRects[0].IsRectEmpty());
}

namespace {
// The selection rings standing in the view's icon list.
int SelectionRings(COrvaneView* view) {
    int n = 0;
    for (POSITION pos = view->GetIcons().GetHeadPosition(); pos;)
        n += static_cast<CIcon*>(view->GetIcons().GetNext(pos))->m_nId == 16010;
    return n;
}
CIcon* IconOf(IUnitIcon* link) {
    auto* icon = dynamic_cast<CUnitIconLink*>(link);
    return icon ? icon->Icon() : nullptr;
}
}  // namespace

// A division clicked on the field is selected and marked: its flag and its
// order's target show, and a ring lies at the feet of each of its men, on
// the screen. Another click elsewhere takes every mark down again.
TEST_P(BattleMouse, ASelectedDivisionIsMarkedOnTheField) {
    CDivision* d = Division(1);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(SelectionRings(view), 0);
    const CUnit* lead = d->GetLeadUnit();
    ASSERT_NE(lead, nullptr);
    const CPixelSurface before = AfxGetScreen();
    ClickNow(OnScreen(CPoint(lead->m_x, lead->m_y)));
    ASSERT_EQ(view->SelectedDivisions.GetCount(), 1);
    EXPECT_EQ(view->SelectedDivisions.GetAt(0), d);

    ASSERT_NE(IconOf(d->m_centreIcon), nullptr);
    EXPECT_TRUE(IconOf(d->m_centreIcon)->m_bEnabled) << "no flag over the division";
    EXPECT_TRUE(IconOf(d->m_targetIcon)->m_bEnabled) << "no mark of its order's target";
    const int live = int(StandingUnits(d).size());
    int drawn = 0;
    for (const CUnit* u : StandingUnits(d)) {
        CIcon* ring = IconOf(u->m_marker);
        ASSERT_NE(ring, nullptr) << "a man without his ring";
        EXPECT_EQ(ring->m_nId, 16010);
        EXPECT_TRUE(ring->m_bEnabled);
        // Round the man's feet, below his middle.
        const CPoint c = ring->GetRect().CenterPoint();
        EXPECT_LE(std::abs(c.x - u->m_x), 1);
        EXPECT_GT(c.y, u->m_y);
        CRect onScreen = ring->GetRect();
        onScreen.OffsetRect(view->m_rcFieldArea.TopLeft() - view->m_rcVisible.TopLeft());
        bool changed = false;
        for (int y = onScreen.top; y < onScreen.bottom && !changed; ++y)
            for (int x = onScreen.left; x < onScreen.right && !changed; ++x)
                changed = view->m_rcFieldArea.PtInRect(CPoint(x, y)) &&
                          AfxGetScreen().GetPixel(x, y) != before.GetPixel(x, y);
        drawn += changed;
    }
    EXPECT_EQ(SelectionRings(view), live);
    EXPECT_GT(drawn, live * 3 / 4) << "the rings are not on the screen";

    // Shift adds a second division with its rings; a click on open ground
    // takes all of them down.
    CDivision* other = Division(2);
    ASSERT_NE(other, nullptr);
    const CUnit* otherLead = other->GetLeadUnit();
    view->ScrollBattleTo(otherLead->m_x, otherLead->m_y);
    AfxInputKey(VK_SHIFT, true);
    ClickNow(OnScreen(CPoint(otherLead->m_x, otherLead->m_y)));
    AfxInputKey(VK_SHIFT, false);
    Dispatch();
    EXPECT_EQ(view->SelectedDivisions.GetCount(), 2);
    EXPECT_GT(SelectionRings(view), live);
    CPoint open = view->m_rcFieldArea.TopLeft();
    for (int y = 10; y < view->m_rcFieldArea.bottom && view->UpdateUnitPanel(open, -1); y += 40) open.y = y;
    ASSERT_EQ(view->UpdateUnitPanel(open, -1), nullptr);
    ClickNow(open);
    EXPECT_EQ(view->SelectedDivisions.GetCount(), 0);
    EXPECT_EQ(SelectionRings(view), 0);
    EXPECT_EQ(lead->m_marker, nullptr);
    EXPECT_FALSE(IconOf(d->m_centreIcon)->m_bEnabled);
}

// Under each portrait the marker of the division's standing order is lit,
// the only one of its eight; it follows the orders the player gives, and
// a click on it opens the division's panel.
TEST_P(BattleMouse, EachDivisionsLitMarkerFollowsItsOrders) {
    auto lit = [&](const CDivision* d) {
        std::vector<int> kinds;
        for (int k = 9; k <= 16; ++k)
            if (CCommandButton* b = view->GetButtons().FindById(d->m_number * 8 + 50 + k); b && b->m_bEnabled)
                kinds.push_back(k);
        return kinds;
    };
    for (POSITION pos = view->Armies[0]->m_divisions.GetHeadPosition(); pos;) {
        const CDivision* d = view->Armies[0]->m_divisions.GetDivision(pos);
        EXPECT_EQ(lit(d).size(), 1u) << "division " << d->m_number;
    }
    CDivision* d = Division(1);
    ASSERT_NE(d, nullptr);
    struct Case {
        int button, kind, type;
    };
    for (const Case& c : {Case{12, 12, ORDER_ATTACK}, Case{14, 14, ORDER_STAND_GROUND}, Case{9, 9, ORDER_MOVE}}) {
        ClickNow(Marker(1), 1);
        ASSERT_EQ(view->PanelDivision, 1);
        ClickNow(Button(c.button));
        ASSERT_EQ(view->CommandPending, 1) << c.button;
        const CPoint target = OnScreen(CPoint(d->m_x + 150, d->m_y + 30));
        ClickNow(target);  // closes the panel
        ClickNow(target);
        EXPECT_EQ(view->CommandPending, 0);
        game->run.Run(200);
        EXPECT_EQ(d->GetStandingOrder(), c.type);
        EXPECT_EQ(lit(d), std::vector<int>{c.kind}) << "after button " << c.button;
        // Every lit marker shows on the panel, this one and those the
        // division's panel lay over.
        for (POSITION pos = view->Armies[0]->m_divisions.GetHeadPosition(); pos;) {
            const CDivision* each = view->Armies[0]->m_divisions.GetDivision(pos);
            for (int kind : lit(each)) EXPECT_TRUE(Drawn(each->m_number * 8 + 50 + kind)) << "marker " << kind
                                                                                          << " of " << each->m_number;
        }
    }
    // The lit marker is the division's button: its panel opens.
    ASSERT_TRUE(view->OverlayFlags == 0);
    ClickNow(Button(d->m_number * 8 + 50 + 9));
    EXPECT_EQ(view->OverlayFlags & 8, 8);
    EXPECT_EQ(view->PanelDivision, d->m_number);
}

// A regroup takes the division back from the enemy to the point it finds
// there, on its army, and its marker lights at once, before the order's
// step has run.
TEST_P(BattleMouse, ARegroupFallsBackFromTheEnemyAndShowsAtOnce) {
    CDivision* d = Division(1);
    ASSERT_NE(d, nullptr);
    const CArmy* army = view->Armies[0];
    ASSERT_NE(view->Channels[0].Active, 0) << "the battle runs";
    const uint32_t tick = view->BattleTick;
    ASSERT_TRUE(view->IssueDivisionOrder(d->m_number, 15, 0, -1, 1));
    ASSERT_EQ(view->BattleTick, tick);
    const CCommandButton* regroup = view->GetButtons().FindById(d->m_number * 8 + 50 + 15);
    ASSERT_NE(regroup, nullptr);
    EXPECT_TRUE(regroup->m_bEnabled) << "the marker is lit at once";
    const TargetOrderRecord* r = Queued(d);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->target->m_type, ORDER_REGROUP);
    // Back is west for an army facing east, and east for one facing west.
    const int back = army->m_facing == 2 ? -1 : 1;
    EXPECT_GT((r->target->m_x - d->m_x) * back, 0) << "from " << d->m_x << " to " << r->target->m_x;
    EXPECT_EQ(r->target->m_targetId, army->m_number);
    EXPECT_EQ(r->target->m_facing, army->m_facing);
    game->run.Run(50);
    EXPECT_EQ(d->GetStandingOrder(), ORDER_REGROUP);
}

// A move's point chosen with the button held: the order's cursor shows
// until then, the pointer stands at the point, and moving the mouse before
// letting go turns it. The division marches there and ends facing the way
// the pointer showed.
TEST_P(BattleMouse, ADivisionMovedWithTheOrientationArrowEndsFacingThatWay) {
    CDivision* d = Division(1);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(view->CommandCursor, nullptr);
    ClickNow(Marker(1), 1);
    ClickNow(Button(9));
    ASSERT_EQ(view->CommandPending, 1);
    const CursorShape* shape = game->run.Display().GetCursorShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->systemId, IDC_CROSS) << "no order cursor";
    ASSERT_EQ(view->OverlayFlags, 0) << "the panel stays open with its order chosen";
    // Another window's cursor meanwhile: the order's comes back when the
    // window gets its focus again, and at the next tick.
    const HCURSOR arrow = LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW));
    ::SetCursor(arrow);
    ::SetFocus(nullptr);
    view->SetFocus();
    EXPECT_EQ(game->run.Display().GetCursorShape()->systemId, IDC_CROSS) << "not back with the focus";
    ::SetCursor(arrow);
    game->run.Run(50);
    ASSERT_EQ(view->CommandPending, 1);
    EXPECT_EQ(game->run.Display().GetCursorShape()->systemId, IDC_CROSS) << "not back after a tick";
    const CPoint target(d->m_x + 250, d->m_y);

    // The pointer goes with the mouse, facing away from the division.
    CIcon* pointer = view->CommandCursor;
    MoveNow(OnScreen(target));
    EXPECT_TRUE(pointer->m_bEnabled);
    EXPECT_EQ(pointer->GetRect().CenterPoint(), target);
    EXPECT_EQ(pointer->m_nPhaseRow, 2);
    // Held at the point, turned to the south, let go.
    const CPoint south(target.x, target.y + 120);
    AfxInputMouseButton(0, true, OnScreen(target).x, OnScreen(target).y);
    Dispatch();
    EXPECT_EQ(view->Command.targetIcon, pointer);
    EXPECT_EQ(CPoint(view->Command.targetX, view->Command.targetY), target);
    MoveNow(OnScreen(south));
    EXPECT_EQ(pointer->m_nPhaseRow, 4);
    EXPECT_EQ(pointer->GetRect().CenterPoint(), target) << "the pointer left the point";
    AfxInputMouseButton(0, false, OnScreen(south).x, OnScreen(south).y);
    Dispatch();
    EXPECT_EQ(view->CommandPending, 0);
    EXPECT_FALSE(pointer->m_bEnabled);
    EXPECT_EQ(game->run.Display().GetCursorShape()->systemId, IDC_ARROW) << "the order cursor stays";
    const TargetOrderRecord* r = Queued(d, &target);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->target->m_type, ORDER_MOVE);
    EXPECT_EQ(r->target->m_facing, 4);

    // Men on foot cover about a pixel a tick.
    for (int i = 0; i < 30 && Distance(UnitsCentre(d), target) > 60; ++i) game->run.Run(1000);
    EXPECT_LE(Distance(UnitsCentre(d), target), 60) << "the division did not arrive";
    // It moves in the formation its kind holds: its men take their places
    // in it before the move counts as done.
    for (int i = 0; i < 30 && d->m_facing != 4; ++i) game->run.Run(1000);
    EXPECT_EQ(d->m_facing, 4);
    // The last men find their places and turn within seconds.
    int facing = 0, live = 0;
    for (int s = 0; s < 10 && facing * 2 <= live; ++s) {
        game->run.Run(1000);
        facing = live = 0;
        for (const CUnit* u : StandingUnits(d)) ++live, facing += u->m_facing == 4;
    }
    EXPECT_GT(facing * 2, live) << facing << " of " << live << " men face south";
}

// An order waiting for its point outlasts what comes up over the battle:
// the pause, an army's news and the options each show their own arrow, and
// once each is gone the order's cursor and its pointer are back. The next
// click on the field then gives the order there.
TEST_P(BattleMouse, AnOrderWaitingForItsPointOutlastsAPopup) {
    CDivision* d = Division(1);
    ASSERT_NE(d, nullptr);
    ClickNow(Marker(1), 1);
    ClickNow(Button(9));
    ASSERT_EQ(view->CommandPending, 1);
    CIcon* pointer = view->CommandCursor;
    ASSERT_NE(pointer, nullptr);
    const CPoint target(d->m_x + 250, d->m_y);
    MoveNow(OnScreen(target));
    ASSERT_TRUE(pointer->m_bEnabled);
    const auto shape = [&] { return game->run.Display().GetCursorShape()->systemId; };
    ASSERT_EQ(shape(), IDC_CROSS);

    const auto press = [](UINT key) { AfxInputKey(key, true), AfxInputKey(key, false); };
    // Each box closed the way a player closes it.
    const auto close = [&](CGameDialog* box) {
        if (dynamic_cast<COptionsDlg*>(box)) return press(VK_ESCAPE);
        if (view->PauseRunning) return press(VK_PAUSE);
        CRect r;
        box->GetWindowRect(&r);
        AfxInputMouseButton(0, true, r.left + 4, r.top + 4);
        AfxInputMouseButton(0, false, r.left + 4, r.top + 4);
    };
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"the pause", [&] { press(VK_PAUSE); }},
        {"an army's news", [&] { view->Armies[0]->AddBattleMessage(19, -2, -1); }},
        {"the options", [&] { press(VK_ESCAPE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first box up is looked at and closed; any other (the battle's
        // own news may come meanwhile) just closed.
        bool up = false;
        int whileUp = 0;
        for (DWORD t = 200; t <= 3000; t += 200)
            game->run.Display().After(t, [&] {
                auto* box = dynamic_cast<CGameDialog*>(AfxGetModal());
                if (!box) return;
                if (!up) whileUp = shape();
                up = true;
                close(box);
            });
        c.open();
        game->run.Run(3300);
        ASSERT_TRUE(up) << "nothing came up";
        EXPECT_EQ(AfxGetModal(), nullptr) << "it stayed up";
        EXPECT_EQ(whileUp, IDC_ARROW) << "not its own cursor";
        EXPECT_EQ(view->CommandPending, 1) << "the order was dropped";
        EXPECT_EQ(shape(), IDC_CROSS) << "the order's cursor did not come back";
        EXPECT_TRUE(pointer->m_bEnabled) << "the order's pointer went";
        MoveNow(OnScreen(target));
        EXPECT_EQ(pointer->GetRect().CenterPoint(), target);
    }
    ClickNow(OnScreen(target));
    EXPECT_EQ(view->CommandPending, 0);
    const TargetOrderRecord* r = Queued(d, &target);
    ASSERT_NE(r, nullptr) << "no move to the clicked point";
    EXPECT_EQ(r->target->m_type, ORDER_MOVE);
}

// A popup that opens while the player drags a band over the field (an
// army's news at the drag's end) lets the band go: the band leaves nothing
// on the field and never changed the cursor, so the arrow is the cursor
// after the popup as before it; the pointer moved afterwards selects nothing
// more, and the button's release gives no order.
TEST_P(BattleMouse, APopupAtADragsEndLetsTheBandGo) {
    CDivision* d = Division(1);
    ASSERT_NE(d, nullptr);
    const CUnit* lead = d->GetLeadUnit();
    ASSERT_NE(lead, nullptr);
    view->ScrollBattleTo(lead->m_x, lead->m_y);
    const auto shape = [&] { return game->run.Display().GetCursorShape()->systemId; };
    const CPoint from = OnScreen(CPoint(lead->m_x - 150, lead->m_y - 150));
    ASSERT_EQ(view->UpdateUnitPanel(from, -1), nullptr) << "the band would start on a man";
    AfxInputMouseMove(from.x, from.y);
    AfxInputMouseButton(0, true, from.x, from.y);
    Dispatch();
    MoveNow(OnScreen(CPoint(lead->m_x + 40, lead->m_y + 40)));
    ASSERT_EQ(view->BandActive, 1);
    ASSERT_TRUE(view->IsDivisionSelected(d));
    ASSERT_EQ(shape(), IDC_ARROW);

    bool up = false;
    for (DWORD t = 100; t <= 2000; t += 100)
        game->run.Display().After(t, [&] {
            auto* box = dynamic_cast<CGameDialog*>(AfxGetModal());
            if (!box) return;
            up = true;
            EXPECT_EQ(view->BandActive, 0) << "the band ran on under the popup";
            CRect r;
            box->GetWindowRect(&r);
            AfxInputMouseButton(0, true, r.left + 4, r.top + 4);
            AfxInputMouseButton(0, false, r.left + 4, r.top + 4);
        });
    view->Armies[0]->AddBattleMessage(19, -2, -1);
    game->run.Run(2200);
    ASSERT_TRUE(up) << "no popup came";
    EXPECT_EQ(AfxGetModal(), nullptr);
    EXPECT_EQ(view->BandActive, 0);
    EXPECT_EQ(view->ButtonDownOnField, 0);
    EXPECT_EQ(shape(), IDC_ARROW);
    // Swept on and let go, the pointer selects nothing more and orders
    // nothing.
    const int selected = view->SelectedDivisions.GetCount();
    const int queued = view->TargetOrders.GetCount();
    const CPoint away = OnScreen(CPoint(lead->m_x + 400, lead->m_y + 300));
    MoveNow(away);
    AfxInputMouseButton(0, false, away.x, away.y);
    Dispatch();
    EXPECT_EQ(view->SelectedDivisions.GetCount(), selected);
    EXPECT_TRUE(view->IsDivisionSelected(d));
    EXPECT_EQ(view->TargetOrders.GetCount(), queued);
    EXPECT_EQ(view->BandActive, 0);
}

// Ctrl and a click on a man of either side shows his unit's information
// in the battle's popup, the battle waiting meanwhile, and selects nothing;
// Ctrl and a click on a portrait shows the division leader's.
TEST_P(BattleMouse, CtrlAndAClickShowAUnitsInformation) {
    struct Shown {
        int kind = 0, message = -1;
        const CArmyElement* subject = nullptr;
        int clock = 99;
    };
    std::vector<Shown> shown;
    auto closeThePopup = [&] {
        game->run.Display().After(100, [&] {
            auto* popup = dynamic_cast<CPopupMessageDlg*>(CWnd::GetCapture());
            if (!popup) return;
            shown.push_back({popup->GetKind(), popup->m_nMessage, popup->m_pSubject, view->Channels[0].Interval});
            CRect r;
            popup->GetWindowRect(&r);
            AfxInputMouseButton(0, true, r.left + 4, r.top + 4);
            AfxInputMouseButton(0, false, r.left + 4, r.top + 4);
        });
    };
    const CUnit* own = Division(1)->GetLeadUnit();
    CUnit* enemy = view->Armies[1]->m_divisions.FindByID(0, 0, 0)->GetLeadUnit();
    ASSERT_TRUE(own && enemy);
    for (CUnit* u : {const_cast<CUnit*>(own), enemy}) {
        view->ScrollBattleTo(u->m_x, u->m_y);
        closeThePopup();
        AfxInputKey(VK_CONTROL, true);
        ClickNow(OnScreen(CPoint(u->m_x, u->m_y)));
        AfxInputKey(VK_CONTROL, false);
        Dispatch();
        ASSERT_EQ(shown.size(), u == enemy ? 2u : 1u) << "no popup";
        EXPECT_EQ(shown.back().kind, 4) << "not the unit information";
        EXPECT_GE(shown.back().message, 29);
        EXPECT_LE(shown.back().message, 55);
        EXPECT_EQ(shown.back().subject, u);
        EXPECT_EQ(shown.back().clock, 0) << "the battle went on under the popup";
        EXPECT_EQ(view->SelectedDivisions.GetCount(), 0);
    }
    closeThePopup();
    AfxInputKey(VK_CONTROL, true);
    ClickNow(Marker(1));
    AfxInputKey(VK_CONTROL, false);
    Dispatch();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown.back().subject, own) << "not the leader of the division";
    EXPECT_EQ(view->Channels[0].Interval, -1);
}

// A right click just beside a soldier's drawn picture opens his division's
// panel, as a player aims; a click well clear of every soldier centres the
// view on the ground there.
TEST_P(BattleMouse, ARightClickBesideASoldiersPictureOpensHisDivisionsPanel) {
    std::vector<const CUnit*> own;
    for (POSITION dp = view->Armies[0]->m_divisions.GetHeadPosition(); dp;) {
        const CDivision* d = view->Armies[0]->m_divisions.GetDivision(dp);
        for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
            const CBattalion* b = d->m_battalions.GetBattalion(bp);
            for (POSITION up = b->m_units.GetHeadPosition(); up;) {
                const CUnit* u = b->m_units.GetUnit(up);
                if (!u->m_dead && d->m_active && dynamic_cast<CUnitIconLink*>(u->m_icon)) own.push_back(u);
            }
        }
    }
    auto picture = [](const CUnit* u) { return static_cast<CUnitIconLink*>(u->m_icon)->Icon()->GetRect(); };
    // A point two pixels above a soldier's picture, farther than the pick
    // radius from where any soldier stands and beside no other division's.
    const CUnit* aimed = nullptr;
    CPoint at;
    for (const CUnit* u : own) {
        const CRect r = picture(u);
        const CPoint p(r.CenterPoint().x, r.top - 2);
        bool clear = true;
        for (const CUnit* o : own) {
            const double dx = o->m_x - p.x, dy = o->m_y - p.y;
            CRect near = picture(o);
            near.InflateRect(6, 6);
            if (dx * dx + dy * dy <= 15.0 * 15.0 || (o->GetDivision() != u->GetDivision() && near.PtInRect(p)))
                clear = false;
        }
        if (clear) {
            aimed = u;
            at = p;
            break;
        }
    }
    ASSERT_NE(aimed, nullptr) << "no soldier stands clear of the others";
    view->ScrollBattleTo(at.x, at.y);
    const CRect before = view->m_rcVisible;
    ClickNow(OnScreen(at), 1);
    EXPECT_EQ(view->OverlayFlags & 8, 8) << "no division panel";
    EXPECT_EQ(view->PanelDivision, aimed->GetDivision()->m_number);
    EXPECT_EQ(view->m_rcVisible, before) << "the view was centred instead";
    ClickNow(OnScreen(at), 1);  // the panel closes

    // Forty pixels clear of every soldier's picture: open ground.
    CPoint ground = at;
    for (int tries = 0; tries < 60; ++tries) {
        ground = CPoint(at.x + 40 + tries * 13, at.y + 37);
        bool clear = true;
        for (const CUnit* o : own) {
            CRect near = picture(o);
            near.InflateRect(40, 40);
            clear = clear && !near.PtInRect(ground);
        }
        if (clear && view->m_rcFieldArea.PtInRect(OnScreen(ground))) break;
    }
    view->ScrollBattleTo(at.x, at.y);
    ClickNow(OnScreen(ground), 1);
    EXPECT_EQ(view->OverlayFlags & 8, 0);
    EXPECT_LT(Distance(view->m_rcVisible.CenterPoint(), ground), Distance(before.CenterPoint(), ground))
        << "the view was not centred on the ground";
}

// The fastest level steps no oftener than its floor, whether chosen in the
// options or by the "0" key; the key's pace lasts this battle, and the
// profile keeps the level the player chose for the next one.
TEST_P(BattleMouse, TheFastestSpeedKeepsItsFloorAndTheKeyLastsOneBattle) {
    COrvaneDoc* doc = view->GetDocument();
    const auto stepsIn = [&](DWORD ms) {
        const uint32_t before = view->BattleTick;
        game->run.Run(ms);
        return view->BattleTick - before;
    };
    const DWORD floor = COrvaneView::kFastestStep;
    doc->SetSpeedLevel(9);
    EXPECT_LE(stepsIn(40 * floor), 41u) << "level 9 steps faster than its floor";

    doc->SetSpeedLevel(6);
    doc->SetScrollLevel(7);
    view->OnTypedKey('0', 1, 0);
    EXPECT_EQ(view->EffectiveSpeedLevel(), 9);
    EXPECT_EQ(doc->GetSpeedLevel(), 6) << "the key's level went into the profile";
    const uint32_t fast = stepsIn(40 * floor);
    EXPECT_LE(fast, 41u);
    EXPECT_GE(fast, 30u) << "the key did not hurry the battle";
    // It hurries the battle, not the view: the pointer against the field's
    // edge scrolls at the pace chosen, one step every 40 ms at level 7.
    EXPECT_EQ(view->EffectiveScrollLevel(), 7);
    const int32_t scrolled = view->ScrollStepCount;
    const CRect f = view->m_rcFieldArea;
    MoveNow(CPoint(f.right - 2, f.CenterPoint().y));
    game->run.Run(400);
    MoveNow(f.CenterPoint());
    EXPECT_GT(view->ScrollStepCount, scrolled);
    EXPECT_LE(view->ScrollStepCount - scrolled, 400 / 40 + 1) << "the key hurried the scrolling";
    EXPECT_EQ(doc->GetScrollLevel(), 7);
    // A level set by a key is the player's again.
    view->OnTypedKey('-', 1, 0);
    EXPECT_EQ(doc->GetSpeedLevel(), 8);
    EXPECT_EQ(view->FastForward, 0);

    view->OnTypedKey('0', 1, 0);
    view->ChangeMode(MODE_MAIN_MENU);
    EXPECT_EQ(view->FastForward, 0);
    EXPECT_EQ(view->EffectiveSpeedLevel(), 8) << "the next battle starts at the key's pace";
}

// A speed key says the speed it leaves the battle at on the field, in the
// options' words; a key at the end of the range says the speed stays.
TEST_P(BattleMouse, ASpeedKeySaysTheNewSpeedOnTheField) {
    COrvaneDoc* doc = view->GetDocument();
    doc->SetSpeedLevel(6);
    const struct {
        int key;
        const char* said;
    } cases[] = {{'+', "GAME SPEED: Brisk"}, {'-', "GAME SPEED: Normal"}, {'0', "GAME SPEED: Fastest"},
                 {'-', "GAME SPEED: Fast"}};
    for (const auto& c : cases) {
        view->OnTypedKey(c.key, 1, 0);
        CLinkList<CLogEntry>& log = view->GetMessageLog();
        ASSERT_FALSE(log.IsEmpty());
        EXPECT_EQ(std::string(log.GetAt(log.GetCount() - 1)->Text.GetString()), c.said);
    }
    // The line stands on the field, on the log's plate ruled in gold, in
    // from the field's left edge and clear of the panel below it.
    const int before = view->GetMessageLog().GetCount();
    game->run.Run(100);
    EXPECT_EQ(view->GetMessageLog().GetCount(), before);
    EXPECT_EQ(view->LogChanged, 1);
    EXPECT_EQ(view->LogDrawnOver, view->m_rcVisible) << "the log was not drawn on the field";
    const CRect plate = view->GetLogArea();
    const CRect& f = view->m_rcFieldArea;
    EXPECT_GT(plate.left, f.left) << "flush against the screen's edge";
    EXPECT_LT(plate.bottom, f.bottom) << "on the panel's top line";
    EXPECT_GE(plate.top, f.top);
    const uint32_t rule = 0xB08A3C;
    EXPECT_EQ(game->Screen(plate.left, plate.top) & 0xFFFFFF, rule) << "no plate under the line";
    EXPECT_EQ(game->Screen(plate.right - 1, plate.bottom - 1) & 0xFFFFFF, rule) << "no plate under the line";
}

// With several divisions selected (A, the whole army), the panel of one of
// them, opened from its marker or from its men, leaves them all selected;
// the order chosen there, given its point on the small map, goes to every
// one of them, and each marker shows it.
TEST_P(BattleMouse, AnOrderFromThePanelOfOneOfSeveralSelectedDivisionsGoesToThemAll) {
    CDivision* d = Division(1);
    ASSERT_NE(d, nullptr);
    const CRect map = view->MinimapWindowRect();
    const struct {
        bool fromMen;
        int button, type;
        CPoint onMap;  // a fraction of the small map, in hundredths
    } roads[] = {{false, 12, ORDER_ATTACK, CPoint(50, 50)}, {true, 13, ORDER_DEFENSE, CPoint(40, 60)}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.fromMen ? "the panel from the division's men" : "the panel from its marker");
        view->CloseBattlePanels();
        KeyNow('A');
        std::vector<CDivision*> all;
        for (int i = 0; i < view->SelectedDivisions.GetCount(); ++i) all.push_back(view->SelectedDivisions.GetAt(i));
        ASSERT_GT(all.size(), 2u) << "A selected too few";
        if (road.fromMen) {
            const CUnit* lead = d->GetLeadUnit();
            ASSERT_NE(lead, nullptr);
            view->ScrollBattleTo(lead->m_x, lead->m_y);
            ClickNow(OnScreen(CPoint(lead->m_x, lead->m_y)), 1);
        } else {
            ClickNow(Marker(1), 1);
        }
        ASSERT_EQ(view->PanelDivision, 1) << "no panel";
        EXPECT_EQ(view->SelectedDivisions.GetCount(), int(all.size())) << "the panel took the others' selection";
        ClickNow(Button(road.button));
        ASSERT_EQ(view->CommandPending, 1);
        const CPoint at(map.left + map.Width() * road.onMap.x / 100, map.top + map.Height() * road.onMap.y / 100);
        const CPoint target = view->MinimapToField(at);
        ClickNow(at);
        EXPECT_EQ(view->CommandPending, 0);
        for (const CDivision* each : all) {
            const TargetOrderRecord* r = Queued(each, &target);
            ASSERT_NE(r, nullptr) << "division " << each->m_number << " got no order";
            EXPECT_EQ(r->target->m_type, road.type) << each->m_number;
            EXPECT_EQ(r->tick, view->BattleTick) << each->m_number;
        }
        game->run.Run(200);
        const int kind = road.button;
        for (const CDivision* each : all) {
            EXPECT_EQ(each->GetStandingOrder(), road.type) << "division " << each->m_number;
            const CCommandButton* marker = view->GetButtons().FindById(each->m_number * 8 + 50 + kind);
            ASSERT_NE(marker, nullptr);
            EXPECT_TRUE(marker->m_bEnabled) << "division " << each->m_number << " does not show the order";
        }
        KeepScreenShot(AfxGetScreen(), std::string("battle-several-") + (road.fromMen ? "defend-" : "attack-") +
                                           std::to_string(view->GetScreenWidth()));
    }
}

// After a division's formation is chosen on its panel the same order waits
// for a point; the army's Retreat, clicked then, asks its question at the
// first click, as it does without an order waiting.
TEST_P(BattleMouse, TheArmysRetreatAsksAtTheFirstClickAfterADivisionsFormation) {
    ClickNow(Marker(0), 1);
    ASSERT_EQ(view->PanelDivision, 0);
    ClickNow(Button(10));
    ClickNow(Button(20));  // Line
    ASSERT_EQ(view->CommandPending, 1) << "the formation's order waits for no point";
    bool asked = false;
    game->run.Display().After(200, [&] {
        CWnd* question = CWnd::GetCapture();
        if (!question || question == view) return;
        asked = true;
        KeepScreenShot(AfxGetScreen(), "battle-retreat-after-formation-" + std::to_string(view->GetScreenWidth()));
        AfxInputKey('N', true), AfxInputKey('N', false);
    });
    ClickNow(Button(32));
    game->run.Run(400);
    EXPECT_TRUE(asked) << "the first click on Retreat was lost";
    EXPECT_EQ(view->CommandPending, 0) << "the waiting order stays";
    EXPECT_EQ(view->GameMode, MODE_BATTLE);
    for (int i = 0; i < view->UnitOrders.GetCount(); ++i) EXPECT_NE(view->UnitOrders.GetAt(i)->commandId, 32);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BattleMouse, ::testing::ValuesIn(kScreenLayouts));

}  // namespace

namespace {

// The message picture a unit information popup shows on the screen: of the
// kit's pictures for that popup, the name of the one the screen shows at
// the message's place, pixel for pixel ("" for none).
std::string ShownMessagePicture(const CRect& popup) {
    std::string shown;
    for (int id = 0; id < kPopupMessageCount; ++id) {
        if (PopupKind(id) != 4) continue;
        CDIB picture;
        const std::string name = std::string(kPopupMessagePrefix) + kPopupMessages[id];
        if (!picture.Load((KitFolder() / "Pictures" / (name + ".giz")).string().c_str()) ||
            (picture.GetBitCount() != 24 && !picture.ConvertTo24Bit())) {
            ADD_FAILURE() << "the kit has no " << name;
            continue;
        }
        // The corners the sprite leaves out show its own key colour.
        const BYTE* key = picture.GetPixelAddress(0, 0);
        int compared = 0;
        bool same = true;
        for (int y = 0; y < picture.GetHeight() && same; ++y)
            for (int x = 0; x < picture.GetWidth() && same; ++x) {
                const BYTE* p = picture.GetPixelAddress(x, y);
                if (p[0] == key[0] && p[1] == key[1] && p[2] == key[2]) continue;
                const uint32_t rgb = AfxGetScreen().GetPixel(popup.left + 83 + x, popup.top + 18 + y);
                same = rgb == (uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
                ++compared;
            }
        if (same && compared > 0) {
            EXPECT_EQ(shown, "") << "two pictures match";
            shown = kPopupMessages[id];
        }
    }
    return shown;
}

}  // namespace

// Ctrl and a click on a soldier of either side, with his division under
// each order, at each level of morale or strength: the popup shows the
// picture named for what the division does or how it stands.
TEST(UnitInformation, ThePictureShownIsTheOneNamedForTheDivisionsOrderOrLevel) {
    CBattleGame game(kScreenLayouts[0]);
    ASSERT_TRUE(game.Enter());
    COrvaneView* view = game.view;
    game.run.Run(300);
    CArmy* own = view->Armies[view->LocalSide];
    CArmy* enemy = view->Armies[view->OtherSide];
    CDivision* ours = own->m_divisions.FindByID(1, 0, 0);
    CDivision* theirs = enemy->m_divisions.FindByID(1, 0, 0);
    ASSERT_TRUE(ours && theirs && ours->m_general && theirs->m_general && own->GetCommander());
    const int oursAtStart = ours->m_unitRecount, theirsAtStart = theirs->m_unitRecount;
    ASSERT_GT(oursAtStart, 0);
    ASSERT_GT(theirsAtStart, 0);

    // Ctrl and a click on the lead man of `d`: the popup's subject and the
    // picture it shows.
    auto ctrlClick = [&](CDivision* d, CArmyElement*& subject) {
        CUnit* u = d->GetLeadUnit();
        std::string shown = "no popup";
        subject = nullptr;
        if (!u) return shown;
        view->ScrollBattleTo(u->m_x, u->m_y);
        game.run.Display().After(100, [&] {
            auto* popup = dynamic_cast<CPopupMessageDlg*>(CWnd::GetCapture());
            if (!popup) return;
            CRect r;
            popup->GetWindowRect(&r);
            shown = ShownMessagePicture(r);
            subject = popup->m_pSubject;
            AfxInputMouseButton(0, true, r.left + 4, r.top + 4);
            AfxInputMouseButton(0, false, r.left + 4, r.top + 4);
        });
        CPoint at(u->m_x, u->m_y);
        view->FieldToScreen(at);
        AfxInputKey(VK_CONTROL, true);
        ClickNow(at);
        AfxInputKey(VK_CONTROL, false);
        Dispatch();
        return shown;
    };
    auto order = [](CDivision* d, int type) {
        return [d, type] {
            d->ReceiveOrder(new CObjective(type, d->m_x, d->m_y), TRUE);
            EXPECT_EQ(d->GetStandingOrder(), type);
        };
    };
    // The morale of a division is its general's and its commander's
    // spirit (three parts his, five the general's).
    auto morale = [&](double spirit) {
        return [&, spirit] {
            ours->m_order = CObjective();  // no order of its own to tell
            ours->m_general->ratio = own->GetCommander()->ratio = float(spirit);
        };
    };
    // A division's strength is its men standing against those it began
    // the battle with.
    auto strength = [](CDivision* d, int atStart, double share) {
        return [d, atStart, share] { d->m_unitRecount = int(atStart / share); };
    };
    struct Case {
        const char* what;
        CDivision* division;
        std::function<void()> set;
        const char* picture;
    };
    const Case cases[] = {
        {"own, all-out attack", ours, order(ours, ORDER_ALLOUT_ATTACK), "div order all out attack"},
        {"own, attack", ours, order(ours, ORDER_ATTACK), "div order attack"},
        {"own, defence", ours, order(ours, ORDER_DEFENSE), "div order defense"},
        {"own, stand ground", ours, order(ours, ORDER_STAND_GROUND), "div order stand ground"},
        {"own, regroup", ours, order(ours, ORDER_REGROUP), "div order regroup"},
        {"own, retreat", ours, order(ours, ORDER_RETREAT), "div order retreat"},
        {"own, move", ours, order(ours, ORDER_MOVE), "div order move"},
        {"own, high morale", ours, morale(0.9), "div morale high"},
        {"own, steady morale", ours, morale(0.5), "div morale med"},
        {"own, low morale", ours, morale(0.2), "div morale low"},
        {"own, a third of its men left", ours, strength(ours, oursAtStart, 0.34), "div casualty high"},
        {"enemy, whole", theirs, strength(theirs, theirsAtStart, 1.0), "div enemy general good1"},
        {"enemy, half its men left", theirs, strength(theirs, theirsAtStart, 0.5), "div enemy general normal1"},
        {"enemy, a quarter left", theirs, strength(theirs, theirsAtStart, 0.25), "div enemy general weak1"},
        {"enemy, retreating", theirs,
         [&] {
             strength(theirs, theirsAtStart, 1.0)();
             order(theirs, ORDER_RETREAT)();
         },
         "div enemy general retreating"},
        {"enemy, its general dead", theirs, [&] { theirs->m_general->alive = 0; }, "general dead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        CArmyElement* subject = nullptr;
        EXPECT_EQ(ctrlClick(c.division, subject), c.picture);
        const CUnit* man = dynamic_cast<const CUnit*>(subject);
        EXPECT_TRUE(man && man->GetDivision() == c.division) << "the popup is not about a man of the division";
    }
}

// F, as the help's Army Orders card says: each division steps forward
// against the enemy keeping its order, but for the commander's own and the
// reserves of the eighth and twelfth slots, which stay where they stand.
// The army is the player's, deployed on a historical battle's field with
// generals in the first, second, eighth and twelfth slots.
TEST(ArmyOrders, ForwardStepsEachDivisionButTheCommandersAndTheReserves) {
    const CFixedWallClock clock;
    CGameRun run;
    ASSERT_TRUE(run.Start());
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToMenu(run) && way.ToDeployment(run) && way.PlaceCommander(run));
    COrvaneView* view = run.View();
    CTacticState& t = view->GetTacticState();
    const std::vector<int32_t> offered = t.pageGenerals;
    size_t next = 0;
    for (int slot : {1, 7, 11}) {
        ASSERT_FALSE(t.slotRects[slot].IsRectEmpty()) << "no slot " << slot + 1;
        while (next < offered.size() && offered[next] == t.commanderId) ++next;
        ASSERT_LT(next, offered.size()) << "too few generals";
        CIcon* portrait = view->GetIcons().FindById(kPortraitIconBase + offered[next]);
        ASSERT_NE(portrait, nullptr);
        run.Drag(portrait->GetRect().CenterPoint(), t.slotRects[slot].CenterPoint());
        ASSERT_EQ(t.slotGenerals[slot], offered[next++]) << "slot " << slot + 1;
    }
    ASSERT_TRUE(way.StartBattle(run));
    run.Run(500);
    CArmy* own = view->Armies[view->LocalSide];
    struct Before {
        CDivision* d;
        CObjective order;
    };
    std::vector<Before> before;
    for (POSITION pos = own->m_divisions.GetHeadPosition(); pos;) {
        CDivision* d = own->m_divisions.GetDivision(pos);
        before.push_back({d, d->m_order});
    }
    ASSERT_EQ(before.size(), 4u);
    const int sense = own->m_facing == 2 ? 1 : -1;
    KeyNow('F');
    for (int i = 0; i < 50 && !view->UnitOrders.IsEmpty(); ++i) run.Run(20);
    ASSERT_TRUE(view->UnitOrders.IsEmpty()) << "Forward never ran";
    for (const Before& b : before) {
        SCOPED_TRACE(b.d->m_number);
        EXPECT_EQ(b.d->m_order.m_type, b.order.m_type) << "the order changed";
        if (b.d->m_number == 0 || b.d->m_number == 7 || b.d->m_number == 11) {
            EXPECT_EQ(b.d->m_order.GetPoint(), b.order.GetPoint()) << "moved";
        } else {
            // Its point is a step on from where it stands, towards the enemy.
            EXPECT_GE((b.d->m_order.m_x - b.d->m_x) * sense, 400) << "did not step forward";
        }
    }
}
