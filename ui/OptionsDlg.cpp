/*
 * Runs the in-play options dialog as one window whose page changes in place. ShowPage loads the
 * page's background, disables buttons 1..48 and enables only that page's own. Redraw then composes
 * the icons and draws the enabled buttons up or down from the edited settings. Mouse handlers
 * route by m_nPage: on the graphic and sound pages a press first tests the two level bars, the
 * save page acts on OK and Cancel only at release, and help buttons map to topics through the
 * local tables. OnInitDialog must add every button and the bar sprite before the base
 * initialisation and the first ShowPage.
 */
#include "ui/OptionsDlg.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "Animate/DialogPictureNames.h"
#include "Animate/LetterSet.h"
#include "platform/win/Win.h"
#include "ui/LoadGameDlg.h"
#include "world/PlayerRecord.h"

namespace {
// Appended to the background, slider and help-topic pictures loaded from the picture folder.
const char* const kOptionsExtension = ".giz";

// One command button: its id, the picture name given to AddCommandButton and its first client
// position; ShowPage later moves OK, Cancel and button 10 per page.
struct ButtonPlace {
    int id;
    const char* picture;
    int x, y;
};
// Buttons 1..15 and their first places.
const ButtonPlace kOptionsButtons[] = {
    {1, kOptionButtons[0], kOptionPagesAt[0].x, kOptionPagesAt[0].y},
    {2, kOptionButtons[1], kOptionPagesAt[1].x, kOptionPagesAt[1].y},
    {3, kOptionButtons[2], kOptionPagesAt[2].x, kOptionPagesAt[2].y},
    {4, kOptionButtons[3], kOptionPagesAt[3].x, kOptionPagesAt[3].y},
    {5, kOptionButtons[4], kOptionPagesAt[4].x, kOptionPagesAt[4].y},
    {6, "Cmb OK Med", 145, 200},
    {7, "Cmb Cancel Med", 200, 200},   {8, "Cmb Tick", 47, 54},         {9, "Cmb Tick", 81, 97},
    {10, "Cmb Tick", 81, 104},         {11, "Cmb Tick", 165, 206},      {12, "Cmb Tick", 165, 246},
    {13, "Cmb Tick", 270, 280},        {14, "Cmb Tick", 81, 280},       {15, "Cmb Tick", 81, 240},
};
// Tops of the six save-slot buttons 16..21, slot 0 first; Redraw places each slot's label relative
// to these.
const int kOptionsSlotTops[6] = {68, 127, 189, 253, 315, 377};
const int kOptionsSlotLeft = 146;
// Top-left of each level bar, indexed by Bar: effects and music on the sound page, speed and
// scroll on the graphic page. LevelAt measures clicks from these x values, and DrawBar clips the
// bar from here.
const CPoint kBarAt[4] = {{118, 65}, {118, 130}, {229, 359}, {229, 405}};
// Height of the clip DrawBar uses; its width grows 20 pixels a level.
const int kBarHeight = 40;
// Where a help topic's picture is placed; the version text is positioned against this icon's
// rectangle.
const CPoint kTopicAt{82, 58};
// How far the version keeps inside the help page's right edge.
constexpr int kVersionInset = 10;
// Topic pictures are sprites with id 100 + topic, so a topic seen before is found in m_sprites and
// not loaded again; topic 7 uses sprite 107.
const int kTopicSpriteBase = 100;
const int kBarSpriteId = 50;

// The contents' fifth subject: the campaign's world map, a page of its own
// after the battle's.
const int kCampaignHelpButton = 48, kCampaignHelpTopic = 25, kCampaignHelpY = 217;
// Help buttons 22..48 by their picture; topics that each button opens.
int HelpTopicOf(int id) {
    // Buttons 24..27 are the contents' four subjects and open topics 1, 2, 7 and 16.
    static const int kTopics[] = {1, 2, 7, 16};
    if (id >= 24 && id <= 27) return kTopics[id - 24];
    if (id == kCampaignHelpButton) return kCampaignHelpTopic;
    // The ranges map in order: button 30 opens topic 3 + 2 = 5, button 35 topic 8 + 3 = 11, button
    // 47 topic 24.
    if (id >= 28 && id <= 31) return 3 + (id - 28);
    if (id >= 32 && id <= 39) return 8 + (id - 32);
    if (id >= 40 && id <= 47) return 17 + (id - 40);
    // Any other id (OK, back, contents, 0) opens nothing; callers test for -1.
    return -1;
}
// The section a topic belongs to: where "back" goes.
int HelpSectionOf(int topic) {
    // Topics on the contents page go back to the contents (0); a topic inside a section goes back
    // to its section page, e.g. topic 11 back to 7.
    if (topic == 1 || topic == 2 || topic == 7 || topic == 16 || topic == kCampaignHelpTopic) return 0;
    if (topic >= 3 && topic <= 6) return 2;
    if (topic >= 8 && topic <= 15) return 7;
    if (topic >= 17 && topic <= 24) return 16;
    // Anything else, topic 0 included, goes back to the contents.
    return 0;
}
// The buttons a topic shows.
void HelpButtonRange(int topic, int& first, int& last) {
    // Plain topic pages leave both at 0, which ShowHelpTopic reads as no buttons to enable.
    first = last = 0;
    switch (topic) {
    // The contents page's campaign button 48 lies outside this range and is enabled separately by
    // ShowHelpTopic.
    case 0: first = 24, last = 27; break;
    case 2: first = 28, last = 31; break;
    case 7: first = 32, last = 39; break;
    case 16: first = 40, last = 47; break;
    default: break;
    }
}
}  // namespace

