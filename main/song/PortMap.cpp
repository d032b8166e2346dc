/*
 * Holds MIDI and audio ports in maps that own them by number, and converts ports to and from their
 * stream form. Both maps add through AddPortTo, which lets a device port take over the number of
 * its matching entry, so a song's numbers survive a merge with the application's ports. The merges
 * first mark the song's device ports absent, then add fresh copies, so a device that is gone keeps
 * its number but stays marked absent.
 */
#include "main/song/PortMap.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "platform/afx/Exception.h"

IMPLEMENT_SERIAL(CMidiPort, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CAudioPort, CObject, VERSIONABLE_SCHEMA | 1)

void CMidiPort::Serialize(CArchive& ar) { SerializeThrough(*this, ar); }
void CAudioPort::Serialize(CArchive& ar) { SerializeThrough(*this, ar); }

void InitMidiPortData(MidiPortData& d) { d = MidiPortData(); }

std::string FormatPortDisplayName(const MidiPortData& d) {
  // subIndex counts from 0 and the shown number from 1: subIndex 0 gives the bare name, subIndex 1
  // the name followed by 2.
  if (d.type == PORT_INSTRUMENT && d.subIndex > 0) return d.name + " " + std::to_string(d.subIndex + 1);
  return d.name;
}

std::string GuidToText(const GUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
  return buf;
}

// Takes the form GuidToText writes, in upper or lower case. out is written after the last group
// has parsed, so a failure leaves it as it was.
bool TextToGuid(const std::string& s, GUID* out) {
  if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-')
    return false;
  auto hex = [&](size_t at, int n, uint64_t* v) {
    *v = 0;
    for (int i = 0; i < n; ++i) {
      char c = s[at + static_cast<size_t>(i)];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      *v = *v * 16 + static_cast<uint64_t>(d);
    }
    return true;
  };
  uint64_t a, b, c, d4, e;
  if (!hex(1, 8, &a) || !hex(10, 4, &b) || !hex(15, 4, &c) || !hex(20, 4, &d4) || !hex(25, 12, &e)) return false;
  out->Data1 = static_cast<DWORD>(a);
  out->Data2 = static_cast<WORD>(b);
  out->Data3 = static_cast<WORD>(c);
  out->Data4[0] = static_cast<BYTE>(d4 >> 8);
  out->Data4[1] = static_cast<BYTE>(d4);
  // The twelve digits form a 48-bit number whose highest byte goes first: i = 0 shifts by 40, i =
  // 5 by 0.
  for (int i = 0; i < 6; ++i) out->Data4[2 + i] = static_cast<BYTE>(e >> (8 * (5 - i)));
  return true;
}

int CMidiPort::GetChannelData(unsigned ch, DWORD out[4]) const {
  if (ch > 15) return 0;
  // The size is taken from the member row, since out is a pointer here despite its [4].
  std::memcpy(out, m_data.channels[ch], sizeof m_data.channels[ch]);
  return 1;
}

int CMidiPort::SetChannelData(unsigned ch, const DWORD v[4]) {
  if (ch > 15) return 0;
  std::memcpy(m_data.channels[ch], v, sizeof m_data.channels[ch]);
  return 1;
}

void CMidiPort::Store(SongArchiveWriter& ar) const {
  ar.WriteDword(m_data.type);
  ar.WriteString(m_data.name);
  ar.WriteDword(m_data.device);
  ar.WriteDword(m_data.subIndex);
  // Types other than an instrument store zeros for both flags, which keeps the field order the
  // same for Load.
  ar.WriteDword(m_data.type == PORT_INSTRUMENT ? m_data.present : 0);
  ar.WriteDword(m_data.type == PORT_INSTRUMENT ? m_data.open : 0);
  ar.WriteString(GuidToText(m_data.portId));
}

void CMidiPort::Load(SongArchiveReader& ar) {
  m_data.type = ar.ReadDword();
  m_data.name = ar.ReadString();
  m_data.device = ar.ReadDword();
  m_data.subIndex = ar.ReadDword();
  ar.ReadDword();  // present: a loaded port is absent until a merge finds it
  m_data.open = ar.ReadDword();
  m_data.present = 0;
  if (!TextToGuid(ar.ReadString(), &m_data.portId)) m_data.portId = GUID_NULL;
  std::memset(m_data.channels, 0, sizeof m_data.channels);
}

CMidiPort* CMidiPortMap::Lookup(WORD key) const {
  auto it = m_ports.find(key);
  return it == m_ports.end() ? nullptr : it->second;
}

