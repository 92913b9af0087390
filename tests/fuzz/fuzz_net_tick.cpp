// Reads arbitrary bytes as a tick message or receipt from the other game.
#include <cstdint>

#include "net/NetMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NetTickMessage m;
    std::string error;
    if (NetCheckTickMessage(data, size, m, error)) {
        for (const NetOrderRecord& r : m.records)
            if (r.Tick() != m.tick + 1) __builtin_trap();
    }
    return 0;
}
