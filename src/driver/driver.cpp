/*
 * Runs the converter program from its command line to its exit status. RunStavix answers the
 * options; RunConverter then opens the input, creates the output and hands both to WriteTuneFile,
 * which returns a FatalError inside a TuneFileRun instead of throwing it. StepsText turns that
 * record into the progress text, printed after the conversion and before a failure's message. The
 * output exists before the reference number is read and the tune converted, so the paths that fail
 * later close and remove it.
 */
#include "driver/driver.h"

#include <new>
#include <optional>
#include <utility>

#include "abc/body_lines.h"
#include "abc/tune_header.h"
#include "abc/tune_search.h"
#include "convert/converter.h"
#include "driver/banner.h"
#include "driver/command_line.h"
#include "driver/shared_numbers.h"
#include "nwfile/nw_writer.h"

namespace stavix {

namespace {

// WithReadFault knows a failed read by this exact text; a message worded otherwise gets no reason
// added.
constexpr const char* kReadError = "Error reading from .ABC file.";
constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kCommandLineError = 2;

// The status is success even when the usage is shown for a wrong number of names.
StavixOutcome UsageExit(Console& console) {
  PrintUsage(console);
  return {kSuccess, std::nullopt};
}

// The one place where the message of a failed run is printed. Messages quote
// texts of the ABC file, which the console shows safely.
StavixOutcome FailureExit(Console& console, FatalError error) {
  // The error handed back carries the console form of the message too, not the text as it was
  // thrown.
  error.message = ConsoleSafe(error.message);
  PrintLine(console, error.message);
  return {kFailure, std::move(error)};
}

// The second line of a failure that a line of the ABC is to blame for, on
// standard error as compilers and abcm2ps print theirs: "tunes.abc:10: M:2".
void PrintPlace(Console& console, const std::string& input_name, ByteSource& input, const AbcPlace& where) {
  const std::uint64_t line = LineNumberAt(input, where.line_offset);
  // A line number of 0 means there is no place to show, and nothing is printed.
  if (line == 0) return;
  std::string text = input_name + ":" + std::to_string(line);
  if (!where.what.empty()) text += ": " + where.what;
  console.WriteError(ConsoleSafe(text) + "\n");
}

}  // namespace

namespace {

// The output is the caller's pointer, so the created file is still within RunStavix's reach when
// bad_alloc leaves this function.
StavixOutcome RunConverter(std::span<const std::string> arguments, FileSystem& files, Console& console,
                           std::unique_ptr<OutputFile>& output) {
  PrintBanner(console);
  if (arguments.size() != 3) return UsageExit(console);
  const std::string input_name = InputName(files, arguments[0], ".abc");
  const std::string output_name = WithDefaultExtension(arguments[1], ".nw");

  std::unique_ptr<ByteSource> input;
  FileFault input_fault;
  try {
    // The input is opened before the output is created, so a missing ABC file leaves no new file
    // behind.
    input = OpenInput(files, input_name, input_fault);
    // Tests the argument as typed: with the extension added, "dir/" would be "dir/.nw" and pass as
    // a file's name.
    if (!NamesAFile(arguments[1])) throw CannotCreate(arguments[1], "no file name");
    output = CreateOutput(files, output_name);
  } catch (const FatalError& error) {
    // The fault counts only while input is null, that is, when opening it failed. A failure of the
    // output's name or creation gets no reason from the input.
    return FailureExit(console, WithReadFault(error, input ? std::string() : input_fault.reason));
  }
  PrintLine(console, "ABC file opened successfully. Creating file: \"" + ConsoleSafe(output_name) + "\"");

  std::optional<ReferenceNumber> reference = ReadReferenceArgument(arguments[2]);
  if (!reference) {
    input.reset();
    // The output was created above, so a reference that is not a number has to take it away again
    // before the usage is shown.
    output->CloseUnfinished();
    files.Remove(output_name);
    return UsageExit(console);
  }
  ConversionState state;
  state.header.reference_number = *reference;
  AbcReader reader(*input);
  TuneFileRun run = WriteTuneFile(state, reader, TuneStart::kSearch, *output, files, output_name);
  // Printed for failed runs as well; the text then stops at the step that the failure message
  // belongs to.
  console.Write(StepsText(run, TuneStart::kSearch, state.header));
  if (run.failure) {
    const FatalError failure = WithReadFault(std::move(*run.failure), input->Fault());
    // FailureExit takes its own copy of the error, so the place in failure can still be read on
    // the next line.
    StavixOutcome outcome = FailureExit(console, failure);
    if (failure.where) PrintPlace(console, input_name, *input, *failure.where);
    return outcome;
  }
  // Reached only after a successful conversion: the note tells that more than one tune bears the
  // number asked for.
  if (const NumberSharing sharing = CountTunesNumbered(*input, *reference); sharing.tunes > 1) {
    PrintLine(console, DescribeSharing(sharing, *reference));
  }
  PrintLine(console);
  PrintLine(console, "Done! File successfully written.");
  return {kSuccess, std::nullopt};
}

}  // namespace

StavixOutcome RunStavix(std::span<const std::string> command, FileSystem& files, Console& console) {
  // No known options are passed, so anything that looks like an option, apart from --help, -h,
  // --version and "--", ends as unknown.
  const CommandLine command_line = ReadCommandLine(command);
  switch (command_line.request) {
    case CommandLine::Request::kRun:
      break;
    case CommandLine::Request::kHelp:
      PrintBanner(console);
      return UsageExit(console);
    case CommandLine::Request::kVersion:
      console.Write(VersionLine("stavix"));
      return {kSuccess, std::nullopt};
    case CommandLine::Request::kUnknownOption:
      console.WriteError(UnknownOptionLine("stavix", ConsoleSafe(command_line.unknown)));
      return {kCommandLineError, std::nullopt};
  }
  const std::span<const std::string> arguments = command_line.operands;
  // Declared outside the try so that the handler can still close and remove the file.
  std::unique_ptr<OutputFile> output;
  try {
    return RunConverter(arguments, files, console, output);
  } catch (const std::bad_alloc&) {
    // Out of memory outside the conversion, which catches its own: still no partial file.
    if (output) {
      // A set output means that RunConverter had counted three arguments and created the file, so
      // arguments[1] exists here. The file is closed before it is removed, since some systems
      // refuse to delete an open one.
      output->CloseUnfinished();
      files.Remove(WithDefaultExtension(arguments[1], ".nw"));
      output.reset();
    }
    return FailureExit(console, FatalError{"Out of memory."});
  }
}

std::unique_ptr<ByteSource> OpenInput(FileSystem& files, const std::string& input_name, FileFault& fault) {
  std::unique_ptr<ByteSource> input = files.OpenForReading(input_name, fault);
  // FatalExit throws, so callers get an input that is not null.
  if (!input) FatalExit("Error opening file (may not exist): " + input_name);
  return input;
}

std::unique_ptr<ByteSource> OpenInput(FileSystem& files, const std::string& input_name) {
  FileFault fault;
  return OpenInput(files, input_name, fault);
}

FatalError WithReadFault(FatalError error, const std::string& reason) {
  if (error.message == kReadError && !reason.empty()) error.message += " (" + reason + ")";
  return error;
}

FatalError OutputAlreadyFound(const std::string& output_name) {
  return {"Output file already found: \"" + output_name + "\"  Not overwriting!", true};
}

FatalError CannotCreate(const std::string& output_name, const std::string& reason) {
  std::string message = "Error creating file: " + output_name;
  if (!reason.empty()) message += " (" + reason + ")";
  return {std::move(message)};
}

std::unique_ptr<OutputFile> CreateOutput(FileSystem& files, const std::string& output_name) {
  const FileSystem::LookUpResult found = files.LookUp(output_name);
  // A taken name is tested before the look-up's fault, so it gets its own message and mark.
  if (found.exists) throw OutputAlreadyFound(output_name);
  // A name that cannot be given is refused now, not after the conversion.
  if (!found.fault.empty()) throw CannotCreate(output_name, found.fault);
  return CreateOutputFile(files, output_name);
}

std::unique_ptr<OutputFile> CreateOutputFile(FileSystem& files, const std::string& output_name) {
  FileFault fault;
  std::unique_ptr<OutputFile> output = files.CreateNew(output_name, fault);
  if (output) return output;
  // An entry can appear between the look-up and the create; the create reports it, and the failure
  // is the same as that of the earlier test.
  if (fault.already_exists) throw OutputAlreadyFound(output_name);
  throw CannotCreate(output_name, fault.reason);
}

namespace {

constexpr std::string_view kHeaderStep = "Writing main staff information...";
constexpr std::string_view kStaffTableStep = "Writing individual staves...";
constexpr std::string_view kObjectsStep = "Writing objects...";
constexpr const char* kWriteError = "Error writing to file!";

// Writes the page into the output, each part of the file after the other.
void WritePage(const NwFile& page, OutputSink& output, TuneFileRun& run) {
  // Stored in the run before anything is thrown, because StepsText needs the part to know where
  // its text stops.
  run.unwritten = WriteNwFile(page, output);
  if (run.unwritten == NwFilePart::kHeader) FatalExit("Error writing to .NW file.");
  if (run.unwritten) FatalExit(kWriteError);
}

void AddSummaryLine(std::string& text, std::string_view label, const Text& field) {
  if (field.empty()) return;
  text.append(label).append(ConsoleSafe(field.view())).append("\n");
}

}  // namespace

// Each step is recorded before its work begins, so whatever is thrown leaves run.step at the step
// that failed. Success returns from inside the try; both handlers fall through to the cleanup at
// the end.
TuneFileRun WriteTuneFile(ConversionState& state, AbcReader& input, TuneStart start, OutputFile& output,
                          FileSystem& files, const std::string& output_name) {
  TuneFileRun run;
  try {
    if (start == TuneStart::kSearch) FindTune(state.header.reference_number, input);
    run.step = TuneStep::kHeader;
    ReadTuneHeader(state.header, state.words.words_lines, input);
    run.step = TuneStep::kLines;
    CountStaffLines(state.header, input);
    run.step = TuneStep::kBody;
    // The whole page is made in memory before the first byte is written, so a failure in the music
    // comes before any writing.
    const NwFile page = ConvertBody(state, input);
    run.has_staves = !page.staves.empty();
    run.step = TuneStep::kWriting;
    WritePage(page, output, run);
    run.step = TuneStep::kClosing;
    // A file is complete only once it is closed: the close can still find the name taken or fail
    // to store the file, and both count as failures of the run.
    const Naming naming = output.Close();
    if (naming == Naming::kNameTaken) throw OutputAlreadyFound(output_name);
    if (naming != Naming::kNamed) FatalExit(kWriteError);
    run.step = TuneStep::kDone;
    return run;
  } catch (const FatalError& error) {
    run.failure = error;
  } catch (const std::bad_alloc&) {
    run.failure = FatalError{"Out of memory."};  // still no partial file
  }
  output.CloseUnfinished();
  files.Remove(output_name);
  return run;
}

// Replays the steps from the record and returns early at the one that failed, leaving its line
// open for the message. With kAfterXLine the two search lines are left out.
std::string StepsText(const TuneFileRun& run, TuneStart start, const TuneHeader& header) {
  std::string text;
  if (start == TuneStart::kSearch) {
    text += "Finding X: reference for song...";
    if (run.step == TuneStep::kSearch) return text;
    text += "Found reference for song #" + std::to_string(header.reference_number) + ".\n";
  }
  text += "Reading ABC song information...\n";
  // A header that failed to read gives no summary, as its fields may be only partly filled.
  if (run.step == TuneStep::kHeader) return text;
  text += "\n";
  AddSummaryLine(text, "     Title: ", header.title);
  for (std::size_t k = 0; k < header.composer_count; ++k) AddSummaryLine(text, "  Composer: ", header.composers[k]);
  AddSummaryLine(text, "    Origin: ", header.origin);
  AddSummaryLine(text, "    Rhythm: ", header.rhythm);
  text += "\n";
  if (run.step == TuneStep::kLines) return text;
  // The music is read as the objects are made: its failure ends that step.
  text += kHeaderStep;
  // Only a failed write stops here. A run that stopped in kBody goes on, shows the header and the
  // staves as done and ends after "Writing objects...".
  if (run.step == TuneStep::kWriting && run.unwritten == NwFilePart::kHeader) return text;
  text += "Done\n";
  text += kStaffTableStep;
  if (run.step == TuneStep::kWriting && run.unwritten == NwFilePart::kStaffTable) return text;
  text += "Done\n";
  text += kObjectsStep;
  // A tune without staves gets no last "Done", even when its file is complete. A failure in
  // kClosing comes after that "Done", as the parts were written by then.
  if (run.step == TuneStep::kBody || run.step == TuneStep::kWriting || !run.has_staves) return text;
  return text + "Done\n";
}

}  // namespace stavix
