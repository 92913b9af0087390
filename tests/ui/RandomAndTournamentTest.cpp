// The single-battle menu's "Random" and "Campaign" on the real game,
// headless on the kit: the random battle with the player's own clan on a
// free battlefield, and the tournament's choice of clans, its battle fought
// to the results, what the dialog shows when it opens again, and Resign.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <sstream>
#include <vector>
#include <string>

#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "army/Army.h"
#include "field/BattlefieldTables.h"
#include "shell/OrvaneDoc.h"
#include "ui/BattleResults.h"
#include "ui/ResultFigures.h"
#include "tests/support/GameRun.h"
#include "tests/support/HistoricalBattle.h"
#include "tests/support/ScreenLetters.h"
#include "tests/support/ScreenLayouts.h"
#include "ui/OptionsDlg.h"
#include "ui/TournamentDlg.h"
#include "Animate/PlayerPictureNames.h"
#include "world/Campaign.h"
#include "world/Castle.h"
#include "world/Nation.h"
#include "core/WorldNames.h"

namespace random_and_tournament_test {

namespace {

// The menu's buttons on the 1024 layout: Random and Campaign.
const CPoint kRandomButton(656 + 30, 722 + 12), kCampaignButton(506 + 30, 722 + 12);
constexpr int kFreeMaps[15] = {0, 2, 4, 6, 7, 8, 9, 15, 20, 24, 30, 34, 36, 37, 38};

// The innermost modal dialog of the game.
CGameDialog* Modal() { return dynamic_cast<CGameDialog*>(AfxGetModal()); }

// A click on the button `id` of the innermost dialog.
void ClickDialogButton(int id) {
    CGameDialog* dlg = Modal();
    ASSERT_NE(dlg, nullptr) << "no dialog is up";
    CCommandButton* b = dlg->GetButtons().FindById(id);
    ASSERT_NE(b, nullptr) << "no button " << id;
    CRect w;
    dlg->GetWindowRect(&w);
    CPoint at = b->GetRect().CenterPoint();
    AfxInputMouseButton(0, true, w.left + at.x, w.top + at.y);
    AfxInputMouseButton(0, false, w.left + at.x, w.top + at.y);
}

// Clicks `button` of the game's screen with `steps` run in the dialog it
// opens, one every 40 ms; a dialog left open is ended (and reported).
void ClickWithDialog(CGameRun& run, CPoint button, std::vector<std::function<void()>> steps) {
    DWORD at = 60;
    for (auto& step : steps) {
        run.Display().After(at, step);
        at += 40;
    }
    bool stuck = false;
    run.Display().After(at + 300, [&stuck] {
        if (auto* dlg = dynamic_cast<CDialog*>(AfxGetModal())) {
            stuck = true;
            dlg->EndDialog(-99);
        }
    });
    run.Click(button.x, button.y);
    run.Run(at + 400);
    EXPECT_FALSE(stuck) << "the dialog was left open";
}

int ClanId(COrvaneDoc* doc, const char* name) { return doc->m_nations.FindIDByName(name); }

// What a clan's castles yield in a year, weighed as its troops are.
int32_t YearsYield(COrvaneDoc* doc, int clan) {
    CCastleEconomy income;
    doc->m_castles.SumIncome(clan, income, doc->GetCurrentYear() > 1549);
    return income.units + 2 * income.horses + 3 * income.rifles;
}

// The troops of `clan` that lie in its castles, weighed as the strip weighs
// them: no general leads them into battle.
int32_t InCastles(COrvaneDoc* doc, int clan) {
    CCastleEconomy sum;
    doc->m_castles.SumEconomy(clan, sum);
    return sum.units + 2 * sum.horses + 3 * sum.rifles;
}

// The tournament's dialog from the menu: the Lask (4) for the player, the
// Dorneth (3) to fight, OK; `initial` gets the troops it showed.
void ChooseLaskAgainstDorneth(CGameRun& run, int32_t initial[8], int32_t yield[8] = nullptr) {
    ClickWithDialog(run, kCampaignButton,
                    {[&] {
                         auto* dlg = dynamic_cast<CTournamentDlg*>(Modal());
                         ASSERT_NE(dlg, nullptr);
                         std::copy(std::begin(dlg->Troops), std::end(dlg->Troops), initial);
                         for (int c = 1; yield && c <= 8; ++c) yield[c - 1] = YearsYield(run.View()->GetDocument(), c);
                         ClickDialogButton(4);
                     },
                     [] { ClickDialogButton(3); }, [] { ClickDialogButton(CTournamentDlg::kOk); }});
}

// What a defeat costs at least: this share of the beaten clan's troops,
// when fewer of its men fell.
constexpr double kLeastDefeatShare = 0.2;
// What the year adds to a clan that did not fight, beyond its castles'
// yield: the reinforcement of a weak clan's seat (100 men, and 30 more for
// a very weak one).
constexpr int kYearsReinforcement = 100 + 30;

// The troops a beaten clan keeps of `before` when `share` of its army was
// lost.
int32_t KeptAfterDefeat(int32_t before, double share) {
    return int32_t(std::floor(before * (1.0 - std::max(kLeastDefeatShare, share))));
}

// The troops of the eight clans after a battle of the Lask (4) and the
// Dorneth (3) against those before: the year that follows the battle has
// passed, so every clan that did not fight has what its castles yielded
// and at most the year's reinforcement more, raised into the hands of its
// generals; the `beaten` clan has lost at least its least share.
// `yield` holds each clan's year, taken before the battle. Returns the
// troops.
std::vector<int32_t> ExpectTheYearPassed(COrvaneDoc* doc, const int32_t initial[8], const int32_t yield[8],
                                         int beaten) {
    std::vector<int32_t> after;
    bool grew = false;
    for (int c = 1; c <= 8; ++c) {
        after.push_back(doc->CountTroops(c) < 200 ? 0 : doc->CountTroops(c));
        const int32_t year = initial[c - 1] + yield[c - 1];
        grew = grew || yield[c - 1] > 0;
        if (c == beaten) EXPECT_LE(after.back(), KeptAfterDefeat(initial[c - 1], 0)) << "clan " << c << " lost too little";
        else if (c == 3 || c == 4) continue;  // the victor may be reinforced
        else {
            EXPECT_GE(after.back(), year) << "clan " << c << " did not fight";
            EXPECT_LE(after.back(), year + kYearsReinforcement) << "clan " << c << " grew past its year";
            EXPECT_LT(10 * InCastles(doc, c), after.back()) << "clan " << c << "'s year stayed in its castles";
        }
    }
    EXPECT_TRUE(grew) << "the castles yielded nothing";
    return after;
}

// The men of every castle of the world, in list order.
std::vector<int32_t> CastleMen(COrvaneDoc* doc) {
    std::vector<int32_t> men;
    for (POSITION pos = doc->m_castles.GetHeadPosition(); pos;) men.push_back(doc->m_castles.GetCastle(pos)->economy.units);
    return men;
}

// Gives the battle up at once through the retreat button and waits for
// the results.
void RetreatAtOnce(CGameRun& run, CHistoricalBattleWay& way) {
    COrvaneView& view = *run.View();
    ASSERT_TRUE(way.PlaceCommander(run));
    ASSERT_TRUE(way.StartBattle(run));
    run.Run(2000);
    CCommandButton* retreat = view.GetButtons().FindById(32);
    ASSERT_NE(retreat, nullptr);
    ClickWithDialog(run, retreat->GetRect().CenterPoint(), {[] { ClickDialogButton(1); }});
    for (int s = 0; s < 300 && view.GameMode == MODE_BATTLE; ++s) run.Run(1000);
    ASSERT_EQ(view.GameMode, MODE_AFTER_BATTLE) << "the battle never ended";
}

// The figure of the results screen's row `label` ("HEADS TAKEN", ...).
int ResultFigure(const CSideResult& own, const std::string& label) {
    std::istringstream lines(ResultFigures(own, "the Dorneth"));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(label, 0) == 0) return std::stoi(line.substr(label.size()));
    ADD_FAILURE() << "no row " << label;
    return -1;
}

// Every unit of `army`, in list order.
template <typename F>
void ForEachUnit(const CArmy& army, F&& f) {
    for (POSITION dp = army.m_divisions.GetHeadPosition(); dp;) {
        const CDivision* d = army.m_divisions.GetDivision(dp);
        for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
            const CBattalion* b = d->m_battalions.GetBattalion(bp);
            for (POSITION up = b->m_units.GetHeadPosition(); up;) f(b->m_units.GetUnit(up));
        }
    }
}

