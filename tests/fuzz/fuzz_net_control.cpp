// Reads arbitrary bytes as a 64-byte control message from the other game.
#include <cstdint>

#include "net/NetMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NetControlMessage m;
    std::string error;
    if (!NetCheckControl(data, size, m, error)) return 0;
    if (m.type == NET_FILE_OFFER && !NetIsPlainFileName(m.text)) __builtin_trap();  // a checked offer never names a path
    if (m.type == NET_EXCHANGE_ENDED && m.value != 0) __builtin_trap();  // the end of an exchange carries nothing
    if (m.type == NET_DEPLOY_WAIT_LEFT && m.value > 1) __builtin_trap();  // left, or heard: nothing else
    return 0;
}
