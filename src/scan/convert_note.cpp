#include "scan/convert_note.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "core/staff_draft.h"
#include "notes/curves.h"
#include "notes/durations.h"
#include "notes/note_lengths.h"
#include "scan/accidentals.h"
#include "scan/bar_time.h"
#include "scan/note_marks.h"
#include "scan/slurs.h"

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

}  // namespace

void WidenTupletMark(StaffDraft& draft, const StaffModes& modes, std::size_t more) {
  if (modes.tuplet_left == 0 || more == 0) return;
  if (SideRecord* side = MutableSideAt(draft, modes.tuplet_first_note)) {
    side->tuplet_notes = static_cast<std::uint8_t>(std::min<std::size_t>(side->tuplet_notes + more, 255));
  }
}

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

namespace {

// Where the pieces of a note stand: the first of the tied notes that show its
// length carries its marks, the last its tie and the end of its slur.
struct Piece {
  Duration value;
  bool first = true;
  bool last = true;
  bool ends_on_beat = false;  // a tied note that ends on a beat ends its beam there
};

// The beam a note takes part in: a note shorter than a quarter beams on to
// the next unless a blank follows it or, tied on, it ends on a beat.
BeamState NoteBeam(const Piece& piece, bool space_follows) {
  if (piece.value.value_code <= 3) return BeamState::kNone;
  if (piece.last) return space_follows ? BeamState::kEnds : BeamState::kGoesOn;
  return piece.ends_on_beat ? BeamState::kEnds : BeamState::kGoesOn;
}

}  // namespace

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
    modes.tuplet_first_note = counter;
  }
  BrokenRhythm broken = ReadBrokenRhythm(prefix, token.note.broken);

  const int octave = token.note.octave;
  const Duration duration = NoteDuration(state.scan.unit_length_code, token.note.length, broken);
  const Fraction written = WrittenLength(UnitLength(state.scan.unit_length_code), token.note.length);
  if (modes.chord_mode && !modes.grace_mode && !is_rest && modes.chord_first_note == 0) {
    // A chord takes the length written on its first note.
    modes.chord_first_note = counter;
    modes.chord_first_length = ScaledLength(kUnitTable[state.scan.unit_length_code & 7], token.note.length);
    modes.chord_first_fraction = written;
  }
  // A note, rest or chord of its own takes time; a chord's time passes at its bracket.
  const bool takes_time = !modes.chord_mode && !modes.grace_mode && !modes.tempo_note;
  const Fraction length = BrokenLength(written, broken);
  std::vector<Fraction> pieces{length};
  std::optional<Fraction> start;
  if (takes_time) {
    start = PieceStart(state.scan, modes);
    pieces = NotePieces(state.scan, length, start);
    WidenTupletMark(state.draft, modes, pieces.size() - 1);
    PassTime(state.scan, modes, length);
  }

  const auto position = static_cast<std::int8_t>(LetterPosition(letter) + octave + state.scan.clef_shift);
  const std::uint16_t note_y = NoteY(baseline, position);
  const bool stem_down = position >= 0 || state.scan.pipes_mode != PipesMode::kNone;
  const bool staccato = prefix.Contains(note_mark::kStaccato);
  StaffDraft& draft = state.draft;

  for (std::size_t k = 0; k < pieces.size(); ++k) {
    Piece piece;
    piece.value = pieces.size() == 1 ? duration : SingleValue(pieces[k]);
    piece.first = k == 0;
    piece.last = k + 1 == pieces.size();
    if (start) start = Sum(*start, pieces[k]);  // where this piece ends
    piece.ends_on_beat = start && FallsOnBeat(*start, state.scan.beat);
    const unsigned note_index = counter;
    if (SideRecord* side = MutableSideAt(draft, note_index)) {
      if (piece.last && token.note.blank_after) side->space_follows = 1;
      // Tied notes of one note are tied to each other; a tie after the note goes from the last.
      if (piece.last ? token.note.tie_after : !is_rest) side->tie_start = 1;
      side->tied_on = !piece.first && !is_rest;
    }
    if (is_rest) {
      NwNote rest;
      rest.value_code = piece.value.value_code;
      rest.dots = piece.value.dots;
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
      note.value_code = piece.value.value_code;
      note.staff_position = position;
      note.dots = piece.value.dots;
      note.stem_down = stem_down;
      note.staccato = staccato && piece.first;
      PlaceObject(draft, note_index, MakeObject(state.scan.x_cursor, note_y, glyph::kNoteHead, note));
      if (SideRecord* side = MutableSideAt(draft, note_index)) {
        side->beam_state = NoteBeam(piece, side->space_follows);
        side->note = 1;
        side->chord_member = modes.chord_mode;
      }
    }

    if (piece.first) OpenSlurs(modes, note_index, CurveBendFrom(draft, note_index), SlurOpenings(prefix));
    counter = note_index + 1;
    if (SideAt(draft, note_index).tie_start) counter += 3;  // room for the tie's curve

    if (piece.last) CloseSlurs(state, modes, {note_index, note_index}, token.note.slur_ends, counter);

    if (piece.first) {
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

      // The marks written before it (those before a chord's bracket stand
      // over the chord, placed where it closes).
      const int advance = modes.chord_mode   ? 0
                          : modes.grace_mode ? page::kGraceStep
                                             : static_cast<int>(NoteAdvance(piece.value.value_code, piece.value.dots));
      PlaceNoteMarks(state, prefix, {state.scan.x_cursor, note_y, advance, note_index}, counter);
    }

    if (modes.chord_mode) return;
    if (modes.grace_mode) {
      state.scan.x_cursor = static_cast<std::uint16_t>(state.scan.x_cursor + page::kGraceStep);
    } else {
      AdvanceCursor(state.scan, piece.value.value_code, piece.value.dots);
    }
  }
}

}  // namespace stavix
