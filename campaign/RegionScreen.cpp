// The region screen (mode 10), opened from a clan's panel of figures on
// the world map: the clan's land in one large picture, six pages of it
// along the bottom with a flag over the page chosen. A click on a page
// moves the flag there; any other click returns to the map.
#include <algorithm>
#include <string>
#include <vector>

#include "Animate/CampaignPictureNames.h"
#include "Animate/LetterSet.h"
#include "Animate/PortraitNames.h"
#include "core/WordWrap.h"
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

namespace CP = CampaignPictures;

// What the pages tell of a clan, from the world as it stands.
struct RegionFacts {
    std::string clan;
    std::vector<std::string> castles;  // the seat first
    bool seat = false;
    std::vector<std::string> provinces;  // where those castles stand
    int generals = 0;  // alive
    COrvaneDoc::CTroopFigures troops;  // what the world map's panel weighs into its troops
    int year = 0;
};

RegionFacts FactsOf(const COrvaneDoc& doc, int clan) {
    RegionFacts f;
    f.clan = doc.m_nations.GetNameByID(clan).GetString();
    f.year = doc.m_campaign.m_nYear;
    // The seat is the clan's first castle marked as a home, as the game
    // finds it.
    for (POSITION pos = doc.m_castles.GetHeadPosition(); pos;) {
        const CCastle* c = doc.m_castles.GetCastle(pos);
        if (c->owner != clan) continue;
        const std::string name = c->name.GetString();
        if (c->isHome && !f.seat) f.castles.insert(f.castles.begin(), name), f.seat = true;
        else f.castles.push_back(name);
    }
    // A province is the clan's while it holds a castle in it, whatever
    // owner the province itself was stored with: the hand-overs move
    // castles, not provinces.
    for (POSITION pos = doc.m_states.GetHeadPosition(); pos;) {
        const CState* p = static_cast<const CState*>(doc.m_states.GetNext(pos));
        for (POSITION at = doc.m_castles.GetHeadPosition(); at;) {
            const CCastle* c = doc.m_castles.GetCastle(at);
            if (c->owner == clan && c->region == p->id) {
                f.provinces.push_back(p->name.GetString());
                break;
            }
        }
    }
    for (POSITION pos = doc.m_persons.GetHeadPosition(); pos;) {
        const CPerson* p = doc.m_persons.GetPerson(pos);
        f.generals += p->clan == clan && p->alive;
    }
    f.troops = doc.CountTroopFigures(clan);
    return f;
}

std::string LordName(const CPerson& p) {
    const std::string family = p.familyName.GetString(), given = p.givenName.GetString();
    if (given.empty()) return "The " + family;
    return family + " " + given;
}

std::string LordTitle(const std::string& clan) {
    if (clan == "Warrior Monks") return "Abbot of the Warrior Monks";
    if (clan == "Emperor") return "Sovereign of the court at Kyoto";
    if (clan == "Independent") return "Foremost captain of the free towns";
    return "Lord of the House of " + clan;
}

// "A", "A and B", "A, B and C".
std::string Listed(const std::vector<std::string>& items) {
    std::string all;
    for (size_t i = 0; i < items.size(); ++i)
        all += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return all;
}

// `text` cut at its spaces into lines of at most `letters` letters.
std::vector<std::string> Wrapped(const std::string& text, int letters) {
    return WrapWords(text, [letters](const std::string& line) { return int(line.size()) <= letters; });
}

}  // namespace

const CPerson* COrvaneView::GetRegionLord() const {
    // The clan's leader while he lives and serves it; else its foremost
    // general alive (the first of equals).
    const COrvaneDoc* doc = GetDocument();
    if (!doc) return nullptr;
    const CNation* clan = doc->m_nations.FindByID(regionClan);
    const CPerson* leader = clan ? doc->m_persons.FindByID(clan->GetLeaderId()) : nullptr;
    if (leader && leader->clan == regionClan && leader->alive) return leader;
    const CPerson* lord = nullptr;
    for (POSITION pos = doc->m_persons.GetHeadPosition(); pos;) {
        const CPerson* p = doc->m_persons.GetPerson(pos);
        if (p->clan == regionClan && p->alive && (!lord || p->merit > lord->merit)) lord = p;
    }
    return lord;
}

