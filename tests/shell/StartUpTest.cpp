// Start-up and shut-down of the real game, headless: the command line, the
// display check, the stored install folder, the temporary files and the
// application's key filter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "shell/Settings.h"
#include "tests/support/ArchiveBytes.h"
#include "world/PlayerRoster.h"
#include "tests/support/GameRun.h"
#include "platform/movie/Movie.h"
#include "ui/MovieDlg.h"

namespace fs = std::filesystem;

TEST(StartUp, CommandLineSwitches) {
    struct Case {
        std::vector<std::string> args;
        bool networkStart, host;
        const char* address;
        const char* name;
        bool connectionError;
    } cases[] = {
        {{"velmor"}, false, false, "", "", false},
        {{"velmor", "-name", "Karsin Hiro"}, false, false, "", "Karsin Hiro", false},
        {{"velmor", "-join"}, false, false, "", "", false},  // a trailing switch is ignored
        {{"velmor", "-name"}, false, false, "", "", false},
        {{"velmor", "-host", "-join", "10.0.0.2", "-name", "Tomo"}, false, false, "", "", false},
        // A network start opens the lobby: the joiner looks for the host
        // given, the host (here without a player) stays unhosted.
        {{"velmor", "-join", "10.0.0.2"}, true, false, "10.0.0.2", "", false},
        {{"velmor", "-host", "-name", "Tomo"}, true, true, "", "Tomo", false},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& a : c.args) label += a + " ";
        CGameRun run({1024, 768, 32}, c.args);
        // A network start whose name is no stored player asks for one: the
        // roster comes up over the lobby, and again while none is chosen,
        // six times in all; Escape closes each.
        if (c.networkStart)
            for (int k = 1; k <= 6; ++k) run.Display().After(DWORD(200 * k), [] { AfxInputChar(VK_ESCAPE); });
        ASSERT_TRUE(run.Start()) << label;
        if (c.networkStart) EXPECT_FALSE(run.Display().HasPendingActions()) << label << "asked fewer than six times";
        COrvaneView* v = run.View();
        EXPECT_EQ(v->JoinRequested != 0, c.networkStart) << label;
        EXPECT_EQ(v->HostRequested != 0, c.host) << label;
        EXPECT_STREQ(v->JoinAddress, c.address) << label;
        EXPECT_STREQ(v->PlayerName, c.name) << label;
        EXPECT_STREQ(v->GetDocument()->GetPlayerName(), c.name) << label;
        bool networkTried = std::find(c.args.begin(), c.args.end(), "-host") != c.args.end() ||
                            std::find(c.args.begin(), c.args.end(), "-join") != c.args.end();
        bool bothGiven = std::find(c.args.begin(), c.args.end(), "-host") != c.args.end() &&
                         std::find(c.args.begin(), c.args.end(), "-join") != c.args.end();
        bool trailing = c.args.back() == "-join";
        int expectedMode = networkTried && !bothGiven && !trailing ? MODE_DUAL : MODE_INTRO;
        EXPECT_EQ(v->GameMode, expectedMode) << label;
        bool logged = v->GetMessageLog().GetCount() > 0 &&
                      v->GetMessageLog().GetAt(0)->Text == "ERROR: Couldn't establish connection to 10.0.0.2";
        EXPECT_EQ(logged, c.connectionError) << label;
    }
}

TEST(StartUp, DisplayCheckSwitchesToTheTargetModeOrRefusesToStart) {
    struct Case {
        DisplayMode desktop;
        bool failSwitch;
        bool starts;
        int width;  // of the screen afterwards
    } cases[] = {
        {{1024, 768, 32}, false, true, 1024},   // already right: no switch
        {{1600, 1200, 32}, false, true, 1024},  // switched to the default target
        {{1280, 800, 32}, false, true, 1024},
        {{1024, 768, 8}, false, true, 1024},    // too few colours: switched
        {{1600, 1200, 32}, true, false, 1600},  // the switch fails: no start
    };
    for (const Case& c : cases) {
        CGameRun run(c.desktop);
        run.Display().SetFailModeSwitch(c.failSwitch);
        EXPECT_EQ(run.Start(), c.starts) << c.desktop.width << "x" << c.desktop.height;
        EXPECT_EQ(AfxGetScreen().GetWidth(), c.width);
        std::vector<std::string> shown = AfxGetShownMessages();
        bool refused = !shown.empty() && shown.back().rfind("ERROR: Velmor will only run with screen resolutions", 0) == 0;
        EXPECT_EQ(refused, !c.starts);
        if (c.starts) {
            EXPECT_EQ(run.View()->DisplayRestore != 0, c.desktop.width != 1024 || c.desktop.bitsPerPixel != 32);
        }
    }
}

