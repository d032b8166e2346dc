// The record feed: input records queued for the MIDI recorder and handed over one per deferred
// message, system exclusive pieces joined, plug-in events by kind.
#include "main/transport/tests/TransportFixture.h"

#include "main/transport/tests/KeepingRecorder.h"
#include "main/host/PluginTable.h"
#include "main/transport/FrameLink.h"

namespace transporttest {
namespace {

class RecordFeed : public TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    Attach();
    doc.SetRecorder(&recorder);
  }
  void TearDown() override {
    doc.SetRecorder(nullptr);
    TransportTest::TearDown();
  }
  int Input(int status, std::vector<BYTE> data = {}, DWORD device = 3, int tick = 480, BYTE d1 = 0, BYTE d2 = 0) {
    MidiEventRecord r{};
    r.position = tick;
    r.device = device;
    r.status = static_cast<DWORD>(status);
    r.data1 = d1;
    r.data2 = d2;
    r.length = static_cast<INT>(data.size());
    r.data = data.empty() ? nullptr : data.data();
    return doc.RecordInputEvent(&r);
  }
  // Serves the deferred calls as the main frame does; the number of code-0 messages.
  int Serve() {
    int n = 0;
    for (const Posted& p : window.Take()) {
      if (p.message != WM_DOC_DEFERRED) continue;
      n += p.wParam == 0;
      UINT warning = 0;
      zep::transport::HandleFrameMessage(&doc, p.message, p.wParam, p.lParam, &warning);
    }
    return n;
  }
  KeepingRecorder recorder;
};

TEST_F(RecordFeed, KindsOfTheInputStatus) {
  struct Case {
    BYTE status;
    DWORD kind;
  } cases[] = {{0x80, 32}, {0x93, 64}, {0xA1, 128}, {0xB0, 256}, {0xC5, 512}, {0xDF, 1024}, {0xE2, 2048},
               {0xF0, 0x10000}, {0xF7, 0x20000}, {0xF8, 1}, {0xF1, 1}, {0xFF, 1}};
  for (const Case& c : cases) EXPECT_EQ(zep::transport::RecordKindOfStatus(c.status), c.kind) << int(c.status);
  // Channel kinds keep channel, bytes, device and time; what is not recorded is refused.
  ASSERT_EQ(Input(0x93, {}, 3, 960, 60, 100), 1);
  EXPECT_EQ(Input(0xF8), 0);
  EXPECT_EQ(Serve(), 1);
  ASSERT_EQ(recorder.input.size(), 1u);
  EXPECT_EQ(recorder.input[0].kind, 64u);
  EXPECT_EQ(recorder.input[0].channel, 3u);
  EXPECT_EQ(recorder.input[0].port, 3u);
  EXPECT_EQ(recorder.input[0].time, 960);
  EXPECT_EQ(recorder.input[0].bytes, (std::vector<BYTE>{60, 100}));
  EXPECT_EQ(doc.RecordInputEvent(nullptr), 0);
}

TEST_F(RecordFeed, ExclusivePiecesAreJoinedAndQueuedOnce) {
  EXPECT_EQ(Input(0xF0, {0xF0, 0x43, 0x10}), 1);
  EXPECT_EQ(Input(0xF7, {0x4C, 0x00}), 1);
  EXPECT_EQ(Serve(), 0);  // nothing yet
  EXPECT_EQ(Input(0xF7, {0x7E, 0xF7}), 1);
  EXPECT_EQ(Serve(), 1);
  ASSERT_EQ(recorder.input.size(), 1u);
  EXPECT_EQ(recorder.input[0].kind, 0x10000u);
  EXPECT_EQ(recorder.input[0].bytes, (std::vector<BYTE>{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x7E, 0xF7}));
  // A continuation of a device with nothing parked, and empty pieces, are refused.
  EXPECT_EQ(Input(0xF7, {0x01, 0xF7}, 9), 0);
  EXPECT_EQ(Input(0xF0, {}), 0);
  EXPECT_EQ(Serve(), 0);
  // Pieces of two devices do not mix.
  EXPECT_EQ(Input(0xF0, {0xF0, 1}, 1), 1);
  EXPECT_EQ(Input(0xF0, {0xF0, 2}, 2), 1);
  EXPECT_EQ(Input(0xF7, {0xF7}, 2), 1);
  EXPECT_EQ(Input(0xF7, {0xF7}, 1), 1);
  EXPECT_EQ(Serve(), 2);
  ASSERT_EQ(recorder.input.size(), 3u);
  EXPECT_EQ(recorder.input[1].bytes, (std::vector<BYTE>{0xF0, 2, 0xF7}));
  EXPECT_EQ(recorder.input[2].bytes, (std::vector<BYTE>{0xF0, 1, 0xF7}));
}

TEST_F(RecordFeed, WithoutARecorderNothingIsQueued) {
  doc.SetRecorder(nullptr);
  EXPECT_EQ(Input(0x90, {}, 3, 0, 60, 100), 1);
  EXPECT_EQ(doc.PendingRecordInput(), 0u);
  doc.SetRecorder(&recorder);
}

