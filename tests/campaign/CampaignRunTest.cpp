// Whole campaigns of the data kit played without a screen: the chain of
// story events, stages, battles and years the world map runs, the castles
// each step hands over, and the campaign's files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "core/WorldNames.h"
#include "platform/afx/PathResolver.h"
#include "tests/support/CampaignDriver.h"
#include "tests/support/KitCampaign.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Stores the campaign as a saved game, loads it into a second document and
// stores that again: both files must be the same.
void ExpectStoresAgainUnchanged(COrvaneDoc& doc, const std::string& when) {
    ASSERT_TRUE(doc.SerializeGameFile("Step.sav", true)) << when;
    const std::string path = std::string(doc.GetSavedDataPath()) + "Step.sav";
    std::vector<uint8_t> first = ReadFile(AfxResolvePath(path.c_str()));
    COrvaneDoc again(KitFolder().string().c_str());
    ASSERT_TRUE(again.SerializeGameFile("Step.sav", false)) << when;
    ASSERT_TRUE(again.SerializeGameFile("Step.sav", true)) << when;
    EXPECT_EQ(ReadFile(AfxResolvePath(path.c_str())), first) << "stored again after " << when;
}

// The castles a won battle of the chain takes, by "stage/battle".
const std::map<std::string, std::vector<const char*>> kTaken = {
    {"1/10", {"Uehara"}},      {"1/12", {"Merrowby"}},   {"2/19", {"Katsurao"}},
    {"2/20", {"Iiyamajo"}},    {"4/28", {"Hanazawa"}},   {"4/25", {"Brenmoor", "Fukazawajo"}},
    {"4/29", {"Sunpu"}},       {"4/30", {"Hollendane"}}, {"6/42", {"Hamamatsu"}},
    {"6/44", {"Okazaki"}},     {"8/49", {"Nagashima"}},  {"8/50", {"Gifu"}},
    {"8/51", {"Azuchi", "Kyoto", "Osaka"}},
};

// After every move: each battle won took its castles (until a later step
// could move them again), and the stage introduced is the campaign's.
void CheckLastMove(CCampaignDriver& d, size_t from) {
    for (size_t i = from; i < d.Log().size(); ++i) {
        const std::string& line = d.Log()[i];
        int stage, battle;
        char result[8];
        if (std::sscanf(line.c_str(), "battle %d/%d %7s", &stage, &battle, result) == 3 && std::string(result) == "won") {
            auto taken = kTaken.find(std::to_string(stage) + "/" + std::to_string(battle));
            if (taken != kTaken.end() && i + 1 == d.Log().size())
                for (const char* castle : taken->second) EXPECT_EQ(d.OwnerOf(castle), 1) << line;
        }
    }
}

std::string Joined(const std::vector<std::string>& log) {
    std::string all;
    for (const std::string& line : log) all += line + "\n";
    return all;
}

}  // namespace

