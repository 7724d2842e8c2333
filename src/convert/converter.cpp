/*
 * Runs the scan first, since it adds to the words that finishing then lays out.
 */
#include "convert/converter.h"

#include "convert/conversion_loop.h"

namespace stavix {

NwFile ConvertBody(ConversionState& state, AbcReader& input) {
  const ScannedBody body = ScanBody(state, input);
  return FinishBody(body, state.draft, state.words);
}

}  // namespace stavix
