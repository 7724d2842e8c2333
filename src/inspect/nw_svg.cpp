/*
 * Draws a parsed page as one SVG string to which each drawing function appends. RenderSvg sets the
 * page height and calls DrawStaff for each staff, which draws the staff lines, the objects that
 * stand alone, the notes, the curves and the texts, in that order. Note heads are first grouped
 * into columns that share a stem; every column gets a stem tip, beams then replace tips and
 * directions, and only after that are heads shifted and drawn. The baseline is the staff's middle
 * line, and y grows downwards, so higher notes have smaller y.
 */
#include "inspect/nw_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fatal_error.h"
#include "core/page_characters.h"
#include "core/page_geometry.h"
#include "core/page_reading.h"
#include "core/text_utilities.h"
#include "inspect/svg_glyphs.h"

namespace stavix {

namespace {

using namespace svg;

// The staff lines begin this far left of the clef's x.
constexpr double kStaffStartBeforeClef = 6;
constexpr double kPageWidth = 1000;
// How far from a staff's middle line ledger lines are drawn: one staff
// spacing of the page each way.
constexpr double kLedgerBand = page::kStaffSpacing;

// A byte of a page text as XML character data in plain ASCII: the
// characters of the page's code page above ASCII become character
// references, bytes that show no character '?'.
std::string XmlCharacter(unsigned char c) {
  // Markup characters must be escaped because page texts can contain them, and a bare ampersand or
  // less-than sign would make the XML malformed.
  if (c < 0x80) {
    switch (c) {
      case '&':
        return "&amp;";
      case '<':
        return "&lt;";
      case '>':
        return "&gt;";
      case '"':
        return "&quot;";
      case '\'':
        return "&apos;";
      default:
        // XML 1.0 forbids most control characters even as references, so each one shows as a
        // question mark.
        return std::string(1, c < 32 || c == 127 ? '?' : static_cast<char>(c));
    }
  }
  const unsigned code = PageCharacterOf(c);
  if (code == 0) return "?";
  // Room for the longest case: three characters of prefix, eight hexadecimal digits, the semicolon
  // and the closing zero make 13.
  char reference[16];
  std::snprintf(reference, sizeof reference, "&#x%X;", code);
  return reference;
}

std::string XmlText(std::string_view s) {
  std::string out;
  for (char c : s) out += XmlCharacter(static_cast<unsigned char>(c));
  return out;
}

// The pointers refer to string literals, so a look can be copied and returned freely and nothing
// has to be released.
struct TextLook {
  const char* family;
  double size;
  const char* weight;
  const char* font_style;
};

// A one-character text in the origin-and-rhythm style is a tuplet number.
TextLook LookOf(std::uint8_t style, std::size_t characters) {
  switch (style) {
    // Monospace with an advance of 0.6 em keeps the title in its 10-unit
    // cells, under the accent marks placed over its vowels.
    case text_style::kTitle:
      return {"monospace", 10 / 0.6, "bold", "normal"};
    case text_style::kComposer:
      return {"serif", 11.5, "normal", "italic"};
    case text_style::kOriginRhythm:
      return characters > 1 ? TextLook{"serif", 10, "normal", "italic"} : TextLook{"serif", 11, "bold", "italic"};
    default:
      return {"sans-serif", 9, "normal", "normal"};
  }
}

void DrawText(std::string& out, const WholeText& run) {
  if (run.characters.empty()) return;
  const TextLook look = LookOf(run.style, run.characters.size());
  // The composer and the origin-and-rhythm line end at the page's right edge;
  // texts at the page's left margin (the words after a song) start at it; the
  // other texts (a subtitle in the origin's style too) are centred on the
  // cells they occupy. y is the top of the text.
  const bool right_aligned =
      run.style == text_style::kComposer || (run.style == text_style::kOriginRhythm && run.right == page::kStaffEndX);
  const bool left_aligned = !right_aligned && run.left <= page::kClefX;
  // The x must suit the text-anchor chosen below. A centred text with cells from 100 to 160 is
  // anchored at 130, so it stays in the middle whatever width the viewer's font has.
  const double x = right_aligned ? run.right : left_aligned ? run.left : (run.left + run.right) / 2.0;
  // SVG places text by its baseline, so the top is moved down by three quarters of the font size:
  // 7.5 units for size 10.
  const double baseline = run.y + 0.75 * look.size;
  out += "<text class=\"text\" x=\"" + Num(x) + "\" y=\"" + Num(baseline) + "\" text-anchor=\"" +
         (right_aligned  ? "end"
          : left_aligned ? "start"
                         : "middle") +
         "\" font-family=\"" + look.family + "\" font-size=\"" + Num(look.size) + "\" font-weight=\"" + look.weight +
         "\" font-style=\"" + look.font_style + "\">" + XmlText(run.characters) + "</text>\n";
}

// The sign of the count selects the shape: 2 draws two sharps, -3 three flats, and 0 leaves an
// empty group. Like the other functions that use As without a test, it must be called only for an
// object of its own kind.
void DrawKeySignature(std::string& out, const NwObject& o, double baseline, std::uint8_t clef_type) {
  const int sharps = o.As<NwKeySignature>()->sharps;
  const int count = std::abs(sharps);
  out += "<g class=\"key-signature\">\n";
  for (int k = 0; k < count; ++k) {
    // Positions count in steps upwards from the middle line, hence the minus. The clef matters
    // because the same accidental stands at another height under another clef.
    const double y = baseline - kStep * KeyAccidentalPosition(k, sharps > 0, clef_type);
    const double x = o.signed_x() + 4 + kKeyAccidentalStep * k;
    AddShape(out, "", sharps > 0 ? kSharp : kFlat, x, y);
  }
  out += "</g>\n";
}

void DrawClef(std::string& out, const NwObject& o, double baseline) {
  const double x = o.signed_x();
  // Each shape is anchored on the line its clef names: the F clef and the tenor C clef two steps
  // above the middle line, the alto clef on it. Other types get the treble clef, two steps below.
  switch (o.As<NwClef>()->type) {
    case clef_type::kBass:
      AddShape(out, "clef", kBassClef, x, baseline - 2 * kStep);
      break;
    case clef_type::kAlto:
      AddShape(out, "clef", kCClef, x, baseline);
      break;
    case clef_type::kTenor:
      AddShape(out, "clef", kCClef, x, baseline - 2 * kStep);
      break;
    default:
      out += "<g class=\"clef\" transform=\"" + Translate(x + 8, baseline + 2 * kStep) + "\">\n";
      // The treble clef is a stroked line without fill, so the round end of its tail is added as a
      // separate filled circle in the same group.
      AddPath(
          out, "", kTrebleClef,
          "fill=\"none\" stroke=\"black\" stroke-width=\"" + Num(kTrebleClefStroke) + "\" stroke-linecap=\"round\"");
      AddPath(out, "", CircleD(-1.6, 11.4, 2));
      out += "</g>\n";
      break;
  }
}

void DrawTimeNumber(std::string& out, const NwObject& o) {
  // Unlike in DrawText, the object's y is used directly as the text baseline.
  out += "<text class=\"time-signature\" x=\"" + Num(o.signed_x() + 8) + "\" y=\"" + Num(o.signed_y()) +
         "\" text-anchor=\"middle\" font-family=\"serif\" font-weight=\"bold\" font-size=\"15.5\">" +
         std::to_string(TimeNumber(o.glyph)) + "</text>\n";
}

void DrawTimeSymbol(std::string& out, const NwObject& o) {
  std::string d = kCommonTime;
  // Cut time is the common time sign with one more stroke, so both share a path.
  if (o.As<NwTimeSymbol>()->cut) d += std::string(" ") + kCutStroke;
  AddShape(out, "time-signature", d, o.signed_x() + 8, o.signed_y());
}

void DrawBarLine(std::string& out, const NwObject& o, double baseline) {
  const double x = o.signed_x();
  const double top = baseline - page::kStaffHalfHeight;
  const double bottom = baseline + page::kStaffHalfHeight;
  // A thin line is given by its centre, a thick one by its left edge. The final bar line thus has
  // a thin line around x + 0.8 and a thick one from x + 2.5 to x + 5.
  const auto thin = [&](double at) { return RectD(at - kStemWidth / 2, top, at + kStemWidth / 2, bottom); };
  const auto thick = [&](double from) { return RectD(from, top, from + 2.5, bottom); };
  const auto dots = [&](double at) { return CircleD(at, baseline - kStep, 1.2) + CircleD(at, baseline + kStep, 1.2); };
  std::string d;
  switch (o.As<NwBarLine>()->style) {
    case bar_style::kDouble:
      d = thin(x + 1.5) + thin(x + 4.5);
      break;
    case bar_style::kRepeatOpen:
      d = thick(x) + thin(x + 4.2) + dots(x + 7);
      break;
    case bar_style::kRepeatClose:
      d = dots(x - 2.2) + thin(x + 0.8) + thick(x + 2.5);
      break;
    case bar_style::kDoubleRepeat:
      d = dots(x - 2.2) + thin(x + 0.8) + thin(x + 3.8) + dots(x + 6.8);
      break;
    case bar_style::kFinal:
      d = thin(x + 0.8) + thick(x + 2.5);
      break;
    default:
      d = thin(x + 2);
      break;
  }
  AddPath(out, "bar-line", d);
}

// Where the staff lines end when a bar line of this style ends the staff.
double BarLineRight(const NwObject& o) {
  // These offsets follow the shapes of DrawBarLine and must change with them. An opening repeat
  // has its dots centred at x + 7 with radius 1.2, so it ends at 8.2; a closing repeat ends with
  // its thick line at 2.5 + 2.5 = 5.
  switch (o.As<NwBarLine>()->style) {
    case bar_style::kSingle:
      return o.signed_x() + 2;
    case bar_style::kDouble:
      return o.signed_x() + 4.5;
    case bar_style::kRepeatOpen:
      return o.signed_x() + 8.2;
    case bar_style::kDoubleRepeat:
      return o.signed_x() + 8;
    default:
      return o.signed_x() + 5;
  }
}

void DrawRest(std::string& out, const NwObject& o) {
  const double cx = o.signed_x() + kHeadDx;
  const double y = o.signed_y();
  const NwNote& rest = *o.As<NwNote>();
  const int value = rest.value_code;
  std::string d;
  // Codes run from long to short: 0 fills the space above y, 1 hangs in its upper half as a whole
  // rest, 2 sits on y as a half rest, and 3 is the quarter rest.
  switch (value) {
    case 0:
      d = RectD(cx - 1.6, y - 2 * kStep, cx + 1.6, y);
      break;
    case 1:
      d = RectD(cx - 4, y - 2 * kStep, cx + 4, y - kStep);
      break;
    case 2:
      d = RectD(cx - 4, y - kStep, cx + 4, y);
      break;
    case 3:
      // The quarter rest is drawn at once and leaves d empty, so the common AddPath below is
      // skipped for it.
      AddShape(out, "rest", kQuarterRest, cx, y);
      break;
    default: {
      // One hook for an eighth, one more for each shorter value, on a slanted stem.
      const int hooks = std::min(value, kShortestValue) - 3;
      const double top_x = cx + 3.2;
      const double top_y = y - 4.8;
      const double length = 12 + 5.5 * (hooks - 1);
      const double slant = 0.3;
      d = QuadD(top_x, top_y, top_x + 1.2, top_y, top_x + 1.2 - slant * length, top_y + length, top_x - slant * length,
                top_y + length);
      for (int k = 0; k < hooks; ++k) {
        // Each further hook lies 5.5 units lower and 0.3 * 5.5 = 1.65 further left, so that it
        // stays on the slanted stem.
        const double hx = top_x - slant * 5.5 * k;
        const double hy = top_y + 5.5 * k;
        d += CircleD(hx - 4.4, hy + 1.4, 1.9);
        d += "M" + Point(hx - 4.6, hy + 2.8) + " C" + Point(hx - 2.4, hy + 3.4) + " " + Point(hx - 0.6, hy + 2) + " " +
             Point(hx + 0.3, hy) + " L" + Point(hx + 0.6, hy + 1.2) + " C" + Point(hx - 0.6, hy + 3.6) + " " +
             Point(hx - 3, hy + 4.4) + " " + Point(hx - 4.6, hy + 3.1) + " Z ";
      }
      break;
    }
  }
  if (!d.empty()) AddPath(out, "rest", d);
  std::string dots;
  // Dots sit one step above the rest's y, the first 8 units right of its centre and the others 3.2
  // apart.
  for (int k = 0; k < rest.dots; ++k) dots += CircleD(cx + 8 + 3.2 * k, y - kStep, 1.05);
  if (!dots.empty()) AddPath(out, "dot", dots);
}

// A group of note heads that share one stem: a chord, or one note alone.
struct Column {
  // The pointers lead into the staff's object vector, which must stay unchanged while columns are
  // in use.
  std::vector<const NwObject*> heads;  // in index order
  const NwObject* carrier = nullptr;   // the head at the flag end of the stem
  bool grace = false;
  // Taken from the carrier at first; DrawBeam replaces it with the direction of the beam's first
  // column.
  bool stem_down = false;
  int value = 3;
  double x = 0;
  double top = 0;     // smallest head y
  double bottom = 0;  // largest head y
  double tip = 0;     // y where the stem ends
  // Set by DrawBeam, so that DrawColumn leaves out the flags.
  bool beamed = false;
  std::vector<bool> shifted;  // per head: drawn on the other side of the stem
};

double HeadCentre(const Column& c) { return c.x + (c.grace ? kGraceHeadDx : kHeadDx); }
double Scale(const Column& c) { return c.grace ? kGraceScale : 1; }
// A stem pointing down stands left of the head, one pointing up stands right of it. The result
// changes with stem_down, so the direction must be final before it is used.
double StemX(const Column& c) { return HeadCentre(c) + (c.stem_down ? -kStemDx : kStemDx) * Scale(c); }
// Eighths have code 4, so 4 gives one flag and 5 two; quarters and longer give none. A grace note
// has one flag whatever its code.
int FlagCount(const Column& c) { return c.grace ? 1 : std::max(0, c.value - 3); }
// Codes 0 and 1, the whole note and longer, have no stem.
bool HasStem(const Column& c) { return c.grace || c.value >= 2; }

const NwNote& NoteOf(const NwObject& head) { return *head.As<NwNote>(); }

// Heads with one x next to each other in index order form a chord, as the
// finishing pass groups them; other objects between them do not count.
std::vector<Column> Columns(const NwStaff& staff) {
  std::vector<Column> columns;
  ForEachChord(staff.objects, 1, [&](std::span<const unsigned> heads) {
    Column& column = columns.emplace_back();
    const NwObject& first = *staff.object(heads.front());
    column.x = first.signed_x();
    column.grace = first.IsGraceNote();
    for (unsigned index : heads) column.heads.push_back(staff.object(index));
  });
  // A second pass finds the outer heads and the carrier. A head with a beam link becomes the
  // carrier, the last one if several have links.
  for (Column& c : columns) {
    c.top = c.bottom = c.heads.front()->signed_y();
    const NwObject* highest = c.heads.front();
    const NwObject* lowest = c.heads.front();
    for (const NwObject* h : c.heads) {
      if (h->signed_y() < highest->signed_y()) highest = h;
      if (h->signed_y() > lowest->signed_y()) lowest = h;
      if (NoteOf(*h).next_beam != 0 || NoteOf(*h).previous_beam != 0) c.carrier = h;
    }
    c.top = highest->signed_y();
    c.bottom = lowest->signed_y();
    // Without beam links the carrier is the head nearest the stem's end: the lowest for a stem
    // down, the highest for a stem up.
    if (c.carrier == nullptr) c.carrier = NoteOf(*c.heads.front()).stem_down ? lowest : highest;
    c.stem_down = NoteOf(*c.carrier).stem_down;
    c.value = std::min<int>(NoteOf(*c.carrier).value_code, kShortestValue);
  }
  return columns;
}

// Beams from the beam links: each a list of column numbers.
std::vector<std::vector<std::size_t>> Beams(const NwStaff& staff, const std::vector<Column>& columns) {
  // By place in the staff, not by the index byte, which a foreign file may break.
  std::vector<int> column_of(staff.objects.size(), -1);
  for (std::size_t k = 0; k < columns.size(); ++k) {
    for (const NwObject* h : columns[k].heads) {
      column_of[static_cast<std::size_t>(h - staff.objects.data())] = static_cast<int>(k);
    }
  }
  // Index 0, an index past the end and an object that is no note head all give -1, so a missing
  // link and a wrong one end a beam alike.
  const auto column_at = [&](unsigned index) {
    return index >= 1 && index <= column_of.size() ? column_of[index - 1] : -1;
  };
  std::vector<std::vector<std::size_t>> beams;
  std::vector<bool> used(columns.size(), false);
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const NwNote& start = NoteOf(*columns[k].carrier);
    // A beam starts at a carrier with a next link and no previous link that leads to a column.
    // Carriers linked 1 to 4 to 6 give one beam starting at 1, and the later ones are passed over
    // as used.
    if (used[k] || start.next_beam == 0 || column_at(start.previous_beam) >= 0) continue;
    std::vector<std::size_t> beam{k};
    used[k] = true;
    // The test of used also ends the walk when links run back to an earlier column; without it
    // such links would loop forever.
    for (int next = column_at(start.next_beam); next >= 0 && !used[static_cast<std::size_t>(next)];) {
      const auto n = static_cast<std::size_t>(next);
      beam.push_back(n);
      used[n] = true;
      next = column_at(NoteOf(*columns[n].carrier).next_beam);
    }
    // A column left alone is no beam: it keeps its flags, and DrawBeam can count on at least two
    // columns.
    if (beam.size() >= 2) beams.push_back(beam);
  }
  return beams;
}

// In a chord with heads a step apart, every second head of such a cluster
// goes to the other side of the stem.
void ShiftClusteredHeads(Column& c) {
  // Works on the final stem direction, so it must run after DrawBeam, and before DrawColumn, which
  // reads one entry per head through HeadX.
  c.shifted.assign(c.heads.size(), false);
  std::vector<std::size_t> order(c.heads.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  // From the head at the stem's root towards its tip.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return c.stem_down ? c.heads[a]->signed_y() < c.heads[b]->signed_y()
                       : c.heads[a]->signed_y() > c.heads[b]->signed_y();
  });
  for (std::size_t k = 1; k < order.size(); ++k) {
    const double gap = std::abs(c.heads[order[k]]->signed_y() - c.heads[order[k - 1]]->signed_y());
    // A head is shifted only if its neighbour was not. For heads at steps 0, 1 and 2 the middle
    // one moves and the third stays, so no two touching heads share a side.
    if (gap == kStep && !c.shifted[order[k - 1]]) c.shifted[order[k]] = true;
  }
}

