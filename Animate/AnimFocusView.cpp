/*
 * Shows a scrolled window onto a larger field, plus a panel (the frame) with a small map, its dots
 * and a marker for the visible part, and command buttons drawn on either surface. ScrollTo and
 * CenterOn turn a point into a minimap cell, and ScrollToCell centres m_rcVisible on it through
 * ClampScroll, moves m_rcMarker and recollects the visible icons. RedrawAfterScroll then
 * recomposes the back buffer and moves the marker on the frame. FlushDirtyRects clips the pending
 * rectangles, redraws them from background and icons, and presents them. Screen, buffer and frame
 * coordinates differ by the m_rcVisible/m_rcFieldArea and m_frameOffset shifts used throughout.
 * CAnimFrameWnd is a small captioned topmost frame window.
 */
#include "Animate/AnimFocusView.h"

#include <algorithm>
#include <map>
#include <vector>

IMPLEMENT_DYNCREATE(CAnimFocusView, CAnimView)
IMPLEMENT_DYNCREATE(CAnimFrameWnd, CFrameWnd)

namespace {
constexpr int kCell = 20;  // field units per minimap cell
// Size of the dot grid DrawFrame claims cells in (15000 flags); panel cells beyond 150 columns or
// 100 rows get no dot.
constexpr int kDotColumns = 150, kDotRows = 100;
}  // namespace

CAnimFocusView::CAnimFocusView() {
    m_spareIcons.SetOwnerView(this);
    m_frameIcons.SetOwnerView(this);
}

// m_visibleIcons only borrows icons that m_icons holds (see CollectVisibleIcons), so it is emptied
// without deleting them; the other lists and the sprites are deleted here.
CAnimFocusView::~CAnimFocusView() {
    m_spareIcons.DeleteAll();
    m_visibleIcons.RemoveAll();
    m_frameIcons.DeleteAll();
    for (CSpriteList& list : m_spareSpriteLists) list.DeleteAll();
    for (CSprite*& s : m_pSpareSprites) delete s;
    delete m_pPanelSprite;
    delete m_pMarkerSprite;
}

void CAnimFocusView::OnInitialUpdate() {
    CAnimView::OnInitialUpdate();
    m_pFocusView = this;
}

// Adds the visible rectangle's offset from the field area, e.g. field left 10, visible left 400:
// screen x 50 becomes 440. FieldToScreen below is its inverse; both always return TRUE.
BOOL CAnimFocusView::ScreenToField(CPoint& p) const {
    p.Offset(m_rcVisible.left - m_rcFieldArea.left, m_rcVisible.top - m_rcFieldArea.top);
    return TRUE;
}

BOOL CAnimFocusView::FieldToScreen(CPoint& p) const {
    p.Offset(m_rcFieldArea.left - m_rcVisible.left, m_rcFieldArea.top - m_rcVisible.top);
    return TRUE;
}

void CAnimFocusView::OffsetRectByOrigin(CRect& r) const { r.OffsetRect(r.left + m_rcVisible.left, r.top + m_rcVisible.top); }

// (x, y) is the wanted centre in field units; the size is kept and the top-left is clamped to [0,
// map size - view size]. E.g. width 640, map 3000: x 100 gives left 0, x 2900 gives 2360. A map
// smaller than the view pins it at 0.
void CAnimFocusView::ClampScroll(int x, int y) {
    int w = m_rcVisible.Width(), h = m_rcVisible.Height();
    int left = std::clamp(x - w / 2, 0, std::max(0, MinimapWidthUnits() - w));
    int top = std::clamp(y - h / 2, 0, std::max(0, MinimapHeightUnits() - h));
    m_rcVisible = CRect(left, top, left + w, top + h);
}

