// Each army formation's deployment routine: from the state of the battle
// (are the divisions in contact, how far apart the two front lines stand,
// which bands are strong) it picks the band placements of this think step,
// moves the front line, or re-forms the army into another formation.
#include <cstdlib>

#include "army/Army.h"
#include "army/Deployment.h"
#include "army/DivisionState.h"

using namespace ArmyDivision;

namespace {
// Chooses, on each think step, the band placements, front-line advance or re-forming for an army
// formation, based on the division share, the gap between the two front edges and which bands test
// favourable. RunRoutine sends 93, 103 and 133/134 to their own routines and sixteen ids to one
// shared tree; any other id does nothing. The tree tests its cases in a fixed order: the
// tie-value-3 special for 94, 97 and 99, then engaged in combat, engaged only, combat only, and
// quiet. Placements are letter strings run by RunList, and WingChoice chooses one of four strings
// from the two wing tests. The mask counts postures 2 through 512 as combat, so posture 1 or 0
// does not.
constexpr int kRoutineCombatMask = 0x3FE;

// The army's centre stands in its front zone. The centre is kept 500 inside
// the field's ends, so it can only reach the edge of that zone: an army
// facing west presses at x 500 or less, one facing east at 2500 or more.
bool CentreAtTheFront(const CArmy& a) { return a.m_facing == 6 ? a.m_centre.x <= 500 : a.m_centre.x >= 2500; }
}  // namespace

// Any posture bit from 0x2 to 0x200 counts: posture 512 is combat, while 1 and 1024 are not.
bool CDeployment::Combat() const { return (a.m_posture & kRoutineCombatMask) != 0; }

// The absolute value makes the result the same whichever edge lies further east.
int CDeployment::Gap() const { return std::abs(GetFrontEdgeB() - GetFrontEdgeA()); }

// Both conditions must hold: tick 300 with a gap of 600 is early, but tick 300 with a gap of 500
// is not, and no tick after 400 is early.
bool CDeployment::IsEarly() const { return a.m_tickCount <= 400 && Gap() > 500; }

// Nothing moves unless CheckSlots(100) passes. Branches below that call AdvanceFront directly skip
// this check.
void CDeployment::Front(int distance) {
    if (a.CheckSlots(100)) a.AdvanceFront(TRUE, TRUE, distance);
}

// A missing formation list does nothing. GetFormation may return null for an id the list lacks,
// and that null is passed on unchanged.
void CDeployment::Reform(int id) {
    if (a.m_formationList) a.RepositionDivisions(a.m_formationList->GetFormation(id), FALSE);
}

// Placements by letter, in order: a b c hold wing A, wing B, the centre;
// A B C press them.
void CDeployment::RunList(const char* list) {
    // Letters run in string order, so "cBA" holds the centre before pressing wing B and then wing
    // A. Unknown letters are skipped, and an empty string runs nothing.
    for (const char* p = list; *p; ++p) {
        switch (*p) {
        case 'a': HoldWingA(); break;
        case 'b': HoldWingB(); break;
        case 'c': HoldCentre(); break;
        case 'A': PressWingA(); break;
        case 'B': PressWingB(); break;
        case 'C': PressCentre(); break;
        default: break;
        }
    }
}

// Both wings are tested at ratio 2.0. For example, only wing A favourable runs `onlyA`, and
// neither runs `neither`.
void CDeployment::WingChoice(const char* both, const char* onlyA, const char* onlyB, const char* neither) {
    const bool wingA = IsWingAFavourable(2.0);
    const bool wingB = IsWingBFavourable(2.0);
    RunList(wingA && wingB ? both : wingA ? onlyA : wingB ? onlyB : neither);
}

// All three must hold: share above 0.2, centre in its front zone, and centre favourable at ratio
// 1.5.
void CDeployment::CentrePush() {
    if (GetDivisionShare(a) > 0.2 && CentreAtTheFront(a) && IsCentreFavourable(1.5))
        PressCentre();
}

// Scenario formations other than 133 and 134 fall to the default and get no routine here.
void CDeployment::RunRoutine(int id) {
    switch (id) {
    case 93: DeployForm93(); return;
    case 103: DeployForm103(); return;
    case 133:
    case 134: DeployForm133(); return;
    case 3:
    case 10:
    case 26:
    case 70:
    case 90:
    case 91:
    case 92:
    case 94:
    case 95:
    case 96:
    case 97:
    case 98:
    case 99:
    case 100:
    case 101:
    case 102: RunRoutineTree(id); return;
    default: return;
    }
}

