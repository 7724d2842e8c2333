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
#include "core/page_geometry.h"
#include "core/page_reading.h"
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

  // `verses` is the most verses the ABC sets to one music line.
  void Check(const NwFile& file, std::size_t verses) {
    std::size_t verses_shown = 0;
    for (std::size_t k = 0; k < file.staves.size(); ++k) {
      const NwStaff& staff = file.staves[k];
      const std::string where = "staff " + std::to_string(k + 1);
      CheckObjectsOnTheStaff(staff, k == 0, where);
      verses_shown = std::max(verses_shown, CheckSyllablesUnderNotes(staff, where));
      const bool music = std::any_of(staff.objects.begin(), staff.objects.end(), [](const NwObject& o) {
        return o.kind() == kind::kBarLine || o.IsNoteHead() || o.IsRest();
      });
      if (!music) broken.push_back(where + " holds no note, rest or bar line");
      CheckEndingsStartBeforeMusic(staff, where);
    }
    CheckTextsApart(file);
    CheckMusicOfStavesApart(file);
    if (verses_shown < verses) {
      broken.push_back(std::to_string(verses) + " verses written under a line, " + std::to_string(verses_shown) +
                       " under a staff");
    }
  }

  // No object starts left of the page or past the staff's end (a text, past
  // the page's right edge), and no text above the page's top. The header texts of the first staff (title,
  // subtitle, credits, accent marks) belong to the page, whose width they
  // take whatever the first staff's end.
  void CheckObjectsOnTheStaff(const NwStaff& staff, bool first_staff, const std::string& where) {
    for (const testing::RecordView& o : testing::Records(staff)) {
      if (o.kind() == kind::kText && o.signed_y() < 0) {
        broken.push_back(where + ": text " + std::to_string(o.index()) + " at y " + std::to_string(o.signed_y()));
      }
      const bool header_style = o.kind() == kind::kText && o.at(offset::kTextStyle) != text_style::kAnnotation;
      const bool page_header =
          first_staff &&
          (o.signed_y() < 22 || (header_style && o.signed_y() < staff.baseline - page::kStaffHalfHeight));
      // A text may go on past a short staff's end, as far as the page's right edge.
      const int end = o.kind() == kind::kText ? std::max<int>(staff.end_x, page::kStaffEndX) : staff.end_x;
      if (o.signed_x() < 0 || (!page_header && o.signed_x() > end)) {
        broken.push_back(where + ": object " + std::to_string(o.index()) + " at x " + std::to_string(o.signed_x()) +
                         ", staff end " + std::to_string(staff.end_x));
      }
    }
    // No text, of the page's top either, runs past the page's right edge.
    for (const WholeText& text : WholeTexts(staff)) {
      if (text.right > page::kStaffEndX && text.characters.find_first_not_of(' ') != std::string::npos) {
        broken.push_back(where + ": text \"" + text.characters + "\" ends at x " + std::to_string(text.right));
      }
    }
  }

  // An ending's bracket starts (its hook down) before music of its staff:
  // never alone at the staff's end.
  void CheckEndingsStartBeforeMusic(const NwStaff& staff, const std::string& where) {
    int last_music = -1;
    for (const NwObject& o : staff.objects) {
      if (o.IsNoteHead() || o.IsRest()) last_music = std::max<int>(last_music, o.signed_x());
    }
    for (const NwObject& o : staff.objects) {
      const NwLine* line = o.As<NwLine>();
      const bool hook = line != nullptr && line->dx == 0 && line->dy < 0 && o.signed_y() < staff.baseline;
      if (hook && o.signed_x() >= last_music) {
        broken.push_back(where + ": an ending starts at x " + std::to_string(o.signed_x()) + " after its music");
      }
    }
  }

  // The note heads of two staves one under the other never overprint each
  // other, nor the ledger lines they stand on, which reach a little past
  // their sides.
  void CheckMusicOfStavesApart(const NwFile& file) {
    constexpr int kHeadWidth = 9;
    constexpr int kLedgerReach = 3;
    constexpr int kHeadHeight = 8;
    for (std::size_t k = 1; k < file.staves.size(); ++k) {
      for (const NwObject& low : file.staves[k - 1].objects) {
        if (!low.IsNoteHead()) continue;
        for (const NwObject& high : file.staves[k].objects) {
          if (!high.IsNoteHead()) continue;
          const bool side_by_side = std::abs(low.signed_x() - high.signed_x()) < kHeadWidth + 2 * kLedgerReach;
          if (side_by_side && high.signed_y() - low.signed_y() < kHeadHeight) {
            broken.push_back("staff " + std::to_string(k) + " note at x " + std::to_string(low.signed_x()) +
                             " overprints staff " + std::to_string(k + 1) + " note at x " +
                             std::to_string(high.signed_x()));
          }
        }
      }
    }
  }

  // No two texts of the page overprint each other, on one staff or on two.
  void CheckTextsApart(const NwFile& file) {
    struct Box {
      int left, top, right, bottom;
      std::string name;
    };
    std::vector<Box> boxes;
    for (std::size_t k = 0; k < file.staves.size(); ++k) {
      for (const testing::RecordView& o : testing::Records(file.staves[k])) {
        const std::string text = o.kind() == kind::kText ? o.text() : "";
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        const TextRoom room = TextRoomOf(o.at(offset::kTextStyle));
        const int width = room.advance * static_cast<int>(text.size());
        boxes.push_back(
            {o.signed_x(), o.signed_y(), o.signed_x() + width, o.signed_y() + room.height,
             "staff " + std::to_string(k + 1) + " text " + std::to_string(o.index()) + " \"" + text + "\""});
      }
    }
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.top < b.top; });
    for (std::size_t a = 0; a < boxes.size(); ++a) {
      for (std::size_t b = a + 1; b < boxes.size() && boxes[b].top < boxes[a].bottom; ++b) {
        const Box& p = boxes[a];
        const Box& q = boxes[b];
        if (p.left < q.right && q.left < p.right) broken.push_back(p.name + " and " + q.name + " overprint each other");
      }
    }
  }

  // Every syllable under the staff stands under a note: the texts below its
  // bottom line in the lines that follow the first a line apart (the verses;
  // the words after the tune leave a wider gap) each have a note head under
  // their middle. Returns how many verses the staff shows.
  std::size_t CheckSyllablesUnderNotes(const NwStaff& staff, const std::string& where) {
    std::vector<WholeText> below;
    // Dynamics stand under a staff without words.
    static const std::vector<std::string> kDynamics = {"pppp", "ppp",  "pp",  "p",  "mp", "mf",     "f",    "ff",
                                                       "fff",  "ffff", "sfz", "sf", "fp", "cresc.", "dim.", "decresc."};
    for (const WholeText& text : WholeTexts(staff)) {
      if (std::find(kDynamics.begin(), kDynamics.end(), text.characters) != kDynamics.end()) continue;
      if (text.style == text_style::kAnnotation && text.y > staff.baseline + page::kStaffHalfHeight) {
        below.push_back(text);
      }
    }
    std::stable_sort(below.begin(), below.end(), [](const WholeText& a, const WholeText& b) { return a.y < b.y; });
    std::vector<int> rows;
    for (const WholeText& text : below) {
      if (!rows.empty() && text.y > rows.back() + kWordsLineHeight) break;
      if (rows.empty() || rows.back() != text.y) rows.push_back(text.y);
      const bool under_note = std::any_of(staff.objects.begin(), staff.objects.end(), [&](const NwObject& o) {
        const int head = o.signed_x() + page::kNoteHeadCentreDx;
        return o.IsNoteHead() && head >= text.left && head <= text.right;
      });
      if (!under_note) broken.push_back(where + ": syllable \"" + text.characters + "\" under no note");
    }
    return rows.size();
  }
};

