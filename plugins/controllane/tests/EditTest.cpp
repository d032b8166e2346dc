// Editing in the lanes through the host: the pencil's values along a curve, what it replaces
// and where it starts, the velocity lane's pen and length drag, value steps that touch only the
// lane's own events, and a link block refusing every edit.
#include <algorithm>
#include <functional>
#include <tuple>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/doc/ViewHints.h"
#include "framework/tests/support/DropOnWindow.h"
#include "framework/tests/support/EventlessTransferData.h"
#include "framework/tests/support/MessageBoxes.h"
#include "framework/plugins/MidiPluginList.h"
#include "platform/afx/ui/Cursors.h"
#include "plugins/controllane/EventLanes.h"
#include "plugins/controllane/tests/LaneKindCases.h"
#include "plugins/controllane/tests/SectionFixture.h"
#include "plugins/zwdatabase/ZWDatabase.h"
#include "platform/com/Object.h"
#include "testing/FaultyEventList.h"

namespace ctrllane::test {
namespace {

struct Point {
  int time;
  int value;
  auto operator<=>(const Point&) const = default;
};

std::vector<Point> Controllers(const std::vector<FakeEvent>& events, BYTE number) {
  std::vector<Point> out;
  for (const FakeEvent& e : events)
    if (e.kind == MPEVENT_CONTROL && e.note == number) out.push_back({static_cast<int>(e.time), e.velocity});
  std::sort(out.begin(), out.end(), [](const Point& a, const Point& b) { return a.time < b.time; });
  return out;
}

// The lane's hit test at a client point with a release waiting in the queue: a drag the press
// starts ends at once, where it began. The release is taken away when no drag used it.
std::unique_ptr<CRollHit> HitWithRelease(CLaneWnd* lane, UINT flags, CPoint at) {
  ::PostMessage(lane->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  std::unique_ptr<CRollHit> hit(lane->HitTest(flags, at.x, at.y));
  MSG left{};
  while (::PeekMessage(&left, lane->GetSafeHwnd(), WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) {
  }
  return hit;
}

// The data of the arrow's drag of the event's point, grabbed `grab` ticks right of it.
std::unique_ptr<COleDataSource> GrabPoint(CLaneWnd* lane, FakeEvent& event, int grab) {
  CLaneHit point;
  point.flags = kHitPoint;
  point.id.event = FakeHost::Handle(&event);
  point.time = static_cast<int>(event.time);
  point.value = event.velocity;
  point.x = lane->TimeToX(point.time + grab) - lane->m_originX;
  return std::unique_ptr<COleDataSource>(lane->CreateDragSource(&point));
}

// A line from (0, v0) to (span, v1) as the pen's line shape gives it.
std::function<int(int)> Line(int from, int to, int v0, int v1) {
  return [=](int t) { return v0 + (v1 - v0) * (t - from) / std::max(1, to - from); };
}

TEST_F(SectionTest, APencilLineOverAMeasureInsertsOneValuePerStepAndTheEnd) {
  CLaneWnd* lane = Show(8);
  ASSERT_EQ(section->SetPenStyle(240, 0), S_OK);
  lane->InsertCurve(Line(0, 3840, 0, 127), 0, 3840);
  const std::vector<Point> points = Controllers(Alive(), 7);
  // Every 240 ticks a new value, and the end value exactly at the end time.
  ASSERT_EQ(points.size(), 17u);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].time, static_cast<int>(i) * 240);
    EXPECT_EQ(points[i].value, 127 * static_cast<int>(i) * 240 / 3840);
  }
  EXPECT_EQ(points.back(), (Point{3840, 127}));
  EXPECT_NE(std::find(host->log.begin(), host->log.end(), "begin edit Change Event"), host->log.end());
}

TEST_F(SectionTest, APencilLineReplacesTheLanesEventsInItsRangeOnly) {
  Add(480, MPEVENT_CONTROL, 7, 5);
  Add(5000, MPEVENT_CONTROL, 7, 6);
  Add(600, MPEVENT_CONTROL, 10, 7);
  CLaneWnd* lane = Show(8);
  ASSERT_EQ(section->SetPenStyle(960, 0), S_OK);
  // A flat line inserts once: equal values are not repeated.
  lane->InsertCurve([](int) { return 64; }, 0, 3840);
  EXPECT_EQ(Controllers(Alive(), 7), (std::vector<Point>{{0, 64}, {5000, 6}}));
  EXPECT_EQ(Controllers(Alive(), 10), (std::vector<Point>{{600, 7}}));
}

TEST_F(SectionTest, APencilLineFromBeforeTheBlockStartsAtTheBlock) {
  block->start = 1920;
  CLaneWnd* lane = Show(8);
  ASSERT_EQ(section->SetPenStyle(480, 0), S_OK);
  lane->InsertCurve([](int t) { return t / 100; }, 0, 3840);
  const std::vector<Point> points = Controllers(Alive(), 7);
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.front().time, 0);  // block-relative: the block's start
  EXPECT_EQ(points.front().value, 1920 / 100);
  EXPECT_EQ(points.back(), (Point{1920, 38}));
}

TEST_F(SectionTest, TheVelocityPenChangesNotesItCrossesAndInsertsNone) {
  Add(0, MPEVENT_NOTE, 60, 100);
  Add(960, MPEVENT_NOTE, 62, 100);
  Add(1920, MPEVENT_NOTE, 60, 100);
  CLaneWnd* lane = Show(kKindVelocity);
  ASSERT_EQ(lane->GetItemCount(), 3);
  view->m_slots[0]->m_header->m_subValue = 60;  // the note filter
  lane->InsertCurve([](int) { return 0; }, 0, 3840);
  const std::vector<FakeEvent> events = Alive();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].velocity, 1);
  EXPECT_EQ(events[1].velocity, 100);
  EXPECT_EQ(events[2].velocity, 1);
  view->m_slots[0]->m_header->m_subValue = -1;
  lane->InsertCurve([](int) { return 200; }, 0, 7680);
  for (const FakeEvent& e : Alive()) EXPECT_EQ(e.velocity, 127);
  EXPECT_EQ(Alive().size(), 3u);
}

// A drag past the note's start leaves one tick; a drag back to its start leaves no length.
TEST_F(SectionTest, ALengthDragPastTheStartLeavesOneTickAndToTheStartNone) {
  struct Row {
    int delta, length;
  };
  for (const Row& row : {Row{-600, 1}, Row{-481, 1}, Row{-480, 0}, Row{-479, 1}, Row{-100, 380}, Row{240, 720}}) {
    block->events.clear();
    FakeEvent& note = Add(0, MPEVENT_NOTE, 60, 100);
    note.duration = 480;
    note.selected = true;
    Add(960, MPEVENT_NOTE, 61, 100).duration = 480;
    auto* lane = dynamic_cast<CVeloLane*>(Show(kKindVelocity));
    ASSERT_NE(lane, nullptr);
    lane->ChangeSelectedLengths(row.delta);
    EXPECT_EQ(block->events[0].duration, static_cast<DWORD>(row.length)) << row.delta;
    EXPECT_EQ(block->events[1].duration, 480u) << row.delta;
  }
}

// A legato line: where one note ends the next one starts, so a bar's value handle sits on the
// length handle of the bar before it. The value handle is what a press there hits, selected
// note or not; above the later bar's top the earlier bar's end is still its length handle.
TEST_F(SectionTest, AVelocityBarsTopBeatsTheLengthHandleOfTheBarBeforeIt) {
  struct Row {
    const char* what;
    int selected;  // the note selected before the press, -1 none
    int time, value;  // where the press is: the handle of this time and value
    DWORD kind;
    int event;
  } rows[] = {
      {"second bar's top", -1, 480, 50, kHitSelected, 1},
      {"second bar's top, first note selected", 0, 480, 50, kHitSelected, 1},
      {"second bar's top, itself selected", 1, 480, 50, kHitPoint, 1},
      {"first bar's end above the second's top", -1, 480, 100, kHitLength, 0},
      {"third bar's top", -1, 960, 100, kHitSelected, 2},
  };
  for (const Row& row : rows) {
    block->events.clear();
    const int velocities[] = {100, 50, 100};
    for (int i = 0; i < 3; ++i) {
      FakeEvent& note = Add(480 * i, MPEVENT_NOTE, 60 + i, velocities[i]);
      note.duration = 480;
      note.selected = i == row.selected;
    }
    auto* lane = dynamic_cast<CVeloLane*>(Show(kKindVelocity));
    ASSERT_NE(lane, nullptr);
    CRect handle = lane->GetPointRect(row.time, row.value);
    handle.OffsetRect(-lane->m_originX, -lane->m_originY);
    const CPoint at = handle.CenterPoint();
    // Without the press flag no drag runs at all.
    std::unique_ptr<CRollHit> hit = HitWithRelease(lane, row.kind == kHitLength ? 0 : kHitPress, at);
    auto* lh = dynamic_cast<CLaneHit*>(hit.get());
    ASSERT_NE(lh, nullptr) << row.what;
    EXPECT_EQ(lh->flags, row.kind) << row.what;
    EXPECT_EQ(lh->id.event, FakeHost::Handle(&block->events[static_cast<size_t>(row.event)])) << row.what;
    EXPECT_EQ(block->events[static_cast<size_t>(row.event)].velocity, velocities[row.event]) << row.what;
  }
}

// The pointer tells before a press what it would grab: over a bar's end with the arrow or the
// pen the sizing arrow, over a bar's top (the later bar's in a legato line) or elsewhere not.
TEST_F(SectionTest, ThePointerOverABarsEndIsTheSizingArrowForTheArrowAndThePen) {
  struct Row {
    const char* what;
    int tool;
    int time, value;  // over the handle of this time and value
    int filter;       // the note filter, -1 off
    bool sizing;
  } rows[] = {
      {"arrow over the first bar's end", 0, 480, 100, -1, true},
      {"pen over the first bar's end", 1, 480, 100, -1, true},
      {"eraser over the first bar's end", 2, 480, 100, -1, false},
      {"arrow over the second bar's top on the first bar's end", 0, 480, 50, -1, false},
      {"arrow over the last bar's end", 0, 960, 50, -1, true},
      {"arrow over the first bar's end, its note filtered out", 0, 480, 100, 61, false},
  };
  const HCURSOR sizing = ::LoadCursor(nullptr, IDC_SIZEWE);
  for (const Row& row : rows) {
    block->events.clear();
    const int velocities[] = {100, 50};
    for (int i = 0; i < 2; ++i) Add(480 * i, MPEVENT_NOTE, 60 + i, velocities[i]).duration = 480;
    auto* lane = dynamic_cast<CVeloLane*>(Show(kKindVelocity));
    ASSERT_NE(lane, nullptr);
    view->m_slots[0]->m_header->m_subValue = row.filter;
    view->m_tool = static_cast<BYTE>(row.tool);
    lane->SelectTool(row.tool);
    CRect handle = lane->GetPointRect(row.time, row.value);
    handle.OffsetRect(-lane->m_originX, -lane->m_originY);
    const CPoint at = handle.CenterPoint();
    ::SetCursor(nullptr);
    lane->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(::GetCursor() == sizing, row.sizing) << row.what;
  }
  view->m_slots[0]->m_header->m_subValue = -1;
  view->m_tool = 0;
}

TEST_F(SectionTest, APressSelectsThePointAndCtrlAddsOrTakesItAway) {
  struct Row {
    const char* what;
    std::vector<int> selectedBefore;
    UINT keys;
    int pressed;
    std::vector<int> selectedAfter;
  } rows[] = {
      {"a press on a free point", {}, 0, 1, {1}},
      {"a press moves the selection", {0}, 0, 1, {1}},
      {"a press on a selected point keeps the others", {0, 1}, 0, 1, {0, 1}},
      {"Ctrl adds the point", {0}, MK_CONTROL, 1, {0, 1}},
      {"Ctrl takes a selected point away", {0, 1}, MK_CONTROL, 1, {0}},
      {"Ctrl on the only selected point leaves none", {2}, MK_CONTROL, 2, {}},
  };
  for (const Row& row : rows) {
    block->events.clear();
    for (int i = 0; i < 3; ++i) Add(480 * i, MPEVENT_CONTROL, 7, 40 + 30 * i);
    for (int i : row.selectedBefore) block->events[static_cast<size_t>(i)].selected = true;
    CLaneWnd* lane = Show(8);
    ASSERT_NE(lane, nullptr);
    const FakeEvent& target = block->events[static_cast<size_t>(row.pressed)];
    CRect point = lane->GetPointRect(static_cast<int>(target.time), target.velocity);
    point.OffsetRect(-lane->m_originX, -lane->m_originY);
    const CPoint at = point.CenterPoint();
    std::unique_ptr<CRollHit> hit = HitWithRelease(lane, kHitPress | row.keys, at);
    ASSERT_NE(hit, nullptr) << row.what;
    std::vector<int> selected;
    for (int i = 0; i < 3; ++i)
      if (block->events[static_cast<size_t>(i)].selected) selected.push_back(i);
    EXPECT_EQ(selected, row.selectedAfter) << row.what;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(block->events[static_cast<size_t>(i)].velocity, 40 + 30 * i) << row.what;
  }
}

