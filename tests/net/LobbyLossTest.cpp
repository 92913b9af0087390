// The lobby of the real game, headless, against a session of the test's
// own on the loopback address: a joiner looks for battles (and says
// so), a joiner whose session is lost comes back to the lobby as it was at
// its start (its status line, read from the screen, says why behind the
// box that tells it, on the lobby's first showing and on a lobby reached
// again from the battle map, and the box stays until it is read), a joiner
// back in the lobby still joined is told to whom and asked before Join
// leaves the host, a rated battle shows the peer the new record, and the
// player of a command-line start is asked for while there is none.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Animate/LobbyPictureNames.h"
#include "platform/afx/MessageBox.h"
#include "platform/win/Dialog.h"
#include "platform/win/MessageBoxDlg.h"
#include "platform/win/MessageQueue.h"
#include "net/NetMessages.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/PeerBattle.h"
#include "tests/support/BoxReading.h"
#include "tests/support/GameRun.h"
#include "tests/support/ScreenLayouts.h"
#include "tests/support/ScreenLetters.h"
#include "world/PlayerRecord.h"
#include "world/PlayerRoster.h"

namespace {

// The lobby's areas and buttons on the small layout.
constexpr int kJoinX = 721 + 40, kJoinY = 251 + 40;
constexpr int kHostX = 226 + 40, kHostY = 250 + 40;
constexpr int kOkX = 1024 - LobbyPictures::kOkFromRight + 20, kOkY = 768 - LobbyPictures::kButtonsFromBottom + 12;

// The game's player, Bob, presses Join at `join` and joins the battle
// `host` hosts as Ann, as a join that succeeded leaves the lobby: pumping
// the session from then on.
void JoinAnnsBattle(CGameRun& run, COrvaneView& view, CNetEnd& host, CPoint join) {
    const WORD p = HostOnFreePort(host.session, "Ann|01");
    run.Click(join.x, join.y);
    ASSERT_EQ(view.IsHost, 0);
    CNetListEntry* battle = FindBattle(*view.NetSession, p, {&host.session});
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(view.NetSession->Join(battle->guid, "Bob|04"));
    ASSERT_TRUE(PumpUntil({&host.session, view.NetSession.get()},
                          [&] { return view.IsConnected() && host.session.m_players.GetCount() == 1; }));
    view.OpponentName = "Ann";
    view.SetTimerInterval3(50);
}

class LobbyRoad : public ::testing::Test {
protected:
    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    std::shared_ptr<CScratchUserFolders> user = std::make_shared<CScratchUserFolders>();
    std::unique_ptr<CGameRun> run;
    COrvaneView* view = nullptr;