bool IsLeader(const CUnit* u) {
    return u->m_kind == KIND_CAPTAIN || u->m_kind == KIND_CAPTAIN_ON_HORSE || u->m_kind == KIND_GENERAL ||
           u->m_kind == KIND_MARSHALL;
}

}  // namespace

TEST(RandomBattle, TheOwnClanAgainstADrawnOneOnAFreeBattlefieldAndTheChoiceIsKept) {
    const CFixedWallClock clock;
    std::shared_ptr<CScratchUserFolders> user;
    {
        CGameRun run;
        ASSERT_TRUE(run.Start());
        user = run.UserFolders();
        CHistoricalBattleWay way;
        ASSERT_TRUE(way.ToMenu(run));
        COrvaneView* view = run.View();
        COrvaneDoc* doc = view->GetDocument();
        ASSERT_EQ(doc->GetRoster().SettingA, 1);

        // Cancel: the menu stays, the clan is not changed.
        ClickWithDialog(run, kRandomButton, {[] { ClickDialogButton(4); }, [] { ClickDialogButton(2); }});
        EXPECT_EQ(view->GameMode, MODE_SBTTL_MENU);
        EXPECT_EQ(doc->GetRoster().SettingA, 1);

        // The Karsin (button 4, clan 2), then OK: the deployment of battle 56.
        ClickWithDialog(run, kRandomButton, {[] { ClickDialogButton(4); }, [] { ClickDialogButton(1); }});
        ASSERT_EQ(view->GameMode, MODE_TACTIC);
        EXPECT_EQ(view->BattleNumber, 56);
        EXPECT_NE(std::find(std::begin(kFreeMaps), std::end(kFreeMaps), view->BattleMap), std::end(kFreeMaps))
            << "battlefield " << view->BattleMap;
        EXPECT_EQ(doc->GetRoster().SettingA, 2);
        EXPECT_EQ(view->BattleClans[view->LocalSide], ClanId(doc, "Karsin"));
        const int other = view->BattleClans[view->OtherSide];
        EXPECT_NE(other, view->BattleClans[view->LocalSide]);
        bool drawn = false;
        for (int c = 1; c <= 8; ++c) drawn |= other == ClanId(doc, kClanNames[c]);
        EXPECT_TRUE(drawn) << "the enemy is one of the eight houses";
    }
    CGameRun again(DisplayMode{1024, 768, 32}, {"velmor"}, user);
    ASSERT_TRUE(again.Start());
    EXPECT_EQ(again.View()->GetDocument()->GetRoster().SettingA, 2) << "the clan is kept in the profile";
}

TEST(Tournament, ABattleFoughtIsShownAgainAndResignStartsAfresh) {
    const CFixedWallClock clock;
    CGameRun run;
    ASSERT_TRUE(run.Start());
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToMenu(run));
    COrvaneView& view = *run.View();
    COrvaneDoc* doc = view.GetDocument();
    CPlayerRoster& profile = doc->GetRoster();
    const std::filesystem::path tournament = run.SavedDataFolder() / "Single Campaign.ssv";

    // Cancel leaves no tournament running, but a fresh one on the disk.
    ClickWithDialog(run, kCampaignButton, {[] { ClickDialogButton(CTournamentDlg::kCancel); }});
    EXPECT_EQ(view.GameMode, MODE_SBTTL_MENU);
    EXPECT_EQ(profile.TournamentClan, 14);
    EXPECT_TRUE(std::filesystem::exists(tournament));

    // The Lask (4) for the player, the Dorneth (3) to fight, OK.
    int32_t initial[8] = {}, yield[8] = {};
    ChooseLaskAgainstDorneth(run, initial, yield);
    ASSERT_EQ(view.GameMode, MODE_TACTIC);
    EXPECT_EQ(view.BattleNumber, 57);
    EXPECT_EQ(profile.TournamentClan, 4);
    EXPECT_EQ(profile.TournamentOpponent, 3);
    EXPECT_EQ(view.BattleClans[view.LocalSide], ClanId(doc, "Lask"));
    EXPECT_EQ(view.BattleClans[view.OtherSide], ClanId(doc, "Dorneth"));
    for (int c = 0; c < 8; ++c) EXPECT_GE(initial[c], 200) << "every clan starts in, clan " << c + 1;

    // The battle, given up at once: the army retreats and it is lost, but
    // the clan stays in.
    ASSERT_TRUE(way.PlaceCommander(run));
    ASSERT_TRUE(way.StartBattle(run));
    run.Run(2000);
    CCommandButton* retreat = view.GetButtons().FindById(32);
    ASSERT_NE(retreat, nullptr);
    CPoint at = retreat->GetRect().CenterPoint();
    ClickWithDialog(run, at, {[] { ClickDialogButton(1); }});
    for (int s = 0; s < 300 && view.GameMode == MODE_BATTLE; ++s) run.Run(1000);
    ASSERT_EQ(view.GameMode, MODE_AFTER_BATTLE) << "the battle never ended";
    EXPECT_EQ(profile.TournamentRestart, 0) << "the next battle goes on from this one";
    int32_t stats[9];
    doc->m_campaign.GetBattleStats(stats, 0);
    EXPECT_EQ(stats[1], 1) << "one battle lost";
    // The figures are what the battle and the year after it left.
    const std::vector<int32_t> after = ExpectTheYearPassed(doc, initial, yield, 4);

    // Back on the menu the dialog shows the tournament as the battle left it.
    CCommandButton* ok = view.GetButtons().FindById(1);
    ASSERT_NE(ok, nullptr);
    run.Run(1000);
    run.Click(ok->GetRect().CenterPoint().x, ok->GetRect().CenterPoint().y);
    ASSERT_EQ(view.GameMode, MODE_SBTTL_MENU);
    int32_t shownTroops[8] = {}, shownStats[9] = {}, shownClan = 0, shownOpponent = 0;
    int32_t resignedClan = 0, resignedStats[9] = {}, resignedTroops[8] = {};
    ClickWithDialog(run, kCampaignButton,
                    {[&] {
                         auto* dlg = dynamic_cast<CTournamentDlg*>(Modal());
                         ASSERT_NE(dlg, nullptr);
                         std::copy(std::begin(dlg->Troops), std::end(dlg->Troops), shownTroops);
                         std::copy(std::begin(dlg->Stats), std::end(dlg->Stats), shownStats);
                         shownClan = dlg->PlayerClan;
                         shownOpponent = dlg->Opponent;
                         ClickDialogButton(CTournamentDlg::kResign);
                     },
                     [] { ClickDialogButton(1); },  // yes, on the question
                     [&] {
                         auto* dlg = dynamic_cast<CTournamentDlg*>(Modal());
                         ASSERT_NE(dlg, nullptr);
                         resignedClan = dlg->PlayerClan;
                         std::copy(std::begin(dlg->Stats), std::end(dlg->Stats), resignedStats);
                         std::copy(std::begin(dlg->Troops), std::end(dlg->Troops), resignedTroops);
                         AfxClearShownMessages();
                         ClickDialogButton(CTournamentDlg::kOk);
                     },
                     // OK with no clan stays, says so beside itself and
                     // nowhere else.
                     [] { EXPECT_NE(dynamic_cast<CTournamentDlg*>(Modal()), nullptr) << "OK with no clan closed"; },
                     [] { ClickDialogButton(4); }, [] { ClickDialogButton(3); },
                     [] { ClickDialogButton(CTournamentDlg::kOk); }});
    EXPECT_TRUE(AfxGetShownMessages().empty()) << AfxGetShownMessages().front();
    EXPECT_EQ(shownClan, 4);
    EXPECT_EQ(shownOpponent, 3) << "the player's clan is still in, its opponent with it";
    EXPECT_EQ(shownTroops[4 - 1], KeptAfterDefeat(initial[4 - 1], 0)) << "a retreat costs its share, no more";
    EXPECT_TRUE(std::equal(std::begin(after), std::end(after), shownTroops)) << "the troops the battle left";
    EXPECT_TRUE(std::equal(std::begin(stats), std::end(stats), shownStats)) << "the statistics of the battle";
    EXPECT_EQ(resignedClan, 14);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(resignedStats[i], 0) << "statistic " << i + 1;
    EXPECT_TRUE(std::equal(std::begin(initial), std::end(initial), resignedTroops));

    // A clan and an opponent after resigning, OK: the battle of a new
    // tournament, which starts afresh.
    EXPECT_EQ(view.GameMode, MODE_TACTIC);
    EXPECT_EQ(profile.TournamentClan, 4);
    EXPECT_EQ(profile.TournamentRestart, 1);
    ASSERT_TRUE(doc->SerializeGameFile("Single Campaign.ssv", false));
    EXPECT_EQ(doc->m_campaign.m_lstHistory.GetCount(), 0) << "the tournament's file holds no battle";
}

