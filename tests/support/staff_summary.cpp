/*
 * Turns one staff into a line of text in a single pass over its objects, in the order the staff
 * stores them. The clef at the front fixes how positions become note names. Tokens go through one
 * local function that puts in separators, while curves wait in a second string until the next
 * token that does not join a chord. Accidentals are inserted back into text already written, so
 * they depend on their note having come earlier.
 */
#include "support/staff_summary.h"

#include <cstdlib>

#include "core/page_reading.h"
#include "inspect/nw_dump.h"

namespace stavix::testing {

namespace {

// Values outside -2 to 2 give "?", so a bad value shows in the comparison.
std::string AccidentalMark(std::int8_t value) {
  switch (value) {
    case -2:
      return "__";
    case -1:
      return "_";
    case 0:
      return "=";
    case 1:
      return "^";
    case 2:
      return "^^";
    default:
      return "?";
  }
}

std::string BarMark(std::uint8_t style) {
  // The order of this table is the style number: style 3 gives ":|", and 6 or more gives "?"
  // instead of reading past the end.
  constexpr const char* kMarks[] = {"|", "||", "|:", ":|", "::", "|]"};
  return style < 6 ? kMarks[style] : "?";
}

// The name of the note head a curve point belongs to: at the point's x, nine
// units above or below it.
std::string CurveEnd(const NwStaff& staff, const NwObject& point, std::uint8_t clef_type) {
  // The first matching head in staff order wins; x and the distance must match exactly.
  for (const NwObject& o : staff.objects) {
    if (o.IsNoteHead() && o.x == point.x && std::abs(o.signed_y() - point.signed_y()) == 9) {
      return NoteName(o.As<NwNote>()->staff_position, clef_type);
    }
  }
  return "?";
}

}  // namespace

std::string StaffSummary(const NwStaff& staff) {
  // With no clef at the front, names are worked out as for type 0; an empty staff gives an empty
  // summary.
  const NwClef* clef = staff.objects.empty() ? nullptr : staff.objects.front().As<NwClef>();
  const std::uint8_t clef_type = clef != nullptr ? clef->type : 0;
  std::string summary;
  bool music = false;
  const NwObject* last_head = nullptr;
  // Curves follow the notes they start from, within a chord too: they are
  // written after the chord, so that its notes stay together.
  std::string curves;
  // A joined token skips the flush, so "c:4" and a joined "e:4" become "c:4&e:4" before any curve
  // is written. Each curve brings its own leading space.
  auto add = [&](const std::string& token, bool joined = false) {
    if (!joined && !curves.empty()) {
      summary += curves;
      curves.clear();
    }
    if (!summary.empty()) summary += joined ? "&" : " ";
    summary += token;
  };
  // The naturals of a key change stand alone, before its signature.
  const std::vector<bool> cancelling = CancellingNaturals(staff);
  for (std::size_t i = 1; i < staff.objects.size(); ++i) {
    const NwObject& o = staff.objects[i];
    if (const NwNote* note = o.As<NwNote>()) {
      music = true;
      if (o.IsRest()) {
        add("z:" + std::to_string(note->value_code) + std::string(note->dots, '.'));
        continue;
      }
      const std::string name = NoteName(note->staff_position, clef_type);
      if (o.IsGraceNote()) {
        add("{" + name + "}");
        continue;
      }
      // Only full-size heads update last_head, so a rest or grace note in between does not break
      // the comparison of x.
      const bool chord = last_head != nullptr && last_head->x == o.x;
      add(name + ":" + std::to_string(note->value_code) + std::string(note->dots, '.'), chord);
      last_head = &o;
    } else if (const NwAccidental* accidental = o.As<NwAccidental>()) {
      // Written before the note it marks, as ABC writes it.
      const std::string mark = AccidentalMark(accidental->value);
      const std::string note_name = NoteName(accidental->staff_position, clef_type);
      // The latest note of that name gets the mark: "c:4 d:4" with a sharp on c becomes "^c:4
      // d:4".
      const std::size_t head = summary.rfind(note_name + ":");
      const std::size_t grace = summary.rfind("{" + note_name + "}");
      // Tested first, or the natural would be attached to an earlier note of the same name.
      if (cancelling[i]) {
        add(mark + note_name);
      } else if (grace != std::string::npos && (head == std::string::npos || grace > head)) {
        // One past the brace, so "{c}" becomes "{^c}".
        summary.insert(grace + 1, mark);
      } else if (head != std::string::npos) {
        summary.insert(head, mark);
      } else {
        add(mark + note_name);
      }
    } else if (const NwCurvePoint* point = o.As<NwCurvePoint>()) {
      // Only the first point of a chain writes a curve; the later ones are reached from it.
      if (point->previous == 0) {
        const std::vector<const NwObject*> points = CurveFrom(staff, o);
        curves += " " + CurveEnd(staff, o, clef_type) + "~" +
                  (points.size() == 3 ? CurveEnd(staff, *points.back(), clef_type) : "?");
      }
    } else if (const NwBarLine* bar = o.As<NwBarLine>()) {
      music = true;
      add(BarMark(bar->style));
    } else if (const NwText* text = o.As<NwText>()) {
      if (text->style == text_style::kOriginRhythm && text->length == 1) {
        add("(" + std::string(text->view()));
      } else if (text->style == text_style::kAnnotation) {
        add("\"" + std::string(text->view()) + "\"");
      }
    } else if (const NwKeySignature* key = o.As<NwKeySignature>()) {
      if (music) add("K:" + std::to_string(key->sharps));
    } else if (const NwTimeSymbol* symbol = o.As<NwTimeSymbol>()) {
      if (music) add(symbol->cut ? "M:C|" : "M:C");
    } else if (o.As<NwTimeNumber>() != nullptr) {
      if (music) {
        // The number on the baseline opens the token and the other is appended to it, so "M:6"
        // must be the last text written when "/8" arrives.
        if (o.y == staff.baseline) {
          add("M:" + std::to_string(TimeNumber(o.glyph)));
        } else {
          summary += "/" + std::to_string(TimeNumber(o.glyph));
        }
      }
    }
  }
  // Curves from the last notes have no later token to flush them.
  return summary + curves;
}

}  // namespace stavix::testing
