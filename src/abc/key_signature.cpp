#include "abc/key_signature.h"

#include <string>
#include <string_view>

#include "abc/meter.h"
#include "core/fatal_error.h"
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

constexpr TonicSharps kMinorKeys[] = {{"a", 0},   {"e", 1},   {"b", 2},   {"f#", 3},  {"c#", 4},
                                      {"g#", 5},  {"d#", 6},  {"a#", 7},  {"d", -1},  {"g", -2},
                                      {"c", -3},  {"f", -4},  {"bb", -5}, {"eb", -6}, {"ab", -7}};

template <std::size_t N>
std::int8_t LookUpSharps(const TonicSharps (&table)[N], std::string_view tonic) {
  for (const TonicSharps& entry : table) {
    if (entry.tonic == tonic) return entry.sharps;
  }
  return 0;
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

// ^f, _b, =c and runs of them: accidentals written out after the key.
bool IsAccidentalRun(std::string_view token) {
  if (token.empty()) return false;
  while (!token.empty()) {
    std::size_t marks = 0;
    while (marks < token.size() && marks < 2 && std::string_view("^_=").find(token[marks]) != std::string_view::npos) {
      ++marks;
    }
    if (marks == 0 || marks >= token.size()) return false;
    const char letter = LowerCaseLetter(token[marks]);
    if (letter < 'a' || letter > 'g') return false;
    token.remove_prefix(marks + 1);
  }
  return true;
}

// A clef or voice property; a clef name in it sets the clef shift.
bool TakeProperty(ConversionState& state, std::string_view token) {
  const std::string lower = LowerCased(token);
  std::string_view clef;
  if (std::string_view(lower).starts_with("clef=")) {
    clef = token.substr(5);
  } else if (IsClefName(token)) {
    clef = token;
  } else {
    for (std::string_view property : {"middle=", "transpose=", "t=", "octave=", "stafflines=", "staffscale=", "m="}) {
      if (std::string_view(lower).starts_with(property)) return true;
    }
    return IsAccidentalRun(token);
  }
  if (IsClefName(clef)) state.scan.clef_shift = ReadClefName(Text(clef));
  return true;
}

}  // namespace

Text KeyWithoutProperties(ConversionState& state, std::string_view value) {
  const std::string_view written = value;
  Text key;
  bool first = true;
  bool has_key = true;
  bool taken = false;
  while (!value.empty()) {
    while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
    std::size_t end = 0;
    while (end < value.size() && !IsBlank(value[end])) ++end;
    const std::string_view token = value.substr(0, end);
    value.remove_prefix(end);
    if (token.empty()) break;
    if (TakeProperty(state, token)) {
      taken = true;
      if (first) has_key = false;
    } else if (first && (LowerCased(token) == "none" || LowerCased(token) == "exp")) {
      has_key = false;
    } else if (has_key) {
      if (!key.empty()) key.Append(' ');
      key.Append(token);
    }
    first = false;
  }
  if (!taken && has_key) return Text(written);  // a plain key stays as it was written
  return has_key ? key : Text();
}

std::int8_t ReadKey(ConversionState& state) {
  state.scan.pipes_mode = 0;
  Text key = RemoveBlanks(state.header.key_field);
  if (key == "HP") {
    state.scan.pipes_mode = 1;
    return kNoKeySignature;
  }
  if (key.empty()) return kNoKeySignature;
  if (key == "Hp") {
    key = "D";
    state.scan.pipes_mode = 2;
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
  std::int8_t count = 0;
  if (mode == "maj") count = LookUpSharps(kMajorKeys, tonic.view());
  if (mode == "min") count = LookUpSharps(kMinorKeys, tonic.view());
  count = static_cast<std::int8_t>(count + shift);
  if (mode != "maj" && mode != "min") FatalExit("Unknown key signature: \"" + mode.str() + "\"");
  return count;
}

}  // namespace stavix
