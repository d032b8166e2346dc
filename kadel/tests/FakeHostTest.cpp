// Pins the host behaviours the engine relies on, so that the engine's host tests mean the same
// on the fake host as on the real one.
#include <gtest/gtest.h>

#include "kadel/tests/fake/FakeHost.h"
#include "platform/com/Com.h"

using zep::kadel::test::FakeHost;

namespace {

// Each test starts with one track holding one selected block with two notes, of which the first is
// selected. The filter tests count on exactly this.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = new FakeHost;
    // Holds the test's own reference, which TearDown gives back.
    host->AddRef();
    trk = host->AddTrack(1, 3, 0, u"Guitar");
    blk = host->AddBlock(trk, 3840, 7680, true);
    note = host->AddNote(trk, blk, 960, 60, 80, 900);
    host->AddNote(trk, blk, 1920, 64, 80, 900, 0, false);
  }
  void TearDown() override { host->Release(); }

  FakeHost* host = nullptr;
  POSITION trk = nullptr, blk = nullptr, note = nullptr;
};

TEST_F(HostTest, ChangesOnlyInsideAnEdit) {
  // An event is addressed by all three positions: track, block and event.
  MPOBJECTID ids{trk, blk, note};
  tagMPEVENT rec{};
  ASSERT_EQ(host->Get(&ids, 3, &rec, 0), S_OK);
  EXPECT_EQ(host->Set(&ids, 3, &rec, 0xFFFF), E_FAIL);
  EXPECT_EQ(host->Insert(&ids, 3, &rec), E_FAIL);
  EXPECT_EQ(host->Delete(3, &ids), E_FAIL);
  ASSERT_EQ(host->BeginEdit(0, u"read"), S_OK);  // a read bracket changes nothing either
  EXPECT_EQ(host->Set(&ids, 3, &rec, 0xFFFF), E_FAIL);
  EXPECT_EQ(host->EndEdit(1), S_OK);
  struct Begin {
    int mode;
    const WCHAR* name;
    HRESULT result;
  } begins[] = {{1, nullptr, E_POINTER}, {2, u"x", E_INVALIDARG}, {-1, u"x", E_INVALIDARG}};
  // No edit is open here, so the results come from the arguments: a missing name gives E_POINTER,
  // and a mode other than 0 or 1 gives E_INVALIDARG.
  for (const auto& b : begins) EXPECT_EQ(host->BeginEdit(b.mode, b.name), b.result) << b.mode;
  ASSERT_EQ(host->BeginEdit(1, u"Phrasewise"), S_OK);
  // Edits do not nest. The refused call must leave the first edit open, as the write below shows.
  EXPECT_LT(host->BeginEdit(1, u"again"), 0);
  EXPECT_EQ(host->Set(&ids, 3, &rec, 0xFFFF), S_OK);
  EXPECT_EQ(host->EndEdit(0), MP_S_NOCOMMIT);
  // The edit ended with the call above, even though that one did not commit.
  EXPECT_EQ(host->EndEdit(1), E_FAIL);
}

TEST_F(HostTest, StartMeterAndTempoSurviveDelete) {
  MPOBJECTID ids{host->Conductor(), host->ConductorBlock(), nullptr};
  POSITION next = nullptr;
  tagMPEVENT rec{};
  // One call yields the first event in ids and the position of the second in next; next is kept
  // for the second deletion.
  ASSERT_EQ(host->GetFirst(&ids, 3, &rec, &next, MPFILTER_ALLKINDS), S_OK);
  CoTaskMemFree(rec.data);
  const auto before = host->Dump();
  ASSERT_EQ(host->BeginEdit(1, u"Phrasewise"), S_OK);
  // Reports success although the event stays, so a caller cannot tell from the result that nothing
  // was removed.
  EXPECT_EQ(host->Delete(3, &ids), S_OK);
  ids.event = next;
  EXPECT_EQ(host->Delete(3, &ids), S_OK);
  host->EndEdit(1);
  EXPECT_EQ(host->Dump(), before);
}

