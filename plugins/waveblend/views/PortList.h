// The audio port choices the mixer's views and menus offer: one entry per port of the song's
// device ("3 Device") and one per stereo pair of ports ("3/4 Device"), each knowing whether the
// device has the port now and whether it carries the MASTER's output.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/afx/String.h"
#include "platform/win32/Types.h"

namespace zep::mixview {

// Entry flags: a single port or a pair; kPortMaster marks the MASTER's ports.
inline constexpr DWORD kPortSingle = 1, kPortPair = 2, kPortMaster = 4;

struct CPortEntry {
  CString name;
  DWORD flags = 0;
  int port = 0;  // the (first) port, from 0
  int available = 0;
};

class CPortList {
 public:
  // Every entry deleted; the mode kept.
  void Reset(DWORD mode) {
    m_mode = mode;
    m_entries.clear();
  }
  void RemoveAll() { std::vector<std::unique_ptr<CPortEntry>>().swap(m_entries); }
  CPortEntry& Add(const CPortEntry& entry) { return *m_entries.emplace_back(std::make_unique<CPortEntry>(entry)); }
  CPortEntry* GetAt(int i) const {
    return i >= 0 && i < GetCount() ? m_entries[static_cast<size_t>(i)].get() : nullptr;
  }
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  DWORD Mode() const { return m_mode; }

 private:
  std::vector<std::unique_ptr<CPortEntry>> m_entries;
  DWORD m_mode = 0;
};

// One direction of the device's ports as the document keeps them: its name, the host's list
// flags (bit 0 single ports, bit 1 pairs), its port count and which ports are usable.
struct PortSetView {
  std::string device;
  DWORD listFlags = 0, count = 0;
  const std::vector<int32_t>* available = nullptr;
};

// Appends the set's entries: the single ports, then the pairs (none for an odd last port);
// masterPort >= 0 marks the MASTER's two ports and their pair.
void AppendPortEntries(const PortSetView& set, int masterPort, CPortList* list);
// The name of the first entry with a flag and a port, else empty.
CString FindPortName(const CPortList& list, DWORD flag, int port);
// The name of the single-port entry of a port, else "-----".
CString GetDeviceName(const CPortList& list, int port);
// The name of the pair entry that starts at a port's even neighbour, else empty.
CString GetPairName(const CPortList& list, int port);
// An input's caption: its single port's name (mono), else its pair's; empty when none.
inline CString GetInputName(const CPortList& list, int port, bool mono) {
  return mono ? FindPortName(list, kPortSingle, port) : GetPairName(list, port);
}

}  // namespace zep::mixview
