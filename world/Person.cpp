/*
 * Derives a general's troop limits, per-arm strength, rank and ability values from his troops and
 * working tables, and rolls new abilities with counted random draws whose order is fixed.
 * RecalcFromRecord builds each working table from its base table plus shares of the battle
 * record's counters. KeepWorkingFigures inverts that step, so a later rebuild gives back the
 * current working figures. Serialize uses one field order per format and fills in what older
 * formats lack.
 */
#include "world/Person.h"

#include <algorithm>

#include "world/RecordIO.h"
#include "core/WorldNames.h"
#include "core/Random.h"

IMPLEMENT_SERIAL(CPerson, CObject, VERSIONABLE_SCHEMA | 2)

CPerson::CPerson() {}

int CPerson::GetTroopLimit(int arm) const {
    switch (arm) {
    case 0: case 2: case 3: return units;
    case 1: return std::min(horses, units);
    case 4: return std::min(rifles, units);
    default: return 0;
    }
}

// The tests run in order: enough units, enough of units x r (never counted below 1), a known arm,
// then enough equipment for arms 1 and 4. With units 20 and r 0.7, x is 14: arm 1 with 3 horses
// fails (under 20, under 4, not above 14), while 4 horses pass.
bool CPerson::PassesCheck(int arm, double r, int minimum) const {
    if (units < minimum) return false;
    double x = units * r;
    if (std::max(x, 1.0) < minimum) return false;
    if (arm > 4 || arm < 0) return false;
    if (arm == 0 || arm == 2 || arm == 3) return true;
    int h = arm == 1 ? horses : rifles;
    return h >= units || h >= 4 || h > x;
}

int CPerson::GetArmStrength(int arm, int troops) const {
    int n, h, r;
    if (troops >= 0) {
        n = troops;
        h = std::min(horses, troops);
        r = std::min(rifles, troops);
    } else {
        n = units;
        h = horses;
        r = rifles;
    }
    int count, weight;
    switch (arm) {
    case 0: case 2: case 3: count = n; weight = 1; break;
    case 1: count = h; weight = 3; break;
    case 4: count = r; weight = 7; break;
    default: count = 0; weight = 0; break;
    }
    // With no troops the strength is the second table's rating times the arm's weight, not 0; an
    // unknown arm still gives 0 through weight 0.
    if (n == 0) return workTableB.GetCombatRating(arm) * weight;
    // A 70/30 blend of the two ratings, truncated: ratings 51 and 40 give 35.7 + 12 = 47.7, so 47,
    // and arm 1 with 10 horses yields 47 x 3 x 10 = 1410.
    int mix = int(0.7 * workTableA.GetCombatRating(arm) + 0.3 * workTableB.GetCombatRating(arm));
    // Troop counts come from files: a strength past the 32-bit range is
    // held at its end.
    return ClampCount(int64_t(mix) * weight * count);
}

int CPerson::GetScore() const { return ClampCount(int64_t(record.GetMeritScore()) + merit); }

// The thresholds are strict, so standing 150 is level 2 at most. Between 140 and 150 the level
// rests on one draw whose upper bound, standing + 3, rises with standing.
int CPerson::GetRankLevel() const {
    if (standing > 160) return 5;
    if (standing > 155) return 4;
    if (standing > 150) return 3;
    if (standing < 140) return 0;
    int r = RandomRange(139, standing + 3, -1);
    if (r > 144) return 2;
    if (r >= 141) return 1;
    return 0;
}

void CPerson::SetPercent(double fraction) {
    int v = std::clamp(int(fraction * 100), 0, 99);
    workTableA.traits[4] = int8_t(v);
    workTableB.traits[4] = int8_t(v);
}

// When `state` is 2 or 4 trait 4 alone is used, otherwise the mean of traits 1 and 2, each
// weighted by the arm's attribute factor; sortKey, experience and trait 4 then scale it as
// percentages before the product is truncated.
int CPerson::GetAbilityValue(int arm) const {
    const CTable& b = workTableB;
    double f = b.GetAttributeFactor(arm);
    double v;
    if (state == 2 || state == 4)
        v = f * b.traits[4] * 0.005;
    else
        v = 0.5 * (f * b.traits[1] * 0.005 + f * b.traits[2] * 0.005);
    return int(sortKey * 0.01 * b.experience * 0.01 * b.traits[4] * 0.01 * v * 100);
}

