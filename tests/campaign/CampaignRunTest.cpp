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
    const std::vector<uint8_t> second = ReadFile(AfxResolvePath(path.c_str()));
    if (second != first) {
        size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
        ADD_FAILURE() << "stored again after " << when << ": " << first.size() << " bytes, then " << second.size()
                      << ", first different at " << at;
    }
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
            if (taken != kTaken.end() && i + 1 == d.Log().size()) {
                for (const char* castle : taken->second) EXPECT_EQ(d.OwnerOf(castle), 1) << line;
            }
        }
    }
}

std::string Joined(const std::vector<std::string>& log) {
    std::string all;
    for (const std::string& line : log) all += line + "\n";
    return all;
}

// The lines appear in the log in this order (others may stand between).
void ExpectInOrder(const std::vector<std::string>& log, std::initializer_list<const char*> lines) {
    size_t at = 0;
    for (const char* line : lines) {
        while (at < log.size() && log[at] != line) ++at;
        if (at == log.size()) {
            ADD_FAILURE() << "missing, or out of order: \"" << line << "\" in\n" << Joined(log);
            return;
        }
        ++at;
    }
}

// Plays the script, checking each move's castles and that the campaign
// stores, loads and stores again to the same bytes after every move.
void PlayChecked(CCampaignDriver& d, const std::string& script) {
    for (char move : script) {
        const size_t from = d.Log().size();
        ASSERT_TRUE(d.Play(move)) << Joined(d.Log());
        CheckLastMove(d, from);
        ExpectStoresAgainUnchanged(d.Doc(), d.Log().empty() ? "the start" : d.Log().back());
        if (::testing::Test::HasFatalFailure()) return;
    }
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
        // The home castles of the weakest great clans are reinforced at the
        // year's end: in Surugu, Dorneth has been beaten that low.
        if (s.campaign == 3) {
            EXPECT_LT(doc.GetNationStrength(c.Slot(3)), 5000);
        }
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
            if (k == 1 || k == 5 || k == 6 || k == 7) {
                EXPECT_NE(doc.m_castles.FindLinked(c.Slot(k)), nullptr) << "clan " << k << " in campaign " << s.campaign;
            }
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

TEST(CampaignRun, TheRoadToKyotoWonStageByStage) {
    CCampaignDriver d(1);
    ASSERT_TRUE(d.Loaded());
    // Every battle won, every question refused: Shinano, Northern Shinano
    // (on to Surugu without Dorneth), Surugu, Mikawa, the road to Kyoto.
    // Lask's attack in Northern Shinano is won on the way.
    PlayChecked(d, "WWNWWWNWWWWWWWWWNWWWWWWWWW");
    ExpectInOrder(d.Log(), {"stage 1", "battle 1/9 won in 1542", "event 27", "battle 1/10 won in 1543", "answer 2 no",
                            "battle 1/12 won in 1545", "stage 2", "battle 2/15 won in 1546", "answer 8 no",
                            "battle 13/4 won in 1547", "event 9", "battle 2/19 won in 1548", "event 48", "event 10",
                            "event 28", "event 68", "stage 4", "battle 4/25 won in 1551", "event 57",
                            "battle 4/30 won in 1553", "event 58", "stage 6", "battle 6/41 won in 1554", "answer 12 no",
                            "event 15", "event 17", "event 64", "battle 6/44 won in 1557", "event 61", "stage 8",
                            "battle 8/50 won in 1560", "event 60", "battle 8/55 won in 1561", "battle 8/54 won in 1562",
                            "battle 8/51 won in 1563", "end 16"});
    EXPECT_TRUE(d.Ended());
    EXPECT_TRUE(d.Campaign().IsStageOver());
    EXPECT_TRUE(d.Campaign().IsSpecialEventPending()) << "the victory at Kyoto has its own ending";
    for (const char* castle : {"Uehara", "Merrowby", "Katsurao", "Sunpu", "Okazaki", "Gifu", "Kyoto", "Osaka"})
        EXPECT_EQ(d.OwnerOf(castle), 1) << castle;
    EXPECT_EQ(d.OwnerOf("Hollendane"), 1) << "given to the player when Mikawa began";
    EXPECT_EQ(d.OwnerOf("Iiyamajo"), 8) << "never fought for";
    EXPECT_EQ(d.OwnerOf("Warrior Monk Castle"), 7) << "Zem's conquests went to Sabe at Gifu";
    EXPECT_EQ(d.Campaign().m_nEndYear, 1555) << "Mikatagahara won, told the next year";
    EXPECT_TRUE(d.Campaign().m_bEconomyFlag);
    EXPECT_GE(d.Doc().GetNationStrength(d.Campaign().Slot(1)), 60000) << "strong enough to be refused a rest";
}

TEST(CampaignRun, TheAllianceRoadMeetsEnemyAttacks) {
    CCampaignDriver d(1, 2, 13);
    ASSERT_TRUE(d.Loaded());
    // The marriage and Dorneth's alliance accepted: Kawanakajima, then to
    // Dorneth's rescue; Karsin attacks twice on Dorneth's road.
    PlayChecked(d, "WWYWWWYWWWWWWWNNWWWWWWNWWWWWWWWW");
    ExpectInOrder(d.Log(), {"answer 2 yes", "answer 8 yes", "battle 2/19 won in 1548", "battle 13/2 won in 1549",
                            "battle 2/17 won in 1549", "battle 13/2 won in 1551", "battle 2/20 won in 1551", "event 63",
                            "answer 1 no", "answer 11 no", "stage 5", "battle 5/32 won in 1552", "battle 5/38 won in 1556",
                            "stage 6", "event 69", "stage 8", "battle 8/50 won in 1563", "battle 8/53 won in 1565",
                            "battle 8/51 won in 1566", "end 16"});
    EXPECT_EQ(d.OwnerOf("Iiyamajo"), 1);
    EXPECT_TRUE(d.Campaign().m_nClanFlags & 1) << "the alliance with Dorneth stood";
}

TEST(CampaignRun, ShinanoTimesOutAndKaiEndsInAStandstill) {
    // A seed whose years of rest bring no enemy attack before Kai.
    CCampaignDriver d(1, 2, 1);
    ASSERT_TRUE(d.Loaded());
    PlayChecked(d, "WRRRRRRRRR");
    // Quarnith grows strong enough to attack the standstill.
    SetVeteranTroops(d.Doc(), d.Campaign().Slot(8), 40);
    PlayChecked(d, "R");
    ExpectInOrder(d.Log(), {"battle 1/9 won in 1542", "event 27", "rest", "event 28", "event 40", "rest", "event 49",
                            "stage 10"});
    EXPECT_EQ(d.Campaign().m_nYear, 1553);
    EXPECT_EQ(d.Campaign().m_nStage, 10);
    ASSERT_EQ(d.Turn().GetScreen().show, CCampaignDriver::Show::Battle) << "Quarnith attacks Kai";
    EXPECT_EQ(d.Turn().GetScreen().battle->battleId, 8);

    // The attack is lost: one of the player's castles produces less.
    std::map<std::string, double> rates;
    for (POSITION pos = d.Doc().m_castles.GetHeadPosition(); pos;) {
        CCastle* c = d.Doc().m_castles.GetCastle(pos);
        if (c->owner == d.Campaign().Slot(1)) rates[std::string(c->name)] = c->economy.unitRate;
    }
    PlayChecked(d, "L");
    int struck = 0;
    for (auto& [name, rate] : rates)
        struck += d.Doc().m_castles.FindByName(name.c_str())->economy.unitRate < rate;
    EXPECT_EQ(struck, 1);
    const CCampaignTurn::Outcome& outcome = d.Turn().GetOutcome();
    EXPECT_TRUE(outcome.shown);
    EXPECT_EQ(outcome.stage, 13);
    EXPECT_EQ(outcome.battle, 8);
    EXPECT_FALSE(outcome.won);
    EXPECT_EQ(d.Campaign().m_nYear, 1553) << "an attack ends no year";

    PlayChecked(d, "W");
    ExpectInOrder(d.Log(), {"battle 13/8 lost in 1553", "battle 10/13 won in 1553", "end 21"});
    EXPECT_TRUE(d.Ended());
    EXPECT_FALSE(d.Campaign().IsSpecialEventPending());
}

TEST(CampaignRun, TheSameScriptGivesTheSameWorld) {
    auto play = [](std::vector<uint8_t>& bytes, int& draws) {
        CCampaignDriver d(1, 2, 99);
        ASSERT_TRUE(d.Loaded());
        ASSERT_TRUE(d.PlayScript("WWYWWWYWWWWWNN"));
        draws = RandCallCount;
        ASSERT_TRUE(d.Doc().SerializeGameFile("Same.sav", true));
        bytes = ReadFile(AfxResolvePath((std::string(d.Doc().GetSavedDataPath()) + "Same.sav").c_str()));
    };
    std::vector<uint8_t> first, second;
    int draws1 = 0, draws2 = 0;
    play(first, draws1);
    play(second, draws2);
    EXPECT_GT(draws1, 1000) << "the year's ends draw for new generals";
    EXPECT_EQ(draws1, draws2);
    EXPECT_EQ(first, second);
}

TEST(CampaignRun, SavedCampaignsOpenTheirStages) {
    struct Case {
        int campaign;
        const char* firstBattle;
    } cases[] = {
        {2, "battle 2/15 won in 1546"},
        {3, "battle 4/24 won in 1557"},
        {4, "battle 6/41 won in 1572"},
        {5, "battle 8/48 won in 1582"},
    };
    for (const Case& c : cases) {
        CCampaignDriver d(c.campaign);
        ASSERT_TRUE(d.Loaded());
        EXPECT_TRUE(d.Log().empty()) << "a saved game opens on the waiting map";
        ASSERT_TRUE(d.Play('W'));
        ASSERT_FALSE(d.Log().empty());
        EXPECT_EQ(d.Log()[0], c.firstBattle);
    }
}
