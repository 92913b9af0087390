/*
 * Runs the dialog where a general's division is given its arm. It shows his portrait, a column of
 * symbols for the arms he can field, and a preview of the battalions a fresh build of his division
 * would give, each with its commander's portrait, two lines of figures and a row of unit icons.
 * Buttons 1 and 2 close it as OK and Cancel. Buttons 3 to 6 pick the arm: SetArm writes it into
 * the general's state, BuildPreview rebuilds the preview, and the whole surface is recomposed.
 * Clicking a figure's symbol shows its hint, dragging elsewhere moves the window, and a timer
 * cancels the dialog when a watched value changes.
 */
#include "Animate/PortraitNames.h"
#include "ui/DivisionSelectDlg.h"

#include <algorithm>
#include <cstdio>

#include "Animate/DialogPictureNames.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Animate/LetterSet.h"
#include "platform/win/Win.h"
#include "ui/PopupMessageDlg.h"
#include "ui/TacticScreen.h"
#include "world/Person.h"
#include "world/PersonList.h"

namespace {
const char* const kExtension = ".giz";
// Depth given to the buttons; a hint is placed one above it so that it covers them.
const int kButtonDepth = 32766;
const UINT_PTR kDialogTimer = 4;
// The arm overview: one row per arm in this order.
const int kOverviewArms[5] = {1, 0, 3, 2, 4};
// Sprite id of the first sheet LoadClanSprites loads; the overview uses its columns for arms and
// its rows for grades.
const int kSymbolsId = 13;
const CPoint kSelectPortraitAt{12, 41};
// The overview column starts 80 + 8 pixels below the portrait's top at 41.
const int kOverviewTop = 41 + 80 + 8;
// Portrait sprites and icons take this plus the person's id, so each person's portrait is loaded
// once and found again by that id.
const int kPortraitBase = 10000;
// Battalion rows of the preview.
const int kRowTops[4] = {72, 164, 256, 350};
// The preview's portrait and figure rows sit at 41 + 92 × place: 41, 133, 225, 317.
const int kFirstRowY = 41, kSelectRowPitch = 92;
// Message number given to the popup when cavalry cannot be fielded.
const int kNotEnoughHorses = 12;
// A drag moves the window once the mouse has gone this far.
const int kDragThreshold = 4;

// The unit sprite, leader sprite and spacing of a battalion's row by arm.
struct RowLook {
    // Sprite ids are those LoadClanSprites assigns (1 Cavalry to 5 Rifleman, 6 Captain, 7 Captain
    // On Horse); a negative spacing overlaps neighbouring icons.
    int unitSprite, leaderSprite, spacing;
};
// By arm code: 1 cavalry, 2 archers, 3 spears, 4 rifles; any other code, such as 0, draws
// swordsmen. Cavalry rows are led by the mounted captain.
RowLook LookOfArm(int arm) {
    switch (arm) {
    case 1: return {1, 7, -4};
    case 2: return {4, 6, 3};
    case 3: return {3, 6, -9};
    case 4: return {5, 6, 3};
    default: return {2, 6, 3};
    }
}
}  // namespace

// The palette is only pointed to; DestroyWindow drops the pointer.
CDivisionSelectDlg::CDivisionSelectDlg(CImagePalette* palette, CWnd* parent) : CGameDialog(132, parent) {
    m_pPalette = palette;
    m_nTimerEvent = kDialogTimer;
}

CDivisionSelectDlg::~CDivisionSelectDlg() = default;

// Buttons 3 to 6 stand for cavalry, infantry, spears, and archers or rifles; archers and rifles
// share button 6, and any other arm maps to infantry's 4.
int CDivisionSelectDlg::ButtonOfArm(int arm) {
    switch (arm) {
    case kCavalry: return 3;
    case kSpears: return 5;
    case kArchers:
    case kRifles: return 6;
    default: return 4;
    }
}

// -1 when no general is set.
int CDivisionSelectDlg::GetArm() const { return m_pGeneral ? m_pGeneral->state : -1; }

