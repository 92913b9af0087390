/*
 * Runs three player dialogs. CNewPlayerDlg takes a name typed after a fixed prefix and a clan from
 * the clan buttons; CDualPlayerDlg reuses it without typing, with a clan already pressed.
 * CPlayerRosterDlg lists ten places, each a bar with a clan logo and a Delete or New button
 * sharing one spot. New opens a CNewPlayerDlg with the roster's folders and colour depth and
 * stores its name and clan. OK and Cancel act when released over the same button; clan, place,
 * Delete and New buttons act on the press.
 */
#include "ui/PlayerDlgs.h"

#include <cstring>

#include "Animate/LetterSet.h"
#include "Animate/PlayerPictureNames.h"
#include "core/GameTables.h"
#include "core/Random.h"
#include "platform/win/Win.h"

namespace {
// The new player dialog treats ids 3..10 as clan buttons (clan number plus 2); the roster adds 30
// to the clan ids.
constexpr int kPlayerOk = 1, kPlayerCancel = 2;
constexpr int kClanRowY = 60, kOkRowY = 110;
constexpr DWORD kCaretColour = 0xE0DD00;
// The roster's places.
constexpr int kPlaces = 10, kBarX = 5, kBarTop = 5, kPlaceStep = 44, kPlaceButtonX = 359, kPlaceButtonTop = 20;
constexpr int kNameDx = 46, kNameDy = 15;
constexpr int kRosterClanY = 455, kRosterOkY = 480;
constexpr const char* kEmptyPlace = "    - - - Empty - - - ";
constexpr const char* kPlayerExtension = ".giz";

// Letters, digits and the listed marks, space included, may be typed; the range test keeps strchr
// off 0, which it would match at the string's end, and off values above ASCII.
bool IsNameCharacter(int c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c > 0 && c < 128 && std::strchr("/.,;:'*\"?!% -()[]\\@", c) != nullptr;
}
}  // namespace

// ------------------------------------------------------------ new player

CNewPlayerDlg::CNewPlayerDlg(CWnd* parent) : CGameDialog(167, parent) {}

BOOL CNewPlayerDlg::OnInitDialog() {
    LoadLetterSet();
    for (const PlayerClanButton& b : kPlayerClanButtons) AddCommandButton(b.id, b.picture, b.x, kClanRowY, TRUE);
    AddCommandButton(kPlayerOk, "Cmb OK Med", m_nOkX, kOkRowY, TRUE);
    AddCommandButton(kPlayerCancel, "Cmb Cancel Med", m_nCancelX, kOkRowY, TRUE);
    m_buttons.LoadAll(m_strButtonFolder, m_nColourDepth, nullptr);
    CGameDialog::OnInitDialog();
    // No clan button starts pressed.
    m_nPressedButton = -1;
    // A given name is shown after the prefix and counts as typed, so OK keeps it.
    if (!InitialName.IsEmpty()) {
        Line = Prefix + InitialName;
        NameTyped = 1;
    }
    // The line holds the background's width in letters less two: 320 pixels of 10-pixel letters
    // give 30 characters.
    if (GetLetterWidth() > 0 && !m_background.IsEmpty()) MaxChars = m_background.PictureWidth() / GetLetterWidth() - 2;
    DrawLine(Line);
    return TRUE;
}

// Composes the area the old line and caret took, draws the new line, then paints the union of
// both, so a shortened line leaves nothing behind.
void CNewPlayerDlg::DrawLine(const CString& oldLine) {
    if (!GetSurface() || !GetLetterSet()) return;
    // The old extent and one letter more (where the caret stood).
    CRect old = LetterTextRect(oldLine, TextX, TextY);
    old.right += GetLetterWidth();
    ComposeRect(&old, &m_icons);
    // A dialog that takes no key shows no line to type into: its name, when
    // it was given one, without a caret, and nothing otherwise.
    if (m_bKeys || NameTyped) DrawLetterText(Line, TextX, TextY);
    else if (!BandTitle.IsEmpty()) DrawLetterText(BandTitle, TextX, TextY);
    if (m_bKeys) {
        // The caret is a filled block one letter wide after the last character.
        int caretX = TextX + Line.GetLength() * GetLetterWidth();
        FillSurfaceRect(caretX, TextY, caretX + GetLetterWidth(), TextY + GetLetterHeight(), kCaretColour);
    }
    CRect now = LetterTextRect(Line, TextX, TextY);
    now.right += GetLetterWidth();
    old |= now;
    PaintRect(&old);
}

