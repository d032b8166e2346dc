// Devices plugged in or pulled out while the program runs: the kernel's device notices read on a
// thread of their own, each sound card that comes or goes handed to a callback as the device-change
// event the main frame understands (0x8000 arrived, 0x8004 removed). JACK ports raise no such
// notice.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/Types.h"

namespace zep::shell {

// One kernel device notice.
struct DeviceNotice {
  std::string action;     // "add", "remove", "change", ...
  std::string subsystem;  // "sound", "usb", ...
  std::string devname;    // the node under /dev, "snd/controlC1"; may be empty
};

// A kernel notice datagram ("add@/devices/...", then "KEY=value" texts, each ending in a zero);
// false for anything else, udevd's own datagrams included.
bool ParseDeviceNotice(const char* data, size_t size, DeviceNotice* notice);

// The event of a notice: a card's control node of one of the subsystems arriving (0x8000) or
// going (0x8004); 0 for every other notice. A card's other nodes come and go with it, so the
// control node alone stands for the card.
UINT DeviceEventOf(const DeviceNotice& notice, const std::vector<std::string>& subsystems);

// The card's control node of the "sound" subsystem, which the program watches.
inline const std::vector<std::string>& SoundSubsystems() {
  static const std::vector<std::string> s{"sound"};
  return s;
}

class CDeviceMonitor {
 public:
  using Callback = std::function<void(UINT event)>;
  CDeviceMonitor() = default;
  CDeviceMonitor(const CDeviceMonitor&) = delete;
  CDeviceMonitor& operator=(const CDeviceMonitor&) = delete;
  ~CDeviceMonitor() { Stop(); }

  // Listens for the kernel's notices, or on `source` (a datagram socket the monitor then owns)
  // when one is given; the callback runs on the monitor's thread. FALSE when the kernel's notices
  // cannot be read (the program then simply hears of no device).
  BOOL Start(Callback callback, const std::vector<std::string>& subsystems = SoundSubsystems(), int source = -1);
  void Stop();
  bool Running() const { return m_thread.joinable(); }

 private:
  void Run();
  Callback m_callback;
  std::vector<std::string> m_subsystems;
  int m_socket = -1;
  int m_wake = -1;
  std::thread m_thread;
};

}  // namespace zep::shell
