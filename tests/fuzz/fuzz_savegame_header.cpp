// Reads arbitrary bytes as the header the load dialog and the options' save
// page show of a saved game (year, stage and time of saving), and describes
// it as they do.
#include <cstdint>

#include "platform/afx/Afx.h"
#include "world/SaveGameInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMemFile file(data, size);
    CSaveGameInfo header;
    if (header.Read(file) && !header.IsEmpty()) (void)header.Describe().GetLength();
    return 0;
}
