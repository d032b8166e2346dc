/*
 * Keeps one entry per device, with its database, voice table, file paths, last event and chosen
 * range databases, and answers name, page and data requests from them. Connect has to come first:
 * it takes the host, reads the registered range databases and makes the resolver that GetName
 * needs. SelectDatabase then makes a device current, creating its entry on first use, and later
 * calls find that entry again by the device's identity. Disconnect drops the entries and the host
 * but keeps the range database list and the resolver for another Connect.
 */
#include "plugins/entrybank/manager/DataManager.h"

#include <cstring>

#include "platform/com/Register.h"
#include "platform/win32/CodePage.h"
#include "plugins/entrybank/data/ControllerDefs.h"
#include "plugins/entrybank/data/PresetFolder.h"
#include "plugins/entrybank/data/SysexDescriber.h"
#include "plugins/entrybank/data/Profile.h"
#include "plugins/entrybank/data/VoiceNameResolver.h"
#include "plugins/entrybank/manager/NameResolver.h"
#include "plugins/entrybank/manager/RecordEnum.h"
#include "plugins/entrybank/manager/ToneGenerators.h"

namespace entrybank {
namespace {

// One notifier serves all managers in the process; while it is null, changes are stored without
// telling the windows.
PageNotifier g_notifier = nullptr;

// Tells the kinds whose event owns an allocated data block. Audio is kept out because its
// allocated part is the path, which is freed separately.
bool IsDataKind(DWORD kind) { return (kind & 0x3F0000) != 0 && kind != MPEVENT_AUDIO; }

// Takes over the text: it is freed here, so the caller must not use its pointer again. Null gives
// an empty string.
std::string TakeWide(WCHAR* text) {
  std::string s = text ? zep::FromUtf16(text) : std::string();
  CoTaskMemFree(text);
  return s;
}

// The folder of a registered class's in-process server; empty when the class is not there.
std::string ServerFolder(const CLSID& clsid) {
  if (clsid == GUID{}) return {};
  // A GUID in braces takes 38 characters and a terminator, so 40 is enough.
  OLECHAR text[40];
  if (!StringFromGUID2(clsid, text, 40)) return {};
  std::string key = "CLSID\\" + zep::FromUtf16(text) + "\\InprocServer32", server;
  if (!zep::com::ReadString(HKEY_CLASSES_ROOT, key.c_str(), nullptr, &server)) return {};
  return FolderOf(server);
}

// Exactly one of the request kinds.
bool OneKind(DWORD flags, DWORD kind) { return flags == kind; }

}  // namespace

void SetPageNotifier(PageNotifier notifier) { g_notifier = notifier; }

// ---- DeviceDatabaseEntry ----

DeviceDatabaseEntry::~DeviceDatabaseEntry() {
  if (voiceTable) voiceTable->Release();
  if (database) database->Release();
  ClearStoredEvent();
}

// The kind decides which pointer is freed, so it must stay as stored until the frees are done. The
// reset afterwards makes a second call free nothing.
void DeviceDatabaseEntry::ClearStoredEvent() {
  if (storedEvent.kind == MPEVENT_AUDIO) CoTaskMemFree(storedEvent.path);
  else if (IsDataKind(storedEvent.kind)) CoTaskMemFree(storedEvent.data);
  if (storedEvent.attach) storedEvent.attach->Release();
  storedEvent = tagMPEVENT{};
  storedEvent.kind = MPEVENT_EMPTY;
}

// Makes the entry's own deep copy. The event passed in must not be the stored one, since that is
// cleared before anything is copied.
bool DeviceDatabaseEntry::StoreEvent(const tagMPEVENT& event) {
  ClearStoredEvent();
  if (event.kind == MPEVENT_AUDIO) {
    // Audio events are not kept: the entry ends up with a zeroed event, and the call still counts
    // as a success.
    storedEvent = tagMPEVENT{};
    return true;
  }
  tagMPEVENT copy = event;
  if (IsDataKind(event.kind)) {
    // Drops the caller's pointer first, so the entry can never come to free a block it does not
    // own. With a length of zero the pointer stays null.
    copy.data = nullptr;
    if (event.length) {
      copy.data = static_cast<BYTE*>(CoTaskMemAlloc(event.length));
      // The old event is already gone at this point, so a failed allocation leaves the entry with
      // an empty event.
      if (!copy.data) return false;
      // A length without data is stored as length 0, so later readers do not copy bytes that were
      // never filled.
      if (event.data) std::memcpy(copy.data, event.data, event.length);
      else copy.length = 0;
    }
  }
  // The reference is taken only after the allocation has succeeded, so the failure path above has
  // none to give back.
  if (copy.attach) copy.attach->AddRef();
  storedEvent = copy;
  return true;
}

// ---- CDataManager ----

CDataManager::CDataManager() = default;

CDataManager::~CDataManager() {
  // The entries go first, because their selected lists borrow the range databases that are
  // released last.
  RemoveEntries();
  if (m_host) m_host->Release();
  for (PluginDatabaseItem& p : m_plugins)
    if (p.database) p.database->Release();
}

DeviceDatabaseEntry* CDataManager::FindEntry(const GUID& device) const {
  for (const auto& e : m_entries)
    if (e->device == device) return e.get();
  return nullptr;
}

DeviceDatabaseEntry* CDataManager::CurrentEntry() const { return FindEntry(m_currentDevice); }

void CDataManager::RemoveEntries() {
  m_entries.clear();
  // Both pointers are borrowed from an entry, so they must be cleared whenever the entries are.
  m_currentDatabase = nullptr;
  m_currentVoiceTable = nullptr;
}

void CDataManager::ReadPluginList() {
  HKEY key = nullptr;
  // Without the registry key the list simply stays empty, and Connect still succeeds.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPluginDatabaseKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  for (DWORD i = 0;; ++i) {
    char name[129];
    // Set again for each key, because the call replaces it with the length of the name it
    // returned.
    DWORD size = sizeof name;
    if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    PluginDatabaseItem item;
    const std::u16string wide = zep::ToUtf16(name);
    // The key names are class identities in text form; a name that does not parse as one is passed
    // over.
    if (FAILED(CLSIDFromString(wide.c_str(), &item.clsid))) continue;
    m_plugins.push_back(item);
  }
  RegCloseKey(key);
}

