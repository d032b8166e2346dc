#include "main/host/PluginManager.h"

#include "interfaces/MixerData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "interfaces/MPGuids.h"
#include "interfaces/MixerData.h"
#include "main/host/PluginEnumrater.h"
#include "main/host/PluginFrame.h"
#include "main/song/BrevanoDoc.h"
#include "platform/afx/Archive.h"
#include "platform/com/Com.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/CodePage.h"

namespace {

constexpr DWORD kServerContext = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;
constexpr DWORD kCreateMode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kReadMode = STGM_READ | STGM_SHARE_EXCLUSIVE;

// The two interchangeable audio mixer classes.
constexpr const char* kMixerPair[] = {"{3583F982-EBB0-11D4-A569-00B0D02DD1E5}",
                                      "{703CC901-E8C9-11D5-9D99-00E0180A3FD0}"};

IPluginFrame* g_frame = nullptr;

// Grows whenever a notify sink of any manager is advised or unadvised.
std::atomic<uint64_t> g_notifySinkChanges{0};

void NotifySinksChanged(void*) { g_notifySinkChanges.fetch_add(1, std::memory_order_acq_rel); }

std::u16string StreamName(LPCTSTR prefix, int k) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "-%d", k);
  return zep::ToUtf16(std::string(prefix) + suffix);
}

}  // namespace

void SetPluginFrame(IPluginFrame* frame) { g_frame = frame; }
IPluginFrame* GetPluginFrame() { return g_frame; }

CPluginManager::CPluginManager() { m_notifyPoint.SetChangeHook(&NotifySinksChanged, nullptr); }

CPluginManager::CPluginManager(CBrevanoDoc* doc, int mode) : m_pDoc(doc), m_mode(mode) {
  m_notifyPoint.SetChangeHook(&NotifySinksChanged, nullptr);
}

CPluginManager::~CPluginManager() {
  m_closing = true;
  // Windows first: a window-owned instance goes with its window.
  for (POSITION pos = m_list.GetHeadPosition(); pos;) {
    CPluginTable* instance = m_list.GetNext(pos);
    if (instance->m_info.window) DestroyWindowOf(instance);
  }
  m_list.RemoveAll();
  m_notifyPoint.UnadviseAll();
  m_positionPoint.UnadviseAll();
}

HRESULT CPluginManager::QueryHost(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  void* p = nullptr;
  if (riid == IID_IUnknown) p = &m_unknown;
  else if (riid == IID_IMPEventList) p = static_cast<IMPEventList*>(&m_eventList);
  else if (riid == IID_IMPScoreWalk) p = static_cast<IMPScoreWalk*>(&m_scoreWalk);
  else if (riid == IID_IMPClientServices) p = static_cast<IMPClientServices*>(&m_services);
  else if (riid == IID_IMPClientServices2) p = static_cast<IMPClientServices2*>(&m_services2);
  else if (riid == IID_IMPScoreLink) p = static_cast<IMPScoreLink*>(&m_scoreLink);
  else if (riid == IID_IMPMixerHost) p = static_cast<IMPMixerHost*>(&m_mixerHost);
  else if (riid == IID_IMPAudioHost) p = static_cast<IMPAudioHost*>(&m_audioHost);
  else if (riid == IID_IConnectionPointContainer) p = static_cast<IConnectionPointContainer*>(&m_container);
  else if (riid == IID_IMPTimeInfo) p = static_cast<IMPTimeInfo*>(&m_timeInfo);
  else if (riid == IID_IMPClientInfo) p = static_cast<IMPClientInfo*>(&m_clientInfo);
  *ppv = p;
  if (!p) return E_NOINTERFACE;
  ++m_refs;
  return S_OK;
}

STDMETHODIMP CPluginManager::ContainerPart::EnumConnectionPoints(IEnumConnectionPoints** out) {
  return m_mgr->m_points.Enum(out);
}

STDMETHODIMP CPluginManager::ContainerPart::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
  return m_mgr->m_points.Find(iid, out);
}

// ---- Instances ----

CPluginTable* CPluginManager::MakeConnected(const CPluginTable& entry) {
  auto* instance = new CPluginTable(this);
  instance->CopyRegistration(entry.m_info);
  if (!instance->Connect(kServerContext, 1)) {
    delete instance;
    return nullptr;
  }
  return instance;
}

