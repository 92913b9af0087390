/*
 * Places sprites as icons on a picture, keeps them in a list ordered by depth, and composes screen
 * areas from a background and the icons over it. Moving an icon or changing its depth goes through
 * its owner link, which re-sorts the list on a depth change and passes the old and new rectangles
 * to a view and a dialog as dirty areas. ComposeAreas rebuilds a tile grid of the enabled icons on
 * each call and draws, per area, only the icons whose tiles meet it. Icons and lists are saved
 * through CArchive, and the links are reattached after loading.
 */
#include "Animate/Icon.h"

#include "Animate/RLESprite.h"

#include <climits>
#include <cstdint>

IMPLEMENT_SERIAL(CIcon, CObject, 0)
IMPLEMENT_SERIAL(CIconList, CObList, 0)

namespace {

// Written first by CIcon::Serialize; loading refuses any other value.
constexpr DWORD kIconLayout = 1;

// Selects a cell on a sheet of either kind; plain sprites have one cell.
void SetSpritePhase(CSprite* sprite, int column, int row) {
    // Row is set before column on both sheet kinds; any other sprite class ignores the phase.
    if (auto* p = DYNAMIC_DOWNCAST(CPhasedSprite, sprite)) {
        p->SetRow(row);
        p->SetColumn(column);
    } else if (auto* r = DYNAMIC_DOWNCAST(RLESprite, sprite)) {
        r->SetRow(row);
        r->SetColumn(column);
    }
}

}  // namespace

CIcon::CIcon(CSprite* sprite, const RECT& frame, UINT state, int width, int height)
    : m_pSprite(sprite), m_nState(state), m_rcFrame(frame), m_nWidth(width), m_nHeight(height) {
    m_frameOffset = CPoint(-frame.left, -frame.top);
}

CRect CIcon::GetBoundingRect() const {
    // A hit rectangle is relative to the icon's position: (4, 2, 20, 30) at (100, 50) gives (104,
    // 52, 120, 80).
    if (m_rcHit.IsRectNull()) return GetRect();
    CRect r = m_rcHit;
    r.OffsetRect(m_x, m_y);
    return r;
}

CPoint CIcon::GetCenter() const {
    // Taken from the frame rectangle, unlike SetCenter, which uses m_nWidth and m_nHeight.
    CPoint c = m_rcFrame.CenterPoint();
    return CPoint(c.x + m_x, c.y + m_y);
}

void CIcon::Moved(const CRect& before, BOOL redraw) {
    // Without redraw or a link the position still changes; only the notice is skipped.
    if (!redraw || m_pLink == nullptr) return;
    CRect after = GetRect();
    m_pLink->Notify(this, CViewLink::kMoved, &before, &after, true);
}

void CIcon::SetPosition(int x, int y, BOOL redraw) {
    CRect before = GetRect();
    m_previous = CPoint(m_x, m_y);
    m_x = x, m_y = y;
    Moved(before, redraw);
}

// Integer halves: width 38 and height 48 centred on (100, 200) give top-left (81, 176).
void CIcon::SetCenter(int x, int y, BOOL redraw) { SetPosition(x - m_nWidth / 2, y - m_nHeight / 2, redraw); }

// The same 38 x 48 icon standing on (100, 200) gets top-left (81, 152).
void CIcon::SetBottomCenter(int x, int y, BOOL redraw) { SetPosition(x - m_nWidth / 2, y - m_nHeight, redraw); }

void CIcon::Refresh(BOOL redraw) {
    m_previous = CPoint(m_x, m_y);
    // The current rectangle serves as the "before" area, so the link marks where the icon already
    // stands.
    Moved(GetRect(), redraw);
}

void CIcon::SetDepth(int depth, BOOL redraw) {
    if (depth == m_nDepth) return;
    m_nDepth = depth;
    CRect r = GetRect();
    // The kDepth notice makes the list reorder even when redraw is FALSE; a dirty rectangle is
    // added only with redraw.
    if (m_pLink) m_pLink->Notify(this, CViewLink::kDepth, &r, nullptr, redraw != FALSE);
}

