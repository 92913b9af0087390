// A box the player opens while his game waits for the other one (the
// options with Escape, the version box with its keyword), on the real game
// against a bare session of this process: the other game's answer ends the
// wait under the box, what his game owes goes out at once and both games
// go on together, connected, however long the player would have kept the
// box.
#include <gtest/gtest.h>

#include <string>

#include "net/NetMessages.h"
#include "platform/afx/MessageBox.h"
#include "platform/win/Dialog.h"
#include "platform/win/MessageBoxDlg.h"
#include "tests/net/PeerBattle.h"
#include "ui/OptionsDlg.h"

namespace dialog_in_peer_wait_test {

namespace {

void Press(UINT key) {
    AfxInputKey(key, true);
    AfxInputKey(key, false);
}

// The waits where the player's keys reach the screen: the results' (host
// and joiner), the host's choice of a battle on the battle menu and the
// host's Cancel on the roster.
enum class Wait { Results, BattleChoice, RosterCancel };
struct CBoxCase {
    Wait wait;
    bool host;
    bool keyword;  // the version box, else the options
};
void PrintTo(const CBoxCase& c, std::ostream* os) {
    static const char* const kNames[] = {"results, ", "battle choice, ", "roster's cancel, "};
    *os << kNames[int(c.wait)] << (c.host ? "host, " : "joiner, ")
        << (c.keyword ? "version box" : "options");
}

class DialogInPeerWait : public ::testing::TestWithParam<CBoxCase> {
protected:
    void SetUp() override {
        // The version box is shown as the player sees it, modal.
        if (GetParam().keyword) AfxSetMessageBoxHandler(AfxShowMessageBoxDialog);
        ASSERT_NO_FATAL_FAILURE(EnterBattleAgainstPeer(run, peer, GetParam().host));
        run.Run(200);
        static const int32_t kScreens[] = {MODE_AFTER_BATTLE, MODE_SBTTL_MENU, MODE_SINGLE_BATTLE};
        View().ChangeMode(kScreens[int(GetParam().wait)]);
        ASSERT_EQ(View().GameMode, kScreens[int(GetParam().wait)]);
        run.Run(100);
        record.Take(peer.session);
        record.seen.clear();
    }
    void TearDown() override { AfxSetMessageBoxHandler(nullptr); }
    COrvaneView& View() { return *run.View(); }
    bool PeerSaw(uint32_t type, uint32_t value) const { return record.Saw(type, value); }
    void PeerSends(const NetBytes& m) { peer.session.SendToAll(m.data(), DWORD(m.size()), 1, 0); }

    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    CGameRun run;
    CNetEnd peer;
    CPeerRecord record;
};

}  // namespace

TEST_P(DialogInPeerWait, TheAnswerEndsTheWaitUnderTheBoxAndWhatIsOwedGoesOut) {
    if (HasFatalFailure()) return;
    const CBoxCase c = GetParam();
    COrvaneView& view = View();
    const bool results = c.wait == Wait::Results, choice = c.wait == Wait::BattleChoice;
    const uint32_t id = peer.session.m_local.id;
    // The other game's limit for what it waits for from us.
    const DWORD limit = results ? view.ResultsWaitTimeoutMs : view.NetAnswerTimeoutMs;
    const int32_t next = choice ? MODE_SINGLE_BATTLE : MODE_SBTTL_MENU;
    // What this game owes once the other one answered: the joiner's OK to
    // the host's leaving the results, the host's call into the battle once
    // its choice was taken (then nothing: it goes on).
    auto owed = [&] {
        if (choice) return PeerSaw(NET_MODE_SWITCH, MODE_SINGLE_BATTLE);
        return c.host || PeerSaw(NET_ACK, NET_MODE_SWITCH);
    };

    enum Stage { Before, Opening, Open, Done };
    Stage stage = Before;
    bool optionsShown = false, callAnswered = false;
    DWORD openedAt = 0, owedAt = 0;
    auto start = [&] {
        if (results) {
            CCommandButton* ok = view.GetButtons().FindById(1);
            ASSERT_NE(ok, nullptr);
            run.Click(ok->GetRect().CenterPoint().x, ok->GetRect().CenterPoint().y);
        } else if (choice) {
            const int32_t battle = view.BattleNumber;
            run.Display().After(1, [&view, battle] { view.SendBattleChoice(battle); });
            run.Run(20);
        } else {
            run.Display().After(1, [&view] { view.CancelRoster(); });
            run.Run(20);
        }
    };
    RunWhile(run, start, [&] {
        record.Take(peer.session);
        switch (stage) {
        case Before:
            // In the wait: the host's word (or choice) has gone out.
            if (!view.PeerWaitMark.flag && !view.PeerWaitMark.answered) return false;
            if (c.host && !PeerSaw(choice ? NET_BUTTON : NET_MODE_SWITCH, choice ? view.BattleNumber : MODE_SBTTL_MENU))
                return false;
            if (c.keyword)
                for (char k : std::string("VERSION")) Press(UINT(k));
            else
                Press(VK_ESCAPE);
            stage = Opening;
            return false;
        case Opening:
            if (!AfxGetModal()) return false;
            optionsShown = c.keyword || dynamic_cast<COptionsDlg*>(AfxGetModal()) != nullptr;
            openedAt = GetTickCount();
            if (choice)
                PeerSends(BuildButtonAck(uint32_t(view.BattleNumber)));
            else
                PeerSends(c.host ? BuildModeSwitchAck(MODE_SBTTL_MENU, id)
                                 : BuildModeSwitch(MODE_SBTTL_MENU, "requesting mode change to SBTTL_MENU_MODE", 0));
            stage = Open;
            return false;
        case Open:
            if (GetTickCount() - openedAt > limit) return true;
            if (!owedAt && owed()) owedAt = GetTickCount();
            if (!owedAt) return false;
            if (choice && !callAnswered) {
                PeerSends(BuildModeSwitchAck(MODE_SINGLE_BATTLE, id));
                callAnswered = true;
            }
            if (view.GameMode != next) return false;
            stage = Done;
            return true;
        case Done: return true;
        }
        return false;
    });
    EXPECT_TRUE(optionsShown) << "the box never opened in the wait";
    EXPECT_NE(owedAt, 0u) << "what was owed never went out with the box open";
    EXPECT_LT(owedAt - openedAt, limit) << "what was owed went out past the other game's limit";
    EXPECT_EQ(stage, Done) << "the game did not go on with the other one";
    EXPECT_EQ(view.GameMode, next);
    EXPECT_TRUE(view.IsConnected());
    EXPECT_EQ(AfxGetModal(), nullptr) << "a box stands over the next screen";
}

INSTANTIATE_TEST_SUITE_P(WaitsAndRoles, DialogInPeerWait,
                         ::testing::Values(CBoxCase{Wait::Results, false, false}, CBoxCase{Wait::Results, true, false},
                                           CBoxCase{Wait::Results, false, true},
                                           CBoxCase{Wait::BattleChoice, true, false},
                                           CBoxCase{Wait::RosterCancel, true, false}));

}  // namespace dialog_in_peer_wait_test
