// NW files made by hand, holding what only a foreign or hostile file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/nw_page.h"

namespace stavix::testing {

// A file of `staves` staves whose baselines are all `baseline`, each with
// `heads` quarter-note heads at height `y`, one column each.
std::vector<std::uint8_t> FileOfFarNotes(unsigned staves, unsigned heads, std::uint16_t baseline, std::int16_t y);

// Reads the file again once for each of its objects and each of a few
// extreme byte values, that object's index and parameter bytes holding the
// value, and calls `read` with the page (staff and object from 0). The test
// fails where such a file does not read as an NW file.
void ForEachObjectWithAnyBytes(
    const std::vector<std::uint8_t>& bytes,
    const std::function<void(const NwFile&, std::size_t staff, std::size_t object, std::uint8_t value)>& read);

}  // namespace stavix::testing
