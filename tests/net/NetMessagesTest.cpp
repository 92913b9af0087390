// The application messages byte for byte: each builder against bytes laid
// out by hand, and each checker against the malformed messages a peer could
// send.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "net/NetMessages.h"
#include "platform/afx/Bytes.h"

namespace net_messages_test {

namespace {

// Builds a control message by hand: 64 zero bytes, the type at +0 and the value at +4 in
// little-endian order, and the text at +8. Only the text's characters are copied, so the zero fill
// supplies its NUL when the text is shorter than the field.
NetBytes Control64(uint32_t type, uint32_t value, const char* text = nullptr) {
    NetBytes m(64, 0);
    auto put = [&](size_t o, uint32_t v) {
        // Byte i takes bits 8i to 8i+7, lowest first; 0x12345678 is laid out as 78 56 34 12.
        for (int i = 0; i < 4; ++i) m[o + i] = BYTE(v >> (8 * i));
    };
    put(0, type);
    put(4, value);
    if (text) std::memcpy(m.data() + 8, text, std::strlen(text));
    return m;
}

// The same little-endian write as in Control64, used to overwrite one word of a message after it
// is laid out.
void Put(NetBytes& m, size_t o, uint32_t v) {
    for (int i = 0; i < 4; ++i) m[o + i] = BYTE(v >> (8 * i));
}

}  // namespace

// Every control message as its layout puts it: 64 bytes, zero-filled, the
// type, the value at +4 and a NUL-terminated text at +8.
TEST(NetMessages, ControlMessagesAreLaidOutByteForByte) {
    // A mode switch has type 1 and the requested mode 4 as its value; the third argument of
    // BuildModeSwitch sits at +52, inside the zero tail past its text.
    NetBytes mode = Control64(1, 4, "requesting mode change to SBTTL_MENU_MODE");
    Put(mode, 52, 0x12345678);
    // The confirmation carries no text. Its +8 slot holds the start time and +52 holds the seed,
    // so the builder's arguments 15, 1700000000 and 99 land at +4, +8 and +52.
    NetBytes confirm = Control64(1, 15);
    Put(confirm, 8, 1700000000);
    Put(confirm, 52, 99);
    // A button pair is type 13 with the first button as its value and the second, 7, as a word at
    // +8 where other types keep their text.
    NetBytes pair = Control64(13, 3);
    Put(pair, 8, 7);
    struct Case {
        NetBytes built, expected;
    } cases[] = {
        {BuildModeSwitch(4, "requesting mode change to SBTTL_MENU_MODE", 0x12345678), mode},
        {BuildModeSwitchConfirm(15, 1700000000, 99), confirm},
        {BuildButtonAck(3), Control64(2, 13, "received button 3 pushed")},
        {BuildModeSwitchAck(4, 2), Control64(2, 1, "4 mode switch return from <2>")},
        {BuildFileAck(11, "host.tmp"), Control64(2, 11, "File: host.tmp")},
        {BuildAllDoneAck(), Control64(2, 14, "Sending all done confirmation\n")},
        {BuildPause(true), Control64(9, 0, "Sending pause request from host")},
        {BuildPause(false), Control64(9, 0, "Sending pause request from client")},
        {BuildFileOffer(5000, "cache\\sub/host.tmp"), Control64(10, 5000, "host.tmp")},
        {BuildFileRefused(), Control64(11, 0)},
        {BuildButtonBattle(12), Control64(13, 12, "Button pressed: 12")},
        {BuildButtonPair(3, 7), pair},
        {BuildAllDone(), Control64(14, 0, "all done from sender")},
        {BuildPauseEnd(), Control64(16, 0)},
        {BuildOpponentLeft(), Control64(17, 0)},
        {BuildExchangeEnded(), Control64(18, 0, "army exchange ended")},
        {BuildDeployWaitLeft(false), Control64(19, 0, "deployment wait left")},
        {BuildDeployWaitLeft(true), Control64(19, 1, "deployment wait left, heard")},
        {BuildOutOfSync("Rand mismatch: L<5> R<6>"), Control64(666, 0, "Rand mismatch: L<5> R<6>")},
    };
    // Each message must match its hand layout and also pass NetCheckControl, so a builder can
    // never send what the checker would refuse.
    for (const auto& c : cases) {
        EXPECT_EQ(c.built, c.expected) << "type " << NetMessageTypeOf(c.expected.data(), c.expected.size());
        NetControlMessage m;
        std::string error;
        EXPECT_TRUE(NetCheckControl(c.built.data(), c.built.size(), m, error)) << error;
    }
    // Texts are cut inside their fields, never run past them.
    std::string longText(200, 'x');
    // 200 characters go in and 55 come out: the text field runs from +8 to +63 and keeps its last
    // byte for the NUL.
    NetBytes cut = BuildOutOfSync(longText.c_str());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cut.data() + 8)), std::string(55, 'x'));
    // 74 characters are cut to 55 as well. The offer above shows that only the last path
    // component, after either kind of slash, is sent.
    NetBytes offer = BuildFileOffer(1, (std::string(70, 'n') + ".tmp").c_str());
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(offer.data() + 8)), 55u);
}

