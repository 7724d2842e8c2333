/*
 * Groups staves into systems by first collecting the distinct line and piece pairs, then gathering
 * for each pair the matching staves voice by voice. A voice with no staff there simply adds
 * nothing.
 */
#include "convert/score_systems.h"

#include <algorithm>
#include <utility>

namespace stavix {

std::vector<ScoreSystem> ScoreSystems(const ScannedBody& body, const std::vector<std::size_t>& voice_order) {
  std::vector<std::pair<unsigned, unsigned>> lines;  // line, piece
  for (const ScannedStaff& staff : body.staves) {
    if (!staff.overlay) lines.emplace_back(staff.line, staff.piece);
  }
  // Pairs sort by line, then piece, so (2,0), (1,1), (1,0), (1,1) becomes (1,0), (1,1), (2,0).
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  std::vector<ScoreSystem> systems;
  for (const auto& [line, piece] : lines) {
    ScoreSystem& system = systems.emplace_back();
    for (const std::size_t voice : voice_order) {
      for (std::size_t k = 0; k < body.staves.size(); ++k) {
        const ScannedStaff& staff = body.staves[k];
        if (staff.overlay || staff.voice != voice || staff.line != line || staff.piece != piece) continue;
        system.staves.push_back(k);
        // Overlays carry no match of their own here; the run directly after a staff belongs to it.
        for (std::size_t o = k + 1; o < body.staves.size() && body.staves[o].overlay; ++o) system.staves.push_back(o);
      }
    }
  }
  return systems;
}

}  // namespace stavix