// A won tournament battle in which the player's men strike down two
// leaders of the enemy, one of them a general: the battle counts them as it
// is fought, and the results, the tournament's statistics and its dialog
// read the same heads, flags, commanders lost and score; the generals'
// careers take what their battalions counted (the heads to the striker's,
// the loss to the fallen general's, never a reward for it); the battle is
// won: the beaten clan gains no men by it.
TEST(Tournament, AWonBattleCountsItsHeadsAlikeOnEveryScreen) {
    const CFixedWallClock clock;
    CGameRun run;
    ASSERT_TRUE(run.Start());
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToMenu(run));
    COrvaneView& view = *run.View();
    COrvaneDoc* doc = view.GetDocument();
    int32_t initial[8] = {}, yield[8] = {};
    ChooseLaskAgainstDorneth(run, initial, yield);
    ASSERT_EQ(view.GameMode, MODE_TACTIC);
    ASSERT_TRUE(way.PlaceCommander(run));
    ASSERT_TRUE(way.StartBattle(run));
    Fight(run, 1000);

    const int own = view.LocalSide, enemy = view.OtherSide;
    CUnit* striker = nullptr;
    ForEachUnit(*view.Armies[own], [&](CUnit* u) {
        if (!striker && u->m_active && u->m_headCount > 0) striker = u;
    });
    // The enemy's leaders, a general first and its marshal last: which
    // captains and generals it brings depends on the battle's seed.
    std::vector<CUnit*> leaders;
    ForEachUnit(*view.Armies[enemy], [&](CUnit* u) {
        if (IsLeader(u)) leaders.push_back(u);
    });
    std::stable_partition(leaders.begin(), leaders.end(), [](const CUnit* u) { return u->m_kind != KIND_MARSHALL; });
    std::stable_partition(leaders.begin(), leaders.end(), [](const CUnit* u) { return u->m_kind == KIND_GENERAL; });
    ASSERT_NE(striker, nullptr);
    ASSERT_GE(leaders.size(), 2u);
    ASSERT_EQ(leaders[0]->m_kind, KIND_GENERAL);
    leaders.resize(2);
    // The careers of the striker's general and of the general struck down,
    // as they stood before the battle.
    CPerson* victor = striker->m_battalion->m_general;
    CPerson* beaten = leaders[0]->m_battalion->m_general;
    ASSERT_TRUE(victor && beaten);
    const CBattleRecord victorBefore = victor->record, beatenBefore = beaten->record;
    for (CUnit* leader : leaders) {
        for (int blow = 0; blow < 200 && !leader->m_destroyed; ++blow) leader->TakeBlow(1000.0, striker);
        ASSERT_TRUE(leader->m_destroyed) << "kind " << leader->m_kind << " never fell";
    }
    // Their fall played out: they are off the field.
    Fight(run, 1000);
    for (CUnit* leader : leaders) ASSERT_FALSE(leader->m_active);
    // Every enemy leader struck down so far is a head the player took.
    int heads = 0;
    ForEachUnit(*view.Armies[enemy], [&](CUnit* u) { heads += IsLeader(u) && u->m_destroyed; });
    ASSERT_GE(heads, 2);
    int flags = 0;
    for (POSITION dp = view.Armies[own]->m_divisions.GetHeadPosition(); dp;) {
        const CDivision* d = view.Armies[own]->m_divisions.GetDivision(dp);
        for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) flags += d->m_battalions.GetBattalion(bp)->m_captures;
    }
    // Commanders (generals and marshals) struck down on each side.
    int commandersLost[2] = {0, 0};
    for (int side : {own, enemy})
        ForEachUnit(*view.Armies[side], [&](CUnit* u) {
            commandersLost[side] += (u->m_kind == KIND_GENERAL || u->m_kind == KIND_MARSHALL) && u->m_destroyed;
        });
    const CBattleRecord strikerCounted = striker->m_battalion->m_record;
    const CBattleRecord beatenCounted = leaders[0]->m_battalion->m_record;
    const int beatenMen = leaders[0]->m_battalion->m_units.GetCount() - 1;
    // Three of the player's men fall too: a victory that cost men.
    std::vector<CUnit*> fallen;
    ForEachUnit(*view.Armies[own], [&](CUnit* u) {
        if (fallen.size() < 3 && u->m_active && !IsLeader(u) && u != striker) fallen.push_back(u);
    });
    ASSERT_EQ(fallen.size(), 3u);
    CUnit* blowGiver = leaders[1];
    ForEachUnit(*view.Armies[enemy], [&](CUnit* u) {
        if (u->m_active && !IsLeader(u)) blowGiver = u;
    });
    for (CUnit* man : fallen)
        for (int blow = 0; blow < 200 && !man->m_destroyed; ++blow) man->TakeBlow(1000.0, blowGiver);
    Fight(run, 1000);
    for (CUnit* man : fallen) ASSERT_FALSE(man->m_active);

    EndBattleLostBy(run, enemy);
    const CSideResult& result = view.SideResults[own];
    EXPECT_TRUE(result.won);
    EXPECT_EQ(ResultFigure(result, "HEADS TAKEN"), heads);
    EXPECT_EQ(ResultFigure(result, "FLAGS TAKEN"), flags);
    EXPECT_EQ(ResultFigure(result, "SCORE"), view.StatusSummaries[own].m_stamp) << "the score its army's status took";
    // Each battalion's men in three runs: those who stand, the lost, the fled.
    for (const CSideResultEntry* e : result.slots)
        for (int b = 0; e && b < e->battalions; ++b)
            for (int n : e->battalion[b].runs) EXPECT_GE(n, 0);
    int32_t stats[9];
    doc->m_campaign.GetBattleStats(stats, 0);
    EXPECT_EQ(stats[0], 1) << "one battle won";
    EXPECT_EQ(stats[1], 0);
    EXPECT_EQ(stats[2], flags);
    EXPECT_EQ(stats[3], heads);
    EXPECT_GE(commandersLost[enemy], 1);
    EXPECT_EQ(stats[6], commandersLost[enemy]) << "Their cmd.";
    EXPECT_EQ(stats[7], commandersLost[own]) << "Own cmd.";
    EXPECT_EQ(stats[8], result.score) << "the merit of one battle is its score";
    ExpectTheYearPassed(doc, initial, yield, 3);

    // The careers: the striker's general took his battalion's heads and
    // flags; the general struck down has his leader lost among his men and
    // earns no merit by the loss: at most what his battalion took.
    auto gained = [](const CBattleRecord& now, const CBattleRecord& before) {
        CBattleRecord d = now;
        for (int32_t CBattleRecord::*c : {&CBattleRecord::c12, &CBattleRecord::c13, &CBattleRecord::c14,
                                           &CBattleRecord::c15, &CBattleRecord::c16})
            d.*c -= before.*c;
        return d;
    };
    if (victor != beaten) {
        const CBattleRecord v = gained(victor->record, victorBefore);
        EXPECT_GE(v.c16, strikerCounted.c16);
        EXPECT_GE(strikerCounted.c16, 2);
        EXPECT_GE(v.c12, strikerCounted.c12);
    }
    const CBattleRecord b = gained(beaten->record, beatenBefore);
    EXPECT_GE(b.c13, 1) << "his own leader lost";
    EXPECT_LE(b.c13 + b.c14, beatenMen + 1);
    EXPECT_EQ(b.c15, 0) << "commanders lost are no merit of his";
    EXPECT_LE(beaten->record.GetMeritScore() - beatenBefore.GetMeritScore(),
              5 * 6 * beatenCounted.c16 + 3 * beatenCounted.c12);

    // The dialog, opened again from the menu, shows those statistics.
    CCommandButton* ok = view.GetButtons().FindById(1);
    ASSERT_NE(ok, nullptr);
    run.Run(1000);
    run.Click(ok->GetRect().CenterPoint().x, ok->GetRect().CenterPoint().y);
    ASSERT_EQ(view.GameMode, MODE_SBTTL_MENU);
    int32_t shown[9] = {};
    ClickWithDialog(run, kCampaignButton, {[&] {
                                               auto* dlg = dynamic_cast<CTournamentDlg*>(Modal());
                                               ASSERT_NE(dlg, nullptr);
                                               std::copy(std::begin(dlg->Stats), std::end(dlg->Stats), shown);
                                               ClickDialogButton(CTournamentDlg::kCancel);
                                           }});
    EXPECT_TRUE(std::equal(std::begin(stats), std::end(stats), shown)) << "the statistics of the battle";
}

