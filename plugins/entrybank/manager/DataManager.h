// The database manager: one per song. It keeps the attached device databases (one entry each,
// the last selected current), names events for the editors, enumerates controllers and the
// tone-generator models, chooses the page that edits an event and links the pages back to the
// current entry.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/Database.h"
#include "platform/com/Module.h"

namespace entrybank {

struct DeviceDatabaseEntry {
  IDeviceDatabase* database = nullptr;     // owned reference or null
  IDeviceVoiceTable* voiceTable = nullptr; // owned reference or null
  std::string presetFile;
  std::string deviceIni;
  std::string voiceDefinition;
  std::string presetIni;
  std::string userVoiceFile;
  std::vector<IZVPluginDatabase*> selected;  // the manager's plug-in list owns them
  tagMPEVENT storedEvent{};
  MPOBJECTID storedId{};
  BYTE gmLevel = 0;
  BYTE pluginSelection = 0;
  GUID device{};

  DeviceDatabaseEntry() = default;
  DeviceDatabaseEntry(const DeviceDatabaseEntry&) = delete;
  DeviceDatabaseEntry& operator=(const DeviceDatabaseEntry&) = delete;
  ~DeviceDatabaseEntry();
  // Frees what the stored event owns and leaves it empty (kind 1).
  void ClearStoredEvent();
  // A copy of the event (its data and attachment its own); an audio event leaves it all zero.
  bool StoreEvent(const tagMPEVENT& event);
};

struct PluginDatabaseItem {
  CLSID clsid{};
  IZVPluginDatabase* database = nullptr;  // created on first use
};

class CNameResolver;

// Posts a change notice to a page window when it still exists; installed by the module, whose
// window layer knows the windows (without one nothing is posted).
using PageNotifier = bool (*)(HWND window, LPARAM hint);
void SetPageNotifier(PageNotifier notifier);

class CDataManager final
    : public zep::com::Object<IDatabasePageLink, IDeviceDatabase, IDatabaseManager, IDeviceDatabaseSelect,
                              IDatabaseData> {
 public:
  CDataManager();
  ~CDataManager() override;

  // IDatabaseManager
  STDMETHODIMP Connect(IUnknown* host) override;
  STDMETHODIMP Disconnect() override;
  STDMETHODIMP GetName(DatabaseRequest* request) override;
  STDMETHODIMP GetPageClass(DatabaseRequest* request, GUID* pageClsid, IUnknown** link) override;
  STDMETHODIMP NotifyChange(DatabaseRequest* request) override;
  STDMETHODIMP GetCurrentEvent(DatabaseRequest* request) override;
  STDMETHODIMP EnumControllers(DatabaseRequest* request, IDatabaseRecordEnum** out) override;

  // IDeviceDatabase
  STDMETHODIMP GetTransferParams(SysexTransferParams* out) override;
  STDMETHODIMP DevicePrivate2(WPARAM a, LPARAM b) override;
  STDMETHODIMP DevicePrivate3(WPARAM a, WPARAM b, LPARAM c) override;
  STDMETHODIMP DevicePrivate4(WPARAM a, LPARAM b) override;
  STDMETHODIMP DevicePrivate5(WPARAM a, LPARAM b) override;
  STDMETHODIMP GetPluginDatabases(PluginDatabaseInfo** array, int* count) override;
  STDMETHODIMP GetADPresetTable(const ADPresetGroup** table, int* count) override;
  STDMETHODIMP DevicePrivate8(WPARAM a, LPARAM b) override;
  STDMETHODIMP IsVoiceDefined(BYTE msb, BYTE* lsb, BYTE program) override;
  STDMETHODIMP IsDrumVoice(BYTE msb, BYTE* lsb, const BYTE* program) override;
  STDMETHODIMP DevicePrivate11(WPARAM a, WPARAM b, LPARAM c) override;
  STDMETHODIMP DevicePrivate12(WPARAM a, WPARAM b, LPARAM c) override;
  STDMETHODIMP SetSelectedPlugins(const int* indices, int count) override;

  // IDeviceDatabaseSelect
  STDMETHODIMP SelectDatabase(DeviceDatabaseDescriptor* descriptor) override;

  // IDatabaseData: the tone generators' detail set-ups.
  STDMETHODIMP GetData(const GUID* key, DWORD size, void* record) override;
  STDMETHODIMP SetData(const GUID* key, DWORD size, const void* record) override;

  // IDatabasePageLink
  STDMETHODIMP RegisterWindow(HWND window, BOOL add) override;
  STDMETHODIMP GetHost(IUnknown** out) override;
  STDMETHODIMP GetVoiceTable(IDeviceVoiceTable** out) override;
  STDMETHODIMP GetPath(const GUID* key, WCHAR** out) override;
  STDMETHODIMP GetStoredEventId(MPOBJECTID* out) override;
  STDMETHODIMP SetStoredEvent(const tagMPEVENT* event) override;
  STDMETHODIMP GetStoredEvent(tagMPEVENT* out) override;
  STDMETHODIMP GetSelectedPlugins(IZVPluginDatabase*** array, int* count) override;

  // What the look-ups read.
  DeviceDatabaseEntry* CurrentEntry() const;
  IUnknown* Host() const { return m_host; }
  size_t PluginCount() const { return m_plugins.size(); }
  size_t EntryCount() const { return m_entries.size(); }
  size_t WindowCount() const { return m_windows.size(); }

 private:
  DeviceDatabaseEntry* FindEntry(const GUID& device) const;
  void RemoveEntries();
  void ReadPluginList();
  IZVPluginDatabase* PluginAt(size_t index);

  IDeviceDatabase* m_currentDatabase = nullptr;
  IDeviceVoiceTable* m_currentVoiceTable = nullptr;
  IUnknown* m_host = nullptr;
  GUID m_currentDevice{};
  std::unique_ptr<CNameResolver> m_resolver;
  std::vector<PluginDatabaseItem> m_plugins;
  std::map<HWND, BYTE> m_windows;
  std::vector<std::unique_ptr<DeviceDatabaseEntry>> m_entries;
};

}  // namespace entrybank
