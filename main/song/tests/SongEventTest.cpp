// Song events: defaults, kinds and status bytes, meta and sequencer-specific recognition,
// packed notes, copying records in, and the stored form.
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "main/song/SongEvent.h"
#include "main/song/TaskMemory.h"
#include "SongTestUtil.h"

using namespace songtest;

namespace {

TEST(SongEvent, NewEventIsKindOneWithoutDataAndUnsetScore) {
  CSongEvent ev;
  EXPECT_EQ(ev.m_data.time, 0);
  EXPECT_EQ(ev.m_data.kind, 1u);
  EXPECT_EQ(ev.m_data.size, 0u);
  EXPECT_EQ(ev.m_data.data, nullptr);
  EXPECT_EQ(ev.GetScore().word0, -1);
}

TEST(SongEvent, StatusBytesAndKinds) {
  const struct { BYTE status; DWORD kind; } toKind[] = {
      {0xF0, 0x10000}, {0xF7, 0x20000}, {0xF8, 1}, {0x40, 1}, {0x85, 32}, {0x9F, 64},
      {0xA0, 128}, {0xB3, 256}, {0xC0, 512}, {0xD1, 1024}, {0xE5, 2048}, {0xFF, 1}};
  for (const auto& c : toKind) EXPECT_EQ(StatusToEventKind(c.status), c.kind) << int(c.status);
  const struct { DWORD kind; BYTE status; } toStatus[] = {
      {8, 0}, {0x200000, 0}, {0x100000, 0xFF}, {64, 0x90}, {32, 0x80}, {0x10000, 0xF0}, {0x40000, 0}};
  for (const auto& c : toStatus) EXPECT_EQ(EventKindToStatus(c.kind), c.status) << c.kind;
}

TEST(SongEvent, MetaOfTypeChecksFixedSizes) {
  const struct { std::vector<BYTE> data; BYTE type; BOOL ok; } cases[] = {
      {{0x51, 0x07, 0xA1, 0x20}, 0x51, TRUE},
      {{0x51, 0x07, 0xA1, 0x20, 0x00}, 0x51, FALSE},
      {{0x54, 1, 2, 3, 4, 5}, 0x54, TRUE},
      {{0x54, 1, 2, 3, 4}, 0x54, FALSE},
      {{0x55}, 0x55, TRUE},
      {{0x55, 1, 2, 3, 4, 5, 6, 7}, 0x55, TRUE},
      {{0x51, 0x07, 0xA1, 0x20}, 0x58, FALSE},
      {{0x80}, 0x80, FALSE},
  };
  for (const auto& c : cases) {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = EVK_META;
    d.size = static_cast<DWORD>(c.data.size());
    d.data = const_cast<BYTE*>(c.data.data());
    EXPECT_EQ(IsMetaOfType(&d, c.type), c.ok) << int(c.type) << " size " << c.data.size();
  }
  SongEventData none;
  InitSongEventData(&none);
  none.kind = EVK_META;
  EXPECT_FALSE(IsMetaOfType(&none, 0x51));
}

TEST(SongEvent, SequencerSpecificSubKindsGoBySize) {
  auto rec = [](std::vector<BYTE> bytes) {
    Rec r;
    r.d.kind = EVK_META;
    r.bytes = bytes;
    r.d.size = static_cast<DWORD>(bytes.size());
    r.d.data = r.bytes.data();
    return r;
  };
  Rec sub3 = rec({0x7F, 0x43, 0x00, 0x77, 0, 0, 0, 0, 0x00, 0x00, 0x03, 0xE8});
  EXPECT_TRUE(IsSeqSpecificOfLength(&sub3.d, 3));
  int len = 0;
  EXPECT_TRUE(GetSeqSpecificLength(&sub3.d, &len));
  EXPECT_EQ(len, 1000);
  Rec sub0 = rec({0x7F, 0x43, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05});
  unsigned n = 0;
  EXPECT_TRUE(GetSeqSpecificNumber(&sub0.d, &n));
  EXPECT_EQ(n, ((((1u * 128 + 2) * 128 + 3) * 128 + 4) * 128 + 5));
  Rec notSub0 = rec({0x7F, 0x43, 0x00, 0x01, 0x01, 0x02, 0x03, 0x04, 0x05});
  EXPECT_TRUE(IsSeqSpecificOfLength(&notSub0.d, 0));  // size alone tells the sub-kind
  EXPECT_FALSE(GetSeqSpecificNumber(&notSub0.d, nullptr));
  EXPECT_FALSE(IsSeqSpecificOfLength(&sub0.d, 4));
  Rec other = rec({0x7F, 0x44, 0x00, 0x01, 0x02});
  EXPECT_FALSE(IsSeqSpecificEvent(&other.d));
}

TEST(SongEvent, PackedNotes) {
  Rec eight;
  eight.Data(EVK_SEQDATA, {0, 60, 100, 64, 0xE0, 0x01, 0, 0});
  EXPECT_FALSE(IsPackedNoteEvent(&eight.d));
  Rec ten;
  ten.Data(EVK_SEQDATA, {0, 60, 100, 64, 0xE0, 0x01, 0, 0, 0x41, 0xF7}).At(33);
  SongEventData note, ex;
  ASSERT_TRUE(UnpackNoteEvent(&ten.d, &note, &ex));
  EXPECT_EQ(note.kind, 64u);
  EXPECT_EQ(note.time, 33);
  EXPECT_EQ(note.bytes[0], 60);
  EXPECT_EQ(note.bytes[2], 64);
  EXPECT_EQ(note.value, 480);
  EXPECT_EQ(ex.kind, 0x10000u);
  EXPECT_EQ(ex.size, 2u);
  EXPECT_EQ(ex.data, ten.d.data + 8);
  CSongEvent ev;
  ev.SetData(&ten.d, FALSE);
  EXPECT_EQ(GetNoteDuration(&ev), 480);
}

TEST(SongEvent, SetDataByKind) {
  CSongEvent ev;
  Rec bad;
  bad.d.kind = 0x400000;
  EXPECT_FALSE(ev.SetData(&bad.d, FALSE));
  Rec sysex;
  sysex.Data(EVK_SYSEX, {0x41, 0x10, 0xF7}).At(7);
  sysex.d.bytes[0] = 9;
  ASSERT_TRUE(ev.SetData(&sysex.d, FALSE));
  EXPECT_EQ(ev.m_data.time, 7);
  EXPECT_EQ(ev.m_data.size, 3u);
  EXPECT_NE(ev.m_data.data, sysex.d.data);
  EXPECT_EQ(ev.m_data.bytes[0], 0);  // data kinds leave the fixed bytes as they were
  Rec note = Note(5, 60, 10);
  note.d.score.word0 = 1234;
  ASSERT_TRUE(ev.SetData(&note.d, FALSE));
  EXPECT_EQ(ev.m_data.data, nullptr);
  EXPECT_EQ(ev.GetScore().word0, -1);
  ASSERT_TRUE(ev.SetData(&note.d, TRUE));
  EXPECT_EQ(ev.GetScore().word0, 1234);
}

// Score bytes stay with their event: a swap exchanges them, resetting them to the defaults
// drops them, and an event made where a scored one was freed starts with the defaults.
TEST(SongEvent, ScoreBytesGoWithTheirEventOnly) {
  Rec note = Note(5, 60, 10);
  note.d.score.word0 = 7;
  note.d.score.bytes[4] = 3;
  auto* scored = new CSongEvent;
  CSongEvent plain;
  ASSERT_TRUE(scored->SetData(&note.d, TRUE));
  scored->SwapContents(plain);
  EXPECT_EQ(plain.GetScore().word0, 7);
  EXPECT_EQ(plain.Record().score.bytes[4], 3);
  EXPECT_EQ(scored->GetScore().word0, -1);
  plain.SwapContents(*scored);
  EXPECT_EQ(scored->GetScore().word0, 7);
  EXPECT_EQ(plain.GetScore().word0, -1);
  delete scored;
  for (int i = 0; i < 64; ++i) {
    std::unique_ptr<CSongEvent> fresh(new CSongEvent);
    EXPECT_EQ(fresh->GetScore().word0, -1);
    EXPECT_EQ(fresh->GetScore().bytes[4], 0);
  }
  ScoreBytes reset = plain.GetScore();
  ASSERT_TRUE(plain.SetData(&note.d, TRUE));
  plain.SetScore(reset);
  EXPECT_EQ(plain.GetScore().word0, -1);
}

// Many scored events, some dropped and made again in their memory: every event keeps its own
// bytes, and none inherits another's. They are more than one slab holds, so the slabs' own
// score arrays meet at their edges.
TEST(SongEvent, ScoreBytesOfManyEventsStayTheirOwn) {
  constexpr int kEvents = 100000;
  std::vector<std::unique_ptr<CSongEvent>> events;
  auto scoreOf = [](int i, LONG round) {
    ScoreBytes s{};
    s.word0 = i;
    s.word3 = round;
    s.bytes[4] = static_cast<BYTE>(i);
    return s;
  };
  for (int i = 0; i < kEvents; ++i) {
    events.emplace_back(new CSongEvent);
    events.back()->SetScore(scoreOf(i, 1));
  }
  for (int i = 0; i < kEvents; i += 3) events[i].reset();
  for (int i = 0; i < kEvents; i += 3) {
    events[i].reset(new CSongEvent);
    EXPECT_EQ(events[i]->GetScore().word0, -1) << i;
    if (i % 2 == 0) events[i]->SetScore(scoreOf(i, 2));
  }
  for (int i = 0; i < kEvents; ++i) {
    const ScoreBytes s = events[i]->GetScore();
    const bool remade = i % 3 == 0, rescored = remade && i % 2 == 0;
    ASSERT_EQ(s.word0, remade && !rescored ? -1 : i) << i;
    if (s.word0 < 0) continue;
    EXPECT_EQ(s.word3, rescored ? 2 : 1) << i;
    EXPECT_EQ(s.bytes[4], static_cast<BYTE>(i)) << i;
  }
  events.clear();
  CSongEvent after;
  EXPECT_EQ(after.GetScore().word0, -1);
}

// A walk reads one song's scored events while another thread scores, rescores and drops the
// events of another song, made and freed in the same memory: the reader sees its own bytes
// every time, whatever the writer does beside it.
TEST(SongEvent, ScoreBytesReadBesideScoringOnAnotherThread) {
  constexpr int kEvents = 4000;
  std::vector<std::unique_ptr<CSongEvent>> read(kEvents);
  for (int i = 0; i < kEvents; ++i) {
    read[i] = std::make_unique<CSongEvent>();
    ScoreBytes s{};
    s.word0 = i;
    s.word2 = ~i;
    read[i]->SetScore(s);
  }
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    std::vector<std::unique_ptr<CSongEvent>> own;
    for (int round = 0; !stop.load(std::memory_order_relaxed); ++round) {
      own.clear();
      for (int i = 0; i < kEvents; ++i) {
        own.push_back(std::make_unique<CSongEvent>());
        ScoreBytes s{};
        s.word0 = round;
        own.back()->SetScore(s);
        if (i % 2) own.back()->SetScore(ScoreBytes{-1, {}, {}, 0, 0, 0});
      }
    }
  });
  int wrong = 0;
  for (int pass = 0; pass < 50; ++pass)
    for (int i = 0; i < kEvents; ++i) {
      const ScoreBytes s = read[i]->Record().score;
      wrong += s.word0 != i || s.word2 != ~i;
    }
  stop = true;
  writer.join();
  EXPECT_EQ(wrong, 0);
}

