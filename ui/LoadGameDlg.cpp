/*
 * Runs the load-campaign screen. The constructor records which of the six slot files exist, and
 * InitButtons must then load the background, the slot, OK and Cancel buttons and the letter set
 * before the dialog runs. Redraw composes everything from the background up, asking GetSlotText
 * and FitSlotText for each slot's words, and it runs after every press and release. A press
 * selects or lets go of a slot, or arms OK or Cancel. A release on that same button ends the
 * dialog, OK only when a slot is chosen, and leaves the slot's index in ResultSlot.
 */
#include "ui/LoadGameDlg.h"

#include <strings.h>

#include <algorithm>
#include <string>

#include "Animate/DialogPictureNames.h"
#include "Animate/LetterSet.h"
#include "platform/afx/File.h"
#include "platform/win/Win.h"
#include "world/SaveGameInfo.h"

namespace {
const char* const kLoadExtension = ".giz";
const char* const kLoadBackground = "Bkgnd Load Campaign";
const int kLoadSlotLeft = 146, kLoadSlotWidth = kSaveSlotWidth, kLoadSlotHeight = kSaveSlotHeight;
// There is one top per slot, indexed by the slot number minus one; SlotRect and InitButtons both
// read it, so the buttons and the text boxes line up.
const int kLoadSlotTops[CLoadGameDlg::kSlots] = {68, 127, 189, 253, 315, 377};
const int kLoadButtonTop = 434;

bool IsText(const CString& text, const char* word) { return strcasecmp(text.GetString(), word) == 0; }
}  // namespace

CLoadGameDlg::CLoadGameDlg(const char* picturesFolder, const char* savedDataFolder, int colourDepth, CWnd* parent)
    : CGameDialog(165, parent), m_strSavedData(savedDataFolder) {
    m_strPictureFolder = picturesFolder;
    m_strButtonFolder = CString(picturesFolder) + "cmb\\";
    m_nColourDepth = colourDepth;
    m_strBackgroundName = m_strPictureFolder + kLoadBackground + kLoadExtension;
    // Slot 1 is always the autosave; slot n from 2 on maps to "Saved Game n-1.sav", so slot 6
    // looks for "Saved Game 5.sav".
    for (int n = 1; n <= kSlots; ++n) {
        CString name;
        if (n == 1) name = "Autosave.sav";
        else name.Format("Saved Game %d.sav", n - 1);
        // Whatever stands in a slot's place can be chosen: one that is no
        // saved game reads "Damaged", and loading it says why.
        m_slotFiles[n - 1] = CFile::Exists(m_strSavedData + name) ? name : CString("Empty");
    }
}

CRect CLoadGameDlg::SlotRect(int slot) {
    // A slot outside 1..6 gets slot 1's top instead of an index past the table.
    const int top = kLoadSlotTops[(slot >= 1 && slot <= kSlots ? slot : 1) - 1];
    return CRect(kLoadSlotLeft, top, kLoadSlotLeft + kLoadSlotWidth, top + kLoadSlotHeight);
}

CString CLoadGameDlg::FitSlotText(const CString& text, int letterWidth) {
    // This is the number of letters that fit across the slot less 10 pixels on each side; a width
    // of 0 or less counts as 1, so the division cannot fail.
    const int room = (kLoadSlotWidth - 20) / std::max(1, letterWidth);
    std::string fitted, line;
    // Each line is cut on its own and the line breaks are kept: with room 3, "AB\nCDEF" becomes
    // "AB\nCDE".
    auto flush = [&] { fitted += line.substr(0, size_t(room)); };
    for (char c : std::string(text.GetString())) {
        if (c == '\n') {
            flush();
            fitted += c;
            line.clear();
        } else {
            line += c;
        }
    }
    flush();
    return CString(fitted.c_str());
}

CString CLoadGameDlg::GetSlotText(int slot) const {
    if (slot < 1 || slot > kSlots) return CString();
    const CString path = m_strSavedData + (slot == 1 ? CString("Autosave.sav") : m_slotFiles[slot - 1]);
    // The autosave is looked up by its fixed name on every call, so one written after construction
    // still shows; a path that Exists accepts but IsFile rejects reads "Damaged".
    if (slot == 1) return CFile::IsFile(path) ? "Autosave" : CFile::Exists(path) ? "Damaged" : "Empty";
    if (IsText(m_slotFiles[slot - 1], "Empty")) return "Empty";
    // Slots 2..6 rely on the existence test made at construction; their words come from the file's
    // header.
    return CSaveGameInfo::DescribeFile(path);
}