double HeadX(const Column& c, std::size_t k) {
  const double side = c.stem_down ? -1 : 1;
  // The shift is twice the distance from head centre to stem, which mirrors the head across the
  // stem: to the right when the stem is up, to the left when it is down.
  return HeadCentre(c) + (c.shifted[k] ? side * 2 * kStemDx * Scale(c) : 0);
}

// The basic length has room for one flag or beam; each further one adds a spacing, so three add
// two.
double StemLength(int flags_or_beams) { return kStemLength + kBeamSpacing * std::max(0, flags_or_beams - 1); }

// The length is measured from the head nearest the tip. Stems of notes far from the middle line
// are extended to reach it, except on grace notes.
void SetStemTip(Column& c, double baseline) {
  const double length = StemLength(FlagCount(c)) * Scale(c);
  if (c.stem_down) {
    c.tip = c.bottom + length;
    if (!c.grace) c.tip = std::max(c.tip, baseline);
  } else {
    c.tip = c.top - length;
    if (!c.grace) c.tip = std::min(c.tip, baseline);
  }
}

void DrawBeam(std::string& out, std::vector<Column>& columns, const std::vector<std::size_t>& beam, double baseline) {
  // One beam needs one direction, so the first column's is given to all. This comes before StemX
  // is called, since the stem's side depends on it.
  const bool down = columns[beam.front()].stem_down;
  for (std::size_t k : beam) {
    columns[k].stem_down = down;
    columns[k].beamed = true;
  }
  std::vector<double> xs;
  std::vector<double> near;  // the head nearest to the beam
  std::vector<int> levels;
  int deepest = 1;
  for (std::size_t k : beam) {
    xs.push_back(StemX(columns[k]));
    near.push_back(down ? columns[k].bottom : columns[k].top);
    // A linked note gets at least one beam, even if its value code is that of a quarter or longer.
    levels.push_back(std::max(1, columns[k].value - 3));
    deepest = std::max(deepest, levels.back());
  }
  const double span = xs.back() - xs.front();
  // The beam follows half the rise between its outer heads, within 0.15 either way. Over 60 units
  // a difference of 12 gives 0.1, while 24 would give 0.2 and is cut to 0.15. Columns with no
  // distance between them get a flat beam.
  const double slope = span > 0 ? std::clamp(0.5 * (near.back() - near.front()) / span, -0.15, 0.15) : 0;
  const double length = StemLength(deepest);
  // y0 is the beam's height at the first stem. Each column proposes the height that gives it the
  // full length and reaches the middle line, and the outermost proposal wins. For a flat beam with
  // stems up, heads at 100 and 90, length 30 and baseline 100, the result is the smallest of 70,
  // 60 and 100, so 60.
  double y0 = down ? -1e9 : 1e9;
  for (std::size_t i = 0; i < beam.size(); ++i) {
    const double rise = slope * (xs[i] - xs.front());
    y0 = down ? std::max({y0, near[i] + length - rise, baseline - rise})
              : std::min({y0, near[i] - length - rise, baseline - rise});
  }
  const auto beam_y = [&](double x) { return y0 + slope * (x - xs.front()); };
  for (std::size_t i = 0; i < beam.size(); ++i) columns[beam[i]].tip = beam_y(xs[i]);

  // Further beams are stacked from the outer one back towards the heads, which lie above a beam
  // with stems down.
  const double inward = down ? -1 : 1;
  const auto segment = [&](double from, double to, int level) {
    const double shift = inward * kBeamSpacing * (level - 1);
    const double t = inward * kBeamThickness;
    const double a = beam_y(from) + shift;
    const double b = beam_y(to) + shift;
    AddPath(out, "beam", QuadD(from, a, to, b, to, b + t, from, a + t));
  };
  const double half_stem = kStemWidth / 2;
  // Each level joins runs of neighbouring notes that have at least that many beams. Levels 1, 2, 2
  // give one beam over all three and a second over the last two; 2, 1, 2 give two short pieces at
  // the second level.
  for (int level = 1; level <= deepest; ++level) {
    for (std::size_t i = 0; i < beam.size();) {
      if (levels[i] < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j + 1 < beam.size() && levels[j + 1] >= level) ++j;
      if (j > i) {
        // Half a stem width at each end makes the beam flush with the outer edges of its stems.
        segment(xs[i] - half_stem, xs[j] + half_stem, level);
      } else if (i == 0) {  // a lone shorter note: a short beam towards its neighbour
        segment(xs[i] - half_stem, xs[i] + std::min(7.0, (xs[i + 1] - xs[i]) / 2), level);
      } else {
        // A lone shorter note that is not the first points back to the note before it. The piece
        // is 7 units long, or half the distance if that is less, so it does not reach the
        // neighbour.
        segment(xs[i] - std::min(7.0, (xs[i] - xs[i - 1]) / 2), xs[i] + half_stem, level);
      }
      i = j + 1;
    }
  }
}

