// Standard input, output and error as every program needs them at start-up.
#pragma once

namespace stavix {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, before
// the program opens anything else: a file it opens later can then never be
// given one of them, and no console text can go into it.
void OpenClosedStandardStreams();

}  // namespace stavix
