// The battle's step: what the tick routine runs in the battle mode. The
// order of the work is binding: both peers and a demo's playback must run
// the same things in the same order, the armies by slot (0, then 1), never
// the local side first.
#include <algorithm>

#include "Units/BattList.h"
#include "Units/DivList.h"
#include "Units/UnitList.h"
#include "Units/Unit.h"
#include "field/TerrainList.h"
#include "net/NetSession.h"
#include "shell/OrvaneView.h"

BOOL COrvaneView::RunBattleStep() {
    RunDueTargetOrders();
    RunDueUnitOrders();

    ++BattleFrame;
    UpdateWeather();
    UpdateOrderMarkers();
    BattleDivisions.UpdateAll();
    BattleBattalions.UpdateAll();
    BattleUnits.SortByBlockedCount();
    // Every unit's own step; a missile it looses joins the flight.
    for (POSITION pos = BattleUnits.GetHeadPosition(); pos;) {
        CUnit* u = BattleUnits.GetUnit(pos);
        u->Tick();
        GiveMissileSprite(u);
        BattleMissiles.TakeFrom(u);
    }
    for (int slot = 0; slot < 2; ++slot)
        if (BattleArmies[slot]) BattleArmies[slot]->Update();
    if (BattleTerrain) BattleTerrain->UpdateAll();
    BattleSounds.UpdateLoops();
    BattleUnits.UpdateAll();
    BattleMissiles.StepAll(BattleGrid);

    bool over = false;
    for (int slot = 0; slot < 2; ++slot)
        if (BattleArmies[slot] && !BattleArmies[slot]->IsInBattle()) over = true;
    ++StepCount;
    if (over) return FALSE;
    if (int32_t(BattleTick) < StepCount) ++BattleTick;
    return TRUE;
}

void COrvaneView::BattleStep() {
    // Against a peer nothing is simulated while its tick, its receipt or
    // its answer to the battle's end is awaited; the view still scrolls.
    const bool connected = IsConnected();
    if (connected && (NetBattleEnd || WaitingForTick || WaitingForAck)) {
        ScrollBattleStep();
        return;
    }
    DWORD now = GetTickCount();
    if (now - LastBattleStep >= BattleStepPeriod()) {
        LastBattleStep = now;
        // Alone against the computer the battle waits while the view
        // scrolls; against a peer both go on together.
        if (connected || !Scrolling) {
            // Given between two steps, as the player gives orders: due in
            // this step alone, or, against a peer, sent with this tick for
            // the next on both machines.
            DefendUnorderedDivisions();
            const bool host = connected && NetSession->m_bIsHost;
            if (host) SendNetTick();
            const uint32_t tick = BattleTick;
            // A played-back demo ends like any battle when a side is
            // beaten, else after the step of its recorded last tick: a
            // battle won in that step (its tick then stays) ends as it was
            // won.
            const bool last = DemoPlayback && DemoEndTick == int32_t(BattleTick);
            if (!RunBattleStep()) {
                // Against a peer the end is handed over between the two at
                // the top of the loop; nothing more of this step runs.
                if (connected)
                    BeginNetBattleEnd();
                else if (DemoPlayback)
                    EndDemoPlayback();
                else
                    ChangeMode(MODE_AFTER_BATTLE);
                return;
            }
            if (connected && !host) SendNetReceipt(tick);
            StepDemoPlayback();
            if (last) {
                EndDemoPlayback();
                return;
            }
        }
    }
    ScrollBattleStep();
}

DWORD COrvaneView::BattleStepPeriod() const {
    const COrvaneDoc* doc = GetDocument();
    const DWORD chosen = FastForward || !doc ? 0 : DWORD(std::max(doc->GetSpeedValue(), 0));
    return std::max(chosen, kFastestStep);
}

DWORD COrvaneView::ScrollStepPeriod() const {
    const COrvaneDoc* doc = GetDocument();
    return doc ? DWORD(std::max(doc->GetScrollValue(), 0)) : 0;
}

void COrvaneView::ScrollBattleStep() {
    if (!Scrolling) return;
    if (GetTickCount() - LastScrollStep < ScrollStepPeriod()) return;
    // No step past the field's edge.
    const CSize field((m_rcMinimap.Width() + 1) * 20, (m_rcMinimap.Height() + 1) * 20);
    if ((m_rcVisible.left <= 0 && ScrollVelocityX < 0) || (m_rcVisible.right >= field.cx && ScrollVelocityX > 0))
        ScrollVelocityX = 0;
    if ((m_rcVisible.top <= 0 && ScrollVelocityY < 0) || (m_rcVisible.bottom >= field.cy && ScrollVelocityY > 0))
        ScrollVelocityY = 0;
    if (!ScrollVelocityX && !ScrollVelocityY) {
        Scrolling = 0;
        return;
    }
    // The panels stand on the field: they close as it moves.
    if (OverlayFlags & 2) ShowFormationPanel(FALSE);
    if (OverlayFlags & 1) {
        ShowOrderPanel(FALSE);
    } else if (OverlayFlags & (4 | 8)) {
        PlaceDivisionPanel(FALSE, -1, -1000, -1000);
        CloseDivisionPanels(FALSE, -1000, -1000);
    }
    // The velocities are in cells of the small map, twenty field units
    // each; the view moves by whole cells from its middle, so that a step
    // never drifts across.
    const CPoint before = m_rcVisible.TopLeft();
    const CPoint centre = m_rcVisible.CenterPoint();
    ScrollTo(centre.x + ScrollVelocityX * 20, centre.y + ScrollVelocityY * 20, TRUE, FALSE);
    LastScrollStep = GetTickCount();
    if (Recording) RecordDemoCamera();
    if (m_rcVisible.TopLeft() == before) {
        Scrolling = 0;
        return;
    }
    ++ScrollStepCount;
    SetButtonState(0, TRUE, FALSE, FALSE);
    Render(nullptr, FALSE);
}
