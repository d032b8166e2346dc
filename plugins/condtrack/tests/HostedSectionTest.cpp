// The section on the framework's fake host behind a section site of the test's own: a write
// the song refuses keeps the page dirty and open, the grid of an editor that places two
// measures at one x or cannot place a time at all, and one deferred pass per burst of notices;
// the ruler's clicks (none while the song cannot be edited) and its pointer inside and outside
// the shown span; a selected label drawn over the unselected one it covers, and hit first; a
// lane's one-line play line and the ruler's pointer moved as a fresh paint would draw them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/doc/ViewHints.h"
#include "plugins/condtrack/CondTrackLanes.h"
#include "plugins/condtrack/CondTrackPage.h"
#include "plugins/condtrack/CondTrackView.h"
#include "plugins/condtrack/EditPages.h"
#include "framework/tests/support/DropOnWindow.h"
#include "framework/tests/support/EventlessTransferData.h"
#include "framework/tests/support/SectionOnSite.h"
#include "framework/tests/support/SiteHost.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/MessageLoop.h"
#include "platform/afx/ui/WindowImage.h"
#include "framework/doc/PlugApp.h"

namespace condtrack::test {
namespace {

using zep::fwtest::SiteHost;

class HostedSectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& t = host->AddTrack("conductor");
    block = &host->AddBlock(t, 0, 3840 * 16);
    ASSERT_TRUE(hosted.Open(&site, CRect(0, 0, 1000, 300), RECT{0, 0, 1000, kRulerHeight}));
    view = page->m_view;
    ASSERT_NE(view, nullptr);
  }
  void TearDown() override {
    if (editPage) {
      editPage->Deactivate();
      editPage->SetObjects(0, nullptr);
      editPage->Release();
    }
    hosted.Close();
    host->Release();
  }

  // The shown lane of an id (not the ruler), or none.
  CCondTrackLane* Lane(int id) const {
    for (CLaneRollWnd* l : view->m_panes)
      if (static_cast<int>(l->GetDlgCtrlID()) == id && !dynamic_cast<CPositionRuler*>(l)) return static_cast<CCondTrackLane*>(l);
    return nullptr;
  }
  CPositionRuler* Ruler() const {
    for (CLaneRollWnd* l : view->m_panes)
      if (auto* r = dynamic_cast<CPositionRuler*>(l)) return r;
    return nullptr;
  }

  zep::fwtest::FakeHost* host = zep::fwtest::NewFakeHost();
  SiteHost site{host};
  zep::fwtest::SectionOnSite<CCondTrackDoc, CCondTrackPropPage> hosted;
  CCondTrackDoc* doc = hosted.doc;
  CCondTrackPropPage* page = hosted.page;
  IPropertyPage*& pageFace = hosted.face;
  IPropertyPage* editPage = nullptr;
  zep::fwtest::FakeBlock* block = nullptr;
  CWnd& parent = hosted.parent;
  CCondTrackView* view = nullptr;
};

TEST_F(HostedSectionTest, ARefusedWriteFailsTheApplyAndKeepsThePageDirty) {
  ASSERT_EQ(CreateThroughIdentity<CTempoPropPage>(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&editPage)), S_OK);
  IUnknown* object = doc->GetIdentity();
  ASSERT_EQ(editPage->SetObjects(1, &object), S_OK);
  const RECT r{0, 0, 400, 200};
  ASSERT_EQ(editPage->Activate(parent.GetSafeHwnd(), &r, TRUE), S_OK);
  host->failInsert = true;
  EXPECT_EQ(editPage->Apply(), E_FAIL);
  EXPECT_EQ(editPage->IsPageDirty(), S_OK);
  EXPECT_TRUE(block->events.empty());
  host->failInsert = false;
  EXPECT_EQ(editPage->Apply(), S_OK);
  EXPECT_EQ(editPage->IsPageDirty(), S_FALSE);
  ASSERT_EQ(block->events.size(), 1u);
  EXPECT_EQ(block->events.front().kind, MPEVENT_META);
}