// askQuit makes Exit ask first; saveAllowed decides whether the fourth main button opens the save
// page; bringToFront keeps the base timer that raises the dialog; savedDataFolder is put straight
// before the slot file names, so it needs its trailing separator.
COptionsDlg::COptionsDlg(BOOL askQuit, BOOL saveAllowed, BOOL bringToFront, const char* savedDataFolder,
                         CImagePalette* palette, CWnd* parent)
    : CGameDialog(163, parent),
      m_bAskQuit(askQuit),
      m_bSaveAllowed(saveAllowed),
      m_bBringToFront(bringToFront),
      m_strSavedData(savedDataFolder) {
    // Cleared again in DestroyWindow.
    m_pPalette = palette;
}

// No range check: bar must be a Bar value below kBars.
CPoint COptionsDlg::BarPosition(int bar) { return kBarAt[bar]; }

// Each step is 20 pixels from the bar's left edge: x = bar.x + 65 gives 65 / 20 = 3. Clicks left
// of the bar give zero or negative values, clamped to 0.
int COptionsDlg::LevelAt(int bar, int x) const {
    // A click past the tenth step of a wide bar still gives the top level.
    return std::clamp((x - kBarAt[bar].x) / 20, 0, 9);
}

// Ties each bar to the public setting it edits; any value other than the first three edits
// ScrollLevel.
int* COptionsDlg::BarLevel(int bar) {
    switch (bar) {
    case kEffectsBar: return &SoundLevel;
    case kMusicBar: return &MusicLevel;
    case kSpeedBar: return &SpeedLevel;
    default: return &ScrollLevel;
    }
}

