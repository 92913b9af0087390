// The historical battles on the real game, headless on the kit, in both
// layouts: the main menu's "Historical Battle" opens the map, a spot sets
// its battle up and asks for the deployment, and a finished battle shows
// its results once, pays the player's army and rating, keeps them in the
// profile and leads back to the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Animate/MenuPictureNames.h"
#include "tests/support/GameRun.h"
#include "tests/support/HistoricalBattle.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/TacticMap.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "army/Army.h"
#include "army/StartPlaces.h"
#include "field/BattlefieldTables.h"
#include "field/PathGrid.h"
#include "ui/BattleResults.h"
#include "world/PlayerRoster.h"

namespace single_battle_flow_test {

namespace {

struct Layout {
    DisplayMode desktop;
    int width;
};
void PrintTo(const Layout& l, std::ostream* os) { *os << l.width; }

// A game on the single-battle menu, with a player of the profile chosen.
class SingleBattle : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override {
        const Layout layout = GetParam();
        run = std::make_unique<CGameRun>(layout.desktop);
        if (layout.width == 1280) {
            ASSERT_TRUE(ChooseLargeLayout());
        }
        ASSERT_TRUE(run->Start());
        view = run->View();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(AfxGetScreen().GetWidth(), layout.width);
        CPlayerRoster& roster = view->GetDocument()->GetRoster();
        roster.Players[0].Name = "Ann";
        roster.Players[0].Clan = 1;
        roster.CurrentPlayer = 0;
        run->Click(500, 500);
        ASSERT_EQ(view->GameMode, MODE_MAIN_MENU);
        // "Historical Battle" (id 5).
        bool small = layout.width <= 1024;
        run->Click(small ? 360 : 450, small ? 485 : 645);
        ASSERT_EQ(view->GameMode, MODE_SBTTL_MENU);
    }
    bool Small() const { return GetParam().width <= 1024; }
    const MenuPictures::SpotRect& Spot(int i) const {
        return Small() ? MenuPictures::kSpots1024[i] : MenuPictures::kSpotsLarge[i];
    }
    // A click on the middle of a spot.
    void ClickSpot(int i) {
        const MenuPictures::SpotRect& r = Spot(i);
        run->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    std::unique_ptr<CGameRun> run;
    COrvaneView* view = nullptr;
};

}  // namespace

TEST_P(SingleBattle, TheMapShowsItsSpotsAndHoverLightsTheFire) {
    EXPECT_EQ(view->GetButtons().GetCount(), 3);
    for (int i = 0; i < MenuPictures::kSpotCount; ++i) {
        CIcon* hint = view->GetIcons().FindById(100 + i);
        ASSERT_NE(hint, nullptr) << "spot " << i;
        EXPECT_FALSE(hint->m_bEnabled);
    }
    CIcon* fire = view->GetIcons().FindById(400);
    ASSERT_NE(fire, nullptr);
    EXPECT_FALSE(fire->m_bEnabled);

    const MenuPictures::SpotRect& r = Spot(7);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    uint32_t before = run->ScreenPixel(cx, cy - 8);
    run->MoveMouse(cx, cy);
    EXPECT_EQ(view->HoveredSpot, 7);
    EXPECT_TRUE(fire->m_bEnabled);
    EXPECT_TRUE(view->GetIcons().FindById(107)->m_bEnabled);
    EXPECT_NE(run->ScreenPixel(cx, cy - 8), before) << "the fire burns on the spot";
    // The flame flickers on channel 1 and loops back to frame 12.
    run->Run(30 * 80);
    EXPECT_GE(fire->m_nPhaseColumn, 12);
    run->MoveMouse(5, 5);
    EXPECT_EQ(view->HoveredSpot, -1);
    EXPECT_FALSE(fire->m_bEnabled);
    EXPECT_FALSE(view->GetIcons().FindById(107)->m_bEnabled);
    EXPECT_EQ(view->Channels[0].Interval, 0);
}

// Every spot's hint card (its battlefield and name) lies wholly on the
// screen and clear of the button row when its spot is hovered, the lowest
// spots' above them and the spots by the edges' moved in.
TEST_P(SingleBattle, EveryHintLiesWhollyOnTheScreen) {
    const int width = AfxGetScreen().GetWidth(), height = AfxGetScreen().GetHeight();
    const int buttonsTop = Small() ? 722 : 950;
    for (int spot = 0; spot < MenuPictures::kSpotCount; ++spot) {
        SCOPED_TRACE(spot);
        const MenuPictures::SpotRect& r = Spot(spot);
        ASSERT_GE(r.left, 0);
        ASSERT_LE(r.right, width);
        ASSERT_LE(r.bottom, buttonsTop);
        run->MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ASSERT_EQ(view->HoveredSpot, spot);
        CIcon* hint = view->GetIcons().FindById(100 + spot);
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->m_bEnabled);
        const CRect h = hint->GetRect();
        EXPECT_GT(h.Width(), 0);
        EXPECT_GE(h.left, 0);
        EXPECT_GE(h.top, 0);
        EXPECT_LE(h.right, width);
        EXPECT_LE(h.bottom, std::min(height, buttonsTop));
        // Beside the spot: under it or over it, never on it.
        EXPECT_TRUE(h.top >= r.bottom || h.bottom <= r.top);
        if (spot == 8) KeepScreenShot(AfxGetScreen(), Small() ? "battle-map-1024" : "battle-map-1280");
    }
    run->MoveMouse(5, 5);
}