// A tournament whose file is gone is no tournament: the dialog offers a
// fresh one instead of failing every battle.
TEST(Tournament, AMissingTournamentFileStartsAfresh) {
    const CFixedWallClock clock;
    CGameRun run;
    ASSERT_TRUE(run.Start());
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToMenu(run));
    COrvaneView& view = *run.View();
    CPlayerRoster& profile = view.GetDocument()->GetRoster();
    profile.TournamentClan = 5;
    profile.TournamentOpponent = 6;
    int32_t clan = 0, opponent = 0;
    ClickWithDialog(run, kCampaignButton, {[&] {
                                               auto* dlg = dynamic_cast<CTournamentDlg*>(Modal());
                                               ASSERT_NE(dlg, nullptr);
                                               clan = dlg->PlayerClan;
                                               opponent = dlg->Opponent;
                                               ClickDialogButton(CTournamentDlg::kCancel);
                                           }});
    EXPECT_EQ(clan, 14);
    EXPECT_EQ(opponent, 14);
    EXPECT_TRUE(std::filesystem::exists(run.SavedDataFolder() / "Single Campaign.ssv"));
}

// The year between two tournament battles (reinforcements, the castles'
// yield) passes with the first battle's results and is stored with them:
// the second battle is fought on the castles the results left.
TEST(Tournament, TheYearBetweenTwoBattlesIsStoredAndFoughtOn) {
    const CFixedWallClock clock;
    CGameRun run;
    ASSERT_TRUE(run.Start());
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToMenu(run));
    COrvaneView& view = *run.View();
    COrvaneDoc* doc = view.GetDocument();
    int32_t initial[8] = {};
    ChooseLaskAgainstDorneth(run, initial);
    ASSERT_EQ(view.GameMode, MODE_TACTIC);
    const std::vector<int32_t> before = CastleMen(doc);
    // Won: the Lask go on, the Dorneth are out.
    ASSERT_TRUE(way.PlaceCommander(run));
    ASSERT_TRUE(way.StartBattle(run));
    Fight(run, 1000);
    EndBattleLostBy(run, view.OtherSide);
    const std::vector<int32_t> afterResults = CastleMen(doc);
    EXPECT_NE(afterResults, before) << "no year passed after the battle";

    CCommandButton* ok = view.GetButtons().FindById(1);
    ASSERT_NE(ok, nullptr);
    run.Run(1000);
    run.Click(ok->GetRect().CenterPoint().x, ok->GetRect().CenterPoint().y);
    ASSERT_EQ(view.GameMode, MODE_SBTTL_MENU);
    ClickWithDialog(run, kCampaignButton, {[] { ClickDialogButton(5); }, [] { ClickDialogButton(CTournamentDlg::kOk); }});
    ASSERT_EQ(view.GameMode, MODE_TACTIC);
    EXPECT_EQ(CastleMen(doc), afterResults) << "the second battle is not fought on what the first left";
}

// A tournament battle left through the options' Exit is no battle of the
// tournament: nothing is recorded and its file stays as it was.
TEST(Tournament, ABattleLeftThroughTheOptionsIsNotRecorded) {
    const CFixedWallClock clock;
    CGameRun run;
    ASSERT_TRUE(run.Start());
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToMenu(run));
    COrvaneView& view = *run.View();
    COrvaneDoc* doc = view.GetDocument();
    int32_t initial[8] = {};
    ChooseLaskAgainstDorneth(run, initial);
    ASSERT_EQ(view.GameMode, MODE_TACTIC);
    const std::filesystem::path file = run.SavedDataFolder() / "Single Campaign.ssv";
    auto bytes = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string stored = bytes();
    ASSERT_TRUE(way.PlaceCommander(run));
    ASSERT_TRUE(way.StartBattle(run));
    run.Run(1000);
    ASSERT_TRUE(LeaveThroughTheOptions(run)) << "the options did not open";
    ASSERT_EQ(view.GameMode, MODE_MAIN_MENU);
    int32_t stats[9];
    doc->m_campaign.GetBattleStats(stats, 0);
    EXPECT_EQ(stats[0] + stats[1], 0) << "a battle given up was counted";
    EXPECT_EQ(bytes(), stored) << "the tournament's file was written";
}

// A tournament file that cannot be read no longer locks the tournament: the
// player is told why and asked in one box; Yes keeps the damaged file aside
// and opens the dialog on a fresh tournament, No leaves everything as it
// was. A folder in the file's place, a tournament running or not, is met
// the same way.
TEST(Tournament, ADamagedTournamentFileIsKeptAsideAndAFreshOneOffered) {
    const CFixedWallClock clock;
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        bool folder, running, yes;
    } cases[] = {{"a damaged file, Yes", false, true, true},
                 {"a damaged file, No", false, true, false},
                 {"a folder, Yes", true, true, true},
                 {"a folder with no tournament running, No", true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool yes = c.yes;
        CGameRun run;
        ASSERT_TRUE(run.Start());
        CHistoricalBattleWay way;
        ASSERT_TRUE(way.ToMenu(run));
        CPlayerRoster& profile = run.View()->GetDocument()->GetRoster();
        profile.TournamentClan = c.running ? 5 : 14;
        profile.TournamentOpponent = c.running ? 6 : 14;
        profile.TournamentRestart = 0;
        const fs::path file = run.SavedDataFolder() / "Single Campaign.ssv";
        const std::string junk(300, '\xAB');
        if (c.folder) fs::create_directories(file);
        else std::ofstream(file, std::ios::binary) << junk;
        std::vector<std::string> asked;
        AfxSetMessageBoxHandler([&](const char* text, const char*, UINT type) {
            if ((type & 0xF) != MB_YESNO) return IDOK;
            asked.push_back(text);
            return yes ? IDYES : IDNO;
        });
        AfxClearShownMessages();
        int32_t clan = 0;
        bool opened = false;
        ClickWithDialog(run, kCampaignButton, {[&] {
                                                   auto* dlg = dynamic_cast<CTournamentDlg*>(Modal());
                                                   if (!dlg) return;
                                                   opened = true;
                                                   clan = dlg->PlayerClan;
                                                   ClickDialogButton(CTournamentDlg::kCancel);
                                               }});
        AfxSetMessageBoxHandler(nullptr);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find("Start the tournament afresh?"), std::string::npos);
        if (c.folder) {
            EXPECT_NE(asked[0].find("A folder stands in the place of the tournament's file " + file.string()),
                      std::string::npos)
                << asked[0];
        } else {
            // One box: the reason, the file's real place and the question.
            EXPECT_EQ(asked[0].rfind("ERROR: ", 0), 0u) << asked[0];
            EXPECT_NE(asked[0].find(file.string() + " cannot be loaded!"), std::string::npos) << asked[0];
            const std::vector<std::string> shown = AfxGetShownMessages();
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.front(), asked[0]) << "a box before the question";
        }
        const fs::path kept = run.SavedDataFolder() / "Single Campaign damaged.ssv";
        EXPECT_EQ(opened, yes);
        EXPECT_EQ(fs::exists(kept), yes);
        if (yes) {
            if (c.folder) {
                EXPECT_TRUE(fs::is_directory(kept));
            } else {
                std::ifstream in(kept, std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), junk);
            }
            EXPECT_EQ(clan, 14);
            EXPECT_EQ(profile.TournamentClan, 14);
            EXPECT_TRUE(run.View()->GetDocument()->SerializeGameFile("Single Campaign.ssv", false));
        } else {
            EXPECT_EQ(fs::is_directory(file), c.folder);
            if (!c.folder) EXPECT_EQ(fs::file_size(file), junk.size());
            EXPECT_EQ(profile.TournamentClan, c.running ? 5 : 14);
        }
    }
}

// ---- The whole road of a tournament, played through the menus.

// Men of `army` standing (active and not destroyed), and all it fielded.
std::pair<int, int> ArmyMen(const CArmy& army) {
    int standing = 0, fielded = 0;
    ForEachUnit(army, [&](const CUnit* u) {
        ++fielded;
        standing += u->m_active && !u->m_destroyed;
    });
    return {standing, fielded};
}

