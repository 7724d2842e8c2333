#include "inspect/nw_dump.h"

#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

namespace stavix {

namespace {

// One decoded field of a record: its name and its value, already formatted
// (strings quoted for JSON by the writer, numbers bare).
struct Field {
  std::string name;
  std::string value;
  bool is_number;
};

using Fields = std::vector<Field>;

void AddText(Fields& fields, std::string name, std::string value) {
  fields.push_back({std::move(name), std::move(value), false});
}

void AddNumber(Fields& fields, std::string name, long value) {
  fields.push_back({std::move(name), std::to_string(value), true});
}

constexpr const char* kValueNames[] = {"double whole", "whole",         "half",        "quarter",
                                       "eighth",       "sixteenth",     "thirty-second", "sixty-fourth"};

std::string ValueName(std::uint8_t code) {
  return code < 8 ? kValueNames[code] : "value code " + std::to_string(code);
}

std::string ClefName(std::uint8_t type) {
  return type < std::size(kClefs) ? kClefs[type].name : "clef type " + std::to_string(type);
}

std::string BarStyleName(std::uint8_t style) {
  constexpr const char* kNames[] = {"single", "double", "repeat open", "repeat close", "double repeat", "final"};
  return style < 6 ? kNames[style] : "bar style " + std::to_string(style);
}

std::string TextStyleName(std::uint8_t style) {
  switch (style) {
    case 1: return "annotation";
    case 2: return "title";
    case 3: return "origin and rhythm";
    case 4: return "composer";
    default: return "text style " + std::to_string(style);
  }
}

std::string AccidentalName(std::int8_t value) {
  switch (value) {
    case -2: return "double flat";
    case -1: return "flat";
    case 0: return "natural";
    case 1: return "sharp";
    case 2: return "double sharp";
    default: return "accidental " + std::to_string(value);
  }
}

std::string SymbolName(std::uint8_t glyph_code) {
  switch (glyph_code) {
    case glyph::kRoll: return "roll";
    case glyph::kUpBow: return "up-bow";
    case glyph::kDownBow: return "down-bow";
    default:
      for (const TempoNote& note : kTempoNotes) {
        if (note.glyph == glyph_code) return "tempo note " + ValueName(note.value_code);
      }
      return "glyph " + std::to_string(glyph_code);
  }
}

// The characters of a text piece, with bytes outside printable ASCII as \xNN.
std::string PrintableText(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  return out;
}

std::string KindName(const NwObject& o) {
  switch (o.kind()) {
    case kind::kClef: return "clef";
    case kind::kKeySignature: return "key signature";
    case kind::kTimeNumber: return "time signature";
    case kind::kTimeSymbol: return "time symbol";
    case kind::kBarLine: return "bar line";
    case kind::kNote:
      if (o.is_rest()) return "rest";
      return o.is_grace_note() ? "grace note" : "note";
    case kind::kAccidental: return "accidental";
    case kind::kText: return "text";
    case kind::kLine: return "line";
    case kind::kCurvePoint: return "curve point";
    case kind::kSymbol: return "symbol";
    default: return "kind " + std::to_string(o.kind());
  }
}

void AddPosition(Fields& fields, const NwObject& o, int at, std::uint8_t clef_type) {
  const auto position = static_cast<std::int8_t>(o.at(at));
  AddNumber(fields, "staff position", position);
  AddText(fields, "note name", NoteName(position, clef_type));
}

Fields DecodeObject(const NwObject& o, const NwStaff& staff, std::uint8_t clef_type) {
  Fields f;
  switch (o.kind()) {
    case kind::kClef: AddText(f, "clef", ClefName(o.at(offset::kClefType))); break;
    case kind::kKeySignature: {
      const auto sharps = static_cast<std::int8_t>(o.at(offset::kSharps));
      AddNumber(f, "sharps", sharps);
      AddText(f, "key", sharps == 0 ? "no sharps or flats"
                        : sharps > 0 ? std::to_string(sharps) + (sharps == 1 ? " sharp" : " sharps")
                                     : std::to_string(-sharps) + (sharps == -1 ? " flat" : " flats"));
      break;
    }
    case kind::kTimeNumber:
      AddNumber(f, "number", TimeNumber(o.glyph()));
      AddText(f, "part", o.y() == staff.baseline() ? "upper" : "lower");
      break;
    case kind::kTimeSymbol: AddText(f, "symbol", o.at(offset::kCutFlag) == 1 ? "cut time" : "common time"); break;
    case kind::kBarLine: AddText(f, "style", BarStyleName(o.at(offset::kBarStyle))); break;
    case kind::kNote:
      if (o.is_rest()) {
        AddText(f, "value", ValueName(o.value_code()));
        AddNumber(f, "dots", o.dots());
        break;
      }
      if (!o.is_grace_note()) {
        AddText(f, "value", ValueName(o.value_code()));
        AddNumber(f, "dots", o.dots());
      }
      AddPosition(f, o, offset::kStaffPosition, clef_type);
      AddText(f, "stem", o.stem_down() ? "down" : "up");
      if (!o.is_grace_note()) {
        AddNumber(f, "beam previous", o.previous_beam());
        AddNumber(f, "beam next", o.next_beam());
        if (o.at(offset::kStaccato)) AddText(f, "staccato", "yes");
      }
      break;
    case kind::kAccidental:
      AddText(f, "accidental", AccidentalName(static_cast<std::int8_t>(o.at(offset::kAccidentalValue))));
      AddPosition(f, o, offset::kAccidentalPosition, clef_type);
      if (o.at(offset::kAccidentalGrace)) AddText(f, "grace", "yes");
      break;
    case kind::kText:
      AddText(f, "style", TextStyleName(o.at(offset::kTextStyle)));
      AddNumber(f, "characters", o.at(offset::kCharacterCount));
      AddText(f, "text", PrintableText(o.text()));
      break;
    case kind::kLine:
      AddNumber(f, "dx", o.signed_word(offset::kDx));
      AddNumber(f, "dy", o.signed_word(offset::kDy));
      break;
    case kind::kCurvePoint:
      AddNumber(f, "next", o.at(offset::kCurveNext));
      AddNumber(f, "previous", o.at(offset::kCurvePrevious));
      AddNumber(f, "top", ReadWord(o.bytes, offset::kCurveTop));
      AddNumber(f, "bottom", ReadWord(o.bytes, offset::kCurveBottom));
      break;
    case kind::kSymbol: AddText(f, "symbol", SymbolName(o.glyph())); break;
    default: AddNumber(f, "glyph", o.glyph()); break;
  }
  return f;
}

std::uint8_t ClefTypeOf(const NwStaff& staff) {
  const NwObject* first = staff.object(1);
  return first != nullptr && first->kind() == kind::kClef ? first->at(offset::kClefType) : clef_type::kTreble;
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
  const int steps_from_low_c = staff_position - PitchShiftOfType(clef_type) + 6;
  const int octave = steps_from_low_c >= 0 ? steps_from_low_c / 7 : -((-steps_from_low_c + 6) / 7);
  const int step = steps_from_low_c - 7 * octave;
  std::string name(1, "CDEFGAB"[step]);
  if (octave >= 1) name[0] = static_cast<char>(name[0] - 'A' + 'a');
  for (int k = 1; k < octave; ++k) name += '\'';
  for (int k = 0; k > octave; --k) name += ',';
  return name;
}

std::string DumpNwFile(const NwFile& file) {
  std::string out =
      "NW file: " + std::to_string(file.staff_count()) + (file.staff_count() == 1 ? " staff\n" : " staves\n");
  for (std::size_t k = 0; k < file.staves.size(); ++k) {
    const NwStaff& staff = file.staves[k];
    out += "staff " + std::to_string(k + 1) + ": baseline " + std::to_string(staff.baseline()) + ", " +
           std::to_string(staff.object_count()) + " objects, staff end x " + std::to_string(staff.end_x()) + "\n";
    const std::uint8_t clef_type = ClefTypeOf(staff);
    for (const NwObject& o : staff.objects) {
      char head[64];
      std::snprintf(head, sizeof head, "  %3u  %-14s x %5d  y %5d", o.index(), KindName(o).c_str(), o.signed_x(),
                    o.signed_y());
      out += head;
      const Fields fields = DecodeObject(o, staff, clef_type);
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
  std::string out = "{\n  \"staff_count\": " + std::to_string(file.staff_count()) + ",\n  \"staves\": [";
  for (std::size_t k = 0; k < file.staves.size(); ++k) {
    const NwStaff& staff = file.staves[k];
    out += k == 0 ? "\n" : ",\n";
    out += "    {\"staff\": " + std::to_string(k + 1) + ", \"baseline\": " + std::to_string(staff.baseline()) +
           ", \"object_count\": " + std::to_string(staff.object_count()) +
           ", \"end_x\": " + std::to_string(staff.end_x()) + ", \"objects\": [";
    const std::uint8_t clef_type = ClefTypeOf(staff);
    for (std::size_t i = 0; i < staff.objects.size(); ++i) {
      const NwObject& o = staff.objects[i];
      out += i == 0 ? "\n" : ",\n";
      out += "      {\"index\": " + std::to_string(o.index()) + ", \"kind\": " + JsonString(KindName(o)) +
             ", \"x\": " + std::to_string(o.signed_x()) + ", \"y\": " + std::to_string(o.signed_y());
      for (const Field& field : DecodeObject(o, staff, clef_type)) {
        std::string key = field.name;
        for (char& c : key) {
          if (c == ' ') c = '_';
        }
        out += ", " + JsonString(key) + ": " + (field.is_number ? field.value : JsonString(field.value));
      }
      out += "}";
    }
    out += staff.objects.empty() ? "]}" : "\n    ]}";
  }
  out += file.staves.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace stavix
