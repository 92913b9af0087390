// Battles one after another in one run of the real game, headless on the
// kit, as a player goes: a battle ended with a division selected and an
// order waiting, clicked through its results, then another battle; a
// battle left through the options' Exit, then another. Each battle starts
// with nothing of the one before (selection, waiting order, results), and
// each is scored, shown and played out on its own outcome; neither is rated.
// Two rated battles of a joining player, each saving his own army alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "Animate/GameDialog.h"
#include "Animate/SoundNames.h"
#include "Units/Division.h"
#include "army/Army.h"
#include "platform/afx/PathResolver.h"
#include "tests/support/BattleChoice.h"
#include "tests/support/HistoricalBattle.h"
#include "ui/ArmyStateFile.h"
#include "ui/OptionsDlg.h"
#include "ui/ResultFigures.h"

namespace two_battles_test {

namespace {

// Spots of the single-battle map: the first one, and Sekigahara.
constexpr int kFirstSpot = 0, kSekigaharaSpot = 12;

// The centre of a command button of the view, on the screen.
CPoint ButtonCentre(COrvaneView& view, int id) {
    CCommandButton* b = view.GetButtons().FindById(id);
    EXPECT_NE(b, nullptr) << "no button " << id;
    return b ? b->GetRect().CenterPoint() : CPoint(-1, -1);
}

// The middle of the first division's marker (its portrait) on the panel.
CPoint FirstMarker(COrvaneView& view) {
    CIcon* icon = view.DivisionSlots[0].PortraitIcon;
    EXPECT_NE(icon, nullptr);
    return icon ? icon->GetRect().CenterPoint() + view.m_frameOffset : CPoint(0, 0);
}

void RightClick(CGameRun& run, CPoint p) {
    run.Display().After(1, [p] {
        AfxInputMouseButton(1, true, p.x, p.y);
        AfxInputMouseButton(1, false, p.x, p.y);
    });
    run.Run(20);
}

// The first division selected by its marker, its panel opened, then an
// attack order that waits for its target on the field.
void SelectAndChooseAnOrder(CGameRun& run) {
    COrvaneView& view = *run.View();
    CPoint marker = FirstMarker(view);
    run.Click(marker.x, marker.y);
    ASSERT_EQ(view.SelectedDivisions.GetCount(), 1);
    run.Run(600);
    RightClick(run, marker);
    ASSERT_EQ(view.OverlayFlags & 8, 8) << "no division panel";
    CPoint attack = ButtonCentre(view, 12);
    run.Click(attack.x, attack.y);
    ASSERT_EQ(view.CommandPending, 1);
}

// Whatever an earlier battle left in the view: nothing, once a battle has
// begun.
void ExpectAFreshBattle(COrvaneView& view) {
    EXPECT_EQ(view.SelectedDivisions.GetCount(), 0);
    EXPECT_EQ(view.CommandPending, 0);
    EXPECT_EQ(view.Command.division, -1);
    EXPECT_EQ(view.OrderCursorShown, 0);
    for (const CSideResult& r : view.SideResults) EXPECT_FALSE(r.filled);
}

// The results music chosen: victory or defeat.
bool VictoryMusic(COrvaneView& view) {
    SDXSoundBuffer* music = view.SoundManager.FindBuffer(kAfterBattleMusicId);
    EXPECT_NE(music, nullptr);
    return music && CString(music->GetFileName()).Find(kVictoryMusic) >= 0;
}

struct PlayerFigures {
    int wins, losses, rating, points;
    explicit PlayerFigures(COrvaneDoc& doc)
        : wins(doc.GetCurrentPlayer()->Wins), losses(doc.GetCurrentPlayer()->Losses),
          rating(doc.GetCurrentPlayer()->Rating), points(doc.GetCurrentPlayerSlot(0)->PointsB) {}
};

// The second battle, won by the player: its results, score and music are
// its own, whatever the battle before left.
void WinTheNextBattle(CGameRun& run, CHistoricalBattleWay& way) {
    COrvaneView& view = *run.View();
    COrvaneDoc& doc = *view.GetDocument();
    ASSERT_TRUE(way.ToDeployment(run) && way.PlaceCommander(run) && way.StartBattle(run));
    ExpectAFreshBattle(view);
    // A click on the field and a division chosen work on this battle's
    // divisions.
    SelectAndChooseAnOrder(run);
    for (int i = 0; i < view.SelectedDivisions.GetCount(); ++i)
        EXPECT_EQ(view.SelectedDivisions.GetAt(i)->m_army, view.Armies[view.LocalSide]);
    Fight(run, 1000);

    const PlayerFigures before(doc);
    const int opponent = view.OpponentRating;
    EndBattleLostBy(run, view.OtherSide);
    EXPECT_TRUE(view.SideResults[view.LocalSide].won);
    EXPECT_TRUE(VictoryMusic(view));
    EXPECT_GE(view.SideResults[view.LocalSide].score, view.SideResults[view.OtherSide].score);
    // A battle against the computer is not rated: the record and the army
    // slot stay as they were.
    EXPECT_EQ(doc.GetCurrentPlayer()->Wins, before.wins);
    EXPECT_EQ(doc.GetCurrentPlayer()->Losses, before.losses);
    EXPECT_EQ(doc.GetCurrentPlayer()->Rating, before.rating);
    EXPECT_EQ(view.OpponentRating, opponent);
    EXPECT_EQ(doc.GetCurrentPlayerSlot(0)->PointsB, before.points);
}

}  // namespace

// The way a new player once crashed the game: a lost battle ended with a
// division selected and an order waiting, its results clicked at length,
// then Sekigahara.
TEST(TwoBattles, ALostBattleThenSekigaharaEachOnItsOwn) {
    CGameRun run;
    ASSERT_TRUE(run.Start());
    COrvaneView& view = *run.View();
    COrvaneDoc& doc = *view.GetDocument();
    CHistoricalBattleWay way;
    way.spot = kFirstSpot;
    ASSERT_TRUE(way.ToBattle(run));
    ExpectAFreshBattle(view);
    Fight(run, 1000);
    SelectAndChooseAnOrder(run);

    const PlayerFigures before(doc);
    EndBattleLostBy(run, view.LocalSide);
    EXPECT_FALSE(view.SideResults[view.LocalSide].won);
    EXPECT_FALSE(VictoryMusic(view));
    EXPECT_LE(view.SideResults[view.LocalSide].score, view.SideResults[view.OtherSide].score);
    EXPECT_EQ(doc.GetCurrentPlayer()->Losses, before.losses) << "not rated";
    // The selection and the waiting order went with the battle.
    EXPECT_EQ(view.SelectedDivisions.GetCount(), 0);
    EXPECT_EQ(view.CommandPending, 0);

    // Clicks all over the results, then OK.
    for (int i = 0; i < 25; ++i) run.Click(40 + i * 37, 60 + (i * 53) % 600);
    ASSERT_EQ(view.GameMode, MODE_AFTER_BATTLE);
    CPoint ok = ButtonCentre(view, 1);
    run.Run(1000);
    run.Click(ok.x, ok.y);
    ASSERT_EQ(view.GameMode, MODE_SBTTL_MENU);

    way.spot = kSekigaharaSpot;
    WinTheNextBattle(run, way);
}

TEST(TwoBattles, ABattleLeftThroughTheOptionsLeavesNothingToTheNext) {
    CGameRun run;
    ASSERT_TRUE(run.Start());
    COrvaneView& view = *run.View();
    CHistoricalBattleWay way;
    way.spot = kFirstSpot;
    ASSERT_TRUE(way.ToBattle(run));
    Fight(run, 1000);
    SelectAndChooseAnOrder(run);

    // Escape opens the options; their Exit (and yes) leaves for the menu.
    ASSERT_TRUE(LeaveThroughTheOptions(run)) << "the options did not open";
    ASSERT_EQ(view.GameMode, MODE_MAIN_MENU);
    for (const CSideResult& r : view.SideResults) EXPECT_FALSE(r.filled);
    EXPECT_EQ(view.SelectedDivisions.GetCount(), 0);
    EXPECT_EQ(view.CommandPending, 0);

    run.Click(way.menuButton.x, way.menuButton.y);
    ASSERT_EQ(view.GameMode, MODE_SBTTL_MENU);
    way.spot = kSekigaharaSpot;
    WinTheNextBattle(run, way);
}

// A popup that opens while an order waits for its target leaves the order
// waiting, its cursor with it; after it a right click gives the order up,
// and the next opens the division's panel at once.
TEST(TwoBattles, APopupLeavesTheWaitingOrderAndTheNextClicksCount) {
    CGameRun run;
    ASSERT_TRUE(run.Start());
    COrvaneView& view = *run.View();
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToBattle(run));
    Fight(run, 500);
    SelectAndChooseAnOrder(run);
    const int division = view.Command.division;
    DismissPopupsFor(run, 1000);
    view.DoSoldierInfoPopup(17, -3, nullptr, -1, -1);
    EXPECT_EQ(view.CommandPending, 1);
    EXPECT_EQ(view.Command.division, division);
    EXPECT_EQ(view.OrderCursorShown, 1);
    run.Run(1000);
    RightClick(run, FirstMarker(view));
    EXPECT_EQ(view.CommandPending, 0);
    EXPECT_EQ(view.OrderCursorShown, 0);
    // A right click on the first division's marker opens (or closes) its
    // panel at once.
    const int panel = view.OverlayFlags & 8;
    RightClick(run, FirstMarker(view));
    EXPECT_NE(view.OverlayFlags & 8, panel) << "the click after the popup was swallowed";
}

