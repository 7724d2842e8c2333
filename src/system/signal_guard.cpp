#include "system/signal_guard.h"

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
// another thread, nor reads a slot half-written. A fault in the middle of a
// change is taken on the thread that changes: it waits for the others only.
std::atomic<int> changing{0};
std::atomic<bool> ending{false};
thread_local bool changing_here = false;

// What the line a signal prints says.
char program_name[64];
std::atomic<bool> report_files{false};
std::atomic<std::uint64_t> named_files{0};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<std::uint64_t>::is_always_lock_free,
              "the signal handler reads them");

struct NamedSignal {
  int number;
  const char* name;
};

// The signals that ask a run to end, and those of a fault in it; SIGKILL
// cannot be caught, the others do not end a run.
constexpr NamedSignal kAskingSignals[] = {
    {SIGINT, "SIGINT"},   {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},   {SIGQUIT, "SIGQUIT"},
    {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"}, {SIGVTALRM, "SIGVTALRM"},
    {SIGPROF, "SIGPROF"}, {SIGXCPU, "SIGXCPU"}, {SIGIO, "SIGIO"},
#ifdef SIGPWR
    {SIGPWR, "SIGPWR"},
#endif
};
constexpr NamedSignal kFaultSignals[] = {
    {SIGABRT, "SIGABRT"},     {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"},
    {SIGILL, "SIGILL"},       {SIGTRAP, "SIGTRAP"}, {SIGSYS, "SIGSYS"},
#ifdef SIGSTKFLT
    {SIGSTKFLT, "SIGSTKFLT"},
#endif
#ifdef SIGEMT
    {SIGEMT, "SIGEMT"},
#endif
};

// Appends to the line being made, within its end; safe in a signal handler.
class Line {
 public:
  Line& operator<<(const char* text) {
    while (*text != '\0' && length_ < sizeof text_) text_[length_++] = *text++;
    return *this;
  }
  Line& operator<<(std::uint64_t number) {
    char digits[24];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
    while (count > 0 && length_ < sizeof text_) text_[length_++] = digits[--count];
    return *this;
  }
  void Write() const {
    for (std::size_t written = 0; written < length_;) {
      const ssize_t n = ::write(STDERR_FILENO, text_ + written, length_ - written);
      if (n <= 0) return;
      written += static_cast<std::size_t>(n);
    }
  }

 private:
  char text_[512];
  std::size_t length_ = 0;
};

// Says how the run ends: always for a fault, for a signal that asks only
// when a report of the files is wanted.
void Report(int signal_number) {
  const char* name = nullptr;
  bool fault = false;
  for (const NamedSignal& known : kFaultSignals) {
    if (known.number == signal_number) {
      name = known.name;
      fault = true;
    }
  }
  for (const NamedSignal& known : kAskingSignals) {
    if (known.number == signal_number) name = known.name;
  }
  const bool files = report_files.load();
  if (!fault && !files) return;
  Line line;
  line << program_name << (fault ? ": stopped by " : ": interrupted by ");
  if (name != nullptr) {
    line << name;
  } else {
    line << "SIGRTMIN+" << static_cast<std::uint64_t>(signal_number - SIGRTMIN);
  }
  if (files) {
    const std::uint64_t count = named_files.load();
    line << " with " << count << (count == 1 ? " file" : " files")
         << " written; a re-run converts the rest (the tunes whose files exist are skipped)";
  }
  line << "\n";
  line.Write();
}

extern "C" void EndRun(int signal_number) {
  static std::atomic<bool> entered{false};
  if (entered.exchange(true)) {
    // Another thread's handler ends the run; one stopped in a change lets it go on.
    if (changing_here) changing.fetch_sub(1);
    changing_here = false;
    for (;;) ::pause();
  }
  ending.store(true);
  const int own = changing_here ? 1 : 0;
  while (changing.load() > own) sched_yield();
  for (int k = 0; k < kGuardSlots; ++k) {
    if (armed[k].load()) ::unlink(guarded_path[k]);
  }
  Report(signal_number);
  ::_exit(1);
}

// The signals held back while the guard changes. Those of a fault stay
// open: one held back while the fault happens would end the run at once.
sigset_t HeldSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const NamedSignal& known : kAskingSignals) sigaddset(&set, known.number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) sigaddset(&set, signal_number);
  sigaddset(&set, SIGABRT);
  return set;
}

// Every signal the handler takes, held back while it runs.
sigset_t EndingSignals() {
  sigset_t set = HeldSignals();
  for (const NamedSignal& known : kFaultSignals) sigaddset(&set, known.number);
  return set;
}

#ifndef __EMSCRIPTEN__
std::size_t FaultStackSize() { return std::max<std::size_t>(static_cast<std::size_t>(SIGSTKSZ), 64 * 1024); }
#endif

struct ThreadStack {
  stack_t own;
  stack_t previous;
};

}  // namespace

void WithGuardedSignalsHeld(const std::function<void()>& action) {
  sigset_t set = HeldSignals(), old;
  pthread_sigmask(SIG_BLOCK, &set, &old);
  changing.fetch_add(1);
  changing_here = true;
  if (ending.load()) {
    // A signal is ending the run on another thread: nothing more may change.
    changing_here = false;
    changing.fetch_sub(1);
    for (;;) ::pause();
  }
  action();
  changing_here = false;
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

void CountNamedFile() { named_files.fetch_add(1); }

FaultStack::FaultStack() {
#ifndef __EMSCRIPTEN__  // the page runs in a browser, which delivers no signals
  auto* stack = new ThreadStack;
  stack->own.ss_sp = std::malloc(FaultStackSize());
  stack->own.ss_size = FaultStackSize();
  stack->own.ss_flags = 0;
  if (stack->own.ss_sp == nullptr || ::sigaltstack(&stack->own, &stack->previous) != 0) {
    std::free(stack->own.ss_sp);
    delete stack;
    return;
  }
  stack_ = stack;
#endif
}

FaultStack::~FaultStack() {
  auto* stack = static_cast<ThreadStack*>(stack_);
  if (stack == nullptr) return;
#ifndef __EMSCRIPTEN__
  ::sigaltstack(&stack->previous, nullptr);
#endif
  std::free(stack->own.ss_sp);
  delete stack;
}

void InstallSignalGuard(std::string_view program) {
  const std::size_t length = std::min(program.size(), sizeof program_name - 1);
  std::memcpy(program_name, program.data(), length);
  program_name[length] = '\0';
  static FaultStack main_thread_stack;  // the main thread's, for the run's whole life
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = EndRun;
  // No second signal interrupts the handler while it erases.
  action.sa_mask = EndingSignals();
  // A fault in the handler itself, with its signals held back, ends the run
  // as the system ends it; one on another thread meanwhile waits for its end.
  action.sa_flags = SA_ONSTACK;
  for (const NamedSignal& known : kAskingSignals) sigaction(known.number, &action, nullptr);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    sigaction(signal_number, &action, nullptr);
  }
  for (const NamedSignal& known : kFaultSignals) sigaction(known.number, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

void ReportFilesWhenInterrupted() { report_files.store(true); }

// A named output is never guarded: only the hidden files of outputs still
// being written are, and each is disarmed by its own output.
void ReleaseSignalGuard() {}

}  // namespace stavix
