/*
 * Holds the campaign's generals, either owning them or, as a temporary sublist, pointing at
 * generals another list owns. It provides lookups by id and name, names from the captain and
 * given-name tables that no other general bears, counts and sums over veterans, clan strength,
 * merit-ordered sublists and sorts, and batch changes selected by clan and group mask. Command
 * links exist twice: commanderId on each general and each commander's subordinates map. Relink
 * rebuilds the maps from the ids, and Serialize calls it after every load and around every store.
 */
#include "world/PersonList.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/NameTables.h"
#include "world/RecordIO.h"

IMPLEMENT_SERIAL(CPersonList, CObList, 1)

CPersonList::~CPersonList() { DeleteAll(m_bOwns); }

// Without the flag only the pointers go, and the generals stay with the list that owns them.
void CPersonList::DeleteAll(bool deleteElements) {
    if (deleteElements)
        DeleteListElements(*this);
    else
        RemoveAll();
}

// The difference is taken in 64 bits, so extreme values cannot wrap; 16 or more turns must have
// passed.
static bool Rested(const CPerson* p, int turn) { return int64_t(turn) - p->lastAction >= 16; }

// The family name of a captain of the tables: his name without the
// letters of its "Cap " mark.
static CString CaptainFamily(int captain) {
    const CString name = kCaptainNames[captain];
    int strip = 0;
    while (strip < name.GetLength() && CString("Cap ").Find(name[strip]) >= 0) ++strip;
    return name.Mid(strip);
}

// Compares by address, so p himself never counts; name3 is not compared.
bool CPersonList::BearsNameOf(const CPerson& p) const {
    for (POSITION pos = GetHeadPosition(); pos;) {
        const CPerson* g = GetPerson(pos);
        if (g != &p && g->familyName == p.familyName && g->givenName == p.givenName) return true;
    }
    return false;
}

// Walks the captain x given grid, flattened to one index, from the clamped pair asked for and
// wrapping, so each pair is tried once. With 3 captains and 4 given names, captain 1 and given 3
// start at 7 and go on to 8 through 11, then 0. p's fields are set before each test because
// BearsNameOf reads them.
void CPersonList::NameFromTables(CPerson& p, int captain, int given) const {
    constexpr int kPairs = kCaptainNameCount * kGivenNameCount;
    const int first = std::clamp(captain, 0, kCaptainNameCount - 1) * kGivenNameCount +
                      std::clamp(given, 0, kGivenNameCount - 1);
    for (int step = 0; step < kPairs; ++step) {
        const int pair = (first + step) % kPairs;
        p.name3 = kCaptainNames[pair / kGivenNameCount];
        p.familyName = CaptainFamily(pair / kGivenNameCount);
        p.givenName = kGivenNames[pair % kGivenNameCount];
        if (!BearsNameOf(p)) return;
    }
    // Every name of the tables is borne: the one asked for.
    p.name3 = kCaptainNames[first / kGivenNameCount];
    p.familyName = CaptainFamily(first / kGivenNameCount);
    p.givenName = kGivenNames[first % kGivenNameCount];
}

// Renames only a general whose name another general bears. The search starts from the pair of his
// current names: the last matching table entry, or 0 when a name is not in the tables.
void CPersonList::GiveFreeName(CPerson& p) const {
    if (!BearsNameOf(p)) return;
    int captain = 0, given = 0;
    for (int c = 0; c < kCaptainNameCount; ++c)
        if (CaptainFamily(c) == p.familyName) captain = c;
    for (int g = 0; g < kGivenNameCount; ++g)
        if (p.givenName == kGivenNames[g]) given = g;
    NameFromTables(p, captain, given);
}

CPerson* CPersonList::FindByID(int id) const {
    for (POSITION pos = GetHeadPosition(); pos;) {
        CPerson* p = GetPerson(pos);
        if (p->id == id) return p;
    }
    return nullptr;
}

CPerson* CPersonList::FindByName(const char* fullName) const {
    for (POSITION pos = GetHeadPosition(); pos;) {
        CPerson* p = GetPerson(pos);
        if (p->GetFullName() == fullName) return p;
    }
    return nullptr;
}