TEST_F(HostedSectionTest, TheGridOfAnEditorThatPlacesOrFailsTimes) {
  view->MoveWindow(0, 0, 1000, kRulerHeight, TRUE);
  // Measure 2 (ticks 3840 to 7679) squeezed to no width: its line, no beats of its own.
  site.timeToX = [](int t) { return t < 3840 ? t / 8 : t < 7680 ? 480 : (t - 3840) / 8; };
  view->BuildGrid();
  ASSERT_GE(view->m_measureLines.size(), 3u);
  EXPECT_EQ(view->m_measureLines[1].x, 480);
  EXPECT_EQ(view->m_measureLines[2].x, 480);
  for (const GridLine& beat : view->m_beatLines) EXPECT_NE(beat.measure, 2) << beat.x;
  EXPECT_EQ(view->m_beatLines.front().x, 0);
  EXPECT_EQ(view->m_beatLines[1].x, 120);
  // An editor that cannot place a time ends the grid instead of running on.
  site.timeToX = [](int t) { return t < 3840 * 3 ? t / 8 : -1; };
  view->BuildGrid();
  EXPECT_EQ(view->m_measureLines.size(), 3u);
  site.timeToX = [](int) { return -1; };
  view->BuildGrid();
  EXPECT_TRUE(view->m_measureLines.empty());
  // One that places every time from measure 2 on at one x ends it too, past a run of lines there.
  site.timeToX = [](int t) { return t < 3840 ? t / 8 : 480; };
  view->BuildGrid();
  ASSERT_GT(view->m_measureLines.size(), 2u);
  EXPECT_LT(view->m_measureLines.size(), 1000u);
  EXPECT_EQ(view->m_measureLines.back().x, 480);
  // A scroll to the left widens the grid on the left by the scroll.
  site.timeToX = [](int t) { return t / 8; };
  view->SetScrollOrigin(960);
  view->ScrollBy(-480, 0);
  EXPECT_EQ(view->m_originX, 480);
  EXPECT_EQ(view->m_measureLines.front().x, 0 - 480);
}

TEST_F(HostedSectionTest, ABurstOfNoticesPostsOneDeferredPass) {
  int height = 0;
  ASSERT_EQ(view->ShowLane(kLaneTempo), kLaneHeight);
  (void)height;
  CCondTrackLane* tempo = Lane(kLaneTempo);
  ASSERT_NE(tempo, nullptr);
  MSG drain{};
  while (::PeekMessage(&drain, view->GetSafeHwnd(), WM_SECTION_QUEUE, WM_SECTION_QUEUE, PM_REMOVE)) {}
  const POSITION track = tempo->m_track1, blk = tempo->m_block1;
  for (int i = 0; i < 3; ++i) {
    auto& e = host->AddEvent(*block, 960 * i, MPEVENT_META);
    e.data = {0x51, 0x07, 0xA1, 0x20};
    tagMPNOTIFY n{};
    n.kind = MPNOTIFY_EDIT;
    n.code = 0x20000;
    n.level = 3;
    n.second = {track, blk, zep::fwtest::FakeHost::Handle(&e)};
    CMPmsg hint(n);
    view->OnUpdate(nullptr, 0, &hint);
  }
  int posted = 0;
  MSG msg{};
  while (::PeekMessage(&msg, view->GetSafeHwnd(), WM_SECTION_QUEUE, WM_SECTION_QUEUE, PM_REMOVE)) ++posted;
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(tempo->GetItemCount(), 0);
  view->ProcessQueue();
  EXPECT_EQ(tempo->GetItemCount(), 3);
  // A notice that is no view hint does nothing.
  const MPOBJECTID none{};
  CNotifyObj other(1, &none, 0);
  view->OnUpdate(nullptr, 0, &other);
  EXPECT_FALSE(view->m_updatePosted);
}

}  // namespace
}  // namespace condtrack::test

namespace condtrack::test {
namespace {

// A host need not list the conductor track first: a lane dragging from its own block, here
// the second track's, hands over and moves that block's marker.
TEST_F(HostedSectionTest, AMarkerDraggedFromTheLanesOwnBlockMovesThere) {
  ASSERT_EQ(view->ShowLane(kLaneMarker), kLaneHeight);
  CCondTrackLane* markers = Lane(kLaneMarker);
  ASSERT_NE(markers, nullptr);
  auto& track = host->AddTrack("song's conductor");
  auto& own = host->AddBlock(track, 0, 3840 * 16);
  auto& verse = host->AddEvent(own, 1920, MPEVENT_META);
  verse.data = {0x06, 'V', 'e', 'r', 's', 'e'};
  verse.selected = true;
  markers->SetSourceBlock(zep::fwtest::FakeHost::Handle(&track), zep::fwtest::FakeHost::Handle(&own));

  std::unique_ptr<COleDataSource> source(markers->CreateDragSource(nullptr));
  ASSERT_NE(source, nullptr);
  COleDataObject data;
  data.Attach(source->GetDataObject(), FALSE);
  EXPECT_TRUE(markers->PasteAt(&data, DROPEFFECT_MOVE, 3840));
  data.Release();
  std::vector<int64_t> times;
  for (const auto& e : own.events)
    if (e.alive) times.push_back(e.time);
  EXPECT_EQ(times, std::vector<int64_t>{3840});
  for (const auto& e : block->events) EXPECT_FALSE(e.alive) << "an event landed in the first track's block";
}

}  // namespace
}  // namespace condtrack::test

