// The view's dispatcher of the peer's messages, against a real host session
// on the loopback address: which modes the peer may lead to, the
// confirmations, the pointer clamped and rescaled, the curve of the ghost,
// the question of a divergence asked once, the peer leaving.
#include <gtest/gtest.h>

#include "core/GameTables.h"
#include "core/Random.h"
#include "net/NetMessages.h"
#include "platform/afx/Time.h"
#include "shell/OrvaneView.h"
#include "platform/win/MessageQueue.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/DialogClicks.h"

namespace {

TEST(NetDispatch, ThePeerLeadsOnlyAlongTheTwoPlayerRoad) {
    struct Case {
        int32_t current, requested;
        bool fromHost, allowed;
    } cases[] = {
        {MODE_DUAL, MODE_SBTTL_MENU, true, true},             // the lobby's OK
        {MODE_DUAL, MODE_SBTTL_MENU, false, false},           // only the host leads there
        {MODE_SBTTL_MENU, MODE_SINGLE_BATTLE, true, true},    // a battle chosen
        {MODE_SBTTL_MENU, MODE_DUAL, true, true},             // the menu's Cancel
        {MODE_SINGLE_BATTLE, MODE_SBTTL_MENU, true, true},    // the roster's Cancel
        {MODE_TACTIC, MODE_SINGLE_BATTLE, true, true},        // the deployment's Back
        {MODE_TACTIC, MODE_SINGLE_BATTLE, false, false},      // the joiner's Back goes nowhere
        {MODE_BATTLE, MODE_AFTER_BATTLE, false, true},        // the joiner ends the battle
        {MODE_BATTLE, MODE_AFTER_BATTLE, true, false},
        {MODE_DUAL, MODE_BATTLE, true, false},                // no jumping ahead
        {MODE_MAIN_MENU, MODE_SBTTL_MENU, true, false},       // not from outside the road
        {MODE_WORLD_MAP, MODE_DUAL, true, false},
        {MODE_SBTTL_MENU, MODE_MAIN_MENU, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COrvaneView::IsNetModeStep(c.current, c.requested, c.fromHost), c.allowed)
            << c.current << " -> " << c.requested << (c.fromHost ? " from the host" : " from the joiner");
    EXPECT_TRUE(COrvaneView::IsNetModeConfirmation(MODE_TACTIC, MODE_BATTLE));
    EXPECT_FALSE(COrvaneView::IsNetModeConfirmation(MODE_DUAL, MODE_BATTLE));
}

// Each message of the peer only where it has a place, and only from the
// player who may send it.
TEST(NetDispatch, AMessageIsTakenOnlyWhereItHasAPlaceAndFromWhoMaySendIt) {
    struct Case {
        uint32_t type;
        int32_t mode;
        bool fromHost, taken;
    } cases[] = {
        {NET_BUTTON, MODE_SBTTL_MENU, true, true},       // the host's choice of battle
        {NET_BUTTON, MODE_SBTTL_MENU, false, false},     // the joiner chooses nothing
        {NET_BUTTON, MODE_DUAL, true, false},
        {NET_PAUSE, MODE_BATTLE, false, true},
        {NET_PAUSE, MODE_DUAL, true, false},             // no pause in the lobby
        {NET_PAUSE, MODE_SINGLE_BATTLE, true, false},
        {NET_OUT_OF_SYNC, MODE_BATTLE, true, true},
        {NET_OUT_OF_SYNC, MODE_TACTIC, false, true},     // a bad selection of generals
        {NET_OUT_OF_SYNC, MODE_DUAL, true, false},       // nothing to part from in the lobby
        {NET_OUT_OF_SYNC, MODE_SBTTL_MENU, true, false},
        {NET_TICK, MODE_BATTLE, true, true},
        {NET_TICK, MODE_BATTLE, false, false},           // only the host ticks
        {NET_TICK_RECEIPT, MODE_BATTLE, true, false},
        {NET_TICK, MODE_DUAL, true, false},
        {NET_FILE_OFFER, MODE_SINGLE_BATTLE, true, true},
        {NET_FILE_OFFER, MODE_DUAL, true, false},        // files cross on the roster only
        {NET_FILE_CHUNK, MODE_TACTIC, false, true},      // the generals' selection
        {NET_FILE_CHUNK, MODE_MAIN_MENU, false, false},
        {NET_CURSOR, MODE_DUAL, false, true},
        {NET_OPPONENT_LEFT, MODE_TACTIC, true, true},
        {NET_PAUSE_END, MODE_AFTER_BATTLE, true, true},  // a popup still up ends anywhere
    };
    for (const Case& c : cases)
        EXPECT_EQ(COrvaneView::IsNetMessageInPlace(c.type, c.mode, c.fromHost), c.taken)
            << "type " << c.type << " in mode " << c.mode << (c.fromHost ? " from the host" : " from the joiner");
}

// A bare view joined to a host session of the test's own.
class NetDispatchLive : public ::testing::Test {
protected:
    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    CScratchFolder kit{"velmor-netkit"};
    std::vector<std::string> boxes;
    CNetEnd host;
    std::unique_ptr<COrvaneView> view;

    void SetUp() override {
        AfxSetMessageBoxHandler([this](const char* text, const char*, UINT) {
            boxes.push_back(text);
            return IDYES;
        });
        view = std::make_unique<COrvaneView>();
        view->NetSession->SetKitFolder(kit.Path().c_str());
        host.session.SetKitFolder(kit.Path().c_str());
        Join();
    }
    // The host hosts and the view joins; both ends know each other before
    // the host sends anything.
    void Join() {
        WORD p = HostOnFreePort(host.session, "Ann|01");
        CNetListEntry* battle = FindBattle(*view->NetSession, p, {&host.session});
        ASSERT_NE(battle, nullptr);
        ASSERT_TRUE(view->NetSession->Join(battle->guid, "Bob|04"));
        ASSERT_TRUE(PumpUntil({&host.session, view->NetSession.get()},
                              [this] { return view->IsConnected() && host.session.m_playerList.GetCount() > 0; }));
    }
    // Joined again, to a host that hosts again, after the last game ended.
    void JoinAgain() {
        if (view->IsConnected()) return;
        host.session.Stop();
        host.session.Reset();
        host.view.lost = 0;
        host.view.lossReason.Empty();
        view->NetSession->Reset();
        Join();
    }
    void TearDown() override {
        view.reset();
        AfxSetMessageBoxHandler(nullptr);
    }
    // The host sends; the view pumps and dispatches until `done`.
    bool Deliver(const NetBytes& m, const std::function<bool()>& done) {
        host.session.SendToAll(m.data(), DWORD(m.size()), 1, 0);
        return PumpUntil({&host.session}, [&] {
            view->PumpNetSession();
            view->ProcessNetMessages();
            return done();
        });
    }
    // What the host heard back, as control messages.
    std::vector<NetControlMessage> Replies() {
        std::vector<NetControlMessage> out;
        PumpUntil({&host.session, view->NetSession.get()}, [] { return false; }, 150);
        while (NetQueuedMessage* q = host.session.m_incoming.DetachHead()) {
            std::unique_ptr<NetQueuedMessage> own(q);
            NetControlMessage msg;
            std::string error;
            if (NetCheckControl(q->pBytes, q->size, msg, error)) out.push_back(msg);
        }
        return out;
    }
};

TEST_F(NetDispatchLive, AModeIsTakenFromTheRoadOnlyAndAtTheTopOfTheLoop) {
    view->GameMode = MODE_DUAL;
    // The mode the view is in: nothing, no answer.
    ASSERT_TRUE(Deliver(BuildModeSwitch(MODE_DUAL, "same", 0), [this] { return view->NetSession->m_incoming.IsEmpty(); }));
    // Off the road: dropped, no answer.
    Deliver(BuildModeSwitch(MODE_BATTLE, "jump", 0), [this] { return view->NetSession->m_incoming.IsEmpty(); });
    EXPECT_EQ(view->PendingNetMode, -1);
    EXPECT_TRUE(Replies().empty());
    // Along it: answered at once, taken later, from the lobby only.
    ASSERT_TRUE(Deliver(BuildModeSwitch(MODE_SBTTL_MENU, "go", 0), [this] { return view->PendingNetMode != -1; }));
    EXPECT_EQ(view->PendingNetMode, MODE_SBTTL_MENU);
    EXPECT_EQ(view->PendingNetSeedMode, MODE_DUAL);
    EXPECT_EQ(view->GameMode, MODE_DUAL) << "never inside the pump";
    std::vector<NetControlMessage> replies = Replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].type, uint32_t(NET_ACK));
    EXPECT_EQ(replies[0].value, uint32_t(NET_MODE_SWITCH));
    // The player left the lobby meanwhile: the stale request is dropped.
    view->GameMode = MODE_MAIN_MENU;
    view->TakePendingNetMode();
    EXPECT_EQ(view->GameMode, MODE_MAIN_MENU);
    EXPECT_EQ(view->PendingNetMode, -1);
}

