// CDemoSelectDlg: the list of demos to watch. A scrolling list of the demos'
// description lines with its own scroll bar, keys and wheel; Delete removes
// the selected demo from disk (the kit's own demos stay, and a box says
// why); OK plays the selected one, Random leaves the choice to the caller
// (selection -1).
//
// The creator sets the folders, the background name and the demo folders,
// runs it and, on 1, reads Selected() (null after Random). 2 is Cancel.
#pragma once

#include <memory>
#include <vector>

#include "Animate/GameDialog.h"
#include "Animate/PhasedSprite.h"
#include "net/DemoList.h"

class CDemoSelectDlg : public CGameDialog {
public:
    enum : int { kRandom = 254, kOk = 1, kCancel = 2 };
    enum : UINT_PTR { kListTimer = 5 };

    explicit CDemoSelectDlg(CWnd* parent = nullptr);

    // The places of the buttons on the background's bottom row.
    void InitButtons();
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(kCancel); }

    // Reads the demo folders again; 1 when any demo was found.
    int RefreshList();
    // The chosen demo, or null (none chosen, or Random).
    const CDemoEntry* Selected() const;
    int VisibleRows() const;
    // The letters of a row that stand inside the list, clear of its frame,
    // in the rows' letters. Every row's label is fitted to them.
    int VisibleLetters() const;
    // The rows of the list and the thumb drawn over the background.
    void Redraw();

    std::vector<CString> Folders;  // the player's first, then the kit's
    std::vector<bool> Shipped;     // by folder: the kit's demos are never deleted
    std::vector<CDemoEntry> Entries;
    CString Title;  // drawn over the list when set
    int32_t TopRow = 0;
    int32_t SelectedRow = -1;
    // Up and Down each wait while the other is held.
    BYTE UpHeld = 0, DownHeld = 0;
    CRect UpArrow{521, 43, 546, 68};
    CRect DownArrow{521, 295, 546, 320};
    CRect ListArea{45, 46, 518, 320};
    CRect Track{521, 68, 546, 295};
    CRect Thumb;
    BYTE Dragging = 0;
    CPoint LastMouse{-1, -1};
    int32_t ArrowHeld = 0;  // -1 the up arrow, 1 the down arrow, while the button is down
    COLORREF SelectedFill = 0x5B92C8;
    COLORREF ThumbFill = 0x4A2D1D;
    int32_t LongestDescription = 0;
    int32_t HorizontalOffset = 0;
    int32_t TimerTicks = 0;

    // The letters a row is written in: small, so that a row of names and a
    // battlefield stands whole; the mixed-case twin of the set when the kit
    // has it, so that a file's name reads as the system spells it.
    struct CRowLetters {
        std::unique_ptr<CPhasedSprite> set;
        bool mixedCase = false;
        CString name;  // the picture loaded
    };
    CRowLetters RowLetters;       // gold on the list's dark well
    CRowLetters SelectedLetters;  // ink on the selected row's fill
    static constexpr const char* kRowLetters = "Letter Sets Small Light Gold";
    static constexpr const char* kSelectedRowLetters = "Letter Sets Small Sans Black";
    // Where the words of the row `row` (0 the top one shown) start.
    CPoint RowTextAt(int row) const;

protected:
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT ch, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnTimer(UINT_PTR id) override;

private:
    int MaxTop() const;
    void ComputeThumb();
    void PageUp();
    void PageDown();
    void Scroll(int rows);
    // The selection kept within the entries (else -1), the top within
    // 0..count - visible.
    void KeepInRange();
    void DeleteSelected();
    bool LoadRowLetters(const char* name, CRowLetters& letters);
};
