// The options of the real game, headless on the data kit: the options dialog
// opened by the pause and stored in the profile, the volume screen driving
// the sound engine's levels, and the typed keys that change the speeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "Animate/DIB.h"
#include "net/NetSession.h"
#include "shell/ProfileProbe.h"
#include "tests/support/BattleGame.h"
#include "tests/support/DialogClicks.h"
#include "tests/support/GameRun.h"
#include "tests/support/ScreenLayouts.h"
#include "tests/support/ScreenShot.h"
#include "tests/support/TestFolders.h"
#include "ui/OptionsDlg.h"
#include "world/PlayerRoster.h"

namespace {

using MenuGame = CMenuGame;

bool Shown(const char* text) {
    std::vector<std::string> shown = AfxGetShownMessages();
    return std::count(shown.begin(), shown.end(), text) == 1;
}

TEST(Options, TheDialogStoresWhatThePlayerChoseInTheProfileForTheNextStart) {
    std::shared_ptr<CScratchUserFolders> user;
    {
        MenuGame g;
        user = g.run.UserFolders();
        COrvaneDoc* doc = g.view->GetDocument();
        ASSERT_NE(doc, nullptr);
        g.view->SetTimerInterval2(50);
        int during = -1;
        ClickDialog(g.run, 50,
                    {{27, 27},                  // graphic page
                     {86, 285},                 // tick 14: the 1280 x 1024 layout
                     {86, 285},                 // the same choice again says nothing
                     {229 + 20 * 7 + 5, 370},   // speed level 7
                     {86, 102},                 // tick 9: the first display switch
                     {452, 430},                // back to the main page
                     {409, 5},                  // sound page
                     {118 + 20 * 3 + 5, 140},   // music level 3
                     {170, 211},                // tick 11: effects off
                     {452, 430},                // back
                     {200, 440}});              // OK closes
        g.run.Display().After(60, [&] { during = g.view->Channels[1].Interval; });
        AfxClearShownMessages();
        g.view->PauseForOptions();

        EXPECT_EQ(during, 0) << "the game's clocks wait while the options are open";
        EXPECT_EQ(g.view->Channels[1].Interval, 50) << "and run again afterwards";
        EXPECT_TRUE(Shown("You must restart Velmor before the changes will take effect."));
        EXPECT_EQ(doc->GetSpeedLevel(), 7);
        EXPECT_EQ(doc->GetMusicLevel(), 3);
        EXPECT_FALSE(doc->GetFlagB());
        EXPECT_TRUE(doc->GetFlagA());
        EXPECT_EQ(g.view->DisplaySwitchA, 1);
        EXPECT_EQ(g.view->SoundManager.GetMusicLevel(), doc->GetMusicVolume());

        // The profile on disk holds them for the next start, whose display
        // check reads the layout from it.
        std::string profile = (g.run.SavedDataFolder() / "Profile.VLM").string();
        CPlayerRoster stored;
        CFile file;
        ASSERT_TRUE(file.Open(profile.c_str(), CFile::modeRead));
        CArchive ar(&file, CArchive::load);
        stored.Serialize(ar);
        ar.Close();
        EXPECT_EQ(stored.GraphicChoice, 1);
        EXPECT_EQ(stored.SpeedValue, (9 - 7) * 40);
        EXPECT_EQ(stored.MusicLevel, 3);
        EXPECT_EQ(stored.SoundOn, 0);
        EXPECT_EQ(stored.DisplayOptionA, 1);
        int layout = -1;
        EXPECT_TRUE(ReadProfileResolution(profile.c_str(), layout));
        EXPECT_EQ(layout, 1);
    }

    // The game started again on that profile, on a desktop that offers
    // both layouts, plays in the larger one with the levels chosen.
    CGameRun again(DisplayMode{1280, 1024, 32}, {"velmor"}, user);
    ASSERT_TRUE(again.Start());
    again.Run(100);
    COrvaneView* view = again.View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetScreenWidth(), 1280);
    COrvaneDoc* doc = view->GetDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetSpeedLevel(), 7);
    EXPECT_EQ(doc->GetMusicLevel(), 3);
    EXPECT_FALSE(doc->GetFlagB());
    EXPECT_TRUE(doc->GetFlagA());
}

