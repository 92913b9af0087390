// The after-battle summary as the battalions and divisions fill it.
#include "core/Random.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/GeneralFigures.h"
#include "Units/StatusSummary.h"
#include "Units/Unit.h"

// Returns the units lost plus those who fled on a roll, writing both counts into the battalion's
// own record and into the summary.
int CBattalion::GatherStatus(CStatusSummary& record) {
    const CPerson* divisionGeneral = m_division ? m_division->m_general : nullptr;
    const CPerson* commander = m_division && m_division->m_army ? m_division->m_army->GetCommander() : nullptr;
    // The better led, the fewer of the broken got away for good.
    const int lead = GeneralFigures::Leadership(commander) / 3 + GeneralFigures::Leadership(divisionGeneral) +
                     GeneralFigures::Leadership(m_general);
    int lost = 0, fled = 0;
    bool captured = false;
    m_spareWordD = 0;
    for (POSITION pos = m_units.GetHeadPosition(); pos;) {
        CUnit* u = m_units.GetUnit(pos);
        // Counts every unit in the list, the lost ones included.
        ++m_spareWordD;
        u->m_fledOnRoll = 0;
        if (u->IsBookedLost()) {
            ++lost;
            if (u->m_captured) captured = true;
            continue;
        }
        // One who marched off in good order is present, whatever his state.
        if (!u->m_active || u->m_captured) continue;
        bool away = false;
        if (!u->m_able) {
            // With a lead of 100, a unit that is not able gets away on rolls 101 to 120, twenty of
            // 121; a lead of 120 or more keeps every such unit.
            int roll = CountedRand() % 121;
            away = roll > lead;
        }
        // A routed unit rolls over a wider range, so the same lead of 100 lets it get away on 80
        // of 181; one already away rolls no more.
        if (!away && u->m_routed) {
            int roll = CountedRand() % 181;
            away = roll > lead;
        }
        // A unit that withdrew is never booked as fled.
        if (away && !u->m_withdrew) {
            u->m_fledOnRoll = 1;
            ++fled;
        }
    }
    m_record.c13 = lost;
    m_record.c14 = fled;
    record.m_a = lost;
    record.m_b = fled;
    record.m_c = m_record.c12;
    record.m_d = m_record.GetMeritScore();
    record.m_general = m_general;
    record.m_type = m_battType;
    record.m_changed = captured ? 1 : 0;
    record.m_record = m_record;
    return lost + fled;
}

int CDivision::GatherStatus(CStatusSummary4& node) {
    int casualties = 0;
    for (POSITION pos = m_battalions.GetHeadPosition(); pos;) {
        CBattalion* b = m_battalions.GetBattalion(pos);
        // Each battalion fills its own leaf, set at the node by the battalion's number, before the
        // node gathers them.
        auto* leaf = new CStatusSummary;
        casualties += b->GatherStatus(*leaf);
        node.SetChild(b->m_number, leaf);
    }
    node.Gather();
    node.m_type = m_type;
    return casualties;
}

int CDivision::GetLossFigure(BOOL fled) const {
    int n = 0;
    for (POSITION pos = m_battalions.GetHeadPosition(); pos;) {
        const CBattalion* b = m_battalions.GetBattalion(pos);
        for (POSITION up = b->m_units.GetHeadPosition(); up;) {
            const CUnit* u = b->m_units.GetUnit(up);
            if (u->m_withdrew) continue;
            // With fled set, counts active, uncaptured units that are routed or not able, the ones
            // the rolls may send away; otherwise counts inactive units.
            if (fled ? u->m_active && !u->m_captured && (u->m_routed || !u->m_able) : !u->m_active) ++n;
        }
    }
    return n;
}
