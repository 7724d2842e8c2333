#include "scan/convert_note.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "core/staff_draft.h"
#include "notes/curves.h"
#include "notes/durations.h"
#include "scan/accidentals.h"
#include "scan/note_marks.h"

namespace stavix {

namespace {

// Staff position of a letter: steps above the middle line of a treble staff.
std::int8_t LetterPosition(char letter) {
  switch (letter) {
    case 'C':
      return -6;
    case 'D':
      return -5;
    case 'E':
      return -4;
    case 'F':
      return -3;
    case 'G':
      return -2;
    case 'A':
      return -1;
    case 'B':
      return 0;
    case 'c':
      return 1;
    case 'd':
      return 2;
    case 'e':
      return 3;
    case 'f':
      return 4;
    case 'g':
      return 5;
    case 'a':
      return 6;
    case 'b':
      return 7;
    default:
      return 0;  // rests
  }
}

// Later entries that match replace earlier ones.
struct AccidentalMark {
  std::string_view mark;
  std::int8_t value;
};
constexpr AccidentalMark kAccidentals[] = {{"_", -1}, {"__", -2}, {"=", 0}, {"^", 1}, {"^^", 2}};

std::uint8_t AccidentalGlyph(std::int8_t value) {
  switch (value) {
    case -2:
      return glyph::kDoubleFlat;
    case -1:
      return glyph::kFlat;
    case 1:
      return glyph::kSharp;
    case 2:
      return glyph::kDoubleSharp;
    default:
      return glyph::kNatural;
  }
}

std::uint16_t NoteY(std::uint16_t baseline, std::int8_t position) {
  return static_cast<std::uint16_t>(PositionY(baseline, position));
}

bool HasDigit(const Text& text) {
  for (char c : text.view()) {
    if (IsDigit(c)) return true;
  }
  return false;
}

}  // namespace

unsigned NoteAdvance(unsigned value_code, std::uint8_t dots) {
  const auto width =
      static_cast<unsigned>(page::kNoteAdvance[std::min<std::size_t>(value_code, std::size(page::kNoteAdvance) - 1)]);
  unsigned advance = width;
  if (dots == 1) advance += width / 4;
  if (dots == 2) advance += width / 8 + width / 4;
  return advance;
}

void AdvanceCursor(ScanState& scan, unsigned value_code, std::uint8_t dots) {
  scan.x_cursor = static_cast<std::uint16_t>(scan.x_cursor + NoteAdvance(value_code, dots));
}

void ConvertNote(ConversionState& state, StaffModes& modes, const MusicToken& token, Text prefix, unsigned& counter) {
  const bool is_rest = token.kind == TokenKind::kRest;
  const char letter = token.letter;
  prefix.Append(token.note.accidentals);
  const std::uint16_t baseline = StaffBaseline(state);
  // A tuplet starts at its first note or rest.
  if (modes.tuplet_pending) {
    modes.tuplet_pending = 0;
    SetFixedFlag(state.draft, counter);  // the slot of the tuplet mark
    ++counter;
    if (SideRecord* side = MutableSideAt(state.draft, counter)) {
      side->tuplet_count = modes.pending_tuplet_count;
      side->tuplet_notes = modes.pending_tuplet_notes;
    }
  }
  if (SideRecord* side = MutableSideAt(state.draft, counter)) {
    if (token.note.blank_after) side->space_follows = 1;
    if (token.note.tie_after) side->tie_start = 1;
  }
  const unsigned note_index = counter;
  BrokenRhythm broken = ReadBrokenRhythm(prefix, token.note.broken);

  const int octave = token.note.octave;
  Duration duration = NoteDuration(state.scan.unit_length_code, token.note.length, broken);
  if (modes.chord_mode && !modes.grace_mode && !is_rest && modes.chord_first_note == 0) {
    // A chord takes the length written on its first note.
    modes.chord_first_note = note_index;
    modes.chord_first_length = ScaledLength(kUnitTable[state.scan.unit_length_code & 7], token.note.length);
  }

  const auto position = static_cast<std::int8_t>(LetterPosition(letter) + octave + state.scan.clef_shift);
  const std::uint16_t note_y = NoteY(baseline, position);
  const bool stem_down = position >= 0 || state.scan.pipes_mode != PipesMode::kNone;
  const bool staccato = prefix.Contains(note_mark::kStaccato);

  StaffDraft& draft = state.draft;
  if (is_rest) {
    NwNote rest;
    rest.value_code = duration.value_code;
    rest.dots = duration.dots;
    rest.rest = true;
    PlaceObject(draft, note_index, MakeObject(state.scan.x_cursor, baseline, glyph::kRest, rest));
    // A blank after a rest ends the beam group, as a blank after a note does.
    if (SideAt(draft, note_index).space_follows) {
      if (SideRecord* before = MutableSideAt(draft, PreviousNote(draft, note_index));
          before && before->beam_state == BeamState::kGoesOn) {
        before->beam_state = BeamState::kEnds;
      }
    }
  } else if (modes.grace_mode) {
    NwNote grace;
    grace.value_code = kGraceValueCode;
    grace.staff_position = position;
    grace.stem_down = state.scan.pipes_mode != PipesMode::kNone;
    grace.grace = true;
    PlaceObject(draft, note_index, MakeObject(state.scan.x_cursor, note_y, glyph::kNoteHead, grace));
  } else {
    NwNote note;
    note.value_code = duration.value_code;
    note.staff_position = position;
    note.dots = duration.dots;
    note.stem_down = stem_down;
    note.staccato = staccato;
    PlaceObject(draft, note_index, MakeObject(state.scan.x_cursor, note_y, glyph::kNoteHead, note));
    if (SideRecord* side = MutableSideAt(draft, note_index)) {
      if (duration.value_code > 3) side->beam_state = side->space_follows ? BeamState::kEnds : BeamState::kGoesOn;
      side->note = 1;
      side->chord_member = modes.chord_mode;
    }
  }

  if (prefix.Contains('(') && !HasDigit(prefix)) {
    modes.slur_open = 1;
    modes.slur_start_note = note_index;
  }
  counter = note_index + 1;
  if (SideAt(draft, note_index).tie_start) counter += 3;  // room for the tie's curve

  if (token.note.ends_slur && modes.slur_open) {
    modes.slur_end_note = note_index;
    modes.slur_open = 0;
    PlaceCurve(state.draft, modes.slur_start_note, modes.slur_end_note, counter);
  }

  std::optional<std::int8_t> accidental;
  for (const AccidentalMark& entry : kAccidentals) {
    if (prefix.Contains(entry.mark)) accidental = entry.value;
  }
  if (!is_rest) accidental = AccidentalToDraw(state.scan, LetterPosition(letter) + octave, position, accidental);
  if (accidental) {
    PlaceObject(draft, counter,
                MakeObject(state.scan.x_cursor, note_y, AccidentalGlyph(*accidental),
                           NwAccidental{position, *accidental, modes.grace_mode != 0}));
    ++counter;
  }

  // The marks written before it (those before a chord's bracket stand over
  // the chord, placed where it closes).
  const int advance = modes.chord_mode   ? 0
                      : modes.grace_mode ? page::kGraceStep
                                         : static_cast<int>(NoteAdvance(duration.value_code, duration.dots));
  PlaceNoteMarks(state, prefix, {state.scan.x_cursor, note_y, advance, note_index}, counter);

  if (modes.chord_mode) return;
  if (modes.grace_mode) {
    state.scan.x_cursor = static_cast<std::uint16_t>(state.scan.x_cursor + page::kGraceStep);
  } else {
    AdvanceCursor(state.scan, duration.value_code, duration.dots);
  }
}

}  // namespace stavix
