// The on-screen message log: short notices stacked up from the bottom of the
// screen, each gone four seconds after it was added.
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "Animate/LetterSet.h"
#include "net/NetSession.h"
#include "shell/OrvaneView.h"

namespace {
// A line shown for this long is removed at the next redraw.
const int32_t kLifetimeMs = 4001;
// How often the log is drawn again while it shows lines.
const UINT kLogRedrawMs = 50;
// The log's plate on the battle field stands this far in from the field's
// left and bottom edges.
const int kFieldLogInset = 4;

CRect Union(const CRect& a, const CRect& b) {
    if (a.IsRectEmpty()) return b;
    if (b.IsRectEmpty()) return a;
    return a | b;
}
}  // namespace

namespace {
// The printf rules into the log's 512 bytes (longer output is cut).
std::string FormatLogText(const char* format, va_list args) {
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}
}  // namespace

void COrvaneView::PrintMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatLogText(format, args);
    va_end(args);
    AddMessage(text.c_str());
}

void COrvaneView::PrintSpelledMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatLogText(format, args);
    va_end(args);
    AddMessage(text.c_str(), TRUE);
}

std::string PathAsTold(const std::string& path, const char* home) {
    std::string h = home ? home : "";
    while (h.size() > 1 && h.back() == '/') h.pop_back();
    // The root is no one's home: "~" would say less than the path.
    if (h.size() <= 1 || path.compare(0, h.size(), h) != 0) return path;
    if (path.size() == h.size()) return "~";
    return path[h.size()] == '/' ? "~" + path.substr(h.size()) : path;
}

std::string PathToTell(const std::string& path) { return PathAsTold(path, std::getenv("HOME")); }

void COrvaneView::PrintPathMessage(const char* format, const std::string& path) {
    PrintSpelledMessage(format, PathToTell(path).c_str());
}

namespace {
CLogEntry* MakeEntry(const CString& text, int letterHeight, BOOL spelled) {
    auto* e = new CLogEntry;
    e->Spelled = spelled ? 1 : 0;
    e->Added = GetTickCount();
    int breaks = 0;
    for (int i = 0; i < text.GetLength(); ++i) breaks += text[i] == '\n';
    e->Height = (breaks + 1) * letterHeight;
    e->Text = text;
    return e;
}
}  // namespace

void COrvaneView::AddMessage(const char* text, BOOL spelled) {
    CString rest = text ? text : "";
    const int lw = std::max(1, GetLetterWidth());
    const int lh = GetLetterHeight();
    // A text is one line while it stands on its plate inside the screen;
    // only a wider one is broken, into lines two letters short of the
    // screen's width.
    if (rest.GetLength() * lw + 2 * kNoticePad + kFieldLogInset <= m_nScreenWidth) {
        m_messages.AddTail(MakeEntry(rest, lh, spelled));
    } else {
        const int perLine = std::max(1, m_nScreenWidth / lw - 2);
        // Wrapped parts go to the front in reading order, so they stand at
        // the bottom of the log, the first part above the later ones.
        while (rest.GetLength() > perLine) {
            int cut = perLine;
            while (cut >= 0 && rest[cut] != ' ') --cut;
            if (cut < 0) break;  // no blank: the rest stays one entry
            m_messages.AddHead(MakeEntry(rest.Left(cut), lh, spelled));
            rest = rest.Mid(cut + 1);
        }
        m_messages.AddHead(MakeEntry(rest, lh, spelled));
    }
    LogChanged = 1;
    LogRedraw = 1;
    if (m_hWnd && !LogTimer) LogTimer = SetTimer(kLogTimerId, kLogRedrawMs);
}

CRect COrvaneView::RedrawScreenTextsUnder(const CRect& area) {
    if (area.IsRectEmpty()) return CRect(0, 0, 0, 0);
    if (GameMode == MODE_SINGLE_BATTLE && IsConnected()) RedrawRosterUnder(area);
    if (GameMode == MODE_AFTER_BATTLE) {
        // The results' lines run across the screen: it is drawn again whole.
        RedrawResultsScreen();
        return CRect(0, 0, m_nScreenWidth, m_nScreenHeight);
    }
    if (GameMode == MODE_WORLD_MAP) {
        // The year, the clans' figures and the clan panel's rows that the
        // area met, each where it stands.
        return RedrawWorldTextsUnder(area);
    }
    if (GameMode == MODE_DUAL) {
        CRect version = DrawLobbyVersion();
        CRect both;
        if (both.IntersectRect(&version, &area)) return version;
    }
    return CRect(0, 0, 0, 0);
}

