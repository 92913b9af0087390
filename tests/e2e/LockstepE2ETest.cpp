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
#include <set>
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
#include "ui/OptionsDlg.h"
#include "ui/ResultFigures.h"
#include "ui/TacticScreen.h"
#include "world/PlayerRecord.h"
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
    // The battles part on purpose: at this tick this game draws once more
    // than its peer (a counted draw the other never makes).
    uint32_t extraDrawTick = 0;
    // At this tick this game's own army leaves the field here alone (the
    // order never reaches the peer): its battle ends, the peer's runs on.
    uint32_t aloneWithdrawTick = 0;
    // The player's answer to the out-of-sync question: No, else Yes.
    bool answerNo = false;
    // The battle is a rated one, as the roster's road makes it: its end
    // moves the player's record.
    bool rated = false;
    DWORD battleEndTimeoutMs = 0;  // the wait for the peer's end, when set
    // On its results the game waits for the log's and the chat's lines to
    // go, then compares the screen with the same screen drawn afresh.
    bool checkResultsScreen = false;
    // At this tick the player presses Escape: the options open; once the
    // battle has gone 15 ticks on behind them, Escape closes them.
    uint32_t optionsAtTick = 0;
};

// What a game's battle came to, as the child writes it.
struct CPeerReport {
    int mode = -1;
    uint32_t endTick = 0;
    int32_t endRandCalls = -1;
    uint64_t digest = 0;
    int outOfSync = 0;
    int lost = 0;
    // The log's lines that say the games are out of sync.
    int notices = 0;
    // The player's record before the battle and after it: wins, losses.
    int wins[2] = {-1, -1}, losses[2] = {-1, -1};
    // Who beat whom as the results screen wrote it ("-" without one), its
    // blanks as '_'.
    std::string verdict = "-";
    // The results screen shown equals the same screen drawn afresh (1), or
    // not (0); -1 when the game was not on it.
    int resultsWhole = -1;
    // How far the battle went on while the options stood open.
    int optionsTicks = -1;
    std::string messages;
};

std::string FormatReport(const CPeerReport& r) {
    std::ostringstream out;
    out << r.mode << ' ' << r.endTick << ' ' << r.endRandCalls << ' ' << r.digest << ' ' << r.outOfSync << ' '
        << r.lost << ' ' << r.notices << ' ' << r.wins[0] << ' ' << r.wins[1] << ' ' << r.losses[0] << ' '
        << r.losses[1] << ' ' << r.verdict << ' ' << r.resultsWhole << ' ' << r.optionsTicks << '\n'
        << r.messages;
    return out.str();
}

