// The staff pane on a real song: the step and note under the pointer, the pen's note entered as
// one undoable edit or refused with the reason, and the pane's pass over what it was told.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/doc/Lists.h"
#include "framework/view/EditCmd.h"
#include "framework/view/EventTransform.h"
#include "interfaces/MPGuids.h"
#include "interfaces/ScoreData.h"
#include "platform/afx/ui/MessageLoop.h"
#include "plugins/staff/plugin/StaffIds.h"
#include "plugins/staff/tests/StaffHostFixture.h"
#include "plugins/staff/window/StaffEditWnd.h"
#include "plugins/staff/window/TrackNotes.h"

namespace zep::staff::test {
namespace {

class PaneEdit : public ConnectedStaffTest {
 protected:
  void SetUp() override {
    ConnectedStaffTest::SetUp();
    if (HasFatalFailure()) return;
    m_layout = std::make_unique<CStaffLayout>(m_staff);
    m_layout->SetSizeIndex(1);  // a line space of 10
    m_layout->SetZoom(m_q / 24);
    m_block = AddBlock(m_midi, 4 * m_q, 12 * m_q);
    m_layout->SetShownTracks({m_midi});
    m_layout->m_curRow = 0;
    m_layout->RebuildTables();
  }
  void TearDown() override {
    m_layout.reset();
    ConnectedStaffTest::TearDown();
  }
  // Client y of a staff step of the current staff (no scroll).
  int StepY(int step) const { return m_layout->StaffTop(0) - 15 * m_layout->LineSpace() + 5 * (step + 1); }
  // The notes of the block: time and key.
  std::vector<std::pair<int, int>> Notes() { return BlockNotes(m_staff, m_midi, m_block, 4 * m_q); }
  // An event's change told to the pane as the song tells it; a moved event's new handle second.
  static void TellEventChange(CStaffEditWnd& pane, DWORD code, POSITION track, POSITION block, POSITION event,
                              POSITION moved = nullptr) {
    tagMPNOTIFY r{};
    r.kind = MPNOTIFY_EDIT;
    r.level = 3;
    r.code = code;
    r.first = {track, block, event};
    if (moved) r.second = {track, block, moved};
    pane.PaneOnNotify(&r);
  }
  // Tagged data events of the block that keep a note's key in data byte 1 and its length (the
  // note's gate) in the four bytes from data byte 4, lowest first; block times.
  void AddTaggedNotes(const std::vector<Note>& add) {
    ASSERT_TRUE(m_doc->BeginUndo("notes"));
    for (const Note& n : add) {
      BYTE data[9] = {0,
                      static_cast<BYTE>(n.key),
                      100,
                      0,
                      static_cast<BYTE>(n.gate),
                      static_cast<BYTE>(n.gate >> 8),
                      static_cast<BYTE>(n.gate >> 16),
                      static_cast<BYTE>(n.gate >> 24),
                      0x5A};
      SongEventData d;
      InitSongEventData(&d);
      d.kind = EVK_SEQDATA;
      d.time = n.time;
      d.size = sizeof data;
      d.data = data;
      ASSERT_NE(m_doc->InsertEvent(m_midi, m_block, &d, FALSE, 0), nullptr);
    }
    m_doc->EndUndo(TRUE);
  }
  std::unique_ptr<CStaffLayout> m_layout;
  POSITION m_block = nullptr;
};

TEST_F(PaneEdit, TheStepAndNoteUnderThePointerFollowClefAndKey) {
  ASSERT_EQ(m_layout->LineSpace(), 10);
  const int x = 50, top = m_layout->StaffTop(0);
  EXPECT_EQ(m_layout->StepAtPoint(x, top, false), 29) << "the top line";
  EXPECT_EQ(m_layout->PitchAtPoint(x, top), 77);
  EXPECT_EQ(m_layout->StepAtPoint(x, top - 150, false), -1);
  EXPECT_EQ(m_layout->PitchAtPoint(x, top - 150), 127);
  struct Case {
    int step, note;
  };
  for (const Case& c : {Case{39, 60}, Case{37, 64}, Case{35, 67}, Case{33, 71}, Case{0, 127}, Case{1, 125},
                        Case{2, 124}, Case{3, 122}, Case{4, 120}})
    EXPECT_EQ(m_layout->PitchAtPoint(x, StepY(c.step)), c.note) << "step " << c.step;
  // A bass clef: the middle line is D3.
  m_layout->m_rows[0].setting->m_word5 = 1;
  m_layout->RebuildTables();
  EXPECT_EQ(m_layout->PitchAtPoint(x, top + 2 * 10), 50);
  m_layout->m_rows[0].setting->m_word5 = 0;
  // G major: the top line is F sharp, the palette's accidental decides for the pen.
  ClearConductor();
  AddMeta(0, {0x59, 1, 0});
  m_layout->RebuildTables();
  EXPECT_EQ(m_layout->PitchAtPointInKey(x, top), 78);
  struct Pen {
    int accidental, note;
  };
  for (const Pen& p : {Pen{3, 78}, Pen{1, 77}, Pen{0, 79}, Pen{2, 77}})
    EXPECT_EQ(m_layout->PenPitchAtPoint(x, top, p.accidental), p.note) << "accidental byte " << p.accidental;
}

// Connect: on each staff the first selected note of a pitch lasts to the latest end of the
// selected notes of that pitch, which go; other pitches and unselected notes stay. The notes are
// note events, or tagged data events that keep their key in data byte 1 and their length in the
// four bytes from data byte 4, lowest first.
TEST_F(PaneEdit, ConnectJoinsTheSelectedNotesOfEachPitchIntoTheirFirst) {
  struct Note3 {
    int time, key, length;
    bool operator==(const Note3&) const = default;
  };
  struct Case {
    const char* what;
    std::vector<Note3> notes;
    std::vector<bool> selected;
    std::vector<Note3> after;  // empty: nothing changes
  };
  const int q = m_q;
  const Case cases[] = {
      {"three 60s and a 62", {{0, 60, q}, {q, 60, q / 2}, {q, 62, q}, {2 * q, 60, q}}, {true, true, true, true},
       {{0, 60, 3 * q}, {q, 62, q}}},
      {"an earlier note ending later", {{0, 64, 4 * q}, {q, 64, q}}, {true, true}, {{0, 64, 4 * q}}},
      {"an unselected 60 between stays", {{0, 60, q}, {q, 60, q}, {2 * q, 60, q}}, {true, false, true},
       {{0, 60, 3 * q}, {q, 60, q}}},
      {"one selected note", {{0, 60, q}, {q, 60, q}}, {true, false}, {}},
      {"no two of a pitch", {{0, 60, q}, {q, 62, q}}, {true, true}, {}},
      // A length past 16 bits: every byte of it is written.
      {"a long end", {{0, 60, q}, {2 * q, 60, 70000}}, {true, true}, {{0, 60, 2 * q + 70000}}},
  };
  auto events = [&] {
    std::vector<POSITION> out;
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      out.push_back(event);
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
    return out;
  };
  // The block's notes as the kind of the case keeps them.
  auto notes = [&](bool tagged) {
    std::vector<Note3> out;
    CDocAccess read(m_staff);
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      if (!tagged && e.kind == MPEVENT_NOTE) {
        out.push_back({static_cast<int>(e.time), e.bytes[0], static_cast<int>(e.duration)});
      } else if (tagged && IsTaggedDataEvent(e)) {
        const int length = e.data[4] | e.data[5] << 8 | e.data[6] << 16 | e.data[7] << 24;
        out.push_back({static_cast<int>(e.time), e.data[1], length});
        EXPECT_EQ(e.data[8], 0x5A) << "the bytes after the length stay";
      }
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
    return out;
  };
  auto addTagged = [&](const std::vector<Note3>& add) {
    std::vector<Note> notes;
    for (const Note3& n : add) notes.push_back({n.time, n.key, n.length});
    AddTaggedNotes(notes);
  };
  for (const bool tagged : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (tagged ? ", tagged data" : ", note events"));
      {
        CDocEdit edit(m_staff, "");
        for (POSITION event : events()) m_staff->DeleteEvent(m_midi, m_block, event);
        m_staff->ClearEventSelection();
      }
      if (tagged) {
        addTagged(c.notes);
      } else {
        std::vector<Note> add;
        for (const Note3& n : c.notes) add.push_back({n.time, n.key, n.length});
        AddNotesTo(m_midi, m_block, add);
      }
      {
        CDocEdit edit(m_staff, "");
        const std::vector<POSITION> added = events();
        ASSERT_EQ(added.size(), c.selected.size());
        for (size_t i = 0; i < added.size(); ++i)
          if (c.selected[i]) {
            POSITION marked = added[i];
            m_staff->MarkEvent(m_midi, m_block, &marked);
          }
      }
      const std::vector<Note3> before = notes(tagged);
      ASSERT_EQ(before.size(), c.notes.size());
      const int undo = m_doc->GetUndoIndex();
      {
        CDocAccess read(m_staff);
        EXPECT_EQ(m_layout->CanConnectNotes(), std::count(c.selected.begin(), c.selected.end(), true) > 1);
      }
      const BOOL changed = m_layout->ConnectNotes();
      EXPECT_EQ(changed != FALSE, !c.after.empty());
      EXPECT_EQ(notes(tagged), c.after.empty() ? before : c.after);
      if (c.after.empty()) continue;
      std::string name;
      ASSERT_TRUE(m_doc->GetUndoName(&name));
      EXPECT_EQ(name, "Connect notes");
      EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
      ASSERT_TRUE(m_doc->Undo());
      EXPECT_EQ(notes(tagged), before) << "one undo brings them back";
    }
}

TEST_F(PaneEdit, ThePenEntersOneNoteAsOneUndoableEditOrSaysWhyNot) {
  const int top = m_layout->StaffTop(0);
  // The top line of measure 2, on its second beat.
  const int x = m_layout->TimeToX(5 * m_q);
  POSITION event = nullptr;
  ASSERT_EQ(m_layout->InsertNoteAt(x, top, m_q / 2, 90, 3, &event), 0u);
  EXPECT_NE(event, nullptr);
  EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{{5 * m_q, 77}}));
  std::string undo;
  ASSERT_TRUE(m_doc->GetUndoName(&undo));
  EXPECT_EQ(undo, "Insert Event");
  ASSERT_TRUE(m_doc->Undo());
  EXPECT_TRUE(Notes().empty()) << "one undo takes the note back";
  // Refusals: before the block, left of the pane, no staff.
  struct Case {
    const char* what;
    int x;
    int row;
    UINT refusal;
  };
  const Case cases[] = {
      {"measure 1 lies before the block", m_layout->TimeToX(m_q), 0, IDS_OUT_OF_BLOCK},
      {"left of the pane", -m_layout->m_scrollX - 5, 0, IDS_OUT_OF_BLOCK},
      {"after the block", m_layout->TimeToX(13 * m_q), 0, IDS_OUT_OF_BLOCK},
      {"no current staff", x, -1, IDS_SELECT_TRACK},
  };
  for (const Case& c : cases) {
    m_layout->m_curRow = c.row;
    EXPECT_EQ(m_layout->InsertNoteAt(c.x, top, m_q, 90, 3), c.refusal) << c.what;
  }
  EXPECT_TRUE(Notes().empty()) << "a refusal writes nothing";
}

