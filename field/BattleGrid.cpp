/*
 * Files army elements, terrain features and obstacle rectangles into square cells over the 3000 x
 * 2000 field, held column by column, plus one off-field cell for anything reaching past the edges.
 * Each cell keeps copies of its elements' rectangles and filed armies beside the pointers, so
 * queries test rectangles without touching the elements. The cell filing is also read to build a
 * fine 15-unit and a coarse 100-unit path grid, which pathing, leg planning and free-point
 * searches then use. Shots step along a line by m_lineStep and roll against cover with
 * CountedRand, so both peers must file the same features in the same order.
 */
#include "field/BattleGrid.h"

#include <algorithm>
#include <cmath>

#include "field/AltitudeMap.h"
#include "field/RouteDatabase.h"
#include "field/Terrain.h"
#include "field/TerrainDB.h"
#include "field/TerrainList.h"
#include "field/ZoneGrid.h"
#include "core/Helpers.h"
#include "core/PointList.h"
#include "core/Random.h"
#include "field/ArmyElement.h"

// The larger left is at most the smaller right, and the same down: each
// edge against both of the other's, so an inside-out rectangle meets none.
// Every edge is compared, without a branch each: which rectangles meet a
// query follows no pattern a branch predictor could learn.
static inline bool Meets(const CRect& a, const CRect& b) {
    // Edges count as inside, so (0,0,10,10) and (10,5,20,6) meet. The bitwise & evaluates all
    // eight tests.
    return (a.left <= b.right) & (b.left <= a.right) & (a.left <= a.right) & (b.left <= b.right) &
           (a.top <= b.bottom) & (b.top <= a.bottom) & (a.top <= a.bottom) & (b.top <= b.bottom);
}

// Field-by-field equality (the rectangle class's own operator is ambiguous
// between two rectangles under C++20's reversed candidates).
static bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// All four edges are inclusive, matching the filed rectangles.
static bool Contains(const CRect& r, int x, int y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

template <typename T>
static void AddOnce(std::vector<T*>& v, T* p) {
    // A linear search that keeps the order of first arrival.
    if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}

static void AddOnce(CObList* list, CObject* p) {
    // A null list takes nothing, so a caller may ask for one group only.
    if (list && !list->Find(p)) list->AddTail(p);
}

// `except` lets a moving element test a new rectangle without meeting its own filed copy.
BOOL CGridCell::Collides(const CRect& rect, const CArmyElement* except) const {
    for (size_t i = 0; i < elementRects.size(); ++i)
        if (Meets(elementRects[i], rect) && elements[i] != except) return TRUE;
    return CollidesGround(rect);
}

// A feature counts with its current region only; one that has none blocks nothing.
BOOL CGridCell::CollidesGround(const CRect& rect) const {
    for (const CRect& r : obstacleRects)
        if (Meets(r, rect)) return TRUE;
    for (const CTerrain* t : terrain) {
        if (const CTerrainRegion* region = t->GetCurrentRegion())
            for (const CRect& r : region->rects)
                if (Meets(r, rect)) return TRUE;
    }
    return FALSE;
}

// The cell vector keeps kColumns * kRows cells for the grid's life; RemoveAll then sets every
// other member to its empty state.
CBattleGrid::CBattleGrid() : m_pathSearch(std::make_unique<CPathSearch>()), m_cells(size_t(kColumns) * kRows) {
    RemoveAll();
}

CBattleGrid::~CBattleGrid() { RemoveAll(); }

// Cells are cleared but not freed, and the path search object stays. Obstacle records are owned by
// m_obstacles, so they go only after the cells are cleared below.
void CBattleGrid::RemoveAll() {
    m_obstacles.clear();
    m_fineGrid.reset();
    m_coarseGrid.reset();
    for (CGridCell& cell : m_cells) cell.Clear();
    m_offField.Clear();
    m_listA.clear(), m_listB.clear(), m_listC.clear();
    m_value = 0;
    m_altitude = nullptr;
    m_zones = nullptr;
}

template <typename F>
void CBattleGrid::ForCells(const CRect& rect, F&& fn) const {
    // The field is 0..2999 by 0..1999 inclusive; the rectangle is clipped to it before cells are
    // chosen.
    CRect clipped(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, 2999),
                  std::min(rect.bottom, 1999));
    // A rectangle wholly off the field clips to an inside-out one, and no field cell is visited.
    if (clipped.left <= clipped.right && clipped.top <= clipped.bottom) {
        // A false from `fn` returns from the whole walk, so the off-field cell is skipped as well.
        for (int c = clipped.left / kCellSize; c <= clipped.right / kCellSize; ++c)
            for (int r = clipped.top / kCellSize; r <= clipped.bottom / kCellSize; ++r)
                if (!fn(m_cells[size_t(c) * kRows + size_t(r)])) return;
    }
    // The off-field cell is visited last, and its answer is not read.
    if (ReachesOutside(rect)) fn(m_offField);
}

template <typename F>
void CBattleGrid::ForCellsMutable(const CRect& rect, F&& fn) {
    // The const walk is reused; the cells belong to this grid, which is not const here.
    const CBattleGrid* self = this;
    self->ForCells(rect, [&](const CGridCell& cell) { return fn(const_cast<CGridCell&>(cell)); });
}

// Every rectangle of the region adds the feature to its cells, but once per cell however many
// rectangles share it.
void CBattleGrid::AddTerrain(CTerrain* terrain) {
    std::vector<CRect> rects;
    terrain->TraverseRegion(rects, -1);
    for (const CRect& r : rects)
        ForCellsMutable(r, [&](CGridCell& cell) {
            AddOnce(cell.terrain, terrain);
            return true;
        });
}

// Every old cell is emptied of the feature before the new cells take it; in the other order a cell
// in both sets would lose the fresh entry.
void CBattleGrid::MoveTerrain(const std::vector<CRect>& oldRects, const std::vector<CRect>& newRects,
                              CTerrain* terrain) {
    for (const CRect& r : oldRects)
        ForCellsMutable(r, [&](CGridCell& cell) {
            cell.terrain.erase(std::remove(cell.terrain.begin(), cell.terrain.end(), terrain), cell.terrain.end());
            return true;
        });
    for (const CRect& r : newRects)
        ForCellsMutable(r, [&](CGridCell& cell) {
            AddOnce(cell.terrain, terrain);
            return true;
        });
}

// The rectangle that means "not on the grid"; an element whose rectangle equals it is in no cell.
static const CRect kOffGrid(-1000, -1000, -1000, -1000);

// Elements other than units are filed with kNotAUnit, so they never enter the unit counts.
static int32_t FiledArmy(const CArmyElement* element) {
    return element->m_isUnit ? element->m_armyId : CGridCell::kNotAUnit;
}

// Counts an element filed with `army` into (by +1) or out of (by -1) the
// cell's unit figures.
static void CountFiled(CGridCell& cell, int32_t army, int32_t by) {
    // Every unit counts in `units`; only armies 0 and 1 have their own counter.
    if (army == CGridCell::kNotAUnit) return;
    cell.units += by;
    if (army == 0 || army == 1) cell.unitsOfArmy[army] += by;
}

// Files `army` beside the element at place `i` of the cell.
static void RefileArmy(CGridCell& cell, size_t i, int32_t army) {
    // A unit's army may change while it is filed: its count moves from the army filed to the new
    // one.
    if (cell.elementArmies[i] == army) return;
    CountFiled(cell, cell.elementArmies[i], -1);
    CountFiled(cell, army, +1);
    cell.elementArmies[i] = army;
}

