#include "finish/finish_staff.h"

#include <array>
#include <span>

#include "core/object_record.h"
#include "finish/justify.h"
#include "finish/tuplet_marks.h"
#include "notes/curves.h"

namespace stavix {

namespace {

unsigned FirstMusicObject(const ConversionState& state, unsigned count) {
  unsigned first = 2;
  while (first <= count && SideAt(state, first).fixed) ++first;
  return first;
}

std::int8_t StaffPosition(const ConversionState& state, unsigned index) {
  return static_cast<std::int8_t>(ObjectByte(state, index, offset::kStaffPosition));
}

// The next note after `start` that stands at another x: a note of the same
// chord is no note the tie can go to.
unsigned NextNoteElsewhere(const ConversionState& state, unsigned start, unsigned count) {
  unsigned note = NextNote(state, start, count);
  if (!SideAt(state, start).chord_member) return note;
  while (note != 0 && ObjectX(state, note) == ObjectX(state, start)) note = NextNote(state, note, count);
  return note;
}

// Where the tie that starts at `start` ends: the next note, or in a chord
// there the note of the same staff position; without a next note the last
// object, and a slot still waiting for a tie's curve makes it end on itself.
unsigned TieEnd(const ConversionState& state, unsigned start, unsigned count) {
  if (unsigned note = NextNoteElsewhere(state, start, count); note != 0) {
    for (unsigned member = note; member != 0 && ObjectX(state, member) == ObjectX(state, note);
         member = NextNote(state, member, count)) {
      if (StaffPosition(state, member) == StaffPosition(state, start)) return member;
    }
    return note;
  }
  for (unsigned tie = 1; tie <= count; ++tie) {
    const SideRecord& side = SideAt(state, tie);
    const unsigned slot = side.tie_slot != 0 ? side.tie_slot : tie + 1;
    if (side.tie_start && count >= slot && count <= slot + 2) return start;
  }
  return count;
}

void PlaceTies(ConversionState& state, unsigned first, unsigned count) {
  for (unsigned j = first; j <= count; ++j) {
    const SideRecord& side = SideAt(state, j);
    if (!side.tie_start) continue;
    unsigned slot = side.tie_slot != 0 ? side.tie_slot : j + 1;
    PlaceCurve(state, j, TieEnd(state, j, count), slot);
  }
}

bool IsNoteHead(const ConversionState& state, unsigned index) {
  return ObjectKind(state, index) == kind::kNote && ObjectByte(state, index, offset::kGlyph) == glyph::kNoteHead;
}

// Gives the note heads of one chord a common stem and value; only the note at
// the far end of the stem carries the chord's flags and beam.
void SettleChord(ConversionState& state, std::span<const unsigned> members) {
  int sum = 0;
  unsigned high = members.front();
  unsigned low = members.front();
  for (unsigned m : members) {
    sum += StaffPosition(state, m);
    if (StaffPosition(state, m) > StaffPosition(state, high)) high = m;
    if (StaffPosition(state, m) < StaffPosition(state, low)) low = m;
  }
  const std::uint8_t stem_down = sum >= 0 ? 1 : 0;
  const std::uint8_t value = ObjectByte(state, high, offset::kValueCode);
  const std::uint8_t member_value = value <= 2 ? value : 3;
  for (unsigned m : members) {
    ObjectRecord& record = *MutableObjectAt(state, m);
    record[offset::kValueCode] = member_value;
    record[offset::kStemDown] = stem_down;
    MutableSideAt(state, m)->beam_state = 0;
  }
  const unsigned carrier = stem_down ? low : high;
  (*MutableObjectAt(state, carrier))[offset::kValueCode] = value;
  if (value > 3) MutableSideAt(state, carrier)->beam_state = 2;
}

// Runs of note heads that share one x are chords.
void SettleChords(ConversionState& state, unsigned first, unsigned count) {
  std::array<unsigned, kMaxObjects> run;
  std::size_t size = 0;
  auto settle_run = [&] {
    if (size >= 2) SettleChord(state, std::span<const unsigned>(run.data(), size));
    size = 0;
  };
  for (unsigned j = first; j <= count; ++j) {
    if (!IsNoteHead(state, j)) continue;
    if (size > 0 && ObjectX(state, j) != ObjectX(state, run[0])) settle_run();
    run[size++] = j;
  }
  settle_run();
}

void LinkBeams(ConversionState& state, unsigned count) {
  for (unsigned i = 1; i <= count; ++i) {
    const std::uint8_t state_i = SideAt(state, i).beam_state;
    if (state_i == 0) continue;
    ObjectRecord& record = *MutableObjectAt(state, i);
    unsigned next = NextNote(state, i, count);
    if (state_i == 2 && next != 0 && SideAt(state, next).beam_state > 0) {
      record[offset::kNextBeam] = static_cast<std::uint8_t>(next);
      if (!SideAt(state, next).chord_member) {
        (*MutableObjectAt(state, next))[offset::kStemDown] = record[offset::kStemDown];
      }
    }
    unsigned previous = PreviousNote(state, i);
    if (previous != 0 && SideAt(state, previous).beam_state == 2) {
      record[offset::kPreviousBeam] = static_cast<std::uint8_t>(previous);
    }
  }
}

void PlaceTupletMarks(ConversionState& state, unsigned first, unsigned count) {
  for (unsigned j = first; j <= count; ++j) {
    const SideRecord& side = SideAt(state, j);
    if (side.tuplet_count > 0) PlaceTupletMark(state, j - 1, side.tuplet_count, side.tuplet_notes, count);
  }
}

}  // namespace

void FinishStaff(ConversionState& state, unsigned count) {
  const unsigned first = FirstMusicObject(state, count);
  PlaceTies(state, first, count);
  JustifyStaff(state, first, count);
  SettleChords(state, first, count);
  LinkBeams(state, count);
  ShortenLastStaff(state, count);
  PlaceTupletMarks(state, first, count);
  StaffRecordOf(state, state.scan.current_staff)[staff_offset::kObjectCount] = static_cast<std::uint8_t>(count);
}

}  // namespace stavix
