/*
 * Holds the list editor's document: its stored settings, its link to the host's song, and the
 * names of ports and tone generators. On connecting, a host with the second services interface
 * answers channel queries itself; otherwise the document reads the tone generators from the entry
 * database, takes the host's port services and loads the tone map. GetPortChannelInfo follows the
 * same choice, asking the host first and the document's own port map second. Disconnecting writes
 * the tone map back before the port services are released. A list of live documents lets a bare
 * COM pointer be traced back to its document.
 */
#include "plugins/list/ListDoc.h"

#include <algorithm>
#include <vector>

#include "framework/doc/PlugApp.h"
#include "framework/ui/IndexedStreams.h"
#include "framework/ui/KeyAssignDlg.h"
#include "plugins/list/ListPropPage.h"
#include "plugins/list/ListVariant.h"
#include "plugins/list/ListVw.h"
#include "platform/afx/Archive.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/File.h"
#include "platform/win32/ShellFolder.h"

namespace {
constexpr LPCTSTR kSettings = "Settings";
// Every living document, not owned: the constructor adds it and the destructor takes it out, so
// FromObject never meets a dead pointer.
std::vector<CListDoc*> g_documents;
}  // namespace

CListDoc::CListDoc() {
  // The module's own profile, whoever makes the document.
  AFX_MANAGE_STATE(m_pModuleState);
  CWinApp* app = AfxGetApp();
  if (app) {
    m_timeDisplay = app->GetProfileInt(kSettings, "Time Display", 0) != 0;
    m_middleC3 = app->GetProfileInt(kSettings, "Middle C As C3", 1) != 0;
    m_clickMonitor = static_cast<int>(app->GetProfileInt(kSettings, "Click Monitor", 0));
  }
  g_documents.push_back(this);
}

// Writes only on a difference. A missing entry reads back as ~value (-1 for 0), which can't equal
// value, so it gets written even when it matches the default used at load time.
void WriteListSetting(CWinApp* app, LPCTSTR section, LPCTSTR entry, int value) {
  // The default read for a missing entry is never the value itself.
  if (static_cast<int>(app->GetProfileInt(section, entry, ~value)) != value) app->WriteProfileInt(section, entry, value);
}

// The binary form of the same rule: a missing entry, another size or other bytes cause a write.
void WriteListSetting(CWinApp* app, LPCTSTR section, LPCTSTR entry, const BYTE* data, UINT bytes) {
  LPBYTE stored = nullptr;
  UINT size = 0;
  // The size is compared before the bytes, so std::equal can't run past the end of a shorter
  // stored block.
  const bool same = app->GetProfileBinary(section, entry, &stored, &size) && stored && size == bytes &&
                    std::equal(data, data + bytes, stored);
  // GetProfileBinary hands over a new[] buffer that the caller owns; it stays null when nothing
  // was found, which delete[] accepts.
  delete[] stored;
  if (!same) app->WriteProfileBinary(section, entry, const_cast<LPBYTE>(data), bytes);
}

CListDoc::~CListDoc() {
  g_documents.erase(std::find(g_documents.begin(), g_documents.end(), this));
  ReleaseEntryDatabase(&m_ownDatabase);
  if (m_portServices) m_portServices->Release();
  if (m_zwDatabase) m_zwDatabase->Release();
  // Has to come before AfxGetApp, which would otherwise give the application of whichever module
  // is current, and with it another profile.
  AFX_MANAGE_STATE(m_pModuleState);
  if (CWinApp* app = AfxGetApp()) {
    WriteListSetting(app, kSettings, "Time Display", m_timeDisplay ? 1 : 0);
    WriteListSetting(app, kSettings, "Middle C As C3", m_middleC3 ? 1 : 0);
    WriteListSetting(app, kSettings, "Click Monitor", m_clickMonitor);
  }
}

// COM promises one fixed pointer per object only for IUnknown, so both sides are compared by that
// and not by the interface passed in. Null or a foreign object gives null.
CListDoc* CListDoc::FromObject(IUnknown* object) {
  IUnknown* identity = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) return nullptr;
  // Released at once because only the address is compared; the caller's own reference keeps the
  // object alive.
  identity->Release();
  for (CListDoc* doc : g_documents)
    if (doc->GetIdentity() == identity) return doc;
  return nullptr;
}

// The casts matter: the result travels as void*, so it must already be the address of the exact
// interface asked for.
void* CListDoc::FindInterface(REFIID iid) {
  if (iid == IID_ISpecifyPropertyPages) return static_cast<ISpecifyPropertyPages*>(&m_pages);
  if (iid == IID_IListDocPointer) return static_cast<IListDocPointer*>(&m_pointer);
  return CPersistDoc::FindInterface(iid);
}

