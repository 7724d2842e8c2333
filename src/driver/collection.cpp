#include "driver/collection.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "abc/tune_header.h"
#include "abc/tune_search.h"
#include "core/console.h"
#include "core/conversion_state.h"
#include "core/fatal_error.h"
#include "core/records.h"
#include "driver/driver.h"

namespace stavix {

namespace {

// The conversions of a collection print nothing: a failed tune's message
// is in its report line.
class SilentConsole final : public Console {
 public:
  void Write(std::string_view) override {}
};

enum class LineStart { kOther, kNumberedTune, kUnnumberedTune };

// Reads the next line and tells whether it starts a tune, and its number.
LineStart ReadTuneStart(AbcReader& reader, std::uint16_t& number, std::string* error = nullptr) {
  std::string_view line = ReadLine(reader);
  try {
    const std::optional<std::uint16_t> read = ReadXLineNumber(line);
    if (!read) return LineStart::kOther;
    number = *read;
    return LineStart::kNumberedTune;
  } catch (const FatalError& fault) {
    if (error) *error = fault.message;
    return LineStart::kUnnumberedTune;
  }
}

// Keeps a tune's NW bytes until its file is complete, then writes them with two
// writes, the 22 header bytes and the rest: a collection's thousands of files
// cost a few system calls each. A failed header write gives the message the
// header's own write gives.
class BufferedTuneFile final : public OutputFile {
 public:
  BufferedTuneFile(OutputFile& file, std::vector<std::uint8_t>& bytes) : file_(file), bytes_(bytes) {
    bytes_.clear();
  }
  bool Write(std::span<const std::uint8_t> data) override {
    WriteAtPosition(bytes_, position_, data);
    return true;
  }
  bool SeekTo(std::uint64_t offset) override {
    position_ = static_cast<std::size_t>(offset);
    return true;
  }
  void CloseUnfinished() override { file_.CloseUnfinished(); }
  bool Close() override {
    const std::span<const std::uint8_t> bytes(bytes_);
    const std::size_t header = std::min(kRecordSize, bytes.size());
    if (!file_.Write(bytes.first(header))) {
      file_.Close();
      FatalExit("Error writing to .NW file.");
    }
    const bool written = file_.Write(bytes.subspan(header));
    return file_.Close() && written;
  }

 private:
  OutputFile& file_;
  std::vector<std::uint8_t>& bytes_;
  std::size_t position_ = 0;
};

struct CollectionPass {
  CollectionPass(ByteSource& input, std::size_t read_block) : reader(input, read_block), first_line(65536, 0) {}

