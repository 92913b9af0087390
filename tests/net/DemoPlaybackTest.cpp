// A battle recorded on the real game headless, both sides given orders as two
// players would, then played back from its file: the same random-call count
// and the same men in the same places at every tick, the same end, and the
// main menu after it; in both screen layouts. Damaged files are refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
#include "Animate/DialogPictureNames.h"
#include "net/DemoFile.h"
#include "net/DemoScript.h"
#include "net/NetSession.h"
#include "platform/afx/PathResolver.h"
#include "platform/afx/Time.h"
#include "tests/support/BoxReading.h"
#include "tests/support/GameRun.h"
#include "tests/support/LogReading.h"
#include "tests/support/ScreenLayouts.h"
#include "tests/support/ScreenShot.h"
#include "ui/DemoSelectDlg.h"
#include "ui/PopupMessageDlg.h"
#include "platform/afx/MessageBox.h"
#include "platform/win/MessageBoxDlg.h"
#include "tests/support/ScreenLetters.h"
#include "world/Person.h"

namespace {

DWORD RealMs() {
    using namespace std::chrono;
    return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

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

// The captains who lead a battalion of either army, side by side: id and
// name of each, in division and battalion order.
std::vector<std::string> BattalionCaptains(COrvaneView& v) {
    std::vector<std::string> captains;
    for (int side = 0; side < 2; ++side) {
        if (!v.Armies[side]) continue;
        const CDivList& divisions = v.Armies[side]->m_divisions;
        for (POSITION pos = divisions.GetHeadPosition(); pos;) {
            const CDivision* d = divisions.GetDivision(pos);
            for (POSITION b = d->m_battalions.GetHeadPosition(); b;) {
                const CPerson* officer = d->m_battalions.GetBattalion(b)->m_general;
                if (officer && officer != d->m_general && officer->IsCaptain())
                    captains.push_back(std::to_string(side) + ":" + std::to_string(officer->id) + " " +
                                       officer->name3.GetString() + " " + officer->givenName.GetString());
            }
        }
    }
    return captains;
}

// One call of the view's own battle step, its period made due: a step
// whatever the clock says.
void StepNow(COrvaneView& v) {
    v.LastBattleStep = GetTickCount() - COrvaneView::kFastestStep;
    v.BattleStep();
}

// Steps the battle through the view's own battle step (every call one step)
// until it leaves the battle mode or `limit` calls;
// the state after each step that stayed in the battle.
std::vector<CTickState> RunSteps(COrvaneView& v, int limit, const std::function<void()>& orders = nullptr) {
    std::vector<CTickState> states;
    for (int i = 0; i < limit && v.GameMode == MODE_BATTLE; ++i) {
        if (orders) orders();
        StepNow(v);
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

    // A session hosted in a test takes any free port: the game takes its
    // port when it starts, and the game's own port may be another test's.
    CScopedEnv anyPort{"VELMOR_NET_PORT", "0"};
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
    // The generals went into the battle with the captains named for them,
    // leading battalions of their own.
    const std::vector<std::string> captains = BattalionCaptains(v);
    EXPECT_TRUE(std::any_of(captains.begin(), captains.end(),
                            [](const std::string& c) { return c.find(" Cap ") != std::string::npos; }))
        << "no captain named for the battle leads a battalion";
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
    // The replay names the same captains and puts them at the head of the
    // same battalions.
    EXPECT_EQ(BattalionCaptains(v), captains);
    const std::vector<CTickState> played = RunSteps(v, 1000);
    EXPECT_EQ(v.GameMode, MODE_MAIN_MENU);
    EXPECT_FALSE(v.DemoPlayback);
    ASSERT_EQ(played.size(), recorded.size());
    for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], recorded[i]) << "tick " << i + 1;
}

TEST_P(DemoRun, DamagedDemosAreRefusedAndBadRecordsSkipped) {
    const CDemoScript script;
    StartRecording(script);
    COrvaneView& v = *view;
    const CString path = v.DemoPath;
    RunSteps(v, 80, [&] { GiveScriptedOrders(v, script); });
    v.ChangeMode(MODE_MAIN_MENU);
    const std::vector<BYTE> good = DemoBytes(path);
    CDemoFile demo;
    CString error;
    ASSERT_TRUE(ParseDemo(good.data(), good.size(), demo, error));
    // Where the parts of the file begin.
    const size_t scenarioAt = 4 + size_t(demo.description.GetLength()) + 1 + 10;
    const size_t armiesAt = scenarioAt + demo.setup.scenario.size();
    const size_t firstSlot = armiesAt + 9 + 4;  // side 0's division 0: general, state
    auto put = [](std::vector<BYTE> b, size_t at, uint32_t word) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = BYTE(word >> (8 * i));
        return b;
    };
    struct Case {
        std::vector<BYTE> bytes;
        bool plays;
        const char* log;
        const char* fault;
    };
    std::vector<BYTE> noMagic = good;
    noMagic[0] = 'X';
    std::vector<BYTE> unknownDivision = good;
    // The first division order of the records names a division 14 no army has.
    const size_t records = armiesAt + EncodeDemoArmies(demo.setup).size() + EncodeDemoClock(demo.setup).size();
    ASSERT_EQ(unknownDivision[records] & 1, 0) << "the records begin with a division order";
    unknownDivision = put(unknownDivision, records + 1, 14);
    const Case cases[] = {
        {noMagic, false, "damaged.dat is not played: does not begin as a demo.", "a file without the magic is refused in words"},
        {std::vector<BYTE>(good.begin(), good.begin() + long(scenarioAt + 500)), false,
         "damaged.dat is not played: its battle is cut short.", "a scenario cut short"},
        {std::vector<BYTE>(good.begin(), good.begin() + long(armiesAt + 40)), false,
         "damaged.dat is not played: its armies are cut short.", "an army record cut short"},
        {put(good, firstSlot, 999999), false, "damaged.dat cannot be played: a general",
         "a general the scenario does not have: no half-built battle"},
        {put(good, armiesAt + 9, 0x7777), false, "damaged.dat cannot be played: an army's formation",
         "an unknown formation"},
        {std::vector<BYTE>(good.begin(), good.end() - 30), true, "damaged.dat is damaged",
         "records cut short: the battle still plays, the damage said"},
        {unknownDivision, true, "damaged.dat is damaged: 1 orders", "an order for a division the army lacks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ReplaceKitFile(run->WorkFolder(), "damaged.dat", &c.bytes);
        v.GetMessageLog().RemoveAll();
        AfxClearShownMessages();
        EXPECT_EQ(bool(v.PlayDemo("damaged.dat")), c.plays);
        EXPECT_EQ(v.GameMode, c.plays ? MODE_BATTLE : MODE_MAIN_MENU);
        if (c.log) {
            // Every word names the file, where the player finds it: a demo
            // not played in a box, one that plays in the log over it.
            const std::vector<std::string> boxes = AfxGetShownMessages();
            const std::string said = c.plays ? "" : (boxes.empty() ? "" : boxes.back());
            EXPECT_EQ(boxes.size(), c.plays ? 0u : 1u);
            EXPECT_TRUE(c.plays ? LogHolds(view, c.log) : said.find(c.log) != std::string::npos) << said;
            EXPECT_TRUE(c.plays ? LogHolds(view, AfxResolvePath("damaged.dat"))
                                : said.find(AfxResolvePath("damaged.dat")) != std::string::npos);
        } else {
            EXPECT_EQ(v.GetMessageLog().GetCount(), 0);
        }
        if (c.plays) {
            // A demo cut before its end runs until a side is beaten; "~"
            // ends it here.
            RunSteps(v, 100);
            if (v.GameMode == MODE_BATTLE) v.OnTypedKey('~', 1, 0);
            EXPECT_EQ(v.GameMode, MODE_MAIN_MENU);
        }
    }
}

TEST_P(DemoRun, ChatAndTheCameraComeBackAtTheirTicks) {
    const CDemoScript script;
    StartRecording(script);
    COrvaneView& v = *view;
    const CString path = v.DemoPath;
    doc->GetRoster().ScrollValue = 0;
    RunSteps(v, 10, [&] { GiveScriptedOrders(v, script); });
    v.RecordDemoChat("well\nmet");
    // The player scrolls east to the field's edge (the battle waits).
    v.ScrollVelocityX = 5;
    v.Scrolling = 1;
    for (int i = 0; i < 100 && v.Scrolling; ++i) StepNow(v);
    const CPoint seen = v.m_rcVisible.CenterPoint();
    ASSERT_EQ(v.BattleTick, 10u);
    RunSteps(v, 10, [&] { GiveScriptedOrders(v, script); });
    v.ChangeMode(MODE_MAIN_MENU);

    // The game's clock, slowed so that no real wait counts, and put ahead
    // by hand: the recorded camera leads only once the first five seconds
    // of the playback are over; before, the watcher's view stays.
    const DWORD origin = RealMs();
    DWORD ahead = 0;
    AfxSetTickSource([&] { return origin + (RealMs() - origin) / 16 + ahead; });
    struct Restore {
        ~Restore() { AfxSetTickSource(nullptr); }
    } restore;
    ASSERT_TRUE(v.PlayDemo(path));
    const CPoint start = v.m_rcVisible.CenterPoint();
    EXPECT_NE(start, seen);
    ahead += 4900;
    while (v.GameMode == MODE_BATTLE && v.BattleTick < 10) StepNow(v);
    ASSERT_EQ(v.BattleTick, 10u);
    EXPECT_EQ(v.m_rcVisible.CenterPoint(), start) << "the recorded camera led in the playback's first seconds";
    v.OnTypedKey('`', 1, 0);
    ASSERT_EQ(v.GameMode, MODE_MAIN_MENU);
    v.NetSession->m_chatLines.RemoveAll();

    ASSERT_TRUE(v.PlayDemo(path));
    EXPECT_EQ(v.m_rcVisible.CenterPoint(), start);
    ahead += 5001;
    while (v.GameMode == MODE_BATTLE && v.BattleTick < 10) {
        EXPECT_TRUE(v.NetSession->m_chatLines.IsEmpty()) << v.BattleTick;
        StepNow(v);
    }
    ASSERT_EQ(v.BattleTick, 10u);
    ASSERT_EQ(v.NetSession->m_chatLines.GetCount(), 1);
    EXPECT_EQ(v.NetSession->m_chatLines.GetHead()->text, "well met\n");
    // The view moves by whole cells of the small map (20 field units).
    EXPECT_LE(std::abs(v.m_rcVisible.CenterPoint().x - seen.x), 20);
    EXPECT_LE(std::abs(v.m_rcVisible.CenterPoint().y - seen.y), 20);
    // F9 shows the chat stream, or hides it again.
    EXPECT_FALSE(v.ChatStream);
    v.SendMessage(WM_KEYUP, VK_F1 + 8, 1);
    EXPECT_TRUE(v.ChatStream);
    EXPECT_TRUE(LogHas(view, "chat stream is ON"));
    // The next step shows the line where the chat stands in the window, at
    // the top of the field, wherever the field is scrolled.
    const int lw = COrvaneView::GetLetterWidth(), lh = COrvaneView::GetLetterHeight();
    const CRect first(2 * lw, lh, 10 * lw, 2 * lh);
    auto pixels = [&] {
        std::vector<uint32_t> out;
        for (int y = first.top; y < first.bottom; ++y)
            for (int x = first.left; x < first.right; ++x) out.push_back(run->ScreenPixel(x, y));
        return out;
    };
    const std::vector<uint32_t> hidden = pixels();
    StepNow(v);
    EXPECT_NE(pixels(), hidden) << "the played-back line is not shown";
}

// The player's own line, typed after "T" in a battle against a peer, goes
// into the demo as the peer's lines do, and comes back at its tick.
TEST_P(DemoRun, TheLineTypedAfterTIsRecordedAndComesBackAtItsTick) {
    const CDemoScript script;
    StartRecording(script);
    COrvaneView& v = *view;
    const CString path = v.DemoPath;
    RunSteps(v, 8, [&] { GiveScriptedOrders(v, script); });
    // A session to chat in (the battle itself stays the recorded one).
    ASSERT_EQ(v.NetSession->Host("Ann", "Ann"), 1);
    ASSERT_TRUE(v.IsConnected());
    // The line opens and the battle goes on while it is typed; Enter sends
    // it.
    v.OnTypedKey('t', 1, 0);
    ASSERT_TRUE(v.ChatOpen);
    RunSteps(v, 2, [&] { GiveScriptedOrders(v, script); });
    for (char c : std::string("HOLD")) {
        AfxInputKey(UINT(c), true);
        AfxInputKey(UINT(c), false);
    }
    AfxInputKey(VK_RETURN, true);
    AfxInputKey(VK_RETURN, false);
    MSG m;
    while (v.ChatOpen && ::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&m);
    ASSERT_FALSE(v.ChatOpen) << "Enter did not send the line";
    const uint32_t saidAt = v.BattleTick;
    v.NetSession->Stop();
    RunSteps(v, 8, [&] { GiveScriptedOrders(v, script); });
    v.ChangeMode(MODE_MAIN_MENU);

    const std::vector<BYTE> bytes = DemoBytes(path);
    CDemoFile demo;
    CString error;
    ASSERT_TRUE(ParseDemo(bytes.data(), bytes.size(), demo, error)) << error.GetString();
    EXPECT_TRUE(demo.problems.empty());
    std::vector<const CDemoRecord*> chats;
    for (const CDemoRecord& r : demo.records)
        if (r.kind == CDemoRecord::Chat) chats.push_back(&r);
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0]->tick, saidAt);
    const std::string said = chats[0]->text.GetString();
    ASSERT_GE(said.size(), 7u);
    EXPECT_EQ(said.substr(said.size() - 7), ": hold\n") << said;

    // The line as typed is still on the screen; the demo's comes after it.
    const int before = v.NetSession->m_chatLines.GetCount();
    ASSERT_TRUE(v.PlayDemo(path));
    while (v.GameMode == MODE_BATTLE && v.BattleTick < saidAt) StepNow(v);
    ASSERT_EQ(v.NetSession->m_chatLines.GetCount(), before + 1);
    EXPECT_EQ(std::string(v.NetSession->m_chatLines.GetTail()->text.GetString()), said);
}

