// The behaviours a unit runs, one a tick by its behaviour code: advancing,
// closing, charging, holding, falling back, fleeing, melee and shooting, and
// the engagement rules they share.
#include <algorithm>
#include <cmath>

#include "core/Helpers.h"
#include "core/Random.h"
#include "field/AltitudeMap.h"
#include "field/BattleGrid.h"
#include "field/PathGrid.h"
#include "field/Terrain.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Missile.h"
#include "Units/Unit.h"

namespace {

// What a shot sounds like: the rifle's crack, or arrows loosed (a volley
// while one still sounds, as the sound manager chains them).
constexpr int kRifleSound = 21;
constexpr int kArrowSound = 7;

// Squared distance in 64 bits, so even the -1000 off-field markers cannot overflow; callers
// compare it with squared reaches, and a bound such as 90001 means farther than 300 (40001: 200,
// 1601: 40).
int64_t BehaviourDist2(int x1, int y1, int x2, int y2) {
    int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    return dx * dx + dy * dy;
}

// Distances compared as whole numbers, rounded rather than truncated.
int RoundedDistance(int x1, int y1, int x2, int y2) { return Round(GetDistance(x1, y1, x2, y2, false)); }

// Without a fine path grid every point counts as passable.
bool PathAllows(const CBattleGrid* grid, int x, int y) {
    const CPathGrid* fine = grid ? grid->GetFineGrid() : nullptr;
    return !fine || fine->IsPassableAt(x, y);
}

// The action's rectangle, or the square of `half` round its point.
CRect ZoneOf(const CObjective& o, int half) {
    // The rectangle is used only when extra1 and extra3 are both set; extra2 and extra4 are then
    // taken as they stand. Otherwise point (500, 400) with half 45 gives (455, 355, 545, 445).
    if (o.m_extra1 != CObjective::kUnset && o.m_extra3 != CObjective::kUnset)
        return CRect(o.m_extra1, o.m_extra2, o.m_extra3, o.m_extra4);
    return CRect(o.m_x - half, o.m_y - half, o.m_x + half, o.m_y + half);
}

// Both edges count as inside, unlike CRect::PtInRect, which leaves out the right and bottom edges.
bool Inside(const CRect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// Most a step aside may try before the unit stays where it is.
constexpr int kMaxAsideTries = 16;
// How far, and at what spacing, the line of fire is looked along for friends
// (a unit's body is 24 across).
constexpr int kFriendCheckReach = 90;
constexpr int kFriendCheckStep = 12;
// A rifle shot's ground speed: 5 x 20 field units a tick.
constexpr double kShotSpeed = 20.0;
// The ticks a rifle shot is aimed to fly over a unit's range.
int AimedShotTicks(double range) { return int(range / (5.0 * kShotSpeed)) + 1; }
// The least share of shots that must get through the cover on the way for
// a rifleman to take a target.
constexpr double kLeastClearance = 0.25;
// Most a unit may try to find a free spot when placed.
constexpr int kMaxPlaceTries = 200;

}  // namespace

// Sets contact and fleeing from the code asked for, then swaps codes shooters cannot run: archers
// and riflemen turn 3 into 11, and riflemen also turn 7 and 9 into 11. The flags are not redone
// after the swap, so a rifleman asked for 7 ends with code 11 and contact set. Codes 1 and 13
// become 0 under division orders 64 and 16. Both the action type and m_state take the final code.
int CUnit::SetBehaviour(int s) {
    int order = GetDivisionOrder();
    switch (s) {
    case 1:
    case 13:
        if (order == 64 || order == 16) s = 0;
        m_contact = 0, m_fleeing = 0;
        break;
    case 4:
    case 5: m_contact = 0, m_fleeing = 1; break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 14:
    case 16: m_contact = 1, m_fleeing = 0; break;
    default: m_contact = 0, m_fleeing = 0; break;
    }
    if (IsMissileKind(m_kind)) {
        if (s == 3) s = 11;
        if (m_kind == KIND_RIFLEMAN && (s == 7 || s == 9)) s = 11;
    }
    m_action.m_type = s;
    m_state = s;
    return m_kind;
}

// TRUE for a busy, inactive, unplaced, fleeing, lost or removed unit, or when its behaviour
// already commits it: stepping aside (12), closing (1) away from its slot, charging or any
// fighting code (2, 7..10, 14, 16). The second behaviour is checked only for 12, 2, and 1 away
// from the slot.
BOOL CUnit::IsOutOfAction() const {
    int b = GetBehaviour();
    if (m_busyCounter > 0 || !m_active || !m_placed || m_fleeing || m_lost || m_removed) return TRUE;
    if (b == 12 || (b == 1 && !m_atSlot)) return TRUE;
    if (b == 2 || b == 7 || b == 8 || b == 9 || b == 10 || b == 14 || b == 16) return TRUE;
    if (m_secondBehaviour == 12 || m_secondBehaviour == 2 || (m_secondBehaviour == 1 && !m_atSlot)) return TRUE;
    return FALSE;
}

// The percent chance the unit ignores an attack. 100 for batt types 2 and 4, codes 5 and 15, slot
// type 5, a missing or same-side attacker, codes 0, 2, 4 and 6, or a blocked line to the attacker.
// 95 when the attacker is more than 300 from the action point or the unit is in codes 7, 14 or 16.
// Otherwise only Captains (kinds 1 and 8) hold better: at the slot with the battalion in contact
// 75 against 20, else 95 against 50.
int CUnit::GetHoldChance(const CUnit* attacker) const {
    int b = GetBehaviour();
    int bt = GetBattType();
    if (bt == 2 || bt == 4 || b == 5 || b == 15 || m_slot.m_type == 5) return 100;
    if (!attacker || attacker->m_sideId == m_sideId || b == 0 || b == 2 || b == 4 || b == 6) return 100;
    if (m_grid && m_grid->IsLineBlocked(m_x, m_y, attacker->m_x, attacker->m_y)) return 100;
    if (BehaviourDist2(attacker->m_x, attacker->m_y, m_action.m_x, m_action.m_y) >= 90001 || b == 7 || b == 14 || b == 16)
        return 95;
    bool officer = m_kind == KIND_CAPTAIN || m_kind == KIND_CAPTAIN_ON_HORSE;
    if (m_atSlot && m_battalion && m_battalion->m_contact) return officer ? 75 : 20;
    return officer ? 95 : 50;
}

// A draw above the hold chance makes the unit answer, together with battalion mates within 100
// that fail their own draw. A non-officer passes over officer mates and stops at the first
// responder; an officer gathers up to three and, having three, stays back himself. E.g. an officer
// whose first three nearby mates all fail sends those three and does not charge.
void CUnit::RespondToAttack(CUnit* attacker) {
    if (!attacker) return;
    int roll = CountedRand() % 100 + 1;
    if (roll <= GetHoldChance(attacker)) return;
    CUnitList responders;
    bool command = IsMeleeType();
    if (m_battalion) {
        for (POSITION pos = m_battalion->m_units.GetHeadPosition(); pos;) {
            CUnit* u = m_battalion->m_units.GetUnit(pos);
            if (!u->m_active || !u->m_placed || u == this || BehaviourDist2(m_x, m_y, u->m_x, u->m_y) > 10000) continue;
            if (!command && u->IsMeleeType()) continue;
            int r = CountedRand() % 100 + 1;
            if (r <= u->GetHoldChance(attacker)) continue;
            responders.AddTail(u);
            if (!command || responders.GetCount() > 2) break;
        }
    }
    if (!command || responders.GetCount() <= 2) responders.AddTail(this);
    for (POSITION pos = responders.GetHeadPosition(); pos;) {
        CUnit* u = responders.GetUnit(pos);
        // Engage point and action point both take the attacker's position as it is now; every
        // responder then charges there.
        u->m_engagePoint = attacker->GetPosition();
        u->m_action.m_x = attacker->m_x, u->m_action.m_y = attacker->m_y;
        u->SetBehaviour(2);
    }
    responders.RemoveAll(FALSE);
}

// Skips candidates that are inactive, outside the area (edges inclusive) or, unless reach is
// ignored, out of range. Engagers neither removed nor routed are counted: an officer is passed
// over above 6, or without a line of fire; others above 3. An officer that passes is taken
// outright on a one-in-three draw. Otherwise the nearest by rounded distance under 10000 wins,
// provided it has been targeted at most 7 times (officers) or 4 times (others), and, unless reach
// is ignored, has a line of fire.
CUnit* CUnit::ChooseTarget(const CRect& area, const CUnitList* candidates, BOOL ignoreReach) {
    if (!candidates || candidates->IsEmpty()) return nullptr;
    CUnit* choice = nullptr;
    int best = 10000;
    for (POSITION pos = candidates->GetHeadPosition(); pos;) {
        CUnit* c = candidates->GetUnit(pos);
        if (!c->m_active || !Inside(area, c->m_x, c->m_y)) continue;
        // The reach test: the range, and for a rifleman a line of fire. The
        // line is walked only for a candidate that could be chosen.
        if (!ignoreReach && !IsTargetInRange(c)) continue;
        int engagers = 0;
        for (POSITION e = c->m_engagers.GetHeadPosition(); e;) {
            const CUnit* u = c->m_engagers.GetUnit(e);
            if (!u->m_removed && !u->m_routed) ++engagers;
        }
        bool command = c->IsMeleeType();
        if (command) {
            if (engagers > 6 || (!ignoreReach && !HasLineOfFire(c))) continue;
            int draw = CountedRand() % 3 + 1;
            if (draw == 1) {
                ++c->m_targetedCount;
                return c;
            }
        } else if (engagers > 3) {
            continue;
        }
        if (c->m_targetedCount <= (command ? 7 : 4)) {
            int d = RoundedDistance(m_x, m_y, c->m_x, c->m_y);
            if (d < best && (ignoreReach || HasLineOfFire(c))) best = d, choice = c;
        }
    }
    // An empty choice keeps to the first of the list.
    if (!choice) choice = candidates->GetHead();
    // The fallback head is counted too, so a unit chosen again and again soon fails the count
    // limit above.
    if (choice) ++choice->m_targetedCount;
    return choice;
}

CUnit* CUnit::FindEnemy(int x, int y, int reach, BOOL checkLine) {
    // The radius shrinks with visibility but never below 25: visibility 0.5 and reach 200 give
    // 100.
    int r = std::max(25, int((1 - GetStandingConditions().visibility) * reach));
    if (x == m_x && y == m_y) {
        CUnit* found = m_enemies.FindTarget(x, y, r, 3, checkLine, CRect());
        // From the unit's own point the neighbour list answers first; its answer stands when it
        // finds someone or when the radius is 100 or less, as in the example above.
        if (found || r < 101) return found;
    }
    if (!m_grid) return nullptr;
    CObList own, others;
    m_grid->GetElementsInRect(CRect(x - r, y - r, x + r, y + r), &own, &others, m_armyId);
    CUnit* choice = nullptr;
    int64_t best = int64_t(r) * r;
    for (POSITION pos = others.GetHeadPosition(); pos;) {
        auto* u = dynamic_cast<CUnit*>(others.GetNext(pos));
        if (!u || !u->m_active) continue;
        // Enemies already holding their engager capacity are passed over: 9 for a Marshall, 6 for
        // a General, 3 for the rest. A unit at the same distance as the best so far replaces it.
        int capacity = u->m_kind == KIND_MARSHALL ? 9 : u->m_kind == KIND_GENERAL ? 6 : 3;
        if (u->m_engagers.GetCount() >= capacity) continue;
        int64_t d2 = BehaviourDist2(x, y, u->m_x, u->m_y);
        if (d2 > int64_t(r) * r) continue;
        if (checkLine && m_grid->IsLineBlocked(x, y, u->m_x, u->m_y)) continue;
        if (d2 <= best) {
            choice = u;
            int d = Round(std::sqrt(double(d2)));
            best = int64_t(d) * d;
        }
    }
    return choice;
}

// Half the sum of a behaviour base and a division-order bonus: closing (1) under order 128 gives
// (1.25 + 1.5) * 0.5 = 1.375. With no order the bonus is 0, and a fleeing or falling-back unit's
// base is a tenth of its training factor.
double CUnit::GetStanceFactor() const {
    double base;
    switch (GetBehaviour()) {
    case 0: case 15: base = 0.4; break;
    case 1: case 3: case 7: case 11: base = 1.25; break;
    case 4: case 5: base = m_trainingFactor * 0.1; break;
    case 6: case 10: case 12: case 14: case 16: base = 0.75; break;
    default: base = 1.0; break;
    }
    double bonus;
    switch (GetDivisionOrder()) {
    case 1: bonus = 0.7; break;
    case 2: bonus = 0.9; break;
    case 16: bonus = 0.2; break;
    case 128: bonus = 1.5; break;
    case 512: bonus = 1.25; break;
    case 4: case 8: case 32: case 64: case 256: case 1024: case 2048: case 4096: bonus = 0.3; break;
    default: bonus = 0; break;
    }
    return (base + bonus) * 0.5;
}

// A difference of d or 8 - d within the tolerance passes, so facing 0 and a heading of 7 are one
// step apart either way round.
BOOL CUnit::IsFacingToward(int x, int y, int tolerance) const {
    int d = Heading8(x - m_x, y - m_y);
    int f = NormalizeDirection(m_facing);
    int diff = DirectionDelta(f, d);
    return diff <= tolerance || 8 - diff <= tolerance;
}

// Only active enemies with men left count; starting at reach + 1 makes the reach itself inclusive,
// and a tie keeps the earlier list entry.
CUnit* CUnit::NearestEnemy(int reach) const {
    CUnit* best = nullptr;
    int bestD = reach + 1;
    for (POSITION pos = m_enemies.GetHeadPosition(); pos;) {
        CUnit* e = m_enemies.GetUnit(pos);
        if (!e->m_active || e->m_headCount <= 0) continue;
        int d = RoundedDistance(m_x, m_y, e->m_x, e->m_y);
        if (d < bestD) bestD = d, best = e;
    }
    return best;
}

// --- behaviours 0..7 and 11 ---------------------------------------------------

// An enemy close behind a unit on its way (45 behind a horseman, 60 behind
// a man on foot) makes it walk backwards, its face to him. The search is
// made whichever way the unit faces: a unit already walking backwards keeps
// its face to the enemy while he stays close, instead of turning away from
// him and back again every other tick.
BOOL CUnit::EnemyCloseBehind() const {
    if (!m_grid) return FALSE;
    // The travel direction is the current heading or, with no heading yet, the direction to the
    // action point; a negative direction means no search and FALSE.
    const int travel = m_heading.x == 0 && m_heading.y == 0 ? GetDirection(m_x, m_y, m_action.m_x, m_action.m_y)
                                                           : m_heading.GetDirection8();
    if (travel < 0) return FALSE;
    const bool mounted = IsMounted();
    return m_grid->AnyOtherArmyUnitToward(NormalizeDirection(travel + 4), mounted ? 70 : 90, m_armyId, m_x, m_y,
                                          mounted ? 45 : 60);
}

// Melee kinds walk their route at 0.75 with no enemy near, else use the closing frames at 0.7,
// walking backwards while an enemy is close behind. Shooters keep to their route at 0.75, but
// while still more than one step (speed plus cover bonus) from the action point they may turn to
// shooting (8) at one of the battalion's nearby enemies. Orders 64 and 16, and a rifleman standing
// in water, do not turn to shooting. Units rated under 350 gain 2 morale.
BOOL CUnit::Advance() {
    m_contact = m_fleeing = 0;
    AdjustMorale(0);
    BuildReadiness();
    if (GetRating() < 350) AdjustMorale(2.0);
    if (!IsMissileKind(m_kind)) {
        if (m_enemies.IsEmpty()) {
            SetSpeed(0.75);
            return MoveTo(m_frames.route[0], m_frames.route[1], 1, -1000, -1000);
        }
        SetSpeed(0.7);
        return MoveTo(m_frames.close[0], m_frames.close[1], 2, -1000, -1000, EnemyCloseBehind());
    }
    SetSpeed(0.75);
    int reach = int(m_speed) + m_coverBonus;
    bool far = BehaviourDist2(m_x, m_y, m_action.m_x, m_action.m_y) > int64_t(reach) * reach;
    if (far && m_battalion && !m_battalion->m_nearbyEnemies.IsEmpty() &&
        !(m_kind == KIND_RIFLEMAN && m_onWater)) {
        int order = GetDivisionOrder();
        if (order != 64 && order != 16) {
            // The whole 3000 by 2000 field, so range and line of fire alone limit the choice.
            CRect everywhere(0, 0, 3000, 2000);
            CUnit* target = ChooseTarget(everywhere, &m_battalion->m_nearbyEnemies, FALSE);
            if (target && IsTargetInRange(target) && HasLineOfFire(target) &&
                m_action.SetTarget(this, target, FALSE, FALSE)) {
                SetBehaviour(8);
                return TRUE;
            }
        }
    }
    return MoveTo(m_frames.route[0], m_frames.route[1], 1, -1000, -1000);
}

// Orders 64 and 16 send the unit back to advancing and riflemen to holding (11). A unit with a
// target turns to melee (7) within its reach and closes on the target within reach + 50. Farther
// out, the target is dropped.
BOOL CUnit::CloseWithTarget() {
    m_contact = m_fleeing = 0;
    AdjustMorale(0);
    int order = GetDivisionOrder();
    if (order == 64 || order == 16) {
        SetBehaviour(0);
        return TRUE;
    }
    BuildReadiness();
    if (m_kind == KIND_RIFLEMAN) {
        SetBehaviour(11);
        return TRUE;
    }
    if (m_kind < 0 || m_kind > 8) return FALSE;
    SetSpeed(0.7);
    if (CUnit* t = m_action.m_target) {
        int d = RoundedDistance(m_x, m_y, t->m_x, t->m_y);
        if (d < m_reach + 50) {
            if (d <= m_reach) {
                SetBehaviour(7);
                return TRUE;
            }
            // A swordman already inside the target's reach and facing 3 or 4 steps off the
            // target's facing waits this tick on 91 draws in 100.
            if (m_kind == KIND_SWORDMAN && d <= t->m_reach) {
                int diff = DirectionDelta(NormalizeDirection(m_facing), NormalizeDirection(t->m_facing));
                int roll = CountedRand() % 100 + 1;
                if ((diff == 3 || diff == 4) && roll > 9) return TRUE;
            }
            return MoveTo(m_frames.close[0], m_frames.close[1], 2, t->m_x, t->m_y);
        }
        m_action.SetTarget(this, nullptr, FALSE, FALSE);
    }
    if (m_enemies.IsEmpty()) return MoveTo(m_frames.route[0], m_frames.route[1], 1, -1000, -1000);
    CUnit* e = NearestEnemy(m_reach + 30);
    if (!e) return MoveTo(m_frames.close[0], m_frames.close[1], 2, -1000, -1000);
    // Without a target, the nearest enemy within reach + 30 is taken by chance. The base is 10, or
    // 20 (35 for batt type 3) when that enemy is nearer the slot than the unit, then +10 less 10
    // per close engager, +50 for a Marshall and +15 for a General or Captain with combat under 15.
    // E.g. base 10 with no engagers gives 20, and 70 against a Marshall, taken when a draw of
    // 0..100 falls below it.
    int chance = 10;
    if (m_slot.HasPoint() && RoundedDistance(e->m_x, e->m_y, m_slot.m_x, m_slot.m_y) <
                                 RoundedDistance(m_x, m_y, m_slot.m_x, m_slot.m_y))
        chance = GetBattType() == 3 ? 35 : 20;
    chance += 10 - 10 * m_engagers.GetCount();
    if (e->m_kind == KIND_MARSHALL) chance += 50;
    if ((e->m_kind == KIND_GENERAL || e->m_kind == KIND_CAPTAIN || e->m_kind == KIND_CAPTAIN_ON_HORSE) &&
        e->m_combat < 15)
        chance += 15;
    int roll = CountedRand() % 101;
    if (roll < chance && m_action.SetTarget(this, e, TRUE, TRUE))
        return MoveTo(m_frames.close[0], m_frames.close[1], 2, e->m_x, e->m_y);
    return MoveTo(m_frames.close[0], m_frames.close[1], 2, -1000, -1000);
}

// Batt types 2 and 4 hold (11) instead of charging. Readiness grows each tick, by 2 for riders
// with exertion under 3000 and by 1 otherwise, and is set to 100 once above 99. Shooters then
// return FALSE, and a unit blocked for more than 5 ticks goes back to closing.
BOOL CUnit::Charge() {
    int bt = GetBattType();
    if (bt == 2 || bt == 4) {
        SetBehaviour(11);
        return TRUE;
    }
    m_contact = m_fleeing = 0;
    AdjustMorale(1.0);
    if (m_readiness > 99)
        m_readiness = 100;
    else
        m_readiness = int8_t(m_readiness + (IsMounted() ? (m_exertion < 3000 ? 2 : 1) : 1));
    if (IsMissileKind(m_kind)) return FALSE;
    if (m_blockedTicks > 5) {
        SetBehaviour(1);
        return TRUE;
    }
    SetSpeed(1.0);
    if (!m_enemies.IsEmpty()) {
        int order = GetDivisionOrder();
        CUnit* e = nullptr;
        // Orders 1, 2, 4, 8, 16 and 4096 let the charge strike the nearest enemy within reach.
        // Orders 128 and 512 allow it only inside the division's held rectangle, or when none is
        // set. Under any other order, or outside the held rectangle, an enemy within twice the
        // reach turns the charge into closing.
        if (order == 1 || order == 2 || order == 4 || order == 8 || order == 16 || order == 4096) {
            e = NearestEnemy(m_reach);
        } else if (order == 128 || order == 512) {
            // Holding ground: a unit that has left the ground it holds goes
            // back to closing with the enemy it meets.
            const CDivision* division = GetDivision();
            const CObjective* held = division ? &division->m_order : nullptr;
            bool inside = !held || held->m_extra1 == CObjective::kUnset || held->m_extra3 == CObjective::kUnset ||
                          Inside(CRect(held->m_extra1, held->m_extra2, held->m_extra3, held->m_extra4), m_x, m_y);
            if (inside) {
                e = NearestEnemy(m_reach);
            } else if (NearestEnemy(2 * m_reach)) {
                SetBehaviour(1);
                return TRUE;
            }
        } else if (NearestEnemy(2 * m_reach)) {
            SetBehaviour(1);
            return TRUE;
        }
        if (e && ChargeContact(e)) return TRUE;
    }
    // Moves with effort 15; a move that succeeds adds 2 morale for riders and 1 on foot, and the
    // tick ends TRUE either way.
    if (MoveTo(m_frames.charge[0], m_frames.charge[1], 15, -1000, -1000)) AdjustMorale(IsMounted() ? 2.0 : 1.0);
    return TRUE;
}

namespace {

// The clockwise number of facing steps from `from` to `to`, 0..7.
int ClockwiseSteps(int from, int to) { return ((to - from) % 8 + 8) % 8; }

// One counted draw of 1..100.
int Percent() { return CountedRand() % 100 + 1; }

}  // namespace

// Ranged takes the draw from RandomRange, otherwise from the counted draw; a chance of 0 or less
// never succeeds. On success the target is set with both flags TRUE, whatever SetTarget answers,
// and the unit turns to melee.
BOOL CUnit::MeleeWithChance(CUnit* e, int chance, bool ranged) {
    int roll = ranged ? RandomRange(1, 100, -1) : Percent();
    if (roll > chance) return FALSE;
    m_action.SetTarget(this, e, TRUE, TRUE);
    SetBehaviour(7);
    return TRUE;
}

// d, the charger's readiness, sets every chance below. facingSteps counts clockwise from his
// facing to the enemy's, so 4 is face to face. spearHold is the enemy's condition as a percent
// plus its level, e.g. condition 0.9 and level 65 give 155.
BOOL CUnit::ChargeContact(CUnit* e) {
    const int bt = GetBattType();
    const int d = m_readiness;
    const int facingSteps = ClockwiseSteps(NormalizeDirection(m_facing), NormalizeDirection(e->m_facing));
    const int spearHold = int(100 * e->m_condition + e->m_level);
    // Unless batt type is 1, a man on foot, or a rider with more than 3 close engagers, draws from
    // 1 to (100, or 150 for batt type 3) plus exertion / 250 against morale / 30. At or above that
    // he just comes to grips: morale 1750 gives 58, so with no exertion draws 58..100 go to melee.
    if (bt != 1 && (!IsMounted() || m_engagers.GetCount() > 3)) {
        // On foot, or hemmed in: the charge may simply come to grips.
        int roll = RandomRange(1, (bt == 3 ? 150 : 100) + m_exertion / 250, -1);
        if (roll >= int(m_morale / 30)) {
            if (m_action.SetTarget(this, e, TRUE, TRUE)) SetBehaviour(7);
            return TRUE;
        }
        switch (e->m_kind) {
        // A shooter is struck for d on max(5, d - 30) percent and its battalion loses 30 morale;
        // either way the charger's tick goes on (FALSE).
        case KIND_ARCHER:
        case KIND_RIFLEMAN:
            if (Percent() <= std::max(5, d - 30)) {
                e->TakeBlow(d, this);
                if (e->m_battalion) e->m_battalion->AdjustMorale(-30);
            }
            return FALSE;
        // Percent under min(20, d - 70) strikes for d / 2, e.g. 15 at d 85. Otherwise melee comes
        // at the swordman's readiness / 2 - d + 40: his readiness 40 against d 85 gives -25,
        // never.
        case KIND_SWORDMAN:
            if (Percent() < std::min(20, d - 70)) {
                e->TakeBlow(d / 2, this);
                return FALSE;
            }
            return MeleeWithChance(e, e->m_readiness / 2 - d + 40, false);
        // Braced when facing 3..5 steps round, a draw above d - 20, and a percent under spearHold.
        // The charger is then held in melee and takes 2d from the spearman when a percent passes
        // 185 - d, which at d 100 means draws of 86 and up. Unbraced spearmen are struck for d / 4
        // on min(25, d - 60) percent, else melee comes at 70 - d.
        case KIND_SPEARMAN: {
            bool braced = facingSteps >= 3 && facingSteps <= 5;
            if (braced) braced = RandomRange(1, 100, -1) > d - 20;
            if (braced) braced = Percent() < spearHold;
            if (braced) {
                // The spearmen hold: the charge breaks on them.
                SetBehaviour(7);
                if (Percent() > 185 - d) TakeBlow(2 * d, e);
                return TRUE;
            }
            if (RandomRange(1, 100, -1) <= std::min(25, d - 60)) {
                e->TakeBlow(d / 4, this);
                return FALSE;
            }
            return MeleeWithChance(e, 70 - d, false);
        }
        // A rider met on foot is struck for d / 3 on min(32, d - 30) percent; no melee follows.
        case KIND_CAVALRY:
            if (RandomRange(1, 100, -1) <= std::min(32, d - 30)) e->TakeBlow(d / 3, this);
            return FALSE;
        default:
            if (m_action.SetTarget(this, e, TRUE, TRUE)) SetBehaviour(7);
            return TRUE;
        }
    }
    // Horsemen at full tilt strike only while they still have the wind.
    int wind = CountedRand() % 1501;
    // Exertion at or above 3500 plus a draw of 0..1500 ends the strike: under 3500 he always
    // strikes, at 5000 or more never.
    if (m_exertion >= 3500 + wind) return FALSE;
    int nerve = CountedRand() % 1201;
    // A rider whose morale is at or under a draw of 0..1200 only comes to grips, at d - 90
    // percent, 10 at full readiness.
    if (m_morale <= nerve) {
        if (!m_action.SetTarget(this, e, TRUE, TRUE)) return FALSE;
        return MeleeWithChance(e, d - 90, true);
    }
    // Shooters are struck for 2d, with 80 off their battalion's morale, on max(5, d - 30) percent;
    // otherwise melee at 15 - d, which from d 15 up never comes.
    switch (e->m_kind) {
    case KIND_ARCHER:
    case KIND_RIFLEMAN:
        if (Percent() <= std::max(5, d - 30)) {
            e->TakeBlow(2 * d, this);
            if (e->m_battalion) e->m_battalion->AdjustMorale(-80);
            return FALSE;
        }
        return MeleeWithChance(e, 15 - d, false);
    case KIND_SWORDMAN:
        if (Percent() <= d - 70) {
            e->TakeBlow(d / 2, this);
            return FALSE;
        }
        return MeleeWithChance(e, 30 - d, false);
    // Spears stop a rider only face on, 4 or 5 steps round, on a percent above d - 85 and under
    // spearHold. He then takes 2d when a further percent passes 125 - d, draws 26 and up at d 100.
    // Otherwise spearmen are struck for 2d on d - 50 percent, else melee at 70 - d.
    case KIND_SPEARMAN: {
        bool braced = facingSteps == 4 || facingSteps == 5;
        if (braced) {
            int roll = Percent();
            braced = roll > d - 85 && roll < spearHold;
        }
        if (braced) {
            SetBehaviour(7);
            if (Percent() > 125 - d) TakeBlow(2 * d, e);
            return TRUE;
        }
        if (Percent() <= d - 50) {
            e->TakeBlow(2 * d, this);
            return FALSE;
        }
        return MeleeWithChance(e, 70 - d, false);
    }
    // Riders strike riders for d / 3 only on percent at most d - 90; otherwise melee at 40 - d
    // from the ranged draw.
    case KIND_CAVALRY:
        if (Percent() <= d - 90) {
            e->TakeBlow(d / 3, this);
            return FALSE;
        }
        return MeleeWithChance(e, 40 - d, true);
    // Any other kind: the target is set first, and melee follows at d - 90.
    default:
        if (!m_action.SetTarget(this, e, TRUE, TRUE)) return FALSE;
        return MeleeWithChance(e, d - 90, false);
    }
}

BOOL CUnit::AttackArea() {
    m_contact = m_fleeing = 0;
    AdjustMorale(0);
    BuildReadiness();
    if (GetRating() < 350) AdjustMorale(2.0);
    // The action's rectangle, or a 90 by 90 square round its point, widened by the reach on every
    // side.
    CRect area = ZoneOf(m_action, 45);
    area.InflateRect(m_reach, m_reach);
    SetSpeed(0.75);
    if (m_enemies.IsEmpty()) return MoveTo(m_frames.route[0], m_frames.route[1], 1, -1000, -1000);
    if (BehaviourDist2(m_x, m_y, m_action.m_x, m_action.m_y) <= int64_t(m_reach + 30) * (m_reach + 30)) {
        if (CUnit* e = NearestEnemy(m_reach + 30)) {
            // Within reach + 30 of the action point, a man on foot facing a charging rider steps
            // 50 across the rider's line (behaviour 6). A rider 100 east of him gives step (-50,
            // 0) and the point (x, y + 50). Otherwise an enemy inside the area becomes the new
            // action point.
            if (!IsMounted() && e->IsMounted() && e->GetBehaviour() == 2) {
                CPoint step = ScaleToLength(m_x - e->m_x, m_y - e->m_y, 50);
                m_action.m_x = m_x + step.y, m_action.m_y = m_y - step.x;
                SetBehaviour(6);
                return TRUE;
            }
            if (Inside(area, e->m_x, e->m_y)) m_action.m_x = e->m_x, m_action.m_y = e->m_y;
        }
    }
    return MoveTo(m_frames.close[0], m_frames.close[1], 2, -1000, -1000);
}

// Shooters fall back at 0.4, others at full speed. The unit leaves the field when the move fails
// or its field rectangle is no longer wholly within 0..3000 by 0..2000.
BOOL CUnit::FallBack() {
    m_contact = 0, m_fleeing = 1;
    AdjustMorale(-5.0);
    BuildReadiness();
    SetSpeed(IsMissileKind(m_kind) ? 0.4 : 1.0);
    BOOL moved = MoveTo(m_frames.flee[0], m_frames.flee[1], 3, -1000, -1000);
    bool inside = m_fieldRect.left >= 0 && m_fieldRect.top >= 0 && m_fieldRect.right < 3000 && m_fieldRect.bottom < 2000;
    if (moved && inside) return TRUE;
    return LeaveField();
}

// BreakAway runs only while m_removed is clear. A unit within one step of its flight point with no
// steps left leaves the field. A failed move returns FALSE without leaving, and a rectangle more
// than 10 past any field edge leaves.
BOOL CUnit::Flee() {
    m_contact = 0, m_fleeing = 1;
    AdjustMorale(-5.0);
    BuildReadiness();
    if (!m_removed) BreakAway();
    SetSpeed(IsMissileKind(m_kind) ? 0.75 : 1.0);
    int reach = int(m_speed) + m_coverBonus;
    // At its flight point on the field's edge the unit is gone.
    if (BehaviourDist2(m_x, m_y, m_action.m_x, m_action.m_y) <= int64_t(reach) * reach && m_steps.IsEmpty())
        return LeaveField();
    if (!MoveTo(m_frames.flee[0], m_frames.flee[1], 3, -1000, -1000)) return FALSE;
    CRect r = m_fieldRect;
    if (r.left >= -10 && r.top >= -10 && r.right <= 3010 && r.bottom <= 2010) return TRUE;
    return LeaveField();
}

// Walks its route at 0.75 with fleeing cleared, though it loses 5 morale a tick as a fleeing unit
// does.
BOOL CUnit::Withdraw() {
    if (m_kind < 0 || m_kind > 8) return FALSE;
    m_contact = 0, m_fleeing = 0;
    AdjustMorale(-5.0);
    BuildReadiness();
    SetSpeed(0.75);
    return MoveTo(m_frames.route[0], m_frames.route[1], 1, -1000, -1000);
}

// Backs off at 0.6: on its route frames with no enemy near, else walking backwards on the closing
// frames.
BOOL CUnit::BackOffStep() {
    m_contact = m_fleeing = 0;
    AdjustMorale(-5.0);
    BuildReadiness();
    SetSpeed(0.6);
    if (m_enemies.IsEmpty()) return MoveTo(m_frames.route[0], m_frames.route[1], 1, -1000, -1000);
    return MoveTo(m_frames.close[0], m_frames.close[1], 2, -1000, -1000, TRUE);
}

// Reach plus the slack, on squared distance: a reach of 25 takes enemies within 35, one at (21,
// 28) off being exactly 35 away and counted.
bool CUnit::IsAtHand(const CUnit* e) const {
    const int reach = m_reach + kMeleeReachSlack;
    return e && e->m_active && e->m_headCount > 0 && !e->m_removed &&
           BehaviourDist2(m_x, m_y, e->m_x, e->m_y) <= int64_t(reach) * reach;
}

// Both engager lists are searched, same-side units skipped; a tie keeps the first found, close
// engagers before the others.
CUnit* CUnit::NearestAttackerAtHand() const {
    CUnit* best = nullptr;
    int64_t bestD = -1;
    for (const CUnitList* list : {&m_engagers, &m_engagers2})
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            CUnit* e = list->GetUnit(pos);
            if (e->m_sideId == m_sideId || !IsAtHand(e)) continue;
            const int64_t d = BehaviourDist2(m_x, m_y, e->m_x, e->m_y);
            if (bestD < 0 || d < bestD) bestD = d, best = e;
        }
    return best;
}

