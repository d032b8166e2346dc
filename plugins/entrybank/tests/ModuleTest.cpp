// The built module: its registration in the registry, its unloading rule, and the manager a
// real song connects once the installation names it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/Database.h"
#include "main/song/BrevanoDoc.h"
#include "platform/afx/ui/GdiTypes.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/win32/CodePage.h"

namespace entrybank::test {
namespace {

using Bytes = std::vector<BYTE>;

constexpr const char* kManagerClsid = "{9815CF9D-B24E-40E8-8450-9B63E8BF9C89}";
constexpr const char* kCustomEntry =
    "Software\\Veltra\\CustomDB\\{9815CF9D-B24E-40E8-8450-9B63E8BF9C89}\\EntryBank Database Manager";

std::string ModulePath() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? std::string(dir) + "/EntryBank.so" : std::string();
}

std::string Text(HKEY root, const std::string& key, const char* name) {
  std::string out;
  return zep::com::ReadString(root, key.c_str(), name, &out) ? out : "(missing)";
}

class Module : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, "Software\\Veltra");
    zep::com::DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID");
    module = dlopen(ModulePath().c_str(), RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    reg = reinterpret_cast<LPFNREGISTERSERVER>(dlsym(module, "DllRegisterServer"));
    unreg = reinterpret_cast<LPFNREGISTERSERVER>(dlsym(module, "DllUnregisterServer"));
    canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(dlsym(module, "DllCanUnloadNow"));
    ASSERT_TRUE(reg && unreg && canUnload);
  }
  void TearDown() override {
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, "Software\\Veltra");
    if (module) dlclose(module);
  }
  void* module = nullptr;
  LPFNREGISTERSERVER reg = nullptr, unreg = nullptr;
  LPFNCANUNLOADNOW canUnload = nullptr;
};

TEST_F(Module, RegistersItsClassesAndEntriesAndUnregistersTheClasses) {
  EXPECT_EQ(reg(), S_OK);
  EXPECT_EQ(reg(), S_OK);  // twice: the same values again
  const std::string path = ModulePath();
  const std::string managerKey = std::string("CLSID\\") + kManagerClsid;
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, managerKey, nullptr), "EntryBank Database Manager");
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, managerKey + "\\InprocServer32", "ThreadingModel"), "Both");
  EXPECT_NE(Text(HKEY_CLASSES_ROOT, managerKey + "\\InprocServer32", nullptr).find("EntryBank.so"), std::string::npos);
  EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, kCustomEntry, "DeviceID"), "{7D244920-E0D4-4daa-8CE8-9EF778FF9AA4}");
  DWORD flags = 0, type = 0, size = sizeof flags;
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCustomEntry, 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, "Flags", nullptr, &type, reinterpret_cast<BYTE*>(&flags), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(flags, 0x30000u);
  EXPECT_NE(Text(HKEY_LOCAL_MACHINE, kCustomEntry, "Path").find("EntryBank.so"), std::string::npos);
  const struct {
    const char* clsid;
    const char* name;
  } pages[] = {
      {"{909CE05E-C221-4636-8F73-219DC75D7EA5}", "Voice PropertyPage"},
      {"{E24C07DE-E08C-4D69-BBF2-452C45017A5F}", "SysexDataSelectionList Property Page"},
      {"{F6E62FF8-CFE8-4C8D-A90A-A624EFA38E1E}", "UnivRealKBIC Property Page"},
  };
  for (const auto& p : pages) {
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, std::string("CLSID\\") + p.clsid, nullptr), p.name);
    EXPECT_EQ(Text(HKEY_CLASSES_ROOT, std::string("CLSID\\") + p.clsid + "\\InprocServer32", "ThreadingModel"),
              "Apartment");
  }
  EXPECT_NE(Text(HKEY_LOCAL_MACHINE, std::string("Software\\Veltra\\ZVDatabase\\") + kManagerClsid, "Path"),
            "(missing)");
  // The module does not name itself the song's database manager: the installation does.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDatabaseManagerKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(unreg(), S_OK);
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, managerKey, nullptr), "(missing)");
  EXPECT_NE(Text(HKEY_LOCAL_MACHINE, std::string("Software\\Veltra\\ZVDatabase\\") + kManagerClsid, "Path"),
            "(missing)");  // left in place
  // Without the CustomDB entry the first deletion fails and the class keys stay.
  EXPECT_EQ(reg(), S_OK);
  zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, "Software\\Veltra\\CustomDB");
  EXPECT_EQ(unreg(), SELFREG_E_CLASS);
  EXPECT_EQ(Text(HKEY_CLASSES_ROOT, managerKey, nullptr), "EntryBank Database Manager");
}