// Every jump of the player's view is recorded where he made it: a right
// click on the field, a click on the small map, a division's marker. While
// the demo is watched, the watcher's own right click or edge scrolling keeps
// the recorded camera from pulling the view straight back.
TEST_P(DemoRun, ThePlayersJumpsOfTheViewAreRecordedAndTheWatchersLookStays) {
    const CDemoScript script;
    StartRecording(script);
    COrvaneView& v = *view;
    const CString path = v.DemoPath;
    const auto press = [&](int button, CPoint p) {
        AfxInputMouseMove(p.x, p.y);
        AfxInputMouseButton(button, true, p.x, p.y);
        AfxInputMouseButton(button, false, p.x, p.y);
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&m);
    };
    const CRect field = v.m_rcFieldArea;
    const CPoint onField(field.left + field.Width() / 2 + 150, field.top + field.Height() / 2 + 60);
    RunSteps(v, 4, [&] { GiveScriptedOrders(v, script); });
    std::vector<std::pair<uint32_t, CPoint>> jumps;
    const auto jumped = [&](const char* how) {
        jumps.emplace_back(v.BattleTick, v.m_rcVisible.CenterPoint());
        EXPECT_TRUE(jumps.size() < 2 || jumps.back().second != jumps[jumps.size() - 2].second) << how;
    };
    press(1, onField);
    jumped("right click");
    RunSteps(v, 2, [&] { GiveScriptedOrders(v, script); });
    const CRect map = v.MinimapWindowRect();
    press(0, CPoint(map.left + map.Width() / 5, map.top + map.Height() / 4));
    jumped("small map");
    RunSteps(v, 2, [&] { GiveScriptedOrders(v, script); });
    v.FocusDivision(0);
    jumped("division");
    RunSteps(v, 4, [&] { GiveScriptedOrders(v, script); });
    v.ChangeMode(MODE_MAIN_MENU);

    CDemoFile demo;
    CString error;
    const std::vector<BYTE> bytes = DemoBytes(path);
    ASSERT_TRUE(ParseDemo(bytes.data(), bytes.size(), demo, error)) << error.GetString();
    std::vector<std::pair<uint32_t, CPoint>> cameras;
    for (const CDemoRecord& r : demo.records)
        if (r.kind == CDemoRecord::Camera) cameras.emplace_back(r.tick, CPoint(r.x, r.y));
    EXPECT_EQ(cameras, jumps);

    // Watching: a right click looks elsewhere, and the recorded jumps that
    // come meanwhile leave the view there.
    ASSERT_TRUE(v.PlayDemo(path));
    press(1, onField);
    const CPoint looked = v.m_rcVisible.CenterPoint();
    while (v.GameMode == MODE_BATTLE && v.BattleTick < 12) StepNow(v);
    EXPECT_EQ(v.m_rcVisible.CenterPoint(), looked) << "the recorded camera pulled the view back";
    // Pushing the pointer against the field's edge rests the camera too.
    v.CameraFollow = 1;
    AfxInputMouseMove(field.left + 2, field.top + field.Height() / 2);
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&m);
    EXPECT_EQ(v.CameraFollow, 0) << "edge scrolling left the camera leading";
}

