#include "convert/conversion_loop.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "abc/body_lines.h"
#include "abc/field_lines.h"
#include "abc/key_signature.h"
#include "abc/lyrics.h"
#include "abc/meter.h"
#include "abc/voices.h"
#include "convert/score_systems.h"
#include "core/fatal_error.h"
#include "core/staff_draft.h"
#include "finish/finish_staff.h"
#include "finish/overlay_bars.h"
#include "finish/staff_spacing.h"
#include "finish/system_bars.h"
#include "finish/words_placement.h"
#include "notes/curves.h"
#include "notes/fraction.h"
#include "notes/note_lengths.h"
#include "scan/accidentals.h"
#include "scan/bar_lines.h"
#include "scan/bar_time.h"
#include "scan/field_application.h"
#include "scan/slurs.h"
#include "scan/staff_breaks.h"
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
    std::uint64_t offset = 0;  // where the line starts in the input
  };
  std::vector<Line> given_back;  // the last one is read first
  std::uint64_t offset = 0;      // where the line NextLine gave last starts
};

BodyLine NextLine(BodyLineSource& lines, Text& content) {
  if (!lines.given_back.empty()) {
    content = lines.given_back.back().content;
    const BodyLine kind = lines.given_back.back().kind;
    lines.offset = lines.given_back.back().offset;
    lines.given_back.pop_back();
    return kind;
  }
  content.Clear();
  std::vector<Text> later_pieces;
  const BodyLine kind = NextBodyLine(*lines.input, content, lines.in_text_block, later_pieces);
  lines.offset = lines.input->line_start;
  // The pieces of a long music line come next, as the lines that continue it.
  for (auto piece = later_pieces.rbegin(); piece != later_pieces.rend(); ++piece) {
    lines.given_back.push_back({BodyLine::kStaff, *piece, lines.offset});
  }
  return kind;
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

// The W: lines are taken once, as the pass of the first voice over the body
// meets them.
bool TakesWordsLines(const ConversionState& state) { return state.scan.converted_voice == state.scan.first_voice; }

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

// A line the staff was scanned from: a music line, or a field line between
// two continued lines, which takes effect where it stands.
struct StaffLine {
  Text content;
  bool field = false;
};

// A music line of a staff, and the lines read between it and the music line
// it continues (none for the first).
struct JoinedLine {
  std::vector<BodyLineSource::Line> before;
  Text music;
  std::uint64_t offset = 0;  // where the music line starts in the input
};

// The music line and those that continue it: a line that ends in a
// backslash goes on in the next music line; a voice's line, or more field
// lines than stand between continued lines, ends it. The lines read after
// the last are given back. With `voice_lines`, every music line up to the
// next V: field or line of another voice goes on.
std::vector<JoinedLine> ReadJoinedLines(BodyLineSource& lines, const Text& first, bool voice_lines = false) {
  std::vector<JoinedLine> joined{{{}, first, lines.offset}};
  std::vector<BodyLineSource::Line> read;
  Text content;
  while (voice_lines || IsContinued(joined.back().music)) {
    BodyLine kind;
    for (;;) {
      kind = NextLine(lines, content);
      read.push_back({kind, content, lines.offset});
      if (kind == BodyLine::kStaff || kind == BodyLine::kEnd || IsFieldLine(content.view(), 'V', LetterCase::kEither))
        break;
      if (!voice_lines && read.size() > kMaxFieldLinesBetween) break;
    }
    if (kind != BodyLine::kStaff || (voice_lines && TrimBlanks(content).view().starts_with("[V:"))) break;
    read.pop_back();
    joined.push_back({std::move(read), content, lines.offset});
    read.clear();
  }
  GiveBack(lines, read);
  return joined;
}

// The lines a staff of joined lines was scanned from, in order: each music
// line, and the field lines between two of them that take effect there.
std::vector<StaffLine> StaffLinesOf(const std::vector<JoinedLine>& joined) {
  std::vector<StaffLine> staff_lines;
  for (const JoinedLine& line : joined) {
    for (const BodyLineSource::Line& between : line.before) {
      if (between.kind == BodyLine::kField || IsFieldLine(between.content.view(), 'P', LetterCase::kEither)) {
        staff_lines.push_back({between.content, true});
      }
    }
    staff_lines.push_back({line.music, false});
  }
  return staff_lines;
}

// Gives back the joined lines from `from` on, to be read again.
void GiveBackJoined(BodyLineSource& lines, std::vector<JoinedLine>& joined, std::size_t from) {
  std::vector<BodyLineSource::Line> read;
  for (std::size_t k = from; k < joined.size(); ++k) {
    read.insert(read.end(), joined[k].before.begin(), joined[k].before.end());
    read.push_back({BodyLine::kStaff, joined[k].music, joined[k].offset});
  }
  joined.resize(from);
  GiveBack(lines, read);
}

// The clef a voice's staves show: the one it is declared with, else, in a
// score whose order sets it on a staff with another voice, that voice's.
KeyProperties VoiceClef(const TuneHeader& header, std::size_t voice) {
  KeyProperties own = ReadKeyProperties(header.voices[voice].properties.view());
  if (own.clef_type || own.middle_position) return own;
  if (const std::optional<std::size_t> leader = StaffLeader(header, voice)) {
    const KeyProperties shared = ReadKeyProperties(header.voices[*leader].properties.view());
    own.clef_type = shared.clef_type;
    own.middle_position = shared.middle_position;
  }
  return own;
}

// Takes a V: line: the music after it is that voice's; declared with a clef,
// the voice's staves take it.
void TakeVoiceLine(ConversionState& state, const Text& line) {
  const std::size_t voice = VoiceIndex(state.header, line.view().substr(2));
  state.scan.current_voice = static_cast<std::uint8_t>(voice);
  if (voice == state.scan.converted_voice) SetKeyClef(state.scan, VoiceClef(state.header, voice));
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
  if (objects > kMaxObjects) {
    FatalExitAt(AbcPlace{state.scan.line_offset, ""},
                "Too many objects in staff #" + std::to_string(state.scan.current_staff));
  }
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
    const ScannedStaff& voice_staff_scanned = LastVoiceStaff(body);
    const std::size_t voice = voice_staff_scanned.voice;
    const unsigned line = voice_staff_scanned.line;
    const unsigned piece = voice_staff_scanned.piece;
    ScannedStaff& scanned = AddStaff(state, body, staff.counter - 1);
    scanned.overlay = true;
    scanned.voice = voice;
    scanned.line = line;
    scanned.piece = piece;
    ++after->scan.current_staff;
  }
  state.header = after->header;
  state.scan = after->scan;
}

