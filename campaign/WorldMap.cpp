// The world map (mode 9): the land with every clan still in the campaign
// shown by its logo and a panel of three figures, the castles under their
// owners' flags, the year, and the turn buttons. The campaign's rules run in
// CCampaignTurn; this file draws the world as it stands and never changes
// it (campaign/WorldEvents.cpp shows what the turn says comes next).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Animate/CampaignPictureNames.h"
#include "Animate/LetterSet.h"
#include "Animate/SoundNames.h"
#include "campaign/CampaignTurn.h"
#include "campaign/ClanStock.h"
#include "shell/OrvaneView.h"

namespace {

namespace CP = CampaignPictures;
// The clans of the map by their index 1..12 (0 unused).
using CP::kMapClans;
// Each clan index's logo and panel: the logo's sprite and icon id (its
// panel's is 12 more) and pictures. Their places on the map are
// CP::kClanBasePoints.
struct ClanPictures {
    int logo;
    const char* logoImage;  // in the World folder
    const char* panelImage;
};
const ClanPictures kClanPictures[13] = {
    {-1, "", ""},
    {4, "logo_velmor", "WRLD Clan Strength Info Velmor"},
    {6, "logo_karsin", "WRLD Clan Strength Info Karsin"},
    {1, "logo_dorneth", "WRLD Clan Strength Info Dorneth"},
    {0, "logo_lask", "WRLD Clan Strength Info Lask"},
    {3, "logo_zem", "WRLD Clan Strength Info Zem"},
    {5, "logo_wenmarch", "WRLD Clan Strength Info Wenmarch"},
    {2, "logo_sabe", "WRLD Clan Strength Info Sabe"},
    {7, "logo_quarnith", "WRLD Clan Strength Info Quarnith"},
    {8, "logo_ruel", "WRLD Clan Strength Info Ruel"},
    {9, "logo_feyrond", "WRLD Clan Strength Info Feyrond"},
    {10, "logo_warrior_monks", "WRLD Clan Strength Info Warrior Monks"},
    {11, "logo_emperor", "WRLD Clan Strength Info Emperor"},
};
// The panel stands this far right of the logo, and the three figures are
// written this far right of it and 28 pixels down, narrow then wide.
const int kPanelOffset[2] = {56, 70};
const int kFiguresOffset[2] = {128, 160};
CPoint ClanBase(int clan, bool small) {
    const CP::BasePoint& b = CP::kClanBasePoints[clan];
    return small ? CPoint(b.x1024, b.y1024) : CPoint(b.x1280, b.y1280);
}
// The order the logos and panels are loaded in (sprite n for the n-th) and
// the order their icons are placed in.
const int kLoadOrder[12] = {4, 3, 7, 5, 1, 6, 2, 8, 9, 10, 11, 12};
const int kPanelSprite = 12;
const int kClanDepth = 200;
const int kMapOverDepth = 300;

// The castles of the map are CP::kCastleSites; the i-th gets icon 29 + i.
const int kFirstCastleIcon = 29;

// The castle flags' sprites by clan name.
struct FlagSprite {
    const char* clan;
    int sprite;
};
const FlagSprite kFlagSprites[12] = {
    {"Velmor", 34}, {"Karsin", 36}, {"Dorneth", 31}, {"Lask", 30},          {"Zem", 33},     {"Wenmarch", 35},
    {"Quarnith", 37}, {"Ruel", 38}, {"Feyrond", 39}, {"Warrior Monks", 40}, {"Emperor", 41}, {"Sabe", 32},
};

const int kClanInfoSprite = 28;
const int kClanInfoOld = 27;
const int kNoClanPanel = 14;

// A stock of the clan panel: at most 999999, padded to 7 characters, a
// text of 7 or more cut to its first 6.
CString PanelFigure(long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", std::min<long long>(value, 999999));
    CString s(text);
    if (s.GetLength() >= 7) return s.Left(6);
    while (s.GetLength() < 7) s += ' ';
    return s;
}

}  // namespace

