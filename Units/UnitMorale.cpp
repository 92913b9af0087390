// A unit's morale, condition, exertion and rout, and the blows and hits it
// takes: the rules every behaviour leans on.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/ExactMath.h"
#include "core/Helpers.h"
#include "core/Random.h"
#include "field/BattleGrid.h"
#include "field/TerrainList.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/GeneralFigures.h"
#include "Units/Missile.h"
#include "Units/Unit.h"

CDivision* CUnit::GetDivision() const { return m_battalion ? m_battalion->m_division : nullptr; }

int CUnit::GetCountField() const { return m_battalion ? m_battalion->m_kills : 0; }

// Values outside 0 to 5000 are pinned to the nearer end, so 6000 stores 5000.
void CUnit::SetStrengthValue(int value) { m_strengthValue = std::clamp(value, 0, 5000); }

IUnitsArmy* CUnit::GetArmy() const {
    CDivision* d = GetDivision();
    return d ? d->m_army : nullptr;
}

UnitArmyConditions CUnit::GetArmyConditions() const {
    IUnitsArmy* army = GetArmy();
    return army ? army->GetUnitConditions() : UnitArmyConditions{};
}

UnitArmyConditions CUnit::GetStandingConditions() const {
    IUnitsArmy* army = GetArmy();
    return army ? army->GetStandingConditions() : UnitArmyConditions{};
}

int CUnit::GetDivisionOrder() const {
    CDivision* d = GetDivision();
    return d ? d->m_order.m_type : -1;
}

int CUnit::GetBattType() const { return m_battalion ? m_battalion->m_battType : 0; }

CPerson* CUnit::GetBattalionGeneral() const { return m_battalion ? m_battalion->m_general : nullptr; }

namespace {

// The battalion's first unit stands and acts.
bool LeadUnitActive(const CBattalion* b) {
    const CUnit* u = b ? b->m_units.GetHead() : nullptr;
    return u && u->m_placed && u->m_active && !u->m_routed;
}

}  // namespace

double CUnit::GetLeadershipFactor() const { return GetLeadershipFactor(GetArmyConditions()); }

// Each term is a leader's Leadership times 0.01, and it counts only while that leader's troops
// still stand. The commander counts when the conditions put one in the field. The division general
// counts when the lead unit of the division's first battalion not routed is placed, active and not
// routed. The battalion general counts on the same test of its own lead unit. A division
// leadership of 80 alone gives 0.56.
double CUnit::GetLeadershipFactor(const UnitArmyConditions& army) const {
    CDivision* division = GetDivision();
    double armyTerm = 0, divisionTerm = 0, battalionTerm = 0;
    // Without an army no commander is in the field.
    if (army.commanderInField) armyTerm = GeneralFigures::Leadership(GetArmy()->GetCommander()) * 0.01;
    if (division) {
        const CBattalion* first = nullptr;
        // The !first test ends the walk at the first battalion that is not routed.
        for (POSITION pos = division->m_battalions.GetHeadPosition(); pos && !first;) {
            const CBattalion* b = division->m_battalions.GetBattalion(pos);
            if (b->m_routed) continue;
            first = b;
        }
        if (LeadUnitActive(first)) divisionTerm = GeneralFigures::Leadership(division->m_general) * 0.01;
    }
    if (LeadUnitActive(m_battalion)) battalionTerm = GeneralFigures::Leadership(GetBattalionGeneral()) * 0.01;
    return 0.1 * battalionTerm + 0.2 * armyTerm + 0.7 * divisionTerm;
}

void CUnit::AdjustMorale(double delta) {
    double b = m_battalion ? m_battalion->m_commandFactor : 0.0;
    double t = m_trainingFactor;
    double change;
    // A gain is scaled by the command factor plus 0.5: a factor of 0.5 passes it unchanged, and
    // without a battalion it is halved.
    if (delta >= 0) {
        change = delta * (b + 0.5);
    } else {
        const UnitArmyConditions army = GetArmyConditions();
        double l = GetLeadershipFactor(army);
        // Losses down to -200 are weighted by command, training and leadership, while larger ones
        // mostly land at half weight. For example, -10 with command 0.5, training 1.2 and
        // leadership 0 gives (-2.25 - 4.5 - 1) × 1.25 = -9.69.
        if (delta >= -200)
            change = ((1 - b) * delta * 0.45 + (2.2 - t) * delta * 0.45 + 0.1 * delta) * (1.25 - 0.5 * l);
        else
            change = (1 - b) * delta * 0.2 + (2.2 - t) * delta * 0.3 + 0.5 * delta;
        double v = army.visibility;
        // Poor visibility deepens a loss again: at 0.3 the -9.69 above becomes -9.69 × 1.25 × 1.45
        // = -17.56.
        if (v < 0.45) change = change * (1.25 - 0.5 * l) * (1.75 - v);
    }
    m_morale = std::clamp(m_morale + change, 0.0, 3000.0);
}

