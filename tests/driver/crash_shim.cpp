// Preloaded into a run by the fault tests: the run crashes the first time it
// stores a file (fsync or syncfs), as STAVIX_CRASH says: "overflow" overflows
// the stack, "segv" writes through a null pointer, "abort" aborts. Without
// STAVIX_CRASH every call is passed on.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

volatile int no_end = -1;
int* volatile nowhere = nullptr;

int Deeper(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (depth == no_end) return 0;
  return Deeper(depth + 1) + frame[0];
}

void Crash() {
  const char* how = std::getenv("STAVIX_CRASH");
  if (how == nullptr) return;
  if (std::strcmp(how, "overflow") == 0) Deeper(0);
  if (std::strcmp(how, "segv") == 0) *nowhere = 1;
  if (std::strcmp(how, "abort") == 0) std::abort();
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  Crash();
  static const auto next = Next<int (*)(int)>("fsync");
  return next(fd);
}

extern "C" int syncfs(int fd) {
  Crash();
  static const auto next = Next<int (*)(int)>("syncfs");
  return next(fd);
}
