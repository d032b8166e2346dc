// The note palette: what each cell's click makes of the state, the component inside a bar window
// as the bars call it, and the module as zepregsvr registers it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/com/Com.h"
#include "platform/com/Object.h"
#include "platform/win32/CodePage.h"
#include "plugins/notepalette/NotePalette.h"

// A global, so it is constructed before main runs and the application object already exists when a
// fixture registers a window class or creates a window.
CWinApp theApp("NotePaletteTest");

namespace {
using namespace zep::notepalette;

// All six arguments are BYTEs, so two of them swapped still compile. The order is note, dotted,
// tuplet, gate, dynamics, velocity, and 255 as the tuplet means none: State(2, 1, 255, 100, 5, 88)
// is a dotted quarter without a tuplet.
NotePaletteState State(BYTE note, BYTE dotted, BYTE tuplet, BYTE gate, BYTE dynamics, BYTE velocity) {
  NotePaletteState s;
  s.note = note;
  s.dotted = dotted;
  s.tuplet = tuplet;
  s.gate = gate;
  s.dynamics = dynamics;
  s.velocity = velocity;
  return s;
}

// The result refers into `cells`, so the vector must outlive its use. A kind and value that no
// cell has give the first cell instead of a failure, and a click meant for a missing cell then
// shows up as a wrong state. The list must not be empty.
const PaletteCell& CellOf(const std::vector<PaletteCell>& cells, CellKind kind, int value = 0) {
  for (const PaletteCell& c : cells)
    if (c.kind == kind && c.value == value) return c;
  return cells.front();
}

TEST(PaletteCells, AClickChangesOneChoice) {
  const std::vector<PaletteCell> cells = LayOutCells(false);
  // Each row starts from its own state, so rows can be added or moved freely. The tuplet field is
  // an index, the tuplet number less 3: 0 is a triplet and 12 is 15. A left click therefore goes
  // from 255 to 0 and from 12 to 255, and a right click the other way. Gate moves by 10 and holds
  // at 10 and 200.
  const struct {
    const char* what;
    NotePaletteState before;
    CellKind kind;
    int value;
    bool right;
    NotePaletteState after;
  } cases[] = {
      {"eighth", State(2, 0, 255, 100, 5, 88), CellKind::Note, 3, false, State(3, 0, 255, 100, 5, 88)},
      {"dot on clears the tuplet", State(2, 0, 0, 100, 5, 88), CellKind::Dot, 0, false, State(2, 1, 255, 100, 5, 88)},
      {"dot off", State(2, 1, 255, 100, 5, 88), CellKind::Dot, 0, false, State(2, 0, 255, 100, 5, 88)},
      {"tuplet from none to 3 clears the dot", State(2, 1, 255, 100, 5, 88), CellKind::Tuplet, 0, false,
       State(2, 0, 0, 100, 5, 88)},
      {"tuplet past 15 to none", State(2, 0, 12, 100, 5, 88), CellKind::Tuplet, 0, false, State(2, 0, 255, 100, 5, 88)},
      {"tuplet back from none to 15", State(2, 0, 255, 100, 5, 88), CellKind::Tuplet, 0, true, State(2, 0, 12, 100, 5, 88)},
      {"tuplet back from 3 to none", State(2, 0, 0, 100, 5, 88), CellKind::Tuplet, 0, true, State(2, 0, 255, 100, 5, 88)},
      {"fff", State(2, 0, 255, 100, 5, 88), CellKind::Dynamics, 7, false, State(2, 0, 255, 100, 7, 127)},
      {"ppp", State(2, 0, 255, 100, 5, 88), CellKind::Dynamics, 0, false, State(2, 0, 255, 100, 0, 16)},
      {"gate up", State(2, 0, 255, 100, 5, 88), CellKind::Gate, 0, false, State(2, 0, 255, 110, 5, 88)},
      {"gate down", State(2, 0, 255, 100, 5, 88), CellKind::Gate, 0, true, State(2, 0, 255, 90, 5, 88)},
      {"gate stops at 200", State(2, 0, 255, 200, 5, 88), CellKind::Gate, 0, false, State(2, 0, 255, 200, 5, 88)},
      {"gate stops at 10", State(2, 0, 255, 10, 5, 88), CellKind::Gate, 0, true, State(2, 0, 255, 10, 5, 88)},
  };
  for (const auto& c : cases) {
    // The whole struct is compared byte by byte, so a row also fails when the click changes a
    // field it should have left alone, such as the velocity on a note click.
    const NotePaletteState got = Clicked(c.before, CellOf(cells, c.kind, c.value), c.right);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&got), sizeof got),
              std::string(reinterpret_cast<const char*>(&c.after), sizeof c.after))
        << c.what;
  }
}