// When SetTarget refuses the engaging flags, the target is set again without them.
BOOL CUnit::FightAtHand() {
    CUnit* t = m_action.m_target;
    if (!IsAtHand(t)) {
        // His man is gone or out of reach: he turns on whoever strikes him,
        // else on the nearest enemy within reach.
        t = NearestAttackerAtHand();
        if (!t) {
            t = NearestEnemy(m_reach + kMeleeReachSlack);
            if (t && !IsAtHand(t)) t = nullptr;
        }
        if (!t) return FALSE;
        if (!m_action.SetTarget(this, t, TRUE, TRUE)) m_action.SetTarget(this, t, FALSE, FALSE);
    }
    // Turning and striking never share a tick: a man not yet facing his enemy turns one step, and
    // one facing him strikes only once kStrikePace ticks have passed since m_lastTick.
    const int facing = GetDirection(m_x, m_y, t->m_x, t->m_y);
    if (facing != m_facing)
        TurnToward(facing);
    else if (m_tickCount - m_lastTick >= kStrikePace)
        MeleeStrike(t);
    // The fighting frames step every tick, whether he turned, struck or waited.
    StepFrame(m_frames.rangeF[0], m_frames.rangeF[1]);
    return TRUE;
}

BOOL CUnit::Melee() {
    m_contact = 1, m_fleeing = 0;
    AdjustMorale(0);
    BuildReadiness();
    CountEvent(5);
    // The slot's zone, or a square of half 15 per battalion unit (at least 50) round the slot's
    // point, widened by the reach: 6 units give half 90.
    CRect box = ZoneOf(m_slot, m_battalion ? std::max(50, 15 * m_battalion->m_units.GetCount()) : 50);
    box.InflateRect(m_reach, m_reach);
    int roll = RandomRange(1, 100, -1);
    // The target may be dropped on a draw under this threshold: 0 within 60 ticks of m_lastTick,
    // else 25 away from the slot under orders 64 and 16, 10 away from it otherwise, and 1 at the
    // slot.
    int threshold = m_tickCount - m_lastTick < 60 ? 0 : !m_atSlot ? (GetDivisionOrder() == 64 || GetDivisionOrder() == 16 ? 25 : 10) : 1;
    CUnit* t = m_action.m_target;
    if (roll < threshold) {
        m_action.SetTarget(this, nullptr, FALSE, FALSE);
        t = nullptr;
    } else if (FightAtHand()) {
        return TRUE;
    }
    t = m_action.m_target;
    if (t && (!t->m_active || t->m_headCount <= 0)) {
        m_action.SetTarget(this, nullptr, FALSE, FALSE);
        t = nullptr;
    }
    // A target still inside the box is followed at 0.7; one outside is dropped, and the next step
    // decides what follows, the frame reset to the first closing frame.
    if (t && Inside(box, t->m_x, t->m_y)) {
        SetSpeed(0.7);
        return MoveTo(m_frames.close[0], m_frames.close[1], 2, t->m_x, t->m_y);
    }
    if (t) m_action.SetTarget(this, nullptr, FALSE, FALSE);
    // The next step (or the slot, once reached) says what the unit does
    // now: archers back at their slot take up their shooting again.
    NextStep(FALSE);
    m_frame = m_frames.close[0];
    return TRUE;
}