    void SetUp() override {
        CPlayerRoster roster;
        roster.Players[0].Name = "Bob";
        roster.Players[0].Clan = 4;
        roster.CurrentPlayer = 0;
        ASSERT_TRUE(WriteProfile(roster));
        run = std::make_unique<CGameRun>(DisplayMode{1024, 768, 32}, std::vector<std::string>{"velmor"}, user);
        ASSERT_TRUE(run->Start());
        view = run->View();
        ASSERT_NE(view, nullptr);
        run->Click(500, 500);
        view->ChangeMode(MODE_DUAL);
        ASSERT_EQ(view->GameMode, MODE_DUAL);
    }
    // Runs the game until `done`, at most `ms` of its time.
    bool RunUntil(const std::function<bool()>& done, int ms = 5000, CNetSession* alsoPump = nullptr) {
        for (int t = 0; t < ms && !done(); t += 20) {
            run->Run(20);
            if (alsoPump) alsoPump->Pump();
        }
        return done();
    }
};

// Join pressed with no battle to be found: the joiner goes on looking, and
// never reads the host's "Awaiting Connections...".
TEST_F(LobbyRoad, AJoinerLooksForBattlesAndSaysSo) {
    run->Click(kJoinX, kJoinY);
    ASSERT_EQ(view->IsHost, 0);
    bool awaiting = false;
    for (int i = 0; i < 20; ++i) {
        run->Run(60);
        awaiting |= view->LobbyStatus == "Awaiting Connections...";
    }
    EXPECT_FALSE(awaiting);
    EXPECT_EQ(view->LobbyStatus, "Finding Hosts...");
}

// A joined game whose host goes: "Session Lost!", and the lobby idles as it
// started, the host role its default: OK says that no one has connected,
// and the lobby neither lists nor looks for battles.
TEST_F(LobbyRoad, AJoinerWhoseSessionIsLostIdlesAsTheLobbyStarts) {
    CNetEnd host;
    ASSERT_NO_FATAL_FAILURE(JoinAnnsBattle(*run, *view, host, CPoint(kJoinX, kJoinY)));
    host.session.Stop();
    ASSERT_TRUE(RunUntil([&] { return !view->IsConnected() && !view->NetReturnToLobby; }));
    EXPECT_EQ(view->GameMode, MODE_DUAL);
    EXPECT_EQ(view->IsHost, 1);
    EXPECT_TRUE(view->OpponentName.IsEmpty());
    EXPECT_TRUE(view->ReceivedBlocks.IsEmpty());
    run->Run(300);
    EXPECT_TRUE(view->NetSession->m_sessionList.IsEmpty()) << "the idle lobby looks for battles";
    run->Click(kOkX, kOkY);
    EXPECT_EQ(view->MessageLine, "No one has connected yet");
}

// After a rated battle the other game reads our new record: the session's
// player name carries the new rating and counters.
TEST_F(LobbyRoad, ARatedBattleShowsThePeerTheNewRecord) {
    CNetEnd host;
    const WORD p = HostOnFreePort(host.session, "Ann|01");
    CNetListEntry* battle = FindBattle(*view->NetSession, p, {&host.session});
    ASSERT_NE(battle, nullptr);
    CPlayerRecord* bob = view->GetDocument()->GetCurrentPlayer();
    ASSERT_NE(bob, nullptr);
    CString before;
    bob->GetIdentityString(before);
    ASSERT_TRUE(view->NetSession->Join(battle->guid, before));
    ASSERT_TRUE(PumpUntil({&host.session, view->NetSession.get()},
                          [&] { return view->IsConnected() && host.session.m_playerList.GetCount() == 1; }));
    view->OpponentRating = 1000;
    view->SideResults[0].won = 0;
    view->SideResults[1].won = 1;
    view->RecordRatedResult(1, true);
    CString after;
    bob->GetIdentityString(after);
    ASSERT_NE(after, before);
    EXPECT_TRUE(PumpUntil({&host.session, view->NetSession.get()},
                          [&] { return host.session.m_playerList.GetHead()->name == after; }))
        << "the peer still reads " << host.session.m_playerList.GetHead()->name.GetString();
}

// The host back in the lobby from the battle map (its Cancel) with his
// opponent still connected: the opponent's row stays picked and his record
// stands in its panel as before, without a click on the row.
TEST_F(LobbyRoad, TheHostBackFromTheBattleMapShowsHisOpponentsRecord) {
    run->Click(kHostX, kHostY);
    ASSERT_TRUE(RunUntil([&] { return view->IsConnected() && view->NetSession->m_bIsHost; }));
    CNetEnd joiner;
    CNetListEntry* battle = FindBattle(joiner.session, view->NetSession->GetDirectPlay()->GetPort(), {view->NetSession.get()});
    ASSERT_NE(battle, nullptr);
    CPlayerRecord ann;
    ann.Name = "Ann";
    ann.Clan = 2;
    ann.Rating = 985;
    CString identity;
    ann.GetIdentityString(identity);
    ASSERT_TRUE(joiner.session.Join(battle->guid, identity));
    ASSERT_TRUE(RunUntil([&] { return view->SelectedRow == 0 && view->OpponentRating == 985; }, 5000, &joiner.session));
    run->Run(200);
    // The other player's record panel as the join showed it.
    const LobbyPictures::Layout& lay = LobbyPictures::LayoutFor(1024);
    const CRect panel(lay.remoteX, lay.remoteY, 1024 - 12, lay.remoteY + 7 * view->GetLetterHeight());
    auto pixels = [&] {
        std::vector<uint32_t> p;
        for (int y = panel.top; y < panel.bottom; ++y)
            for (int x = panel.left; x < panel.right; ++x) p.push_back(AfxGetScreen().GetPixel(x, y));
        return p;
    };
    const std::vector<uint32_t> shown = pixels();

    view->ChangeMode(MODE_SBTTL_MENU);
    RunUntil([&] { return false; }, 300, &joiner.session);
    ASSERT_EQ(view->GameMode, MODE_SBTTL_MENU);
    view->OpponentRating = 0;
    view->ChangeMode(MODE_DUAL);
    ASSERT_EQ(view->GameMode, MODE_DUAL);
    EXPECT_TRUE(RunUntil([&] { return pixels() == shown; }, 2000, &joiner.session)) << "the opponent's panel is blank";
    EXPECT_EQ(view->SelectedRow, 0);
    EXPECT_EQ(view->OpponentRating, 985);
}

// A start from the command line with a "-name" no player bears asks for
// the player at every entry into the lobby, not only at the first: once
// when a player is current, six times while none is chosen.
TEST(LobbyPlayer, TheCommandLinePlayerIsAskedForAtEveryEntry) {
    for (const bool current : {false, true}) {
        SCOPED_TRACE(current ? "a player is current" : "no player");
        CScopedEnv port{"VELMOR_NET_PORT", "0"};
        CGameRun run;
        ASSERT_TRUE(run.Start());
        COrvaneView* view = run.View();
        ASSERT_NE(view, nullptr);
        CPlayerRoster& roster = view->GetDocument()->GetRoster();
        ASSERT_EQ(roster.GetCurrent(), nullptr);
        if (current) {
            roster.Players[0].Name = "Ann";
            roster.Players[0].Clan = 1;
            roster.CurrentPlayer = 0;
        }
        view->AskForPlayer = 1;
        view->LobbyFirstPass = 0;  // the lobby was entered before
        // Every dialog that comes up is noted and cancelled; the watch ends
        // by itself, so nothing keeps the clock going once the lobby stands.
        int asked = 0, looks = 0;
        std::function<void()> watch = [&] {
            if (auto* dlg = dynamic_cast<CDialog*>(AfxGetModal())) {
                ++asked;
                dlg->EndDialog(2);
            }
            if (++looks < 40) run.Display().After(50, watch);
        };
        run.Display().After(50, watch);
        view->ChangeMode(MODE_DUAL);
        EXPECT_EQ(view->GameMode, MODE_DUAL);
        EXPECT_EQ(asked, current ? 1 : 6);
        if (current) EXPECT_EQ(view->LobbyName, "Ann");
    }
}

// Whether the lobby's status line, read from the screen, shows `text`: the
// whole of it where it fits, else some window of it as it scrolls by.
bool StatusLineShows(COrvaneView& view, const char* text) {
    CScreenLetters letters("Letter Set");
    if (!letters.Loaded()) return false;
    const CRect r = view.StatusRect;
    const int lw = letters.Width(), lh = letters.Height();
    const CString pad = "      ", line = CString(text) + pad;
    const int width = (r.Width() - 3) / lw - 1;
    for (int offset = 0; offset < line.GetLength(); ++offset) {
        const CString shown = COrvaneView::FitMarqueeText(line, pad, offset, width);
        if (letters.Shows(CLetterGround::Any(), shown.GetString(), r.left + 3, r.top + (r.Height() - lh) / 2))
            return true;
    }
    return false;
}

// A game in the lobby at `layout` with Bob, of the Lask, its player.
std::unique_ptr<CGameRun> LobbyGame(const CScreenLayout& layout) {
    CPlayerRoster roster;
    roster.Players[0].Name = "Bob";
    roster.Players[0].Clan = 4;
    roster.CurrentPlayer = 0;
    roster.GraphicChoice = layout.width > 1024 ? 1 : 0;
    auto run = std::make_unique<CGameRun>(layout.desktop);
    EXPECT_TRUE(WriteProfile(roster));
    if (!run->Start()) return nullptr;
    run->Click(500, 500);
    run->View()->ChangeMode(MODE_DUAL);
    EXPECT_EQ(run->View()->GameMode, MODE_DUAL);
    return run;
}

// Runs the game for `ms` of its time, the peer's session pumped meanwhile.
void RunWithPeer(CGameRun& run, CNetSession& peer, int ms) {
    for (int t = 0; t < ms; t += 20) {
        run.Run(20);
        peer.Pump();
    }
}

// Runs the game until its lobby's status line shows `text`, the peer's
// session pumped meanwhile.
bool RunUntilStatusShows(CGameRun& run, CNetSession& peer, const char* text) {
    for (int t = 0; t < 5000; t += 20) {
        RunWithPeer(run, peer, 20);
        if (StatusLineShows(*run.View(), text)) return true;
    }
    return false;
}

// Boxes answered by the test with `answer`, their texts noted; a question
// whose Enter would say Yes is noted too.
struct AnsweredBoxes {
    std::vector<std::string> asked;
    int answer = IDNO;
    bool enterSaysYes = false;
    AnsweredBoxes() {
        AfxSetMessageBoxHandler([this](const char* text, const char*, UINT type) {
            asked.push_back(text);
            enterSaysYes |= (type & 0xF) == MB_YESNO && !(type & MB_DEFBUTTON2);
            return answer;
        });
    }
    ~AnsweredBoxes() { AfxSetMessageBoxHandler(nullptr); }
};

// What the lobby's status line said a second after the box that tells of
// the peer's going came up (the box is then answered with Enter): `leave`
// makes the peer go, `before` is what the line said until then.
struct StatusBehindTheBox {
    bool boxUp = false, saysLeft = false, saysBefore = true;
};
StatusBehindTheBox WatchTheBox(CGameRun& run, const char* before, const std::function<void()>& leave) {
    COrvaneView& view = *run.View();
    StatusBehindTheBox seen;
    DWORD boxSince = 0;
    auto look = std::make_shared<std::function<void()>>();
    *look = [&, look] {
        auto* box = dynamic_cast<CMessageBoxDlg*>(AfxGetModal());
        if (box && !seen.boxUp) {
            seen.boxUp = true;
            boxSince = run.Now();
        } else if (box && run.Now() - boxSince >= 1000) {
            seen.saysLeft = StatusLineShows(view, "Your opponent has disconnected.");
            seen.saysBefore = StatusLineShows(view, before);
            AfxInputKey(VK_RETURN, true);
            AfxInputKey(VK_RETURN, false);
            return;
        }
        run.Display().After(20, *look);
    };
    run.Display().After(20, *look);
    leave();
    for (int t = 0; t < 20000 && (view.IsConnected() || view.NetReturnToLobby || AfxGetModal()); t += 20) run.Run(20);
    return seen;
}

// The peer goes: with its goodbye, or its link just closes.
void PeerGoes(CNetSession& peer, bool goodbye) {
    if (goodbye) {
        const NetBytes left = BuildOpponentLeft();
        peer.SendToAll(left.data(), DWORD(left.size()), 1, 0);
        peer.Pump();
    } else {
        peer.Stop();
    }
}

// Boxes drawn as the player sees them, for the length of a test.
struct ShownBoxes {
    ShownBoxes() { AfxSetMessageBoxHandler(AfxShowMessageBoxDialog); }
    ~ShownBoxes() { AfxSetMessageBoxHandler(nullptr); }
};

const char* const kJoinedToAnn = "Joined \"Ann's Battle\". Waiting for host to start battle...";

// A joiner waits in the lobby for the host; the host's game goes (its
// goodbye, or the link just closes). While the box that says so is up,
// the status line on the screen behind it says the same, no longer the
// wait for the host, in both layouts.
TEST(LobbyStatus, TheStatusLineBehindTheDisconnectBoxSaysThePeerLeft) {
    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    ShownBoxes boxes;
    for (const CScreenLayout& layout : kScreenLayouts)
        for (const bool goodbye : {true, false}) {
            SCOPED_TRACE(std::to_string(layout.width) + (goodbye ? " the host's goodbye" : " the link closed"));
            std::unique_ptr<CGameRun> run = LobbyGame(layout);
            ASSERT_NE(run, nullptr);
            COrvaneView* view = run->View();
            const LobbyPictures::Layout& lay = LobbyPictures::LayoutFor(layout.width);
            CNetEnd host;
            ASSERT_NO_FATAL_FAILURE(JoinAnnsBattle(*run, *view, host, CPoint(lay.join.left + 40, lay.join.top + 40)));
            ASSERT_TRUE(RunUntilStatusShows(*run, host.session, kJoinedToAnn)) << "the status line never showed the wait";
            const StatusBehindTheBox seen = WatchTheBox(*run, kJoinedToAnn, [&] { PeerGoes(host.session, goodbye); });
            ASSERT_TRUE(seen.boxUp) << "no box said the host left";
            EXPECT_TRUE(seen.saysLeft) << "the status line does not say the host left";
            EXPECT_FALSE(seen.saysBefore) << "the status line still says the wait for the host";
            EXPECT_EQ(view->GameMode, MODE_DUAL);
        }
}

// Clicks the command button `id` of the screen, the peer answering the
// mode change the click asks for.
void ClickAnswered(CGameRun& run, CNetSession& peer, int id) {
    CCommandButton* button = run.View()->GetButtons().FindById(id);
    ASSERT_NE(button, nullptr);
    ClickWhile(run, button->GetRect().CenterPoint(), [&] {
        for (const CTakenMessage& m : TakeMessages(peer))
            if (m.type == NET_MODE_SWITCH) {
                const NetBytes ack = BuildModeSwitchAck(m.value, peer.m_local.id);
                peer.SendToAll(ack.data(), DWORD(ack.size()), 1, 0);
                peer.Pump();
                return true;
            }
        return false;
    });
}

// The game goes with its peer from the lobby to the battle map, and the
// host's Cancel there takes both back to the lobby, the session still open:
// the game hosts (its OK, its Cancel) or joins (the peer's calls).
void BackInTheLobbyAgain(CGameRun& run, CNetEnd& peer, bool host) {
    COrvaneView& view = *run.View();
    const LobbyPictures::Layout& lay = LobbyPictures::LayoutFor(view.m_nScreenWidth);
    if (!host) {
        ASSERT_NO_FATAL_FAILURE(JoinAnnsBattle(run, view, peer, CPoint(lay.join.left + 40, lay.join.top + 40)));
        for (const int mode : {MODE_SBTTL_MENU, MODE_DUAL}) {
            const NetBytes call = BuildModeSwitch(uint32_t(mode), "requesting mode change", 0);
            peer.session.SendToAll(call.data(), DWORD(call.size()), 1, 0);
            for (int t = 0; t < 5000 && view.GameMode != mode; t += 20) {
                run.Run(20);
                TakeMessages(peer.session);
            }
            ASSERT_EQ(view.GameMode, mode);
        }
        return;
    }
    run.Click(lay.host.left + 40, lay.host.top + 40);
    ASSERT_TRUE(view.IsConnected() && view.NetSession->m_bIsHost);
    CNetListEntry* battle = FindBattle(peer.session, view.NetSession->GetDirectPlay()->GetPort(), {view.NetSession.get()});
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(peer.session.Join(battle->guid, "Ann|01"));
    for (int t = 0; t < 5000 && view.NetSession->m_playerList.IsEmpty(); t += 20) RunWithPeer(run, peer.session, 20);
    ASSERT_FALSE(view.NetSession->m_playerList.IsEmpty());
    ASSERT_NO_FATAL_FAILURE(ClickAnswered(run, peer.session, 1));
    ASSERT_EQ(view.GameMode, MODE_SBTTL_MENU);
    ASSERT_NO_FATAL_FAILURE(ClickAnswered(run, peer.session, 2));
    ASSERT_EQ(view.GameMode, MODE_DUAL);
    ASSERT_TRUE(view.IsConnected());
}

// The same on a lobby reached a second time: the host's Cancel on the
// battle map took both games back, then the peer goes. The line behind the
// box says so, for the host ("Push OK to continue" before) and the joiner.
TEST(LobbyStatus, OnALobbyReachedAgainTheStatusLineBehindTheDisconnectBoxSaysThePeerLeft) {
    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    ShownBoxes boxes;
    struct Case {
        bool host, goodbye;
        const CScreenLayout& layout;
    };
    for (const Case& c : {Case{true, true, kScreenLayouts[1]}, Case{true, false, kScreenLayouts[0]},
                          Case{false, true, kScreenLayouts[0]}, Case{false, false, kScreenLayouts[1]}}) {
        SCOPED_TRACE(std::to_string(c.layout.width) + (c.host ? " host" : " joiner") +
                     (c.goodbye ? ", the peer's goodbye" : ", the link closed"));
        std::unique_ptr<CGameRun> run = LobbyGame(c.layout);
        ASSERT_NE(run, nullptr);
        CNetEnd peer;
        ASSERT_NO_FATAL_FAILURE(BackInTheLobbyAgain(*run, peer, c.host));
        const char* before = c.host ? "Push OK to continue" : kJoinedToAnn;
        ASSERT_TRUE(RunUntilStatusShows(*run, peer.session, before)) << "the status line never said " << before;
        const StatusBehindTheBox seen = WatchTheBox(*run, before, [&] { PeerGoes(peer.session, c.goodbye); });
        ASSERT_TRUE(seen.boxUp) << "no box said the peer left";
        EXPECT_TRUE(seen.saysLeft) << "the status line does not say the peer left";
        EXPECT_FALSE(seen.saysBefore) << "the status line still says " << before;
        EXPECT_EQ(run->View()->GameMode, MODE_DUAL);
    }
}

// A game back in the lobby from the battle map with its peer, the session
// open.
class LobbyAgain : public ::testing::Test {
protected:
    void Reach(const CScreenLayout& layout, bool host) {
        run = LobbyGame(layout);
        ASSERT_NE(run, nullptr);
        ASSERT_NO_FATAL_FAILURE(BackInTheLobbyAgain(*run, peer, host));
    }
    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    std::unique_ptr<CGameRun> run;
    CNetEnd peer;
};

// A joiner back in the lobby still joined to its host: the screen says to
// whom; Join asks before it leaves him (No, the default, keeps the game
// and the host hears nothing), and Yes leaves him with a goodbye and looks
// for battles at once: one press, one join.
TEST_F(LobbyAgain, AJoinerStillJoinedIsToldToWhomAndJoinAsksBeforeLeaving) {
    ASSERT_NO_FATAL_FAILURE(Reach(kScreenLayouts[0], false));
    COrvaneView& view = *run->View();
    CNetEnd& host = peer;
    ASSERT_TRUE(RunUntilStatusShows(*run, host.session, kJoinedToAnn)) << "the lobby does not say whom it is joined to";

    AnsweredBoxes boxes;
    const LobbyPictures::Layout& lay = LobbyPictures::LayoutFor(1024);
    run->Click(lay.join.left + 40, lay.join.top + 40);
    RunWithPeer(*run, host.session, 500);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_NE(boxes.asked[0].find("Ann's Battle"), std::string::npos) << boxes.asked[0];
    EXPECT_FALSE(boxes.enterSaysYes) << "Enter would leave the game";
    EXPECT_TRUE(view.IsConnected());
    EXPECT_EQ(host.view.left + host.view.lost, 0) << "the host lost its joiner";
    EXPECT_TRUE(RunUntilStatusShows(*run, host.session, kJoinedToAnn)) << "No changed the lobby";

    boxes.answer = IDYES;
    run->Click(lay.join.left + 40, lay.join.top + 40);
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_FALSE(view.IsConnected());
    RunWithPeer(*run, host.session, 300);
    EXPECT_EQ(host.view.lossReason, "Your opponent has disconnected.") << "the host was not told";
    EXPECT_TRUE(view.JoinLatched);
    EXPECT_TRUE(RunUntilStatusShows(*run, host.session, "Finding Hosts...")) << "the lobby does not look for battles";
    EXPECT_EQ(boxes.asked.size(), 2u);
}

// The host back in the lobby with its joiner: a press on its latched Host
// asks too, naming the joiner, and No keeps him.
TEST_F(LobbyAgain, TheHostsLatchedHostAsksBeforeItEndsTheGame) {
    ASSERT_NO_FATAL_FAILURE(Reach(kScreenLayouts[1], true));
    COrvaneView& view = *run->View();
    CNetEnd& joiner = peer;
    AnsweredBoxes boxes;
    const LobbyPictures::Layout& lay = LobbyPictures::LayoutFor(1280);
    run->Click(lay.host.left + 40, lay.host.top + 40);
    RunWithPeer(*run, joiner.session, 500);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].rfind("Ann has joined your battle.", 0), 0u) << boxes.asked[0];
    EXPECT_FALSE(boxes.enterSaysYes) << "Enter would end the game";
    EXPECT_TRUE(view.IsConnected() && view.HostLatched);
    EXPECT_EQ(joiner.view.lost, 0) << "the joiner lost its host";
    EXPECT_TRUE(RunUntilStatusShows(*run, joiner.session, "Push OK to continue"));
}

}  // namespace

