/*
 * Reads plug-in classes from the registry into a catalogue and turns its entries into connected,
 * running instances. An instance is a separate info with the entry's texts copied, so the entry
 * itself gets no client. Saved state travels the other way: SaveInstanceState writes an instance's
 * stream into the catalogue entry of the same class id, and CreateInstance loads it into the next
 * instance made from that entry. The list object is also the host the plug-ins see, and it passes
 * notifications and positions on to the sinks they advise.
 */
#include "framework/plugins/MidiPluginList.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/com/Com.h"
#include "platform/com/Persist.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Registry.h"

namespace {

// The default value of HKEY_CLASSES_ROOT\<path> (at most 260 bytes).
bool ReadClassesDefault(const std::string& path, CString& out) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char buf[260] = {};
  // One byte of the zeroed buffer is held back, so the text ends in a null even if the stored
  // value does not. A value over 259 bytes makes the query, and so the function, fail.
  DWORD size = sizeof buf - 1, type = 0;
  const bool ok = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS &&
                  (type == REG_SZ || type == REG_EXPAND_SZ);
  RegCloseKey(key);
  if (ok) out = buf;
  return ok;
}

}  // namespace

// ---------------------------------------------------------------- CMidiPluginInfo

CMidiPluginInfo::~CMidiPluginInfo() {
  // Any of these pointers may be null, as creation can stop at several points and catalogue
  // entries have no client.
  if (m_modeInterface) m_modeInterface->Release();
  if (m_client) {
    m_client->Disconnect();
    m_client->Release();
  }
  if (m_savedState) m_savedState->Release();
}

BOOL CMidiPluginInfo::CreateAndConnect(IUnknown* host, IMPClientSite* site, DWORD context, int mode) {
  const std::u16string text = zep::ToUtf16(static_cast<LPCTSTR>(m_clsidText));
  CLSID clsid{};
  if (FAILED(CLSIDFromString(text.c_str(), &clsid))) return FALSE;
  if (FAILED(CoCreateInstance(clsid, nullptr, context, IID_IMPClient, reinterpret_cast<void**>(&m_client))) ||
      !m_client)
    return FALSE;
  // Set before Connect, which is given the address of this field and not a copy.
  m_hostFlags = mode == 2 ? 0x80 : 0x55;
  if (FAILED(m_client->Connect(host, site, static_cast<DWORD>(mode), 0, &m_hostFlags))) return FALSE;
  if (FAILED(m_client->QueryInterface(IID_IMPClientMode, reinterpret_cast<void**>(&m_modeInterface))) ||
      !m_modeInterface) {
    // A plug-in without the mode interface is still accepted and keeps the default m_mode of 2.
    m_modeInterface = nullptr;
    return TRUE;
  }
  int first = 0, unused = 0, supported = 0;
  if (FAILED(m_modeInterface->GetModes(&first, &unused, &supported))) return FALSE;
  // Bit 2 wins over bit 1: a supported value of 3 gives mode 2, 1 gives mode 1, and 4 refuses the
  // plug-in. The mode argument plays no part in this choice.
  if (supported & 2) m_mode = 2;
  else if (supported & 1) m_mode = 1;
  else return FALSE;
  return SUCCEEDED(m_modeInterface->SetMode(m_mode));
}

// ---------------------------------------------------------------- CMidiPluginTable

POSITION CMidiPluginTable::Add(CMidiPluginInfo* info) {
  m_lock.Lock();
  m_lock.Unlock();
  try {
    return m_list.AddTail(info);
  } catch (...) {
    // The table owns info from the moment of the call, so after a null result the caller must not
    // touch it.
    delete info;
    return nullptr;
  }
}

void CMidiPluginTable::Remove(CMidiPluginInfo* info) {
  m_lock.Lock();
  m_lock.Unlock();
  // An info that is not in this table is left alone and not deleted.
  if (POSITION p = m_list.Find(info)) {
    m_list.RemoveAt(p);
    delete info;
  }
}

