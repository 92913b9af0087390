// The options dialog on the kit's pictures, run modally headless: the save
// page's slots and marks, the help pages and the keys that close it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/Headless.h"
#include "tests/support/TestFolders.h"
#include "Animate/LetterSet.h"
#include "ui/LoadGameDlg.h"
#include "ui/OptionsDlg.h"

namespace options_dlg_test {

namespace {

// Runs the dialog with one step every 20 ms from 50 ms on, each given the
// dialog; returns its result.
int RunOptions(COptionsDlg& dlg, std::vector<std::function<void(COptionsDlg&, const CRect&)>> steps) {
    CHeadlessScope scope;
    std::string pictures = (KitFolder() / "Pictures").string() + "/";
    dlg.m_strPictureFolder = pictures.c_str();
    dlg.m_strButtonFolder = (pictures + "Cmb/").c_str();
    dlg.m_strBackgroundName = (pictures + "Bkgnd Option Main.giz").c_str();
    DWORD at = 50;
    for (auto& step : steps) {
        scope.Display().After(at, [&dlg, step] {
            CRect r;
            dlg.GetWindowRect(&r);
            step(dlg, r);
        });
        at += 20;
    }
    scope.Display().After(at + 200, [&dlg] {
        if (dlg.m_hWnd) dlg.EndDialog(-99);
    });
    return int(dlg.DoModal());
}
std::function<void(COptionsDlg&, const CRect&)> Click(int x, int y) {
    return [x, y](COptionsDlg&, const CRect& r) {
        AfxInputMouseButton(0, true, r.left + x, r.top + y);
        AfxInputMouseButton(0, false, r.left + x, r.top + y);
    };
}
std::function<void(COptionsDlg&, const CRect&)> Key(UINT key) {
    return [key](COptionsDlg&, const CRect&) { AfxInputKey(key, true), AfxInputKey(key, false); };
}
const auto kSavePage = Click(25, 325);
const auto kSaveOk = Click(158, 433);
const auto kMainOk = Click(200, 440);
auto Slot(int i) {
    static const int kTops[6] = {68, 127, 189, 253, 315, 377};
    return Click(156, kTops[i] + 10);
}

TEST(OptionsDlg, TheSavePageMarksTheSlotsChosenButNeverTheAutosave) {
    CScratchFolder saved;
    COptionsDlg dlg(TRUE, TRUE, FALSE, (saved.Path().string() + "/").c_str(), nullptr, nullptr);
    dlg.Year = 1561;
    dlg.Stage = 4;
    int selectedTwice = 0, autosave = 0;
    AfxClearShownMessages();
    int result = RunOptions(dlg, {kSavePage, Slot(2), Slot(2),
                                  [&](COptionsDlg& d, const CRect&) { selectedTwice = d.GetSelectedSlot(); },
                                  kSaveOk,  // no slot chosen: a message, the page stays
                                  Slot(0), [&](COptionsDlg& d, const CRect&) { autosave = d.GetSelectedSlot(); },
                                  Slot(1), kSaveOk, kSavePage, Slot(3), kSaveOk, kMainOk});
    EXPECT_EQ(result, COptionsDlg::kClosed);
    EXPECT_EQ(selectedTwice, -1) << "a selected slot clicked again is let go";
    EXPECT_EQ(autosave, -1);
    std::vector<std::string> shown = AfxGetShownMessages();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Please select a slot to save your game."), 1);
    const BYTE marks[6] = {0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dlg.SaveMarks[i], marks[i]) << i;
    EXPECT_EQ(dlg.SaveHeaders[3].year, 1561);
    EXPECT_EQ(dlg.SaveHeaders[3].battle, 4);
    EXPECT_EQ(dlg.GetSlotLabel(0), "Autosave");
    EXPECT_EQ(dlg.GetSlotLabel(2), "Empty");
}

TEST(OptionsDlg, HelpTopicsAndTheirWayBack) {
    COptionsDlg dlg(FALSE, FALSE, FALSE, "", nullptr, nullptr);
    std::vector<int> topics;
    auto note = [&](COptionsDlg& d, const CRect&) { topics.push_back(d.GetHelpTopic()); };
    int result = RunOptions(dlg, {Click(307, 319), note,   // help: contents
                                  Click(86, 142), note,    // control
                                  Click(86, 153), note,    // its third topic: orders
                                  Click(86, 401), note,    // back to control
                                  Click(86, 431), note,    // contents
                                  Click(86, 222), note,    // the campaign's map
                                  Click(86, 401), note,    // back to the contents
                                  Key(VK_ESCAPE)});
    EXPECT_EQ(result, COptionsDlg::kClosed) << "Escape closes from any page";
    EXPECT_EQ(topics, (std::vector<int>{0, 7, 10, 7, 0, 25, 0}));
}

// The dialog's whole drawing surface, row by row.
std::vector<BYTE> SurfaceBytes(COptionsDlg& dlg) {
    std::vector<BYTE> bytes;
    CDIBSurface* s = dlg.GetSurface();
    if (!s) return bytes;
    const int rowBytes = s->GetWidth() * s->GetBitCount() / 8;
    for (int y = 0; y < s->GetHeight(); ++y) {
        const BYTE* row = s->GetPixelAddress(0, y);
        bytes.insert(bytes.end(), row, row + rowBytes);
    }
    return bytes;
}

TEST(OptionsDlg, AClosedPageLeavesNothingBehindOnTheMainPage) {
    // The main page drawn afresh, and again after the help page (with a
    // topic of a section) and the graphic page were opened and left: a
    // page's pictures left as icons would show through the main page.
    COptionsDlg dlg(FALSE, FALSE, FALSE, "", nullptr, nullptr);
    std::vector<BYTE> fresh, afterHelp, afterGraphic;
    auto keep = [](std::vector<BYTE>& into) {
        return [&into](COptionsDlg& d, const CRect&) { into = SurfaceBytes(d); };
    };
    RunOptions(dlg, {keep(fresh), Click(307, 319), Click(86, 142), Click(86, 153), Click(452, 430),
                     keep(afterHelp), Click(27, 27), Click(452, 430), keep(afterGraphic), Key(VK_ESCAPE)});
    ASSERT_FALSE(fresh.empty());
    EXPECT_TRUE(afterHelp == fresh) << "the help page's topic stays drawn behind the main page";
    EXPECT_TRUE(afterGraphic == fresh);
}

TEST(OptionsDlg, AMessageBoxLeavesItsPageButtonReleased) {
    // Save where saving is not allowed and Exit answered No each show a
    // message box; when it has gone, the main page is drawn as it was
    // before the mouse came to the button.
    COptionsDlg dlg(TRUE, FALSE, FALSE, "", nullptr, nullptr);
    std::vector<BYTE> fresh, afterSave, afterExit;
    auto keep = [](std::vector<BYTE>& into) {
        return [&into](COptionsDlg& d, const CRect&) { into = SurfaceBytes(d); };
    };
    auto pressAfterHover = [](int x, int y) {
        return [x, y](COptionsDlg&, const CRect& r) {
            AfxInputMouseMove(r.left + x, r.top + y);
            AfxInputMouseButton(0, true, r.left + x, r.top + y);
            AfxInputMouseButton(0, false, r.left + x, r.top + y);
        };
    };
    int asked = 0;
    AfxSetMessageBoxHandler([&](const char*, const char*, UINT type) {
        ++asked;
        return type == MB_YESNO ? IDNO : IDOK;
    });
    int result = RunOptions(dlg, {keep(fresh), pressAfterHover(25, 325), keep(afterSave), pressAfterHover(250, 15),
                                  keep(afterExit), Key(VK_ESCAPE)});
    EXPECT_EQ(result, COptionsDlg::kClosed) << "Exit answered No stays in the dialog";
    AfxSetMessageBoxHandler(nullptr);
    EXPECT_EQ(asked, 2);
    ASSERT_FALSE(fresh.empty());
    EXPECT_TRUE(afterSave == fresh) << "Save stays drawn pressed after its message";
    EXPECT_TRUE(afterExit == fresh) << "Exit stays drawn pressed after its question";
}

// Every page's buttons lie inside the dialog, and OK and Cancel stand
// clear above the gold frame along its foot (9 pixels in from the bottom)
// by 8 pixels at least; the About page writes the version inside its page,
// clear of the well's frame round it.
TEST(OptionsDlg, EveryPagesButtonsLieInsideTheDialogClearOfItsFrame) {
    CScratchFolder saved;
    COptionsDlg dlg(TRUE, TRUE, FALSE, (saved.Path().string() + "/").c_str(), nullptr, nullptr);
    std::vector<std::string> outside;
    int pages = 0;
    auto check = [&](const char* page) {
        return [&outside, &pages, page](COptionsDlg& d, const CRect&) {
            ++pages;
            CDIBSurface* s = d.GetSurface();
            if (!s) return outside.push_back(std::string(page) + ": no surface");
            const CRect inside(0, 0, s->GetWidth(), s->GetHeight());
            const int frameFoot = s->GetHeight() - 9;
            for (POSITION pos = d.GetButtons().GetHeadPosition(); pos;) {
                auto* b = static_cast<CCommandButton*>(d.GetButtons().GetNext(pos));
                CRect r = b->GetRect(), both;
                both.IntersectRect(&r, &inside);
                if (!b->m_bEnabled) continue;
                if (both != r) outside.push_back(std::string(page) + ": button " + std::to_string(b->GetId()));
                if ((b->GetId() == 6 || b->GetId() == 7) && r.bottom > frameFoot - 8)
                    outside.push_back(std::string(page) + ": button " + std::to_string(b->GetId()) + " ends " +
                                      std::to_string(frameFoot - r.bottom) + " px above the frame");
            }
        };
    };
    RunOptions(dlg, {check("main"), Click(27, 27), check("graphic"), Click(452, 430), Click(409, 5), check("sound"),
                     Click(452, 430), Click(307, 319), check("help"), Click(86, 62), check("about"), Click(86, 431),
                     Click(86, 102), check("getting ready"), Click(86, 431), Click(86, 142), check("control"),
                     Click(86, 431), Click(86, 182), check("tactics"), Click(452, 430), Click(25, 325),
                     check("save"), Key(VK_ESCAPE)});
    EXPECT_EQ(pages, 9);
    EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);
    CRect page = dlg.VersionPage;
    page.DeflateRect(4, 2);
    CRect both;
    ASSERT_FALSE(dlg.VersionDrawn.IsRectEmpty()) << "no version on the About page";
    EXPECT_TRUE(both.IntersectRect(&dlg.VersionDrawn, &page) && both == dlg.VersionDrawn)
        << "the version at " << dlg.VersionDrawn.left << ".." << dlg.VersionDrawn.right << " past the page's "
        << page.right;
}

// The save page: OK and Cancel stand clear below the sixth slot, and a
// slot's label (the load dialog's are the same) is written whole inside the
// slot, the longest stage titles included; only a label longer than any the
// game writes is cut at the slot's edge.
TEST(OptionsDlg, TheSavePageKeepsOkClearOfTheSlotsAndWritesWholeTitles) {
    CScratchFolder saved;
    COptionsDlg dlg(TRUE, TRUE, FALSE, (saved.Path().string() + "/").c_str(), nullptr, nullptr);
    std::vector<CRect> slots, answers;
    int letterWidth = 0;
    auto look = [&](COptionsDlg& d, const CRect&) {
        letterWidth = GetLetterWidth();
        for (POSITION pos = d.GetButtons().GetHeadPosition(); pos;) {
            auto* b = static_cast<CCommandButton*>(d.GetButtons().GetNext(pos));
            if (!b->m_bEnabled) continue;
            if (b->GetId() >= 16 && b->GetId() <= 21) slots.push_back(b->GetRect());
            if (b->GetId() == 6 || b->GetId() == 7) answers.push_back(b->GetRect());
        }
    };
    RunOptions(dlg, {kSavePage, look, Key(VK_ESCAPE)});
    ASSERT_EQ(slots.size(), 6u);
    ASSERT_EQ(answers.size(), 2u);
    for (CRect a : answers) {
        a.InflateRect(3, 3);
        for (const CRect& s : slots) {
            CRect both;
            EXPECT_FALSE(both.IntersectRect(&a, &s)) << "OK or Cancel against the slot at " << s.top;
        }
    }
    ASSERT_GT(letterWidth, 0);
    // The slot's label runs from 10 pixels in; its letters end inside it.
    const int room = slots[0].Width() - 10;
    struct Case {
        const char* label;
        bool whole;
    } cases[] = {
        {"Autosave", true},
        {"1542 - Invasion of Shinano\n11/14/23    22:13:26", true},
        {"1545 - The Siege of Honoji\n01/02/24    08:00:00", true},
        {"1547 - The Defense of Kai\n01/02/24    08:00:00", true},
        {"a label far longer than any stage title of the campaign\n01/02/24", false},
    };
    for (const Case& c : cases) {
        const CString fitted = CLoadGameDlg::FitSlotText(c.label, letterWidth);
        EXPECT_EQ(fitted == c.label, c.whole) << c.label;
        const CRect drawn = LetterTextRect(fitted, 0, 0);
        EXPECT_LE(drawn.Width(), room) << "past the slot's edge: " << fitted.GetString();
    }
}

// The graphic page's ticks are the ones its picture names: each display
// switch has its own and turns only itself; nothing ticks both at once.
TEST(OptionsDlg, EachDisplaySwitchHasItsOwnTickAndNoneTicksBoth) {
    struct Case {
        CPoint at;
        BYTE a, b;  // after, from both off
    } const cases[] = {{{86, 102}, 1, 0}, {{86, 145}, 0, 1}, {{52, 59}, 0, 0}};
    for (const Case& c : cases) {
        COptionsDlg dlg(FALSE, FALSE, FALSE, "", nullptr, nullptr);
        dlg.DisplayOptionA = dlg.DisplayOptionB = 0;
        std::vector<int> shown;
        RunOptions(dlg, {Click(27, 27),
                         [&](COptionsDlg& d, const CRect&) {
                             for (int id = 8; id <= 15; ++id)
                                 if (CCommandButton* b = d.GetButtons().FindById(id); b && b->m_bEnabled)
                                     shown.push_back(id);
                         },
                         Click(c.at.x, c.at.y), Click(452, 430), Key(VK_ESCAPE)});
        EXPECT_EQ(shown, (std::vector<int>{9, 10, 13, 14, 15}));
        EXPECT_EQ(dlg.DisplayOptionA, c.a) << c.at.x << "," << c.at.y;
        EXPECT_EQ(dlg.DisplayOptionB, c.b) << c.at.x << "," << c.at.y;
    }
}

// Every game speed has a name of its own, and each bar shows its whole
// range: the steps above the chosen level stand faint in its well, where
// the bar is not drawn.
TEST(OptionsDlg, EverySpeedHasItsOwnNameAndEachBarShowsItsRange) {
    std::set<std::string> names;
    for (int level = 0; level <= 9; ++level) names.insert(COptionsDlg::SpeedLevelMeaning(level));
    EXPECT_EQ(names.size(), 10u);
    COptionsDlg dlg(FALSE, FALSE, FALSE, "", nullptr, nullptr);
    dlg.SpeedLevel = dlg.ScrollLevel = dlg.SoundLevel = dlg.MusicLevel = 2;
    std::vector<std::string> blank;
    auto ink = [](CDIBSurface* s, int x, int y) {
        const BYTE* p = s->GetPixelAddress(x, y);
        return p[0] + p[1] + p[2];
    };
    // Step k's left edge and its inside, half way down the tallest step.
    auto check = [&](int bar, const char* page) {
        return [&blank, bar, page, ink](COptionsDlg& d, const CRect&) {
            CDIBSurface* s = d.GetSurface();
            if (!s) return blank.push_back(std::string(page) + ": no surface");
            const CPoint at = COptionsDlg::BarPosition(bar);
            for (int step = 3; step <= 9; ++step) {
                const int edge = at.x + 20 * step + 3, y = at.y + 30;
                if (std::min(ink(s, edge - 1, y), ink(s, edge, y)) + 60 > ink(s, edge + 7, y))
                    blank.push_back(std::string(page) + ": step " + std::to_string(step));
            }
        };
    };
    RunOptions(dlg, {Click(27, 27), check(COptionsDlg::kSpeedBar, "speed"), check(COptionsDlg::kScrollBar, "scroll"),
                     Click(452, 430), Click(409, 5), check(COptionsDlg::kEffectsBar, "effects"),
                     check(COptionsDlg::kMusicBar, "music"), Key(VK_ESCAPE)});
    EXPECT_TRUE(blank.empty()) << ::testing::PrintToString(blank);
}

TEST(OptionsDlg, EnterClosesOnlyTheMainPageAndLevelsStayInRange) {
    COptionsDlg dlg(FALSE, FALSE, FALSE, "", nullptr, nullptr);
    int pageAfterEnter = -1;
    int result = RunOptions(dlg, {Click(27, 27), Key(VK_RETURN),
                                  [&](COptionsDlg& d, const CRect&) { pageAfterEnter = d.GetPage(); },
                                  Click(452, 430), Key(VK_RETURN)});
    EXPECT_EQ(result, COptionsDlg::kClosed);
    EXPECT_EQ(pageAfterEnter, COptionsDlg::kGraphic);
    CPoint speed = COptionsDlg::BarPosition(COptionsDlg::kSpeedBar);
    EXPECT_EQ(dlg.LevelAt(COptionsDlg::kSpeedBar, speed.x), 0);
    EXPECT_EQ(dlg.LevelAt(COptionsDlg::kSpeedBar, speed.x + 19), 0);
    EXPECT_EQ(dlg.LevelAt(COptionsDlg::kSpeedBar, speed.x + 20), 1);
    EXPECT_EQ(dlg.LevelAt(COptionsDlg::kSpeedBar, speed.x + 400), 9);
    EXPECT_EQ(dlg.LevelAt(COptionsDlg::kSpeedBar, speed.x - 30), 0);
}

}  // namespace

}  // namespace options_dlg_test
