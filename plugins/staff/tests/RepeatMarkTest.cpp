// Partial repeat marks made into song data on a real song with the score data: the stretch a
// mark covers cleared and the stretch it repeats copied there, one undoable step, the same song
// when run again.
#include <algorithm>
#include <compare>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "framework/view/EditCmd.h"
#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"

namespace zep::staff::test {
namespace {

class RepeatMarks : public StaffPaneLayoutTest {
 protected:
  void AddRepeatMark(BYTE kind, int time, BYTE key = 71, DWORD channel = 0) { AddMark(kind, time, key, channel); }
  void AddMark(BYTE kind, int time, BYTE key, DWORD channel = 0) {
    SCOREMARKRECORD r{};
    r.kind = kind;
    r.value1 = r.value2 = key;
    r.time = time;
    r.channel = channel;
    ASSERT_TRUE(m_staff->BeginEdit(u"mark"));
    EXPECT_TRUE(m_staff->AddScoreMark(m_midi, m_block, r, nullptr));
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
  std::vector<std::pair<int, int>> Notes() {
    CDocAccess read(m_staff);
    std::vector<std::pair<int, int>> notes = BlockNotes(m_staff, m_midi, m_block, 0);
    std::sort(notes.begin(), notes.end());
    return notes;
  }
  // Every score mark of the track read, with its song time.
  void ForEachMark(const std::function<void(const SCOREMARKRECORD&, int)>& visit) {
    CDocAccess read(m_staff);
    POSITION cursor = nullptr;
    if (m_staff->GetScoreMarkList(m_midi, &cursor))
      for (int guard = 0; cursor && guard < 100; ++guard) {
        int entry = -1, groupTime = 0;
        SCOREMARKRECORD r{};
        if (m_staff->FindScoreMark(m_midi, cursor, &entry) && entry >= 0 && m_staff->GetScoreMark(entry, 0, &r) &&
            m_staff->GetScoreBlockTime(entry, &groupTime))
          visit(r, groupTime + r.time);
        CoTaskMemFree(r.text);
        if (!m_staff->NextScoreMark(m_midi, &cursor)) break;
      }
  }
  // The track's score marks but the partial repeats: time and kind, in time order.
  std::vector<std::pair<int, int>> Marks() {
    std::vector<std::pair<int, int>> marks;
    ForEachMark([&](const SCOREMARKRECORD& r, int at) {
      if (r.kind < 37 || r.kind > 41) marks.push_back({at, r.kind});
    });
    std::sort(marks.begin(), marks.end());
    return marks;
  }
  // A case starts from an empty block and no marks.
  void ClearBlockAndMarks() {
    ASSERT_TRUE(m_doc->BeginUndo("clear"));
    for (POSITION p = m_doc->GetFirstEventPosition(m_midi, m_block); p;) {
      const POSITION here = p;
      SongEventData d;
      if (!m_doc->GetNextEvent(m_midi, m_block, &p, &d, FALSE)) break;
      m_doc->DeleteEvent(m_midi, m_block, here, FALSE);
    }
    m_doc->EndUndo(TRUE);
    std::vector<int> entries;
    {
      CDocAccess read(m_staff);
      POSITION cursor = nullptr;
      if (m_staff->GetScoreMarkList(m_midi, &cursor))
        for (int guard = 0; cursor && guard < 100; ++guard) {
          int entry = -1;
          if (m_staff->FindScoreMark(m_midi, cursor, &entry) && entry >= 0) entries.push_back(entry);
          if (!m_staff->NextScoreMark(m_midi, &cursor)) break;
        }
    }
    if (entries.empty()) return;
    CDocEdit edit(m_staff, "clear marks");
    ASSERT_TRUE(m_staff->BeginScoreEdit());
    for (int entry : entries) {
      NOTEDATA note{};
      note.mode = 2;
      m_staff->AddScoreEditTarget(m_midi, m_block, nullptr, entry, 0, note);
    }
    m_staff->ClearScoreTargetObjects();
    m_staff->EndScoreEdit();
  }
 public:
  // An event of the block as the tests see it: a note (its key), a note kept as a tagged data
  // event (its key) or a controller (its number and value). Public, so that the printer the
  // event befriends can name its kinds.
  enum Kind { kNote, kTagged, kControl };
  struct Event {
    int time;
    Kind kind;
    int a, b = 0;
    DWORD channel = 0;
    auto operator<=>(const Event&) const = default;
    friend void PrintTo(const Event& e, std::ostream* os) {
      *os << "{" << e.time << (e.kind == kNote ? " note " : e.kind == kTagged ? " tagged " : " control ") << e.a;
      if (e.kind == kControl) *os << "=" << e.b;
      *os << " ch " << e.channel << "}";
    }
  };

 protected:
  void AddEvents(const std::vector<Event>& events) {
    ASSERT_TRUE(m_doc->BeginUndo("events"));
    for (const Event& e : events) {
      BYTE tagged[9] = {0, static_cast<BYTE>(e.a), 100, 0, static_cast<BYTE>(m_q / 4), static_cast<BYTE>(m_q / 4 >> 8)};
      SongEventData d;
      InitSongEventData(&d);
      d.time = e.time;
      d.channel = e.channel;
      if (e.kind == kTagged) {
        d.kind = EVK_SEQDATA;
        d.size = sizeof tagged;
        d.data = tagged;
      } else {
        d.kind = e.kind == kNote ? EVK_NOTE : EVK_CONTROL;
        d.bytes[0] = static_cast<BYTE>(e.a);
        d.bytes[1] = static_cast<BYTE>(e.kind == kNote ? 100 : e.b);
        d.value = e.kind == kNote ? m_q / 4 : 0;
      }
      ASSERT_NE(m_doc->InsertEvent(m_midi, m_block, &d, FALSE, 0), nullptr);
    }
    m_doc->EndUndo(TRUE);
  }
  // The block's notes and its controllers 7 (the tests' own: the score data makes controllers
  // 11 of its dynamics marks and removes them with the marks).
  std::vector<Event> Events() {
    std::vector<Event> events;
    CDocAccess read(m_staff);
    ForEachBlockEvent(m_staff, m_midi, m_block, [&](POSITION, const tagMPEVENT& e) {
      const int time = static_cast<int>(e.time);
      if (e.kind == MPEVENT_NOTE) events.push_back({time, kNote, e.bytes[0], 0, e.channel});
      else if (e.kind == MPEVENT_CONTROL && e.bytes[0] == 7) events.push_back({time, kControl, e.bytes[0], e.bytes[1], e.channel});
      else if (IsTaggedDataEvent(e)) events.push_back({time, kTagged, e.data[1], 0, e.channel});
    });
    std::sort(events.begin(), events.end());
    return events;
  }
  // One note a measure in measures 1 to 8: key 60 + the measure.
  void OneNoteAMeasure() {
    std::vector<Note> notes;
    for (int m = 1; m <= 8; ++m) notes.push_back({(m - 1) * m_bar, 60 + m, m_q});
    AddNotesTo(m_midi, m_block, notes);
  }
};

TEST_F(RepeatMarks, TheMarkedStretchTakesACopyOfTheOneItRepeats) {
  struct Case {
    const char* what;
    BYTE kind;
    int measure, beat;  // where the mark stands (1-based)
    std::vector<std::pair<int, int>> want;
  };
  auto at = [&](int measure, int key) { return std::pair{(measure - 1) * m_bar, key}; };
  const Case cases[] = {
      {"one measure", 39, 3, 1, {at(1, 61), at(2, 62), at(3, 62), at(4, 64), at(5, 65), at(6, 66), at(7, 67), at(8, 68)}},
      {"two measures", 40, 5, 1, {at(1, 61), at(2, 62), at(3, 63), at(4, 64), at(5, 63), at(6, 64), at(7, 67), at(8, 68)}},
      {"four measures at measure 6: 5 to 8 become 1 to 4", 41, 6, 1,
       {at(1, 61), at(2, 62), at(3, 63), at(4, 64), at(5, 61), at(6, 62), at(7, 63), at(8, 64)}},
      {"four measures at measure 5: 1 to 3 land in 4 to 6, 7 is cleared", 41, 5, 1,
       {at(1, 61), at(2, 62), at(3, 63), at(4, 61), at(5, 62), at(6, 63), at(8, 68)}},
      {"a one-measure repeat in the first measure does nothing", 39, 1, 1,
       {at(1, 61), at(2, 62), at(3, 63), at(4, 64), at(5, 65), at(6, 66), at(7, 67), at(8, 68)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearBlockAndMarks();
    OneNoteAMeasure();
    AddRepeatMark(c.kind, (c.measure - 1) * m_bar + (c.beat - 1) * m_q);
    m_layout->RebuildTables();
    const int undo = m_doc->GetUndoIndex();
    EXPECT_TRUE(m_layout->UpdateRepeatMarks());
    EXPECT_EQ(Notes(), c.want);
    EXPECT_LE(m_doc->GetUndoIndex(), undo + 1) << "at most one step";
    EXPECT_TRUE(m_layout->UpdateRepeatMarks());
    EXPECT_EQ(Notes(), c.want) << "run again: the same song";
  }
}

TEST_F(RepeatMarks, BeatRepeatsCopyTheBeatsBeforeThem) {
  AddNotesTo(m_midi, m_block, {{0, 60, m_q / 2}, {m_q, 62, m_q / 2}, {2 * m_q, 64, m_q / 2}, {3 * m_q, 65, m_q / 2}});
  // Two beats on the second beat of the song: the first beat only, over beats 2 and 3.
  AddRepeatMark(38, m_q);
  m_layout->RebuildTables();
  const int undo = m_doc->GetUndoIndex();
  EXPECT_TRUE(m_layout->UpdateRepeatMarks());
  EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{{0, 60}, {m_q, 60}, {3 * m_q, 65}}));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "update data");
  ASSERT_TRUE(m_doc->Undo());
  EXPECT_EQ(Notes().size(), 4u) << "undone as one step";
}

TEST_F(RepeatMarks, DeletingTheMarkRemovesWhatItMade) {
  OneNoteAMeasure();
  AddRepeatMark(39, 2 * m_bar);
  m_layout->RebuildTables();
  ASSERT_TRUE(m_layout->UpdateRepeatMarks());
  auto at = [&](int measure, int key) { return std::pair{(measure - 1) * m_bar, key}; };
  ASSERT_EQ(Notes()[2], at(3, 62));
  {
    CDocAccess read(m_staff);
    m_layout->Rebuild(1600);
  }
  CMark* repeat = nullptr;
  for (POSITION p = m_layout->m_rows[0].line->m_marks.m_marks.GetHeadPosition(); p;) {
    auto* m = static_cast<CMark*>(m_layout->m_rows[0].line->m_marks.m_marks.GetNext(p));
    if (m->m_glyph == 40) repeat = m;
  }
  ASSERT_NE(repeat, nullptr) << "the one-measure repeat is laid out";
  m_layout->SelectMark(CStaffLayout::MarkItemOf(m_midi, *repeat), false);
  const int undo = m_doc->GetUndoIndex();
  ASSERT_TRUE(m_layout->DeleteSelectedMarks());
  EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{at(1, 61), at(2, 62), at(4, 64), at(5, 65), at(6, 66), at(7, 67),
                                                       at(8, 68)}));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "with the mark, in one step";
}

