// The battle aftermath: when a rated battle's mode is left, the roster is
// tidied back to the local player's own army, its slot earns points for the
// battle, counts a win or a loss and is stored, and the player's rating
// moves against the opponent's.
// The side results it reads are those the battle filled; a battle that
// ended without filling them has them taken from the armies as they stand,
// each side's score from its army's summary.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "army/Army.h"
#include "net/NetSession.h"
#include "shell/OrvaneView.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "core/Random.h"
#include "ui/ResultFigures.h"
#include "world/Person.h"
#include "world/PlayerRating.h"
#include "world/RecordIO.h"

namespace {

// The curve of the casualty factor, as Newton's divided differences through
// its six points, computed once.
struct CasualtyCurve {
    static constexpr std::array<double, 6> kX = {0, 90, 95, 220, 310, 400};
    static constexpr std::array<double, 6> kY = {1.0, 0.15, 0.145, 0.105, 0.15, 0.15};
    std::array<double, 6> coefficients{};
    CasualtyCurve() {
        std::array<double, 6> d = kY;
        coefficients[0] = d[0];
        for (size_t level = 1; level < 6; ++level) {
            for (size_t i = 5; i >= level; --i) d[i] = (d[i] - d[i - 1]) / (kX[i] - kX[i - level]);
            coefficients[level] = d[level];
        }
    }
    double operator()(double x) const {
        double value = coefficients[5];
        for (int i = 4; i >= 0; --i) value = value * (x - kX[size_t(i)]) + coefficients[size_t(i)];
        return value;
    }
};

// Points of a won and a lost battle, before and after the commanders' share.
constexpr int kWonFirst = 200, kLostFirst = 50, kWonSecond = 150, kLostSecond = 75;
// A side this far behind loses a quarter of its score from the points.
constexpr int kRoutScore = -500;
// The share of a division's figure by arm when it has no commander.
double ArmShare(int kind) { return kind == 1 ? 1.2 : kind == 4 ? 2.5 : 1.0; }

bool UnitStands(const CUnit* u) { return !u->m_dead && !u->m_lost && !u->m_destroyed; }

// A commander who led a division of the battle is settled: marked so
// (flags[1]), and stored with his arm figures (format 11) when the game is
// saved. His placement state (value1, 1..4) moves on where its counter is
// spent: 1 becomes 3 when value14 is 0, 4 becomes 2 when value15 is 0.
// `always` moves it whatever his merit; otherwise only a marshal's (merit
// 1000 or more) moves.
void SettleCommander(CPerson* p, bool always) {
    p->flags[1] = 1;
    p->version = 11;
    if (!always && p->merit < 1000) return;
    if (p->value14 == 0 && p->value1 == 1) p->value1 = 3;
    if (p->value15 == 0 && p->value1 == 4) p->value1 = 2;
}

}  // namespace

double CasualtyFactor(int n) {
    if (n < 0) return 1.0;
    if (n > 400) return 0.15;
    static const CasualtyCurve curve;
    return curve(double(n));
}

int COrvaneView::AwardGeneral(const CSideResultEntry& entry, int score, int total, int divisor) {
    (void)total;
    double armFactor = entry.kind == 1 ? 1.5 : entry.kind == 4 ? 3.0 : 1.0;
    double value = CasualtyFactor(entry.count) * entry.count * 1.15 * armFactor;
    if (entry.flag && entry.count >= 0) value -= std::abs(score) / double(divisor > 0 ? divisor : 1) / 12.0;
    const int award = int(value);
    if (entry.commander) SpendAwardOnSkills(*entry.commander, entry.kind, award);
    return award;
}