// Creates the database on first use and keeps it, so the same index gives the same pointer from
// then on. The list keeps the reference and the caller only borrows it. Null means creation
// failed, and the next call tries again. The index must be within the list.
IZVPluginDatabase* CDataManager::PluginAt(size_t index) {
  PluginDatabaseItem& p = m_plugins[index];
  if (!p.database)
    CoCreateInstance(p.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IZVPluginDatabase, reinterpret_cast<void**>(&p.database));
  return p.database;
}

// ---- IDatabaseManager ----

STDMETHODIMP CDataManager::Connect(IUnknown* host) {
  if (!host) return E_INVALIDARG;
  // The new host is held before the old one is released, so connecting the same host again cannot
  // destroy it in between.
  host->AddRef();
  if (m_host) m_host->Release();
  m_host = host;
  // Done once for the manager's lifetime: reading the list again after a Disconnect would add each
  // database a second time.
  if (!m_resolver) {
    ReadPluginList();
    m_resolver = std::make_unique<CNameResolver>(this);
  }
  // Nothing in the system selects a device: a built-in GM entry answers for a port without one.
  if (!FindEntry(GUID{})) {
    auto entry = std::make_unique<DeviceDatabaseEntry>();
    // Level 1 lets name lookups reach the built-in tables, which this entry depends on because no
    // database is opened for it.
    entry->gmLevel = 1;
    m_entries.push_back(std::move(entry));
  }
  return S_OK;
}

STDMETHODIMP CDataManager::Disconnect() {
  RemoveEntries();
  if (m_host) m_host->Release();
  m_host = nullptr;
  return S_OK;
}

