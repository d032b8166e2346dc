// The module as the system sees it: registered by the registration tool, found and created by
// the song's plug-in manager, and its class object and unload rule.
#include <climits>
#include <cstdlib>

#include "interfaces/MPClient.h"
#include "platform/com/Com.h"
#include "plugins/score/data/tests/ScoreHostFixture.h"

namespace zep::score::test {
namespace {

// Registration is driven from two sides: RegSvr runs the tool, and LoadedModule calls the module's
// entry points directly to see their exact result codes. Registering writes a class key and a
// plug-in key, whose paths ClassKey and PluginKey build from the same class id. The helpers read
// these keys back, and the song then has to find and create the object through them. The last test
// counts live objects through the module's unload answer.
std::string ClassKey() { return "CLSID\\" + zep::GuidToString(CLSID_ScoreData); }
std::string PluginKey() { return std::string(zep::com::kPluginsKey) + "\\" + zep::GuidToString(CLSID_ScoreData); }

bool KeyExists(HKEY root, const std::string& key) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

// A missing key or value leaves 0xDEADBEEF, which cannot be mistaken for the small numbers or the
// 0 a test might expect.
DWORD ReadDword(HKEY root, const std::string& key, const char* name) {
  HKEY k = nullptr;
  DWORD value = 0xDEADBEEF, size = sizeof value, type = 0;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return value;
  RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(k);
  return value;
}

// Asks for index 0, 1, 2 and so on until the enumeration fails, and the index reached is the
// count. A key that cannot be opened counts as having none.
int SubkeyCount(HKEY root, const char* key) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return 0;
  int n = 0;
  char name[256];
  while (RegEnumKeyA(k, n, name, sizeof name) == ERROR_SUCCESS) ++n;
  RegCloseKey(k);
  return n;
}

// Resolves links and relative parts so that two spellings of one path compare equal; a path that
// cannot be resolved is returned as given.
std::string RealPath(const std::string& p) {
  char buf[PATH_MAX];
  return realpath(p.c_str(), buf) ? std::string(buf) : p;
}

// The module loaded by the test itself, for the result codes of its entry points.
class LoadedModule {
 public:
  // RTLD_NOW binds all symbols at once, so an unresolved one makes the load fail here instead of
  // at a later call.
  LoadedModule() : m_handle(dlopen(ModulePath().c_str(), RTLD_NOW)) {}
  // Functions obtained through Get must not be called after this, as the module may be unmapped.
  ~LoadedModule() {
    if (m_handle) dlclose(m_handle);
  }
  template <class F>
  F Get(const char* name) const {
    // F has to be a pointer type. Null stands for a failed load as well as a missing symbol, so
    // callers check it before calling.
    return m_handle ? reinterpret_cast<F>(dlsym(m_handle, name)) : nullptr;
  }
  bool ok() const { return m_handle != nullptr; }

 private:
  void* m_handle;
};

using ScoreRegistration = ScoreHostTest;

TEST_F(ScoreRegistration, RegisteringTwiceLeavesOneSetThatTheSongCreatesItsScoreDataFrom) {
  ASSERT_EQ(RegSvr(""), 0);
  ASSERT_EQ(RegSvr(""), 0);
  std::string text;
  ASSERT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, ClassKey().c_str(), nullptr, &text));
  EXPECT_EQ(text, "ScoreData");
  ASSERT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, (ClassKey() + "\\InprocServer32").c_str(), nullptr, &text));
  EXPECT_EQ(RealPath(text), RealPath(ModulePath()));
  ASSERT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, (ClassKey() + "\\InprocServer32").c_str(), "ThreadingModel",
                                   &text));
  EXPECT_EQ(text, "Both");
  // Still one entry after two registrations: the second reuses the key of the first.
  EXPECT_EQ(SubkeyCount(HKEY_LOCAL_MACHINE, zep::com::kPluginsKey), 1);
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, PluginKey(), "Type"), 2u);
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, PluginKey(), "NativeType"), 4u);

  // The song's manager finds the entry by its native type and connects one object.
  Registry();
  IUnknown* score = nullptr;
  ASSERT_EQ(Song().EnsureScoreData(&score), S_OK);
  ASSERT_NE(score, nullptr);
  Ref<IScoreDataObject> object;
  ASSERT_EQ(score->QueryInterface(IID_IScoreDataObject, object.out()), S_OK);
  void* doc = nullptr;
  EXPECT_EQ(object->GetScoreDoc(&doc), S_OK);
  EXPECT_NE(doc, nullptr);
  EXPECT_EQ(object->GetScoreDoc(nullptr), E_POINTER);
  Ref<IConnectionPointContainer> points;
  ASSERT_EQ(score->QueryInterface(IID_IConnectionPointContainer, points.out()), S_OK);
  // The object offers connection points for both of its outgoing interfaces.
  for (const IID* iid : {&IID_IScoreDataSink, &IID_IScoreDataSink2}) {
    Ref<IConnectionPoint> point;
    EXPECT_EQ(points->FindConnectionPoint(*iid, reinterpret_cast<IConnectionPoint**>(point.out())), S_OK);
  }
  Ref<IConnectionPoint> none;
  // IMPNotifySink is an interface the object implements to be notified itself, as the query below
  // shows, so it is not offered as a connection point.
  EXPECT_EQ(points->FindConnectionPoint(IID_IMPNotifySink, reinterpret_cast<IConnectionPoint**>(none.out())),
            CONNECT_E_NOCONNECTION);
  Ref<IMPNotifySink> sink;
  EXPECT_EQ(score->QueryInterface(IID_IMPNotifySink, sink.out()), S_OK);
}

