// CLoadGameDlg: the main menu's choice of a saved campaign. Six slots, the
// autosave and the five saves of the options dialog, each showing what its
// file's header says (the year, the stage's title and the time of saving)
// or "Empty"; a slot with a file can be chosen, and OK hands it back.
//
// The dialog only reads the twelve bytes of each file's header; loading
// the chosen game is the creator's. Its result is 1 with `ResultSlot` set
// (0 the autosave, 1..5 the saves) or 2 when cancelled.
#pragma once

#include "Animate/GameDialog.h"

class CLoadGameDlg : public CGameDialog {
public:
    enum : int { kLoad = 1, kCancelled = 2 };
    enum : int { kSlots = 6, kOkButton = 7, kCancelButton = 8 };

    // `savedDataFolder` ends with a separator. The slots' files are looked
    // for at once.
    CLoadGameDlg(const char* picturesFolder, const char* savedDataFolder, int colourDepth, CWnd* parent);

    // The background, the eight buttons and the letter set; FALSE when the
    // background cannot be read (the dialog then must not be run).
    BOOL InitButtons();
    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnOK() override {}
    void OnCancel() override { EndDialog(kCancelled); }

    // Slot n (1..6): its file's name in the saved-data folder, or "Empty".
    const CString& GetSlotFile(int slot) const { return m_slotFiles[slot - 1]; }
    // The text slot n shows.
    CString GetSlotText(int slot) const;
    // Where slot n's button stands.
    static CRect SlotRect(int slot);
    // A slot's text with each line cut to what fits inside the slot from
    // 10 pixels in, in letters `letterWidth` wide (the save page's slots
    // are the same).
    static CString FitSlotText(const CString& text, int letterWidth);
    int GetSelectedSlot() const { return m_nSelectedSlot; }

    int ResultSlot = -1;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    // A quick second click is a click like the first.
    void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnSetFocus(CWnd* oldWnd) override;

private:
    void DrawSlot(int slot, BOOL up);
    // The button under `point` (0 for none).
    int HitButton(CPoint point) const;
    // The whole dialog composed and shown.
    void Redraw();

    CString m_strSavedData;
    CString m_slotFiles[kSlots];
    int m_nSelectedSlot = -1;
    BYTE m_okPressed = 0, m_cancelPressed = 0;
};