STDMETHODIMP CDataManager::GetName(DatabaseRequest* r) {
  if (!r) return E_INVALIDARG;
  if (!m_resolver) return E_FAIL;
  // Tested before the event kind, because a preset request can carry a voice event and would
  // otherwise be answered with a voice name.
  if (r->flags & DBREQ_ADPRESET) return m_resolver->ADPresetName(r);
  const DWORD kind = r->event.kind;
  if (kind & MPEVENT_VOICE) return m_resolver->VoiceName(r);
  if (kind & (MPEVENT_CONTROL | MPEVENT_RPN | MPEVENT_NRPN)) return m_resolver->ControllerName(r);
  if (kind & MPEVENT_SYSEX) return m_resolver->SysexName(r);
  return E_INVALIDARG;
}

STDMETHODIMP CDataManager::GetPageClass(DatabaseRequest* r, GUID* page, IUnknown** link) {
  if (!r || !page || !link) return E_INVALIDARG;
  *link = nullptr;
  const DWORD f = r->flags;
  // The flags must equal one request kind exactly; a combination of kinds matches none of these
  // and is refused.
  if (OneKind(f, DBREQ_VOICE)) *page = CLSID_VoicePage;
  else if (OneKind(f, DBREQ_CONTROLLER)) *page = CLSID_ControllerPage;
  else if (OneKind(f, DBREQ_SYSEXTEMPLATE)) *page = CLSID_SysexTemplatePage;
  else if (OneKind(f, DBREQ_ADPRESET)) *page = CLSID_ADPresetPage;
  else if (OneKind(f, DBREQ_SYSEXDATA)) {
    DeviceDatabaseEntry* e = CurrentEntry();
    if (e) {
      // The event and its id are kept so that the page can fetch them afterwards with
      // GetStoredEvent and GetStoredEventId.
      e->StoreEvent(r->event);
      e->storedId = r->id;
    }
    // The data pointer is read only for system exclusive events; other kinds are described as no
    // data of length 0.
    const BYTE* data = (r->event.kind & MPEVENT_SYSEX) ? r->event.data : nullptr;
    CSysexDescriber describer(m_host, e ? e->voiceTable : nullptr, e ? e->gmLevel : 0);
    describer.SetEventId(r->id);
    // Kind 1 means that there is no page for this data. The same answer is given before Connect,
    // while there is no resolver.
    const int kind = !m_resolver ? 1 : describer.PageKind(data, data ? r->event.length : 0);
    switch (kind) {
      case 1: return E_INVALIDARG;
      case 2: *page = CLSID_LetterPage; break;
      case 3: *page = CLSID_BitmapPage; break;
      case 4: *page = CLSID_UnivNonRealPage; break;
      case 6: *page = CLSID_UnivRealGPCPage; break;
      case 7: *page = CLSID_UnivRealCDSPage; break;
      case 8: *page = CLSID_UnivRealKBICPage; break;
      default: *page = CLSID_SysexDataPage; break;
    }
  } else {
    return E_INVALIDARG;
  }
  // The link is this same object, with a reference added for the caller to release.
  return QueryInterface(IID_IDatabasePageLink, reinterpret_cast<void**>(link)) == S_OK ? S_OK : E_FAIL;
}

STDMETHODIMP CDataManager::NotifyChange(DatabaseRequest* r) {
  if (!r || r->event.kind == MPEVENT_EMPTY) return E_INVALIDARG;
  // Stored before the windows are told, so a window that reads the event back during the notice
  // gets the new one.
  if (DeviceDatabaseEntry* e = CurrentEntry()) e->StoreEvent(r->event);
  const DWORD f = r->flags;
  // One hint is sent even when several flags are set; the first match in this order wins, and 0
  // stands for none of them.
  const LPARAM hint = (f & DBREQ_VOICE)                            ? DBHINT_VOICE
                      : (f & DBREQ_CONTROLLER)                     ? DBHINT_CONTROLLER
                      : (f & (DBREQ_SYSEXTEMPLATE | DBREQ_SYSEXDATA)) ? DBHINT_SYSEX
                      : (f & DBREQ_ADPRESET)                       ? DBHINT_ADPRESET
                                                                   : 0;
  for (const auto& w : m_windows)
    if (g_notifier) g_notifier(w.first, hint);
  return S_OK;
}