// The stored profile of a run's player.
CPlayerRoster StoredProfile(CGameRun& run) {
    CPlayerRoster stored;
    CFile file;
    std::string profile = (run.SavedDataFolder() / "Profile.VLM").string();
    EXPECT_TRUE(file.Open(profile.c_str(), CFile::modeRead));
    CArchive ar(&file, CArchive::load);
    stored.Serialize(ar);
    ar.Close();
    return stored;
}

TEST(Options, TheGraphicOptionsSurviveARestart) {
    std::shared_ptr<CScratchUserFolders> user;
    {
        // Both display switches ticked from the menu's Option.
        MenuGame g;
        user = g.run.UserFolders();
        ClickDialog(g.run, 40, {{27, 27}, {86, 102}, {86, 145}, {452, 430}, {200, 440}});
        g.run.Click(445, 555);
        CPlayerRoster stored = StoredProfile(g.run);
        EXPECT_EQ(stored.DisplayOptionA, 1);
        EXPECT_EQ(stored.DisplayOptionB, 1);
    }
    // Started again, the options opened from the menu before any battle
    // show both ticked, and OK keeps them so.
    CGameRun again(DisplayMode{1024, 768, 32}, {"velmor"}, user);
    ASSERT_TRUE(again.Start());
    again.Run(100);
    again.Click(500, 500);
    COrvaneView* view = again.View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GameMode, MODE_MAIN_MENU);
    EXPECT_EQ(view->DisplaySwitchA, 1);
    EXPECT_EQ(view->DisplaySwitchB, 1);
    int shownA = -1, shownB = -1;
    ClickDialog(again, 40, {{27, 27}});
    again.Display().After(75, [&] {
        if (auto* dlg = dynamic_cast<COptionsDlg*>(CWnd::GetCapture())) {
            shownA = dlg->DisplayOptionA;
            shownB = dlg->DisplayOptionB;
        }
    });
    ClickDialog(again, 90, {{452, 430}, {200, 440}});
    again.Click(445, 555);
    EXPECT_EQ(shownA, 1) << "the graphic page shows the switch as stored";
    EXPECT_EQ(shownB, 1);
    CPlayerRoster stored = StoredProfile(again);
    EXPECT_EQ(stored.DisplayOptionA, 1) << "opening and closing the options keeps the switches";
    EXPECT_EQ(stored.DisplayOptionB, 1);
    // And they do what their page says: plain light, no fog banks.
    EXPECT_FALSE(view->m_bShade);
    EXPECT_EQ(view->Weather.fogToggle, 0);
}

// The end of the options' pause sets going again only the clocks the pause
// held: a second end, or one in a connected game (whose clocks the options
// never hold, the battle's lockstep running on), changes nothing.
TEST(Options, TheEndOfThePauseResumesOnlyTheClocksItHeld) {
    MenuGame g;
    COrvaneView& view = *g.view;
    view.SetTimerInterval1(10);
    view.SetTimerInterval2(20);
    view.SetTimerInterval3(30);
    view.HoldTimers();
    view.ResumeTimers();
    for (int n = 0; n < 3; ++n) EXPECT_EQ(view.Channels[n].Interval, 10 * (n + 1)) << "channel " << n + 1;
    EXPECT_EQ(view.GamePaused, 0);
    view.SetTimerInterval2(70);
    view.ResumeTimers();
    EXPECT_EQ(view.Channels[1].Interval, 70) << "nothing held, nothing put back";

    view.CreateNetSession();
    view.NetSession->m_bConnected = 1;
    view.HoldTimers();
    view.ResumeTimers();
    EXPECT_EQ(view.Channels[0].Interval, 0) << "a connected game's end of the pause touches no clock";
    view.NetSession->m_bConnected = 0;
    view.ResumeTimers();
    EXPECT_EQ(view.Channels[0].Interval, 10);
}