BOOL CLoadGameDlg::InitButtons() {
    if (!LoadBackground(m_strBackgroundName, FALSE)) return FALSE;
    // Slot button pictures are named by the slot-button prefix plus a digit one below the slot
    // number, 0..5.
    for (int n = 1; n <= kSlots; ++n)
        AddCommandButton(n, (kSaveSlotButton + std::to_string(n - 1)).c_str(), kLoadSlotLeft, kLoadSlotTops[n - 1],
                TRUE);
    // OK and Cancel a little below the last slot's well, not touching it.
    AddCommandButton(kOkButton, "Cmb OK Med", 153, kLoadButtonTop, TRUE);
    AddCommandButton(kCancelButton, "Cmb Cancel Med", 330, kLoadButtonTop, TRUE);
    m_buttons.LoadAll(m_strButtonFolder, m_nColourDepth, nullptr);
    LoadLetterSet();
    return TRUE;
}

BOOL CLoadGameDlg::OnInitDialog() {
    CGameDialog::OnInitDialog();
    // Nothing outside ends this dialog: its timer is not needed.
    if (m_nTimer) {
        KillTimer(m_nTimerEvent);
        m_nTimer = 0;
    }
    Redraw();
    return TRUE;
}

BOOL CLoadGameDlg::DestroyWindow() {
    // This gives back the capture taken in OnSetFocus before the window goes away.
    if (GetCapture() == this) ReleaseCapture();
    return CGameDialog::DestroyWindow();
}

void CLoadGameDlg::OnSetFocus(CWnd* oldWnd) {
    CGameDialog::OnSetFocus(oldWnd);
    // With the mouse captured, clicks outside the dialog arrive here too; HitButton then finds no
    // button, and the press drops the selection.
    SetCapture();
    ::SetCursor(LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW)));
}

void CLoadGameDlg::DrawSlot(int slot, BOOL up) {
    if (!GetSurface()) return;
    if (CCommandButton* b = m_buttons.FindById(slot)) b->Draw(GetSurface(), up);
    const CRect r = SlotRect(slot);
    const CString text = FitSlotText(GetSlotText(slot), GetLetterWidth());
    // The test is on the fitted text: "Empty" is drawn at 0.6 scale, and both it and "Autosave"
    // sit on one row near the top, while save descriptions start lower, at the save page's text
    // row.
    if (IsText(text, "Empty")) DrawLetterText(text, r.left + 10, r.top + 12, nullptr, 0.6);
    else if (IsText(text, "Autosave")) DrawLetterText(text, r.left + 10, r.top + 12, nullptr, 1.0);
    else DrawLetterText(text, r.left + 10, r.top + kSaveSlotTextTop, nullptr, 1.0);
}

void CLoadGameDlg::Redraw() {
    if (!GetSurface()) return;
    ComposeRect(nullptr, &m_icons);
    for (int n = 1; n <= kSlots; ++n) DrawSlot(n, m_nSelectedSlot != n);
    // OK and Cancel are drawn after the slots so they lie on top, and each shows pressed while a
    // press on it is held.
    if (CCommandButton* ok = m_buttons.FindById(kOkButton)) ok->Draw(GetSurface(), !m_okPressed);
    if (CCommandButton* cancel = m_buttons.FindById(kCancelButton)) cancel->Draw(GetSurface(), !m_cancelPressed);
    PaintRect(nullptr);
}

int CLoadGameDlg::HitButton(CPoint point) const {
    // OK and Cancel first, as they are drawn last.
    for (int id : {int(kOkButton), int(kCancelButton)}) {
        const CCommandButton* b = m_buttons.FindById(id);
        if (b && b->HitTest(point.x, point.y, TRUE, TRUE)) return id;
    }
    // Slot buttons come from the list's own hit test, where 0 means no button.
    return m_buttons.HitTestId(point.x, point.y, TRUE);
}

void CLoadGameDlg::OnLButtonDown(UINT, CPoint point) {
    const int id = HitButton(point);
    if (id >= 1 && id <= kSlots) {
        // A slot without a file cannot be chosen; the chosen one clicked
        // again is let go.
        if (id == m_nSelectedSlot || IsText(m_slotFiles[id - 1], "Empty")) m_nSelectedSlot = -1;
        else m_nSelectedSlot = id;
    } else if (id == kOkButton) {
        m_okPressed = 1;
    } else if (id == kCancelButton) {
        m_cancelPressed = 1;
    } else {
        // A click on no button, including one outside the dialog, drops the selection.
        m_nSelectedSlot = -1;
    }
    Redraw();
}

void CLoadGameDlg::OnLButtonUp(UINT, CPoint point) {
    const int id = HitButton(point);
    // OK or Cancel acts only when it was pressed and the release lands on it too; a release
    // elsewhere, or on the other button, just lifts it.
    const bool ok = m_okPressed && id == kOkButton;
    const bool cancel = m_cancelPressed && id == kCancelButton;
    m_okPressed = m_cancelPressed = 0;
    Redraw();
    if (cancel) {
        EndDialog(kCancelled);
    } else if (ok) {
        // With no slot chosen, a message box asks for one and the dialog stays open.
        if (m_nSelectedSlot < 1) {
            AfxMessageBox("Please select a game to load.");
            return;
        }
        // Slot 1 gives 0 (the autosave), and slot 6 gives 5.
        ResultSlot = m_nSelectedSlot - 1;
        EndDialog(kLoad);
    }
}
