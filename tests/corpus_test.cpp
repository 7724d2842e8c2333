// Real tunes: every tune of every collection in the corpus and of examples/
// is converted, and every run must keep the rules every run keeps. One line
// tells how many tunes there were, how many converted and how many stopped
// with each message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "abc/tune_search.h"
#include "core/fatal_error.h"
#include "driver/memory_run.h"
#include "nwfile/nw_reader.h"
#include "nwfile/nw_writer.h"
#include "support/conversion.h"
#include "support/record_view.h"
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

// What every page must be, for a musician to read it.
struct PageRules {
  std::vector<std::string> broken;

  void Check(const NwFile& file) {
    for (std::size_t k = 0; k < file.staves.size(); ++k) {
      const NwStaff& staff = file.staves[k];
      const std::string where = "staff " + std::to_string(k + 1);
      CheckObjectsOnTheStaff(staff, k == 0, where);
      CheckTextsApart(staff, where);
      const bool music = std::any_of(staff.objects.begin(), staff.objects.end(), [](const NwObject& o) {
        return o.kind() == kind::kBarLine || o.IsNoteHead() || o.IsRest();
      });
      if (!music) broken.push_back(where + " holds no note, rest or bar line");
    }
  }

  // No object starts left of the page or past the staff's end, and no text
  // above the page's top. The header texts of the first staff (title,
  // subtitle, credits, accent marks) belong to the page, whose width they
  // take whatever the first staff's end.
  void CheckObjectsOnTheStaff(const NwStaff& staff, bool first_staff, const std::string& where) {
    for (const testing::RecordView& o : testing::Records(staff)) {
      if (o.kind() == kind::kText && o.signed_y() < 0) {
        broken.push_back(where + ": text " + std::to_string(o.index()) + " at y " + std::to_string(o.signed_y()));
      }
      const bool page_header = first_staff && o.signed_y() < 22;
      if (o.signed_x() < 0 || (!page_header && o.signed_x() > staff.end_x)) {
        broken.push_back(where + ": object " + std::to_string(o.index()) + " at x " + std::to_string(o.signed_x()) +
                         ", staff end " + std::to_string(staff.end_x));
      }
    }
  }

  // No two texts of a staff overprint each other.
  void CheckTextsApart(const NwStaff& staff, const std::string& where) {
    struct Box {
      int left, top, right, bottom;
      unsigned index;
    };
    std::vector<Box> boxes;
    for (const testing::RecordView& o : testing::Records(staff)) {
      const std::string text = o.kind() == kind::kText ? o.text() : "";
      if (text.find_first_not_of(' ') == std::string::npos) continue;
      const TextRoom room = TextRoomOf(o.at(offset::kTextStyle));
      const int width = room.advance * static_cast<int>(text.size());
      boxes.push_back({o.signed_x(), o.signed_y(), o.signed_x() + width, o.signed_y() + room.height, o.index()});
    }
    for (std::size_t a = 0; a < boxes.size(); ++a) {
      for (std::size_t b = a + 1; b < boxes.size(); ++b) {
        const Box& p = boxes[a];
        const Box& q = boxes[b];
        if (p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom) {
          broken.push_back(where + ": texts " + std::to_string(p.index) + " and " + std::to_string(q.index) +
                           " overprint each other");
        }
      }
    }
  }
};

// The notes of a music line as its staff shows them: a chord ([CEG], +CEG+) counts once,
// grace notes, texts, marks and inline fields not at all.
int NotesWritten(std::string_view line) {
  int notes = 0;
  char closing = 0;  // what ends the text, mark or group being read over
  bool in_chord = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const char c = line[k];
    if (closing != 0) {
      if (c == closing) closing = 0;
      continue;
    }
    if (c == '%') break;
    if (c == '"' || c == '!') {
      closing = c;
    } else if (c == '{') {
      closing = '}';
    } else if (c == '[' && k + 2 < line.size() && line[k + 2] == ':') {
      closing = ']';
    } else if (c == '[') {
      in_chord = true;
      ++notes;
    } else if (c == ']') {
      in_chord = false;
    } else if (c == '+') {  // a chord of older files: +CEG+
      if (!in_chord) ++notes;
      in_chord = !in_chord;
    } else if (!in_chord && std::string_view("ABCDEFGabcdefgzx").find(c) != std::string_view::npos) {
      ++notes;
    }
  }
  return notes;
}

