// The screens that lead into a campaign: the setting screen (mode 7) where
// the player picks one of the five campaigns and a difficulty, the new
// campaign's title (mode 6) that fades in while the campaign's world is
// read, and the load screen's slot buttons (mode 8).
#include "campaign/CampaignTurn.h"
#include "shell/OrvaneView.h"

namespace {

// One button of the setting screen. The 1024 picture and position are used when the screen is at
// most 1024 wide, and the 1280 ones otherwise.
struct SettingButton {
    int id;
    const char* picture1024;
    const char* picture1280;
    int x1024, y1024, x1280, y1280;
};
// Ids 1 and 2 are OK and Cancel. Ids 256..260 pick campaigns 1..5 and 261..263 pick levels 1..3;
// OnMenuLButtonDown reads them back by subtracting 255 or 260.
const SettingButton kSettingButtons[] = {
    {1, "Cmb OK Big", "Cmb OK Big", 606, 706, 855, 961},
    {2, "Cmb Cancel Big", "Cmb Cancel Big", 813, 706, 1061, 961},
    {256, "1024Cmb invasion_of_shinano", "Cmb invasion_of_shinano", 81, 405, 102, 540},
    {257, "1024Cmb invasion_of_n_shinano", "Cmb invasion_of_n_shinano", 81, 465, 102, 620},
    {258, "1024Cmb invasion_of_surugu", "Cmb invasion_of_surugu", 81, 525, 102, 700},
    {259, "1024Cmb on_to_mikawa", "Cmb on_to_mikawa", 81, 585, 102, 780},
    {260, "1024Cmb road_to_kyoto", "Cmb road_to_kyoto", 81, 645, 102, 860},
    {261, "1024Cmb easy", "Cmb easy", 692, 460, 865, 620},
    {262, "1024Cmb normal", "Cmb normal", 692, 520, 865, 700},
    {263, "1024Cmb hard", "Cmb hard", 692, 580, 865, 780},
};
// Every button of the setting and load screens is added at this same depth.
const int kSettingButtonDepth = 32766;
const int kFirstCampaignButton = 256;  // 255 + choice
const int kFirstLevelButton = 261;     // 260 + level

// The load screen's slots; the narrow layout puts them in two rows of three.
const CPoint kLoadSlots[2][6] = {
    {{172, 160}, {422, 160}, {672, 160}, {172, 420}, {422, 420}, {672, 420}},
    {{111, 257}, {264, 237}, {459, 258}, {638, 238}, {807, 258}, {1011, 238}},
};

}  // namespace

// The mode is set and the buttons and map icons are built before the background is read. A missing
// background returns FALSE with them already in place.
BOOL COrvaneView::InitCampaignSetting() {
    GameMode = MODE_CAMPAIGN_SETTING;
    InitCampaignSelect();
    InitNewCampaignMap();
    if (!LoadScreenBackground("Bkgnd New Campaign Setting")) return FALSE;
    DrawCampaignChoice();
    return TRUE;
}

BOOL COrvaneView::InitCampaignSelect() {
    GetButtons().DeleteAll();
    PressedButton = -1;
    // For example, a width of 1024 places "1024Cmb easy" at (692, 460), while 1280 places "Cmb
    // easy" at (865, 620).
    const bool small = m_nScreenWidth <= 1024;
    for (const SettingButton& b : kSettingButtons) {
        AddCommandButton(b.id, small ? b.picture1024 : b.picture1280, small ? b.x1024 : b.x1280, small ? b.y1024 : b.y1280, TRUE, kSettingButtonDepth);
    }
    // Without a document, the button pictures are read from the fixed Cmb folder.
    COrvaneDoc* doc = GetDocument();
    return GetButtons().LoadAll(doc ? doc->GetCmbPath() : CString("Pictures\\Cmb\\"), m_nColourDepth, nullptr);
}

BOOL COrvaneView::InitNewCampaignMap() {
    const bool small = m_nScreenWidth <= 1024;
    const CString pictures = GetPicturesFolder();
    // Pass 0 adds the five maps as icons 0..4 and pass 1 the five texts as icons 5..9. Campaign 3,
    // for example, owns icons 2 and 7, which DrawCampaignChoice finds by these ids.
    for (int pass = 0; pass < 2; ++pass) {
        for (int n = 1; n <= 5; ++n) {
            CString name;
            if (pass == 0) name.Format("%s%sNew Campaign Map%d.giz", (const char*)pictures, small ? "1024" : "", n);
            else name.Format("%sCampaign_Text%d.giz", (const char*)pictures, n);
            const int id = pass == 0 ? n - 1 : n + 4;
            CSprite* sprite = LoadSpriteSet(name, TRUE, id, 1, 1, -1);
            // The first sprite that fails ends the loading, and the icons added before it stay.
            if (!sprite) return FALSE;
            const CPoint at = pass == 0 ? (small ? CPoint(63, 64) : CPoint(79, 86))
                                        : (small ? CPoint(706, 60) : CPoint(896, 78));
            CIcon* icon = AddIcon(sprite, at.x, at.y, id, TRUE, 0, 0, 0, 0, 0, &GetIcons());
            // Every icon starts hidden; DrawCampaignChoice shows only the chosen campaign's pair.
            if (icon) icon->m_bEnabled = FALSE;
        }
    }
    return TRUE;
}

