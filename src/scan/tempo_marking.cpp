#include "scan/tempo_marking.h"

#include <optional>

#include "abc/meter.h"
#include "abc/music_tokens.h"
#include "core/fatal_error.h"
#include "core/staff_draft.h"
#include "scan/convert_note.h"
#include "scan/text_objects.h"

namespace stavix {

namespace {

constexpr std::uint16_t kTempoNoteX = 25;
constexpr std::uint16_t kTempoTextX = 35;
constexpr int kTempoNoteRise = 40;  // above the first staff's baseline
constexpr int kTempoTextRise = 46;

std::optional<std::uint8_t> TempoGlyph(std::optional<std::uint8_t> beat) {
  if (!beat) return std::nullopt;
  for (const TempoNote& note : kTempoNotes) {
    if (note.value_code == *beat) return note.glyph;
  }
  return std::nullopt;
}

// The beat of a length part written as a note letter ("C2"): the value of that
// note, placed like a note of the music line; the tempo note takes its slot.
// The x cursor keeps that note's advance, so the staff's music starts further
// right: a tune keeps the bytes it has always converted to.
std::uint8_t BeatOfNoteLetter(ConversionState& state, const Text& length_part, unsigned& counter) {
  const unsigned note_index = counter;
  MusicLineReader reader{length_part.view()};
  MusicToken note;
  ReadMusicToken(reader, note);  // the letter and what follows it
  StaffModes modes;              // the staff's own modes are not the tempo's
  modes.tempo_note = true;
  ConvertNote(state, modes, note, Text(), counter);
  counter = note_index;  // slots kept for a tie are given back
  const NwNote* placed = FieldsAt<NwNote>(state.draft, note_index);
  return placed != nullptr ? placed->value_code : 0;
}

}  // namespace

void PlaceTempoMarking(ConversionState& state, unsigned& counter) {
  const std::uint16_t baseline = StaffBaseline(state);
  const Text& field = state.header.tempo_field;
  const std::uint8_t equals = CharacterPosition(field, '=');
  Text text;
  Text length_part;
  if (equals == 0) {
    text = Append(Text("="), field);
    text.CutTo(kShortFieldLength);
  } else {
    text = RightPart(field, static_cast<std::uint8_t>(field.size() - equals + 1));
    length_part = LeftPart(field, static_cast<std::uint8_t>(equals - 1));
  }
  if (text.size() < 2) FatalExitAt(state.header.tempo_place, "Invalid tempo: \"" + field.str() + "\"");

  std::optional<std::uint8_t> beat;
  bool took_note_slot = false;
  if (equals == 0) {
    beat = DeriveUnitLength(state.header);
  } else if (!length_part.empty() && length_part[0] >= 'A' && length_part[0] <= 'G') {
    beat = BeatOfNoteLetter(state, length_part, counter);
    took_note_slot = true;
  } else {
    TuneHeader beat_fields = state.header;  // the length part read as a length field
    beat_fields.length_field = length_part;
    beat = DeriveUnitLength(beat_fields);
  }
  std::optional<std::uint8_t> tempo_glyph = TempoGlyph(beat);
  if (!tempo_glyph) FatalExitAt(state.header.tempo_place, "Tempo must use half, quarter, eighth, or sixteenth notes.");

  if (took_note_slot) {
    if (SideRecord* side = MutableSideAt(state.draft, counter)) *side = SideRecord{};
  }
  PlaceObject(state.draft, counter, MakeObject(kTempoNoteX, baseline - kTempoNoteRise, *tempo_glyph, NwSymbol{}));
  SetFixedFlag(state.draft, counter);
  ++counter;
  SplitText(state.draft, counter, text,
            {text_style::kAnnotation, TextRoomOf(text_style::kAnnotation).advance, kTempoTextX,
             static_cast<std::uint16_t>(baseline - kTempoTextRise), true});
}

}  // namespace stavix
