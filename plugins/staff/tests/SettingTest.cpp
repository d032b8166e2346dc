// Per-track staff settings through the real score data, the instrument-type lookup, the
// percussion records, the meter span record and the staff window's queue rules.
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "interfaces/MPGuids.h"
#include "platform/com/Com.h"
#include "plugins/staff/plugin/StaffMessages.h"
#include "plugins/staff/plugin/StaffSetting.h"
#include "plugins/staff/tests/StaffHostFixture.h"

namespace zep::staff::test {
namespace {

// Checks the staff's settings layer from the outside in: name lookups against a temporary
// instrument file, percussion groups, a store and re-read through the connected score data, meter
// arithmetic, and the rules that edit queued notifications. The settings cases share a static file
// path inside CStaffSetting, which the helper class sets on construction and clears on
// destruction, so a lookup depends on a helper being alive. The queue cases need no host: they
// build entries from made-up handles, put them in a list, apply a deletion or a move at level 1
// (track), 2 (block) or 3 (event), and inspect what remains.
class InstTypeFile {
 public:
  explicit InstTypeFile(const char* text) {
    char name[] = "/tmp/zep-insttype-XXXXXX";
    // mkstemp fills in the X's of the array in place and creates the file; only the name is
    // needed, so the descriptor is closed at once.
    const int fd = mkstemp(name);
    close(fd);
    m_path = name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed on.
    std::ofstream(m_path) << text;
    CStaffSetting::SetInstTypeFile(m_path.c_str());
  }
  ~InstTypeFile() {
    // Clears the path outright instead of restoring an earlier one, so when two helpers overlap,
    // the end of the inner one also ends the outer one's effect.
    CStaffSetting::SetInstTypeFile(nullptr);
    unlink(m_path.c_str());
  }