TEST_F(NetDispatchLive, AConfirmationSeedsTheGeneratorAndChangesNoMode) {
    view->GameMode = MODE_TACTIC;
    view->WaitingForAck = 1;
    RandCallCount = 77;
    ASSERT_TRUE(Deliver(BuildModeSwitchConfirm(MODE_BATTLE, 1700000000u, 4242u), [this] { return view->WaitingForAck == 0; }));
    EXPECT_EQ(view->BattleSeed, 4242u);
    EXPECT_EQ(view->BattleStartTime, 1700000000u);
    EXPECT_EQ(RandCallCount, 0);
    EXPECT_EQ(view->GameMode, MODE_TACTIC);
    EXPECT_EQ(view->PendingNetMode, -1);
    EXPECT_TRUE(Replies().empty());
}

TEST_F(NetDispatchLive, EveryPointerIsClampedToTheScreenAndRescaledBetweenLayouts) {
    struct Case {
        int32_t x, y;
        bool wide;
        int32_t ex, ey;
    } cases[] = {
        {5000, -300, false, 1024, 0},  // far outside: at the edge, never past it
        {1280, 1024, true, 1024, 768},
        {640, 512, true, 512, 384},    // the wide layout's middle is ours
        {100, 50, false, 100, 50},
        {-1, -1, true, -1, -1},        // no pointer: never rescaled
        {INT32_MIN, INT32_MAX, true, 0, 768},
    };
    for (const Case& c : cases) {
        view->PeerCursorMessages = 1;
        ASSERT_TRUE(Deliver(BuildCursor(c.x, c.y, c.wide), [&] { return view->PeerX[2] == c.ex && view->PeerY[2] == c.ey; }))
            << c.x << "," << c.y << " arrived as " << view->PeerX[2] << "," << view->PeerY[2];
        EXPECT_EQ(view->GhostT, 0.0);
        EXPECT_EQ(view->GhostRecompute, 1);
    }
}