// A staff of the first voice of a score: where it stands and the bars of music it holds.
struct FirstVoiceStaff {
  unsigned line = 0;
  unsigned piece = 0;
  unsigned bars = 0;
};

// The staves of joined music lines being scanned: the staff and how it
// ends, and the notes the next verse is set to.
struct JoinedScan {
  StaffScan staff;
  // The break points after which the staves end, counted from 1 over all
  // the lines, and how many of them the staves before met.
  std::vector<unsigned> stops;
  std::size_t next_stop = 0;
  unsigned points_met = 0;
  // Scanned to be measured: music that does not fit one staff is not kept.
  bool measuring = true;
  // The notes no verse has been set to yet: from this object of the staff
  // on, and on the staves the music was broken onto before it.
  unsigned words_from = kFirstIndexAfterClef;
  WordsRun words_run;
  std::size_t words_first_staff = 0;  // of the body's staves, the run's first
  std::size_t most_verses = 0;        // under one line
  // In a score: the line of music the staves belong to, the staves of it
  // committed so far, and whether the music is broken where the first voice's
  // staves of the line end, measured or not.
  unsigned line = 0;
  unsigned pieces = 0;
  bool follows_first_voice = false;
  // Lines that start with another voice's music are read as one all the
  // same, as every voice's pass reads them, so that all count the same lines.
  bool keeps_lines = false;
  std::vector<FirstVoiceStaff> first_voice;  // the first voice's staves the staves stand beside
};