// Clan -1 takes every general. `any` lets a selection of only negative ids return the largest of
// them; an empty selection returns 0.
int CPersonList::GetMaxID(int clan) const {
    int best = 0;
    bool any = false;
    for (POSITION pos = GetHeadPosition(); pos;) {
        CPerson* p = GetPerson(pos);
        if (clan != -1 && p->clan != clan) continue;
        if (!any || p->id > best) best = p->id;
        any = true;
    }
    return any ? best : 0;
}

int CPersonList::CountPassing(int arm, int minimum) const {
    int n = 0;
    for (POSITION pos = GetHeadPosition(); pos;) {
        CPerson* p = GetPerson(pos);
        if (p->alive && p->PassesCheck(arm, 0.7, minimum)) ++n;
    }
    return n;
}

// A general counts for `id` when he is that general, or a veteran naming him as commander; either
// way he must be rested and have minUnits.
int CPersonList::CountQualified(int id, int turn, int minUnits, bool aliveOnly) const {
    int n = 0;
    for (POSITION pos = GetHeadPosition(); pos;) {
        CPerson* p = GetPerson(pos);
        bool his = (p->IsVeteran() && p->commanderId == id) || p->id == id;
        if (his && Rested(p, turn) && p->units >= minUnits && (!aliveOnly || p->alive)) ++n;
    }
    return n;
}

// Reads the commander's map, not commanderId, and skips ids no longer in the list.
int CPersonList::CountSubordinates(const CPerson* c, int turn) const {
    if (c == nullptr || !c->IsVeteran()) return 0;
    int n = 0;
    POSITION pos = c->subordinates.GetStartPosition();
    while (pos) {
        DWORD k, v;
        c->subordinates.GetNextAssoc(pos, k, v);
        CPerson* s = FindByID(int(k));
        if (s && s->CanActAgain(turn) && s->IsCaptain()) ++n;
    }
    return n;
}

int CPersonList::SumOverVeterans(int32_t CPerson::*field) const {
    int n = 0;
    for (POSITION pos = GetHeadPosition(); pos;) {
        CPerson* p = GetPerson(pos);
        if (p->alive && p->IsVeteran()) n += p->*field;
    }
    return n;
}

int CPersonList::SumRifles() const { return SumOverVeterans(&CPerson::rifles); }
int CPersonList::SumHorses() const { return SumOverVeterans(&CPerson::horses); }
int CPersonList::SumUnits() const { return SumOverVeterans(&CPerson::units); }

// Adds into the caller's running totals without resetting them, and counts veterans of every clan,
// so callers pass a clan's sublist. From 13 generals up, the strength becomes an integer mean
// times 12: 20 generals with 6000 give 300 x 12 = 3600.
int CPersonList::GetClanTotals(int& horses, int& rifles, int& units, int& strength, bool includeInactive) const {
    int counted = 0;
    for (POSITION pos = GetHeadPosition(); pos;) {
        CPerson* p = GetPerson(pos);
        if (!p->IsVeteran() || !(p->alive || includeInactive)) continue;
        horses = AddCounts(horses, p->horses);
        rifles = AddCounts(rifles, p->rifles);
        units = AddCounts(units, p->units);
        strength = AddCounts(strength, int64_t(p->GetArmStrengthEx(1, -1)) + p->GetArmStrengthEx(4, -1) +
                                           p->GetArmStrengthEx(0, -1));
        ++counted;
    }
    if (counted < 13) return strength;
    return strength / counted * 12;
}

int CPersonList::GetClanStrength(int clan, int turn) const {
    CPersonList generals;
    CollectByClan(clan, generals, turn);
    int h = 0, r = 0, u = 0, s = 0;
    const int strength = generals.GetClanTotals(h, r, u, s, false);
    // Emptied before destruction, so the destructor deletes none of the borrowed generals.
    generals.RemoveAll();
    return strength;
}

// Measured against the strongest of clans 1..8. Negative strength counts as 0 and the result is
// capped at 100, which a clan outside 1..8 can reach; strongest 4000 and clan 1000 give 25.
int CPersonList::GetClanPercent(int clan, int turn) const {
    int strongest = 0;
    for (int k = 1; k <= 8; ++k) strongest = std::max(strongest, GetClanStrength(k, turn));
    if (strongest <= 0) return 0;
    const int64_t percent = int64_t(std::max(GetClanStrength(clan, turn), 0)) * 100 / strongest;
    return int(std::min<int64_t>(percent, 100));
}

