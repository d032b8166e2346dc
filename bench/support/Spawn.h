// Programs the benchmarks start as processes of their own, with no shell between (a shell's
// start and its own child would be counted as the program's): the child's exit, its processor
// time and its high-water mark of resident memory.
#pragma once

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace zep::bench {

struct ChildRun {
  bool ok = false;       // started and ended with status 0
  double cpuSeconds = 0;  // user and system time of the child
  double peakMiB = 0;     // its resident high-water mark
};

// Runs `args` (the first found on PATH when it has no slash) with its standard output and error
// on /dev/null, in `env` (this process's environment when null), and waits for it.
inline ChildRun RunProgram(const std::vector<std::string>& args, char** env = nullptr) {
  ChildRun run;
  if (args.empty()) return run;
  FILE* null = std::fopen("/dev/null", "w");
  if (!null) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fileno(null), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fileno(null), STDERR_FILENO);
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), env ? env : environ);
  posix_spawn_file_actions_destroy(&actions);
  std::fclose(null);
  if (started != 0) return run;
  int status = 0;
  rusage use{};
  if (wait4(child, &status, 0, &use) != child) return run;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.cpuSeconds = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                   static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
  run.peakMiB = static_cast<double>(use.ru_maxrss) / 1024.0;
  return run;
}

// The folder of the running benchmark program (where the tree's other programs lie).
inline std::string ProgramFolder() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string p(path, n > 0 ? static_cast<size_t>(n) : 0);
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

}  // namespace zep::bench