// In a score, a voice's staves after its first show its short name, when it has one.
void KeepShortName(ConversionState& state, const ScannedBody& body) {
  if (state.header.voice_count < 2) return;
  const std::size_t voice = state.scan.converted_voice;
  const Text& short_name = state.header.voices[voice].short_name;
  if (short_name.empty()) return;
  const bool shown_before = std::any_of(body.staves.begin(), body.staves.end(),
                                        [&](const ScannedStaff& s) { return s.voice == voice && !s.overlay; });
  // A line of another voice makes no staff: the name waiting for the next staff waits on.
  const auto waiting = state.scan.waiting_texts.begin();
  const bool kept = std::any_of(waiting, waiting + static_cast<std::ptrdiff_t>(state.scan.waiting_text_count),
                                [](const WaitingText& text) { return text.kind == CarriedKind::kVoiceName; });
  if (shown_before && !kept) KeepForNextStaff(state.scan, short_name, CarriedKind::kVoiceName);
}

void BeginJoinedStaff(ConversionState& state, JoinedScan& scan, const ScannedBody& body) {
  ++state.scan.current_staff;
  KeepShortName(state, body);
  ResetDraft(state.draft);
  BeginStaff(state, scan.staff);
  scan.staff.points_before = scan.points_met;
  scan.staff.stop_at = scan.next_stop < scan.stops.size() ? scan.stops[scan.next_stop] : 0;
  scan.words_from = kFirstIndexAfterClef;
  if (scan.words_run.parts == 0) scan.words_first_staff = body.staves.size();
}

// Sets the verses to the notes since the last verse, up to object `to` of
// the staff being scanned: those on staves already ended join theirs.
void SetJoinedWords(ConversionState& state, JoinedScan& scan, const std::vector<std::string>& verses, unsigned to,
                    ScannedBody& body) {
  scan.most_verses = std::max(scan.most_verses, verses.size());
  if (verses.empty()) return;
  if (scan.words_run.parts == 0) {
    SetStaffWords(state, verses, scan.words_from, to);
  } else {
    AddRunPart(scan.words_run, state.draft, scan.words_from, to);
    std::vector<std::vector<StaffSyllable>> parts = SetRunWords(verses, scan.words_run);
    for (std::size_t k = 0; k < parts.size(); ++k) {
      const std::size_t staff = scan.words_first_staff + k;
      std::vector<StaffSyllable>& into =
          staff < body.staves.size() ? body.staves[staff].syllables : state.words.syllables;
      into.insert(into.end(), parts[k].begin(), parts[k].end());
    }
    scan.words_run = WordsRun{};
  }
  scan.words_from = to + 1;
}

// The staff scanned joins the body, with the syllables set to its notes.
void CommitStaff(ConversionState& state, JoinedScan& scan, ScannedBody& body, DeferredFailure& deferred) {
  StaffScan& staff = scan.staff;
  const unsigned n = staff.counter - 1;
  CheckStaffFits(state, body, n);
  if (!body.staves.empty()) DrawSlursToStaffEnd(state.scan, LastVoiceStaff(body));
  CarrySlursOver(state.scan, staff.modes);
  ScannedStaff& scanned = AddStaff(state, body, n);
  scanned.voice = state.scan.converted_voice;
  scanned.line = scan.line;
  scanned.piece = scan.pieces;
  if (scan.pieces < scan.first_voice.size()) {
    scanned.line = scan.first_voice[scan.pieces].line;
    scanned.piece = scan.first_voice[scan.pieces].piece;
  }
  ++scan.pieces;
  scanned.bars = staff.bars + (staff.in_bar ? 1 : 0);
  scanned.syllables = std::move(state.words.syllables);
  state.words.syllables.clear();
  deferred.Run([&] { ApplyPendingFields(state); });
}

// The staff the music reached its stop on ends there: its notes wait in
// the run for the verse after the line, and the next staff goes on.
void BreakJoinedStaff(ConversionState& state, JoinedScan& scan, ScannedBody& body, DeferredFailure& deferred) {
  StaffScan& staff = scan.staff;
  scan.points_met += static_cast<unsigned>(staff.break_points.size());
  ++scan.next_stop;
  EndStaffEnding(state, staff.counter);
  AddRunPart(scan.words_run, state.draft, scan.words_from, staff.counter - 1);
  CommitStaff(state, scan, body, deferred);
  BeginJoinedStaff(state, scan, body);
}

