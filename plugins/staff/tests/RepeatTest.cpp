// The staff pane's Repeat on a real song: a range of the current staff, or its selected notes,
// copied back to back from an insert location as one undoable edit; copies that would leave the
// song's ticks are refused with the song unchanged.
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/doc/Lists.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"

namespace zep::staff::test {
namespace {

class PaneRepeat : public StaffPaneLayoutTest {
 protected:
  void SetUp() override {
    StaffPaneLayoutTest::SetUp();
    if (HasFatalFailure()) return;
    AddNotesTo(m_midi, m_block, {{0, 60, m_q}, {m_q, 64, m_q}, {m_bar + m_q, 67, m_q}});
  }
  // The block's notes: time and key, in time order.
  std::vector<std::pair<int, int>> Notes() {
    std::vector<std::pair<int, int>> notes = BlockNotes(m_staff, m_midi, m_block, 0);
    std::sort(notes.begin(), notes.end());
    return notes;
  }
  void SelectNoteAt(int time) {
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    ASSERT_TRUE(m_staff->BeginEdit(u""));
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      if (e.kind == MPEVENT_NOTE && e.time == time) {
        POSITION at = event;
        m_staff->MarkEvent(m_midi, m_block, &at);
      }
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
};

TEST_F(PaneRepeat, ARangeRepeatedThreeTimesFillsTheMeasuresAfterTheInsertLocation) {
  const int q = m_q, bar = m_bar;
  ASSERT_EQ(m_layout->RepeatRange(0, bar, bar, 3), 0u);
  const std::vector<std::pair<int, int>> expected = {
      {0, 60}, {q, 64}, {bar, 60}, {bar + q, 64}, {bar + q, 67}, {2 * bar, 60}, {2 * bar + q, 64}, {3 * bar, 60},
      {3 * bar + q, 64}};
  EXPECT_EQ(Notes(), expected) << "measure 1's notes in measures 2, 3 and 4; measure 2's own note stays";
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Repeat");
  ASSERT_TRUE(m_doc->Undo());
  EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{{0, 60}, {q, 64}, {bar + q, 67}})) << "one step takes them back";
  EXPECT_EQ(m_layout->RepeatRange(5 * bar, 6 * bar, 6 * bar, 2), 0u) << "an empty range repeats nothing";
  EXPECT_EQ(Notes().size(), 3u);
}

TEST_F(PaneRepeat, SelectedNotesKeepTheirDistanceFromTheRangeStartInEachCopy) {
  const int q = m_q, bar = m_bar;
  SelectNoteAt(q);  // E4, one beat after the range start
  ASSERT_EQ(m_layout->RepeatRange(0, bar, 4 * bar, 2), 0u);
  EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{
                         {0, 60}, {q, 64}, {bar + q, 67}, {4 * bar + q, 64}, {5 * bar + q, 64}}));
}

TEST_F(PaneRepeat, CopiesBeyondTheSongsTicksOrAnEmptyRangeAreRefusedAndTheSongStaysAsItWas) {
  const int bar = m_bar;
  const std::vector<std::pair<int, int>> before = Notes();
  struct Case {
    const char* what;
    int from, to, insert, count;
  };
  const Case cases[] = {
      {"9999 copies of a long range pass the last tick", 0, 300000, 300000, 9999},
      {"the insert location at the last tick", 0, bar, INT_MAX - 10, 2},
      {"a range that ends where it starts", bar, bar, 2 * bar, 1},
      {"no copies", 0, bar, bar, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(m_layout->RepeatRange(c.from, c.to, c.insert, c.count), zep::staff::IDS_BAD_RANGE);
    EXPECT_EQ(Notes(), before);
  }
}

}  // namespace
}  // namespace zep::staff::test