// On a grand staff a repeat mark repeats its own stave only: the other stave's notes stay, and
// the stave's grace note and dynamics of the score data are copied with its host notes.
TEST_F(RepeatMarks, OnAGrandStaffOnlyTheMarksStaveIsRepeatedWithItsScoreNotesAndMarks) {
  CStaffSetting& s = *m_layout->m_rows[0].setting;
  s.m_byte1 = 1;  // two staves, split at middle C
  s.m_byte8 = 60;
  struct Case {
    const char* what;
    BYTE markKey;  // places the repeat mark on the upper (71) or the lower (40) stave
    bool upper;
  };
  const Case cases[] = {{"upper stave", 71, true}, {"lower stave", 40, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearBlockAndMarks();
    AddNotesTo(m_midi, m_block, {{0, 72, m_q}, {0, 48, m_q}, {m_bar, 74, m_q}, {m_bar, 50, m_q}});
    {
      CDocAccess read(m_staff);
      ASSERT_EQ(m_layout->InsertGraceNote(2, m_q, 76, 100, 100), 0u);
    }
    AddMark(13, 0, 74);  // a dynamics mark on the upper stave
    AddRepeatMark(39, m_bar, c.markKey);
    m_layout->RebuildTables();
    // What measure 2 must hold: the marked stave's notes of measure 1 a measure later, the
    // other stave's own.
    const std::vector<std::pair<int, int>> before = Notes();
    std::vector<std::pair<int, int>> want;
    for (const auto& [time, key] : before) {
      const bool onStave = (key >= 60) == c.upper;
      if (time < m_bar) {
        want.push_back({time, key});
        if (onStave) want.push_back({time + m_bar, key});
      } else if (!onStave) {
        want.push_back({time, key});
      }
    }
    std::sort(want.begin(), want.end());
    ASSERT_EQ(before.size(), 5u) << "four notes and the grace note";
    const std::vector<std::pair<int, int>> marks =
        c.upper ? std::vector<std::pair<int, int>>{{0, 13}, {m_bar, 13}} : std::vector<std::pair<int, int>>{{0, 13}};
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run ? "run again" : "first run");
      EXPECT_TRUE(m_layout->UpdateRepeatMarks());
      EXPECT_EQ(Notes(), want);
      EXPECT_EQ(Marks(), marks);
    }
  }
}