CRect COrvaneView::EraseLog() {
    // On the battle screen the log stands on the field, from the bottom of
    // the field's window; the areas are kept in window coordinates.
    if (DrawsOnField()) {
        RestoreWindowRect(m_lastLogArea);
        LogDrawnOver = m_rcVisible;
        return CRect(0, 0, 0, 0);
    }
    RedrawRect(&m_lastLogArea, &GetIcons());
    // Buttons come back in the state they are shown in (a highlighted one
    // stays highlighted).
    SetButtonState(-1, TRUE, FALSE, FALSE);
    // A waiting sign the log's old place covered comes back whole.
    if (!WaitingBannerText.IsEmpty()) {
        CRect both;
        if (both.IntersectRect(&m_lastLogArea, &WaitingBannerRect)) WaitingBannerRect = DrawNotice(WaitingBannerText);
    }
    // So does the sign of a file crossing.
    if (!TransferSignText.IsEmpty()) {
        CRect both;
        if (both.IntersectRect(&m_lastLogArea, &TransferSignRect)) DrawTransferSign();
    }
    // The screens that write text into their picture (the two-player
    // roster, the results, the lobby) draw again what the log covered.
    return RedrawScreenTextsUnder(m_lastLogArea);
}

void COrvaneView::EraseLogForPicture() {
    if (!LogChanged) return;
    EraseLog();
    // The log stands again at its next redraw; the window goes on showing
    // it meanwhile, as nothing erased is shown.
    LogRedraw = 1;
}

void COrvaneView::DrawMessages() {
    if (!LogChanged) return;
    DWORD now = GetTickCount();
    // Expiry stops at the first entry still young enough, even when later
    // ones are older: a wrapped text keeps the lines above it up.
    while (!m_messages.IsEmpty() && int32_t(now - m_messages.GetAt(0)->Added) >= kLifetimeMs) m_messages.RemoveAt(0);
    LogRedraw = 0;

    const bool field = DrawsOnField();
    const CRect textsAgain = EraseLog();
    if (!m_messages.IsEmpty()) {
        std::vector<std::string> lines;
        std::vector<char> spelled;
        for (int i = m_messages.GetCount() - 1; i >= 0; --i) {
            CLogEntry* e = m_messages.GetAt(i);
            std::string entry = e->Text.GetString();
            for (size_t cut; (cut = entry.find('\n')) != std::string::npos; entry.erase(0, cut + 1))
                lines.push_back(entry.substr(0, cut));
            lines.push_back(entry);
            spelled.resize(lines.size(), char(e->Spelled));
        }
        if (!field) {
            // Off the battle field the log stands on its plate in the
            // screen's notice area.
            const CRect drawn = DrawLogNotice(lines, spelled);
            const CRect both = Union(Union(drawn, m_lastLogArea), textsAgain);
            Render(&both);
            m_lastLogArea = drawn;
            return;
        }
        // On the field the log stands on the same plate, its corner a few
        // pixels in from the field's bottom left, clear of the panel's edge.
        const CPoint corner(int(m_rcFieldArea.left) + kFieldLogInset, int(m_rcFieldArea.bottom) - kFieldLogInset);
        const CPoint at = WindowToBuffer(corner);
        CRect drawn = DrawNoticePlate(lines, at.x, at.y, spelled);
        drawn.OffsetRect(corner.x - at.x, corner.y - at.y);
        const CRect both = Union(drawn, m_lastLogArea);
        ShowWindowRect(both & m_rcFieldArea);
        m_lastLogArea = drawn;
    } else {
        // The area the log covered is shown without it once more, then the
        // log rests until the next line.
        if (field) {
            ShowWindowRect(m_lastLogArea & m_rcFieldArea);
        } else {
            const CRect both = Union(m_lastLogArea, textsAgain);
            Render(&both);
        }
        LogChanged = 0;
        if (LogTimer) KillTimer(kLogTimerId);
        LogTimer = 0;
        m_lastLogArea = CRect(0, 0, 1, 1);
    }
}

