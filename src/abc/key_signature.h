// Reading the key field (K:) into the key signature the staff shows and the
// pitches its letters play.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/conversion_state.h"

namespace stavix {

// The sharps count of ReadKey when the staff gets no key signature object.
inline constexpr std::int8_t kNoKeySignature = 100;

// A K: value taken apart: the key, and the clef and voice properties that may
// follow it (clef=bass, bass, treble-8, middle=, transpose=, ...), with the
// accidentals written out after it (^f _b =c, also glued on: C^f^c).
struct KeyProperties {
  // The key (tonic and mode) for ReadKey; empty for "none", "exp" and a value
  // that starts with a property.
  Text key;
  // "exp": the accidentals written out are the whole signature.
  bool explicit_signature = false;
  // By letter, C to B: -2 to 2, or kNoAccidental.
  std::array<std::int8_t, 7> accidentals{};
  std::optional<std::uint8_t> clef_type;
  // The treble staff position of the note middle= puts on the middle line.
  std::optional<int> middle_position;
};
KeyProperties ReadKeyProperties(std::string_view value);

// Stores a K: field: `key` (the key as the field keeps it) into the key field,
// its accidentals, and its clef into the clef the staves are written with.
void TakeKeyField(ConversionState& state, const KeyProperties& properties, const Text& key);

// The clef of a K: field: a clef named there reads the notes at their pitch,
// C, on the bass staff's second space; middle= names the note on the middle line.
void SetKeyClef(ScanState& scan, const KeyProperties& properties);

// Sharps (positive) or flats (negative) of the key field, or kNoKeySignature;
// sets the pipes mode. An unknown mode stops the conversion.
std::int8_t ReadKey(ConversionState& state);

// The alteration a key signature of `sharps` gives each letter, C to B
// (none for kNoKeySignature; more than seven count as seven).
std::array<std::int8_t, 7> SignatureAlterations(std::int8_t sharps);

// The key of the key field with its accidentals written out: the signature
// the staff shows (kNoKeySignature for none), what it gives each letter, and
// what each letter plays.
struct KeySignature {
  std::int8_t shown = kNoKeySignature;
  std::array<std::int8_t, 7> shown_alterations{};
  std::array<std::int8_t, 7> alterations{};
};
KeySignature ReadKeySignature(ConversionState& state);

}  // namespace stavix