// A repeat mark moved a measure later takes what it made along in the move's one step: its old
// target is cleared, and the next update copies the measure before its new place there.
TEST_F(RepeatMarks, MovingTheMarkClearsWhatItMadeAndTheUpdateMakesItAgainWhereItLands) {
  OneNoteAMeasure();
  AddRepeatMark(39, 4 * m_bar);  // measure 5 repeats measure 4
  m_layout->RebuildTables();
  ASSERT_TRUE(m_layout->UpdateRepeatMarks());
  auto at = [&](int measure, int key) { return std::pair{(measure - 1) * m_bar, key}; };
  ASSERT_EQ(Notes()[4], at(5, 64));
  {
    CDocAccess read(m_staff);
    m_layout->Rebuild(1600);
  }
  CMark* repeat = nullptr;
  for (POSITION p = m_layout->m_rows[0].line->m_marks.m_marks.GetHeadPosition(); p;) {
    auto* m = static_cast<CMark*>(m_layout->m_rows[0].line->m_marks.m_marks.GetNext(p));
    if (m->m_glyph == 40) repeat = m;
  }
  ASSERT_NE(repeat, nullptr);
  m_layout->SelectMark(CStaffLayout::MarkItemOf(m_midi, *repeat), false);
  const int undo = m_doc->GetUndoIndex();
  ASSERT_TRUE(m_layout->MoveSelectedMarks(2 * m_bar, 0));  // to measure 7
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "the move and the clearing, one step";
  EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{at(1, 61), at(2, 62), at(3, 63), at(4, 64), at(6, 66),
                                                       at(7, 67), at(8, 68)}))
      << "measure 5 emptied";
  ASSERT_TRUE(m_layout->UpdateRepeatMarks());
  EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{at(1, 61), at(2, 62), at(3, 63), at(4, 64), at(6, 66),
                                                       at(7, 66), at(8, 68)}))
      << "measure 7 repeats measure 6";
}

