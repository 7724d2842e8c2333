#include "abc/tune_header.h"

#include "abc/key_signature.h"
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
      if (state.title.empty()) state.title = value;
      break;
    case 'C': state.composer = value; break;
    case 'O': state.origin = value; break;
    case 'R': state.rhythm = CapitalisedRhythm(value); break;
    case 'L': state.length_field = ShortField(value, kShortFieldLength); break;
    case 'M': state.meter_field = ShortField(value, kShortFieldLength); break;
    case 'Q': state.tempo_field = ShortField(value, kShortFieldLength); break;
    // Stored but not applied: the clef shift starts at 0 in every tune and only
    // S: lines of the body (and clef properties of K:) change it, so that a
    // tune keeps the bytes it has always converted to.
    case 'S': state.clef_field = ShortField(value, kShortFieldLength); break;
    case 'K':
      state.key_field = ShortField(KeyWithoutProperties(state, value.view()), kShortFieldLength);
      return true;
    default: break;
  }
  return false;
}

void PrintSummaryLine(Console& console, std::string_view label, const Text& field) {
  if (field.empty()) return;
  std::string line(label);
  line += field.view();
  PrintLine(console, line);
}

}  // namespace

Text ReorderTitle(const Text& title) {
  std::uint8_t p = CharacterPosition(title, ',');
  if (p == 0) return title;
  Text before = p == 1 ? Text() : TrimBlanks(LeftPart(title, static_cast<std::uint8_t>(p - 1)));
  Text after = p == title.size() ? Text() : TrimBlanks(RightPart(title, static_cast<std::uint8_t>(title.size() - p)));
  Text result = after;
  result.Append(' ');
  result.Append(before.view());
  return result;
}

void ReadTuneHeader(ConversionState& state, AbcReader& input, Console& console) {
  PrintLine(console, "Reading ABC song information...");
  state.title.Clear();
  state.composer.Clear();
  state.origin.Clear();
  state.rhythm.Clear();
  state.key_field.Clear();
  state.length_field.Clear();
  state.meter_field.Clear();
  state.tempo_field.Clear();
  state.clef_field.Clear();
  state.clef_shift = 0;
  for (;;) {
    state.body_start = InputOffset(input);
    Text line(ReadLine(input));
    if (!line.empty() && line[0] == '%') {
      continue;  // collections put comments inside headers: they are read over
    }
    if (line.size() < 2 || line[1] != ':') break;
    if (TrimBlanks(StripComment(line)).size() == 2) continue;  // an empty field
    Text value = TrimBlanks(StripComment(RightPart(line, static_cast<std::uint8_t>(line.size() - 2))));
    if (StoreHeaderField(state, line[0], value)) {
      state.body_start = InputOffset(input);
      break;
    }
  }
  PrintLine(console);
  state.title = ReorderTitle(state.title);
  PrintSummaryLine(console, "     Title: ", state.title);
  PrintSummaryLine(console, "  Composer: ", state.composer);
  PrintSummaryLine(console, "    Origin: ", state.origin);
  PrintSummaryLine(console, "    Rhythm: ", state.rhythm);
  PrintLine(console);
}

}  // namespace stavix
