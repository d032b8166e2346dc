// The song's copies of the application's port maps and the device lookups derived from them.
#include <new>
#include <strings.h>

#include "interfaces/MPGuids.h"
#include "interfaces/PlugScan.h"
#include "platform/com/Com.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/PortMap.h"
#include "main/song/SongApp.h"

static ISongApp* g_songApp = nullptr;
void SetSongApp(ISongApp* app) { g_songApp = app; }
ISongApp* GetSongApp() { return g_songApp; }

CMidiPortMap* CBrevanoDoc::AppMidiMap(bool output) const {
  return g_songApp ? g_songApp->GetMidiPortMap(output) : nullptr;
}

BOOL CBrevanoDoc::IsOutputPortEnabled(DWORD port) const {
  return m_outPorts && port <= 0xFFFF && m_outPorts->IsPortUsable(static_cast<WORD>(port), PORT_DEVICE | PORT_INSTRUMENT);
}

BOOL CBrevanoDoc::CreateOutputPortMap() {
  delete m_outPorts;
  m_outPorts = new (std::nothrow) CMidiPortMap;
  if (!m_outPorts) return FALSE;
  if (CMidiPortMap* app = AppMidiMap(true)) m_outPorts->CopyFrom(*app);
  RebuildOutputDeviceMap();
  return TRUE;
}

BOOL CBrevanoDoc::CreateInputPortMap() {
  delete m_inPorts;
  m_inPorts = new (std::nothrow) CMidiPortMap;
  if (!m_inPorts) return FALSE;
  if (CMidiPortMap* app = AppMidiMap(false)) m_inPorts->CopyFrom(*app);
  RebuildInputDeviceMap();
  return TRUE;
}

BOOL CBrevanoDoc::CreateAudioPortMaps() {
  delete m_audioA;
  delete m_audioB;
  m_audioA = new (std::nothrow) CAudioPortMap;
  m_audioB = new (std::nothrow) CAudioPortMap;
  if (!m_audioA || !m_audioB) return FALSE;
  if (g_songApp) {
    if (CAudioPortMap* a = g_songApp->GetAudioPortMap(1)) m_audioA->CopyFrom(*a);
    if (CAudioPortMap* b = g_songApp->GetAudioPortMap(0)) m_audioB->CopyFrom(*b);
  }
  return TRUE;
}

void CBrevanoDoc::RebuildOutputDeviceMap() {
  auto map = std::make_shared<std::map<WORD, DWORD>>();
  if (m_outPorts)
    for (const auto& kv : m_outPorts->Ports())
      if (kv.second->IsUsable(PORT_DEVICE) && kv.second->m_data.type == PORT_DEVICE)
        (*map)[kv.first] = kv.second->m_data.device;
  m_outDevices.store(std::move(map));
}

void CBrevanoDoc::RebuildInputDeviceMap() {
  auto map = std::make_shared<std::map<DWORD, WORD>>();
  if (m_inPorts)
    for (const auto& kv : m_inPorts->Ports())
      if (kv.second->IsUsable(PORT_DEVICE) && kv.second->m_data.type == PORT_DEVICE)
        (*map)[kv.second->m_data.device] = kv.first;
  m_inDevices.store(std::move(map));
}

void CBrevanoDoc::UpdatePortMaps() {
  if (m_outPorts)
    if (CMidiPortMap* app = AppMidiMap(true)) MergePortMap(*m_outPorts, *app);
  if (m_inPorts)
    if (CMidiPortMap* app = AppMidiMap(false)) MergePortMap(*m_inPorts, *app);
  RebuildOutputDeviceMap();
  RebuildInputDeviceMap();
  NotifyPorts(MPNOTIFY_PORTS, 0);
}

void CBrevanoDoc::UpdateAudioPortMaps() {
  if (g_songApp) {
    if (CAudioPortMap* a = g_songApp->GetAudioPortMap(1)) MergeAudioPortMap(*m_audioA, *a);
    if (CAudioPortMap* b = g_songApp->GetAudioPortMap(0)) MergeAudioPortMap(*m_audioB, *b);
  }
  NotifyPorts(MPNOTIFY_AUDIOPORTS, 0);
}

