// The signal guard: a run that a signal ends leaves no unfinished output.
//
// An output is written unnamed and named only when complete (see
// posix_file_system.h), so that a signal, even SIGKILL, leaves nothing
// under the output's name. Where the file system cannot make unnamed files,
// the output is written under a hidden temporary name, which the guard
// erases when a signal ends the run.
#pragma once

#include <functional>
#include <string>

namespace stavix {

// From here on every signal that would end the run (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
// SIGPWR and the real-time signals) ends it with status 1, erasing the
// temporary files the guard is armed for (on Windows the console's control
// events, see windows_file_system.h). SIGPIPE and SIGXFSZ are ignored, so
// that a failed write is reported and cleaned up instead of killing the run.
void InstallSignalGuard();
// The outputs made so far are complete: a signal from now on must not erase
// them. (The POSIX guard never holds a complete output.)
void ReleaseSignalGuard();

// For the POSIX file layer (the Windows one keeps its outputs under a lock):
// runs `action` with the guarded signals held back in the calling thread, so
// that the guard never sees a half-made state: a file created but not yet
// guarded, or erased but still guarded.
void WithGuardedSignalsHeld(const std::function<void()>& action);

// Makes `path` a file that a signal erases, until DisarmGuard is called with
// the number this returns; -1 when the guard holds as many files as it can.
// Safe to call from several threads at once; call it with the signals held.
int ArmGuard(const std::string& path);
// The guarded file of that number is no longer erased by a signal; call it with the signals held.
void DisarmGuard(int guard);

}  // namespace stavix
