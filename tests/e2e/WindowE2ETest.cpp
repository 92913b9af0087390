// The real program in a real window: Xvfb, the velmor binary on the data
// kit, clicks through xdotool and screenshots read from the X server. The screenshot of
// the main menu must match what the same game draws headless.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChosenBattle.h"
#include "Units/Division.h"
#include "Units/Objective.h"
#include "Units/Unit.h"
#include "tests/support/BattleChoice.h"
#include "tests/support/BattleGame.h"
#include "tests/support/CampaignWay.h"
#include "tests/support/GameRun.h"
#include "tests/support/HistoricalBattle.h"
#include "Animate/GameDialog.h"
#include "ui/TournamentDlg.h"
#include "ui/LoadGameDlg.h"
#include "ui/MovieDlg.h"
#include "ui/PictureDlg.h"
#include "core/Random.h"
#include "army/Army.h"
#include "army/FormationList.h"
#include "ui/TacticScreen.h"
#include "Units/Battalion.h"
#include "tests/support/XScreen.h"
#include "tests/support/XvfbServer.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int stdoutFd = -1) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The given variables replace inherited ones of the same name.
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string var = *e;
        bool replaced = false;
        for (const std::string& x : extraEnv)
            replaced = replaced || var.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
        if (!replaced) envStrings.push_back(var);
    }
    for (const std::string& e : extraEnv) envStrings.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits up to `seconds` for the child; its exit status, or -1 when it runs on.
int WaitFor(pid_t pid, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

void Xdo(const std::string& display, const std::string& what) { RunCommand("DISPLAY=" + display + " xdotool " + what); }
void XClick(const std::string& display, CPoint p, int button = 1) {
    Xdo(display, "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " sleep 0.1 click " +
                     std::to_string(button));
}

// A screenshot of the X display as 0x00RRGGBB pixels.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

bool TakeShot(const std::string& display, Shot& shot) {
    return ReadXScreen(display, shot.width, shot.height, shot.pixels);
}

// The share of sampled pixels that differ from `expected` by more than a
// few steps in some channel.
double Mismatch(const Shot& shot, const CPixelSurface& expected) {
    int total = 0, off = 0;
    for (int y = 2; y < expected.GetHeight() && y < shot.height; y += 7) {
        for (int x = 3; x < expected.GetWidth() && x < shot.width; x += 7) {
            uint32_t a = shot.At(x, y), b = expected.GetPixel(x, y);
            auto diff = [&](int s) { return std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)); };
            ++total;
            if (diff(0) > 3 || diff(8) > 3 || diff(16) > 3) ++off;
        }
    }
    return total ? double(off) / total : 1.0;
}