TEST_F(Module, StaysLoadedWhileAManagerLives) {
  ASSERT_EQ(reg(), S_OK);
  CoInitialize(nullptr);
  CLSID clsid;
  ASSERT_EQ(CLSIDFromString(zep::ToUtf16(kManagerClsid).c_str(), &clsid), S_OK);
  IDatabaseManager* db = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDatabaseManager, reinterpret_cast<void**>(&db)),
            S_OK);
  EXPECT_EQ(canUnload(), S_FALSE);
  db->Release();
  EXPECT_EQ(canUnload(), S_OK);
  CoUninitialize();
}

// A song made while the installation names EntryBank connects it and gets GM names.
TEST_F(Module, ASongsManagerNamesItsVoices) {
  ASSERT_EQ(reg(), S_OK);
  ASSERT_EQ(zep::com::RegisterDiscovery(kDatabaseManagerKey, CLSID_DatabaseManager, nullptr), S_OK);
  auto* song = new CBrevanoDoc;
  IDatabaseManager* db = song->GetDatabaseManager();
  ASSERT_NE(db, nullptr);
  DatabaseRequest r{};
  r.event.kind = MPEVENT_VOICE;
  r.event.bytes[2] = 48;
  EXPECT_EQ(db->GetName(&r), S_OK);
  EXPECT_EQ(zep::FromUtf16(r.name), "Strings1");
  CoTaskMemFree(r.name);
  delete song;
}

