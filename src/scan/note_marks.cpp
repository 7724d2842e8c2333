#include "scan/note_marks.h"

#include <algorithm>
#include <string_view>

#include "abc/decorations.h"
#include "core/staff_draft.h"

namespace stavix {

namespace {

// A symbol stands this far above the baseline, or on a note higher than this.
constexpr int kSymbolRise = 15;
constexpr int kSymbolNoteLimit = 20;

// The y of a symbol over a note: over the staff's top line, or on the note.
int SymbolY(std::uint16_t baseline, std::uint16_t note_y) {
  int offset = -kSymbolRise;
  if (static_cast<int>(note_y) < baseline - kSymbolNoteLimit) offset = static_cast<std::int8_t>(note_y - baseline);
  return baseline + offset;
}

struct SymbolMark {
  char mark;
  std::uint8_t glyph;
};
constexpr SymbolMark kSymbols[] = {
    {note_mark::kRoll, glyph::kRoll}, {note_mark::kUpBow, glyph::kUpBow}, {note_mark::kDownBow, glyph::kDownBow}};

// A symbol's glyph is drawn above its y, its foot this far up; the drawn
// marks stand on that foot, and above the glyphs when there are any, each
// the gap above the mark before it.
constexpr int kGlyphFoot = 7;
constexpr int kGlyphHeight = 9;
constexpr int kMarkGap = 2;

// Where the drawn marks of a note are placed: their foot rises as they stack.
struct MarkPlacing {
  ConversionState& state;
  const MarkedNote& note;
  unsigned& counter;
  int foot;
};

int Centre(const MarkPlacing& at) { return at.note.x + page::kNoteHeadCentreDx; }

// Places an object of a mark; it keeps its place to the note's.
template <typename Fields>
void PlacePart(MarkPlacing& at, int x, int y, Fields fields) {
  PlaceObject(at.state.draft, at.counter, MakeObject(x, y, glyph::kPlain, fields));
  if (SideRecord* side = MutableSideAt(at.state.draft, at.counter); side != nullptr && InObjectArray(at.note.index)) {
    side->moves_with = static_cast<std::uint8_t>(at.note.index);
  }
  ++at.counter;
}

void PlaceStroke(MarkPlacing& at, int x, int y, int dx, int dy) {
  PlacePart(at, x, y, NwLine{static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dy)});
}

// A text of one character in the annotations' style, centred on x, its top at y.
void PlaceCharacter(MarkPlacing& at, int x, int y, std::string_view sign) {
  PlacePart(at, x - TextRoomOf(text_style::kAnnotation).advance / 2, y, MakeTextPiece(text_style::kAnnotation, sign));
}

// The next mark stands this much higher.
void Rise(MarkPlacing& at, int height) { at.foot -= height + kMarkGap; }

// The fermata: an arc of three curve points over a dot of two crossed strokes.
constexpr int kFermataHalfWidth = 5;
constexpr int kFermataHeight = 7;
constexpr int kFermataDotRise = 2;
constexpr int kFermataDotHalf = 1;

void PlaceFermata(MarkPlacing& at) {
  const int first = static_cast<int>(at.counter);
  const int foot = at.foot;
  const auto top = static_cast<std::uint16_t>((foot - kFermataHeight) & 0xFFFF);
  const auto bottom = static_cast<std::uint16_t>((foot + 1) & 0xFFFF);
  // Curve points stand where note heads do: at the note's x, drawn at the head's centre.
  const int xs[3] = {at.note.x - kFermataHalfWidth, at.note.x, at.note.x + kFermataHalfWidth};
  const int ys[3] = {foot, foot - kFermataHeight, foot};
  for (int k = 0; k < 3; ++k) {
    const unsigned next = k < 2 ? static_cast<unsigned>(first + k + 1) : 0;
    const unsigned previous = k > 0 ? static_cast<unsigned>(first + k - 1) : 0;
    PlacePart(
        at, xs[k], ys[k],
        NwCurvePoint{static_cast<ObjectIndex>(next & 0xFF), static_cast<ObjectIndex>(previous & 0xFF), top, bottom});
  }
  const int dot_y = foot - kFermataDotRise;
  PlaceStroke(at, Centre(at) - kFermataDotHalf, dot_y, 2 * kFermataDotHalf, 0);
  PlaceStroke(at, Centre(at), dot_y - kFermataDotHalf, 0, 2 * kFermataDotHalf);
  Rise(at, kFermataHeight);
}

// A mordent: a zigzag of four strokes; the lower mordent has a stroke down
// through its middle.
constexpr int kMordentStroke = 3;  // the width of one stroke
constexpr int kMordentHeight = 4;
constexpr int kMordentCrossing = 6;

void PlaceMordent(MarkPlacing& at, bool lower) {
  const int left = Centre(at) - 2 * kMordentStroke;
  const int foot = at.foot - 1;
  for (int k = 0; k < 4; ++k) {
    const bool up = k % 2 == 0;
    PlaceStroke(at, left + k * kMordentStroke, up ? foot : foot - kMordentHeight, kMordentStroke,
                up ? -kMordentHeight : kMordentHeight);
  }
  if (lower) PlaceStroke(at, Centre(at), foot + 1, 0, -kMordentCrossing);
  Rise(at, lower ? kMordentCrossing : kMordentHeight + 1);
}

// The tenuto: a stroke as wide as a note head.
constexpr int kTenutoHalfWidth = 4;

void PlaceTenuto(MarkPlacing& at) {
  PlaceStroke(at, Centre(at) - kTenutoHalfWidth, at.foot - 1, 2 * kTenutoHalfWidth, 0);
  Rise(at, 1);
}

// Signs written as texts: '>' for an accent, '~' for a turn; ',' for a
// breath, after the note, between it and the music that follows.
constexpr std::string_view kAccentSign = ">";
constexpr std::string_view kTurnSign = "~";
constexpr std::string_view kBreathSign = ",";
constexpr int kNoteHeadWidth = 2 * page::kNoteHeadCentreDx;

void PlaceSign(MarkPlacing& at, std::string_view sign) {
  const int height = TextRoomOf(text_style::kAnnotation).height;
  PlaceCharacter(at, Centre(at), at.foot - height, sign);
  Rise(at, height);
}

void PlaceBreath(MarkPlacing& at) {
  const int height = TextRoomOf(text_style::kAnnotation).height;
  const int after_head = at.note.x + kNoteHeadWidth;
  const int x = after_head + std::max(0, at.note.advance - kNoteHeadWidth) / 2;
  PlaceCharacter(at, x, at.foot - height, kBreathSign);
}

}  // namespace

