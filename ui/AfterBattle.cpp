// The results screen (mode 16): both clans' result panels, a heading, the
// player's divisions as their generals' portraits in a row joined by gold
// cords to the commander's, a red cross over every division lost, and the
// figures of the battle. Hovering over a division shows its battalions: a
// table of their commanders' portraits, each row with its leader and its
// men (those lost and fled crossed out) and the commander's line of
// figures. Its OK button returns to the single-battle menu, or in a
// campaign to the world map or the campaign's ending.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Animate/PortraitNames.h"
#include "Animate/DialogPictureNames.h"
#include "Animate/MenuPictureNames.h"
#include "campaign/CampaignTurn.h"
#include "core/WorldNames.h"
#include "net/NetMessages.h"
#include "net/NetSession.h"
#include "shell/OrvaneView.h"
#include "ui/ResultFigures.h"
#include "world/Nation.h"
#include "world/Person.h"

namespace {

using MenuPictures::kArrowIndicatorPhases;
using MenuPictures::kArrowIndicators;
using MenuPictures::kClanButtonSuffix;
using MenuPictures::kCrossMasks;
using MenuPictures::kLineHorizontal;
using MenuPictures::kLineStep;
using MenuPictures::kLineVertical;
using MenuPictures::kLittleLostCross;
using MenuPictures::kLostCross;
using MenuPictures::kPersonDataPhases;
using MenuPictures::kPersonDataSymbols;
using MenuPictures::kResultsHeading;
using MenuPictures::kResultsPanel;
using MenuPictures::kSideCrosses;
using MenuPictures::kStrengthPanels;
using MenuPictures::kUnitMasks;

constexpr const char* kWaitForResults = "Waiting for the opponent to leave the results [Push 'T' to chat]...";

// Where the pieces stand, by layout.
struct Place {
    int x1024, y1024, xLarge, yLarge;
};
constexpr Place kPanelA = {201, 49, 205, 225};
constexpr Place kPanelB = {632, 49, 886, 225};
constexpr Place kHeading = {435, 137, 558, 304};
// In the small layout the strength panel stands above Strength, which
// stands above OK (MenuPictureNames.h).
constexpr Place kStrengthPanelAt = {817, 414, 990, 614};
constexpr Place kClanButtonAt = {822, 419, 995, 619};
// What stands on the background's lacquer scroll keeps this far inside it.
constexpr int kScrollMargin = 12;
// A general's portrait is this wide; the division figures' labels take this
// much of the scroll left of the row.
constexpr int kPortraitWidth = 64, kRowLabelsWidth = 64;
// The least gap between two portraits of the row (wider than the cross laid
// 5 pixels left of a lost one), and the narrowest a portrait is drawn when
// a long row must close up.
constexpr int kPortraitGap = 6, kNarrowestPortrait = 40;
// A portrait drawn narrower than its picture is a copy with this added to
// the picture's sprite id.
constexpr int kFittedSpriteOffset = 1 << 20;
// The figures of the battle: who beat whom between the two panels, and
// under each panel its clan's column of labelled figures, in the gap
// between the panels and the row of divisions (whose cords rise to 22
// pixels above it), at most kFigureColumns letters wide.
constexpr Place kFigures = {632, 133, 886, 309};
// Small letters: five lines of them fit in the gap.
constexpr const char* kFigureLetters = "Letter Sets Small Light Gold";
// How far under the panels' top the lines of who won begin, and the
// panels' width when their picture is missing.
constexpr int kOutcomeDrop = 24, kPanelWidth = 200;
// A division's four figures start this far under its portrait; their
// labels stand once, left of the row.
constexpr int kDivisionFiguresGap = 4;
constexpr const char* kDivisionLabels = "MEN\nLOST\nFLAGS\nHEADS";
constexpr const char* kDivisionLabelsWidest = "FLAGS";
constexpr size_t kFigureColumns = 20, kOutcomeColumns = 26;
// The line in place of who beat whom after a battle out of sync.
constexpr const char* kNoResultHeading = "NO RESULT: OUT OF SYNC";
constexpr const char* kClanOutLines[2] = {"YOUR CLAN IS OUT", "OF THE TOURNAMENT"};
// The row of divisions: its heading point, the first place's y and the
// step between places.
constexpr Place kRowHeading = {480, 52, 608, 219};
constexpr int kRowY[2] = {225, 394};
// The battalion table: the commander's portrait, his captains' portraits
// (one row further down each), the first row of men and the rows' pitch.
constexpr Place kFirstBattalion = {232, 382, 386, 609};
constexpr Place kOtherBattalions = {298, 382, 452, 606};
constexpr Place kBattalionRows = {397, 411, 550, 634};
constexpr int kRowPitch = 94;
// How far above its row a battalion's commander line starts: its two lines
// of the screen's letters (18 high) end clear of the row's pictures.
constexpr int kResultLineRise = 38;
// The table's pieces: thirteen vertical ones down its left edge in three
// groups (to the second, third and fourth row) and a horizontal one above
// each row.
constexpr int kTableX[2] = {265, 418};
constexpr int kTableVertical[2][13] = {{461, 484, 490, 507, 530, 553, 576, 584, 599, 622, 645, 668, 678},
                                       {688, 711, 717, 734, 757, 780, 803, 811, 826, 849, 872, 895, 905}};
constexpr int kVerticalGroups[3][2] = {{0, 3}, {3, 8}, {8, 13}};
const CPoint kTableHorizontal[2][4] = {{{272, 422}, {265, 513}, {265, 607}, {265, 701}},
                                           {{426, 649}, {418, 740}, {418, 834}, {418, 928}}};

// Sprite ids of the screen.
constexpr int kBigMaskId = 21, kLittleMaskId = 22, kArrowsId = 23, kPersonSymbolsId = 24;
constexpr int kSideBigCrossId = 25, kSideLittleCrossId = 26, kBigRedId = 27, kLittleRedId = 28;
constexpr int kStrengthPanelId = 29, kClanButtonId = 30, kLineHorizontalId = 31, kLineVerticalId = 32;
constexpr int kUnitMaskFirstId = 33;  // the nine unit-type masks
constexpr int kPanelId = 50, kHeadingId = 52;
// Icon ids of the panels.
constexpr int kPanelIcon = 50, kHeadingIcon = 52;
constexpr int kUnitIconSpriteId = 100;  // the clan's icons, in the order of kUnitIconNames
constexpr int kPortraitSpriteBase = 10000;
// Icon ids.
constexpr int kHeadingCopyIcon = 53, kStrengthPanelIcon = 54, kClanButtonIcon = 55;
constexpr int kTableIcon = 80;  // the 17 pieces: 13 vertical, then 4 horizontal
// A second horizontal piece a row, so that the row's line runs on from its
// commander's portrait to the row's first picture.
constexpr int kTableReachIcon = kTableIcon + 17;
constexpr int kHoverIconId = 200, kHoverIconLast = 399;
constexpr int kDivisionIcon = 400, kDivisionLineIcon = 420, kDivisionCrossIcon = 460;
constexpr int kBattalionIcon = 500, kBattalionCrossIcon = 600;
constexpr int kPanelDepth = 100, kIconDepth = 200, kCrossDepth = 300, kHiddenButtonDepth = 32766;

// The unit words of the icons: leaders, then the arms by battalion kind.
const char* const kArmIcons[5] = {"Swordman", "Cavalry", "Archer", "Spearman", "Rifleman"};
const char* LeaderIcon(int division, int row, int kind) {
    if (row == 0) return division == 0 ? "Marshall" : "General";
    return kind == 1 ? "Captain on horse" : "Captain";
}
// The sprite id of the clan's icon of a unit word (letter case aside); the
// first one when the word is unknown.
int UnitIconSprite(const char* word) {
    for (size_t i = 0; i < std::size(kUnitIconNames); ++i)
        if (strcasecmp(kUnitIconNames[i], word) == 0) return kUnitIconSpriteId + int(i);
    return kUnitIconSpriteId;
}

// Pads or cuts `text` to exactly `width` characters.
std::string Fit(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

CPoint At(const Place& p, bool small) { return small ? CPoint(p.x1024, p.y1024) : CPoint(p.xLarge, p.yLarge); }

// The player's side of the results.
int OwnSide(int localSide) { return localSide >= 0 && localSide <= 1 ? localSide : 0; }

// The filled records of a side in slot order: the screen's divisions.
std::vector<const CSideResultEntry*> Divisions(const CSideResult& r) {
    std::vector<const CSideResultEntry*> out;
    for (const CSideResultEntry* e : r.slots)
        if (e) out.push_back(e);
    return out;
}

}  // namespace

namespace {

// How a row of `count` divisions stands on a screen `width` wide: the
// commander's place in its middle under the heading, the others a step
// apart either side of him, the whole row on the lacquer scroll with the
// labels of its figures on its left. A row too long for the scroll closes
// up, its cord's pieces overlapping; one too long even so for its
// portraits to stand clear of each other has them drawn narrower.
struct RowFit {
    int centre = 0, before = 0, step = 0, portraitWidth = kPortraitWidth;
};
RowFit FitResultRow(int width, int count) {
    const bool small = width <= 1024;
    RowFit fit;
    fit.centre = (small ? 480 : 608) + (count % 2 ? (small ? 38 : 47) : 0);
    fit.before = std::max(0, (count - 1) / 2);
    const int after = std::max(0, count - 1 - fit.before);
    const MenuPictures::ResultsScrollEdges& scroll = MenuPictures::kResultsScrollPermille;
    const int left = width * scroll.left / 1000 + kScrollMargin + kRowLabelsWidth;
    const int right = width * scroll.right / 1000 - kScrollMargin;
    for (int w = kPortraitWidth; w >= kNarrowestPortrait; --w) {
        int step = kLineStep[small ? 0 : 1];
        if (fit.before > 0) step = std::min(step, (fit.centre - left) / fit.before);
        if (after > 0) step = std::min(step, (right - w - fit.centre) / after);
        fit.step = step;
        fit.portraitWidth = w;
        if (count < 2 || step >= w + kPortraitGap) break;
    }
    return fit;
}

// A true-colour copy of `source` drawn `w` x `h`, each pixel the nearest of
// the source's; its transparent key from its corner, as a loaded picture's.
// Null when the copy cannot be made.
CSprite* ShrunkSprite(const CSprite& source, int w, int h) {
    const RGBQUAD* colours = source.GetBitmapInfo() ? source.GetBitmapInfo()->bmiColors : nullptr;
    const int bits = source.GetBitCount();
    if (w <= 0 || h <= 0 || !colours || (bits != 8 && bits != 24)) return nullptr;
    auto* copy = new CSprite;
    if (!copy->CreateEmpty(w, h)) {
        delete copy;
        return nullptr;
    }
    const int sw = source.GetWidth(), sh = source.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const BYTE* from = source.GetPixelAddress(x * sw / w, y * sh / h);
            BYTE* to = copy->GetPixelAddress(x, y);
            if (!from || !to) continue;
            if (bits == 8) {
                const RGBQUAD& c = colours[*from];
                to[0] = c.rgbBlue, to[1] = c.rgbGreen, to[2] = c.rgbRed;
            } else {
                to[0] = from[0], to[1] = from[1], to[2] = from[2];
            }
        }
    copy->AfterLoad();
    copy->SetTransparent(source.IsTransparent());
    copy->CDIB::SetDepth(source.CDIB::GetDepth());
    return copy;
}

}  // namespace