// The generals offered on the deployment's first page dragged, in turn,
// into the free slots of the army's own line (detachments aside), as many
// as the battlefield takes.
void PlaceTheOtherGenerals(CGameRun& run) {
    COrvaneView& view = *run.View();
    CTacticState& t = view.GetTacticState();
    const std::vector<int32_t> offered = t.pageGenerals;
    const int limit = GetBattlefieldDivisionLimit(view.BattleMap, view.LocalSide & 1, 1);
    for (int32_t id : offered) {
        if (id == t.commanderId) continue;
        if (t.FilledSlots() >= limit) break;
        int slot = -1;
        for (int i = 0; i < kTacticPreviewSlots && slot < 0; ++i)
            if (t.slotGenerals[i] < 0 && !t.slotRects[i].IsRectEmpty()) slot = i;
        CIcon* portrait = view.GetIcons().FindById(kPortraitIconBase + id);
        if (slot < 0 || !portrait) break;
        run.Drag(portrait->GetRect().CenterPoint(), t.slotRects[slot].CenterPoint());
        if (t.slotGenerals[slot] != id) break;
    }
}

// How a battle of the road is decided. WinAfterAFight: the computer
// commands the player's army until it has lost men in the fight, then the
// enemy's army is struck down.
// LoseAThird: a third of the player's men struck down, then his army off
// the field: a close defeat.
enum class Play {
    ComputerForPlayer,
    PlayerStands,
    PlayerRetreats,
    EnemyStruckDown,
    PlayerStruckDown,
    WinAfterAFight,
    LoseAThird
};

// Every `every`-th man of `army` (every man for 1) struck down by a man of
// `by`.
void StrikeDown(CArmy& army, CArmy& by, int every = 1) {
    CUnit* striker = nullptr;
    ForEachUnit(by, [&](CUnit* u) {
        if (!striker && u->m_active) striker = u;
    });
    int n = 0;
    ForEachUnit(army, [&](CUnit* u) {
        if (n++ % every != 0) return;
        for (int blow = 0; blow < 200 && striker && u->m_active && !u->m_destroyed; ++blow) u->TakeBlow(1000.0, striker);
    });
}

// The share of its men a side lost, as its results count them: those who
// fell and those who ran for good, of all its divisions led.
double LostShare(const CSideResult& side) {
    int men = 0, lost = 0;
    for (const CSideResultEntry* e : side.slots) {
        if (!e) continue;
        lost += DivisionMenLost(*e);
        for (int b = 0; b < std::clamp(e->battalions, 0, 4); ++b)
            men += 1 + e->battalion[b].runs[0] + e->battalion[b].runs[1] + e->battalion[b].runs[2];
    }
    return men > 0 ? double(lost) / men : 0.0;
}

// One battle of the road: `shown` the troops the dialog showed before it
// and `kept` the part of them that lay in the clans' castles, `fielded`
// each side's men as the battle began (by side; the player's is `own`),
// `standing` those left at its end, `troops` the clans' after it.
// `field` the men the strip said each clan brings, `lostShare` the share
// of its men each side lost as booked, `toldOut` whether the results said
// the player's clan is out.
struct RoadBattle {
    int opponent = 0;
    bool won = false;
    int own = 0;
    int fielded[2] = {}, standing[2] = {};
    double lostShare[2] = {};
    int32_t shown[8] = {}, kept[8] = {}, field[8] = {};
    int32_t troops[8] = {};
    bool toldOut = false;
    // Each side's divisions that lost every man on the results (as many
    // as it fielded), and of them those not crossed out as lost.
    int allLost[2] = {}, allLostUncrossed[2] = {};
    // Each side the results call beaten (not won).
    bool beaten[2] = {};
};

// One tournament battle from the single-battle menu back to it: the
// dialog (the player's clan chosen first when none is), the deployment,
// the battle played as `play` says until it ends, the results' OK. The
// troops the dialog shows next are the battle's.
bool PlayRoadBattle(CGameRun& run, CHistoricalBattleWay& way, int clan, int opponent, Play play, RoadBattle& out) {
    COrvaneView& view = *run.View();
    COrvaneDoc* doc = view.GetDocument();
    const bool first = doc->GetRoster().TournamentClan == CTournamentDlg::kNone;
    std::vector<std::function<void()>> steps;
    steps.push_back([&out, doc] {
        if (auto* dlg = dynamic_cast<CTournamentDlg*>(Modal())) {
            std::copy(std::begin(dlg->Troops), std::end(dlg->Troops), out.shown);
            std::copy(std::begin(dlg->Field), std::end(dlg->Field), out.field);
        }
        for (int c = 1; c <= 8; ++c) out.kept[c - 1] = InCastles(doc, c);
    });
    if (first) steps.push_back([clan] { ClickDialogButton(clan); });
    steps.push_back([opponent] { ClickDialogButton(opponent); });
    steps.push_back([] { ClickDialogButton(CTournamentDlg::kOk); });
    ClickWithDialog(run, kCampaignButton, steps);
    if (view.GameMode != MODE_TACTIC) return false;
    out.opponent = opponent;
    if (play == Play::PlayerRetreats) {
        out.own = view.LocalSide;
        RetreatAtOnce(run, way);
    } else if (play == Play::LoseAThird) {
        if (!way.PlaceCommander(run)) return false;
        PlaceTheOtherGenerals(run);
        if (!way.StartBattle(run)) return false;
        out.own = view.LocalSide;
        for (int side = 0; side < 2; ++side) out.fielded[side] = ArmyMen(*view.Armies[side]).second;
        Fight(run, 1000);
        StrikeDown(*view.Armies[view.LocalSide], *view.Armies[view.OtherSide], 3);
        Fight(run, 1000);
        for (int side = 0; side < 2; ++side) out.standing[side] = ArmyMen(*view.Armies[side]).first;
        EndBattleLostBy(run, view.LocalSide);
    } else {
        if (!way.PlaceCommander(run)) return false;
        PlaceTheOtherGenerals(run);
        if (!way.StartBattle(run)) return false;
        out.own = view.LocalSide;
        for (int side = 0; side < 2; ++side) out.fielded[side] = ArmyMen(*view.Armies[side]).second;
        if (play == Play::ComputerForPlayer || play == Play::WinAfterAFight)
            view.Armies[view.LocalSide]->m_humanControlled = 0;
        if (play == Play::WinAfterAFight) {
            const int own = view.LocalSide;
            for (int s = 0; s < 120 && view.GameMode == MODE_BATTLE &&
                            ArmyMen(*view.Armies[own]).first == out.fielded[own];
                 ++s)
                Fight(run, 2000);
        }
        if (play == Play::EnemyStruckDown || play == Play::PlayerStruckDown || play == Play::WinAfterAFight) {
            const int beaten = play == Play::PlayerStruckDown ? view.LocalSide : view.OtherSide;
            if (play != Play::WinAfterAFight) Fight(run, 1000);
            StrikeDown(*view.Armies[beaten], *view.Armies[1 - beaten]);
            for (int side = 0; side < 2; ++side) out.standing[side] = ArmyMen(*view.Armies[side]).first;
            // Their fall played out: an army struck down leaves the field.
            for (int s = 0; s < 60 && view.GameMode == MODE_BATTLE; ++s) Fight(run, 500);
        }
        for (int s = 0; s < 240 && view.GameMode == MODE_BATTLE; ++s) {
            for (int side = 0; side < 2; ++side) out.standing[side] = ArmyMen(*view.Armies[side]).first;
            Fight(run, 5000);
        }
    }
    if (view.GameMode != MODE_AFTER_BATTLE) return false;
    out.won = view.SideResults[view.LocalSide].won != 0;
    for (int side = 0; side < 2; ++side) out.beaten[side] = view.SideResults[side].won == 0;
    for (int side = 0; side < 2; ++side) out.lostShare[side] = LostShare(view.SideResults[side]);
    for (int c = 1; c <= 8; ++c) out.troops[c - 1] = doc->CountTroops(c);
    for (int side = 0; side < 2; ++side)
        for (const CSideResultEntry* e : view.SideResults[side].slots) {
            if (!e) continue;
            int men = 0;
            for (int k = 0; k < std::clamp(e->battalions, 0, 4); ++k)
                men += 1 + e->battalion[k].runs[0] + e->battalion[k].runs[1] + e->battalion[k].runs[2];
            if (men == 0 || DivisionMenLost(*e) != men) continue;
            ++out.allLost[side];
            out.allLostUncrossed[side] += !e->lost;
        }
    for (const auto& [text, rect] : ResultScreenTexts()) out.toldOut = out.toldOut || text.find("YOUR CLAN IS OUT") != std::string::npos;
    CCommandButton* ok = view.GetButtons().FindById(1);
    if (!ok) return false;
    run.Run(1000);
    run.Click(ok->GetRect().CenterPoint().x, ok->GetRect().CenterPoint().y);
    return view.GameMode == MODE_SBTTL_MENU;
}