CCampaignTurn& COrvaneView::GetCampaignTurn() {
    if (!m_pCampaignTurn) m_pCampaignTurn = std::make_unique<CCampaignTurn>(*GetDocument(), *this);
    return *m_pCampaignTurn;
}

BOOL COrvaneView::InitWorldMode() {
    GameMode = MODE_WORLD_MAP;
    LoadModeSounds();
    COrvaneDoc* doc = GetDocument();
    if (!doc) return FALSE;
    // "1024Bkgnd World Mode" in the narrow layout.
    if (!LoadScreenBackground("Bkgnd World Mode")) return FALSE;
    if (!LoadWorldButtons()) return FALSE;
    LoadClanStrengthSprites();
    PlaceClanStrengthIcons();
    LoadClanFlags();
    DrawCastles();
    m_bFullWindow = TRUE;
    clanInfoClan = kNoClanPanel;
    currentEvent.SetEvent(0);
    stageIntro = 0;
    stageIntroSettled = 0;
    eventResultShown = 0;
    PressedButton = -1;
    RedrawRect(nullptr, &GetIcons());
    SetButtonState(-1, TRUE, FALSE, FALSE);
    DrawCurrentYear(TRUE, TRUE, FALSE);
    Render();
    SoundManager.Play(kWorldMapMusicId, 1, doc->GetSoundVolume(), 10000);
    ::SetCursor(NormalCursor);
    CCampaignTurn& turn = GetCampaignTurn();
    if (freshCampaign) {
        freshCampaign = 0;
        // A game saved while a story or a stage's introduction was still
        // to be told (the autosave after a rest) tells it now, not after
        // the next battle.
        const CCampaign& c = doc->m_campaign;
        if (c.m_nIntroOwed || !c.m_lstPendingEvents.IsEmpty()) {
            turn.Continue();
            ShowTurnScreen();
        }
        return TRUE;
    }
    if (PreviousMode == MODE_WORLD_MAP || PreviousMode == MODE_REGION) {
        // The map drawn again (a new screen layout, or back from a clan's
        // region): what was on it comes back, and the campaign does not
        // move on.
        const CCampaignTurn::Show show = turn.GetScreen().show;
        if (show == CCampaignTurn::Show::StoryEvent || show == CCampaignTurn::Show::EventResult ||
            show == CCampaignTurn::Show::StageIntro)
            ShowTurnScreen();
        return TRUE;
    }
    turn.RunStep();
    const CCampaignTurn::Outcome& outcome = turn.GetOutcome();
    if (outcome.shown) ShowEventImage(outcome.stage, outcome.battle, outcome.won);
    // The step has changed the world the map was drawn from: a lost enemy
    // attack has cost a castle its production, the fallen generals' captains
    // have taken their commands, a year may have turned. The map shows the
    // world as the step left it, as a saved game of it will.
    RebuildWorldMap();
    ShowTurnScreen();
    return TRUE;
}

BOOL COrvaneView::LoadWorldButtons() {
    GetButtons().DeleteAll();
    PressedButton = -1;
    const bool small = m_nScreenWidth <= 1024;
    AddCommandButton(204, small ? "1024Cmb Helmet" : "Cmb Helmet", small ? 731 : 914, small ? 665 : 887, TRUE, 32766);
    AddCommandButton(205, small ? "1024Cmb Fan" : "Cmb Fan", small ? 816 : 1024, small ? 665 : 887, TRUE, 32766);
    AddCommandButton(206, small ? "1024Cmb Money" : "Cmb Money", small ? 901 : 1134, small ? 665 : 887, TRUE, 32766);
    const int li = small ? 0 : 1;
    AddCommandButton(1, "Cmb Yes", CampaignPictures::kAnswerYesAt[li].x, CampaignPictures::kAnswerYesAt[li].y, FALSE,
                     32766);
    AddCommandButton(2, "Cmb No", CampaignPictures::kAnswerNoAt[li].x, CampaignPictures::kAnswerNoAt[li].y, FALSE, 32766);
    COrvaneDoc* doc = GetDocument();
    return GetButtons().LoadAll(doc ? doc->GetCmbPath() : CString("Pictures\\Cmb\\"), m_nColourDepth, nullptr);
}

