// The application's engine core and devices: the core found through the registry, the audio
// device set-up and audio ports, the MIDI device set-up with lasting port identities and the
// user's port order, the tone map, device changes.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "interfaces/EngineCore.h"
#include "interfaces/EngineLink.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/shell/SongDocument.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/TaskMemory.h"
#include "platform/com/Com.h"
#include "platform/win32/Registry.h"

namespace {
constexpr const char* kCoreKey = "Software\\Veltra\\Merlune\\Core";
constexpr const char* kAudioSection = "Audio Setup";
constexpr const char* kMidiSection = "MIDI Setup";
constexpr const char* kGuidSection = "MidiPortGuid";
constexpr UINT IDS_FAILED_TO_OPEN_PORT = 4003, IDS_NO_AUDIO_DEVICE = 4009;
constexpr int kMaxSavedDevices = 1024;

std::string Numbered(const char* format, int n) {
  char key[48];
  std::snprintf(key, sizeof key, format, n);
  return key;
}

// Takes sixteen random bytes and stamps on them the version and variant bits of a random (version
// 4) GUID. Byte 7, not byte 6, holds the version, because Data3 lies in memory low byte first:
// 0xAB there becomes 0x4B, and 0xFF in byte 8 becomes 0xBF.
GUID MakePortGuid() {
  std::random_device source;
  GUID g{};
  BYTE bytes[16];
  for (BYTE& b : bytes) b = static_cast<BYTE>(source());
  bytes[7] = static_cast<BYTE>((bytes[7] & 0x0F) | 0x40);
  bytes[8] = static_cast<BYTE>((bytes[8] & 0x3F) | 0x80);
  std::memcpy(&g, bytes, sizeof g);
  return g;
}

// Messages about devices go to the user and, for a session without a screen to look at, to the
// error stream as well.
void TellUser(const CString& text) {
  std::fprintf(stderr, "ZepMain: %s\n", static_cast<LPCTSTR>(text));
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}
}  // namespace

// The four functions capture this, so a store must not outlive the application object. Integers
// pass the caller's default through, which lets a caller tell a missing key from a stored value.
AudioSetupStore CBrevanoApp::AudioSetupProfile() {
  AudioSetupStore s;
  s.readInt = [this](const char* key, int def) { return static_cast<int>(GetProfileInt(kAudioSection, key, def)); };
  s.readText = [this](const char* key) { return GetProfileString(kAudioSection, key, "").str(); };
  s.writeInt = [this](const char* key, int value) { WriteProfileInt(kAudioSection, key, value); };
  s.writeText = [this](const char* key, const std::string& value) { WriteProfileString(kAudioSection, key, value.c_str()); };
  return s;
}

// ---------------------------------------------------------------- engine core

IUnknown* CBrevanoApp::CreateEngineCore() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kCoreKey, 0, KEY_ENUMERATE_SUB_KEYS, &key) != ERROR_SUCCESS) return nullptr;
  IUnknown* core = nullptr;
  // Tries the registered classes in the order the registry lists them and keeps the first that
  // yields an IEngineCore. A subkey whose name is no class id, or whose class cannot be created,
  // is passed over. The caller owns the reference that comes back.
  for (DWORD i = 0; !core; ++i) {
    char name[257];
    // RegEnumKeyEx replaces size with the length of the name it found, so the full buffer size has
    // to be set again on each pass.
    DWORD size = sizeof name;
    if (RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    std::u16string wide(name, name + std::strlen(name));
    CLSID clsid;
    if (FAILED(CLSIDFromString(wide.data(), &clsid))) continue;
    void* p = nullptr;
    if (SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IEngineCore, &p)) && p)
      core = static_cast<IUnknown*>(static_cast<IEngineCore*>(p));
  }
  RegCloseKey(key);
  return core;
}