// Returns FALSE when the clamped view did not move, so callers skip the redraw. The old scroll and
// marker are kept for DrawFrame to erase the old marker.
BOOL CAnimFocusView::ScrollToCell(int cellX, int cellY) {
    CRect before = m_rcVisible;
    ClampScroll((cellX - m_minimapOrigin.x) * kCell, (cellY - m_minimapOrigin.y) * kCell);
    if (m_rcVisible == before) return FALSE;
    m_previousScroll = m_rcVisible.TopLeft();
    m_rcPreviousMarker = m_rcMarker;
    // The marker's corner is the view's corner in cells, made frame-relative: visible left 400
    // gives 20 cells, plus the origin, minus the frame's left.
    CPoint corner(m_rcVisible.left / kCell + m_minimapOrigin.x - m_rcFrame.left,
                  m_rcVisible.top / kCell + m_minimapOrigin.y - m_rcFrame.top);
    m_rcMarker = CRect(corner, m_rcMarker.Size());
    CollectVisibleIcons();
    return TRUE;
}

// Rebuilds the whole visible area (null rectangle) in the buffer before presenting it; the frame
// is then redrawn in its partial form, which only moves the marker.
void CAnimFocusView::RedrawAfterScroll(BOOL render) {
    RedrawRect(nullptr, &m_visibleIcons, TRUE, FALSE);
    if (render) {
        if (m_bFullWindow) {
            CRect area = m_rcFieldArea;
            area.OffsetRect(m_rcVisible.left - m_rcFieldArea.left, m_rcVisible.top - m_rcFieldArea.top);
            Render(&area, FALSE);
        } else {
            Render(&m_rcVisible, FALSE);
        }
    }
    DrawFrame(FALSE);
}

// With fieldUnits the point is turned into a cell (x 450 gives 22 + origin.x); otherwise x and y
// are already cells.
void CAnimFocusView::ScrollTo(int x, int y, BOOL fieldUnits, BOOL render) {
    if (fieldUnits) {
        x = x / kCell + m_minimapOrigin.x;
        y = y / kCell + m_minimapOrigin.y;
    }
    if (ScrollToCell(x, y)) RedrawAfterScroll(render);
}

// (x, y) is an offset from the marker's centre, plus 1 and the frame offset: marker 10..30 across
// gives x + 21 + m_frameOffset.x. Returns TRUE even when nothing scrolled.
BOOL CAnimFocusView::CenterOn(int x, int y, BOOL render) {
    CPoint cell(x + (m_rcMarker.left + m_rcMarker.right) / 2 + 1 + m_frameOffset.x,
                y + (m_rcMarker.top + m_rcMarker.bottom) / 2 + 1 + m_frameOffset.y);
    m_lastCentre = cell;
    if (ScrollToCell(cell.x, cell.y)) RedrawAfterScroll(render);
    return TRUE;
}

void CAnimFocusView::CollectVisibleIcons() {
    m_visibleIcons.RemoveAll();
    m_bVisibleStale = false;
    const CRect& v = m_rcVisible;
    // An empty view leaves the list empty but still counts as fresh.
    if (v.IsRectEmpty()) return;
    for (POSITION pos = m_icons.GetTailPosition(); pos;) {
        CIcon* icon = static_cast<CIcon*>(m_icons.GetPrev(pos));
        // The icon's rectangle meets the visible one (an empty icon never does).
        const int left = icon->m_x, top = icon->m_y, right = left + icon->m_nWidth, bottom = top + icon->m_nHeight;
        if (left >= right || top >= bottom || left >= v.right || right <= v.left || top >= v.bottom || bottom <= v.top)
            continue;
        // Inserted by depth without taking the icon over: its link stays
        // the view's own list. Walking the sorted list from its tail, each
        // icon goes in front of all those taken so far.
        if (m_visibleIcons.IsEmpty() || static_cast<CIcon*>(m_visibleIcons.GetHead())->GetDepth() >= icon->GetDepth()) {
            m_visibleIcons.AddHead(icon);
            continue;
        }
        // Insert resets the owner link, so the link read before it is put back afterwards.
        CViewLink* link = icon->GetOwnerLink();
        m_visibleIcons.Insert(icon);
        icon->SetOwnerLink(link);
    }
}