CString CPerson::GetFullName() const { return familyName + ", " + givenName; }

bool CPerson::IsSpecialGeneral() const {
    CString full = GetFullName();
    return full == kSpecialGeneralNames[0] || full == kSpecialGeneralNames[1];
}

void CPerson::SaveAbilities() {
    baseTableB.Assign(workTableB);
    baseTableA.Assign(workTableA);
}

static int8_t Limit(double v, int lo = 1, int hi = 100) { return int8_t(std::clamp(int(v), lo, hi)); }

// SetPreset must come first, since every later line reads the first table's preset values. Traits
// 1 to 3 blend preset and second table 3:1 and skill 0 blends them 2:1; e.g. preset 60, second
// table 80 and factor 1 give (180 + 80) x 0.25 = 65. Experience only scales and is not clamped.
void CPerson::InitAbilities(double f) {
    CTable& a = workTableA;
    const CTable& b = workTableB;
    a.SetPreset();
    a.experience = int32_t(a.experience * f);
    a.grades[0] = Limit(a.grades[0] * f);
    a.traits[1] = Limit((3 * a.traits[1] + b.traits[1]) * f * 0.25);
    a.traits[2] = Limit((3 * a.traits[2] + b.traits[2]) * f * 0.25);
    a.traits[3] = Limit((3 * a.traits[3] + b.traits[3]) * f * 0.25);
    a.traits[4] = Limit(a.traits[4] * f);
    a.skills[0] = Limit(f * (2 * a.skills[0] + b.skills[0]) / 3);
}

namespace {
// The rolls of inherited abilities: each evaluation draws a fresh R.
struct Roller {
    int lo, hi;
    int R() const { return RandomRange(lo, hi, -1); }
    double E(int v, double f) const { return v * R() * f / 100; }
    // A value between `low` and 100, by the four-step rule.
    int8_t Limited(int v, int low, double f) const {
        double e = E(v, f);
        if (e < 100) {
            e = E(v, f);
            if (e < low) return int8_t(low);
        }
        e = E(v, f);
        if (e >= 100) return 100;
        return int8_t(int(E(v, f)));
    }
    // The second table's abilities rolled from `src`, which may be `b`
    // itself: each field is read before it is written. The draws come in
    // the order both peers replay: skills 3, 2, 1, 4, 5, experience, trait
    // 0, skill 6, grade 0, traits 1, 2, 4, 3. Experience is left unclamped.
    void Abilities(CTable& b, const CTable& src, double f, int gradeLow, int traitLow) const {
        for (int k : {3, 2, 1, 4, 5}) b.skills[k] = Limited(src.skills[k], 25, f);
        b.count = 1;
        // Integer arithmetic truncates at the division: experience 57 and a draw of 90 give 5130 /
        // 100 = 51.
        b.experience = int32_t(src.experience * R() / 100);
        b.traits[0] = int8_t(src.traits[0] * R() / 100);
        b.skills[6] = int8_t(src.skills[6] * R() / 100);
        b.grades[1] = 100;
        b.grades[0] = Limited(src.grades[0], gradeLow, f);
        b.traits[1] = Limited(src.traits[1], traitLow, f);
        b.traits[2] = Limited(src.traits[2], traitLow, f);
        b.traits[4] = Limited(src.traits[4], traitLow, f);
        b.traits[3] = Limited(src.traits[3], 1, 1.0);
    }
};
}  // namespace

// The second table is rolled from the source's in 85..105 with floors of 35, and skill 0 is drawn
// separately. The first table is then blended from the source's first table and the new rolls, so
// the roll must come first. The draws run Abilities, skill 0, then sortKey.
void CPerson::GainExperience(const CPerson& s, double f) {
    const Roller roll{85, 105};
    const CTable& sb = s.workTableB;
    const CTable& sa = s.workTableA;
    CTable b = workTableB;
    roll.Abilities(b, sb, f, 35, 35);
    int r2 = RandomRange(70, 105, -1);
    // The division comes before the factor: a draw of 90 and skill 55 give 4950 / 100 = 49, which
    // is then multiplied by the factor and truncated.
    b.skills[0] = int8_t(int((r2 * sb.skills[0]) / 100 * f));
    workTableB = b;

    CTable& a = workTableA;
    for (int k : {3, 2, 1, 4, 5}) a.skills[k] = Limit((2 * sa.skills[k] + b.skills[k]) * f / 3);
    a.count = sa.count;
    a.experience = std::clamp(int(sa.experience * f), 25, 99);
    a.grades[0] = Limit(sa.grades[0] * f);
    for (int k : {1, 2, 4, 3}) a.traits[k] = Limit((3 * sa.traits[k] + b.traits[k]) * f * 0.25);
    a.skills[0] = Limit(f * (2 * sa.skills[0] + b.skills[0]) / 3);
    sortKey = uint8_t(roll.Limited(s.sortKey, 25, f));
}