void CBattleGrid::AddElement(CArmyElement* element) {
    // An element placed nowhere is not filed.
    if (Same(element->m_rcOccupied, kOffGrid)) return;
    const int32_t army = FiledArmy(element);
    // A first filing appends to the three parallel vectors; filing again refreshes the rectangle
    // and the army copy in place, so no cell ever holds an element twice.
    ForCellsMutable(element->m_rcOccupied, [&](CGridCell& cell) {
        auto at = std::find(cell.elements.begin(), cell.elements.end(), element);
        if (at == cell.elements.end()) {
            cell.elements.push_back(element);
            cell.elementRects.push_back(element->m_rcOccupied);
            cell.elementArmies.push_back(army);
            CountFiled(cell, army, +1);
        } else {
            // The three vectors share one index for each element.
            cell.elementRects[size_t(at - cell.elements.begin())] = element->m_rcOccupied;
            RefileArmy(cell, size_t(at - cell.elements.begin()), army);
        }
        return true;
    });
}

// `rect` must be the rectangle the element was filed with; cells outside it keep their entries.
void CBattleGrid::RemoveElementFromCells(CArmyElement* element, const CRect& rect) {
    if (Same(rect, kOffGrid)) return;
    ForCellsMutable(rect, [&](CGridCell& cell) {
        size_t kept = 0;
        // Compacts the three vectors together, in order, dropping every entry of the element and
        // its count.
        for (size_t i = 0; i < cell.elements.size(); ++i) {
            if (cell.elements[i] == element) {
                CountFiled(cell, cell.elementArmies[i], -1);
                continue;
            }
            cell.elements[kept] = cell.elements[i];
            cell.elementRects[kept] = cell.elementRects[i];
            cell.elementArmies[kept] = cell.elementArmies[i];
            ++kept;
        }
        cell.elements.resize(kept);
        cell.elementRects.resize(kept);
        cell.elementArmies.resize(kept);
        return true;
    });
}

// Taking an element off the field always succeeds. Otherwise a rectangle that meets another
// element or ground is refused with FALSE, and the element keeps its old rectangle.
BOOL CBattleGrid::MoveElement(const CRect& rect, CArmyElement* element) {
    if (Same(rect, kOffGrid)) {
        RemoveElementFromCells(element, element->m_rcOccupied);
        element->m_rcOccupied = rect;
        return TRUE;
    }
    if (IsRectOccupied(rect, element)) return FALSE;
    CRect old = element->m_rcOccupied;
    element->m_rcOccupied = rect;
    // The span of cell columns and rows the clipped rectangle covers.
    auto cellSpan = [](const CRect& r) {
        return CRect(std::max(r.left, 0) / kCellSize, std::max(r.top, 0) / kCellSize,
                     std::min(r.right, 2999) / kCellSize, std::min(r.bottom, 1999) / kCellSize);
    };
    // The element is refiled when it enters the grid, changes cells or crosses in or out of the
    // off-field cell; removing an off-grid rectangle does nothing, so a first placement only adds.
    if (Same(old, kOffGrid) || !Same(cellSpan(old), cellSpan(rect)) || ReachesOutside(old) != ReachesOutside(rect)) {
        RemoveElementFromCells(element, old);
        AddElement(element);
    } else {
        // The same cells: only the rectangles beside the element change.
        const int32_t army = FiledArmy(element);
        // The same cells: only the rectangle and army copies change, with no removal or search.
        ForCellsMutable(rect, [&](CGridCell& cell) {
            for (size_t i = 0; i < cell.elements.size(); ++i)
                if (cell.elements[i] == element) cell.elementRects[i] = rect, RefileArmy(cell, i, army);
            return true;
        });
    }
    return TRUE;
}

// A null map leaves the grid without altitude: GroundHeight is then 0 and IsPointFree always TRUE.
void CBattleGrid::Rebuild(CAltitudeMap* altitude) {
    m_altitude = altitude;
    if (!altitude) return;
    // Samples every 5 units, so sample (x, y) reads altitude cell (x/5, y/5).
    for (int x = 0; x < 3000; x += 5) {
        for (int y = 0; y < 2000; y += 5) {
            // Samples the map calls passable and flat are skipped; the rest become obstacles.
            if (!altitude->IsPassableFlatAt(x / 5, y / 5, TRUE)) continue;
            // The rectangle of the 15-unit block holding the sample; neighbouring samples in one
            // block give the same rectangle, hence the search for a copy below.
            CRect r(RoundDownToMultiple(x, 15), RoundDownToMultiple(y, 15), RoundUpToMultiple(x + 4, 15) - 1,
                    RoundUpToMultiple(y + 4, 15) - 1);
            // The walk stops at the first cell that already holds an identical obstacle rectangle.
            bool known = false;
            ForCells(r, [&](const CGridCell& cell) {
                for (const CRect& o : cell.obstacleRects)
                    if (Same(o, r)) known = true;
                return !known;
            });
            if (known) continue;
            // The record is owned by m_obstacles; the cells keep only its address, which moving
            // the pointer into the vector does not change.
            auto record = std::make_unique<CObstacleRect>();
            record->rect = r;
            AddObstacle(record.get());
            m_obstacles.push_back(std::move(record));
        }
    }
}

// The record and a copy of its rectangle enter each covered cell once.
void CBattleGrid::AddObstacle(CObstacleRect* record) {
    ForCellsMutable(record->rect, [&](CGridCell& cell) {
        if (std::find(cell.obstacles.begin(), cell.obstacles.end(), record) != cell.obstacles.end()) return true;
        cell.obstacles.push_back(record);
        cell.obstacleRects.push_back(record->rect);
        return true;
    });
}

// Stamps of the rectangle queries; 0 is never used, so a fresh element
// carries no query's stamp.
static uint32_t NextQueryStamp() {
    // Skipping 0 on wrap-around keeps a fresh element, stamped 0, from reading as already
    // reported.
    static thread_local uint32_t last = 0;
    if (++last == 0) ++last;
    return last;
}

template <typename F>
void CBattleGrid::ForElementsInRect(const CRect& rect, F&& fn) const {
    // The plain form keeps every cell and every entry.
    ForElementsInRect(rect, [](const CGridCell&) { return true; }, [](const CGridCell&, size_t) { return true; }, fn);
}

template <typename KeepCell, typename Keep, typename F>
void CBattleGrid::ForElementsInRect(const CRect& rect, KeepCell&& keepCell, Keep&& keep, F&& fn) const {
    // One new stamp a query: an element filed in several cells is passed to `fn` only once.
    const uint32_t stamp = NextQueryStamp();
    auto visit = [&](const CGridCell& cell) {
        const size_t count = cell.elements.size();
        // Empty cells, and cells `keepCell` refuses, are passed over whole.
        if (count == 0 || !keepCell(cell)) return;
        const CRect* rects = cell.elementRects.data();
        CArmyElement* const* elements = cell.elements.data();
        for (size_t i = 0; i < count; ++i) {
            // An element `keep` refuses is refused in every cell it is
            // filed in: it need not be marked.
            if (!Meets(rects[i], rect) || !keep(cell, i)) continue;
            CArmyElement* e = elements[i];
            // Elements not present on the field are never reported.
            if (e->m_queryStamp == stamp || !e->m_present) continue;
            e->m_queryStamp = stamp;
            fn(e);
        }
    };
    // The cells as ForCells visits them, written out: most queries are
    // small and visit few elements, and an empty cell is passed over here.
    const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int right = std::min(rect.right, 2999), bottom = std::min(rect.bottom, 1999);
    if (left <= right && top <= bottom) {
        for (int c = left / kCellSize; c <= right / kCellSize; ++c) {
            // Cells are held column by column, so one column's rows lie together.
            const CGridCell* column = &m_cells[size_t(c) * kRows];
            for (int r = top / kCellSize; r <= bottom / kCellSize; ++r) visit(column[r]);
        }
    }
    // The off-field cell comes last, as in ForCells.
    if (ReachesOutside(rect)) visit(m_offField);
}

