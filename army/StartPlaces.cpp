#include "army/StartPlaces.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "army/FormationList.h"
#include "field/AltitudeMap.h"

namespace StartPlaces {

namespace {

// The field's inner margin.
constexpr int kMargin = 180;
// The room kept between two divisions' men, across and in depth.
constexpr int kClearance = 40;
// The step of the search for a place.
constexpr int kStep = 20;

// A slot's men relative to its division point, and their bounds.
struct Men {
    std::vector<CPoint> at;
    CRect box{0, 0, 0, 0};
};

Men MenOf(const CFormationLists& lists, const CArmyFormation& formation, int slot, int facing) {
    Men m;
    const CDivFormation* div = lists.div.FindByID(formation.GetDivFormationID(slot));
    if (!div) return m;
    const int code = formation.GetSlotValue(slot, facing);
    for (int row = 0; row < CDivFormation::kRows; ++row) {
        const CBattFormation* batt = lists.batt.FindByID(div->GetBattFormationID(row));
        if (!batt) continue;
        const CPoint r = div->GetSlotPoint(row, code);
        const int battFacing = div->GetSlotCode(row, code);
        for (int u = 0; u < CBattFormation::kRows; ++u) {
            const CPoint p = batt->GetSlotPoint(u, battFacing);
            m.at.push_back(CPoint(r.x + p.x, r.y + p.y));
        }
    }
    if (m.at.empty()) return m;
    m.box = CRect(m.at[0].x, m.at[0].y, m.at[0].x, m.at[0].y);
    for (const CPoint& p : m.at) {
        m.box.left = std::min(m.box.left, p.x);
        m.box.top = std::min(m.box.top, p.y);
        m.box.right = std::max(m.box.right, p.x);
        m.box.bottom = std::max(m.box.bottom, p.y);
    }
    return m;
}

// The division points at which the men's bounds lie inside `zone`.
CRect PointsInside(const CRect& zone, const CRect& box) {
    return CRect(zone.left - box.left, zone.top - box.top, zone.right - box.right, zone.bottom - box.bottom);
}

CPoint Clamped(CPoint p, const CRect& range) {
    return CPoint(std::clamp(int(p.x), int(range.left), std::max(int(range.left), int(range.right))),
                  std::clamp(int(p.y), int(range.top), std::max(int(range.top), int(range.bottom))));
}

bool Meets(const CRect& a, const CRect& b) {
    return a.left < b.right + kClearance && b.left < a.right + kClearance && a.top < b.bottom + kClearance &&
           b.top < a.bottom + kClearance;
}

// Two divisions' men at `a` and `b` come within the room kept between
// them: one man of each nearer than it across and in depth at once.
bool Crowds(const Men& m, CPoint a, const Men& n, CPoint b) {
    CRect boxA = m.box, boxB = n.box;
    boxA.OffsetRect(a.x, a.y);
    boxB.OffsetRect(b.x, b.y);
    if (!Meets(boxA, boxB)) return false;
    for (const CPoint& p : m.at)
        for (const CPoint& q : n.at)
            if (std::abs(a.x + p.x - b.x - q.x) < kClearance && std::abs(a.y + p.y - b.y - q.y) < kClearance)
                return true;
    return false;
}

// The ground between `from` and `to` is open all the way: a division's men
// stand on one side of a wall or water, not some within a castle's walls
// and the others without, where they could never form on their leader.
bool OpenWay(const CAltitudeMap* ground, CPoint from, CPoint to) {
    const int steps = std::max(std::abs(int(to.x - from.x)), std::abs(int(to.y - from.y)));
    for (int i = 1; i < steps; ++i)
        if (!IsStandable(ground, int(from.x + (to.x - from.x) * i / steps), int(from.y + (to.y - from.y) * i / steps)))
            return false;
    return true;
}

}  // namespace

CRect Zone(int facing) {
    if (facing == 2) return CRect(kMargin, kMargin, kOwnFront, 2000 - kMargin);
    if (facing == 6) return CRect(3000 - kOwnFront, kMargin, 3000 - kMargin, 2000 - kMargin);
    return CRect(kMargin, kMargin, 3000 - kMargin, 2000 - kMargin);
}

bool IsStandable(const CAltitudeMap* ground, int x, int y) {
    if (!ground || !ground->IsLoaded()) return true;
    return ground->GetByte(std::clamp(x, 0, 2999) / 5, std::clamp(y, 0, 1999) / 5) < 128;
}

std::array<CPoint, kSlots> DivisionPoints(const CFormationLists& lists, const CArmyFormation& formation,
                                          CPoint armyPoint, int facing, const CAltitudeMap* ground) {
    const CRect zone = Zone(facing);
    std::array<CPoint, kSlots> out;
    std::array<Men, kSlots> men;
    std::array<CRect, kSlots> range;
    std::array<bool, kSlots> placed{};
    for (int s = 0; s < kSlots; ++s) {
        men[size_t(s)] = MenOf(lists, formation, s, facing);
        range[size_t(s)] = PointsInside(zone, men[size_t(s)].box);
        const CPoint p = formation.GetSlotPoint(s, facing);
        out[size_t(s)] = CPoint(armyPoint.x + p.x, armyPoint.y + p.y);
    }
    // Whether slot `s` may stand at `at`: inside the army's zone and on its
    // ground, and (`apart`) clear of the divisions already placed.
    auto fits = [&](int s, CPoint at, bool apart, bool whole = true) {
        const Men& m = men[size_t(s)];
        const CRect& r = range[size_t(s)];
        if (at.x < r.left || at.x > r.right || at.y < r.top || at.y > r.bottom) return false;
        for (const CPoint& p : m.at)
            if (!IsStandable(ground, at.x + p.x, at.y + p.y)) return false;
        if (apart)
            for (int t = 0; t < kSlots; ++t)
                if (placed[size_t(t)] && Crowds(m, at, men[size_t(t)], out[size_t(t)])) return false;
        for (const CPoint& p : m.at)
            if (whole && !OpenWay(ground, at, CPoint(at.x + p.x, at.y + p.y))) return false;
        return true;
    };

    // The divisions whose own places will do keep them.
    for (int s = 0; s < kSlots; ++s)
        if (!men[size_t(s)].at.empty() && fits(s, out[size_t(s)], true)) placed[size_t(s)] = true;

    // The others, those with the least way to go first.
    struct Waiting {
        long long way;
        int slot;
    };
    std::vector<Waiting> waiting;
    for (int s = 0; s < kSlots; ++s) {
        if (placed[size_t(s)]) continue;
        const CPoint want = out[size_t(s)];
        const CPoint in = Clamped(want, range[size_t(s)]);
        const long long dx = in.x - want.x, dy = in.y - want.y;
        waiting.push_back({dx * dx + dy * dy, s});
    }
    std::sort(waiting.begin(), waiting.end(),
              [](const Waiting& a, const Waiting& b) { return a.way != b.way ? a.way < b.way : a.slot < b.slot; });
    for (const Waiting& w : waiting) {
        const int s = w.slot;
        const CPoint want = out[size_t(s)];
        const CRect& r = range[size_t(s)];
        out[size_t(s)] = Clamped(want, r);
        if (men[size_t(s)].at.empty()) continue;
        // Every point of the search grid round the wanted one from which
        // the men stand in the zone, nearest first.
        struct Candidate {
            long long d;
            int x, y;
        };
        std::vector<Candidate> candidates;
        const int kx0 = (r.left - want.x + kStep * 1000 - 1) / kStep - 1000;
        const int kx1 = (r.right - want.x + kStep * 1000) / kStep - 1000;
        const int ky0 = (r.top - want.y + kStep * 1000 - 1) / kStep - 1000;
        const int ky1 = (r.bottom - want.y + kStep * 1000) / kStep - 1000;
        for (int kx = kx0; kx <= kx1; ++kx)
            for (int ky = ky0; ky <= ky1; ++ky) {
                const long long dx = kx * kStep, dy = ky * kStep;
                candidates.push_back({dx * dx + dy * dy, int(want.x + dx), int(want.y + dy)});
            }
        const auto nearer = [](const Candidate& a, const Candidate& b) {
            if (a.d != b.d) return a.d < b.d;
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        };
        // The first place that fits mostly lies near the wanted one: the
        // candidates are put in order a block at a time, as the search
        // reaches them (no two are equal, so the order is the full sort's).
        size_t ordered = 0;
        const auto candidate = [&](size_t i) -> const Candidate& {
            if (i >= ordered) {
                const size_t end = std::min(candidates.size(), std::max<size_t>(2 * ordered, 64));
                std::nth_element(candidates.begin() + std::ptrdiff_t(ordered), candidates.begin() + std::ptrdiff_t(end - 1),
                                 candidates.end(), nearer);
                std::sort(candidates.begin() + std::ptrdiff_t(ordered), candidates.begin() + std::ptrdiff_t(end), nearer);
                ordered = end;
            }
            return candidates[i];
        };
        // Where the zone is too crowded, the men at least stand on their
        // ground; they settle among the others' when the battle places them.
        // Where no place keeps the division whole on one side of every wall
        // and stream, its men at least stand.
        bool found = false;
        for (int pass = 0; pass < 3; ++pass)
            for (size_t i = 0; i < candidates.size() && !found; ++i) {
                const Candidate& c = candidate(i);
                if (fits(s, CPoint(c.x, c.y), pass == 0, pass < 2)) {
                    out[size_t(s)] = CPoint(c.x, c.y);
                    found = true;
                }
            }
        placed[size_t(s)] = true;
    }
    return out;
}

}  // namespace StartPlaces
