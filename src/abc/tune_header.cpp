#include "abc/tune_header.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "abc/body_lines.h"
#include "abc/key_signature.h"
#include "abc/lyrics.h"
#include "abc/voices.h"
#include "abc/x_line_search.h"
#include "core/text_utilities.h"

namespace stavix {

namespace {

Text ShortField(const Text& value, std::size_t capacity) {
  Text cut = value;
  cut.CutTo(capacity);
  return cut;
}

Text CapitalisedRhythm(const Text& value) {
  Text rhythm = LowerCase(value);
  if (!rhythm.empty()) rhythm[0] = UpperCaseLetter(rhythm[0]);
  rhythm.CutTo(kRhythmLength);
  return rhythm;
}

// Stores one header field; true when it was the K: field that ends the header.
bool StoreHeaderField(ConversionState& state, char letter, const Text& value) {
  switch (UpperCaseLetter(letter)) {
    case 'T':
      if (state.header.title.empty()) {
        state.header.title = value;
      } else if (state.header.subtitle.empty()) {
        state.header.subtitle = value;  // any further T: field is left out
      }
      break;
    case 'C': state.header.composer = value; break;
    case 'O': state.header.origin = value; break;
    case 'R': state.header.rhythm = CapitalisedRhythm(value); break;
    case 'L': state.header.length_field = ShortField(value, kShortFieldLength); break;
    case 'M': state.header.meter_field = ShortField(value, kShortFieldLength); break;
    case 'Q': state.header.tempo_field = ShortField(value, kShortFieldLength); break;
    // Stored but not applied: the clef shift starts at 0 in every tune and only
    // S: lines of the body (and clef properties of K:) change it, so that a
    // tune keeps the bytes it has always converted to.
    case 'S': state.header.clef_field = ShortField(value, kShortFieldLength); break;
    case 'V': DeclareVoice(state.header, value.view()); break;
    case 'K': {
      const KeyProperties key = ReadKeyProperties(value.view());
      TakeKeyField(state, key, key.key);
      return true;
    }
    default: break;
  }
  return false;
}

// The articles that titles of collections put after a comma ("Kesh, The"),
// in the languages their tunes come from.
constexpr std::string_view kTrailingArticles[] = {
    "The", "A",   "An",  "Le",  "La",  "Les", "L'",  "El",  "Los", "Las",  "Il",
    "Lo",  "Gli", "Der", "Die", "Das", "De",  "Het", "Den", "Det", "An t-",
};

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (UpperCaseLetter(a[k]) != UpperCaseLetter(b[k])) return false;
  }
  return true;
}

void SkipTextBlock(AbcReader& input) {
  while (!AtEndOfInput(input)) {
    const std::uint64_t start = InputOffset(input);
    const std::string_view line = ReadLine(input);
    if (ClosesTextBlock(line)) return;
    if (StartsLikeXLine(line)) {
      RewindTo(input, start);
      return;
    }
  }
}

}  // namespace

Text ReorderTitle(const Text& title) {
  const std::size_t comma = title.view().rfind(',');
  if (comma == std::string_view::npos) return title;
  const Text article = TrimBlanks(Text(title.view().substr(comma + 1)));
  const auto known = std::find_if(std::begin(kTrailingArticles), std::end(kTrailingArticles),
                                  [&](std::string_view a) { return EqualIgnoringCase(a, article.view()); });
  if (known == std::end(kTrailingArticles)) return title;
  Text result = article;
  // "L'" and "An t-" join the word they stand before.
  if (!article.view().ends_with('\'') && !article.view().ends_with('-')) result.Append(' ');
  result.Append(TrimBlanks(Text(title.view().substr(0, comma))).view());
  return TrimBlanks(result);
}

void ReadTuneHeader(ConversionState& state, AbcReader& input) {
  state.header.title.Clear();
  state.header.subtitle.Clear();
  state.header.composer.Clear();
  state.header.origin.Clear();
  state.header.rhythm.Clear();
  state.header.key_field.Clear();
  state.header.length_field.Clear();
  state.header.meter_field.Clear();
  state.header.tempo_field.Clear();
  state.header.clef_field.Clear();
  state.header.key_accidentals.fill(kNoAccidental);
  state.header.key_explicit = false;
  state.header.voice_count = 0;
  state.scan.clef_type = clef_type::kTreble;
  state.scan.clef_shift = 0;
  state.words.words_lines.clear();
  bool after_words = false;
  for (;;) {
    state.header.body_start = InputOffset(input);
    Text line(ReadLine(input));
    if (!line.empty() && line[0] == '%') {
      // Collections put comments inside headers: they are read over, and so
      // is a text block, up to its end (or the next tune).
      if (OpensTextBlock(line.view())) SkipTextBlock(input);
      continue;
    }
    if (line.size() < 2 || line[1] != ':') break;
    // The next tune's X: line ends a header that has no K: line, so that no
    // header runs on through the tunes after it.
    if (line[0] == 'X' || line[0] == 'x') break;
    TakeWordsField(state, line, after_words);
    if (TrimBlanks(StripComment(line)).size() == 2) continue;  // an empty field
    Text value = TrimBlanks(StripComment(RightPart(line, static_cast<std::uint8_t>(line.size() - 2))));
    if (StoreHeaderField(state, line[0], value)) {
      state.header.body_start = InputOffset(input);
      break;
    }
  }
  state.header.title = ReorderTitle(state.header.title);
  state.header.subtitle = ReorderTitle(state.header.subtitle);
}

}  // namespace stavix
