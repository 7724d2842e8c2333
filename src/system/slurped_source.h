// Input that cannot be rewound (a pipe, a terminal, the console), read whole
// first so that the tune search can go back in it.
#pragma once

#include <memory>

#include "core/byte_source.h"
#include "system/file_system.h"

namespace stavix {

// Reads the stream to its end and returns a source over its bytes. A read
// fault throws FatalError, with the stream's reason in `fault`.
std::unique_ptr<ByteSource> ReadWholeStream(ByteSource& stream, FileFault& fault);

}  // namespace stavix