TEST_F(HostTest, TickTimesKeepTheirLow32Bits) {
  MPOBJECTID ids{trk, blk, note};
  tagMPEVENT rec{};
  // Fills the whole record first, because the write below passes a mask that covers more than the
  // time.
  host->Get(&ids, 3, &rec, 0);
  rec.time = -1;
  host->BeginEdit(1, u"Phrasewise");
  ASSERT_EQ(host->Set(&ids, 3, &rec, 0xFFFF), S_OK);
  host->EndEdit(1);
  host->Get(&ids, 3, &rec, 0);
  // The time is 64 bits wide, but -1 comes back as 4294967295: the upper half is dropped and not
  // filled from the sign.
  EXPECT_EQ(rec.time, 0xFFFFFFFFll);
}

TEST_F(HostTest, WalkingLevelsAndFilters) {
  struct Case {
    int level;
    DWORD filter;
    int found;
  } cases[] = {
      {1, MPFILTER_ALLTYPES, 2},  {1, 4, 0},        {2, 6, 1},
      {2, 6 | MPFILTER_SELECTED, 1}, {2, 4, 0},     {3, MPFILTER_ALLKINDS, 2},
      {3, MPEVENT_NOTE | MPFILTER_SELECTED, 1},     {3, MPEVENT_CONTROL, 0},
  };
  for (const auto& c : cases) {
    MPOBJECTID ids{trk, blk, nullptr};
    POSITION next = nullptr;
    // The host writes a different record type for each level; room for the sum of all three fits
    // any of them.
    BYTE record[sizeof(tagMPEVENT) + sizeof(_MPBLOCKINFO) + sizeof(_MPTRACKINFO)] = {};
    int found = 0;
    HRESULT hr = host->GetFirst(&ids, c.level, record, &next, c.filter);
    // The walk moves the position that belongs to its level; the ones above it stay fixed.
    POSITION* field = c.level == 1 ? &ids.track : c.level == 2 ? &ids.block : &ids.event;
    // A walk that finds nothing still gives S_OK, so the position has to be tested as well.
    while (hr == S_OK && *field) {
      ++found;
      auto* ev = reinterpret_cast<tagMPEVENT*>(record);
      // These kinds bring their data in task memory. It must be freed before the next record
      // overwrites the pointer.
      if (c.level == 3 && ev->kind >= MPEVENT_SYSEX) CoTaskMemFree(ev->data);
      if (!next) break;
      hr = host->GetNext(&ids, c.level, record, &next, c.filter);
    }
    EXPECT_EQ(found, c.found) << c.level << " " << std::hex << c.filter;
  }
  MPOBJECTID bad{reinterpret_cast<POSITION>(0x1), nullptr, nullptr};
  POSITION next = nullptr;
  tagMPEVENT rec{};
  EXPECT_EQ(host->GetFirst(&bad, 3, &rec, &next, MPFILTER_ALLKINDS), MP_E_POSITION);
  MPOBJECTID ids{trk, blk, nullptr};
  // There is no current event and no walk to go on with, so this is refused, not treated as an
  // empty result.
  EXPECT_EQ(host->GetNext(&ids, 3, &rec, &next, MPFILTER_ALLKINDS), MP_E_POSITION);
  // Set to a real note first, so the null below proves that the call cleared it.
  ids.event = note;
  EXPECT_EQ(host->GetFirst(&ids, 3, &rec, &next, MPEVENT_CONTROL), S_OK);
  EXPECT_EQ(ids.event, nullptr);
  EXPECT_EQ(next, nullptr);
  host->CloseSong();
  EXPECT_EQ(host->GetFirst(&ids, 1, &rec, &next, MPFILTER_ALLTYPES), E_FAIL);
}

TEST_F(HostTest, NamesComeInTaskMemory) {
  MPOBJECTID ids{trk, nullptr, nullptr};
  _MPTRACKINFO t{};
  ASSERT_EQ(host->Get(&ids, 1, &t, MPFILTER_NAME), S_OK);
  ASSERT_NE(t.name, nullptr);
  EXPECT_EQ(std::u16string(t.name), u"Guitar");
  CoTaskMemFree(t.name);
  EXPECT_EQ(t.port, 3u);
  EXPECT_EQ(t.index, 1u);
  WCHAR *title = nullptr, *path = nullptr;
  // Both out pointers are required. After the refusal title must not be freed, as the next call
  // fills it.
  EXPECT_EQ(host->GetSongNames(&title, nullptr), E_INVALIDARG);
  ASSERT_EQ(host->GetSongNames(&title, &path), S_OK);
  CoTaskMemFree(title);
  CoTaskMemFree(path);
}

