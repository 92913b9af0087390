// The keys of two-player play: T opens a chat line to the other player on
// the screens where the players wait for each other and in battle; F2 shows
// the link's statistics, then the whole run's, then neither.
#include <algorithm>
#include <string>
#include <vector>

#include "Animate/CommandButton.h"
#include "net/NetSession.h"
#include "shell/OrvaneView.h"

namespace {
// Where the chat line is typed: above the waiting banners.
constexpr int kChatBottom = 70;
constexpr UINT kKeyF2 = 0x71;
// The statistics' letters, the second where the first would not fit; the
// screen's own afterwards.
constexpr const char* kStatisticsLetters[] = {"Letter Sets Small Light Gold", "Letter Sets Small Gold"};
constexpr const char* kScreenLetters = "Letter Set";
constexpr int kStatisticsGap = 4;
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
    if (GameMode == MODE_BATTLE) {
        const int bottom = int(m_rcFieldArea.bottom);
        return {CRect(0, bottom - kChatBottom, m_nScreenWidth, bottom - kChatBottom + lh), lw, 0};
    }
    // Elsewhere inside the screen's gold frame, a letter clear of it on
    // both sides (a line longer than that shows its end), above the room a
    // waiting sign takes at the screen's foot (two lines of the screen's
    // letters on their plate) and above the buttons the row would meet.
    const int inset = ScreenFrameInset();
    const int left = std::max(lw, inset + lw / 2), right = m_nScreenWidth - left;
    const int signRoom = 2 * lh + 2 * kNoticeRise + kNoticePad;
    int y = std::min(m_nScreenHeight - kChatBottom, m_nScreenHeight - inset - signRoom - lh);
    for (bool moved = true; moved;) {
        moved = false;
        for (POSITION pos = GetButtons().GetHeadPosition(); pos;) {
            const CRect b = static_cast<CCommandButton*>(GetButtons().GetNext(pos))->GetRect();
            if (b.left < right && b.right > left && b.top < y + lh && b.bottom > y && b.top > lh) {
                y = int(b.top) - kNoticePad - lh;
                moved = true;
            }
        }
    }
    return {CRect(left, y, right, y + lh), left, std::max(1, (right - left) / lw)};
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
        // The battle's pass takes them off its field; elsewhere what they
        // covered comes back as the screen shows it, and only that.
        if (GameMode != MODE_BATTLE) EraseNetStatistics();
    }
    return true;
}

void COrvaneView::EraseNetStatistics() {
    const CRect shown = StatisticsShown;
    const bool here = StatisticsShownMode == GameMode;
    StatisticsShown.SetRectEmpty();
    StatisticsPlates.clear();
    StatisticsShownText.clear();
    if (here && !shown.IsRectEmpty()) RedrawScreenRect(shown);
}

uint64_t COrvaneView::StatisticsMark() const {
    CDIBSurface* buffer = GetBackBuffer();
    uint64_t mark = 0;
    for (const CRect& plate : StatisticsPlates)
        for (const CPoint at :
             {plate.TopLeft(), CPoint(plate.left + 1, plate.top + 1), CPoint(plate.right - 2, plate.bottom - 2)})
            if (const BYTE* p = buffer ? buffer->GetPixelAddress(at.x, at.y) : nullptr)
                mark = mark * 0x100000001B3ull ^ (uint64_t(p[0]) | uint64_t(p[1]) << 8 | uint64_t(p[2]) << 16);
    return mark;
}

int COrvaneView::StatisticsBlocksHeight() {
    // Both blocks, five lines each on its plate, in the statistics' first
    // letters; the screen's own again afterwards.
    if (!LoadLetterSet(kStatisticsLetters[0])) return 0;
    const int height = 2 * (5 * GetLetterHeight() + 2 * kNoticeRise) + kStatisticsGap;
    LoadLetterSet(kScreenLetters);
    return height;
}

CRect COrvaneView::StatisticsPlace() const {
    // At the screen's left, inside its frame, the first block five of the
    // screen's letters above the middle.
    const int inset = ScreenFrameInset();
    return CRect(inset, m_nScreenHeight / 2 - 5 * GetLetterHeight(), m_nScreenWidth - inset, m_nScreenHeight - inset);
}