STDMETHODIMP CDataManager::GetCurrentEvent(DatabaseRequest* r) {
  if (!r) return E_INVALIDARG;
  r->event = tagMPEVENT{};
  // Uses the device named in the request, which need not be the current one.
  DeviceDatabaseEntry* e = FindEntry(r->device);
  if (!e) return E_FAIL;
  const tagMPEVENT& stored = e->storedEvent;
  const DWORD f = r->flags;
  if ((f & DBREQ_VOICE) && (stored.kind & MPEVENT_VOICE)) {
    r->event = stored;
    // The attachment is left out because no reference is taken for the caller; the stored event
    // stays its only holder here.
    r->event.attach = nullptr;
    return GetName(r);
  }
  if ((f & DBREQ_CONTROLLER) && (stored.kind & (MPEVENT_CONTROL | MPEVENT_RPN | MPEVENT_NRPN))) {
    r->event = stored;
    r->event.attach = nullptr;
    return m_resolver ? m_resolver->ControllerName(r) : E_FAIL;
  }
  if ((f & (DBREQ_SYSEXTEMPLATE | DBREQ_SYSEXDATA)) && (stored.kind & MPEVENT_SYSEX)) {
    r->event.kind = stored.kind;
    r->event.length = stored.length;
    // At least one byte is asked for, so a null result can only mean a failed allocation, even for
    // an empty message. The block belongs to the caller.
    r->event.data = static_cast<BYTE*>(CoTaskMemAlloc(stored.length ? stored.length : 1));
    if (!r->event.data) {
      r->event = tagMPEVENT{};
      return E_OUTOFMEMORY;
    }
    // StoreEvent sets the length to 0 when it has no bytes, so a length above 0 has a block behind
    // it.
    if (stored.length) std::memcpy(r->event.data, stored.data, stored.length);
    return S_OK;
  }
  if ((f & DBREQ_ADPRESET) && (stored.kind & MPEVENT_VOICE)) {
    r->event = stored;
    r->event.attach = nullptr;
    return m_resolver ? m_resolver->ADPresetName(r) : E_FAIL;
  }
  // Reached when the stored event is not of the kind the request asks for, for example a
  // controller request after a voice was stored.
  return E_FAIL;
}

STDMETHODIMP CDataManager::EnumControllers(DatabaseRequest* r, IDatabaseRecordEnum** out) {
  if (!r || !out || !(r->flags & (DBREQ_CONTROLLER | DBREQ_TONEGENERATORS))) return E_INVALIDARG;
  *out = nullptr;
  auto* list = new (std::nothrow) CRecordEnum;
  if (!list) return E_OUTOFMEMORY;
  // This working reference keeps the list alive while it is filled, and releasing it is all the
  // error paths need to do with the list.
  list->AddRef();
  // A request with both flags is answered with controllers; the models are listed only when the
  // controller flag is absent.
  if (!(r->flags & DBREQ_CONTROLLER)) {
    // The models the tone generator settings offer: a name and an identity each.
    for (const ToneGeneratorModel& m : ReadToneGeneratorModels()) {
      DatabaseRequest rec{};
      rec.device = m.id;
      rec.event.kind = MPEVENT_EMPTY;
      rec.name = TaskText(m.name);
      if (!rec.name) {
        list->Release();
        return E_OUTOFMEMORY;
      }
      list->Append(rec);
    }
    const HRESULT hr = list->QueryInterface(IID_IDatabaseRecordEnum, reinterpret_cast<void**>(out));
    list->Release();
    return hr == S_OK ? S_OK : E_FAIL;
  }
  DeviceDatabaseEntry* e = CurrentEntry();
  std::vector<ControllerDef> defs;
  // Without a current entry or a device ini the list stays empty, and the call still succeeds.
  if (e && !e->deviceIni.empty()) ReadControllerDefinitions(e->deviceIni, &defs);
  for (const ControllerDef& d : defs) {
    DatabaseRequest rec{};
    rec.event.kind = d.type == ControllerDef::kControl ? MPEVENT_CONTROL
                     : d.type == ControllerDef::kRpn   ? MPEVENT_RPN
                                                       : MPEVENT_NRPN;
    rec.event.bytes[0] = d.number;
    // A control change has a single number, so the second byte stays 0; for RPN and NRPN the two
    // bytes hold the number and its LSB.
    rec.event.bytes[1] = d.type == ControllerDef::kControl ? 0 : d.lsb;
    rec.name = TaskText(d.name);
    if (!rec.name) {
      list->Release();
      return E_OUTOFMEMORY;
    }
    // Only RPN and NRPN carry a value range, attached to the record as an object of its own.
    if (d.type != ControllerDef::kControl) {
      auto* range = new (std::nothrow) CParameterRange(d.minimum, d.maximum, d.defaultValue, d.useDataLsb);
      if (!range) {
        // The name has not been handed to the list yet, so it has to be freed here separately.
        CoTaskMemFree(rec.name);
        list->Release();
        return E_OUTOFMEMORY;
      }
      // This reference goes with the record through its attach pointer.
      range->AddRef();
      rec.event.attach = static_cast<IParameterRangeInfo*>(range);
    }
    list->Append(rec);
  }
  const HRESULT hr = list->QueryInterface(IID_IDatabaseRecordEnum, reinterpret_cast<void**>(out));
  // Gives up the working reference; the one taken by QueryInterface stays with the caller.
  list->Release();
  return hr == S_OK ? S_OK : E_FAIL;
}