void COrvaneView::LoadClanStrengthSprites() {
    const CString pictures = GetPicturesFolder();
    const CString world = GetDocument() ? GetDocument()->GetWorldPath() : pictures + "World\\";
    // The map is rebuilt after every change of owners: a picture that is
    // missing is reported the first time only, and its clan goes without.
    auto load = [this](const CString& file, int id) {
        if (HasFailed(file)) return;
        if (!LoadSpriteSet(file, TRUE, id, 1, 1, -1)) NoteFailedFile(file);
    };
    for (int n = 0; n < 12; ++n) {
        const ClanPictures& p = kClanPictures[kLoadOrder[n]];
        load(pictures + p.panelImage + ".giz", kPanelSprite + n);
        load(world + p.logoImage + ".giz", n);
    }
}

void COrvaneView::PlaceClanStrengthIcons() {
    const COrvaneDoc* doc = GetDocument();
    const bool small = m_nScreenWidth <= 1024;
    for (int clan : kLoadOrder) {
        if (!doc || !doc->m_campaign.IsFlagSet(clan)) continue;
        const int logoId = kClanPictures[clan].logo;
        const CPoint base = ClanBase(clan, small);
        if (CSprite* logo = GetSprites().Find(logoId)) {
            if (CIcon* icon = AddIcon(logo, base.x, base.y, logoId, TRUE, 0, 24, 40, 29, 42, &GetIcons()))
                icon->SetDepth(kClanDepth, FALSE);
        }
        if (CSprite* panel = GetSprites().Find(logoId + kPanelSprite)) {
            const int x = base.x + kPanelOffset[small ? 0 : 1];
            if (CIcon* icon = AddIcon(panel, x, base.y, logoId + kPanelSprite, TRUE, 0, 24, 40, 29, 42, &GetIcons()))
                icon->SetDepth(kClanDepth, FALSE);
        }
    }
}

void COrvaneView::DrawCurrentYear(BOOL showYear, BOOL showAllClans, BOOL renderEach) {
    WriteWorldTexts(showYear, showAllClans, renderEach, nullptr);
}

CRect COrvaneView::RedrawWorldTextsUnder(const CRect& area) {
    if (area.IsRectEmpty()) return CRect(0, 0, 0, 0);
    // The area stands again as the icons draw it: the clan panel's rows,
    // written on its picture, come back first, and the texts of the map
    // written after them keep the panel above them.
    if (clanInfoClan != kNoClanPanel) DrawClanInfoText(clanInfoClan, &area);
    // Ruel's and Feyrond's figures lie under the clan panel in the narrow
    // layout: while it is open they stay unwritten.
    return WriteWorldTexts(TRUE, clanInfoClan == kNoClanPanel || m_nScreenWidth >= 1280, FALSE, &area);
}