void CUnit::ComputeTrainingFactor() {
    // Level 9 gives the log of 1, so the factor is 0. Spearmen take 1.2 times the log, which is
    // negative below level 9, while other kinds take its square, which never is.
    int n = m_level + 1;
    double l = 0.55 * ExactMath::Log(0.1 * n);
    m_trainingFactor = m_kind == KIND_SPEARMAN ? 1.2 * l : 1.2 * l * l;
}

void CUnit::ApplyBonus(double b) {
    // Missile kinds get a tenth of the bonus on their second combat value; the others get the full
    // bonus on the first.
    if (IsMissileKind(m_kind))
        m_combat2 = int((1 + 0.1 * b) * m_combat2);
    else
        m_combat = int((1 + b) * m_combat);
    // The level rises by half the bonus, up to 99: a bonus of 0.2 on level 40 gives 44.
    m_level = std::min(99, int((1 + 0.5 * b) * m_level));
}

namespace {
// Log(0.21 (q + 1)) / 3, from a table over the freshness an exertion of 0
// to 5000 gives.
double FreshnessLog(int q) {
    // The table is built on the first call and covers q from 0 to 100, which is exertion 5000 down
    // to 0.
    static const auto table = [] {
        std::array<double, 101> t{};
        for (int i = 0; i <= 100; ++i) t[size_t(i)] = ExactMath::Log(0.21 * (i + 1)) / 3;
        return t;
    }();
    // Values outside the table are computed the same way directly.
    return q >= 0 && q <= 100 ? table[size_t(q)] : ExactMath::Log(0.21 * (q + 1)) / 3;
}
}  // namespace

void CUnit::UpdateCondition() {
    // The same morale gives the same part (a NaN kept matches nothing).
    if (!(m_morale == m_conditionMorale)) {
        m_conditionMorale = m_morale;
        m_conditionMoralePart = 0.55 * ExactMath::Log(0.15 * (m_morale / 30 + 1));
    }
    const double m = m_conditionMoralePart;
    // q moves in integer steps of 50: exertion 1000 gives q 80.
    int q = (5000 - m_exertion) / 50;
    double f = FreshnessLog(q);
    // The floor keeps a spent unit's freshness term at 0.28 or more, however low the log goes.
    if (f < 0.28) f = 0.28;
    m_condition = 0.1 + 0.5 * (f * m + 0.7 * f + 0.3 * m);
}

void CUnit::SetExertion(int delta) {
    int old = m_exertion;
    int v = old + delta;
    // A drop that starts at 801 or more and would end below 801 stops at 800. From 1000, a change
    // of -500 ends at 800, and another -500 then reaches 300.
    if (v > 5000)
        v = 5000;
    else if (v < 0)
        v = 0;
    else if (old >= 801 && v < 801)
        v = 800;
    m_exertion = v;
}

int CUnit::GetRating() const { return int(GetStandingConditions().moraleOffset + m_morale); }

namespace {
// Whether the battalions have fewer than `n` active units between them;
// the count stops once it reaches `n`.
bool FewerActiveThan(const CBattList& battalions, int n) {
    for (POSITION bp = battalions.GetHeadPosition(); bp;) {
        const CUnitList& units = battalions.GetBattalion(bp)->m_units;
        for (POSITION up = units.GetHeadPosition(); up;)
            if (units.GetUnit(up)->m_active && --n == 0) return false;
    }
    return true;
}
}  // namespace

