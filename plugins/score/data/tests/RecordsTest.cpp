// The records exchanged with the staff window: staff settings with their 129 strings, note,
// grace note and mark records, and the objects made from received records.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/Com.h"
#include "plugins/score/data/Records.h"
#include "plugins/score/data/tests/Packed.h"

namespace zep::score::test {
namespace {

// Records are filled from objects and turned back into objects, with the strings in between held
// in task memory. The Fill functions allocate those strings; TakeStaffInfoRecord and
// MarkFromRecord copy them, free them and set the pointers to null, so that a record cannot be
// freed twice. Task makes such a string with its terminator, for records the tests fill by hand.
// Fields a function must not write are checked by filling the record with a known byte first.
char* Task(const char* s) {
  auto* p = static_cast<char*>(CoTaskMemAlloc(std::strlen(s) + 1));
  std::strcpy(p, s);
  return p;
}

TEST(ScoreRecords, StaffSettingsTravelWithEveryStringAndComeBackWhole) {
  CStaffInfo info;
  info.Init();
  info.m_percNotes[0].m_name = "Kick";
  info.m_percNotes[1].m_name = "";
  info.m_percNotes[127].m_group = 3;
  info.m_percGroups[25].m_value = 0xABCD;
  info.m_tuning[5] = 38;
  STAFFINFORECORD rec;
  FillStaffInfoRecord(info, &rec);
  // This value and the next were not set above: they come from Init and must reach the record
  // unchanged.
  EXPECT_EQ(Packed(rec.trackState), 5);
  EXPECT_EQ(Packed(rec.staffWord2), 272);
  EXPECT_STREQ(rec.percNames[0], "Kick");
  for (size_t i = 0; i < size_t{CStaffInfo::kPercNotes}; ++i)
    ASSERT_NE(Packed(rec.percNames[i]), nullptr) << i;  // empty names too, as a lone terminator
  EXPECT_EQ(rec.percNames[1][0], 0);
  EXPECT_STREQ(rec.instrumentType, "--");
  EXPECT_EQ(Packed(rec.percGroup[127]), 3);
  EXPECT_EQ(Packed(rec.groupValue[25]), 0xABCDu);

  rec.splitNote = 48;
  // The string already in the record is released before its pointer is replaced, or it would leak.
  // The new one must be task memory too, because TakeStaffInfoRecord frees it.
  CoTaskMemFree(rec.percNames[2]);
  rec.percNames[2] = Task("Snare");
  CStaffInfo back;
  TakeStaffInfoRecord(&rec, &back);
  for (size_t i = 0; i < size_t{CStaffInfo::kPercNotes}; ++i) EXPECT_EQ(Packed(rec.percNames[i]), nullptr) << i;  // every string freed
  EXPECT_EQ(Packed(rec.instrumentType), nullptr);
  // The split note and the name at index 2 were changed in the record only, so finding them here
  // shows that the settings come from the record.
  EXPECT_EQ(back.m_splitNote, 48);
  EXPECT_EQ(back.m_percNotes[0].m_name, CString("Kick"));
  EXPECT_EQ(back.m_percNotes[2].m_name, CString("Snare"));
  EXPECT_EQ(back.m_percNotes[127].m_group, 3);
  EXPECT_EQ(back.m_percGroups[25].m_value, 0xABCDu);
  EXPECT_EQ(back.m_tuning[5], 38);
  EXPECT_EQ(back.m_instrumentType, CString("--"));
}

TEST(ScoreRecords, ItemRecordsWriteOnlyWhatTheObjectHas) {
  CArt group(12);
  // The address is just a value to find again in the record; no block lives there.
  group.m_hostBlock = reinterpret_cast<POSITION>(0x40);
  CGrace grace;
  grace.m_graceKind = 2;
  grace.m_pitch = 61;
  grace.m_voice = 3;
  grace.SetLine(4, 9, 17);
  grace.m_attachWord20 = 0x20;
  SCOREITEMRECORD rec;
  // Any field still holding 0xEE afterwards was not written. The grace note has a voice of 3, yet
  // the record's voice stays 0xEEEE.
  std::memset(&rec, 0xEE, sizeof rec);
  FillScoreItemRecord(group, grace, &rec);
  EXPECT_EQ(Packed(rec.art), 12);
  EXPECT_EQ(Packed(rec.block), group.m_hostBlock);
  EXPECT_EQ(Packed(rec.objectClass), 2u);
  EXPECT_EQ(Packed(rec.graceKind), 2);
  EXPECT_EQ(Packed(rec.pitch), 61);
  EXPECT_EQ(Packed(rec.lines[4].code), 9);
  EXPECT_EQ(Packed(rec.lines[4].number), 17);
  // Lines that were never set carry the number -1.
  EXPECT_EQ(Packed(rec.lines[0].number), -1);
  EXPECT_EQ(Packed(rec.voice), 0xEEEE);  // not a grace note's
  EXPECT_EQ(Packed(rec.unused[0]), 0xEE);
  EXPECT_EQ(Packed(rec.attachWord20), 0x20u);

  CNote note;
  note.m_voice = 3;
  // The fill is repeated, or the grace kind from the previous call would still be there.
  std::memset(&rec, 0xEE, sizeof rec);
  FillScoreItemRecord(group, note, &rec);
  EXPECT_EQ(Packed(rec.objectClass), 1u);
  EXPECT_EQ(Packed(rec.voice), 3);
  EXPECT_EQ(Packed(rec.graceKind), 0xEE);

  CMark mark;
  mark.m_timeOffset = 5;
  // A mark writes no object class, so the 77 must survive while the time offset is written.
  rec.objectClass = 77;
  FillScoreItemRecord(group, mark, &rec);
  EXPECT_EQ(Packed(rec.objectClass), 77u);
  EXPECT_EQ(Packed(rec.timeOffset), 5);
}

TEST(ScoreRecords, MarkRecordsGiveTextOnlyWhenThereIsSome) {
  CArt group(3);
  const struct {
    const char* text;
    const char* out;
  } cases[] = {{nullptr, nullptr}, {"", nullptr}, {"rit.", "rit."}};
  for (const auto& c : cases) {
    CMark m;
    // In the null case the text stays as the constructor left it; both that and an empty string
    // must give a null pointer.
    if (c.text) m.m_text = c.text;
    m.m_kind = 44;
    SCOREMARKRECORD rec;
    std::memset(&rec, 0xAA, sizeof rec);
    ASSERT_EQ(FillScoreMarkRecord(group, m, &rec), 1);
    if (c.out) {
      EXPECT_STREQ(rec.text, c.out);
      CoTaskMemFree(rec.text);
    } else {
      EXPECT_EQ(Packed(rec.text), nullptr);
    }
    EXPECT_EQ(Packed(rec.kind), 44);
    EXPECT_EQ(Packed(rec.extra[0]), 0xAA);  // no extra block: the output is left alone
  }
  CMark withBlock;
  BYTE block[60];
  for (int i = 0; i < 60; ++i) block[i] = static_cast<BYTE>(i);
  withBlock.SetExtraBlock(block);
  SCOREMARKRECORD rec{};
  FillScoreMarkRecord(group, withBlock, &rec);
  // The last of the 60 bytes is checked, so a copy that stops short is noticed.
  EXPECT_EQ(Packed(rec.extra[59]), 59);
}

TEST(ScoreRecords, ReceivedRecordsMakeObjectsAndTheirTextIsFreed) {
  SCOREMARKRECORD rec{};
  rec.kind = 44;
  rec.value1 = 60;
  rec.time = 960;
  rec.length = 480;
  rec.text = Task("a tempo");
  rec.markWord = 9;
  rec.recorded = 1;
  rec.channel = 0x0102;
  rec.display1 = 1;
  rec.display0 = 2;
  rec.extra[0] = 5;
  CMark* m = MarkFromRecord(&rec);
  ASSERT_NE(m, nullptr);
  // The text was copied into the mark and freed, so the record must no longer point to it.
  EXPECT_EQ(Packed(rec.text), nullptr);
  EXPECT_EQ(m->m_text, CString("a tempo"));
  EXPECT_EQ(m->m_timeOffset, 960);
  EXPECT_EQ(m->m_channel, 0x0102u);
  EXPECT_EQ(m->m_display0, 2);
  BYTE out[60];
  // The record's extra bytes were set, yet the mark has no block: a receiver has to pass it on
  // separately.
  EXPECT_EQ(m->GetExtraBlock(out), 0);  // the block travels apart
  // The object made from a record belongs to the caller.
  delete m;

  GRACEDATA d{};
  d.graceKind = 1;
  d.time = 470;
  d.length = 30;
  d.pitch = 62;
  d.velocity = 80;
  d.channel = 4;
  d.display2 = 7;
  d.recorded = 1;
  CGrace* g = GraceFromData(d);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->m_graceKind, 1);
  EXPECT_EQ(g->m_timeOffset, 470);
  EXPECT_EQ(g->m_pitch, 62);
  EXPECT_EQ(g->m_display2, 7);
  EXPECT_EQ(g->m_recorded, 1u);
  // The data carries no lines, so the new grace note starts with them unset.
  EXPECT_EQ(g->GetLineNumber(0), -1);
  delete g;
}

}  // namespace
}  // namespace zep::score::test
