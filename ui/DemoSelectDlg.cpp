/*
 * Runs the demo picker: a modal list of the demos found in the player's and the kit's folders,
 * drawn row by row over a background picture in bitmap letter sets, with a scroll bar of two
 * arrows, a track and a thumb. TopRow and SelectedRow are the state every handler moves. Each
 * change is followed by KeepInRange or a clamp, then ComputeThumb, then Redraw, which recomposes
 * the whole surface. A 100 ms timer repeats a held arrow and rereads the folders every fifth tick.
 * DoDemoSelectPopup sets the folders and background, runs the dialog and turns its result into a
 * demo name or a request for a random one.
 */
#include "ui/DemoSelectDlg.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Animate/DialogPictureNames.h"
#include "Animate/LetterSet.h"
#include "core/Helpers.h"
#include "platform/afx/PathResolver.h"
#include "platform/win/Win.h"
#include "shell/OrvaneView.h"

namespace {
// Period of the list timer: a held scroll arrow moves one row per tick, and with kRefreshTicks the
// folders are reread every 500 ms.
constexpr UINT kListMs = 100;
// The list is read again every fifth tick of its timer.
constexpr int kRefreshTicks = 5;
// Wheel delta of one notch. Each whole step scrolls one row, and a smaller remainder is dropped.
constexpr int kWheelStep = 120;
// The buttons' row is placed this many pixels above the background's bottom edge.
constexpr int kButtonRowAbove = 39;

// The surface's pixel value of a colour.
DWORD PixelOf(COLORREF c) { return DWORD(GetBValue(c)) | (DWORD(GetGValue(c)) << 8) | (DWORD(GetRValue(c)) << 16); }
// A row's words start this far in from the list's left edge, clear of the
// frame drawn along it.
constexpr int kRowTextInset = 6;
}  // namespace

// Resource id 101 goes to the base dialog; the folders, background and letters are set by the
// caller and by OnInitDialog.
CDemoSelectDlg::CDemoSelectDlg(CWnd* parent) : CGameDialog(101, parent) {}

// Rows that fit the list at the dialog's line height, never fewer than one: a list 274 pixels high
// with 16-pixel lines shows 17.
int CDemoSelectDlg::VisibleRows() const { return std::max(1, ListArea.Height() / std::max(1, GetLetterHeight())); }

// Uses the wider cell of the two row sets, so a label fitted here fits in either. With 8-pixel
// cells, the 473-pixel list less two insets of 6 gives 461 / 8 = 57 letters.
int CDemoSelectDlg::VisibleLetters() const {
    int width = RowLetters.set ? RowLetters.set->GetWidth() : GetLetterWidth();
    if (SelectedLetters.set) width = std::max(width, SelectedLetters.set->GetWidth());
    return std::max(1, (ListArea.Width() - 2 * kRowTextInset) / std::max(1, width));
}

// Centres the row letters' cells within the dialog's line height: 16-pixel lines and 10-pixel
// cells put the text 3 pixels below the row's top.
CPoint CDemoSelectDlg::RowTextAt(int row) const {
    const int lh = std::max(1, GetLetterHeight());
    const int ch = RowLetters.set ? RowLetters.set->GetHeight() : lh;
    return CPoint(ListArea.left + kRowTextInset, ListArea.top + row * lh + std::max(0, lh - ch) / 2);
}

// Keeps an already loaded set when either of its pictures was the one loaded. Otherwise it tries
// the mixed-case twin first and then the plain set, each cut into one row of cells. When neither
// loads, the set is emptied and Redraw falls back to the dialog's own letters.
bool CDemoSelectDlg::LoadRowLetters(const char* name, CRowLetters& letters) {
    const CString plain = m_strPictureFolder + name + ".giz";
    const CString twin = m_strPictureFolder + name + kMixedCaseSuffix + ".giz";
    if (letters.set && (letters.name == twin || letters.name == plain)) return true;
    for (const bool mixed : {true, false}) {
        auto set = std::make_unique<CPhasedSprite>();
        const CString& file = mixed ? twin : plain;
        if (!set->LoadPicture(file, m_nColourDepth, m_pPalette) || !set->SetRowCount(1) ||
            !set->SetColumnCount(mixed ? kMixedCaseCells : kLetterSetCells))
            continue;
        set->SetRow(0);
        letters = {std::move(set), mixed, file};
        return true;
    }
    letters = {};
    return false;
}

