// The world's shores as the kit's maps draw them: read once from the GSHHG
// coastline data that Debian ships (the "gmt-gshhg" packages), the shores of
// the Japanese islands and their lakes as closed rings of longitude and
// latitude. The data is fixed, so every run draws the same coasts.
#pragma once

#include <vector>

namespace kit {

struct LonLat {
    double lon, lat;
};

// One closed shore: level 1 a coast (land inside), 2 a lake inside land.
struct Shore {
    int level = 1;
    std::vector<LonLat> points;
    double west = 0, east = 0, south = 0, north = 0;  // its bounds
};

// Every closed shore of the islands between 125 and 150 east and 25 and 50
// north (Japan whole, Korea and the mainland left out: they run out of the
// box), at the intermediate resolution, in the data's order. Throws std::runtime_error when the coast data cannot be
// read; the first call reads the file, later calls reuse it.
const std::vector<Shore>& JapanShores();

}  // namespace kit
