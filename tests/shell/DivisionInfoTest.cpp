// The division information dialog of the real game on the kit's world: the
// arm a general opens with, the arm buttons, Cancel in the tactic set-up and
// dragging the window.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "Units/Division.h"
#include "tests/support/FreshDivision.h"
#include "tests/support/GameRun.h"
#include "ui/DivisionSelectDlg.h"
#include "world/Person.h"
#include "world/PersonList.h"

namespace {

// A general of the kit's world with men enough for every arm but those the
// case takes away.
CPerson* AnyGeneral(COrvaneDoc* doc) {
    for (POSITION pos = doc->m_persons.GetHeadPosition(); pos;) {
        CPerson* p = doc->m_persons.GetPerson(pos);
        if (p->IsVeteran() && p->alive) return p;
    }
    return nullptr;
}

// Runs `steps` against the dialog that holds the mouse, 30 ms apart, each
// with the dialog's window rectangle.
void Script(CGameRun& run, std::vector<std::function<void(const CRect&)>> steps) {
    DWORD at = 50;
    for (auto& step : steps) {
        run.Display().After(at, [step] {
            CWnd* dlg = CWnd::GetCapture();
            ASSERT_NE(dlg, nullptr);
            CRect r;
            dlg->GetWindowRect(&r);
            step(r);
        });
        at += 30;
    }
}
std::function<void(const CRect&)> ClickAt(int x, int y) {
    return [x, y](const CRect& r) {
        AfxInputMouseButton(0, true, r.left + x, r.top + y);
        AfxInputMouseButton(0, false, r.left + x, r.top + y);
    };
}
const auto kCancel = ClickAt(448, 417);
const auto kRifle = ClickAt(473, 15);
const auto kSpear = ClickAt(372, 15);


// A general of the kit's world whose division has captains to lead more
// than one battalion.
CPerson* GeneralWithCaptains(COrvaneDoc* doc) {
    for (POSITION pos = doc->m_persons.GetHeadPosition(); pos;) {
        CPerson* p = doc->m_persons.GetPerson(pos);
        if (!p->IsVeteran() || !p->alive) continue;
        p->state = CDivisionSelectDlg::kInfantry;
        if (FreshBattalions(doc->m_persons, p) >= 2) return p;
    }
    return nullptr;
}

// The preview shows the division a fresh build gives, however often the
// dialog opens: it takes no captain from the world for good.
TEST(DivisionInfo, ThePreviewTakesNoCaptainForGood) {
    CMenuGame g;
    COrvaneDoc* doc = g.view->GetDocument();
    CPerson* general = GeneralWithCaptains(doc);
    ASSERT_NE(general, nullptr);
    const int fresh = FreshBattalions(doc->m_persons, general);
    std::vector<int> previewed;
    auto count = [&](const CRect&) {
        auto* dlg = dynamic_cast<CDivisionSelectDlg*>(CWnd::GetCapture());
        previewed.push_back(dlg && dlg->GetPreview() ? dlg->GetPreview()->m_battalions.GetCount() : -1);
    };
    for (int opening = 0; opening < 2; ++opening) {
        Script(g.run, {count, kCancel});
        g.view->ShowDivisionInfo(general->id, -1);
    }
    EXPECT_EQ(previewed, (std::vector<int>{fresh, fresh}));
    EXPECT_EQ(FreshBattalions(doc->m_persons, general), fresh);
    for (POSITION pos = doc->m_persons.GetHeadPosition(); pos;)
        EXPECT_EQ(doc->m_persons.GetPerson(pos)->assigned, 0) << "a captain left taken";
}

// Holding the button on a figure's symbol shows its hint; letting go takes
// it away.
TEST(DivisionInfo, ASymbolHeldShowsItsHint) {
    CMenuGame g;
    CPerson* general = GeneralWithCaptains(g.view->GetDocument());
    ASSERT_NE(general, nullptr);
    int shownPhase = -1;
    bool goneAfter = false;
    Script(g.run, {[&](const CRect& r) {
                       auto* dlg = dynamic_cast<CDivisionSelectDlg*>(CWnd::GetCapture());
                       ASSERT_NE(dlg, nullptr);
                       CIcon* symbol = dlg->GetIcons().FindById(7100 + 3);
                       ASSERT_NE(symbol, nullptr);
                       CPoint at = symbol->GetRect().CenterPoint();
                       AfxInputMouseButton(0, true, r.left + at.x, r.top + at.y);
                   },
                   [&](const CRect&) {
                       auto* dlg = dynamic_cast<CDivisionSelectDlg*>(CWnd::GetCapture());
                       if (CIcon* hint = dlg ? dlg->GetIcons().FindById(7200) : nullptr) shownPhase = hint->m_nPhaseRow;
                   },
                   [&](const CRect& r) { AfxInputMouseButton(0, false, r.left + 5, r.top + 5); },
                   [&](const CRect&) {
                       auto* dlg = dynamic_cast<CDivisionSelectDlg*>(CWnd::GetCapture());
                       goneAfter = dlg && !dlg->GetIcons().FindById(7200);
                   },
                   kCancel});
    g.view->ShowDivisionInfo(general->id, -1);
    EXPECT_EQ(shownPhase, 3) << "the hint of the fourth figure";
    EXPECT_TRUE(goneAfter);
}

TEST(DivisionInfo, ArmsThatCannotBeFieldedFallBack) {
    CMenuGame g;
    CPerson* general = AnyGeneral(g.view->GetDocument());
    ASSERT_NE(general, nullptr);
    general->units = 12;

    // A cavalry general without horses opens with spears.
    general->state = CDivisionSelectDlg::kCavalry;
    general->horses = 0;
    int pressedAtOpen = -1;
    Script(g.run, {[&](const CRect&) {
                       auto* dlg = dynamic_cast<CDivisionSelectDlg*>(CWnd::GetCapture());
                       if (dlg) pressedAtOpen = dlg->GetPressedButton();
                   },
                   kCancel});
    EXPECT_EQ(g.view->RunDivisionSelectDlg(*general), CDivisionSelectDlg::kCancel);
    EXPECT_EQ(pressedAtOpen, 5);
    EXPECT_EQ(general->state, CDivisionSelectDlg::kSpears) << "outside the set-up the arm written stays";

    // Rifle for a general without rifles who already has archers changes nothing.
    general->state = CDivisionSelectDlg::kArchers;
    general->rifles = 0;
    Script(g.run, {kRifle, kCancel});
    g.view->ShowDivisionInfo(general->id, -1);
    EXPECT_EQ(general->state, CDivisionSelectDlg::kArchers);
}

TEST(DivisionInfo, CancelInTheSetUpPutsTheOldArmBack) {
    CMenuGame g;
    CPerson* general = AnyGeneral(g.view->GetDocument());
    ASSERT_NE(general, nullptr);
    general->units = 12;
    general->state = CDivisionSelectDlg::kInfantry;
    int during = -1;
    Script(g.run, {kSpear, [&](const CRect&) { during = general->state; }, kCancel});
    g.view->GameMode = MODE_TACTIC;
    g.view->ShowDivisionInfo(general->id, -1);
    g.view->GameMode = MODE_MAIN_MENU;
    EXPECT_EQ(during, CDivisionSelectDlg::kSpears) << "the arm is written at once";
    EXPECT_EQ(general->state, CDivisionSelectDlg::kInfantry);
}

TEST(DivisionInfo, DraggingMovesTheWindowAndKeepsItOnTheScreen) {
    CMenuGame g;
    CPerson* general = AnyGeneral(g.view->GetDocument());
    ASSERT_NE(general, nullptr);
    CRect opened, afterSmall, afterFar;
    auto drag = [](int dx, int dy) {
        return [dx, dy](const CRect& r) {
            AfxInputMouseButton(0, true, r.left + 300, r.top + 300);
            AfxInputMouseMove(r.left + 300 + dx, r.top + 300 + dy);
            AfxInputMouseButton(0, false, r.left + 300 + dx, r.top + 300 + dy);
        };
    };
    auto keep = [](CRect& into) { return [&into](const CRect& r) { into = r; }; };
    Script(g.run, {keep(opened), drag(3, 3), keep(afterSmall), drag(-290, 40), keep(afterFar), kCancel});
    g.view->ShowDivisionInfo(general->id, -1);
    EXPECT_EQ(afterSmall, opened) << "three pixels are a click";
    EXPECT_EQ(afterFar.left, 0);
    EXPECT_EQ(afterFar.top, opened.top + 40);
    EXPECT_EQ(afterFar.Width(), opened.Width());
}

// A battalion commander's data text: his name whole (filled to twenty
// characters when shorter), then seven figures of at least five characters
// each, standing held to 99; a figure too long for five is written whole
// and a blank still parts it from the next one's mark (a two-figure loss
// of merit once ran into the losses); the dialog marks each figure with
// its symbol at the start of its field.
TEST(DivisionInfo, EachCommandersFiguresStandUnderHisNameMarkedByTheirSymbols) {
    CPerson p;
    p.familyName = "Kumasaka-Hanabusa";
    p.givenName = "Takamune";
    p.sortKey = 150;
    p.record.c13 = 19;  // 19 men lost: a merit of -38
    const std::string text = CDivisionSelectDlg::CommanderFigures(p);
    const size_t lineBreak = text.find('\n');
    ASSERT_NE(lineBreak, std::string::npos);
    EXPECT_EQ(text.substr(0, lineBreak), "Kumasaka-Hanabusa, Takamune") << "the name cut short";
    const std::vector<std::string> fields = CDivisionSelectDlg::CommanderFigureFields(p);
    ASSERT_EQ(fields.size(), 7u);
    EXPECT_EQ(fields[0], " :99 ");
    EXPECT_EQ(fields[5], " :-38 ") << "the merit";
    EXPECT_EQ(fields[6], " :0  ") << "the losses";
    std::string line;
    for (const std::string& f : fields) {
        EXPECT_GE(f.size(), 5u) << f;
        EXPECT_EQ(f.substr(0, 2), " :") << f;
        EXPECT_EQ(f.back(), ' ') << f << ": no blank before the next figure's mark";
        line += f;
    }
    EXPECT_EQ(text.substr(lineBreak + 1), line);
    CPerson veteran;
    veteran.record.c18 = 12345;
    EXPECT_EQ(CDivisionSelectDlg::CommanderFigureFields(veteran)[5], " :1234500 ") << "a long merit cut short";
    EXPECT_EQ(CDivisionSelectDlg::CommanderFigureFields(veteran)[6], " :12345 ") << "long losses cut short";
    CPerson shortName;
    shortName.familyName = "Mu";
    shortName.givenName = "Kiyonari";
    EXPECT_EQ(CDivisionSelectDlg::CommanderFigures(shortName).find('\n'), 20u) << "a short name filled to twenty";

    CMenuGame g;
    CPerson* general = AnyGeneral(g.view->GetDocument());
    ASSERT_NE(general, nullptr);
    general->units = 12;
    general->state = CDivisionSelectDlg::kInfantry;
    general->record.c13 = 19;
    std::vector<int> phases, columns;
    Script(g.run, {[&](const CRect&) {
                       auto* dlg = dynamic_cast<CDivisionSelectDlg*>(CWnd::GetCapture());
                       if (!dlg) return;
                       // The first battalion's commander: seven symbols in a
                       // row, one per figure, each at its field's start.
                       for (int i = 0; i < 7; ++i)
                           if (CIcon* icon = dlg->GetIcons().FindById(7100 + i)) {
                               phases.push_back(icon->m_nPhaseRow);
                               columns.push_back((icon->GetRect().left - dlg->GetIcons().FindById(7100)->GetRect().left) /
                                                 GetLetterWidth());
                           }
                   },
                   kCancel});
    g.view->ShowDivisionInfo(general->id, -1);
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // The merit of -38 takes six letters: the losses' mark stands after its
    // blank.
    EXPECT_EQ(columns, (std::vector<int>{0, 5, 10, 15, 20, 25, 31}));
}

}  // namespace