// The models the installed databases describe, as a song's manager lists them for the tone
// generator settings, and the detail set-ups it keeps for any identity across songs.
TEST_F(Module, ASongsManagerListsTheInstalledModelsAndKeepsTheirDetails) {
  ASSERT_EQ(reg(), S_OK);
  ASSERT_EQ(zep::com::RegisterDiscovery(kDatabaseManagerKey, CLSID_DatabaseManager, nullptr), S_OK);
  const std::string other = "Software\\Veltra\\CustomDB\\{5B0E3A51-7C21-4F0B-9E55-2A61C3D4E701}\\";
  zep::com::SetStringValue(HKEY_LOCAL_MACHINE, (other + "Module B").c_str(), "DeviceID",
                           "{7E570003-0000-0000-0000-000000000000}");
  zep::com::SetStringValue(HKEY_LOCAL_MACHINE, (other + "Module A").c_str(), "DeviceID",
                           "{7E570001-0001-0000-0000-000000000000}");
  zep::com::SetStringValue(HKEY_LOCAL_MACHINE, (other + "No Identity").c_str(), "DeviceID", "not a guid");
  zep::com::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\Veltra\\EntryBank");

  auto* song = new CBrevanoDoc;
  IDatabaseManager* db = song->GetDatabaseManager();
  ASSERT_NE(db, nullptr);
  DatabaseRequest request{};
  request.flags = DBREQ_TONEGENERATORS;
  IDatabaseRecordEnum* list = nullptr;
  ASSERT_EQ(db->EnumControllers(&request, &list), S_OK);
  std::vector<std::pair<std::string, std::string>> models;
  POSITION pos = nullptr;
  ASSERT_EQ(list->GetHeadPosition(&pos), S_OK);
  while (pos) {
    DatabaseRequest entry{};
    ASSERT_EQ(list->GetNext(&pos, &entry), S_OK);
    OLECHAR id[40];
    StringFromGUID2(entry.device, id, 40);
    models.emplace_back(zep::FromUtf16(entry.name), zep::FromUtf16(id));
    EXPECT_EQ(entry.event.kind, MPEVENT_EMPTY);  // no group text
    EXPECT_EQ(entry.event.attach, nullptr);
  }
  list->Release();
  // Databases in their key order, each one's models in theirs; an entry without an identity is
  // left out.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Module A", "{7E570001-0001-0000-0000-000000000000}"},
      {"Module B", "{7E570003-0000-0000-0000-000000000000}"},
      {"EntryBank Database Manager", "{7D244920-E0D4-4DAA-8CE8-9EF778FF9AA4}"}};
  EXPECT_EQ(models, expected);
  // Neither kind: refused, as before.
  request.flags = DBREQ_VOICE;
  EXPECT_EQ(db->EnumControllers(&request, &list), E_INVALIDARG);

  IDatabaseData* data = nullptr;
  ASSERT_EQ(db->QueryInterface(IID_IDatabaseData, reinterpret_cast<void**>(&data)), S_OK);
  DatabaseDetailList details{};
  ASSERT_EQ(data->GetData(&DBDATA_DETAILLIST, sizeof details, &details), S_OK);
  ASSERT_EQ(details.count, 3u);
  EXPECT_EQ(details.toneGenerators[2][0], 0x7D244920u);
  CoTaskMemFree(details.toneGenerators);
  // An identity never set up answers the defaults: the file and extension its model's
  // installation names (none for a model without them, or an identity no database lists), one
  // at a time.
  zep::com::SetStringValue(HKEY_LOCAL_MACHINE, (other + "Module B").c_str(), "Extension", "tgs");
  zep::com::SetStringValue(HKEY_LOCAL_MACHINE, (other + "Module B").c_str(), "SetupFile", "/tg/b/factory.tgs");
  const struct {
    DWORD id[4];
    const char *path, *extension;
  } defaults[] = {{{0x7E570001, 1, 0, 0}, "", ""},
                  {{0x7E570003, 0, 0, 0}, "/tg/b/factory.tgs", "tgs"},
                  {{0x22222222, 0, 0, 0}, "", ""}};
  for (const auto& d : defaults) {
    DatabaseSetupFile f{};
    std::copy(std::begin(d.id), std::end(d.id), f.toneGenerator);
    ASSERT_EQ(data->GetData(&DBDATA_SETUPFILE, sizeof f, &f), S_OK);
    EXPECT_EQ(zep::FromUtf16(f.path), d.path) << std::hex << d.id[0];
    EXPECT_EQ(zep::FromUtf16(f.extension), d.extension) << std::hex << d.id[0];
    CoTaskMemFree(f.path);
    CoTaskMemFree(f.extension);
  }
  DatabaseSetupFile file{{0x7E570001, 1, 0, 0}, nullptr, nullptr};
  DatabaseMaximum maximum{{0x7E570001, 1, 0, 0}, 0};
  ASSERT_EQ(data->GetData(&DBDATA_MAXIMUM, sizeof maximum, &maximum), S_OK);
  EXPECT_EQ(maximum.maximum, 1);
  // Bad records are refused and store nothing.
  const struct {
    const GUID* key;
    DWORD size;
  } refused[] = {{&DBDATA_MAXIMUM, sizeof maximum - 1}, {&DBDATA_SETUPFILE, sizeof maximum}, {&IID_IDatabaseData, sizeof maximum}};
  maximum.maximum = 9;
  for (const auto& r : refused) EXPECT_EQ(data->SetData(r.key, r.size, &maximum), E_INVALIDARG);
  maximum.maximum = 0;
  EXPECT_EQ(data->SetData(&DBDATA_MAXIMUM, sizeof maximum, &maximum), E_INVALIDARG);
  // Stored for any identity, listed or not, the caller keeping its string.
  std::u16string path = zep::ToUtf16("/songs/setups/strings.tpm");
  file.path = path.data();
  file.extension = nullptr;
  EXPECT_EQ(data->SetData(&DBDATA_SETUPFILE, sizeof file, &file), S_OK);
  maximum.maximum = 4;
  EXPECT_EQ(data->SetData(&DBDATA_MAXIMUM, sizeof maximum, &maximum), S_OK);
  DatabaseMaximum unlisted{{0x11111111, 2, 3, 4}, 200};
  EXPECT_EQ(data->SetData(&DBDATA_MAXIMUM, sizeof unlisted, &unlisted), S_OK);
  data->Release();
  delete song;

  // Another song's manager finds them again.
  song = new CBrevanoDoc;
  db = song->GetDatabaseManager();
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(db->QueryInterface(IID_IDatabaseData, reinterpret_cast<void**>(&data)), S_OK);
  file = DatabaseSetupFile{{0x7E570001, 1, 0, 0}, nullptr, nullptr};
  ASSERT_EQ(data->GetData(&DBDATA_SETUPFILE, sizeof file, &file), S_OK);
  EXPECT_EQ(zep::FromUtf16(file.path), "/songs/setups/strings.tpm");
  CoTaskMemFree(file.path);
  CoTaskMemFree(file.extension);
  // The user's choice goes before the installed file; the extension stays the model's.
  std::u16string mine = zep::ToUtf16("/songs/setups/mine.tgs");
  file = DatabaseSetupFile{{0x7E570003, 0, 0, 0}, mine.data(), nullptr};
  EXPECT_EQ(data->SetData(&DBDATA_SETUPFILE, sizeof file, &file), S_OK);
  file = DatabaseSetupFile{{0x7E570003, 0, 0, 0}, nullptr, nullptr};
  ASSERT_EQ(data->GetData(&DBDATA_SETUPFILE, sizeof file, &file), S_OK);
  EXPECT_EQ(zep::FromUtf16(file.path), "/songs/setups/mine.tgs");
  EXPECT_EQ(zep::FromUtf16(file.extension), "tgs");
  CoTaskMemFree(file.path);
  CoTaskMemFree(file.extension);
  const struct {
    DWORD id[4];
    int maximum;
  } kept[] = {{{0x7E570001, 1, 0, 0}, 4}, {{0x11111111, 2, 3, 4}, 200}, {{0x7E570003, 0, 0, 0}, 1}};
  for (const auto& k : kept) {
    DatabaseMaximum m{};
    std::copy(std::begin(k.id), std::end(k.id), m.toneGenerator);
    ASSERT_EQ(data->GetData(&DBDATA_MAXIMUM, sizeof m, &m), S_OK);
    EXPECT_EQ(m.maximum, k.maximum);
  }
  data->Release();
  delete song;
  zep::com::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\Veltra\\EntryBank");
}

