// The converter program: banner, command line, files, the conversion and its exits.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "driver/abc_input.h"
#include "driver/console.h"
#include "driver/conversion_state.h"
#include "driver/file_system.h"

namespace stavix {

// Runs the program for the arguments after the program name; returns the exit status.
int RunStavix(std::span<const std::string> arguments, FileSystem& files, Console& console);

// "Output file already found: ..." for an entry under the output's name.
std::string AlreadyFoundMessage(const std::string& output_name);

// Makes the output of a run: the existence test, then the exclusive create.
// When no file is made, prints why and returns nullptr; `result` tells an
// existing entry (kAlreadyExists) from a create that failed.
std::unique_ptr<OutputFile> CreateOutput(FileSystem& files, const std::string& output_name, Console& console,
                                         CreateResult& result);

enum class TuneStart {
  kSearch,      // the tune search runs first
  kAfterXLine,  // the input already stands just after the tune's X: line
};

// Converts the tune into the created output and closes it. A failure prints
// its message and erases the output. True when the file is complete.
bool WriteTuneFile(ConversionState& state, AbcReader& input, TuneStart start, OutputFile& output, FileSystem& files,
                   const std::string& output_name, Console& console);

}  // namespace stavix
