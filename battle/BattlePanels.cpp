// The battle screen's panels: the division panel of eight order buttons
// beside a division's portrait, the target panel, the army's order and
// formation panels, and each division's row of order markers with the one
// of its standing order lit. Opening a panel outside a networked battle
// holds the battle clock; closing it lets the clock run again.
#include <algorithm>

#include "Units/Division.h"
#include "Units/Objective.h"
#include "army/Army.h"
#include "army/DivisionState.h"
#include "shell/OrvaneView.h"

namespace {
// The marker kind (9..16) of a standing order type; 0 for another type.
int MarkerKindOf(int orderType) {
    switch (orderType) {
    case 1: return 11;
    case 2: return 12;
    case 16: return 9;
    case 64: return 15;
    case 128: return 14;
    case 256: return 16;
    case 512: return 13;
    default: return 0;
    }
}

// The screen rectangle the shown buttons first..last cover; empty when
// none is shown.
CRect ShownButtonsRect(COrvaneView& view, int first, int last) {
    CRect all;
    for (int id = first; id <= last; ++id)
        if (CCommandButton* b = view.GetButtons().FindById(id); b && b->m_bEnabled) all |= b->GetRect();
    return all;
}

// Hides buttons first..last and clears their pressed state. The buttons
// they lay over (a division's panel over the order markers under the
// portraits) are drawn again.
void HideButtons(COrvaneView& view, int first, int last) {
    CRect uncovered;
    for (int id = first; id <= last; ++id) {
        CCommandButton* b = view.GetButtons().FindById(id);
        if (!b) continue;
        b->m_bPressed = FALSE;
        if (b->m_bEnabled) uncovered |= b->GetRect();
        view.HideCommandButton(id);
    }
    if (uncovered.IsRectEmpty()) return;
    for (POSITION pos = view.GetButtons().GetHeadPosition(); pos;) {
        auto* b = static_cast<CCommandButton*>(view.GetButtons().GetNext(pos));
        CRect meet;
        if (!b->m_bEnabled || !meet.IntersectRect(b->GetRect(), uncovered)) continue;
        view.DrawCommandButton(b, !b->m_bPressed, FALSE);
        view.RenderFieldRect(b->GetRect());
    }
}
}  // namespace

// The division panel's order buttons stand this far apart, one under another.
constexpr int kOrderButtonStep = 20;

void COrvaneView::HoldBattleClock(BOOL hold) {
    if (IsConnected()) return;
    SetTimerInterval1(hold ? 0 : -1);
}

BOOL COrvaneView::PlaceDivisionPanel(BOOL show, int divisionIndex, int x, int y) {
    if (x == -1000 && y == -1000) {
        const int column = divisionIndex >= 0 && divisionIndex < 15 ? DivisionSlots[divisionIndex].Column : 0;
        const bool narrow = m_nScreenWidth <= 1024;
        x = narrow ? column * 66 + 154 : column * 68 + 218;
        // The column of eight ends on the field, just above the panel's
        // top line: 160 above the screen's foot it would run across it.
        y = m_rcFieldArea.bottom - 8 * kOrderButtonStep;
    }
    PanelDivision = -1;
    HideButtons(*this, 9, 16);
    if (!show) {
        HoldBattleClock(FALSE);
        OverlayFlags &= ~8;
        PanelRects[0] = ShownButtonsRect(*this, 9, 28);
        return TRUE;
    }
    for (int i = 0; i < 8; ++i) ShowCommandButton(9 + i, x, y + kOrderButtonStep * i);
    if (divisionIndex != -1) PanelDivision = divisionIndex;
    HoldBattleClock(TRUE);
    DivisionPanelPos = CPoint(x, y);
    OverlayFlags |= 8;
    PanelRects[0] = ShownButtonsRect(*this, 9, 28);
    return TRUE;
}

void COrvaneView::CloseDivisionPanels(BOOL show, int x, int y) {
    HideButtons(*this, 17, 28);
    if (!show) {
        HoldBattleClock(FALSE);
        OverlayFlags &= ~4;
        PanelRects[0] = ShownButtonsRect(*this, 9, 28);
        return;
    }
    for (int r = 0; r < TargetRows; ++r)
        for (int c = 0; c < TargetColumns; ++c) {
            const int id = r * TargetColumns + c + 17;
            if (id < 29) ShowCommandButton(id, x + 48 * r, y + 48 * c);
        }
    HoldBattleClock(TRUE);
    OverlayFlags |= 4;
    TargetPanelPos = CPoint(x, y);
    PanelRects[0] = ShownButtonsRect(*this, 9, 28);
}