POSITION CPluginManager::OpenPlugin(DWORD registryIndex, BOOL show) {
  CPluginEnumrater* registry = GetPluginRegistry();
  const CPluginTable* entry = registry ? registry->FindByIndex(registryIndex) : nullptr;
  if (!entry) return nullptr;
  if (entry->m_info.nativeType & PLUGIN_NATIVE_SINGLE) {
    if (POSITION existing = m_list.FindByClsid(entry->m_info.clsid))
      return ShowPlugin(existing) ? existing : nullptr;
  }
  CPluginTable* instance = MakeConnected(*entry);
  if (!instance) return nullptr;
  const POSITION pos = m_list.AddTail(instance);
  if (!pos) return nullptr;
  if (show) {
    instance->m_info.window = g_frame ? g_frame->OpenPluginWindow(this, instance) : nullptr;
    if (!instance->m_info.window) {
      m_list.RemoveAt(pos);
      return nullptr;
    }
  }
  return pos;
}

BOOL CPluginManager::ShowPlugin(POSITION instance) {
  if (!Listed(instance)) return FALSE;
  CPluginTable* t = m_list.GetAt(instance);
  if (t->m_info.window) {
    if (g_frame) g_frame->ActivatePluginWindow(t->m_info.window);
    return TRUE;
  }
  t->m_info.window = g_frame ? g_frame->OpenPluginWindow(this, t) : nullptr;
  return t->m_info.window != nullptr;
}

void CPluginManager::DestroyWindowOf(CPluginTable* instance) {
  const HWND window = instance->m_info.window;
  if (window && g_frame) g_frame->DestroyPluginWindow(window);
}

BOOL CPluginManager::ClosePlugin(POSITION instance) {
  if (!Listed(instance)) return FALSE;
  CPluginTable* t = m_list.GetAt(instance);
  if (t->m_info.window) {
    const bool windowOwned = t->m_info.type & PLUGIN_TYPE_WINDOWOWNED;
    DestroyWindowOf(t);
    if (windowOwned) return TRUE;
  }
  if (Listed(instance)) m_list.RemoveAt(instance);
  return TRUE;
}

BOOL CPluginManager::CloseWindowOnly(POSITION instance) {
  if (!Listed(instance)) return FALSE;
  CPluginTable* t = m_list.GetAt(instance);
  if (!t->m_info.window || (t->m_info.type & PLUGIN_TYPE_WINDOWOWNED) || !g_frame) return FALSE;
  return g_frame->DestroyPluginWindow(t->m_info.window);
}

void CPluginManager::OnPluginWindowDestroyed(CPluginTable* instance) {
  const POSITION pos = m_list.PositionOf(instance);
  if (!pos) return;
  instance->m_info.window = nullptr;
  if (!(instance->m_info.type & PLUGIN_TYPE_WINDOWOWNED)) return;
  m_list.RemoveAt(pos);
  if (!m_pDoc || m_closing) return;
  tagMPNOTIFY rec{};
  rec.kind = MPNOTIFY_CLOSED;
  rec.code = 4;
  // The position's low half at 40 and its high half at 44, so that a sink of a 64-bit build
  // reads it whole as one word at 40.
  const uint64_t whole = reinterpret_cast<uintptr_t>(pos);
  rec.value = static_cast<DWORD>(whole);
  rec.level = static_cast<DWORD>(whole >> 32);
  m_pDoc->Notify(&rec, FALSE);
}

void CPluginManager::RestoreWindows() {
  for (POSITION pos = m_list.GetHeadPosition(); pos;) {
    const POSITION at = pos;
    CPluginTable* t = m_list.GetNext(pos);
    if (!t->m_info.windowWord) continue;
    t->m_info.windowWord = 0;
    t->m_info.window = g_frame ? g_frame->OpenPluginWindow(this, t) : nullptr;
    if (t->m_info.window)
      g_frame->SetPluginWindowPlacement(t->m_info.window, t->m_info.placement);
    else if (t->m_info.type & PLUGIN_TYPE_WINDOWOWNED)
      m_list.RemoveAt(at);
  }
}