// An audio record as callers build it: the path pointer in the first word of the block.
struct AudioRec {
  std::u16string path;
  AudioBlockData block{};
  SongEventData d;
  AudioRec(const char16_t* p, int64_t r1, int64_t r2) : path(p) {
    block.path = path.data();
    block.regionStart = r1;
    block.regionEnd = r2;
    InitSongEventData(&d);
    d.kind = EVK_AUDIO;
    d.size = kAudioBlockSize;
    d.data = reinterpret_cast<BYTE*>(&block);
    d.time = 999;
  }
};

TEST(SongEvent, AudioEventKeepsItsTimeAndOwnsAPathCopy) {
  AudioRec a(u"C:\\Waves\\take1.wav", 100, 2000);
  a.d.score.word1 = 5;
  CSongEvent ev;
  ev.m_data.time = 42;
  ASSERT_TRUE(ev.SetData(&a.d, FALSE));
  EXPECT_EQ(ev.m_data.time, 42);
  EXPECT_EQ(ev.GetScore().word1, 0);
  EXPECT_NE(AudioPath(&ev.m_data), a.path.data());
  EXPECT_EQ(std::u16string(AudioPath(&ev.m_data)), a.path);

  CSongEvent back;
  ASSERT_TRUE(Reload(Stored(ev), back));
  EXPECT_EQ(std::u16string(AudioPath(&back.m_data)), a.path);
  EXPECT_NE(AudioPath(&back.m_data), AudioPath(&ev.m_data));
  EXPECT_EQ(AudioRegionStart(&back.m_data), 100);
  EXPECT_EQ(AudioRegionEnd(&back.m_data), 2000);
}

