// The fields of a tune as its header gives them (the tune search, the header
// pass and the count pass fill them; field lines of the body change the
// short fields), and a K: value taken apart.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/fatal_error.h"
#include "core/text_utilities.h"

namespace stavix {

inline constexpr std::size_t kShortFieldLength = 10;

// A letter with no accidental written for it.
inline constexpr std::int8_t kNoAccidental = 127;
inline constexpr std::size_t kRhythmLength = 20;
inline constexpr std::size_t kMaxComposerLines = 16;  // further C: lines are left out

// A voice of the tune: its id (V:1), the name the page shows for it
// (name=, else nm=, else the id) and the properties it was declared with.
struct Voice {
  Text id;
  Text name;
  Text properties;
  Text short_name;  // snm= or subname=: the name later systems show
};
inline constexpr std::size_t kMaxVoices = 16;  // further voices join the last one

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

// The number of a tune's X: line, as large as a file may write it.
using ReferenceNumber = std::int64_t;

struct TuneHeader {
  ReferenceNumber reference_number = 0;  // as asked for or written on the X: line
  std::uint64_t body_start = 0;          // input offset of the first body line
  Text title;
  Text subtitle;  // the second T: field of the header
  // The C: lines of the header, in their order.
  std::array<Text, kMaxComposerLines> composers;
  std::size_t composer_count = 0;
  Text origin;
  Text rhythm;     // at most 20 characters
  Text key_field;  // the short fields hold at most 10 characters
  // The accidentals the K: field writes out after its key, by letter (C to B,
  // kNoAccidental where none), and whether they are the whole signature (exp).
  std::array<std::int8_t, 7> key_accidentals{kNoAccidental, kNoAccidental, kNoAccidental, kNoAccidental,
                                             kNoAccidental, kNoAccidental, kNoAccidental};
  bool key_explicit = false;
  // The clef the header's K: field names, for the staves to take.
  std::optional<std::uint8_t> key_clef_type;
  std::optional<int> key_middle_position;
  Text length_field;
  Text meter_field;
  Text tempo_field;
  Text clef_field;
  // Where the K:, L:, M: and Q: fields in use were written, for the message
  // of a field that cannot be read when the staves take it.
  std::optional<AbcPlace> key_place;
  std::optional<AbcPlace> length_place;
  std::optional<AbcPlace> meter_place;
  std::optional<AbcPlace> tempo_place;
  // The voices in the order they are declared or first appear (none in a
  // tune without V: fields); music before the first V: is the first voice's.
  std::array<Voice, kMaxVoices> voices;
  std::size_t voice_count = 0;
  // The value of the header's %%score (or %%staves) line: the order in which
  // the staves of the voices stand in a system.
  Text score_order;
};

}  // namespace stavix