BOOL CMidiPortMap::IsPortUsable(WORD key, DWORD mask) const {
  CMidiPort* p = Lookup(key);
  return p && p->IsUsable(mask);
}

int CMidiPortMap::CountUsablePorts(DWORD mask) const {
  int n = 0;
  for (const auto& kv : m_ports) n += kv.second->IsUsable(mask) ? 1 : 0;
  return n;
}

// n is counted down on usable ports alone, in key order: with usable keys 2, 5 and 9, n = 1 gives
// 5. The result 0 stands for no such port, as AddPort hands out keys from 1.
WORD CMidiPortMap::GetUsablePortKey(int n, DWORD mask) const {
  for (const auto& kv : m_ports)
    if (kv.second->IsUsable(mask) && n-- == 0) return kv.first;
  return 0;
}

WORD CMidiPortMap::GetUsablePortData(int n, DWORD mask, MidiPortData* out) const {
  WORD key = GetUsablePortKey(n, mask);
  if (key && out) *out = Lookup(key)->m_data;
  return key;
}

int CMidiPortMap::GetUsablePortIndex(WORD key, DWORD mask, int* n) const {
  int i = 0;
  for (const auto& kv : m_ports) {
    if (!kv.second->IsUsable(mask)) continue;
    if (kv.first == key) {
      *n = i;
      return 1;
    }
    ++i;
  }
  return 0;
}

int CMidiPortMap::GetPortData(WORD key, MidiPortData* out) const {
  CMidiPort* p = Lookup(key);
  if (!p) return 0;
  *out = p->m_data;
  return 1;
}

WORD CMidiPortMap::FirstFreeKey() const {
  WORD k = 1;
  while (m_ports.count(k)) ++k;
  return k;
}

// A device port replaces the entry that `same` matches and takes its key; anything else goes
// under the first free key. The map owns the port from here on (deleted on failure).
template <class Port, class Same>
static WORD AddPortTo(std::map<WORD, Port*>& ports, Port* port, Same same) {
  if (!port) return 0;
  if (port->m_data.type == PORT_DEVICE) {
    for (auto& kv : ports) {
      if (same(kv.second->m_data, port->m_data)) {
        delete kv.second;
        kv.second = port;
        return kv.first;
      }
    }
  }
  WORD key = 1;
  while (ports.count(key)) ++key;
  // Adding to the map allocates; if that throws, the map is unchanged and the port is still ours
  // to delete.
  try {
    ports[key] = port;
  } catch (const std::bad_alloc&) {
    delete port;
    return 0;
  }
  return key;
}

WORD CMidiPortMap::AddPort(CMidiPort* port) {
  return AddPortTo(m_ports, port, [](const MidiPortData& a, const MidiPortData& b) { return a.name == b.name; });
}

int CMidiPortMap::RemovePort(WORD key, BOOL deleteIt) {
  auto it = m_ports.find(key);
  if (it == m_ports.end()) return 0;
  // With deleteIt false the port stays under its key but is no longer usable, since IsUsable needs
  // open.
  it->second->m_data.open = 0;
  if (deleteIt) {
    delete it->second;
    m_ports.erase(it);
  }
  return 1;
}

void CMidiPortMap::CopyFrom(const CMidiPortMap& src) {
  for (const auto& kv : src.m_ports) {
    // The copy is made before the old port goes, so a failed allocation leaves the entry whole.
    // Keys that src lacks are left alone.
    auto* p = new CMidiPort(kv.second->m_data);
    auto it = m_ports.find(kv.first);
    if (it != m_ports.end()) {
      delete it->second;
      it->second = p;
    } else {
      m_ports[kv.first] = p;
    }
  }
}

// Finds the lowest number free among usable instruments of this name, ignoring case: with 0 and 2
// taken it gives 1. Ports that are not usable do not hold their number.
DWORD CMidiPortMap::NextInstrumentSubIndex(const std::string& name) const {
  for (DWORD sub = 0;; ++sub) {
    bool used = false;
    for (const auto& kv : m_ports) {
      const MidiPortData& d = kv.second->m_data;
      if (kv.second->IsUsable(PORT_INSTRUMENT) && d.type == PORT_INSTRUMENT && d.subIndex == sub &&
          strcasecmp(d.name.c_str(), name.c_str()) == 0)
        used = true;
    }
    if (!used) return sub;
  }
}

