// The chat in a battle against a peer: the line a player types stands on
// the field above the panel, in the window, and follows every letter; the
// battle's drawing pass shows it on whatever part of the field is in view,
// and Enter sends it and takes it away. The lines said stand at the top of
// the field for four seconds. A line cut off by the loss of the peer closes
// unsent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "tests/net/PeerBattle.h"
#include "tests/support/ScreenLayouts.h"
#include "tests/support/ScreenShot.h"

namespace {

void Press(UINT key) {
    AfxInputKey(key, true);
    AfxInputKey(key, false);
}

// The window's pixels in `r`, row by row.
std::vector<uint32_t> Pixels(const CRect& r) {
    std::vector<uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) out.push_back(AfxGetScreen().GetPixel(x, y));
    return out;
}

// Whether the window shows in `r` what a fresh drawing of the field shows
// there: nothing drawn over it was left behind. The field is compared with
// itself at one moment, as its fog drifts; the shade of the weather may
// differ by a few levels along the seams of what was drawn in parts.
bool ShowsFieldAlone(COrvaneView& view, const CRect& r) {
    const std::vector<uint32_t> shown = Pixels(r);
    view.RedrawRect(nullptr, &view.GetVisibleIcons(), TRUE, FALSE);
    view.Render(nullptr, FALSE);
    const std::vector<uint32_t> fresh = Pixels(r);
    for (size_t i = 0; i < shown.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int((shown[i] >> shift) & 0xFF) - int((fresh[i] >> shift) & 0xFF)) > 12) return false;
    return true;
}

constexpr uint32_t kCaretColour = 0xE0DD00;

// What the window shows at one moment of the typing.
struct CEntrySeen {
    bool open = false;
    CRect line;  // the entry's row, in the window
    std::vector<uint32_t> pixels;
    int caretX = -1;  // the gold caret's left edge on the row's middle, -1 none
};

class BattleChatEntry : public ::testing::TestWithParam<CScreenLayout> {
protected:
    void SetUp() override {
        run = std::make_unique<CGameRun>(GetParam().desktop);
        if (GetParam().width == 1280) {
            ASSERT_TRUE(ChooseLargeLayout());
        }
        EnterBattleAgainstPeer(*run, peer);
    }
    void TearDown() override { run.reset(); }

    CEntrySeen Look(const CRect& line) {
        COrvaneView& view = *run->View();
        CEntrySeen seen;
        seen.open = view.ChatOpen != 0;
        seen.line = line;
        seen.pixels = Pixels(line);
        const int y = (line.top + line.bottom) / 2;
        for (int x = line.left; x < line.right; ++x)
            if (AfxGetScreen().GetPixel(x, y) == kCaretColour) {
                seen.caretX = x;
                break;
            }
        return seen;
    }

    CScopedEnv port{"VELMOR_NET_PORT", "0"};
    std::unique_ptr<CGameRun> run;
    CNetEnd peer;
};

}  // namespace