// The first general is taken whatever his strength, and `>=` lets a later tie replace an earlier
// one; an empty list gives null.
CPerson* CPersonList::FindStrongestForArm(int arm) const {
    CPerson* best = nullptr;
    int bestStrength = 0;
    for (POSITION pos = GetHeadPosition(); pos;) {
        CPerson* p = GetPerson(pos);
        int s = p->GetArmStrength(arm, -1);
        if (best == nullptr || s >= bestStrength) {
            best = p;
            bestStrength = s;
        }
    }
    return best;
}

// The first loop leaves pos just past the first general who passes the check with minimum 1. A
// later one replaces him only when he is at least as strong and his troop limit meets minimum;
// `confirmed` holds the last such general. If the first pick is never replaced, his own limit
// decides, and a pick below minimum gives null without setting `assigned`.
CPerson* CPersonList::FindFreeGeneral(int arm, int minimum) const {
    POSITION pos = GetHeadPosition();
    CPerson* best = nullptr;
    while (pos && best == nullptr) {
        CPerson* p = GetPerson(pos);
        if (p->PassesCheck(arm, 0.7, 1)) best = p;
    }
    if (best == nullptr) return nullptr;
    CPerson* confirmed = best;
    while (pos) {
        CPerson* g = GetPerson(pos);
        if (!g->PassesCheck(arm, 0.7, 1)) continue;
        if (g->GetArmStrengthEx(arm, -1) >= best->GetArmStrengthEx(arm, -1) && g->GetTroopLimit(arm) >= minimum)
            best = confirmed = g;
        else
            best = confirmed;
    }
    if (best->GetTroopLimit(arm) < minimum) return nullptr;
    best->assigned = 1;
    return best;
}

// Sorted by descending merit, with g going ahead of equal merit; only the pointer is added.
void CPersonList::InsertByMerit(CPerson* g) {
    for (POSITION pos = GetHeadPosition(); pos;) {
        POSITION at = pos;
        CPerson* p = GetPerson(pos);
        if (p->merit <= g->merit) {
            InsertBefore(at, g);
            return;
        }
    }
    AddTail(g);
}

// Sorted by ascending family name under case-sensitive Compare, ahead of equal names; the result
// is always 1.
int CPersonList::InsertByName(CPerson* g) {
    for (POSITION pos = GetHeadPosition(); pos;) {
        POSITION at = pos;
        CPerson* p = GetPerson(pos);
        if (p->familyName.Compare(g->familyName) >= 0) {
            InsertBefore(at, g);
            return 1;
        }
    }
    AddTail(g);
    return 1;
}

void CPersonList::CollectByClan(int clan, CPersonList& out, int turn) const {
    for (POSITION pos = GetHeadPosition(); pos;) {
        CPerson* p = GetPerson(pos);
        if (p->clan == clan && Rested(p, turn)) out.InsertByMerit(p);
    }
}

void CPersonList::CollectCandidates(int clan, CPersonList& out, int turn, int minUnits, bool aliveOnly) const {
    for (POSITION pos = GetHeadPosition(); pos;) {
        CPerson* p = GetPerson(pos);
        // merit >= 201 is the same test as IsVeteran.
        if (p->clan == clan && p->merit >= 201 && Rested(p, turn) && p->units >= minUnits && (!aliveOnly || p->alive))
            out.InsertByMerit(p);
    }
}

void CPersonList::CollectActive(int clan, CPersonList& out, int turn, int minUnits) const {
    for (POSITION pos = GetHeadPosition(); pos;) {
        CPerson* p = GetPerson(pos);
        if (p->clan == clan && Rested(p, turn) && p->units >= minUnits) out.InsertByMerit(p);
    }
}

void CPersonList::CollectSubordinates(const CPerson* c, CPersonList& out, int turn, bool captainsOnly) const {
    for (POSITION pos = GetHeadPosition(); pos;) {
        CPerson* p = GetPerson(pos);
        // Matches by commanderId, not by the map, and dereferences c, so c must not be null.
        if (p->commanderId == c->id && Rested(p, turn) && p->alive && (!captainsOnly || p->IsCaptain()))
            out.InsertByMerit(p);
    }
}

void CPersonList::ClearAssigned() {
    for (POSITION pos = GetHeadPosition(); pos;) GetPerson(pos)->assigned = 0;
}

