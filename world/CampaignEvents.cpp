// The campaign's story: which numbered events the year, the last battle and
// the deaths of leaders call for, and what each event does to the world
// when the world map applies it.
#include <algorithm>
#include <cstring>

#include "core/Random.h"
#include "core/WorldNames.h"
#include "world/Campaign.h"
#include "world/Castle.h"
#include "world/PersonList.h"

namespace {
// Story events are numbered 1..69; any other number in the queue is none.
constexpr DWORD kLastStoryEvent = 69;

// The eight leaders of the story by fallen bit: bit 0 Lask, 1 Dorneth,
// 2 Sabe, 3 Zem, 4 Velmor, 5 Wenmarch, 6 Karsin, 7 Quarnith (clan indexes).
constexpr int kLeaderOfBit[8] = {4, 3, 7, 5, 1, 6, 2, 8};

// The fallen bit of a leader's clan index 1..8.
int FallenBitOf(int index) {
    // This is a linear search of kLeaderOfBit, so index 4 gives bit 0 and index 1 gives bit 4. An
    // index outside 1..8 gives -1.
    for (int bit = 0; bit < 8; ++bit)
        if (kLeaderOfBit[bit] == index) return bit;
    return -1;
}

// A leader's death, told by the event of his clan index 1..8.
int DeathEventOf(int index) {
    // The table is indexed by clan index, so index 1 gives event 34 and index 4 gives 39. Anything
    // outside 1..8 gives 0.
    static const int kEvents[9] = {0, 34, 32, 38, 39, 35, 33, 37, 36};
    return (index >= 1 && index <= 8) ? kEvents[index] : 0;
}

// Names compared by their fields: "family, given" split at the comma.
bool HasName(const CPerson& p, const char* fullName) {
    // "A, B" matches family "A" with given "B". A name with no ", " matches only a person whose
    // given name is empty.
    const char* comma = std::strstr(fullName, ", ");
    if (comma == nullptr) return p.familyName == fullName && p.givenName.IsEmpty();
    return p.familyName == CString(fullName, int(comma - fullName)) && p.givenName == comma + 2;
}

bool IsEmperor(const CPerson& p) { return p.familyName == "Emperor" && p.givenName.IsEmpty(); }

}  // namespace

// Both name fields must match the same index's entries. Anyone who is not one of the eight leaders
// gives 0.
int CCampaign::LeaderIndexOf(const CPerson& p) {
    for (int k = 1; k <= 8; ++k)
        if (p.familyName == kLeaderFamilyNames[k] && p.givenName == kLeaderGivenNames[k]) return k;
    return 0;
}

// The first person in list order whose name matches is returned. The result is null before
// LinkNations has set the person list.
CPerson* CCampaign::FindPerson(const char* fullName) const {
    if (m_pPersons == nullptr) return nullptr;
    for (POSITION pos = m_pPersons->GetHeadPosition(); pos;) {
        CPerson* p = m_pPersons->GetPerson(pos);
        if (HasName(*p, fullName)) return p;
    }
    return nullptr;
}

// `index` must be 1..8, since kLeaderNames is read without a check; every caller in this file
// passes a constant in that range.
CPerson* CCampaign::FindLeader(int index) const { return FindPerson(kLeaderNames[index]); }

BOOL CCampaign::IsPending(int event) const {
    for (POSITION pos = m_lstPendingEvents.GetHeadPosition(); pos;)
        if (m_lstPendingEvents.GetNext(pos) == DWORD(event)) return TRUE;
    return FALSE;
}

BOOL CCampaign::IsShown(int event) const {
    for (POSITION pos = m_lstShownEvents.GetHeadPosition(); pos;)
        if (m_lstShownEvents.GetNext(pos) == DWORD(event)) return TRUE;
    return FALSE;
}

// This keeps an event from returning once it has been shown. Queue alone appends even a duplicate.
void CCampaign::QueueIfNew(int event) {
    if (!IsShown(event) && !IsPending(event)) Queue(event);
}

void CCampaign::RecordShown(int event) {
    // Only the first matching pending entry is removed. The event is recorded as shown even when
    // it was not pending.
    for (POSITION pos = m_lstPendingEvents.GetHeadPosition(); pos;) {
        POSITION at = pos;
        if (m_lstPendingEvents.GetNext(pos) == DWORD(event)) {
            m_lstPendingEvents.RemoveAt(at);
            break;
        }
    }
    m_lstShownEvents.AddTail(DWORD(event));
}