// Highest top row that still fills the list; 0 when every entry fits.
int CDemoSelectDlg::MaxTop() const { return std::max(0, int(Entries.size()) - VisibleRows()); }

// Null for -1, which Random and deletion leave behind, and for any index past the list.
const CDemoEntry* CDemoSelectDlg::Selected() const {
    return SelectedRow >= 0 && SelectedRow < int(Entries.size()) ? &Entries[size_t(SelectedRow)] : nullptr;
}

// Rebuilds the three buttons from scratch, so calling it twice does not duplicate them. Without a
// background a 600 by 400 picture is assumed, and the buttons sit at fixed offsets from its right
// edge.
void CDemoSelectDlg::InitButtons() {
    const int width = m_background.IsEmpty() ? 600 : m_background.PictureWidth();
    const int height = m_background.IsEmpty() ? 400 : m_background.PictureHeight();
    const int y = height - kButtonRowAbove;
    m_buttons.DeleteAll();
    AddCommandButton(kRandom, "cmb random", width - 391, y, TRUE);
    AddCommandButton(kOk, "cmb ok med", width - 264, y, TRUE);
    AddCommandButton(kCancel, "cmb cancel med", width - 137, y, TRUE);
    m_buttons.LoadAll(m_strButtonFolder, m_nColourDepth, nullptr);
}

// The letter sets are loaded before RefreshList because the labels are fitted to VisibleLetters,
// which depends on their cell widths. A nonempty list starts with its first demo selected.
BOOL CDemoSelectDlg::OnInitDialog() {
    if (m_background.IsEmpty() && !m_strBackgroundName.IsEmpty()) LoadBackground(m_strBackgroundName, FALSE);
    LoadLetterSet(nullptr);
    LoadRowLetters(kRowLetters, RowLetters);
    LoadRowLetters(kSelectedRowLetters, SelectedLetters);
    if (m_buttons.IsEmpty()) InitButtons();
    CGameDialog::OnInitDialog();
    SetTimer(kListTimer, kListMs);
    RefreshList();
    if (!Entries.empty()) {
        SelectedRow = 0;
        TopRow = 0;
    }
    ComputeThumb();
    Redraw();
    return TRUE;
}

// Replaces the entries outright; bringing the selection and top back into range is left to the
// caller.
int CDemoSelectDlg::RefreshList() {
    Entries = CollectDemos(Folders, Shipped);
    LabelDemoEntries(Entries, VisibleLetters());
    ComputeThumb();
    return Entries.empty() ? 0 : 1;
}

// A selection past the end goes back to the first entry, not the last.
void CDemoSelectDlg::KeepInRange() {
    const int count = int(Entries.size());
    if (SelectedRow >= count) SelectedRow = count ? 0 : -1;
    if (SelectedRow < -1) SelectedRow = -1;
    TopRow = std::clamp(int(TopRow), 0, MaxTop());
}

// With more entries than rows, the thumb's height is the track's share of the visible rows (at
// least 8 pixels), and its top moves over the rest of the track in step with TopRow. For a
// 227-pixel track, 17 rows and 34 entries, the thumb is 113 high and at top row 17 starts at 68 +
// 114 = 182, ending on the track's bottom.
void CDemoSelectDlg::ComputeThumb() {
    const int count = int(Entries.size());
    const int visible = VisibleRows();
    if (count <= visible) {
        Thumb = Track;
        return;
    }
    const int height = std::max(8, Track.Height() * visible / count);
    const int top = Track.top + (Track.Height() - height) * TopRow / std::max(1, count - visible);
    Thumb = CRect(Track.left, top, Track.right, top + height);
}