// {5B0E3A51-7C21-4F0B-9E55-2A61C3D4E701}, the test module's device database.
DEFINE_GUID(CLSID_TestDeviceDatabase, 0x5B0E3A51, 0x7C21, 0x4F0B, 0x9E, 0x55, 0x2A, 0x61, 0xC3, 0xD4, 0xE7, 0x01);

// {5B0E3A52-7C21-4F0B-9E55-2A61C3D4E701}, its plug-in database.
DEFINE_GUID(CLSID_TestRangeDatabase, 0x5B0E3A52, 0x7C21, 0x4F0B, 0x9E, 0x55, 0x2A, 0x61, 0xC3, 0xD4, 0xE7, 0x01);

std::pair<HRESULT, std::string> Name(IDatabaseManager* db, DatabaseRequest r) {
  const HRESULT hr = db->GetName(&r);
  std::string name = r.name ? zep::FromUtf16(r.name) : "(null)";
  CoTaskMemFree(r.name);
  return {hr, name};
}

DatabaseRequest Voice(BYTE msb, BYTE lsb, BYTE program, DWORD flags = 0, DWORD key = 0) {
  DatabaseRequest r{};
  r.flags = flags;
  r.key = key;
  r.event.kind = MPEVENT_VOICE;
  r.event.bytes[0] = msb, r.event.bytes[1] = lsb, r.event.bytes[2] = program;
  return r;
}

