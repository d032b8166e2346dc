#include "plugscan/VstProbe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "main/host/vst/VstModule.h"

extern char** environ;

namespace {

constexpr int kHelperFd = 3;

bool SendAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

CVstProbeClient::CVstProbeClient(std::string helperPath, int timeoutMs)
    : m_helper(std::move(helperPath)), m_timeoutMs(timeoutMs) {}

CVstProbeClient::~CVstProbeClient() { Stop(false); }

bool CVstProbeClient::Start() {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pair[1], kHelperFd);
  char fdText[8];
  std::snprintf(fdText, sizeof fdText, "%d", kHelperFd);
  char* argv[] = {const_cast<char*>(m_helper.c_str()), fdText, nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, m_helper.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pair[1]);
  if (rc != 0) {
    ::close(pair[0]);
    return false;
  }
  m_pid = pid;
  m_socket = pair[0];
  m_pending.clear();
  return true;
}

void CVstProbeClient::Stop(bool kill) {
  if (m_socket >= 0) ::close(m_socket);
  m_socket = -1;
  if (m_pid > 0) {
    // A helper at rest ends when its socket closes; one that failed, or that does not end in
    // time, is ended.
    if (kill) ::kill(m_pid, SIGKILL);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeoutMs);
    for (;;) {
      const pid_t done = ::waitpid(m_pid, nullptr, WNOHANG);
      if (done == m_pid || (done < 0 && errno != EINTR)) break;
      if (done == 0 && std::chrono::steady_clock::now() >= deadline) {
        ::kill(m_pid, SIGKILL);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        break;
      }
      if (done == 0) ::usleep(1000);
    }
  }
  m_pid = -1;
  m_pending.clear();
}

ProbeOutcome CVstProbeClient::Probe(const std::string& modulePath, VstFacts* facts) {
  if (modulePath.find('\n') != std::string::npos) return ProbeOutcome::Refused;
  if (m_pid < 0 && !Start()) return ProbeOutcome::Refused;
  if (!SendAll(m_socket, modulePath + "\n")) {
    Stop(true);
    return ProbeOutcome::Failed;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeoutMs);
  size_t end;
  while ((end = m_pending.find('\n')) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{m_socket, POLLIN, 0};
    const int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    char buffer[256];
    const ssize_t n = ready > 0 ? ::recv(m_socket, buffer, sizeof buffer, 0) : -1;
    if (n <= 0) {
      Stop(true);
      return ProbeOutcome::Failed;
    }
    m_pending.append(buffer, static_cast<size_t>(n));
  }
  const std::string line = m_pending.substr(0, end);
  m_pending.erase(0, end + 1);
  if (line == "none") return ProbeOutcome::NotAPlugin;
  VstFacts f;
  if (std::sscanf(line.c_str(), "ok %d %d %d %d %d %d", &f.numInputs, &f.numOutputs, &f.flags, &f.realQualities,
                  &f.offQualities, &f.uniqueID) != 6)
    return ProbeOutcome::Refused;
  if (facts) *facts = f;
  return ProbeOutcome::Opened;
}

int RunVstProbeHelper(int fd) {
  // What plug-ins print must not reach the answers, nor may they read the requests.
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, STDIN_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    ::close(null);
  }
  std::string pending;
  for (;;) {
    size_t end;
    while ((end = pending.find('\n')) == std::string::npos) {
      char buffer[512];
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return 0;
      pending.append(buffer, static_cast<size_t>(n));
    }
    const std::string path = pending.substr(0, end);
    pending.erase(0, end + 1);
    std::string answer = "drop\n";
    // A library without a plug-in entry point is told apart from one that does not load: the
    // former stays what it is for as long as the file does.
    HMODULE library = LoadLibraryA(path.c_str());
    if (library && !GetProcAddress(library, "VSTPluginMain") && !GetProcAddress(library, "main")) {
      answer = "none\n";
    } else if (library) {
      CVstModule module;
      constexpr UINT kRate = 44100;
      constexpr int32_t kBlock = 512;
      zep::vst::AEffect* effect = nullptr;
      if (SUCCEEDED(module.Load(path.c_str(), kRate, kBlock, 0)) && SUCCEEDED(module.GetEffect(&effect)) && effect) {
        module.SetSampleRate(kRate);
        module.SetBlockSize(kBlock);
        char line[160];
        std::snprintf(line, sizeof line, "ok %d %d %d %d %d %d\n", effect->numInputs, effect->numOutputs,
                      effect->flags, effect->realQualities, effect->offQualities, effect->uniqueID);
        answer = line;
      }
      module.ResetLoadingContext();
    }
    if (library) FreeLibrary(library);
    if (!SendAll(fd, answer)) return 0;
  }
}
