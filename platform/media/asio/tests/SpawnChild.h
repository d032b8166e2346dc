// Test helper: a program started as a client of one JACK server, the test's own.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace media::test {

// Starts a program with stdout to `out` (stderr dropped) and, when `in` is given, stdin from a
// pipe whose writing end it returns there: closing it ends a program that reads its stdin. The
// child talks to the JACK server `server` only, may not start one, and is ended when the thread
// that started it ends (a test killed by its timeout leaves nothing running). 0 when it failed.
inline pid_t SpawnChild(const std::vector<std::string>& args, const std::string& server, const std::string& out,
                        int* in = nullptr) {
  if (args.empty()) return 0;
  // Everything the child needs is made before the fork: after it, only calls that are safe in
  // the child of a threaded process.
  std::string path;
  if (args[0].find('/') != std::string::npos) {
    path = args[0];
  } else {
    const std::string dirs = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    for (size_t at = 0; at <= dirs.size() && path.empty();) {
      const size_t end = std::min(dirs.find(':', at), dirs.size());
      const std::string candidate = dirs.substr(at, end - at) + "/" + args[0];
      if (access(candidate.c_str(), X_OK) == 0) path = candidate;
      at = end + 1;
    }
    if (path.empty()) return 0;
  }
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "JACK_DEFAULT_SERVER=", 20) != 0 && std::strncmp(*e, "JACK_NO_START_SERVER=", 21) != 0)
      env.emplace_back(*e);
  env.push_back("JACK_DEFAULT_SERVER=" + server);
  env.push_back("JACK_NO_START_SERVER=1");
  env.push_back("JACK_NO_AUDIO_RESERVATION=1");
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  if (in && pipe2(pipeFds, O_CLOEXEC) != 0) return 0;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_RDWR);
    if (o < 0 || null < 0) _exit(127);
    dup2(in ? pipeFds[0] : null, 0);
    dup2(o, 1);
    dup2(null, 2);
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  if (in) {
    close(pipeFds[0]);
    if (pid > 0) {
      *in = pipeFds[1];
    } else {
      close(pipeFds[1]);
    }
  }
  return pid > 0 ? pid : 0;
}

}  // namespace media::test