void CBrevanoApp::StartEngine() {
  IUnknown* unknown = CreateEngineCore();
  if (!unknown) {
    std::fprintf(stderr, "ZepMain: no engine core is registered; playing and recording are off\n");
    return;
  }
  void* p = nullptr;
  // m_core holds a reference of its own from QueryInterface, kept until StopEngine releases it, so
  // the creation reference can go right after SetEngineCore.
  if (SUCCEEDED(unknown->QueryInterface(IID_IEngineCore, &p)) && p) m_core = static_cast<IEngineCore*>(p);
  SetEngineCore(unknown);
  unknown->Release();
  if (!m_core) return;
  if (IEngineLink* link = GetEngineLink()) {
    link->GetInfo(4, reinterpret_cast<INT*>(INT_PTR{1}), nullptr);
    SetupAudioDevice();
  }
  MidiBufferSettings buffers{};
  // The settings are read first so that the one changed field goes back together with the core's
  // other values; if the read fails, nothing is written.
  if (SUCCEEDED(m_core->GetMidiBufferSettings(&buffers))) {
    buffers.outPair[0][0] = 1024;
    m_core->SetMidiBufferSettings(&buffers);
  }
  m_core->SetSysExInputBuffer(m_profile.sysExInBuffer);
  m_core->SetSysExOutput(m_profile.sysExOutBuffer, m_profile.sysExInterval);
  SetupMidiDevices(0, 1);
}

void CBrevanoApp::StopEngine() {
  // A song still open lets go of the core before it goes.
  if (CBrevanoDoc* song = GetActiveSong(); song && m_core) song->SetEngine(nullptr);
  if (IEngineLink* link = GetEngineLink()) link->FreeEffects();
  // Saving comes while the port maps are still filled, since SavePortList and SavePortOrder read
  // them, and closing comes before DeleteAll because it walks the same maps for device numbers.
  // Without a core nothing is saved, so the stored lists stay as they were.
  if (m_core) {
    SaveDeviceSetup();
    CloseMidiInPorts();
    CloseMidiOutPorts();
  }
  for (bool output : {false, true}) GetMidiPortMap(output)->DeleteAll();
  GetAudioPortMap(0)->DeleteAll();
  GetAudioPortMap(1)->DeleteAll();
  SetEngineCore(nullptr);
  if (m_core) m_core->Release();
  m_core = nullptr;
}

void CBrevanoApp::AttachEngineToSong(CBrevanoDoc* song, bool attach) {
  if (song && m_core) song->SetEngine(attach ? m_core : nullptr);
}

// ---------------------------------------------------------------- audio

BOOL CBrevanoApp::SetupAudioDevice() {
  IEngineLink* link = GetEngineLink();
  if (!link) return FALSE;
  m_audioSetup.FreeChannelMasks();
  LoadAudioSetup(m_audioSetup, AudioSetupProfile());
  // The driver window: the main window when there is one. The drivers of this system need no
  // window of their own, so none is made during start-up.
  CWnd* owner = m_pMainWnd;
  const bool inFrame = dynamic_cast<CMainFrame*>(owner) != nullptr;
  // A first start plays through the JACK server when one answers; a stored kind stays.
  if (AudioSetupProfile().readInt("I/O Mode", -1) == -1)
    ChooseJackWhenItAnswers(link, m_audioSetup, owner ? owner->m_hWnd : nullptr);
  BOOL result = FALSE;
  m_driverRates = 0;
  {
    CAudioDeviceOpener opener(link, &m_audioSetup, owner ? owner->m_hWnd : nullptr);
    if (opener.Open(1)) {
      m_audioSetup = opener.Setup();
      m_driverRates = opener.DriverRates();
      FollowDriverRate();
      RebuildAudioPorts();
      result = TRUE;
    } else if (opener.CanRetry()) {
      // The user may pick other devices; a sheet that is not confirmed leaves the user told.
      result = OpenAudioSettingsSheet(0);
      if (!result) {
        CString text;
        text.LoadString(IDS_NO_AUDIO_DEVICE);
        TellUser(text);
      }
    } else {
      m_profile.audioMode &= ~1;
      if (CBrevanoDoc* song = GetActiveSong()) song->SetAudioFlags(m_profile.audioMode);
      CString text;
      text.LoadString(IDS_NO_AUDIO_DEVICE);
      TellUser(text);
    }
  }
  // A driver opened for a window that is not a song's frame is let go; one opened with no window
  // at all (the start-up's, before the first frame) stays for the song's stream, so its JACK
  // client is the one the song then uses.
  if (!inFrame && owner) link->GetInfo(5, nullptr, nullptr);
  return result;
}