namespace condtrack::test {
namespace {

// A click on the ruler clears the song's event selection and locates the song to the grid time
// under it; a double click asks the host for the conductor list's window.
TEST_F(HostedSectionTest, TheRulerLocatesOnAClickAndOpensTheConductorListOnADoubleClick) {
  CPositionRuler* ruler = Ruler();
  ASSERT_NE(ruler, nullptr);
  ASSERT_NE(ruler->GetSafeHwnd(), nullptr);
  auto& tempo = host->AddEvent(*block, 0, MPEVENT_META);
  tempo.data = {0x51, 0x07, 0xA1, 0x20};
  tempo.selected = true;
  // 8 ticks a pixel: x 961 is 7688, on the grid 7680 (the start of measure 3).
  const int x = 961, y = 5;
  POINT at{x, y};
  ::ClientToScreen(ruler->GetSafeHwnd(), &at);
  ::SetCursorPos(at.x, at.y);
  ::PostMessage(ruler->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  host->setData.clear();
  ::SendMessage(ruler->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  std::vector<int64_t> located;
  for (const auto& [key, bytes] : host->setData)
    if (key == MPDATA_POSITION && bytes.size() >= sizeof(int64_t)) {
      int64_t time = 0;
      std::memcpy(&time, bytes.data(), sizeof time);
      located.push_back(time);
    }
  EXPECT_EQ(located, std::vector<int64_t>{7680});
  EXPECT_FALSE(block->events[0].selected);

  host->windowRequests.clear();
  ::SendMessage(ruler->GetSafeHwnd(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(x, y));
  AfxPumpPending();
  const std::vector<std::pair<std::string, DWORD>> opened{{"{725742D4-048C-4619-8791-E9A70B41B668}", 1}};
  EXPECT_EQ(host->windowRequests, opened);
}

// While the song cannot be edited (no edit opens) a click on the ruler neither clears the
// selection nor locates the song.
TEST_F(HostedSectionTest, ARulerClickWhileNoEditOpensNeitherDeselectsNorLocates) {
  CPositionRuler* ruler = Ruler();
  ASSERT_NE(ruler, nullptr);
  ASSERT_NE(ruler->GetSafeHwnd(), nullptr);
  auto& tempo = host->AddEvent(*block, 0, MPEVENT_META);
  tempo.data = {0x51, 0x07, 0xA1, 0x20};
  tempo.selected = true;
  host->failEdit = true;
  const int x = 961, y = 5;
  POINT at{x, y};
  ::ClientToScreen(ruler->GetSafeHwnd(), &at);
  ::SetCursorPos(at.x, at.y);
  // The release is queued first so that a click that went on to track the mouse still ends.
  ::PostMessage(ruler->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  host->setData.clear();
  host->log.clear();
  ::SendMessage(ruler->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  AfxPumpPending();
  for (const auto& [key, bytes] : host->setData) EXPECT_FALSE(key == MPDATA_POSITION) << "the song was located";
  EXPECT_TRUE(block->events[0].selected);
  EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "edit refused"), 1);
  EXPECT_EQ(host->openBrackets, 0);
}

}  // namespace
}  // namespace condtrack::test

namespace condtrack::test {
namespace {

// The editor's view settings reach every lane, only those the mask names; a null record is
// refused.
TEST_F(HostedSectionTest, ViewSettingsReachEveryLaneByTheirMaskBits) {
  ASSERT_EQ(view->ShowLane(kLaneTempo), kLaneHeight);
  ICondTrackSection* section = nullptr;
  ASSERT_EQ(pageFace->QueryInterface(IID_ICondTrackSection, reinterpret_cast<void**>(&section)), S_OK);
  EXPECT_EQ(section->SetViewSettings(nullptr), E_INVALIDARG);
  struct Lanes {
    WORD grid;
    BYTE follow, hold;
    bool operator==(const Lanes&) const = default;
  };
  auto lanes = [&] {
    std::vector<Lanes> out;
    for (CLaneRollWnd* l : view->m_panes) out.push_back({l->m_grid, static_cast<BYTE>(l->m_playScroll), static_cast<BYTE>(l->m_scrollOff)});
    return out;
  };
  SectionViewSettings start{5, 0, 0, 7};
  ASSERT_EQ(section->SetViewSettings(&start), S_OK);
  const struct {
    DWORD mask;
    Lanes after;
  } rows[] = {{0, {5, 0, 0}}, {kViewGrid, {12, 0, 0}}, {kViewPlayScroll, {12, 1, 0}}, {kViewScrollOff, {12, 1, 1}}};
  for (const auto& row : rows) {
    SectionViewSettings settings{12, 1, 1, row.mask};
    EXPECT_EQ(section->SetViewSettings(&settings), S_OK);
    const std::vector<Lanes> got = lanes();
    ASSERT_GE(got.size(), 3u);  // the ruler, the marker lane and the tempo lane
    for (const Lanes& l : got) EXPECT_TRUE(l == row.after) << "mask " << row.mask << ": " << l.grid << " " << int(l.follow) << " " << int(l.hold);
  }
  section->Release();
}

}  // namespace
}  // namespace condtrack::test

namespace condtrack::test {
namespace {

// A marker chosen from the menu locates the song to it; when the song already stands on it
// outside the marker lane's shown times, first to 0 (so that the song really moves).
TEST_F(HostedSectionTest, AChosenMarkerLocatesOnceOrFromZeroWhenTheSongStandsOnItOutOfView) {
  ASSERT_EQ(view->ShowLane(kLaneMarker), kLaneHeight);
  CCondTrackLane* markers = Lane(kLaneMarker);
  ASSERT_NE(markers, nullptr);
  // 1000 pixels at 8 ticks a pixel show 0 to 8000.
  for (int time : {3840, 16000}) host->AddEvent(*block, time, MPEVENT_META).data = {0x06, 'M'};
  markers->BuildItems();
  ASSERT_EQ(markers->GetItemCount(), 2);
  const struct {
    int marker;    // index in the menu
    int standing;  // the song position before
    std::vector<int64_t> located;
  } rows[] = {{0, 3840, {3840}}, {1, 16000, {0, 16000}}, {1, 0, {16000}}};
  for (const auto& row : rows) {
    host->songPosition = row.standing;
    host->setData.clear();
    view->SendMessage(WM_COMMAND, kCmdMarkerFirst + static_cast<UINT>(row.marker), 0);
    std::vector<int64_t> located;
    for (const auto& [key, bytes] : host->setData)
      if (key == MPDATA_POSITION && bytes.size() >= sizeof(int64_t)) {
        int64_t time = 0;
        std::memcpy(&time, bytes.data(), sizeof time);
        located.push_back(time);
      }
    EXPECT_EQ(located, row.located) << "marker " << row.marker << " from " << row.standing;
  }
}

}  // namespace
}  // namespace condtrack::test

namespace condtrack::test {
namespace {

// With hold on and follow off a play position inside the shown span moves the ruler's pointer by
// drawing it twice (erased where it was, drawn where it goes): back at the start the ruler is
// as it was painted.
TEST_F(HostedSectionTest, TheRulersPointerMovesWithoutARepaintAndLeavesNoTrace) {
  CPositionRuler* ruler = Ruler();
  ASSERT_NE(ruler, nullptr);
  view->SetFollow(0);
  view->SetHold(1);
  parent.ShowWindow(SW_SHOWNOACTIVATE);
  ruler->SetPlayPosition(0);
  ruler->UpdateWindow();
  AfxProcessEvents(50);
  const CWindowImage before = AfxGrabWindow(ruler->GetSafeHwnd());
  ASSERT_FALSE(before.IsNull());
  // 8 ticks a pixel: 800 is x 100; the pointer's line is the background XOR 0x4BB4FF.
  ruler->SetPlayPosition(800);
  EXPECT_FALSE(ruler->GetUpdateRect(nullptr)) << "the ruler was invalidated instead";
  AfxProcessEvents(50);
  const CWindowImage moved = AfxGrabWindow(ruler->GetSafeHwnd());
  ASSERT_FALSE(moved.IsNull());
  EXPECT_NE(moved.Pixel(100, 3), before.Pixel(100, 3)) << "no pointer drawn at the new position";
  ruler->SetPlayPosition(0);
  AfxProcessEvents(50);
  const CWindowImage back = AfxGrabWindow(ruler->GetSafeHwnd());
  ASSERT_FALSE(back.IsNull());
  EXPECT_EQ(back.pixels, before.pixels) << "the pointer left a trace";
}

// With hold on and follow off a play position past the shown span (scroll origin to origin +
// width + 7) repaints the whole ruler and scrolls nothing; back inside, the pointer moves again
// without a repaint.
TEST_F(HostedSectionTest, APositionOutsideTheShownSpanRepaintsTheRulerWithoutScrolling) {
  CPositionRuler* ruler = Ruler();
  ASSERT_NE(ruler, nullptr);
  view->SetFollow(0);
  view->SetHold(1);
  parent.ShowWindow(SW_SHOWNOACTIVATE);
  ruler->SetPlayPosition(0);
  ruler->UpdateWindow();
  AfxProcessEvents(50);
  CRect client;
  ruler->GetClientRect(&client);
  const int width = client.Width();
  ASSERT_GT(width, 100);
  // 8 ticks a pixel.
  const struct {
    int x;
    bool repainted;
  } rows[] = {{100, false}, {width + 7, false}, {width + 8, true}, {4 * width, true}, {200, false}};
  for (const auto& row : rows) {
    ruler->SetPlayPosition(row.x * 8);
    EXPECT_EQ(ruler->GetUpdateRect(nullptr) != FALSE, row.repainted) << "x " << row.x;
    if (row.repainted) {
      CRect dirty;
      ruler->GetUpdateRect(&dirty);
      EXPECT_EQ(dirty, client) << "x " << row.x << ": not the whole ruler";
    }
    EXPECT_EQ(ruler->m_playLineX, row.x);
    EXPECT_EQ(ruler->m_originX, 0) << "x " << row.x << ": the ruler scrolled";
    EXPECT_EQ(view->m_originX, 0) << "x " << row.x << ": the view scrolled";
    ruler->UpdateWindow();
    AfxProcessEvents(20);
  }
}

}  // namespace
}  // namespace condtrack::test

namespace condtrack::test {
namespace {

// A marker dropped a measure later: a move leaves it only there, a copy (Ctrl) adds it beside
// the first, each as one named step; when the song refuses the insert, a move keeps the marker
// where it was.
TEST_F(HostedSectionTest, AMarkerDropMovesOrCopiesInOneStepAndARefusedInsertLosesNothing) {
  ASSERT_EQ(view->ShowLane(kLaneMarker), kLaneHeight);
  CCondTrackLane* markers = Lane(kLaneMarker);
  ASSERT_NE(markers, nullptr);
  const struct {
    DROPEFFECT effect;
    bool refuse;
    std::vector<int64_t> times;
    const char* step;
  } rows[] = {{DROPEFFECT_MOVE, false, {3840}, "begin edit Move Event"},
              {DROPEFFECT_COPY, false, {1920, 3840}, "begin edit Copy"},
              {DROPEFFECT_MOVE, true, {1920}, "begin edit Move Event"}};
  for (const auto& row : rows) {
    block->events.clear();
    auto& verse = host->AddEvent(*block, 1920, MPEVENT_META);
    verse.data = {0x06, 'V', 'e', 'r', 's', 'e'};
    verse.selected = true;
    markers->BuildItems();
    std::unique_ptr<COleDataSource> source(markers->CreateDragSource(nullptr));
    ASSERT_NE(source, nullptr);
    COleDataObject data;
    data.Attach(source->GetDataObject(), FALSE);
    host->failInsert = row.refuse;
    host->log.clear();
    EXPECT_EQ(markers->PasteAt(&data, row.effect, 3840), !row.refuse) << row.step;
    host->failInsert = false;
    data.Release();
    std::vector<int64_t> times;
    for (const auto& e : block->events)
      if (e.alive) times.push_back(e.time);
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times, row.times) << row.step << (row.refuse ? ", refused" : "");
    EXPECT_EQ(std::count_if(host->log.begin(), host->log.end(), [](const std::string& l) { return l.rfind("begin edit", 0) == 0; }), 1)
        << row.step;
    EXPECT_NE(std::find(host->log.begin(), host->log.end(), row.step), host->log.end()) << row.step;
  }
}

}  // namespace
}  // namespace condtrack::test

namespace condtrack::test {
namespace {

// A lane's items stay in time order whatever order the block holds its events in, an item after
// those of its time: rows of equal times keep the block's order.
TEST_F(HostedSectionTest, LaneItemsStayInTimeOrderWithEqualTimesInTheBlocksOrder) {
  ASSERT_EQ(view->ShowLane(kLaneTempo), kLaneHeight);
  CCondTrackLane* tempo = Lane(kLaneTempo);
  ASSERT_NE(tempo, nullptr);
  const struct {
    std::vector<int> times;  // in the block's order
    std::vector<int> order;  // the block's indexes in the lane's order
  } rows[] = {{{0, 3840, 7680}, {0, 1, 2}},
              {{7680, 3840, 0}, {2, 1, 0}},
              {{3840, 0, 7680, 3840, 0}, {1, 4, 0, 3, 2}},
              {{960, 960, 960}, {0, 1, 2}}};
  for (const auto& row : rows) {
    block->events.clear();
    std::vector<POSITION> handles;
    for (int t : row.times) {
      auto& e = host->AddEvent(*block, t, MPEVENT_META);
      e.data = {0x51, 0x07, 0xA1, 0x20};
      handles.push_back(zep::fwtest::FakeHost::Handle(&e));
    }
    tempo->BuildItems();
    std::vector<int> got;
    for (const CLaneItem& item : tempo->m_items)
      got.push_back(static_cast<int>(std::find(handles.begin(), handles.end(), item.event) - handles.begin()));
    EXPECT_EQ(got, row.order) << "times " << ::testing::PrintToString(row.times);
  }
}

}  // namespace
}  // namespace condtrack::test

namespace condtrack::test {
namespace {

// Conductor events of the wrong kind or length: the tempo lane shows its default of 120.00, the
// time-signature and marker lanes show nothing.
TEST_F(HostedSectionTest, ShortOrForeignEventsGetTheDefaultTempoOrNoLabel) {
  for (int id : {kLaneTempo, kLaneTimeSig, kLaneMarker}) ASSERT_EQ(view->ShowLane(id), kLaneHeight);
  const struct {
    int lane;
    DWORD kind;
    std::vector<BYTE> data;
    const char* label;
  } rows[] = {
      {kLaneTempo, MPEVENT_META, {0x51, 0x07, 0xA1, 0x20}, "120.00"},
      {kLaneTempo, MPEVENT_META, {0x51, 0x0F, 0x42, 0x40}, "60.00"},
      {kLaneTempo, MPEVENT_META, {0x51}, "120.00"},
      {kLaneTempo, MPEVENT_META, {0x51, 0x00, 0x00, 0x00}, "120.00"},
      {kLaneTempo, MPEVENT_NOTE, {}, "120.00"},
      {kLaneTimeSig, MPEVENT_META, {0x58, 3, 2, 24, 8}, "3/4"},
      {kLaneTimeSig, MPEVENT_META, {0x58, 6, 0x23}, "6/8"},
      {kLaneTimeSig, MPEVENT_META, {0x58, 4}, ""},
      {kLaneTimeSig, MPEVENT_NOTE, {}, ""},
      {kLaneMarker, MPEVENT_META, {0x06, 'A', 'B'}, "AB"},
      {kLaneMarker, MPEVENT_META, {0x06}, ""},
      {kLaneMarker, MPEVENT_NOTE, {}, ""},
  };
  for (const auto& row : rows) {
    CCondTrackLane* lane = Lane(row.lane);
    ASSERT_NE(lane, nullptr);
    std::vector<BYTE> bytes = row.data;
    tagMPEVENT r{};
    r.kind = row.kind;
    if (row.kind == MPEVENT_META) {
      r.length = static_cast<DWORD>(bytes.size());
      r.data = bytes.data();
    } else {
      r.bytes[0] = 0x90;
      r.bytes[1] = 60;
    }
    EXPECT_EQ(std::string(static_cast<LPCTSTR>(lane->GetLabel(&r))), row.label) << "lane " << row.lane << ", " << ::testing::PrintToString(row.data);
  }
}

}  // namespace
}  // namespace condtrack::test

namespace condtrack::test {
namespace {

// A dropped storage that holds no conductor events (no transform storage, or one without its
// event stream) inserts nothing and, for a move, deletes nothing.
TEST_F(HostedSectionTest, AnUnreadableDropInsertsNothingAndKeepsTheDraggedMarker) {
  ASSERT_EQ(view->ShowLane(kLaneMarker), kLaneHeight);
  CCondTrackLane* markers = Lane(kLaneMarker);
  ASSERT_NE(markers, nullptr);
  for (bool withSubStorage : {false, true}) {
    block->events.clear();
    auto& verse = host->AddEvent(*block, 1920, MPEVENT_META);
    verse.data = {0x06, 'V'};
    verse.selected = true;
    markers->BuildItems();
    const CCondTrackTransform names(doc);
    zep::fwtest::EventlessTransferData data(withSubStorage ? names.GetName() : nullptr);
    ASSERT_TRUE(data.Made());
    host->inserts.clear();
    EXPECT_FALSE(markers->PasteAt(data.Data(), DROPEFFECT_MOVE, 3840)) << withSubStorage;
    EXPECT_TRUE(host->inserts.empty()) << withSubStorage;
    std::vector<int64_t> times;
    for (const auto& e : block->events)
      if (e.alive) times.push_back(e.time);
    EXPECT_EQ(times, std::vector<int64_t>{1920}) << withSubStorage;
  }
}

}  // namespace
}  // namespace condtrack::test

namespace condtrack::test {
namespace {

// A second conductor section on the same song, as another editor below the first shows it,
// with a site of its own (4 ticks a pixel); both show their marker lanes.
class TwoConductorSections : public HostedSectionTest {
 protected:
  void SetUp() override {
    HostedSectionTest::SetUp();
    if (HasFatalFailure()) return;
    otherSite.timeToX = [](int t) { return t / 4; };
    otherSite.xToTime = [](int x) { return x * 4; };
    ASSERT_TRUE(other.Open(&otherSite, CRect(0, 400, 1000, 700), RECT{0, 0, 1000, kRulerHeight}));
    ASSERT_NE(other.page->m_view, nullptr);
    ASSERT_EQ(view->ShowLane(kLaneMarker), kLaneHeight);
    ASSERT_EQ(other.page->m_view->ShowLane(kLaneMarker), kLaneHeight);
  }
  void TearDown() override {
    other.Close();
    HostedSectionTest::TearDown();
  }
  CCondTrackLane* OtherMarkers() const {
    for (CLaneRollWnd* l : other.page->m_view->m_panes)
      if (l->GetDlgCtrlID() == kLaneMarker && !dynamic_cast<CPositionRuler*>(l)) return static_cast<CCondTrackLane*>(l);
    return nullptr;
  }
  std::vector<std::pair<int64_t, std::string>> Markers() const {
    std::vector<std::pair<int64_t, std::string>> out;
    for (const auto& e : block->events)
      if (e.alive && e.kind == MPEVENT_META && !e.data.empty() && e.data[0] == 0x06)
        out.push_back({e.time, std::string(e.data.begin() + 1, e.data.end())});
    std::sort(out.begin(), out.end());
    return out;
  }