void COrvaneView::OpenTargetPanel(CPoint button) {
    // The grid runs 48 pixels a row across and 48 a column down.
    CSize cell(0, 0);
    if (CCommandButton* first = GetButtons().FindById(17)) cell = first->GetRect().Size();
    const int width = 48 * std::max(0, TargetRows - 1) + cell.cx;
    const int height = 48 * std::max(0, TargetColumns - 1) + cell.cy;
    const CRect& f = m_rcFieldArea;
    const int x = std::max<int>(f.left, std::min<int>(button.x + 100, f.right - width));
    const int y = std::max<int>(f.top, std::min<int>(button.y - 20, f.bottom - height));
    CloseDivisionPanels(TRUE, x, y);
}

int COrvaneView::TargetButtonFormation(int button) {
    static const int kFormations[12] = {38, 12, 16, 37, 4, 39, 6, 30, 19, 22, 23, 31};
    return button >= 17 && button <= 28 ? kFormations[button - 17] : -1;
}

BOOL COrvaneView::QueueDivisionAction(int divisionId, int button) {
    IViewArmy* link = BattleArmies[LocalSide & 3];
    CDivision* d = link ? link->FindDivision(divisionId) : nullptr;
    if (!d) return FALSE;
    const bool networked = IsConnected();
    if (!networked) d->m_formationByte = 0;
    // The standing order again, in the button's formation; an all-out
    // attack becomes an attack.
    auto* order = new CObjective(&d->m_order);
    order->m_targetId = TargetButtonFormation(button);
    if (order->m_type == ORDER_ALLOUT_ATTACK) order->m_type = ORDER_ATTACK;
    const int type = order->m_type;
    if (networked)
        PostNetOrder(type, order->m_x, order->m_y, order->m_targetId, order->m_facing, divisionId, 0, 1, 1, 0,
                     order->m_extra1, order->m_extra2, order->m_extra3, order->m_extra4);
    const int formation = order->m_targetId;
    QueueTargetOrder(d, order, LocalSide, networked ? BattleTick + 1 : BattleTick, 0, 0, 1, 1);
    Command.Reset();
    if (type == ORDER_REGROUP || type == ORDER_RETREAT) {
        CommandPending = 0;
        return TRUE;
    }
    // The same order then waits for its point on the field.
    Command.value = formation;
    Command.carriesValue = 1;
    Command.division = divisionId;
    Command.orderType = type;
    CommandPending = 1;
    LastSendFlag = 1;
    ShowOrderCursor();
    return TRUE;
}

void COrvaneView::DrawOrderMarker(int divisionId, int kind, BYTE) {
    if (divisionId < 0 || divisionId >= 15) return;
    CArmy* army = Armies[LocalSide & 1];
    const bool hidden = divisionId >= 12 && !(army && army->m_detachmentsInPlay);
    // The eight share one place: the unlit go first, so that taking one
    // down does not wipe the one lit.
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 9; k <= 16; ++k) {
            const int id = divisionId * 8 + 50 + k;
            CCommandButton* b = GetButtons().FindById(id);
            const BOOL lit = k == kind && !hidden;
            if (!b || b->m_bEnabled == lit || lit != (pass == 1)) continue;
            if (lit)
                ShowCommandButton(id, 0, 0);
            else
                HideCommandButton(id);
        }
}

void COrvaneView::UpdateOrderMarkers() {
    CArmy* army = Armies[LocalSide & 1];
    if (!army) return;
    for (POSITION pos = army->m_divisions.GetHeadPosition(); pos;) {
        CDivision* d = army->m_divisions.GetDivision(pos);
        if (d->m_number >= 12 && !army->m_detachmentsInPlay) continue;
        // A lost division shows the retreat marker whatever its last order;
        // one without a known order shows the defence it is given
        // (DefendUnorderedDivisions).
        const int kind = ArmyDivision::IsLost(d) ? 16 : MarkerKindOf(d->GetStandingOrder());
        DrawOrderMarker(d->m_number, kind == 0 ? 13 : kind, 1);
    }
}