void CBrevanoApp::FollowDriverRate() {
  // A driver that runs at its server's rate (JACK) gives the new songs and the mixdown that rate.
  m_profile.sampleRate = RateForDriver(m_driverRates, m_profile.sampleRate);
}

void CBrevanoApp::RebuildAudioPorts() {
  CAudioPortMap* in = GetAudioPortMap(0);
  CAudioPortMap* out = GetAudioPortMap(1);
  in->DeleteAll();
  out->DeleteAll();
  const AudioSetup& s = m_audioSetup;
  switch (s.ioMode) {
    case 0:
      // Inactive channels get a port too, with their state kept in its open flag: four inputs with
      // channel 2 off give four ports, the third of them closed.
      for (int i = 0; i < s.asioInChannels; ++i) AddAudioPort(in, i, 2, s.asioDevice.c_str(), s.IsChannelActive(true, i));
      for (int i = 0; i < s.asioOutChannels; ++i) AddAudioPort(out, i, 2, s.asioDevice.c_str(), s.IsChannelActive(false, i));
      break;
    case 1:
    case 2: {
      // Modes 1 and 2 differ only in the fields they read. Inputs are added only when enabled,
      // with width 1 if the device has a single channel; the two outputs are added regardless. A
      // mode without a case leaves both maps empty.
      const bool wave = s.ioMode == 1;
      const int inChannels = wave ? s.waveInChannels : s.wdmInChannels;
      if (wave ? s.waveInEnable : s.wdmInEnable)
        for (int i = 0; i < inChannels; ++i)
          AddAudioPort(in, i, inChannels == 1 ? 1 : 2, (wave ? s.mmeInDevice : s.wdmInDevice).c_str(), 1);
      for (int i = 0; i < 2; ++i) AddAudioPort(out, i, 2, (wave ? s.mmeOutDevice : s.wdmOutDevice).c_str(), 1);
      break;
    }
    default: break;
  }
}

BOOL CBrevanoApp::AddAudioPort(CAudioPortMap* map, int index, int width, const char* name, int enabled) {
  if (!map) return FALSE;
  AudioPortData d;
  d.type = 1;
  // For an audio port the device field carries the width, not a device number.
  d.device = static_cast<DWORD>(width);
  d.index = static_cast<DWORD>(index);
  d.name = name ? name : "";
  d.present = 1;
  d.open = enabled ? 1 : 0;
  map->AddPort(new CAudioPort(d));
  return TRUE;
}

void CBrevanoApp::DisableAudio() {
  if (!(m_profile.audioMode & 1)) return;
  m_profile.audioMode &= ~1;
  if (CBrevanoDoc* song = GetActiveSong()) song->SetAudioFlags(m_profile.audioMode);
}

void CBrevanoApp::ToggleAudioMode(int bits) {
  CBrevanoDoc* song = GetActiveSong();
  if (!song) return;
  const int old = m_profile.audioMode;
  // If any of the bits is set, all of them are cleared; otherwise all are set: 5 with bits 4 gives
  // 1, and 1 with bits 4 gives 5.
  const int flags = (old & bits) ? old & ~bits : old | bits;
  // A refusal by the song matters only while the new flags keep bit 0, the audio bit. The settings
  // sheet then allows one more try, after which the old mode stays with bit 0 cleared.
  if (song->SetAudioFlags(flags) || !(flags & 1)) {
    m_profile.audioMode = flags;
    return;
  }
  if (OpenAudioSettingsSheet(0) && song->SetAudioFlags(flags)) {
    m_profile.audioMode = flags;
    return;
  }
  m_profile.audioMode = old & ~1;
}

