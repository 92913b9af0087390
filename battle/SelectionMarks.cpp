// The marks of a selected division on the battlefield: its flag over its
// centre, the ring of its order's target, and a ring under each of its men,
// which each unit carries along as its marker. Taken down again, the rings
// leave the view's icon list. Only pictures: the battle never reads them.
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "shell/OrvaneView.h"

namespace {
// The highlight: one row a state.
constexpr int kSelectionSprite = 20;
constexpr int kSelectionMarkId = 16010;
// Under every man and every feature of the field.
constexpr int kSelectionDepth = 16001;
}  // namespace

void CSelectionMarkLink::SetFrame(int frame, int) {
    CIcon* icon = Icon();
    if (icon->m_nPhaseRow == frame && icon->m_nPhaseColumn == 0) return;
    icon->m_nPhaseColumn = 0;
    icon->m_nPhaseRow = frame;
    icon->Refresh(TRUE);
}

void CSelectionMarkLink::MoveTo(int x, int y) {
    // The unit centres its marker on itself: the ring goes down to its feet.
    CUnitIconLink::MoveTo(x, y + m_drop);
}

void COrvaneView::PutSelectionMarksUp(CDivision* division) {
    if (GameMode != MODE_BATTLE || !Battle || !division || !BattleDivisions.Find(division)) return;
    const bool onField = division->m_battalions.GetCount(TRUE) > 0;
    if (division->m_centreIcon) division->m_centreIcon->SetVisible(onField);
    if (division->m_targetIcon) division->m_targetIcon->SetVisible(onField);
    division->PlaceMarkers();
    CSprite* ring = GetSprites().Find(kSelectionSprite);
    if (!ring || ring == s_pFallbackSprite) return;
    auto& marks = Battle->selectionMarks;
    for (POSITION bp = division->m_battalions.GetHeadPosition(); bp;) {
        CBattalion* b = division->m_battalions.GetBattalion(bp);
        for (POSITION up = b->m_units.GetHeadPosition(); up;) {
            CUnit* u = b->m_units.GetUnit(up);
            if (u->m_dead || u->m_lost || marks.count(u)) continue;
            CIcon* icon = AddIcon(ring, -1000, -1000, kSelectionMarkId, FALSE, 0, 24, 40, 29, 42);
            icon->m_nPhaseColumn = 0;
            icon->m_nPhaseRow = 0;
            icon->SetDepth(kSelectionDepth, FALSE);
            const auto* unitIcon = dynamic_cast<const CUnitIconLink*>(u->m_icon);
            const int drop = unitIcon ? unitIcon->Icon()->m_nHeight / 2 - icon->m_nHeight / 2 : 0;
            auto mark = std::make_unique<CSelectionMarkLink>(icon, drop);
            u->m_marker = mark.get();
            marks[u] = std::move(mark);
            u->PlaceMarker();
        }
    }
    GetIcons().Resort();
    m_bVisibleStale = true;
}

void COrvaneView::TakeSelectionMarksDown(CDivision* division) {
    if (!Battle || !division || !BattleDivisions.Find(division)) return;
    if (division->m_centreIcon) division->m_centreIcon->SetVisible(false);
    if (division->m_targetIcon) division->m_targetIcon->SetVisible(false);
    auto& marks = Battle->selectionMarks;
    for (POSITION bp = division->m_battalions.GetHeadPosition(); bp;) {
        CBattalion* b = division->m_battalions.GetBattalion(bp);
        for (POSITION up = b->m_units.GetHeadPosition(); up;) {
            CUnit* u = b->m_units.GetUnit(up);
            auto found = marks.find(u);
            if (found == marks.end()) continue;
            if (u->m_marker == found->second.get()) u->m_marker = nullptr;
            CIcon* icon = found->second->Icon();
            AddDirtyRect(icon->GetRect());
            marks.erase(found);
            GetIcons().Remove(icon, TRUE);
        }
    }
    m_bVisibleStale = true;
}
