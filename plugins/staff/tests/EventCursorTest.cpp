// A block's measures read through the host's narrow walk, a run of events at a time with their
// score bytes, are the measures read record by record from the host's event list: notes over
// several runs, other kinds and tagged data events between them, and notes whose score bytes
// choose their voice and stave or make them a score item's. A measure built with one cursor after
// measures of another key signature, transposition, clef or staff space is the measure built
// with that cursor after measures like it.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/doc/Lists.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/notation/StaffMeasure.h"
#include "plugins/staff/tests/StaffHostFixture.h"
#include "testing/FaultyEventList.h"

namespace zep::staff::test {
namespace {

// How a measure is built: its key signature, transposition, clefs and the font's staff space.
struct Look {
  int keySig = 9, transposition = 0;
  WORD clefs = 0;
  int space = 0;
};

class EventCursor : public StaffHostTest {
 protected:
  // The staff connected to the host and a block of `measures` measures of four quarters added:
  // the block, and in `u` the ticks of a 480th of a quarter; none when either fails.
  POSITION ConnectedBlock(int measures, int* u) {
    RegisterScoreData();
    DWORD flags = 0;
    int q = 0;
    if (ConnectStaff(Host(), &flags) != S_OK || !m_staff->GetTimeValue(2, &q) || q / 480 <= 0) return nullptr;
    *u = q / 480;
    return AddBlock(m_midi, 0, measures * 4 * 480 * *u);
  }
  // Every measure of the block built in turn with one cursor, each as `look` (from the measure's
  // number) has it, as text: each head's key, onset, length, ties, voice, stave, staff position,
  // height, accidental and value, each voice's symbols and beam groups.
  std::vector<std::string> Measures(IUnknown* host, POSITION block, int measures, WORD settingStaves,
                                    const std::function<Look(int)>& look = [](int) { return Look{}; }) {
    if (m_staff) {
      m_staff->Disconnect();
      m_staff->GetIdentity()->Release();
      m_staff = nullptr;
    }
    DWORD flags = 0;
    EXPECT_EQ(ConnectStaff(host, &flags), S_OK);
    int q = 0;
    EXPECT_TRUE(m_staff->GetTimeValue(2, &q));
    CStaffSetting setting;
    setting.m_byte1 = static_cast<BYTE>(settingStaves);
    setting.m_byte8 = 60;
    CDocAccess read(m_staff);
    StaffEventCursor cursor;
    cursor.Start(m_staff, m_midi, block);
    CPtrList carry(10);
    std::vector<std::unique_ptr<CStaffMeasure>> built;
    std::vector<std::string> out;
    for (int m = 1; m <= measures; ++m) {
      auto measure = std::make_unique<CStaffMeasure>();
      CPtrList carryOut(10);
      const Look l = look(m);
      CStaffFont font;
      font.m_staffSpace = l.space;
      const BYTE r = measure->Build(m_staff, m_midi, block, &cursor, m, &font, &carry, &carryOut, l.keySig, 5,
                                    l.transposition, q, &setting, l.clefs, 0);
      std::string text = "measure " + std::to_string(m) + " build " + std::to_string(r);
      if (r == kBuildOk) text += " finish " + std::to_string(measure->Finish(0));
      char head[160];
      for (const CSymHead* h : measure->Work()) {
        std::snprintf(head, sizeof head, " | %d %d %d %d v%d s%d p%d y%d a%d g%d f%d", h->m_noteNumber, h->m_time,
                      h->m_length, h->m_tieFlags, h->m_voice, h->m_stave, h->m_staffPos, h->m_y, h->m_accidental,
                      h->m_glyph, h->m_flagCount);
        text += head;
      }
      for (int v = 0; v < 4; ++v)
        text += " / " + std::to_string(measure->m_staves[v].size()) + " " +
                std::to_string(measure->m_beamGroups[v].size());
      out.push_back(text);
      carry.AddTail(&carryOut);
      built.push_back(std::move(measure));
    }
    while (!carry.IsEmpty()) {
      auto* h = static_cast<CSymHead*>(carry.RemoveHead());
      if (!h->m_placed) delete h;
    }
    return out;
  }
};

TEST_F(EventCursor, TheHostsRunsBuildTheMeasuresItsRecordsBuild) {
  int u = 0;
  const POSITION block = ConnectedBlock(12, &u);
  ASSERT_NE(block, nullptr);
  ASSERT_TRUE(m_doc->BeginUndo("events"));
  // 150 notes, more than two runs; a controller, a tagged data event and a meta event among them;
  // every seventh note in voice 2 on the lower stave, every eleventh a score item's.
  BYTE tagged[9] = {0, 64, 100, 0, static_cast<BYTE>(120 * u), static_cast<BYTE>(120 * u >> 8)};
  BYTE text[] = {0x01, 'a'};
  for (int n = 0; n < 150; ++n) {
    SongEventData d;
    InitSongEventData(&d);
    d.time = n * 120 * u + (n % 5 == 3 ? 30 : 0);
    d.kind = MPEVENT_NOTE;
    d.bytes[0] = static_cast<BYTE>(40 + (n * 7) % 45);
    d.bytes[1] = 100;
    d.value = (n % 3 + 1) * 100 * u;
    if (n % 7 == 0) {
      d.score.bytes[0] = 2;
      d.score.bytes[2] = 2;
    }
    if (n % 11 == 0) d.score.word0 = 3;
    if (n % 40 == 10) {
      d.kind = MPEVENT_CONTROL;
      d.bytes[0] = 7;
    } else if (n % 40 == 20) {
      d.kind = EVK_SEQDATA;
      d.size = sizeof tagged;
      d.data = tagged;
    } else if (n % 40 == 30) {
      d.kind = MPEVENT_META;
      d.size = sizeof text;
      d.data = text;
    }
    ASSERT_NE(m_doc->InsertEvent(m_midi, block, &d, TRUE, 0), nullptr);
  }
  m_doc->EndUndo(TRUE);
  // The host behind a list of its own that walks no runs: a plug-in connected through it reads
  // every event as a record with its attachment.
  zep::testing::FaultyHost records(Host(), Song().EventList());
  for (WORD staves : {0, 1}) {
    SCOPED_TRACE(staves ? "two staves" : "one stave");
    const std::vector<std::string> byRecords = Measures(&records, block, 11, staves);
    const std::vector<std::string> byRuns = Measures(Host(), block, 11, staves);
    ASSERT_EQ(byRuns.size(), byRecords.size());
    for (size_t i = 0; i < byRuns.size(); ++i) EXPECT_EQ(byRuns[i], byRecords[i]);
    // The score items' notes show no head here; most others do.
    size_t heads = 0;
    for (const std::string& m : byRuns)
      for (size_t at = m.find(" | "); at != std::string::npos; at = m.find(" | ", at + 1)) ++heads;
    EXPECT_GT(heads, 100u);
  }
}

// One cursor keeps what it read and placed for the block's next measures: a measure built with
// another key signature, transposition, clef or staff space than the one before places its notes
// as it does in a build whose every measure is built like it.
TEST_F(EventCursor, AMeasurePlacesItsNotesByItsOwnLookAfterAnotherMeasuresLook) {
  const int measures = 12;
  int u = 0;
  const POSITION block = ConnectedBlock(measures, &u);
  ASSERT_NE(block, nullptr);
  ASSERT_TRUE(m_doc->BeginUndo("events"));
  // Four notes a measure, each ending in it, the same keys in every measure: white and black
  // keys, low and high.
  const BYTE keys[4] = {36, 61, 66, 94};
  for (int n = 0; n < measures * 4; ++n) {
    SongEventData d;
    InitSongEventData(&d);
    d.time = n * 480 * u;
    d.kind = MPEVENT_NOTE;
    d.bytes[0] = keys[n % 4];
    d.bytes[1] = 100;
    d.value = 240 * u;
    ASSERT_NE(m_doc->InsertEvent(m_midi, block, &d, TRUE, 0), nullptr);
  }
  m_doc->EndUndo(TRUE);
  // Two measures of each look in turn, the clef moving the notes and an odd space rounding
  // their heights in both directions.
  const std::vector<Look> looks = {{9, 0, 0, 11}, {2, 0, 0, 11}, {2, 5, 0, 11},
                                   {2, 5, 1, 11}, {2, 5, 1, 8},  {12, -3, 2, 9}};
  const std::vector<std::string> changing = Measures(
      Host(), block, measures, 0, [&](int m) { return looks[static_cast<size_t>((m - 1) / 2) % looks.size()]; });
  ASSERT_EQ(changing.size(), static_cast<size_t>(measures));
  for (size_t l = 0; l < looks.size(); ++l) {
    const std::vector<std::string> same = Measures(Host(), block, measures, 0, [&](int) { return looks[l]; });
    ASSERT_EQ(same.size(), changing.size());
    for (size_t m = 2 * l; m < 2 * l + 2; ++m) {
      SCOPED_TRACE("measure " + std::to_string(m + 1));
      EXPECT_EQ(changing[m], same[m]);
      EXPECT_NE(same[m].find(" | "), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace zep::staff::test
