// Where the screens outside the battle write their notices: the waiting
// banner of a two-player screen and the message log. Each stands on a dark
// plate ruled in gold, inside the screen's gold frame, clear of the frames
// the screen's own pictures draw near its bottom and of its buttons, and
// says its whole text: in the screen's letters on one line or two, else in
// the small letters.
#include <algorithm>
#include <string>
#include <vector>

#include "Animate/LetterSet.h"
#include "Animate/RosterPictureNames.h"
#include "Animate/TacticPictureNames.h"
#include "shell/OrvaneView.h"

namespace {
constexpr const char* kScreenLetters = "Letter Set";
constexpr const char* kSmallLetters = "Letter Sets Small Light Gold";
constexpr DWORD kPlateInk = 0x1C1A20, kPlateRule = 0xB08A3C;

// `text` in at most two lines: whole, or broken before its bracketed hint
// ("... [Push 'T' to chat]..."), else at the blank nearest its middle.
std::vector<std::string> TwoLines(const std::string& text) {
    size_t cut = text.find(" [");
    if (cut == std::string::npos) {
        const size_t middle = text.size() / 2;
        const size_t before = text.rfind(' ', middle), after = text.find(' ', middle);
        if (before == std::string::npos) cut = after;
        else if (after == std::string::npos) cut = before;
        else cut = middle - before <= after - middle ? before : after;
    }
    if (cut == std::string::npos || cut == 0) return {text};
    return {text.substr(0, cut), text.substr(cut + 1)};
}

size_t Longest(const std::vector<std::string>& lines) {
    size_t n = 0;
    for (const std::string& l : lines) n = std::max(n, l.size());
    return n;
}
}  // namespace

std::vector<std::string> COrvaneView::WrapNoticeLines(const std::vector<std::string>& lines, size_t perLine) {
    std::vector<char> marks;
    return WrapNoticeLines(lines, perLine, {}, marks);
}

std::vector<std::string> COrvaneView::WrapNoticeLines(const std::vector<std::string>& lines, size_t perLine,
                                                      const std::vector<char>& marks, std::vector<char>& outMarks) {
    perLine = std::max<size_t>(perLine, 1);
    std::vector<std::string> out;
    outMarks.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string rest = lines[i];
        const char mark = i < marks.size() ? marks[i] : 0;
        while (rest.size() > perLine) {
            size_t cut = rest.rfind(' ', perLine);
            if (cut == std::string::npos || cut == 0) {
                out.push_back(rest.substr(0, perLine));
                rest.erase(0, perLine);
            } else {
                out.push_back(rest.substr(0, cut));
                rest.erase(0, cut + 1);
            }
        }
        out.push_back(rest);
        outMarks.resize(out.size(), mark);
    }
    return out;
}

int COrvaneView::ScreenFrameInset() const {
    // The pictures' scale, and the screen's gold frame, 16 of its units in
    // at most, with a gap.
    const double s = std::min(m_nScreenWidth / 1280.0, m_nScreenHeight / 1024.0);
    return int(16 * s + 0.5) + 3;
}

CRect COrvaneView::NoticeArea() const {
    const int W = m_nScreenWidth, H = m_nScreenHeight;
    const double s = std::min(W / 1280.0, H / 1024.0);
    const int frame = ScreenFrameInset();
    CRect area(frame, H / 2, W - frame, H - frame);
    switch (GameMode) {
    case MODE_SINGLE_BATTLE: {
        // Below the recruit rows' well and its frame, 6 units out; the
        // roster's own gold frame is 10 units wide.
        const RosterPictures::Rect w = RosterPictures::RecruitWell(RosterPictures::LayoutFor(W));
        area.top = w.bottom + int(6 * s + 0.5) + 1;
        area.bottom = H - int(10 * s + 0.5) - 2;
        break;
    }
    case MODE_AFTER_BATTLE: {
        // Inside the lacquer scroll that holds the results, above its
        // border (4 units) and its frame's ink.
        const int border = int(4 * s + 0.5) + 4;
        area.SetRect(int(W * 0.115) + border, H / 2, int(W * 0.885) - border, int(H * 0.975) - border);
        break;
    }
    case MODE_TACTIC: {
        // Under the generals' gallery, 6 units clear of it, and left of the
        // seal in the corner.
        area.top = kGalleryFoot[W > 1024 ? 1 : 0] + int(6 * s + 0.5) + 1;
        const TacticNameArea& seal = kTacticSeal[W > 1024 ? 1 : 0];
        if (seal.bottom > area.top) area.right = std::min<LONG>(area.right, seal.left - kNoticePad - 3);
        break;
    }
    case MODE_DUAL:
        // Under the list's frame, between the players' banners.
        area.SetRect(ListRect.left, ListRect.bottom + int(6 * s + 0.5) + 3, W - frame, H - frame);
        break;
    default:
        break;
    }
    return area;
}

