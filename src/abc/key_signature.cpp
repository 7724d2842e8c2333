#include "abc/key_signature.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "abc/meter.h"
#include "core/fatal_error.h"
#include "core/nw_format.h"
#include "core/text_utilities.h"

namespace stavix {

namespace {

struct ModeShift {
  std::string_view name;
  std::int8_t shift;
};

constexpr ModeShift kModes[] = {{"loc", -5}, {"phr", -4}, {"aeo", -3}, {"dor", -2},
                                {"mix", -1}, {"ion", 0},  {"lyd", 1}};

struct TonicSharps {
  std::string_view tonic;
  std::int8_t sharps;
};

constexpr TonicSharps kMajorKeys[] = {{"c", 0},   {"g", 1},   {"d", 2},   {"a", 3},   {"e", 4},
                                      {"b", 5},   {"f#", 6},  {"c#", 7},  {"f", -1},  {"bb", -2},
                                      {"eb", -3}, {"ab", -4}, {"db", -5}, {"gb", -6}, {"cb", -7}};

constexpr TonicSharps kMinorKeys[] = {{"a", 0},  {"e", 1},  {"b", 2},   {"f#", 3},  {"c#", 4},
                                      {"g#", 5}, {"d#", 6}, {"a#", 7},  {"d", -1},  {"g", -2},
                                      {"c", -3}, {"f", -4}, {"bb", -5}, {"eb", -6}, {"ab", -7}};

template <std::size_t N>
std::optional<std::int8_t> LookUpSharps(const TonicSharps (&table)[N], std::string_view tonic) {
  for (const TonicSharps& entry : table) {
    if (entry.tonic == tonic) return entry.sharps;
  }
  return std::nullopt;
}

// The signature of a tonic the tables do not hold, counted on the circle of
// fifths (a sharp adds seven, a flat takes seven): G# Dorian has the six
// sharps of F# major. Nothing when the tonic is no note or the signature
// would need more than seven sharps or flats (G# major).
std::optional<std::int8_t> TonicOutsideTables(std::string_view tonic, bool minor, std::int8_t shift) {
  constexpr std::string_view kFifths = "fcgdaeb";  // F is one flat, C none, B five sharps
  if (tonic.empty() || kFifths.find(tonic.front()) == std::string_view::npos) return std::nullopt;
  int sharps = static_cast<int>(kFifths.find(tonic.front())) - 1;
  if (tonic.size() > 1) sharps += tonic[1] == '#' ? 7 : -7;
  sharps += shift - (minor ? 3 : 0);
  if (sharps < -7 || sharps > 7) return std::nullopt;
  return static_cast<std::int8_t>(sharps);
}

std::string LowerCased(std::string_view token) {
  std::string lower(token);
  for (char& c : lower) c = LowerCaseLetter(c);
  return lower;
}

// treble, bass, alto or tenor, with an optional staff line digit and +8 or -8.
bool IsClefName(std::string_view token) {
  const std::string name = LowerCased(token);
  for (std::string_view clef : {"treble", "bass", "alto", "tenor"}) {
    if (!std::string_view(name).starts_with(clef)) continue;
    std::string_view rest = std::string_view(name).substr(clef.size());
    if (!rest.empty() && rest.front() >= '1' && rest.front() <= '5') rest.remove_prefix(1);
    return rest.empty() || rest == "+8" || rest == "-8";
  }
  return false;
}

// The accidental marks ^^ ^ = _ __ and their alterations.
std::optional<std::int8_t> AccidentalOf(std::string_view marks) {
  if (marks == "^") return 1;
  if (marks == "^^") return 2;
  if (marks == "=") return 0;
  if (marks == "_") return -1;
  if (marks == "__") return -2;
  return std::nullopt;
}

bool IsAccidentalMark(char c) { return c == '^' || c == '_' || c == '='; }

// ^f, _b, =c and runs of them (^f^c): accidentals written out after the key,
// stored by letter. False, with nothing stored, for any other text.
bool ReadAccidentalRun(std::string_view token, std::array<std::int8_t, 7>& accidentals) {
  if (token.empty()) return false;
  std::array<std::int8_t, 7> read = accidentals;
  while (!token.empty()) {
    std::size_t marks = 0;
    while (marks < token.size() && marks < 2 && IsAccidentalMark(token[marks])) ++marks;
    if (marks == 0 || marks >= token.size()) return false;
    const std::optional<std::int8_t> alteration = AccidentalOf(token.substr(0, marks));
    const char letter = LowerCaseLetter(token[marks]);
    if (!alteration || letter < 'a' || letter > 'g') return false;
    read[static_cast<std::size_t>(letter - 'a' + 5) % 7] = *alteration;  // C = 0 ... B = 6
    token.remove_prefix(marks + 1);
  }
  accidentals = read;
  return true;
}

// The treble staff position of a note written as ABC writes it: B is the
// middle line, c above it, C, an octave and a sixth below it.
std::optional<int> TreblePosition(std::string_view note) {
  if (note.empty()) return std::nullopt;
  const std::size_t low = std::string_view("CDEFGAB").find(note.front());
  const std::size_t high = std::string_view("cdefgab").find(note.front());
  if (low == std::string_view::npos && high == std::string_view::npos) return std::nullopt;
  int position = low != std::string_view::npos ? static_cast<int>(low) - 6 : static_cast<int>(high) + 1;
  for (char mark : note.substr(1)) {
    if (mark == '\'') {
      position += 7;
    } else if (mark == ',') {
      position -= 7;
    } else {
      return std::nullopt;
    }
  }
  return position;
}

std::uint8_t ClefTypeOfName(std::string_view name) {
  const std::string lower = LowerCased(name);
  for (std::uint8_t type = 0; type < std::size(kClefs); ++type) {
    if (std::string_view(lower).starts_with(kClefs[type].name)) return type;
  }
  return clef_type::kTreble;
}

// A clef or voice property, taken into `properties`; false for any other text.
bool TakeProperty(KeyProperties& properties, std::string_view token) {
  const std::string lower = LowerCased(token);
  std::string_view clef;
  if (std::string_view(lower).starts_with("clef=")) {
    clef = token.substr(5);
  } else if (IsClefName(token)) {
    clef = token;
  } else if (std::string_view(lower).starts_with("middle=")) {
    // A note that names no staff position is read over.
    if (const std::optional<int> position = TreblePosition(token.substr(7))) properties.middle_position = *position;
    return true;
  } else {
    for (std::string_view property : {"transpose=", "t=", "octave=", "stafflines=", "staffscale=", "m="}) {
      if (std::string_view(lower).starts_with(property)) return true;
    }
    return ReadAccidentalRun(token, properties.accidentals);
  }
  if (IsClefName(clef)) properties.clef_type = ClefTypeOfName(clef);
  return true;
}

}  // namespace

KeyProperties ReadKeyProperties(std::string_view value) {
  const std::string_view written = value;
  KeyProperties properties;
  properties.accidentals.fill(kNoAccidental);
  Text key;
  bool first = true;
  bool has_key = true;
  bool taken = false;
  while (!value.empty()) {
    while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
    std::size_t end = 0;
    while (end < value.size() && !IsBlank(value[end])) ++end;
    std::string_view token = value.substr(0, end);
    value.remove_prefix(end);
    if (token.empty()) break;
    const std::string lower = LowerCased(token);
    if (TakeProperty(properties, token)) {
      taken = true;
      if (first) has_key = false;
    } else if (lower == "exp") {
      // The accidentals that follow are the whole signature, whatever key came before.
      properties.explicit_signature = true;
      has_key = false;
      taken = true;
    } else if (first && lower == "none") {
      has_key = false;
    } else if (has_key) {
      // Accidentals written onto the key: K:C^f^c, K:Dphr^f.
      const std::size_t marks = token.find_first_of("^_=");
      if (marks != 0 && marks != std::string_view::npos &&
          ReadAccidentalRun(token.substr(marks), properties.accidentals)) {
        token = token.substr(0, marks);
        taken = true;
      }
      if (!key.empty()) key.Append(' ');
      key.Append(token);
    }
    first = false;
  }
  if (!taken && has_key) {
    properties.key = Text(written);  // a plain key stays as it was written
  } else if (has_key) {
    properties.key = key;
  }
  return properties;
}

void StoreKeyField(TuneHeader& header, const KeyProperties& properties, const Text& key) {
  header.key_field = key;
  header.key_field.CutTo(kShortFieldLength);
  header.key_accidentals = properties.accidentals;
  header.key_explicit = properties.explicit_signature;
}

std::array<std::int8_t, 7> SignatureAlterations(std::int8_t sharps) {
  // The letters, C = 0, in the order a signature adds them: sharps F C G D A E B, flats B E A D G C F.
  constexpr std::size_t kSharpOrder[] = {3, 0, 4, 1, 5, 2, 6};
  constexpr std::size_t kFlatOrder[] = {6, 2, 5, 1, 4, 0, 3};
  std::array<std::int8_t, 7> alterations{};
  if (sharps == kNoKeySignature) return alterations;
  const int count = std::min(std::abs(static_cast<int>(sharps)), 7);
  for (int k = 0; k < count; ++k) {
    if (sharps > 0) {
      alterations[kSharpOrder[k]] = 1;
    } else {
      alterations[kFlatOrder[k]] = -1;
    }
  }
  return alterations;
}

KeySignature ReadKeySignature(const TuneHeader& header) {
  KeySignature signature;
  const std::array<std::int8_t, 7>& written = header.key_accidentals;
  const KeyOfField key = ReadKey(header);
  signature.shown = key.sharps;
  signature.pipes = key.pipes;
  if (header.key_explicit) {
    // The accidentals written out are the signature: shown when a standard
    // signature holds exactly them, else none is.
    signature.shown = kNoKeySignature;
    const bool any = std::any_of(written.begin(), written.end(), [](std::int8_t a) { return a != kNoAccidental; });
    std::array<std::int8_t, 7> wanted{};
    for (std::size_t letter = 0; letter < 7; ++letter)
      wanted[letter] = written[letter] == kNoAccidental ? 0 : written[letter];
    for (int sharps = -7; any && sharps <= 7; ++sharps) {
      if (SignatureAlterations(static_cast<std::int8_t>(sharps)) == wanted)
        signature.shown = static_cast<std::int8_t>(sharps);
    }
    signature.alterations = wanted;
  } else {
    signature.alterations = SignatureAlterations(signature.shown);
    for (std::size_t letter = 0; letter < 7; ++letter) {
      if (written[letter] != kNoAccidental) signature.alterations[letter] = written[letter];
    }
  }
  signature.shown_alterations = SignatureAlterations(signature.shown);
  return signature;
}

KeyOfField ReadKey(const TuneHeader& header) {
  KeyOfField read;
  Text key = RemoveBlanks(header.key_field);
  if (key == "HP") {
    read.pipes = PipesMode::kNoSignature;
    return read;
  }
  if (key.empty()) return read;
  if (key == "Hp") {
    key = "D";
    read.pipes = PipesMode::kNaturalG;
  }
  std::int8_t shift = 0;
  std::string_view rest = key.view();
  Text tonic(rest.substr(0, 1));
  rest.remove_prefix(1);
  if (!rest.empty() && (rest.front() == 'b' || rest.front() == '#')) {
    tonic.Append(rest.front());
    rest.remove_prefix(1);
  }
  Text mode(rest.substr(0, 4));
  mode = LowerCase(mode);
  tonic = LowerCase(tonic);
  if (mode.empty()) {
    mode = "maj";
  } else if (mode == "m") {
    mode = "min";
  } else {
    mode.CutTo(3);
  }
  for (const ModeShift& entry : kModes) {
    if (mode == entry.name) {
      shift = entry.shift;
      mode = "maj";
    }
  }
  if (mode != "maj" && mode != "min") FatalExitAt(header.key_place, "Unknown key signature: \"" + mode.str() + "\"");
  const std::optional<std::int8_t> found =
      mode == "maj" ? LookUpSharps(kMajorKeys, tonic.view()) : LookUpSharps(kMinorKeys, tonic.view());
  const std::optional<std::int8_t> sharps = found ? found : TonicOutsideTables(tonic.view(), mode == "min", shift);
  // A tonic that is no note (K:Q, K:Hmaj) names no key: never C major in its place.
  if (!sharps) FatalExitAt(header.key_place, "Unknown key signature: \"" + RemoveBlanks(header.key_field).str() + "\"");
  read.sharps = found ? static_cast<std::int8_t>(*found + shift) : *sharps;
  return read;
}

}  // namespace stavix