// What the tournament's dialog shows when opened from the menu: each
// clan's troops and whether victory or defeat is declared. Cancelled.
struct Shown {
    int32_t troops[8] = {};
    bool ended = false;
};
Shown OpenTheTournament(CGameRun& run) {
    Shown shown;
    ClickWithDialog(run, kCampaignButton, {[&] {
                                               auto* dlg = dynamic_cast<CTournamentDlg*>(Modal());
                                               ASSERT_NE(dlg, nullptr);
                                               std::copy(std::begin(dlg->Troops), std::end(dlg->Troops), shown.troops);
                                               shown.ended = dlg->Ended != 0;
                                               ClickDialogButton(CTournamentDlg::kCancel);
                                           }});
    return shown;
}

// A defeat costs the beaten clan the share of its troops its army lost on
// the field (the men who fell counted once), and at least a fifth: a close
// first defeat leaves the clan in, having cost it what it cost on the field
// and no more; after a victory, a retreat at once, no man lost, costs its
// fifth (as in a first battle). The figures go to the test's output.
TEST(Tournament, ADefeatCostsWhatItCostOnTheFieldAndACloseFirstOneLeavesTheClanIn) {
    const CFixedWallClock clock;
    CGameRun run;
    ASSERT_TRUE(run.Start());
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToMenu(run));
    const int own = 4;  // the Lask
    const struct {
        int opponent;
        Play play;
        const char* what;
    } road[] = {{3, Play::LoseAThird, "a close defeat"},
                {3, Play::EnemyStruckDown, "a victory"},
                {1, Play::PlayerRetreats, "a retreat at once"}};
    int32_t before = 0;
    for (const auto& step : road) {
        SCOPED_TRACE(step.what);
        RoadBattle b;
        ASSERT_TRUE(PlayRoadBattle(run, way, own, step.opponent, step.play, b));
        if (before) EXPECT_EQ(b.shown[own - 1], before) << "the strip does not show what the last battle left";
        before = b.troops[own - 1];
        EXPECT_GE(b.troops[own - 1], 200) << "the clan was put out";
        EXPECT_FALSE(b.toldOut);
        if (step.play == Play::EnemyStruckDown) {
            EXPECT_TRUE(b.won);
            continue;
        }
        EXPECT_FALSE(b.won);
        const double share = b.lostShare[b.own];
        std::printf("%s: %.1f%% of the army lost; troops %d -> %d (%.1f%%)\n", step.what, 100 * share,
                    b.shown[own - 1], b.troops[own - 1],
                    100.0 * (b.shown[own - 1] - b.troops[own - 1]) / b.shown[own - 1]);
        if (step.play == Play::LoseAThird) {
            EXPECT_GT(share, kLeastDefeatShare) << "no close fight: too few men fell";
            EXPECT_LT(share, 0.5) << "no close fight: too many men fell";
        } else {
            EXPECT_EQ(share, 0.0) << "men lost in a retreat at once";
        }
        // The results read the generals' books the cost is taken from.
        EXPECT_NEAR(b.troops[own - 1], KeptAfterDefeat(b.shown[own - 1], share), 1);
    }
    const Shown shown = OpenTheTournament(run);
    EXPECT_EQ(shown.troops[own - 1], before);
    EXPECT_FALSE(shown.ended) << "the player is declared beaten";
}

// Over tournament battles the computer fights for the player, the results
// of each beaten side read what its clan pays: the men its divisions lost
// over all they led (LOST under each division, its crosses) are the share
// taken from the clan's troops, at least a fifth, to the troop. A routed
// army whose men are still running when the battle ends is charged for
// those the battle booked fled, and its results cross out those alone.
TEST(Tournament, EachBeatenSidesResultsReadTheShareItsClanIsCharged) {
    const CFixedWallClock clock;
    CGameRun run;
    ASSERT_TRUE(run.Start());
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToMenu(run));
    const int own = 4;  // the Lask
    int beaten = 0;
    for (int opponent : {2, 3}) {
        SCOPED_TRACE("against clan " + std::to_string(opponent));
        RoadBattle b;
        ASSERT_TRUE(PlayRoadBattle(run, way, own, opponent, Play::ComputerForPlayer, b));
        for (int side : {b.own, 1 - b.own}) {
            if (!b.beaten[side]) continue;
            ++beaten;
            const int clan = side == b.own ? own : opponent;
            const int32_t before = b.shown[clan - 1], after = b.troops[clan - 1];
            const double read = b.lostShare[side];
            std::printf("clan %d beaten: %.1f%% lost on the results, troops %d -> %d (%.1f%% charged)\n", clan,
                        100 * read, before, after, 100.0 * (before - after) / before);
            EXPECT_NEAR(after, KeptAfterDefeat(before, read), 1) << "clan " << clan << " read " << read;
        }
    }
    EXPECT_GT(beaten, 0) << "no side was beaten";
}

// The tournament can be won and lost on the kit's own world, through the
// menus: a clan struck down to the last man is put out (shown as 0, and a
// beaten player is defeated, told so on the results); the player who beats
// each clan in turn puts all seven out and is declared the victor, his own
// clan standing.
TEST(Tournament, BeatenClansArePutOutAndSevenOutWinTheTournament) {
    const CFixedWallClock clock;
    {
        SCOPED_TRACE("the player's army struck down");
        CGameRun run;
        ASSERT_TRUE(run.Start());
        CHistoricalBattleWay way;
        ASSERT_TRUE(way.ToMenu(run));
        RoadBattle b;
        ASSERT_TRUE(PlayRoadBattle(run, way, 4, 1, Play::PlayerStruckDown, b));
        EXPECT_FALSE(b.won);
        EXPECT_TRUE(b.toldOut) << "the results do not say the player's clan is out";
        EXPECT_GT(b.allLost[b.own], 0);
        EXPECT_EQ(b.allLostUncrossed[b.own], 0) << "a division that lost every man is not crossed out";
        const Shown shown = OpenTheTournament(run);
        EXPECT_EQ(shown.troops[4 - 1], 0) << "the beaten player's clan is out";
        EXPECT_TRUE(shown.ended) << "the player's defeat is declared";
        for (int c = 1; c <= 8; ++c)
            if (c != 4) EXPECT_GE(shown.troops[c - 1], 200) << "clan " << c;
    }
    SCOPED_TRACE("every enemy army struck down");
    CGameRun run;
    ASSERT_TRUE(run.Start());
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToMenu(run));
    const int own = 6;  // the Wenmarch, who hold no castle in the campaign's opening
    for (int opponent = 1; opponent <= 8; ++opponent) {
        if (opponent == own) continue;
        SCOPED_TRACE("against clan " + std::to_string(opponent));
        RoadBattle b;
        ASSERT_TRUE(PlayRoadBattle(run, way, own, opponent, Play::EnemyStruckDown, b));
        EXPECT_TRUE(b.won);
        EXPECT_EQ(b.troops[opponent - 1] < 200 ? 0 : b.troops[opponent - 1], 0) << "the beaten clan stands";
        EXPECT_GE(b.troops[own - 1], 200) << "the victor fell";
        EXPECT_FALSE(b.toldOut);
        EXPECT_GT(b.allLost[1 - b.own], 0);
        EXPECT_EQ(b.allLostUncrossed[1 - b.own], 0) << "a division that lost every man is not crossed out";
    }
    const Shown shown = OpenTheTournament(run);
    EXPECT_TRUE(shown.ended) << "the victory is declared";
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(shown.troops[c - 1] > 0, c == own) << "clan " << c;
}

// A clan that wins its battles after a real fight, its army commanded by
// the computer until it has lost men, comes to each next battle brought
// back up by the year between: it fields no fewer men than in its first.
// From the first battle on, what a clan holds is what its generals lead,
// not a garrison that never takes the field, and the men the strip says
// each side brings are near the men it fields.
TEST(Tournament, AVictorComesBackUpAndTheStripIsWhatItsGeneralsLead) {
    const CFixedWallClock clock;
    CGameRun run;
    ASSERT_TRUE(run.Start());
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToMenu(run));
    const int own = 4;  // the Lask
    std::vector<RoadBattle> road;
    for (int opponent : {1, 2, 3}) {
        SCOPED_TRACE("against clan " + std::to_string(opponent));
        RoadBattle b;
        ASSERT_TRUE(PlayRoadBattle(run, way, own, opponent, Play::WinAfterAFight, b));
        ASSERT_TRUE(b.won);
        EXPECT_LT(b.standing[b.own], b.fielded[b.own]) << "no real fight: the victor lost no men";
        if (!road.empty()) {
            const RoadBattle& first = road.front();
            EXPECT_GE(b.fielded[b.own], first.fielded[first.own]) << "the victor withers";
        }
        for (int c : {own, opponent})
            EXPECT_LT(10 * b.kept[c - 1], b.shown[c - 1])
                << "clan " << c << " shows " << b.shown[c - 1] << " troops of which " << b.kept[c - 1]
                << " never leave its castles";
        const int sides[2][2] = {{own, b.own}, {opponent, 1 - b.own}};
        for (const auto& [c, side] : sides) {
            std::printf("clan %d: strip %d men, fielded %d\n", c, b.field[c - 1], b.fielded[side]);
            EXPECT_NEAR(b.field[c - 1], b.fielded[side], 0.25 * b.fielded[side]) << "clan " << c;
        }
        road.push_back(b);
    }
}

