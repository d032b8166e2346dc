// Window layouts: the stored form of a layout and damaged copies of it; applying a layout to a
// song's plug-in windows (real frames of the test plug-in module, offscreen): listed windows
// opened or moved, others closed, the open mixer placed instead of a second one, a window
// whose page will not let go left open; the application's layout entries.
#include <gtest/gtest.h>

#include <strings.h>

#include <cctype>
#include <cstring>

#include "main/host/PluginEnumrater.h"
#include "main/host/PluginManager.h"
#include "main/host/tests/TestPluginClasses.h"
#include "main/shell/PluginFrameWnd.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/trackwin/WindowLayout.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/PropPage.h"
#include "platform/com/Com.h"
#include "platform/com/Object.h"
#include "platform/com/PropertyPage.h"
#include "platform/com/Register.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::ShellTest;

WINDOWPLACEMENT Placement(int left, int top, int right, int bottom) {
  WINDOWPLACEMENT p{};
  p.length = sizeof p;
  p.showCmd = SW_SHOWNORMAL;
  p.rcNormalPosition = {left, top, right, bottom};
  return p;
}

CWindowLayout TwoWindows() {
  CWindowLayout l;
  l.m_name = "Editing";
  l.m_main = Placement(10, 20, 810, 620);
  l.m_windows.push_back({zep::host::test::CLSID_TestWindowPlugin, Placement(30, 40, 330, 240)});
  l.m_windows.push_back({zep::host::test::CLSID_TestMixerA, Placement(400, 40, 700, 440)});
  return l;
}

TEST(WindowLayoutStream, StoredFormAndDamagedCopies) {
  const CWindowLayout layout = TwoWindows();
  const std::vector<BYTE> bytes = layout.Store();
  // Name (length byte and text), the main placement, a 16-bit count, two 60-byte records.
  ASSERT_EQ(bytes.size(), 1u + 7 + 44 + 2 + 2 * 60);
  EXPECT_EQ(bytes[0], 7);
  EXPECT_EQ(std::memcmp(&bytes[8], &layout.m_main, 44), 0);
  EXPECT_EQ(bytes[52], 2);
  EXPECT_EQ(bytes[53], 0);
  EXPECT_EQ(std::memcmp(&bytes[54], &zep::host::test::CLSID_TestWindowPlugin, 16), 0);
  CWindowLayout back;
  ASSERT_TRUE(back.Load(bytes));
  EXPECT_EQ(back.m_name, "Editing");
  ASSERT_EQ(back.m_windows.size(), 2u);
  EXPECT_TRUE(back.m_windows[1].clsid == zep::host::test::CLSID_TestMixerA);
  EXPECT_EQ(back.m_windows[1].placement.rcNormalPosition.right, 700);
  EXPECT_EQ(back.Store(), bytes);

  struct Damage {
    const char* what;
    std::vector<BYTE> bytes;
  };
  std::vector<BYTE> cut(bytes.begin(), bytes.end() - 1), more(bytes), huge(bytes.begin(), bytes.begin() + 52);
  more.push_back(0);
  auto overCount = bytes;
  overCount[52] = 3;
  for (BYTE b : {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}) huge.push_back(b);  // 0xFFFF, then 2^31 - 1
  const Damage cases[] = {{"empty", {}}, {"one byte short", cut}, {"a byte left over", more},
                          {"a record counted that is not there", overCount}, {"a count of two thousand million", huge}};
  for (const Damage& d : cases) {
    CWindowLayout kept = TwoWindows();
    kept.m_name = "kept";
    EXPECT_FALSE(kept.Load(d.bytes)) << d.what;
    EXPECT_EQ(kept.m_name, "kept") << d.what;
    EXPECT_EQ(kept.m_windows.size(), 2u) << d.what;
  }
  // The store's list: a damaged stream is left out, the others keep their order.
  CWindowLayout second;
  second.m_name = "Mixing";
  const CWindowLayoutList list = CWindowLayoutList::FromStore({bytes, cut, second.Store()});
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetAt(1)->m_name, "Mixing");
  EXPECT_EQ(list.GetAt(2), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);
  EXPECT_EQ(list.ToStore()[0], bytes);
}

// A page that keeps its window: it refuses to be deactivated.
class StubbornPage final : public zep::com::Implements<IPropertyPage> {
 public:
  STDMETHODIMP SetPageSite(IPropertyPageSite*) override { return S_OK; }
  STDMETHODIMP Activate(HWND, LPCRECT, BOOL) override { return S_OK; }
  STDMETHODIMP Deactivate() override { return E_FAIL; }
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override {
    info->pszTitle = nullptr;
    info->size = SIZE{100, 50};
    return S_OK;
  }
  STDMETHODIMP SetObjects(ULONG, IUnknown**) override { return S_OK; }
  STDMETHODIMP Show(UINT) override { return S_OK; }
  STDMETHODIMP Move(LPCRECT) override { return S_OK; }
  STDMETHODIMP IsPageDirty() override { return S_FALSE; }
  STDMETHODIMP Apply() override { return S_OK; }
  STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }
};

