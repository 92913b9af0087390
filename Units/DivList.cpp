/*
 * Keeps an MFC list of CDivision pointers and offers typed access, ordered insertion and
 * re-sorting, searches by number, distance, group or rectangle, counts, and removal of the
 * division that best fits a test. Three shared helpers do the ordering and picking: InsertByKey
 * keeps ascending key order, Resort rebuilds the list through it, and PopBest removes the winner
 * of a pairwise comparison. A division counts as lost whenever its m_routed is nonzero. A
 * division's meter reading, lit segments plus frame, is also derived here from its standing units
 * and strength ratio.
 */
#include "Units/DivList.h"

#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "core/Helpers.h"

// Registers the list with MFC serialization under schema number 0.
IMPLEMENT_SERIAL(CDivList, CObList, 0)

namespace {

int RoundedDistance(int x, int y, const CDivision* d) { return Round(GetDistance(x, y, d->m_x, d->m_y, false)); }

bool IsLost(const CDivision* d) { return d->m_routed != 0; }

// Before the first division whose key is not smaller; else at the tail.
template <typename Key>
void InsertByKey(CDivList& list, CDivision* d, Key key) {
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION at = pos;
        // GetDivision steps pos on, so at keeps the element being compared; with equal keys the
        // new division goes before the old ones, e.g. keys 3,5,5 take a new 5 at the second place.
        if (key(list.GetDivision(pos)) >= key(d)) {
            list.InsertBefore(at, d);
            return;
        }
    }
    list.Add(d);
}

template <typename Key>
void Resort(CDivList& list, BOOL ascending, Key key) {
    // A temporary list collects the divisions in ascending order; null entries are dropped on the
    // way.
    CDivList sorted;
    while (!list.IsEmpty()) {
        CDivision* d = static_cast<CDivision*>(list.RemoveHead());
        if (d) InsertByKey(sorted, d, key);
    }
    while (!sorted.IsEmpty()) list.Add(static_cast<CDivision*>(ascending ? sorted.RemoveHead() : sorted.RemoveTail()));
}

template <typename Better>
CDivision* PopBest(CDivList& list, Better better) {
    POSITION best = nullptr;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION at = pos;
        CDivision* d = list.GetDivision(pos);
        // better sees the current winner, or null before one is found; a candidate replaces it
        // only when better returns true, so under strict tests the earliest of equals wins.
        if (better(d, best ? static_cast<CDivision*>(list.GetAt(best)) : nullptr)) best = at;
    }
    if (!best) return nullptr;
    CDivision* d = static_cast<CDivision*>(list.GetAt(best));
    list.RemoveAt(best);
    return d;
}

}  // namespace

CDivision* CDivList::GetDivision(POSITION& pos) const { return static_cast<CDivision*>(GetNext(pos)); }
CDivision* CDivList::GetDivisionPrev(POSITION& pos) const { return static_cast<CDivision*>(GetPrev(pos)); }
void CDivList::Add(CDivision* d) { AddTail(d); }

// With deleteElements the divisions themselves are destroyed before the pointers are dropped;
// otherwise their owner keeps them.
void CDivList::RemoveAll(BOOL deleteElements) {
    if (deleteElements)
        for (POSITION pos = GetHeadPosition(); pos;) delete GetDivision(pos);
    CObList::RemoveAll();
}

void CDivList::InsertSorted(CDivision* d) { InsertByKey(*this, d, [](const CDivision* e) { return e->m_sortKeyA; }); }
void CDivList::InsertSortedByKeyB(CDivision* d) {
    InsertByKey(*this, d, [](const CDivision* e) { return e->m_sortKeyB; });
}
void CDivList::InsertSortedByX(CDivision* d) { InsertByKey(*this, d, [](const CDivision* e) { return e->m_x; }); }

// Returns the head without taking it out unless remove is set.
CDivision* CDivList::PopFront(BOOL remove) {
    if (IsEmpty()) return nullptr;
    return static_cast<CDivision*>(remove ? RemoveHead() : CObList::GetHead());
}

CDivision* CDivList::GetLast() const { return IsEmpty() ? nullptr : static_cast<CDivision*>(CObList::GetTail()); }

CDivision* CDivList::FindByID(int index, BOOL skipLost, BOOL skipHeld) const {
    // The search runs from the tail, so the last division with this number is the one judged; if
    // it is held or lost the result is null, even when an earlier entry has the same number.
    for (POSITION pos = GetTailPosition(); pos;) {
        CDivision* d = GetDivisionPrev(pos);
        if (d->m_number != index) continue;
        if ((skipHeld && d->m_detachCountdown != 0) || (skipLost && IsLost(d))) return nullptr;
        return d;
    }
    return nullptr;
}