// The arrow's click, released where it was pressed, on one of two selected velocity bars: alone
// it leaves that note the only one selected, with Ctrl both stay selected; no velocity changes.
TEST_F(SectionTest, AnArrowClickOnASelectedBarSelectsItAloneOrWithCtrlKeepsTheOthers) {
  const struct {
    const char* what;
    bool ctrl;
    std::vector<int> after;
  } rows[] = {{"a click", false, {1}}, {"a Ctrl click", true, {0, 1}}};
  for (const auto& row : rows) {
    block->events.clear();
    for (int i = 0; i < 2; ++i) {
      FakeEvent& note = Add(480 * i, MPEVENT_NOTE, 60 + i, 100);
      note.duration = 480;
      note.selected = true;
    }
    CLaneWnd* lane = Show(kKindVelocity);
    ASSERT_NE(lane, nullptr);
    view->m_tool = 0;
    lane->SelectTool(0);
    CRect handle = lane->GetPointRect(480, 100);
    handle.OffsetRect(-lane->m_originX, -lane->m_originY);
    const CPoint at = handle.CenterPoint();
    const LPARAM where = MAKELPARAM(at.x, at.y);
    if (row.ctrl) keybd_event(VK_CONTROL, 0, 0, 0);
    ::PostMessage(lane->GetSafeHwnd(), WM_LBUTTONUP, row.ctrl ? MK_CONTROL : 0, where);
    lane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | (row.ctrl ? MK_CONTROL : 0), where);
    if (row.ctrl) keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    MSG rest{};
    while (::PeekMessage(&rest, lane->GetSafeHwnd(), WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) {
    }
    std::vector<int> selected;
    for (int i = 0; i < 2; ++i)
      if (block->events[static_cast<size_t>(i)].selected) selected.push_back(i);
    EXPECT_EQ(selected, row.after) << row.what;
    for (const FakeEvent& e : block->events) EXPECT_EQ(e.velocity, 100) << row.what;
  }
}

TEST_F(SectionTest, ValueStepsChangeOnlyTheLanesSelectedEvents) {
  Add(0, MPEVENT_NOTE, 60, 100).selected = true;
  Add(480, MPEVENT_CONTROL, 7, 126).selected = true;
  Add(960, MPEVENT_CONTROL, 7, 50);
  CLaneWnd* lane = Show(8);
  lane->ShiftSelectedValues(5);
  EXPECT_EQ(block->events[0].velocity, 100);
  EXPECT_EQ(block->events[1].velocity, 127);
  EXPECT_EQ(block->events[2].velocity, 50);
}

// An arrow drag of a point up or down, released where the pointer is: the lane's selected
// events change by the value there less the point's, in one "Change Event" step; a release at
// the point's own value changes nothing; velocities stay in 1..127.
TEST_F(SectionTest, AnArrowDragOfAPointShiftsTheSelectedValues) {
  struct Row {
    int kind, to;
    std::vector<int> values;
  } rows[] = {{8, 32, {32, 32, 64}}, {8, 64, {64, 64, 64}}, {8, 120, {120, 120, 64}},
              {kKindVelocity, 1, {1, 1, 64}}};
  for (const Row& row : rows) {
    block->events.clear();
    const DWORD kind = row.kind == kKindVelocity ? MPEVENT_NOTE : MPEVENT_CONTROL;
    Add(800, kind, 7, 64).selected = true;
    Add(1600, kind, 7, 64).selected = true;
    Add(2400, kind, 7, 64);
    CLaneWnd* lane = Show(row.kind);
    ASSERT_NE(lane, nullptr);
    CLaneHit point;
    point.flags = kHitPoint;
    point.value = 64;
    const int from = lane->ValueToYInRect(64), to = lane->ValueToYInRect(row.to);
    POINT release{100, to};
    ::ClientToScreen(lane->GetSafeHwnd(), &release);
    ::SetCursorPos(release.x, release.y);
    ::PostMessage(lane->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(100, to));
    host->log.clear();
    lane->DragValues(&point, 100, from);
    // The pointer's y gives the value within a step of the row's scale.
    for (size_t i = 0; i < row.values.size(); ++i)
      EXPECT_NEAR(block->events[i].velocity, row.values[i], 2) << row.kind << " to " << row.to << ", event " << i;
    EXPECT_EQ(block->events[2].velocity, 64);
    const bool edited = std::find(host->log.begin(), host->log.end(), "begin edit Change Event") != host->log.end();
    EXPECT_EQ(edited, row.to != 64) << row.kind << " to " << row.to;
  }
}

// A point dragged sideways: the selected points land where the grabbed one is dropped, the
// distance from the point to where it was grabbed kept; a move rewrites them in one "Change
// Event" step (other events untouched), a copy adds them under the copy command's name.
TEST_F(SectionTest, APointDraggedInTimeMovesOrCopiesTheSelection) {
  struct Row {
    DROPEFFECT effect;
    const char* edit;
    std::vector<Point> after;
  } rows[] = {{DROPEFFECT_MOVE, "begin edit Change Event", {{1440, 10}, {1920, 20}, {2400, 30}}},
              {DROPEFFECT_COPY, "begin edit Copy", {{480, 10}, {960, 20}, {1440, 10}, {1920, 20}, {2400, 30}}}};
  for (const Row& row : rows) {
    block->events.clear();
    Add(480, MPEVENT_CONTROL, 7, 10).selected = true;
    Add(960, MPEVENT_CONTROL, 7, 20).selected = true;
    Add(2400, MPEVENT_CONTROL, 7, 30);
    CLaneWnd* lane = Show(8);
    ASSERT_NE(lane, nullptr);
    // Grabbed 40 ticks right of the point at 480.
    std::unique_ptr<COleDataSource> source = GrabPoint(lane, block->events[0], 40);
    ASSERT_TRUE(source);
    COleDataObject data;
    data.Attach(source->GetDataObject(), FALSE);
    host->log.clear();
    // Dropped where 1480 is: the point lands at 1440.
    ASSERT_TRUE(lane->OnDrop(&data, row.effect, lane->TimeToX(1480) - lane->m_originX, 10)) << row.edit;
    std::vector<Point> after = Controllers(Alive(), 7);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, row.after) << row.edit;
    EXPECT_NE(std::find(host->log.begin(), host->log.end(), row.edit), host->log.end()) << row.edit;
  }
}

// While a point is dragged the lane outlines the selected lane events where a drop would put
// them (a note in the selection gets none, nor a point that would land before 0) and shows the
// drop time or value in the status bar; the outlines go with the drop, and data the lane cannot
// take gets no effect and no outline.
TEST_F(SectionTest, ADraggedPointsOutlinesFollowTheCursor) {
  Add(480, MPEVENT_CONTROL, 7, 10).selected = true;
  Add(960, MPEVENT_CONTROL, 7, 20).selected = true;
  Add(720, MPEVENT_NOTE, 60, 100).selected = true;
  Add(2400, MPEVENT_CONTROL, 7, 30);
  CLaneWnd* lane = Show(8);
  ASSERT_NE(lane, nullptr);
  struct Outline {
    int time, value;
  };
  struct Row {
    const char* name;
    BYTE flags;
    int grabbed;     // index of the grabbed event
    int overTime;    // where the cursor is, as a time (a drag in time)
    int overValue;   // where the cursor is, as a value (a drag in value)
    int dy;          // outlines moved down by this many pixels, from overValue
    std::vector<Outline> outlines;
    DWORD pane;
    const char* status;  // the status bar's text, null for a value checked near overValue
  } rows[] = {
      {"in time", 1, 0, 1480, 10, 0, {{1440, 10}, {1920, 20}}, 0, "1:2:480"},
      {"in time to the start", 1, 1, 0, 10, 0, {{0, 20}}, 0, "1:1:0"},
      {"in value", 2, 0, 520, 50, 1, {{480, 10}, {960, 20}}, 1, nullptr},
  };
  for (const Row& row : rows) {
    FakeEvent& grabbed = block->events[static_cast<size_t>(row.grabbed)];
    CLaneHit point;
    point.flags = kHitPoint;
    point.id.event = FakeHost::Handle(&grabbed);
    point.time = static_cast<int>(grabbed.time);
    point.value = grabbed.velocity;
    // Grabbed 40 ticks right of the point.
    point.x = lane->TimeToX(point.time + 40) - lane->m_originX;
    std::unique_ptr<COleDataSource> source(lane->CreateDragSource(&point));
    ASSERT_TRUE(source) << row.name;
    COleDataObject data;
    data.Attach(source->GetDataObject(), FALSE);
    lane->m_dragFlags = row.flags;
    lane->SetDragSource(1);
    const int x = lane->TimeToX(row.overTime) - lane->m_originX;
    const int y = lane->ValueToYInRect(row.overValue) - lane->m_originY;
    EXPECT_EQ(lane->OnDragEnter(&data, 0, x, y), DROPEFFECT_MOVE) << row.name;
    site.status.clear();
    // A second step over the same place draws the outlines once, not twice.
    lane->OnDragOver(&data, 0, x, y);
    EXPECT_EQ(lane->OnDragOver(&data, 0, x, y), DROPEFFECT_MOVE) << row.name;
    EXPECT_EQ(lane->OnDragOver(&data, MK_CONTROL, x, y), DROPEFFECT_COPY) << row.name;
    const int dy = row.dy ? lane->ValueToYInRect(row.overValue) - lane->ValueToYInRect(point.value) : 0;
    std::vector<CRect> want, got;
    for (const Outline& o : row.outlines) {
      CRect r = lane->GetPointRect(o.time, o.value);
      r.OffsetRect(0, dy);
      want.push_back(r);
    }
    for (POSITION p = lane->m_feedback.GetHeadPosition(); p;) got.push_back(lane->m_feedback.GetNext(p));
    EXPECT_EQ(got, want) << row.name;
    ASSERT_EQ(site.status.count(row.pane), 1u) << row.name;
    if (row.status) EXPECT_EQ(site.status[row.pane], row.status) << row.name;
    else EXPECT_NEAR(std::atoi(site.status[row.pane].c_str()), row.overValue, 2) << row.name;
    // From another lane or window a drag over copies.
    lane->SetDragSource(0);
    EXPECT_EQ(lane->OnDragOver(&data, 0, x, y), DROPEFFECT_COPY) << row.name;
    lane->OnDragLeave();
    EXPECT_TRUE(lane->m_feedback.IsEmpty()) << row.name;
    lane->m_dragFlags = 3;
  }
  // Data without the lanes' format.
  COleDataSource foreign;
  COleDataObject other;
  other.Attach(foreign.GetDataObject(), FALSE);
  EXPECT_EQ(lane->OnDragEnter(&other, 0, 10, 10), DROPEFFECT_NONE);
  EXPECT_EQ(lane->OnDragOver(&other, 0, 10, 10), DROPEFFECT_NONE);
  EXPECT_TRUE(lane->m_feedback.IsEmpty());
}

// Each step of the arrow's drag shows the lanes' own cursor: the copy cursor while Ctrl is
// held, the move cursor without, switching as Ctrl goes down and up, with the effect to match.
TEST_F(SectionTest, TheArrowsDragShowsTheMoveOrCopyCursor) {
  Add(480, MPEVENT_CONTROL, 7, 10).selected = true;
  CLaneWnd* lane = Show(8);
  ASSERT_NE(lane, nullptr);
  std::unique_ptr<COleDataSource> source = GrabPoint(lane, block->events[0], 0);
  ASSERT_TRUE(source);
  COleDataObject data;
  data.Attach(source->GetDataObject(), FALSE);
  lane->m_dragFlags = 1;
  lane->SetDragSource(1);
  const int x = lane->TimeToX(960) - lane->m_originX, y = lane->ValueToYInRect(10) - lane->m_originY;
  lane->OnDragEnter(&data, 0, x, y);
  const struct {
    DWORD keys;
    UINT cursor;
    DROPEFFECT effect;
  } steps[] = {{0, 11009, DROPEFFECT_MOVE}, {MK_CONTROL, 11010, DROPEFFECT_COPY}, {0, 11009, DROPEFFECT_MOVE}};
  HCURSOR shown[2] = {nullptr, nullptr};
  for (const auto& step : steps) {
    ::SetCursor(nullptr);
    EXPECT_EQ(lane->OnInternalDragMove(&data, step.keys, x, y), step.effect) << step.cursor;
    const HCURSOR cursor = ::GetCursor();
    POINT hot{-1, -1};
    SIZE size{0, 0};
    // A cursor of the module's resources (not a stand-in for a missing one), 16 x 16, pointing
    // with its top left pixel.
    ASSERT_TRUE(GetResourceCursorInfo(cursor, &hot, &size)) << step.cursor;
    EXPECT_EQ(size.cx, 16);
    EXPECT_EQ(size.cy, 16);
    EXPECT_EQ(hot.x, 0);
    EXPECT_EQ(hot.y, 0);
    HCURSOR& seen = shown[step.cursor - 11009];
    if (seen) {
      EXPECT_EQ(cursor, seen) << step.cursor;
    }
    seen = cursor;
  }
  EXPECT_NE(shown[0], shown[1]);
  lane->OnDragLeave();
  lane->m_dragFlags = 3;
  lane->SetDragSource(0);
}