namespace {

// One figure a level of the award moves, found alike in his working table
// and in the table he keeps.
using AwardFigure = int8_t& (*)(CTable&, int arm);

struct AwardFigures {
    static int8_t& FirstLevel(CTable& t, int) { return t.skills[0]; }
    static int8_t& ArmAttribute(CTable& t, int arm) { return t.ArmAttributeRef(arm); }
    static int8_t& Aim(CTable& t, int) { return t.traits[4]; }
    static int8_t& Leadership(CTable& t, int) { return t.traits[1]; }
    static int8_t& Protection(CTable& t, int) { return t.traits[2]; }
};

// A level is his for good: the step goes into his working table and into
// the table he keeps, from which every later set-up rebuilds the working
// one with his record's share. The kept figure stays within 0..99.
void StepFigure(CPerson& p, AwardFigure figure, int arm, int step) {
    figure(p.workTableB, arm) = int8_t(figure(p.workTableB, arm) + step);
    int8_t& kept = figure(p.baseTableB, arm);
    kept = int8_t(std::clamp(kept + step, 0, 99));
}

}  // namespace

int SpendAwardOnSkills(CPerson& commander, int kind, int points) {
    const int arm = kind >= 0 && kind <= 4 ? kind : 0;
    const int cost = std::max(1, kSkillPrices[arm] / 30);
    const CTable& skills = commander.workTableB;
    auto draw = [] {
        if (StreamIndex1 >= 0 && RandomStreams.GetAt(StreamIndex1)) return StreamRand(StreamIndex1);
        return CountedRand();
    };
    // One level on one figure of his arm, the two draws choosing which.
    auto furtherLevel = [&]() -> AwardFigure {
        const int roll = draw() % 11;
        const int coin = draw() % 2;
        if (roll < kArmAttributeRoll) return AwardFigures::ArmAttribute;
        if (arm == 2 || arm == 4) return AwardFigures::Aim;
        return coin ? AwardFigures::Protection : AwardFigures::Leadership;
    };
    if (points <= -cost) {
        const AwardFigure figure = furtherLevel();
        if (figure(commander.workTableB, arm) <= 1) return 0;
        StepFigure(commander, figure, arm, -1);
        return -1;
    }
    int levels = 0;
    // His first level rises to its cap while the points last.
    while (points >= cost && skills.skills[0] < kFirstSkillCap) {
        StepFigure(commander, AwardFigures::FirstLevel, arm, 1);
        points -= cost;
        ++levels;
    }
    for (int level = 0; level < kFurtherSkillLevels && points >= cost; ++level) {
        points -= cost;
        const AwardFigure figure = furtherLevel();
        if (figure(commander.workTableB, arm) >= 99) continue;
        StepFigure(commander, figure, arm, 1);
        ++levels;
    }
    return levels;
}