// Elements whose army is `army` go to `own`, all others to `others`; a null list drops its group.
void CBattleGrid::GetElementsInRect(const CRect& rect, CObList* own, CObList* others, int army) const {
    // Lists that arrive holding elements keep each element once.
    if ((own && !own->IsEmpty()) || (others && !others->IsEmpty())) {
        ForElementsInRect(rect, [&](CArmyElement* e) { AddOnce(e->m_armyId == army ? own : others, e); });
        return;
    }
    ForElementsInRect(rect, [&](CArmyElement* e) {
        if (CObList* list = e->m_armyId == army ? own : others) list->AddTail(e);
    });
}

// The vector is cleared first, so it holds only this query's elements.
void CBattleGrid::GetElementsInRect(const CRect& rect, std::vector<CArmyElement*>& out) const {
    out.clear();
    ForElementsInRect(rect, [&](CArmyElement* e) { out.push_back(e); });
}

// Only units of any army but `army`, judged by the army copy filed in the cell; cells with no such
// unit are skipped by their counts.
void CBattleGrid::GetOtherArmyUnitsInRect(const CRect& rect, int army, std::vector<CArmyElement*>& out) const {
    out.clear();
    ForElementsInRect(
        rect, [army](const CGridCell& cell) { return cell.UnitsBesides(army) != 0; },
        [army](const CGridCell& cell, size_t i) {
            const int32_t filed = cell.elementArmies[i];
            return filed != CGridCell::kNotAUnit && filed != army;
        },
        [&](CArmyElement* e) { out.push_back(e); });
}

// Any filed rectangle counts, present or not; the walk stops at the first cell with one.
BOOL CBattleGrid::AnyElementInRect(const CRect& rect) const {
    bool any = false;
    ForCells(rect, [&](const CGridCell& cell) {
        for (const CRect& r : cell.elementRects)
            if (Meets(r, rect)) any = true;
        return !any;
    });
    return any;
}

// The own share of the summed strengths. Own 30 against 10 gives 0.75; with no enemy strength it
// is 1.0 (0.5 when both are 0), and with no own strength 0.0.
float CBattleGrid::GetForceRatio(int army, const CRect& rect, int& ownA, int& ownB, int& enemyA,
                                 int& enemyB) const {
    ownA = ownB = enemyA = enemyB = 0;
    CObList own, others;
    GetElementsInRect(rect, &own, &others, army);
    // Elements other than units stay in the lists, but with base strengths of 0 they add nothing.
    for (POSITION pos = own.GetHeadPosition(); pos;) {
        auto* e = static_cast<CArmyElement*>(own.GetNext(pos));
        ownA += e->GetStrengthA(), ownB += e->GetStrengthB();
    }
    for (POSITION pos = others.GetHeadPosition(); pos;) {
        auto* e = static_cast<CArmyElement*>(others.GetNext(pos));
        enemyA += e->GetStrengthA(), enemyB += e->GetStrengthB();
    }
    int ownSum = ownA + ownB, enemySum = enemyA + enemyB;
    if (enemySum == 0) return ownSum == 0 ? 0.5f : 1.0f;
    if (ownSum == 0) return 0.0f;
    return float(ownSum) / float(ownSum + enemySum);
}

// The square of half-side `radius` around (x, y); only the army's own elements are appended.
void CBattleGrid::GetArmyElementsNear(int x, int y, int radius, int army, CObList& out) const {
    GetElementsInRect(CRect(x - radius, y - radius, x + radius, y + radius), &out, nullptr, army);
}

// Facing 0 points to smaller y. Straight facings give a rectangle `depth` ahead and half as wide
// to each side, diagonals a depth by depth square: facing 2, depth 100 at (500, 500) gives (500,
// 450, 600, 550). A facing outside 0..7 gives a default rectangle.
CRect CBattleGrid::RectToward(int facing, int depth, int x, int y) {
    const int d = depth, h = depth / 2;
    switch (facing) {
    case 0: return CRect(x - h, y - d, x + h, y);
    case 1: return CRect(x, y - d, x + d, y);
    case 2: return CRect(x, y - h, x + d, y + h);
    case 3: return CRect(x, y, x + d, y + d);
    case 4: return CRect(x - h, y, x + h, y + d);
    case 5: return CRect(x - d, y, x, y + d);
    case 6: return CRect(x - d, y - h, x, y + h);
    case 7: return CRect(x - d, y - d, x, y);
    default: return CRect();
    }
}

// A facing outside 0..7 appends nothing.
void CBattleGrid::GetDivisionsInRect(int facing, int depth, int army, int x, int y, CObList& out) const {
    if (facing < 0 || facing > 7) return;
    GetElementsInRect(RectToward(facing, depth, x, y), &out, nullptr, army);
}

// TRUE when a present unit of another army meets the area and its position lies within `radius` of
// (x, y); squares are taken in 64 bits so large coordinates cannot overflow.
BOOL CBattleGrid::AnyOtherArmyUnitToward(int facing, int depth, int army, int x, int y, int radius) const {
    if (facing < 0 || facing > 7) return FALSE;
    const int64_t r2 = int64_t(radius) * radius;
    const CRect rect = RectToward(facing, depth, x, y);
    // Whether one such unit is there, not which: the cells are read as
    // ForElementsInRect reads them, without marking what was seen, and the
    // search stops at the first.
    auto holds = [&](const CGridCell& cell) {
        // The cell's counts rule a cell out before its entries are read.
        if (cell.UnitsBesides(army) == 0) return false;
        const size_t count = cell.elements.size();
        for (size_t i = 0; i < count; ++i) {
            const CArmyElement* e = cell.elements[i];
            // Reads the element's own fields, not the cell's army copy.
            if (!e->m_isUnit || e->m_armyId == army || !e->m_present || !Meets(cell.elementRects[i], rect)) continue;
            const int64_t dx = e->m_x - x, dy = e->m_y - y;
            if (dx * dx + dy * dy <= r2) return true;
        }
        return false;
    };
    const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int right = std::min(rect.right, 2999), bottom = std::min(rect.bottom, 1999);
    if (left <= right && top <= bottom) {
        for (int c = left / kCellSize; c <= right / kCellSize; ++c) {
            const CGridCell* column = &m_cells[size_t(c) * kRows];
            for (int r = top / kCellSize; r <= bottom / kCellSize; ++r)
                if (holds(column[r])) return TRUE;
        }
    }
    // The off-field cell is read only when the area reaches past the edge.
    return ReachesOutside(rect) && holds(m_offField);
}

// Builds a mask: 0x2000 for any element but `element`, any obstacle or any feature; 0x2 for one of
// the element's army; for others facing the rectangle's centre within one step, the bit of their
// type value from the table. With a null `element`, every element takes the facing branch.
DWORD CBattleGrid::GetEnemiesInRect(const CRect& rect, const CArmyElement* element) const {
    static const DWORD kTypeBits[9] = {0x100, 0x10, 0x8, 0x4, 0x20, 0x400, 0x80, 0x200, 0x40};
    DWORD mask = 0;
    CPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    ForCells(rect, [&](const CGridCell& cell) {
        for (size_t i = 0; i < cell.elements.size(); ++i) {
            if (!Meets(cell.elementRects[i], rect)) continue;
            const CArmyElement* e = cell.elements[i];
            if (e == element) continue;
            mask |= 0x2000;
            if (element && e->m_armyId == element->m_armyId)
                mask |= 0x2;
            else if (e->IsFacingToward(centre.x, centre.y, 1) && e->m_typeValue >= 0 && e->m_typeValue <= 8)
                mask |= kTypeBits[e->m_typeValue];
        }
        for (const CTerrain* t : cell.terrain) {
            const CTerrainRegion* region = t->GetCurrentRegion();
            if (!region) continue;
            for (const CRect& r : region->rects) {
                if (!Meets(r, rect)) continue;
                // A feature adds its bits once per cell, through the break; meeting it again in
                // another cell sets the same bits.
                mask |= t->GetFlagBit2() ? (0x1 | 0x800 | 0x3000) : (0x1 | 0x2000);
                break;
            }
        }
        for (const CRect& r : cell.obstacleRects)
            if (Meets(r, rect)) mask |= 0x2000;
        return true;
    });
    // The part beyond the field holds no features, so there the fine grid's blocked cells stand in
    // for ground.
    if (ReachesOutside(rect) && !(mask & 0x2000) && IsRectBlocked(rect)) mask |= 0x2000;
    return mask;
}