BOOL CDivList::UpdateAll() {
    for (POSITION pos = GetHeadPosition(); pos;) GetDivision(pos)->Tick();
    return TRUE;
}

CDivision* CDivList::GetLargestDivision() const {
    CDivision* best = nullptr;
    int most = 0;
    for (POSITION pos = GetTailPosition(); pos;) {
        CDivision* d = GetDivisionPrev(pos);
        int n = d->SumUnitCounters();
        // The walk runs tail to head and ties pass with >=, so among equal counts the division
        // nearest the head wins; a list of one always yields it.
        if (!best || n >= most) best = d, most = n;
    }
    return best;
}

int CDivList::GetCount(BOOL skipLost) const {
    if (!skipLost) return CObList::GetCount();
    int n = 0;
    for (POSITION pos = GetHeadPosition(); pos;)
        if (!IsLost(GetDivision(pos))) ++n;
    return n;
}

CDivision* CDivList::FindNearest(int x, int y, BOOL onlyPlaced, BOOL skipLost, int maxDistance) const {
    CDivision* best = nullptr;
    int bestDistance = maxDistance;
    for (POSITION pos = GetHeadPosition(); pos;) {
        CDivision* d = GetDivision(pos);
        if ((onlyPlaced && !d->m_present) || (skipLost && IsLost(d))) continue;
        int dist = RoundedDistance(x, y, d);
        // Only distances strictly below maxDistance count, and ties keep the division met first.
        if (dist < bestDistance) best = d, bestDistance = dist;
    }
    return best;
}

int CDivList::CountInGroup(int key, BOOL skipLost) const {
    int n = 0;
    for (POSITION pos = GetHeadPosition(); pos;) {
        const CDivision* d = GetDivision(pos);
        if (d->m_groupKey == key && !(skipLost && IsLost(d))) ++n;
    }
    return n;
}

CDivision* CDivList::PickForAttack(int x, int y, int key, int maxDistance, BOOL includeWeak) const {
    CDivision* best = nullptr;
    // The 10000 start caps the search even when maxDistance is larger.
    int bestDistance = 10000;
    for (POSITION pos = GetHeadPosition(); pos;) {
        CDivision* d = GetDivision(pos);
        if (d->m_groupKey != key || IsLost(d)) continue;
        if (!includeWeak && (d->IsBelowStrength(0.5) || d->m_grade >= 2)) continue;
        CRect r = d->m_battalions.IsEmpty() ? CRect(d->m_x, d->m_y, d->m_x, d->m_y) : CRect();
        for (POSITION b = d->m_battalions.GetHeadPosition(); b;) {
            const CBattalion* bt = d->m_battalions.GetBattalion(b);
            CRect at(bt->m_x, bt->m_y, bt->m_x, bt->m_y);
            // The box spans the positions of the division's battalions, or is the division's own
            // point when it has none; e.g. battalions at (100,200) and (300,400) give the centre
            // (200,300).
            if (r.IsRectNull()) r = at;
            r.left = std::min(r.left, at.left), r.top = std::min(r.top, at.top);
            r.right = std::max(r.right, at.right), r.bottom = std::max(r.bottom, at.bottom);
        }
        CPoint c = r.CenterPoint();
        int dist = Round(GetDistance(x, y, c.x, c.y, false));
        if (dist <= maxDistance && dist < bestDistance) best = d, bestDistance = dist;
    }
    return best;
}

int CDivList::CountActive(BOOL includeDetachments) const {
    int n = 0;
    for (POSITION pos = GetHeadPosition(); pos;) {
        const CDivision* d = GetDivision(pos);
        if (IsLost(d)) continue;
        // Detachments count only when asked for and not held by a countdown.
        if (d->IsDetachment() && !(includeDetachments && d->m_detachCountdown == 0)) continue;
        ++n;
    }
    return n;
}

int CDivList::CountBattalions(BOOL filterA, BOOL filterB) const {
    int n = 0;
    for (POSITION pos = GetTailPosition(); pos;) n += GetDivisionPrev(pos)->CountBattalions(filterA, filterB);
    return n;
}

CDivision* CDivList::PopMaxY() {
    // With no winner yet the test compares against -10000, so a division at or below that y is
    // never popped; this and the two pops below take the first of equals.
    return PopBest(*this, [](const CDivision* d, const CDivision* best) { return d->m_y > (best ? best->m_y : -10000); });
}

CDivision* CDivList::PopMinY() {
    return PopBest(*this, [](const CDivision* d, const CDivision* best) { return d->m_y < (best ? best->m_y : 10000); });
}

