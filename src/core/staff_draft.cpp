#include "core/staff_draft.h"

#include <algorithm>

namespace stavix {

namespace {

// Makes room up to `index` in both lists; false outside 1 to 255. The lists
// never move once made: the steps of the scan hold on to records while they
// place further objects.
bool Reach(StaffDraft& draft, unsigned index) {
  if (!InObjectArray(index)) return false;
  if (draft.objects.capacity() < kMaxObjects) draft.objects.reserve(kMaxObjects);
  if (draft.sides.capacity() < kMaxObjects) draft.sides.reserve(kMaxObjects);
  if (draft.objects.size() < index) draft.objects.resize(index);
  if (draft.sides.size() < index) draft.sides.resize(index);
  return true;
}

}  // namespace

void PlaceObject(StaffDraft& draft, unsigned index, const NwObject& object) {
  if (Reach(draft, index)) draft.objects[index - 1] = object;
}

NwObject* MutableObjectAt(StaffDraft& draft, unsigned index) {
  return Reach(draft, index) ? &draft.objects[index - 1] : nullptr;
}

SideRecord* MutableSideAt(StaffDraft& draft, unsigned index) {
  return Reach(draft, index) ? &draft.sides[index - 1] : nullptr;
}

void SetObjectX(StaffDraft& draft, unsigned index, int x) {
  if (NwObject* object = MutableObjectAt(draft, index)) object->x = static_cast<std::uint16_t>(x & 0xFFFF);
}

void SetFixedFlag(StaffDraft& draft, unsigned index) {
  if (SideRecord* side = MutableSideAt(draft, index)) side->fixed = 1;
}

unsigned PreviousNote(const StaffDraft& draft, unsigned index) {
  if (index <= 1) return 0;
  for (unsigned k = std::min<unsigned>(index - 1, static_cast<unsigned>(draft.sides.size())); k >= 1; --k) {
    if (draft.sides[k - 1].note) return k;
  }
  return 0;
}

unsigned NextNote(const StaffDraft& draft, unsigned index, unsigned count) {
  const unsigned last = std::min<unsigned>(count, static_cast<unsigned>(draft.sides.size()));
  for (unsigned k = index + 1; k <= last; ++k) {
    if (draft.sides[k - 1].note) return k;
  }
  return 0;
}

void ResetDraft(StaffDraft& draft) {
  draft.objects.clear();
  draft.sides.clear();
  draft.objects.reserve(kMaxObjects);
  draft.sides.reserve(kMaxObjects);
  draft.end_x = page::kStaffEndX;
}

NwStaff TakeStaff(const StaffDraft& draft, unsigned count, std::uint16_t baseline) {
  NwStaff staff;
  staff.baseline = baseline;
  staff.end_x = draft.end_x;
  const std::size_t stored = std::min<std::size_t>(count, draft.objects.size());
  staff.objects.reserve(count);
  staff.objects.assign(draft.objects.begin(), draft.objects.begin() + static_cast<std::ptrdiff_t>(stored));
  staff.objects.resize(count);
  return staff;
}

}  // namespace stavix