// ---- IDeviceDatabase ----

STDMETHODIMP CDataManager::GetTransferParams(SysexTransferParams* out) {
  if (!out) return E_POINTER;
  // Whatever no later step fills in stays 0, as for a device without a database.
  std::memset(out, 0, sizeof *out);
  DeviceDatabaseEntry* e = CurrentEntry();
  if (!e) return E_FAIL;
  // Later sources override earlier ones: first the device's own values, then the entry's GM level
  // and plugin choice, then the keys present in the voice definition file.
  if (e->database) e->database->GetTransferParams(out);
  out->gmLevel = e->gmLevel;
  out->pluginSelection = e->pluginSelection;
  if (!e->voiceDefinition.empty()) {
    // The reads below name no file themselves, so it must be set before them.
    SetProfileFile(e->voiceDefinition);
    // The default of -1 marks a missing key: "TimeOut=0" replaces the device's value with 0, while
    // a file without TimeOut leaves that value alone.
    auto key = [](const char* name) { return ProfileInt("General", name, -1); };
    if (int v = key("TimeOut"); v >= 0) out->timeOut = v;
    if (int v = key("ReqTime"); v >= 0) out->reqTime = v;
    if (int v = key("DumpInterval"); v >= 0) out->dumpInterval = static_cast<BYTE>(v);
    if (int v = key("Wait"); v >= 0) out->wait = static_cast<BYTE>(v);
    if (int v = key("Bulk"); v >= 0) out->bulk = static_cast<BYTE>(v);
  }
  return S_OK;
}

// Passes the call to the current device's database. A current device without one, such as the
// built-in GM entry, answers E_FAIL.
#define ZEP_FORWARD(call) return m_currentDatabase ? m_currentDatabase->call : E_FAIL
STDMETHODIMP CDataManager::DevicePrivate2(WPARAM a, LPARAM b) { ZEP_FORWARD(DevicePrivate2(a, b)); }
STDMETHODIMP CDataManager::DevicePrivate3(WPARAM a, WPARAM b, LPARAM c) { ZEP_FORWARD(DevicePrivate3(a, b, c)); }
STDMETHODIMP CDataManager::DevicePrivate4(WPARAM a, LPARAM b) { ZEP_FORWARD(DevicePrivate4(a, b)); }
STDMETHODIMP CDataManager::DevicePrivate5(WPARAM a, LPARAM b) { ZEP_FORWARD(DevicePrivate5(a, b)); }
STDMETHODIMP CDataManager::GetADPresetTable(const ADPresetGroup** t, int* n) { ZEP_FORWARD(GetADPresetTable(t, n)); }
STDMETHODIMP CDataManager::DevicePrivate8(WPARAM a, LPARAM b) { ZEP_FORWARD(DevicePrivate8(a, b)); }
STDMETHODIMP CDataManager::DevicePrivate11(WPARAM a, WPARAM b, LPARAM c) { ZEP_FORWARD(DevicePrivate11(a, b, c)); }
STDMETHODIMP CDataManager::DevicePrivate12(WPARAM a, WPARAM b, LPARAM c) { ZEP_FORWARD(DevicePrivate12(a, b, c)); }
#undef ZEP_FORWARD

