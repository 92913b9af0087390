// What the units' morale rule makes of a change, for tests of the code
// that passes morale changes on to the units.
#pragma once

#include "Units/Unit.h"

// What the morale rule makes of a change of `delta` to the unit as it
// stands now (its battalion's quality, its training, its leaders, the
// light); the unit's morale is left as it was.
inline double MoraleRuleChange(CUnit& u, double delta) {
    const double morale = u.m_morale;
    u.AdjustMorale(delta);
    const double change = u.m_morale - morale;
    u.m_morale = morale;
    return change;
}
