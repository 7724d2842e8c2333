#include "finish/justify.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/object_record.h"

namespace stavix {

namespace {

// A last staff that ends before three quarters of the right edge is not stretched.
constexpr double kShortestStretchedX = page::kJustifiedRightEdge * 0.75;

int SignedX(const ConversionState& state, unsigned index) { return static_cast<std::int16_t>(ObjectX(state, index)); }

// The bars of music on the staff: the runs of notes and rests between its bar lines.
unsigned BarsOfMusic(const ConversionState& state, unsigned count) {
  unsigned bars = 0;
  bool in_bar = false;
  for (unsigned j = 1; j <= std::min(count, kMaxObjects); ++j) {
    const std::uint8_t object_kind = ObjectKind(state, j);
    if (object_kind == kind::kNote) {
      in_bar = true;
    } else if (object_kind == kind::kBarLine && in_bar) {
      ++bars;
      in_bar = false;
    }
  }
  return bars + (in_bar ? 1 : 0);
}

// The room the staff's grace notes take from the x they were scanned at:
// each stands at its own x and the next one follows it by the grace step.
struct GraceRoom {
  std::vector<int> starts;  // sorted, each once

  // How much of the staff before x, from the first music object on, is grace note room.
  int Before(int x) const {
    int room = 0;
    for (int start : starts) room += std::clamp(x - start, 0, page::kGraceStep);
    return room;
  }
};

GraceRoom GraceRoomOf(const ConversionState& state, unsigned first, unsigned count, int x0) {
  GraceRoom room;
  for (unsigned j = first; j <= std::min(count, kMaxObjects); ++j) {
    const bool grace = ObjectKind(state, j) == kind::kNote &&
                       ObjectByte(state, j, offset::kGlyph) == glyph::kNoteHead &&
                       ObjectByte(state, j, offset::kGraceFlag) == 1;
    if (grace && !SideAt(state, j).fixed && SignedX(state, j) >= x0) room.starts.push_back(SignedX(state, j));
  }
  std::sort(room.starts.begin(), room.starts.end());
  room.starts.erase(std::unique(room.starts.begin(), room.starts.end()), room.starts.end());
  return room;
}

}  // namespace

bool KeepsNaturalSpacing(const ConversionState& state, unsigned count) {
  return (IsLastStaff(state) && SignedX(state, count) < kShortestStretchedX) || BarsOfMusic(state, count) <= 1;
}

void JustifyStaff(ConversionState& state, unsigned first, unsigned count) {
  if (KeepsNaturalSpacing(state, count)) return;
  const int x0 = SignedX(state, first);
  const int width = page::kJustifiedRightEdge - x0;
  int span = SignedX(state, count) - x0;
  if (span == 0) span = 1;
  const GraceRoom graces = GraceRoomOf(state, first, count, x0);
  const int grace_total = graces.Before(x0 + span);
  const bool keep_graces = grace_total > 0 && span - grace_total > 0 && width - grace_total > 0;
  auto stretch = [&](int x) {
    if (!keep_graces) return x0 + static_cast<long long>(std::trunc(width * (static_cast<double>(x - x0) / span)));
    // The room of the grace notes before x keeps its width; the rest of the
    // staff is spread over what is left of the line.
    const int kept = graces.Before(x);
    return x0 + kept +
           static_cast<long long>(std::trunc((width - grace_total) *
                                             (static_cast<double>(x - x0 - kept) / (span - grace_total))));
  };
  for (unsigned j = first; j <= count; ++j) {
    if (SideAt(state, j).fixed) continue;
    ObjectRecord* record = MutableObjectAt(state, j);
    if (record == nullptr) continue;
    const int x = static_cast<std::int16_t>(ReadWord(*record, offset::kX));
    const long long moved = stretch(x);
    if ((*record)[offset::kKind] == kind::kLine) {
      const int length = static_cast<std::int16_t>(ReadWord(*record, offset::kDx));
      const long long end = stretch(x + length);
      WriteWord(*record, offset::kDx, static_cast<int>((end - moved) & 0xFFFF));
    }
    WriteWord(*record, offset::kX, static_cast<int>(moved & 0xFFFF));
  }
  if (ObjectKind(state, count) == kind::kBarLine && ObjectByte(state, count, offset::kBarStyle) == bar_style::kSingle) {
    SetObjectX(state, count, page::kFinalSingleBarX);
  }
}

void ShortenStaff(ConversionState& state, unsigned count) {
  if (!KeepsNaturalSpacing(state, count)) return;
  // A text the music carries after its last note or bar line is placed
  // within the staff's end later; the staff ends after the music.
  unsigned last = count;
  while (last > 1 && SideAt(state, last).text_place != text_place::kNone) --last;
  const int x = SignedX(state, last);
  if (x < page::kShortStaffLimit) {
    WriteWord(StaffRecordOf(state, state.scan.current_staff), staff_offset::kEndX, (x + 2) & 0xFFFF);
  }
}

}  // namespace stavix