// Any other element or ground in the cells; beyond the field, a blocked fine-grid cell. The walk
// stops at the first hit.
BOOL CBattleGrid::IsRectOccupied(const CRect& rect, const CArmyElement* element) const {
    bool occupied = false;
    ForCells(rect, [&](const CGridCell& cell) {
        occupied = cell.Collides(rect, element);
        return !occupied;
    });
    return occupied || (ReachesOutside(rect) && IsRectBlocked(rect));
}

// As IsRectOccupied, without the elements.
BOOL CBattleGrid::IsRectGround(const CRect& rect) const {
    bool ground = false;
    ForCells(rect, [&](const CGridCell& cell) {
        ground = cell.CollidesGround(rect);
        return !ground;
    });
    return ground || (ReachesOutside(rect) && IsRectBlocked(rect));
}

// `out` is not cleared; each feature whose current region meets the rectangle is appended once.
void CBattleGrid::NotifyElementsInRect(const CRect& rect, std::vector<CTerrain*>& out) const {
    ForCells(rect, [&](const CGridCell& cell) {
        for (CTerrain* t : cell.terrain) {
            const CTerrainRegion* region = t->GetCurrentRegion();
            if (!region) continue;
            for (const CRect& r : region->rects)
                if (Meets(r, rect)) {
                    AddOnce(out, t);
                    break;
                }
        }
        return true;
    });
}

// The first entry whose rectangle holds the point, in cell order; presence is not checked, and a
// point off the field is looked up in the off-field cell.
CArmyElement* CBattleGrid::FindElementAt(int x, int y, const CArmyElement* excluded) const {
    CArmyElement* found = nullptr;
    ForCells(CRect(x, y, x, y), [&](const CGridCell& cell) {
        for (size_t i = 0; i < cell.elements.size(); ++i)
            if (cell.elements[i] != excluded && Contains(cell.elementRects[i], x, y)) {
                found = cell.elements[i];
                return false;
            }
        return true;
    });
    return found;
}

double CBattleGrid::GroundHeight(int x, int y) const { return m_altitude ? m_altitude->GetAltitude(x, y) : 0.0; }

// Every point outside the field maps to the off-field cell.
static const CGridCell& CellAt(const std::vector<CGridCell>& cells, const CGridCell& offField, int x, int y) {
    if (x < 0 || y < 0 || x >= 3000 || y >= 2000) return offField;
    return cells[size_t(x / CBattleGrid::kCellSize) * CBattleGrid::kRows + size_t(y / CBattleGrid::kCellSize)];
}

// Tests step points i * m_lineStep along the line, never the start. Length 100 with a step of 30
// gives three points, at 30, 60 and 90. A height other than -1.0 keeps only elements whose ground
// lies within 3 of it.
CArmyElement* CBattleGrid::FindElementOnLine(int x1, int y1, int x2, int y2, const CArmyElement* excluded,
                                             double height) const {
    // The same walk as a shot, without the features.
    double length = GetDistance(x1, y1, x2, y2, false);
    // A step of 0 or less, or a line shorter than one step, gives no steps, so the division below
    // never meets a length of 0.
    int steps = m_lineStep > 0 ? int(length / m_lineStep) : 0;
    for (int i = 1; i <= steps; ++i) {
        double t = double(i * m_lineStep) / length;
        int x = x1 + Round((x2 - x1) * t), y = y1 + Round((y2 - y1) * t);
        const CGridCell& cell = CellAt(m_cells, m_offField, x, y);
        for (size_t k = 0; k < cell.elements.size(); ++k) {
            if (!Contains(cell.elementRects[k], x, y)) continue;
            CArmyElement* e = cell.elements[k];
            if (e == excluded) continue;
            if (height != -1.0 && std::fabs(GroundHeight(e->m_x, e->m_y) - height) >= 3.0) continue;
            return e;
        }
    }
    return nullptr;
}

// A feature with a facing lets by, without a roll, the shots heading
// within two eighths of it.
static bool PassesShotsAlong(const CTerrain& f, int facing) {
    // A feature without a facing 0..7 never lets a shot by. The difference is taken round the
    // circle: feature 7 and shot 1 give 6, so 2, which passes.
    if (f.m_facing < 0 || f.m_facing > 7) return false;
    int diff = std::abs(facing - f.m_facing) % 8;
    if (diff > 4) diff = 8 - diff;
    return diff < 3;
}

// Calls `roll(feature, region)` for each feature at the step point (x, y)
// against whose cover a shot heading `facing` at `height` rolls: its region
// holds the point, it stands at the shot's height (height -1.0: any) and
// does not face along the shot. Stops when `roll` returns false.
template <class Roll>
bool CBattleGrid::ForCoverAt(const CGridCell& cell, int x, int y, int facing, double height, Roll&& roll) const {
    // False once `roll` stops the walk; true when every feature was passed.
    for (CTerrain* f : cell.terrain) {
        const CTerrainRegion* region = f->GetCurrentRegion();
        if (!region) continue;
        bool inside = false;
        // The point may lie in any rectangle of the region.
        for (const CRect& r : region->rects) inside = inside || Contains(r, x, y);
        if (!inside) continue;
        // The feature's height is read at its own position, not at the step point.
        if (height != -1.0 && std::fabs(GroundHeight(f->m_x, f->m_y) - height) >= 3.0) continue;
        if (PassesShotsAlong(*f, facing)) continue;
        if (!roll(f, *region)) return false;
    }
    return true;
}

// At each step, the features roll first and the first element at the point comes after. `covered`
// is only ever set to TRUE here, so the caller gives its starting value.
void CBattleGrid::TraceShot(CArmyElement*& hitElement, CTerrain*& hitFeature, int x1, int y1, int x2, int y2,
                            const CArmyElement* excluded, double height, BOOL& covered) const {
    hitElement = nullptr;
    hitFeature = nullptr;
    int facing = GetDirection(x1, y1, x2, y2);
    double length = GetDistance(x1, y1, x2, y2, false);
    int steps = m_lineStep > 0 ? int(length / m_lineStep) : 0;
    for (int i = 1; i <= steps; ++i) {
        double t = double(i * m_lineStep) / length;
        int x = x1 + Round((x2 - x1) * t), y = y1 + Round((y2 - y1) * t);
        const CGridCell& cell = CellAt(m_cells, m_offField, x, y);
        bool through = ForCoverAt(cell, x, y, facing, height, [&](CTerrain* f, const CTerrainRegion& region) {
            // Each roll is counted, so peers must roll at the same features in the same order;
            // that order is the cell's feature order.
            int roll = CountedRand();
            // The roll is 1..1500, and one below valueC stops the shot: valueC 300 stops 299 of
            // 1500.
            if (roll % 1500 + 1 < region.valueC) {
                hitFeature = f;
                return false;
            }
            covered = TRUE;
            return true;
        });
        // A shot stopped by a feature does not reach the elements at that step.
        if (!through) return;
        for (size_t k = 0; k < cell.elements.size(); ++k) {
            if (!Contains(cell.elementRects[k], x, y)) continue;
            CArmyElement* e = cell.elements[k];
            if (e == excluded) continue;
            if (height != -1.0 && std::fabs(GroundHeight(e->m_x, e->m_y) - height) >= 3.0) continue;
            hitElement = e;
            return;
        }
    }
}

