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

// A note head's width: the bracket of an ending that goes on past the staff's
// last bar line ends over the right side of its last note.
constexpr int kNoteWidth = 2 * page::kNoteHeadCentreDx;

// The line of an ending's bracket from its start to `end`.
NwObject BracketLine(int start, int end, std::uint16_t baseline) {
  return MakeObject(start, baseline - kEndingTop, glyph::kPlain, NwLine{static_cast<std::int16_t>(end - start), 0});
}

// The hook down at the start of the waiting ending and its number.
void PlaceHook(ConversionState& state, unsigned& counter, std::uint16_t baseline) {
  PlaceObject(state.draft, counter++,
              MakeObject(state.scan.ending_start_x, baseline - kEndingHookBottom, glyph::kPlain,
                         NwLine{0, -kEndingHookLength}));
}
void PlaceNumber(ConversionState& state, unsigned& counter, std::uint16_t baseline) {
  const std::string number = EndingNumberText(state.scan.ending_label);
  PlaceObject(state.draft, counter++,
              MakeObject(state.scan.ending_start_x + kEndingNumberDx, baseline - kEndingNumberRise, glyph::kPlain,
                         MakeTextPiece(text_style::kAnnotation, number)));
  state.scan.ending_label.Clear();
}

// The bracket of the open ending reaches the x cursor: its line on this staff
// grows, or the staff's first piece of it starts where the music does.
void ExtendEnding(ConversionState& state, unsigned& counter, std::uint16_t baseline) {
  ScanState& scan = state.scan;
  if (NwLine* line = MutableFieldsAt<NwLine>(state.draft, scan.ending_line); line != nullptr && scan.ending_line != 0) {
    line->dx = static_cast<std::int16_t>(scan.x_cursor - ObjectX(state.draft, scan.ending_line));
  } else if (scan.x_cursor > scan.ending_start_x) {
    scan.ending_line = counter;
    PlaceObject(state.draft, counter++, BracketLine(scan.ending_start_x, scan.x_cursor, baseline));
  }
}

// The x where the staff's last note or rest ends, when it stands after the
// staff's last bar line (or the staff has none); 0 when a bar line ends the music.
int MusicEndAfterLastBar(const StaffDraft& draft, unsigned counter) {
  for (unsigned k = std::min(counter, kMaxObjects + 1); k-- > kFirstIndexAfterClef;) {
    const std::uint8_t object_kind = ObjectKind(draft, k);
    if (object_kind == kind::kBarLine) return 0;
    if (object_kind == kind::kNote) return SignedX(draft, k) + kNoteWidth;
  }
  return 0;
}

}  // namespace

void CloseEnding(ConversionState& state, unsigned& counter, std::uint16_t baseline) {
  PlaceHook(state, counter, baseline);
  state.scan.ending_line = counter;
  PlaceObject(state.draft, counter++, BracketLine(state.scan.ending_start_x, state.scan.x_cursor, baseline));
  PlaceNumber(state, counter, baseline);
}

void EndStaffEnding(ConversionState& state, unsigned& counter) {
  ScanState& scan = state.scan;
  const bool waiting = !scan.ending_label.empty();
  if (!waiting && !scan.ending_open) return;
  const int end = MusicEndAfterLastBar(state.draft, counter);
  if (end == 0) {
    // The bracket reaches the staff's last bar line: there the last ending
    // closes; another goes on over the next staff.
    if (scan.ending_last && !waiting) scan.ending_open = false;
    scan.ending_staff_ended = true;
    return;
  }
  const std::uint16_t baseline = StaffBaseline(state);
  if (!waiting && scan.ending_line != 0) {
    if (NwLine* line = MutableFieldsAt<NwLine>(state.draft, scan.ending_line)) {
      line->dx = static_cast<std::int16_t>(end - ObjectX(state.draft, scan.ending_line));
    }
  } else if (end > scan.ending_start_x) {
    if (waiting) {
      PlaceHook(state, counter, baseline);
      PlaceNumber(state, counter, baseline);
    }
    // Drawn from its end back to its start, so that the staff's last object
    // stands where its music ends.
    PlaceObject(state.draft, counter++,
                MakeObject(end, baseline - kEndingTop, glyph::kPlain,
                           NwLine{static_cast<std::int16_t>(scan.ending_start_x - end), 0}));
  }
  scan.ending_label.Clear();
  scan.ending_open = true;
  scan.ending_staff_ended = true;
}