TEST(PaletteCells, TheLayoutFitsItsExtentBothWays) {
  for (bool vertical : {false, true}) {
    const CSize extent = LayoutExtent(vertical);
    CRect all(CPoint(0, 0), extent);
    for (const PaletteCell& c : LayOutCells(vertical)) {
      CRect inside;
      // A cell lies inside when clipping it to the extent leaves it unchanged. IntersectRect
      // reports FALSE for an empty result, so a cell without area fails too.
      EXPECT_TRUE(inside.IntersectRect(&all, &c.rect) && inside == c.rect) << vertical;
    }
    // The long side has to follow the orientation: height above width when vertical, width above
    // height when not.
    EXPECT_GT(vertical ? extent.cy : extent.cx, vertical ? extent.cx : extent.cy);
  }
}

// A bar's host parts: the main frame's (host only) or an editor's (with the grid).
class FakeBar final : public zep::com::Implements<INotePaletteHost, INotePaletteHost2> {
 public:
  explicit FakeBar(bool editor) : m_editor(editor) {}
  STDMETHODIMP HideRequest() override {
    calls.push_back("hide");
    return S_OK;
  }
  STDMETHODIMP StateChanged(int flag) override {
    calls.push_back("changed " + std::to_string(flag));
    return S_OK;
  }
  STDMETHODIMP Reserved() override { return E_NOTIMPL; }
  STDMETHODIMP SetGrid(int length, int group) override {
    calls.push_back("grid " + std::to_string(length) + " " + std::to_string(group));
    return S_OK;
  }
  // The calls received, as text in order of arrival. Comparing the whole list catches extra and
  // misplaced calls as well as missing ones.
  std::vector<std::string> calls;

 protected:
  void* FindInterface(REFIID riid) override {
    // Refusing this one interface is what turns the object into the main frame's bar. SetGrid
    // stays implemented, so a grid request that got through anyway would still be logged.
    if (riid == IID_INotePaletteHost2 && !m_editor) return nullptr;
    return Implements::FindInterface(riid);
  }

 private:
  bool m_editor;
};

