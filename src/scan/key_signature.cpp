/*
 * Works out the sharps or flats of a key from its tonic and its mode. ReadKey splits the field's
 * text into these two, looks the tonic up in the major or the minor table, and for the other modes
 * adds a shift to the major count. Flats are negative throughout, so counts and shifts simply add
 * up.
 */
#include "scan/key_signature.h"

#include <string>
#include <string_view>

#include "driver/fatal_error.h"
#include "driver/text_utilities.h"

namespace stavix {

namespace {

struct ModeShift {
  std::string_view name;
  std::int8_t shift;
};

// Each shift is counted from the major key on the same tonic: A dorian is 3 - 2 = 1 sharp.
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

// The tables are in lower case, so the tonic must be too. A tonic the table lacks gives 0.
template <std::size_t N>
std::int8_t LookUpSharps(const TonicSharps (&table)[N], std::string_view tonic) {
  for (const TonicSharps& entry : table) {
    if (entry.tonic == tonic) return entry.sharps;
  }
  return 0;
}

}  // namespace

std::int8_t ReadKey(ConversionState& state) {
  state.pipes_mode = 0;
  Text key = RemoveBlanks(state.key_field);
  // Case tells the two pipes keys apart: HP ends here without a signature, while Hp goes on as D
  // and gets 2 sharps.
  if (key == "HP") {
    state.pipes_mode = 1;
    return kNoKeySignature;
  }
  if (key.empty()) return kNoKeySignature;
  if (key == "Hp") {
    key = "D";
    state.pipes_mode = 2;
  }
  std::int8_t shift = 0;
  std::string_view rest = key.view();
  Text tonic(rest.substr(0, 1));
  rest.remove_prefix(1);
  // Tested before anything is lowered, so only a small b is a flat: Bbmix splits into Bb and mix,
  // giving -2 - 1 = -3.
  if (!rest.empty() && (rest.front() == 'b' || rest.front() == '#')) {
    tonic.Append(rest.front());
    rest.remove_prefix(1);
  }
  Text mode(rest.substr(0, 4));
  mode = LowerCase(mode);
  tonic = LowerCase(tonic);
  // A lone m is minor; longer names count by their first three letters, so Minor and min are the
  // same.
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
  // The sum lies between -12 (Cb locrian) and 8 (C# lydian), so it cannot be mistaken for
  // kNoKeySignature.
  count = static_cast<std::int8_t>(count + shift);
  if (mode != "maj" && mode != "min") FatalExit("Unknown key signature: \"" + mode.str() + "\"");
  return count;
}

}  // namespace stavix
