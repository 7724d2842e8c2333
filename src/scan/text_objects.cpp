#include "scan/text_objects.h"

#include <algorithm>
#include <string_view>

#include "core/staff_draft.h"

namespace stavix {

namespace {

constexpr int kAccentOffset = 100;
constexpr std::uint16_t kSubtitleY = 21;
// Texts above the staff end this far above its middle line (as annotations
// do); texts under it start this far below it, clear of its bottom line.
constexpr int kAboveStaffGap = 37;
constexpr int kBelowStaffGap = 20;  // under the title, level with the origin line under a composer
constexpr unsigned char kFirstAccented = 165;  // 'A' + 100

// Base letters of U+00C0 to U+00FF; '?' where the letter is not a base letter
// with a mark (AE, eth, thorn, sharp s, o with stroke, the signs).
constexpr std::string_view kLatin1BaseLetters =
    "AAAAAA?CEEEEIIII?NOOOOO??UUUUY??"
    "aaaaaa?ceeeeiiii?nooooo??uuuuy?y";

bool IsAcuteVowel(unsigned code) {
  switch (code) {
    case 0xC1: case 0xC9: case 0xCD: case 0xD3: case 0xDA:
    case 0xE1: case 0xE9: case 0xED: case 0xF3: case 0xFA:
      return true;
    default:
      return false;
  }
}

char EncodedVowel(char vowel) { return static_cast<char>(static_cast<unsigned char>(vowel) + kAccentOffset); }

// A letter of U+00C0 to U+00FF as the page shows it: an acute vowel of a
// title as an accented vowel, every other letter as its base letter.
char PageCharacter(unsigned code, bool accent_acute_vowels) {
  if (code < 0xC0 || code > 0xFF) return '?';
  const char base = kLatin1BaseLetters[code - 0xC0];
  return accent_acute_vowels && IsAcuteVowel(code) ? EncodedVowel(base) : base;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The two-letter mnemonics after a backslash and what they stand for.
struct Mnemonic {
  std::string_view letters;
  std::string_view base;
};
constexpr Mnemonic kMnemonics[] = {{"cc", "c"}, {"cC", "C"}, {"aa", "a"},   {"AA", "A"},   {"/o", "o"},
                                   {"/O", "O"}, {"ss", "ss"}, {"ae", "ae"}, {"AE", "AE"}, {"oe", "oe"},
                                   {"OE", "OE"}};

// Reads the backslash forms at text[i]; returns the characters used, 0 for a
// backslash that stays as it is.
std::size_t ReadBackslashForm(std::string_view text, std::size_t i, bool title, Text& decoded) {
  if (i + 1 >= text.size()) return 0;
  const char next = text[i + 1];
  const bool letter_follows = i + 2 < text.size() && IsAsciiLetter(text[i + 2]);
  if (next == '\'') {
    // A title keeps its backslash-apostrophe accents for the accent encoding.
    if (title) return 0;
    if (letter_follows) {
      decoded.Append(text[i + 2]);
      return 3;
    }
  }
  if ((next == '`' || next == '^' || next == '"' || next == '~') && letter_follows) {
    decoded.Append(text[i + 2]);
    return 3;
  }
  for (const Mnemonic& mnemonic : kMnemonics) {
    if (text.substr(i + 1, 2) == mnemonic.letters) {
      decoded.Append(mnemonic.base);
      return 3;
    }
  }
  if (IsAsciiLetter(next)) return 0;
  // A backslash before any other character stands for that character.
  if (static_cast<unsigned char>(next) >= 0x80) return 1;  // decoded next as a character of its own
  decoded.Append(next);
  return 2;
}

// Decodes ABC text for the page: UTF-8 (else Latin-1) and the backslash forms.
Text DecodeText(const Text& source, bool title) {
  std::string_view text = source.view();
  Text decoded;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\\') {
      if (const std::size_t used = ReadBackslashForm(text, i, title, decoded); used > 0) {
        i += used;
        continue;
      }
    }
    if (b < 0x80) {
      decoded.Append(text[i]);
      ++i;
      continue;
    }
    unsigned code = 0;
    std::size_t length = DecodeUtf8(text, i, code);
    if (length == 0) {
      code = b;  // Latin-1
      length = 1;
    }
    decoded.Append(PageCharacter(code, title));
    i += length;
  }
  return decoded;
}

}  // namespace

