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

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/NetMessages.h"
#include "platform/win/Dialog.h"
#include "tests/net/PeerBattle.h"
#include "tests/support/ScreenChanges.h"
#include "tests/support/ScreenLayouts.h"
#include "tests/support/ScreenLetters.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/WaitingSign.h"
#include "ui/ResultFigures.h"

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
        record.seen.clear();
    }
    COrvaneView& View() { return *run.View(); }

    // The peer's session pumped and what came taken; true when a message
    // of `type` with `value` came. Every message is noted in `record`.
    bool PeerTook(uint32_t type, uint32_t value = 0) { return record.Take(peer.session, type, value); }
    bool PeerSaw(uint32_t type, uint32_t value) const { return record.Saw(type, value); }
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
    CPeerRecord record;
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
            // Our own line said stands at the top of the chat's band, and
            // the sign stands whole under it.
            const std::string said = peer.view.chats[0].GetString();
            if (view.GameMode != MODE_AFTER_BATTLE || view.WaitingBannerText.IsEmpty()) return true;
            lineShown = CScreenLetters("Letter Set").Shows(CLetterGround::Any(), said, view.ChatBand().left, view.ChatBand().top);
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

namespace {

// The host on its results in the layout given, after `inBattle` ran on the
// battle's screen; `entered` is the screen as the results first show.
class ResultsInLayout : public ::testing::TestWithParam<CScreenLayout> {
protected:
    void Enter(const std::function<void()>& inBattle = {}) {
        run = std::make_unique<CGameRun>(GetParam().desktop);
        if (GetParam().width == 1280) {
            ASSERT_TRUE(ChooseLargeLayout());
        }
        ASSERT_NO_FATAL_FAILURE(EnterBattleAgainstPeer(*run, peer, true));
        run->Run(200);
        if (inBattle) inBattle();
        run->View()->ChangeMode(MODE_AFTER_BATTLE);
        ASSERT_EQ(run->View()->GameMode, MODE_AFTER_BATTLE);
        entered.emplace(AfxGetScreen());
        run->Run(100);
        TakeMessages(peer.session);
    }

    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    std::unique_ptr<CGameRun> run;
    CNetEnd peer;
    std::optional<CPixelSurface> entered;
};

class ResultsChatBand : public ResultsInLayout {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Enter()); }
};

}  // namespace

// The chat in the results' wait keeps to a band of its own inside the
// scroll: while the line is typed and once the lines (ours, the other
// player's) are said, nothing outside the band changes, and the sign
// under it stays whole.
TEST_P(ResultsChatBand, TheChatLineAndTheLinesSaidLeaveTheSignAndTheResultsAlone) {
    if (HasFatalFailure()) return;
    COrvaneView& view = *run->View();
    const CRect band = view.ChatBand();
    ASSERT_FALSE(band.IsRectEmpty());
    CCommandButton* ok = view.GetButtons().FindById(kResultsOk);
    ASSERT_NE(ok, nullptr);
    const std::string shot = std::to_string(GetParam().width);
    const char* heard = "Bob: good fight";
    std::optional<CPixelSurface> before;
    enum Stage { Signed, Typing, Said, Heard, Done };
    Stage stage = Signed;
    bool signWhole = false, typedInBand = false, saidInBand = false, signAfter = false;
    int written = 0;
    ClickWhile(*run, ok->GetRect().CenterPoint(), [&] {
        TakeMessages(peer.session);
        switch (stage) {
        case Signed:
            if (view.WaitingBannerText != kSign) return false;
            signWhole = WaitingSignOnScreen(view, kSign);
            EXPECT_EQ(PicturesMet(view, band), "") << "the chat's band lies over the screen's pictures";
            before.emplace(AfxGetScreen());
            Press('T');
            stage = Typing;
            return false;
        case Typing:
            if (!view.ChatOpen) return false;
            for (UINT key : {UINT('H'), UINT('I')}) Press(key);
            run->Display().After(30, [&] {
                typedInBand = ChangedOnlyIn(*before, band, &written) && written > 0;
                KeepScreenShot(AfxGetScreen(), "results-wait-typing-" + shot);
                Press(VK_RETURN);
            });
            stage = Said;
            return false;
        case Said:
            if (view.ChatOpen) return false;
            peer.session.SendChat(heard);
            stage = Heard;
            return false;
        case Heard:
            if (!CScreenLetters("Letter Set").Shows(CLetterGround::Any(), heard, band.left, band.top)) return false;
            saidInBand = ChangedOnlyIn(*before, band);
            signAfter = WaitingSignOnScreen(view, kSign);
            KeepScreenShot(AfxGetScreen(), "results-wait-chat-" + shot);
            {
                const NetBytes m = BuildModeSwitchAck(MODE_SBTTL_MENU, peer.session.m_local.id);
                peer.session.SendToAll(m.data(), DWORD(m.size()), 1, 0);
            }
            stage = Done;
            return false;
        case Done: return view.GameMode != MODE_AFTER_BATTLE;
        }
        return false;
    });
    EXPECT_TRUE(signWhole) << "the sign is not whole before the chat";
    EXPECT_TRUE(typedInBand) << "the line typed is not in the chat's band, or wrote outside it (" << written
                             << " pixels in it)";
    EXPECT_EQ(stage, Done) << "the other player's line never stood in the band";
    EXPECT_TRUE(saidInBand) << "a line said was written outside the chat's band";
    EXPECT_TRUE(signAfter) << "the sign is not whole under the lines said";
    EXPECT_EQ(view.GameMode, MODE_SBTTL_MENU);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, ResultsChatBand, ::testing::ValuesIn(kScreenLayouts));