// The music lines of tune `number` of one or two notes that the author wrote
// alone: neither continued nor continuing one before.
int ShortLinesWrittenAlone(const std::string& abc, std::uint16_t number) {
  std::istringstream lines(abc);
  std::string line;
  bool inside = false;
  bool continues = false;
  int alone = 0;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("X:", 0) == 0) {
      if (inside) break;
      inside = std::atoi(line.c_str() + 2) == number;
      continue;
    }
    const bool field = line.size() >= 2 && std::isalpha(static_cast<unsigned char>(line[0])) && line[1] == ':';
    if (!inside || field || line.empty() || line[0] == '%') continue;
    const std::size_t end = line.find_last_not_of(" \t", line.find('%'));
    const bool continued = end != std::string::npos && line[end] == '\\';
    if (!continues && !continued && NotesWritten(line) <= 2) ++alone;
    continues = continued;
  }
  return alone;
}

// The staves of the page holding one or two notes or rests.
int ShortStaves(const NwFile& file) {
  int count = 0;
  for (const NwStaff& staff : file.staves) {
    std::vector<int> heads;
    for (const testing::RecordView& o : testing::Records(staff)) {
      if (o.is_note_head() || o.is_rest()) heads.push_back(o.signed_x());
    }
    std::sort(heads.begin(), heads.end());
    heads.erase(std::unique(heads.begin(), heads.end()), heads.end());
    if (!heads.empty() && heads.size() <= 2) ++count;
  }
  return count;
}

// The page model the conversion builds is the file: written and read back, it
// is the same page, and its bytes are those the program writes.
// Calls `tune` with every tune of the corpus: its file, the file's ABC text and its number.
void ForEachTune(const std::function<void(const fs::path&, const std::string&, std::uint16_t)>& tune) {
  for (const fs::path& file : Collections()) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string abc = bytes.str();
    int malformed = 0;
    for (const std::uint16_t number : ReferenceNumbers(abc, malformed)) tune(file, abc, number);
  }
}

TEST(Corpus, EveryPageReadsBackAsItWasBuilt) {
  int pages = 0;
  ForEachTune([&](const fs::path& file, const std::string& abc, std::uint16_t number) {
    const std::optional<NwFile> page = testing::ConvertToPage(abc, number);
    if (!page) return;
    const std::string where = file.filename().string() + " X:" + std::to_string(number);
    const std::vector<std::uint8_t> written = NwFileBytes(*page);
    std::string error;
    const std::optional<NwFile> read = ReadNwFile(written, error);
    ASSERT_TRUE(read) << where << ": " << error;
    EXPECT_TRUE(*read == *page) << where;
    EXPECT_EQ(written, RunInMemory(abc, std::to_string(number)).output) << where;
    ++pages;
  });
  EXPECT_GT(pages, 1000);
}

TEST(Corpus, EveryPageCanBeRead) {
  int pages = 0;
  ForEachTune([&](const fs::path& file, const std::string& abc, std::uint16_t number) {
    const MemoryRun run = RunInMemory(abc, std::to_string(number));
    if (run.status != 0) return;
    const std::string where = file.filename().string() + " X:" + std::to_string(number);
    std::string error;
    const std::optional<NwFile> page = ReadNwFile(run.output, error);
    ASSERT_TRUE(page) << where << ": " << error;
    PageRules rules;
    rules.Check(*page);
    for (const std::string& rule : rules.broken) ADD_FAILURE() << where << " " << rule;
    // A staff of one or two notes is one the author wrote so, never a piece
    // cut from continued lines or from a line broken to fit.
    if (page->staves.size() > 1) {
      EXPECT_LE(ShortStaves(*page), ShortLinesWrittenAlone(abc, number)) << where;
    }
    ++pages;
  });
  EXPECT_GT(pages, 1000);
}

}  // namespace
}  // namespace stavix
