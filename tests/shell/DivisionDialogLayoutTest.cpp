// The division type dialog as a player sees it, in both layouts: its
// buttons and the cards of its units lie wholly inside it.
#include <gtest/gtest.h>

#include "Animate/DialogPictureNames.h"
#include "Animate/LetterSet.h"
#include "tests/support/GameRun.h"
#include "tests/support/ScreenShot.h"
#include "ui/DivisionSelectDlg.h"
#include "ui/TacticScreen.h"
#include "world/Person.h"

namespace {

// Parameterised by screen width only; the fixture holds no state, so each width's run starts from
// its own fresh CGameRun.
class DivisionDialogLayout : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(DivisionDialogLayout, ButtonsAndCardsLieInsideTheDialog) {
    // A parameter of 1280 picks the 1280×1024 mode and the large layout; 1024 keeps the 1024×768
    // mode with the default layout.
    const bool wide = GetParam() == 1280;
    CGameRun run(wide ? DisplayMode{1280, 1024, 32} : DisplayMode{1024, 768, 32});
    if (wide) {
        // The large layout is chosen before Start, so the game comes up already laid out for it.
        ASSERT_TRUE(ChooseLargeLayout());
    }
    ASSERT_TRUE(run.Start());
    run.Click(500, 500);
    struct {
        CGameRun& run;
        COrvaneView* view;
    } g{run, run.View()};
    // Confirms the screen really took the requested width, so a run in the wrong mode fails here
    // rather than passing with the wrong geometry.
    ASSERT_EQ(AfxGetScreen().GetWidth(), GetParam());
    COrvaneDoc* doc = g.view->GetDocument();
    int checked = 0;
    const CPerson* longestNamed = nullptr;
    // Finds the person with the longest full name; the strict comparison keeps the earlier one on
    // a tie.
    for (POSITION pos = doc->m_persons.GetHeadPosition(); pos;) {
        const CPerson* p = doc->m_persons.GetPerson(pos);
        if (!longestNamed || p->GetFullName().GetLength() > longestNamed->GetFullName().GetLength()) longestNamed = p;
    }
    ASSERT_NE(longestNamed, nullptr);
    // Arms 0 to 4 are matched against each general's state; an arm with no living veteran in it is
    // skipped rather than failed.
    for (int arm = 0; arm < 5; ++arm) {
        SCOPED_TRACE(arm);
        CPerson* general = nullptr;
        for (POSITION pos = doc->m_persons.GetHeadPosition(); pos && !general;) {
            CPerson* p = doc->m_persons.GetPerson(pos);
            if (p->IsVeteran() && p->alive && p->state == arm) general = p;
        }
        if (!general) continue;
        // The checks are queued 60 ms ahead because the dialog is opened only afterwards, at the
        // end of this pass; their last step presses Cancel so the dialog closes and the next arm
        // can run.
        g.run.Display().After(60, [&, arm] {
            auto* dlg = dynamic_cast<CDivisionSelectDlg*>(CWnd::GetCapture());
            ASSERT_NE(dlg, nullptr);
            CRect client;
            dlg->GetClientRect(&client);
            for (POSITION pos = dlg->GetButtons().GetHeadPosition(); pos;) {
                auto* b = static_cast<CCommandButton*>(dlg->GetButtons().GetNext(pos));
                const CRect r = b->GetRect();
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
                    << "button " << b->GetId() << " at " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
            }
            // The arm overview's badges leave the title and the portrait
            // uncovered.
            const CRect title(12, 10, 120, 36);
            // The portrait is the icon with an id of 10000 or more; if there are several, the last
            // one wins. If there is none, it stays empty and the next check fails.
            CRect portrait;
            for (POSITION pos = dlg->GetIcons().GetHeadPosition(); pos;) {
                auto* icon = static_cast<CIcon*>(dlg->GetIcons().GetNext(pos));
                if (icon->m_nId >= 10000) portrait = icon->GetRect();
            }
            EXPECT_FALSE(portrait.IsRectEmpty());
            int badges = 0;
            // Badge ids run from 7000 to 7004, one per arm, and at least one must be present.
            for (int a = 0; a < 5; ++a)
                if (CIcon* badge = dlg->GetIcons().FindById(7000 + a)) {
                    ++badges;
                    CRect overlap;
                    const CRect badgeRect = badge->GetRect();
                    EXPECT_FALSE(overlap.IntersectRect(&badgeRect, &title)) << "badge " << a << " on the title";
                    EXPECT_FALSE(overlap.IntersectRect(&badgeRect, &portrait)) << "badge " << a << " under the portrait";
                }
            EXPECT_GT(badges, 0);
            // Only enabled icons must fit inside the client area; each one checked adds to the
            // count tested at the end.
            for (POSITION pos = dlg->GetIcons().GetHeadPosition(); pos;) {
                auto* icon = static_cast<CIcon*>(dlg->GetIcons().GetNext(pos));
                if (!icon->m_bEnabled) continue;
                const CRect r = icon->GetRect();
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
                    << "icon " << icon->m_nId << " at " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
                ++checked;
            }
            // Each commander's name and figures lines stand wholly inside
            // the well of the battalion rows, clear of its edge.
            EXPECT_FALSE(dlg->GetFigureTexts().empty());
            for (const auto& [at, text] : dlg->GetFigureTexts()) {
                const CRect block = LetterTextRect(text.c_str(), at.x, at.y);
                // The well is inset by one pixel on the left and top only, so text touching the
                // left or top border counts as outside.
                const CRect well(kDivInfoList.left + 1, kDivInfoList.top + 1, kDivInfoList.right, kDivInfoList.bottom);
                EXPECT_TRUE(LiesWhollyInside(block, well))
                    << text << " at " << block.left << "," << block.top << "," << block.right << "," << block.bottom;
            }
            // So would the card of the general with the longest name of the
            // world, written whole.
            const CPoint first = dlg->GetFigureTexts().front().first;
            // The longest name's card is laid out at the first card's origin, and only its right
            // edge is tested.
            const CRect longest = LetterTextRect(CDivisionSelectDlg::CommanderFigures(*longestNamed).c_str(), first.x, first.y);
            EXPECT_LE(longest.right, kDivInfoList.right) << longestNamed->GetFullName().GetString();
            // One screenshot per width is kept, named for example "division-dialog-1280".
            if (arm == 0) KeepScreenShot(AfxGetScreen(), "division-dialog-" + std::to_string(GetParam()));
            CRect window;
            dlg->GetWindowRect(&window);
            CCommandButton* cancel = dlg->GetButtons().FindById(CDivisionSelectDlg::kCancel);
            ASSERT_NE(cancel, nullptr);
            const CPoint c = cancel->GetRect().CenterPoint();
            // The button's rectangle is in client coordinates, so the window origin is added. For
            // example, a window left of 200 and a centre x of 448 give a click at 648.
            AfxInputMouseButton(0, true, window.left + c.x, window.top + c.y);
            AfxInputMouseButton(0, false, window.left + c.x, window.top + c.y);
        });
        g.view->RunDivisionSelectDlg(*general);
    }
    // This guards against a vacuous pass in which no arm had a general and nothing was measured.
    EXPECT_GT(checked, 0);
}

// Runs the whole test once for each layout.
INSTANTIATE_TEST_SUITE_P(BothLayouts, DivisionDialogLayout, ::testing::Values(1024, 1280));