// Out of place, a divergence asks nothing, a pause opens no popup and a
// battle choice chooses nothing; nothing is answered.
TEST_F(NetDispatchLive, MessagesOutOfPlaceAreDroppedUnanswered) {
    view->GameMode = MODE_DUAL;
    view->BattleNumber = 3;
    for (const NetBytes& m : {BuildOutOfSync("tick 40"), BuildPause(true), BuildButtonBattle(7)})
        ASSERT_TRUE(Deliver(m, [this] { return view->NetSession->m_incoming.IsEmpty(); }));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(view->OutOfSyncAsked, 0);
    EXPECT_EQ(view->PausedByPeer, 0);
    EXPECT_EQ(view->BattleNumber, 3);
    EXPECT_TRUE(Replies().empty());
    EXPECT_TRUE(view->IsConnected());
    // On the battle menu the host's choice is taken and acknowledged.
    view->GameMode = MODE_SBTTL_MENU;
    ASSERT_TRUE(Deliver(BuildButtonBattle(7), [this] { return view->BattleNumber == 7; }));
    std::vector<NetControlMessage> replies = Replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].value, uint32_t(NET_BUTTON));
}

TEST_F(NetDispatchLive, TheQuestionOfADivergenceIsAskedOnceAndTheLeavingPeerEndsTheSession) {
    view->GameMode = MODE_BATTLE;
    for (int i = 0; i < 2; ++i)
        Deliver(BuildOutOfSync("tick 40"), [this] { return view->NetSession->m_incoming.IsEmpty(); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "out of sync tick 40\n Would you like to try to continue\n(the results will most likely be wrong)");
    // Types with nothing for us are taken and dropped.
    for (uint32_t type : {3u, 4u, 5u}) {
        NetBytes m(64, 0);
        m[0] = BYTE(type);
        Deliver(m, [this] { return view->NetSession->m_incoming.IsEmpty(); });
    }
    EXPECT_TRUE(view->IsConnected());
    ASSERT_TRUE(Deliver(BuildOpponentLeft(), [this] { return !view->IsConnected(); }));
    EXPECT_EQ(view->NetReturnToLobby, 1);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Your opponent has disconnected."), boxes.end());
}

// In the lobby the other game's goodbye, or its loss, is said with its
// full stop, and by the time the box says it the lobby's status text is
// the same, not the wait for the host that has just ended (what the screen
// shows of it behind the box is read in the lobby's own tests).
TEST_F(NetDispatchLive, TheLobbysStatusSaysThePeerLeftWhileTheBoxIsUp) {
    std::vector<std::string> statusAtBox;
    AfxSetMessageBoxHandler([this, &statusAtBox](const char* text, const char*, UINT) {
        boxes.push_back(text);
        statusAtBox.push_back(view->LobbyStatus.GetString());
        return IDOK;
    });
    for (const bool goodbye : {true, false}) {
        SCOPED_TRACE(goodbye ? "the opponent-left message" : "the session lost");
        ASSERT_NO_FATAL_FAILURE(JoinAgain());
        view->GameMode = MODE_DUAL;
        view->LobbyStatus = "Waiting for host to start battle...";
        boxes.clear();
        statusAtBox.clear();
        if (goodbye) {
            ASSERT_TRUE(Deliver(BuildOpponentLeft(), [this] { return !view->IsConnected(); }));
        } else {
            host.session.Stop();
            ASSERT_TRUE(PumpUntil({}, [this] {
                view->PumpNetSession();
                return !view->IsConnected();
            }));
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind("Your opponent has disconnected.", 0), 0u) << boxes[0];
        EXPECT_EQ(statusAtBox[0], "Your opponent has disconnected.");
    }
}

// A game that goes (its window closed, the program ended, the player's
// Exit) says so: the peer loses the link as one its opponent left, not as
// a silence or a broken connection.
TEST_F(NetDispatchLive, AGameThatGoesTellsItsPeerFirst) {
    view->GameMode = MODE_BATTLE;
    view.reset();
    ASSERT_TRUE(PumpUntil({&host.session}, [&] { return host.view.lost > 0; }));
    EXPECT_EQ(host.view.lossReason, "Your opponent has disconnected.");
}

// The peer gone: the player reads why and is taken back to the lobby; a
// demo being watched goes on, the loss only noted in the log.
TEST_F(NetDispatchLive, ALostPeerSaysWhyOnTheRoadAndLeavesADemoAlone) {
    struct Case {
        int32_t mode;
        BYTE demo;
        bool toLobby;
    } cases[] = {{MODE_SINGLE_BATTLE, 0, true}, {MODE_BATTLE, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_NO_FATAL_FAILURE(JoinAgain());
        view->GameMode = c.mode;
        view->DemoPlayback = c.demo;
        view->NetReturnToLobby = 0;
        boxes.clear();
        host.session.Stop();
        ASSERT_TRUE(PumpUntil({}, [this] {
            view->PumpNetSession();
            return !view->IsConnected();
        }));
        EXPECT_EQ(view->NetReturnToLobby, c.toLobby ? 1 : 0);
        if (c.toLobby) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], "Your opponent has disconnected.\nSession Lost!\nReturning to connection screen");
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes[0];
        }
    }
    view->DemoPlayback = 0;
}

