// The army's view of the field (a grid of 6 rows by 12 columns laid from
// its own rear edge, with its zones and strength planes), its front line,
// the repositioning of divisions onto the slots of a formation, and the
// choice of deployment routine.
#include <algorithm>
#include <cstdlib>

#include "army/Army.h"
#include "army/DivisionState.h"
#include "core/Helpers.h"
#include "field/BattleGrid.h"

using namespace ArmyDivision;

namespace {

// Only these two facings lay out the grid: BuildGrid returns early for any other facing, and the
// cell lookups below then return (-1000, -1000).
constexpr int kFacingEast = 2;
constexpr int kFacingWest = 6;

// Bounding rectangle of the cells in rows r0..r1 and columns c0..c1 of the row-major grid, seeded
// with the first cell so no empty rectangle enters the union.
CRect UnionOf(const CRect* cells, int r0, int r1, int c0, int c1) {
    CRect u = cells[r0 * CArmy::kGridColumns + c0];
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const CRect& x = cells[r * CArmy::kGridColumns + c];
            u = CRect(std::min(u.left, x.left), std::min(u.top, x.top), std::max(u.right, x.right),
                      std::max(u.bottom, x.bottom));
        }
    return u;
}

// Integer midpoint, truncated toward zero.
CPoint CentreOf(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

bool IsEngaged(const CDivision* d) { return d->m_contact != 0; }

}  // namespace

// -------------------------------------------------------------------- grid

void CArmy::BuildGrid() {
    // Cells are 250 wide and 333 tall. Facing east, column 0 starts at x 0 and cell (2, 3) is
    // (750, 666, 999, 998); facing west, the columns are mirrored so column 0 is at x 2750..2999,
    // and the rows are counted up from y 2000. Either way column 0 is the army's own rear. The
    // last row and column are stretched to the field's edge.
    if (m_facing != kFacingEast && m_facing != kFacingWest) return;
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c) {
            CRect& cell = m_cells[r * kGridColumns + c];
            if (m_facing == kFacingEast) {
                cell = CRect(250 * c, 333 * r, c == 11 ? 2999 : 250 * c + 249, r == 5 ? 1999 : 333 * r + 332);
            } else {
                int top = r == 5 ? 0 : 2000 - 333 * (r + 1);
                cell = CRect(250 * (11 - c), top, 250 * (11 - c) + 249, 2000 - 333 * (r + 1) + 332);
            }
        }
    // Since columns count from the army's rear, kRear is always its two rearmost columns and
    // kFront its two foremost, whatever the facing; rows 0-1, 2-3 and 4-5 make the three bands.
    m_zones[kRear] = UnionOf(m_cells, 0, 5, 0, 1);
    m_zones[kRearHalf] = UnionOf(m_cells, 0, 5, 0, 5);
    m_zones[kCentre] = UnionOf(m_cells, 0, 5, 4, 7);
    m_zones[kFrontThird] = UnionOf(m_cells, 0, 5, 8, 11);
    m_zones[kFront] = UnionOf(m_cells, 0, 5, 10, 11);
    m_zones[kRightWing] = UnionOf(m_cells, 4, 5, 0, 11);
    m_zones[kMiddle] = UnionOf(m_cells, 2, 3, 0, 11);
    m_zones[kLeftWing] = UnionOf(m_cells, 0, 1, 0, 11);
    m_zones[kWholeField] = UnionOf(m_cells, 0, 5, 0, 11);
}

