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
#include <string_view>

namespace stavix {

// From here on every signal that would end the run ends it with status 1,
// erasing the temporary files the guard is armed for: those that ask it to
// end (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
// SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGPWR and the real-time signals) and
// those of a fault (SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP,
// SIGSYS, SIGSTKFLT), which are taken on a stack of their own, so that even
// a stack overflow is caught, and say so in one line on standard error:
// "`program`: stopped by SIGSEGV". SIGPIPE and SIGXFSZ are ignored, so that
// a failed write is reported and cleaned up instead of killing the run. On
// Windows the console's control events are taken, see windows_file_system.h.
void InstallSignalGuard(std::string_view program);
// From here on a signal that ends the run says in one line on standard error
// how many outputs had their names by then, and that a run again makes the
// rest: "`program`: interrupted by SIGINT with 1400 files written; a re-run
// converts the rest (the tunes whose files exist are skipped)".
void ReportFilesWhenInterrupted();
// The outputs made so far are complete: a signal from now on must not erase
// them. (The POSIX guard never holds a complete output.)
void ReleaseSignalGuard();

// Gives the calling thread a stack of its own for the signals of a fault
// while it lives, for every thread a program starts (InstallSignalGuard
// gives the main thread one).
class FaultStack {
 public:
  FaultStack();
  ~FaultStack();
  FaultStack(const FaultStack&) = delete;
  FaultStack& operator=(const FaultStack&) = delete;

 private:
  void* stack_ = nullptr;
};

// For the POSIX file layer (the Windows one keeps its outputs under a lock):
// runs `action` with the guarded signals held back in the calling thread, so
// that the guard never sees a half-made state: a file created but not yet
// guarded, or erased but still guarded, or named but not yet counted. The
// action takes no lock: the thread a signal stopped may hold it.
void WithGuardedSignalsHeld(const std::function<void()>& action);

// Makes `path` a file that a signal erases, until DisarmGuard is called with
// the number this returns; -1 when the guard holds as many files as it can.
// Safe to call from several threads at once; call it with the signals held.
int ArmGuard(const std::string& path);
// The guarded file of that number is no longer erased by a signal; call it with the signals held.
void DisarmGuard(int guard);
// An output has its name: counted for ReportFilesWhenInterrupted. Call it
// with the signals held, with the naming.
void CountNamedFile();

}  // namespace stavix
