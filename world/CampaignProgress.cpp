// The campaign's chain of stages: which battle follows the last one, when a
// stage's years run out, and the castles a battle or a new stage moves.
#include <algorithm>

#include "world/Campaign.h"
#include "world/Castle.h"

namespace {

// A decision of the table: a battle of the same stage, or the start of a
// stage (kStart + stage); 0 for a battle the table does not list.
constexpr int kStart = 1000;
// Stage decisions are offset by 1000 so they never collide with a battle number; DecideNextBattle
// subtracts kStart again and asks GetStageStart for that stage's first battle.
constexpr int Start(int stage) { return kStart + stage; }

// Clan flag bit 0: the alliance with Dorneth stands. Story flag bit 1: the
// attack on Echigo was accepted.
struct Flags {
    bool dornethAlliance, echigoAccepted;
    int year;
};

// Returns the next battle of the same stage, Start(stage) for a stage change, or 0 when the stage
// or battle has no row, as for stage 13 and the endings. Battles listed with a plain number lead
// on whatever the result; pick(w, l) takes w on a win.
int NextInStage(int stage, int battle, bool won, const Flags& f) {
    auto pick = [won](int w, int l) { return won ? w : l; };
    switch (stage) {
    case 1:
        switch (battle) {
        // A loss at battle 9 is fought again until 1543; from then on it opens stage 10.
        case 9: return pick(10, f.year < 1543 ? 9 : Start(10));
        case 10: return pick(11, 9);
        case 11: return pick(12, 11);
        case 12: return pick(Start(2), 11);
        }
        break;
    case 2:
        switch (battle) {
        case 15: return 16;
        case 16: return 19;
        case 17: return pick(18, 17);
        case 18: return pick(20, 17);
        // A win here goes on to battle 17 only while the Dorneth alliance stands; otherwise it
        // leaves for stage 4.
        case 19: return pick(f.dornethAlliance ? 17 : Start(4), 15);
        case 20:
            // The Echigo choice outranks the alliance: a win with both flags set opens stage 3,
            // with only the alliance stage 5, with neither stage 4.
            return pick(f.echigoAccepted ? Start(3) : f.dornethAlliance ? Start(5) : Start(4), 17);
        }
        break;
    case 3:
        switch (battle) {
        case 21: return pick(22, 21);
        case 22: return pick(23, 21);
        case 23: return pick(f.dornethAlliance ? Start(5) : Start(4), 22);
        }
        break;
    case 4:
        switch (battle) {
        case 24: return pick(28, 24);
        case 25: return pick(29, 26);
        case 26: return 27;
        case 27: return 29;
        case 28: return pick(25, 24);
        case 29: return pick(30, 29);
        case 30: return pick(Start(6), 30);
        }
        break;
    case 5:
        switch (battle) {
        case 32: return pick(33, 35);
        case 33: return pick(34, 35);
        case 34: return pick(37, 35);
        case 35: return pick(36, Start(11));
        case 36:
        case 40: return pick(37, 35);
        case 37:
        case 39: return pick(38, 40);
        case 38: return pick(Start(6), 39);
        }
        break;
    case 6:
        switch (battle) {
        case 41: return pick(42, Start(7));
        case 42:
        case 45: return pick(43, 41);
        case 43: return pick(44, 45);
        case 44: return pick(Start(8), 43);
        }
        break;
    case 7:
        switch (battle) {
        case 24: return pick(36, Start(11));
        case 36: return pick(37, 40);
        case 37:
        case 39: return pick(38, 40);
        case 38:
        // A win at either battle leaves for stage 6 before 1586 and for stage 23 from then on.
        case 47: return pick(f.year < 1586 ? Start(6) : Start(23), 39);
        case 40: return pick(37, 24);
        case 46: return pick(47, 39);
        }
        break;
    case 8:
        switch (battle) {
        case 48: return pick(49, 48);
        case 49: return pick(50, 48);
        case 50: return pick(55, 50);
        case 51: return pick(Start(16), 55);
        case 53:
        case 54: return pick(51, 55);
        // The year's parity picks the next battle: a win in 1570 leads to 54, in 1571 to 53.
        case 55: return pick(f.year % 2 == 0 ? 54 : 53, 55);
        }
        break;
    case 9:
        switch (battle) {
        case 52: return pick(Start(17), 53);
        case 53: return pick(Start(12), Start(18));
        }
        break;
    case 10:
        switch (battle) {
        // Before 1548 a win in this stage leads back to stage 1; later a win at 13 opens stage 21
        // and a win at 14 goes on to battle 13.
        case 13: return pick(f.year < 1548 ? Start(1) : Start(21), 14);
        case 14: return pick(f.year < 1548 ? Start(1) : 13, Start(19));
        }
        break;
    case 11:
        switch (battle) {
        case 13: return pick(Start(22), 14);
        case 14: return pick(13, Start(20));
        }
        break;
    case 12:
        if (battle == 54) return pick(Start(14), Start(15));
        break;
    }
    return 0;
}

}  // namespace