// A tick has a 36-byte header: type at +0, total size at +4, tick at +8, the generator's call
// count at +12 and a label from +16. Records of 13 words, 52 bytes each, follow.
TEST(NetMessages, TickAndReceiptCarryTheirOrdersIn52ByteRecords) {
    NetOrderRecord division;
    // A negative word travels as its two's complement.
    const uint32_t words[13] = {3, 16, 1200, 800, uint32_t(-1000), 4, 1, 2, 3, 4, 5, 0x9, 8};
    for (int i = 0; i < 13; ++i) division.words[size_t(i)] = words[i];
    NetOrderRecord unit;
    unit.words[0] = 4;
    unit.words[1] = 31;
    unit.words[2] = 0x00010101;
    unit.words[12] = 8;
    // A first argument of 1 builds a tick, type 6, of 36 + 2 × 52 = 140 bytes. The receipt below,
    // built with 0, gets type 7.
    NetBytes tick = BuildTickMessage(1, 4242, 7, {division, unit});
    ASSERT_EQ(tick.size(), 36u + 2 * 52);
    NetBytes expected(36 + 104, 0);
    Put(expected, 0, 6);
    Put(expected, 4, 140);
    Put(expected, 8, 7);
    Put(expected, 12, 4242);
    std::memcpy(expected.data() + 16, "Sending tick #7", 15);
    for (int i = 0; i < 13; ++i) Put(expected, 36 + 4 * size_t(i), words[i]);
    // The second record starts at 36 + 52 = 88, and its word 12 falls at 88 + 48 = 136.
    Put(expected, 88, 4);
    Put(expected, 92, 31);
    Put(expected, 96, 0x00010101);
    Put(expected, 136, 8);
    EXPECT_EQ(tick, expected);

    // A receipt carries no records, so its size is the header alone.
    NetBytes receipt = BuildTickMessage(0, 1, 123456, {});
    EXPECT_EQ(receipt.size(), 36u);
    EXPECT_EQ(AfxGetLE32(receipt.data()), 7u);
    // "Tick received 123456" is 20 characters: cut to 19 inside the label.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(receipt.data() + 16)), "Tick received 12345");

    NetTickMessage m;
    std::string error;
    ASSERT_TRUE(NetCheckTickMessage(tick.data(), tick.size(), m, error)) << error;
    EXPECT_EQ(m.tick, 7u);
    EXPECT_EQ(m.randCallCount, 4242u);
    ASSERT_EQ(m.records.size(), 2u);
    EXPECT_EQ(m.records[0].words, division.words);
    EXPECT_FALSE(m.resent);
}

