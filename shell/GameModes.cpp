// The mode controller: leaving one screen and entering the next.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Animate/CampaignPictureNames.h"
#include "Animate/SoundNames.h"
#include "core/Helpers.h"
#include "net/NetSession.h"
#include "platform/afx/PathResolver.h"
#include "shell/OrvaneView.h"
#include "core/Random.h"
#include "ui/MovieDlg.h"
#include "world/PlayerRecord.h"

namespace {
// What the credits screens say, one line each.
const char* const kCreditsText =
    "A game of the warring clans\n"
    "\n"
    "Design and programming\n"
    "The Velmor team\n"
    "\n"
    "Pictures, letters, music and sounds\n"
    "Made by the Velmor data kit\n"
    "\n"
    "Thanks to every player\n"
    "who took the field";

const char* ModeTitle(int mode) {
    switch (mode) {
    case MODE_SBTTL_MENU: return "The historical battle menu";
    case MODE_SINGLE_BATTLE: return "The single battle screen";
    case MODE_NEW_CAMPAIGN: return "The new campaign screen";
    case MODE_CAMPAIGN_SETTING: return "The campaign setting screen";
    case MODE_LOAD_GAME: return "The load game screen";
    case MODE_WORLD_MAP: return "The world map";
    case MODE_REGION: return "The region screen";
    case MODE_OPTIONS: return "The options screen";
    case MODE_DUAL: return "Head to head play";
    case MODE_TACTIC: return "The deployment screen";
    case MODE_BATTLE: return "The battle screen";
    case MODE_AFTER_BATTLE: return "The battle results screen";
    case MODE_END_SCREENS: return "The end screen";
    default: return "That screen";
    }
}
}  // namespace

bool COrvaneView::IsModeAvailable(int mode) {
    switch (mode) {
    case MODE_LOGO:
    case MODE_INTRO:
    case MODE_DEMO_INTRO:
    case MODE_MAIN_MENU:
    case MODE_OPTIONS:
    case MODE_SBTTL_MENU:
    case MODE_DUAL:
    case MODE_SINGLE_BATTLE:
    case MODE_NEW_CAMPAIGN:
    case MODE_CAMPAIGN_SETTING:
    case MODE_LOAD_GAME:
    case MODE_WORLD_MAP:
    case MODE_REGION:
    case MODE_AFTER_BATTLE:
    case MODE_CREDITS:
    case MODE_TACTIC:
    case MODE_BATTLE:
    case 17:
    case 18:
    case MODE_END_SCREENS:
    case MODE_CLOSING_CREDITS: return true;
    default: return mode < 0 || mode > 20;
    }
}

CString COrvaneView::BackgroundName(const char* base, const char* extension) const {
    COrvaneDoc* doc = GetDocument();
    CString folder = doc ? doc->GetPicturesPath() : CString("Pictures\\");
    return folder + (m_nScreenWidth > 1024 ? "" : "1024") + base + extension;
}

BOOL COrvaneView::LoadScreenBackground(const char* base, const char* extension) {
    CString name = BackgroundName(base, extension);
    if (LoadBackground(name, FALSE, FALSE, TRUE)) return TRUE;
    ReportFailedFile(name, "The background");
    return FALSE;
}

namespace {
// What a file is now, as far as a failed load goes: absent, or its size and
// time of writing.
std::string FileIdentity(const CString& file) {
    struct stat st;
    if (::stat(AfxResolvePath(file).c_str(), &st) != 0) return "absent";
    return std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + "#" + std::to_string(st.st_ino);
}
}  // namespace

bool COrvaneView::HasFailed(const CString& file) {
    auto it = m_failedFiles.find(file.GetString());
    if (it == m_failedFiles.end()) return false;
    if (it->second == FileIdentity(file)) return true;
    m_failedFiles.erase(it);
    return false;
}