// In full-window mode the base class does the work and inBuffer and shiftIcons are ignored.
// Otherwise the area is the visible rectangle cut by r and by the background picture, refilled
// from the background, then overdrawn by the icons meeting it and tinted.
void CAnimFocusView::RedrawRect(const RECT* r, CIconList* icons, BOOL inBuffer, BOOL shiftIcons) {
    if (m_bFullWindow) return CAnimView::RedrawRect(r, icons);
    if (!m_pBackBuffer) return;
    m_rcBuffer = m_rcVisible;
    CRect area = m_rcVisible;
    if (r) {
        CRect given(*r);
        // A screen rectangle is moved into buffer coordinates, e.g. field left 10, visible left
        // 400: x 100 becomes 490.
        if (!inBuffer) given.OffsetRect(m_rcVisible.left - m_rcFieldArea.left, m_rcVisible.top - m_rcFieldArea.top);
        area &= given;
    }
    area &= m_background.PictureRect();
    if (area.IsRectEmpty()) return;
    m_background.Copy(m_pBackBuffer.get(), area.left, area.top, area.Width(), area.Height(), area.left, area.top,
                      DIB_NO_KEY);
    if (icons) {
        // shiftIcons moves icons by the field-to-screen offset of FieldToScreen.
        CPoint shift = shiftIcons ? CPoint(m_rcFieldArea.left - m_rcVisible.left, m_rcFieldArea.top - m_rcVisible.top)
                                  : CPoint(0, 0);
        auto draw = [&](CIcon* icon) {
            icon->SelectPhase();
            icon->m_pSprite->Move(icon->m_x + shift.x, icon->m_y + shift.y, FALSE);
            icon->m_pSprite->Draw(m_pBackBuffer.get(), &area, 1.0);
        };
        // The tiles were built from m_visibleIcons in FlushDirtyRects, so they are used only
        // during that flush, for that list and without a shift; any other call checks every icon,
        // skipping disabled or sprite-less ones.
        if (m_bFlushing && icons == &m_visibleIcons && shift == CPoint(0, 0)) {
            m_visibleBuckets.ForEachMeeting(area, draw);
        } else {
            for (POSITION pos = icons->GetHeadPosition(); pos;) {
                CIcon* icon = static_cast<CIcon*>(icons->GetNext(pos));
                if (!icon->m_bEnabled || icon->m_pSprite == nullptr) continue;
                CRect meet, ir = icon->GetRect();
                ir.OffsetRect(shift.x, shift.y);
                if (!meet.IntersectRect(&ir, &area)) continue;
                draw(icon);
            }
        }
    }
    if (m_dShadeAmount > 0 && m_bShade)
        m_pBackBuffer->TintRect(m_tintColour, m_dShadeAmount, area.Width(), area.Height(), area.left, area.top);
}

void CAnimFocusView::FlushDirtyRects(BOOL withButtons) {
    // Dirty rectangles are clipped to the whole background in full-window mode, else to the
    // rectangle the last RedrawRect recorded.
    CRect buffer = m_bFullWindow ? m_background.PictureRect() : m_rcBuffer;
    m_flushRects.clear();
    for (const CRect& d : m_dirty) m_flushRects.push_back(d & buffer);
    m_dirty.clear();
    CoalesceFlush(m_flushRects, buffer);
    // Most ticks change nothing on screen: the icons are looked at only when
    // there is something to draw. Icons come and go between scrolls, so they
    // are collected afresh for a flush that draws: a new one must show, and
    // one deleted since the last scroll must not be drawn from a stale list.
    if (m_pBackBuffer &&
        std::any_of(m_flushRects.begin(), m_flushRects.end(), [](const CRect& r) { return !r.IsRectEmpty(); })) {
        CollectVisibleIcons();
        // The icons under each rectangle are found through tiles filed once
        // for the whole flush, not by looking at every icon for every
        // rectangle.
        if (m_bFullWindow) {
            ComposeAreas(m_background, m_pBackBuffer.get(), m_flushRects, &m_visibleIcons, FALSE);
        } else {
            m_visibleBuckets.Build(&m_visibleIcons);
            // This flag opens the tile path in RedrawRect and is cleared straight after, so later
            // redraws check icons one by one.
            m_bFlushing = TRUE;
            for (const CRect& r : m_flushRects)
                if (!r.IsRectEmpty()) RedrawRect(&r, &m_visibleIcons, TRUE, FALSE);
            m_bFlushing = FALSE;
        }
    }
    // The visible list is marked stale after every flush; the rectangles are presented even when
    // none was redrawn.
    m_bVisibleStale = true;
    if (withButtons) SetButtonState(0, TRUE, FALSE, TRUE);
    RenderAll(m_flushRects);
}