BOOL CNewPlayerDlg::PreTranslateMessage(MSG*) {
    // Every key reaches the dialog's own handler (Enter and Escape too).
    return FALSE;
}

void CNewPlayerDlg::OnKeyDown(UINT ch, UINT, UINT) {
    if (ch == VK_SHIFT) ShiftDown = 1;
    if (m_bKeys) TypeKey(ch);
}

void CNewPlayerDlg::OnKeyUp(UINT ch, UINT, UINT) {
    if (ch == VK_SHIFT) ShiftDown = 0;
}

void CNewPlayerDlg::TypeKey(UINT key) {
    // Keys that give no character are ignored.
    int c = KeyToChar(int(key), ShiftDown != 0);
    if (c <= 0) return;
    CString old = Line;
    if (IsNameCharacter(c)) {
        // Characters past MaxChars are dropped; a blank alone does not mark the name typed.
        if (Line.GetLength() < MaxChars) {
            Line += char(c);
            if (c != ' ') NameTyped = 1;
        }
    } else if (c == 8) {
        // Backspace never removes the prefix; reaching it marks the name untyped, so OK picks a
        // random name.
        if (Line.GetLength() > PrefixLength) Line = Line.Left(Line.GetLength() - 1);
        if (Line.GetLength() <= PrefixLength) NameTyped = 0;
    } else if (c == 13) {
        OnOK();
        return;
    } else if (c == 27) {
        OnCancel();
        return;
    }
    DrawLine(old);
}

CString CNewPlayerDlg::NameForOk() const {
    // The line after the prefix, blanks kept; an untyped line or one of only blanks gives a random
    // default name.
    if (NameTyped) {
        // A line of blanks names nobody.
        CString name = Line.Mid(PrefixLength);
        CString trimmed = name;
        trimmed.TrimLeft();
        trimmed.TrimRight();
        if (!trimmed.IsEmpty()) return name;
    }
    return GetRandomDefaultName();
}

void CNewPlayerDlg::OnOK() {
    // With no clan the dialog stays open.
    if (!ClanChosen) {
        AfxMessageBox("Please Select A Clan For This Player");
        return;
    }
    ResultName = NameForOk();
    EndDialog(IDOK);
}

void CNewPlayerDlg::OnLButtonDown(UINT, CPoint point) {
    int id = m_buttons.HitTestId(point.x, point.y, FALSE);
    if (id == 0) return;
    // Clan buttons act like radio buttons: pressing another releases the one held. OK and Cancel
    // leave the clan pressed.
    if (id != kPlayerOk && id != kPlayerCancel && m_nPressedButton > 0 && m_nPressedButton != id)
        DrawButton(m_nPressedButton, TRUE, TRUE);
    // Pressing the held clan again does nothing.
    if (id == m_nPressedButton) return;
    DrawButton(id, FALSE, TRUE);
    if (id >= 3 && id <= 10) {
        ClanChosen = 1;
        Clan = id - 2;
        m_nPressedButton = id;
    } else {
        // Remembered so the release can check it is over the same button.
        m_nSpare = id;  // OK or Cancel, pressed over the clan kept down
    }
}

void CNewPlayerDlg::OnLButtonUp(UINT, CPoint point) {
    int pressed = m_nSpare;
    // OK or Cancel act only when released over the same button; otherwise they are just drawn up.
    if (pressed != kPlayerOk && pressed != kPlayerCancel) return;
    m_nSpare = -1;
    DrawButton(pressed, TRUE, TRUE);
    if (m_buttons.HitTestId(point.x, point.y, FALSE) != pressed) return;
    if (pressed == kPlayerOk) OnOK();
    else OnCancel();
}

// ----------------------------------------------------------- dual player

CDualPlayerDlg::CDualPlayerDlg(CWnd* parent) : CNewPlayerDlg(parent) {
    // Clan 1 is chosen from the start, so OK never asks for a clan.
    Clan = 1;
    ClanChosen = 1;
    m_nOkX = 90;
    m_nCancelX = 250;
    m_bKeys = false;
    // The random battle's dialog: its band says what it is for.
    BandTitle = "Random battle";
}