TEST_F(SectionTest, ADoubleClickOnAPointSelectsItAloneAndAsksForTheEventList) {
  Add(0, MPEVENT_CONTROL, 7, 10).selected = true;
  Add(1600, MPEVENT_CONTROL, 7, 64);
  CLaneWnd* lane = Show(8);
  const int y = lane->ValueToYInRect(64);
  host->setData.clear();
  lane->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(200, y));
  EXPECT_FALSE(block->events[0].selected);
  EXPECT_TRUE(block->events[1].selected);
  ASSERT_EQ(host->setData.size(), 1u);
  EXPECT_EQ(host->setData[0].first, MPDATA_WINDOW);
  // Off the points nothing opens.
  host->setData.clear();
  lane->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(600, 3));
  EXPECT_TRUE(host->setData.empty());
}

TEST_F(SectionTest, CopiedPointsArePastedAtTheMenusTimeKeepingTheirDistances) {
  Add(480, MPEVENT_CONTROL, 7, 10).selected = true;
  Add(960, MPEVENT_CONTROL, 7, 20).selected = true;
  Add(1200, MPEVENT_NOTE, 60, 100);
  CLaneWnd* lane = Show(8);
  lane->SendMessage(WM_COMMAND, kCmdCopy, 0);
  lane->m_menuTime = 3840;
  lane->SendMessage(WM_COMMAND, kCmdPaste, 0);
  EXPECT_EQ(lane->m_menuTime, -1);
  EXPECT_EQ(Controllers(Alive(), 7), (std::vector<Point>{{480, 10}, {960, 20}, {3840, 10}, {4320, 20}}));
  EXPECT_NE(std::find(host->log.begin(), host->log.end(), "begin edit Paste"), host->log.end());
  // Cut takes the copied points away.
  for (FakeEvent& e : block->events) e.selected = e.time >= 3840;
  lane->SendMessage(WM_COMMAND, kCmdCut, 0);
  EXPECT_EQ(Controllers(Alive(), 7), (std::vector<Point>{{480, 10}, {960, 20}}));
  // Nothing selected: nothing copied, and the clipboard keeps what it had.
  for (FakeEvent& e : block->events) e.selected = false;
  EXPECT_EQ(lane->CreateDataSource(), nullptr);
}

// The lane's points on the framework's test host.
class FakeLaneSong : public cases::LaneSong {
 public:
  FakeLaneSong(FakeHost* host, FakeBlock* block, CCtrlVw* view, SiteHost* site, POSITION track)
      : m_host(host), m_block(block), m_view(view), m_site(site), m_track(track) {
    // Shown as an editor shows it: its windows are visible, paint on the screen and take the focus.
    if (CWnd* top = view->GetTopLevelParent()) {
      top->ShowWindow(SW_SHOW);
      top->SetActiveWindow();
    }
  }
  void AddControls(int controller, const Points& points) override {
    for (const auto& [time, value] : points) {
      FakeEvent& e = m_host->AddEvent(*m_block, time, MPEVENT_CONTROL);
      e.note = static_cast<BYTE>(controller);
      e.velocity = static_cast<BYTE>(value);
    }
  }
  Points Controls(int controller) override {
    Points out;
    for (const FakeEvent& e : m_block->events)
      if (e.alive && e.kind == MPEVENT_CONTROL && e.note == controller)
        out.emplace_back(static_cast<int>(e.time), e.velocity);
    std::sort(out.begin(), out.end());
    return out;
  }
  void AddNote(int time, int key, int velocity, int length) override {
    FakeEvent& e = m_host->AddEvent(*m_block, time, MPEVENT_NOTE);
    e.note = static_cast<BYTE>(key);
    e.velocity = static_cast<BYTE>(velocity);
    e.duration = static_cast<DWORD>(length);
  }
  std::vector<cases::LaneNote> Notes() override {
    std::vector<cases::LaneNote> out;
    for (const FakeEvent& e : m_block->events)
      if (e.alive && e.kind == MPEVENT_NOTE)
        out.push_back({static_cast<int>(e.time), static_cast<int>(e.duration), e.velocity});
    std::sort(out.begin(), out.end());
    return out;
  }
  void SelectNotes(const std::vector<int>& times) override {
    for (FakeEvent& e : m_block->events)
      e.selected = e.alive && e.kind == MPEVENT_NOTE &&
                   std::find(times.begin(), times.end(), static_cast<int>(e.time)) != times.end();
  }
  void SelectControls(int controller, const std::vector<int>& times) override {
    for (FakeEvent& e : m_block->events)
      e.selected = e.alive && e.kind == MPEVENT_CONTROL && e.note == controller &&
                   std::find(times.begin(), times.end(), static_cast<int>(e.time)) != times.end();
  }
  std::vector<int> SelectedControls(int controller) override {
    std::vector<int> out;
    for (const FakeEvent& e : m_block->events)
      if (e.alive && e.selected && e.kind == MPEVENT_CONTROL && e.note == controller) out.push_back(static_cast<int>(e.time));
    std::sort(out.begin(), out.end());
    return out;
  }
  // The test host's block itself turned into a link block: its events stand for the source's.
  std::pair<POSITION, POSITION> LinkBlock() override {
    m_block->type = 4;
    return {m_track, FakeHost::Handle(m_block)};
  }
  Messages SysEx() override {
    Messages out;
    for (const FakeEvent& e : m_block->events)
      if (e.alive && e.kind == MPEVENT_SYSEX) out.emplace_back(static_cast<int>(e.time), e.data);
    std::sort(out.begin(), out.end());
    return out;
  }
  int X(int time) override {
    CLaneWnd* lane = m_view->LaneAt(0);
    return lane ? lane->TimeToX(time) - lane->m_originX : 0;
  }
  void Locate(int time) override { m_host->songPosition = time; }
  HWND View() override { return m_view->GetSafeHwnd(); }
  void SelectTool(int tool) override {
    m_view->m_tool = static_cast<BYTE>(tool);
    if (CLaneWnd* lane = m_view->LaneAt(0)) lane->SelectTool(tool);
  }
  HWND Lane() override {
    CLaneWnd* lane = m_view->LaneAt(0);
    return lane ? lane->GetSafeHwnd() : nullptr;
  }
  // The toolkit's pending events (focus changes) run; the test host tells the section of no
  // change, so the lane reads its events again.
  void Settle() override {
    AfxProcessEvents(10);
    AfxPumpPending();
    if (CLaneWnd* lane = m_view->LaneAt(0)) lane->Reload();
  }
  void SetMeters(const std::vector<Meter>& meters) override {
    m_host->meterChanges.clear();
    for (const Meter& m : meters)
      m_host->meterChanges.push_back({m.measure, static_cast<DWORD>(m.numerator), static_cast<DWORD>(m.exponent)});
  }
  void SetTicksPerPixel(int ticks) override {
    m_site->timeToX = [ticks](int t) { return t / ticks; };
    m_site->xToTime = [ticks](int x) { return x * ticks; };
  }
  // As the host's notice of a selection in the section's block reaches the section.
  void NoticeSelection() override {
    tagMPNOTIFY n{};
    n.kind = MPNOTIFY_SELECT;
    n.level = 3;
    n.first = MPOBJECTID{m_track, FakeHost::Handle(m_block), nullptr};
    m_view->OnSelect(n);
  }

 private:
  FakeHost* m_host;
  FakeBlock* m_block;
  CCtrlVw* m_view;
  SiteHost* m_site;
  POSITION m_track;
};

// The copy, cut and paste case the program's plug-in host runs as well.
TEST_F(SectionTest, CopyCutAndPasteThroughTheLanesCommands) {
  FakeLaneSong song(host, block, view, &site, Track());
  cases::ExpectCopyCutPaste(section, song);
}

// The splitter case the program's plug-in host runs as well.
TEST_F(SectionTest, ASplitterDraggedBetweenTwoRowsMovesWhereItIsReleased) {
  FakeLaneSong song(host, block, view, &site, Track());
  cases::ExpectSplitterDrag(section, song);
}

// The pen shape case the program's plug-in host runs as well.
TEST_F(SectionTest, ThePencilDrawsEachPenShapeAcrossTheLane) {
  FakeLaneSong song(host, block, view, &site, Track());
  cases::ExpectPenShapes(section, song);
}

// The drag cases and the value rows the program's plug-in host runs as well.
TEST_F(SectionTest, APointDraggedInTimeInsideItsLaneMovesOrWithCtrlCopiesTheSelection) {
  FakeLaneSong song(host, block, view, &site, Track());
  cases::ExpectPointDragInTime(section, song);
}

TEST_F(SectionTest, AVelocityBarsEndDraggedChangesTheLengthByAsMuch) {
  FakeLaneSong song(host, block, view, &site, Track());
  cases::ExpectLengthDrag(section, song);
}

TEST_F(SectionTest, ValuesRunOnTheirRowsAndAPencilRowWritesItsValue) {
  FakeLaneSong song(host, block, view, &site, Track());
  cases::ExpectValueRows(section, song);
}

TEST_F(SectionTest, BarBeatAndGridLinesBehindALaneFollowEachMeasuresMeter) {
  FakeLaneSong song(host, block, view, &site, Track());
  cases::ExpectGridLines(section, song);
}

TEST_F(SectionTest, AFloodOfSelectionNoticesPostsOneHeaderRefreshToTheSection) {
  FakeLaneSong song(host, block, view, &site, Track());
  cases::ExpectOneRefreshForAFlood(section, song);
}

TEST_F(SectionTest, ScrollingRightWalksTheLanesItemsFromTheCachedOne) {
  FakeLaneSong song(host, block, view, &site, Track());
  cases::ExpectScrollWalksFromTheCachedItem(section, song);
}

TEST_F(SectionTest, TypedSystemExclusiveTextIsWrittenAsTheMessageAfterF0) {
  FakeLaneSong song(host, block, view, &site, Track());
  cases::ExpectTypedSysEx(section, song);
}

TEST_F(SectionTest, TheVelocityPenSetsTheNotesItCrossesWithinTheirRangeAndInsertsNone) {
  FakeLaneSong song(host, block, view, &site, Track());
  cases::ExpectVelocityPen(section, song);
}

TEST_F(SectionTest, APressOfTheArrowSelectsThePointAndWithCtrlAddsOrTakesItAway) {
  FakeLaneSong song(host, block, view, &site, Track());
  cases::ExpectPressSelection(section, song);
}

TEST_F(SectionTest, EditsOfALinkBlockAreRefusedWithTheirMessage) {
  FakeLaneSong song(host, block, view, &site, Track());
  cases::ExpectLinkBlockRefusals(section, song);
}

TEST_F(SectionTest, PointsPastedFromTheContextMenuLandAtTheNearestGridStep) {
  FakeLaneSong song(host, block, view, &site, Track());
  cases::ExpectPasteAtTheMenusGridTime(section, song);
}

TEST_F(SectionTest, EraserPressesDeleteThePointWithTheSelectionThePressLeaves) {
  FakeLaneSong song(host, block, view, &site, Track());
  cases::ExpectEraserPresses(section, song);
}

TEST_F(SectionTest, ABandDrawnByTheArrowSelectsThePointsInsideIt) {
  FakeLaneSong song(host, block, view, &site, Track());
  cases::ExpectBandSelection(section, song);
}

TEST_F(SectionTest, TheArrowDraggingASelectedPointUpOrDownShiftsTheSelectedValues) {
  FakeLaneSong song(host, block, view, &site, Track());
  cases::ExpectArrowValueDrag(section, song);
}

TEST_F(SectionTest, APointDraggedByThePencilMovesInTimeOrInValueOnly) {
  FakeLaneSong song(host, block, view, &site, Track());
  cases::ExpectPencilPointDrag(section, song);
}

// Data in the lane's format that holds no events (no transform storage, or one without its
// event stream) pastes and drops nothing, moves nothing and keeps the selection.
TEST_F(SectionTest, UnreadableDataInTheLanesFormatChangesNothing) {
  CLaneWnd* lane = Show(8);
  ASSERT_NE(lane, nullptr);
  const CEventTransform laneData(doc);
  const CCondTrackTransform conductorData(doc);
  struct Sub {
    const char* what;
    const OLECHAR* name;
  };
  const Sub subStorages[] = {{"empty storage", nullptr}, {"lane storage without events", laneData.GetName()},
                             {"conductor storage without events", conductorData.GetName()}};
  for (const Sub& s : subStorages) {
    const OLECHAR* sub = s.name;
    for (DROPEFFECT effect : {DROPEFFECT_NONE, DROPEFFECT_COPY, DROPEFFECT_MOVE}) {
      for (bool dropped : {false, true}) {
        const std::string what = std::string(s.what) + ", effect " + std::to_string(effect) +
                                 (dropped ? ", dropped" : ", pasted");
        block->events.clear();
        Add(480, MPEVENT_CONTROL, 7, 10).selected = true;
        Add(960, MPEVENT_CONTROL, 7, 20);
        lane->Reload();
        const std::vector<FakeEvent> before = Alive();
        zep::fwtest::EventlessTransferData data(sub);
        ASSERT_TRUE(data.Made()) << what;
        EXPECT_FALSE(dropped ? lane->OnDrop(data.Data(), effect, 200, 40) : lane->PasteEvents(data.Data(), 3840, effect)) << what;
        const std::vector<FakeEvent> after = Alive();
        ASSERT_EQ(after.size(), before.size()) << what;
        for (size_t i = 0; i < after.size(); ++i) {
          EXPECT_EQ(after[i].time, before[i].time) << what;
          EXPECT_EQ(after[i].velocity, before[i].velocity) << what;
          EXPECT_EQ(after[i].selected, before[i].selected) << what;
        }
      }
    }
  }
}

