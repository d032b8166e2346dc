// The DMO side of the scanner over the tree's fxecho (one of the system's own effects) and the
// test media objects registered in the audio-effect category.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "main/host/dmo/tests/FixtureDmos.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/dmo/DmoRegistry.h"
#include "plugscan/DmoScanner.h"
#include "plugscan/tests/ScanTestSupport.h"

using namespace plugscantest;
using namespace zep::dmofixture;

namespace {

using RegisterFn = HRESULT (*)();

struct ServerModule {
  void* handle;
  explicit ServerModule(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW)) {
    EXPECT_NE(handle, nullptr) << dlerror();
    auto reg = handle ? reinterpret_cast<RegisterFn>(dlsym(handle, "DllRegisterServer")) : nullptr;
    EXPECT_TRUE(reg && reg() == S_OK) << path;
  }
  ~ServerModule() {
    if (handle) dlclose(handle);
  }
};

struct Found {
  std::string name;
  CLSID clsid;
  DWORD flags;
};

std::vector<Found> Listed(CDmoScanner& scanner) {
  std::vector<Found> out;
  LONG n = 0;
  EXPECT_EQ(scanner.GetCount(FALSE, &n), S_OK);
  for (LONG i = 0; i < n; ++i) {
    tagAUDIOPLUGINFO info{};
    EXPECT_EQ(scanner.GetInfo(FALSE, i, &info, PLUGINFO_NAME | PLUGINFO_PATH), S_OK);
    EXPECT_EQ(info.kind, PLUGSCAN_DMO);
    out.push_back({Take(info.name), info.clsid, info.flags});
  }
  return out;
}

class DmoScan : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kMakerEffectsKey);
    zep::com::DeleteKeyTree(HKEY_CLASSES_ROOT, "DirectShow\\MediaObjects");
  }
  void TearDown() override { CoUninitialize(); }

  void RegisterDmo(const char* name, REFCLSID clsid) {
    const std::u16string w = Wide(name);
    ASSERT_EQ(DMORegister(W(w), clsid, DMOCATEGORY_AUDIO_EFFECT, 0, 0, nullptr, 0, nullptr), S_OK);
  }
};

}  // namespace

TEST_F(DmoScan, ListsOwnEffectsFirstThenTheCategoryWithTheirLayouts) {
  ServerModule echo(BinDir() + "/fxecho.so");
  ServerModule fixtures(BinDir() + "/dmofixtures/zep_dmo_fixtures.so");
  // A key that names no class is passed over; the one after it is still read.
  zep::com::SetStringValue(HKEY_LOCAL_MACHINE, (std::string(kMakerEffectsKey) + "\\Not a class").c_str(), nullptr, "x");
  // An object of the category that is also listed as one of the system's own appears twice.
  const std::string copyKey = std::string(kMakerEffectsKey) + "\\" + zep::GuidToString(CLSID_CopyDmo);
  zep::com::SetStringValue(HKEY_LOCAL_MACHINE, copyKey.c_str(), nullptr, "Copy as own");
  RegisterDmo("Float gain", CLSID_FloatGainDmo);
  RegisterDmo("Pcm16 only", CLSID_Pcm16At44kDmo);
  RegisterDmo("Copy", CLSID_CopyDmo);
  RegisterDmo("Refuses", CLSID_RefuseDmo);
  // Listed as own effects, the first passes the handshake and the second refuses every answer.
  for (const CLSID* guarded : {&CLSID_GuardedDmo, &CLSID_RefusingGuardDmo}) {
    const std::string key = std::string(kMakerEffectsKey) + "\\" + zep::GuidToString(*guarded);
    zep::com::SetStringValue(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, "Guarded");
  }
  CDmoScanner scanner;
  ASSERT_EQ(scanner.Enumerate(), S_OK);
  auto found = Listed(scanner);
  for (auto it = found.begin(); it != found.end(); ++it) {
    if (it->clsid == CLSID_RefusingGuardDmo) ADD_FAILURE() << "an effect that refused the answer is listed";
    if (it->clsid != CLSID_GuardedDmo) continue;
    EXPECT_EQ(it->flags, SCANFLAG_MAKER | 0x9 | 0x60);
    found.erase(it);
    break;
  }
  ASSERT_EQ(found.size(), 5u);
  // The system's own effects come first.
  int own = 0;
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(found[i].flags & SCANFLAG_MAKER) << found[i].name;
    own += (found[i].flags & SCANFLAG_MAKER) ? 1 : 0;
  }
  EXPECT_EQ(own, 2);
  for (size_t i = 0; i < 2; ++i) {
    if (found[i].clsid == CLSID_CopyDmo) {
      EXPECT_EQ(found[i].name, "Copy as own");
      EXPECT_EQ(found[i].flags, SCANFLAG_MAKER | 0xF | 0x60);
    } else {
      // fxecho passed the host handshake; it processes stereo in place.
      EXPECT_EQ(found[i].flags, SCANFLAG_MAKER | 0x8 | 0x60) << found[i].name;
    }
  }
  struct Row {
    const char* name;
    const CLSID* clsid;
    DWORD flags;
  } rows[] = {
      {"Float gain", &CLSID_FloatGainDmo, 0x9 | 0x60},
      {"Pcm16 only", &CLSID_Pcm16At44kDmo, 0x9 | 0x60},
      {"Copy", &CLSID_CopyDmo, 0xF | 0x60},
  };
  std::vector<Found> category(found.begin() + 2, found.end());
  for (const Row& r : rows) {
    bool seen = false;
    for (const Found& f : category) {
      if (f.clsid != *r.clsid) continue;
      seen = true;
      EXPECT_EQ(f.name, r.name);
      EXPECT_EQ(f.flags, r.flags) << r.name;
    }
    EXPECT_TRUE(seen) << r.name;
  }
}

