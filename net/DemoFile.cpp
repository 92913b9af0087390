#include "net/DemoFile.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/afx/Bytes.h"

using namespace DemoFormat;

namespace {

// A cursor over a demo's bytes whose every read is checked against the
// end: the bytes held in memory, or an open file read piece by piece (the
// list reads each file's set-up so, never its scenario's bytes).
class CDemoReader {
public:
    CDemoReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}
    CDemoReader(std::FILE* file, uint64_t size) : m_file(file), m_size(size) {}
    uint64_t Left() const { return m_size - m_at; }
    bool Byte(BYTE& v) { return Take(1, &v); }
    bool Word(uint32_t& v) {
        BYTE b[4];
        if (!Take(4, b)) return false;
        v = AfxGetLE32(b);
        return true;
    }
    bool Int(int32_t& v) {
        uint32_t u = 0;
        if (!Word(u)) return false;
        v = int32_t(u);
        return true;
    }
    bool Bytes(size_t n, std::vector<BYTE>& out) {
        if (Left() < n) return false;
        out.resize(n);
        return Take(n, out.data());
    }
    bool Skip(uint64_t n) {
        if (Left() < n) return false;
        m_at += n;
        return true;
    }
    bool StartsWith(const char (&word)[4]) const {
        BYTE b[4];
        return Peek(4, b) && std::memcmp(b, word, 4) == 0;
    }
    // A text up to its line feed, the line feed within `limit` bytes.
    bool Line(size_t limit, CString& text) {
        BYTE buffer[kChatBytes + 2];
        const size_t n = size_t(std::min<uint64_t>(std::min(limit, sizeof buffer), Left()));
        if (!Peek(n, buffer)) return false;
        const void* lf = std::memchr(buffer, '\n', n);
        if (!lf) return false;
        const size_t length = size_t(static_cast<const BYTE*>(lf) - buffer);
        text = CString(reinterpret_cast<const char*>(buffer), int(length));
        m_at += length + 1;
        return true;
    }

private:
    // `n` bytes from the cursor on, which stays where it is.
    bool Peek(size_t n, BYTE* out) const {
        if (Left() < n) return false;
        if (n == 0) return true;
        if (m_data) {
            std::memcpy(out, m_data + m_at, n);
            return true;
        }
        return ::fseeko(m_file, off_t(m_at), SEEK_SET) == 0 && std::fread(out, 1, n, m_file) == n;
    }
    bool Take(size_t n, BYTE* out) {
        if (!Peek(n, out)) return false;
        m_at += n;
        return true;
    }

    const BYTE* m_data = nullptr;
    std::FILE* m_file = nullptr;
    uint64_t m_size;
    uint64_t m_at = 0;
};

bool ReadArmy(CDemoReader& in, CDemoArmy& army) {
    if (!in.Word(army.formation)) return false;
    for (CDemoSlot& slot : army.slots) {
        slot = CDemoSlot();
        if (!in.Word(slot.general)) return false;
        if (slot.Filled() && !in.Word(slot.state)) return false;
    }
    return in.Word(army.tactic);
}

// Control bytes (a line feed among them) become blanks.
std::string OneLine(const CString& text) {
    std::string s = text.GetString();
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return s;
}

