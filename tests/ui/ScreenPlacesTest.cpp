// Where the screens put their pieces and what their labels say, checked
// without running a screen: rectangles that must not overlap and texts a
// player reads.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Animate/RosterPictureNames.h"
#include "tests/support/Headless.h"
#include "tests/support/TestFolders.h"
#include "ui/BattleResults.h"
#include "ui/LoadGameDlg.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// The results' heading says who beat whom, and the figures stand in one
// column of labels and right-aligned numbers that fits under the panel.
TEST(ScreenPlaces, ResultFiguresNameTheWinnerAndStandInAColumn) {
    struct Case {
        bool won;
        const char* enemy;
        const char* heading;
        const char* fault;
    } cases[] = {
        {true, "Quarnith", "VICTORY OVER QUARNITH", "a victory read as the enemy's"},
        {false, "Quarnith", "DEFEAT BY QUARNITH", "a defeat read as the player's victory"},
        {true, "Warrior Monks", "VICTORY OVER WARRIOR MONKS", "the longest name cut short"},
    };
    for (const Case& c : cases) {
        CSideResult own;
        own.won = c.won;
        own.score = 1234;
        own.slots[0] = new CSideResultEntry;
        own.slots[3] = new CSideResultEntry;
        own.slots[3]->lost = 1;
        own.slots[3]->battalions = 2;
        own.slots[3]->battalion[1].flagsTaken = 3;
        own.slots[3]->battalion[1].headsTaken[0] = 4;
        own.slots[3]->battalion[1].headsTaken[1] = 5;
        std::string enemy = c.enemy;
        for (char& ch : enemy) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        const std::vector<std::string> lines = Lines(ResultFigures(own, enemy.c_str()));
        ASSERT_EQ(lines.size(), 6u) << c.fault;
        EXPECT_EQ(lines[0], c.heading) << c.fault;
        const std::vector<std::string> want = {"DIVISIONS          2", "LOST               1", "FLAGS TAKEN        3",
                                               "HEADS TAKEN        9", "SCORE           1234"};
        for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i + 1], want[i]) << c.fault;
        EXPECT_LE(lines[0].size(), 26u);
        for (size_t i = 1; i < lines.size(); ++i) EXPECT_LE(lines[i].size(), 20u) << lines[i];
    }
}

// The roster: "Points Left" stands clear of the first recruit row, and an
// army's slot names its arms so that no two look alike.
TEST(ScreenPlaces, RosterPointsLabelAndArmLettersStandApart) {
    using namespace RosterPictures;
    for (int width : {1024, 1280}) {
        const Layout& lay = LayoutFor(width);
        const CRect points(lay.pointsX, lay.pointsY, lay.pointsX + kPointsWidth, lay.pointsY + kPointsHeight);
        const CRect row(lay.rowFirst.left, lay.rowFirst.top, lay.rowFirst.right, lay.rowFirst.bottom);
        CRect both;
        EXPECT_FALSE(both.IntersectRect(&points, &row)) << width << ": \"Points Left\" over the first row";
        // Nor on the gold frame round the rows' well, 6 pixels out at the
        // large layout's scale.
        const double scale = width > 1024 ? 1.0 : 0.75;
        const Rect w = RecruitWell(lay);
        CRect frame(w.left, w.top, w.right, w.bottom);
        frame.InflateRect(int(6 * scale + 0.5), int(6 * scale + 0.5));
        EXPECT_FALSE(both.IntersectRect(&points, &frame)) << width << ": \"Points Left\" on the well's frame";
    }
    std::set<std::string> shorts(std::begin(kRowShort), std::end(kRowShort));
    EXPECT_EQ(shorts.size(), std::size(kRowShort)) << "two arms share their letters in a slot";
}

// The load dialog's six slots, OK and Cancel on the kit's pictures: no
// button lies over or against another, and the dialog's picture keeps its
// decoration out of the slots' column.
TEST(ScreenPlaces, LoadDialogSlotsLeaveOkAndCancelClear) {
    CHeadlessScope scope;
    const std::string pictures = (KitFolder() / "Pictures").string() + "/";
    const std::string saved = (KitFolder() / "none").string() + "/";
    CLoadGameDlg dlg(pictures.c_str(), saved.c_str(), 24, nullptr);
    ASSERT_TRUE(dlg.InitButtons());
    std::vector<const CCommandButton*> buttons;
    for (POSITION pos = dlg.GetButtons().GetHeadPosition(); pos;)
        buttons.push_back(static_cast<const CCommandButton*>(dlg.GetButtons().GetNext(pos)));
    ASSERT_EQ(buttons.size(), 8u);
    for (size_t i = 0; i < buttons.size(); ++i)
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            CRect a = buttons[i]->GetRect(), b = buttons[j]->GetRect(), both;
            a.InflateRect(4, 4);
            EXPECT_FALSE(both.IntersectRect(&a, &b))
                << "button " << buttons[i]->GetId() << " over or against button " << buttons[j]->GetId();
        }
    // The slots' column, from the first slot's well to below OK and Cancel:
    // paper and the wells' light shade only, no ink of the pine drawn
    // through it.
    CDIB& ground = dlg.GetBackground();
    if (ground.GetBitCount() == 8) ASSERT_TRUE(ground.ConvertTo24Bit());
    const int bytes = ground.GetBitCount() / 8;
    ASSERT_GE(bytes, 3);
    const CRect first = CLoadGameDlg::SlotRect(1), last = CLoadGameDlg::SlotRect(CLoadGameDlg::kSlots);
    int inked = 0;
    for (int y = first.top - 4; y < last.bottom + 4; ++y)
        for (int x = first.left - 4; x < first.right + 4; ++x) {
            const BYTE* px = ground.GetPixelAddress(x, y);
            ASSERT_NE(px, nullptr);
            if (px[0] + px[1] + px[2] < 3 * 120) ++inked;
        }
    EXPECT_EQ(inked, 0) << "dark pixels among the slots";
}