TEST_F(PaneEdit, ThePaneWorksOffWhatItWasToldInOnePassAtATime) {
  CStaffEditWnd pane(m_staff);
  pane.BuildTrackList();
  ASSERT_GE(pane.GetRowCount(), 1);
  pane.m_needTables = pane.m_needBuild = FALSE;
  tagMPNOTIFY meter{};
  meter.kind = MPNOTIFY_METER;
  EXPECT_EQ(pane.PaneOnNotify(&meter), 1);
  EXPECT_TRUE(pane.m_needTables && pane.m_needBuild) << "a meter change lays everything out again";
  pane.m_needTables = pane.m_needBuild = FALSE;
  tagMPNOTIFY edit{};
  edit.kind = MPNOTIFY_EDIT;
  edit.level = 3;
  pane.PaneOnNotify(&edit);
  EXPECT_TRUE(pane.m_needBuild);
  EXPECT_FALSE(pane.m_needTables) << "an event edit keeps the conductor tables";
  // A new time base is taken at once.
  tagMPNOTIFY base{};
  base.kind = MPNOTIFY_SCORE;
  base.value = 480;
  pane.PaneOnNotify(&base);
  EXPECT_EQ(pane.m_layout.m_tpq, 480);
  tagMPNOTIFY idle{};
  idle.kind = MPNOTIFY_IDLE;
  EXPECT_EQ(pane.PaneOnNotify(&idle), 0);
  // A pass asked for from inside a pass is left to the outer one.
  const int rows = pane.GetRowCount();
  pane.m_inPass = TRUE;
  pane.m_needSettings = TRUE;
  pane.WorkPending();
  EXPECT_TRUE(pane.m_needSettings) << "the inner pass did nothing";
  EXPECT_TRUE(pane.m_passAgain);
  pane.m_inPass = FALSE;
  pane.WorkPending();
  EXPECT_FALSE(pane.m_needSettings);
  EXPECT_FALSE(pane.m_passAgain);
  EXPECT_EQ(pane.GetRowCount(), rows) << "the rows are read again";
}