BOOL CUnit::HoldPlace() {
    m_contact = m_fleeing = 0;
    AdjustMorale(0);
    BuildReadiness();
    if (GetRating() < 350) AdjustMorale(2.0);
    if (IsMissileKind(m_kind)) {
        // The hold zone: the action's rectangle, or the square of half 100 round its point, kept
        // in the action's extras when the unit turns to shooting.
        CRect zone = ZoneOf(m_action, 100);
        SetSpeed(0.75);
        int reach = int(m_speed) + m_coverBonus;
        // A shooter more than one step from its action point goes back to advancing.
        if (BehaviourDist2(m_x, m_y, m_action.m_x, m_action.m_y) > int64_t(reach) * reach) {
            SetBehaviour(0);
            return TRUE;
        }
        if (m_battalion && !m_battalion->m_nearbyEnemies.IsEmpty()) {
            CUnit* target = ChooseTarget(CRect(0, 0, 3000, 2000), &m_battalion->m_nearbyEnemies, FALSE);
            if (target && IsTargetInRange(target)) {
                // A target closer than 40 sends the shooter falling back (4) to a point 100
                // straight away from it, along the facing's reverse when they share a spot.
                if (BehaviourDist2(m_x, m_y, target->m_x, target->m_y) < 1601) {
                    CPoint step = ScaleToLength(m_x - target->m_x, m_y - target->m_y, 100);
                    if (step == CPoint(0, 0)) step = GetDirectionVector(NormalizeDirection(m_facing + 4), 100);
                    m_action.m_x = m_x + step.x, m_action.m_y = m_y + step.y;
                    SetBehaviour(4);
                    return TRUE;
                }
                if (!(m_kind == KIND_RIFLEMAN && m_onWater) && HasLineOfFire(target) &&
                    m_action.SetTarget(this, target, FALSE, FALSE)) {
                    m_action.m_extra1 = zone.left, m_action.m_extra2 = zone.top;
                    m_action.m_extra3 = zone.right, m_action.m_extra4 = zone.bottom;
                    SetBehaviour(8);
                    return TRUE;
                }
            }
        }
        // With nothing to shoot, the shooter faces the action's facing, or the action point when
        // that is negative. It shows the rest frame, lowers exertion by 3 and turns one step
        // before taking its next step.
        int facing = m_action.m_facing;
        if (facing < 0) facing = GetDirection(m_x, m_y, m_action.m_x, m_action.m_y);
        m_desiredFacing = NormalizeDirection(facing % 8);
        m_frame = m_frames.rest;
        SetExertion(-3);
        TurnToward(m_desiredFacing);
        NextStep(FALSE);
        return TRUE;
    }
    CRect zone = ZoneOf(m_action, 100);
    zone.InflateRect(m_reach, m_reach);
    SetSpeed(0.75);
    if (m_enemies.IsEmpty()) return MoveTo(m_frames.route[0], m_frames.route[1], 1, -1000, -1000);
    int order = GetDivisionOrder();
    // A division the army has let loose on the enemy looks farther about.
    const CDivision* division = GetDivision();
    const bool aggressive = division && division->IsFlagSet();
    // The scan reaches beyond the reach by 70 under orders 1 and 2 (50 more for a flagged
    // division), 60 under order 512 (20 more), else 50: reach 25 under order 1 flagged scans 145.
    int scan = order == 1 || order == 2 ? m_reach + 70 + (aggressive ? 50 : 0)
               : order == 512           ? m_reach + 60 + (aggressive ? 20 : 0)
                                        : m_reach + 50;
    if (CUnit* e = NearestEnemy(scan)) {
        // The same sidestep from a charging rider as in AttackArea; an enemy inside the hold zone
        // is then closed on (1), and for batt type 3 enemies in front are answered.
        if (!IsMounted() && e->IsMounted() && e->GetBehaviour() == 2) {
            CPoint step = ScaleToLength(m_x - e->m_x, m_y - e->m_y, 50);
            m_action.m_x = m_x + step.y, m_action.m_y = m_y - step.x;
            SetBehaviour(6);
            return TRUE;
        }
        if (Inside(zone, e->m_x, e->m_y) && m_action.SetTarget(this, e, TRUE, TRUE)) {
            SetBehaviour(1);
            return TRUE;
        }
    }
    if (GetBattType() == 3) AnswerEnemiesInFront();
    return MoveTo(m_frames.close[0], m_frames.close[1], 2, -1000, -1000);
}

