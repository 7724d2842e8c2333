#include "scan/staff_scan.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include "abc/body_lines.h"
#include "abc/decorations.h"
#include "abc/field_lines.h"
#include "abc/key_signature.h"
#include "abc/meter.h"
#include "abc/music_tokens.h"
#include "abc/voices.h"
#include "core/staff_draft.h"
#include "scan/accidentals.h"
#include "scan/bar_lines.h"
#include "scan/bar_time.h"
#include "scan/chords.h"
#include "scan/convert_note.h"
#include "scan/field_application.h"
#include "scan/slurs.h"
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
constexpr int kPipesNaturalAdvance = 6;
// The lower number of a time signature stands this far under the upper one.
constexpr int kLowerTimeNumberDrop = 12;

// After the naturals that cancel the key before, the new key signature
// stands this far on.
constexpr int kAfterCancellingNaturals = 10;

// Where a key changes within a line: a natural for each accidental of the
// signature before that the new one leaves natural, where it stood, in its
// order. Returns the index of the first natural, 0 when there is none; those
// after it move with it when the staff is stretched.
unsigned PlaceCancellingNaturals(ConversionState& state, unsigned& counter, std::uint16_t baseline,
                                 const std::array<std::int8_t, 7>& before, const std::array<std::int8_t, 7>& after) {
  const bool sharps = std::find(before.begin(), before.end(), 1) != before.end();
  const int* letters = sharps ? kKeySharpLetters : kKeyFlatLetters;
  const unsigned first = counter;
  int placed = 0;
  for (int k = 0; k < 7; ++k) {
    const auto letter = static_cast<std::size_t>(letters[k]);
    if (before[letter] == 0 || after[letter] != 0) continue;
    const auto position = static_cast<std::int8_t>(KeyAccidentalPosition(k, sharps, state.scan.clef_type));
    PlaceObject(state.draft, counter,
                MakeObject(state.scan.x_cursor + kKeyAccidentalStep * placed, PositionY(baseline, position),
                           glyph::kNatural, NwAccidental{position, 0, false}));
    if (SideRecord* side = MutableSideAt(state.draft, counter); side != nullptr && placed > 0 && InObjectArray(first)) {
      side->moves_with = static_cast<std::uint8_t>(first);
    }
    ++counter;
    ++placed;
  }
  if (placed == 0) return 0;
  state.scan.x_cursor =
      static_cast<std::uint16_t>(state.scan.x_cursor + kKeyAccidentalStep * placed + kAfterCancellingNaturals);
  return first;
}

// The key signature of the key field, at the staff start or where a key
// changes within a line (after the naturals that cancel the key before); the
// notes after it take its key.
void PlaceKeySignature(ConversionState& state, unsigned& counter, std::uint16_t baseline, bool at_staff_start) {
  const std::array<std::int8_t, 7> before = state.scan.shown_alterations;
  const KeySignature key = ReadKeySignature(state.header);
  state.scan.pipes_mode = key.pipes;
  state.scan.key_alterations = key.alterations;
  state.scan.shown_alterations = key.shown_alterations;
  std::int8_t sharps = key.shown;
  if (sharps == kNoKeySignature) {
    if (at_staff_start) return;
    sharps = 0;  // within a line, the change to a key without signature shows as an empty one
  }
  const unsigned naturals =
      at_staff_start ? 0 : PlaceCancellingNaturals(state, counter, baseline, before, key.shown_alterations);
  Place(state, counter, baseline, glyph::kPlain, NwKeySignature{sharps}, at_staff_start);
  if (SideRecord* side = MutableSideAt(state.draft, counter); side != nullptr && InObjectArray(naturals)) {
    side->moves_with = static_cast<std::uint8_t>(naturals);
  }
  const int accidentals = std::abs(sharps);
  // An empty signature after naturals takes no room of its own.
  const int room = naturals != 0 && accidentals == 0 ? 0 : page::kKeyAccidentalAdvance * std::max(accidentals, 2);
  state.scan.x_cursor = static_cast<std::uint16_t>(state.scan.x_cursor + room);
  ++counter;
  if (state.scan.pipes_mode == PipesMode::kNaturalG) {
    // The natural on g that bagpipe music shows after its key signature.
    const auto position = static_cast<std::int8_t>(kPipesNaturalPosition + state.scan.clef_shift);
    Place(state, counter, static_cast<std::uint16_t>(PositionY(baseline, position)), glyph::kNatural,
          NwAccidental{position, 0, false}, at_staff_start);
    ++counter;
    state.scan.x_cursor = static_cast<std::uint16_t>(state.scan.x_cursor + kPipesNaturalAdvance);
  }
}

