// A range selected in the staff pane on a real song: the notes whose onset lies in [from, to)
// and whose head reaches into the band's rows become the song's selection.
#include <algorithm>
#include <utility>
#include <vector>

#include "framework/doc/Lists.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"

namespace zep::staff::test {
namespace {

class RangeSelect : public StaffPaneLayoutTest {
 protected:
  // The block's selected events (every one unless `selectedOnly`), notes or the others, as
  // (time, first byte) in time order.
  std::vector<std::pair<int, int>> Selected(bool notes, bool selectedOnly = true) {
    std::vector<std::pair<int, int>> selected;
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      if ((e.kind == MPEVENT_NOTE) == notes && (!selectedOnly || m_staff->IsEventSelected(m_midi, m_block, event)))
        selected.push_back({static_cast<int>(e.time), e.bytes[0]});
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
    std::sort(selected.begin(), selected.end());
    return selected;
  }
  // The keys of the block's selected notes, in time order.
  std::vector<int> SelectedKeys() {
    std::vector<int> keys;
    for (const auto& s : Selected(true)) keys.push_back(s.second);
    return keys;
  }
};

TEST_F(RangeSelect, NotesFromTheLeftTimeUpToTheRightOneInTheBandsRowsAreSelected) {
  const int q = m_q, bar = m_bar;
  // Two staves split at middle C: C5 and E4 above, C3 below.
  m_layout->m_rows[0].setting->m_byte1 = 1;
  m_layout->m_rows[0].setting->m_byte8 = 60;
  m_layout->m_rows[0].setting->m_value23 = 4;
  AddNotesTo(m_midi, m_block, {{0, 72, q}, {q, 64, q}, {q, 48, q}, {2 * q, 67, q}, {bar, 65, q}});
  m_layout->RebuildTables();
  const int ls = m_layout->LineSpace(), top = m_layout->StaffTop(0);
  const int upperTop = top - 4 * ls, upperBottom = top + 6 * ls;  // the upper stave and its ledger room
  const int lowerTop = top + 9 * ls, lowerBottom = top + 16 * ls;
  struct Case {
    const char* what;
    int from, to, bandTop, bandBottom;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"the first beats on the upper stave", 0, 2 * q, upperTop, upperBottom, {72, 64}},
      {"a right edge on a note's time leaves it out", q, 2 * q, upperTop, upperBottom, {64}},
      {"both staves", 0, bar + q, upperTop, lowerBottom, {72, 48, 64, 67, 65}},
      {"the lower stave alone", 0, bar, lowerTop, lowerBottom, {48}},
      {"equal times select nothing", q, q, upperTop, lowerBottom, {}},
      {"a reversed range only clears", 2 * q, q, upperTop, lowerBottom, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_layout->SelectRange(c.from, c.to, c.bandTop, c.bandBottom);
    EXPECT_EQ(SelectedKeys(), c.keys);
  }
}

// The band takes the other events of its stretch with the notes, its right end included, on the
// rows outside the band's too: controllers and programs, not the notes outside the band.
TEST_F(RangeSelect, TheBandsStretchTakesTheOtherEventsWithTheNotes) {
  const int q = m_q, bar = m_bar;
  AddNotesTo(m_midi, m_block, {{0, 72, q}, {bar, 65, q}});
  AddEventsAt(m_block, {{MPEVENT_CONTROL, 0}, {MPEVENT_PROGRAM, q}, {MPEVENT_CONTROL, 2 * q}, {MPEVENT_CONTROL, bar}});
  m_layout->RebuildTables();
  // The selected events other than notes, by time.
  auto others = [&] {
    std::vector<int> times;
    for (const auto& s : Selected(false)) times.push_back(s.first);
    return times;
  };
  const int top = m_layout->StaffTop(0), ls = m_layout->LineSpace();
  struct Case {
    const char* what;
    int from, to, bandTop, bandBottom;
    std::vector<int> times, keys;
  };
  const Case cases[] = {
      {"the first half measure", 0, 2 * q, top - 4 * ls, top + 6 * ls, {0, q, 2 * q}, {72}},
      {"a band over no note", q, 2 * q, top - 4 * ls, top + 6 * ls, {q, 2 * q}, {}},
      {"a band far below the staff", 0, 2 * q, top + 40 * ls, top + 44 * ls, {0, q, 2 * q}, {}},
      {"a reversed range", 2 * q, q, top - 4 * ls, top + 6 * ls, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_layout->SelectRange(c.from, c.to, c.bandTop, c.bandBottom);
    EXPECT_EQ(others(), c.times);
    EXPECT_EQ(SelectedKeys(), c.keys);
  }
  // Moved in time, the selected events go with the selected note; the others stay. Moved back
  // further than the block's start, each stops there.
  auto times = [&](bool notes) {
    std::vector<int> out;
    for (const auto& e : Selected(notes, false)) out.push_back(e.first);
    return out;
  };
  m_layout->SelectRange(0, 2 * q, top - 4 * ls, top + 6 * ls);
  {
    CDocAccess read(m_staff);
    ASSERT_TRUE(m_layout->MoveSelectedNotes(q, 0));
  }
  EXPECT_EQ(times(true), (std::vector<int>{q, bar}));
  EXPECT_EQ(times(false), (std::vector<int>{q, 2 * q, 3 * q, bar}));
  {
    CDocAccess read(m_staff);
    ASSERT_TRUE(m_layout->MoveSelectedNotes(-4 * q, 0));
  }
  EXPECT_EQ(times(true), (std::vector<int>{0, bar}));
  EXPECT_EQ(times(false), (std::vector<int>{0, 0, 0, bar}));
}

}  // namespace
}  // namespace zep::staff::test