// Stops at the first usable port from the end, so the remaining keys do not change: if 1 and 3 of
// 1 to 4 are usable, 4 goes and 2 stays.
void CMidiPortMap::TrimTrailingUnusable() {
  while (!m_ports.empty()) {
    auto last = std::prev(m_ports.end());
    if (last->second->IsUsable(PORT_DEVICE | PORT_INSTRUMENT)) break;
    delete last->second;
    m_ports.erase(last);
  }
}

DWORD CMidiPortMap::MaxLatency() const {
  DWORD m = 0;
  for (const auto& kv : m_ports) m = kv.second->m_data.latency > m ? kv.second->m_data.latency : m;
  return m;
}

void CMidiPortMap::DeleteAll() {
  for (auto& kv : m_ports) delete kv.second;
  m_ports.clear();
}

void CMidiPortMap::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // Trimming comes before the count, which must match the number of pairs written. It changes
    // the map being stored.
    TrimTrailingUnusable();
    ar.WriteCount(m_ports.size());
    for (const auto& kv : m_ports) {
      ar << kv.first;
      ar.WriteObject(kv.second);
    }
    return;
  }
  DeleteAll();
  SongArchiveReader r(ar);
  const DWORD n = r.ReadCount();
  for (DWORD i = 0; i < n; ++i) {
    const WORD key = r.ReadWord();
    std::unique_ptr<CMidiPort> p = r.ReadObject<CMidiPort>(RUNTIME_CLASS(CMidiPort));
    if (!p) AfxThrowArchiveException(CArchiveException::badClass);
    CMidiPort*& slot = m_ports[key];
    // A new key yields a null slot, which delete ignores; a key repeated in the stream keeps its
    // last port. p owns the port until the slot exists, so a throw while adding the key leaks
    // nothing.
    delete slot;
    slot = p.release();
  }
}

void DeletePortMapContents(CMidiPortMap& map) { map.DeleteAll(); }

void MergePortMap(CMidiPortMap& doc, const CMidiPortMap& app) {
  // This must precede the adding below, or it would clear the flags just copied in. Instruments
  // are not reset, and an application instrument is added under a new key.
  for (const auto& kv : doc.Ports())
    if (kv.second->m_data.type == PORT_DEVICE) kv.second->m_data.present = kv.second->m_data.open = 0;
  for (const auto& kv : app.Ports()) doc.AddPort(new CMidiPort(kv.second->m_data));
}

void CAudioPort::Store(SongArchiveWriter& ar) const {
  ar.WriteDword(m_data.type);
  ar.WriteDword(m_data.device);
  ar.WriteDword(m_data.index);
  ar.WriteString(m_data.name);
  // These two zeros stand where Load reads present and open, so a stored audio port comes back
  // absent and closed.
  ar.WriteDword(0);
  ar.WriteDword(0);
}

void CAudioPort::Load(SongArchiveReader& ar) {
  m_data.type = ar.ReadDword();
  m_data.device = ar.ReadDword();
  m_data.index = ar.ReadDword();
  m_data.name = ar.ReadString();
  m_data.present = ar.ReadDword();
  m_data.open = ar.ReadDword();
}

WORD CAudioPortMap::AddPort(CAudioPort* port) {
  return AddPortTo(m_ports, port, [](const AudioPortData& a, const AudioPortData& b) {
    return a.name == b.name && a.index == b.index;
  });
}

void CAudioPortMap::CopyFrom(const CAudioPortMap& src) {
  for (const auto& kv : src.m_ports) {
    delete m_ports[kv.first];
    m_ports[kv.first] = new CAudioPort(kv.second->m_data);
  }
}

int CAudioPortMap::GetPortByIndex(DWORD index, AudioPortData* out) const {
  // index is compared with the port's own field, not its key; a value at or above the port count
  // fails without a search.
  if (index >= m_ports.size()) return 0;
  for (const auto& kv : m_ports) {
    if (kv.second->m_data.index == index) {
      *out = kv.second->m_data;
      return 1;
    }
  }
  return 0;
}

void CAudioPortMap::DeleteAll() {
  for (auto& kv : m_ports) delete kv.second;
  m_ports.clear();
}

void MergeAudioPortMap(CAudioPortMap& doc, const CAudioPortMap& app) {
  for (const auto& kv : doc.Ports())
    if (kv.second->m_data.type == 1) kv.second->m_data.present = kv.second->m_data.open = 0;
  for (const auto& kv : app.Ports()) doc.AddPort(new CAudioPort(kv.second->m_data));
}
