// Performance events and their blocks: the description and meta-event rules, the stored form
// byte for byte, damaged streams, ordered inserts, and the positioned event lists.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/com/Com.h"
#include "plugins/score/data/PosList1.h"
#include "plugins/score/data/RealBlk.h"
#include "plugins/score/data/tests/ArchiveUtil.h"

namespace zep::score::test {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Events are built from descriptions or raw data, put into CRealBlk lists, written through a
// CArchive by Stored, and compared with bytes assembled by hand before Load reads them back. The
// positioned lists are checked for stepping, indexing and the passing of ownership.
// kAddressChecked tells the test that forks a child whether it can cap the child's address space.
constexpr bool kAddressChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The feature test sits in a nested condition because a compiler without __has_feature could not
// parse the call, even behind a defined() check on the same line.
constexpr bool kAddressChecked = true;
#else
constexpr bool kAddressChecked = false;
#endif
#else
constexpr bool kAddressChecked = false;
#endif

// Fills more than any one kind uses, so a field taken by the wrong kind shows up. The last two
// bytes are fixed at 0x55 and 0x66, and both bytes of the channel are non-zero. Fields not set
// here, among them art and data, are zero.
tagEVNTDESC Desc(DWORD kind, LONG time, BYTE b0, BYTE b1, DWORD length) {
  tagEVNTDESC d{};
  d.time = time;
  d.kind = kind;
  d.channel = 0x0103;
  d.length = length;
  d.bytes[0] = b0;
  d.bytes[1] = b1;
  d.bytes[2] = 0x55;
  d.bytes[3] = 0x66;
  return d;
}

TEST(ScoreEvents, DescriptionsSetTheFieldsTheirKindCarries) {
  const struct {
    DWORD kind;
    int result;
    // The description offers 240 to each case, but a note alone keeps it; the other handled kinds
    // store 0. The 1 in the last row is the length a new event starts with, since that call
    // changes nothing.
    DWORD length;
    BYTE bytes[4];
  } cases[] = {
      {kEvNote, 1, 240, {60, 100, 64, 9}},        // release velocity 64, fourth byte kept
      {kEvControl, 1, 0, {60, 100, 7, 9}},
      {kEvPitchBend, 1, 0, {60, 100, 7, 9}},
      {kEvKeyPressure, 1, 0, {60, 100, 7, 9}},
      {kEvProgram, 1, 0, {60, 2, 7, 9}},          // one data byte
      {kEvChannelPressure, 1, 0, {60, 2, 7, 9}},
      {MPEVENT_SYSEX, 0, 1, {1, 2, 7, 9}},         // not handled: unchanged
  };
  for (const auto& c : cases) {
    CEvnt ev;
    // Known old bytes make it visible which ones SetFromEvent writes. A control change ends as 60,
    // 100, 7, 9: two bytes taken, two left. A program change takes 100 & 0 of nothing from the
    // description's second byte, so the old 2 stays.
    ev.m_bytes[0] = 1;
    ev.m_bytes[1] = 2;
    ev.m_bytes[2] = 7;
    ev.m_bytes[3] = 9;
    tagEVNTDESC d = Desc(c.kind, 480, 60, 100, 240);
    d.art = 42;
    EXPECT_EQ(ev.SetFromEvent(d), c.result) << c.kind;
    EXPECT_EQ(ev.m_length, c.length) << c.kind;
    EXPECT_EQ(0, std::memcmp(ev.m_bytes, c.bytes, 4)) << c.kind;
    if (c.result) {
      EXPECT_EQ(ev.m_time, 480);
      EXPECT_EQ(ev.m_channel, 0x0103u);
    }
    // The art number is taken over for notes only; for the other kinds the attachment stays at 0.
    EXPECT_EQ(ev.m_attach.art, c.kind == kEvNote ? 42 : 0) << c.kind;
  }
}

TEST(ScoreEvents, MetaEventsAreAcceptedByTypeAndLength) {
  const struct {
    Bytes bytes;
    int accepted;
  } cases[] = {
      {{0x51, 0x07, 0xA1, 0x20}, 1}, {{0x51, 0x07, 0xA1}, 0},       {{0x01}, 1},
      {{0x01, 'a', 'b', 'c', 'd', 'e'}, 1}, {{0x2F}, 1},            {{0x2F, 0}, 0},
      {{0x58, 4, 2, 24, 8}, 1},      {{0x59, 0xFE, 0}, 1},          {{0x00, 0, 1}, 1},
      {{0x7F, 0x43, 0, 4}, 1},       {{0x80, 1, 2}, 0},             {{0xFF, 0x51, 3}, 0},
  };
  for (const auto& c : cases) {
    CEvnt ev;
    const BYTE old[] = {0x01, 'x'};
    // The event first holds valid data at time 5, so a refused call can be shown to leave both the
    // data and the time as they were.
    ASSERT_EQ(ev.SetData(5, kEvData, 2, old), 1);
    // The first byte is the type and the count includes it. Type 0x51 passes with four bytes and
    // fails with three, 0x2F passes only alone, and 0x01 passes with or without text after it. The
    // rows starting with 0x80 and 0xFF are refused.
    EXPECT_EQ(ev.SetData(7, kEvData, static_cast<DWORD>(c.bytes.size()), c.bytes.data()), c.accepted)
        << int(c.bytes[0]) << "/" << c.bytes.size();
    const Bytes now(ev.m_pData, ev.m_pData + ev.m_dataLength);
    EXPECT_EQ(now, c.accepted ? c.bytes : Bytes(old, old + 2));
    EXPECT_EQ(ev.m_time, c.accepted ? 7 : 5);
  }
}

TEST(ScoreEvents, TheScoreMarkerIsTheFourByteSequencerEvent) {
  const struct {
    Bytes bytes;
    BOOL marker;
  } cases[] = {{{0x7F, 0x43, 0x00, 0x04}, TRUE}, {{0x7F, 0x00, 0x43, 0x04}, FALSE},
               {{0x7F, 0x43, 0x00, 0x04, 0x00}, FALSE}, {{0x7F, 0x43, 0x00, 0x05}, FALSE}};
  // The rows that fail differ from the marker in one way each: swapped middle bytes, one byte too
  // many, or another last byte. The whole content and its length must match.
  for (const auto& c : cases) {
    CEvnt ev;
    ASSERT_EQ(ev.SetData(0, kEvData, static_cast<DWORD>(c.bytes.size()), c.bytes.data()), 1);
    EXPECT_EQ(ev.IsScoreMarker(), c.marker);
  }
  CEvnt note;
  // The note's own bytes begin like the marker and its length is 4, yet it carries no data block,
  // so it must not be taken for one.
  note.SetFromEvent(Desc(kEvNote, 0, 0x7F, 0x43, 4));
  EXPECT_FALSE(note.IsScoreMarker());
}

TEST(ScoreEvents, HostRecordsAndDescriptionsCopyTheDataIntoTaskMemory) {
  CEvnt ev;
  const BYTE text[] = {0x01, 'h', 'i'};
  ASSERT_EQ(ev.SetData(-20, kEvData, 3, text), 1);
  ev.m_channel = 9;
  ev.m_attach.art = 17;
  tagMPEVENT rec{};
  ScoreAttachment attach{};
  ASSERT_EQ(ev.GetHostRecord(&rec, &attach), 1);
  EXPECT_EQ(rec.kind, kEvData);
  EXPECT_EQ(rec.time, -20);  // sign-extended
  EXPECT_EQ(rec.channel, 9u);
  EXPECT_EQ(rec.length, 3u);
  ASSERT_NE(rec.data, nullptr);
  // The record gets its own copy, which the caller frees with CoTaskMemFree; the event keeps its
  // buffer and can be asked again.
  EXPECT_NE(rec.data, ev.m_pData);
  EXPECT_EQ(0, std::memcmp(rec.data, text, 3));
  EXPECT_EQ(attach.art, 17);
  CoTaskMemFree(rec.data);
  // The flag of an event placed by reading stays the event's: the record's reserved bytes are 0.
  ev.Listed() = true;
  ev.m_attach.byte8 = 3;
  // A non-zero fill proves that the reserved bytes are written as 0 and not merely left alone.
  std::memset(&attach, 0xEE, sizeof attach);
  ASSERT_EQ(ev.GetHostRecord(&rec, &attach), 1);
  CoTaskMemFree(rec.data);
  EXPECT_EQ(attach.art, 17);
  EXPECT_EQ(attach.byte8, 3);
  EXPECT_EQ(attach.reserved[0] | attach.reserved[1] | attach.reserved[2], 0);
  tagEVNTDESC d{};
  ASSERT_EQ(ev.GetDesc(&d), 1);
  EXPECT_EQ(d.length, 3u);
  EXPECT_EQ(d.art, 17);
  EXPECT_EQ(0, std::memcmp(d.data, text, 3));
  CoTaskMemFree(d.data);

  CEvnt note;
  note.SetFromEvent(Desc(kEvNote, 100, 60, 100, 240));
  tagMPEVENT n{};
  // The attachment pointer may be null when the caller wants the record only.
  ASSERT_EQ(note.GetHostRecord(&n, nullptr), 1);
  EXPECT_EQ(n.duration, 240u);
  EXPECT_EQ(n.bytes[0], 60);
  // 64 is the release velocity set by SetFromEvent, not the 0x55 that the description held in that
  // byte.
  EXPECT_EQ(n.bytes[2], 64);
}

TEST(ScoreEvents, AnEventIsStoredFieldByFieldAndReadBackWithoutItsAttachment) {
  CEvnt ev;
  const BYTE tempo[] = {0x51, 0x07, 0xA1, 0x20};
  ASSERT_EQ(ev.SetData(0x1234, kEvData, 4, tempo), 1);
  ev.m_channel = 0x0201;
  ev.m_attach.art = 5;
  // The stored form is six 32-bit values, 24 bytes, followed by the data: 28 bytes here. The art
  // number 5 set above has no place in it.
  const Bytes stored = Stored([&](CArchive& ar) { ev.Serialize(ar); });
  Bytes expected;
  Put32(expected, 0x1234);
  Put32(expected, 4);
  Put32(expected, kEvData);
  Put32(expected, 0);           // data bytes
  Put32(expected, 0x0201);
  Put32(expected, 4);
  expected.insert(expected.end(), tempo, tempo + 4);
  EXPECT_EQ(stored, expected);
  // The same bytes wherever the event falls in a small buffer, with or without room for it.
  for (int buffer : {16, 23, 24, 25}) {
    for (int before = 0; before <= buffer; ++before) {
      Bytes prefixed(static_cast<size_t>(before), 0xA5);
      prefixed.insert(prefixed.end(), expected.begin(), expected.end());
      const Bytes at = Stored(
          [&](CArchive& ar) {
            for (int i = 0; i < before; ++i) ar << BYTE{0xA5};
            ev.Serialize(ar);
          },
          buffer);
      ASSERT_EQ(at, prefixed) << "buffer " << buffer << ", " << before << " bytes before";
    }
  }
  CEvnt back;
  // A stale art number shows that reading resets the attachment: it must come back as 0, not 99.
  back.m_attach.art = 99;
  ASSERT_TRUE(Load(stored, [&](CArchive& ar) { back.Serialize(ar); }));
  EXPECT_EQ(back.m_time, 0x1234);
  EXPECT_EQ(back.m_kind, kEvData);
  EXPECT_EQ(back.m_channel, 0x0201u);
  ASSERT_EQ(back.m_dataLength, 4u);
  EXPECT_EQ(0, std::memcmp(back.m_pData, tempo, 4));
  EXPECT_EQ(back.m_attach.art, 0);
}

TEST(ScoreEvents, AClaimedHugeDataLengthFailsAsAShortStreamWithoutTakingTheMemory) {
  Bytes b;
  // Five zero fields bring the reader to the sixth, the data length.
  for (int i = 0; i < 5; ++i) Put32(b, 0);
  Put32(b, 0xFFFFFFF0u);  // data length
  PutText(b, "only a few bytes");
  // In a child whose address space is capped well below the claimed length.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The address and thread checkers reserve far more address space than any cap would leave;
    // there the piecewise reading is shown by the data being absent rather than by a refused
    // allocation.
    if (!kAddressChecked) {
      rlimit limit{};
      getrlimit(RLIMIT_AS, &limit);
      // Only the soft limit is lowered, to 1 GiB, while the claimed length is almost 4 GiB.
      // Allocating the claimed size in one piece would therefore fail before the end of the stream
      // was noticed.
      limit.rlim_cur = 1ull << 30;
      setrlimit(RLIMIT_AS, &limit);
    }
    CEvnt ev;
    int cause = -1;
    const bool ok = Load(b, [&](CArchive& ar) { ev.Serialize(ar); }, &cause);
    // The child reports through its exit status, because a failed expectation there would not
    // reach the parent. _exit skips the exit handlers and stream buffers inherited from the
    // parent. Success needs all three: the load failed, the cause was the end of the stream, and
    // no data remained.
    _exit(!ok && cause == CArchiveException::endOfFile && ev.m_pData == nullptr ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by a signal also counts as a failure, so WIFEXITED is asked before the status is
  // used.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(ScoreEvents, ABlockIsStoredAsATaggedObjectListAndReadBack) {
  CRealBlk blk;
  for (LONG t : {0, 480}) {
    CEvnt* ev = nullptr;
    ASSERT_EQ(blk.AddNewEvnt(&ev), 1);
    ev->SetFromEvent(Desc(kEvNote, t, static_cast<BYTE>(60 + t / 480), 90, 120));
  }
  const Bytes stored = Stored([&](CArchive& ar) { blk.Serialize(ar); });
  Bytes expected;
  // The list starts with a 16-bit count. The first object is preceded by its class with schema 2
  // and name, the second by a reference to that class: 0x8000 | 1 = 0x8001.
  Put16(expected, 2);
  PutNewClass(expected, 2, "CEvnt");
  // Calling Serialize directly writes the fields without a class tag, so the tags can be put in by
  // hand between the two events.
  Bytes first = Stored([&](CArchive& ar) { blk.GetHead()->Serialize(ar); });
  expected.insert(expected.end(), first.begin(), first.end());
  Put16(expected, 0x8001);  // the class read first has index 1
  Bytes second = Stored([&](CArchive& ar) { blk.GetTail()->Serialize(ar); });
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(stored, expected);

  CRealBlk back;
  ASSERT_TRUE(Load(stored, [&](CArchive& ar) { back.Serialize(ar); }));
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_EQ(back.GetHead()->m_bytes[0], 60);
  EXPECT_EQ(back.GetTail()->m_time, 480);
  // The last event starts at 480 and lasts 120, so the block ends at 600.
  EXPECT_EQ(back.GetEndTime(), 600);

  // A stream naming a class that is no event is refused.
  Bytes wrong;
  Put16(wrong, 1);
  PutNewClass(wrong, 2, "CPosList1");
  CRealBlk refused;
  EXPECT_FALSE(Load(wrong, [&](CArchive& ar) { refused.Serialize(ar); }));
  EXPECT_EQ(refused.GetCount(), 0);
}

// Lists the first byte of each event from head to tail; GetNext returns the current event and
// moves the position on, which becomes null after the tail.
std::vector<int> Keys(const CRealBlk& blk) {
  std::vector<int> keys;
  for (POSITION p = blk.GetHeadPosition(); p;) keys.push_back(blk.GetNext(p)->m_bytes[0]);
  return keys;
}

TEST(ScoreEvents, OrderedInsertsGoAfterEventsOfEqualTime) {
  const struct {
    LONG time;
    std::vector<int> keys;
  } cases[] = {{480, {1, 2, 9, 3}}, {0, {1, 9, 2, 3}}, {-5, {9, 1, 2, 3}}, {2000, {1, 2, 3, 9}}};
  // The block holds keys 1, 2 and 3 at times 0, 480 and 960, and key 9 is the newcomer. At 480 it
  // lands behind key 2, at -5 before the head, and at 2000 behind the tail.
  for (const auto& c : cases) {
    CRealBlk blk;
    BYTE key = 1;
    for (LONG t : {0, 480, 960}) {
      CEvnt* ev = nullptr;
      blk.AddNewEvnt(&ev);
      ev->m_time = t;
      ev->m_bytes[0] = key++;
    }
    CEvnt* ev = nullptr;
    // NewEvnt makes an event that is in no block yet; InsertSorted links it, and the test does not
    // delete it afterwards.
    ASSERT_EQ(CRealBlk::NewEvnt(&ev), 1);
    ev->m_time = c.time;
    ev->m_bytes[0] = 9;
    ASSERT_EQ(blk.InsertSorted(c.time, ev), 1);
    EXPECT_EQ(Keys(blk), c.keys) << c.time;
  }
}

TEST(ScoreEvents, ShiftingClampsAtZeroAndTheEndIsTheTailsEnd) {
  CRealBlk blk;
  EXPECT_EQ(blk.GetEndTime(), 0);
  tagEVNTDESC d{};
  EXPECT_EQ(blk.GetFirstDesc(&d), nullptr);
  for (LONG t : {50, 400}) {
    CEvnt* ev = nullptr;
    blk.AddNewEvnt(&ev);
    ev->m_time = t;
    ev->m_length = 30;
  }
  // 50 - 100 would be negative and becomes 0, while 400 - 100 gives 300. With its length of 30 the
  // tail then ends at 330, so the distance between the events is not kept.
  EXPECT_EQ(blk.ShiftTimes(-100), 1);
  EXPECT_EQ(blk.GetHead()->m_time, 0);
  EXPECT_EQ(blk.GetTail()->m_time, 300);
  EXPECT_EQ(blk.GetEndTime(), 330);
  EXPECT_NE(blk.GetLastDesc(&d), nullptr);
  EXPECT_EQ(d.time, 300);
  POSITION head = blk.GetHeadPosition();
  EXPECT_EQ(blk.DeleteAt(head), 1);
  EXPECT_EQ(blk.DeleteAt(nullptr), 0);
  EXPECT_EQ(blk.GetCount(), 1);
}

TEST(ScoreEvents, PositionedListsStepIndexAndRefill) {
  CPosList1 list;
  CPos1* first = nullptr;
  ASSERT_EQ(list.AddNew(&first), 1);
  EXPECT_EQ(first->m_time, 0);
  EXPECT_EQ(first->m_offset, 0);
  EXPECT_EQ(first->m_secondTime, 0);
  EXPECT_EQ(first->m_kind, 0u);
  EXPECT_EQ(first->m_duration, 0u);
  EXPECT_EQ(first->m_bytes[3], 0);
  for (LONG t : {10, 20}) {
    CPos1* p = nullptr;
    list.AddNew(&p);
    p->m_time = t;
  }
  std::vector<LONG> times;
  // The loop calls GetNext once more after the tail, with a null position, and relies on getting
  // null back to stop.
  POSITION pos = list.GetHeadPosition();
  while (CPos1* p = list.GetNext(pos)) times.push_back(p->m_time);
  EXPECT_EQ(times, (std::vector<LONG>{0, 10, 20}));
  EXPECT_EQ(list.GetAt(2)->m_time, 20);
  // An index past the end or below zero gives null. The overload that takes a position returns 0
  // for a null one.
  EXPECT_EQ(list.GetAt(3), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);
  CPos1* out = nullptr;
  EXPECT_EQ(list.GetAt(nullptr, &out), 0);
  EXPECT_EQ(list.RemoveAt(nullptr), 0);
  POSITION tail = list.GetTailPosition();
  // The entry is fetched before its position is removed, since RemoveAt unlinks without deleting
  // and returns only a result code. AddHead then hands it back to the list.
  CPos1* kept = list.GetAt(2);
  ASSERT_EQ(list.RemoveAt(tail), 1);  // the entry is now ours
  ASSERT_EQ(list.AddHead(kept), 1);
  EXPECT_EQ(list.GetAt(0)->m_time, 20);
  list.DeleteAll();
  EXPECT_EQ(list.GetCount(), 0);
  // A list emptied by DeleteAll can be filled again.
  ASSERT_EQ(list.AddNew(&first), 1);
  EXPECT_EQ(list.GetCount(), 1);
}

}  // namespace
}  // namespace zep::score::test
