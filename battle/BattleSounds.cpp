/*
 * Passes each sound request on to the manager unchanged and counts it in the record, but only for
 * identifiers below kIds. UpdateLoops lets the manager update the loops first, then counts each
 * listed loop that is heard playing.
 */
#include "battle/BattleSounds.h"

#include "Animate/SoundManager.h"

namespace {
// Identifiers 0 to 31 are counted; a request for 32 or -1 is only played.
bool Kept(int id) { return id >= 0 && id < CBattleSounds::kIds; }

// The ambient loops and the battle music, as the manager updates them.
constexpr int kLoops[] = {1, 0, 22, 19, 5, 6, 26};
}  // namespace

BOOL CBattleSounds::Play(int id, DWORD flags, int volume, int pan) {
    if (Kept(id)) {
        ++m_record.plays[id];
        m_record.lastVolume[id] = volume;
    }
    return m_manager.Play(id, flags, volume, pan);
}

BOOL CBattleSounds::CountEvent(int id) {
    if (Kept(id)) ++m_record.events[id];
    return m_manager.CountEvent(id);
}

void CBattleSounds::UpdateLoops() {
    // The manager goes first, so the volumes read below are the ones this step set.
    m_manager.UpdateLoops();
    ++m_record.steps;
    for (int id : kLoops) {
        const SDXSoundBuffer* sound = m_manager.FindBuffer(id);
        IDirectSoundBuffer* buffer = sound ? sound->GetBuffer() : nullptr;
        DWORD status = 0;
        LONG volume = DSBVOLUME_MIN;
        // A loop without a buffer, whose status can't be read, or that isn't playing, is skipped
        // before its volume is read.
        if (!buffer || FAILED(buffer->GetStatus(&status)) || !(status & DSBSTATUS_PLAYING)) continue;
        buffer->GetVolume(&volume);
        // A loop playing at DSBVOLUME_MIN is silent and does not count as heard.
        if (volume > DSBVOLUME_MIN) ++m_record.loopSteps[id];
    }
}