namespace {
// Writes the profile the display check reads; `setting` -1 writes bytes
// that are no profile at all, -2 none (a first start).
void WriteProfile(const fs::path& savedData, int setting) {
    if (setting == -2) return;
    std::vector<BYTE> bytes;
    if (setting >= 0) {
        CPlayerRoster roster;
        roster.GraphicChoice = setting;
        bytes = StoreBytes([&](CArchive& ar) { roster.Serialize(ar); });
    } else {
        bytes = {8, 0, 0, 0, 0xFF, 0xFF, 0x13};
    }
    fs::create_directories(savedData);
    std::ofstream(savedData / "Profile.VLM", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
}  // namespace

TEST(StartUp, DisplayCheckFollowsTheProfilesResolutionSetting) {
    struct Case {
        int setting;  // -1: a damaged profile, -2: none yet
        DisplayMode desktop;
        const char* refusal;  // start of the message, or null when it starts
        int screenWidth;      // the mode afterwards
        int viewWidth;        // the layout the view uses
    } cases[] = {
        {0, {1280, 1024, 32}, nullptr, 1024, 1024},
        {1, {1024, 768, 32}, nullptr, 1280, 1280},
        {2, {1600, 1200, 32}, nullptr, 1600, 1280},  // kept, laid out for 1280 x 1024
        {2, {1280, 1024, 32}, nullptr, 1280, 1280},
        {2, {1280, 800, 32}, "ERROR: Velmor will only run with screen resolutions", 1280, 0},
        {2, {1024, 768, 8}, "ERROR: Velmor will only run in 16-bit color mode", 1024, 0},
        {-1, {1280, 1024, 32}, nullptr, 1024, 1024},  // unreadable: the default
        {-2, {1280, 1024, 32}, nullptr, 1280, 1280},  // a first start keeps a 1280 x 1024 desktop
        {-2, {1024, 768, 32}, nullptr, 1024, 1024},
    };
    for (const Case& c : cases) {
        std::string label = std::to_string(c.setting) + " on " + std::to_string(c.desktop.width) + "x" +
                            std::to_string(c.desktop.height) + "x" + std::to_string(c.desktop.bitsPerPixel);
        CGameRun run(c.desktop);
        WriteProfile(run.SavedDataFolder(), c.setting);
        bool started = run.Start();
        EXPECT_EQ(started, c.refusal == nullptr) << label;
        EXPECT_EQ(AfxGetScreen().GetWidth(), c.screenWidth) << label;
        if (c.refusal) {
            std::vector<std::string> shown = AfxGetShownMessages();
            ASSERT_FALSE(shown.empty()) << label;
            EXPECT_EQ(shown.back().rfind(c.refusal, 0), 0u) << label << ": " << shown.back();
            continue;
        }
        EXPECT_EQ(run.View()->GetScreenWidth(), c.viewWidth) << label;
        if (c.desktop.width > 1280) {
            CRect frame;
            run.App().m_pMainWnd->GetWindowRect(&frame);
            EXPECT_EQ(frame, CRect(c.desktop.width / 2 - 642, c.desktop.height / 2 - 514,
                                   c.desktop.width / 2 + 642, c.desktop.height / 2 + 514))
                << label;
        }
    }
}

// A first start on a 1280 x 1024 desktop keeps its wide layout, and the
// profile says so: the options show it ticked, and the next start keeps it.
TEST(StartUp, AFirstStartInTheWideLayoutIsTheProfilesLayout) {
    std::shared_ptr<CScratchUserFolders> user;
    for (int start = 1; start <= 2; ++start) {
        CGameRun run({1280, 1024, 32}, {"velmor"}, user);
        user = run.UserFolders();
        ASSERT_TRUE(run.Start()) << "start " << start;
        EXPECT_EQ(run.View()->GetScreenWidth(), 1280) << "start " << start;
        EXPECT_EQ(run.View()->GetDocument()->GetRoster().GraphicChoice, 1) << "start " << start;
    }
}

TEST(StartUp, ClosingCreditsPutBackTheDesktopAndTheScreenSaver) {
    CGameRun run({1600, 1200, 32});
    run.Display().SetScreenSaverInitially(true);
    ASSERT_TRUE(run.Start());
    COrvaneView* v = run.View();
    EXPECT_EQ(v->ScreenSaverOff, 1);
    EXPECT_FALSE(run.Display().GetScreenSaverActive());
    v->ChangeMode(MODE_CLOSING_CREDITS);
    run.Close();
    EXPECT_EQ(AfxGetScreen().GetWidth(), 1600);
    EXPECT_TRUE(run.Display().GetScreenSaverActive());
}

TEST(StartUp, InstallFolderIsStoredInTheSettingsFile) {
    CGameRun run;
    ASSERT_TRUE(run.Start());
    CString value;
    ASSERT_TRUE(ReadSettingString("SOFTWARE\\Pelliwar Corporation\\Velmor\\", "install_path", value));
    std::string stored = (const char*)value;
    while (!stored.empty() && (stored.back() == '\\' || stored.back() == '/')) stored.pop_back();
    EXPECT_EQ(fs::path(stored), fs::current_path());
    EXPECT_EQ(GetSettingsPath().rfind(run.ConfigFolder(), 0), 0u);
}

TEST(StartUp, TemporaryFilesGoFromTheCacheFolderOnlyAndTheFolderStays) {
    for (bool withCache : {true, false}) {
        CGameRun run;
        fs::path work = run.WorkFolder();
        // The cache is the user's ($XDG_CACHE_HOME/velmor), not the game
        // folder's: a "cache" folder in the game folder is left alone.
        const fs::path cache = run.UserFolders()->Cache();
        auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
        touch(work / "keep.tmp");  // beside the cache, never touched
        touch(work / "resync.dat");
        fs::create_directory(work / "cache");
        touch(work / "cache" / "game.tmp");
        if (withCache) {
            fs::create_directories(cache);
            touch(cache / "a.tmp");
            touch(cache / "B.TMP");
            touch(cache / "resync.dat");
            touch(cache / "army.sav");
        }
        touch(work / "listed.bin");
        ASSERT_TRUE(run.Start());
        run.View()->TempFiles.AddTail(new CString("listed.bin"));
        run.Close();  // the view goes, and with it the temporary files
        EXPECT_EQ(fs::current_path(), work);
        EXPECT_TRUE(fs::exists(work / "keep.tmp"));
        EXPECT_TRUE(fs::exists(work / "resync.dat"));
        EXPECT_TRUE(fs::exists(work / "cache" / "game.tmp"));
        EXPECT_FALSE(fs::exists(work / "listed.bin"));
        EXPECT_EQ(fs::exists(cache), withCache);
        if (withCache) {
            EXPECT_FALSE(fs::exists(cache / "a.tmp"));
            EXPECT_FALSE(fs::exists(cache / "B.TMP"));
            EXPECT_FALSE(fs::exists(cache / "resync.dat"));
            EXPECT_TRUE(fs::exists(cache / "army.sav"));
        }
    }
}

TEST(StartUp, CtrlSAndCtrlOReleasesNeverReachTheGame) {
    COrvaneApp app;
    struct Step {
        UINT message;
        WPARAM key;
        BOOL dropped;
    } steps[] = {
        {WM_KEYUP, 'S', FALSE},          {WM_KEYDOWN, VK_CONTROL, FALSE}, {WM_KEYUP, 'S', TRUE},
        {WM_KEYUP, 'o', TRUE},           {WM_KEYDOWN, 'S', FALSE},        {WM_KEYUP, 'A', FALSE},
        {WM_KEYUP, VK_CONTROL, FALSE},   {WM_KEYUP, 'O', FALSE},          {WM_KEYDOWN, VK_RCONTROL, FALSE},
        {WM_KEYUP, 'O', TRUE},
    };
    int i = 0;
    for (const Step& s : steps) {
        MSG msg;
        msg.message = s.message;
        msg.wParam = s.key;
        EXPECT_EQ(app.PreTranslateMessage(&msg), s.dropped) << "step " << i;
        ++i;
    }
    CtrlKeyHeld = 0;
}


TEST(StartUp, EveryStartUpFileThatFailsSaysSoOnce) {
    const std::vector<BYTE> junk = {'R', 'I', 'F', 'F', 9, 9, 9, 9, 'x'};
    // The logo movie declaring that each frame stays up for 71 minutes.
    std::ifstream in(KitFile("Sound\\Publisher Logo.avi"), std::ios::binary);
    std::vector<BYTE> slow((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(slow.size(), 36u);
    ASSERT_EQ(std::string(slow.begin() + 24, slow.begin() + 28), "avih");
    for (int i = 32; i < 36; ++i) slow[size_t(i)] = 0xFF;
    struct Case {
        const char* file;                // the kit file damaged or removed
        const std::vector<BYTE>* bytes;  // null: removed
        const char* said;                // in the one "ERROR: ..." message
        bool reachesMenu;
    } cases[] = {
        {"Pictures\\Letter Set.giz", &junk, "Letter Set.giz", true},
        {"Pictures\\1024Bkgnd Introduction Screen.giz", &junk, "Introduction Screen", false},
        {"Sound\\Publisher Logo.avi", &junk, "Publisher Logo.avi", true},
        {"Sound\\Publisher Logo.avi", nullptr, "Publisher Logo.avi", true},
        {"Sound\\Publisher Logo.avi", &slow, "longer than a second", true},
        {"Sound\\Music\\IBad.wav", nullptr, "IBad.wav", true},
        {"Sound\\Music\\IBad.wav", &junk, "IBad.wav", true},
    };
    for (const Case& c : cases) {
        std::string label = std::string(c.bytes ? "damaged " : "missing ") + c.file;
        CGameRun run;
        ReplaceKitFile(run.WorkFolder(), c.file, c.bytes);
        bool started = run.Start() && run.Click(500, 500);
        std::vector<std::string> errors;
        for (const std::string& m : AfxGetShownMessages())
            if (m.find("ERROR") != std::string::npos) errors.push_back(m);
        if (errors.size() != 1u) {
            ADD_FAILURE() << label << ": " << errors.size() << " errors" << (errors.empty() ? "" : ": " + errors[0] + " / " + errors.back());
            continue;
        }
        EXPECT_EQ(errors[0].rfind("ERROR: ", 0), 0u) << label << ": " << errors[0];
        EXPECT_NE(errors[0].find(c.said), std::string::npos) << label << ": " << errors[0];
        if (c.reachesMenu) {
            ASSERT_TRUE(started) << label;
            EXPECT_EQ(run.View()->GameMode, MODE_MAIN_MENU) << label;
        }
    }
}

// The logo movie shown over the window: each window pixel of the picture's
// band is the movie pixel under its centre (rows stored bottom up), in both
// layouts, where the picture is drawn larger than the movie is.
TEST(StartUp, TheLogoMovieShowsEachFrameScaledPixelForPixel) {
    CMovie movie;
    std::string error;
    ASSERT_TRUE(movie.Open(KitFile("Sound\\Publisher Logo.avi").c_str(), error)) << error;
    const int w = movie.GetWidth(), h = movie.GetHeight(), stride = movie.GetStride();
    for (DisplayMode mode : {DisplayMode{1024, 768, 32}, DisplayMode{1280, 1024, 32}}) {
        SCOPED_TRACE(mode.width);
        CGameRun run(mode);
        if (mode.width == 1280) {
            ASSERT_TRUE(ChooseLargeLayout());
        }
        // Looked at twice while the movie plays, a frame apart or more.
        std::vector<int> matched;
        for (DWORD at : {500u, 1700u})
            run.Display().After(at, [&] {
                auto* dlg = dynamic_cast<CMovieDlg*>(AfxGetModal());
                if (!dlg) return;
                const CRect band = dlg->GetPictureRect();
                const CPixelSurface& shown = dlg->CWnd::GetSurface();
                const CRect area = band & CRect(0, 0, shown.GetWidth(), shown.GetHeight());
                ASSERT_GT(area.Height(), h) << "the picture is drawn larger than the movie";
                const int pw = band.Width(), ph = band.Height();
                // A picture of rows alike would hide a row shown from the
                // wrong place.
                std::set<uint32_t> down;
                for (int y = area.top; y < area.bottom; ++y) down.insert(shown.GetPixel(area.CenterPoint().x, y));
                EXPECT_GT(down.size(), 2u);
                for (int f = 0; f < movie.GetFrameCount(); ++f) {
                    const uint8_t* bits = movie.GetFrame(f);
                    bool same = true;
                    for (int y = area.top; same && y < area.bottom; ++y) {
                        const int sy = std::min(h - 1, int((int64_t(y - band.top) * h + h / 2) / ph));
                        const uint8_t* row = bits + size_t(h - 1 - sy) * size_t(stride);
                        for (int x = area.left; same && x < area.right; ++x) {
                            const int sx = std::min(w - 1, int((int64_t(x - band.left) * w + w / 2) / pw));
                            const uint8_t* p = row + size_t(sx) * 3;
                            same = shown.GetPixel(x, y) == (uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16));
                        }
                    }
                    if (same) {
                        matched.push_back(f);
                        return;
                    }
                }
            });
        ASSERT_TRUE(run.Start());
        EXPECT_EQ(matched.size(), 2u) << "a shown picture is no frame of the movie, scaled";
    }
}
