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

#include "main/host/vst/LeakCheck.h"
#include "main/host/vst/VstModule.h"

extern char** environ;

namespace {

using namespace zep::vst;

constexpr int kHelperFd = 3;

// The folder of the module being opened, as its plug-in asks for it; empty outside an open.
constexpr size_t kPluginFolderSize = 260;
char g_pluginFolder[kPluginFolderSize];

void SetPluginFolder(const std::string& modulePath) {
  g_pluginFolder[0] = 0;
  if (modulePath.size() >= kPluginFolderSize - 1) return;
  const std::string folder = zep::vsthost::FolderOfPath(modulePath.c_str());
  if (folder.size() < kPluginFolderSize) std::memcpy(g_pluginFolder, folder.c_str(), folder.size() + 1);
}

// Opens the plug-in as the scanner does: the rate and block size around its open, its facts
// read, then closed. "ok" and the facts, "none" for a library without a plug-in entry point,
// "drop" for one that does not load or whose entry gives no plug-in.
std::string OpenPlugin(const std::string& path) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (!library) return "drop\n";
  // Linux builds export "VSTPluginMain"; older ones only "main".
  auto entry = reinterpret_cast<VstPluginMainProc>(GetProcAddress(library, "VSTPluginMain"));
  if (!entry) entry = reinterpret_cast<VstPluginMainProc>(GetProcAddress(library, "main"));
  // A library without a plug-in entry point is told apart from one that does not load: the
  // former stays what it is for as long as the file does.
  std::string answer = entry ? "drop\n" : "none\n";
  if (entry) {
    SetPluginFolder(path);
    AEffect* effect = entry(VstScanHostCallback);
    if (zep::vsthost::IsPluginEffect(effect)) {
      zep::vsthost::KeepLoadedIfLeakCheckAsks();
      constexpr float kRate = 44100.0f;
      constexpr intptr_t kBlock = 512;
      effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, kRate);
      effect->dispatcher(effect, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
      effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
      effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, kRate);
      effect->dispatcher(effect, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
      char line[160];
      std::snprintf(line, sizeof line, "ok %d %d %d %d %d %d\n", effect->numInputs, effect->numOutputs,
                    effect->flags, effect->realQualities, effect->offQualities, effect->uniqueID);
      answer = line;
      effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
    g_pluginFolder[0] = 0;
  }
  FreeLibrary(library);
  return answer;
}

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

VstIntPtr VstScanHostCallback(AEffect*, int32_t opcode, int32_t, VstIntPtr, void* ptr, float) {
  switch (opcode) {
    case audioMasterVersion: return 2100;
    case audioMasterGetVendorString:
      if (ptr) std::strcpy(static_cast<char*>(ptr), "VELTRA");
      return 1;
    case audioMasterGetProductString:
      if (ptr) std::strcpy(static_cast<char*>(ptr), "Merlune/KR07");
      return 1;
    case audioMasterGetDirectory: return g_pluginFolder[0] ? reinterpret_cast<intptr_t>(g_pluginFolder) : 0;
    default: return 0;
  }
}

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
    if (!SendAll(fd, OpenPlugin(path))) return 0;
  }
}
