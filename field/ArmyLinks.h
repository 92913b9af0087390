// The army code that terrain features call back into. Armies, divisions and
// battalions implement these small interfaces; the battlefield model knows
// them only through here, so it builds and is tested before they exist.
#pragma once

#include "platform/afx/AfxTypes.h"

class CKeyPoint;

// Where the battle's sounds go. The battle view implements it over its
// sound manager and keeps a record of what was asked for, with a sound
// device or without one; an element without it plays and counts nothing.
// What an element asks for here never changes the battle.
class IBattleSounds {
public:
    virtual ~IBattleSounds() = default;
    virtual BOOL Play(int id, DWORD flags, int volume, int pan) = 0;
    // One more event of a counted kind; TRUE when the count calls for its sound.
    virtual BOOL CountEvent(int id) = 0;
};

// One side's army as key points and garrison features see it.
class IBattleArmy {
public:
    virtual ~IBattleArmy() = default;
    // The army's tick counter (key points stamp their visits with it).
    virtual int GetTick() const = 0;
    // Both of the army's message flags are set: its battle messages show.
    virtual bool ShowsBattleMessages() const = 0;
    // The army of whoever watches the battle on this machine: the player's
    // own, or in a played-back demo its recorder's. It decides only whose
    // report a message is, never what the battle does: a demo plays back
    // with the message flags it always had, and its recorder still hears
    // what he heard.
    virtual bool IsWatchersArmy() const { return ShowsBattleMessages(); }
    // A player commands the army, not the computer: in a two-player battle
    // and a played-back demo both armies. Unlike the message flags it is
    // the same on both machines of a two-player battle, so what the battle
    // does may depend on it.
    virtual bool IsLedByPlayer() const = 0;
    virtual void AddBattleMessage(int id, int speaker, int division) = 0;
    virtual void AdjustMorale(double delta) = 0;
    virtual IBattleArmy* GetOpposingArmy() const = 0;
    // Headquarters place 0..3: 0 and 1 the army's own, 2 and 3 the enemy's;
    // null when empty.
    virtual CKeyPoint* GetHeadquarters(int place) const = 0;
    virtual void AssignRearGuard() = 0;
};

class IBattleDivision {
public:
    virtual ~IBattleDivision() = default;
    virtual IBattleArmy* GetArmyLink() const = 0;
    // The division's index in its army.
    virtual int GetIndex() const = 0;
    virtual void AddBattleMessage(int id, int speaker, int index) = 0;
};

class IBattleBattalion {
public:
    virtual ~IBattleBattalion() = default;
    virtual IBattleDivision* GetDivisionLink() const = 0;
    virtual void AdjustMorale(double delta) = 0;
    // One more key point captured by the battalion.
    virtual void AddCapture() = 0;
};
