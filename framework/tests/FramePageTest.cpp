// The editor frame page driven as the host drives it: the property-page protocol, its lifetime
// by COM references, key routing, key texts in menus, the block list with its pairs and the
// idle command-update thread.
#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

#include "framework/plugins/PlugPropPage.h"
#include "platform/afx/ui/MessageLoop.h"
#include "platform/com/Module.h"

namespace {

CWinApp theApp("ZepFrameworkFramePageTest");

constexpr UINT kRunCommand = 40001;

// A page that records what the base class does to it: the blocks reported, the commands received,
// the idle updates and the module state its code ran in.
class TestPage : public CPlugPropPage {
 public:
  // Static because it is read after the page itself has been deleted.
  static int deleted;
  std::vector<std::pair<POSITION, POSITION>> reported;
  std::vector<UINT> commands;
  int idleUpdates = 0;
  AFX_MODULE_STATE* createdIn = nullptr;
  AFX_MODULE_STATE* commandIn = nullptr;
  ~TestPage() override { ++deleted; }
  BOOL CreatePage(HWND parent, const RECT* rect) override {
    createdIn = AfxGetModuleState();
    const CRect r = rect ? CRect(*rect) : CRect(0, 0, 300, 200);
    if (!Create(nullptr, "page", WS_CHILD | WS_VISIBLE, r, CWnd::FromHandle(parent))) return FALSE;
    return m_blockCombo.Create(CBS_DROPDOWNLIST | WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 200), this, IDC_BLOCK_LIST);
  }
  // Only the window goes. The object stays, so the host can activate the page again.
  BOOL OnDeactivate() override {
    DestroyWindow();
    return TRUE;
  }
  int OnBlockSelected(POSITION track, POSITION block) override {
    reported.emplace_back(track, block);
    return 1;
  }
  // Notes each message before the base class handles it. The low word of w is the command id, and
  // the module state is the one current while the procedure runs.
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_COMMAND) {
      commands.push_back(LOWORD(w));
      commandIn = AfxGetModuleState();
    }
    if (m == WM_IDLEUPDATECMDUI) ++idleUpdates;
    return CPlugPropPage::WindowProc(m, w, l);
  }
};
int TestPage::deleted = 0;

// A host site that lives in the fixture: Release only counts and never deletes. A count of 0 at
// the end shows that the page gave back every reference.
class Site : public IPropertyPageSite {
 public:
  int translated = 0;
  STDMETHODIMP QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP OnStatusChange(DWORD) override { return S_OK; }
  STDMETHODIMP GetLocaleID(LCID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetPageContainer(IUnknown**) override { return E_FAIL; }
  // S_OK tells the page that the host used the key.
  STDMETHODIMP TranslateAccelerator(MSG*) override {
    ++translated;
    return S_OK;
  }
  ULONG refs = 0;
};

// The page belongs to its references, not to the fixture. The page pointer is good only while pp
// holds one, so no test deletes it directly.
class FramePage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    page = new TestPage;
    ASSERT_EQ(page->GetIdentity()->QueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&pp)), S_OK);
  }
  void TearDown() override {
    // Null when a test has already released the last reference itself.
    if (pp) pp->Release();
    host.DestroyWindow();
  }
  HRESULT Activate() {
    const RECT r{0, 0, 300, 200};
    return pp->Activate(host.GetSafeHwnd(), &r, FALSE);
  }
  // Dispatches messages for the given time. What the idle thread sends to the window arrives only
  // while this thread handles its queue.
  void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      MSG msg{};
      while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
      ::Sleep(5);
    }
  }
  CWnd host;
  TestPage* page = nullptr;
  IPropertyPage* pp = nullptr;
  Site site;
};

TEST_F(FramePage, PropertyPageProtocol) {
  PROPPAGEINFO info{};
  info.dwHelpContext = 7;  // what the host's structure held: cleared with the texts
  const struct {
    const char* what;
    // The calls run while the table is being filled, from top to bottom, so the rows are a
    // sequence and each expects the state left by the ones above. The loop afterwards only
    // compares.
    HRESULT actual, expected;
  } rows[] = {
      {"no site to release", pp->SetPageSite(nullptr), E_UNEXPECTED},
      {"a site", pp->SetPageSite(&site), S_OK},
      {"a second site", pp->SetPageSite(&site), E_UNEXPECTED},
      {"activate", Activate(), S_OK},
      {"activate again", Activate(), E_UNEXPECTED},
      {"show 3", pp->Show(3), E_INVALIDARG},
      {"show", pp->Show(SW_SHOW), S_OK},
      {"dirty", pp->IsPageDirty(), S_FALSE},
      {"apply", pp->Apply(), S_OK},
      {"no info", pp->GetPageInfo(nullptr), E_POINTER},
      {"info of the base", pp->GetPageInfo(&info), E_UNEXPECTED},
      {"objects of the base", pp->SetObjects(0, nullptr), E_FAIL},
      {"help", pp->Help(nullptr), E_UNEXPECTED},
      {"deactivate", pp->Deactivate(), S_OK},
      {"activate after deactivating", Activate(), S_OK},
      {"deactivate again", pp->Deactivate(), S_OK},
      {"release the site", pp->SetPageSite(nullptr), S_OK},
  };
  for (const auto& r : rows) EXPECT_EQ(r.actual, r.expected) << r.what;
  // A failing GetPageInfo still clears the structure, so the 7 from above is gone.
  EXPECT_EQ(info.dwHelpContext, 0u);
  EXPECT_EQ(info.pszTitle, nullptr);
  EXPECT_EQ(site.refs, 0u);
  EXPECT_EQ(page->m_pIdleThread, nullptr) << "the idle thread went with the window";
}

