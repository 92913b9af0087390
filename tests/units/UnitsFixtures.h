// Small stand-ins for what the army and the screens give the units: an army
// that records what it hears, formations with fixed slots and an icon of a
// given frame size.
#pragma once

#include <map>
#include <vector>

#include "Units/ArmyInterfaces.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "tests/support/MoraleRule.h"
#include "world/Person.h"

// An IUnitsArmy whose answers come straight from its public fields, which a test sets directly,
// and whose notifications land in those same fields for the test to inspect afterwards; apart from
// the headquarters bounds check, it computes nothing.
class CFakeArmy : public IUnitsArmy {
public:
    int GetTick() const override { return tick; }
    bool ShowsBattleMessages() const override { return showsMessages; }
    // The player-led answer is read from figures.control, so a test that replaces figures also
    // changes this answer; there is no separate field for it.
    bool IsLedByPlayer() const override { return figures.control; }
    // Only the message id and the division are kept, as a pair in arrival order; the middle
    // argument is dropped.
    void AddBattleMessage(int id, int, int division) override { messages.push_back({id, division}); }
    // Deltas add up from zero, so +0.2 followed by -0.05 leaves morale at 0.15.
    void AdjustMorale(double delta) override { morale += delta; }
    IBattleArmy* GetOpposingArmy() const override { return opposing; }
    // Only places 0 to 3 index the array; a negative place, or one of 4 and above, gives null.
    CKeyPoint* GetHeadquarters(int place) const override { return place >= 0 && place < 4 ? headquarters[place] : nullptr; }
    CUnit* GetLeadUnit(BOOL) const override { return lead; }
    const CDivList* GetDivisionList() const override { return divisionList; }
    int GetMessageCounter() const override { return messageCounter; }
    void SetMessageCounter(int value) override { messageCounter = value; }
    void AssignRearGuard() override {}
    int GetArmyNumber() const override { return number; }
    void OnDivisionLost(CDivision* d) override { lost.push_back(d); }
    void SetCommander(CPerson* g) override { commander = g; }
    CPerson* GetCommander() const override { return commander; }
    // The view value and both rects are fixed and ignore every field, so no test can vary them
    // through this fake.
    double GetViewValue() const override { return 0.9; }
    CRect GetHomeRect() const override { return CRect(0, 0, 1000, 2000); }
    CRect GetFieldRect() const override { return CRect(0, 0, 3000, 2000); }
    int GetPostureFor(const CDivision*) const override { return posture; }
    UnitArmyConditions GetUnitConditions() const override { return conditions; }
    DivisionArmyFigures GetDivisionFigures() const override { return figures; }
    // The pointer leads into this object, so the budgets live only as long as the fake army.
    DivisionBudgets* GetDivisionBudgets() override { return &budgets; }

    int number = 0;
    int tick = 0;
    double morale = 0;  // the sum of the changes the army was given
    int posture = -1;
    bool showsMessages = false;
    IBattleArmy* opposing = nullptr;
    // Places a test never sets stay null because the array is value-initialised.
    CKeyPoint* headquarters[4] = {};
    CUnit* lead = nullptr;
    const CDivList* divisionList = nullptr;
    int messageCounter = 0;
    UnitArmyConditions conditions;
    DivisionArmyFigures figures;
    DivisionBudgets budgets;
    CPerson* commander = nullptr;
    // Divisions reported lost are kept in the order reported, duplicates included.
    std::vector<CDivision*> lost;
    std::vector<std::pair<int, int>> messages;
};

// Slot i of every facing lies at (dx * i, dy * i).
class CFakeFormation : public IBattFormation {
public:
    CFakeFormation(int number, int dx, int dy) : m_number(number), m_dx(dx), m_dy(dy) {}
    int GetNumber() const override { return m_number; }
    // The facing is ignored, so slot 3 with dx 5 and dy -2 lies at (15, -6) for every facing.
    CPoint GetSlotPoint(int slot, int) const override { return CPoint(m_dx * slot, m_dy * slot); }
    // The code is the facing itself, whatever the slot.
    int GetSlotCode(int, int facing) const override { return facing; }

private:
    int m_number, m_dx, m_dy;
};

class CFakeIcon : public IUnitIcon {
public:
    // Without a footprint, the hit rect is the whole frame, and both start at the origin.
    CFakeIcon(int w, int h) : rect(0, 0, w, h), hit(rect) {}
    // With a footprint, GetHitRect reports it while GetRect stays the full w by h frame; the unit
    // tests use this to show that a body is taken from the footprint alone.
    CFakeIcon(int w, int h, const CRect& footprint) : rect(0, 0, w, h), hit(footprint) {}
    CRect GetRect() const override { return rect; }
    CRect GetHitRect() const override { return hit; }
    CPoint GetPosition() const override { return pos; }
    // Keeps the last id given, which the unit tests compare with the id passed to SetKindAndIcon.
    void SetId(int i) override { id = i; }
    void MoveTo(int x, int y) override { pos = CPoint(x, y); }
    int GetDepth() const override { return depth; }
    void SetDepth(int d) override { depth = d; }
    // Frame, clip and later visibility calls change nothing the tests compare, except that
    // visibility is stored.
    void SetFrame(int, int) override {}
    void SetClip(const CRect&) override {}
    void SetVisible(bool v) override { visible = v; }

    CRect rect, hit;
    CPoint pos;
    bool visible = true;
    int id = 0;
    int depth = 0;
};
