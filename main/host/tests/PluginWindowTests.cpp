// Plug-in windows as real frames of the window layer (offscreen): the frame hosts the plug-in's
// page, and a window-owned instance goes with its window, whoever closes it, with a closed
// notification to the song's other plug-ins.
#include "interfaces/MPGuids.h"
#include "main/host/tests/HostFixture.h"
#include "main/shell/PluginFrameWnd.h"

namespace zep::host::test {
bool WindowExists(HWND window);
void CloseByUser(HWND window);
HWND MakeMainFrameWithShortcut(int* runs);
void DestroyMainFrame();
void CaptureMouse(HWND window, bool capture);
void PumpPosted();

namespace {

class PluginWindows : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    SetPluginFrame(&m_frames);
    RegisterTestClass(CLSID_TestMidiPlugin, "Listener", 0, 0);
    ASSERT_EQ(zep::com::RegisterServer(CLSID_TestPage, "Test page", "Both", ModulePath().c_str()), S_OK);
  }
  CPluginFrames m_frames;
};

TEST_F(PluginWindows, AWindowOwnedPluginEndsWithItsFrameAndSaysSo) {
  RegisterTestClass(CLSID_TestWindowPlugin, "Owned window", PLUGIN_TYPE_WINDOWOWNED, 0);
  Registry();
  ASSERT_NE(Song().OpenPlugin(IndexOf(CLSID_TestMidiPlugin), FALSE), nullptr);
  const struct {
    const char* how;
    bool byUser;
  } cases[] = {{"ClosePlugin", false}, {"the frame's close box", true}};
  for (const auto& c : cases) {
    ClearLog();
    const POSITION pos = Song().OpenPlugin(IndexOf(CLSID_TestWindowPlugin), TRUE);
    ASSERT_NE(pos, nullptr) << c.how;
    const HWND window = Song().Instances().GetAt(pos)->m_info.window;
    ASSERT_TRUE(WindowExists(window));
    EXPECT_NE(Log().find("page-activate"), std::string::npos) << Log();
    m_control->notifyCount = 0;
    if (c.byUser)
      CloseByUser(window);
    else
      EXPECT_TRUE(Song().ClosePlugin(pos));
    EXPECT_FALSE(WindowExists(window)) << c.how;
    EXPECT_EQ(Song().Instances().GetCount(), 1) << c.how;
    EXPECT_NE(Log().find("page-deactivate"), std::string::npos) << Log();
    EXPECT_EQ(m_control->notifyCount, 1) << c.how;
    EXPECT_TRUE(IsEqualGUID(m_control->lastNotify.kind, MPNOTIFY_CLOSED));
    EXPECT_EQ(m_control->lastNotify.code, 4u);
    EXPECT_EQ(m_control->lastNotify.value, static_cast<DWORD>(reinterpret_cast<uintptr_t>(pos)));
  }
}

TEST_F(PluginWindows, AnOrdinaryFrameClosesAloneAndItsPlacementIsKept) {
  RegisterTestClass(CLSID_TestWindowPlugin, "Window", 0, 0);
  Registry();
  const POSITION pos = Song().OpenPlugin(IndexOf(CLSID_TestWindowPlugin), TRUE);
  ASSERT_NE(pos, nullptr);
  const HWND window = Song().Instances().GetAt(pos)->m_info.window;
  RECT r{40, 50, 340, 250};
  ASSERT_TRUE(m_frames.MovePluginWindow(window, r));
  RECT got{};
  ASSERT_TRUE(m_frames.GetPluginWindowRect(window, &got));
  EXPECT_EQ(got.right - got.left, 300);
  BYTE placement[kPlacementSize] = {};
  ASSERT_TRUE(m_frames.GetPluginWindowPlacement(window, placement));
  EXPECT_EQ(placement[0], kPlacementSize);
  EXPECT_TRUE(Song().CloseWindowOnly(pos));
  EXPECT_FALSE(WindowExists(window));
  EXPECT_EQ(Song().Instances().GetCount(), 1);
  EXPECT_EQ(Song().Instances().GetAt(pos)->m_info.window, nullptr);
  // Shown again, it gets a new frame; the song's end takes the frame down first.
  EXPECT_TRUE(Song().ShowPlugin(pos));
  const HWND again = Song().Instances().GetAt(pos)->m_info.window;
  EXPECT_TRUE(WindowExists(again));
  delete m_doc;
  m_doc = nullptr;
  EXPECT_FALSE(WindowExists(again));
  EXPECT_EQ(m_control->live, 0);
}

// The frame of a freshly opened window plug-in with `pages` pages.
class PluginPages : public PluginWindows {
 protected:
  void SetUp() override {
    PluginWindows::SetUp();
    RegisterTestClass(CLSID_TestWindowPlugin, "Window", 0, 0);
    Registry();
  }
  void TearDown() override {
    m_control->refuseDeactivate = 0;
    PluginWindows::TearDown();
  }
  CPluginFrame* Open(int pages) {
    m_control->pageCount = pages;
    m_pos = Song().OpenPlugin(IndexOf(CLSID_TestWindowPlugin), TRUE);
    EXPECT_NE(m_pos, nullptr);
    return m_pos ? CPluginFrame::FromWindow(Song().Instances().GetAt(m_pos)->m_info.window) : nullptr;
  }
  static CSize ClientSize(CWnd* w) {
    CRect r;
    w->GetClientRect(&r);
    return r.Size();
  }
  POSITION m_pos = nullptr;
};