void Put(std::vector<BYTE>& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

// The records after the set-up, until the end record, a tag that ends them
// or bytes too few for the record they begin.
void ReadRecords(CDemoReader& in, CDemoFile& out) {
    for (;;) {
        // "QUIT" begins with 'Q' (0x51), which would read as a camera
        // record: at a record's start it is the end.
        if (in.StartsWith(kEnd)) {
            uint32_t word = 0;
            in.Skip(4);
            if (!in.Word(word)) {
                out.problems.push_back("the end record is cut short");
                return;
            }
            out.endTick = int32_t(word & 0x7FFFFFFF);
            out.endFlag = (word >> 31) ? 1 : 0;
            return;
        }
        BYTE tag = 0;
        if (!in.Byte(tag)) return;
        CDemoRecord r;
        r.tag = tag;
        if (tag & 1) {
            if (tag & 0x80) {
                CString what;
                what.Format("a record of tag 0x%02X ends the records", tag);
                out.problems.push_back(what);
                return;
            }
            if (tag & 0x40) {
                r.kind = CDemoRecord::Camera;
                if (!in.Word(r.tick) || !in.Int(r.x) || !in.Int(r.y)) {
                    out.problems.push_back("a camera record is cut short");
                    return;
                }
            } else if (tag & 0x20) {
                r.kind = CDemoRecord::Chat;
                if (!in.Word(r.tick) || !in.Line(kChatBytes + 1, r.text)) {
                    out.problems.push_back("a chat record is cut short or has no line end");
                    return;
                }
                r.text += "\n";
            } else {
                r.kind = CDemoRecord::UnitOrder;
                uint32_t unit = 0;
                if (!in.Word(unit) || !in.Word(r.tick)) {
                    out.problems.push_back("an army command is cut short");
                    return;
                }
                r.fields[0] = int32_t(unit);
            }
        } else {
            if (tag > 63) {
                CString what;
                what.Format("a record of tag 0x%02X ends the records", tag);
                out.problems.push_back(what);
                return;
            }
            r.kind = CDemoRecord::DivisionOrder;
            for (int32_t& f : r.fields)
                if (!in.Int(f)) {
                    out.problems.push_back("a division order is cut short");
                    return;
                }
            if (!in.Word(r.tick)) {
                out.problems.push_back("a division order is cut short");
                return;
            }
        }
        out.records.push_back(std::move(r));
    }
}

}  // namespace

namespace {

// Reads the magic, the description line and the set-up (the scenario, the
// armies, the clock and map), keeping the scenario's bytes when
// `keepScenario`, else only passing over them. Empty when all of it is
// whole; else why not, in the words the list and a refused playback both
// give.
CString ReadSetup(CDemoReader& in, CDemoFile& out, bool keepScenario) {
    out = CDemoFile();
    if (!in.StartsWith(kMagic)) return kDemoNotADemo;
    in.Skip(4);
    // The line and its line feed within 256 characters: a file that ends
    // before them is cut, one that goes on without a line feed is no line.
    if (!in.Line(256, out.description)) return in.Left() < 256 ? kDemoDescriptionCut : kDemoDescriptionLong;

    CDemoSetup& s = out.setup;
    BYTE clans[2] = {};
    uint32_t scenarioSize = 0;
    if (!in.Word(s.seed) || !in.Byte(clans[0]) || !in.Byte(clans[1]) || !in.Word(scenarioSize))
        return kDemoBattleCut;
    if (scenarioSize > kMaxScenarioBytes) return kDemoBattleDamaged;
    if (!(keepScenario ? in.Bytes(scenarioSize, s.scenario) : in.Skip(scenarioSize))) return kDemoBattleCut;
    s.clans[0] = int8_t(clans[0]);
    s.clans[1] = int8_t(clans[1]);

    if (!in.Word(s.battleNumber) || !in.Word(s.armySeed) || !in.Byte(s.viewedSide0) || !ReadArmy(in, s.armies[0]) ||
        !ReadArmy(in, s.armies[1]))
        return kDemoArmiesCut;

    // The clock and the map, right after the armies; fields this program
    // does not know are skipped by their length.
    if (in.Left() >= 1 && !in.StartsWith(kEnd)) {
        CDemoReader peek = in;
        BYTE tag = 0;
        if (peek.Byte(tag) && tag == kExtensionTag) {
            uint32_t length = 0;
            in.Skip(1);
            if (!in.Word(length) || length < kExtensionBytes || length > in.Left() || !in.Int(s.battleMap) ||
                !in.Int(s.clockTime) || !in.Int(s.clockYearOffset) || !in.Byte(s.connected) ||
                !in.Skip(length - kExtensionBytes))
                return kDemoClockDamaged;
            s.hasClock = true;
        }
    }
    return CString();
}

}  // namespace

bool ReadDemoDescription(const BYTE* data, size_t size, CString& description) {
    CDemoReader in(data, size);
    if (!in.StartsWith(kMagic)) return false;
    in.Skip(4);
    return in.Line(256, description);
}

CString CheckDemoSetup(std::FILE* file, uint64_t size, CString& description) {
    CDemoReader in(file, size);
    CDemoFile head;
    const CString why = ReadSetup(in, head, false);
    description = head.description;
    return why;
}