void CCampaign::GetStageStart(int stage, CNextEvent& out) {
    // First battle of stages 0 to 12; stage 0 has none, and stages 10 and 11 both open at battle
    // 13. Ending stages open at battle 1 and every other stage at 0.
    static const int kFirst[13] = {0, 9, 15, 21, 24, 32, 41, 46, 48, 52, 13, 13, 54};
    out.stage = stage;
    if (stage >= 0 && stage <= 12) out.battle = kFirst[stage];
    else if (stage >= kFirstEndStage && stage <= kLastEndStage) out.battle = 1;
    else out.battle = 0;
}

// Uses the battle FindFirstOpen gives and NextInStage; falls back to a stage start when there is
// none or m_bStageJump is set (stage 0 then reads as 1), or when that battle belongs to another
// stage than m_nStage.
void CCampaign::DecideNextBattle(CNextEvent& out) const {
    const CBattle* b = m_lstHistory.FindFirstOpen();
    if (b == nullptr || m_bStageJump) {
        GetStageStart(m_nStage == 0 ? 1 : m_nStage, out);
        return;
    }
    if (b->stage != m_nStage) {
        GetStageStart(m_nStage, out);
        return;
    }
    Flags f{(m_nClanFlags & 1) != 0, (m_nStoryFlags & 2) != 0, m_nYear};
    // flagB set means the battle was won; CreateStageBattle sets it from the first summary.
    int next = NextInStage(b->stage, b->battleId, b->flagB != 0, f);
    if (next >= kStart) {
        GetStageStart(next - kStart, out);
    } else if (next > 0) {
        out.stage = b->stage;
        out.battle = next;
    } else {
        // A battle without a row yields battle 0, in stage 1 when it came from stage 1 and in
        // stage 0 otherwise.
        out.battle = 0;
        out.stage = b->stage == 1 ? 1 : 0;
    }
}

// Reports whether the current stage's time is up and which stage follows. target is only to be
// read on TRUE: stage 2 before 1564 and stages outside 0 to 8 leave it unwritten.
BOOL CCampaign::StageTimeoutTarget(int& target) const {
    const bool alliance = (m_nClanFlags & 1) != 0;
    const CBattle* last = m_lstHistory.FindFirstOpen();
    switch (m_nStage) {
    case 0:
    case 1:
        target = 10;
        return m_nYear >= 1553;
    case 2: {
        if (m_nYear < 1564) return FALSE;
        // Past the first battles and not beaten at Katsurao: on to the next
        // invasion; otherwise the enemy comes to Kai. Without a battle of
        // its own the stage never began, and the enemy comes.
        bool onward = m_nBattleStage == 2 && last != nullptr && last->battleId != 15 && last->battleId != 16 &&
                      !(last->battleId == 19 && !last->flagB);
        target = onward ? (alliance ? 5 : 4) : 10;
        return TRUE;
    }
    case 3: {
        target = alliance ? 5 : 4;
        if (m_nYear >= 1569) return TRUE;
        // Before 1569 the stage ends early only when the open battle is stage 3 battle 21, lost,
        // and CountByKeys reports at least three entries for that pair.
        return last != nullptr && last->stage == 3 && last->battleId == 21 && !last->flagB &&
               m_lstHistory.CountByKeys(3, 21) >= 3;
    }
    case 4:
    case 5:
        target = 11;
        return m_nYear >= 1576;
    case 6:
        target = 7;
        return m_nYear >= 1591;
    case 7:
        target = 11;
        return m_nYear >= 1596;
    case 8:
        target = 14;
        return m_nYear >= 1601;
    }
    return FALSE;
}

