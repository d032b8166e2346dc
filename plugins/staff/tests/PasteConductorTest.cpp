// What the staff pane copies of a selection that holds conductor events (a tempo, a repeat sign)
// comes back whole on a paste and on a Repeat: Cut deletes everything selected, so whatever the
// copy left out would be gone. A copy drop places the notes only.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/doc/Lists.h"
#include "framework/view/EventTransform.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"

namespace zep::staff::test {
namespace {

class PaneConductorCopy : public StaffPaneLayoutTest {
 protected:
  void SetUp() override {
    StaffPaneLayoutTest::SetUp();
    if (HasFatalFailure()) return;
    AddNotesTo(m_midi, m_block, {{m_q, 64, m_q}});
    m_tempo = AddMeta(m_bar, {0x51, 0x0F, 0x42, 0x40});
    ASSERT_NE(m_tempo, nullptr);
  }
  // The conductor track's tempo events of 60 a minute (the song's own tempo left out): time and
  // the tempo's first byte.
  std::vector<std::pair<int, int>> Tempos() {
    std::vector<std::pair<int, int>> out;
    CDocAccess read(m_staff);
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = m_staff->GetFirstEventEx(m_conductor, m_conductorBlock, &event, &e, &next, MPEVENT_META); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_conductor, m_conductorBlock, &event, &e, &next, MPEVENT_META) : FALSE) {
      if (e.length == 4 && e.data[0] == 0x51 && e.data[1] == 0x0F) out.emplace_back(static_cast<int>(e.time), e.data[1]);
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::pair<int, int>> Notes() {
    std::vector<std::pair<int, int>> notes = BlockNotes(m_staff, m_midi, m_block, 0);
    std::sort(notes.begin(), notes.end());
    return notes;
  }
  // The tempo alone, or the tempo and the staff's note, selected.
  void Select(bool withNote) {
    CDocAccess read(m_staff);
    CDocEdit edit(m_staff, "");
    m_staff->ClearEventSelection();
    POSITION handle = m_tempo;
    ASSERT_TRUE(m_staff->MarkEvent(m_conductor, m_conductorBlock, &handle));
    if (withNote) SelectNotes(m_midi, m_block);
  }
  // Every note of a block added to the selection; inside an edit.
  void SelectNotes(POSITION track, POSITION block) {
    ForEachBlockEvent(m_staff, track, block, [&](POSITION event, const tagMPEVENT& e) {
      POSITION at = event;
      if (e.kind == MPEVENT_NOTE) m_staff->MarkEvent(track, block, &at);
    });
  }
  IStorage* Copy() {
    CDocAccess read(m_staff);
    return m_layout->CopySelection();
  }

  POSITION m_tempo = nullptr;
};

// A cut of the tempo alone, pasted two measures on: the tempo comes back there, in one step.
TEST_F(PaneConductorCopy, ACutTempoPastesIntoTheConductorTrackAtThePasteTime) {
  Select(false);
  IStorage* storage = Copy();
  ASSERT_NE(storage, nullptr) << "a selection of conductor events alone is copied";
  {
    CDocEdit cut(m_staff, "Cut");
    ASSERT_TRUE(m_staff->DeleteEvent(m_conductor, m_conductorBlock, m_tempo));
  }
  ASSERT_TRUE(Tempos().empty());
  EXPECT_EQ(m_layout->PasteStorage(storage, 3 * m_bar), 0u);
  EXPECT_EQ(Tempos(), (std::vector<std::pair<int, int>>{{3 * m_bar, 0x0F}}));
  EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{{m_q, 64}})) << "no note came with it";
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Paste");
  ASSERT_TRUE(m_doc->Undo());
  EXPECT_TRUE(Tempos().empty()) << "one step takes it back";
  storage->Release();
}

// Notes and the tempo selected together: a paste places both, a Repeat repeats both, and a copy
// drop (the conductor's events left out) only the note.
TEST_F(PaneConductorCopy, NotesAndConductorEventsTravelTogetherExceptInACopyDrop) {
  const int q = m_q, bar = m_bar;
  Select(true);
  IStorage* storage = Copy();
  ASSERT_NE(storage, nullptr);
  EXPECT_EQ(m_layout->PasteStorage(storage, 4 * bar), 0u);
  EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{{q, 64}, {4 * bar, 64}}));
  EXPECT_EQ(Tempos(), (std::vector<std::pair<int, int>>{{bar, 0x0F}, {4 * bar, 0x0F}}));
  ASSERT_TRUE(m_doc->Undo());
  EXPECT_EQ(m_layout->PasteStorage(storage, 4 * bar, false), 0u);
  EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{{q, 64}, {4 * bar, 64}}));
  EXPECT_EQ(Tempos(), (std::vector<std::pair<int, int>>{{bar, 0x0F}})) << "a copy drop leaves the conductor alone";
  ASSERT_TRUE(m_doc->Undo());
  storage->Release();

  Select(true);
  ASSERT_EQ(m_layout->RepeatRange(0, bar, bar, 2), 0u);
  EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{{q, 64}, {bar + q, 64}, {2 * bar + q, 64}}));
  EXPECT_EQ(Tempos(), (std::vector<std::pair<int, int>>{{bar, 0x0F}, {bar + q, 0x0F}, {2 * bar + q, 0x0F}}))
      << "each copy's tempo at the copy's paste time";
}

// Repeat of a selection spread over two staffs: the earliest selected note of either staff keeps
// its distance from the range start in the copy, and every other note its distance from it.
TEST_F(PaneConductorCopy, TheEarliestSelectedNoteOfAnyStaffPlacesEachCopy) {
  const int q = m_q, bar = m_bar;
  STAFFINFORECORD info{};
  ASSERT_TRUE(m_staff->GetStaffInfo(m_midi2, &info));
  FreeStaffInfoNames(info);
  const POSITION second = AddBlock(m_midi2, 0, 8 * bar);
  AddNotesTo(m_midi, m_block, {{2 * q, 67, q}});
  AddNotesTo(m_midi2, second, {{0, 48, q}});
  m_layout->SetShownTracks({m_midi, m_midi2});
  m_layout->m_curRow = 0;
  m_layout->m_curBlock = m_block;
  m_layout->RebuildTables();
  {
    CDocAccess read(m_staff);
    CDocEdit edit(m_staff, "");
    m_staff->ClearEventSelection();
    SelectNotes(m_midi, m_block);
    SelectNotes(m_midi2, second);
  }
  // The lower staff's note at the range start is the selection's first, the current staff's a
  // beat later.
  ASSERT_EQ(m_layout->RepeatRange(0, bar, 4 * bar, 1), 0u);
  std::vector<std::pair<int, int>> lower = BlockNotes(m_staff, m_midi2, second, 0);
  std::sort(lower.begin(), lower.end());
  EXPECT_EQ(lower, (std::vector<std::pair<int, int>>{{0, 48}, {4 * bar, 48}}));
  EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{{q, 64}, {2 * q, 67}, {4 * bar + q, 64}, {4 * bar + 2 * q, 67}}))
      << "the current staff's notes a beat and two beats into the copy";
}

}  // namespace
}  // namespace zep::staff::test