class PaletteInBar : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_barWindow.CreateEx(0, AfxRegisterWndClass(0), "bar", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 60), nullptr, 0));
    ASSERT_EQ(CreateNotePalette(nullptr, IID_INotePalette, reinterpret_cast<void**>(&m_palette)), S_OK);
    ASSERT_EQ(m_palette->QueryInterface(IID_INotePaletteView, reinterpret_cast<void**>(&m_view)), S_OK);
  }
  // Runs even when an ASSERT in SetUp stopped halfway, hence the null checks. Detach comes before
  // the bar's release and before the parent window is destroyed. It also runs after a test that
  // has already detached or never attached, so the palette has to accept that.
  void TearDown() override {
    if (m_view) m_view->Release();
    if (m_palette) {
      m_palette->Detach();
      m_palette->Release();
    }
    if (m_bar) m_bar->Release();
    m_barWindow.DestroyWindow();
  }
  // The bar's host parts, kept to the end of the test.
  FakeBar& Bar(bool editor) {
    // Call this once in a test, since TearDown releases just the object m_bar points to last. The
    // extra reference keeps `calls` readable after the palette has let go of its host.
    m_bar = new FakeBar(editor);
    m_bar->AddRef();
    return *m_bar;
  }
  FakeBar* m_bar = nullptr;
  // The bar window's first child, which is the palette's window while attached and null before
  // Attach and after Detach.
  HWND PaletteWindow() const { return ::GetWindow(m_barWindow.m_hWnd, GW_CHILD); }
  void Click(CellKind kind, int value, UINT message = WM_LBUTTONDOWN) {
    // The point comes from the horizontal layout, so it hits the wanted cell only while the
    // palette lies flat. The temporary cell list lives to the end of this statement, long enough
    // to copy the centre. SendMessage returns after the click is handled, so the state can be read
    // at once.
    const CPoint p = CellOf(LayOutCells(false), kind, value).rect.CenterPoint();
    ::SendMessage(PaletteWindow(), message, 0, MAKELPARAM(p.x, p.y));
  }
  NotePaletteState Now() {
    NotePaletteState s;
    EXPECT_EQ(m_view->GetState(&s), S_OK);
    return s;
  }
  CWnd m_barWindow;
  INotePalette* m_palette = nullptr;
  INotePaletteView* m_view = nullptr;
};

TEST_F(PaletteInBar, ClicksChangeTheStateAndTellTheBar) {
  FakeBar& bar = Bar(true);
  // FakeBar has two interface bases; the cast names the one whose pointer is handed over.
  ASSERT_EQ(m_palette->Attach(static_cast<INotePaletteHost*>(&bar), m_barWindow.m_hWnd), S_OK);
  ASSERT_NE(PaletteWindow(), nullptr);
  // The first state: a quarter, no dot or tuplet, gate 100, f at 88.
  const NotePaletteState first = Now();
  EXPECT_EQ(first.note, 2);
  EXPECT_EQ(first.tuplet, 255);
  EXPECT_EQ(first.gate, 100);
  EXPECT_EQ(first.dynamics, 5);
  EXPECT_EQ(first.velocity, 88);
  Click(CellKind::Note, 4);
  Click(CellKind::Tuplet, 0);
  Click(CellKind::Dynamics, 7);
  EXPECT_EQ(Now().note, 4);
  EXPECT_EQ(Now().tuplet, 0);
  EXPECT_EQ(Now().velocity, 127);
  // One notification for each of the three clicks and nothing more.
  EXPECT_EQ(bar.calls, (std::vector<std::string>{"changed 0", "changed 0", "changed 0"}));
  // A double click on a note value asks for that grid, with the tuplet group chosen.
  bar.calls.clear();
  // The double click message is sent alone, with no button-down before it, so a grid request is
  // all that is expected. Its length is the cell's value 3, and its group is the tuplet index 0
  // left by the earlier click.
  Click(CellKind::Note, 3, WM_LBUTTONDBLCLK);
  EXPECT_EQ(bar.calls, (std::vector<std::string>{"grid 3 0"}));
}

