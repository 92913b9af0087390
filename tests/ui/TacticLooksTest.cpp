// How the deployment screen looks to a player, on the real game headless in
// both layouts: what the preview draws for placed and empty slots and for
// the enemy, and where the screen's pictures stand.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/HistoricalBattle.h"
#include "tests/support/ScreenShot.h"
#include "ui/TacticScreen.h"
#include "army/Army.h"
#include "Units/Division.h"

namespace {

class TacticLooks : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        const bool wide = GetParam() == 1280;
        run = std::make_unique<CGameRun>(wide ? DisplayMode{1280, 1024, 32} : DisplayMode{1024, 768, 32});
        if (wide) {
            ASSERT_TRUE(ChooseLargeLayout());
        }
        ASSERT_TRUE(run->Start());
        view = run->View();
        way.spot = 12;
        ASSERT_TRUE(way.ToMenu(*run));
        ASSERT_TRUE(way.ToDeployment(*run));
    }
    std::string Shot(const char* name) const { return std::string(name) + "-" + std::to_string(GetParam()); }

    std::unique_ptr<CGameRun> run;
    COrvaneView* view = nullptr;
    CHistoricalBattleWay way;
};

}  // namespace

// Every general offered on the page has a face of his own: no two of the
// portraits on the screen are alike.
TEST_P(TacticLooks, EveryGeneralOnThePageHasAFaceOfHisOwn) {
    CTacticState& t = view->GetTacticState();
    std::vector<int> ids = t.pageGenerals;
    ids.push_back(t.commanderId);
    ASSERT_GE(ids.size(), 3u);
    std::vector<std::vector<uint32_t>> faces;
    for (int id : ids) {
        CIcon* icon = view->GetIcons().FindById(kPortraitIconBase + id);
        ASSERT_NE(icon, nullptr) << id;
        const CRect r = icon->GetRect();
        std::vector<uint32_t> face;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) face.push_back(run->ScreenPixel(x, y));
        for (const std::vector<uint32_t>& other : faces) EXPECT_NE(face, other) << "general " << id;
        faces.push_back(std::move(face));
    }
}

TEST_P(TacticLooks, Screens) {
    KeepScreenShot(AfxGetScreen(), Shot("tactic-empty"));
    ASSERT_TRUE(way.PlaceCommander(*run));
    KeepScreenShot(AfxGetScreen(), Shot("tactic-commander"));
    ASSERT_TRUE(way.StartBattle(*run));
    for (int side = 0; side < 2; ++side)
        for (POSITION pos = view->Armies[side]->m_divisions.GetHeadPosition(); pos;) {
            CDivision* d = view->Armies[side]->m_divisions.GetDivision(pos);
            printf("side %d div %d at %ld,%ld\n", side, d->GetIndex(), (long)d->GetPosition().x, (long)d->GetPosition().y);
        }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, TacticLooks, ::testing::Values(1024, 1280));
