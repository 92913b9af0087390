/*
 * Reads and writes the terrain rectangle database, a fixed count of records, through a reader that
 * checks every little-endian read against the end of the bytes. Each record carries its own
 * version (1 to 8 read, 8 written), and from version 3 it holds four or five state records
 * (versions 1 to 3 read, 3 written) and, from version 4, two or three routes. Each record is read
 * into a copy, so one that fails keeps its old values. LoadBytes takes a file of version 2; any
 * other file is reread from its first byte, and the records after a failure copy the last good
 * one.
 */
#include "field/TerrainDB.h"

#include <cstdlib>

#include "field/FileBytes.h"
#include "core/Helpers.h"

// m_counted grows with every byte taken and is cleared by ResetCount at the start of each record.
bool CTerrainReader::Byte(BYTE& v) {
    if (m_pos >= m_size) return false;
    v = m_data[m_pos++];
    ++m_counted;
    return true;
}

// A short read puts the cursor at the end, so every later Int or Byte fails too.
bool CTerrainReader::Int(int32_t& v) {
    if (m_size - m_pos < 4) {
        m_pos = m_size;
        return false;
    }
    v = int32_t(AfxGetLE32(m_data + m_pos));
    m_pos += 4;
    m_counted += 4;
    return true;
}

static void PutInt(std::vector<BYTE>& out, int32_t v) { AfxPutLE32(out, uint32_t(v)); }

// Rectangles and origins are offsets from the object's place on the field,
// and frame counts are stepped through: any of them beyond a million is
// damage, and would overflow when the object is placed or animated.
constexpr int32_t kFar = 1 << 20;
static bool Near(int32_t v) { return v >= -kFar && v <= kFar; }

// Always exactly ten rectangles, 40 ints; the first short or far coordinate fails the whole read.
static bool ReadRects(CTerrainReader& in, CRect* rects) {
    for (int i = 0; i < 10; ++i) {
        int32_t c[4];
        for (int32_t& v : c)
            if (!in.Int(v) || !Near(v)) return false;
        rects[i] = CRect(c[0], c[1], c[2], c[3]);
    }
    return true;
}

BOOL CTerrainStateRecord::Read(CTerrainReader& in) {
    int32_t version;
    if (!in.Int(version)) return FALSE;
    int32_t skip;
    switch (version) {
    // Version 1 has no used byte and an extra int between valueB and firstFrame that is thrown
    // away.
    case 1:
        if (!in.Byte(blocking) || !in.Byte(loop) || !in.Int(valueD) || !in.Int(lastFrame) || !in.Int(valueB) ||
            !in.Int(skip) || !in.Int(firstFrame) || !in.Int(depthMode) || !ReadRects(in, rects))
            return FALSE;
        // A state counts as used when its first rectangle is not all zero, e.g. (0, 0, 0, 0) marks
        // it unused.
        used = !rects[0].IsRectNull();
        return TRUE;
    case 2:
    case 3:
        if (!in.Byte(blocking) || !in.Byte(loop) || !in.Byte(used) || !in.Int(valueD) || !in.Int(lastFrame) ||
            !in.Int(valueB) || !in.Int(firstFrame) || !in.Int(depthMode))
            return FALSE;
        // Only version 3 carries valueC; a version 2 state keeps the value it had.
        if (version == 3 && !in.Int(valueC)) return FALSE;
        return ReadRects(in, rects) ? TRUE : FALSE;
    default:
        return FALSE;
    }
}

// Always the version 3 layout, so stored states read back through that branch.
void CTerrainStateRecord::Write(std::vector<BYTE>& out) const {
    PutInt(out, 3);
    out.push_back(blocking);
    out.push_back(loop);
    out.push_back(used);
    PutInt(out, valueD);
    PutInt(out, lastFrame);
    PutInt(out, valueB);
    PutInt(out, firstFrame);
    PutInt(out, depthMode);
    PutInt(out, valueC);
    for (const CRect& r : rects) {
        PutInt(out, r.left);
        PutInt(out, r.top);
        PutInt(out, r.right);
        PutInt(out, r.bottom);
    }
}

