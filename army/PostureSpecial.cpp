// The special behaviour of an army in AI mode 3: once the battle is joined
// the army occupies the field's key features, answers the enemy divisions
// that attack it, and gives the divisions left over their own orders.
#include <algorithm>
#include <vector>

#include "army/AIRules.h"
#include "army/ArmyAI.h"
#include "army/Army.h"
#include "army/DivisionState.h"
#include "core/Helpers.h"
#include "field/BattleGrid.h"
#include "field/Terrain.h"
#include "field/TerrainList.h"

using namespace ArmyDivision;
using namespace ArmyAIRules;

namespace {

constexpr int kSpecialFlags = 0x4000;
constexpr int kRiflemen = 4;

int SpecialDist(CPoint a, CPoint b) { return Round(GetDistance(a.x, a.y, b.x, b.y, false)); }

CPoint Anchor(const CTerrain* t) {
    CPoint a;
    t->GetAnchorPoint(a);
    return a;
}

// The features a division can hold: those of some worth, and the works
// (buildings, castle works, gates, bridges); trees, bushes and stones are
// scenery.
bool IsGround(const CTerrain* t) {
    return t->m_value > 0 ||
           (t->m_flags & (CTerrain::kFlagBit7 | CTerrain::kFlagGarrison | CTerrain::kFlagBit3)) != 0;
}

bool Marked(const CTerrain* t) { return (t->m_flags & CTerrain::kFlagMark) != 0; }

// The rounded distance from `d` to the nearest feature of `features` within
// `range`; 5000 when none is.
int NearestFeature(const CDivision* d, const std::vector<CTerrain*>& features, int range) {
    int best = 5000;
    bool found = false;
    for (const CTerrain* t : features) {
        const int dist = SpecialDist(d->GetPosition(), Anchor(t));
        if (dist <= range && (!found || dist < best)) best = dist, found = true;
    }
    return best;
}

// Sorts the divisions by their distance to the nearest feature within 700,
// the nearest first (equals keep their order).
void SortByFeature(std::vector<CDivision*>& list, const std::vector<CTerrain*>& features) {
    std::vector<std::pair<int, CDivision*>> keyed;
    for (CDivision* d : list) keyed.emplace_back(NearestFeature(d, features, 700), d);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < list.size(); ++i) list[i] = keyed[i].second;
}

// The first unmarked feature within `range` of `d`, in the features' order.
CTerrain* FirstUnmarked(const CDivision* d, const std::vector<CTerrain*>& features, int range) {
    for (CTerrain* t : features)
        if (!Marked(t) && SpecialDist(d->GetPosition(), Anchor(t)) <= range) return t;
    return nullptr;
}

bool SingleOrderTick(const CArmy& army) { return army.m_tickCount % 100 == 0 || army.m_tickCount == 10; }

// One division sent to a feature: it stands 30 behind the feature's own
// facing, turned that way, under the army's orders.
void SendToFeature(CArmy& army, CDivision* d, const CTerrain* t, int type) {
    // A division under an order hold, or at blows on an attack, is not
    // called away: it keeps the feature for when it is done.
    if (!SingleOrderTick(army) || d->m_wait > 0 || IsAttacking(d)) return;
    const int facing = t->m_facing >= 0 && t->m_facing <= 7 ? t->m_facing : army.m_facing;
    const CPoint back = GetDirectionVector(facing, 30.0);
    const int x = std::clamp(int(t->m_x - back.x), 0, 3000), y = std::clamp(int(t->m_y - back.y), 0, 2000);
    army.OrderDivision(d, type, x, y, kSpecialFlags, CArmyElement::NormalizeDirection(facing - army.m_facing), FALSE,
                       50, 0);
}

// The two passes that occupy features: first a division that stands
// within 250 of one, while fewer have been sent than `nearLimit`; then
// each one left takes the first within 1500, while fewer have been sent
// than `farLimit`. The list is walked from its far end; a division sent
// leaves it.
void Occupy(CArmy& army, std::vector<CDivision*>& list, const std::vector<CTerrain*>& features, size_t nearLimit,
            size_t farLimit) {
    size_t sent = 0;
    for (int range : {250, 1500}) {
        const size_t limit = range == 250 ? nearLimit : farLimit;
        for (size_t i = list.size(); i-- > 0 && sent < limit;) {
            CTerrain* t = FirstUnmarked(list[i], features, range);
            if (!t) continue;
            t->m_flags |= CTerrain::kFlagMark;
            SendToFeature(army, list[i], t, ORDER_STAND_GROUND);
            list.erase(list.begin() + std::ptrdiff_t(i));
            ++sent;
        }
    }
}

}  // namespace

