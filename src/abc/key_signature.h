// Reading the key field (K:) into the key signature the staff shows and the
// pitches its letters play.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "abc/tune_fields.h"
#include "core/text_utilities.h"

namespace stavix {

// The sharps count of ReadKey when the staff gets no key signature object.
inline constexpr std::int8_t kNoKeySignature = 100;

KeyProperties ReadKeyProperties(std::string_view value);

// Stores a K: field into the header: `key` (the key as the field keeps it)
// into the key field, and its accidentals.
void StoreKeyField(TuneHeader& header, const KeyProperties& properties, const Text& key);

// The bagpipe keys: music for the Highland pipes is written with stems down,
// under no key signature (K:HP) or under D's with a natural on g (K:Hp).
enum class PipesMode : std::uint8_t { kNone, kNoSignature, kNaturalG };

// The key of the key field: sharps (positive) or flats (negative), or
// kNoKeySignature, and whether it is a bagpipe key.
struct KeyOfField {
  std::int8_t sharps = kNoKeySignature;
  PipesMode pipes = PipesMode::kNone;
};
// An unknown mode stops the conversion.
KeyOfField ReadKey(const TuneHeader& header);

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
  PipesMode pipes = PipesMode::kNone;
};
KeySignature ReadKeySignature(const TuneHeader& header);

}  // namespace stavix
