/*
 * Judges the record of one finished in-memory run and picks a tune number out of ABC text.
 * RunProblem branches on the exit status, then tests the rest in order and returns at the first
 * broken rule, so later tests can rely on earlier ones. Nothing is kept between calls.
 */
#include "testing/run_checks.h"

#include <algorithm>
#include <optional>

#include "abc/text_blocks.h"
#include "abc/tune_search.h"
#include "core/fatal_error.h"
#include "nwfile/nw_reader.h"

namespace stavix {

std::string FirstReferenceNumber(std::string_view abc) {
  // A Ctrl-Z ends the text; without one, find gives npos and substr keeps everything.
  abc = abc.substr(0, abc.find('\x1A'));
  bool in_text_block = false;
  while (!abc.empty()) {
    const std::size_t end = abc.find_first_of("\r\n");
    // npos is the largest size, so the minimum also covers a last line without a line end.
    const std::string_view line = abc.substr(0, std::min<std::size_t>(end, 255));
    if (!ReadAsText(line, in_text_block)) {
      try {
        if (std::optional<ReferenceNumber> number = ReadXLineNumber(line)) return std::to_string(*number);
      } catch (const FatalError&) {
        return "1";
      }
    }
    if (end == std::string_view::npos) break;
    abc.remove_prefix(end + 1);
  }
  return "1";
}

namespace {

std::string_view LastLine(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const std::size_t start = text.rfind('\n');
  return start == std::string_view::npos ? text : text.substr(start + 1);
}

}  // namespace

std::string RunProblem(const MemoryRun& run) {
  if (run.status == 0) {
    if (!run.output_left) return "success without an output file";
    if (LastLine(run.console) != "Done! File successfully written.") return "success without its closing line";
    std::vector<std::string> problems = CheckNwFile(run.output);
    return problems.empty() ? std::string() : "unsound NW file: " + problems.front();
  }
  if (run.status != 1) return "exit status " + std::to_string(run.status);
  if (run.output_left) return "failure that left an output file";
  if (run.failure.empty()) return "failure without a message";
  if (run.failure.find('\n') != std::string::npos) return "failure message of more than one line";
  // Together with the one-line test above, this makes the last line at least as long as the
  // message, so the subtraction below cannot wrap.
  if (!run.console.ends_with(run.failure + "\n")) return "failure whose message is not the last line";
  // The message stands alone on its line or continues the progress step that failed.
  const std::string_view before = LastLine(run.console).substr(0, LastLine(run.console).size() - run.failure.size());
  if (!before.empty() && !before.ends_with("...")) return "failure whose last line holds more than its message";
  return {};
}

std::string FailureKind(const MemoryRun& run) {
  // npos must be passed on as it is: npos + 1 wraps to 0 and would give an empty kind.
  const std::size_t variable = run.failure.find_first_of("\"#");
  return run.failure.substr(0, variable == std::string::npos ? variable : variable + 1);
}

}  // namespace stavix