BOOL CIcon::HitTest(int x, int y, BOOL rectOnly, int ml, int mt, int mr, int mb) {
    CRect r = GetRect();
    if (rectOnly) {
        // Margins widen each side; PtInRect counts the left and top edges but not the right and
        // bottom.
        if (ml || mt || mr || mb) r = CRect(r.left - ml, r.top - mt, r.right + mr, r.bottom + mb);
        return r.PtInRect(CPoint(x, y));
    }
    // Strict comparisons: in the pixel test a point on the rectangle's border is a miss.
    if (!(x > r.left && x < r.right && y > r.top && y < r.bottom) || m_pSprite == nullptr) return FALSE;
    if (!m_bStatic) {
        // The sprite is placed at the icon first, so its own test works in the same coordinates;
        // sheets test the icon's cell.
        m_pSprite->Move(m_x, m_y, FALSE);
        if (auto* p = DYNAMIC_DOWNCAST(CPhasedSprite, m_pSprite)) return p->HitTestPhase(x, y, m_nPhaseColumn, m_nPhaseRow);
        if (auto* rle = DYNAMIC_DOWNCAST(RLESprite, m_pSprite)) return rle->HitTestPhase(x, y, m_nPhaseColumn, m_nPhaseRow);
        return m_pSprite->HitTest(x, y);
    }
    // Phase -1 adds no cell offset; column 2 of a 38-wide sheet with x - m_x = 5 reads sheet
    // column 81.
    int px = x - m_x + (m_nPhaseColumn != -1 ? m_nPhaseColumn * m_nWidth : 0);
    int py = y - m_y + (m_nPhaseRow != -1 ? m_nPhaseRow * m_nHeight : 0);
    const BYTE* p = m_pSprite->GetPixelAddress(px, py);
    if (p == nullptr) return FALSE;
    // An 8-bit pixel hits unless it is the transparent index; deeper pixels pack their first three
    // bytes, lowest first.
    if (m_pSprite->GetBitCount() == 8) return p[0] != m_pSprite->GetTransparentIndex();
    DWORD packed = p[0] | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16);
    return !(m_pSprite->IsTransparent() && packed == m_pSprite->GetTransparentColor());
}

const CRect* CIcon::Draw(CDIB* target, const RECT& clip) {
    // The returned pointer refers to this one shared rectangle, which the next Draw overwrites.
    static CRect drawn;
    // Only static, enabled icons draw here; others are drawn by DrawAll or ComposeAreas.
    if (!m_bStatic || !m_bEnabled || m_pSprite == nullptr || target == nullptr) return nullptr;
    CRect r = GetBoundingRect();
    // A null clip rectangle means no clipping.
    if (!CRect(clip).IsRectNull() && !r.IntersectRect(&r, &clip)) return nullptr;
    CRect t = target->GetRect();
    if (!r.IntersectRect(&r, &t)) return nullptr;
    m_pSprite->Move(m_x, m_y, FALSE);
    m_pSprite->Draw(target, &r, 1.0);
    drawn = r;
    return &drawn;
}

void CIcon::SelectPhase() {
    if (m_bStatic || m_pSprite == nullptr) return;
    // Phase row -1 with a current step lets the running sequence choose the cell; otherwise the
    // fixed phase is used.
    if (m_nPhaseRow == -1 && m_pStep)
        SetSpritePhase(m_pSprite, m_pStep->column, m_pStep->row);
    else
        SetSpritePhase(m_pSprite, m_nPhaseColumn, m_nPhaseRow);
}

void CIcon::SetSequenceTable(const CAnimStep* const table[kAnimSequences], const CAnimStep* initial) {
    for (int i = 0; i < kAnimSequences; ++i) m_sequences[i] = table[i];
    // The initial step becomes both the restart point and the current step.
    m_pSequence = m_pStep = initial;
}

void CIcon::StartSequence(int kind, int facing) {
    // An out-of-range kind or facing, or a missing or empty sequence, leaves the running sequence
    // alone.
    if (kind < 0 || kind >= kAnimKinds || facing < 0 || facing >= kAnimFacings) return;
    const CAnimStep* s = m_sequences[kind * kAnimFacings + facing];
    if (s == nullptr || s->IsEnd()) return;
    m_pSequence = m_pStep = s;
}

