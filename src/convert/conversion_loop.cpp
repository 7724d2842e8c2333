#include "convert/conversion_loop.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "abc/body_lines.h"
#include "abc/field_lines.h"
#include "abc/key_signature.h"
#include "abc/lyrics.h"
#include "abc/voices.h"
#include "core/fatal_error.h"
#include "core/staff_draft.h"
#include "finish/finish_staff.h"
#include "finish/overlay_bars.h"
#include "finish/staff_spacing.h"
#include "finish/words_placement.h"
#include "notes/curves.h"
#include "scan/accidentals.h"
#include "scan/bar_lines.h"
#include "scan/bar_time.h"
#include "scan/field_application.h"
#include "scan/slurs.h"
#include "scan/staff_scan.h"
#include "scan/staff_words.h"
#include "scan/text_objects.h"

namespace stavix {

namespace {

// At most this many field and comment lines stand between two continued lines.
constexpr std::size_t kMaxFieldLinesBetween = 16;

void StartBody(ConversionState& state) {
  state.scan.annotation_buffer.Clear();
  state.scan.unit_length_code = UnitLengthOrFail(state.header);
  state.scan.current_staff = 0;
  state.scan.pipes_mode = PipesMode::kNone;
  state.scan.waiting_text_count = 0;
  EndBarAccidentals(state.scan);
  StartBar(state.scan);
}

// A field line that does not shape the staves: a part's label (P:) shows at
// the start of the next staff; the others are read over.
void TakeOtherFieldLine(ConversionState& state, const Text& line) {
  if (IsFieldLine(line.view(), 'P', LetterCase::kEither)) {
    const Text label = TrimBlanks(Text(line.view().substr(2)));
    if (!label.empty()) KeepForNextStaff(state.scan, label, CarriedKind::kPartLabel);
  }
}

// The lines of the body, with lines the loop gives back to be read again.
struct BodyLineSource {
  AbcReader* input;
  bool in_text_block = false;
  struct Line {
    BodyLine kind;
    Text content;
  };
  std::vector<Line> given_back;  // the last one is read first
};

BodyLine NextLine(BodyLineSource& lines, Text& content) {
  if (!lines.given_back.empty()) {
    content = lines.given_back.back().content;
    const BodyLine kind = lines.given_back.back().kind;
    lines.given_back.pop_back();
    return kind;
  }
  content.Clear();
  return NextBodyLine(*lines.input, content, lines.in_text_block);
}

// Gives back lines, to be read again in their order.
void GiveBack(BodyLineSource& lines, std::vector<BodyLineSource::Line>& read) {
  for (auto line = read.rbegin(); line != read.rend(); ++line) lines.given_back.push_back(*line);
  read.clear();
}

// A music line that ends in a backslash (a comment may follow it) continues on
// the next music line.
bool IsContinued(const Text& line) {
  const Text music = TrimBlanks(line);
  return !music.empty() && music[music.size() - 1] == '\\';
}

// Everything a continued line may change, kept to take back when the line
// after it does not fit the staff.
struct StaffSnapshot {
  TuneHeader header;
  ScanState scan;
  StaffScan staff;
  StaffDraft draft;
};

void Save(const ConversionState& state, const StaffScan& staff, StaffSnapshot& snapshot) {
  snapshot.header = state.header;
  snapshot.scan = state.scan;
  snapshot.staff = staff;
  snapshot.draft = state.draft;
}

void Restore(ConversionState& state, StaffScan& staff, const StaffSnapshot& snapshot) {
  state.header = snapshot.header;
  state.scan = snapshot.scan;
  staff = snapshot.staff;
  state.draft = snapshot.draft;
}

// The W: lines are taken once, as the pass of the first voice over the body
// meets them.
bool TakesWordsLines(const ConversionState& state) { return state.scan.converted_voice == 0; }

// The verses of the lines read between two music lines, whose W: lines go to
// the words after the tune.
std::vector<std::string> VersesBetween(ConversionState& state, const std::vector<BodyLineSource::Line>& read) {
  WordsReading reading;
  for (const BodyLineSource::Line& line : read) {
    if (line.kind != BodyLine::kStaff)
      ReadWordsLine(state.words.words_lines, reading, line.content, TakesWordsLines(state));
  }
  return VersesRead(reading);
}

// The verses written after the staff's last music line, read without taking
// the lines: the loop reads them again (those given back first) and takes
// their W: lines then; with `take_words` (the loop reads no more) they are
// taken here.
std::vector<std::string> VersesAfterStaff(ConversionState& state, BodyLineSource& lines, bool take_words) {
  WordsReading reading;
  for (auto line = lines.given_back.rbegin(); line != lines.given_back.rend(); ++line) {
    if (line->kind == BodyLine::kStaff || line->kind == BodyLine::kEnd) return VersesRead(reading);
    ReadWordsLine(state.words.words_lines, reading, line->content, take_words);
  }
  const std::uint64_t offset = InputOffset(*lines.input);
  bool in_text_block = lines.in_text_block;
  Text content;
  for (;;) {
    content.Clear();
    const BodyLine kind = NextBodyLine(*lines.input, content, in_text_block);
    if (kind == BodyLine::kStaff || kind == BodyLine::kEnd) break;
    ReadWordsLine(state.words.words_lines, reading, content, take_words);
  }
  RewindTo(*lines.input, offset);
  return VersesRead(reading);
}

// Joins the music lines that continue the staff's last line, as long as the
// joined music fits the staff at its natural spacing. Field lines between
// them take effect where they stand (a part's label shows there, a key or
// meter change shows its signature); a voice's line, or a line of music
// that does not fit, ends the staff at the backslash, and is read again.
// The verses written after a line that another joins are set to its notes,
// and to those of the lines before it that have none; returns the first
// object of the notes that no verse has been set to yet.
// A line the staff was scanned from: a music line, or a field line between
// two continued lines, which takes effect where it stands.
struct StaffLine {
  Text content;
  bool field = false;
};

unsigned JoinContinuedLines(ConversionState& state, BodyLineSource& lines, const Text& first, StaffScan& staff,
                            std::unique_ptr<StaffSnapshot>& snapshot, std::vector<StaffLine>& staff_lines) {
  Text line = first;
  std::vector<BodyLineSource::Line> read;
  Text content;
  unsigned words_start = kFirstIndexAfterClef;
  while (staff.open && IsContinued(line)) {
    BodyLine kind;
    for (;;) {
      kind = NextLine(lines, content);
      read.push_back({kind, content});
      if (kind == BodyLine::kStaff || kind == BodyLine::kEnd || IsFieldLine(content.view(), 'V', LetterCase::kEither))
        break;
      if (read.size() > kMaxFieldLinesBetween) break;
    }
    if (kind != BodyLine::kStaff) break;
    if (!snapshot) snapshot = std::make_unique<StaffSnapshot>();
    Save(state, staff, *snapshot);
    const unsigned line_end = staff.counter - 1;
    for (const BodyLineSource::Line& between : read) {
      if (between.kind == BodyLine::kField || IsFieldLine(between.content.view(), 'P', LetterCase::kEither)) {
        TakeFieldWithinStaff(state, between.content.view(), staff);
      }
    }
    ScanMusicLine(state, content, staff);
    if (state.scan.x_cursor > page::kJustifiedRightEdge || staff.counter - 1 > kMaxObjects) {
      Restore(state, staff, *snapshot);
      break;
    }
    if (const std::vector<std::string> verses = VersesBetween(state, read); !verses.empty()) {
      SetStaffWords(state, verses, words_start, line_end);
      words_start = line_end + 1;
    }
    for (const BodyLineSource::Line& between : read) {
      if (between.kind == BodyLine::kField || IsFieldLine(between.content.view(), 'P', LetterCase::kEither)) {
        staff_lines.push_back({between.content, true});
      }
    }
    staff_lines.push_back({content, false});
    read.clear();
    line = content;
  }
  GiveBack(lines, read);
  return words_start;
}

// Takes a V: line: the music after it is that voice's; declared with a clef,
// the voice's staves take it.
void TakeVoiceLine(ConversionState& state, const Text& line) {
  const std::size_t voice = VoiceIndex(state.header, line.view().substr(2));
  state.scan.current_voice = static_cast<std::uint8_t>(voice);
  if (voice == state.scan.converted_voice) {
    SetKeyClef(state.scan, ReadKeyProperties(state.header.voices[voice].properties.view()));
  }
}

// A failure of a field read between music lines (a field line, or a field of
// the line before that takes effect after it) counts only when music follows:
// nothing on the page shows a field after the last music line.
struct DeferredFailure {
  std::optional<FatalError> failure;

