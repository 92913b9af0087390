/*
 * Lays out and takes apart the byte-level messages two games exchange. Builders fill a zeroed
 * vector with little-endian words and fixed-width texts through PutAt and PutText. Every control
 * builder starts from Control, which gives the 64-byte frame with the type at +0 and the value at
 * +4; the other builders write their headers at fixed offsets. Each checker tests size, type and
 * field rules and reports a failure through Fail. Checkers fill `out` as they go, so after a false
 * result `out` may be partly written, and only a true result makes it usable.
 */
#include "net/NetMessages.h"

#include <cstdio>
#include <cstring>

#include "platform/afx/Bytes.h"

namespace {

// Writes v lowest byte first, so 0x01020304 becomes 04 03 02 01. The caller must keep offset + 4
// within m, and each builder's fixed layout does.
void PutAt(NetBytes& m, size_t offset, uint32_t v) {
    m[offset] = BYTE(v);
    m[offset + 1] = BYTE(v >> 8);
    m[offset + 2] = BYTE(v >> 16);
    m[offset + 3] = BYTE(v >> 24);
}

// Copies at most field - 1 characters and leaves the rest of the field zero.
void PutText(NetBytes& m, size_t offset, size_t field, const char* text) {
    // A null text leaves the field all zero, because every message vector starts zero-filled.
    if (!text) return;
    // Stopping at field - 1 keeps at least the field's last byte zero, so the text always ends
    // inside its field; with field 44, a 50-character label keeps 43 characters.
    size_t n = strnlen(text, field - 1);
    std::memcpy(m.data() + offset, text, n);
}

// Everything past +8 starts zero, so unused fields and the tails of texts are NUL.
NetBytes Control(uint32_t type, uint32_t value) {
    NetBytes m(kNetControlSize, 0);
    PutAt(m, 0, type);
    PutAt(m, 4, value);
    return m;
}

// The NUL-terminated text of a field; false when the field has no NUL.
bool FieldText(const BYTE* p, size_t field, std::string& out) {
    // The search stays inside the field, so an unterminated text is never read past it. A NUL at
    // the first byte gives an empty string and true.
    const void* nul = std::memchr(p, 0, field);
    if (!nul) return false;
    out.assign(reinterpret_cast<const char*>(p), size_t(static_cast<const BYTE*>(nul) - p));
    return true;
}

// Always false, so a checker can return Fail(...) directly; the reason gets an "ERROR: " prefix.
bool Fail(std::string& error, const std::string& why) {
    error = "ERROR: " + why;
    return false;
}

}  // namespace

// Null bytes or fewer than 4 bytes give 0, which no NetMessageType uses.
uint32_t NetMessageTypeOf(const BYTE* bytes, size_t size) { return bytes && size >= 4 ? AfxGetLE32(bytes) : 0; }

// The label field runs from +8 to +52 (44 bytes), so the seed at +52 follows it directly.
NetBytes BuildModeSwitch(uint32_t mode, const char* label, uint32_t seed) {
    NetBytes m = Control(NET_MODE_SWITCH, mode);
    PutText(m, 8, 44, label);
    PutAt(m, 52, seed);
    return m;
}

// Uses the same type and seed slot as BuildModeSwitch, but puts a dword at +8 where the label
// would be. The checker reads that dword back as word8, and also as text up to the first NUL.
NetBytes BuildModeSwitchConfirm(uint32_t mode, uint32_t startTime, uint32_t seed) {
    NetBytes m = Control(NET_MODE_SWITCH, mode);
    PutAt(m, 8, startTime);
    PutAt(m, 52, seed);
    return m;
}

// The text field covers +8 to the end of the 64-byte frame, so it holds at most 55 characters.
NetBytes BuildAck(uint32_t ackedType, const char* text) {
    NetBytes m = Control(NET_ACK, ackedType);
    PutText(m, 8, 56, text);
    return m;
}

NetBytes BuildModeSwitchAck(uint32_t mode, uint32_t localId) {
    char text[56];
    // The 56-byte buffer cuts the text to 55 characters, the same length the field holds.
    std::snprintf(text, sizeof text, "%d mode switch return from <%d>", int(mode), int(localId));
    return BuildAck(NET_MODE_SWITCH, text);
}

NetBytes BuildButtonAck(uint32_t value) {
    char text[56];
    std::snprintf(text, sizeof text, "received button %d pushed", int(value));
    return BuildAck(NET_BUTTON, text);
}