// Ctrl and a number focus a division: the view's jump is the first record
// of a recording that held none yet, so the file stays when it stops; the
// panel open on another division closes, its clock running again.
TEST_P(DemoRun, AFocusedDivisionIsRecordedAndClosesTheOpenPanel) {
    const CDemoScript script;
    StartRecording(script);
    COrvaneView& v = *view;
    RunSteps(v, 120, [&] { GiveScriptedOrders(v, script); });
    v.StopDemoRecording();
    v.StartDemoRecording();
    ASSERT_TRUE(v.Recording);
    const CString path = v.DemoPath;
    ASSERT_GE(v.Armies[v.LocalSide]->m_divisions.GetCount(), 2);
    v.PlaceDivisionPanel(TRUE, 0, -1000, -1000);
    ASSERT_TRUE(v.OverlayFlags & 8);
    v.SendMessage(WM_KEYDOWN, VK_CONTROL, 1);
    v.SendMessage(WM_KEYDOWN, '2', 1);
    v.SendMessage(WM_KEYUP, '2', 1);
    v.SendMessage(WM_KEYUP, VK_CONTROL, 1);
    EXPECT_EQ(v.FocusedDivision, 1);
    // The view stands on the man who leads the division, as it would when
    // centred there, not on the division's own place.
    int i = 0;
    const CDivision* focused = nullptr;
    for (POSITION pos = v.Armies[v.LocalSide]->m_divisions.GetHeadPosition(); pos; ++i) {
        const CDivision* d = v.Armies[v.LocalSide]->m_divisions.GetDivision(pos);
        if (i == 1) focused = d;
    }
    ASSERT_NE(focused, nullptr);
    const CUnit* lead = focused->GetLeadUnit();
    ASSERT_NE(lead, nullptr);
    const CPoint centre = v.m_rcVisible.CenterPoint();
    const auto centreFor = [&](int x, int y) {
        v.CentreFieldOn(x, y);
        return v.m_rcVisible.CenterPoint();
    };
    const CPoint onDivision = centreFor(focused->m_x, focused->m_y), onLeader = centreFor(lead->m_x, lead->m_y);
    ASSERT_NE(onDivision, onLeader) << "the leader stands too near the division's place to tell";
    EXPECT_EQ(centre, onLeader);
    EXPECT_FALSE(v.OverlayFlags & (4 | 8)) << "the panel stayed on the division left behind";
    EXPECT_TRUE(v.Channels[0].Active) << "the closed panel held the battle clock";
    v.StopDemoRecording();
    EXPECT_TRUE(AfxPathExists(path)) << "the recorded jump was thrown away";
    EXPECT_TRUE(LogHas(view, "Recording stopped"));
}