// Sprites 13, 11 and 12 are the three dialog sheets. The unit icons are looked up under the clan's
// house name, or an empty one when no clan is given; sprites 8 and 9 are loaded from the same
// name.
void CDivisionSelectDlg::LoadClanSprites(const char* clan) {
    std::string house = clan ? clan : "";
    m_strPictureFolder = m_strPictures;
    for (int i = 0; i < 3; ++i) {
        const DialogSheet& s = kDivInfoSheets[i];
        static const int kIds[3] = {13, 11, 12};
        AddSprite(m_strPictures + s.name + kExtension, FALSE, kIds[i], s.rows, s.columns);
    }
    // Sprites 1..9: the unit icons the rows are drawn with.
    static const char* const kUnits[9] = {"Cavalry", "Swordman", "Spearman", "Archer",  "Rifleman",
                                          "Captain", "Captain On Horse", "General", "General"};
    for (int i = 0; i < 9; ++i)
        AddSprite(m_strPictures + UnitIconName(house, kUnits[i]).c_str() + kExtension, TRUE, i + 1, 1, 1);
}

// Ids 1 to 6: OK and Cancel on the bottom row, then the four arm buttons along the top.
void CDivisionSelectDlg::InitButtons() {
    static const CPoint kAt[6] = {{313, 412}, {443, 412}, {165, 10}, {266, 10}, {367, 10}, {468, 10}};
    for (int i = 0; i < 6; ++i) AddCommandButton(i + 1, kDivInfoButtons[i], kAt[i].x, kAt[i].y, TRUE, kButtonDepth);
    m_buttons.LoadAll(m_strButtons, m_nColourDepth, nullptr);
}

// Remembers the name before loading, whether or not the load succeeds.
bool CDivisionSelectDlg::LoadBackground(const char* pictureName) {
    m_strBackgroundName = pictureName;
    return CGameDialog::LoadBackground(pictureName, FALSE) != FALSE;
}

BOOL CDivisionSelectDlg::OnInitDialog() {
    CGameDialog::OnInitDialog();
    // Ink on the dialog's paper, in letters small enough that a
    // commander's two lines of figures end inside the dialog and above his
    // battalion's row of men.
    LoadLetterSet(kFigureLetters);
    if (m_pGeneral) {
        // The arms he could field, one overview row each.
        int before = m_pGeneral->state;
        CSprite* symbols = m_sprites.Find(kSymbolsId);
        // The column stands under the portrait, clear of the title and of
        // the portrait itself, which would hide its middle rows.
        int y = kOverviewTop;
        // Every arm advances the column, so an arm he cannot field leaves a gap and each arm keeps
        // its row.
        for (int arm : kOverviewArms) {
            if (m_pGeneral->PassesCheck(arm, 0.7, 1) && symbols) {
                auto* phased = DYNAMIC_DOWNCAST(CPhasedSprite, symbols);
                // The same grade as his division's symbol on the deployment map.
                int grade = TacticSymbolGrade(m_pGeneral->GetAbilityValue(arm));
                // Not a static picture: it shows its own phase of the sheet.
                CIcon* icon = AddIcon(symbols, 10, y, 7000 + arm, FALSE, 0, CRect(0, 0, 0, 0));
                icon->m_nPhaseColumn = arm;
                icon->m_nPhaseRow = grade;
                (void)phased;
            }
            y += (symbols ? symbols->GetHeight() : 0) + 2;
        }
        // His arm as it stood before the checks is written back, so the fall-back below starts
        // from it.
        m_pGeneral->state = before;
        // An arm he can no longer field falls back.
        if (m_pGeneral->state == kCavalry && !m_pGeneral->PassesCheck(kCavalry, 0.7, 1)) m_pGeneral->state = kSpears;
        if (m_pGeneral->state == kRifles && !m_pGeneral->PassesCheck(kRifles, 0.7, 1)) m_pGeneral->state = kArchers;
        // The portrait's sprite id is keyed by his id, which BuildPreview uses to keep his icon
        // enabled.
        CString portrait = PortraitFile(m_strPortraits, m_pGeneral->text3);
        if (CSprite* s = AddSprite(portrait, TRUE, kPortraitBase + m_pGeneral->id, 1, 1))
            AddIcon(s, kSelectPortraitAt.x, kSelectPortraitAt.y, kPortraitBase + m_pGeneral->id, TRUE, 0,
                    CRect(0, 0, 0, 0));
        BuildPreview();
        // The button of the arm he ends with is shown pressed.
        PressButton(ButtonOfArm(m_pGeneral->state));
    }
    ComposeRect(nullptr, &m_icons);
    DrawFigureTexts();
    for (int id = 1; id <= 6; ++id) DrawButton(id, id != m_nPressed, FALSE);
    PaintRect(nullptr);
    // A running timer is killed before a new one is set, so only one runs; its first tick brings
    // the window to the top.
    if (m_nTimer) KillTimer(m_nTimerEvent);
    m_nTimer = SetTimer(m_nTimerEvent, 1);
    return TRUE;
}

