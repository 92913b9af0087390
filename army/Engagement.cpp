// The engagement evaluation: before a posture's behaviour orders the wings,
// every division is given its role (commander, detachment, too weak, centre
// guard, or one of the three wings), and the wings are sized by posture, by
// the number of fighting divisions and by where the opposing strength stands.
#include <cmath>

#include "army/ArmyAI.h"
#include "army/Army.h"
#include "army/DivisionState.h"
#include "core/Helpers.h"

using namespace ArmyDivision;

namespace {

// The wing bits EvaluateEngagement writes into m_flags. Outside the fighting codes it writes them
// with 8 added, as 0x28, 0x88 and 0x48.
constexpr int kLeftWing = 0x20, kCentreWing = 0x80, kRightWing = 0x40;

WingCounts W(int l, int c, int r) { return WingCounts{l, c, r}; }

// The shared-evenly postures: each wing m / 3, the rest by the bands.
WingCounts Even(int code, int m, int e1, int e2, int e3) {
    // Each wing starts at m / 3, and the remainder of 1 or 2 goes by the enemy bands. With code 2,
    // m = 7 and e = (3, 9, 5), the centre is strictly heaviest and gets the extra one, giving 2,
    // 3, 2.
    WingCounts w = W(m / 3, m / 3, m / 3);
    const int rest = m % 3;
    // With code 2, a single extra goes to the strictly heaviest band; otherwise it goes right if
    // e3 beats e1, else left. Two extras skip the centre only when the centre is strictly
    // lightest.
    if (code == 2) {
        if (rest == 1) {
            if (e2 > e3 && e2 > e1) ++w.centre;
            else if (e3 > e1) ++w.right;
            else ++w.left;
        } else if (rest == 2) {
            if (e2 < e3 && e2 < e1) ++w.left, ++w.right;
            else if (e3 >= e1) ++w.centre, ++w.right;
            else ++w.centre, ++w.left;
        }
    } else {
        // With code 1024, a single extra goes left only when e1 is strictly heaviest, otherwise
        // right when e3 > e2, else centre. Two extras always include the centre; the other goes
        // left when e1 > e3, else right.
        if (rest == 1) {
            if (e1 > e2 && e1 > e3) ++w.left;
            else if (e3 > e2) ++w.right;
            else ++w.centre;
        } else if (rest == 2) {
            ++w.centre;
            if (e1 > e3) ++w.left;
            else ++w.right;
        }
    }
    return w;
}

}  // namespace

