// A battle recorded on the real game headless, both sides given orders as two
// players would, then played back from its file: the same random-call count
// and the same men in the same places at every tick, the same end, and the
// main menu after it; in both screen layouts. Damaged files are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Objective.h"
#include "Units/Unit.h"
#include "army/Army.h"
#include "core/Random.h"
#include "field/BattlefieldTables.h"
#include "net/DemoFile.h"
#include "net/DemoScript.h"
#include "platform/afx/PathResolver.h"
#include "platform/afx/Time.h"
#include "tests/support/GameRun.h"
#include "tests/support/ScreenLayouts.h"
#include "world/Person.h"

namespace {

// The random-call count and every man's place after one step.
struct CTickState {
    int32_t randCalls = 0;
    uint32_t tick = 0;
    std::vector<int> places;
    bool operator==(const CTickState&) const = default;
};

CTickState Capture(COrvaneView& v) {
    CTickState s{RandCallCount, v.BattleTick, {}};
    for (POSITION pos = v.BattleUnits.GetHeadPosition(); pos;) {
        const CUnit* u = v.BattleUnits.GetUnit(pos);
        s.places.push_back(u->m_x);
        s.places.push_back(u->m_y);
        s.places.push_back(u->m_dead || u->m_lost);
    }
    return s;
}

// Steps the battle through the view's own battle step (every call one step:
// the speed period is 0) until it leaves the battle mode or `limit` calls;
// the state after each step that stayed in the battle.
std::vector<CTickState> RunSteps(COrvaneView& v, int limit, const std::function<void()>& orders = nullptr) {
    std::vector<CTickState> states;
    for (int i = 0; i < limit && v.GameMode == MODE_BATTLE; ++i) {
        if (orders) orders();
        v.BattleStep();
        if (v.GameMode != MODE_BATTLE) break;
        states.push_back(Capture(v));
        if (i % 16 == 0) v.DrawBattleScene();
    }
    return states;
}

class DemoRun : public ::testing::TestWithParam<CScreenLayout> {
protected:
    void SetUp() override {
        AfxSetWallClock([] { return kFixedWallClock; });
        run = std::make_unique<CGameRun>(GetParam().desktop);
        if (GetParam().width == 1280) {
            ASSERT_TRUE(ChooseLargeLayout());
        }
        ASSERT_TRUE(run->Start());
        view = run->View();
        ASSERT_NE(view, nullptr);
        run->Click(500, 500);
        ASSERT_EQ(view->GameMode, MODE_MAIN_MENU);
        doc = view->GetDocument();
        doc->GetRoster().SpeedValue = 0;
    }
    void TearDown() override {
        run.reset();
        AfxSetWallClock(nullptr);
    }

    void StartRecording(const CDemoScript& script) {
        CString error;
        ASSERT_TRUE(StartScriptedDemo(*view, script, error)) << error.GetString();
    }

    std::vector<BYTE> DemoBytes(const CString& path) {
        std::ifstream in(AfxResolvePath(path), std::ios::binary);
        return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::unique_ptr<CGameRun> run;
    COrvaneView* view = nullptr;
    COrvaneDoc* doc = nullptr;
};

}  // namespace

TEST_P(DemoRun, ARecordedBattlePlaysBackTickForTickAndReturnsToTheMenu) {
    const CDemoScript script;
    StartRecording(script);
    COrvaneView& v = *view;
    const CString path = v.DemoPath;
    const std::vector<CTickState> recorded = RunSteps(v, 140, [&] { GiveScriptedOrders(v, script); });
    ASSERT_EQ(recorded.size(), 140u);
    // The battle did something to compare: the generator ran and men moved.
    EXPECT_GT(recorded.back().randCalls, recorded.front().randCalls);
    EXPECT_NE(recorded.back().places, recorded.front().places);
    // The players leave the battle: the recording ends with it.
    v.ChangeMode(MODE_MAIN_MENU);
    EXPECT_FALSE(v.Recording);
    EXPECT_EQ(v.DemoStream, nullptr);
    EXPECT_NE(path.Find("demo00.dat"), -1);

    CDemoFile demo;
    CString error;
    const std::vector<BYTE> bytes = DemoBytes(path);
    ASSERT_TRUE(ParseDemo(bytes.data(), bytes.size(), demo, error)) << error.GetString();
    EXPECT_EQ(demo.description, CString("Ann vs Bob @ ") + GetBattlefieldName(0));
    EXPECT_EQ(demo.endTick, 140);
    EXPECT_TRUE(demo.setup.hasClock);
    EXPECT_EQ(demo.setup.connected, 0);
    EXPECT_TRUE(demo.problems.empty());
    int orders = 0, commands = 0;
    for (const CDemoRecord& r : demo.records) {
        orders += r.kind == CDemoRecord::DivisionOrder;
        commands += r.kind == CDemoRecord::UnitOrder;
    }
    EXPECT_EQ(orders, 2 * 2 * 3) << "no opening order is recorded";
    EXPECT_EQ(commands, 4);

    ASSERT_TRUE(v.PlayDemo(path));
    ASSERT_EQ(v.GameMode, MODE_BATTLE);
    EXPECT_TRUE(v.DemoPlayback);
    const std::vector<CTickState> played = RunSteps(v, 1000);
    EXPECT_EQ(v.GameMode, MODE_MAIN_MENU);
    EXPECT_FALSE(v.DemoPlayback);
    ASSERT_EQ(played.size(), recorded.size());
    for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], recorded[i]) << "tick " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Layouts, DemoRun, ::testing::ValuesIn(kScreenLayouts));
