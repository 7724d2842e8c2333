#include "support/staff_summary.h"

#include <cstdlib>

#include "inspect/nw_dump.h"

namespace stavix::testing {

namespace {

std::string AccidentalMark(std::int8_t value) {
  switch (value) {
    case -2: return "__";
    case -1: return "_";
    case 0: return "=";
    case 1: return "^";
    case 2: return "^^";
    default: return "?";
  }
}

std::string BarMark(std::uint8_t style) {
  constexpr const char* kMarks[] = {"|", "||", "|:", ":|", "::", "|]"};
  return style < 6 ? kMarks[style] : "?";
}

// The name of the note head a curve point belongs to: at the point's x, nine
// units above or below it.
std::string CurveEnd(const NwStaff& staff, const NwObject& point, std::uint8_t clef_type) {
  for (const NwObject& o : staff.objects) {
    if (o.is_note_head() && o.x() == point.x() && std::abs(o.signed_y() - point.signed_y()) == 9) {
      return NoteName(o.staff_position(), clef_type);
    }
  }
  return "?";
}

}  // namespace

std::string StaffSummary(const NwStaff& staff) {
  const std::uint8_t clef_type = staff.objects.empty() ? 0 : staff.objects.front().at(offset::kClefType);
  std::string summary;
  bool music = false;
  const NwObject* last_head = nullptr;
  // Curves follow the notes they start from, within a chord too: they are
  // written after the chord, so that its notes stay together.
  std::string curves;
  auto add = [&](const std::string& token, bool joined = false) {
    if (!joined && !curves.empty()) {
      summary += curves;
      curves.clear();
    }
    if (!summary.empty()) summary += joined ? "&" : " ";
    summary += token;
  };
  for (std::size_t i = 1; i < staff.objects.size(); ++i) {
    const NwObject& o = staff.objects[i];
    switch (o.kind()) {
      case kind::kNote: {
        music = true;
        if (o.is_rest()) {
          add("z:" + std::to_string(o.value_code()) + std::string(o.dots(), '.'));
          break;
        }
        const std::string name = NoteName(o.staff_position(), clef_type);
        if (o.is_grace_note()) {
          add("{" + name + "}");
          break;
        }
        const bool chord = last_head != nullptr && last_head->x() == o.x();
        add(name + ":" + std::to_string(o.value_code()) + std::string(o.dots(), '.'), chord);
        last_head = &o;
        break;
      }
      case kind::kAccidental: {
        // Written before the note it marks, as ABC writes it.
        const std::string mark = AccidentalMark(static_cast<std::int8_t>(o.at(offset::kAccidentalValue)));
        const std::string note = NoteName(static_cast<std::int8_t>(o.at(offset::kAccidentalPosition)), clef_type);
        const std::size_t head = summary.rfind(note + ":");
        const std::size_t grace = summary.rfind("{" + note + "}");
        if (grace != std::string::npos && (head == std::string::npos || grace > head)) {
          summary.insert(grace + 1, mark);
        } else if (head != std::string::npos) {
          summary.insert(head, mark);
        } else {
          add(mark + note);
        }
        break;
      }
      case kind::kCurvePoint:
        if (o.at(offset::kCurvePrevious) == 0) {
          const NwObject* middle = staff.object(o.at(offset::kCurveNext));
          const NwObject* last = middle != nullptr ? staff.object(middle->at(offset::kCurveNext)) : nullptr;
          curves += " " + CurveEnd(staff, o, clef_type) + "~" + (last != nullptr ? CurveEnd(staff, *last, clef_type) : "?");
        }
        break;
      case kind::kBarLine:
        music = true;
        add(BarMark(o.at(offset::kBarStyle)));
        break;
      case kind::kText:
        if (o.at(offset::kTextStyle) == text_style::kOriginRhythm && o.at(offset::kCharacterCount) == 1) {
          add("(" + o.text());
        } else if (o.at(offset::kTextStyle) == text_style::kAnnotation) {
          add("\"" + o.text() + "\"");
        }
        break;
      case kind::kKeySignature:
        if (music) add("K:" + std::to_string(static_cast<std::int8_t>(o.at(offset::kSharps))));
        break;
      case kind::kTimeSymbol:
        if (music) add(o.at(offset::kCutFlag) == 1 ? "M:C|" : "M:C");
        break;
      case kind::kTimeNumber:
        if (music) {
          if (o.y() == staff.baseline()) {
            add("M:" + std::to_string(TimeNumber(o.glyph())));
          } else {
            summary += "/" + std::to_string(TimeNumber(o.glyph()));
          }
        }
        break;
      default: break;
    }
  }
  return summary + curves;
}

}  // namespace stavix::testing