STDMETHODIMP CDataManager::GetPluginDatabases(PluginDatabaseInfo** array, int* count) {
  if (!array || !count) return E_POINTER;
  *count = 0;
  *array = static_cast<PluginDatabaseInfo*>(CoTaskMemAlloc((m_plugins.size() ? m_plugins.size() : 1) * sizeof(PluginDatabaseInfo)));
  if (!*array) return E_OUTOFMEMORY;
  // The array has room for the whole list, but databases that cannot be created are left out, so
  // count gives the filled part. Asking for the list loads each database that was not loaded
  // before.
  for (size_t i = 0; i < m_plugins.size(); ++i) {
    IZVPluginDatabase* db = PluginAt(i);
    if (!db) continue;
    PluginDatabaseInfo info{};
    db->GetInfo(&info);
    (*array)[(*count)++] = info;
  }
  return S_OK;
}

STDMETHODIMP CDataManager::IsVoiceDefined(BYTE msb, BYTE* lsb, BYTE program) {
  if (!lsb) return E_POINTER;
  DeviceDatabaseEntry* e = CurrentEntry();
  if (!e) return E_FAIL;
  // Made for this one call; it holds references to the selected databases only while it exists.
  // The caller's LSB becomes 0 when a drum kit was found only there.
  CVoiceNameResolver names(e->voiceTable, e->gmLevel, e->selected);
  const std::string name = names.VoiceName(msb, lsb, program);
  return name.empty() || name == kSilence || name == kNoVoice ? S_FALSE : S_OK;
}

STDMETHODIMP CDataManager::IsDrumVoice(BYTE msb, BYTE* lsb, const BYTE* program) {
  if (!lsb || !program) return E_POINTER;
  DeviceDatabaseEntry* e = CurrentEntry();
  if (!e) return E_FAIL;
  return CVoiceNameResolver(e->voiceTable, e->gmLevel, e->selected).IsDrumVoice(msb, lsb, *program);
}

STDMETHODIMP CDataManager::SetSelectedPlugins(const int* indices, int count) {
  DeviceDatabaseEntry* e = CurrentEntry();
  // Only a device whose descriptor allowed a plugin choice accepts one.
  if (!e || !e->pluginSelection) return E_FAIL;
  // A null array or a count of zero is the way to clear the selection; otherwise the named
  // databases are added to those already selected.
  if (!indices || count == 0) {
    e->selected.clear();
    return S_OK;
  }
  for (int i = 0; i < count; ++i) {
    // An index outside the list stops the call, and the databases before it stay selected.
    if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= m_plugins.size()) return E_FAIL;
    IZVPluginDatabase* db = PluginAt(static_cast<size_t>(indices[i]));
    if (!db) continue;
    bool already = false;
    // Comparing pointers is enough to find duplicates, because PluginAt gives the same object for
    // the same index.
    for (IZVPluginDatabase* s : e->selected) already = already || s == db;
    // No reference is taken: the plugin list holds one and is released only after the entries are
    // gone.
    if (!already) e->selected.push_back(db);
  }
  return S_OK;
}

// ---- IDeviceDatabaseSelect ----