void CMidiPluginTable::RemoveAll() {
  m_lock.Lock();
  m_lock.Unlock();
  for (POSITION p = m_list.GetHeadPosition(); p;) delete m_list.GetNext(p);
  m_list.RemoveAll();
}

// ---------------------------------------------------------------- CMidiPluginList

CMidiPluginList::CMidiPluginList(CPlugSysDoc* document) : m_document(document) {}

// The catalogue and its saved streams go afterwards, with the members' own destructors.
CMidiPluginList::~CMidiPluginList() {
  // Every running plug-in is disconnected before the connection points go.
  m_instances.RemoveAll();
  m_notify.UnadviseAll();
  m_position.UnadviseAll();
}

void CMidiPluginList::AddFromRegistry(LPCSTR root) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, root, 0, KEY_ENUMERATE_SUB_KEYS | KEY_READ, &key) != ERROR_SUCCESS) return;
  for (DWORD i = 0;; ++i) {
    char name[257] = {};
    DWORD len = 256;
    // Any error ends the scan, the end of the subkeys included.
    if (RegEnumKeyExA(key, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    auto* info = new CMidiPluginInfo;
    info->m_clsidText = name;
    // The index is the number of entries added so far. Rejected subkeys use none up, and a second
    // root carries on: after 3 entries its first one gets index 3.
    info->m_index = m_catalogue.GetCount();
    const std::string clsidKey = std::string("CLSID\\") + name;
    CString path;
    bool ok = ReadClassesDefault(clsidKey, info->m_displayName);
    // A HelpDir value is taken as the folder unchanged. Only without one is the folder cut from
    // the server's path, with the in-process server tried first.
    if (ok && !ReadClassesDefault(clsidKey + "\\HelpDir", info->m_folder)) {
      ok = ReadClassesDefault(clsidKey + "\\InprocServer32", path) || ReadClassesDefault(clsidKey + "\\LocalServer32", path);
      if (ok) {
        // The server's folder: up to its last separator ('\\' in stored Windows paths, '/' here).
        const int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
        // For C:\Plug\a.dll the cut is at 7, which gives C:\Plug; a path with no separator is kept
        // whole.
        info->m_folder = cut >= 0 ? path.Left(cut) : path;
      }
    }
    if (!ok) {
      delete info;
      continue;
    }
    HKEY entry = nullptr;
    const std::string entryPath = std::string(root) + "\\" + name;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, entryPath.c_str(), 0, KEY_READ, &entry) == ERROR_SUCCESS) {
      // An entry without a REG_DWORD Type value keeps the default m_type.
      DWORD value = 0, size = sizeof value, type = 0;
      if (RegQueryValueExA(entry, "Type", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
          type == REG_DWORD)
        info->m_type = value;
      RegCloseKey(entry);
    }
    // A failed Add has already deleted info, so the loop only has to end.
    if (!m_catalogue.Add(info)) break;
  }
  RegCloseKey(key);
}

CMidiPluginInfo* CMidiPluginList::CreateInstance(CMidiPluginInfo* entry, DWORD context, int mode) {
  if (!entry) return nullptr;
  auto* info = new CMidiPluginInfo;
  info->m_clsidText = entry->m_clsidText;
  info->m_displayName = entry->m_displayName;
  info->m_folder = entry->m_folder;
  info->m_index = entry->m_index;
  info->m_type = entry->m_type;
  // The cast chooses one of the two COM bases, since a direct conversion to IUnknown would be
  // ambiguous.
  if (!info->CreateAndConnect(static_cast<IMPClientSite*>(this), this, context, mode)) {
    delete info;
    return nullptr;
  }
  if (!m_instances.Add(info)) return nullptr;
  if (entry->m_savedState) {
    IPersistStream* persist = nullptr;
    if (SUCCEEDED(info->m_client->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist))) && persist) {
      LARGE_INTEGER zero{};
      // The last Save left the stream position behind the data, so it is rewound before each load.
      const bool loaded = SUCCEEDED(entry->m_savedState->Seek(zero, STREAM_SEEK_SET, nullptr)) &&
                          SUCCEEDED(persist->Load(entry->m_savedState));
      persist->Release();
      if (!loaded) {
        // Remove also deletes the info, which disconnects the plug-in.
        m_instances.Remove(info);
        return nullptr;
      }
    }
  }
  return info;
}

