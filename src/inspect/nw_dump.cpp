/*
 * Writes a parsed NW file as readable text or as JSON, both drawn from one decoding of its
 * objects. For each staff the two dump functions take the clef type from the first object, then
 * name each object's kind and let DecodeObject visit its content, where Decoder appends name and
 * value pairs in the order they are printed. A field added there therefore shows up in both
 * outputs, its name being the label in the text and, with blanks turned into underscores, the key
 * in JSON. The file is only read, and codes without a name come out as numbers.
 */
#include "inspect/nw_dump.h"

#include <cstdio>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/page_characters.h"
#include "core/text_utilities.h"

namespace stavix {

namespace {

// One decoded field of a record: its name and its value, already formatted
// (strings quoted for JSON by the writer, numbers bare).
struct Field {
  std::string name;
  std::string value;
  // Only the JSON writer looks at this, to leave the value unquoted; the text writer decides on
  // quotes by the field's name.
  bool is_number;
};

using Fields = std::vector<Field>;

void AddText(Fields& fields, std::string name, std::string value) {
  fields.push_back({std::move(name), std::move(value), false});
}

void AddNumber(Fields& fields, std::string name, long value) {
  fields.push_back({std::move(name), std::to_string(value), true});
}

// Indexed by value code, so the order is fixed: code 3 is a quarter, and each step up halves the
// value.
constexpr const char* kValueNames[] = {"double whole", "whole",     "half",          "quarter",
                                       "eighth",       "sixteenth", "thirty-second", "sixty-fourth"};

// The bound keeps a code from a damaged file inside the table: 4 gives "eighth", 9 gives "value
// code 9".
std::string ValueName(std::uint8_t code) { return code < 8 ? kValueNames[code] : "value code " + std::to_string(code); }

std::string ClefName(std::uint8_t type) {
  return type < std::size(kClefs) ? kClefs[type].name : "clef type " + std::to_string(type);
}

std::string BarStyleName(std::uint8_t style) {
  // The position in this list is the style code; a name added here needs the bound below raised
  // with it.
  constexpr const char* kNames[] = {"single", "double", "repeat open", "repeat close", "double repeat", "final"};
  return style < 6 ? kNames[style] : "bar style " + std::to_string(style);
}

std::string TextStyleName(std::uint8_t style) {
  switch (style) {
    case 1:
      return "annotation";
    case 2:
      return "title";
    case 3:
      return "origin and rhythm";
    case 4:
      return "composer";
    default:
      return "text style " + std::to_string(style);
  }
}

std::string AccidentalName(std::int8_t value) {
  switch (value) {
    case -2:
      return "double flat";
    case -1:
      return "flat";
    case 0:
      return "natural";
    case 1:
      return "sharp";
    case 2:
      return "double sharp";
    default:
      return "accidental " + std::to_string(value);
  }
}

std::string SymbolName(std::uint8_t glyph_code) {
  switch (glyph_code) {
    case glyph::kRoll:
      return "roll";
    case glyph::kUpBow:
      return "up-bow";
    case glyph::kDownBow:
      return "down-bow";
    default:
      // Tempo notes have one glyph for each note value, so the table is searched for the glyph and
      // its value code is named as for ordinary notes.
      for (const TempoNote& note : kTempoNotes) {
        if (note.glyph == glyph_code) return "tempo note " + ValueName(note.value_code);
      }
      return "glyph " + std::to_string(glyph_code);
  }
}

// The characters of a text piece as the page shows them, in UTF-8; a byte
// that shows no character as \xNN.
std::string PrintableText(const std::string& text) {
  std::string out;
  // Read as unsigned char: a plain char may be negative above 127 and would then be printed by
  // %02X with its sign bits, overrunning the two digits.
  for (unsigned char c : text) {
    if (const unsigned code = PageCharacterOf(c); code != 0) {
      AppendUtf8(out, code);
    } else {
      // An escape takes four characters and the closing zero. In JSON its backslash is doubled
      // later by JsonString.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  return out;
}

std::string KindName(const NwObject& o) {
  switch (o.kind()) {
    case kind::kClef:
      return "clef";
    case kind::kKeySignature:
      return "key signature";
    case kind::kTimeNumber:
      return "time signature";
    case kind::kTimeSymbol:
      return "time symbol";
    case kind::kBarLine:
      return "bar line";
    case kind::kNote:
      // Rests share the note kind, so they are told apart first, as Decoder does too.
      if (o.IsRest()) return "rest";
      return o.IsGraceNote() ? "grace note" : "note";
    case kind::kAccidental:
      return "accidental";
    case kind::kText:
      return "text";
    case kind::kLine:
      return "line";
    case kind::kCurvePoint:
      return "curve point";
    case kind::kSymbol:
      return "symbol";
    default:
      return "kind " + std::to_string(o.kind());
  }
}

// Gives the raw position beside the note name, since the name also depends on the clef.
void AddPosition(Fields& fields, std::int8_t position, std::uint8_t clef_type) {
  AddNumber(fields, "staff position", position);
  AddText(fields, "note name", NoteName(position, clef_type));
}

// The fields of each kind of object, in the domain's words.
struct Decoder {
  // The references are borrowed for one visit: `o` supplies what the content lacks, such as glyph
  // and y, and `f` receives the fields. std::visit needs a call operator that accepts each
  // alternative of the content, or the code won't compile.
  const NwObject& o;
  const NwStaff& staff;
  std::uint8_t clef_type;
  Fields& f;

  void operator()(const NwClef& clef) const { AddText(f, "clef", ClefName(clef.type)); }
  void operator()(const NwKeySignature& key) const {
    const int sharps = key.sharps;
    AddNumber(f, "sharps", sharps);
    // Flats are negative sharps: -3 reads "3 flats", -1 "1 flat", and 1 "1 sharp".
    AddText(f, "key",
            sharps == 0  ? "no sharps or flats"
            : sharps > 0 ? std::to_string(sharps) + (sharps == 1 ? " sharp" : " sharps")
                         : std::to_string(-sharps) + (sharps == -1 ? " flat" : " flats"));
  }
  void operator()(const NwTimeNumber&) const {
    AddNumber(f, "number", TimeNumber(o.glyph));
    // The two numbers of a time signature are separate objects; the one standing exactly on the
    // staff's baseline is the upper.
    AddText(f, "part", o.y == staff.baseline ? "upper" : "lower");
  }
  void operator()(const NwTimeSymbol& symbol) const { AddText(f, "symbol", symbol.cut ? "cut time" : "common time"); }
  void operator()(const NwBarLine& bar) const { AddText(f, "style", BarStyleName(bar.style)); }
  void operator()(const NwNote& note) const {
    // A rest has a value and dots but no pitch, stem or beams, so it leaves before those are
    // written.
    if (o.IsRest()) {
      AddText(f, "value", ValueName(note.value_code));
      AddNumber(f, "dots", note.dots);
      return;
    }
    // Grace notes are listed without value, dots, beams or staccato, but keep pitch and stem.
    if (!o.IsGraceNote()) {
      AddText(f, "value", ValueName(note.value_code));
      AddNumber(f, "dots", note.dots);
    }
    AddPosition(f, note.staff_position, clef_type);
    AddText(f, "stem", note.stem_down ? "down" : "up");
    if (!o.IsGraceNote()) {
      AddNumber(f, "beam previous", note.previous_beam);
      AddNumber(f, "beam next", note.next_beam);
      if (note.staccato) AddText(f, "staccato", "yes");
    }
  }
  void operator()(const NwAccidental& accidental) const {
    AddText(f, "accidental", AccidentalName(accidental.value));
    AddPosition(f, accidental.staff_position, clef_type);
    if (accidental.grace) AddText(f, "grace", "yes");
  }
  void operator()(const NwText& text) const {
    AddText(f, "style", TextStyleName(text.style));
    AddNumber(f, "characters", text.length);
    AddText(f, "text", PrintableText(std::string(text.view())));
  }
  void operator()(const NwLine& line) const {
    AddNumber(f, "dx", line.dx);
    AddNumber(f, "dy", line.dy);
  }
  void operator()(const NwCurvePoint& point) const {
    AddNumber(f, "next", point.next);
    AddNumber(f, "previous", point.previous);
    AddNumber(f, "top", point.top);
    AddNumber(f, "bottom", point.bottom);
  }
  void operator()(const NwSymbol&) const { AddText(f, "symbol", SymbolName(o.glyph)); }
  void operator()(const NwOtherKind&) const { AddNumber(f, "glyph", o.glyph); }
};

Fields DecodeObject(const NwObject& o, const NwStaff& staff, std::uint8_t clef_type) {
  Fields f;
  std::visit(Decoder{o, staff, clef_type, f}, o.content);
  return f;
}

// One clef type serves the whole staff. Without a clef as its first object, notes are named as in
// treble.
std::uint8_t ClefTypeOf(const NwStaff& staff) {
  const NwObject* first = staff.object(1);
  return first != nullptr && first->As<NwClef>() != nullptr ? first->As<NwClef>()->type : clef_type::kTreble;
}

std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

std::string NoteName(int staff_position, std::uint8_t clef_type) {
  // Counts scale steps from the C written as a capital without marks. With a clef shift of 0,
  // position 0 gives 6, which is B.
  const int steps_from_low_c = staff_position - PitchShiftOfType(clef_type) + 6;
  // Division rounded down, so that `step` stays within 0 to 6 below that C as well: -1 gives
  // octave -1 and step 6, written "B,", where plain division would give octave 0 and index the
  // letters at -1.
  const int octave = steps_from_low_c >= 0 ? steps_from_low_c / 7 : -((-steps_from_low_c + 6) / 7);
  const int step = steps_from_low_c - 7 * octave;
  std::string name(1, "CDEFGAB"[step]);
  // Octave 1 is the small letter alone, each octave above it adds an apostrophe, and each one
  // below 0 a comma: 7 steps give "c", 14 give "c'".
  if (octave >= 1) name[0] = static_cast<char>(name[0] - 'A' + 'a');
  for (int k = 1; k < octave; ++k) name += '\'';
  for (int k = 0; k > octave; --k) name += ',';
  return name;
}

std::string DumpNwFile(const NwFile& file) {
  const std::size_t staves = file.staves.size();
  std::string out = "NW file: " + std::to_string(staves) + (staves == 1 ? " staff\n" : " staves\n");
  for (std::size_t k = 0; k < file.staves.size(); ++k) {
    const NwStaff& staff = file.staves[k];
    out += "staff " + std::to_string(k + 1) + ": baseline " + std::to_string(staff.baseline) + ", " +
           std::to_string(staff.objects.size()) + " objects, staff end x " + std::to_string(staff.end_x) + "\n";
    const std::uint8_t clef_type = ClefTypeOf(staff);
    for (std::size_t i = 0; i < staff.objects.size(); ++i) {
      const NwObject& o = staff.objects[i];
      char head[64];
      // Objects are numbered from 1, as NwStaff::object counts them. The name column is 14 wide,
      // the length of "time signature", and the signed coordinates show an object left of the page
      // edge with a negative x.
      std::snprintf(head, sizeof head, "  %3zu  %-14s x %5d  y %5d", i + 1, KindName(o).c_str(), o.signed_x(),
                    o.signed_y());
      out += head;
      const Fields fields = DecodeObject(o, staff, clef_type);
      // This `i` counts fields and hides the object's index, which is already in `head`.
      for (std::size_t i = 0; i < fields.size(); ++i) {
        out += i == 0 ? "  " : ", ";
        const Field& field = fields[i];
        // Texts and note names are quoted: the comma of G, would read as the separator.
        const bool quoted = field.name == "text" || field.name == "note name";
        out += quoted ? field.name + " \"" + field.value + "\"" : field.name + " " + field.value;
      }
      out += "\n";
    }
  }
  return out;
}

std::string DumpNwFileJson(const NwFile& file) {
  std::string out = "{\n  \"staff_count\": " + std::to_string(file.staves.size()) + ",\n  \"staves\": [";
  for (std::size_t k = 0; k < file.staves.size(); ++k) {
    const NwStaff& staff = file.staves[k];
    // The comma goes before each element but the first, so none trails after the last, which JSON
    // forbids.
    out += k == 0 ? "\n" : ",\n";
    out += "    {\"staff\": " + std::to_string(k + 1) + ", \"baseline\": " + std::to_string(staff.baseline) +
           ", \"object_count\": " + std::to_string(staff.objects.size()) +
           ", \"end_x\": " + std::to_string(staff.end_x) + ", \"objects\": [";
    const std::uint8_t clef_type = ClefTypeOf(staff);
    for (std::size_t i = 0; i < staff.objects.size(); ++i) {
      const NwObject& o = staff.objects[i];
      out += i == 0 ? "\n" : ",\n";
      out += "      {\"index\": " + std::to_string(i + 1) + ", \"kind\": " + JsonString(KindName(o)) +
             ", \"x\": " + std::to_string(o.signed_x()) + ", \"y\": " + std::to_string(o.signed_y());
      // Decoded fields join the same JSON object as index, kind, x and y, so a field must not take
      // one of those names.
      for (const Field& field : DecodeObject(o, staff, clef_type)) {
        std::string key = field.name;
        for (char& c : key) {
          if (c == ' ') c = '_';
        }
        out += ", " + JsonString(key) + ": " + (field.is_number ? field.value : JsonString(field.value));
      }
      out += "}";
    }
    // A staff without objects closes its array on the same line, giving "[]"; the list of staves
    // below does likewise.
    out += staff.objects.empty() ? "]}" : "\n    ]}";
  }
  out += file.staves.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace stavix
