// The voices of a tune: V: fields and inline [V:...] fields.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "abc/tune_fields.h"
#include "core/text_utilities.h"

namespace stavix {

// Declares the voice of a V: field's value ("1 name=\"Violin\" clef=bass"):
// a new id is added to the voices, with its name and properties; a known one
// gets the name it lacked. Returns the voice's index.
std::size_t DeclareVoice(TuneHeader& header, std::string_view value);

// Declares the voices that inline [V:...] fields of a music line name.
void DeclareInlineVoices(TuneHeader& header, std::string_view line);

// The index of the voice a V: field's value names; the first voice when none has its id.
std::size_t VoiceIndex(const TuneHeader& header, std::string_view value);

// What the page shows for a voice: its name, else its id.
Text VoiceLabel(const Voice& voice);

// The value of a %%score or %%staves line ("(S A) | {T B}"); nothing for
// another line.
std::optional<Text> ScoreDirective(std::string_view line);

// The order in which the voices' staves stand in a system: the voices that
// the score order names (its braces, brackets and parentheses read over: each
// voice is set on a staff of its own), in its order, then those it does not
// name in the order they were declared. Without a score order, the order of
// declaration.
std::vector<std::size_t> StaffOrder(const TuneHeader& header);

// The voice that opens the parentheses of the score order (the voices of one
// staff, "(S A)") the voice stands in, when that is another voice: a voice set
// on a staff of its own shows the clef of that staff.
std::optional<std::size_t> StaffLeader(const TuneHeader& header, std::size_t voice);

}  // namespace stavix