TEST_F(FramePage, ItsEntriesAndWindowsRunInTheStateOfItsModule) {
  EXPECT_EQ(page->m_pModuleState, AfxGetAppModuleState()) << "made by the program here";
  AFX_MODULE_STATE module;
  // A second module state stands in for a plug-in module, so the page's own state differs from the
  // program's.
  page->m_pModuleState = &module;
  ASSERT_EQ(Activate(), S_OK);
  EXPECT_EQ(page->createdIn, &module);
  // The state was switched only for the length of the call. Left switched, the host's own code
  // would run in the state of the page's module.
  EXPECT_EQ(AfxGetSwitchedModuleState(), nullptr) << "switched back after the call";
  ::SendMessage(page->GetSafeHwnd(), WM_COMMAND, kRunCommand, 0);
  EXPECT_EQ(page->commandIn, &module) << "a message sent from outside the module";
  EXPECT_EQ(pp->Deactivate(), S_OK);
}

TEST_F(FramePage, TheLastReferenceNotTheWindowDeletesThePage) {
  TestPage::deleted = 0;
  ASSERT_EQ(Activate(), S_OK);
  // A living page keeps its module loaded, whether or not it has a window.
  EXPECT_EQ(zep::com::Module::CanUnloadNow(), S_FALSE);
  page->DestroyWindow();
  EXPECT_EQ(TestPage::deleted, 0) << "the window goes, the page stays";
  // After losing its window without a Deactivate, the page can still be given a new one.
  ASSERT_EQ(Activate(), S_OK);
  pp->Release();
  // Keeps TearDown from releasing a page that no longer exists.
  pp = nullptr;
  EXPECT_EQ(TestPage::deleted, 1);
  EXPECT_EQ(zep::com::Module::CanUnloadNow(), S_OK);
}

TEST_F(FramePage, KeysGoToTheShortcutsThenTheHost) {
  ASSERT_EQ(pp->SetPageSite(&site), S_OK);
  ASSERT_EQ(Activate(), S_OK);
  auto* group = new CKeyCommandGroup("Tools");
  // The high word holds the virtual key and the low word the flags.
  group->m_commands.Add(new CKeyCommand(0x03 | (static_cast<DWORD>(VK_F7) << 16), kRunCommand, "Run"));
  page->m_groups.AddTail(group);
  ASSERT_TRUE(page->BuildAcceleratorTable());
  // Made by hand and never queued, as a host passes a message to the page before dispatching it.
  MSG f7{page->GetSafeHwnd(), WM_KEYDOWN, VK_F7, 0, 0, {}};
  EXPECT_EQ(pp->TranslateAccelerator(&f7), S_OK);
  EXPECT_EQ(page->commands, std::vector<UINT>{kRunCommand});
  // The host is asked only about keys that the shortcuts leave unused, and F7 was used.
  EXPECT_EQ(site.translated, 0);
  MSG character{page->GetSafeHwnd(), WM_CHAR, 'x', 0, 0, {}};
  EXPECT_EQ(pp->TranslateAccelerator(&character), S_OK) << "a character is routed, here up to the host";
  EXPECT_EQ(site.translated, 1);
  MSG mouse{page->GetSafeHwnd(), WM_LBUTTONDOWN, 0, 0, 0, {}};
  EXPECT_EQ(pp->TranslateAccelerator(&mouse), S_FALSE);
  EXPECT_EQ(site.translated, 1) << "mouse messages are not routed";
  pp->Deactivate();
  pp->SetPageSite(nullptr);
}