void CIcon::StepSequence() {
    if (m_pStep == nullptr) return;
    ++m_pStep;
    // Each sequence must end with a step whose IsEnd is true; stepping onto it returns to the
    // sequence's first step.
    if (m_pStep->IsEnd()) m_pStep = m_pSequence;
}

void CIcon::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Order: layout, two flag bytes, seventeen words, name, then x, y and depth; loading reads
        // them back in exactly this order.
        ar << kIconLayout << BYTE(m_bStatic ? 1 : 0) << BYTE(m_bEnabled ? 1 : 0) << DWORD(m_nId) << DWORD(m_nHeight)
           << DWORD(m_nSpareWord) << DWORD(m_nSpriteWord) << DWORD(m_nState) << DWORD(m_nAfterKeyWord)
           << DWORD(m_nWidth) << DWORD(m_frameData[0]) << DWORD(m_frameData[1]) << DWORD(m_previous.x)
           << DWORD(m_previous.y) << DWORD(m_rcFrame.left) << DWORD(m_rcFrame.top) << DWORD(m_rcFrame.right)
           << DWORD(m_rcFrame.bottom) << DWORD(m_frameOffset.x) << DWORD(m_frameOffset.y) << m_strName << DWORD(m_x)
           << DWORD(m_y) << DWORD(m_nDepth);
        return;
    }
    DWORD layout;
    ar >> layout;
    // Any other layout would leave the rest of the archive out of step.
    if (layout != kIconLayout) throw CArchiveException(CArchiveException::badSchema);
    BYTE st, en;
    DWORD w[20];
    ar >> st >> en;
    // w[0] to w[16] are the seventeen words between the flags and the name, in the order stored.
    for (int i = 0; i < 17; ++i) ar >> w[i];
    ar >> m_strName >> w[17] >> w[18] >> w[19];
    m_bStatic = st, m_bEnabled = en;
    // Negative values were stored as DWORD and come back through the int cast.
    m_nId = (int)w[0], m_nHeight = (int)w[1], m_nSpareWord = (int)w[2], m_nSpriteWord = (int)w[3];
    m_nState = w[4], m_nAfterKeyWord = (int)w[5], m_nWidth = (int)w[6];
    m_frameData[0] = (int)w[7], m_frameData[1] = (int)w[8];
    m_previous = CPoint((int)w[9], (int)w[10]);
    m_rcFrame = CRect((int)w[11], (int)w[12], (int)w[13], (int)w[14]);
    m_frameOffset = CPoint((int)w[15], (int)w[16]);
    m_x = (int)w[17], m_y = (int)w[18], m_nDepth = (int)w[19];
}

// --- link and list ---------------------------------------------------------------

CIconLink::CIconLink(CIconList* list) : CViewLink(list) {}

void CIconLink::Notify(CObject* object, UINT flags, const RECT* oldRect, const RECT* newRect, bool redraw) {
    CIcon* icon = DYNAMIC_DOWNCAST(CIcon, object);
    if (flags & kDepth) {
        // m_pList is the list this link was built with; the icon is moved to its new depth before
        // any dirty areas are added.
        if (icon) static_cast<CIconList*>(m_pList)->Reposition(icon);
    }
    if (!redraw) return;
    // The view and the dialog get the same areas: the old rectangle always, the new one only on a
    // move.
    for (CDirtyRectSink* sink : {m_pView, m_pDialog}) {
        if (sink == nullptr) continue;
        if (oldRect) sink->AddDirtyRect(*oldRect);
        if ((flags & kMoved) && newRect) sink->AddDirtyRect(*newRect);
    }
}

CIconList::CIconList() : m_link(this) {}

BOOL CIconList::Insert(CIcon* icon) {
    // The list stays ascending by depth; a new icon goes before the first as deep or deeper, so
    // depths 1, 3, 5 plus a 3 give 1, 3 (new), 3, 5.
    icon->SetOwnerLink(&m_link);
    for (POSITION pos = GetHeadPosition(); pos;) {
        POSITION at = pos;
        if (static_cast<CIcon*>(GetNext(pos))->GetDepth() >= icon->GetDepth()) {
            InsertBefore(at, icon);
            return TRUE;
        }
    }
    AddTail(icon);
    return TRUE;
}

