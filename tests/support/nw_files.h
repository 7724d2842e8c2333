// NW files made by hand, holding what only a foreign or hostile file holds.
#pragma once

#include <cstdint>
#include <vector>

namespace stavix::testing {

// A file of `staves` staves whose baselines are all `baseline`, each with
// `heads` quarter-note heads at height `y`, one column each.
std::vector<std::uint8_t> FileOfFarNotes(unsigned staves, unsigned heads, std::uint16_t baseline, std::int16_t y);

}  // namespace stavix::testing
