// The words of a song: the w: lines under a music line, split into syllables
// and set to its notes one by one, and the W: lines of words after the tune.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_utilities.h"

namespace stavix {

// A syllable of a song set to a note of the staff being converted.
struct StaffSyllable {
  unsigned note_index = 0;  // the note head (a chord's first) it is sung to
  std::uint8_t verse = 1;   // from 1, the verse line it belongs to under the music line
  std::string text;         // as written in the w: line
  bool hyphen = false;      // the word goes on in the next syllable
};

// A line of words printed after the tune.
struct WordsLine {
  std::uint8_t verse = 0;  // the verse of a w: line no staff had room for; 0 for a W: line
  std::string text;
};

// The words of a song: the syllables of the staff being converted, and what
// is printed under the last staff. Each list is bounded: no staff can show
// more than kMaxObjects texts.
struct SongWords {
  std::vector<StaffSyllable> syllables;
  std::vector<WordsLine> later_verses;
  std::vector<WordsLine> words_lines;
  // The C: lines of the header that the top of the page has no room for.
  std::vector<std::string> credit_lines;
};

// A verse line as words: the syllables of a word joined, words apart.
std::string JoinedWords(std::span<const StaffSyllable> syllables);

// Keeps a verse no staff shows for the words after the tune.
void AddLaterVerse(SongWords& words, std::uint8_t verse, std::string line);

// One step of a w: line, as the notes take it.
struct LyricItem {
  enum class Kind {
    kSyllable,  // sung to the next note
    kHold,      // '_': the syllable before goes on over one more note
    kSkip,      // '*', or a '-' standing alone: a note without a syllable
    kBar,       // '|': the next syllable waits for the notes after the next bar line
  };
  Kind kind = Kind::kSyllable;
  std::string text;     // of a syllable, as written: '~' is a blank, '\-' a hyphen
  bool hyphen = false;  // a '-' ends the syllable: the word goes on in the next one
};

// The steps of the words of one w: line (the text after "w:").
std::vector<LyricItem> ReadLyricItems(std::string_view words);

// What the words are set to: a note or chord takes a syllable; rests are sung
// through; bar lines are what '|' waits for.
enum class MusicElement { kNote, kRest, kBar };

struct SetSyllable {
  std::size_t element;  // index in the music elements
  std::string text;
  bool hyphen;
  friend bool operator==(const SetSyllable&, const SetSyllable&) = default;
};

// Sets the syllables to the notes, one each, in order: a hold or a skip
// takes a note without a syllable, a '|' passes the notes up to the next bar
// line. Syllables left when the notes run out are not set.
std::vector<SetSyllable> AlignSyllables(std::span<const LyricItem> items, std::span<const MusicElement> elements);

// The most verses one music line keeps; the words of a verse line are cut
// at kMaxVerseLength characters.
inline constexpr std::size_t kMaxVerses = 16;
inline constexpr std::size_t kMaxVerseLength = 4096;

inline constexpr std::size_t kNoVerse = static_cast<std::size_t>(-1);

// The words of the lines that follow a music line (up to the next music line),
// read one line at a time: each w: line is a verse, a line ending in '\' or a
// "+:" line goes on with the verse before.
struct WordsReading {
  std::vector<std::string> verses;
  bool after_verse = false;     // the line before was a w: line, which "+:" goes on with
  bool after_words = false;     // the line before was a W: line
  bool goes_on = false;         // the line before ended in '\'
  std::size_t open = kNoVerse;  // the verse that the lines going on belong to
};

// Reads one of the lines after a music line (its content, as the body lines
// give it); with `take_words`, a W: line goes to the words after the tune.
void ReadWordsLine(std::vector<WordsLine>& words_lines, WordsReading& reading, const Text& line, bool take_words);

// The verses read; an empty w: line holds none.
std::vector<std::string> VersesRead(WordsReading& reading);

// Takes a W: line (a header or body line) into the words after the tune, or a
// "+:" line into the W: line before it; `after_words` tells whether the line
// before was one of them. An empty W: line is an empty line.
void TakeWordsField(std::vector<WordsLine>& words_lines, const Text& line, bool& after_words);

}  // namespace stavix