// Escape in a battle whose options picture is missing says so and leaves
// the battle running, also at a second Escape.
TEST(Options, WithoutTheOptionsPictureEscapeLeavesTheBattleRunning) {
    CBattleGame g(kScreenLayouts[0]);
    ASSERT_TRUE(g.Enter());
    COrvaneView& v = *g.view;
    // The run's own scratch copy of the kit loses the picture.
    ReplaceKitFile(g.run.WorkFolder(), "Pictures\\Bkgnd Option Main.giz", nullptr);
    const auto ticksIn = [&](DWORD ms) {
        const uint32_t before = v.BattleTick;
        g.run.Run(ms);
        return v.BattleTick - before;
    };
    ASSERT_GT(ticksIn(1000), 3u);
    AfxClearShownMessages();
    for (int escape = 1; escape <= 2; ++escape) {
        g.run.Display().After(1, [] {
            AfxInputKey(VK_ESCAPE, true);
            AfxInputKey(VK_ESCAPE, false);
        });
        EXPECT_GT(ticksIn(1000), 3u) << "after Escape " << escape;
        EXPECT_EQ(v.Channels[0].Interval, -1) << "after Escape " << escape;
        EXPECT_EQ(v.GamePaused, 0);
    }
    const std::vector<std::string> shown = AfxGetShownMessages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().rfind("ERROR: ", 0), 0u) << shown.front();
    EXPECT_NE(shown.front().find("Bkgnd Option Main"), std::string::npos) << shown.front();
}

TEST(Options, SaveAndExitOutsideTheCampaign) {
    MenuGame g;
    // Save asks for the campaign; Exit in the main menu leaves without a
    // question, with result 0.
    ClickDialog(g.run, 50, {{25, 325}, {206, 5}});
    AfxClearShownMessages();
    EXPECT_EQ(g.view->RunOptionsDialog(FALSE, FALSE), 1) << "Exit without asking returns normally from the menu";
    EXPECT_TRUE(Shown("Use this to save the game in campaign mode."));
    EXPECT_EQ(g.view->GameMode, MODE_MAIN_MENU);
}

TEST(Options, TheMenusOptionButtonOpensTheOptionsDialog) {
    MenuGame g;
    // In the dialog: the graphic page, its first display switch, back, OK.
    ClickDialog(g.run, 40, {{27, 27}, {86, 102}, {452, 430}, {200, 440}});
    g.run.Click(445, 555);  // "Option" on the menu
    EXPECT_EQ(g.view->DisplaySwitchA, 1) << "the dialog ran and its switch holds";
    EXPECT_EQ(g.view->GetDocument()->GetRoster().DisplayOptionA, 1);
    EXPECT_EQ(g.view->GameMode, MODE_MAIN_MENU) << "OK leaves the player in the menu";
}

TEST(Options, VolumeLevelsStayInsideTheTables) {
    MenuGame g;
    COrvaneDoc* doc = g.view->GetDocument();
    struct Case {
        int music, effects;
        int musicLevel, effectsLevel;
    } const cases[] = {{15, -7, 9, 0}, {4, -1, 4, 0}, {-1, 12, 4, 9}, {0, 3, 0, 3}};
    for (const Case& c : cases) {
        g.view->ApplyVolumes(c.music, c.effects);
        EXPECT_EQ(doc->GetMusicLevel(), c.musicLevel) << c.music;
        EXPECT_EQ(doc->GetSoundLevel(), c.effectsLevel) << c.effects;
        EXPECT_EQ(g.view->SoundManager.GetMusicLevel(), 8200 + 200 * c.musicLevel);
        EXPECT_EQ(g.view->SoundManager.GetEffectsLevel(), 8200 + 200 * c.effectsLevel);
    }
}

