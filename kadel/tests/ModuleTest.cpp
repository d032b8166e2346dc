// KadelProc5.so registered by zepregsvr into the test's private registry, created by class
// identifier and connected to a fake song.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "interfaces/MPClient.h"
#include "kadel/shell/ProcDocAccess.h"
#include "kadel/shell/KadelMessage.h"
#include "kadel/tests/ModuleRegistration.h"
#include "kadel/tests/fake/FakeHost.h"
#include "platform/com/Com.h"
#include "platform/com/PropertyPage.h"
#include "platform/com/Register.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Registry.h"

namespace {

// Has to equal the identifier built into the module: the registry key, the factory query and the
// page list below are all checked against it.
constexpr GUID CLSID_KadelProcPropPage = {0x6B12A340, 0x117F, 0x11D5, {0xA8, 0xE9, 0x00, 0x40, 0xCA, 0x1D, 0xE3, 0xC8}};

using zep::kadel::test::BinDir;
using zep::kadel::test::RegSvr;
// The path comes back already in shell quotes, so it can be appended to an option such as "-u " as
// it is.
std::string Module() { return zep::kadel::test::ModuleArg(); }

// A null name reads the key's default value, and either output may be null. True means that the
// value exists and fits the buffer, not that it has the wanted type: on another type the output
// keeps its former content, so a caller reusing a variable could see an old value.
bool Read(HKEY root, const std::string& sub, const char* name, std::string* text, DWORD* number) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  BYTE buf[1024] = {};
  DWORD type = 0, size = sizeof buf;
  const LONG rc = RegQueryValueExA(key, name, nullptr, &type, buf, &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return false;
  if (text && type == REG_SZ) *text = reinterpret_cast<const char*>(buf);
  if (number && type == REG_DWORD) std::memcpy(number, buf, 4);
  return true;
}

// Reads the default value as UTF-16. Unlike the reader above, it also fails when the value is not
// a string.
bool ReadWide(HKEY root, const std::string& sub, std::u16string* text) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  char16_t buf[512] = {};
  // One character less than the buffer is offered. The last one therefore stays zero and ends the
  // text even if the stored value has no terminator.
  DWORD type = 0, size = sizeof buf - sizeof buf[0];
  const LONG rc = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
  *text = buf;
  return true;
}

class Site : public zep::com::Implements<IMPClientSite> {
 public:
  STDMETHODIMP Request(const tagMPEVENT*, DWORD) override { return S_OK; }
};

// A host that lacks the client services.
class PartialHost : public zep::com::Implements<IMPEventList> {
 public:
  // The inner host is kept without counting a reference, so it must outlive this object; the test
  // releases the partial host first.
  explicit PartialHost(zep::kadel::test::FakeHost* inner) : m_inner(inner) {}
  STDMETHODIMP GetFirst(MPOBJECTID*, int, void*, POSITION*, DWORD) override { return E_FAIL; }
  STDMETHODIMP GetNext(MPOBJECTID*, int, void*, POSITION*, DWORD) override { return E_FAIL; }
  STDMETHODIMP GetPrev(MPOBJECTID*, int, void*, POSITION*, DWORD) override { return E_FAIL; }
  STDMETHODIMP Get(MPOBJECTID*, int, void*, DWORD) override { return E_FAIL; }
  STDMETHODIMP Set(MPOBJECTID*, int, const void*, DWORD) override { return E_FAIL; }
  STDMETHODIMP Insert(MPOBJECTID*, int, const void*) override { return E_FAIL; }
  STDMETHODIMP Move(int, MPOBJECTID*, MPOBJECTID*, int64_t, _MPTIME_FORMAT) override { return E_FAIL; }
  STDMETHODIMP Reserved10() override { return E_NOTIMPL; }
  STDMETHODIMP Delete(int, MPOBJECTID*) override { return E_FAIL; }
  STDMETHODIMP BeginEdit(int, const WCHAR*) override { return E_FAIL; }
  STDMETHODIMP EndEdit(BOOL) override { return E_FAIL; }
  STDMETHODIMP Select(int, int, DWORD, MPOBJECTID*, DWORD, DWORD, DWORD, DWORD, DWORD) override { return E_FAIL; }
  STDMETHODIMP GetUndoName(WCHAR**, BOOL) override { return E_FAIL; }
  STDMETHODIMP Undo(BOOL) override { return E_FAIL; }
  // The time service is the inner host's: asked for it, the inner host answers and counts the
  // reference, so that its release reaches the object that was asked.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IMPTimeInfo) return m_inner->QueryInterface(riid, ppv);
    return Implements::QueryInterface(riid, ppv);
  }

 private:
  zep::kadel::test::FakeHost* m_inner;
};