static WORD MapAppPort(const CMidiPortMap* app, const CMidiPortMap* song, int appPort) {
  if (!app || !song || appPort <= 0 || appPort > 0xFFFF) return 0;
  const CMidiPort* a = app->Lookup(static_cast<WORD>(appPort));
  if (!a) return 0;
  for (const auto& kv : song->Ports())
    if (kv.second->m_data.type == a->m_data.type &&
        strcasecmp(kv.second->m_data.name.c_str(), a->m_data.name.c_str()) == 0)
      return kv.first;
  return 0;
}

WORD CBrevanoDoc::MapAppOutputPort(int appPort) const { return MapAppPort(AppMidiMap(true), m_outPorts, appPort); }
WORD CBrevanoDoc::MapAppInputPort(int appPort) const { return MapAppPort(AppMidiMap(false), m_inPorts, appPort); }

WORD CBrevanoDoc::GetInputPortOfDevice(DWORD device) const {
  auto map = m_inDevices.load();
  if (!map) return 0;
  auto it = map->find(device);
  return it == map->end() ? 0 : it->second;
}

BOOL CBrevanoDoc::GetOutputDeviceOfPort(WORD port, DWORD* device) const {
  auto map = m_outDevices.load();
  if (!map) return FALSE;
  auto it = map->find(port);
  if (it == map->end()) return FALSE;
  *device = it->second;
  return TRUE;
}

HRESULT CBrevanoDoc::SetPortPlugin(WORD port, int kind, int index) {
  IPlugScan* scan = g_songApp ? g_songApp->GetPlugScan() : nullptr;
  if (!m_outPorts || !scan) return E_FAIL;
  CMidiPort* p = m_outPorts->Lookup(port);
  if (!p) return E_INVALIDARG;
  tagAUDIOPLUGINFO info{};
  if (FAILED(scan->GetPlugInfo(kind, index, &info, PLUGINFO_PATH))) return E_INVALIDARG;
  CoTaskMemFree(info.name);
  // The path is asked for and handed over too; not freeing it would leak it.
  if (kind != PLUGSCAN_DMO) CoTaskMemFree(info.vst.path);
  p->m_data.pluginKind = static_cast<DWORD>(kind);
  if (kind == PLUGSCAN_VST_INSTRUMENT) {
    p->m_data.pluginId = GUID_NULL;
    p->m_data.pluginId.Data1 = static_cast<DWORD>(info.vst.uniqueId);
  } else {
    p->m_data.pluginId = info.clsid;
  }
  BindInstrumentPorts();
  return S_OK;
}

void CBrevanoDoc::BindInstrumentPorts() {
  if (!m_outPorts) return;
  for (const auto& kv : m_outPorts->Ports()) {
    CMidiPort* p = kv.second;
    if (p->m_data.type != PORT_INSTRUMENT || !p->IsUsable(PORT_INSTRUMENT) || !g_songApp) continue;
    const DWORD* ch = g_songApp->FindSoftSynthChannels(p->m_data.pluginId.Data1);
    if (!ch) continue;
    for (unsigned c = 0; c < 16; ++c) p->SetChannelData(c, ch + 4 * c);
  }
  NotifyPorts(MPNOTIFY_PORTS, 0);
}

HRESULT CBrevanoDoc::SetPortChannelData(WORD port, int channel, const DWORD data[4]) {
  // Channel data belongs to instruments the scanner knows; without it there is nothing to set.
  if (!m_outPorts || !g_songApp || !g_songApp->GetPlugScan()) return E_FAIL;
  CMidiPort* p = m_outPorts->Lookup(port);
  if (!p || !data || channel < -1 || channel > 15) return E_INVALIDARG;
  if (channel < 0) {
    for (unsigned c = 0; c < 16; ++c) p->SetChannelData(c, data);
  } else {
    p->SetChannelData(static_cast<unsigned>(channel), data);
  }
  NotifyPorts(MPNOTIFY_PORTS, port);
  return S_OK;
}