void CUnit::CheckRout() {
    // Behaviour 5 is the flight set below, so a unit already fleeing, or one with no men, is not
    // tested.
    if (GetBehaviour() == 5 || m_headCount < 1) return;
    // The army's conditions are read once for the rating and the
    // leadership as well: nothing changes them in between.
    const UnitArmyConditions army = GetArmyConditions();
    int r = int(army.moraleOffset + m_morale);
    double l = GetLeadershipFactor(army);
    CDivision* division = GetDivision();
    // A well-rated unit whose division has fewer than 4 active units loses one morale point on
    // every call.
    if (division && r >= 501 && FewerActiveThan(division->m_battalions, 4)) m_morale -= 1.0;
    // The safe threshold falls as leadership rises: leadership 0.3 puts it at 1200. Above it, a
    // unit of more than one man makes no roll, and morale above the ceiling wears down one point
    // per call.
    if (r > int((1.5 - l) * 1000) && m_headCount > 1) {
        double ceiling = army.raisedCeiling ? 1800.0 : 1500.0;
        if (m_morale > ceiling) m_morale -= 1.0;
        return;
    }
    int chance;
    // The chance is out of 10001 possible rolls, so a rating of 450 gives 25, a rout on about one
    // call in 400.
    if (m_headCount == 1) chance = 100;
    else if (r >= 801) chance = 5;
    else if (r >= 601) chance = 10;
    else if (r >= 401) chance = 25;
    else if (r >= 201) chance = 50;
    else if (r >= 51) chance = 75;
    else chance = 100;
    // A rout divisor above 1 cuts the chance further: a divisor of 2 turns 25 into int(25 / 14) =
    // 1.
    if (army.routDivisor > 1.0 && m_headCount != 1) chance = int(chance / (army.routDivisor * 7.0));
    int roll = CountedRand() % 10001;
    if (roll >= chance) return;

    // The unit breaks: it runs off the field on its own army's side. The
    // enemy nearest on him is credited with his rout.
    if (const CUnit* victor = NearestAttackerAtHand(); victor && victor->m_battalion) ++victor->m_battalion->m_routs;
    m_broke = 1;
    m_atSlot = 0;
    m_action.SetTarget(this, nullptr, FALSE, FALSE);
    m_steps.DeleteAll();
    m_pending.DeleteAll();
    // Facing 2 flees toward x -1000 and any other facing toward 4000, with y jittered by -50 to
    // 50.
    int x = army.facing == 2 ? -1000 : 4000;
    int jitter = CountedRand() % 101 - 50;
    int y = m_y + jitter;
    CPoint p = m_grid ? m_grid->FindFreePointNear(x, y, this, 10000, FALSE) : CPoint(x, y);
    // The path grid lets a point in the woods pass; the unit could never
    // stand there, reach its flight point and be gone.
    p = FindStandingPoint(p.x, p.y);
    auto* flight = new CObjective(5, p.x, p.y, -1, army.facing);
    m_slot = *flight;
    m_action.SetOrder(flight, nullptr);
    m_pending.AddHead(flight);
    SetBehaviour(5);
    m_blockedTicks = 0;
    NextStep(TRUE);
}

void CUnit::BreakAway() {
    // m_removed is set at the end, so a repeat call applies no penalties and reports no second
    // loss.
    if (m_removed) return;
    // A man who falls out of the line to march off with his division's
    // retreat withdraws: out of the fight, but not lost to his side.
    if (IsWithdrawing()) m_withdrew = 1;
    // The unit that breaks away from an army all but beaten takes the
    // army's collapse with it.
    if (IUnitsArmy* army = GetArmy(); army && army->CollapseIfAlmostDefeated() && m_battalion)
        m_battalion->m_collapse = 1;
    if (m_marker) {
        m_marker->MoveTo(-1000, -1000);
        m_marker->SetFrame(0, 0);
    }
    if (m_icon && m_frame) m_icon->SetFrame(m_frame, m_facing);
    if (m_placed && m_battalion) {
        // Battalion type 4 doubles an officer's loss to his own battalion's morale, from -150 to
        // -300.
        bool rifles = m_battalion->m_battType == 4;
        double own = m_kind == KIND_CAPTAIN || m_kind == KIND_CAPTAIN_ON_HORSE || m_kind == KIND_GENERAL ||
                             m_kind == KIND_MARSHALL
                         ? (rifles ? -300.0 : -150.0)
                         : 0.0;
        if (own != 0) {
            for (POSITION pos = m_battalion->m_units.GetHeadPosition(); pos;) {
                CUnit* u = m_battalion->m_units.GetUnit(pos);
                if (u != this && u->m_active) u->AdjustMorale(own);
            }
        }
        CDivision* division = GetDivision();
        if ((m_kind == KIND_GENERAL || m_kind == KIND_MARSHALL) && division) {
            // A fallen General or Marshall costs every other active unit of the division 350
            // morale, passed through AdjustMorale's weighting.
            for (POSITION b = division->m_battalions.GetHeadPosition(); b;) {
                CBattalion* bt = division->m_battalions.GetBattalion(b);
                for (POSITION pos = bt->m_units.GetHeadPosition(); pos;) {
                    CUnit* u = bt->m_units.GetUnit(pos);
                    if (u != this && u->m_active) u->AdjustMorale(-350.0);
                }
            }
        }
        if (m_kind == KIND_MARSHALL)
            if (IUnitsArmy* army = GetArmy()) army->AdjustMorale(-1000.0);
    }
    // The battalion is told about the loss before m_removed is set.
    if (m_battalion) m_battalion->OnUnitLost(this);
    m_removed = 1;
}