// Releases the mouse capture taken in OnSetFocus if this window still holds it.
BOOL CDivisionSelectDlg::DestroyWindow() {
    m_pPalette = nullptr;
    if (GetCapture() == this) ReleaseCapture();
    return CGameDialog::DestroyWindow();
}

void CDivisionSelectDlg::OnSetFocus(CWnd* oldWnd) {
    CGameDialog::OnSetFocus(oldWnd);
    // The mouse is captured on each focus, so presses and releases outside the window, including
    // the end of a drag, still reach the dialog.
    SetCapture();
    ::SetCursor(LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW)));
}

void CDivisionSelectDlg::OnTimer(UINT_PTR id) {
    if (id != m_nTimerEvent) return;
    if (!m_bShown) {
        BringWindowToTop();
        m_bShown = 1;
    }
    // Once the watched value differs from the one expected, the dialog cancels itself.
    if (m_pWatched && *m_pWatched != m_nExpected) {
        KillTimer(m_nTimerEvent);
        m_nTimer = 0;
        EndDialog(kCancel);
    }
}

// The earlier button is raised only when an arm button (3 to 6) is pressed, so pressing OK or
// Cancel leaves the chosen arm shown; the new id becomes m_nPressed either way.
void CDivisionSelectDlg::PressButton(int id) {
    if (m_nPressed > 0 && m_nPressed != id && id > 2) DrawButton(m_nPressed, TRUE, TRUE);
    m_nPressed = id;
    DrawButton(id, FALSE, TRUE);
}

// The arm is written into the general before the preview is rebuilt; BuildPreview puts every other
// person's arm back but leaves his as set here.
void CDivisionSelectDlg::SetArm(int arm) {
    m_pGeneral->state = arm;
    BuildPreview();
    ComposeRect(nullptr, &m_icons);
    DrawFigureTexts();
    for (int id = 1; id <= 6; ++id) DrawButton(id, id != m_nPressed, FALSE);
    PaintRect(nullptr);
}

// Texts are kept in m_figureTexts and drawn again after every compose, which paints over them.
void CDivisionSelectDlg::DrawFigureTexts() {
    for (const auto& [at, text] : m_figureTexts) DrawLetterText(text.c_str(), at.x, at.y, nullptr, kFigureScale);
}