// What a staff of the joined lines holds besides its music, for measuring
// how they are broken: the start of the staff scanned, with the syllables
// under each note of as many verses as stand under a staff.
StaffRoom RoomOf(const StaffScan& staff, std::size_t verses) {
  return {staff.start.x, staff.start.objects - 1, static_cast<unsigned>(std::min<std::size_t>(verses, 255))};
}

enum class JoinedResult { kStaves, kNoStaff, kTooWide };

// Scans the joined lines onto staves, ending one at each stop; the last
// ends after the lines, with the verses written after them. Measuring,
// music that does not fit one staff is left for the caller to break
// (kTooWide: nothing joined the body). A first line without a note, rest
// or bar line makes no staff, and the lines after it are given back.
JoinedResult ScanJoinedLines(ConversionState& state, BodyLineSource& lines, std::vector<JoinedLine>& joined,
                             JoinedScan& scan, ScannedBody& body, DeferredFailure& deferred) {
  BeginJoinedStaff(state, scan, body);
  StaffScan& staff = scan.staff;
  for (std::size_t k = 0; k < joined.size(); ++k) {
    if (k > 0) {
      // The verses after the line before are set to its notes before this
      // line may break the staff.
      SetJoinedWords(state, scan, VersesBetween(state, joined[k].before), staff.counter - 1, body);
      for (const BodyLineSource::Line& between : joined[k].before) {
        if (between.kind == BodyLine::kField || IsFieldLine(between.content.view(), 'P', LetterCase::kEither)) {
          state.scan.line_offset = between.offset;
          TakeFieldWithinStaff(state, between.content.view(), staff);
        }
      }
    }
    state.scan.line_offset = joined[k].offset;
    LinePosition position = StartOfLine(joined[k].music, staff);
    while (ScanMusicLineFrom(state, position, staff)) BreakJoinedStaff(state, scan, body, deferred);
    if (k == 0 && !staff.open && scan.next_stop == 0 && !scan.keeps_lines) {
      GiveBackJoined(lines, joined, 1);
      return JoinedResult::kNoStaff;
    }
  }
  if (!staff.open) return JoinedResult::kNoStaff;  // the last break ended the music
  EndStaffEnding(state, staff.counter);
  SetJoinedWords(state, scan, VersesAfterStaff(state, lines, false), staff.counter - 1, body);
  if (scan.measuring) {
    StaffRoom room = RoomOf(staff, 0);
    room.start_objects += static_cast<unsigned>(state.words.syllables.size());
    if (scan.follows_first_voice || !PartFits(staff.start, StaffEndPoint(state, staff), room)) {
      return JoinedResult::kTooWide;
    }
  }
  CommitStaff(state, scan, body, deferred);
  return JoinedResult::kStaves;
}

// How the lines of music of a score are counted: the lines of the voices
// written one after the other (the lines of V:1, then those of V:2, ...) are
// the same lines of music, each set as one system; a V: field that names a
// voice which has lines already starts the next lines, after the most lines
// any voice reached.
struct LineCount {
  std::array<unsigned, kMaxVoices> in_block{};
  unsigned block_start = 0;
  unsigned block_end = 0;
};

bool StartsBlock(const LineCount& count, std::size_t voice) { return count.in_block[voice] > 0; }

void StartBlock(LineCount& count) {
  count.block_start = count.block_end;
  count.in_block.fill(0);
}

unsigned TakeLine(LineCount& count, std::size_t voice) {
  const unsigned line = count.block_start + count.in_block[voice]++;
  count.block_end = std::max(count.block_end, line + 1);
  return line;
}