// One event's change told to the pane: a note selected in the song joins the staff's selection
// and takes the caret to it, deselected it leaves; a deleted note leaves the selection at once
// and a moved one is followed to its new handle, before anything reads the song.
TEST_F(PaneEdit, AnEventChangeKeepsTheStaffsSelectionInStep) {
  AddNotesTo(m_midi, m_block, {{0, 60, m_q}, {m_q, 62, m_q}, {2 * m_q, 64, m_q}});
  CStaffEditWnd pane(m_staff);
  ASSERT_TRUE(pane.CreateEx(0, nullptr, "staff pane", WS_POPUP, 0, 0, 800, 400, nullptr, nullptr));
  pane.BuildTrackList();
  ASSERT_GE(pane.IndexOfTrack(m_midi), 0);
  std::vector<POSITION> events;
  {
    CDocAccess read(m_staff);
    for (const TrackNote& n : NotesOf(m_staff, m_midi)) events.push_back(n.event);
  }
  ASSERT_EQ(events.size(), 3u);
  const auto select = [&](POSITION event, bool on) {
    CDocEdit edit(m_staff, "");
    if (on) m_staff->MarkEvent(m_midi, m_block, &event);
    else m_staff->UnmarkEvent(m_midi, m_block, event);
  };
  const auto told = [&](DWORD code, POSITION event, POSITION moved = nullptr) {
    TellEventChange(pane, code, m_midi, m_block, event, moved);
  };
  const auto holds = [&](POSITION event) {
    const StaffSelection& s = pane.m_layout.m_selection;
    return std::count_if(s.begin(), s.end(), [&](const StaffSelEntry& e) { return e.event == event; });
  };
  select(events[0], true);
  select(events[1], true);
  {
    CDocAccess read(m_staff);
    pane.m_layout.SyncSelection();
  }
  ASSERT_EQ(holds(events[0]), 1);
  ASSERT_EQ(holds(events[1]), 1);

  select(events[2], true);
  told(0x8000, events[2]);
  pane.WorkPending();
  EXPECT_EQ(holds(events[2]), 1) << "selected in the song";
  EXPECT_EQ(pane.GetCursor().time, 6 * m_q) << "the caret at the note's song time";
  select(events[2], false);
  told(0x8000, events[2]);
  pane.WorkPending();
  EXPECT_EQ(holds(events[2]), 0) << "deselected in the song";

  told(0x40000, events[0]);
  EXPECT_EQ(holds(events[0]), 0) << "a deleted note leaves at once";
  EXPECT_EQ(holds(events[1]), 1);
  told(0x80000, events[1], events[2]);
  EXPECT_EQ(holds(events[1]), 0) << "moved: the old handle is gone";
  EXPECT_EQ(holds(events[2]), 1) << "and the new one selected";

  // A conductor's mark made from an event goes with the event, and the tables are read again.
  const POSITION sign = AddMeta(4 * m_q, {0x7F, 0x43, 0x00, 0x02, 0, 72, 0, 0});
  ASSERT_NE(sign, nullptr);
  {
    CDocAccess read(m_staff);
    pane.m_layout.RebuildTables();
  }
  const auto madeFrom = [&](POSITION event) {
    int count = 0;
    for (POSITION p = pane.m_layout.m_masterMarks.m_marks.GetHeadPosition(); p;)
      count += static_cast<CMasterMark*>(pane.m_layout.m_masterMarks.m_marks.GetNext(p))->m_event == event;
    return count;
  };
  ASSERT_EQ(madeFrom(sign), 1);
  pane.m_needTables = FALSE;
  TellEventChange(pane, 0x40000, m_conductor, m_conductorBlock, sign);
  EXPECT_EQ(madeFrom(sign), 0) << "the deleted event's mark";
  EXPECT_TRUE(pane.m_needTables);
  pane.DestroyWindow();
}

