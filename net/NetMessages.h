// The application messages two games exchange, byte for byte: builders that
// lay each one out and checkers that take one apart. Every integer is
// 32-bit little-endian; a control message is exactly 64 bytes, zero-filled,
// its texts NUL-terminated inside their fields. A checker trusts nothing:
// it is false, with the reason in `error`, for a message whose size, type,
// counts, texts or names are not what its layout allows, and nothing of
// such a message may be used. What only the receiver can judge (the tick
// that should come next, a division the army has, the bytes a file still
// lacks) is left to it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/OrderRecords.h"
#include "platform/afx/AfxTypes.h"

enum NetMessageType : uint32_t {
    NET_MODE_SWITCH = 1,
    NET_ACK = 2,
    NET_TICK = 6,
    NET_TICK_RECEIPT = 7,
    NET_FILE_CHUNK = 8,
    NET_PAUSE = 9,
    NET_FILE_OFFER = 10,
    NET_FILE_REFUSED = 11,
    NET_CURSOR = 12,
    NET_BUTTON = 13,
    NET_ALL_DONE = 14,
    NET_PROBE = 15,
    NET_PAUSE_END = 16,
    NET_OPPONENT_LEFT = 17,
    // The army exchange this game was in ended short of the deployment.
    NET_EXCHANGE_ENDED = 18,
    // The deployment: this game left its wait for the other's generals
    // (value 0), or heard that the other did (value 1, the answer).
    NET_DEPLOY_WAIT_LEFT = 19,
    NET_OUT_OF_SYNC = 666,
};

constexpr uint32_t kNetControlSize = 64;
constexpr uint32_t kNetTickHeaderSize = 36;
constexpr uint32_t kNetChunkHeaderSize = 16;
constexpr uint32_t kNetMaxChunkData = 4096;
constexpr uint32_t kNetCursorSize = 13;
constexpr uint32_t kNetProbeSize = 512;
constexpr uint32_t kNetSelectionSize = 160;
constexpr uint32_t kNetSelectionPayload = 144;
constexpr uint32_t kNetSelectionSlots = 15;
// The resent bit of a tick's or receipt's size word.
constexpr uint32_t kNetResentBit = 0x80000000u;
// The most orders one tick message may carry, and the largest message.
constexpr uint32_t kNetMaxTickOrders = 1000;
constexpr uint32_t kNetMaxMessage = kNetTickHeaderSize + kNetMaxTickOrders * NetOrderRecord::kBytes;
// The largest file a peer may offer (the army and scenario files are far
// smaller), and the longest offered name.
constexpr uint32_t kNetMaxOfferedFile = 16u << 20;
constexpr uint32_t kNetMaxFileName = 55;
// The highest game mode a mode switch may name.
constexpr uint32_t kNetMaxMode = 20;

using NetBytes = std::vector<BYTE>;

// ---- Control messages (64 bytes)

// Type 1: a label (at most 43 characters) and a seed (0 = none).
NetBytes BuildModeSwitch(uint32_t mode, const char* label, uint32_t seed);
// Type 1, the confirmation form: a start time in seconds at +8.
NetBytes BuildModeSwitchConfirm(uint32_t mode, uint32_t startTime, uint32_t seed);
// Type 2: the acknowledged type and an informational text (55 at most).
NetBytes BuildAck(uint32_t ackedType, const char* text);
// The acknowledgements the receivers send: of a mode switch ("%d mode
// switch return from <%d>" with the mode and the local player's id), of a
// pushed button ("received button %d pushed"), of a file offer (11 have
// it, 10 send it: "File: %s"), and of the all-done message.
NetBytes BuildModeSwitchAck(uint32_t mode, uint32_t localId);
NetBytes BuildButtonAck(uint32_t value);
NetBytes BuildFileAck(uint32_t ackedType, const char* name);
NetBytes BuildAllDoneAck();
// Type 9: "Sending pause request from host" or "... client".
NetBytes BuildPause(bool fromHost);
// Type 10: size and the base name of `path` (after the last '\' or '/'),
// cut to 55 characters.
NetBytes BuildFileOffer(uint32_t fileSize, const char* path);
NetBytes BuildFileRefused();
// Type 13 from the single-battle menu: the battle number and its text.
NetBytes BuildButtonBattle(uint32_t battle);
// Type 13 from the two-player input screen: the item and a second value.
NetBytes BuildButtonPair(uint32_t value, uint32_t second);
NetBytes BuildAllDone();
NetBytes BuildPauseEnd();
NetBytes BuildOpponentLeft();
// Type 18: "army exchange ended", nothing else (value 0).
NetBytes BuildExchangeEnded();
// Type 19: "deployment wait left" (value 0), or its answer "deployment
// wait left, heard" (value 1).
NetBytes BuildDeployWaitLeft(bool answer);
// Type 666: the reason, at most 55 characters.
NetBytes BuildOutOfSync(const char* text);