// Routes are stored through an archive at the reader's position: a count,
// then x, y per point. The reader moves past what the archive consumed.
static bool ReadRoutes(CTerrainReader& in, CRoute* routes, int count, bool emptyFirst) {
    CMemFile file(in.Data() + in.Position(), in.Size() - in.Position());
    try {
        CArchive ar(&file, CArchive::load);
        // The archive reads ahead in blocks: what it consumed is what it
        // handed out, which the number of points each route gained tells
        // (older records add to what the route already holds).
        size_t used = 0;
        for (int i = 0; i < count; ++i) {
            if (emptyFirst) routes[i].RemoveAll();
            int before = routes[i].GetCount();
            routes[i].Serialize(ar);
            DWORD n = DWORD(routes[i].GetCount() - before);
            // The archive stores a count as 2 bytes, or 6 bytes once it reaches 0xFFFF, then 8
            // bytes a point: a route of 3 points takes 2 + 24 = 26 bytes.
            used += (n < 0xFFFF ? 2 : 6) + size_t(n) * 8;
        }
        ar.Abort();
        // The reader moves by the counted bytes, not by the file's position, which block reads may
        // have carried further.
        in.Seek(in.Position() + used);
    } catch (const CException&) {
        return false;
    }
    return true;
}

BOOL CTerrainRectRecord::Read(CTerrainReader& in) {
    // The count restarts here, so it measures this record alone.
    in.ResetCount();
    int32_t version;
    if (!in.Int(version)) return FALSE;
    int32_t skip;
    int stateCount = 0;
    bool ok = true;
    switch (version) {
    case 1:
        // Version 1 has only the rectangles of state 0; every other field keeps its earlier value.
        ok = in.Byte(flagC) && in.Byte(snapToCells) && in.Int(originX) && in.Int(originY) &&
             ReadRects(in, states[0].rects);
        break;
    case 2: {
        BYTE blocking0 = 0;
        ok = in.Byte(flagC) && in.Byte(snapToCells) && in.Int(originX) && in.Int(originY) && in.Int(skip) &&
             in.Int(moralePenalty) && in.Int(countdown) && in.Byte(blocking0) && in.Byte(countdownActive) &&
             in.Int(frameCount) && Near(frameCount) && in.Int(skip) && ReadRects(in, states[0].rects);
        states[0].blocking = blocking0;
        // The last frame is the frame count less one: 4 frames give frames up to 3.
        if (ok) states[0].lastFrame = frameCount - 1;
        break;
    }
    case 3: case 4: case 5: case 6: case 7: case 8:
        ok = in.Byte(flagC) && in.Byte(countdownActive) && in.Byte(snapToCells) && in.Int(countdown) &&
             in.Int(frameCount) && in.Int(moralePenalty) && in.Int(originX) && in.Int(originY);
        // Only version 8 carries the point; 7 and below keep it.
        if (ok && version == 8) ok = in.Int(pointX) && in.Int(pointY);
        // Versions 3 and 4 have four states and leave state 4 as it was.
        stateCount = version >= 5 ? 5 : 4;
        break;
    default:
        return FALSE;
    }
    if (!ok || !Near(originX) || !Near(originY)) return FALSE;
    for (int s = 0; s < stateCount; ++s)
        if (!states[s].Read(in)) return FALSE;
    if (version >= 6 && !(in.Int(pairA) && in.Int(pairB))) return FALSE;
    if (version >= 4) {
        // Versions 4 to 6 hold two routes, added to what they hold; from 7, three routes, emptied
        // first.
        int routeCount = version >= 7 ? 3 : 2;
        if (!ReadRoutes(in, routes, routeCount, version >= 7)) return FALSE;
        // Route points are offsets like the rectangles.
        for (int i = 0; i < routeCount; ++i)
            for (POSITION pos = routes[i].GetHeadPosition(); pos;) {
                CPoint p = routes[i].GetNext(pos);
                if (!Near(p.x) || !Near(p.y)) return FALSE;
            }
    }
    return TRUE;
}

// Always version 8 with all five states and three routes, so a stored database reads back through
// the newest branches.
void CTerrainRectRecord::Write(std::vector<BYTE>& out) const {
    PutInt(out, 8);
    out.push_back(flagC);
    out.push_back(countdownActive);
    out.push_back(snapToCells);
    PutInt(out, countdown);
    PutInt(out, frameCount);
    PutInt(out, moralePenalty);
    PutInt(out, originX);
    PutInt(out, originY);
    PutInt(out, pointX);
    PutInt(out, pointY);
    for (const CTerrainStateRecord& s : states) s.Write(out);
    PutInt(out, pairA);
    PutInt(out, pairB);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Serialize is not const, so the routes are cast for storing.
        for (const CRoute& r : routes) const_cast<CRoute&>(r).Serialize(ar);
        ar.Close();
    }
    out.insert(out.end(), file.Data().begin(), file.Data().end());
}