// Phase 2 places each general before the first whose key is not above his, so equal keys come back
// in reverse phase-1 order: phase-1 order A, B, C with keys 5, 5, 7 ends as C, B, A. The key is
// evaluated again at every comparison.
void CPersonList::TwoPhaseSort(const std::function<bool(const CPerson*, const CPerson*)>& phase1Before,
                               const std::function<int64_t(const CPerson*)>& key) {
    // Phase 1: into a temporary list, each before the first element it
    // belongs in front of. Phase 2: back, each before the first element of
    // a key not above its own. Every general comes back, duplicate ids too.
    std::vector<CPerson*> temp;
    while (!IsEmpty()) {
        CPerson* g = static_cast<CPerson*>(RemoveHead());
        auto it = std::find_if(temp.begin(), temp.end(), [&](const CPerson* p) { return phase1Before(g, p); });
        temp.insert(it, g);
    }
    for (CPerson* g : temp) {
        int64_t k = key(g);
        POSITION pos = GetHeadPosition();
        bool placed = false;
        while (pos) {
            POSITION at = pos;
            CPerson* p = GetPerson(pos);
            if (key(p) <= k) {
                InsertBefore(at, g);
                placed = true;
                break;
            }
        }
        if (!placed) AddTail(g);
    }
}

// In phase 1 this gives ascending names, so generals with equal keys end in descending name order.
static bool NameBefore(const CPerson* g, const CPerson* p) { return p->familyName.Compare(g->familyName) >= 0; }

void CPersonList::SortByScore() {
    // Phase 1 orders ids descending, so equal scores end in ascending id order.
    TwoPhaseSort([](const CPerson* g, const CPerson* p) { return p->id <= g->id; },
                 [](const CPerson* p) { return int64_t(p->GetScore()); });
}

void CPersonList::SortByUnits() {
    TwoPhaseSort(NameBefore, [](const CPerson* p) { return int64_t(p->units); });
}

void CPersonList::SortByArmStrength(int arm) {
    TwoPhaseSort(NameBefore, [arm](const CPerson* p) { return int64_t(p->GetArmStrengthEx(arm, -1)); });
}

void CPersonList::SortBySortKey() {
    TwoPhaseSort(NameBefore, [](const CPerson* p) { return int64_t(p->sortKey); });
}

void CPersonList::UpdateAll() {
    for (POSITION pos = GetHeadPosition(); pos;) GetPerson(pos)->RecalcFromRecord();
}

void CPersonList::SetAllFlags(uint8_t flag) {
    for (POSITION pos = GetHeadPosition(); pos;) GetPerson(pos)->flags[0] = flag;
}

void CPersonList::ApplyBattleResult(double factor, int clan, int mask) {
    for (POSITION pos = GetHeadPosition(); pos;) {
        CPerson* p = GetPerson(pos);
        // Any shared groupMask bit selects a general, dead or alive; experience 60 with factor 0.9
        // gives 54, held to 1..99.
        if (p->clan == clan && (p->groupMask & mask))
            p->workTableB.experience = std::clamp(int(p->workTableB.experience * factor), 1, 99);
    }
}

void CPersonList::ApplyTroopFactor(double factor, int clan, int mask, int32_t CPerson::*field) {
    for (POSITION pos = GetHeadPosition(); pos;) {
        CPerson* p = GetPerson(pos);
        // Only alive generals holding at least one count qualify, so zero stays zero. The result
        // is held to 1..40: 30 x 1.5 becomes 40, and a count above 40 drops to 40 even with factor
        // 1.
        if (p->alive && p->clan == clan && (p->groupMask & mask) && p->*field >= 1)
            p->*field = std::clamp(int(p->*field * factor), 1, 40);
    }
}

void CPersonList::ApplyFactorA(double f, int clan, int mask) { ApplyTroopFactor(f, clan, mask, &CPerson::rifles); }
void CPersonList::ApplyFactorB(double f, int clan, int mask) { ApplyTroopFactor(f, clan, mask, &CPerson::horses); }
void CPersonList::ApplyFactorC(double f, int clan, int mask) { ApplyTroopFactor(f, clan, mask, &CPerson::units); }

