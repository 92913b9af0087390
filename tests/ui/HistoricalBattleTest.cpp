// Historical battles played the whole way on the real game, headless on a
// virtual clock, in both layouts: the main menu's "Historical Battle", a
// battle of the map (or, for the battles no spot names, its number), the
// deployment with the commander placed, the battle fought with the player's
// army sent forward and every popup clicked away (in the small layout until
// it ends, in the wide one for half a minute) and, if it has not ended,
// left as a player leaves it (the retreat, answered yes), the results shown
// once, and the single-battle menu again. A battle of every scenario file of
// the catalogue is played, and one of the world file; the player's record
// keeps what the battle paid after the game starts again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Animate/MenuPictureNames.h"
#include "army/Army.h"
#include "tests/support/GameRun.h"
#include "tests/support/HistoricalBattle.h"
#include "ui/TacticScreen.h"
#include "world/PlayerRoster.h"

namespace historical_battle_test {

namespace {

struct Battle {
    const char* name;  // the scenario's, for the test's name
    int number;        // the battle's number in the catalogue
};
void PrintTo(const Battle& b, std::ostream* os) { *os << b.name; }

// A battle of every scenario file, and one of "Default.STE".
const Battle kBattles[] = {
    {"Sezawa", 9},          {"Uehara", 10},      {"Shiojinitouge", 11}, {"Hayashi", 12},      {"Temmokuzan", 13},
    {"Iwadono", 14},        {"Uedahara", 15},    {"Kawanakajima", 18},  {"Katsurao", 19},     {"DefaultSTE", 20},
    {"Kasugayamajo", 23},   {"Brenmoor", 25},    {"Mimasetoge", 26},    {"Sunpu", 29},        {"MikataGaHara", 41},
    {"Nagashino", 43},      {"Gifu", 50},        {"Sekigahara", 51},    {"Anegawa", 55},
};

// How long the player fights on the virtual clock before he sounds the
// retreat, and how often he sends his army forward meanwhile. In the small
// layout he fights on until the battle ends of itself (most do well within
// the limit); in the wide one he leaves after half a minute, since
// thousands more steps, each drawn in full, would reach the same results
// screen the retreat reaches.
constexpr int kBattleSecondsLimit = 600;
constexpr int kWideBattleSecondsLimit = 30;
constexpr int kForwardEverySeconds = 1;
// The generals the player places besides his commander, at most.
constexpr size_t kMoreGenerals = 5;

// One player's game, from its start to the single-battle menu after a
// battle. Each step asserts where the game must stand after it.
class CWholeWay {
public:
    // `user`: the folders of an earlier game, started again; fresh when null.
    explicit CWholeWay(int width, std::shared_ptr<CScratchUserFolders> user = nullptr) : m_width(width) {
        // The deployment screen seeds its generator from the clock: a fixed
        // one makes every run of a battle the same battle.
        AfxSetWallClock([] { return kFixedWallClock; });
        const bool again = user != nullptr;
        run = std::make_unique<CGameRun>(Wide() ? DisplayMode{1280, 1024, 32} : DisplayMode{1024, 768, 32},
                                         std::vector<std::string>{"velmor"}, std::move(user));
        if (Wide() && !again) {
            EXPECT_TRUE(ChooseLargeLayout());
        }
    }
    ~CWholeWay() {
        run.reset();
        AfxSetWallClock(nullptr);
    }

    bool Wide() const { return m_width > 1024; }
    COrvaneDoc* Doc() { return view->GetDocument(); }

    // The game started, the player Ann chosen, on the main menu.
    void Start(bool newPlayer = true) {
        ASSERT_TRUE(run->Start());
        view = run->View();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(AfxGetScreen().GetWidth(), m_width);
        if (newPlayer) {
            CPlayerRoster& roster = Doc()->GetRoster();
            roster.Players[0].Name = "Ann";
            roster.Players[0].Clan = 1;
            roster.CurrentPlayer = 0;
            Doc()->StoreProfile();
        }
        run->Click(500, 500);
        ASSERT_EQ(view->GameMode, MODE_MAIN_MENU);
    }

