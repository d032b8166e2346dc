// Every effect deliverable as a module: registration under the effects key and the class
// keys, creation by CLSID, and the class table.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>

#include "effects/framework/Registration.h"
#include "effects/tests/AllEffects.h"
#include "effects/tests/EffectTestSupport.h"
#include "effects/tests/IdentityTable.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/win32/Error.h"
#include "platform/win32/Registry.h"

using namespace fxtest;
using zep::fx::EffectInfo;
using fxtest::Identity;
using fxtest::kIdentities;

namespace {

// When ZEP_BIN_DIR is unset the path falls back to the current directory. The result contains a
// slash either way, so dlopen takes it as a path and does not search the library directories.
std::string ModulePath(const EffectInfo& info) {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return std::string(dir ? dir : ".") + "/" + info.module + ".so";
}

// Holds one dlopen reference for the length of a scope. Interface pointers into the module must be
// gone before it closes; declaring the Module first achieves that, since locals are destroyed in
// reverse order.
struct Module {
  void* handle = nullptr;
  // RTLD_NOW resolves undefined symbols at load time, so an unresolved one shows up as a null
  // handle here and not in a later call.
  explicit Module(const EffectInfo& info) { handle = dlopen(ModulePath(info).c_str(), RTLD_NOW); }
  ~Module() {
    if (handle) dlclose(handle);
  }
  template <class F>
  F Get(const char* name) const {
    // A null handle would make dlsym search the global symbol scope instead of this module, so the
    // tests assert the handle before the first Get.
    return reinterpret_cast<F>(dlsym(handle, name));
  }
};

std::string FxKey(const EffectInfo& info) { return std::string(zep::fx::kEffectsKey) + "\\" + zep::GuidToString(info.clsid); }

// Counts direct subkeys by enumerating until the first error. Returns -1 when the key cannot be
// opened, which keeps an absent key apart from an existing empty one, which gives 0.
int CountSubkeys(HKEY root, const char* key) {
  HKEY k;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return -1;
  int n = 0;
  char name[256];
  for (;;) {
    // RegEnumKeyExA overwrites chars with the length of the name it returned, so the buffer size
    // has to be set again on each round.
    DWORD chars = sizeof(name);
    if (RegEnumKeyExA(k, static_cast<DWORD>(n), name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    ++n;
  }
  RegCloseKey(k);
  return n;
}

// gtest runs TearDown even after a failed ASSERT in the test body, so CoInitialize keeps its
// matching CoUninitialize.
class EveryModule : public ::testing::TestWithParam<const EffectInfo*> {
 protected:
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }
};

// gtest appends this to the test name, so module names must be unique and made of letters, digits
// and underscores.
std::string Name(const ::testing::TestParamInfo<const EffectInfo*>& info) { return info.param->module; }

}  // namespace

TEST_P(EveryModule, RegistersAndIsCreatedByClsid) {
  const EffectInfo& info = *GetParam();
  Module m(info);
  ASSERT_NE(m.handle, nullptr) << dlerror();
  auto reg = m.Get<LPFNREGISTERSERVER>("DllRegisterServer");
  auto unreg = m.Get<LPFNREGISTERSERVER>("DllUnregisterServer");
  auto getClass = m.Get<LPFNGETCLASSOBJECT>("DllGetClassObject");
  auto canUnload = m.Get<LPFNCANUNLOADNOW>("DllCanUnloadNow");
  ASSERT_TRUE(reg && unreg && getClass && canUnload);
  ASSERT_EQ(reg(), S_OK);
  ASSERT_EQ(reg(), S_OK);  // twice: still one subkey

  std::string name;
  // A null value name reads the key's default value, which holds the display name.
  ASSERT_TRUE(zep::com::ReadString(HKEY_LOCAL_MACHINE, FxKey(info).c_str(), nullptr, &name));
  EXPECT_EQ(name, info.displayName);
  EXPECT_EQ(CountSubkeys(HKEY_LOCAL_MACHINE, FxKey(info).c_str()), 0);
  const std::string classKey = "CLSID\\" + zep::GuidToString(info.clsid);
  std::string text;
  ASSERT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, classKey.c_str(), nullptr, &text));
  // An effect without a progName uses its module name in the ProgIDs and class texts.
  const std::string prog = info.progName ? info.progName : info.module;
  EXPECT_EQ(text, "VELTRA PlainFX " + std::string(info.displayName) + " " + prog + " BODY");
  ASSERT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, (classKey + "\\InProcServer32").c_str(), nullptr, &text));
  EXPECT_NE(text.find(info.module), std::string::npos);
  // With no ThreadingModel value, COM places the class in the main single-threaded apartment. The
  // test pins down that the value stays absent.
  EXPECT_FALSE(zep::com::ReadString(HKEY_CLASSES_ROOT, (classKey + "\\InProcServer32").c_str(), "ThreadingModel", &text));
  ASSERT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, (prog + ".Eff\\CurVer").c_str(), nullptr, &text));
  EXPECT_EQ(text, prog + ".Eff.1");
  // The page class beside it, in the same module.
  const std::string pageKey = "CLSID\\" + zep::GuidToString(info.pageClsid);
  ASSERT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, pageKey.c_str(), nullptr, &text));
  EXPECT_EQ(text, "VELTRA PlainFX " + std::string(info.displayName) + " " + prog + " PROPERTY");
  ASSERT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, (pageKey + "\\InProcServer32").c_str(), nullptr, &text));
  EXPECT_NE(text.find(info.module), std::string::npos);
  ASSERT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, (prog + ".Prop\\CurVer").c_str(), nullptr, &text));
  EXPECT_EQ(text, prog + ".Prop.1");

  {
    // This scope releases both interface pointers before the second DllCanUnloadNow check; a live
    // object would still give S_FALSE there.
    Ptr<IMediaObject> mo;
    // Creation by CLSID works through the keys that reg() wrote, so it has to come before unreg().
    ASSERT_EQ(CoCreateInstance(info.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IMediaObject, mo.out()), S_OK);
    // Tag 1 is PCM, tried with 16 bits, and tag 3 is IEEE float, tried with 32. TEST_ONLY asks
    // about the type without setting it.
    for (WORD tag : {WORD(1), WORD(3)}) {
      WaveType t(tag, 2, 44100, tag == 1 ? 16 : 32);
      EXPECT_EQ(mo->SetInputType(0, &t.mt, DMO_SET_TYPEF_TEST_ONLY), S_OK);
    }
    Ptr<IMediaObjectInPlace> ip;
    EXPECT_EQ(mo->QueryInterface(IID_IMediaObjectInPlace, ip.out()), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
  }
  EXPECT_EQ(canUnload(), S_OK);
  void* factory = nullptr;
  EXPECT_EQ(getClass(GUID_NULL, IID_IClassFactory, &factory), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(unreg(), S_OK);
  EXPECT_FALSE(zep::com::ReadString(HKEY_LOCAL_MACHINE, FxKey(info).c_str(), nullptr, &name));
  EXPECT_FALSE(zep::com::ReadString(HKEY_CLASSES_ROOT, pageKey.c_str(), nullptr, &text));
  EXPECT_EQ(unreg(), S_OK);  // keys already gone
}

INSTANTIATE_TEST_SUITE_P(Effects, EveryModule, ::testing::ValuesIn(AllEffects()), Name);

// Registers through the library functions, not the modules' exports. The counts are exact, so the
// effects key must hold no other subkeys when the test starts, and the list needs at least three
// effects because all[2] is read.
TEST(EffectsKey, UnregisteringOneKeepsTheOthers) {
  const auto all = AllEffects();
  for (const EffectInfo* info : all) ASSERT_EQ(zep::fx::RegisterEffect(*info, ModulePath(*info)), S_OK);
  EXPECT_EQ(CountSubkeys(HKEY_LOCAL_MACHINE, zep::fx::kEffectsKey), static_cast<int>(all.size()));
  ASSERT_EQ(zep::fx::UnregisterEffect(*all[0]), S_OK);
  EXPECT_EQ(CountSubkeys(HKEY_LOCAL_MACHINE, zep::fx::kEffectsKey), static_cast<int>(all.size()) - 1);
  std::string name;
  EXPECT_TRUE(zep::com::ReadString(HKEY_LOCAL_MACHINE, FxKey(*all[2]).c_str(), nullptr, &name));
  EXPECT_EQ(name, all[2]->displayName);  // commas and blanks kept ("DELAY L,C,R")
  // This unregisters all[0] a second time, which is harmless because removing absent keys
  // succeeds.
  for (const EffectInfo* info : all) zep::fx::UnregisterEffect(*info);
  EXPECT_EQ(CountSubkeys(HKEY_LOCAL_MACHINE, zep::fx::kEffectsKey), 0);  // the key itself stays
}

// ---- Identities: each built module answers the literal CLSIDs and IIDs of its row ----

namespace {

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. Malformed text
// records a failure and the caller still goes on with g.
GUID ParseGuid(const char* text) {
  GUID g{};
  EXPECT_TRUE(zep::GuidFromString(text, &g)) << text;
  return g;
}

class EveryIdentity : public ::testing::TestWithParam<Identity> {
 protected:
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }
};

std::string IdentityName(const ::testing::TestParamInfo<Identity>& info) { return info.param.module; }

}  // namespace