void COrvaneView::OnMenuLButtonDown(UINT, int x, int y) {
    COrvaneDoc* doc = GetDocument();
    // The last button drawn is the one on top.
    CCommandButton* hit = nullptr;
    for (POSITION pos = GetButtons().GetTailPosition(); pos && !hit;) {
        auto* b = static_cast<CCommandButton*>(GetButtons().GetPrev(pos));
        if (b->m_bEnabled && b->GetRect().PtInRect(CPoint(x, y))) hit = b;
    }
    if (!hit) return;
    const int id = hit->GetId();
    // For example, button 258 sets campaign 3 and button 262 sets level 2. Both then fall through
    // to the redraw below.
    if (id >= kFirstCampaignButton && id < kFirstCampaignButton + 5) CampaignChoice = id - 255;
    if (id >= kFirstLevelButton && id < kFirstLevelButton + 3 && doc) doc->m_nDifficulty = id - 260;
    if (id == 1) {
        ChangeMode(MODE_NEW_CAMPAIGN);
        return;
    }
    // Cancel puts back campaign 1 and level 2 before going to the main menu, so the next visit
    // starts from these.
    if (id == 2) {
        CampaignChoice = 1;
        if (doc) doc->m_nDifficulty = 2;
        ChangeMode(MODE_MAIN_MENU);
        return;
    }
    DrawCampaignChoice();
}

void COrvaneView::DrawCampaignChoice() {
    const COrvaneDoc* doc = GetDocument();
    // With campaign 3 chosen, only icons 2 and 7 end up enabled.
    for (int k = 1; k <= 5; ++k) {
        for (int iconId : {k - 1, k + 4}) {
            if (CIcon* icon = GetIcons().FindById(iconId)) icon->m_bEnabled = k == CampaignChoice;
        }
    }
    RedrawRect(nullptr, &GetIcons());
    // Level 2 is the default without a document, the same as Cancel's default.
    const int level = doc ? doc->m_nDifficulty : 2;
    SetButtonState(0, TRUE, FALSE, FALSE);
    // The loop covers ids 256..263. Only the chosen campaign's button and the chosen level's
    // button are set, for example 258 and 262 for campaign 3 at level 2.
    for (int b = kFirstCampaignButton; b < kFirstLevelButton + 3; ++b) {
        if (b == 255 + CampaignChoice || b == 260 + level) SetButtonState(b, FALSE, FALSE, FALSE);
    }
    m_bFullWindow = TRUE;
    Render();
}

BOOL COrvaneView::InitNewCampaign(int campaign) {
    GameMode = MODE_NEW_CAMPAIGN;
    LoadModeSounds();
    CString base = "Bkgnd New Campaign";
    // Campaign 1 and any number outside 2..5 keep the plain name. Campaigns 2..5 get their digit
    // appended, for example "Bkgnd New Campaign3".
    if (campaign >= 2 && campaign <= 5) base += CString(char('0' + campaign));
    if (!LoadScreenBackground(base)) {
        ChangeMode(MODE_CAMPAIGN_SETTING);
        return FALSE;
    }
    // ShowCursor keeps a count, so it is called until the count drops below zero and the cursor is
    // hidden whatever the earlier count was. The loop further down undoes this.
    while (::ShowCursor(FALSE) >= 0) {
    }
    const int w = m_nScreenWidth, h = m_nScreenHeight;
    // There are 21 frames, with the blend factor going from 1.0 down to 0.0 in steps of 0.05.
    for (int k = 20; k >= 0; --k) {
        RedrawRect(nullptr, &GetIcons());
        if (CDIBSurface* buffer = GetBackBuffer()) buffer->BlendRect(RGB(0, 0, 0), k * 0.05, w, h, 0, 0);
        m_bFullWindow = TRUE;
        Render();
    }
    COrvaneDoc* doc = GetDocument();
    const int level = doc ? doc->m_nDifficulty : 2;
    // A campaign whose file cannot be read leaves the world as it was and
    // the player where he chose it.
    const BOOL loaded = doc && CCampaignTurn::LoadCampaign(*doc, campaign, level);
    // Only a successful load switches the battles to the campaign's kind and drops the current
    // campaign turn.
    if (loaded) {
        // From here on the battles are the campaign's.
        PlayKind = 2;
        freshCampaign = campaign != 1;
        m_pCampaignTurn.reset();
    }
    BattleClans[0] = -1;
    m_bFullWindow = TRUE;
    MSG msg;
    // Mouse clicks made during the fade and the load are discarded before the next screen.
    while (PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MBUTTONDBLCLK, PM_REMOVE)) {
    }
    while (::ShowCursor(TRUE) < 0) {
    }
    if (!loaded) {
        // The load has said why.
        ChangeMode(MODE_CAMPAIGN_SETTING);
        return FALSE;
    }
    return TRUE;
}

BOOL COrvaneView::InitLoadGameSlots() {
    GetButtons().DeleteAll();
    PressedButton = -1;
    // Layout 0 is used up to a width of 1024. Slot n becomes button n with the picture "Cmb Load
    // n".
    const int layout = m_nScreenWidth > 1024 ? 1 : 0;
    static const char* const kSlotPictures[6] = {"Cmb Load 1", "Cmb Load 2", "Cmb Load 3",
                                                 "Cmb Load 4", "Cmb Load 5", "Cmb Load 6"};
    for (int n = 1; n <= 6; ++n) {
        AddCommandButton(n, kSlotPictures[n - 1], kLoadSlots[layout][n - 1].x, kLoadSlots[layout][n - 1].y, TRUE, kSettingButtonDepth);
    }
    COrvaneDoc* doc = GetDocument();
    GetButtons().LoadAll(doc ? doc->GetCmbPath() : CString("Pictures\\Cmb\\"), m_nColourDepth, nullptr);
    return TRUE;
}