void COrvaneView::FillSideResults() {
    int live[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        CSideResult& r = SideResults[side];
        if (r.filled || !Armies[side]) continue;
        r.Clear();
        // Each division in the slot of its index (the commander's first);
        // one of an index out of range in the first free slot.
        int filled = 0;
        for (POSITION dp = Armies[side]->m_divisions.GetHeadPosition(); dp && filled < CSideResult::kSlots;) {
            const CDivision* d = Armies[side]->m_divisions.GetDivision(dp);
            int slot = d->GetIndex();
            if (slot < 0 || slot >= CSideResult::kSlots || r.slots[slot])
                slot = int(std::find(std::begin(r.slots), std::end(r.slots), nullptr) - std::begin(r.slots));
            auto* e = new CSideResultEntry;
            e->commander = d->m_general;
            e->kind = d->m_type;
            int standing = 0, saved = 0, units = 0, struckDown = 0;
            for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
                const CBattalion* b = d->m_battalions.GetBattalion(bp);
                // The battalion's leader is its first unit; its men follow.
                // Each counts as the battle's books have him: kept, lost or
                // fled (those who withdrew in good order are kept).
                int bSaved = 0, bUnits = 0, runs[3] = {0, 0, 0};
                bool leaderLost = false;
                for (POSITION up = b->m_units.GetHeadPosition(); up;) {
                    const CUnit* u = b->m_units.GetUnit(up);
                    const CUnit::Fate fate = u->GetBookedFate();
                    if (bUnits > 0) ++runs[int(fate)];
                    else leaderLost = fate != CUnit::Fate::Kept;
                    ++bUnits;
                    standing += UnitStands(u);
                    bSaved += fate == CUnit::Fate::Kept;
                }
                units += bUnits;
                saved += bSaved;
                struckDown += b->m_kills + b->m_routs;
                if (e->battalions < 4) {
                    CBattalionResult& br = e->battalion[e->battalions++];
                    br.commander = b->m_general;
                    br.kind = b->GetBattType();
                    // Lost when no man of it is left to the division.
                    br.lost = bSaved == 0;
                    br.leaderLost = leaderLost;
                    std::copy(std::begin(runs), std::end(runs), std::begin(br.runs));
                    br.flagsTaken = b->m_record.c12;
                    br.headsTaken[0] = b->m_officerKills;
                    br.headsTaken[1] = b->m_generalKills + b->m_marshallKills;
                }
            }
            // A division is lost when the books leave it no man: every one
            // fell or got away for good. One that marched off the field is
            // not lost.
            // Its casualty figure: the enemy its units struck down (killed
            // or put to flight) less the men it lost, on its commander's
            // scale of troops, so a division that gave more than it took
            // earns its commander his award. One that neither struck nor
            // lost a man kept out of the fight: its commander is docked his
            // share of the army's score.
            e->menLost = units - saved;
            e->count = (struckDown - e->menLost) * kTroopsPerMan;
            e->flag = struckDown == 0 && e->menLost == 0 ? 1 : 0;
            e->lost = saved == 0;
            live[side] += standing;
            r.slots[slot] = e;
            ++filled;
        }
        r.divisor = filled > 0 ? filled : 1;
    }
    for (int side = 0; side < 2; ++side) {
        CSideResult& r = SideResults[side];
        if (r.filled || !Armies[side]) continue;
        const CArmy* own = Armies[side];
        const CArmy* other = Armies[1 - side];
        // The side's score is the one its army's summary takes.
        r.score = own->GetStatusScore();
        bool otherOut = !other || !other->m_active;
        r.won = own->m_active && (otherOut || live[side] > live[1 - side]);
        r.filled = 1;
    }
}

bool COrvaneView::BattleFoughtToItsEnd() const {
    for (const IViewArmy* army : {BattleArmies[0], BattleArmies[1]})
        if (army && !army->IsInBattle()) return true;
    return false;
}

void COrvaneView::GatherBattleStatus() {
    ResetStatusSummaries();
    FillStatusSummaries();
    FillSideResults();
}

void COrvaneView::BookBattleOnGenerals() {
    COrvaneDoc* doc = GetDocument();
    const int year = doc ? doc->GetCurrentYear() : 0;
    for (int side = 0; side < 2; ++side)
        if (Armies[side]) StatusSummaries[side].Propagate(year);
}

bool COrvaneView::ComputeBattleAftermath() {
    COrvaneDoc* doc = GetDocument();
    if (!doc) return false;
    FillSideResults();
    const int s = LocalSide >= 0 && LocalSide <= 1 ? LocalSide : 0;
    if (!SideResults[s].filled) return false;  // no battle was fought
    // A tournament battle is the tournament's: no army slot of the player
    // is touched. One given up through the options (the player goes to the
    // menu) is not recorded, as a campaign battle is not.
    if (TournamentResults()) {
        if (RequestedMode == MODE_AFTER_BATTLE) {
            BookBattleOnGenerals();
            RecordTournamentBattle();
        }
        return false;
    }
    // A campaign battle is the campaign's: its results go into the
    // campaign's history and generals, never into an army slot. A battle
    // given up through the options (the player goes to the menu) is not
    // recorded: the campaign it belonged to is left.
    if (PlayKind == 2) {
        if (RequestedMode == MODE_AFTER_BATTLE) {
            BookBattleOnGenerals();
            RecordCampaignBattle();
        }
        return false;
    }
    // Only a rated battle, one against another player, moves the record:
    // a single battle against the computer leaves every army slot, its file,
    // the wins, the losses and the rating as they were, and its generals'
    // records with them.
    if (!NetBattleCounted) return false;
    BookBattleOnGenerals();
    return true;
}

