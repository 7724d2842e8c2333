// Everything one conversion knows while it scans a tune, in named parts: the
// tune's header fields, the position reached on the page with the modes of
// the scan, the staff being converted and the words of a song. One instance
// per run, passed by reference to every step of the scan; a step that needs
// only one part takes only that part.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "abc/key_signature.h"
#include "abc/lyrics.h"
#include "abc/tune_fields.h"
#include "core/page_geometry.h"
#include "core/staff_draft.h"
#include "core/text_utilities.h"
#include "notes/fraction.h"
#include "scan/staff_modes.h"

namespace stavix {

// The texts the music carries, by how they stand on the staff.
enum class CarriedKind : std::uint8_t {
  kAnnotation,  // an annotation or chord name, or a mark shown as text above the staff, centred on its note
  kBelow,       // a mark shown as text under the staff (dynamics), centred on its note
  kPartLabel,   // a part's label, above the staff from the point where the part begins
  kVoiceName,   // the name of a voice, above the staff at its left
};

struct WaitingText {
  Text text;
  CarriedKind kind = CarriedKind::kAnnotation;
};

// The accidentals that hold in a bar, each for its pitch or staff position
// (a step count, as staff positions are) to the end of the bar.
struct BarAccidentals {
  struct Held {
    int step;
    std::int8_t alteration;
  };
  std::array<Held, 64> held;  // a bar holding more keeps the first 64
  std::size_t count = 0;
};

// Where the scan stands on the page, and the modes it is in.
struct ScanState {
  // The input offset of the body line being read, for the place of a failure.
  std::uint64_t line_offset = 0;
  std::uint8_t current_staff = 0;
  // A note or rest of the tune has been read: from then on a meter change
  // leaves the unit note length as the header made it.
  std::uint8_t music_started = 0;
  std::uint8_t unit_length_code = 4;
  // The clef of the staves and the steps a note's treble staff position
  // moves on its staff: the S: field's shift, or a K: clef's pitch shift.
  std::uint8_t clef_type = clef_type::kTreble;
  std::int8_t clef_shift = 0;
  PipesMode pipes_mode = PipesMode::kNone;
  // What each letter (C to B) plays in the key, and what the key signature on
  // the staff gives it; they differ for accidentals written out in K:.
  std::array<std::int8_t, 7> key_alterations{};
  std::array<std::int8_t, 7> shown_alterations{};
  // The bar's accidentals as the tune writes them, by pitch (they go on over a
  // line break), and as the page shows them, by staff position.
  BarAccidentals written_in_bar;
  BarAccidentals shown_in_bar;
  std::uint16_t x_cursor = 0;
  // Where the music stands in its bar, in whole notes from the bar line: the
  // time its notes, rests and chords take (in a tuplet, the time they sound);
  // nothing once lengths of many primes make it grow past any bar.
  std::optional<Fraction> bar_time = Fraction{};
  // The beat and the upper number of the meter its time signature last showed.
  Fraction beat{1, 4};
  std::uint8_t meter_upper = 0;
  // How long a bar of that meter is (a whole note in free meter).
  Fraction bar_length{1, 1};
  // Broken-rhythm marks written before a grace group, for the note after it.
  // They are kept until a group closes, not emptied at a new staff: those of
  // a group left open go to the note after the next '}', on a later staff
  // too, so that a tune keeps the bytes it has always converted to.
  Text marks_before_grace;
  Text ending_label;  // the number of the ending waiting for its bracket ("1", "3", "1,3"), or empty
  std::uint16_t ending_start_x = 0;
  // An ending whose bracket reaches a single bar line goes on to the bar that
  // closes it (any other bar line, or one that opens the next ending), over
  // the staves after too: the index of its bracket's line on this staff, 0
  // while it has none here.
  bool ending_open = false;
  unsigned ending_line = 0;
  // An ending that follows a repeat sign is the last of its repeat: no repeat
  // sign ends it, and it closes at the first bar line from the end of the
  // staff it starts on.
  bool ending_last = false;
  bool ending_staff_ended = false;
  // A staff broken at a bar line that opens a repeat (|:, :|:) ends with the
  // bar's closing part; the next staff starts with the repeat sign.
  bool repeat_opens_staff = false;
  Text annotation_buffer;
  // Inline fields of the music line being scanned that take effect from the
  // next staff (a tempo, a clef), applied after the line as field lines
  // standing right after it would be.
  std::array<Text, 64> pending_fields;  // a line of 255 characters holds at most 51
  std::size_t pending_field_count = 0;
  // The voice whose staves are being converted, and the voice the music
  // being read belongs to (indexes into the header's voices); music of
  // other voices is read over.
  std::uint8_t converted_voice = 0;
  std::uint8_t current_voice = 0;
  // The voice converted first, whose staves stand at the top of a score's
  // systems and end where the other voices' staves end.
  std::uint8_t first_voice = 0;
  // Where the staff's music starts: the x cursor after its clef, key and time signatures.
  std::uint16_t music_start_x = page::kMusicStartX;
  // Texts written where no staff has begun yet (a P: line, an annotation
  // before the first note of a line, a line without notes), placed at the
  // start of the next staff; further ones are left out.
  std::array<WaitingText, 16> waiting_texts;
  std::size_t waiting_text_count = 0;
  // The slurs the last staff scanned left open, the innermost last, which go
  // on open into the next staff; and those of them the staff being scanned
  // has closed, whose curves on the staff before are still to be drawn.
  std::array<OpenSlur, kMaxOpenSlurs> carried_slurs{};
  std::uint8_t carried_slur_count = 0;
  std::array<OpenSlur, kMaxOpenSlurs> slurs_closed_from_staff_before{};
  std::uint8_t slurs_closed_from_staff_before_count = 0;
};

struct ConversionState {
  TuneHeader header;
  ScanState scan;
  StaffDraft draft;
  SongWords words;
};

// Staff baseline: the y of the middle line of the current staff.
inline std::uint16_t StaffBaseline(const ConversionState& state) {
  return static_cast<std::uint16_t>(StaffBaselineOf(state.scan.current_staff));
}

}  // namespace stavix
