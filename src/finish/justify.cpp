#include "finish/justify.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace stavix {

namespace {

// A last staff that ends before three quarters of the right edge is not stretched.
constexpr double kShortestStretchedX = page::kJustifiedRightEdge * 0.75;

// The bars of music on the staff: the runs of notes and rests between its bar lines.
unsigned BarsOfMusic(const StaffDraft& draft, unsigned count) {
  unsigned bars = 0;
  bool in_bar = false;
  for (unsigned j = 1; j <= std::min(count, kMaxObjects); ++j) {
    const std::uint8_t object_kind = ObjectKind(draft, j);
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

GraceRoom GraceRoomOf(const StaffDraft& draft, unsigned first, unsigned count, int x0) {
  GraceRoom room;
  for (unsigned j = first; j <= std::min(count, kMaxObjects); ++j) {
    const bool grace = ObjectAt(draft, j).IsGraceNote();
    if (grace && !SideAt(draft, j).fixed && SignedX(draft, j) >= x0) room.starts.push_back(SignedX(draft, j));
  }
  std::sort(room.starts.begin(), room.starts.end());
  room.starts.erase(std::unique(room.starts.begin(), room.starts.end()), room.starts.end());
  return room;
}

}  // namespace

void MoveMusicObjects(StaffDraft& draft, unsigned first, unsigned count, bool marks_with_notes,
                      const std::function<long long(int)>& to) {
  std::array<long long, kMaxObjects + 1> shift{};  // how far each object has moved
  for (unsigned j = first; j <= count; ++j) {
    if (SideAt(draft, j).fixed) continue;
    NwObject* object = MutableObjectAt(draft, j);
    if (object == nullptr) continue;
    const int x = object->signed_x();
    const unsigned with = SideAt(draft, j).moves_with;
    if (marks_with_notes && with != 0 && with < j) {
      object->x = static_cast<std::uint16_t>((x + shift[with]) & 0xFFFF);
      shift[j] = shift[with];
      continue;
    }
    const long long moved = to(x);
    shift[j] = moved - x;
    if (NwLine* line = object->As<NwLine>()) {
      const long long end = to(x + line->dx);
      line->dx = static_cast<std::int16_t>((end - moved) & 0xFFFF);
    }
    object->x = static_cast<std::uint16_t>(moved & 0xFFFF);
  }
}

bool KeepsNaturalSpacing(const StaffDraft& draft, bool last, unsigned count) {
  return (last && SignedX(draft, count) < kShortestStretchedX) || BarsOfMusic(draft, count) <= 1;
}

void JustifyStaff(StaffDraft& draft, bool last, unsigned first, unsigned count) {
  if (KeepsNaturalSpacing(draft, last, count)) return;
  const int x0 = SignedX(draft, first);
  const int width = page::kJustifiedRightEdge - x0;
  int span = SignedX(draft, count) - x0;
  if (span == 0) span = 1;
  const GraceRoom graces = GraceRoomOf(draft, first, count, x0);
  const int grace_total = graces.Before(x0 + span);
  const bool keep_graces = grace_total > 0 && span - grace_total > 0 && width - grace_total > 0;
  auto stretch = [&](int x) {
    if (!keep_graces) return x0 + static_cast<long long>(std::trunc(width * (static_cast<double>(x - x0) / span)));
    // The room of the grace notes before x keeps its width; the rest of the
    // staff is spread over what is left of the line.
    const int kept = graces.Before(x);
    return x0 + kept +
           static_cast<long long>(
               std::trunc((width - grace_total) * (static_cast<double>(x - x0 - kept) / (span - grace_total))));
  };
  // On a staff stretched wider, one drawn with an object before it (a mark
  // with its note) moves as that object does; a staff pressed together
  // presses them too, to keep them off the music after.
  MoveMusicObjects(draft, first, count, width >= span, stretch);
  const unsigned final_object = LastMusicObject(draft, count);
  if (const NwBarLine* bar = FieldsAt<NwBarLine>(draft, final_object);
      bar != nullptr && bar->style == bar_style::kSingle) {
    SetObjectX(draft, final_object, page::kFinalSingleBarX);
  }
}

void ShortenStaff(StaffDraft& draft, bool last_staff, unsigned count) {
  if (!KeepsNaturalSpacing(draft, last_staff, count)) return;
  // A text the music carries after its last note or bar line is placed
  // within the staff's end later; the staff ends after the music.
  unsigned last = count;
  while (last > 1 && (SideAt(draft, last).text_place != text_place::kNone || SideAt(draft, last).run_to_staff_end)) {
    --last;
  }
  const int x = SignedX(draft, last);
  if (x < page::kShortStaffLimit) draft.end_x = static_cast<std::uint16_t>((x + page::kShortStaffEndGap) & 0xFFFF);
}

}  // namespace stavix
