// A tune of several voices set as a score: the staves of the voices on the
// same line of music stand one under the other as a system.
#pragma once

#include <cstddef>
#include <vector>

#include "convert/scanned_body.h"

namespace stavix {

// The staves of one system, top to bottom, as indexes into the body's
// staves: the staff of each voice in the order given, each followed by the
// staves of its overlays.
struct ScoreSystem {
  std::vector<std::size_t> staves;
};

// The systems of the body, line after line (a line broken onto several
// staves makes as many systems), their staves in `voice_order`.
std::vector<ScoreSystem> ScoreSystems(const ScannedBody& body, const std::vector<std::size_t>& voice_order);

}  // namespace stavix