// The joining player of two rated battles in one run, Dorneth (3) against
// the host's Velmor (1). The army exchange is stood in for as it leaves the
// joiner's world: his army of the slot with its ids moved up, and the
// host's generals merged beside it. Each battle is won and left for its
// results; the slot's file then holds the joiner's own generals alone,
// with their own ids, and the next battle starts from that file.
TEST(TwoBattles, AJoinersRatedBattlesSaveHisOwnArmyWithItsOwnIds) {
    CGameRun run;
    ASSERT_TRUE(run.Start());
    COrvaneView& view = *run.View();
    COrvaneDoc& doc = *view.GetDocument();
    CHistoricalBattleWay::ChoosePlayer(view);
    constexpr int kHost = 1, kJoiner = 3;
    const CString hostArmy = doc.GetCachePath() + "host-army.tmp";
    ASSERT_TRUE(doc.SerializeWorldFile(hostArmy, true));
    auto ids = [&](int clan) {
        std::set<int> found;
        for (POSITION pos = doc.m_persons.GetHeadPosition(); pos;) {
            const CPerson* p = doc.m_persons.GetPerson(pos);
            if (p->clan == clan) found.insert(p->id);
        }
        return found;
    };
    const std::set<int> own = ids(kJoiner);
    ASSERT_FALSE(own.empty());
    // The joiner's army as the roster leaves it: led by a lord, here the
    // clan's first general.
    CNation* joiner = doc.m_nations.FindByID(kJoiner);
    ASSERT_NE(joiner, nullptr);
    joiner->group = *own.begin();
    for (POSITION pos = doc.m_persons.GetHeadPosition(); pos;) {
        CPerson* p = doc.m_persons.GetPerson(pos);
        if (p->clan == kJoiner && p->id != joiner->group) p->commanderId = joiner->group;
    }
    ASSERT_LT(*own.rbegin(), COrvaneView::kClientIdShift);

    for (int battle = 0; battle < 2; ++battle) {
        SCOPED_TRACE(battle);
        view.LocalSide = 1;
        view.OtherSide = 0;
        view.BattleClans[0] = kHost;
        view.BattleClans[1] = kJoiner;
        view.PickedArmy = 0;
        if (battle > 0) {
            // The roster picks the slot: its file alone is the world.
            ASSERT_TRUE(doc.SerializePlayerSlot(0, false));
            EXPECT_EQ(ids(kHost).size(), 0u) << "the host's generals were saved with the army";
            EXPECT_EQ(ids(kJoiner), own) << "the army was saved with other ids";
        }
        view.ShiftGeneralIds(COrvaneView::kClientIdShift, -1, 0, COrvaneView::kClientIdShift);
        if (battle > 0) {
            CString error;
            ASSERT_TRUE(MergeArmyStateFile(doc, AfxResolvePath(hostArmy).c_str(), kHost, error)) << error;
        }
        ASSERT_FALSE(ids(kHost).empty());
        ASSERT_GE(*ids(kJoiner).begin(), COrvaneView::kClientIdShift);
        // As the exchange leaves the shared world: the generals rested and
        // the captains named for this battle alone, above every id in use.
        view.ReadyBattleGenerals(1234 + battle);
        const int joinersCaptains = int(std::count_if(view.BattleCaptainIds.begin(), view.BattleCaptainIds.end(),
                                                       [&](int id) { return doc.m_persons.FindByID(id)->clan == kJoiner; }));
        ASSERT_GT(joinersCaptains, 0) << "no captain named for the joiner's generals";

        std::string error;
        CBattleChoice choice;
        choice.clans[0] = kHost;
        choice.clans[1] = kJoiner;
        choice.localSide = 1;
        ASSERT_TRUE(ChooseBattle(view, choice, error)) << error;
        const CPlayerRecord before = *doc.GetCurrentPlayer();
        view.NetBattleCounted = 1;
        view.ChangeMode(MODE_BATTLE);
        ASSERT_EQ(view.GameMode, MODE_BATTLE);
        Fight(run, 500);
        EndBattleLostBy(run, 0);
        ASSERT_EQ(view.GameMode, MODE_AFTER_BATTLE);

        // Rated: the win, the slot's points and file; the world is the
        // joiner's army alone, under its own ids, whatever the results
        // still show of the host's.
        EXPECT_EQ(doc.GetCurrentPlayer()->Wins, before.Wins + 1);
        EXPECT_GT(doc.GetCurrentPlayerSlot(0)->PointsB, before.ArmySlots[0].PointsB);
        EXPECT_EQ(ids(kHost).size(), 0u);
        EXPECT_EQ(ids(kJoiner), own);
        for (const CSideResultEntry* e : view.SideResults[0].slots)
            if (e) EXPECT_EQ(e->commander, nullptr) << "the results name a deleted general";
        int led = 0;
        for (const CSideResultEntry* e : view.SideResults[1].slots) led += e && e->commander;
        EXPECT_GT(led, 0) << "the joiner's own commanders were forgotten";
        ASSERT_TRUE(std::filesystem::exists(run.SavedDataFolder() / "D0A0.sav"));

        // The clan's leader came back with the army's ids: the roster
        // raises new generals under him.
        const CPerson* leader = doc.GetNationLeader(kJoiner);
        EXPECT_NE(leader, nullptr) << "the clan's leader is no general of the world";
        if (leader) EXPECT_EQ(leader->clan, kJoiner);

        CPoint ok = ButtonCentre(view, 1);
        run.Run(1000);
        run.Click(ok.x, ok.y);
        EXPECT_NE(view.GameMode, MODE_AFTER_BATTLE);
    }

    // Back on the roster with the army the battles left in its slot: the
    // points buy divisions beyond its generals, each a general raised for
    // it, without a word against it.
    view.PickedArmy = -1;
    view.PickRosterSlot(0);
    ASSERT_EQ(view.PickedArmy, 0);
    view.SideClan[1] = kJoiner;
    view.RosterPoints = 100000;
    const int divisions = view.CountRosterDivisions();
    AfxClearShownMessages();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(view.OnRosterButton(2, 0)) << "division " << divisions + i + 1;
    EXPECT_EQ(view.CountRosterDivisions(), divisions + 3);
    EXPECT_TRUE(AfxGetShownMessages().empty()) << AfxGetShownMessages().front();
}

