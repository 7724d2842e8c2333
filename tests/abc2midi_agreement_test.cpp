// The page played against an independent player: every tune of the
// Nottingham collection, of examples/ and of the songs is converted with
// stavix-all and played with nw2midi, and the same tune is played from its
// ABC by abc2midi (Debian's abcmidi, written apart from STAVIX). Both expand
// the repeats; the notes they play (key, start and length in ticks, every
// voice together) must be the same. Grace notes are compared apart, by their
// keys in order: abc2midi takes their time from the note after them, nw2midi
// from the time before it. Tunes that disagree today are listed in
// tests/abc2midi/known-disagreements.txt with their cause; a listed tune that
// agrees fails the test as much as an unlisted one that disagrees.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "nwfile/nw_reader.h"
#include "play/performance.h"
#include "support/midi_reader.h"
#include "support/temp_folder.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

const fs::path kListFolder = fs::path(STAVIX_SOURCE_DIR) / "tests" / "abc2midi";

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

bool InContinuousIntegration() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0' && std::string(ci) != "false";
}

// A note as both players are compared on.
struct Sounded {
  std::int64_t start = 0;
  std::int64_t length = 0;
  int key = 0;
  auto operator<=>(const Sounded&) const = default;
};

std::string NoteText(const Sounded& n) {
  return "key " + std::to_string(n.key) + " at " + std::to_string(n.start) + " for " + std::to_string(n.length);
}

// Where a tick falls, in quarters and ticks: "quarter 12 + 240".
std::string Where(std::int64_t tick) {
  return "quarter " + std::to_string(tick / kTicksPerQuarter) + " + " + std::to_string(tick % kTicksPerQuarter);
}

struct Played {
  std::vector<Sounded> notes;   // by start, key, length
  std::vector<int> graces;      // keys of the grace notes, in the order they sound
  std::vector<Sounded> graced;  // the notes that grace notes lead to
};

std::optional<testing::MidiContents> ReadMidiFile(const fs::path& path, std::string& error) {
  if (!fs::exists(path)) {
    error = "no MIDI file " + path.filename().string();
    return std::nullopt;
  }
  return testing::ReadMidi(testing::ReadWholeFile(path), error);
}

void SortNotes(std::vector<Sounded>& notes) { std::sort(notes.begin(), notes.end()); }

// What nw2midi played into `midi`, its grace notes told by the performance of
// the page it was played from; an error when the file holds other notes.
std::optional<Played> PagePlayed(const fs::path& page, const fs::path& midi, std::string& error) {
  const std::optional<testing::MidiContents> contents = ReadMidiFile(midi, error);
  if (!contents) return std::nullopt;
  std::string reason;
  const std::optional<NwFile> file = ReadNwFile(
      [&] {
        const std::string bytes = testing::ReadWholeFile(page);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
      }(),
      reason);
  if (!file) return error = reason, std::nullopt;
  const Performance performance = PerformPage(*file);
  std::vector<std::tuple<std::int64_t, int, std::int64_t>> performed;
  std::vector<std::pair<std::int64_t, int>> graces;
  Played played;
  for (const PerformedVoice& voice : performance.voices) {
    for (const PerformedNote& note : voice.notes) {
      performed.emplace_back(note.start, note.key, note.length);
      if (note.grace) {
        graces.emplace_back(note.start, note.key);
      } else {
        played.notes.push_back({note.start, note.length, note.key});
      }
    }
  }
  std::vector<std::tuple<std::int64_t, int, std::int64_t>> in_file;
  for (const testing::MidiNote& note : contents->notes) in_file.emplace_back(note.start, note.key, note.length);
  std::sort(performed.begin(), performed.end());
  std::sort(in_file.begin(), in_file.end());
  if (performed != in_file)
    return error = "the MIDI file does not hold the notes of the page's performance", std::nullopt;
  SortNotes(played.notes);
  // A grace note leads to the note that starts where the grace notes end.
  std::map<std::int64_t, bool> grace_ends;
  for (const PerformedVoice& voice : performance.voices) {
    for (const PerformedNote& note : voice.notes) {
      if (note.grace) grace_ends[note.start + note.length] = true;
    }
  }
  for (const Sounded& note : played.notes) {
    if (grace_ends.count(note.start) != 0) played.graced.push_back(note);
  }
  std::sort(graces.begin(), graces.end());
  for (const auto& [start, key] : graces) played.graces.push_back(key);
  return played;
}