// A repeat mark put on the other stave of a grand staff clears what it made on its old stave in
// that step, and the next update repeats its new stave.
TEST_F(RepeatMarks, PutOnTheOtherStaveTheMarkClearsItsOldStaveAndRepeatsTheNewOne) {
  CStaffSetting& s = *m_layout->m_rows[0].setting;
  s.m_byte1 = 1;  // two staves, split at middle C
  s.m_byte8 = 60;
  AddNotesTo(m_midi, m_block, {{0, 72, m_q}, {0, 48, m_q}, {m_bar, 74, m_q}, {m_bar, 50, m_q}});
  AddRepeatMark(39, m_bar, 71);  // measure 2 repeats the upper stave of measure 1
  m_layout->RebuildTables();
  ASSERT_TRUE(m_layout->UpdateRepeatMarks());
  using Notes_ = std::vector<std::pair<int, int>>;
  ASSERT_EQ(Notes(), (Notes_{{0, 48}, {0, 72}, {m_bar, 50}, {m_bar, 72}}));
  {
    CDocAccess read(m_staff);
    m_layout->Rebuild(1600);
  }
  CMark* repeat = nullptr;
  for (POSITION p = m_layout->m_rows[0].line->m_marks.m_marks.GetHeadPosition(); p;) {
    auto* m = static_cast<CMark*>(m_layout->m_rows[0].line->m_marks.m_marks.GetNext(p));
    if (m->m_glyph == 40) repeat = m;
  }
  ASSERT_NE(repeat, nullptr);
  m_layout->SelectMark(CStaffLayout::MarkItemOf(m_midi, *repeat), false);
  bool enabled = false;
  int staves = 0;
  {
    CDocAccess read(m_staff);
    enabled = m_layout->HasDisplayableSelection(&staves);
  }
  EXPECT_TRUE(enabled) << "a selected mark alone enables the stave commands";
  EXPECT_EQ(staves, 2);
  const int undo = m_doc->GetUndoIndex();
  ASSERT_TRUE(m_layout->SetSelectedDisplay(2, 2));  // the second stave
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "the stave and the clearing, one step";
  EXPECT_EQ(Notes(), (Notes_{{0, 48}, {0, 72}, {m_bar, 50}})) << "the upper copy is gone, the lower stave kept";
  ASSERT_TRUE(m_layout->UpdateRepeatMarks());
  EXPECT_EQ(Notes(), (Notes_{{0, 48}, {0, 72}, {m_bar, 48}})) << "now the lower stave is repeated";
}