  SiteHost otherSite{host};
  zep::fwtest::SectionOnSite<CCondTrackDoc, CCondTrackPropPage> other;
};

// A marker dragged with the arrow out of one editor's marker lane and dropped on another
// editor's is copied to the grid time under the pointer there (that editor's own zoom), in one
// "Copy" step; the first stays. The same the other way round.
TEST_F(TwoConductorSections, AMarkerDraggedToAnotherEditorsLaneIsCopiedThere) {
  auto& verse = host->AddEvent(*block, 1920, MPEVENT_META);
  verse.data = {0x06, 'V', 'e', 'r', 's', 'e'};
  verse.selected = true;
  CCondTrackLane* mine = Lane(kLaneMarker);
  CCondTrackLane* theirs = OtherMarkers();
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  using Marks = std::vector<std::pair<int64_t, std::string>>;
  const struct {
    const char* what;
    CCondTrackLane* from;
    CCondTrackLane* to;
    int time;      // the dragged marker's
    int pointer;   // the time under the pointer at the drop, before the grid
    Marks after;
  } ways[] = {
      {"down to the second editor", mine, theirs, 1920, 7684, {{1920, "Verse"}, {7680, "Verse"}}},
      {"up to the first editor", theirs, mine, 7680, 11528, {{1920, "Verse"}, {7680, "Verse"}, {11520, "Verse"}}},
  };
  for (const auto& way : ways) {
    // The dragged marker alone selected.
    for (auto& e : block->events) e.selected = e.time == way.time;
    way.from->BuildItems();
    way.to->BuildItems();
    const int x = way.from->TimeToX(way.time) - way.from->m_originX + 2, y = 7;
    const POINT at{way.to->TimeToX(way.pointer) - way.to->m_originX, 7};
    host->log.clear();
    zep::fwtest::DropOnWindow drop(way.to->GetSafeHwnd(), at);
    for (int dx : {2, 30}) ::PostMessage(way.from->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx, y));
    way.from->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    EXPECT_EQ(drop.drags, 1) << way.what;
    EXPECT_EQ(drop.effect, DROPEFFECT_COPY) << way.what;
    EXPECT_EQ(Markers(), way.after) << way.what;
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "begin edit Copy"), 1) << way.what;
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "begin edit Move Event"), 0) << way.what;
  }
}

}  // namespace
}  // namespace condtrack::test

