// What the player learns of a unit by Ctrl and a click: the unit
// information popup, its message chosen by what the unit's division is
// doing, its figures shown as far as the player can know them.
#include "Animate/DialogPictureNames.h"
#include "Units/Division.h"
#include "Units/Objective.h"
#include "Units/Unit.h"
#include "shell/OrvaneView.h"
#include "world/Person.h"

namespace {
// The unit information messages, by the pictures they show.
constexpr int kGeneralDead = PopupMessageNamed("general dead");
constexpr int kEnemyGeneralGood = PopupMessageNamed("div enemy general good1");
constexpr int kEnemyGeneralNormal = PopupMessageNamed("div enemy general normal1");
constexpr int kEnemyGeneralWeak = PopupMessageNamed("div enemy general weak1");
constexpr int kEnemyRetreating = PopupMessageNamed("div enemy general retreating");
constexpr int kCasualtiesHigh = PopupMessageNamed("div casualty high");
// How much the player knows of his own men and of the enemy's: the
// enemy's chances in a fight stay hidden.
constexpr int kOwnKnowledge = 100, kEnemyKnowledge = 60;
// The generic soldier of side 0 and of side 1.
constexpr int kGenericSoldier[2] = {-3, -4};

// The message of each standing order of an own division, the picture
// named for that order.
struct OrderPicture {
    int order, message;
};
constexpr OrderPicture kOrderMessages[] = {
    {ORDER_ALLOUT_ATTACK, PopupMessageNamed("div order all out attack")},
    {ORDER_ATTACK, PopupMessageNamed("div order attack")},
    {ORDER_DEFENSE, PopupMessageNamed("div order defense")},
    {ORDER_STAND_GROUND, PopupMessageNamed("div order stand ground")},
    {ORDER_REGROUP, PopupMessageNamed("div order regroup")},
    {ORDER_RETREAT, PopupMessageNamed("div order retreat")},
    {ORDER_MOVE, PopupMessageNamed("div order move")},
};
// 0 for an order without a message.
int OrderMessage(int type) {
    for (const OrderPicture& o : kOrderMessages)
        if (o.order == type) return o.message;
    return 0;
}
// The morale messages, high to low.
constexpr int kMoraleHigh = PopupMessageNamed("div morale high");
constexpr int kMoraleMedium = PopupMessageNamed("div morale med");
constexpr int kMoraleLow = PopupMessageNamed("div morale low");
constexpr bool AllNamed() {
    for (const OrderPicture& o : kOrderMessages)
        if (o.message < 0) return false;
    for (int m : {kGeneralDead, kEnemyGeneralGood, kEnemyGeneralNormal, kEnemyGeneralWeak, kEnemyRetreating,
                  kCasualtiesHigh, kMoraleHigh, kMoraleMedium, kMoraleLow})
        if (m < 0) return false;
    return true;
}
static_assert(AllNamed(), "a unit information picture is missing from the table");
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
