// A range selected in the staff pane on a real song: the notes whose onset lies in [from, to)
// and whose head reaches into the band's rows become the song's selection.
#include <algorithm>
#include <vector>

#include "framework/doc/Lists.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"

namespace zep::staff::test {
namespace {

class RangeSelect : public StaffPaneLayoutTest {
 protected:
  // The keys of the block's selected notes, in time order.
  std::vector<int> SelectedKeys() {
    std::vector<std::pair<int, int>> selected;
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      if (e.kind == MPEVENT_NOTE && m_staff->IsEventSelected(m_midi, m_block, event))
        selected.push_back({static_cast<int>(e.time), e.bytes[0]});
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
    std::sort(selected.begin(), selected.end());
    std::vector<int> keys;
    for (const auto& s : selected) keys.push_back(s.second);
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

}  // namespace
}  // namespace zep::staff::test