void CCampaign::RunEventPass() {
    // Deaths. Only the eight leaders have a death of their own to tell; the
    // death of anyone else calls for no event.
    if (m_pPersons) {
        // A death is told only for a dead leader whose fallen bit is still clear and whose death
        // event is not already pending. Once the event applies, MarkPersonDead sets the bit and
        // the leader is skipped.
        for (POSITION pos = m_pPersons->GetHeadPosition(); pos;) {
            const CPerson* p = m_pPersons->GetPerson(pos);
            if (IsEmperor(*p) || p->alive) continue;
            const int index = LeaderIndexOf(*p);
            if (index == 0) continue;
            if (m_nFallenMask >> FallenBitOf(index) & 1) continue;
            const int e = DeathEventOf(index);
            if (IsPending(e)) continue;
            // The player's leader, when the double was refused, falls in the
            // double's story instead.
            if (e == 34 && (m_nStoryFlags & 8)) {
                if (!IsPending(4)) Queue(4);
            } else {
                Queue(e);
            }
        }
    }

    // The last battle's consequences.
    const bool won = m_lstHistory.IsEmpty() || static_cast<CBattle*>(m_lstHistory.GetTail())->flagB;
    const int stage = m_nBattleStage, battle = m_nBattle;
    // These checks run on every pass while the same last battle stands, so QueueIfNew and the
    // shown/pending tests keep each event from returning.
    if (stage == 1 && battle == 10 && won) QueueIfNew(2);
    if (stage == 2 && battle == 15) QueueIfNew(8);
    if (stage == 2 && battle == 20 && won) QueueIfNew(1);
    if (stage == 2 && battle == 19 && won && !(m_nClanFlags & 1))
        if (!IsShown(51) && !IsPending(51) && !IsShown(48) && !IsPending(48)) Queue(48);
    if (stage == 3 && battle == 23 && won) QueueIfNew(11);
    if (stage == 4 && battle == 27 && IsFlagSet(4)) {
        if (!IsPending(57) && !IsShown(25) && !IsPending(25) && !IsShown(26) && !IsPending(26))
            Queue((m_nFallenMask & 1) || IsPending(39) ? 26 : 25);
    }
    // Clamping the end year to this year moves the start of Zem's rise, which counts years from
    // m_nEndYear.
    if (stage == 6 && battle == 41 && won) m_nEndYear = std::min(m_nEndYear, m_nYear);

    // The yearly part below runs once, then waits until m_bYearDone is cleared.
    if (m_bYearDone) return;
    const int year = m_nYear;

    // The stage's years have run out: its time-out is told when it fires,
    // even where the campaign's own course already leads to its stage.
    int target = 0;
    if (StageTimeoutTarget(target)) {
        switch (m_nStage) {
        case 0:
        case 1: QueueIfNew(49); break;
        case 2:
            if (!IsShown(50) && !IsPending(50) && !IsShown(51) && !IsPending(51) && !IsShown(48) && !IsPending(48))
                Queue(target == 10 ? 50 : 51);
            break;
        case 3:
            QueueIfNew(52);
            QueueIfNew(11);
            break;
        case 4: QueueIfNew(53); break;
        case 5: QueueIfNew(54); break;
        case 6: QueueIfNew(55); break;
        case 7: QueueIfNew(56); break;
        }
    }
    // The body double.
    if (year >= 1560 && year <= 1570 && !(m_nFallenMask & 16) && !IsShown(3) && !IsPending(34))
        if (CountedRand() % 100 + 1 < 11) Queue(3);
    // m_nEvent5Year is set to three years after the yes answer to event 4. Applying event 5 clears
    // flag 16, so the event is not asked for again.
    if (year >= m_nEvent5Year && (m_nStoryFlags & 16)) QueueIfNew(5);
    // Queue is used here without a check. It is reached once per year through m_bYearDone, and the
    // default of 100000 never matches. Event 8 sets m_nEvent9Year, so 9 follows one year after it
    // and 10 two years after.
    if (year == m_nEvent9Year) Queue(9);
    if (year == m_nEvent9Year + 1) Queue(10);
    // Karsin's leader may die of age.
    if (year >= 1575 && !(m_nFallenMask & 64) && m_nStage != 1 && m_nStage != 2 && m_nStage != 3 && m_nStage != 10 &&
        !IsPending(32) && !IsPending(6) && !IsPending(62))
        if (RandomRange(1, 100, -1) < 16) Queue(6);
    // Zem's leader may be struck down at Honoji.
    if (year >= 1580 && year <= 1584 && !(m_nFallenMask & 8) && !IsPending(35) && !IsPending(24) &&
        !IsPending(60) && m_nStage != 8 && m_nStage != 9 && m_nStage != 12)
        if (RandomRange(1, 100, -1) < 26) Queue(24);
    // Two years after Karsin's leader died his heir asks for help.
    if (m_nFallenMask & 64) {
        const CPerson* karsin = FindLeader(2);
        // value2 holds the year MarkPersonDead recorded, so the heir asks two years after the
        // death. It also requires event 6 shown, clan bit 1 set and bit 3 clear.
        if (karsin && year == karsin->value2 + 2 && IsShown(6) && (m_nClanFlags & 2) && !(m_nClanFlags & 8) &&
            !IsPending(7))
            Queue(7);
    }
    // Zem's rise, year by year from the end year.
    if (IsFlagSet(5) && !IsPending(60)) {
        const bool allied = (m_nClanFlags & (1 << 15)) != 0;
        // Example: with end year 1575, year 1577 is case 2 and queues 16 if allied (clan bit 15,
        // set by yes to event 12) and 17 otherwise.
        switch (year - m_nEndYear) {
        case 0: Queue(m_nStage == 6 ? 12 : 13); break;
        case 1: Queue(allied ? 14 : 15); break;
        case 2: Queue(allied ? 16 : 17); break;
        case 3: Queue(allied ? 18 : 19); break;
        case 4: Queue(allied ? 20 : 21); break;
        case 5: Queue(allied ? 22 : 23); break;
        }
    }
    // After Osaka changes owner, UpdateClanPresence brings the presence bits up to date with the
    // new holder.
    if (year == 1560) {
        SetOwner("Osaka", Slot(7));
        UpdateClanPresence();
    }
    if (year == 1543) Queue(27);
    if (year == 1549) Queue(28);
    m_bYearDone = 1;
}

