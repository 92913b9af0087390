// The battle in lockstep between two real games, each the whole program
// headless in a process of its own, on the loopback address, on the real
// clock. The two are connected, given the same battle of the kit (the test
// stands in for the road from the lobby to the deployment), and fight it to
// its end with orders from both sides; each reports what its battle came to.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "Units/Unit.h"
#include "army/Army.h"
#include "core/Random.h"
#include "net/DemoFile.h"
#include "net/NetMessages.h"
#include "net/NetSession.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/PathResolver.h"
#include "platform/afx/Time.h"
#include "shell/TestReport.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/BattleChoice.h"
#include "tests/support/DemoViewer.h"
#include "tests/support/GameRun.h"
#include "ui/TacticScreen.h"
#include "world/Person.h"

namespace {

DWORD RealMs() {
    using namespace std::chrono;
    return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// When the joiner's army leaves the field in a battle fought to its end.
constexpr uint32_t kWithdrawTick = 60;

// How one game takes part.
struct CPeerPlan {
    bool host = true;
    int port = 0;            // the host's, for the joiner
    DWORD dropEvery = 0;     // the fault injector: one unguaranteed send in N dropped
    bool dropFirstTick = false;  // the host's tick 0 is lost as well
    uint32_t orderTick = 5;  // when this side gives its orders
    // The joiner's army leaves the field, which ends the battle: well after
    // the last of both sides' orders (by tick 17) has been carried out.
    uint32_t withdrawTick = kWithdrawTick;
    uint32_t dieAtTick = 0;  // the joiner ends itself (SIGKILL) at this tick
    DWORD runMs = 90000;     // the longest the game runs
    // Each records the battle, switched on as the roster's switch does;
    // the joiner says a line while they deploy.
    bool record = false;
    // When this player types a chat line ("T", the letters, Enter): the
    // host "go", the joiner "hi".
    uint32_t chatTick = 0;
    // The host sends his army forward by its key, then orders a division
    // of the line as a player does, by a click on the field, and sends the
    // army forward again.
    bool clickThenForward = false;
    // Two battles in a row: the joiner writes a byte here once it has
    // entered the second; the host reads it before it enters.
    int secondBattleFd = -1;
};

// What a game's battle came to, as the child writes it.
struct CPeerReport {
    int mode = -1;
    uint32_t endTick = 0;
    int32_t endRandCalls = -1;
    uint64_t digest = 0;
    int outOfSync = 0;
    int lost = 0;
    std::string messages;
};

std::string FormatReport(const CPeerReport& r) {
    std::ostringstream out;
    out << r.mode << ' ' << r.endTick << ' ' << r.endRandCalls << ' ' << r.digest << ' ' << r.outOfSync << ' '
        << r.lost << '\n'
        << r.messages;
    return out.str();
}

CPeerReport ParseReport(const std::string& text) {
    CPeerReport r;
    std::istringstream in(text);
    in >> r.mode >> r.endTick >> r.endRandCalls >> r.digest >> r.outOfSync >> r.lost;
    std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    r.messages = rest;
    return r;
}

// Starts the game and connects it to the other child: Ann hosts and hands
// her port down `portWrite`, Bob reads it from `portRead` and joins. 0, or
// the child's exit code for the step that failed.
int StartAndConnect(CGameRun& run, bool host, int portWrite, int portRead) {
    if (!run.Start()) return 10;
    run.Run(100);
    COrvaneView* view = run.View();
    if (!view) return 11;
    // The peers' clocks are real: the link and the resends run on them,
    // and a game with nothing to do waits as the real program does, rather
    // than spinning a virtual clock on against its peer.
    run.Display().SetRealTime();
    AfxSetTickSource(RealMs);
    CNetSession& session = *view->NetSession;
    session.SetKitFolder(KitFolder().c_str());
    if (host) {
        WORD p = HostOnFreePort(session, "Ann|1");
        if (!p || write(portWrite, &p, sizeof p) != sizeof p) return 12;
        if (!PumpUntil({&session}, [&] { return session.m_players.GetCount() == 1; }, 20000)) return 13;
    } else {
        WORD p = 0;
        if (read(portRead, &p, sizeof p) != sizeof p) return 14;
        CNetListEntry* battle = FindBattle(session, p, {}, 20000);
        if (!battle || !session.Join(battle->guid, "Bob|3")) return 15;
        if (!PumpUntil({&session}, [&] { return session.m_remote.id == 1; }, 20000)) return 16;
    }
    return 0;
}

int FightToTheEnd(CGameRun& run, const CPeerPlan& plan, const std::string& out);
int EnterTheBattle(COrvaneView& view, const CPeerPlan& plan);

// The child's whole life: start the game, connect, load the battle, fight
// it and write the report to `out`. `portPipe` carries the host's port.
int RunPeer(CPeerPlan plan, int portWrite, int portRead, const std::string& out) {
    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    AfxSetWallClock([] { return kFixedWallClock; });
    CGameRun run;
    if (const int failed = StartAndConnect(run, plan.host, portWrite, portRead)) return failed;
    COrvaneView* view = run.View();
    CNetSession& session = *view->NetSession;
    if (plan.dropEvery) session.GetDirectPlay()->SetFaults(CNetFaults{plan.dropFirstTick ? 1 : plan.dropEvery, 0});
    view->ResendTimeout = 0.05;
    if (const int failed = EnterTheBattle(*view, plan)) return failed;
    return FightToTheEnd(run, plan, out);
}

// Both games enter the same battle of the kit, at the fastest speed. 0, or
// the child's exit code for the step that failed.
int EnterTheBattle(COrvaneView& view, const CPeerPlan& plan) {
    view.IsHost = plan.host ? 1 : 0;
    if (COrvaneDoc* doc = view.GetDocument()) doc->GetRoster().SpeedValue = 0;
    // Both draw the armies alike from one seed.
    GameSrand(1234);
    RandCallCount = 0;
    CBattleChoice choice;
    choice.battlefield = 0;
    choice.divisions = 2;
    choice.frontX[0] = 1900;
    choice.frontX[1] = 2700;
    choice.localSide = plan.host ? 0 : 1;
    std::string error;
    if (!ChooseBattle(view, choice, error)) return 17;
    AfxClearShownMessages();
    view.ChangeMode(MODE_BATTLE);
    if (view.GameMode != MODE_BATTLE) return 18;
    return 0;
}

// Fights the battle the game has entered to its end, as `plan` says, and
// writes the report to `out`.
int FightToTheEnd(CGameRun& run, const CPeerPlan& plan, const std::string& out) {
    COrvaneView* view = run.View();
    CPeerReport report;
    bool ordered = false, withdrawn = false, ended = false, said = false, clicked = false, forward = false;
    // The battle as it stood in the step that ended it.
    view->NetBattleEndWatch = [&] {
        if (ended) return;
        ended = true;
        report.endTick = view->BattleTick;
        report.endRandCalls = RandCallCount;
        report.digest = BattleUnitDigest(*view);
    };
    const DWORD start = RealMs();
    // Watched between messages and, since popups run loops of their own,
    // whenever the game reads the clock: the end is seen before the battle
    // is freed, whichever loop it happens in.
    bool watching = false;
    // What was said up to the moment the battle was left: a peer that
    // leaves afterwards is no loss of this battle.
    size_t shownAtLeaving = SIZE_MAX;
    int leftFor = -1;
    std::function<void()> watch = [&] {
        if (!watching && leftFor == -1 && view->GameMode >= 0 && view->GameMode != MODE_BATTLE) {
            leftFor = view->GameMode;
            shownAtLeaving = AfxGetShownMessages().size();
        }
        // Only a battle that stands is ordered: the clock is read while a
        // lost session takes the game out of it too, its armies half gone.
        if (watching || view->GameMode != MODE_BATTLE || !view->BattleReady) return;
        watching = true;
        IDirectPlay3A* link = view->NetSession->GetDirectPlay();
        if (plan.dropFirstTick && view->BattleTick >= 1 && link) link->SetFaults(CNetFaults{plan.dropEvery, 0});
        if (!ordered && view->BattleTick >= plan.orderTick) {
            ordered = true;
            // The host's divisions attack; the joiner beats its drum and
            // withdraws its army, which ends the battle once it has left:
            // orders of both kinds travel both ways.
            CArmy* own = view->Armies[view->LocalSide];
            if (plan.host) {
                for (POSITION pos = own->m_divisions.GetHeadPosition(); pos;) {
                    CDivision* d = own->m_divisions.GetDivision(pos);
                    // The division to be clicked keeps its place in the line.
                    if (!plan.clickThenForward || d->m_number != 1) view->IssueDivisionOrder(d->m_number, 11, 0, -1, 1);
                }
                // The army forward, by its key: the line moves up.
                if (plan.clickThenForward) view->OnCommandKey('f');
            } else {
                view->IssueDivisionOrder(0, 14, 0, -1, 1);
                view->PostNetUnitOrder(29, 1, 0);
                view->QueueUnitOrder(29, 1, 0, view->LocalSide, view->BattleTick + 1, 255);
            }
        }
        if (plan.clickThenForward && !clicked && view->BattleTick >= plan.orderTick + 6) {
            clicked = true;
            // The division of the line chosen on the field: selected, and a
            // move to a point well behind it completed by the button-up.
            CDivision* d = view->Armies[view->LocalSide]->GetDivision(1, FALSE);
            view->SelectDivision(d, TRUE, FALSE);
            view->Command.Reset();
            view->Command.division = d->m_number;
            view->Command.orderType = 16;
            view->Command.targetX = d->m_x - 800;
            view->Command.targetY = d->m_y;
            view->CommandPending = 1;
            view->CompletePendingCommand();
        }
        // And the army forward once more.
        if (plan.clickThenForward && !forward && view->BattleTick >= plan.orderTick + 12) {
            forward = true;
            view->OnCommandKey('f');
        }
        if (!plan.host && !withdrawn && view->BattleTick >= plan.withdrawTick) {
            withdrawn = true;
            view->PostNetUnitOrder(32, 1, 0);
            view->QueueUnitOrder(32, 1, 0, view->LocalSide, view->BattleTick + 1, 255);
        }
        if (plan.dieAtTick && view->BattleTick >= plan.dieAtTick) kill(getpid(), SIGKILL);
        if (plan.chatTick && !said && view->BattleTick >= plan.chatTick) {
            said = true;
            for (char key : std::string(plan.host ? "TGO\r" : "THI\r")) {
                AfxInputKey(UINT(key), true);
                AfxInputKey(UINT(key), false);
            }
        }
        watching = false;
    };
    AfxSetTickSource([&] {
        watch();
        return RealMs();
    });
    run.App().RunUntil([&] {
        watch();
        return (view->GameMode != MODE_BATTLE && view->GameMode != MODE_DUAL) ||
               (view->GameMode == MODE_DUAL && RealMs() - start > 500) || RealMs() - start > plan.runMs;
    });
    watch();
    report.mode = leftFor;
    // The host stays on its results until the joiner has gone (or a moment
    // at most), so the joiner's end is never cut short by the host's
    // leaving. Before a second battle it stays anyway, until the joiner
    // says it has entered it.
    if (plan.host && view->GameMode == MODE_AFTER_BATTLE && plan.secondBattleFd < 0) {
        const DWORD linger = RealMs();
        run.App().RunUntil([&] { return !view->IsConnected() || RealMs() - linger > 1500; });
    }
    std::vector<std::string> shown = AfxGetShownMessages();
    if (shown.size() > shownAtLeaving) shown.resize(shownAtLeaving);
    for (const std::string& m : shown) {
        report.outOfSync += m.find("out of sync") != std::string::npos;
        report.lost += m.find("Session Lost!") != std::string::npos;
        report.messages += m + "\n";
    }
    for (int i = 0; i < view->GetMessageLog().GetCount(); ++i)
        report.messages += std::string(view->GetMessageLog().GetAt(i)->Text.GetString()) + "\n";
    std::ofstream(out) << FormatReport(report);
    AfxSetTickSource(nullptr);
    view->NetBattleEndWatch = nullptr;
    // The demo leaves with the report: the game's folders go with it.
    if (plan.record && !view->DemoPath.IsEmpty()) {
        std::error_code ec;
        std::filesystem::copy_file(AfxResolvePath(view->DemoPath), out + ".dat",
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    return 0;
}

// The battle as it stands at `tick` (its draws and the digest of its
// units) into `report`, once: true when taken now.
bool TakeTheBattleAt(COrvaneView& view, uint32_t tick, CPeerReport& report, bool& taken) {
    if (taken || view.GameMode != MODE_BATTLE || view.BattleTick != tick) return false;
    taken = true;
    report.endTick = view.BattleTick;
    report.endRandCalls = RandCallCount;
    report.digest = BattleUnitDigest(view);
    return true;
}

// Runs the game's loop on the real clock for `ms`, or until `done`.
template <typename Done>
void RunFor(CGameRun& run, DWORD ms, Done done) {
    const DWORD end = RealMs() + ms;
    run.App().RunUntil([&] { return done() || int32_t(RealMs() - end) >= 0; });
}

// The deployment screen against a peer, as the armies' exchange leaves
// it, with the commander dragged into the first slot by the mouse. 0, or
// the child's exit code for the step that failed.
int Deploy(CGameRun& run, const CPeerPlan& plan, int portWrite, int portRead) {
    if (const int failed = StartAndConnect(run, plan.host, portWrite, portRead)) return failed;
    COrvaneView* view = run.View();
    view->IsHost = plan.host ? 1 : 0;
    if (COrvaneDoc* doc = view->GetDocument()) doc->GetRoster().SpeedValue = 0;
    // What the battle menu and the armies' exchange hand over: the field,
    // the two clans, the date and this player's side.
    view->BattleMap = 0;
    view->BattleClans[0] = 1;
    view->BattleClans[1] = 3;
    view->BattleDate = CGameTime(1560 + 428, 6, 15, 9, 15);
    view->PlayKind = 1;
    if (!view->LoadDefaultFormationLists(view->GetDocument()->GetDataPath() + "Default Formation Lists A.fed"))
        return 21;
    // The lobby leaves the network's channel running.
    view->SetTimerInterval3(50);
    view->LocalSide = plan.host ? 0 : 1;
    view->OtherSide = plan.host ? 1 : 0;
    if (plan.record) {
        // Both load one scenario file, as the exchange's; each demo, opened
        // by the roster's switch, takes it in.
        const CString scenario = view->GetCacheFolder() + (plan.host ? "host.tmp" : "client.tmp");
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(AfxResolvePathForWrite(scenario)).parent_path(), ec);
        std::filesystem::copy_file(AfxResolvePath(view->GetDocument()->GetDataPath() + "Default.STE"),
                                   AfxResolvePathForWrite(scenario), std::filesystem::copy_options::overwrite_existing,
                                   ec);
        view->TempFiles.AddTail(new CString(scenario));
        if (!view->SetupBattle(view->BattleNumber, false, scenario)) return 22;
        view->StartDemoRecording();
        view->RecordExchangedScenario();
        if (!view->Recording) return 23;
        // The exchange's last step: the generals rested, their captains named.
        view->ReadyBattleGenerals(view->BattleSeed);
    }
    view->ChangeMode(MODE_TACTIC);
    if (view->GameMode != MODE_TACTIC) return 17;
    RunFor(run, 300, [] { return false; });

    // The commander into the first slot, by the mouse.
    CTacticState& t = view->GetTacticState();
    CIcon* portrait = view->GetIcons().FindById(kPortraitIconBase + t.commanderId);
    if (!portrait) return 18;
    const CPoint from = portrait->GetRect().CenterPoint(), to = t.slotRects[0].CenterPoint();
    AfxInputMouseMove(from.x, from.y);
    AfxInputMouseButton(0, true, from.x, from.y);
    RunFor(run, 100, [] { return false; });
    AfxInputMouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
    RunFor(run, 100, [] { return false; });
    AfxInputMouseMove(to.x, to.y);
    RunFor(run, 100, [] { return false; });
    AfxInputMouseButton(0, false, to.x, to.y);
    RunFor(run, 10000, [&] { return t.slotGenerals[0] == t.commanderId; });
    if (t.slotGenerals[0] != t.commanderId) return 19;
    return 0;
}

// A click on the deployment's OK.
bool PressTacticOk(COrvaneView& view) {
    CCommandButton* ok = view.GetButtons().FindById(kTacticOK);
    if (!ok) return false;
    const CPoint at = ok->GetRect().CenterPoint();
    AfxInputMouseMove(at.x, at.y);
    AfxInputMouseButton(0, true, at.x, at.y);
    AfxInputMouseButton(0, false, at.x, at.y);
    return true;
}

// The deployment screen against a peer: the commander dragged into the
// first slot and OK pressed, as a player does; the two selections cross,
// the host calls both into the battle, and each reports its battle at
// tick 30 (the digest of its units and its draws) and where the armies'
// generals stand.
int RunDeploymentPeer(CPeerPlan plan, int portWrite, int portRead, const std::string& out) {
    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    AfxSetWallClock([] { return kFixedWallClock; });
    CGameRun run;
    if (const int failed = Deploy(run, plan, portWrite, portRead)) return failed;
    COrvaneView* view = run.View();
    const int32_t commander = view->GetTacticState().commanderId;

    CPeerReport report;
    bool taken = false;
    AfxSetTickSource([&] {
        if (TakeTheBattleAt(*view, 30, report, taken)) {
            // Each army's commander, host's first: the same on both.
            const CArmy* a0 = view->Armies[0];
            const CArmy* a1 = view->Armies[1];
            report.messages = std::to_string(a0 && a0->GetCommander() ? a0->GetCommander()->id : -1) + " " +
                              std::to_string(a1 && a1->GetCommander() ? a1->GetCommander()->id : -1) + " " +
                              std::to_string(commander) + "\n";
        }
        return RealMs();
    });
    if (!PressTacticOk(*view)) return 20;
    RunFor(run, 30000, [&] { return taken || (view->GameMode != MODE_TACTIC && view->GameMode != MODE_BATTLE); });
    // The host leads by a tick or two: it stays in the battle a while, so
    // its leaving never cuts the joiner off before its own tick 30.
    if (plan.host && taken) {
        const DWORD linger = RealMs();
        RunFor(run, 5000, [&] { return RealMs() - linger > 3000 || view->GameMode != MODE_BATTLE; });
    }
    // Where the game stood when the battle was looked at (the peer may
    // have gone since).
    report.mode = taken ? int(MODE_BATTLE) : view->GameMode;
    for (const std::string& m : AfxGetShownMessages()) report.outOfSync += m.find("out of sync") != std::string::npos;
    std::ofstream(out) << FormatReport(report);
    AfxSetTickSource(nullptr);
    return 0;
}

// The deployment of two games into one battle, each recording it; a line
// said by the joiner while they deploy; the battle fought to its end (the
// joiner's army leaves the field) and reported, the demo with the report.
int RunRecordingPeer(CPeerPlan plan, int portWrite, int portRead, const std::string& out) {
    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    AfxSetWallClock([] { return kFixedWallClock; });
    CGameRun run;
    if (const int failed = Deploy(run, plan, portWrite, portRead)) return failed;
    COrvaneView* view = run.View();
    if (!plan.host) view->NetSession->SendChat("Bob: ready");
    if (!PressTacticOk(*view)) return 20;
    RunFor(run, 30000, [&] { return view->GameMode != MODE_TACTIC; });
    if (view->GameMode != MODE_BATTLE) return 24;
    return FightToTheEnd(run, plan, out);
}

// Two battles in a row over one session. The first is fought to its end
// as `plan` says (its report goes to `out`.first). Then the joiner enters
// the second at once and says so; the host, told, enters it too, and its
// first tick is lost on the way: the joiner waits for it longer than its
// resend time-out, the game's second, while the host, its own time-out
// longer, waits for receipt 0 with nothing taken yet. Each reports the
// second battle at tick 30.
int RunTwoBattlesPeer(CPeerPlan plan, int portWrite, int portRead, const std::string& out) {
    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    AfxSetWallClock([] { return kFixedWallClock; });
    CGameRun run;
    if (const int failed = StartAndConnect(run, plan.host, portWrite, portRead)) return failed;
    COrvaneView* view = run.View();
    view->ResendTimeout = 0.05;
    if (const int failed = EnterTheBattle(*view, plan)) return failed;
    if (const int failed = FightToTheEnd(run, plan, out + ".first")) return failed;
    if (view->GameMode != MODE_AFTER_BATTLE) return 30;

    AfxSetTickSource(RealMs);
    view->ResendTimeout = plan.host ? 2.0 : 1.0;
    IDirectPlay3A* link = view->NetSession->GetDirectPlay();
    if (plan.host) {
        bool told = false;
        RunFor(run, 30000, [&] {
            pollfd p{plan.secondBattleFd, POLLIN, 0};
            return told = poll(&p, 1, 0) > 0;
        });
        if (!told || !link) return 31;
        link->SetFaults(CNetFaults{1, 0});
    }
    if (const int failed = EnterTheBattle(*view, plan)) return failed;
    const char entered = 1;
    if (!plan.host && write(plan.secondBattleFd, &entered, 1) != 1) return 32;
    CPeerReport report;
    bool taken = false;
    AfxSetTickSource([&] {
        // Only the first tick is lost.
        if (plan.host && view->BattleTick >= 1) link->SetFaults(CNetFaults{});
        TakeTheBattleAt(*view, 30, report, taken);
        return RealMs();
    });
    RunFor(run, 30000, [&] { return taken || view->GameMode != MODE_BATTLE; });
    // The host leads by a tick: it stays a while, so that its leaving never
    // cuts the joiner off before its own tick 30.
    if (plan.host && taken) RunFor(run, 3000, [&] { return view->GameMode != MODE_BATTLE; });
    report.mode = taken ? int(MODE_BATTLE) : view->GameMode;
    for (const std::string& m : AfxGetShownMessages()) {
        report.outOfSync += m.find("out of sync") != std::string::npos;
        report.messages += m + "\n";
    }
    std::ofstream(out) << FormatReport(report);
    AfxSetTickSource(nullptr);
    return 0;
}

struct CPeerChild {
    pid_t pid = -1;
    std::string report;
    int status = 0;
    // The child's temporary folder: it ends with _exit (or is killed), so
    // its own scratch folders are never removed; this one of the parent's,
    // which holds them, goes with the test.
    std::shared_ptr<CScratchFolder> scratch;
};

// Starts a game in a child process.
CPeerChild StartPeer(const CPeerPlan& plan, int pipeFds[2], const std::string& report,
                     int (*body)(CPeerPlan, int, int, const std::string&) = RunPeer) {
    CPeerChild child;
    child.report = report;
    child.scratch = std::make_shared<CScratchFolder>("velmor-peer");
    fflush(nullptr);
    child.pid = fork();
    if (child.pid == 0) {
        setenv("TMPDIR", child.scratch->Path().c_str(), 1);
        // A child never outlives the test.
        alarm(plan.runMs / 1000 + 30);
        _exit(body(plan, pipeFds[1], pipeFds[0], report));
    }
    return child;
}

CPeerReport Finish(CPeerChild& child) {
    waitpid(child.pid, &child.status, 0);
    std::ifstream in(child.report);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseReport(text);
}

class Lockstep : public ::testing::Test {
protected:
    CScratchFolder folder{"velmor-lockstep"};
    int fds[2] = {-1, -1};
    void SetUp() override { ASSERT_EQ(pipe(fds), 0); }
    void TearDown() override {
        close(fds[0]);
        close(fds[1]);
    }
    // Both games fight the battle; their reports.
    std::pair<CPeerReport, CPeerReport> Fight(CPeerPlan host, CPeerPlan joiner,
                                              int (*body)(CPeerPlan, int, int, const std::string&) = RunPeer) {
        host.host = true;
        joiner.host = false;
        CPeerChild h = StartPeer(host, fds, folder.Name("host.txt"), body);
        CPeerChild j = StartPeer(joiner, fds, folder.Name("joiner.txt"), body);
        CPeerReport jr = Finish(j);
        CPeerReport hr = Finish(h);
        EXPECT_TRUE(WIFEXITED(h.status) && WEXITSTATUS(h.status) == 0) << "host status " << h.status;
        if (!joiner.dieAtTick) {
            EXPECT_TRUE(WIFEXITED(j.status) && WEXITSTATUS(j.status) == 0) << "joiner status " << j.status;
        }
        return {hr, jr};
    }
};

void ExpectTheSameEnd(const CPeerReport& host, const CPeerReport& joiner) {
    EXPECT_EQ(host.mode, MODE_AFTER_BATTLE) << host.messages;
    EXPECT_EQ(joiner.mode, MODE_AFTER_BATTLE) << joiner.messages;
    EXPECT_GT(host.endTick, kWithdrawTick) << "the battle ended before the joiner's army left";
    EXPECT_EQ(host.endTick, joiner.endTick);
    EXPECT_EQ(host.endRandCalls, joiner.endRandCalls);
    EXPECT_EQ(host.digest, joiner.digest);
    EXPECT_EQ(host.outOfSync, 0) << host.messages;
    EXPECT_EQ(joiner.outOfSync, 0) << joiner.messages;
}

}  // namespace

TEST_F(Lockstep, TwoGamesFightOneBattleToItsEndAlike) {
    auto [host, joiner] = Fight(CPeerPlan{.clickThenForward = true}, CPeerPlan{.orderTick = 8});
    ExpectTheSameEnd(host, joiner);
    EXPECT_EQ(host.lost + joiner.lost, 0) << host.messages << joiner.messages;
}

TEST_F(Lockstep, DroppedTicksAndReceiptsAreSentAgainAndTheBattleEndsAlike) {
    // The host's very first tick is lost too: it is sent again like any.
    auto [host, joiner] = Fight(CPeerPlan{.dropEvery = 10, .dropFirstTick = true},
                                CPeerPlan{.dropEvery = 10, .orderTick = 8});
    ExpectTheSameEnd(host, joiner);
}

TEST_F(Lockstep, TheJoinerGoneMidBattleBringsTheHostToTheLobby) {
    auto [host, joiner] = Fight(CPeerPlan{}, CPeerPlan{.orderTick = 8, .dieAtTick = 40});
    EXPECT_EQ(host.mode, MODE_DUAL) << host.messages;
    EXPECT_EQ(host.lost, 1) << host.messages;
    // On a loaded machine the joiner's silence before its end may reach the
    // resend limit first (its words come between): either way the host
    // says the session is lost and goes back to the lobby.
    EXPECT_NE(host.messages.find("Session Lost!"), std::string::npos) << host.messages;
    EXPECT_NE(host.messages.find("Returning to connection screen"), std::string::npos) << host.messages;
    EXPECT_EQ(host.outOfSync, 0) << host.messages;
}

// A peer that answers the host's ticks with receipts that are not whole:
// the host queues none of their orders, says once, to the peer and to its
// player, that the battles parted, and returns to the lobby when the peer
// goes.
TEST_F(Lockstep, MalformedReceiptsFromAFakePeerAreRefusedWhole) {
    CPeerPlan plan;
    plan.runMs = 30000;
    CPeerChild h = StartPeer(plan, fds, folder.Name("host.txt"));
    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    CNetEnd fake;
    fake.session.SetKitFolder(KitFolder().c_str());
    WORD p = 0;
    ASSERT_EQ(read(fds[0], &p, sizeof p), ssize_t(sizeof p));
    CNetListEntry* battle = FindBattle(fake.session, p, {}, 20000);
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(fake.session.Join(battle->guid, "Mallory|3"));
    auto nextOfType = [&](uint32_t type, int ms = 20000) {
        NetBytes bytes;
        PumpUntil({&fake.session}, [&] {
            while (NetQueuedMessage* q = fake.session.m_incoming.DetachHead()) {
                std::unique_ptr<NetQueuedMessage> own(q);
                if (NetMessageTypeOf(q->pBytes, q->size) == type) {
                    bytes.assign(q->pBytes, q->pBytes + q->size);
                    return true;
                }
            }
            return false;
        }, ms);
        return bytes;
    };
    ASSERT_FALSE(nextOfType(NET_TICK).empty()) << "the host's first tick";

    // Receipt 0 of the right tick, but: cut short; its size word lying;
    // an order due at the wrong tick; an order for a division the host's
    // opponent lacks.
    NetOrderRecord order;
    order.words[0] = NetOrderRecord::kDivisionOrder;
    order.words[1] = 16;
    order.words[12] = 1;
    NetOrderRecord lateOrder = order;
    lateOrder.words[12] = 7;
    NetOrderRecord strangerOrder = order;
    strangerOrder.words[10] = 14;
    NetBytes cut = BuildTickMessage(0, 0, 0, {order});
    cut.resize(cut.size() - 5);
    NetBytes lying = BuildTickMessage(0, 0, 0, {order});
    lying[4] = BYTE(lying[4] + 52);
    const NetBytes bad[] = {cut, lying, BuildTickMessage(0, 0, 0, {lateOrder}), BuildTickMessage(0, 0, 0, {strangerOrder})};
    for (const NetBytes& m : bad) ASSERT_TRUE(fake.session.SendToPeer(m.data(), DWORD(m.size()), 1, 0));
    NetBytes outOfSync = nextOfType(NET_OUT_OF_SYNC);
    ASSERT_FALSE(outOfSync.empty()) << "the host never said the battles parted";
    NetControlMessage msg;
    std::string why;
    ASSERT_TRUE(NetCheckControl(outOfSync.data(), outOfSync.size(), msg, why)) << why;
    // Said once only, however many bad receipts came.
    EXPECT_TRUE(nextOfType(NET_OUT_OF_SYNC, 1500).empty());
    fake.session.Stop();

    CPeerReport host = Finish(h);
    EXPECT_TRUE(WIFEXITED(h.status) && WEXITSTATUS(h.status) == 0) << "host status " << h.status;
    EXPECT_EQ(host.mode, MODE_DUAL) << host.messages;
    EXPECT_EQ(host.outOfSync, 1) << host.messages;
    EXPECT_EQ(host.lost, 1) << host.messages;
    EXPECT_EQ(host.endTick, 0u) << "the battle went on without the peer's receipt";
}

// The deployment screens of two games: each player puts his commander in
// the first slot and presses OK; the selections cross, the host's call
// into the battle is answered, and both fight the same battle: each army
// led by its own player's commander, every unit alike at tick 30.
TEST_F(Lockstep, TwoDeploymentsExchangeTheirGeneralsAndEnterOneBattle) {
    CPeerPlan host, joiner;
    joiner.host = false;
    CPeerChild h = StartPeer(host, fds, folder.Name("host.txt"), RunDeploymentPeer);
    CPeerChild j = StartPeer(joiner, fds, folder.Name("joiner.txt"), RunDeploymentPeer);
    CPeerReport jr = Finish(j);
    CPeerReport hr = Finish(h);
    ASSERT_TRUE(WIFEXITED(h.status) && WEXITSTATUS(h.status) == 0) << "host status " << h.status;
    ASSERT_TRUE(WIFEXITED(j.status) && WEXITSTATUS(j.status) == 0) << "joiner status " << j.status;
    EXPECT_EQ(hr.mode, MODE_BATTLE);
    EXPECT_EQ(jr.mode, MODE_BATTLE);
    EXPECT_EQ(hr.endTick, 30u);
    EXPECT_EQ(jr.endTick, 30u);
    EXPECT_EQ(hr.endRandCalls, jr.endRandCalls);
    EXPECT_EQ(hr.digest, jr.digest);
    EXPECT_EQ(hr.outOfSync + jr.outOfSync, 0);
    // "army 0's commander, army 1's, this player's own commander"
    int h0 = -2, h1 = -2, hOwn = -3, j0 = -2, j1 = -2, jOwn = -3;
    std::istringstream(hr.messages) >> h0 >> h1 >> hOwn;
    std::istringstream(jr.messages) >> j0 >> j1 >> jOwn;
    EXPECT_EQ(h0, hOwn) << "the host leads army 0";
    EXPECT_EQ(j1, jOwn) << "the joiner leads army 1";
    EXPECT_EQ(h0, j0);
    EXPECT_EQ(h1, j1);
}

// Two battles in a row over one session, the second's first tick late:
// lost on the way, it reaches the joiner only after the joiner's resend
// time-out. What the joiner sends meanwhile is nothing of the first
// battle: the host, which has taken nothing of the second yet, asks no
// out-of-sync question, and both battles stand alike on both games.
TEST_F(Lockstep, ASecondBattleWhoseFirstTickComesLateStaysInStep) {
    int second[2];
    ASSERT_EQ(pipe(second), 0);
    auto [hr, jr] = Fight(CPeerPlan{.secondBattleFd = second[0]},
                          CPeerPlan{.orderTick = 8, .withdrawTick = 20, .secondBattleFd = second[1]}, RunTwoBattlesPeer);
    close(second[0]);
    close(second[1]);
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return ParseReport(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    };
    const CPeerReport firstHost = read(folder.Name("host.txt") + ".first");
    const CPeerReport firstJoiner = read(folder.Name("joiner.txt") + ".first");
    EXPECT_EQ(firstHost.mode, MODE_AFTER_BATTLE) << firstHost.messages;
    EXPECT_EQ(firstJoiner.mode, MODE_AFTER_BATTLE) << firstJoiner.messages;
    EXPECT_EQ(firstHost.endTick, firstJoiner.endTick);
    EXPECT_EQ(firstHost.endRandCalls, firstJoiner.endRandCalls);
    EXPECT_EQ(firstHost.digest, firstJoiner.digest);
    for (const CPeerReport* r : {&hr, &jr}) {
        EXPECT_EQ(r->mode, MODE_BATTLE) << r->messages;
        EXPECT_EQ(r->endTick, 30u) << r->messages;
        EXPECT_EQ(r->outOfSync, 0) << r->messages;
    }
    EXPECT_EQ(hr.endRandCalls, jr.endRandCalls);
    EXPECT_EQ(hr.digest, jr.digest);
}

// Both players of a battle between two real games record it; a third game
// plays each demo back headless: the battle ends in the same step, with
// the same draws and every unit where it stood, seen from the recording
// player's side. The lines the two typed in the battle come back in their
// order; the joiner's line said while they deployed came before the
// battle's armies: it is in neither demo, which stay whole.
TEST_F(Lockstep, EachPlayersDemoOfTheirBattlePlaysBackTheSameInAThirdGame) {
    CPeerPlan host, joiner;
    host.record = joiner.record = true;
    joiner.orderTick = 8;
    host.chatTick = 20;
    joiner.chatTick = 4;
    auto [hr, jr] = Fight(host, joiner, RunRecordingPeer);
    ExpectTheSameEnd(hr, jr);
    ASSERT_FALSE(HasFailure());

    // The third game plays each player's demo.
    CGameRun run;
    COrvaneView* viewer = StartDemoViewer(run);
    ASSERT_TRUE(viewer);
    COrvaneView& v = *viewer;
    auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    for (const auto& [name, fought, side] : {std::tuple{"host.txt", hr, 0}, std::tuple{"joiner.txt", jr, 1}}) {
        SCOPED_TRACE(name);
        const std::string demoPath = folder.Name(name) + ".dat";
        std::ifstream in(demoPath, std::ios::binary);
        const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CDemoFile demo;
        CString error;
        ASSERT_TRUE(ParseDemo(bytes.data(), bytes.size(), demo, error)) << error.GetString();
        EXPECT_TRUE(demo.problems.empty());
        EXPECT_EQ(demo.setup.connected, 1);
        EXPECT_EQ(demo.endTick, int32_t(fought.endTick));
        int orders[2] = {};
        std::vector<std::string> lines;
        for (const CDemoRecord& r : demo.records) {
            if (r.kind == CDemoRecord::Chat) lines.emplace_back(r.text.GetString());
            if (r.kind == CDemoRecord::DivisionOrder || r.kind == CDemoRecord::UnitOrder) ++orders[r.Side()];
        }
        EXPECT_GT(orders[0], 0) << "the host's orders";
        EXPECT_GT(orders[1], 0) << "the joiner's orders";
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(endsWith(lines[0], ": hi\n")) << lines[0];
        EXPECT_TRUE(endsWith(lines[1], ": go\n")) << lines[1];

        const int before = v.NetSession->m_chatLines.GetCount();
        ASSERT_TRUE(v.PlayDemo(demoPath.c_str()));
        ASSERT_EQ(v.GameMode, MODE_BATTLE);
        EXPECT_EQ(v.LocalSide, side) << "the recording player's own side in view";
        CPeerReport played;
        if (PlayDemoToItsEnd(v, 5000)) {
            played.endTick = v.BattleTick;
            played.endRandCalls = RandCallCount;
            played.digest = BattleUnitDigest(v);
        }
        EXPECT_EQ(played.endTick, fought.endTick);
        EXPECT_EQ(played.endRandCalls, fought.endRandCalls);
        EXPECT_EQ(played.digest, fought.digest);
        std::vector<std::string> shown;
        for (const auto& line : v.NetSession->m_chatLines) shown.emplace_back(line->text.GetString());
        shown.erase(shown.begin(), shown.begin() + std::min<size_t>(shown.size(), size_t(before)));
        EXPECT_EQ(shown, lines);
        v.LeaveDemoPlayback(FALSE);
        ASSERT_EQ(v.GameMode, MODE_MAIN_MENU);
    }
}