void CDivisionSelectDlg::BuildPreview() {
    // Take down the last preview: its unit icons and commanders.
    for (int id = 100; id < 150; ++id) m_icons.RemoveById(id, TRUE);
    for (int id = kFigureIconBase; id < kFigureIconBase + 4 * kFigureCount; ++id) m_icons.RemoveById(id, TRUE);
    m_figureTexts.clear();
    for (POSITION pos = m_icons.GetHeadPosition(); pos;) {
        auto* icon = static_cast<CIcon*>(m_icons.GetNext(pos));
        // Portraits other than the general's are switched off; those whose commanders lead in the
        // new build are added again below.
        if (icon->m_nId >= kPortraitBase && m_pGeneral && icon->m_nId != kPortraitBase + m_pGeneral->id)
            icon->m_bEnabled = FALSE;
    }
    if (!m_pGeneral || !m_pPersons) return;
    // The previous preview division is replaced.
    m_pDivision = std::make_unique<CDivision>();
    // Building a division marks its captains taken and gives them its arms;
    // a preview only looks, so every general of the list is put back as he
    // was, and each preview is the division a fresh build would give.
    struct Kept {
        CPerson* person;
        uint8_t assigned;
        int32_t state;
    };
    std::vector<Kept> kept;
    for (POSITION pos = m_pPersons->GetHeadPosition(); pos;) {
        CPerson* p = m_pPersons->GetPerson(pos);
        kept.push_back({p, p->assigned, p->state});
    }
    // His own captains, taken or not by his division on the field, lead
    // the preview's battalions.
    for (const Kept& k : kept)
        if (k.person != m_pGeneral && k.person->commanderId == m_pGeneral->id) k.person->assigned = 0;
    const BOOL built = m_pDivision->CreateBattalions(m_pGeneral->id, *m_pPersons);
    // Taken flags go back for everyone, and arms for all but the general, whose arm is the one
    // being previewed.
    for (const Kept& k : kept) {
        k.person->assigned = k.assigned;
        if (k.person != m_pGeneral) k.person->state = k.state;
    }
    // A failed build leaves the preview empty.
    if (!built) return;
    int place = 0;
    for (POSITION bp = m_pDivision->m_battalions.GetHeadPosition(); bp; ++place) {
        CBattalion* b = m_pDivision->m_battalions.GetBattalion(bp);
        int rowY = kFirstRowY + kSelectRowPitch * place;
        CPerson* commander = b->m_general;
        // The first battalion is the general's own, and his portrait is already the large one, so
        // only later commanders get a portrait at x 76.
        if (commander && place > 0) {
            int id = kPortraitBase + commander->id;
            CSprite* s = m_sprites.Find(id);
            if (!s) s = AddSprite(PortraitFile(m_strPortraits, commander->text3), TRUE, id, 1, 1);
            if (s) AddIcon(s, 76, rowY, id, TRUE, 0, CRect(0, 0, 0, 0));
        }
        if (commander) ShowCommanderFigures(*commander, place, 146, rowY + 1);
        // Only the first four battalions get a row of men, one for each kRowTops entry.
        if (place >= 4) continue;
        RowLook look = LookOfArm(b->GetBattType());
        // The first row is led by the general's sprite 8, and the others by their arm's captain.
        int leader = place == 0 ? 8 : look.leaderSprite;
        int x = 155, index = 0;
        for (POSITION up = b->m_units.GetHeadPosition(); up; ++index) {
            b->m_units.GetNext(up);
            CSprite* s = m_sprites.Find(index == 0 ? leader : look.unitSprite);
            if (!s) continue;
            // Icon ids are (place + 10) × 10 + index, so the third man of place 2 is 122.
            AddIcon(s, x, kRowTops[place], (place + 10) * 10 + index, TRUE, 0, CRect(0, 0, 0, 0));
            x += s->GetWidth() + look.spacing;
        }
    }
}

// Seven figures: the sort key capped at 99, four abilities, the merit score and the losses. Each
// becomes a space, a colon, the number and a space, padded to kFigureWidth; a longer field is kept
// whole and shifts the later fields right.
std::vector<std::string> CDivisionSelectDlg::CommanderFigureFields(const CPerson& commander) {
    const int figures[kFigureCount] = {
        std::min<int>(commander.sortKey, 99),        commander.GetAbilityValue(kInfantry),
        commander.GetAbilityValue(kCavalry),         commander.GetAbilityValue(kArchers),
        commander.GetAbilityValue(kRifles),          commander.record.GetMeritScore(),
        commander.record.GetLosses(),
    };
    std::vector<std::string> fields;
    for (int value : figures) {
        std::string field = " :" + std::to_string(value) + " ";
        if (field.size() < size_t(kFigureWidth)) field.resize(kFigureWidth, ' ');
        fields.push_back(field);
    }
    return fields;
}

