/*
 * Keeps a running time since the bar line, which callers read through PieceStart before PassTime
 * moves it on, so that NotePieces can split a length at the beats.
 */
#include "scan/bar_time.h"

namespace stavix {

void StartBar(ScanState& scan) { scan.bar_time = Fraction{}; }

void TakeMeter(ScanState& scan, Meter meter) {
  scan.beat = BeatOf(meter);
  scan.meter_upper = meter.lower == kCommonTime || meter.lower == kCutTime ? 0 : meter.upper;
  scan.bar_length = BarLength(meter);
}

Fraction BarLength(Meter meter) {
  const bool numbers = meter.lower != kNoMeter && meter.lower != kCommonTime && meter.lower != kCutTime;
  // 6/8 gives 3/4; a meter Reduced yields no fraction for counts as a whole note.
  return (numbers ? Reduced(meter.upper, meter.lower) : std::nullopt).value_or(Fraction{1, 1});
}

void StartTuplet(StaffModes& modes, const TupletWriting& tuplet, std::uint8_t meter_upper) {
  modes.tuplet_left = tuplet.r > 0 ? tuplet.r : tuplet.p;
  modes.tuplet_ratio = TupletRatio(tuplet.p, tuplet.q, meter_upper);
}

std::optional<Fraction> PieceStart(const ScanState& scan, const StaffModes& modes) {
  if (modes.tuplet_left > 0) return std::nullopt;
  return scan.bar_time;
}

void PassTime(ScanState& scan, StaffModes& modes, Fraction written) {
  std::optional<Fraction> sounding = written;
  if (modes.tuplet_left > 0) {
    // At a ratio of 2/3 a written 1/8 passes as 1/12, so three of them fill 1/4.
    sounding = Product(written, modes.tuplet_ratio);
    --modes.tuplet_left;
  }
  if (scan.bar_time && sounding) {
    scan.bar_time = Sum(*scan.bar_time, *sounding);
  } else {
    // Once unknown, the time stays so for the notes that follow, until StartBar sets it again.
    scan.bar_time.reset();
  }
}

std::vector<Fraction> NotePieces(const ScanState& scan, Fraction length, std::optional<Fraction> start) {
  if (!NeedsTiedNotes(length)) return {length};
  return TiedPieces(length, start, scan.beat);
}

}  // namespace stavix