CPoint COrvaneView::ResultRowPos(int index, int count) const {
    const bool small = m_nScreenWidth <= 1024;
    if (index == 0) return At(kRowHeading, small);
    const RowFit fit = FitResultRow(m_nScreenWidth, count);
    return CPoint(fit.centre - fit.before * fit.step + (index - 1) * fit.step, kRowY[small ? 0 : 1]);
}

BOOL COrvaneView::InitAfterBattleMode() {
    m_bFullWindow = TRUE;
    ++ResultsShown;
    ResultsHover = -1;
    ResultStrengthShown = 0;
    FillSideResults();
    // A campaign battle is recorded in the campaign before the screen shows
    // it; the single battle and the historical battles have none to keep.
    LoadResultSprites();
    PlaceResultPanels();
    PlaceResultLines();
    AddStrengthButton();
    LoadLetterSet("Letter Set");
    PlaceDivisionIcons();
    RedrawRect(nullptr, &GetIcons());
    DrawResultFigures();
    SetButtonState(0, TRUE, FALSE, FALSE);
    Render();
    return TRUE;
}

void COrvaneView::LoadResultSprites() {
    COrvaneDoc* doc = GetDocument();
    const bool small = m_nScreenWidth <= 1024;
    const CString pictures = doc ? doc->GetPicturesPath() : CString("Pictures\\");
    const CString buttons = doc ? doc->GetCmbPath() : CString("Pictures\\Cmb\\");
    const int side = OwnSide(LocalSide);
    auto clanName = [&](int s) -> std::string {
        const CNation* n = doc ? doc->m_nations.FindByID(BattleClans[s & 1]) : nullptr;
        return n ? n->name.GetString() : kClanNames[1];
    };
    auto load = [&](const std::string& name, int id, int rows = 1, BOOL plain = TRUE) {
        LoadSpriteSet(pictures + name.c_str() + ".giz", plain, id, 1, rows, -1);
    };
    load(kArrowIndicators, kArrowsId, kArrowIndicatorPhases, FALSE);
    load(kPersonDataSymbols, kPersonSymbolsId, kPersonDataPhases, FALSE);
    // The player's own clan on the left, the enemy's on the right (over
    // the battle's figures), whichever side the player fought on.
    for (int s = 0; s < 2; ++s) load(kResultsPanel + clanName(s == 0 ? side : 1 - side), kPanelId + s);
    load(kResultsHeading, kHeadingId);
    load(kCrossMasks[0], kBigMaskId);
    load(kCrossMasks[1], kLittleMaskId);
    load(kSideCrosses[side][0], kSideBigCrossId);
    load(kSideCrosses[side][1], kSideLittleCrossId);
    load(kLostCross, kBigRedId);
    load(kLittleLostCross, kLittleRedId);
    for (int i = 0; i < 9; ++i) load(kUnitMasks[i], kUnitMaskFirstId + i);
    // The player's clan's unit icons, in the order of their words.
    int id = kUnitIconSpriteId;
    for (const char* word : kUnitIconNames) load(UnitIconName(clanName(side), word), id++);
    CResultSprites& r = ResultSprites;
    r.resultPanelA = GetSprites().Find(kPanelId);
    r.resultPanelB = GetSprites().Find(kPanelId + 1);
    r.resultHeading = GetSprites().Find(kHeadingId);
    // The campaign's strength panel; a tournament battle shows the player's
    // performance there instead.
    load(TournamentResults() ? MenuPictures::kPerformancePanel : kStrengthPanels[small ? 0 : 1], kStrengthPanelId);
    r.resultStrengthPanel = GetSprites().Find(kStrengthPanelId);
    r.resultClanButton = LoadSpriteSet(buttons + "Cmb " + clanName(side).c_str() + kClanButtonSuffix + ".giz", TRUE,
                                       kClanButtonId, 1, 1, -1);
    load((small ? "1024" : "") + std::string(kLineHorizontal), kLineHorizontalId);
    load((small ? "1024" : "") + std::string(kLineVertical), kLineVerticalId);
    r.lineHorizontal = GetSprites().Find(kLineHorizontalId);
    r.lineVertical = GetSprites().Find(kLineVerticalId);
}

