#include "main/host/SongValueHost.h"

#include <cstring>

#include "main/host/PluginEnumrater.h"
#include "main/host/PluginFrame.h"
#include "main/host/PluginManager.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/TaskMemory.h"

namespace zep::host {

namespace {
SongValueAppHooks& Hooks() {
  static SongValueAppHooks hooks;
  return hooks;
}
}  // namespace

void SetSongValueAppHooks(const SongValueAppHooks& hooks) { Hooks() = hooks; }

void DeleteSongValueParts(CSongValueParts* parts) { delete parts; }

CSongValueParts::CSongValueParts(CPluginManager* manager) : m_manager(manager) {}

void* CSongValueParts::Find(REFIID riid) {
  if (riid == zep::uuidof<IMPTimeInfo>()) return static_cast<IMPTimeInfo*>(&m_time);
  if (riid == zep::uuidof<IMPClientInfo>()) return static_cast<IMPClientInfo*>(&m_client);
  return nullptr;
}

template <class I>
STDMETHODIMP CSongValueParts::Part<I>::QueryInterface(REFIID riid, void** ppv) {
  return m_owner->m_manager->HostUnknown()->QueryInterface(riid, ppv);
}
template <class I>
STDMETHODIMP_(ULONG) CSongValueParts::Part<I>::AddRef() {
  return m_owner->m_manager->HostUnknown()->AddRef();
}
template <class I>
STDMETHODIMP_(ULONG) CSongValueParts::Part<I>::Release() {
  return m_owner->m_manager->HostUnknown()->Release();
}

CSongValues CSongValueParts::Values() { return CSongValues(m_manager->GetDocument(), this); }

STDMETHODIMP CSongValueParts::TimePart::ConvertTime(int64_t time, DWORD from, DWORD fromExt, int64_t* out, DWORD to,
                                                    DWORD toExt) {
  return m_owner->Values().ConvertTime(time, from, fromExt, out, to, toExt);
}
STDMETHODIMP CSongValueParts::TimePart::TimeToPosition(int64_t time, DWORD format, DWORD ext, int* measure, int* beat,
                                                       UINT* tick) {
  return m_owner->Values().TimeToPosition(time, format, ext, measure, beat, tick);
}
STDMETHODIMP CSongValueParts::TimePart::PositionToTime(int measure, int beat, UINT tick, int64_t* out, DWORD format,
                                                       DWORD ext) {
  return m_owner->Values().PositionToTime(measure, beat, tick, out, format, ext);
}
STDMETHODIMP CSongValueParts::TimePart::GetTimeBase(int kind, int* out) { return m_owner->Values().GetTimeBase(kind, out); }

STDMETHODIMP CSongValueParts::ClientPart::GetHostInfo(WCHAR** appName, DWORD* version) {
  return m_owner->Values().GetHostInfo(appName, version);
}
STDMETHODIMP CSongValueParts::ClientPart::GetSongNames(WCHAR** title, WCHAR** pathName) {
  return m_owner->Values().GetSongNames(title, pathName);
}
STDMETHODIMP CSongValueParts::ClientPart::GetData(REFGUID key, int64_t time, int64_t* nextTime, DWORD size, void* data) {
  return m_owner->Values().GetData(key, time, nextTime, size, data);
}
STDMETHODIMP CSongValueParts::ClientPart::SetData(REFGUID key, int64_t time, DWORD size, const void* data) {
  return m_owner->Values().SetData(key, time, size, data);
}

// ---- What the services need of the manager ----

HRESULT CSongValueParts::GetMixerData(IUnknown** out) {
  IMPMixerData* mixer = m_manager->GetMixerData();
  *out = mixer;
  return mixer ? S_OK : E_FAIL;
}

HRESULT CSongValueParts::GetAudioPortInfo(void* out8) { return m_manager->AudioHost()->GetAudioPortInfo(out8); }
HRESULT CSongValueParts::AudioClientCommand(int value) { return m_manager->AudioHost()->AudioClientCommand(value); }

HRESULT CSongValueParts::WindowCommand(SongValueWindow* rec) {
  CBrevanoDoc* doc = m_manager->GetDocument();
  CPluginManager* song = doc ? doc->GetMasterPluginManager() : nullptr;
  if (!song) return E_FAIL;
  CPluginList& list = song->Instances();
  IPluginFrame* frame = GetPluginFrame();
  if (rec->operation == 1) {
    CPluginEnumrater* registry = GetPluginRegistry();
    if (!registry || !rec->classText) return E_FAIL;
    const std::string clsid = WideToAnsi(rec->classText);
    POSITION entry = registry->FindByClsid(clsid.c_str());
    if (!entry) return E_FAIL;
    POSITION instance = song->OpenPlugin(registry->GetAt(entry)->m_info.listIndex, TRUE);
    if (!instance) return E_FAIL;
    rec->instance = instance;
    if (rec->rect) {
      *rec->rect = RECT{};
      HWND window = list.GetAt(instance)->m_info.window;
      if (window && frame) frame->GetPluginWindowRect(window, rec->rect);
    }
    return S_OK;
  }
  if (rec->operation == 4) return rec->instance && song->ClosePlugin(rec->instance) ? S_OK : E_FAIL;
  if (!rec->instance || !list.Contains(rec->instance)) return E_FAIL;
  HWND window = list.GetAt(rec->instance)->m_info.window;
  if (!window || !frame) return E_FAIL;
  if (rec->operation == 2) {
    frame->ActivatePluginWindow(window);
    return S_OK;
  }
  // Operation 8: the rectangle gives left, top, width and height; the frame places the window
  // through its normal position (offset 28 of the stored placement).
  if (!rec->rect) return E_FAIL;
  BYTE placement[kPlacementSize] = {};
  frame->GetPluginWindowPlacement(window, placement);
  const RECT& r = *rec->rect;
  const LONG normal[4] = {r.left, r.top, r.left + r.right, r.top + r.bottom};
  std::memcpy(placement + 28, normal, sizeof normal);
  frame->SetPluginWindowPlacement(window, placement);
  return S_OK;
}

BOOL CSongValueParts::TranslateKeyMessage(const SongValueKeyMessage* msg) {
  return Hooks().translateKey ? Hooks().translateKey(msg) : FALSE;
}
BOOL CSongValueParts::StoreThruProfile(const DWORD thru[3]) { return Hooks().storeThru ? Hooks().storeThru(thru) : FALSE; }
std::string CSongValueParts::GetApplicationName() { return Hooks().applicationName; }
std::string CSongValueParts::GetSongTitle() {
  return Hooks().songTitle ? Hooks().songTitle(m_manager->GetDocument()) : std::string();
}
std::string CSongValueParts::GetSongPathName() {
  return Hooks().songPathName ? Hooks().songPathName(m_manager->GetDocument()) : std::string();
}

}  // namespace zep::host