void DrawLedgerLines(std::string& out, const Column& c, double baseline) {
  const double scale = Scale(c);
  double left = HeadCentre(c) - 6.2 * scale;
  double right = HeadCentre(c) + 6.2 * scale;
  // A shifted head widens every ledger line of the chord, so that the lines pass under the heads
  // on both sides of the stem.
  for (std::size_t k = 0; k < c.heads.size(); ++k) {
    if (!c.shifted[k]) continue;
    left = std::min(left, HeadX(c, k) - 6.2 * scale);
    right = std::max(right, HeadX(c, k) + 6.2 * scale);
  }
  // Only within the staff's band of the page: a head far off it, which only
  // a foreign file has, gets no ledger lines beyond.
  const double highest = std::max(c.top, baseline - kLedgerBand) - 0.5;
  // The extra 0.5 keeps the line through the outermost head itself when the comparison of
  // fractions is not exact.
  const double lowest = std::min(c.bottom, baseline + kLedgerBand) + 0.5;
  std::string d;
  // The staff ends 4 steps from its middle, so the first ledger line is at 6 and the next ones
  // follow every 2. A head at 7 gets one line, a head at 8 gets two.
  for (double y = baseline - 6 * kStep; y >= highest; y -= 2 * kStep) {
    d.append("M").append(Point(left, y)).append(" H").append(Num(right)).append(" ");
  }
  for (double y = baseline + 6 * kStep; y <= lowest; y += 2 * kStep) {
    d.append("M").append(Point(left, y)).append(" H").append(Num(right)).append(" ");
  }
  if (!d.empty()) AddPath(out, "ledger-line", d, StrokeAttributes(kLineWidth));
}