// The share of shots that would pass every cover roll TraceShot makes, as a product, without
// drawing. The height rises by `climb` per unit of distance, and the walk ends once the share
// falls below `floor`.
double CBattleGrid::ShotClearance(int x1, int y1, int x2, int y2, double height, double climb, double floor) const {
    const int facing = GetDirection(x1, y1, x2, y2);
    const double length = GetDistance(x1, y1, x2, y2, false);
    const int steps = m_lineStep > 0 ? int(length / m_lineStep) : 0;
    if (steps == 0) return 1.0;
    // The step points are those of TraceShot; step i lies within half a
    // unit of the exact point (x1 + i sx, y1 + i sy). Rather than visit them
    // all, the walk goes from cell to cell and, in a cell with features,
    // looks only at the steps that may fall in a feature's rectangles.
    const int dx = x2 - x1, dy = y2 - y1;
    // The displacement of one step on each axis.
    const double sx = dx * m_lineStep / length, sy = dy * m_lineStep / length;
    auto pointAt = [&](int i) {
        double t = double(i * m_lineStep) / length;
        return CPoint(x1 + Round(dx * t), y1 + Round(dy * t));
    };
    // Narrows [lo, hi] to the steps whose point may lie within [a, b] on an axis.
    auto narrow = [](double from, double speed, int a, int b, int& lo, int& hi) {
        if (speed == 0) {
            if (from < a - 1.0 || from > b + 1.0) hi = lo - 1;
            return;
        }
        double s0 = (a - 1.0 - from) / speed, s1 = (b + 1.0 - from) / speed;
        if (s0 > s1) std::swap(s0, s1);
        // Whole steps, rounded inward; beyond the walk either way is as good.
        s0 = std::clamp(s0, -1.0, double(hi) + 1.0), s1 = std::clamp(s1, -1.0, double(hi) + 1.0);
        int up = int(s0), down = int(s1);
        // Truncation is corrected to the ceiling of s0 and the floor of s1.
        lo = std::max(lo, up + (up < s0));
        hi = std::min(hi, down - (down > s1));
    };
    double share = 1.0;
    // A roll of 1..1500 below the cover value stops the shot; the walk ends
    // once the share is below the floor.
    auto cover = [&](CTerrain*, const CTerrainRegion& region) {
        // valueC 301 passes 0.8 of shots; two such features leave 0.64.
        share *= 1.0 - std::clamp(region.valueC - 1, 0, 1500) / 1500.0;
        // False below `floor`, which ends the walk with the share so far.
        return share >= floor;
    };
    auto heightAt = [&](int i) { return height == -1.0 ? -1.0 : height + climb * i * m_lineStep; };
    // The last cell whose features were weighed, so a walk that lands again in that cell does not
    // weigh them twice.
    const CGridCell* done = nullptr;
    for (int i = 1; i <= steps;) {
        const CPoint p = pointAt(i);
        const CGridCell& cell = CellAt(m_cells, m_offField, p.x, p.y);
        // Off-field steps are weighed one by one, as TraceShot does.
        if (&cell == &m_offField) {
            if (!ForCoverAt(cell, p.x, p.y, facing, heightAt(i), cover)) return share;
            ++i;
            continue;
        }
        const int left = p.x / kCellSize * kCellSize, top = p.y / kCellSize * kCellSize;
        if (&cell != done && !cell.terrain.empty()) {
            done = &cell;
            // The steps from i on that may fall in this cell.
            int first = i, last = steps;
            narrow(x1, sx, left, left + kCellSize - 1, first, last);
            narrow(y1, sy, top, top + kCellSize - 1, first, last);
            for (CTerrain* f : cell.terrain) {
                const CTerrainRegion* region = f->GetCurrentRegion();
                if (!region) continue;
                if (PassesShotsAlong(*f, facing)) continue;
                double ground = -1.0e9;  // the feature's ground height, looked up when first needed
                const auto& rects = region->rects;
                for (size_t r = 0; r < rects.size(); ++r) {
                    int a = first, b = last;
                    narrow(x1, sx, rects[r].left, rects[r].right, a, b);
                    narrow(y1, sy, rects[r].top, rects[r].bottom, a, b);
                    for (int k = a; k <= b; ++k) {
                        const CPoint q = pointAt(k);
                        // A step point in another cell is weighed when the walk reaches that cell,
                        // so none is weighed twice.
                        if (!Contains(rects[r], q.x, q.y) || &CellAt(m_cells, m_offField, q.x, q.y) != &cell) continue;
                        bool seen = false;  // one roll a step, however many rectangles hold it
                        // A point in several rectangles of one feature is weighed once, as
                        // TraceShot's single test of the region does.
                        for (size_t e = 0; e < r && !seen; ++e) seen = Contains(rects[e], q.x, q.y);
                        if (seen) continue;
                        if (height != -1.0) {
                            // The feature's ground height is looked up once, when first needed.
                            if (ground == -1.0e9) ground = GroundHeight(f->m_x, f->m_y);
                            if (std::fabs(ground - heightAt(k)) >= 3.0) continue;
                        }
                        if (!cover(f, *region)) return share;
                    }
                }
            }
        }
        // On to the last step that cannot yet have left the cell.
        auto inside = [](double at, double speed, int low) {
            // Steps left before the point passes the cell's far edge on this axis; with no motion
            // on it, no limit.
            if (speed > 0) return (low + kCellSize - 1.0 - at) / speed;
            if (speed < 0) return (at - (low + 1.0)) / -speed;
            return 1e9;
        };
        double stay = std::min(inside(x1 + sx * i, sx, left), inside(y1 + sy * i, sy, top));
        // Always at least one step forward; a jump that lands in the same cell finds its features
        // already weighed.
        i += std::max(1, int(std::min(stay, double(steps))));
    }
    return share;
}

// Without a fine grid, no line is blocked.
BOOL CBattleGrid::IsLineBlocked(int x1, int y1, int x2, int y2) const {
    return m_fineGrid ? m_fineGrid->IsLineBlocked(x1, y1, x2, y2, TRUE) : FALSE;
}

// The 15-unit cells the rectangle covers, clamped to the grid; any impassable one blocks.
BOOL CBattleGrid::IsRectBlocked(const CRect& rect) const {
    if (!m_fineGrid) return FALSE;
    const CPathGrid& g = *m_fineGrid;
    int c0 = std::max(0, rect.left / 15), c1 = std::min(g.GetColumns() - 1, rect.right / 15);
    int r0 = std::max(0, rect.top / 15), r1 = std::min(g.GetRows() - 1, rect.bottom / 15);
    for (int c = c0; c <= c1; ++c)
        for (int r = r0; r <= r1; ++r)
            if (!g.IsPassableCell(c, r)) return TRUE;
    return FALSE;
}

// The point and its eight neighbours 25 away, in facing order; any blocked one fails.
BOOL CBattleGrid::IsPointFree(int x, int y) const {
    if (!m_altitude) return TRUE;
    static const int kDx[9] = {0, 0, 25, 25, 25, 0, -25, -25, -25};
    static const int kDy[9] = {0, -25, -25, 0, 25, 25, 25, 0, -25};
    for (int i = 0; i < 9; ++i)
        if (m_altitude->IsBlockedAt(x + kDx[i], y + kDy[i], FALSE)) return FALSE;
    return TRUE;
}

