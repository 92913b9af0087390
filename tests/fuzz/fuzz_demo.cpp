// Reads arbitrary bytes as a demo file, as playback and the demo list do.
#include <cstdint>

#include "net/DemoFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CString description;
    ReadDemoDescription(data, size, description);
    CDemoFile demo;
    CString error;
    if (ParseDemo(data, size, demo, error)) {
        if (demo.setup.scenario.size() > size) __builtin_trap();
        for (const CDemoRecord& r : demo.records)
            if (r.kind == CDemoRecord::Chat && (r.text.GetLength() > 4097 || r.text.IsEmpty())) __builtin_trap();
    }
    return 0;
}
