// Unit lists: finders, counts, averages, sorts, and the icon placement they
// run for every unit.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Units/Unit.h"
#include "Units/UnitList.h"
#include "tests/units/UnitsFixtures.h"

namespace {

// Units owned by the fixture; the lists under test only point at them.
class UnitListTest : public testing::Test {
protected:
    // Each unit is kept alive in m_owned and handed out as a raw pointer, so the lists under test
    // never own what they hold.
    CUnit* Make(int number, int x = 0, int y = 0) {
        m_owned.push_back(std::make_unique<CUnit>(number, nullptr, 0, x, y));
        return m_owned.back().get();
    }
    // GetUnit must move pos forward, since the loop has no other step; the numbers come out in
    // list order, head first.
    static std::vector<int> Numbers(const CUnitList& list) {
        std::vector<int> v;
        for (POSITION pos = list.GetHeadPosition(); pos;) v.push_back(list.GetUnit(pos)->m_number);
        return v;
    }

    // Each test empties its lists with RemoveAll(FALSE) before these owners are destroyed.
    std::vector<std::unique_ptr<CUnit>> m_owned;
};

TEST_F(UnitListTest, FindByIdPrefersTheUnitNearerTheTail) {
    CUnitList list;
    CUnit* a = Make(3);
    CUnit* b = Make(3);
    list.AddTail(a);
    list.AddTail(b);
    // Of two units with the same id, the search returns the later one, b.
    EXPECT_EQ(list.FindById(3, TRUE, FALSE), b);
    b->m_active = 0;
    b->m_placed = 0;
    // With the first flag FALSE, b is skipped once it is neither active nor placed, so a is found;
    // with TRUE, b is still taken.
    EXPECT_EQ(list.FindById(3, FALSE, FALSE), a);
    EXPECT_EQ(list.FindById(3, TRUE, FALSE), b);
    EXPECT_EQ(list.FindById(4, TRUE, FALSE), nullptr);
    list.RemoveAll(FALSE);
}

TEST_F(UnitListTest, AveragesOfNoLiveUnitsAreZero) {
    CUnitList list;
    EXPECT_EQ(list.AverageFieldA(), 0);
    EXPECT_EQ(list.AverageCondition(), 0.0);
    CUnit* a = Make(0);
    list.AddTail(a);
    // A routed unit counts as no live unit, so both averages stay 0.
    a->m_routed = 1;
    EXPECT_EQ(list.AverageFieldA(), 0);
    EXPECT_EQ(list.AverageFieldB(), 0);
    CUnit* b = Make(1);
    b->m_headCount = 301;
    list.AddTail(b);
    list.AddTail(Make(2));  // 340
    // The routed unit is left out of sum and divisor: (301 + 340) / 2 = 320.5, cut to 320.
    EXPECT_EQ(list.AverageFieldA(), 320);
    EXPECT_EQ(list.GetCount(FALSE, FALSE), 3);
    // GetCount(TRUE, ...) drops the routed unit as well: 3 in all, 2 live.
    EXPECT_EQ(list.GetCount(TRUE, FALSE), 2);
    list.RemoveAll(FALSE);
}

TEST_F(UnitListTest, SortedInsertRefusesRepeatsAndFollowsDepth) {
    CFakeIcon i1(10, 10), i2(10, 10), i3(10, 10);
    CUnit* a = Make(1);
    CUnit* b = Make(2);
    CUnit* c = Make(3);
    CUnit* bare = Make(4);
    // The comma sets the depth after SetKindAndIcon has run, so InsertSorted sees depths 100, 300
    // and 100.
    a->SetKindAndIcon(0, &i1, 1), i1.depth = 100;
    b->SetKindAndIcon(0, &i2, 2), i2.depth = 300;
    c->SetKindAndIcon(0, &i3, 3), i3.depth = 100;
    CUnitList list;
    EXPECT_EQ(list.InsertSorted(b, FALSE), 1);
    EXPECT_EQ(list.InsertSorted(a, FALSE), 1);
    EXPECT_EQ(list.InsertSorted(bare, FALSE), 1);
    EXPECT_EQ(list.InsertSorted(c, FALSE), 1);  // before the first as deep
    EXPECT_EQ(list.InsertSorted(a, FALSE), 0);
    // Depths ascend: c (100) goes in before a (100), then b (300). The icon-less unit stays at the
    // tail.
    EXPECT_EQ(Numbers(list), (std::vector<int>{3, 1, 2, 4}));
    // With TRUE a repeat is let in; it lands at the head, before the first unit as deep as it.
    EXPECT_EQ(list.InsertSorted(a, TRUE), 1);
    EXPECT_EQ(Numbers(list), (std::vector<int>{1, 3, 1, 2, 4}));
    list.RemoveDuplicates();  // the first of each stays
    EXPECT_EQ(Numbers(list), (std::vector<int>{1, 3, 2, 4}));
    list.RemoveAll(FALSE);
}

// Small counts and counts spread far wider than the list (sorted another
// way) give the same order.
TEST_F(UnitListTest, StuckUnitsMoveLastAndEqualsSwap) {
    // Both cases rank the five counts alike: zeros first, with equal counts coming out in the
    // reverse of their list order, so 4 before 1 and 2 before 0.
    const std::vector<std::vector<int>> cases = {{2, 0, 2, 1, 0}, {900000, -3, 900000, 7, -3}};
    for (const std::vector<int>& failed : cases) {
        CUnitList list;
        for (int i = 0; i < 5; ++i) {
            CUnit* u = Make(i);
            u->m_failedMoves = failed[size_t(i)];
            list.AddTail(u);
        }
        list.SortByBlockedCount();
        EXPECT_EQ(Numbers(list), (std::vector<int>{4, 1, 3, 2, 0})) << failed[0];
        list.RemoveAll(FALSE);
    }
}

TEST_F(UnitListTest, TargetIsTheNearestWithRoom) {
    CUnitList list;
    CUnit* near = Make(1, 100, 0);
    CUnit* tie = Make(2, 0, 100);
    CUnit* far = Make(3, 300, 0);
    for (CUnit* u : {near, tie, far}) list.AddTail(u);
    // near and tie are both 100 away, and the later in the list wins. At radius 99 nothing is
    // within reach.
    EXPECT_EQ(list.FindTarget(0, 0, 1000, 3, FALSE, CRect()), tie);  // the later of equals
    EXPECT_EQ(list.FindTarget(0, 0, 99, 3, FALSE, CRect()), nullptr);
    // A non-empty rect leaves only near inside it.
    EXPECT_EQ(list.FindTarget(0, 0, 1000, 3, FALSE, CRect(50, -50, 150, 50)), near);

    // A full target is passed over; a General has twice the room.
    CUnit e1, e2;
    tie->m_engagers.AddTail(&e1);
    near->m_engagers.AddTail(&e1);
    // With room 1, one engager fills both near and tie, so far is chosen.
    EXPECT_EQ(list.FindTarget(0, 0, 1000, 1, FALSE, CRect()), far);
    tie->m_kind = KIND_GENERAL;
    // As a General, tie has room for 2, so one engager no longer fills it.
    EXPECT_EQ(list.FindTarget(0, 0, 1000, 1, FALSE, CRect()), tie);
    tie->m_engagers.AddTail(&e2);
    EXPECT_EQ(list.FindTarget(0, 0, 1000, 1, FALSE, CRect()), far);
    tie->m_engagers.RemoveAll(FALSE);
    near->m_engagers.RemoveAll(FALSE);
    list.RemoveAll(FALSE);
}

TEST_F(UnitListTest, IconsStandOnTheUnitsAndMarkersShowStrength) {
    CFakeIcon foot(24, 28), rider(34, 34), marker(6, 6);
    CUnit* a = Make(0, 400, 300);
    CUnit* b = Make(1, 500, 300);
    a->SetKindAndIcon(KIND_SWORDMAN, &foot, 1);
    b->SetKindAndIcon(KIND_CAVALRY, &rider, 2);
    a->m_marker = &marker;
    a->m_fieldRect = CRect(388, 286, 412, 314);
    CUnitList list;
    list.AddTail(a);
    list.AddTail(b);
    list.UpdateAll();
    // The icon is centred on the unit (400 - 12, 300 - 14), and its depth is y plus 16020.
    EXPECT_EQ(foot.pos, CPoint(388, 286));
    EXPECT_EQ(foot.depth, 300 + 16020);
    // 500 - 17 = 483, and 300 - 17 - 10 = 273.
    EXPECT_EQ(rider.pos, CPoint(483, 273));  // riders sit 10 higher
    EXPECT_EQ(marker.pos, CPoint(397, 297));

    struct Case {
        int heads, frame;
    };
    // Marker frames: above 180 heads it is 0, 91 to 180 it is 1, 90 or fewer it is 2.
    for (Case c : {Case{181, 0}, Case{180, 1}, Case{91, 1}, Case{90, 2}, Case{0, 2}}) {
        a->m_headCount = c.heads;
        int frame = -1;
        // Recorder writes down the frame PlaceMarker picks, through the SetFrame override.
        struct Recorder : CFakeIcon {
            int* out;
            Recorder(int* o) : CFakeIcon(6, 6), out(o) {}
            void SetFrame(int f, int) override { *out = f; }
        } rec(&frame);
        a->m_marker = &rec;
        a->PlaceMarker();
        EXPECT_EQ(frame, c.frame) << c.heads;
    }
    // rec ended with its loop pass, so the pointer to it is cleared.
    a->m_marker = nullptr;
    list.RemoveAll(FALSE);
}

}  // namespace
