// The demo list dialog on the kit's pictures, run modally headless over
// scratch folders of demo files: the order of the list, files that are no
// demos, deleting, the keys, the wheel and the thumb, OK, Random and Cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Animate/DialogPictureNames.h"
#include "net/DemoFile.h"
#include "platform/afx/MessageBox.h"
#include "tests/support/Headless.h"
#include "tests/support/ScreenLetters.h"
#include "tests/support/TestFolders.h"
#include "ui/DemoSelectDlg.h"

namespace demo_select_dlg_test {

namespace {

namespace fs = std::filesystem;
using Step = std::function<void(CDemoSelectDlg&)>;

// A demo file's description and a whole set-up (of an empty scenario):
// all the list reads of it.
void WriteDemo(const fs::path& file, const char* description) {
    std::vector<BYTE> bytes(DemoFormat::kMagic, DemoFormat::kMagic + 4);
    bytes.insert(bytes.end(), description, description + std::strlen(description));
    bytes.push_back('\n');
    for (const std::vector<BYTE>& part : {EncodeDemoScenarioHead(1, 1, 2, 0), EncodeDemoArmies(CDemoSetup())})
        bytes.insert(bytes.end(), part.begin(), part.end());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Folders {
    CScratchFolder scratch{"velmor-demo-list"};
    fs::path own = scratch.Path() / "own";
    fs::path kit = scratch.Path() / "kit";
    Folders() {
        fs::create_directories(own);
        fs::create_directories(kit);
    }
};

struct Outcome {
    int result = 0;
    std::vector<CString> descriptions;
    std::vector<CString> labels;  // the rows as the list shows them
    int selected = -2;
    CString chosen;
};

// Runs the dialog over the two folders; each step runs 40 ms after the one
// before, inside the modal loop; a dialog still open after them is closed.
Outcome RunDialog(const Folders& f, std::vector<Step> steps) {
    CHeadlessScope scope;
    CDemoSelectDlg dlg;
    const std::string pictures = (KitFolder() / "Pictures").string() + "/";
    dlg.m_strPictureFolder = pictures.c_str();
    dlg.m_strButtonFolder = (pictures + "Cmb/").c_str();
    dlg.m_strBackgroundName = (pictures + kDemoSelectPicture + ".giz").c_str();
    dlg.Folders = {(f.own.string() + "/").c_str(), (f.kit.string() + "/").c_str()};
    dlg.Shipped = {false, true};
    DWORD at = 40;
    for (Step& step : steps) {
        scope.Display().After(at, [&dlg, step] {
            if (dlg.m_hWnd) step(dlg);
        });
        at += 40;
    }
    scope.Display().After(at + 40, [&dlg] {
        if (dlg.m_hWnd) dlg.EndDialog(-99);
    });
    Outcome out;
    out.result = int(dlg.DoModal());
    for (const CDemoEntry& e : dlg.Entries) {
        out.descriptions.push_back(e.description);
        out.labels.push_back(e.label);
    }
    out.selected = dlg.SelectedRow;
    if (const CDemoEntry* e = dlg.Selected()) out.chosen = e->file;
    return out;
}

Step Key(UINT vk) {
    return [vk](CDemoSelectDlg&) {
        AfxInputKey(vk, true);
        AfxInputKey(vk, false);
    };
}
Step Click(CPoint p) {
    return [p](CDemoSelectDlg& d) {
        CRect w;
        d.GetWindowRect(&w);
        AfxInputMouseButton(0, true, w.left + p.x, w.top + p.y);
        AfxInputMouseButton(0, false, w.left + p.x, w.top + p.y);
    };
}
Step ClickButton(int id) {
    return [id](CDemoSelectDlg& d) {
        CCommandButton* b = d.GetButtons().FindById(id);
        ASSERT_NE(b, nullptr) << id;
        Click(b->GetRect().CenterPoint())(d);
    };
}
Step Wheel(int delta, CPoint over) {
    return [delta, over](CDemoSelectDlg& d) {
        CRect w;
        d.GetWindowRect(&w);
        AfxInputMouseMove(w.left + over.x, w.top + over.y);
        AfxInputWheel(delta, w.left + over.x, w.top + over.y);
    };
}
Step Expect(std::function<void(CDemoSelectDlg&)> check) { return check; }

}  // namespace

// A file of a demo's name that is no demo is listed as damaged, saying
// why, rather than left off without a word; a file of another name is none
// of the list's.
TEST(DemoSelectDlg, ListsDemosByDescriptionAndFilesThatAreNoDemosAsDamaged) {
    Folders f;
    WriteDemo(f.own / "demo00.dat", "zeta vs x @ Field");
    WriteDemo(f.own / "demo05.dat", "Alpha vs x @ Field");
    WriteDemo(f.own / "demo01.dat", "alpha vs x @ Field");
    std::ofstream(f.own / "demo02.dat") << "NOPE not a demo\n";
    std::ofstream(f.own / "notes.dat") << "DEMOnot one of ours by its name\n";
    WriteDemo(f.kit / "demo00.dat", "Beta vs y @ Field");
    const Outcome out = RunDialog(f, {ClickButton(CDemoSelectDlg::kOk)});
    EXPECT_EQ(out.result, 1) << "the first row is selected when the list opens";
    ASSERT_EQ(out.descriptions.size(), 5u);
    // Equal without regard to case: in the order found (by file name).
    EXPECT_EQ(out.descriptions[0], "alpha vs x @ Field");
    EXPECT_EQ(out.descriptions[1], "Alpha vs x @ Field");
    EXPECT_EQ(out.descriptions[2], "Beta vs y @ Field");
    EXPECT_EQ(out.descriptions[3], "Damaged: demo02.dat (does not begin as a demo)");
    EXPECT_EQ(out.descriptions[4], "zeta vs x @ Field");
    EXPECT_NE(out.chosen.Find("own/demo01.dat"), -1);
    // Rows of one description (two battles of one session) are told apart
    // by their files; the kit's by its file as the game's; the others show
    // their description alone.
    ASSERT_EQ(out.labels.size(), 5u);
    EXPECT_EQ(out.labels[0], "alpha vs x @ Field (demo01)");
    EXPECT_EQ(out.labels[1], "Alpha vs x @ Field (demo05)");
    EXPECT_EQ(out.labels[2], "Beta vs y @ Field (game's demo00)") << "the kit's demo is named as the game's";
    EXPECT_EQ(out.labels[3], "Damaged: demo02.dat (does not begin as a demo)");
    EXPECT_EQ(out.labels[4], "zeta vs x @ Field");
}

// Rows longer than the list keep their ends: a description of long names
// loses the middle, never the battlefield; a damaged file of a long name
// keeps its reason; two rows the cut would leave alike are told apart by
// their files. Each stands whole on the screen, in its own letter case.
TEST(DemoSelectDlg, ARowTooLongKeepsItsEndAndStaysApartFromTheOthers) {
    Folders f;
    // Two descriptions apart only deep inside their long names.
    const std::string names(30, 'x');
    WriteDemo(f.own / "demo00.dat", ("Anne " + names + " one " + names + " vs Bob @ Kawanakajima Uenohara").c_str());
    WriteDemo(f.own / "demo01.dat", ("Anne " + names + " two " + names + " vs Bob @ Kawanakajima Uenohara").c_str());
    std::ofstream(f.own / "demo of the long winter campaign of last year.dat") << "NOPE";
    // Two renamed files of one battle whose long names differ only in
    // their middle.
    const std::string field = "Bo vs Cy @ Kawanakajima Uenohara";
    WriteDemo(f.own / "demo of the battle at the river, the first try, as it was kept for later.dat", field.c_str());
    WriteDemo(f.own / "demo of the battle at the river, the other try, as it was kept for later.dat", field.c_str());
    std::vector<bool> whole;
    int letters = 0;
    const Outcome out = RunDialog(f, {Expect([&](CDemoSelectDlg& d) {
                                          letters = d.VisibleLetters();
                                          CRect w;
                                          d.GetWindowRect(&w);
                                          for (size_t i = 0; i < d.Entries.size(); ++i) {
                                              const bool selected = int(i) == d.SelectedRow;
                                              const std::string set =
                                                  std::string(selected ? CDemoSelectDlg::kSelectedRowLetters
                                                                       : CDemoSelectDlg::kRowLetters) +
                                                  kMixedCaseSuffix;
                                              const CPoint at = d.RowTextAt(int(i)) + CPoint(w.left, w.top);
                                              whole.push_back(
                                                  CScreenLetters(set).Shows(CLetterGround::Any(), d.Entries[i].label.GetString(), at.x, at.y));
                                          }
                                      }),
                                      Key(VK_ESCAPE)});
    ASSERT_EQ(out.labels.size(), 5u);
    EXPECT_EQ(whole, std::vector<bool>(5, true));
    auto ends = [](const CString& label, const std::string& end) {
        const std::string l = label.GetString();
        return l.size() >= end.size() && l.compare(l.size() - end.size(), end.size(), end) == 0;
    };
    for (const CString& label : out.labels) EXPECT_LE(label.GetLength(), letters) << label.GetString();
    EXPECT_TRUE(ends(out.labels[0], " @ Kawanakajima Uenohara (demo00)")) << out.labels[0].GetString();
    EXPECT_TRUE(ends(out.labels[1], " @ Kawanakajima Uenohara (demo01)")) << out.labels[1].GetString();
    EXPECT_TRUE(ends(out.labels[4], "(does not begin as a demo)")) << out.labels[4].GetString();
    EXPECT_EQ(out.labels[4].Find("Damaged: demo"), 0) << out.labels[4].GetString();
    EXPECT_NE(out.labels[4].Find(".dat (does"), -1) << out.labels[4].GetString();
    // The renamed twins keep their battlefield and what tells their names
    // apart.
    EXPECT_EQ(out.descriptions[2], CString(field.c_str()));
    EXPECT_EQ(out.descriptions[3], CString(field.c_str()));
    EXPECT_NE(out.labels[2], out.labels[3]);
    for (size_t i : {2, 3}) {
        EXPECT_NE(out.labels[i].Find(" @ Kawanakajima Uenohara ("), -1) << out.labels[i].GetString();
        EXPECT_NE(out.labels[i].Find(i == 2 ? "first" : "other"), -1) << out.labels[i].GetString();
    }
}

// Delete on one of the kit's demos keeps it and tells the player why.
TEST(DemoSelectDlg, DeleteRemovesThePlayersDemoFromDiskButNeverTheKits) {
    Folders f;
    WriteDemo(f.own / "demo00.dat", "a mine");
    WriteDemo(f.kit / "demo00.dat", "b shipped");
    AfxClearShownMessages();
    const Outcome out = RunDialog(f, {Key(VK_DELETE), Expect([](CDemoSelectDlg& d) {
                                          EXPECT_EQ(d.SelectedRow, -1);
                                          ASSERT_EQ(d.Entries.size(), 1u);
                                          EXPECT_TRUE(AfxGetShownMessages().empty());
                                      }),
                                      Key(VK_DOWN), Key(VK_DELETE), Key(VK_ESCAPE)});
    EXPECT_EQ(out.result, 2);
    ASSERT_EQ(AfxGetShownMessages().size(), 1u);
    EXPECT_EQ(AfxGetShownMessages()[0],
              "The demo demo00.dat came with the game: it is kept, and only your own demos are deleted.");
    EXPECT_FALSE(fs::exists(f.own / "demo00.dat"));
    EXPECT_TRUE(fs::exists(f.kit / "demo00.dat"));
    ASSERT_EQ(out.descriptions.size(), 1u);
    EXPECT_EQ(out.descriptions[0], "b shipped");
}

TEST(DemoSelectDlg, AnEmptyListKeepsNoSelectionAndRandomStillAnswers) {
    Folders f;
    // Up, Down, Page Up, Home, End and Enter on nothing select nothing;
    // OK does nothing; Random ends the dialog with no row chosen.
    const Outcome out = RunDialog(
        f, {Key(VK_UP), Key(VK_DOWN), Key(VK_PRIOR), Key(VK_NEXT), Key(VK_HOME), Key(VK_END), Key(VK_RETURN),
            ClickButton(CDemoSelectDlg::kOk), Expect([](CDemoSelectDlg& d) {
                EXPECT_EQ(d.SelectedRow, -1);
                EXPECT_EQ(d.TopRow, 0);
            }),
            ClickButton(CDemoSelectDlg::kRandom)});
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(out.selected, -1);
    EXPECT_TRUE(out.descriptions.empty());
}

TEST(DemoSelectDlg, PagesWheelAndThumbKeepTheListInRange) {
    Folders f;
    for (int i = 0; i < 40; ++i) {
        char name[32], text[32];
        std::snprintf(name, sizeof name, "demo%02d.dat", i);
        std::snprintf(text, sizeof text, "battle %02d", i);
        WriteDemo(f.own / name, text);
    }
    const CPoint overList(100, 100);
    const Outcome out = RunDialog(
        f, {Expect([](CDemoSelectDlg& d) {
                ASSERT_EQ(d.Entries.size(), 40u);
                ASSERT_EQ(d.SelectedRow, 0);
                ASSERT_EQ(d.VisibleRows(), 15) << "the pages below are counted in the kit's letters";
            }),
            // Page Down and Page Up keep the selection on the rows shown:
            // above them it takes the new top; on the top of the last page
            // it goes to the last entry.
            Key(VK_NEXT), Expect([](CDemoSelectDlg& d) {
                EXPECT_EQ(d.TopRow, d.VisibleRows());
                EXPECT_EQ(d.SelectedRow, d.TopRow) << "the selection left behind off the rows";
            }),
            Key(VK_NEXT), Key(VK_NEXT), Expect([](CDemoSelectDlg& d) {
                EXPECT_EQ(d.TopRow, 40 - d.VisibleRows());
                EXPECT_EQ(d.SelectedRow, 39);
            }),
            Key(VK_PRIOR), Expect([](CDemoSelectDlg& d) {
                EXPECT_EQ(d.TopRow, 40 - 2 * d.VisibleRows());
                EXPECT_EQ(d.SelectedRow, d.TopRow);
            }),
            Key(VK_HOME), Wheel(-240, overList), Expect([](CDemoSelectDlg& d) { EXPECT_EQ(d.TopRow, 2); }),
            Wheel(-100, overList), Expect([](CDemoSelectDlg& d) { EXPECT_EQ(d.TopRow, 2) << "under one notch"; }),
            Wheel(480, overList), Expect([](CDemoSelectDlg& d) { EXPECT_EQ(d.TopRow, 0) << "never above the top"; }),
            Key(VK_END), Expect([](CDemoSelectDlg& d) {
                EXPECT_EQ(d.SelectedRow, 39);
                EXPECT_EQ(d.TopRow, 40 - d.VisibleRows());
            }),
            Click(CPoint(533, 305)), Expect([](CDemoSelectDlg& d) {
                EXPECT_EQ(d.TopRow, 40 - d.VisibleRows()) << "the down arrow stops at the last page";
            }),
            Key(VK_UP), Key(VK_RETURN)});
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(out.selected, 38);
}

TEST(DemoSelectDlg, DraggingTheThumbOfAShortListKeepsTheTop) {
    Folders f;
    WriteDemo(f.own / "demo00.dat", "one");
    WriteDemo(f.own / "demo01.dat", "two");
    const Outcome out = RunDialog(f, {[](CDemoSelectDlg& d) {
                                          CRect w;
                                          d.GetWindowRect(&w);
                                          const CPoint t = d.Thumb.CenterPoint();
                                          AfxInputMouseButton(0, true, w.left + t.x, w.top + t.y);
                                          AfxInputMouseMove(w.left + t.x, w.top + 290);
                                          AfxInputMouseButton(0, false, w.left + t.x, w.top + 290);
                                      },
                                      Expect([](CDemoSelectDlg& d) { EXPECT_EQ(d.TopRow, 0); }),
                                      ClickButton(CDemoSelectDlg::kCancel)});
    EXPECT_EQ(out.result, 2);
}

}  // namespace demo_select_dlg_test