// The host's OK in the lobby, then the host goes (its word that it left
// in the same batch, or its session dropped): the lobby's clock runs on
// behind the box that says so, and the box stays until it is read; the
// battle menu, owed to a host that has gone, is not entered.
class LobbyHostLeadsAndGoes : public LobbyRoad, public ::testing::WithParamInterface<bool> {};

TEST_P(LobbyHostLeadsAndGoes, TheBoxThatSaysTheHostWentStaysUntilItIsRead) {
    const bool word = GetParam();
    CNetEnd host;
    ASSERT_NO_FATAL_FAILURE(JoinAnnsBattle(*run, *view, host, CPoint(kJoinX, kJoinY)));
    std::vector<NetBytes> sent = {BuildModeSwitch(MODE_SBTTL_MENU, "requesting mode change to SBTTL_MENU_MODE", 0)};
    if (word) sent.push_back(BuildOpponentLeft());
    for (const NetBytes& m : sent) host.session.SendToAll(m.data(), DWORD(m.size()), 1, 0);
    ASSERT_TRUE(PumpUntil({view->NetSession.get(), &host.session}, [&] {
        const CPtrQueue<NetQueuedMessage>& q = view->NetSession->m_incoming;
        return q.GetCount() == int(sent.size());
    }));
    if (!word) host.session.Stop();
    AfxSetMessageBoxHandler(AfxShowMessageBoxDialog);
    const std::shared_ptr<CBoxReading> box = ReadNextBox(*run);
    RunUntil([&] { return box->gone || (box->read && !view->NetReturnToLobby && !AfxGetModal()); });
    AfxSetMessageBoxHandler(nullptr);
    ASSERT_NE(box->box, nullptr) << "no box said the host went";
    EXPECT_FALSE(box->gone) << "the box was closed before it was read, after " << box->passesUp << " passes";
    EXPECT_EQ(view->GameMode, MODE_DUAL);
    EXPECT_FALSE(view->IsConnected());
}

INSTANTIATE_TEST_SUITE_P(WordOrDrop, LobbyHostLeadsAndGoes, ::testing::Bool());
