// What the player learns of a unit by Ctrl and a click: the unit
// information popup, its message chosen by what the unit's division is
// doing, its figures shown as far as the player can know them.
#include "Units/Division.h"
#include "Units/Objective.h"
#include "Units/Unit.h"
#include "shell/OrvaneView.h"
#include "world/Person.h"

namespace {
// The unit information messages.
constexpr int kGeneralDead = 29;
constexpr int kEnemyGeneralGood = 30, kEnemyGeneralNormal = 31, kEnemyGeneralWeak = 32;
constexpr int kEnemyRetreating = 36;
constexpr int kCasualtiesHigh = 37;
// How much the player knows of his own men and of the enemy's: the
// enemy's chances in a fight stay hidden.
constexpr int kOwnKnowledge = 100, kEnemyKnowledge = 60;
// The generic soldier of side 0 and of side 1.
constexpr int kGenericSoldier[2] = {-3, -4};

// The message of an own division's standing order; 0 for none.
int OrderMessage(int type) {
    switch (type) {
    case ORDER_ALLOUT_ATTACK: return 41;
    case ORDER_ATTACK: return 42;
    case ORDER_DEFENSE: return 43;
    case ORDER_STAND_GROUND: return 44;
    case ORDER_REGROUP: return 45;
    case ORDER_RETREAT: return 46;
    case ORDER_MOVE: return 47;
    default: return 0;
    }
}
// The morale messages, high to low.
constexpr int kMoraleHigh = 52, kMoraleMedium = 53, kMoraleLow = 54;
}  // namespace

void COrvaneView::ShowUnitInfo(CUnit* unit) {
    if (!unit) return;
    const CDivision* d = unit->GetDivision();
    const int side = unit->m_armyId & 1;
    const bool own = side == (LocalSide & 1);
    const double strength = d ? d->GetStrengthRatio(FALSE) : 1.0;
    int message;
    if (d && d->m_general && !d->m_general->alive) {
        message = kGeneralDead;
    } else if (own) {
        message = d ? OrderMessage(d->GetStandingOrder()) : 0;
        if (strength < 0.4) message = kCasualtiesHigh;
        if (!message) {
            const double morale = d ? d->GetMorale() : 0.5;
            message = morale >= 0.7 ? kMoraleHigh : morale >= 0.4 ? kMoraleMedium : kMoraleLow;
        }
    } else if (d && d->GetStandingOrder() == ORDER_RETREAT) {
        message = kEnemyRetreating;
    } else {
        message = strength >= 0.7 ? kEnemyGeneralGood : strength >= 0.4 ? kEnemyGeneralNormal : kEnemyGeneralWeak;
    }
    const int speaker = d && d->m_general ? d->m_general->id : kGenericSoldier[side];
    DoSoldierInfoPopup(message, speaker, unit, own ? kOwnKnowledge : kEnemyKnowledge, -1);
}
