#include "main/host/PluginTable.h"

#include <cstring>
#include <new>

#include "main/host/PluginManager.h"
#include "platform/afx/Archive.h"
#include "platform/com/Com.h"
#include "platform/com/Persist.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Global.h"

IMPLEMENT_SERIAL(CPluginTable, CObject, 1)

namespace {

template <class T>
void ReleaseField(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

CPluginTable::CPluginTable() = default;

CPluginTable::CPluginTable(CPluginManager* manager) : m_manager(manager) {}

CPluginTable::~CPluginTable() { Disconnect(); }

void CPluginTable::CopyRegistration(const PluginInfo& entry) {
  m_info.clsid = entry.clsid;
  m_info.name = entry.name;
  m_info.folder = entry.folder;
  m_info.type = entry.type;
  m_info.nativeType = entry.nativeType;
  m_info.listIndex = entry.listIndex;
  m_info.remoteType = entry.remoteType;
}

BOOL CPluginTable::Connect(DWORD classContext, DWORD mode) {
  if (!m_manager) return FALSE;
  m_info.occasions = mode == 2 ? 0x80 : 0x77;
  CLSID clsid;
  if (FAILED(CLSIDFromString(zep::ToUtf16(static_cast<LPCTSTR>(m_info.clsid)).c_str(), &clsid))) return FALSE;
  if (FAILED(CoCreateInstance(clsid, nullptr, classContext, IID_IMPClient,
                              reinterpret_cast<void**>(&m_info.client))))
    return FALSE;
  if (FAILED(m_info.client->Connect(m_manager->HostUnknown(), Site(), mode, 0, &m_info.occasions)))
    return FALSE;
  if (SUCCEEDED(m_info.client->QueryInterface(IID_IMPClientMode,
                                              reinterpret_cast<void**>(&m_info.clientMode)))) {
    int first = 0, current = 0, supported = 0;
    if (FAILED(m_info.clientMode->GetModes(&first, &current, &supported))) return FALSE;
    if (supported & 2)
      m_info.mode = 2;
    else if (supported & 1)
      m_info.mode = 1;
    else
      return FALSE;
    if (FAILED(m_info.clientMode->SetMode(static_cast<int>(m_info.mode)))) return FALSE;
  }
  m_info.client->QueryInterface(IID_IMPMixerClient, reinterpret_cast<void**>(&m_info.mixerClient));
  if (SUCCEEDED(m_info.client->QueryInterface(IID_IMPAudioClient,
                                              reinterpret_cast<void**>(&m_info.audioClient)))) {
    if (!m_manager->HandOverAudioClient(m_info.audioClient)) return FALSE;
  }
  m_info.client->QueryInterface(IID_IMPMixerData, reinterpret_cast<void**>(&m_info.mixerData));
  return TRUE;
}

void CPluginTable::Disconnect() {
  ReleaseField(m_info.clientMode);
  ReleaseField(m_info.mixerClient);
  if (m_info.audioClient) {
    if (m_manager) m_manager->TakeBackAudioClient(m_info.audioClient);
    ReleaseField(m_info.audioClient);
  }
  ReleaseField(m_info.mixerData);
  if (m_info.client) {
    m_info.client->Disconnect();
    ReleaseField(m_info.client);
  }
  ReleaseField(m_info.state);
}

HRESULT CPluginTable::SaveState(IStream* target) {
  if (!target) return E_POINTER;
  if (!m_info.client) return WriteHeldState(target);
  IPersistStream* persist = nullptr;
  if (FAILED(m_info.client->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist))))
    return S_OK;
  HRESULT hr = S_OK;
  if (!m_info.state) hr = CreateStreamOnHGlobal(nullptr, TRUE, &m_info.state);
  ULARGE_INTEGER size{};
  if (SUCCEEDED(hr)) hr = persist->GetSizeMax(&size);
  if (SUCCEEDED(hr)) hr = m_info.state->SetSize(size);
  LARGE_INTEGER zero{};
  if (SUCCEEDED(hr)) hr = m_info.state->Seek(zero, STREAM_SEEK_SET, nullptr);
  if (SUCCEEDED(hr)) hr = persist->Save(m_info.state, TRUE);
  persist->Release();
  HGLOBAL mem = nullptr;
  if (SUCCEEDED(hr)) hr = GetHGlobalFromStream(m_info.state, &mem);
  if (FAILED(hr)) return hr;
  const SIZE_T bytes = GlobalSize(mem);
  // An empty state leaves the stream empty, as a plug-in without one does: the song still saves.
  if (bytes == 0) return S_OK;
  const void* p = GlobalLock(mem);
  if (!p) return E_FAIL;
  ULONG written = 0;
  hr = target->Write(p, static_cast<ULONG>(bytes), &written);
  GlobalUnlock(mem);
  if (SUCCEEDED(hr) && written != bytes) hr = STG_E_WRITEFAULT;
  return hr;
}