bool FollowsRepeatSign(const StaffDraft& draft, unsigned counter) {
  for (unsigned k = std::min(counter, kMaxObjects + 1); k-- > kFirstIndexAfterClef;) {
    if (ObjectKind(draft, k) == kind::kNote) return false;
    if (const NwBarLine* bar = FieldsAt<NwBarLine>(draft, k)) {
      return bar->style == bar_style::kRepeatClose || bar->style == bar_style::kDoubleRepeat;
    }
  }
  return false;
}

void OpenEnding(ScanState& scan, const Text& label, std::uint16_t start_x, bool after_repeat_sign) {
  scan.ending_open = false;  // the ending before ends where this one begins
  scan.ending_label = label;
  scan.ending_start_x = start_x;
  scan.ending_last = after_repeat_sign;
  scan.ending_staff_ended = false;
}

void StartStaffEnding(ScanState& scan) {
  // An ending that goes on, or is written before the staff's first bar line,
  // starts with the staff's music.
  if (!scan.ending_label.empty() || scan.ending_open) scan.ending_start_x = scan.x_cursor;
  scan.ending_line = 0;
}

void PlaceBarLine(ConversionState& state, const MusicToken& token, unsigned& counter, bool ends_staff) {
  const std::uint16_t baseline = StaffBaseline(state);
  const Text label(token.bar.ending);
  const std::string text = BarText(token.bar);
  const BarForm* form =
      std::find_if(std::begin(kBarForms), std::end(kBarForms), [&](const BarForm& f) { return f.text == text; });
  if (form == std::end(kBarForms)) {
    std::string written = text;
    if (written.back() == '#') written.replace(written.size() - 1, 1, label.view());
    FatalExitAt(AbcPlace{state.scan.line_offset, written}, "Invalid bar line: \"" + written + "\"");
  }
  // Only a single bar line lets an ending go on, and the last ending only on
  // the staff it starts on.
  const bool closes = form->style != bar_style::kSingle || form->opens_ending ||
                      (state.scan.ending_last && state.scan.ending_staff_ended);
  if (!state.scan.ending_label.empty()) {
    CloseEnding(state, counter, baseline);
    state.scan.ending_open = !closes;
  } else if (state.scan.ending_open) {
    ExtendEnding(state, counter, baseline);
    state.scan.ending_open = !closes;
  }
  if (form->opens_ending) {
    OpenEnding(state.scan, label, state.scan.x_cursor, form->style == bar_style::kRepeatClose);
  }
  if (unsigned note = PreviousNote(state.draft, counter); note != 0) {
    SideRecord* side = MutableSideAt(state.draft, note);
    if (side->beam_state == BeamState::kGoesOn) side->beam_state = BeamState::kEnds;
  }
  EndBarAccidentals(state.scan);
  StartBar(state.scan);
  std::uint8_t style = form->style;
  if (ends_staff && token.bar.after == ':') {
    style = style == bar_style::kDoubleRepeat ? bar_style::kRepeatClose : bar_style::kSingle;
    state.scan.repeat_opens_staff = true;
  }
  PlaceObject(state.draft, counter, MakeObject(state.scan.x_cursor, baseline, glyph::kBarLine, NwBarLine{style}));
  ++counter;
  state.scan.x_cursor = static_cast<std::uint16_t>(state.scan.x_cursor + page::kBarLineAdvance);
}

void PlaceWaitingRepeatSign(ConversionState& state, unsigned& counter) {
  if (!state.scan.repeat_opens_staff) return;
  state.scan.repeat_opens_staff = false;
  PlaceObject(
      state.draft, counter++,
      MakeObject(state.scan.x_cursor, StaffBaseline(state), glyph::kBarLine, NwBarLine{bar_style::kRepeatOpen}));
  state.scan.x_cursor = static_cast<std::uint16_t>(state.scan.x_cursor + page::kBarLineAdvance);
}

std::uint16_t LastBarLineX(const ConversionState& state, unsigned index) {
  for (unsigned k = std::min(index, kMaxObjects + 1); k-- > 1;) {
    if (ObjectKind(state.draft, k) == kind::kBarLine) return ObjectX(state.draft, k);
  }
  return state.scan.music_start_x;
}

}  // namespace stavix