CRect COrvaneView::DrawNoticePlate(const std::vector<std::string>& lines, int left, int bottom,
                                   const std::vector<char>& spelled) {
    const int lw = std::max(1, GetLetterWidth()), lh = GetLetterHeight();
    // The lines spelled as the system spells them are left out of the text
    // in the letters in use, and drawn in their mixed-case twin.
    CPhasedSprite* twin = nullptr;
    for (char s : spelled)
        if (s && (twin = MixedCaseLetters())) break;
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool own = twin && i < spelled.size() && spelled[i];
        text += (i ? "\n" : "") + (own ? std::string() : lines[i]);
    }
    const int width = int(Longest(lines)) * lw, height = int(lines.size()) * lh;
    const CRect plate(left, bottom - height - 2 * kNoticeRise, left + width + 2 * kNoticePad, bottom);
    FillRect(plate.left, plate.top, plate.right, plate.bottom, kPlateRule, FALSE);
    FillRect(plate.left + 1, plate.top + 1, plate.right - 1, plate.bottom - 1, kPlateInk, FALSE);
    DrawLetterText(text.c_str(), plate.left + kNoticePad, plate.top + kNoticeRise);
    CDIBSurface* buffer = GetBackBuffer();
    for (size_t i = 0; twin && buffer && i < lines.size() && i < spelled.size(); ++i) {
        if (!spelled[i]) continue;
        const CRect clip(0, 0, buffer->GetWidth(), buffer->GetHeight());
        DrawLetters(twin, buffer, clip, lines[i].c_str(), plate.left + kNoticePad,
                    plate.top + kNoticeRise + int(i) * lh, 1.0, true);
    }
    NoticeLinesDrawn = lines;
    return plate;
}

CPhasedSprite* COrvaneView::MixedCaseLetters() {
    if (!m_pLetterSet || m_letterSetName.GetLength() < 4) return nullptr;
    const CString path = m_letterSetName.Left(m_letterSetName.GetLength() - 4) + kMixedCaseSuffix + ".giz";
    if (m_pMixedCaseSet && path == m_mixedCaseName) return m_pMixedCaseSet.get();
    if (HasFailed(path)) return nullptr;
    auto set = std::make_unique<CPhasedSprite>();
    // The twin stands in the same cells as its letters, or not at all.
    if (!set->LoadPicture(path, m_nColourDepth, nullptr) || !set->SetRowCount(1) ||
        !set->SetColumnCount(kMixedCaseCells) || set->GetWidth() != m_pLetterSet->GetWidth() ||
        set->GetHeight() != m_pLetterSet->GetHeight()) {
        ReportFailedFile(path, "The letter set");
        return nullptr;
    }
    m_pMixedCaseSet = std::move(set);
    m_mixedCaseName = path;
    return m_pMixedCaseSet.get();
}

CRect COrvaneView::ClearOfButtons(CRect room, int height) {
    // A button in the way leaves the room on its wider side: beside a
    // button at the room's left end (the deployment's lower page bar) the
    // room is what lies right of it, not the sliver before it.
    for (POSITION pos = GetButtons().GetHeadPosition(); pos;) {
        const CRect r = static_cast<CCommandButton*>(GetButtons().GetNext(pos))->GetRect();
        if (r.top >= room.bottom || r.bottom <= room.bottom - height || r.right <= room.left ||
            r.left >= room.right)
            continue;
        const LONG before = r.left - kNoticePad - 3, after = r.right + kNoticePad + 3;
        if (before - room.left >= room.right - after)
            room.right = std::min(room.right, before);
        else
            room.left = std::max(room.left, after);
    }
    return room;
}