void CArmyAI::PostureSpecial(CArmy& army) {
    CArmy* opp = army.m_opponent;
    if (!army.m_battleJoined || !opp) return;
    const bool theyHaveRiflemen = opp->m_divisions.CountInGroup(kRiflemen, TRUE) > 0;
    const bool weHaveRiflemen = army.m_divisions.CountInGroup(kRiflemen, TRUE) > 0;
    if (theyHaveRiflemen && !weHaveRiflemen && army.m_randomTie == 2) {
        // Against guns, close in: the general attack takes over for good.
        army.m_posture = 2;
        for (POSITION pos = army.m_divisions.GetHeadPosition(); pos;) ClearFlagBit(army.m_divisions.GetDivision(pos), 14);
        army.m_aiMode = 1;
        PostureGeneralAttack(army);
        return;
    }
    const bool answerAttacks = theyHaveRiflemen && (army.m_randomTie == 3 || weHaveRiflemen);

    // The field's features: those of some worth first, then the others.
    std::vector<CTerrain*> keyFeatures, otherFeatures;
    if (CTerrainList* terrain = army.m_grid ? army.m_grid->GetTerrainList() : nullptr) {
        terrain->ClearMarks();
        for (POSITION pos = terrain->GetHeadPosition(); pos;) {
            CTerrain* t = terrain->GetTerrain(pos);
            if (IsGround(t)) (t->m_value > 0 ? keyFeatures : otherFeatures).push_back(t);
        }
    }

    std::vector<CDivision*> list;
    for (POSITION pos = army.m_divisions.GetHeadPosition(); pos;) {
        CDivision* d = army.m_divisions.GetDivision(pos);
        if (!IsLost(d) && IsStrongEnough(d) && !(d->m_flags & 0x100) && d->m_present) list.push_back(d);
    }
    SortByFeature(list, keyFeatures);

    // The enemy divisions that attack and are pressed by our men each draw
    // the nearest of ours.
    if (answerAttacks) AnswerAttacks(army, list);

    Occupy(army, list, keyFeatures, keyFeatures.size(), keyFeatures.size() + otherFeatures.size());
    SortByFeature(list, otherFeatures);
    Occupy(army, list, otherFeatures, otherFeatures.size(), otherFeatures.size());

    RemainingOrders(army, list);
}

void CArmyAI::AnswerAttacks(CArmy& army, std::vector<CDivision*>& list) {
    const bool onTick = army.m_tickCount % 50 == 0 || army.m_tickCount == 10;
    for (POSITION pos = army.m_opponent->m_divisions.GetHeadPosition(); pos && !list.empty();) {
        const CDivision* e = army.m_opponent->m_divisions.GetDivision(pos);
        if (!e->m_present || IsLost(e) || !IsAttacking(e) || ContactLevel(e) <= 0) continue;
        auto nearest = list.end();
        int best = 1000;
        for (auto it = list.begin(); it != list.end(); ++it) {
            const int dist = SpecialDist((*it)->GetPosition(), e->GetPosition());
            if (dist <= best && (nearest == list.end() || dist < best)) best = dist, nearest = it;
        }
        if (nearest == list.end()) continue;
        CDivision* d = *nearest;
        if (IsAttacking(d)) break;
        if (onTick) {
            const int type = d->IsFresh() && best > 200 && best < 450 ? ORDER_ALLOUT_ATTACK : ORDER_ATTACK;
            army.OrderDivision(d, type, e->m_x, e->m_y, kSpecialFlags, -2, FALSE, 100, 0);
        }
        list.erase(nearest);
    }
}

void CArmyAI::RemainingOrders(CArmy& army, std::vector<CDivision*>& list) {
    // A division with an enemy at hand closes with it; the others attack the
    // enemy's headquarters while the army is the stronger, and hold their
    // ground while it is not.
    const CArmy* opp = army.m_opponent;
    for (CDivision* d : list) {
        if (!OnTurn(army, d)) continue;
        const CDivision* e = opp->m_divisions.FindNearest(d->m_x, d->m_y, TRUE, TRUE, 500);
        if (e) {
            army.SetDivisionTargetEx(d, 3, d->m_x, d->m_y, 300, 450, 500, 0, ORDER_ATTACK, 0);
        } else if (army.m_forceRatio > 0.5f) {
            if (!SingleOrderTick(army)) continue;
            const CPoint t = GetHeadquartersTarget(army, d->m_x, d->m_y);
            army.OrderDivision(d, ORDER_ALLOUT_ATTACK, t.x, t.y, kSpecialFlags, 0, FALSE, 500, 50);
        } else {
            army.SetDivisionTarget(d, 3, d->m_x, d->m_y, 300, 0, ORDER_STAND_GROUND, 0);
        }
    }
}