void COrvaneView::DrawBattleStatistics(bool fieldDrawn) {
    const bool shown = NetSession && (StatisticsLines[0] || StatisticsLines[1]);
    if (!shown && StatisticsArea.IsRectEmpty()) return;
    // The figures change all the time: a few times a second is enough,
    // unless the field under them was drawn again.
    if (shown && !fieldDrawn && StatisticsDrawnOver == m_rcVisible &&
        GetTickCount() - StatisticsDrawnAt < kStatisticsRedrawMs)
        return;
    RestoreWindowRect(StatisticsArea);
    CRect area(0, 0, 0, 0);
    const int lh = GetLetterHeight(), half = m_nScreenHeight >> 1;
    for (int i = 0; i < 2 && shown; ++i) {
        if (!StatisticsLines[i]) continue;
        const int y = i == 0 ? half - 5 * lh : half;
        const CPoint at = WindowToBuffer(CPoint(0, y));
        CRect r = DrawLetterText(i == 0 ? NetSession->GetStatsText() : NetSession->GetStatsTextLocal(), at.x, at.y);
        r.OffsetRect(-at.x, y - at.y);
        area = Union(area, r);
    }
    ShowWindowRect(Union(area, StatisticsArea) & m_rcFieldArea);
    StatisticsArea = area;
    StatisticsDrawnOver = m_rcVisible;
    StatisticsDrawnAt = GetTickCount();
}

void COrvaneView::DrawBattleOverlays(bool fieldDrawn) {
    if (!DrawsOnField()) return;
    DrawBattleStatistics(fieldDrawn);
    if (!LogChanged) return;
    // The log is drawn again when what is under it was, when the view
    // moved, when a line came, and when the lowest line is due to go.
    const bool due = !m_messages.IsEmpty() && int32_t(GetTickCount() - m_messages.GetAt(0)->Added) >= kLifetimeMs;
    if (fieldDrawn || LogRedraw || due || m_messages.IsEmpty() || LogDrawnOver != m_rcVisible) DrawMessages();
}

BOOL COrvaneView::LoadLetterSet(const char* name) {
    COrvaneDoc* doc = GetDocument();
    CString path = (doc ? doc->GetPicturesPath() : CString("Pictures\\")) + name + ".giz";
    // The letters in use already: nothing to load.
    if (m_pLetterSet && path == m_letterSetName) {
        SetLetterCellSize(m_pLetterSet->GetWidth(), m_pLetterSet->GetHeight());
        return TRUE;
    }
    // A letter set that failed is not tried again: text is drawn often.
    if (HasFailed(path)) return FALSE;
    auto* set = new CPhasedSprite;
    if (!set->LoadPicture(path, m_nColourDepth, nullptr) || !set->SetRowCount(1) ||
        !set->SetColumnCount(kLetterSetCells)) {
        delete set;
        ReportFailedFile(path, "The letter set");
        return FALSE;
    }
    delete m_pLetterSet;
    m_pLetterSet = set;
    m_letterSetName = path;
    SetLetterCellSize(set->GetWidth(), set->GetHeight());
    return TRUE;
}

CRect COrvaneView::DrawLetterText(const char* text, int x, int y, BOOL erase, double scale) {
    CDIBSurface* buffer = GetBackBuffer();
    if (!buffer || !text) return CRect(0, 0, 0, 0);
    if (!m_pLetterSet) LoadLetterSet("Letter Set");
    CRect area = LetterTextRect(text, x, y);
    CRect clip(0, 0, buffer->GetWidth(), buffer->GetHeight());
    if (GameMode != MODE_BATTLE && GameMode != MODE_WORLD_MAP) SetButtonState(-1, TRUE, FALSE, FALSE);
    if (erase) {
        RedrawRect(&area, &GetIcons());
        area &= clip;
    }
    DrawLetters(m_pLetterSet, buffer, clip, text, x, y, scale);
    return area;
}