void DrawColumn(std::string& out, const Column& c, double baseline) {
  const double scale = Scale(c);
  DrawLedgerLines(out, c, baseline);
  // Heads shifted to the right stand where the dots would go, so the dots of the whole chord move
  // over together and stay in one column.
  const bool any_shifted_right = !c.stem_down && std::find(c.shifted.begin(), c.shifted.end(), true) != c.shifted.end();
  for (std::size_t k = 0; k < c.heads.size(); ++k) {
    const NwObject& h = *c.heads[k];
    const double cx = HeadX(c, k);
    const double y = h.signed_y();
    const NwNote& note = NoteOf(h);
    // Grace notes get a filled quarter head whatever their value code, and the dots and staccato
    // marks below are passed over for them.
    const int value = c.grace ? 3 : note.value_code;
    AddPath(out, c.grace ? "grace-head" : "note-head", HeadD(cx, y, value, scale), "fill-rule=\"evenodd\"");
    if (c.grace) continue;
    std::string dots;
    // An even number of steps from the middle line means the head is on a line, where a dot would
    // be hard to see, so it goes up one step into the space. At 3 steps it stays level with the
    // head.
    const bool on_line = static_cast<int>(std::lround((baseline - y) / kStep)) % 2 == 0;
    const double dot_x = HeadCentre(c) + 7 + (any_shifted_right ? 2 * kStemDx : 0);
    for (int d = 0; d < note.dots; ++d) dots += CircleD(dot_x + 3.2 * d, on_line ? y - kStep : y, 1.05);
    if (!dots.empty()) AddPath(out, "dot", dots);
    if (note.staccato) {
      // The staccato dot stands on the side of the head away from the stem.
      AddPath(out, "staccato", CircleD(cx, c.stem_down ? y - 6 : y + 6, 1.1));
    }
  }
  if (!HasStem(c)) return;
  const double sx = StemX(c);
  // The stem starts at the head farthest from its tip, so it runs past all heads of the chord.
  const double root = c.stem_down ? c.top : c.bottom;
  AddPath(out, "stem", "M" + Point(sx, root) + " V" + Num(c.tip), StrokeAttributes(kStemWidth * scale));
  if (c.beamed) return;
  const int flags = FlagCount(c);
  for (int k = 0; k < flags; ++k) {
    const double side = c.stem_down ? -1 : 1;
    // Further flags follow from the tip back towards the heads. For a stem down the side is -1,
    // which also turns the flag shape over through its vertical scale.
    const double y = c.tip + side * kBeamSpacing * k * scale;
    AddPath(out, "flag", kFlag,
            "transform=\"translate(" + Num(sx - kStemWidth * scale / 2) + " " + Num(y) + ") scale(" + Num(scale) + " " +
                Num(side * scale) + ")\"");
  }
}

