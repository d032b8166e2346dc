// Partial repeat marks made into song data on a real song with the score data: the stretch a
// mark covers cleared and the stretch it repeats copied there, one undoable step, the same song
// when run again.
#include <algorithm>
#include <string>
#include <vector>

#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"

namespace zep::staff::test {
namespace {

class RepeatMarks : public StaffPaneLayoutTest {
 protected:
  void AddRepeatMark(BYTE kind, int time, BYTE key = 71) { AddMark(kind, time, key); }
  void AddMark(BYTE kind, int time, BYTE key) {
    SCOREMARKRECORD r{};
    r.kind = kind;
    r.value1 = r.value2 = key;
    r.time = time;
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
  // The track's score marks but the partial repeats: time and kind, in time order.
  std::vector<std::pair<int, int>> Marks() {
    std::vector<std::pair<int, int>> marks;
    CDocAccess read(m_staff);
    POSITION cursor = nullptr;
    if (m_staff->GetScoreMarkList(m_midi, &cursor))
      for (int guard = 0; cursor && guard < 100; ++guard) {
        int entry = -1, groupTime = 0;
        SCOREMARKRECORD r{};
        if (m_staff->FindScoreMark(m_midi, cursor, &entry) && entry >= 0 && m_staff->GetScoreMark(entry, 0, &r) &&
            m_staff->GetScoreBlockTime(entry, &groupTime) && (r.kind < 37 || r.kind > 41))
          marks.push_back({groupTime + r.time, r.kind});
        CoTaskMemFree(r.text);
        if (!m_staff->NextScoreMark(m_midi, &cursor)) break;
      }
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
  BlockData bd;
  InitBlockData(&bd);
  bd.type = BLOCK_LINK;
  bd.start = 8 * m_bar;
  bd.end = 16 * m_bar;
  bd.linkTrack = m_midi;
  bd.linkBlock = m_block;
  ASSERT_TRUE(m_doc->BeginUndo("link"));
  const POSITION link = m_doc->InsertBlock(m_midi, &bd, TRUE, 0, nullptr);
  m_doc->EndUndo(TRUE);
  ASSERT_NE(link, nullptr);
  m_layout->RebuildTables();
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run ? "run again" : "first run");
    EXPECT_TRUE(m_layout->UpdateRepeatMarks());
    EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>(all.begin(), all.end() - 1))) << "measure 8 cleared";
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
