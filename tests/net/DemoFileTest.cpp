// The demo file's bytes: the records as written, and a reader that takes a
// whole file, refuses a set-up that is not whole and names bad records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "net/DemoFile.h"

namespace {

using Bytes = std::vector<BYTE>;

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Side 0 fills slots 0 and 3 and side 1 fills slot 0, so three slots are filled in all; the army
// record's size check below counts them.
CDemoSetup SmallSetup() {
    CDemoSetup s;
    s.battleNumber = 20;
    s.armySeed = 77;
    s.viewedSide0 = 1;
    s.armies[0].formation = 5;
    s.armies[0].slots[0] = {101, 2};
    s.armies[0].slots[3] = {102, 0};
    s.armies[0].tactic = 2;
    s.armies[1].formation = 7;
    s.armies[1].slots[0] = {201, 1};
    s.armies[1].tactic = 0xFFFFFFFF;
    s.battleMap = 12;
    s.clockTime = 123456;
    s.clockYearOffset = 428;
    s.connected = 1;
    return s;
}

// A demo of a 6-byte scenario, the clock record when `clock`, then `records`
// and, with `end`, the end record at tick 99.
Bytes SmallDemo(const Bytes& records, bool end = true, bool clock = true) {
    // The description is stored as one line and read back as "Ann vs Bob @ Kawanakajima": 25
    // letters plus a line feed, which makes the 26 bytes the offsets below count after the 4 magic
    // bytes.
    Bytes out = EncodeDemoDescription("Ann", "Bob", "Kawanakajima");
    // The last argument, 6, is the scenario's size, and it must match the six bytes appended next;
    // 77 and 1 come back as the seed and the first clan.
    Append(out, EncodeDemoScenarioHead(77, 1, 3, 6));
    Append(out, {'S', 'C', 'E', 'N', 'E', '!'});
    Append(out, EncodeDemoArmies(SmallSetup()));
    // Leaving the clock record out gives the shape of an older program's file, which must still
    // read.
    if (clock) Append(out, EncodeDemoClock(SmallSetup()));
    Append(out, records);
    // The end record is 8 bytes; the set-up's end is found further down by subtracting it together
    // with the records.
    if (end) Append(out, EncodeDemoEnd(99));
    return out;
}

Bytes SomeRecords() {
    // Field 2 (1200) is read back from the parsed record, along with side 1 and tick 40.
    const int32_t fields[9] = {16, 1200, 800, -1, 2, -1000, -1000, -1000, -1000};
    Bytes r = EncodeDemoDivisionOrder(3, fields, 1, 40, true, false, true, false);
    Append(r, {0x1D, 31, 0, 0, 0, 41, 0, 0, 0});  // army command 31 of side 0, flags A, B and wide
    Append(r, EncodeDemoChat(42, "hi"));
    Append(r, EncodeDemoCamera(43, 1500, -7));
    return r;
}

}  // namespace

TEST(DemoFile, RecordsHaveTheirExactBytes) {
    const Bytes chat = EncodeDemoChat(7, "hi");
    // The tick follows the tag as four bytes, low byte first.
    EXPECT_EQ(chat, (Bytes{0x21, 7, 0, 0, 0, 'h', 'i', '\n'})) << "tag, tick, two letters and a line feed";
    EXPECT_EQ(EncodeDemoEnd(0x80000005), (Bytes{'Q', 'U', 'I', 'T', 5, 0, 0, 0})) << "bit 31 written clear";
    const int32_t fields[9] = {};
    const Bytes order = EncodeDemoDivisionOrder(2, fields, 1, 9, true, true, false, true);
    ASSERT_EQ(order.size(), DemoFormat::kDivisionOrderBytes);
    EXPECT_EQ(order[0], 0x02 | 0x04 | 0x10 | 0x20) << "side bit 1, B bit 2, D bit 4, A bit 5";
    EXPECT_EQ(EncodeDemoCamera(1, 2, 3).size(), DemoFormat::kCameraBytes);
    // An army record: 9 bytes, then per side formation and tactic, 4 bytes
    // an empty slot, 8 a filled one.
    CDemoSetup empty;
    // Each side has 15 slots. With none filled this is 9 + 2 × (8 + 60) = 145 bytes; with all
    // filled it is 9 + 2 × (8 + 120) = 265; the small set-up's three filled slots add 3 × 4 = 12
    // bytes, giving 157.
    EXPECT_EQ(EncodeDemoArmies(empty).size(), 9u + 2 * (8 + 15 * 4));
    CDemoSetup full;
    for (CDemoArmy& a : full.armies)
        for (CDemoSlot& s : a.slots) s = {1, 0};
    EXPECT_EQ(EncodeDemoArmies(full).size(), 9u + 2 * (8 + 15 * 8));
    EXPECT_EQ(EncodeDemoArmies(SmallSetup()).size(), 9u + 2 * (8 + 15 * 4) + 3 * 4);
}