TEST(CampaignRun, FilesLoadWithTheClansTheStoryExpects) {
    struct Start {
        int campaign, stage, year;
        std::vector<int> present;
    } starts[] = {
        {1, 0, 1542, {1, 2, 3, 4, 5, 8, 9, 10, 11, 12}},
        {2, 2, 1546, {1, 2, 3, 4, 5, 8, 9, 10, 11, 12}},
        {3, 4, 1557, {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}},
        {4, 6, 1572, {1, 2, 5, 6, 7, 8, 9, 10, 11, 12}},
        {5, 8, 1582, {1, 2, 5, 7, 8}},
    };
    for (const Start& s : starts) {
        COrvaneDoc doc(KitFolder().string().c_str());
        ASSERT_TRUE(CCampaignTurn::LoadCampaign(doc, s.campaign, 2)) << s.campaign;
        CCampaign& c = doc.m_campaign;
        EXPECT_EQ(c.m_nStage, s.stage) << s.campaign;
        EXPECT_EQ(c.m_nYear, s.year) << s.campaign;
        EXPECT_EQ(c.m_nLevel, 2);
        EXPECT_EQ(c.m_lstCatalogue.GetCount(), 54);
        std::vector<int> present;
        for (int k = 1; k <= 12; ++k)
            if (c.IsFlagSet(k)) present.push_back(k);
        EXPECT_EQ(present, s.present) << "campaign " << s.campaign;
        EXPECT_TRUE(c.m_lstPendingEvents.IsEmpty()) << "loading tells nothing by itself";
        // Every person the story names is there; the leaders of the clans
        // that have fallen are dead, the others alive.
        for (int k = 1; k <= 8; ++k) {
            CPerson* leader = doc.m_persons.FindByName(kLeaderNames[k]);
            ASSERT_NE(leader, nullptr) << kLeaderNames[k];
            const bool fallen = (c.m_nFallenMask >> (k == 4 ? 0 : k == 3 ? 1 : k == 7 ? 2 : k == 5 ? 3 : k == 1 ? 4 : k == 6 ? 5 : k == 2 ? 6 : 7)) & 1;
            EXPECT_EQ(leader->alive == 0, fallen) << kLeaderNames[k] << " in campaign " << s.campaign;
        }
        for (const char* name : {kPlayerHeirName, kKarsinHeirName, kConsortName, kLeaderNames[12]})
            EXPECT_NE(doc.m_persons.FindByName(name), nullptr) << name;
        // The next battle is the stage's first (campaign 1: Sezawa).
        CNextEvent next;
        c.GetNextEvent(next, TRUE);
        CNextEvent first;
        CCampaign::GetStageStart(s.stage == 0 ? 1 : s.stage, first);
        EXPECT_EQ(next.battle, first.battle) << s.campaign;
        EXPECT_EQ(next.stage, first.stage) << s.campaign;
        // The clans the story hands castles hold a home castle for their
        // stocks while they hold any.
        for (int k : s.present)
            if (k == 1 || k == 5 || k == 6 || k == 7) EXPECT_NE(doc.m_castles.FindLinked(c.Slot(k)), nullptr) << "clan " << k << " in campaign " << s.campaign;
    }
    // The region screen's pictures are named by each clan.
    CKitCampaign kit;
    CNation* velmor = kit.world.nations.FindByID(kit.campaign.Slot(1));
    ASSERT_NE(velmor, nullptr);
    EXPECT_EQ(std::string(velmor->label), RegionPictureName(1, 0));
    ASSERT_EQ(velmor->texts.size(), 6u);
    EXPECT_EQ(std::string(velmor->texts[5]), RegionPictureName(1, 6));
}

TEST(CampaignRun, AMissingCampaignFileLeavesTheWorld) {
    CScratchFolder empty;
    COrvaneDoc doc(empty.Path().string().c_str());
    AfxClearShownMessages();
    EXPECT_FALSE(CCampaignTurn::LoadCampaign(doc, 3, 2));
    EXPECT_FALSE(AfxGetShownMessages().empty());
    EXPECT_EQ(doc.m_campaign.m_nStage, 0);
}

TEST(CampaignRun, DISABLED_Explore) {
    const char* script = std::getenv("CAMPAIGN_SCRIPT");
    const char* number = std::getenv("CAMPAIGN_NUMBER");
    CCampaignDriver d(number ? std::atoi(number) : 1);
    ASSERT_TRUE(d.Loaded());
    for (const char* m = script ? script : ""; *m && !d.Ended(); ++m) {
        if (*m == ' ') continue;
        char move = *m;
        if (d.Turn().GetScreen().show == CCampaignDriver::Show::StoryEvent && move != 'Y' && move != 'N') {
            d.Play('N');
            --m;
            continue;
        }
        if (!d.Play(move)) break;
    }
    std::printf("%s", Joined(d.Log()).c_str());
    std::printf("year %d stage %d rand %d\n", d.Campaign().m_nYear, d.Campaign().m_nStage, RandCallCount);
}