void CIconList::DrawAll(CDIB* target, BOOL everyIcon, UINT mask, const RECT& clip) {
    if (target == nullptr) return;
    CRect t = target->GetRect();
    bool clipped = !CRect(clip).IsRectNull();
    for (POSITION pos = GetHeadPosition(); pos;) {
        CIcon* icon = static_cast<CIcon*>(GetNext(pos));
        // Disabled icons never draw; the others need a state bit in the mask unless everyIcon is
        // set.
        if (!icon->m_bEnabled || !(everyIcon || (icon->m_nState & mask))) continue;
        CRect r = icon->GetBoundingRect();
        if (clipped && !r.IntersectRect(&r, &clip)) continue;
        if (!r.IntersectRect(&r, &t) || icon->m_pSprite == nullptr) continue;
        // The phase is chosen before the sprite is placed and drawn at the icon's factor.
        icon->SelectPhase();
        icon->m_pSprite->Move(icon->m_x, icon->m_y, FALSE);
        icon->m_pSprite->Draw(target, &r, icon->m_dFactor);
    }
}

void CIconBuckets::Build(CIconList* icons, CPoint shift) {
    // Cleared first: with no list or no eligible icon, m_columns stays 0 and TileRange finds
    // nothing.
    m_entries.clear();
    m_columns = m_rows = 0;
    if (icons == nullptr) return;
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (POSITION pos = icons->GetHeadPosition(); pos;) {
        CIcon* icon = static_cast<CIcon*>(icons->GetNext(pos));
        // Icons that are disabled, have no sprite or have no area are left out of the grid.
        if (!icon->m_bEnabled || icon->m_pSprite == nullptr || icon->m_nWidth <= 0 || icon->m_nHeight <= 0) continue;
        Entry e{icon, icon->m_x + shift.x, icon->m_y + shift.y, icon->m_x + shift.x + icon->m_nWidth,
                icon->m_y + shift.y + icon->m_nHeight};
        left = std::min(left, e.left), top = std::min(top, e.top);
        right = std::max(right, e.right), bottom = std::max(bottom, e.bottom);
        m_entries.push_back(e);
    }
    if (m_entries.empty()) return;
    // Tiles of 64 pixels over the icons' extent, at most 128 a side: icons
    // parked far off the screen widen the tiles rather than the table. A
    // tile's side is a power of two, so finding a tile is a shift.
    const long long width = (long long)right - left, height = (long long)bottom - top;
    m_left = left, m_top = top;
    // A width of 300 gives 300 >> 6 = 4, so shift 6 and 5 columns; 10000 gives 156 at shift 6, so
    // shift 7 and 79 columns.
    auto side = [](long long extent, int& shift, int& count) {
        shift = 6;
        while ((extent >> shift) >= 128) ++shift;
        count = int((extent >> shift) + 1);
    };
    side(width, m_shiftX, m_columns);
    side(height, m_shiftY, m_rows);
    const size_t tiles = size_t(m_columns) * size_t(m_rows);
    // Each tile's count goes in the slot after it; the running sum then makes m_start[t] the first
    // item of tile t and m_start[tiles] the total.
    m_start.assign(tiles + 1, 0);
    for (const Entry& e : m_entries) {
        int c0, r0, c1, r1;
        TileRange(CRect(e.left, e.top, e.right, e.bottom), c0, r0, c1, r1);
        for (int c = c0; c <= c1; ++c)
            for (int r = r0; r <= r1; ++r) ++m_start[size_t(c * m_rows + r) + 1];
    }
    for (size_t t = 0; t < tiles; ++t) m_start[t + 1] += m_start[t];
    // Room to spare: icons that walk onto tile edges cover more tiles.
    const size_t items = size_t(m_start[tiles]);
    if (items > m_items.capacity()) m_items.reserve(items + items / 2);
    m_items.resize(items);
    // One write cursor per tile, starting at its first item; the second pass files each entry's
    // index into every tile it covers.
    m_fill.assign(m_start.begin(), m_start.end() - 1);
    for (size_t n = 0; n < m_entries.size(); ++n) {
        const Entry& e = m_entries[n];
        int c0, r0, c1, r1;
        TileRange(CRect(e.left, e.top, e.right, e.bottom), c0, r0, c1, r1);
        for (int c = c0; c <= c1; ++c)
            for (int r = r0; r <= r1; ++r) m_items[size_t(m_fill[size_t(c * m_rows + r)]++)] = int(n);
    }
    // One slot per entry at least; it never shrinks.
    if (m_seen.size() < m_entries.size()) m_seen.resize(m_entries.size(), 0);
}

