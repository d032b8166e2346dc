// The generic editor of a VST effect over the fixture plug-in made an insert by the engine: its
// window's size for many parameters, a fader moved setting its parameter and that row's text,
// and the texts read back however long the plug-in writes them.
#include <gtest/gtest.h>

#include <vector>

#include "main/host/vst/tests/FixtureLoader.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Resource.h"
#include "plugins/waveblend/effects/VstBasicEditor.h"
#include "plugins/waveblend/engine/tests/Console.h"

using namespace zep::mixfx;
using zep::mix::test::Console;
using zep::vsthost::test::DefaultConfig;
using zep::vsthost::test::Fixture;

namespace {

CWinApp theApp("ZepWaveBlendEditorTest");

IMixVstPlugin* MakePlugin(Console& con, const std::string& path) {
  MixInsertRequest req{2, GUID{}, path.c_str(), 0, nullptr};
  IMixInsert* fx = nullptr;
  if (FAILED(con.ch[0]->CreateInsert(&req, &fx)) || !fx) return nullptr;
  IMixVstPlugin* plugin = nullptr;
  fx->GetEffect(IID_IMixVstPlugin, reinterpret_cast<void**>(&plugin));
  fx->Release();
  return plugin;
}

// The generic editor of the fixture made an insert, open (null if it does not open); it deletes
// itself when destroyed.
CVstBasicFrame* OpenEditor(Console& con, Fixture& fixture) {
  IMixVstPlugin* plugin = MakePlugin(con, fixture.Path());
  if (!plugin) return nullptr;
  auto* frame = new CVstBasicFrame(plugin, "Fixture");
  plugin->Release();  // the editor keeps its own reference
  return frame->Open() ? frame : nullptr;
}

zep::vst::fixture::Config Params(int count) {
  auto config = DefaultConfig();
  config.numParams = count;
  return config;
}

TEST(VstBasicEditor, ManyParametersOpenAWindowOf22RowsWithAScrollBar) {
  const int border = ::GetSystemMetrics(SM_CXDLGFRAME), borderY = ::GetSystemMetrics(SM_CYDLGFRAME);
  const int caption = ::GetSystemMetrics(SM_CYCAPTION), bar = ::GetSystemMetrics(SM_CXVSCROLL);
  struct Case {
    int rows, screen, shownRows;
    bool scrollBar;
  };
  const Case cases[] = {{40, 768, 22, true}, {8, 768, 8, false}, {40, 2000, 40, false}, {10, 200, 10, true}};
  for (const Case& c : cases) {
    const CSize size = CVstBasicFrame::WindowSize(c.rows, c.screen);
    EXPECT_EQ(size.cy, caption + 3 * borderY + 32 + 26 * c.shownRows) << c.rows << " on " << c.screen;
    EXPECT_EQ(size.cx, 3 * border + 400 + (c.scrollBar ? bar : 0)) << c.rows << " on " << c.screen;
  }
}

TEST(VstBasicEditor, AFaderSetsItsParameterAndShowsTheNewTextOfItsRowOnly) {
  Fixture fixture(Params(40));
  Console con(1);
  CVstBasicFrame* frame = OpenEditor(con, fixture);
  ASSERT_NE(frame, nullptr);
  CVstBasicView& view = frame->View();
  ASSERT_EQ(view.ContentSize(), CSize(399, 26 * 40));
  // The window shows whole rows below the bar: all 40 where the screen has room, else 22.
  const int whole = CVstBasicFrame::WindowSize(40, 1 << 20).cy;
  CRect rows;
  view.GetClientRect(&rows);
  EXPECT_EQ(rows.Height(), 26 * (whole <= ::GetSystemMetrics(SM_CYSCREEN) ? 40 : 22));
  EXPECT_EQ(frame->Params().Name(3), "Param3");
  const std::string row2 = view.DisplayText(2);

  // The fader of parameter 3 to 50, by a click on it at its middle once it has the focus.
  zep::mixview::CMixSldItem* fader = view.Fader(3);
  ASSERT_NE(fader, nullptr);
  const CRect r = fader->GetRect();
  const CPoint at(r.left + (r.Width() - 10) * 50 / 100 + 5, r.CenterPoint().y);
  for (int press = 0; press < 2; ++press) {  // the first press only focuses
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  }
  EXPECT_EQ(fader->GetValue(), 50);
  EXPECT_FLOAT_EQ(frame->Params().Get(3), 0.5f);
  EXPECT_EQ(view.DisplayText(3), "50") << "the plug-in's own text for the new value";
  EXPECT_EQ(view.DisplayText(2), row2) << "another row keeps its text";

  // Values the plug-in changed itself (a program load, say) come back with every text.
  frame->Params().Set(5, 0.25f);
  view.RefreshAll();
  EXPECT_EQ(view.Fader(5)->GetValue(), 25);
  EXPECT_EQ(view.DisplayText(5), "25");
  frame->DestroyWindow();  // the frame deletes itself
}

// Texts the plug-in writes to the last byte of the 256-byte buffer, with no zero, are read to the
// buffer's end and never past it, and the rows show them.
TEST(VstBasicEditor, TextsFillingTheWholeBufferAreReadToItsEnd) {
  auto config = Params(4);
  config.longTexts = 1;
  Fixture fixture(config);
  Console con(1);
  CVstBasicFrame* frame = OpenEditor(con, fixture);
  ASSERT_NE(frame, nullptr);
  const auto filled = [](const std::string& text) { return text + std::string(256 - text.size(), '.'); };
  CVstParams& params = frame->Params();
  EXPECT_EQ(params.Name(3), filled("Param3"));
  EXPECT_EQ(params.Display(3), filled("50"));
  EXPECT_EQ(params.Label(0), filled("x"));
  EXPECT_EQ(params.Label(2), filled(""));
  EXPECT_EQ(params.Name(1), "") << "a text the plug-in leaves unwritten";
  EXPECT_EQ(frame->View().DisplayText(3), filled("50"));
  frame->DestroyWindow();
}

// The mixer's keys reach the rows: the defaults' arrows walk the faders (wrapping, the row brought
// into view) and the user's keys, while the page holds some, replace them; a key neither takes
// goes on to the main window.
TEST(VstBasicEditor, TheMixersKeysWalkTheRowsAndStepTheFader) {
  Fixture fixture(Params(40));
  Console con(1);
  CVstBasicFrame* frame = OpenEditor(con, fixture);
  ASSERT_NE(frame, nullptr);
  CVstBasicView& view = frame->View();
  std::vector<WPARAM> forwarded;
  view.ForwardKeysWith([&](const MSG* msg) {
    if (msg->message == WM_KEYDOWN) forwarded.push_back(msg->wParam);
    return true;
  });
  const auto press = [&](WPARAM key) {
    MSG down{view.m_hWnd, WM_KEYDOWN, key, 0, 0, {}};
    if (!view.PreTranslateMessage(&down)) ADD_FAILURE() << "key " << key << " left to the view";
  };
  const auto cursorRow = [&] { return view.Cursor() ? view.Cursor()->m_key.index : -1; };
  ASSERT_EQ(cursorRow(), 0);
  struct Step {
    WPARAM key;
    int row;
  } steps[] = {{VK_DOWN, 1}, {VK_RIGHT, 2}, {VK_UP, 1}, {VK_LEFT, 0}, {VK_UP, 39}, {VK_DOWN, 0}};
  for (const Step& s : steps) {
    press(s.key);
    EXPECT_EQ(cursorRow(), s.row) << "key " << s.key;
    if (s.row == 39) {
      EXPECT_GT(view.GetScrollPos(SB_VERT), 0) << "the last row brought into view";
    }
  }
  EXPECT_LE(view.GetScrollPos(SB_VERT), view.Fader(0)->GetRect().top) << "and the first again";
  EXPECT_TRUE(forwarded.empty());

  // The user's keys: U and D step the fader; the arrows are no longer the mixer's.
  const ACCEL user[] = {{FVIRTKEY, 'U', 27214}, {FVIRTKEY, 'D', 27215}};
  HACCEL table = ::CreateAcceleratorTable(const_cast<ACCEL*>(user), 2);
  int owner = 0;
  zep::mixview::SetUserMixerKeys(&owner, [table] { return table; });
  press(VK_DOWN);
  EXPECT_EQ(cursorRow(), 0);
  EXPECT_EQ(forwarded, std::vector<WPARAM>{VK_DOWN});
  const int before = view.Fader(0)->GetValue();
  for (int i = 0; i < 3; ++i) press('U');
  press('D');
  EXPECT_EQ(view.Fader(0)->GetValue(), before + 2);
  EXPECT_FLOAT_EQ(frame->Params().Get(0), static_cast<float>(before + 2) * 0.01f);
  EXPECT_EQ(view.DisplayText(0), std::to_string(before + 2)) << "the plug-in's text for the new value";
  zep::mixview::SetUserMixerKeys(&owner, nullptr);
  press(VK_DOWN);
  EXPECT_EQ(cursorRow(), 1) << "the defaults again once the page goes";
  press(VK_SPACE);
  EXPECT_EQ(forwarded, (std::vector<WPARAM>{VK_DOWN, VK_SPACE})) << "no key of the mixer's";
  ::DestroyAcceleratorTable(table);
  frame->DestroyWindow();
}

}  // namespace
