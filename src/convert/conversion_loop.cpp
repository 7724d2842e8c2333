#include "convert/conversion_loop.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "abc/body_lines.h"
#include "abc/field_lines.h"
#include "abc/key_signature.h"
#include "abc/voices.h"
#include "convert/nw_layout.h"
#include "core/fatal_error.h"
#include "core/object_record.h"
#include "finish/finish_staff.h"
#include "notes/accidentals.h"
#include "scan/staff_scan.h"
#include "scan/text_objects.h"

namespace stavix {

namespace {

// At most this many field and comment lines stand between two continued lines.
constexpr std::size_t kMaxFieldLinesBetween = 16;

// Whether the line is a field line of the letter (P:, V:).
bool IsFieldLine(const Text& line, char letter) {
  return line.size() >= 2 && UpperCaseLetter(line[0]) == letter && line[1] == ':';
}

void StartBody(ConversionState& state, Console* console) {
  state.scan.annotation_buffer.Clear();
  if (console != nullptr) console->Write("Writing objects...");
  state.scan.unit_length_code = UnitLengthOrFail(state.header);
  state.scan.current_staff = 0;
  state.scan.pipes_mode = 0;
  state.scan.waiting_text_count = 0;
  EndBarAccidentals(state.scan);
}

// A field line that does not shape the staves: a part's label (P:) shows at
// the start of the next staff; the others are read over.
void TakeOtherFieldLine(ConversionState& state, const Text& line) {
  if (IsFieldLine(line, 'P')) {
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
  std::vector<ObjectRecord> objects = std::vector<ObjectRecord>(kMaxObjects + 1);
  std::vector<SideRecord> sides = std::vector<SideRecord>(kMaxObjects + 1);
};

void Save(const ConversionState& state, const StaffScan& staff, StaffSnapshot& snapshot) {
  snapshot.header = state.header;
  snapshot.scan = state.scan;
  snapshot.staff = staff;
  std::copy_n(state.arrays.objects.get(), kMaxObjects + 1, snapshot.objects.begin());
  std::copy_n(state.arrays.side_records.get(), kMaxObjects + 1, snapshot.sides.begin());
}

void Restore(ConversionState& state, StaffScan& staff, const StaffSnapshot& snapshot) {
  state.header = snapshot.header;
  state.scan = snapshot.scan;
  staff = snapshot.staff;
  std::copy_n(snapshot.objects.begin(), kMaxObjects + 1, state.arrays.objects.get());
  std::copy_n(snapshot.sides.begin(), kMaxObjects + 1, state.arrays.side_records.get());
}

// Joins the music lines that continue the staff's last line, as long as the
// joined music fits the staff at its natural spacing. Field lines between
// them take effect where they stand (a part's label shows there, a key or
// meter change shows its signature); a voice's line, or a line of music
// that does not fit, ends the staff at the backslash, and is read again.
void JoinContinuedLines(ConversionState& state, BodyLineSource& lines, const Text& first, StaffScan& staff,
                        std::unique_ptr<StaffSnapshot>& snapshot) {
  Text line = first;
  std::vector<BodyLineSource::Line> read;
  Text content;
  while (staff.open && IsContinued(line)) {
    BodyLine kind;
    for (;;) {
      kind = NextLine(lines, content);
      read.push_back({kind, content});
      if (kind == BodyLine::kStaff || kind == BodyLine::kEnd || IsFieldLine(content, 'V')) break;
      if (read.size() > kMaxFieldLinesBetween) break;
    }
    if (kind != BodyLine::kStaff) break;
    if (!snapshot) snapshot = std::make_unique<StaffSnapshot>();
    Save(state, staff, *snapshot);
    for (const BodyLineSource::Line& between : read) {
      if (between.kind == BodyLine::kField || IsFieldLine(between.content, 'P')) {
        TakeFieldWithinStaff(state, between.content.view(), staff);
      }
    }
    ScanMusicLine(state, content, staff);
    if (state.scan.x_cursor > page::kJustifiedRightEdge || staff.counter - 1 > kMaxObjects) {
      Restore(state, staff, *snapshot);
      break;
    }
    read.clear();
    line = content;
  }
  GiveBack(lines, read);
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

// Where the scanned staves go: finished and written to an output, or kept.
struct StaffDestination {
  OutputSink* output = nullptr;
  ScannedBody* kept = nullptr;
};

// Reads the lines of the body into the staves of the voice being converted.
// With an output, each staff is finished and written, and the loop ends at
// the staff count (true then); otherwise the staves are kept as scanned.
bool ScanVoice(ConversionState& state, AbcReader& input, StaffDestination destination) {
  BodyLineSource lines{&input, false, {}};
  Text content;
  StaffScan staff;
  std::unique_ptr<StaffSnapshot> snapshot;  // made at the first continued line
  for (;;) {
    const BodyLine line_kind = NextLine(lines, content);
    state.scan.ending_label.Clear();
    if (line_kind == BodyLine::kEnd) return false;
    if (IsFieldLine(content, 'V') && line_kind == BodyLine::kPassOver) {
      TakeVoiceLine(state, content);
      continue;
    }
    const bool this_voice = state.scan.current_voice == state.scan.converted_voice;
    if (line_kind == BodyLine::kPassOver) {
      if (this_voice) TakeOtherFieldLine(state, content);
      continue;
    }
    if (line_kind == BodyLine::kField) {
      if (this_voice) ApplyFieldLine(state, content);  // a voice's fields are its own
      continue;
    }
    ++state.scan.current_staff;
    ClearStaffObjects(state);
    BeginStaff(state, staff);
    ScanMusicLine(state, content, staff);
    JoinContinuedLines(state, lines, content, staff, snapshot);
    if (!staff.open) {
      // No note, rest or bar line: no staff. Its texts wait for the next one.
      --state.scan.current_staff;
      ApplyPendingFields(state);
      continue;
    }
    const unsigned n = staff.counter - 1;
    if (n > kMaxObjects) FatalExit("Too many objects in staff #" + std::to_string(state.scan.current_staff));
    state.arrays.objects_in_use = n;  // the next staff clears no more than this one used
    if (destination.output != nullptr) {
      FinishStaff(state, n);
      WriteObjectBlock(state, n, *destination.output);
      if (state.scan.current_staff >= state.header.staff_count) return true;
    } else {
      const ObjectRecord* objects = &state.arrays.objects[1];
      const SideRecord* sides = &state.arrays.side_records[1];
      destination.kept->staves.push_back({{objects, objects + n}, {sides, sides + n}});
    }
    ApplyPendingFields(state);
  }
}

// Reads the body into staves, voice after voice: every staff of the first
// voice, then of the second, ...; each voice starts from the tune header's
// fields, and when the tune has several, its first staff shows its name.
bool ScanBody(ConversionState& state, AbcReader& input, StaffDestination destination) {
  const std::size_t voices = std::max<std::size_t>(state.header.voice_count, 1);
  // Each voice starts from the fields and modes the body starts with.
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
    if (ScanVoice(state, input, destination)) return true;
  }
  return false;
}

}  // namespace

void ConversionLoop(ConversionState& state, AbcReader& input, OutputSink& output, Console& console,
                    const ScannedBody* scanned) {
  if (scanned == nullptr) {
    StartBody(state, &console);
    if (ScanBody(state, input, {&output, nullptr})) PrintLine(console, "Done");
    return;
  }
  // The body was scanned before the file was begun: its staves are finished and written.
  console.Write("Writing objects...");
  for (std::size_t k = 0; k < scanned->staves.size(); ++k) {
    const ScannedStaff& staff = scanned->staves[k];
    const auto n = static_cast<unsigned>(staff.objects.size());
    state.scan.current_staff = static_cast<std::uint8_t>(k + 1);
    ClearStaffObjects(state);
    std::copy(staff.objects.begin(), staff.objects.end(), &state.arrays.objects[1]);
    std::copy(staff.sides.begin(), staff.sides.end(), &state.arrays.side_records[1]);
    FinishStaff(state, n);
    state.arrays.objects_in_use = n;
    WriteObjectBlock(state, n, output);
  }
  if (!scanned->staves.empty()) PrintLine(console, "Done");
}

std::optional<ScannedBody> ScanBodyAhead(const ConversionState& state, AbcReader& input) {
  ConversionState scratch;
  scratch.header = state.header;
  scratch.scan = state.scan;
  scratch.arrays.objects.reset(new (std::nothrow) ObjectRecord[kMaxObjects + 1]());
  scratch.arrays.side_records.reset(new (std::nothrow) SideRecord[kMaxObjects + 1]());
  std::optional<ScannedBody> body;
  if (scratch.arrays.objects && scratch.arrays.side_records) {
    try {
      RewindToBody(state.header, input);
      StartBody(scratch, nullptr);
      ScannedBody scanned;
      ScanBody(scratch, input, {nullptr, &scanned});
      body = std::move(scanned);
    } catch (const FatalError&) {
      // The conversion itself stops at the same place, with the same message.
    } catch (const std::bad_alloc&) {
      // So does a conversion that runs out of memory where the scan did.
    }
  }
  RewindToBody(state.header, input);
  return body;
}

}  // namespace stavix