TEST_F(RecordFeed, PluginEventsByKind) {
  struct Case {
    DWORD kind;
    int result;
  } cases[] = {{2, 1}, {64, 1}, {2048, 1}, {0x10000, 1}, {0x100000, 1}, {0x20000, 0}, {1, 0}, {0x200000, 0}};
  BYTE data[3] = {0xF0, 0x01, 0xF7};
  for (const Case& c : cases) {
    tagMPEVENT e{};
    e.kind = c.kind;
    if (c.kind >= 0x10000) {
      e.data = data;
      e.length = 3;
      e.channel = 5;
    }
    EXPECT_EQ(doc.RecordInjectedEvent(&e), c.result) << c.kind;
  }
  Serve();
  ASSERT_EQ(recorder.plugin.size(), 5u);
  EXPECT_EQ(recorder.plugin[3].bytes, (std::vector<BYTE>{0xF0, 0x01, 0xF7}));  // a copy of its own
  EXPECT_EQ(recorder.plugin[3].channel, 0u);
}

// A plug-in that hands its site an event to record (bit 1 of what) reaches the recorder's port
// operation, stamped with the song position; played at once as well with bit 0; nothing is queued
// without it, without a recording or without an engine.
TEST_F(RecordFeed, ASitesEventForTheRecordingReachesTheRecorderAtTheSongPosition) {
  CPluginTable instance;
  instance.SetManager(doc.GetMasterPluginManager());
  IMPClientSite* site = instance.Site();
  engine.SetPlayTick(1234);
  const struct {
    const char* what;
    DWORD bits;
    bool recording;
    bool engineOn;
    size_t recorded;
  } cases[] = {
      {"record", 2, true, true, 1},      {"play and record", 3, true, true, 1},
      {"play only", 1, true, true, 0},   {"nothing records", 2, false, true, 0},
      {"no engine", 2, true, false, 0},
  };
  for (const auto& c : cases) {
    recorder.plugin.clear();
    doc.SetRecorder(c.recording ? &recorder : nullptr);
    if (!c.engineOn) doc.SetEngine(nullptr);
    tagMPEVENT e{};
    e.kind = 256;
    e.port = 1;
    e.channel = 2;
    e.time = 5;
    e.bytes[0] = 7;
    e.bytes[1] = 99;
    EXPECT_EQ(site->Request(&e, c.bits), S_OK) << c.what;
    doc.SetRecorder(&recorder);
    Serve();
    ASSERT_EQ(recorder.plugin.size(), c.recorded) << c.what;
    if (c.recorded) {
      EXPECT_EQ(recorder.plugin[0].time, 1234) << c.what;
      EXPECT_EQ(recorder.plugin[0].kind, 256u) << c.what;
      EXPECT_EQ(recorder.plugin[0].channel, 2u) << c.what;
      EXPECT_EQ(recorder.plugin[0].bytes, (std::vector<BYTE>{7, 99})) << c.what;
    }
    if (!c.engineOn) Attach();
  }
}

// Keys played into a recording the song started itself land in one "Record" step: undone, the
// take is gone and the song is as it was; redone, the notes come back.
TEST_F(RecordFeed, UndoingATakeTheSongStartedRemovesIt) {
  doc.SetRecorder(nullptr);
  SongOf({Conductor(), Track(0, {Block(0, kBar, {Note(0, 0, 40, 90, 480)})})});
  const POSITION track = doc.Tracks().FindIndex(1);
  doc.SetCurrentTrack(track);
  auto notes = [&] {
    std::vector<std::pair<int, int>> out;  // absolute tick, key
    CTrack* t = SongList<CTrack>::GetAt(track);
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      const CBlock* b = SongList<CBlock>::GetNext(bp);
      for (POSITION ep = b->Events().GetHeadPosition(); ep;) {
        const CSongEvent* e = SongList<CSongEvent>::GetNext(ep);
        if (e->m_data.kind == EVK_NOTE) out.emplace_back(b->m_data.start + e->m_data.time, e->m_data.bytes[0]);
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto before = notes();
  ASSERT_EQ(doc.StartRecording(), 1);
  for (const auto& [tick, status, velocity] : {std::tuple{960, 0x90, 100}, {1200, 0x80, 0}, {4800, 0x90, 80}, {5000, 0x80, 0}})
    ASSERT_EQ(Input(status, {}, 0, tick, 62, static_cast<BYTE>(velocity)), 1);
  Serve();
  ASSERT_EQ(doc.StopRecording(), 1);
  const auto recorded = notes();
  EXPECT_EQ(recorded, (std::vector<std::pair<int, int>>{{0, 40}, {960, 62}, {4800, 62}}));
  std::string name;
  ASSERT_TRUE(doc.GetUndoName(&name));
  EXPECT_EQ(name, "Record");
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(notes(), before);
  EXPECT_EQ(SongList<CTrack>::GetAt(track)->Blocks().GetCount(), 1);
  ASSERT_TRUE(doc.Redo());
  EXPECT_EQ(notes(), recorded);
  doc.SetRecorder(&recorder);
}

}  // namespace
}  // namespace transporttest
