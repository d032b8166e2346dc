// Client services (ports, database object, score data) and the mixer and audio host links.
#include <cstring>
#include <random>
#include <vector>

#include "interfaces/MPGuids.h"
#include "main/host/HostApp.h"
#include "main/host/PluginManager.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/PortMap.h"
#include "main/song/SongApp.h"
#include "main/song/TaskMemory.h"
#include "interfaces/Database.h"
#include "platform/com/Com.h"

namespace {

// RegisterPort falls back on this name when the caller passes a null or empty one.
constexpr const char* kVirtualPort = "Virtual Port";  // string 3016

// Null until SetHostApp is called, and the effect queries answer E_FAIL while it is. The pointer
// is only stored here, never deleted.
IHostApp* g_app = nullptr;

// Builds a random GUID in the standard version 4 layout: the top four bits of Data3 become 4
// (random bits 0xABC give 0x4ABC) and the top two bits of Data4[0] become binary 10.
GUID NewOwnerGuid() {
  std::random_device rd;
  GUID g{};
  g.Data1 = rd();
  g.Data2 = static_cast<WORD>(rd());
  g.Data3 = static_cast<WORD>((rd() & 0x0FFF) | 0x4000);
  for (BYTE& b : g.Data4) b = static_cast<BYTE>(rd());
  g.Data4[0] = static_cast<BYTE>((g.Data4[0] & 0x3F) | 0x80);
  return g;
}

bool PortListed(const MidiPortData& d) { return d.present && d.open; }

void NotifyPorts(CBrevanoDoc* doc, DWORD port) {
  tagMPNOTIFY rec{};
  rec.kind = MPNOTIFY_PORTS;
  rec.value = port;
  doc->Notify(&rec, TRUE);
}

// Fills the summary fields that the port summary and the port-information block share.
template <class R>
HRESULT Summary(CAudioPortMap* map, R* s) {
  // Both constants are written before the map is looked at, so a missing or empty map still
  // succeeds, with the name and count as the caller zeroed them.
  s->one = 1;
  s->three = 3;
  if (!map || map->Ports().empty()) return S_OK;
  // The name is that of the first port in map order, while the count covers the whole map. The
  // string is task memory, which GetAudioPortInfo has to free when it fails later.
  s->name = AnsiToTaskWide(map->Ports().begin()->second->GetName());
  s->count = static_cast<DWORD>(map->Ports().size());
  return S_OK;
}

// Writes only the value 1, so callers must clear *out first; an unknown port and a missing map
// both leave it at 0 and still return S_OK.
HRESULT PortReady(CAudioPortMap* map, int portId, int* out) {
  if (!map) return S_OK;
  auto it = map->Ports().find(static_cast<WORD>(portId));
  if (it != map->Ports().end() && it->second->m_data.present && it->second->m_data.open) *out = 1;
  return S_OK;
}

}  // namespace

void SetHostApp(IHostApp* app) { g_app = app; }
IHostApp* GetHostApp() { return g_app; }

// ---- IMPClientServices ----

STDMETHODIMP CPluginManager::ServicesPart::GetPortList(BOOL songPorts, MPPORTLIST* out) {
  if (!out) return E_POINTER;
  // Cleared before anything can return, so an absent song, an absent map or an empty selection
  // reads as an empty list with S_OK.
  out->count = 0;
  out->entries = nullptr;
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  if (!doc) return S_OK;
  CMidiPortMap* map = songPorts ? doc->GetOutputPortMap() : nullptr;
  if (!songPorts)
    if (ISongApp* app = GetSongApp()) map = app->GetMidiPortMap(true);
  if (!map) return S_OK;
  // Device ports, then the software ports with a listing word, then the other software ports;
  // the map keeps each group by ascending identifier.
  std::vector<std::pair<WORD, const MidiPortData*>> devices, first, software;
  for (const auto& [id, port] : map->Ports()) {
    const MidiPortData& d = port->m_data;
    if (!PortListed(d)) continue;
    if (d.type == PORT_DEVICE) devices.emplace_back(id, &d);
    if (d.type == PORT_INSTRUMENT) (d.listing ? first : software).emplace_back(id, &d);
  }
  // Ports of any other type entered none of the three groups, so this sum is exactly the number of
  // entries filled below.
  const size_t n = devices.size() + first.size() + software.size();
  if (n == 0) return S_OK;
  auto* entries = static_cast<MPPORTINFO*>(CoTaskMemAlloc(n * sizeof(MPPORTINFO)));
  if (!entries) return E_FAIL;
  size_t k = 0;
  for (const auto* group : {&devices, &first, &software})
    for (const auto& [id, d] : *group) {
      entries[k].port = id;
      // Device ports have no owner GUID to report. An instrument port reports the GUID that
      // RegisterPort accepts to find the same port again.
      entries[k].owner = d->type == PORT_DEVICE ? GUID_NULL : d->portId;
      entries[k].name = AnsiToTaskWide(FormatPortDisplayName(*d));
      ++k;
    }
  out->count = static_cast<DWORD>(n);
  out->entries = entries;
  return S_OK;
}

