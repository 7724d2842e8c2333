// The page against an independent reading: every tune of the Nottingham
// collection, of the songs and of examples/ is converted with stavix-all and
// read back with `nwdump --notes`, and the same tune is read by abcjs
// (tests/abcjs, a node script over the npm package). The two must play the
// same notes: pitches, lengths and ties, of every voice and overlay, staff
// after staff in the page's order. Tunes that disagree today are listed in
// tests/abcjs/known-disagreements.txt with their cause, tunes that abcjs
// misreads in tests/abcjs/abcjs-misreads.txt; a listed tune that agrees fails
// the test as much as an unlisted one that disagrees.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "finish/words_placement.h"
#include "scan/staff_words.h"
#include "support/temp_folder.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

const fs::path kCheckFolder = fs::path(STAVIX_SOURCE_DIR) / "tests" / "abcjs";

struct Output {
  int status = -1;
  std::string text;
};

// A word of the shell: its quotes closed and opened again around each quote it holds.
std::string Quoted(const std::string& s) {
  std::string quoted = "'";
  for (char c : s) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

Output RunCommand(const std::string& command) {
  Output out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char block[65536];
  while (std::size_t n = std::fread(block, 1, sizeof block, pipe)) out.text.append(block, n);
  const int status = ::pclose(pipe);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// One note, chord or rest of a reading, with the place it was read at.
struct Played {
  std::string text;  // "{G5} F#4- 1/8", "[D4 A4] 3/8", "z 1/4"
  int staff = 0;
  int bar = 0;
  std::string bar_text;  // the whole bar line of the reading
  std::string source;    // the ABC text of the bar (abcjs reading only)
};

bool IsNoteItem(const std::string& item) {
  return !item.empty() && std::string("{[zABCDEFG").find(item.front()) != std::string::npos;
}

// The items of a bar, parted at ", " outside the quoted syllables.
std::vector<std::string> BarItems(const std::string& body) {
  std::vector<std::string> items(1);
  bool quoted = false;
  for (std::size_t k = 0; k < body.size(); ++k) {
    const char c = body[k];
    if (quoted && c == '\\' && k + 1 < body.size()) {
      items.back() += c;
      items.back() += body[++k];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (!quoted && c == ',' && k + 1 < body.size() && body[k + 1] == ' ') {
      items.emplace_back();
      ++k;
      continue;
    }
    items.back() += c;
  }
  return items;
}

// A note without the syllables sung to it: "D4 1/4 \"Hap-\"" is "D4 1/4".
std::string WithoutWords(const std::string& item) { return item.substr(0, item.find(" \"")); }

// A note, chord or rest of a reading in its parts: "{G5} [D4- A4-] 3/8 \"la\"".
struct ItemParts {
  std::string graces;     // "{G5} ", or empty
  std::string sounds;     // "[D4- A4-]", "F#4", "z"
  std::string syllables;  // " \"la\"", or empty
  std::int64_t numerator = 0;
  std::int64_t denominator = 0;  // 0 for a length the reading cannot tell
};

ItemParts PartsOf(const std::string& item) {
  ItemParts parts;
  std::size_t at = 0;
  if (!item.empty() && item.front() == '{') {
    at = std::min(item.find("} "), item.size() - 1) + 2;
    parts.graces = item.substr(0, at);
  }
  std::size_t end = item[at] == '[' ? item.find(']', at) + 1 : item.find(' ', at);
  if (end == std::string::npos || end == 0) end = item.size();
  parts.sounds = item.substr(at, end - at);
  std::size_t length_end = item.find(' ', end + 1);
  if (length_end == std::string::npos) length_end = item.size();
  const std::string length = end < item.size() ? item.substr(end + 1, length_end - end - 1) : "";
  parts.syllables = item.substr(length_end);
  const std::size_t slash = length.find('/');
  if (!length.empty() && length != "?") {
    parts.numerator = std::atoll(length.c_str());
    parts.denominator = slash == std::string::npos ? 1 : std::atoll(length.c_str() + slash + 1);
  }
  return parts;
}

std::string ItemText(const ItemParts& parts) {
  std::int64_t n = parts.numerator;
  std::int64_t d = parts.denominator;
  const std::int64_t divisor = std::gcd(n, d);
  n /= divisor;
  d /= divisor;
  const std::string length = d == 1 ? std::to_string(n) : std::to_string(n) + "/" + std::to_string(d);
  return parts.graces + parts.sounds + " " + length + parts.syllables;
}

// Whether the '-' at k of "[D4- A4-]" marks a tie: it ends a pitch ("C-1" is an octave's sign).
bool IsTieMark(const std::string& sounds, std::size_t k) {
  return sounds[k] == '-' && (k + 1 == sounds.size() || sounds[k + 1] == ' ' || sounds[k + 1] == ']');
}

// The pitches without their ties: "[D4- A4]" is "[D4 A4]".
std::string Untied(const std::string& sounds) {
  std::string untied;
  for (std::size_t k = 0; k < sounds.size(); ++k) {
    if (!IsTieMark(sounds, k)) untied += sounds[k];
  }
  return untied;
}

// Whether every note of them is tied on.
bool AllTied(const std::string& sounds) {
  std::size_t ties = 0;
  for (std::size_t k = 0; k < sounds.size(); ++k) ties += IsTieMark(sounds, k) ? 1 : 0;
  return ties > 0 && ties == static_cast<std::size_t>(std::count(sounds.begin(), sounds.end(), ' ')) + 1;
}

// The notes as they sound: within a bar, notes tied on to the same notes are
// one note and rests after each other one rest, their lengths added. A
// length no single note shows is tied notes on the page (A5 in 6/8: a dotted
// quarter tied to a quarter) and one note in abcjs's reading; "A3-A2" is two
// in both, and one as it sounds.
std::vector<Played> Sounding(const std::vector<Played>& played) {
  std::vector<Played> sounding;
  for (const Played& p : played) {
    if (!sounding.empty() && sounding.back().staff == p.staff && sounding.back().bar == p.bar) {
      ItemParts before = PartsOf(sounding.back().text);
      const ItemParts after = PartsOf(p.text);
      const bool rests = before.sounds == "z" && after.sounds == "z";
      const bool tied_on =
          AllTied(before.sounds) && Untied(after.sounds) == Untied(before.sounds) && after.syllables.empty();
      if ((rests || tied_on) && after.graces.empty() && before.denominator != 0 && after.denominator != 0) {
        before.numerator = before.numerator * after.denominator + after.numerator * before.denominator;
        before.denominator *= after.denominator;
        before.sounds = after.sounds;
        sounding.back().text = ItemText(before);
        continue;
      }
    }
    sounding.push_back(p);
  }
  return sounding;
}

// The notes of one tune in the plain form of `nwdump --notes`, in order, as
// they sound, with the syllables sung to them or without.
std::vector<Played> ParseReading(const std::string& text, bool with_words = false) {
  std::vector<Played> played;
  std::istringstream lines(text);
  std::string line;
  int staff = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("staff ", 0) == 0) {
      staff = std::atoi(line.c_str() + 6);
      continue;
    }
    if (line.rfind("  bar ", 0) != 0) continue;
    const int bar = std::atoi(line.c_str() + 6);
    std::string body = line.substr(line.find(": ") + 2);
    std::string source;
    if (const std::size_t comment = body.find(" % "); comment != std::string::npos) {
      source = body.substr(comment + 3);
      body.erase(comment);
    }
    std::vector<std::string> items = BarItems(body);
    // The bar line that ends the bar follows the last item after a blank.
    std::string& last = items.back();
    if (const std::size_t blank = last.rfind(' ');
        blank != std::string::npos && last.find_first_not_of("|:[]", blank + 1) == std::string::npos) {
      last.erase(blank);
    }
    const std::string bar_text =
        line.substr(2, line.find(" % ") == std::string::npos ? std::string::npos : line.find(" % ") - 2);
    for (const std::string& item : items) {
      if (IsNoteItem(item)) played.push_back({with_words ? item : WithoutWords(item), staff, bar, bar_text, source});
    }
  }
  return Sounding(played);
}

// What abcjs reads, tune by tune (the first tune of each X: number).
std::map<std::string, std::string> SplitTunes(const std::string& text) {
  std::map<std::string, std::string> tunes;
  std::istringstream lines(text);
  std::string line;
  std::string* tune = nullptr;
  while (std::getline(lines, line)) {
    if (line.rfind("X:", 0) == 0) {
      tune = &tunes[line.substr(2)];
    } else if (tune != nullptr) {
      *tune += line + "\n";
    }
  }
  return tunes;
}

// The first place where the page and abcjs play different notes, in words;
// nothing when they agree.
std::optional<std::string> FirstDifference(const std::vector<Played>& page, const std::vector<Played>& abcjs) {
  const std::size_t n = std::min(page.size(), abcjs.size());
  std::size_t k = 0;
  while (k < n && page[k].text == abcjs[k].text) ++k;
  if (k == page.size() && k == abcjs.size()) return std::nullopt;
  std::ostringstream out;
  auto where = [](const Played& p) { return "staff " + std::to_string(p.staff) + ", bar " + std::to_string(p.bar); };
  if (k < page.size()) {
    out << "  page,  staff " << page[k].staff << ": " << page[k].bar_text << "\n";
  } else {
    out << "  page: ends after " << (page.empty() ? "no notes" : where(page.back())) << "\n";
  }
  if (k < abcjs.size()) {
    out << "  abcjs, staff " << abcjs[k].staff << ": " << abcjs[k].bar_text << "\n";
    if (!abcjs[k].source.empty()) out << "  ABC: " << abcjs[k].source << "\n";
  } else {
    out << "  abcjs: ends after " << (abcjs.empty() ? "no notes" : where(abcjs.back())) << "\n";
  }
  out << "  note " << k + 1 << ": page \"" << (k < page.size() ? page[k].text : "") << "\", abcjs \""
      << (k < abcjs.size() ? abcjs[k].text : "") << "\"\n";
  return out.str();
}

// "FILE X: why" lines of a list, by "FILE X".
std::map<std::string, std::string> ReadList(const fs::path& path) {
  std::map<std::string, std::string> entries;
  std::istringstream lines(testing::ReadWholeFile(path));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line.front() == '#') continue;
    const std::size_t colon = line.find(": ");
    EXPECT_NE(colon, std::string::npos) << path.filename().string() << ": no \": \" in \"" << line << "\"";
    if (colon == std::string::npos) continue;
    EXPECT_TRUE(entries.emplace(line.substr(0, colon), line.substr(colon + 2)).second)
        << path.filename().string() << " lists " << line.substr(0, colon) << " twice";
  }
  return entries;
}