// A wait for the peer's answer that never comes ends at its time-out: the
// player reads why, the peer is told and the game returns to the lobby. A
// peer that has gone silent altogether is lost first, by the link's silence
// limit counted from the last word heard, and the player reads that.
TEST_F(NetDispatchLive, AWaitForAnAnswerThatNeverComesEndsAtItsTimeOut) {
    struct Case {
        bool peerAlive;
        const char* shown;
        const char* peerReads;
    } cases[] = {
        {true, "ERROR: The other player did not answer within 20 seconds; the game against them is closed.",
         "Your opponent has disconnected."},
        {false, "Nothing heard from the other game for 20 seconds; the session is lost.\nSession Lost!\n"
                "Returning to connection screen",
         "ERROR: The other game closed the connection."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peerAlive ? "a peer that runs on" : "a silent peer");
        ASSERT_NO_FATAL_FAILURE(JoinAgain());
        view->GameMode = MODE_SBTTL_MENU;
        view->NetReturnToLobby = 0;
        boxes.clear();
        // A clock that goes on from the real one a tenth of a second each
        // time it is read; a live peer is serviced at each read, so its link
        // stays alive while it never answers.
        DWORD now = GetTickCount();
        bool inPeer = false;
        AfxSetTickSource([&] {
            now += 100;
            if (c.peerAlive && !inPeer) {
                inPeer = true;
                host.session.Pump();
                inPeer = false;
            }
            return now;
        });
        const NetBytes pushed = BuildButtonBattle(12);
        const BOOL answered = view->SendNetAndWait(pushed.data(), DWORD(pushed.size()));
        AfxSetTickSource(nullptr);
        EXPECT_FALSE(answered);
        EXPECT_FALSE(view->IsConnected());
        EXPECT_EQ(view->NetReturnToLobby, 1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.shown);
        ASSERT_TRUE(PumpUntil({&host.session}, [this] { return host.view.lost > 0; }));
        EXPECT_EQ(host.view.lossReason, c.peerReads);
    }
}

