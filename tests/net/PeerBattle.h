// The game hosting (or joining) a battle of the kit against a bare session
// of this process: the other one joins (or hosts), the battle is chosen and
// entered. The peer only listens; the host's battle stands after its first
// tick, waiting for a receipt that never comes (the joiner's waits for a
// tick), while its screens, popups and keys work on.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/NetMessages.h"

#include "tests/net/NetTestSupport.h"
#include "tests/support/BattleChoice.h"
#include "tests/support/GameRun.h"

// Run with VELMOR_NET_PORT at "0". The game plays side 0 as the host, side
// 1 as the joiner.
inline void EnterBattleAgainstPeer(CGameRun& run, CNetEnd& peer, bool host = true) {
    ASSERT_TRUE(run.Start());
    run.Run(100);
    COrvaneView& view = *run.View();
    CNetSession& session = *view.NetSession;
    session.SetKitFolder(KitFolder().c_str());
    peer.session.SetKitFolder(KitFolder().c_str());
    CNetSession& hosting = host ? session : peer.session;
    CNetSession& joining = host ? peer.session : session;
    WORD p = HostOnFreePort(hosting, "Ann|1");
    ASSERT_NE(p, 0);
    CNetListEntry* battle = FindBattle(joining, p, {&hosting});
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(joining.Join(battle->guid, "Bob|3"));
    ASSERT_TRUE(PumpUntil({&session, &peer.session}, [&] {
        return host ? session.m_players.GetCount() == 1 : session.m_bConnected != 0;
    }));
    view.IsHost = host ? 1 : 0;

    std::string error;
    CBattleChoice choice;
    choice.localSide = host ? 0 : 1;
    ASSERT_TRUE(ChooseBattle(view, choice, error)) << error;
    view.ChangeMode(MODE_BATTLE);
    ASSERT_EQ(view.GameMode, MODE_BATTLE);
    ASSERT_TRUE(view.IsConnected());
}

// Clicks at `at` and, while what the click started holds the game inside
// it (a wait for the other player pumping the game), runs `step` every 20 ms
// of the game's clock, a moment of real time apart for the link, until it
// returns true; returns when the game is back from the click. A wait still
// up after 10 s of real time fails, and the session is closed (and a chat
// line open in it sent) to end it.
// `releaseOnly`: the button is down already, and is let go at `at`.
// `RunWhile` is the same with what starts the wait given as `start`, run
// from the game's loop.
inline void RunWhile(CGameRun& run, const std::function<void()>& start, const std::function<bool()>& step) {
    auto again = std::make_shared<std::function<void()>>();
    auto waiting = std::make_shared<bool>(true);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    CGameRun* game = &run;
    *again = [game, step, again, waiting, until] {
        if (!*waiting) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (step()) return;
        if (std::chrono::steady_clock::now() < until) {
            game->Display().After(20, *again);
            return;
        }
        ADD_FAILURE() << "the wait never ended";
        game->View()->CloseNetSession();
        // A line typed in the wait would hold a wait that outlives the
        // session: it is ended too.
        AfxInputKey(VK_RETURN, true);
        AfxInputKey(VK_RETURN, false);
    };
    run.Display().After(20, *again);
    start();
    // Nothing left behind: the next click's steps are its own.
    *waiting = false;
}

inline void ClickWhile(CGameRun& run, CPoint at, const std::function<bool()>& step, bool releaseOnly = false) {
    RunWhile(
        run,
        [&run, at, releaseOnly] {
            if (releaseOnly) {
                run.Display().After(1, [at] { AfxInputMouseButton(0, false, at.x, at.y); });
                run.Run(20);
            } else {
                run.Click(at.x, at.y);
            }
        },
        step);
}

// A message the peer took: its type, the u32 after the type (~0 for a
// shorter message) and its bytes.
struct CTakenMessage {
    uint32_t type;
    uint32_t value;
    NetBytes bytes;
};

// Pumps `session` and takes every message that came, in order.
inline std::vector<CTakenMessage> TakeMessages(CNetSession& session) {
    session.Pump();
    std::vector<CTakenMessage> taken;
    while (NetQueuedMessage* q = session.m_incoming.DetachHead()) {
        std::unique_ptr<NetQueuedMessage> own(q);
        taken.push_back({NetMessageTypeOf(q->pBytes, q->size), q->size >= 8 ? AfxGetLE32(q->pBytes + 4) : ~0u,
                         NetBytes(q->pBytes, q->pBytes + q->size)});
    }
    return taken;
}

// What a peer took, noted in order (its type and value), for a test to ask
// of later.
struct CPeerRecord {
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    // Takes what came to `session`, noting each; true when a message of
    // `type` with `value` (any value for -1) was among them, whose bytes
    // then go to `bytes` (the last such one's) when it is given.
    bool Take(CNetSession& session, uint32_t type = 0, int64_t value = 0, NetBytes* bytes = nullptr) {
        bool took = false;
        for (CTakenMessage& m : TakeMessages(session)) {
            seen.emplace_back(m.type, m.value);
            if (m.type != type || (value >= 0 && m.value != uint32_t(value))) continue;
            if (bytes) *bytes = std::move(m.bytes);
            took = true;
        }
        return took;
    }
    bool Saw(uint32_t type, uint32_t value) const {
        for (const auto& [t, v] : seen)
            if (t == type && v == value) return true;
        return false;
    }
};

// A test that begins in such a battle.
class CPeerBattleTest : public ::testing::Test {
protected:
    void SetUp() override { EnterBattleAgainstPeer(run, peer); }
    COrvaneView& View() { return *run.View(); }

    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    CGameRun run;
    CNetEnd peer;
};