TEST_F(SectionTest, ALinkBlockRefusesEditsWithItsMessage) {
  block->type = 4;
  AfxSetMessageBoxHook(zep::fwtest::RecordBox);
  zep::fwtest::RecordedBoxes().clear();
  CLaneWnd* lane = Show(8);
  EXPECT_FALSE(lane->CanEdit());
  ASSERT_EQ(zep::fwtest::RecordedBoxes().size(), 1u);
  EXPECT_EQ(zep::fwtest::RecordedBoxes()[0], "Unable to edit Link Block");
  AfxSetMessageBoxHook(nullptr);
}

TEST_F(SectionTest, ARubberBandSelectsThePointsItMeets) {
  Add(800, MPEVENT_CONTROL, 7, 64);
  Add(1600, MPEVENT_CONTROL, 7, 64);
  Add(2400, MPEVENT_CONTROL, 7, 64);
  CLaneWnd* lane = Show(8);
  const int y = lane->ValueToYInRect(64);
  lane->SelectInRect(CRect(150, y - 10, 250, y + 10));
  EXPECT_FALSE(block->events[0].selected);
  EXPECT_TRUE(block->events[1].selected);
  EXPECT_FALSE(block->events[2].selected);
  EXPECT_NE(std::find(host->log.begin(), host->log.end(), "begin edit "), host->log.end());
}

TEST_F(SectionTest, TypedSystemExclusiveTextIsStoredAsTheMessageAfterF0) {
  auto* lane = dynamic_cast<CSysExLane*>(Show(kKindSysEx));
  ASSERT_NE(lane, nullptr);
  lane->m_editTime = 960;
  lane->m_editHandle = nullptr;
  ASSERT_TRUE(lane->ApplyText("f0 41 10 42 12 f7"));
  ASSERT_TRUE(lane->ApplyText("12 3 45"));
  EXPECT_FALSE(lane->ApplyText("   "));
  const std::vector<FakeEvent> events = Alive();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, MPEVENT_SYSEX);
  EXPECT_EQ(events[0].time, 960);
  EXPECT_EQ(events[0].data, (std::vector<BYTE>{0x41, 0x10, 0x42, 0x12, 0xF7}));
  EXPECT_EQ(events[1].data, (std::vector<BYTE>{0x12, 0x03, 0x45, 0xF7}));
  // Edited again, the message is replaced, not added.
  lane->Reload();
  lane->m_editHandle = FakeHost::Handle(&block->events[0]);
  ASSERT_TRUE(lane->ApplyText("7"));
  EXPECT_EQ(Alive().size(), 2u);
  EXPECT_EQ(block->events[0].data, (std::vector<BYTE>{0x07, 0xF7}));
}

TEST_F(SectionTest, ANewVoiceEventGoesBeforeTheTicksNotes) {
  Add(960, MPEVENT_NOTE, 60, 100);
  Add(960, MPEVENT_NOTE, 64, 100);
  auto* lane = dynamic_cast<CVoiceLane*>(Show(kKindVoice));
  ASSERT_NE(lane, nullptr);
  ASSERT_TRUE(lane->WriteVoice(960, nullptr, 1, 3, 5, 0));
  std::vector<FakeEvent> events = Alive();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, MPEVENT_VOICE);
  EXPECT_EQ(std::vector<BYTE>({events[0].note, events[0].velocity, events[0].byte2}), (std::vector<BYTE>{1, 3, 5}));
  EXPECT_EQ(events[1].note, 60);
  EXPECT_EQ(events[2].note, 64);
}

// A voice chosen on an existing program change is written over that event as a voice event
// where it stands, in a block that starts at the song's start or later.
TEST_F(SectionTest, AVoiceChosenOnAProgramChangeTakesItsPlace) {
  for (int64_t start : {0, 1920}) {
    block->events.clear();
    block->start = start;
    FakeEvent& program = Add(480, MPEVENT_PROGRAM, 5, 0);
    Add(960, MPEVENT_NOTE, 60, 100);
    auto* lane = dynamic_cast<CVoiceLane*>(Show(kKindVoice));
    ASSERT_NE(lane, nullptr);
    ASSERT_EQ(lane->GetItemCount(), 1);
    const int time = lane->GetItemAt(0)->time;
    EXPECT_EQ(time, start + 480);
    host->sets.clear();
    ASSERT_TRUE(lane->WriteVoice(time, FakeHost::Handle(&program), 1, 3, 5, 0));
    // Written over the program change as a whole record: nothing inserted, nothing moved.
    EXPECT_EQ(Alive().size(), 2u) << start;
    ASSERT_EQ(host->sets.size(), 1u) << start;
    const tagMPEVENT& written = host->sets[0];
    EXPECT_EQ(written.kind, MPEVENT_VOICE) << start;
    EXPECT_EQ(written.time, 480) << start;
    EXPECT_EQ(std::vector<BYTE>(written.bytes, written.bytes + 3), (std::vector<BYTE>{1, 3, 5})) << start;
    EXPECT_EQ(program.kind, MPEVENT_VOICE) << start;
    EXPECT_EQ(program.time, 480) << start;
  }
}

TEST_F(SectionTest, AProgramChangeIsNamedByTheBankSelectsBeforeIt) {
  Add(0, MPEVENT_CONTROL, 0, 1);
  Add(10, MPEVENT_CONTROL, 32, 3);
  Add(100, MPEVENT_CONTROL, 0, 7).channel = 2;  // another channel
  Add(480, MPEVENT_PROGRAM, 5, 0);
  auto* lane = dynamic_cast<CVoiceLane*>(Show(kKindVoice));
  ASSERT_NE(lane, nullptr);
  ASSERT_EQ(lane->GetItemCount(), 1);
  EXPECT_EQ(lane->m_bankEvents.size(), 3u);
  BYTE msb = 0, lsb = 0;
  lane->FindBank(480, 0, lane->GetItemAt(0)->event, 0, &msb, &lsb);
  EXPECT_EQ(std::vector<int>({msb, lsb}), std::vector<int>({1, 3}));
  EXPECT_EQ(lane->VoiceName(nullptr, msb, lsb, 0), CString("1"));
}

// The bank of a program change at 480: bank selects of earlier ticks count in time order, those
// of its own tick only where the block has them before it (the earliest deciding); with the
// view's channel given only that channel's selects count, without one (the track's own
// channel) every select does.
TEST_F(SectionTest, ABankSelectAtTheProgramChangesTickCountsOnlyBeforeIt) {
  struct Select {
    int time;
    BYTE controller, value;
    DWORD channel;
  };
  struct Row {
    const char* what;
    std::vector<Select> before, after;  // the selects before and after the program change
    int channel;
    std::vector<int> bank;  // msb, lsb
  };
  const Row rows[] = {
      {"earlier ticks", {{0, 0, 1, 0}, {10, 32, 3, 0}, {20, 0, 2, 0}}, {}, 0, {2, 3}},
      {"its tick, before it", {{0, 0, 1, 0}, {480, 0, 4, 0}, {480, 32, 6, 0}}, {}, 0, {4, 6}},
      {"its tick, after it", {{0, 0, 1, 0}, {0, 32, 3, 0}}, {{480, 0, 4, 0}, {480, 32, 6, 0}}, 0, {1, 3}},
      {"its tick, one on each side", {{480, 0, 4, 0}}, {{480, 32, 6, 0}}, 0, {4, 0}},
      {"its tick, two of one byte: the earlier", {{480, 0, 4, 0}, {480, 0, 5, 0}}, {}, 0, {4, 0}},
      {"another channel than the view's", {{0, 0, 1, 0}, {100, 0, 7, 2}, {480, 32, 9, 2}}, {}, 0, {1, 0}},
      {"any channel", {{0, 0, 1, 0}, {100, 0, 7, 2}, {480, 32, 9, 2}}, {}, -1, {7, 9}},
  };
  // In a block from the song's start and in one from the third measure on.
  for (int64_t start : {0, 7680})
    for (const Row& row : rows) {
      block->events.clear();
      block->start = start;
      for (const Select& s : row.before) Add(s.time, MPEVENT_CONTROL, s.controller, s.value).channel = s.channel;
      Add(480, MPEVENT_PROGRAM, 5, 0);
      for (const Select& s : row.after) Add(s.time, MPEVENT_CONTROL, s.controller, s.value).channel = s.channel;
      auto* lane = dynamic_cast<CVoiceLane*>(Show(kKindVoice));
      ASSERT_NE(lane, nullptr) << row.what;
      ASSERT_EQ(lane->GetItemCount(), 1) << row.what;
      BYTE msb = 0, lsb = 0;
      const CLaneItem* program = lane->GetItemAt(0);
      lane->FindBank(program->time, row.channel, program->event, static_cast<int>(start), &msb, &lsb);
      EXPECT_EQ(std::vector<int>({msb, lsb}), row.bank) << row.what << " from " << start;
    }
  block->start = 0;
}

// The voice boxes are named by the voice set of their track's port and channel: a change to any
// block of that track repaints them, a change elsewhere or at the track's own level does not.
TEST_F(SectionTest, AChangeToABlockOfItsTrackRepaintsTheVoiceBoxes) {
  Add(480, MPEVENT_PROGRAM, 5, 0);
  FakeBlock& later = host->AddBlock(host->tracks[1], 3840 * 8, 3840 * 16);
  FakeBlock& elsewhere = host->AddBlock(host->tracks[0], 0, 3840 * 8);
  auto* lane = dynamic_cast<CVoiceLane*>(Show(kKindVoice));
  ASSERT_NE(lane, nullptr);
  const POSITION conductor = FakeHost::Handle(&host->tracks[0]);
  const struct {
    const char* what;
    int level;
    POSITION track, block;
    bool repainted;
  } rows[] = {
      {"another block of the lane's track", 2, Track(), FakeHost::Handle(&later), true},
      {"a block of another track", 2, conductor, FakeHost::Handle(&elsewhere), false},
      {"the track itself", 1, Track(), nullptr, false},
  };
  for (const auto& row : rows) {
    lane->ValidateRect(nullptr);
    tagMPNOTIFY n{};
    n.kind = MPNOTIFY_EDIT;
    n.level = row.level;
    n.first = MPOBJECTID{row.track, row.block, nullptr};
    CMPmsg msg(n);
    view->OnUpdate(nullptr, 0, &msg);
    CRect invalid;
    EXPECT_EQ(lane->GetUpdateRect(&invalid) != FALSE, row.repainted) << row.what;
  }
}

