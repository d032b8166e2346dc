// The PlugScan module as its callers see it: registration, creation by class id, the order of
// calls, the record fields and the message for a plug-in that crashes while it is opened.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "plugscan/tests/ScanTestSupport.h"

using namespace plugscantest;

namespace {

using RegisterFn = HRESULT (*)();

std::vector<std::string> g_boxes;
int CaptureBox(LPCTSTR text, LPCTSTR, UINT) {
  g_boxes.emplace_back(text ? text : "");
  return IDOK;
}

class PlugScanModule : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    ClearVstCache();
    module_ = dlopen((BinDir() + "/PlugScan.so").c_str(), RTLD_NOW);
    ASSERT_NE(module_, nullptr) << dlerror();
    auto reg = reinterpret_cast<RegisterFn>(dlsym(module_, "DllRegisterServer"));
    ASSERT_TRUE(reg);
    ASSERT_EQ(reg(), S_OK);
    g_boxes.clear();
    AfxSetMessageBoxHook(CaptureBox);
  }
  void TearDown() override {
    AfxSetMessageBoxHook(nullptr);
    ClearVstCache();
    if (module_) dlclose(module_);
    CoUninitialize();
  }
  IPlugScan* Create() {
    IPlugScan* scan = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_PlugScan, nullptr, CLSCTX_INPROC_SERVER, IID_IPlugScan,
                               reinterpret_cast<void**>(&scan)),
              S_OK);
    return scan;
  }
  void* module_ = nullptr;
};

}  // namespace

TEST_F(PlugScanModule, RegistersItsClassAndRemovesIt) {
  const std::string key = "CLSID\\" + zep::GuidToString(CLSID_PlugScan);
  EXPECT_EQ(key, "CLSID\\{0C369220-9F3E-11D6-9D99-00E0180A3FD0}");
  std::string text;
  ASSERT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, key.c_str(), nullptr, &text));
  EXPECT_EQ(text, "Brevano Audio Plugin Enumerate");
  ASSERT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, (key + "\\InprocServer32").c_str(), nullptr, &text));
  EXPECT_NE(text.find("PlugScan.so"), std::string::npos);
  ASSERT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, (key + "\\InprocServer32").c_str(), "ThreadingModel", &text));
  EXPECT_EQ(text, "Both");
  auto unreg = reinterpret_cast<RegisterFn>(dlsym(module_, "DllUnregisterServer"));
  ASSERT_EQ(unreg(), S_OK);
  EXPECT_FALSE(zep::com::ReadString(HKEY_CLASSES_ROOT, key.c_str(), nullptr, &text));
  EXPECT_EQ(unreg(), SELFREG_E_CLASS);
}

TEST_F(PlugScanModule, CallOrderKindsAndPointers) {
  IPlugScan* scan = Create();
  ASSERT_TRUE(scan);
  IUnknown* marshal = nullptr;
  EXPECT_EQ(scan->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK);
  if (marshal) marshal->Release();
  // Before the scan every list is empty.
  for (LONG kind : {0L, 1L, 2L, 3L, 4L, 8L}) {
    LONG n = -1;
    EXPECT_EQ(scan->GetCount(kind, &n), S_OK) << kind;
    EXPECT_EQ(n, 0) << kind;
  }
  EXPECT_EQ(scan->GetCount(1, nullptr), E_POINTER);
  tagAUDIOPLUGINFO info{};
  for (LONG kind : {0L, 3L, 8L}) EXPECT_EQ(scan->GetPlugInfo(kind, 0, &info, 3), E_FAIL) << kind;
  EXPECT_EQ(scan->GetPlugInfo(2, 0, nullptr, 3), E_POINTER);
  EXPECT_EQ(scan->AddVstFolder(nullptr, 8), S_OK);
  PluginTree tree;
  tree.Plant("sub/Plug.so", "id=9");
  const std::u16string folder = Wide(tree.Root());
  EXPECT_EQ(scan->AddVstFolder(W(folder), 8), S_OK);
  ASSERT_EQ(scan->Scan(), S_OK);
  EXPECT_EQ(scan->Scan(), E_FAIL);
  EXPECT_EQ(scan->AddVstFolder(W(folder), 8), E_FAIL);
  LONG n = 0;
  ASSERT_EQ(scan->GetCount(PLUGSCAN_VST_EFFECT, &n), S_OK);
  ASSERT_EQ(n, 1);
  ASSERT_EQ(scan->GetPlugInfo(PLUGSCAN_VST_EFFECT, 0, &info, PLUGINFO_NAME | PLUGINFO_PATH), S_OK);
  EXPECT_EQ(Take(info.name), "Plug");
  EXPECT_EQ(Take(info.vst.path), "sub\\Plug.so");
  EXPECT_EQ(info.vst.uniqueId, 9);
  LPWSTR text = nullptr;
  ASSERT_EQ(scan->GetVstFolder(info.vst.folder, &text), S_OK);
  EXPECT_EQ(Take(text), tree.Root());
  EXPECT_EQ(scan->GetVstFolder(-1, &text), E_FAIL);
  EXPECT_EQ(scan->GetVstFolder(1, &text), E_FAIL);
  EXPECT_EQ(scan->GetVstFolder(0, nullptr), E_POINTER);
  EXPECT_EQ(scan->GetPlugInfo(PLUGSCAN_VST_EFFECT, 1, &info, 3), E_FAIL);
  EXPECT_TRUE(g_boxes.empty());
  scan->Release();
}

TEST_F(PlugScanModule, ACrashingPluginIsNamedInTheMessage) {
  PluginTree tree;
  tree.Plant("Crasher.so", "mode=crash");
  tree.Plant("Fine.so");
  IPlugScan* scan = Create();
  ASSERT_TRUE(scan);
  const std::u16string folder = Wide(tree.Root());
  ASSERT_EQ(scan->AddVstFolder(W(folder), 0), S_OK);
  ASSERT_EQ(scan->Scan(), S_OK);
  EXPECT_EQ(g_boxes, std::vector<std::string>{"An unknown error has occurred. (Crasher)"});
  LONG n = 0;
  EXPECT_EQ(scan->GetCount(PLUGSCAN_VST_EFFECT, &n), S_OK);
  EXPECT_EQ(n, 1);
  scan->Release();
}