// Whether an accidental at x stands before a note: one at its x, or a chord's
// note one, two or three accidental columns to its right.
bool BeforeNote(double x, const std::vector<double>& note_xs) {
  // An accidental in the second column of a chord has an x two widths less than the note's, which
  // matches at column 2. The positions must agree exactly.
  for (int column = 0; column <= 3; ++column) {
    if (std::find(note_xs.begin(), note_xs.end(), x + column * kAccidentalWidth) != note_xs.end()) return true;
  }
  return false;
}

// A natural that cancels the key before a key change stands where it is, as
// the key signature's accidentals do.
void DrawAccidental(std::string& out, const NwObject& o, const std::vector<double>& note_xs, bool cancelling) {
  const double x = o.signed_x();
  const double y = o.signed_y();
  const bool grace = o.As<NwAccidental>()->grace;
  const double scale = grace ? kGraceScale : 1;
  // A grace accidental must share the x of its note, as no further columns are tried for it.
  const bool before_note =
      !cancelling && (grace ? std::find(note_xs.begin(), note_xs.end(), x) != note_xs.end() : BeforeNote(x, note_xs));
  // Before a note it stands left of the head; alone it stands where it is.
  const double cx = before_note ? x - 1.5 * scale - AccidentalHalfWidth(o.glyph) * scale : x + 4;
  DrawAccidentalShape(out, "accidental", o.glyph, cx, y, scale);
}

