// The results screen's wait for the other player, on the real game after a
// kit battle against a bare session of this process, host or joiner: OK
// shows the sign "... [Push 'T' to chat]..." and T opens the chat line
// there; the line typed reaches the other game with Enter and stands among
// the lines said, with the sign still whole under them. The wait runs on
// under the open line: the other game's answer ends it and is answered at
// once, the line going on, as typed, on the next screen; the time-out
// gives the silent game up; Escape in the line closes it and opens
// nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/NetMessages.h"
#include "platform/win/Dialog.h"
#include "tests/net/PeerBattle.h"
#include "tests/support/ScreenLetters.h"
#include "tests/support/WaitingSign.h"

namespace results_wait_test {

namespace {

constexpr const char* kSign = "Waiting for the opponent to leave the results [Push 'T' to chat]...";
constexpr const char* kGivenUp = "ERROR: The other player did not answer";
constexpr int kResultsOk = 1;

void Press(UINT key) {
    AfxInputKey(key, true);
    AfxInputKey(key, false);
}

// What happens while the chat line is open.
enum class InLine { Nothing, Answer, Escape, TimeOut };
struct CLineCase {
    bool host;
    InLine inLine;
};
void PrintTo(const CLineCase& c, std::ostream* os) {
    static const char* const kNames[] = {"nothing", "the answer", "Escape", "the time-out"};
    *os << (c.host ? "host, " : "joiner, ") << kNames[int(c.inLine)] << " in the line";
}

class ResultsWaitChat : public ::testing::TestWithParam<CLineCase> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EnterBattleAgainstPeer(run, peer, GetParam().host));
        run.Run(200);
        View().ChangeMode(MODE_AFTER_BATTLE);
        ASSERT_EQ(View().GameMode, MODE_AFTER_BATTLE);
        run.Run(100);
        PeerTook(0);
        seen.clear();
    }
    COrvaneView& View() { return *run.View(); }

    // The peer's session pumped and what came taken; true when a message
    // of `type` with `value` came. Every message is noted in `seen`.
    bool PeerTook(uint32_t type, uint32_t value = 0) {
        bool took = false;
        for (const CTakenMessage& m : TakeMessages(peer.session)) {
            seen.emplace_back(m.type, m.value);
            took |= m.type == type && m.value == value;
        }
        return took;
    }
    bool PeerSaw(uint32_t type, uint32_t value) const {
        for (const auto& [t, v] : seen)
            if (t == type && v == value) return true;
        return false;
    }
    // The other game's answer to our leaving: the host's word to the
    // joiner, the joiner's OK to the host.
    void PeerAnswers() {
        const NetBytes m = GetParam().host
                               ? BuildModeSwitchAck(MODE_SBTTL_MENU, peer.session.m_local.id)
                               : BuildModeSwitch(MODE_SBTTL_MENU, "requesting mode change to SBTTL_MENU_MODE", 0);
        peer.session.SendToAll(m.data(), DWORD(m.size()), 1, 0);
    }

    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    CGameRun run;
    CNetEnd peer;
    std::vector<std::pair<uint32_t, uint32_t>> seen;
};

}  // namespace

