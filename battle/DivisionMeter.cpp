/*
 * Reads the division through ReadDivisionMeter and shows the lit count and the colour frame it
 * gives; Update reports whether either one moved.
 */
#include "battle/DivisionMeter.h"

#include "Units/DivList.h"
#include "Units/Division.h"

// Rate grows with the segment count: 60 segments give 60 × 0.025 = 1.5.
CDivisionMeter::CDivisionMeter(int count, int a, int b, int c, int d, CDivision* division)
    : CLevelMeterGroup(count, a, b, c, d, 0, 1, 0), m_pDivision(division), Rate(count * 0.025) {}

int CDivisionMeter::RowForRatio(double ratio) { return DivisionMeterFrame(ratio); }

BOOL CDivisionMeter::Update() {
    if (!m_pDivision) return FALSE;
    const int lit = GetCount(), row = m_nOn;
    const DivisionMeterReading reading = ReadDivisionMeter(*m_pDivision, GetSegmentCount());
    SetCount(reading.lit);
    SetOnValue(reading.frame);
    return GetCount() != lit || m_nOn != row;
}
