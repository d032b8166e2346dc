// The generic parameter panel over the fixture plug-in and a real one (rows, texts, the value
// sent for a slider position, linked parameters, selection, painting), and the editor view:
// no native window offscreen, and on an X server a real plug-in's editor drawn inside it.
#include <gtest/gtest.h>
#include <unistd.h>


#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "main/host/vst/VstEditor.h"
#include "main/host/vst/tests/FixtureLoader.h"
#include "main/host/vst/tests/PanelTestSupport.h"
#include "main/host/vst/tests/PeerSupport.h"
#include "main/host/vst/tests/RootShot.h"
#include "platform/afx/ui/WindowImage.h"

using namespace zep::vst;
using paneltest::At;
using zep::vsthost::test::DefaultConfig;
using Loaded = zep::vsthost::test::LoadedFixture;

namespace {

// At namespace scope, so it is constructed before the first test runs and is there for each window
// the tests make.
CWinApp theApp("ZepVstEditorTest");

// Pointer x relative to row `row`'s slider, in the panel's coordinates.
LPARAM OnSlider(int row, int x) { return At(245 + x, 26 * row + 13); }

// The shot is row after row without padding, one 0xRRGGBB word per pixel, while COLORREF keeps red
// in the lowest byte, hence the repacking: 0xFF8000 becomes RGB(255, 128, 0). Nothing checks x and
// y, so they must lie inside the shot.
COLORREF Pixel(const std::vector<uint32_t>& shot, int width, int x, int y) {
  const uint32_t p = shot[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// Holds a popup frame and the panel as its child. A test sets up its plug-in first, then calls
// Open, then drives the panel with mouse messages and reads back sliders, texts or pixels.
class Panel : public ::testing::Test {
 protected:
  // The dialog's rectangle for the plug-in, taller by `extra`.
  void Open(CVstPlugin& plugin, int extra = 0) {
    // 26 pixels a row below a 32 pixel strip: three parameters give a bottom of 32 + 3 * 26 = 110.
    CRect place = CVstBasicWnd::PanelRect(plugin.GetNumParams());
    place.bottom += extra;
    // The frame is wider and taller than the panel, so that no part of the panel is clipped when
    // it is captured. A failed ASSERT here leaves Open only; the calling test goes on.
    ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "effect", WS_POPUP | WS_VISIBLE, 20, 20, 420, place.bottom + 10, nullptr,
                                 nullptr));
    ASSERT_TRUE(m_panel.CreatePanel(&plugin, place, &m_frame, 10));
    // Paints at once and then empties the message queue, so that a test starts from a settled
    // panel.
    m_panel.UpdateWindow();
    AfxPumpPending();
  }
  // Either window may be missing, because a test can destroy both itself or never make the panel,
  // hence the checks. The child goes before its parent. A plug-in opened by a test is a local of
  // the test's body and is already gone here, so destroying the panel must not call it.
  void TearDown() override {
    if (m_panel.GetSafeHwnd()) m_panel.DestroyWindow();
    if (m_frame.GetSafeHwnd()) m_frame.DestroyWindow();
  }
  // SendMessage returns after the handler has run, so the effect of the click can be checked
  // without pumping messages. Press and release share one point: there is no drag in it.
  void Click(int row, int x) {
    m_panel.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, OnSlider(row, x));
    m_panel.SendMessage(WM_LBUTTONUP, 0, OnSlider(row, x));
  }
  // The positions count from the slider's left edge and may lie outside its 144 pixels: -40
  // becomes x = 205 in the panel, left of the slider. The messages still go to the panel itself,
  // which must keep the drag on the pressed row.
  void DragTo(int row, int from, int to) {
    m_panel.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, OnSlider(row, from));
    m_panel.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, OnSlider(row, to));
    m_panel.SendMessage(WM_LBUTTONUP, 0, OnSlider(row, to));
  }
  // Declared before the panel, so that the panel's destructor runs first.
  CWnd m_frame;
  CVstBasicWnd m_panel;
};

// The frame and the rectangle are both usable, which leaves the null plug-in as the reason for the
// refusal.
TEST_F(Panel, WithoutAPluginTheWindowIsNotMade) {
  ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "effect", WS_POPUP, 0, 0, 400, 200, nullptr, nullptr));
  EXPECT_FALSE(m_panel.CreatePanel(nullptr, CVstBasicWnd::PanelRect(2), &m_frame, 10));
  EXPECT_EQ(m_panel.GetSafeHwnd(), nullptr);
}