// A tick is checked whole before any of it is applied: one bad record
// refuses the message, so no side applies half of it.
TEST(NetMessages, TickCheckRefusesWhatAPeerCouldGetWrong) {
    // Kind 3 with word 12 set to 11 passes in a tick numbered 10, as word 8 did in tick 7 above.
    // Setting it to 12 fails in the case below, so a record must name the tick after its own.
    NetOrderRecord r;
    r.words[0] = 3;
    r.words[12] = 11;
    NetBytes good = BuildTickMessage(1, 0, 10, {r});
    struct Case {
        const char* what;
        std::function<void(NetBytes&)> spoil;
    } cases[] = {
        {"shorter than the header", [](NetBytes& m) { m.resize(35); }},
        {"orders not whole", [](NetBytes& m) { m.resize(m.size() - 1); }},
        {"size word differs", [](NetBytes& m) { Put(m, 4, 36); }},
        {"not a tick", [](NetBytes& m) { Put(m, 0, 8); }},
        {"record of unknown kind", [](NetBytes& m) { Put(m, 36, 5); }},
        {"record due at another tick", [](NetBytes& m) { Put(m, 36 + 48, 12); }},
        {"more orders than allowed", [](NetBytes& m) { m.resize(36 + 52 * 1001); Put(m, 4, uint32_t(m.size())); }},
    };
    // Each case spoils one field of an otherwise valid tick. The checker must refuse it, and its
    // error text must begin with "ERROR: ".
    for (const auto& c : cases) {
        NetBytes m = good;
        c.spoil(m);
        NetTickMessage out;
        std::string error;
        EXPECT_FALSE(NetCheckTickMessage(m.data(), m.size(), out, error)) << c.what;
        EXPECT_EQ(error.rfind("ERROR: ", 0), 0u) << c.what;
    }
    // The resent bit is not part of the size.
    NetBytes resent = good;
    // The size word is ORed with the resent bit. The checker must mask the bit before comparing
    // sizes and report it in out.resent.
    Put(resent, 4, uint32_t(good.size()) | kNetResentBit);
    NetTickMessage out;
    std::string error;
    ASSERT_TRUE(NetCheckTickMessage(resent.data(), resent.size(), out, error)) << error;
    EXPECT_TRUE(out.resent);
}

TEST(NetMessages, ControlCheckRefusesTextsWithoutEndAndNamesThatArePaths) {
    // Fills the 56-byte text field of a file offer (type 10, 100 bytes). A name of exactly 56
    // characters leaves no NUL.
    auto withName = [](const std::string& name) {
        NetBytes m = Control64(10, 100);
        std::memcpy(m.data() + 8, name.data(), std::min<size_t>(name.size(), 56));
        return m;
    };
    NetBytes noEnd = Control64(666, 0);
    std::memset(noEnd.data() + 8, 'a', 56);
    NetBytes huge = withName("army.tmp");
    // One byte over kNetMaxOfferedFile is enough for a refusal.
    Put(huge, 4, kNetMaxOfferedFile + 1);
    // Type 1 with value 21 asks for a mode past the last one.
    NetBytes badMode = Control64(1, 21);
    NetBytes endNoEnd = Control64(18, 0);
    std::memset(endNoEnd.data() + 8, 'e', 56);
    struct Case {
        const char* what;
        NetBytes message;
        bool ok;
    } cases[] = {
        {"plain name", withName("client1F.tmp"), true},
        {"parent folder", withName("../profile.vlm"), false},
        {"folder", withName("cache/x.tmp"), false},
        {"backslash", withName("a\\b"), false},
        {"drive", withName("C:x"), false},
        {"dot dot", withName(".."), false},
        {"empty", withName(""), false},
        {"control byte", withName("a\nb"), false},
        {"56 characters without end", withName(std::string(56, 'n')), false},
        {"offered file too large", huge, false},
        {"text without end", noEnd, false},
        {"mode beyond the last", badMode, false},
        {"unknown type", Control64(99, 0), false},
        {"end of the exchange with a value", Control64(18, 3, "army exchange ended"), false},
        {"end of the exchange with a text without end", endNoEnd, false},
        {"left wait of the deployment", Control64(19, 0, "deployment wait left"), true},
        {"left wait of the deployment with a value past its answer", Control64(19, 2, "deployment wait left"), false},
        {"ignored type 4", Control64(4, 0), true},
    };
    for (const auto& c : cases) {
        NetControlMessage out;
        std::string error;
        EXPECT_EQ(NetCheckControl(c.message.data(), c.message.size(), out, error), c.ok) << c.what << ": " << error;
    }
    NetControlMessage out;
    std::string error;
    // One byte short of a control message's 64 is refused regardless of its content.
    NetBytes shortOne(63, 0);
    EXPECT_FALSE(NetCheckControl(shortOne.data(), shortOne.size(), out, error));
}

