/*
 * Builds one note or rest from the two texts around its letter. The remainder is first cut to this
 * note's own suffix, then read for broken rhythm, octave marks and length, and only then is the
 * head placed. All objects go to rising indexes through `counter`: tuplet slot, head, tie slots,
 * slur, accidental, symbols, so the order of the steps fixes the order in the draft. Tuplet, slur,
 * chord and grace state lives in `state.scan` and carries over from one call to the next.
 */
#include "notes/convert_note.h"

#include <algorithm>
#include <optional>

#include "core/staff_draft.h"
#include "notes/accidentals.h"
#include "notes/curves.h"
#include "notes/durations.h"

namespace stavix {

namespace {

// Staff position of a letter: steps above the middle line of a treble staff.
std::int8_t LetterPosition(char letter) {
  // An octave is seven steps, so a small letter stands 7 above its capital: C is -6 and c is 1.
  switch (letter) {
    case 'C': return -6;
    case 'D': return -5;
    case 'E': return -4;
    case 'F': return -3;
    case 'G': return -2;
    case 'A': return -1;
    case 'B': return 0;
    case 'c': return 1;
    case 'd': return 2;
    case 'e': return 3;
    case 'f': return 4;
    case 'g': return 5;
    case 'a': return 6;
    case 'b': return 7;
    default: return 0;  // rests
  }
}

// Later entries that match replace earlier ones.
struct AccidentalMark {
  std::string_view mark;
  std::int8_t value;
};
// A doubled mark also contains the single one, so it must stand after it: a prefix with "^^"
// matches "^" and gives 1, then "^^" and ends at 2.
constexpr AccidentalMark kAccidentals[] = {{"_", -1}, {"__", -2}, {"=", 0}, {"^", 1}, {"^^", 2}};

std::uint8_t AccidentalGlyph(std::int8_t value) {
  switch (value) {
    case -2: return glyph::kDoubleFlat;
    case -1: return glyph::kFlat;
    case 1: return glyph::kSharp;
    case 2: return glyph::kDoubleSharp;
    default: return glyph::kNatural;
  }
}

struct SymbolMark {
  char mark;
  std::uint8_t glyph;
};
constexpr SymbolMark kSymbols[] = {{'~', glyph::kRoll}, {'u', glyph::kUpBow}, {'v', glyph::kDownBow}};

std::uint16_t NoteY(std::uint16_t baseline, std::int8_t position) {
  return static_cast<std::uint16_t>(PositionY(baseline, position));
}

bool HasDigit(const Text& text) {
  for (char c : text.view()) {
    if (c >= '0' && c <= '9') return true;
  }
  return false;
}

}  // namespace

NoteSuffix ReadNoteSuffix(std::string_view rest) {
  NoteSuffix suffix;
  // The first character that is not kept ends the suffix and alone decides the flags: "2 d" gives
  // "2" with space_follows, "2-d" gives "2" with tie, and "2 -d" sets both.
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    bool kept = c == ')' || c == '>' || c == '<' || c == ',' || c == '\'' || c == '/' || (c >= '0' && c <= '9');
    if (kept) {
      suffix.text.Append(c);
      continue;
    }
    if (IsBlank(c)) {
      suffix.space_follows = true;
      // A dash after blanks still ties the note: "c2 -c2" is "c2-c2".
      std::size_t next = i;
      while (next < rest.size() && IsBlank(rest[next])) ++next;
      suffix.tie = next < rest.size() && rest[next] == '-';
    } else {
      suffix.tie = c == '-';
    }
    break;
  }
  return suffix;
}

void ScanNoteSuffix(ConversionState& state, Text& text, unsigned index) {
  const NoteSuffix suffix = ReadNoteSuffix(text.view());
  // The flags are only raised here, so a value set earlier on the record stays. The text is cut
  // even when the index has no record.
  if (SideRecord* side = MutableSideAt(state.draft, index)) {
    if (suffix.space_follows) side->space_follows = 1;
    if (suffix.tie) side->tie_start = 1;
  }
  text = suffix.text;
}

