#include "testing/run_checks.h"

#include <algorithm>
#include <optional>

#include "abc/tune_search.h"
#include "core/fatal_error.h"
#include "inspect/nw_reader.h"

namespace stavix {

std::string FirstReferenceNumber(std::string_view abc) {
  abc = abc.substr(0, abc.find('\x1A'));
  while (!abc.empty()) {
    const std::size_t end = abc.find_first_of("\r\n");
    try {
      if (std::optional<std::uint16_t> number = ReadXLineNumber(abc.substr(0, std::min<std::size_t>(end, 255)))) {
        return std::to_string(*number);
      }
    } catch (const FatalError&) {
      return "1";
    }
    if (end == std::string_view::npos) break;
    abc.remove_prefix(end + 1);
  }
  return "1";
}

namespace {

constexpr std::string_view kFailureMessages[] = {
    "Error - reference number expected after X:",
    "No reference found for song #",
    "Too many staves in song #",
    "Unknown key signature: \"",
    "Invalid time signature.",
    "Invalid note length: \"",
    "Invalid tempo: \"",
    "Tempo must use half, quarter, eighth, or sixteenth notes.",
    "Invalid bar line: \"",
    "Too many objects in staff #",
    "Error writing to .NW file.",
    "Error writing to file!",
    "Out of memory for staff information.",
    "Out of memory for \"my\" information.",
    "Out of object memory.",
    "Out of memory.",
};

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
  const std::string_view last = LastLine(run.console);
  int messages = 0;
  for (std::string_view message : kFailureMessages) {
    for (std::size_t at = last.find(message); at != std::string_view::npos; at = last.find(message, at + 1)) {
      ++messages;
    }
  }
  if (messages != 1) return "failure whose last line holds " + std::to_string(messages) + " messages";
  return {};
}

std::string_view FailureKind(const MemoryRun& run) {
  const std::string_view last = LastLine(run.console);
  for (std::string_view message : kFailureMessages) {
    if (last.find(message) != std::string_view::npos) return message;
  }
  return {};
}

}  // namespace stavix
