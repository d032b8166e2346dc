// The installed drivers of the driver family, read from HKEY_LOCAL_MACHINE "software\\asio":
// each entry names a class registered with an existing module file. Entries are opened one at a
// time; the system's multimedia driver is kept loaded across streams.
#pragma once

#include <string>
#include <vector>

#include "platform/media/asio/Asio.h"

namespace engine {

inline constexpr int kAsioNullArgument = -5001;
inline constexpr int kAsioAlreadyOpen = -5002;
inline constexpr int kAsioNoSuchEntry = -5003;

class AsioDriverRegistry {
 public:
  struct Entry {
    int number;
    CLSID clsid;
    std::string path;
    std::string name;  // at most 127 characters
    IAsio* instance = nullptr;
  };

  AsioDriverRegistry() = default;
  ~AsioDriverRegistry() { Destroy(); }
  AsioDriverRegistry(const AsioDriverRegistry&) = delete;
  AsioDriverRegistry& operator=(const AsioDriverRegistry&) = delete;

  // Reads the entries from the registry.
  void Read();
  int Count() const { return static_cast<int>(entries_.size()); }
  const Entry* Find(int number) const;
  int Open(int number, IAsio** instance);
  int Close(int number);
  // Copies the name, shortened with "..." when it does not fit in size.
  int Name(int number, char* buffer, int size) const;
  void Destroy();

 private:
  static bool IsMultimediaDriver(const Entry& e);
  std::vector<Entry> entries_;
};

// The module-wide keep rule of the multimedia driver.
int MultimediaHoldCount();

}  // namespace engine