TEST_P(ResultsWaitChat, TheWaitRunsOnUnderTheChatLine) {
    if (HasFatalFailure()) return;
    const InLine inLine = GetParam().inLine;
    COrvaneView& view = View();
    if (inLine == InLine::TimeOut) view.ResultsWaitTimeoutMs = 1000;
    CCommandButton* ok = view.GetButtons().FindById(kResultsOk);
    ASSERT_NE(ok, nullptr);

    enum Stage { Signed, Opened, InTheLine, Typed, Said, Answered };
    Stage stage = Signed;
    bool entryOpened = false, closedByEscape = false, signAfter = false, lineShown = false;
    int dialogs = 0;
    const CDialog* lastDialog = nullptr;
    DWORD openedAt = 0;
    auto endLine = [] {
        for (UINT key : {UINT('I'), UINT(VK_RETURN)}) Press(key);
    };
    ClickWhile(run, ok->GetRect().CenterPoint(), [&] {
        PeerTook(0);
        // A box that comes up is closed; each is counted once.
        if (auto* dlg = dynamic_cast<CDialog*>(AfxGetModal())) {
            if (dlg != lastDialog) ++dialogs;
            lastDialog = dlg;
            dlg->EndDialog(IDCANCEL);
            return false;
        }
        switch (stage) {
        case Signed:
            if (view.WaitingBannerText != kSign) return false;
            Press('T');
            Press('H');
            stage = Opened;
            return false;
        case Opened:
            if (!view.ChatOpen || view.EntryText.Right(1) != "h") return false;
            entryOpened = true;
            openedAt = GetTickCount();
            if (inLine == InLine::Answer) PeerAnswers();
            if (inLine == InLine::Escape) Press(VK_ESCAPE);
            if (inLine == InLine::Nothing) endLine();
            stage = inLine == InLine::Nothing ? Typed : InTheLine;
            return false;
        case InTheLine:
            // The answer and the time-out end the wait from under the line.
            if (inLine != InLine::Escape) return false;
            // Escape closed the line, and only the line: the wait goes on.
            if (view.ChatOpen) return false;
            closedByEscape = view.WaitingBannerText == kSign && view.IsConnected();
            for (UINT key : {UINT('T'), UINT('H')}) Press(key);
            run.Display().After(40, endLine);
            stage = Typed;
            return false;
        case Typed:
            if (peer.view.chats.empty()) return false;
            stage = Said;
            return false;
        case Said: {
            // Our own line said stands at the top left, and the sign the
            // line's redraws went over stands whole again.
            const std::string said = peer.view.chats[0].GetString();
            const int lw = COrvaneView::GetLetterWidth(), lh = COrvaneView::GetLetterHeight();
            if (view.GameMode != MODE_AFTER_BATTLE || view.WaitingBannerText.IsEmpty()) return true;
            lineShown = ScreenShowsLetters("Letter Set", said, 2 * lw, lh);
            signAfter = WaitingSignOnScreen(view, kSign);
            PeerAnswers();
            stage = Answered;
            return false;
        }
        case Answered: return view.GameMode != MODE_AFTER_BATTLE || view.WaitingBannerText.IsEmpty();
        }
        return false;
    });
    const DWORD endedAt = GetTickCount();
    EXPECT_TRUE(entryOpened) << "T opened no chat line in the wait";
    EXPECT_EQ(dialogs, 0) << "a box came up in the wait";
    if (inLine == InLine::TimeOut) {
        // The silent game is given up at its time, the line open or not,
        // and the line closes unsent.
        bool told = false;
        for (const std::string& m : AfxGetShownMessages()) told |= m.rfind(kGivenUp, 0) == 0;
        EXPECT_TRUE(told) << "the time-out was lost in the line";
        EXPECT_LT(endedAt - openedAt, 2 * view.ResultsWaitTimeoutMs);
        EXPECT_FALSE(view.IsConnected());
        for (int i = 0; i < 50 && view.GameMode != MODE_DUAL; ++i) run.Run(20);
        EXPECT_EQ(view.GameMode, MODE_DUAL);
        EXPECT_FALSE(view.ChatOpen);
        EXPECT_TRUE(peer.view.chats.empty());
        return;
    }
    if (inLine == InLine::Answer) {
        // The answer ended the wait with the line open: both left the
        // results at once, and the line goes on in the battle menu with
        // what was typed.
        EXPECT_EQ(view.GameMode, MODE_SBTTL_MENU);
        ASSERT_TRUE(view.ChatOpen) << "the line was lost with the results";
        if (!GetParam().host)
            EXPECT_TRUE(PumpUntil({&peer.session}, [&] {
                PeerTook(0);
                return PeerSaw(NET_ACK, NET_MODE_SWITCH);
            })) << "the joiner's answer waited for the line";
        EXPECT_TRUE(view.EntryText.Right(3) == ": h") << view.EntryText.GetString();
        run.Display().After(20, endLine);
        run.Run(100);
    }
    for (int i = 0; i < 50 && view.GameMode == MODE_AFTER_BATTLE; ++i) run.Run(20);
    PumpUntil({&peer.session}, [&] { return !peer.view.chats.empty(); });
    PeerTook(0);

    ASSERT_EQ(peer.view.chats.size(), 1u) << "the line typed never reached the other game";
    const std::string said = peer.view.chats[0].GetString();
    EXPECT_TRUE(said.size() > 4 && said.substr(said.size() - 4) == ": hi") << said;
    if (inLine == InLine::Escape) EXPECT_TRUE(closedByEscape) << "Escape in the line did more than close it";
    if (inLine != InLine::Answer) {
        EXPECT_TRUE(lineShown) << "the line said is not on the results screen";
        EXPECT_TRUE(signAfter) << "the sign is not whole after the line";
    }
    // Both leave the results together.
    EXPECT_EQ(view.GameMode, MODE_SBTTL_MENU);
    EXPECT_TRUE(view.IsConnected());
    const bool told = GetParam().host ? PeerSaw(NET_MODE_SWITCH, MODE_SBTTL_MENU) : PeerSaw(NET_ACK, NET_MODE_SWITCH);
    EXPECT_TRUE(told) << "the other game was not told";
}

INSTANTIATE_TEST_SUITE_P(RolesAndLines, ResultsWaitChat,
                         ::testing::Values(CLineCase{true, InLine::Nothing}, CLineCase{false, InLine::Nothing},
                                           CLineCase{false, InLine::Answer}, CLineCase{true, InLine::Answer},
                                           CLineCase{false, InLine::Escape}, CLineCase{true, InLine::TimeOut}));

}  // namespace results_wait_test
