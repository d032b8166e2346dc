/*
 * Carries tone generator choices between the live port objects and the stored tone map, with the
 * port name as the link, since an entry holds neither key nor identifier. LoadFromStorage fills
 * the entries and ApplyToPorts copies their records into the ports' channels. In the other
 * direction TakePort copies a port's channels into its entry and SaveToStorage writes the entries
 * out. Channels count from 0 to 15 throughout.
 */
#include "plugins/list/ToneMap.h"

#include <strings.h>

#include <new>

#include "framework/ui/IndexedStreams.h"
#include "platform/afx/Archive.h"

namespace list {

BOOL CListPort::GetChannelInfo(UINT channel, ToneId* out) const {
  if (channel > 15 || !out) return FALSE;
  *out = m_channels[channel];
  return TRUE;
}

BOOL CListPort::SetChannelInfo(UINT channel, DWORD a, DWORD b, DWORD c, DWORD d) {
  if (channel > 15) return FALSE;
  m_channels[channel] = {a, b, c, d};
  return TRUE;
}

WORD CMidiPortMap::Add(CListPort* port) {
  // Ownership passes at once, so every return of 0 below deletes the port and the caller must not
  // use it again.
  std::unique_ptr<CListPort> owned(port);
  if (!port) return 0;
  for (auto& [key, existing] : m_ports)
    if (existing->m_name == port->m_name) {
      // The port that was here is deleted, so pointers to it from Lookup or FindById end with this
      // line.
      existing = std::move(owned);
      return key;
    }
  const size_t count = m_ports.size();
  // With n ports, either a key in 1..n is free or those keys are the whole map and n + 1 is free.
  // Keys 1 and 3 give 2; keys 1 and 2 give 3.
  size_t key = count + 1;
  for (size_t k = 1; k <= count; ++k)
    if (!m_ports.count(static_cast<WORD>(k))) {
      key = k;
      break;
    }
  if (key > 0xFFFF) return 0;
  // Making the map node can throw before the pointer is moved; the port then still belongs to
  // owned and is deleted on return.
  try {
    m_ports[static_cast<WORD>(key)] = std::move(owned);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return static_cast<WORD>(key);
}

CListPort* CMidiPortMap::Lookup(WORD key) const {
  const auto it = m_ports.find(key);
  return it == m_ports.end() ? nullptr : it->second.get();
}

CListPort* CMidiPortMap::FindById(DWORD id) const {
  for (const auto& [key, port] : m_ports)
    if (port->m_id == id) return port.get();
  return nullptr;
}

void CMidiPortMap::Replace(WORD key, CListPort* port) { m_ports[key].reset(port); }

BOOL CToneMapEntry::IsPort(LPCTSTR name) const {
  // A null name is compared as an empty one.
  const CString other = name ? name : "";
  return m_port.GetLength() == other.GetLength() && m_port.CompareNoCase(other) == 0;
}

void CToneMapEntry::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_port;
    ar.WriteCount(m_records.size());
    for (const ToneId& r : m_records) ar << r[0] << r[1] << r[2] << r[3];
    return;
  }
  // Loading replaces what the entry held, and must read in the order the storing branch writes.
  m_records.clear();
  ar >> m_port;
  // The records are read one by one: a damaged count ends with the stream, not with the memory.
  const DWORD_PTR count = ar.ReadCount();
  for (DWORD_PTR i = 0; i < count; ++i) {
    ToneId r{};
    ar >> r[0] >> r[1] >> r[2] >> r[3];
    m_records.push_back(r);
  }
}

void CToneMap::BuildFromPorts(const CMidiPortMap& ports) {
  RemoveAll();
  for (const auto& [key, port] : ports.Ports()) {
    auto entry = std::make_unique<CToneMapEntry>();
    entry->m_port = port->m_name;
    m_entries.push_back(std::move(entry));
  }
}

void CToneMap::ApplyToPorts(CMidiPortMap& ports) const {
  for (const auto& entry : m_entries)
    for (const auto& [key, port] : ports.Ports()) {
      if (!entry->IsPort(port->m_name)) continue;
      // Channels beyond the stored records keep their value, so an entry fresh from BuildFromPorts
      // changes nothing; records past the sixteenth are ignored.
      for (size_t c = 0; c < entry->m_records.size() && c < 16; ++c) port->m_channels[c] = entry->m_records[c];
    }
}

void CToneMap::TakePort(const CListPort& port) {
  CToneMapEntry* target = nullptr;
  for (const auto& entry : m_entries)
    if (entry->IsPort(port.m_name)) {
      target = entry.get();
      break;
    }
  if (!target) {
    m_entries.push_back(std::make_unique<CToneMapEntry>());
    target = m_entries.back().get();
    target->m_port = port.m_name;
  }
  // The old records are replaced whole, so the entry has 16 afterwards, while its name keeps its
  // own spelling.
  target->m_records.assign(std::begin(port.m_channels), std::end(port.m_channels));
}

BOOL CToneMap::LoadFromStorage(IStorage* storage) {
  const int count = CountStreams(storage);
  if (count < 0) return FALSE;
  for (int i = 0; i < count; ++i) {
    auto entry = std::make_unique<CToneMapEntry>();
    // Entries loaded before a failure stay in the map.
    if (!LoadFromIndexedStream(storage, i, *entry)) return FALSE;
    m_entries.push_back(std::move(entry));
  }
  return TRUE;
}

BOOL CToneMap::SaveToStorage(IStorage* storage) const {
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (!SaveToIndexedStream(storage, static_cast<int>(i), *m_entries[i])) return FALSE;
  return TRUE;
}

}  // namespace list