// TRUE only when a time-out overrides the ordinary choice. In stage 1 in 1553 with the ordinary
// next battle still in stage 1, target 10 differs, so out becomes stage 10 battle 13; an ordinary
// choice already in the target stage stands and gives FALSE.
BOOL CCampaign::GetNextEvent(CNextEvent& out, BOOL checkTimeouts) const {
    int target;
    if (checkTimeouts && StageTimeoutTarget(target)) {
        CNextEvent ordinary;
        DecideNextBattle(ordinary);
        if (ordinary.stage != target) {
            GetStageStart(target, out);
            return TRUE;
        }
        out = ordinary;
        return FALSE;
    }
    DecideNextBattle(out);
    return FALSE;
}

CBattle* CCampaign::StartNextBattle() {
    CNextEvent next;
    GetNextEvent(next, TRUE);
    // The catalogue is keyed battle first, then stage. An unlisted pair returns null and leaves
    // the current battle unchanged.
    CBattle* b = m_lstCatalogue.FindByKeys(next.battle, next.stage);
    if (b == nullptr) return nullptr;
    // The defence of Kai early on is fought against whichever northern clan
    // still stands.
    if (next.stage == 10) b->sideClan[1] = IsFlagSet(8) ? Slot(8) : Slot(2);
    SetCurrentBattle(b);
    return b;
}

BOOL CCampaign::IsStageOver() const {
    // Battle 1 is the number GetStageStart gives every ending stage, so sitting on one or heading
    // to one counts as over.
    if (m_nBattle == 1) return TRUE;
    CNextEvent next;
    GetNextEvent(next, TRUE);
    return next.battle == 1;
}

BOOL CCampaign::IsSpecialEventPending() const {
    if (m_nBattle == 1) return FALSE;
    CNextEvent next;
    GetNextEvent(next, TRUE);
    if (next.stage == 14 || next.stage == 16 || next.stage == 17) return TRUE;
    // Stage 24 counts only when the list's tail, the last recorded battle, was won; this can
    // differ from the open battle DecideNextBattle uses.
    if (next.stage == 24) return !m_lstHistory.IsEmpty() && static_cast<CBattle*>(m_lstHistory.GetTail())->flagB;
    return FALSE;
}

BOOL CCampaign::IsStageStarted(int stage) const {
    CNextEvent first;
    GetStageStart(stage, first);
    return HasBattle(first.stage, first.battle);
}

BOOL CCampaign::CreateStageBattle(const CBattleSummary& first, const CBattleSummary& second, int firstSide,
                                  int secondSide) {
    // Both sides are clamped to 0 or 1; if they end up equal, the second summary overwrites the
    // first.
    firstSide = std::clamp(firstSide, 0, 1);
    secondSide = std::clamp(secondSide, 0, 1);
    CBattle* b = new CBattle;
    b->number = m_lstHistory.GetMaxNumber() + 1;
    b->battleId = m_nBattle;
    b->stage = m_nBattleStage;
    b->flagB = first.won ? 1 : 0;
    b->flagA = 1;
    b->sideRecord[firstSide].Assign(first.record);
    b->sideValue[firstSide] = first.figure;
    b->sideRecord[secondSide].Assign(second.record);
    b->sideValue[secondSide] = second.figure;
    m_lstHistory.AddTail(b);
    // An enemy attack (stage 13) leaves a pending stage jump in place; any other battle clears it,
    // so DecideNextBattle goes back to the table.
    if (m_nBattleStage != 13) m_bStageJump = 0;
    SetUpStageCastles(first.won);
    return UpdateClanPresence();
}

// ---- Castle hand-overs

CCastle* CCampaign::FindCastle(const char* name) const { return m_pCastles ? m_pCastles->FindByName(name) : nullptr; }