TEST_P(SingleBattle, EverySpotSetsItsBattleUpAndAsksForTheDeployment) {
    COrvaneDoc* doc = view->GetDocument();
    for (int spot = 0; spot < MenuPictures::kSpotCount; ++spot) {
        SCOPED_TRACE(spot);
        ASSERT_EQ(view->GameMode, MODE_SBTTL_MENU);
        view->GetMessageLog().RemoveAll();
        view->BattleClans[0] = view->BattleClans[1] = -1;
        ClickSpot(spot);
        EXPECT_EQ(view->BattleNumber, MenuPictures::kSpotBattles[spot]);
        EXPECT_EQ(view->BattleMap, CCampaign::getHostileATtackID(view->BattleNumber));
        EXPECT_EQ(view->BattleClans[0], doc->m_nations.FindIDByName("Velmor"));
        EXPECT_GT(view->BattleClans[1], 1);
        EXPECT_EQ(view->PlayKind, 1);
        // Single play never stays in mode 5: the deployment, or the menu
        // again while the game has no deployment screen.
        if (COrvaneView::IsModeAvailable(MODE_TACTIC)) {
            EXPECT_EQ(view->GameMode, MODE_TACTIC);
            view->ChangeMode(MODE_SBTTL_MENU);
        } else {
            EXPECT_TRUE(LogHas(view, "ERROR: The deployment screen is not available."));
            EXPECT_EQ(view->GameMode, MODE_SBTTL_MENU);
        }
    }
    // A row of the world file, reached by number.
    view->BattleNumber = 20;
    view->ChangeMode(MODE_SINGLE_BATTLE);
    EXPECT_EQ(view->BattleClans[1], doc->m_nations.FindIDByName("Quarnith"));
    EXPECT_NE(view->GameMode, MODE_SINGLE_BATTLE);
}

namespace {
// A man just out of `zone` by one tick's walk towards the place he is
// ordered to, which lies out of it the same way.
bool FirstStepOut(const CUnit& u, const CRect& zone) {
    const int step = int(std::ceil(u.m_speed)) + 1;
    const CPoint slot = u.m_slot.GetPoint();
    CRect near = zone;
    near.InflateRect(step, step);
    if (!near.PtInRect(u.GetPosition())) return false;
    return (u.m_x < zone.left && slot.x < u.m_x) || (u.m_x >= zone.right && slot.x > u.m_x) ||
           (u.m_y < zone.top && slot.y < u.m_y) || (u.m_y >= zone.bottom && slot.y > u.m_y);
}
}  // namespace