STDMETHODIMP CListDoc::PagesPart::GetPages(CAUUID* pages) {
  if (!pages) return E_POINTER;
  // From the COM task allocator, since the caller of GetPages frees the array with CoTaskMemFree.
  pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
  if (!pages->pElems) {
    pages->cElems = 0;
    return E_OUTOFMEMORY;
  }
  pages->cElems = 1;
  pages->pElems[0] = *ListBuildVariant().page;
  return S_OK;
}

// Gives the bare document pointer with no reference added: the caller must not release it or keep
// it beyond the document's life.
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
  // A host with the second services face names ports and tone generators itself.
  if (m_pServices2 || !host) return hr;
  IDatabaseManager* db = GetEntryDatabase();
  if (!db) return hr;
  ReadToneGenerators();
  // The tone map is loaded only when the port services are newly taken. While they are held,
  // connecting again leaves the map in memory as it is.
  if (!m_portServices &&
      SUCCEEDED(host->QueryInterface(IID_IMPClientServices, reinterpret_cast<void**>(&m_portServices))) &&
      m_portServices)
    LoadToneMap();
  db->Release();
  return hr;
}

void CListDoc::OnDisconnect() {
  ReleaseEntryDatabase(&m_ownDatabase);
  CPersistDoc::OnDisconnect();
  // Held services mean LoadToneMap has run, so a map that was never loaded isn't saved. Clearing
  // the pointer makes the next connection load it again.
  if (m_portServices) {
    SaveToneMap();
    m_portServices->Release();
    m_portServices = nullptr;
  }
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
  // A negative count is taken as 0 so that the cast can't turn it into a huge size. Three items
  // give 12 + 8 * 3 = 36 bytes.
  return 12 + 8 * static_cast<DWORD>(std::max(0, frame->m_blockCombo.GetCount()));
}

void CListDoc::GetClassID(CLSID* clsid) { *clsid = *ListBuildVariant().document; }

IDatabaseManager* CListDoc::GetEntryDatabase() { return ::GetEntryDatabase(this, &m_ownDatabase); }

BOOL CListDoc::GetZWDatabase(IZWDatabase** out) { return ::GetZWDatabase(&m_zwDatabase, out); }

BOOL CListDoc::GetPortChannelInfo(int port, UINT channel, BYTE out[16]) {
  if (m_pServices2) return SUCCEEDED(m_pServices2->GetPortChannelInfo(port, channel, out));
  const list::CListPort* found = m_portMap.FindById(static_cast<DWORD>(port));
  // From here the document's own map answers; out is left untouched when the port or its channel
  // is unknown.
  list::ToneId id{};
  if (!found || !found->GetChannelInfo(channel, &id)) return FALSE;
  memcpy(out, id.data(), 16);
  return TRUE;
}

BOOL CListDoc::GetTrackPortChannelInfo(POSITION track, UINT channel, BYTE out[16]) {
  CDocAccess read(this);
  if (!read.IsOpen() || !GetFirstView()) return FALSE;
  _MPTRACKINFO t{};
  if (!GetTrack(track, &t, 0)) return FALSE;
  // Only the port and channel are needed, but the name came allocated with the track info and must
  // be freed here.
  CoTaskMemFree(t.name);
  // A track's own channel wins; -1 means it has none. With channel 9 asked for, a track set to 3
  // uses 3 and a track set to -1 uses 9.
  const UINT used = t.channel == static_cast<DWORD>(-1) ? channel : t.channel;
  return GetPortChannelInfo(static_cast<int>(t.port), used, out);
}

// Ports with equal ids keep the map's order. The pointers are borrowed from the map, so they must
// not be deleted or kept across RebuildPortMap.
std::vector<std::pair<list::CListPort*, WORD>> CListDoc::ListPortsById() const {
  std::vector<std::pair<list::CListPort*, WORD>> ports;
  for (const auto& [key, port] : m_portMap.Ports()) ports.emplace_back(port.get(), key);
  std::stable_sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) { return a.first->m_id < b.first->m_id; });
  return ports;
}