void CArmy::EvaluateGrid() {
    // The four totals are rebuilt on every call. Without a grid each cell counts nothing and has a
    // share of 0.5.
    std::fill(std::begin(m_counters), std::end(m_counters), 0);
    for (int i = 0; i < kCells; ++i) {
        int ownA = 0, ownB = 0, enemyA = 0, enemyB = 0;
        float share = 0.5f;
        if (m_grid) share = m_grid->GetForceRatio(m_side, m_cells[i], ownA, ownB, enemyA, enemyB);
        m_ownA[i] = ownA, m_ownB[i] = ownB, m_enemyA[i] = enemyA, m_enemyB[i] = enemyB;
        m_ownShare[i] = share;
        m_counters[0] += ownA, m_counters[1] += ownB, m_counters[2] += enemyA, m_counters[3] += enemyB;
    }
    int strongest = 0, weakest = 0;
    long best = 0, worst = 0;
    // Each row scores its own A strength against the enemy's B, and its own B against the enemy's
    // A. Strict comparisons keep the earlier row on a tie, and row 0 seeds both searches.
    for (int r = 0; r < kGridRows; ++r) {
        long strong = 0, weak = 0;
        for (int c = 0; c < kGridColumns; ++c) {
            int i = r * kGridColumns + c;
            strong += m_ownA[i] - m_enemyB[i];
            weak += m_ownB[i] - m_enemyA[i];
        }
        if (r == 0 || strong > best) best = strong, strongest = r;
        if (r == 0 || weak < worst) worst = weak, weakest = r;
    }
    m_strongestRow = strongest;
    m_weakestRow = weakest;
}

void CArmy::FindFrontColumns() {
    // Posture 4096 leaves the front columns as they were.
    const int p = m_posture;
    if (p == 4096) return;
    const bool crowd = p == 2 || p == 4 || p == 64 || p == 128 || p == 256 || p == 512 || p == 1024;
    if (!crowd) {
        // For each row, the first column (from the rear) that is contested, meaning a share
        // strictly between 0.1 and 0.9 with more than 100 enemy A. Failing that, posture 2048
        // takes the foremost column with more than 200 own B, and the others take the first column
        // with more than 200 enemy A. A row with no such column gets -1.
        for (int r = 0; r < kGridRows; ++r) {
            int found = -1;
            for (int c = 0; c < kGridColumns && found < 0; ++c) {
                int i = r * kGridColumns + c;
                if (m_ownShare[i] > 0.1f && m_ownShare[i] < 0.9f && m_enemyA[i] > 100) found = c;
            }
            if (found < 0 && (p == 1024 || p == 2048)) {
                for (int c = kGridColumns - 1; c >= 0 && found < 0; --c)
                    if (m_ownB[r * kGridColumns + c] > 200) found = c;
            } else if (found < 0) {
                for (int c = 0; c < kGridColumns && found < 0; ++c)
                    if (m_enemyA[r * kGridColumns + c] > 200) found = c;
            }
            m_frontColumns[r] = found;
        }
        return;
    }
    // The crowd method: where the enemy's elements gather, and how far the
    // army's own reach toward them.
    int first[kGridRows], own[kGridRows];
    // first3 and first20 default to 11, the last column, when the enemy never gathers 3 or 20
    // elements in a row. own is the last column, up to first20, holding at least 6 of the army's
    // elements, else 0.
    for (int r = 0; r < kGridRows; ++r) {
        int first3 = 11, first20 = 11;
        std::vector<int> ownCount(kGridColumns, 0);
        for (int c = 0; c < kGridColumns; ++c) {
            CObList mine, theirs;
            if (m_grid) m_grid->GetElementsInRect(m_cells[r * kGridColumns + c], &mine, &theirs, m_side);
            if (theirs.GetCount() >= 3 && first3 == 11) first3 = c;
            if (theirs.GetCount() >= 20 && first20 == 11) first20 = c;
            ownCount[c] = mine.GetCount();
        }
        int last = 0;
        for (int c = 0; c <= first20; ++c)
            if (ownCount[c] >= 6) last = c;
        first[r] = first3;
        own[r] = last;
    }
    for (int r = 0; r < kGridRows; ++r) {
        // Edge rows stand in for their missing neighbour with their own.
        int above = r > 0 ? first[r - 1] : first[r];
        int below = r < kGridRows - 1 ? first[r + 1] : first[r];
        int mean = std::min((above + below) / 2, first[r]);
        int result;
        // In the wing postures, the army's own reach replaces the smoothed enemy front whenever it
        // is non-zero. Otherwise the further of the two wins.
        if (p == 64 || p == 128) {
            result = mean < 1 ? 0 : mean;
            if (own[r] != 0) result = own[r];
        } else {
            result = std::max(mean, own[r]);
        }
        // A front closer than column 2 takes first3 if that is under 3, else 2. Example:
        // neighbours averaging 1, own 0 and first3 4 give 1, which becomes 2.
        if (result < 2) result = first[r] < 3 ? first[r] : 2;
        m_frontColumns[r] = result;
    }
}

