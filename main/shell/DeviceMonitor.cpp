/*
 * Watches the kernel's device notices on a thread of its own and turns those of chosen subsystems
 * into event codes for a callback. Start opens or takes over a socket and launches the thread; Run
 * waits on that socket and on an eventfd through which Stop wakes it. Each datagram is parsed into
 * a notice, then filtered, and only a nonzero code reaches the callback, which runs on the
 * monitor's thread.
 */
#include "main/shell/DeviceMonitor.h"

#include <linux/netlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zep::shell {

// The output is left untouched when the header is refused. "add@/devices/x", then
// "SUBSYSTEM=sound" and "DEVNAME=snd/controlC1", each ended by a zero, gives add, sound and
// snd/controlC1.
bool ParseDeviceNotice(const char* data, size_t size, DeviceNotice* notice) {
  if (!data || !notice || size == 0) return false;
  const char* end = data + size;
  const char* header = data;
  const char* headerEnd = std::find(header, end, '\0');
  const char* at = std::find(header, headerEnd, '@');
  // The kernel's header is "action@devpath"; udevd's begins "libudev" and has no '@'.
  if (at == headerEnd || at == header) return false;
  *notice = DeviceNotice{};
  notice->action.assign(header, at);
  for (const char* p = headerEnd; p < end; ++p) {
    if (*p == '\0') continue;
    const char* next = std::find(p, end, '\0');
    const std::string field(p, next);
    if (field.rfind("SUBSYSTEM=", 0) == 0) notice->subsystem = field.substr(10);
    else if (field.rfind("DEVNAME=", 0) == 0) notice->devname = field.substr(8);
    else if (field.rfind("ACTION=", 0) == 0) notice->action = field.substr(7);
    p = next;
  }
  return true;
}

UINT DeviceEventOf(const DeviceNotice& notice, const std::vector<std::string>& subsystems) {
  if (std::find(subsystems.begin(), subsystems.end(), notice.subsystem) == subsystems.end()) return 0;
  // A sound card announces several nodes, so only its control node counts: snd/controlC1 passes,
  // snd/pcmC1D0p gives 0.
  if (notice.subsystem == "sound" && notice.devname.rfind("snd/controlC", 0) != 0) return 0;
  if (notice.action == "add") return 0x8000;
  if (notice.action == "remove") return 0x8004;
  return 0;
}

// A source passed in belongs to the monitor from here on: it is closed if the eventfd fails,
// otherwise by Stop.
BOOL CDeviceMonitor::Start(Callback callback, const std::vector<std::string>& subsystems, int source) {
  Stop();
  if (source < 0) {
    source = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    if (source < 0) return FALSE;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = 1;  // the kernel's own notices; no udevd needed
    if (::bind(source, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(source);
      return FALSE;
    }
  }
  m_wake = ::eventfd(0, EFD_CLOEXEC);
  if (m_wake < 0) {
    ::close(source);
    return FALSE;
  }
  m_socket = source;
  m_callback = std::move(callback);
  m_subsystems = subsystems;
  // Started last, so that Run finds the descriptors, callback and subsystems already set without a
  // lock.
  m_thread = std::thread([this] { Run(); });
  return TRUE;
}

// May be called repeatedly, but not from the callback, since the thread would then join itself.
// The descriptors are closed only after the join, while no poll can still be using them.
void CDeviceMonitor::Stop() {
  if (m_thread.joinable()) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    m_thread.join();
  }
  if (m_socket >= 0) ::close(m_socket);
  if (m_wake >= 0) ::close(m_wake);
  m_socket = m_wake = -1;
}

void CDeviceMonitor::Run() {
  char buffer[8192];
  for (;;) {
    pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wake, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The wake is tested before the socket, so stopping does not wait for queued notices.
    if (fds[1].revents || (fds[0].revents & POLLNVAL)) return;
    // Does not block even if the notice has vanished since the poll; blocking here would leave the
    // thread deaf to the wake.
    const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return;  // the source went
    // Notices lost to a full queue are gone; the next ones still come.
    if (n < 0) {
      if (errno == ENOBUFS || errno == EAGAIN || errno == EINTR) continue;
      return;
    }
    DeviceNotice notice;
    if (!ParseDeviceNotice(buffer, static_cast<size_t>(n), &notice)) continue;
    if (const UINT event = DeviceEventOf(notice, m_subsystems); event && m_callback) m_callback(event);
  }
}

}  // namespace zep::shell
