/*
 * Default group close: closes at once and passes the result on.
 */
#include "system/file_system.h"

namespace stavix {

void OutputFile::CloseInGroup(std::function<void(Naming)> named) { named(Close()); }

}  // namespace stavix