TEST(DemoFile, TextsAreKeptOnOneLineAndCapped) {
    const Bytes chat = EncodeDemoChat(1, "two\nlines\r\n");
    // The text starts after the 1-byte tag and the 4-byte tick. The inner line feed becomes a
    // space and the trailing "\r\n" is replaced by the one closing line feed.
    EXPECT_EQ(std::string(chat.begin() + 5, chat.end()), "two lines\n");
    const Bytes longChat = EncodeDemoChat(1, CString('x', 9000));
    EXPECT_EQ(longChat.size(), 5 + DemoFormat::kChatBytes) << "4095 letters and the line feed";
    // The 300 letters are cut to fit the cap, and the line feed inside "B\nob" does not survive as
    // one: only the closing line feed is left.
    const Bytes line = EncodeDemoDescription(CString('a', 300), "B\nob", "field");
    EXPECT_EQ(line.size(), 4 + DemoFormat::kDescriptionBytes);
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    CString description;
    // A capped description is still one whole line, so it reads.
    EXPECT_TRUE(ReadDemoDescription(line.data(), line.size(), description));
}

TEST(DemoFile, AWholeDemoReadsBack) {
    const Bytes bytes = SmallDemo(SomeRecords());
    CDemoFile demo;
    CString error;
    ASSERT_TRUE(ParseDemo(bytes.data(), bytes.size(), demo, error)) << error.GetString();
    EXPECT_EQ(demo.description, "Ann vs Bob @ Kawanakajima");
    EXPECT_EQ(demo.setup.seed, 77u);
    EXPECT_EQ(demo.setup.clans[0], 1);
    EXPECT_EQ(demo.setup.scenario, (Bytes{'S', 'C', 'E', 'N', 'E', '!'}));
    EXPECT_EQ(demo.setup.armies[0].slots[3].general, 102u);
    EXPECT_FALSE(demo.setup.armies[0].slots[4].Filled());
    EXPECT_EQ(demo.setup.armies[1].tactic, 0xFFFFFFFFu);
    EXPECT_TRUE(demo.setup.hasClock);
    EXPECT_EQ(demo.setup.battleMap, 12);
    EXPECT_EQ(demo.setup.clockYearOffset, 428);
    EXPECT_EQ(demo.setup.connected, 1);
    // The records come back in the order SomeRecords wrote them: division order, army command,
    // chat and camera.
    ASSERT_EQ(demo.records.size(), 4u);
    EXPECT_EQ(demo.records[0].kind, CDemoRecord::DivisionOrder);
    EXPECT_EQ(demo.records[0].Side(), 1);
    EXPECT_EQ(demo.records[0].fields[2], 1200);
    EXPECT_EQ(demo.records[0].tick, 40u);
    EXPECT_EQ(demo.records[1].kind, CDemoRecord::UnitOrder);
    EXPECT_EQ(demo.records[1].fields[0], 31);
    // A chat record's text keeps its closing line feed.
    EXPECT_EQ(demo.records[2].text, "hi\n");
    EXPECT_EQ(demo.records[3].y, -7);
    EXPECT_EQ(demo.endTick, 99);
    EXPECT_TRUE(demo.problems.empty());
}

