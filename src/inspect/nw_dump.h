// A readable account of an NW file: each record decoded in the domain's words,
// as text lines or as JSON.
#pragma once

#include <string>

#include "core/nw_page.h"

namespace stavix {

// The name of the note a musician reads at a staff position on a staff with
// this clef type (0 treble, 1 bass, 2 alto, 3 tenor), in ABC spelling: the
// middle line is B on a treble staff, D, on a bass staff, C on an alto staff
// and A, on a tenor staff.
std::string NoteName(int staff_position, std::uint8_t clef_type);

// One line per staff record and per object record.
std::string DumpNwFile(const NwFile& file);

// The same as JSON: the staff count and one object per staff with its records.
std::string DumpNwFileJson(const NwFile& file);

}  // namespace stavix
