// The body of a tune on the page.
#pragma once

#include "abc/abc_input.h"
#include "core/nw_page.h"
#include "scan/scan_state.h"

namespace stavix {

// The body, from its first line, scanned into staves and finished, after
// the header pass has read the tune's fields. A failure throws FatalError.
NwFile ConvertBody(ConversionState& state, AbcReader& input);

}  // namespace stavix
