// The shapes of the page's glyphs as SVG path data, drawn without a music
// font, their sizes, and the small writers of path data and path elements.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/page_geometry.h"

namespace stavix::svg {

// Sizes in page units: 3 per staff position, 6 between staff lines. An
// object's x is the left edge of its symbol; a note head's centre lies kHeadDx
// to its right.
inline constexpr double kStep = 3;
inline constexpr double kHeadDx = page::kNoteHeadCentreDx;
inline constexpr double kHeadRx = 4.0;
inline constexpr double kHeadRy = 2.8;
inline constexpr double kHeadTilt = -20;
inline constexpr double kStemDx = 3.55;
inline constexpr double kStemWidth = 0.9;
inline constexpr double kStemLength = 20;
inline constexpr double kBeamThickness = 3;
inline constexpr double kBeamSpacing = 4.5;  // between beam levels, and between flags
inline constexpr double kGraceScale = 0.62;
inline constexpr double kGraceHeadDx = 2.5;
inline constexpr double kLineWidth = 0.7;  // staff and ledger lines
inline constexpr int kShortestValue = 7;   // sixty-fourth: four flags or beams

// Shapes drawn around an origin, in page units, y growing downwards.

// Treble clef: origin on the G line at the centre of the curl.
inline constexpr const char* kTrebleClef =
    "M2.6,3 C-0.8,4.4 -3.8,1.4 -2.2,-1.8 C-0.6,-4.8 4.4,-4.6 5.6,-1 C6.8,2.8 3.8,6.6 -0.6,6.6 "
    "C-5.4,6.6 -8,2.4 -6.4,-2.4 C-5,-6.6 -0.4,-9.4 1.8,-13 C3.4,-15.6 4.2,-18.6 3.8,-21.6 "
    "C3.4,-25.4 1.4,-27.2 0,-25.4 C-1.8,-23 -1.8,-18.8 -1.2,-15.4 L2.4,8.4 C2.9,11.6 1.2,13.6 -1.4,13.2";
inline constexpr double kTrebleClefStroke = 1.5;

// Bass clef: origin on the F line at the head of the hook.
inline constexpr const char* kBassClef =
    "M0.8,-0.2 C0.6,-5 7.6,-7.4 11.2,-4.2 C14.6,-1.2 13.4,5.6 7.6,9.8 C5.2,11.6 2.6,12.9 -0.6,14 "
    "C2.2,12.4 4.8,10.6 6.6,8.4 C9.8,4.6 10.4,-0.6 8.8,-3.4 C7,-6.2 3,-5.8 2.2,-2.4 Z "
    "M0.6,0.3 a2.4,2.4 0 1,0 4.8,0 a2.4,2.4 0 1,0 -4.8,0 Z "
    "M14.6,-3 a1.3,1.3 0 1,0 2.6,0 a1.3,1.3 0 1,0 -2.6,0 Z "
    "M14.6,3 a1.3,1.3 0 1,0 2.6,0 a1.3,1.3 0 1,0 -2.6,0 Z";

// C clef (alto and tenor): origin on its middle line at the left edge.
inline constexpr const char* kCClef =
    "M0,-12 H3 V12 H0 Z M4.2,-12 H5.1 V12 H4.2 Z "
    "M5.1,0 L7,-2.6 C8,-1.2 10.2,-1.4 10.8,-4.4 C11.3,-7.2 10.2,-10.6 8.2,-10.4 C7,-10.3 6.8,-9.4 7.4,-8.6 "
    "C8.2,-7.4 7.2,-5.8 5.9,-6.8 C4.8,-7.8 5.8,-12 9.4,-12 C13,-12 14.6,-8.8 14.2,-5.6 C13.8,-2.2 11,-0.4 8.4,-1.4 "
    "C7.6,-1.7 7.2,-1.2 6.6,0 C7.2,1.2 7.6,1.7 8.4,1.4 C11,0.4 13.8,2.2 14.2,5.6 C14.6,8.8 13,12 9.4,12 "
    "C5.8,12 4.8,7.8 5.9,6.8 C7.2,5.8 8.2,7.4 7.4,8.6 C6.8,9.4 7,10.3 8.2,10.4 C10.2,10.6 11.3,7.2 10.8,4.4 "
    "C10.2,1.4 8,1.2 7,2.6 Z";

// Accidentals: origin at the height of their note, centred.
inline constexpr const char* kSharp =
    "M-1.8,-8 H-0.9 V10 H-1.8 Z M0.9,-10 H1.8 V8 H0.9 Z "
    "M-3.4,-3 L3.4,-5 V-3 L-3.4,-1 Z M-3.4,3 L3.4,1 V3 L-3.4,5 Z";
inline constexpr const char* kFlat =
    "M-2.6,-12 h0.9 v15.4 h-0.9 Z "
    "M-1.8,-0.7 C0.2,-3 3.6,-2.4 2.8,0.4 C2.2,2.2 0.2,3 -1.8,3.4 V2.4 C-0.4,1.8 1.2,1 1.4,0.2 "
    "C1.7,-1.2 0,-1.5 -1.8,0.6 Z";
inline constexpr const char* kNatural =
    "M-2.2,-9 H-1.3 V4 H-2.2 Z M1.3,-4 H2.2 V9 H1.3 Z "
    "M-1.3,-2.2 L1.3,-3 V-1.2 L-1.3,-0.4 Z M-1.3,3 L1.3,2.2 V4 L-1.3,4.8 Z";
inline constexpr const char* kDoubleSharp =
    "M-3,-3 H-1.4 L0,-1.3 L1.4,-3 H3 V-1.4 L1.3,0 L3,1.4 V3 H1.4 L0,1.3 L-1.4,3 H-3 V1.4 L-1.3,0 L-3,-1.4 Z";

// Time signature symbols, centred on the middle line.
inline constexpr const char* kCommonTime =
    "M5,-4.4 C3.8,-6.4 0.4,-6.8 -1.8,-5.2 C-5.2,-2.8 -5.2,2.8 -1.8,5.2 C0.6,6.8 4.2,6.2 5.6,3.4 "
    "C3.4,5.2 1,5.4 -0.4,4 C-2.6,1.8 -2.6,-2 -0.4,-4.2 C0.8,-5.4 2.6,-5 3,-3.8 C2.2,-3.8 1.8,-2.8 2.6,-2 "
    "C3.6,-1.2 5.8,-2 5,-4.4 Z";
inline constexpr const char* kCutStroke = "M0.1,-10 h0.9 v20 h-0.9 Z";

// Flag of a stem pointing up, origin at the stem's tip on its right side.
inline constexpr const char* kFlag = "M0,0 C0.4,3.6 6,5.6 5.4,11.6 C5.2,12.8 4.5,13 4.6,11.9 C5,7.8 2,6.4 0,5.4 Z";

// Rests, origin on the middle line at the centre of the rest.
inline constexpr const char* kQuarterRest =
    "M-1.4,-10 L3.2,-4.6 C1.6,-3.2 1.2,-2.2 0.8,-1.2 L3.2,2.6 C0,1.4 -1.6,4 1.2,8.8 L0.6,9 "
    "C-3.6,6 -3.2,0.8 0.8,1.8 L-2.8,-2.6 C-1.4,-3.6 -0.8,-4.6 -0.2,-6 Z";

// Symbols above notes, origin at the bottom centre.
inline constexpr const char* kRoll = "M-5,0 C-3.4,-5 3.4,-5 5,0 C3.4,-3.2 -3.4,-3.2 -5,0 Z";
inline constexpr const char* kUpBow = "M-3.2,-7.5 L0,0 L3.2,-7.5 L2.5,-7.5 L0,-2 L-2.5,-7.5 Z";
inline constexpr const char* kDownBow = "M-3.8,0 V-6.5 H3.8 V0 H3 V-4.6 H-3 V0 Z";

// A number as the path data writes it: at most two decimals, no trailing zeros.
std::string Num(double v);
std::string Point(double x, double y);
std::string Translate(double x, double y, double scale = 1);

// Closed subpaths for the d attribute of a path.
std::string EllipseD(double cx, double cy, double rx, double ry, double tilt_degrees);
std::string CircleD(double cx, double cy, double r);
std::string RectD(double x0, double y0, double x1, double y1);
std::string QuadD(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3);

// A path element; an empty class leaves the attribute out.
void AddPath(std::string& out, std::string_view cls, std::string_view d, std::string_view extra = "");
// A shape of this file moved to (x, y) and scaled.
void AddShape(std::string& out, std::string_view cls, std::string_view d, double x, double y, double scale = 1,
              std::string_view extra = "");
std::string StrokeAttributes(double width);

// The shape of an accidental glyph, how far its right edge lies from its
// origin, and the shape drawn (a double flat is two flats side by side).
const char* AccidentalShape(std::uint8_t glyph_code);
double AccidentalHalfWidth(std::uint8_t glyph_code);
void DrawAccidentalShape(std::string& out, std::string_view cls, std::uint8_t glyph_code, double x, double y,
                         double scale);

// A note head of a value code at (cx, y): whole and double whole notes are
// open ovals (the double whole with bars), halves open, the rest filled.
std::string HeadD(double cx, double y, int value, double scale);

}  // namespace stavix::svg
