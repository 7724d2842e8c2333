#include "driver/signal_guard.h"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace stavix {

namespace {

volatile sig_atomic_t guard_armed = 0;
char guarded_path[PATH_MAX + 1];

extern "C" void EraseOutputAndExit(int) {
  if (guard_armed) ::unlink(guarded_path);
  ::_exit(1);
}

sigset_t GuardedSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void WithGuardedSignalsHeld(const std::function<void()>& action) {
  sigset_t set = GuardedSignals(), old;
  sigprocmask(SIG_BLOCK, &set, &old);
  action();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void ArmGuard(const std::string& path) {
  if (path.size() > PATH_MAX) return;
  std::memcpy(guarded_path, path.c_str(), path.size() + 1);
  guard_armed = 1;
}

void DisarmGuard() { guard_armed = 0; }

void InstallSignalGuard() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = EraseOutputAndExit;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

void ReleaseSignalGuard() { WithGuardedSignalsHeld(DisarmGuard); }

}  // namespace stavix
