// Keeps what a headless run shows for a person to look at: when the
// environment names a folder in VELMOR_SHOTS, the logical screen is written
// there as NAME.ppm (binary, 8 bits a channel). Without it nothing is
// written, so the tests that call it stay silent in a plain run.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/win/Display.h"

inline void KeepScreenShot(const CPixelSurface& screen, const std::string& name) {
    const char* folder = std::getenv("VELMOR_SHOTS");
    if (!folder || !*folder) return;
    std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << screen.GetWidth() << ' ' << screen.GetHeight() << "\n255\n";
    for (int y = 0; y < screen.GetHeight(); ++y) {
        const uint32_t* row = screen.GetRow(y);
        for (int x = 0; x < screen.GetWidth(); ++x) {
            char rgb[3] = {char(row[x] >> 16), char(row[x] >> 8), char(row[x])};
            out.write(rgb, 3);
        }
    }
}