// The two checks work together: an effect added without a row breaks the size comparison, and a
// row whose module name matches no effect gives rows 0.
TEST(Identities, EveryListedModuleHasExactlyOneRow) {
  const auto all = AllEffects();
  ASSERT_EQ(all.size(), std::size(kIdentities));
  for (const Identity& id : kIdentities) {
    int rows = 0;
    for (const EffectInfo* info : all) rows += std::string(info->module) == id.module;
    EXPECT_EQ(rows, 1) << id.module;
  }
}

TEST_P(EveryIdentity, ModuleAnswersItsClassAndInterfaceIds) {
  const Identity& id = GetParam();
  const EffectInfo* info = nullptr;
  for (const EffectInfo* i : AllEffects())
    if (std::string(i->module) == id.module) info = i;
  ASSERT_NE(info, nullptr);
  Module m(*info);
  ASSERT_NE(m.handle, nullptr) << dlerror();
  auto getClass = m.Get<LPFNGETCLASSOBJECT>("DllGetClassObject");
  auto reg = m.Get<LPFNREGISTERSERVER>("DllRegisterServer");
  auto unreg = m.Get<LPFNREGISTERSERVER>("DllUnregisterServer");
  ASSERT_TRUE(getClass && reg && unreg);

  const GUID clsid = ParseGuid(id.clsid), ieff = ParseGuid(id.ieff);
  Ptr<IClassFactory> factory;
  // The class object comes straight from the module's export, so this part needs no registry
  // entries; reg() runs only further down.
  ASSERT_EQ(getClass(clsid, IID_IClassFactory, factory.out()), S_OK);
  Ptr<IUnknown> object;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.out()), S_OK);
  Ptr<IUnknown> identity;
  EXPECT_EQ(object->QueryInterface(ieff, identity.out()), S_OK);
  EXPECT_EQ(identity.p, object.p);  // the identity interface is the object's controlling identity

  Ptr<IPersistStream> persist;
  ASSERT_EQ(object->QueryInterface(IID_IPersistStream, persist.out()), S_OK);
  CLSID reported{};
  ASSERT_EQ(persist->GetClassID(&reported), S_OK);
  // The comparison is on text, so the table must spell its GUIDs exactly as GuidToString writes
  // them.
  EXPECT_EQ(zep::GuidToString(reported), id.clsid);
  Ptr<ISpecifyPropertyPages> pages;
  ASSERT_EQ(object->QueryInterface(IID_ISpecifyPropertyPages, pages.out()), S_OK);
  CAUUID ids{};
  ASSERT_EQ(pages->GetPages(&ids), S_OK);
  ASSERT_EQ(ids.cElems, 1u);
  EXPECT_EQ(zep::GuidToString(ids.pElems[0]), id.pageClsid);
  // GetPages hands over an array from the COM task allocator, and the caller has to free it.
  CoTaskMemFree(ids.pElems);

  // Registration writes the same identities.
  ASSERT_EQ(reg(), S_OK);
  std::string text;
  EXPECT_TRUE(zep::com::ReadString(HKEY_LOCAL_MACHINE, (std::string(zep::fx::kEffectsKey) + "\\" + id.clsid).c_str(),
                                   nullptr, &text));
  EXPECT_EQ(text, id.displayName);
  EXPECT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + id.pageClsid).c_str(), nullptr, &text));
  EXPECT_EQ(unreg(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Effects, EveryIdentity, ::testing::ValuesIn(kIdentities), IdentityName);
