// The section pages' frame page as the host drives it: created flush in its host (no client
// edge, no control-parent style whatever is asked), its pop-up menus showing the key table's
// keys once it keeps one (context menus keep their texts), and keys translated through the key
// table when the page has no accelerator table of its own.
#include <gtest/gtest.h>

#include <vector>

#include "framework/section/PlugSysPropPage.h"
#include "platform/afx/ui/App.h"
#include "platform/com/Module.h"

namespace {

CWinApp theApp("ZepFrameworkSectionPageTest");

constexpr UINT kRunCommand = 40011, kGoCommand = 40012, kCopyCommand = 57634;

// Stands in for a concrete section page: it asks for both extended styles, so their absence
// afterwards is the base class's doing, and it notes each WM_COMMAND before the base class handles
// it.
class TestPage : public CPlugSysPropPage {
 public:
  DWORD askedExStyle = WS_EX_CLIENTEDGE | 0x10000;
  std::vector<UINT> commands;
  BOOL CreatePage(HWND parent, const RECT* rect) override {
    const CRect r = rect ? CRect(*rect) : CRect(0, 0, 300, 200);
    return CreateEx(askedExStyle, nullptr, "section page", WS_CHILD | WS_VISIBLE, r.left, r.top, r.Width(), r.Height(),
                    parent, nullptr);
  }
  BOOL OnDeactivate() override {
    // Deactivate ends the window here, so TearDown calls it before it destroys the host window,
    // the page's parent.
    DestroyWindow();
    return TRUE;
  }
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_COMMAND) commands.push_back(LOWORD(w));
    return CPlugSysPropPage::WindowProc(m, w, l);
  }
};

class SectionPage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    m_page = new TestPage;
    // A successful QueryInterface adds a reference, which TearDown gives back with Release. The
    // page has no window yet; Activate creates it.
    m_page->GetIdentity()->QueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&m_pp));
    ASSERT_TRUE(m_pp);
  }
  void TearDown() override {
    // TearDown runs even when an assertion in SetUp failed, so the pointer may still be null.
    if (m_pp) {
      m_pp->Deactivate();
      m_pp->Release();
    }
    m_host.DestroyWindow();
  }
  HRESULT Activate() {
    const RECT r{0, 0, 300, 200};
    return m_pp->Activate(m_host.GetSafeHwnd(), &r, FALSE);
  }
  // One group with Ctrl+C on Copy, no key on Run and F7 on Go, its table built.
  void GiveKeys() {
    // A key is packed with its accelerator flags in the low word and its virtual key in the high
    // word: 'C' is 0x43, so Copy gets 0x0043000B. Its flags differ from those of Go by 0x08, the
    // Ctrl flag. Run has a high word of 0, which means no key. The group must be in the list
    // before the table is built.
    auto* group = new CKeyCommandGroup("Edit");
    group->m_commands.Add(new CKeyCommand(0x0B | (static_cast<DWORD>('C') << 16), kCopyCommand, "Copy"));
    group->m_commands.Add(new CKeyCommand(0x01, kRunCommand, "Run"));
    group->m_commands.Add(new CKeyCommand(0x03 | (static_cast<DWORD>(VK_F7) << 16), kGoCommand, "Go"));
    m_page->m_keyAssign.m_groups.AddTail(group);
    ASSERT_TRUE(m_page->m_keyAssign.BuildAcceleratorTable());
  }
  CWnd m_host;
  TestPage* m_page = nullptr;
  IPropertyPage* m_pp = nullptr;
};

TEST_F(SectionPage, ThePageIsCreatedWithoutClientEdgeOrControlParentStyle) {
  ASSERT_EQ(Activate(), S_OK);
  const LONG ex = ::GetWindowLong(m_page->GetSafeHwnd(), GWL_EXSTYLE);
  EXPECT_EQ(ex & WS_EX_CLIENTEDGE, 0);
  EXPECT_EQ(ex & 0x10000, 0);
  EXPECT_EQ(Activate(), E_UNEXPECTED) << "a page with its window makes no second one";
  EXPECT_EQ(m_pp->Show(SW_SHOWNA), E_INVALIDARG);
  EXPECT_EQ(m_pp->TranslateAccelerator(nullptr), E_POINTER);
}

TEST_F(SectionPage, MenuItemsShowTheKeyTablesKeysButContextMenusKeepTheirTexts) {
  ASSERT_EQ(Activate(), S_OK);
  CMenu popup;
  ASSERT_TRUE(popup.CreatePopupMenu());
  // The text names Ctrl+Q, which the key table doesn't hold, so a replaced key can be told from an
  // untouched one.
  popup.AppendMenu(MF_STRING, kCopyCommand, "&Copy\tCtrl+Q");
  popup.AppendMenu(MF_SEPARATOR);
  popup.AppendMenu(MF_STRING | MF_GRAYED, kRunCommand, "&Run");
  m_page->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.GetSafeHmenu()), 0);
  CString text;
  popup.GetMenuString(kCopyCommand, text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Copy\tCtrl+Q") << "a page without a key table keeps its menus' texts";
  GiveKeys();
  // The same message is sent to the same menu as before, so the key table alone accounts for the
  // new text. What follows the tab is replaced and the label before it stays.
  m_page->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.GetSafeHmenu()), 0);
  popup.GetMenuString(kCopyCommand, text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Copy\tCtrl+C");
  popup.GetMenuString(kRunCommand, text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Run\t") << "a tab even without a key";
  EXPECT_TRUE(popup.GetMenuState(kRunCommand, MF_BYCOMMAND) & MF_GRAYED) << "the state is kept";
  // The key table is still in place here, so this flag alone keeps the text as it is. Position 0
  // is the Copy item, whose command does have a key.
  m_page->m_trackingPopup = TRUE;
  popup.ModifyMenu(0, MF_BYPOSITION | MF_STRING, kCopyCommand, "Context");
  m_page->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.GetSafeHmenu()), 0);
  popup.GetMenuString(kCopyCommand, text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Context");
  popup.DestroyMenu();
}

TEST_F(SectionPage, KeysTranslateThroughTheKeyTableWhenThePageHasNoTableOfItsOwn) {
  ASSERT_EQ(Activate(), S_OK);
  MSG f7{m_page->GetSafeHwnd(), WM_KEYDOWN, VK_F7, 0, 0, {}};
  // S_FALSE tells the host that the page did not use the key, so the host can go on handling the
  // message.
  EXPECT_EQ(m_pp->TranslateAccelerator(&f7), S_FALSE) << "no keys yet";
  GiveKeys();
  EXPECT_EQ(m_pp->TranslateAccelerator(&f7), S_OK);
  // The list holds exactly one command: the first try sent none, and the second had reached
  // WindowProc by the time TranslateAccelerator returned.
  EXPECT_EQ(m_page->commands, std::vector<UINT>{kGoCommand});
}

}  // namespace