  AbcReader reader;
  std::vector<std::uint8_t> tune_bytes;  // reused for every tune's file
  std::uint64_t line_number = 0;
  std::vector<std::uint64_t> first_line;         // by number: line of its first X: line, 0 before it
  std::optional<std::uint64_t> unnumbered_start; // offset of the first X: line without a number
  SilentConsole console;
};

// The title of the tune whose header starts at `offset`, as the console shows it.
std::string TitleAt(CollectionPass& pass, std::uint64_t offset) {
  RewindTo(pass.reader, offset);
  ConversionState state;
  ReadTuneHeader(state, pass.reader, pass.console);
  return ConsoleSafe(state.header.title.view());
}

// Tune `number`, whose X: line ends at `resume`, into its own file.
CollectionTune ConvertNumberedTune(CollectionPass& pass, std::uint16_t number, std::uint64_t resume,
                                   std::string_view folder, FileSystem& files, const CollectionEvents& events) {
  CollectionTune tune;
  tune.number = number;
  tune.line = pass.line_number;
  if (const std::uint64_t first = pass.first_line[number]; first != 0) {
    tune.outcome = TuneOutcome::kSkipped;
    tune.message = "X:" + std::to_string(number) + " came first on line " + std::to_string(first);
    tune.title = TitleAt(pass, resume);
    return tune;
  }
  pass.first_line[number] = pass.line_number;
  const std::string path = TuneFileName(folder, number);
  std::optional<FatalError> failure;
  try {
    std::unique_ptr<OutputFile> output = CreateOutput(files, path);
    ConversionState state;
    state.header.reference_number = number;
    TuneStart start = TuneStart::kAfterXLine;
    if (pass.unnumbered_start) {
      // The tune search of this number stops at that line: let it.
      RewindTo(pass.reader, *pass.unnumbered_start);
      start = TuneStart::kSearch;
    }
    BufferedTuneFile buffered(*output, pass.tune_bytes);
    failure = WriteTuneFile(state, pass.reader, start, buffered, files, path, pass.console);
  } catch (const FatalError& error) {
    failure = error;
  }
  if (!failure) {
    if (events.file_complete) events.file_complete();
    return tune;
  }
  tune.outcome = failure->output_exists ? TuneOutcome::kSkipped : TuneOutcome::kFailed;
  tune.message = ConsoleSafe(failure->message);
  tune.title = TitleAt(pass, resume);
  return tune;
}

}  // namespace

std::string TuneFileName(std::string_view folder, std::uint16_t number) {
  std::string name(folder);
  if (!name.empty() && name.back() != '/') name += '/';
  name += std::to_string(number);
  name += ".nw";
  return name;
}

CollectionSummary ConvertCollection(ByteSource& input, std::string_view folder, FileSystem& files,
                                    const CollectionEvents& events, std::size_t read_block) {
  CollectionPass pass(input, read_block);
  CollectionSummary summary;
  std::uint16_t number = 0;
  std::string error;
  while (!AtEndOfInput(pass.reader)) {
    const std::uint64_t start = InputOffset(pass.reader);
    ++pass.line_number;
    const LineStart line_start = ReadTuneStart(pass.reader, number, &error);
    if (line_start == LineStart::kOther) continue;
    const std::uint64_t resume = InputOffset(pass.reader);
    CollectionTune tune;
    if (line_start == LineStart::kNumberedTune) {
      tune = ConvertNumberedTune(pass, number, resume, folder, files, events);
    } else {
      if (!pass.unnumbered_start) pass.unnumbered_start = start;
      tune = {std::nullopt, pass.line_number, TuneOutcome::kFailed, TitleAt(pass, resume), error};
    }
    RewindTo(pass.reader, resume);
    switch (tune.outcome) {
      case TuneOutcome::kConverted: ++summary.converted; break;
      case TuneOutcome::kFailed: ++summary.failed; break;
      case TuneOutcome::kSkipped: ++summary.skipped; break;
    }
    if (events.tune_done) events.tune_done(tune);
  }
  return summary;
}

std::size_t CountTunes(ByteSource& input, std::size_t read_block) {
  std::size_t count = 0;
  {
    AbcReader reader(input, read_block);
    std::uint16_t number = 0;
    while (!AtEndOfInput(reader)) count += ReadTuneStart(reader, number) != LineStart::kOther ? 1 : 0;
  }
  if (!input.SeekTo(0)) FatalExit("Error reading from .ABC file.");
  return count;
}

std::string DescribeTune(const CollectionTune& tune) {
  std::string text = "X:" + (tune.number ? std::to_string(*tune.number) : std::string("?"));
  text += " (line " + std::to_string(tune.line) + ")";
  if (!tune.title.empty()) text += " \"" + tune.title + "\"";
  text += tune.outcome == TuneOutcome::kSkipped ? " skipped: " : " failed: ";
  text += tune.message;
  return text;
}

std::string DescribeSummary(const CollectionSummary& summary) {
  const unsigned tunes = summary.converted + summary.failed + summary.skipped;
  return std::to_string(tunes) + (tunes == 1 ? " tune: " : " tunes: ") + std::to_string(summary.converted) +
         " converted, " + std::to_string(summary.failed) + " failed, " + std::to_string(summary.skipped) +
         " skipped.";
}

std::string ProgressBar(std::size_t done, std::size_t total, std::size_t width) {
  const std::size_t filled = total == 0 ? width : std::min(done, total) * width / total;
  std::string bar = "[";
  bar.append(filled, '#');
  bar.append(width - filled, '-');
  bar += "] " + std::to_string(done) + "/" + std::to_string(total) + " tunes";
  return bar;
}

}  // namespace stavix
