#include "scan/bar_lines.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/fatal_error.h"
#include "core/staff_draft.h"
#include "scan/accidentals.h"
#include "scan/bar_time.h"

namespace stavix {

namespace {

// '#' stands for the number of the ending a bar opens.
struct BarForm {
  std::string_view text;
  std::uint8_t style;
  bool opens_ending;
};

constexpr BarForm kBarForms[] = {
    {"|", bar_style::kSingle, false},       {"||", bar_style::kDouble, false},
    {":|", bar_style::kRepeatClose, false}, {":||", bar_style::kRepeatClose, false},
    {"|:", bar_style::kRepeatOpen, false},  {"|]", bar_style::kFinal, false},
    {"[|", bar_style::kDouble, false},      {":|:", bar_style::kDoubleRepeat, false},
    {":|#", bar_style::kRepeatClose, true}, {"|#", bar_style::kSingle, true},
};

// An ending's bracket: a hook down from its top line at the ending's start,
// and its number under the line.
constexpr int kEndingTop = 37;  // above the baseline
constexpr int kEndingHookLength = 10;
constexpr int kEndingHookBottom = kEndingTop - kEndingHookLength;
constexpr int kEndingNumberDx = 3;
constexpr int kEndingNumberRise = 34;

// The bar's form: ':' or '[' before the '|', and after it one of "|:]" or
// the ending number.
std::string BarText(const BarWriting& bar) {
  std::string text;
  if (bar.before != 0) text += bar.before;
  text += '|';
  if (IsDigit(bar.after)) {
    text += '#';
  } else if (bar.after != 0) {
    text += bar.after;
  }
  return text;
}

// The ending's number as its bracket shows it, with a period: "1.", "1,3.".
std::string EndingNumberText(const Text& label) {
  std::string text = label.str();
  text += '.';
  if (text.size() > kTextPieceLength) text.resize(kTextPieceLength);
  return text;
}

}  // namespace

void CloseEnding(ConversionState& state, unsigned& counter, std::uint16_t baseline) {
  const std::uint16_t start = state.scan.ending_start_x;
  StaffDraft& draft = state.draft;
  PlaceObject(draft, counter++,
              MakeObject(start, baseline - kEndingHookBottom, glyph::kPlain, NwLine{0, -kEndingHookLength}));
  PlaceObject(draft, counter++,
              MakeObject(start, baseline - kEndingTop, glyph::kPlain,
                         NwLine{static_cast<std::int16_t>(state.scan.x_cursor - start), 0}));
  const std::string number = EndingNumberText(state.scan.ending_label);
  PlaceObject(draft, counter++,
              MakeObject(start + kEndingNumberDx, baseline - kEndingNumberRise, glyph::kPlain,
                         MakeTextPiece(text_style::kAnnotation, number)));
  state.scan.ending_label.Clear();
}

void PlaceBarLine(ConversionState& state, const MusicToken& token, unsigned& counter) {
  const std::uint16_t baseline = StaffBaseline(state);
  if (!state.scan.ending_label.empty()) CloseEnding(state, counter, baseline);
  const Text label(token.bar.ending);
  const std::string text = BarText(token.bar);
  const BarForm* form =
      std::find_if(std::begin(kBarForms), std::end(kBarForms), [&](const BarForm& f) { return f.text == text; });
  if (form == std::end(kBarForms)) {
    std::string written = text;
    if (written.back() == '#') written.replace(written.size() - 1, 1, label.view());
    FatalExit("Invalid bar line: \"" + written + "\"");
  }
  if (form->opens_ending) {
    state.scan.ending_label = label;
    state.scan.ending_start_x = state.scan.x_cursor;
  }
  if (unsigned note = PreviousNote(state.draft, counter); note != 0) {
    SideRecord* side = MutableSideAt(state.draft, note);
    if (side->beam_state == BeamState::kGoesOn) side->beam_state = BeamState::kEnds;
  }
  EndBarAccidentals(state.scan);
  StartBar(state.scan);
  PlaceObject(state.draft, counter, MakeObject(state.scan.x_cursor, baseline, glyph::kBarLine, NwBarLine{form->style}));
  ++counter;
  state.scan.x_cursor = static_cast<std::uint16_t>(state.scan.x_cursor + page::kBarLineAdvance);
}

std::uint16_t LastBarLineX(const ConversionState& state, unsigned index) {
  for (unsigned k = std::min(index, kMaxObjects + 1); k-- > 1;) {
    if (ObjectKind(state.draft, k) == kind::kBarLine) return ObjectX(state.draft, k);
  }
  return state.scan.music_start_x;
}

}  // namespace stavix
