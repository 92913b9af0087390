/*
 * Spends one of an army's limited drum beats to raise its morale. Beat refuses when no beats
 * remain or either headquarters is lost. Otherwise it derives a gain from the time since the last
 * beat, the beats still left, the army's average morale and its leadership, then applies the gain
 * and plays the drum. BeatDrum turns that result into a queued battle message, only for the
 * watcher's army; TakeBattleMessage hands such messages out oldest first.
 */
#include "army/WarDrum.h"

#include <algorithm>
#include <cmath>

#include "army/Army.h"
#include "Units/Battalion.h"
#include "Units/Division.h"
#include "Units/Unit.h"
#include "field/Terrain.h"
#include "world/Person.h"

namespace {

constexpr int kDrumSound = 24;

// A null headquarters does not break the drum; only states 3 and 4 do.
bool IsLostHeadquarters(const CKeyPoint* k) { return k && (k->m_currentState == 3 || k->m_currentState == 4); }

// 0.25 and the leadership factor of the unit that commands the army (the
// lead unit of the commander's division); 0.25 alone without one.
double LeadershipOf(const CArmy& army) {
    const CDivision* first = army.GetDivision(0, FALSE);
    const CUnit* lead = first ? first->GetLeadUnit() : nullptr;
    return 0.25 + (lead ? lead->GetLeadershipFactor() : 0.0);
}

}  // namespace

int CWarDrum::Beat() {
    if (m_beatsUsed >= kBeats) return kNoBeatsLeft;
    if (!m_owner) return 0;
    CArmy& army = *m_owner;
    if (IsLostHeadquarters(army.m_headquarters[0]) || IsLostHeadquarters(army.m_headquarters[1])) return kBroken;

    const int elapsed = army.m_tickCount - m_lastBeatTick;
    // Beating again soon is penalised: 0 ticks gives -10 and 160 ticks gives 0. The cap is 15,
    // reached at 400 ticks.
    const int t = std::min(elapsed / 16 - 10, 15);
    // Each unused beat adds 5, so early beats are stronger.
    const int left = (kBeats - m_beatsUsed) * 5;
    const int sum = t + left;
    const int morale = army.GetAverageMorale();
    const int g = int(std::lround(sum * 0.01 * morale));
    // For example, sum 20 and morale 800 give g 160; a leadership of 0.75 then gives 120.
    int gain = int(std::lround(g * LeadershipOf(army)));
    // A negative gain is dropped below morale 1000 and returned as 0. At 1000 or more it lowers
    // morale.
    if (morale < 1000 && gain < 0)
        gain = 0;
    else
        army.AdjustMorale(double(gain), FALSE);
    // At the army's sound level; only the loudness differs between the
    // player's machine and the other.
    const int level = army.m_commandValue;
    const int volume = army.ShowsBattleMessages() ? level : int(std::lround(level * 0.95));
    army.PlaySound(kDrumSound, 0, volume, 10000);
    // The next beat's time term counts from here.
    m_lastBeatTick = army.m_tickCount;
    ++m_beatsUsed;
    return gain;
}

// ------------------------------------------------------------ the army side

int CArmy::BeatDrum() {
    const int r = m_warDrum.Beat();
    if (!IsWatchersArmy()) return r;
    int id = -1;
    if (r > 700) id = kMsgMoraleUpSignificantly;
    else if (r > 300) id = kMsgMoraleUp;
    else if (r > 0) id = kMsgMoraleUpSlightly;
    else if (r == 0) id = kMsgMoraleNoEffect;
    else if (r == CWarDrum::kNoBeatsLeft) id = kMsgMoraleRunOut;
    else if (r == CWarDrum::kBroken) id = kMsgDrumBroken;
    // A result that matches none of the cases, such as another negative gain, adds no message.
    if (id >= 0) AddBattleMessage(id, -2, 0);
    return r;
}

// Each division's mean is truncated before it is weighted by its live unit count. For example, 500
// and 501 give 500, weighted 1000.
int CArmy::GetAverageMorale() const {
    long long weighted = 0, units = 0;
    for (POSITION pos = m_divisions.GetHeadPosition(); pos;) {
        const CDivision* d = m_divisions.GetDivision(pos);
        if (d->m_routed) continue;
        long long live = 0;
        double morale = 0.0;
        for (POSITION b = d->m_battalions.GetHeadPosition(); b;) {
            const CBattalion* bt = d->m_battalions.GetBattalion(b);
            for (POSITION u = bt->m_units.GetHeadPosition(); u;) {
                const CUnit* unit = bt->m_units.GetUnit(u);
                if (unit->m_routed || unit->m_lost) continue;
                ++live;
                morale += unit->m_morale;
            }
        }
        if (live == 0) continue;
        weighted += live * (long long)(morale / double(live));
        units += live;
    }
    return units ? int(weighted / units) : 0;
}

void CArmy::AddBattleMessage(int messageId, int speaker, int divisionIndex) {
    if (divisionIndex != -1) {
        const CDivision* d = GetDivision(divisionIndex, TRUE);
        if (d && d->GetLeadUnit() && d->m_general) speaker = d->m_general->id;
    }
    // A leftover -2 becomes the side's own speaker code.
    if (speaker == -2) speaker = m_side > 0 ? -4 : -3;
    m_messages.push_back(CBattleMessage{speaker, messageId, 0});
}

bool CArmy::TakeBattleMessage(CBattleMessage& out) {
    if (m_messages.empty()) return false;
    out = m_messages.front();
    m_messages.pop_front();
    return true;
}
