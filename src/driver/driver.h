// The converter program: banner, command line, files, the conversion and its exits.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "abc/abc_input.h"
#include "core/fatal_error.h"
#include "nwfile/nw_writer.h"
#include "scan/scan_state.h"
#include "system/console.h"
#include "system/file_system.h"

namespace stavix {

struct StavixOutcome {
  int status = 0;
  std::optional<FatalError> failure;  // what ended a failed run; its message is the run's last line
};

// Runs the program for the arguments after the program name. --help prints
// the banner and the usage (status 0), --version the version line; an
// unknown option prints one line on standard error (status 2).
StavixOutcome RunStavix(std::span<const std::string> arguments, FileSystem& files, Console& console);

// Opens the ABC input; throws FatalError when it cannot be opened or taken
// in, with the system's reason in `fault`.
std::unique_ptr<ByteSource> OpenInput(FileSystem& files, const std::string& input_name, FileFault& fault);
std::unique_ptr<ByteSource> OpenInput(FileSystem& files, const std::string& input_name);

// A failure to read the input, with the reason when there is one, in the
// system's words: "Error reading from .ABC file. (Input/output error)".
// Other failures are returned as they are.
FatalError WithReadFault(FatalError error, const std::string& reason);

// The failure of an output whose name is taken by an entry of any kind.
FatalError OutputAlreadyFound(const std::string& output_name);

// The failure of an output that cannot be created, and why.
FatalError CannotCreate(const std::string& output_name, const std::string& reason);

// Makes the output of a run: the existence test and the test of the name,
// then the create, which never replaces an entry. Throws FatalError when no
// file is made, marked when the name was taken.
std::unique_ptr<OutputFile> CreateOutput(FileSystem& files, const std::string& output_name);
// The create alone, for runs that find a taken name after the conversion.
std::unique_ptr<OutputFile> CreateOutputFile(FileSystem& files, const std::string& output_name);

enum class TuneStart {
  kSearch,      // the tune search runs first
  kAfterXLine,  // the input already stands just after the tune's X: line
};

// The steps of a tune into its file, in the order they run.
enum class TuneStep {
  kSearch,
  kHeader,
  kLines,  // the lines of the body counted, its voices declared
  kBody,
  kWriting,
  kClosing,
  kDone,
};

// How far a tune came on its way into its file.
struct TuneFileRun {
  TuneStep step = TuneStep::kSearch;    // the step it stopped in; kDone when the file is complete
  std::optional<FatalError> failure;    // what stopped it
  std::optional<NwFilePart> unwritten;  // the part of the file a failed write could not write
  bool has_staves = false;
};

// Converts the tune into the created output and closes it. A failure erases
// the output; what stopped the run is returned with the step it stopped in.
TuneFileRun WriteTuneFile(ConversionState& state, AbcReader& input, TuneStart start, OutputFile& output,
                          FileSystem& files, const std::string& output_name);

// The console text of a tune's steps as far as the run came, up to where its
// message (printed after it) goes on: the tune search, the header summary
// and the writing of the file's parts.
std::string StepsText(const TuneFileRun& run, TuneStart start, const TuneHeader& header);

}  // namespace stavix