    // "Historical Battle", then the battle: its spot on the map, or its
    // number for a battle the map has no spot for.
    void ChooseBattle(int number) {
        run->Click(Wide() ? 450 : 360, Wide() ? 645 : 485);
        ASSERT_EQ(view->GameMode, MODE_SBTTL_MENU);
        menuFloor = MenuFloor();
        int spot = -1;
        for (int i = 0; i < MenuPictures::kSpotCount; ++i)
            if (MenuPictures::kSpotBattles[i] == number) spot = i;
        if (spot >= 0) {
            const MenuPictures::SpotRect& r = Wide() ? MenuPictures::kSpotsLarge[spot] : MenuPictures::kSpots1024[spot];
            run->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        } else {
            view->BattleNumber = number;
            view->BattleMap = CCampaign::getHostileATtackID(number);
            view->ChangeMode(MODE_SINGLE_BATTLE);
        }
        ASSERT_EQ(view->GameMode, MODE_TACTIC);
        EXPECT_EQ(view->BattleNumber, number);
    }

    // The commander dragged into the first slot, then OK.
    void Deploy() {
        CTacticState& t = view->GetTacticState();
        const int commander = t.commanderId;
        ASSERT_NE(commander, -1);
        CIcon* portrait = view->GetIcons().FindById(kPortraitIconBase + commander);
        ASSERT_NE(portrait, nullptr);
        Drag(portrait->GetRect().CenterPoint(), t.slotRects[0].CenterPoint());
        ASSERT_EQ(t.slotGenerals[0], commander);
        // Generals of the first page in the next slots: the army's front
        // goes forward without its commander's and its flanks' divisions.
        const std::vector<int> page = t.pageGenerals;
        for (size_t i = 0; i < page.size() && i < kMoreGenerals; ++i) {
            CIcon* general = view->GetIcons().FindById(kPortraitIconBase + page[i]);
            ASSERT_NE(general, nullptr);
            Drag(general->GetRect().CenterPoint(), t.slotRects[i + 1].CenterPoint());
        }
        run->Run(1000);
        // A popup may open as soon as the battle starts (a headquarters the
        // enemy's front already reaches): its modal loop runs inside the
        // click, so the watch starts before it.
        WatchForPopups();
        ClickButton(kTacticOK);
        ASSERT_EQ(view->GameMode, MODE_BATTLE);
        for (int side = 0; side < 2; ++side) {
            ASSERT_NE(view->Armies[side], nullptr);
        }
    }

    // Every popup clicked away as it comes, from now on.
    void WatchForPopups() {
        clickAway = [this] {
            if (view->PopupOpen) {
                if (CWnd* popup = CWnd::GetCapture()) {
                    CRect r;
                    popup->GetWindowRect(&r);
                    AfxInputMouseButton(0, true, r.left + 4, r.top + 4);
                    AfxInputMouseButton(0, false, r.left + 4, r.top + 4);
                }
            }
            run->Display().After(250, clickAway);
        };
        run->Display().After(250, clickAway);
    }

    // The battle fought to the time limit, the army sent forward now and
    // then, every popup clicked away as it comes; then the retreat, unless
    // the battle has ended already.
    void Fight() {
        resultsBefore = view->ResultsShown;
        CPlayerRecord* player = Doc()->GetCurrentPlayer();
        ASSERT_NE(player, nullptr);
        ratingBefore = player->Rating;
        opponentBefore = view->OpponentRating;
        pointsBefore = Doc()->GetCurrentPlayerSlot(0)->PointsB;
        const int limit = Wide() ? kWideBattleSecondsLimit : kBattleSecondsLimit;
        for (int second = 0; second < limit && view->GameMode == MODE_BATTLE; ++second) {
            if (second % kForwardEverySeconds == 0) ClickButton(31);
            run->Run(1000);
        }
        ended = view->GameMode != MODE_BATTLE;
        if (!ended) {
            // Neither army has left the field: the player leaves it, which
            // ends the battle lost, as any other end does.
            retreated = true;
            run->Display().After(300, [] { AfxInputKey('Y', true), AfxInputKey('Y', false); });
            ClickButton(32);
            for (int second = 0; second < 120 && view->GameMode == MODE_BATTLE; ++second) run->Run(1000);
        }
        ASSERT_EQ(view->GameMode, MODE_AFTER_BATTLE);
    }