// The lyrics of the block: (time, text).
std::vector<std::pair<int, std::string>> Lyrics(const std::vector<FakeEvent>& events) {
  std::vector<std::pair<int, std::string>> out;
  for (const FakeEvent& e : events)
    if (e.kind == MPEVENT_META && !e.data.empty() && e.data[0] == 5)
      out.emplace_back(static_cast<int>(e.time), std::string(e.data.begin() + 1, e.data.end()));
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

TEST_F(SectionTest, FollowNoteOnPutsOneSyllableOnEachNoteFromThePosition) {
  using Lyric = std::pair<int, std::string>;
  struct Row {
    const char* text;
    std::vector<Lyric> lyrics;
  };
  const Row rows[] = {
      {"la li lo", {{960, "la"}, {1920, "li"}, {2880, "lo"}}},
      {"la  lo", {{960, "la"}, {1920, ""}, {2880, "lo"}}},
      // Five over the three notes after the position: the rest at the next measure.
      {"a b c d e", {{960, "a"}, {1920, "b"}, {2880, "c"}, {3840, "de"}}},
  };
  for (const Row& row : rows) {
    block->events.clear();
    for (int t : {0, 960, 1920, 1920, 2880}) Add(t, MPEVENT_NOTE, 60, 100);  // a chord at 1920
    auto* lane = dynamic_cast<CLyricsLane*>(Show(kKindLyrics));
    ASSERT_NE(lane, nullptr);
    ASSERT_TRUE(lane->WriteLyric(row.text, 500, nullptr, TRUE, 1252));
    EXPECT_EQ(Lyrics(Alive()), row.lyrics) << row.text;
  }
}

TEST_F(SectionTest, FollowNoteOnWithAnEmptyTextDeletesTheEditedLyricOnly) {
  FakeEvent& old = Add(0, MPEVENT_META, 0, 0);
  old.data = {5, 'x'};
  Add(960, MPEVENT_NOTE, 60, 100);
  auto* lane = dynamic_cast<CLyricsLane*>(Show(kKindLyrics));
  ASSERT_EQ(lane->GetItemCount(), 1);
  ASSERT_TRUE(lane->WriteLyric("", 0, FakeHost::Handle(&block->events[0]), TRUE, 1252));
  EXPECT_TRUE(Lyrics(Alive()).empty());
  EXPECT_EQ(Alive().size(), 1u);
  // Without following the notes the text replaces the lyric at the position.
  ASSERT_TRUE(lane->WriteLyric("yo", 480, nullptr, FALSE, 1252));
  EXPECT_EQ(Lyrics(Alive()), (std::vector<std::pair<int, std::string>>{{480, "yo"}}));
}

// Follow Note On over the notes of a block: a syllable for each note start from the position
// (a song time) on, a chord counted once; what is left over joined into one lyric at the start
// of the measure after the last note used, or after the position when no note follows it; an
// edited lyric goes and its place is no more than where the search starts.
TEST_F(SectionTest, FollowNoteOnLaysTheSyllablesOnTheNoteStartsAfterThePosition) {
  using Lyric = std::pair<int, std::string>;
  struct Row {
    const char* what;
    int start;
    std::vector<int> notes;  // block times
    int edited;              // the block time of the lyric being edited, -1 for a new one
    int position;
    const char* text;
    std::vector<Lyric> lyrics;
  };
  const Row rows[] = {
      {"three over four notes", 0, {960, 1920, 2880, 3840}, -1, 500, "la li lo",
       {{960, "la"}, {1920, "li"}, {2880, "lo"}}},
      {"a chord of three", 0, {960, 960, 960, 1920}, -1, 0, "a b", {{960, "a"}, {1920, "b"}}},
      {"five over two notes", 0, {960, 1920}, -1, 0, "a b c d e", {{960, "a"}, {1920, "b"}, {3840, "cde"}}},
      {"no note after the position", 0, {0}, -1, 500, "a b", {{3840, "ab"}}},
      {"an edited lyric's place", 0, {0, 960, 1920}, 900, 900, "x y", {{960, "x"}, {1920, "y"}}},
      {"a block from 1920", 1920, {0, 960}, -1, 1920, "a b", {{0, "a"}, {960, "b"}}},
  };
  for (const Row& row : rows) {
    block->events.clear();
    block->start = row.start;
    std::vector<int> times = row.notes;
    if (row.edited >= 0) times.push_back(row.edited);
    std::stable_sort(times.begin(), times.end());
    size_t edited = 0;
    for (size_t i = 0; i < times.size(); ++i) {
      if (times[i] == row.edited) {  // no note of the rows starts there
        Add(times[i], MPEVENT_META, 0, 0).data = {5, 'o', 'l', 'd'};
        edited = i;
      } else {
        Add(times[i], MPEVENT_NOTE, 60, 100);
      }
    }
    auto* lane = dynamic_cast<CLyricsLane*>(Show(kKindLyrics));
    ASSERT_NE(lane, nullptr) << row.what;
    const POSITION handle = row.edited >= 0 ? FakeHost::Handle(&block->events[edited]) : nullptr;
    ASSERT_TRUE(lane->WriteLyric(row.text, row.position, handle, TRUE, 1252)) << row.what;
    EXPECT_EQ(Lyrics(Alive()), row.lyrics) << row.what;
  }
  block->start = 0;
}

TEST_F(SectionTest, OnlyTypeFiveMetaEventsWithTextAreLyrics) {
  Add(0, MPEVENT_META, 0, 0).data = {5};
  Add(10, MPEVENT_META, 0, 0).data = {1, 'a'};
  Add(20, MPEVENT_META, 0, 0).data = {5, 'o', 'k'};
  CLaneWnd* lane = Show(kKindLyrics);
  ASSERT_EQ(lane->GetItemCount(), 1);
  EXPECT_EQ(lane->GetItemAt(0)->text, CString("ok"));
  EXPECT_GT(lane->GetItemAt(0)->value, 0);
}

// A lyric that starts left of the view is drawn as far as its text reaches into it; a new font
// measures every text again, and a lyric's box is as wide as its text in that font.
TEST_F(SectionTest, LyricsReachIntoViewAndTheirBoxesFollowTheFont) {
  Add(0, MPEVENT_META, 0, 0).data = {5, 'a', ' ', 'l', 'o', 'n', 'g', ' ', 'l', 'y', 'r', 'i', 'c'};
  CLaneWnd* lane = Show(kKindLyrics);
  ASSERT_EQ(lane->GetItemCount(), 1);
  const int width = lane->GetItemAt(0)->value;
  ASSERT_GT(width, 40);
  // Columns of the lane's picture holding the block's colour (the text), with the view scrolled.
  const auto inked = [&](int origin) {
    lane->m_originX = origin;
    Canvas canvas(lane);
    canvas.dc.FillSolidRect(&canvas.client, RGB(0, 0, 0));
    lane->DrawItems(&canvas.dc, canvas.client);
    std::vector<int> columns;
    for (int x = 0; x < canvas.client.right; ++x)
      for (int y = 0; y < canvas.client.bottom; ++y)
        if (canvas.dc.GetPixel(x, y) == RGB(255, 255, 255)) {
          columns.push_back(x);
          break;
        }
    return columns;
  };
  const std::vector<int> reaching = inked(20);
  ASSERT_FALSE(reaching.empty());
  EXPECT_LT(reaching.back(), width - 20);
  EXPECT_TRUE(inked(width + 5).empty());
  lane->m_originX = 0;

  // A font twice as high: the text measured again, its box hit where only the new width reaches.
  const int y = lane->GetEntryRect(*lane->GetItemAt(0)).CenterPoint().y;
  std::unique_ptr<CRollHit> before(HitWithRelease(lane, 0, CPoint(width + 10, y)));
  EXPECT_EQ(before, nullptr);
  view->m_font.DeleteObject();
  ASSERT_TRUE(view->m_font.CreateFont(-28, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
  tagMPNOTIFY hint{};
  hint.kind = kFontHint;
  lane->OnHint(&hint);
  const int wider = lane->GetItemAt(0)->value;
  EXPECT_GT(wider, width + 20);
  std::unique_ptr<CRollHit> after(HitWithRelease(lane, 0, CPoint(width + 10, lane->GetEntryRect(*lane->GetItemAt(0)).CenterPoint().y)));
  EXPECT_NE(after, nullptr);
}

TEST(FollowNoteOn, SyllablesSplitAtBlanksAndWholeCharacters) {
  const struct {
    const char* text;
    UINT codePage;
    std::vector<std::string> syllables;
  } cases[] = {
      {"la li lo", 1252, {"la", "li", "lo"}},
      {"la  lo", 1252, {"la", "", "lo"}},
      {"a\x81\x40" "b", 932, {"a", "b"}},  // the double-byte blank
      // A character whose second byte is 81 followed by "@" is one character, not a blank.
      {"\x83\x81@x y", 932, {"\x83\x81@x", "y"}},
      {"", 932, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const CString& s : FollowNoteOnSyllables(c.text, c.codePage)) got.emplace_back(static_cast<LPCTSTR>(s), s.GetLength());
    EXPECT_EQ(got, c.syllables) << c.text;
  }
}

}  // namespace
}  // namespace ctrllane::test

namespace ctrllane::test {
namespace {

// The message box of a dialog that stayed open: its text and what the page's edit showed
// then; the dialog is cancelled after it.
struct RefusedOk {
  static inline HWND dialog = nullptr;
  static inline std::vector<std::pair<std::string, std::string>> boxes;
  static int Record(LPCTSTR text, LPCTSTR, UINT) {
    boxes.emplace_back(text ? text : "", PageText(dialog));
    ::PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    return IDOK;
  }
  static std::string PageText(HWND modal) {
    for (HWND w = modal ? ::GetWindow(modal, GW_CHILD) : nullptr; w; w = ::GetWindow(w, GW_HWNDNEXT))
      if (HWND edit = ::GetDlgItem(w, 3011)) {
        char text[64] = {};
        ::GetWindowText(edit, text, sizeof text);
        return text;
      }
    return "(no page)";
  }
};

// The Lyrics dialog with the ZW database component's page, as the lyrics lane opens it: the
// text typed on the page becomes the lyric at the dialog's position or is laid onto the notes
// with Follow Note On; an edited lyric shows its text on the page and is replaced; Cancel
// writes nothing.
class LyricsDialogTest : public SectionTest {
 protected:
  void SetUp() override {
    SectionTest::SetUp();
    ASSERT_EQ(CallModule("ZWDatabase.so", "DllRegisterServer"), S_OK);
    AfxAddModalListener(&LyricsDialogTest::OnModal, this);
  }
  void TearDown() override {
    AfxRemoveModalListener(&LyricsDialogTest::OnModal, this);
    CallModule("ZWDatabase.so", "DllUnregisterServer");
    SectionTest::TearDown();
  }
  // The dialog as the user meets it: the page's text read, the new one typed, the check box
  // set, then OK or Cancel.
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* me = static_cast<LyricsDialogTest*>(self);
    if (!begin || !modal) return;
    ++me->opened;
    RefusedOk::dialog = modal;
    HWND edit = nullptr;
    for (HWND w = ::GetWindow(modal, GW_CHILD); w && !edit; w = ::GetWindow(w, GW_HWNDNEXT))
      edit = ::GetDlgItem(w, 3011);
    if (edit) {
      char text[64] = {};
      ::GetWindowText(edit, text, sizeof text);
      me->shown = text;
      ::SetWindowText(edit, me->typed);
    }
    ::SendMessage(::GetDlgItem(modal, 11009), BM_SETCHECK, me->follow ? BST_CHECKED : BST_UNCHECKED, 0);
    ::PostMessage(modal, WM_COMMAND, me->answer, 0);
  }

  int opened = 0;
  std::string shown;
  const char* typed = "";
  bool follow = false;
  UINT answer = IDOK;
};

TEST_F(LyricsDialogTest, ThePagesTextIsWrittenAtThePositionOrOntoTheNotes) {
  using Lyric = std::pair<int, std::string>;
  struct Row {
    const char* name;
    const char* typed;
    bool follow, editOld;
    UINT answer;
    std::string shown;
    std::vector<Lyric> lyrics;
  } rows[] = {
      {"new at the position", "Verse", false, false, IDOK, "", {{500, "old"}, {1920, "Verse"}}},
      // A new lyric starts from the text the component's page had last.
      {"following the notes", "la li", true, false, IDOK, "Verse", {{500, "old"}, {2880, "la"}, {3840, "li"}}},
      {"the edited lyric replaced", "new", false, true, IDOK, "old", {{1920, "new"}}},
      {"cancelled", "Verse", false, false, IDCANCEL, "new", {{500, "old"}}},
  };
  for (const Row& row : rows) {
    block->events.clear();
    FakeEvent& old = Add(500, MPEVENT_META, 0, 0);
    old.data = {5, 'o', 'l', 'd'};
    for (int t : {960, 2880, 3840}) Add(t, MPEVENT_NOTE, 60, 100);
    auto* lane = dynamic_cast<CLyricsLane*>(Show(kKindLyrics));
    ASSERT_NE(lane, nullptr);
    typed = row.typed;
    follow = row.follow;
    answer = row.answer;
    shown.clear();
    opened = 0;
    lane->OpenDialog(1920, row.editOld ? FakeHost::Handle(&old) : nullptr);
    EXPECT_EQ(opened, 1) << row.name;
    EXPECT_EQ(shown, row.shown) << row.name;
    EXPECT_EQ(Lyrics(Alive()), row.lyrics) << row.name;
  }
}

// The ZW database component over the real one, one of its calls failing: the page class and
// object (GetEditPage), taking the edited lyric (SetEventData), the page's Apply (its data
// object refusing the text) or giving the lyric back (GetEventData).
enum class ZWFault { kNone, kGetEditPage, kSetEventData, kApply, kGetEventData };

class RefusingLyric : public zep::com::Implements<IZWLyricData> {
 public:
  explicit RefusingLyric(IZWLyricData* inner) : m_inner(inner) {}
  ~RefusingLyric() override { m_inner->Release(); }
  STDMETHODIMP GetLyric(char** text) override { return m_inner->GetLyric(text); }
  STDMETHODIMP SetLyric(const char*, DWORD) override { return E_FAIL; }

 private:
  IZWLyricData* m_inner;
};

class FailingZW : public zep::com::Implements<IZWDatabase> {
 public:
  FailingZW(IZWDatabase* inner, ZWFault fault) : m_inner(inner), m_fault(fault) {}
  ~FailingZW() override { m_inner->Release(); }
  STDMETHODIMP IsKind(const tagMPEVENT* event, int* kind) override { return m_inner->IsKind(event, kind); }
  STDMETHODIMP GetText(const tagMPEVENT* event, WCHAR** value, WCHAR** type) override {
    return m_inner->GetText(event, value, type);
  }
  STDMETHODIMP GetEditPage(int kind, CLSID* page, IUnknown** object) override {
    if (m_fault == ZWFault::kGetEditPage) return E_FAIL;
    const HRESULT hr = m_inner->GetEditPage(kind, page, object);
    if (FAILED(hr) || m_fault != ZWFault::kApply) return hr;
    IZWLyricData* data = nullptr;
    const HRESULT asked = (*object)->QueryInterface(IID_IZWLyricData, reinterpret_cast<void**>(&data));
    (*object)->Release();
    *object = nullptr;
    if (FAILED(asked)) return asked;
    auto* refusing = new RefusingLyric(data);
    refusing->AddRef();
    *object = refusing->Identity();
    return S_OK;
  }
  STDMETHODIMP SetEventData(int kind, const tagMPEVENT* event) override {
    return m_fault == ZWFault::kSetEventData ? E_FAIL : m_inner->SetEventData(kind, event);
  }
  STDMETHODIMP GetEventData(int kind, tagMPEVENT* event) override {
    return m_fault == ZWFault::kGetEventData ? E_FAIL : m_inner->GetEventData(kind, event);
  }
  STDMETHODIMP GetKinds(ZWKindInfo** kinds, int* count) override { return m_inner->GetKinds(kinds, count); }

 private:
  IZWDatabase* m_inner;
  ZWFault m_fault;
};

// Without the ZW database component there is no page: a lyric is neither opened nor written.
TEST_F(LyricsDialogTest, WithoutTheComponentNothingOpens) {
  ASSERT_EQ(CallModule("ZWDatabase.so", "DllUnregisterServer"), S_OK);
  if (doc->m_database) doc->m_database->Release();
  doc->m_database = nullptr;
  FakeEvent& old = Add(500, MPEVENT_META, 0, 0);
  old.data = {5, 'o', 'l', 'd'};
  auto* lane = dynamic_cast<CLyricsLane*>(Show(kKindLyrics));
  ASSERT_NE(lane, nullptr);
  typed = "Verse";
  for (POSITION event : {static_cast<POSITION>(nullptr), FakeHost::Handle(&old)}) {
    opened = 0;
    lane->OpenDialog(1920, event);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(Lyrics(Alive()), (std::vector<std::pair<int, std::string>>{{500, "old"}}));
  }
}

TEST_F(LyricsDialogTest, AFailingComponentCallWritesNothingAndSaysSo) {
  using Lyric = std::pair<int, std::string>;
  const std::string message = "The lyric could not be written. The song is unchanged.";
  struct Row {
    const char* name;
    ZWFault fault;
    bool editOld;
    std::vector<std::pair<std::string, std::string>> boxes;  // (text, the page's text then)
    std::vector<Lyric> lyrics;
  } rows[] = {
      {"no fault", ZWFault::kNone, true, {}, {{1920, "Verse"}}},
      {"no page", ZWFault::kGetEditPage, false, {{message, "(no page)"}}, {{500, "old"}}},
      // The page would show the text of the last lyric and write it over this one.
      {"the edited lyric not taken", ZWFault::kSetEventData, true, {{message, "(no page)"}}, {{500, "old"}}},
      {"the page's text refused", ZWFault::kApply, false, {{message, "Verse"}}, {{500, "old"}}},
      {"the page's text refused, editing", ZWFault::kApply, true, {{message, "Verse"}}, {{500, "old"}}},
      {"no lyric given back", ZWFault::kGetEventData, true, {{message, "Verse"}}, {{500, "old"}}},
  };
  AfxSetMessageBoxHook(&RefusedOk::Record);
  for (const Row& row : rows) {
    block->events.clear();
    FakeEvent& old = Add(500, MPEVENT_META, 0, 0);
    old.data = {5, 'o', 'l', 'd'};
    Add(960, MPEVENT_NOTE, 60, 100);
    auto* lane = dynamic_cast<CLyricsLane*>(Show(kKindLyrics));
    ASSERT_NE(lane, nullptr);
    IZWDatabase* real = nullptr;
    ASSERT_EQ(CoCreateInstance(zwdatabase::kDatabase, nullptr, CLSCTX_INPROC_SERVER, IID_IZWDatabase,
                               reinterpret_cast<void**>(&real)),
              S_OK);
    if (doc->m_database) doc->m_database->Release();
    auto* failing = new FailingZW(real, row.fault);
    failing->AddRef();
    doc->m_database = failing;
    typed = "Verse";
    follow = false;
    answer = IDOK;
    opened = 0;
    RefusedOk::boxes.clear();
    RefusedOk::dialog = nullptr;
    const size_t edits = std::count_if(host->log.begin(), host->log.end(),
                                       [](const std::string& l) { return l.rfind("begin edit", 0) == 0; });
    lane->OpenDialog(1920, row.editOld ? FakeHost::Handle(&old) : nullptr);
    EXPECT_EQ(opened, 1) << row.name;
    EXPECT_EQ(RefusedOk::boxes, row.boxes) << row.name;
    EXPECT_EQ(Lyrics(Alive()), row.lyrics) << row.name;
    const size_t after = std::count_if(host->log.begin(), host->log.end(),
                                       [](const std::string& l) { return l.rfind("begin edit", 0) == 0; });
    EXPECT_EQ(after - edits, row.boxes.empty() ? 1u : 0u) << row.name;
  }
  AfxSetMessageBoxHook(nullptr);
}

}  // namespace
}  // namespace ctrllane::test