// A new battle, or a session opened after another closed, never resends
// what the one before sent: a joiner whose first tick is late would send
// the last battle's receipt, which the host reads as a tick out of order.
TEST_F(NetDispatchLive, ALateFirstTickNeverBringsBackTheLastBattlesReceipt) {
    view->GameMode = MODE_BATTLE;
    view->ResetLockstep();
    ASSERT_EQ(view->WaitingForTick, 1) << "the joiner waits for the host's first tick";
    view->SendNetReceipt(777);
    ASSERT_NE(view->NetSession->GetResendBytes(), nullptr);
    // The next battle: the host's first tick is held back past the resend
    // time-out.
    view->ResetLockstep();
    view->ResendTimeout = 0.05;
    view->NetLastTraffic = GetTickCount() - 1000;
    view->CheckNetResend();
    PumpUntil({&host.session, view->NetSession.get()}, [] { return false; }, 150);
    int ticks = 0;
    while (NetQueuedMessage* q = host.session.m_incoming.DetachHead()) {
        std::unique_ptr<NetQueuedMessage> own(q);
        const uint32_t type = NetMessageTypeOf(q->pBytes, q->size);
        ticks += type == NET_TICK || type == NET_TICK_RECEIPT;
    }
    EXPECT_EQ(ticks, 1) << "only the receipt of the first battle ever went out";
    EXPECT_EQ(view->NetSession->GetResendBytes(), nullptr);
    // A session closed and another opened keeps nothing to resend either.
    view->SendNetReceipt(778);
    ASSERT_NE(view->NetSession->GetResendBytes(), nullptr);
    host.session.Stop();
    ASSERT_TRUE(PumpUntil({}, [this] {
        view->PumpNetSession();
        return !view->IsConnected();
    }));
    ASSERT_NO_FATAL_FAILURE(JoinAgain());
    EXPECT_EQ(view->NetSession->GetResendBytes(), nullptr);
    EXPECT_FALSE(view->NetSession->SendToPeer(nullptr, 0, 0, 1));
}

