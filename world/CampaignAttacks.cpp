// Enemy attacks: once a year a hostile clan that holds castles, keeps no
// peace with the player and outmatches him may march on his lands.
#include <algorithm>

#include "core/Random.h"
#include "world/Campaign.h"
#include "world/PersonList.h"

// kPeaceBit maps a clan index to its peace bit in m_nClanFlags, and -1 means the clan has no peace
// bit and so never keeps peace. For example, index 4 reads bit 1 (value 2) and index 12 reads bit
// 6 (value 64).
BOOL CCampaign::IsAtPeace(int index) const {
    static const int kPeaceBit[13] = {-1, -1, 3, 0, 1, 2, 5, 4, -1, 7, 8, 9, 6};
    if (index == 1) return TRUE;
    if (index < 2 || index > 12 || kPeaceBit[index] < 0) return FALSE;
    return (m_nClanFlags >> kPeaceBit[index] & 1) != 0;
}

void CCampaign::GetHostileCandidates(int out[8], int& count) const {
    // The candidates depend on the stage of the first open battle in the history. With no open
    // battle the stage is 0, and stages 0, 9, 12 and above yield no candidates.
    const CBattle* last = m_lstHistory.FindFirstOpen();
    const int stage = last ? last->stage : 0;
    count = 0;
    auto add = [&](int k) {
        // A clan qualifies only while it holds castles and keeps no peace. The order of `out` is a
        // priority, because CreateHostileAttack takes the first candidate whose roll succeeds.
        if (IsFlagSet(k) && !IsAtPeace(k)) out[count++] = k;
    };
    switch (stage) {
    case 1: add(8); break;
    case 2:
        add(4);
        if (HasBattle(2, 16)) add(2);
        break;
    case 3:
        add(2);
        add(4);
        if (!IsFlagSet(3)) add(6);
        break;
    case 4: for (int k : {3, 2, 4}) add(k); break;
    case 5: for (int k : {6, 2}) add(k); break;
    case 6: for (int k : {4, 6, 2}) add(k); break;
    case 7: for (int k : {2, 4, 6}) add(k); break;
    case 8: for (int k : {2, 4, 5, 7}) add(k); break;
    case 10: for (int k : {3, 4, 8, 2}) add(k); break;
    case 11: for (int k : {5, 4, 6, 2, 7}) add(k); break;
    default: break;
    }
}

namespace {
// A clan's fighting strength: its rested generals' totals.
int ClanStrength(const CPersonList* persons, int clan, int year) {
    if (persons == nullptr) return 0;
    CPersonList generals;
    persons->CollectByClan(clan, generals, year);
    int horses = 0, rifles = 0, units = 0, strength = 0;
    return generals.GetClanTotals(horses, rifles, units, strength, false);
}
}  // namespace

CBattle* CCampaign::CreateHostileAttack() {
    if (m_bAttackThisYear) return nullptr;
    const int player = ClanStrength(m_pPersons, 1, m_nYear);
    int candidates[8], count = 0;
    GetHostileCandidates(candidates, count);
    int attacker = 0;
    for (int i = 0; i < count && attacker == 0; ++i) {
        const int k = candidates[i];
        const int enemy = ClanStrength(m_pPersons, Slot(k), m_nYear);
        // The share is clamped to 20..75. For example, enemy 30000 against player 10000 gives
        // 30000/40001*100 = 74.99, truncated to 74, minus 25 = 49.
        const int chance =
            std::clamp(int(double(enemy) / (double(player) + double(enemy) + 1.0) * 100.0 - 25.0), 20, 75);
        const int r = CountedRand() % 100 + 1;
        // The roll passes when r (1..100) is below the chance, so a chance of 49 passes on 48 of
        // 100 values. The enemy must also exceed 50000 or the player's strength.
        if (r < chance && (enemy > 50000 || enemy > player)) attacker = k;
    }
    if (attacker == 0) return nullptr;
    CBattle* b = new CBattle;
    // The number is one past the largest in the history and the catalogue, so it is new to both
    // lists.
    b->number = 1 + std::max(m_lstHistory.GetMaxNumber(), m_lstCatalogue.GetMaxNumber());
    if (attacker >= 2 && attacker <= 8) {
        // For attackers 2..8 the battle id is the clan index itself, and getHostileATtackID draws
        // that id's map.
        b->battleId = attacker;
    } else {
        AfxMessageBox("Invalid attacking clan used for getHostileATtackID", MB_OK);
        b->battleId = 0;
    }
    b->stage = 13;
    b->sideClan[0] = Slot(1);
    b->sideClan[1] = Slot(attacker);
    b->extraB = getHostileATtackID(b->battleId);
    m_lstCatalogue.AddTail(b);
    // The flag is set only when an attack is made. A year in which every roll fails can try again
    // on a later call.
    m_bAttackThisYear = 1;
    return b;
}
