// The words the kit paints on every campaign battle's pictures name the
// field the battle is fought on: the label its map carries in the battle.
// An enemy attack, whose map is drawn when it comes, names no field.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/BattlefieldTables.h"
#include "tools/mkdata/BattleWords.h"
#include "world/Campaign.h"
#include "core/WorldNames.h"
#include "tests/support/KitCampaign.h"

namespace {

std::vector<std::string> AllWords(const kit::BattleWords& w) {
    return {w.title, w.firstLine, w.againLine, w.wonTitle, w.lostTitle, w.wonLine, w.lostLine};
}

TEST(CampaignBattleWords, EveryCatalogueBattleNamesTheMapItIsFoughtOn) {
    CCampaign campaign;
    campaign.BuildCatalogue(nullptr);
    ASSERT_FALSE(campaign.m_lstCatalogue.IsEmpty());
    for (POSITION pos = campaign.m_lstCatalogue.GetHeadPosition(); pos;) {
        const CBattle* b = static_cast<const CBattle*>(campaign.m_lstCatalogue.GetNext(pos));
        const std::string stem = CCampaign::GetBattleDescriptionFile(b->stage, b->battleId).GetString();
        const std::string label = GetBattlefieldName(b->extraB).GetString();
        SCOPED_TRACE(stem + " on map " + std::to_string(b->extraB) + " \"" + label + "\"");
        ASSERT_FALSE(stem.empty());
        EXPECT_EQ(kit::BattleMap(b->stage, b->battleId), b->extraB);
        for (const std::string& words : AllWords(kit::WordsOf(b->stage, stem, "Quarnith", b->extraB)))
            EXPECT_THAT(words, ::testing::HasSubstr(label));
    }
}

TEST(CampaignBattleWords, EnemyAttacksNameNoField) {
    for (int clan = 2; clan <= 8; ++clan) {
        const std::string stem = CCampaign::GetBattleDescriptionFile(13, clan).GetString();
        SCOPED_TRACE(stem);
        EXPECT_EQ(kit::BattleMap(13, clan), -1);
        for (const std::string& words : AllWords(kit::WordsOf(13, stem, "Zem", -1)))
            for (int map = 0; map < kBattlefieldCount; ++map) {
                const std::string label = GetBattlefieldName(map).GetString();
                EXPECT_THAT(words, ::testing::Not(::testing::HasSubstr(label.substr(0, label.find(' ')))));
            }
    }
}

}  // namespace

// The defence of Kai is fought against the clan the campaign picks when it
// chooses the battle: its pictures show that clan, as the field, the
// results and the world map's card do.
TEST(CampaignBattleWords, TheDefenceOfKaiShowsTheClanItIsFoughtAgainst) {
    CKitCampaign kit;
    CCampaign& c = kit.campaign;
    c.UpdateClanPresence();
    c.m_nStage = 10;
    CBattle* b = c.StartNextBattle();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->stage, 10);
    const CString fought = kit.world.nations.GetNameByID(b->sideClan[1]);
    EXPECT_EQ(fought, kClanNames[kit::DrawnFoe(10, 2)]) << "the pictures name another clan";
}

// The setting screen announces for each campaign, and each stage's
// introduction shows, the clan the first battle is then fought against:
// the battle the campaign starts from the kit's own campaign file (its
// pictures, its field's banners and its results name that battle's clan).
TEST(CampaignBattleWords, EveryCampaignAndStageAnnouncesTheClanItsFirstBattleFights) {
    for (int n = 1; n <= 5; ++n) {
        const std::string file = "Data\\Campaign" + std::to_string(n) + ".ste";
        SCOPED_TRACE(file);
        CKitCampaign kit(file.c_str(), n > 1);
        CCampaign& c = kit.campaign;
        c.UpdateClanPresence();
        const CBattle* b = c.StartNextBattle();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->stage, kit::CampaignFirstStage(n));
        EXPECT_EQ(kit.world.nations.GetNameByID(b->sideClan[1]), CString(kClanNames[kit::CampaignFoe(n)]));
    }
    for (int stage = 1; stage <= 12; ++stage) {
        if (stage == 9) continue;  // no battle of its own
        SCOPED_TRACE("stage " + std::to_string(stage));
        CKitCampaign kit;
        CCampaign& c = kit.campaign;
        c.UpdateClanPresence();
        c.m_nStage = stage;
        const CBattle* b = c.StartNextBattle();
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->stage, stage);
        const CString fought = kit.world.nations.GetNameByID(b->sideClan[1]);
        EXPECT_EQ(fought, CString(kClanNames[kit::StageFoe(stage)])) << "the stage's introduction shows another clan";
    }
}