TEST_F(PaletteInBar, TheMainFramesBarTakesNoGrid) {
  FakeBar& bar = Bar(false);
  ASSERT_EQ(m_palette->Attach(static_cast<INotePaletteHost*>(&bar), m_barWindow.m_hWnd), S_OK);
  // The same double click as with an editor's bar, but the host answers no INotePaletteHost2, so
  // nothing may reach it.
  Click(CellKind::Note, 3, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(bar.calls.empty());
}

TEST_F(PaletteInBar, CallsOfTheBars) {
  FakeBar& bar = Bar(true);
  // No window or no host: refused, nothing made.
  EXPECT_NE(m_palette->Attach(static_cast<INotePaletteHost*>(&bar), nullptr), S_OK);
  EXPECT_NE(m_palette->Attach(nullptr, m_barWindow.m_hWnd), S_OK);
  EXPECT_EQ(PaletteWindow(), nullptr);
  ASSERT_EQ(m_palette->Attach(static_cast<INotePaletteHost*>(&bar), m_barWindow.m_hWnd), S_OK);
  // The state as set, with values out of reach brought back.
  const NotePaletteState set = State(1, 1, 255, 50, 3, 70);
  EXPECT_EQ(m_view->SetState(&set), S_OK);
  EXPECT_EQ(Now().note, 1);
  EXPECT_EQ(Now().gate, 50);
  EXPECT_EQ(Now().velocity, 70);
  // Note 9 and tuplet 40 fall back to the first state's quarter and none, while dynamics 12 is
  // held at the top step, 7.
  const NotePaletteState wild = State(9, 0, 40, 100, 12, 70);
  m_view->SetState(&wild);
  EXPECT_EQ(Now().note, 2);
  EXPECT_EQ(Now().tuplet, 255);
  EXPECT_EQ(Now().dynamics, 7);
  // Dynamics set their velocity; a step outside 0-7 is refused and changes nothing.
  EXPECT_EQ(m_view->SetDynamics(0), S_OK);
  EXPECT_EQ(Now().velocity, 16);
  EXPECT_EQ(m_view->SetDynamics(8), E_INVALIDARG);
  EXPECT_EQ(Now().dynamics, 0);
  BOOL follows = FALSE;
  EXPECT_EQ(m_view->GetAutoHide(&follows), S_OK);
  EXPECT_TRUE(follows);
  // Docked at a side the palette stands up; its window takes the size it reports.
  SIZE across{}, down{};
  EXPECT_EQ(m_view->GetLayoutSize(8, &across), S_OK);
  EXPECT_EQ(m_view->GetLayoutSize(16, &down), S_OK);
  EXPECT_GT(down.cy, across.cy);
  CRect r;
  ::GetWindowRect(PaletteWindow(), &r);
  // GetLayoutSize also resizes the window, so the size found here is that of the last call,
  // `down`.
  EXPECT_EQ(r.Size(), CSize(down));
  EXPECT_EQ(m_palette->Detach(), S_OK);
  EXPECT_EQ(PaletteWindow(), nullptr);
  // Changes the bar makes through the view are not reported back to it; StateChanged is for the
  // user's clicks.
  EXPECT_TRUE(bar.calls.empty());
}

TEST(PaletteModule, RegistersUnderThePaletteKeyAndCreatesByItsClass) {
  // A std::string must not be built from a null pointer, so an unset variable becomes an empty
  // prefix.
  const std::string bin = std::getenv("ZEP_BIN_DIR") ? std::getenv("ZEP_BIN_DIR") : "";
  ASSERT_EQ(std::system((bin + "/zepregsvr -s " + bin + "/notepalette.so").c_str()), 0);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kNotePaletteKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  char name[64];
  DWORD length = sizeof name;
  // Reads the first subkey, so the palette has to come first under this key. `length` goes in as
  // the buffer size and comes back as the name's length without its terminator, as the string
  // below needs.
  ASSERT_EQ(RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
  CLSID clsid{};
  ASSERT_TRUE(SUCCEEDED(CLSIDFromString(zep::ToUtf16(std::string(name, length)).c_str(), &clsid)));
  EXPECT_TRUE(clsid == kNotePaletteClass);
  INotePalette* palette = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_INotePalette, reinterpret_cast<void**>(&palette)), S_OK);
  INotePaletteView* view = nullptr;
  EXPECT_EQ(palette->QueryInterface(IID_INotePaletteView, reinterpret_cast<void**>(&view)), S_OK);
  if (view) view->Release();
  palette->Release();
  ASSERT_EQ(std::system((bin + "/zepregsvr -u " + bin + "/notepalette.so").c_str()), 0);
  // `name` still holds the subkey's text, so this looks for exactly the key found above.
  EXPECT_NE(RegOpenKeyEx(HKEY_LOCAL_MACHINE, (std::string(kNotePaletteKey) + "\\" + name).c_str(), 0, KEY_READ, &key),
            ERROR_SUCCESS);
}

}  // namespace
