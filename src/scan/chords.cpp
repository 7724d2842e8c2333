#include "scan/chords.h"

#include "core/staff_draft.h"
#include "notes/curves.h"
#include "notes/durations.h"
#include "scan/convert_note.h"
#include "scan/slurs.h"

namespace stavix {

void OpenChord(StaffModes& modes, char opening, const Text& prefix) {
  modes.chord_mode = 1;
  modes.chord_opening = opening;
  modes.chord_first_note = 0;
  modes.chord_broken_marks.Clear();
  for (char c : prefix.view()) {
    if (c == '<' || c == '>') modes.chord_broken_marks.Append(c);
  }
}

namespace {

// Where slurs meet the chord of the notes from `first` to before `end`: its
// highest and lowest notes, and the stem the finishing pass gives it (down
// when its notes stand on or above the middle line on average).
struct ChordReach {
  SlurEnd ends;
  bool stem_down = false;
};

ChordReach ChordReachOf(const StaffDraft& draft, unsigned first, unsigned end) {
  ChordReach reach{{first, first}, false};
  int sum = 0;
  int high = 0;
  int low = 0;
  for (unsigned member = first; member < end; ++member) {
    const SideRecord& side = SideAt(draft, member);
    const NwNote* note = FieldsAt<NwNote>(draft, member);
    if (!side.note || !side.chord_member || note == nullptr) continue;
    const int position = note->staff_position;
    sum += position;
    if (member == first || position > high) {
      high = position;
      reach.ends.high = member;
    }
    if (member == first || position < low) {
      low = position;
      reach.ends.low = member;
    }
  }
  reach.stem_down = sum >= 0;
  return reach;
}

// The slurs written around the chord: those opened before its bracket start
// at it, those closed after it end at it.
void TakeChordSlurs(ConversionState& state, StaffModes& modes, unsigned first, unsigned end, unsigned slur_opens,
                    unsigned slur_ends, unsigned& counter) {
  if (slur_opens == 0 && slur_ends == 0) return;
  const ChordReach reach = ChordReachOf(state.draft, first, end);
  const unsigned start = reach.stem_down ? reach.ends.high : reach.ends.low;
  OpenSlurs(modes, start, reach.stem_down ? -kCurveBend : kCurveBend, slur_opens);
  CloseSlurs(state, modes, reach.ends, slur_ends, counter);
}

}  // namespace

void CloseChord(ConversionState& state, StaffModes& modes, const MusicToken& bracket, unsigned& counter) {
  modes.chord_mode = 0;
  modes.chord_opening = 0;
  const unsigned first = modes.chord_first_note;
  modes.chord_first_note = 0;
  const unsigned slur_opens = modes.chord_slur_opens;
  modes.chord_slur_opens = 0;
  Text marks = modes.chord_broken_marks;
  modes.chord_broken_marks.Clear();
  if (first == 0) {
    EndChord(state, counter);
    return;
  }
  const BrokenRhythm broken = ReadBrokenRhythm(marks, bracket.note.broken);
  const Duration chord =
      ApplyBrokenRhythm(LengthToValueCode(ScaledLength(modes.chord_first_length, bracket.note.length)), broken);
  const unsigned end = counter;
  for (unsigned member = first; member < end; ++member) {
    SideRecord* side = MutableSideAt(state.draft, member);
    if (side == nullptr || !side->note || !side->chord_member) continue;
    NwNote& note = *MutableFieldsAt<NwNote>(state.draft, member);
    note.value_code = chord.value_code;
    note.dots = chord.dots;
    // A blank after the bracket ends the beam, as one after a note does.
    const bool blank_after = side->space_follows || (bracket.note.blank_after && !bracket.in_annotation);
    side->beam_state = chord.value_code <= 3 ? BeamState::kNone : blank_after ? BeamState::kEnds : BeamState::kGoesOn;
    if (bracket.note.tie_after && !side->tie_start) {
      // The tie's curve goes after the chord: the indexes after the note hold its neighbours.
      side->tie_start = 1;
      side->tie_slot = static_cast<std::uint8_t>(counter <= kMaxObjects ? counter : 0);
      counter += 3;
    }
  }
  if (!bracket.in_annotation) TakeChordSlurs(state, modes, first, end, slur_opens, bracket.note.slur_ends, counter);
  AdvanceCursor(state.scan, chord.value_code, chord.dots);
}

void EndChord(ConversionState& state, unsigned index) {
  unsigned note = PreviousNote(state.draft, index);
  if (note == 0) return;
  const NwNote& fields = *FieldsAt<NwNote>(state.draft, note);
  AdvanceCursor(state.scan, fields.value_code, fields.dots);
}

}  // namespace stavix