// The picture is swapped in only after loading, 8-to-24-bit conversion and buffer creation all
// succeed, so any failure keeps the old frame picture.
BOOL CAnimFocusView::LoadFrameImage(const char* name, BOOL render) {
    CDIB picture;
    if (!picture.LoadPicture(m_nColourDepth, name, nullptr)) return FALSE;
    if (picture.GetBitCount() == 8 && !picture.ConvertTo24Bit()) return FALSE;
    if (!CreateFrameBuffer(&picture)) return FALSE;
    m_framePicture.Swap(picture);
    m_framePicture.SetDepth(m_nColourDepth);
    // A horizontal frame sits at the screen's foot (height 768, frame 168 high: offset y 600);
    // otherwise at its right edge, one pixel further left.
    if (m_bHorizontalFrame)
        m_frameOffset = CPoint(0, m_nScreenHeight - (m_rcFrame.bottom - m_rcFrame.top));
    else
        m_frameOffset = CPoint(m_nScreenWidth - (m_rcFrame.right - m_rcFrame.left) - 1, 0);
    m_rcFrame.OffsetRect(m_frameOffset);
    ComposeFrame(nullptr, &m_frameIcons);
    if (render) Render(nullptr, FALSE);
    return TRUE;
}

void CAnimFocusView::ComposeFrame(const RECT* r, CIconList* icons) {
    if (!m_pFrameSurface) return;
    m_rcBuffer = m_rcVisible;
    ComposeArea(m_framePicture, m_pFrameSurface.get(), r, icons, TRUE);
}

// Replaces `slot` by the picture `name` as a sprite; FALSE (the old one
// kept) when it cannot be read.
static BOOL ReplaceSprite(CSprite*& slot, const char* name, int depth) {
    auto* sprite = new CSprite;
    if (!sprite->LoadPicture(name, depth, nullptr)) {
        delete sprite;
        return FALSE;
    }
    // The old sprite is deleted only once the new one has loaded.
    delete slot;
    slot = sprite;
    return TRUE;
}

BOOL CAnimFocusView::LoadPanelSprite(const char* name, BOOL redraw) {
    if (!ReplaceSprite(m_pPanelSprite, name, m_nColourDepth)) return FALSE;
    // The small map is a whole picture: keyed on its corner's colour, every
    // pixel of that colour would let the black under it through.
    m_pPanelSprite->SetTransparent(false);
    // The panel stands at the minimap rectangle's top-left; a redraw then draws it whole.
    m_pPanelSprite->Move(m_rcMinimap.left, m_rcMinimap.top, FALSE);
    m_pPanelSprite->SetHidden(false);
    if (redraw) DrawFrame(TRUE);
    return TRUE;
}

BOOL CAnimFocusView::LoadMarkerSprite(const char* name) {
    if (!ReplaceSprite(m_pMarkerSprite, name, m_nColourDepth)) return FALSE;
    m_pMarkerSprite->Move(m_rcMarker.left, m_rcMarker.top, FALSE);
    return TRUE;
}

