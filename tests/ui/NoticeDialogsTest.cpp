// The notices on the kit's pictures, run modally on the headless window
// layer: how each closes, and what the battle popup shows by message.
#include <gtest/gtest.h>

#include <functional>

#include "Animate/DialogPictureNames.h"
#include "Units/Battalion.h"
#include "Units/Unit.h"
#include "tests/support/Headless.h"
#include "tests/support/TestFolders.h"
#include "ui/MessageDlg.h"
#include "ui/PictureDlg.h"
#include "ui/PopupMessageDlg.h"
#include "ui/YesNoDlg.h"
#include "ui/YesNoImageDlg.h"

namespace notice_dialogs_test {

namespace {

std::string Pictures() { return (KitFolder() / "Pictures").string() + "/"; }

// Runs `dlg` modally; `input` runs 50 ms in with the dialog's window
// rectangle. Returns the result, or -99 when the dialog was still up after
// `limit` ms (it is then ended).
template <typename Dialog>
int RunWith(CHeadlessScope& scope, Dialog& dlg, std::function<void(const CRect&)> input, DWORD limit = 2000) {
    bool timedOut = false;
    // Both timers are set before DoModal, which does not return until the dialog ends, so they
    // fire from within its modal loop on the headless display's clock.
    scope.Display().After(50, [&] {
        CRect r;
        // The rectangle is read only when the input runs, after the dialog is placed, so each case
        // can aim at a spot as an offset from its left and top corner.
        dlg.GetWindowRect(&r);
        input(r);
    });
    scope.Display().After(limit, [&] {
        // A dialog that the input already closed has no window any more, so this timer leaves its
        // result alone; one still open is ended and counted as a timeout.
        if (dlg.m_hWnd) timedOut = true, dlg.EndDialog(-99);
    });
    int result = int(dlg.DoModal());
    // The flag, not DoModal's value, marks a timeout, so a timed-out run reports -99 whatever the
    // ended dialog returns.
    return timedOut ? -99 : result;
}

TEST(MessageDlg, AMissingPictureIsNotShown) {
    // The picture file does not exist, so Run fails and the dialog is never run modally.
    CMessageDlg dlg((Pictures() + "popup No Such Notice.giz").c_str(), 24, nullptr, nullptr, FALSE, 5, 4);
    EXPECT_FALSE(dlg.Run());
}

TEST(MessageDlg, ClosesOnAnyReleaseButEscape) {
    struct Case {
        const char* what;
        std::function<void(const CRect&)> input;
        int expected;
    };
    // Each case must end with 1 within the default 2000 ms; -99 means the dialog was still open
    // when the limit ended it.
    const Case cases[] = {
        {"left button", [](const CRect& r) { AfxInputMouseButton(0, true, r.left + 5, r.top + 5), AfxInputMouseButton(0, false, r.left + 5, r.top + 5); }, 1},
        // The mouse is captured: a release anywhere on the screen counts.
        {"right button far away", [](const CRect&) { AfxInputMouseButton(1, true, 2, 2), AfxInputMouseButton(1, false, 2, 2); }, 1},
        {"a key", [](const CRect&) { AfxInputKey('Q', true), AfxInputKey('Q', false); }, 1},
        {"escape", [](const CRect&) { AfxInputKey(VK_ESCAPE, true), AfxInputKey(VK_ESCAPE, false); }, -99},
        {"nothing", [](const CRect&) {}, -99},
    };
    for (const Case& c : cases) {
        // Each case gets its own headless scope and dialog, so the clock, timers and input of one
        // case never reach the next.
        CHeadlessScope scope;
        CMessageDlg dlg((Pictures() + "popup Must Pick Army.giz").c_str(), 24, nullptr, nullptr, FALSE, 5, 4);
        ASSERT_TRUE(dlg.Run());
        EXPECT_EQ(RunWith(scope, dlg, c.input), c.expected) << c.what;
    }
}

TEST(MessageDlg, AutoCloseWaitsPastItsTimeAndAWatchedWordEndsIt) {
    {
        CHeadlessScope scope;
        // With the auto-close flag TRUE and a time of 1, the dialog closes by itself with 1 and no
        // input; the window checked below is more than 1000 ms and under 1100 ms after opening.
        CMessageDlg dlg((Pictures() + "popup Too Many Divisions.giz").c_str(), 24, nullptr, nullptr, TRUE, 1, 4);
        ASSERT_TRUE(dlg.Run());
        // The scope's clock is the headless one that drives the timers, so the time measured is
        // the dialog's time, not the machine's.
        DWORD opened = scope.Now();
        EXPECT_EQ(RunWith(scope, dlg, [](const CRect&) {}), 1);
        DWORD took = scope.Now() - opened;
        EXPECT_GT(took, 1000u) << "exactly the time given does not close it";
        EXPECT_LT(took, 1100u);
    }
    {
        CHeadlessScope scope;
        // The dialog watches this word against m_nExpected. Setting it from 1 to 0 ends the dialog
        // with 1, well before its time of 5 with auto-close off.
        DWORD word = 1;
        CMessageDlg dlg((Pictures() + "popup Too Many Divisions.giz").c_str(), 24, nullptr, nullptr, FALSE, 5, 4);
        dlg.m_pWatched = &word;
        dlg.m_nExpected = 1;
        ASSERT_TRUE(dlg.Run());
        EXPECT_EQ(RunWith(scope, dlg, [&](const CRect&) { word = 0; }), 1);
    }
}

TEST(PopupMessageDlg, KindsPicturesAndIconNames) {
    // Neither id -1 nor id 56 loads a picture: the kind stays 0 and there are no surface and no
    // icons.
    for (int id : {-1, 56}) {
        CPopupMessageDlg dlg(Pictures().c_str(), id, "", nullptr, "Velmor", 24, nullptr, nullptr, FALSE, 5, 0, 4);
        dlg.Show();
        EXPECT_EQ(dlg.GetKind(), 0) << id;
        EXPECT_EQ(dlg.GetSurface(), nullptr) << "nothing is loaded for id " << id;
        EXPECT_EQ(dlg.GetIcons().GetCount(), 0);
    }
    // A battle status message with a speaker: background, message and portrait.
    CPopupMessageDlg status(Pictures().c_str(), 14, "Per Generic Soldier Lask", nullptr, "Lask", 24, nullptr, nullptr,
                            FALSE, 5, 0, 4);
    // Id 14 with a speaker gives kind 1 and two icons, the message and the portrait.
    status.Show();
    EXPECT_EQ(status.GetKind(), 1);
    ASSERT_NE(status.GetSurface(), nullptr);
    EXPECT_EQ(status.GetIcons().GetCount(), 2);
    // A system notice never shows a portrait.
    CPopupMessageDlg notice(Pictures().c_str(), 13, "Per Generic Soldier Lask", nullptr, "Lask", 24, nullptr, nullptr,
                            FALSE, 5, 0, 4);
    // Id 13 gives kind 3. Although the same speaker is named, only one icon is built.
    notice.Show();
    EXPECT_EQ(notice.GetKind(), 3);
    EXPECT_EQ(notice.GetIcons().GetCount(), 1);

    EXPECT_EQ(CPopupMessageDlg::UnitIconName("", 4), "Icon Cavalry");
    // The prefix is put in as given, trailing space included, between "Icon " and the kind's name;
    // kind 4 gives Cavalry.
    EXPECT_EQ(CPopupMessageDlg::UnitIconName("Lask ", 4), "Icon Lask Cavalry");
    EXPECT_EQ(CPopupMessageDlg::UnitIconName("", 12), "Icon  Swordman");
    CPopupMessageDlg home(Pictures().c_str(), 40, "", nullptr, "VELMOR", 24, nullptr, nullptr, FALSE, 5, 0, 4);
    EXPECT_EQ(home.m_strClanPrefix, "") << "the home clan in any case has no prefix";
}

TEST(PopupMessageDlg, UnitInformationHidesFiguresByWhatIsKnown) {
    struct Case {
        int level;
        const char* shown;  // 'x' a figure, '?' hidden, for A..H
    };
    // The shown column lists figures A to H in order. Levels of 71 and above show all eight, 70
    // hides the last two, 50 shows two, 30 shows one and 0 shows none.
    const Case cases[] = {{100, "xxxxxxxx"}, {71, "xxxxxxxx"}, {70, "xxxxxx??"}, {50, "xx??????"},
                          {30, "x???????"}, {0, "????????"}};
    // A cavalry unit whose battalion has struck down six enemy units.
    CBattalion battalion;
    battalion.m_kills = 6;
    CUnit unit;
    unit.m_kind = 4;
    unit.m_headCount = 37;
    unit.m_strengthValue = 2600;
    // The unit points at the battalion, so figure 5 is read from its six kills rather than from
    // the unit.
    unit.m_battalion = &battalion;
    for (const Case& c : cases) {
        CHeadlessScope scope;
        CPopupMessageDlg dlg(Pictures().c_str(), 45, "Per Generic Soldier Lask", &unit, "Lask", 24, nullptr, nullptr,
                             FALSE, 5, 0, 4);
        // The info level is set before Show, because the expected figures depend on it.
        dlg.m_nInfoLevel = c.level;
        dlg.Show();
        EXPECT_EQ(dlg.GetIcons().GetCount(), 3) << "message, portrait and unit icon";
        // A press alone, with no release, ends this popup with 1. The figures are read after the
        // modal run has built them.
        EXPECT_EQ(RunWith(scope, dlg, [](const CRect& r) { AfxInputMouseButton(0, true, r.left + 3, r.top + 3); }), 1);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(dlg.GetFigure(i) == "?", c.shown[i] == '?') << c.level << " figure " << i;
        if (c.level == 100) {
            EXPECT_EQ(dlg.GetFigure(2), "37");
            EXPECT_EQ(dlg.GetFigure(4), "52");
            EXPECT_EQ(dlg.GetFigure(5), "6") << "the count is the foes the battalion slew";
        }
    }
}

TEST(PopupMessageDlg, ThePauseEndsOnlyOnThePauseKey) {
    for (UINT key : {UINT('A'), UINT(VK_PAUSE)}) {
        CHeadlessScope scope;
        // VK_PAUSE is passed as the pause key. 'A' leaves the popup open until the limit, and only
        // the pause key ends it with 1.
        CPopupMessageDlg dlg(Pictures().c_str(), 13, "", nullptr, "", 24, nullptr, nullptr, FALSE, 5, VK_PAUSE, 4);
        dlg.Show();
        int result = RunWith(scope, dlg, [key](const CRect&) { AfxInputKey(key, true), AfxInputKey(key, false); });
        EXPECT_EQ(result, key == VK_PAUSE ? 1 : -99) << key;
    }
}

TEST(YesNoImageDlg, AnswersByItsButtonsAndKeys) {
    // Where on the screen the middle of a button stands (-1 for a spot of
    // the picture that is no button).
    auto press = [](CYesNoImageDlg& dlg, int id) {
        // The returned input holds the dialog by reference; it runs inside RunWith while the
        // dialog lives. Button rectangles are relative to the dialog, so they are added to its
        // window corner, and id -1 clicks at (20, 20) on the picture where no button lies.
        return [&dlg, id](const CRect& r) {
            CPoint at = id > 0 ? dlg.GetButtons().FindById(id)->GetRect().CenterPoint() : CPoint(20, 20);
            AfxInputMouseButton(0, true, r.left + at.x, r.top + at.y);
            AfxInputMouseButton(0, false, r.left + at.x, r.top + at.y);
        };
    };
    auto key = [](UINT k) { return [k](const CRect&) { AfxInputKey(k, true), AfxInputKey(k, false); }; };
    struct Case {
        const char* what;
        int endKey;
        int button;  // 0: a key instead
        UINT key;
        int expected;
    };
    // An end key of 0 leaves Y and Enter for yes and N and Escape for no. -1 lets any key end the
    // dialog with 1, and VK_PAUSE makes that key end it with 1.
    const Case cases[] = {
        {"yes", 0, 1, 0, 1},
        {"no", 0, 2, 0, 2},
        {"the picture beside the buttons", 0, -1, 0, -99},
        {"Y", 0, 0, 'Y', 1},
        {"Enter", 0, 0, VK_RETURN, 1},
        {"N", 0, 0, 'N', 2},
        {"Escape", 0, 0, VK_ESCAPE, 2},
        {"another key", 0, 0, 'Q', -99},
        {"another key, any key ends it", -1, 0, 'Q', 1},
        {"the end key", VK_PAUSE, 0, VK_PAUSE, 1},
    };
    const std::string question = Pictures() + kArmyRetreatQuestion + ".giz";
    const std::string buttons = Pictures() + "Cmb/";
    for (const Case& c : cases) {
        CHeadlessScope scope;
        CYesNoImageDlg dlg(question.c_str(), buttons.c_str(), 24, nullptr, nullptr, FALSE, 5, c.endKey, 4);
        ASSERT_TRUE(dlg.InitButtons());
        ASSERT_EQ(dlg.GetButtons().GetCount(), 2);
        // Both answers lie on the picture, in its lower right corner.
        CRect yes = dlg.GetButtons().FindById(1)->GetRect(), no = dlg.GetButtons().FindById(2)->GetRect();
        // The buttons are placed from the background's right edge, yes 264 pixels in and no 137,
        // with no bottom lower than the picture.
        EXPECT_EQ(yes.left, dlg.GetBackground().GetWidth() - 264);
        EXPECT_EQ(no.left, dlg.GetBackground().GetWidth() - 137);
        EXPECT_LE(no.bottom, dlg.GetBackground().GetHeight());
        // press and key return lambdas of different types, so one is wrapped in std::function for
        // the conditional operator to have a single type.
        std::function<void(const CRect&)> input = c.button ? std::function<void(const CRect&)>(press(dlg, c.button))
                                                                       : key(c.key);
        EXPECT_EQ(RunWith(scope, dlg, input), c.expected) << c.what;
    }
    CYesNoImageDlg missing((Pictures() + "popup No Such Question.giz").c_str(), buttons.c_str(), 24, nullptr, nullptr,
                           FALSE, 5, 0, 4);
    // The missing question picture makes InitButtons fail and leaves no buttons.
    EXPECT_FALSE(missing.InitButtons());
    EXPECT_EQ(missing.GetButtons().GetCount(), 0);
}

// The question with a general's figures answers Y and N alone; the world
// map's picture closes on a click and on no key.
TEST(YesNoDlg, AnswersYAndNOnlyAndThePictureNoKey) {
    auto key = [](UINT k) { return [k](const CRect&) { AfxInputKey(k, true), AfxInputKey(k, false); }; };
    struct Case {
        const char* what;
        UINT key;
        int yesNo, picture;  // the results, -99 for still open
    };
    // Unlike CYesNoImageDlg, this dialog ignores Enter and Escape, and the picture dialog stays
    // open on every key, so its column is all -99.
    const Case cases[] = {
        {"Y", 'Y', 1, -99},          {"N", 'N', 2, -99},          {"Enter", VK_RETURN, -99, -99},
        {"Escape", VK_ESCAPE, -99, -99}, {"another key", 'Q', -99, -99},
    };
    const std::string buttons = Pictures() + "Cmb/";
    for (const Case& c : cases) {
        {
            CHeadlessScope scope;
            CYesNoDlg dlg((Pictures() + "dialog confirm delete.giz").c_str(), Pictures().c_str(), buttons.c_str(),
                          nullptr, 300, 24, nullptr, nullptr, FALSE, 5, 0, 4);
            ASSERT_TRUE(dlg.InitButtons());
            // The 600 ms limit is enough here: an answer comes 50 ms in, and an unanswered dialog
            // need not wait the default 2000.
            EXPECT_EQ(RunWith(scope, dlg, key(c.key), 600), c.yesNo) << "yes/no: " << c.what;
        }
        CHeadlessScope scope;
        CPictureDlg dlg((Pictures() + "world/dlg_rest.giz").c_str(), 24, nullptr, nullptr);
        ASSERT_TRUE(dlg.Run());
        EXPECT_EQ(RunWith(scope, dlg, key(c.key), 600), c.picture) << "picture: " << c.what;
    }
    CHeadlessScope scope;
    CPictureDlg dlg((Pictures() + "world/dlg_rest.giz").c_str(), 24, nullptr, nullptr);
    ASSERT_TRUE(dlg.Run());
    // A press alone closes the picture dialog with 1, where no key did.
    EXPECT_EQ(RunWith(scope, dlg, [](const CRect& r) { AfxInputMouseButton(0, true, r.left + 5, r.top + 5); }), 1);
}

}  // namespace

}  // namespace notice_dialogs_test
