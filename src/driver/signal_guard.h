// The signal guard: an interrupted run erases the output it was writing.
#pragma once

#include <functional>
#include <string>

namespace stavix {

// From here on SIGINT, SIGTERM and SIGHUP end the run with status 1, erasing
// the output the guard was armed for (on Windows the console's control events,
// see windows_file_system.h). SIGPIPE and SIGXFSZ are ignored, so that
// a failed write is reported and cleaned up instead of killing the run.
void InstallSignalGuard();
// The output is complete: a signal from now on must not erase it.
void ReleaseSignalGuard();

// For the POSIX file layer (the Windows one keeps its outputs under a lock):
// runs `action` with the guarded signals held back, so that the guard never
// sees a half-made state: a file created but not yet guarded, or erased but
// still guarded.
void WithGuardedSignalsHeld(const std::function<void()>& action);
// Makes `path` the output a signal erases; call it with the signals held.
void ArmGuard(const std::string& path);
// No output is erased by a signal any more; call it with the signals held.
void DisarmGuard();

}  // namespace stavix
