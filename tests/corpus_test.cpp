// Real tunes: every tune of every collection in the corpus and of examples/
// is converted, and every run must keep the rules every run keeps. One line
// tells how many tunes there were, how many converted and how many stopped
// with each message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "abc/tune_search.h"
#include "core/fatal_error.h"
#include "driver/memory_run.h"
#include "testing/run_checks.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// The numbers of the X: lines of the ABC text, in file order, each once, read
// as the tune search reads lines: they end at CR, LF or CR LF, keep 255
// characters, and Ctrl-Z ends the text. `malformed` counts X: lines without a number.
std::vector<std::uint16_t> ReferenceNumbers(std::string_view abc, int& malformed) {
  abc = abc.substr(0, abc.find('\x1A'));
  std::vector<std::uint16_t> numbers;
  while (!abc.empty()) {
    const std::size_t end = abc.find_first_of("\r\n");
    try {
      const std::optional<std::uint16_t> number = ReadXLineNumber(abc.substr(0, std::min<std::size_t>(end, 255)));
      if (number && std::find(numbers.begin(), numbers.end(), *number) == numbers.end()) numbers.push_back(*number);
    } catch (const FatalError&) {
      ++malformed;
    }
    if (end == std::string_view::npos) break;
    abc.remove_prefix(end + 1);
  }
  return numbers;
}

std::vector<fs::path> Collections() {
  std::vector<fs::path> files;
  for (const fs::path& folder : {fs::path(STAVIX_CORPUS_DIR), fs::path(STAVIX_SOURCE_DIR) / "examples"}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().extension() == ".abc") files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Corpus, EveryTuneConvertsOrStopsWithItsMessage) {
  const std::vector<fs::path> files = Collections();
  ASSERT_FALSE(files.empty()) << "no ABC files under " << STAVIX_CORPUS_DIR;
  int tunes = 0;
  int converted = 0;
  int malformed = 0;
  std::map<std::string, int> stopped;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string abc = bytes.str();
    for (const std::uint16_t number : ReferenceNumbers(abc, malformed)) {
      ++tunes;
      const MemoryRun run = RunInMemory(abc, std::to_string(number));
      const std::string problem = RunProblem(run);
      EXPECT_EQ(problem, "") << file.string() << " X:" << number << "\n" << run.console;
      if (!problem.empty()) continue;
      if (run.status == 0) {
        ++converted;
      } else {
        ++stopped[std::string(FailureKind(run))];
      }
    }
  }
  EXPECT_GT(converted, 0);
  std::ostringstream tally;
  tally << "Corpus: " << files.size() << " files, " << tunes << " tunes, " << converted << " converted";
  if (malformed > 0) tally << ", " << malformed << " X: lines without a number";
  for (const auto& [message, count] : stopped) tally << ", " << count << " stopped with \"" << message << "\"";
  std::cout << tally.str() << "\n";
}

}  // namespace
}  // namespace stavix
