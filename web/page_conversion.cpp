/*
 * Runs the converter wholly in memory for a page that hands in bytes and takes back results.
 * Listing walks the text once, reading each header ahead and then returning to the line after its
 * X: line. One tune is converted either through the program's own argument handling or straight
 * from a given line, and a whole collection goes through a folder in memory. Failures of the
 * converter come back as fields of the result, not as exceptions, in the places where FatalError
 * is caught.
 */
#include "web/page_conversion.h"

#include <string_view>

#include "abc/abc_input.h"
#include "abc/text_blocks.h"
#include "abc/tune_header.h"
#include "abc/tune_search.h"
#include "core/byte_source.h"
#include "core/fatal_error.h"
#include "driver/banner.h"
#include "driver/command_line.h"
#include "driver/driver.h"
#include "inspect/nw_dump.h"
#include "inspect/nw_svg.h"
#include "nwfile/nw_reader.h"
#include "scan/scan_state.h"
#include "system/console.h"
#include "system/memory_file_system.h"

namespace stavix::web {

namespace {

// A view, not a copy: it is valid only as long as the bytes it was made from.
std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The header after an X: line, read as the conversion reads it; a header the
// converter stops on lists with what was read before the stop.
void ReadHeaderInto(TuneEntry& entry, AbcReader& reader) {
  // Declared outside the try block, so that the fields filled before a stop are still there to
  // copy afterwards.
  TuneHeader header;
  std::vector<WordsLine> words;
  try {
    ReadTuneHeader(header, words, reader);
  } catch (const FatalError&) {
  }
  entry.title = header.title.str();
  entry.meter = header.meter_field.str();
  entry.key = header.key_field.str();
  entry.rhythm = header.rhythm.str();
}

}  // namespace

// The byte count serves as the limit: a tune needs at least its X: line, so there can never be
// more tunes than bytes, and one call returns them all.
std::vector<TuneEntry> ListTunes(std::span<const std::uint8_t> abc) {
  TuneLister lister(std::vector<std::uint8_t>(abc.begin(), abc.end()));
  return lister.Next(abc.size());
}

// Each member is built from the one before it, so abc_, source_ and reader_ must stay declared in
// this order.
TuneLister::TuneLister(std::vector<std::uint8_t> abc) : abc_(std::move(abc)), source_(abc_), reader_(source_) {}

bool TuneLister::AtEnd() { return AtEndOfInput(reader_); }

std::uint64_t TuneLister::BytesRead() { return InputOffset(reader_); }

std::vector<TuneEntry> TuneLister::Next(std::size_t most) {
  std::vector<TuneEntry> tunes;
  while (tunes.size() < most && !AtEndOfInput(reader_)) {
    ++line_number_;
    TuneEntry entry;
    entry.line = line_number_;
    const std::string_view line = ReadLine(reader_);
    // The block flag is a member because a call can stop after any tune, and the next call must go
    // on with the same state.
    if (ReadAsText(line, in_text_block_)) continue;
    try {
      // Two cases leave the number empty: a line that is no X: line is skipped, while a throw
      // jumps past that test and the tune is listed.
      entry.number = ReadXLineNumber(line);
      if (!entry.number) continue;
    } catch (const FatalError&) {
      // an X: line without a number still starts a tune, one that cannot be converted
    }
    const std::uint64_t resume = InputOffset(reader_);
    ReadHeaderInto(entry, reader_);
    RewindTo(reader_, resume);
    tunes.push_back(std::move(entry));
  }
  return tunes;
}

TuneConversion ConvertTune(std::span<const std::uint8_t> abc, const std::string& reference,
                           const std::string& output_name) {
  MemoryFileSystem files;
  files.AddFile("tune.abc", AsText(abc));
  StringConsole console;
  // After "--" no name is an option, not even one of a number below 0 ("-1.nw").
  const std::string arguments[] = {"--", "tune.abc", output_name, reference};
  TuneConversion run;
  const StavixOutcome outcome = RunStavix(arguments, files, console);
  run.status = outcome.status;
  if (outcome.failure) run.message = outcome.failure->message;
  const std::string banner = Banner();
  std::string_view text = console.text();
  // Removed only when the text really starts with it, so a run that printed no banner keeps all
  // its text.
  if (text.starts_with(banner)) text.remove_prefix(banner.size());
  run.console = std::string(text);
  const std::string written_name = WithDefaultExtension(output_name, ".nw");
  // Asked whatever the status was: the file counts if the run left one.
  if (files.HasFile(written_name)) run.nw = files.FileBytes(written_name);
  return run;
}

TuneConversion ConvertTuneOnLine(std::span<const std::uint8_t> abc, std::uint64_t line,
                                 const std::string& output_name) {
  MemoryFileSystem files;
  MemorySource source(abc);
  AbcReader reader(source);
  for (std::uint64_t k = 1; k < line && !AtEndOfInput(reader); ++k) ReadLine(reader);
  ConversionState state;
  TuneConversion run;
  try {
    const std::optional<ReferenceNumber> number = ReadXLineNumber(ReadLine(reader));
    if (!number) FatalExit("No tune starts on line " + std::to_string(line) + ".");
    // Set by hand, because the reader already stands past the X: line when WriteTuneFile starts.
    state.header.reference_number = *number;
  } catch (const FatalError& error) {
    run.status = 1;
    run.message = ConsoleSafe(error.message);
    run.console = run.message + "\n";
    return run;
  }
  const std::string written_name = WithDefaultExtension(output_name, ".nw");
  std::unique_ptr<OutputFile> output = CreateOutputFile(files, written_name);
  const TuneFileRun steps = WriteTuneFile(state, reader, TuneStart::kAfterXLine, *output, files, written_name);
  run.console = StepsText(steps, TuneStart::kAfterXLine, state.header);
  if (steps.failure) {
    run.status = 1;
    run.message = ConsoleSafe(steps.failure->message);
    run.console += run.message + "\n";
    return run;
  }
  run.console += "\nDone! File successfully written.\n";
  run.nw = files.FileBytes(written_name);
  return run;
}

CollectionConversion ConvertAllTunes(std::span<const std::uint8_t> abc) {
  constexpr std::string_view kFolder = "nw";
  MemoryFileSystem files;
  files.AddDirectory(std::string(kFolder));
  MemorySource source(abc);
  CollectionConversion result;
  CollectionEvents events;
  // Runs during ConvertCollection, tune by tune. Files are keyed by line because numbers may
  // repeat; failed tunes get no file but are still listed.
  events.tune_done = [&](const CollectionTune& tune) {
    if (tune.outcome == TuneOutcome::kConverted && tune.number) {
      const std::string name = TuneFileName(kFolder, *tune.number, tune.ordinal);
      result.nw[tune.line] = files.FileBytes(name);
      files.Remove(name);  // one copy is enough
    }
    result.tunes.push_back(tune);
  };
  result.summary = ConvertCollection(source, kFolder, files, events);
  return result;
}

NwPage ReadNwPage(std::span<const std::uint8_t> bytes) {
  NwPage page;
  page.problems = CheckNwFile(bytes);
  const std::optional<NwFile> file = ReadNwFile(bytes, page.error);
  if (file) {
    // After a successful read, a non-empty error would wrongly mark the bytes as no NW file.
    page.error.clear();
    page.dump = DumpNwFile(*file);
    try {
      page.svg = RenderSvg(*file);
    } catch (const FatalError& refused) {
      page.drawing_error = refused.message;  // a page too large to draw: its records are still shown
    }
  }
  return page;
}

std::string Banner() {
  StringConsole console;
  PrintBanner(console);
  return console.text();
}

}  // namespace stavix::web