bool ParseDemo(const BYTE* data, size_t size, CDemoFile& out, CString& why) {
    CDemoReader in(data, size);
    why = ReadSetup(in, out, true);
    if (!why.IsEmpty()) return false;
    ReadRecords(in, out);
    // Without an end record at a record's start, the end word of the last
    // eight bytes, as a file of an older program may hold it.
    if (out.endTick < 0 && size >= 8 && std::memcmp(data + size - 8, kEnd, 4) == 0) {
        const uint32_t word = AfxGetLE32(data + size - 4);
        out.endTick = int32_t(word & 0x7FFFFFFF);
        out.endFlag = (word >> 31) ? 1 : 0;
    }
    return true;
}

std::vector<BYTE> EncodeDemoDescription(const CString& first, const CString& second, const CString& field) {
    std::string line = OneLine(first) + " vs " + OneLine(second) + " @ " + OneLine(field);
    if (line.size() > kDescriptionBytes - 1) line.resize(kDescriptionBytes - 1);
    std::vector<BYTE> out(kMagic, kMagic + 4);
    Put(out, line);
    out.push_back('\n');
    return out;
}

std::vector<BYTE> EncodeDemoScenarioHead(uint32_t seed, int clan0, int clan1, uint32_t size) {
    std::vector<BYTE> out;
    AfxPutLE32(out, seed);
    out.push_back(BYTE(clan0));
    out.push_back(BYTE(clan1));
    AfxPutLE32(out, size);
    return out;
}

std::vector<BYTE> EncodeDemoArmies(const CDemoSetup& setup) {
    std::vector<BYTE> out;
    AfxPutLE32(out, setup.battleNumber);
    AfxPutLE32(out, setup.armySeed);
    out.push_back(setup.viewedSide0 ? 1 : 0);
    for (const CDemoArmy& army : setup.armies) {
        AfxPutLE32(out, army.formation);
        for (const CDemoSlot& slot : army.slots) {
            AfxPutLE32(out, slot.general);
            if (slot.Filled()) AfxPutLE32(out, slot.state);
        }
        AfxPutLE32(out, army.tactic);
    }
    return out;
}

std::vector<BYTE> EncodeDemoClock(const CDemoSetup& setup) {
    std::vector<BYTE> out{kExtensionTag};
    AfxPutLE32(out, kExtensionBytes);
    AfxPutLE32(out, uint32_t(setup.battleMap));
    AfxPutLE32(out, uint32_t(setup.clockTime));
    AfxPutLE32(out, uint32_t(setup.clockYearOffset));
    out.push_back(setup.connected ? 1 : 0);
    return out;
}

std::vector<BYTE> EncodeDemoDivisionOrder(int divisionNumber, const int32_t orderFields[9], int side, uint32_t tick,
                                          bool flagA, bool flagB, bool flagC, bool flagD) {
    BYTE tag = 0;
    if (side == 1) tag |= 0x02;
    if (flagB) tag |= 0x04;
    if (flagC) tag |= 0x08;
    if (flagD) tag |= 0x10;
    if (flagA) tag |= 0x20;
    std::vector<BYTE> out{tag};
    AfxPutLE32(out, uint32_t(divisionNumber));
    for (int i = 0; i < 9; ++i) AfxPutLE32(out, uint32_t(orderFields[i]));
    AfxPutLE32(out, tick);
    return out;
}

std::vector<BYTE> EncodeDemoChat(uint32_t tick, const CString& text) {
    std::string line = text.GetString();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    line = OneLine(CString(line.c_str()));
    if (line.size() > kChatBytes - 1) line.resize(kChatBytes - 1);
    std::vector<BYTE> out{kChatTag};
    AfxPutLE32(out, tick);
    Put(out, line);
    out.push_back('\n');
    return out;
}

std::vector<BYTE> EncodeDemoCamera(uint32_t tick, int32_t x, int32_t y) {
    std::vector<BYTE> out{kCameraTag};
    AfxPutLE32(out, tick);
    AfxPutLE32(out, uint32_t(x));
    AfxPutLE32(out, uint32_t(y));
    return out;
}

std::vector<BYTE> EncodeDemoEnd(uint32_t tick) {
    std::vector<BYTE> out(kEnd, kEnd + 4);
    AfxPutLE32(out, tick & 0x7FFFFFFF);
    return out;
}