// The repeat marks a link block shows from its source take part in the update where the link
// stands: their target is cleared of the track's plain blocks' notes, and nothing is copied into
// the link block.
TEST_F(RepeatMarks, ALinkBlocksRepeatMarkClearsItsTargetWhereTheLinkStands) {
  OneNoteAMeasure();
  // Four measures at the block's first measure repeat nothing there; the link of measures 9 to
  // 16 shows it at measure 9, whose target runs from measure 8.
  AddRepeatMark(41, 0);
  auto at = [&](int measure, int key) { return std::pair{(measure - 1) * m_bar, key}; };
  const std::vector<std::pair<int, int>> all = {at(1, 61), at(2, 62), at(3, 63), at(4, 64),
                                                at(5, 65), at(6, 66), at(7, 67), at(8, 68)};
  m_layout->RebuildTables();
  m_layout->UpdateRepeatMarks();
  ASSERT_EQ(Notes(), all) << "without the link nothing changes";
  const POSITION link = AddLink(m_midi, m_block, 8 * m_bar, 16 * m_bar);
  ASSERT_NE(link, nullptr);
  m_layout->RebuildTables();
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run ? "run again" : "first run");
    EXPECT_TRUE(m_layout->UpdateRepeatMarks());
    EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>(all.begin(), all.end() - 1))) << "measure 8 cleared";
  }
}

// The track's events other than notes are the target's no more than its notes: those of the
// target give way to the source's, moved by the distance between the two, while one on the first
// tick after the target stays. A note the song keeps as a tagged data event is a note: it is
// copied once, as the others are.
TEST_F(RepeatMarks, TheTargetsOtherEventsAreReplacedByTheSourcesAndTheTickAfterItKept) {
  const int q = m_q, bar = m_bar;
  auto note = [](int t, int key) { return Event{t, kNote, key}; };
  auto tagged = [](int t, int key) { return Event{t, kTagged, key}; };
  auto control = [](int t, int value) { return Event{t, kControl, 7, value}; };
  struct Case {
    const char* what;
    BYTE kind;
    int markTime;
    std::vector<Event> before, want;
  };
  const Case cases[] = {
      {"one beat",
       37,
       q,
       {note(0, 60), tagged(q / 4, 64), control(q / 2, 10), note(q, 62), control(q + q / 2, 30), note(2 * q, 65),
        control(2 * q, 40)},
       {note(0, 60), tagged(q / 4, 64), control(q / 2, 10), note(q, 60), tagged(q + q / 4, 64),
        control(q + q / 2, 10), note(2 * q, 65), control(2 * q, 40)}},
      {"two beats",
       38,
       2 * q,
       {note(0, 60), tagged(q / 4, 64), control(q / 2, 10), note(q, 62), control(2 * q + q / 2, 30), note(3 * q, 65),
        note(bar, 67), control(bar, 40)},
       {note(0, 60), tagged(q / 4, 64), control(q / 2, 10), note(q, 62), note(2 * q, 60), tagged(2 * q + q / 4, 64),
        control(2 * q + q / 2, 10), note(3 * q, 62), note(bar, 67), control(bar, 40)}},
      {"one measure",
       39,
       bar,
       {note(0, 60), control(q, 10), tagged(2 * q, 64), note(bar, 62), control(bar + q, 30), control(bar + 3 * q, 31),
        note(2 * bar, 65), control(2 * bar, 40)},
       {note(0, 60), control(q, 10), tagged(2 * q, 64), note(bar, 60), control(bar + q, 10), tagged(bar + 2 * q, 64),
        note(2 * bar, 65), control(2 * bar, 40)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearBlockAndMarks();
    AddEvents(c.before);
    AddRepeatMark(c.kind, c.markTime);
    m_layout->RebuildTables();
    std::vector<Event> want = c.want;
    std::sort(want.begin(), want.end());
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run ? "run again" : "first run");
      EXPECT_TRUE(m_layout->UpdateRepeatMarks());
      EXPECT_EQ(Events(), want);
    }
  }
}

