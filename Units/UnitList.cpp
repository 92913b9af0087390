/*
 * Keeps CUnit pointers in an MFC CObList and adds the orderings and queries a battle needs:
 * inserts by drawing depth or by number, lookups by number, filtered counts, sums and means, a
 * nearest-target search and a per-tick reorder by blocked moves. The list deletes units only
 * through RemoveAll(TRUE); the destructor drops just the nodes. Lists built inside a call, such as
 * the target tally and the grid search, are emptied with RemoveAll(FALSE) so the units they point
 * at stay alive. GetBattalionsInRect joins the list to the battle grid by copying grid elements
 * into a temporary list and running FindTarget on it.
 */
#include "Units/UnitList.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Units/Unit.h"
#include "field/BattleGrid.h"
#include "core/Helpers.h"

IMPLEMENT_SERIAL(CUnitList, CObList, 0)

CUnit* CUnitList::GetHead() const { return IsEmpty() ? nullptr : static_cast<CUnit*>(CObList::GetHead()); }

void CUnitList::RemoveAll(BOOL deleteUnits) {
    if (deleteUnits)
        for (POSITION pos = GetHeadPosition(); pos;) delete static_cast<CUnit*>(GetNext(pos));
    CObList::RemoveAll();
}

int CUnitList::InsertSorted(CUnit* unit, BOOL allowDuplicate) {
    // Find compares pointers, so only the same unit object counts as a repeat.
    if (!allowDuplicate && Find(unit)) return 0;
    if (!unit->m_icon) {
        AddTail(unit);
        return 1;
    }
    // With depths 1, 3, 3, 5 a new unit of depth 3 lands before the first 3, so the newest of
    // equal depths goes in front; listed units without icons are stepped over.
    int depth = unit->m_icon->GetDepth();
    for (POSITION pos = GetHeadPosition(); pos;) {
        POSITION at = pos;
        const CUnit* u = static_cast<const CUnit*>(GetNext(pos));
        if (u->m_icon && u->m_icon->GetDepth() >= depth) {
            InsertBefore(at, unit);
            return 1;
        }
    }
    AddTail(unit);
    return 1;
}

void CUnitList::AddUnique(CUnit* unit, BOOL always) {
    if (always || !Find(unit)) AddTail(unit);
}

CUnit* CUnitList::RemoveUnit(CUnit* unit) {
    POSITION pos = Find(unit);
    if (!pos) return nullptr;
    RemoveAt(pos);
    return unit;
}

CUnit* CUnitList::FindById(int id, BOOL any, BOOL activeOnly) const {
    // Walking from the tail makes the most recently added unit win when numbers repeat.
    for (POSITION pos = GetTailPosition(); pos;) {
        CUnit* u = static_cast<CUnit*>(GetPrev(pos));
        if (u->m_number != id) continue;
        // A placed unit passes only while activeOnly is clear; an active one passes either way.
        if (any || (u->m_placed && !activeOnly) || u->m_active) return u;
    }
    return nullptr;
}

int CUnitList::GetCount(BOOL a, BOOL b) const {
    int n = 0;
    for (POSITION pos = GetHeadPosition(); pos;) {
        const CUnit* u = static_cast<const CUnit*>(GetNext(pos));
        // With a set, b is ignored; with a clear, b clear counts every unit and b set only the
        // active ones.
        if (a ? !u->m_routed && !u->m_lost : !b || u->m_active) ++n;
    }
    return n;
}

namespace {
template <typename F>
int SumFromTail(const CUnitList& list, BOOL skipOut, F value) {
    int sum = 0;
    for (POSITION pos = list.GetTailPosition(); pos;) {
        const CUnit* u = static_cast<const CUnit*>(list.GetPrev(pos));
        // With skipOut clear, routed units are summed too.
        if (!skipOut || !u->m_routed) sum += value(u);
    }
    return sum;
}

template <typename T, typename F>
T MeanOfLive(const CUnitList& list, F value) {
    T sum = 0;
    int n = 0;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const CUnit* u = static_cast<const CUnit*>(list.GetNext(pos));
        if (u->m_routed) continue;
        sum += value(u);
        ++n;
    }
    // For int the division truncates, so head counts 10 and 15 give 12; with no live units the
    // result is 0.
    return n ? T(sum / n) : T(0);
}
}  // namespace

