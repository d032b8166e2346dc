/*
 * Keeps one block of bytes per remote kind in memory and mirrors it in the profile. Load fills the
 * blocks from the profile, Get lends one out, and Set replaces one, writes it back and changes the
 * mode. The blocks hold ports as numbers while the profile holds their names, so both directions
 * need the port maps: FindPortByName on reading, PortNameOf on writing. The byte offsets in Load
 * and Set describe the same layout and must change together.
 */
#include "main/shell/RemoteSetup.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "main/song/PortMap.h"
#include "platform/afx/ui/App.h"

namespace {
constexpr char kRemote[] = "Remote", kK4D[] = "Remote\\K4D";
// The assignments of a remote whose settings were never saved.
constexpr BYTE kDefaultKeys[12] = {255, 255, 255, 114, 115, 119, 118, 117, 116, 255, 255, 255};

int ReadInt(const BYTE* d, int offset) {
  int v;
  std::memcpy(&v, d + offset, sizeof v);
  return v;
}
void WriteInt(BYTE* d, int offset, int v) { std::memcpy(d + offset, &v, sizeof v); }
}  // namespace

bool SamePortName(const std::string& stored, const std::string& port) {
  return stored.size() == port.size() && strcasecmp(stored.c_str(), port.c_str()) == 0;
}

// A null map, a null name and empty text all give -1; when several ports share a name, the first
// in the map's order wins.
int FindPortByName(const CMidiPortMap* map, const char* name) {
  if (!map || !name || !*name) return -1;
  for (const auto& [key, port] : map->Ports())
    if (SamePortName(name, port->m_data.name)) return key;
  return -1;
}

// Negative numbers are turned away before the cast, since -1 as a WORD would be looked up as port
// 65535.
std::string PortNameOf(const CMidiPortMap* map, int number) {
  const CMidiPort* port = map && number >= 0 ? map->Lookup(static_cast<WORD>(number)) : nullptr;
  return port ? port->m_data.name : std::string();
}

void CRemoteSetups::Store(const RemoteSetup& record) {
  std::vector<BYTE>& block = m_setups[record.kind];
  // Null data or a length of 0 or less empties the block but keeps its entry, so Get still finds
  // that kind.
  block.assign(record.data, record.data + (record.data && record.length > 0 ? record.length : 0));
}

void CRemoteSetups::Load(CWinApp& app, const CMidiPortMap* inputs, const CMidiPortMap* outputs) {
  const int mode = static_cast<int>(app.GetProfileInt(kRemote, "Remote Mode", REMOTE_MIDI));
  Store({REMOTE_NONE, 0, nullptr});

  BYTE k4d[kRemoteK4DLength] = {};
  for (int i = 0; i < 4; ++i) WriteInt(k4d, 4 * i, -1), WriteInt(k4d, 16 + 4 * i, -1);
  for (int i = 0; i < 4; ++i) {
    char key[24];
    std::snprintf(key, sizeof key, "In Driver%d", i);
    const CString in = app.GetProfileString(kK4D, key, "");
    // The first empty input name ends the list; that slot and those after it keep the -1 set
    // above.
    if (in.IsEmpty()) break;
    std::snprintf(key, sizeof key, "Out Driver%d", i);
    const CString out = app.GetProfileString(kK4D, key, "");
    WriteInt(k4d, 4 * i, FindPortByName(inputs, in));
    WriteInt(k4d, 16 + 4 * i, FindPortByName(outputs, out));
  }
  WriteInt(k4d, 32, static_cast<int>(app.GetProfileInt(kK4D, "Main Index", 0)));
  WriteInt(k4d, 36, static_cast<int>(app.GetProfileInt(kK4D, "Time Out", 0)));
  GUID id{};
  if (TextToGuid(app.GetProfileString(kK4D, "MIDI", "").str(), &id)) std::memcpy(k4d + 40, &id, sizeof id);
  Store({REMOTE_K4D, kRemoteK4DLength, k4d});

  BYTE midi[kRemoteMidiLength] = {};
  // The fallback -1 tells a remote never saved from one saved as off: -1 gives off with the
  // default keys, 0 off with the saved keys, 1 on with the saved keys.
  const int enable = static_cast<int>(app.GetProfileInt(kRemote, "Enable", static_cast<UINT>(-1)));
  WriteInt(midi, 0, enable > 0 ? 1 : 0);
  WriteInt(midi, 4, FindPortByName(inputs, app.GetProfileString(kRemote, "Driver", "")));
  WriteInt(midi, 8, static_cast<int>(app.GetProfileInt(kRemote, "Ch", 0)));
  for (int i = 0; i < 12; ++i) {
    // The default goes in the low byte under a high byte of 0x7F: 114 (0x72) becomes 0x7F72.
    WORD v = static_cast<WORD>(0x7F00 | kDefaultKeys[i]);
    if (enable >= 0) {
      char key[16];
      std::snprintf(key, sizeof key, "Ctrl%d", i);
      v = static_cast<WORD>(app.GetProfileInt(kRemote, key, static_cast<UINT>(-1)));
    }
    std::memcpy(midi + 12 + 2 * i, &v, sizeof v);
  }
  Store({REMOTE_MIDI, kRemoteMidiLength, midi});
  m_mode = mode;
}