TEST_P(DemoRun, TheTildeKeyStopsARecordingAndAPlayback) {
    const CDemoScript script;
    StartRecording(script);
    COrvaneView& v = *view;
    const CString path = v.DemoPath;
    RunSteps(v, 20, [&] { GiveScriptedOrders(v, script); });
    v.OnTypedKey('~', 1, 0);
    EXPECT_FALSE(v.Recording);
    // The battle so far is kept and plays: nothing was cancelled.
    EXPECT_TRUE(LogHas(view, "Recording stopped"));
    EXPECT_FALSE(LogHas(view, "Recording cancelled"));
    EXPECT_EQ(v.GameMode, MODE_BATTLE) << "the battle goes on unrecorded";
    v.ChangeMode(MODE_MAIN_MENU);
    ASSERT_TRUE(v.PlayDemo(path));
    v.DemoLoop = 1;
    RunSteps(v, 5);
    v.OnTypedKey('`', 1, 0);
    EXPECT_EQ(v.GameMode, MODE_MAIN_MENU);
    EXPECT_FALSE(v.DemoPlayback);
    EXPECT_FALSE(v.DemoLoop);
    EXPECT_EQ(v.TargetOrders.GetCount(), 0);
    EXPECT_EQ(v.Armies[0], nullptr);
}

TEST_P(DemoRun, TheMenusDemoPlaysAtRandomAndLoops) {
    const CDemoScript script;
    StartRecording(script);
    COrvaneView& v = *view;
    RunSteps(v, 30, [&] { GiveScriptedOrders(v, script); });
    v.ChangeMode(MODE_MAIN_MENU);
    // "Demo", then Random in the list; the game's own loop paces the battle
    // meanwhile.
    doc->GetRoster().SpeedValue = 125;
    const bool small = GetParam().width <= 1024;
    run->Display().After(40, [this] { KeepScreenShot(AfxGetScreen(), "demo-list-" + std::to_string(GetParam().width)); });
    // The list stands in the middle of the screen.
    const CPoint randomButton((GetParam().width - kDemoSelectSize[0]) / 2 + kDemoSelectSize[0] - 391 + 60,
                        (GetParam().height - kDemoSelectSize[1]) / 2 + kDemoSelectSize[1] - 39 + 16);
    run->Display().ClickAfter(60, randomButton.x, randomButton.y);
    // A list still open later is closed, so a missed click fails the test
    // instead of holding it.
    run->Display().After(400, [] {
        if (CWnd* focus = CWnd::GetFocus(); focus && dynamic_cast<CDemoSelectDlg*>(focus))
            static_cast<CDemoSelectDlg*>(focus)->EndDialog(2);
    });
    run->Click(small ? 290 : 359, small ? 691 : 919);
    ASSERT_EQ(v.GameMode, MODE_BATTLE);
    EXPECT_TRUE(v.DemoPlayback);
    EXPECT_TRUE(v.DemoLoop) << "a demo picked at random starts the loop";
    doc->GetRoster().SpeedValue = 0;
    RunSteps(v, 40);
    v.DrawBattleScene();
    KeepScreenShot(AfxGetScreen(), "demo-playback-" + std::to_string(GetParam().width));
    // At the end of one demo the next one starts.
    uint32_t last = v.BattleTick;
    bool next = false;
    for (int i = 0; i < 3000 && !next; ++i) {
        StepNow(v);
        next = v.GameMode == MODE_BATTLE && v.BattleTick < last;
        last = v.BattleTick;
    }
    EXPECT_TRUE(next);
    EXPECT_TRUE(v.DemoPlayback);
    EXPECT_TRUE(v.DemoLoop);
}

