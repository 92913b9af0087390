// Reads arbitrary bytes as the other game's general selection block.
#include <cstdint>

#include "net/NetMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NetGeneralSelection s;
    std::string error;
    NetCheckGeneralSelection(data, size, s, error);
    return 0;
}