// A note selected in the song takes the caret to the step its head is shown on: on a transposing
// staff the step of the played pitch, the caret then on the head itself.
TEST_F(PaneEdit, ANoteSelectedInTheSongTakesTheCaretToItsShownHead) {
  const struct Case {
    const char* what;
    int transpose;
    DWORD on;
    int rows;  // from the untransposed step, down
  } cases[] = {
      {"untransposed", 0, 1, 0},
      {"up a tone: D, a step up", 2, 1, -1},
      {"down a minor third: A, two steps down", -3, 1, 2},
      {"the transposition switched off", 2, 0, 0},
  };
  AddNotesTo(m_midi, m_block, {{2 * m_q, 60, m_q}});
  POSITION note = nullptr;
  {
    CDocAccess read(m_staff);
    for (const TrackNote& n : NotesOf(m_staff, m_midi)) note = n.event;
  }
  ASSERT_NE(note, nullptr);
  int plain = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetTransposition(m_midi, c.transpose, c.on);
    CStaffEditWnd pane(m_staff);
    ASSERT_TRUE(pane.CreateEx(0, nullptr, "staff pane", WS_POPUP, 0, 0, 800, 400, nullptr, nullptr));
    pane.BuildTrackList();
    {
      CDocAccess read(m_staff);
      pane.m_layout.RebuildTables();
    }
    {
      CDocEdit edit(m_staff, "");
      POSITION event = note;
      m_staff->MarkEvent(m_midi, m_block, &event);
    }
    TellEventChange(pane, 0x8000, m_midi, m_block, note);
    pane.WorkPending();
    const int row = pane.GetCursor().row;
    if (plain < 0) plain = row;
    EXPECT_EQ(row - plain, c.rows);
    {
      CDocEdit edit(m_staff, "");
      m_staff->UnmarkEvent(m_midi, m_block, note);
    }
    pane.DestroyWindow();
  }
}