TEST_F(Panel, RowsTextsAndGeometryFollowTheParameters) {
  auto config = DefaultConfig();
  config.numParams = 3;
  Loaded l(config);
  // Set before Open, since the panel takes its first values from the plug-in when it is made.
  l.plugin.SetParameter(2, 0.999f);
  Open(l.plugin);
  EXPECT_EQ(CVstBasicWnd::PanelRect(3), CRect(0, 32, 400, 110));
  CRect client;
  m_panel.GetClientRect(&client);
  EXPECT_EQ(client, CRect(0, 0, 400, 78));

  ASSERT_EQ(m_panel.GetTexts().size(), 3u);
  EXPECT_STREQ(m_panel.GetTexts()[0].name, "Param0");
  EXPECT_STREQ(m_panel.GetTexts()[0].label, "x");
  EXPECT_STREQ(m_panel.GetTexts()[2].display, "99");
  // Within a row the slider runs from 9 to 18 and the band from 0 to 26. Row 2 starts at 2 * 26 =
  // 52, which gives 61 to 70 and 52 to 78.
  struct Row {
    int row;
    CRect slider, band;
  } rows[] = {{0, {245, 9, 389, 18}, {245, 0, 389, 26}}, {2, {245, 61, 389, 70}, {245, 52, 389, 78}}};
  for (const Row& r : rows) {
    CParamSlider* s = m_panel.GetSlider(r.row);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_rect, r.slider);
    EXPECT_EQ(s->m_rowRect, r.band);
    EXPECT_EQ(s->GetId(), 100u + r.row);
    EXPECT_EQ(s->m_row, r.row);
    EXPECT_TRUE(s->m_hasTip);
  }
  // Rows run from 0 to 2 here; an index past the last one gives null.
  EXPECT_EQ(m_panel.GetSlider(3), nullptr);
  EXPECT_EQ(m_panel.GetSlider(2)->GetValue(), 99) << "0.999 shows as 99";
  EXPECT_EQ(m_panel.GetSelectedRow(), 0);
  EXPECT_TRUE(m_panel.GetSlider(0)->IsSelected());
  // The static rectangles are computed from the row number alone. Row 1 starts at 26, so its texts
  // run from 26 + 8 = 34 to 26 + 21 = 47. The painted row is 25 high and 399 wide, one less each
  // way than the 26 pixel step and the 400 pixel panel.
  EXPECT_EQ(CVstBasicWnd::NameRect(1), CRect(9, 34, 99, 47));
  EXPECT_EQ(CVstBasicWnd::DisplayRect(1), CRect(109, 34, 184, 47));
  EXPECT_EQ(CVstBasicWnd::LabelRect(1), CRect(188, 34, 234, 47));
  EXPECT_EQ(CVstBasicWnd::RowRect(1), CRect(0, 26, 399, 51));
}

TEST_F(Panel, APressSelectsTheRowAndADragSendsTheSliderValueAndRereadsEveryParameter) {
  auto config = DefaultConfig();
  config.numParams = 3;
  config.linkedParams = 1;
  Loaded l(config);
  l.plugin.SetParameter(2, 0.25f);
  Open(l.plugin);
  // Counted after the setup and after Open, so that only calls caused by the mouse show up below.
  const int setsBefore = l.fixture.Log().setParameterCalls;

  Click(2, 100);  // row 2, not the focused control: selects, the value stays
  EXPECT_EQ(m_panel.GetSelectedRow(), 2);
  EXPECT_FALSE(m_panel.GetSlider(0)->IsSelected());
  EXPECT_TRUE(m_panel.GetSlider(2)->IsSelected());
  EXPECT_EQ(m_panel.GetSlider(2)->GetValue(), 25);
  EXPECT_EQ(l.fixture.Log().setParameterCalls, setsBefore);

  // The middle of the slider, 72 of 144, gives 0.5. Full scale is already reached at 136, before
  // the right edge, and a position left of the slider is held at 0. The linked parameter mirrors
  // the first one: 0.5 sent leaves 50, 0 sent leaves 100.
  struct Step {
    int to;
    float sent;
    int linked;  // parameter 1's slider afterwards
  } steps[] = {{136, 1.0f, 0}, {-40, 0.0f, 100}, {72, 0.5f, 50}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.to);
    // In the first step row 2 is still selected, so a single gesture has to select row 0 and move
    // its slider as well.
    DragTo(0, 40, s.to);
    EXPECT_FLOAT_EQ(l.plugin.GetParameter(0), s.sent);
    EXPECT_EQ(m_panel.GetSlider(0)->GetValue(), static_cast<int>(s.sent * 100));
    // The mouse moved only slider 0. Slider 1 can follow only if the panel asks the plug-in for
    // the other parameters after sending one.
    EXPECT_EQ(m_panel.GetSlider(1)->GetValue(), s.linked) << "the linked parameter is read again";
    EXPECT_STREQ(m_panel.GetTexts()[0].display, std::to_string(static_cast<int>(s.sent * 100)).c_str());
  }
  // Exact comparison works because the last step leaves 0.5 in both, which a float holds without
  // rounding.
  EXPECT_EQ(l.plugin.GetParameter(0), 1.0f - l.plugin.GetParameter(1));
  EXPECT_EQ(m_panel.GetSelectedRow(), 0);
}