TEST(Options, TheVolumeScreenSlidersSetTheMixersLevels) {
    MenuGame g;
    COrvaneDoc* doc = g.view->GetDocument();
    g.view->ChangeMode(MODE_OPTIONS);
    ASSERT_EQ(g.view->GameMode, MODE_OPTIONS);
    const int W = 1024, H = 768;
    CPoint music(W / 2 - 50, H / 2 - 105), effects(W / 2 - 50, H / 2 + 5);

    // The captions stand left of their sliders from the first frame: the
    // screen shows the pictures' own colours there.
    const std::pair<const char*, CPoint> captions[] = {{"Music", CPoint(W / 2 - 350, H / 2 - 105)},
                                                       {"Effects", CPoint(W / 2 - 350, H / 2 + 5)}};
    for (const auto& [name, at] : captions) {
        CDIB caption;
        ASSERT_TRUE(caption.Load(KitFile(std::string("Pictures\\") + name + ".giz").c_str())) << name;
        ASSERT_EQ(caption.GetBitCount(), 8);
        int differ = 0;
        for (int y = 10; y < caption.PictureHeight() - 10; y += 17)
            for (int x = 10; x < caption.PictureWidth() - 10; x += 23) {
                const RGBQUAD c = caption.GetBitmapInfo()->bmiColors[*caption.GetPixelAddress(x, y)];
                const uint32_t want = uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue;
                differ += (g.run.ScreenPixel(at.x + x, at.y + y) & 0xFFFFFF) != want;
            }
        EXPECT_EQ(differ, 0) << name;
    }

    // Music: half way, then dragged past the end of its scale.
    g.run.Display().After(1, [&] { AfxInputMouseButton(0, true, music.x + 4 * 50 + 1, music.y + 5); });
    g.run.Run(20);
    EXPECT_EQ(doc->GetMusicLevel(), 5);
    g.run.MoveMouse(music.x + 4 * 300, music.y + 5);
    EXPECT_EQ(doc->GetMusicLevel(), 9);
    EXPECT_EQ(g.view->SoundManager.GetMusicLevel(), 10000);
    g.run.Display().After(1, [&] { AfxInputMouseButton(0, false, 900, music.y + 5); });
    g.run.Run(20);
    EXPECT_EQ(g.view->MusicDrag, 0);

    // Effects: dragged left of its scale gives the bottom.
    g.run.Display().After(1, [&] { AfxInputMouseButton(0, true, effects.x + 2, effects.y + 5); });
    g.run.Run(20);
    g.run.MoveMouse(effects.x - 300, effects.y + 5);
    g.run.Display().After(1, [&] { AfxInputMouseButton(0, false, 10, effects.y + 5); });
    g.run.Run(20);
    EXPECT_EQ(doc->GetSoundLevel(), 0);
    EXPECT_EQ(g.view->SoundManager.GetEffectsLevel(), 8200);

    // OK leads back to the menu.
    g.run.Click(W / 2 - 60 + 8, H / 2 + 150 + 8);
    EXPECT_EQ(g.view->GameMode, MODE_MAIN_MENU);
}

class VolumeScreen : public ::testing::TestWithParam<CScreenLayout> {};

// The volume screen stands on a picture of its own, not the main menu's
// with its empty button scroll, and its OK button lies whole on the screen,
// inside the picture's gold frame, and takes the player back to the menu.
TEST_P(VolumeScreen, HasItsOwnPictureAndItsOkButtonOnTheScreen) {
    const CScreenLayout& layout = GetParam();
    CGameRun run(layout.desktop);
    if (layout.width == 1280) { ASSERT_TRUE(ChooseLargeLayout()); }
    ASSERT_TRUE(run.Start());
    run.Click(500, 500);
    COrvaneView* view = run.View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetScreenWidth(), layout.width);
    view->ChangeMode(MODE_OPTIONS);
    ASSERT_EQ(view->GameMode, MODE_OPTIONS);
    KeepScreenShot(AfxGetScreen(), "volume-" + std::to_string(layout.width));

    const std::string prefix = layout.width == 1024 ? "1024" : "";
    CDIB own, menu;
    ASSERT_TRUE(own.Load(KitFile("Pictures\\" + prefix + "Bkgnd Volume Screen.giz").c_str()));
    ASSERT_TRUE(menu.Load(KitFile("Pictures\\" + prefix + "Bkgnd Main Menu.giz").c_str()));
    // Compared in the colours the screen shows, whatever depth the kit
    // stores them at.
    for (CDIB* d : {&own, &menu})
        if (d->GetBitCount() == 8) ASSERT_TRUE(d->ConvertTo24Bit());
    const int W = layout.width, H = layout.height;
    // Away from the sliders and the button the screen is the volume
    // screen's own picture, which is not the menu's.
    int own_ = 0, menu_ = 0, n = 0;
    for (int y = 20; y < H - 20; y += 37)
        for (int x = 20; x < W - 20; x += 41) {
            if (std::abs(y - H / 2) < 200 && std::abs(x - W / 2) < 420) continue;
            const uint32_t shown = run.ScreenPixel(x, y) & 0xFFFFFF;
            auto at = [&](CDIB& d) {
                const BYTE* p = d.GetPixelAddress(x, y);
                return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            };
            own_ += shown == at(own), menu_ += shown == at(menu), ++n;
        }
    EXPECT_EQ(own_, n);
    EXPECT_LT(menu_, n / 10);

    CCommandButton* ok = view->GetButtons().FindById(4);
    ASSERT_NE(ok, nullptr);
    const CRect r = ok->GetRect();
    const int frame = layout.width == 1024 ? 12 : 16;  // the gold frame's inner edge
    EXPECT_GE(r.left, frame);
    EXPECT_GE(r.top, frame);
    EXPECT_LE(r.right, W - frame);
    EXPECT_LE(r.bottom, H - frame);
    EXPECT_GT(r.top, H / 2 + 105) << "below the effects slider";
    run.Click(r.CenterPoint().x, r.CenterPoint().y);
    EXPECT_EQ(view->GameMode, MODE_MAIN_MENU);
}