// The program's registry list with the test module's window plug-in, a listed MIDI plug-in,
// the mixer and a hidden plug-in; the song's frame is the main window, plug-in windows are
// real frames.
class WindowLayoutTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    const char* bin = std::getenv("ZEP_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const std::string module = std::string(bin) + "/testmodules/hosttestplugins.so";
    using namespace zep::host::test;
    for (const CLSID* c : {&CLSID_TestWindowPlugin, &CLSID_TestMidiPlugin, &CLSID_TestMixerA})
      ASSERT_EQ(zep::com::RegisterServer(*c, "test", "Both", module.c_str()), S_OK);
    m_list = App().GetPluginList();
    ASSERT_NE(m_list, nullptr);
    m_had = m_list->GetCount();
    Add(CLSID_TestWindowPlugin, "Window", 0x12, 1, true);
    Add(CLSID_TestMidiPlugin, "Monitor", 0x02, 1);
    Add(CLSID_TestMixerA, "Mixer", 0x02, PLUGIN_NATIVE_MIXER);
    m_before = GetPluginFrame();
    SetPluginFrame(&m_frames);
    frame = NewSong();
    ASSERT_NE(frame, nullptr);
    manager = frame->GetSong()->GetMasterPluginManager();
    ASSERT_NE(manager, nullptr);
    target = {frame, manager, m_list};
  }
  void TearDown() override {
    if (m_stubborn) {
      CPluginList& open = manager->Instances();
      if (POSITION p = open.PositionOf(m_stubborn)) open.Detach(p);
      delete m_stubborn;
      m_stubbornFrame->DestroyWindow();
      delete m_stubbornHost;  // a child window's object is its maker's to delete
    }
    ShellTest::TearDown();
    SetPluginFrame(m_before);
    while (m_list->GetCount() > m_had) m_list->RemoveAt(m_list->GetTailPosition());
  }
  // `lower`: the class named in small letters, as another registry spells it.
  void Add(const CLSID& clsid, const char* name, DWORD type, DWORD nativeType, bool lower = false) {
    auto* entry = new CPluginTable;
    std::string text = zep::GuidToString(clsid);
    if (lower)
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    entry->m_info.clsid = text.c_str();
    entry->m_info.name = name;
    entry->m_info.type = type;
    entry->m_info.nativeType = nativeType;
    entry->m_info.listIndex = static_cast<DWORD>(m_list->GetCount());
    m_list->AddTail(entry);
  }
  DWORD Index(int n) const { return static_cast<DWORD>(m_had + n); }
  // The open instances of a class, with their windows.
  std::vector<CPluginTable*> Open(const CLSID& clsid) const {
    std::vector<CPluginTable*> out;
    CPluginList& open = manager->Instances();
    for (POSITION p = open.GetHeadPosition(); p;) {
      CPluginTable* t = open.GetNext(p);
      if (strcasecmp(t->GetClsid().str().c_str(), zep::GuidToString(clsid).c_str()) == 0 && t->m_info.window)
        out.push_back(t);
    }
    return out;
  }
  RECT NormalRect(HWND window) {
    BYTE bytes[kPlacementSize] = {};
    EXPECT_TRUE(m_frames.GetPluginWindowPlacement(window, bytes));
    WINDOWPLACEMENT p;
    std::memcpy(&p, bytes, sizeof p);
    return p.rcNormalPosition;
  }
  // A window of the listed MIDI plug-in whose page refuses to let go.
  void OpenStubbornWindow() {
    m_stubbornFrame = new CFrameWnd;
    ASSERT_TRUE(m_stubbornFrame->Create(nullptr, "Stubborn", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100)));
    auto* host = m_stubbornHost = new CPropertyPageHost;
    ASSERT_TRUE(host->Create(m_stubbornFrame, CRect(0, 0, 200, 100), AFX_IDW_PANE_FIRST));
    auto* page = new StubbornPage;
    page->AddRef();
    ASSERT_EQ(host->SetPage(page), S_OK);
    page->Release();
    m_stubborn = new CPluginTable;
    m_stubborn->m_info.clsid = zep::GuidToString(zep::host::test::CLSID_TestMidiPlugin).c_str();
    m_stubborn->m_info.type = 0x02;
    m_stubborn->m_info.window = m_stubbornFrame->m_hWnd;
    manager->Instances().AddTail(m_stubborn);
  }

  CMainFrame* frame = nullptr;
  CPluginManager* manager = nullptr;
  WindowLayoutTarget target;
  CPluginFrames m_frames;
  IPluginFrame* m_before = nullptr;
  CPluginEnumrater* m_list = nullptr;
  INT_PTR m_had = 0;
  CPluginTable* m_stubborn = nullptr;
  CFrameWnd* m_stubbornFrame = nullptr;
  CPropertyPageHost* m_stubbornHost = nullptr;
};