// A record read from an event and handed back to it, its data still the event's own block
// (and an audio block's path the event's own string), as a plug-in reads, changes and writes an
// event: the event keeps its bytes and its path.
TEST(SongEvent, SetDataTakesTheEventsOwnRecordBack) {
  CSongEvent sysex;
  Rec sx;
  sx.Data(EVK_SYSEX, {0x41, 0x10, 0x42, 0x12, 0xF7}).At(7);
  ASSERT_TRUE(sysex.SetData(&sx.d, FALSE));
  SongEventData own = sysex.Record();
  own.time = 480;
  ASSERT_TRUE(sysex.SetData(&own, FALSE));
  EXPECT_EQ(sysex.m_data.time, 480);
  ASSERT_EQ(sysex.m_data.size, 5u);
  EXPECT_EQ(std::vector<BYTE>(sysex.m_data.data, sysex.m_data.data + 5), (std::vector<BYTE>{0x41, 0x10, 0x42, 0x12, 0xF7}));

  AudioRec a(u"C:\\Waves\\take2.wav", 100, 2000);
  CSongEvent audio;
  ASSERT_TRUE(audio.SetData(&a.d, FALSE));
  SongEventData mine = audio.Record();
  ASSERT_TRUE(audio.SetData(&mine, FALSE));
  EXPECT_EQ(std::u16string(AudioPath(&audio.m_data)), a.path);
  EXPECT_EQ(AudioRegionEnd(&audio.m_data), 2000);
}