// Only features that snap to cells block, and only when their own IntersectsRect confirms it;
// obstacles count too, but only a blocking feature ends the walk early.
BOOL CBattleGrid::IsAreaBlocked(const CRect& rect) const {
    bool blocked = false;
    bool obstacle = false;
    ForCells(rect, [&](const CGridCell& cell) {
        for (const CTerrain* t : cell.terrain) {
            if (!t->m_snapToCells) continue;
            const CTerrainRegion* region = t->GetCurrentRegion();
            if (!region) continue;
            bool meets = false;
            for (const CRect& r : region->rects) meets = meets || Meets(r, rect);
            if (meets && t->IntersectsRect(rect.left, rect.top, rect.right, rect.bottom)) blocked = true;
        }
        for (const CRect& o : cell.obstacleRects)
            if (Meets(o, rect)) obstacle = true;
        return !blocked;
    });
    return blocked || obstacle;
}

// The fine grid reads the terrain filed in the cells and the zones. FixTerrainPoints comes last
// because it snaps to the fine grid.
void CBattleGrid::BuildPathGrids(const char* databaseName) {
    BuildFinePathGrid(databaseName);
    BuildCoarsePathGrid();
    FixTerrainPoints();
    m_listA.clear(), m_listB.clear(), m_listC.clear();
    if (!m_terrain) return;
    for (POSITION pos = m_terrain->GetHeadPosition(); pos;) {
        CTerrain* t = m_terrain->GetTerrain(pos);
        // Features without a facing 0..7 enter no list.
        if (t->m_facing < 0 || t->m_facing > 7) continue;
        bool garrison = t->GetFlagBit2(), bit3 = t->GetFlagBit3(), bit4 = (t->m_flags & CTerrain::kFlagBit4) != 0;
        // List B holds features with bit 2, 3 or 4; list C holds those with bit 13 and none of
        // these.
        if (garrison) m_listA.push_back(t);
        if (garrison || bit3 || bit4) m_listB.push_back(t);
        else if (t->m_flags & CTerrain::kFlagBit13) m_listC.push_back(t);
    }
}

// Each zone node's region bounds are grown by `grow` on every side, then filled with `code`.
static void FillGateAreas(const CZoneGrid* zones, CPathGrid& grid, int grow, BYTE code, BOOL raiseOnly) {
    if (!zones) return;
    CObList gates;
    zones->CollectNodes(gates);
    for (POSITION pos = gates.GetHeadPosition(); pos;) {
        CRect area;
        static_cast<CTerrain*>(gates.GetNext(pos))->CollectRegion(area, FALSE);
        area.InflateRect(grow, grow);
        grid.FillRect(area.left, area.top, area.right, area.bottom, code, raiseOnly);
    }
}

// Cell codes: 5 for blocked ground, 2 for free cells reached from the west edge, 4 for free cells
// never reached, 3 for reached cells within two cells of a blocked one and for gate areas.
void CBattleGrid::BuildFinePathGrid(const char* databaseName) {
    m_fineGrid = std::make_unique<CPathGrid>(15, 15, databaseName, 0);
    CPathGrid& g = *m_fineGrid;
    const int columns = g.GetColumns(), rows = g.GetRows();
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            g.SetCode(c, r, IsAreaBlocked(CRect(c * 15, r * 15, c * 15 + 14, r * 15 + 14)) ? 5 : 0);
    // Flood fill from the west edge: ground that cannot be reached from it
    // is enclosed.
    std::vector<CPoint> queue;
    // One seed only: the first free cell of column 0 from the top. With column 0 all blocked,
    // nothing is reached, and every free cell becomes 4.
    for (int r = 0; r < rows; ++r) {
        if (g.GetCode(0, r) != 5) {
            g.SetCode(0, r, 1);
            queue.push_back(CPoint(0, r));
            break;
        }
    }
    // Breadth-first over four neighbours; a cell marked 1 is queued and is not queued again.
    for (size_t head = 0; head < queue.size(); ++head) {
        CPoint p = queue[head];
        g.SetCode(p.x, p.y, 2);
        static const int kDc[4] = {0, 1, 0, -1}, kDr[4] = {-1, 0, 1, 0};
        for (int k = 0; k < 4; ++k) {
            int c = p.x + kDc[k], r = p.y + kDr[k];
            if (c < 0 || r < 0 || c >= columns || r >= rows || g.GetCode(c, r) != 0) continue;
            g.SetCode(c, r, 1);
            queue.push_back(CPoint(c, r));
        }
    }
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            if (g.GetCode(c, r) == 0) g.SetCode(c, r, 4);
    // A 5 by 5 neighbourhood around each blocked cell.
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            if (g.GetCode(c, r) != 5) continue;
            for (int dc = -2; dc <= 2; ++dc)
                for (int dr = -2; dr <= 2; ++dr) {
                    int nc = c + dc, nr = r + dr;
                    if (nc < 0 || nr < 0 || nc >= columns || nr >= rows) continue;
                    if (g.GetCode(nc, nr) == 2) g.SetCode(nc, nr, 3);
                }
        }
    FillGateAreas(m_zones, g, 0, 3, TRUE);
}

void CBattleGrid::BuildCoarsePathGrid() {
    // 100-unit cells, with an empty database name, all starting at 2. Snap-to-cells features that
    // cross zones overwrite with 5, others only raise to 3, then gate areas grown by 30 are set
    // back to 2.
    m_coarseGrid = std::make_unique<CPathGrid>(100, 100, "", 0);
    CPathGrid& g = *m_coarseGrid;
    for (int c = 0; c < g.GetColumns(); ++c)
        for (int r = 0; r < g.GetRows(); ++r) g.SetCode(c, r, 2);
    if (m_terrain) {
        for (POSITION pos = m_terrain->GetHeadPosition(); pos;) {
            CTerrain* t = m_terrain->GetTerrain(pos);
            if (!t->m_snapToCells) continue;
            CRect b;
            t->CollectRegion(b, FALSE);
            if (m_zones && m_zones->CrossesZones(b.left, b.top, b.right, b.bottom))
                g.FillRect(b.left, b.top, b.right, b.bottom, 5, FALSE);
            else
                g.FillRect(b.left, b.top, b.right, b.bottom, 3, TRUE);
        }
    }
    FillGateAreas(m_zones, g, 30, 2, FALSE);
}

// Each feature's slot route is emptied into a vector, then each point is snapped and reinserted in
// order. The anchor is snapped too and becomes the route's target.
void CBattleGrid::FixTerrainPoints() {
    if (!m_terrain) return;
    for (POSITION pos = m_terrain->GetHeadPosition(); pos;) {
        CTerrain* t = m_terrain->GetTerrain(pos);
        std::vector<CPoint> points;
        while (!t->m_slotRoute.IsEmpty()) points.push_back(t->m_slotRoute.RemoveHead());
        for (CPoint p : points) {
            CPoint s = SnapToPassable(p.x, p.y, t->m_facing);
            t->m_slotRoute.InsertOrdered(s.x, s.y);
        }
        CPoint anchor;
        t->GetAnchorPoint(anchor);
        CPoint s = SnapToPassable(anchor.x, anchor.y, t->m_facing);
        t->m_anchorX = s.x, t->m_anchorY = s.y;
        t->m_slotRoute.targetX = s.x, t->m_slotRoute.targetY = s.y;
    }
}