TEST_F(ScoreRegistration, UnregisteringWithoutThePluginKeyFailsAndKeepsTheClassKey) {
  LoadedModule module;
  ASSERT_TRUE(module.ok()) << dlerror();
  auto reg = module.Get<HRESULT (*)()>("DllRegisterServer");
  auto unreg = module.Get<HRESULT (*)()>("DllUnregisterServer");
  ASSERT_TRUE(reg && unreg);
  ASSERT_EQ(reg(), S_OK);
  // The plug-in key is removed behind the module's back, so that unregistering finds only half of
  // what it wrote.
  ASSERT_EQ(zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, PluginKey().c_str()), ERROR_SUCCESS);
  EXPECT_EQ(unreg(), SELFREG_E_CLASS);
  // The failure comes before the class key is touched, so the class stays registered.
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, ClassKey()));
  // With both keys present removal takes both.
  ASSERT_EQ(reg(), S_OK);
  EXPECT_EQ(unreg(), S_OK);
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ClassKey()));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, PluginKey()));
  // Nothing is registered any more, so the same missing key makes the tool return a non-zero code.
  EXPECT_NE(RegSvr("-u"), 0);  // and the tool reports the failure
}

TEST_F(ScoreRegistration, EachCreationIsANewObjectAndTheModuleStaysWhileOneLives) {
  LoadedModule module;
  ASSERT_TRUE(module.ok()) << dlerror();
  auto getClass = module.Get<LPFNGETCLASSOBJECT>("DllGetClassObject");
  auto canUnload = module.Get<LPFNCANUNLOADNOW>("DllCanUnloadNow");
  ASSERT_TRUE(getClass && canUnload);
  IClassFactory* factory = nullptr;
  // An interface id is passed where a class id belongs, and the module must refuse it.
  EXPECT_EQ(getClass(IID_IScoreData, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
            CLASS_E_CLASSNOTAVAILABLE);
  ASSERT_EQ(getClass(CLSID_ScoreData, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  IUnknown* a = nullptr;
  IUnknown* b = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IMPClient, reinterpret_cast<void**>(&a)), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IMPClient, reinterpret_cast<void**>(&b)), S_OK);
  // Any non-null outer object will do here, since aggregation is refused as such.
  IUnknown* outer = a;
  IUnknown* refused = nullptr;
  EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&refused)), CLASS_E_NOAGGREGATION);
  // The factory is released first, so that from here on only the two objects can keep the module
  // loaded.
  factory->Release();
  EXPECT_NE(a, b);
  EXPECT_EQ(canUnload(), S_FALSE);
  a->Release();
  // One of the two objects is still alive, so the answer does not change until the second is
  // released.
  EXPECT_EQ(canUnload(), S_FALSE);
  b->Release();
  EXPECT_EQ(canUnload(), S_OK);
}

}  // namespace
}  // namespace zep::score::test