CRect COrvaneView::WriteWorldTexts(BOOL showYear, BOOL showAllClans, BOOL renderEach, const CRect* under) {
    CRect written(0, 0, 0, 0);
    COrvaneDoc* doc = GetDocument();
    if (!doc) return written;
    LoadLetterSet("Letter Set");
    // Each text is written on the map as it stands under it, never over an
    // older text (a figure that changed would show both). A picture laid
    // over the map (a story, a card, the clan panel) stays over it: where
    // the two meet the picture is drawn again on top, so a figure half
    // under a card still shows whole beside it.
    const auto write = [&](const char* text, int x, int y) {
        const CRect r(x, y, x + int(std::strlen(text)) * GetLetterWidth(), y + GetLetterHeight());
        CRect meet;
        if (under && !meet.IntersectRect(&r, under)) return;
        RedrawRect(&r, &GetIcons());
        DrawLetterText(text, x, y);
        DrawMapPicturesOver(r);
        if (renderEach) Render(&r);
        written = written.IsRectEmpty() ? r : written | r;
    };
    if (showYear) {
        char text[64];
        std::snprintf(text, sizeof text, "The Current Year Is %4d.", int(doc->m_campaign.m_nYear));
        write(text, 40, 40);
    }
    const bool small = m_nScreenWidth <= 1024;
    for (int clan = 1; clan <= 12; ++clan) {
        if ((clan == 9 || clan == 10) && !showAllClans) continue;
        const int id = doc->m_nations.FindIDByName(kMapClans[clan]);
        if (id < 0 || !doc->m_campaign.IsFlagSet(clan)) continue;
        const CPoint base = ClanBase(clan, small);
        const int x = base.x + kFiguresOffset[small ? 0 : 1];
        const int y = base.y + 28;
        const int figures[3] = {doc->GetGarrisonSize(id), doc->CountCastles(id), doc->CountTroops(id)};
        for (int k = 0; k < 3; ++k) {
            char text[32];
            std::snprintf(text, sizeof text, "%5d", std::min(figures[k], 999999));
            write(text, x, y + 18 * k);
        }
    }
    return written;
}

void COrvaneView::DrawMapPicturesOver(const CRect& r) {
    // The icon list runs from the deepest up, so the pictures stack as the
    // full redraw stacks them.
    CDIB* buffer = GetBackBuffer();
    for (POSITION pos = GetIcons().GetHeadPosition(); pos && buffer;) {
        CIcon* icon = static_cast<CIcon*>(GetIcons().GetNext(pos));
        CRect meet;
        if (!icon->m_bEnabled || icon->GetDepth() < kMapOverDepth || !icon->m_pSprite ||
            !meet.IntersectRect(icon->GetBoundingRect(), r))
            continue;
        icon->SelectPhase();
        icon->m_pSprite->Move(icon->m_x, icon->m_y, FALSE);
        icon->m_pSprite->Draw(buffer, &meet, icon->m_dFactor);
        // The clan panel's rows are written on it, not part of its picture.
        if (icon->m_nId == kClanInfoSprite && clanInfoClan != kNoClanPanel) DrawClanInfoText(clanInfoClan, &meet);
    }
}

void COrvaneView::ShowClanInfo(int clan) {
    if (clan < 1 || clan > 12) return;
    CSprite* sprite =
        LoadSpriteSet(GetPicturesFolder() + "WRLD Clan Info " + kMapClans[clan] + ".giz", TRUE, kClanInfoSprite, 1, 1, -1);
    CRect area(30, 30, 31, 31);
    if (sprite) {
        if (CIcon* icon = AddIcon(sprite, 30, 30, kClanInfoSprite, TRUE, 0, 24, 40, 29, 42, &GetIcons())) {
            icon->SetDepth(kMapOverDepth, FALSE);
            GetIcons().Resort();
            area = icon->GetRect();
            RedrawRect(&area, &GetIcons());
        }
    }
    // Open before the figures are written, so that a figure meeting the
    // panel leaves its rows whole.
    clanInfoClan = clan;
    DrawClanInfoText(clan);
    DrawCurrentYear(FALSE, m_nScreenWidth >= 1280, FALSE);
    Render(&area);
}