TEST(SongEvent, StoredFormMatchesFixture) {
  CSongEvent note;
  Rec n = Note(0x10, 60, 480, 100);
  n.d.channel = 3;
  n.d.bytes[2] = 64;
  note.SetData(&n.d, TRUE);
  const std::vector<BYTE> noteBytes = {
      0x10, 0, 0, 0, 0x40, 0, 0, 0, 3, 0, 0, 0, 60, 100, 64, 0, 0xE0, 1, 0, 0, 0, 0, 0, 0,
      0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Stored(note), noteBytes);

  CSongEvent tempo;
  Rec t = Tempo(0, 500000);
  tempo.SetData(&t.d, FALSE);
  const std::vector<BYTE> tempoBytes = {
      0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0x51, 0x07, 0xA1, 0x20,
      0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Stored(tempo), tempoBytes);

  AudioRec a(u"a.wav", 1, 2);
  CSongEvent audio;
  audio.SetData(&a.d, TRUE);
  std::vector<BYTE> audioBytes = {0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                  5, 'a', '.', 'w', 'a', 'v'};
  const std::vector<BYTE> score = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  audioBytes.insert(audioBytes.end(), score.begin(), score.end());
  EXPECT_EQ(Stored(audio), audioBytes);
}

TEST(SongEvent, TruncatedStoredFormIsRefused) {
  CSongEvent ev;
  Rec t = Tempo(0, 500000);
  ev.SetData(&t.d, FALSE);
  std::vector<BYTE> bytes = Stored(ev);
  bytes.resize(26);
  CSongEvent back;
  EXPECT_FALSE(Reload(bytes, back));
}

