// The campaign's world as the kit writes it to "Default.STE", for the
// kit's other world files that start from it.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> DefaultWorldBytes();

// The tournament's world "Single Campaign Default.STE": the campaign's, with
// the figures of a tournament that can be won and lost.
std::vector<uint8_t> TournamentWorldBytes();
