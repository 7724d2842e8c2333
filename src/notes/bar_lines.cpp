/*
 * Places bar lines as page objects and draws the bracket over a numbered ending. An ending opens
 * at one bar line, is remembered in state.scan by number and start x, and is drawn at the next bar
 * line, when its length is known. The counter is the slot for the next object and moves on with
 * each one built.
 */
#include "notes/bar_lines.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/fatal_error.h"
#include "core/object_record.h"

namespace stavix {

namespace {

struct BarForm {
  std::string_view text;
  std::uint8_t style;
  std::uint8_t opens_ending;  // 0, or the ending this bar opens
};

constexpr BarForm kBarForms[] = {
    {"|", bar_style::kSingle, 0},       {"||", bar_style::kDouble, 0},
    {":|", bar_style::kRepeatClose, 0}, {":||", bar_style::kRepeatClose, 0},
    {"|:", bar_style::kRepeatOpen, 0},  {"|]", bar_style::kFinal, 0},
    {"[|", bar_style::kDouble, 0},      {":|:", bar_style::kDoubleRepeat, 0},
    {":|2", bar_style::kRepeatClose, 2}, {"|1", bar_style::kSingle, 1},
};

// Only neighbours that can belong to the bar are kept: ':' before and '2' after give ":|2", while
// a note letter on either side is dropped and leaves "|".
std::string BarText(char previous, char next) {
  std::string text;
  if (previous == ':' || previous == '[') text += previous;
  text += '|';
  if (std::string_view("12|:]").find(next) != std::string_view::npos) text += next;
  return text;
}

}  // namespace

void CloseEnding(ConversionState& state, unsigned& counter, std::uint16_t baseline) {
  const std::uint16_t start = state.scan.ending_start_x;
  BuildObject(state, counter++, start, static_cast<std::uint16_t>(baseline - 27), glyph::kPlain, kind::kLine,
              ObjectParameters().SetWord(offset::kDx, 0).SetWord(offset::kDy, -10));
  BuildObject(state, counter++, start, static_cast<std::uint16_t>(baseline - 37), glyph::kPlain, kind::kLine,
              ObjectParameters().SetWord(offset::kDx, state.scan.x_cursor - start).SetWord(offset::kDy, 0));
  const std::string number = std::to_string(state.scan.ending_number);
  BuildObject(state, counter++, static_cast<std::uint16_t>(start + 3), static_cast<std::uint16_t>(baseline - 34),
              glyph::kPlain, kind::kText,
              ObjectParameters()
                  .Set(offset::kTextStyle, text_style::kAnnotation)
                  .Set(offset::kCharacterCount, 2)
                  .Set(offset::kCharacters, static_cast<std::uint8_t>(number[0]))
                  .Set(offset::kCharacters + 1, '.'));
  // Zero means no ending is open; otherwise the next bar line would draw this bracket again.
  state.scan.ending_number = 0;
}

void PlaceBarLine(ConversionState& state, char previous, char next, unsigned& counter) {
  const std::uint16_t baseline = StaffBaseline(state);
  // Has to come before the new form is applied, which may overwrite the number and start of the
  // old ending.
  if (state.scan.ending_number != 0) CloseEnding(state, counter, baseline);
  const std::string text = BarText(previous, next);
  const BarForm* form = std::find_if(std::begin(kBarForms), std::end(kBarForms),
                                     [&](const BarForm& f) { return f.text == text; });
  // The form is read below, so this call must not return.
  if (form == std::end(kBarForms)) FatalExit("Invalid bar line: \"" + text + "\"");
  if (form->opens_ending != 0) {
    state.scan.ending_number = form->opens_ending;
    state.scan.ending_start_x = state.scan.x_cursor;
  }
  if (unsigned note = PreviousNote(state, counter); note != 0) {
    SideRecord* side = MutableSideAt(state, note);
    if (side->beam_state == 2) side->beam_state = 1;
  }
  BuildObject(state, counter, state.scan.x_cursor, baseline, glyph::kBarLine, kind::kBarLine,
              ObjectParameters().Set(offset::kBarStyle, form->style));
  ++counter;
  state.scan.x_cursor = static_cast<std::uint16_t>(state.scan.x_cursor + 24);
}

std::uint16_t LastBarLineX(const ConversionState& state, unsigned index) {
  // Looks at slots index - 1 down to 1, never at slot 0; an index of 0 or 1 goes straight to the
  // fallback.
  for (unsigned k = std::min(index, kMaxObjects + 1); k-- > 1;) {
    if (ObjectKind(state, k) == kind::kBarLine) return ObjectX(state, k);
  }
  return state.scan.music_start_x;
}

}  // namespace stavix