// The ABC files of the Nottingham collection and of examples/, and with
// `songs` those of the songs, hymns and tunes in several voices.
std::vector<fs::path> Collections(bool songs) {
  std::vector<fs::path> folders{fs::path(STAVIX_CORPUS_DIR) / "nottingham", fs::path(STAVIX_SOURCE_DIR) / "examples"};
  if (songs) folders.push_back(fs::path(STAVIX_SONGS_DIR));
  std::vector<fs::path> files;
  for (const fs::path& folder : folders) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().extension() == ".abc") files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Why the check cannot run here, or nothing when node and abcjs are there.
std::optional<std::string> MissingTools() {
  if (RunCommand("command -v node >/dev/null 2>&1").status != 0) {
    return "node is not installed (Debian: apt-get install nodejs npm), nor abcjs (npm ci in tests/abcjs)";
  }
  if (!fs::exists(kCheckFolder / "node_modules" / "abcjs" / "package.json")) {
    return "abcjs is not installed: run npm ci in tests/abcjs";
  }
  return std::nullopt;
}

bool InContinuousIntegration() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0' && std::string(ci) != "false";
}

// What `nwdump --notes` reads from the page of tune `number` converted into `pages`.
Output PageReading(const fs::path& pages, const std::string& number) {
  const fs::path page = pages / (number + ".nw");
  if (!fs::exists(page)) return {1, "no NW file: the tune did not convert"};
  return RunCommand(Quoted(STAVIX_NWDUMP_BINARY) + " --notes " + Quoted(page.string()) + " 2>&1");
}