bool WaitForShot(const std::string& display, const CPixelSurface& expected, Shot& shot, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (TakeShot(display, shot) && Mismatch(shot, expected) < 0.01) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Waits for the introduction of a game just started on `display`. The
// publisher's logo before it is cut short with Enter, as a player may: it
// ends the movie, and the introduction takes no notice of it, so a key
// that comes late does no harm.
bool WaitForIntro(const std::string& display, const CPixelSurface& intro, Shot& shot, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (TakeShot(display, shot) && Mismatch(shot, intro) < 0.01) return true;
        Xdo(display, "key Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(folder, ec)) names.insert(e.path().string());
    return names;
}

// What the game draws headless: the introduction, the main menu and the
// closing credits on a 1024 x 768 screen.
struct Expected {
    CPixelSurface intro, menu, closing;
};

Expected DrawHeadless() {
    Expected e;
    CGameRun run;
    if (!run.Start()) return e;
    e.intro = AfxGetScreen();
    run.Click(500, 500);
    e.menu = AfxGetScreen();
    run.View()->ChangeMode(MODE_CLOSING_CREDITS);
    e.closing = AfxGetScreen();
    return e;
}

// Starts the game binary in the folder `work` on `display`, with the
// player's folders `config` and `data`. Under the sanitizers, the X and GL
// libraries keep allocations of their own to the end; leaks of the game's
// own code are found by the headless tests, which run the same code in
// process.
pid_t SpawnGame(const std::string& binary, const std::string& display, const fs::path& work,
                const fs::path& config, const fs::path& data) {
    std::string cwd = fs::current_path().string();
    fs::current_path(work);
    pid_t game = Spawn({binary}, {"DISPLAY=" + display, "XDG_CONFIG_HOME=" + config.string(),
                                  "XDG_DATA_HOME=" + data.string(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11",
                                  "VELMOR_HEADLESS=0", "ASAN_OPTIONS=detect_leaks=0"});
    fs::current_path(cwd);
    return game;
}

}  // namespace

TEST(WindowE2E, TheRealWindowShowsTheMainMenuAndExitEndsTheProgram) {
    std::string binary = std::string(VELMOR_BINARY_DIR) + "/velmor";
    ASSERT_TRUE(fs::exists(binary));
    Expected expected = DrawHeadless();
    ASSERT_FALSE(expected.menu.IsEmpty());

    std::string display;
    pid_t xvfb = StartXvfb(display);
    ASSERT_GT(xvfb, 0);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";

    // The player's folders: the game writes its profile into the data
    // folder and its settings into the configuration folder.
    CScratchFolder config("velmor-e2e-config"), data("velmor-e2e-data");
    // The game runs in a folder of its own that links to the kit, so what it
    // writes can be checked and nothing lands in the shared kit.
    fs::path work = MakeScratchGameFolder();
    ASSERT_FALSE(work.empty());
    std::set<std::string> workBefore = Listing(work);

    pid_t game = SpawnGame(binary, display, work, config.Path(), data.Path());
    ASSERT_GT(game, 0);

    // The waits end as soon as the screen matches; they are long only so
    // that a loaded two-core machine cannot fail the test.
    Shot shot;
    EXPECT_TRUE(WaitForIntro(display, expected.intro, shot, 90)) << "the introduction never appeared";
    RunCommand("DISPLAY=" + display + " xdotool mousemove 500 500 click 1");
    bool menu = WaitForShot(display, expected.menu, shot, 45);
    EXPECT_TRUE(menu) << "the main menu never appeared (mismatch " << Mismatch(shot, expected.menu) << ")";
    // Exit (470, 621), then a click on the closing credits ends the program.
    RunCommand("DISPLAY=" + display + " xdotool mousemove 500 635 click 1");
    EXPECT_TRUE(WaitForShot(display, expected.closing, shot, 45)) << "no closing credits";
    RunCommand("DISPLAY=" + display + " xdotool mousemove 500 500 click 1");
    int status = WaitFor(game, 45);
    if (status < 0) kill(game, SIGKILL), waitpid(game, nullptr, 0);
    EXPECT_EQ(status, 0);

    kill(xvfb, SIGTERM);
    if (WaitFor(xvfb, 5) < 0) kill(xvfb, SIGKILL), waitpid(xvfb, nullptr, 0);

    // Nothing left behind: the working folder gained nothing, the data
    // folder holds only the player profile and the configuration folder
    // only the settings file.
    EXPECT_EQ(Listing(work), workBefore);
    fs::remove_all(work);
    EXPECT_EQ(Listing(data.Path()),
              (std::set<std::string>{data.Name("velmor"), (data.Path() / "velmor" / "Profile.VLM").string()}));
    EXPECT_EQ(Listing(config.Path()),
              (std::set<std::string>{config.Name("velmor"), (config.Path() / "velmor" / "settings").string()}));
}

TEST(WindowE2E, WithoutADisplayTheProgramSaysSoAndFails) {
    std::string binary = std::string(VELMOR_BINARY_DIR) + "/velmor";
    ASSERT_TRUE(fs::exists(binary));
    CScratchFolder user("velmor-e2e-user");
    std::string out = RunCommand("cd '" + KitFolder().string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER" +
                                 " VELMOR_HEADLESS=0 SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" + user.Name("data") +
                                 "' XDG_CONFIG_HOME='" + user.Name("config") + "' timeout 60 '" + binary +
                                 "' 2>&1; echo \"exit $?\"");
    EXPECT_NE(out.find("ERROR: no display could be opened"), std::string::npos) << out;
    EXPECT_NE(out.find("exit 1"), std::string::npos) << out;
}

namespace {
// The game's SDL window as the test runs it: everything goes to the real
// window, but
// - a wait of the game's loop for the window system ends by the test's
//   own time limit (`until`): with no timer of its own running, the loop
//   waits for an event up to a second at a time, and a test that runs the
//   game for a tenth of a second must not idle a whole one;
// - with `skipLogo`, the publisher's logo movie at the start is cut short
//   by a click, as a player may: the tests here are about the screens
//   after it. The click is given while the movie plays, so it never
//   reaches the introduction.
class CTestWindow : public CDisplayBackend {
public:
    explicit CTestWindow(std::unique_ptr<CDisplayBackend> real) : m_real(std::move(real)) {}
    bool IsHeadless() const override { return m_real->IsHeadless(); }
    DisplayMode GetDesktopMode() const override { return m_real->GetDesktopMode(); }
    std::vector<DisplayMode> GetModes() const override { return m_real->GetModes(); }
    bool SetMode(const DisplayMode& mode) override { return m_real->SetMode(mode); }
    void Present(const CPixelSurface& screen, const CRect* rects, int count) override {
        m_real->Present(screen, rects, count);
    }
    void PumpEvents(int timeoutMs) override {
        // Only a limit still ahead shortens the wait: a dialog's own loop
        // that outlasts it waits as it always does.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (until != Clock::time_point() && left > 0 && (timeoutMs < 0 || timeoutMs > left)) timeoutMs = int(left);
        m_real->PumpEvents(timeoutMs);
        if (whileModal && AfxGetModal() && whileModal()) whileModal = nullptr;
        if (skipLogo && dynamic_cast<CMovieDlg*>(AfxGetModal())) {
            CRect r;
            AfxGetModal()->GetWindowRect(&r);
            const CPoint at = r.CenterPoint();
            AfxInputMouseButton(0, true, at.x, at.y);
            AfxInputMouseButton(0, false, at.x, at.y);
            skipLogo = false;
        }
    }
    void SetCursorVisible(bool visible) override { m_real->SetCursorVisible(visible); }
    void SetCursorShape(HCURSOR cursor) override { m_real->SetCursorShape(cursor); }
    bool GetScreenSaverActive() const override { return m_real->GetScreenSaverActive(); }
    void SetScreenSaverActive(bool active) override { m_real->SetScreenSaverActive(active); }

    using Clock = std::chrono::steady_clock;
    Clock::time_point until;
    bool skipLogo = true;
    // Asked at each look while a dialog is modal, until it gives true: the
    // test's part in a dialog the game waits in (the test waits in the
    // game's loop meanwhile).
    std::function<bool()> whileModal;

private:
    std::unique_ptr<CDisplayBackend> m_real;
};
CTestWindow* g_testWindow = nullptr;

// Switches the game's display to an SDL window on the test's X server for
// the scope and puts the environment back afterwards; `ok` when the window
// back end could be made.
struct CWindowOnDisplay {
    explicit CWindowOnDisplay(const std::string& display) {
        const char* old = std::getenv("DISPLAY");
        restore = old ? old : "";
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        std::unique_ptr<CDisplayBackend> window = AfxCreateDefaultBackend();
        ok = window != nullptr;
        if (ok) {
            auto watched = std::make_unique<CTestWindow>(std::move(window));
            g_testWindow = watched.get();
            AfxSetDisplayBackend(std::move(watched));
        }
    }
    ~CWindowOnDisplay() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (restore.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", restore.c_str(), 1);
    }
    bool ok = false;
    std::string restore;
};

// Runs the game's loop for `ms` of real time.
void RunRealTime(CGameRun& run, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    if (g_testWindow && AfxGetDisplayBackend() == g_testWindow) g_testWindow->until = end;
    run.App().RunUntil([&] { return std::chrono::steady_clock::now() >= end; });
    if (g_testWindow && AfxGetDisplayBackend() == g_testWindow) g_testWindow->until = {};
}

// Runs the game's loop in real time until `done` holds, for at most `ms`;
// whether it held.
bool RunRealTimeUntil(CGameRun& run, const std::function<bool()>& done, int ms = 30000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        RunRealTime(run, 50);
    }
    return true;
}

// Writes a screenshot as a PNG for a person to look at (stored, not
// compressed: it is read once).
void SaveShot(const Shot& shot, const std::string& path) {
    auto crc = [](const std::string& bytes) {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    auto chunk = [&](const char* type, const std::string& data) {
        std::string body = std::string(type) + data;
        return be32(uint32_t(data.size())) + body + be32(crc(body));
    };
    std::string raw;
    for (int y = 0; y < shot.height; ++y) {
        raw += '\0';
        for (int x = 0; x < shot.width; ++x) {
            uint32_t p = shot.At(x, y);
            raw += {char(p >> 16), char(p >> 8), char(p)};
        }
    }
    // A zlib stream of stored blocks.
    std::string z = "\x78\x01";
    uint32_t a = 1, b = 0;
    for (unsigned char ch : raw) a = (a + ch) % 65521, b = (b + a) % 65521;
    for (size_t at = 0; at < raw.size(); at += 65535) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        z += char(at + n == raw.size() ? 1 : 0);
        z += {char(n), char(n >> 8), char(~n), char(~n >> 8)};
        z += raw.substr(at, n);
    }
    z += be32((b << 16) | a);
    std::string header = be32(uint32_t(shot.width)) + be32(uint32_t(shot.height)) + std::string("\x08\x02\0\0\0", 5);
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", z) + chunk("IEND", "");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
}
}  // namespace

// The game itself in an SDL window on Xvfb, taken to the deployment screen
// of a kit battle as the battle catalogue leaves it. The window must show
// what the headless game draws. With VELMOR_TACTIC_SHOT set, the screenshot
// is written there as a PNG.
TEST(WindowE2E, TheRealWindowShowsTheDeploymentScreenOfAKitBattle) {
    CPixelSurface expected;
    {
        // The screen seeds its generator from the clock: the window and the
        // headless run deploy the same battle.
        AfxSetWallClock([] { return kFixedWallClock; });
        CGameRun run;
        ASSERT_TRUE(run.Start());
        run.Click(500, 500);
        ASSERT_TRUE(ChooseBattle(*run.View(), CChosenBattle{}));
        run.View()->ChangeMode(MODE_TACTIC);
        ASSERT_EQ(run.View()->GameMode, MODE_TACTIC);
        run.Run(200);
        expected = AfxGetScreen();
    }

    std::string display;
    pid_t xvfb = StartXvfb(display);
    ASSERT_GT(xvfb, 0);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";

    Shot shot;
    bool shown = false;
    {
        CGameRun run;
        // The real display instead of the headless one: the game's SDL
        // window on the Xvfb screen, in real time.
        CWindowOnDisplay window(display);
        ASSERT_TRUE(window.ok);
        ASSERT_TRUE(run.Start());
        auto pump = [&](int ms) { RunRealTime(run, ms); };
        AfxInputMouseButton(0, true, 500, 500);
        AfxInputMouseButton(0, false, 500, 500);
        pump(500);
        ASSERT_EQ(run.View()->GameMode, MODE_MAIN_MENU);
        ASSERT_TRUE(ChooseBattle(*run.View(), CChosenBattle{}));
        run.View()->ChangeMode(MODE_TACTIC);
        for (int i = 0; i < 50 && !shown; ++i) {
            pump(200);
            shown = TakeShot(display, shot) && Mismatch(shot, expected) < 0.01;
        }
        EXPECT_TRUE(shown) << "the window never showed the deployment screen (mismatch " << Mismatch(shot, expected)
                           << ")";
        if (const char* path = std::getenv("VELMOR_TACTIC_SHOT")) SaveShot(shot, path);
        run.Close();
        AfxSetWallClock(nullptr);
    }
    kill(xvfb, SIGTERM);
    if (WaitFor(xvfb, 5) < 0) kill(xvfb, SIGKILL), waitpid(xvfb, nullptr, 0);
}

namespace {
// The middle of the units of both armies that still stand.
CPoint Fighting(COrvaneView& view) {
    long long x = 0, y = 0, n = 0;
    for (POSITION pos = view.BattleUnits.GetHeadPosition(); pos;) {
        const CUnit* u = view.BattleUnits.GetUnit(pos);
        if (u->m_dead || u->m_lost) continue;
        x += u->m_x, y += u->m_y, ++n;
    }
    return n ? CPoint(int(x / n), int(y / n)) : CPoint(1500, 1000);
}

// The game in its SDL window on an Xvfb display of its own, taken into a
// kit battle and run in real time; the window closed and the server ended
// however the test ends.
struct CWindowBattle {
    explicit CWindowBattle(const char* screen = "1024x768x24") : server(screen) {}
    // The server outlives the game that draws on it.
    CXvfbServer server;
    const std::string& display = server.display;
    CGameRun run;
    std::unique_ptr<CWindowOnDisplay> window;
    COrvaneView* view = nullptr;
    // False, with `error` saying why, when the battle could not be shown.
    // With `large` the player's profile asks for the 1280 x 1024 layout.
    bool Start(const CBattleChoice& choice, std::string& error, bool large = false) {
        if (server.pid <= 0 || display.empty()) return error = "Xvfb did not start", false;
        window = std::make_unique<CWindowOnDisplay>(display);
        if (!window->ok) return error = "no window on " + display, false;
        if (large && !ChooseLargeLayout()) return error = "no profile", false;
        // Every run fights the same battle.
        AfxSetWallClock([] { return kFixedWallClock; });
        if (!run.Start()) return error = "the game did not start", false;
        RunRealTime(run, 500);
        view = run.View();
        if (!view) return error = "no view", false;
        if (!ChooseBattle(*view, choice, error)) return false;
        view->ChangeMode(MODE_BATTLE);
        if (view->GameMode != MODE_BATTLE) return error = "no battle", false;
        return true;
    }
    ~CWindowBattle() {
        run.Close();
        AfxSetWallClock(nullptr);
    }
};
}  // namespace

// A battle on "A1M" in the game's SDL window on Xvfb, both armies ordered to
// attack, run in real time with the view following them. The window shows
// the frame the game composed last. With VELMOR_BATTLE_SHOT set, the
// screenshot is written there as a PNG. The player's hurry key (0, typed in
// the window) runs the battle at its fastest: the ticks that eighteen
// seconds give at the usual pace come sooner.
TEST(WindowE2E, TheRealWindowShowsABattleOfA1MInProgress) {
    CWindowBattle game;
    CBattleChoice choice;
    choice.clans[1] = 2;
    choice.divisions = 6;
    choice.frontX[0] = 1300;
    choice.frontX[1] = 1700;
    choice.rowGap = 120;
    std::string error;
    ASSERT_TRUE(game.Start(choice, error)) << error;
    COrvaneView* view = game.view;
    for (int side = 0; side < 2; ++side)
        for (POSITION pos = view->Armies[side]->m_divisions.GetHeadPosition(); pos;) {
            CDivision* d = view->Armies[side]->m_divisions.GetDivision(pos);
            view->QueueTargetOrder(d, new CObjective(2, choice.frontX[1 - side], d->m_y), side, view->BattleTick, 255,
                                   0, 1, 1);
        }
    Xdo(game.display, "key 0");
    ASSERT_TRUE(RunRealTimeUntil(game.run, [&] { return view->FastForward != 0; })) << "the hurry key went unheard";
    // Eighteen seconds at the usual pace of a tick each 125 ms; the view
    // follows the fighting each second's worth.
    const uint32_t start = view->BattleTick, ticks = 18 * 8;
    for (uint32_t next = start + 8; next <= start + ticks; next += 8) {
        ASSERT_TRUE(RunRealTimeUntil(game.run, [&] { return view->BattleTick >= next || view->GameMode != MODE_BATTLE; }, 60000))
            << "the battle stalled at tick " << view->BattleTick;
        ASSERT_EQ(view->GameMode, MODE_BATTLE);
        const CPoint centre = Fighting(*view);
        view->ScrollBattleTo(centre.x, centre.y);
    }
    ASSERT_EQ(view->GameMode, MODE_BATTLE);
    EXPECT_GT(view->BattleTick, 20u);
    RunRealTime(game.run, 200);
    Shot shot;
    ASSERT_TRUE(TakeShot(game.display, shot));
    EXPECT_LT(Mismatch(shot, AfxGetScreen()), 0.05);
    if (const char* path = std::getenv("VELMOR_BATTLE_SHOT")) SaveShot(shot, path);
}

namespace {
// The share of sampled pixels inside `r` that differ between two pictures
// by more than a few steps in some channel.
template <typename Picture>
double MismatchIn(const Shot& shot, const Picture& other, const CRect& r) {
    int total = 0, off = 0;
    for (int y = r.top + 1; y < r.bottom && y < shot.height; y += 5) {
        for (int x = r.left + 2; x < r.right && x < shot.width; x += 5) {
            uint32_t a = shot.At(x, y), b = other(x, y);
            auto diff = [&](int s) { return std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)); };
            ++total;
            if (diff(0) > 3 || diff(8) > 3 || diff(16) > 3) ++off;
        }
    }
    return total ? double(off) / total : 1.0;
}
double MismatchIn(const Shot& shot, const CPixelSurface& expected, const CRect& r) {
    return MismatchIn(shot, [&](int x, int y) { return expected.GetPixel(x, y); }, r);
}