namespace ctrllane::test {
namespace {

// A second section on the same song, as another editor below the first shows it: its own site
// (4 ticks a pixel) and a block of a second MIDI track, its bottom row a lane of CC 7.
class TwoSections : public SectionTest {
 protected:
  void SetUp() override {
    SectionTest::SetUp();
    if (HasFatalFailure()) return;
    otherBlock = &host->AddBlock(host->AddTrack("midi 2"), 0, 3840 * 8);
    otherSite.timeToX = [](int t) { return t / 4; };
    otherSite.xToTime = [](int x) { return x * 4; };
    ASSERT_TRUE(other.Open(&otherSite, CRect(0, 500, kWidth, 900), RECT{0, 0, kWidth, kHeight}));
    other.face->QueryInterface(IID_IControlSection, reinterpret_cast<void**>(&otherSection));
    ASSERT_NE(otherSection, nullptr);
    ASSERT_EQ(otherSection->SetHeaderWidth(127), S_OK);
    ASSERT_EQ(otherSection->SetBlock(FakeHost::Handle(&host->tracks[2]), FakeHost::Handle(otherBlock), -1), S_OK);
  }
  void TearDown() override {
    if (otherSection) otherSection->Release();
    other.Close();
    SectionTest::TearDown();
  }
  CLaneWnd* ShowOther(int kind) {
    EXPECT_EQ(otherSection->SetLaneKind(0, kind), S_OK);
    CLaneWnd* lane = other.page->m_view ? other.page->m_view->LaneAt(0) : nullptr;
    if (lane) lane->Reload();
    return lane;
  }

  // The arrow's press on the point of `from` at (x, y) and a drag sideways that leaves the lane
  // for where the pointer stands, `to`'s point `at`, where the window layer's drag drops it.
  // The drags the layer ran and their effects.
  struct Dragged {
    int drags;
    DWORD allowed, effect;
  };
  Dragged DragOut(CLaneWnd* from, int x, int y, CLaneWnd* to, POINT at) {
    zep::fwtest::DropOnWindow drop(to->GetSafeHwnd(), at);
    POINT screen = at;
    to->ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    // Two moves tell the arrow a drag sideways; two more reach the lane's own drag, whose
    // second finds the pointer out of the lane.
    for (int dx : {2, 30, 40, 50}) ::PostMessage(from->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx, y));
    from->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    MSG rest{};
    while (::PeekMessage(&rest, from->GetSafeHwnd(), WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {}
    return {drop.drags, drop.allowed, drop.effect};
  }

  SiteHost otherSite{host};
  zep::fwtest::SectionOnSite<CCtrlDoc, CCtrlPropPage> other;
  IControlSection* otherSection = nullptr;
  FakeBlock* otherBlock = nullptr;
};

std::vector<Point> ControllersOf(const FakeBlock& block, BYTE number) {
  std::vector<FakeEvent> alive;
  for (const FakeEvent& e : block.events)
    if (e.alive) alive.push_back(e);
  return Controllers(alive, number);
}

// A point dragged out of its lane goes on as the window layer's drag; dropped on a lane of
// another editor it is copied into that editor's block at the time under the pointer there
// (that editor's own zoom), in one "Copy" step, and the first block keeps it. The same the
// other way round.
TEST_F(TwoSections, APointDraggedOutOfItsLaneIsCopiedIntoAnotherEditorsLane) {
  Add(480, MPEVENT_CONTROL, 7, 10).selected = true;
  FakeEvent& theirs = host->AddEvent(*otherBlock, 960, MPEVENT_CONTROL);
  theirs.note = 7;
  theirs.velocity = 90;
  theirs.selected = true;
  CLaneWnd* mine = Show(8);
  CLaneWnd* below = ShowOther(8);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(below, nullptr);
  struct Way {
    const char* what;
    CLaneWnd* from;
    CLaneWnd* to;
    int time, value;  // the grabbed point
    int dropTime;     // where the pointer is in the other lane
    std::vector<Point> source, target;
  } ways[] = {
      {"down to the second editor", mine, below, 480, 10, 1920, {{480, 10}}, {{960, 90}, {1920, 10}}},
      {"up to the first editor", below, mine, 960, 90, 2880, {{960, 90}, {1920, 10}}, {{480, 10}, {2880, 90}}},
  };
  for (const Way& way : ways) {
    const int x = way.from->TimeToX(way.time) - way.from->m_originX;
    const int y = way.from->ValueToYInRect(way.value) - way.from->m_originY;
    const POINT at{way.to->TimeToX(way.dropTime) - way.to->m_originX, way.to->ValueToYInRect(64) - way.to->m_originY};
    host->log.clear();
    const Dragged drop = DragOut(way.from, x, y, way.to, at);
    EXPECT_EQ(drop.drags, 1) << way.what;
    EXPECT_EQ(drop.allowed, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK) << way.what;
    EXPECT_EQ(drop.effect, DROPEFFECT_COPY) << way.what;
    const FakeBlock& from = way.from == mine ? *block : *otherBlock;
    const FakeBlock& to = way.to == mine ? *block : *otherBlock;
    EXPECT_EQ(ControllersOf(from, 7), way.source) << way.what;
    EXPECT_EQ(ControllersOf(to, 7), way.target) << way.what;
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "begin edit Copy"), 1) << way.what;
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "begin edit Change Event"), 0) << way.what;
  }
}

// The conductor track's selected events go with a lane's drag, at the same distance from the
// grabbed point: copied into the conductor block beside the copy in another editor, moved by
// as much as the point within its own lane.
TEST_F(TwoSections, TheConductorsSelectedEventsGoWithAPointsDrag) {
  FakeBlock& conductor = host->AddBlock(host->tracks[0], 0, 3840 * 8);
  auto markers = [&] {
    std::vector<int64_t> out;
    for (const FakeEvent& e : conductor.events)
      if (e.alive && e.kind == MPEVENT_META) out.push_back(e.time);
    std::sort(out.begin(), out.end());
    return out;
  };
  struct Row {
    const char* what;
    bool out;  // dropped on the other editor's lane, else released inside its own
    std::vector<Point> mine, theirs;
    std::vector<int64_t> marks;
  } rows[] = {
      {"out to the other editor", true, {{480, 10}}, {{1920, 10}}, {960, 2400}},
      {"inside its lane", false, {{1440, 10}}, {}, {1920}},
  };
  for (const Row& row : rows) {
    block->events.clear();
    otherBlock->events.clear();
    conductor.events.clear();
    Add(480, MPEVENT_CONTROL, 7, 10).selected = true;
    FakeEvent& verse = host->AddEvent(conductor, 960, MPEVENT_META);
    verse.data = {0x06, 'V'};
    verse.selected = true;
    CLaneWnd* mine = Show(8);
    CLaneWnd* below = ShowOther(8);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(below, nullptr);
    const int x = mine->TimeToX(480) - mine->m_originX, y = mine->ValueToYInRect(10) - mine->m_originY;
    if (row.out) {
      const POINT at{below->TimeToX(1920) - below->m_originX, below->ValueToYInRect(64) - below->m_originY};
      EXPECT_EQ(DragOut(mine, x, y, below, at).effect, DROPEFFECT_COPY) << row.what;
    } else {
      const POINT end{mine->TimeToX(1440) - mine->m_originX, y};
      POINT screen = end;
      mine->ClientToScreen(&screen);
      ::SetCursorPos(screen.x, screen.y);
      for (int dx : {2, 30, 40, 50}) ::PostMessage(mine->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx, y));
      ::PostMessage(mine->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(end.x, end.y));
      mine->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    }
    EXPECT_EQ(ControllersOf(*block, 7), row.mine) << row.what;
    EXPECT_EQ(ControllersOf(*otherBlock, 7), row.theirs) << row.what;
    EXPECT_EQ(markers(), row.marks) << row.what;
  }
}

// Inside its lane the drag stays the lane's own: released there it moves the point, and the
// window layer's drag never starts.
TEST_F(TwoSections, APointDraggedInsideItsLaneStaysTheLanesOwnDrag) {
  Add(480, MPEVENT_CONTROL, 7, 10).selected = true;
  CLaneWnd* mine = Show(8);
  ASSERT_NE(mine, nullptr);
  CLaneWnd* below = ShowOther(8);
  ASSERT_NE(below, nullptr);
  zep::fwtest::DropOnWindow drop(below->GetSafeHwnd(), POINT{10, 10});
  const int x = mine->TimeToX(480) - mine->m_originX, y = mine->ValueToYInRect(10) - mine->m_originY;
  POINT end{mine->TimeToX(1440) - mine->m_originX, y};
  POINT screen = end;
  mine->ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  for (int dx : {2, 30, 40, 50}) ::PostMessage(mine->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx, y));
  ::PostMessage(mine->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(end.x, end.y));
  host->log.clear();
  mine->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  EXPECT_EQ(drop.drags, 0);
  EXPECT_EQ(ControllersOf(*block, 7), (std::vector<Point>{{1440, 10}}));
  EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "begin edit Change Event"), 1);
}

}  // namespace
}  // namespace ctrllane::test

