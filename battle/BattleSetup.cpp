// Placing the armies for a battle: the part that needs no screen. Every
// element joins the view's battle lists in army order (side 0, then 1), so
// the battle step visits them alike on every machine.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "army/Army.h"
#include "army/StartPlaces.h"
#include "field/BattleGrid.h"
#include "field/PathGrid.h"
#include "field/BattlefieldTables.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "shell/OrvaneView.h"

int COrvaneView::BattleUnitKind(int division, int battalion, int unit, int battalionType) {
    if (unit == 0 && battalion == 0) return division == 0 ? KIND_MARSHALL : KIND_GENERAL;
    if (unit == 0) return battalionType == 1 ? KIND_CAPTAIN_ON_HORSE : KIND_CAPTAIN;
    switch (battalionType) {
    case 1: return KIND_CAVALRY;
    case 2: return KIND_ARCHER;
    case 3: return KIND_SPEARMAN;
    case 4: return KIND_RIFLEMAN;
    default: return KIND_SWORDMAN;
    }
}

CArmy& COrvaneView::NewBattleArmy(int side, int lastSlot) {
    // A captain's mark says he leads a battalion of a division being built.
    // No file keeps it: left over from an earlier build, it would leave his
    // general short of battalions here that a loaded game gives him. Where
    // both armies are built for one battle together (two machines, a demo)
    // the marks are cleared once before both.
    if (COrvaneDoc* doc = GetDocument()) doc->m_persons.ClearAssigned();
    OwnedArmies[side] = std::make_unique<CArmy>(side, lastSlot, true);
    Armies[side] = OwnedArmies[side].get();
    return *OwnedArmies[side];
}

BOOL COrvaneView::SetupBattleArmies() {
    for (int s = 0; s < 2; ++s) {
        CArmy* army = Armies[s];
        if (!army) continue;
        // The player's own army tells him of its battle; a played-back demo
        // keeps what it was recorded with.
        if (!DemoPlayback) army->m_messageFlags[1] = s == LocalSide ? 1 : 0;
        army->m_watchersArmy = DemoPlayback ? int8_t(s == LocalSide ? 1 : 0) : int8_t(-1);
        if (s == LocalSide || IsConnected() || DemoPlayback) army->m_humanControlled = 1;
        int di = 0;
        for (POSITION dp = army->m_divisions.GetHeadPosition(); dp; ++di) {
            CDivision* d = army->m_divisions.GetDivision(dp);
            BattleDivisions.InsertSorted(d);
            d->m_centreIcon = MakeDivisionIcon(225);
            d->m_targetIcon = MakeDivisionIcon(226);
            int bi = 0;
            for (POSITION bp = d->m_battalions.GetHeadPosition(); bp; ++bi) {
                CBattalion* b = d->m_battalions.GetBattalion(bp);
                BattleBattalions.AddBattalion(b);
                int ui = 0;
                for (POSITION up = b->m_units.GetHeadPosition(); up; ++ui) {
                    CUnit* u = b->m_units.GetUnit(up);
                    const int kind = BattleUnitKind(di, bi, ui, b->m_battType);
                    IUnitIcon* icon = MakeUnitIcon(s, kind, di);
                    u->SetKindAndIcon(kind, icon ? icon : u->m_icon, u->m_iconId);
                    BattleUnits.InsertSorted(u, TRUE);
                }
            }
        }
    }
    CArmy* local = Armies[LocalSide & 3];
    CArmy* other = Armies[OtherSide & 3];
    if (local && other) {
        local->m_opponent = other;
        other->m_opponent = local;
    }
    for (CArmy* army : {local, other})
        if (army) army->ResetUnits();
    // The generals' figures reach their men: in a campaign battle weakened
    // by the campaign's strength factor.
    const bool campaign = PlayKind == 2;
    for (CArmy* army : {local, other})
        if (army) army->SetBattalionFactors(campaign ? GetCampaignBattleFactor(army == local ? 0 : 1) : 1.0, 1.0);
    // The commanders' tactics: the stronger first set when the campaign was
    // begun with that option.
    COrvaneDoc* doc = GetDocument();
    const BOOL variant = campaign && doc && doc->m_nGameType == 1;
    for (CArmy* army : {local, other})
        if (army) army->ApplyTactic(TRUE, variant);
    for (CArmy* army : {local, other})
        if (army) army->SetScale(GetBattlefieldScale(BattleMap, army->m_side));
    for (CArmy* army : {local, other})
        if (army) army->RecalcUnits();
    for (CArmy* army : {local, other})
        if (army) army->RecountDivisions();
    const CRect none(0, 0, 0, 0);
    for (int s = 0; s < 2; ++s) {
        if (!Armies[s]) continue;
        for (POSITION dp = Armies[s]->m_divisions.GetHeadPosition(); dp;) {
            CDivision* d = Armies[s]->m_divisions.GetDivision(dp);
            if (d->m_routed) continue;
            d->SetPerimiters(none);
            for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
                CBattalion* b = d->m_battalions.GetBattalion(bp);
                if (!b->m_routed) b->SetPerimiters(none);
            }
        }
    }
    // Every element plays through the view's sounds, at the volume of the
    // player's music level; the record starts afresh with the battle.
    BattleSounds.ClearRecord();
    const int volume = doc ? doc->GetMusicVolume() : 10000;
    for (CArmy* army : {local, other}) {
        if (!army) continue;
        army->m_sounds = &BattleSounds;
        army->SetCommandValue(volume);
    }
    return TRUE;
}