int CCampaign::PopPendingEvent() {
    RunEventPass();
    // A number that is no story event (a saved game written elsewhere, or
    // damaged) is dropped: at the head it would read as "none pending" and
    // hold back every event behind it.
    for (POSITION pos = m_lstPendingEvents.GetHeadPosition(); pos;) {
        POSITION at = pos;
        const DWORD event = m_lstPendingEvents.GetNext(pos);
        if (event < 1 || event > kLastStoryEvent) m_lstPendingEvents.RemoveAt(at);
    }
    // The head is only read here. It leaves the list when ApplyEvent or ApplyChoiceEvent calls
    // RecordShown.
    return m_lstPendingEvents.IsEmpty() ? 0 : int(m_lstPendingEvents.GetHead());
}

BOOL CCampaign::QueueStageEvents() {
    struct Warning {
        int stage, year, event;
    };
    static const Warning kWarnings[] = {{1, 1549, 40}, {2, 1560, 41}, {3, 1565, 42}, {4, 1572, 43},
                                        {5, 1572, 44}, {6, 1587, 45}, {7, 1592, 46}, {8, 1597, 47}};
    // The table is scanned in order and at most one warning is queued per call. A warning is
    // skipped once it has been shown.
    for (const Warning& w : kWarnings) {
        if (m_nStage != w.stage || m_nYear < w.year || IsShown(w.event)) continue;
        Queue(w.event);
        return TRUE;
    }
    return FALSE;
}

void CCampaign::MarkPersonDead(const char* name) {
    static const struct {
        const char* name;
        int bit;
    } kClans[] = {{"Emperor", 11}, {"Ruel", 8}, {"Feyrond", 9}, {"Warrior Monks", 10}};
    // These four names set fallen bits 8..11 only and touch no person.
    for (const auto& c : kClans) {
        if (std::strcmp(name, c.name) == 0) {
            m_nFallenMask |= 1 << c.bit;
            return;
        }
    }
    for (int k = 1; k <= 8; ++k) {
        if (std::strcmp(name, kLeaderNames[k]) != 0) continue;
        m_nFallenMask |= 1 << FallenBitOf(k);
        CPerson* p = FindLeader(k);
        // Only a living leader is changed, so a death year recorded earlier is kept.
        if (p && p->alive) {
            p->alive = 0;
            p->value2 = m_nYear;
        }
        return;
    }
}

