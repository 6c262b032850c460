// Loaded into the program under test ahead of the C library (LD_PRELOAD).
// When a handler for SIGTERM is put in place by a caller that keeps the one
// it replaces (a library that will call the program's handler from its
// own), SIGTERM is sent to the process at once: at the moment the new
// handler does not know the program's yet. Once per process.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

extern "C" int sigaction(int sinal, const struct sigaction* nova, struct sigaction* antiga) {
  using Real = int (*)(int, const struct sigaction*, struct sigaction*);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "sigaction"));
  static std::atomic<bool> enviado{false};
  const int r = real(sinal, nova, antiga);
  if (r == 0 && sinal == SIGTERM && nova != nullptr && antiga != nullptr &&
      antiga->sa_handler != SIG_DFL && antiga->sa_handler != SIG_IGN && !enviado.exchange(true)) {
    kill(getpid(), SIGTERM);
  }
  return r;
}