// Buttons are all added disabled; ShowPage enables the ones of the current page.
BOOL COptionsDlg::OnInitDialog() {
    LoadLetterSet();
    for (const ButtonPlace& b : kOptionsButtons) AddCommandButton(b.id, b.picture, b.x, b.y, FALSE);
    // Save slot buttons 16..21 take pictures named by the slot button base plus the digit 0..5.
    for (int i = 0; i < kSaveSlots; ++i)
        AddCommandButton(16 + i, (kSaveSlotButton + std::to_string(i)).c_str(), kOptionsSlotLeft,
                kOptionsSlotTops[i], FALSE);
    // 22 and 23 are the help pages' back and contents buttons (see OnLButtonDown).
    AddCommandButton(22, CString(kHelpFolder) + kHelpButtons[0], 81, 396, FALSE);
    AddCommandButton(23, CString(kHelpFolder) + kHelpButtons[1], 81, 426, FALSE);
    // Contents buttons 24..27 stand 40 pixels apart from y 57; each section's buttons (28..31,
    // 32..39, 40..47) start at y 88, 30 apart, sharing places since one section shows at a time:
    // button 35 is at 88 + 90 = 178.
    for (int id = 24; id <= 47; ++id) {
        int y = id <= 27 ? 57 + 40 * (id - 24) : id <= 31 ? 88 + 30 * (id - 28) : id <= 39 ? 88 + 30 * (id - 32)
                                                                                            : 88 + 30 * (id - 40);
        AddCommandButton(id, CString(kHelpFolder) + kHelpButtons[id - 22], 81, y, FALSE);
    }
    // At y 217, continuing the contents' 40-pixel column after button 27 at 177.
    AddCommandButton(kCampaignHelpButton, CString(kHelpFolder) + kHelpButtons[kCampaignHelpButton - 22], 81,
                     kCampaignHelpY, FALSE);
    // Button pictures are loaded only once every button is added.
    m_buttons.LoadAll(m_strButtonFolder, m_nColourDepth, nullptr);
    // One slider sprite is shared by the four bar icons; if it fails to load, m_bars stay null and
    // DrawBar and the bar click test skip them.
    if (CSprite* bar = AddSprite(m_strPictureFolder + kOptionSlider + kOptionsExtension, TRUE, kBarSpriteId, 1, 1)) {
        for (int i = 0; i < kBars; ++i) {
            m_bars[i] = AddIcon(bar, kBarAt[i].x, kBarAt[i].y, 60 + i, TRUE, 0, CRect(0, 0, 0, 0));
            // Bars are drawn by their level, never whole.
            m_bars[i]->m_bEnabled = FALSE;
        }
    }
    // Runs after buttons and icons exist; the timer it leaves in m_nTimer is checked right after.
    CGameDialog::OnInitDialog();
    // Without bringToFront that timer is stopped at once, so OnTimer never raises the dialog.
    if (!m_bBringToFront && m_nTimer) {
        KillTimer(m_nTimerEvent);
        m_nTimer = 0;
    }
    ShowPage(kMain);
    return TRUE;
}

// Pointers into the dialog's icons are dropped before the base destroys the window, and the
// capture taken in OnSetFocus is let go if still held.
BOOL COptionsDlg::DestroyWindow() {
    m_pPalette = nullptr;
    m_pTopic = nullptr;
    for (CIcon*& bar : m_bars) bar = nullptr;
    if (GetCapture() == this) ReleaseCapture();
    return CGameDialog::DestroyWindow();
}

// Capturing the mouse keeps moves and releases coming here when the pointer leaves the dialog, so
// a bar drag still ends in OnLButtonUp.
void COptionsDlg::OnSetFocus(CWnd* oldWnd) {
    CGameDialog::OnSetFocus(oldWnd);
    SetCapture();
    // The dialog's own arrow, whatever the screen under it showed (an
    // order's cursor in a battle).
    ::SetCursor(LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW)));
}

void COptionsDlg::OnTimer(UINT_PTR id) {
    // The first tick brings the dialog to the top; then the timer goes.
    if (id != m_nTimerEvent) return;
    BringWindowToTop();
    SetFocus();
    KillTimer(m_nTimerEvent);
    m_nTimer = 0;
}