STDMETHODIMP CDataManager::SelectDatabase(DeviceDatabaseDescriptor* d) {
  if (!d) return E_POINTER;
  m_currentDevice = d->device;
  // Cleared before anything can fail, so a device that cannot be opened leaves no forwarding to
  // the previous one.
  m_currentDatabase = nullptr;
  m_currentVoiceTable = nullptr;
  // The three texts are taken over and freed here whether or not the selection succeeds; the
  // fields are then cleared so that the caller does not free them again.
  std::string ini = TakeWide(d->deviceIni), voices = TakeWide(d->voiceDefinition), user = TakeWide(d->userVoiceFile);
  d->deviceIni = d->voiceDefinition = d->userVoiceFile = nullptr;
  // A device seen before keeps its open database, GM level, preset files, stored event and
  // selected plugins; only the three paths are renewed.
  if (DeviceDatabaseEntry* e = FindEntry(d->device)) {
    m_currentDatabase = e->database;
    m_currentVoiceTable = e->voiceTable;
    e->deviceIni = ini;
    e->voiceDefinition = voices;
    e->userVoiceFile = user;
    return S_OK;
  }
  auto entry = std::make_unique<DeviceDatabaseEntry>();
  entry->device = d->device;
  entry->gmLevel = d->gmLevel;
  entry->pluginSelection = d->pluginSelection;
  // A null class is allowed and gives an entry without a database, which is named from the range
  // databases and built-in tables.
  if (d->database != GUID{}) {
    if (FAILED(CoCreateInstance(d->database, nullptr, CLSCTX_INPROC_SERVER, IID_IDeviceDatabase,
                                reinterpret_cast<void**>(&entry->database))) ||
        !entry->database) {
      // The entry is destroyed on return and releases what it holds, so the pointer must be null
      // after a failed creation.
      entry->database = nullptr;
      return E_FAIL;
    }
    // The voice table is optional: without it the entry is still usable, and the resolver goes on
    // to its other sources.
    if (FAILED(entry->database->QueryInterface(IID_IDeviceVoiceTable, reinterpret_cast<void**>(&entry->voiceTable))))
      entry->voiceTable = nullptr;
  }
  m_currentDatabase = entry->database;
  m_currentVoiceTable = entry->voiceTable;
  entry->deviceIni = ini;
  entry->voiceDefinition = voices;
  entry->userVoiceFile = user;
  // The preset editor's files: the first ".tpm" of its folder; the preset ini beside it, else
  // beside the fallback folder's.
  entry->presetFile = FindPresetFile(ServerFolder(d->presetFolder));
  bool exists = false;
  entry->presetIni = DerivePresetIni(entry->presetFile, &exists);
  // Only the ini is taken from the fallback folder; the preset file stays the one found first.
  // When the fallback has no preset file either, the first derived path is kept although no such
  // ini exists.
  if (!exists) {
    const std::string fallback = FindPresetFile(ServerFolder(d->fallbackPresetFolder));
    if (!fallback.empty()) entry->presetIni = DerivePresetIni(fallback, &exists);
  }
  // Only the owning pointer moves into the list. The entry stays where it is, and its database and
  // voice table stay valid as the current ones.
  m_entries.push_back(std::move(entry));
  return S_OK;
}

// ---- IDatabaseData ----

STDMETHODIMP CDataManager::GetData(const GUID* key, DWORD size, void* record) {
  if (!key) return E_POINTER;
  return GetDetailRecord(*key, size, record);
}

STDMETHODIMP CDataManager::SetData(const GUID* key, DWORD size, const void* record) {
  if (!key) return E_POINTER;
  return SetDetailRecord(*key, size, record);
}

// ---- IDatabasePageLink ----

STDMETHODIMP CDataManager::RegisterWindow(HWND window, BOOL add) {
  // The registered windows are the ones NotifyChange passes to the notifier.
  if (add) m_windows.emplace(window, 0);
  else m_windows.erase(window);
  return S_OK;
}

STDMETHODIMP CDataManager::GetHost(IUnknown** out) {
  if (!out) return E_POINTER;
  *out = m_host;
  // The host is lent without adding a reference, so the caller must add its own to keep it.
  return m_host ? S_OK : E_FAIL;
}