// Needs back buffer, panel and frame surface. A full draw repaints the whole panel; a partial one
// only paints the panel over the marker's old place and presents that, leaving dots already drawn
// as they are.
void CAnimFocusView::DrawFrame(BOOL full) {
    if (!m_pBackBuffer || !m_pPanelSprite || !m_pFrameSurface) return;
    CDIBSurface* frame = m_pFrameSurface.get();
    CRect panel = m_pPanelSprite->GetBounds();
    if (full) {
        m_pPanelSprite->Draw(frame, &panel, 1.0);
    } else if (m_pMarkerSprite && !m_rcPreviousMarker.IsRectNull()) {
        // Erase the old marker by redrawing the panel under it.
        m_pMarkerSprite->Move(m_rcPreviousMarker.left, m_rcPreviousMarker.top, FALSE);
        CRect old = m_pMarkerSprite->GetBounds();
        m_pPanelSprite->Draw(frame, &old, 1.0);
        Render(&old, TRUE);
    }
    // One dot per minimap cell: the first icon (from the tail) claims it;
    // dots are drawn top row first.
    std::vector<bool> claimed(kDotColumns * kDotRows, false);
    // Keyed by row so dots are drawn top row first; dots of one row keep the order they were found
    // in.
    std::multimap<int, std::pair<CSprite*, CPoint>> dots;
    for (POSITION pos = m_icons.GetTailPosition(); pos;) {
        CIcon* icon = static_cast<CIcon*>(m_icons.GetPrev(pos));
        // Static icons and icons without a map sprite get no dot.
        if (icon->m_bStatic || icon->m_pMapSprite == nullptr) continue;
        CPoint centre = icon->m_rcFrame.CenterPoint();
        // The icon's frame centre, in field units, becomes a cell in frame coordinates the same
        // way as the marker's corner.
        CPoint cell((icon->m_x + centre.x) / kCell + m_minimapOrigin.x - m_rcFrame.left,
                    (icon->m_y + centre.y) / kCell + m_minimapOrigin.y - m_rcFrame.top);
        if (!panel.PtInRect(cell)) continue;
        int gx = cell.x - panel.left, gy = cell.y - panel.top;
        // PtInRect keeps gx and gy from going negative; cells past the grid are skipped, and a
        // cell already claimed keeps its first icon.
        if (gx >= kDotColumns || gy >= kDotRows || claimed[gy * kDotColumns + gx]) continue;
        claimed[gy * kDotColumns + gx] = true;
        dots.emplace(cell.y, std::make_pair(icon->m_pMapSprite, cell));
    }
    for (auto& [y, dot] : dots) {
        dot.first->Move(dot.second.x, dot.second.y, FALSE);
        dot.first->Draw(frame, &panel, 1.0);
    }
    // The panel is tinted only on a full draw, before the marker is drawn over it.
    if (full && m_dShadeAmount > 0 && m_bShade)
        frame->TintRect(m_tintColour, m_dShadeAmount, panel.Width(), panel.Height(), panel.left, panel.top);
    if (m_pMarkerSprite) {
        int y = m_rcMarker.top + 1;
        if (y == 66) y = 67;
        m_pMarkerSprite->Move(m_rcMarker.left, y, FALSE);
        m_pMarkerSprite->Draw(frame, nullptr, 1.0);
        // A partial draw presents just the marker; a full one presents the whole panel.
        if (!full) {
            CRect mr = m_pMarkerSprite->GetBounds();
            Render(&mr, TRUE);
            return;
        }
    } else if (!full) {
        return;
    }
    Render(&panel, TRUE);
}