void COrvaneView::SettleRatedBattle() {
    COrvaneDoc* doc = GetDocument();
    if (!doc) return;
    const int s = LocalSide >= 0 && LocalSide <= 1 ? LocalSide : 0;
    if (!SideResults[s].filled) return;
    const bool won = SideResults[s].won != 0;

    // The world held both armies for the battle: the player's own generals
    // alone are his army's and go into its slot. A joining player's stood
    // above the host's ids since the exchange; they take their own again.
    PruneRosterArmies();
    RebuildCommandTree(-1);
    if (!NetSession || !NetSession->m_bIsHost) ShiftGeneralIds(-kClientIdShift, -1, kClientIdShift, 2 * kClientIdShift);
    RebuildCommandTree(-1);

    // The roster's army the player fought with earns the battle's points;
    // without one no slot is touched.
    CGameInfoRecord* slot = PickedArmy >= 0 && PickedArmy <= 4 ? doc->GetCurrentPlayerSlot(PickedArmy) : nullptr;
    if (slot && !SettleArmySlot(*slot, PickedArmy, s, won)) {
        // The slot's game could not be saved: the record and the ratings
        // stay as they were, the army's tree as the world now holds it.
        RebuildCommandTree(-1);
        return;
    }
    RecordRatedResult(s, won);
    RebuildCommandTree(-1);
}

BOOL COrvaneView::SettleArmySlot(CGameInfoRecord& slot, int slotIndex, int s, bool won) {
    COrvaneDoc* doc = GetDocument();
    const CSideResult& result = SideResults[s];

    const BOOL settled = UpdateGenerals(s);
    if (!settled) RebuildCommandTree(-1);
    // Held to the slot's range from the start: a slot near its end adds
    // nothing that could overflow, however the battle went.
    int points = ClampArmyPoints(int64_t(slot.PointsB) + (won ? kWonFirst : kLostFirst));
    if (!settled) {
        if (result.score > kRoutScore) {
            int gained = 0, taken = 0;
            for (const CSideResultEntry* e : result.slots) {
                if (!e) continue;
                if (e->commander) {
                    SettleCommander(e->commander, true);
                    int d = AwardGeneral(*e, result.score, taken + points, result.divisor);
                    (d < 0 ? taken : gained) += d;
                } else {
                    double f = e->count < 0 ? 1.0 : 1.6;
                    gained += int(CasualtyFactor(e->count) * e->count * ArmShare(e->kind) * f);
                }
            }
            points = ClampArmyPoints(int64_t(points) + taken + gained);
        } else {
            points = ClampArmyPoints(int64_t(points) + CountFromFigure(result.score * 0.25));
            for (const CSideResultEntry* e : result.slots)
                if (e && e->commander) SettleCommander(e->commander, false);
        }
        if (points < 0) points = 0;
    } else {
        slot.Flag = 1;
    }
    slot.PointsB = ClampArmyPoints(int64_t(points) + (won ? kWonSecond : kLostSecond));
    CountOneMoreBattle(won ? slot.ValueB : slot.ValueC);

    return doc->SerializePlayerSlot(slotIndex, true);
}

void COrvaneView::RecordRatedResult(int s, bool won) {
    COrvaneDoc* doc = GetDocument();
    CPlayerRecord* player = doc->GetCurrentPlayer();
    // The battle was counted begun and unfinished when it started.
    if (player->BattlesUnfinished > 0) --player->BattlesUnfinished;
    CountOneMoreBattle(won ? player->Wins : player->Losses);
    const int32_t own = player->Rating;
    player->Rating = CPlayerRecord::UpdateRating(own, OpponentRating, won ? 1 : 0);
    OpponentRating = CPlayerRecord::UpdateRating(OpponentRating, own, SideResults[1 - s].won);
    doc->StoreProfile();
    // The other player reads our record from our session name: it carries
    // the new rating and counters from now on.
    if (IsConnected()) {
        CString identity;
        player->GetIdentityString(identity);
        NetSession->SetPlayerName(identity);
    }
}