CPoint CArmy::FindGridColumn(int row) const {
    // (-1000, -1000) is the "no point" value, also tested by RepositionDivisions.
    if (row < 0 || row >= kGridRows) return CPoint(-1000, -1000);
    // Centre of the first cell from the rear holding more than 200 enemy A. With no such cell, a
    // point on the far edge at that row's height.
    for (int c = 0; c < kGridColumns; ++c)
        if (m_enemyA[row * kGridColumns + c] > 200) return CentreOf(GetCell(row, c));
    const int middle = CentreOf(GetCell(row, 0)).y;
    if (m_facing == kFacingEast) return CPoint(3000, middle);
    if (m_facing == kFacingWest) return CPoint(0, middle);
    return CPoint(-1000, -1000);
}

CPoint CArmy::FindOwnFrontCell(int row) const {
    if (row < 0 || row >= kGridRows) return CPoint(-1000, -1000);
    // Scans from the front back toward the rear, and falls back to the army's own rear edge.
    for (int c = kGridColumns - 1; c >= 0; --c)
        if (m_ownA[row * kGridColumns + c] > 200) return CentreOf(GetCell(row, c));
    const int middle = CentreOf(GetCell(row, 0)).y;
    if (m_facing == kFacingEast) return CPoint(0, middle);
    if (m_facing == kFacingWest) return CPoint(3000, middle);
    return CPoint(-1000, -1000);
}

// ------------------------------------------------------------- front line

CPoint CArmy::GetCentre() {
    std::vector<CDivision*> picked;
    // Up to three passes, each looser than the last. Pass 0 takes slotted divisions without flag
    // bits 0 and 14, pass 1 any without bit 0, and pass 2 any division. All passes need a division
    // that is not lost and is numbered 1..11. The first pass that picks anything ends the search.
    for (int pass = 0; pass < 3 && picked.empty(); ++pass) {
        for (POSITION pos = m_divisions.GetHeadPosition(); pos;) {
            CDivision* d = m_divisions.GetDivision(pos);
            if (IsLost(d) || d->m_number < 1 || d->m_number > 11) continue;
            if (pass == 0 && (!Slotted(d) || HasFlagBit(d, 0) || HasFlagBit(d, 14))) continue;
            if (pass == 1 && HasFlagBit(d, 0)) continue;
            picked.push_back(d);
        }
    }
    CPoint centre;
    const int n = int(picked.size());
    // The x works out to the picked divisions' mean current x. Example: divisions at 1000 and 1200
    // with objectives at 1100 and 1300 give objX/n 1200 and diffX/n 100, so the centre is at 1100.
    // The y is 1000 less the mean distance their objectives lie ahead of them. The front offset's
    // y always puts the front at y 1000.
    if (n > 1) {
        long objX = 0, diffX = 0, diffY = 0;
        for (const CDivision* d : picked) {
            objX += d->m_order.m_x;
            diffX += d->m_order.m_x - d->m_x;
            diffY += d->m_order.m_y - d->m_y;
        }
        m_frontOffset.x = int(objX / n) - m_x;
        m_frontOffset.y = 1000 - m_y;
        centre = CPoint(m_x + m_frontOffset.x - int(diffX / n), 1000 - int(diffY / n));
    } else if (n == 1) {
        centre = picked[0]->GetPosition();
    } else {
        // With nothing picked, the first division not lost stands for the centre, else the army
        // itself.
        CDivision* first = nullptr;
        for (POSITION pos = m_divisions.GetHeadPosition(); pos && !first;) {
            CDivision* d = m_divisions.GetDivision(pos);
            if (!IsLost(d)) first = d;
        }
        centre = first ? first->GetPosition() : GetPosition();
    }
    // Stored so that ResetOrRestoreFront and RepositionDivisions can read it.
    m_centre = ClampPointToRect(CRect(0, 0, 3000, 2000), centre, 500);
    return m_centre;
}

