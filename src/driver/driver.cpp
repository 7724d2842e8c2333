#include "driver/driver.h"

#include <new>
#include <optional>
#include <utility>

#include "abc/body_lines.h"
#include "abc/tune_header.h"
#include "abc/tune_search.h"
#include "convert/converter.h"
#include "nwfile/nw_writer.h"
#include "driver/banner.h"
#include "driver/command_line.h"

namespace stavix {

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

StavixOutcome UsageExit(Console& console) {
  PrintUsage(console);
  return {kSuccess, std::nullopt};
}

// The one place where the message of a failed run is printed. Messages quote
// texts of the ABC file, which the console shows safely.
StavixOutcome FailureExit(Console& console, FatalError error) {
  error.message = ConsoleSafe(error.message);
  PrintLine(console, error.message);
  return {kFailure, std::move(error)};
}

}  // namespace

namespace {

StavixOutcome RunConverter(std::span<const std::string> arguments, FileSystem& files, Console& console,
                           std::unique_ptr<OutputFile>& output) {
  PrintBanner(console);
  if (arguments.size() != 3) return UsageExit(console);
  const std::string input_name = WithDefaultExtension(arguments[0], ".abc");
  const std::string output_name = WithDefaultExtension(arguments[1], ".nw");

  std::unique_ptr<ByteSource> input;
  try {
    input = OpenInput(files, input_name);
    output = CreateOutput(files, output_name);
  } catch (const FatalError& error) {
    return FailureExit(console, error);
  }
  PrintLine(console, "ABC file opened successfully. Creating file: \"" + output_name + "\"");

  std::optional<std::uint16_t> reference = ReadReferenceArgument(arguments[2]);
  if (!reference) {
    input.reset();
    output->CloseUnfinished();
    files.Remove(output_name);
    return UsageExit(console);
  }
  ConversionState state;
  state.header.reference_number = *reference;
  AbcReader reader(*input);
  if (std::optional<FatalError> error =
          WriteTuneFile(state, reader, TuneStart::kSearch, *output, files, output_name, console)) {
    return FailureExit(console, std::move(*error));
  }
  PrintLine(console);
  PrintLine(console, "Done! File successfully written.");
  return {kSuccess, std::nullopt};
}

}  // namespace

StavixOutcome RunStavix(std::span<const std::string> arguments, FileSystem& files, Console& console) {
  std::unique_ptr<OutputFile> output;
  try {
    return RunConverter(arguments, files, console, output);
  } catch (const std::bad_alloc&) {
    // Out of memory outside the conversion, which catches its own: still no partial file.
    if (output) {
      output->CloseUnfinished();
      files.Remove(WithDefaultExtension(arguments[1], ".nw"));
      output.reset();
    }
    return FailureExit(console, FatalError{"Out of memory."});
  }
}

std::unique_ptr<ByteSource> OpenInput(FileSystem& files, const std::string& input_name, FileFault& fault) {
  std::unique_ptr<ByteSource> input = files.OpenForReading(input_name, fault);
  if (!input) FatalExit("Error opening file (may not exist): " + input_name);
  return input;
}

std::unique_ptr<ByteSource> OpenInput(FileSystem& files, const std::string& input_name) {
  FileFault fault;
  return OpenInput(files, input_name, fault);
}

FatalError OutputAlreadyFound(const std::string& output_name) {
  return {"Output file already found: \"" + output_name + "\"  Not overwriting!", true};
}

std::unique_ptr<OutputFile> CreateOutput(FileSystem& files, const std::string& output_name) {
  if (files.Exists(output_name)) throw OutputAlreadyFound(output_name);
  return CreateOutputFile(files, output_name);
}

std::unique_ptr<OutputFile> CreateOutputFile(FileSystem& files, const std::string& output_name) {
  FileFault fault;
  std::unique_ptr<OutputFile> output = files.CreateNew(output_name, fault);
  if (output) return output;
  if (fault.already_exists) throw OutputAlreadyFound(output_name);
  FatalExit("Error creating file: " + output_name);
}

namespace {

constexpr std::string_view kHeaderStep = "Writing main staff information...";
constexpr std::string_view kStaffTableStep = "Writing individual staves...";
constexpr std::string_view kObjectsStep = "Writing objects...";
constexpr const char* kWriteError = "Error writing to file!";

// Prints the steps of writing the file up to the one that failed, if any
// did, and the step's message; the progress a musician sees is that of the
// parts of the file.
void WritePage(const NwFile& page, OutputSink& output, Console& console) {
  const std::optional<NwFilePart> failed = WriteNwFile(page, output);
  console.Write(kHeaderStep);
  if (failed == NwFilePart::kHeader) FatalExit("Error writing to .NW file.");
  PrintLine(console, "Done");
  console.Write(kStaffTableStep);
  if (failed == NwFilePart::kStaffTable) FatalExit(kWriteError);
  PrintLine(console, "Done");
  console.Write(kObjectsStep);
  if (failed == NwFilePart::kObjects) FatalExit(kWriteError);
  if (!page.staves.empty()) PrintLine(console, "Done");
}

}  // namespace

std::optional<FatalError> WriteTuneFile(ConversionState& state, AbcReader& input, TuneStart start,
                                        OutputFile& output, FileSystem& files, const std::string& output_name,
                                        Console& console) {
  std::optional<FatalError> failure;
  try {
    if (start == TuneStart::kSearch) FindTune(state.header, input, console);
    ReadTuneHeader(state, input, console);
    CountStaffLines(state.header, input);
    NwFile page;
    try {
      page = ConvertBody(state, input);
    } catch (const FatalError&) {
      // The music is read as the objects are made: its failure ends that step.
      console.Write(kHeaderStep);
      PrintLine(console, "Done");
      console.Write(kStaffTableStep);
      PrintLine(console, "Done");
      console.Write(kObjectsStep);
      throw;
    }
    WritePage(page, output, console);
    const Naming naming = output.Close();
    if (naming == Naming::kNameTaken) throw OutputAlreadyFound(output_name);
    if (naming != Naming::kNamed) FatalExit(kWriteError);
    return std::nullopt;
  } catch (const FatalError& error) {
    failure = error;
  } catch (const std::bad_alloc&) {
    failure = FatalError{"Out of memory."};  // outside the working arrays: still no partial file
  }
  output.CloseUnfinished();
  files.Remove(output_name);
  return failure;
}

}  // namespace stavix
