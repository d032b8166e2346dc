// The panel's drawn tab strip: the tabs' outlines, the strip picture of every count of pages, the
// captions and pictures the panel shows, the mouse on the tabs and on their captions, and the
// scrolling of a strip of more than five pages.
#include <string>
#include <vector>

#include "kadel/params/KadelRulPrm.h"
#include "kadel/ui/PageCtrls.h"
#include "kadel/ui/tests/PanelFixture.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Cursors.h"
#include "platform/win32/CodePage.h"

namespace {

using namespace zep::kadel::ui;
using namespace zep::kadel::ui::test;

TEST(TabStrip, APointSelectsTheLastTabWhoseOutlineHoldsIt) {
  struct Case {
    int pages;
    CPoint scroll, point;
    int tab;
  };
  const Case cases[] = {
      {5, {0, 0}, {60, 86}, 1},   {5, {0, 0}, {175, 86}, 2}, {5, {0, 0}, {290, 86}, 3},
      {5, {0, 0}, {405, 86}, 4},  {5, {0, 0}, {515, 86}, 5},
      // Tabs 1 and 2 overlap near the bottom: the later one wins.
      {5, {0, 0}, {118, 92}, 2},
      // The slanted right edge: right of tab 1's top corner and left of tab 2, no tab.
      {5, {0, 0}, {110, 78}, 0},
      // Above, below and right of the strip.
      {5, {0, 0}, {60, 75}, 0},   {5, {0, 0}, {60, 96}, 0},  {5, {0, 0}, {600, 86}, 0},
      // Only as many tabs as pages take part, and none without pages.
      {3, {0, 0}, {405, 86}, 0},  {3, {0, 0}, {290, 86}, 3}, {0, {0, 0}, {60, 86}, 0},
      {11, {0, 0}, {515, 86}, 5},
      // Scrolled, the outlines move with the strip.
      {5, {0, 20}, {60, 66}, 1},  {5, {0, 20}, {60, 86}, 0}, {5, {10, 0}, {575, 92}, 0},
      {5, {0, 0}, {575, 92}, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TabAt(c.pages, c.scroll, c.point), c.tab)
        << c.pages << " pages, scroll " << c.scroll.x << "," << c.scroll.y << " at " << c.point.x << "," << c.point.y;
}

TEST(TabStrip, ThePictureAndActiveCaptionOfEachCountAndTab) {
  struct Case {
    int pages, first, selected;
    UINT bitmap;
    int active;
  };
  const Case cases[] = {
      {0, 0, 1, 5123, -1}, {1, 0, 1, 5126, 0}, {1, 0, 4, 5126, 0},  {2, 0, 1, 5127, 0},  {2, 0, 2, 5128, 1},
      {2, 0, 3, 0, -1},    {3, 0, 3, 5131, 2}, {4, 0, 1, 5132, 0},  {4, 0, 4, 5135, 3},  {4, 0, 0, 0, -1},
      {5, 0, 1, 5030, 0},  {6, 1, 2, 5077, 1}, {6, 1, 3, 5080, 2},  {6, 0, 4, 5082, 3},  {11, 6, 5, 5084, 4},
      {6, 1, 0, 5086, -1}, {6, 0, 6, 5086, -1}, {11, 7, 1, 0, -1},  {6, -1, 1, 0, -1},
  };
  for (const Case& c : cases) {
    const TabStripLook look = StripLook(c.pages, c.first, c.selected);
    EXPECT_EQ(look.bitmap, c.bitmap) << c.pages << " " << c.first << " " << c.selected;
    EXPECT_EQ(look.active, c.active) << c.pages << " " << c.first << " " << c.selected;
  }
}

class Tabs : public PanelFixture {
 protected:
  // The panel over a parameter set that offers exactly the given pages.
  CProcDialog* OpenWithPages(const std::vector<int>& pages) {
    CProcDialog* panel = OpenPanel();
    if (!panel) return nullptr;
    CKadelRulPrmSet& set = document->Params();
    CKadelRulPrmVelo& ve = set.velocity;
    for (int32_t* off : {&ve.stressOffered, &ve.harmonyOffered, &ve.creDimOffered, &ve.creDim2Offered,
                         &ve.creAreaOffered, &set.groove.m_bSwingOffered, &set.groove.m_bGrooveOffered,
                         &set.vibrato.m_bVibOffered})
      *off = 0;
    set.stroke.m_RefStrokeSw = set.stroke.m_RefMuteSw = set.stroke.m_RefThinSw = 0;
    for (auto& w : set.choking.flagWords) w = 0;
    for (int page : pages) {
      switch (page) {
        case kPageGroove: set.groove.m_bGrooveOffered = 1; break;
        case kPageVibrato: set.vibrato.m_bVibOffered = 1; break;
        case kPageHarmony: ve.harmonyOffered = 1; break;
        case kPageCresc: ve.creDimOffered = 1; break;
        case kPageChoking: set.choking.flagWords[CKadelRulPrmChoking::kChokingPageActive] = 1; break;
        case kPageChokingJump: set.choking.flagWords[CKadelRulPrmChoking::kJumpPageActive] = 1; break;
        case kPageChokingLong: set.choking.flagWords[CKadelRulPrmChoking::kLongPageActive] = 1; break;
        case kPageSlide: set.choking.flagWords[CKadelRulPrmChoking::kSlidePageActive] = 1; break;
        case kPageStroke: set.stroke.m_RefStrokeSw = 1; break;
        case kPageStrokeMute: set.stroke.m_RefMuteSw = 1; break;
        case kPageStrokeThinOut: set.stroke.m_RefThinSw = 1; break;
        default: break;
      }
    }
    panel->RefreshAfterLoad();
    return panel;
  }

  // The captions' texts, "-" for a hidden one, and the active caption (0 to 4, -1 for none).
  static std::vector<std::string> Captions(CProcDialog* panel) {
    std::vector<std::string> texts;
    for (int i = 0; i < 5; ++i) {
      CKadelCaptionLabel* c = panel->GetTabCaption(i);
      texts.push_back(c && Shown(*c) ? TextOf(*c) : "-");
    }
    return texts;
  }
  static int Active(CProcDialog* panel) {
    for (int i = 0; i < 5; ++i)
      if (panel->GetTabCaption(i)->IsSelected()) return i;
    return -1;
  }
  static void Click(CProcDialog* panel, CPoint down, CPoint up) {
    panel->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
    panel->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
  }
  static void Command(CProcDialog* panel, UINT id) { panel->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  static bool Enabled(CWnd* w) { return w && w->IsWindowEnabled(); }
};

TEST_F(Tabs, OnePageOrNoneShowTheirOwnStripAndPicture) {
  CProcDialog* panel = OpenWithPages({kPageVibrato});
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetStripPicture(), 5126u);
  EXPECT_EQ(Captions(panel), (std::vector<std::string>{Text(32792), "-", "-", "-", "-"}));
  EXPECT_EQ(Text(32792), zep::Utf8ToAnsi("ﾋﾞﾌﾞﾗｰﾄ", 932));
  EXPECT_EQ(Active(panel), 0);
  EXPECT_EQ(panel->GetPagePicture(), 5105u);
  EXPECT_EQ(panel->GetHeaderPicture(), 5029u);
  EXPECT_TRUE(panel->IsControlShown(2110));
  EXPECT_FALSE(Enabled(panel->GetTabButton(false)));
  EXPECT_FALSE(Enabled(panel->GetTabButton(true)));
  // Without pages: the empty strip and page, no caption, and a click changes nothing.
  panel = OpenWithPages({});
  EXPECT_EQ(panel->GetStripPicture(), 5123u);
  EXPECT_EQ(panel->GetPagePicture(), 5138u);
  EXPECT_EQ(Captions(panel), (std::vector<std::string>(5, "-")));
  Click(panel, {60, 86}, {60, 86});
  EXPECT_EQ(panel->IsTabPressed(), 0);
  EXPECT_EQ(panel->GetShownPage(), 0);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
}

TEST_F(Tabs, SixPagesScrollByOneAndKeepTheSelectedPage) {
  CProcDialog* panel = OpenWithPages({kPageGroove, kPageVibrato, kPageCresc, kPageChoking, kPageSlide, kPageStroke});
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->GetPageCount(), 6);
  EXPECT_EQ(Captions(panel), (std::vector<std::string>{Text(32791), Text(32792), Text(32794), Text(32795), Text(32798)}));
  EXPECT_EQ(panel->GetStripPicture(), 5030u);
  EXPECT_FALSE(Enabled(panel->GetTabButton(false)));
  EXPECT_TRUE(Enabled(panel->GetTabButton(true)));
  // The fifth tab: the slide page with its picture.
  Click(panel, {515, 86}, {515, 86});
  EXPECT_EQ(panel->GetSelTab(), 5);
  EXPECT_EQ(panel->GetShownPage(), 5);
  EXPECT_EQ(panel->GetPagePicture(), 5110u);
  EXPECT_EQ(panel->GetStripPicture(), 5084u);
  EXPECT_TRUE(panel->IsControlShown(2400));
  // One step right: pages 2 to 6, the selected caption one place left, the right button off.
  Command(panel, kTabRightButton);
  EXPECT_EQ(panel->GetFirstTab(), 1);
  EXPECT_EQ(panel->GetSelTab(), 4);
  EXPECT_EQ(Captions(panel), (std::vector<std::string>{Text(32792), Text(32794), Text(32795), Text(32798), Text(32799)}));
  EXPECT_EQ(Active(panel), 3);
  EXPECT_EQ(panel->GetStripPicture(), 5082u);
  EXPECT_EQ(panel->GetShownPage(), 5);
  EXPECT_FALSE(Enabled(panel->GetTabButton(true)));
  EXPECT_TRUE(Enabled(panel->GetTabButton(false)));
  // Again right changes nothing; the first tab now selects the second page.
  Command(panel, kTabRightButton);
  EXPECT_EQ(panel->GetFirstTab(), 1);
  Click(panel, {60, 86}, {60, 86});
  EXPECT_EQ(panel->GetSelPage(), 2);
  EXPECT_EQ(panel->GetPagePicture(), 5105u);
  // Its caption scrolled out on the right: none is active, the page stays.
  Command(panel, kTabLeftButton);
  EXPECT_EQ(panel->GetFirstTab(), 0);
  EXPECT_EQ(panel->GetSelTab(), 2);
  Command(panel, kTabRightButton);
  Command(panel, kTabRightButton);
  Command(panel, kTabLeftButton);
  Command(panel, kTabLeftButton);
  EXPECT_EQ(panel->GetFirstTab(), 0);
  EXPECT_FALSE(Enabled(panel->GetTabButton(false)));
  EXPECT_TRUE(Enabled(panel->GetTabButton(true)));
  panel->ShowTabStrip(1, 0);
  EXPECT_EQ(panel->GetStripPicture(), 5086u);
  EXPECT_EQ(Active(panel), -1);
  EXPECT_EQ(panel->GetShownPage(), 2);
}

TEST_F(Tabs, ThePressedTabShowsItsCursorAndTheReleaseSelects) {
  CProcDialog* panel = OpenWithPages({kPageGroove, kPageVibrato, kPageHarmony, kPageChokingJump, kPageChokingLong});
  ASSERT_NE(panel, nullptr);
  const HCURSOR pressed = AfxGetApp()->LoadCursor(5051), pressable = AfxGetApp()->LoadCursor(5052);
  ASSERT_NE(pressed, nullptr);
  ASSERT_NE(pressable, nullptr);
  // Pressed on tab 2, released on tab 3: tab 3.
  panel->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(175, 86));
  EXPECT_EQ(panel->IsTabPressed(), 1);
  EXPECT_EQ(::GetCursor(), pressed);
  panel->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(290, 86));
  EXPECT_EQ(panel->IsTabPressed(), 0);
  EXPECT_EQ(::GetCursor(), pressable);
  EXPECT_EQ(panel->GetSelTab(), 3);
  EXPECT_EQ(panel->GetShownPage(), 3);
  EXPECT_EQ(panel->GetPagePicture(), 5106u);
  // Over a tab without a press: the open hand.
  ::SetCursor(pressed);
  panel->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(60, 86));
  EXPECT_EQ(::GetCursor(), pressable);
  // A press off the tabs presses none; the overlap of tabs 1 and 2 selects tab 2.
  panel->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 200));
  EXPECT_EQ(panel->IsTabPressed(), 0);
  Click(panel, {118, 92}, {118, 92});
  EXPECT_EQ(panel->GetSelTab(), 2);
  // Choking Jump and Choking Long show one picture.
  Click(panel, {405, 86}, {405, 86});
  EXPECT_EQ(panel->GetPagePicture(), 5109u);
  EXPECT_TRUE(panel->IsControlShown(2300));
  Click(panel, {515, 86}, {515, 86});
  EXPECT_EQ(panel->GetPagePicture(), 5109u);
  EXPECT_TRUE(panel->IsControlShown(2350));
  EXPECT_FALSE(panel->IsControlShown(2300));
}

