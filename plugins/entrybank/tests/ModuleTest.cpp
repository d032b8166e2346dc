// The built module: its registration in the registry, its unloading rule, and the manager a
// real song connects once the installation names it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "interfaces/Database.h"
#include "main/song/BrevanoDoc.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/win32/CodePage.h"

namespace entrybank::test {
namespace {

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

}  // namespace
}  // namespace entrybank::test