void CPersonList::AppointMarshal(CPerson* m, int p) {
    for (POSITION pos = GetHeadPosition(); pos;) {
        CPerson* g = GetPerson(pos);
        if (g->clan != m->clan) continue;
        if (g == m) {
            g->commanderId = 0;
            g->merit = 2000;
            g->title = "Marshal";
            continue;
        }
        // Every veteran of m's clan joins. A captain joins when his commander is p, or, when p is
        // -1, when he has none.
        bool joins = g->IsVeteran() || (g->IsCaptain() && g->commanderId == p) ||
                     (g->IsCaptain() && g->commanderId == 0 && p == -1);
        if (!joins) continue;
        m->subordinates[DWORD(g->id)] = DWORD(g->id);
        // Appointed again (a leader who stays inactive is), he keeps each
        // general once.
        if (m->subordinateList.Find(g) == nullptr) m->subordinateList.AddTail(g);
        g->commander = m;
        g->commanderId = m->id;
        g->clan = m->clan;
    }
}

void CPersonList::RemoveFromChains(CPerson* g, bool withSubordinates) {
    std::unordered_set<const CPerson*> removing;
    RemoveChain(g, withSubordinates, removing);
}

void CPersonList::RemoveChain(CPerson* g, bool withSubordinates, std::unordered_set<const CPerson*>& removing) {
    // A null general or one not in this list is ignored. The keys are copied first because the
    // loop removes them from the map.
    if (g == nullptr || Find(g) == nullptr) return;
    removing.insert(g);
    std::vector<DWORD> keys;
    POSITION mp = g->subordinates.GetStartPosition();
    while (mp) {
        DWORD k, v;
        g->subordinates.GetNextAssoc(mp, k, v);
        keys.push_back(k);
    }
    for (DWORD k : keys) {
        CPerson* s = FindByID(int(k));
        // A chain that leads back to a general being removed (only a
        // damaged file holds one) stops there.
        if (s && removing.count(s) == 0) {
            // Without subordinates each one moves up to g's commander by id only, or to -1 when g
            // had none; no map lists him until Relink.
            if (!withSubordinates)
                s->commanderId = g->commanderId != 0 ? g->commanderId : -1;
            else
                RemoveChain(s, true, removing);
        }
        g->subordinates.RemoveKey(k);
    }
    if (g->commanderId != 0)
        if (CPerson* c = FindByID(g->commanderId)) c->subordinates.RemoveKey(DWORD(g->id));
    // No pointer to g may outlive him.
    for (POSITION pos = GetHeadPosition(); pos;) {
        CPerson* p = GetPerson(pos);
        if (p->commander == g) p->commander = nullptr;
        while (POSITION at = p->subordinateList.Find(g)) p->subordinateList.RemoveAt(at);
    }
    RemoveAt(Find(g));
    delete g;
}

void CPersonList::Relink() {
    // Generals by the commander they name, newest first, so that a stable
    // sort by merit gives merit order (among equal merit the later first).
    std::unordered_map<int32_t, std::vector<CPerson*>> byCommander;
    for (POSITION pos = GetTailPosition(); pos;) {
        CPerson* h = static_cast<CPerson*>(GetPrev(pos));
        // Only alive generals passing the rest test against turn 65535 are linked.
        if (h->alive && 65535 - int64_t(h->lastAction) >= 16) byCommander[h->commanderId].push_back(h);
    }
    for (auto& [id, under] : byCommander)
        std::stable_sort(under.begin(), under.end(), [](const CPerson* a, const CPerson* b) { return a->merit > b->merit; });
    for (POSITION pos = GetHeadPosition(); pos;) {
        CPerson* g = GetPerson(pos);
        g->subordinates.RemoveAll();
        auto it = byCommander.find(g->id);
        if (it == byCommander.end()) continue;
        for (CPerson* h : it->second)
            if (g->commanderId == 0 || h->IsCaptain()) g->subordinates[DWORD(h->id)] = DWORD(h->id);
    }
}

void CPersonList::Serialize(CArchive& ar) {
    // The links are rebuilt before a store too, so that the file holds the
    // links the list has once stored, and loading it gives them again.
    if (ar.IsStoring()) Relink();
    SerializeOwnedList(ar, *this, RUNTIME_CLASS(CPerson));
    // Only the id maps are rebuilt; commander pointers and subordinateList stay as they are.
    Relink();
}