bool CCampaign::IsOwnedBy(const CCastle* c, int slot) const {
    // A clan missing from the world has slot -1, which no castle matches,
    // even one whose owner is -1.
    return c != nullptr && Slot(slot) != -1 && c->owner == Slot(slot);
}

// Keeps a quarter of the stocks, clears the home flag unless the castle is Kai, and gives it to
// slot 1; an unknown name or missing slot 1 changes nothing.
void CCampaign::GiveCastleToVelmor(const char* name) {
    CCastle* c = FindCastle(name);
    if (c == nullptr || Slot(1) == -1) return;
    c->ScaleFigures(0.25);
    if (c->isHome && c->name != "Kai") c->isHome = 0;
    c->owner = Slot(1);
}

// Takes a slot index, not a clan id, and leaves the home flag alone.
void CCampaign::GiveCastle(const char* name, int slot) {
    CCastle* c = FindCastle(name);
    if (c == nullptr || Slot(slot) == -1) return;
    c->ScaleFigures(0.25);
    c->owner = Slot(slot);
}

// Takes a clan id already resolved through Slot. Keeps three quarters of the stocks and clears the
// home flag except for the two seats below.
void CCampaign::AssignCastle(CCastle* c, int clanId) {
    if (clanId == -1) return;  // a missing clan takes no castle
    c->ScaleFigures(0.75);
    // Wenmarch keeps its seat at Okazaki and Sabe at Osaka.
    const bool seat = (clanId == Slot(6) && c->name == "Okazaki") || (clanId == Slot(7) && c->name == "Osaka");
    c->isHome = seat ? 1 : 0;
    c->owner = clanId;
}

void CCampaign::AssignCastle(const char* name, int clanId) {
    if (CCastle* c = FindCastle(name)) AssignCastle(c, clanId);
}

void CCampaign::SetOwner(const char* name, int clanId) {
    if (CCastle* c = FindCastle(name); c && clanId != -1) c->owner = clanId;
}

// Castle changes for the battle just recorded, read from m_nBattleStage and m_nBattle; claim hands
// each named castle to slot 1.
void CCampaign::SetUpStageCastles(BOOL won) {
    const int battle = m_nBattle;
    auto claim = [this](std::initializer_list<const char*> names) {
        for (const char* n : names) GiveCastleToVelmor(n);
    };
    switch (m_nBattleStage) {
    case 1:
        if (won && battle == 10) claim({"Uehara"});
        if (won && battle == 12) claim({"Merrowby"});
        break;
    case 2:
        if (won && battle == 19) claim({"Katsurao"});
        if (won && battle == 20) claim({"Iiyamajo"});
        break;
    case 3:
        if (won && battle == 22) claim({"Totsusaka"});
        if (won && battle == 23) claim({"Kasugayamajo"});
        if (!won && battle == 23) GiveCastle("Totsusaka", 2);
        break;
    case 4:
        if (!won) break;
        if (battle == 28) claim({"Hanazawa"});
        if (battle == 30) claim({"Hollendane"});
        if (battle == 29) claim({"Sunpu"});
        if (battle == 25) claim({"Brenmoor", "Fukazawajo"});
        if (battle == 27) claim({"Fukazawajo"});
        break;
    case 5:
        if (won) {
            // These wins give the castle to slot 6 outright, stocks and home flag untouched.
            if (battle == 32) SetOwner("Hollendane", Slot(6));
            if (battle == 33) SetOwner("Sunpu", Slot(6));
            if (battle == 34 || battle == 36) claim({"Hanazawa"});
            if (battle == 38) claim({"Hollendane"});
            if (battle == 37) claim({"Sunpu"});
        } else if (battle == 32 || battle == 33 || battle == 34) {
            // A loss at any of the first three battles hands all three castles to slot 6 at three
            // quarters of their stocks.
            for (const char* n : {"Hollendane", "Sunpu", "Hanazawa"}) AssignCastle(n, Slot(6));
        }
        break;
    case 6:
        if (won && battle == 42) claim({"Hamamatsu"});
        if (won && battle == 44) claim({"Okazaki"});
        if (!won && battle == 45) GiveCastle("Hamamatsu", 6);
        break;
    case 7:
        if (won) {
            if (battle == 38) claim({"Hollendane"});
            if (battle == 36) claim({"Hanazawa"});
            if (battle == 37) claim({"Sunpu"});
        } else {
            if (battle == 46 || battle == 47) GiveCastle("Hollendane", 6);
            if (battle == 40) GiveCastle("Hanazawa", 6);
            if (battle == 39) GiveCastle("Sunpu", 6);
        }
        break;
    case 8:
        if (!won) break;
        if (battle == 49) claim({"Nagashima"});
        if (battle == 50) {
            claim({"Gifu"});
            // Zem's conquests in the west go over to Sabe.
            for (const char* n : {"Warrior Monk Castle", "Azuchi", "Ruel Castle", "Kyoto"}) {
                CCastle* c = FindCastle(n);
                if (IsOwnedBy(c, 5)) AssignCastle(c, Slot(7));
            }
        }
        if (battle == 51) claim({"Azuchi", "Kyoto", "Osaka"});
        break;
    case 9:
        if (!won && battle == 52)
            for (const char* n : {"Azuchi", "Kyoto", "Osaka"}) GiveCastle(n, 7);
        break;
    case 10:
        if (!won && battle == 14) GiveCastle("Iwadono", 3);
        break;
    case 11:
        if (!won && battle == 14) GiveCastle("Iwadono", 5);
        break;
    }
}