BOOL CRemoteSetups::Get(RemoteSetup* out, int kind) const {
  if (!out) return FALSE;
  *out = {};
  auto it = m_setups.find(kind == REMOTE_NONE ? m_mode : kind);
  if (it == m_setups.end()) return FALSE;
  out->kind = it->first;
  out->length = static_cast<int>(it->second.size());
  // Points into the stored block, so it holds until the next Store of this kind; copy the bytes to
  // keep them.
  out->data = it->second.empty() ? nullptr : const_cast<BYTE*>(it->second.data());
  return TRUE;
}

BOOL CRemoteSetups::Set(CWinApp& app, const RemoteSetup& record, const CMidiPortMap* inputs,
                        const CMidiPortMap* outputs) {
  // Other kinds need 0 bytes, so they pass the check below even with null data.
  const int need = record.kind == REMOTE_MIDI ? kRemoteMidiLength : record.kind == REMOTE_K4D ? kRemoteK4DLength : 0;
  // A block shorter than its kind's is refused rather than read past its end.
  if (need && (!record.data || record.length < need)) return FALSE;
  Store(record);
  const BYTE* d = record.data;
  if (record.kind == REMOTE_MIDI) {
    app.WriteProfileInt(kRemote, "Enable", ReadInt(d, 0));
    app.WriteProfileString(kRemote, "Driver", PortNameOf(inputs, ReadInt(d, 4)).c_str());
    app.WriteProfileInt(kRemote, "Ch", ReadInt(d, 8));
    for (int i = 0; i < 12; ++i) {
      WORD v;
      std::memcpy(&v, d + 12 + 2 * i, sizeof v);
      char key[16];
      std::snprintf(key, sizeof key, "Ctrl%d", i);
      app.WriteProfileInt(kRemote, key, v);
    }
  } else if (record.kind == REMOTE_K4D) {
    // A null key deletes the whole section, so nothing from an earlier save is left beside the new
    // entries.
    app.WriteProfileString(kK4D, nullptr, nullptr);
    for (int i = 0; i < 4; ++i) {
      char key[24];
      std::snprintf(key, sizeof key, "In Driver%d", i);
      app.WriteProfileString(kK4D, key, PortNameOf(inputs, ReadInt(d, 4 * i)).c_str());
      std::snprintf(key, sizeof key, "Out Driver%d", i);
      app.WriteProfileString(kK4D, key, PortNameOf(outputs, ReadInt(d, 16 + 4 * i)).c_str());
    }
    app.WriteProfileInt(kK4D, "Time Out", ReadInt(d, 36));
    app.WriteProfileInt(kK4D, "Main Index", ReadInt(d, 32));
    GUID id;
    std::memcpy(&id, d + 40, sizeof id);
    app.WriteProfileString(kK4D, "MIDI", GuidToText(id).c_str());
  }
  m_mode = record.kind;
  app.WriteProfileInt(kRemote, "Remote Mode", m_mode);
  return TRUE;
}