STDMETHODIMP CDataManager::GetVoiceTable(IDeviceVoiceTable** out) {
  if (!out) return E_POINTER;
  DeviceDatabaseEntry* e = CurrentEntry();
  *out = e ? e->voiceTable : nullptr;
  // Success means that there is a current entry; the table may still be null for a device without
  // one. It is lent without a reference.
  return e ? S_OK : E_FAIL;
}

STDMETHODIMP CDataManager::GetPath(const GUID* key, WCHAR** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  DeviceDatabaseEntry* e = CurrentEntry();
  if (!e) return E_FAIL;
  if (!key) return E_INVALIDARG;
  std::string path;
  // Five of the paths are held in the entry; the patch and template inis are worked out from the
  // folder of the device ini.
  if (*key == DBPATH_PRESETFILE) path = e->presetFile;
  else if (*key == DBPATH_USERVOICE) path = e->userVoiceFile;
  else if (*key == DBPATH_PRESETINI) path = e->presetIni;
  else if (*key == DBPATH_VOICEDEF) path = e->voiceDefinition;
  else if (*key == DBPATH_DEVICEINI) path = e->deviceIni;
  else if (*key == DBPATH_PATCHINI) path = Beside(e->deviceIni, "Patch.ini");
  else if (*key == DBPATH_SYSEXTEMPLATE) path = Beside(e->deviceIni, "SysexTemplate.ini");
  else return E_INVALIDARG;  // not a shortage of memory: a key nobody knows
  *out = TaskText(path);
  return *out ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CDataManager::GetStoredEventId(MPOBJECTID* out) {
  if (!out) return E_POINTER;
  DeviceDatabaseEntry* e = CurrentEntry();
  if (!e) return E_FAIL;
  *out = e->storedId;
  return S_OK;
}

STDMETHODIMP CDataManager::SetStoredEvent(const tagMPEVENT* event) {
  if (!event) return E_POINTER;
  // Without a current entry the event is dropped and the call still succeeds. The stored id is not
  // changed, so it may belong to an earlier event.
  if (DeviceDatabaseEntry* e = CurrentEntry()) e->StoreEvent(*event);
  return S_OK;
}

STDMETHODIMP CDataManager::GetStoredEvent(tagMPEVENT* out) {
  if (!out) return E_POINTER;
  *out = tagMPEVENT{};
  DeviceDatabaseEntry* e = CurrentEntry();
  // Audio is refused because its path is not handled by the copying below.
  if (!e || e->storedEvent.kind == MPEVENT_AUDIO) return E_FAIL;
  tagMPEVENT copy = e->storedEvent;
  if (IsDataKind(copy.kind)) {
    // The caller gets a block of its own, at least one byte long, so it can outlive the next
    // StoreEvent.
    copy.data = static_cast<BYTE*>(CoTaskMemAlloc(copy.length ? copy.length : 1));
    if (!copy.data) return E_FAIL;
    if (copy.length) std::memcpy(copy.data, e->storedEvent.data, copy.length);
  }
  // The caller's copy needs its own reference; taking it after the allocation leaves nothing to
  // undo when that fails.
  if (copy.attach) copy.attach->AddRef();
  *out = copy;
  return S_OK;
}

STDMETHODIMP CDataManager::GetSelectedPlugins(IZVPluginDatabase*** array, int* count) {
  if (!array || !count) return E_POINTER;
  DeviceDatabaseEntry* e = CurrentEntry();
  if (!e) return E_FAIL;
  const size_t n = e->selected.size();
  *array = static_cast<IZVPluginDatabase**>(CoTaskMemAlloc((n ? n : 1) * sizeof(IZVPluginDatabase*)));
  if (!*array) return E_OUTOFMEMORY;
  // The array belongs to the caller, but the databases in it are borrowed, without added
  // references.
  for (size_t i = 0; i < n; ++i) (*array)[i] = e->selected[i];
  *count = static_cast<int>(n);
  return S_OK;
}

}  // namespace entrybank
