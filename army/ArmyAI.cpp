// The think step: measure the battle, choose a posture, run its behaviour,
// and beat the drum.
#include "army/ArmyAI.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "army/AIRules.h"
#include "army/Army.h"
#include "army/Deployment.h"
#include "army/DivisionState.h"
#include "core/Helpers.h"
#include "core/Random.h"
#include "field/Terrain.h"
#include "Units/Battalion.h"
#include "Units/Unit.h"
#include "world/Person.h"

using namespace ArmyDivision;
using namespace ArmyAIRules;

namespace {

// True for the two root formation ids that get their own treatment here: posture 1024 early in
// ChoosePostureSpecial, deployment mode 2 before the battle is joined, and a smaller S in
// ChoosePosture (times 0.7 for 133, times 0.5 for 134).
bool IsScenarioFamily(int root) { return root == 133 || root == 134; }

// Band sum of own (or opposing) A + B over rows r0..r1 and columns c0..c1.
int BandSum(const CArmy& a, bool own, int r0, int r1, int c0, int c1) {
    // Both ranges are inclusive, and each cell is read at r * 12 + c, so the bounds must stay
    // within rows 0..5 and columns 0..11; nothing checks them. For example, rows 0..1 with columns
    // 0..11 add up all 24 cells of the top band.
    int s = 0;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const int i = r * CArmy::kGridColumns + c;
            s += own ? a.m_ownA[i] + a.m_ownB[i] : a.m_enemyA[i] + a.m_enemyB[i];
        }
    return s;
}

// The order bit that goes with a posture; 0 for the codes that keep it.
DWORD MaskOf(int posture) {
    // Postures 4..512 map to the consecutive bits 0x1000..0x80000, and 1024 and 2048 map to two
    // high bits. Postures 1, 2 and 4096 return 0, so ApplyPosture keeps the mask it already had.
    switch (posture) {
    case 4: return 0x1000;
    case 8: return 0x2000;
    case 16: return 0x4000;
    case 32: return 0x8000;
    case 64: return 0x10000;
    case 128: return 0x20000;
    case 256: return 0x40000;
    case 512: return 0x80000;
    case 1024: return 0x20000000;
    case 2048: return 0x40000000;
    default: return 0;
    }
}

// Own share of the far quarter of the grid (columns 9..11) above `threshold`.
bool HoldsFarQuarter(const CArmy& a, double threshold) {
    // Averages the own share over the 18 cells of rows 0..5 and columns 9..11. With a threshold of
    // 0.6 the shares must add up to more than 10.8.
    double s = 0.0;
    for (int r = 0; r < CArmy::kGridRows; ++r)
        for (int c = 9; c < CArmy::kGridColumns; ++c) s += a.m_ownShare[r * CArmy::kGridColumns + c];
    return s / (CArmy::kGridRows * 3) > threshold;
}

// OrderAllOut and AnswerStrikes set m_wait to 150, so a division they order is passed over while
// that wait is above 0.
bool IsHeld(const CDivision* d) { return d->m_wait > 0; }

}  // namespace

namespace ArmyAIRules {

bool OnTurn(const CArmy& army, const CDivision* d) {
    // The 50-tick cycle splits into five 10-tick windows. At tick 37, for example, k = (37 % 50) /
    // 10 = 3, so divisions 3, 8 and 13 have their turn. Each number 0..14 gets one window every 50
    // ticks.
    const int k = (army.m_tickCount % 50) / 10;
    return d->m_number == k || d->m_number == k + 5 || d->m_number == k + 10;
}

int RootOf(const CArmy& army) {
    // Without a formation list there is no root, and the result is -1.
    return army.m_formationList ? army.m_formationList->GetRootIDOf(army.m_formation) : -1;
}

// While the opponent's headquarters are intact the answer is true at once. After that it needs the
// opponent's division 0 to have a lead unit that is neither routed nor lost and stands inside this
// army's home rectangle, which is the same test as the second case of GetHeadquartersTarget.
bool CanReachCommander(const CArmy& army) {
    const CArmy* opp = army.m_opponent;
    if (!opp) return false;
    if (opp->m_headquartersIntact) return true;
    const CDivision* first = opp->GetDivision(0, FALSE);
    const CUnit* lead = first ? first->GetLeadUnit() : nullptr;
    return lead && !lead->m_routed && !lead->m_lost && army.GetHomeRect().PtInRect(lead->GetPosition());
}

}  // namespace ArmyAIRules