CRect COrvaneView::DrawNotice(const char* text) {
    const CRect area = NoticeArea();
    LoadLetterSet(kScreenLetters);
    const int lw = std::max(1, GetLetterWidth()), lh = GetLetterHeight();
    // Short of the buttons that reach into the notice's lowest two lines.
    const CRect room = ClearOfButtons(area, 2 * lh + 2 * kNoticeRise);
    const std::string whole = text ? text : "";
    const std::vector<std::vector<std::string>> forms = {{whole}, TwoLines(whole)};
    for (const char* letters : {kScreenLetters, kSmallLetters}) {
        if (!LoadLetterSet(letters)) continue;
        const int w = std::max(1, GetLetterWidth()), h = GetLetterHeight();
        for (const auto& lines : forms) {
            const bool fits = int(Longest(lines)) * w + 2 * kNoticePad <= room.Width() &&
                              int(lines.size()) * h + 2 * kNoticeRise <= room.Height();
            if (!fits) continue;
            const CRect plate = DrawNoticePlate(lines, room.left, room.bottom);
            LoadLetterSet(kScreenLetters);
            return plate;
        }
    }
    // No room for the whole text (a screen far smaller than the game's):
    // what fits of it.
    LoadLetterSet(kScreenLetters);
    const int room1 = std::max(0, (room.Width() - 2 * kNoticePad) / lw);
    return DrawNoticePlate({whole.substr(0, size_t(room1))}, room.left, room.bottom);
}

CRect COrvaneView::LogArea() {
    CRect area = NoticeArea();
    // The deployment's log stands in the open ground right of the
    // formation's card: the strip under the gallery holds the waiting sign.
    if (GameMode == MODE_TACTIC) {
        const TacticNameArea& room = kTacticLogRoom[m_nScreenWidth > 1024 ? 1 : 0];
        area.SetRect(room.left, room.top, room.right, room.bottom);
    }
    if (GameMode == MODE_SINGLE_BATTLE) {
        // Right of the recruit rows' well and its frame and below the
        // clan's prices (written as text): the strip under the well holds
        // the waiting sign.
        const double s = std::min(m_nScreenWidth / 1280.0, m_nScreenHeight / 1024.0);
        const RosterPictures::Layout& lay = RosterPictures::LayoutFor(m_nScreenWidth);
        const RosterPictures::Rect w = RosterPictures::RecruitWell(lay);
        area.left = w.right + int(6 * s + 0.5) + 6;
        area.top = lay.regions[2].bottom + int(6 * s + 0.5) + 2;
    }
    return area;
}

CRect COrvaneView::DrawLogNotice(const std::vector<std::string>& given, const std::vector<char>& givenSpelled) {
    const CRect area = LogArea();
    // Every line broken to the area's width: in the screen's letters when
    // the area is tall enough for them so, else in the small letters.
    std::vector<std::string> lines;
    std::vector<char> spelled;
    for (const char* letters : {kScreenLetters, kSmallLetters}) {
        if (!LoadLetterSet(letters)) continue;
        const int room = (area.Width() - 2 * kNoticePad) / std::max(1, GetLetterWidth());
        lines = WrapNoticeLines(given, size_t(std::max(room, 1)), givenSpelled, spelled);
        if (int(lines.size()) * GetLetterHeight() + 2 * kNoticeRise <= area.Height()) break;
    }
    if (lines.empty()) {
        lines = given;
        spelled = givenSpelled;
    }
    const int lw = std::max(1, GetLetterWidth()), height = int(lines.size()) * GetLetterHeight();
    const int width = int(Longest(lines)) * lw + 2 * kNoticePad;
    // Above whatever the plate would cover: the waiting sign, a file's
    // sign, a button.
    std::vector<CRect> below;
    if (!WaitingBannerText.IsEmpty() && !WaitingBannerRect.IsRectEmpty()) below.push_back(WaitingBannerRect);
    if (!TransferSignText.IsEmpty() && !TransferSignRect.IsRectEmpty()) below.push_back(TransferSignRect);
    for (POSITION pos = GetButtons().GetHeadPosition(); pos;)
        below.push_back(static_cast<CCommandButton*>(GetButtons().GetNext(pos))->GetRect());
    int bottom = int(area.bottom);
    for (bool moved = true; moved;) {
        moved = false;
        const CRect span(area.left, bottom - height - 2 * kNoticeRise, area.left + width, bottom);
        for (const CRect& r : below) {
            CRect both;
            if (both.IntersectRect(&r, &span) && r.top - 2 < bottom) {
                bottom = int(r.top) - 2;
                moved = true;
            }
        }
    }
    // Whole on the screen, whatever it then stands over.
    bottom = std::max(bottom, height + 2 * kNoticeRise);
    const CRect plate = DrawNoticePlate(lines, area.left, bottom, spelled);
    LoadLetterSet(kScreenLetters);
    return plate;
}