void CBrevanoApp::ResetAudio() {
  CBrevanoDoc* song = GetActiveSong();
  if (!(m_profile.audioMode & 1) || !song) return;
  song->ReleaseAudioClient(0);
  song->CreateAudioClient();
}

void CBrevanoApp::SaveDeviceSetup() {
  SaveAudioSetup(m_audioSetup, AudioSetupProfile());
  WriteProfileInt(kAudioSection, "Mode", m_profile.audioMode);
  WriteProfileInt(kAudioSection, "Sample Rate", m_profile.sampleRate);
  SavePortList(false);
  SavePortList(true);
  SavePortOrder((std::string(kMidiSection) + "\\Out Driver").c_str(), GetMidiPortMap(true), 1);
  SavePortOrder((std::string(kMidiSection) + "\\In Driver").c_str(), GetMidiPortMap(false), 0);
}

// ---------------------------------------------------------------- MIDI

void CBrevanoApp::SavePortList(bool output) {
  const std::string section = std::string(kMidiSection) + (output ? "\\Out Driver" : "\\In Driver");
  int n = 0;
  for (const auto& [number, port] : GetMidiPortMap(output)->Ports())
    if (port->m_data.present && port->m_data.open)
      WriteProfileString(section.c_str(), Numbered("%d", n++).c_str(), port->m_data.name.c_str());
  // The count decides how many names are read back, so names left over from a longer list are
  // ignored. A stored 0 means that no port was open, which SetupMidiPorts keeps apart from a
  // missing count.
  WriteProfileInt(kMidiSection, output ? "Out" : "In", n);
}

void CBrevanoApp::SetupMidiDevices(int keepDevices, int openDevices) {
  // The section holds two kinds of keys: numbers leading to device names, and names leading to
  // GUID texts. Reading ends at the first number without a name, so the numbers must run without a
  // gap.
  std::map<std::string, std::string> ids;
  for (int n = 0;; ++n) {
    const std::string name = GetProfileString(kGuidSection, Numbered("%d", n).c_str(), "").str();
    if (name.empty()) break;
    const std::string guid = GetProfileString(kGuidSection, name.c_str(), "").str();
    if (!guid.empty()) ids[name] = guid;
  }
  // Both calls share ids, so an input and an output of one name get the same GUID, and new names
  // are added. Devices that are absent stay in the list and find their identity again when they
  // return.
  SetupMidiInPorts(ids, keepDevices, openDevices);
  SetupMidiOutPorts(ids, keepDevices, openDevices);
  LoadPortOrder((std::string(kMidiSection) + "\\Out Driver").c_str(), GetMidiPortMap(true), 1);
  LoadPortOrder((std::string(kMidiSection) + "\\In Driver").c_str(), GetMidiPortMap(false), 0);
  int n = 0;
  for (const auto& [name, guid] : ids) {
    WriteProfileString(kGuidSection, Numbered("%d", n++).c_str(), name.c_str());
    WriteProfileString(kGuidSection, name.c_str(), guid.c_str());
  }
}

int CBrevanoApp::SetupMidiInPorts(std::map<std::string, std::string>& ids, int keepDevices, int openDevices) {
  return SetupMidiPorts(false, ids, keepDevices, openDevices);
}

int CBrevanoApp::SetupMidiOutPorts(std::map<std::string, std::string>& ids, int keepDevices, int openDevices) {
  return SetupMidiPorts(true, ids, keepDevices, openDevices);
}

