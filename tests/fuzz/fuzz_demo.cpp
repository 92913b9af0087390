// Reads arbitrary bytes as a demo file, as playback and the demo list do.
#include <cstdint>
#include <vector>

#include "net/DemoFile.h"
#include "net/DemoList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CString description;
    ReadDemoDescription(data, size, description);
    // The list's rows made of it, at every width a row may have: none is
    // longer than its row.
    std::vector<CDemoEntry> list(2);
    list[0].description = description;
    list[0].file = "demo00.dat";
    list[1].description.Format("Damaged: demo01.dat (%s)", description.GetString());
    list[1].damage = description.IsEmpty() ? CString("empty") : description;
    list[1].file = "demo01.dat";
    for (int letters : {0, 1, 3, 5, 8, 20, 51})
        for (size_t twins = 0; twins < 2; ++twins) {
            if (twins) list[1].description = list[0].description;
            LabelDemoEntries(list, letters);
            for (const CDemoEntry& e : list)
                if (letters > 0 && e.label.GetLength() > letters) __builtin_trap();
        }
    CDemoFile demo;
    CString error;
    if (ParseDemo(data, size, demo, error)) {
        if (demo.setup.scenario.size() > size) __builtin_trap();
        for (const CDemoRecord& r : demo.records)
            if (r.kind == CDemoRecord::Chat && (r.text.GetLength() > 4097 || r.text.IsEmpty())) __builtin_trap();
    }
    return 0;
}