void CTerrainRectRecord::CopyFrom(const CTerrainRectRecord& o) {
    pointX = o.pointX, pointY = o.pointY, pairA = o.pairA, pairB = o.pairB;
    frameCount = o.frameCount, moralePenalty = o.moralePenalty, countdown = o.countdown, index = o.index;
    countdownActive = o.countdownActive, snapToCells = o.snapToCells, flagC = o.flagC;
    originX = o.originX, originY = o.originY;
    for (int s = 0; s < 5; ++s) states[s] = o.states[s];
    for (int i = 0; i < 3; ++i) routes[i].Copy(o.routes[i]);
}

// Every record starts with its index and state 0 marked used, before any file is read.
CTerrainDB::CTerrainDB() : m_records(kTerrainRecordCount) {
    for (int i = 0; i < kTerrainRecordCount; ++i) {
        m_records[size_t(i)].index = i;
        m_records[size_t(i)].states[0].used = 1;
    }
}

BOOL CTerrainDB::Load(const char* fileName) {
    std::vector<BYTE> bytes;
    if (!ReadFileBytes(fileName, bytes)) {
        ShowMessage("ERROR: Error opening terrain rectangle input file!!!");
        return FALSE;
    }
    return LoadBytes(bytes);
}

// A record that fails half way is left exactly as it was.
static bool ReadInto(CTerrainRectRecord& record, CTerrainReader& in) {
    // The copy starts from the record, so fields an older version lacks keep the record's present
    // values.
    CTerrainRectRecord temp;
    temp.CopyFrom(record);
    if (!temp.Read(in)) return false;
    record.CopyFrom(temp);
    return true;
}

BOOL CTerrainDB::LoadBytes(const std::vector<BYTE>& bytes) {
    CTerrainReader in(bytes.data(), bytes.size());
    int32_t version = 0;
    bool error = false;
    // A file shorter than four bytes leaves version 0 and takes the second branch.
    in.Int(version);
    if (version == 2) {
        for (int i = 0; i < kTerrainRecordCount && !error; ++i) {
            if (!ReadInto(m_records[size_t(i)], in)) {
                ShowMessage("ERROR: Error reading terraindb file.");
                error = true;
            }
        }
    } else {
        ShowMessage("ERROR: unrecognized version of terraindb file.  Attempting to continue");
        // Here the records are read from the first byte, with no version word before them.
        in.Seek(0);
        int lastGood = -1;
        for (int i = 0; i < kTerrainRecordCount; ++i) {
            if (!error) {
                if (ReadInto(m_records[size_t(i)], in)) {
                    lastGood = i;
                    continue;
                }
                ShowMessage(
                    "ERROR: End of file reached before all terrain rects loaded!  There may have been a read error.");
                error = true;
            }
            // After a failure each remaining record copies the last good one; if the first record
            // failed, they stay as built.
            if (lastGood >= 0) m_records[size_t(i)].CopyFrom(m_records[size_t(lastGood)]);
        }
    }
    // State 0 is marked used whatever the file says, so every record keeps a first state.
    for (CTerrainRectRecord& r : m_records) r.states[0].used = 1;
    // The records that were read stay loaded even when FALSE is returned.
    return error ? FALSE : TRUE;
}

std::vector<BYTE> CTerrainDB::Store() const {
    std::vector<BYTE> out;
    PutInt(out, 2);
    for (const CTerrainRectRecord& r : m_records) r.Write(out);
    return out;
}

// Rounds toward plus infinity: 7 by 4 gives 8, -7 by 4 gives -(1 * 4) = -4, and -8 stays -8.
int RoundUpToMultiple(int v, int m) {
    if (v % m == 0) return v;
    if (v >= 0) return (v / m + 1) * m;
    return -((std::abs(v) / m) * m);
}

// Rounds toward minus infinity: -7 by 4 gives -RoundUpToMultiple(7, 4) = -8.
int RoundDownToMultiple(int v, int m) {
    if (v >= 0) return (v / m) * m;
    return -RoundUpToMultiple(std::abs(v), m);
}