// Legs come from the zone route, or are the goal alone without zones. A leg the fine grid sees
// blocked is searched on the coarse grid, budget 500, from the nearest passable coarse cell in the
// start's zone (200 means any zone). Points are appended to `out`.
void CBattleGrid::FindPath(CPointList& out, int x1, int y1, int x2, int y2, BOOL useArea) {
    CPointList route;
    if (m_zones)
        m_zones->FindRoute(route, x1, y1, x2, y2, useArea);
    else
        route.AddTail(x2, y2);
    CPoint current(x1, y1);
    while (!route.IsEmpty()) {
        CPoint leg = route.PopHead();
        if (IsLineBlocked(current.x, current.y, leg.x, leg.y) && m_coarseGrid) {
            int zone = m_zones ? m_zones->GetZone(current.x, current.y) : 200;
            CPoint start = FindNearestPassable(current.x, current.y, nullptr, 10000, zone);
            m_pathSearch->FindPath(start.x, start.y, leg.x, leg.y, TRUE, out, *m_coarseGrid, 500, nullptr);
        } else {
            out.AddTail(leg.x, leg.y);
        }
        // The next leg starts at this leg's end, whatever the search gave.
        current = leg;
    }
}

// FALSE without a fine grid or when a leg's search fails; in that case `out` keeps the legs
// already appended.
BOOL CBattleGrid::FindPathForElement(int x1, int y1, int x2, int y2, CPointList& out, int budget) {
    if (!m_fineGrid) return FALSE;
    // Only a field with no database file searches in one piece. A file of 0
    // records is still a database (legs, node cap); a damaged one refused
    // its battlefield when it was loaded, as both peers must search alike.
    if (!m_fineGrid->GetDatabase() || !m_fineGrid->GetDatabase()->IsLoaded())
        return m_pathSearch->FindPath(x1, y1, x2, y2, TRUE, out, *m_fineGrid, budget, nullptr);
    // Legs are planned first; only blocked ones are searched, each taking the `flags` it reports
    // from the remaining budget.
    CPointList legs;
    PlanLegs(x1, y1, x2, y2, legs);
    CPoint current(x1, y1);
    while (!legs.IsEmpty()) {
        CPoint leg = legs.PopHead();
        if (m_fineGrid->IsLineBlocked(current.x, current.y, leg.x, leg.y, TRUE)) {
            int flags = 0;
            if (!m_pathSearch->FindPath(current.x, current.y, leg.x, leg.y, TRUE, out, *m_fineGrid, budget, &flags))
                return FALSE;
            budget -= flags;
        } else {
            out.AddTail(leg.x, leg.y);
        }
        current = leg;
    }
    return TRUE;
}

// A square from-140..from+140 moved 150 toward the goal: east (facing 2) from (1000, 500) gives
// (1010, 360, 1290, 640).
CRect CBattleGrid::GetLegSearchRect(CPoint from, CPoint goal) const {
    static const int kDx[8] = {0, 150, 150, 150, 0, -150, -150, -150};
    static const int kDy[8] = {-150, -150, 0, 150, 150, 150, 0, -150};
    int facing = GetDirection(from.x, from.y, goal.x, goal.y);
    CRect r(from.x - 140, from.y - 140, from.x + 140, from.y + 140);
    r.OffsetRect(kDx[facing], kDy[facing]);
    return r;
}

// Enough legs to cross the field many times over: a walk that has not
// reached the goal by then ends there, and the search of the last leg takes
// the rest of the way.
static const int kMaxLegs = 64;

// Steps of 295 toward the goal until it lies within 300 on both axes. Each step takes the first
// passable of: full, half, full turned 20 each way, half turned 20 each way; failing all, the
// nearest passable point in the leg search rectangle. The goal is always appended last.
void CBattleGrid::PlanLegs(int x1, int y1, int x2, int y2, CPointList& out) const {
    CPoint current(x1, y1), goal(x2, y2);
    for (int legs = 0; legs < kMaxLegs; ++legs) {
        if (std::abs(goal.x - current.x) < 301 && std::abs(goal.y - current.y) < 301) break;
        CVector v(goal.x - current.x, goal.y - current.y);
        v.Normalize();
        v = v * 295.0;
        int dx = int(v.x), dy = int(v.y);
        CPoint candidates[6];
        candidates[0] = CPoint(current.x + dx, current.y + dy);
        candidates[1] = CPoint(current.x + dx / 2, current.y + dy / 2);
        CVector turned = v;
        turned.Rotate(20);
        candidates[2] = CPoint(current.x + int(turned.x), current.y + int(turned.y));
        turned = v;
        turned.Rotate(-20);
        candidates[3] = CPoint(current.x + int(turned.x), current.y + int(turned.y));
        CVector half = v * 0.5;
        turned = half;
        turned.Rotate(20);
        candidates[4] = CPoint(current.x + int(turned.x), current.y + int(turned.y));
        turned = half;
        turned.Rotate(-20);
        candidates[5] = CPoint(current.x + int(turned.x), current.y + int(turned.y));
        CPoint next(-1000, -1000);
        bool found = false;
        for (const CPoint& c : candidates) {
            if (m_fineGrid && m_fineGrid->IsPassableAt(c.x, c.y)) {
                next = c;
                found = true;
                break;
            }
        }
        if (!found && m_fineGrid) {
            CRect r = GetLegSearchRect(current, goal);
            int gx = std::clamp<int>(goal.x, r.left, r.right), gy = std::clamp<int>(goal.y, r.top, r.bottom);
            next = m_fineGrid->FindPassableInRect(r.left, r.top, r.right, r.bottom, gx, gy, TRUE);
        }
        // A step that lands on the goal ends the loop, so the goal is not appended twice.
        if (next == goal) break;
        out.AddTail(next.x, next.y);
        current = next;
    }
    out.AddTail(goal.x, goal.y);
}

// The start cell itself gives the original point back. Otherwise square rings
// 1..radius/cellwidth+1 are walked clockwise from their top-left corner, and the first accepted
// cell's world point is returned: radius 40 on the 15-unit grid gives 3 rings. With none, the
// element's position, or (-1000, -1000).
template <typename Accept>
CPoint CBattleGrid::RingSearch(const CPathGrid& grid, int x, int y, const CArmyElement* element, int radius,
                               Accept&& accept) const {
    CPoint cell = grid.WorldToCell(x, y);
    int rings = radius / grid.GetCellWidth() + 1;
    auto inGrid = [&](int c, int r) { return c >= 0 && r >= 0 && c < grid.GetColumns() && r < grid.GetRows(); };
    if (inGrid(cell.x, cell.y) && accept(cell.x, cell.y)) return CPoint(x, y);
    auto tryCell = [&](int c, int r, CPoint& out) {
        if (!inGrid(c, r) || !accept(c, r)) return false;
        out = grid.CellToWorld(c, r);
        return true;
    };
    CPoint found;
    const int c = cell.x, r = cell.y;
    for (int k = 1; k <= rings; ++k) {
        for (int i = c - k; i <= c + k - 1; ++i)
            if (tryCell(i, r - k, found)) return found;
        for (int j = r - k; j <= r + k - 1; ++j)
            if (tryCell(c + k, j, found)) return found;
        for (int i = c + k; i >= c - k + 1; --i)
            if (tryCell(i, r + k, found)) return found;
        for (int j = r + k; j >= r - k + 1; --j)
            if (tryCell(c - k, j, found)) return found;
    }
    return element ? CPoint(element->m_x, element->m_y) : CPoint(-1000, -1000);
}

// With radius 10000 and an element standing on a passable cell, the search reaches only as far as
// the element, since its own spot is the fallback.
CPoint CBattleGrid::FindFreePointNear(int x, int y, const CArmyElement* element, int radius, BOOL strict) const {
    if (!m_fineGrid) return CPoint(x, y);
    const CPathGrid& g = *m_fineGrid;
    if (radius == 10000 && element) {
        CPoint own = g.WorldToCell(element->m_x, element->m_y);
        if (g.IsPassableCellEx(own.x, own.y, strict))
            radius = Round(GetDistance(element->m_x, element->m_y, x, y, false));
    }
    return RingSearch(g, x, y, element, radius, [&](int c, int r) { return g.IsPassableCellEx(c, r, strict) != 0; });
}