// On a staff of three staves, one to a channel, a beat repeat repeats its own stave: the other
// staves' notes (a tagged data note among them) and marks in the target stay and none of theirs
// is copied, while the track's controllers of the target, of whatever channel, are replaced by
// those of the source.
TEST_F(RepeatMarks, OnThreeStavesABeatRepeatTakesItsOwnStavesNotesAndMarksAndTheTracksControllers) {
  const int q = m_q, bar = m_bar;
  CStaffSetting& s = *m_layout->m_rows[0].setting;
  s.m_byte0 = 4;  // three staves on channels 0, 1 and 2
  s.m_group1[0] = 0;
  s.m_group1[1] = 1;
  s.m_group1[2] = 2;
  struct Case {
    const char* what;
    BYTE kind;
    int markTime;
    DWORD stave;  // the mark's stave, by its channel
    int sourceFrom, targetFrom, targetTo;
  };
  const Case cases[] = {
      {"one beat on the second stave", 37, q, 1, 0, q, 2 * q},
      {"two beats on the third stave", 38, 2 * q, 2, 0, 2 * q, bar},
      {"one beat on the first stave", 37, 3 * q, 0, 2 * q, 3 * q, bar},
  };
  std::vector<Event> before;
  for (DWORD ch = 0; ch < 3; ++ch)
    for (int beat = 0; beat < 4; ++beat)
      before.push_back({beat * q, kNote, 60 + 10 * static_cast<int>(ch) + beat, 0, ch});
  before.push_back({q / 4, kTagged, 90, 0, 0});
  before.push_back({2 * q + q / 4, kTagged, 91, 0, 0});
  for (int i = 0; i < 4; ++i) before.push_back({i * q + q / 2, kControl, 7, 10 * (i + 1), static_cast<DWORD>(i % 3)});
  before.push_back({bar, kControl, 7, 50, 1});
  // Dynamics marks on each stave at its first and its last beat.
  const std::vector<std::pair<int, DWORD>> marks = {{0, 0}, {0, 1}, {0, 2}, {3 * q, 0}, {3 * q, 1}, {3 * q, 2}};
  auto markChannels = [&] {
    std::vector<std::pair<int, DWORD>> found;
    ForEachMark([&](const SCOREMARKRECORD& r, int at) {
      if (r.kind == 13) found.push_back({at, r.channel});
    });
    std::sort(found.begin(), found.end());
    return found;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearBlockAndMarks();
    AddEvents(before);
    for (const auto& [time, ch] : marks) AddMark(13, time, 60, ch);
    AddRepeatMark(c.kind, c.markTime, 60, c.stave);
    m_layout->RebuildTables();
    // The source's events that the target takes: the stave's notes and every controller.
    const int shift = c.targetFrom - c.sourceFrom;
    auto inTarget = [&](int t) { return t >= c.targetFrom && t < c.targetTo; };
    auto inSource = [&](int t) { return t >= c.sourceFrom && t < c.targetFrom; };
    std::vector<Event> want;
    for (const Event& e : before) {
      const bool taken = e.kind == kControl || e.channel == c.stave;
      if (!inTarget(e.time) || !taken) want.push_back(e);
      if (inSource(e.time) && taken) want.push_back({e.time + shift, e.kind, e.a, e.b, e.channel});
    }
    std::sort(want.begin(), want.end());
    std::vector<std::pair<int, DWORD>> wantMarks;
    for (const auto& [time, ch] : marks) {
      if (!inTarget(time) || ch != c.stave) wantMarks.push_back({time, ch});
      if (inSource(time) && ch == c.stave) wantMarks.push_back({time + shift, ch});
    }
    std::sort(wantMarks.begin(), wantMarks.end());
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run ? "run again" : "first run");
      EXPECT_TRUE(m_layout->UpdateRepeatMarks());
      EXPECT_EQ(Events(), want);
      EXPECT_EQ(markChannels(), wantMarks);
    }
  }
}

TEST_F(RepeatMarks, WithoutMarksNothingIsWritten) {
  OneNoteAMeasure();
  const int undo = m_doc->GetUndoIndex();
  EXPECT_FALSE(m_layout->UpdateRepeatMarks());
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
}

}  // namespace
}  // namespace zep::staff::test