void DrawTempoNote(std::string& out, const NwObject& o) {
  constexpr double kScale = 0.75;
  const double cx = o.signed_x() + 3;
  const double y = o.signed_y();
  // The starting value remains only if the glyph is not in the table.
  int value = 5;
  for (const TempoNote& note : kTempoNotes) {
    if (note.glyph == o.glyph) value = note.value_code;
  }
  std::string d = HeadD(cx, y, value, kScale);
  const double sx = cx + kStemDx * kScale;
  const double tip = y - kStemLength * kScale;
  d += RectD(sx - kStemWidth * kScale / 2, tip, sx + kStemWidth * kScale / 2, y);
  // The group keeps the head, the stem and the flags together as one sign. Head and stem share a
  // path; a value of 3 or less draws no flag.
  out += "<g class=\"tempo-note\">\n";
  AddPath(out, "", d, "fill-rule=\"evenodd\"");
  for (int k = 0; k < value - 3; ++k) {
    AddShape(out, "", kFlag, sx - kStemWidth * kScale / 2, tip + kBeamSpacing * k * kScale, kScale);
  }
  out += "</g>\n";
}

void DrawSymbol(std::string& out, const NwObject& o) {
  const double cx = o.signed_x() + kHeadDx;
  // The shapes stand above the object's y, with their lower edge 7 units over it.
  const double bottom = o.signed_y() - 7;
  switch (o.glyph) {
    case glyph::kRoll:
      AddShape(out, "symbol", kRoll, cx, bottom);
      break;
    case glyph::kUpBow:
      AddShape(out, "symbol", kUpBow, cx, bottom);
      break;
    case glyph::kDownBow:
      AddShape(out, "symbol", kDownBow, cx, bottom);
      break;
    // Tempo notes share the kind of these signs, and so any other glyph is drawn as one.
    default:
      DrawTempoNote(out, o);
      break;
  }
}

