// What a battle of the campaign (or of the tournament) leaves in the world:
// the battle enters the campaign's history with both sides' records, and
// the generals who fought carry its marks on: their deaths and the merit
// they won (the men they lost and their records are booked from the
// battle's status). The player's single-battle army slots are
// never touched by it.
#include <set>

#include "army/Army.h"
#include "shell/OrvaneView.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "ui/ResultFigures.h"

namespace {

// Merit a general earns for a battle he lived through: more for a victory.
constexpr int kMeritWon = 10, kMeritLost = 2;

}  // namespace

void COrvaneView::SummariseBattle(CBattleSummary sides[2]) {
    FillSideResults();
    for (int side = 0; side < 2; ++side) {
        sides[side] = CBattleSummary{};
        sides[side].won = SideResults[side].won;
        sides[side].figure = SideResults[side].score;
        const CArmy* army = Armies[side];
        if (!army) continue;
        int fallen = 0, captains = 0, generals = 0, commandLost = 0;
        for (POSITION dp = army->m_divisions.GetHeadPosition(); dp;) {
            const CDivision* d = army->m_divisions.GetDivision(dp);
            for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
                const CBattalion* b = d->m_battalions.GetBattalion(bp);
                sides[side].record.Add(b->m_record);
                captains += b->m_officerKills;
                generals += b->m_generalKills + b->m_marshallKills;
                commandLost += b->m_commandLost;
                for (POSITION up = b->m_units.GetHeadPosition(); up;)
                    fallen += b->m_units.GetUnit(up)->GetBookedFate() != CUnit::Fate::Kept;
            }
        }
        // The side's losses are its men the battle booked lost or fled
        // (those who withdrew in good order go home with the army): the
        // tournament's panel reads them as its own fallen and the other
        // side's foe; so with its generals and marshal struck down (its
        // own and the other's commanders lost). Its heads, as the results
        // screen counts them, stand in c13 and c14.
        sides[side].record.c13 = captains;
        sides[side].record.c14 = generals;
        sides[side].record.c15 = commandLost;
        sides[side].record.c18 = fallen;
        sides[side].record.c19 = 0;
    }
}

BOOL COrvaneView::UpdateGenerals(int) {
    COrvaneDoc* doc = GetDocument();
    if (PlayKind != 2 || !doc) return FALSE;
    const int year = doc->m_campaign.m_nYear;
    for (int side = 0; side < 2; ++side) {
        const CArmy* army = Armies[side];
        if (!army) continue;
        const bool won = SideResults[side].won != 0;
        // A general falls with the leader of the battalion he rides with:
        // the division's commander with its first battalion's. Each general
        // is settled once, however many battalions name him.
        std::set<CPerson*> settled;
        for (POSITION dp = army->m_divisions.GetHeadPosition(); dp;) {
            const CDivision* d = army->m_divisions.GetDivision(dp);
            bool first = true;
            for (POSITION bp = d->m_battalions.GetHeadPosition(); bp; first = false) {
                const CBattalion* b = d->m_battalions.GetBattalion(bp);
                const CUnit* leader = b->m_units.IsEmpty() ? nullptr : b->m_units.GetHead();
                const bool fell = leader && leader->m_dead;
                for (CPerson* p : {first ? d->m_general : nullptr, b->m_general}) {
                    if (!p || !settled.insert(p).second || !p->alive) continue;
                    if (fell) {
                        p->alive = 0;
                        p->value2 = year;
                    } else {
                        p->merit += won ? kMeritWon : kMeritLost;
                    }
                }
            }
        }
    }
    return TRUE;
}

void COrvaneView::RecordCampaignBattle() {
    COrvaneDoc* doc = GetDocument();
    if (!doc) return;
    const int own = LocalSide >= 0 && LocalSide <= 1 ? LocalSide : 0;
    CBattleSummary sides[2];
    SummariseBattle(sides);
    doc->m_campaign.CreateStageBattle(sides[own], sides[1 - own], 0, 1);
    UpdateGenerals(own);
}