HRESULT CPluginTable::WriteHeldState(IStream* target) {
  if (!m_info.state) return S_OK;
  HGLOBAL mem = nullptr;
  HRESULT hr = GetHGlobalFromStream(m_info.state, &mem);
  if (FAILED(hr)) return hr;
  const SIZE_T bytes = GlobalSize(mem);
  if (bytes == 0) return S_OK;
  const void* p = GlobalLock(mem);
  if (!p) return E_FAIL;
  ULONG written = 0;
  hr = target->Write(p, static_cast<ULONG>(bytes), &written);
  GlobalUnlock(mem);
  return SUCCEEDED(hr) && written != bytes ? STG_E_WRITEFAULT : hr;
}

HRESULT CPluginTable::LoadState(IStream* source) {
  if (!source) return E_POINTER;
  ReleaseField(m_info.state);
  IStream* mem = nullptr;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &mem))) return E_FAIL;
  STATSTG st{};
  HRESULT hr = source->Stat(&st, STATFLAG_NONAME);
  if (SUCCEEDED(hr)) hr = mem->SetSize(st.cbSize);
  HGLOBAL block = nullptr;
  if (SUCCEEDED(hr)) hr = GetHGlobalFromStream(mem, &block);
  if (SUCCEEDED(hr) && st.cbSize.QuadPart > 0) {
    void* p = GlobalLock(block);
    ULONG got = 0;
    hr = p ? source->Read(p, static_cast<ULONG>(st.cbSize.QuadPart), &got) : E_FAIL;
    if (p) GlobalUnlock(block);
    if (SUCCEEDED(hr) && got != st.cbSize.QuadPart) hr = E_FAIL;
  }
  if (FAILED(hr)) {
    mem->Release();
    return E_FAIL;
  }
  m_info.state = mem;
  return S_OK;
}

void CPluginTable::LoadHeldState() {
  if (!m_info.state || !m_info.client) return;
  IPersistStream* persist = nullptr;
  if (FAILED(m_info.client->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist))))
    return;
  LARGE_INTEGER zero{};
  if (SUCCEEDED(m_info.state->Seek(zero, STREAM_SEEK_SET, nullptr))) persist->Load(m_info.state);
  persist->Release();
}

void CPluginTable::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    const DWORD windowWord = m_info.window || m_info.windowWord ? 1 : 0;
    ar << m_info.clsid << m_info.name << m_info.folder;
    ar << m_info.type << m_info.nativeType << m_info.listIndex << m_info.savedWord << windowWord;
    if (windowWord) ar.Write(m_info.placement, kPlacementSize);
  } else {
    ar >> m_info.clsid >> m_info.name >> m_info.folder;
    ar >> m_info.type >> m_info.nativeType >> m_info.listIndex >> m_info.savedWord >> m_info.windowWord;
    if (m_info.windowWord && ar.Read(m_info.placement, kPlacementSize) != kPlacementSize)
      AfxThrowArchiveException(CArchiveException::endOfFile);
  }
}

