// Every picture the campaign can ask for, decoded the way its screen loads
// it and at the size the screen places it by: the world map and the other
// campaign screens in both layouts, the picture of every story event and
// the answers of every event that asks, every stage's introduction, every
// catalogue battle's and enemy attack's description, and the region
// pictures the world file's clans name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/mkdata/BattleWords.h"
#include "Animate/CampaignPictureNames.h"
#include "Animate/DIB.h"
#include "core/WorldNames.h"
#include "platform/afx/Afx.h"
#include "tests/support/TestFolders.h"
#include "world/Campaign.h"
#include "world/EventMedia.h"
#include "world/Nation.h"
#include "world/WorldLists.h"

namespace {

namespace CP = CampaignPictures;
using ::testing::IsEmpty;

struct Wanted {
    std::string name;  // below the Pictures folder, with its extension
    CP::Size size;
};

// Loads each wanted picture through the game's own resolver and reader;
// lists those missing, unreadable or of another size. `seen` collects a
// digest of each picture's pixels.
std::vector<std::string> Faults(const std::vector<Wanted>& wanted, std::map<std::string, std::string>* seen = nullptr) {
    std::vector<std::string> faults;
    for (const Wanted& w : wanted) {
        CDIB dib;
        const std::string path = KitFolder().string() + "\\Pictures\\" + w.name;
        if (!dib.Load(path.c_str())) {
            faults.push_back(w.name + ": not read");
            continue;
        }
        if (dib.GetWidth() != w.size.width || dib.GetHeight() != w.size.height)
            faults.push_back(w.name + ": " + std::to_string(dib.GetWidth()) + "x" + std::to_string(dib.GetHeight()) +
                             ", wanted " + std::to_string(w.size.width) + "x" + std::to_string(w.size.height));
        if (seen) {
            std::string pixels;
            for (int y = 0; y < dib.GetHeight(); y += 3)
                for (int x = 0; x < dib.GetWidth(); x += 3) pixels.push_back(char(*dib.GetPixelAddress(x, y)));
            (*seen)[w.name] = std::to_string(std::hash<std::string>{}(pixels));
        }
    }
    return faults;
}

// Pictures whose pixels match another's: two events drawn alike.
std::vector<std::string> Alike(const std::map<std::string, std::string>& seen) {
    std::map<std::string, std::string> first;
    std::vector<std::string> alike;
    for (const auto& [name, digest] : seen) {
        auto [it, fresh] = first.emplace(digest, name);
        if (!fresh) alike.push_back(name + " looks like " + it->second);
    }
    return alike;
}

class CampaignScreens : public ::testing::TestWithParam<int> {};

TEST_P(CampaignScreens, EveryScreenPictureIsThereAtItsSize) {
    std::vector<Wanted> wanted;
    for (const CP::Named& n : CP::ScreenPictures(GetParam())) wanted.push_back({n.name + ".giz", n.size});
    EXPECT_THAT(Faults(wanted), IsEmpty()) << "at width " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, CampaignScreens, ::testing::Values(1024, 1280),
                         [](const auto& info) { return std::to_string(info.param); });

// Every event 1..69 the campaign can raise: its picture, and both answers
// of one that asks; no two of them alike.
TEST(CampaignPictures, EveryStoryEventAndAnswer) {
    std::vector<Wanted> wanted;
    std::set<std::string> stems;
    int asking = 0;
    for (int n = CP::kFirstEvent; n <= CP::kLastEvent; ++n) {
        const CEventMedia media(n);
        const std::string stem = media.GetFileStem().GetString();
        if (stem.empty() || !stems.insert(stem).second) continue;
        wanted.push_back({stem + ".giz", CP::kEventSize});
        if (!media.GetFlag()) continue;
        ++asking;
        for (const char* answer : CP::kEventResultSuffix) wanted.push_back({stem + answer + ".giz", CP::kEventResultSize});
    }
    EXPECT_EQ(asking, 11);
    std::map<std::string, std::string> seen;
    EXPECT_THAT(Faults(wanted, &seen), IsEmpty());
    EXPECT_THAT(Alike(seen), IsEmpty());
}

TEST(CampaignPictures, EveryStageIntroduction) {
    std::vector<Wanted> wanted;
    for (int stage = CP::kFirstStage; stage <= CP::kLastStage; ++stage) {
        const std::string stem = CCampaign::GetStageDescriptionFile(stage).GetString();
        ASSERT_FALSE(stem.empty()) << stage;
        for (const char* again : CP::kStageIntroSuffix) wanted.push_back({stem + again + ".giz", CP::kStageIntroSize});
    }
    std::map<std::string, std::string> seen;
    EXPECT_THAT(Faults(wanted, &seen), IsEmpty());
    EXPECT_THAT(Alike(seen), IsEmpty());
}

// The previews and outcomes of every battle of the catalogue (the preview
// of a battle fought before, "_pre_m", and of a first one, "_pre_f") and of
// every clan's attack ("_pre" alone).
TEST(CampaignPictures, EveryCatalogueBattleAndAttack) {
    CNationList nations;
    kit::FillKitNations(nations);
    CCampaign campaign;
    campaign.BuildCatalogue(&nations);
    ASSERT_EQ(campaign.m_lstCatalogue.GetCount(), 54);
    std::set<std::string> stems;
    std::vector<Wanted> wanted;
    auto add = [&](const std::string& stem, std::vector<std::string> suffixes) {
        if (!stems.insert(stem).second) return;
        for (const std::string& s : suffixes) wanted.push_back({stem + s + CP::kBattleExtension, CP::kBattleDescriptionSize});
    };
    const std::string pre = CP::kBattlePreviewSuffix, won = CP::kBattleOutcomeSuffix[1], lost = CP::kBattleOutcomeSuffix[0];
    for (POSITION pos = campaign.m_lstCatalogue.GetHeadPosition(); pos;) {
        const CBattle* b = static_cast<const CBattle*>(campaign.m_lstCatalogue.GetNext(pos));
        const std::string stem = CCampaign::GetBattleDescriptionFile(b->stage, b->battleId).GetString();
        ASSERT_FALSE(stem.empty()) << b->stage << " " << b->battleId;
        add(stem, {won, lost, pre + CP::kStageIntroSuffix[0], pre + CP::kStageIntroSuffix[1]});
    }
    for (int clan = 2; clan <= 8; ++clan)
        add(CCampaign::GetBattleDescriptionFile(CP::kEnemyAttackStage, clan).GetString(), {won, lost, pre});
    std::map<std::string, std::string> seen;
    EXPECT_THAT(Faults(wanted, &seen), IsEmpty());
    EXPECT_THAT(Alike(seen), IsEmpty());
    // Each picture ends at its gold frame, 4 pixels in at the 600 x 420
    // scale: the two columns along either edge outside it hold only the
    // frame's dark mount, no figure of the armies.
    std::vector<std::string> past;
    for (const Wanted& w : wanted) {
        CDIB dib;
        if (!dib.Load((KitFolder().string() + "\\Pictures\\" + w.name).c_str())) continue;
        if (dib.GetBitCount() == 8) ASSERT_TRUE(dib.ConvertTo24Bit());
        ASSERT_GE(dib.GetBitCount(), 24) << w.name;
        int lit = 0;
        for (int y = 0; y < dib.GetHeight(); ++y)
            for (int x : {0, 1, dib.GetWidth() - 2, dib.GetWidth() - 1}) {
                const BYTE* p = dib.GetPixelAddress(x, y);
                lit += p[0] + p[1] + p[2] > 3 * 70;
            }
        if (lit) past.push_back(w.name + ": " + std::to_string(lit) + " pixels outside the frame");
    }
    EXPECT_THAT(past, IsEmpty());
}

// A campaign's setting picture shows nothing of its scene between the gold
// frame and the title band (a keep's banner pole once rose into that gap):
// the rows wholly between the frame's inner edge, 9 pixels in at the
// 600 x 420 scale, and the band's top, 12 in, are the even sky, no pixel
// across the band far off its row's common shade.
TEST_P(CampaignScreens, NothingOfTheSceneShowsAboveTheTitleBand) {
    const CP::Size size = CP::kCampaignMapSize[CP::LayoutIndex(GetParam())];
    const double s = std::min(size.width / 600.0, size.height / 420.0);
    std::vector<std::string> showing;
    for (int n = 1; n <= 5; ++n) {
        const std::string name = std::string(GetParam() > 1024 ? "" : "1024") + CP::kCampaignMap + std::to_string(n);
        CDIB dib;
        ASSERT_TRUE(dib.Load((KitFolder().string() + "\\Pictures\\" + name + ".giz").c_str())) << name;
        if (dib.GetBitCount() == 8) ASSERT_TRUE(dib.ConvertTo24Bit());
        int off = 0;
        for (int y = int(std::ceil(9 * s)); y + 1 <= int(12 * s); ++y) {
            std::vector<int> shades;
            for (int x = int(20 * s); x < int(size.width - 20 * s); ++x) {
                const BYTE* p = dib.GetPixelAddress(x, y);
                shades.push_back((p[0] + p[1] + p[2]) / 3);
            }
            std::vector<int> sorted = shades;
            std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
            const int common = sorted[sorted.size() / 2];
            for (int shade : shades) off += std::abs(shade - common) > 40;
        }
        if (off) showing.push_back(name + ": " + std::to_string(off) + " pixels of the scene over the band");
    }
    EXPECT_THAT(showing, IsEmpty());
}

// The region screen shows what the world file's clans name.
TEST(CampaignPictures, RegionPicturesOfTheWorldFile) {
    CWorldLists world;
    CFile file;
    ASSERT_TRUE(file.Open(KitFile("Data\\Default.STE").c_str(), CFile::modeRead));
    {
        CArchive ar(&file, CArchive::load);
        world.Serialize(ar);
    }
    std::vector<Wanted> wanted;
    for (POSITION pos = world.nations.GetHeadPosition(); pos;) {
        const CNation* n = world.nations.GetNation(pos);
        wanted.push_back({std::string(n->label.GetString()) + ".giz", CP::kRegionPictureSize});
        ASSERT_EQ(n->texts.size(), size_t(CP::kRegionPages)) << n->name.GetString();
        for (const CString& page : n->texts) wanted.push_back({std::string(page.GetString()) + ".giz", CP::kRegionPageSize});
    }
    EXPECT_EQ(wanted.size(), 13u * 7u);
    EXPECT_THAT(Faults(wanted), IsEmpty());
}

}  // namespace