CDivision* CDivList::PopMaxX() {
    return PopBest(*this, [](const CDivision* d, const CDivision* best) { return d->m_x > (best ? best->m_x : -10000); });
}

CDivision* CDivList::PopNearest(int x, int y, int maxDistance) {
    int bestDistance = maxDistance;
    // The second argument is ignored: the captured bestDistance narrows with each closer division,
    // so the last one accepted is the nearest placed, unlost division strictly inside maxDistance.
    return PopBest(*this, [&](const CDivision* d, const CDivision*) {
        if (!d->m_present || IsLost(d)) return false;
        int dist = RoundedDistance(x, y, d);
        if (dist >= bestDistance) return false;
        bestDistance = dist;
        return true;
    });
}

void CDivList::CollectInRect(CDivList& out, int left, int top, int right, int bottom, BOOL onlyLiving,
                             int minStrength) const {
    for (POSITION pos = GetHeadPosition(); pos;) {
        CDivision* d = GetDivision(pos);
        // The rectangle is half-open on its right and bottom edges; matches go to the head of out,
        // which is not cleared, so they land in reverse list order.
        if (d->m_x < left || d->m_x >= right || d->m_y < top || d->m_y >= bottom) continue;
        if (onlyLiving && (!d->m_present || IsLost(d))) continue;
        if (minStrength > 0 && d->GetStrength() < minStrength) continue;
        out.AddHead(d);
    }
}

int CDivList::CountDetachmentBattalionsOutside() const {
    int n = 0;
    for (POSITION pos = GetHeadPosition(); pos;) {
        const CDivision* d = GetDivision(pos);
        if (!d->IsDetachment() || d->m_detachCountdown != 0) continue;
        // A detachment with no army is always counted as outside.
        if (d->m_army && d->m_army->GetHomeRect().PtInRect(d->GetPosition())) continue;
        n += d->CountBattalions(TRUE, FALSE);
    }
    return n;
}

void CDivList::ClearFlag216() {
    for (POSITION pos = GetHeadPosition(); pos;) GetDivision(pos)->m_flag216 = 0;
}

CUnit* CDivList::CollectLeadsInRange(int x, int y, int maxDistance, CUnitList& out) const {
    for (POSITION pos = GetHeadPosition(); pos;) {
        CUnit* lead = GetDivision(pos)->GetLeadUnit();
        if (!lead) continue;
        int dist = Round(GetDistance(x, y, lead->m_x, lead->m_y, false));
        if (dist > maxDistance) continue;
        lead->m_spare = dist;
        POSITION at = out.GetHeadPosition();
        while (at && static_cast<CUnit*>(out.GetAt(at))->m_spare < dist) out.GetNext(at);
        if (at)
            out.InsertBefore(at, lead);
        else
            out.AddTail(lead);
    }
    // The head is the nearest lead in out.
    return out.GetHead();
}

void CDivList::SortByY(BOOL ascending) { Resort(*this, ascending, [](const CDivision* d) { return d->m_y; }); }
void CDivList::SortByX(BOOL ascending) { Resort(*this, ascending, [](const CDivision* d) { return d->m_x; }); }

CDivision* CDivList::GetHighestGrade() const {
    CDivision* best = nullptr;
    for (POSITION pos = GetHeadPosition(); pos;) {
        CDivision* d = GetDivision(pos);
        // Only grades above zero qualify, and the first of equal grades is kept.
        if (!IsLost(d) && d->m_grade > (best ? best->m_grade : 0)) best = d;
    }
    return best;
}

int CDivList::GetTotalStrength() const {
    int n = 0;
    // Lost divisions are counted too.
    for (POSITION pos = GetHeadPosition(); pos;) n += GetDivision(pos)->GetStrength();
    return n;
}

DivisionMeterReading ReadDivisionMeter(const CDivision& division, int segments) {
    segments = std::max(0, segments);
    // The units still standing: GetStrength counts the fallen too, and a
    // bar that kept its length through every loss would show none of them.
    // A division of more than 40 units would light more segments than the
    // meter has.
    const int standing = division.CountUnits(TRUE, TRUE);
    // Each standing unit lights one fortieth of the meter: 20 standing on 10 segments lights 5.
    int lit = std::clamp(int(standing * (segments * 0.025)), 0, segments);
    return {lit, DivisionMeterFrame(division.GetStrengthRatio(FALSE))};
}

int DivisionMeterFrame(double ratio) {
    // Higher ratios take lower frames: 1.3 or more gives 1, and e.g. 0.85 gives 3.
    if (ratio >= 1.3) return 1;
    if (ratio >= 1.0) return 2;
    if (ratio >= 0.7) return 3;
    if (ratio >= 0.4) return 4;
    return 5;
}