// --- combat ----------------------------------------------------------------

int CUnit::GetAttackChance(const CUnit* target) const {
    // The chance starts at five times the training factor and is scaled by kind, order and target.
    // For example, a swordman with training 1.0 under order 1, readiness 10 and condition 0.8,
    // with no target, gives 2.8 + 1 + 0.08 = 3.88, which truncates to 3 and is lifted to 5.
    double a = m_trainingFactor * 5.0;
    switch (m_kind) {
    case KIND_SWORDMAN: break;
    case KIND_CAPTAIN:
    case KIND_GENERAL:
    case KIND_MARSHALL:
    case KIND_CAPTAIN_ON_HORSE: {
        const CPerson* g = GetBattalionGeneral();
        double gv = GeneralFigures::ArmFactor(g, GetBattType());
        int p = GeneralFigures::ArmTrait(g);
        // An arm factor times trait of 100 leaves an officer's base unchanged.
        a = a * (gv * p * 0.005 + 0.5);
        break;
    }
    case KIND_CAVALRY: a *= 1.2; break;
    case KIND_SPEARMAN: a *= 0.9; break;
    default: a *= 0.7; break;
    }
    switch (GetDivisionOrder()) {
    case 1: break;
    case 2: a *= 1.2; break;
    case 16: a *= 0.4; break;
    case 128: a *= 0.7; break;
    case 512: a *= 0.9; break;
    default: a *= 0.5; break;
    }
    if (target) {
        if (IsMissileKind(target->m_kind)) a *= 8.0;
        // A target under order 16 is struck eightfold more easily, or only twofold when it is in
        // behaviour 7.
        if (target->GetDivisionOrder() == 16) a *= target->GetBehaviour() == 7 ? 2.0 : 8.0;
    }
    // Readiness counts in full from 10 upward.
    double r = std::min(1.0, 0.1 * m_readiness);
    double c = m_condition;
    int chance = int(r * a * c * 0.7 + a * 0.2 + c * 0.1);
    return std::clamp(chance, 5, 95);
}

int CUnit::GetDefenceChance() const {
    int base;
    switch (GetBehaviour()) {
    case 0: case 4: case 5: case 15: base = 10; break;
    case 2: case 8: case 9: case 13: base = 15; break;
    case 3: base = 90; break;
    case 6: case 10: case 12: case 14: case 16: base = 30; break;
    case 11: base = 77; break;
    default: base = 50; break;
    }
    int bonus;
    switch (GetDivisionOrder()) {
    case 1: bonus = 40; break;
    case 2: bonus = 50; break;
    case 4: case 8: case 32: case 64: case 256: case 1024: case 2048: case 4096: bonus = 30; break;
    case 16: bonus = 10; break;
    case 128: bonus = 90; break;
    case 512: bonus = 70; break;
    default: bonus = 0; break;
    }
    // d is the mean of base and bonus. Behaviour 3 under order 128 gives 90, and at condition 1.0
    // the chance is 63 + 0.1 + 18 = 81. The cap is 95, and condition 0 gives 0.
    double d = (base + bonus) * 0.5;
    double c = m_condition;
    return std::min(95, int(d * c * 0.7 + c * 0.1 + d * 0.2));
}