// Returns the screen rectangle drawn, or an empty one. A button wholly on the field goes to the
// back buffer, one wholly on the frame to the frame surface in frame-local coordinates, one across
// both is drawn clipped on each; redrawUnder restores what lies under it first.
CRect CAnimFocusView::PlaceButtonDrawing(CCommandButton* b, BOOL up, BOOL redrawUnder) {
    if (!b->m_bEnabled) return CRect();
    CRect r = b->GetRect();
    CRect inField, inFrame;
    if (inField.IntersectRect(&r, &m_rcFieldArea) && inField == r) {
        CPoint shift(m_rcVisible.left - m_rcFieldArea.left, m_rcVisible.top - m_rcFieldArea.top);
        if (redrawUnder) RedrawRect(&r, &VisibleIcons(), FALSE, FALSE);
        b->DrawAt(m_pBackBuffer.get(), up, shift.x, shift.y);
        return r;
    }
    // m_rcFrame's right and bottom count as inside, hence the +1.
    CRect frameWindow(m_rcFrame.left, m_rcFrame.top, m_rcFrame.right + 1, m_rcFrame.bottom + 1);
    if (inFrame.IntersectRect(&r, &frameWindow) && inFrame == r && m_pFrameSurface) {
        CRect local = r;
        local.OffsetRect(-m_frameOffset.x, -m_frameOffset.y);
        if (redrawUnder) ComposeFrame(&local, &m_frameIcons);
        b->DrawAt(m_pFrameSurface.get(), up, -m_frameOffset.x, -m_frameOffset.y);
        return r;
    }
    // A button across the border of the field and the panel (a division's
    // panel stands on both) is drawn in two parts, one on each.
    if (!inField.IsRectEmpty() && !inFrame.IsRectEmpty() && m_pFrameSurface) {
        CPoint shift(m_rcVisible.left - m_rcFieldArea.left, m_rcVisible.top - m_rcFieldArea.top);
        if (redrawUnder) RedrawRect(&inField, &VisibleIcons(), FALSE, FALSE);
        b->DrawAt(m_pBackBuffer.get(), up, shift.x, shift.y, &inField);
        CRect local = inFrame;
        local.OffsetRect(-m_frameOffset.x, -m_frameOffset.y);
        if (redrawUnder) ComposeFrame(&local, &m_frameIcons);
        b->DrawAt(m_pFrameSurface.get(), up, -m_frameOffset.x, -m_frameOffset.y, &inFrame);
        return r;
    }
    // A button on neither surface is disabled, so later passes skip it.
    b->m_bEnabled = FALSE;
    return CRect();
}

void CAnimFocusView::DrawCommandButton(CCommandButton* button, BOOL up, BOOL redrawUnder) {
    if (button && m_pBackBuffer) PlaceButtonDrawing(button, up, redrawUnder);
}

// A rectangle wholly off the field is presented on the frame, in frame-local coordinates;
// otherwise its frame part (if any) and its field part, moved into buffer coordinates, are
// presented separately.
void CAnimFocusView::RenderFieldRect(const RECT& rect) {
    CRect r(rect), meet;
    if (!meet.IntersectRect(&r, &m_rcFieldArea)) {
        r.OffsetRect(-m_frameOffset.x, -m_frameOffset.y);
        Render(&r, TRUE);
        return;
    }
    // The part below or beside the field lies on the panel.
    CRect frameWindow(m_rcFrame.left, m_rcFrame.top, m_rcFrame.right + 1, m_rcFrame.bottom + 1), onFrame;
    if (meet != r && onFrame.IntersectRect(&r, &frameWindow)) {
        onFrame.OffsetRect(-m_frameOffset.x, -m_frameOffset.y);
        Render(&onFrame, TRUE);
    }
    meet.OffsetRect(m_rcVisible.left - m_rcFieldArea.left, m_rcVisible.top - m_rcFieldArea.top);
    Render(&meet, FALSE);
}

// x and y both zero keep the button where it is, so it cannot be moved to (0, 0) this way.
void CAnimFocusView::ShowCommandButton(int id, int x, int y) {
    CCommandButton* b = m_buttons.FindById(id);
    if (b == nullptr) return;
    b->m_bEnabled = TRUE;
    if (x || y) b->SetPosition(x, y);
    DrawCommandButton(b, TRUE, TRUE);
    RenderFieldRect(b->GetRect());
}

// The field part is restored from background and icons; the frame part is recomposed whenever the
// button does not lie wholly on the field.
void CAnimFocusView::HideCommandButton(int id) {
    CCommandButton* b = m_buttons.FindById(id);
    if (b == nullptr) return;
    b->m_bEnabled = FALSE;
    CRect r = b->GetRect(), meet;
    const bool onField = meet.IntersectRect(&r, &m_rcFieldArea);
    if (onField) RedrawRect(&meet, &VisibleIcons(), FALSE, FALSE);
    if (!onField || meet != r) {
        r.OffsetRect(-m_frameOffset.x, -m_frameOffset.y);
        ComposeFrame(&r, &m_frameIcons);
    }
    RenderFieldRect(b->GetRect());
}