// The question of a divergence: No is the default, the peer's word and our
// own finding are asked once each, and No closes the log and the session
// and says the battle has ended.
TEST_F(NetDispatchLive, ThePeersOutOfSyncAndOursAreAskedApartAndNoIsTheDefault) {
    std::vector<UINT> styles;
    int answer = IDYES;
    AfxSetMessageBoxHandler([&](const char* text, const char*, UINT style) {
        boxes.push_back(text);
        styles.push_back(style);
        return answer;
    });
    // Before the battle (a bad selection of generals on the deployment).
    view->GameMode = MODE_TACTIC;
    ASSERT_TRUE(Deliver(BuildOutOfSync("early"), [this] { return !boxes.empty(); }));
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_TRUE(styles[0] & MB_DEFBUTTON2) << "Enter must not keep a parted battle going";
    // A second word of the peer is not asked again; our own finding is.
    view->GameMode = MODE_BATTLE;
    Deliver(BuildOutOfSync("again"), [this] { return view->NetSession->m_incoming.IsEmpty(); });
    EXPECT_EQ(boxes.size(), 1u);
    const std::string logPath = (kit.Path() / "velmor.log").string();
    LogFile = std::fopen(logPath.c_str(), "w");
    ASSERT_NE(LogFile, nullptr);
    answer = IDNO;
    view->ShowOutOfSync("Rand mismatch: L<5> R<6>");
    ASSERT_EQ(boxes.size(), 3u) << "the peer's early word silenced our own question";
    EXPECT_EQ(boxes[2], COrvaneView::kOutOfSyncEnded) << "No ends the battle with a word";
    EXPECT_EQ(boxes[1], "out of sync Rand mismatch: L<5> R<6>\n Would you like to try to continue\n(the results will "
                        "most likely be wrong)");
    EXPECT_TRUE(styles[1] & MB_DEFBUTTON2);
    EXPECT_EQ(LogFile, nullptr) << "No closes the log";
    EXPECT_FALSE(view->IsConnected());
    EXPECT_EQ(view->PendingNetMode, MODE_MAIN_MENU);
}

// A closed session leaves the lobby's two-player state as at its start: a
// lost joiner is no joiner any more, and nothing of its opponent stays.
TEST_F(NetDispatchLive, AClosedSessionPutsTheLobbysTwoPlayerStateBack) {
    view->IsHost = 0;
    view->OpponentName = "Ann";
    view->GameMode = MODE_SINGLE_BATTLE;
    const BYTE data[10] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    NetBytes chunk = BuildFileChunk(0, data, sizeof data);
    ASSERT_TRUE(Deliver(chunk, [this] { return view->ReceivedBlocks.GetCount() == 1; }));
    view->CloseNetSession();
    EXPECT_EQ(view->IsHost, 1);
    EXPECT_TRUE(view->OpponentName.IsEmpty());
    EXPECT_TRUE(view->ReceivedBlocks.IsEmpty());
}

// Every road to the main menu closes a connected session, a straight entry
// too (a screen that failed to set up goes there so), and the other game
// hears that we left; any change of screen while connected drops the file
// blocks that came for the screen left, so no later wait takes them.
TEST_F(NetDispatchLive, EveryRoadToTheMainMenuClosesTheSessionAndTellsThePeer) {
    const BYTE data[4] = {1, 2, 3, 4};
    auto block = [&] {
        view->GameMode = MODE_SINGLE_BATTLE;
        ASSERT_TRUE(Deliver(BuildFileChunk(0, data, sizeof data), [this] { return !view->ReceivedBlocks.IsEmpty(); }));
    };
    ASSERT_NO_FATAL_FAILURE(block());
    view->GameMode = MODE_CREDITS;
    view->ChangeMode(MODE_CREDITS);
    EXPECT_TRUE(view->ReceivedBlocks.IsEmpty()) << "a block outlived its screen";
    EXPECT_TRUE(view->IsConnected());
    for (bool straight : {true, false}) {
        SCOPED_TRACE(straight ? "entered straight" : "changed to");
        ASSERT_NO_FATAL_FAILURE(JoinAgain());
        ASSERT_NO_FATAL_FAILURE(block());
        view->GameMode = MODE_CREDITS;
        if (straight) view->EnterMode(MODE_MAIN_MENU);
        else view->ChangeMode(MODE_MAIN_MENU);
        EXPECT_EQ(view->GameMode, MODE_MAIN_MENU);
        EXPECT_FALSE(view->IsConnected());
        EXPECT_TRUE(view->ReceivedBlocks.IsEmpty());
        ASSERT_TRUE(PumpUntil({&host.session}, [&] { return host.view.lost > 0; }));
        EXPECT_EQ(host.view.lossReason, "Your opponent has disconnected.");
    }
}