// Passable coarse cells, in `zone` unless zone is 200 or there are no zones.
CPoint CBattleGrid::FindNearestPassable(int x, int y, const CArmyElement* element, int radius, int zone) const {
    if (!m_coarseGrid) return CPoint(x, y);
    const CPathGrid& g = *m_coarseGrid;
    if (radius == 10000 && element && zone == 200) {
        CPoint own = g.WorldToCell(element->m_x, element->m_y);
        if (g.IsPassableCell(own.x, own.y)) radius = Round(GetDistance(element->m_x, element->m_y, x, y, false));
    }
    return RingSearch(g, x, y, element, radius, [&](int c, int r) {
        if (!g.IsPassableCell(c, r)) return false;
        if (zone == 200 || !m_zones) return true;
        CPoint w = g.CellToWorld(c, r);
        return m_zones->GetZone(w.x, w.y) == zone;
    });
}

// The point itself when passable, and in sight of (fromX, fromY) if `inSight`; else a passable
// cell in sight; else any passable cell; else the point.
CPoint CBattleGrid::FindOpenPointFrom(int fromX, int fromY, int x, int y, int radius, bool inSight) const {
    if (!m_fineGrid) return CPoint(x, y);
    const CPathGrid& g = *m_fineGrid;
    if (g.IsPassableAt(x, y) && (!inSight || !g.IsLineBlocked(fromX, fromY, x, y, TRUE))) return CPoint(x, y);
    const CPoint none(-1000, -1000);
    CPoint p = RingSearch(g, x, y, nullptr, radius, [&](int c, int r) {
        if (!g.IsPassableCell(c, r)) return false;
        const CPoint w = g.CellToWorld(c, r);
        return !g.IsLineBlocked(fromX, fromY, w.x, w.y, TRUE);
    });
    if (p == none) p = RingSearch(g, x, y, nullptr, radius, [&](int c, int r) { return g.IsPassableCell(c, r) != 0; });
    return p == none ? CPoint(x, y) : p;
}

// The nearest passable coarse cell within reach; `value` is not read.
CPoint CBattleGrid::GetUnitsNear(int x, int y, const CArmyElement* element, int radius, int value) const {
    (void)value;
    if (!m_coarseGrid) return CPoint(x, y);
    const CPathGrid& g = *m_coarseGrid;
    if (radius == 10000 && element) radius = Round(GetDistance(element->m_x, element->m_y, x, y, false));
    return RingSearch(g, x, y, element, radius, [&](int c, int r) { return g.IsPassableCell(c, r) != 0; });
}

// The jitter grows by 3 each try; after this many the spread covers the
// whole field, and the point asked for is given back unchanged.
static const int kMaxSpotTries = 1000;

// An 11 by 11 box, moved by a jitter up to ±s that grows by 3 each failed try: the first retry has
// s 3, so dy = roll % 7 - 3.
CPoint CBattleGrid::FindFreeSpot(int x, int y) const {
    CRect base(x - 5, y - 5, x + 5, y + 5), trial = base;
    int s = 0;
    for (int tries = 0; tries < kMaxSpotTries; ++tries) {
        bool collides = false;
        ForCells(trial, [&](const CGridCell& cell) {
            collides = cell.Collides(trial, nullptr);
            return !collides;
        });
        if (!collides && ReachesOutside(trial) && IsRectBlocked(trial)) collides = true;
        if (!collides) return CPoint((trial.left + trial.right) / 2, (trial.top + trial.bottom) / 2);
        s += 3;
        // Two statements fix the order of the two counted draws (RandomRange on stream -1 draws
        // counted too), so peers draw alike.
        int dy = CountedRand() % (2 * s + 1) - s;
        int dx = RandomRange(-s, s, -1);
        trial = base;
        trial.OffsetRect(dx, dy);
    }
    return CPoint(x, y);
}

// With a facing, steps back against it 5 units at a time, up to 99 steps; with a negative facing,
// tries all eight directions at each distance. A facing above 7, or no passable point, leaves the
// point as given.
CPoint CBattleGrid::SnapToPassable(int x, int y, int facing) const {
    if (!m_fineGrid || m_fineGrid->IsPassableAt(x, y)) return CPoint(x, y);
    if (facing >= 0 && facing <= 7) {
        CPoint step = GetDirectionVector(facing, 5.0);
        CPoint p(x, y);
        for (int i = 0; i < 99; ++i) {
            p -= step;
            if (m_fineGrid->IsPassableAt(p.x, p.y)) return p;
        }
        return CPoint(x, y);
    }
    if (facing < 0) {
        for (int k = 1; k <= 99; ++k)
            for (int f = 0; f < 8; ++f) {
                CPoint step = GetDirectionVector(f, 5.0);
                CPoint p(x - k * step.x, y - k * step.y);
                if (m_fineGrid->IsPassableAt(p.x, p.y)) return p;
            }
    }
    return CPoint(x, y);
}

// Segments no longer than 8 never hit. Features that snap to cells are gathered from a box around
// the segment grown by 10; unless `keepAll`, only those with bit 2 or 3 are tested.
bool CBattleGrid::SegmentHits(int x1, int y1, int x2, int y2, bool keepAll) const {
    long long ddx = x1 - x2, ddy = y1 - y2;
    if (ddx * ddx + ddy * ddy <= 64) return false;
    int xa = x1, ya = y1, xb = x2, yb = y2;
    if (x1 > x2) std::swap(xa, xb), std::swap(ya, yb);
    CRect grown(xa, std::min(ya, yb), xb, std::max(ya, yb));
    grown.InflateRect(10, 10);
    std::vector<CTerrain*> gathered;
    ForCells(grown, [&](const CGridCell& cell) {
        for (CTerrain* t : cell.terrain) {
            if (!t->m_snapToCells) continue;
            const CTerrainRegion* region = t->GetCurrentRegion();
            if (!region) continue;
            for (const CRect& r : region->rects)
                if (Meets(r, grown)) {
                    AddOnce(gathered, t);
                    break;
                }
        }
        return true;
    });
    for (CTerrain* t : gathered) {
        if (!keepAll && !t->GetFlagBit2() && !t->GetFlagBit3()) continue;
        for (const CRect& r : t->GetCurrentRegion()->rects) {
            // A vertical segment is tested against the rectangle's vertical span only.
            if (xa == xb) {
                if (std::max(ya, yb) > r.top && std::min(ya, yb) < r.bottom) return true;
                continue;
            }
            // The line's y at the rectangle's left and right edges, clamped to the segment; it
            // hits when either lies in the span or the line crosses it from one side to the other.
            double m = double(ya - yb) / double(xa - xb);
            int yL = ya + int(double(std::max<int>(r.left, xa) - xa) * m);
            int yR = ya + int(double(std::min<int>(xb, r.right) - xa) * m);
            if ((r.top <= yL && yL <= r.bottom) || (r.top <= yR && yR <= r.bottom) || (yL > r.bottom && yR < r.top) ||
                (yR > r.bottom && yL < r.top))
                return true;
        }
    }
    return false;
}

BOOL CBattleGrid::IsSegmentBlocked(int x1, int y1, int x2, int y2) const { return SegmentHits(x1, y1, x2, y2, false); }

BOOL CBattleGrid::CollideElement(int x1, int y1, int x2, int y2) const { return SegmentHits(x1, y1, x2, y2, true); }