TEST_F(Panel, PaintingDrawsTheBandsTheSelectionAndOnlyTheBackgroundWithoutParameters) {
  auto config = DefaultConfig();
  config.numParams = 2;
  Loaded l(config);
  // Two rows take 52 pixels, so the panel is 52 + 30 = 82 high.
  Open(l.plugin, 30);  // room below the last row
  int w = 0, h = 0;
  auto shot = paneltest::Capture(m_panel, w, h);
  ASSERT_EQ(w, 400);
  ASSERT_EQ(h, 82);
  // x = 395 lies right of the sliders, which end at 389, and left of the band's end at 399, so the
  // pixel shows the plain band. y = 2 is in row 0 and y = 28 in row 1.
  const COLORREF selectedBand = Pixel(shot, w, 395, 2), band = Pixel(shot, w, 395, 28);
  EXPECT_NE(selectedBand, band);
  EXPECT_NE(band, CVstBasicWnd::kBackground);
  EXPECT_EQ(Pixel(shot, w, 399, 2), CVstBasicWnd::kBackground) << "the band ends at 399";
  EXPECT_EQ(Pixel(shot, w, 395, 25), CVstBasicWnd::kBackground) << "rows are 25 high with a gap";
  // The thumb of row 1 sits in the middle of its slider (the fixture starts at 0.5).
  ASSERT_EQ(m_panel.GetSlider(1)->GetValue(), 50);
  // Both points are at the slider's middle height: 67 pixels along it falls on the thumb, 40
  // pixels along it is clear of the thumb.
  EXPECT_NE(Pixel(shot, w, 245 + 64 + 3, 26 + 13), Pixel(shot, w, 245 + 40, 26 + 13));

  // A press on a row that is not selected moves the selection and leaves the value alone.
  Click(1, 60);  // selection moves: the bands swap
  m_panel.UpdateWindow();
  shot = paneltest::Capture(m_panel, w, h);
  EXPECT_EQ(Pixel(shot, w, 395, 2), band);
  EXPECT_EQ(Pixel(shot, w, 395, 28), selectedBand);

  // A repaint below the last row draws that row again, the rest stays background.
  CRect below(0, 60, 400, 82);
  m_panel.InvalidateRect(&below);
  m_panel.UpdateWindow();
  shot = paneltest::Capture(m_panel, w, h);
  // Row 1 must come back in the selected colour, although the invalid area starts below it. The
  // rows end at 52, so y = 70 has to be plain background.
  EXPECT_EQ(Pixel(shot, w, 395, 28), selectedBand);
  EXPECT_EQ(Pixel(shot, w, 10, 70), CVstBasicWnd::kBackground);

  // Open makes its windows through the same two members, so both must have let go of their old
  // windows first.
  m_panel.DestroyWindow();
  m_frame.DestroyWindow();
  config.numParams = 0;
  Loaded none(config);
  Open(none.plugin);
  EXPECT_EQ(m_panel.GetSlider(0), nullptr);
  // -1 stands for no selection, as there is no row 0 to select.
  EXPECT_EQ(m_panel.GetSelectedRow(), -1);
  CRect client;
  m_panel.GetClientRect(&client);
  EXPECT_TRUE(client.IsRectEmpty()) << "no rows: a panel 0 high";
}