void COrvaneView::PlaceResultPanels() {
    const bool small = m_nScreenWidth <= 1024;
    const CResultSprites& r = ResultSprites;
    auto place = [&](CSprite* s, int iconId, CPoint at, int depth, bool shown) {
        if (!s) return;
        CIcon* icon = AddIcon(s, at.x, at.y, iconId, TRUE, 0, 24, 40, 29, 42);
        icon->SetDepth(depth, FALSE);
        icon->m_bEnabled = shown;
    };
    place(r.resultPanelA, kPanelIcon, At(kPanelA, small), kPanelDepth, true);
    place(r.resultPanelB, kPanelIcon + 1, At(kPanelB, small), kPanelDepth, true);
    place(r.resultHeading, kHeadingIcon, At(kHeading, small), kPanelDepth, true);
    place(r.resultHeading, kHeadingCopyIcon, CPoint(0, 0), kPanelDepth, false);
    // Kept on the lacquer scroll, clear of its gilt edge and of the
    // banners beyond it: the strength panel (and the wider performance
    // panel) would otherwise hang over them. The clan's button picture
    // keeps its place in the panel's corner.
    CPoint panelAt = At(kStrengthPanelAt, small);
    if (r.resultStrengthPanel) {
        const MenuPictures::ResultsScrollEdges& scroll = MenuPictures::kResultsScrollPermille;
        const int scrollRight = m_nScreenWidth * scroll.right / 1000 - kScrollMargin;
        const int scrollBottom = m_nScreenHeight * scroll.bottom / 1000 - kScrollMargin;
        panelAt.x = std::min<int>(panelAt.x, scrollRight - r.resultStrengthPanel->GetWidth());
        panelAt.y = std::min<int>(panelAt.y, scrollBottom - r.resultStrengthPanel->GetHeight());
    }
    const CPoint clanAt = At(kClanButtonAt, small) + (panelAt - At(kStrengthPanelAt, small));
    place(r.resultStrengthPanel, kStrengthPanelIcon, panelAt, kPanelDepth, false);
    place(r.resultClanButton, kClanButtonIcon, clanAt, kHiddenButtonDepth, false);
}