// Rolls his own second table in place in the narrower 95..105 range, with a floor of 1 for grade 0
// and 25 for traits. The first table is only reset to its preset. Skill 0's draws follow all those
// of Abilities.
void CPerson::GainExperienceEx(double f) {
    const Roller roll{95, 105};
    workTableA.SetPreset();
    CTable& b = workTableB;
    roll.Abilities(b, b, f, 1, 25);
    b.experience = std::clamp(int(b.experience), 25, 99);
    b.skills[0] = roll.Limited(b.skills[0], 1, f);
}

void CPerson::ComputeDerived() {
    for (int i = 0; i < 5; ++i) {
        armRating[i] = workTableB.GetCombatRating(i);
        double fa = workTableA.GetAttributeFactor(i);
        armSkill[i] = 0.5 * (fa * workTableA.traits[1] * 0.005 + fa * workTableA.traits[2] * 0.005);
    }
}

// The figures a set-up rebuilds, each from its kept figure and a share of
// one of the record's first six counters: the experience grade, the aim
// and the five arms' attributes.
constexpr int kRebuiltFigures = 7;

template <class Table>
static auto& RebuiltFigure(Table& t, int k) {
    switch (k) {
    case 0: return t.grades[0];
    case 1: return t.traits[4];
    default: return t.skills[k - 1];
    }
}

// Counter c1 feeds figures 0 and 1, figure 5 reads c6 and figure 6 reads c5; c1 of 1049 gives 20.
static int RecordShare(const CBattleRecord& r, int k) {
    switch (k) {
    case 0: case 1: return r.c1 / 50;
    case 2: return r.c2 / 100;
    case 3: return r.c3 / 60;
    case 4: return r.c4 / 30;
    case 5: return r.c6 / 30;
    default: return r.c5 / 100;
    }
}

// One working table from its base table and the first six counters.
static void RecalcTable(CTable& w, const CTable& base, const CBattleRecord& r) {
    // Each figure is base plus share, held to 1..100: base 70 with c1 1000 gives 90, and base 90
    // gives 100.
    for (int k = 0; k < kRebuiltFigures; ++k) RebuiltFigure(w, k) = Limit(RecordShare(r, k) + RebuiltFigure(base, k));
}

// Whether a set-up also rebuilds the leadership and protection: a general
// of the highest grade with a long record.
static bool RebuildsTraits(const CTable& w, const CBattleRecord& r) { return w.grades[0] >= 100 && r.c1 > 3000; }

// Only c1 above 3000 counts. The lesser base trait (trait 1 on a tie) gets e / 100 and the other e
// / 150: with c1 4500, e is 1500, and base traits 50 and 60 become 60 and 75.
static void RecalcTraits(CTable& w, const CTable& base, const CBattleRecord& r) {
    if (!RebuildsTraits(w, r)) return;
    int a = base.traits[1], b = base.traits[2], e = r.c1 - 3000;
    if (a <= b) {
        w.traits[1] = Limit(e / 150 + a);
        w.traits[2] = Limit(e / 100 + b);
    } else {
        w.traits[1] = Limit(e / 100 + a);
        w.traits[2] = Limit(e / 150 + b);
    }
}

// The kept table from which the set-up rebuilds `w` as it stands: each
// rebuilt figure less the record's share, within 0..100 (the rebuild holds
// a figure to 1..100).
static void KeepTable(const CTable& w, CTable& base, const CBattleRecord& r) {
    // Held to 0..100 while the rebuild holds to 1..100, so a working 1 whose share is 0 is kept as
    // 1 and rebuilds to 1.
    auto kept = [](int v) { return int8_t(std::clamp(v, 0, 100)); };
    for (int k = 0; k < kRebuiltFigures; ++k) RebuiltFigure(base, k) = kept(RebuiltFigure(w, k) - RecordShare(r, k));
    if (!RebuildsTraits(w, r)) return;
    // The rebuild gives the larger share to the leadership when the kept
    // table holds it above the protection, else to the protection.
    const int e = r.c1 - 3000;
    // First assumes the branch taken when leadership is not above protection; if that yields
    // leadership above protection, the other branch is used. Working 60 and 75 with e 1500 give
    // back 50 and 60.
    int a = w.traits[1] - e / 150, b = w.traits[2] - e / 100;
    if (a > b) {
        a = w.traits[1] - e / 100;
        b = w.traits[2] - e / 150;
    }
    base.traits[1] = kept(a);
    base.traits[2] = kept(b);
}