void COptionsDlg::ShowPage(int page) {
    // Leaving the help pages removes the topic picture and forgets the topic.
    if (m_nPage == kHelp && page != kHelp) {
        // The topic's picture is one of the dialog's icons: it goes with
        // the page, or the next page would be composed under it.
        if (m_pTopic) {
            m_icons.Remove(m_pTopic, TRUE);
            m_pTopic = nullptr;
        }
        m_nHelpTopic = -1;
    }
    m_nPage = page;
    // Each case below enables only its own buttons, so buttons sharing places on other pages are
    // not drawn by Redraw.
    for (int id = 1; id <= kCampaignHelpButton; ++id) m_buttons.EnableButton(id, FALSE);
    // Hover, slot choice and pressed states belong to the old page.
    m_nHover = 0;
    m_nSelectedSlot = -1;
    m_okPressed = m_cancelPressed = 0;
    // OK and Cancel are shared by all pages and moved to each page's place.
    CCommandButton* ok = m_buttons.FindById(6);
    CCommandButton* cancel = m_buttons.FindById(7);
    switch (page) {
    case kMain:
        LoadBackground(m_strPictureFolder + kOptionBackgrounds[0] + kOptionsExtension, FALSE);
        for (int id = 1; id <= 5; ++id) m_buttons.EnableButton(id, TRUE);
        if (ok) ok->SetPosition(195, 435);
        m_buttons.EnableButton(6, TRUE);
        break;
    case kGraphic:
        LoadBackground(m_strPictureFolder + kOptionBackgrounds[1] + kOptionsExtension, FALSE);
        if (ok) ok->SetPosition(447, 425);
        if (CCommandButton* b = m_buttons.FindById(10)) b->SetPosition(81, 140);
        // Each display switch has its own tick beside its name; the page
        // has no tick for both at once.
        for (int id : {6, 9, 10, 13, 14, 15}) m_buttons.EnableButton(id, TRUE);
        break;
    case kSound:
        LoadBackground(m_strPictureFolder + kOptionBackgrounds[2] + kOptionsExtension, FALSE);
        if (ok) ok->SetPosition(447, 425);
        for (int id : {6, 11, 12}) m_buttons.EnableButton(id, TRUE);
        break;
    case kHelp:
        LoadBackground(m_strPictureFolder + kOptionBackgrounds[3] + kOptionsExtension, FALSE);
        if (ok) ok->SetPosition(447, 425);
        m_buttons.EnableButton(6, TRUE);
        // ShowHelpTopic ends in Redraw, so this case returns before the common one.
        ShowHelpTopic(0);
        return;
    case kSave:
        LoadBackground(m_strPictureFolder + kOptionBackgrounds[4] + kOptionsExtension, FALSE);
        if (ok) ok->SetPosition(kSavePageOkAt.x, kSavePageOkAt.y);
        if (cancel) cancel->SetPosition(kSavePageCancelAt.x, kSavePageCancelAt.y);
        for (int id = 6; id <= 7; ++id) m_buttons.EnableButton(id, TRUE);
        for (int id = 16; id <= 21; ++id) m_buttons.EnableButton(id, TRUE);
        // Slot labels are read from the files each time the save page opens.
        MakeSlotLabels();
        break;
    default: break;
    }
    Redraw();
}

void COptionsDlg::ShowHelpTopic(int topic) {
    // A topic outside kHelpTopics is ignored and the current one stays.
    if (topic < 0 || topic >= int(std::size(kHelpTopics))) return;
    if (m_pTopic) {
        m_icons.Remove(m_pTopic, TRUE);
        m_pTopic = nullptr;
    }
    // Help buttons 22..48 are all cleared before the topic enables its own set.
    for (int id = 22; id <= kCampaignHelpButton; ++id) m_buttons.EnableButton(id, FALSE);
    int spriteId = kTopicSpriteBase + topic;
    CSprite* sprite = m_sprites.Find(spriteId);
    if (!sprite)
        sprite = AddSprite(m_strPictureFolder + kHelpFolder + kHelpTopics[topic] + kOptionsExtension, TRUE, spriteId,
                1, 1);
    if (sprite) m_pTopic = AddIcon(sprite, kTopicAt.x, kTopicAt.y, 200 + topic, TRUE, 0, CRect(0, 0, 0, 0));
    int first = 0, last = 0;
    HelpButtonRange(topic, first, last);
    // Runs only when first is not 0, that is for the contents and the three section pages.
    for (int id = first; first && id <= last; ++id) m_buttons.EnableButton(id, TRUE);
    if (topic == 0) m_buttons.EnableButton(kCampaignHelpButton, TRUE);
    // Every page but the contents shows back (22) and contents (23).
    if (topic != 0) {
        m_buttons.EnableButton(22, TRUE);
        m_buttons.EnableButton(23, TRUE);
    }
    m_nHelpTopic = topic;
    Redraw();
}

