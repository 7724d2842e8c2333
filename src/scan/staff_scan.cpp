#include "scan/staff_scan.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "abc/body_lines.h"
#include "abc/decorations.h"
#include "abc/field_lines.h"
#include "abc/key_signature.h"
#include "abc/meter.h"
#include "abc/voices.h"
#include "core/staff_draft.h"
#include "notes/accidentals.h"
#include "notes/bar_lines.h"
#include "notes/chords.h"
#include "notes/convert_note.h"
#include "scan/tempo_marking.h"
#include "scan/text_objects.h"

namespace stavix {

namespace {

// Places an object at the x cursor: at the staff start outside the music
// flow (fixed: justification leaves it where it is), within a line in it.
template <typename Fields>
void Place(ConversionState& state, unsigned index, int y, std::uint8_t glyph_code, Fields fields, bool fixed) {
  PlaceObject(state.draft, index, MakeObject(state.scan.x_cursor, y, glyph_code, fields));
  if (fixed) SetFixedFlag(state.draft, index);
}

// The natural bagpipe music shows after its key signature stands on g.
constexpr int kPipesNaturalPosition = 5;

// The key signature of the key field, at the staff start or where a key
// changes within a line; the notes after it take its key.
void PlaceKeySignature(ConversionState& state, unsigned& counter, std::uint16_t baseline, bool at_staff_start) {
  const KeySignature key = ReadKeySignature(state);
  state.scan.key_alterations = key.alterations;
  state.scan.shown_alterations = key.shown_alterations;
  std::int8_t sharps = key.shown;
  if (sharps == kNoKeySignature) {
    if (at_staff_start) return;
    sharps = 0;  // within a line, the change to a key without signature shows as an empty one
  }
  Place(state, counter, baseline, glyph::kPlain, NwKeySignature{sharps}, at_staff_start);
  const int accidentals = std::abs(sharps);
  state.scan.x_cursor = static_cast<std::uint16_t>(state.scan.x_cursor + 16 * (accidentals < 2 ? 2 : accidentals));
  ++counter;
  if (state.scan.pipes_mode == 2) {
    // The natural on g that bagpipe music shows after its key signature.
    const auto position = static_cast<std::int8_t>(kPipesNaturalPosition + state.scan.clef_shift);
    Place(state, counter, static_cast<std::uint16_t>(PositionY(baseline, position)), glyph::kNatural,
          NwAccidental{position, 0, false}, at_staff_start);
    ++counter;
    state.scan.x_cursor = static_cast<std::uint16_t>(state.scan.x_cursor + 6);
  }
}

// The time signature of the meter field, at the staff start or where the
// meter changes within a line; once placed, the field is emptied.
void PlaceTimeSignature(ConversionState& state, unsigned& counter, std::uint16_t baseline, bool at_staff_start) {
  const Meter meter = ReadMeter(state.header);
  if (meter.lower == kNoMeter) return;
  if (meter.lower == kCommonTime || meter.lower == kCutTime) {
    const bool cut = meter.lower == kCutTime;
    Place(state, counter, baseline, cut ? glyph::kCutTime : glyph::kCommonTime, NwTimeSymbol{cut}, at_staff_start);
  } else {
    // The two numbers centred over each other, each drawn as its digits side by side.
    const TimeGlyphs upper = TimeNumberGlyphs(meter.upper);
    const TimeGlyphs lower = TimeNumberGlyphs(meter.lower);
    const std::size_t widest = std::max(upper.count, lower.count);
    auto place_number = [&](const TimeGlyphs& number, std::uint16_t y) {
      const int indent = kTimeDigitWidth * static_cast<int>(widest - number.count) / 2;
      for (std::size_t k = 0; k < number.count; ++k) {
        const int x = state.scan.x_cursor + indent + kTimeDigitWidth * static_cast<int>(k);
        const std::uint16_t cursor = state.scan.x_cursor;
        state.scan.x_cursor = static_cast<std::uint16_t>(x);
        Place(state, counter, y, number.glyphs[k], NwTimeNumber{}, at_staff_start);
        state.scan.x_cursor = cursor;
        ++counter;
      }
    };
    place_number(upper, baseline);
    place_number(lower, static_cast<std::uint16_t>(baseline + 12));
    --counter;  // raised once more below, as for a symbol
    const int wider = kTimeDigitWidth * static_cast<int>(widest - 1);  // the room of the further digits
    state.scan.x_cursor = static_cast<std::uint16_t>(state.scan.x_cursor + wider);
  }
  state.header.meter_field.Clear();
  ++counter;
  state.scan.x_cursor = static_cast<std::uint16_t>(state.scan.x_cursor + 25);
}

// A key or meter change within a line takes effect where it stands, with its
// signature there; a clef it names waits for the next staff. Other inline
// fields are taken as the field lines are.
void PlaceInlineField(ConversionState& state, std::string_view field, unsigned& counter, std::uint16_t baseline) {
  const char letter = UpperCaseLetter(field[0]);
  if (letter == 'K') {
    KeyProperties key = ReadKeyProperties(FieldText(Text(field)).view());
    const bool names_clef = key.clef_type || key.middle_position;
    key.clef_type.reset();
    key.middle_position.reset();
    TakeKeyField(state, key, RemoveBlanks(key.key));
    PlaceKeySignature(state, counter, baseline, false);
    if (names_clef) TakeInlineField(state, field);
  } else if (letter == 'M') {
    ApplyFieldLine(state, Text(field));
    PlaceTimeSignature(state, counter, baseline, false);
  } else {
    TakeInlineField(state, field);
  }
}

// An inline field before the staff's first note, rest or bar line: a key,
// meter, length, tempo or clef shapes the staff start, as a field line before
// the music line would; other fields are taken as within a line.
void TakeLeadingField(ConversionState& state, std::string_view field) {
  const char letter = UpperCaseLetter(field[0]);
  if (letter == 'K' || letter == 'L' || letter == 'M' || letter == 'Q' || letter == 'S') {
    ApplyFieldLine(state, Text(field));
  } else {
    TakeInlineField(state, field);
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNoteLetter(char c) { return (c >= 'a' && c <= 'g') || (c >= 'A' && c <= 'G'); }

// Characters that wait in the prefix for the next note: decorations,
// accidentals and broken rhythm.
bool JoinsPrefix(char c) { return std::string_view(".=^_uv~<>").find(c) != std::string_view::npos && c != 0; }

// A tuplet written after its '(': p, and with ABC 2.1's colons p:q:r, p::r
// or p:q; the mark p stands over r notes, p when r is not written.
struct Tuplet {
  std::uint8_t p;
  std::uint8_t r;
  std::size_t length;  // characters after the '('
};

Tuplet ReadTuplet(std::string_view text) {
  Tuplet tuplet{static_cast<std::uint8_t>(text[0] - '0'), 0, 1};
  unsigned r = 0;
  for (int colon = 0; colon < 2; ++colon) {
    const std::size_t at = tuplet.length;
    if (at >= text.size() || text[at] != ':') break;
    // A colon belongs to the tuplet before a number or another colon only (not in "(3:|").
    if (at + 1 >= text.size() || !(IsDigit(text[at + 1]) || (colon == 0 && text[at + 1] == ':'))) break;
    std::size_t end = at + 1;
    unsigned number = 0;
    while (end < text.size() && IsDigit(text[end])) number = std::min(number * 10 + static_cast<unsigned>(text[end++] - '0'), 255u);
    tuplet.length = end;
    if (colon == 1) r = number;
  }
  tuplet.r = static_cast<std::uint8_t>(r > 0 ? r : tuplet.p);
  return tuplet;
}

}  // namespace

unsigned PlaceStaffStart(ConversionState& state) {
  state.scan.x_cursor = page::kMusicStartX;
  StartStaffAccidentals(state.scan);
  const std::uint16_t baseline = StaffBaseline(state);
  unsigned counter = 2;
  const std::uint8_t clef_type = state.scan.clef_type;
  PlaceObject(state.draft, 1, MakeObject(page::kClefX, baseline, kClefs[clef_type].glyph, NwClef{clef_type}));
  PlaceKeySignature(state, counter, baseline, true);
  PlaceTimeSignature(state, counter, baseline, true);
  if (state.scan.current_staff == 1) {
    PlaceTitleObjects(state, counter);
    PlaceCreditObjects(state, counter);
  }
  if (!state.header.tempo_field.empty()) {
    PlaceTempoMarking(state, counter);
    state.header.tempo_field.Clear();
  }
  return counter;
}

void BeginStaff(ConversionState& state, StaffScan& staff) {
  state.scan.chord_mode = 0;
  state.scan.chord_opening = 0;
  state.scan.chord_first_note = 0;
  state.scan.grace_mode = 0;
  state.scan.slur_open = 0;
  state.scan.tuplet_pending = 0;
  state.scan.pending_field_count = 0;
  state.scan.x_cursor = page::kMusicStartX;
  state.scan.music_start_x = page::kMusicStartX;
  staff = StaffScan{};
}

namespace {

void OpenStaff(ConversionState& state, StaffScan& staff) {
  if (staff.open) return;
  staff.open = true;
  // The modes the line has set before its first note hold for that note: the
  // staff start (whose tempo note may be placed as a note) sees none of them.
  ScanState& scan = state.scan;
  const std::uint8_t chord_mode = std::exchange(scan.chord_mode, 0);
  const unsigned chord_first_note = std::exchange(scan.chord_first_note, 0);
  const double chord_first_length = scan.chord_first_length;
  const std::uint8_t grace_mode = std::exchange(scan.grace_mode, 0);
  const std::uint8_t tuplet_pending = std::exchange(scan.tuplet_pending, 0);
  staff.counter = PlaceStaffStart(state);
  scan.chord_mode = chord_mode;
  scan.chord_first_note = chord_first_note;
  scan.chord_first_length = chord_first_length;
  scan.grace_mode = grace_mode;
  scan.tuplet_pending = tuplet_pending;
  scan.music_start_x = scan.x_cursor;
  // An ending written before the staff's first bar line starts with its music.
  if (!scan.ending_label.empty() && scan.ending_start_x < scan.x_cursor) scan.ending_start_x = scan.x_cursor;
  PlaceWaitingTexts(state, staff.counter);
}

// A text at this point of the staff; before the staff has begun, at its start.
void CarryText(ConversionState& state, StaffScan& staff, const Text& text, CarriedKind kind) {
  if (staff.open) {
    PlaceCarriedText(state, text, kind, staff.counter);
  } else {
    KeepForNextStaff(state.scan, text, kind);
  }
}

}  // namespace

void TakeFieldWithinStaff(ConversionState& state, std::string_view field, StaffScan& staff) {
  if (field.size() < 2) return;
  if (UpperCaseLetter(field[0]) == 'P') {
    // A part begins here: its label shows above the staff from this point.
    const Text label = TrimBlanks(Text(field.substr(2)));
    if (!label.empty()) CarryText(state, staff, label, CarriedKind::kPartLabel);
  } else if (!staff.open) {
    TakeLeadingField(state, field);
  } else {
    PlaceInlineField(state, field, staff.counter, StaffBaseline(state));
  }
}

unsigned ScanStaff(ConversionState& state, const Text& line) {
  StaffScan staff;
  BeginStaff(state, staff);
  ScanMusicLine(state, line, staff);
  return staff.open ? staff.counter - 1 : 0;
}

void ScanMusicLine(ConversionState& state, const Text& line, StaffScan& staff) {
  unsigned& counter = staff.counter;
  Text prefix;
  bool annotation_open = false;
  const std::size_t length = line.size();
  for (std::size_t i = 0; i < length; ++i) {
    const char c = line[i];
    const char previous = i > 0 ? line[i - 1] : ' ';
    const char next = i + 1 < length ? line[i + 1] : ' ';
    if (!annotation_open && OpensInlineField(line, i) && UpperCaseLetter(line[i + 1]) == 'V') {
      // The music after [V:...] is that voice's.
      const std::size_t close = std::min(line.view().find(']', i), length);
      state.scan.current_voice =
          static_cast<std::uint8_t>(VoiceIndex(state.header, line.view().substr(i + 3, close - i - 3)));
      prefix.Clear();
      i = close;
      continue;
    }
    if (state.scan.current_voice != state.scan.converted_voice) continue;  // another voice's music
    if (!annotation_open && OpensInlineField(line, i)) {
      const std::size_t close = std::min(line.view().find(']', i), length);
      TakeFieldWithinStaff(state, line.view().substr(i + 1, close - i - 1), staff);
      prefix.Clear();
      i = close;
      continue;
    }
    if (!annotation_open && line.view().substr(i, 3) == "[|]") {
      // The invisible bar line: nothing on the page, but the bar's accidentals end.
      EndWrittenBar(state.scan);
      prefix.Clear();
      i += 2;
      continue;
    }
    if (c == '[' && next != '|' && !IsDigit(next)) OpenChord(state.scan, '[', prefix);
    if (c == ']' && previous != '|') CloseChord(state, line.view().substr(i + 1), counter);
    // The buffer is emptied when an annotation closes, not when a line starts:
    // the text of one left open at the end of a line goes in front of the
    // next annotation, on a later staff too, so that a tune keeps the bytes
    // it has always converted to.
    if (annotation_open) state.scan.annotation_buffer.Append(c);
    if (c == '"') {
      if (!annotation_open) {
        annotation_open = true;
      } else {
        annotation_open = false;
        Text text = state.scan.annotation_buffer;
        text.PopBack();  // the closing quote
        CarryText(state, staff, text, CarriedKind::kAnnotation);
        state.scan.annotation_buffer.Clear();
      }
    }
    if (annotation_open) continue;

    bool keep_prefix = false;
    if (c == '+' && state.scan.chord_opening == '+') {
      CloseChord(state, line.view().substr(i + 1), counter);
      prefix.Clear();
      continue;
    }
    if (OpensOlderChord(line.view(), i)) {
      OpenChord(state.scan, '+', prefix);
      prefix.Clear();
      continue;
    }
    if (const std::optional<Decoration> decoration = ReadDecoration(line.view(), i)) {
      if (decoration->prefix_mark != 0) prefix.Append(decoration->prefix_mark);
      if (decoration->place != MarkPlace::kNone) {
        CarryText(state, staff, Text(decoration->text),
                  decoration->place == MarkPlace::kBelow ? CarriedKind::kBelow : CarriedKind::kAnnotation);
      }
      i += decoration->length - 1;
      continue;
    }
    if (c == 'T') {
      // ABC's one-letter trill.
      CarryText(state, staff, Text(kTrillText), CarriedKind::kAnnotation);
      continue;
    }
    if (IsNoteLetter(c) || c == 'z' || c == 'Z') {
      OpenStaff(state, staff);
      state.scan.music_started = 1;
      const Text remainder(line.view().substr(i + 1));
      ConvertNote(state, c, prefix, remainder, counter, c == 'z' || c == 'Z');
    } else if (c == '|') {
      if (previous != '|') {
        OpenStaff(state, staff);
        PlaceBarLine(state, previous, next, counter, line.view().substr(i + 1));
      }
    } else if (c == ':') {
      if (next == ':') {
        OpenStaff(state, staff);
        PlaceBarLine(state, ':', ':', counter);
      }
    } else if (c == '(') {
      if (next >= '2' && next <= '9') {
        const Tuplet tuplet = ReadTuplet(line.view().substr(i + 1));
        state.scan.pending_tuplet_count = tuplet.p;
        state.scan.pending_tuplet_notes = tuplet.r;
        state.scan.tuplet_pending = 1;
        i += tuplet.length - 1;
      } else {
        keep_prefix = true;
      }
    } else if (c == '[') {
      if (IsDigit(next)) {
        // An ending: [1, [2, [3, [1,3.
        state.scan.ending_start_x = LastBarLineX(state, counter);
        state.scan.ending_label = ReadEndingLabel(line.view().substr(i + 1));
      }
    } else if (c == '{') {
      // Broken rhythm pairs the notes on either side of a grace group: c<{GdG}e.
      state.scan.marks_before_grace.Clear();
      for (char mark : prefix.view()) {
        if (mark == '<' || mark == '>') state.scan.marks_before_grace.Append(mark);
      }
      state.scan.grace_mode = 1;
    } else if (c == '}') {
      state.scan.grace_mode = 0;
      prefix = state.scan.marks_before_grace;  // nothing else of the prefix goes on past the group
      state.scan.marks_before_grace.Clear();
      continue;
    } else if (JoinsPrefix(c)) {
      keep_prefix = true;
    }
    if (keep_prefix) {
      prefix.Append(c);
    } else {
      prefix.Clear();
    }
  }
}

}  // namespace stavix