  template <typename Step>
  void Run(Step step) {
    try {
      step();
    } catch (const FatalError& error) {
      if (!failure) failure = error;
    }
  }
  void RaiseIfAny() const {
    if (failure) throw *failure;
  }
};

// The curves, on the staff before, of the slurs carried over its end that
// the staff just scanned has closed: from their start to that staff's last
// object, as a tie runs to the staff's end, after its objects.
void DrawSlursToStaffEnd(ScanState& scan, ScannedStaff& before) {
  for (std::uint8_t k = 0; k < scan.slurs_closed_from_staff_before_count; ++k) {
    const OpenSlur& slur = scan.slurs_closed_from_staff_before[k];
    const std::size_t last = before.objects.size();
    if (slur.start == 0 || slur.start > last || last + 3 > kMaxObjects) continue;
    const NwObject& start = before.objects[slur.start - 1];
    const NwObject& end = before.objects[last - 1];
    for (const NwObject& point :
         CurvePoints({start.x, start.y}, {end.x, end.y}, slur.bend, static_cast<unsigned>(last + 1))) {
      before.objects.push_back(point);
      SideRecord side;
      side.run_to_staff_end = 1;
      before.sides.push_back(side);
    }
  }
  scan.slurs_closed_from_staff_before_count = 0;
}

// What the scan knows where a staff begins, to read the staff's music again
// for each of its overlays.
struct StaffStart {
  TuneHeader header;
  ScanState scan;
};

// The staff of the voice that the staves of the body end with: the last but
// those of its overlays.
ScannedStaff& LastVoiceStaff(ScannedBody& body) {
  std::size_t k = body.staves.size() - 1;
  while (k > 0 && body.staves[k].overlay) --k;
  return body.staves[k];
}

// A staff of this many objects fits the file: a byte counts its objects,
// another the staves of all voices together.
void CheckStaffFits(const ConversionState& state, const ScannedBody& body, unsigned objects) {
  if (objects > kMaxObjects) FatalExit("Too many objects in staff #" + std::to_string(state.scan.current_staff));
  if (body.staves.size() == kMaxStaves) {
    FatalExit("Too many staves in song #" + std::to_string(state.header.reference_number) + ".");
  }
}

// Adds the staff scanned into the draft to the body.
ScannedStaff& AddStaff(const ConversionState& state, ScannedBody& body, unsigned objects) {
  ScannedStaff& scanned = body.staves.emplace_back();
  scanned.objects = FirstObjects(state.draft, objects);
  scanned.sides = FirstSides(state.draft, objects);
  return scanned;
}

// The staves of the overlays of the staff just scanned from `lines`, one
// for each layer, each read from the staff's start again: with the staff's
// clef, key and meter and its key and meter changes, but none of the texts,
// slurs or endings that the voice's staff shows. The scan goes on as the
// voice's staff left it, with the staves counted.
void ScanOverlayStaves(ConversionState& state, const StaffStart& start, const std::vector<StaffLine>& lines,
                       const StaffScan& voice_staff, ScannedBody& body) {
  const auto after = std::make_unique<StaffStart>(StaffStart{state.header, state.scan});
  const std::uint8_t voice_staff_number = state.scan.current_staff;
  for (unsigned layer = 1; layer <= voice_staff.overlay.reading.layers; ++layer) {
    state.header = start.header;
    state.header.tempo_field.Clear();
    state.scan = start.scan;
    state.scan.current_staff = static_cast<std::uint8_t>(std::min(voice_staff_number + layer, 255u));
    state.scan.waiting_text_count = 0;
    state.scan.annotation_buffer.Clear();
    state.scan.carried_slur_count = 0;
    state.scan.ending_label.Clear();
    state.scan.ending_open = false;
    ResetDraft(state.draft);
    StaffScan staff;
    BeginStaff(state, staff);
    staff.overlay.shown = layer;
    staff.overlay.meeting_times = voice_staff.overlay.meeting_times;
    for (const StaffLine& line : lines) {
      if (!line.field) {
        ScanMusicLine(state, line.content, staff);
      } else if (!IsFieldLine(line.content.view(), 'P', LetterCase::kEither)) {
        TakeFieldWithinStaff(state, line.content.view(), staff);
      }
    }
    if (!staff.open) continue;
    CheckStaffFits(state, body, staff.counter - 1);
    AddStaff(state, body, staff.counter - 1).overlay = true;
    ++after->scan.current_staff;
  }
  state.header = after->header;
  state.scan = after->scan;
}

// Reads the lines of the body into the staves of the voice being converted.
void ScanVoice(ConversionState& state, AbcReader& input, ScannedBody& body) {
  BodyLineSource lines{&input, false, {}};
  Text content;
  StaffScan staff;
  std::unique_ptr<StaffSnapshot> snapshot;  // made at the first continued line
  std::unique_ptr<StaffStart> start;        // the scan where the staff being scanned begins
  std::vector<StaffLine> staff_lines;       // the lines it is scanned from
  bool after_words = false;                 // the line before was a W: line, which "+:" goes on with
  DeferredFailure deferred;
  for (;;) {
    const BodyLine line_kind = NextLine(lines, content);
    if (line_kind == BodyLine::kEnd) return;
    if (IsFieldLine(content.view(), 'V', LetterCase::kEither) && line_kind == BodyLine::kPassOver) {
      TakeVoiceLine(state, content);
      continue;
    }
    const bool this_voice = state.scan.current_voice == state.scan.converted_voice;
    if (line_kind == BodyLine::kPassOver) {
      if (this_voice) TakeOtherFieldLine(state, content);
      if (TakesWordsLines(state)) TakeWordsField(state.words.words_lines, content, after_words);
      continue;
    }
    after_words = false;
    if (line_kind == BodyLine::kField) {
      if (this_voice) deferred.Run([&] { ApplyFieldLine(state, content); });  // a voice's fields are its own
      continue;
    }
    deferred.RaiseIfAny();
    ++state.scan.current_staff;
    if (!start) start = std::make_unique<StaffStart>();
    start->header = state.header;
    start->scan = state.scan;
    staff_lines.assign(1, {content, false});
    ResetDraft(state.draft);
    BeginStaff(state, staff);
    ScanMusicLine(state, content, staff);
    const unsigned words_start = JoinContinuedLines(state, lines, content, staff, snapshot, staff_lines);
    if (!staff.open) {
      // No note, rest or bar line: no staff. Its texts wait for the next one.
      --state.scan.current_staff;
      deferred.Run([&] { ApplyPendingFields(state); });
      continue;
    }
    EndStaffEnding(state, staff.counter);
    const unsigned n = staff.counter - 1;
    CheckStaffFits(state, body, n);
    SetStaffWords(state, VersesAfterStaff(state, lines, false), words_start, n);
    if (!body.staves.empty()) DrawSlursToStaffEnd(state.scan, LastVoiceStaff(body));
    CarrySlursOver(state.scan, staff.modes);
    ScannedStaff& scanned = AddStaff(state, body, n);
    scanned.syllables = std::move(state.words.syllables);
    state.words.syllables.clear();
    if (staff.overlay.reading.layers > 0) ScanOverlayStaves(state, *start, staff_lines, staff, body);
    deferred.Run([&] { ApplyPendingFields(state); });
  }
}

}  // namespace

ScannedBody ScanBody(ConversionState& state, AbcReader& input) {
  RewindToBody(state.header, input);
  // The staves take the clef the header's K: field names.
  SetKeyClef(state.scan, state.header.key_clef_type, state.header.key_middle_position);
  StartBody(state);
  // The C: lines the top of the page has no room for go after the tune.
  state.words.credit_lines.clear();
  for (std::size_t k = kComposerLinesAtTop; k < state.header.composer_count; ++k) {
    state.words.credit_lines.push_back(state.header.composers[k].str());
  }
  ResetDraft(state.draft);
  ScannedBody body;
  // Voice after voice: every staff of the first voice, then of the second,
  // ...; each voice starts from the tune header's fields, and when the tune
  // has several, its first staff shows its name.
  const std::size_t voices = std::max<std::size_t>(state.header.voice_count, 1);
  std::unique_ptr<const ConversionState> start;
  if (voices > 1) {
    auto copy = std::make_unique<ConversionState>();
    copy->header = state.header;
    copy->scan = state.scan;
    start = std::move(copy);
  }
  for (std::size_t voice = 0; voice < voices; ++voice) {
    if (voice > 0) {
      RewindToBody(start->header, input);
      const std::uint8_t staves = state.scan.current_staff;
      state.header = start->header;
      state.header.tempo_field.Clear();  // the tempo stands once, at the top of the page
      state.scan = start->scan;
      state.scan.current_staff = staves;
    }
    state.scan.converted_voice = static_cast<std::uint8_t>(voice);
    state.scan.current_voice = 0;
    if (state.header.voice_count > 0) {
      const Voice& converted = state.header.voices[voice];
      SetKeyClef(state.scan, ReadKeyProperties(converted.properties.view()));
      if (state.header.voice_count >= 2) KeepForNextStaff(state.scan, VoiceLabel(converted), CarriedKind::kVoiceName);
    }
    ScanVoice(state, input, body);
  }
  return body;
}

NwFile FinishBody(const ScannedBody& body, StaffDraft& draft, SongWords& words) {
  NwFile page;
  page.staves.reserve(body.staves.size());
  // The last line of music is the last staff but the staves of its overlays.
  std::size_t last_line = body.staves.size();
  while (last_line > 1 && body.staves[last_line - 1].overlay) --last_line;
  BarGrid voice_bars;  // of the last staff of a voice finished
  for (std::size_t k = 0; k < body.staves.size(); ++k) {
    const ScannedStaff& staff = body.staves[k];
    const auto baseline = static_cast<std::uint16_t>(StaffBaselineOf(static_cast<unsigned>(k + 1)));
    StaffPlace place{baseline, k + 1 == last_line, std::nullopt};
    if (staff.overlay) place.bars_above = voice_bars;
    const auto count = static_cast<unsigned>(staff.objects.size());
    LoadDraft(draft, staff.objects, staff.sides);
    words.syllables = staff.syllables;
    MakeRoomForWords(draft, place.baseline, words.syllables, count);
    FinishStaff(draft, place, count);
    if (!staff.overlay) voice_bars = BarGridOf(draft, count);
    // The words after the tune go under the page's last staff.
    const unsigned objects =
        PlaceWords(draft, {place.baseline, k + 1 == body.staves.size(), std::nullopt}, words, count);
    std::uint16_t staff_baseline = place.baseline;
    if (k == 0) {
      // A tall page top (long credit lines under the title) pushes the first staff down.
      const int drop = PageHeaderDrop(draft, staff_baseline, objects);
      MoveStaffBelowPageHeader(draft, staff_baseline, objects, drop);
      staff_baseline = static_cast<std::uint16_t>(staff_baseline + drop);
    }
    NwStaff finished = TakeStaff(draft, objects, staff_baseline);
    // Each staff stands the staff spacing below the one before, or lower
    // where the texts of the two (the verses above, the chord names below)
    // would touch each other or the music.
    if (!page.staves.empty()) {
      const NwStaff& before = page.staves.back();
      const int distance = StaffDistance(before, finished);
      MoveStaffDown(finished, before.baseline + distance - finished.baseline);
    }
    page.staves.push_back(std::move(finished));
  }
  return page;
}

}  // namespace stavix
