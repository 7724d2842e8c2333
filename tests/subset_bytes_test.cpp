// Tunes written in the ABC that STAVIX has always read give the bytes they gave
// before it learnt ABC 2.1's decorations, inline fields, clef properties,
// meters without a value, placement marks and text mnemonics. The bytes of
// then are kept as one hash per tune in tests/data/subset-tunes.fnv; a tune
// whose notes were read wrong then (a tie written "c2 -c2", a chord's length
// after its bracket, a line holding only "|", chords written together left
// unbeamed, ...) holds the hash of its mended bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "abc/tune_search.h"
#include "abc/x_line_search.h"
#include "driver/memory_run.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t hash = 1469598103934665603ull;
  for (std::uint8_t b : bytes) {
    hash ^= b;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The lines of tune `number`: from its X: line to the next X: line.
std::string TuneText(std::string_view abc, std::uint16_t number) {
  std::string text;
  bool inside = false;
  while (!abc.empty()) {
    const std::size_t end = std::min(abc.find_first_of("\r\n"), abc.size());
    const std::string_view line = abc.substr(0, end);
    if (StartsLikeXLine(line)) {
      if (inside) break;
      try {
        inside = ReadXLineNumber(line) == number;
      } catch (...) {
        inside = false;
      }
    }
    if (inside) (text += line) += '\n';
    abc.remove_prefix(std::min(end + 1, abc.size()));
  }
  return text;
}

// An annotation of the line opens with ABC's placement mark (^ _ < > @).
bool HasPlacementMark(std::string_view line) {
  bool open = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '"') continue;
    if (!open && i + 1 < line.size() && std::string_view("^_<>@").find(line[i + 1]) != std::string_view::npos) {
      return true;
    }
    open = !open;
  }
  return false;
}

// A decoration "!name!" or "+name+" may stand on the line.
bool HasDecoration(std::string_view line) {
  for (char mark : {'!', '+'}) {
    const std::size_t first = line.find(mark);
    if (first != std::string_view::npos && line.find(mark, first + 1) != std::string_view::npos) return true;
  }
  return false;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A K: or M: field line whose value STAVIX reads differently now.
bool HasNewerField(std::string_view line) {
  if (line.size() < 2 || line[1] != ':') return false;
  const std::string value =
      Lower(line.substr(2, line.find('%') == std::string_view::npos ? std::string_view::npos : line.find('%') - 2));
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
  if (letter == 'M') return value.find("none") != std::string::npos || value.find('+') != std::string::npos;
  if (letter != 'K') return false;
  const std::size_t start = value.find_first_not_of(' ');
  const std::size_t end = value.find_last_not_of(' ');
  const bool inner_blank =
      start != std::string::npos && value.substr(start, end - start + 1).find(' ') != std::string::npos;
  if (inner_blank || value.find('=') != std::string::npos) return true;
  for (const char* word : {"none", "exp", "bass", "alto", "tenor", "treble"}) {
    if (value.find(word) != std::string::npos) return true;
  }
  return false;
}

// Whether the tune uses a form that STAVIX reads differently now.
bool UsesNewerForms(const std::string& tune) {
  std::istringstream lines(tune);
  for (std::string line; std::getline(lines, line);) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto c = static_cast<unsigned char>(line[i]);
      if (c == '\t' || c >= 0x80) return true;            // tabs, non-ASCII text
      if (c == '\\' && i + 1 < line.size()) return true;  // backslash forms
      if (c == '[' && i + 2 < line.size() && std::isalpha(static_cast<unsigned char>(line[i + 1])) &&
          line[i + 2] == ':') {
        return true;  // inline fields
      }
    }
    if (HasDecoration(line) || HasPlacementMark(line) || HasNewerField(line)) return true;
  }
  return false;
}

TEST(SubsetBytes, TunesInTheOlderSubsetGiveTheSameBytesAsBefore) {
  const fs::path source(STAVIX_SOURCE_DIR);
  std::ifstream manifest(source / "tests" / "data" / "subset-tunes.fnv");
  ASSERT_TRUE(manifest) << "no manifest";
  std::string file;
  unsigned number = 0;
  std::string hash;
  int compared = 0;
  std::string current_file;
  std::string abc;
  while (manifest >> file >> number >> hash) {
    if (file != current_file) {
      abc = ReadFile(source / file);
      current_file = file;
    }
    const auto reference = static_cast<std::uint16_t>(number);
    if (UsesNewerForms(TuneText(abc, reference))) continue;
    const MemoryRun run = RunInMemory(abc, std::to_string(reference));
    ASSERT_EQ(run.status, 0) << file << " X:" << number;
    char now[17];
    std::snprintf(now, sizeof now, "%016llx", static_cast<unsigned long long>(Fnv1a(run.output)));
    EXPECT_EQ(now, hash) << file << " X:" << number << " gives other bytes than before";
    ++compared;
  }
  EXPECT_GT(compared, 900) << "the manifest should cover most of the collection";
}

}  // namespace
}  // namespace stavix