// A control message taken apart. `text` is the NUL-terminated text at +8
// for the types that carry one (mode switch labels, acknowledgements,
// pause, file offer, button text, all done, out of sync); `word8` is the
// dword at +8 (a confirmation's start time, a button's second value).
struct NetControlMessage {
    uint32_t type = 0;
    uint32_t value = 0;  // +4: mode, acknowledged type, file size, button value
    uint32_t word8 = 0;
    uint32_t seed = 0;   // +52 of a mode switch
    std::string text;
};
bool NetCheckControl(const BYTE* bytes, size_t size, NetControlMessage& out, std::string& error);

// ---- Ticks and receipts

// Type 6 (isTick) or 7: the tick, the sender's random-call count, the
// label "Sending tick #%ld" / "Tick received %ld" and the records in order.
NetBytes BuildTickMessage(BYTE isTick, uint32_t randCallCount, uint32_t tick,
                          const std::vector<NetOrderRecord>& records);
struct NetTickMessage {
    uint32_t type = 0;
    bool resent = false;
    uint32_t tick = 0;
    uint32_t randCallCount = 0;
    std::vector<NetOrderRecord> records;
};
// Whole-message check before anything is applied: size at least 36 and a
// multiple of 52 past the header, the size word equal to the size, every
// record of kind 3 or 4 and due at the message's tick + 1.
bool NetCheckTickMessage(const BYTE* bytes, size_t size, NetTickMessage& out, std::string& error);

// ---- File chunks and the general selection (both type 8)

// A chunk of `count` (at most 4096) bytes; the pointer slot is sent as 0.
NetBytes BuildFileChunk(uint32_t index, const BYTE* data, uint32_t count);
struct NetFileChunk {
    uint32_t index = 0;
    uint32_t count = 0;
    const BYTE* data = nullptr;  // into the checked bytes
};
bool NetCheckFileChunk(const BYTE* bytes, size_t size, NetFileChunk& out, std::string& error);

struct NetGeneralSelection {
    int32_t seed = -1;  // the host's calendar seconds, -1 from the client
    int32_t randCallCount = 0;
    int32_t formation = 0;
    std::array<int32_t, kNetSelectionSlots> general{};  // -1 = empty slot
    std::array<uint32_t, kNetSelectionSlots> value{};
    int32_t sideChoice = 0;
};
NetBytes BuildGeneralSelection(const NetGeneralSelection& selection);
// A 160-byte type 8 block of payload type 666 and size 144; general ids -1
// (empty) or not negative, empty slots with value 0, a side choice of 0..2.
// Whether an id names one of the peer's generals is the receiver's to judge.
bool NetCheckGeneralSelection(const BYTE* bytes, size_t size, NetGeneralSelection& out, std::string& error);

// ---- Cursor and probe

NetBytes BuildCursor(int32_t x, int32_t y, bool wideScreen);
struct NetCursor {
    int32_t x = 0;
    int32_t y = 0;
    bool wide = false;
};
bool NetCheckCursor(const BYTE* bytes, size_t size, NetCursor& out, std::string& error);

NetBytes BuildProbe();
// Any size from 4 bytes to the largest message, type 15.
bool NetCheckProbe(const BYTE* bytes, size_t size, std::string& error);
// The link rate the probes measure: 2560 over the seconds the five probes
// took, 2560 when no time could be measured.
int32_t NetProbeRate(DWORD elapsedMs);

// The type of any message of at least 4 bytes, else 0.
uint32_t NetMessageTypeOf(const BYTE* bytes, size_t size);
// Whether `name` is a plain file name a peer may offer: 1..55 characters,
// no folder separators, no "." or "..", no drive colon, no control bytes.
bool NetIsPlainFileName(const std::string& name);