// The name is padded to kNameWidth but never cut, then comes a line break, with all the fields on
// the second line.
std::string CDivisionSelectDlg::CommanderFigures(const CPerson& commander) {
    std::string name = commander.GetFullName().GetString();
    if (name.size() < size_t(kNameWidth)) name.resize(kNameWidth, ' ');
    std::string text = name + "\n";
    for (const std::string& field : CommanderFigureFields(commander)) text += field;
    return text;
}

void CDivisionSelectDlg::ShowCommanderFigures(const CPerson& commander, int place, int x, int y) {
    // The text is drawn over the composed picture (DrawFigureTexts).
    m_figureTexts.emplace_back(CPoint(x, y), CommanderFigures(commander));
    // Each figure's symbol stands on its " :", at the start of its field on
    // the second line.
    CSprite* symbols = m_sprites.Find(kPersonSymbolsId);
    if (!symbols) return;
    // Letters shrink with the scale but keep their cells.
    const int lw = GetLetterWidth(), lh = GetLetterHeight();
    // column counts letters along the second line, so each symbol lands where its field begins,
    // even when a field outgrew kFigureWidth.
    int column = 0;
    const std::vector<std::string> fields = CommanderFigureFields(commander);
    for (int i = 0; i < kFigureCount; ++i) {
        // Ids are kFigureIconBase + kFigureCount × place + i; any earlier icon with the same id is
        // removed first, so drawing a place again replaces its symbols.
        const int id = kFigureIconBase + kFigureCount * place + i;
        m_icons.RemoveById(id, TRUE);
        // Set on the second line at column × letter width and centred in the line's height; a
        // 6-letter field puts the next symbol 6 letter cells further right.
        CIcon* icon =
            AddIcon(symbols, x + lw * column, y + lh + (lh - symbols->GetHeight()) / 2, id, FALSE, 0, CRect(0, 0, 0, 0));
        icon->m_nPhaseColumn = 0;
        // The sheet row is the figure's index, which ShowHint reuses to pick the matching hint.
        icon->m_nPhaseRow = i;
        column += int(fields[size_t(i)].size());
    }
}

// A press on no button first tries a figure's hint; failing that, a press inside the window arms a
// drag. Arm buttons act at once, while OK and Cancel wait for the release.
void CDivisionSelectDlg::OnLButtonDown(UINT, CPoint point) {
    int id = m_buttons.HitTestId(point.x, point.y, TRUE);
    if (id == 0 && ShowHint(point)) return;
    if (id == 0) {
        CRect client;
        GetClientRect(&client);
        if (client.PtInRect(point)) {
            m_dragArmed = 1;
            m_dragMoved = 0;
            m_press = point;
        }
        return;
    }
    int previous = m_nPressed;
    PressButton(id);
    if (!m_pGeneral) return;
    int arm = m_pGeneral->state;
    switch (id) {
    case 3:
        if (arm == kCavalry) break;
        if (m_pGeneral->PassesCheck(kCavalry, 0.7, 1)) {
            SetArm(kCavalry);
        } else {
            // When he cannot field cavalry, a message box says so and button 3 is raised again;
            // m_nPressed is cleared first, so re-pressing the previous button does not redraw 3 a
            // second time.
            CPopupMessageDlg popup(m_strPictures, kNotEnoughHorses, "", nullptr, "", m_nColourDepth, nullptr, nullptr,
                                   TRUE, 5, -1, m_nTimerEvent + 1);
            popup.Show();
            popup.DoModal();
            DrawButton(3, TRUE, TRUE);
            m_nPressed = -1;
            if (previous > 0) PressButton(previous);
        }
        break;
    case 4:
        if (arm != kInfantry) SetArm(kInfantry);
        break;
    case 5:
        if (arm != kSpears) SetArm(kSpears);
        break;
    case 6:
        if (arm == kRifles) break;
        // Button 6 gives rifles when he passes their check, else archers.
        if (m_pGeneral->PassesCheck(kRifles, 0.7, 1)) SetArm(kRifles);
        else if (arm != kArchers) SetArm(kArchers);
        break;
    default: break;
    }
}