void CPerson::RecalcFromRecord() {
    ComputeDerived();
    RecalcTable(workTableB, baseTableB, record);
    RecalcTable(workTableA, baseTableA, record);
    // The trait step follows the table step because RebuildsTraits tests grade 0 as just rebuilt.
    RecalcTraits(workTableB, baseTableB, record);
    RecalcTraits(workTableA, baseTableA, record);
}

void CPerson::KeepWorkingFigures() {
    KeepTable(workTableB, baseTableB, record);
    KeepTable(workTableA, baseTableA, record);
}

void CPerson::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Version 0 is stored as 10; any other value, such as 11, is written as it stands.
        if (version == 0) version = 10;
        ar << version << id << clan << value15 << value16 << value17;
        ar << familyName << givenName << name3 << name4 << name5 << title << text4 << text3 << text1 << text2
           << picture;
        ar << merit << value5 << value4 << value3 << units << horses << rifles << state;
        ar << sortKey << lastAction << value1 << alive << active;
        ar << commanderId << value13 << value14 << standing << value6 << value7 << value8 << value10 << value11
           << ratio << value12 << groupMask << value9 << value2 << value18;
        subordinates.Serialize(ar);
        mapC.Serialize(ar);
        mapB.Serialize(ar);
        mapD.Serialize(ar);
        workTableB.Serialize(ar);
        if (version == 11) {
            // Four bytes per snapshot slot, running on over the following
            // snapshot bytes and the low bytes of the format number.
            BYTE run[9] = {armSnapshot[0], armSnapshot[1], armSnapshot[2], armSnapshot[3], armSnapshot[4],
                           BYTE(version), BYTE(version >> 8), BYTE(version >> 16), BYTE(version >> 24)};
            for (int i = 0; i < 5; ++i) ar.Write(run + i, 4);
            ar << extraFlag;
        }
        workTableA.Serialize(ar);
        baseTableB.Serialize(ar);
        baseTableA.Serialize(ar);
        record.Serialize(ar);
        version = 0;
        return;
    }
    ar >> version;
    if (version < 8 || version > 11) {
        version = 0;
        ThrowRecordError("ERROR: Unknown version of the person file.");
    }
    ar >> id >> clan >> value15 >> value16 >> value17;
    ar >> familyName >> givenName >> name3 >> name4 >> name5 >> title >> text4 >> text3 >> text1 >> text2 >> picture;
    ar >> merit >> value5 >> value4 >> value3 >> units >> horses >> rifles >> state;
    ar >> sortKey >> lastAction >> value1 >> alive >> active;
    ar >> commanderId >> value13 >> value14 >> standing >> value6 >> value7 >> value8 >> value10 >> value11 >> ratio >>
        value12 >> groupMask >> value9 >> value2 >> value18;
    subordinates.Serialize(ar);
    mapC.Serialize(ar);
    mapB.Serialize(ar);
    mapD.Serialize(ar);
    workTableB.Serialize(ar);
    if (version == 11) {
        for (int i = 0; i < 5; ++i) {
            BYTE slot[4];
            ar.ReadExact(slot, 4);
            armSnapshot[i] = slot[0];
        }
        ar >> extraFlag;
    } else {
        // Older formats carry no snapshot, so each slot is the second table's arm attribute
        // truncated to a byte.
        for (int i = 0; i < 5; ++i) armSnapshot[i] = uint8_t(workTableB.GetArmAttribute(i));
    }
    workTableA.Serialize(ar);
    // Format 8 has no base tables or record; they keep what the object held, and the cached arm
    // figures are not recomputed.
    if (version >= 9) {
        baseTableB.Serialize(ar);
        baseTableA.Serialize(ar);
        if (version >= 10) record.Serialize(ar);
        ComputeDerived();
    }
    version = 0;
}