namespace {
// The front offset goes back to the army's centre when the line has drifted
// more than 100 from it (or, with `shortStep`, always); else it returns to
// the origin kept since then.
void ResetOrRestoreFront(CArmy& army, bool shortStep) {
    // Example: army x 1000, offset 300 and centre 1150 drift by 150, so the offset becomes 150 and
    // is kept as the new origin.
    if (std::abs(army.m_x + army.m_frontOffset.x - army.m_centre.x) > 100 || shortStep) {
        army.m_frontOffset.x = army.m_centre.x - army.m_x;
        army.m_frontOrigin = army.m_frontOffset;
    } else {
        army.m_frontOffset.x = army.m_frontOrigin.x;
    }
}
}  // namespace

void CArmy::AdvanceFront(BOOL slotMode, BOOL skipFlanks, int step) {
    // The step is signed by the facing and remembered for ApplyFrontStep. For any other facing
    // nothing moves and the pending step is untouched.
    CPoint move(0, 0);
    if (m_facing == kFacingEast) {
        m_pendingFrontStep = step;
        move = CPoint(step, 0);
    } else if (m_facing == kFacingWest) {
        m_pendingFrontStep = -step;
        move = CPoint(-step, 0);
    }
    if (slotMode) {
        if (m_formationAbandoned || !m_formation) return;
        // Steps of 10 or less always re-centre the front. The clamps keep the front between the
        // army's own x and 2000 ahead of it.
        ResetOrRestoreFront(*this, std::abs(step) <= 10);
        m_frontOffset.Offset(move.x, move.y);
        if (m_facing == kFacingEast) m_frontOffset.x = std::clamp<int>(m_frontOffset.x, 0, 2000);
        if (m_facing == kFacingWest) m_frontOffset.x = std::clamp<int>(m_frontOffset.x, -2000, 0);
    }
    for (POSITION pos = m_divisions.GetHeadPosition(); pos;) {
        CDivision* d = m_divisions.GetDivision(pos);
        const int i = d->m_number;
        // Slot mode takes divisions numbered up to 11. Free mode takes any that can receive
        // orders. Divisions 0, 7 and 11 can be left out as flanks.
        if (slotMode ? i > 11 : !d->CanReceiveOrders()) continue;
        if (skipFlanks && (i == 0 || i == 7 || i == 11)) continue;
        if (Ordered(d) || !d->m_ready || IsLost(d) || IsEngaged(d) || d->m_order.m_type == 64 || HasFlagBit(d, 14))
            continue;
        // Marked slotted even though the order is only built below, so GetCentre's first pass
        // counts it.
        Slotted(d) = 1;
        CPoint target;
        if (slotMode) {
            CPoint slot = m_formation->GetSlotPoint(i, m_facing);
            target = CPoint(slot.x + m_x + m_frontOffset.x, slot.y + m_y + m_frontOffset.y);
        } else {
            target = CPoint(d->m_x + move.x, d->m_y + move.y);
        }
        if (m_facing == kFacingEast || m_facing == kFacingWest) target.x = std::clamp<int>(target.x, 250, 2750);
        // Half the gap between the new target and the current objective, made positive for a
        // forward move in either facing. Example: facing east, target 1400 against objective 1200
        // gives 100.
        const int ahead = (target.x - d->m_order.m_x) / 2;
        if (m_facing == kFacingEast) d->UpdateBattalionUnits(ahead);
        if (m_facing == kFacingWest) d->UpdateBattalionUnits(-ahead);
        CObjective* order;
        // Slot mode takes the formation's order, id and slot value. Free mode keeps the division's
        // own order type, leader and facing, shifted by the step.
        if (slotMode)
            order = new CObjective(m_formation->GetOrderType(i), target.x, target.y, m_formation->GetDivFormationID(i),
                                   m_formation->GetSlotValue(i, m_facing));
        else
            order = new CObjective(d->m_order.m_type, target.x, target.y, d->GetLeaderID(), d->m_facing);
        SendOrder(d, order, TRUE, 1);
    }
}

void CArmy::ApplyFrontStep() {
    if (m_pendingFrontStep == 0) return;
    // AdvanceFront sets the pending step again to ±10, so it must be cleared afterwards or every
    // call would keep stepping.
    AdvanceFront(FALSE, TRUE, m_pendingFrontStep < 0 ? -10 : 10);
    m_pendingFrontStep = 0;
}