namespace ctrllane::test {
namespace {

// The pencil on a selected point: dragged mostly sideways it moves the point in time only,
// mostly up or down in value only, and in the velocity lane only ever in value; the drag runs
// as one between windows, here dropped on the lane itself (a move, one "Change Event" step).
TEST_F(SectionTest, APointDraggedWithThePencilMovesInTimeOrInValueOnly) {
  struct Row {
    const char* what;
    int kind;
    int dx, dy;           // the two first moves' direction
    int dropTime, dropValue;  // where the pointer is let go
    bool timeMoves;
  } rows[] = {
      {"sideways", 8, 1, 0, 1440, 90, true},
      {"up", 8, 0, -1, 2400, 90, false},
      {"velocity, sideways", kKindVelocity, 1, 0, 1440, 40, false},
  };
  for (const Row& row : rows) {
    block->events.clear();
    FakeEvent& e = row.kind == kKindVelocity ? Add(480, MPEVENT_NOTE, 60, 100) : Add(480, MPEVENT_CONTROL, 7, 100);
    e.selected = true;
    e.duration = 240;
    CLaneWnd* lane = Show(row.kind);
    ASSERT_NE(lane, nullptr) << row.what;
    view->m_tool = 1;
    lane->SelectTool(1);
    const int x = lane->TimeToX(480) - lane->m_originX, y = lane->ValueToYInRect(100) - lane->m_originY;
    const POINT at{lane->TimeToX(row.dropTime) - lane->m_originX, lane->ValueToYInRect(row.dropValue) - lane->m_originY};
    const int valueThere = lane->YToValue(at.y + lane->m_originY);
    host->log.clear();
    {
      zep::fwtest::DropOnWindow drop(lane->GetSafeHwnd(), at);
      for (int step : {2, 30})
        ::PostMessage(lane->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + row.dx * step, y + row.dy * step));
      lane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
      EXPECT_EQ(drop.drags, 1) << row.what;
      EXPECT_EQ(drop.effect, DROPEFFECT_MOVE) << row.what;
    }
    const std::vector<FakeEvent> after = Alive();
    ASSERT_EQ(after.size(), 1u) << row.what;
    EXPECT_EQ(after[0].time, row.timeMoves ? row.dropTime : 480) << row.what;
    EXPECT_EQ(after[0].velocity, row.timeMoves ? 100 : valueThere) << row.what;
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "begin edit Change Event"), 1) << row.what;
    lane->SelectTool(0);
    view->m_tool = 0;
  }
}

}  // namespace
}  // namespace ctrllane::test

namespace ctrllane::test {
namespace {

// The tempo lane shows the conductor's block: its drag data holds its events as the
// conductor's alone (what the conductor's lanes take, nothing twice), and the pencil dragged up
// over one of its points raises that tempo in place.
TEST_F(SectionTest, TheTempoLanesEventsTravelAsTheConductorsAlone) {
  FakeBlock& conductor = host->AddBlock(host->tracks[0], 0, 3840 * 8);
  FakeEvent& tempo = host->AddEvent(conductor, 1920, MPEVENT_META);
  tempo.data = {0x51, 0x07, 0xA1, 0x20};  // 120 beats a minute
  tempo.selected = true;
  CLaneWnd* lane = Show(kKindTempo);
  ASSERT_NE(lane, nullptr);
  ASSERT_EQ(lane->GetItemCount(), 1);
  {
    std::unique_ptr<COleDataSource> source = GrabPoint(lane, tempo, 0);
    ASSERT_TRUE(source);
    COleDataObject data;
    data.Attach(source->GetDataObject(), FALSE);
    IStorage* storage = lane->m_clipFormat.GetStorage(&data);
    ASSERT_NE(storage, nullptr);
    CEventTransform events(doc);
    CCondTrackTransform conductors(doc);
    EXPECT_FALSE(events.LoadFromStorage(storage, 1));
    ASSERT_TRUE(conductors.LoadFromStorage(storage, 0));
    EXPECT_EQ(conductors.m_events.GetCount(), 1);
  }
  view->m_tool = 1;
  lane->SelectTool(1);
  const int x = lane->TimeToX(1920) - lane->m_originX, y = lane->ValueToYInRect(120) - lane->m_originY;
  const POINT at{x, lane->ValueToYInRect(200) - lane->m_originY};
  const int bpm = lane->YToValue(at.y + lane->m_originY);
  {
    zep::fwtest::DropOnWindow drop(lane->GetSafeHwnd(), at);
    for (int step : {2, 30}) ::PostMessage(lane->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y - step));
    lane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    EXPECT_EQ(drop.effect, DROPEFFECT_MOVE);
  }
  lane->SelectTool(0);
  view->m_tool = 0;
  std::vector<FakeEvent> alive;
  for (const FakeEvent& e : conductor.events)
    if (e.alive) alive.push_back(e);
  ASSERT_EQ(alive.size(), 1u);
  EXPECT_EQ(alive[0].time, 1920);
  ASSERT_EQ(alive[0].data.size(), 4u);
  const int micros = (alive[0].data[1] << 16) | (alive[0].data[2] << 8) | alive[0].data[3];
  EXPECT_EQ(micros, 60000000 / bpm);
  EXPECT_TRUE(block->events.empty()) << "nothing reached the MIDI track's block";
}

// A tempo lane opened while the conductor track has no block yet shows nothing; once the
// conductor gets its block, the notice of that track loads its tempo, a notice of another
// track does not.
TEST_F(SectionTest, TheTempoLaneTakesTheConductorsBlockThatCameAfterIt) {
  CLaneWnd* lane = Show(kKindTempo);
  ASSERT_NE(lane, nullptr);
  EXPECT_EQ(lane->GetItemCount(), 0);
  FakeBlock& conductor = host->AddBlock(host->tracks[0], 0, 3840 * 8);
  host->AddEvent(conductor, 960, MPEVENT_META).data = {0x51, 0x0F, 0x42, 0x40};  // 60 beats a minute
  lane->OnTrackNotify(Track());
  EXPECT_EQ(lane->GetItemCount(), 0) << "another track's notice";
  lane->OnTrackNotify(FakeHost::Handle(&host->tracks[0]));
  ASSERT_EQ(lane->GetItemCount(), 1);
  EXPECT_EQ(lane->GetItemAt(0)->value, 60);
  EXPECT_EQ(lane->GetItemAt(0)->time, 960);
}

}  // namespace
}  // namespace ctrllane::test

namespace ctrllane::test {
namespace {

// The pencil on empty space draws with the section's own pen numbering (0 line, 2 parabola,
// 3 square root), which is not the program's (there 2 is the root and 3 the square): a drag
// from 0 at a measure's start to 127 at its end puts the middle value where the shape has it.
// A number past the section's shapes draws nothing.
// The middle values are the ones inserted at 1920.
TEST_F(SectionTest, ThePencilDrawsTheSectionsOwnPenShapes) {
  for (const cases::PenShapeRow& row : cases::PenShapeRows()) {
    block->events.clear();
    CLaneWnd* lane = Show(8);
    ASSERT_NE(lane, nullptr);
    ASSERT_EQ(section->SetPenStyle(240, row.shape), S_OK);
    view->m_tool = 1;
    lane->SelectTool(1);
    const int x0 = lane->TimeToX(0) - lane->m_originX, y0 = lane->ValueToYInRect(0) - lane->m_originY;
    POINT end{lane->TimeToX(3840) - lane->m_originX, lane->ValueToYInRect(127) - lane->m_originY};
    lane->ClientToScreen(&end);
    ::SetCursorPos(end.x, end.y);
    for (int step : {1, 2}) ::PostMessage(lane->GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x0 + step, y0));
    ::PostMessage(lane->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x0, y0));
    lane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
    MSG rest{};
    while (::PeekMessage(&rest, lane->GetSafeHwnd(), WM_MOUSEMOVE, WM_LBUTTONUP, PM_REMOVE)) {}
    lane->SelectTool(0);
    view->m_tool = 0;
    const std::vector<Point> points = Controllers(Alive(), 7);
    const auto middle = std::find_if(points.begin(), points.end(), [](const Point& p) { return p.time == 1920; });
    if (row.middle < 0) {
      EXPECT_TRUE(points.empty()) << row.shape;
      continue;
    }
    ASSERT_NE(middle, points.end()) << row.shape;
    EXPECT_NEAR(middle->value, row.middle, 1) << row.shape;
    EXPECT_NEAR(points.back().value, 127, 1) << row.shape;
  }
}

// The names of the undoable edits the host was asked to open, the empty ones (selection
// changes) left out.
std::vector<std::string> NamedEdits(const std::vector<std::string>& log) {
  std::vector<std::string> names;
  const std::string begin = "begin edit ";
  for (const std::string& line : log)
    if (line.rfind(begin, 0) == 0 && line.size() > begin.size()) names.push_back(line.substr(begin.size()));
  return names;
}

// The press of a tool at a lane point with a release waiting in the queue (a band the press
// starts ends where it began); the release is taken away when nothing used it.
void PressWithRelease(CLaneWnd* lane, UINT keys, CPoint at) {
  ::PostMessage(lane->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  lane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(at.x, at.y));
  MSG left{};
  while (::PeekMessage(&left, lane->GetSafeHwnd(), WM_MOUSEMOVE, WM_LBUTTONUP, PM_REMOVE)) {
  }
}

// Each writing action of the voice, system exclusive and lyrics lanes, and deleting by command,
// cut or eraser, is one undoable edit under its own name, and the song changes inside it.
TEST_F(SectionTest, EachWritingActionIsOneEditUnderItsName) {
  struct Row {
    const char* what;
    int kind;
    std::function<BOOL(CLaneWnd*)> act;
    const char* name;
  };
  const Row rows[] = {
      {"voice", kKindVoice,
       [](CLaneWnd* l) { return dynamic_cast<CVoiceLane*>(l)->WriteVoice(960, nullptr, 1, 3, 5, 0); }, "Insert Event"},
      {"system exclusive", kKindSysEx,
       [](CLaneWnd* l) {
         auto* sysex = dynamic_cast<CSysExLane*>(l);
         sysex->m_editTime = 960;
         sysex->m_editHandle = nullptr;
         return sysex->ApplyText("41 10");
       },
       "Insert Event"},
      {"lyric at the position", kKindLyrics,
       [](CLaneWnd* l) { return dynamic_cast<CLyricsLane*>(l)->WriteLyric("yo", 480, nullptr, FALSE, 1252); },
       "Insert Event"},
      {"lyrics on the notes", kKindLyrics,
       [](CLaneWnd* l) { return dynamic_cast<CLyricsLane*>(l)->WriteLyric("la li", 0, nullptr, TRUE, 1252); },
       "Insert Event"},
      {"delete command", 8, [](CLaneWnd* l) {
         l->SendMessage(WM_COMMAND, kCmdDelete, 0);
         return TRUE;
       },
       "Delete"},
      {"cut", 8, [](CLaneWnd* l) {
         l->SendMessage(WM_COMMAND, kCmdCut, 0);
         return TRUE;
       }, "Delete"},
      {"eraser", 8,
       [](CLaneWnd* l) {
         l->SelectTool(2);
         PressWithRelease(l, 0, CPoint(l->TimeToX(480) - l->m_originX, l->ValueToYInRect(10) - l->m_originY));
         l->SelectTool(0);
         return TRUE;
       },
       "Delete"},
  };
  for (const Row& row : rows) {
    block->events.clear();
    Add(480, MPEVENT_CONTROL, 7, 10).selected = true;
    Add(960, MPEVENT_NOTE, 60, 100);
    Add(1920, MPEVENT_NOTE, 62, 100);
    CLaneWnd* lane = Show(row.kind);
    ASSERT_NE(lane, nullptr) << row.what;
    const std::vector<FakeEvent> before = Alive();
    host->log.clear();
    ASSERT_TRUE(row.act(lane)) << row.what;
    EXPECT_EQ(NamedEdits(host->log), std::vector<std::string>{row.name}) << row.what;
    EXPECT_EQ(host->openBrackets, 0) << row.what;
    const std::vector<FakeEvent> after = Alive();
    const bool changed = after.size() != before.size() ||
                         !std::equal(after.begin(), after.end(), before.begin(), [](const FakeEvent& a, const FakeEvent& b) {
                           return a.kind == b.kind && a.time == b.time && a.data == b.data;
                         });
    EXPECT_TRUE(changed) << row.what;
  }
}

