// Ending the game from inside its loops, on the real game headless: a
// terminate request (what SIGTERM makes) or a closed window while a dialog
// waits in a battle ends every loop in turn, and the program with them,
// without the windows going while code of theirs still runs.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/HistoricalBattle.h"
#include "ui/OptionsDlg.h"

namespace {

// The options' Graphics page opened by Escape in a battle; `end` runs while
// it is up. Whether the program ended, and whether the page was up.
struct Ended {
    bool pageUp = false;
    bool running = true;
};

Ended EndWithOptionsOpen(CGameRun& run, const std::function<void()>& end) {
    Ended result;
    run.Display().After(300, [&] {
        auto* options = dynamic_cast<COptionsDlg*>(CWnd::GetCapture());
        if (!options) return;
        CRect r;
        options->GetWindowRect(&r);
        CPoint graphics = options->GetButtons().FindById(1)->GetRect().CenterPoint();
        AfxInputMouseButton(0, true, r.left + graphics.x, r.top + graphics.y);
        AfxInputMouseButton(0, false, r.left + graphics.x, r.top + graphics.y);
    });
    run.Display().After(600, [&] {
        result.pageUp = dynamic_cast<COptionsDlg*>(CWnd::GetCapture()) != nullptr;
        end();
    });
    run.Display().After(1, [] { AfxInputKey(VK_ESCAPE, true), AfxInputKey(VK_ESCAPE, false); });
    result.running = run.Run(3000);
    return result;
}

}  // namespace

TEST(Terminate, ARequestEndsTheGameFromTheOptionsOfABattle) {
    struct Case {
        const char* what;
        void (*end)();
    } cases[] = {
        {"a terminate request", [] { AfxRequestTerminate(); }},
        {"the window closed", [] { AfxInputClose(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGameRun run;
        ASSERT_TRUE(run.Start());
        CHistoricalBattleWay way;
        ASSERT_TRUE(way.ToBattle(run));
        run.Run(500);
        Ended ended = EndWithOptionsOpen(run, c.end);
        EXPECT_TRUE(ended.pageUp) << "the options never opened";
        EXPECT_FALSE(ended.running) << "the game went on";
        EXPECT_EQ(AfxGetModal(), nullptr) << "a dialog outlived the game";
        // The windows are still whole: they go only now.
        ASSERT_NE(run.View(), nullptr);
        EXPECT_TRUE(AfxIsWindow(run.View()));
        EXPECT_TRUE(AfxIsTerminating());
        MSG msg;
        EXPECT_FALSE(GetMessage(&msg, nullptr, WM_TIMER, WM_TIMER)) << "a wait for one kind of message goes on";
    }
    EXPECT_FALSE(AfxIsTerminating()) << "a fresh run does not start ending";
}