void CArmy::RepositionDivisions(CArmyFormation* formation, BOOL all) {
    if (!formation) return;
    // With no centre yet, the front origin restarts at zero and the army's own position serves as
    // the centre.
    if (m_centre == CPoint(-1000, -1000)) {
        m_frontOrigin = CPoint(0, 0);
        m_centre = GetPosition();
    } else {
        GetCentre();
    }
    ResetOrRestoreFront(*this, false);
    for (POSITION pos = m_divisions.GetHeadPosition(); pos;) {
        CDivision* d = m_divisions.GetDivision(pos);
        const int i = d->m_number;
        if (i >= 12) continue;
        // Cleared so that CheckSlots is not held back by a wait left over from the old formation.
        d->m_wait = 0;
        // Unless all are moved, a human player's flank divisions 0, 7 and 11 keep their posts. On
        // the computer's side, divisions with flag bit 0 or 8 keep theirs.
        if (!all) {
            if (m_humanControlled && (i == 0 || i == 7 || i == 11)) continue;
            if (!m_humanControlled && (HasFlagBit(d, 0) || HasFlagBit(d, 8))) continue;
        }
        if (Ordered(d) && d->IsBelowStrength(0.5) && !d->m_ready) continue;
        Slotted(d) = 1;
        // A division the formation posts to defend its slot keeps defending:
        // the computer's later orders to stand its ground become defence.
        Stance(d) = formation->GetOrderType(i) == ORDER_DEFENSE;
        CPoint slot = formation->GetSlotPoint(i, m_facing);
        // An army near an edge would post its outer slots off the field:
        // they stand on its edge instead.
        const int sx = std::clamp(int(slot.x + m_x + m_frontOffset.x), 0, 3000);
        const int sy = std::clamp(int(slot.y + m_y + m_frontOffset.y), 0, 2000);
        SendOrder(d,
                  new CObjective(formation->GetOrderType(i), sx, sy, formation->GetDivFormationID(i),
                                 formation->GetSlotValue(i, m_facing)),
                  TRUE, 1);
    }
    // Set last, so later AdvanceFront calls in slot mode read the new formation's slots.
    m_formation = formation;
}

BOOL CArmy::CheckSlots(int limit) {
    // Any waiting division makes the call fail at once, with the counters left unchanged.
    for (POSITION pos = m_divisions.GetHeadPosition(); pos;)
        if (m_divisions.GetDivision(pos)->m_wait > 0) return FALSE;
    int n = 0, inPlace = 0;
    for (POSITION pos = m_divisions.GetHeadPosition(); pos;) {
        CDivision* d = m_divisions.GetDivision(pos);
        if (d->m_number >= 12 || HasFlagBit(d, 0) || Ordered(d) || d->IsBelowStrength(0.5) || IsLost(d) ||
            !d->m_ready || DetachmentValue(d) != 0)
            continue;
        ++n;
        // In place: standing on the target of its current order.
        if (Round(GetDistance(d->m_x, d->m_y, d->m_order.m_x, d->m_order.m_y, false)) <= 50) ++inPlace;
    }
    // The formation is ready when the share in place exceeds its threshold, or when the 200-call
    // countdown runs out. Example: 5 of 8 in place gives 0.625, which passes a threshold of 0.6.
    // Without a formation the threshold is 1.0, which the share never exceeds, so only the
    // countdown can end the wait.
    if (n > 0) {
        const double threshold = m_formation ? m_formation->m_fInPlace : 1.0;
        if (double(inPlace) / n > threshold || m_slotCountdown <= 0) {
            m_slotCounter = 0;
            m_slotCountdown = 200;
            return TRUE;
        }
        --m_slotCountdown;
    }
    // Calls that find no divisions to count, or that do not succeed, advance the counter. Passing
    // `limit` forces a TRUE.
    if (++m_slotCounter > limit) {
        m_slotCounter = 0;
        return TRUE;
    }
    return FALSE;
}

