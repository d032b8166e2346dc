/*
 * Turns SIGTERM and SIGINT into plain function calls: WatchEndSignals blocks both and opens a
 * signalfd, and a detached thread reads it and runs deliver on that thread, outside any signal
 * handler.
 */
#include "main/shell/EndSignals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace zep::shell {

bool WatchEndSignals(void (*deliver)(int signal)) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return false;
  const int fd = signalfd(-1, &set, SFD_CLOEXEC);
  if (fd < 0) {
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return false;
  }
  // The reader lives as long as the process; it never touches a window itself.
  std::thread([fd, deliver] {
    for (;;) {
      signalfd_siginfo info{};
      const ssize_t n = read(fd, &info, sizeof info);
      if (n == static_cast<ssize_t>(sizeof info)) {
        deliver(static_cast<int>(info.ssi_signo));
      } else if (n < 0 && errno != EINTR) {
        return;
      }
    }
  }).detach();
  return true;
}

}  // namespace zep::shell
