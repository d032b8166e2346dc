// The score object against the song's real host: connection and its refusals, the score
// tracks made at connection, read sessions against edits, event writing and the song values.
#include <cstring>
#include <vector>

#include "interfaces/MPAttach.h"
#include "main/song/Attachments.h"
#include "plugins/score/data/Track.h"
#include "plugins/score/data/tests/ScoreHostFixture.h"

namespace zep::score::test {
namespace {

// COM has no call that reads a reference count, so this takes a reference and gives it back:
// Release returns the count left, which is the count from before the call.
ULONG RefCount(IUnknown* p) {
  p->AddRef();
  return p->Release();
}

// The song's host with one interface refused; everything else goes to the real host.
class RefusingHost final : public IUnknown {
 public:
  // The host is kept as a plain pointer with no reference of its own, so wrapping it does not
  // disturb the counts the test compares. The real host has to outlive the wrapper.
  RefusingHost(IUnknown* host, const IID& refused) : m_host(host), m_refused(refused) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == m_refused) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    // Even a request for IUnknown is answered by the real host, so the refusal covers queries made
    // on the wrapper itself and not those made on a pointer it hands out.
    return m_host->QueryInterface(riid, ppv);
  }
  // Counting goes to the real host, so a reference the score keeps through the wrapper shows up in
  // RefCount(Host()). It also means Release here does not delete the wrapper, which lives on the
  // test's stack.
  STDMETHODIMP_(ULONG) AddRef() override { return m_host->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return m_host->Release(); }

 private:
  IUnknown* m_host;
  IID m_refused;
};

using ScoreConnection = ScoreHostTest;

TEST_F(ScoreConnection, RefusedConnectionsKeepNoReferenceOnTheHost) {
  const ULONG before = RefCount(Host());
  Ref<CScoreDoc> score(new CScoreDoc);
  DWORD flags = 0;
  // Three refusals without any missing interface: a zero third argument fails with E_FAIL, while a
  // null host and a null flags pointer each give E_POINTER.
  EXPECT_EQ(score->Connect(Host(), nullptr, 0, 0, &flags), E_FAIL);
  EXPECT_EQ(score->Connect(nullptr, nullptr, 1, 0, &flags), E_POINTER);
  EXPECT_EQ(score->Connect(Host(), nullptr, 1, 0, nullptr), E_POINTER);
  EXPECT_EQ(RefCount(Host()), before);
  // One score object goes through all the refusals in turn, so each failed attempt must also leave
  // it fit for the next. Every interface in the list is needed: lacking a single one fails the
  // connection.
  for (const IID* missing : {&IID_IMPEventList, &IID_IMPClientInfo, &IID_IMPTimeInfo,
                             &IID_IConnectionPointContainer}) {
    // The wrapper dies at the end of each pass. A pointer to it kept by the score would dangle
    // from then on, which is why the count is compared inside the loop.
    RefusingHost host(Host(), *missing);
    EXPECT_EQ(score->Connect(&host, nullptr, 1, 0, &flags), E_FAIL);
    EXPECT_EQ(RefCount(Host()), before);
    EXPECT_EQ(score->BeginAccess(), 0);  // unconnected
  }
  EXPECT_EQ(flags, 0u);
}

TEST_F(ScoreConnection, ConnectionMakesScoreTracksForTracksWithBlocksAndDisconnectionLetsGo) {
  // The block goes on m_midi alone; m_midi2 stays empty, and below it must have no score track,
  // while the conductor track has one.
  ASSERT_NE(AddBlock(m_midi, 0, 1920), nullptr);
  const ULONG before = RefCount(Host());
  Connection score(new CScoreDoc);
  score->AddRef();
  DWORD flags = 0;
  ASSERT_EQ(score->Connect(Host(), nullptr, 1, 0, &flags), S_OK);
  EXPECT_EQ(flags, 0x11u);
  EXPECT_GT(RefCount(Host()), before);
  EXPECT_NE(score->FindTrack(m_conductor), nullptr);
  CTrack* track = score->FindTrack(m_midi);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(score->FindTrack(m_midi2), nullptr);
  EXPECT_EQ(track->HostTrack(), m_midi);
  EXPECT_EQ(track->Owner(), score.get());
  EXPECT_EQ(track->m_staff.m_trackState, 5);
  EXPECT_EQ(track->m_staff.m_staffWord2, 272);
  EXPECT_EQ(track->m_staff.m_tuning[5], 40);
  EXPECT_EQ(track->m_staff.m_instrumentType, "--");
  int ticks = 0;
  score->GetTimeValue(2, &ticks);
  // The score's tick resolution has to match what it reads for time value 2, as later conversions
  // from quarters to ticks rest on it.
  EXPECT_EQ(score->m_nTicksPerQuarter, ticks);
  EXPECT_FALSE(score->accessOpen);  // the start-up's read session is closed again

  EXPECT_EQ(score->Disconnect(), S_OK);
  // The count must come back to exactly its earlier value: a higher one means a reference was left
  // behind, a lower one that too many were released.
  EXPECT_EQ(RefCount(Host()), before);
  EXPECT_EQ(score->BeginAccess(), 0);
  // Without a host the tempo falls back to 120. GetMeter still returns 1 but leaves the caller's
  // buffer as it was, so the 7 put there survives; a caller has to fill in its own default first.
  EXPECT_EQ(score->GetTempoAt(0), 120);
  DWORD meter[3] = {7, 7, 7};
  EXPECT_EQ(score->GetMeter(0, meter), 1);
  EXPECT_EQ(meter[0], 7u);
  // Disconnecting a second time is harmless and reports success too.
  EXPECT_EQ(score->Disconnect(), S_OK);
}