class AbcjsAgreement : public testing::TempFolderTest {};

TEST_F(AbcjsAgreement, EveryTunePlaysAsAbcjsReadsIt) {
  if (const std::optional<std::string> missing = MissingTools()) {
    if (InContinuousIntegration()) FAIL() << "the abcjs check must run in CI: " << *missing;
    GTEST_SKIP() << "abcjs check skipped: " << *missing;
  }
  const std::map<std::string, std::string> misreads = ReadList(kCheckFolder / "abcjs-misreads.txt");
  const std::map<std::string, std::string> known = ReadList(kCheckFolder / "known-disagreements.txt");
  for (const auto& [tune, why] : misreads) {
    EXPECT_EQ(known.count(tune), 0u) << tune << " is listed both as misread by abcjs and as a known disagreement";
  }
  std::map<std::string, bool> seen;  // every tune compared, by "FILE X"
  int agree = 0;
  int disagree = 0;
  for (const fs::path& file : Collections(true)) {
    const fs::path pages = folder_ / file.stem();
    RunCommand(Quoted(STAVIX_ALL_BINARY) + " " + Quoted(file.string()) + " " + Quoted(pages.string()) + " 2>&1");
    const Output abcjs = RunCommand("node " + Quoted((kCheckFolder / "abcjs-notes.js").string()) + " --source " +
                                    Quoted(file.string()) + " 2>&1");
    ASSERT_EQ(abcjs.status, 0) << "abcjs could not read " << file << ":\n" << abcjs.text;
    for (const auto& [number, reading] : SplitTunes(abcjs.text)) {
      const std::string tune = file.filename().string() + " " + number;
      seen[tune] = true;
      const Output notes = PageReading(pages, number);
      std::optional<std::string> difference = notes.status == 0
                                                  ? FirstDifference(ParseReading(notes.text), ParseReading(reading))
                                                  : std::optional<std::string>("  " + notes.text);
      if (misreads.count(tune) != 0) {
        if (!difference)
          ADD_FAILURE() << tune << " agrees with abcjs, but abcjs-misreads.txt lists it: remove its line";
        continue;
      }
      if (known.count(tune) != 0 && !difference) {
        ADD_FAILURE() << tune << " agrees with abcjs now: remove its line from known-disagreements.txt";
      } else if (known.count(tune) == 0 && difference) {
        ADD_FAILURE() << tune << ": the page and abcjs play different notes\n" << *difference;
      }
      ++(difference ? disagree : agree);
    }
  }
  for (const auto* list : {&misreads, &known}) {
    for (const auto& [tune, why] : *list) {
      EXPECT_EQ(seen.count(tune), 1u) << "a list names " << tune << ", which is no tune of the collections";
    }
  }
  std::cout << "abcjs check: " << seen.size() << " tunes, " << agree << " agree, " << disagree << " disagree, "
            << misreads.size() << " misread by abcjs\n";
}