void CUnit::AnswerEnemiesInFront() {
    for (POSITION pos = m_enemies.GetHeadPosition(); pos;) {
        CUnit* e = m_enemies.GetUnit(pos);
        int b = e->GetBehaviour();
        // Enemies already fighting (7, 14, 16) or under division order 64 are passed over; each
        // other enemy within one facing step of the front is answered, so several may be answered
        // in one tick.
        if (b == 7 || b == 14 || b == 16 || e->GetDivisionOrder() == 64) continue;
        if (IsFacingToward(e->m_x, e->m_y, 1)) ReactToAttack(e);
    }
}

// Steps aside to the action point, then back to the way it was on.
BOOL CUnit::StepAside() {
    m_contact = m_fleeing = 0;
    SetSpeed(0.6);
    int reach = int(m_speed) + m_coverBonus;
    // Done on arrival within one step or after more than 5 blocked ticks: the block count is
    // cleared, shooters hold and others advance, and the next step is taken.
    if (BehaviourDist2(m_x, m_y, m_action.m_x, m_action.m_y) <= int64_t(reach) * reach || m_blockedTicks > 5) {
        m_blockedTicks = 0;
        SetBehaviour(IsMissileKind(m_kind) ? 11 : 0);
        NextStep(FALSE);
        return TRUE;
    }
    return MoveTo(m_frames.close[0], m_frames.close[1], 1, -1000, -1000);
}