BOOL CDualPlayerDlg::OnInitDialog() {
    CNewPlayerDlg::OnInitDialog();
    // The clan the caller gave stands pressed (clan 1 unless told).
    int id = (Clan >= 1 && Clan <= 8 ? Clan : 1) + 2;
    Clan = id - 2;
    DrawButton(id, FALSE, TRUE);
    m_nPressedButton = id;
    return TRUE;
}

// ---------------------------------------------------------------- roster

CPlayerRosterDlg::CPlayerRosterDlg(CWnd* parent) : CGameDialog(166, parent) {}

BOOL CPlayerRosterDlg::OnInitDialog() {
    LoadLetterSet();
    for (int i = 0; i < kPlaces; ++i) {
        AddCommandButton(3 + i, kPlayerBar, kBarX, kBarTop + kPlaceStep * i, TRUE);
        AddCommandButton(13 + i, kPlayerDelete, kPlaceButtonX, kPlaceButtonTop + kPlaceStep * i, FALSE);
        AddCommandButton(23 + i, kPlayerNew, kPlaceButtonX, kPlaceButtonTop + kPlaceStep * i, TRUE);
    }
    // Roster clan buttons start disabled.
    for (int k = 0; k < 8; ++k)
        AddCommandButton(kPlayerClanButtons[k].id + 30, kPlayerClanButtons[k].picture, kRosterClanX[k], kRosterClanY,
                         FALSE);
    AddCommandButton(kPlayerOk, "Cmb OK Med", 50, kRosterOkY, TRUE);
    AddCommandButton(kPlayerCancel, "Cmb Cancel Med", 200, kRosterOkY, TRUE);
    m_buttons.LoadAll(m_strButtonFolder, m_nColourDepth, nullptr);
    // One sprite of eight phases, one column per clan; m_pLogos stays null if it fails to load or
    // is not a phased sprite.
    CSprite* logos = AddSprite(m_strPictureFolder + kClanLogos + kPlayerExtension, FALSE, 1, 1, 8);
    m_pLogos = logos ? DYNAMIC_DOWNCAST(CPhasedSprite, logos) : nullptr;
    CGameDialog::OnInitDialog();
    m_nPressedButton = -1;
    // The Selected set by the creator is drawn pressed from the start.
    for (int i = 0; i < kPlaces; ++i) DrawPlace(i, i == Selected);
    PaintRect(nullptr);
    return TRUE;
}

CString CPlayerRosterDlg::PlaceText(int i) const {
    const CString& name = Players[i].Name;
    if (name.IsEmpty()) return kEmptyPlace;
    // A zero letter width counts as 1 to keep the division defined.
    int letter = GetLetterWidth() > 0 ? GetLetterWidth() : 1;
    // The room is the bar's width after the logo in letters less one; with 8-pixel letters a bar
    // of width B holds (B - 56) / 8 - 1 characters.
    int room = (kPlayerBarWidth - kNameDx - 10) / letter - 1;
    return name.GetLength() > room ? name.Left(room) : name;
}

void CPlayerRosterDlg::DrawPlace(int i, bool selected) {
    if (i < 0 || i >= kPlaces) return;
    bool named = !Players[i].Name.IsEmpty();
    if (CCommandButton* del = m_buttons.FindById(13 + i)) del->m_bEnabled = named;
    if (CCommandButton* add = m_buttons.FindById(23 + i)) add->m_bEnabled = !named;
    // Delete and New share their place: the hidden one first, so that
    // clearing its place does not wipe the one shown.
    DrawButton(named ? 23 + i : 13 + i, TRUE, TRUE);
    DrawButton(named ? 13 + i : 23 + i, TRUE, TRUE);
    // Only a named place can be drawn selected; its bar is drawn down and its contents move one
    // pixel right and down.
    bool down = named && selected;
    const CRect* bar = DrawButton(3 + i, down ? FALSE : TRUE, FALSE);
    CRect place = *bar;
    int shift = down ? 1 : 0;
    const int x = kBarX + shift, y = kBarTop + kPlaceStep * i + shift;
    // Column clan - 1 of the logos, centred down the bar.
    if (named && m_pLogos && GetSurface() && Players[i].Clan >= 1 && Players[i].Clan <= 8) {
        m_pLogos->SetRow(0);
        m_pLogos->SetColumn(Players[i].Clan - 1);
        m_pLogos->Move(x + 2, y + (kPlayerBarHeight - kClanLogoSize) / 2, FALSE);
        m_pLogos->Draw(GetSurface(), nullptr, 1.0);
    }
    DrawLetterText(PlaceText(i), x + kNameDx, y + kNameDy);
    PaintRect(&place);
}