void DrawLine(std::string& out, const NwObject& o) {
  const double x = o.signed_x();
  const double y = o.signed_y();
  // The object holds its end point as a distance from its start, not as a place on the page.
  AddPath(out, "line", "M" + Point(x, y) + " L" + Point(x + o.As<NwLine>()->dx, y + o.As<NwLine>()->dy),
          StrokeAttributes(0.9) + " stroke-linecap=\"round\"");
}

// A tie or slur: a curve through its three points, thickest in the middle.
void DrawCurves(std::string& out, const NwStaff& staff) {
  for (const std::vector<const NwObject*>& points : Curves(staff)) {
    // A single point has no length to draw.
    if (points.size() < 2) continue;
    const auto px = [&](std::size_t k) { return points[k]->signed_x() + kHeadDx; };
    const auto py = [&](std::size_t k) { return static_cast<double>(points[k]->signed_y()); };
    const std::size_t last = points.size() - 1;
    // Only a curve of exactly three points has a middle of its own. Otherwise the midpoint between
    // the ends is taken, and the curve runs straight.
    const double mx = points.size() == 3 ? px(1) : (px(0) + px(last)) / 2;
    const double my = points.size() == 3 ? py(1) : (py(0) + py(last)) / 2;
    // The control point that puts the middle of the curve on the middle point.
    const double cx = 2 * mx - (px(0) + px(last)) / 2;
    // A quadratic curve reaches only halfway to its control point. With both ends at y 100 and the
    // middle at 90, the control point must lie at 80.
    const double cy = 2 * my - (py(0) + py(last)) / 2;
    const double bulge = cy > (py(0) + py(last)) / 2 ? 1 : -1;
    // The way back uses a control point 2.6 units nearer to the ends, which leaves half of that,
    // 1.3 units, as the thickness in the middle. The bulge sign makes this work for curves bent up
    // or down.
    const double inner_cy = cy - bulge * 2.6;
    AddPath(out, "curve",
            "M" + Point(px(0), py(0)) + " Q" + Point(cx, cy) + " " + Point(px(last), py(last)) + " Q" +
                Point(cx, inner_cy) + " " + Point(px(0), py(0)) + " Z",
            "stroke=\"black\" stroke-width=\"0.4\" stroke-linejoin=\"round\"");
  }
}

