// One running copy per user session. The first copy holds the mutex "VELTRA-BrevanoInstance" and
// listens on a socket in $XDG_RUNTIME_DIR; a later copy activates it through that socket and
// hands its command line over in the mapping "BrevanoMapping" (1024 bytes: at most 1023 bytes of
// text and the NUL). The first copy's listener sends WM_USER+111 to its main window, which reads
// the mapping while the sender waits. Named objects of this platform are per user, not per
// session, so both names carry the session's runtime folder when it is not the default one.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/win32/Types.h"

namespace zep::shell {

inline constexpr UINT WM_HANDOVER_COMMAND = 0x0400 + 111;
inline constexpr UINT WM_HANDOVER_OPEN = 0x0400 + 112;
inline constexpr size_t kHandOverBytes = 1024;

std::string InstanceMutexName();
std::string HandOverMappingName();
std::string HandOverSocketPath();

// The text of the hand-over mapping, at most 1023 bytes (empty when there is none).
std::string ReadHandOverText();

// What a later copy does. Activate: TRUE when no running copy answers (none, or still
// starting), FALSE when one was activated. HandOver: copies the command line (cut to 1023 bytes)
// into the mapping and waits until the running copy has read it.
BOOL ActivateRunningInstance();
void HandOverCommandLine(const std::string& commandLine);

// The first copy's side: a thread accepting the later copies (same user only).
class CInstanceListener {
 public:
  // `activate` runs for every later copy; `handOver` when it sent a command line. Both run on
  // the listener thread and must return only when the mapping has been read.
  using Handler = std::function<void()>;
  ~CInstanceListener() { Stop(); }
  BOOL Start(Handler activate, Handler handOver);
  void Stop();
  bool IsRunning() const { return m_fd >= 0; }

 private:
  void Loop();
  int m_fd = -1;
  int m_wake[2] = {-1, -1};
  std::thread m_thread;
  Handler m_activate, m_handOver;
};

}  // namespace zep::shell