void COrvaneView::PlaceResultLines() {
    const int layout = m_nScreenWidth <= 1024 ? 0 : 1;
    CSprite* vertical = ResultSprites.lineVertical;
    CSprite* horizontal = ResultSprites.lineHorizontal;
    auto place = [&](CSprite* s, int id, CPoint at) {
        if (!s) return;
        CIcon* icon = AddIcon(s, at.x, at.y, id, TRUE, 0, 24, 40, 29, 42);
        icon->SetDepth(100, FALSE);
        icon->m_bEnabled = FALSE;
    };
    for (int i = 0; i < 13; ++i) place(vertical, kTableIcon + i, CPoint(kTableX[layout], kTableVertical[layout][i]));
    for (int i = 0; i < 4; ++i) place(horizontal, kTableIcon + 13 + i, kTableHorizontal[layout][i]);
    // The piece is one division step long and the row's figures begin
    // further right: each row's line ends a few pixels under its first
    // picture.
    const int rowX = At(kBattalionRows, layout == 0).x;
    for (int i = 0; i < 4; ++i)
        place(horizontal, kTableReachIcon + i,
              CPoint(rowX + 4 - kLineStep[layout], kTableHorizontal[layout][i].y));
}

CRect COrvaneView::ResultsStatisticsRoom() {
    // On the scroll left of the division table's edge, under the
    // hovered division's commander that heads the table: the row's figures
    // and their labels stand above, the table's lines and portraits right.
    const int layout = m_nScreenWidth <= 1024 ? 0 : 1;
    int top = kTableVertical[layout][0];
    if (const CIcon* commander = GetIcons().FindById(kBattalionIcon))
        top = std::max<int>(top, commander->GetRect().bottom);
    const MenuPictures::ResultsScrollEdges& scroll = MenuPictures::kResultsScrollPermille;
    return CRect(m_nScreenWidth * scroll.left / 1000 + kScrollMargin, top + kScrollMargin / 2,
                 kTableX[layout] - kScrollMargin / 2, m_nScreenHeight * scroll.bottom / 1000 - kScrollMargin);
}

