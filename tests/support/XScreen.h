// What an X display shows, read straight from the server: the root
// window's pixels, without a program of its own (xwd) for each look, nor
// its dump to parse. A test that waits for a screen looks often, and on a
// busy two-core machine a process and a 3 MB pipe per look add up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The root window of `display` (":N") as 0x00RRGGBB pixels, row after row;
// false, with nothing set, when the display cannot be read.
bool ReadXScreen(const std::string& display, int& width, int& height, std::vector<uint32_t>& pixels);

// Whether the X server of `display` takes a client now.
bool XDisplayOpens(const std::string& display);