// A selected device database answers through the song's manager: its voices, kit keys, A/D
// presets, parameter table and transfer data, and the calls forwarded to it.
TEST_F(Module, ASelectedDeviceDatabaseAnswersInASong) {
  ASSERT_EQ(reg(), S_OK);
  ASSERT_EQ(zep::com::RegisterDiscovery(kDatabaseManagerKey, CLSID_DatabaseManager, nullptr), S_OK);
  const std::string device = std::string(std::getenv("ZEP_BIN_DIR")) + "/testmodules/entrybanktestdevice.so";
  ASSERT_EQ(zep::com::RegisterServer(CLSID_TestDeviceDatabase, "Test device", "Both", device.c_str()), S_OK);
  void* deviceModule = dlopen(device.c_str(), RTLD_NOW);
  ASSERT_NE(deviceModule, nullptr);
  auto forwarded = reinterpret_cast<long (*)()>(dlsym(deviceModule, "TestDeviceForwardedCalls"));
  ASSERT_NE(forwarded, nullptr);
  auto* song = new CBrevanoDoc;
  IDatabaseManager* db = song->GetDatabaseManager();
  ASSERT_NE(db, nullptr);
  // Before a device is chosen the built-in entry names GM voices only; no kit names a key.
  EXPECT_EQ(Name(db, Voice(127, 0, 0, DBREQ_DRUMKEY, 36)), std::make_pair(DB_S_NOTFOUND, std::string("No Drum Key : 36")));

  IDeviceDatabaseSelect* select = nullptr;
  ASSERT_EQ(db->QueryInterface(IID_IDeviceDatabaseSelect, reinterpret_cast<void**>(&select)), S_OK);
  DeviceDatabaseDescriptor d{};
  d.database = CLSID_TestDeviceDatabase;
  d.device = GUID{0x51, 0, 0, {}};
  d.gmLevel = 2;
  ASSERT_EQ(select->SelectDatabase(&d), S_OK);
  d.database = GUID{0x99, 0, 0, {}};  // a class nobody registered
  d.device = GUID{0x52, 0, 0, {}};
  EXPECT_EQ(select->SelectDatabase(&d), E_FAIL);
  d.database = CLSID_TestDeviceDatabase;
  d.device = GUID{0x51, 0, 0, {}};
  ASSERT_EQ(select->SelectDatabase(&d), S_OK);  // the first device again
  select->Release();

  const struct {
    DatabaseRequest request;
    HRESULT result;
    const char* name;
  } cases[] = {
      {Voice(0, 0, 0), S_OK, "Grand Piano"},           // the icon text after the comma is not shown
      {Voice(0, 0, 1), S_OK, "Rock Piano"},
      {Voice(0, 0, 2), S_OK, "El.Grand"},              // the device's ***** gives way to GM2's name
      {Voice(64, 3, 0), S_OK, "GrandPno"},             // bank 64 lacks LSB 3: Silence, then GM2
      {Voice(0, 1, 1), S_OK, "Rock Piano"},            // kind 0: LSB 0's name
      {Voice(127, 0, 0), S_OK, "Studio Kit"},
      {Voice(127, 0, 0, DBREQ_DRUMKEY, 36), S_OK, "Kick"},
      {Voice(127, 0, 0, DBREQ_DRUMKEY, 37), DB_S_NOTFOUND, "No Drum Key : 37"},
      {Voice(1, 0, 1, DBREQ_ADPRESET), S_OK, "Guitar Amp"},  // first-level key, group, index
      {Voice(1, 1, 0, DBREQ_ADPRESET), S_OK, "Line In"},
      {Voice(1, 1, 1, DBREQ_ADPRESET), DB_S_NOTFOUND, "---"},  // past the group's presets
  };
  for (const auto& c : cases) EXPECT_EQ(Name(db, c.request), std::make_pair(c.result, std::string(c.name)));

  DatabaseRequest back = Voice(0, 0, 0, DBREQ_ADPRESET | DBREQ_REVERSE);
  const std::u16string typed = u"guitaramp";
  back.name = const_cast<WCHAR*>(reinterpret_cast<const WCHAR*>(typed.c_str()));
  EXPECT_EQ(db->GetName(&back), S_OK);
  EXPECT_EQ(back.event.bytes[0], 1);
  EXPECT_EQ(back.event.bytes[1], 0);
  EXPECT_EQ(back.event.bytes[2], 1);
  CoTaskMemFree(back.name);

  std::vector<BYTE> level = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x00, 0x50, 0xF7};
  DatabaseRequest sysex{};
  sysex.event.kind = MPEVENT_SYSEX;
  sysex.event.length = static_cast<DWORD>(level.size());
  sysex.event.data = level.data();
  EXPECT_EQ(Name(db, sysex), std::make_pair(S_OK, std::string("System:Master Level:80 ")));

  IDeviceDatabase* dev = nullptr;
  ASSERT_EQ(db->QueryInterface(IID_IDeviceDatabase, reinterpret_cast<void**>(&dev)), S_OK);
  SysexTransferParams t{};
  EXPECT_EQ(dev->GetTransferParams(&t), S_OK);
  EXPECT_EQ(t.device[0], 0xA5);
  EXPECT_EQ(t.gmLevel, 2);
  EXPECT_EQ(int32_t{t.timeOut}, 500);  // by value: the record is packed
  const long before = forwarded();
  EXPECT_EQ(dev->DevicePrivate2(1, 2), S_OK);
  EXPECT_EQ(dev->DevicePrivate12(1, 2, 3), S_OK);
  EXPECT_EQ(forwarded(), before + 2);
  BYTE lsb = 4, program = 0;
  EXPECT_EQ(dev->IsDrumVoice(127, &lsb, &program), S_OK);
  EXPECT_EQ(lsb, 0);
  EXPECT_EQ(dev->IsVoiceDefined(0, &lsb, 2), S_OK);  // GM2 names what the device leaves empty
  dev->Release();
  delete song;
  dlclose(deviceModule);
}

