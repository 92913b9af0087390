// Around the options: running the options dialog from the profile and
// storing what it returns, the pause that Escape makes of it, and the
// volume screen (mode 11) with its two sliders.
#include <algorithm>

#include "Animate/DialogPictureNames.h"
#include "army/Army.h"
#include "platform/afx/PathResolver.h"
#include "shell/OrvaneApp.h"
#include "shell/OrvaneView.h"
#include "ui/OptionsDlg.h"
#include "ui/TacticScreen.h"

namespace {
const char* const kExtension = ".giz";
const int kVolumeOk = 4;
// The volume screen's icons and the sample played when a slider is let go.
const int kMusicSliderId = 300, kEffectsSliderId = 301;
const int kSliderSpriteId = 300;
const int kSampleSound = 10;
}  // namespace

int COrvaneView::VolumeLevelOfSlider(int slider) { return (std::clamp(slider, 0, 100) * 9 + 50) / 100; }

void COrvaneView::ApplyVolumes(int music, int effects) {
    COrvaneDoc* doc = GetDocument();
    if (!doc) return;
    int oldMusicVolume = doc->GetMusicVolume();
    if (music == -1) music = doc->GetMusicLevel();
    if (effects == -1) effects = doc->GetSoundLevel();
    // The document's volume tables have ten steps: no other level is kept.
    doc->SetMusicLevel(std::clamp(music, 0, 9));
    doc->SetSoundLevel(std::clamp(effects, 0, 9));
    SoundManager.RestartLoop(doc->GetMusicVolume(), oldMusicVolume, doc->GetSoundVolume());
    // The battle's armies acknowledge orders and beat the drum at the new
    // level.
    if (GameMode == MODE_BATTLE)
        for (int side = 0; side < 2; ++side)
            if (Armies[side]) Armies[side]->SetCommandValue(doc->GetMusicVolume());
}

int COrvaneView::RunOptionsDialog(BOOL askQuit, BOOL bringToFront) {
    COrvaneDoc* doc = GetDocument();
    if (!doc) return 0;
    CPlayerRoster& profile = doc->GetRoster();
    const CMainMenuButtonsAway away(*this);
    BOOL saveAllowed = GameMode == MODE_WORLD_MAP;
    COptionsDlg dlg(askQuit, saveAllowed, bringToFront, doc->GetSavedDataPath(), nullptr, nullptr);
    if (saveAllowed) {
        dlg.Stage = doc->m_campaign.m_nStage;
        dlg.Year = doc->m_campaign.m_nYear;
        // Written when the save page's OK is pressed: a game saved is kept
        // even if the player never closes the options.
        // The log says where it went (a failure says so itself).
        dlg.SaveGame = [this, doc](int slot, const CSaveGameInfo& header) {
            CSaveGameInfo written = header;
            if (!doc->SerializeGameSlot(slot, true, written)) return false;
            PrintPathMessage("Game saved as %s", AfxResolvePath(doc->GetGameSlotPath(slot)));
            return true;
        };
    }
    dlg.m_strPictureFolder = doc->GetPicturesPath();
    dlg.m_strButtonFolder = doc->GetCmbPath();
    dlg.m_nColourDepth = m_nColourDepth;
    dlg.DisplayOptionA = DisplaySwitchA;
    dlg.DisplayOptionB = DisplaySwitchB;
    dlg.MusicLevel = std::clamp(doc->GetMusicLevel(), 0, 9);
    dlg.SoundLevel = std::clamp(doc->GetSoundLevel(), 0, 9);
    dlg.MusicOn = doc->GetFlagA() ? 1 : 0;
    dlg.SoundOn = doc->GetFlagB() ? 1 : 0;
    // The levels in force, the fast-forward key's included.
    const int shownSpeed = EffectiveSpeedLevel();
    dlg.SpeedLevel = shownSpeed;
    dlg.ScrollLevel = EffectiveScrollLevel();
    dlg.GraphicChoice = std::clamp<int>(profile.GraphicChoice, 0, 2);
    if (!dlg.LoadBackground(doc->GetPicturesPath() + kOptionBackgrounds[0] + kExtension, FALSE)) {
        ReportFailedFile(doc->GetPicturesPath() + kOptionBackgrounds[0] + kExtension, "The options picture");
        return 0;
    }
    dlg.m_strBackgroundName = doc->GetPicturesPath() + kOptionBackgrounds[0] + kExtension;

    PopupOpen = 1;
    INT_PTR result = dlg.DoModal();
    PopupOpen = 0;

    // Whatever way it closed, what the player set holds.
    DisplaySwitchA = dlg.DisplayOptionA;
    if (dlg.DisplayOptionB != DisplaySwitchB) {
        DisplaySwitchB = DisplaySwitchB ? 0 : 1;
        ShowFogBanks(DisplaySwitchB ? FALSE : TRUE);
    }
    ApplyVolumes(dlg.MusicLevel, dlg.SoundLevel);
    doc->SetFlagA(dlg.MusicOn);
    SoundManager.EnableMusic(dlg.MusicOn);
    doc->SetFlagB(dlg.SoundOn);
    SoundManager.EnableEffects(dlg.SoundOn);
    // The fast-forward key's speed, left as it was, is not the player's
    // choice: the profile keeps his own. A speed moved is.
    if (!FastForward || dlg.SpeedLevel != shownSpeed) {
        FastForward = 0;
        if (dlg.SpeedLevel != -1) doc->SetSpeedLevel(dlg.SpeedLevel);
    }
    if (dlg.ScrollLevel != -1) doc->SetScrollLevel(dlg.ScrollLevel);
    profile.DisplayOptionB = dlg.DisplayOptionB;
    profile.DisplayOptionA = dlg.DisplayOptionA;
    profile.GraphicChoice = std::clamp(dlg.GraphicChoice, 0, 2);
    doc->StoreProfile();
    DisplaySwitchA = profile.DisplayOptionA;
    DisplaySwitchB = profile.DisplayOptionB;
    ApplyDisplaySwitches();
    // A battle under the dialog shows the light as now chosen.
    RedrawBattleField();
    for (int slot = 0; slot < 6; ++slot)
        if (dlg.SaveMarks[slot]) doc->SerializeGameSlot(slot, true, dlg.SaveHeaders[slot]);

    if (result == COptionsDlg::kExit && askQuit) {
        // Quitting a game against a peer tells the peer and ends the session.
        LeaveNetGame();
        ChangeMode(MODE_MAIN_MENU);
        return 0;
    }
    return 1;
}

