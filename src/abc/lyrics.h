// The words of a song: the w: lines under a music line, split into syllables
// and set to its notes one by one, and the W: lines of words after the tune.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversion_state.h"

namespace stavix {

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
void ReadWordsLine(ConversionState& state, WordsReading& reading, const Text& line, bool take_words);

// The verses read; an empty w: line holds none.
std::vector<std::string> VersesRead(WordsReading& reading);

// Takes a W: line (a header or body line) into the words after the tune, or a
// "+:" line into the W: line before it; `after_words` tells whether the line
// before was one of them. An empty W: line is an empty line.
void TakeWordsField(ConversionState& state, const Text& line, bool& after_words);

}  // namespace stavix