void CDeployment::RunRoutineTree(int id) {
    // Formations 94, 97 and 99 at tie value 3 break into their special
    // placement once in contact, or when the lines close outside combat.
    if ((id == 94 || id == 97 || id == 99) && a.m_randomTie == 3) {
        auto special = [&] { id == 94 ? PlaceForm94() : id == 97 ? PlaceForm97() : PlaceForm99(); };
        // For 97 the lines count as closed below 300, and for 94 and 99 below 100. In combat
        // before contact the front advances 300 instead. The return skips the rest of the tree for
        // these formations at tie value 3.
        if (a.m_battleJoined)
            special();
        else if (Combat())
            Front(300);
        else if (Gap() < (id == 97 ? 300 : 100))
            special();
        return;
    }
    // This uses the same 0.05 threshold at which UpdateDivisionShare marks the battle as joined.
    const bool engaged = GetDivisionShare(a) > 0.05;
    const bool combat = Combat();
    if ((id == 91 || id == 92) && combat) {
        // A fresh start for every division before the line moves.
        for (POSITION pos = a.m_divisions.GetHeadPosition(); pos;) {
            CDivision* d = a.m_divisions.GetDivision(pos);
            // Lost divisions and those numbered above 11 keep their state.
            if (IsLost(d) || d->m_number > 11) continue;
            Ordered(d) = 0;
            d->m_ready = 1;
        }
    }

    // Which wing-choice lists the formation uses.
    static const char* const kStandard[4] = {"BA", "Ab", "Ba", "ba"};
    static const char* const kCentreHeld[4] = {"cBA", "cAb", "cBa", "Cba"};
    static const char* const kAllOut[4] = {"BA", "Ab", "Ba", "CBA"};
    static const char* const kLateCentre[4] = {"BA", "Ab", "Ba", "baC"};
    static const char* const kCentreWhenWeak[4] = {"BA", "Ab", "Ba", "Cba"};
    static const char* const kNoneWhenNeither[4] = {"BA", "Ab", "Ba", ""};
    auto choose = [&](const char* const* w) { WingChoice(w[0], w[1], w[2], w[3]); };

    if (engaged && combat) {
        if (id == 26) {
            Front(200);
            // A posture outside the five listed runs no placement, but the 200 advance has already
            // been made.
            const int p = a.m_posture;
            // The pressing wing goes forward alone; the centre and the
            // other wing hold.
            if (p == 128 || p == 512) RunList("Bca");
            else if (p == 64 || p == 256) RunList("Acb");
            else if (p == 4) RunList("aCb");
            return;
        }
        // The advance distance depends on the id: 95 moves 300, 100 moves 1500, and all others
        // 200.
        Front(id == 95 ? 300 : id == 100 ? 1500 : 200);
        switch (id) {
        case 3:
        case 90:
        case 91:
        case 92: choose(kCentreHeld); break;
        case 70: choose(kLateCentre); break;
        case 95:
        case 97:
        case 98:
        case 99: choose(kAllOut); break;
        case 100: choose(kCentreWhenWeak); break;
        default: choose(kStandard); break;
        }
        // Runs after whichever wing list ran, so a centre press can be added on top of it.
        CentrePush();
        return;
    }

    const bool early = IsEarly();
    // Close means the front edges are less than 200 apart.
    const bool close = Gap() < 200;
    // Engaged outside combat: only placements are made here, and the front never moves.
    if (engaged) {
        switch (id) {
        case 3:
        case 90:
        case 91:
        case 92: RunList("bac"); break;
        case 26: WingChoice("cBA", "cAb", "cBa", "cba"); break;
        case 100: choose(kNoneWhenNeither); break;  // and no centre push
        case 94:
        case 101:
        case 102: RunList("ba"); break;
        default: RunList("cba"); break;
        }
        return;
    }

    if (combat) {
        switch (id) {
        case 3:
            Front(300);
            RunList("cBA");
            break;
        case 10:
        case 90:
        case 94:
            if (early) {
                if (IsCentreFavourable(2.0)) Reform(id == 90 ? 94 : 93);
            } else {
                // Formation 94 advances without the slot check; 10 and 90 go through Front.
                if (id == 94) a.AdvanceFront(TRUE, TRUE, 300);
                else Front(300);
                RunList("cBA");
            }
            break;
        case 26:
            if (early) {
                if (IsCentreFavourable(2.0)) Reform(97);
            } else if (a.m_randomTie == 1) {
                a.AdvanceFront(TRUE, TRUE, 300);
                RunList("cBA");
            } else {
                a.AdvanceFront(TRUE, TRUE, 200);
            }
            break;
        case 70:
            if (early) {
                if (IsCentreFavourable(2.5)) Reform(100);
            } else {
                Front(700);
            }
            break;
        case 91:
        case 92:
            if (early) {
                Reform(94);
            } else {
                Front(300);
                RunList("cBA");
            }
            break;
        case 95:
            // Once the early phase is over, 95 does nothing in combat without contact. The same
            // holds for 96 and 100 below.
            if (!early) break;
            if (IsWingBFavourable(2.0)) {
                Reform(99);
            } else {
                a.AdvanceFront(TRUE, TRUE, 300);
                RunList("CBA");
            }
            break;
        case 96:
            if (!early) break;
            if (IsCentreFavourable(2.0)) {
                Reform(93);
            } else {
                a.AdvanceFront(TRUE, TRUE, 300);
                RunList("cBA");
            }
            break;
        case 97:
            if (early && IsWingBFavourable(2.0)) Reform(99);
            else Front(300);
            break;
        case 98:
            if (early) {
                if (IsWingBFavourable(2.0)) Reform(99);
            } else {
                Front(300);
                RunList("CBA");
            }
            break;
        case 99:
            if (early) {
                // Re-forms into 97 only when the centre passes at 2.5 and wing B fails at 2.0.
                if (IsCentreFavourable(2.5) && !IsWingBFavourable(2.0)) Reform(97);
            } else {
                Front(300);
                RunList("CBA");
            }
            break;
        case 100:
            if (!early) break;
            // An unfavourable centre re-forms into 94. Otherwise the advance and presses wait on
            // the slot check as a whole.
            if (!IsCentreFavourable(1.5)) {
                Reform(94);
            } else if (a.CheckSlots(100)) {
                a.AdvanceFront(TRUE, TRUE, 300);
                RunList("CBA");
            }
            break;
        case 101:
            if (early) {
                // The force-ratio test is strict: 0.7 re-forms into 10, while exactly 0.6 re-forms
                // into 94.
                if (IsCentreFavourable(1.5)) a.AdvanceFront(TRUE, TRUE, 200);
                else Reform(a.m_forceRatio > 0.6f ? 10 : 94);
            } else {
                a.AdvanceFront(TRUE, TRUE, 300);
                RunList("ba");
            }
            break;
        case 102:
            if (early) {
                if (IsCentreFavourable(1.5)) Reform(97);
                else Reform(a.m_forceRatio > 0.6f ? 10 : 94);
            } else {
                Front(300);
                RunList("cBA");
            }
            break;
        default: break;
        }
        return;
    }

    // Quiet, outside the combat postures.
    switch (id) {
    // Quiet: these formations only hold once the gap drops below 200.
    case 3:
    case 26:
    case 90:
    case 94:
        if (close) RunList("cba");
        break;
    case 70:
        if (early) Reform(94);
        else if (close) RunList("cba");
        break;
    case 91:
    case 92:
        if (early) {
            if (IsCentreFavourable(2.0)) Reform(94);
        } else if (close) {
            RunList("cba");
        }
        break;
    // 101 and 102 do nothing when quiet.
    case 101:
    case 102: break;
    default:
        // Covers 10, 95 to 100 not handled above, including 97 and 99 at other tie values. These
        // hold only late and close.
        if (!early && close) RunList("cba");
        break;
    }
}

