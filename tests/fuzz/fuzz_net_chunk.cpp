// Reads arbitrary bytes as a file chunk from the other game and copies what
// the check lets through, as the receiver writes it.
#include <cstdint>
#include <vector>

#include "net/NetMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NetFileChunk c;
    std::string error;
    if (NetCheckFileChunk(data, size, c, error)) {
        std::vector<uint8_t> copy(c.data, c.data + c.count);
        (void)copy;
    }
    return 0;
}
