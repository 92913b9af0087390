// The bytes of a demo file: how a recorded battle is written and read.
//
// A demo is "DEMO", a description line ending in a line feed, the scenario
// record (seed, the two clans, the whole scenario file), the army record
// (battle number, seed, the viewed side and both armies' formation, fifteen
// division slots and tactic value), the clock-and-map record (tag 0xC1,
// a length, then the fields: a reader that does not know it stops there),
// then tagged records in the order things happened, and "QUIT" with the
// last tick. Every integer is little-endian; nothing is padded.
//
// The writers below build the exact bytes of one record; ParseDemo reads a
// whole file held in memory and never trusts a size, a count or a text
// length it reads: a set-up that is not whole refuses the file, a bad
// record is skipped (or ends the records) and is named in `problems`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/afx/AfxTypes.h"
#include "platform/afx/String.h"

namespace DemoFormat {
inline constexpr char kMagic[4] = {'D', 'E', 'M', 'O'};
inline constexpr char kEnd[4] = {'Q', 'U', 'I', 'T'};
inline constexpr int kSlots = 15;
inline constexpr uint32_t kEmptySlot = 0xFFFFFFFF;
inline constexpr BYTE kChatTag = 0x21;
inline constexpr BYTE kCameraTag = 0x41;
inline constexpr BYTE kExtensionTag = 0xC1;
// The description line with its line feed, and a chat text with its.
inline constexpr size_t kDescriptionBytes = 255;
inline constexpr size_t kChatBytes = 4096;
// No scenario file of the game comes near this; a larger size is damage.
inline constexpr uint32_t kMaxScenarioBytes = 64u << 20;
// A demo is its scenario and its records; a file far larger is no demo.
inline constexpr uint64_t kMaxDemoBytes = uint64_t(kMaxScenarioBytes) + (16u << 20);
// The fields of the clock-and-map record this program writes: map, clock
// time, clock year offset, connected byte.
inline constexpr uint32_t kExtensionBytes = 13;
inline constexpr size_t kDivisionOrderBytes = 45;
inline constexpr size_t kUnitOrderBytes = 9;
inline constexpr size_t kCameraBytes = 13;
}  // namespace DemoFormat

// One division slot of a recorded army: a general and his state, or empty.
struct CDemoSlot {
    uint32_t general = DemoFormat::kEmptySlot;
    uint32_t state = 0;
    bool Filled() const { return general != DemoFormat::kEmptySlot; }
};

struct CDemoArmy {
    uint32_t formation = 0;
    CDemoSlot slots[DemoFormat::kSlots];
    uint32_t tactic = 0;
};

// Everything a playback rebuilds the battle from.
struct CDemoSetup {
    uint32_t seed = 0;
    int32_t clans[2] = {-1, -1};  // sign-extended bytes
    std::vector<BYTE> scenario;   // the scenario file, whole
    uint32_t battleNumber = 0;
    uint32_t armySeed = 0;
    BYTE viewedSide0 = 1;  // 1: the recording player commanded side 0
    CDemoArmy armies[2];
    // The clock-and-map record; absent in a file of a program without it.
    bool hasClock = false;
    int32_t battleMap = -1;
    int32_t clockTime = -1;
    int32_t clockYearOffset = 0;
    BYTE connected = 0;  // recorded in a two-player battle over the network
};

struct CDemoRecord {
    enum Kind { DivisionOrder, UnitOrder, Chat, Camera };
    Kind kind = DivisionOrder;
    BYTE tag = 0;
    uint32_t tick = 0;
    // Division order: division number, type, x, y, target, facing and the
    // four second-point fields. Unit order: fields[0] the command id.
    int32_t fields[10] = {};
    int32_t x = 0, y = 0;  // camera
    CString text;          // chat, with its line feed
    int Side() const { return (tag >> 1) & 1; }
};

struct CDemoFile {
    CString description;  // without its line feed
    CDemoSetup setup;
    std::vector<CDemoRecord> records;
    int32_t endTick = -1;  // -1: no end record
    BYTE endFlag = 0;      // bit 31 of the end word
    std::vector<CString> problems;
};

// Why a demo's bytes cannot be played, in the words the demo list shows
// ("Damaged: demo05.dat (<why>)") and a refused playback gives: one reader
// says it for both.
inline constexpr const char* kDemoNotADemo = "does not begin as a demo";
inline constexpr const char* kDemoDescriptionCut = "its description is cut short";
inline constexpr const char* kDemoDescriptionLong = "its description has no line end";
inline constexpr const char* kDemoBattleCut = "its battle is cut short";
inline constexpr const char* kDemoBattleDamaged = "its battle is damaged";
inline constexpr const char* kDemoArmiesCut = "its armies are cut short";
inline constexpr const char* kDemoClockDamaged = "its clock and map are damaged";

// The description line of a demo's bytes: true when they begin with the
// magic and a line feed ends the line within 256 characters.
bool ReadDemoDescription(const BYTE* data, size_t size, CString& description);

// Reads the set-up of the open demo file `file` of `size` bytes (its magic,
// description, scenario, armies, clock and map) as ParseDemo does, passing
// over the scenario's bytes unread: empty when it is whole, else why not
// (one of the words above). A demo's description goes to `description`.
CString CheckDemoSetup(std::FILE* file, uint64_t size, CString& description);

// Reads a whole demo. False, with `why` (one of the words above), when the
// magic, the description, the scenario, the army record or the clock and
// map are missing or damaged: nothing of such a file may be played.
bool ParseDemo(const BYTE* data, size_t size, CDemoFile& out, CString& why);

// ---- Writing: each gives the bytes of one part of the file.
// "a vs b @ field\n": line feeds and control bytes of the names become
// blanks, and the line is cut to fit its 255 bytes.
std::vector<BYTE> EncodeDemoDescription(const CString& first, const CString& second, const CString& field);
std::vector<BYTE> EncodeDemoScenarioHead(uint32_t seed, int clan0, int clan1, uint32_t size);
std::vector<BYTE> EncodeDemoArmies(const CDemoSetup& setup);
std::vector<BYTE> EncodeDemoClock(const CDemoSetup& setup);
// flags A..D as the order queue takes them (slot, run at once, option A,
// option B).
std::vector<BYTE> EncodeDemoDivisionOrder(int divisionNumber, const int32_t orderFields[9], int side, uint32_t tick,
                                          bool flagA, bool flagB, bool flagC, bool flagD);
// A chat text on one line: control bytes become blanks, the text is cut to
// leave room for its line feed within 4096 bytes, and the line feed ends it.
std::vector<BYTE> EncodeDemoChat(uint32_t tick, const CString& text);
std::vector<BYTE> EncodeDemoCamera(uint32_t tick, int32_t x, int32_t y);
std::vector<BYTE> EncodeDemoEnd(uint32_t tick);
