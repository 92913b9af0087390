// Decodes arbitrary bytes as a JPEG picture.
#include <cstdint>
#include <string>

#include "platform/jpeg/Jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JpegImage image;
    std::string error;
    if (JpegDecode(data, size, image, error)) {
        // Reading the last byte that stride times height claims lets the sanitizer catch decoded
        // rows shorter than the picture they describe.
        volatile uint8_t sink = image.rows[(size_t)image.stride * image.height - 1];
        (void)sink;
    }
    return 0;
}
