/*
 * Searches, edits and copies out the draft of one staff, whose objects and side records share
 * indexes from 1. Changes go through MutableObjectAt and MutableSideAt, which raise `used`, so
 * ResetDraft clears just that many entries. A draft is filled, read out by TakeStaff or
 * FirstObjects and FirstSides, then reset; LoadDraft does its own reset first.
 */
#include "core/staff_draft.h"

#include <algorithm>

namespace stavix {

void SetObjectX(StaffDraft& draft, unsigned index, int x) {
  if (NwObject* object = MutableObjectAt(draft, index)) object->x = static_cast<std::uint16_t>(x & 0xFFFF);
}

void SetFixedFlag(StaffDraft& draft, unsigned index) {
  if (SideRecord* side = MutableSideAt(draft, index)) side->fixed = 1;
}

unsigned FirstMusicObject(const StaffDraft& draft, unsigned count) {
  // When everything after the clef is fixed, the result is one past `count`.
  unsigned first = kFirstIndexAfterClef;
  while (first <= count && SideAt(draft, first).fixed) ++first;
  return first;
}

unsigned LastMusicObject(const StaffDraft& draft, unsigned count) {
  // Stops at index 1 even if that object is flagged; a count of 0 comes back as 0.
  unsigned last = count;
  while (last > 1 && SideAt(draft, last).run_to_staff_end) --last;
  return last;
}

unsigned PreviousNote(const StaffDraft& draft, unsigned index) {
  if (index <= 1) return 0;
  // Capping at `used` keeps k inside the array, and an empty draft skips the loop.
  for (unsigned k = std::min(index - 1, draft.used); k >= 1; --k) {
    if (draft.sides[k].note) return k;
  }
  return 0;
}

unsigned NextNote(const StaffDraft& draft, unsigned index, unsigned count) {
  const unsigned last = std::min(count, draft.used);
  for (unsigned k = index + 1; k <= last; ++k) {
    if (draft.sides[k].note) return k;
  }
  return 0;
}

void EndBeamBefore(StaffDraft& draft, unsigned index) {
  // With no earlier note the index is 0, for which MutableSideAt gives nullptr, so nothing
  // changes.
  SideRecord* side = MutableSideAt(draft, PreviousNote(draft, index));
  if (side != nullptr && side->beam_state == BeamState::kGoesOn) side->beam_state = BeamState::kEnds;
}

void ResetDraft(StaffDraft& draft) {
  std::fill_n(draft.objects.begin() + 1, draft.used, NwObject{});
  std::fill_n(draft.sides.begin() + 1, draft.used, SideRecord{});
  draft.used = 0;
  draft.end_x = page::kStaffEndX;
}

std::vector<NwObject> FirstObjects(const StaffDraft& draft, unsigned n) {
  // An n beyond `used` pads the result with empty objects.
  const unsigned last = std::min(n, kMaxObjects);
  return std::vector<NwObject>(draft.objects.begin() + 1, draft.objects.begin() + 1 + last);
}

std::vector<SideRecord> FirstSides(const StaffDraft& draft, unsigned n) {
  const unsigned last = std::min(n, kMaxObjects);
  return std::vector<SideRecord>(draft.sides.begin() + 1, draft.sides.begin() + 1 + last);
}

void LoadDraft(StaffDraft& draft, const std::vector<NwObject>& objects, const std::vector<SideRecord>& sides) {
  ResetDraft(draft);
  const auto n = static_cast<unsigned>(std::min<std::size_t>(objects.size(), kMaxObjects));
  std::copy_n(objects.begin(), n, draft.objects.begin() + 1);
  // Missing side records keep the defaults left by the reset; surplus ones are dropped.
  std::copy_n(sides.begin(), std::min<std::size_t>(sides.size(), n), draft.sides.begin() + 1);
  draft.used = n;
}

NwStaff TakeStaff(const StaffDraft& draft, unsigned count, std::uint16_t baseline) {
  return {baseline, draft.end_x, FirstObjects(draft, count)};
}

}  // namespace stavix
