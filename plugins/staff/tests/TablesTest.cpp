// The staff window's signature, clef and beat tables built from a real song's conductor track
// and the score data's clef marks.
#include <cstring>

#include "platform/com/Com.h"
#include "plugins/staff/plugin/StaffTables.h"
#include "plugins/staff/tests/StaffHostFixture.h"

namespace zep::staff::test {
namespace {

class StaffTablesTest : public StaffHostTest {
 protected:
  void SetUp() override {
    StaffHostTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterScoreData();
    DWORD flags = 0;
    ASSERT_EQ(ConnectStaff(Host(), &flags), S_OK);
    ASSERT_TRUE(m_staff->GetTimeValue(2, &m_q));
    m_bar = 4 * m_q;
  }
  void TearDown() override {
    m_staff->Disconnect();
    StaffHostTest::TearDown();
  }
  SignatureSummary At(int t) {
    SignatureSummary s{};
    m_tables.SignatureAt(static_cast<DWORD>(t), &s);
    return s;
  }
  int m_q = 480, m_bar = 1920;
  CStaffTables m_tables;
};

TEST_F(StaffTablesTest, KeysMetersAndRepeatBarsWidenTheHeadersOfTheirMeasures) {
  ClearConductor();
  m_tables.RebuildSignatures(m_staff, {});
  ASSERT_EQ(m_tables.m_signatures.GetCount(), 1);
  SignatureSummary start = At(0);
  EXPECT_EQ(start.key, 7);
  EXPECT_EQ(start.numerator, 4);
  EXPECT_EQ(start.denominator, 4);
  EXPECT_EQ(start.headerWidth, 0u);

  AddMeta(0, {0x59, 0xFD, 0});               // three flats
  AddMeta(2 * m_bar + 5, {0x59, 0, 0});      // C major in measure 3: cancels three flats
  AddMeta(4 * m_bar, {0x59, 1, 0});          // one sharp at measure 5
  AddMeta(6 * m_bar, {0x58, 12, 3, 24, 8});  // 12/8 at measure 7
  AddMeta(6 * m_bar + 6 * m_q, {0x58, 3, 2, 24, 8});
  // A repeat bar just after measure 5's start and one just before measure 3's: each widens the
  // nearer bar line that has a change.
  AddMeta(4 * m_bar + 10, {0x7F, 0x43, 0x00, 0x02, 0, 0, 0, 0});
  AddMeta(3 * m_bar - 10, {0x7F, 0x43, 0x00, 0x02, 1, 0, 0, 0});
  AddMeta(2 * m_bar + 10, {0x7F, 0x44, 0x00, 0x02, 0, 0, 0, 0});  // not ours
  m_tables.RebuildSignatures(m_staff, {});
  struct Case {
    int time;
    BYTE key, numerator, denominator;
    BYTE keyWidth, timeSigWidth, barSignWidth;
  };
  const Case cases[] = {
      {0, 4, 4, 4, 0, 0, 0},  // the first change's widths are the line header's, not a measure's
      {2 * m_bar, 7, 4, 4, 26, 0, 0},
      {4 * m_bar, 8, 4, 4, 12, 0, 20},
      {6 * m_bar, 8, 12, 8, 0, 36, 0},
      {6 * m_bar + 6 * m_q, 8, 3, 4, 0, 18, 0},
  };
  const CSignatureChange* first = m_tables.FindSignatureChange(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->m_keyWidth, 26);
  EXPECT_EQ(first->m_timeSigWidth, 18) << "no time signature at the start: the default 4/4";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    const SignatureSummary s = At(c.time);
    EXPECT_EQ(s.time, DWORD(c.time));
    EXPECT_EQ(s.key, c.key);
    EXPECT_EQ(s.numerator, c.numerator);
    EXPECT_EQ(s.denominator, c.denominator);
    EXPECT_EQ(s.keyWidth, c.keyWidth);
    EXPECT_EQ(s.timeSigWidth, c.timeSigWidth);
    EXPECT_EQ(s.barSignWidth, c.barSignWidth);
    EXPECT_EQ(s.headerWidth, DWORD(c.keyWidth + c.timeSigWidth + c.barSignWidth));
  }
  // Between two changes the later one's time comes back; after the last, the last one's.
  SignatureSummary s{};
  EXPECT_EQ(m_tables.SignatureAt(DWORD(m_bar + 7), &s), 2 * m_bar);
  EXPECT_EQ(s.headerWidth, 0u) << "widths only at a change's own time";
  EXPECT_EQ(m_tables.SignatureAt(DWORD(40 * m_bar), &s), 6 * m_bar + 6 * m_q);
}

TEST_F(StaffTablesTest, BeatsCountInTheMetersBeat) {
  ClearConductor();
  m_tables.BuildMeterList(m_staff);
  EXPECT_EQ(m_tables.BeatOfTime(5 * m_q + 1), 5) << "quarters without a time signature";
  AddMeta(0, {0x58, 6, 3, 24, 8});
  AddMeta(2 * 3 * m_q, {0x58, 2, 2, 24, 8});
  m_tables.BuildMeterList(m_staff);
  struct Case {
    int time, beat;
  };
  const Case cases[] = {{0, 0}, {m_q / 2, 1}, {3 * m_q - 1, 5}, {6 * m_q, 12}, {7 * m_q + 1, 13}};
  for (const Case& c : cases) {
    EXPECT_EQ(m_tables.BeatOfTime(c.time), c.beat) << c.time;
    EXPECT_EQ(m_tables.BeatStart(c.beat), c.beat <= 12 ? c.beat * m_q / 2 : 6 * m_q + (c.beat - 12) * m_q) << c.beat;
  }
  EXPECT_GT(m_tables.m_maxBeat, 0);
  EXPECT_LE(m_tables.m_maxBeat, 0x7FFF);
}

TEST_F(StaffTablesTest, ClefMarksChangeTheirStaveFromTheirMeasureOn) {
  ClearConductor();
  const POSITION block = AddBlock(m_midi, 0, 8 * m_bar);
  STAFFINFORECORD info{};
  ASSERT_TRUE(m_staff->GetStaffInfo(m_midi, &info));  // the score data keeps the track from now on
  FreeStaffInfoNames(info);
  auto clef = [&](BYTE kind, int time, BYTE stave) {
    SCOREMARKRECORD mark{};
    mark.kind = kind;
    mark.time = time;
    mark.display1 = stave;
    ASSERT_TRUE(m_staff->BeginEdit(u"clef"));
    EXPECT_TRUE(m_staff->AddScoreMark(m_midi, block, mark, nullptr));
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  };
  clef(46, 4 * m_bar + m_q, 2);  // bass on stave 2 in measure 5
  clef(47, m_q, 1);              // alto in measure 1: nothing
  CStaffSetting setting;
  setting.m_word5 = 0x0010;  // treble, bass
  m_tables.RebuildSignatures(m_staff, {{m_midi, &setting}});
  EXPECT_EQ(At(4 * m_bar).clefWidth, 34);
  EXPECT_EQ(At(4 * m_bar).headerWidth, 34u);
  EXPECT_EQ(At(0).clefWidth, 0);
  DWORD time = 0;
  WORD clefs = 0;
  EXPECT_EQ(m_tables.ClefAt(m_midi, DWORD(m_bar), &time, &clefs), 0);
  EXPECT_EQ(clefs, 0x0010);
  EXPECT_EQ(m_tables.ClefAt(m_midi, DWORD(5 * m_bar), &time, &clefs), 4 * m_bar);
  EXPECT_EQ(clefs, 0x0010) << "stave 2 was bass already";
  clef(45, 6 * m_bar, 2);  // treble on stave 2 in measure 7
  m_tables.RebuildSignatures(m_staff, {{m_midi, &setting}});
  EXPECT_EQ(m_tables.ClefAt(m_midi, DWORD(7 * m_bar), &time, &clefs), 6 * m_bar);
  EXPECT_EQ(clefs, 0x0000);
  EXPECT_EQ(m_tables.ClefAt(m_midi2, DWORD(7 * m_bar), &time, &clefs), 0) << "a track not shown has no clefs";
}

}  // namespace
}  // namespace zep::staff::test