// A real plug-in's parameters in the panel, pictured.
TEST_F(Panel, ARealPluginsParametersShowAndTakeSliderValues) {
  ZEP_REQUIRE_TOOL(zep::vsthost::test::Present("/usr/lib/vst/3BandEQ-vst.so"), "3BandEQ (dpf-plugins-vst)");
  zep::vsthost::test::LoadedPeer peer;
  ASSERT_TRUE(peer.Load("/usr/lib/vst/3BandEQ-vst.so"));
  CVstPlugin& plugin = peer.plugin;
  const int n = plugin.GetNumParams();
  ASSERT_GT(n, 0);
  plugin.SetParameter(0, 0.999f);
  Open(plugin);
  ASSERT_NE(m_panel.GetSlider(n - 1), nullptr);
  // Makes sure that the real plug-in kept the value as sent; otherwise the 99 below would prove
  // nothing about the panel's rounding down.
  ASSERT_FLOAT_EQ(plugin.GetParameter(0), 0.999f);
  EXPECT_EQ(m_panel.GetSlider(0)->GetValue(), 99) << "0.999 shows as 99";
  for (int i = 0; i < n; ++i) {
    EXPECT_STREQ(m_panel.GetTexts()[static_cast<size_t>(i)].name, plugin.GetParamName(i)) << i;
    // Two empty names would pass the comparison above, so emptiness is ruled out separately.
    EXPECT_STRNE(m_panel.GetTexts()[static_cast<size_t>(i)].name, "") << i;
  }
  // 200 is beyond the slider's 144 pixels, so the value is held at 1.
  DragTo(0, 20, 200);
  EXPECT_FLOAT_EQ(plugin.GetParameter(0), 1.0f);
  EXPECT_STREQ(m_panel.GetTexts()[0].display, plugin.GetParamDisplay(0)) << "texts read again";
  DragTo(0, 20, 72);
  // The expected number comes from the plug-in's own answer, not from a fixed 50, because a real
  // plug-in may store something other than what it was sent.
  EXPECT_EQ(m_panel.GetSlider(0)->GetValue(), static_cast<int>(plugin.GetParameter(0) * 100.0f));
  EXPECT_STREQ(m_panel.GetTexts()[0].display, plugin.GetParamDisplay(0));
  m_panel.UpdateWindow();
  int w = 0, h = 0;
  auto shot = paneltest::Capture(m_panel, w, h);
  EXPECT_TRUE(CWindowImage::FromRgb32(shot.data(), w, h).SavePng(paneltest::ShotDir() + "/vst-panel.png"));
}

TEST(VstView, PlacementAndNoNativeWindowOffscreenLeaveThePluginUntouched) {
  // The width is 420 - 20 = 400 and the height 210 - 10 = 200. The editor's own origin of 20, 10
  // plays no part in the view's place, which starts at 0, 32 and grows by an edge on each side for
  // the border.
  const ERect editor{10, 20, 210, 420};  // top, left, bottom, right
  const int ex = GetSystemMetrics(SM_CXEDGE), ey = GetSystemMetrics(SM_CYEDGE);
  EXPECT_EQ(CVstView::ViewRect(editor), CRect(0, 32, 400 + 2 * ex, 32 + 200 + 2 * ey));
  if (AfxPlatformName() == "xcb") return;  // the X server test below covers it
  auto config = DefaultConfig();
  // With the editor flag set, the refusal below cannot come from a plug-in that has no editor.
  config.flags |= effFlagsHasEditor;
  Loaded l(config);
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "effect", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr));
  CVstView* view = CVstView::CreateFor(editor, &frame, 1);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(CVstView)));
  EXPECT_TRUE(view->GetStyle() & WS_BORDER);
  l.fixture.ClearLog();
  // The view must find out that it has no native window before it calls the plug-in: an
  // effEditOpen in the log would mean that the editor had been opened with nothing to draw in.
  EXPECT_EQ(view->OpenEditor(&l.plugin), E_FAIL);
  EXPECT_TRUE(l.fixture.CallsOf(effEditOpen).empty());
  view->DestroyWindow();  // the view deletes itself
  frame.DestroyWindow();
}

// Records how a click activates the view.
class RecordingView final : public CVstView {
 public:
  // The pointers are kept for comparison only and are not followed.
  struct Activation {
    BOOL active;
    CView* activated;
    CView* deactivated;
  };
  std::vector<Activation> seen;
  // Does not call the base class, so a click is recorded and the view's usual activation does not
  // run.
  void OnActivateView(BOOL active, CView* activated, CView* deactivated) override {
    seen.push_back({active, activated, deactivated});
  }
};

TEST(VstView, AClickActivatesTheViewAsTheViewItDeactivatesUnlessTheFocusIsInside) {
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "effect", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr));
  // Allocated with new because the view deletes itself when its window is destroyed; a local would
  // be freed twice.
  auto* view = new RecordingView;
  ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 32, 300, 232), &frame, 1));
  CWnd inner;
  ASSERT_TRUE(inner.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), view, 2));
  const WPARAM top = reinterpret_cast<WPARAM>(frame.GetSafeHwnd());
  // wParam carries the top-level window; lParam has the hit test code in its low word and the
  // mouse message in its high word. MA_ACTIVATE activates the window and still lets the click
  // through.
  EXPECT_EQ(view->SendMessage(WM_MOUSEACTIVATE, top, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)), MA_ACTIVATE);
  ASSERT_EQ(view->seen.size(), 1u);
  EXPECT_TRUE(view->seen[0].active);
  EXPECT_EQ(view->seen[0].activated, view);
  // Where the focus ends up depends on the platform, so the third argument is checked only when
  // neither the view nor its child has it.
  if (CWnd::GetFocus() != view && CWnd::GetFocus() != &inner) {
    EXPECT_EQ(view->seen[0].deactivated, view);
  }
  view->DestroyWindow();  // the view deletes itself
  frame.DestroyWindow();
}

