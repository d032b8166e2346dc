// A window plug-in module as the program sees it: registered by zepregsvr into the private
// registry and unregistered again, its document created through COM and its module counts;
// the registry readers the main program shares; the frame hook that passes activation and
// setting changes to the frames in a host window.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/doc/PlugApp.h"
#include "framework/doc/PlugDoc.h"
#include "framework/doc/PlugModule.h"
#include "framework/tests/modules/FwTestEditor.h"
#include "framework/tests/support/FakeHost.h"
#include "platform/afx/ui/App.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "testing/WindowMessages.h"

namespace {

// The program's own application object. ItsApplicationStartsAtLoadInItsOwnState compares against
// it: with the module loaded, AfxGetApp must still return this object and its registry key must
// still be null.
CWinApp theApp("ZepFrameworkModuleTest");

// An unset ZEP_BIN_DIR becomes an empty string, because a std::string must not be built from a
// null pointer.
std::string Bin() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? dir : "";
}
std::string EditorPath() { return Bin() + "/testmodules/fwtesteditor.so"; }

// The status of ReadString is dropped and only the text comes back, so the tests take an empty
// result as the sign that a key is gone. A null name reads the key's default value.
std::string Read(HKEY root, const std::string& key, const char* name = nullptr) {
  std::string out;
  zep::com::ReadString(root, key.c_str(), name, &out);
  return out;
}

// Starts each test with empty plug-in and class trees. Registration runs in a child process, so
// what it did is checked through the registry that both processes share.
class EditorModule : public ::testing::Test {
 protected:
  void SetUp() override {
    // The deletes below wipe whole trees, so they must run only with a registry directory set. A
    // failed ASSERT in SetUp also keeps the test body from running.
    ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, zep::com::kPluginsKey);
    zep::com::DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID");
    doc = zep::GuidToString(zep::fwtest::kEditorDocument);
    page = zep::GuidToString(zep::fwtest::kEditorPage);
  }
  // Runs the registration tool as a child process. The result is the raw status from std::system,
  // so callers only compare it with 0 and read nothing from its other values.
  int Zepregsvr(const std::string& args) {
    return std::system((Bin() + "/zepregsvr -s " + args + " " + EditorPath()).c_str());
  }
  std::string doc, page;
};

// Registers through the tool but unregisters by calling the module's entry point in this process,
// because the tool's exit status could not show which HRESULT came back.
TEST_F(EditorModule, RegistersThreeTreesAndUnregistersThemOnce) {
  ASSERT_EQ(Zepregsvr(""), 0);
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + doc), "Test Editor");
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + doc + "\\InprocServer32"), EditorPath());
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + doc + "\\InprocServer32", "ThreadingModel"), "Both");
  // A DefaultIcon value is a file path and an icon index, so this one names the first icon of the
  // module itself.
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + doc + "\\DefaultIcon"), EditorPath() + ",0");
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + page), "Test Editor Property Page");
  // The page's model differs from the document's "Both" above, so the two class keys cannot be
  // written from one common value.
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + page + "\\InprocServer32", "ThreadingModel"), "Apartment");
  DWORD type = 0, native = 0;
  const std::string plugin = std::string(zep::com::kPluginsKey) + "\\" + doc;
  EXPECT_TRUE(ReadRegDwordValue(HKEY_LOCAL_MACHINE, plugin.c_str(), "Type", &type));
  EXPECT_TRUE(ReadRegDwordValue(HKEY_LOCAL_MACHINE, plugin.c_str(), "NativeType", &native));
  EXPECT_EQ(type, 0x52u);
  EXPECT_EQ(native, 1u);

  void* module = dlopen(EditorPath().c_str(), RTLD_NOW);
  ASSERT_NE(module, nullptr) << dlerror();
  // dlsym looks the entry up by its plain name, so the module has to export it without C++ name
  // mangling.
  auto unregister = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllUnregisterServer"));
  ASSERT_NE(unregister, nullptr);
  EXPECT_EQ(unregister(), S_OK);
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + doc), "");
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + page), "");
  EXPECT_FALSE(ReadRegDwordValue(HKEY_LOCAL_MACHINE, plugin.c_str(), "Type", &type));
  // The first call removed the keys, so the second has nothing left to take away and must say so
  // instead of returning S_OK.
  EXPECT_EQ(unregister(), SELFREG_E_CLASS);
  dlclose(module);
  // The same failure has to come through the tool as a nonzero exit status.
  EXPECT_NE(Zepregsvr("-u"), 0);
}