// What abc2midi plays: `main` without grace notes, `whole` with them. It
// strikes each note a tick after its time and ends it on time; the notes of
// `whole` that are not those of `main` (same key and end) are its grace notes.
std::optional<Played> Abc2midiPlayed(const fs::path& main, const fs::path& whole, std::string& error) {
  const std::optional<testing::MidiContents> plain = ReadMidiFile(main, error);
  if (!plain) return std::nullopt;
  const std::optional<testing::MidiContents> graced = ReadMidiFile(whole, error);
  if (!graced) return std::nullopt;
  Played played;
  std::map<std::tuple<std::size_t, int, std::int64_t>, int> ends;  // track, key, end
  // It strikes the notes of a chord one after another, 10 ticks apart: they
  // end together, and start with the first.
  std::map<std::pair<std::size_t, std::int64_t>, std::int64_t> chord_starts;  // track, end: first start
  for (const testing::MidiNote& note : plain->notes) {
    const std::int64_t end = note.start + note.length;
    auto [first, added] = chord_starts.emplace(std::pair(note.track, end), note.start);
    if (!added) first->second = std::min(first->second, note.start);
  }
  constexpr std::int64_t kChordStrikes = 10 * 12;
  for (const testing::MidiNote& note : plain->notes) {
    const std::int64_t end = note.start + note.length;
    std::int64_t start = note.start;
    if (const std::int64_t first = chord_starts.at({note.track, end}); start - first <= kChordStrikes) start = first;
    start = std::max<std::int64_t>(start - 1, 0);
    played.notes.push_back({start, end - start, note.key});
    ++ends[{note.track, note.key, end}];
  }
  SortNotes(played.notes);
  std::vector<testing::MidiNote> notes = graced->notes;
  std::stable_sort(notes.begin(), notes.end(), [](const testing::MidiNote& a, const testing::MidiNote& b) {
    return std::tie(a.start, a.key) < std::tie(b.start, b.key);
  });
  for (const testing::MidiNote& note : notes) {
    const auto end = ends.find({note.track, note.key, note.start + note.length});
    if (end != ends.end() && end->second > 0) {
      --end->second;
    } else {
      played.graces.push_back(note.key);
    }
  }
  return played;
}

// A note after grace notes is compared by its key and end: abc2midi takes the
// grace notes' time from its start. Its start and length in abc2midi's
// playing become those of the page's note.
void MatchGracedNotes(const Played& page, Played& abc2midi) {
  std::map<std::pair<int, std::int64_t>, std::vector<std::int64_t>> graced;  // key, end: starts
  for (const Sounded& note : page.graced) graced[{note.key, note.start + note.length}].push_back(note.start);
  for (Sounded& note : abc2midi.notes) {
    const auto found = graced.find({note.key, note.start + note.length});
    if (found == graced.end()) continue;
    for (const std::int64_t start : found->second) {
      if (start <= note.start && note.start < start + kTicksPerQuarter * 4) {
        note.length += note.start - start;
        note.start = start;
        break;
      }
    }
  }
  SortNotes(abc2midi.notes);
}