void DrawStaffLines(std::string& out, const NwStaff& staff, double baseline) {
  // A staff that does not begin with a clef starts where it would with a clef at the page's usual
  // place.
  const NwObject* clef = staff.object(1);
  const double left = clef != nullptr && clef->kind() == kind::kClef ? clef->signed_x() - kStaffStartBeforeClef
                                                                     : page::kClefX - kStaffStartBeforeClef;
  double right = static_cast<std::int16_t>(staff.end_x);
  // A bar line that ends the staff closes it.
  if (!staff.objects.empty() && staff.objects.back().kind() == kind::kBarLine) {
    // The lines may only grow here, so a staff end beyond the bar line is kept.
    right = std::max(right, BarLineRight(staff.objects.back()));
  }
  std::string d;
  for (int line = -2; line <= 2; ++line) {
    d.append("M").append(Point(left, baseline + 2 * kStep * line)).append(" H").append(Num(right)).append(" ");
  }
  AddPath(out, "staff", d, StrokeAttributes(kLineWidth));
}

void DrawStaff(std::string& out, const NwStaff& staff, std::size_t number) {
  const double baseline = staff.baseline;
  out += "<g id=\"staff-" + std::to_string(number) + "\">\n";
  DrawStaffLines(out, staff, baseline);

  // Stays 0 when the staff does not start with a clef. It is needed only to place the key
  // signature's accidentals.
  std::uint8_t clef_type = 0;
  std::vector<double> note_xs;
  if (const NwObject* first = staff.object(1); first != nullptr && first->As<NwClef>() != nullptr) {
    clef_type = first->As<NwClef>()->type;
  }
  for (const NwObject& o : staff.objects) {
    // Collected before anything is drawn, because an accidental may come before its note in object
    // order. Rests have the same kind and are included.
    if (o.kind() == kind::kNote) note_xs.push_back(o.signed_x());
  }
  // Holds one entry per object by place, and is read below with the same k.
  const std::vector<bool> cancelling = CancellingNaturals(staff);
  for (std::size_t k = 0; k < staff.objects.size(); ++k) {
    const NwObject& o = staff.objects[k];
    switch (o.kind()) {
      case kind::kClef:
        DrawClef(out, o, baseline);
        break;
      case kind::kKeySignature:
        DrawKeySignature(out, o, baseline, clef_type);
        break;
      case kind::kTimeNumber:
        DrawTimeNumber(out, o);
        break;
      case kind::kTimeSymbol:
        DrawTimeSymbol(out, o);
        break;
      case kind::kBarLine:
        DrawBarLine(out, o, baseline);
        break;
      case kind::kNote:
        // Only rests are drawn in this loop. A note head has to wait until its chord and beam are
        // known.
        if (o.IsRest()) DrawRest(out, o);
        break;
      case kind::kAccidental:
        DrawAccidental(out, o, note_xs, cancelling[k]);
        break;
      case kind::kLine:
        DrawLine(out, o);
        break;
      case kind::kSymbol:
        DrawSymbol(out, o);
        break;
      // Texts and curve points are passed over here, since each may be one part of a longer whole
      // that is put together further down.
      default:
        break;
    }
  }

  std::vector<Column> columns = Columns(staff);
  // Every column gets a tip of its own first; the beams then replace the tips of their columns, so
  // the two steps cannot be swapped.
  for (Column& c : columns) SetStemTip(c, baseline);
  const std::vector<std::vector<std::size_t>> beams = Beams(staff, columns);
  for (const std::vector<std::size_t>& beam : beams) DrawBeam(out, columns, beam, baseline);
  for (Column& c : columns) {
    ShiftClusteredHeads(c);
    DrawColumn(out, c, baseline);
  }
  DrawCurves(out, staff);
  for (const WholeText& run : WholeTexts(staff)) DrawText(out, run);
  out += "</g>\n";
}

}  // namespace

std::string RenderSvg(const NwFile& file) {
  // The page holds its staves and whatever stands below the last of them
  // (the words after a song).
  constexpr double kBelowLastBaseline = page::kFirstBaselineAbove + 60;
  // A page without staves gets a height of 60 units.
  double height = file.staves.empty() ? 60 : file.staves.back().baseline + kBelowLastBaseline;
  // Objects can stand lower than the room below the last staff allows. One at y 900 makes the page
  // at least 930 high.
  for (const NwStaff& staff : file.staves) {
    for (const NwObject& o : staff.objects) height = std::max(height, o.signed_y() + 30.0);
  }
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(kPageWidth) + "\" height=\"" + Num(height) +
         "\" viewBox=\"0 0 " + Num(kPageWidth) + " " + Num(height) + "\">\n";
  out += "<rect class=\"page\" width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  for (std::size_t k = 0; k < file.staves.size(); ++k) {
    // The group ids count staves from 1, while k counts from 0.
    DrawStaff(out, file.staves[k], k + 1);
    // One staff of 255 objects adds well under a megabyte.
    if (out.size() > kLargestDrawing) {
      FatalExit("its drawing would take more than " + std::to_string(kLargestDrawing >> 20) +
                " MiB; no picture is made");
    }
  }
  out += "</svg>\n";
  return out;
}

}  // namespace stavix