int CBrevanoApp::SetupMidiPorts(bool output, std::map<std::string, std::string>& ids, int keepDevices, int openDevices) {
  CMidiPortMap* map = GetMidiPortMap(output);
  if (!map || !m_core) return 0;
  // Closing finds the open ports through the map, so it must come before the map is emptied.
  output ? CloseMidiOutPorts() : CloseMidiInPorts();
  map->DeleteAll();
  const int saved = static_cast<int>(GetProfileInt(kMidiSection, output ? "Out" : "In", -1));
  // A damaged count does not make the set-up read without end: no machine has more devices.
  const int listed = std::min(saved, kMaxSavedDevices);
  const std::string section = std::string(kMidiSection) + (output ? "\\Out Driver" : "\\In Driver");
  std::vector<std::string> enabled;
  for (int n = 0; n < listed; ++n) {
    std::string name = GetProfileString(section.c_str(), Numbered("%d", n).c_str(), "").str();
    if (!name.empty()) enabled.push_back(std::move(name));
  }
  if (keepDevices) return 1;
  INT count = 0;
  if (FAILED(output ? m_core->GetMidiOutCount(&count) : m_core->GetMidiInCount(&count))) return 1;
  output ? m_core->SetMidiOutPortCount(count) : m_core->SetMidiInPortCount(count);
  for (INT i = 0; i < count; ++i) {
    LPWSTR wide = nullptr;
    const HRESULT hr = output ? m_core->GetMidiOutName(static_cast<UINT>(i), &wide) : m_core->GetMidiInName(static_cast<UINT>(i), &wide);
    // A device without a name gets no port, yet i still advances, so the device field stays the
    // core's own index for opening and closing.
    if (FAILED(hr) || !wide) continue;
    const std::string name = WideToAnsi(wide);
    CoTaskMemFree(wide);
    // With no saved list, only the first device is turned on. Otherwise each match uses up one
    // saved name: if "USB MIDI" was saved once and two devices bear that name, only the first is
    // opened.
    bool on = saved == -1 && i == 0;
    for (auto it = enabled.begin(); !on && it != enabled.end(); ++it)
      if (SamePortName(*it, name)) {
        enabled.erase(it);
        on = true;
        break;
      }
    MidiPortData d;
    d.type = PORT_DEVICE;
    d.name = name;
    d.device = static_cast<DWORD>(i);
    d.subIndex = 0;
    d.present = 1;
    d.open = 0;
    const auto known = ids.find(name);
    // A GUID text that cannot be parsed counts as missing: a new identity is made and replaces it
    // in ids, which SetupMidiDevices then stores.
    if (known == ids.end() || !TextToGuid(known->second, &d.portId)) {
      d.portId = MakePortGuid();
      ids[name] = GuidToText(d.portId);
    }
    auto* port = new CMidiPort(d);
    if (!map->AddPort(port) || !openDevices || !on) continue;
    // The port stays in the map whether or not it opens. Its open flag is raised only once the
    // core has succeeded, because saving and closing go by that flag.
    if (SUCCEEDED(output ? m_core->OpenMidiOut(i) : m_core->OpenMidiIn(i))) {
      port->m_data.open = 1;
      if (!output) AttachRemoteInput(i);
    } else {
      CString text;
      text.Format(IDS_FAILED_TO_OPEN_PORT, name.c_str());
      TellUser(text);
    }
  }
  return 1;
}

// Must run after the port has joined the map, as FindPortByName searches there. Up to four names
// are tried, the first empty one ends the list, and only the first name whose port is on
// deviceIndex takes effect.
void CBrevanoApp::AttachRemoteInput(int deviceIndex) {
  if (m_profile.remoteMode != 2 || !m_core) return;
  const CMidiPortMap* ins = GetMidiPortMap(false);
  for (int i = 0; i < 4; ++i) {
    const std::string name = GetProfileString("Remote\\K4D", Numbered("In Driver%d", i).c_str(), "").str();
    if (name.empty()) return;
    const int number = FindPortByName(ins, name.c_str());
    const CMidiPort* port = number >= 0 ? ins->Lookup(static_cast<WORD>(number)) : nullptr;
    if (!port || static_cast<int>(port->m_data.device) != deviceIndex) continue;
    void* p = nullptr;
    if (SUCCEEDED(m_core->QueryInterface(IID_IEngineSync, &p)) && p) {
      auto* sync = static_cast<IEngineSync*>(p);
      sync->SetInputPortOption(0, deviceIndex, 0);
      sync->Release();
    }
    return;
  }
}

