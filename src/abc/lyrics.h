// The words of a song: the w: lines under a music line, split into syllables
// and set to its notes one by one, and the W: lines of words after the tune.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "abc/abc_input.h"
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

// The w: lines that follow the music line just read, up to the next music
// line or the end of the tune: one verse each, a line ending in '\' or a
// "+:" line going on with the verse before. Empty w: lines hold no verse.
// The W: lines on the way go to the words after the tune. The input is left
// where it was.
std::vector<std::string> ReadVerseLines(ConversionState& state, AbcReader& input);

// Takes a W: line (a header or body line) into the words after the tune, or a
// "+:" line into the W: line before it; `after_words` tells whether the line
// before was one of them. An empty W: line is an empty line.
void TakeWordsField(ConversionState& state, const Text& line, bool& after_words);

}  // namespace stavix
