/*
 * Turns numbers into SVG text: the functions ending in D return closed subpaths as strings, while
 * the Add and Draw functions append finished elements to the caller's string. Nothing is kept
 * between calls, so the order of calls alone decides which shape is painted over which.
 */
#include "inspect/svg_glyphs.h"

#include <cmath>
#include <cstdio>

#include "core/page_geometry.h"

namespace stavix::svg {

// For a finite v the format writes two decimals, so stripping zeros stops at the point at the
// latest: 100 goes from "100.00" to "100." to "100". A tiny negative such as -0.001 comes out as
// "-0" and is turned into "0".
std::string Num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  std::string s = buffer;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string Point(double x, double y) { return Num(x) + "," + Num(y); }

// The shape is scaled about its own origin first and then moved, so x and y stay in unscaled
// units.
std::string Translate(double x, double y, double scale) {
  std::string t = "translate(" + Num(x) + " " + Num(y) + ")";
  if (scale != 1) t += " scale(" + Num(scale) + ")";
  return t;
}

std::string EllipseD(double cx, double cy, double rx, double ry, double tilt_degrees) {
  const double a = tilt_degrees * 3.14159265358979 / 180;
  const double dx = rx * std::cos(a);
  const double dy = rx * std::sin(a);
  // Two half arcs join the ends of the tilted axis, since SVG draws nothing for an arc that ends
  // where it starts.
  const std::string arc = "A" + Num(rx) + "," + Num(ry) + " " + Num(tilt_degrees) + " 0 1 ";
  return "M" + Point(cx + dx, cy + dy) + " " + arc + Point(cx - dx, cy - dy) + " " + arc + Point(cx + dx, cy + dy) +
         " Z ";
}

std::string CircleD(double cx, double cy, double r) { return EllipseD(cx, cy, r, r, 0); }

std::string RectD(double x0, double y0, double x1, double y1) {
  return "M" + Point(x0, y0) + " H" + Num(x1) + " V" + Num(y1) + " H" + Num(x0) + " Z ";
}

std::string QuadD(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
  return "M" + Point(x0, y0) + " L" + Point(x1, y1) + " L" + Point(x2, y2) + " L" + Point(x3, y3) + " Z ";
}

void AddPath(std::string& out, std::string_view cls, std::string_view d, std::string_view extra) {
  out += "<path";
  if (!cls.empty()) {
    out += " class=\"";
    out += cls;
    out += "\"";
  }
  out += " d=\"";
  out += d;
  out += "\"";
  if (!extra.empty()) {
    out += " ";
    out += extra;
  }
  out += "/>\n";
}

void AddShape(std::string& out, std::string_view cls, std::string_view d, double x, double y, double scale,
              std::string_view extra) {
  // The transform is already written here, so extra must not bring a second one.
  AddPath(out, cls, d,
          "transform=\"" + Translate(x, y, scale) + "\"" + (extra.empty() ? "" : " ") + std::string(extra));
}

std::string StrokeAttributes(double width) {
  return "fill=\"none\" stroke=\"black\" stroke-width=\"" + Num(width) + "\"";
}

const char* AccidentalShape(std::uint8_t glyph_code) {
  switch (glyph_code) {
    case glyph::kFlat:
      return kFlat;
    case glyph::kSharp:
      return kSharp;
    case glyph::kDoubleSharp:
      return kDoubleSharp;
    // A double flat would land here too, which is why DrawAccidentalShape handles it before
    // asking.
    default:
      return kNatural;
  }
}

double AccidentalHalfWidth(std::uint8_t glyph_code) {
  switch (glyph_code) {
    case glyph::kFlat:
      return 3;
    case glyph::kDoubleFlat:
      return 5.5;
    case glyph::kDoubleSharp:
      return 3;
    case glyph::kSharp:
      return 3.2;
    default:
      return 2;
  }
}

void DrawAccidentalShape(std::string& out, std::string_view cls, std::uint8_t glyph_code, double x, double y,
                         double scale) {
  if (glyph_code != glyph::kDoubleFlat) {
    AddShape(out, cls, AccidentalShape(glyph_code), x, y, scale);
    return;
  }
  // A double flat: two flats side by side.
  out += "<g class=\"" + std::string(cls) + "\" transform=\"" + Translate(x, y, scale) + "\">\n";
  // The group's scale applies to these shifts as well: at 0.62 the flats sit about 1.6 either side
  // of x.
  AddShape(out, "", kFlat, -2.6, 0);
  AddShape(out, "", kFlat, 2.6, 0);
  out += "</g>\n";
}

std::string HeadD(double cx, double y, int value, double scale) {
  if (value <= 1) {  // whole and double whole: no tilt, a hole tilted the other way
    // Both ovals run the same way round, so the inner one is a hole only under the even-odd fill
    // rule.
    std::string d = EllipseD(cx, y, 5 * scale, 3.2 * scale, 0) + EllipseD(cx, y, 2.7 * scale, 1.7 * scale, -60);
    if (value == 0) {
      d += RectD(cx - 7 * scale, y - 4 * scale, cx - 6.2 * scale, y + 4 * scale);
      d += RectD(cx + 6.2 * scale, y - 4 * scale, cx + 7 * scale, y + 4 * scale);
    }
    return d;
  }
  std::string d = EllipseD(cx, y, kHeadRx * scale, kHeadRy * scale, kHeadTilt);
  if (value == 2) d += EllipseD(cx, y, 3.1 * scale, 1.15 * scale, -32);
  return d;
}

}  // namespace stavix::svg