TEST_F(HostTest, TimeServices) {
  int base = 0;
  // Format 2 is ticks, 960 to the beat.
  EXPECT_EQ(host->GetTimeBase(2, &base), S_OK);
  EXPECT_EQ(base, 960);
  EXPECT_EQ(host->GetTimeBase(1, &base), MP_E_TIMEBASE);
  host->AddTempo(3840, 1000000);  // 60 from measure 2
  // Format 1 counts in units of 100 ns. The first 3840 ticks are four beats of half a second,
  // 20000000 units; the beat after the tempo change lasts a full second and adds 10000000.
  struct Case {
    int64_t t;
    DWORD from, fromExt, to;
    HRESULT hr;
    int64_t out;
  } cases[] = {
      {960, 2, 0, 1, S_OK, 5000000},      {5000000, 1, 0, 2, S_OK, 960},  {4800, 2, 0, 1, S_OK, 20000000 + 10000000},
      {30000000, 1, 0, 2, S_OK, 4800},    {123, 2, 0, 2, S_OK, 123},      {1, 4, 0, 2, MP_E_TIMEFORMAT, -1},
      {1, 2, 2, 1, MP_E_TIMEFORMAT, -1},  {1, 2, 1, 1, MP_E_TIMECONVERT, -1},
  };
  for (const auto& c : cases) {
    // Starts at -1, so the failing rows also show that the output is left untouched.
    int64_t out = -1;
    EXPECT_EQ(host->ConvertTime(c.t, c.from, c.fromExt, &out, c.to, 0), c.hr) << c.t;
    EXPECT_EQ(out, c.out) << c.t;
  }
  host->AddMeter(3840, 3, 2);  // 3/4 from measure 2
  int32_t meter[3] = {};
  int64_t next = -1;
  // The meter needs room for three 32-bit values, 12 bytes; 11 is refused.
  EXPECT_EQ(host->GetData(MPDATA_METER, 0, &next, 11, meter), E_INVALIDARG);
  ASSERT_EQ(host->GetData(MPDATA_METER, 100, &next, 12, meter), S_OK);
  // Packs the three values into one number, which works because each is below ten: measure 1, four
  // beats, and 2 for the quarter as in AddMeter.
  EXPECT_EQ(meter[0] * 100 + meter[1] * 10 + meter[2], 142);
  EXPECT_EQ(next, 3840);
  ASSERT_EQ(host->GetData(MPDATA_METER, 5000, &next, 12, meter), S_OK);
  EXPECT_EQ(meter[0] * 100 + meter[1] * 10 + meter[2], 232);
  // No later meter change follows, which is told by 0 and not by an error.
  EXPECT_EQ(next, 0);
  // Measure 2 is the first in 3/4 and lasts 3 * 960 = 2880 ticks, so measure 3 starts at 6720 and
  // measure 4 at 9600.
  struct Position {
    int measure;
    int64_t tick;
  } positions[] = {{1, 0}, {2, 3840}, {3, 3840 + 2880}, {4, 3840 + 5760}};  // measures and beats from 1, as the host's
  for (const auto& p : positions) {
    int64_t out = -1;
    EXPECT_EQ(host->PositionToTime(p.measure, 1, 0, &out, MPTIME_TICKS, 0), S_OK);
    EXPECT_EQ(out, p.tick) << p.measure;
  }
}

TEST_F(HostTest, PortList) {
  host->AddPort(7, u"Synth A");
  host->AddPort(9, u"Synth B");
  MPPORTLIST list{};
  ASSERT_EQ(host->GetPortList(TRUE, &list), S_OK);
  ASSERT_EQ(list.count, 2u);
  EXPECT_EQ(list.entries[1].port, 9u);
  EXPECT_EQ(std::u16string(list.entries[0].name), u"Synth A");
  // The names are separate allocations reached through the entries, so they go before the array.
  for (DWORD i = 0; i < list.count; ++i) CoTaskMemFree(list.entries[i].name);
  CoTaskMemFree(list.entries);
}

