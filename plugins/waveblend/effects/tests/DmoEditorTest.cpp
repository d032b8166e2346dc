// The editor of a DMO insert over the effect the engine made: fxecho's single page without
// tabs, the paged test object's two pages with tabs, the title following the page shown, and
// the window sized to the page.
#include <gtest/gtest.h>

#include "main/host/dmo/tests/DmoTestSupport.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"
#include "plugins/waveblend/effects/DmoEditor.h"
#include "plugins/waveblend/engine/tests/Console.h"

using namespace zep::mixfx;
using zep::mix::test::Console;

namespace {

CWinApp theApp("ZepWaveBlendDmoEditorTest");

class DmoEditor : public dmotest::ComTest {
 protected:
  // The caller owns the returned reference and must test it for null: an EXPECT does not stop the
  // test, and an ASSERT cannot stand in a function that returns a value.
  IMixInsert* Make(const CLSID& clsid) {
    MixInsertRequest req{1, clsid, nullptr, 0, nullptr};
    IMixInsert* fx = nullptr;
    EXPECT_EQ(con.eff[0]->CreateInsert(&req, &fx), S_OK);  // a stereo layout, as fxecho needs
    return fx;
  }
  Console con{1};
};

// Runs one-, two- and three-page effects through the same checks of page count, tabs, title and
// window size, then switches to the last tab where there are tabs.
TEST_F(DmoEditor, OnePageShowsNoTabsAndSeveralPagesShowOneTabEach) {
  struct Case {
    const CLSID* clsid;
    int pages;
    bool tabs;
    const char* title;
  };
  const Case cases[] = {{&dmotest::EchoClsid(), 1, false, "Echo [CH1: 1]"},
                        {&zep::dmofixture::CLSID_PagedDmo, 2, true, "Paged [CH1: 1] : Level"},
                        {&zep::dmofixture::CLSID_Paged3Dmo, 3, true, "Paged [CH1: 1] : Level"}};
  for (const Case& c : cases) {
    IMixInsert* fx = Make(*c.clsid);
    ASSERT_NE(fx, nullptr) << c.title;
    const std::string base = c.pages > 1 ? "Paged [CH1: 1]" : "Echo [CH1: 1]";
    // Not deleted here: DestroyWindow ends a frame that opened, Discard one that did not.
    auto* frame = new CDmoFrame(fx, base);
    fx->Release();  // the editor keeps its own reference
    ASSERT_TRUE(frame->Open()) << c.title;
    CDmoView& view = frame->View();
    EXPECT_EQ(view.PageCount(), c.pages) << c.title;
    EXPECT_EQ(view.ActivePage(), 0);
    EXPECT_EQ(view.Tabs().IsWindowVisible() != FALSE, c.tabs) << c.title;
    CString text;
    frame->GetWindowText(text);
    EXPECT_STREQ(text, c.title);
    EXPECT_NE(frame->SendMessage(WM_GETICON, TRUE, 0), 0) << "the DMO editors' icon";
    if (const char* dir = std::getenv("ZEP_SHOT_DIR")) {
      // Pending messages are handled first, so that painting still queued gets into the picture.
      // The page count in the name keeps the three cases' files apart.
      AfxPumpPending();
      AfxGrabWindow(frame->GetSafeHwnd()).SavePng(std::string(dir) + "/dmo_editor_" + std::to_string(c.pages) + ".png");
    }
    CRect client;
    frame->GetClientRect(&client);
    EXPECT_EQ(client.Width(), view.PageRect().Width()) << "the window fits the page";
    // PageRect is in the view's coordinates, so its bottom already includes the tabs above the
    // page; just the bar has to be added.
    EXPECT_EQ(client.Height(), zep::mixview::CEffectBar::kHeight + view.PageRect().bottom)
        << "the page below the bar and the tabs";
    CRect at;
    view.GetWindowRect(&at);
    frame->ScreenToClient(&at);
    EXPECT_EQ(at.top, zep::mixview::CEffectBar::kHeight) << "the view under the bar";
    if (c.pages > 1) {
      EXPECT_GT(view.PageRect().top, 0);
      EXPECT_EQ(view.Tabs().GetItemCount(), c.pages);
      // The last tab: its page, the window's title after " : ", the window fitted again.
      const int last = c.pages - 1;
      // SetCurSel sends no notification, so the test sends the view the TCN_SELCHANGE that a
      // user's click would cause.
      view.Tabs().SetCurSel(last);
      NMHDR hdr{view.Tabs().GetSafeHwnd(), CDmoView::kTabsId, static_cast<UINT>(TCN_SELCHANGE)};
      view.SendMessage(WM_NOTIFY, CDmoView::kTabsId, reinterpret_cast<LPARAM>(&hdr));
      EXPECT_EQ(view.ActivePage(), last);
      frame->GetWindowText(text);
      // Index 1 is the last page of the two-page object (Range), index 2 that of the three-page
      // one (Width).
      const SIZE size = last == 1 ? zep::dmofixture::kRangePageSize : zep::dmofixture::kWidthPageSize;
      EXPECT_STREQ(text, last == 1 ? "Paged [CH1: 1] : Range" : "Paged [CH1: 1] : Width");
      EXPECT_EQ(view.PageRect().Size(), CSize(size.cx, size.cy));
      view.Reload();
      EXPECT_EQ(view.ActivePage(), last) << "a reload shows the same page again";
    } else {
      EXPECT_EQ(view.PageRect().top, 0);
    }
    frame->DestroyWindow();
  }
}

// The effect switched elsewhere (its strip's button, say): the notice makes the bar's on/off
// show the effect's state; the other notices leave it.
TEST_F(DmoEditor, TheStateNoticeShowsTheEffectsSwitchOnTheBar) {
  IMixInsert* fx = Make(dmotest::EchoClsid());
  ASSERT_NE(fx, nullptr);
  ASSERT_EQ(fx->SetEnable(TRUE), S_OK);
  auto* frame = new CDmoFrame(fx, "Echo [CH1: 1]");
  ASSERT_TRUE(frame->Open());
  EXPECT_TRUE(frame->Bar().Panel().IsOn());
  const struct {
    BOOL effect;
    UINT notice;
    bool shown;
  } kCases[] = {{FALSE, zep::mixer::kNoticeProgramChanged, true},
                {FALSE, zep::mixer::kNoticeStateChanged, false},
                {TRUE, zep::mixer::kNoticeNameChanged, false},
                {TRUE, zep::mixer::kNoticeStateChanged, true}};
  // The rows build on one another. The bar starts on; row 1 switches the effect off, but its
  // program notice leaves the bar on, and row 2's state notice turns it off. Row 3 switches the
  // effect on with a name notice, which leaves the bar off, and row 4's state notice turns it on.
  for (const auto& c : kCases) {
    ASSERT_EQ(fx->SetEnable(c.effect), S_OK);
    frame->PostMessage(c.notice, 0, 0);
    // PostMessage just queues the notice; the pump delivers it before the check.
    AfxPumpPending();
    EXPECT_EQ(frame->Bar().Panel().IsOn(), c.shown) << std::hex << c.notice << " effect " << c.effect;
  }
  // Held until here, since the loop still switches the effect through this reference.
  fx->Release();
  frame->DestroyWindow();
}

TEST_F(DmoEditor, AnEffectWithoutPagesOpensNoWindow) {
  IMixInsert* fx = Make(zep::dmofixture::CLSID_FloatGainDmo);
  ASSERT_NE(fx, nullptr);
  auto* frame = new CDmoFrame(fx, "Gain");
  fx->Release();
  EXPECT_FALSE(frame->Open());
  EXPECT_EQ(frame->GetSafeHwnd(), nullptr);
  frame->Discard();
}

}  // namespace
