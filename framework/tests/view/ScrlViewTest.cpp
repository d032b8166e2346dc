// The scrolling editor view: bar positions for pane origins, scrolling by bar codes and by
// steps, the view messages (play position, band, time and x), bringing a time into view, the
// layout of its panes and the settings passed to the main pane.
#include <gtest/gtest.h>

#include <vector>

#include "framework/doc/PlugDoc.h"
#include "framework/tests/support/HostedDoc.h"
#include "framework/plugins/PlugPropPage.h"
#include "framework/ui/EditorBars.h"
#include "framework/view/ScrlPlugView.h"
#include "platform/afx/ui/App.h"

using zep::fwtest::FakeHost;

namespace {

// Runs the scrolling view with a main pane that records what reaches it and with two bars owned by
// the test view. Input goes in as bar codes, view messages or direct calls, and each test then
// compares the pane's origin, the bar positions and the recorded lists. One bar unit is 20 pixels
// across and 10 down, and a pixel stands for 8 ticks. The document has to know the view before the
// window is created, because the panes are built from that document during creation.
CWinApp theApp("ZepFrameworkScrlViewTest");

struct Band {
  int x, y, phase;
  // Needed for EXPECT_EQ on whole vectors of bands.
  bool operator==(const Band& o) const { return x == o.x && y == o.y && phase == o.phase; }
};

class TestPane : public CEditorPane {
 public:
  using CEditorPane::CEditorPane;
  std::vector<Band> bands;
  std::vector<int> plays;
  std::vector<std::pair<POSITION, POSITION>> selected;
  void TrackTimeRange(int x, int y, int phase) override { bands.push_back({x, y, phase}); }
  // Records and then passes the call on, so the pane really moves; the bar check after a play
  // position message depends on that.
  void SetPlayPosition(int ticks) override {
    plays.push_back(ticks);
    CEditorPane::SetPlayPosition(ticks);
  }
  void PaneSelectBlock(POSITION track, POSITION block) override { selected.emplace_back(track, block); }
};

class TestView : public CScrlPlugView {
 public:
  CHorzScrlBar across;
  CVertScrlBar down;
  // The method is const but has to hand out bars that can be changed, hence the casts. Any value
  // other than SB_HORZ gets the vertical bar.
  CScrollBar* GetScrollBarCtrl(int bar) const override {
    if (bar == SB_HORZ) return const_cast<CHorzScrlBar*>(&across);
    return const_cast<CVertScrlBar*>(&down);
  }
  // Both pane pointers are set before the base class runs, so it finds the panes in place.
  BOOL CreatePanes() override {
    m_pLeftPane = new CRollWnd;
    m_pLeftPane->CreatePane(this, 0, 0, 60, 100, WS_CHILD | WS_VISIBLE);
    // GetDocument gives a result here because AddView was called before Create.
    auto* pane = new TestPane(dynamic_cast<CPlugSysDoc*>(GetDocument()));
    m_pMainPane = pane;
    pane->m_grid = 0x8000;
    pane->CreatePane(this, 60, 0, 100, 100, WS_CHILD | WS_VISIBLE);
    return CScrlPlugView::CreatePanes();
  }
  TestPane* Pane() { return static_cast<TestPane*>(m_pMainPane); }
};

class ScrlView : public ::testing::Test, protected zep::fwtest::HostedDoc {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Open(new CPlugDoc));
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    view = new TestView;
    doc->AddView(view);
    // 160 x 100: the main pane is 100 wide right of the 60-pixel left pane.
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 160, 100), &frame, 0xE900, nullptr));
  }
  void TearDown() override {
    // Destroying the window also ends the view object, as MFC views delete themselves, so the
    // pointer is not used or deleted afterwards. It goes before its parent frame and the document.
    view->DestroyWindow();
    frame.DestroyWindow();
    Close();
  }
  CPoint Origin() { return view->m_pMainPane->GetScrollOrigin(); }
  CWnd frame;
  TestView* view = nullptr;
};

TEST(ScrlViewBars, PositionStandsForTheOrigin) {
  const struct {
    int origin, position;
  } rows[] = {{0, 0}, {1, 1}, {19, 1}, {20, 2}, {40, 3}, {59, 3}};
  // The position is 0 at the origin 0 and origin / 20 + 1 beyond it: 19 gives 1, 20 gives 2, 59
  // gives 2 + 1 = 3. A bar at 0 therefore means that nothing is hidden on the left, even by one
  // pixel.
  for (const auto& r : rows) EXPECT_EQ(CScrlPlugView::BarPosition(r.origin, 20), r.position) << r.origin;
}