STDMETHODIMP CPluginTable::SiteImpl::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IMPClientSite) {
    *ppv = static_cast<IMPClientSite*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP CPluginTable::SiteImpl::Request(const tagMPEVENT* event, DWORD what) {
  CPluginManager* manager = m_owner->m_manager;
  if (!manager || !manager->GetDocument()) return E_FAIL;
  return manager->SiteRequest(event, what);
}

// ---- CPluginList ----

CPluginList::~CPluginList() { RemoveAll(); }

template <class F>
POSITION CPluginList::Insert(CPluginTable* entry, F&& insert) {
  std::lock_guard<std::recursive_mutex> g(m_section);
  try {
    return insert();
  } catch (const std::bad_alloc&) {
    delete entry;
    return nullptr;
  }
}

POSITION CPluginList::AddHead(CPluginTable* entry) {
  return Insert(entry, [&] { return CTypedPtrList::AddHead(entry); });
}
POSITION CPluginList::AddTail(CPluginTable* entry) {
  return Insert(entry, [&] { return CTypedPtrList::AddTail(entry); });
}
POSITION CPluginList::InsertBefore(POSITION position, CPluginTable* entry) {
  return Insert(entry, [&] { return CTypedPtrList::InsertBefore(position, entry); });
}
POSITION CPluginList::InsertAfter(POSITION position, CPluginTable* entry) {
  return Insert(entry, [&] { return CTypedPtrList::InsertAfter(position, entry); });
}

void CPluginList::RemoveAt(POSITION position) {
  CPluginTable* entry;
  {
    std::lock_guard<std::recursive_mutex> g(m_section);
    entry = GetAt(position);
    CObList::RemoveAt(position);
  }
  delete entry;
}

void CPluginList::Detach(POSITION position) {
  std::lock_guard<std::recursive_mutex> g(m_section);
  CObList::RemoveAt(position);
}

void CPluginList::RemoveAll() {
  for (;;) {
    CPluginTable* entry;
    {
      std::lock_guard<std::recursive_mutex> g(m_section);
      if (IsEmpty()) return;
      entry = CTypedPtrList::RemoveHead();
    }
    delete entry;
  }
}

POSITION CPluginList::FindByClsid(LPCTSTR clsid) const {
  std::lock_guard<std::recursive_mutex> g(m_section);
  for (POSITION pos = GetHeadPosition(); pos;) {
    const POSITION at = pos;
    if (std::strcmp(GetNext(pos)->m_info.clsid, clsid) == 0) return at;
  }
  return nullptr;
}

POSITION CPluginList::FindByType(DWORD typeMask, DWORD nativeMask) const {
  std::lock_guard<std::recursive_mutex> g(m_section);
  for (POSITION pos = GetHeadPosition(); pos;) {
    const POSITION at = pos;
    const CPluginTable* e = GetNext(pos);
    if ((e->m_info.type & typeMask) && (e->m_info.nativeType & nativeMask)) return at;
  }
  return nullptr;
}

POSITION CPluginList::FindByNativeType(DWORD nativeMask) const {
  std::lock_guard<std::recursive_mutex> g(m_section);
  for (POSITION pos = GetHeadPosition(); pos;) {
    const POSITION at = pos;
    if (GetNext(pos)->m_info.nativeType & nativeMask) return at;
  }
  return nullptr;
}

POSITION CPluginList::PositionOf(const CPluginTable* entry) const {
  std::lock_guard<std::recursive_mutex> g(m_section);
  for (POSITION pos = GetHeadPosition(); pos;) {
    const POSITION at = pos;
    if (GetNext(pos) == entry) return at;
  }
  return nullptr;
}

BOOL CPluginList::Contains(POSITION position) const {
  if (!position) return FALSE;
  std::lock_guard<std::recursive_mutex> g(m_section);
  for (POSITION pos = GetHeadPosition(); pos; GetNext(pos))
    if (pos == position) return TRUE;
  return FALSE;
}