bool CIconBuckets::TileRange(const CRect& area, int& c0, int& r0, int& c1, int& r1) const {
    // An empty grid or an empty area returns false and leaves the outputs untouched.
    if (m_columns == 0 || area.IsRectEmpty()) return false;
    const long long x0 = (long long)area.left - m_left, y0 = (long long)area.top - m_top;
    // Right and bottom are exclusive, hence the -1; with m_left 100 and shift 6, area 50..200
    // gives columns 0 to 1.
    const long long x1 = (long long)area.right - 1 - m_left, y1 = (long long)area.bottom - 1 - m_top;
    if (x1 < 0 || y1 < 0 || (x0 >> m_shiftX) >= m_columns || (y0 >> m_shiftY) >= m_rows) return false;
    c0 = int(std::max(0LL, x0) >> m_shiftX), r0 = int(std::max(0LL, y0) >> m_shiftY);
    c1 = int(std::min<long long>(x1 >> m_shiftX, m_columns - 1)), r1 = int(std::min<long long>(y1 >> m_shiftY, m_rows - 1));
    return true;
}

void ComposeArea(CDIB& background, CDIB* target, const RECT* r, CIconList* icons, BOOL notify) {
    CRect area = background.PictureRect();
    // Without r the whole picture is composed.
    if (r) area &= *r;
    ComposeAreas(background, target, std::span<const CRect>(&area, 1), icons, notify);
}

void ComposeAreas(CDIB& background, CDIB* target, std::span<const CRect> areas, CIconList* icons, BOOL notify) {
    if (target == nullptr) return;
    // The screen is composed on one thread: one set of tables serves every
    // frame, keeping the room it has grown to.
    static CIconBuckets buckets;
    const CRect all = background.PictureRect();
    // Most frames of a quiet screen change nothing: no tiles to file then.
    if (std::none_of(areas.begin(), areas.end(), [&](const CRect& a) { return !(a & all).IsRectEmpty(); })) return;
    // Rebuilt on every call, so the tiles follow where the icons stand now.
    buckets.Build(icons);
    for (const CRect& wanted : areas) {
        CRect area = wanted & all;
        if (area.IsRectEmpty()) continue;
        // The background is copied over the area first, and the icons are then drawn clipped to
        // it.
        background.Copy(target, area.left, area.top, area.Width(), area.Height(), area.left, area.top, DIB_NO_KEY);
        buckets.ForEachMeeting(area, [&](CIcon* icon) {
            icon->SelectPhase();
            // Here notify reaches the sprite's Move; DrawAll and Draw always pass FALSE.
            icon->m_pSprite->Move(icon->m_x, icon->m_y, notify);
            icon->m_pSprite->Draw(target, &area, 1.0);
        });
    }
}

CIcon* CIconList::Remove(CIcon* icon, BOOL deleteIt) {
    POSITION pos = Find(icon);
    // An icon not in the list is left alone, even with deleteIt.
    if (pos == nullptr) return nullptr;
    RemoveAt(pos);
    if (deleteIt) {
        delete icon;
        // A null return therefore means either "not found" or "deleted".
        return nullptr;
    }
    return icon;
}

CIcon* CIconList::RemoveById(int id, BOOL deleteIt) {
    CIcon* icon = FindById(id);
    return icon ? Remove(icon, deleteIt) : nullptr;
}