// The first place where the two players differ, in words; nothing when they agree.
std::optional<std::string> FirstDifference(const Played& page, const Played& abc2midi) {
  std::ostringstream out;
  const std::size_t n = std::min(page.notes.size(), abc2midi.notes.size());
  std::size_t k = 0;
  while (k < n && page.notes[k] == abc2midi.notes[k]) ++k;
  if (k < page.notes.size() || k < abc2midi.notes.size()) {
    out << "  note " << k + 1 << " of " << page.notes.size() << " (page) and " << abc2midi.notes.size()
        << " (abc2midi), at " << Where(k < n ? std::min(page.notes[k].start, abc2midi.notes[k].start) : 0) << ": page "
        << (k < page.notes.size() ? NoteText(page.notes[k]) : "none") << ", abc2midi "
        << (k < abc2midi.notes.size() ? NoteText(abc2midi.notes[k]) : "none") << "\n";
    return out.str();
  }
  if (page.graces != abc2midi.graces) {
    std::size_t g = 0;
    while (g < page.graces.size() && g < abc2midi.graces.size() && page.graces[g] == abc2midi.graces[g]) ++g;
    out << "  grace note " << g + 1 << " of " << page.graces.size() << " (page) and " << abc2midi.graces.size()
        << " (abc2midi) differs\n";
    return out.str();
  }
  return std::nullopt;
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

std::vector<fs::path> Collections() {
  const fs::path folders[] = {fs::path(STAVIX_CORPUS_DIR) / "nottingham", fs::path(STAVIX_SOURCE_DIR) / "examples",
                              fs::path(STAVIX_SONGS_DIR)};
  std::vector<fs::path> files;
  for (const fs::path& folder : folders) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().extension() == ".abc") files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The tune numbers of the pages stavix-all wrote into `pages`, in order.
std::vector<int> PageNumbers(const fs::path& pages) {
  std::vector<int> numbers;
  if (!fs::exists(pages)) return numbers;
  for (const fs::directory_entry& entry : fs::directory_iterator(pages)) {
    if (entry.path().extension() == ".nw") numbers.push_back(std::atoi(entry.path().stem().string().c_str()));
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

class Abc2midiAgreement : public testing::TempFolderTest {};

TEST_F(Abc2midiAgreement, EveryTunePlaysAsAbc2midiPlaysIt) {
  if (RunCommand("command -v abc2midi >/dev/null 2>&1").status != 0) {
    const std::string missing = "abc2midi is not installed (Debian: apt-get install abcmidi)";
    if (InContinuousIntegration()) FAIL() << "the abc2midi check must run in CI: " << missing;
    GTEST_SKIP() << "abc2midi check skipped: " << missing;
  }
  const std::map<std::string, std::string> known = ReadList(kListFolder / "known-disagreements.txt");
  std::map<std::string, bool> seen;
  for (const fs::path& file : Collections()) {
    const fs::path pages = folder_ / file.stem();
    RunCommand(Quoted(STAVIX_ALL_BINARY) + " " + Quoted(file.string()) + " " + Quoted(pages.string()) + " 2>&1");
    // abc2midi carries an accidental to the letter in every octave of the bar
    // unless told to keep it in its octave, as ABC does and the page shows.
    const fs::path played = pages / "played.abc";
    std::string source;
    std::istringstream lines(testing::ReadWholeFile(file));
    for (std::string line; std::getline(lines, line);) {
      source += line + "\n";
      if (line.rfind("X:", 0) == 0) source += "%%propagate-accidentals octave\n";
    }
    testing::WriteWholeFile(played, source);
    for (const int number : PageNumbers(pages)) {
      const std::string x = std::to_string(number);
      const std::string tune = file.filename().string() + " " + x;
      seen[tune] = true;
      const fs::path page = pages / (x + ".nw");
      const fs::path midi = pages / (x + ".mid");
      const fs::path main = pages / (x + "-main.mid");
      const fs::path whole = pages / (x + "-whole.mid");
      const Output made = RunCommand(Quoted(STAVIX_NW2MIDI_BINARY) + " " + Quoted(page.string()) + " " +
                                     Quoted(midi.string()) + " 2>&1");
      ASSERT_EQ(made.status, 0) << tune << ": nw2midi failed: " << made.text;
      // Guitar chords and fermatas are not notes of the page's staff.
      const std::string abc2midi = "abc2midi " + Quoted(played.string()) + " " + x + " -silent -NGUI -NFER -o ";
      RunCommand(abc2midi + Quoted(main.string()) + " -NGRA >/dev/null 2>&1");
      RunCommand(abc2midi + Quoted(whole.string()) + " >/dev/null 2>&1");
      std::string error;
      std::optional<std::string> difference;
      const std::optional<Played> page_played = PagePlayed(page, midi, error);
      if (!page_played) FAIL() << tune << ": " << error;
      const std::optional<Played> abc_played = Abc2midiPlayed(main, whole, error);
      std::optional<Played> abc2midi_played = abc_played;
      if (abc2midi_played) MatchGracedNotes(*page_played, *abc2midi_played);
      difference = abc2midi_played ? FirstDifference(*page_played, *abc2midi_played) : "  abc2midi: " + error + "\n";
      if (known.count(tune) != 0 && !difference) {
        ADD_FAILURE() << tune << " plays as abc2midi plays it now: remove its line from known-disagreements.txt";
      } else if (known.count(tune) == 0 && difference) {
        ADD_FAILURE() << tune << ": nw2midi and abc2midi play different notes\n" << *difference;
      }
    }
  }
  for (const auto& [tune, why] : known) {
    EXPECT_EQ(seen.count(tune), 1u) << "known-disagreements.txt names " << tune
                                    << ", which is no tune of the collections";
  }
  EXPECT_GT(seen.size(), 1000u) << "the collections hold fewer tunes than the corpus";
}

}  // namespace
}  // namespace stavix