bool CArmy::IsAlmostDefeated() const {
    int standing = 0;
    for (POSITION pos = m_divisions.GetHeadPosition(); pos;) {
        const CDivision* d = m_divisions.GetDivision(pos);
        // A division with a detachment index counts only while detachments are in play and its
        // detachment value is 0.
        if (IsDetachmentIndex(d->m_number) && !(m_detachmentsInPlay && DetachmentValue(d) == 0)) continue;
        const CUnit* lead = d->GetLeadUnit();
        // The bool adds 1 for each division whose lead unit still stands.
        standing += lead && !lead->m_lost && !lead->m_routed;
    }
    return standing < 2;
}

void CArmy::SetAILevel(int level) {
    m_aiLevel = level;
    // A level below 2 forces mode 1, except when the army is in mode 3.
    if (level < 2 && m_aiMode != 3) m_aiMode = 1;
    // The draw is made whatever the level, so both peers spend it. The tie comes out as 1 or 2 for
    // levels below 4 and as 2 or 3 from level 4 up, and ChoosePosture reads it as a column of
    // kByTie.
    const int draw = CountedRand();
    m_randomTie = (draw & 1) + (level < 4 ? 1 : 2);
}

// The cached average morale is refreshed first, then the division share.
void CArmyAI::UpdateAverageValue(CArmy& army) {
    army.m_averageMorale = army.GetAverageMorale();
    UpdateDivisionShare(army);
}

// Each call builds a short-lived CDeployment over the army and this AI; no deployment object
// survives between calls.
void CArmyAI::RunFormationRoutine(CArmy& army, int rootId) { CDeployment(army, *this).RunRoutine(rootId); }

void CArmyAI::FinishDeployment(CArmy& army) { CDeployment(army, *this).FinishDeployment(); }

void CArmyAI::Think(CArmy& army) {
    // The count goes up before any order is given, so orders given during this think match
    // m_thinkCount in OrderedThisThink.
    ++army.m_thinkCount;
    army.EvaluateGrid();
    AssessSituation(army);
    army.MeasureHeadquartersThreat();
    army.m_rootFormationId = RootOf(army);
    for (POSITION pos = army.m_divisions.GetHeadPosition(); pos;) UpdateGroupKey(army.m_divisions.GetDivision(pos));
    // A player-led army gets its measurements, root id and group keys, but no decisions. It also
    // returns before NoteStruckDivisions, so its struck bits and soldier counts are never
    // refreshed.
    if (army.m_humanControlled) return;
    NoteStruckDivisions(army);

    const CArmy* opp = army.m_opponent;
    // Setting posture 2 here changes what ApplyPosture compares against and which case of
    // ChoosePosture's switch weighs the figures.
    if (opp && opp->m_battlefieldFlag && (army.m_battleJoined || army.m_tickCount > 500)) army.m_posture = 2;
    if (!army.m_battleJoined && IsScenarioFamily(army.m_rootFormationId)) army.m_aiMode = 2;

    ApplyPosture(army);
    army.FindFrontColumns();

    const CDivision* first = army.GetDivision(0, FALSE);
    // Every condition must hold at once: tick 1500 or later, condition at most 90, force ratio at
    // most 0.25, and the commander's division present, not lost, below 60% strength and heavily
    // engaged. When they do, the army withdraws and returns before any other step, so the drum is
    // not beaten.
    if (!army.m_withdrawn && army.m_battleJoined && army.m_tickCount >= 1500 && army.m_conditionValue <= 90 &&
        army.m_localRatio <= 1.2 && !HoldsFarQuarter(army, 0.6) && army.m_forceRatio <= 0.25f &&
        !army.m_battlefieldFlag && first && !IsLost(first) && first->IsBelowStrength(0.6) && IsHeavilyEngaged(first)) {
        army.OrderAllWithdraw();
        return;
    }

    SeizeOpportunities(army);
    OrderDetachmentsToHeadquarters(army);
    CommandDivisionStep(army);
    CommanderGuardStep(army);

    // Mode 1 runs the posture, mode 2 deploys, and mode 3 runs the special behaviour unless the
    // posture is 2 or 4096. Any other mode does nothing here, though the drum step still runs.
    switch (army.m_aiMode) {
    case 1: RunPosture(army, army.m_posture); break;
    case 2: army.Deploy(); break;
    case 3:
        if (army.m_posture == 2 || army.m_posture == 4096) RunPosture(army, army.m_posture);
        else PostureSpecial(army);
        break;
    default: break;
    }
    DrumStep(army);
}

