/*
 * Works out which accidental to draw by comparing two records of the bar: what the tune has
 * written, by pitch, and what the page shows, by staff position. Where a record is silent, its
 * key's alteration counts. The resets at the end clear one or both.
 */
#include "scan/accidentals.h"

namespace stavix {

namespace {

const std::int8_t* Find(const BarAccidentals& bar, int step) {
  for (std::size_t k = bar.count; k-- > 0;) {
    if (bar.held[k].step == step) return &bar.held[k].alteration;
  }
  return nullptr;
}

void Hold(BarAccidentals& bar, int step, std::int8_t alteration) {
  for (std::size_t k = 0; k < bar.count; ++k) {
    if (bar.held[k].step == step) {
      bar.held[k].alteration = alteration;
      return;
    }
  }
  if (bar.count < bar.held.size()) bar.held[bar.count++] = {step, alteration};
}

// The letter of a treble staff position, C = 0.
std::size_t Letter(int position) { return static_cast<std::size_t>(((position + 6) % 7 + 7) % 7); }

}  // namespace

std::optional<std::int8_t> AccidentalToDraw(ScanState& scan, int pitch, int position,
                                            std::optional<std::int8_t> written) {
  if (written) {
    Hold(scan.written_in_bar, pitch, *written);
    Hold(scan.shown_in_bar, position, *written);
    return written;
  }
  const std::int8_t* in_tune = Find(scan.written_in_bar, pitch);
  const std::int8_t* on_page = Find(scan.shown_in_bar, position);
  const std::int8_t plays = in_tune != nullptr ? *in_tune : scan.key_alterations[Letter(pitch)];
  const std::int8_t shows = on_page != nullptr ? *on_page : scan.shown_alterations[Letter(pitch)];
  // If the tune's key sharpens F and the shown one doesn't, the first F returns 1; once held, the
  // next there returns nothing.
  if (plays == shows) return std::nullopt;
  Hold(scan.shown_in_bar, position, plays);
  return plays;
}

void EndBarAccidentals(ScanState& scan) {
  scan.written_in_bar.count = 0;
  scan.shown_in_bar.count = 0;
}

// The tune's accidentals last into the new staff, which shows none yet, so they are drawn again.
void StartStaffAccidentals(ScanState& scan) { scan.shown_in_bar.count = 0; }

// Signs on the page still stand, so a later natural can need drawing.
void EndWrittenBar(ScanState& scan) { scan.written_in_bar.count = 0; }

}  // namespace stavix
