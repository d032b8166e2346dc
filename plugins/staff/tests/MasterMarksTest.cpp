// The song's own marks as a staff window keeps them: made from the conductor track's
// sequencer-specific events and its score marks, anchored and in time order.
#include <cstring>

#include "platform/com/Com.h"
#include "plugins/staff/plugin/MasterMarks.h"
#include "plugins/staff/tests/StaffHostFixture.h"

namespace zep::staff::test {
namespace {

class MasterMarks : public StaffHostTest {
 protected:
  void SetUp() override {
    StaffHostTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterScoreData();
    DWORD flags = 0;
    ASSERT_EQ(ConnectStaff(Host(), &flags), S_OK);
    ASSERT_TRUE(m_staff->GetTimeValue(2, &m_q));
    m_bar = 4 * m_q;
    m_u = m_q / 480;
  }
  void TearDown() override {
    m_staff->Disconnect();
    StaffHostTest::TearDown();
  }
  void Mark(int time, BYTE kind, BYTE key = 72, BYTE count = 0, BYTE second = 0, BYTE id = 0x43) {
    ASSERT_NE(AddMeta(time, {0x7F, id, 0x00, 0x02, kind, key, count, second}), nullptr);
  }
  std::vector<const CMasterMark*> Marks() {
    std::vector<const CMasterMark*> v;
    for (POSITION p = m_marks.m_marks.GetHeadPosition(); p;) v.push_back(static_cast<const CMasterMark*>(m_marks.m_marks.GetNext(p)));
    return v;
  }
  int m_q = 480, m_bar = 1920, m_u = 1;
  CStaffMasterMarks m_marks;
  CStaffSetting m_one, m_three;
};

TEST_F(MasterMarks, ConductorEventsAnchorAtTheNearestBarLineOrSpanTheirMeasures) {
  const int u = m_u, bar = m_bar;
  Mark(bar + 100 * u, 0);                  // start repeat early in measure 2: its start
  Mark(2 * bar + 1000 * u, 1);             // end repeat late in measure 3: measure 4's start
  Mark(4 * bar + 10, 12, 72, 2);           // ending over two measures after its own
  Mark(6 * bar + 10, 15, 72, 3, 2);        // ending with a second value
  Mark(8 * bar + 10, 15, 72, 3, 0);        // ending of its own measure
  Mark(9 * bar + 20, 3, 60);               // a sign kept below: on the third stave when shown
  Mark(10 * bar, 16);                      // no such kind
  Mark(11 * bar, 0, 72, 0, 0, 43);         // not this sequencer's mark
  m_three.m_byte1 = 2;
  m_marks.Rebuild(m_staff, {{m_midi, &m_one}, {m_midi2, &m_three}});
  struct Expected {
    int code, anchor, length;
    BYTE count, second, stave;
    int position;
  };
  const Expected expected[] = {
      {96, bar, 0, 0, 0, 0, 45},
      {97, 3 * bar, 0, 0, 0, 0, 45},
      {108, 4 * bar, 3 * bar - 1, 2, 0, 0, DiatonicPosition(72)},
      {111, 6 * bar, 2 * bar - 1, 3, 2, 0, DiatonicPosition(72)},
      {112, 8 * bar, bar - 1, 3, 0, 0, DiatonicPosition(72)},
      {99, 9 * bar + 20, 0, 0, 0, 2, DiatonicPosition(60) - 24},
  };
  const auto marks = Marks();
  ASSERT_EQ(marks.size(), std::size(expected));
  for (size_t i = 0; i < marks.size(); ++i) {
    SCOPED_TRACE(expected[i].code);
    EXPECT_EQ(marks[i]->m_glyph, expected[i].code);
    EXPECT_EQ(marks[i]->m_anchorTime, expected[i].anchor);
    EXPECT_EQ(marks[i]->m_length, expected[i].length);
    EXPECT_EQ(marks[i]->m_count, expected[i].count);
    EXPECT_EQ(marks[i]->m_second, expected[i].second);
    EXPECT_EQ(marks[i]->m_stave, expected[i].stave);
    EXPECT_EQ(marks[i]->m_staffPos, expected[i].position);
    EXPECT_EQ(marks[i]->m_scoreOwner, -1);
  }
  // A window that shows no track makes none.
  m_marks.Rebuild(m_staff, {});
  EXPECT_TRUE(Marks().empty());
}

TEST_F(MasterMarks, ConductorScoreMarksGoInTimeOrderWithTheirTempoAndText) {
  STAFFINFORECORD info{};
  ASSERT_TRUE(m_staff->GetStaffInfo(m_conductor, &info));
  FreeStaffInfoNames(info);
  auto add = [&](BYTE kind, int time, const char* text, BYTE tempoByte = 0, DWORD tempo = 0) {
    SCOREMARKRECORD mark{};
    mark.kind = kind;
    mark.value1 = 79;
    mark.time = time;
    mark.markByte = tempoByte;
    mark.markWord = tempo;
    AddScoreMarkTo(m_conductor, m_conductorBlock, mark, text);
  };
  Mark(2 * m_bar + 10, 0);
  add(43, 3 * m_bar, nullptr, 0x23, 96);
  add(25, m_bar, "Fine");
  add(44, 5 * m_bar, "rit.");
  add(5, 4 * m_bar, nullptr);  // no master mark of that kind
  m_marks.Rebuild(m_staff, {{m_midi, &m_one}});
  const auto marks = Marks();
  ASSERT_EQ(marks.size(), 4u);
  EXPECT_EQ(marks[0]->m_glyph, 163);
  EXPECT_STREQ(marks[0]->m_text, "Fine");
  EXPECT_EQ(marks[0]->m_anchorTime, m_bar);
  EXPECT_EQ(marks[1]->m_glyph, 96) << "the conductor event between them";
  EXPECT_EQ(marks[2]->m_glyph, 139);
  EXPECT_EQ(marks[2]->m_tempoMode, 0x20);
  EXPECT_EQ(marks[2]->m_tempoNumber, 96);
  EXPECT_EQ(marks[2]->m_staffPos, DiatonicPosition(79));
  EXPECT_EQ(marks[3]->m_glyph, 165);
  EXPECT_STREQ(marks[3]->m_text, "rit.");
  // Removing by entry: -1 removes nothing; a mark never drawn changes nothing on screen.
  BOOL changed = TRUE;
  m_marks.Remove(-1, &changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(Marks().size(), 4u);
  m_marks.Remove(marks[3]->m_scoreOwner, &changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(Marks().size(), 3u);
}

}  // namespace
}  // namespace zep::staff::test
