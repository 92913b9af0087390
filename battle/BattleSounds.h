// The battle's sounds as the army elements reach them. Every request goes on
// to the view's sound manager, and is also kept in a small record by sound
// identifier, so that a battle run without a screen or without a sound
// device still tells what it asked for: the record is how the tests hear a
// battle.
//
// The record is this machine's own: nothing in the battle reads it, and
// neither keeping it nor playing draws a random number, so a battle computes
// the same with sound on, off or absent.
#pragma once

#include <cstdint>

#include "field/ArmyLinks.h"

class CSoundManager;

class CBattleSounds : public IBattleSounds {
public:
    // The manager outlives the link (both are the view's).
    explicit CBattleSounds(CSoundManager& manager) : m_manager(manager) {}

    BOOL Play(int id, DWORD flags, int volume, int pan) override;
    BOOL CountEvent(int id) override;
    // Once a battle step, after the armies and the terrain: the ambient
    // loops and the battle music take the volumes the step's events call
    // for.
    void UpdateLoops();

    // Sound identifiers the record keeps apart; requests of others are not
    // recorded (they are still played).
    static constexpr int kIds = 32;
    struct Record {
        int32_t plays[kIds] = {};       // Play requests
        int32_t lastVolume[kIds] = {};  // the volume of the latest Play request
        int32_t events[kIds] = {};      // CountEvent requests
        int32_t loopSteps[kIds] = {};   // steps at whose end the loop (or music) was heard
        int32_t steps = 0;              // UpdateLoops calls
    };
    const Record& GetRecord() const { return m_record; }
    // Forgets what earlier battles asked for.
    void ClearRecord() { m_record = Record(); }

private:
    CSoundManager& m_manager;
    Record m_record;
};
