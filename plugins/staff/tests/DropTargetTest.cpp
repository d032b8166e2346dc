// The staff pane as a drop target and a drag source on a real song: the data it takes, the pen's
// note ghost that follows a drag of another editor's data over it, and the event a drag of its
// notes names as the one the drag started from.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/DetectDrag.h"
#include "framework/view/EventTransform.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Ole.h"
#include "plugins/staff/tests/PaneGestures.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"
#include "plugins/staff/window/StaffEditWnd.h"

namespace zep::staff::test {
namespace {

class DropTarget : public StaffPaneLayoutTest {
 protected:
  void SetUp() override {
    StaffPaneLayoutTest::SetUp();
    if (HasFatalFailure()) return;
    AddNotesTo(m_midi, m_block, {{0, 67, m_q}});
    m_pane = OpenPane(m_staff, m_midi, m_block);
    ASSERT_NE(m_pane, nullptr);
  }
  void TearDown() override {
    if (m_pane && m_pane->GetSafeHwnd()) m_pane->DestroyWindow();
    m_pane.reset();
    StaffPaneLayoutTest::TearDown();
  }
  void Layout() { LayOutPane(m_staff, m_pane.get()); }
  // The laid-out head of the note at a song time.
  const CSymHead* HeadAt(int time) {
    const CSymHead* h = PaneHeadAt(m_pane.get(), time);
    if (!h) ADD_FAILURE() << "no head at " << time;
    return h;
  }
  std::u16string EventsName() { return reinterpret_cast<const char16_t*>(CEventTransform(m_staff).GetName()); }
  std::u16string ConductorName() { return reinterpret_cast<const char16_t*>(CCondTrackTransform(m_staff).GetName()); }
  // Another editor's drag of one C at its start.
  std::unique_ptr<COleDataSource> EditorNote() {
    IStorage* root = CreateMemoryStorage();
    if (!root) return nullptr;
    CEventTransform out(m_staff);
    out.m_editorValue = 60;
    auto* r = new tagMPEVENT{};
    r->kind = MPEVENT_NOTE;
    r->format = MPTIME_TICKS;
    r->bytes[0] = 60;
    r->bytes[1] = 100;
    r->duration = static_cast<DWORD>(m_q);
    out.m_events.AddTail(r);
    if (!out.WriteToStorage(root, 0)) {
      root->Release();
      return nullptr;
    }
    CClipFormat format;
    return std::unique_ptr<COleDataSource>(format.CreateDataSource(root));
  }
  std::unique_ptr<CStaffEditWnd> m_pane;
};

// The pane takes the score data's stream of one of its staffs or another editor's events; the
// conductor track's events alone only while the drag is its own; nothing when no staff is shown.
TEST_F(DropTarget, ItTakesAStreamOfAShownStaffOrEventsAndTheConductorsOnlyFromItsOwnDrag) {
  const std::u16string events = EventsName(), conductor = ConductorName();
  struct Case {
    const char* what;
    std::vector<std::u16string> elements;
    int ownDrag;
    bool staffShown, taken;
  };
  const Case cases[] = {
      {"nothing in it", {}, 0, true, false},
      {"the first staff's score stream", {u"Score Event Transform0"}, 0, true, true},
      {"a score stream numbered past the shown staffs", {u"Score Event Transform1"}, 0, true, false},
      {"another editor's events", {events}, 0, true, true},
      {"the conductor's events from elsewhere", {conductor}, 0, true, false},
      {"the conductor's events of the pane's own drag", {conductor}, 1, true, true},
      {"events with no staff shown", {events, u"Score Event Transform0"}, 0, false, false},
  };
  const int x = 300, y = 150;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_pane->SetShownTracks(c.staffShown ? std::vector<POSITION>{m_midi} : std::vector<POSITION>{});
    m_pane->m_layout.m_curRow = c.staffShown ? 0 : -1;
    std::unique_ptr<COleDataSource> source = DataWithElements(c.elements);
    ASSERT_NE(source, nullptr);
    COleDataObject data;
    data.Attach(source->GetDataObject(), FALSE);
    m_pane->m_dragSource = c.ownDrag;
    EXPECT_EQ(m_pane->CanAcceptData(&data), c.taken ? TRUE : FALSE);
    const DROPEFFECT want = !c.taken ? DROPEFFECT_NONE : c.ownDrag ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    EXPECT_EQ(m_pane->OnDragOver(&data, 0, x, y), want);
    EXPECT_EQ(m_pane->OnDragOver(&data, MK_CONTROL, x, y), c.taken ? DROPEFFECT_COPY : DROPEFFECT_NONE) << "Ctrl copies";
    m_pane->m_dragSource = 0;
  }
}

// Another editor's data dragged over the pane shows the pen's note ghost at the pointer until it
// leaves or is dropped; data the pane refuses shows none, and the pane's own drag keeps the
// ghosts of the notes it carries.
TEST_F(DropTarget, AnotherEditorsDataShowsThePensNoteGhostUntilItLeavesOrIsDropped) {
  const int q = m_q;
  std::unique_ptr<COleDataSource> note = EditorNote(), refused = DataWithElements({});
  ASSERT_NE(note, nullptr);
  ASSERT_NE(refused, nullptr);
  COleDataObject taken, empty;
  taken.Attach(note->GetDataObject(), FALSE);
  empty.Attach(refused->GetDataObject(), FALSE);
  const CStaffLayout::Ghost& ghost = m_pane->m_layout.m_ghost;
  const int y = HeadAt(0)->m_rect.CenterPoint().y;
  const int beat3 = m_pane->m_layout.TimeToX(2 * q) - m_pane->m_layout.m_scrollX + 2;
  const CPoint first(200, y), second(beat3, y);
  struct Case {
    const char* what;
    COleDataObject* data;
    bool drop;
    int ghostOver;  // the ghost's mode while over the pane
  };
  const Case cases[] = {
      {"another editor's note, leaving", &taken, false, 1},
      {"another editor's note, dropped", &taken, true, 1},
      {"data the pane refuses", &empty, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int undo = m_doc->GetUndoIndex();
    m_pane->OnDragEnter(c.data, MK_LBUTTON, first.x, first.y);
    EXPECT_EQ(ghost.mode, c.ghostOver);
    if (c.ghostOver) {
      EXPECT_EQ(ghost.at, first);
    }
    m_pane->OnDragOver(c.data, MK_LBUTTON, second.x, second.y);
    EXPECT_EQ(ghost.mode, c.ghostOver);
    if (c.ghostOver) {
      EXPECT_EQ(ghost.at, second) << "it follows the pointer";
    }
    if (c.drop) {
      EXPECT_TRUE(m_pane->OnDrop(c.data, DROPEFFECT_COPY, second.x, second.y));
      std::vector<std::pair<int, int>> notes = BlockNotes(m_staff, m_midi, m_block, 0);
      std::sort(notes.begin(), notes.end());
      EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{0, 67}, {2 * q, 67}})) << "the C dropped at G on beat 3";
    } else {
      m_pane->OnDragLeave();
    }
    EXPECT_EQ(ghost.mode, 0) << "gone";
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
    Layout();
  }
  // The pane's own drag of its G: the note's ghosts, not the pen's.
  m_pane->SelectTool(0);
  const CRect head = HeadAt(0)->m_rect;
  PaneNoteDrag drag(m_pane.get(), head.CenterPoint().x - 2, head.CenterPoint().y);
  ASSERT_TRUE(drag.Started());
  m_pane->OnDragEnter(&drag.data, MK_LBUTTON, second.x, second.y);
  EXPECT_EQ(ghost.mode, 4);
  m_pane->OnDragLeave();
}

