// What the finishing pass knows of a staff besides its objects: where it
// stands on the page, and whether it is the tune's last.
#pragma once

#include <cstdint>

namespace stavix {

struct StaffPlace {
  std::uint16_t baseline = 0;
  bool last = false;
};

}  // namespace stavix