// Once spent, a man's guard comes back to half of the reserve he starts
// with, less as his condition fails: a parried blow still costs him men,
// fewer, and a man beset by blow after blow soon has none left.
void CUnit::RecomputeParryMax() { m_parryMax = std::max(0.0, double(m_defence / 7) * m_condition * kParryShare); }

namespace {

// No feature of the battle's terrain lies within 120 of the point.
bool NoFeatureNear(const CBattleGrid* grid, int x, int y) {
    // With no grid or no terrain list, the point counts as clear.
    const CTerrainList* terrain = grid ? grid->GetTerrainList() : nullptr;
    return !terrain || !terrain->FindNearest(x, y, 120, 0);
}

}  // namespace

void CUnit::ApplyLastMan() {
    const CPerson* g = GetBattalionGeneral();
    if (!g) return;
    bool clear = NoFeatureNear(m_grid, m_x, m_y);
    // A special general in the open always survives with one man; anyone else must pass the roll
    // below.
    if (g->IsSpecialGeneral() && clear) {
        m_headCount = 1;
        return;
    }
    // The roll runs from 1 to 100 and must be below Protection, so protection 30 saves in 29 rolls
    // out of 100. It applies only in the open with fewer than 150 melee losses, and, when generals
    // are exposed, only to the Marshall.
    int roll = CountedRand() % 100 + 1;
    bool exposed = GetStandingConditions().generalsExposed;
    if (roll < GeneralFigures::Protection(g) && clear && m_meleeLosses < 150 && (!exposed || m_kind == KIND_MARSHALL))
        m_headCount = 1;
}

void CUnit::GiveKillCredits(CUnit* attacker) {
    CBattalion* own = attacker ? attacker->m_battalion : nullptr;
    if (!own) return;
    ++own->m_kills;
    if ((m_kind == KIND_GENERAL || m_kind == KIND_MARSHALL) && !own->m_firstKill) own->m_firstKill = 1;
    if (m_kind == KIND_CAPTAIN || m_kind == KIND_CAPTAIN_ON_HORSE) ++own->m_officerKills;
    if (m_kind == KIND_GENERAL) ++own->m_generalKills;
    if (m_kind == KIND_MARSHALL) ++own->m_marshallKills;
    // A leader struck down is a head taken, in the battalion's battle
    // record as it is fought.
    if (m_kind == KIND_CAPTAIN || m_kind == KIND_CAPTAIN_ON_HORSE || m_kind == KIND_GENERAL || m_kind == KIND_MARSHALL)
        ++own->m_record.c16;
    // The fallen leader's own battalion records that it lost a commander.
    if ((m_kind == KIND_GENERAL || m_kind == KIND_MARSHALL) && m_battalion) ++m_battalion->m_commandLost;
}