bool IsUpperVowel(char c) { return std::string_view("AEIOU").find(c) != std::string_view::npos && c != 0; }

bool IsLowerVowel(char c) { return std::string_view("aeiou").find(c) != std::string_view::npos && c != 0; }

namespace {
bool IsVowel(char c) { return IsUpperVowel(c) || IsLowerVowel(c); }
}  // namespace

void SplitText(ConversionState& state, unsigned& counter, const Text& text, TextPlacement placement) {
  std::size_t position = 0;
  std::uint16_t x = placement.x;
  std::size_t count;
  do {
    count = std::min(kTextPieceLength, text.size() > position ? text.size() - position : 0);
    PlaceObject(state.draft, counter,
                MakeObject(x, placement.y, glyph::kPlain,
                           MakeTextPiece(placement.style, text.view().substr(std::min(position, text.size()), count))));
    if (placement.fixed) SetFixedFlag(state.draft, counter);
    if (SideRecord* side = MutableSideAt(state.draft, counter); side != nullptr && placement.place != text_place::kNone) {
      side->text_place = position == 0 ? placement.place : text_place::kContinued;
    }
    position += kTextPieceLength;
    x = static_cast<std::uint16_t>(x + placement.units_per_character * static_cast<int>(count));
    ++counter;
  } while (count == kTextPieceLength);
}

Text DecodeTitleCharacters(const Text& title) { return DecodeText(title, true); }

Text DecodePlainText(const Text& text) { return DecodeText(text, false); }

Text EncodeAccents(const Text& t) {
  const std::size_t n = t.size();
  Text encoded;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = t[i];
    if (c == '/' && i > 0 && IsVowel(t[i - 1])) {
      encoded.PopBack();
      encoded.Append(EncodedVowel(t[i - 1]));
    } else if (c == '\\' && i + 2 < n && t[i + 1] == '\'' && IsVowel(t[i + 2])) {
      encoded.Append(EncodedVowel(t[i + 2]));
    } else {
      const bool apostrophe_before_vowel = c == '\'' && i + 1 < n && IsVowel(t[i + 1]);
      const bool after_backslash_apostrophe = i >= 2 && t[i - 1] == '\'' && t[i - 2] == '\\';
      if (!apostrophe_before_vowel && !after_backslash_apostrophe) encoded.Append(c);
    }
  }
  return encoded;
}

void PlaceTitleObjects(ConversionState& state, unsigned& counter) {
  if (state.header.title.empty()) return;
  Text title = EncodeAccents(DecodeTitleCharacters(state.header.title));
  const int length = static_cast<int>(title.size());
  const int start_x = std::max(0, page::kTitleCentreX - 5 * length);
  for (int i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(title[static_cast<std::size_t>(i)]) < kFirstAccented) continue;
    char& c = title[static_cast<std::size_t>(i)];
    c = static_cast<char>(static_cast<unsigned char>(c) - kAccentOffset);
    PlaceObject(state.draft, counter,
                MakeObject(start_x + 10 * i + 5, IsUpperVowel(c) ? 0 : 4, glyph::kPlain, NwLine{-2, 2}));
    SetFixedFlag(state.draft, counter);
    ++counter;
  }
  SplitText(state, counter, title, {text_style::kTitle, 10, static_cast<std::uint16_t>(start_x), 4, true});
  if (state.header.subtitle.empty()) return;
  const Text subtitle = DecodePlainText(state.header.subtitle);
  const int subtitle_x = std::max(0, page::kTitleCentreX - 4 * static_cast<int>(subtitle.size()));
  SplitText(state, counter, subtitle,
            {text_style::kOriginRhythm, 8, static_cast<std::uint16_t>(subtitle_x), kSubtitleY, true});
}