TEST_P(BattleChatEntry, TheLineTypedInABattleIsShownOnTheFieldLetterByLetterAndGoesWhenSent) {
    if (HasFatalFailure()) return;
    COrvaneView& view = *run->View();
    const int lw = COrvaneView::GetLetterWidth(), lh = COrvaneView::GetLetterHeight();
    const CRect field = view.m_rcFieldArea;
    ASSERT_EQ(field.Width(), GetParam().width);
    ASSERT_LT(field.bottom, GetParam().height) << "no panel under the field";
    run->Run(200);

    // Prompt, then "h", then "i", then a scroll to the right while typing,
    // then Enter.
    std::vector<CEntrySeen> seen;
    CRect line;
    CRect visibleBefore, visibleAfter;
    auto look = [&] {
        if (line.IsRectEmpty()) line = CRect(0, view.EntryY, field.Width() / 2, view.EntryY + lh);
        seen.push_back(Look(line));
    };
    run->Display().After(100, [] { Press('T'); });
    run->Display().After(200, look);
    run->Display().After(250, [] { Press('H'); });
    run->Display().After(400, look);
    run->Display().After(450, [] { Press('I'); });
    run->Display().After(600, [&] {
        look();
        KeepScreenShot(AfxGetScreen(), "battle-chat-entry-" + std::to_string(GetParam().width));
        visibleBefore = view.m_rcVisible;
        AfxInputKey(VK_RIGHT, true);
    });
    run->Display().After(900, [&] {
        AfxInputKey(VK_RIGHT, false);
        visibleAfter = view.m_rcVisible;
    });
    run->Display().After(1000, look);
    run->Display().After(1050, [] { Press(VK_RETURN); });
    run->Run(1300);
    look();
    for (int i = 0; i < 50 && peer.view.chats.empty(); ++i) {
        run->Run(10);
        peer.session.Pump();
    }

    ASSERT_EQ(seen.size(), 5u);
    // The line stands on the field, over its lower part, and not under the
    // panel.
    EXPECT_TRUE(field.PtInRect(line.TopLeft()) && line.bottom <= field.bottom) << line.top;
    EXPECT_GE(line.top, field.bottom / 2);
    // Each letter moves the caret on by one letter and changes the row.
    const int prompt = seen[0].caretX;
    ASSERT_GT(prompt, 0) << "no caret where the line is typed";
    EXPECT_TRUE(seen[0].open);
    EXPECT_EQ(seen[1].caretX, prompt + lw);
    EXPECT_EQ(seen[2].caretX, prompt + 2 * lw);
    EXPECT_NE(seen[1].pixels, seen[0].pixels);
    EXPECT_NE(seen[2].pixels, seen[1].pixels);
    // The field moved under the line; the line stayed where it was typed.
    EXPECT_NE(visibleAfter, visibleBefore) << "the field did not scroll";
    EXPECT_EQ(seen[3].caretX, prompt + 2 * lw) << "the line was lost when the field scrolled";
    // Sent whole, and gone.
    EXPECT_FALSE(seen[4].open);
    EXPECT_EQ(seen[4].caretX, -1);
    ASSERT_EQ(peer.view.chats.size(), 1u);
    const std::string sent = peer.view.chats[0].GetString();
    EXPECT_TRUE(sent.size() > 4 && sent.compare(sent.size() - 4, 4, ": hi") == 0) << sent;
    EXPECT_TRUE(ShowsFieldAlone(view, line)) << "the line left a trace on the field";
}

TEST_P(BattleChatEntry, TheLinesSaidInABattleStandAtTheTopOfTheFieldForFourSeconds) {
    if (HasFatalFailure()) return;
    COrvaneView& view = *run->View();
    const int lw = COrvaneView::GetLetterWidth(), lh = COrvaneView::GetLetterHeight();
    run->Run(200);
    // The top left of the field, where the chat's lines stand: the first
    // from two letters in, one line down.
    const CRect top(0, 0, view.m_rcFieldArea.Width() / 2, 4 * lh);
    const CRect first(2 * lw, lh, 15 * lw, 2 * lh);
    const std::vector<uint32_t> firstBefore = Pixels(first);

    ASSERT_TRUE(peer.session.SendChat("Bob: well met"));
    run->Run(300);
    KeepScreenShot(AfxGetScreen(), "battle-chat-lines-" + std::to_string(GetParam().width));
    EXPECT_NE(Pixels(first), firstBefore) << "the peer's line is not shown";

    // Gone after four seconds.
    run->Run(4000);
    EXPECT_TRUE(ShowsFieldAlone(view, top)) << "the line stayed after four seconds";
    EXPECT_TRUE(view.NetSession->m_chatLines.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, BattleChatEntry, ::testing::ValuesIn(kScreenLayouts));

namespace {
class BattleChatCut : public CPeerBattleTest {};
}  // namespace

// The peer gone while a line is typed: the battle gives way to the lobby,
// the line closes unsent and leaves nothing on the lobby's screen.
TEST_F(BattleChatCut, ALineCutOffByTheLossOfThePeerClosesUnsent) {
    if (HasFatalFailure()) return;
    COrvaneView& view = View();
    bool opened = false;
    int row = -1;
    run.Display().After(100, [] { Press('T'); });
    run.Display().After(200, [] { Press('H'); });
    run.Display().After(300, [&] {
        opened = view.ChatOpen != 0;
        row = view.EntryY + COrvaneView::GetLetterHeight() / 2;
        peer.session.Stop();
    });
    run.Run(2000);
    EXPECT_TRUE(opened);
    EXPECT_EQ(view.GameMode, MODE_DUAL);
    EXPECT_FALSE(view.ChatOpen);
    EXPECT_FALSE(view.TextEntryActive);
    EXPECT_TRUE(peer.view.chats.empty());
    ASSERT_GE(row, 0);
    for (int x = 0; x < view.GetScreenWidth(); ++x)
        ASSERT_NE(run.ScreenPixel(x, row), kCaretColour) << "the caret was left at " << x;
}