class Sink : public zep::com::Implements<IMPNotifySink> {
 public:
  STDMETHODIMP OnNotify(const tagMPNOTIFY* n) override {
    codes.push_back(n->code);
    return S_OK;
  }
  // Codes in order of arrival. The test reads them after the edit has ended, so they are kept and
  // not checked inside the callback.
  std::vector<DWORD> codes;
};

TEST_F(HostTest, NotificationsAndNamedUndo) {
  IConnectionPoint* point = nullptr;
  ASSERT_EQ(host->FindConnectionPoint(IID_IMPNotifySink, &point), S_OK);
  auto* sink = new Sink;
  // The test's own reference keeps the sink and its codes alive whatever the connection point
  // holds.
  sink->AddRef();
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(sink->Identity(), &cookie), S_OK);
  const auto before = host->Dump();
  ASSERT_EQ(host->BeginEdit(1, u"Phrasewise"), S_OK);
  MPOBJECTID ids{trk, nullptr, nullptr};
  _MPTRACKINFO t{};
  // Reads the track first, so the write below changes the flags on top of real values.
  host->Get(&ids, 1, &t, 0);
  t.flags = 3;
  ASSERT_EQ(host->Set(&ids, 1, &t, 0x1000 | 0x2000), S_OK);
  ids.block = blk;
  ids.event = note;
  ASSERT_EQ(host->Delete(3, &ids), S_OK);
  host->EndEdit(1);
  // Asks just whether the code arrived; other codes and their order are left open.
  EXPECT_NE(std::find(sink->codes.begin(), sink->codes.end(), 0x11000u), sink->codes.end());
  EXPECT_NE(std::find(sink->codes.begin(), sink->codes.end(), 0x12000u), sink->codes.end());
  // Without a visible change the comparison after the undo would prove nothing.
  EXPECT_NE(host->Dump(), before);
  WCHAR* name = nullptr;
  ASSERT_EQ(host->GetUndoName(&name, FALSE), S_OK);
  // The undo step carries the name that was given to BeginEdit.
  EXPECT_EQ(std::u16string(name), u"Phrasewise");
  CoTaskMemFree(name);
  // One undo takes back the whole edit, both the track flags and the deleted note.
  ASSERT_EQ(host->Undo(FALSE), S_OK);
  EXPECT_EQ(host->Dump(), before);
  EXPECT_EQ(point->Unadvise(cookie), S_OK);
  point->Release();
  sink->Release();
}

TEST_F(HostTest, InsertedBlocksAndEvents) {
  host->BeginEdit(1, u"Phrasewise");
  MPOBJECTID ids{trk, nullptr, nullptr};
  _MPBLOCKINFO b{};
  b.type = 2;
  b.start = 7680;
  b.end = 9600;
  b.format = MPTIME_TICKS;
  // Insert writes the new block's position into ids, so the events below go into this block.
  ASSERT_EQ(host->Insert(&ids, 2, &b), S_OK);
  ASSERT_NE(ids.block, nullptr);
  tagMPEVENT sx{};
  sx.kind = MPEVENT_SYSEX;
  BYTE data[4] = {0xF0, 0x43, 0x10, 0xF7};
  sx.data = data;
  sx.length = 4;
  ASSERT_EQ(host->Insert(&ids, 3, &sx), S_OK);
  // A system exclusive event without data is refused, even inside an open edit.
  sx.length = 0;
  EXPECT_EQ(host->Insert(&ids, 3, &sx), E_FAIL);
  // From here on writes fail, so the refusal of the note below comes from this switch and not from
  // its record.
  host->FailWritesAfter(0);
  tagMPEVENT n{};
  n.kind = MPEVENT_NOTE;
  EXPECT_EQ(host->Insert(&ids, 3, &n), E_FAIL);
  host->EndEdit(1);
  tagMPEVENT got{};
  POSITION next = nullptr;
  ASSERT_EQ(host->GetFirst(&ids, 3, &got, &next, MPFILTER_ALLKINDS), S_OK);
  ASSERT_EQ(got.length, 4u);
  // The host keeps its own copy and hands out another in task memory, so the local array may go
  // away and the caller frees what it got.
  EXPECT_NE(got.data, data);
  EXPECT_EQ(got.data[1], 0x43);
  CoTaskMemFree(got.data);
}

}  // namespace