void CArmy::GiveUpFormation() {
    for (POSITION pos = m_divisions.GetHeadPosition(); pos;) ClearFlagBit(m_divisions.GetDivision(pos), 14);
    // Setting the abandoned flag stops AdvanceFront's slot mode from touching the front again.
    m_aiMode = 1;
    m_formationAbandoned = 1;
}

void CArmy::Deploy() {
    // -1 when there is no formation list.
    const int root = m_formationList ? m_formationList->GetRootIDOf(m_formation) : -1;
    if (m_posture == 2) {
        GiveUpFormation();
        m_ai->RunPosture(*this, m_posture);
        return;
    }
    // A formation of family 133 holds with as few as three divisions left.
    const int limit = root == 133 ? 3 : 6;
    // Too few fighting divisions drop the formation, unless the army is holding.
    if (m_divisions.GetCount(TRUE) < limit && !m_holding) {
        GiveUpFormation();
        m_ai->RunPosture(*this, m_posture);
        return;
    }
    // The family 133 formation only stands and sends its supporters to the
    // divisions that are pressed. Once its hold is over (the battle joined and
    // past tick 3600) and none of its divisions is pressed any more, there is
    // nothing left for it to answer: it would stand there for the rest of the
    // day, a winning army watching a beaten remnant. It takes up its posture.
    if ((root == 133 || root == 134) && m_battleJoined && m_tickCount > 3600 && m_divisionShare == 0.0 &&
        !m_holding) {
        GiveUpFormation();
        m_ai->RunPosture(*this, m_posture);
        return;
    }
    // A formation below its root waits until its slots are filled. It then moves to the equivalent
    // that matches the posture mask, advancing the front by 200. At level 4 or more it runs the
    // root's routine, except for roots 91, 133 and 134, and finishes. Otherwise it clears bit 14
    // and returns to mode 1 without being marked abandoned.
    if (m_formation && !m_formation->IsRoot() && m_aiValues[0] == 0) {
        if (!CheckSlots(100)) {
            if (m_slotCounter >= 1001) GiveUpFormation();
            return;
        }
        CArmyFormation* next = m_formationList ? m_formationList->FindEquivalent(m_formation, m_postureOrderMask) : nullptr;
        if (next && next != m_formation) {
            RepositionDivisions(next, TRUE);
            AdvanceFront(TRUE, TRUE, 200);
        } else if (m_formation->m_nLevel >= 4) {
            if (root != 91 && root != 133 && root != 134) m_ai->RunFormationRoutine(*this, root);
            m_ai->FinishDeployment(*this);
        } else {
            for (POSITION pos = m_divisions.GetHeadPosition(); pos;) ClearFlagBit(m_divisions.GetDivision(pos), 14);
            m_aiMode = 1;
        }
        return;
    }
    // Root formations run their routine and finishing pass on every call.
    m_ai->RunFormationRoutine(*this, root);
    m_ai->FinishDeployment(*this);
    if (m_slotCounter >= 1001 && !m_holding) GiveUpFormation();
}

void CArmy::MeasureHeadquartersThreat() {
    CDivision* strongest = nullptr;
    int best = 0;
    // The division with the largest sum of its two detachment figures. On a tie the earlier
    // division is kept.
    for (POSITION pos = m_divisions.GetHeadPosition(); pos;) {
        CDivision* d = m_divisions.GetDivision(pos);
        int figure = DetachmentFigure(d, true) + DetachmentFigure(d, false);
        if (!strongest || figure > best) strongest = d, best = figure;
    }
    if (!strongest) {
        m_localRatio = 0.0;
        return;
    }
    CPoint target = m_ai->GetHeadquartersTarget(*this, strongest->m_x, strongest->m_y);
    CDivision* near = m_divisions.FindNearest(target.x, target.y, FALSE, TRUE, 100000);
    if (!near || !m_grid) {
        m_localRatio = 0.0;
        return;
    }
    CObList own, others;
    m_grid->GetElementsInRect(CRect(target.x - 200, target.y - 200, target.x + 200, target.y + 200), &own, &others,
                              m_side);
    // The army's elements against the others in a 400 by 400 square round the target. The +1 keeps
    // the ratio finite. Example: 6 own and 2 others give 2.0.
    m_localRatio = double(own.GetCount()) / double(others.GetCount() + 1);
}