void COrvaneView::DefendUnorderedDivisions() {
    // A played-back demo replays the orders given here as it recorded them.
    if (DemoPlayback) return;
    CArmy* army = Armies[LocalSide & 1];
    if (!army) return;
    for (POSITION pos = army->m_divisions.GetHeadPosition(); pos;) {
        const CDivision* d = army->m_divisions.GetDivision(pos);
        if (d->m_number >= 12 && !army->m_detachmentsInPlay) continue;
        if (ArmyDivision::IsLost(d) || MarkerKindOf(d->GetStandingOrder()) != 0) continue;
        // An order still on its way (the opening orders, one given but not
        // yet due) is the division's next order: it is not given another.
        bool onItsWay = false;
        for (int i = 0; i < TargetOrders.GetCount() && !onItsWay; ++i) onItsWay = TargetOrders.GetAt(i)->division == d;
        if (!onItsWay) IssueDivisionOrder(d->m_number, 13, 0, -1, 1);
    }
}

void COrvaneView::ShowArmyPanel(BOOL show, int first, int last, BYTE bit) {
    // The panel's backing lies on the field under its buttons, at a place
    // of the screen.
    CIcon* backing = PanelBackings[bit == 1 ? 0 : 1];
    CRect behind;
    if (backing) {
        const bool narrow = m_nScreenWidth <= 1024;
        CPoint at = bit == 1 ? (narrow ? CPoint(761, 488) : CPoint(916, 742))
                             : (narrow ? CPoint(761, 392) : CPoint(916, 646));
        behind = CRect(at, CSize(backing->m_nWidth, backing->m_nHeight)) & m_rcFieldArea;
        ScreenToField(at);
        backing->SetPosition(at.x, at.y, FALSE);
        backing->m_bEnabled = show;
        if (backing->m_pSprite) backing->m_pSprite->SetHidden(!show);
        m_bVisibleStale = true;
        if (!behind.IsRectEmpty()) RedrawRect(&behind, &VisibleIcons(), FALSE, FALSE);
    }
    if (!show) {
        HideButtons(*this, first, last);
        HoldBattleClock(FALSE);
        OverlayFlags &= BYTE(~bit);
    } else {
        for (int id = first; id <= last; ++id) ShowCommandButton(id, 0, 0);
        HoldBattleClock(TRUE);
        OverlayFlags |= bit;
    }
    if (!behind.IsRectEmpty()) RenderFieldRect(behind);
    PanelRects[1] = show ? behind | ShownButtonsRect(*this, first, last) : CRect();
}

void COrvaneView::ShowOrderPanel(BOOL show) { ShowArmyPanel(show, 35, 43, 1); }

void COrvaneView::ShowFormationPanel(BOOL show) { ShowArmyPanel(show, 44, 57, 2); }

void COrvaneView::RefreshOverlayIcons() {
    auto redraw = [&](int first, int last) {
        for (int id = first; id <= last; ++id) {
            CCommandButton* b = GetButtons().FindById(id);
            if (!b || !b->m_bEnabled) continue;
            DrawCommandButton(b, !b->m_bPressed, FALSE);
            RenderFieldRect(b->GetRect());
        }
    };
    if (OverlayFlags & 8) redraw(9, 16);
    if (OverlayFlags & 4 && TargetRows > 0) redraw(17, 28);
    if (OverlayFlags & 2) redraw(44, 57);
    if (OverlayFlags & 1) redraw(35, 43);
}

int COrvaneView::TacticSymbolIndex(int arm, int grade) {
    static const int kSymbols[5][4] = {{6, 16, 11, 21}, {5, 15, 10, 20}, {4, 14, 9, 19}, {8, 18, 13, 23}, {7, 17, 12, 22}};
    if (arm < 0 || arm > 4 || grade < 0 || grade > 3) return -1;
    return kSymbols[arm][grade];
}

CPoint& COrvaneView::GetResultIconPos(CPoint& point, int index) const {
    const CArmy* army = Armies[LocalSide & 1];
    return point = ResultRowPos(index, army ? army->m_divisions.GetCount() : 0);
}