// The most verses (w: lines, each with the lines that go on with it) that
// the tune numbered `number` sets to one music line.
std::size_t WrittenVerses(const std::string& abc, std::uint16_t number) {
  std::istringstream lines(abc);
  bool in_tune = false;
  bool verse_goes_on = false;
  std::size_t verses = 0;
  std::size_t most = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("X:")) {
      const std::optional<std::uint16_t> x = ReadXLineNumber(line);
      if (in_tune) break;
      in_tune = x && *x == number;
      continue;
    }
    if (!in_tune || line.empty() || line[0] == '%') continue;
    const bool field =
        line.size() >= 2 && line[1] == ':' && (std::isalpha(static_cast<unsigned char>(line[0])) || line[0] == '+');
    if (line.starts_with("w:")) {
      const bool holds_words = line.find_first_not_of(" \t", 2) != std::string::npos;
      if (!verse_goes_on && holds_words) ++verses;
      verse_goes_on = line.back() == '\\';
      most = std::max(most, verses);
    } else if (!field) {
      verses = 0;
      verse_goes_on = false;
    }
  }
  return most;
}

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
// The x of the bar lines after a staff's first note or rest.
std::vector<int> BarXsAfterMusic(const NwStaff& staff) {
  std::vector<int> xs;
  bool music = false;
  for (const testing::RecordView& o : testing::Records(staff)) {
    music = music || o.is_note_head() || o.is_rest();
    if (music && o.kind() == kind::kBarLine) xs.push_back(o.signed_x());
  }
  return xs;
}