namespace condtrack::test {
namespace {

// Two markers of one name at one time, one of them selected: whichever the song holds first,
// the selected label is drawn over the other (no white text pixel left in it) and is the one a
// click there hits.
TEST_F(HostedSectionTest, ASelectedLabelLiesOverTheUnselectedOneItCovers) {
  ASSERT_EQ(view->ShowLane(kLaneMarker), kLaneHeight);
  CCondTrackLane* markers = Lane(kLaneMarker);
  ASSERT_NE(markers, nullptr);
  parent.ShowWindow(SW_SHOWNOACTIVATE);
  constexpr uint32_t kSelectedRgb = 0x00FFD5;  // the selected labels' text, as the image holds it
  // 8 ticks a pixel: 1920 is x 240.
  constexpr int kX = 240;
  for (const bool selectedFirst : {true, false}) {
    block->events.clear();
    auto& first = host->AddEvent(*block, 1920, MPEVENT_META);
    auto& second = host->AddEvent(*block, 1920, MPEVENT_META);
    first.data = second.data = {0x06, 'M', 'M', 'M', 'M', 'M', 'M'};
    (selectedFirst ? first : second).selected = true;
    const POSITION selected = zep::fwtest::FakeHost::Handle(selectedFirst ? &first : &second);
    markers->BuildItems();
    ASSERT_EQ(markers->GetItemCount(), 2);
    markers->Invalidate();
    markers->UpdateWindow();
    AfxProcessEvents(50);
    const CWindowImage image = AfxGrabWindow(markers->GetSafeHwnd());
    ASSERT_FALSE(image.IsNull());
    int white = 0, cyan = 0;
    for (int y = 1; y < image.height - 2; ++y)
      for (int x = kX; x < kX + 60 && x < image.width; ++x) {
        const uint32_t p = image.Pixel(x, y) & 0xFFFFFF;
        white += p == 0xFFFFFF;
        cyan += p == kSelectedRgb;
      }
    EXPECT_GT(cyan, 0) << (selectedFirst ? "selected first" : "selected second");
    EXPECT_EQ(white, 0) << (selectedFirst ? "selected first" : "selected second");
    std::unique_ptr<CRollHit> hit(markers->HitTest(0, kX + 4, 5));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->id.event, selected) << (selectedFirst ? "selected first" : "selected second");
  }
}

// The play line of a lane is one line in the background XOR 0x4BB4FF, the ruler's its pointer;
// moving either to another position inside the shown span draws on the window only, and leaves
// the window as a fresh paint at the new position would: nothing where it stood.
TEST_F(HostedSectionTest, AMovedPlayLineLooksAsAFreshPaintDoes) {
  ASSERT_EQ(view->ShowLane(kLaneTempo), kLaneHeight);
  CCondTrackLane* tempo = Lane(kLaneTempo);
  ASSERT_NE(tempo, nullptr);
  view->SetFollow(0);
  view->SetHold(0);
  parent.ShowWindow(SW_SHOWNOACTIVATE);
  auto paintAt = [](CLaneRollWnd* pane, int ticks) {
    pane->SetPlayPosition(ticks);
    pane->Invalidate(FALSE);
    pane->UpdateWindow();
    AfxProcessEvents(50);
    return AfxGrabWindow(pane->GetSafeHwnd());
  };
  constexpr uint32_t kBackground = 0x7B7C87, kLine = 0xFFB44B;  // as the image holds them
  // 8 ticks a pixel: 800 is x 100, 1600 x 200, clear of the beat lines at 0, 120 and 240.
  const CWindowImage lane = paintAt(tempo, 800);
  ASSERT_FALSE(lane.IsNull());
  const int y = lane.height / 2;
  EXPECT_EQ(lane.Pixel(99, y) & 0xFFFFFF, kBackground);
  EXPECT_EQ(lane.Pixel(100, y) & 0xFFFFFF, kLine);
  EXPECT_EQ(lane.Pixel(101, y) & 0xFFFFFF, kBackground) << "a second line beside the lane's play line";

  for (CLaneRollWnd* pane : {static_cast<CLaneRollWnd*>(tempo), static_cast<CLaneRollWnd*>(Ruler())}) {
    ASSERT_NE(pane, nullptr);
    const char* name = pane == tempo ? "lane" : "ruler";
    const CWindowImage fresh = paintAt(pane, 1600);
    paintAt(pane, 800);
    pane->SetPlayPosition(1600);
    EXPECT_FALSE(pane->GetUpdateRect(nullptr)) << name << ": repainted instead of moved";
    AfxProcessEvents(50);
    const CWindowImage moved = AfxGrabWindow(pane->GetSafeHwnd());
    ASSERT_FALSE(moved.IsNull());
    EXPECT_EQ(moved.pixels, fresh.pixels) << name;
  }
}

}  // namespace
}  // namespace condtrack::test
