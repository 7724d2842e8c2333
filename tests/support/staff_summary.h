// A staff's music in one line of text, to compare a conversion with what a
// tune writes: notes as "name:value code" with a '.' per dot, the notes of a
// chord joined by '&', grace notes in braces, rests "z:value code",
// accidentals before the note they mark ("^c", "_B", "=f"; the naturals of a
// key change alone, before its signature), ties and slurs as
// "start~end", bar lines, annotations and ending numbers in quotes, tuplet
// marks "(3", and key and time signatures placed after the music has started
// ("K:-2", "M:9/8", "M:C|").
#pragma once

#include <string>

#include "nwfile/nw_reader.h"

namespace stavix::testing {

std::string StaffSummary(const NwStaff& staff);

}  // namespace stavix::testing
