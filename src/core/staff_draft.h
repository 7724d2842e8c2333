// The staff being converted: its objects at their indexes (1 to 255), with
// the facts about each that the finishing pass needs, before the staff joins
// the page.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/nw_page.h"
#include "core/page_geometry.h"

namespace stavix {

// How a note takes part in beams.
enum class BeamState : std::uint8_t {
  kNone,    // takes no part in beams
  kEnds,    // beamable, the beam ends here
  kGoesOn,  // beamable, the beam goes on to the next note
};

// Facts about an object that the finishing pass needs; never written to the file.
struct SideRecord {
  std::uint8_t space_follows = 0;
  BeamState beam_state = BeamState::kNone;
  std::uint8_t tie_start = 0;
  std::uint8_t note = 0;
  std::uint8_t chord_member = 0;
  std::uint8_t fixed = 0;
  std::uint8_t tuplet_count = 0;
  // The notes and rests the tuplet mark stands over (r of ABC's (p:q:r), p
  // when it is not written); set with the tuplet count.
  std::uint8_t tuplet_notes = 0;
  // Where the tie's three curve points go when they do not follow the note
  // directly (a tie written after a chord's bracket ties every note of it);
  // 0 for the three indexes after the note.
  std::uint8_t tie_slot = 0;
  // On the pieces of a text the music carries (a chord name, an annotation):
  // where the finishing pass places it.
  std::uint8_t text_place = 0;
  // A later one of the tied notes that show a length no single note shows:
  // it goes on sounding the note before it, and takes no syllable of a song.
  std::uint8_t tied_on = 0;
  // On the points of a slur's curve that runs on into the next staff: they
  // follow the staff's last object, and the curve ends at that object.
  std::uint8_t run_to_staff_end = 0;
  // On an object drawn with one before it (a fermata's arc or a mordent's
  // strokes with their note, a key change's naturals and signature with its
  // first natural): that object, whose move it follows when the staff is
  // stretched; 0 for other objects.
  std::uint8_t moves_with = 0;
  // On the title, subtitle and credit lines at the top of the page, with the
  // accent marks of the title: they stay where they are when the first staff
  // moves down clear of them.
  std::uint8_t page_header = 0;
};

namespace text_place {
inline constexpr std::uint8_t kNone = 0;       // placed where the scan put it
inline constexpr std::uint8_t kAbove = 1;      // first piece of a text above the staff
inline constexpr std::uint8_t kBelow = 2;      // first piece of a text under the staff
inline constexpr std::uint8_t kContinued = 3;  // a later piece of the same text
inline constexpr std::uint8_t kLabel = 4;      // first piece of a label above the staff, placed after the others
}  // namespace text_place

// The objects of the staff being converted and their side records, both by
// index from 1. An index can be held free for an object placed later (a
// tie's curve, a tuplet's mark): until then it holds the empty object. The
// scan counts objects beyond 255 but stores none of them, so that the staff
// can be refused once it is scanned.
struct StaffDraft {
  std::array<NwObject, kMaxObjects + 1> objects{};  // by index; 0 is none
  std::array<SideRecord, kMaxObjects + 1> sides{};
  unsigned used = 0;  // indexes 1 to this may hold an object or a side record
  std::uint16_t end_x = page::kStaffEndX;
};

// The clef is the first object of every staff; the rest follow it.
inline constexpr unsigned kClefIndex = 1;
inline constexpr unsigned kFirstIndexAfterClef = 2;

inline bool InObjectArray(unsigned index) { return index >= 1 && index <= kMaxObjects; }

inline const NwObject kEmptyObject{};
inline constexpr SideRecord kEmptySide{};

// Marks index as in use; false outside 1 to 255.
inline bool Reach(StaffDraft& draft, unsigned index) {
  if (!InObjectArray(index)) return false;
  if (index > draft.used) draft.used = index;
  return true;
}

// Stores the object at `index`, replacing what the index held; nothing is
// stored for an index outside 1 to 255.
inline void PlaceObject(StaffDraft& draft, unsigned index, const NwObject& object) {
  if (Reach(draft, index)) draft.objects[index] = object;
}

// The object at `index`; the empty object where none was placed.
inline const NwObject& ObjectAt(const StaffDraft& draft, unsigned index) {
  return InObjectArray(index) ? draft.objects[index] : kEmptyObject;
}
// The object at `index` for changing in place; nullptr outside 1 to 255.
inline NwObject* MutableObjectAt(StaffDraft& draft, unsigned index) {
  return Reach(draft, index) ? &draft.objects[index] : nullptr;
}

// The side record at `index`; all zeros where none was set.
inline const SideRecord& SideAt(const StaffDraft& draft, unsigned index) {
  return InObjectArray(index) ? draft.sides[index] : kEmptySide;
}
// The side record at `index` for setting flags; nullptr outside 1 to 255.
inline SideRecord* MutableSideAt(StaffDraft& draft, unsigned index) {
  return Reach(draft, index) ? &draft.sides[index] : nullptr;
}

// The fields of the object at `index` when it is of that kind, else nullptr.
template <typename Fields>
const Fields* FieldsAt(const StaffDraft& draft, unsigned index) {
  return ObjectAt(draft, index).As<Fields>();
}
template <typename Fields>
Fields* MutableFieldsAt(StaffDraft& draft, unsigned index) {
  NwObject* object = MutableObjectAt(draft, index);
  return object != nullptr ? object->As<Fields>() : nullptr;
}

inline std::uint16_t ObjectX(const StaffDraft& draft, unsigned index) { return ObjectAt(draft, index).x; }
inline std::uint16_t ObjectY(const StaffDraft& draft, unsigned index) { return ObjectAt(draft, index).y; }
inline int SignedX(const StaffDraft& draft, unsigned index) { return ObjectAt(draft, index).signed_x(); }
inline int SignedY(const StaffDraft& draft, unsigned index) { return ObjectAt(draft, index).signed_y(); }
inline std::uint8_t ObjectKind(const StaffDraft& draft, unsigned index) { return ObjectAt(draft, index).kind(); }
void SetObjectX(StaffDraft& draft, unsigned index, int x);
void SetFixedFlag(StaffDraft& draft, unsigned index);

// The staff's first object in the flow of its music: the first after the
// clef that its start does not hold fixed (key and time signatures, titles).
unsigned FirstMusicObject(const StaffDraft& draft, unsigned count);

// The staff's last object but the points of the slurs that run on from it
// into the next staff, of a staff whose last object is `count`.
unsigned LastMusicObject(const StaffDraft& draft, unsigned count);

// The nearest regular note before `index`, 0 when there is none.
unsigned PreviousNote(const StaffDraft& draft, unsigned index);
// The nearest regular note after `index` up to `count`, 0 when there is none.
unsigned NextNote(const StaffDraft& draft, unsigned index, unsigned count);

// The beam of the nearest regular note before `index` ends at it.
void EndBeamBefore(StaffDraft& draft, unsigned index);

// Empties the draft for the next staff.
void ResetDraft(StaffDraft& draft);

// Objects 1 to n, and their side records, as scanned.
std::vector<NwObject> FirstObjects(const StaffDraft& draft, unsigned n);
std::vector<SideRecord> FirstSides(const StaffDraft& draft, unsigned n);

// Empties the draft and puts back objects 1 to n of a staff as scanned.
void LoadDraft(StaffDraft& draft, const std::vector<NwObject>& objects, const std::vector<SideRecord>& sides);

// Objects 1 to `count` as a staff of the page with this baseline.
NwStaff TakeStaff(const StaffDraft& draft, unsigned count, std::uint16_t baseline);

}  // namespace stavix