void CIconList::DeleteAll() {
    while (!IsEmpty()) delete RemoveHead();
}

CIcon* CIconList::FindById(int id) const {
    for (POSITION pos = GetHeadPosition(); pos;) {
        CIcon* icon = static_cast<CIcon*>(GetNext(pos));
        if (icon->m_nId == id) return icon;
    }
    return nullptr;
}

int CIconList::GetLargestId() const {
    // Starting at 0, an empty list or one with only negative ids gives 0.
    int best = 0;
    for (POSITION pos = GetHeadPosition(); pos;) best = std::max(best, static_cast<CIcon*>(GetNext(pos))->m_nId);
    return best;
}

int CIconList::CountByState(UINT mask) const {
    // A zero mask counts every icon, whatever its state.
    if (mask == 0) return GetCount();
    int n = 0;
    for (POSITION pos = GetHeadPosition(); pos;) n += (static_cast<CIcon*>(GetNext(pos))->m_nState & mask) ? 1 : 0;
    return n;
}

CIcon* CIconList::HitTest(int x, int y, BOOL rectOnly, int ml, int mt, int mr, int mb) const {
    // The first hit in list order wins, so the shallowest icon is found first.
    for (POSITION pos = GetHeadPosition(); pos;) {
        CIcon* icon = static_cast<CIcon*>(GetNext(pos));
        if (icon->HitTest(x, y, rectOnly, ml, mt, mr, mb)) return icon;
    }
    return nullptr;
}

void CIconList::Reposition(CIcon* icon) {
    // Where the icon stands and where Insert would put it once it is taken
    // out (before the first other icon as deep or deeper), in one pass: a
    // moving man mostly keeps his place among the others, and then the
    // list stays as it is.
    const int depth = icon->GetDepth();
    POSITION self = nullptr, before = nullptr;
    for (POSITION pos = GetHeadPosition(); pos;) {
        POSITION at = pos;
        CIcon* other = static_cast<CIcon*>(GetNext(pos));
        if (self == nullptr && other == icon) {
            self = at;
            if (before) break;
        } else if (before == nullptr && other->GetDepth() >= depth) {
            before = at;
            if (self) break;
        }
    }
    // An icon not in this list is ignored.
    if (self == nullptr) return;
    icon->SetOwnerLink(&m_link);
    POSITION next = self;
    GetNext(next);
    // The icon already stands just before its target, or last when there is no target, so the
    // order is already right.
    if (before == next) return;
    RemoveAt(self);
    if (before) InsertBefore(before, icon);
    else AddTail(icon);
}

void CIconList::Resort() {
    CObList all;
    while (!IsEmpty()) all.AddTail(RemoveHead());
    while (!all.IsEmpty()) Insert(static_cast<CIcon*>(all.RemoveHead()));
}

void CIconList::RemoveByKeyRange(double upper, double lower, BOOL deleteIt) {
    // The loop steps back before removing, so removing `at` does not lose the walk; both bounds
    // are included.
    for (POSITION pos = GetTailPosition(); pos;) {
        POSITION at = pos;
        CIcon* icon = static_cast<CIcon*>(GetPrev(pos));
        if (lower <= icon->m_dKey && icon->m_dKey <= upper) {
            RemoveAt(at);
            if (deleteIt) delete icon;
        }
    }
}

void CIconList::Serialize(CArchive& ar) {
    // Loading deletes the current icons before reading the stored ones.
    if (ar.IsLoading()) DeleteAll();
    CObList::Serialize(ar);
    if (!ar.IsLoading()) return;
    bool allIcons = true;
    // Every loaded object must be a CIcon; otherwise all are deleted and badClass is thrown.
    for (POSITION pos = GetHeadPosition(); pos;) allIcons &= DYNAMIC_DOWNCAST(CIcon, GetNext(pos)) != nullptr;
    if (!allIcons) {
        DeleteAll();
        throw CArchiveException(CArchiveException::badClass);
    }
    // Links are not in the archive, so each loaded icon is pointed at this list's link.
    for (POSITION pos = GetHeadPosition(); pos;) static_cast<CIcon*>(GetNext(pos))->SetOwnerLink(&m_link);
}