 private:
  std::string m_path;
};

TEST(InstrumentTypes, TheSearchStopsAtTheFirstMissingKeyAndSkipsValuesWithoutAComma) {
  // Key 1 has no comma and is passed over, so keys 2 and 3 are still found. Key 4 is absent, which
  // ends the search before key 5: "Low Set" gives 0 although it is listed.
  InstTypeFile file(
      "[Instrument]\n0=Standard Set,11\n1=no comma here\n2=Jazz Set,16\n3=Brush Set,17\n5=Low Set,20\n");
  struct Case {
    const char* name;
    LONG number;
  };
  // 0 is the answer for no match. Case is ignored but the whole name must agree, so "Standard"
  // does not find "Standard Set".
  const Case cases[] = {{"Standard Set", 11}, {"standard SET", 11}, {"Jazz Set", 16}, {"Brush Set", 17},
                        {"Low Set", 0},       {"Standard", 0},      {"", 0},         {"no comma here", 0}};
  for (const Case& c : cases) EXPECT_EQ(CStaffSetting::LookUpInstrumentType(c.name), c.number) << c.name;
  // Takes over the path while the first helper is still alive. Here the search ends at key 1,
  // before "Jazz Set" at key 2.
  InstTypeFile gap("[Instrument]\n0=Standard Set,11\n2=Jazz Set,16\n");
  EXPECT_EQ(CStaffSetting::LookUpInstrumentType("Jazz Set"), 0) << "key 1 is missing";
}

TEST(PercussionRecords, GroupsHoldEachNoteOnceAndAPrimaryOnlyInRange) {
  CStaffPercGroup g(4, 0, 1);
  g.AddNote(38);
  g.AddNote(40);
  g.AddNote(38);
  EXPECT_EQ(g.GetNoteCount(), 2);
  // m_primary is an index into the group's notes, not a note number: 3 is out of range with two
  // notes and gives -1, while 1 gives the second note, 40.
  g.m_primary = 3;
  EXPECT_EQ(g.GetPrimaryNote(), -1);
  g.m_primary = 1;
  EXPECT_EQ(g.GetPrimaryNote(), 40);
  g.RemoveNote(99);
  EXPECT_EQ(g.GetNoteCount(), 2);
  // The remaining note moves down, so 40 is now at index 0 and index 1 is past the end.
  g.RemoveNote(38);
  EXPECT_EQ(g.GetNote(0), 40);
  EXPECT_EQ(g.GetNote(-1), -1);
  EXPECT_EQ(g.GetNote(1), -1);
  CStaffPercGroup copy;
  copy.Copy(g);
  EXPECT_EQ(copy.m_position, 4);
  EXPECT_EQ(copy.m_stem, 1);
  EXPECT_EQ(copy.GetNoteCount(), 1);
  // The index is copied as it stands, even though the copy has a single note.
  EXPECT_EQ(copy.m_primary, 1);
}

bool Holds(const CStaffPercGroup& g, int note) {
  for (int i = 0; i < g.GetNoteCount(); ++i)
    if (g.GetNote(i) == note) return true;
  return false;
}

class StaffSettings : public StaffHostTest {};

TEST_F(StaffSettings, ReadWrittenAndCopiedThroughTheRealScoreData) {
  // Must be alive when the settings are read back, since the instrument type is looked up from the
  // stored name.
  InstTypeFile file("[Instrument]\n0=Standard Set,1\n1=Jazz Set,6\n");
  RegisterScoreData();
  DWORD flags = 0;
  ASSERT_EQ(ConnectStaff(Host(), &flags), S_OK);
  {
    // The inner scope ends this object before the read below, so what comes back can only have
    // passed through the score data.
    CStaffSetting s(m_midi, m_staff);
    EXPECT_EQ(s.GroupCount(), kPercGroups);
    EXPECT_EQ(s.NoteCount(), kPercNotes);
    s.m_byte0 = 2;
    s.m_quantize = 5;
    // One hex digit per clef, lowest first: 0x0310 reads back as 0, 1 and 3 for ClefOf(0),
    // ClefOf(1) and ClefOf(2).
    s.m_word5 = 0x0310;
    s.m_byte8 = 55;
    s.m_group2[5] = 64;
    s.m_value23 = 0x1234;
    s.m_value27 = 9;
    s.m_instrumentName = "jazz set";
    s.Group(3)->m_position = 7;
    // Membership is set on the note alone; group 3 is never given note 38 here, yet lists it after
    // the read.
    s.Note(38)->m_group = 3;
    s.Note(38)->m_head = 2;
    s.Note(38)->m_name = "Snare";
    s.Note(40)->m_group = 26;  // no group
    s.Note(40)->m_name = "Loose";
    ASSERT_TRUE(s.Store(m_staff));
  }
  CStaffSetting back(m_midi, m_staff);
  EXPECT_EQ(back.m_byte0, 2);
  EXPECT_EQ(back.StaffKind(), 2);
  EXPECT_EQ(back.m_quantize, 5);
  EXPECT_EQ(back.ClefOf(0), 0);
  EXPECT_EQ(back.ClefOf(1), 1);
  EXPECT_EQ(back.ClefOf(2), 3);
  EXPECT_EQ(back.m_byte8, 55);
  EXPECT_EQ(back.m_group2[5], 64);
  EXPECT_EQ(back.m_value23, 0x1234u);
  EXPECT_EQ(back.m_value27, 9u);
  EXPECT_EQ(back.GetInstrumentName(), "jazz set");
  EXPECT_EQ(back.m_instrumentType, 6) << "looked up without regard to case";
  EXPECT_EQ(back.Group(3)->m_position, 7);
  EXPECT_TRUE(Holds(*back.Group(3), 38));
  EXPECT_STREQ(back.Note(38)->m_name, "Snare");
  EXPECT_EQ(back.Note(38)->m_head, 2);
  EXPECT_STREQ(back.Note(40)->m_name, "Loose");
  for (int i = 0; i < kPercGroups; ++i) EXPECT_FALSE(Holds(*back.Group(i), 40)) << i;

  // A copy keeps everything, the two unexchanged bytes too, and stores under the copied track.
  back.m_kept[0] = 0xAB;
  CStaffSetting copy;
  copy.CopyFrom(back);
  EXPECT_EQ(copy.m_kept[0], 0xAB);
  EXPECT_EQ(copy.m_track, m_midi);
  EXPECT_TRUE(Holds(*copy.Group(3), 38));
  CStaffSetting second(m_midi2, m_staff);  // the score data keeps settings of tracks it has read
  copy.m_track = m_midi2;
  copy.m_byte8 = 70;
  ASSERT_TRUE(copy.Store(m_staff));
  // Fresh objects read both tracks again, showing that changing m_track redirected the store and
  // left the first track at 55.
  EXPECT_EQ(CStaffSetting(m_midi2, m_staff).m_byte8, 70);
  EXPECT_EQ(CStaffSetting(m_midi, m_staff).m_byte8, 55);

  // Assign refills an existing object and its groups.
  STAFFINFORECORD r;
  copy.ToRecord(&r);
  // The record maps a note number to its group. Moving 38 from 3 to 5 shows that Assign rebuilds
  // the group lists and does not merely add to them.
  r.percGroup[38] = 5;
  CStaffSetting target(m_midi, m_staff);
  target.Assign(r);
  EXPECT_EQ(target.m_byte8, 70);
  EXPECT_FALSE(Holds(*target.Group(3), 38));
  EXPECT_TRUE(Holds(*target.Group(5), 38));
  // EXPECT_EQ binds its arguments by reference, which a packed field does not allow, hence the
  // local copy.
  const char* left = r.instrumentType;  // read by value: the record is packed
  EXPECT_EQ(left, nullptr) << "the record's names are taken";
}

TEST(MeterSpans, KeepBeatAndMeasureLengthsToTheTimeBase) {
  struct Case {
    BYTE numerator, exponent;
    int result;
    DWORD measure, beat;
  };
  // A beat is four quarters shifted right by the exponent, and a measure is numerator times beat:
  // 6/8 gives 1920 >> 3 = 240 and 6 * 240 = 1440. The last two rows are refused, for numerator 0
  // and exponent 7, and leave the 4/4 lengths and time 0 in place.
  const Case cases[] = {{6, 3, 1, 1440, 240}, {3, 2, 1, 1440, 480}, {5, 4, 1, 600, 120},
                        {0, 2, 0, 1920, 480}, {4, 7, 0, 1920, 480}};
  for (const Case& c : cases) {
    CMeasInfo m(480);
    // Laid out as a MIDI time signature event: length byte, numerator, denominator as a power of
    // two, clocks per click, 32nds per quarter.
    const unsigned char data[] = {0x04, c.numerator, c.exponent, 24, 8};
    EXPECT_EQ(m.Set(3840ul, data), c.result);
    EXPECT_EQ(m.m_measureLength, c.measure);
    EXPECT_EQ(m.m_beatLength, c.beat);
    EXPECT_EQ(m.m_time, c.result ? 3840u : 0u);
  }
  CMeasInfo m(480);
  // 999 is a deliberately wrong beat length; 6/8 must yield 240 whatever the caller supplies.
  m.Set(_EDT_MEASINFO{100, 1440, 999, 6, 3, {}});
  _EDT_MEASINFO out{};
  m.Get(out);
  EXPECT_EQ(out.beatLength, 240u) << "computed, not taken";
  EXPECT_EQ(out.measureLength, 1440u);
  EXPECT_EQ(out.time, 100u);
}

// ---- the staff window's queue ----

const MPOBJECTID kA{reinterpret_cast<POSITION>(0x10), reinterpret_cast<POSITION>(0x20), reinterpret_cast<POSITION>(0x30)};
// Differs from kA in all three handles. The values are compared as handles and point to nothing.
const MPOBJECTID kB{reinterpret_cast<POSITION>(0x11), reinterpret_cast<POSITION>(0x21), reinterpret_cast<POSITION>(0x31)};
// kA's track and block, another event.
const MPOBJECTID kAOther{kA.track, kA.block, reinterpret_cast<POSITION>(0x99)};

CNotifyObjScr* Entry(DWORD flags, const MPOBJECTID& first, const MPOBJECTID& second, const GUID& kind = MPNOTIFY_EDIT) {
  tagMPNOTIFY body{};
  body.code = flags;
  body.first = first;
  body.second = second;
  return new CNotifyObjScr(kind, body, 0);
}

// A marked entry stays in the list with its whole code replaced by 0x40000; a kept one retains its
// code.
enum Outcome { kKept, kMarked, kDropped };

TEST(StaffQueue, DeletionMarksOrDropsOnlyTheEntriesThatNameTheObject) {
  struct Case {
    const char* what;
    int level;
    DWORD flags;
    MPOBJECTID first, second, deleted;
    Outcome outcome;
  };
  // Level and flags decide which address counts. Track level looks at the second address, so kA as
  // the first alone is kept. Block level ignores the event handle, so deleting kAOther drops an
  // insertion naming kA. Event level needs all three handles to agree, and looks at the first
  // address for changed entries but the second for inserted or moved ones.
  const Case cases[] = {
      {"track: any flags", 1, 0, kB, kA, kA, kMarked},
      {"track: another", 1, 0x20000, kA, kB, kA, kKept},
      {"block: inserted", 2, 0x20000, kB, kA, kAOther, kDropped},
      {"block: moved only marks", 2, 0x80000, kB, kA, kA, kMarked},
      {"block: other flags", 2, 0x18000, kA, kA, kA, kKept},
      {"event: inserted", 3, 0x20000, kB, kA, kA, kDropped},
      {"event: inserted, another event", 3, 0x20000, kB, kA, kAOther, kKept},
      {"event: moved", 3, 0x200000, kB, kA, kA, kMarked},
      {"event: changed, first address", 3, 0x10000, kA, kB, kA, kDropped},
      {"event: changed, one handle differs", 3, 0x8000, kAOther, kB, kA, kKept},
  };
  for (const Case& c : cases) {
    CNotifyObjScrList list;
    list.AddTail(Entry(c.flags, c.first, c.second));
    EXPECT_EQ(list.DropObject(c.level, c.deleted), c.outcome != kKept) << c.what;
    if (c.outcome == kDropped) {
      EXPECT_TRUE(list.IsEmpty()) << c.what;
    } else {
      ASSERT_EQ(list.GetCount(), 1) << c.what;
      EXPECT_EQ(static_cast<CNotifyObjScr*>(list.GetHead())->m_body.code, c.outcome == kMarked ? 0x40000u : c.flags)
          << c.what;
    }
  }
}

TEST(StaffQueue, MovesReaddressTheEntriesThatNameTheOldAddress) {
  struct Case {
    const char* what;
    int level;
    DWORD flags;
    MPOBJECTID first, second;
    int changed;  // 0 none, 1 the first address, 2 the second
  };
  // At block level a changed entry stays as it is even when both addresses match, whereas track
  // and event level rewrite its first address.
  const Case cases[] = {
      {"track: new or moved", 1, 0x100, kB, kA, 2},
      {"track: changed", 1, 0x10000, kA, kB, 1},
      {"track: no flag", 1, 0x4, kA, kA, 0},
      {"block: moved", 2, 0x80000, kB, kAOther, 2},
      {"block: changed", 2, 0x10000, kA, kA, 0},
      {"event: moved", 3, 0x2, kB, kA, 2},
      {"event: changed", 3, 0x8000, kA, kB, 1},
      {"event: another event", 3, 0x8000, kAOther, kB, 0},
  };
  tagMPNOTIFY move{};
  move.first = kA;
  // Shares no handle with kA or kB, so a rewritten address cannot be mistaken for an old one.
  move.second = {reinterpret_cast<POSITION>(0x50), reinterpret_cast<POSITION>(0x60), reinterpret_cast<POSITION>(0x70)};
  for (const Case& c : cases) {
    CNotifyObjScrList list;
    list.AddTail(Entry(c.flags, c.first, c.second));
    EXPECT_EQ(list.ReaddressObject(c.level, move), c.changed != 0) << c.what;
    const auto* e = static_cast<CNotifyObjScr*>(list.GetHead());
    const MPOBJECTID& first = c.changed == 1 ? move.second : c.first;
    // A match replaces the whole address, not just the handle of that level: the block move turns
    // kAOther's event handle 0x99 into 0x70. The address that was not chosen must stay untouched.
    const MPOBJECTID& second = c.changed == 2 ? move.second : c.second;
    EXPECT_EQ(std::memcmp(&e->m_body.first, &first, sizeof first), 0) << c.what;
    EXPECT_EQ(std::memcmp(&e->m_body.second, &second, sizeof second), 0) << c.what;
  }
}

TEST(StaffQueue, ZoomRequestsAndSecondStreamEntriesSurviveBothRules) {
  CNotifyObjScrList list;
  EXPECT_FALSE(list.DropObject(1, kA));
  EXPECT_FALSE(list.ReaddressObject(1, tagMPNOTIFY{}));
  // With the default edit kind this entry would be dropped at event level, as flag 0x20000 and its
  // second address match; only its kind spares it.
  list.AddTail(Entry(0x20000, kA, kA, MPNOTIFY_ZOOM));
  list.AddTail(new CNotifyObjScr2(SCORENOTIFY2_INDEX, ScoreEventRecord2{}, 3));
  tagMPNOTIFY move{};
  move.first = kA;
  move.second = kB;
  for (int level = 1; level <= 3; ++level) {
    EXPECT_FALSE(list.DropObject(level, kA));
    EXPECT_FALSE(list.ReaddressObject(level, move));
  }
  EXPECT_EQ(list.GetCount(), 2);
}

}  // namespace
}  // namespace zep::staff::test