// The voice a music line is of: the one an inline [V:...] field it starts
// with names, else the voice of the lines before.
std::size_t VoiceOfLine(const ConversionState& state, const Text& line) {
  const Text music = TrimBlanks(line);
  if (!music.view().starts_with("[V:")) return state.scan.current_voice;
  const std::size_t close = std::min(music.view().find(']'), music.size());
  return VoiceIndex(state.header, music.view().substr(3, close - 3));
}

// The staves of the first voice on the lines of music from `from` to `to`, in order.
std::vector<FirstVoiceStaff> FirstVoiceStaves(const ScannedBody& body, std::size_t first, unsigned from, unsigned to) {
  std::vector<FirstVoiceStaff> staves;
  for (const ScannedStaff& staff : body.staves) {
    if (staff.voice == first && !staff.overlay && staff.line >= from && staff.line <= to) {
      staves.push_back({staff.line, staff.piece, staff.bars});
    }
  }
  return staves;
}

bool HasStaff(const ScannedBody& body, std::size_t voice, const FirstVoiceStaff& beside) {
  return std::any_of(body.staves.begin(), body.staves.end(), [&](const ScannedStaff& s) {
    return s.voice == voice && s.line == beside.line && s.piece == beside.piece;
  });
}

// At most this many whole-bar rests stand on a staff of a voice that rests.
constexpr unsigned kMostRestBars = 64;

// A music line of whole-bar rests, one for each of `bars` bars, each as
// long as a bar of the voice's meter (a whole note without one).
Text WholeBarRests(const ConversionState& state, unsigned bars) {
  // The meter not shown yet is the one the staff's time signature will show.
  const Fraction bar = state.header.meter_field.empty() ? state.scan.bar_length : BarLength(ReadMeter(state.header));
  const Fraction unit = UnitLength(state.scan.unit_length_code);
  const Fraction units = Reduced(bar.numerator * unit.denominator, bar.denominator * unit.numerator).value_or(bar);
  std::string rest = "z" + std::to_string(units.numerator);
  if (units.denominator != 1) rest += "/" + std::to_string(units.denominator);
  std::string music;
  for (unsigned k = 0; k < std::min(bars, kMostRestBars); ++k) music += rest + "|";
  return Text(music);
}

// In a score, the voice being converted rests where it has no music: for the
// lines of the block that ends which it has no staff of, a staff of
// whole-bar rests for each staff the first voice has there, in the voice's
// clef, key and meter as its music left them.
void ScanRestStaves(ConversionState& state, const LineCount& count, ScannedBody& body) {
  const std::size_t voice = state.scan.converted_voice;
  if (state.header.voice_count < 2 || voice == state.scan.first_voice) return;
  if (count.block_end == count.block_start) return;
  for (const FirstVoiceStaff& beside :
       FirstVoiceStaves(body, state.scan.first_voice, count.block_start, count.block_end - 1)) {
    if (HasStaff(body, voice, beside)) continue;
    {
      ++state.scan.current_staff;
      KeepShortName(state, body);
      ResetDraft(state.draft);
      StaffScan staff;
      BeginStaff(state, staff);
      const std::uint8_t reading = state.scan.current_voice;
      state.scan.current_voice = state.scan.converted_voice;  // the rests are the voice's own
      ScanMusicLine(state, WholeBarRests(state, beside.bars), staff);
      state.scan.current_voice = reading;
      EndStaffEnding(state, staff.counter);
      CheckStaffFits(state, body, staff.counter - 1);
      ScannedStaff& scanned = AddStaff(state, body, staff.counter - 1);
      scanned.voice = voice;
      scanned.line = beside.line;
      scanned.piece = beside.piece;
      scanned.bars = beside.bars;
    }
  }
}

// The break points (indexes into `points`) after which the first voice's
// staves of the line end, by the bars they hold: at the first bar line that
// closes as many bars or more.
std::vector<std::size_t> FirstVoiceBreaks(const std::vector<BreakPoint>& points,
                                          const std::vector<FirstVoiceStaff>& staves) {
  std::vector<std::size_t> breaks;
  unsigned closed = 0;
  for (std::size_t k = 0; k + 1 < staves.size(); ++k) {
    closed += staves[k].bars;
    for (std::size_t point = breaks.empty() ? 0 : breaks.back() + 1; point < points.size(); ++point) {
      if (points[point].at_bar_line && points[point].bars >= closed) {
        breaks.push_back(point);
        break;
      }
    }
  }
  return breaks;
}