TEST_F(ScrlView, LaysThePanesOut) {
  CRect r;
  view->m_pMainPane->GetWindowRect(&r);
  view->ScreenToClient(&r);
  EXPECT_EQ(r, CRect(60, 0, 160, 100));
  view->m_pLeftPane->GetWindowRect(&r);
  view->ScreenToClient(&r);
  EXPECT_EQ(r, CRect(0, 0, 60, 100));
}

TEST_F(ScrlView, BarCodesScrollThePanesInUnits) {
  const struct {
    UINT code;
    // Bar and pane keep their own values, so every row sets both. A bar code moves the bar by
    // units and the pane by the matching pixels; the bar is not derived from the origin, which is
    // why one line right gives bar 1 at origin 20, where BarPosition would give 2.
    int barBefore, originBefore;
    int barAfter, originAfter;
  } rows[] = {
      {SB_LINERIGHT, 0, 0, 1, 20},
      {SB_LINELEFT, 1, 20, 0, 0},
      {SB_LINELEFT, 0, 0, 0, 0},      // nothing left of 0
      {SB_PAGELEFT, 2, 40, 0, 0},     // a page of 160 / 20 = 8 units; the pane stops at 0
      {SB_PAGERIGHT, 0, 0, 8, 160},
      {SB_THUMBTRACK, 3, 0, 3, 60},   // to the bar's position
  };
  for (const auto& r : rows) {
    view->across.SetPos(r.barBefore, FALSE);
    view->m_pMainPane->SetScrollOrigin(r.originBefore, 0);
    view->OnScrlBarHScroll(r.code, 0);
    EXPECT_EQ(view->across.GetPos(), r.barAfter) << r.code;
    EXPECT_EQ(Origin().x, r.originAfter) << r.code;
  }
  view->OnScrlBarVScroll(SB_LINEDOWN, 0);
  // A vertical unit is 10 pixels, half a horizontal one.
  EXPECT_EQ(Origin().y, 10);
  EXPECT_EQ(view->m_pLeftPane->GetScrollOrigin().y, 10) << "the left pane scrolls down with it";
  EXPECT_EQ(view->down.GetPos(), 1);
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(Origin().y, 0) << "the wheel towards the user scrolls up";
}

TEST_F(ScrlView, StepsFromTheSections) {
  // The bits are 1 left, 2 right, 4 up and 8 down, and may be combined across the axes.
  view->SendMessage(WM_VIEW_SYNCSCROLL, 0, 2 | 8);
  EXPECT_EQ(Origin(), CPoint(20, 10));
  // Here the bar is set from the origin, 20 / 20 + 1 = 2, unlike the single step a bar code makes.
  // Down works the same way with 10 / 10 + 1 = 2.
  EXPECT_EQ(view->across.GetPos(), 2);
  EXPECT_EQ(view->down.GetPos(), 2);
  view->SendMessage(WM_VIEW_SYNCSCROLL, 0, 1 | 4);
  EXPECT_EQ(Origin(), CPoint(0, 0));
  EXPECT_EQ(view->across.GetPos(), 0);
}

TEST_F(ScrlView, ViewMessages) {
  // The low word is x and the high word y; 0xFFFF has to come out as -1, not as 65535.
  view->SendMessage(WM_VIEW_INVALIDATERANGE, 0, static_cast<LPARAM>(MAKELONG(5, 0xFFFF)));
  view->SendMessage(WM_VIEW_INVALIDATERANGE, 0x102, static_cast<LPARAM>(MAKELONG(7, 3)));
  EXPECT_EQ(view->Pane()->bands, (std::vector<Band>{{5, -1, 0}, {7, 3, 2}})) << "signed words, the phase's low byte";
  int out = -1;
  EXPECT_EQ(view->SendMessage(WM_VIEW_TIMETOX, 960, reinterpret_cast<LPARAM>(&out)), 1);
  // 960 ticks at 8 ticks a pixel are 120 pixels, and 10 pixels the other way are 80 ticks. The
  // origin is still 0 here, so it adds nothing.
  EXPECT_EQ(out, 120);
  EXPECT_EQ(view->SendMessage(WM_VIEW_XTOTIME, 10, reinterpret_cast<LPARAM>(&out)), 1);
  EXPECT_EQ(out, 80);
  EXPECT_EQ(view->SendMessage(WM_VIEW_TIMETOX, 960, 0), 0) << "no pointer, no answer";
  EXPECT_EQ(view->SendMessage(WM_VIEW_PLAYPOSITION, 0, 8 * 500), 1);
  EXPECT_EQ(view->Pane()->plays, std::vector<int>{4000});
  EXPECT_EQ(view->across.GetPos(), CScrlPlugView::BarPosition(Origin().x, 20)) << "the bar follows the pane";
}

