// The SDL window on an X server of the test's own, in the case where the
// game's screen is as big as the desktop: the window is made smaller and
// the renderer scales the screen into it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/win/SdlDisplay.h"
#include "tests/support/XvfbServer.h"

namespace {

// The environment a window needs for the scope, put back afterwards.
struct CScopedWindowEnv {
    explicit CScopedWindowEnv(const std::string& display) {
        for (const auto& [key, value] : {std::pair<const char*, std::string>{"DISPLAY", display},
                                         {"SDL_VIDEODRIVER", "x11"},
                                         {"VELMOR_WINDOWED", "1"}}) {
            const char* old = std::getenv(key);
            saved.push_back({key, old ? std::string(old) : std::string(), old != nullptr});
            setenv(key, value.c_str(), 1);
        }
    }
    ~CScopedWindowEnv() {
        for (const Saved& s : saved) {
            if (s.had) setenv(s.key, s.value.c_str(), 1);
            else unsetenv(s.key);
        }
    }
    struct Saved {
        const char* key;
        std::string value;
        bool had;
    };
    std::vector<Saved> saved;
};

// A window as big as the desktop on an X server of the test's own, its
// first frame presented.
class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
        env.emplace(x.display);
        CString error;
        window = CSdlDisplay::Open(error);
        ASSERT_TRUE(window) << error.GetString();
        ASSERT_TRUE(window->SetMode(DisplayMode{1024, 768, 32}));
        window->Present(screen, nullptr, 0);
    }

    CXvfbServer x{"1024x768x24"};
    std::optional<CScopedWindowEnv> env;
    std::unique_ptr<CSdlDisplay> window;
    CPixelSurface screen{1024, 768};
};

}  // namespace

// A step of the game shows many small changes one after another. Each used
// to draw the whole scaled window (on a machine without a graphics card, a
// full frame in software every time), which starved a busy game in a
// window: a two-player battle stalled behind its own window and its peer
// waited for it. The changes between two looks at the event queue now cost
// one frame, drawn before the game waits, and the last change is in it.
TEST_F(SdlWindow, AScaledWindowDrawsTheChangesBetweenTwoLooksAtItsEventsAsOneFrame) {
    window->PumpEvents(0);
    const int first = window->FramesShown();
    ASSERT_GE(first, 1) << "the window is not the scaled one";

    for (int i = 0; i < 30; ++i) {
        const CRect changed(10 * i, 20, 10 * i + 8, 28);
        screen.Fill(changed, 0xFFFFFF);
        window->Present(screen, &changed, 1);
    }
    EXPECT_EQ(window->FramesShown(), first) << "a whole frame drawn for each small change";
    window->PumpEvents(0);
    EXPECT_EQ(window->FramesShown(), first + 1) << "the changes were not shown when the game looked at its events";
    window->PumpEvents(0);
    EXPECT_EQ(window->FramesShown(), first + 1) << "a frame drawn again with nothing changed";
}

// The game's idle wait in a window sleeps on the window system's connection
// and on the link's sockets together: a message from the peer ends it at
// once, as an event of the window does, and without either it sleeps its
// time out.
TEST_F(SdlWindow, AWaitOnTheWindowAndASocketEndsAsSoonAsTheSocketHasSomethingToRead) {
    // The window's own first events (shown, exposed) are taken first.
    for (int i = 0; i < 20; ++i) window->PumpEvents(10);

    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const std::vector<pollfd> handles{{pair[0], POLLIN, 0}};
    using Clock = std::chrono::steady_clock;
    auto waited = [&](int ms) {
        const auto start = Clock::now();
        window->PumpEventsOrHandles(ms, handles);
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    EXPECT_GE(waited(40), 40) << "the wait ended with nothing to read";
    ASSERT_EQ(write(pair[1], "t", 1), 1);
    EXPECT_LT(waited(20000), 10000) << "the wait slept past the socket's message";
    close(pair[0]);
    close(pair[1]);
}