void COrvaneView::NoteFailedFile(const CString& file) { m_failedFiles[file.GetString()] = FileIdentity(file); }

bool COrvaneView::ReportFailedFile(const CString& file, const char* what) {
    if (HasFailed(file)) return false;
    NoteFailedFile(file);
    ShowMessage("ERROR: %s \"%s\" cannot be loaded.", what, (const char*)file);
    return true;
}

BOOL COrvaneView::ChangeMode(int newMode) {
    if (!IsModeAvailable(newMode)) {
        PrintMessage("ERROR: %s is not available.", ModeTitle(newMode));
        return TRUE;
    }
    RequestedMode = newMode;
    PopupWatch = 0;  // a popup that is up ends itself on its next timer tick
    WaitingBannerText.Empty();  // a screen's waiting sign goes with it
    WaitingBannerRect.SetRectEmpty();

    if (IsConnected()) {
        // Let the peer's popups end first: a popup's own timers (4 and up)
        // run, and after ten of the view's ticks the wait is given up.
        int ticks = 0;
        MSG msg;
        while (PopupOpen && ticks < 10 && GetMessage(&msg, nullptr, WM_TIMER, WM_TIMER)) {
            if (msg.wParam >= 4) DispatchMessage(&msg);
            else ++ticks;
        }
        ChatEntry = 0;
        // The main menu is no place for a session, whichever road leads
        // there: the other game hears that we went.
        if (newMode == MODE_MAIN_MENU) LeaveNetGame();
        // A block that came for the screen being left is no answer to the
        // next one's wait.
        ReceivedBlocks.RemoveAll();
    }

    PreviousMode = GameMode;
    // The fast-forward key holds for one battle, its deployment included.
    if (newMode != MODE_TACTIC && newMode != MODE_BATTLE) FastForward = 0;
    ::SetCursor(LoadCursor(nullptr, MAKEINTRESOURCE(IDC_WAIT)));
    ExitMode(-1);
    EnterMode(newMode);
    // A recorded battle ends with the battle; the menus never record.
    if (Recording && ((PreviousMode == MODE_BATTLE && GameMode != MODE_BATTLE) || GameMode == MODE_SBTTL_MENU ||
                      GameMode == MODE_MAIN_MENU || GameMode == MODE_DUAL))
        StopDemoRecording();
    ::SetCursor(NormalCursor);
    RequestedMode = -1;
    ShiftHeld = 0;
    CtrlHeld = 0;
    CarryChatLine();
    return TRUE;
}