void CArmyAI::DrumStep(CArmy& army) {
    if (!army.m_battleJoined) return;
    const int used = army.m_warDrum.m_beatsUsed;
    const int morale = army.m_averageMorale;
    // A cached morale of 0 is checked against a fresh count, so the beat on "no live units" rests
    // on the present state.
    const bool noneLive = morale == 0 && army.GetAverageMorale() == 0;
    bool beat = false;
    // Only the first three beats come from here. The first beats once the battle is joined, the
    // second needs morale below 1700 and the third below 1200. With 1500 and one beat used it
    // beats; with two used it does not.
    if (used == 0) beat = true;
    else if (used == 1) beat = noneLive || morale < 1700;
    else if (used == 2) beat = noneLive || morale < 1200;
    if (beat) army.BeatDrum();
}

void CArmyAI::ApplyPosture(CArmy& army) {
    int candidate = 1;
    // Other modes keep candidate 1.
    if (army.m_aiMode == 1 || army.m_aiMode == 3) candidate = ChoosePosture(army);
    else if (army.m_aiMode == 2) candidate = ChoosePostureSpecial(army);
    // Each posture weighs the bands its own way. A candidate that, weighed
    // as its own, would choose the current posture again is not taken: two
    // postures would hand the army to each other on every think (the
    // centre attack and the wing attacks at an even strength).
    if (candidate != army.m_posture && (army.m_aiMode == 1 || army.m_aiMode == 3)) {
        const int current = army.m_posture;
        army.m_posture = candidate;
        // The trial sets the candidate as the posture, asks ChoosePosture again and restores the
        // old posture before anything else reads it.
        const int back = ChoosePosture(army);
        army.m_posture = current;
        if (back == current) candidate = current;
    }

    // When mode 3 turns to posture 2 or 4096, every division loses flag bit 14 and the army drops
    // to mode 1.
    if (army.m_aiMode == 3 && (candidate == 2 || candidate == 4096) && candidate != army.m_posture) {
        for (POSITION pos = army.m_divisions.GetHeadPosition(); pos;) ClearFlagBit(army.m_divisions.GetDivision(pos), 14);
        army.m_aiMode = 1;
    }
    // On every 100th tick the engagement is re-evaluated for the candidate without assigning it.
    // On other ticks a changed candidate is evaluated and then taken.
    if (army.m_tickCount % 100 == 0) {
        EvaluateEngagement(army, candidate);
        army.m_postureChanged = 1;
    } else if (candidate != army.m_posture) {
        EvaluateEngagement(army, candidate);
        army.m_postureChanged = 1;
        army.m_posture = candidate;
    }
    if (DWORD mask = MaskOf(candidate)) army.m_postureOrderMask = mask;
}

int CArmyAI::ChoosePostureSpecial(CArmy& army) {
    const int t = army.m_tickCount;
    // Tick 4000 in a joined battle falls through to ChoosePosture, while tick 4000 with the battle
    // not joined still gives 1024.
    if (IsScenarioFamily(army.m_rootFormationId) && t < 7201 && !(army.m_battleJoined && t > 3600)) return 1024;
    return ChoosePosture(army);
}