// A battle's popup that comes in the last moments of a stretch of battle
// run by Fight is closed like one that comes earlier: left up, it would
// hold the run inside its modal loop for good.
TEST(Tournament, FightClosesAPopupThatComesAtTheEndOfItsStretch) {
    const CFixedWallClock clock;
    CGameRun run;
    ASSERT_TRUE(run.Start());
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToBattle(run));
    COrvaneView& view = *run.View();
    bool shown = false, stuck = false;
    run.Display().After(960, [&] {
        shown = true;
        view.DoSoldierInfoPopup(5, -1, nullptr, -1, -1);
    });
    // The way out of a popup no one closes, so that the test ends.
    run.Display().After(4000, [&] {
        if (auto* popup = dynamic_cast<CGameDialog*>(CWnd::GetCapture())) {
            stuck = true;
            popup->EndDialog(IDCANCEL);
        }
    });
    Fight(run, 1000);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(stuck) << "the popup was left up";
    EXPECT_EQ(view.GameMode, MODE_BATTLE);
}

// The whole road of a tournament, run by hand for its counts: the player's
// clan against each clan still in, in turn, until the tournament ends.
TEST(Tournament, DISABLED_TheWholeRoadByHand) {
    const int clan = std::getenv("ROAD_CLAN") ? std::atoi(std::getenv("ROAD_CLAN")) : 4;
    const char* how = std::getenv("ROAD_PLAY") ? std::getenv("ROAD_PLAY") : "computer";
    const std::string h = how;
    const Play play = h == "retreat"    ? Play::PlayerRetreats
                      : h == "stand"      ? Play::PlayerStands
                      : h == "win"        ? Play::EnemyStruckDown
                      : h == "fight-win"  ? Play::WinAfterAFight
                      : h == "lose"       ? Play::PlayerStruckDown
                                          : Play::ComputerForPlayer;
    // ROAD_SEED: the wall clock the game seeds its random streams from.
    const int64_t seed = std::getenv("ROAD_SEED") ? std::atoll(std::getenv("ROAD_SEED")) : 0;
    if (seed) AfxSetWallClock([seed] { return seed; });
    CGameRun run;
    ASSERT_TRUE(run.Start());
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToMenu(run));
    COrvaneDoc* doc = run.View()->GetDocument();
    std::vector<int32_t> troops;
    ClickWithDialog(run, kCampaignButton, {[&] {
                                               auto* dlg = dynamic_cast<CTournamentDlg*>(Modal());
                                               troops.assign(std::begin(dlg->Troops), std::end(dlg->Troops));
                                               ClickDialogButton(CTournamentDlg::kCancel);
                                           }});
    std::printf("start:");
    for (int32_t t : troops) std::printf(" %d", t);
    std::printf("\n");
    int battles = 0;
    for (int n = 1; n <= 60; ++n) {
        int opponent = 0;
        for (int c = 1; c <= 8 && !opponent; ++c)
            if (c != clan && troops[c - 1] >= 200) opponent = c;
        if (!opponent || troops[clan - 1] < 200) break;
        RoadBattle b;
        ASSERT_TRUE(PlayRoadBattle(run, way, clan, opponent, play, b)) << "battle " << n;
        std::printf("battle %d vs %d: %s, men %d/%d against %d/%d, lost %.0f%% against %.0f%%; strip %d (%d men) "
                    "against %d (%d men); troops:",
                    n, opponent, b.won ? "won" : "lost", b.standing[b.own], b.fielded[b.own], b.standing[1 - b.own],
                    b.fielded[1 - b.own], 100 * b.lostShare[b.own], 100 * b.lostShare[1 - b.own], b.shown[clan - 1],
                    b.field[clan - 1], b.shown[opponent - 1], b.field[opponent - 1]);
        for (int c = 0; c < 8; ++c) std::printf(" %d", b.troops[c]);
        std::printf("\n");
        std::fflush(stdout);
        troops.assign(std::begin(b.troops), std::end(b.troops));
        battles = n;
    }
    int out = 0;
    for (int c = 1; c <= 8; ++c) out += c != clan && troops[c - 1] < 200;
    const bool won = troops[clan - 1] >= 200 && out == 7;
    const bool lost = troops[clan - 1] < 200;
    std::printf("result: clan %d %s after %d battles\n", clan, won ? "won" : lost ? "lost" : "unfinished", battles);
    EXPECT_TRUE(won || lost) << "the tournament did not end";
    (void)doc;
    AfxSetWallClock(nullptr);
}

// The note beside the performance panel, read back from the dialog's
// pixels in both layouts: it tells the troops in all of the player's clan
// and of his opponent, the very figures the out rule reads, beside the men
// they bring, and what a defeat costs at the least; as the tournament
// starts, and after a lost battle whose cost shows in them. On the way, OK
// without an opponent says what is missing, and after Resign the panel
// shows a new tournament's figures at once.
class TournamentNote : public ::testing::TestWithParam<CScreenLayout> {};

// One row of the note's table: the clan it names, its troops and men.
struct NoteRow {
    int clan = 0;
    int troops = -1, men = -1;
};

// What a defeat costs at the least and the table under it, as the dialog
// up shows them; every letter must read whole, the table's heading first,
// over paper bare of the background's words and frame.
std::vector<NoteRow> ReadNote() {
    std::vector<NoteRow> rows;
    auto* dlg = dynamic_cast<CTournamentDlg*>(Modal());
    if (!dlg) {
        ADD_FAILURE() << "no tournament dialog";
        return rows;
    }
    constexpr int kCells = 21;
    CScreenLetters letters(kTournamentMusterLetters);
    CPoint at(0, 0);
    dlg->ClientToScreen(&at);
    const CLetterGround paper = CLetterGround::Picture(dlg->GetBackground(), at);
    for (int line = 0; line < 3; ++line) {
        const int y = kTournamentMusterY + line * kTournamentMusterPitch;
        const std::string text = letters.Read(paper, at.x + kTournamentNoteX, at.y + y, kCells);
        EXPECT_EQ(text.find(kUnreadLetter), std::string::npos) << "line " << line << " is not whole: \"" << text << "\"";
        std::istringstream words(text);
        std::string first, second, third;
        words >> first >> second >> third;
        if (line == 0) {
            EXPECT_EQ(first + " " + second, "TROOPS MEN") << "the heading: \"" << text << "\"";
            continue;
        }
        if (first.empty()) break;
        NoteRow row;
        for (int c = 1; c <= 8; ++c) {
            CString name(kClanNames[c]);
            name.MakeUpper();
            if (first == name.GetString()) row.clan = c;
        }
        EXPECT_NE(row.clan, 0) << "no clan named: \"" << text << "\"";
        row.troops = std::atoi(second.c_str());
        row.men = std::atoi(third.c_str());
        rows.push_back(row);
    }
    const int cost = int(std::strlen(CTournamentDlg::kDefeatCost));
    EXPECT_EQ(letters.Read(paper, at.x + kTournamentNoteX, at.y + kTournamentDefeatCostY, cost),
              "DEFEAT COSTS 1/5 OR MORE");
    // Nothing of the background's note, its frame or its gold reaches into
    // the table or the line under it.
    EXPECT_TRUE(letters.Loaded()) << "no letters";
    const CRect table(kTournamentNoteX, kTournamentDefeatCostY - 2,
                      kTournamentNoteX + std::max(kCells, cost) * letters.Width(),
                      kTournamentMusterY + 3 * kTournamentMusterPitch);
    CDIB ground(dlg->GetBackground(), 0, 0, &table);
    EXPECT_TRUE(ground.GetBitCount() == 24 || ground.ConvertTo24Bit());
    EXPECT_EQ(ground.GetWidth(), table.Width()) << "the note runs off the dialog";
    int ink = 0;
    for (int y = 0; y < ground.GetHeight(); ++y)
        for (int x = 0; x < ground.GetWidth(); ++x) {
            const BYTE* p = ground.GetPixelAddress(x, y);
            ink += p && (p[0] < 100 || p[1] < 100 || p[2] < 100);
        }
    EXPECT_EQ(ink, 0) << "the background writes into the table";
    return rows;
}