void COrvaneView::DrawClanInfoText(int clan, const CRect* clip) {
    COrvaneDoc* doc = GetDocument();
    if (!doc || clan < 1 || clan > 12) return;
    // The panel reads the world as it stands: opening it changes nothing.
    const int id = doc->m_nations.FindIDByName(kMapClans[clan]);
    const CClanStock stock = GetClanStock(*doc, id);
    CCastleEconomy income;
    doc->m_castles.SumIncome(id, income, doc->m_campaign.m_nYear >= 1550);
    const long long rows[3][2] = {
        {stock.rifles, income.rifles}, {stock.horses, income.horses}, {stock.men, income.units}};
    CDIB* buffer = GetBackBuffer();
    if (!buffer) return;
    const CRect all(0, 0, buffer->GetWidth(), buffer->GetHeight());
    LoadLetterSet("Letter Sets Arial Bold");
    for (int r = 0; r < 3; ++r) {
        char text[64];
        std::snprintf(text, sizeof text, "%s/ %lld\n", (const char*)PanelFigure(rows[r][0]),
                      std::min<long long>(rows[r][1], 999999));
        DrawLetters(m_pLetterSet, buffer, clip ? *clip & all : all, text, 125, 422 + 15 * r, 1.0);
    }
    LoadLetterSet("Letter Set");
}

void COrvaneView::HideClanInfo() {
    CRect area(0, 0, 0, 0);
    for (int id : {kClanInfoSprite, kClanInfoOld}) {
        if (CIcon* icon = GetIcons().FindById(id)) {
            area |= icon->GetRect();
            GetIcons().Remove(icon, TRUE);
        }
        GetSprites().RemoveById(id, TRUE);
    }
    if (!area.IsRectEmpty()) RedrawRect(&area, &GetIcons());
    DrawCurrentYear(TRUE, TRUE, FALSE);
    if (!area.IsRectEmpty()) Render(&area);
    clanInfoClan = kNoClanPanel;
}

void COrvaneView::LoadClanFlags() {
    const CString pictures = GetPicturesFolder();
    for (const FlagSprite& f : kFlagSprites)
        LoadSpriteSet(pictures + "WRLD Flag " + f.clan + ".giz", TRUE, f.sprite, 1, 1, -1);
}

CSprite* COrvaneView::GetCastleFlagIndex(int clanId) {
    const COrvaneDoc* doc = GetDocument();
    const CNation* clan = doc ? doc->m_nations.FindByID(clanId) : nullptr;
    if (!clan) return nullptr;
    const CString name = doc->m_nations.GetNameByID(clanId);
    for (const FlagSprite& f : kFlagSprites)
        if (name == f.clan) return GetSprites().Find(f.sprite);
    return nullptr;
}

void COrvaneView::DrawCastles() {
    const COrvaneDoc* doc = GetDocument();
    if (!doc) return;
    const bool small = m_nScreenWidth <= 1024;
    for (int i = 0; i < 21; ++i) {
        const CP::CastleSite& s = CP::kCastleSites[i];
        const CCastle* castle = doc->m_castles.FindByName(s.name);
        if (!castle) continue;
        CSprite* flag = GetCastleFlagIndex(castle->owner);
        if (!flag) continue;
        if (CIcon* icon = AddIcon(flag, CP::CastleX(s, small ? 0 : 1), CP::CastleY(s, small ? 0 : 1), kFirstCastleIcon + i,
                                  TRUE, 0, 24, 40, 29, 42, &GetIcons()))
            icon->SetDepth(100, FALSE);
    }
}

void COrvaneView::RebuildWorldMap() {
    // The pictures on the map (an event, a result, an introduction) stay;
    // the clans and castles are made again from the world.
    for (int id = 0; id < 24; ++id) {
        GetIcons().RemoveById(id, TRUE);
        GetSprites().RemoveById(id, TRUE);
    }
    for (int i = 0; i < 21; ++i) GetIcons().RemoveById(kFirstCastleIcon + i, TRUE);
    for (const FlagSprite& f : kFlagSprites) GetSprites().RemoveById(f.sprite, TRUE);
    LoadClanStrengthSprites();
    PlaceClanStrengthIcons();
    LoadClanFlags();
    DrawCastles();
    GetIcons().Resort();
    m_bFullWindow = TRUE;
    RedrawRect(nullptr, &GetIcons());
    SetButtonState(-1, TRUE, FALSE, FALSE);
    DrawCurrentYear(TRUE, TRUE, FALSE);
    Render();
}
