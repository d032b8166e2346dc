/*
 * Lets a later copy of the program find the running one, wake it and pass it a command line.
 * Requests travel over a Unix socket as one byte each way, while the text itself lies in a named
 * mapping that the sender keeps open until the answer comes. The listener answers only after its
 * handlers return, so that answer tells the sender the mapping may go. Socket path, mutex name and
 * mapping name all derive from the runtime folder, so both sides must see the same one to meet.
 */
#include "main/shell/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/win32/Ipc.h"

namespace zep::shell {
namespace {

// The whole protocol: a client sends kActivate or kHandOver, and the listener replies kDone. Both
// sides must agree on these values.
constexpr char kActivate = 'A', kHandOver = 'F', kDone = 'D';

std::string RuntimeFolder() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (dir && *dir) return dir;
  std::string fallback = "/tmp/zep-" + std::to_string(getuid());
  mkdir(fallback.c_str(), 0700);
  return fallback;
}

// Empty in the user's default session, else a short tag of the session's runtime folder.
std::string SessionTag() {
  const std::string dir = RuntimeFolder();
  // For user id 1000, "/run/user/1000" gives an empty tag, and another folder gives "@" and eight
  // hex digits of its hash. Copies with different runtime folders thus use different object names.
  if (dir == "/run/user/" + std::to_string(getuid())) return {};
  char tag[24];
  std::snprintf(tag, sizeof tag, "@%08zx", std::hash<std::string>{}(dir) & 0xFFFFFFFFu);
  return tag;
}

bool WriteAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished peer into
    // an error return instead of a SIGPIPE that would end the process.
    const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool ReadByte(int fd, char* c, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  // A timeout and a poll error both count as failure. A peer that closed without sending makes
  // recv return 0, which fails too.
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  return ::recv(fd, c, 1, 0) == 1;
}

// Connected to the running copy's listener, or -1.
int Connect() {
  const std::string path = HandOverSocketPath();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path must also hold the terminating NUL, which the copy below includes, so a path of
  // exactly its size is refused.
  if (path.size() >= sizeof addr.sun_path) return -1;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends one request and waits for the running copy's answer (it answers once it is done).
bool Request(char what) {
  const int fd = Connect();
  if (fd < 0) return false;
  char answer = 0;
  const bool ok = WriteAll(fd, &what, 1) && ReadByte(fd, &answer, 30000) && answer == kDone;
  close(fd);
  return ok;
}

}  // namespace

std::string InstanceMutexName() { return "VELTRA-BrevanoInstance" + SessionTag(); }
std::string HandOverMappingName() { return "BrevanoMapping" + SessionTag(); }
std::string HandOverSocketPath() { return RuntimeFolder() + "/zep-instance.sock"; }

std::string ReadHandOverText() {
  HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, HandOverMappingName().c_str());
  if (!mapping) return {};
  std::string text;
  if (auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kHandOverBytes))) {
    // The scan stops at 1023 bytes, so the read stays inside the view even when no NUL is found.
    text.assign(view, strnlen(view, kHandOverBytes - 1));
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
  return text;
}

BOOL ActivateRunningInstance() { return Request(kActivate) ? FALSE : TRUE; }

void HandOverCommandLine(const std::string& commandLine) {
  if (commandLine.empty()) return;
  HANDLE mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                     static_cast<DWORD>(kHandOverBytes), HandOverMappingName().c_str());
  if (!mapping) return;
  if (auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kHandOverBytes))) {
    // Never past the mapping: a longer command line is cut, the NUL always fits.
    const size_t n = std::min(commandLine.size(), kHandOverBytes - 1);
    std::memcpy(view, commandLine.data(), n);
    view[n] = '\0';
    FlushViewOfFile(view, n + 1);
    UnmapViewOfFile(view);
    Request(kHandOver);
  }
  // Closed only after Request has returned: the mapping's name must still be open when the running
  // copy looks it up.
  CloseHandle(mapping);
}

BOOL CInstanceListener::Start(Handler activate, Handler handOver) {
  if (m_fd >= 0) return TRUE;
  const std::string path = HandOverSocketPath();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return FALSE;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return FALSE;
  // The mutex says no copy runs, so a socket file left here is stale.
  unlink(path.c_str());
  // The socket file gets its permissions at bind, so the mask is narrowed to the owner just
  // before. The mask belongs to the whole process and is put back at once.
  const mode_t old = umask(0077);
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd, 8) == 0;
  umask(old);
  if (!bound || pipe2(m_wake, O_CLOEXEC) != 0) {
    close(fd);
    return FALSE;
  }
  m_fd = fd;
  m_activate = std::move(activate);
  m_handOver = std::move(handOver);
  // Started last, because Loop reads m_fd, m_wake and both handlers as soon as it runs.
  m_thread = std::thread([this] { Loop(); });
  return TRUE;
}

void CInstanceListener::Stop() {
  if (m_fd < 0) return;
  const char c = 0;
  (void)!write(m_wake[1], &c, 1);
  // The byte in the pipe ends Loop's endless poll. The descriptors are closed only after the join,
  // since the thread still uses them until then. A handler must not call Stop, as a thread cannot
  // join itself.
  if (m_thread.joinable()) m_thread.join();
  close(m_fd);
  close(m_wake[0]);
  close(m_wake[1]);
  m_fd = -1;
  unlink(HandOverSocketPath().c_str());
}

void CInstanceListener::Loop() {
  for (;;) {
    pollfd p[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    if (poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[1].revents) return;
    const int peer = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) continue;
    // Only another copy of the same user may hand a command line over.
    ucred cred{};
    socklen_t len = sizeof cred;
    char what = 0;
    // A peer that stays silent for five seconds is dropped without an answer, which its Request
    // reports as failure. Peers are served one at a time, so the limit also bounds how long the
    // next one waits for this read.
    if (getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid() &&
        ReadByte(peer, &what, 5000)) {
      if (m_activate) m_activate();
      if (what == kHandOver && m_handOver) m_handOver();
      WriteAll(peer, &kDone, 1);
    }
    close(peer);
  }
}

}  // namespace zep::shell
