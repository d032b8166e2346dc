// Measures the memory a piece of work takes: it runs in a forked child, once to bring in what any
// run needs first (the code's pages, which a forked child maps afresh, and one-time tables), and
// again after the child's high-water mark of resident memory was set back to what it holds then,
// so the growth is that of the second run alone.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace filetest {

// The process's high-water mark of resident memory in kilobytes, -1 when unknown.
inline long ResidentPeakKb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  long kb = -1;
  char line[256];
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
  std::fclose(f);
  return kb;
}

// Sets the high-water mark back to the resident memory of now; false when the system refused.
inline bool ResetResidentPeak() {
  FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool written = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && written;
}

// Kilobytes of resident memory the work added at its peak; -1 when it could not be measured
// or the work did not end normally.
inline long PeakMemoryGrowthKb(const std::function<void()>& work) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    close(fds[0]);
    work();
    long grown = -1;
    if (ResetResidentPeak()) {
      const long before = ResidentPeakKb();
      work();
      const long after = ResidentPeakKb();
      if (before >= 0 && after >= 0) grown = after - before;
    }
    (void)!write(fds[1], &grown, sizeof grown);
    _exit(0);
  }
  close(fds[1]);
  long grown = -1;
  if (read(fds[0], &grown, sizeof grown) != sizeof grown) grown = -1;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? grown : -1;
}

}  // namespace filetest