// Goes to its action point (a headquarters, a key point, an engagement)
// and holds there. A man sent for a shut gate batters it once he stands
// against it, and walks on when it breaks; the gate's countdown runs one
// tick a tick while it is battered, by one man or many.
BOOL CUnit::GoToPoint() {
    BuildReadiness();
    SetSpeed(0.75);
    if (GetBehaviour() == 16) {
        if (CTerrain* gate = FindGateAtHand()) {
            m_contact = 1, m_fleeing = 0;
            const CPoint p = GatePoint(*gate, m_x, m_y);
            if (p != GetPosition()) TurnToward(GetDirection(m_x, m_y, p.x, p.y));
            StepFrame(m_frames.rangeF[0], m_frames.rangeF[1]);
            const IUnitsArmy* army = GetArmy();
            // Stamping the gate with the army's tick gives it at most one blow a tick however many
            // men strike; the unit's own count serves only without an army.
            const int tick = army ? army->GetTick() : m_tickCount;
            if (gate->m_lastBlowTick != tick) {
                gate->m_lastBlowTick = tick;
                gate->Update(1, this);
            }
            // A gate whose next state is 3 lets the man go back to advancing and take his next
            // step.
            if (gate->m_nextState == 3) {
                SetBehaviour(0);
                NextStep(FALSE);
            }
            return TRUE;
        }
    }
    // A man sent for the enemy's headquarters takes it by standing on it:
    // its capture countdown runs one tick a tick while one or more of his
    // side stand there, and he holds on until it falls.
    if (GetBehaviour() == 14) {
        if (CKeyPoint* hq = EnemyHeadquartersNear()) {
            const IUnitsArmy* army = GetArmy();
            const int tick = army ? army->GetTick() : m_tickCount;
            if (hq->m_lastBlowTick != tick) {
                hq->m_lastBlowTick = tick;
                hq->Update(1, this);
            }
            // A next state of 3 or 4 ends his hold the same way.
            if (hq->m_nextState == 3 || hq->m_nextState == 4) {
                SetBehaviour(0);
                NextStep(FALSE);
            }
            return TRUE;
        }
    }
    // Within one step of the point, shooters hold (11) and others close (1).
    int reach = int(m_speed) + m_coverBonus;
    if (BehaviourDist2(m_x, m_y, m_action.m_x, m_action.m_y) <= int64_t(reach) * reach) {
        SetBehaviour(IsMissileKind(m_kind) ? 11 : 1);
        return TRUE;
    }
    return MoveTo(m_frames.close[0], m_frames.close[1], 2, -1000, -1000);
}