TEST(NetMessages, ChunksSelectionsCursorsAndProbes) {
    std::vector<BYTE> data(4096);
    // i * 7 wraps modulo 256, so every chunk byte differs from its neighbours.
    for (size_t i = 0; i < data.size(); ++i) data[i] = BYTE(i * 7);
    // The 16-byte header (type 8, index, count, a zero slot) plus 4096 data bytes gives 4112.
    NetBytes chunk = BuildFileChunk(2, data.data(), 4096);
    ASSERT_EQ(chunk.size(), 4112u);
    EXPECT_EQ(AfxGetLE32(chunk.data()), 8u);
    EXPECT_EQ(AfxGetLE32(chunk.data() + 4), 2u);
    EXPECT_EQ(AfxGetLE32(chunk.data() + 8), 4096u);
    EXPECT_EQ(AfxGetLE32(chunk.data() + 12), 0u);  // the pointer slot
    NetFileChunk c;
    std::string error;
    ASSERT_TRUE(NetCheckFileChunk(chunk.data(), chunk.size(), c, error)) << error;
    EXPECT_EQ(0, std::memcmp(c.data, data.data(), 4096));
    // A count that disagrees with the size would read past the message.
    Put(chunk, 8, 4097);
    EXPECT_FALSE(NetCheckFileChunk(chunk.data(), chunk.size(), c, error));
    NetBytes over(16 + 4097, 0);
    Put(over, 0, 8);
    Put(over, 8, 4097);
    EXPECT_FALSE(NetCheckFileChunk(over.data(), over.size(), c, error));

    NetGeneralSelection s;
    s.seed = 1700000000;
    s.randCallCount = 12;
    s.formation = 5;
    s.general.fill(-1);
    s.general[0] = 40;
    s.value[0] = 0x55;
    s.sideChoice = 2;
    // The selection reuses the chunk framing: type 8, index 0, a count of 144, the zero slot. 16 +
    // 144 = 160 bytes.
    NetBytes block = BuildGeneralSelection(s);
    ASSERT_EQ(block.size(), 160u);
    // After the 666 marker and the repeated 144 come the seed, the call count and the formation.
    // Each general then pairs with its value; the unused second general is -1 with value 0.
    const uint32_t head[] = {8, 0, 144, 0, 666, 144, 1700000000, 12, 5, 40, 0x55, uint32_t(-1), 0};
    for (size_t i = 0; i < std::size(head); ++i) EXPECT_EQ(AfxGetLE32(block.data() + 4 * i), head[i]) << i;
    EXPECT_EQ(AfxGetLE32(block.data() + 156), 2u);
    NetGeneralSelection back;
    ASSERT_TRUE(NetCheckGeneralSelection(block.data(), block.size(), back, error)) << error;
    EXPECT_EQ(back.general, s.general);
    // A changed marker is refused, and so is a side choice of 3 at +156.
    Put(block, 16, 665);
    EXPECT_FALSE(NetCheckGeneralSelection(block.data(), block.size(), back, error));
    Put(block, 16, 666);
    Put(block, 156, 3);
    EXPECT_FALSE(NetCheckGeneralSelection(block.data(), block.size(), back, error));

    NetBytes cursor = BuildCursor(-1, 700, true);
    // Type 12, x = -1 as FF FF FF FF, y = 700 = 0x2BC as BC 02 00 00, then one byte for the wide
    // layout.
    const BYTE expected[13] = {12, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xBC, 0x02, 0, 0, 1};
    EXPECT_EQ(cursor, NetBytes(expected, expected + 13));
    NetCursor p;
    ASSERT_TRUE(NetCheckCursor(cursor.data(), cursor.size(), p, error));
    EXPECT_EQ(p.x, -1);
    // The layout byte accepts 0 or 1, and 2 is refused.
    cursor[12] = 2;
    EXPECT_FALSE(NetCheckCursor(cursor.data(), cursor.size(), p, error));

    NetBytes probe = BuildProbe();
    EXPECT_TRUE(NetCheckProbe(probe.data(), probe.size(), error));
    // The rate the probes measure never divides by a zero time.
    EXPECT_EQ(NetProbeRate(0), 2560);
    EXPECT_EQ(NetProbeRate(999), 2560);
    EXPECT_EQ(NetProbeRate(2000), 1280);
}

}  // namespace net_messages_test