// Waits until the part `r` of the screen matches `expected` to within
// `tolerance`.
bool WaitForPart(const std::string& display, const CPixelSurface& expected, const CRect& r, double tolerance,
                 Shot& shot, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (TakeShot(display, shot) && MismatchIn(shot, expected, r) < tolerance) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Waits until the part `r` of the screen differs from `from` in at least
// `share` of its samples and then holds still from one look to the next
// (a dialog drawn whole, with the game waiting in it).
bool WaitForChange(const std::string& display, const Shot& from, const CRect& r, double share, Shot& shot,
                   double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Shot last;
    while (std::chrono::steady_clock::now() < end) {
        if (TakeShot(display, shot)) {
            const bool changed = MismatchIn(shot, [&](int x, int y) { return from.At(x, y); }, r) >= share;
            if (changed && !last.pixels.empty() && MismatchIn(shot, [&](int x, int y) { return last.At(x, y); }, r) == 0)
                return true;
            last = changed ? shot : Shot();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}


// The historical battle as the headless game plays it: the screens to
// expect and the points to click.
struct CReferencePlay {
    CPixelSurface menu, sbttl, deployment, placed, battle, question, results;
    CHistoricalBattleWay way;
    CPoint retreat, yes, resultsOk;
    CRect questionRect;
    bool ok = false;
};

// With `toResults` false it stops once the battle shows (`ok` then says
// it did), for a test that goes no further.
CReferencePlay PlayHeadless(bool toResults = true) {
    CReferencePlay p;
    CGameRun run;
    if (!run.Start()) return p;
    COrvaneView* view = run.View();
    if (!p.way.ToMenu(run)) return p;
    p.sbttl = AfxGetScreen();
    if (!p.way.ToDeployment(run)) return p;
    p.deployment = AfxGetScreen();
    if (!p.way.PlaceCommander(run)) return p;
    p.placed = AfxGetScreen();
    if (!p.way.StartBattle(run)) return p;
    p.battle = AfxGetScreen();
    if (!toResults) return p.ok = true, p;
    p.retreat = view->GetButtons().FindById(32)->GetRect().CenterPoint();
    // The question, answered yes by its button.
    run.Display().After(300, [&] {
        auto* dlg = dynamic_cast<CGameDialog*>(CWnd::GetCapture());
        if (!dlg) return;
        CRect r;
        dlg->GetWindowRect(&r);
        p.question = AfxGetScreen();
        p.questionRect = r;
        p.yes = r.TopLeft() + dlg->GetButtons().FindById(1)->GetRect().CenterPoint();
        AfxInputMouseButton(0, true, p.yes.x, p.yes.y);
        AfxInputMouseButton(0, false, p.yes.x, p.yes.y);
    });
    run.Click(p.retreat.x, p.retreat.y);
    for (int s = 0; s < 120 && view->GameMode == MODE_BATTLE; ++s) run.Run(1000);
    if (view->GameMode != MODE_AFTER_BATTLE) return p;
    p.results = AfxGetScreen();
    p.resultsOk = view->GetButtons().FindById(1)->GetRect().CenterPoint();
    p.ok = true;
    return p;
}

// The player "Ann" of the Velmor, as the headless play has her, in the
// profile of the data folder `data`; false when it cannot be written.
bool WriteAnnsProfile(const fs::path& data) {
    CPlayerRoster roster;
    roster.Players[0].Name = "Ann";
    roster.Players[0].Clan = 1;
    roster.CurrentPlayer = 0;
    fs::create_directories(data / "velmor");
    CFile file;
    if (!file.Open((data / "velmor" / "Profile.VLM").string().c_str(), CFile::modeCreate | CFile::modeWrite))
        return false;
    CArchive ar(&file, CArchive::store);
    roster.Serialize(ar);
    ar.Close();
    file.Close();
    return true;
}

// The way of the headless play, through the real window: the introduction,
// the menu, the map, the deployment with the commander dragged into his
// slot, OK. True once the battle shows.
bool PlayIntoTheBattle(const std::string& display, const Expected& expected, const CReferencePlay& ref, Shot& shot) {
    bool ok = WaitForIntro(display, expected.intro, shot, 90);
    EXPECT_TRUE(ok) << "the introduction never appeared";
    XClick(display, CPoint(500, 500));
    ok = ok && WaitForShot(display, expected.menu, shot, 45);
    EXPECT_TRUE(ok) << "no main menu";
    XClick(display, ref.way.menuButton);
    ok = ok && WaitForShot(display, ref.sbttl, shot, 45);
    EXPECT_TRUE(ok) << "no map of the historical battles (mismatch " << Mismatch(shot, ref.sbttl) << ")";
    XClick(display, ref.way.spotCentre);
    // The deployment's enemy depends on the clock: the list of generals
    // and the buttons below the map are compared.
    const CRect list(0, 470, 1024, 768);
    ok = ok && WaitForPart(display, ref.deployment, list, 0.1, shot, 45);
    EXPECT_TRUE(ok) << "no deployment (mismatch " << MismatchIn(shot, ref.deployment, list) << ")";
    auto at = [](CPoint p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
    Xdo(display, "mousemove " + at(ref.way.commander) + " sleep 0.2 mousedown 1 sleep 0.2 mousemove " +
                     at(CPoint((ref.way.commander.x + ref.way.firstSlot.x) / 2, (ref.way.commander.y + ref.way.firstSlot.y) / 2)) + " sleep 0.2 mousemove " + at(ref.way.firstSlot) +
                     " sleep 0.2 mouseup 1");
    // The commander in his slot, then OK.
    ok = ok && WaitForPart(display, ref.placed, list, 0.1, shot, 45);
    EXPECT_TRUE(ok) << "the commander was not placed (mismatch " << MismatchIn(shot, ref.placed, list) << ")";
    XClick(display, ref.way.ok);
    // The battle: its panel at the bottom, the army's buttons and the
    // portrait of the one division.
    const CRect panel(0, 650, 1024, 768);
    ok = ok && WaitForPart(display, ref.battle, panel, 0.2, shot, 60);
    EXPECT_TRUE(ok) << "no battle (mismatch " << MismatchIn(shot, ref.battle, panel) << ")";
    return ok;
}
}  // namespace

// The real program under Xvfb, played with xdotool: the main menu's
// "Historical Battle", a spot of the map, the commander dragged into the
// first slot, OK; in the battle the army's retreat, answered yes, ends it;
// the results, OK, the map again;
// Cancel, Exit and a click end the program with status 0. Each screen is
// checked by its pixels against the same play headless.
TEST(WindowE2E, TheRealProgramPlaysAHistoricalBattleFromTheMenuToTheResultsAndBack) {
    std::string binary = std::string(VELMOR_BINARY_DIR) + "/velmor";
    ASSERT_TRUE(fs::exists(binary));
    Expected expected = DrawHeadless();
    CReferencePlay ref = PlayHeadless();
    ASSERT_TRUE(ref.ok) << "the headless play did not reach the results";

    std::string display;
    pid_t xvfb = StartXvfb(display);
    ASSERT_GT(xvfb, 0);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    CScratchFolder config("velmor-e2e-config"), data("velmor-e2e-data");
    ASSERT_TRUE(WriteAnnsProfile(data.Path()));
    fs::path work = MakeScratchGameFolder();
    ASSERT_FALSE(work.empty());
    pid_t game = SpawnGame(binary, display, work, config.Path(), data.Path());
    ASSERT_GT(game, 0);
    const CRect whole(0, 0, 1024, 768);
    Shot shot;
    auto finish = [&] {
        int status = WaitFor(game, 45);
        if (status < 0) kill(game, SIGKILL), waitpid(game, nullptr, 0);
        kill(xvfb, SIGTERM);
        if (WaitFor(xvfb, 5) < 0) kill(xvfb, SIGKILL), waitpid(xvfb, nullptr, 0);
        fs::remove_all(work);
        return status;
    };

    bool ok = PlayIntoTheBattle(display, expected, ref, shot);

    if (ok) {
        // The retreat, answered yes by its button.
        XClick(display, ref.retreat);
        ok = WaitForPart(display, ref.question, ref.questionRect, 0.05, shot, 45);
        EXPECT_TRUE(ok) << "no question (mismatch " << MismatchIn(shot, ref.question, ref.questionRect) << ")";
        XClick(display, ref.yes);
        const CRect heading(0, 0, 1024, 120);
        ok = WaitForPart(display, ref.results, heading, 0.1, shot, 60);
        EXPECT_TRUE(ok) << "no results (mismatch " << MismatchIn(shot, ref.results, heading) << ")";
        XClick(display, ref.resultsOk);
        // The map above the bottom panel's place.
        const CRect map(0, 0, 1024, 630);
        ok = ok && WaitForPart(display, ref.sbttl, map, 0.02, shot, 45);
        if (const char* path = std::getenv("VELMOR_FLOW_SHOT")) SaveShot(shot, path);
        EXPECT_TRUE(ok) << "not back on the map (mismatch " << MismatchIn(shot, ref.sbttl, map) << ")";
    }
    // Cancel, Exit, and a click on the closing credits.
    XClick(display, CPoint(806 + 60, 722 + 16));
    ok = ok && WaitForShot(display, expected.menu, shot, 45);
    XClick(display, CPoint(500, 635));
    ok = ok && WaitForShot(display, expected.closing, shot, 45);
    XClick(display, CPoint(500, 500));
    EXPECT_EQ(finish(), 0);
}

// A battle on "A1M" in the game's SDL window on Xvfb, commanded with
// xdotool as a player would: a click on a division's marker in the panel
// brings the division into view and selects it, a right click opens its
// panel, Move and a click on the field send it there. The division takes
// the move and sets off towards the point; the window shows what the game
// drew. With VELMOR_COMMAND_SHOT set, the screenshot is written there as a
// PNG.
TEST(WindowE2E, XdotoolClicksSelectADivisionAndMoveIt) {
    CWindowBattle game;
    std::string error;
    ASSERT_TRUE(game.Start(CBattleChoice{}, error)) << error;
    COrvaneView* view = game.view;
    const std::string& display = game.display;
    auto pump = [&](int ms) { RunRealTime(game.run, ms); };
    pump(500);
    CDivision* d = view->Armies[0]->m_divisions.FindByID(2, 0, 0);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(view->DivisionSlots[2].PortraitIcon, nullptr);
    // The battle opens on the player's army: the view goes away first.
    EXPECT_TRUE(view->m_rcVisible.PtInRect(CPoint(d->m_x, d->m_y))) << "the battle opens away from the army";
    view->ScrollBattleTo(2500, 1000);
    ASSERT_FALSE(view->m_rcVisible.PtInRect(CPoint(d->m_x, d->m_y)));
    const CPoint marker = view->DivisionSlots[2].PortraitIcon->GetRect().CenterPoint() + view->m_frameOffset;

    // Each click is judged once the game has taken it (or after long
    // enough that it never will).
    auto until = [&](const std::function<bool()>& done) { RunRealTimeUntil(game.run, done, 20000); };
    XClick(display, marker);
    until([&] { return view->SelectedDivisions.GetCount() > 0; });
    pump(100);
    ASSERT_EQ(view->SelectedDivisions.GetCount(), 1);
    EXPECT_EQ(view->SelectedDivisions.GetAt(0), d);
    EXPECT_TRUE(view->m_rcVisible.PtInRect(CPoint(d->m_x, d->m_y))) << "the division is not in view";

    XClick(display, marker, 3);
    until([&] { return view->PanelDivision == 2; });
    ASSERT_EQ(view->PanelDivision, 2) << "no panel";
    CCommandButton* move = view->GetButtons().FindById(9);
    ASSERT_TRUE(move && move->m_bEnabled);
    XClick(display, move->GetRect().CenterPoint());
    until([&] { return view->CommandPending == 1; });
    ASSERT_EQ(view->CommandPending, 1);

    const CPoint target(d->m_x + 300, d->m_y - 40);
    CPoint at = target;
    view->FieldToScreen(at);
    ASSERT_TRUE(view->m_rcFieldArea.PtInRect(at));
    const CPoint from = UnitsCentre(d);
    // The first click closes the division's panel, the second gives the
    // move its point.
    XClick(display, at);
    // Not so soon after that the two make a double click.
    pump(300);
    EXPECT_EQ(view->OverlayFlags, 0);
    XClick(display, at);
    until([&] { return view->CommandPending == 0; });
    EXPECT_EQ(view->CommandPending, 0);
    EXPECT_EQ(d->m_order.m_type, ORDER_MOVE);
    EXPECT_EQ(d->m_order.GetPoint(), target) << "the division holds no move to the clicked point";
    // The battle keeps the real clock, and a loaded machine runs fewer
    // ticks a second: the march is judged after the ticks eight seconds
    // give at the usual pace, however long they take here, hurried by the
    // player's key (0). Men on foot cover about a pixel a tick.
    const uint32_t clicked = view->BattleTick;
    Xdo(display, "key 0");
    RunRealTimeUntil(game.run, [&] { return view->BattleTick >= clicked + 70; }, 40000);
    auto distance = [&](CPoint p) { return std::hypot(double(p.x - target.x), double(p.y - target.y)); };
    EXPECT_LT(distance(UnitsCentre(d)), distance(from) - 40) << "the division did not set off";

    pump(200);
    Shot shot;
    ASSERT_TRUE(TakeShot(display, shot));
    EXPECT_LT(Mismatch(shot, AfxGetScreen()), 0.05);
    if (const char* path = std::getenv("VELMOR_COMMAND_SHOT")) SaveShot(shot, path);
}

// The deployment screen's sixteen presets and the results screen of a kit
// battle in the game's SDL window on Xvfb, in both layouts: the window shows
// each as the game drew it. With VELMOR_SCREEN_SHOTS set to a folder, each
// screenshot is written there as a PNG: "tactic-<width>-<formation>.png",
// "results-<width>.png", "results-hover-<width>.png" and, with the
// commander's result standing in for four battalions,
// "results-table-<width>.png".
TEST(WindowE2E, TheRealWindowShowsEachPresetAndTheResultsInBothLayouts) {
    const char* folder = std::getenv("VELMOR_SCREEN_SHOTS");
    for (const DisplayMode mode : {DisplayMode{1024, 768, 32}, DisplayMode{1280, 1024, 32}}) {
        SCOPED_TRACE(mode.width);
        std::string display;
        pid_t xvfb = StartXvfb(display, std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x24");
        ASSERT_GT(xvfb, 0);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        {
            CGameRun run(mode);
            CWindowOnDisplay window(display);
            ASSERT_TRUE(window.ok);
            AfxSetWallClock([] { return kFixedWallClock; });
            if (mode.width == 1280) {
                ASSERT_TRUE(ChooseLargeLayout());
            }
            ASSERT_TRUE(run.Start());
            auto pump = [&](int ms) { RunRealTime(run, ms); };
            AfxInputMouseButton(0, true, 500, 500);
            AfxInputMouseButton(0, false, 500, 500);
            pump(500);
            COrvaneView* view = run.View();
            ASSERT_EQ(view->GetScreenWidth(), mode.width);
            ASSERT_TRUE(ChooseBattle(*view, CChosenBattle{}));
            view->ChangeMode(MODE_TACTIC);
            ASSERT_EQ(view->GameMode, MODE_TACTIC);
            // The commander and two generals placed, so that the map shows
            // their symbols among the soldiers.
            CTacticState& t = view->GetTacticState();
            ASSERT_GE(t.pageGenerals.size(), 2u);
            view->AssignDivisionSlots(t.commanderId, 0, TRUE);
            view->AssignDivisionSlots(t.pageGenerals[0], 1, TRUE);
            view->AssignDivisionSlots(t.pageGenerals[1], 2, TRUE);
            Shot shot;
            auto shown = [&](const std::string& name) {
                bool same = false;
                for (int i = 0; i < 30 && !same; ++i) {
                    pump(100);
                    same = TakeShot(display, shot) && Mismatch(shot, AfxGetScreen()) < 0.01;
                }
                if (folder) SaveShot(shot, std::string(folder) + "/" + name + ".png");
                return same;
            };
            for (int preset : ArmyFormationID::kPresets) {
                for (int i = 0; i < 60 && t.armyFormationId != preset; ++i) view->DeployDivisions(FALSE, FALSE, TRUE);
                ASSERT_EQ(t.armyFormationId, preset);
                view->ShowFormationPicture(FALSE);
                view->Render();
                EXPECT_TRUE(shown("tactic-" + std::to_string(mode.width) + "-" + std::to_string(preset)))
                    << "formation " << preset << " (mismatch " << Mismatch(shot, AfxGetScreen()) << ")";
            }

            const CPoint ok = view->GetButtons().FindById(kTacticOK)->GetRect().CenterPoint();
            AfxInputMouseButton(0, true, ok.x, ok.y);
            AfxInputMouseButton(0, false, ok.x, ok.y);
            pump(300);
            ASSERT_EQ(view->GameMode, MODE_BATTLE);
            // The third division falls to the last man.
            CDivision* lost = view->Armies[view->LocalSide]->GetDivision(2, FALSE);
            ASSERT_NE(lost, nullptr);
            for (POSITION bp = lost->m_battalions.GetHeadPosition(); bp;) {
                CBattalion* b = lost->m_battalions.GetBattalion(bp);
                for (POSITION up = b->m_units.GetHeadPosition(); up;) b->m_units.GetUnit(up)->m_dead = 1;
            }
            view->ChangeMode(MODE_AFTER_BATTLE);
            ASSERT_EQ(view->GameMode, MODE_AFTER_BATTLE);
            EXPECT_TRUE(shown("results-" + std::to_string(mode.width))) << Mismatch(shot, AfxGetScreen());
            const CPoint commander = view->GetIcons().FindById(400)->GetRect().CenterPoint();
            AfxInputMouseMove(commander.x, commander.y);
            pump(200);
            EXPECT_EQ(view->ResultsHover, 0);
            EXPECT_TRUE(shown("results-hover-" + std::to_string(mode.width))) << Mismatch(shot, AfxGetScreen());
            // The whole table: the commander's result stands in for a
            // division of four battalions, the last two with men lost and
            // fled, the last lost whole.
            CSideResultEntry* entry = view->SideResults[view->LocalSide].slots[0];
            ASSERT_NE(entry, nullptr);
            view->ClearResultsHighlight(0);
            for (int b = 1; b < 4; ++b) {
                entry->battalion[b] = entry->battalion[0];
                entry->battalion[b].kind = b;
                entry->battalion[b].runs[0] = 9 - 3 * (b - 1);
                entry->battalion[b].runs[1] = b - 1;
                entry->battalion[b].runs[2] = 2 * (b - 1);
            }
            entry->battalion[3].lost = 1;
            entry->battalions = 4;
            view->ShowResultsDivisionDetail(0);
            EXPECT_TRUE(shown("results-table-" + std::to_string(mode.width))) << Mismatch(shot, AfxGetScreen());
            run.Close();
            AfxSetWallClock(nullptr);
        }
        kill(xvfb, SIGTERM);
        if (WaitFor(xvfb, 5) < 0) kill(xvfb, SIGKILL), waitpid(xvfb, nullptr, 0);
    }
}

namespace {
// The processor time (user and system, in seconds) a process has used.
double ProcessorSeconds(pid_t pid) {
    std::string stat = RunCommand("cat /proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::vector<std::string> fields;
    std::string field;
    for (char c : stat.substr(close + 2) + " ") {
        if (c != ' ') field += c;
        else fields.push_back(field), field.clear();
    }
    // After the name: state is field 3, utime 14 and stime 15.
    if (fields.size() < 13) return -1;
    return double(std::stoll(fields[11]) + std::stoll(fields[12])) / double(sysconf(_SC_CLK_TCK));
}
}  // namespace

// The real program under Xvfb with a modal dialog waiting in a battle (the
// options' Graphics page): the wait sleeps, and SIGTERM ends the program
// cleanly, with status 0.
TEST(WindowE2E, AWaitingDialogInABattleSleepsAndSigtermEndsTheGame) {
    std::string binary = std::string(VELMOR_BINARY_DIR) + "/velmor";
    ASSERT_TRUE(fs::exists(binary));
    Expected expected = DrawHeadless();
    CReferencePlay ref = PlayHeadless(false);
    ASSERT_TRUE(ref.ok) << "the headless play did not reach the battle";
    // Where the options' Graphics button stands on the screen: the dialog
    // is centred on the screen on every one.
    CPoint graphics(-1, -1);
    CRect dialogRect;
    {
        CGameRun run;
        ASSERT_TRUE(run.Start());
        run.Click(500, 500);
        run.Display().After(300, [&] {
            auto* options = dynamic_cast<CGameDialog*>(CWnd::GetCapture());
            if (!options) return;
            CRect r;
            options->GetWindowRect(&r);
            dialogRect = r;
            graphics = options->GetButtons().FindById(1)->GetRect().CenterPoint() + r.TopLeft();
            options->EndDialog(2);
        });
        run.Display().After(1, [] { AfxInputKey(VK_ESCAPE, true), AfxInputKey(VK_ESCAPE, false); });
        run.Run(1000);
    }
    ASSERT_GE(graphics.x, 0) << "the options did not open headless";

    std::string display;
    pid_t xvfb = StartXvfb(display);
    ASSERT_GT(xvfb, 0);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    CScratchFolder config("velmor-e2e-config"), data("velmor-e2e-data");
    ASSERT_TRUE(WriteAnnsProfile(data.Path()));
    fs::path work = MakeScratchGameFolder();
    ASSERT_FALSE(work.empty());
    pid_t game = SpawnGame(binary, display, work, config.Path(), data.Path());
    ASSERT_GT(game, 0);

    Shot shot;
    if (PlayIntoTheBattle(display, expected, ref, shot)) {
        // Each step waits for the window to show its dialog: the part of
        // the screen where it stands changed and then still.
        Shot battle = shot, options;
        Xdo(display, "key Escape");
        EXPECT_TRUE(WaitForChange(display, battle, dialogRect, 0.3, options, 45)) << "no options";
        XClick(display, graphics);
        EXPECT_TRUE(WaitForChange(display, options, dialogRect, 0.05, shot, 45)) << "no graphics page";
        // Three seconds of waiting cost a small part of one processor.
        const double before = ProcessorSeconds(game);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double used = ProcessorSeconds(game) - before;
        EXPECT_GE(before, 0);
        EXPECT_LT(used, 0.6) << "the waiting dialog spins the processor: " << used << " s";
    }

    kill(game, SIGTERM);
    int status = WaitFor(game, 30);
    if (status < 0) kill(game, SIGKILL), waitpid(game, nullptr, 0);
    EXPECT_EQ(status, 0) << "SIGTERM under the dialog did not end the game cleanly";

    kill(xvfb, SIGTERM);
    if (WaitFor(xvfb, 5) < 0) kill(xvfb, SIGKILL), waitpid(xvfb, nullptr, 0);
    fs::remove_all(work);
}

namespace {
// Clicks the next picture dialogs the game shows at `points`, one each,
// from the game's own loop (the game waits in them) once each has shown
// for half a second. With `shot`, the first is photographed before its
// click (`taken` says whether it was). A picture still up two seconds
// after its click (or one at the same place in memory as the one before,
// which cannot be told from it) is clicked again at the next point.
void ClickPictures(const std::string& display, std::vector<CPoint> points, Shot* shot = nullptr,
                   bool* taken = nullptr) {
    using Clock = std::chrono::steady_clock;
    struct State {
        std::vector<CPoint> points;
        size_t next = 0;
        const CWnd* seen = nullptr;
        const CWnd* clicked = nullptr;
        Clock::time_point seenAt, clickedAt;
    };
    auto state = std::make_shared<State>();
    state->points = std::move(points);
    if (taken) *taken = false;
    g_testWindow->whileModal = [display, state, shot, taken] {
        const CWnd* picture = dynamic_cast<CPictureDlg*>(CWnd::GetCapture());
        const auto now = Clock::now();
        if (!picture) {
            state->seen = state->clicked = nullptr;
            return false;
        }
        if (picture != state->seen) state->seen = picture, state->seenAt = now;
        if (now - state->seenAt < std::chrono::milliseconds(500)) return false;
        if (picture == state->clicked && now - state->clickedAt < std::chrono::seconds(2)) return false;
        if (shot && state->next == 0) *taken = TakeShot(display, *shot);
        XClick(display, state->points[state->next]);
        state->clicked = picture;
        state->clickedAt = now;
        return ++state->next == state->points.size();
    };
}

// The road into a campaign as the headless game plays it: the clicks, in
// order, and what each one is.
std::vector<CCampaignWay::Click> PlayCampaignHeadless() {
    AfxSetWallClock([] { return kFixedWallClock; });
    CGameRun run;
    std::vector<CCampaignWay::Click> clicks;
    if (run.Start()) {
        CCampaignWay way(run);
        if (way.ToSetting() && way.ToWorldMap() && way.SettleMap()) {
            const CPoint logo = run.View()->GetIcons().FindById(4)->GetRect().CenterPoint();
            way.ClickAt(logo, "logo");
            way.ClickAt(logo, "logo");
            // Years of rest until the campaign tells a story.
            for (int year = 0; year < 6 && way.events.empty() && way.questions.empty(); ++year) {
                way.Rest();
                if (!way.SettleMap() || run.View()->GameMode != MODE_WORLD_MAP) return clicks;
            }
            if (way.ToDeployment()) clicks = way.clicks;
        }
    }
    AfxSetWallClock(nullptr);
    return clicks;
}
}  // namespace

// The same road in the game's SDL window on Xvfb, clicked with xdotool: the
// main menu's "New Campaign", a campaign and a level, OK, the title, the
// world map's introduction and story events, the Velmor's panel opened and
// closed, the helmet, the battle's picture and the deployment. The window
// shows what the game drew at every step. With VELMOR_CAMPAIGN_SHOTS set to
// a folder, the setting screen, the stage's introduction, a story
// event, the clan panel and the battle's picture are written there as PNGs.
// Between the panel and the helmet the player rests until a story comes.
// Then the battle is fought (the enemy leaves the field), its results lead
// back to the map, and the autosave is loaded from the menu's "Load
// Campaign"; their screens are written there too.
TEST(WindowE2E, XdotoolClicksPlayANewCampaignsFirstBattleBackToTheMapAndLoadItsAutosave) {
    const std::vector<CCampaignWay::Click> clicks = PlayCampaignHeadless();
    ASSERT_FALSE(clicks.empty()) << "the headless game did not reach the deployment";
    CXvfbServer server;
    ASSERT_GT(server.pid, 0);
    const std::string& display = server.display;
    ASSERT_FALSE(display.empty());
    AfxSetWallClock([] { return kFixedWallClock; });
    CGameRun run;
    CWindowOnDisplay window(display);
    ASSERT_TRUE(window.ok);
    ASSERT_TRUE(run.Start());
    COrvaneView* view = run.View();
    auto pump = [&](int ms) { RunRealTime(run, ms); };
    pump(1500);
    const char* shots = std::getenv("VELMOR_CAMPAIGN_SHOTS");
    auto save = [&](const Shot& shot, const char* name) {
        if (shots) SaveShot(shot, std::string(shots) + "/" + name + ".png");
    };
    auto at = [](CPoint p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
    Shot picture;
    bool pictureTaken = false;
    std::set<std::string> saved;
    for (size_t i = 0; i < clicks.size(); ++i) {
        const CCampaignWay::Click& c = clicks[i];
        if (c.onPicture) continue;  // clicked in the background, below
        // The pictures this click brings up are modal: the game waits in
        // them, and they are clicked from its loop as each shows. The
        // battle's picture is photographed first.
        std::vector<CPoint> ahead;
        for (size_t k = i + 1; k < clicks.size() && clicks[k].onPicture; ++k) ahead.push_back(clicks[k].at);
        if (!ahead.empty())
            ClickPictures(display, ahead, c.what == "helmet" ? &picture : nullptr, &pictureTaken);
        // A picture the headless game had let slide into place is let
        // slide here too: the click then takes it down.
        if ((c.what == "event" || c.what == "intro") && !c.sliding) {
            for (int t = 0; t < 200; ++t) {
                const bool settled = c.what == "event" ? !view->Channels[0].Active : view->stageIntroSettled != 0;
                if (settled) break;
                pump(100);
            }
            Shot shot;
            if (c.what == "event" && !saved.count("story-event") && TakeShot(display, shot)) {
                save(shot, "story-event");
                saved.insert("story-event");
            }
        }
        XClick(display, c.at);
        pump(c.what == "title" || c.what == "ok" ? 1500 : 300);
        // What the window shows is what the game drew.
        Shot shot;
        bool same = false;
        for (int t = 0; t < 20 && !same; ++t) {
            pump(100);
            same = TakeShot(display, shot) && Mismatch(shot, AfxGetScreen()) < 0.05;
        }
        if (std::getenv("VELMOR_TRACE_CLICKS"))
            std::printf("click %zu %s%s at %d,%d: mode %d event %d/%d/%d intro %d result %d\n", i, c.what.c_str(), c.sliding ? " sliding" : "", c.at.x,
                        c.at.y, view->GameMode, view->currentEvent.eventNumber, int(view->currentEvent.asksChoice), int(view->Channels[0].Active), view->stageIntro, view->eventResultShown);
        EXPECT_TRUE(same) << "click " << i << " (" << c.what << "): the window differs from the game (mismatch "
                          << Mismatch(shot, AfxGetScreen()) << ")";
        const char* name = nullptr;
        if (c.what == "new campaign") name = "setting";
        else if (c.what == "intro" && view->stageIntro != 0) name = "stage-intro";
        else if (c.what == "logo" && view->clanInfoClan != 14) name = "clan-panel";
        if (name && saved.insert(name).second) save(shot, name);
    }
    EXPECT_EQ(view->GameMode, MODE_TACTIC) << "no deployment";
    EXPECT_EQ(view->PlayKind, 2);
    EXPECT_TRUE(pictureTaken) << "no screenshot of the battle's picture";
    if (pictureTaken) save(picture, "battle-picture");
    // The window shows what the game drew; false after 2 s when it never
    // does.
    auto shows = [&](Shot& shot) {
        for (int t = 0; t < 20; ++t) {
            pump(100);
            if (TakeShot(display, shot) && Mismatch(shot, AfxGetScreen()) < 0.05) return true;
        }
        return false;
    };
    auto waitFor = [&](int mode) {
        for (int t = 0; t < 150 && (view->GameMode != mode || view->PopupOpen); ++t) pump(100);
        return view->GameMode == mode;
    };
    if (view->GameMode == MODE_TACTIC) {
        // The campaign's battle: the commander dragged into the first
        // slot, OK; the enemy leaving the field ends it.
        CTacticState& t = view->GetTacticState();
        CIcon* portrait = view->GetIcons().FindById(kPortraitIconBase + t.commanderId);
        ASSERT_NE(portrait, nullptr);
        const CPoint commander = portrait->GetRect().CenterPoint(), slot = t.slotRects[0].CenterPoint();
        Xdo(display, "mousemove " + at(commander) + " sleep 0.2 mousedown 1 sleep 0.2 mousemove " +
                         at(CPoint((commander.x + slot.x) / 2, (commander.y + slot.y) / 2)) + " sleep 0.2 mousemove " +
                         at(slot) + " sleep 0.2 mouseup 1");
        RunRealTimeUntil(run, [&] { return t.slotGenerals[0] == t.commanderId; }, 20000);
        EXPECT_EQ(t.slotGenerals[0], t.commanderId);
        XClick(display, view->GetButtons().FindById(kTacticOK)->GetRect().CenterPoint());
        ASSERT_TRUE(waitFor(MODE_BATTLE)) << "no battle";
        const int fought = int(view->GetDocument()->m_campaign.m_lstHistory.GetCount());
        view->Armies[view->OtherSide]->m_active = 0;
        ASSERT_TRUE(waitFor(MODE_AFTER_BATTLE)) << "no results";
        Shot results;
        EXPECT_TRUE(shows(results)) << "the results differ from the game";
        save(results, "campaign-results");
        // OK: the battle's outcome picture over the map (its click is sent
        // ahead), then the map.
        GameSrand(4242);
        ClickPictures(display, {CPoint(512, 384)});
        XClick(display, view->GetButtons().FindById(1)->GetRect().CenterPoint());
        EXPECT_TRUE(waitFor(MODE_WORLD_MAP)) << "not back on the world map (mode " << view->GameMode << ")";
        EXPECT_EQ(int(view->GetDocument()->m_campaign.m_lstHistory.GetCount()), fought + 1);
        Shot map;
        EXPECT_TRUE(shows(map)) << "the map differs from the game";
        save(map, "campaign-map-after-battle");
    }

    // The autosave the rests wrote, loaded from the menu's "Load Campaign":
    // the load dialog's first slot and OK, clicked ahead from the
    // background while the dialog waits.
    COrvaneDoc& doc = *view->GetDocument();
    std::ifstream autosave(run.SavedDataFolder() / "Autosave.sav", std::ios::binary);
    const std::string autosaved((std::istreambuf_iterator<char>(autosave)), std::istreambuf_iterator<char>());
    ASSERT_GT(autosaved.size(), 12u);
    view->ChangeMode(MODE_MAIN_MENU);
    pump(500);
    CLoadGameDlg probe(doc.GetPicturesPath(), doc.GetSavedDataPath(), 24, nullptr);
    ASSERT_TRUE(probe.InitButtons());
    const CPoint corner((1024 - probe.GetBackground().PictureWidth()) / 2, (768 - probe.GetBackground().PictureHeight()) / 2);
    const CPoint first = probe.GetButtons().FindById(1)->GetRect().CenterPoint() + corner;
    const CPoint ok = probe.GetButtons().FindById(CLoadGameDlg::kOkButton)->GetRect().CenterPoint() + corner;
    // The dialog photographed once it has shown a while, then its first
    // slot clicked, and OK a while later.
    Shot dialog;
    bool dialogTaken = false;
    {
        auto seen = std::make_shared<std::chrono::steady_clock::time_point>();
        auto step = std::make_shared<int>(0);
        g_testWindow->whileModal = [&display, &dialog, &dialogTaken, first, ok, seen, step] {
            if (!dynamic_cast<CLoadGameDlg*>(AfxGetModal())) return false;
            const auto now = std::chrono::steady_clock::now();
            if (*seen == std::chrono::steady_clock::time_point()) *seen = now;
            if (now - *seen < std::chrono::milliseconds(500 * (1 + *step))) return false;
            if (*step == 0) {
                dialogTaken = TakeShot(display, dialog);
                XClick(display, first);
            } else {
                XClick(display, ok);
            }
            return ++*step == 2;
        };
    }
    XClick(display, view->GetButtons().FindById(4)->GetRect().CenterPoint());
    EXPECT_TRUE(waitFor(MODE_WORLD_MAP)) << "the saved game did not open";
    EXPECT_EQ(view->PlayKind, 2);
    EXPECT_TRUE(doc.SerializeGameFile("Loaded.sav", true));
    std::ifstream loaded(run.SavedDataFolder() / "Loaded.sav", std::ios::binary);
    EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(loaded)), std::istreambuf_iterator<char>()) ==
                autosaved.substr(12))
        << "the loaded campaign is not the one saved";
    g_testWindow->whileModal = nullptr;
    Shot map;
    EXPECT_TRUE(dialogTaken) << "no screenshot of the load dialog";
    if (dialogTaken) save(dialog, "load-dialog");
    EXPECT_TRUE(shows(map)) << "the loaded map differs from the game";
    save(map, "loaded-campaign");
    run.Close();
    AfxSetWallClock(nullptr);
}

namespace {
// The single-battle menu's Random and Campaign as the headless game plays
// them: the screens with the dialogs up, and the points to click.
struct CDialogPlay {
    CPixelSurface battleMenu, randomDialog, tournamentDialog, deployment;
    CRect randomRect, tournamentRect;
    // The battle menu's row of buttons, shown once the arrow clip has played.
    CRect menuButtons{480, 712, 800, 758};
    CPoint random, campaign, randomClan, randomOk, ownClan, opponent, tournamentOk, deploymentOk;
    CHistoricalBattleWay way;
    bool ok = false;
};

// The innermost dialog's window and the screen point of its button `id`.
CPoint DialogButton(CRect& window, int id) {
    auto* dlg = dynamic_cast<CGameDialog*>(AfxGetModal());
    if (!dlg || !dlg->GetButtons().FindById(id)) return CPoint(-1, -1);
    dlg->GetWindowRect(&window);
    return window.TopLeft() + dlg->GetButtons().FindById(id)->GetRect().CenterPoint();
}
void Press(CPoint p) {
    AfxInputMouseButton(0, true, p.x, p.y);
    AfxInputMouseButton(0, false, p.x, p.y);
}

CDialogPlay PlayDialogsHeadless() {
    CDialogPlay p;
    p.random = CPoint(656 + 30, 722 + 12);
    p.campaign = CPoint(506 + 30, 722 + 12);
    {
        // Random: the Karsin, OK.
        CGameRun run;
        if (!run.Start() || !p.way.ToMenu(run)) return p;
        COrvaneView* view = run.View();
        p.battleMenu = AfxGetScreen();
        run.Display().After(300, [&] {
            p.randomDialog = AfxGetScreen();
            p.randomClan = DialogButton(p.randomRect, 4);
            p.randomOk = DialogButton(p.randomRect, 1);
            Press(p.randomClan);
        });
        run.Display().After(400, [&] { Press(p.randomOk); });
        run.Click(p.random.x, p.random.y);
        run.Run(1000);
        if (view->GameMode != MODE_TACTIC) return p;
        p.deployment = AfxGetScreen();
        p.deploymentOk = view->GetButtons().FindById(kTacticOK)->GetRect().CenterPoint();
    }
    // The tournament: the Lask for the player, then the Dorneth, OK.
    CGameRun run;
    if (!run.Start() || !p.way.ToMenu(run)) return p;
    COrvaneView* view = run.View();
    run.Display().After(300, [&] {
        p.tournamentDialog = AfxGetScreen();
        p.ownClan = DialogButton(p.tournamentRect, 4);
        Press(p.ownClan);
    });
    run.Display().After(400, [&] {
        p.opponent = DialogButton(p.tournamentRect, 3);
        p.tournamentOk = DialogButton(p.tournamentRect, CTournamentDlg::kOk);
        Press(p.opponent);
    });
    run.Display().After(500, [&] { Press(p.tournamentOk); });
    run.Click(p.campaign.x, p.campaign.y);
    run.Run(1000);
    p.ok = view->GameMode == MODE_TACTIC && view->BattleNumber == 57;
    return p;
}

}  // namespace

// The real program under Xvfb, played with xdotool: on the historical
// battle menu "Random" opens the clan dialog, a clan and OK the deployment
// of a random battle; in a second run "Campaign" opens the tournament, two
// clans and OK the deployment of its battle. Each dialog is checked by its
// pixels against the same play headless. With VELMOR_PLAYERS_SHOT set, the
// two dialogs and the tournament's deployment are written as PNGs named
// from it ("<prefix>-random.png", "-tournament.png", "-deployment.png").
TEST(WindowE2E, TheRealProgramStartsARandomAndATournamentBattleFromTheMenu) {
    std::string binary = std::string(VELMOR_BINARY_DIR) + "/velmor";
    ASSERT_TRUE(fs::exists(binary));
    Expected expected = DrawHeadless();
    CDialogPlay ref = PlayDialogsHeadless();
    ASSERT_TRUE(ref.ok) << "the headless play did not reach the tournament's battle";

    std::string display;
    pid_t xvfb = StartXvfb(display);
    ASSERT_GT(xvfb, 0);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    CScratchFolder config("velmor-e2e-config"), data("velmor-e2e-data");
    ASSERT_TRUE(WriteAnnsProfile(data.Path()));
    fs::path work = MakeScratchGameFolder();
    ASSERT_FALSE(work.empty());
    const char* shots = std::getenv("VELMOR_PLAYERS_SHOT");
    auto save = [&](const Shot& s, const char* what) {
        if (shots) SaveShot(s, std::string(shots) + "-" + what + ".png");
    };
    // The deployment: its OK stands where the headless game has it.
    const CRect okButton(ref.deploymentOk.x - 40, ref.deploymentOk.y - 10, ref.deploymentOk.x + 40,
                         ref.deploymentOk.y + 10);
    // Each road in a program of its own, from the introduction to the menu.
    Shot shot;
    auto toMenu = [&](pid_t game) {
        bool ok = game > 0 && WaitForIntro(display, expected.intro, shot, 90);
        EXPECT_TRUE(ok) << "the introduction never appeared";
        XClick(display, CPoint(500, 500));
        ok = ok && WaitForShot(display, expected.menu, shot, 45);
        XClick(display, ref.way.menuButton);
        // The arrow clip plays first; the menu's buttons answer once it
        // has.
        ok = ok && WaitForPart(display, ref.battleMenu, ref.menuButtons, 0.05, shot, 45);
        EXPECT_TRUE(ok) << "the battle menu never appeared";
        return ok;
    };
    auto end = [&](pid_t game) {
        kill(game, SIGTERM);
        int status = WaitFor(game, 30);
        if (status < 0) kill(game, SIGKILL), waitpid(game, nullptr, 0);
        EXPECT_EQ(status, 0);
    };

    pid_t game = SpawnGame(binary, display, work, config.Path(), data.Path());
    bool ok = toMenu(game);
    XClick(display, ref.random);
    ok = ok && WaitForPart(display, ref.randomDialog, ref.randomRect, 0.02, shot, 45);
    EXPECT_TRUE(ok) << "no clan dialog (mismatch " << MismatchIn(shot, ref.randomDialog, ref.randomRect) << ")";
    save(shot, "random");
    XClick(display, ref.randomClan);
    XClick(display, ref.randomOk);
    ok = ok && WaitForPart(display, ref.deployment, okButton, 0.05, shot, 45);
    EXPECT_TRUE(ok) << "no deployment of the random battle";
    end(game);

    game = SpawnGame(binary, display, work, config.Path(), data.Path());
    ok = toMenu(game) && ok;
    XClick(display, ref.campaign);
    ok = ok && WaitForPart(display, ref.tournamentDialog, ref.tournamentRect, 0.02, shot, 45);
    EXPECT_TRUE(ok) << "no tournament (mismatch " << MismatchIn(shot, ref.tournamentDialog, ref.tournamentRect)
                    << ")";
    XClick(display, ref.ownClan);
    // The pictures for a person to look at only: no wait without them.
    if (shots) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        TakeShot(display, shot);
        save(shot, "tournament");
    }
    XClick(display, ref.opponent);
    XClick(display, ref.tournamentOk);
    ok = ok && WaitForPart(display, ref.deployment, okButton, 0.05, shot, 45);
    EXPECT_TRUE(ok) << "no deployment of the tournament's battle";
    if (shots) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        TakeShot(display, shot);
        save(shot, "deployment");
    }
    end(game);

    kill(xvfb, SIGTERM);
    if (WaitFor(xvfb, 5) < 0) kill(xvfb, SIGKILL), waitpid(xvfb, nullptr, 0);
    fs::remove_all(work);
}

namespace {
class WindowView : public ::testing::TestWithParam<CScreenLayout> {};

// The view's pictures for a person to look at: VELMOR_VIEW_SHOT + what +
// the layout's width + ".png".
void SaveViewShot(const Shot& shot, const char* what, int width) {
    if (const char* prefix = std::getenv("VELMOR_VIEW_SHOT"))
        SaveShot(shot, std::string(prefix) + what + "-" + std::to_string(width) + ".png");
}
}  // namespace

// A battle in the game's SDL window on Xvfb, in each screen layout, played
// with xdotool: a held arrow key and the pointer at the screen's edges
// scroll the view; a click on a division's portrait brings it into view
// with its marks on the field; the Menu key opens and closes its panel;
// after Move from its panel the order's pointer goes with the mouse, and
// held at a point it turns with it. Each time the window shows what the game
// drew. With VELMOR_VIEW_SHOT set, the marks, the panel the Menu key opened,
// the order's pointer, its turning and the formation panel are written as
// PNGs.
TEST_P(WindowView, KeysAndEdgesScrollAndASelectedDivisionShowsItsMarksAndTheOrdersPointer) {
    const CScreenLayout& layout = GetParam();
    CWindowBattle game(layout.width == 1280 ? "1280x1024x24" : "1024x768x24");
    std::string error;
    ASSERT_TRUE(game.Start(CBattleChoice{}, error, layout.width == 1280)) << error;
    COrvaneView* view = game.view;
    ASSERT_EQ(view->GetScreenWidth(), layout.width);
    const std::string& display = game.display;
    auto pump = [&](int ms) { RunRealTime(game.run, ms); };
    auto at = [](CPoint p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
    const CRect f = view->m_rcFieldArea;
    Xdo(display, "mousemove " + at(f.CenterPoint()));
    pump(500);
    CDivision* d = view->Armies[0]->m_divisions.FindByID(1, 0, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(view->m_rcVisible.PtInRect(CPoint(d->m_x, d->m_y))) << "the battle opens away from the army";

    // The arrow key held: the view moves right.
    CRect before = view->m_rcVisible;
    Xdo(display, "keydown Right");
    pump(800);
    Xdo(display, "keyup Right");
    pump(200);
    EXPECT_GT(view->m_rcVisible.left, before.left + 100) << "the arrow key did not scroll";
    EXPECT_EQ(view->m_rcVisible.top, before.top);
    EXPECT_EQ(view->Scrolling, 0) << "scrolling goes on without the key";

    // The pointer at the bottom edge, then at the left: the view follows.
    // Each step is judged once the game has taken it (or after long enough
    // that it never will).
    auto until = [&](const std::function<bool()>& done) { RunRealTimeUntil(game.run, done, 20000); };
    before = view->m_rcVisible;
    Xdo(display, "mousemove " + at(CPoint(f.CenterPoint().x, f.bottom - 3)));
    until([&] { return view->m_rcVisible.top > before.top; });
    EXPECT_GT(view->m_rcVisible.top, before.top) << "the bottom edge did not scroll";
    before = view->m_rcVisible;
    Xdo(display, "mousemove " + at(CPoint(1, f.CenterPoint().y)));
    until([&] { return view->m_rcVisible.left < before.left; });
    EXPECT_LT(view->m_rcVisible.left, before.left) << "the left edge did not scroll";
    Xdo(display, "mousemove " + at(f.CenterPoint()));
    pump(300);
    before = view->m_rcVisible;
    pump(300);
    EXPECT_EQ(view->m_rcVisible, before) << "the view goes on scrolling away from the edges";

    // The division's portrait: the division in view, selected and marked.
    const CPoint marker = view->DivisionSlots[1].PortraitIcon->GetRect().CenterPoint() + view->m_frameOffset;
    XClick(display, marker);
    until([&] { return view->SelectedDivisions.GetCount() > 0; });
    pump(100);
    ASSERT_EQ(view->SelectedDivisions.GetCount(), 1);
    ASSERT_EQ(view->SelectedDivisions.GetAt(0), d);
    const CUnit* lead = d->GetLeadUnit();
    ASSERT_NE(lead, nullptr);
    ASSERT_NE(lead->m_marker, nullptr) << "no ring";
    Shot shot;
    ASSERT_TRUE(TakeShot(display, shot));
    EXPECT_LT(Mismatch(shot, AfxGetScreen()), 0.05);
    SaveViewShot(shot, "marks", layout.width);

    // The keyboard's Menu key opens the selected division's panel beside
    // it, and closes it again: the window's key table passes it on.
    Xdo(display, "key Menu");
    until([&] { return view->PanelDivision == 1; });
    pump(100);
    EXPECT_EQ(view->PanelDivision, 1) << "the Menu key opened no panel";
    EXPECT_EQ(view->OverlayFlags, 8);
    ASSERT_TRUE(TakeShot(display, shot));
    EXPECT_LT(Mismatch(shot, AfxGetScreen()), 0.05);
    SaveViewShot(shot, "menu-key", layout.width);
    Xdo(display, "key Menu");
    until([&] { return view->OverlayFlags == 0; });
    EXPECT_EQ(view->OverlayFlags, 0) << "the Menu key left the panel open";

    // Move from its panel: the panel closes as the order is chosen, and the
    // pointer goes with the mouse over the field.
    XClick(display, marker, 3);
    until([&] {
        const CCommandButton* b = view->GetButtons().FindById(9);
        return b && b->m_bEnabled;
    });
    CCommandButton* move = view->GetButtons().FindById(9);
    ASSERT_TRUE(move && move->m_bEnabled);
    XClick(display, move->GetRect().CenterPoint());
    until([&] { return view->CommandPending == 1 && view->OverlayFlags == 0; });
    ASSERT_EQ(view->CommandPending, 1);
    ASSERT_EQ(view->OverlayFlags, 0);
    CPoint target(d->m_x + 260, d->m_y - 60);
    view->FieldToScreen(target);
    ASSERT_TRUE(f.PtInRect(target));
    Xdo(display, "mousemove " + at(target + CPoint(8, 4)));
    until([&] { return view->CommandCursor && view->CommandCursor->m_bEnabled; });
    pump(100);
    ASSERT_TRUE(view->CommandCursor && view->CommandCursor->m_bEnabled) << "no pointer with the mouse";
    EXPECT_EQ(view->CommandCursor->m_nPhaseRow, 2);
    ASSERT_TRUE(TakeShot(display, shot));
    EXPECT_LT(Mismatch(shot, AfxGetScreen()), 0.05);
    SaveViewShot(shot, "order", layout.width);

    // Held at the point and turned to the south-west.
    Xdo(display, "mousemove " + at(target) + " sleep 0.1 mousedown 1");
    pump(300);
    Xdo(display, "mousemove " + at(target + CPoint(-90, 90)));
    until([&] { return view->CommandCursor->m_nPhaseRow == 5; });
    pump(100);
    EXPECT_EQ(view->CommandCursor->m_nPhaseRow, 5);
    ASSERT_TRUE(TakeShot(display, shot));
    EXPECT_LT(Mismatch(shot, AfxGetScreen()), 0.05);
    SaveViewShot(shot, "facing", layout.width);
    Xdo(display, "mouseup 1");
    // The order reaches the division at the battle's next step.
    until([&] { return view->CommandPending == 0 && d->m_order.m_type == ORDER_MOVE; });
    EXPECT_EQ(view->CommandPending, 0);
    EXPECT_EQ(d->m_order.m_type, ORDER_MOVE);
    EXPECT_EQ(d->m_order.m_facing, 5);

    // The army's formations on their backing.
    CCommandButton* formations = view->GetButtons().FindById(33);
    ASSERT_TRUE(formations && formations->m_bEnabled);
    XClick(display, formations->GetRect().CenterPoint());
    until([&] { return view->OverlayFlags == 2; });
    pump(100);
    EXPECT_EQ(view->OverlayFlags, 2);
    ASSERT_TRUE(TakeShot(display, shot));
    EXPECT_LT(Mismatch(shot, AfxGetScreen()), 0.05);
    SaveViewShot(shot, "formations", layout.width);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WindowView, ::testing::ValuesIn(kScreenLayouts));

namespace {
class WindowLeft : public ::testing::TestWithParam<CScreenLayout> {};
}  // namespace

// The game in a window smaller than the Xvfb screen, as on a desktop with
// other windows beside it: the pointer pushed against the field's right
// edge scrolls the view; carried on across the edge, out of the window, it
// scrolls no more, nor when dragged out with the button held. The view
// stays short of the field's right edge. With VELMOR_VIEW_SHOT set, the
// screen with the pointer out of the window is written as a PNG.
TEST_P(WindowLeft, ThePointerOutOfTheWindowScrollsTheViewNoMore) {
    const CScreenLayout& layout = GetParam();
    CScopedEnv windowed("VELMOR_WINDOWED", "1");
    CWindowBattle game("1600x1200x24");
    std::string error;
    ASSERT_TRUE(game.Start(CBattleChoice{}, error, layout.width == 1280)) << error;
    COrvaneView* view = game.view;
    ASSERT_EQ(view->GetScreenWidth(), layout.width);
    const std::string& display = game.display;
    std::string window = RunCommand("DISPLAY=" + display + " xdotool search --name '^Velmor$' | head -1");
    window.erase(std::remove_if(window.begin(), window.end(), ::isspace), window.end());
    ASSERT_FALSE(window.empty()) << "no game window";
    // Points in the game's window, which sits in the middle of the screen.
    auto move = [&](CPoint p) {
        Xdo(display, "mousemove --window " + window + " " + std::to_string(p.x) + " " + std::to_string(p.y));
    };
    auto pump = [&](int ms) { RunRealTime(game.run, ms); };
    auto until = [&](const std::function<bool()>& done) { return RunRealTimeUntil(game.run, done, 20000); };
    const CRect f = view->m_rcFieldArea;
    const int fieldRight = (view->m_rcMinimap.Width() + 1) * 20;
    move(f.CenterPoint());
    pump(300);

    // Against the right edge, inside the window: the view follows.
    CRect before = view->m_rcVisible;
    move(CPoint(f.right - 3, f.CenterPoint().y));
    ASSERT_TRUE(until([&] { return view->m_rcVisible.left > before.left; })) << "the right edge did not scroll";
    // On across the edge onto the screen beside the window.
    move(CPoint(f.right + 80, f.CenterPoint().y));
    until([&] { return view->Scrolling == 0; });
    before = view->m_rcVisible;
    pump(600);
    EXPECT_EQ(view->m_rcVisible, before) << "the view scrolls with the pointer out of the window";
    EXPECT_LT(view->m_rcVisible.right, fieldRight) << "the view ran off to the field's right edge";
    if (Shot shot; std::getenv("VELMOR_VIEW_SHOT") && TakeShot(display, shot)) SaveViewShot(shot, "left-window", layout.width);

    // Dragged out with the button held: the window still hears of the
    // pointer, now beyond its edge, and the view stays.
    move(CPoint(f.CenterPoint().x, f.CenterPoint().y));
    pump(300);
    Xdo(display, "mousedown 1");
    pump(200);
    move(CPoint(f.right - 30, f.CenterPoint().y));
    pump(200);
    move(CPoint(f.right + 80, f.CenterPoint().y));
    pump(200);
    before = view->m_rcVisible;
    pump(600);
    Xdo(display, "mouseup 1");
    pump(100);
    EXPECT_EQ(view->m_rcVisible, before) << "the view scrolls with the pointer dragged out of the window";
    EXPECT_LT(view->m_rcVisible.right, fieldRight);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WindowLeft, ::testing::ValuesIn(kScreenLayouts));

namespace {
class WindowDusk : public ::testing::TestWithParam<CScreenLayout> {};
}  // namespace

// A kit battle at dusk in the game's SDL window on Xvfb, in each layout: the
// window shows the field in the evening's warm light, as the game
// composed it. With VELMOR_DUSK_SHOT set, the screenshots are written there
// as PNGs, the screen's width added to the name ("dusk" gives
// "dusk-1024.png" and "dusk-1280.png").
TEST_P(WindowDusk, ABattleAtDuskIsShownInTheEveningLight) {
    const CScreenLayout& layout = GetParam();
    CXvfbServer server(layout.width == 1280 ? "1280x1024x24" : "1024x768x24");
    ASSERT_GT(server.pid, 0);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    CGameRun run(layout.desktop);
    if (layout.width == 1280) {
        ASSERT_TRUE(ChooseLargeLayout());
    }
    CWindowOnDisplay window(server.display);
    ASSERT_TRUE(window.ok);
    AfxSetWallClock([] { return kFixedWallClock; });
    ASSERT_TRUE(run.Start());
    RunRealTime(run, 500);
    COrvaneView* view = run.View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetScreenWidth(), layout.width);
    CBattleChoice choice;
    choice.divisions = 6;
    choice.frontX[0] = 1250;
    choice.frontX[1] = 1750;
    std::string error;
    ASSERT_TRUE(ChooseBattle(*view, choice, error)) << error;
    // Half past the last daylight hour of a clear June evening: the sky is
    // drawn from the generator, seeded here whatever ran before.
    view->BattleDate = CGameTime(1560 + 428, 6, 14, 19, 40);
    GameSrand(3);
    view->ChangeMode(MODE_BATTLE);
    ASSERT_EQ(view->GameMode, MODE_BATTLE);
    ASSERT_EQ(view->Weather.targetColour, WeatherColour::Dusk) << "the evening is not clear";
    EXPECT_GT(view->Weather.shownLevel, 0.25);
    RunRealTime(run, 1500);
    Shot shot;
    ASSERT_TRUE(TakeShot(server.display, shot));
    EXPECT_LT(Mismatch(shot, AfxGetScreen()), 0.05);
    // The field is turned toward the evening's orange: of its picture's
    // red more is left than of its blue.
    double shown[3] = {}, field[3] = {};
    const CRect area = view->m_rcFieldArea;
    const CRect seen = view->m_rcVisible;
    for (int y = area.top + 2; y < area.bottom; y += 9)
        for (int x = area.left + 2; x < area.right; x += 9) {
            const uint32_t a = shot.At(x, y);
            const BYTE* b = view->GetBackground().GetPixelAddress(seen.left + x - area.left, seen.top + y - area.top);
            for (int c = 0; c < 3; ++c) shown[c] += (a >> (16 - 8 * c)) & 0xFF, field[c] += b[2 - c];
        }
    EXPECT_GT(shown[0] / field[0], 1.2 * shown[2] / field[2]) << "warmed";
    if (const char* path = std::getenv("VELMOR_DUSK_SHOT"))
        SaveShot(shot, std::string(path) + "-" + std::to_string(layout.width) + ".png");
    run.Close();
    AfxSetWallClock(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WindowDusk, ::testing::ValuesIn(kScreenLayouts));