// Redraws from the composed background, so the last frame's rows, fill and thumb vanish without
// being erased one by one.
void CDemoSelectDlg::Redraw() {
    if (!GetSurface()) return;
    ComposeRect(nullptr, &m_icons);
    DrawButton(0, TRUE, FALSE);
    const int lh = std::max(1, GetLetterHeight());
    const int letters = VisibleLetters();
    const int visible = VisibleRows();
    for (int row = 0; row < visible; ++row) {
        const int index = TopRow + row;
        if (index >= int(Entries.size())) break;
        const int y = ListArea.top + row * lh;
        const bool selected = index == SelectedRow;
        if (selected) FillSurfaceRect(ListArea.left, y, ListArea.right, y + lh, PixelOf(SelectedFill));
        const CDemoEntry& entry = Entries[size_t(index)];
        const CString& text = entry.label.IsEmpty() ? entry.description : entry.label;
        // LongestDescription only grows as rows are drawn; it bounds how far the Right key can
        // shift the text.
        LongestDescription = std::max(LongestDescription, int32_t(text.GetLength()));
        // The light letters would fade into the selected row's light fill:
        // it is written in ink.
        const CRowLetters& own = selected && SelectedLetters.set ? SelectedLetters : RowLetters;
        // The sideways shift applies to every row at once: HorizontalOffset letters are dropped
        // from each row's start.
        const CString shown = text.Mid(HorizontalOffset, letters);
        const CPoint at = RowTextAt(row);
        if (own.set) {
            // Laid out in the row letters' own cells; the dialog's text keeps its.
            const int lw = GetLetterWidth();
            SetLetterCellSize(own.set->GetWidth(), own.set->GetHeight());
            DrawLetters(own.set.get(), GetSurface(), m_background.PictureRect(), shown, at.x, at.y, 1.0,
                        own.mixedCase);
            SetLetterCellSize(lw, lh);
        } else {
            DrawLetterText(shown, at.x, at.y);
        }
    }
    // The title sits one line plus 4 pixels above the list, never above the surface's top.
    if (!Title.IsEmpty()) DrawLetterText(Title, ListArea.left, std::max(0, ListArea.top - lh - 4));
    FillSurfaceRect(Thumb.left, Thumb.top, Thumb.right, Thumb.bottom, PixelOf(ThumbFill));
    PaintRect(nullptr);
}

// Any vertical move resets the sideways shift.
void CDemoSelectDlg::Scroll(int rows) {
    TopRow = std::clamp(int(TopRow) + rows, 0, MaxTop());
    HorizontalOffset = 0;
    ComputeThumb();
}

// The selection follows to the new top row.
void CDemoSelectDlg::PageUp() {
    TopRow = std::max(0, int(TopRow) - VisibleRows());
    SelectedRow = Entries.empty() ? -1 : TopRow;
}

void CDemoSelectDlg::PageDown() {
    const int count = int(Entries.size()), visible = VisibleRows();
    // A page forward is taken only while a whole page remains beyond it; otherwise the top jumps
    // to the last page. With 40 entries and 17 rows the tops go 0, 17, then 23.
    if (TopRow < count - 2 * visible) TopRow += visible;
    else TopRow = std::max(0, count - visible);
    if (count == 0) {
        SelectedRow = -1;
        return;
    }
    // The selection stays on the rows shown: on the new top it goes to the
    // last of them (the last entry once the last page shows), above them
    // to the new top, below them to the last.
    const int lastShown = std::min(count, TopRow + std::max(visible, 1)) - 1;
    if (SelectedRow == TopRow) SelectedRow = lastShown;
    else SelectedRow = std::clamp(int(SelectedRow), int(TopRow), lastShown);
}

void CDemoSelectDlg::DeleteSelected() {
    const CDemoEntry* entry = Selected();
    if (!entry) return;
    const std::string path = AfxResolvePath(entry->file);
    const std::string name = std::filesystem::path(path).filename().string();
    // The kit's demos come with the game: the list shows them, never
    // removes them, and says so.
    if (entry->shipped) {
        ShowMessage("The demo %s came with the game: it is kept, and only your own demos are deleted.", name.c_str());
        return;
    }
    std::error_code ec;
    // remove reports false without an error code when the file is already gone. In both failure
    // cases the list is reread so that it matches the disk.
    if (!std::filesystem::remove(path, ec) || ec) {
        ShowMessage("ERROR: The demo %s cannot be deleted: %s.", PathToTell(path).c_str(),
                    ec ? ec.message().c_str() : "it is gone already");
        RefreshList();
        KeepInRange();
        ComputeThumb();
        return;
    }
    // SelectedRow is in range here because Selected returned an entry; the selection is then
    // cleared rather than moved to a neighbour.
    Entries.erase(Entries.begin() + SelectedRow);
    SelectedRow = -1;
    KeepInRange();
    ComputeThumb();
}

// Enter with nothing selected leaves the dialog open; Random is the way out without a selection.
void CDemoSelectDlg::OnOK() {
    if (Selected()) EndDialog(kOk);
}