std::vector<COrvaneView::CRegionLine> COrvaneView::GetRegionPageLines(int page, int letterWidth) const {
    std::vector<CRegionLine> lines;
    const COrvaneDoc* doc = GetDocument();
    if (!doc || !doc->m_nations.FindByID(regionClan)) return lines;
    if (page != CP::kRegionCastlesPage && page != CP::kRegionLordPage && page != CP::kRegionArmyPage) return lines;
    const RegionFacts f = FactsOf(*doc, regionClan);
    const int lw = std::max(1, letterWidth);
    const auto add = [&](const std::string& text, int x, int y) { lines.push_back({CString(text.c_str()), x, y}); };
    const auto width = [&](const std::string& text) { return int(text.size()) * lw; };
    const std::string year = std::to_string(f.year);
    if (page == CP::kRegionCastlesPage) {
        const CP::Box& box = CP::kRegionCastlesText;
        const int letters = (box.right - box.left) / lw;
        int y = box.top;
        const auto para = [&](const std::string& text, int indent) {
            for (const std::string& l : Wrapped(text, letters - indent / lw)) {
                add(l, box.left + indent, y);
                y += CP::kRegionLineStep;
            }
        };
        if (f.castles.empty()) {
            para("The " + f.clan + " hold no castle in " + year +
                     ". They march with others' armies and wait for a castle of their own.",
                 0);
            return lines;
        }
        add("In " + year + " the " + f.clan + " hold:", box.left, y);
        y += CP::kRegionLineStep + 6;
        const int indent = 14;
        const std::string provinces =
            f.provinces.empty() ? ""
                                : std::string(f.provinces.size() == 1 ? "Province: " : "Provinces: ") + Listed(f.provinces);
        // A castle a line while they all fit above the provinces; else one
        // list of them.
        const int provinceLines = provinces.empty() ? 0 : int(Wrapped(provinces, letters).size()) + 1;
        const int room = (box.bottom - y) / CP::kRegionLineStep - provinceLines;
        if (int(f.castles.size()) <= room) {
            for (size_t i = 0; i < f.castles.size(); ++i) {
                add(f.castles[i], box.left + indent, y);
                if (i == 0 && f.seat) add("their seat", box.right - width("their seat"), y);
                y += CP::kRegionLineStep;
            }
        } else {
            std::vector<std::string> named = f.castles;
            if (f.seat) named[0] += " (their seat)";
            para(Listed(named) + ".", indent);
        }
        if (!provinces.empty()) {
            y += 8;
            para(provinces, 0);
        }
        return lines;
    }
    if (page == CP::kRegionLordPage) {
        const CP::Box& box = CP::kRegionLordText;
        const int letters = (box.right - box.left) / lw, centre = (box.left + box.right) / 2;
        int y = box.top;
        const auto centred = [&](const std::string& text) {
            for (const std::string& l : Wrapped(text, letters)) {
                add(l, centre - width(l) / 2, y);
                y += CP::kRegionLineStep;
            }
        };
        const CPerson* lord = GetRegionLord();
        if (!lord) {
            centred("No lord leads the " + f.clan + " in " + year + ".");
            return lines;
        }
        centred(LordName(*lord));
        y += 8;
        centred(LordTitle(f.clan));
        y += 16;
        centred(f.castles.empty() ? "He holds no castle yet."
                : f.seat          ? "His seat is " + f.castles[0] + "."
                                  : "He holds " + f.castles[0] + ".");
        y += 8;
        centred(std::to_string(f.generals) + (f.generals == 1 ? " general serves" : " generals serve") +
                " under his banner in " + year + ".");
        return lines;
    }
    const int middle = CP::kRegionViewSize.width / 2;
    const std::string heading = "The army of the " + f.clan + " in " + year;
    add(heading, middle - width(heading) / 2, CP::kRegionArmyHeadingTop);
    // The men, horses and rifles the map's troops are weighed from, so
    // that the page's own figures give its troops by the rule it states.
    const std::string rows[5][2] = {{"Generals", std::to_string(f.generals)},
                                    {"Men", std::to_string(f.troops.units)},
                                    {"Of them on horse", std::to_string(f.troops.horses)},
                                    {"Of them with rifles", std::to_string(f.troops.rifles)},
                                    {"Troops", std::to_string(f.troops.Total())}};
    int y = CP::kRegionArmyRowsTop;
    for (const auto& row : rows) {
        add(row[0], middle - CP::kRegionArmyGap - width(row[0]), y);
        add(row[1], middle + CP::kRegionArmyGap, y);
        y += CP::kRegionLineStep;
    }
    const std::string note = "Troops: men, plus 2 per horse and 3 per rifle";
    add(note, middle - width(note) / 2, y + 4);
    return lines;
}