TEST_F(ScoreConnection, TempoAtATimeIsTheLastTempoEventUpToIt) {
  // After the type byte 0x51 come three bytes, high byte first, giving microseconds per quarter:
  // 0x061A80 is 400000, and 60000000 / 400000 = 150.
  ASSERT_NE(AddMeta(1920, {0x51, 0x06, 0x1A, 0x80}), nullptr);  // 400000 us: 150 per minute
  ASSERT_NE(AddMeta(2880, {0x51, 0x0F, 0x42, 0x40}), nullptr);  // 1000000 us, read as 0 below
  ASSERT_NE(AddMeta(2900, {0x01, 'a', 'b'}), nullptr);           // other meta events say nothing
  // The song never stores a zero tempo; files from elsewhere may carry one.
  FaultyHost host(Host(), Song().EventList());
  // The condition picks out the event at 2880 by its first tempo byte, 0x0F; the one at 1920
  // starts with 0x06 and passes through unaltered. The change is made to the record on its way to
  // the score, not to the song.
  host.m_list.m_tamper = [](tagMPEVENT* e) {
    if (e->kind == MPEVENT_META && e->length == 4 && e->data && e->data[0] == 0x51 && e->data[1] == 0x0F)
      e->data[1] = e->data[2] = e->data[3] = 0;
  };
  Connection score(new CScoreDoc);
  score->AddRef();
  DWORD flags = 0;
  ASSERT_EQ(score->Connect(&host, nullptr, 1, 0, &flags), S_OK);
  // The event's own time counts as reached: 1919 still gives 120 and 1920 gives 150. The zero
  // tempo at 2880 is passed over, so from there on the 150 before it holds.
  const struct {
    LONG time;
    int bpm;
  } cases[] = {{0, 120}, {1919, 120}, {1920, 150}, {2880, 150}, {5000, 150}};
  for (const auto& c : cases) EXPECT_EQ(score->GetTempoAt(c.time), c.bpm) << c.time;
  EXPECT_FALSE(score->accessOpen);
  // Inside an edit it reads without a session of its own.
  ASSERT_EQ(score->BeginHostEdit(u"Edit"), 1);
  EXPECT_EQ(score->GetTempoAt(1920), 150);
  // Reading the tempo must not close the edit it was read in.
  EXPECT_TRUE(score->editOpen);
  EXPECT_EQ(score->EndHostEdit(FALSE), 1);
}

TEST_F(ScoreConnection, ReadSessionsAndEditsExcludeEachOther) {
  Connection score(Connected());
  ASSERT_EQ(score->BeginHostEdit(u"Score Edit"), 1);
  // While an edit is open a separate read session is refused, and the refusal must not leave
  // accessOpen set.
  EXPECT_EQ(score->BeginAccess(), 0);
  EXPECT_FALSE(score->accessOpen);
  {
    CHostAccess access(score.get());
    EXPECT_TRUE(access.IsOpen());  // the edit serves
  }
  // The guard opened nothing here, so leaving its scope must not end the edit it relied on.
  EXPECT_TRUE(score->editOpen);
  EXPECT_EQ(score->EndHostEdit(TRUE), 1);
  // Ending something that is not open returns 0, for an edit as for a read session.
  EXPECT_EQ(score->EndHostEdit(TRUE), 0);
  EXPECT_EQ(score->EndAccess(), 0);

  ASSERT_EQ(score->BeginAccess(), 1);
  EXPECT_EQ(score->BeginHostEdit(u"Score Edit"), 0);
  EXPECT_FALSE(score->editOpen);
  EXPECT_EQ(score->EndAccess(), 1);
  EXPECT_FALSE(score->accessOpen);
  {
    // With no edit open the guard starts a read session of its own and ends it when the scope
    // closes.
    CHostAccess access(score.get());
    EXPECT_TRUE(score->accessOpen);
  }
  EXPECT_FALSE(score->accessOpen);
}

