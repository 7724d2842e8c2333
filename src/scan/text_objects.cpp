#include "scan/text_objects.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "abc/text_decoding.h"
#include "core/staff_draft.h"
#include "notes/text_pieces.h"

namespace stavix {

namespace {

// The title's top, the subtitle's under it; the composer line and the origin
// and rhythm line at the right, the second under the first when both are there.
constexpr std::uint16_t kTitleY = 4;
constexpr std::uint16_t kSubtitleY = 21;
constexpr std::uint16_t kFirstCreditY = 6;
constexpr std::uint16_t kSecondCreditY = 21;
constexpr int kComposerLineStep = TextRoomOf(text_style::kComposer).height;  // each C: line under the one before
// An accent mark over a title vowel: a short stroke down to the left, its
// top over a capital and over a small letter.
constexpr int kAccentTopOverCapital = 0;
constexpr int kAccentTopOverSmall = 4;
constexpr NwLine kAccentStroke{-2, 2};
// A text centred on the music stands this far left of the note it belongs to.
constexpr int kCentredTextDx = 4;

int Advance(std::uint8_t style) { return TextRoomOf(style).advance; }

// Where a text of `length` characters of `style` starts when it is centred on x.
int CentredStart(int x, std::uint8_t style, std::size_t length) {
  return x - Advance(style) * static_cast<int>(length) / 2;
}

// Where it starts when it ends at x.
int EndingStart(int x, std::uint8_t style, std::size_t length) { return x - Advance(style) * static_cast<int>(length); }
// Texts above the staff end this far above its middle line (as annotations
// do); texts under it start this far below it, clear of its bottom line.
constexpr int kAboveStaffGap = 37;
constexpr int kBelowStaffGap = 20;  // under the title, level with the origin line under a composer

// Marks objects `from` to before `counter` as the page's top texts.
void MarkPageHeader(StaffDraft& draft, unsigned from, unsigned counter) {
  for (unsigned j = from; j < counter; ++j) {
    if (SideRecord* side = MutableSideAt(draft, j)) side->page_header = 1;
  }
}

// The room a text of the page's top takes, left and top inclusive, right and bottom not.
struct HeaderBox {
  int left;
  int top;
  int right;
  int bottom;
};

HeaderBox BoxOf(int x, int y, std::uint8_t style, std::size_t length) {
  const TextRoom room = TextRoomOf(style);
  return {x, y, x + room.advance * static_cast<int>(length), y + room.height};
}

// The texts of the page's top keep this far from each other's sides.
constexpr int kHeaderSideGap = 3;

// The y at or below `y` where a text of the box's width touches none of the
// texts placed at the page's top.
int FreeHeaderY(const std::vector<HeaderBox>& placed, HeaderBox box) {
  const int height = box.bottom - box.top;
  for (bool moved = true; moved;) {
    moved = false;
    for (const HeaderBox& other : placed) {
      const bool touches = box.left < other.right + kHeaderSideGap && other.left - kHeaderSideGap < box.right &&
                           box.top < other.bottom && other.top < box.bottom;
      if (!touches) continue;
      box.top = other.bottom;
      box.bottom = box.top + height;
      moved = true;
    }
  }
  return box.top;
}

// The title's and subtitle's room at the page's top.
std::vector<HeaderBox> TitleBoxes(const ConversionState& state) {
  std::vector<HeaderBox> boxes;
  if (state.header.title.empty()) return boxes;
  const std::size_t title = DecodePlainText(state.header.title).size();
  boxes.push_back(BoxOf(std::max(0, CentredStart(page::kTitleCentreX, text_style::kTitle, title)), kTitleY,
                        text_style::kTitle, title));
  if (state.header.subtitle.empty()) return boxes;
  const std::size_t subtitle = DecodePlainText(state.header.subtitle).size();
  boxes.push_back(BoxOf(std::max(0, CentredStart(page::kTitleCentreX, text_style::kOriginRhythm, subtitle)), kSubtitleY,
                        text_style::kOriginRhythm, subtitle));
  return boxes;
}

void PlaceTitleTexts(ConversionState& state, unsigned& counter);
void PlaceCreditTexts(ConversionState& state, unsigned& counter);

}  // namespace

void PlaceTitleObjects(ConversionState& state, unsigned& counter) {
  const unsigned first = counter;
  PlaceTitleTexts(state, counter);
  MarkPageHeader(state.draft, first, counter);
}

namespace {

void PlaceTitleTexts(ConversionState& state, unsigned& counter) {
  if (state.header.title.empty()) return;
  // The title's acute vowels are drawn as their vowel under an accent mark of
  // its own; every other letter as the page's character.
  Text title = EncodeAccents(DecodePlainText(state.header.title));
  const int length = static_cast<int>(title.size());
  const int start_x = std::max(0, CentredStart(page::kTitleCentreX, text_style::kTitle, title.size()));
  for (int i = 0; i < length; ++i) {
    char& c = title[static_cast<std::size_t>(i)];
    const char vowel = AcuteVowelBase(c);
    if (vowel == 0) continue;
    c = vowel;
    PlaceObject(
        state.draft, counter,
        MakeObject(start_x + Advance(text_style::kTitle) * i + Advance(text_style::kTitle) / 2,
                   IsUpperVowel(c) ? kAccentTopOverCapital : kAccentTopOverSmall, glyph::kPlain, kAccentStroke));
    SetFixedFlag(state.draft, counter);
    ++counter;
  }
  SplitText(state.draft, counter, title,
            {text_style::kTitle, Advance(text_style::kTitle), static_cast<std::uint16_t>(start_x), kTitleY, true});
  if (state.header.subtitle.empty()) return;
  const Text subtitle = DecodePlainText(state.header.subtitle);
  const int subtitle_x = std::max(0, CentredStart(page::kTitleCentreX, text_style::kOriginRhythm, subtitle.size()));
  SplitText(state.draft, counter, subtitle,
            {text_style::kOriginRhythm, Advance(text_style::kOriginRhythm), static_cast<std::uint16_t>(subtitle_x),
             kSubtitleY, true});
}

}  // namespace

void PlaceCreditObjects(ConversionState& state, unsigned& counter) {
  const unsigned first = counter;
  PlaceCreditTexts(state, counter);
  MarkPageHeader(state.draft, first, counter);
}

namespace {

// A credit line as the page's top shows it: as written when it fits the
// page's width, else broken at blanks into lines that do.
std::vector<Text> CreditRows(const Text& line, std::uint8_t style) {
  const auto across = static_cast<std::size_t>(page::kStaffEndX / Advance(style));
  if (line.size() <= across) return {line};
  return BrokenAtBlanks(line.view(), across);
}

// The credit lines stand at the right, one under another; a line wider than
// the page is broken at blanks into lines that fit, stacked. A line that
// would touch the title or subtitle (a long one) goes down under them, and
// the lines after it follow it.
void PlaceCreditTexts(ConversionState& state, unsigned& counter) {
  std::vector<HeaderBox> placed = TitleBoxes(state);
  std::uint16_t second_line_y = kFirstCreditY;
  int lowest_y = 0;  // a line stands no higher than the one before it
  int row = 0;       // the lines of credits placed so far
  const std::size_t composers = std::min(state.header.composer_count, kComposerLinesAtTop);
  for (std::size_t k = 0; k < composers; ++k) {
    const Text composer = DecodePlainText(state.header.composers[k]);
    for (const Text& part : CreditRows(composer, text_style::kComposer)) {
      const int x = std::max(0, EndingStart(page::kStaffEndX, text_style::kComposer, part.size()));
      const int natural = std::max(lowest_y, kFirstCreditY + kComposerLineStep * row++);
      const HeaderBox box = BoxOf(x, natural, text_style::kComposer, part.size());
      const auto y = static_cast<std::uint16_t>(FreeHeaderY(placed, box));
      placed.push_back(BoxOf(x, y, text_style::kComposer, part.size()));
      lowest_y = y + kComposerLineStep;
      SplitText(state.draft, counter, part,
                {text_style::kComposer, Advance(text_style::kComposer), static_cast<std::uint16_t>(x), y, true});
      second_line_y = static_cast<std::uint16_t>(y + kSecondCreditY - kFirstCreditY);
    }
  }
  Text line = DecodePlainText(state.header.origin);
  if (!state.header.rhythm.empty()) {
    line.Append(' ');
    line.Append(DecodePlainText(state.header.rhythm).view());
  }
  if (line.empty()) return;
  for (const Text& part : CreditRows(line, text_style::kOriginRhythm)) {
    const int x = std::max(0, EndingStart(page::kStaffEndX, text_style::kOriginRhythm, part.size()));
    const auto y = static_cast<std::uint16_t>(
        FreeHeaderY(placed, BoxOf(x, second_line_y, text_style::kOriginRhythm, part.size())));
    placed.push_back(BoxOf(x, y, text_style::kOriginRhythm, part.size()));
    SplitText(state.draft, counter, part,
              {text_style::kOriginRhythm, Advance(text_style::kOriginRhythm), static_cast<std::uint16_t>(x), y, true});
    second_line_y = static_cast<std::uint16_t>(y + TextRoomOf(text_style::kOriginRhythm).height);
  }
}

}  // namespace

void PlaceAnnotationObjects(ConversionState& state, const Text& written, std::uint16_t x, std::uint16_t baseline,
                            unsigned& counter) {
  Text text = written;
  if (!text.empty() && std::string_view("^_<>@").find(text[0]) != std::string_view::npos) {
    // Where ABC places the text (above, below, left, right, free): the page has one place.
    text = RightPart(text, static_cast<std::uint8_t>(text.size() - 1));
  }
  text = DecodePlainText(text);
  const int start = CentredStart(x - kCentredTextDx, text_style::kAnnotation, text.size());
  SplitText(state.draft, counter, text,
            {text_style::kAnnotation, Advance(text_style::kAnnotation), static_cast<std::uint16_t>(start),
             static_cast<std::uint16_t>(baseline - page::kAnnotationRise), false, text_place::kAbove});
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
      const int start = CentredStart(x - kCentredTextDx, text_style::kAnnotation, shown.size());
      SplitText(state.draft, counter, shown,
                {text_style::kAnnotation, Advance(text_style::kAnnotation), static_cast<std::uint16_t>(start),
                 static_cast<std::uint16_t>(baseline + kBelowStaffGap), false, text_place::kBelow});
      break;
    }
    case CarriedKind::kPartLabel:
      SplitText(state.draft, counter, DecodePlainText(text),
                {text_style::kTitle, Advance(text_style::kTitle), static_cast<std::uint16_t>(x),
                 static_cast<std::uint16_t>(baseline - kAboveStaffGap - TextRoomOf(text_style::kTitle).height), false,
                 text_place::kLabel});
      break;
    case CarriedKind::kVoiceName:
      SplitText(state.draft, counter, DecodePlainText(text),
                {text_style::kAnnotation, Advance(text_style::kAnnotation), page::kClefX,
                 static_cast<std::uint16_t>(baseline - page::kAnnotationRise), true, text_place::kLabel});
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