TEST_P(DemoRun, ABattleWonInTheRecordingIsWonTheSameWayOnPlaybackAndScoresNothing) {
    CDemoScript script;
    script.divisions = 2;
    StartRecording(script);
    COrvaneView& v = *view;
    const CString path = v.DemoPath;
    // The second player sounds the retreat: his army leaves the field.
    std::vector<CTickState> recorded;
    int32_t endCalls = 0;
    for (int i = 0; i < 400 && v.GameMode == MODE_BATTLE; ++i) {
        GiveScriptedOrders(v, script);
        if (v.BattleTick == 30) v.QueueUnitOrder(32, 0, 0, 1, v.BattleTick);
        // The battle step's own work, so that the draws of the step in
        // which the army leaves are counted apart from the results screen's.
        const int32_t before = RandCallCount;
        if (v.RunBattleStep()) {
            recorded.push_back(Capture(v));
            continue;
        }
        endCalls = RandCallCount - before;
        v.ChangeMode(MODE_AFTER_BATTLE);
    }
    ASSERT_EQ(v.GameMode, MODE_AFTER_BATTLE) << "the battle ended";
    ASSERT_GT(endCalls, 0);
    EXPECT_FALSE(v.Recording);
    EXPECT_FALSE(LogHas(view, "Recording cancelled")) << "nothing to say on the results screen";
    const bool recordedResults = v.SideResults[0].filled;
    v.ChangeMode(MODE_MAIN_MENU);

    CPlayerRoster& roster = doc->GetRoster();
    const int32_t rating = roster.CurrentPlayer >= 0 ? roster.Players[roster.CurrentPlayer].Rating : 0;
    v.GetMessageLog().RemoveAll();
    // What the main menu itself draws, when the playback returns to it.
    const int32_t menuBefore = RandCallCount;
    v.ChangeMode(MODE_MAIN_MENU);
    const int32_t menuCalls = RandCallCount - menuBefore;
    ASSERT_TRUE(v.PlayDemo(path));
    int32_t lastCalls = 0;
    std::vector<CTickState> played;
    for (int i = 0; i < 400 && v.GameMode == MODE_BATTLE; ++i) {
        const int32_t before = RandCallCount;
        StepNow(v);
        if (v.GameMode == MODE_BATTLE) played.push_back(Capture(v));
        else lastCalls = RandCallCount - before;
    }
    EXPECT_EQ(v.GameMode, MODE_MAIN_MENU);
    ASSERT_EQ(played, recorded);
    // The last step, the one in which the army left, ran too, with the same
    // draws.
    EXPECT_EQ(lastCalls, endCalls + menuCalls);
    // The watched battle scored nothing: no results, the rating as it was.
    EXPECT_EQ(roster.CurrentPlayer >= 0 ? roster.Players[roster.CurrentPlayer].Rating : 0, rating);
    EXPECT_FALSE(v.SideResults[0].filled);
    EXPECT_TRUE(recordedResults) << "the recorded battle had its results";
}

TEST_P(DemoRun, RecordingTakesTheFirstFreeNumberAndARecordingWithoutABattleLeavesNoFile) {
    COrvaneView& v = *view;
    const std::filesystem::path folder = AfxResolvePathForWrite(v.GetDemoFolder() + "x");
    std::filesystem::create_directories(folder.parent_path());
    auto touch = [&](const char* name) { std::ofstream(folder.parent_path() / name) << "DEMO x\n"; };
    touch("demo00.dat");
    touch("demo01.dat");
    touch("demo05.dat");
    v.StartDemoRecording();
    ASSERT_TRUE(v.Recording);
    EXPECT_NE(v.DemoPath.Find("demo02.dat"), -1);
    // Switched off before the battle: the empty file goes.
    v.StopDemoRecording();
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "demo02.dat"));
    EXPECT_TRUE(LogHas(view, "Recording cancelled"));
    std::filesystem::remove(folder.parent_path() / "demo00.dat");
    v.StartDemoRecording();
    EXPECT_NE(v.DemoPath.Find("demo00.dat"), -1) << "the first free number, though higher ones exist";
    v.StopDemoRecording();
}

// What the log says of a demo or a recording names its files as the
// system spells them, read from the screen: a demo asked for in other
// letter case is told by its real name, the home folder as "~", and a
// scenario the recording cannot copy is told with the demo it was for.
TEST_P(DemoRun, TheDemosAndTheRecordingsWordsTellTheirFilesAsTheSystemSpellsThem) {
    COrvaneView& v = *view;
    namespace fs = std::filesystem;
    const fs::path data = AfxGetUserDataFolder();
    const CHomeFolderAs home(data.parent_path());
    auto told = [&](const fs::path& file) { return "~/" + fs::relative(file, data.parent_path()).string(); };
    const fs::path demos = fs::path(AfxResolvePathForWrite(v.GetDemoFolder() + "x")).parent_path();
    fs::create_directories(demos);
    std::ofstream(demos / "Kept Demo.dat") << "not a demo at all\n";
    AfxClearShownMessages();
    EXPECT_FALSE(v.PlayDemo(v.GetDemoFolder() + "KEPT DEMO.DAT"));
    ASSERT_EQ(AfxGetShownMessages().size(), 1u);
    EXPECT_THAT(AfxGetShownMessages()[0], ::testing::HasSubstr("The demo " + told(demos / "Kept Demo.dat") + " is not played: "));

    v.StartDemoRecording();
    ASSERT_TRUE(v.Recording);
    const std::string demo = AfxResolvePath(v.DemoPath);
    const CString gone = v.GetCacheFolder() + "Gone Battle.tmp";
    v.TempFiles.AddTail(new CString(gone));
    v.GetMessageLog().RemoveAll();
    v.RecordExchangedScenario();
    EXPECT_FALSE(v.Recording);
    run->Run(200);
    EXPECT_THAT(ReadLogFromScreen(v), ::testing::HasSubstr("The battle's scenario " + AfxResolvePath(gone) +
                                                           " cannot be copied into the demo " + told(demo)));
}

