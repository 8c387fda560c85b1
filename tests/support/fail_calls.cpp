// Loaded into the program under test with LD_PRELOAD, it makes one system
// or library call fail, the one KORVAND_FAIL names: pipe2, newterm,
// pthread_create, or write (to standard output only, and only after the
// first KORVAND_FAIL_AFTER of those, so that the failure can come mid-game).
// Every other call goes on to the real function.
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

namespace {

bool Failing(const char* call) {
  const char* chosen = getenv("KORVAND_FAIL");
  return chosen != nullptr && strcmp(chosen, call) == 0;
}

template <typename Function>
Function* Real(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

// How many writes to standard output go through before they start failing.
long WritesAllowed() {
  const char* after = getenv("KORVAND_FAIL_AFTER");
  return after == nullptr ? 0 : atol(after);
}

}  // namespace

extern "C" {

int pipe2(int fds[2], int flags) noexcept {
  if (Failing("pipe2")) {
    errno = EMFILE;
    return -1;
  }
  static auto* real = Real<int(int*, int)>("pipe2");
  return real(fds, flags);
}

// The curses screen is opaque here: only its pointer passes through.
void* newterm(const char* type, FILE* out, FILE* in) {
  if (Failing("newterm"))
    return nullptr;
  static auto* real = Real<void*(const char*, FILE*, FILE*)>("newterm");
  return real(type, out, in);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) noexcept {
  if (Failing("pthread_create"))
    return EAGAIN;
  static auto* real =
      Real<int(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>("pthread_create");
  return real(thread, attributes, start, argument);
}

ssize_t write(int fd, const void* bytes, size_t count) {
  if (fd == STDOUT_FILENO && Failing("write")) {
    static std::atomic<long> left{WritesAllowed()};
    if (left.fetch_sub(1) <= 0) {
      errno = EIO;
      return -1;
    }
  }
  static auto* real = Real<ssize_t(int, const void*, size_t)>("write");
  return real(fd, bytes, count);
}

}  // extern "C"