BOOL COrvaneView::EnterMode(int mode) {
    SetCapture();
    switch (mode) {
    case MODE_LOGO:
        GameMode = mode;
        // The sound device opens before the movie, which plays its own
        // sound on it.
        StartSound();
        LoadModeSounds();
        PlayLogoMovie();
        // The introduction follows at once; mode 0 is never left.
        return EnterMode(MODE_INTRO);

    case MODE_INTRO:
        GameMode = mode;
        LoadModeSounds();
        if (!LoadScreenBackground("Bkgnd Introduction Screen")) return FALSE;
        Render();
        m_bFullWindow = TRUE;
        PlayModeSound(kIntroMusicId);
        ::SetCursor(NormalCursor);
        EnableFrameAndView();
        return TRUE;

    case MODE_DEMO_INTRO:
        GameMode = mode;
        LoadModeSounds();
        if (!LoadScreenBackground("Bkgnd Demo Intro Screen", ".jpg")) return FALSE;
        Render();
        PlayModeSound(kIntroMusicId);
        ::SetCursor(NormalCursor);
        EnableFrameAndView();
        return TRUE;

    case MODE_MAIN_MENU:
        // Entered straight from a screen that failed to set up, too: the
        // session does not outlive the road back.
        LeaveNetGame();
        ReceivedBlocks.RemoveAll();
        GameMode = mode;
        LoadModeSounds();
        NetworkScreen = 0;
        // Without its picture (reported) the menu still gives its buttons:
        // a player left on a screen with no way on could only kill the game.
        LoadScreenBackground("Bkgnd Main Menu");
        SetTimerInterval1(0);
        // One counted draw, as every entry of the menu has always made.
        CountedRand();
        LoadMainMenuButtons();
        if (COrvaneDoc* doc = GetDocument()) doc->m_campaign.Reset();
        m_bFullWindow = TRUE;
        SetButtonState(0, TRUE, FALSE, FALSE);
        Render();
        EnableFrameAndView();
        return TRUE;

    case MODE_OPTIONS:
        GameMode = mode;
        LoadModeSounds();
        m_bFullWindow = TRUE;
        return InitVolumeScreen();
    case MODE_SBTTL_MENU: {
        GameMode = mode;
        LoadModeSounds();
        NetworkScreen = 0;
        // Back from the roster: no file and no answer is awaited any more.
        if (PreviousMode == MODE_SINGLE_BATTLE) {
            FileTransferWanted = 0;
            WaitingForAck = 0;
        }
        ShowCursor(FALSE);
        // The arrow sweeps over the map before the menu opens; a click ends
        // it at once.
        COrvaneDoc* doc = GetDocument();
        CString pictures = doc ? doc->GetPicturesPath() : CString("Pictures\\");
        CString clipName = pictures + (m_nScreenWidth > 1024 ? "" : "1024") + "Bkgnd Arrow.anm";
        if (CAnimClip* clip = LoadAnimClip(clipName, 150, 0, 0, FALSE)) {
            PlayAnimClip(clip, FALSE, FALSE);
            DeleteAnimClip(clip);
        }
        GetIcons().DeleteAll();
        GetSprites().DeleteAll();
        BOOL ok = LoadScreenBackground("Bkgnd Arrow");
        if (ok) InitSingleBattleMenu();
        MSG msg;
        while (PeekMessage(&msg, nullptr, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_REMOVE)) {
        }
        ShowCursor(TRUE);
        m_bFullWindow = TRUE;
        RedrawRect(nullptr, &GetIcons());
        SetButtonState(0, TRUE, FALSE, FALSE);
        Render();
        EnableFrameAndView();
        return ok;
    }

    case MODE_SINGLE_BATTLE: return EnterSingleBattle();
    case MODE_DUAL: {
        GameMode = mode;
        LoadModeSounds();
        NetworkScreen = 1;
        BOOL ok = LoadScreenBackground("Bkgnd Dual Mode") && InitDualLobby();
        m_bFullWindow = TRUE;
        EnableFrameAndView();
        if (!ok) {
            ExitDualLobby();
            GameMode = MODE_MAIN_MENU;
            return EnterMode(MODE_MAIN_MENU) && FALSE;
        }
        return TRUE;
    }

    case MODE_NEW_CAMPAIGN: NetworkScreen = 0; return InitNewCampaign(CampaignChoice);
    case MODE_CAMPAIGN_SETTING: NetworkScreen = 0; return InitCampaignSetting();
    case MODE_LOAD_GAME:
        GameMode = mode;
        LoadModeSounds();
        NetworkScreen = 0;
        if (!LoadScreenBackground(CampaignPictures::kLoadScreenBackground)) return FALSE;
        InitLoadGameSlots();
        m_bFullWindow = TRUE;
        SetButtonState(0, TRUE, FALSE, FALSE);
        Render();
        EnableFrameAndView();
        return TRUE;
    case MODE_WORLD_MAP:
        NetworkScreen = 0;
        // A map that cannot be shown leaves the player at the menu.
        if (InitWorldMode()) return TRUE;
        ChangeMode(MODE_MAIN_MENU);
        return FALSE;

    case MODE_REGION:
        // A region that cannot be shown leaves the player on the map.
        GameMode = mode;
        NetworkScreen = 0;
        if (LoadScreenBackground("Bkgnd Region Mode") && InitRegionMode()) return TRUE;
        ChangeMode(MODE_WORLD_MAP);
        return FALSE;

    case MODE_AFTER_BATTLE:
        GameMode = mode;
        SetTimerInterval3(50);
        // The armies' status summaries were gathered as the battle was
        // left, while its armies stood.
        if (!LoadScreenBackground("Bkgnd After Battle")) return FALSE;
        InitAfterBattleMode();
        LoadModeSounds();
        PlayModeSound(kAfterBattleMusicId);
        EnableFrameAndView();
        return TRUE;

    case MODE_CREDITS:
    case MODE_CLOSING_CREDITS:
        GameMode = mode;
        LoadModeSounds();
        if (mode == MODE_CREDITS) NetworkScreen = 0;
        if (!LoadScreenBackground("Bkgnd Credits Screen")) return FALSE;
        DrawCredits();
        Render();
        return TRUE;

    case MODE_TACTIC:
        GameMode = mode;
        LoadModeSounds();
        if (!LoadScreenBackground("Bkgnd Tactic Mode")) return FALSE;
        if (!InitTacticMode()) {
            PrintMessage("ERROR: No battle has been chosen.");
            ChangeMode(MODE_MAIN_MENU);
            return FALSE;
        }
        SetButtonState(1, FALSE, FALSE, FALSE);
        SetButtonState(2, FALSE, FALSE, FALSE);
        SetButtonState(3, TRUE, FALSE, FALSE);
        SetButtonState(4, TRUE, FALSE, FALSE);
        SetButtonState(252, FALSE, FALSE, FALSE);
        SetButtonState(253, FALSE, FALSE, FALSE);
        m_bFullWindow = TRUE;
        Render();
        return TRUE;

    case MODE_BATTLE:
        // A battle that cannot be shown goes back to the menu, never on to
        // an empty field.
        if (InitBattleMode()) return TRUE;
        return EnterMode(MODE_MAIN_MENU);

    case 17:
    case 18:
        GameMode = mode;
        return TRUE;

    case MODE_END_SCREENS:
        // An ending that cannot be shown leaves the player at the menu, not
        // on an empty screen.
        if (RunEndScreens()) return TRUE;
        return EnterMode(MODE_MAIN_MENU);

    default:
        // A number past the last mode does nothing; a screen the game does
        // not have cannot be entered.
        return IsModeAvailable(mode) ? TRUE : FALSE;
    }
}