TEST_P(DemoRun, ADemoOfABattleBetweenTwoMachinesMakesTheirDrawsAgain) {
    const CDemoScript script;
    StartRecording(script);
    COrvaneView& v = *view;
    const CString path = v.DemoPath;
    RunSteps(v, 10, [&] { GiveScriptedOrders(v, script); });
    v.ChangeMode(MODE_MAIN_MENU);
    std::vector<BYTE> bytes = DemoBytes(path);
    CDemoFile demo;
    CString error;
    ASSERT_TRUE(ParseDemo(bytes.data(), bytes.size(), demo, error));
    ASSERT_EQ(demo.setup.connected, 0);
    // The connected byte is the last of the clock record.
    const std::vector<BYTE> clock = EncodeDemoClock(demo.setup);
    const auto at = std::search(bytes.begin(), bytes.end(), clock.begin(), clock.end());
    ASSERT_NE(at, bytes.end());
    // Played as recorded alone, the armies keep their settings; played as
    // recorded over the network, each army's two settings are drawn at the
    // load, as both machines drew them (and the draws after them follow).
    // The opening orders follow the same rule: alone, the side the player
    // did not command gets only its detachments' orders; between two
    // machines every division of both sides gets its own.
    int32_t draws[2] = {};
    int otherOpening[2] = {};
    for (int connected = 0; connected < 2; ++connected) {
        *(at + long(clock.size()) - 1) = BYTE(connected);
        ReplaceKitFile(run->WorkFolder(), "connected.dat", &bytes);
        ASSERT_TRUE(v.PlayDemo("connected.dat"));
        draws[connected] = RandCallCount;
        EXPECT_EQ(bool(v.MakesConnectedDraws()), connected == 1);
        for (int i = 0; i < v.TargetOrders.GetCount(); ++i) {
            const TargetOrderRecord* r = v.TargetOrders.GetAt(i);
            if (r->tick == 0 && r->GetSide() == v.OtherSide) ++otherOpening[connected];
        }
        v.OnTypedKey('~', 1, 0);
    }
    EXPECT_NE(draws[1], draws[0]);
    EXPECT_GT(otherOpening[1], otherOpening[0]);
    EXPECT_FALSE(v.MakesConnectedDraws()) << "only while the demo plays";
}

namespace {
// The message `army` has queued next: (id, speaker), or (-1, 0) for none.
std::pair<int, int> NextMessage(CArmy* army) {
    CBattleMessage m;
    if (!army || !army->TakeBattleMessage(m)) return {-1, 0};
    return {m.messageId, m.speaker};
}

CBattalion* FirstBattalion(CArmy* army) {
    POSITION dp = army->m_divisions.GetHeadPosition();
    CDivision* d = army->m_divisions.GetDivision(dp);
    POSITION bp = d->m_battalions.GetHeadPosition();
    return d->m_battalions.GetBattalion(bp);
}

// The recorder's first battalion warns of the enemy's headquarters in
// danger, as its assault on them would; what each army then queues.
std::pair<std::pair<int, int>, std::pair<int, int>> RecordersHeadquartersWarning(COrvaneView& v) {
    CArmy* own = v.Armies[v.LocalSide & 1];
    CArmy* other = v.Armies[v.OtherSide & 1];
    // What the battle had told so far (the drum's news) is shown already.
    while (NextMessage(own).first >= 0 || NextMessage(other).first >= 0) {
    }
    CBattalion* b = FirstBattalion(own);
    const int32_t calls = RandCallCount;
    b->WarnHeadquartersInDanger();
    EXPECT_EQ(RandCallCount, calls);
    return {NextMessage(own), NextMessage(other)};
}
}  // namespace

// A demo shows its recorder's reports as he had them: the threat his own
// men make to the enemy's headquarters is his general's news, as it was in
// his battle, never the other player's cry for his own headquarters in
// another clan's voice. Only the showing follows the recorder: the playback
// keeps the recorded battle tick for tick, and the report draws nothing
// from the battle's generator.
TEST_P(DemoRun, TheRecordersReportsComeBackAsHeHadThem) {
    const CDemoScript script;
    StartRecording(script);
    COrvaneView& v = *view;
    const CString path = v.DemoPath;
    const std::vector<CTickState> recorded = RunSteps(v, 60, [&] { GiveScriptedOrders(v, script); });
    v.ChangeMode(MODE_MAIN_MENU);

    ASSERT_TRUE(v.PlayDemo(path));
    const std::vector<CTickState> played = RunSteps(v, 30);
    ASSERT_EQ(played.size(), 30u);
    EXPECT_EQ(played.back(), recorded[29]);
    CArmy* own = v.Armies[v.LocalSide & 1];
    ASSERT_EQ(v.LocalSide, 0) << "the recorder played side 0";
    const auto [ownReport, otherReport] = RecordersHeadquartersWarning(v);
    EXPECT_EQ(ownReport, std::make_pair(int(kMsgEnemyHqInDanger), FirstBattalion(own)->m_division->m_general->id));
    EXPECT_EQ(otherReport.first, -1) << "the other player's report shown as the recorder's";

    // On the screen: the popup of the recorder's news.
    own->SetMessageCounter(0);
    v.ArmyMessageTick = -1;
    FirstBattalion(own)->WarnHeadquartersInDanger();
    int shown = -1;
    for (int t = 1; t < 400; t += 10)
        run->Display().After(DWORD(t), [&shown, width = GetParam().width] {
            if (auto* popup = dynamic_cast<CPopupMessageDlg*>(AfxGetModal()); popup && shown < 0) {
                shown = popup->m_nMessage;
                KeepScreenShot(AfxGetScreen(), "demo-recorders-report-" + std::to_string(width));
            }
        });
    run->Run(400);
    EXPECT_EQ(shown, kMsgEnemyHqInDanger);
    if (v.DemoPlayback) v.OnTypedKey('`', 1, 0);
}

