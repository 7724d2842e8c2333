/*
 * Keeps the open slurs as a stack with the innermost last, and places a curve when one closes.
 * OpenSlurs pushes onto the stack in the staff modes and CloseSlurs pops from it. Between staves
 * the stack passes through the scan state: CarrySlursOver saves it when a staff ends, and
 * TakeCarriedSlurs loads it for the next one, before that staff opens slurs of its own.
 */
#include "scan/slurs.h"

#include <algorithm>

#include "core/staff_draft.h"
#include "notes/curves.h"

namespace stavix {

namespace {

// A slur carried over a staff's end comes in from this far before the
// staff's first note.
constexpr int kCarriedSlurEntry = 20;

// When the array is full, the rotation brings the oldest slur to the end, where the new one
// overwrites it; the others keep their order.
void Push(std::array<OpenSlur, kMaxOpenSlurs>& slurs, std::uint8_t& count, const OpenSlur& slur) {
  if (count == slurs.size()) {
    std::rotate(slurs.begin(), slurs.begin() + 1, slurs.end());
    --count;
  }
  slurs[count++] = slur;
}

}  // namespace

unsigned SlurOpenings(const Text& prefix) {
  unsigned opens = 0;
  for (char c : prefix.view()) {
    // A digit anywhere cancels the whole count: "((" opens 2 slurs, "((3" none.
    if (IsDigit(c)) return 0;
    if (c == '(') ++opens;
  }
  return opens;
}

// With the digits gone, SlurOpenings counts every '(' that is left.
void KeepSlurOpenings(Text& prefix) {
  Text kept;
  for (char c : prefix.view()) {
    if (c == '(') kept.Append(c);
  }
  prefix = kept;
}

void OpenSlurs(StaffModes& modes, unsigned start, int bend, unsigned count) {
  for (unsigned k = 0; k < count; ++k) Push(modes.open_slurs, modes.open_slur_count, {start, bend, false});
}

void CloseSlurs(ConversionState& state, StaffModes& modes, SlurEnd end, unsigned count, unsigned& counter) {
  // A ')' with no slur open places nothing.
  for (; count > 0 && modes.open_slur_count > 0; --count) {
    const OpenSlur slur = modes.open_slurs[--modes.open_slur_count];
    const unsigned at = slur.bend < 0 ? end.high : end.low;
    // The start of a carried slur is an object of the staff before, so it is not looked up in this
    // draft. The curve begins at the height of its end note instead, 20 before the music: at x 80
    // if that starts at 100.
    if (slur.from_staff_before) {
      const CurveEnd entry{static_cast<std::uint16_t>(state.scan.music_start_x - kCarriedSlurEntry),
                           ObjectY(state.draft, at)};
      // PlaceCurve moves the counter on, so the index of the curve's first object is kept for the
      // flag.
      const unsigned first = counter;
      PlaceCurve(state.draft, entry, CurveEndAt(state.draft, at), slur.bend, counter);
      SetFixedFlag(state.draft, first);  // it stays at the staff's start as the staff is stretched
      Push(state.scan.slurs_closed_from_staff_before, state.scan.slurs_closed_from_staff_before_count, slur);
    } else {
      PlaceCurve(state.draft, CurveEndAt(state.draft, slur.start), CurveEndAt(state.draft, at), slur.bend, counter);
    }
  }
}

void CarrySlursOver(ScanState& scan, const StaffModes& modes) {
  scan.carried_slur_count = 0;
  for (std::uint8_t k = 0; k < modes.open_slur_count; ++k) {
    OpenSlur slur = modes.open_slurs[k];
    if (slur.from_staff_before) continue;
    slur.from_staff_before = true;
    scan.carried_slurs[scan.carried_slur_count++] = slur;
  }
}

// Replaces whatever the modes held, so it must run before the staff's first OpenSlurs.
void TakeCarriedSlurs(const ScanState& scan, StaffModes& modes) {
  modes.open_slurs = scan.carried_slurs;
  modes.open_slur_count = scan.carried_slur_count;
}

}  // namespace stavix