void COrvaneView::PlaceDivisionIcons() {
    COrvaneDoc* doc = GetDocument();
    const bool small = m_nScreenWidth <= 1024;
    const int side = OwnSide(LocalSide);
    CSideResult& own = SideResults[side];
    const int count = own.Divisions();
    // The commander's division stands in the middle of the row, the others
    // round him in their order.
    ResultAnchor = (count + 1) / 2;
    const CPoint anchor = ResultRowPos(ResultAnchor, count);
    const CString portraits = doc ? doc->GetPortraitPath() : CString("Pictures\\Portrait\\");
    // A general's portrait, loaded once; the clan's unit icon `word` when
    // he has none.
    auto picture = [&](const CPerson* general, const char* word) -> CSprite* {
        if (general) {
            const int id = kPortraitSpriteBase + general->id;
            if (CSprite* s = GetSprites().Find(id)) return s;
            if (CSprite* s = LoadSpriteSet(PortraitFile(portraits, general->text3), TRUE, id, 1, 1, -1)) return s;
        }
        return GetSprites().Find(UnitIconSprite(word));
    };
    auto place = [&](CSprite* s, int id, int x, int y, int depth, bool shown) {
        if (!s) return;
        CIcon* icon = AddIcon(s, x, y, id, TRUE, 0, 24, 40, 29, 42);
        icon->SetDepth(depth, FALSE);
        icon->m_bEnabled = shown;
    };
    CSprite* vertical = ResultSprites.lineVertical;
    CSprite* horizontal = ResultSprites.lineHorizontal;
    CSprite* bigCross = GetSprites().Find(kBigRedId);
    // A row closed up past its portraits' width draws them, and their
    // crosses, narrower: each picture's copy made once.
    const int width = FitResultRow(m_nScreenWidth, count).portraitWidth;
    auto fitted = [&](CSprite* s) -> CSprite* {
        if (!s || width >= kPortraitWidth) return s;
        const int id = s->GetId() + kFittedSpriteOffset;
        if (CSprite* copy = GetSprites().Find(id)) return copy;
        CSprite* copy = ShrunkSprite(*s, s->GetWidth() * width / kPortraitWidth, s->GetHeight() * width / kPortraitWidth);
        if (!copy) return s;
        copy->SetId(id);
        GetSprites().InsertByDepth(copy);
        return copy;
    };
    // The cord hangs to the middle of a portrait's top; the piece along the
    // row runs a step from there towards the commander.
    const int hang = width / 2, reach = hang + 3;
    int index = 0, next = 1;
    for (CSideResultEntry* e : own.slots) {
        if (!e) continue;
        e->position = uint8_t(index == 0 ? ResultAnchor : next == ResultAnchor ? ++next : next);
        if (index > 0) ++next;
        const CPoint at = ResultRowPos(e->position, count);
        place(fitted(picture(e->commander, index == 0 ? "Marshall" : "General")), kDivisionIcon + index, at.x, at.y,
              kIconDepth, true);
        // Every division of a row hangs from the cord, the commander's too.
        if (count > 1) place(vertical, kDivisionLineIcon + 2 * index, at.x + hang, at.y - 22, kPanelDepth, true);
        if (index > 0) {
            const int hx = at.x < anchor.x ? at.x + reach : at.x + reach - kLineStep[small ? 0 : 1];
            place(horizontal, kDivisionLineIcon + 2 * index + 1, hx, at.y - 22, kPanelDepth, true);
        }
        if (e->lost)
            place(fitted(bigCross), kDivisionCrossIcon + index, at.x - 5 * width / kPortraitWidth, at.y, kCrossDepth,
                  true);
        ++index;
    }
    // Each division's battalions, hidden until a hover shows them: the
    // first battalion's commander by the table's corner, the others down
    // its edge.
    index = 0;
    for (const CSideResultEntry* e : Divisions(own)) {
        for (int b = 0; b < e->battalions && b < 4; ++b) {
            const CBattalionResult& r = e->battalion[b];
            const CPerson* commander = r.commander ? r.commander : b == 0 ? e->commander : nullptr;
            const CPoint first = At(kFirstBattalion, small), other = At(kOtherBattalions, small);
            const CPoint at = b == 0 ? first : CPoint(other.x, other.y + kRowPitch * b);
            place(picture(commander, LeaderIcon(index, b, r.kind)), kBattalionIcon + 4 * index + b, at.x, at.y,
                  kIconDepth, false);
            if (r.lost) place(bigCross, kBattalionCrossIcon + 4 * index + b, at.x - 5, at.y, kCrossDepth, false);
        }
        ++index;
    }
}