// A man whose place at the start is taken (a house, a fence, a tree, a
// wall's foot or another man's body) steps to the nearest place the grid
// accepts on his army's own ground, with nothing between it and his place:
// the nearest in the first square ring about him that has one, ties by row
// then column. Left to the free-spot shuffle alone he could be pushed tens
// of paces, towards the enemy or behind a wall.
void COrvaneView::StandOnOwnGround(CUnit* u) {
    constexpr int kReach = 100;
    CBattleGrid* grid = u->m_grid;
    const CArmy* army = Armies[u->m_armyId & 1];
    if (!grid || !army) return;
    CRect body = u->m_moveRect;
    body.OffsetRect(u->m_x, u->m_y);
    if (!grid->IsRectOccupied(body, u)) return;
    // The ground's far edges are its own too.
    CRect zone = StartPlaces::Zone(army->m_facing);
    ++zone.right, ++zone.bottom;
    if (!zone.PtInRect(u->GetPosition())) return;
    const CPathGrid* fine = grid->GetFineGrid();
    for (int ring = 1; ring <= kReach; ++ring) {
        int best = INT_MAX;
        CPoint at;
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                const int far = dx * dx + dy * dy;
                if (far >= best) continue;
                const CPoint p(u->m_x + dx, u->m_y + dy);
                if (!zone.PtInRect(p)) continue;
                CRect r = u->m_moveRect;
                r.OffsetRect(p.x, p.y);
                if (grid->IsRectOccupied(r, u)) continue;
                if (fine && fine->IsLineBlocked(u->m_x, u->m_y, p.x, p.y, TRUE)) continue;
                best = far, at = p;
            }
        if (best != INT_MAX) {
            u->SetPositionExact(CVector(at.x, at.y), FALSE, FALSE);
            return;
        }
    }
}

void COrvaneView::PlaceBattleUnits(CBattleGrid* grid, CPathGrid* routes, CPathGrid* holderRoutes) {
    BattleGrid = grid;
    const int holder = grid && holderRoutes ? CUnit::GateHolder(*grid) : -1;
    if (holder >= 0) CUnit::BuildRouteGrid(*grid, *holderRoutes, holder);
    for (POSITION pos = BattleUnits.GetHeadPosition(); pos;) {
        CUnit* u = BattleUnits.GetUnit(pos);
        CDivision* d = u->GetDivision();
        const int side = d && d->m_army ? d->m_army->GetArmyNumber() : 0;
        u->m_grid = grid;
        u->m_routeGrid = side == holder ? holderRoutes : routes;
        u->m_sideId = u->m_armyId = u->m_ownerNumber = side;
    }
    // A unit that waits off the field (a detachment not yet arrived) stays
    // off the grid.
    for (POSITION pos = BattleUnits.GetHeadPosition(); pos;) {
        CUnit* u = BattleUnits.GetUnit(pos);
        if (u->m_x < 0 || u->m_y < 0 || u->m_x >= 3000 || u->m_y >= 2000) continue;
        StandOnOwnGround(u);
        u->PlaceFree();
    }
    BattleUnits.UpdateAll();
}