TEST_F(ScoreConnection, InsertedEventsLandRelativeToTheirBlockAndCarryTheirAttachment) {
  const POSITION block = AddBlock(m_midi, 1920, 3840);
  ASSERT_NE(block, nullptr);
  Connection score(Connected());
  auto note = [](int64_t time) {
    tagMPEVENT e{};
    e.kind = MPEVENT_NOTE;
    e.time = time;
    e.format = MPTIME_TICKS;
    e.duration = 120;
    e.bytes[0] = 60;
    e.bytes[1] = 100;
    return e;
  };
  POSITION ev = nullptr;
  tagMPEVENT rec = note(2000);
  EXPECT_EQ(score->InsertHostEvent(m_midi, block, &rec, &ev, TRUE), 0);  // outside an edit the host refuses
  ASSERT_EQ(score->BeginHostEdit(u"Insert"), 1);
  // With the relative flag the time is a song time and the block's start is taken off: 2000 - 1920
  // = 80. A time before the block, 960, is held at 0 instead of going negative. Without the flag
  // 100 is stored as given.
  const struct {
    int64_t time;
    BOOL relative;
    int stored;
  } cases[] = {{2000, TRUE, 80}, {960, TRUE, 0}, {100, FALSE, 100}};
  std::vector<POSITION> inserted;
  for (const auto& c : cases) {
    rec = note(c.time);
    ASSERT_EQ(score->InsertHostEvent(m_midi, block, &rec, &ev, c.relative), 1);
    SongEventData d;
    // The stored time is read from the document itself, not back through the score, so a matching
    // error in the score's reading and writing could not hide.
    ASSERT_TRUE(m_doc->GetEventData(m_midi, block, ev, &d, FALSE));
    EXPECT_EQ(d.time, c.stored) << c.time;
    inserted.push_back(ev);
  }
  ScoreBytes bytes{};
  bytes.word0 = 77;
  rec = note(1920);
  rec.attach = CreateScoreAttachment(bytes);  // the insert takes this reference
  ASSERT_EQ(score->InsertHostEvent(m_midi, block, &rec, &ev, TRUE), 1);
  // The attachment comes along when MPFILTER_ATTACH is asked for; the read with filter 0 further
  // down gets the same kind of record without one.
  ASSERT_EQ(score->GetEvent(m_midi, block, ev, &rec, MPFILTER_ATTACH), 1);
  BYTE out[24] = {};
  EXPECT_EQ(score->ReadScoreAttachment(&rec, out), 1);
  EXPECT_EQ(out[0], 77);
  // Clearing empties the record and drops its attachment pointer, so the same variable can take
  // the next event.
  CScoreDoc::ClearEventRecord(&rec);
  EXPECT_EQ(rec.kind, MPEVENT_EMPTY);
  EXPECT_EQ(rec.attach, nullptr);
  ASSERT_EQ(score->GetEvent(m_midi, block, inserted[0], &rec, 0), 1);  // read without its attachment
  EXPECT_EQ(score->ReadScoreAttachment(&rec, out), 0);
  CScoreDoc::ClearEventRecord(&rec);

  EXPECT_EQ(score->DeleteHostEvent(m_midi, block, inserted[0]), 1);
  EXPECT_EQ(score->GetEvent(m_midi, block, inserted[0], &rec, 0), 0);
  EXPECT_EQ(score->EndHostEdit(TRUE), 1);
  // Every host call made above, the refused insert and the failed read included, has to leave this
  // back at zero.
  EXPECT_EQ(score->m_bInHostCall, 0);
}