TEST_F(FramePage, MenuItemsShowTheCurrentKeys) {
  ASSERT_EQ(Activate(), S_OK);
  auto* group = new CKeyCommandGroup("Edit");
  group->m_commands.Add(new CKeyCommand(0x0B | (static_cast<DWORD>('C') << 16), 57634, "Copy"));
  group->m_commands.Add(new CKeyCommand(0x01, kRunCommand, "Run"));
  page->m_groups.AddTail(group);
  CMenu popup;
  ASSERT_TRUE(popup.CreatePopupMenu());
  // Carries an outdated key after the tab. The update keeps the part before the tab and replaces
  // the rest.
  popup.AppendMenu(MF_STRING, 57634, "&Copy\tCtrl+Q");
  popup.AppendMenu(MF_SEPARATOR);
  popup.AppendMenu(MF_STRING | MF_GRAYED, kRunCommand, "&Run");
  // Windows sends this message before a menu opens, which is when the texts are brought up to
  // date.
  page->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.GetSafeHmenu()), 0);
  CString text;
  popup.GetMenuString(57634, text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Copy\tCtrl+C");
  popup.GetMenuString(kRunCommand, text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Run\t") << "a tab even without a key";
  EXPECT_TRUE(popup.GetMenuState(kRunCommand, MF_BYCOMMAND) & MF_GRAYED) << "the state is kept";
  // Marks the next popup as a context menu. Its text has no tab, so any rewriting would show.
  page->m_trackingPopup = TRUE;
  popup.ModifyMenu(0, MF_BYPOSITION | MF_STRING, 57634, "Context");
  page->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.GetSafeHmenu()), 0);
  popup.GetMenuString(57634, text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Context") << "context menus keep their texts";
  popup.DestroyMenu();
  pp->Deactivate();
}

TEST_F(FramePage, BlockListKeepsOnePairPerEntry) {
  ASSERT_EQ(Activate(), S_OK);
  // Makes distinct values that serve only for comparing. They point at nothing and must not be
  // dereferenced.
  auto P = [](int n) { return reinterpret_cast<POSITION>(static_cast<uintptr_t>(n)); };
  page->ReplaceBlockItem("Intro", P(1), P(10));
  page->ReplaceBlockItem("Verse", P(1), P(11));
  // The pair (1, 10) is already in the list under "Intro", so the entry gets a new text and the
  // count stays 2.
  page->ReplaceBlockItem("Intro 2", P(1), P(10));
  CComboBox& box = page->m_blockCombo;
  ASSERT_EQ(box.GetCount(), 2);
  CString text;
  box.GetLBText(0, text);
  EXPECT_STREQ(text, "Intro 2") << "replaced in place";
  // The entry for (1, 11) now stands for (2, 20), and the selection that follows finds it under
  // the new pair.
  page->UpdateBlockItem(nullptr, P(1), P(11), P(2), P(20));
  page->SelectBlockItem(P(2), P(20));
  ASSERT_EQ(page->reported.size(), 1u);
  EXPECT_EQ(page->reported.back(), std::make_pair(P(2), P(20)));
  // The count is one more than the last index. The call is still reported, with a pair of nulls.
  page->SetBlockSel(box.GetCount());
  EXPECT_EQ(page->reported.back(), std::make_pair(POSITION{}, POSITION{})) << "past the end selects nothing";
  page->RemoveBlockItem(P(1), P(10));
  EXPECT_EQ(box.GetCount(), 1);
  // Removing the first entry moved the other from index 1 to 0. Its pair had to move with it, or
  // this would report the wrong block.
  page->SetBlockSel(0);
  EXPECT_EQ(page->reported.back(), std::make_pair(P(2), P(20)));
  page->ResetBlockCombo();
  EXPECT_EQ(box.GetCount(), 0);
  pp->Deactivate();
}

TEST_F(FramePage, TheIdleThreadUpdatesUntilTheWindowGoes) {
  ASSERT_EQ(Activate(), S_OK);
  ASSERT_NE(page->m_pIdleThread, nullptr);
  EXPECT_EQ(page->m_pIdleThread->m_hFrame.load(), page->GetSafeHwnd());
  // Long enough for at least one update. The exact number depends on timing and is not checked.
  Pump(600);
  EXPECT_GE(page->idleUpdates, 1);
  const auto start = std::chrono::steady_clock::now();
  pp->Deactivate();
  EXPECT_EQ(page->m_pIdleThread, nullptr);
  // Deactivate stops the thread as part of its work, so a slow stop would hold up the host.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));

  // The thread on its own: stopped, it ends and leaves its object to the caller.
  auto* thread = new CIdleUpdateCmdUI;
  ASSERT_TRUE(thread->CreateThread(0, 0));
  thread->Stop();
  DWORD code = STILL_ACTIVE;
  // Waits in steps of 10 ms until the exit code is a real one. Each round reads the handle from
  // the object, which therefore has to outlive the thread.
  while (code == STILL_ACTIVE) {
    ::WaitForSingleObject(thread->m_hThread, 10);
    ASSERT_TRUE(::GetExitCodeThread(thread->m_hThread, &code));
  }
  EXPECT_EQ(code, 0u);
  // Only after the thread has ended, since until then it may still use the object.
  delete thread;
}

}  // namespace