// Makes a new instance at each call and does not look among the running ones. With duplicate class
// ids the entry read first wins.
CMidiPluginInfo* CMidiPluginList::FindByClsid(LPCTSTR clsidText, int mode) {
  for (POSITION p = m_catalogue.GetHeadPosition(); p;) {
    CMidiPluginInfo* entry = m_catalogue.GetNext(p);
    if (entry->m_clsidText.CompareNoCase(clsidText) == 0) return CreateInstance(entry, 5, mode);
  }
  return nullptr;
}

BOOL CMidiPluginList::SaveInstanceState(CMidiPluginInfo* instance) {
  if (!instance || !instance->m_client) return TRUE;
  IPersistStream* persist = nullptr;
  if (FAILED(instance->m_client->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist))) || !persist)
    return TRUE;
  BOOL result = TRUE;
  CMidiPluginInfo* entry = nullptr;
  // Only a clear S_FALSE skips the save; an error from IsDirty counts as dirty.
  if (persist->IsDirty() != S_FALSE) {
    for (POSITION p = m_catalogue.GetHeadPosition(); p && !entry;) {
      CMidiPluginInfo* e = m_catalogue.GetNext(p);
      if (e->m_clsidText == instance->m_clsidText) entry = e;
    }
  }
  if (entry) {
    bool ok = entry->m_savedState || SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &entry->m_savedState));
    ULARGE_INTEGER size{};
    LARGE_INTEGER zero{};
    // The stream is reused between saves, so it is resized and rewound to overwrite the older
    // state.
    ok = ok && SUCCEEDED(persist->GetSizeMax(&size)) && SUCCEEDED(entry->m_savedState->SetSize(size)) &&
         SUCCEEDED(entry->m_savedState->Seek(zero, STREAM_SEEK_SET, nullptr)) &&
         SUCCEEDED(persist->Save(entry->m_savedState, TRUE));
    if (!ok) {
      // A partly written stream is dropped, so the next instance starts without state and not from
      // a broken one.
      if (entry->m_savedState) entry->m_savedState->Release();
      entry->m_savedState = nullptr;
      result = FALSE;
    }
  }
  persist->Release();
  return result;
}

void CMidiPluginList::FireNotify(const tagMPNOTIFY* record) {
  m_notify.ForEach<IMPNotifySink>([&](IMPNotifySink* s) { s->OnNotify(record); });
}

void CMidiPluginList::FireEvent(int position) {
  m_position.ForEach<IMPPositionSink>([&](IMPPositionSink* s) { s->OnPosition(static_cast<int64_t>(position)); });
}

STDMETHODIMP CMidiPluginList::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (m_document && SUCCEEDED(m_document->GetHostInterface(iid, out)) && *out) return S_OK;
  if (iid == IID_IUnknown || iid == IID_IMPClientSite) *out = static_cast<IMPClientSite*>(this);
  else if (iid == IID_IConnectionPointContainer) *out = static_cast<IConnectionPointContainer*>(this);
  else *out = FindInterface(iid);
  if (!*out) return E_NOINTERFACE;
  // The count is kept, but Release never deletes the object: its lifetime is its owner's.
  AddRef();
  return S_OK;
}

STDMETHODIMP CMidiPluginList::Request(const tagMPEVENT* event, DWORD what) {
  if (!m_document) return E_FAIL;
  // With a document but no site the request is dropped and reported as done.
  if (!m_document->m_pSite) return S_OK;
  return m_document->CallHostObject(event, what);
}