std::string ResultFigures(const CSideResult& own, const char* enemy) {
    int lost = 0, flags = 0, heads = 0;
    for (const CSideResultEntry* e : own.slots) {
        if (!e) continue;
        lost += e->lost != 0;
        for (int b = 0; b < std::clamp(e->battalions, 0, 4); ++b) {
            flags += e->battalion[b].flagsTaken;
            heads += e->battalion[b].headsTaken[0] + e->battalion[b].headsTaken[1];
        }
    }
    // The heading names the enemy as beaten or as the victor, so that it
    // never reads as the enemy's own victory.
    std::string heading = std::string(own.won ? "VICTORY OVER " : "DEFEAT BY ") + (enemy ? enemy : "");
    heading = Fit(heading, std::min(heading.size(), kOutcomeColumns));
    const struct {
        const char* label;
        int value;
    } rows[] = {{"DIVISIONS", own.Divisions()}, {"LOST", lost}, {"FLAGS TAKEN", flags}, {"HEADS TAKEN", heads},
                {"SCORE", own.score}};
    std::string text = heading;
    for (const auto& row : rows) {
        char figure[16];
        std::snprintf(figure, sizeof figure, "%6d", std::clamp(row.value, -99999, 999999));
        text += "\n" + Fit(row.label, kFigureColumns - 6) + figure;
    }
    return text;
}

namespace {
std::vector<std::pair<std::string, CRect>> s_resultTexts;
}  // namespace

const std::vector<std::pair<std::string, CRect>>& ResultScreenTexts() { return s_resultTexts; }

int DivisionMenLost(const CSideResultEntry& e) {
    int lost = 0;
    for (int b = 0; b < std::clamp(e.battalions, 0, 4); ++b) {
        const CBattalionResult& r = e.battalion[b];
        lost += (r.lost || r.leaderLost) + std::max(0, r.runs[1]) + std::max(0, r.runs[2]);
    }
    return lost;
}

std::string DivisionFigures(const CSideResultEntry& e) {
    int men = 0, flags = 0, heads = 0;
    for (int b = 0; b < std::clamp(e.battalions, 0, 4); ++b) {
        const CBattalionResult& r = e.battalion[b];
        men += 1 + std::max(0, r.runs[0]) + std::max(0, r.runs[1]) + std::max(0, r.runs[2]);
        flags += r.flagsTaken;
        heads += r.headsTaken[0] + r.headsTaken[1];
    }
    const int values[4] = {men, DivisionMenLost(e), flags, heads};
    std::string text;
    for (int v : values) {
        char figure[16];
        std::snprintf(figure, sizeof figure, "%5d", std::clamp(v, 0, 99999));
        text += (text.empty() ? "" : "\n") + std::string(figure);
    }
    return text;
}

void COrvaneView::DrawResultFigures() {
    COrvaneDoc* doc = GetDocument();
    const int ownSide = OwnSide(LocalSide);
    const CSideResult& own = SideResults[ownSide];
    const CSideResult& other = SideResults[1 - ownSide];
    const CNation* enemy = doc ? doc->m_nations.FindByID(BattleClans[1 - ownSide]) : nullptr;
    const std::string text = ResultFigures(own, enemy ? enemy->name.GetString() : "");
    const std::string enemyText = ResultFigures(other, "");
    const size_t heading = text.find('\n');
    const bool small = m_nScreenWidth <= 1024;
    LoadLetterSet(kFigureLetters);
    const int lw = GetLetterWidth();
    s_resultTexts.clear();
    auto write = [&](const std::string& what, int x, int y) {
        s_resultTexts.emplace_back(what, DrawLetterText(what.c_str(), x, y, FALSE, 1.0));
    };
    // Who beat whom stands centred above the two panels; under each panel
    // its clan's figures.
    // A battle that parted from the peer's names no victor: each game
    // judged a battle of its own.
    const std::string outcome = BattleDiverged ? std::string(kNoResultHeading) : text.substr(0, heading);
    const CPoint panelA = At(kPanelA, small), figures = At(kFigures, small);
    // Who beat whom stands between the two panels: the verdict over the
    // enemy's name, each line centred in the gap.
    {
        const CPoint panelB = At(kPanelB, small);
        const CIcon* left = GetIcons().FindById(kPanelIcon);
        const int gapLeft = left ? left->GetRect().right : panelA.x + kPanelWidth;
        const int centre = (gapLeft + panelB.x) / 2;
        const size_t split = outcome.find(own.won ? "OVER " : "BY ");
        std::string verdict = outcome, name;
        if (split != std::string::npos) {
            const size_t cut = split + (own.won ? 4 : 2);
            verdict = outcome.substr(0, cut);
            name = outcome.substr(cut + 1);
        }
        // A tournament's player whose clan the battle put out is told so
        // here, under the verdict, not only when he opens the tournament.
        const bool out = TournamentClanOut();
        const size_t longest = std::max({verdict.size(), name.size(), out ? std::strlen(kClanOutLines[0]) : 0,
                                         out ? std::strlen(kClanOutLines[1]) : 0});
        auto centred = [longest](const std::string& line) {
            return std::string((longest - line.size()) / 2, ' ') + line;
        };
        std::string lines = centred(verdict) + (name.empty() ? "" : "\n" + centred(name));
        if (out) lines += "\n" + centred(kClanOutLines[0]) + "\n" + centred(kClanOutLines[1]);
        write(lines, centre - int(longest) * lw / 2, panelA.y + kOutcomeDrop);
    }
    write(text.substr(heading + 1), panelA.x, figures.y);
    write(enemyText.substr(enemyText.find('\n') + 1), figures.x, figures.y);
    // Under each of the player's divisions its men, their losses, the flags
    // and the heads it took, the labels once left of the row.
    int left = m_nScreenWidth, top = 0;
    int index = 0;
    for (const CSideResultEntry* e : Divisions(own)) {
        const CIcon* icon = GetIcons().FindById(kDivisionIcon + index++);
        if (!icon) continue;
        const CRect r = icon->GetRect();
        const int x = r.left + (r.Width() - 5 * lw) / 2;
        write(DivisionFigures(*e), x, r.bottom + kDivisionFiguresGap);
        left = std::min(left, x);
        top = r.bottom + kDivisionFiguresGap;
    }
    if (index > 0) {
        const int labelX = std::max(4, left - int(std::strlen(kDivisionLabelsWidest)) * lw - lw);
        write(kDivisionLabels, labelX, top);
    }
    LoadLetterSet("Letter Set");
    DrawStrengthFigures();
}