// The song refusing one write of a voice event put before a tick's notes, or of lyrics laid
// on the notes: the call reports FALSE and says so, the rest is not written, nothing already in
// the song is lost, and what went in stays in the one edit that Undo takes back; the message
// comes once that edit is closed.
TEST_F(SectionTest, AWriteTheSongRefusesEndsTheEditWithAMessageAndLosesNothing) {
  using Lyric = std::pair<int, std::string>;
  using Fault = zep::testing::FaultyEventList;
  const std::string unchanged = "The event could not be written. The song is unchanged.";
  const std::string lyricUnchanged = "The lyric could not be written. The song is unchanged.";
  const std::string partly = "Not every event could be written. Undo takes back those that were.";
  struct Row {
    const char* what;
    bool lyrics;
    Fault::Call refused;  // kInsert or kDelete
    int nth;              // the refused call of that kind, from 1; 0: none
    bool followNoteOn;
    std::vector<std::string> boxes;
    // Voice: (kind, note) of the block's events in its order (the test host adds each new
    // event at the end); lyrics: the block's lyrics.
    std::vector<std::pair<DWORD, int>> events;
    std::vector<Lyric> lyricsLeft;
  };
  const DWORD voice = MPEVENT_VOICE, note = MPEVENT_NOTE;
  const Row rows[] = {
      {"voice, nothing refused", false, Fault::kInsert, 0, false, {}, {{note, 48}, {voice, 1}, {note, 60}, {note, 64}}, {}},
      {"voice event refused", false, Fault::kInsert, 1, false, {unchanged}, {{note, 48}, {note, 60}, {note, 64}}, {}},
      {"first note's copy refused", false, Fault::kInsert, 2, false, {partly},
       {{note, 48}, {note, 60}, {note, 64}, {voice, 1}}, {}},
      {"second note's copy refused", false, Fault::kInsert, 3, false, {partly},
       {{note, 48}, {note, 64}, {voice, 1}, {note, 60}}, {}},
      {"first note's old place kept", false, Fault::kDelete, 1, false, {partly},
       {{note, 48}, {note, 60}, {note, 64}, {voice, 1}, {note, 60}}, {}},
      {"lyric at the position refused", true, Fault::kInsert, 1, false, {lyricUnchanged}, {}, {{500, "old"}}},
      {"notes, nothing refused", true, Fault::kInsert, 0, true, {}, {}, {{960, "la"}, {1920, "li"}, {3840, "lolu"}}},
      {"notes, the edited lyric kept", true, Fault::kDelete, 1, true, {lyricUnchanged}, {}, {{500, "old"}}},
      {"notes, the first syllable refused", true, Fault::kInsert, 1, true, {partly}, {}, {}},
      {"notes, the second syllable refused", true, Fault::kInsert, 2, true, {partly}, {}, {{960, "la"}}},
      {"notes, the rest refused", true, Fault::kInsert, 3, true, {partly}, {}, {{960, "la"}, {1920, "li"}}},
  };
  // Each box shows with the song's edit closed: its loop never runs under the edit's lock.
  static FakeHost* boxHost = nullptr;
  static std::vector<int> bracketsAtBox;
  boxHost = host;
  AfxSetMessageBoxHook([](LPCTSTR text, LPCTSTR caption, UINT type) {
    bracketsAtBox.push_back(boxHost->openBrackets);
    return zep::fwtest::RecordBox(text, caption, type);
  });
  for (const Row& row : rows) {
    bracketsAtBox.clear();
    block->events.clear();
    Add(480, note, 48, 100);
    if (row.lyrics) {
      Add(500, MPEVENT_META, 0, 0).data = {5, 'o', 'l', 'd'};
      Add(960, note, 60, 100);
      Add(1920, note, 64, 100);
    } else {
      Add(960, note, 60, 100);
      Add(960, note, 64, 100);
    }
    CLaneWnd* lane = Show(row.lyrics ? kKindLyrics : kKindVoice);
    ASSERT_NE(lane, nullptr) << row.what;
    Fault faulty(doc->m_pEventList);
    int calls = 0;
    faulty.m_refuse = [&](Fault::Call call, int level, const MPOBJECTID*) {
      return call == row.refused && level == MPLEVEL_EVENT && ++calls == row.nth;
    };
    IMPEventList* const song = doc->m_pEventList;
    doc->m_pEventList = &faulty;
    host->log.clear();
    zep::fwtest::RecordedBoxes().clear();
    BOOL written = FALSE;
    if (row.lyrics) {
      const POSITION edited = row.followNoteOn ? FakeHost::Handle(&block->events[1]) : nullptr;
      written = dynamic_cast<CLyricsLane*>(lane)->WriteLyric(row.followNoteOn ? "la li lo lu" : "yo", 500, edited,
                                                            row.followNoteOn, 1252);
    } else {
      written = dynamic_cast<CVoiceLane*>(lane)->WriteVoice(960, nullptr, 1, 3, 5, 0);
    }
    doc->m_pEventList = song;
    EXPECT_EQ(written != FALSE, row.boxes.empty()) << row.what;
    EXPECT_EQ(zep::fwtest::RecordedBoxes(), row.boxes) << row.what;
    EXPECT_EQ(bracketsAtBox, std::vector<int>(row.boxes.size(), 0)) << row.what << ": the edit closed before the box";
    EXPECT_EQ(NamedEdits(host->log), std::vector<std::string>{"Insert Event"}) << row.what;
    EXPECT_EQ(host->openBrackets, 0) << row.what;
    if (row.lyrics) {
      EXPECT_EQ(Lyrics(Alive()), row.lyricsLeft) << row.what;
      continue;
    }
    std::vector<std::pair<DWORD, int>> events;
    for (const FakeEvent& e : Alive()) events.emplace_back(e.kind, e.note);
    EXPECT_EQ(events, row.events) << row.what;
  }
  AfxSetMessageBoxHook(nullptr);
}

// The eraser deletes the point it presses with the rest of the selection the press leaves:
// alone without Ctrl, added to it with Ctrl, the whole selection on a selected point; a press
// beside the points deletes nothing and clears the selection; a link block keeps everything.
TEST_F(SectionTest, TheEraserDeletesThePressedPointWithTheSelectionThePressLeaves) {
  struct Row {
    const char* what;
    bool secondSelected;
    int pressed;  // the index of the point pressed, -1 beside them
    UINT keys;
    DWORD blockType;
    std::vector<Point> left;
  };
  const Row rows[] = {
      {"a point", false, 1, 0, 0, {{480, 10}, {2400, 64}}},
      {"a point with ctrl", false, 1, MK_CONTROL, 0, {{2400, 64}}},
      {"a selected point", true, 0, 0, 0, {{2400, 64}}},
      {"beside the points", true, -1, 0, 0, {{480, 10}, {1600, 64}, {2400, 64}}},
      {"a link block", false, 1, 0, 4, {{480, 10}, {1600, 64}, {2400, 64}}},
  };
  AfxSetMessageBoxHook(zep::fwtest::RecordBox);
  for (const Row& row : rows) {
    block->events.clear();
    block->type = row.blockType;
    Add(480, MPEVENT_CONTROL, 7, 10).selected = true;
    Add(1600, MPEVENT_CONTROL, 7, 64).selected = row.secondSelected;
    Add(2400, MPEVENT_CONTROL, 7, 64);
    CLaneWnd* lane = Show(8);
    ASSERT_NE(lane, nullptr) << row.what;
    lane->SelectTool(2);
    const CPoint at = row.pressed < 0 ? CPoint(lane->TimeToX(1000) - lane->m_originX, 3)
                                      : CPoint(lane->TimeToX(static_cast<int>(block->events[row.pressed].time)) - lane->m_originX,
                                               lane->ValueToYInRect(block->events[row.pressed].velocity) - lane->m_originY);
    PressWithRelease(lane, row.keys, at);
    lane->SelectTool(0);
    EXPECT_EQ(Controllers(Alive(), 7), row.left) << row.what;
    if (row.pressed < 0) {
      for (const FakeEvent& e : Alive()) EXPECT_FALSE(e.selected) << row.what;
    }
  }
  AfxSetMessageBoxHook(nullptr);
  block->type = 0;
}

// The items of the lane's context menu as it opened: id, text and whether checked and greyed,
// with the "&Job" submenu's items.
struct ShownItem {
  UINT id;
  std::string text;
  bool checked, grayed;
  bool operator==(const ShownItem&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const ShownItem& i) {
    return out << i.id << " \"" << i.text << "\"" << (i.checked ? " checked" : "") << (i.grayed ? " greyed" : "");
  }
};
std::vector<ShownItem> g_shownMenu, g_shownJobs;
// The commands of the shown menu's items drawn with an image.
std::vector<UINT> g_shownImages;

std::vector<ShownItem> ShownItems(HMENU handle, std::vector<UINT>* images = nullptr) {
  std::vector<ShownItem> items;
  CMenu* menu = handle ? CMenu::FromHandle(handle) : nullptr;
  for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) {
    CString text;
    menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    const UINT state = menu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
    // An item the lane's menu draws itself carries its text and image in its item data.
    const auto* data = (state & MF_OWNERDRAW)
                           ? reinterpret_cast<const MenuItemData*>(menu->GetItemData(static_cast<UINT>(i), MF_BYPOSITION))
                           : nullptr;
    if (data) text = data->text;
    if (data && data->image >= 0 && images) images->push_back(menu->GetMenuItemID(i));
    items.push_back({menu->GetMenuItemID(i), std::string(text), (state & MF_CHECKED) != 0, (state & MF_GRAYED) != 0});
  }
  return items;
}

LRESULT RecordLaneMenu(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->message == WM_INITMENUPOPUP) {
    const HMENU popup = reinterpret_cast<HMENU>(sent->wParam);
    g_shownImages.clear();
    g_shownMenu = ShownItems(popup, &g_shownImages);
    for (int i = 0; i < ::GetMenuItemCount(popup); ++i)
      if (HMENU sub = ::GetSubMenu(popup, i)) g_shownJobs = ShownItems(sub);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The lane's context menu: the tools with the current one checked, the edit commands greyed
// as the selection, the clipboard and a link block allow, the job plug-ins of the catalogue
// and Edit Point checked while it is on, the tools drawn with their images; each chosen item
// does its command.
TEST_F(SectionTest, TheContextMenuShowsTheLanesStateAndRunsItsCommands) {
  for (auto [index, type, name] : {std::tuple{0, 0x441u, "Humanize"}, std::tuple{2, 0x2u, "Filter"},
                                   std::tuple{3, 0x443u, "Quantize"}}) {
    auto* entry = new CMidiPluginInfo;
    entry->m_index = index;
    entry->m_type = type;
    entry->m_displayName = name;
    doc->m_pluginList->m_catalogue.Add(entry);
  }
  Add(480, MPEVENT_CONTROL, 7, 10).selected = true;
  Add(1600, MPEVENT_CONTROL, 7, 64);
  CLaneWnd* lane = Show(8);
  ASSERT_NE(lane, nullptr);
  lane->SendMessage(WM_COMMAND, kCmdCopy, 0);  // the clipboard holds the lane's data
  HHOOK hook = SetWindowsHookEx(WH_CALLWNDPROC, &RecordLaneMenu, nullptr, 0);
  ASSERT_NE(hook, nullptr);
  auto open = [&](UINT choice) {
    g_shownMenu.clear();
    g_shownJobs.clear();
    POINT at{200, 20};
    lane->ClientToScreen(&at);
    CMenu::SetAutoChoice(choice);
    lane->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(lane->GetSafeHwnd()), MAKELPARAM(at.x, at.y));
    CMenu::SetAutoChoice(0);
  };
  struct Row {
    const char* what;
    bool selected;
    DWORD blockType;
    BYTE tool, editPoint;
    std::vector<UINT> grayed;
  };
  const Row rows[] = {
      {"a selection", true, 0, 0, 0, {}},
      {"no selection, the pencil, edit point on", false, 0, 1, 1, {kCmdCut, kCmdCopy, kCmdDelete}},
      {"a link block", true, 4, 2, 0, {kCmdCut, kCmdPaste, kCmdDelete}},
  };
  for (const Row& row : rows) {
    block->type = row.blockType;
    block->events[0].selected = row.selected;
    view->m_tool = row.tool;
    view->m_editPoint = row.editPoint;
    open(kCmdArrow + row.tool);  // choosing the current tool changes nothing
    auto item = [&](UINT id, const char* text, bool checked = false) {
      const bool grayed = std::find(row.grayed.begin(), row.grayed.end(), id) != row.grayed.end();
      return ShownItem{id, text, checked, grayed};
    };
    EXPECT_EQ(g_shownMenu, (std::vector<ShownItem>{item(kCmdArrow, "&Arrow", row.tool == 0),
                                                   item(kCmdPencil, "&Pencil", row.tool == 1),
                                                   item(kCmdEraser, "&Eraser", row.tool == 2), item(0, ""),
                                                   item(kCmdCut, "Cu&t"), item(kCmdCopy, "&Copy"), item(kCmdPaste, "&Paste"),
                                                   item(kCmdDelete, "&Delete"), item(0, ""), item(0xFFFFFFFFu, "&Job"), item(0, ""),
                                                   item(kCmdEditPoint, "&Edit Point", row.editPoint != 0)}))
        << row.what;
    EXPECT_EQ(g_shownJobs, (std::vector<ShownItem>{{kCmdJobFirst, "Humanize", false, false},
                                                   {kCmdJobFirst + 3, "Quantize", false, false}}))
        << row.what;
    EXPECT_EQ(g_shownImages, (std::vector<UINT>{kCmdArrow, kCmdPencil, kCmdEraser})) << row.what;
    EXPECT_EQ(lane->m_menuTime, -1) << row.what;
  }
  block->type = 0;
  view->m_tool = 0;
  view->m_editPoint = 0;
  site.notifyResult = E_FAIL;  // the editor leaves the tool to the lanes
  open(kCmdEraser);
  EXPECT_EQ(view->m_tool, 2);
  EXPECT_TRUE(lane->IsCurrentTool(2));
  open(kCmdEditPoint);
  EXPECT_EQ(view->m_editPoint, 1);
  open(kCmdEditPoint);
  EXPECT_EQ(view->m_editPoint, 0);
  site.ranPlugins.clear();
  open(kCmdJobFirst + 3);
  EXPECT_EQ(site.ranPlugins, std::vector<int>{3});
  block->events[0].selected = true;
  open(kCmdDelete);
  EXPECT_EQ(Controllers(Alive(), 7), (std::vector<Point>{{1600, 64}}));
  UnhookWindowsHookEx(hook);
}

}  // namespace
}  // namespace ctrllane::test
