#include "scan/text_objects.h"

#include <algorithm>
#include <string_view>

#include "abc/text_decoding.h"
#include "core/staff_draft.h"
#include "notes/text_pieces.h"

namespace stavix {

namespace {

constexpr std::uint16_t kSubtitleY = 21;
// Texts above the staff end this far above its middle line (as annotations
// do); texts under it start this far below it, clear of its bottom line.
constexpr int kAboveStaffGap = 37;
constexpr int kBelowStaffGap = 20;  // under the title, level with the origin line under a composer
constexpr unsigned char kFirstAccented = static_cast<unsigned char>('A' + kAccentOffset);

}  // namespace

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
  SplitText(state.draft, counter, title, {text_style::kTitle, 10, static_cast<std::uint16_t>(start_x), 4, true});
  if (state.header.subtitle.empty()) return;
  const Text subtitle = DecodePlainText(state.header.subtitle);
  const int subtitle_x = std::max(0, page::kTitleCentreX - 4 * static_cast<int>(subtitle.size()));
  SplitText(state.draft, counter, subtitle,
            {text_style::kOriginRhythm, 8, static_cast<std::uint16_t>(subtitle_x), kSubtitleY, true});
}

void PlaceCreditObjects(ConversionState& state, unsigned& counter) {
  std::uint16_t second_line_y = 6;
  if (!state.header.composer.empty()) {
    const Text composer = DecodePlainText(state.header.composer);
    const int x = std::max(0, page::kStaffEndX - 10 * static_cast<int>(composer.size()));
    SplitText(state.draft, counter, composer, {text_style::kComposer, 10, static_cast<std::uint16_t>(x), 6, true});
    second_line_y = 21;
  }
  Text line = DecodePlainText(state.header.origin);
  if (!state.header.rhythm.empty()) {
    line.Append(' ');
    line.Append(DecodePlainText(state.header.rhythm).view());
  }
  if (line.empty()) return;
  const int x = std::max(0, page::kStaffEndX - 8 * static_cast<int>(line.size()));
  SplitText(state.draft, counter, line,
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
  SplitText(state.draft, counter, text,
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
      SplitText(state.draft, counter, shown,
                {text_style::kAnnotation, 6, static_cast<std::uint16_t>(start),
                 static_cast<std::uint16_t>(baseline + kBelowStaffGap), false, text_place::kBelow});
      break;
    }
    case CarriedKind::kPartLabel:
      SplitText(state.draft, counter, DecodePlainText(text),
                {text_style::kTitle, 10, static_cast<std::uint16_t>(x),
                 static_cast<std::uint16_t>(baseline - kAboveStaffGap - TextRoomOf(text_style::kTitle).height), false,
                 text_place::kLabel});
      break;
    case CarriedKind::kVoiceName:
      SplitText(state.draft, counter, DecodePlainText(text),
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