TEST(SongEvent, DamagedDataSizesFailAsCutRecords) {
  CSongEvent ev;
  std::vector<BYTE> data(200000, 0x41);
  Rec sx;
  sx.d.kind = EVK_SYSEX;
  sx.d.size = static_cast<DWORD>(data.size());
  sx.d.data = data.data();
  ev.SetData(&sx.d, FALSE);
  const std::vector<BYTE> whole = Stored(ev);
  CSongEvent back;
  ASSERT_TRUE(Reload(whole, back));
  EXPECT_EQ(std::vector<BYTE>(back.m_data.data, back.m_data.data + back.m_data.size), data);
  auto setSize = [](std::vector<BYTE>& b, DWORD size) {
    for (int i = 0; i < 4; ++i) b[20 + i] = static_cast<BYTE>(size >> (8 * i));
  };
  // A size larger than the file, up to the largest a record can declare; and a record cut in
  // the middle of its data.
  for (DWORD size : {static_cast<DWORD>(data.size() + 1), 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(size);
    std::vector<BYTE> bytes = whole;
    setSize(bytes, size);
    int cause = CArchiveException::none;
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    try {
      CArchive ar(&file, CArchive::load);
      back.Serialize(ar);
    } catch (CArchiveException* e) {
      cause = e->m_cause;
      e->Delete();
    }
    EXPECT_EQ(cause, CArchiveException::endOfFile);
  }
  std::vector<BYTE> cut(whole.begin(), whole.begin() + 100000);
  EXPECT_FALSE(Reload(cut, back));
}

TEST(SongEvent, CutAudioRecordDoesNotFreeTheFilesPathWord) {
  CSongEvent audio;
  std::u16string path = u"a.wav";
  AudioBlockData ab{};
  ab.path = path.data();
  Rec r;
  r.d.kind = EVK_AUDIO;
  r.d.size = kAudioBlockSize;
  r.d.data = reinterpret_cast<BYTE*>(&ab);
  audio.SetData(&r.d, FALSE);
  std::vector<BYTE> bytes = Stored(audio);
  // A damaged file with a path word of its own, cut inside the block or before its path.
  std::fill(bytes.begin() + 24, bytes.begin() + 32, 0x41);
  for (size_t len : {size_t{34}, size_t{24 + kAudioBlockSize + 1}}) {
    SCOPED_TRACE(len);
    CSongEvent back;
    EXPECT_FALSE(Reload(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<long>(len)), back));
  }
}

}  // namespace

// An audio record shorter than an audio block (as a damaged file may hold) is stored as long
// as its size says, so the records after it still read.
TEST(SongEvent, ShortAudioRecordIsStoredAsLongAsItsSize) {
  for (DWORD size : {DWORD(4), DWORD(10), DWORD(23)}) {
    SCOPED_TRACE(size);
    std::vector<BYTE> bytes;
    auto put32 = [&](DWORD v) {
      for (int i = 0; i < 4; ++i) bytes.push_back(BYTE(v >> (8 * i)));
    };
    put32(0);
    put32(EVK_AUDIO);
    put32(0);
    put32(0);
    put32(0);
    put32(size);
    for (DWORD i = 0; i < size; ++i) bytes.push_back(i < 8 ? 0 : BYTE(i));
    bytes.push_back(1);  // the path, an archive string
    bytes.push_back('a');
    put32(0xFFFFFFFF);
    bytes.insert(bytes.end(), 5, 0);
    put32(0);
    put32(0);
    put32(0);
    CSongEvent ev;
    ASSERT_TRUE(Reload(bytes, ev));
    std::vector<BYTE> want = bytes;
    if (size < 8) want.erase(want.begin() + 24 + size + 1);  // no path word: the path is empty
    want[24 + size] = BYTE(size < 8 ? 0 : 1);
    EXPECT_EQ(Stored(ev), want);
  }
}