// Fifty notices told before the message loop runs cost one posted message and one pass, which
// works off what they asked for; the time base is the last one told. The idle tick and a kind
// the pane does not follow post nothing; a notice told after the pass posts again.
TEST_F(PaneEdit, FiftyNoticesToldBeforeTheLoopRunsMakeOnePass) {
  CStaffEditWnd pane(m_staff);
  ASSERT_TRUE(pane.CreateEx(0, nullptr, "staff pane", WS_POPUP, 0, 0, 800, 400, nullptr, nullptr));
  pane.BuildTrackList();
  const int rows = pane.GetRowCount();
  ASSERT_GE(rows, 1);
  // The passes the queue holds, each run as the message loop would.
  const auto passes = [&] {
    int count = 0;
    MSG msg{};
    while (::PeekMessage(&msg, pane.GetSafeHwnd(), WM_STAFF_PENDING, WM_STAFF_PENDING, PM_REMOVE)) {
      ++count;
      ::DispatchMessage(&msg);
    }
    return count;
  };
  passes();
  const auto notice = [](const GUID& kind, DWORD level = 0, DWORD value = 0) {
    tagMPNOTIFY r{};
    r.kind = kind;
    r.level = level;
    r.value = value;
    return r;
  };
  // Each kind the pane follows, in turn; the time bases 96, 192, ... as they come.
  const std::function<tagMPNOTIFY(int)> kinds[] = {
      [&](int) { return notice(MPNOTIFY_EDIT, 3); },
      [&](int) { return notice(MPNOTIFY_EDIT, 1); },
      [&](int) { return notice(MPNOTIFY_KEYSIG); },
      [&](int) { return notice(MPNOTIFY_METER); },
      [&](int i) { return notice(MPNOTIFY_SCORE, 0, static_cast<DWORD>(96 * (i + 1))); },
      [&](int) { return notice(SCORENOTIFY_STAFFINFO); },
      [&](int) { return notice(MPNOTIFY_SELECT, 2); },
      [&](int) { return notice(MPNOTIFY_UNDO); },
      [&](int) { return notice(SCORENOTIFY_ATTACH); },
      [&](int) { return notice(SCORENOTIFY_DETACH); },
      [&](int) { return notice(SCORENOTIFY_REBUILD); },
      [&](int) { return notice(SCORENOTIFY_UNDO); },
  };
  constexpr int kCount = 50, kKinds = 12;
  int lastBase = 0;
  for (int i = 0; i < kCount; ++i) {
    const tagMPNOTIFY r = kinds[i % kKinds](i);
    if (r.kind == MPNOTIFY_SCORE) lastBase = static_cast<int>(r.value);
    EXPECT_EQ(pane.PaneOnNotify(&r), 1) << "notice " << i;
  }
  EXPECT_EQ(pane.m_layout.m_tpq, lastBase) << "the last time base told";
  EXPECT_TRUE(pane.m_needSettings && pane.m_needTables && pane.m_needBuild);
  EXPECT_EQ(passes(), 1) << "one posted pass for the fifty";
  EXPECT_FALSE(pane.m_needSettings) << "the pass worked off the staff settings asked for";
  EXPECT_EQ(pane.GetRowCount(), rows);
  // Nothing to work off: no post.
  const tagMPNOTIFY idle = notice(MPNOTIFY_IDLE), other = notice(MPNOTIFY_TRANSPORT);
  EXPECT_EQ(pane.PaneOnNotify(&idle), 0);
  EXPECT_EQ(pane.PaneOnNotify(&other), 0);
  EXPECT_EQ(passes(), 0);
  const tagMPNOTIFY edit = notice(MPNOTIFY_EDIT, 3);
  pane.PaneOnNotify(&edit);
  EXPECT_EQ(passes(), 1) << "a notice after the pass posts again";
  pane.DestroyWindow();
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// Select All, Before, Following and Invert take the staff's tagged data events as they take its
// note events: both are notes on the staff.
TEST_F(PaneEdit, TheSelectionCommandsTakeTaggedDataNotesToo) {
  const int q = m_q;
  AddNotesTo(m_midi, m_block, {{0, 64, q}});
  AddTaggedNotes({{q, 67, q}});
  const auto selected = [&] {
    std::vector<int> keys;
    for (const TrackNote& n : NotesOf(m_staff, m_midi, true))
      if (n.selected) keys.push_back(n.key);
    std::sort(keys.begin(), keys.end());
    return keys;
  };
  const struct {
    const char* what;
    std::function<void()> command;
    std::vector<int> keys;
  } steps[] = {
      {"All", [&] { m_layout->SelectNotes(0, 0); }, {64, 67}},
      {"Before the second", [&] { m_layout->SelectNotes(1, 5 * q); }, {64}},
      {"Invert", [&] { m_layout->InvertSelection(); }, {67}},
      {"Following the first", [&] { m_layout->SelectNotes(2, 5 * q); }, {67}},
      {"Following the start", [&] { m_layout->SelectNotes(2, 4 * q); }, {64, 67}},
  };
  CDocAccess read(m_staff);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.command();
    EXPECT_EQ(selected(), s.keys);
  }
  EXPECT_TRUE(m_layout->CanSelect(2, 5 * q)) << "the tagged note follows";
}

