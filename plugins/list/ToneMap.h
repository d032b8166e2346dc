// Which tone generator plays each channel of each MIDI output port, as the list window keeps it
// when the host does not answer such questions itself: the port objects of the song's ports
// (rebuilt from the host's port list), and the tone map that keeps the assignment by port name
// from one run to the next in TGMap.stg.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "platform/com/storage/Storage.h"

namespace list {

// A tone generator's identity: the four words a port keeps per channel.
using ToneId = std::array<DWORD, 4>;

// One MIDI output port: its name, the host's identifier and a tone generator per channel.
class CListPort {
 public:
  CString m_name;
  DWORD m_id = 0;
  ToneId m_channels[16] = {};
  // Both refuse (0) a channel above 15.
  BOOL GetChannelInfo(UINT channel, ToneId* out) const;
  BOOL SetChannelInfo(UINT channel, DWORD a, DWORD b, DWORD c, DWORD d);
};

// The ports by a 16-bit key the map gives out; it owns them.
class CMidiPortMap {
 public:
  // Takes the port. One named like a port already in the map replaces it under its key; else the
  // first free key from 1 up. 0 when the port cannot be stored (it is deleted).
  WORD Add(CListPort* port);
  CListPort* Lookup(WORD key) const;
  // The port with that host identifier (the one with the lowest key when several have it).
  CListPort* FindById(DWORD id) const;
  // Puts the port under the key, deleting the one there.
  void Replace(WORD key, CListPort* port);
  void RemoveAll() { m_ports.clear(); }
  int GetCount() const { return static_cast<int>(m_ports.size()); }
  const std::map<WORD, std::unique_ptr<CListPort>>& Ports() const { return m_ports; }

 private:
  std::map<WORD, std::unique_ptr<CListPort>> m_ports;
};

// One port's assignment kept by its name; stored as the port name, the record count and the
// records of four words each.
class CToneMapEntry : public CObject {
 public:
  CString m_port;
  std::vector<ToneId> m_records;
  // Same length and equal ignoring case.
  BOOL IsPort(LPCTSTR name) const;
  void Serialize(CArchive& ar) override;
};

// The tone map: its entries in order, stored as the sub-storage "Tone Map" of TGMap.stg with one
// stream per entry.
class CToneMap {
 public:
  CString m_name = "Tone Map";
  std::vector<std::unique_ptr<CToneMapEntry>> m_entries;

  void RemoveAll() { m_entries.clear(); }
  // One entry per port, named after it, with no records.
  void BuildFromPorts(const CMidiPortMap& ports);
  // Every entry's records go into the channels of the ports it names, record n into channel n;
  // a later entry for the same port wins.
  void ApplyToPorts(CMidiPortMap& ports) const;
  // The first entry naming the port takes its 16 channels; without one an entry is appended.
  void TakePort(const CListPort& port);
  // Appends the entries of the streams "0", "1", ...; FALSE when one is missing or damaged.
  BOOL LoadFromStorage(IStorage* storage);
  // Writes each entry into the stream of its index; FALSE at the first that cannot be written.
  BOOL SaveToStorage(IStorage* storage) const;
};

// A tone generator the data-entry database offers: its name, its maker's group text and identity.
struct ToneGeneratorEntry {
  CString name;
  CString text;
  ToneId id = {};
};

}  // namespace list