// The plug-in databases are read from the registry at the first Connect only; a device that
// allows it selects them, and their ranges name voices.
TEST_F(Module, PluginDatabasesAreReadOnceAndSelectedPerDevice) {
  ASSERT_EQ(reg(), S_OK);
  const std::string path = std::string(std::getenv("ZEP_BIN_DIR")) + "/testmodules/entrybanktestdevice.so";
  ASSERT_EQ(zep::com::RegisterServer(CLSID_TestRangeDatabase, "Test ranges", "Both", path.c_str()), S_OK);
  ASSERT_EQ(zep::com::RegisterDiscovery(kPluginDatabaseKey, CLSID_TestRangeDatabase, nullptr), S_OK);
  CoInitialize(nullptr);
  IDatabaseManager* db = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_DatabaseManager, nullptr, CLSCTX_INPROC_SERVER, IID_IDatabaseManager,
                             reinterpret_cast<void**>(&db)), S_OK);
  ASSERT_EQ(db->Connect(db), S_OK);
  IDeviceDatabaseSelect* select = nullptr;
  IDeviceDatabase* dev = nullptr;
  ASSERT_EQ(db->QueryInterface(IID_IDeviceDatabaseSelect, reinterpret_cast<void**>(&select)), S_OK);
  ASSERT_EQ(db->QueryInterface(IID_IDeviceDatabase, reinterpret_cast<void**>(&dev)), S_OK);
  auto pluginCount = [&] {
    PluginDatabaseInfo* info = nullptr;
    int count = -1;
    EXPECT_EQ(dev->GetPluginDatabases(&info, &count), S_OK);
    if (count > 0) {
      EXPECT_EQ(info[0].data[0], 0x5A);
    }
    CoTaskMemFree(info);
    return count;
  };
  EXPECT_EQ(pluginCount(), 1);
  DeviceDatabaseDescriptor d{};
  d.device = GUID{0x61, 0, 0, {}};
  d.pluginSelection = 1;
  ASSERT_EQ(select->SelectDatabase(&d), S_OK);
  // Not selected yet, and the device has no GM level.
  EXPECT_EQ(Name(db, Voice(64, 2, 5)), std::make_pair(DB_S_NOTFOUND, std::string("Silence")));
  const int twice[] = {0, 0};
  EXPECT_EQ(dev->SetSelectedPlugins(twice, 2), S_OK);
  IDatabasePageLink* link = nullptr;
  ASSERT_EQ(db->QueryInterface(IID_IDatabasePageLink, reinterpret_cast<void**>(&link)), S_OK);
  IZVPluginDatabase** selected = nullptr;
  int count = 0;
  ASSERT_EQ(link->GetSelectedPlugins(&selected, &count), S_OK);
  EXPECT_EQ(count, 1);  // selected once
  CoTaskMemFree(selected);
  const int pastTheEnd[] = {0, 1};
  EXPECT_EQ(dev->SetSelectedPlugins(pastTheEnd, 2), E_FAIL);
  EXPECT_EQ(Name(db, Voice(64, 2, 5)), std::make_pair(S_OK, std::string("Range Voice")));
  link->Release();

  // Gone from the registry, the list stays as the first Connect read it.
  zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kPluginDatabaseKey);
  db->Disconnect();
  ASSERT_EQ(db->Connect(db), S_OK);
  EXPECT_EQ(pluginCount(), 1);
  select->Release();
  dev->Release();
  db->Disconnect();
  db->Release();
  CoUninitialize();
}

