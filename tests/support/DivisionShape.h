// A division standing in its shape on a kit battle: the open ground where
// every kit division formation fits, whether a division has carried its
// order out, and how many of its men stand at their places.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "army/Army.h"
#include "field/BattleGrid.h"
#include "tests/support/KitFormations.h"

inline double PointDistance(CPoint a, CPoint b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); }

// 300 paces towards the enemy of side `side`.
inline CPoint AheadOf(int side) { return CPoint(side == 0 ? 300 : -300, 0); }

// What a search for open ground asks beyond the kit formations fitting.
struct OpenGroundAsk {
    CPoint away{-5000, -5000};  // at least 700 north or south of it
    int clearOfHome = 0;        // more than this from the army's headquarters
    int clearOfEnemy = 0;       // more than this from every enemy division
    std::vector<int> only;      // these formations alone need to fit
    bool bare = false;          // no tree, water or building within 50 of a man
    const CDivision* self = nullptr;  // with `clearOfOwn`: more than that from
    int clearOfOwn = 0;               // every other division of the army
    int edge = 40;                    // no man nearer the field's edge
};

// A point of `army`'s half of the field, ahead of it, where every man's
// place of every kit division formation lies inside the field on open
// ground in sight of it, and of the point 300 ahead of it, at `facing` and
// its opposite: a division sent there stands in any shape unhindered. The
// middle of the half is searched first, then the rest.
inline CPoint OpenGround(const CBattleGrid& grid, const CArmy& army, int facing, const OpenGroundAsk& ask) {
    const CPoint away = ask.away;
    const std::vector<int>& only = ask.only;
    const int side = army.m_side;
    const CDivFormationList& list = KitFormationLists().div;
    // No tree, water, building or other feature within 50 of a man.
    auto bare = [&grid](CPoint p) {
        for (int dx : {-1, 0, 1})
            for (int dy : {-1, 0, 1}) {
                const int c = p.x / CBattleGrid::kCellSize + dx, r = p.y / CBattleGrid::kCellSize + dy;
                if (c < 0 || r < 0 || c >= CBattleGrid::kColumns || r >= CBattleGrid::kRows) continue;
                const CGridCell& cell = grid.GetCell(c, r);
                if (!cell.obstacles.empty()) return false;
                for (const CTerrain* t : cell.terrain)
                    if (t->IntersectsRect(p.x - 50, p.y - 50, p.x + 50, p.y + 50)) return false;
            }
        return true;
    };
    std::vector<CPoint> points;
    for (int y = 500; y <= 1500; y += 100)
        for (int k = 0; k <= 8; ++k) points.emplace_back(side == 0 ? 600 + 100 * k : 2400 - 100 * k, y);
    for (int y = 200; y <= 1800; y += 100)
        for (int k = -3; k <= 10; ++k)
            if (y < 500 || y > 1500 || k < 0 || k > 8)
                points.emplace_back(side == 0 ? 600 + 100 * k : 2400 - 100 * k, y);
    for (const CPoint& at : points) {
        if (std::abs(at.y - away.y) < 700) continue;
        // Clear of the headquarters' flags and the crowd the army starts
        // in round them.
        bool nearHome = false;
        for (const CKeyPoint* hq : army.m_headquarters)
            for (const CPoint& p : {at, at + AheadOf(side)})
                nearHome = nearHome || (hq && PointDistance(p, CPoint(hq->GetX(), hq->m_y)) < ask.clearOfHome);
        if (nearHome) continue;
        bool enemyNear = false;
        if (army.m_opponent)
            for (POSITION pos = army.m_opponent->m_divisions.GetHeadPosition(); pos;) {
                const CDivision* e = army.m_opponent->m_divisions.GetDivision(pos);
                for (const CPoint& p : {at, at + AheadOf(side)})
                    enemyNear = enemyNear || PointDistance(p, e->GetPosition()) < ask.clearOfEnemy;
            }
        for (POSITION pos = army.m_divisions.GetHeadPosition(); pos;) {
            const CDivision* o = army.m_divisions.GetDivision(pos);
            if (o != ask.self && !o->m_routed)
                for (const CPoint& p : {at, at + AheadOf(side)})
                    enemyNear = enemyNear || PointDistance(p, o->GetPosition()) < ask.clearOfOwn;
        }
        if (enemyNear) continue;
        bool open = true;
        for (const CPoint& p : {at, at + AheadOf(side)})
            for (int f : {facing, (facing + 4) & 7})
                for (POSITION pos = list.GetHeadPosition(); pos && open; list.GetNext(pos)) {
                    if (!only.empty() && std::find(only.begin(), only.end(), list.At(pos)->m_nID) == only.end())
                        continue;
                    for (const CPoint& man : DivisionPlaces(KitFormationLists(), *list.At(pos), p, f))
                        open = open && man.x >= ask.edge && man.y >= ask.edge &&
                               man.x <= CBattleGrid::kFieldWidth - ask.edge &&
                               man.y <= CBattleGrid::kFieldHeight - ask.edge && (!ask.bare || bare(man)) &&
                               grid.FindOpenPointFrom(p.x, p.y, man.x, man.y, 150, true) == man;
                }
        if (open) return at;
    }
    ADD_FAILURE() << "no open ground on side " << side;
    return CPoint(side == 0 ? 1000 : 2000, 1000);
}

