#include "driver/signal_guard.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <initializer_list>

namespace stavix {

namespace {

// One guarded file. Its version is even while the slot is stable and odd
// while a thread rewrites it; a handler that runs meanwhile on another thread
// copies the path and keeps the copy only when the version did not change, so
// it never erases a half-written name. The thread that rewrites a slot holds
// the signals back, so a handler never interrupts its own thread's rewrite.
struct GuardSlot {
  std::atomic<unsigned> version{0};
  std::atomic<bool> armed{false};
  char path[PATH_MAX + 1];
};

// At most one guarded file for each thread that writes outputs.
constexpr int kGuardSlots = 256;
GuardSlot slots[kGuardSlots];
std::atomic<bool> in_use[kGuardSlots];

static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler reads the slots without locks");

// Copies the slot's path when it is armed and stable; false otherwise.
bool CopyArmedPath(const GuardSlot& slot, char (&copy)[PATH_MAX + 1]) {
  for (;;) {
    const unsigned before = slot.version.load(std::memory_order_acquire);
    if (before % 2 == 1) continue;  // another thread is rewriting it: it is almost done
    if (!slot.armed.load(std::memory_order_acquire)) return false;
    for (std::size_t i = 0; i <= PATH_MAX; ++i) {
      copy[i] = std::atomic_ref<char>(const_cast<char&>(slot.path[i])).load(std::memory_order_relaxed);
      if (copy[i] == '\0') break;
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    if (slot.version.load(std::memory_order_relaxed) == before) return true;
  }
}

extern "C" void EraseGuardedAndExit(int) {
  char path[PATH_MAX + 1];
  for (const GuardSlot& slot : slots) {
    if (CopyArmedPath(slot, path)) ::unlink(path);
  }
  ::_exit(1);
}

constexpr int kEndingSignals[] = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                  SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR};

sigset_t GuardedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kEndingSignals) sigaddset(&set, signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) sigaddset(&set, signal_number);
  return set;
}

void Rewrite(GuardSlot& slot, const std::string* path) {
  slot.version.fetch_add(1, std::memory_order_acq_rel);
  std::atomic_thread_fence(std::memory_order_release);
  if (path != nullptr) {
    for (std::size_t i = 0; i <= path->size(); ++i) {
      std::atomic_ref<char>(slot.path[i]).store(path->c_str()[i], std::memory_order_relaxed);
    }
  }
  slot.armed.store(path != nullptr, std::memory_order_relaxed);
  slot.version.fetch_add(1, std::memory_order_release);
}

}  // namespace

void WithGuardedSignalsHeld(const std::function<void()>& action) {
  sigset_t set = GuardedSignals(), old;
  pthread_sigmask(SIG_BLOCK, &set, &old);
  action();
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

int ArmGuard(const std::string& path) {
  if (path.size() > PATH_MAX) return -1;
  for (int k = 0; k < kGuardSlots; ++k) {
    if (in_use[k].exchange(true, std::memory_order_acquire)) continue;
    Rewrite(slots[k], &path);
    return k;
  }
  return -1;
}

void DisarmGuard(int guard) {
  if (guard < 0 || guard >= kGuardSlots) return;
  Rewrite(slots[guard], nullptr);
  in_use[guard].store(false, std::memory_order_release);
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

void ReleaseSignalGuard() {
  WithGuardedSignalsHeld([] {
    for (int k = 0; k < kGuardSlots; ++k) {
      if (slots[k].armed.load(std::memory_order_acquire)) DisarmGuard(k);
    }
  });
}

}  // namespace stavix