// The numbers of the tunes of an ABC file that set words to their notes
// (w: lines), the first tune of each number.
std::vector<std::string> TunesWithWords(const fs::path& file) {
  std::vector<std::string> numbers;
  std::map<std::string, bool> seen;
  std::istringstream lines(testing::ReadWholeFile(file));
  std::string line;
  std::string number;
  bool counted = false;
  while (std::getline(lines, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    if (line.compare(start, 2, "X:") == 0) {
      number = line.substr(start + 2);
      number.erase(0, number.find_first_not_of(" \t"));
      number.erase(number.find_last_not_of(" \t\r") + 1);
      counted = seen.count(number) != 0;
      seen[number] = true;
    } else if (!counted && line.compare(start, 2, "w:") == 0) {
      numbers.push_back(number);
      counted = true;
    }
  }
  return numbers;
}

// The words the same way: every song of the collections (a tune with w:
// lines) has under each note the syllables abcjs sets to it, verse by verse,
// every verse under its staff. Songs where abcjs sets words otherwise than
// ABC 2.1 does are listed in word-differences.txt.
TEST_F(AbcjsAgreement, EverySongHasItsWordsUnderTheNotesAbcjsSetsThemTo) {
  if (const std::optional<std::string> missing = MissingTools()) {
    if (InContinuousIntegration()) FAIL() << "the abcjs check must run in CI: " << *missing;
    GTEST_SKIP() << "abcjs check skipped: " << *missing;
  }
  const std::map<std::string, std::string> known = ReadList(kCheckFolder / "word-differences.txt");
  std::map<std::string, bool> seen;
  for (const fs::path& file : Collections(false)) {
    const std::vector<std::string> songs = TunesWithWords(file);
    if (songs.empty()) continue;
    const fs::path pages = folder_ / file.stem();
    RunCommand(Quoted(STAVIX_ALL_BINARY) + " " + Quoted(file.string()) + " " + Quoted(pages.string()) + " 2>&1");
    const Output abcjs = RunCommand("node " + Quoted((kCheckFolder / "abcjs-notes.js").string()) +
                                    " --source --lyrics " + Quoted(file.string()) + " 2>&1");
    ASSERT_EQ(abcjs.status, 0) << "abcjs could not read " << file << ":\n" << abcjs.text;
    const std::map<std::string, std::string> readings = SplitTunes(abcjs.text);
    for (const std::string& number : songs) {
      const std::string tune = file.filename().string() + " " + number;
      seen[tune] = true;
      const Output notes = PageReading(pages, number);
      const std::vector<Played> sung = ParseReading(readings.count(number) ? readings.at(number) : "", true);
      const std::optional<std::string> difference = notes.status == 0
                                                        ? FirstDifference(ParseReading(notes.text, true), sung)
                                                        : std::optional<std::string>("  " + notes.text);
      if (known.count(tune) != 0 && !difference) {
        ADD_FAILURE() << tune << " has its words where abcjs sets them now: remove its line from word-differences.txt";
      } else if (known.count(tune) == 0 && difference) {
        ADD_FAILURE() << tune << ": the page and abcjs set the words to different notes\n" << *difference;
      }
    }
  }
  for (const auto& [tune, why] : known) {
    EXPECT_EQ(seen.count(tune), 1u) << "word-differences.txt names " << tune << ", which is no song of the collections";
  }
  EXPECT_FALSE(seen.empty()) << "no song with w: lines in the collections";
}

}  // namespace
}  // namespace stavix