namespace {

// `face` (a portrait) drawn into `page` (true colour) at `at`, `scale`
// times its size, each pixel between four of the face's.
void DrawFace(CDIB& face, CDIB& page, CPoint at, int scale) {
    if (face.GetBitCount() == 8 && !face.ConvertTo24Bit()) return;
    if (face.GetBitCount() != 24 || page.GetBitCount() != 24 || scale < 1) return;
    const int fw = face.PictureWidth(), fh = face.PictureHeight();
    const auto from = [&](int x, int y) { return face.GetPixelAddress(std::clamp(x, 0, fw - 1), std::clamp(y, 0, fh - 1)); };
    for (int y = 0; y < fh * scale; ++y)
        for (int x = 0; x < fw * scale; ++x) {
            BYTE* to = page.GetPixelAddress(at.x + x, at.y + y);
            if (!to) continue;
            // The face's pixel centres lie at (i + 0.5) x scale.
            const int sx = 2 * x + 1 - scale, sy = 2 * y + 1 - scale, d = 2 * scale;
            const int x0 = sx >= 0 ? sx / d : -1, y0 = sy >= 0 ? sy / d : -1;
            const int ax = sx - x0 * d, ay = sy - y0 * d;  // 0..d
            const BYTE *p00 = from(x0, y0), *p10 = from(x0 + 1, y0), *p01 = from(x0, y0 + 1), *p11 = from(x0 + 1, y0 + 1);
            for (int c = 0; c < 3; ++c) {
                const int top = p00[c] * (d - ax) + p10[c] * ax, bottom = p01[c] * (d - ax) + p11[c] * ax;
                to[c] = BYTE((top * (d - ay) + bottom * ay + d * d / 2) / (d * d));
            }
        }
    page.PixelsChanged();
}

}  // namespace

void COrvaneView::WriteRegionPage(CSprite& picture, int page, const std::vector<CRegionLine>* lines) {
    // Written in true colour, so that the words and the face keep their own
    // colours whatever the page's.
    if (picture.GetBitCount() == 8) {
        if (!picture.ConvertTo24Bit()) return;
        picture.AfterLoad();
    }
    if (page == CP::kRegionLordPage) {
        const COrvaneDoc* doc = GetDocument();
        const CPerson* lord = GetRegionLord();
        CSprite face;
        const CString name = doc && lord ? PortraitFile(doc->GetPortraitPath(), lord->text3) : CString();
        if (lord && !HasFailed(name) && face.LoadPicture(name, m_nColourDepth, nullptr)) {
            const CP::Place at = lines ? CP::kRegionLordPortraitAt : CP::kRegionLordFaceAt;
            DrawFace(face, picture, CPoint(at.x, at.y), lines ? CP::kRegionLordPortraitScale : 1);
        } else if (lord && !HasFailed(name)) {
            NoteFailedFile(name);
        }
    }
    if (lines) {
        const CRect all(0, 0, picture.PictureWidth(), picture.PictureHeight());
        for (const CRegionLine& l : *lines) DrawLetters(m_pLetterSet, &picture, all, l.text, l.x, l.y, 1.0);
    }
    picture.PixelsChanged();
}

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
        CSprite* sprite = page.IsEmpty() ? nullptr : LoadSpriteSet(pictures + page + ".giz", TRUE, kPageSprite + index - 1, 1, 1, -1);
        // The lord's page shows his face as he is now.
        if (sprite && index == CP::kRegionLordPage) WriteRegionPage(*sprite, index, nullptr);
        all &= sprite != nullptr;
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
            // The castles, the lord and the army as the campaign stands.
            LoadLetterSet(CP::kRegionLetters);
            const std::vector<CRegionLine> lines = GetRegionPageLines(page + 1, GetLetterWidth());
            if (!lines.empty()) WriteRegionPage(*sprite, page + 1, &lines);
            LoadLetterSet("Letter Set");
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