// Every historical battle set up as a player finds it, placed and not
// fought: the commander and four generals deployed, OK. Each army stands
// on its own ground, every man on ground he can stand on (no water, wall
// or house), each of the player's divisions under the symbol the screen
// showed for it, and each army has its commander's division.
TEST(HistoricalSetUps, EachArmyStartsOnItsOwnGroundWithItsCommanderAndWhereTheScreenShowedIt) {
    // The deployment seeds its generator from the clock.
    AfxSetWallClock([] { return kFixedWallClock; });
    struct Restore {
        ~Restore() { AfxSetWallClock(nullptr); }
    } restore;
    CGameRun run;
    ASSERT_TRUE(run.Start());
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToMenu(run));
    COrvaneView& view = *run.View();
    for (int spot = 0; spot < MenuPictures::kSpotCount; ++spot) {
        way.spot = spot;
        ASSERT_TRUE(way.ToDeployment(run));
        const std::string field = GetBattlefieldKey(view.BattleMap).GetString();
        SCOPED_TRACE(testing::Message() << "battle " << view.BattleNumber << " on " << field);
        ASSERT_TRUE(way.PlaceCommander(run));
        CTacticState& t = view.GetTacticState();
        const std::vector<int> page = t.pageGenerals;
        for (int slot = 1; slot <= 4 && slot <= int(page.size()); ++slot)
            run.Drag(view.GetIcons().FindById(kPortraitIconBase + page[size_t(slot - 1)])->GetRect().CenterPoint(),
                     t.slotRects[slot].CenterPoint());
        std::map<int, CRect> symbols;
        for (int slot = 0; slot < kTacticPreviewSlots; ++slot)
            if (CIcon* symbol = view.GetIcons().FindById(kDivisionSymbolIcon + slot)) symbols[slot] = symbol->GetRect();
        EXPECT_GE(symbols.size(), 5u) << "the deployed divisions show on the map";
        const CTacticMapFrame frame = CTacticMapFrame::Of(view);
        ASSERT_TRUE(way.StartBattle(run));

        int front[2] = {INT_MIN, INT_MAX};
        const CPathGrid* ground = view.GetBattleState().grid.GetFineGrid();
        ASSERT_NE(ground, nullptr);
        for (int side = 0; side < 2; ++side) {
            const CArmy* army = view.Armies[side];
            ASSERT_NE(army, nullptr) << "side " << side;
            const CDivision* first = army->GetDivision(0, FALSE);
            EXPECT_TRUE(first && first->m_general && first->m_general == army->GetCommander())
                << "side " << side << " has no commander's division";
            // Every man within his army's ground, its far edges included,
            // even where the place he was given was taken. The battle has
            // run its first tick: a man ordered beyond the ground may have
            // taken one step out.
            CRect zone = StartPlaces::Zone(army->m_armyPoint.x < 1500 ? 2 : 6);
            ++zone.right, ++zone.bottom;
            for (POSITION dp = army->m_divisions.GetHeadPosition(); dp;) {
                const CDivision* d = army->m_divisions.GetDivision(dp);
                if (d->GetIndex() >= kTacticPreviewSlots) continue;  // detachments come later
                int wrong = 0, off = 0;
                CPoint where;
                for (POSITION bp = d->m_battalions.GetHeadPosition(); bp;) {
                    const CBattalion* b = d->m_battalions.GetBattalion(bp);
                    for (POSITION up = b->m_units.GetHeadPosition(); up;) {
                        const CUnit* u = b->m_units.GetUnit(up);
                        if (!ground->IsPassableAt(u->m_x, u->m_y)) ++wrong, where = u->GetPosition();
                        if (!zone.PtInRect(u->GetPosition()) && !FirstStepOut(*u, zone)) ++off, where = u->GetPosition();
                        front[side] = side == 0 ? std::max(front[side], int(u->m_x)) : std::min(front[side], int(u->m_x));
                    }
                }
                EXPECT_EQ(wrong, 0) << "side " << side << " division " << d->GetIndex()
                                    << ": men in water, on a wall or in a house (" << where.x << ", " << where.y << ")";
                EXPECT_EQ(off, 0) << "side " << side << " division " << d->GetIndex() << ": men off its own ground ("
                                  << where.x << ", " << where.y << " outside " << zone.left << ".." << zone.right << ")";
                if (side != view.LocalSide || !symbols.count(d->GetIndex())) continue;
                // Within a symbol's breadth of the symbol.
                CRect symbol = symbols[d->GetIndex()];
                symbol.InflateRect(symbol.Width() / 2, symbol.Height() / 2);
                const CPoint shown = frame.Shown(d->GetPosition());
                EXPECT_TRUE(symbol.PtInRect(shown)) << "division " << d->GetIndex() << " stands at " << shown.x << ", "
                                                    << shown.y << " on the map, its symbol at " << symbol.left << ", "
                                                    << symbol.top;
            }
        }
        EXPECT_GE(front[1] - front[0], 450) << "the armies start " << front[1] - front[0] << " apart";
        view.ChangeMode(MODE_SBTTL_MENU);
        ASSERT_EQ(view.GameMode, MODE_SBTTL_MENU);
    }
}