void CDemoSelectDlg::OnKeyDown(UINT ch, UINT, UINT) {
    const int count = int(Entries.size()), visible = VisibleRows();
    // While Up is held, Down presses are ignored, and the reverse; the flags are cleared on key
    // release. Key repeat keeps the selection moving while the key stays down.
    if ((ch == VK_UP && !DownHeld) || (ch == VK_DOWN && !UpHeld)) {
        const bool up = ch == VK_UP;
        (up ? UpHeld : DownHeld) = 1;
        if (count == 0) return;
        // From no selection, the first press lands on the first entry whichever way it points.
        if (SelectedRow < 0) SelectedRow = 0;
        else SelectedRow = std::clamp(int(SelectedRow) + (up ? -1 : 1), 0, count - 1);
        // The top scrolls just enough to keep the selection on screen.
        if (SelectedRow < TopRow) TopRow = SelectedRow;
        if (SelectedRow >= TopRow + visible) TopRow = SelectedRow - visible + 1;
        TopRow = std::clamp(int(TopRow), 0, MaxTop());
        HorizontalOffset = 0;
        ComputeThumb();
        Redraw();
    } else if (ch == VK_LEFT) {
        if (HorizontalOffset > 0) --HorizontalOffset, Redraw();
    } else if (ch == VK_RIGHT) {
        const int letters = VisibleLetters();
        // Right stops once the longest text's last letter has come into view, one step past it.
        if (LongestDescription > letters && HorizontalOffset < LongestDescription - letters + 1)
            ++HorizontalOffset, Redraw();
    }
}

// Delete, the page keys, Home and End act on release. The release of Up or Down only clears its
// held flag and redraws nothing.
void CDemoSelectDlg::OnKeyUp(UINT ch, UINT, UINT) {
    switch (ch) {
    case VK_UP: UpHeld = 0; return;
    case VK_DOWN: DownHeld = 0; return;
    case VK_DELETE: DeleteSelected(); break;
    case VK_PRIOR: PageUp(); break;
    case VK_NEXT: PageDown(); break;
    case VK_HOME:
        TopRow = 0;
        SelectedRow = Entries.empty() ? -1 : 0;
        break;
    case VK_END:
        TopRow = MaxTop();
        // End on an empty list gives -1, no selection.
        SelectedRow = int(Entries.size()) - 1;
        break;
    default: return;
    }
    KeepInRange();
    HorizontalOffset = 0;
    ComputeThumb();
    Redraw();
}

// Buttons take the click before the list areas. Random clears the selection and ends with kOk,
// which the caller reads as a request for a random demo.
void CDemoSelectDlg::OnLButtonDown(UINT, CPoint point) {
    LastMouse = point;
    const int id = m_buttons.HitTestId(point.x, point.y, FALSE);
    if (id == kOk) {
        OnOK();
        return;
    }
    if (id == kCancel) {
        EndDialog(kCancel);
        return;
    }
    if (id == kRandom) {
        SelectedRow = -1;
        EndDialog(kOk);
        return;
    }
    const int lh = std::max(1, GetLetterHeight());
    if (UpArrow.PtInRect(point)) {
        // ArrowHeld lets the timer keep scrolling while the button stays down.
        ArrowHeld = -1;
        Scroll(-1);
    } else if (DownArrow.PtInRect(point)) {
        ArrowHeld = 1;
        Scroll(1);
    } else if (ListArea.PtInRect(point)) {
        // The row comes from the click's height; a click below the last entry keeps the old
        // selection.
        const int index = TopRow + (point.y - ListArea.top) / lh;
        if (index < int(Entries.size())) SelectedRow = index;
    } else if (Thumb.PtInRect(point)) {
        Dragging = 1;
    } else if (Track.PtInRect(point)) {
        // A click on the track pages toward the side of the thumb it hit.
        if (point.y < Thumb.top) PageUp();
        else PageDown();
        HorizontalOffset = 0;
    }
    KeepInRange();
    ComputeThumb();
    Redraw();
}

// A double click on an entry picks it and closes the dialog; anywhere else it acts as a single
// press.
void CDemoSelectDlg::OnLButtonDblClk(UINT flags, CPoint point) {
    if (ListArea.PtInRect(point)) {
        const int index = TopRow + (point.y - ListArea.top) / std::max(1, GetLetterHeight());
        if (index < int(Entries.size())) {
            SelectedRow = index;
            EndDialog(kOk);
            return;
        }
    }
    OnLButtonDown(flags, point);
}