// The time signature of the meter field, at the staff start or where the
// meter changes within a line; once placed, the field is emptied.
void PlaceTimeSignature(ConversionState& state, unsigned& counter, std::uint16_t baseline, bool at_staff_start) {
  const Meter meter = ReadMeter(state.header);
  if (!state.header.meter_field.empty()) TakeMeter(state.scan, meter);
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
    place_number(lower, static_cast<std::uint16_t>(baseline + kLowerTimeNumberDrop));
    --counter;                                                         // raised once more below, as for a symbol
    const int wider = kTimeDigitWidth * static_cast<int>(widest - 1);  // the room of the further digits
    state.scan.x_cursor = static_cast<std::uint16_t>(state.scan.x_cursor + wider);
  }
  state.header.meter_field.Clear();
  ++counter;
  state.scan.x_cursor = static_cast<std::uint16_t>(state.scan.x_cursor + page::kTimeSignatureAdvance);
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
  state.scan.pending_field_count = 0;
  state.scan.x_cursor = page::kMusicStartX;
  state.scan.music_start_x = page::kMusicStartX;
  staff = StaffScan{};
  TakeCarriedSlurs(state.scan, staff.modes);
}

namespace {

void OpenStaff(ConversionState& state, StaffScan& staff) {
  if (staff.open) return;
  staff.open = true;
  // The modes the line has opened before its first note hold for that note;
  // the staff start (whose tempo note may be placed as a note) has its own.
  ScanState& scan = state.scan;
  staff.counter = PlaceStaffStart(state);
  PlaceWaitingRepeatSign(state, staff.counter);
  scan.music_start_x = scan.x_cursor;
  StartStaffEnding(scan);
  PlaceWaitingTexts(state, staff.counter);
  staff.start = {scan.x_cursor, staff.counter, 0, 0, true};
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
  KeepFieldPlace(state.header, Text(field), state.scan.line_offset);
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

namespace {

// Takes an annotation where it closes, with what annotations left open
// before it wrote; returns whether it closed. The buffer is emptied when an
// annotation closes, not when a line starts: the text of one left open at the
// end of a line goes in front of the next annotation, on a later staff too,
// so that a tune keeps the bytes it has always converted to.
bool TakeAnnotation(ConversionState& state, StaffScan& staff, const AnnotationWriting& annotation) {
  Text& buffer = state.scan.annotation_buffer;
  buffer.Append(annotation.text);
  if (!annotation.closed) return false;
  // With its closing quote, which the text carried leaves out: a full buffer
  // loses its last character instead.
  buffer.Append('"');
  Text text = buffer;
  text.PopBack();
  CarryText(state, staff, text, CarriedKind::kAnnotation);
  buffer.Clear();
  return true;
}

// Takes one token onto the staff. `prefix` holds what waits for the next
// note: the marks written before it (decorations, accidentals apart from it,
// broken rhythm, a slur's opening); most tokens empty it.
void TakeToken(ConversionState& state, StaffScan& staff, const MusicToken& token, Text& prefix) {
  StaffModes& modes = staff.modes;
  switch (token.kind) {
    case TokenKind::kNote:
    case TokenKind::kRest:
      OpenStaff(state, staff);
      state.scan.music_started = 1;
      ConvertNote(state, modes, token, prefix, staff.counter);
      // The broken rhythm after a note also shortens or lengthens the next: c>d.
      prefix.Assign(token.note.marks_to_next);
      return;
    case TokenKind::kChordOpen:
      OpenChord(modes, token.letter, prefix);
      if (token.in_annotation) return;
      modes.chord_slur_opens = static_cast<std::uint8_t>(std::min(SlurOpenings(prefix), 255u));
      break;
    case TokenKind::kChordClose:
      CloseChord(state, modes, token, staff.counter);
      if (!token.in_annotation) prefix.Assign(token.note.marks_to_next);
      return;
    case TokenKind::kBarLine: {
      OpenStaff(state, staff);
      // The break point after the bar line is the one the staff stops at.
      const bool ends_staff =
          staff.stop_at != 0 && staff.points_before + staff.break_points.size() + 1 == staff.stop_at;
      PlaceBarLine(state, token, staff.counter, ends_staff);
      break;
    }
    case TokenKind::kInvisibleBar:
      // Nothing on the page, but the bar's accidentals end, and a new bar starts.
      EndWrittenBar(state.scan);
      StartBar(state.scan);
      break;
    case TokenKind::kEnding:
      OpenEnding(state.scan, Text(token.bar.ending), LastBarLineX(state, staff.counter),
                 FollowsRepeatSign(state.draft, staff.counter));
      break;
    case TokenKind::kTuplet:
      // The mark p stands over r notes, p when r is not written.
      modes.pending_tuplet_count = token.tuplet.p;
      modes.pending_tuplet_notes = token.tuplet.r > 0 ? token.tuplet.r : token.tuplet.p;
      modes.tuplet_pending = 1;
      StartTuplet(modes, token.tuplet, state.scan.meter_upper);
      KeepSlurOpenings(prefix);
      return;
    case TokenKind::kGraceOpen:
      // Broken rhythm pairs the notes on either side of a grace group: c<{GdG}e;
      // a slur opened before the group starts at the note after it: ({g}a b).
      state.scan.marks_before_grace.Clear();
      for (char mark : prefix.view()) {
        if (mark == '<' || mark == '>' || mark == '(') state.scan.marks_before_grace.Append(mark);
      }
      modes.grace_mode = 1;
      break;
    case TokenKind::kGraceClose:
      modes.grace_mode = 0;
      prefix = state.scan.marks_before_grace;  // nothing else of the prefix goes on past the group
      state.scan.marks_before_grace.Clear();
      return;
    case TokenKind::kDecoration:
      if (token.decoration.mark != 0) prefix.Append(token.decoration.mark);
      if (token.decoration.place != MarkPlace::kNone) {
        CarryText(state, staff, Text(token.decoration.shown),
                  token.decoration.place == MarkPlace::kBelow ? CarriedKind::kBelow : CarriedKind::kAnnotation);
      }
      return;
    case TokenKind::kAccidentals:
    case TokenKind::kBrokenRhythm:
      prefix.Append(token.text);
      return;
    case TokenKind::kSlur:
      if (token.letter == ')') break;  // a slur ends at the note it follows only
      prefix.Append(token.letter);
      return;
    case TokenKind::kAnnotation:
      if (!TakeAnnotation(state, staff, token.annotation)) return;  // the marks before it wait on
      // A blank after a chord name ends the beam of the notes before it: AcBc"Am" AcBc.
      if (token.annotation.blank_after && staff.open) EndBeamBefore(state.draft, staff.counter);
      break;
    case TokenKind::kInlineField:
      if (UpperCaseLetter(token.letter) == 'V') {
        // The music after [V:...] is that voice's.
        state.scan.current_voice = static_cast<std::uint8_t>(VoiceIndex(state.header, token.field.substr(2)));
      } else {
        TakeFieldWithinStaff(state, token.field, staff);
      }
      break;
    case TokenKind::kBlank: {
      // Broken rhythm reaches the note after blanks: "G> G"; the other marks do not.
      Text marks;
      for (char mark : prefix.view()) {
        if (mark == '<' || mark == '>') marks.Append(mark);
      }
      prefix = marks;
      return;
    }
    default:
      break;  // ties and what the staff reads over: the marks before them reach no note
  }
  prefix.Clear();
}

// Where the voice meets its overlays: the voice keeps the time it has
// reached in its bar; an overlay's staff rests until that time, so that the
// bar keeps the voice's length (a bar the overlay has no music in is one rest).
void MeetVoice(ConversionState& state, StaffScan& staff, Text& prefix) {
  OverlayScan& overlay = staff.overlay;
  if (overlay.shown == 0) {
    overlay.meeting_times.push_back(state.scan.bar_time);
    return;
  }
  if (overlay.next_meeting >= overlay.meeting_times.size()) return;
  const std::optional<Fraction> voice_time = overlay.meeting_times[overlay.next_meeting++];
  const std::optional<NoteLength> rest =
      FillingRest(state.scan.bar_time, voice_time, UnitLength(state.scan.unit_length_code));
  if (!rest) return;
  MusicToken filling;
  filling.kind = TokenKind::kRest;
  filling.letter = 'z';
  filling.note.length = *rest;
  filling.note.blank_after = true;
  prefix.Clear();
  TakeToken(state, staff, filling, prefix);
}

BreakPoint PointHere(const ConversionState& state, const StaffScan& staff, bool at_bar_line) {
  return {state.scan.x_cursor, staff.counter, staff.notes, staff.bars, at_bar_line};
}

// A staff may end within a bar before the marks, texts and brackets of a
// note that nothing holds to the music before: a note or rest ended just
// before it, and no chord, grace group or tuplet is open, and no mark
// (broken rhythm) waits for it.
bool BreaksBefore(const StaffScan& staff, const MusicToken& token, const Text& prefix) {
  const StaffModes& modes = staff.modes;
  if (!staff.after_note || !prefix.empty() || token.in_annotation) return false;
  if (modes.chord_mode != 0 || modes.grace_mode != 0 || modes.tuplet_pending != 0 || modes.tuplet_left != 0 ||
      modes.tempo_note) {
    return false;
  }
  switch (token.kind) {
    case TokenKind::kNote:
    case TokenKind::kRest:
    case TokenKind::kChordOpen:
    case TokenKind::kGraceOpen:
    case TokenKind::kDecoration:
    case TokenKind::kAnnotation:
    case TokenKind::kTuplet:
    case TokenKind::kAccidentals:
      return true;
    case TokenKind::kSlur:
      return token.letter == '(';
    default:
      return false;
  }
}

// Counts what the token adds to the music measured: a note, rest or chord
// that syllables may be set to, a bar of music closed.
void CountMusic(StaffScan& staff, const MusicToken& token) {
  const bool in_group = staff.modes.chord_mode != 0 || staff.modes.grace_mode != 0;
  switch (token.kind) {
    case TokenKind::kNote:
    case TokenKind::kRest:
      if (in_group) return;
      break;
    case TokenKind::kChordClose:
      if (token.in_annotation) return;
      break;
    case TokenKind::kBarLine:
      if (staff.in_bar) ++staff.bars;
      staff.in_bar = false;
      staff.after_note = false;
      return;
    case TokenKind::kBlank:
    case TokenKind::kTie:
    case TokenKind::kComment:
    case TokenKind::kContinuation:
      return;
    case TokenKind::kSlur:
      if (token.letter == ')') return;
      staff.after_note = false;
      return;
    default:
      staff.after_note = false;
      return;
  }
  ++staff.notes;
  staff.in_bar = true;
  staff.after_note = true;
}

// Counts a break point; true when the staff ends at it.
bool MeetBreakPoint(StaffScan& staff, const BreakPoint& point) {
  staff.break_points.push_back(point);
  return staff.points_before + static_cast<unsigned>(staff.break_points.size()) == staff.stop_at;
}

}  // namespace

LinePosition StartOfLine(const Text& line, const StaffScan& staff) {
  LinePosition position{MusicLineReader{line.view()}, Text()};
  position.reader.older_chord_open = staff.modes.chord_opening == '+';  // left open by the line before
  return position;
}

bool ScanMusicLineFrom(ConversionState& state, LinePosition& position, StaffScan& staff) {
  MusicLineReader& reader = position.reader;
  MusicToken token;
  for (;;) {
    reader.other_voice = state.scan.current_voice != state.scan.converted_voice;
    const MusicLineReader before = reader;
    if (!ReadMusicToken(reader, token)) return false;
    const OverlayStep step = StepOverlay(staff.overlay.reading, token, staff.overlay.shown);
    if (step.meets) MeetVoice(state, staff, position.prefix);
    if (!step.take) continue;
    if (BreaksBefore(staff, token, position.prefix) && MeetBreakPoint(staff, PointHere(state, staff, false))) {
      reader = before;  // the note begins the next staff
      return true;
    }
    TakeToken(state, staff, token, position.prefix);
    if (staff.overlay.shown != 0) {
      // The brackets of endings stand over the voice's staff only.
      state.scan.ending_label.Clear();
      state.scan.ending_open = false;
    }
    CountMusic(staff, token);
    if (token.kind == TokenKind::kBarLine && MeetBreakPoint(staff, PointHere(state, staff, true))) return true;
  }
}

void ScanMusicLine(ConversionState& state, const Text& line, StaffScan& staff) {
  LinePosition position = StartOfLine(line, staff);
  ScanMusicLineFrom(state, position, staff);
}

BreakPoint StaffEndPoint(const ConversionState& state, const StaffScan& staff) {
  BreakPoint end = PointHere(state, staff, true);
  if (staff.in_bar) ++end.bars;
  return end;
}

}  // namespace stavix