NetBytes BuildFileAck(uint32_t ackedType, const char* name) {
    char text[56];
    // A null name gives "File: " with nothing after it.
    std::snprintf(text, sizeof text, "File: %s", name ? name : "");
    return BuildAck(ackedType, text);
}

NetBytes BuildAllDoneAck() { return BuildAck(NET_ALL_DONE, "Sending all done confirmation\n"); }

NetBytes BuildPause(bool fromHost) {
    NetBytes m = Control(NET_PAUSE, 0);
    char text[56];
    std::snprintf(text, sizeof text, "Sending pause request from %s", fromHost ? "host" : "client");
    PutText(m, 8, 56, text);
    return m;
}

// Keeps only the part after the last backslash or slash, so "maps\a/b.arm" sends "b.arm". A path
// ending in a separator sends an empty name, which NetIsPlainFileName refuses on the receiving
// side. The field is kNetMaxFileName + 1 bytes, so the name keeps at most kNetMaxFileName
// characters.
NetBytes BuildFileOffer(uint32_t fileSize, const char* path) {
    NetBytes m = Control(NET_FILE_OFFER, fileSize);
    const char* base = path ? path : "";
    for (const char* p = base; *p; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    PutText(m, 8, kNetMaxFileName + 1, base);
    return m;
}

NetBytes BuildFileRefused() { return Control(NET_FILE_REFUSED, 0); }

NetBytes BuildButtonBattle(uint32_t battle) {
    NetBytes m = Control(NET_BUTTON, battle);
    char text[56];
    // The battle number is printed signed, so 0xFFFFFFFF reads "Button pressed: -1".
    std::snprintf(text, sizeof text, "Button pressed: %ld", long(int32_t(battle)));
    PutText(m, 8, 56, text);
    return m;
}

// Puts a dword at +8 instead of a text. The checker keeps a text only when that field holds a NUL,
// and word8 carries the value either way.
NetBytes BuildButtonPair(uint32_t value, uint32_t second) {
    NetBytes m = Control(NET_BUTTON, value);
    PutAt(m, 8, second);
    return m;
}

NetBytes BuildAllDone() {
    NetBytes m = Control(NET_ALL_DONE, 0);
    PutText(m, 8, 56, "all done from sender");
    return m;
}

NetBytes BuildPauseEnd() { return Control(NET_PAUSE_END, 0); }
NetBytes BuildOpponentLeft() { return Control(NET_OPPONENT_LEFT, 0); }

NetBytes BuildExchangeEnded() {
    NetBytes m = Control(NET_EXCHANGE_ENDED, 0);
    PutText(m, 8, 56, "army exchange ended");
    return m;
}

NetBytes BuildDeployWaitLeft(bool answer) {
    // The value is 0 or 1, the only values NetCheckControl accepts for this type.
    NetBytes m = Control(NET_DEPLOY_WAIT_LEFT, answer ? 1 : 0);
    PutText(m, 8, 56, answer ? "deployment wait left, heard" : "deployment wait left");
    return m;
}

NetBytes BuildOutOfSync(const char* text) {
    NetBytes m = Control(NET_OUT_OF_SYNC, 0);
    PutText(m, 8, 56, text);
    return m;
}

// Bytes above 0x7F pass the test, since c is unsigned char and only control bytes, DEL, slash,
// backslash and colon are refused.
bool NetIsPlainFileName(const std::string& name) {
    if (name.empty() || name.size() > kNetMaxFileName || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

bool NetCheckControl(const BYTE* bytes, size_t size, NetControlMessage& out, std::string& error) {
    // The size must be exactly 64. Type, value and the dword at +8 are read for every type before
    // the rules for that type run.
    if (!bytes || size != kNetControlSize)
        return Fail(error, "A control message of " + std::to_string(size) + " bytes (they are 64).");
    out = NetControlMessage();
    out.type = AfxGetLE32(bytes);
    out.value = AfxGetLE32(bytes + 4);
    out.word8 = AfxGetLE32(bytes + 8);
    switch (out.type) {
    case NET_MODE_SWITCH:
        // Mode 0 passes; only modes above kNetMaxMode are refused.
        if (out.value > kNetMaxMode) return Fail(error, "A mode switch to unknown mode " + std::to_string(out.value) + ".");
        out.seed = AfxGetLE32(bytes + 52);
        // The label is only informational, and the confirmation form holds
        // a time there: read up to its NUL or the field's end.
        out.text.assign(reinterpret_cast<const char*>(bytes + 8), strnlen(reinterpret_cast<const char*>(bytes + 8), 44));
        return true;
    case NET_ACK:
    case NET_PAUSE:
    case NET_ALL_DONE:
    case NET_OUT_OF_SYNC:
        // For these types, a text that does not end inside its 56-byte field is refused.
        if (!FieldText(bytes + 8, 56, out.text)) return Fail(error, "A control message's text has no end.");
        return true;
    case NET_FILE_OFFER:
        // No NUL in the kNetMaxFileName + 1 bytes means a name longer than kNetMaxFileName. After
        // that the name must be plain and the size must not exceed kNetMaxOfferedFile, checked in
        // that order.
        if (!FieldText(bytes + 8, kNetMaxFileName + 1, out.text))
            return Fail(error, "An offered file name longer than 55 characters.");
        if (!NetIsPlainFileName(out.text)) return Fail(error, "An offered file name that is not a plain name.");
        if (out.value > kNetMaxOfferedFile)
            return Fail(error, "An offered file of " + std::to_string(out.value) + " bytes (the limit is " +
                                   std::to_string(kNetMaxOfferedFile) + ").");
        return true;
    case NET_BUTTON:
        // Either a text or a second value: keep the text only when it ends.
        if (!FieldText(bytes + 8, 56, out.text)) out.text.clear();
        return true;
    case NET_EXCHANGE_ENDED:
        // It says one thing only: a value or a text without an end is not
        // that message.
        if (out.value != 0) return Fail(error, "An end of the army exchange with value " + std::to_string(out.value) + ".");
        if (!FieldText(bytes + 8, 56, out.text)) return Fail(error, "A control message's text has no end.");
        return true;
    case NET_DEPLOY_WAIT_LEFT:
        // Left, or its answer: nothing else.
        if (out.value > 1)
            return Fail(error, "A left wait of the deployment with value " + std::to_string(out.value) + ".");
        if (!FieldText(bytes + 8, 56, out.text)) return Fail(error, "A control message's text has no end.");
        return true;
    // Types with nothing to check beyond the size. Types 3, 4 and 5 have no NetMessageType name
    // but pass here as well.
    case NET_FILE_REFUSED:
    case NET_PAUSE_END:
    case NET_OPPONENT_LEFT:
    case 3:
    case 4:
    case 5:
        return true;
    default:
        // Tick, receipt, chunk, cursor and probe types end up here as well, because each has its
        // own checker and size.
        return Fail(error, "A control message of unknown type " + std::to_string(out.type) + ".");
    }
}

NetBytes BuildTickMessage(BYTE isTick, uint32_t randCallCount, uint32_t tick, const std::vector<NetOrderRecord>& records) {
    // The header plus one record per order. For example, with 52-byte records, two records give 36
    // + 104 = 140 bytes.
    const uint32_t size = kNetTickHeaderSize + uint32_t(records.size()) * NetOrderRecord::kBytes;
    NetBytes m(size, 0);
    PutAt(m, 0, isTick ? NET_TICK : NET_TICK_RECEIPT);
    // The size word always leaves with the resent bit clear; CNetSession::Send sets or clears that
    // bit only when it resends its kept copy.
    PutAt(m, 4, size & ~kNetResentBit);
    PutAt(m, 8, tick);
    PutAt(m, 12, randCallCount);
    char label[20];
    // The label field is +16 to +36 (20 bytes), so a label with a long tick number is cut to 19
    // characters.
    std::snprintf(label, sizeof label, isTick ? "Sending tick #%ld" : "Tick received %ld", long(int32_t(tick)));
    PutText(m, 16, 20, label);
    // Records follow the header in order, word by word, so the offset ends exactly at size.
    size_t offset = kNetTickHeaderSize;
    for (const NetOrderRecord& r : records) {
        for (uint32_t w : r.words) {
            PutAt(m, offset, w);
            offset += 4;
        }
    }
    return m;
}

bool NetCheckTickMessage(const BYTE* bytes, size_t size, NetTickMessage& out, std::string& error) {
    // The bounds come first, so the record count derived below can never exceed kNetMaxTickOrders.
    if (!bytes || size < kNetTickHeaderSize || size > kNetMaxMessage)
        return Fail(error, "A tick message of " + std::to_string(size) + " bytes.");
    // Everything past the header must be whole records.
    if ((size - kNetTickHeaderSize) % NetOrderRecord::kBytes != 0)
        return Fail(error, "A tick message whose orders are not whole (" + std::to_string(size) + " bytes).");
    out = NetTickMessage();
    out.type = AfxGetLE32(bytes);
    if (out.type != NET_TICK && out.type != NET_TICK_RECEIPT)
        return Fail(error, "A message of type " + std::to_string(out.type) + " where a tick was expected.");
    const uint32_t sizeWord = AfxGetLE32(bytes + 4);
    // The resent bit is reported, then masked off before the size word is compared with the real
    // size.
    out.resent = (sizeWord & kNetResentBit) != 0;
    if ((sizeWord & ~kNetResentBit) != size)
        return Fail(error, "A tick message that says it has " + std::to_string(sizeWord & ~kNetResentBit) +
                               " bytes but has " + std::to_string(size) + ".");
    out.tick = AfxGetLE32(bytes + 8);
    out.randCallCount = AfxGetLE32(bytes + 12);
    const size_t n = (size - kNetTickHeaderSize) / NetOrderRecord::kBytes;
    out.records.resize(n);
    for (size_t i = 0; i < n; ++i) {
        NetOrderRecord& r = out.records[i];
        const BYTE* p = bytes + kNetTickHeaderSize + i * NetOrderRecord::kBytes;
        for (int w = 0; w < NetOrderRecord::kWords; ++w) r.words[size_t(w)] = AfxGetLE32(p + 4 * w);
        if (r.Kind() != NetOrderRecord::kDivisionOrder && r.Kind() != NetOrderRecord::kArmyCommand)
            return Fail(error, "Order " + std::to_string(i) + " of tick " + std::to_string(out.tick) +
                                   " is of unknown kind " + std::to_string(r.Kind()) + ".");
        // The addition is unsigned, so a message for tick 0xFFFFFFFF expects its records to be due
        // at tick 0.
        if (r.Tick() != out.tick + 1)
            return Fail(error, "Order " + std::to_string(i) + " of tick " + std::to_string(out.tick) +
                                   " is due at tick " + std::to_string(r.Tick()) + ".");
    }
    return true;
}

NetBytes BuildFileChunk(uint32_t index, const BYTE* data, uint32_t count) {
    // Cutting count keeps the message at most 16 + 4096 bytes. A null data with a nonzero count
    // leaves the payload zero.
    if (count > kNetMaxChunkData) count = kNetMaxChunkData;
    NetBytes m(kNetChunkHeaderSize + count, 0);
    PutAt(m, 0, NET_FILE_CHUNK);
    PutAt(m, 4, index);
    PutAt(m, 8, count);
    // The slot at +12 always goes out as 0 and is never read back.
    PutAt(m, 12, 0);
    if (count && data) std::memcpy(m.data() + kNetChunkHeaderSize, data, count);
    return m;
}

bool NetCheckFileChunk(const BYTE* bytes, size_t size, NetFileChunk& out, std::string& error) {
    if (!bytes || size < kNetChunkHeaderSize || size > kNetChunkHeaderSize + kNetMaxChunkData)
        return Fail(error, "A file chunk of " + std::to_string(size) + " bytes.");
    if (AfxGetLE32(bytes) != NET_FILE_CHUNK) return Fail(error, "A message that is no file chunk.");
    out.index = AfxGetLE32(bytes + 4);
    out.count = AfxGetLE32(bytes + 8);
    // The count word must match the bytes actually present past the header, so data and count
    // always agree.
    if (out.count != size - kNetChunkHeaderSize)
        return Fail(error, "A file chunk that says it holds " + std::to_string(out.count) + " bytes but holds " +
                               std::to_string(size - kNetChunkHeaderSize) + ".");
    // data points into the caller's buffer and is not a copy, so it is valid only while that
    // buffer lives.
    out.data = bytes + kNetChunkHeaderSize;
    return true;
}

// Reuses the chunk type, with 144 at +8 and then 666 and 144 at +16 and +20;
// NetCheckGeneralSelection requires all four words. The slots are 8 bytes each from +36, general
// then value, so the fifteenth slot ends at +156, where sideChoice takes the last dword of the 160
// bytes.
NetBytes BuildGeneralSelection(const NetGeneralSelection& s) {
    NetBytes m(kNetSelectionSize, 0);
    PutAt(m, 0, NET_FILE_CHUNK);
    PutAt(m, 8, kNetSelectionPayload);
    PutAt(m, 16, NET_OUT_OF_SYNC);  // the block's payload type
    PutAt(m, 20, kNetSelectionPayload);
    PutAt(m, 24, uint32_t(s.seed));
    PutAt(m, 28, uint32_t(s.randCallCount));
    PutAt(m, 32, uint32_t(s.formation));
    for (size_t i = 0; i < kNetSelectionSlots; ++i) {
        PutAt(m, 36 + 8 * i, uint32_t(s.general[i]));
        PutAt(m, 40 + 8 * i, s.value[i]);
    }
    PutAt(m, 156, uint32_t(s.sideChoice));
    return m;
}

bool NetCheckGeneralSelection(const BYTE* bytes, size_t size, NetGeneralSelection& out, std::string& error) {
    if (!bytes || size != kNetSelectionSize)
        return Fail(error, "A general selection of " + std::to_string(size) + " bytes (it has 160).");
    if (AfxGetLE32(bytes) != NET_FILE_CHUNK || AfxGetLE32(bytes + 8) != kNetSelectionPayload ||
        AfxGetLE32(bytes + 16) != NET_OUT_OF_SYNC || AfxGetLE32(bytes + 20) != kNetSelectionPayload)
        return Fail(error, "A data block that is no general selection.");
    out.seed = int32_t(AfxGetLE32(bytes + 24));
    out.randCallCount = int32_t(AfxGetLE32(bytes + 28));
    out.formation = int32_t(AfxGetLE32(bytes + 32));
    for (size_t i = 0; i < kNetSelectionSlots; ++i) {
        out.general[i] = int32_t(AfxGetLE32(bytes + 36 + 8 * i));
        out.value[i] = AfxGetLE32(bytes + 40 + 8 * i);
        // General ids must be -1 (empty) or not negative, and an empty slot must carry value 0.
        if (out.general[i] < -1)
            return Fail(error, "Slot " + std::to_string(i) + " of the general selection names general " +
                                   std::to_string(out.general[i]) + ".");
        if (out.general[i] == -1 && out.value[i] != 0)
            return Fail(error, "Empty slot " + std::to_string(i) + " of the general selection carries a value.");
    }
    out.sideChoice = int32_t(AfxGetLE32(bytes + 156));
    // Only 0, 1 and 2 pass.
    if (out.sideChoice < 0 || out.sideChoice > 2)
        return Fail(error, "A general selection with side choice " + std::to_string(out.sideChoice) + ".");
    return true;
}

NetBytes BuildCursor(int32_t x, int32_t y, bool wideScreen) {
    NetBytes m(kNetCursorSize, 0);
    PutAt(m, 0, NET_CURSOR);
    PutAt(m, 4, uint32_t(x));
    PutAt(m, 8, uint32_t(y));
    // The screen flag at +12 is the last byte, which gives the 13-byte size.
    m[12] = wideScreen ? 1 : 0;
    return m;
}

bool NetCheckCursor(const BYTE* bytes, size_t size, NetCursor& out, std::string& error) {
    if (!bytes || size != kNetCursorSize) return Fail(error, "A cursor message of " + std::to_string(size) + " bytes.");
    if (AfxGetLE32(bytes) != NET_CURSOR) return Fail(error, "A message that is no cursor.");
    // The screen byte must be exactly 0 or 1.
    if (bytes[12] > 1) return Fail(error, "A cursor message whose screen byte is " + std::to_string(bytes[12]) + ".");
    out.x = int32_t(AfxGetLE32(bytes + 4));
    out.y = int32_t(AfxGetLE32(bytes + 8));
    out.wide = bytes[12] == 1;
    return true;
}

NetBytes BuildProbe() {
    // Zeros after the type. The checker accepts any size from 4 bytes to kNetMaxMessage, not only
    // this one.
    NetBytes m(kNetProbeSize, 0);
    PutAt(m, 0, NET_PROBE);
    return m;
}

bool NetCheckProbe(const BYTE* bytes, size_t size, std::string& error) {
    if (!bytes || size < 4 || size > kNetMaxMessage) return Fail(error, "A probe of " + std::to_string(size) + " bytes.");
    if (AfxGetLE32(bytes) != NET_PROBE) return Fail(error, "A message that is no probe.");
    return true;
}

// Elapsed time is rounded down to whole seconds: 4999 ms gives 4 seconds and a rate of 640, and
// anything under 1000 ms gives 2560.
int32_t NetProbeRate(DWORD elapsedMs) {
    const DWORD seconds = elapsedMs / 1000;
    return seconds == 0 ? 2560 : int32_t(2560 / seconds);
}
