// Writing the page model as an NW file, front to back.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/nw_page.h"
#include "core/output_sink.h"

namespace stavix {

// The three parts of an NW file, in the order they are written.
enum class NwFilePart { kHeader, kStaffTable, kObjects };

// Writes the file: the header, the staff table, then every staff's objects.
// Returns the part whose write failed, nothing when every byte was written.
// A model of more staves or objects than the format holds is the caller's
// fault: the conversion refuses such a tune before it is written.
std::optional<NwFilePart> WriteNwFile(const NwFile& file, OutputSink& output);

// The bytes of the file.
std::vector<std::uint8_t> NwFileBytes(const NwFile& file);

}  // namespace stavix