// A drag of the pane's notes names the event it started from: the pressed host note's, or for a
// note of the score data that sounds through no host note, the earliest selected host note
// sounding the same score object.
TEST_F(DropTarget, ADragNamesTheHostNoteItStartedFrom) {
  const int q = m_q, t = q / 3;
  // A triplet on beat 3 whose middle note sounds through no host note.
  ASSERT_EQ(m_pane->m_layout.InsertTuplet(72, -1, 2 * q, 1, t, 2 * 256 + 3, 100), 0u);
  AfxPumpPending();
  DeleteHostNoteAt(m_block, 2 * q + t);
  ASSERT_EQ(ScoreItems(m_midi), (std::vector<std::pair<int, int>>{{2 * q, 72}, {2 * q + t, 72}, {2 * q + 2 * t, 72}}));
  {
    CDocAccess read(m_staff);
    m_pane->m_layout.SelectNotes(0, 0);
  }
  Layout();
  m_pane->SelectTool(0);
  struct Case {
    const char* what;
    int pressed;  // the pressed head's time
    int time, key;  // of the event named
  };
  const Case cases[] = {
      {"a host note: its own", 0, 0, 67},
      {"the triplet's last note: its own host note", 2 * q + 2 * t, 2 * q + 2 * t, 72},
      {"the triplet's silent note: the triplet's first host note", 2 * q + t, 2 * q, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CSymHead* head = HeadAt(c.pressed);
    ASSERT_NE(head, nullptr);
    PaneNoteDrag drag(m_pane.get(), head->m_rect.CenterPoint().x - 2, head->m_rect.CenterPoint().y);
    ASSERT_TRUE(drag.Started());
    CClipFormat format;
    IStorage* storage = format.GetStorage(&drag.data);
    ASSERT_NE(storage, nullptr);
    CEventTransform in(m_staff);
    ASSERT_TRUE(in.LoadDragEvent(storage));
    EXPECT_EQ(in.m_dragEvent.kind, MPEVENT_NOTE);
    EXPECT_EQ(static_cast<int>(in.m_dragEvent.time), c.time);
    EXPECT_EQ(in.m_dragEvent.bytes[0], c.key);
  }
}

// A press on the pane waits for the drag: the second mouse move decides it, vertical only when
// it went further up or down than across (equal distances, and coordinates left of or above the
// pane, counted as they are); the button let go, the right button or Escape end the wait without
// a drag; other keys are passed over.
TEST_F(DropTarget, ThePressWaitsForTheSecondMoveAndItsLargerDistanceGivesTheDirection) {
  struct Message {
    UINT id;
    WPARAM w;
    int x, y;
  };
  struct Case {
    const char* what;
    std::vector<Message> messages;
    BOOL dragged;
    int direction;
  };
  const Case cases[] = {
      {"across", {{WM_MOUSEMOVE, 0, 100, 100}, {WM_MOUSEMOVE, 0, 105, 103}}, TRUE, 1},
      {"down", {{WM_MOUSEMOVE, 0, 100, 100}, {WM_MOUSEMOVE, 0, 103, 105}}, TRUE, 2},
      {"as far down as across", {{WM_MOUSEMOVE, 0, 100, 100}, {WM_MOUSEMOVE, 0, 96, 104}}, TRUE, 1},
      {"up past the pane's top", {{WM_MOUSEMOVE, 0, 10, 10}, {WM_MOUSEMOVE, 0, 12, -30}}, TRUE, 2},
      {"left past the pane's edge", {{WM_MOUSEMOVE, 0, 10, 10}, {WM_MOUSEMOVE, 0, -30, 12}}, TRUE, 1},
      {"a key on the way", {{WM_MOUSEMOVE, 0, 100, 100}, {WM_KEYDOWN, 'A', 0, 0}, {WM_MOUSEMOVE, 0, 100, 90}}, TRUE, 2},
      {"the button let go", {{WM_MOUSEMOVE, 0, 100, 100}, {WM_LBUTTONUP, 0, 100, 100}}, FALSE, 0},
      {"the right button", {{WM_RBUTTONDOWN, 0, 100, 100}}, FALSE, 0},
      {"Escape", {{WM_MOUSEMOVE, 0, 100, 100}, {WM_KEYDOWN, VK_ESCAPE, 0, 0}}, FALSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Message& m : c.messages)
      m_pane->PostMessage(m.id, m.w, MAKELPARAM(static_cast<WORD>(static_cast<short>(m.x)), static_cast<WORD>(static_cast<short>(m.y))));
    int direction = 0;
    EXPECT_EQ(DetectDrag(m_pane.get(), &direction), c.dragged);
    EXPECT_EQ(direction, c.direction);
    EXPECT_NE(CWnd::GetCapture(), m_pane.get()) << "the mouse let go";
  }
}

// A Ctrl drag of selected marks of the score data copies them: the pressed mark lands at the
// pointer's grid time and key, the others around it as they lay; the drag copies whatever keys are held
// when it ends, and the marks it started from stay.
TEST_F(DropTarget, ACtrlDragOfMarksCopiesThemWithThePressedOneUnderThePointer) {
  const int q = m_q;
  AddScoreMarkAt(m_block, 7, q);
  AddScoreMarkAt(m_block, 7, 3 * q);
  Layout();
  {
    CDocAccess read(m_staff);
    m_pane->m_layout.SelectNotes(0, 0);
  }
  ASSERT_TRUE(m_staff->BeginEdit(u""));
  m_staff->ClearEventSelection();  // the marks alone
  ASSERT_TRUE(m_staff->EndEdit(TRUE));
  ASSERT_EQ(m_pane->m_layout.m_markItems.size(), 2u);
  // The mark on beat 4 is pressed.
  CStaffLayout::MarkItem pressed;
  for (const CStaffLayout::MarkItem& m : m_pane->m_layout.m_markItems) {
    CDocAccess read(m_staff);
    SCOREMARKRECORD r{};
    int groupTime = 0;
    if (m_staff->GetScoreMark(m.art, m.index, &r) && m_staff->GetScoreBlockTime(m.art, &groupTime) &&
        groupTime + static_cast<int>(r.time) == 3 * q)
      pressed = m;
    CoTaskMemFree(r.text);
  }
  ASSERT_GE(pressed.art, 0);
  const int beat7 = m_pane->m_layout.TimeToX(6 * q) - m_pane->m_layout.m_scrollX + 2;
  const int y = HeadAt(0)->m_rect.CenterPoint().y;
  // The track's marks of the score data: song time and key, in order.
  const auto MarkPlaces = [&] {
    std::vector<std::pair<int, int>> places;
    CDocAccess read(m_staff);
    ForEachScoreMark(m_staff, m_midi, [&](int, const SCOREMARKRECORD& r, int time) { places.emplace_back(time, r.value1); });
    std::sort(places.begin(), places.end());
    return places;
  };
  struct Case {
    const char* what;
    DROPEFFECT effect;
  };
  const Case cases[] = {{"dropped with Ctrl held", DROPEFFECT_COPY}, {"Ctrl let go before the drop", DROPEFFECT_MOVE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int undo = m_doc->GetUndoIndex();
    std::unique_ptr<COleDataSource> source(m_pane->CreateMarkDragSource(pressed, pressed.box.CenterPoint()));
    ASSERT_NE(source, nullptr);
    m_pane->SetDragSource(1);
    COleDataObject data;
    data.Attach(source->GetDataObject(), FALSE);
    EXPECT_EQ(m_pane->OnDragEnter(&data, MK_LBUTTON, beat7, y), DROPEFFECT_COPY) << "a copy without Ctrl too";
    EXPECT_EQ(m_pane->m_layout.m_ghost.mode, 5) << "the marks' ghosts, not the pen's";
    EXPECT_EQ(m_pane->m_layout.m_ghost.at, CPoint(beat7, y));
    EXPECT_TRUE(m_pane->OnDrop(&data, c.effect, beat7, y));
    m_pane->SetDragSource(0);
    EXPECT_EQ(m_pane->m_layout.m_ghost.mode, 0);
    EXPECT_EQ(MarkPlaces(), (std::vector<std::pair<int, int>>{{q, 79}, {3 * q, 79}, {4 * q, 67}, {6 * q, 67}}))
        << "the copies at the key under the pointer, G";
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
    AfxPumpPending();
    EXPECT_EQ(ScoreMarkTimes(m_midi), (std::vector<int>{q, 3 * q}));
  }
}

}  // namespace
}  // namespace zep::staff::test
