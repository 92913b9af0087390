// Damaged and missing files on the way to a battle, on the real game
// headless: a battle that cannot be set up (no formations) or whose
// battlefield cannot be read whole (its terrain file or its path database)
// is refused with an "ERROR: ..." and never fought or scored; one without
// its path database yet has it built and is fought with it; a damaged
// main-menu picture still leaves the player the menu's buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "field/BattlefieldTables.h"
#include "field/FileBytes.h"
#include "field/RouteDatabase.h"
#include "field/Terrain.h"
#include "tests/support/BattleGame.h"
#include "tests/support/HistoricalBattle.h"
#include "tests/support/ScreenLayouts.h"

namespace refused_battle_test {

namespace {

// Whether a message shown starts with "ERROR: " and holds `what`.
bool ErrorShown(const std::string& what) {
    for (const std::string& m : AfxGetShownMessages())
        if (m.rfind("ERROR: ", 0) == 0 && m.find(what) != std::string::npos) return true;
    return false;
}

struct Record {
    int wins, losses, rating, points, unfinished;
    explicit Record(COrvaneDoc& doc)
        : wins(doc.GetCurrentPlayer()->Wins), losses(doc.GetCurrentPlayer()->Losses),
          rating(doc.GetCurrentPlayer()->Rating), points(doc.GetCurrentPlayerSlot(0)->PointsB),
          unfinished(doc.GetCurrentPlayer()->BattlesUnfinished) {}
    bool operator==(const Record&) const = default;
};

}  // namespace

TEST(RefusedBattle, WithoutItsFormationsABattleIsNotOffered) {
    const std::string lists = "Data\\Default Formation Lists A.fed";
    const std::vector<BYTE> cut = CutKitFile(lists, 300);
    struct Case {
        const std::vector<BYTE>* bytes;  // null: missing
        const char* said;
    } cases[] = {
        {&cut, "Default Formation Lists A.fed is damaged"},
        {nullptr, "Default Formation Lists could not be opened!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes ? "damaged" : "missing");
        CGameRun run;
        ReplaceKitFile(run.WorkFolder(), lists, c.bytes);
        ASSERT_TRUE(run.Start());
        COrvaneView& view = *run.View();
        CHistoricalBattleWay way;
        ASSERT_TRUE(way.ToMenu(run));
        const Record before(*view.GetDocument());
        AfxClearShownMessages();
        const MenuPictures::SpotRect& r = MenuPictures::kSpots1024[0];
        run.Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        EXPECT_EQ(view.GameMode, MODE_SBTTL_MENU) << "the deployment of a battle without formations";
        EXPECT_TRUE(ErrorShown(c.said));
        if (c.bytes) {
            EXPECT_FALSE(ErrorShown("could not be opened")) << "a damaged file is not a missing one";
        }
        EXPECT_TRUE(Record(*view.GetDocument()) == before) << "a battle never fought was scored";
        EXPECT_EQ(view.ResultsShown, 0);
    }
}

TEST(RefusedBattle, ABattlefieldThatCannotBeReadWholeIsRefused) {
    struct Case {
        CString (*name)(const char*, int);
        const char* said;
    } cases[] = {
        {GetTerrainName, "Terrain "},
        {GetPathDBName, "Path database "},
    };
    for (const Case& c : cases) {
        CGameRun run;
        ASSERT_TRUE(run.Start());
        COrvaneView& view = *run.View();
        CHistoricalBattleWay way;
        ASSERT_TRUE(way.ToMenu(run) && way.ToDeployment(run) && way.PlaceCommander(run));
        const std::string file = c.name("Data\\", view.BattleMap).GetString();
        SCOPED_TRACE(file);
        // A file of a version no game wrote.
        const std::vector<BYTE> damaged = {9, 0, 0, 0, 1, 0, 0, 0};
        ReplaceKitFile(run.WorkFolder(), file, &damaged);
        const Record before(*view.GetDocument());
        AfxClearShownMessages();
        CPoint ok = view.GetButtons().FindById(kTacticOK)->GetRect().CenterPoint();
        run.Run(1000);
        run.Click(ok.x, ok.y);
        EXPECT_EQ(view.GameMode, MODE_MAIN_MENU) << "a battle fought on a battlefield read in part";
        EXPECT_TRUE(ErrorShown(c.said));
        EXPECT_FALSE(view.Battle) << "the refused battle was kept";
        run.Run(2000);
        EXPECT_TRUE(Record(*view.GetDocument()) == before) << "a battle never fought was scored";
        EXPECT_EQ(view.ResultsShown, 0);
    }
}

// The battlefield's path database missing: the battle's load builds it
// (the same bytes as the kit's), says nothing is wrong and fights with it.
TEST(RefusedBattle, ABattlefieldWithoutItsPathDatabaseHasItBuilt) {
    CGameRun run;
    ASSERT_TRUE(run.Start());
    COrvaneView& view = *run.View();
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToMenu(run) && way.ToDeployment(run) && way.PlaceCommander(run));
    const std::string file = GetPathDBName("Data\\", view.BattleMap).GetString();
    SCOPED_TRACE(file);
    std::vector<BYTE> kit;
    ASSERT_TRUE(ReadFileBytes(file.c_str(), kit));
    ReplaceKitFile(run.WorkFolder(), file, nullptr);
    ASSERT_FALSE(CFile::Exists(file.c_str()));
    AfxClearShownMessages();
    CPoint ok = view.GetButtons().FindById(kTacticOK)->GetRect().CenterPoint();
    run.Run(1000);
    run.Click(ok.x, ok.y);
    ASSERT_EQ(view.GameMode, MODE_BATTLE);
    EXPECT_TRUE(AfxGetShownMessages().empty()) << AfxGetShownMessages().front();
    std::vector<BYTE> built;
    ASSERT_TRUE(ReadFileBytes(file.c_str(), built)) << "no path database was built";
    EXPECT_EQ(built, kit);
    const CPathGrid* fine = view.GetBattleState().grid.GetFineGrid();
    ASSERT_NE(fine, nullptr);
    ASSERT_NE(fine->GetDatabase(), nullptr) << "the battle searches without the database it built";
    EXPECT_TRUE(fine->GetDatabase()->IsLoaded());
}

// The battle on a castle field whose path database its load built is the
// battle on the kit's own file: the works' anchors and slot points the
// same, and a while of battle the same, man for man and draw for draw.
TEST(RefusedBattle, ABattleOnAPathDatabaseItsLoadBuiltIsTheBattleOnTheKitsOwn) {
    CBattleChoice choice;
    choice.battlefield = 28;  // "C17M", a castle
    std::vector<int> features[2], battle[2];
    for (int built : {0, 1}) {
        SCOPED_TRACE(built ? "built at load" : "the kit's");
        CBattleGame game(kScreenLayouts[0], choice);
        const std::string file = GetPathDBName("Data\\", choice.battlefield).GetString();
        if (built) ReplaceKitFile(game.run.WorkFolder(), file, nullptr);
        ASSERT_EQ(CFile::Exists(file.c_str()), !built);
        game.view->GetDocument()->SetSpeedLevel(9);
        const int32_t draws = RandCallCount;
        ASSERT_TRUE(game.Enter());
        ASSERT_TRUE(CFile::Exists(file.c_str()));
        for (POSITION pos = game.view->GetBattleState().terrain.GetHeadPosition(); pos;) {
            const CTerrain* t = game.view->GetBattleState().terrain.GetTerrain(pos);
            features[built].insert(features[built].end(), {t->m_anchorX, t->m_anchorY, -1});
            for (POSITION p = t->m_slotRoute.GetHeadPosition(); p;) {
                const CPoint at = t->m_slotRoute.GetNext(p);
                features[built].insert(features[built].end(), {at.x, at.y});
            }
        }
        Fight(game.run, 8000);
        ASSERT_EQ(game.view->GameMode, MODE_BATTLE);
        battle[built] = {int(game.view->BattleTick), RandCallCount - draws};
        for (POSITION pos = game.view->BattleUnits.GetHeadPosition(); pos;) {
            const CUnit* u = game.view->BattleUnits.GetUnit(pos);
            battle[built].insert(battle[built].end(), {u->m_x, u->m_y, int(u->m_dead)});
        }
    }
    ASSERT_GT(features[0].size(), 100u) << "a castle field without works";
    EXPECT_EQ(features[1], features[0]) << "the features were set up otherwise";
    EXPECT_EQ(battle[1], battle[0]) << "the battle went otherwise";
}

TEST(RefusedBattle, ADamagedMenuPictureStillGivesTheMenusButtons) {
    const std::vector<BYTE> junk = {'x', 'y', 'z'};
    CGameRun run;
    ReplaceKitFile(run.WorkFolder(), "Pictures\\1024Bkgnd Main Menu.giz", &junk);
    ASSERT_TRUE(run.Start());
    run.Click(500, 500);
    COrvaneView& view = *run.View();
    ASSERT_EQ(view.GameMode, MODE_MAIN_MENU);
    EXPECT_TRUE(ErrorShown("Bkgnd Main Menu"));
    EXPECT_EQ(view.GetButtons().GetCount(), 8);
    // "Historical Battle" still leads on.
    run.Click(360, 485);
    EXPECT_EQ(view.GameMode, MODE_SBTTL_MENU);
}

}  // namespace refused_battle_test