TEST_F(PluginPages, OnePageHasNoTabsAndSeveralShareATabStripAbove) {
  const struct {
    int pages;
    bool tabs;
  } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}};
  for (const auto& c : cases) {
    CPluginFrame* frame = Open(c.pages);
    ASSERT_NE(frame, nullptr) << c.pages;
    CPluginView& view = frame->View();
    EXPECT_EQ(view.GetPageCount(), c.pages);
    EXPECT_EQ(view.GetActivePage(), c.pages ? 0 : -1);
    EXPECT_EQ(view.Tabs().IsWindowVisible() != FALSE, c.tabs) << c.pages;
    EXPECT_EQ(view.GetTabHeight() > 10, c.tabs) << c.pages;
    if (c.pages) {
      // The frame fits the first page, the tab strip added above it.
      EXPECT_EQ(ClientSize(&view), CSize(200, 100 + view.GetTabHeight())) << c.pages;
      EXPECT_EQ(ClientSize(frame), ClientSize(&view)) << c.pages;
    }
    CString title;
    frame->GetWindowText(title);
    EXPECT_STREQ(title, "Window : ");
    EXPECT_TRUE(Song().ClosePlugin(m_pos));
  }
}

TEST_F(PluginPages, ATabShowsItsPageAndTheSiteResizesTheFrameToIt) {
  CPluginFrame* frame = Open(2);
  ASSERT_NE(frame, nullptr);
  CPluginView& view = frame->View();
  auto* site = static_cast<IPropertyPageSite*>(m_control->lastPageSite);
  ASSERT_NE(site, nullptr);
  ClearLog();
  view.Tabs().SelectByUser(1);
  EXPECT_EQ(view.GetActivePage(), 1);
  EXPECT_NE(Log().find("page1-show0 page-deactivate page-activate page2-show5"), std::string::npos) << Log();
  // The shown page reports a new size: the view and the frame take it.
  m_control->pageWidth = 320;
  m_control->pageHeight = 150;
  EXPECT_EQ(site->OnStatusChange(kPageStatusResize), S_OK);
  EXPECT_EQ(view.GetPageSize(1), CSize(320, 150));
  EXPECT_EQ(ClientSize(&view), CSize(320, 150 + view.GetTabHeight()));
  EXPECT_EQ(site->OnStatusChange(0x1), S_OK);  // other changes leave the size alone
  // Without a shown page there is nothing to resize to.
  ASSERT_TRUE(view.CloseActivePage());
  EXPECT_EQ(site->OnStatusChange(kPageStatusResize), E_FAIL);
}

TEST_F(PluginPages, APageThatRefusesToGoKeepsItsFrameOpen) {
  CPluginFrame* frame = Open(1);
  ASSERT_NE(frame, nullptr);
  const HWND window = frame->m_hWnd;
  m_control->refuseDeactivate = 1;
  CloseByUser(window);
  EXPECT_TRUE(WindowExists(window));
  EXPECT_EQ(Song().Instances().GetAt(m_pos)->m_info.window, window);
  m_control->refuseDeactivate = 0;
  CloseByUser(window);
  EXPECT_FALSE(WindowExists(window));
  EXPECT_EQ(Song().Instances().GetAt(m_pos)->m_info.window, nullptr);
}

TEST_F(PluginPages, APinnedFrameStaysWhileAnotherSongIsActive) {
  for (const bool pinned : {false, true}) {
    CPluginFrame* frame = Open(1);
    ASSERT_NE(frame, nullptr);
    // No menu row of its own: the frame's Pin button pins it.
    EXPECT_EQ(frame->GetMenu(), nullptr);
    if (pinned) frame->PinButton().SendMessage(BM_CLICK, 0, 0);
    EXPECT_EQ(frame->IsPinned() != FALSE, pinned);
    ClearLog();
    frame->FollowSong(FALSE);
    PumpPosted();
    EXPECT_EQ(frame->IsWindowVisible() != FALSE, pinned);
    EXPECT_EQ(Log().find("show0") != std::string::npos, !pinned) << Log();
    frame->FollowSong(TRUE);
    PumpPosted();
    EXPECT_TRUE(frame->IsWindowVisible());
    // The command of the same number flips it again.
    frame->SendMessage(WM_COMMAND, ID_PIN_FRAME, 0);
    EXPECT_EQ(frame->IsPinned() != FALSE, !pinned);
    EXPECT_TRUE(Song().ClosePlugin(m_pos));
  }
}

TEST_F(PluginWindows, KeyMessagesOfPluginsRunTheMainFramesShortcuts) {
  int runs = 0;
  MPKEYMESSAGEREC key{nullptr, 0x100, 0x74, 1, 0, {}};  // F5 down
  EXPECT_FALSE(m_frames.TranslateKeyMessage(&key));     // no main frame yet
  const HWND main = MakeMainFrameWithShortcut(&runs);
  key.hwnd = main;
  EXPECT_TRUE(m_frames.TranslateKeyMessage(&key));
  EXPECT_EQ(runs, 1);
  MPKEYMESSAGEREC other = key;
  other.wParam = 'Q';
  EXPECT_FALSE(m_frames.TranslateKeyMessage(&other));
  MPKEYMESSAGEREC up = key;
  up.message = 0x101;
  EXPECT_FALSE(m_frames.TranslateKeyMessage(&up));
  // While a window holds the mouse the keys are left alone.
  CaptureMouse(main, true);
  EXPECT_FALSE(m_frames.TranslateKeyMessage(&key));
  CaptureMouse(main, false);
  EXPECT_EQ(runs, 1);
  // The song's plug-ins reach it through the manager.
  SongValueKeyMessage asked;
  static_assert(sizeof asked == sizeof key);
  std::memcpy(&asked, &key, sizeof key);
  EXPECT_TRUE(Song().TranslateKeyMessage(&asked));
  EXPECT_EQ(runs, 2);
  DestroyMainFrame();
}

}  // namespace
}  // namespace zep::host::test