// A second registration writes the same keys again; with the plug-in key gone, unregistering
// fails at once and leaves both class keys.
TEST_F(EditorModule, UnregisteringWithoutItsPluginKeyFailsAndKeepsTheClassKeys) {
  ASSERT_EQ(Zepregsvr(""), 0);
  ASSERT_EQ(Zepregsvr(""), 0);
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + doc + "\\InprocServer32"), EditorPath());
  // Only the plug-in key is removed by hand; both class keys stay, so the checks below can tell
  // whether the failed run touched them.
  ASSERT_EQ(zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, (std::string(zep::com::kPluginsKey) + "\\" + doc).c_str()), ERROR_SUCCESS);
  EXPECT_NE(Zepregsvr("-u"), 0);
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + doc), "Test Editor");
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "CLSID\\" + page), "Test Editor Property Page");
}

// Follows the module's unload answer over the life of one document: S_FALSE while it exists, S_OK
// once its last reference is gone.
TEST_F(EditorModule, ItsDocumentIsCreatedThroughComAndHoldsTheModule) {
  ASSERT_EQ(Zepregsvr(""), 0);
  // Loading a library that is already loaded yields the same image, so canUnload reads the counts
  // that the document created through COM changes.
  void* module = dlopen(EditorPath().c_str(), RTLD_NOW);
  ASSERT_NE(module, nullptr);
  auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllCanUnloadNow"));
  ASSERT_NE(canUnload, nullptr);
  IMPClient* client = nullptr;
  ASSERT_EQ(CoCreateInstance(zep::fwtest::kEditorDocument, nullptr, 1, IID_IMPClient, reinterpret_cast<void**>(&client)), S_OK);
  EXPECT_EQ(canUnload(), S_FALSE);
  zep::fwtest::FakeHost* host = zep::fwtest::NewFakeHost();
  // Starts at a value other than the expected 0, which proves that Connect wrote it.
  DWORD occ = 7;
  ASSERT_EQ(client->Connect(host->Identity(), nullptr, 1, 0, &occ), S_OK);
  EXPECT_EQ(occ, 0u);
  IPersistStream* persist = nullptr;
  ASSERT_EQ(client->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
  CLSID clsid{};
  persist->GetClassID(&clsid);
  EXPECT_EQ(clsid, zep::fwtest::kEditorDocument);
  // This reference has to go too: one left over would keep the document alive and canUnload at
  // S_FALSE.
  persist->Release();
  client->Disconnect();
  client->Release();
  // Asked before dlclose, since the function pointer leads into the module.
  EXPECT_EQ(canUnload(), S_OK);
  host->Release();
  dlclose(module);
}

// Nothing is registered here: loading the library alone must build its application object and give
// it its name, folder and key.
TEST_F(EditorModule, ItsApplicationStartsAtLoadInItsOwnState) {
  void* module = dlopen(EditorPath().c_str(), RTLD_NOW);
  ASSERT_NE(module, nullptr) << dlerror();
  using Facts = const char* (*)(CWinApp**, CFrameHookOwner**);
  auto facts = reinterpret_cast<Facts>(dlsym(module, "ZepTestEditorAppFacts"));
  ASSERT_NE(facts, nullptr);
  CWinApp* app = nullptr;
  CFrameHookOwner* hook = nullptr;
  // Copied into a string at once, so the comparison does not depend on storage inside the module.
  const std::string seen = facts(&app, &hook);
  // The + 1 keeps the trailing slash: "/x/testmodules/fwtesteditor.so" gives "/x/testmodules/".
  const std::string folder = EditorPath().substr(0, EditorPath().find_last_of('/') + 1);
  EXPECT_EQ(seen, "fwtesteditor|" + folder + "|VELTRA\\MERLUNE") << "named by its file, its folder, its profile key";
  EXPECT_NE(app, &theApp);
  EXPECT_NE(hook, nullptr) << "the frame hook is owned from the start";
  EXPECT_EQ(AfxGetApp(), &theApp) << "outside the module the program's application";
  EXPECT_EQ(theApp.m_pszRegistryKey, nullptr) << "the module's key is its own";
  dlclose(module);
}

// Checks both byte orders of a number and that a failed read clears its output instead of leaving
// the old value there.
TEST(RegistryReaders, DwordsTextsAndSubkeys) {
  ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
  const char* key = "Software\\Zep Test\\Readers";
  // Clears what an earlier run may have left. The result is ignored because the key need not
  // exist.
  zep::com::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\Zep Test");
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
  // The most significant byte comes first: 1 * 256 + 2 = 258 = 0x102. The little-endian value
  // below holds the same number with its bytes reversed.
  const BYTE big[] = {0, 0, 1, 2};
  RegSetValueExA(k, "Big", 0, REG_DWORD_BIG_ENDIAN, big, 4);
  const BYTE little[] = {2, 1, 0, 0};
  RegSetValueExA(k, "Little", 0, REG_DWORD, little, 4);
  // The size counts the terminating zero: five letters and one make 6. The default value below
  // likewise has 7 + 1 = 8.
  RegSetValueExA(k, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>("hello"), 6);
  RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("default"), 8);
  HKEY sub = nullptr;
  // B is created before A, but only the number of names is checked below, so no enumeration order
  // is promised.
  RegCreateKeyExA(k, "B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
  RegCloseKey(sub);
  RegCreateKeyExA(k, "A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
  RegCloseKey(sub);
  RegCloseKey(k);

  DWORD v = 9;
  EXPECT_TRUE(ReadRegDwordValue(HKEY_CURRENT_USER, key, "Big", &v));
  EXPECT_EQ(v, 0x102u);
  EXPECT_TRUE(ReadRegDwordValue(HKEY_CURRENT_USER, key, "Little", &v));
  EXPECT_EQ(v, 0x102u);
  // Set back to 9 so that the 0 below shows the failed read wrote it.
  v = 9;
  EXPECT_FALSE(ReadRegDwordValue(HKEY_CURRENT_USER, key, "Text", &v));
  EXPECT_EQ(v, 0u);
  CString text("old");
  EXPECT_TRUE(ReadRegTextValue(HKEY_CURRENT_USER, key, "Text", text));
  EXPECT_STREQ(text, "hello");
  // The text still holds "hello" from the read before, so the empty result shows that a missing
  // value clears it.
  EXPECT_FALSE(ReadRegTextValue(HKEY_CURRENT_USER, key, "Missing", text));
  EXPECT_STREQ(text, "");
  EXPECT_TRUE(ReadRegDefaultValue(HKEY_CURRENT_USER, key, text));
  EXPECT_STREQ(text, "default");
  CStringArray names;
  EXPECT_TRUE(EnumRegSubKeys(key, names, HKEY_CURRENT_USER));
  EXPECT_EQ(names.GetSize(), 2);
  EXPECT_FALSE(EnumRegSubKeys("Software\\Zep Test\\Nowhere", names, HKEY_CURRENT_USER));
  EXPECT_EQ(DeleteRegKeyTree(HKEY_CURRENT_USER, "Software\\Zep Test"), ERROR_SUCCESS);
  // The tree went with the first call, so deleting it again must report an error.
  EXPECT_NE(DeleteRegKeyTree(HKEY_CURRENT_USER, "Software\\Zep Test"), ERROR_SUCCESS);
}

// ---- the frame hook ----

using RecordingFrame = zep::testing::CHookedMessagesWnd;

// A host's container window with the site of a page in it, and a window of no frame.
class FrameHook : public ::testing::Test {
 protected:
  // A test's frames are children of pageSite, which is a child of container, so a message to the
  // container has to reach a frame two levels down. No frame is ever placed in other.
  void SetUp() override {
    ASSERT_TRUE(container.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(pageSite.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 200, 100), &container, 1));
  }
  void TearDown() override {
    // Destroying the container takes its child pageSite along, so that needs no call of its own.
    container.DestroyWindow();
    other.DestroyWindow();
  }
  CWnd container, other, pageSite;
};

TEST_F(FrameHook, HostWindowMessagesReachTheFirstFrameShownInThem) {
  RecordingFrame first, second;
  ASSERT_TRUE(first.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &pageSite, 2));
  ASSERT_TRUE(second.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &pageSite, 3));
  ASSERT_TRUE(InstallFrameMessageHook());
  RegisterHookedFrame(&first);
  RegisterHookedFrame(&second);
  // Delivers what is still queued from creation and registration, so that after the clear the list
  // holds only what the test causes.
  AfxPumpPending();
  first.seen.clear();
  ::SendMessage(container.m_hWnd, WM_SETTINGCHANGE, 0, 0);
  EXPECT_TRUE(first.seen.empty());  // posted, not sent
  AfxPumpPending();
  // One setting change arrives as two messages, the colour change first.
  EXPECT_EQ(first.seen, (std::vector<UINT>{WM_SYSCOLORCHANGE, WM_SETTINGCHANGE}));
  EXPECT_TRUE(second.seen.empty());
  first.seen.clear();
  ::SendMessage(container.m_hWnd, WM_ACTIVATE, 1, 0);
  ::SendMessage(other.m_hWnd, WM_ACTIVATE, 1, 0);
  AfxPumpPending();
  // A single entry: the activation of the other window must not reach a frame that is not inside
  // it.
  EXPECT_EQ(first.seen, (std::vector<UINT>{WM_ACTIVATE}));
  // Unregistered, the next frame of that window is served.
  UnregisterHookedFrame(&first);
  first.seen.clear();
  ::SendMessage(container.m_hWnd, WM_ACTIVATE, 0, 0);
  AfxPumpPending();
  EXPECT_TRUE(first.seen.empty());
  EXPECT_EQ(second.seen, (std::vector<UINT>{WM_ACTIVATE}));
  // A frame destroyed without unregistering: nothing is posted, nothing breaks.
  second.DestroyWindow();
  ::SendMessage(container.m_hWnd, WM_SETTINGCHANGE, 0, 0);
  AfxPumpPending();
  RemoveFrameMessageHook();
  first.seen.clear();
  // Registered again with the hook gone, to show that registration alone passes nothing on.
  RegisterHookedFrame(&first);
  ::SendMessage(container.m_hWnd, WM_ACTIVATE, 0, 0);
  AfxPumpPending();
  EXPECT_TRUE(first.seen.empty());  // no hook
}

