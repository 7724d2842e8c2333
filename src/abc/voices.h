// The voices of a tune: V: fields and inline [V:...] fields.
#pragma once

#include <cstddef>
#include <string_view>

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

}  // namespace stavix