TEST_P(SingleBattle, ARightClickPreviewsAndTheNextClickOnlyTakesItDown) {
    const MenuPictures::SpotRect& r = Spot(4);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    run->Display().After(1, [cx, cy] {
        AfxInputMouseButton(1, true, cx, cy);
        AfxInputMouseButton(1, false, cx, cy);
    });
    run->Run(20);
    ASSERT_TRUE(view->PreviewLocked);
    EXPECT_NE(view->GetIcons().FindById(666), nullptr);
    ClickSpot(4);
    EXPECT_EQ(view->GameMode, MODE_SBTTL_MENU);
    EXPECT_FALSE(view->PreviewLocked);
    EXPECT_EQ(view->GetIcons().FindById(666), nullptr);
}

TEST_P(SingleBattle, CancelReturnsToTheMainMenu) {
    bool small = Small();
    run->Click(small ? 806 + 60 : 1026 + 60, small ? 722 + 16 : 950 + 16);
    EXPECT_EQ(view->GameMode, MODE_MAIN_MENU);
    EXPECT_EQ(view->SpotGrid, nullptr);
}

namespace {
// A finished battle stood in by its results: a side's score, whether it
// won, and commander-less divisions of (arm, casualty figure).
void StandInResult(CSideResult& r, int score, bool won, std::initializer_list<std::pair<int, int>> divisions) {
    r.Clear();
    int i = 0;
    for (auto [kind, count] : divisions) {
        auto* e = new CSideResultEntry;
        e->kind = kind;
        e->count = count;
        e->lost = count < -20;
        r.slots[i++] = e;
    }
    r.divisor = i;
    r.score = score;
    r.won = won;
    r.filled = 1;
}
}  // namespace