void COptionsDlg::MakeSlotLabels() {
    // Slot 0 is never read from disk here; slots 1..5 describe "Saved Game N.sav" in the
    // saved-data folder, e.g. slot 3 reads the folder followed by Saved Game 3.sav.
    m_slotLabels[0] = "Autosave";
    for (int i = 1; i < kSaveSlots; ++i) {
        CString name;
        name.Format("%sSaved Game %d.sav", (const char*)m_strSavedData, i);
        m_slotLabels[i] = CSaveGameInfo::DescribeFile(name);
    }
}

const char* COptionsDlg::SpeedLevelMeaning(int level) {
    // Each level is 40 ms a step quicker than the one below; 6 is where a
    // new player starts, 9 the quickest the battle goes.
    static const char* const kMeanings[10] = {"Slowest", "Very slow", "Slower", "Slow", "Unhurried",
                                              "Steady",  "Normal",    "Brisk",  "Fast", "Fastest"};
    // Out-of-range levels clamp: 12 gives "Fastest", -1 "Slowest".
    return kMeanings[std::clamp(level, 0, 9)];
}

void COptionsDlg::DrawBar(int bar, int level) {
    CIcon* icon = m_bars[bar];
    if (!icon || !GetSurface()) return;
    // The bar shows from its left edge over 20 + 20 * level pixels: level 0 shows 20, level 9
    // shows 200. The icon is enabled only for this draw.
    CRect shown(kBarAt[bar].x, kBarAt[bar].y, kBarAt[bar].x + 20 + 20 * level, kBarAt[bar].y + kBarHeight);
    icon->m_bEnabled = TRUE;
    icon->Draw(GetSurface(), shown);
    icon->m_bEnabled = FALSE;
}

void COptionsDlg::Redraw() {
    if (!GetSurface()) return;
    ComposeRect(nullptr, &m_icons);
    // Draws a button only if it exists and its page enabled it; up TRUE means released.
    auto draw = [&](int id, BOOL up) {
        if (CCommandButton* b = m_buttons.FindById(id))
            if (b->m_bEnabled) b->Draw(GetSurface(), up);
    };
    switch (m_nPage) {
    case kMain:
        // The page buttons are seen only under the mouse.
        if (m_nHover >= 1 && m_nHover <= 5) draw(m_nHover, TRUE);
        draw(6, TRUE);
        break;
    case kGraphic:
        draw(6, TRUE);
        // A tick is drawn down when its setting is on.
        draw(9, !DisplayOptionA);
        draw(10, !DisplayOptionB);
        // Only the layout tick matching GraphicChoice is drawn down.
        for (int id = 13; id <= 15; ++id) draw(id, GraphicChoice != id - 13);
        DrawBar(kSpeedBar, SpeedLevel);
        DrawBar(kScrollBar, ScrollLevel);
        // What the chosen game speed means, beside its bar.
        DrawLetterText(SpeedLevelMeaning(SpeedLevel), kBarAt[kSpeedBar].x + 210, kBarAt[kSpeedBar].y + 12, nullptr,
                       0.8);
        break;
    case kSound:
        draw(6, TRUE);
        draw(11, !SoundOn);
        draw(12, !MusicOn);
        DrawBar(kEffectsBar, SoundLevel);
        DrawBar(kMusicBar, MusicLevel);
        break;
    case kHelp:
        draw(6, TRUE);
        // A help button under the mouse shows its other picture.
        for (int id = 22; id <= kCampaignHelpButton; ++id) draw(id, id != m_nHover);
        // The version is written only on topic 1, in the black letter set; the default letters are
        // loaded back afterwards.
        if (m_nHelpTopic == 1 && m_pTopic && LoadLetterSet("Letter Sets Black")) {
            // The version stands in the page's top right corner, inside
            // the page by a few pixels, clear of the well's frame.
            char version[16];
            // High byte is the major number, low byte two digits: a word of 0x0207 prints 2.07.
            std::snprintf(version, sizeof version, "%d.%02d", kProgramVersionWord >> 8, kProgramVersionWord & 0xFF);
            // Right-aligned to the topic picture's right edge less kVersionInset, 3 pixels below
            // its top.
            const int right = m_pTopic->m_x + m_pTopic->GetRect().Width() - kVersionInset;
            if (const CRect* drawn =
                    DrawLetterText(version, right - LetterTextRect(version, 0, 0).Width(), m_pTopic->m_y + 3)) {
                // VersionDrawn and VersionPage change only when the letter drawing returns a
                // rectangle.
                VersionDrawn = *drawn;
                VersionPage = m_pTopic->GetRect();
            }
            LoadLetterSet();
        }
        break;
    case kSave:
        draw(6, !m_okPressed);
        draw(7, !m_cancelPressed);
        for (int i = 0; i < kSaveSlots; ++i) {
            draw(16 + i, m_nSelectedSlot != i);
            // Empty and autosave labels are placed 12 pixels down, saved-game descriptions at
            // kSaveSlotTextTop; the autosave label is drawn at half size.
            bool plain = m_slotLabels[i] == "Empty" || m_slotLabels[i] == "Autosave";
            DrawLetterText(CLoadGameDlg::FitSlotText(m_slotLabels[i], GetLetterWidth()), kOptionsSlotLeft + 10,
                           kOptionsSlotTops[i] + (plain ? 12 : kSaveSlotTextTop), nullptr,
                           i == 0 ? 0.5 : 1.0);
        }
        break;
    default: break;
    }
    PaintRect(nullptr);
}