int CUnitList::SumA(BOOL skipOut) const {
    return SumFromTail(*this, skipOut, [](const CUnit* u) { return u->GetStrengthA(); });
}
int CUnitList::SumB(BOOL skipOut) const {
    return SumFromTail(*this, skipOut, [](const CUnit* u) { return u->GetStrengthB(); });
}

int CUnitList::AverageFieldA() const { return MeanOfLive<int>(*this, [](const CUnit* u) { return u->m_headCount; }); }
int CUnitList::AverageFieldB() const { return MeanOfLive<int>(*this, [](const CUnit* u) { return u->m_exertion; }); }
double CUnitList::AverageCondition() const {
    return MeanOfLive<double>(*this, [](const CUnit* u) { return u->m_condition; });
}

void CUnitList::SortByBlockedCount() {
    // Each unit in turn goes before the first unit whose count is not
    // smaller: ascending counts, and among equal counts the later unit
    // first. That is the reversed list sorted stably by count, which a
    // battle of a thousand units needs every tick. The counts are short
    // runs of blocked steps, so they are counted into their places in one
    // pass; a spread far wider than the list falls back to a stable sort.
    static thread_local std::vector<std::pair<int, CUnit*>> units;
    // These per-thread buffers keep their capacity between calls, so a tick does not allocate them
    // again.
    static thread_local std::vector<CUnit*> sorted;
    static thread_local std::vector<int> starts;
    units.clear();
    // Collecting from the tail gives the reversed order that the stable placement below depends
    // on.
    for (POSITION pos = GetTailPosition(); pos;) {
        CUnit* u = static_cast<CUnit*>(GetPrev(pos));
        units.emplace_back(u->m_failedMoves, u);
    }
    if (units.empty()) return;
    auto [low, high] = std::minmax_element(units.begin(), units.end());
    const int64_t least = low->first, spread = int64_t(high->first) - least + 1;
    sorted.clear();
    // The counting path is taken when the range is at most four times the list size plus 64; for
    // example, 1000 units with counts 0 to 30 qualify.
    if (spread <= int64_t(units.size()) * 4 + 64) {
        starts.assign(size_t(spread) + 1, 0);
        // Each count c bumps starts[c - least + 1], and after the prefix sum starts[c - least] is
        // the first slot for c. Counts 2, 0, 2 give 0,1,0,2, then 0,1,1,3, and the units land in
        // slots 1, 0 and 2.
        for (const auto& entry : units) ++starts[size_t(entry.first - least) + 1];
        for (size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
        sorted.resize(units.size());
        for (const auto& entry : units) sorted[size_t(starts[size_t(entry.first - least)]++)] = entry.second;
    } else {
        std::stable_sort(units.begin(), units.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : units) sorted.push_back(entry.second);
    }
    POSITION pos = GetHeadPosition();
    // sorted holds exactly as many units as the list, so pos runs off the end just as sorted is
    // used up.
    for (CUnit* u : sorted) SetAt(pos, u), GetNext(pos);
}

void CUnitList::ClearMarks() {
    for (POSITION pos = GetHeadPosition(); pos;) static_cast<CUnit*>(GetNext(pos))->m_targetedCount = 0;
}

void CUnitList::UpdateAll() {
    for (POSITION pos = GetHeadPosition(); pos;) GetUnit(pos)->UpdateSprite();
}

CUnit* CUnitList::FindTarget(int x, int y, int maxDistance, int capacity, BOOL checkGrid, const CRect& area) const {
    CUnit* choice = nullptr;
    // best starts at maxDistance, so a unit exactly that far still qualifies, and <= lets a later
    // unit at an equal distance replace an earlier one.
    int best = maxDistance;
    for (POSITION pos = GetHeadPosition(); pos;) {
        CUnit* u = GetUnit(pos);
        if (!u->m_active) continue;
        // With capacity 3, a Marshall has room for 9 engagers, a General for 6 and any other unit
        // for 3.
        int room = u->m_kind == KIND_MARSHALL ? 3 * capacity : u->m_kind == KIND_GENERAL ? 2 * capacity : capacity;
        if (u->m_engagers.GetCount() >= room) continue;
        if (checkGrid && u->m_grid && u->m_grid->IsLineBlocked(x, y, u->m_x, u->m_y)) continue;
        // PtInRect leaves out points on the rectangle's right and bottom edges.
        if (!area.IsRectNull() && !area.PtInRect(u->GetPosition())) continue;
        int d = Round(GetDistance(x, y, u->m_x, u->m_y, false));
        if (d <= best) choice = u, best = d;
    }
    return choice;
}

int CUnitList::CountInField() const {
    // The bounds are fixed, so a unit at x 2850 counts as outside.
    const CRect inner(150, 150, 2850, 1850);
    int n = 0;
    for (POSITION pos = GetHeadPosition(); pos;) {
        const CUnit* u = GetUnit(pos);
        if (u->m_placed && inner.PtInRect(u->GetPosition())) ++n;
    }
    return n;
}

void CUnitList::RemoveDuplicates() {
    // For each kept node, the scan unlinks every later node holding the same pointer. scan is
    // advanced before RemoveAt, and pos stays valid because only nodes after it are removed.
    for (POSITION pos = GetHeadPosition(); pos; GetNext(pos)) {
        const CObject* u = GetAt(pos);
        POSITION scan = pos;
        GetNext(scan);
        while (scan) {
            POSITION at = scan;
            if (GetNext(scan) == u) RemoveAt(at);
        }
    }
}

void CUnitList::InsertOrdered(CUnit* unit) {
    for (POSITION pos = GetHeadPosition(); pos;) {
        POSITION at = pos;
        // The strict > places a unit after any with the same number, so equal numbers keep their
        // insertion order.
        if (static_cast<CUnit*>(GetNext(pos))->m_number > unit->m_number) {
            InsertBefore(at, unit);
            return;
        }
    }
    AddTail(unit);
}

int CUnitList::AverageValue() const { return MeanOfLive<int>(*this, [](const CUnit* u) { return u->GetRating(); }); }

int CUnitList::CountAbove() const {
    int n = 0;
    for (POSITION pos = GetHeadPosition(); pos;) {
        const CUnit* u = static_cast<const CUnit*>(GetNext(pos));
        if (!u->m_routed && u->m_engagers.GetCount() >= 1) ++n;
    }
    return n;
}

void CUnitList::AppendTargets(CUnitList* out) const {
    for (POSITION pos = GetHeadPosition(); pos;) {
        const CUnit* u = static_cast<const CUnit*>(GetNext(pos));
        // A target is appended once for each unit aiming at it.
        if (!u->m_routed && u->m_action.m_target) out->AddTail(u->m_action.m_target);
    }
}

int CUnitList::CountDistinctTargets() const {
    CUnitList targets;
    AppendTargets(&targets);
    targets.RemoveDuplicates();
    // GetCount(TRUE, TRUE) counts only targets that are neither routed nor lost, so the others
    // drop out of the tally.
    int n = targets.GetCount(TRUE, TRUE);
    // Only this list's nodes are dropped; the targets themselves stay alive.
    targets.RemoveAll(FALSE);
    return n;
}

void CUnitList::SpreadAll() {
    for (POSITION pos = GetHeadPosition(); pos;) static_cast<CUnit*>(GetNext(pos))->PlaceFree();
}

void CUnitList::UpdateConditions() {
    for (POSITION pos = GetHeadPosition(); pos;) {
        CUnit* u = static_cast<CUnit*>(GetNext(pos));
        if (u->m_active) u->UpdateCondition();
    }
}

CUnit* GetBattalionsInRect(const CBattleGrid& grid, int x, int y, int radius, int army, BOOL crowded) {
    CObList theirs;
    // The square reaches past radius at its corners, and FindTarget's distance limit drops those
    // units.
    grid.GetElementsInRect(CRect(x - radius, y - radius, x + radius, y + radius), &theirs, nullptr, army);
    CUnitList units;
    for (POSITION pos = theirs.GetHeadPosition(); pos;)
        if (auto* u = dynamic_cast<CUnit*>(theirs.GetNext(pos))) units.AddTail(u);
    // The null rect turns the area filter off.
    CUnit* found = units.FindTarget(x, y, radius, crowded ? 3 : 10000, TRUE, CRect(0, 0, 0, 0));
    // The units found stay alive for the caller; only the temporary nodes are dropped.
    units.RemoveAll(FALSE);
    return found;
}