TEST_F(ScrlView, ScrollToTime) {
  // The pane shows ticks 0 to 800 (100 pixels of 8 ticks); the last 10 pixels do not count.
  EXPECT_FALSE(view->ScrollToTime(700));
  // Tick 760 is pixel 95, inside the last 10 that do not count, so the pane scrolls until the time
  // stands 30 pixels from its left edge: 95 - 30 = 65.
  EXPECT_TRUE(view->ScrollToTime(8 * 95));
  EXPECT_EQ(Origin().x, 95 - 30);
  EXPECT_EQ(view->across.GetPos(), CScrlPlugView::BarPosition(65, 20));
  // Tick 160 is pixel 20, now left of the origin 65. Keeping 30 pixels before it would need -10,
  // so the origin ends at 0.
  EXPECT_TRUE(view->ScrollToTime(8 * 20)) << "left of the view";
  EXPECT_EQ(Origin().x, 0) << "x 30 or less scrolls to 0";
}

TEST_F(ScrlView, SettingsReachTheMainPane) {
  view->SetPaneGrid(2);
  EXPECT_EQ(view->m_pMainPane->m_grid, 2);
  view->SetPlayScroll(TRUE);
  EXPECT_TRUE(view->m_pMainPane->m_playScroll);
  EXPECT_EQ(view->SetScrollOff(1), 0) << "no section view to tell";
  EXPECT_EQ(view->GetPaneFlag(), 1);
  EXPECT_FALSE(view->QueryPane(0)) << "no tools";

  auto& track = host->AddTrack("t");
  auto& block = host->AddBlock(track, 0, 3840);
  EXPECT_EQ(view->SetCurrentBlock(FakeHost::Handle(&track), FakeHost::Handle(&block)), 0);
  EXPECT_EQ(view->Pane()->selected.size(), 1u);
  EXPECT_FALSE(view->HasSelection());
  // The selection is changed in the host alone, without a word to the view, so HasSelection has to
  // look at the events afresh at each call.
  host->AddEvent(block, 0).selected = true;
  EXPECT_TRUE(view->HasSelection());
  EXPECT_EQ(host->openBrackets, 0);
}

}  // namespace

// The frame's channel box picks the channel only while the current block lies on a MIDI track
// that keeps its events' own channels.
TEST(ScrlViewChannelBox, IsOpenOnlyForAMidiTrackWithoutItsOwnChannel) {
  zep::fwtest::HostedDoc hosted;
  ASSERT_TRUE(hosted.Open(new CPlugDoc));
  CPlugPropPage frame;
  ASSERT_TRUE(frame.Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300)));
  CToolTipToolBar bar;
  ASSERT_TRUE(bar.Create(&frame));
  ASSERT_TRUE(bar.CreateChannelCombo(300, nullptr));
  // The view looks for the channel box through its parent frame's tool bar, so this has to be set
  // before a block is chosen.
  frame.m_pMainToolBar = &bar;
  auto* view = new TestView;
  hosted.doc->AddView(view);
  ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 160, 100), &frame, 0xE900, nullptr));

  const struct {
    DWORD type, channel;
    bool open;
  } rows[] = {
      {2, 0xFFFFFFFF, true},   // MIDI, the events' own channels
      {2, 3, false},           // MIDI on channel 4
      {4, 0xFFFFFFFF, false},  // audio
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.type << " " << r.channel);
    auto& track = hosted.host->AddTrack("t");
    track.type = r.type;
    track.channel = r.channel;
    auto& block = hosted.host->AddBlock(track, 0, 3840);
    // The box starts in the opposite state, so a call that leaves it alone fails the row.
    bar.m_channels.EnableWindow(!r.open);
    // The track's channel comes back as the result; as an int, 0xFFFFFFFF is -1.
    EXPECT_EQ(view->SetCurrentBlock(FakeHost::Handle(&track), FakeHost::Handle(&block)), static_cast<int>(r.channel));
    EXPECT_EQ(bar.m_channels.IsWindowEnabled() != FALSE, r.open);
  }
  // Enabled first, so that the disabled state below must come from choosing no block.
  bar.m_channels.EnableWindow(TRUE);
  view->SetCurrentBlock(nullptr, nullptr);
  EXPECT_FALSE(bar.m_channels.IsWindowEnabled()) << "no track read";

  view->DestroyWindow();
  bar.DestroyWindow();
  frame.DestroyWindow();
  hosted.Close();
}