TEST(DemoFile, BadRecordsEndTheRecordsAndAreNamed) {
    struct Case {
        Bytes records;
        size_t kept;
        int32_t endTick;
        bool problem;
        const char* fault;
    };
    const Bytes some = SomeRecords();
    const Case cases[] = {
        {{'Q', 'U', 'I', 'T', 0, 0, 0, 0}, 0, 0, false, "QUIT 0 at a record's start ends at tick 0, not a camera record"},
        {{0xFF, 1, 2, 3}, 0, 99, true, "tag 0xFF ends the records; the end word comes from the last eight bytes"},
        {{0x40, 1, 2, 3}, 0, 99, true, "tag 0x40 (an order tag above 63) ends the records"},
        {{0x00, 1, 2}, 0, 99, true, "a cut division order ends the records"},
        {{0x21, 1, 0, 0, 0, 'n', 'o', ' ', 'e', 'n', 'd'}, 0, 99, true, "a chat line without its line feed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Bytes records = some;
        Append(records, c.records);
        // Only the "QUIT 0" case expects tick 0, so only there is the end record left off, and
        // those bytes are the file's end.
        const Bytes bytes = SmallDemo(records, c.endTick == 99);
        CDemoFile demo;
        CString error;
        ASSERT_TRUE(ParseDemo(bytes.data(), bytes.size(), demo, error));
        // In every case the four good records before the bad bytes are kept, and nothing after
        // them is.
        EXPECT_EQ(demo.records.size(), 4 + c.kept);
        EXPECT_EQ(demo.endTick, c.endTick);
        EXPECT_EQ(!demo.problems.empty(), c.problem);
    }
    // No end at all: the demo runs until a side is beaten.
    const Bytes open = SmallDemo(some, false);
    CDemoFile demo;
    CString error;
    ASSERT_TRUE(ParseDemo(open.data(), open.size(), demo, error));
    // With no end record, the end tick is -1.
    EXPECT_EQ(demo.endTick, -1);
}

TEST(DemoFile, AnOlderFileWithoutTheClockRecordStillReads) {
    const Bytes bytes = SmallDemo(SomeRecords(), true, false);
    CDemoFile demo;
    CString error;
    ASSERT_TRUE(ParseDemo(bytes.data(), bytes.size(), demo, error));
    EXPECT_FALSE(demo.setup.hasClock);
    EXPECT_EQ(demo.records.size(), 4u);
    // A longer clock record of a newer program: its unknown fields skipped.
    Bytes longer = SmallDemo({}, false, false);
    Bytes clock = EncodeDemoClock(SmallSetup());
    // Byte 1 is taken here as the clock record's length. Raising it by 3 and appending three bytes
    // makes the reader skip fields it does not know.
    clock[1] = BYTE(DemoFormat::kExtensionBytes + 3);
    Append(clock, {9, 9, 9});
    Append(longer, clock);
    Append(longer, SomeRecords());
    ASSERT_TRUE(ParseDemo(longer.data(), longer.size(), demo, error));
    EXPECT_TRUE(demo.setup.hasClock);
    EXPECT_EQ(demo.records.size(), 4u);
}

// Cut at every byte, a demo is refused until its set-up is whole, and the
// reader of an open file (the list's, which passes over the scenario's
// bytes) gives the very reason the reader of the whole file gives.
TEST(DemoFile, ASetUpThatIsNotWholeIsRefusedAtEveryCutInTheListsWords) {
    const Bytes bytes = SmallDemo(SomeRecords());
    // The set-up ends where the records and the 8-byte end record begin.
    const size_t setUpEnd = bytes.size() - SomeRecords().size() - 8;
    // Cut right before the clock record, it reads as an older program's file.
    const size_t armiesEnd = setUpEnd - EncodeDemoClock(SmallSetup()).size();
    // 4 magic bytes, the 26-byte description line and a 10-byte scenario head; the six scenario
    // bytes follow, then the armies.
    const size_t scenarioAt = 4 + 26 + 10, armiesAt = scenarioAt + 6;
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        CDemoFile demo;
        CString why;
        const bool read = ParseDemo(bytes.data(), cut, demo, why);
        // A cut reads only once the set-up is whole, or exactly before the clock record, where the
        // file looks like an older one.
        EXPECT_EQ(read, cut >= setUpEnd || cut == armiesEnd) << "cut at " << cut;
        // Each cut is blamed on the part it falls in: the magic, the description, the scenario
        // head or scenario, the armies, or the clock record.
        const char* expected = read                    ? ""
                               : cut < 4               ? kDemoNotADemo
                               : cut < scenarioAt - 10 ? kDemoDescriptionCut
                               : cut < armiesAt        ? kDemoBattleCut
                               : cut < armiesEnd       ? kDemoArmiesCut
                                                       : kDemoClockDamaged;
        EXPECT_EQ(why, CString(expected)) << "cut at " << cut;
        // fmemopen is given at least one byte because a zero size may be refused; CheckDemoSetup
        // is still told the real length, cut.
        std::FILE* file = fmemopen(const_cast<BYTE*>(bytes.data()), std::max<size_t>(cut, 1), "rb");
        ASSERT_NE(file, nullptr);
        CString description;
        // The list's reader must give the same reason string as ParseDemo, including "" when the
        // file reads.
        EXPECT_EQ(CheckDemoSetup(file, cut, description), why) << "the list says otherwise at " << cut;
        std::fclose(file);
        if (read) EXPECT_EQ(description, CString("Ann vs Bob @ Kawanakajima"));
    }
    Bytes noMagic = bytes;
    noMagic[0] = 'X';
    CDemoFile demo;
    CString why;
    EXPECT_FALSE(ParseDemo(noMagic.data(), noMagic.size(), demo, why));
    EXPECT_EQ(why, CString(kDemoNotADemo));
    CString description;
    EXPECT_FALSE(ReadDemoDescription(noMagic.data(), noMagic.size(), description));
    // A scenario size beyond the file, and one beyond any scenario.
    Bytes huge = bytes;
    // This is the last byte of the scenario head, the one the test treats as the size's top byte:
    // 0x7F is past any scenario, while 0x01 is only past the file's end.
    huge[4 + 26 + 6 + 3] = 0x7F;
    EXPECT_FALSE(ParseDemo(huge.data(), huge.size(), demo, why));
    EXPECT_EQ(why, CString(kDemoBattleDamaged));
    huge[4 + 26 + 6 + 3] = 0x01;
    EXPECT_FALSE(ParseDemo(huge.data(), huge.size(), demo, why));
    EXPECT_EQ(why, CString(kDemoBattleCut));
    // A description line that never ends within its 256 characters.
    Bytes endless(DemoFormat::kMagic, DemoFormat::kMagic + 4);
    // Three hundred letters with no line feed run past the 256 characters a description may have.
    endless.resize(4 + 300, 'a');
    EXPECT_FALSE(ParseDemo(endless.data(), endless.size(), demo, why));
    EXPECT_EQ(why, CString(kDemoDescriptionLong));
}