HRESULT CPluginManager::SaveStates(IStorage* storage, LPCTSTR prefix) {
  if (!storage) return E_POINTER;
  int k = 0;
  for (POSITION pos = m_list.GetHeadPosition(); pos; ++k) {
    CPluginTable* t = m_list.GetNext(pos);
    IStream* s = nullptr;
    HRESULT hr = storage->CreateStream(StreamName(prefix, k).c_str(), kCreateMode, 0, 0, &s);
    if (SUCCEEDED(hr)) {
      hr = t->SaveState(s);
      s->Release();
    }
    // A state that was not written fails the song's save, so the file it replaces stays.
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CPluginManager::LoadStates(IStorage* storage, LPCTSTR prefix) {
  if (!storage) return E_POINTER;
  int k = 0;
  for (POSITION pos = m_list.GetHeadPosition(); pos; ++k) {
    CPluginTable* t = m_list.GetNext(pos);
    IStream* s = nullptr;
    if (FAILED(storage->OpenStream(StreamName(prefix, k).c_str(), nullptr, kReadMode, 0, &s))) continue;
    t->LoadState(s);
    s->Release();
  }
  return S_OK;
}

BOOL CPluginManager::TrySubstituteMixer(CPluginTable* instance) {
  const char* other = nullptr;
  if (std::strcmp(instance->m_info.clsid, kMixerPair[0]) == 0) other = kMixerPair[1];
  if (std::strcmp(instance->m_info.clsid, kMixerPair[1]) == 0) other = kMixerPair[0];
  CPluginEnumrater* registry = GetPluginRegistry();
  if (!other || !registry) return FALSE;
  const POSITION pos = registry->FindByClsid(other);
  if (!pos) return FALSE;
  instance->Disconnect();
  // The saved state, window word and placement stay with the instance.
  instance->CopyRegistration(registry->GetAt(pos)->m_info);
  return instance->Connect(kServerContext, 1) && instance->m_info.mixerData;
}

void CPluginManager::CreateLoadedPlugins() {
  CPluginEnumrater* registry = GetPluginRegistry();
  for (POSITION pos = m_list.GetHeadPosition(); pos;) {
    CPluginTable* t = m_list.GetNext(pos);
    t->SetManager(this);
    IStream* held = t->m_info.state;
    if (held) held->AddRef();
    bool connected = t->Connect(kServerContext, 1);
    if (!connected) {
      // The state is kept aside while the failed connection is taken apart.
      if (t->m_info.state) t->m_info.state->Release();
      t->m_info.state = nullptr;
      connected = TrySubstituteMixer(t);
    }
    if (!connected) {
      // Kept listed, unconnected, with its registration and state, so that saving the song
      // writes it back unchanged.
      t->Disconnect();
      t->m_info.state = held;
      continue;
    }
    if (!t->m_info.state) t->m_info.state = held;
    else if (held) held->Release();
    t->LoadHeldState();
    if (registry) {
      if (const POSITION r = registry->FindByClsid(t->m_info.clsid)) {
        const CPluginTable* e = registry->GetAt(r);
        t->m_info.listIndex = e->m_info.listIndex;
        t->m_info.name = e->m_info.name;
        t->m_info.folder = e->m_info.folder;
      }
    }
  }
}

HRESULT CPluginManager::EnsureScoreData(IUnknown** out) {
  if (!out) return E_FAIL;
  *out = nullptr;
  for (POSITION pos = m_list.GetHeadPosition(); pos;) {
    CPluginTable* t = m_list.GetNext(pos);
    if ((t->m_info.nativeType & PLUGIN_NATIVE_SCOREDATA) && t->m_info.client) {
      *out = t->m_info.client;
      return S_OK;
    }
  }
  CPluginEnumrater* registry = GetPluginRegistry();
  const POSITION r = registry ? registry->FindByNativeType(PLUGIN_NATIVE_SCOREDATA) : nullptr;
  if (!r) return E_FAIL;
  CPluginTable* instance = MakeConnected(*registry->GetAt(r));
  if (!instance || !m_list.AddHead(instance)) return E_FAIL;
  *out = instance->m_info.client;
  return S_OK;
}

HRESULT CPluginManager::EnsureLookAheadPlugin() {
  // An instance kept unconnected (its class missing when the song was read) does not count.
  for (POSITION pos = m_list.GetHeadPosition(); pos;) {
    const CPluginTable* t = m_list.GetNext(pos);
    if ((t->m_info.nativeType & PLUGIN_NATIVE_LOOKAHEAD) && t->m_info.client) return S_OK;
  }
  CPluginEnumrater* registry = GetPluginRegistry();
  const POSITION r = registry ? registry->FindByNativeType(PLUGIN_NATIVE_LOOKAHEAD) : nullptr;
  if (!r) return E_FAIL;
  CPluginTable* instance = MakeConnected(*registry->GetAt(r));
  if (!instance || !m_list.AddTail(instance)) return E_FAIL;
  return S_OK;
}

IMPMixerClient* CPluginManager::GetMixerClient() const {
  const POSITION pos = m_list.FindByNativeType(PLUGIN_NATIVE_MIXER);
  return pos ? m_list.GetAt(pos)->m_info.mixerClient : nullptr;
}

IMPMixerData* CPluginManager::GetMixerData() const {
  const POSITION pos = m_list.FindByNativeType(PLUGIN_NATIVE_MIXER);
  return pos ? m_list.GetAt(pos)->m_info.mixerData : nullptr;
}

BOOL CPluginManager::IsMixerModified() const {
  IMPMixerData* data = GetMixerData();
  DWORD modified = 0;
  return data && data->GetMixerData(&MIXERDATA_MODIFIED, 0, 0, sizeof modified, &modified) == S_OK && modified;
}

void CPluginManager::ClearMixerModified() const {
  const DWORD modified = 0;
  if (IMPMixerData* data = GetMixerData()) data->SetMixerData(&MIXERDATA_MODIFIED, 0, 0, sizeof modified, &modified);
}

void CPluginManager::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    for (POSITION pos = m_list.GetHeadPosition(); pos;) {
      CPluginTable* t = m_list.GetNext(pos);
      if (t->m_info.window && g_frame) g_frame->GetPluginWindowPlacement(t->m_info.window, t->m_info.placement);
    }
    m_list.Serialize(ar);
    return;
  }
  std::lock_guard<std::recursive_mutex> g(m_list.Section());
  m_list.RemoveAll();
  try {
    m_list.Serialize(ar);
  } catch (...) {
    // The archive's objects read so far are ours to delete.
    m_list.RemoveAll();
    throw;
  }
}