// Follows the shared tree's shape with its own steps. Outside combat and out of contact it
// re-forms into 94 at once.
void CDeployment::DeployForm93() {
    double share = GetDivisionShare(a);
    const bool combat = Combat();
    if (share > 0.05 && combat) {
        if (a.CheckSlots(100)) a.AdvanceFront(TRUE, TRUE, 200);
        WingChoice("BA", "Ab", "Ba", "ba");
        share = GetDivisionShare(a);
        // The share is read again here rather than reusing the earlier value. The test is the same
        // one CentrePush makes.
        if (share > 0.2 && CentreAtTheFront(a) && IsCentreFavourable(1.5)) PressCentre();
        return;
    }
    if (share > 0.05) {
        RunList("ba");
        return;
    }
    if (!combat) {
        Reform(94);
        return;
    }
    // This repeats the IsEarly test inline: tick at most 400 and gap above 500.
    if (a.m_tickCount <= 400 && Gap() > 500) {
        if (IsCentreFavourable(1.5)) a.AdvanceFront(TRUE, TRUE, 200);
        else Reform(a.m_forceRatio > 0.6f ? 10 : 94);
        return;
    }
    // Late in combat without contact: advance 300 if slots allow, then hold both wings.
    if (a.CheckSlots(100)) a.AdvanceFront(TRUE, TRUE, 300);
    RunList("ba");
}

void CDeployment::DeployForm103() {
    const bool combat = Combat();
    // Out of contact with the lines at least 300 apart: in combat it advances 300 without the slot
    // check. Outside combat it holds the centre only while the gap is under 700, so a gap of 800
    // does nothing.
    if (GetDivisionShare(a) <= 0.05 && Gap() >= 300) {
        if (combat) a.AdvanceFront(TRUE, TRUE, 300);
        else if (Gap() < 700) HoldCentre();
        return;
    }
    // In contact, or with lines under 300 apart, a step outside combat only holds the centre.
    if (!combat) {
        HoldCentre();
        return;
    }
    // Released from the family's staged re-forming: the dispatcher runs this
    // routine directly from now on.
    if (a.m_aiValues[0] == 0) a.m_aiValues[0] = 1;
    // The centre needs ratio 7.0 to be pressed. Otherwise postures with any bit of 0x2B2, such as
    // 128 or 512, press wing B and the rest press wing A.
    if (IsCentreFavourable(7.0)) PressCentre();
    else if (a.m_posture & 0x2B2) PressWingB();
    else PressWingA();
    // CentrePush still runs after whichever press was chosen.
    CentrePush();
}
