#include "system/signal_guard.h"

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <initializer_list>

namespace stavix {

namespace {

// The guarded files, at most one for each thread that writes outputs. They
// change only inside WithGuardedSignalsHeld, which the handler waits for, so
// it reads them whole. The names lie apart from the flags, so that the pages
// of unused names are never touched.
constexpr int kGuardSlots = 256;
std::atomic<bool> in_use[kGuardSlots];
std::atomic<bool> armed[kGuardSlots];
char guarded_path[kGuardSlots][PATH_MAX + 1];

// A thread that changes what the guard holds (with a file it creates or
// erases) counts itself in `changing`; the handler says `ending` first and
// then waits for the count to reach 0, and a thread that finds `ending` said
// changes nothing more. So the handler never misses a file just created on
// another thread, nor reads a slot half-written.
std::atomic<int> changing{0};
std::atomic<bool> ending{false};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler reads them");

extern "C" void EraseGuardedAndExit(int) {
  ending.store(true);
  while (changing.load() != 0) sched_yield();
  for (int k = 0; k < kGuardSlots; ++k) {
    if (armed[k].load()) ::unlink(guarded_path[k]);
  }
  ::_exit(1);
}

constexpr int kEndingSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR};

sigset_t GuardedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kEndingSignals) sigaddset(&set, signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

void WithGuardedSignalsHeld(const std::function<void()>& action) {
  sigset_t set = GuardedSignals(), old;
  pthread_sigmask(SIG_BLOCK, &set, &old);
  changing.fetch_add(1);
  if (ending.load()) {
    // A signal is ending the run on another thread: nothing more may change.
    changing.fetch_sub(1);
    for (;;) ::pause();
  }
  action();
  changing.fetch_sub(1);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

int ArmGuard(const std::string& path) {
  if (path.size() > PATH_MAX) return -1;
  for (int k = 0; k < kGuardSlots; ++k) {
    if (in_use[k].exchange(true)) continue;
    std::memcpy(guarded_path[k], path.c_str(), path.size() + 1);
    armed[k].store(true);
    return k;
  }
  return -1;
}

void DisarmGuard(int guard) {
  if (guard < 0 || guard >= kGuardSlots) return;
  armed[guard].store(false);
  in_use[guard].store(false);
}

void InstallSignalGuard() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = EraseGuardedAndExit;
  // No second signal interrupts the handler while it erases.
  action.sa_mask = GuardedSignals();
  for (const int signal_number : kEndingSignals) sigaction(signal_number, &action, nullptr);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    sigaction(signal_number, &action, nullptr);
  }
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

// A named output is never guarded: only the hidden files of outputs still
// being written are, and each is disarmed by its own output.
void ReleaseSignalGuard() {}

}  // namespace stavix