// owner and name are read and then replaced. A known owner GUID reconnects its existing instrument
// port, marking it present again without a notification; a null or unmatched GUID creates a new
// port under a freshly made GUID, which the caller must keep in order to reconnect. *name must be
// null or task memory, because it is freed here.
STDMETHODIMP CPluginManager::ServicesPart::RegisterPort(int* portId, GUID* owner, WCHAR** name) {
  if (!portId || !owner || !name) return E_POINTER;
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  CMidiPortMap* map = doc ? doc->GetOutputPortMap() : nullptr;
  if (!map) return E_FAIL;
  if (!IsEqualGUID(*owner, GUID_NULL)) {
    for (const auto& [id, port] : map->Ports()) {
      if (port->m_data.type != PORT_INSTRUMENT || !IsEqualGUID(port->m_data.portId, *owner)) continue;
      // The new string is made before the old one is freed, so running out of memory leaves the
      // caller's name, identifier and the port itself unchanged.
      WCHAR* display = AnsiToTaskWide(FormatPortDisplayName(port->m_data));
      if (!display) return E_OUTOFMEMORY;
      CoTaskMemFree(*name);
      *name = display;
      *portId = id;
      port->m_data.present = 1;
      return S_OK;
    }
  }
  MidiPortData d;
  InitMidiPortData(d);
  d.type = PORT_INSTRUMENT;
  d.name = *name && **name ? WideToAnsi(*name) : kVirtualPort;
  d.portId = NewOwnerGuid();
  d.present = 1;
  d.open = 1;
  // The sub-index is taken for the chosen name before the port joins the map, and it is part of
  // the data from which both the port and the returned display name are made.
  d.subIndex = map->NextInstrumentSubIndex(d.name);
  const WORD id = map->AddPort(new CMidiPort(d));
  // Identifier 0 means that the map refused the port, so a valid port never has it.
  if (!id) return E_FAIL;
  WCHAR* display = AnsiToTaskWide(FormatPortDisplayName(d));
  if (!display) return E_OUTOFMEMORY;
  CoTaskMemFree(*name);
  *name = display;
  *owner = d.portId;
  *portId = id;
  NotifyPorts(doc, id);
  return S_OK;
}

STDMETHODIMP CPluginManager::ServicesPart::RemovePort(int portId) {
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  CMidiPortMap* map = doc ? doc->GetOutputPortMap() : nullptr;
  if (!map) return E_FAIL;
  // The range is tested before the cast to WORD: 65537 would otherwise be cut to 1 and address a
  // different port.
  CMidiPort* port = portId > 0 && portId <= 0xFFFF ? map->Lookup(static_cast<WORD>(portId)) : nullptr;
  // Only instrument ports can be removed through this call; a device port gets the same error as
  // an unknown identifier.
  if (!port || port->m_data.type != PORT_INSTRUMENT) return MP_E_PORTREMOVE;
  if (!map->RemovePort(static_cast<WORD>(portId), TRUE)) return E_FAIL;
  NotifyPorts(doc, static_cast<DWORD>(portId));
  return S_OK;
}

// ---- IMPClientServices2 ----

STDMETHODIMP CPluginManager::Services2Part::GetDatabaseManager(IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  IUnknown* db = doc ? reinterpret_cast<IUnknown*>(doc->GetDatabaseManager()) : nullptr;
  // *out is already null here, so a caller that ignores the result still finds no stale pointer.
  if (!db) return E_FAIL;
  *out = db;
  return S_OK;
}

STDMETHODIMP CPluginManager::Services2Part::GetPortChannelInfo(int portId, UINT channel, void* out16) {
  if (!out16) return E_POINTER;
  // The 16 bytes stay zero, with S_OK, for a bad channel, an unknown port or one not both present
  // and open. channel is unsigned, so the test against 15 also catches negative values passed by a
  // caller.
  std::memset(out16, 0, 16);
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  CMidiPortMap* map = doc ? doc->GetOutputPortMap() : nullptr;
  if (!map || channel > 15 || portId <= 0 || portId > 0xFFFF) return S_OK;
  const CMidiPort* port = map->Lookup(static_cast<WORD>(portId));
  if (port && PortListed(port->m_data)) std::memcpy(out16, port->m_data.channels[channel], 16);
  return S_OK;
}

// ---- IMPScoreLink ----

STDMETHODIMP CPluginManager::ScoreLinkPart::GetScoreData(IUnknown** out) {
  if (!out) return E_FAIL;
  *out = nullptr;
  // The song's own manager holds the score data, also when a track's plug-in asks.
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  // Without a song or a master manager, the manager that was asked supplies the data itself.
  CPluginManager* song = doc && doc->GetMasterPluginManager() ? doc->GetMasterPluginManager() : m_mgr;
  return song->EnsureScoreData(out);
}

// ---- IMPMixerHost ----