// A rated battle pays the roster army the player fought with and moves his
// record; the same results of a historical battle against the computer
// touch neither.
TEST_P(SingleBattle, AFinishedBattleShowsItsResultsOncePaysOnlyARatedOneAndReturnsToTheMenu) {
    struct Case {
        bool rated, won;
        int score;
        int points;  // the army slot's points afterwards
    } cases[] = {
        // 200, then the divisions' figures (-10 + 0 - 10), then 150.
        {true, true, 300, 330},
        // 50, a quarter of the score (-150) stops at 0, then 75.
        {true, false, -600, 75},
        // Not rated: the slot keeps the 75 of the battle before.
        {false, true, 300, 75},
        {false, false, -600, 75},
    };
    COrvaneDoc* doc = view->GetDocument();
    int wins = 0, losses = 0;
    int rating = 1000, opponent = 1000;
    const std::filesystem::path slotFile = run->SavedDataFolder() / "D0A0.sav";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rated ? "rated, " : "not rated, ") + (c.won ? "won" : "lost"));
        ASSERT_TRUE(view->SetupBattle(9, true, nullptr));
        if (c.rated) doc->GetCurrentPlayerSlot(0)->PointsB = 0;
        const auto slotWritten =
            std::filesystem::exists(slotFile) ? std::filesystem::last_write_time(slotFile) : std::filesystem::file_time_type{};
        StandInResult(view->SideResults[0], c.score, c.won, {{0, -10}, {0, 0}, {4, -4}});
        StandInResult(view->SideResults[1], -c.score, !c.won, {{0, -30}});
        // Two commanders who lost nobody (their awards are 0): a general
        // and a marshal, each waiting on his placement.
        CPerson general, marshal;
        general.merit = 500;
        marshal.merit = 2000;
        marshal.value1 = 4;
        view->SideResults[0].slots[1]->commander = &general;
        auto* led = new CSideResultEntry;
        led->commander = &marshal;
        view->SideResults[0].slots[3] = led;
        int setUps = view->ResultsShown;
        // The battle ends: its mode is left for the results. A rated one
        // was fought with the roster's first army against a player.
        if (c.rated) {
            view->PickedArmy = 0;
            view->NetBattleCounted = 1;
            if (view->ComputeBattleAftermath()) view->SettleRatedBattle();
            view->NetBattleCounted = 0;
            view->PickedArmy = -1;
        }
        view->ExitMode(-1);
        view->GameMode = MODE_BATTLE;
        view->ChangeMode(MODE_AFTER_BATTLE);
        ASSERT_EQ(view->GameMode, MODE_AFTER_BATTLE);
        EXPECT_EQ(view->ResultsShown, setUps + 1);
        EXPECT_EQ(doc->GetCurrentPlayerSlot(0)->PointsB, c.points);
        if (c.rated) {
            // Both are settled; after a rout only the marshal's placement moves.
            for (const CPerson* p : {&general, &marshal}) {
                EXPECT_EQ(p->flags[1], 1);
                EXPECT_EQ(p->version, 11);
            }
            EXPECT_EQ(general.value1, c.won ? 3 : 1);
            EXPECT_EQ(marshal.value1, 2);
            (c.won ? wins : losses)++;
            int newRating = CPlayerRecord::UpdateRating(rating, opponent, c.won);
            opponent = CPlayerRecord::UpdateRating(opponent, rating, !c.won);
            rating = newRating;
        } else {
            for (const CPerson* p : {&general, &marshal}) EXPECT_EQ(p->flags[1], 0) << "a commander settled";
            EXPECT_EQ(marshal.value1, 4);
            ASSERT_TRUE(std::filesystem::exists(slotFile));
            EXPECT_EQ(std::filesystem::last_write_time(slotFile), slotWritten) << "the slot's file was written";
        }
        EXPECT_EQ(doc->GetCurrentPlayer()->Rating, rating);
        EXPECT_EQ(doc->GetCurrentPlayer()->Wins, wins);
        EXPECT_EQ(doc->GetCurrentPlayer()->Losses, losses);
        EXPECT_EQ(doc->GetCurrentPlayer()->BattlesUnfinished, 0);
        // The panels, the heading, a division per result and the OK button.
        EXPECT_NE(view->GetIcons().FindById(50), nullptr);
        EXPECT_NE(view->GetIcons().FindById(51), nullptr);
        EXPECT_NE(view->GetIcons().FindById(52), nullptr);
        EXPECT_NE(view->GetIcons().FindById(402), nullptr);
        EXPECT_EQ(view->GetButtons().GetCount(), 1);
        // Hovering over the first division shows its battalion: the leader,
        // three men who stood and two lost under crosses.
        CSideResultEntry* first = view->SideResults[0].slots[0];
        first->battalions = 1;
        first->battalion[0].runs[0] = 3;
        first->battalion[0].runs[1] = 2;
        CPoint division = view->GetIcons().FindById(400)->GetRect().CenterPoint();
        run->MoveMouse(division.x, division.y);
        int shown = 0;
        for (int id = 200; id < 400; ++id) shown += view->GetIcons().FindById(id) != nullptr;
        EXPECT_EQ(shown, 1 + 3 + 2 * 2);
        run->MoveMouse(5, 5);
        EXPECT_EQ(view->GetIcons().FindById(200), nullptr);
        // OK (id 1) goes back to the map, once.
        bool small = Small();
        const MenuPictures::ResultsButtonPlace& ok = MenuPictures::kResultsOkAt;
        run->Click((small ? ok.x1024 : ok.xLarge) + 60, (small ? ok.y1024 : ok.yLarge) + 16);
        EXPECT_EQ(view->GameMode, MODE_SBTTL_MENU);
        EXPECT_EQ(view->ResultsShown, setUps + 1);
        EXPECT_FALSE(view->SideResults[0].filled);
    }

    // A later run reads the player's record and army from the profile.
    CPlayerRoster stored;
    CFile file;
    ASSERT_TRUE(file.Open((run->SavedDataFolder() / "Profile.VLM").string().c_str(), CFile::modeRead));
    CArchive ar(&file, CArchive::load);
    stored.Serialize(ar);
    const CPlayerRecord& ann = stored.Players[0];
    EXPECT_EQ(ann.Name, "Ann");
    EXPECT_EQ(ann.Rating, rating);
    EXPECT_EQ(ann.Wins, 1);
    EXPECT_EQ(ann.Losses, 1);
    EXPECT_EQ(ann.ArmySlots[0].PointsB, 75);
    EXPECT_EQ(ann.ArmySlots[0].ValueB, 1);
    EXPECT_EQ(ann.ArmySlots[0].ValueC, 1);
    EXPECT_TRUE(std::filesystem::exists(run->SavedDataFolder() / "D0A0.sav"));
}