// Leaves the open flags and the map as they were; the callers here empty the map afterwards, so
// that a port is not closed twice.
void CBrevanoApp::CloseMidiInPorts() {
  if (!m_core) return;
  for (const auto& [number, port] : GetMidiPortMap(false)->Ports())
    if (port->m_data.present && port->m_data.open) m_core->CloseMidiIn(static_cast<INT>(port->m_data.device));
}

void CBrevanoApp::CloseMidiOutPorts() {
  if (!m_core) return;
  for (const auto& [number, port] : GetMidiPortMap(true)->Ports())
    if (port->m_data.present && port->m_data.open) m_core->CloseMidiOut(static_cast<INT>(port->m_data.device));
}

void CBrevanoApp::ApplyToneMap() {
  CMidiPortMap* outs = GetMidiPortMap(true);
  CSystemStore* store = GetSystemStore();
  if (!outs || !store) return;
  // When two device ports share a name, emplace keeps the first, so only that one receives the
  // tone map's channels.
  std::map<std::string, CMidiPort*> byName;
  for (const auto& [number, port] : outs->Ports())
    if (port->m_data.type == PORT_DEVICE) byName.emplace(port->m_data.name, port);
  for (const ToneMapEntry& entry : store->m_toneMap) {
    const auto it = byName.find(entry.port);
    if (it == byName.end()) continue;
    for (int ch = 0; ch < 16; ++ch) {
      ChannelRecord record{};
      entry.GetChannel(ch, &record);
      it->second->SetChannelData(static_cast<unsigned>(ch), record.data());
    }
  }
  UpdateSongPortMaps();
}

void CBrevanoApp::UpdateSongPortMaps() {
  CDocTemplate* t = GetSongTemplate();
  if (!t) return;
  for (POSITION p = t->GetFirstDocPosition(); p;)
    if (auto* d = dynamic_cast<CSongDocument*>(t->GetNextDoc(p))) d->Song().UpdatePortMaps();
}

int CBrevanoApp::GetPortOrder(int direction, int device) const {
  if (direction < 0 || direction > 1) return -1;
  const auto& order = m_portOrder[direction];
  const auto it = order.find(device);
  return it == order.end() ? -1 : it->second;
}

// Saved names claim ports in turn, then the unclaimed ports follow in device order. A saved name
// without a port still uses up its place: with A, B, C saved and devices 0 = C, 1 = A, 2 = D, A
// gets 0, C gets 2 and D gets 3. The count check lets a second saved entry of one name claim the
// second port of that name.
void CBrevanoApp::LoadPortOrder(const char* section, CMidiPortMap* map, int direction) {
  if (direction < 0 || direction > 1 || !map) return;
  auto& order = m_portOrder[direction];
  order.clear();
  CSortedPairList rest;
  for (const auto& [number, port] : map->Ports()) rest.Insert(static_cast<int>(port->m_data.device), number);
  int n = 0;
  for (;; ++n) {
    const std::string name = GetProfileString(section, Numbered("Order%d", n).c_str(), "").str();
    if (name.empty()) break;
    for (const auto& [number, port] : map->Ports())
      if (SamePortName(name, port->m_data.name) && !order.count(static_cast<int>(port->m_data.device))) {
        order[static_cast<int>(port->m_data.device)] = n;
        rest.RemoveKey(static_cast<int>(port->m_data.device));
        break;
      }
  }
  for (const auto& [device, number] : rest.Pairs()) order[device] = n++;
}

void CBrevanoApp::SavePortOrder(const char* section, CMidiPortMap* map, int direction) {
  if (direction < 0 || direction > 1 || !map) return;
  for (int n = 0;; ++n) {
    const std::string key = Numbered("Order%d", n);
    if (GetProfileString(section, key.c_str(), "").IsEmpty()) break;
    WriteProfileString(section, key.c_str(), nullptr);
  }
  for (const auto& [device, position] : m_portOrder[direction]) {
    std::string name;
    for (const auto& [number, port] : map->Ports())
      if (static_cast<int>(port->m_data.device) == device) name = port->m_data.name;
    WriteProfileString(section, Numbered("Order%d", position).c_str(), name.c_str());
  }
}