// A demo that ends while a popup of its battle is up (it plays on behind
// one) takes the popup with it: the main menu is never drawn under it.
TEST_P(DemoRun, APopupUpAtTheDemosEndGoesWithIt) {
    const CDemoScript script;
    StartRecording(script);
    COrvaneView& v = *view;
    const CString path = v.DemoPath;
    RunSteps(v, 40, [&] { GiveScriptedOrders(v, script); });
    v.ChangeMode(MODE_MAIN_MENU);
    ASSERT_TRUE(v.PlayDemo(path));
    RunSteps(v, 36);
    ASSERT_EQ(v.GameMode, MODE_BATTLE);
    // Four steps before the end the watcher's army cries out; the game's
    // own loop shows it and runs the demo on to its end behind it.
    v.Armies[v.LocalSide & 1]->AddBattleMessage(kMsgFriendlyHqInDanger, -2, 0);
    bool popupSeen = false, popupOverMenu = false;
    for (DWORD t = 1; t < 6000; t += 5)
        run->Display().After(t, [&] {
            const bool popup = v.PopupOpen || AfxGetModal();
            popupSeen = popupSeen || (popup && v.GameMode == MODE_BATTLE);
            popupOverMenu = popupOverMenu || (popup && v.GameMode != MODE_BATTLE);
        });
    run->Run(6000);
    EXPECT_TRUE(popupSeen) << "no popup came up";
    EXPECT_EQ(v.GameMode, MODE_MAIN_MENU);
    EXPECT_FALSE(v.DemoPlayback);
    EXPECT_FALSE(popupOverMenu) << "the popup stood over the main menu";
}