// An icon library: image i is (i + 1) pixels square, so that its size tells which was loaded.
std::string IconLibraryBytes(int images) {
  std::string out;
  auto put16 = [&](std::string& s, unsigned v) { s += static_cast<char>(v & 0xFF), s += static_cast<char>(v >> 8); };
  auto put32 = [&](std::string& s, unsigned v) { put16(s, v & 0xFFFF), put16(s, v >> 16); };
  put16(out, 0), put16(out, 1), put16(out, static_cast<unsigned>(images));
  std::vector<std::string> bodies;
  for (int i = 0; i < images; ++i) {
    const unsigned w = static_cast<unsigned>(i + 1), row = (w + 31) / 32 * 4;
    std::string b;
    put32(b, 40), put32(b, w), put32(b, 2 * w), put16(b, 1), put16(b, 32);
    for (int k = 0; k < 6; ++k) put32(b, 0);
    for (unsigned p = 0; p < w * w; ++p) put32(b, 0xFF2060A0u);
    b += std::string(row * w, '\0');  // the mask: every pixel shown
    bodies.push_back(b);
  }
  size_t offset = 6 + 16 * static_cast<size_t>(images);
  for (int i = 0; i < images; ++i) {
    out += static_cast<char>(i + 1), out += static_cast<char>(i + 1), out += '\0', out += '\0';
    put16(out, 1), put16(out, 32), put32(out, static_cast<unsigned>(bodies[i].size()));
    put32(out, static_cast<unsigned>(offset));
    offset += bodies[i].size();
  }
  for (const std::string& b : bodies) out += b;
  return out;
}

// Icons come from the libraries beside the first registered manager's module, by the icon text,
// the drum category or the bank.
TEST_F(Module, VoicesAndDrumKeysGetTheirIcons) {
  ASSERT_EQ(reg(), S_OK);
  ASSERT_EQ(zep::com::RegisterDiscovery(kDatabaseManagerKey, CLSID_DatabaseManager, nullptr), S_OK);
  const std::string device = std::string(std::getenv("ZEP_BIN_DIR")) + "/testmodules/entrybanktestdevice.so";
  ASSERT_EQ(zep::com::RegisterServer(CLSID_TestDeviceDatabase, "Test device", "Both", device.c_str()), S_OK);
  // A class named first under the key, whose server folder holds the libraries.
  const std::string folder = ::testing::TempDir() + "entrybank_icons";
  std::filesystem::create_directories(folder);
  for (const char* name : {"/DMPatchIcon.lib", "/DMDrumIcon.lib"})
    std::ofstream(folder + name, std::ios::binary) << IconLibraryBytes(18);
  const GUID first{0x00000001, 0, 0, {0}};
  ASSERT_EQ(zep::com::RegisterServer(first, "Icons", "Both", (folder + "/module.so").c_str()), S_OK);
  ASSERT_EQ(zep::com::RegisterDiscovery(kDatabaseManagerKey, first, nullptr), S_OK);

  CoInitialize(nullptr);
  IDatabaseManager* db = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_DatabaseManager, nullptr, CLSCTX_INPROC_SERVER, IID_IDatabaseManager,
                             reinterpret_cast<void**>(&db)), S_OK);
  IUnknown* host = db;  // any object will do as the host here
  ASSERT_EQ(db->Connect(host), S_OK);
  const struct {
    DatabaseRequest request;
    int index;  // -1: no icon
  } builtIn[] = {
      {Voice(0, 0, 40, DBREQ_ICON), 5},     // MSB 0: program / 8
      {Voice(127, 0, 0, DBREQ_ICON), 17},   // a drum bank
      {Voice(64, 0, 0, DBREQ_ICON), 16},    // any other bank
      {Voice(0, 0, 40), -1},                // not asked for
  };
  for (auto c : builtIn) {
    ASSERT_TRUE(SUCCEEDED(db->GetName(&c.request)));
    CoTaskMemFree(c.request.name);
    if (c.index < 0) {
      EXPECT_EQ(c.request.icon, nullptr);
      continue;
    }
    ASSERT_NE(c.request.icon, nullptr) << c.index;
    EXPECT_EQ(GetIconSize(c.request.icon).cx, c.index + 1);
    DestroyIcon(c.request.icon);
  }
  IDeviceDatabaseSelect* select = nullptr;
  ASSERT_EQ(db->QueryInterface(IID_IDeviceDatabaseSelect, reinterpret_cast<void**>(&select)), S_OK);
  DeviceDatabaseDescriptor d{};
  d.database = CLSID_TestDeviceDatabase;
  d.device = GUID{0x51, 0, 0, {}};
  ASSERT_EQ(select->SelectDatabase(&d), S_OK);
  select->Release();
  const struct {
    DatabaseRequest request;
    int index;
  } fromDevice[] = {
      {Voice(0, 0, 0, DBREQ_ICON), 3},                        // "Grand Piano,3"
      {Voice(127, 0, 0, DBREQ_ICON | DBREQ_DRUMKEY, 36), 1},  // "Kick": category 1
      {Voice(127, 0, 0, DBREQ_ICON | DBREQ_DRUMKEY, 38), 2},  // "Snare"
  };
  for (auto c : fromDevice) {
    ASSERT_EQ(db->GetName(&c.request), S_OK);
    CoTaskMemFree(c.request.name);
    ASSERT_NE(c.request.icon, nullptr) << c.index;
    EXPECT_EQ(GetIconSize(c.request.icon).cx, c.index + 1);
    DestroyIcon(c.request.icon);
  }
  db->Disconnect();
  db->Release();
  CoUninitialize();
  std::filesystem::remove_all(folder);
}

