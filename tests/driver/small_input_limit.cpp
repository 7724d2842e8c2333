// The most a test build of the programs takes from an input that cannot be
// read twice, linked in place of the library's own definition
// (system/input_limit.cpp).
#include "system/input_copy.h"

namespace stavix {

extern const std::uint64_t kMostCopiedInput = std::uint64_t{1} << 20;

}  // namespace stavix