TEST_F(FrameHook, TheColourChangeVariantForwardsColourChangesAndLeavesSettingChanges) {
  RecordingFrame frame;
  ASSERT_TRUE(frame.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &pageSite, 2));
  ASSERT_TRUE(InstallFrameMessageHook());
  SetFrameHookForwardsColourChange(TRUE);
  RegisterHookedFrame(&frame);
  AfxPumpPending();
  frame.seen.clear();
  ::SendMessage(container.m_hWnd, WM_SETTINGCHANGE, 0, 0);
  ::SendMessage(container.m_hWnd, WM_SYSCOLORCHANGE, 0, 0);
  ::SendMessage(container.m_hWnd, WM_ACTIVATE, 1, 0);
  AfxPumpPending();
  // The setting change sent first is missing; the other two arrive in the order they were sent.
  EXPECT_EQ(frame.seen, (std::vector<UINT>{WM_SYSCOLORCHANGE, WM_ACTIVATE}));
  // The switch is not part of the fixture, so it is put back for the tests that run after this
  // one.
  SetFrameHookForwardsColourChange(FALSE);
  RemoveFrameMessageHook();
}

// Without activation passed on (the event list's frames), only a setting change reaches the
// frame, and every message, passed on or not, reaches the hook installed before the frames'.
std::vector<std::pair<HWND, UINT>> g_earlierHookSaw;
// For WH_CALLWNDPROC lp points to a CWPSTRUCT with the target window and message. A negative code
// must not be processed, so it is not recorded.
LRESULT EarlierHook(int code, WPARAM wp, LPARAM lp) {
  const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lp);
  if (code >= 0 && cwp) g_earlierHookSaw.emplace_back(cwp->hwnd, cwp->message);
  return 0;
}

