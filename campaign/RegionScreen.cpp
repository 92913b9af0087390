// The region screen (mode 10), opened from a clan's information panel on
// the world map: the clan's land in one large picture, six pages of it
// along the bottom with a flag over the page chosen. A click on a page
// moves the flag there; any other click returns to the map.
#include "Animate/CampaignPictureNames.h"
#include "shell/OrvaneView.h"
#include "world/Nation.h"

namespace {

constexpr int kPictureSprite = 1, kPictureIcon = 0;
constexpr int kPageSprite = 200, kPageIcon = 206;
constexpr int kFlagSprite = 213, kFlagIcon = 212;
constexpr int kFlagDepth = 32766;
// The chosen page's large picture, over the region's between its title
// and its line (a greater depth lies above), under the flag.
constexpr int kViewSprite = 214, kViewIcon = 213, kViewDepth = 32765;

// Where the pages stand. The wide layout's row lies below its 800 x 600
// picture; the narrow one's, tighter, still on its 768-row screen.
CPoint PageAt(int page, bool small) {
    const CampaignPictures::PageRow& row = CampaignPictures::kRegionPageRow[small ? 0 : 1];
    return CPoint(row.left + row.step * page, row.top);
}
// The flag stands at the top left corner of its page, a little lower.
CPoint FlagAt(int page, bool small) { return PageAt(page, small) + CPoint(0, 9); }

}  // namespace

CString COrvaneView::GetRegionText(const CNation& clan, int index) {
    // A world file may name fewer pages than the screen has.
    if (index < 1 || index > int(clan.texts.size())) return CString();
    return clan.texts[size_t(index - 1)];
}

CString COrvaneView::GetRegionLabel(const CNation& clan) { return clan.label; }

BOOL COrvaneView::InitRegionMode() {
    COrvaneDoc* doc = GetDocument();
    const CNation* clan = doc ? doc->m_nations.FindByID(regionClan) : nullptr;
    if (!clan) return FALSE;
    // The flag starts over the first page, whose picture is the region's.
    regionPage = 0;
    LoadRegionSprites();
    PlaceRegionIcons();
    ShowRegionPicture(GetPicturesFolder() + GetRegionLabel(*clan) + ".giz", TRUE);
    m_bFullWindow = TRUE;
    RedrawRect(nullptr, &GetIcons());
    Render();
    return TRUE;
}

BOOL COrvaneView::LoadRegionSprites() {
    const COrvaneDoc* doc = GetDocument();
    const CNation* clan = doc ? doc->m_nations.FindByID(regionClan) : nullptr;
    if (!clan) return FALSE;
    const CString pictures = GetPicturesFolder();
    BOOL all = TRUE;
    for (int index = 1; index <= CampaignPictures::kRegionPages; ++index) {
        const CString page = GetRegionText(*clan, index);
        all &= !page.IsEmpty() && LoadSpriteSet(pictures + page + ".giz", TRUE, kPageSprite + index - 1, 1, 1, -1) != nullptr;
    }
    all &= LoadSpriteSet(pictures + CampaignPictures::kRegionFlag + ".giz", TRUE, kFlagSprite, 1, 1, -1) != nullptr;
    return all;
}

BOOL COrvaneView::PlaceRegionIcons() {
    // A page whose picture could not be read (its loader has said so) is
    // left out; the others stand in their places.
    const bool small = m_nScreenWidth <= 1024;
    for (int page = 0; page < CampaignPictures::kRegionPages; ++page) {
        CSprite* sprite = GetSprites().Find(kPageSprite + page);
        if (!sprite) continue;
        const CPoint at = PageAt(page, small);
        AddIcon(sprite, at.x, at.y, kPageIcon + page, TRUE, 0, 24, 40, 29, 42, &GetIcons());
    }
    if (CSprite* flag = GetSprites().Find(kFlagSprite)) {
        const CPoint at = FlagAt(regionPage, small);
        if (CIcon* icon = AddIcon(flag, at.x, at.y, kFlagIcon, TRUE, 0, 24, 40, 29, 42, &GetIcons()))
            icon->SetDepth(kFlagDepth, FALSE);
        GetIcons().Resort();
    }
    return TRUE;
}

BOOL COrvaneView::ShowRegionPicture(const CString& path, BOOL render) {
    // The picture shown before gives way to this one.
    if (CIcon* old = GetIcons().FindById(kPictureIcon)) GetIcons().Remove(old, TRUE);
    GetSprites().RemoveById(kPictureSprite, TRUE);
    CSprite* sprite = LoadSpriteSet(path, TRUE, kPictureSprite, 1, 1, -1);
    if (!sprite) return FALSE;
    const CampaignPictures::Place& at = CampaignPictures::kRegionPictureAt[m_nScreenWidth <= 1024 ? 0 : 1];
    CIcon* icon = AddIcon(sprite, at.x, at.y, kPictureIcon, TRUE, 0, 0, 0, 0, 0, &GetIcons());
    if (!icon) return FALSE;
    CRect area = icon->GetRect();
    RedrawRect(&area, &GetIcons());
    if (render) Render(&area);
    return TRUE;
}

void COrvaneView::SelectRegionPage(int page) {
    CIcon* flag = GetIcons().FindById(kFlagIcon);
    if (!flag || page < 0 || page >= CampaignPictures::kRegionPages) return;
    regionPage = page;
    const CRect was = flag->GetRect();
    const CPoint at = FlagAt(page, m_nScreenWidth <= 1024);
    flag->SetPosition(at.x, at.y, FALSE);
    const CRect now = flag->GetRect();
    CRect area;
    area.UnionRect(&was, &now);
    RedrawRect(&area, &GetIcons());
    Render(&area);
    // The page chosen shows large over the region's picture; the first
    // page is the region's picture itself.
    const CIcon* picture = GetIcons().FindById(kPictureIcon);
    CRect shown = picture ? picture->GetRect() : CRect();
    if (CIcon* old = GetIcons().FindById(kViewIcon)) GetIcons().Remove(old, TRUE);
    GetSprites().RemoveById(kViewSprite, TRUE);
    const COrvaneDoc* doc = GetDocument();
    const CNation* clan = doc ? doc->m_nations.FindByID(regionClan) : nullptr;
    if (clan && picture && page > 0) {
        const std::string name = CampaignPictures::RegionViewName(GetRegionLabel(*clan).GetString(),
                                                                  GetRegionText(*clan, page + 1).GetString(), page + 1);
        if (CSprite* sprite = LoadSpriteSet(GetPicturesFolder() + name.c_str() + ".giz", TRUE, kViewSprite, 1, 1, -1)) {
            const int x = shown.left + (shown.Width() - sprite->GetWidth()) / 2;
            const int y = shown.top + CampaignPictures::kRegionViewTop;
            if (CIcon* icon = AddIcon(sprite, x, y, kViewIcon, TRUE, 0, 0, 0, 0, 0, &GetIcons())) {
                icon->SetDepth(kViewDepth, FALSE);
                GetIcons().Resort();
            }
        }
    }
    if (!shown.IsRectEmpty()) {
        RedrawRect(&shown, &GetIcons());
        Render(&shown);
    }
}

void COrvaneView::OnLButtonDownRegion(UINT, CPoint point) {
    for (int page = 0; page < CampaignPictures::kRegionPages; ++page) {
        const CIcon* icon = GetIcons().FindById(kPageIcon + page);
        if (icon && icon->GetRect().PtInRect(point)) {
            SelectRegionPage(page);
            return;
        }
    }
    ChangeMode(MODE_WORLD_MAP);
}