// Redraws the button in its current pressed or released state.
void CAnimFocusView::PlaceCommandButton(int id, int x, int y) {
    CCommandButton* b = m_buttons.FindById(id);
    if (b == nullptr) return;
    if (x || y) b->SetPosition(x, y);
    DrawCommandButton(b, !b->m_bPressed, TRUE);
}

// first and last are both included.
void CAnimFocusView::RedrawButtonRange(int first, int last) {
    for (POSITION pos = m_buttons.GetHeadPosition(); pos;) {
        CCommandButton* b = static_cast<CCommandButton*>(m_buttons.GetNext(pos));
        if (b->GetId() >= first && b->GetId() <= last) DrawCommandButton(b, !b->m_bPressed, TRUE);
    }
}

// Returns a pointer to one static rectangle, overwritten by the next call. id 0 draws every button
// released without restoring under it or presenting; id -1 redraws each in its own state and
// presents it when render is set. An unknown or disabled id gives (0, 0, 1, 1).
const CRect* CAnimFocusView::SetButtonState(int id, BOOL up, BOOL redrawAll, BOOL render) {
    static CRect result;
    if (m_bFullWindow) {
        const CRect* r = CAnimView::SetButtonState(id, up, redrawAll, render);
        if (r == nullptr) return nullptr;
        result = *r;
        return &result;
    }
    if (!m_pBackBuffer) return nullptr;
    result = CRect(0, 0, 1, 1);
    if (id == 0 || id == -1) {
        for (POSITION pos = m_buttons.GetHeadPosition(); pos;) {
            CCommandButton* b = static_cast<CCommandButton*>(m_buttons.GetNext(pos));
            CRect drawn = PlaceButtonDrawing(b, id == 0 ? TRUE : !b->m_bPressed, id == -1);
            if (render && id == -1 && !drawn.IsRectEmpty()) RenderFieldRect(drawn);
        }
        return &result;
    }
    CCommandButton* b = m_buttons.FindById(id);
    if (b == nullptr || !b->m_bEnabled) return &result;
    b->m_bPressed = !up;
    if (!redrawAll) {
        CRect drawn = PlaceButtonDrawing(b, up, TRUE);
        if (render && !drawn.IsRectEmpty()) RenderFieldRect(drawn);
        result = b->GetRect();
        return &result;
    }
    // A full redraw rebuilds the field, the frame and the visible list before drawing every button
    // in sorted order, only b taking the new state, and presents the whole screen.
    RedrawRect(nullptr, nullptr, TRUE, FALSE);
    ComposeFrame(nullptr, &m_frameIcons);
    CollectVisibleIcons();
    m_buttons.SortByOrder();
    for (POSITION pos = m_buttons.GetHeadPosition(); pos;) {
        CCommandButton* other = static_cast<CCommandButton*>(m_buttons.GetNext(pos));
        PlaceButtonDrawing(other, other == b ? up : TRUE, FALSE);
    }
    Render(nullptr, FALSE);
    return &result;
}

// m_nHighlightedButton is -1 when none is lit. On a change the old one is released; the new one is
// pressed only if no button is held (heldId 0) or it is the held one, e.g. holding 5 and passing
// over 7 lights nothing.
void CAnimFocusView::TrackCommandButton(int x, int y, int heldId, BOOL redrawAll) {
    CCommandButton* under = m_buttons.HitTest(x, y, TRUE);
    int id = under ? under->GetId() : -1;
    if (id == m_nHighlightedButton) return;
    if (m_nHighlightedButton != -1) SetButtonState(m_nHighlightedButton, TRUE, redrawAll, TRUE);
    m_nHighlightedButton = id;
    if (id != -1 && (heldId == 0 || heldId == id)) SetButtonState(id, FALSE, redrawAll, TRUE);
}

// A 300 by 200 window at (150, 150) with caption and system menu but no sizing border, kept above
// other windows.
BOOL CAnimFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    cs.dwExStyle |= WS_EX_TOPMOST;
    cs.style = WS_CAPTION | WS_SYSMENU | FWS_ADDTOTITLE;
    cs.x = 150;
    cs.y = 150;
    cs.cx = 300;
    cs.cy = 200;
    return CFrameWnd::PreCreateWindow(cs);
}