// Empties the map first, so it stays empty without port services or when the list can't be had.
// The names and the array arrive allocated and are all freed here; each new port belongs to the
// map once added.
void CListDoc::RebuildPortMap() {
  m_portMap.RemoveAll();
  MPPORTLIST ports{};
  if (!m_portServices || FAILED(m_portServices->GetPortList(TRUE, &ports))) return;
  for (DWORD i = 0; i < ports.count && ports.entries; ++i) {
    MPPORTINFO& info = ports.entries[i];
    auto* port = new (std::nothrow) list::CListPort;
    if (port) {
      if (info.name) port->m_name = zep::FromUtf16(reinterpret_cast<const char16_t*>(info.name)).c_str();
      port->m_id = info.port;
      m_portMap.Add(port);
    }
    CoTaskMemFree(info.name);
    info.name = nullptr;
    if (!port) {
      // Out of memory: the names of the ports not taken are freed all the same.
      for (DWORD j = i + 1; j < ports.count; ++j) CoTaskMemFree(ports.entries[j].name);
      break;
    }
  }
  CoTaskMemFree(ports.entries);
  m_toneMap.ApplyToPorts(m_portMap);
}

// Reads through m_ownDatabase directly, so GetEntryDatabase has to be called first, as OnConnect
// does. Without a database the list ends up empty; a failure midway keeps the entries read so far.
void CListDoc::ReadToneGenerators() {
  m_toneGenerators.clear();
  if (!m_ownDatabase) return;
  DatabaseRequest request{};
  request.flags = DBREQ_TONEGENERATORS;
  IDatabaseRecordEnum* entries = nullptr;
  if (FAILED(m_ownDatabase->EnumControllers(&request, &entries)) || !entries) return;
  POSITION pos = nullptr;
  if (SUCCEEDED(entries->GetHeadPosition(&pos)))
    while (pos) {
      DatabaseRequest entry{};
      if (FAILED(entries->GetNext(&pos, &entry))) break;
      // A group text of length 6 gives at most 5 characters, fewer if a zero byte comes sooner;
      // length 1 is the leading byte alone and leaves the text empty.
      list::ToneGeneratorEntry e;
      if (entry.name) e.name = zep::FromUtf16(reinterpret_cast<const char16_t*>(entry.name)).c_str();
      // The name stays the enumerator's. A meta-kind entry carries its group text after one
      // leading byte.
      if (entry.event.kind == DBENTRY_GROUPTEXT && entry.event.data && entry.event.length > 1)
        e.text = CString(reinterpret_cast<const char*>(entry.event.data) + 1,
                         static_cast<int>(strnlen(reinterpret_cast<const char*>(entry.event.data) + 1,
                                                  entry.event.length - 1)));
      // The attached object comes with a reference that has to be given back for each entry,
      // whatever its kind.
      if (entry.event.attach) entry.event.attach->Release();
      memcpy(e.id.data(), &entry.device, 16);
      m_toneGenerators.push_back(e);
    }
  entries->Release();
}

CString CListDoc::SettingsFolder() {
  CString folder;
  if (!MakeSettingsFolder(folder, CSIDL_LOCAL_APPDATA, "VELTRA\\MERLUNE Common\\List"))
    folder = CPlugApp::Current() ? CPlugApp::Current()->m_moduleFolder : CString();
  return folder;
}

// The file name is appended without a separator, so the folder must end in a backslash.
CString CListDoc::ToneMapPath() { return SettingsFolder() + "TGMap.stg"; }

CString CListDoc::ShippedToneMapPath() {
  return (CPlugApp::Current() ? CPlugApp::Current()->m_moduleFolder : CString()) + "TGMap.stg";
}

void CListDoc::LoadToneMap() {
  m_toneMap.RemoveAll();
  m_toneMapUnread = FALSE;
  m_toneMapChanged = FALSE;
  CString path = ToneMapPath();
  // The user's own file comes first, the shipped one only when that is absent. Saving goes to
  // ToneMapPath in either case.
  if (::GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) path = ShippedToneMapPath();
  const bool there = ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
  const BOOL loaded =
      there && LoadStorageFile(path, m_toneMap.m_name, [this](IStorage* part) { return m_toneMap.LoadFromStorage(part); });
  if (loaded) return;
  // What a damaged file held is not kept half; the map comes from the song's ports.
  m_toneMapUnread = there;
  RebuildPortMap();
  m_toneMap.BuildFromPorts(m_portMap);
}

BOOL CListDoc::SaveToneMap() {
  // A map built in place of an unreadable file doesn't overwrite that file until m_toneMapChanged
  // is set. A successful save lifts the block, since the file then holds this map.
  if (m_toneMapUnread && !m_toneMapChanged) return FALSE;
  const BOOL saved =
      SaveStorageFile(ToneMapPath(), m_toneMap.m_name, [this](IStorage* part) { return m_toneMap.SaveToStorage(part); });
  if (saved) m_toneMapUnread = FALSE;
  return saved;
}