BOOL COrvaneView::ExitMode(int mode) {
    if (mode == -1) mode = GameMode;
    switch (mode) {
    case MODE_LOGO:
    case 17:
    case 18: return FALSE;
    case MODE_DEMO_INTRO: EnableFrameAndView(); return TRUE;
    case MODE_TACTIC: ExitTacticMode(); return FALSE;
    case MODE_BATTLE: {
        // The battle's consequences are settled before the results show:
        // what reads the armies while they still stand, a rated battle's
        // record once they are gone (tidying the roster deletes the
        // opponent's generals they lead). A watched demo settles nothing,
        // nor a two-player battle that never ended (the session lost, or
        // the player gone), nor one that parted from the peer's (each game
        // would judge its own battle): it stays unfinished in his record,
        // win and loss untouched, in both games alike.
        const bool settle =
            !PlaybackBattle && (!NetBattleCounted || (BattleFoughtToItsEnd() && !BattleDiverged));
        // A watched demo goes back to the menu without results: its draws
        // stay those of the battle it replays.
        if (settle || RequestedMode == MODE_AFTER_BATTLE) GatherBattleStatus();
        const bool rated = settle && ComputeBattleAftermath();
        NetBattleCounted = 0;
        ExitBattleMode();
        if (rated) SettleRatedBattle();
        // A battle left for anywhere but its results (the options' Exit)
        // leaves no results behind for the next battle to score or show.
        if (RequestedMode != MODE_AFTER_BATTLE) {
            for (CSideResult& r : SideResults) r.Clear();
            ResetStatusSummaries();
        }
        return TRUE;
    }
    case MODE_MAIN_MENU:
        GetButtons().DeleteAll();
        HoverButton = 0;
        return TRUE;
    case MODE_LOAD_GAME:
        // Its slots are no other screen's buttons.
        GetButtons().DeleteAll();
        return TRUE;
    case MODE_NEW_CAMPAIGN:
    case MODE_CAMPAIGN_SETTING:
    case MODE_WORLD_MAP:
    case MODE_REGION:
        GetIcons().DeleteAll();
        GetButtons().DeleteAll();
        GetSprites().DeleteAll();
        if (mode == MODE_WORLD_MAP) {
            SetTimerInterval2(0);
            SetTimerInterval1(0);
        }
        return TRUE;
    case MODE_OPTIONS:
        GetButtons().DeleteAll();
        GetIcons().DeleteAll();
        MusicDrag = EffectsDrag = 0;
        PressedVolumeButton = -1;
        return TRUE;
    case MODE_SBTTL_MENU: ExitSingleBattleMenu(); return TRUE;
    case MODE_DUAL: ExitDualLobby(); return TRUE;
    case MODE_SINGLE_BATTLE: ExitArmyRoster(); return TRUE;
    case MODE_AFTER_BATTLE:
        ExitAfterBattle();
        ResetStatusSummaries();
        return TRUE;
    case MODE_CLOSING_CREDITS:
        if (DisplayRestore) ChangeDisplaySettings(nullptr, 0);
        if (ScreenSaverOff) SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);
        DisplayRestore = 0;
        ScreenSaverOff = 0;
        return TRUE;
    default: return TRUE;
    }
}