    // The results, shown once. A battle against the computer is not rated:
    // the player's record and his army slot stay as they were.
    void CheckResults() {
        EXPECT_EQ(view->ResultsShown, resultsBefore + 1);
        const int local = view->LocalSide;
        ASSERT_TRUE(view->SideResults[local].filled);
        won = view->SideResults[local].won != 0;
        const CPlayerRecord* player = Doc()->GetCurrentPlayer();
        EXPECT_EQ(player->Wins, 0);
        EXPECT_EQ(player->Losses, 0);
        EXPECT_EQ(player->Rating, ratingBefore);
        EXPECT_EQ(view->OpponentRating, opponentBefore);
        const CGameInfoRecord* slot = Doc()->GetCurrentPlayerSlot(0);
        EXPECT_EQ(slot->PointsB, pointsBefore);
        EXPECT_EQ(slot->ValueB, 0);
        EXPECT_EQ(slot->ValueC, 0);
        EXPECT_NE(view->GetIcons().FindById(50), nullptr) << "the first clan's panel";
    }

    // OK leads back to the map, and the results do not come again.
    // The map's bottom looks as it did before the battle: the battle's
    // panel is not left over it.
    void BackToTheMenu() {
        ClickButton(1);
        ASSERT_EQ(view->GameMode, MODE_SBTTL_MENU);
        run->Run(2000);
        EXPECT_EQ(view->GameMode, MODE_SBTTL_MENU);
        EXPECT_EQ(view->ResultsShown, resultsBefore + 1);
        EXPECT_EQ(MenuFloor(), menuFloor);
    }

    // Pixels of the screen's bottom rows, left of the menu's buttons, where
    // the battle's panel has its map.
    std::vector<uint32_t> MenuFloor() const {
        std::vector<uint32_t> pixels;
        const int w = AfxGetScreen().GetWidth(), h = AfxGetScreen().GetHeight();
        for (int y : {h - 40, h - 20})
            for (int x = 20; x < w / 2 - 60; x += 37) pixels.push_back(run->ScreenPixel(x, y));
        return pixels;
    }

    void ClickButton(int id) {
        CCommandButton* button = view->GetButtons().FindById(id);
        ASSERT_NE(button, nullptr) << "no button " << id << " in mode " << view->GameMode;
        CPoint c = button->GetRect().CenterPoint();
        run->Click(c.x, c.y);
    }
    void Drag(CPoint from, CPoint to) {
        run->Display().After(1, [from] { AfxInputMouseButton(0, true, from.x, from.y); });
        run->Run(20);
        run->MoveMouse((from.x + to.x) / 2, (from.y + to.y) / 2);
        run->MoveMouse(to.x, to.y);
        run->Display().After(1, [to] { AfxInputMouseButton(0, false, to.x, to.y); });
        run->Run(20);
    }