std::string g_lastMessage;
// Stands in for the message box and returns 1, the value of IDOK, so the test does not wait for a
// user. Only the latest text is kept.
int Record(const char* text, const char*, UINT) {
  g_lastMessage = text;
  return 1;
}

// One long test, because each stage needs the one before: registration lets the class be created,
// the object is then connected and notified, and unregistration comes last, once the object has
// been released.
TEST(KadelModule, RegistrationCreationAndConnection) {
  // Checked before the tool first runs, so that nothing is registered unless a private registry
  // folder has been named.
  ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
  ASSERT_EQ(RegSvr(Module()), 0) << "zepregsvr or the module is missing in " << BinDir();
  ASSERT_EQ(RegSvr(Module()), 0);  // registering again succeeds
  const std::string doc = "CLSID\\" + zep::GuidToString(CLSID_KadelProc5Doc);
  std::string text;
  DWORD number = 0;
  ASSERT_TRUE(Read(HKEY_CLASSES_ROOT, doc, nullptr, &text, nullptr));
  EXPECT_EQ(text, "Phrasewise");
  // The name is string 32790 of the user's language, registered by a program started with only
  // the language chosen: the registry holds the text itself, read back in that language's code
  // page as the shell reads it.
  struct NameCase {
    const char* language;
    std::u16string name;
    UINT codePage;
    std::string ansi;
  };
  const NameCase names[] = {
      {"en", u"Phrasewise", 1252, "Phrasewise"},
      {"ja", u"\u30D5\u30EC\u30FC\u30BA\u30EF\u30A4\u30BA", 932,
       "\x83\x74\x83\x8c\x81\x5b\x83\x59\x83\x8f\x83\x43\x83\x59"},
      {nullptr, u"Phrasewise", 1252, "Phrasewise"},
  };
  // Each pass registers again and so overwrites the name left by the pass before. The language
  // reaches the tool through the environment it inherits, and it is removed after each run so that
  // the last case really runs without one.
  for (const NameCase& c : names) {
    SCOPED_TRACE(c.language ? c.language : "no language");
    if (c.language) setenv("ZEP_UI_LANG", c.language, 1);
    ASSERT_EQ(RegSvr(Module()), 0);
    unsetenv("ZEP_UI_LANG");
    std::u16string wide;
    ASSERT_TRUE(ReadWide(HKEY_CLASSES_ROOT, doc, &wide));
    EXPECT_EQ(wide, c.name);
    // Converting the stored text must give the exact bytes of the code page: the seven characters
    // of the Japanese name become fourteen bytes in 932, two for each.
    EXPECT_EQ(zep::FromUtf16(wide, c.codePage), c.ansi);
  }
  ASSERT_TRUE(Read(HKEY_CLASSES_ROOT, doc + "\\InprocServer32", "ThreadingModel", &text, nullptr));
  EXPECT_EQ(text, "Both");
  ASSERT_TRUE(Read(HKEY_CLASSES_ROOT, doc + "\\DefaultIcon", nullptr, &text, nullptr));
  EXPECT_NE(text.find("KadelProc5.so,0"), std::string::npos) << text;
  // A space anywhere fails the check, whether next to the comma or within the path.
  EXPECT_EQ(text.find(' '), std::string::npos);
  const std::string page = "CLSID\\" + zep::GuidToString(CLSID_KadelProcPropPage);
  ASSERT_TRUE(Read(HKEY_CLASSES_ROOT, page + "\\InprocServer32", "ThreadingModel", &text, nullptr));
  EXPECT_EQ(text, "Apartment");
  // The plug-in object's factory carries its program identifier, the page's none; the registry
  // holds no key for it, under the class or of its own.
  {
    // The library is opened directly here because the program identifier is not in the registry
    // and can only be asked for through the exported function.
    void* module = dlopen((BinDir() + "/KadelProc5.so").c_str(), RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    auto progId = reinterpret_cast<const char* (*)(const CLSID*)>(dlsym(module, "ZepClassProgId"));
    ASSERT_NE(progId, nullptr);
    EXPECT_STREQ(progId(&CLSID_KadelProc5Doc), "MP KADEL Processor");
    EXPECT_EQ(progId(&CLSID_KadelProcPropPage), nullptr);
    dlclose(module);
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, "MP KADEL Processor", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, (doc + "\\ProgID").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    LPOLESTR name = nullptr;
    EXPECT_TRUE(FAILED(ProgIDFromCLSID(CLSID_KadelProc5Doc, &name)));
    // The pointer started as null and freeing null is allowed, so this line is right whether or
    // not the call stored anything.
    CoTaskMemFree(name);
  }
  const std::string plugin = std::string(zep::com::kPluginsKey) + "\\" + zep::GuidToString(CLSID_KadelProc5Doc);
  ASSERT_TRUE(Read(HKEY_LOCAL_MACHINE, plugin, "Type", nullptr, &number));
  EXPECT_EQ(number, 0x12u);
  ASSERT_TRUE(Read(HKEY_LOCAL_MACHINE, plugin, "NativeType", nullptr, &number));
  EXPECT_EQ(number, 0x80000001u);

  CoInitialize(nullptr);
  IMPClient* client = nullptr;
  // The class is found through the registry entries just written, so this cannot come before the
  // registration.
  ASSERT_EQ(CoCreateInstance(CLSID_KadelProc5Doc, nullptr, CLSCTX_INPROC_SERVER, IID_IMPClient,
                             reinterpret_cast<void**>(&client)),
            S_OK);
  auto* host = new zep::kadel::test::FakeHost;
  // The test holds a reference of its own to the host and the site until the end, so neither
  // depends on the references a connection takes and gives back.
  host->AddRef();
  auto* site = new Site;
  site->AddRef();
  struct Case {
    DWORD mode, flags;
    HRESULT result;
    DWORD after;
  } cases[] = {{2, 0x77, E_FAIL, 0x77}, {1, 0x80, E_FAIL, 0}, {1, 0x77, S_OK, 4}, {3, 0x04, S_OK, 4}};
  for (const auto& c : cases) {
    DWORD flags = c.flags;
    EXPECT_EQ(client->Connect(host->Identity(), site, c.mode, 0, &flags), c.result) << c.mode << " " << c.flags;
    EXPECT_EQ(flags, c.after);
    // Also called after a refused connection, so that each case starts from an unconnected object.
    client->Disconnect();
  }
  DWORD flags = 0x77;
  EXPECT_EQ(client->Connect(nullptr, site, 1, 0, &flags), E_POINTER);
  EXPECT_EQ(client->Disconnect(), S_OK);
  EXPECT_EQ(client->Disconnect(), S_OK);
  // A host without the four interfaces is refused with the message.
  zep::kadel::SetMessageBoxHook(Record);
  auto* partial = new PartialHost(host);
  partial->AddRef();
  flags = 0x77;
  EXPECT_EQ(client->Connect(partial->Identity(), site, 1, 0, &flags), E_FAIL);
  EXPECT_EQ(g_lastMessage, "QueryInterface   ERROR");
  zep::kadel::SetMessageBoxHook(nullptr);
  partial->Release();

  IMPClientMode* modes = nullptr;
  ASSERT_EQ(client->QueryInterface(IID_IMPClientMode, reinterpret_cast<void**>(&modes)), S_OK);
  int a = 0, b = 0, m = 0;
  EXPECT_EQ(modes->GetModes(&a, &b, &m), S_OK);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(modes->SetMode(2), S_OK);
  modes->Release();
  ISpecifyPropertyPages* pages = nullptr;
  ASSERT_EQ(client->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)), S_OK);
  CAUUID ids{};
  ASSERT_EQ(pages->GetPages(&ids), S_OK);
  ASSERT_EQ(ids.cElems, 1u);
  EXPECT_EQ(ids.pElems[0], CLSID_KadelProcPropPage);
  // The array was allocated for the caller by the page query, so the caller frees it.
  CoTaskMemFree(ids.pElems);
  pages->Release();

  // The window finds the document behind the object, with the song's title while connected
  // and the change flags the notifications set.
  IProcDocAccess* access = nullptr;
  ASSERT_EQ(client->QueryInterface(IID_IProcDocAccess, reinterpret_cast<void**>(&access)), S_OK);
  CKadelProc5Document* document = nullptr;
  // The document comes back as a plain pointer that the test does not release. It is used only
  // while the interfaces obtained from the object are still held.
  ASSERT_EQ(access->GetDocument(&document), S_OK);
  ASSERT_NE(document, nullptr);
  WCHAR* title = nullptr;
  // Without a connection there is no title, and the call says so by returning false; there is
  // nothing to free.
  EXPECT_FALSE(document->GetSongTitle(&title));
  host->SetSongNames(u"Etude", u"/songs/etude.zep");
  flags = 4;
  ASSERT_EQ(client->Connect(host->Identity(), site, 1, 0, &flags), S_OK);
  // The cast matters because the address of one interface within an object may differ from that of
  // the object itself.
  EXPECT_EQ(document->GetEventList(), static_cast<IMPEventList*>(host));
  ASSERT_TRUE(document->GetSongTitle(&title));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(title)), u"Etude");
  CoTaskMemFree(title);
  // A new connection counts as a change of both selection and data. The two flags are cleared
  // below, so that what follows shows the effect of the notifications alone.
  EXPECT_EQ(document->GetSelChangeFlag(), 1);
  EXPECT_EQ(document->GetDataChangeFlag(), 1);
  document->SetSelChangeFlag(0);
  document->SetDataChangeFlag(0);
  IMPNotifySink* sink = nullptr;
  ASSERT_EQ(client->QueryInterface(IID_IMPNotifySink, reinterpret_cast<void**>(&sink)), S_OK);
  struct Note {
    const GUID* kind;
    DWORD code;
    int sel, data;
  } notes[] = {{&MPNOTIFY_EDIT, 0x11000, 0, 0}, {&MPNOTIFY_EDIT, 0x12000, 0, 0}, {&MPNOTIFY_TEMPO, 5, 0, 0},
               {&MPNOTIFY_EDIT, 0x10000, 0, 1}, {&MPNOTIFY_SELECT, 0, 1, 1}};
  for (const Note& n : notes) {
    tagMPNOTIFY record{};
    record.kind = *n.kind;
    record.code = n.code;
    EXPECT_EQ(sink->OnNotify(&record), S_OK);
    EXPECT_EQ(document->GetSelChangeFlag(), n.sel) << n.code;
    EXPECT_EQ(document->GetDataChangeFlag(), n.data) << n.code;
  }
  sink->Release();
  client->Disconnect();
  // The document outlives the connection but no longer points to the host's event list.
  EXPECT_EQ(document->GetEventList(), nullptr);
  access->Release();
  client->Release();
  site->Release();
  host->Release();
  // Comes after the last release, since the module's code may be unloaded here and no interface of
  // it may be called afterwards.
  CoUninitialize();

  EXPECT_EQ(RegSvr("-u " + Module()), 0);
  EXPECT_FALSE(Read(HKEY_LOCAL_MACHINE, plugin, "Type", nullptr, &number));
  // Any code but 0 passes, even the -1 for a tool that did not finish; the successful run just
  // before shows that the tool itself works.
  EXPECT_NE(RegSvr("-u " + Module()), 0);  // a second unregistration fails
}

}  // namespace