void CCampaign::ScaleExperience(int clan, double factor, int mask) {
    if (m_pPersons) m_pPersons->ApplyBattleResult(factor, clan, mask);
}

void CCampaign::ScaleTroops(int clan, double units, double horses, double rifles) {
    if (m_pPersons == nullptr) return;
    // The three factors go to ApplyFactorC, ApplyFactorB and ApplyFactorA in that order, for all
    // the clan's generals (-1).
    m_pPersons->ApplyFactorC(units, clan, -1);
    m_pPersons->ApplyFactorB(horses, clan, -1);
    m_pPersons->ApplyFactorA(rifles, clan, -1);
}

void CCampaign::ApplyEvent(int event) {
    // The event is recorded first, so it leaves the pending head even when its case below does
    // nothing.
    RecordShown(event);
    switch (event) {
    case 5:
        // Clearing flag 16 stops the yearly pass from asking for event 5 again.
        m_nStoryFlags = (m_nStoryFlags & ~16) | 32;
        ScaleExperience(1, 0.75, 521);
        break;
    case 6:
        MarkPersonDead(kLeaderNames[2]);
        ScaleExperience(2, 0.9, 521);
        break;
    case 10: {
        SetOwner("Hamamatsu", Slot(6));
        SetOwner("Okazaki", Slot(6));
        CCastle* okazaki = FindCastle("Okazaki");
        if (CCastle* sunpu = FindCastle("Sunpu"); okazaki && sunpu) {
            for (int32_t CCastleEconomy::*stock : {&CCastleEconomy::horses, &CCastleEconomy::rifles,
                                                   &CCastleEconomy::units}) {
                // Integer halving leaves Sunpu the larger part. For example, 7 horses move 3 to
                // Okazaki and leave 4 at Sunpu.
                const int32_t half = sunpu->economy.*stock / 2;
                sunpu->economy.*stock -= half;
                okazaki->economy.*stock += half;
            }
        }
        if (okazaki) {
            // After the transfer Okazaki also gains fixed stocks: 80 rifles, 120 horses and 800
            // units.
            CCastleEconomy::AddStock(okazaki->economy.rifles, 80);
            CCastleEconomy::AddStock(okazaki->economy.horses, 120);
            CCastleEconomy::AddStock(okazaki->economy.units, 800);
        }
        ScaleTroops(3, 0.6, 0.35, 0.25);
        MarkPersonDead(kLeaderNames[3]);
        UpdateClanPresence();
        break;
    }
    case 13: m_nClanFlags |= 1 << 16; break;
    case 14:
    case 15: ScaleTroops(5, 0.9, 0.9, 0.9); break;
    case 16:
    case 17:
        SetOwner("Ruel Castle", Slot(5));
        ScaleTroops(5, 0.9, 0.85, 0.85);
        UpdateClanPresence();
        break;
    case 18:
    case 19:
        SetOwner("Azuchi", Slot(5));
        ScaleExperience(1, 0.8, 1);
        ScaleTroops(5, 0.85, 0.85, 0.85);
        UpdateClanPresence();
        break;
    case 20:
    case 21:
        SetOwner("Kyoto", Slot(5));
        ScaleExperience(1, 0.8, 1);
        ScaleExperience(1, 1.5, 16);
        ScaleTroops(5, 0.8, 0.8, 0.8);
        UpdateClanPresence();
        break;
    case 22:
    case 23:
        SetOwner("Warrior Monk Castle", Slot(5));
        ScaleTroops(5, 0.85, 0.85, 0.85);
        UpdateClanPresence();
        break;
    case 24:
        MarkPersonDead(kLeaderNames[5]);
        ScaleExperience(5, 0.6, 528);
        if (CCastle* gifu = FindCastle("Gifu")) {
            // Each stock is scaled and truncated, so 1000 units become 700.
            gifu->economy.units = int32_t(gifu->economy.units * 0.7);
            gifu->economy.horses = int32_t(gifu->economy.horses * 0.6);
            gifu->economy.rifles = int32_t(gifu->economy.rifles * 0.6);
        }
        ScaleTroops(5, 0.7, 0.7, 0.7);
        break;
    case 28: m_bEconomyFlag = 1; break;
    case 32:
    case 33:
    case 35:
    case 37: {
        // Event 32 kills the leader of clan 2, 33 of clan 6, 35 of clan 5 and 37 of clan 7. Each
        // also costs the player's generals a tenth of their experience.
        const int index = event == 32 ? 2 : event == 33 ? 6 : event == 35 ? 5 : 7;
        MarkPersonDead(kLeaderNames[index]);
        ScaleExperience(1, 0.9, -1);
        break;
    }
    case 34:
        MarkPersonDead(kLeaderNames[1]);
        ScaleExperience(1, 0.85, -1);
        break;
    case 39:
        MarkPersonDead(kLeaderNames[4]);
        ScaleExperience(1, 0.85, -1);
        break;
    case 36:
    case 63: MarkPersonDead(kLeaderNames[8]); break;
    case 38:
    case 58: MarkPersonDead(kLeaderNames[3]); break;
    case 49:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 55:
    // The time-out events 49..56 all set m_bStageJump and nothing else.
    case 56: m_bStageJump = 1; break;
    case 57: MarkPersonDead(kLeaderNames[4]); break;
    case 59: MarkPersonDead(kLeaderNames[7]); break;
    case 60: MarkPersonDead(kLeaderNames[5]); break;
    case 61: MarkPersonDead(kLeaderNames[6]); break;
    case 62: MarkPersonDead(kLeaderNames[2]); break;
    case 64: MarkPersonDead("Ruel"); break;
    case 65: MarkPersonDead("Feyrond"); break;
    case 66: MarkPersonDead("Warrior Monks"); break;
    case 67: MarkPersonDead("Emperor"); break;
    default: break;
    }
}

