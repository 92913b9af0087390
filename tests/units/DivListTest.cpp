// The division list's finders, pops and sorts, and the division meter.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Units/DivList.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"

namespace {

// Divisions owned by the fixture; the lists under test only point at them.
class DivListTest : public testing::Test {
protected:
    // Each division is made with no army and kept alive in m_owned until the fixture ends. The
    // lists under test can then hold bare pointers to them and be emptied or popped without
    // leaving anything dangling.
    CDivision* Make(int number, int x, int y) {
        m_owned.push_back(std::make_unique<CDivision>(number, x, y, nullptr));
        return m_owned.back().get();
    }
    // Reads the list from head to tail, keeping duplicates, so each test can state the expected
    // order as a plain vector of division numbers.
    static std::vector<int> Numbers(const CDivList& list) {
        std::vector<int> v;
        for (POSITION pos = list.GetHeadPosition(); pos;) v.push_back(list.GetDivision(pos)->m_number);
        return v;
    }

    std::vector<std::unique_ptr<CDivision>> m_owned;
};

// Division 3 lies 50 away and is nearest. Once it is routed and the fourth argument skips routed
// divisions, 1 and 2 both lie 100 away, and 1 wins as the first scanned. With a limit of 100
// neither qualifies, because a distance must be below the limit. PopNearest also passes over the
// routed 3, takes 1 and leaves 2 then 3.
TEST_F(DivListTest, NearestAmongEqualsIsTheFirstScanned) {
    CDivList list;
    list.Add(Make(1, 100, 0));
    list.Add(Make(2, -100, 0));
    list.Add(Make(3, 0, 50));
    EXPECT_EQ(list.FindNearest(0, 0, FALSE, FALSE, 1000)->m_number, 3);
    list.FindByID(3, FALSE, FALSE)->m_routed = 1;
    EXPECT_EQ(list.FindNearest(0, 0, FALSE, TRUE, 1000)->m_number, 1);
    EXPECT_EQ(list.FindNearest(0, 0, FALSE, TRUE, 100), nullptr);  // below the limit only
    EXPECT_EQ(list.PopNearest(0, 0, 1000)->m_number, 1);
    EXPECT_EQ(Numbers(list), (std::vector<int>{2, 3}));
}

// Both divisions carry number 4. The search starts at the tail, so b answers first. Once b is
// routed and routed divisions are excluded, the result is null rather than a: the first division
// with the right number decides. A running detach countdown excludes it the same way under the
// third flag.
TEST_F(DivListTest, FindByIdScansFromTheTailAndTheFirstMatchDecides) {
    CDivList list;
    CDivision* a = Make(4, 0, 0);
    CDivision* b = Make(4, 10, 0);
    list.Add(a);
    list.Add(b);
    EXPECT_EQ(list.FindByID(4, FALSE, FALSE), b);
    b->m_routed = 1;
    EXPECT_EQ(list.FindByID(4, TRUE, FALSE), nullptr);
    b->m_routed = 0;
    b->m_detachCountdown = 5;
    EXPECT_EQ(list.FindByID(4, FALSE, TRUE), nullptr);
    EXPECT_EQ(list.FindByID(7, FALSE, FALSE), nullptr);
}

// Every pop and pick on an empty list yields null, and a single entry is popped leaving the list
// empty. Divisions 2 and 3 tie at y 70, and the earlier one, 2, is popped. Of the two left, 3 at x
// 7 beats 1 at x 5.
TEST_F(DivListTest, PopsOfEmptyAndSingleLists) {
    CDivList list;
    EXPECT_EQ(list.PopMaxY(), nullptr);
    EXPECT_EQ(list.PopMaxX(), nullptr);
    EXPECT_EQ(list.PopFront(TRUE), nullptr);
    EXPECT_EQ(list.GetLargestDivision(), nullptr);
    EXPECT_EQ(list.GetHighestGrade(), nullptr);
    list.Add(Make(1, 5, 5));
    EXPECT_EQ(list.PopMaxY()->m_number, 1);
    EXPECT_TRUE(list.IsEmpty());

    list.Add(Make(1, 5, 50));
    list.Add(Make(2, 9, 70));
    list.Add(Make(3, 7, 70));
    EXPECT_EQ(list.PopMaxY()->m_number, 2);  // the first of two at the largest y
    EXPECT_EQ(list.PopMaxX()->m_number, 3);
}

// Division 5 is routed and 13 has a countdown running. The expected counts show each flag widening
// what is counted: 1 then 3 for the active count, 4 then 5 for GetCount.
TEST_F(DivListTest, DetachmentsCountWhenAskedAndInPlay) {
    CDivList list;
    for (int n : {0, 5, 12, 13, 14}) list.Add(Make(n, 0, 0));
    list.FindByID(13, FALSE, FALSE)->m_detachCountdown = 30;
    list.FindByID(5, FALSE, FALSE)->m_routed = 1;
    EXPECT_EQ(list.CountActive(FALSE), 1);
    EXPECT_EQ(list.CountActive(TRUE), 3);
    EXPECT_EQ(list.GetCount(TRUE), 4);
    EXPECT_EQ(list.GetCount(FALSE), 5);
}

// The rectangle runs from 100 to 200 on both axes. Division 2 on x 200 and division 3 on y 200
// fall outside. Division 1 on the top-left corner and division 4 inside are collected. They come
// out in reverse scan order, so 4 comes before 1.
TEST_F(DivListTest, CollectInRectLeavesTheRightAndBottomEdgesOut) {
    CDivList list, out;
    list.Add(Make(1, 100, 100));
    list.Add(Make(2, 200, 150));  // on the right edge
    list.Add(Make(3, 150, 200));  // on the bottom edge
    list.Add(Make(4, 199, 199));
    list.CollectInRect(out, 100, 100, 200, 200, FALSE, 0);
    EXPECT_EQ(Numbers(out), (std::vector<int>{4, 1}));  // reverse scan order
    // Emptied so the second collection starts from nothing and its result can be checked alone.
    out.RemoveAll(FALSE);
    list.CollectInRect(out, 100, 100, 200, 200, FALSE, 41);  // 40 units each
    EXPECT_TRUE(out.IsEmpty());
}

// The x values 30, 10, 30, 20 are inserted in that order. Division 3 ties division 1 at 30 and
// goes in front of it, giving 2, 4, 3, 1.
TEST_F(DivListTest, SortedInsertsAndResortsKeepEqualsStable) {
    CDivList list;
    CDivision* a = Make(1, 30, 0);
    CDivision* b = Make(2, 10, 0);
    CDivision* c = Make(3, 30, 0);
    CDivision* d = Make(4, 20, 0);
    for (CDivision* e : {a, b, c, d}) list.InsertSortedByX(e);
    // A newcomer goes before the first equal one.
    EXPECT_EQ(Numbers(list), (std::vector<int>{2, 4, 3, 1}));

    CDivList byY;
    for (CDivision* e : {a, b, c, d}) byY.Add(e);
    a->m_y = 5, b->m_y = 1, c->m_y = 5, d->m_y = 3;
    // With y 5, 1, 5, 3, the ascending sort gives 2 then 4, then the two fives with 3 ahead of 1.
    // The descending sort puts the fives first, again 3 ahead of 1, then 4 and 2.
    byY.SortByY(TRUE);
    EXPECT_EQ(Numbers(byY), (std::vector<int>{2, 4, 3, 1}));
    byY.SortByY(FALSE);
    EXPECT_EQ(Numbers(byY), (std::vector<int>{3, 1, 4, 2}));
}

// With the grades the divisions are made with, none counts. With grades 1 and 3, b wins. Once b is
// routed, the pick falls to a.
TEST_F(DivListTest, HighestGradeNeedsAGradeAboveZero) {
    CDivList list;
    CDivision* a = Make(1, 0, 0);
    CDivision* b = Make(2, 0, 0);
    list.Add(a);
    list.Add(b);
    EXPECT_EQ(list.GetHighestGrade(), nullptr);
    a->m_grade = 1, b->m_grade = 3;
    EXPECT_EQ(list.GetHighestGrade(), b);
    b->m_routed = 1;
    EXPECT_EQ(list.GetHighestGrade(), a);
}

TEST_F(DivListTest, MeterLightsNoMoreSegmentsThanItHas) {
    CDivision* d = Make(0, 0, 0);  // 40 units
    struct Case {
        double ratio;
        int frame;
    };
    for (Case c : {Case{1.3, 1}, Case{1.29, 2}, Case{1.0, 2}, Case{0.7, 3}, Case{0.4, 4}, Case{0.39, 5}})
        EXPECT_EQ(DivisionMeterFrame(c.ratio), c.frame) << c.ratio;
    // The colour follows the units the division has left of those it had
    // at the last recount: whole, then losing its men.
    ASSERT_EQ(d->RecountBattalions(), 40);
    // Full strength against the recount of 40 is a ratio of 1.0, which is frame 2.
    EXPECT_EQ(ReadDivisionMeter(*d, 10).frame, 2);
    struct Left {
        int units, frame;
    };
    // Against the 40 of the recount, 28 units is 0.7 and gives frame 3, 16 is 0.4 and gives frame
    // 4, and 15 is 0.375 and gives frame 5.
    for (Left l : {Left{28, 3}, Left{16, 4}, Left{15, 5}, Left{0, 5}}) {
        int remaining = l.units;
        // Live units are handed out in list order, each battalion filled up to its own size, so
        // the total across the division equals l.units.
        for (POSITION pos = d->m_battalions.GetHeadPosition(); pos;) {
            CBattalion* b = d->m_battalions.GetBattalion(pos);
            b->m_liveUnits = std::min(remaining, b->m_units.GetCount());
            remaining -= b->m_liveUnits;
        }
        EXPECT_EQ(ReadDivisionMeter(*d, 10).frame, l.frame) << l.units << " units left";
    }
    // Its length follows the units still standing.
    EXPECT_EQ(ReadDivisionMeter(*d, 10).lit, 0);
    // Every battalion is restored to full, so the length readings start from 40 live units.
    for (POSITION pos = d->m_battalions.GetHeadPosition(); pos;) {
        CBattalion* b = d->m_battalions.GetBattalion(pos);
        b->m_liveUnits = b->m_units.GetCount();
    }
    EXPECT_EQ(ReadDivisionMeter(*d, 10).lit, 10);  // 40 units x 10 x 0.025
    EXPECT_EQ(ReadDivisionMeter(*d, 20).lit, 20);
    d->m_battalions.FindByID(0, FALSE, TRUE)->m_liveUnits -= 4;
    EXPECT_EQ(ReadDivisionMeter(*d, 20).lit, 18);  // 36 units x 20 x 0.025

    // More than 40 units would light more than there are.
    CBattalion* first = d->m_battalions.FindByID(0, FALSE, TRUE);
    // After the drop of 4, 36 units are live. The extra unit and the 5 added give 41. By the
    // formula that would light 10.25 of 10, and the reading stops at the meter's length. A length
    // of 0 lights nothing.
    first->m_units.AddTail(new CUnit(10, nullptr, 0, 0, 0));
    first->m_liveUnits += 5;
    EXPECT_EQ(d->CountUnits(TRUE, TRUE), 41);
    EXPECT_EQ(ReadDivisionMeter(*d, 10).lit, 10);
    EXPECT_EQ(ReadDivisionMeter(*d, 0).lit, 0);
}

}  // namespace