CKeyPoint* CUnit::EnemyHeadquartersNear() const {
    const IUnitsArmy* army = GetArmy();
    constexpr int64_t kReach2 = int64_t(kHeadquartersReach) * kHeadquartersReach;
    // Only headquarters places 2 and 3 are looked at, skipping those in state 3 or 4. Both the man
    // and his action point must be within 30 of it, so one he merely passes on the way does not
    // count.
    for (int place = 2; army && place < 4; ++place) {
        CKeyPoint* hq = army->GetHeadquarters(place);
        if (!hq || hq->m_currentState == 3 || hq->m_currentState == 4) continue;
        if (BehaviourDist2(m_x, m_y, hq->m_x, hq->m_y) <= kReach2 && BehaviourDist2(m_action.m_x, m_action.m_y, hq->m_x, hq->m_y) <= kReach2)
            return hq;
    }
    return nullptr;
}

bool CUnit::IsWithdrawing() const {
    // Marching off with its division's retreat, not running from a fight.
    const CDivision* division = GetDivision();
    return !m_broke && GetBehaviour() == 5 && division && division->m_order.m_type == 256;
}

BOOL CUnit::LeaveField() {
    if (m_kind < 0 || m_kind > 8) return FALSE;
    // m_withdrew is set only for an unbroken unit in flight under division order 256, which keeps
    // it out of IsBookedLost once it is inactive.
    if (IsWithdrawing()) m_withdrew = 1;
    m_contact = 0, m_fleeing = 1;
    SetSpeed(0);
    m_active = 0;
    // The battalion hears of the loss, then every engager's target and this unit's own are
    // cleared. Grid filing, point, exact vector and icon all move to the -1000 off-field marker.
    if (m_battalion) m_battalion->OnUnitLost(this);
    for (CUnitList* list : {&m_engagers, &m_engagers2})
        while (CUnit* u = list->GetHead()) u->m_action.SetTarget(u, nullptr, FALSE, FALSE);
    m_action.SetTarget(this, nullptr, FALSE, FALSE);
    if (m_grid) m_grid->MoveElement(CRect(-1000, -1000, -1000, -1000), this);
    m_x = m_y = -1000;
    m_exactPos = CVector(-1000, -1000);
    if (m_icon) m_icon->MoveTo(-1000, -1000);
    return TRUE;
}