// An attachment made by some other object than the host: it answers the score interface with
// its own bytes, or only IUnknown.
class OtherAttachment final : public IMPScoreAttachment {
 public:
  OtherAttachment(LONG first, bool answers) : m_first(first), m_answers(answers) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    // IUnknown is answered in either case, so a mute object is still a valid COM object; it just
    // does not offer its score bytes.
    if (riid == IID_IUnknown || (m_answers && riid == IID_IMPScoreAttachment)) {
      *ppv = static_cast<IMPScoreAttachment*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The count is kept for the test to inspect and Release deletes nothing, so instances can live
  // on the stack. It starts at 1, and balanced use brings it back there.
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
  STDMETHODIMP Get(void* out) override {
    // The receiver must have room for 24 bytes: the first LONG carries the number and the rest is
    // zero.
    std::memset(out, 0, 24);
    *static_cast<LONG*>(out) = m_first;
    return S_OK;
  }
  STDMETHODIMP Set(const void*) override { return S_OK; }
  ULONG m_refs = 1;

 private:
  LONG m_first;
  bool m_answers;
};

// An event's score bytes are read from the host's own attachment and from any other object that
// answers for them; one that does not leaves them as they were. The record keeps its reference.
TEST_F(ScoreConnection, AnEventsScoreBytesAreReadWhoeverMadeItsAttachment) {
  Connection score(Connected());
  ScoreBytes bytes{};
  bytes.word0 = 77;
  IMPScoreAttachment* host = CreateScoreAttachment(bytes);
  // The numbers differ so that the byte read tells which object answered; 33 must not turn up at
  // all.
  OtherAttachment answering(55, true), mute(33, false);
  const struct {
    const char* what;
    IUnknown* attach;
    BYTE want;
  } cases[] = {
      {"the host's", host, 77},
      {"another that answers", &answering, 55},
      {"another that does not", &mute, 0xAA},
  };
  for (const auto& c : cases) {
    tagMPEVENT rec{};
    rec.kind = MPEVENT_NOTE;
    rec.attach = c.attach;
    BYTE out[24];
    // The 0xAA fill tells an untouched buffer from one that was overwritten with zeros.
    std::memset(out, 0xAA, sizeof out);
    // The result is 1 for the mute object as well: it says that the record has an attachment, not
    // that bytes were read from it. A record with no attachment gives 0.
    EXPECT_EQ(score->ReadScoreAttachment(&rec, out), 1) << c.what;
    EXPECT_EQ(out[0], c.want) << c.what;
    EXPECT_EQ(rec.attach, c.attach) << c.what;
  }
  // Any interface queried during the read must have been released again, while the record's own
  // reference stays in place.
  EXPECT_EQ(answering.m_refs, 1u);
  EXPECT_EQ(mute.m_refs, 1u);
  EXPECT_EQ(RefCount(host), 1u);
  host->Release();
}

TEST_F(ScoreConnection, SongValuesComeFromTheHost) {
  Connection score(Connected());
  DWORD meter[3] = {}, key[3] = {};
  EXPECT_EQ(score->GetMeter(0, meter), 1);
  EXPECT_EQ(meter[0], 1u);
  EXPECT_EQ(meter[1], 4u);
  EXPECT_EQ(meter[2], 2u);
  EXPECT_EQ(score->GetKeySig(0, key), 1);
  EXPECT_EQ(key[1], 0u);
  EXPECT_EQ(key[2], 1u);
  int measure = 0, beat = 0;
  UINT tick = 0;
  // Five quarters land in measure 2. Turning that position back must give the same ticks, so the
  // two conversions have to agree on how measures, beats and ticks are counted.
  EXPECT_EQ(score->TicksToPosition(score->m_nTicksPerQuarter * 5, MPTIME_TICKS, 0, &measure, &beat, &tick), 1);
  int64_t back = 0;
  EXPECT_EQ(score->PositionToTicks(measure, beat, tick, &back, MPTIME_TICKS, 0), 1);
  EXPECT_EQ(back, score->m_nTicksPerQuarter * 5);
  EXPECT_EQ(measure, 2);
}

}  // namespace
}  // namespace zep::score::test

namespace zep::score::test {
namespace {

TEST_F(ScoreConnection, NewGroupsTakeTheirBlockStartAndNumbersFreedBySavesOnlyWhenUnconnected) {
  const POSITION block = AddBlock(m_midi, 1920, 3840);
  Ref<CScoreDoc> loose(new CScoreDoc);
  // The numbers are added out of numerical order, so the result 7, 3 shows that the list is taken
  // from its head and not by size.
  for (LONG n : {7, 3}) loose->m_freeArt.AddTail(n);
  std::vector<LONG> numbers;
  for (int i = 0; i < 3; ++i) numbers.push_back(loose->NewArt(m_midi, block)->m_art);
  EXPECT_EQ(numbers, (std::vector<LONG>{7, 3, 0}));  // oldest free first, then the counter
  EXPECT_TRUE(loose->IsModified());
  EXPECT_EQ(loose->FindArt(3)->m_blockStart, 0);    // no host to read the block from

  Connection score(Connected());
  // 0 is both the free number and the counter's first value, so g's number alone proves nothing.
  // The next group's 1 and the list still holding one entry show that the list is left alone.
  score->m_freeArt.AddTail(0);
  CArt* g = score->NewArt(m_midi, block);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->m_art, 0);  // the counter, reset by the connection
  EXPECT_EQ(score->NewArt(m_midi, block)->m_art, 1);
  EXPECT_EQ(score->m_freeArt.GetCount(), 1);
  EXPECT_EQ(g->m_blockStart, 1920);
  EXPECT_EQ(g->m_hostBlock, block);
  EXPECT_EQ(g->m_live, 1);
  EXPECT_EQ(g->m_groupTime, 0);
  EXPECT_EQ(score->FindArt(1)->m_art, 1);
  // Looking up a number not yet given out finds nothing and does not create a group.
  EXPECT_EQ(score->FindArt(2), nullptr);
}

}  // namespace
}  // namespace zep::score::test