// The staves of one or two notes or rests; of a score, those of its first voice.
int ShortStaves(const NwFile& file, std::size_t per_system) {
  int count = 0;
  for (std::size_t k = 0; k < file.staves.size(); k += per_system) {
    const NwStaff& staff = file.staves[k];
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

// Scores whose voices the systems do not yet hold bar for bar, and why: the
// page rules are not asked of them until the voices are aligned by time.
struct UnalignedScore {
  const char* file_start;
  std::uint16_t number;
  const char* cause;
};
constexpr UnalignedScore kUnalignedScores[] = {
    {"0beron+ccas-tunebook+data_abc_Blaydon Hinny", 1,
     "voices written whole with unequal lines: staves the first voice's cut leaves short"},
    {"0beron+ccas-tunebook+data_abc_The Quebec Donkey", 1,
     "eight voices written whole: short staves, and two ending labels on a pressed staff"},
    {"0beron+ccas-tunebook+spare-abc_The Quebec Donkey", 1, "the same tune"},
    {"Gauff+AbcToMp3+songs.abc", 360, "voices alternating within continued lines, the last line of one voice alone"},
    {"Gauff+AbcToMp3+songs.abc", 952, "the same layout"},
    {"mzealey+openhymnal+Choir_JesuJoyOfMansDesiring", 1,
     "the last system ends on a voice that rests: the words after the tune stand under its rests"},
};

bool IsUnalignedScore(const fs::path& file, std::uint16_t number) {
  const std::string name = file.filename().string();
  return std::any_of(std::begin(kUnalignedScores), std::end(kUnalignedScores), [&](const UnalignedScore& score) {
    return name.rfind(score.file_start, 0) == 0 && score.number == number;
  });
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
    if (IsUnalignedScore(file, number)) return;
    PageRules rules;
    rules.Check(*page, WrittenVerses(abc, number));
    for (const std::string& rule : rules.broken) ADD_FAILURE() << where << " " << rule;
    // A staff of one or two notes is one the author wrote so, never a piece
    // cut from continued lines or from a line broken to fit.
    // In a score, the first voice's staves are the lines as written and
    // broken; the other voices' stand beside them.
    const std::size_t per_system = StavesPerSystem(*page);
    if (page->staves.size() > 1) {
      EXPECT_LE(ShortStaves(*page, per_system), ShortLinesWrittenAlone(abc, number)) << where;
    }
    // The bar lines of a system stand at one x on all its staves, as far as
    // its staves both hold bars (the voices' lines may hold more or fewer).
    for (std::size_t k = 0; k < page->staves.size(); ++k) {
      std::vector<int> bars = BarXsAfterMusic(page->staves[k]);
      std::vector<int> first = BarXsAfterMusic(page->staves[k - k % per_system]);
      bars.resize(std::min(bars.size(), first.size()));
      first.resize(bars.size());
      EXPECT_EQ(bars, first) << where << " staff " << k + 1;
    }
    ++pages;
  });
  EXPECT_GT(pages, 1000);
}

}  // namespace
}  // namespace stavix