// On one field with the same men lost, the side that won scores above the
// side that lost: each side's score is its army's summary's, not a count of
// the men left standing on both sides. The battle's record counts the fallen.
TEST(BattleScore, AWonBattleScoresAboveALostOneOfTheSameField) {
    CGameRun run;
    ASSERT_TRUE(run.Start());
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToBattle(run));
    COrvaneView* view = run.View();
    ASSERT_NE(view->Armies[0], nullptr);
    ASSERT_NE(view->Armies[1], nullptr);
    // Each side loses its first twelve men (all it has, if fewer).
    int fallen[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        CArmy* army = view->Armies[s];
        int n = 12;
        for (POSITION dp = army->m_divisions.GetHeadPosition(); dp && n > 0;) {
            CDivision* d = army->m_divisions.GetDivision(dp);
            for (POSITION bp = d->m_battalions.GetHeadPosition(); bp && n > 0;) {
                CBattalion* b = d->m_battalions.GetBattalion(bp);
                for (POSITION up = b->m_units.GetHeadPosition(); up && n > 0; --n) {
                    CUnit* u = b->m_units.GetUnit(up);
                    u->m_active = 0;
                    u->m_dead = 1;
                    ++fallen[s];
                }
            }
        }
    }
    // The same field, ended both ways: the beaten army leaves the battle.
    const int side = view->LocalSide;
    int scores[2] = {0, 0};
    for (int won = 0; won < 2; ++won) {
        for (CSideResult& r : view->SideResults) r.Clear();
        view->Armies[side]->m_active = won ? 1 : 0;
        view->Armies[1 - side]->m_active = won ? 0 : 1;
        view->FillSideResults();
        ASSERT_EQ(view->SideResults[side].won != 0, won == 1);
        scores[won] = view->SideResults[side].score;
        EXPECT_EQ(scores[won], view->Armies[side]->GetStatusScore());
    }
    // The battle's record counts each side's fallen: the tournament's
    // panel shows them as its own and the foe's.
    CBattleSummary sides[2];
    view->SummariseBattle(sides);
    ASSERT_GT(fallen[0], 0);
    EXPECT_EQ(sides[0].record.GetLosses(), fallen[0]);
    EXPECT_EQ(sides[1].record.GetLosses(), fallen[1]);
    for (CSideResult& r : view->SideResults) r.Clear();
    EXPECT_GT(scores[1], scores[0]) << "won " << scores[1] << ", lost " << scores[0];
}

INSTANTIATE_TEST_SUITE_P(Layouts, SingleBattle,
                         ::testing::Values(Layout{{1024, 768, 32}, 1024}, Layout{{1280, 1024, 32}, 1280}));

}  // namespace single_battle_flow_test
