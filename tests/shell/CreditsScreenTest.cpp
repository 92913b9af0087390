// The credits screen as a player sees it, headless on the data kit in both
// layouts: the program's version stands on clear paper, inside the gold
// frame and away from the hills, trees and seal of the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "tests/support/GameRun.h"
#include "tests/support/ScreenLayouts.h"
#include "tests/support/ScreenShot.h"

namespace {

class CreditsScreen : public ::testing::TestWithParam<CScreenLayout> {};

// The picture's pixel at (x, y) as 0xRRGGBB.
uint32_t BackgroundPixel(COrvaneView* view, int x, int y) {
    const BYTE* p = view->GetBackground().GetPixelAddress(x, y);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// Plain paper: light and warm. Ink of the trees and hills is dark, the gold
// of the frame and the red of the seal are far more saturated.
bool Paper(uint32_t rgb) {
    int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return std::min({r, g, b}) >= 150 && r - b <= 70;
}

TEST_P(CreditsScreen, TheVersionStandsOnClearPaperInsideTheFrame) {
    const CScreenLayout& layout = GetParam();
    CGameRun run(layout.desktop);
    if (layout.width == 1280) { ASSERT_TRUE(ChooseLargeLayout()); }
    ASSERT_TRUE(run.Start());
    run.Click(500, 500);
    COrvaneView* view = run.View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetScreenWidth(), layout.width);
    view->ChangeMode(MODE_CREDITS);
    ASSERT_EQ(view->GameMode, MODE_CREDITS);
    KeepScreenShot(AfxGetScreen(), "credits-" + std::to_string(layout.width));

    // The version is the only writing in the screen's lower right corner.
    const int W = layout.width, H = layout.height;
    CRect text(W, H, 0, 0);
    for (int y = H * 3 / 4; y < H; ++y)
        for (int x = W * 3 / 4; x < W; ++x)
            if ((run.ScreenPixel(x, y) & 0xFFFFFF) != BackgroundPixel(view, x, y)) {
                text.left = std::min<int>(text.left, x), text.top = std::min<int>(text.top, y);
                text.right = std::max<int>(text.right, x + 1), text.bottom = std::max<int>(text.bottom, y + 1);
            }
    ASSERT_LT(text.left, text.right) << "no version drawn in the lower right corner";
    EXPECT_GE(text.Width(), 40) << "\"1.08\" in the credits letters";

    // A clear margin of paper round it: no frame, tree, hill or seal.
    const int margin = 10;
    int notPaper = 0;
    for (int y = text.top - margin; y < text.bottom + margin; ++y)
        for (int x = text.left - margin; x < text.right + margin; ++x) notPaper += !Paper(BackgroundPixel(view, x, y));
    EXPECT_EQ(notPaper, 0) << "the version at (" << text.left << ", " << text.top << ")-(" << text.right << ", "
                           << text.bottom << ") touches the picture's drawing";
}

INSTANTIATE_TEST_SUITE_P(Layouts, CreditsScreen, ::testing::ValuesIn(kScreenLayouts));

}  // namespace