TEST_F(FrameHook, WithoutActivationOnlySettingChangesPassAndTheNextHookSeesAll) {
  RecordingFrame frame;
  ASSERT_TRUE(frame.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &pageSite, 2));
  // Installed before the frames' hook, the earlier hook is the next one in its chain.
  RemoveFrameMessageHook();
  // Windows calls the newest hook first, so the order of installation decides who comes next. With
  // a null module handle the hook has to be tied to a thread of this process, here the current
  // one.
  const HHOOK earlier = ::SetWindowsHookEx(WH_CALLWNDPROC, EarlierHook, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(earlier, nullptr);
  ASSERT_TRUE(InstallFrameMessageHook());
  SetFrameHookPassesActivation(FALSE);
  RegisterHookedFrame(&frame);
  AfxPumpPending();
  frame.seen.clear();
  g_earlierHookSaw.clear();
  const std::vector<std::pair<HWND, UINT>> sent = {{container.m_hWnd, WM_ACTIVATE},
                                                   {container.m_hWnd, WM_SETTINGCHANGE},
                                                   {container.m_hWnd, WM_SYSCOLORCHANGE},
                                                   {other.m_hWnd, WM_SETTINGCHANGE}};
  for (const auto& [window, message] : sent) ::SendMessage(window, message, 0, 0);
  AfxPumpPending();
  // Both entries come from the one setting change to the container. The activation, the colour
  // change sent by itself and the message to the other window add nothing.
  EXPECT_EQ(frame.seen, (std::vector<UINT>{WM_SYSCOLORCHANGE, WM_SETTINGCHANGE}));
  std::vector<std::pair<HWND, UINT>> saw;
  // Other windows get messages too while the queue is pumped, so only those for the two host
  // windows are compared with what was sent.
  for (const auto& m : g_earlierHookSaw)
    if (m.first == container.m_hWnd || m.first == other.m_hWnd) saw.push_back(m);
  EXPECT_EQ(saw, sent);
  SetFrameHookPassesActivation(TRUE);
  RemoveFrameMessageHook();
  ::UnhookWindowsHookEx(earlier);
}

}  // namespace
