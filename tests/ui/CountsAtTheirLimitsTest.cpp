// Counts the player's files hold, at the ends of their ranges, on the real
// game: a profile whose battle counts, rating and army points stand at the
// largest 32-bit number loads held to what the game can reach and plays a
// rated battle with every figure staying there; a saved campaign whose
// stocks stand at the most the game keeps loads and rests a year with every
// figure in range, and one past it is refused in words. Run in the
// sanitizer build, any overflow on the way stops the test.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "platform/afx/MessageBox.h"
#include "tests/support/CampaignDriver.h"
#include "tests/support/GameRun.h"
#include "tests/support/HistoricalBattle.h"
#include "world/Castle.h"
#include "world/PlayerRating.h"
#include "world/PlayerRoster.h"
#include "world/SaveGameInfo.h"

namespace counts_at_their_limits_test {

namespace {
bool ShownMessageHas(const std::string& part) {
    for (const std::string& m : AfxGetShownMessages())
        if (m.find(part) != std::string::npos) return true;
    return false;
}
}  // namespace

TEST(CountsAtTheirLimits, AProfileAtTheLimitsLoadsHeldAndARatedBattleKeepsEveryCountInRange) {
    CGameRun run;
    CPlayerRoster roster;
    CPlayerRecord& ann = roster.Players[0];
    ann.Name = "Ann";
    ann.Clan = 1;
    ann.Wins = ann.Losses = ann.BattlesBegun = ann.BattlesUnfinished = INT_MAX;
    ann.Rating = INT_MAX;
    CGameInfoRecord& army = ann.ArmySlots[0];
    army.ValueB = army.ValueC = army.PointsA = army.PointsB = INT_MAX;
    roster.CurrentPlayer = 0;
    ASSERT_TRUE(WriteProfile(roster));
    ASSERT_TRUE(run.Start());
    COrvaneView* view = run.View();
    COrvaneDoc* doc = view->GetDocument();
    const CPlayerRecord& held = *doc->GetCurrentPlayer();
    for (int32_t count : {held.Wins, held.Losses, held.BattlesBegun, held.BattlesUnfinished})
        EXPECT_EQ(count, kMostBattleCount);
    EXPECT_EQ(held.Rating, kMaxRating);
    EXPECT_EQ(held.ArmySlots[0].ValueB, kMostBattleCount);
    EXPECT_EQ(held.ArmySlots[0].PointsB, kMostArmyPoints);

    // A battle fought with the slot's army against a player, won.
    CHistoricalBattleWay way;
    ASSERT_TRUE(way.ToBattle(run));
    view->PickedArmy = 0;
    view->NetBattleCounted = 1;
    EndBattleLostBy(run, view->OtherSide);
    ASSERT_TRUE(view->SideResults[view->LocalSide].won);
    EXPECT_EQ(held.Wins, kMostBattleCount);
    EXPECT_EQ(held.Losses, kMostBattleCount);
    EXPECT_EQ(held.BattlesUnfinished, kMostBattleCount - 1);
    EXPECT_GE(held.Rating, 0);
    EXPECT_LE(held.Rating, kMaxRating);
    EXPECT_EQ(held.ArmySlots[0].ValueB, kMostBattleCount);
    EXPECT_GE(held.ArmySlots[0].PointsB, 0);
    EXPECT_LE(held.ArmySlots[0].PointsB, kMostArmyPoints);

    // What is stored reads back as it stood.
    CPlayerRoster stored;
    CFile file;
    ASSERT_TRUE(file.Open((run.SavedDataFolder() / "Profile.VLM").string().c_str(), CFile::modeRead));
    CArchive ar(&file, CArchive::load);
    stored.Serialize(ar);
    EXPECT_EQ(stored.Players[0].Wins, kMostBattleCount);
    EXPECT_EQ(stored.Players[0].BattlesUnfinished, kMostBattleCount - 1);
    EXPECT_EQ(stored.Players[0].ArmySlots[0].PointsB, held.ArmySlots[0].PointsB);
}

TEST(CountsAtTheirLimits, ASaveWithStocksAtTheirMostRestsAYearInRangeAndOnePastIsRefused) {
    CCampaignDriver d(1);
    ASSERT_TRUE(d.Loaded());
    COrvaneDoc& doc = d.Doc();
    const int32_t most = CCastleEconomy::kMostStock;
    for (POSITION pos = doc.m_castles.GetHeadPosition(); pos;) {
        CCastleEconomy& e = doc.m_castles.GetCastle(pos)->economy;
        e.units = e.horses = e.rifles = most;
    }
    for (POSITION pos = doc.m_persons.GetHeadPosition(); pos;) {
        CPerson* p = doc.m_persons.GetPerson(pos);
        p->units = p->horses = p->rifles = most;
    }
    CSaveGameInfo header(doc.m_campaign.m_nYear, doc.m_campaign.m_nBattleStage, 0);
    ASSERT_EQ(doc.SerializeGameSlot(1, true, header), 1);
    // One castle past the most: the file is no game's, and it is refused.
    static_cast<CCastle*>(doc.m_castles.GetHead())->economy.units = INT_MAX;
    ASSERT_EQ(doc.SerializeGameSlot(2, true, header), 1);

    AfxClearShownMessages();
    CSaveGameInfo read;
    EXPECT_EQ(doc.SerializeGameSlot(2, false, read), 0);
    EXPECT_TRUE(ShownMessageHas("stock of men, horses or rifles no campaign reaches"));
    EXPECT_TRUE(ShownMessageHas("Saved Game 2.sav cannot be loaded!"));

    ASSERT_EQ(doc.SerializeGameSlot(1, false, read), 1);
    EXPECT_EQ(static_cast<CCastle*>(doc.m_castles.GetHead())->economy.units, most);
    // The year's rest: production, the generals' share of the clans'
    // stocks, the new generals.
    ASSERT_TRUE(d.Play('R'));
    for (POSITION pos = doc.m_castles.GetHeadPosition(); pos;) {
        const CCastleEconomy& e = doc.m_castles.GetCastle(pos)->economy;
        for (int32_t stock : {e.units, e.horses, e.rifles}) {
            EXPECT_GE(stock, 0);
            EXPECT_LE(stock, most);
        }
    }
    for (int clan = 1; clan <= 13; ++clan) EXPECT_GE(doc.CountTroops(clan), 0) << clan;
    // What the game holds after the year is a save it reads again.
    ASSERT_EQ(doc.SerializeGameSlot(3, true, header), 1);
    EXPECT_EQ(doc.SerializeGameSlot(3, false, read), 1);
}

}  // namespace counts_at_their_limits_test