// The peer's pause holds this game in its popup until the peer's pause
// ends; a popup that closes first (here it has no pictures to show) ends
// the pause on both sides.
TEST_F(NetDispatchLive, APauseThatEndsHereEndsItForThePeer) {
    view->GameMode = MODE_BATTLE;
    view->NetRetries = 7;
    ASSERT_TRUE(Deliver(BuildPause(true), [this] { return view->NetSession->m_incoming.IsEmpty() && !view->PausedByPeer; }));
    EXPECT_EQ(view->NetPauseOpen, 0u);
    EXPECT_EQ(view->NetRetries, 0) << "the pause counted as lost traffic";
    std::vector<NetControlMessage> replies = Replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].type, uint32_t(NET_PAUSE_END));
    // The other player still holds his pause: our battle stands, and the
    // field says why, for as long as it holds.
    auto noticeLife = [this] {
        for (const auto& line : view->NetSession->m_chatLines)
            if (line->text == CString(COrvaneView::kPeerPauseNotice) + "\n") return line->lifetime;
        return -1;
    };
    EXPECT_EQ(view->PeerHoldsPause, 1);
    ASSERT_GT(noticeLife(), 0);
    view->NetSession->m_chatLines.GetHead()->lifetime = 10;
    view->StepBattleNetwork();
    EXPECT_EQ(noticeLife(), 4000) << "the notice went while the pause still holds";
    ASSERT_TRUE(Deliver(BuildPauseEnd(), [this] { return view->PeerHoldsPause == 0; }));
    EXPECT_LE(noticeLife(), 0);
}

TEST(GhostCursor, TheCurveStaysOnItsPointsAndOnTheScreen) {
    COrvaneView view;
    const int32_t same[3] = {100, 100, 100}, sameY[3] = {50, 50, 50};
    for (double t : {0.0, 0.3, 1.0}) EXPECT_EQ(view.InterpolateCursorPath(same, sameY, t, 1), CPoint(100, 50)) << t;
    // From the middle point to the newest, at both ends of the segment.
    const int32_t x[3] = {0, 200, 400}, y[3] = {0, 100, 300};
    EXPECT_EQ(view.InterpolateCursorPath(x, y, 0.0, 1), CPoint(200, 100));
    EXPECT_EQ(view.InterpolateCursorPath(x, y, 1.0, 0), CPoint(400, 300));
    // Beyond the right edge: at the edge itself.
    const int32_t far[3] = {900, 1000, 1100}, row[3] = {10, 10, 10};
    EXPECT_EQ(view.InterpolateCursorPath(far, row, 1.0, 1).x, 1024);
}

}  // namespace

// A wait for the other player's own step (his OK on the roster) has no
// time limit, but never locks the player in: Escape opens the options,
// whose Exit tells the other game, closes the session and ends the wait.
TEST(NetWaitWayOut, EscapeAndExitLeaveAWaitForTheOtherPlayerAndTellHim) {
    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    CScratchFolder kit{"velmor-netkit"};
    CGameRun run;
    ASSERT_TRUE(run.Start());
    COrvaneView& view = *run.View();
    CNetEnd host;
    host.session.SetKitFolder(kit.Path().c_str());
    view.NetSession->SetKitFolder(kit.Path().c_str());
    CNetListEntry* battle = FindBattle(*view.NetSession, HostOnFreePort(host.session, "Ann|01"), {&host.session});
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(view.NetSession->Join(battle->guid, "Bob|04"));
    ASSERT_TRUE(PumpUntil({&host.session, view.NetSession.get()}, [&] { return host.session.m_playerList.GetCount() > 0; }));

    view.GameMode = MODE_SINGLE_BATTLE;
    run.Display().After(50, [] {
        AfxInputKey(VK_ESCAPE, true);
        AfxInputKey(VK_ESCAPE, false);
    });
    ClickDialog(run, 150, {{206, 5}});  // Exit, and Yes to its question
    BYTE theirOk = 1;
    EXPECT_FALSE(view.WaitWhileFlag(&theirOk, -1));
    EXPECT_FALSE(view.IsConnected());
    EXPECT_EQ(view.GameMode, MODE_MAIN_MENU);
    ASSERT_TRUE(PumpUntil({&host.session}, [&] { return host.view.lost > 0; }));
    EXPECT_EQ(host.view.lossReason, kNetPeerLeftText);
}