void CPlayerRosterDlg::Select(int i) {
    int old = Selected;
    // Cleared first so the old place redraws as unselected; an empty place or -1 leaves nothing
    // selected.
    Selected = -1;
    if (old >= 0) DrawPlace(old, false);
    if (i >= 0 && !Players[i].Name.IsEmpty()) {
        Selected = i;
        DrawPlace(i, true);
    }
}

void CPlayerRosterDlg::DeletePlace(int i) {
    // Delete stays down during the question; No is the default answer.
    DrawButton(13 + i, FALSE, TRUE);
    if (AfxMessageBox("Are you sure you want to delete this player?", MB_YESNO | MB_DEFBUTTON2) != IDYES) {
        DrawButton(13 + i, TRUE, TRUE);
        return;
    }
    Players[i].Reset();
    if (Selected == i) Selected = -1;
    DrawPlace(i, false);
}

void CPlayerRosterDlg::NewPlace(int i) {
    DrawButton(23 + i, FALSE, TRUE);
    // The child takes this dialog's folders and colour depth; a missing background or any answer
    // but OK leaves the place empty and releases New.
    CNewPlayerDlg dlg(this);
    dlg.m_strPictureFolder = m_strPictureFolder;
    dlg.m_strButtonFolder = m_strButtonFolder;
    dlg.m_nColourDepth = m_nColourDepth;
    dlg.SetInitialName(NewPlayerName);
    if (!dlg.LoadBackground(m_strPictureFolder + kPlayerInputBackground + kPlayerExtension, FALSE)) {
        DrawButton(23 + i, TRUE, TRUE);
        return;
    }
    if (dlg.DoModal() != IDOK) {
        DrawButton(23 + i, TRUE, TRUE);
        return;
    }
    Players[i].Name = dlg.ResultName;
    Players[i].Clan = dlg.Clan;
    // The remembered name is offered only once.
    NewPlayerName.Empty();
    Select(i);
}

BOOL CPlayerRosterDlg::PreTranslateMessage(MSG*) {
    // Enter and Escape arrive as characters (OnChar).
    return FALSE;
}

void CPlayerRosterDlg::OnChar(UINT ch, UINT, UINT) {
    // Enter does nothing until a player is selected.
    if (ch == VK_RETURN && Selected >= 0) OnOK();
    else if (ch == VK_ESCAPE) OnCancel();
}

void CPlayerRosterDlg::OnOK() {
    if (Selected < 0) {
        AfxMessageBox("You have to select a player.");
        return;
    }
    EndDialog(IDOK);
}

void CPlayerRosterDlg::OnLButtonDown(UINT, CPoint point) {
    int id = m_buttons.HitTestId(point.x, point.y, FALSE);
    // A press outside any button releases a held OK or Cancel.
    if (id == 0) {
        if (m_nPressedButton > 0) DrawButton(m_nPressedButton, TRUE, TRUE);
        m_nPressedButton = -1;
        return;
    }
    if (id >= 3 && id <= 12) {
        int i = id - 3;
        // Pressing an empty place's bar clears the selection.
        Select(Players[i].Name.IsEmpty() ? -1 : i);
    } else if (id >= 13 && id <= 22) {
        DeletePlace(id - 13);
    } else if (id >= 23 && id <= 32) {
        NewPlace(id - 23);
    } else if (id == kPlayerOk || id == kPlayerCancel) {
        DrawButton(id, FALSE, TRUE);
        m_nPressedButton = id;
    }
}

void CPlayerRosterDlg::OnLButtonUp(UINT, CPoint point) {
    int pressed = m_nPressedButton;
    if (pressed != kPlayerOk && pressed != kPlayerCancel) return;
    m_nPressedButton = -1;
    DrawButton(pressed, TRUE, TRUE);
    if (m_buttons.HitTestId(point.x, point.y, FALSE) != pressed) return;
    if (pressed == kPlayerOk) OnOK();
    else OnCancel();
}