int CArmyAI::ChoosePosture(CArmy& army) {
    const CArmy* opp = army.m_opponent;
    const int root = army.m_rootFormationId;
    // 4096 is chosen when the opponent has no divisions counted and this army has at least one.
    if (opp && opp->m_divisions.GetCount(TRUE) < 1 && army.m_divisions.GetCount(TRUE) >= 1) return 4096;
    if (army.m_aiLevel < 1 && army.m_aiMode != 3 && !IsScenarioFamily(root)) return 2;

    // T, M and B are the row bands 0..1, 2..3 and 4..5, and L and R are columns 0..1 and 10..11.
    // The +2 keeps every ratio defined when both sides of a band are empty.
    const float T = float(BandSum(army, true, 0, 1, 0, 11) + 2), ET = float(BandSum(army, false, 0, 1, 0, 11) + 2);
    const float M = float(BandSum(army, true, 2, 3, 0, 11) + 2), EM = float(BandSum(army, false, 2, 3, 0, 11) + 2);
    const float B = float(BandSum(army, true, 4, 5, 0, 11) + 2), EB = float(BandSum(army, false, 4, 5, 0, 11) + 2);
    const float L = float(BandSum(army, true, 0, 5, 0, 1) + 2), EL = float(BandSum(army, false, 0, 5, 0, 1) + 2);
    float R = float(BandSum(army, true, 0, 5, 10, 11) + 2);
    const float ER = float(BandSum(army, false, 0, 5, 10, 11) + 2);
    // From level 2 a reserve figure above 500 strengthens the right band by 80%; for example 600
    // adds 480 to R.
    if (army.m_reserveFigure > 500 && army.m_aiLevel >= 2) R += float(Round(army.m_reserveFigure * 0.8));

    const CPerson* commander = army.GetCommander();
    // The commander's ratio counts only when both of his flags are set; otherwise aggression is
    // 0.5 and k is 1. Then each r is the plain own share, so T = 30 against ET = 10 gives rT =
    // 0.75.
    const float aggression = commander && commander->flags[0] && commander->flags[1] ? commander->ratio : 0.5f;
    const float k = 0.5f + aggression;
    float rT = T * k / (ET + T), rM = M * k / (EM + M), rB = B * k / (EB + B);
    const float rL = L * k / (EL + L), rR = k * R / (ER + R);
    const bool reach = army.TestOpposingCommand();
    // With rR = rL = 0.5 and a force ratio of 0.5, S = 0.2 + 0.5 - 0.2 = 0.5.
    float S = 0.2f * (rR + rL) + army.m_forceRatio - 0.2f;

    // The current posture reweighs the figures before they are compared. For example, in 512 and
    // 128 rB grows by a fifth, which leans the last comparisons toward rT <= rB and so toward
    // those postures.
    switch (army.m_posture) {
    case 512:
        if (S < 0.6f) S *= 1.2f;
        rB *= 1.2f;
        break;
    case 1024: S *= 0.8f; break;
    case 4096: S *= 1.2f; break;
    case 256:
        if (S < 0.6f) S *= 1.2f;
        rT *= 1.2f;
        break;
    case 2: S *= 1.2f; break;
    case 4:
        if (rT > 0.6f) rT *= 0.8f;
        if (rB > 0.6f) rB *= 0.8f;
        if (rM < 0.6f) rM *= 1.2f;
        if (S < 0.5f) S *= 1.2f;
        break;
    case 64:
        if (S >= 0.5f) {
            if (S > 0.6f) S *= 0.8f;
        } else {
            S *= 1.2f;
        }
        rT *= 1.2f;
        break;
    case 128:
        if (S >= 0.5f) {
            if (S > 0.6f) S *= 0.8f;
        } else {
            S *= 1.2f;
        }
        rB *= 1.2f;
        break;
    default: break;
    }
    // Holding the field's flag lowers S most often; failing that, the scenario roots lower it.
    if (army.m_battlefieldFlag) S *= 0.8f;
    else if (root == 133) S *= 0.7f;
    else if (root == 134) S *= 0.5f;

    // A weak left band means posture 2 only when the right band is stronger, above 0.5 and the
    // enemy command can be reached; otherwise it means 1024.
    if (rL < 0.5f) return rR > 0.5f && rR > rL && reach ? 2 : 1024;
    if (rR > 0.5f && reach) return 2;
    if (S <= 0.6f) {
        if ((army.m_aiLevel > 3 && army.m_detachmentsInPlay) || army.m_battlefieldFlag) return 1024;
        static constexpr int kByTie[4][3] = {{2, 4, 1024}, {1024, 64, 128}, {4, 64, 128}, {4, 256, 512}};
        const int row = army.m_aiLevel > 3 ? 3 : army.m_aiLevel == 3 ? 2 : army.m_aiLevel == 2 ? 1 : 0;
        const int tie = army.m_randomTie;
        return tie >= 1 && tie <= 3 ? kByTie[row][tie - 1] : 1024;
    }
    // S above 0.6 without a reachable enemy command gives 4096; above 0.8 with reach gives 2.
    if (!reach) return 4096;
    if (S > 0.8f) return 2;
    if (rT <= 0.6f && rB <= 0.6f) {
        if (rM > 0.6f) return 4;
        return rT <= rB ? 128 : 64;
    }
    return rT > rB ? 256 : 512;
}