TEST_F(WindowLayoutTest, ListedWindowsOpenOrMoveAndTheOthersClose) {
  using namespace zep::host::test;
  ASSERT_NE(manager->OpenPlugin(Index(1), TRUE), nullptr);  // the monitor: not in the layout
  ASSERT_NE(manager->OpenPlugin(Index(2), TRUE), nullptr);  // the mixer
  const HWND mixerWindow = Open(CLSID_TestMixerA).at(0)->m_info.window;
  CWindowLayout first = TwoWindows();
  // A class the program no longer has is passed over.
  first.m_windows.insert(first.m_windows.begin(), WindowLayoutEntry{CLSID_TestScoreData, Placement(0, 0, 50, 50)});
  CWindowLayoutList list;
  list.Add(first);
  list.Apply(0, target);

  WINDOWPLACEMENT main{};
  main.length = sizeof main;
  ASSERT_TRUE(frame->GetWindowPlacement(&main));
  EXPECT_EQ(main.rcNormalPosition.right, 810);
  ASSERT_EQ(Open(CLSID_TestWindowPlugin).size(), 1u);
  const HWND editor = Open(CLSID_TestWindowPlugin)[0]->m_info.window;
  EXPECT_EQ(NormalRect(editor).left, 30);
  // The open mixer took the mixer's place: still one, moved.
  ASSERT_EQ(Open(CLSID_TestMixerA).size(), 1u);
  EXPECT_EQ(Open(CLSID_TestMixerA)[0]->m_info.window, mixerWindow);
  EXPECT_EQ(NormalRect(mixerWindow).left, 400);
  EXPECT_TRUE(Open(CLSID_TestMidiPlugin).empty());

  // Applied again with the editor elsewhere: the open window (its class in small letters)
  // moves, no second one opens.
  CWindowLayout moved = TwoWindows();
  moved.m_windows[0].placement = Placement(500, 500, 700, 650);
  list.Add(moved);
  list.Apply(1, target);
  ASSERT_EQ(Open(CLSID_TestWindowPlugin).size(), 1u);
  EXPECT_EQ(Open(CLSID_TestWindowPlugin)[0]->m_info.window, editor);
  EXPECT_EQ(NormalRect(editor).top, 500);

  // Out of range: nothing moves.
  frame->SetWindowPlacement(&moved.m_main);
  list.Apply(2, target);
  list.Apply(-1, target);
  EXPECT_EQ(Open(CLSID_TestWindowPlugin).size(), 1u);
}

TEST_F(WindowLayoutTest, AnEmptyLayoutClosesAllButAWindowThatWillNotLetGo) {
  using namespace zep::host::test;
  ASSERT_NE(manager->OpenPlugin(Index(0), TRUE), nullptr);
  ASSERT_NE(manager->OpenPlugin(Index(2), TRUE), nullptr);
  OpenStubbornWindow();
  CWindowLayout empty;
  empty.m_main = Placement(5, 5, 605, 405);
  CWindowLayoutList list;
  list.Add(empty);
  list.Apply(0, target);
  EXPECT_TRUE(Open(CLSID_TestWindowPlugin).empty());
  EXPECT_TRUE(Open(CLSID_TestMixerA).empty());
  ASSERT_EQ(Open(CLSID_TestMidiPlugin).size(), 1u);
  EXPECT_TRUE(::IsWindow(m_stubbornFrame->m_hWnd));
  WINDOWPLACEMENT main{};
  main.length = sizeof main;
  ASSERT_TRUE(frame->GetWindowPlacement(&main));
  EXPECT_EQ(main.rcNormalPosition.bottom, 405);
}

// The program's target is its main window and the active song's windows; its layout entries
// need the system store, which this test program does not make: they leave the windows alone.
TEST_F(WindowLayoutTest, TheProgramsTargetAndLayoutEntriesWithoutAStore) {
  using namespace zep::host::test;
  const WindowLayoutTarget program = ProgramLayoutTarget();
  EXPECT_EQ(program.mainWindow, frame);
  EXPECT_EQ(program.manager, manager);
  EXPECT_EQ(program.registered, m_list);
  ASSERT_NE(manager->OpenPlugin(Index(0), TRUE), nullptr);
  ASSERT_EQ(App().GetSystemStore(), nullptr);
  App().OnCmdMsg(32840, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(Open(CLSID_TestWindowPlugin).size(), 1u);
  CWindowLayoutList list;
  list.Add(CWindowLayout());
  list.Apply(0, program);
  EXPECT_TRUE(Open(CLSID_TestWindowPlugin).empty());
}

}  // namespace