// Whether `d` has carried its order out: idle on its standing order with
// every live battalion arrived at its place.
inline bool Settled(const CDivision* d) {
    if (!d->m_idle || !d->m_pendingOrders.IsEmpty()) return false;
    for (POSITION pos = d->m_battalions.GetHeadPosition(); pos;) {
        const CBattalion* b = d->m_battalions.GetBattalion(pos);
        if (!b->m_routed && b->m_liveUnits > 0 && !b->m_arrived) return false;
    }
    return true;
}

// The place `b` of `d` was sent to, and the men of `b` that stand (within
// 40) at their own places of its battalion formation round it, of its
// men in all.
struct BattalionStand {
    CPoint place;
    int placed = 0, men = 0;
};
inline BattalionStand StandOf(const CDivision* d, const CBattalion* b) {
    BattalionStand s;
    const CObjective& standing = b->m_standingOrder;
    // Every battalion of the kit's division formations faces the way its
    // division does. A division of one battalion stands it on its own point.
    const int facing = CArmyElement::NormalizeDirection(standing.m_facing);
    s.place = d->m_battalions.GetCount(TRUE) == 1 || !d->m_formation
                  ? d->m_action.GetPoint()
                  : d->m_action.GetPoint() + SlotPointOf(d->m_formation, b->m_number, facing);
    if (!b->m_formation) return s;
    for (POSITION up = b->m_units.GetHeadPosition(); up;) {
        const CUnit* u = b->m_units.GetUnit(up);
        if (u->m_dead || u->m_lost) continue;
        ++s.men;
        const CPoint own = standing.GetPoint() + SlotPointOf(b->m_formation, u->m_number, facing);
        s.placed += PointDistance(u->GetPosition(), own) <= 40;
    }
    return s;
}

// Whether `d` stands whole in division formation `id`: settled in it, each
// battalion of more than five men sent to its place in the shape and at
// least `share` of its men at their places there.
inline bool StandsWhole(const CDivision* d, int id, double share) {
    if (!Settled(d) || !d->m_formation || d->m_formation->GetNumber() != id) return false;
    for (POSITION pos = d->m_battalions.GetHeadPosition(); pos;) {
        const CBattalion* b = d->m_battalions.GetBattalion(pos);
        if (b->m_routed || b->m_liveUnits <= 5) continue;
        const BattalionStand s = StandOf(d, b);
        if (PointDistance(b->m_standingOrder.GetPoint(), s.place) > 12 || s.placed < share * s.men) return false;
    }
    return true;
}