TEST_F(DmoScan, EveryOwnEffectOfTheTreeIsListed) {
  std::vector<std::unique_ptr<ServerModule>> modules;
  for (const auto& file : std::filesystem::directory_iterator(BinDir())) {
    const std::string name = file.path().filename().string();
    if (name.rfind("fx", 0) == 0 && file.path().extension() == ".so")
      modules.push_back(std::make_unique<ServerModule>(file.path().string()));
  }
  ASSERT_GE(modules.size(), 16u);
  CDmoScanner scanner;
  ASSERT_EQ(scanner.Enumerate(), S_OK);
  const auto found = Listed(scanner);
  ASSERT_EQ(found.size(), modules.size());
  for (const Found& f : found) {
    EXPECT_TRUE(f.flags & SCANFLAG_MAKER) << f.name;
    EXPECT_EQ(f.flags & 0x60, 0x60u) << f.name;
    EXPECT_NE(f.flags & 0xF, 0u) << f.name;
    EXPECT_FALSE(f.name.empty());
  }
}

TEST_F(DmoScan, RecordsAndEmptyLists) {
  CDmoScanner scanner;
  LONG n = -1;
  EXPECT_EQ(scanner.GetCount(FALSE, &n), S_OK);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(scanner.GetCount(FALSE, nullptr), E_POINTER);
  ServerModule fixtures(BinDir() + "/dmofixtures/zep_dmo_fixtures.so");
  RegisterDmo("Float gain", CLSID_FloatGainDmo);
  ASSERT_EQ(scanner.Enumerate(), S_OK);
  EXPECT_EQ(scanner.GetCount(TRUE, &n), S_OK);
  EXPECT_EQ(n, 0);
  tagAUDIOPLUGINFO info{};
  WCHAR marker[] = {u'x', 0};
  info.name = marker;
  // Fields 2 asks for a path, which a DMO entry has not: nothing is written but the record.
  ASSERT_EQ(scanner.GetInfo(FALSE, 0, &info, PLUGINFO_PATH), S_OK);
  EXPECT_EQ(info.clsid, CLSID_FloatGainDmo);
  EXPECT_EQ(info.name, marker);
  EXPECT_EQ(info.kind, PLUGSCAN_DMO);
  EXPECT_EQ(scanner.GetInfo(FALSE, 1, &info, 1), E_FAIL);
  EXPECT_EQ(scanner.GetInfo(FALSE, -1, &info, 1), E_FAIL);
  EXPECT_EQ(scanner.GetInfo(TRUE, 0, &info, 1), E_FAIL);
  EXPECT_EQ(scanner.GetInfo(FALSE, 0, nullptr, 1), E_POINTER);
}