void CCampaign::GiveStageCastles(int stage) {
    auto ownedByPlayer = [this](const char* name) { return IsOwnedBy(FindCastle(name), 1); };
    switch (stage) {
    case 6: AssignCastle("Hollendane", Slot(1)); break;
    case 7:
        for (const char* n : {"Hamamatsu", "Okazaki"})
            if (ownedByPlayer(n)) AssignCastle(n, Slot(6));
        break;
    case 10:
        // Nothing moves unless slot 1 holds Uehara. Holding Merrowby too sends all four castles to
        // slot 2, whoever holds the last two; otherwise Uehara alone goes to slot 8.
        if (!ownedByPlayer("Uehara")) break;
        if (ownedByPlayer("Merrowby")) {
            for (const char* n : {"Uehara", "Merrowby", "Katsurao", "Iiyamajo"}) AssignCastle(n, Slot(2));
        } else {
            AssignCastle("Uehara", Slot(8));
        }
        break;
    case 11: {
        // The receiver depends on m_nStage at the time of the call: slot 3 from stage 4, slot 6
        // from anywhere else.
        const int to = m_nStage == 4 ? Slot(3) : Slot(6);
        for (const char* n : {"Brenmoor", "Sunpu", "Hanazawa", "Hollendane", "Fukazawajo"})
            if (ownedByPlayer(n)) AssignCastle(n, to);
        break;
    }
    default: break;
    }
}

// Wins and losses in stats[0] and stats[1] follow flagB, the first summary's result, whichever
// side is asked for; only flagA entries count.
void CCampaign::GetBattleStats(int32_t stats[9], int side) const {
    side = std::clamp(side, 0, 1);
    for (int i = 0; i < 9; ++i) stats[i] = 0;
    for (POSITION pos = m_lstHistory.GetHeadPosition(); pos;) {
        const CBattle* b = m_lstHistory.GetBattle(pos);
        if (!b->flagA) continue;
        ++stats[b->flagB ? 0 : 1];
        const CBattleRecord& r = b->sideRecord[side];
        const CBattleRecord& o = b->sideRecord[1 - side];
        stats[2] += r.c12;
        stats[3] += r.c13 + r.c14;
        stats[4] += r.GetLosses();
        stats[5] += o.GetLosses();
        stats[6] += o.c15;
        stats[7] += r.c15;
        stats[8] += b->sideValue[side];
    }
    // stats[8] becomes the integer average of the side's values: 30 and 45 over two battles give
    // 37. With no counted battles it stays 0.
    if (stats[0] + stats[1] >= 1) stats[8] /= stats[0] + stats[1];
}
