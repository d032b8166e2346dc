// The staff pane's score commands on a real song with the real score data: when Change to Score
// acts, the selected host notes it hands over becoming notes of the score data in one undoable
// step, and Expand to MIDI making them the host's own notes again.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/afx/ui/App.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"

namespace zep::staff::test {
namespace {

class ScoreCommands : public StaffPaneLayoutTest {
 protected:
  // The score data's items of the track.
  int ScoreItems() {
    CDocAccess read(m_staff);
    int count = 0;
    POSITION p = nullptr;
    if (!m_staff->GetScoreItemList(m_midi, &p)) return 0;
    for (int guard = 0; p && guard < 1000; ++guard) {
      int entry = -1;
      if (m_staff->FindScoreItem(m_midi, p, &entry) && entry >= 0) ++count;
      if (!m_staff->NextScoreItem(m_midi, &p)) break;
    }
    return count;
  }
  // The block's notes: key and whether the score data holds it (its attachment names an item).
  std::vector<std::pair<int, bool>> NotesScored() {
    CDocAccess read(m_staff);
    std::vector<std::pair<int, bool>> notes;
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      ScoreAttachRecord a{};
      a.item = -1;
      if (e.kind == MPEVENT_NOTE) notes.push_back({e.bytes[0], e.attach && m_staff->GetEventAttachment(&e, &a) && a.item >= 0});
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
    return notes;
  }
  // Selects the block's notes whose places (0, 1, ...) are in `which`.
  void SelectOnly(const std::vector<int>& which) {
    CDocEdit edit(m_staff, "");
    m_staff->ClearEventSelection();
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    int place = 0;
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      if (e.kind == MPEVENT_NOTE && std::find(which.begin(), which.end(), place++) != which.end()) {
        POSITION marked = event;
        m_staff->MarkEvent(m_midi, m_block, &marked);
      }
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
  }
  void Select(int mode, int time) {
    CDocAccess read(m_staff);
    m_layout->SelectNotes(mode, time);
  }
};

TEST_F(ScoreCommands, ChangeToScoreActsForItsPaletteGroupsWithConvertibleNotes) {
  AddNotesTo(m_midi, m_block, {{0, 60, m_q}, {m_q, 62, m_q}});
  struct Case {
    BYTE kind, subKind;
    int selected;  // 0 none, 1 the first, 2 both
    bool enabled;
  };
  const Case cases[] = {
      {3, 2, 2, true},  {3, 1, 2, false}, {3, 2, 0, false}, {4, 0, 2, true}, {4, 0, 1, false},
      {8, 0, 1, true},  {0, 0, 2, false}, {5, 0, 2, false}, {7, 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.kind) << "/" << int(c.subKind) << " with " << c.selected);
    if (c.selected == 0) {
      CDocEdit edit(m_staff, "");
      m_staff->ClearEventSelection();
    } else {
      Select(c.selected == 2 ? 0 : 1, m_q);
    }
    CDocAccess read(m_staff);
    EXPECT_EQ(m_layout->ConvertibleSelection(), c.selected);
    EXPECT_EQ(m_layout->CanChangeToScore({c.kind, c.subKind, 0}), c.enabled);
  }
}

TEST_F(ScoreCommands, ChangeToScoreAndExpandToMidiHandTheSelectedNotesOverAndBackInOneStepEach) {
  AddNotesTo(m_midi, m_block, {{0, 60, m_q}, {m_q, 62, m_q}, {2 * m_q, 64, m_q}});
  Select(1, 2 * m_q);  // the first two
  const int undo = m_doc->GetUndoIndex();
  const int before = ScoreItems();
  EXPECT_FALSE(m_layout->ChangeToScore({0, 0, 2}, 0)) << "no conversion without a note group";
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
  ASSERT_TRUE(m_layout->ChangeToScore({3, 2, 2}, 0));
  EXPECT_GT(ScoreItems(), before) << "the score data made a note of them";
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Chnage to Music sing");
  {
    CDocAccess read(m_staff);
    EXPECT_EQ(m_layout->ConvertibleSelection(), 0) << "the notes handed over sound the score data's";
  }
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one step";

  // Expanded again: the score data's note goes and the notes are the host's own once more.
  {
    CDocAccess read(m_staff);
    EXPECT_TRUE(m_layout->HasExpandableSelection());
  }
  ASSERT_TRUE(m_layout->ExpandSelectionToMidi());
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Expand to MIDI");
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 2);
  EXPECT_EQ(ScoreItems(), before);
  EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, 0), (std::vector<std::pair<int, int>>{{0, 60}, {m_q, 62}, {2 * m_q, 64}}));
  Select(0, 0);
  CDocAccess read(m_staff);
  EXPECT_EQ(m_layout->ConvertibleSelection(), 3);
  EXPECT_FALSE(m_layout->HasExpandableSelection());
  EXPECT_FALSE(m_layout->ExpandSelectionToMidi()) << "nothing left to expand";
}

// The score data follows the host's undo and redo in its notification pass, which the program's
// message loop runs.
TEST_F(ScoreCommands, ChangeToScoreTakesOnlyTheSelectedNotesAndUndoAndRedoTakeTheScoreNoteAlong) {
  const std::vector<std::pair<int, bool>> plain{{60, false}, {62, false}, {64, false}};
  struct Case {
    const char* what;
    BYTE kind, subKind;
    std::vector<int> selected;
    std::vector<std::pair<int, bool>> scored;
  };
  const Case cases[] = {
      {"one note of the first two", 3, 2, {0, 1}, {{60, true}, {62, true}, {64, false}}},
      {"one note of the first and the last", 3, 2, {0, 2}, {{60, true}, {62, false}, {64, true}}},
      {"a group of the last two", 4, 0, {1, 2}, {{60, false}, {62, true}, {64, true}}},
  };
  int start = 8 * m_bar;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A block of its own for each case, after the last.
    m_block = AddBlock(m_midi, start, start + 4 * m_bar);
    start += 4 * m_bar;
    AddNotesTo(m_midi, m_block, {{0, 60, m_q}, {m_q, 62, m_q}, {2 * m_q, 64, m_q}});
    AfxPumpPending();
    const int before = ScoreItems();
    SelectOnly(c.selected);
    ASSERT_TRUE(m_layout->ChangeToScore({c.kind, c.subKind, 2}, 0));
    AfxPumpPending();
    EXPECT_EQ(NotesScored(), c.scored) << "the unselected note stays the host's";
    EXPECT_EQ(ScoreItems(), before + 1);
    ASSERT_TRUE(m_doc->Undo());
    AfxPumpPending();
    EXPECT_EQ(NotesScored(), plain);
    EXPECT_EQ(ScoreItems(), before) << "the undone step's score note is gone";
    ASSERT_TRUE(m_doc->Redo());
    AfxPumpPending();
    EXPECT_EQ(NotesScored(), c.scored);
    EXPECT_EQ(ScoreItems(), before + 1) << "and back with the redone step";
  }
}

}  // namespace
}  // namespace zep::staff::test