namespace {

// The code of a centre band: how own and opposing strength there compare.
DWORD CentreBandCode(double own, double opposing, double strength) {
    // Bands holding less than 5% of the strength give no code; strength here is half the full A +
    // B total. Own 30 against 10 has a ratio of 3 and gives 0x80, and an empty opposing side
    // counts as ratio 4, which gives 0x40.
    if (own + opposing < 0.05 * strength) return 0;
    const double ratio = opposing > 0 ? own / opposing : 4.0;
    if (ratio >= 4.0) return 0x40;
    if (ratio >= 2.0) return 0x80;
    if (ratio >= 0.5) return 0xC0;
    if (ratio >= 0.25) return 0x100;
    return opposing > 0.07 * strength ? 0x1C0 : 0x180;
}

// The code of an end band: only an opposing presence there counts.
DWORD EndBandCode(double own, double opposing, double strength, DWORD a, DWORD b, DWORD c) {
    // Only an opposing presence above 2% of the strength counts, so the division below never
    // divides by 0.
    if (opposing <= 0.02 * strength) return 0;
    const double ratio = own / opposing;
    if (ratio >= 0.8) return a;
    if (ratio >= 0.3) return b;
    return c;
}

}  // namespace

void CArmyAI::AssessSituation(CArmy& army) {
    double own = (BandSum(army, true, 0, 5, 0, 11)) * 0.5;
    const double opposing = (BandSum(army, false, 0, 5, 0, 11)) * 0.5;
    const double strength = own + opposing;
    DWORD word = 0;
    // Both centre bands are OR-ed into the same bits 0x40..0x1C0, so the word holds the union of
    // their codes.
    word |= CentreBandCode(BandSum(army, true, 0, 1, 2, 9), BandSum(army, false, 0, 1, 2, 9), strength);
    word |= CentreBandCode(BandSum(army, true, 4, 5, 2, 9), BandSum(army, false, 4, 5, 2, 9), strength);
    word |= EndBandCode(BandSum(army, true, 0, 5, 0, 1), BandSum(army, false, 0, 5, 0, 1), strength, 0x200, 0x600,
                        0xE00);
    word |= EndBandCode(BandSum(army, true, 0, 5, 10, 11), BandSum(army, false, 0, 5, 10, 11), strength, 0x40000,
                        0xC0000, 0x1C0000);
    // From level 3 up, the army's battalion count is stored as the reserve figure and counts twice
    // into its own side; 100 with 10 battalions becomes 120. Below that the figure is left as it
    // was.
    if (army.m_aiLevel > 2) {
        army.m_reserveFigure = army.m_divisions.CountBattalions(FALSE, FALSE);
        own += 2.0 * army.m_reserveFigure;
    }
    if (own == 0 && opposing == 0) army.m_forceRatio = 0.5f;
    else if (own == 0) army.m_forceRatio = 0.0f;
    else if (opposing == 0) army.m_forceRatio = 1.0f;
    else army.m_forceRatio = float(own / (own + opposing));
    // Bit 0x8000 is always set, 0x10000 is added at or below 0.6, and 0x20000 at or below 0.4.
    word |= army.m_forceRatio > 0.6f ? 0x8000 : army.m_forceRatio > 0.4f ? 0x18000 : 0x38000;
    // 0x2000 is always present, together with the posture's order bit.
    word |= army.m_postureOrderMask | 0x2000;
    army.m_situationWord = word;
}

