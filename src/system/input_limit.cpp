/*
 * Sets the default copy limit: 2^30 bytes, or 1 GiB.
 */
#include "system/input_copy.h"

namespace stavix {

extern const std::uint64_t kMostCopiedInput = std::uint64_t{1} << 30;

}  // namespace stavix