void CDemoSelectDlg::OnLButtonUp(UINT, CPoint point) {
    LastMouse = point;
    Dragging = 0;
    ArrowHeld = 0;
}

// While dragging, the thumb's middle follows the pointer, and the top is the pointer's share of
// the track times the entry count: with 34 entries on a 227-pixel track, 113 pixels down gives top
// 16. The dialog redraws only when the top changes.
void CDemoSelectDlg::OnMouseMove(UINT, CPoint point) {
    LastMouse = point;
    if (!Dragging) return;
    const int count = int(Entries.size());
    const int y = std::max(int(Track.top), int(point.y) - Thumb.Height() / 2);
    const int top = std::clamp((y - Track.top) * count / std::max(1, Track.Height()), 0, MaxTop());
    if (top == TopRow) return;
    TopRow = top;
    ComputeThumb();
    Redraw();
}

// The wheel works only while the last position seen by the button and move handlers lies over the
// list or the scroll bar, which the union of the list with the up arrow spans. Each row of scroll
// is redrawn.
BOOL CDemoSelectDlg::OnMouseWheel(UINT, short delta, CPoint) {
    CRect area = ListArea;
    area.UnionRect(&area, &UpArrow);
    if (!area.PtInRect(LastMouse)) return TRUE;
    for (int rows = std::abs(int(delta)) / kWheelStep; rows > 0; --rows) {
        Scroll(delta > 0 ? -1 : 1);
        Redraw();
    }
    return TRUE;
}

// Other timers go to the base dialog.
void CDemoSelectDlg::OnTimer(UINT_PTR id) {
    if (id != kListTimer) {
        CGameDialog::OnTimer(id);
        return;
    }
    // Demos that appeared or went meanwhile show up.
    if (++TimerTicks % kRefreshTicks == 0) {
        RefreshList();
        // After a reread, the selection falls back to the first entry when its index is gone, and
        // the top is pulled back if the list has shrunk under it.
        if (SelectedRow >= int(Entries.size())) SelectedRow = Entries.empty() ? -1 : 0;
        if (TopRow + VisibleRows() >= int(Entries.size())) TopRow = std::min(int(TopRow), MaxTop());
        KeepInRange();
    }
    // A held arrow scrolls one row on each tick.
    if (ArrowHeld) Scroll(ArrowHeld);
    ComputeThumb();
    Redraw();
}

// ---- the main menu's popup

const char* COrvaneView::DoDemoSelectPopup() {
    COrvaneDoc* doc = GetDocument();
    if (!doc) return nullptr;
    CDemoSelectDlg dlg(this);
    dlg.m_strPictureFolder = doc->GetPicturesPath();
    dlg.m_strButtonFolder = doc->GetCmbPath();
    dlg.m_nColourDepth = m_nColourDepth;
    // The background is loaded before the dialog runs so that InitButtons can place the buttons
    // against its size; a missing picture is reported and nothing opens.
    const CString background = doc->GetPicturesPath() + kDemoSelectPicture + ".giz";
    if (!dlg.LoadBackground(background, FALSE)) {
        ReportFailedFile(background, "The demo list's picture");
        return nullptr;
    }
    dlg.m_strBackgroundName = background;
    // Folders and Shipped run in parallel: the player's folder first with deletable demos, then
    // the kit's with kept ones.
    dlg.Folders = {GetDemoFolder(), GetKitDemoFolder()};
    dlg.Shipped = {false, true};
    dlg.InitButtons();
    // RandomDemo is cleared first, so a chosen or cancelled run never leaves it set from an
    // earlier one.
    RandomDemo = 0;
    PopupOpen = 1;
    const INT_PTR result = dlg.DoModal();
    PopupOpen = 0;
    if (result != CDemoSelectDlg::kOk) return nullptr;
    if (const CDemoEntry* chosen = dlg.Selected()) {
        // The name is copied into DemoName because the entries go with the local dialog; the
        // returned pointer stays valid while DemoName is unchanged.
        DemoName = chosen->file;
        return DemoName.GetString();
    }
    // Random: the caller plays one, passing over those that are refused.
    DemoName.Empty();
    // Random returns an emptied name with RandomDemo set; a null return only means cancelled or
    // failed.
    RandomDemo = 1;
    return DemoName.GetString();
}