    // Declared before the game, so that it outlives the game's last
    // scheduled call of it.
    std::function<void()> clickAway;
    std::unique_ptr<CGameRun> run;
    COrvaneView* view = nullptr;
    std::vector<uint32_t> menuFloor;  // MenuFloor() as the menu first showed
    int resultsBefore = 0, ratingBefore = 0, opponentBefore = 0, pointsBefore = 0;
    bool won = false;
    bool ended = false;      // the battle ended within the time limit
    bool retreated = false;  // the player left the field

private:
    int m_width;
};

class HistoricalBattle : public ::testing::TestWithParam<std::tuple<Battle, int>> {};

}  // namespace

TEST_P(HistoricalBattle, IsPlayedFromTheMainMenuToTheResultsAndBackToTheMap) {
    const auto& [battle, width] = GetParam();
    CWholeWay game(width);
    ASSERT_NO_FATAL_FAILURE(game.Start());
    ASSERT_NO_FATAL_FAILURE(game.ChooseBattle(battle.number));
    ASSERT_NO_FATAL_FAILURE(game.Deploy());
    ASSERT_NO_FATAL_FAILURE(game.Fight());
    ASSERT_NO_FATAL_FAILURE(game.CheckResults());
    if (game.retreated) { EXPECT_FALSE(game.won) << "a battle the player left is lost"; }
    ASSERT_NO_FATAL_FAILURE(game.BackToTheMenu());
}

INSTANTIATE_TEST_SUITE_P(EveryScenario, HistoricalBattle,
                         ::testing::Combine(::testing::ValuesIn(kBattles), ::testing::Values(1024, 1280)),
                         [](const ::testing::TestParamInfo<std::tuple<Battle, int>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// The battle, not rated, leaves the stored record and writes no army slot.
TEST(HistoricalBattleProfile, ThePlayersRatingAndPointsOutliveARestart) {
    std::shared_ptr<CScratchUserFolders> user;
    int rating = 0, points = 0;
    {
        CWholeWay game(1024);
        ASSERT_NO_FATAL_FAILURE(game.Start());
        ASSERT_NO_FATAL_FAILURE(game.ChooseBattle(12));
        ASSERT_NO_FATAL_FAILURE(game.Deploy());
        ASSERT_NO_FATAL_FAILURE(game.Fight());
        ASSERT_NO_FATAL_FAILURE(game.CheckResults());
        ASSERT_NO_FATAL_FAILURE(game.BackToTheMenu());
        rating = game.Doc()->GetCurrentPlayer()->Rating;
        points = game.Doc()->GetCurrentPlayerSlot(0)->PointsB;
        user = game.run->UserFolders();
        EXPECT_FALSE(std::filesystem::exists(game.run->SavedDataFolder() / "D0A0.sav"));
    }
    // A new game on the same profile.
    CWholeWay again(1024, user);
    ASSERT_NO_FATAL_FAILURE(again.Start(false));
    const CPlayerRecord* player = again.Doc()->GetCurrentPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Name, "Ann");
    EXPECT_EQ(player->Rating, rating);
    EXPECT_EQ(player->Rating, 1000);
    EXPECT_EQ(player->Wins, 0);
    EXPECT_EQ(player->Losses, 0);
    EXPECT_EQ(again.Doc()->GetCurrentPlayerSlot(0)->PointsB, points);
}

// The battle map ends at its gold frame in both layouts: the margin round
// the frame is one plain colour, with no land, sea or name drawn past it.
TEST(HistoricalBattleMap, EndsAtItsFrame) {
    for (int width : {1024, 1280}) {
        SCOPED_TRACE(width);
        std::unique_ptr<CGameRun> game = StartInLayout(width);
        ASSERT_NE(game, nullptr);
        CGameRun& run = *game;
        CHistoricalBattleWay way;
        ASSERT_TRUE(way.ToMenu(run));
        run.Run(300);
        const int w = AfxGetScreen().GetWidth(), h = AfxGetScreen().GetHeight();
        // The frame stands 10 pixels in on the large screen, in proportion on
        // the small one.
        const int band = int(10 * std::min(w / 1280.0, h / 1024.0)) - 1;
        std::vector<uint32_t> colours;
        auto look = [&](int x, int y) {
            const uint32_t c = run.ScreenPixel(x, y) & 0xFFFFFF;
            if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
        };
        for (int d = 1; d < band; ++d) {
            for (int x = 0; x < w; x += 3) look(x, d), look(x, h - 1 - d);
            for (int y = 0; y < h; y += 3) look(d, y), look(w - 1 - d, y);
        }
        EXPECT_EQ(colours.size(), 1u) << "the map runs past its frame";
    }
}

}  // namespace historical_battle_test
