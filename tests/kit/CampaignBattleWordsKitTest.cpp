// The words the kit paints on every campaign battle's pictures name the
// field the battle is fought on: the label its map carries in the battle.
// An enemy attack, whose map is drawn when it comes, names no field.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "field/BattlefieldTables.h"
#include "tools/mkdata/BattleWords.h"
#include "world/Campaign.h"
#include "core/WorldNames.h"
#include "tests/support/CampaignDriver.h"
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

// A road the campaign can take: the campaign file it starts from, then on
// the waiting map the moves in turn (W won, L lost, R a year's rest), the
// last one repeated; every question is answered yes and every attack won.
struct Road {
    const char* what;
    int campaign;
    const char* moves;
    std::vector<int> stages;  // the stages it must come to
};

// Each battle fought on `road`, its pictures name the clan it was fought
// against (the clan the campaign picked when it chose the battle), and the
// introduction of a stage entered shows that clan. Returns the stages met.
std::set<int> ExpectTheWordsNameTheClansFought(const Road& road) {
    static const std::map<std::pair<int, int>, int> opponents = kit::CatalogueOpponents();
    CCampaignDriver d(road.campaign);
    std::set<int> met;
    if (!d.Loaded()) {
        ADD_FAILURE() << "campaign " << road.campaign << " does not load";
        return met;
    }
    CCampaign& c = d.Campaign();
    int lastStage = -1;
    const std::string moves = road.moves;
    for (size_t n = 0; n < 90 && !d.Ended(); ++n) {
        const CCampaignTurn::Screen& s = d.Turn().GetScreen();
        const char move = s.show == CCampaignDriver::Show::StoryEvent ? 'Y'
                          : s.show == CCampaignDriver::Show::Battle   ? 'W'
                                                                      : moves[std::min(n, moves.size() - 1)];
        const int fought = c.m_lstHistory.GetCount();
        if (!d.Play(move)) break;
        if (c.m_lstHistory.GetCount() == fought) continue;
        const CBattle* b = static_cast<const CBattle*>(c.m_lstHistory.GetTail());
        if (b->stage == 13) continue;  // an attack: its clan is its number
        met.insert(b->stage);
        const CBattle* entry = c.m_lstCatalogue.FindByKeys(b->battleId, b->stage);
        if (!entry) {
            ADD_FAILURE() << "no catalogue battle " << b->stage << "/" << b->battleId;
            continue;
        }
        const std::string clan = (const char*)d.Doc().m_nations.GetNameByID(entry->sideClan[1]);
        SCOPED_TRACE(std::string(road.what) + ": battle " + std::to_string(b->stage) + "/" +
                     std::to_string(b->battleId) + " in " + std::to_string(c.m_nYear) + " against the " + clan);
        const auto it = opponents.find({b->stage, b->battleId});
        if (it == opponents.end()) {
            ADD_FAILURE() << "no described opponent";
            continue;
        }
        const int drawn = kit::DrawnFoe(b->stage, it->second), second = kit::SecondFoe(b->stage);
        EXPECT_TRUE(clan == kClanNames[drawn] || (second && clan == kClanNames[second])) << "the banners show another clan";
        const std::string stem = CCampaign::GetBattleDescriptionFile(b->stage, b->battleId).GetString();
        const int map = kit::BattleMap(b->stage, b->battleId);
        const kit::BattleWords w = kit::WordsOf(b->stage, stem, kit::FoeWords(b->stage, drawn), map);
        for (const std::string& line : {w.firstLine, w.againLine, w.wonLine, w.lostLine})
            EXPECT_THAT(line, ::testing::HasSubstr(clan)) << "the words name another clan";
        if (b->stage != lastStage) {
            CNextEvent start;
            CCampaign::GetStageStart(b->stage, start);
            if (start.battle == b->battleId) {
                const int foe = kit::StageFoe(b->stage), other = kit::SecondFoe(b->stage);
                EXPECT_TRUE(clan == kClanNames[foe] || (other && clan == kClanNames[other]))
                    << "the stage's introduction shows another clan";
            }
        }
        lastStage = b->stage;
    }
    for (int stage : road.stages) EXPECT_TRUE(met.count(stage)) << road.what << " never came to stage " << stage;
    return met;
}

// The roads into every stage: won and lost, by the time-outs and after the
// castles changed hands. The defence of Kai is met from Shinano (the
// Quarnith still hold Merrowby: they come) and from northern Shinano after
// battle 15 lost, won or not fought (the Karsin took the Quarnith's last
// castles as the stage opened: they come).
TEST(CampaignBattleWords, EveryRoadIntoEveryStageNamesTheClanItFights) {
    const Road roads[] = {
        {"Shinano lost from the first battle", 1, "L", {1, 10}},
        {"Shinano half won, then lost until it times out", 1, "WWL", {1, 10}},
        {"every battle won", 1, "W", {1, 2, 4, 6, 8}},
        {"northern Shinano, battle 15 lost, then rest", 2, "LR", {2, 10}},
        {"northern Shinano, battle 15 won, then rest", 2, "WR", {2, 10}},
        {"northern Shinano lost at Katsurao", 2, "WWLL", {2}},
        {"Surugu lost", 3, "L", {4}},
        {"Surugu rested until it times out", 3, "R", {11}},
        {"Mikawa lost", 4, "L", {6, 7}},
        {"Mikawa won, then lost", 4, "WL", {6}},
        {"the road to Kyoto lost", 5, "L", {8}},
        {"the road to Kyoto won", 5, "W", {8}},
    };
    std::set<int> met;
    for (const Road& road : roads) {
        const std::set<int> stages = ExpectTheWordsNameTheClansFought(road);
        met.insert(stages.begin(), stages.end());
    }
    for (int stage : {1, 2, 4, 6, 7, 8, 10, 11}) EXPECT_TRUE(met.count(stage)) << "no road came to stage " << stage;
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