BOOL CUnit::TakeBlow(double damage, CUnit* attacker) {
    // A unit without men takes nothing, does not react and still returns TRUE.
    if (m_headCount <= 0) return TRUE;
    if (damage > 0 && attacker) {
        // Equal facings (diff 0) mean the attacker is behind, so the rear divisor applies.
        // Opposite facings (4) are face to face, where a spearman also cuts cavalry and sword
        // blows by 30%.
        int diff = DirectionDelta(NormalizeDirection(attacker->m_facing), NormalizeDirection(m_facing));
        double divisor;
        if (diff == 0) {
            divisor = m_rearDivisor;
        } else if (diff == 4) {
            divisor = m_frontDivisor;
            if (m_kind == KIND_SPEARMAN && attacker->m_kind == KIND_CAVALRY) damage *= 0.7;
            if (m_kind == KIND_SPEARMAN && attacker->m_kind == KIND_SWORDMAN) damage *= 0.7;
        } else {
            divisor = m_flankDivisor;
        }
        // A divisor of 0 would make the blow infinite: it counts as 1.
        if (divisor <= 0) divisor = 1.0;
        damage = damage / divisor;
        int roll = CountedRand() % 100 + 1;
        // A parry removes the divisor times the parry reserve, and the reserve is drained by the
        // blow's size. Damage 10 with divisor 2 and parry 4 leaves 2, and the reserve falls to 0.
        if (roll < GetDefenceChance()) {
            double before = damage;
            damage = damage - divisor * m_parry;
            m_parry = std::max(0.0, m_parry - before);
        }
        if (damage > 0) {
            // Damage below 1 truncates to no losses, yet morale still falls by 10.
            int n = int(damage);
            int before = m_headCount;
            m_meleeLosses += n;
            AdjustMorale(-10.0);
            if (m_headCount >= 0) m_headCount -= n;
            // Only a blow that takes an officer from above zero to zero or below gives the
            // last-man roll, which may set the count back to 1.
            if (before > 0 && m_headCount <= 0 && IsOfficerKind(m_kind)) ApplyLastMan();
            // m_destroyed limits kill credits and the attacker's gain to the blow that first
            // finishes the unit.
            if (m_headCount <= 0 && !m_destroyed) {
                GiveKillCredits(attacker);
                double gain = m_kind == KIND_CAPTAIN || m_kind == KIND_CAPTAIN_ON_HORSE ? 100.0
                              : m_kind == KIND_GENERAL                                  ? 300.0
                              : m_kind == KIND_MARSHALL                                 ? 500.0
                                                                                        : 15.0;
                attacker->AdjustMorale(gain);
                m_destroyed = 1;
            } else if (before > 25 && m_headCount <= 25) {
                AdjustMorale(-30.0);
            }
        }
    }
    // The unit reacts even to a blow that was parried or did no damage.
    if (attacker) ReactToAttack(attacker);
    return TRUE;
}

BOOL CUnit::TakeHit(int strength, CMissile* missile) {
    if (m_headCount <= 0) return FALSE;
    CUnit* s = missile ? missile->m_shooter : nullptr;
    double trainingS = s ? s->m_trainingFactor : 0.0;
    const CPerson* g = GetBattalionGeneral();
    double k;
    // An officer's risk falls with his general's Protection, so protection 55 halves it; without a
    // general or a shooter, k is 0.
    if (IsOfficerKind(m_kind))
        k = g ? (1 - GeneralFigures::Protection(g) / 110.0) * trainingS * 0.7 : 0.0;
    else
        k = trainingS * 0.9;
    double visibility = GetStandingConditions().visibility;
    // Visibility counts as at least 25%.
    int v = std::max(25, int(visibility * 100));
    double p = v * k * 0.01;
    if (strength < 127) p *= 0.5;
    // Hits from one's own side shrink in good visibility, and shrink further within the same
    // battalion (5%) or division (10%).
    if (s && s->m_sideId == m_sideId) {
        p = p * (2 - visibility) * 0.5;
        if (s->m_battalion == m_battalion)
            p *= 0.05;
        else if (s->GetDivision() == GetDivision())
            p *= 0.1;
    }
    if (IsMountedKind(m_kind)) p *= 0.75;
    double m = 1.0;
    // Against a volley below 127, an officer's losses shrink with his combat value, and combat 127
    // or more takes none.
    if (IsOfficerKind(m_kind) && strength < 127) m = (127 - std::min(m_combat, 127)) / 127.0;
    int losses = int(strength * m);
    int roll = CountedRand() % 101;
    // A hit needs roll ≤ int(p × 100): p 0.36 lets rolls 0 to 36 through, 37 of 101, and p 0 still
    // lets roll 0 through.
    if (roll > int(p * 100)) losses = 0;
    int before = m_headCount;
    if (m_headCount >= 0) m_headCount -= losses;
    if (before > 0 && m_headCount <= 0 && IsOfficerKind(m_kind) && strength < 127) ApplyLastMan();
    if (m_headCount <= 0 && !m_destroyed) {
        if (s) {
            s->AdjustMorale(20.0);
            GiveKillCredits(s);
        }
        m_destroyed = 1;
    }
    // An empty unit returned early, so m_headCount + losses is the old count here. The test fires
    // once, when the count falls from above 25 to 25 or fewer.
    if (m_headCount + losses > 25 && m_headCount <= 25 && before > 25) AdjustMorale(-30.0);
    // The battalion records every hit from a shooter, even one that cost no men.
    if (m_battalion && s) m_battalion->NoteMissileHit(strength, s->m_battalion);
    if (s) RespondToAttack(s);
    return TRUE;
}