// GetMidiPortMap takes an output flag and GetPortOrder a direction, hence the opposite uses of
// input. Open ports are appended to whatever the list already holds. A port without a place has -1
// and so comes first, and ports of equal place keep the map's order.
void CBrevanoApp::GetOrderedPorts(std::vector<std::pair<CMidiPort*, WORD>>& list, bool input) const {
  const CMidiPortMap* map = const_cast<CBrevanoApp*>(this)->GetMidiPortMap(!input);
  CSortedPairList sorted;
  std::vector<std::pair<CMidiPort*, WORD>> ports;
  for (const auto& [number, port] : map->Ports()) {
    if (!port->m_data.present || !port->m_data.open) continue;
    sorted.Insert(GetPortOrder(input ? 0 : 1, static_cast<int>(port->m_data.device)), static_cast<int>(ports.size()));
    ports.emplace_back(port, number);
  }
  for (const auto& [position, at] : sorted.Pairs()) list.push_back(ports[static_cast<size_t>(at)]);
}

// Null devices or a count of zero just clears the order. A device named twice keeps its first
// place: 2, 0, 2 gives device 2 place 0 and device 0 place 1.
void CBrevanoApp::SetPortOrder(int direction, const int* devices, int count) {
  if (direction < 0 || direction > 1) return;
  auto& order = m_portOrder[direction];
  order.clear();
  for (int i = 0; devices && i < count; ++i) order.emplace(devices[i], i);
}

// Ports are closed while their maps still list them; then the maps are emptied, refilled when
// reopen is set, and only after that are the songs told, so that they map against the new ports.
// An event other than 0x8000 and 0x8004 leaves the MIDI ports alone.
void CBrevanoApp::ReinitDevices(BOOL reopen, UINT event, BOOL audioToo) {
  const bool midiChanged = event == 0x8004 || event == 0x8000;
  if (midiChanged) {
    CloseMidiInPorts();
    GetMidiPortMap(false)->DeleteAll();
    CloseMidiOutPorts();
    GetMidiPortMap(true)->DeleteAll();
  }
  if (audioToo) {
    GetAudioPortMap(0)->DeleteAll();
    GetAudioPortMap(1)->DeleteAll();
  }
  if (reopen) {
    if (midiChanged) {
      SetupMidiDevices(event == 0x8004 ? 1 : 0, 1);
      ApplyToneMap();
    }
    if (audioToo) SetupAudioDevice();
  }
  CDocTemplate* t = GetSongTemplate();
  for (POSITION p = t ? t->GetFirstDocPosition() : nullptr; p;)
    if (auto* d = dynamic_cast<CSongDocument*>(t->GetNextDoc(p))) {
      if (midiChanged) d->Song().UpdatePortMaps();
      d->Song().UpdateAudioPortMaps();
    }
  if (midiChanged)
    if (CBrevanoDoc* song = GetActiveSong()) song->SetSyncSettings(&song->Settings().sync);
}

void CBrevanoApp::OnDeviceChange(UINT event, BOOL audioToo) {
  // Saving has to come first, because ReinitDevices empties the maps the saved lists are made
  // from. An arrival without audioToo skips it and works from what is already stored.
  if (event == 0x8004 || audioToo) SaveDeviceSetup();
  ReinitDevices(TRUE, event, audioToo);
}

// ---------------------------------------------------------------- sorted pairs

void CSortedPairList::Insert(int key, int value) {
  // A new pair goes behind those with an equal key, so equal keys keep their order of insertion,
  // which GetOrderedPorts relies on.
  auto it = m_pairs.begin();
  while (it != m_pairs.end() && it->first <= key) ++it;
  m_pairs.insert(it, {key, value});
}

void CSortedPairList::RemoveKey(int key) {
  for (auto it = m_pairs.begin(); it != m_pairs.end(); ++it)
    if (it->first == key) {
      m_pairs.erase(it);
      return;
    }
}