void COrvaneView::PauseForOptions() {
    if (GameMode == MODE_END_SCREENS) return;
    // On the world map the options (and their save page) wait until the
    // map is idle: a game saved with a story's question on screen would
    // come back without it.
    if (GameMode == MODE_WORLD_MAP && !IsWorldMapIdle()) return;
    // A button of the deployment held down keeps the screen: the options
    // would take its release, and the press would be lost.
    if (GameMode == MODE_TACTIC && GetTacticState().pressedButton != -1) return;
    bool networked = IsConnected();
    const int mode = GameMode;
    if (!networked) HoldTimers();
    while (ShowCursor(TRUE) < 0) {
    }
    int result = 1;
    switch (GameMode) {
    case MODE_INTRO:
    case MODE_DEMO_INTRO: ChangeMode(MODE_MAIN_MENU); break;
    case MODE_CLOSING_CREDITS:
        if (CWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE);
        break;
    case MODE_BATTLE:
        if (DemoPlayback) {
            LeaveDemoPlayback(FALSE);
        } else {
            result = RunOptionsDialog(TRUE, networked);
        }
        break;
    case MODE_DUAL:
    case MODE_WORLD_MAP: result = RunOptionsDialog(TRUE, FALSE); break;
    default: result = RunOptionsDialog(GameMode != MODE_MAIN_MENU, FALSE); break;
    }
    // Only a player who quit has left the game: options that could not be
    // opened leave it running as it was.
    if (result == 0 && GameMode != mode) return;
    ResumeTimers();
}

// ---------------------------------------------------------------------------
// The volume screen