namespace {

// The army gave the division an order in this same think.
bool OrderedThisThink(const CArmy& army, const CDivision* d) {
    // The bounds check keeps numbers outside 0..14 from reading past the 15 entries.
    return d->m_number >= 0 && d->m_number < int(std::size(army.m_orderThink)) &&
           army.m_orderThink[d->m_number] == army.m_thinkCount;
}

// The filter of the opportunistic attacks. A division the army ordered at
// an earlier think may seize a chance again once its hold has run out: the
// ordered byte never clears before a withdrawal, and read as the filter it
// would leave every division the army has ever ordered blind to the enemy
// beside it for the rest of the battle.
bool MaySeize(const CArmy& army, const CDivision* d) {
    // The commander's division 0, division 7 and every number from 11 up never seize chances.
    return !IsLost(d) && d->m_number != 0 && d->m_number != 7 && d->m_number < 11 && !OrderedThisThink(army, d) &&
           !IsHeld(d);
}

void OrderAllOut(CArmy& army, CDivision* d, CPoint target) {
    // Order type 1 keeps the division's flags with 0x1000 added. The 150-tick hold keeps MaySeize
    // from choosing the division again until it runs out.
    army.OrderDivision(d, 1, target.x, target.y, d->m_flags | 0x1000, -2, FALSE, 100, 0);
    d->m_wait = 150;
}

}  // namespace

void CArmyAI::SeizeOpportunities(CArmy& army) {
    CArmy* opp = army.m_opponent;
    if (!opp) return;
    // This dash comes before the flag check, so even the army holding the flag sends every free
    // division within 700 of the target. The hold it sets makes the later loop skip those
    // divisions.
    if (CanReachCommander(army)) {
        const CPoint target = GetHeadquartersTarget(army, opp->m_armyPoint.x, opp->m_armyPoint.y);
        for (POSITION pos = army.m_divisions.GetHeadPosition(); pos;) {
            CDivision* d = army.m_divisions.GetDivision(pos);
            if (!MaySeize(army, d)) continue;
            if (Round(GetDistance(d->m_x, d->m_y, target.x, target.y, false)) <= 700) OrderAllOut(army, d, target);
        }
    }
    // The army that holds the field's flag seizes no chances of its own: it
    // keeps to its works, and answers only the enemy that strikes it there.
    if (army.m_battlefieldFlag) {
        AnswerStrikes(army);
        return;
    }
    for (POSITION pos = army.m_divisions.GetHeadPosition(); pos;) {
        CDivision* d = army.m_divisions.GetDivision(pos);
        // A division already on an attack keeps its target.
        if (!MaySeize(army, d) || IsAttacking(d)) continue;
        // The nearest enemy of the division's own kind, neither worn below
        // half strength nor of a high grade.
        if (const CDivision* e = opp->m_divisions.PickForAttack(d->m_x, d->m_y, d->m_groupKey, 800, FALSE))
            OrderAllOut(army, d, e->GetPosition());
    }
}