// Turns a posture code and m fighting divisions into left, centre and right counts. For every
// handled code the three add up to m, and the enemy bands e1..e3 only settle the close cases. Code
// 64 leans left, 128 right and 4 centre; 256 and 512 lean left or right with the centre second.
// For example, code 64 with m = 6 and e = (5, 3, 7): e1 is not the heaviest and e3 > e2, so the
// counts are 3, 1, 2.
WingCounts WingCountsFor(int code, int m, int e1, int e2, int e3) {
    // The tables stop at 11 divisions. An m outside 1..11, or an unhandled code, gives every wing
    // 0.
    if (m <= 0 || m > 11) return W(0, 0, 0);
    switch (code) {
    case 2:
    case 1024: return Even(code, m, e1, e2, e3);
    case 64:
        switch (m) {
        case 1: return W(1, 0, 0);
        case 2: return W(2, 0, 0);
        case 3: return e2 > e3 ? W(2, 1, 0) : W(2, 0, 1);
        case 4: return W(2, 1, 1);
        case 5: return W(3, 1, 1);
        case 6: return e1 > e2 && e1 > e3 ? W(4, 1, 1) : e3 > e2 ? W(3, 1, 2) : W(3, 2, 1);
        case 7: return e3 > e2 ? W(4, 1, 2) : W(4, 2, 1);
        case 8: return W(4, 2, 2);
        case 9: return W(5, 2, 2);
        case 10: return e1 > e2 && e1 > e3 ? W(6, 2, 2) : e3 > e2 ? W(5, 2, 3) : W(5, 3, 2);
        default: return e3 > e2 ? W(6, 2, 3) : W(6, 3, 2);
        }
    case 128:
        switch (m) {
        case 1: return W(0, 0, 1);
        case 2: return W(0, 0, 2);
        case 3: return e2 > e1 ? W(0, 1, 2) : W(1, 0, 2);
        case 4: return W(1, 1, 2);
        case 5: return W(1, 1, 3);
        case 6: return e3 > e2 && e3 > e1 ? W(1, 1, 4) : e1 > e2 ? W(2, 1, 3) : W(1, 2, 3);
        case 7: return e1 > e2 ? W(2, 1, 4) : W(1, 2, 4);
        case 8: return W(2, 2, 4);
        case 9: return W(2, 2, 5);
        case 10: return e3 > e2 && e3 > e1 ? W(2, 2, 6) : e1 > e2 ? W(3, 2, 5) : W(2, 3, 5);
        default: return e1 > e2 ? W(3, 2, 6) : W(2, 3, 6);
        }
    case 4:
        switch (m) {
        case 1: return W(0, 1, 0);
        case 2: return W(0, 2, 0);
        case 3: return e1 > e3 ? W(1, 2, 0) : W(0, 2, 1);
        case 4: return W(1, 2, 1);
        case 5: return W(1, 3, 1);
        case 6: return e2 > e1 && e2 > e3 ? W(1, 4, 1) : e3 > e1 ? W(1, 3, 2) : W(2, 3, 1);
        case 7: return e3 > e1 ? W(1, 4, 2) : W(2, 4, 1);
        case 8: return W(2, 4, 2);
        case 9: return W(2, 5, 2);
        case 10: return e2 > e1 && e2 > e3 ? W(2, 6, 2) : e3 > e1 ? W(2, 5, 3) : W(3, 5, 2);
        default: return e3 > e1 ? W(2, 6, 3) : W(3, 6, 2);
        }
    case 256: {
        const bool leftHeavy = e1 > e2 && e1 > e3;
        switch (m) {
        case 1: return W(1, 0, 0);
        case 2: return W(1, 1, 0);
        case 3: return e2 > e3 ? W(2, 1, 0) : W(2, 0, 1);
        case 4: return W(2, 1, 1);
        case 5: return W(3, 1, 1);
        case 6: return leftHeavy ? W(4, 1, 1) : W(3, 2, 1);
        case 7: return W(4, 2, 1);
        case 8: return W(4, 2, 2);
        case 9: return leftHeavy ? W(5, 2, 2) : W(4, 3, 2);
        case 10: return leftHeavy ? W(6, 2, 2) : W(5, 3, 2);
        default: return W(6, 3, 2);
        }
    }
    case 512: {
        const bool leftHeavy = e1 > e2 && e1 > e3;
        switch (m) {
        case 1: return W(0, 0, 1);
        case 2: return W(0, 1, 1);
        case 3: return e2 > e3 ? W(0, 1, 2) : W(0, 2, 1);
        case 4: return W(1, 1, 2);
        case 5: return W(1, 1, 3);
        case 6: return leftHeavy ? W(1, 1, 4) : W(1, 2, 3);
        case 7: return W(1, 2, 4);
        case 8: return W(2, 2, 4);
        case 9: return leftHeavy ? W(2, 2, 5) : W(2, 3, 4);
        case 10: return leftHeavy ? W(2, 2, 6) : W(2, 3, 5);
        default: return W(2, 3, 6);
        }
    }
    default: return W(0, 0, 0);
    }
}

// The strength ratio needed falls as morale rises: morale 1.0 asks for 0.35, morale 0.7 for 0.5.
bool IsStrongEnough(const CDivision* d) { return d->GetStrengthRatio(FALSE) >= 0.35 / d->GetMorale(); }

// Removes and returns a guard: division 7 first, then 11, else the division nearest (x, y) by
// rounded distance. Returns null on an empty list.
CDivision* PopGuard(CDivList& list, int x, int y) {
    for (int wanted : {7, 11})
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            // GetDivision advances pos, so the position of the division just read is kept for
            // RemoveAt.
            POSITION here = pos;
            CDivision* d = list.GetDivision(pos);
            if (d->m_number == wanted) {
                list.RemoveAt(here);
                return d;
            }
        }
    POSITION best = nullptr;
    CDivision* chosen = nullptr;
    int bestDistance = 10000;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION here = pos;
        CDivision* d = list.GetDivision(pos);
        const int dist = Round(GetDistance(x, y, d->m_x, d->m_y, false));
        if (dist < bestDistance) best = here, chosen = d, bestDistance = dist;
    }
    if (best) list.RemoveAt(best);
    return chosen;
}

// Returns 0 unless the battlefield flag is clear and the AI mode is 1 or 2. Code 1024 is the only
// fighting code outside 0x3FE, so it alone gets the larger counts: six divisions give 2 guards
// under 1024 but 1 under 64. Ten divisions give 2 only under 1024 or with detachments in play.
int CArmyAI::CountCentreGuards(const CArmy& army, int code, int count) const {
    if (army.m_battlefieldFlag || (army.m_aiMode != 1 && army.m_aiMode != 2)) return 0;
    // This case returns 1 whatever the count, even with no fighting divisions; the guard loop then
    // stops on the empty list.
    if (army.m_aiMode == 2 && army.m_randomTie >= 2 && army.m_formation && army.m_formation->m_nID == 99) return 1;
    const bool wingCode = (code & 0x3FE) != 0;
    switch (count) {
    case 0: return 0;
    case 1: return wingCode ? 0 : 1;
    case 2: return army.m_detachmentsInPlay ? 1 : (wingCode ? 0 : 1);
    default: break;
    }
    if (count >= 5 && !wingCode) return 2;
    if (count == 10) return army.m_detachmentsInPlay ? 2 : 1;
    if (count == 11) return 2;
    return 1;
}