void COrvaneView::OnMouseMoveAfterBattle(UINT, CPoint point) {
    int hit = -1;
    for (int i = 0; i < CSideResult::kSlots && hit < 0; ++i)
        if (CIcon* icon = GetIcons().FindById(kDivisionIcon + i))
            if (icon->GetRect().PtInRect(point)) hit = i;
    if (hit == ResultsHover) return;
    ClearResultsHighlight(ResultsHover);
    ResultsHover = hit;
    ShowResultsDivisionDetail(hit);
}

void COrvaneView::ShowResultsDivisionDetail(int division) {
    const int side = OwnSide(LocalSide);
    const std::vector<const CSideResultEntry*> divisions = Divisions(SideResults[side]);
    if (division < 0 || division >= int(divisions.size())) return;
    const CSideResultEntry* entry = divisions[size_t(division)];
    const bool small = m_nScreenWidth <= 1024;
    const int n = std::clamp(entry->battalions, 0, 4);
    auto show = [&](int id) {
        if (CIcon* icon = GetIcons().FindById(id)) icon->m_bEnabled = TRUE;
    };
    for (int b = 0; b < n; ++b) {
        show(kBattalionIcon + 4 * division + b);
        show(kBattalionCrossIcon + 4 * division + b);
    }
    // The table grows with the battalions: a line above each row, and the
    // edge down to each row after the first.
    for (int row = 0; row < n; ++row) {
        show(kTableIcon + 13 + row);
        show(kTableReachIcon + row);
        if (row > 0)
            for (int i = kVerticalGroups[row - 1][0]; i < kVerticalGroups[row - 1][1]; ++i) show(kTableIcon + i);
    }
    CSprite* cross = GetSprites().Find(kLittleRedId);
    auto picture = [&](const char* unit) { return GetSprites().Find(UnitIconSprite(unit)); };
    const CPoint first = At(kBattalionRows, small);
    int nextId = kHoverIconId;
    auto place = [&](CSprite* sprite, int x, int y, int depth) {
        if (!sprite || nextId > kHoverIconLast) return;
        AddIcon(sprite, x, y, nextId++, TRUE, 0, 24, 40, 29, 42)->SetDepth(depth, FALSE);
    };
    for (int row = 0; row < n; ++row) {
        const CBattalionResult& b = entry->battalion[row];
        const int y = first.y + kRowPitch * row;
        int x = first.x;
        CSprite* leader = picture(LeaderIcon(division, row, b.kind));
        place(leader, x, y, kIconDepth);
        if (b.lost || b.leaderLost) place(cross, x + (b.kind == 3 ? 8 : 0), y, kCrossDepth);
        const int gap = b.kind == 1 ? -4 : b.kind == 3 ? -9 : 3;
        x += (leader ? leader->GetWidth() : 0) + gap;
        CSprite* unit = picture(kArmIcons[std::clamp(b.kind, 0, 4)]);
        const int width = unit ? unit->GetWidth() : 0;
        // The men who stood, then those lost and those fled, crossed out.
        for (int run = 0; run < 3; ++run)
            for (int k = 0; k < std::clamp(b.runs[run], 0, 10); ++k) {
                place(unit, x, y, kIconDepth);
                if (run > 0) place(cross, x, y, kCrossDepth);
                x += width + (run == 0 ? 1 : gap);
            }
    }
    RedrawRect(nullptr, &GetIcons());
    DrawResultFigures();
    for (int row = 0; row < n; ++row) {
        const CBattalionResult& b = entry->battalion[row];
        const CPerson* general = b.commander ? b.commander : row == 0 ? entry->commander : nullptr;
        // Its two lines end above the row's pictures.
        if (general) DrawResultLine(general, first.x, first.y + kRowPitch * row - kResultLineRise, b);
    }
    Render();
}

