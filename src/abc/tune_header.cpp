#include "abc/tune_header.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "abc/body_lines.h"
#include "abc/field_lines.h"
#include "abc/key_signature.h"
#include "abc/lyrics.h"
#include "abc/voices.h"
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
bool StoreHeaderField(TuneHeader& header, char letter, const Text& value) {
  switch (UpperCaseLetter(letter)) {
    case 'T':
      if (header.title.empty()) {
        header.title = value;
      } else if (header.subtitle.empty()) {
        header.subtitle = value;  // any further T: field is left out
      }
      break;
    case 'C':
      if (header.composer_count < header.composers.size()) header.composers[header.composer_count++] = value;
      break;
    case 'O':
      header.origin = value;
      break;
    case 'R':
      header.rhythm = CapitalisedRhythm(value);
      break;
    case 'L':
      header.length_field = ShortField(value, kShortFieldLength);
      break;
    case 'M':
      header.meter_field = ShortField(value, kShortFieldLength);
      break;
    case 'Q':
      header.tempo_field = ShortField(value, kShortFieldLength);
      break;
    // Stored but not applied: the clef shift starts at 0 in every tune and only
    // S: lines of the body (and clef properties of K:) change it, so that a
    // tune keeps the bytes it has always converted to.
    case 'S':
      header.clef_field = ShortField(value, kShortFieldLength);
      break;
    case 'V':
      DeclareVoice(header, value.view());
      break;
    case 'K': {
      const KeyProperties key = ReadKeyProperties(value.view());
      StoreKeyField(header, key, key.key);
      header.key_clef_type = key.clef_type;
      header.key_middle_position = key.middle_position;
      return true;
    }
    default:
      break;
  }
  return false;
}

// The articles that titles of collections put after a comma ("Kesh, The"),
// in the languages their tunes come from.
constexpr std::string_view kTrailingArticles[] = {
    "The", "A",   "An",  "Le",  "La",  "Les", "L'",  "El",  "Los", "Las",   "Il",
    "Lo",  "Gli", "Der", "Die", "Das", "De",  "Het", "Den", "Det", "An t-",
};

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (UpperCaseLetter(a[k]) != UpperCaseLetter(b[k])) return false;
  }
  return true;
}

// Reads over a text block up to its end, or to the end of the input.
void SkipTextBlock(AbcReader& input) {
  while (!AtEndOfInput(input)) {
    if (ClosesTextBlock(ReadLine(input))) return;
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

void ReadTuneHeader(TuneHeader& header, std::vector<WordsLine>& words_lines, AbcReader& input) {
  header.title.Clear();
  header.subtitle.Clear();
  header.composer_count = 0;
  header.origin.Clear();
  header.rhythm.Clear();
  header.key_field.Clear();
  header.length_field.Clear();
  header.meter_field.Clear();
  header.tempo_field.Clear();
  header.clef_field.Clear();
  header.key_accidentals.fill(kNoAccidental);
  header.key_explicit = false;
  header.key_clef_type.reset();
  header.key_middle_position.reset();
  header.key_place.reset();
  header.length_place.reset();
  header.meter_place.reset();
  header.tempo_place.reset();
  header.voice_count = 0;
  header.score_order.Clear();
  words_lines.clear();
  bool after_words = false;
  for (;;) {
    header.body_start = InputOffset(input);
    Text line(ReadLine(input));
    if (!line.empty() && line[0] == '%') {
      // Collections put comments inside headers: they are read over, and so
      // is a text block, up to its end.
      if (OpensTextBlock(line.view())) SkipTextBlock(input);
      if (const std::optional<Text> order = ScoreDirective(line.view())) header.score_order = *order;
      continue;
    }
    if (line.size() < 2 || line[1] != ':') break;
    // The next tune's X: line ends a header that has no K: line, so that no
    // header runs on through the tunes after it.
    if (line[0] == 'X' || line[0] == 'x') break;
    TakeWordsField(words_lines, line, after_words);
    if (TrimBlanks(StripComment(line)).size() == 2) continue;  // an empty field
    Text value = TrimBlanks(StripComment(RightPart(line, static_cast<std::uint8_t>(line.size() - 2))));
    KeepFieldPlace(header, line, input.line_start);
    if (StoreHeaderField(header, line[0], value)) {
      header.body_start = InputOffset(input);
      break;
    }
  }
  header.title = ReorderTitle(header.title);
  header.subtitle = ReorderTitle(header.subtitle);
}

}  // namespace stavix