// The player's performance panel as the screen shows it, pixel by pixel.
std::vector<uint32_t> PanelOnScreen() {
    std::vector<uint32_t> pixels;
    auto* dlg = dynamic_cast<CTournamentDlg*>(Modal());
    CIcon* panel = dlg ? dlg->GetIcons().FindById(0) : nullptr;
    if (!panel || !panel->m_bEnabled) {
        ADD_FAILURE() << "no performance panel";
        return pixels;
    }
    CRect w;
    dlg->GetWindowRect(&w);
    CRect r = panel->GetRect();
    r.OffsetRect(w.left, w.top);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) pixels.push_back(AfxGetScreen().GetPixel(x, y));
    return pixels;
}

// Whether the dialog is still up and says `text` on the screen beside OK,
// its words in rows ending left of OK; and, for an opponent asked for,
// beside the player's clan as well.
void ExpectAnsweredBesideOk(const char* text, const char* when) {
    auto* dlg = dynamic_cast<CTournamentDlg*>(Modal());
    ASSERT_NE(dlg, nullptr) << when << ": the dialog closed";
    CRect w;
    dlg->GetWindowRect(&w);
    CScreenLetters black("Letter Sets Black"), small(kTournamentMusterLetters);
    ASSERT_TRUE(black.Loaded() && small.Loaded());
    const std::vector<CString> lines = dlg->AnswerLines(small.Width());
    std::string said;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = lines[i].GetString();
        said += (i ? " " : "") + line;
        const CPoint at = w.TopLeft() + dlg->AnswerAt(int(i), int(lines.size()), int(line.size()), small.Width(),
                                                      small.Height());
        EXPECT_TRUE(small.Shows(CLetterGround::Any(), line, at.x, at.y)) << when << ": beside OK, \"" << line << '"';
        EXPECT_GE(at.x, w.left) << when << ": the words run off the dialog";
    }
    EXPECT_EQ(said, text) << when;
    const bool opponent = std::string(text) == CTournamentDlg::kChooseOpponent;
    const CPoint prompt = w.TopLeft() + CTournamentDlg::PromptAt(black.Width());
    EXPECT_EQ(black.Shows(CLetterGround::Any(), CTournamentDlg::kChooseOpponent, prompt.x, prompt.y), opponent)
        << when << ": beside the player's clan";
}
void ExpectAskedForAnOpponent(const char* when) { ExpectAnsweredBesideOk(CTournamentDlg::kChooseOpponent, when); }
void ExpectAskedForAClan(const char* when) { ExpectAnsweredBesideOk(CTournamentDlg::kSelectClan, when); }

TEST_P(TournamentNote, TellsBothClansTroopsInAllAsTheOutRuleReadsThemAfterADefeat) {
    const CFixedWallClock clock;
    CGameRun run(GetParam().desktop);
    ASSERT_TRUE(run.Start());
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToMenu(run));
    ASSERT_EQ(AfxGetScreen().GetWidth(), GetParam().width);
    COrvaneView& view = *run.View();
    COrvaneDoc* doc = view.GetDocument();
    CCommandButton* tournament = view.GetButtons().FindById(255);
    ASSERT_NE(tournament, nullptr);
    const CPoint menuButton = tournament->GetRect().CenterPoint();

    // Each row's figures against the clan's: its troops in all, as the out
    // rule reads them, and the men the strip says it brings.
    auto expectTold = [doc](const std::vector<NoteRow>& rows, std::vector<int> clans, const char* when) {
        std::vector<int> named;
        for (const NoteRow& r : rows) named.push_back(r.clan);
        EXPECT_EQ(named, clans) << when;
        auto* dlg = dynamic_cast<CTournamentDlg*>(Modal());
        for (const NoteRow& r : rows) {
            if (r.clan < 1 || !dlg) continue;
            EXPECT_EQ(r.troops, doc->CountTroops(r.clan)) << when << ", clan " << r.clan;
            EXPECT_EQ(r.troops, dlg->Troops[r.clan - 1]) << when << ", clan " << r.clan;
            EXPECT_EQ(r.men, dlg->Field[r.clan - 1]) << when << ", clan " << r.clan;
        }
    };
    // OK in a new tournament, with no clan, stays and asks for one; the
    // Lask taken, the Dorneth chosen; the Lask pressed again drops the
    // Dorneth, and OK, with no opponent, stays and says so; the Dorneth
    // again and OK go to the battle.
    std::vector<NoteRow> own, both, after;
    std::vector<uint32_t> newPanel, foughtPanel, resignedPanel;
    ClickWithDialog(run, menuButton,
                    {[] { ClickDialogButton(CTournamentDlg::kOk); },
                     [] { ExpectAskedForAClan("OK in a new tournament"); }, [] { ClickDialogButton(4); },
                     [&] {
                         own = ReadNote();
                         newPanel = PanelOnScreen();
                     },
                     [] { ClickDialogButton(3); },
                     [&] {
                         both = ReadNote();
                         expectTold(own, {4}, "the Lask taken");
                         expectTold(both, {4, 3}, "the Dorneth chosen");
                     },
                     [] { ClickDialogButton(4); }, [] { ClickDialogButton(CTournamentDlg::kOk); },
                     [] { ExpectAskedForAnOpponent("OK without an opponent"); }, [] { ClickDialogButton(3); },
                     [] { ClickDialogButton(CTournamentDlg::kOk); }});
    ASSERT_EQ(view.GameMode, MODE_TACTIC);
    ASSERT_EQ(both.size(), 2u);

    // The battle lost, a general of the Dorneth struck down in it: a
    // defeat, the Lask stays in, and its panel counts a commander.
    ASSERT_TRUE(way.PlaceCommander(run));
    ASSERT_TRUE(way.StartBattle(run));
    Fight(run, 1000);
    CUnit* general = nullptr;
    ForEachUnit(*view.Armies[view.OtherSide], [&](CUnit* u) {
        if (!general && u->m_active && (u->m_kind == KIND_GENERAL || u->m_kind == KIND_MARSHALL)) general = u;
    });
    ASSERT_NE(general, nullptr);
    CUnit* striker = nullptr;
    ForEachUnit(*view.Armies[view.LocalSide], [&](CUnit* u) {
        if (!striker && u->m_active) striker = u;
    });
    for (int blow = 0; blow < 200 && striker && !general->m_destroyed; ++blow) general->TakeBlow(1000.0, striker);
    ASSERT_TRUE(general->m_destroyed);
    Fight(run, 1000);
    EndBattleLostBy(run, view.LocalSide);
    int32_t stats[9];
    doc->m_campaign.GetBattleStats(stats, 0);
    ASSERT_GE(stats[6], 1) << "no commander of theirs counted";
    CCommandButton* ok = view.GetButtons().FindById(1);
    ASSERT_NE(ok, nullptr);
    run.Run(1000);
    run.Click(ok->GetRect().CenterPoint().x, ok->GetRect().CenterPoint().y);
    ASSERT_EQ(view.GameMode, MODE_SBTTL_MENU);

    // Opened again: the note after the defeat; then Resign, OK with no
    // clan asks for one, and the Lask taken anew shows the panel of a new
    // tournament, not the battle's.
    ClickWithDialog(run, menuButton,
                    {[&] {
                         after = ReadNote();
                         expectTold(after, {4, 3}, "after the defeat");
                         foughtPanel = PanelOnScreen();
                         ClickDialogButton(CTournamentDlg::kResign);
                     },
                     [] { ClickDialogButton(1); },  // yes, on the question
                     [] { ClickDialogButton(CTournamentDlg::kOk); }, [] { ExpectAskedForAClan("OK after Resign"); },
                     [] { ClickDialogButton(4); }, [&] { resignedPanel = PanelOnScreen(); },
                     [] { ClickDialogButton(CTournamentDlg::kCancel); }});
    ASSERT_EQ(after.size(), 2u);
    EXPECT_LE(after[0].troops, KeptAfterDefeat(both[0].troops, 0)) << "the defeat does not show";
    ASSERT_FALSE(newPanel.empty());
    EXPECT_NE(foughtPanel, newPanel) << "the battle's figures do not show";
    EXPECT_EQ(resignedPanel, newPanel) << "after Resign the panel keeps figures of the old tournament";
}

INSTANTIATE_TEST_SUITE_P(Layouts, TournamentNote, ::testing::ValuesIn(kScreenLayouts));

}  // namespace random_and_tournament_test
