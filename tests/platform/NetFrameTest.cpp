// The frames of the link between two games: cut from a stream however it
// arrives, refused on the first eight bytes when their length or kind is
// wrong, and every payload checked before use.
#include <gtest/gtest.h>

#include <functional>

#include "platform/afx/Bytes.h"
#include "platform/net/DirectPlay.h"
#include "platform/net/NetFrame.h"

// Each frame's length field counts the twelve bytes of kind, from and to plus the payload, not
// itself: the first frame's three payload bytes give 12 + 3 = 15.
TEST(NetFrame, FramesAreCutFromTheStreamHoweverItArrives) {
    std::vector<uint8_t> stream;
    NetWriteFrame(stream, NetFrameKind::Message, 1, 2, std::vector<uint8_t>{1, 2, 3});
    NetWriteFrame(stream, NetFrameKind::Keepalive, 0, 0, {});
    NetWriteFrame(stream, NetFrameKind::Chat, 2, 0, NetPackChat("hi"));
    // The first frame byte for byte: length 15, kind 4, from 1, to 2.
    const uint8_t head[] = {15, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3};
    ASSERT_GE(stream.size(), sizeof head);
    EXPECT_TRUE(std::equal(head, head + sizeof head, stream.begin()));
    // Step 1 splits every header across calls, while step stream.size() hands over all three
    // frames in one call, so the reader must both buffer partial frames and yield several from one
    // feed.
    for (size_t step : {size_t(1), size_t(3), size_t(7), stream.size()}) {
        CNetFrameReader reader;
        std::vector<CNetFrame> frames;
        for (size_t pos = 0; pos < stream.size(); pos += step) {
            // The min cuts the last chunk to what is left of the stream, so no call reads past its
            // end.
            reader.Feed(stream.data() + pos, std::min(step, stream.size() - pos));
            CNetFrame f;
            while (reader.Next(f) == CNetFrameReader::Frame) frames.push_back(f);
        }
        ASSERT_EQ(frames.size(), 3u) << "fed " << step << " at a time";
        EXPECT_EQ(frames[0].payload, (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(frames[0].to, 2u);
        EXPECT_EQ(frames[1].kind, NetFrameKind::Keepalive);
        std::string text;
        EXPECT_TRUE(NetReadChat(frames[2].payload, text));
        EXPECT_EQ(text, "hi");
        // Nothing may stay buffered once the three frames are out, whatever the chunk size.
        EXPECT_EQ(reader.Pending(), 0u);
    }
}

// Only the eight header bytes are fed, so each refusal must come from length and kind alone,
// before any payload arrives: 11 is under the twelve-byte minimum, and the next two lie beyond 12
// + kNetMaxPayload.
TEST(NetFrame, ABadLengthOrKindStopsTheStreamForGood) {
    struct Case {
        uint32_t length, kind;
        const char* error;
    } cases[] = {
        {11, 4, "frame of 11 bytes"},
        {12 + kNetMaxPayload + 1, 4, "the limit is"},
        {0xFFFFFFFF, 4, "the limit is"},
        {12, 0, "unknown kind 0"},
        {12, 12, "unknown kind 12"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes;
        AfxPutLE32(bytes, c.length);
        AfxPutLE32(bytes, c.kind);
        CNetFrameReader reader;
        reader.Feed(bytes.data(), bytes.size());
        CNetFrame f;
        EXPECT_EQ(reader.Next(f), CNetFrameReader::Bad) << c.length << " " << c.kind;
        EXPECT_NE(reader.GetError().find(c.error), std::string::npos) << reader.GetError();
        // rfind with position 0 only matches at the start, so this checks that the error begins
        // with "ERROR: ".
        EXPECT_EQ(reader.GetError().rfind("ERROR: ", 0), 0u);
        // Good bytes after it are not trusted either.
        std::vector<uint8_t> good;
        NetWriteFrame(good, NetFrameKind::Keepalive, 0, 0, {});
        reader.Feed(good.data(), good.size());
        // Once Bad, the reader stays Bad even when a well-formed keepalive follows.
        EXPECT_EQ(reader.Next(f), CNetFrameReader::Bad);
    }
}

TEST(NetFrame, PayloadReadersRefuseShortLongAndBadTexts) {
    CNetSessionInfo info;
    info.instance.Data1 = 9;
    info.port = 23750;
    info.name = "Kenji|1";
    const std::vector<uint8_t> good = NetPackSessionInfo(info);
    CNetSessionInfo back;
    ASSERT_TRUE(NetReadSessionInfo(good, back));
    EXPECT_EQ(back.name, "Kenji|1");
    EXPECT_EQ(back.port, 23750u);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    } cases[] = {
        {"short", [](std::vector<uint8_t>& p) { p.pop_back(); }},
        {"trailing bytes", [](std::vector<uint8_t>& p) { p.push_back(0); }},
        {"name longer than it is", [&](std::vector<uint8_t>& p) { p[good.size() - 11] = 200; }},
        {"NUL inside the name", [&](std::vector<uint8_t>& p) { p[good.size() - 3] = 0; }},
        {"port 0", [](std::vector<uint8_t>& p) { p[48] = p[49] = 0; }},
    };
    for (const auto& c : cases) {
        // Each case spoils a fresh copy of the good bytes, so exactly one fault is tested at a
        // time.
        std::vector<uint8_t> p = good;
        c.spoil(p);
        EXPECT_FALSE(NetReadSessionInfo(p, back)) << c.what;
    }
    // A name over the cap is refused even when all its bytes are there.
    CNetNames names{std::string(kNetMaxName + 1, 'a'), ""};
    CNetNames out;
    EXPECT_FALSE(NetReadNames(NetPackNames(names), out));
    // An accept must give two different, real player ids.
    CNetAccept accept;
    // Equal ids and an id of 0 are refused; two distinct nonzero ids pass.
    EXPECT_FALSE(NetReadAccept(NetPackAccept({1, 1, ""}), accept));
    EXPECT_FALSE(NetReadAccept(NetPackAccept({0, 1, ""}), accept));
    EXPECT_TRUE(NetReadAccept(NetPackAccept({2, 1, "x"}), accept));
}

TEST(NetFrame, SystemMessagesAndAddressesAreChecked) {
    DPSYSMSG chat;
    chat.dwType = DPSYS_CHAT;
    chat.dpId = 2;
    chat.idTo = 1;
    chat.text = "hello\n";
    std::vector<BYTE> bytes = DPPackSystemMessage(chat);
    DPSYSMSG back;
    // The packed chat message reads back only at its full size; one byte short is refused.
    ASSERT_TRUE(DPReadSystemMessage(bytes.data(), DWORD(bytes.size()), back));
    EXPECT_EQ(back.text, "hello\n");
    EXPECT_FALSE(DPReadSystemMessage(bytes.data(), DWORD(bytes.size() - 1), back));
    // Type 0x77 is refused.
    const BYTE unknown[] = {0x77, 0, 0, 0};
    EXPECT_FALSE(DPReadSystemMessage(unknown, 4, back));

    // The lobby object writes an address's connection data, growing the
    // caller's buffer on request; what is no address is refused.
    IDirectPlayLobby2A lobby;
    const char text[] = "10.0.0.5:4000";
    DWORD size = 4;
    BYTE small[4];
    EXPECT_EQ(lobby.CreateAddress(DPSPGUID_TCPIP, DPAID_INet, text, sizeof text, small, &size), DPERR_BUFFERTOOSMALL);
    EXPECT_EQ(size, sizeof text);
    std::vector<BYTE> buffer(size);
    EXPECT_EQ(lobby.CreateAddress(DPSPGUID_TCPIP, DPAID_INet, text, sizeof text, buffer.data(), &size), DP_OK);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer.data()), text);
    const char unterminated[3] = {'a', 'b', 'c'};
    // Text without a terminating NUL within the given size is refused.
    EXPECT_EQ(lobby.CreateAddress(DPSPGUID_TCPIP, DPAID_INet, unterminated, 3, buffer.data(), &size), E_INVALIDARG);
    // "x y" is NUL-terminated in its four bytes but still refused, as its content is no address.
    EXPECT_EQ(lobby.CreateAddress(DPSPGUID_TCPIP, DPAID_INet, "x y", 4, buffer.data(), &size), E_INVALIDARG);
}
