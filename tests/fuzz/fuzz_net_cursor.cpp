// Reads arbitrary bytes as the other game's cursor message and as a probe.
#include <cstdint>

#include "net/NetMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NetCursor c;
    std::string error;
    NetCheckCursor(data, size, c, error);
    NetCheckProbe(data, size, error);
    return 0;
}