void CArmyAI::EvaluateEngagement(CArmy& army, int code) {
    CDivList& all = army.m_divisions;
    if (code == 4096) {
        // Every division, lost ones included, gets flags 8 alone.
        for (POSITION pos = all.GetHeadPosition(); pos;) all.GetDivision(pos)->m_flags = 8;
        return;
    }
    const bool fighting = code == 2 || code == 4 || code == 64 || code == 128 || code == 256 || code == 512 ||
                          code == 1024;
    // Outside the fighting codes, roles come from division numbers and then from grid rectangles,
    // tested left first, then centre, then right. A division in none of the rectangles keeps its
    // old flags.
    if (!fighting) {
        const CRect left = [&] {
            CRect u = army.GetCell(0, 0);
            u.UnionRect(&u, &army.GetCell(1, 7));
            return u;
        }();
        auto inside = [&](const CDivision* d, int r0, int r1) {
            CRect u = army.GetCell(r0, 2);
            u.UnionRect(&u, &army.GetCell(r1, 7));
            return u.PtInRect(d->GetPosition());
        };
        for (POSITION pos = all.GetHeadPosition(); pos;) {
            CDivision* d = all.GetDivision(pos);
            d->m_ready = 1;
            const int i = d->m_number;
            if (i > 11) d->m_flags = 0x808;
            else if (i == 7 || i == 11) d->m_flags = 1;
            else if (i == 0) d->m_flags = 0x100;
            else if (left.PtInRect(d->GetPosition())) d->m_flags = 0x28;
            else if (inside(d, 2, 3)) d->m_flags = 0x88;
            else if (inside(d, 4, 5)) d->m_flags = 0x48;
        }
        return;
    }

    CDivList working;
    for (POSITION pos = all.GetHeadPosition(); pos;) {
        CDivision* d = all.GetDivision(pos);
        // Bit 14 is the 0x4000 hunter mark set by FinishDeployment, so the hunter, like a lost
        // division, keeps its flags untouched here.
        if (IsLost(d) || HasFlagBit(d, 14)) continue;
        if (d->m_number == 0) d->m_flags = 0x100;
        else if (IsDetachmentIndex(d->m_number)) d->m_flags = 0x808;
        else if (IsStrongEnough(d)) {
            d->m_ready = 1;
            working.AddTail(d);
        } else {
            d->m_flags = 0x200;
        }
    }
    // m ends up counting only wing divisions, since each guard taken lowers it. If more than 11
    // remain, WingCountsFor gives zeros, and those divisions keep their previous flags, only
    // marked ready.
    int m = int(working.GetCount());
    const int guards = CountCentreGuards(army, code, m);
    const CRect& rear = army.GetZone(CArmy::kRear);
    for (int g = 0; g < guards && !working.IsEmpty(); ++g) {
        if (CDivision* d = PopGuard(working, (rear.left + rear.right) / 2, (rear.top + rear.bottom) / 2)) {
            // 0x101 carries both bits that FinishDeployment's reserve search rejects, so a guard
            // is not also placed as a reserve.
            d->m_flags = 0x101;
            --m;
        }
    }
    // Each band sums enemyB over a pair of grid rows: 0..1, 2..3 and 4..5. These are the row pairs
    // the non-fighting path uses for left, centre and right. Each sum starts at 1, so an empty
    // band reads 1.
    int e[3] = {1, 1, 1};
    for (int band = 0; band < 3; ++band)
        for (int r = 2 * band; r <= 2 * band + 1; ++r)
            for (int c = 0; c < CArmy::kGridColumns; ++c) e[band] += army.m_enemyB[r * CArmy::kGridColumns + c];
    const WingCounts w = WingCountsFor(code, m, e[0], e[1], e[2]);
    // The wings are filled from the army's left-hand edge, where the left wing
    // (32) goes: the largest y first for an army facing west, the smallest for
    // one facing east, so that no wing is made of divisions standing on the
    // far side of the field from it.
    const bool facingEast = army.m_facing == 2;
    // Pops up to n divisions and stops early if the list empties. Only the 0x1000 bit of a
    // division's old flags survives the new wing bits.
    auto give = [&](int n, int flags) {
        for (int i = 0; i < n && !working.IsEmpty(); ++i) {
            CDivision* d = facingEast ? working.PopMinY() : working.PopMaxY();
            if (!d) return;
            d->m_flags = flags | (d->m_flags & 0x1000);
        }
    };
    // The left wing takes the divisions nearest the left-hand edge first, so the centre and right
    // take what is left.
    give(w.left, kLeftWing);
    give(w.centre, kCentreWing);
    give(w.right, kRightWing);
    working.RemoveAll(FALSE);
}
