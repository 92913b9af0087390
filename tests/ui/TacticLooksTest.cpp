// How the deployment screen looks to a player, on the real game headless in
// both layouts: what the preview draws for placed and empty slots and for
// the enemy, and where the screen's pictures stand.
#include <gtest/gtest.h>

#include "tests/support/HistoricalBattle.h"
#include "tests/support/ScreenShot.h"
#include "ui/TacticScreen.h"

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

TEST_P(TacticLooks, Screens) {
    KeepScreenShot(AfxGetScreen(), Shot("tactic-empty"));
    ASSERT_TRUE(way.PlaceCommander(*run));
    KeepScreenShot(AfxGetScreen(), Shot("tactic-commander"));
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, TacticLooks, ::testing::Values(1024, 1280));