TEST_F(Tabs, ACaptionReportsItsEventsInThePanelsCoordinates) {
  CProcDialog* panel = OpenWithPages({kPageGroove, kPageVibrato, kPageHarmony});
  ASSERT_NE(panel, nullptr);
  CKadelCaptionLabel* third = panel->GetTabCaption(2);
  ASSERT_NE(third, nullptr);
  // (3, 4) on the third caption, which stands at (243, 80): (246, 84) on the panel, in tab 3.
  third->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
  UINT flags = 0;
  int x = 0, y = 0;
  third->GetMouse(&flags, &x, &y);
  EXPECT_EQ(flags, static_cast<UINT>(MK_LBUTTON));
  EXPECT_EQ(x, 246);
  EXPECT_EQ(y, 84);
  EXPECT_EQ(panel->IsTabPressed(), 1);
  third->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 4));
  EXPECT_EQ(panel->IsTabPressed(), 0);
  EXPECT_EQ(panel->GetSelTab(), 3);
  EXPECT_EQ(Active(panel), 2);
  EXPECT_EQ(panel->GetPagePicture(), 5106u);
}

TEST_F(Tabs, ThePagePicturesAndCaptionsAreTheInterfaceLanguages) {
  struct Case {
    LANGID lang;
    int width, height;
    std::string strokeThinOut;
  };
  // The Preferences button's picture has its word in each language too.
  std::vector<std::vector<uint32_t>> prefPictures;
  for (const Case& c : {Case{1041, 650, 294, "ｽﾄﾛｰｸ ｼﾝｱｳﾄ"}, Case{1033, 648, 293, "Stroke Thin Out"}}) {
    ClosePage();
    AfxSetUILanguage(c.lang);
    CProcDialog* panel = OpenWithPages({kPageStrokeThinOut});
    ASSERT_NE(panel, nullptr);
    CRect r;
    panel->GetPagePictureWindow().GetWindowRect(&r);
    EXPECT_EQ(r.Width(), c.width) << c.lang;
    EXPECT_EQ(r.Height(), c.height) << c.lang;
    EXPECT_EQ(Captions(panel)[0], zep::Utf8ToAnsi(c.strokeThinOut, c.lang == 1041 ? 932 : 1252)) << c.lang;
    auto* pref = dynamic_cast<CBitmapButton*>(panel->GetPreferenceButton());
    ASSERT_NE(pref, nullptr);
    BITMAP bm{};
    ASSERT_TRUE(pref->m_bitmap.GetBitmap(&bm)) << c.lang;
    EXPECT_EQ(bm.bmWidth, 81) << c.lang;
    EXPECT_EQ(bm.bmHeight, 19) << c.lang;
    std::vector<uint32_t> bits(static_cast<size_t>(bm.bmWidth) * static_cast<size_t>(bm.bmHeight));
    pref->m_bitmap.GetBitmapBits(static_cast<DWORD>(bits.size() * 4), bits.data());
    prefPictures.push_back(bits);
  }
  ASSERT_EQ(prefPictures.size(), 2u);
  EXPECT_NE(prefPictures[0], prefPictures[1]);
}

}  // namespace