BOOL CUnit::PlaceFree() {
    if (!m_grid) return TRUE;
    CRect r = m_moveRect;
    r.OffsetRect(m_x, m_y);
    // The current spot is tried first, on or off the field; success refreshes the position from
    // the exact vector.
    if (m_grid->MoveElement(r, this)) {
        SetPositionExact(m_exactPos, FALSE, FALSE);
        return TRUE;
    }
    // Up to 200 random offsets in a square that grows by 3 each try (±3, ±6 … ±600), accepting
    // only a rectangle wholly on the field that the grid takes; FALSE when none is.
    for (int i = 1; i <= kMaxPlaceTries; ++i) {
        int k = 3 * i;
        int dx = RandomRange(-k, k, -1);
        int dy = RandomRange(-k, k, -1);
        CRect t = m_moveRect;
        t.OffsetRect(m_x + dx, m_y + dy);
        bool onField = t.left >= 0 && t.top >= 0 && t.right < 3000 && t.bottom < 2000;
        if (onField && m_grid->MoveElement(t, this)) {
            SetPositionExact(CVector(m_x + dx, m_y + dy), FALSE, FALSE);
            return TRUE;
        }
    }
    return FALSE;
}

// --- shooting -------------------------------------------------------------

BOOL CUnit::IsTargetInRange(const CUnit* target) const {
    // Archers reach farther at targets below them: at least 8 below, under 260; level or below,
    // under 215; up to 5 above, under 170; any height, 50 or less. A target 3 above at 180 is out.
    // Riflemen compare with their table range, 500; other kinds never are in range.
    if (!target) return FALSE;
    int d = RoundedDistance(m_x, m_y, target->m_x, target->m_y);
    if (d > 10000) return FALSE;
    if (m_kind == KIND_ARCHER) {
        const CAltitudeMap* a = m_grid ? m_grid->GetAltitudeMap() : nullptr;
        double h = a ? a->GetAltitude(target->m_x, target->m_y) - a->GetAltitude(m_x, m_y) : 0.0;
        return (h <= -8.0 && d < 260) || (h <= 0.0 && d < 215) || (h <= 5.0 && d < 170) || d <= 50;
    }
    if (m_kind == KIND_RIFLEMAN) return d < m_range;
    return FALSE;
}

// A rifle shot flies flat, and every step of it inside cover may end it
// there; an arrow rises over the cover between. A rifleman takes a target
// only when enough of his shots would get through the cover on the way.
bool CUnit::HasLineOfFire(const CUnit* target) const {
    // Climb per field unit is the rise spread over the aimed ticks of 100 units each: range 500
    // gives t = 6, so a rise of 3 climbs 3 / 6 / 100 = 0.005 a unit.
    if (m_kind != KIND_RIFLEMAN || !m_grid || !target) return true;
    const CAltitudeMap* alt = m_grid->GetAltitudeMap();
    double a0 = alt ? alt->GetAltitude(m_x, m_y) : 0.0;
    double rise = alt ? alt->GetAltitude(target->m_x, target->m_y) - a0 : 0.0;
    // The shot climbs rise / t a tick over 5 x its speed, as Fire builds it.
    int t = AimedShotTicks(m_range);
    double climb = rise / t / (5.0 * kShotSpeed);
    return m_grid->ShotClearance(m_x, m_y, target->m_x, target->m_y, a0, climb, kLeastClearance) >= kLeastClearance;
}