BOOL COrvaneView::InitVolumeScreen() {
    int W = m_nScreenWidth, H = m_nScreenHeight;
    CString pictures = GetPicturesFolder();
    if (!LoadScreenBackground("Bkgnd Volume Screen")) return FALSE;
    // The captions are drawn with the first frame: an icon added is drawn
    // only where it asks to be.
    auto place = [&](const char* name, int id, int x, int y) -> CIcon* {
        CSprite* sprite = LoadSpriteSet(pictures + name + kExtension, TRUE, id, 1, 1, -1);
        if (!sprite) return nullptr;
        CIcon* icon = AddIcon(sprite, x, y, id, TRUE, 0, 0, 0, 0, 0);
        icon->Refresh(TRUE);
        return icon;
    };
    place(kVolumePictures[0], 310, W / 2 - 350, H / 2 - 105);
    place(kVolumePictures[1], 311, W / 2 - 350, H / 2 + 5);
    if (CSprite* slider = LoadSpriteSet(pictures + kVolumeSlider + kExtension, TRUE, kSliderSpriteId, 1, 1, -1)) {
        // The sliders are drawn by their level, never whole.
        AddIcon(slider, W / 2 - 50, H / 2 - 105, kMusicSliderId, TRUE, 0, 0, 0, 0, 0)->m_bEnabled = FALSE;
        AddIcon(slider, W / 2 - 50, H / 2 + 5, kEffectsSliderId, TRUE, 0, 0, 0, 0, 0)->m_bEnabled = FALSE;
    }
    // OK under the sliders, on the picture's scroll.
    AddCommandButton(kVolumeOk, kVolumeOkButton, W / 2 - 60, H / 2 + 150, TRUE);
    COrvaneDoc* doc = GetDocument();
    GetButtons().LoadAll(doc ? doc->GetCmbPath() : CString("Pictures\\Cmb\\"), m_nColourDepth, nullptr);
    MusicDrag = EffectsDrag = 0;
    PressedVolumeButton = -1;
    DrawBackground(nullptr);
    DrawAllSprites(TRUE);
    SetButtonState(0, TRUE, FALSE, FALSE);
    OnVolumeSliderDrag(CPoint(-1, -1), FALSE);
    Render();
    return TRUE;
}

void COrvaneView::OnVolumeSliderDown(CPoint point) {
    if (CCommandButton* b = GetButtons().HitTest(point.x, point.y, TRUE)) {
        PressedVolumeButton = b->GetId();
        SetButtonState(PressedVolumeButton, FALSE, FALSE, TRUE);
        return;
    }
    CIcon* music = GetIcons().FindById(kMusicSliderId);
    CIcon* effects = GetIcons().FindById(kEffectsSliderId);
    if (music && music->GetBoundingRect().PtInRect(point)) MusicDrag = 1;
    else if (effects && effects->GetBoundingRect().PtInRect(point)) EffectsDrag = 1;
    if (MusicDrag || EffectsDrag) OnVolumeSliderDrag(point, TRUE);
}

void COrvaneView::OnVolumeSliderDrag(CPoint point, BOOL redraw) {
    COrvaneDoc* doc = GetDocument();
    CIcon* sliders[2] = {GetIcons().FindById(kMusicSliderId), GetIcons().FindById(kEffectsSliderId)};
    BYTE drags[2] = {MusicDrag, EffectsDrag};
    for (int i = 0; i < 2; ++i) {
        CIcon* slider = sliders[i];
        if (!slider || !doc) continue;
        int level = VolumeSliderLevel(i == 0 ? doc->GetMusicLevel() : doc->GetSoundLevel());
        if (drags[i]) {
            level = std::clamp((point.x - slider->m_x) / 4, 0, 100);
            if (i == 0) ApplyVolumes(VolumeLevelOfSlider(level), -1);
            else ApplyVolumes(-1, VolumeLevelOfSlider(level));
        } else if (point.x != -1 || point.y != -1) {
            continue;
        }
        CRect whole = slider->GetBoundingRect();
        RedrawRect(&whole, &GetIcons());
        CRect shown(whole.left, whole.top, whole.left + level * 4 + 4, whole.bottom);
        slider->m_bEnabled = TRUE;
        slider->Draw(GetBackBuffer(), shown);
        slider->m_bEnabled = FALSE;
        if (redraw) Render(&whole);
    }
}

void COrvaneView::OnVolumeSliderUp(CPoint point) {
    if (PressedVolumeButton > 0) {
        int id = PressedVolumeButton;
        PressedVolumeButton = -1;
        SetButtonState(id, TRUE, FALSE, TRUE);
        CCommandButton* b = GetButtons().HitTest(point.x, point.y, TRUE);
        if (id == kVolumeOk && b && b->GetId() == kVolumeOk) {
            ChangeMode(MODE_MAIN_MENU);
            return;
        }
    }
    if (MusicDrag || EffectsDrag) {
        MusicDrag = EffectsDrag = 0;
        COrvaneDoc* doc = GetDocument();
        SoundManager.Play(kSampleSound, 0, doc ? doc->GetSoundVolume() : 10000, 10000);
    }
}