// ---- Notifications ----

void CPluginManager::FireNotify(const tagMPNOTIFY* record) {
  if (!record) return;
  m_notifyPoint.ForEach<IMPNotifySink>([&](IMPNotifySink* s) { s->OnNotify(record); });
}

void CPluginManager::FirePosition(int tick) {
  const int64_t position = tick;
  m_positionPoint.ForEach<IMPPositionSink>([&](IMPPositionSink* s) { s->OnPosition(position); });
}

BOOL CPluginManager::HandOverAudioClient(IUnknown* client) {
  return m_pDoc && SUCCEEDED(m_pDoc->SetAudioClient(client));
}

void CPluginManager::TakeBackAudioClient(IUnknown* client) {
  if (m_pDoc && m_pDoc->GetAudioClient() == client) m_pDoc->SetAudioClient(nullptr);
}

CPluginManager::SinkStamp CPluginManager::CurrentSinkStamp() const {
  SinkStamp stamp;
  // The sink changes are read first: a sink advised while the tracks are walked moves them on
  // again, so the list is walked anew next time.
  stamp.sinks = g_notifySinkChanges.load(std::memory_order_acquire);
  stamp.tracks = m_pDoc ? m_pDoc->Tracks().Changes() : 0;
  return stamp;
}

std::vector<CPluginManager*> CPluginManager::TrackSinkManagers(SinkStamp* stamp) {
  const SinkStamp now = CurrentSinkStamp();
  std::lock_guard<std::mutex> g(m_trackSinksLock);
  if (!(now == m_trackSinksStamp)) {
    m_trackSinks.clear();
    if (m_pDoc)
      for (POSITION pos = m_pDoc->Tracks().GetHeadPosition(); pos;) {
        const POSITION track = pos;
        SongList<CTrack>::GetNext(pos);
        CPluginManager* m = m_pDoc->GetTrackPluginManager(track);
        if (m && m->m_notifyPoint.Count()) m_trackSinks.push_back(m);
      }
    m_trackSinksStamp = now;
  }
  *stamp = now;
  return m_trackSinks;
}

void CPluginManager::FireTrackNotify(const tagMPNOTIFY* record) {
  if (!record) return;
  SinkStamp stamp;
  const std::vector<CPluginManager*> managers = TrackSinkManagers(&stamp);
  // A sink may change the song's tracks or the sinks: the managers after it are then reached
  // only while they are still listed.
  std::vector<CPluginManager*> listed;
  bool moved = false;
  for (CPluginManager* m : managers) {
    if (!(CurrentSinkStamp() == stamp)) {
      listed = TrackSinkManagers(&stamp);
      moved = true;
    }
    if (moved && std::find(listed.begin(), listed.end(), m) == listed.end()) continue;
    m->FireNotify(record);
  }
}

void FireSongNotify(CBrevanoDoc* doc, const tagMPNOTIFY* record) {
  if (!doc || !record) return;
  CPluginManager* song = doc->GetMasterPluginManager();
  if (!song) return;
  song->FireNotify(record);
  song->FireTrackNotify(record);
}