// ---------------------------------------------------------------- on an X server

TEST(VstViewXcb, ARealEditorOpensDrawsInsideTheViewAndCloses) {
  ASSERT_EQ(AfxPlatformName(), "xcb") << "run under an X server (xvfb-run)";
  ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("xwd"), "xwd (x11-apps)");
  ZEP_REQUIRE_TOOL(zep::vsthost::test::Present("/usr/lib/lxvst/DragonflyRoomReverb-vst.so"),
                   "Dragonfly Room (dragonfly-reverb-vst)");
  zep::vsthost::test::LoadedPeer peer;
  ASSERT_TRUE(peer.Load("/usr/lib/lxvst/DragonflyRoomReverb-vst.so"));
  CVstPlugin& plugin = peer.plugin;
  ASSERT_TRUE(plugin.HasEditor());
  ERect* rect = nullptr;
  ASSERT_EQ(plugin.EditGetRect(&rect), S_OK);
  ASSERT_NE(rect, nullptr);
  // Copied, so that the sizes used below do not depend on storage behind the plug-in's pointer.
  const ERect editor = *rect;
  // The area inspected later leaves out 10 pixels on each side and must not end up empty.
  ASSERT_GT(editor.right - editor.left, 100);

  CWnd frame;
  const CRect place = CVstView::ViewRect(editor);
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "effect", WS_POPUP | WS_VISIBLE, 0, 0, place.right, place.bottom, nullptr,
                             nullptr));
  CVstView* view = CVstView::CreateFor(editor, &frame, 1);
  ASSERT_NE(view, nullptr);
  // Lets the frame and the view finish appearing before the plug-in puts its window into the view.
  AfxPumpPending();
  ASSERT_EQ(view->OpenEditor(&plugin), S_OK);
  // Thirty rounds with a 50 ms pause give the editor at least 1.5 seconds to draw.
  for (int i = 0; i < 30; ++i) {  // the dialog idles the editor every 100 ms
    plugin.EditIdle();
    AfxPumpPending();
    usleep(50 * 1000);
  }
  zep::vsthost::KeepLoadedInLeakCheck();  // the editor's GL driver, in a leak-checked build
  const std::string xwd = paneltest::ShotDir() + "/vst-editor.xwd";
  // Dumps the whole root window, so that what the plug-in drew in its own window is in the picture
  // too. The quotes keep a folder name with spaces in one piece.
  ASSERT_EQ(std::system(("xwd -root -silent > '" + xwd + "'").c_str()), 0);
  RootShot root;
  ASSERT_TRUE(root.Read(xwd));
  CPoint origin(0, 0);
  view->ClientToScreen(&origin);
  const CRect inside(origin.x + 10, origin.y + 10, origin.x + editor.right - editor.left - 10,
                     origin.y + editor.bottom - editor.top - 10);
  // The area must be on the screen, since the dump holds nothing beyond it.
  ASSERT_LE(inside.right, root.width);
  ASSERT_LE(inside.bottom, root.height);
  EXPECT_GT(root.Colours(inside), 50u) << "the editor drew inside the view";
  CPoint strip(0, 0);
  frame.ClientToScreen(&strip);
  // The strip is 32 high and is sampled from 2 to 30, clear of the view below it. More than two
  // colours would mean that the editor had drawn outside its place.
  EXPECT_LE(root.Colours(CRect(strip.x + 2, strip.y + 2, strip.x + 300, strip.y + 30)), 2u)
      << "the program strip above the view is the host window's own";
  EXPECT_TRUE(CWindowImage::FromRgb32(root.rgb.data(), root.width, root.height)
                  .Copy(0, 0, place.right + 20, place.bottom + 20)
                  .SavePng(paneltest::ShotDir() + "/vst-editor.png"));
  // The editor is closed while the view it was opened in still exists; only then is the view
  // destroyed.
  EXPECT_EQ(plugin.EditClose(), S_OK);
  view->DestroyWindow();
  frame.DestroyWindow();
}

}  // namespace