// The press counts as a drag only once the mouse is 4 pixels away on either axis; the window moves
// on release, not while the mouse moves.
void CDivisionSelectDlg::OnMouseMove(UINT, CPoint point) {
    if (m_dragArmed && (std::abs(point.x - m_press.x) >= kDragThreshold ||
                        std::abs(point.y - m_press.y) >= kDragThreshold))
        m_dragMoved = 1;
}

void CDivisionSelectDlg::OnLButtonUp(UINT, CPoint point) {
    if (m_dragArmed) {
        if (m_dragMoved) {
            // The pressed spot follows the mouse; the window stays on the
            // screen.
            CRect r;
            GetWindowRect(&r);
            // The release point on the screen is the window's corner plus the client point, and
            // the new corner puts the pressed point under it. Pressing at (100, 50) in a window at
            // (200, 100) and releasing at (140, 70) moves it to (240, 120), kept within the
            // screen.
            CPoint release(r.left + point.x, r.top + point.y);
            int w = r.Width(), h = r.Height();
            int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
            int left = std::clamp(int(release.x - m_press.x), 0, std::max(0, sw - w));
            int top = std::clamp(int(release.y - m_press.y), 0, std::max(0, sh - h));
            MoveWindow(left, top, w, h, TRUE);
        }
        m_dragArmed = m_dragMoved = 0;
        // (-1000, -1000) stands for no press.
        m_press = CPoint(-1000, -1000);
        return;
    }
    // Without a drag, a release acts on the last pressed button: 1 ends with OK, 2 with Cancel,
    // and anything else only hides the hint.
    if (m_nPressed == 1) {
        EndDialog(kOK);
    } else if (m_nPressed == 2) {
        DrawButton(2, TRUE, TRUE);
        EndDialog(kCancel);
    } else {
        HideHint();
    }
}

// Only the figure symbol icons are hit-tested. The hint's sheet row is the symbol's, so each
// figure has its own hint, kept wholly inside the client area and drawn above the buttons. Returns
// true when a hint was shown.
bool CDivisionSelectDlg::ShowHint(CPoint point) {
    HideHint();
    CSprite* hints = m_sprites.Find(kPersonHintsId);
    if (!hints) return false;
    for (POSITION pos = m_icons.GetHeadPosition(); pos;) {
        auto* symbol = static_cast<CIcon*>(m_icons.GetNext(pos));
        if (symbol->m_nId < kFigureIconBase || symbol->m_nId >= kFigureIconBase + 4 * kFigureCount) continue;
        if (!symbol->GetRect().PtInRect(point)) continue;
        // The hint stands at the point, kept inside the window.
        CRect client;
        GetClientRect(&client);
        const int x = std::clamp(int(point.x), 0, std::max(0, int(client.Width()) - hints->GetWidth()));
        const int y = std::clamp(int(point.y), 0, std::max(0, int(client.Height()) - hints->GetHeight()));
        CIcon* hint = AddIcon(hints, x, y, kHintIconId, FALSE, 0, CRect(0, 0, 0, 0));
        hint->m_nPhaseColumn = 0;
        hint->m_nPhaseRow = symbol->m_nPhaseRow;
        hint->SetDepth(kButtonDepth + 1, TRUE);
        m_hint = CPoint(x, y);
        ComposeRect(nullptr, &m_icons);
        DrawFigureTexts();
        for (int b = 1; b <= 6; ++b) DrawButton(b, b != m_nPressed, FALSE);
        PaintRect(nullptr);
        return true;
    }
    return false;
}

void CDivisionSelectDlg::HideHint() {
    // -1000 in m_hint means no hint is up.
    if (m_hint.x == -1000) return;
    m_icons.RemoveById(kHintIconId, TRUE);
    m_hint = CPoint(-1000, -1000);
    ComposeRect(nullptr, &m_icons);
    DrawFigureTexts();
    for (int b = 1; b <= 6; ++b) DrawButton(b, b != m_nPressed, FALSE);
    PaintRect(nullptr);
}