// A rated battle in which one division of the player's army struck down
// thirty of the enemy (their kills credited to it as the fight credits
// them) and the enemy then left the field: that division's casualty figure
// is what it gave less what it took, positive, and its general, not yet
// at his first skill's cap, spends the award on it; the figure under each
// division on the results screen is still the men it lost.
TEST(TwoBattles, ARatedBattleRaisesTheSkillOfAGeneralWhoGaveMoreThanHeTook) {
    CGameRun run;
    ASSERT_TRUE(run.Start());
    COrvaneView& view = *run.View();
    CHistoricalBattleWay::ChoosePlayer(view);
    view.PickedArmy = 0;
    std::string error;
    CBattleChoice choice;
    ASSERT_TRUE(ChooseBattle(view, choice, error)) << error;
    view.NetBattleCounted = 1;
    view.ChangeMode(MODE_BATTLE);
    ASSERT_EQ(view.GameMode, MODE_BATTLE);
    Fight(run, 500);

    CDivision* victor = view.Armies[0]->GetDivision(0, FALSE);
    ASSERT_NE(victor, nullptr);
    ASSERT_NE(victor->m_general, nullptr);
    CPerson* general = victor->m_general;
    general->workTableB.skills[0] = 30;
    POSITION first = victor->m_battalions.GetHeadPosition();
    CUnit* striker = victor->m_battalions.GetBattalion(first)->GetLeadUnit(FALSE, TRUE, TRUE);
    ASSERT_NE(striker, nullptr);
    int credited = 0;
    for (POSITION pos = view.BattleUnits.GetHeadPosition(); pos && credited < 30;) {
        CUnit* u = view.BattleUnits.GetUnit(pos);
        if (u->m_sideId == striker->m_sideId || CUnit::IsOfficerKind(u->m_kind)) continue;
        u->GiveKillCredits(striker);
        ++credited;
    }
    ASSERT_EQ(credited, 30);
    EndBattleLostBy(run, 1);
    ASSERT_EQ(view.GameMode, MODE_AFTER_BATTLE);

    const CSideResultEntry* entry = nullptr;
    for (const CSideResultEntry* e : view.SideResults[0].slots) {
        if (!e) continue;
        const std::string figures = DivisionFigures(*e);
        EXPECT_EQ(std::stoi(figures.substr(figures.find('\n') + 1)), e->menLost) << figures;
        if (e->commander == general) entry = e;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->count, (30 - entry->menLost) * kTroopsPerMan);
    EXPECT_GT(entry->count, 0);
    EXPECT_GT(general->workTableB.skills[0], 30) << "the successful general gained nothing";
}

}  // namespace two_battles_test
