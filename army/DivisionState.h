// What the army reads and writes of a division, named once. The division
// keeps these in fields of its own; the army gives them their meaning.
#pragma once

#include "Units/Division.h"

namespace ArmyDivision {

inline bool IsLost(const CDivision* d) { return d->m_routed != 0; }
inline void MarkLost(CDivision* d) { d->m_routed = 1; }
// 0 in play, positive held back (ticks to wait), -1 never coming.
inline int DetachmentValue(const CDivision* d) { return d->m_detachCountdown; }
// Set while the division stands under the army's own orders.
inline BYTE& Ordered(CDivision* d) { return d->m_flagBlock[0]; }
inline BYTE Ordered(const CDivision* d) { return d->m_flagBlock[0]; }
// Set while the division keeps its slot in the army's formation.
inline BYTE& Slotted(CDivision* d) { return d->m_formationByte; }
// 1: a division whose hold orders become defence. Kept apart from the
// defensive byte, which only tells what the division does now.
inline BYTE& Stance(CDivision* d) { return d->m_bytes3[0]; }
inline int Stance(const CDivision* d) { return d->m_bytes3[0]; }
inline bool HasFlagBit(const CDivision* d, int bit) { return (d->m_flags >> bit) & 1; }
inline void ClearFlagBit(CDivision* d, int bit) { d->m_flags &= ~(1 << bit); }
// The division's state 4: it is at blows on an attack (its standing order
// an attack or an all-out attack, its men in contact). An attack that
// found nobody at its point is not one: the division may be sent again.
inline bool IsAttacking(const CDivision* d) {
    return (d->m_order.m_type == ORDER_ALLOUT_ATTACK || d->m_order.m_type == ORDER_ATTACK) && d->m_contact > 0;
}
// How hard the division's men are pressed: 0 with nobody at blows with
// them, up to 3 when the enemies on them outnumber its own men. Its contact
// byte only tells whether its front is at blows.
inline int ContactLevel(const CDivision* d) { return d->m_pressure; }
inline bool IsHeavilyEngaged(const CDivision* d) { return ContactLevel(d) >= 3; }
// The commander's division's two danger flags. The army raises the danger
// flag while the division is worn and heavily engaged, unless the first
// danger flag is already up, and lowers both once it is not.
inline BYTE& FirstDangerFlag(CDivision* d) { return d->m_flagBlock[1]; }
inline BYTE FirstDangerFlag(const CDivision* d) { return d->m_flagBlock[1]; }
inline BYTE& DangerFlag(CDivision* d) { return d->m_flagBlock[2]; }
inline BYTE DangerFlag(const CDivision* d) { return d->m_flagBlock[2]; }
// The group a division's list counts it in: its general's kind (4: the
// riflemen).
inline void UpdateGroupKey(CDivision* d) { d->m_groupKey = d->m_type; }
// Detachments 12..14.
inline bool IsDetachmentIndex(int index) { return index >= 12 && index <= 14; }
// The division's figures summed by the detachment arbitration: its live
// units, and its battalions' unit counts.
inline int DetachmentFigure(const CDivision* d, bool first) {
    return first ? d->CountUnits(TRUE, TRUE) : d->GetStrength();
}

}  // namespace ArmyDivision
