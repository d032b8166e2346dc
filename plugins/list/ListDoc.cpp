#include "plugins/list/ListDoc.h"

#include <algorithm>
#include <vector>

#include "framework/doc/PlugApp.h"
#include "plugins/list/ListPropPage.h"
#include "plugins/list/ListVariant.h"
#include "plugins/list/ListVw.h"
#include "platform/afx/Archive.h"

namespace {
constexpr LPCTSTR kSettings = "Settings";
std::vector<CListDoc*> g_documents;
}  // namespace

CListDoc::CListDoc() {
  CWinApp* app = AfxGetApp();
  if (app) {
    m_timeDisplay = app->GetProfileInt(kSettings, "Time Display", 0) != 0;
    m_middleC3 = app->GetProfileInt(kSettings, "Middle C As C3", 1) != 0;
    m_clickMonitor = static_cast<int>(app->GetProfileInt(kSettings, "Click Monitor", 0));
  }
  g_documents.push_back(this);
}

CListDoc::~CListDoc() {
  g_documents.erase(std::find(g_documents.begin(), g_documents.end(), this));
  ReleaseEntryDatabase(&m_ownDatabase);
  if (m_zwDatabase) m_zwDatabase->Release();
  if (CWinApp* app = AfxGetApp()) {
    app->WriteProfileInt(kSettings, "Time Display", m_timeDisplay ? 1 : 0);
    app->WriteProfileInt(kSettings, "Middle C As C3", m_middleC3 ? 1 : 0);
    app->WriteProfileInt(kSettings, "Click Monitor", m_clickMonitor);
  }
}

CListDoc* CListDoc::FromObject(IUnknown* object) {
  IUnknown* identity = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) return nullptr;
  identity->Release();
  for (CListDoc* doc : g_documents)
    if (doc->GetIdentity() == identity) return doc;
  return nullptr;
}

void* CListDoc::FindInterface(REFIID iid) {
  if (iid == IID_ISpecifyPropertyPages) return static_cast<ISpecifyPropertyPages*>(&m_pages);
  if (iid == IID_IListDocPointer) return static_cast<IListDocPointer*>(&m_pointer);
  return CPersistDoc::FindInterface(iid);
}

STDMETHODIMP CListDoc::PagesPart::GetPages(CAUUID* pages) {
  if (!pages) return E_POINTER;
  pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
  if (!pages->pElems) {
    pages->cElems = 0;
    return E_OUTOFMEMORY;
  }
  pages->cElems = 1;
  pages->pElems[0] = *ListBuildVariant().page;
  return S_OK;
}

STDMETHODIMP CListDoc::PointerPart::GetDocument(void** out) {
  if (!out) return E_POINTER;
  *out = static_cast<CListDoc*>(m_doc);
  return S_OK;
}

HRESULT CListDoc::OnConnect(IUnknown* host, DWORD mode, DWORD reserved, DWORD* occasions) {
  const HRESULT hr = CPersistDoc::OnConnect(host, mode, reserved, occasions);
  if (m_activeView) {
    // Reconnected with the window open: the rows come from the song again.
    LoadParams();
    m_activeView->FillBlockCombo(m_activeView->m_grid.AttachDocument(this));
  }
  return hr;
}

void CListDoc::OnDisconnect() {
  ReleaseEntryDatabase(&m_ownDatabase);
  CPersistDoc::OnDisconnect();
}

HRESULT CListDoc::Disconnect() {
  SaveParams();
  return CPersistDoc::Disconnect();
}

void CListDoc::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<DWORD>(1);
    CView* view = GetFirstView();
    if (auto* frame = view ? dynamic_cast<CPlugPropPage*>(view->GetParentFrame()) : nullptr)
      SaveComboItems(ar, &frame->m_blockCombo);
  } else {
    DWORD marker = 0;
    ar >> marker;
    LoadComboItems(ar);
  }
}

DWORD CListDoc::GetSizeMax() {
  CView* view = GetFirstView();
  auto* frame = view ? dynamic_cast<CPlugPropPage*>(view->GetParentFrame()) : nullptr;
  if (!frame || !frame->m_blockCombo.GetSafeHwnd()) return 8;
  return 12 + 8 * static_cast<DWORD>(std::max(0, frame->m_blockCombo.GetCount()));
}

void CListDoc::GetClassID(CLSID* clsid) { *clsid = *ListBuildVariant().document; }

IDatabaseManager* CListDoc::GetEntryDatabase() { return ::GetEntryDatabase(this, &m_ownDatabase); }

BOOL CListDoc::GetZWDatabase(IZWDatabase** out) { return ::GetZWDatabase(&m_zwDatabase, out); }

BOOL CListDoc::GetPortChannelInfo(int port, UINT channel, BYTE out[16]) {
  if (!m_pServices2) return FALSE;
  return SUCCEEDED(m_pServices2->GetPortChannelInfo(port, channel, out));
}

BOOL CListDoc::GetTrackPortChannelInfo(POSITION track, UINT channel, BYTE out[16]) {
  CDocAccess read(this);
  if (!read.IsOpen() || !GetFirstView()) return FALSE;
  _MPTRACKINFO t{};
  if (!GetTrack(track, &t, 0)) return FALSE;
  CoTaskMemFree(t.name);
  const UINT used = t.channel == static_cast<DWORD>(-1) ? channel : t.channel;
  return GetPortChannelInfo(static_cast<int>(t.port), used, out);
}
