// Records the demos the data kit ships: the game itself, started headless on
// a freshly generated kit, fights a few short scripted battles between two
// players through its own recorder, and the files go to the kit's "Demos"
// folder. The same kit gives the same demos, byte for byte.
//
//   velmor-mkdemos KIT
//
// The game's own folders (the player's data, settings and cache) are
// scratch folders of this run; nothing of the player's is touched.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "net/DemoScript.h"
#include "platform/afx/PathResolver.h"
#include "platform/afx/Time.h"
#include "platform/win/HeadlessDisplay.h"
#include "platform/win/Win.h"
#include "shell/OrvaneApp.h"
#include "shell/OrvaneView.h"

namespace {

namespace fs = std::filesystem;

// Each demo: its script and how many ticks it runs. Short: a demo is a
// taste of a battle, and the kit is made on every change of the generator.
struct KitDemo {
    int32_t battleMap;
    int32_t clans[2];
    int32_t divisions;
    uint32_t seed;
    const char* names[2];
    int32_t hour;
    uint32_t ticks;
};
const KitDemo kKitDemos[] = {
    {0, {1, 3}, 3, 1572, {"Velmor Aki", "Dorneth Ren"}, 9, 420},
    {12, {2, 5}, 4, 1560, {"Kenji", "Masa"}, 16, 420},
};

COrvaneView* MainView(COrvaneApp& app) {
    auto* frame = app.m_pMainWnd ? dynamic_cast<CFrameWnd*>(app.m_pMainWnd) : nullptr;
    return frame ? dynamic_cast<COrvaneView*>(frame->GetActiveView()) : nullptr;
}

int Fail(const char* what) {
    std::fprintf(stderr, "ERROR: velmor-mkdemos: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Fail("usage: velmor-mkdemos KIT");
    const fs::path kit = fs::absolute(argv[1]);
    std::string scratchName = (fs::temp_directory_path() / "velmor-mkdemos-XXXXXX").string();
    if (!mkdtemp(scratchName.data())) return Fail("no scratch folder");
    const fs::path scratch = scratchName;
    for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const fs::path p = scratch / v;
        fs::create_directories(p);
        setenv(v, p.c_str(), 1);
    }
    // No sound and no window: the battles are only recorded.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const bool hadCache = fs::exists(kit / "cache");
    std::error_code ec;
    fs::current_path(kit, ec);
    if (ec) return Fail("the kit folder cannot be entered");

    AfxSetWallClock([] { return int64_t(1700000000); });
    AfxResetMessageQueue();
    AfxSetDisplayBackend(std::make_unique<CHeadlessDisplay>(DisplayMode{1024, 768, 32}, 1000));
    const char* args[] = {"velmor"};
    AfxSetCommandLine(1, args);
    int result = 0;
    {
        COrvaneApp app;
        COrvaneView* view = app.InitInstance() ? MainView(app) : nullptr;
        if (!view) {
            result = Fail("the game does not start on the kit");
        } else {
            view->ChangeMode(MODE_MAIN_MENU);
            view->GetDocument()->GetRoster().SpeedValue = 0;
            fs::create_directories(kit / "Demos");
            int number = 0;
            for (const KitDemo& d : kKitDemos) {
                CDemoScript script;
                script.battleMap = d.battleMap;
                script.clans[0] = d.clans[0];
                script.clans[1] = d.clans[1];
                script.divisions = d.divisions;
                script.seed = d.seed;
                script.names[0] = d.names[0];
                script.names[1] = d.names[1];
                script.date = CGameTime(1988, 6, 15, d.hour, 15);
                CString error;
                if (!StartScriptedDemo(*view, script, error)) {
                    result = Fail(error.GetString());
                    break;
                }
                const fs::path recorded = AfxResolvePath(view->DemoPath);
                for (uint32_t t = 0; t < d.ticks && view->GameMode == MODE_BATTLE; ++t) {
                    GiveScriptedOrders(*view, script);
                    FollowScriptedBattle(*view, 24);
                    // One step a call, whatever the clock says.
                    view->LastBattleStep = GetTickCount() - COrvaneView::kFastestStep;
                    view->BattleStep();
                }
                if (view->GameMode == MODE_BATTLE) view->ChangeMode(MODE_MAIN_MENU);
                char name[32];
                std::snprintf(name, sizeof name, "demo%02d.dat", number++);
                fs::rename(recorded, kit / "Demos" / name, ec);
                if (ec) fs::copy_file(recorded, kit / "Demos" / name, fs::copy_options::overwrite_existing, ec);
                if (ec) {
                    result = Fail("a demo cannot be put into the kit");
                    break;
                }
            }
        }
        if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
        app.ExitInstance();
    }
    AfxSetDisplayBackend(nullptr);
    AfxSetWallClock(nullptr);
    if (!hadCache) fs::remove_all(kit / "cache", ec);
    fs::remove_all(scratch, ec);
    return result;
}