void CArmyAI::NoteStruckDivisions(CArmy& army) {
    // The bits are rebuilt from scratch at every think.
    army.m_struck = 0;
    for (POSITION pos = army.m_divisions.GetHeadPosition(); pos;) {
        const CDivision* d = army.m_divisions.GetDivision(pos);
        const int i = d->m_number;
        if (i < 0 || i >= int(std::size(army.m_soldiersSeen))) continue;
        int soldiers = 0;
        bool atBlows = d->m_contact > 0;
        for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
            const CBattalion* b = d->m_battalions.GetBattalion(bp);
            for (POSITION up = b->m_units.GetHeadPosition(); up;) {
                const CUnit* u = b->m_units.GetUnit(up);
                soldiers += std::max(0, int(u->m_headCount));
                atBlows = atBlows || (u->m_active && u->GetBehaviour() == 7);
            }
        }
        const int seen = army.m_soldiersSeen[i];
        // A division is struck when it is at blows or has lost men since the last think; 120
        // falling to 110 sets its bit. On the first think the count is -1, so only contact or
        // behaviour 7 counts.
        if (atBlows || (seen >= 0 && soldiers < seen)) army.m_struck |= DWORD(1) << i;
        army.m_soldiersSeen[i] = soldiers;
    }
}

// This runs only after SeizeOpportunities has returned on a missing opponent, so opp is present
// here.
void CArmyAI::AnswerStrikes(CArmy& army) {
    const CArmy* opp = army.m_opponent;
    for (POSITION pos = army.m_divisions.GetHeadPosition(); pos;) {
        CDivision* d = army.m_divisions.GetDivision(pos);
        const int i = d->m_number;
        const bool struck = i >= 0 && i < int(std::size(army.m_soldiersSeen)) && (army.m_struck >> i & 1);
        if (!struck || !MaySeize(army, d) || IsAttacking(d)) continue;
        const CDivision* e = opp->m_divisions.FindNearest(d->m_x, d->m_y, FALSE, TRUE, 800);
        if (!e) continue;
        // Only a stronger army sends a strong struck division out; otherwise the division defends
        // in place.
        if (army.m_forceRatio > 0.5f && IsStrongEnough(d)) {
            OrderAllOut(army, d, e->GetPosition());
            continue;
        }
        // Weaker, it holds its ground, turned toward the enemy.
        const int toward = GetDirection(d->m_x, d->m_y, e->m_x, e->m_y) - army.m_facing;
        army.OrderDivision(d, ORDER_DEFENSE, d->m_x, d->m_y, d->m_flags, CArmyElement::NormalizeDirection(toward), FALSE,
                           100, 0);
        d->m_wait = 150;
    }
}

void CArmyAI::OrderDetachmentsToHeadquarters(CArmy& army) {
    // Runs every 100 ticks while detachments are in play. These orders set no hold, so a
    // detachment with value 0 is ordered again every 100 ticks.
    if (!army.m_detachmentsInPlay || army.m_tickCount % 100 != 0) return;
    for (int i = 12; i <= 14; ++i) {
        CDivision* d = army.GetDivision(i, FALSE);
        if (!d || DetachmentValue(d) != 0 || IsHeld(d)) continue;
        const CPoint t = GetHeadquartersTarget(army, d->m_x, d->m_y);
        army.OrderDivision(d, 2, t.x, t.y, 2048, -2, FALSE, 100, 0);
    }
}

CPoint CArmyAI::GetHeadquartersTarget(CArmy& army, int x, int y) {
    const CArmy* opp = army.m_opponent;
    // The midpoint of the markers uses marker 0's x and the integer mean of both heights, and
    // needs the opponent's headquarters intact.
    if (opp && opp->m_headquartersIntact && army.m_markers[0] && army.m_markers[1])
        return CPoint(army.m_markers[0]->m_x, (army.m_markers[0]->m_y + army.m_markers[1]->m_y) / 2);
    if (opp) {
        const CDivision* first = opp->GetDivision(0, FALSE);
        const CUnit* lead = first ? first->GetLeadUnit() : nullptr;
        if (lead && !lead->m_routed && !lead->m_lost && army.GetHomeRect().PtInRect(lead->GetPosition()))
            return lead->GetPosition();
        // Next comes the enemy commander's lead unit inside the home rectangle, then the nearest
        // opposing division within 65535, and last the centre of the home rectangle.
        if (const CDivision* e = opp->m_divisions.FindNearest(x, y, FALSE, TRUE, 65535)) return e->GetPosition();
    }
    const CRect home = army.GetHomeRect();
    return CPoint((home.left + home.right) / 2, (home.top + home.bottom) / 2);
}