namespace {

constexpr UINT kF2 = 0x71;

// The first block of the link's statistics turned on in the battle.
class ResultsStatistics : public ResultsInLayout {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Enter([this] {
            Press(kF2);
            run->Run(300);
        }));
    }
    // The screen's figures that `area` covers, each with its text; empty
    // when none.
    static std::string FiguresUnder(const CRect& area) {
        std::string met;
        for (const auto& [text, at] : ResultScreenTexts()) {
            CRect both;
            if (both.IntersectRect(&at, &area)) met += text + "; ";
        }
        return met;
    }
    // How many of the blocks shown say what they count, the words read off
    // the screen in the letters they are written in.
    int BlocksRead(const COrvaneView& view) {
        const CRect shown = view.StatisticsShown;
        int read = 0;
        for (const char* set : {"Letter Sets Small Light Gold", "Letter Sets Small Gold"}) {
            CScreenLetters letters(set);
            const int x = shown.left + COrvaneView::kNoticePad, lh = letters.Height();
            for (int y = shown.top; y + 5 * lh <= shown.bottom; ++y)
                if (letters.Shows(CLetterGround::Any(), "Bytes sent:", x, y) &&
                    letters.Shows(CLetterGround::Any(), "Bytes received:", x, y + lh) &&
                    letters.Shows(CLetterGround::Any(), "Packets received:", x, y + 3 * lh)) {
                    ++read;
                    y += 5 * lh - 1;
                }
            if (read) break;
        }
        return read;
    }
};

}  // namespace

// F2's statistics turned on in the battle stand on the results where they
// cover none of the screen's figures, its pictures or its buttons; a
// further F2 adds the second block under the first, the next hides both:
// the screen is then as it first showed, every figure where it stood.
TEST_P(ResultsStatistics, TheBlocksCoverNoFigureAndTheScreenComesBackWhenTheyGo) {
    if (HasFatalFailure()) return;
    COrvaneView& view = *run->View();
    ASSERT_FALSE(ResultScreenTexts().empty());
    const std::string shot = std::to_string(GetParam().width);
    run->Run(300);
    const CRect first = view.StatisticsShown;
    ASSERT_FALSE(first.IsRectEmpty()) << "the battle's block is not on the results";
    EXPECT_EQ(FiguresUnder(first), "");
    EXPECT_EQ(PicturesMet(view, first), "");
    EXPECT_TRUE(ChangedOnlyIn(*entered, first)) << "the block changed the screen outside its plate";
    EXPECT_EQ(BlocksRead(view), 1);

    Press(kF2);
    run->Run(300);
    const CRect both = view.StatisticsShown;
    EXPECT_EQ(FiguresUnder(both), "");
    EXPECT_EQ(PicturesMet(view, both), "");
    EXPECT_TRUE(ChangedOnlyIn(*entered, both)) << "the blocks changed the screen outside their plates";
    EXPECT_EQ(BlocksRead(view), 2) << "F2 did not add the second block";
    KeepScreenShot(AfxGetScreen(), "results-statistics-" + shot);

    Press(kF2);
    run->Run(300);
    EXPECT_EQ(view.StatisticsLines[0] + view.StatisticsLines[1], 0);
    int changed = 0;
    EXPECT_TRUE(ChangedOnlyIn(*entered, CRect(0, 0, 0, 0), &changed)) << "the screen is not as it was";
    KeepScreenShot(AfxGetScreen(), "results-statistics-hidden-" + shot);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, ResultsStatistics, ::testing::ValuesIn(kScreenLayouts));

}  // namespace results_wait_test