void COptionsDlg::OnLButtonDown(UINT, CPoint point) {
    int id = m_buttons.HitTestId(point.x, point.y, TRUE);
    // The save page takes every click itself, id 0 included, which clears the slot choice.
    if (m_nPage == kSave) {
        ClickSave(id);
        return;
    }
    // A press on a bar sets its level at once and starts a drag that OnMouseMove follows until the
    // release.
    if (m_nPage == kGraphic || m_nPage == kSound) {
        // The graphic page owns the speed and scroll bars (2, 3), the sound page effects and music
        // (0, 1).
        int first = m_nPage == kGraphic ? kSpeedBar : kEffectsBar;
        for (int bar = first; bar < first + 2; ++bar) {
            CIcon* icon = m_bars[bar];
            if (!icon || !icon->GetBoundingRect().PtInRect(point)) continue;
            *BarLevel(bar) = LevelAt(bar, point.x);
            m_drag[bar] = 1;
            Redraw();
            return;
        }
    }
    if (id == 0) return;
    switch (m_nPage) {
    case kMain:
        if (id == 1) ShowPage(kGraphic);
        else if (id == 2) ShowPage(kSound);
        else if (id == 3) ShowPage(kHelp);
        else if (id == 4) {
            if (m_bSaveAllowed) ShowPage(kSave);
            else AskOnMainPage("Use this to save the game in campaign mode.", MB_OK);
        } else if (id == 5) {
            // Exit ends with kExit at once unless askQuit is set, then only on Yes.
            if (!m_bAskQuit || AskOnMainPage("Quit to Main Menu?", MB_YESNO) == IDYES) EndDialog(kExit);
        } else if (id == 6 || id == 7) {
            EndDialog(kClosed);
        }
        break;
    case kGraphic: ClickGraphic(id); break;
    case kSound:
        if (id == 6) ShowPage(kMain);
        else if (id == 11) SoundOn = !SoundOn;
        else if (id == 12) MusicOn = !MusicOn;
        Redraw();
        break;
    case kHelp:
        if (id == 6) ShowPage(kMain);
        else if (id == 23) ShowHelpTopic(0);
        else if (id == 22) ShowHelpTopic(HelpSectionOf(m_nHelpTopic));
        else if (HelpTopicOf(id) >= 0) ShowHelpTopic(HelpTopicOf(id));
        break;
    default: break;
    }
}