// A tagged data note selected with a note event is moved, transposed and given a length and a
// velocity with it, in its data bytes (key 1, velocity 2, length from 4).
TEST_F(PaneEdit, ATaggedDataNoteIsMovedTransposedAndGivenALengthAsANoteIs) {
  const int q = m_q;
  AddNotesTo(m_midi, m_block, {{0, 64, q}});
  AddTaggedNotes({{2 * q, 67, q}});
  struct Values {
    int time, key, length, velocity;
    bool operator==(const Values&) const = default;
  };
  auto values = [&] {
    std::vector<Values> out;
    CDocAccess read(m_staff);
    ForEachBlockEvent(m_staff, m_midi, m_block, [&](POSITION, const tagMPEVENT& e) {
      if (e.kind == MPEVENT_NOTE)
        out.push_back({static_cast<int>(e.time), e.bytes[0], static_cast<int>(e.duration), e.bytes[1]});
      else if (IsTaggedDataEvent(e))
        out.push_back({static_cast<int>(e.time), e.data[1], TaggedDataLength(e), e.data[2]});
    });
    std::sort(out.begin(), out.end(), [](const Values& a, const Values& b) { return a.time < b.time; });
    return out;
  };
  const std::vector<Values> before = values();
  ASSERT_EQ(before, (std::vector<Values>{{0, 64, q, 100}, {2 * q, 67, q, 100}}));
  const struct {
    const char* what;
    std::function<BOOL()> edit;
    std::vector<Values> after;
  } cases[] = {
      {"a beat later and a step up", [&] { return m_layout->MoveSelectedNotes(q, -1); },
       {{q, 65, q, 100}, {3 * q, 69, q, 100}}},
      {"a semitone up", [&] { return m_layout->TransposeSelectedNotes(1); }, {{0, 65, q, 100}, {2 * q, 68, q, 100}}},
      {"a half note at 90", [&] { return m_layout->SetSelectedLengthVelocity(2 * q, 90); },
       {{0, 64, 2 * q, 90}, {2 * q, 67, 2 * q, 90}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      CDocAccess read(m_staff);
      m_layout->SelectNotes(0, 0);
    }
    const int undo = m_doc->GetUndoIndex();
    BOOL changed = FALSE;
    {
      CDocAccess read(m_staff);
      changed = c.edit();
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(values(), c.after);
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one step";
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
    EXPECT_EQ(values(), before);
    m_staff->ClearEventSelection();
  }
}

// Note Overlap selects the notes that overlap another of their key, a note that starts where
// another ends included, and nothing else: the selection before goes.
TEST_F(PaneEdit, NoteOverlapSelectsTheNotesOverlappingAnotherOfTheirKey) {
  const int q = m_q;
  CStaffEditWnd pane(m_staff);
  ASSERT_TRUE(pane.CreateEx(0, nullptr, "staff pane", WS_POPUP, 0, 0, 800, 400, nullptr, nullptr));
  pane.BuildTrackList();
  int checked = -1;
  EXPECT_FALSE(pane.IsEditCommandEnabled(ID_NOTE_OVERLAP, &checked)) << "no note to take";
  AddNotesTo(m_midi, m_block,
             {{0, 60, q}, {q / 2, 60, q},       // overlapping
              {2 * q, 62, q}, {3 * q, 62, q},   // the second starts where the first ends
              {4 * q, 64, q}, {4 * q, 65, q},   // at one time, keys apart
              {6 * q, 67, q}});                 // alone
  AddTaggedNotes({{4 * q + q / 2, 64, q}});     // a tagged note over the 64
  {
    CDocEdit edit(m_staff, "");
    std::vector<TrackNote> all;
    {
      CDocAccess read(m_staff);
      all = NotesOf(m_staff, m_midi, true);
    }
    POSITION alone = all.back().event;
    for (const TrackNote& n : all)
      if (n.key == 67) alone = n.event;
    m_staff->MarkEvent(m_midi, m_block, &alone);
  }
  EXPECT_TRUE(pane.IsEditCommandEnabled(ID_NOTE_OVERLAP, &checked));
  EXPECT_TRUE(pane.RunEditCommand(ID_NOTE_OVERLAP));
  std::vector<std::pair<int, int>> selected;
  {
    CDocAccess read(m_staff);
    for (const TrackNote& n : NotesOf(m_staff, m_midi, true))
      if (n.selected) selected.emplace_back(n.time - 4 * q, n.key);
  }
  std::sort(selected.begin(), selected.end());
  const std::vector<std::pair<int, int>> want = {{0, 60}, {q / 2, 60}, {2 * q, 62}, {3 * q, 62}, {4 * q, 64}, {4 * q + q / 2, 64}};
  EXPECT_EQ(selected, want);
  pane.DestroyWindow();
}

// Insert Same Note starts from an empty selection: a note selected before it is not afterwards.
TEST_F(PaneEdit, InsertSameNoteLeavesTheSelectionBeforeItBehind) {
  const int q = m_q;
  AddNotesTo(m_midi, m_block, {{0, 60, q}, {2 * q, 64, q}});
  CStaffEditWnd pane(m_staff);
  ASSERT_TRUE(pane.CreateEx(0, nullptr, "staff pane", WS_POPUP, 0, 0, 800, 400, nullptr, nullptr));
  pane.BuildTrackList();
  pane.SetChosenBlock(m_block);
  const auto selectedKeys = [&] {
    std::vector<std::pair<int, int>> keys;
    CDocAccess read(m_staff);
    for (const TrackNote& n : NotesOf(m_staff, m_midi))
      if (n.selected) keys.emplace_back(n.time - 4 * q, n.key);
    return keys;
  };
  {
    CDocEdit edit(m_staff, "");
    std::vector<TrackNote> notes;
    {
      CDocAccess read(m_staff);
      notes = NotesOf(m_staff, m_midi);
    }
    POSITION first = notes.front().event;
    m_staff->MarkEvent(m_midi, m_block, &first);
  }
  ASSERT_EQ(selectedKeys(), (std::vector<std::pair<int, int>>{{0, 60}}));
  pane.SetCursor({4 * q + 3 * q, 39, 1});
  EXPECT_TRUE(pane.RunEditCommand(ID_INSERT_SAME));
  EXPECT_EQ(Notes().size(), 3u) << "the 64 once more at the caret";
  for (const auto& n : selectedKeys()) EXPECT_NE(n, (std::pair<int, int>{0, 60})) << "the note selected before";
  pane.DestroyWindow();
}

TEST_F(PaneEdit, SelectedNotesMoveByStepsInTheKeyAndByTimeAsOneEdit) {
  const int q = m_q;
  // Block times: the block starts at measure 2.
  AddNotesTo(m_midi, m_block, {{0, 64, q}, {q, 71, q}, {2 * q, 72, q}});
  // Nothing selected: nothing moves.
  EXPECT_FALSE(m_layout->MoveSelectedNotes(q, 1));
  // Selection commands on the current staff.
  EXPECT_TRUE(m_layout->CanSelect(1, 6 * q));
  EXPECT_FALSE(m_layout->CanSelect(1, 4 * q)) << "nothing before the first note";
  m_layout->SelectNotes(2, 5 * q);
  m_layout->SyncSelection();
  EXPECT_EQ(m_layout->m_selection.size(), 2u) << "from the second note on";
  m_layout->InvertSelection();
  m_layout->SyncSelection();
  EXPECT_EQ(m_layout->m_selection.size(), 1u) << "only the first note";
  // E4 up a step is F4; a step down from B4 is A4; in G major F4 up... is written F sharp.
  struct Case {
    const char* what;
    int ticks, steps;
    std::vector<std::pair<int, int>> notes;
  };
  const Case cases[] = {
      {"up a step", 0, -1, {{4 * q, 65}, {5 * q, 71}, {6 * q, 72}}},
      {"later by a beat", q, 0, {{5 * q, 65}, {5 * q, 71}, {6 * q, 72}}},
      {"never before the block", -8 * q, 0, {{4 * q, 65}, {5 * q, 71}, {6 * q, 72}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(m_layout->MoveSelectedNotes(c.ticks, c.steps)) << c.what;
    auto notes = Notes();
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes, c.notes) << c.what;
    std::string undo;
    ASSERT_TRUE(m_doc->GetUndoName(&undo));
    EXPECT_EQ(undo, "Event change");
  }
  // One undo per move.
  ASSERT_TRUE(m_doc->Undo());
  ASSERT_TRUE(m_doc->Undo());
  auto notes = Notes();
  std::sort(notes.begin(), notes.end());
  EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{4 * q, 65}, {5 * q, 71}, {6 * q, 72}}));
  // In G major a step up from E is F sharp.
  ClearConductor();
  AddMeta(0, {0x59, 1, 0});
  m_layout->RebuildTables();
  ASSERT_TRUE(m_layout->MoveSelectedNotes(0, 1));
  ASSERT_TRUE(m_layout->MoveSelectedNotes(0, -1));
  notes = Notes();
  std::sort(notes.begin(), notes.end());
  EXPECT_EQ(notes.front().second, 66);
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

TEST_F(PaneEdit, TheSelectionIsCopiedAndPastedAndABadStreamLeavesTheSongAsItWas) {
  const int q = m_q;
  AddNotesTo(m_midi, m_block, {{0, 64, q}, {q, 67, q}});
  m_layout->SelectNotes(1, 5 * q);  // the first note only
  IStorage* copied = m_layout->CopySelection();
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(m_layout->PasteStorage(copied, 7 * q), 0u);
  auto notes = Notes();
  std::sort(notes.begin(), notes.end());
  EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{4 * q, 64}, {5 * q, 67}, {7 * q, 64}}));
  std::string undo;
  ASSERT_TRUE(m_doc->GetUndoName(&undo));
  EXPECT_EQ(undo, "Paste");
  ASSERT_TRUE(m_doc->Undo());
  EXPECT_EQ(Notes().size(), 2u) << "one undo takes the paste back";
  // Streams that cannot be read whole: no event part, then an event stream cut short.
  IStorage* empty = CreateMemoryStorage();
  ASSERT_NE(empty, nullptr);
  EXPECT_NE(m_layout->PasteStorage(empty, 7 * q), 0u);
  empty->Release();
  // The copied event stream read back, and written again cut after half its bytes.
  CEventTransform probe(m_staff);
  IStorage* sub = nullptr;
  IStream* stream = nullptr;
  ASSERT_TRUE(probe.OpenSubStorage(copied, &sub));
  ASSERT_TRUE(probe.OpenStream(sub, &stream));
  std::vector<BYTE> bytes(4096);
  ULONG got = 0;
  ASSERT_EQ(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got), S_OK);
  ASSERT_GT(got, 8u);
  stream->Release();
  sub->Release();
  IStorage* cut = CreateMemoryStorage();
  constexpr DWORD kCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
  ASSERT_EQ(cut->CreateStorage(probe.GetName(), kCreate, 0, 0, &sub), S_OK);
  ASSERT_EQ(sub->CreateStream(u"Brevano Event", kCreate, 0, 0, &stream), S_OK);
  ASSERT_EQ(stream->Write(bytes.data(), got / 2, nullptr), S_OK);
  stream->Release();
  sub->Release();
  EXPECT_NE(m_layout->PasteStorage(cut, 7 * q), 0u);
  cut->Release();
  EXPECT_EQ(Notes().size(), 2u) << "the song is as it was";
  copied->Release();
  // Nothing selected: nothing to copy; no staff: nothing pasted.
  m_layout->SelectNotes(1, 0);
  EXPECT_EQ(m_layout->CopySelection(), nullptr);
  m_layout->m_curRow = -1;
  EXPECT_EQ(m_layout->PasteStorage(nullptr, 0), IDS_SELECT_TRACK);
}

}  // namespace
}  // namespace zep::staff::test