CPeerReport ParseReport(const std::string& text) {
    CPeerReport r;
    std::istringstream in(text);
    in >> r.mode >> r.endTick >> r.endRandCalls >> r.digest >> r.outOfSync >> r.lost >> r.notices >> r.wins[0] >>
        r.wins[1] >> r.losses[0] >> r.losses[1] >> r.verdict >> r.resultsWhole >> r.optionsTicks;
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
    if (plan.rated) view.NetBattleCounted = 1;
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
    bool drawn = false, alone = false, escaped = false, closed = false;
    int64_t optionsFrom = -1;
    if (plan.battleEndTimeoutMs) view->NetBattleEndTimeout = plan.battleEndTimeoutMs;
    AfxSetMessageBoxHandler([&plan](const char*, const char*, UINT type) {
        if ((type & 0xF) != MB_YESNO) return int(IDOK);
        return plan.answerNo ? int(IDNO) : int(IDYES);
    });
    CPlayerRecord* player = view->GetDocument() ? view->GetDocument()->GetCurrentPlayer() : nullptr;
    if (player) {
        report.wins[0] = player->Wins;
        report.losses[0] = player->Losses;
    }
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
    // Every log line that said the games are out of sync, as each came.
    std::set<std::pair<DWORD, std::string>> notices;
    std::function<void()> watch = [&] {
        for (int i = 0; i < view->GetMessageLog().GetCount(); ++i) {
            const CLogEntry* e = view->GetMessageLog().GetAt(i);
            if (std::string(e->Text.GetString()).find("out of sync") != std::string::npos)
                notices.insert({e->Added, e->Text.GetString()});
        }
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
        // Escape once no popup of the battle stands in the way.
        if (plan.optionsAtTick && !escaped && view->BattleTick >= plan.optionsAtTick && !AfxGetModal()) {
            escaped = true;
            AfxInputKey(VK_ESCAPE, true);
            AfxInputKey(VK_ESCAPE, false);
        }
        if (escaped && !closed && dynamic_cast<COptionsDlg*>(AfxGetModal())) {
            if (optionsFrom < 0) optionsFrom = view->BattleTick;
            if (view->BattleTick >= optionsFrom + 15) {
                closed = true;
                report.optionsTicks = int(view->BattleTick - optionsFrom);
                AfxInputKey(VK_ESCAPE, true);
                AfxInputKey(VK_ESCAPE, false);
            }
        }
        if (plan.extraDrawTick && !drawn && view->BattleTick >= plan.extraDrawTick) {
            drawn = true;
            CountedRand();
        }
        if (plan.aloneWithdrawTick && !alone && view->BattleTick >= plan.aloneWithdrawTick) {
            alone = true;
            view->QueueUnitOrder(32, 1, 0, view->LocalSide, view->BattleTick + 1, 255);
        }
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
    report.notices = int(notices.size());
    for (int i = 0; i < view->GetMessageLog().GetCount(); ++i)
        report.messages += std::string(view->GetMessageLog().GetAt(i)->Text.GetString()) + "\n";
    if (view->GameMode == MODE_AFTER_BATTLE && plan.checkResultsScreen) {
        // The log's and the chat's lines drawn over the results go by
        // themselves, their ground put back.
        const DWORD waitFrom = RealMs();
        run.App().RunUntil([&] {
            return (view->GetMessageLog().GetCount() == 0 && !view->LogChanged &&
                    (!view->NetSession || view->NetSession->m_chatLines.IsEmpty())) ||
                   view->GameMode != MODE_AFTER_BATTLE || RealMs() - waitFrom > 10000;
        });
    }
    if (view->GameMode == MODE_AFTER_BATTLE && plan.checkResultsScreen) {
        // The results screen as shown, against the same screen drawn again
        // from nothing: a screen left part-drawn (its lines lost under a
        // box, its letters another set's) differs.
        auto screen = [&] {
            std::vector<uint32_t> pixels;
            for (int y = 0; y < view->m_nScreenHeight; y += 2)
                for (int x = 0; x < view->m_nScreenWidth; x += 2) pixels.push_back(run.ScreenPixel(x, y));
            return pixels;
        };
        const std::vector<uint32_t> shown = screen();
        view->RedrawRect(nullptr, &view->GetIcons());
        view->DrawResultFigures();
        view->SetButtonState(0, TRUE, FALSE, FALSE);
        view->Render();
        report.resultsWhole = shown == screen() ? 1 : 0;
    }
    if (view->GameMode == MODE_AFTER_BATTLE && !ResultScreenTexts().empty()) {
        std::string verdict = ResultScreenTexts().front().first;
        verdict.erase(0, verdict.find_first_not_of(' '));
        for (char& c : verdict)
            if (c == ' ' || c == '\n') c = '_';
        report.verdict = verdict;
    }
    // The host stays on its results until the joiner has gone (or a moment
    // at most), so the joiner's end is never cut short by the host's
    // leaving. Before a second battle it stays anyway, until the joiner
    // says it has entered it.
    if (plan.host && view->GameMode == MODE_AFTER_BATTLE && plan.secondBattleFd < 0) {
        const DWORD linger = RealMs();
        // A joiner that looks its results over (up to ten seconds) is
        // waited for.
        const DWORD longest = plan.checkResultsScreen ? 15000 : 1500;
        run.App().RunUntil([&] { return !view->IsConnected() || RealMs() - linger > longest; });
    }
    std::vector<std::string> shown = AfxGetShownMessages();
    if (shown.size() > shownAtLeaving) shown.resize(shownAtLeaving);
    for (const std::string& m : shown) {
        report.outOfSync += m.find("out of sync") != std::string::npos;
        report.lost += m.find("Session Lost!") != std::string::npos;
        report.messages += m + "\n";
    }
    if (player) {
        report.wins[1] = player->Wins;
        report.losses[1] = player->Losses;
    }
    std::ofstream(out) << FormatReport(report);
    AfxSetTickSource(nullptr);
    AfxSetMessageBoxHandler(nullptr);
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

// Starts the game, connects it and takes it into the battle, its resends
// quick. 0, or the child's exit code for the step that failed.
int ConnectIntoTheBattle(CGameRun& run, const CPeerPlan& plan, int portWrite, int portRead) {
    if (const int failed = StartAndConnect(run, plan.host, portWrite, portRead)) return failed;
    run.View()->ResendTimeout = 0.05;
    return EnterTheBattle(*run.View(), plan);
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
    if (const int failed = ConnectIntoTheBattle(run, plan, portWrite, portRead)) return failed;
    COrvaneView* view = run.View();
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
    bool faultsCleared = false;
    AfxSetTickSource([&] {
        // Only the first tick is lost. The link is let go of once: it goes
        // with the session when the other game leaves.
        if (plan.host && !faultsCleared && view->BattleTick >= 1) {
            link->SetFaults(CNetFaults{});
            faultsCleared = true;
        }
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

// A battle left while the host holds it paused: the host pauses at tick
// 10; the joiner, once the host's pause reaches it, quits the game as the
// options' Exit does. The host hears it behind its pause box and returns to
// the lobby. It reports in `verdict` whether a box is still up over the
// lobby ("box:1") and whether the lobby's version line reads as it does on
// a lobby entered afresh ("version:same").
int RunPauseLeftPeer(CPeerPlan plan, int portWrite, int portRead, const std::string& out) {
    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    AfxSetWallClock([] { return kFixedWallClock; });
    CGameRun run;
    if (const int failed = ConnectIntoTheBattle(run, plan, portWrite, portRead)) return failed;
    COrvaneView* view = run.View();
    CPeerReport report;
    bool paused = false, left = false;
    AfxSetTickSource([&] {
        if (plan.host && !paused && view->GameMode == MODE_BATTLE && view->BattleReady && view->BattleTick >= 10) {
            paused = true;
            AfxInputKey(VK_PAUSE, true);
            AfxInputKey(VK_PAUSE, false);
        }
        if (!plan.host && !left && view->PausedByPeer) {
            left = true;
            view->LeaveNetGame();
        }
        return RealMs();
    });
    const DWORD start = RealMs();
    run.App().RunUntil([&] {
        return (plan.host ? view->GameMode == MODE_DUAL : left) || RealMs() - start > plan.runMs;
    });
    AfxSetTickSource(RealMs);
    report.mode = view->GameMode;
    if (plan.host && view->GameMode == MODE_DUAL) {
        // The lobby as the player sees it a moment later.
        RunFor(run, 500, [] { return false; });
        const bool box = AfxGetModal() != nullptr;
        // The version line as shown, against the number written afresh on
        // its ground with the game's own letters.
        std::vector<uint32_t> shown;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 300; ++x) shown.push_back(run.ScreenPixel(x, y));
        const CRect number = view->DrawLobbyVersion();
        view->Render(&number);
        bool same = !number.IsRectEmpty() && number.right <= 300 && number.bottom <= 60;
        for (int y = number.top; same && y < number.bottom; ++y)
            for (int x = number.left; same && x < number.right; ++x)
                same = shown[size_t(y * 300 + x)] == run.ScreenPixel(x, y);
        report.verdict = std::string("box:") + (box ? "1" : "0") + ",version:" + (same ? "same" : "differs");
    }
    for (const std::string& m : AfxGetShownMessages()) report.messages += m + "\n";
    std::ofstream(out) << FormatReport(report);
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

namespace {

// The demo a player's game recorded, read whole.
bool ReadRecordedDemo(const std::string& path, CDemoFile& demo, CString& error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseDemo(bytes.data(), bytes.size(), demo, error);
}

// The player's record as the battle left it: a win, a loss, or (`0, 0`)
// nothing, the battle unfinished.
void ExpectRecordMoved(const CPeerReport& r, int wins, int losses) {
    ASSERT_GE(r.wins[0], 0) << "no player";
    EXPECT_EQ(r.wins[1] - r.wins[0], wins) << r.messages;
    EXPECT_EQ(r.losses[1] - r.losses[0], losses) << r.messages;
}

bool VerdictStartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

}  // namespace

TEST_F(Lockstep, TwoGamesFightOneBattleToItsEndAlike) {
    // A rated battle: the joiner's army leaves the field, the host has won
    // on both screens and both records say so. The joiner opens the
    // options with Escape for a while: the battle runs on behind them, on
    // both machines.
    auto [host, joiner] =
        Fight(CPeerPlan{.clickThenForward = true, .rated = true, .checkResultsScreen = true},
              CPeerPlan{.orderTick = 8, .rated = true, .checkResultsScreen = true, .optionsAtTick = 3});
    ExpectTheSameEnd(host, joiner);
    EXPECT_EQ(host.lost + joiner.lost, 0) << host.messages << joiner.messages;
    EXPECT_TRUE(VerdictStartsWith(host.verdict, "VICTORY_OVER")) << host.verdict;
    EXPECT_TRUE(VerdictStartsWith(joiner.verdict, "DEFEAT_BY")) << joiner.verdict;
    // The joiner's options stood open while both battles went on.
    EXPECT_GE(joiner.optionsTicks, 15) << joiner.messages;
    EXPECT_EQ(host.resultsWhole, 1) << "the host's results screen is drawn whole";
    EXPECT_EQ(joiner.resultsWhole, 1);
    ExpectRecordMoved(host, 1, 0);
    ExpectRecordMoved(joiner, 0, 1);
}

// No to the question ends the battle on both games, each with a word: the
// joiner, who answered, is told the battle ended and goes to the main
// menu; the host hears that his opponent has gone and returns to the
// lobby. Neither record moves.
TEST_F(Lockstep, NoToTheOutOfSyncQuestionEndsTheBattleOnBothWithAWord) {
    auto [host, joiner] = Fight(CPeerPlan{.rated = true},
                                CPeerPlan{.orderTick = 8, .extraDrawTick = 20, .answerNo = true, .rated = true});
    EXPECT_EQ(joiner.mode, MODE_MAIN_MENU) << joiner.messages;
    EXPECT_NE(joiner.messages.find(COrvaneView::kOutOfSyncEnded), std::string::npos) << joiner.messages;
    EXPECT_EQ(host.mode, MODE_DUAL) << host.messages;
    EXPECT_NE(host.messages.find("Your opponent has disconnected"), std::string::npos) << host.messages;
    ExpectRecordMoved(host, 0, 0);
    ExpectRecordMoved(joiner, 0, 0);
}

// The host's player pauses the battle and the joiner quits meanwhile: the
// host is told, its pause box closes with the battle, and the lobby it
// returns to stands whole, its version line with its number.
TEST_F(Lockstep, APauseBoxGoesWithItsBattleAndTheLobbyKeepsItsVersionLine) {
    auto [host, joiner] = Fight(CPeerPlan{.runMs = 30000}, CPeerPlan{.runMs = 30000}, RunPauseLeftPeer);
    EXPECT_EQ(host.mode, MODE_DUAL) << host.messages;
    EXPECT_NE(host.messages.find("Your opponent has disconnected"), std::string::npos) << host.messages;
    EXPECT_EQ(host.verdict, "box:0,version:same") << host.messages;
}

// The host's army alone leaves the field (its order never reaches the
// joiner): the host's battle ends while the joiner's runs on with every
// division. Once the host has waited its while, its end is the joiner's
// too: both reach their results, out of sync and without a victor, and
// the joiner never waits out the resends for ticks that do not come.
TEST_F(Lockstep, AHostWhoseBattleEndsAloneTakesTheJoinerToTheResults) {
    auto [host, joiner] = Fight(CPeerPlan{.aloneWithdrawTick = 20, .rated = true, .battleEndTimeoutMs = 2000},
                                CPeerPlan{.orderTick = 8, .withdrawTick = 1000000, .rated = true});
    for (const CPeerReport* r : {&host, &joiner}) {
        EXPECT_EQ(r->mode, MODE_AFTER_BATTLE) << r->messages;
        EXPECT_EQ(r->lost, 0) << r->messages;
        EXPECT_EQ(r->verdict, "NO_RESULT:_OUT_OF_SYNC") << r->messages;
        ExpectRecordMoved(*r, 0, 0);
    }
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
        CDemoFile demo;
        CString error;
        ASSERT_TRUE(ReadRecordedDemo(demoPath, demo, error)) << error.GetString();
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

// The joiner draws once more than the host at tick 20: the battles part.
// The host finds it in the next receipt and tells the joiner; each player
// reads it once in the log, in plain words, however many receipts differ
// afterwards, and is asked once. Both go on (Yes) to the battle's end:
// neither results screen names a victor, each is drawn whole once the
// log's lines have gone, and neither record moves. Both players recorded
// the battle: each demo, played in a third game through the game's own
// loop, runs on to the tick its recording ended at (or to a side beaten
// sooner) and returns to the main menu by itself, its soldiers never
// standing frozen while the clock goes on; the host's, whose battle had no
// stray draw, is its battle again to its last tick.
TEST_F(Lockstep, ABattleOutOfSyncIsSaidOnceCountsForNeitherAndItsDemosPlayToTheirEnd) {
    CPeerPlan host{.record = true, .battleEndTimeoutMs = 3000, .checkResultsScreen = true};
    CPeerPlan joiner{.orderTick = 8,
                     .record = true,
                     .extraDrawTick = 20,
                     .battleEndTimeoutMs = 3000,
                     .checkResultsScreen = true};
    auto [hr, jr] = Fight(host, joiner, RunRecordingPeer);
    for (const CPeerReport* r : {&hr, &jr}) {
        EXPECT_EQ(r->mode, MODE_AFTER_BATTLE) << r->messages;
        EXPECT_EQ(r->notices, 1) << r->messages;
        EXPECT_EQ(r->outOfSync, 1) << "the question, once: " << r->messages;
        EXPECT_EQ(r->lost, 0) << r->messages;
        EXPECT_EQ(r->verdict, "NO_RESULT:_OUT_OF_SYNC") << r->messages;
        EXPECT_EQ(r->resultsWhole, 1) << "the results screen is drawn whole";
        ExpectRecordMoved(*r, 0, 0);
    }
    EXPECT_NE(hr.messages.find("Rand mismatch"), std::string::npos) << hr.messages;
    ASSERT_FALSE(HasFailure());

    CGameRun run;
    COrvaneView* viewer = StartDemoViewer(run);
    ASSERT_TRUE(viewer);
    COrvaneView& v = *viewer;
    for (const char* name : {"host.txt", "joiner.txt"}) {
        SCOPED_TRACE(name);
        const std::string demoPath = folder.Name(name) + ".dat";
        CDemoFile demo;
        CString error;
        ASSERT_TRUE(ReadRecordedDemo(demoPath, demo, error)) << error.GetString();
        ASSERT_GT(demo.endTick, 20) << "the recording went past the parting";
        ASSERT_TRUE(v.PlayDemo(demoPath.c_str()));
        ASSERT_EQ(v.GameMode, MODE_BATTLE);
        // The game's loop, as a player watches, on the viewer's clock; the
        // battle's tick is taken at every pass.
        uint32_t reached = 0;
        const DWORD until = run.Now() + 120000;
        run.App().RunUntil([&] {
            if (v.GameMode == MODE_BATTLE) reached = std::max(reached, uint32_t(v.BattleTick));
            return v.GameMode != MODE_BATTLE || int32_t(run.Now() - until) >= 0;
        });
        EXPECT_EQ(v.GameMode, MODE_MAIN_MENU) << "the demo stood at tick " << reached << " of " << demo.endTick;
        if (std::string(name) == "host.txt") {
            EXPECT_EQ(reached, uint32_t(demo.endTick)) << "the host's battle again, to its end";
        } else {
            EXPECT_LE(reached, uint32_t(demo.endTick));
        }
        EXPECT_GT(reached, 20u);
        if (v.GameMode == MODE_BATTLE) v.LeaveDemoPlayback(FALSE);
    }
}
