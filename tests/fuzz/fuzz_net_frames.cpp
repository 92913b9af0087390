// Reads arbitrary bytes as the stream from the other game, fed in pieces
// of the sizes the first bytes choose; every whole frame's payload goes to
// the reader its kind calls for, as the session does. The same bytes are
// also read as a search datagram and as a queued system message.
#include <cstdint>

#include "platform/net/DirectPlay.h"
#include "platform/net/NetFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CNetFrameReader reader;
    size_t pos = 0;
    size_t step = size ? (data[0] % 37) + 1 : 1;
    CNetFrame frame;
    while (pos < size) {
        size_t n = std::min(step, size - pos);
        reader.Feed(data + pos, n);
        pos += n;
        for (;;) {
            CNetFrameReader::Result r = reader.Next(frame);
            if (r != CNetFrameReader::Frame) break;
            CNetHello hello;
            CNetAccept accept;
            CNetRefuse refuse;
            CNetNames names;
            CNetSessionInfo info;
            CNetEnumerate request;
            std::string text;
            switch (frame.kind) {
            case NetFrameKind::Hello: NetReadHello(frame.payload, hello); break;
            case NetFrameKind::Accept: NetReadAccept(frame.payload, accept); break;
            case NetFrameKind::Refuse: NetReadRefuse(frame.payload, refuse); break;
            case NetFrameKind::Chat: NetReadChat(frame.payload, text); break;
            case NetFrameKind::Rename:
            case NetFrameKind::Player: NetReadNames(frame.payload, names); break;
            case NetFrameKind::SessionInfo: NetReadSessionInfo(frame.payload, info); break;
            case NetFrameKind::Enumerate: NetReadEnumerate(frame.payload, request); break;
            default: break;
            }
        }
    }
    NetFrameKind kind;
    std::vector<uint8_t> payload;
    CNetSessionInfo info;
    CNetEnumerate search;
    if (NetReadDatagram(data, size, kind, payload)) {
        NetReadSessionInfo(payload, info);
        NetReadSearch(payload, search);
    }
    DPSYSMSG msg;
    DPReadSystemMessage(data, DWORD(size), msg);
    return 0;
}