BOOL CUnit::Fire(int tx, int ty) {
    if (!IsMissileKind(m_kind)) return FALSE;
    const CAltitudeMap* alt = m_grid ? m_grid->GetAltitudeMap() : nullptr;
    double a0 = alt ? alt->GetAltitude(m_x, m_y) : 0.0;
    double a1 = alt ? alt->GetAltitude(tx, ty) : 0.0;
    double rise = a1 - a0;
    int jx, jy;
    // Aim jitters by -10..10 on each axis, archers with the counted draw and riflemen with
    // RandomRange.
    if (m_kind == KIND_ARCHER) {
        jy = CountedRand() % 21 - 10;
        jx = CountedRand() % 21 - 10;
    } else {
        jy = RandomRange(-10, 10, -1);
        jx = RandomRange(-10, 10, -1);
    }
    int dx = tx - m_x + jx, dy = ty - m_y + jy;
    int d = Round(std::sqrt(double(dx) * dx + double(dy) * dy));
    CPoint start(m_x, m_y);
    if (d == 0) {
        // Aimed at its own spot: the missile leaves along the facing.
        CPoint f = GetDirectionVector(NormalizeDirection(m_facing), 5);
        dx = f.x, dy = f.y, d = 5;
    }
    // The missile starts 5 units out along the aim, integer division truncating: aim (30, 40) with
    // d 50 starts 3 right and 4 down.
    start.x += dx * 5 / d;
    start.y += dy * 5 / d;
    CMissile* m;
    if (m_kind == KIND_ARCHER) {
        int n = RoundedDistance(m_x, m_y, tx, ty);
        // Arrows fly the low arc (18) under 100, under 145 with a rise below 3, from 145 to 194
        // downhill, and from 195 to 219 more than 7 down; otherwise the high arc (30).
        bool low = n < 100 || (n < 145 && rise < 3.0) || (n >= 145 && n < 195 && rise < 0.0) ||
                   (n >= 195 && n < 220 && rise < -7.0);
        m = new CMissile(FALSE, a0, 30.0, low ? 18 : 30, m_combat2, dx, dy, start.x, start.y, this);
    } else {
        int t = AimedShotTicks(m_range);
        m = CMissile::MakeAimed(TRUE, a0, kShotSpeed, rise / t, m_combat2, dx, dy, start.x, start.y, this, t);
    }
    // The new missile replaces any still waiting for the battle to take it, deleting the old one.
    delete static_cast<CMissile*>(m_pendingMissile);
    m_pendingMissile = m;
    return TRUE;
}

// The line of fire is looked along for the first few ranks before the
// unit: the first man met there decides. A friend holds the shot, which
// would fall on his back; an enemy takes it. Beyond that reach a shot may
// still fall among friends, as it may fall on cover.
bool CUnit::FriendInLineOfFire(int tx, int ty) const {
    if (!m_grid) return false;
    const double dx = tx - m_x, dy = ty - m_y, d = std::sqrt(dx * dx + dy * dy);
    const int reach = std::min(kFriendCheckReach, int(d));
    // Samples every 12 units up to 90 or the target's distance; elements that are not units are
    // passed over, and a target within 12 gives no sample, hence no friend.
    for (int k = kFriendCheckStep; k <= reach; k += kFriendCheckStep) {
        int x = m_x + int(dx * k / d), y = m_y + int(dy * k / d);
        if (auto* u = dynamic_cast<CUnit*>(m_grid->FindElementAt(x, y, this))) return u->m_sideId == m_sideId;
    }
    return false;
}

// Turning takes whole ticks: a shooter not yet facing the target turns one step and returns TRUE.
// A friend in the way gives FALSE with the rest frame, which ShootBehaviour answers by stepping
// aside.
BOOL CUnit::ShootAt(int tx, int ty) {
    int want = Heading8(tx - m_x, ty - m_y);
    m_desiredFacing = want;
    if (want != m_facing) {
        TurnToward(want);
        return TRUE;
    }
    if (FriendInLineOfFire(tx, ty)) {
        m_frame = m_frames.rest;
        m_shotCycle = 0;
        return FALSE;
    }
    SetExertion(2);
    // A rifleman reloads: two a tick against the one his shooting regains,
    // so the count may dip below 0; holding it at 0 would let the regained
    // point keep the reload from ever ending.
    if (m_kind == KIND_RIFLEMAN && m_readiness > 0) {
        m_readiness = int8_t(m_readiness - 2);
        return TRUE;
    }
    const BYTE* range = m_kind == KIND_RIFLEMAN ? m_frames.rangeH : m_frames.rangeG;
    // The cycle's first tick jumps to the first frame and StepFrame advances from there, firing on
    // the last: an eight-frame range fires on its eighth tick.
    if (m_shotCycle == 0) m_frame = range[0];
    else StepFrame(range[0], range[1]);
    ++m_shotCycle;
    if (m_frame == range[1]) {
        // The shot or the loosed arrows, at the battalion's sound level.
        if (Fire(tx, ty)) {
            // Without a battalion the sound plays at a fixed 10000.
            const int volume = m_battalion ? m_battalion->m_armyValue : 10000;
            PlaySound(m_kind == KIND_RIFLEMAN ? kRifleSound : kArrowSound, 0, volume, 10000);
        }
        // The reload that follows starts from the readiness he has: the
        // points his shooting regains carry him to the next shot.
        m_shotCycle = 0;
    }
    return TRUE;
}

BOOL CUnit::ShootBehaviour() {
    m_contact = 1, m_fleeing = 0;
    AdjustMorale(0);
    // Readiness rises by 1 a tick (2 mounted) and anything at or above 6 is set to 6.
    if (m_readiness < 6)
        m_readiness = int8_t(m_readiness + (IsMounted() ? 2 : 1));
    else
        m_readiness = 6;
    if (!IsMissileKind(m_kind)) return FALSE;
    if (m_battalion) {
        // An enemy within 50 among the battalion's nearby enemies sends the shooter falling back
        // (4) to a point 100 straight away from it, its target dropped.
        if (CUnit* close = m_battalion->m_nearbyEnemies.FindTarget(m_x, m_y, 50, 1000, FALSE, CRect())) {
            SetBehaviour(4);
            int dx = m_x - close->m_x, dy = m_y - close->m_y;
            int l = Round(std::sqrt(double(dx) * dx + double(dy) * dy));
            // An enemy on the archer's own spot: he falls back along his facing.
            if (l == 0) {
                CPoint back = GetDirectionVector(NormalizeDirection(m_facing + 4), 100);
                m_action.m_x = m_x + back.x, m_action.m_y = m_y + back.y;
            } else {
                m_action.m_x = m_x + dx * 100 / l;
                m_action.m_y = m_y + dy * 100 / l;
            }
            m_action.SetTarget(this, nullptr, FALSE, FALSE);
            return TRUE;
        }
    }
    CUnit* target = m_action.m_target;
    if (!target) {
        NextStep(TRUE);
        return TRUE;
    }
    int order = GetDivisionOrder();
    CDivision* division = GetDivision();
    // Under orders 64 and 16 the shooter keeps firing only within 200 of its slot's point or its
    // division's point; a rifleman in water never does. Dropping the target leaves behaviour 8, so
    // the next tick goes to NextStep.
    bool keep = (order != 64 && order != 16) ||
                (m_slot.HasPoint() && BehaviourDist2(m_x, m_y, m_slot.m_x, m_slot.m_y) < 40001) ||
                (division && BehaviourDist2(m_x, m_y, division->m_x, division->m_y) < 40001);
    if (m_kind == KIND_RIFLEMAN && m_onWater) keep = false;
    if (!keep || !target->m_active || target->m_headCount <= 0 || !IsTargetInRange(target)) {
        m_action.SetTarget(this, nullptr, FALSE, FALSE);
        return TRUE;
    }
    if (!ShootAt(target->m_x, target->m_y)) {
        int x = 0, y = 0;
        bool found = false;
        // A held shot sends the unit aside: up to 16 random offsets within ±20 are tried for a
        // passable point, else it stays where it is, and behaviour 12 takes it there.
        for (int i = 0; i < kMaxAsideTries && !found; ++i) {
            y = CountedRand() % 41 - 20;
            x = RandomRange(-20, 20, -1);
            found = PathAllows(m_grid, m_x + x, m_y + y);
        }
        if (!found) x = y = 0;
        m_action.m_x = m_x + x, m_action.m_y = m_y + y;
        SetBehaviour(12);
    }
    return TRUE;
}
