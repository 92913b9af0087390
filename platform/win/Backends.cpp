// Chooses the back end for a real run.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/Display.h"
#include "platform/win/HeadlessDisplay.h"
#include "platform/win/SdlDisplay.h"

std::unique_ptr<CDisplayBackend> AfxCreateDefaultBackend() {
    const char* headless = std::getenv("VELMOR_HEADLESS");
    if (headless && std::strcmp(headless, "1") == 0) {
        auto display = std::make_unique<CHeadlessDisplay>();
        // Driven from outside, the program lives in the test's time.
        const char* control = std::getenv("VELMOR_CONTROL");
        if (control && *control) display->SetRealTime();
        return display;
    }
    CString error;
    std::unique_ptr<CSdlDisplay> sdl = CSdlDisplay::Open(error);
    if (!sdl) {
        std::fprintf(stderr, "ERROR: no display could be opened (%s).\n", (const char*)error);
        return nullptr;
    }
    return sdl;
}
