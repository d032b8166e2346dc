// The staff module as the system sees it: registered by the registration tool, found and
// created by the song's plug-in manager, connected to the song's real score data.
#include <climits>
#include <cstring>

#include "interfaces/MPClient.h"
#include "main/host/PluginTable.h"
#include "platform/com/Com.h"
#include "platform/com/PropertyPage.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Registry.h"
#include "plugins/staff/plugin/StaffIds.h"
#include "plugins/staff/tests/StaffHostFixture.h"

namespace zep::staff::test {
namespace {

std::string DocKey() { return "CLSID\\" + zep::GuidToString(kStaffDocument); }
std::string PageKey() { return "CLSID\\" + zep::GuidToString(kStaffPage); }
std::string PluginKey() { return std::string(zep::com::kPluginsKey) + "\\" + zep::GuidToString(kStaffDocument); }

bool KeyExists(HKEY root, const std::string& key) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

// A value as text, with its type: "dword:82", "sz:Staff".
std::string Value(HKEY root, const std::string& key, const char* name) {
  char text[512] = {};
  DWORD size = sizeof text, type = 0;
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "(no key)";
  const bool read = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS;
  RegCloseKey(k);
  if (!read) return "(no value)";
  if (type == REG_DWORD) {
    DWORD v = 0;
    std::memcpy(&v, text, sizeof v);
    return "dword:" + std::to_string(v);
  }
  return "sz:" + std::string(text, strnlen(text, size));
}

std::string RealPath(const std::string& p) {
  char buf[PATH_MAX];
  return realpath(p.c_str(), buf) ? std::string(buf) : p;
}

// The module loaded by the test itself, for the codes of its entry points.
class LoadedModule {
 public:
  LoadedModule() : m_handle(dlopen(StaffPath().c_str(), RTLD_NOW)) {}
  ~LoadedModule() {
    if (m_handle) dlclose(m_handle);
  }
  template <class F>
  F Get(const char* name) const {
    return m_handle ? reinterpret_cast<F>(dlsym(m_handle, name)) : nullptr;
  }

 private:
  void* m_handle;
};

using EntryFn = HRESULT (*)();
using ClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);

class StaffModule : public StaffHostTest {};

TEST_F(StaffModule, RegistersOneKeySetUnderItsNameAndUnregistersOnlyWhatIsThere) {
  ASSERT_EQ(RegSvr("", StaffPath()), 0);
  ASSERT_EQ(RegSvr("", StaffPath()), 0) << "registering twice overwrites";
  const std::string module = RealPath(StaffPath());
  struct Row {
    HKEY root;
    std::string key;
    const char* name;
    std::string expected;
  };
  const Row rows[] = {
      {HKEY_CLASSES_ROOT, DocKey(), nullptr, "sz:Staff"},
      {HKEY_CLASSES_ROOT, DocKey() + "\\InprocServer32", nullptr, "sz:" + module},
      {HKEY_CLASSES_ROOT, DocKey() + "\\InprocServer32", "ThreadingModel", "sz:Both"},
      {HKEY_CLASSES_ROOT, PageKey(), nullptr, "sz:Staff Property Page"},
      {HKEY_CLASSES_ROOT, PageKey() + "\\InprocServer32", nullptr, "sz:" + module},
      {HKEY_CLASSES_ROOT, PageKey() + "\\InprocServer32", "ThreadingModel", "sz:Apartment"},
      {HKEY_CLASSES_ROOT, DocKey() + "\\DefaultIcon", nullptr, "sz:" + module + ",0"},
      {HKEY_LOCAL_MACHINE, PluginKey(), "Type", "dword:82"},
      {HKEY_LOCAL_MACHINE, PluginKey(), "NativeType", "dword:1"},
  };
  for (const Row& r : rows) EXPECT_EQ(Value(r.root, r.key, r.name), r.expected) << r.key << " " << (r.name ? r.name : "");

  // Under a Japanese user language the document takes the Japanese name, read back in the
  // Japanese ANSI code page as a program under that language reads it; the page keeps its own.
  ASSERT_EQ(std::system(("ZEP_UI_LANG=ja '" + BinDir() + "/zepregsvr' -s '" + StaffPath() + "'").c_str()), 0);
  zep::SetAnsiCodePage(932);
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, DocKey(), nullptr), "sz:\x95\x88\x96\xCA");
  zep::SetAnsiCodePage(0);
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, PageKey(), nullptr), "sz:Staff Property Page");

  LoadedModule staff;
  auto unregister = staff.Get<EntryFn>("DllUnregisterServer");
  ASSERT_NE(unregister, nullptr);
  // A plug-in key that has gained subkeys goes with all of them.
  HKEY sub = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (PluginKey() + "\\Extra\\Deeper").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &sub, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(sub);
  EXPECT_EQ(unregister(), S_OK);
  for (const std::string& k : {PluginKey(), DocKey(), PageKey()}) EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, k) || KeyExists(HKEY_CLASSES_ROOT, k)) << k;

  // Without its plug-in key the module refuses, and leaves the class keys alone.
  ASSERT_EQ(RegSvr("", StaffPath()), 0);
  ASSERT_EQ(zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, PluginKey().c_str()), ERROR_SUCCESS);
  EXPECT_EQ(unregister(), static_cast<HRESULT>(0x80040201));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, DocKey()));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, PageKey()));
}

TEST_F(StaffModule, TheSongsManagerCreatesItByClassOnTheRealScoreData) {
  RegisterScoreData();
  ASSERT_EQ(RegSvr("", StaffPath()), 0);
  Registry();
  const POSITION entry = m_registry->FindByClsid(zep::GuidToString(kStaffDocument).c_str());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(m_registry->GetAt(entry)->m_info.type, 0x52u);
  const POSITION instance = Song().OpenPlugin(m_registry->GetAt(entry)->m_info.listIndex, FALSE);
  ASSERT_NE(instance, nullptr);
  IUnknown* client = Song().Instances().GetAt(instance)->m_info.client;
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(Song().Instances().GetAt(instance)->m_info.occasions & 0x11u, 0x11u);
  // The song made its score data for the staff, at the head of its list.
  EXPECT_NE(Song().Instances().GetHead()->m_info.nativeType & PLUGIN_NATIVE_SCOREDATA, 0u);

  // One page, the staff page.
  ISpecifyPropertyPages* pages = nullptr;
  ASSERT_EQ(client->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)), S_OK);
  CAUUID list{};
  ASSERT_EQ(pages->GetPages(&list), S_OK);
  ASSERT_EQ(list.cElems, 1u);
  EXPECT_EQ(list.pElems[0], kStaffPage);
  CoTaskMemFree(list.pElems);
  pages->Release();
  IPersistStream* persist = nullptr;
  ASSERT_EQ(client->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
  CLSID clsid{};
  EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, kStaffDocument);
  persist->Release();

  LoadedModule staff;
  auto classObject = staff.Get<ClassObjectFn>("DllGetClassObject");
  ASSERT_NE(classObject, nullptr);
  IUnknown* factory = nullptr;
  ASSERT_EQ(classObject(kStaffPage, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  factory->Release();
  ASSERT_EQ(classObject(kStaffDocument, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  factory->Release();
  EXPECT_TRUE(Song().ClosePlugin(instance));
}

}  // namespace
}  // namespace zep::staff::test
