// Reads arbitrary bytes as a demo file, as playback and the demo list do:
// both readers give one reason, and the list's rows of it fit their width.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "net/DemoFile.h"
#include "net/DemoList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CString description;
    ReadDemoDescription(data, size, description);
    // The list's rows made of it, at every width a row may have: none is
    // longer than its row. A third row, the kit's, is of a file named after
    // the description, whose long name is cut to tell it from the others.
    std::vector<CDemoEntry> list(3);
    list[0].description = description;
    list[0].file = "demo00.dat";
    list[1].description.Format("Damaged: demo01.dat (%s)", description.GetString());
    list[1].damage = description.IsEmpty() ? CString("empty") : description;
    list[1].file = "demo01.dat";
    list[2].description = description;
    list[2].file = "demo" + description.Left(80) + ".dat";
    list[2].shipped = true;
    for (int letters : {0, 1, 3, 5, 8, 20, 51})
        for (size_t twins = 0; twins < 2; ++twins) {
            if (twins) list[1].description = list[0].description;
            LabelDemoEntries(list, letters);
            for (const CDemoEntry& e : list)
                if (letters > 0 && e.label.GetLength() > letters) __builtin_trap();
        }
    CDemoFile demo;
    CString error;
    const bool parsed = ParseDemo(data, size, demo, error);
    // The list reads the set-up from the file, passing over the scenario:
    // it says what the whole file's reader says.
    if (size > 0) {
        if (std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb")) {
            CString head;
            const CString why = CheckDemoSetup(file, size, head);
            std::fclose(file);
            if (why != error || (parsed && head != demo.description)) __builtin_trap();
        }
    }
    if (parsed) {
        if (demo.setup.scenario.size() > size) __builtin_trap();
        for (const CDemoRecord& r : demo.records)
            if (r.kind == CDemoRecord::Chat && (r.text.GetLength() > 4097 || r.text.IsEmpty())) __builtin_trap();
    }
    return 0;
}