void COrvaneView::DrawCredits() {
    LoadLetterSet("Credits screen text");
    int lineHeight = GetLetterHeight();
    int lines = 1;
    for (const char* c = kCreditsText; *c; ++c) lines += *c == '\n';
    int top = (m_nScreenHeight - lines * lineHeight) / 2;
    // Each line centred on the screen.
    const char* start = kCreditsText;
    for (int i = 0; i < lines; ++i) {
        const char* end = std::strchr(start, '\n');
        std::string line(start, end ? size_t(end - start) : std::strlen(start));
        int x = (m_nScreenWidth - int(line.size()) * GetLetterWidth()) / 2;
        DrawLetterText(line.c_str(), x, top + i * lineHeight);
        if (!end) break;
        start = end + 1;
    }
    char version[32];
    // The one program version, the word the lobby shows and the peers compare.
    std::snprintf(version, sizeof version, "%d.%0*d", kProgramVersionWord >> 8, 2, kProgramVersionWord & 0xFF);
    // Three letters in from the right and three lines up: the patch of
    // clear paper the credits picture keeps for it, inside its frame.
    DrawLetterText(version, m_nScreenWidth - (int(std::strlen(version)) + 3) * GetLetterWidth(),
                   m_nScreenHeight - 3 * lineHeight);
    LoadLetterSet("Letter Set");
}

void COrvaneView::PlayLogoMovie() {
    COrvaneDoc* doc = GetDocument();
    CMovieDlg movie(nullptr, nullptr);
    movie.m_strMoviePath = (doc ? doc->GetSoundPath() : CString("Sound\\")) + "Publisher Logo.avi";
    movie.m_nColourDepth = m_nColourDepth;
    PopupWatch = 1;
    movie.m_pWatched = &PopupWatch;
    movie.m_nExpected = 1;
    if (CWnd* main = AfxGetMainWnd()) main->GetWindowRect(&movie.m_rcTarget);
    if (!doc || doc->GetFlagB()) movie.m_pSound = SoundManager.GetDirectSound();
    PopupOpen = 1;
    movie.DoModal();
    PopupOpen = 0;
}