void PlaceCreditObjects(ConversionState& state, unsigned& counter) {
  std::uint16_t second_line_y = 6;
  if (!state.header.composer.empty()) {
    const Text composer = DecodePlainText(state.header.composer);
    const int x = std::max(0, page::kStaffEndX - 10 * static_cast<int>(composer.size()));
    SplitText(state, counter, composer, {text_style::kComposer, 10, static_cast<std::uint16_t>(x), 6, true});
    second_line_y = 21;
  }
  Text line = DecodePlainText(state.header.origin);
  if (!state.header.rhythm.empty()) {
    line.Append(' ');
    line.Append(DecodePlainText(state.header.rhythm).view());
  }
  if (line.empty()) return;
  const int x = std::max(0, page::kStaffEndX - 8 * static_cast<int>(line.size()));
  SplitText(state, counter, line,
            {text_style::kOriginRhythm, 8, static_cast<std::uint16_t>(x), second_line_y, true});
}

void PlaceAnnotationObjects(ConversionState& state, const Text& written, std::uint16_t x, std::uint16_t baseline,
                            unsigned& counter) {
  Text text = written;
  if (!text.empty() && std::string_view("^_<>@").find(text[0]) != std::string_view::npos) {
    // Where ABC places the text (above, below, left, right, free): the page has one place.
    text = RightPart(text, static_cast<std::uint8_t>(text.size() - 1));
  }
  text = DecodePlainText(text);
  const int start = x - (3 * static_cast<int>(text.size()) + 4);
  SplitText(state, counter, text,
            {text_style::kAnnotation, 6, static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(baseline - page::kAnnotationRise),
             false, text_place::kAbove});
}

void PlaceCarriedText(ConversionState& state, const Text& text, CarriedKind kind, unsigned& counter) {
  const std::uint16_t baseline = StaffBaseline(state);
  const int x = state.scan.x_cursor;
  switch (kind) {
    case CarriedKind::kAnnotation:
      PlaceAnnotationObjects(state, text, state.scan.x_cursor, baseline, counter);
      break;
    case CarriedKind::kBelow: {
      const Text shown = DecodePlainText(text);
      const int start = x - (3 * static_cast<int>(shown.size()) + 4);
      SplitText(state, counter, shown,
                {text_style::kAnnotation, 6, static_cast<std::uint16_t>(start),
                 static_cast<std::uint16_t>(baseline + kBelowStaffGap), false, text_place::kBelow});
      break;
    }
    case CarriedKind::kPartLabel:
      SplitText(state, counter, DecodePlainText(text),
                {text_style::kTitle, 10, static_cast<std::uint16_t>(x),
                 static_cast<std::uint16_t>(baseline - kAboveStaffGap - TextRoomOf(text_style::kTitle).height), false,
                 text_place::kLabel});
      break;
    case CarriedKind::kVoiceName:
      SplitText(state, counter, DecodePlainText(text),
                {text_style::kAnnotation, 6, page::kClefX, static_cast<std::uint16_t>(baseline - page::kAnnotationRise), true,
                 text_place::kLabel});
      break;
  }
}

void KeepForNextStaff(ScanState& scan, const Text& text, CarriedKind kind) {
  if (scan.waiting_text_count < scan.waiting_texts.size()) scan.waiting_texts[scan.waiting_text_count++] = {text, kind};
}

void PlaceWaitingTexts(ConversionState& state, unsigned& counter) {
  for (std::size_t k = 0; k < state.scan.waiting_text_count; ++k) {
    PlaceCarriedText(state, state.scan.waiting_texts[k].text, state.scan.waiting_texts[k].kind, counter);
  }
  state.scan.waiting_text_count = 0;
}

}  // namespace stavix
