#include "driver/driver.h"

#include <new>
#include <optional>

#include "driver/command_line.h"
#include "driver/conversion_state.h"
#include "driver/converter.h"
#include "driver/fatal_error.h"
#include "driver/tune_search.h"

namespace stavix {

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

int UsageExit(Console& console) {
  PrintUsage(console);
  return kSuccess;
}

}  // namespace

int RunStavix(std::span<const std::string> arguments, FileSystem& files, Console& console) {
  PrintBanner(console);
  if (arguments.size() != 3) return UsageExit(console);
  const std::string input_name = WithDefaultExtension(arguments[0], ".abc");
  const std::string output_name = WithDefaultExtension(arguments[1], ".nw");

  std::unique_ptr<ByteSource> input;
  try {
    input = files.OpenForReading(input_name);
  } catch (const FatalError& error) {
    PrintLine(console, error.message);
    return kFailure;
  }
  if (!input) {
    PrintLine(console, "Error opening file (may not exist): " + input_name);
    return kFailure;
  }
  CreateResult created;
  std::unique_ptr<OutputFile> output = CreateOutput(files, output_name, console, created);
  if (!output) return kFailure;
  PrintLine(console, "ABC file opened successfully. Creating file: \"" + output_name + "\"");

  std::optional<std::uint16_t> reference = ReadReferenceArgument(arguments[2]);
  if (!reference) {
    input.reset();
    output->CloseUnfinished();
    files.Remove(output_name);
    return UsageExit(console);
  }
  ConversionState state;
  state.reference_number = *reference;
  AbcReader reader(*input);
  if (!WriteTuneFile(state, reader, TuneStart::kSearch, *output, files, output_name, console)) return kFailure;
  PrintLine(console);
  PrintLine(console, "Done! File successfully written.");
  return kSuccess;
}

std::string AlreadyFoundMessage(const std::string& output_name) {
  return "Output file already found: \"" + output_name + "\"  Not overwriting!";
}

std::unique_ptr<OutputFile> CreateOutput(FileSystem& files, const std::string& output_name, Console& console,
                                         CreateResult& result) {
  const std::string already_found = AlreadyFoundMessage(output_name);
  if (files.Exists(output_name)) {
    result = CreateResult::kAlreadyExists;
    PrintLine(console, already_found);
    return nullptr;
  }
  std::unique_ptr<OutputFile> output = files.CreateNew(output_name, result);
  if (!output) {
    PrintLine(console, result == CreateResult::kAlreadyExists ? already_found : "Error creating file: " + output_name);
  }
  return output;
}

bool WriteTuneFile(ConversionState& state, AbcReader& input, TuneStart start, OutputFile& output, FileSystem& files,
                   const std::string& output_name, Console& console) {
  auto fail = [&](std::string_view message) {
    if (!message.empty()) PrintLine(console, message);
    output.CloseUnfinished();
    files.Remove(output_name);
    return false;
  };
  try {
    if (start == TuneStart::kSearch) FindTune(state, input, console);
    ConvertFoundTune(state, input, output, console);
    if (!output.Close()) FatalExit("Error writing to file!");
    return true;
  } catch (const FatalError& error) {
    return fail(error.message);
  } catch (const std::bad_alloc&) {
    return fail("Out of memory.");  // outside the working arrays: still no partial file
  }
}

}  // namespace stavix