void PlaceSymbol(ConversionState& state, std::uint8_t glyph_code, std::uint16_t baseline, std::uint16_t note_y,
                 unsigned& counter) {
  PlaceObject(state.draft, counter, MakeObject(state.scan.x_cursor, SymbolY(baseline, note_y), glyph_code, NwSymbol{}));
  ++counter;
}

void PlaceNoteMarks(ConversionState& state, const Text& marks, const MarkedNote& note, unsigned& counter) {
  const std::uint16_t baseline = StaffBaseline(state);
  MarkPlacing at{state, note, counter, SymbolY(baseline, note.top_y) - kGlyphFoot};
  for (const SymbolMark& symbol : kSymbols) {
    if (!marks.Contains(symbol.mark)) continue;
    PlaceObject(state.draft, counter, MakeObject(note.x, SymbolY(baseline, note.top_y), symbol.glyph, NwSymbol{}));
    ++counter;
    at.foot = SymbolY(baseline, note.top_y) - kGlyphFoot - kGlyphHeight;
  }
  // From the note outwards: the marks of how it is played, its ornaments, the fermata.
  if (marks.Contains(note_mark::kTenuto)) PlaceTenuto(at);
  if (marks.Contains(note_mark::kAccent)) PlaceSign(at, kAccentSign);
  if (marks.Contains(note_mark::kUpperMordent)) PlaceMordent(at, false);
  if (marks.Contains(note_mark::kLowerMordent)) PlaceMordent(at, true);
  if (marks.Contains(note_mark::kTurn)) PlaceSign(at, kTurnSign);
  if (marks.Contains(note_mark::kFermata)) PlaceFermata(at);
  if (marks.Contains(note_mark::kBreath)) PlaceBreath(at);
}

}  // namespace stavix