Text LengthCharacters(const Text& text) {
  Text kept;
  for (char c : text.view()) {
    if (c == '/' || (c >= '1' && c <= '9')) kept.Append(c);
  }
  return kept;
}

void PlaceSymbol(ConversionState& state, std::uint8_t glyph_code, std::uint16_t baseline, std::uint16_t note_y,
                 unsigned& counter) {
  int offset = -15;
  // A note more than 20 above the baseline takes the symbol at its own y: with baseline 200 and
  // note_y 170 the offset is -30. With note_y 190 it stays -15, which gives 185.
  if (static_cast<int>(note_y) < baseline - 20) offset = static_cast<std::int8_t>(note_y - baseline);
  PlaceObject(state.draft, counter, MakeObject(state.scan.x_cursor, baseline + offset, glyph_code, NwSymbol{}));
  ++counter;
}

void AdvanceCursor(ScanState& scan, unsigned value_code, std::uint8_t dots) {
  unsigned width;
  switch (value_code) {
    case 0: width = 64; break;  // two whole notes or more
    case 1: width = 54; break;
    case 2: width = 44; break;
    case 3: width = 34; break;
    case 4: width = 29; break;
    default: width = 24; break;
  }
  unsigned advance = width;
  // Integer division rounds each part down: a quarter moves 34, dotted 34 + 8 = 42, double-dotted
  // 34 + 4 + 8 = 46.
  if (dots == 1) advance += width / 4;
  if (dots == 2) advance += width / 8 + width / 4;
  scan.x_cursor = static_cast<std::uint16_t>(scan.x_cursor + advance);
}