INSTANTIATE_TEST_SUITE_P(Layouts, VolumeScreen, ::testing::ValuesIn(kScreenLayouts));

TEST(CommandButtons, AClickPressesTheButtonAndTheModeExecutesIt) {
    MenuGame g;
    g.view->ChangeMode(MODE_OPTIONS);
    CCommandButton* ok = g.view->GetButtons().FindById(4);
    ASSERT_NE(ok, nullptr);
    CPoint in = ok->GetRect().CenterPoint();
    EXPECT_FALSE(g.view->OnCmbClicked(2, 2, TRUE));
    EXPECT_TRUE(g.view->OnCmbClicked(in.x, in.y, TRUE));
    EXPECT_EQ(g.view->PressedButton, 4);
    EXPECT_TRUE(g.view->OnCmbClicked(in.x, in.y, TRUE));
    EXPECT_EQ(g.view->PressedButton, 4) << "released, then pressed again";
    // Buttons 225 and 226 never take the pressed look; a mode without a
    // table of buttons says so.
    g.view->ChangeMode(MODE_MAIN_MENU);
    g.view->PressedButton = -1;
    AfxClearShownMessages();
    g.view->ExecuteCmb(225);
    EXPECT_EQ(g.view->PressedButton, -1);
    EXPECT_TRUE(Shown("ERROR: Error in Execute Cmb, nCmbID not found!"));
}

TEST(TypedKeys, SpeedAndScrollLevelsStopAtTheirEnds) {
    MenuGame g;
    COrvaneDoc* doc = g.view->GetDocument();
    struct Case {
        int key;
        int speed, scroll;  // before
        int speedAfter, scrollAfter;
    } const cases[] = {
        {'+', 9, 4, 9, 4}, {'+', 3, 4, 4, 4}, {'-', 0, 4, 0, 4}, {'-', 5, 4, 4, 4},
        {'/', 5, 0, 5, 0}, {'*', 5, 9, 5, 9}, {'*', 5, 2, 5, 3},
    };
    for (const Case& c : cases) {
        doc->SetSpeedLevel(c.speed);
        doc->SetScrollLevel(c.scroll);
        g.view->OnTypedKey(c.key, 1, 0);
        EXPECT_EQ(doc->GetSpeedLevel(), c.speedAfter) << char(c.key);
        EXPECT_EQ(doc->GetScrollLevel(), c.scrollAfter) << char(c.key);
    }
}

TEST(TypedKeys, TheKeywordShowsTheVersionOnce) {
    MenuGame g;
    AfxClearShownMessages();
    for (char c : std::string("xxVerSIONq")) g.view->OnTypedKey(c, 1, 0);
    EXPECT_TRUE(Shown("Velmor Inhouse Version Number: 100"));
}

}  // namespace