// In a song, an effect parameter means what the last change of its effect type before it in its
// block set; before any, the type's default. Its name and page follow.
TEST_F(Module, EffectParametersFollowTheTypeSetBeforeThemInTheirBlock) {
  ASSERT_EQ(reg(), S_OK);
  ASSERT_EQ(zep::com::RegisterDiscovery(kDatabaseManagerKey, CLSID_DatabaseManager, nullptr), S_OK);
  const std::string device = std::string(std::getenv("ZEP_BIN_DIR")) + "/testmodules/entrybanktestdevice.so";
  ASSERT_EQ(zep::com::RegisterServer(CLSID_TestDeviceDatabase, "Test device", "Both", device.c_str()), S_OK);
  auto* song = new CBrevanoDoc;
  ASSERT_TRUE(song->CreateDefaultSong());
  IDatabaseManager* db = song->GetDatabaseManager();
  ASSERT_NE(db, nullptr);
  IDeviceDatabaseSelect* select = nullptr;
  ASSERT_EQ(db->QueryInterface(IID_IDeviceDatabaseSelect, reinterpret_cast<void**>(&select)), S_OK);
  DeviceDatabaseDescriptor d{};
  d.database = CLSID_TestDeviceDatabase;
  d.device = GUID{0x51, 0, 0, {}};
  d.gmLevel = 2;
  ASSERT_EQ(select->SelectDatabase(&d), S_OK);
  select->Release();

  POSITION track = song->Tracks().GetHeadPosition();
  SongList<CTrack>::GetNext(track);  // past the conductor track
  ASSERT_NE(track, nullptr);
  ASSERT_TRUE(song->BeginUndo("effects"));
  BlockData bd;
  InitBlockData(&bd);
  bd.end = 3840;
  const POSITION block = song->InsertBlock(track, &bd, TRUE, 0, nullptr);
  ASSERT_NE(block, nullptr);
  std::vector<Bytes> messages = {{0x43, 0x10, 0x4C, 0x02, 0x01, 0x02, 19, 0xF7},      // parameter 1, Hall
                                 {0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 2, 0, 0xF7},    // the type: Plate
                                 {0x43, 0x10, 0x4C, 0x00, 0x00, 0x00, 100, 0xF7},     // another parameter
                                 {0x43, 0x10, 0x4C, 0x02, 0x01, 0x02, 10, 0xF7}};     // parameter 1, Plate
  std::vector<POSITION> events;
  for (size_t i = 0; i < messages.size(); ++i) {
    SongEventData e;
    InitSongEventData(&e);
    e.kind = EVK_SYSEX;
    e.time = static_cast<int>(240 * i);
    e.size = static_cast<DWORD>(messages[i].size());
    e.data = messages[i].data();
    events.push_back(song->InsertEvent(track, block, &e, FALSE, 0));
    ASSERT_NE(events.back(), nullptr);
  }
  song->EndUndo(TRUE);

  const struct {
    size_t event;
    const char* name;
    HRESULT page;
  } cases[] = {
      {0, "REVERB:Reverb Time:2.0 s", S_OK},   // the data selection page
      {3, "REVERB:Plate Level:10 ", E_INVALIDARG},  // Plate does not use it: no page
  };
  for (const auto& c : cases) {
    DatabaseRequest r{};
    r.id = MPOBJECTID{track, block, events[c.event]};
    r.event.kind = MPEVENT_SYSEX;
    r.event.length = static_cast<DWORD>(messages[c.event].size());
    r.event.data = messages[c.event].data();
    EXPECT_EQ(Name(db, r), std::make_pair(S_OK, std::string(c.name)));
    r.flags = DBREQ_SYSEXDATA;
    GUID page{};
    IUnknown* link = nullptr;
    EXPECT_EQ(db->GetPageClass(&r, &page, &link), c.page) << c.name;
    if (link) link->Release();
  }
  delete song;
}

}  // namespace
}  // namespace entrybank::test