// Whether the staves the music is broken onto after `breaks` each hold
// their objects and syllables.
bool PiecesHoldObjects(const StaffScan& measured, const std::vector<std::size_t>& breaks, const BreakPoint& end,
                       const StaffRoom& room) {
  BreakPoint from = measured.start;
  std::vector<BreakPoint> ends;
  for (const std::size_t point : breaks) ends.push_back(measured.break_points[point]);
  ends.push_back(end);
  for (const BreakPoint& to : ends) {
    const unsigned objects =
        room.start_objects + (to.objects - from.objects) + (to.notes - from.notes) * room.syllables_per_note;
    if (objects > kMaxObjects) return false;
    from = to;
  }
  return true;
}

// Reads the lines of the body into the staves of the voice being converted.
void ScanVoice(ConversionState& state, AbcReader& input, ScannedBody& body) {
  BodyLineSource lines{&input, false, {}};
  Text content;
  bool after_words = false;           // the line before was a W: line, which "+:" goes on with
  std::unique_ptr<StaffStart> start;  // the scan where the staff being scanned begins
  DeferredFailure deferred;
  const bool score = state.header.voice_count >= 2;
  LineCount count;
  for (;;) {
    const BodyLine line_kind = NextLine(lines, content);
    state.scan.line_offset = lines.offset;
    if (line_kind == BodyLine::kEnd) {
      ScanRestStaves(state, count, body);
      return;
    }
    if (IsFieldLine(content.view(), 'V', LetterCase::kEither) && line_kind == BodyLine::kPassOver) {
      if (score && StartsBlock(count, VoiceIndex(state.header, content.view().substr(2)))) {
        ScanRestStaves(state, count, body);
        StartBlock(count);
      }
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
      if (this_voice) {  // a voice's fields are its own
        KeepFieldPlace(state.header, content, state.scan.line_offset);
        deferred.Run([&] { ApplyFieldLine(state, content); });
      }
      continue;
    }
    deferred.RaiseIfAny();
    unsigned line = 0;
    std::vector<FirstVoiceStaff> first_voice;  // the first voice's staves beside the music
    std::vector<JoinedLine> joined;
    bool keeps_lines = false;
    if (score) {
      const std::size_t voice = VoiceOfLine(state, content);
      keeps_lines = voice != state.scan.converted_voice;
      if (voice != state.scan.current_voice && StartsBlock(count, voice)) {
        ScanRestStaves(state, count, body);
        StartBlock(count);
      }
      line = TakeLine(count, voice);
      // The voice's lines after the first voice's are read as one music and
      // set beside the first voice's staves, bar for bar, however the lines
      // part it; they count as the lines they are.
      const bool later_voice = state.scan.converted_voice != state.scan.first_voice;
      const bool beside_first = later_voice && voice == state.scan.converted_voice;
      joined = ReadJoinedLines(lines, content, beside_first);
      unsigned last_line = line;
      for (std::size_t k = 1; k < joined.size(); ++k) {
        if (beside_first && !IsContinued(joined[k - 1].music)) last_line = TakeLine(count, voice);
      }
      if (later_voice) {
        // Beside the first voice's staves of those lines that the voice has no staff beside yet.
        for (const FirstVoiceStaff& staff : FirstVoiceStaves(body, state.scan.first_voice, line, last_line)) {
          if (!HasStaff(body, state.scan.converted_voice, staff)) first_voice.push_back(staff);
        }
      }
    } else {
      joined = ReadJoinedLines(lines, content);
    }
    // Where the staff begins, to read its music again when it is broken or
    // has overlays; the draft is cleared when a staff begins. Made without
    // value-initialising what the scan overwrites (as make_unique_for_overwrite
    // would, which the page's compiler lacks).
    if (!start) start = std::unique_ptr<StaffStart>(new StaffStart);
    start->header = state.header;
    start->scan = state.scan;
    const SongWords words_before = state.words;
    // In a score, the staves of a voice end where those of the first voice do.
    JoinedScan scan;
    scan.line = line;
    scan.first_voice = first_voice;
    scan.keeps_lines = keeps_lines;
    scan.follows_first_voice = first_voice.size() > 1;
    if (first_voice.size() == 1) scan.measuring = false;
    JoinedResult result = ScanJoinedLines(state, lines, joined, scan, body, deferred);
    unsigned overlays = scan.staff.overlay.reading.layers;
    if (result == JoinedResult::kTooWide) {
      // Measured on one staff, the music is shared out over staves that fit.
      // Music with voice overlays keeps its one staff: their staves follow
      // the voice's bar lines, which a break would part.
      const StaffScan& measured = scan.staff;
      std::vector<std::size_t> breaks;
      if (overlays == 0 && scan.follows_first_voice) {
        breaks = FirstVoiceBreaks(measured.break_points, first_voice);
      }
      if (overlays == 0 &&
          (!scan.follows_first_voice ||
           !PiecesHoldObjects(measured, breaks, StaffEndPoint(state, measured), RoomOf(measured, scan.most_verses)))) {
        breaks = PlanBreaks(measured.start, measured.break_points, StaffEndPoint(state, measured),
                            RoomOf(measured, scan.most_verses));
      }
      state.header = start->header;
      state.scan = start->scan;
      state.words = words_before;
      JoinedScan broken;
      broken.measuring = false;
      broken.line = line;
      broken.first_voice = first_voice;
      broken.keeps_lines = keeps_lines;
      for (std::size_t point : breaks) broken.stops.push_back(static_cast<unsigned>(point + 1));
      result = ScanJoinedLines(state, lines, joined, broken, body, deferred);
      overlays = broken.staff.overlay.reading.layers;
      if (overlays > 0) scan.staff = broken.staff;
    }
    if (result == JoinedResult::kNoStaff) {
      // No note, rest or bar line: no staff. Its texts wait for the next one.
      --state.scan.current_staff;
      deferred.Run([&] { ApplyPendingFields(state); });
    } else if (overlays > 0) {
      ScanOverlayStaves(state, *start, StaffLinesOf(joined), scan.staff, body);
    }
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
  // In a score the voices are converted in the order their staves stand in
  // a system: the first stands at the top, and carries the page's top texts.
  const std::size_t voices = std::max<std::size_t>(state.header.voice_count, 1);
  if (state.header.voice_count >= 2) body.voice_order = StaffOrder(state.header);
  std::vector<std::size_t> passes = body.voice_order;
  if (passes.empty()) passes.push_back(0);
  state.scan.first_voice = static_cast<std::uint8_t>(passes.front());
  std::unique_ptr<const ConversionState> start;
  if (voices > 1) {
    auto copy = std::make_unique<ConversionState>();
    copy->header = state.header;
    copy->scan = state.scan;
    start = std::move(copy);
  }
  for (std::size_t pass = 0; pass < voices; ++pass) {
    const std::size_t voice = passes[pass];
    if (pass > 0) {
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
      SetKeyClef(state.scan, VoiceClef(state.header, voice));
      if (state.header.voice_count >= 2) KeepForNextStaff(state.scan, VoiceLabel(converted), CarriedKind::kVoiceName);
    }
    ScanVoice(state, input, body);
  }
  return body;
}

namespace {

// Where the staves stand on the page, top to bottom: the staff of the body
// each one is, and for a score the systems they make.
struct PageOrder {
  std::vector<std::size_t> staves;
  std::vector<bool> starts_system;  // the first staff of a system after the first
  std::vector<bool> last_line;      // of the tune's last line of music
};

PageOrder PageOrderOf(const ScannedBody& body) {
  PageOrder order;
  if (body.voice_order.empty()) {
    // The last line of music is the last staff but the staves of its overlays.
    std::size_t last_line = body.staves.size();
    while (last_line > 1 && body.staves[last_line - 1].overlay) --last_line;
    for (std::size_t k = 0; k < body.staves.size(); ++k) {
      order.staves.push_back(k);
      order.starts_system.push_back(false);
      order.last_line.push_back(k + 1 == last_line);
    }
    return order;
  }
  const std::vector<ScoreSystem> systems = ScoreSystems(body, body.voice_order);
  for (std::size_t s = 0; s < systems.size(); ++s) {
    for (std::size_t k = 0; k < systems[s].staves.size(); ++k) {
      order.staves.push_back(systems[s].staves[k]);
      order.starts_system.push_back(s > 0 && k == 0);
      order.last_line.push_back(s + 1 == systems.size());
    }
  }
  return order;
}

// The grid of bars the voices' staves of the system from page staff `from`
// on share: each measured at its natural spacing, with the room its words take.
SystemGrid SystemGridFrom(const ScannedBody& body, const PageOrder& order, std::size_t from, StaffDraft& draft) {
  std::vector<StaffBars> staves;
  std::uint16_t end_x = 0;
  for (std::size_t k = from; k < order.staves.size() && (k == from || !order.starts_system[k]); ++k) {
    const ScannedStaff& staff = body.staves[order.staves[k]];
    if (staff.overlay) continue;
    const auto count = static_cast<unsigned>(staff.objects.size());
    LoadDraft(draft, staff.objects, staff.sides);
    std::vector<StaffSyllable> syllables = staff.syllables;
    MakeRoomForWords(draft, static_cast<std::uint16_t>(StaffBaselineOf(static_cast<unsigned>(order.staves[k] + 1))),
                     syllables, count);
    staves.push_back(StaffBarsOf(draft, order.last_line[k], count));
    end_x = std::max(end_x, draft.end_x);
  }
  return CommonGrid(staves, end_x);
}

}  // namespace

NwFile FinishBody(const ScannedBody& body, StaffDraft& draft, SongWords& words) {
  NwFile page;
  page.staves.reserve(body.staves.size());
  const PageOrder order = PageOrderOf(body);
  const bool score = !body.voice_order.empty();
  BarGrid voice_bars;  // of the last staff of a voice finished
  std::optional<SystemGrid> system;
  for (std::size_t k = 0; k < order.staves.size(); ++k) {
    const ScannedStaff& staff = body.staves[order.staves[k]];
    // The staff is finished where it was scanned, then moved to its place on the page.
    const auto baseline = static_cast<std::uint16_t>(StaffBaselineOf(static_cast<unsigned>(order.staves[k] + 1)));
    StaffPlace place{baseline, order.last_line[k], std::nullopt};
    if (score && (k == 0 || order.starts_system[k])) system = SystemGridFrom(body, order, k, draft);
    const auto count = static_cast<unsigned>(staff.objects.size());
    LoadDraft(draft, staff.objects, staff.sides);
    words.syllables = staff.syllables;
    MakeRoomForWords(draft, place.baseline, words.syllables, count);
    // In a score, the bar lines of each voice stand where the system's grid
    // has them; an overlay's where its voice's staff has them.
    if (staff.overlay) {
      place.bars_above = voice_bars;
    } else if (system) {
      place.bars_above = StaffGridOf(*system, StaffBarsOf(draft, place.last, count));
    }
    FinishStaff(draft, place, count);
    if (!staff.overlay) voice_bars = BarGridOf(draft, count);
    // The words after the tune go under the page's last staff.
    const unsigned objects =
        PlaceWords(draft, {place.baseline, k + 1 == order.staves.size(), std::nullopt}, words, count);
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
    // would touch each other or the music; a system stands further below
    // the one before than its staves from each other.
    if (page.staves.empty() && order.staves[k] != 0) {
      MoveStaffDown(finished, static_cast<int>(StaffBaselineOf(1)) - finished.baseline);
    }
    if (!page.staves.empty()) {
      const NwStaff& before = page.staves.back();
      const int distance = order.starts_system[k] ? SystemDistance(before, finished) : StaffDistance(before, finished);
      MoveStaffDown(finished, before.baseline + distance - finished.baseline);
    }
    page.staves.push_back(std::move(finished));
  }
  return page;
}

}  // namespace stavix