CRect COrvaneView::StatisticsRoom() {
    switch (GameMode) {
    case MODE_AFTER_BATTLE: return ResultsStatisticsRoom();
    case MODE_TACTIC: return DeploymentStatisticsRoom();
    case MODE_SINGLE_BATTLE: return RosterStatisticsRoom();
    case MODE_SBTTL_MENU: return BattleMapStatisticsRoom();
    case MODE_DUAL: return LobbyStatisticsRoom();
    default: return StatisticsPlace();
    }
}

void COrvaneView::DrawNetStatistics() {
    // What stood on another screen went with it.
    if (StatisticsShownMode != GameMode) {
        StatisticsShown.SetRectEmpty();
        StatisticsPlates.clear();
        StatisticsShownText.clear();
        StatisticsShownMode = GameMode;
    }
    if (!NetSession || GameMode == MODE_BATTLE) return;
    if (!StatisticsLines[0] && !StatisticsLines[1]) {
        if (!StatisticsShown.IsRectEmpty()) EraseNetStatistics();
        return;
    }
    std::vector<std::string> blocks[2];
    std::string text;
    for (int i = 0; i < 2; ++i) {
        if (!StatisticsLines[i]) continue;
        const std::string block = i == 0 ? NetSession->GetStatsText() : NetSession->GetStatsTextLocal();
        text += block + "\f";
        // Each figure stands left in a column of its own: the blanks after
        // it would only widen the plate.
        for (size_t start = 0; start <= block.size();) {
            size_t end = block.find('\n', start);
            if (end == std::string::npos) end = block.size();
            std::string line = block.substr(start, end - start);
            line.erase(line.find_last_not_of(' ') + 1);
            blocks[i].push_back(line);
            start = end + 1;
        }
    }
    const bool here = !StatisticsShown.IsRectEmpty();
    if (here && text == StatisticsShownText && StatisticsMark() == StatisticsShownMark &&
        GetTickCount() - StatisticsShownAt < kStatisticsRedrawMs)
        return;
    const CRect room = StatisticsRoom();
    size_t widest = 0;
    for (const auto& lines : blocks)
        for (const std::string& l : lines) widest = std::max(widest, l.size());
    // The small letters, or the smaller still where the room is narrow.
    for (const char* letters : kStatisticsLetters) {
        if (!LoadLetterSet(letters)) continue;
        if (int(widest) * std::max(1, GetLetterWidth()) + 2 * kNoticePad <= room.Width()) break;
    }
    const int lh = GetLetterHeight(), blockHeight = 5 * lh + 2 * kNoticeRise;
    // The plates of the lines drawn before are the screen's own.
    const std::vector<std::string> notice = NoticeLinesDrawn;
    CRect drawn(0, 0, 0, 0);
    std::vector<CRect> plates;
    for (int i = 0; i < 2; ++i) {
        if (blocks[i].empty()) continue;
        const int top = room.top + i * (blockHeight + kStatisticsGap);
        const int width = int(widest) * std::max(1, GetLetterWidth()) + 2 * kNoticePad;
        // A room narrower than the plates keeps its right edge.
        const int left = std::min<int>(room.left, room.right - width);
        plates.emplace_back(left, top, left + width, top + int(blocks[i].size()) * lh + 2 * kNoticeRise);
        drawn |= plates.back();
    }
    // Where the blocks stood wider or elsewhere before, the screen comes
    // back first.
    if (here && (drawn | StatisticsShown) != drawn) RedrawScreenRect(StatisticsShown);
    for (int i = 0, k = 0; i < 2; ++i)
        if (!blocks[i].empty()) {
            const CRect& plate = plates[size_t(k++)];
            DrawNoticePlate(blocks[i], int(plate.left), int(plate.bottom));
        }
    NoticeLinesDrawn = notice;
    LoadLetterSet(kScreenLetters);
    Render(&drawn);
    StatisticsShown = drawn;
    StatisticsPlates = plates;
    StatisticsShownMark = StatisticsMark();
    StatisticsShownText = text;
    StatisticsShownAt = GetTickCount();
}