void COrvaneView::RedrawResultsScreen() {
    RedrawRect(nullptr, &GetIcons());
    DrawResultFigures();
    SetButtonState(0, TRUE, FALSE, FALSE);
    // What stands over the screen while the players wait for each other to
    // leave it: the wait's sign, and the chat line being typed.
    if (!WaitingBannerText.IsEmpty()) WaitingBannerRect = DrawNotice(WaitingBannerText);
    if (TextEntryActive) DrawTextEntry();
}

void COrvaneView::ClearResultsHighlight(int division) {
    if (division < 0) return;
    auto hide = [&](int id) {
        if (CIcon* icon = GetIcons().FindById(id)) icon->m_bEnabled = FALSE;
    };
    for (int b = 0; b < 4; ++b) {
        hide(kBattalionIcon + 4 * division + b);
        hide(kBattalionCrossIcon + 4 * division + b);
    }
    for (int i = 0; i < 21; ++i) hide(kTableIcon + i);
    for (int id = kHoverIconId; id <= kHoverIconLast; ++id) GetIcons().RemoveById(id, TRUE);
    RedrawResultsScreen();
    Render();
}

std::string ResultLineText(const std::string& name, const CBattalionResult& record) {
    char flags[32], heads[32];
    std::snprintf(flags, sizeof flags, "FLAGS TAKEN:%d ", std::clamp(record.flagsTaken, 0, 99));
    std::snprintf(heads, sizeof heads, "HEADS TAKEN:%d ",
                  std::clamp(record.headsTaken[0] + record.headsTaken[1], 0, 99));
    // Each figure keeps its column of 14, and a count of two digits the
    // blank after it, so that the two never run together.
    const auto column = [](const char* figure) { return Fit(figure, std::max<size_t>(14, std::strlen(figure))); };
    // A long name runs on over the figures' width rather than be cut at 20.
    const std::string figures = " " + column(flags) + column(heads);
    return Fit(name, std::clamp(name.size(), size_t(20), figures.size())) + "\n" + figures;
}

void COrvaneView::DrawResultLine(const CPerson* general, int x, int y, const CBattalionResult& record) {
    const std::string name = std::string(general->familyName.GetString()) + ", " + general->givenName.GetString();
    DrawLetterText(ResultLineText(name, record).c_str(), x, y, FALSE, 0.75);
}

void COrvaneView::OnLButtonDownAfterBattle(UINT, CPoint point) {
    int id = GetButtons().HitTestId(point.x, point.y, FALSE);
    if (id == 0) return;
    PressedButton = id;
    SetButtonState(id, FALSE, FALSE, TRUE);
}

void COrvaneView::OnLButtonUpAfterBattle(UINT, CPoint point) {
    int pressed = PressedButton;
    PressedButton = -1;
    if (pressed > 0) SetButtonState(pressed, TRUE, FALSE, TRUE);
    const int hit = GetButtons().HitTestId(point.x, point.y, FALSE);
    if (pressed == 2 && hit == 2) {
        DrawCmbCaption();
        return;
    }
    if (pressed != 1 || hit != 1) return;
    if (PlayKind == 2) {
        // The campaign goes on from the battle: the year ends (after a
        // battle of its chain), and either its ending shows or the world
        // map takes the next step.
        CCampaignTurn& turn = GetCampaignTurn();
        if (turn.CloseBattle()) ShowCampaignEnd(turn.GetScreen().stage);
        else ChangeMode(MODE_WORLD_MAP);
        return;
    }
    if (IsConnected()) {
        LeaveResultsTogether();
        return;
    }
    ChangeMode(MODE_SBTTL_MENU);
}

void COrvaneView::LeaveResultsTogether() {
    // The host leads: its word goes and it waits for the joiner's OK. The
    // joiner waits for that word (unless it came already) and answers it.
    // Either wait ends with the session or its time-out.
    if (NetSession->m_bIsHost) {
        NetBytes m = BuildModeSwitch(MODE_SBTTL_MENU, "requesting mode change to SBTTL_MENU_MODE", 0);
        if (SendNetAndWait(m.data(), DWORD(m.size()), ResultsWaitTimeoutMs, kWaitForResults) &&
            GameMode == MODE_AFTER_BATTLE)
            ChangeMode(MODE_SBTTL_MENU);
        return;
    }
    if (!PeerLeftResults) {
        WaitingForAck = 1;
        if (!WaitForPeerAnswer(ResultsWaitTimeoutMs, kWaitForResults)) return;
    }
    if (!IsConnected() || GameMode != MODE_AFTER_BATTLE) return;
    NetBytes ack = BuildModeSwitchAck(MODE_SBTTL_MENU, NetSession->m_local.id);
    NetSession->SendToPeer(ack.data(), DWORD(ack.size()), 1, 0);
    ChangeMode(MODE_SBTTL_MENU);
}

void COrvaneView::ExitAfterBattle() {
    PeerLeftResults = 0;
    SetTimerInterval3(0);
    GetIcons().DeleteAll();
    GetSprites().DeleteAll();
    GetButtons().DeleteAll();
    PressedButton = -1;
    ResultsHover = -1;
    ResultSprites = CResultSprites{};
    s_resultTexts.clear();
    for (CSideResult& r : SideResults) r.Clear();
}