int COptionsDlg::AskOnMainPage(const char* text, UINT type) {
    int answer = AfxMessageBox(text, type);
    // The mouse was on the message box's button when it closed: the page
    // button that opened it is drawn released until the mouse comes back.
    m_nHover = 0;
    Redraw();
    return answer;
}

void COptionsDlg::ClickGraphic(int id) {
    if (id == 6) {
        ShowPage(kMain);
        return;
    }
    if (id == 9) DisplayOptionA = !DisplayOptionA;
    else if (id == 10) DisplayOptionB = !DisplayOptionB;
    else if (id == 8) {
        BYTE on = (DisplayOptionA || DisplayOptionB) ? 0 : 1;
        DisplayOptionA = DisplayOptionB = on;
    } else if (id >= 13 && id <= 15) {
        int choice = id - 13;
        // Choosing the current layout again does nothing; a new one is drawn first so its tick
        // shows under the message box.
        if (choice != GraphicChoice) {
            GraphicChoice = choice;
            Redraw();
            AfxMessageBox("You must restart Velmor before the changes will take effect.");
        }
    }
    Redraw();
}

void COptionsDlg::ClickSave(int id) {
    // OK and Cancel are only marked here; OnLButtonUp acts on them.
    if (id == 6) m_okPressed = 1;
    else if (id == 7) m_cancelPressed = 1;
    else if (id == 16) m_nSelectedSlot = -1;
    else if (id >= 17 && id <= 21) m_nSelectedSlot = m_nSelectedSlot == id - 16 ? -1 : id - 16;
    else m_nSelectedSlot = -1;
    Redraw();
}

void COptionsDlg::OnLButtonUp(UINT, CPoint) {
    // Any release ends every bar drag.
    for (BYTE& d : m_drag) d = 0;
    if (m_nPage != kSave) return;
    if (m_okPressed) {
        m_okPressed = 0;
        // No slot and the autosave slot both count as unchosen.
        if (m_nSelectedSlot < 1) {
            Redraw();
            AfxMessageBox("Please select a slot to save your game.");
            return;
        }
        int slot = m_nSelectedSlot;
        // The header takes the year, stage and current time as a 32-bit seconds count.
        SaveHeaders[slot] = CSaveGameInfo(Year, Stage, int32_t(CTime::GetCurrentTime().GetTime()));
        if (SaveGame) {
            // A save that failed was told; the page stays for another slot.
            if (!SaveGame(slot, SaveHeaders[slot])) {
                Redraw();
                return;
            }
            MakeSlotLabels();
        } else {
            // Without a SaveGame callback the slot is only marked for the creator.
            SaveMarks[slot] = 1;
        }
        ShowPage(kMain);
    } else if (m_cancelPressed) {
        m_cancelPressed = 0;
        ShowPage(kMain);
    }
}

void COptionsDlg::OnMouseMove(UINT, CPoint point) {
    // While a bar is dragged, moves only change its level, redrawing when it changes; hover is not
    // tracked then.
    for (int bar = 0; bar < kBars; ++bar) {
        if (!m_drag[bar]) continue;
        int level = LevelAt(bar, point.x);
        if (level != *BarLevel(bar)) {
            *BarLevel(bar) = level;
            Redraw();
        }
        return;
    }
    if (m_nPage != kMain && m_nPage != kHelp) return;
    int id = m_buttons.HitTestId(point.x, point.y, TRUE);
    // Hover counts only for page buttons 1..5 on the main page and help buttons 22..48 on the help
    // page.
    if (m_nPage == kMain && (id < 1 || id > 5)) id = 0;
    if (m_nPage == kHelp && !IsHelpButton(id)) id = 0;
    if (id != m_nHover) {
        m_nHover = id;
        Redraw();
    }
}

void COptionsDlg::OnOK() {
    // Enter closes the main page only.
    if (m_nPage == kMain) EndDialog(kClosed);
}
