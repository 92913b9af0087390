// One frame of the battle screen at 1280 x 1024 on the data kit: two armies
// of the kit's clans on "A1M", brought up to 1,200 units with more men of
// their unit sets, every unit walking (its icon moved a few pixels and its
// frame stepped, as the battle step does), then the frame composed and
// presented through the window layer (headless). The units stand either
// spread over the whole field, as a battle has them, or all packed into
// the view, the worst a frame can meet. The goal is under 4 ms a frame with
// 1,200 moving units: "units", "frame us" and "time/4ms goal" are printed
// beside the times.
//
// Every run draws the same scene: the clocks are held at a fixed moment
// while the battle loads (the generator is seeded from them), each frame
// places the units from the same ranks and steps the game's clock by one
// frame, and each size draws a fixed number of frames. The label gives the
// icons of the last frame drawn and a sum of their places and frames, so
// two runs that drew different scenes are told apart.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/KitField.h"
#include "platform/win/HeadlessDisplay.h"
#include "platform/afx/Time.h"
#include "platform/win/Win.h"
#include "tests/support/BattleChoice.h"
#include "world/WorldLists.h"

namespace {

constexpr int kW = 1280, kH = 1024;
constexpr int kUnits = 1200;
// The moment the battle loads and its clock's start (a summer morning of
// 2026), and the frames each size draws.
constexpr int64_t kWallClock = 1780000000;
constexpr DWORD kTickStart = 100000;
constexpr int kFrames = 200;
DWORD g_tick = kTickStart;

struct BattleScreen {
    COrvaneView* view = nullptr;
    CWorldLists world;
    int units = 0;
    std::string error;

    BattleScreen() {
        AfxSetMessageBoxHandler([](const char*, const char*, UINT) { return IDOK; });
        const std::string data = bench::KitData();
        if (data.empty()) {
            error = "no data kit (VELMOR_KIT)";
            return;
        }
        // The game reads its folders relative to the kit's root.
        if (chdir((data + "..").c_str()) != 0) return;
        AfxResetMessageQueue();
        // The view seeds the game's generators from the clock.
        AfxSetWallClock([] { return kWallClock; });
        AfxSetTickSource([] { return g_tick; });
        AfxSetDisplayBackend(std::make_unique<CHeadlessDisplay>(DisplayMode{kW, kH, 32}));
        CFile file;
        if (!file.Open("Data/Default.STE", CFile::modeRead)) {
            error = "no world file";
            return;
        }
        {
            CArchive ar(&file, CArchive::load);
            world.Serialize(ar);
        }
        view = new COrvaneView;
        view->m_nScreenWidth = kW;
        view->m_nScreenHeight = kH;
        CREATESTRUCT cs;
        view->CAnimView::PreCreateWindow(cs);
        view->CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, kW, kH), nullptr, 0);
        CBattleChoice choice;
        choice.divisions = 15;
        choice.frontX[0] = 1250;
        choice.frontX[1] = 1750;
        choice.rowGap = 55;
        if (!ChooseBattle(*view, world.persons, "Data\\", choice, error)) return;
        view->ChangeMode(MODE_BATTLE);
        if (view->GameMode != MODE_BATTLE) {
            error = "the battle did not load";
            return;
        }
        // More men of the armies' own sets, in ranks, up to 1,200.
        CBattleState& battle = view->GetBattleState();
        for (int i = int(battle.unitIcons.size()); i < kUnits; ++i) {
            IUnitIcon* icon = view->MakeUnitIcon(i % 2, i % 3 == 0 ? 4 : 0, 1);
            if (!icon) break;
            icon->SetFrame(i % 8, i % 2 ? 6 : 2);
        }
        units = int(battle.unitIcons.size());
        view->ScrollBattleTo(1500, 1000);
    }
};

void BM_BattleFrame(benchmark::State& state) {
    // Made once and kept to the end of the program: the window layer's own
    // state is gone by the time static objects are destroyed.
    static BattleScreen& s = *new BattleScreen;
    if (!s.view || s.units == 0) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    CBattleState& battle = s.view->GetBattleState();
    // Ranks of 40 men 30 apart, over the field or inside the view.
    const bool packed = state.range(0) == 1;
    const CRect area = packed ? s.view->m_rcVisible : CRect(100, 100, 2900, 1900);
    const int columns = 40, rows = (s.units + columns - 1) / columns;
    std::vector<CPoint> ranks(size_t(s.units));
    for (int i = 0; i < s.units; ++i) {
        const CPoint at(area.left + 10 + (i % columns) * (area.Width() - 40) / columns,
                        area.top + 10 + (i / columns) * (area.Height() - 50) / rows);
        ranks[size_t(i)] = at;
        battle.unitIcons[size_t(i)]->MoveTo(at.x, at.y);
        battle.unitIcons[size_t(i)]->SetDepth(at.y + 16020);
    }
    s.view->ScrollBattleTo(1500, 1000);
    // Each frame walks every unit a few pixels about its place in the ranks
    // and steps its picture, and moves the game's clock on by a frame.
    s.view->BattleFrame = 0;
    g_tick = kTickStart;
    int frame = 0;
    double seconds = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < s.units; ++i) {
            auto& link = battle.unitIcons[size_t(i)];
            const CPoint at = ranks[size_t(i)];
            link->MoveTo(at.x + ((frame & 1) ? 2 : -2), at.y + ((frame & 2) ? 1 : -1));
            link->SetFrame((i + frame) % 8, link->Icon()->m_nPhaseRow);
        }
        ++s.view->BattleFrame;
        g_tick += 40;
        auto t0 = std::chrono::steady_clock::now();
        s.view->DrawBattleScene();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // What the last frame drew: its icons and a sum of their places and
    // pictures (FNV-1a), the same in every run that drew the same scene.
    CIconList& drawn = s.view->GetVisibleIcons();
    uint32_t sum = 2166136261u;
    for (POSITION pos = drawn.GetHeadPosition(); pos;) {
        const CIcon* icon = static_cast<const CIcon*>(drawn.GetNext(pos));
        for (int v : {icon->m_x, icon->m_y, icon->m_nPhaseColumn, icon->m_nPhaseRow, icon->GetDepth()}) {
            sum ^= uint32_t(v);
            sum *= 16777619u;
        }
    }
    const double perFrame = seconds / double(state.iterations());
    state.counters["units"] = s.units;
    state.counters["visible icons"] = drawn.GetCount();
    state.counters["frame us"] = perFrame * 1e6;
    state.counters["time/4ms goal"] = perFrame / 4e-3;
    char label[160];
    std::snprintf(label, sizeof label, "1280x1024, A1M, %s; %d icons drawn, scene %08x",
                  packed ? "all units in view" : "units over the field", int(drawn.GetCount()), unsigned(sum));
    state.SetLabel(label);
}
BENCHMARK(BM_BattleFrame)->Arg(0)->Arg(1)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
