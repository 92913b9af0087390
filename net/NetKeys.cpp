// The keys of two-player play: T opens a chat line to the other player on
// the screens where the players wait for each other and in battle; F2 shows
// the link's statistics, then the whole run's, then neither.
#include <algorithm>

#include "net/NetSession.h"
#include "shell/OrvaneView.h"

namespace {
// Where the chat line is typed: above the waiting banners.
constexpr int kChatBottom = 70;
constexpr UINT kKeyF2 = 0x71;
}  // namespace

bool COrvaneView::CanOpenChat() const {
    const bool allowed = ChatAllowed || GameMode == MODE_SBTTL_MENU || GameMode == MODE_SINGLE_BATTLE ||
                         GameMode == MODE_BATTLE;
    return IsConnected() && allowed && !ChatOpen;
}

COrvaneView::CChatEntryPlace COrvaneView::ChatEntryPlace() {
    const int lw = std::max(1, GetLetterWidth()), lh = GetLetterHeight();
    const CRect band = ChatBand();
    if (!band.IsRectEmpty()) {
        // The screen's band: the line stands at its foot, under the lines
        // said, and shows its end there once it is longer than the band.
        const int y = ChatEntryY();
        return {CRect(band.left, y, band.right, y + lh), int(band.left), std::max(1, band.Width() / lw)};
    }
    // The whole width. In the battle the line stands on the field, as high
    // above the panel as it stands above the screen's foot elsewhere.
    const int bottom = GameMode == MODE_BATTLE ? int(m_rcFieldArea.bottom) : m_nScreenHeight;
    return {CRect(0, bottom - kChatBottom, m_nScreenWidth, bottom - kChatBottom + lh), lw, 0};
}

bool COrvaneView::OnNetTypedKey(int character) {
    if (character != 't' && character != 'T') return false;
    if (!CanOpenChat()) return false;
    OpenChatLine(nullptr);
    return true;
}

void COrvaneView::OpenChatLine(const CString* typed) {
    COrvaneDoc* doc = GetDocument();
    CString name = doc ? doc->GetPlayerName() : CString();
    CString line;
    line.Format("%s: ", (const char*)GetFirstToken(name));
    const int lw = std::max(1, GetLetterWidth());
    // A line is as long on every screen: the screen's width in letters,
    // less two.
    const int longest = std::max(line.GetLength(), m_nScreenWidth / lw - 2);
    ChatOpen = 1;
    const CChatEntryPlace at = ChatEntryPlace();
    OpenTextEntry(line, at.x, at.span.top, longest, line.GetLength(), at.columns);
    ChatLineSpan = at.span;
    // A line carried from the screen before goes on with what was typed.
    if (typed) EntryText = *typed;
    // On the battle screen its drawing pass shows the line.
    if (GameMode == MODE_BATTLE)
        EntryRedraw = 1;
    else
        DrawTextEntry();
}

void COrvaneView::EndChatLine(bool send) {
    if (!ChatOpen) return;
    TextEntryActive = 0;
    // The sender's own line joins the chat as it goes, and the demo being
    // recorded.
    if (send && IsConnected()) {
        NetSession->SendChat(EntryText);
        if (Recording) RecordDemoChat(EntryText);
    }
    ChatOpen = 0;
    // The entry's line goes; what stood under it comes back, the screen's
    // buttons and writing with its ground.
    RedrawScreenRect(CRect(ChatLineSpan.left, EntryY, ChatLineSpan.right, EntryY + GetLetterHeight()));
}

void COrvaneView::CarryChatLine() {
    if (!ChatOpen) return;
    // With no one left to read it, the line closes unsent.
    if (!IsConnected() || GameMode == MODE_MAIN_MENU || GameMode == MODE_DUAL) {
        TextEntryActive = 0;
        ChatOpen = 0;
        return;
    }
    // The line goes on where this screen puts it, as typed.
    const CString typed = EntryText;
    const BYTE changed = EntryChanged;
    TextEntryActive = 0;
    OpenChatLine(&typed);
    EntryChanged = changed;
}

bool COrvaneView::OnNetFunctionKey(UINT key) {
    if (key != kKeyF2) return false;
    const bool allowed = StatisticsAllowed || IsConnected();
    if (allowed && !StatisticsLines[0]) {
        StatisticsLines[0] = 1;
    } else if (allowed && !StatisticsLines[1]) {
        StatisticsLines[1] = 1;
    } else {
        StatisticsLines[0] = StatisticsLines[1] = 0;
        if (GameMode != MODE_BATTLE && PlayKind != 2) {
            const int lh = GetLetterHeight();
            DrawLetterText(" ", 0, m_nScreenHeight / 2 - 5 * lh);
            DrawLetterText(" ", 0, m_nScreenHeight / 2);
            RedrawRect(nullptr, &GetIcons());
            // The whole view again: its buttons, and what the screen
            // writes over its pictures.
            SetButtonState(-1, TRUE, FALSE, FALSE);
            if (GameMode == MODE_SINGLE_BATTLE) RedrawRosterUnder(CRect(0, 0, m_nScreenWidth, m_nScreenHeight));
            if (!WaitingBannerText.IsEmpty()) WaitingBannerRect = DrawNotice(WaitingBannerText);
            Render();
        }
    }
    return true;
}

void COrvaneView::DrawNetStatistics() {
    if (!NetSession || GameMode == MODE_BATTLE) return;
    const int lh = GetLetterHeight(), half = m_nScreenHeight >> 1;
    if (StatisticsLines[0]) {
        CRect r = DrawLetterText(NetSession->GetStatsText(), 0, half - 5 * lh);
        Render(&r);
    }
    if (StatisticsLines[1]) {
        CRect r = DrawLetterText(NetSession->GetStatsTextLocal(), 0, half);
        Render(&r);
    }
}