STDMETHODIMP CPluginManager::MixerHostPart::GetPrimaryAudioPorts(void* out16) {
  if (!out16) return E_FAIL;
  // The buffer must hold a whole MPAUDIOPORTSUMMARY. Without a song it stays entirely zero; with a
  // song but no ports Summary still sets its two constants.
  std::memset(out16, 0, sizeof(MPAUDIOPORTSUMMARY));
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  return doc ? Summary(doc->GetAudioPortMap(0), static_cast<MPAUDIOPORTSUMMARY*>(out16)) : S_OK;
}

STDMETHODIMP CPluginManager::MixerHostPart::GetSecondaryAudioPorts(void* out16) {
  if (!out16) return E_FAIL;
  std::memset(out16, 0, sizeof(MPAUDIOPORTSUMMARY));
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  return doc ? Summary(doc->GetAudioPortMap(1), static_cast<MPAUDIOPORTSUMMARY*>(out16)) : S_OK;
}

STDMETHODIMP CPluginManager::MixerHostPart::IsPrimaryAudioPortReady(int portId, int* out) {
  if (!out) return E_FAIL;
  *out = 0;
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  return doc ? PortReady(doc->GetAudioPortMap(0), portId, out) : S_OK;
}

STDMETHODIMP CPluginManager::MixerHostPart::IsSecondaryAudioPortReady(int portId, int* out) {
  if (!out) return E_FAIL;
  *out = 0;
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  return doc ? PortReady(doc->GetAudioPortMap(1), portId, out) : S_OK;
}

STDMETHODIMP CPluginManager::MixerHostPart::GetEffectCount(UINT* out) {
  if (!out || !g_app) return E_FAIL;
  return g_app->GetEffectCount(out);
}

STDMETHODIMP CPluginManager::MixerHostPart::GetEffectInfo(int index, void* out24, DWORD flags) {
  if (!out24 || !g_app) return E_FAIL;
  return g_app->GetEffectInfo(index, static_cast<MPEFFECTINFO*>(out24), flags);
}

STDMETHODIMP CPluginManager::MixerHostPart::RequestAudioRestart(int value) {
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  if (!doc || !doc->GetAudioStreamClient()) return E_FAIL;
  // Only the value 1 is passed on as true; 0, 2 or -1 all become false. Any success code is
  // reduced to S_OK and any failure to E_FAIL.
  return SUCCEEDED(doc->RequestAudioRestart(value == 1)) ? S_OK : E_FAIL;
}

STDMETHODIMP CPluginManager::MixerHostPart::AudioEngineCommand(int command, int index) {
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  if (!doc) return E_FAIL;
  doc->MixerLayoutCommand(command, index);
  return S_OK;
}

// ---- IMPAudioHost ----

STDMETHODIMP CPluginManager::AudioHostPart::GetAudioPortInfo(void* out8) {
  if (!out8) return E_FAIL;
  auto* info = static_cast<MPAUDIOPORTINFO*>(out8);
  // This pair stays 0 and null until the block is complete, so no failure path hands out a partly
  // filled block.
  info->one = 0;
  info->block = nullptr;
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  CAudioPortMap* map = doc ? doc->GetAudioPortMap(0) : nullptr;
  if (!map) return S_OK;
  auto* block = static_cast<MPAUDIOPORTBLOCK*>(CoTaskMemAlloc(sizeof(MPAUDIOPORTBLOCK)));
  if (!block) return E_FAIL;
  std::memset(block, 0, sizeof *block);
  // The block was zeroed just before, which Summary relies on when the map is empty: count is then
  // 0 and no port array is allocated.
  Summary(map, block);
  block->sampleRate = doc->GetSampleRate();
  block->audioWord = doc->GetAudioWord();
  const DWORD count = block->count;
  if (count) {
    block->ports = static_cast<MPAUDIOPORTENTRY*>(CoTaskMemAlloc(count * sizeof(MPAUDIOPORTENTRY)));
    if (!block->ports) {
      // The name string is a separate allocation and must go before the block that holds its
      // pointer.
      CoTaskMemFree(block->name);
      CoTaskMemFree(block);
      return E_FAIL;
    }
    std::memset(block->ports, 0, count * sizeof(MPAUDIOPORTENTRY));
    for (const auto& [id, port] : map->Ports()) {
      const DWORD number = port->m_data.index;
      // Entries are placed by the port's own index, not by map order, and an index outside the
      // array is skipped. With two ports indexed 0 and 4, count is 2, so port 4 is left out and
      // ports[1] stays zero.
      if (number >= count) continue;
      block->ports[number].ready = port->m_data.present && port->m_data.open ? 1 : 0;
      block->ports[number].number = number;
    }
  }
  info->one = 1;
  info->block = block;
  return S_OK;
}

STDMETHODIMP CPluginManager::AudioHostPart::AudioClientCommand(int value) {
  CBrevanoDoc* doc = m_mgr->m_pDoc;
  if (!doc) return E_FAIL;
  return SUCCEEDED(doc->SendAudioClientValue(value)) ? S_OK : E_FAIL;
}