void CCampaign::ApplyChoiceEvent(int event, BOOL yes) {
    RecordShown(event);
    switch (event) {
    case 1:
        if (yes) {
            m_nStoryFlags |= 2;
            ScaleExperience(1, 0.9, 528);
        } else {
            QueueIfNew(11);
        }
        break;
    case 2:
        if (yes) {
            // The player's side gains 300 units at the castle FindLinked returns for 1. If no
            // castles are linked, nothing is added.
            if (CCastle* home = m_pCastles ? m_pCastles->FindLinked(1) : nullptr)
                CCastleEconomy::AddStock(home->economy.units, 300);
            ScaleExperience(1, 0.85, 384);
        } else {
            if (CPerson* consort = FindPerson(kConsortName)) {
                consort->alive = 0;
                // The consort is marked dead with value2 -1 instead of a year.
                consort->value2 = -1;
            }
            if (CCastle* home = m_pCastles ? m_pCastles->FindLinked(8) : nullptr)
                CCastleEconomy::AddStock(home->economy.units, 600);
        }
        break;
    case 3:
        if (!yes) m_nStoryFlags |= 8;
        break;
    case 4:
        MarkPersonDead(kLeaderNames[1]);
        if (yes) {
            m_nStoryFlags |= 16;
            // This sets up the yearly check that queues event 5 three years on.
            m_nEvent5Year = m_nYear + 3;
        }
        break;
    case 7:
        m_nClanFlags |= 1 << 14;
        ScaleTroops(2, 0.85, 0.85, 0.85);
        // Clearing bit 1 and setting bit 3 makes the check for event 7 in RunEventPass fail from
        // now on, so the request is not asked again.
        m_nClanFlags = (m_nClanFlags & ~2) | 8 | (1 << 13);
        break;
    case 8:
        // Event 9 follows next year and event 10 the year after, whatever the answer.
        m_nEvent9Year = m_nYear + 1;
        if (yes) m_nClanFlags |= 3;
        break;
    case 11:
        if (!yes) break;
        m_nClanFlags = (m_nClanFlags & ~3) | 4 | (1 << 12) | (1 << 13);
        ScaleExperience(1, 0.85, 264);
        // Event 30 is queued only while the heir lives; applying it then marks the heir dead in
        // the current year.
        if (const CPerson* heir = FindPerson(kPlayerHeirName); heir && heir->alive) Queue(30);
        break;
    case 12:
        if (yes) {
            m_nClanFlags |= (1 << 6) | (1 << 7) | (1 << 8) | (1 << 9) | (1 << 15);
            ScaleExperience(1, 1.1, 280);
        } else {
            ScaleExperience(1, 0.85, 280);
        }
        break;
    case 25:
        MarkPersonDead(kLeaderNames[4]);
        if (yes) m_nClanFlags |= 2;
        break;
    case 26:
        if (yes) m_nClanFlags |= 2;
        break;
    case 30:
        if (CPerson* heir = FindPerson(kPlayerHeirName)) {
            heir->alive = 0;
            heir->value2 = m_nYear;
        }
        break;
    default: break;
    }
}
