// What partial-repeat marks of a real song's score data cover: beats of a stave, or measures.
#include <vector>

#include "platform/com/Com.h"
#include "plugins/staff/plugin/RepeatSpans.h"
#include "plugins/staff/plugin/StaffTables.h"
#include "plugins/staff/tests/StaffHostFixture.h"

namespace zep::staff::test {
namespace {

// Writes score marks into a real song, turns them into a sorted list of spans, and asks that list
// which measures or which ticks of a stave are covered. SetUp connects the staff, adds a block of
// twelve measures and builds the meter list; the tests then put spans into the shared m_list. One
// test goes the whole way through Mark and Fill, while the other builds spans by hand to pin down
// the sort order alone.
class RepeatSpans : public StaffHostTest {
 protected:
  void SetUp() override {
    StaffHostTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the lines below would run on a half-built host.
    if (HasFatalFailure()) return;
    RegisterScoreData();
    DWORD flags = 0;
    ASSERT_EQ(ConnectStaff(Host(), &flags), S_OK);
    ASSERT_TRUE(m_staff->GetTimeValue(2, &m_q));
    // Four quarters to a measure: with 480 ticks a quarter, a measure is 1920.
    m_bar = 4 * m_q;
    m_block = AddBlock(m_midi, 0, 12 * m_bar);
    STAFFINFORECORD info{};
    ASSERT_TRUE(m_staff->GetStaffInfo(m_midi, &info));
    FreeStaffInfoNames(info);
    m_tables.BuildMeterList(m_staff);
  }
  void TearDown() override {
    m_list.DeleteAll();
    m_staff->Disconnect();
    StaffHostTest::TearDown();
  }
  void Mark(BYTE kind, int time, BYTE placement = 0) {
    SCOREMARKRECORD mark{};
    mark.kind = kind;
    mark.value1 = 64;
    mark.time = time;
    mark.display1 = placement;
    ASSERT_TRUE(m_staff->BeginEdit(u"repeat"));
    EXPECT_TRUE(m_staff->AddScoreMark(m_midi, m_block, mark, nullptr));
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
  // Spans of every mark of the track, in time order, as the staff window fills a list.
  void Fill(const CStaffSetting* setting) {
    // The cursor is carried from one AddSorted call to the next over the whole walk. A mark that
    // can't be read is skipped, but a failed lookup or step ends the walk.
    POSITION pos = nullptr, cursor = nullptr;
    ASSERT_TRUE(m_staff->GetScoreMarkList(m_midi, &pos));
    while (pos) {
      int entry = -1;
      if (!m_staff->FindScoreMark(m_midi, pos, &entry)) break;
      SCOREMARKRECORD r{};
      if (m_staff->GetScoreMark(entry, 0, &r)) {
        if (r.text) CoTaskMemFree(r.text);
        auto* span = new CRepeatSpan(r, m_staff, &m_tables, setting, 0, 0);
        m_list.AddSorted(&cursor, span->m_start, span);
      }
      if (!m_staff->NextScoreMark(m_midi, &pos)) break;
    }
  }
  int m_q = 480, m_bar = 1920;
  POSITION m_block = nullptr;
  CStaffTables m_tables;
  CSymList m_list;
};

TEST_F(RepeatSpans, MeasureMarksCoverTheirMeasuresAndBeatMarksTheirBeats) {
  CStaffSetting twoStaves;
  twoStaves.m_byte1 = 1;
  twoStaves.m_byte8 = 60;
  Mark(39, 4 * m_bar + 10);              // measure 5
  Mark(40, 6 * m_bar + 10, 2);           // measures 7-8, lower stave
  // Time 9 * m_bar + 10 lies in measure 10, yet the span is expected from measure 9: the group of
  // four holding the mark counts, not four measures from it.
  Mark(41, 9 * m_bar + 10);              // measures 9-12
  Mark(40, 10);                          // the first measure: measures 1-2
  Mark(37, 2 * m_bar + m_q + 10);        // the second beat of measure 3
  Mark(38, 2 * m_bar + 2 * m_q, 2);      // beats 3-4 of measure 3, lower stave
  Mark(5, 3 * m_bar);                    // not a repeat: covers nothing
  Fill(&twoStaves);
  struct Covered {
    UINT measure, mask;
  };
  // Measures count from 1. Bit 0x1 stands for the upper stave and 0x10 for the lower; measure 3
  // has only beat marks, so its mask is 0.
  const Covered measures[] = {{1, 0x1}, {2, 0x1}, {3, 0}, {5, 0x1}, {6, 0}, {7, 0x10}, {8, 0x10},
                              {9, 0x1}, {12, 0x1}, {13, 0}};
  for (const Covered& c : measures) EXPECT_EQ(m_list.FindMarkAt(c.measure), c.mask) << "measure " << c.measure;
  struct Time {
    BYTE stave;
    int time;
    BOOL covered;
  };
  // Ends are exclusive and starts fall back to the beat: with a quarter of 480, the mark at 4330
  // covers 4320 to 4799, not 4800. The last row shows that a measure mark covers no time.
  const Time times[] = {{0, 2 * m_bar + m_q, TRUE},      {0, 2 * m_bar + 2 * m_q - 1, TRUE},
                        {0, 2 * m_bar + 2 * m_q, FALSE},  {1, 2 * m_bar + m_q, FALSE},
                        {1, 2 * m_bar + 2 * m_q, TRUE},   {1, 2 * m_bar + 4 * m_q - 1, TRUE},
                        {1, 3 * m_bar, FALSE},            {0, 4 * m_bar + 10, FALSE}};
  for (const Time& t : times) EXPECT_EQ(m_list.CoversTime(t.stave, t.time), t.covered) << t.stave << " " << t.time;
  m_list.m_flag = 1;
  EXPECT_FALSE(m_list.CoversTime(0, 2 * m_bar + m_q));
  // In time order, equal starts in the order they came.
  int last = -1;
  for (POSITION p = m_list.m_spans.GetHeadPosition(); p;) {
    const auto* s = static_cast<const CRepeatSpan*>(m_list.m_spans.GetNext(p));
    EXPECT_GE(s->m_start, last);
    last = s->m_start;
  }
}

TEST_F(RepeatSpans, AddSortedKeepsEqualStartsInArrivalOrder) {
  SCOREMARKRECORD none{};
  auto make = [&](int start) {
    auto* s = new CRepeatSpan(none, m_staff, &m_tables, nullptr, start, 0);
    // Set by hand, so the order tested doesn't hang on what the constructor derives from an empty
    // record.
    s->m_start = start;
    return s;
  };
  POSITION cursor = nullptr;
  for (int start : {10, 30, 30}) m_list.AddSorted(&cursor, start, make(start));
  cursor = nullptr;
  CRepeatSpan* late = make(30);
  m_list.AddSorted(&cursor, 30, late);
  CRepeatSpan* early = make(20);
  // Starting again from a null cursor, 20 must still land between 10 and the 30s already there.
  cursor = nullptr;
  m_list.AddSorted(&cursor, 20, early);
  std::vector<int> order;
  for (POSITION p = m_list.m_spans.GetHeadPosition(); p;) order.push_back(static_cast<CRepeatSpan*>(m_list.m_spans.GetNext(p))->m_start);
  EXPECT_EQ(order, (std::vector<int>{10, 20, 30, 30, 30}));
  // Equal numbers can't tell the three 30s apart; the pointer shows that the last to arrive stands
  // last.
  EXPECT_EQ(m_list.m_spans.GetTail(), late);
  // A span of another kind covers nothing.
  EXPECT_EQ(m_list.FindMarkAt(0), 0u);
  EXPECT_FALSE(m_list.CoversTime(0, 10));
}

}  // namespace
}  // namespace zep::staff::test