// The list as the player opens it from the main menu, over the kit's demos,
// the player's demo00 of the battle of the kit's demo00, two demos of one
// battle recorded here and a file of a demo's name that is none: every row
// stands whole inside the list, in its own letter case, the selected one
// too, and each reads as no other (the player's demo00 apart from the
// kit's). OK on the damaged file says why in a box that stays
// until the player answers it; the menu is back after.
TEST_P(DemoRun, EveryRowOfTheListStandsWholeAndADamagedDemosReasonStaysUntilAnswered) {
    namespace fs = std::filesystem;
    COrvaneView& v = *view;
    const CDemoScript script;
    // The rows the list must show, each once.
    std::vector<std::string> rows;
    auto described = [&](const std::vector<BYTE>& bytes) {
        CString description;
        EXPECT_TRUE(ReadDemoDescription(bytes.data(), bytes.size(), description));
        return std::string(description.GetString());
    };
    // The player's first demo, demo00, is of the same battle and players
    // as the kit's demo00.
    const fs::path own = AfxResolvePathForWrite(v.GetDemoFolder() + "demo00.dat");
    fs::create_directories(own.parent_path());
    fs::copy_file(AfxResolvePath(v.GetKitDemoFolder() + "demo00.dat"), own);
    rows.push_back(described(DemoBytes(own.string().c_str())) + " (demo00)");
    for (int i = 0; i < 2; ++i) {
        StartRecording(script);
        const CString path = v.DemoPath;
        RunSteps(v, 3, [&] { GiveScriptedOrders(v, script); });
        v.ChangeMode(MODE_MAIN_MENU);
        rows.push_back(described(DemoBytes(path)) + " (" + fs::path(AfxResolvePath(path)).stem().string() + ")");
    }
    ASSERT_EQ(rows[1].substr(0, rows[1].size() - 9), rows[2].substr(0, rows[2].size() - 9)) << "one battle twice";
    for (const fs::directory_entry& e : fs::directory_iterator(AfxResolvePath(v.GetKitDemoFolder())))
        rows.push_back(described(DemoBytes(e.path().string().c_str())) + " (game's " + e.path().stem().string() + ")");
    ASSERT_EQ(rows.size(), 5u) << "the kit ships two demos";
    ASSERT_NE(std::find(rows.begin(), rows.end(), rows[0].substr(0, rows[0].size() - 9) + " (game's demo00)"),
              rows.end())
        << "the kit's demo00 is not the battle of the player's";
    const fs::path damaged = fs::path(AfxResolvePathForWrite(v.GetDemoFolder() + "demo06.dat"));
    std::ofstream(damaged) << "NOPE, no demo\n";
    rows.push_back("Damaged: demo06.dat (does not begin as a demo)");

    AfxSetMessageBoxHandler(AfxShowMessageBoxDialog);
    struct Plain {
        ~Plain() { AfxSetMessageBoxHandler(nullptr); }
    } plain;
    AfxClearShownMessages();
    // Which expected row the screen shows at each row of the list, and
    // whether it ends inside the list.
    auto readRows = [&](CDemoSelectDlg& dlg, std::vector<int>& shown) {
        CRect w;
        dlg.GetWindowRect(&w);
        shown.assign(dlg.Entries.size(), -1);
        ASSERT_TRUE(dlg.RowLetters.mixedCase && dlg.SelectedLetters.mixedCase) << "no small letters in the kit";
        for (size_t i = 0; i < dlg.Entries.size(); ++i) {
            const bool selected = int(i) == dlg.SelectedRow;
            const std::string set = std::string(selected ? CDemoSelectDlg::kSelectedRowLetters
                                                         : CDemoSelectDlg::kRowLetters) + kMixedCaseSuffix;
            const CPoint at = dlg.RowTextAt(int(i) - dlg.TopRow) + CPoint(w.left, w.top);
            const int cw = (selected ? dlg.SelectedLetters : dlg.RowLetters).set->GetWidth();
            for (size_t r = 0; r < rows.size(); ++r)
                if (CScreenLetters(set).Shows(CLetterGround::Any(), rows[r], at.x, at.y)) {
                    shown[i] = int(r);
                    EXPECT_LE(at.x + int(rows[r].size()) * cw, w.left + dlg.ListArea.right) << rows[r];
                }
        }
    };
    std::vector<int> opened, damagedRow;
    int damagedAt = -1;
    run->Display().After(100, [&] {
        auto* dlg = dynamic_cast<CDemoSelectDlg*>(AfxGetModal());
        ASSERT_NE(dlg, nullptr) << "the list did not open";
        readRows(*dlg, opened);
        for (size_t i = 0; i < dlg->Entries.size(); ++i)
            if (dlg->Entries[i].Damaged()) damagedAt = int(i);
        ASSERT_GE(damagedAt, 0);
        CRect w;
        dlg->GetWindowRect(&w);
        const CPoint row = dlg->RowTextAt(damagedAt - dlg->TopRow) + CPoint(w.left + 20, w.top + 4);
        AfxInputMouseButton(0, true, row.x, row.y);
        AfxInputMouseButton(0, false, row.x, row.y);
    });
    run->Display().After(200, [&] {
        auto* dlg = dynamic_cast<CDemoSelectDlg*>(AfxGetModal());
        ASSERT_NE(dlg, nullptr);
        readRows(*dlg, damagedRow);
        CRect w;
        dlg->GetWindowRect(&w);
        const CPoint ok = dlg->GetButtons().FindById(CDemoSelectDlg::kOk)->GetRect().CenterPoint();
        AfxInputMouseButton(0, true, w.left + ok.x, w.top + ok.y);
        AfxInputMouseButton(0, false, w.left + ok.x, w.top + ok.y);
    });
    // The box is looked at a second after it came up and again well past
    // the time a line of the log lasts, then answered.
    DWORD boxSince = 0;
    bool shownAtFirst = false, shownLater = false;
    auto look = std::make_shared<std::function<void()>>();
    *look = [&, look] {
        CWnd* box = dynamic_cast<CMessageBoxDlg*>(AfxGetModal());
        if (box && !boxSince) boxSince = run->Now();
        if (box && run->Now() - boxSince >= 1000 && !shownAtFirst) shownAtFirst = OnScreenWhole(*box);
        if (box && run->Now() - boxSince >= 8000) {
            shownLater = OnScreenWhole(*box);
            AfxInputKey(VK_RETURN, true);
            AfxInputKey(VK_RETURN, false);
            return;
        }
        if (run->Now() > 20000 + boxSince) return;
        run->Display().After(100, *look);
    };
    run->Display().After(300, *look);
    const CCommandButton* demos = v.GetButtons().FindById(2);
    ASSERT_NE(demos, nullptr);
    const CPoint at = demos->GetRect().CenterPoint();
    run->Display().After(30000, [] { AfxEndModalDialogs(IDCANCEL); });
    run->Click(at.x, at.y);
    for (int t = 0; t < 200 && AfxGetModal(); ++t) run->Run(100);

    ASSERT_EQ(opened.size(), rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(std::count(opened.begin(), opened.end(), int(r)), 1) << "not shown whole once: " << rows[r];
    ASSERT_GE(damagedAt, 0);
    EXPECT_EQ(damagedRow[size_t(damagedAt)], int(rows.size()) - 1) << "the selected damaged row is not whole";
    EXPECT_TRUE(boxSince) << "no box after OK on the damaged demo";
    EXPECT_TRUE(shownAtFirst && shownLater) << "the box did not stay on the screen";
    const std::vector<std::string> said = AfxGetShownMessages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_THAT(said[0], ::testing::HasSubstr("ERROR: "));
    EXPECT_THAT(said[0], ::testing::HasSubstr(PathToTell(damaged.string()) + " is not played: does not begin as a demo."));
    EXPECT_EQ(AfxGetModal(), nullptr);
    EXPECT_EQ(v.GameMode, MODE_MAIN_MENU);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DemoRun, ::testing::ValuesIn(kScreenLayouts));

// The army commands keep the recorder's own screen: a demo recorded on the
// small screen plays the same on the large one (side 1's front steps are
// read by the recorder's screen).
TEST(DemoAcrossLayouts, ADemoRecordedOnTheSmallScreenPlaysTheSameOnTheLarge) {
    AfxSetWallClock([] { return kFixedWallClock; });
    std::vector<CTickState> recorded;
    CString path;
    std::shared_ptr<CScratchUserFolders> user;
    {
        CGameRun run(kScreenLayouts[0].desktop);
        ASSERT_TRUE(run.Start());
        COrvaneView& v = *run.View();
        run.Click(500, 500);
        v.GetDocument()->GetRoster().SpeedValue = 0;
        const CDemoScript script;
        CString error;
        ASSERT_TRUE(StartScriptedDemo(v, script, error)) << error.GetString();
        recorded = RunSteps(v, 120, [&] { GiveScriptedOrders(v, script); });
        v.ChangeMode(MODE_MAIN_MENU);
        path = v.DemoPath;
        user = run.UserFolders();
    }
    {
        CGameRun run(kScreenLayouts[1].desktop, {"velmor"}, user);
        ASSERT_TRUE(ChooseLargeLayout());
        ASSERT_TRUE(run.Start());
        COrvaneView& v = *run.View();
        run.Click(500, 500);
        ASSERT_EQ(v.GetScreenWidth(), 1280);
        v.GetDocument()->GetRoster().SpeedValue = 0;
        ASSERT_TRUE(v.PlayDemo(path));
        const std::vector<CTickState> played = RunSteps(v, 1000);
        EXPECT_EQ(v.GameMode, MODE_MAIN_MENU);
        ASSERT_EQ(played.size(), recorded.size());
        for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], recorded[i]) << "tick " << i + 1;
    }
    AfxSetWallClock(nullptr);
}