void ConvertNote(ConversionState& state, char letter, Text prefix, Text remainder, unsigned& counter,
                 bool is_rest) {
  const std::uint16_t baseline = StaffBaseline(state);
  // A tuplet starts at its first note or rest.
  if (state.scan.tuplet_pending) {
    // Cleared at once so that the next note opens no second tuplet. The counts go on the note's
    // own record, one index after the slot of the mark.
    state.scan.tuplet_pending = 0;
    SetFixedFlag(state.draft, counter);  // the slot of the tuplet mark
    ++counter;
    if (SideRecord* side = MutableSideAt(state.draft, counter)) {
      side->tuplet_count = state.scan.pending_tuplet_count;
      side->tuplet_notes = state.scan.pending_tuplet_notes;
    }
  }
  // Must run before marks and length are read, or those of later notes in the line would count for
  // this one. It also sets space_follows and tie_start, which the steps below read back.
  ScanNoteSuffix(state, remainder, counter);
  Text& suffix = remainder;
  const unsigned note_index = counter;
  BrokenRhythm broken = ReadBrokenRhythm(prefix, suffix);

  // Every octave mark right after the letter counts: G,, is two octaves below G.
  int octave = 0;
  std::size_t marks = 0;
  for (; marks < suffix.size() && (suffix[marks] == '\'' || suffix[marks] == ','); ++marks) {
    octave += suffix[marks] == '\'' ? 7 : -7;
  }
  suffix = Text(suffix.view().substr(marks));
  // Drops the '<', '>' and ')' still in the suffix, since ReadBrokenRhythm takes its marks out of
  // the prefix only.
  Text length_text = LengthCharacters(suffix);
  length_text.CutTo(10);
  Duration duration = NoteDuration(state.scan.unit_length_code, length_text, broken);
  // A chord_first_note of 0 means that none is recorded yet, so later notes of the chord leave
  // both fields alone.
  if (state.scan.chord_mode && !state.scan.grace_mode && !is_rest && state.scan.chord_first_note == 0) {
    // A chord takes the length written on its first note.
    state.scan.chord_first_note = note_index;
    // This length leaves out broken rhythm, which only `duration` includes.
    state.scan.chord_first_length = ScaledLength(kUnitTable[state.scan.unit_length_code & 7], length_text);
  }

  // With no clef shift, c' comes to 1 + 7 = 8 and C, to -6 - 7 = -13.
  const auto position = static_cast<std::int8_t>(LetterPosition(letter) + octave + state.scan.clef_shift);
  const std::uint16_t note_y = NoteY(baseline, position);
  const bool stem_down = position >= 0 || state.scan.pipes_mode != 0;
  const bool staccato = prefix.Contains('.');

  StaffDraft& draft = state.draft;
  if (is_rest) {
    NwNote rest;
    rest.value_code = duration.value_code;
    rest.dots = duration.dots;
    rest.rest = true;
    PlaceObject(draft, note_index, MakeObject(state.scan.x_cursor, baseline, glyph::kRest, rest));
    // A blank after a rest ends the beam group, as a blank after a note does.
    if (SideAt(draft, note_index).space_follows) {
      // Only a beam that runs on (2) is changed to one that ends (1); a previous note without a
      // beam keeps its state.
      if (SideRecord* before = MutableSideAt(draft, PreviousNote(draft, note_index)); before && before->beam_state == 2) {
        before->beam_state = 1;
      }
    }
  } else if (state.scan.grace_mode) {
    NwNote grace;
    grace.value_code = kGraceValueCode;
    grace.staff_position = position;
    // Position plays no part for grace notes: their stems point up except in pipes mode.
    grace.stem_down = state.scan.pipes_mode != 0;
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
      // Codes above 3 are eighths and shorter, the values that carry a beam.
      if (duration.value_code > 3) side->beam_state = side->space_follows ? 1 : 2;
      side->note = 1;
      side->chord_member = state.scan.chord_mode;
    }
  }

  // A digit in the prefix makes the '(' count as the start of a tuplet, as in "(3", and not of a
  // slur.
  if (prefix.Contains('(') && !HasDigit(prefix)) {
    state.scan.slur_open = 1;
    state.scan.slur_start_note = note_index;
  }
  counter = note_index + 1;
  // A tied note at index 10 keeps 11 to 13 free for the three curve points, and the next object
  // goes to 14.
  if (SideAt(draft, note_index).tie_start) counter += 3;  // room for the tie's curve

  // Runs after the note is placed, since the slur ends on it. A ')' with no open slur is passed
  // over.
  if (suffix.Contains(')') && state.scan.slur_open) {
    state.scan.slur_end_note = note_index;
    state.scan.slur_open = 0;
    PlaceCurve(state, state.scan.slur_start_note, state.scan.slur_end_note, counter);
  }

  // Empty means that no accidental is written, while 0 is a written natural, so the two must stay
  // apart.
  std::optional<std::int8_t> accidental;
  for (const AccidentalMark& entry : kAccidentals) {
    if (prefix.Contains(entry.mark)) accidental = entry.value;
  }
  // Gets the step without the clef shift as well as the shifted position on the staff.
  if (!is_rest) accidental = AccidentalToDraw(state.scan, LetterPosition(letter) + octave, position, accidental);
  if (accidental) {
    PlaceObject(draft, counter,
                MakeObject(state.scan.x_cursor, note_y, AccidentalGlyph(*accidental),
                           NwAccidental{position, *accidental, state.scan.grace_mode != 0}));
    ++counter;
  }

  for (const SymbolMark& symbol : kSymbols) {
    if (prefix.Contains(symbol.mark)) PlaceSymbol(state, symbol.glyph, baseline, note_y, counter);
  }

  // The cursor stays where it is, so the next note of the chord lands on the same x.
  if (state.scan.chord_mode) return;
  if (state.scan.grace_mode) {
    state.scan.x_cursor = static_cast<std::uint16_t>(state.scan.x_cursor + page::kGraceStep);
  } else {
    AdvanceCursor(state.scan, duration.value_code, duration.dots);
  }
}

}  // namespace stavix
