// The bridge following an outside clock: MIDI clock and time code sent into a loopback input.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/midi/MidiBridge.h"
#include "platform/media/midi/MidiDevices.h"

namespace {

using namespace media;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A bridge as the engine core opens it; loopback 1 carries the bridge's output (notes are
// recorded), loopback 2 carries the outside clock into the sync input.
class SyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& devices = MidiDevices::Instance();
    h = bridge.OpenClient();
    q1 = bridge.OpenOutputSide(h, 128, 4096, 4, 40);
    q2 = bridge.OpenInputSide(h, 512, 4096, 8);
    ASSERT_NE(q1, 0u);
    ASSERT_NE(q2, 0u);
    noteOut = devices.FirstLoopback();
    clockOut = noteOut + 1;
    syncIn = devices.InputCount() - kLoopbackDevices + 1;
    ASSERT_EQ(bridge.OpenOutputPort(q1, noteOut, 0), 1);
    ASSERT_EQ(bridge.OpenOutputPort(q1, clockOut, 0), 1);
    ASSERT_EQ(bridge.OpenInputPort(q2, syncIn, 128), 1);
    ASSERT_EQ(bridge.SetSyncInput(q2, syncIn), 1);
    devices.SetLoopbackObserver([this](const MidiInput& in) {
      std::lock_guard<std::mutex> lock(mutex);
      if (in.device == noteOut && (in.bytes[0] & 0xF0) == 0x90) notes.push_back(in.bytes[1]);
    });
  }
  void TearDown() override { MidiDevices::Instance().SetLoopbackObserver(nullptr); }

  void Outside(std::vector<uint8_t> bytes) {
    MidiDevices::Instance().Send(clockOut, bytes.data(), static_cast<int>(bytes.size()));
  }
  int32_t Tick() {
    BridgePosition p{};
    EXPECT_EQ(bridge.GetPosition(h, &p, 0), 1);
    return p.tick;
  }
  bool Running() {
    int32_t state = 0;
    bridge.GetTransportState(h, &state);
    return state == ENGINE_STATE_RUNNING;
  }
  // Takes every waiting input record, keeping the engine's own and the real-time ones.
  std::vector<MidiEventRecord> Drain() {
    std::vector<MidiEventRecord> kept;
    MidiEventRecord r{};
    while (bridge.PeekInput(q2, &r)) {
      if (r.status != 0xF1 && r.status != 0xF8) kept.push_back(r);
      bridge.RemoveInput(q2);
    }
    return kept;
  }
  std::vector<uint8_t> Notes() {
    std::lock_guard<std::mutex> lock(mutex);
    return notes;
  }
  void QueueNote(int delta, uint8_t note) {
    MidiEventRecord r{};
    r.deltaTicks = delta;
    r.device = noteOut;
    r.source = 1;
    r.status = 0x90;
    r.data1 = note;
    r.data2 = 100;
    ASSERT_EQ(bridge.QueueShort(q1, &r), 1);
  }
  // One quarter-frame sequence (eight pieces) for a time code, `gapMs` apart.
  void Sequence(int hh, int mm, int ss, int ff, int rate, int gapMs = 1) {
    const int v[8] = {ff & 15, ff >> 4, ss & 15, ss >> 4, mm & 15, mm >> 4, hh & 15, (hh >> 4) | rate << 1};
    for (int piece = 0; piece < 8; ++piece) {
      Outside({0xF1, static_cast<uint8_t>(piece << 4 | v[piece])});
      if (gapMs) Sleep(gapMs);
    }
  }

  MidiBridge bridge;
  uint32_t h = 0, q1 = 0, q2 = 0;
  int noteOut = 0, clockOut = 0, syncIn = 0;
  std::mutex mutex;
  std::vector<uint8_t> notes;
};

constexpr int kPerClock = 960 / 24;

TEST_F(SyncTest, MidiClockAdvancesOneClockAtATimeAndHoldsWhenItStops) {
  ASSERT_EQ(bridge.SetSyncMode(h, 2), 1);
  QueueNote(12 * kPerClock, 60);  // half a quarter: the twelfth clock
  ASSERT_EQ(bridge.TransportCommand(h, 4, 0), 1);
  ASSERT_EQ(bridge.TransportCommand(h, 3, 0), 1);
  EXPECT_TRUE(Running());
  Sleep(30);
  EXPECT_EQ(Tick(), 0);  // no clock yet: MIDI time waits

  for (int i = 0; i < 11; ++i) {  // clock k falls on tick k * 40; the eleventh allows up to 440
    Outside({0xF8});
    Sleep(5);
  }
  Sleep(60);
  EXPECT_LE(Tick(), 11 * kPerClock);
  EXPECT_GE(Tick(), 10 * kPerClock);
  EXPECT_TRUE(Notes().empty()) << "the note is due only once the clock has got there";
  Outside({0xF8});
  for (int i = 0; i < 300 && Notes().empty(); ++i) Sleep(1);
  EXPECT_EQ(Notes(), std::vector<uint8_t>{60});

  // The clock's spacing (at least 5 ms) gives the tempo: 24 clocks per quarter.
  int tempo = bridge.GetTempo(h);
  EXPECT_GE(tempo, 5000 * 24);
  EXPECT_LT(tempo, 1000000);

  // A MIDI stop holds MIDI time; later clocks do not move it.
  Outside({0xFC});
  const int32_t held = Tick();
  for (int i = 0; i < 10; ++i) Outside({0xF8});
  Sleep(30);
  EXPECT_EQ(Tick(), held);
  ASSERT_EQ(bridge.TransportCommand(h, 0, 0), 1);
  EXPECT_FALSE(Running());
}

TEST_F(SyncTest, SongPositionPointerSetsTheStartAndStampsContinue) {
  ASSERT_EQ(bridge.SetSyncMode(h, 2), 1);
  Outside({0xF2, 16, 1});  // 16 + 128 sixteenths
  EXPECT_EQ(Tick(), 144 * 240);
  Outside({0xFB});
  auto records = Drain();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].status, 0xFB);
  EXPECT_EQ(records[1].position, 144 * 240);

  // A run started there counts clocks from that position.
  ASSERT_EQ(bridge.TransportCommand(h, 7, 0), 1);
  EXPECT_FALSE(Running()) << "continue only prepares: the start follows";
  ASSERT_EQ(bridge.TransportCommand(h, 3, 0), 1);
  for (int i = 0; i < 3; ++i) Outside({0xF8});
  EXPECT_GE(Tick(), 144 * 240 + 2 * kPerClock);
  EXPECT_LE(Tick(), 144 * 240 + 3 * kPerClock);
  ASSERT_EQ(bridge.TransportCommand(h, 0, 0), 1);

  Outside({0xFA});  // start: from the top
  EXPECT_EQ(Tick(), 0);
}

TEST_F(SyncTest, SyncMessagesFromOtherDevicesOrModesAreIgnored) {
  struct Case {
    int mode;
    bool otherInput;
  } cases[] = {{0, false}, {1, false}, {2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(bridge.SetSyncMode(h, c.mode), 1);
    ASSERT_EQ(bridge.SetSyncInput(q2, c.otherInput ? syncIn - 1 : syncIn), 1);
    Outside({0xF2, 8, 0});
    EXPECT_EQ(Tick(), 0);
    Drain();
  }
}

TEST_F(SyncTest, ARunOfOurOwnKeepsItsTempoWhileClockArrives) {
  ASSERT_EQ(bridge.SetSyncMode(h, 2), 1);
  ASSERT_EQ(bridge.SetTempo(h, 400000), 1);
  ASSERT_EQ(bridge.TransportCommand(h, 1, MidiBridge::Milliseconds()), 1);
  for (int i = 0; i < 4; ++i) {
    Outside({0xF8});
    Sleep(2);
  }
  EXPECT_EQ(bridge.GetTempo(h), 400000);
  ASSERT_EQ(bridge.TransportCommand(h, 0, 0), 1);
  for (int i = 0; i < 4; ++i) {
    Outside({0xF8});
    Sleep(2);
  }
  EXPECT_NE(bridge.GetTempo(h), 400000) << "stopped, the clock gives the tempo";
}

TEST_F(SyncTest, TimeCodeLocksOnACompleteSequence) {
  struct Case {
    int hh, mm, ss, ff, rate;
  } cases[] = {{1, 0, 0, 0, 1}, {10, 20, 30, 15, 3}, {23, 59, 59, 22, 0}, {0, 5, 7, 28, 2}};
  ASSERT_EQ(bridge.SetSyncMode(h, 1), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hh * 100 + c.mm);
    ASSERT_EQ(bridge.TransportCommand(h, 1, MidiBridge::Milliseconds()), 1);
    EXPECT_FALSE(Running()) << "waiting for time code is not a run";
    // A sequence joined half-way, then one with a missing piece, do not lock.
    for (int piece = 4; piece < 8; ++piece) Outside({0xF1, static_cast<uint8_t>(piece << 4)});
    for (int piece = 0; piece < 8; ++piece)
      if (piece != 3) Outside({0xF1, static_cast<uint8_t>(piece << 4)});
    EXPECT_TRUE(Drain().empty());

    Sequence(c.hh, c.mm, c.ss, c.ff, c.rate, 0);
    auto records = Drain();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].status, kTimeCodeLocked);
    EXPECT_EQ(records[0].device, syncIn);
    EXPECT_EQ(static_cast<uint32_t>(records[0].length),
              static_cast<uint32_t>(c.ff | c.ss << 8 | c.mm << 16 | (c.hh | c.rate << 5) << 24));
    Sequence(c.hh, c.mm, c.ss, c.ff + 2, c.rate, 0);
    EXPECT_TRUE(Drain().empty()) << "one locked record per wait";
    ASSERT_EQ(bridge.TransportCommand(h, 0, 0), 1);
  }
}

TEST_F(SyncTest, TimeCodeRunFollowsTheTimeCodeAndReportsItsLoss) {
  ASSERT_EQ(bridge.SetSyncMode(h, 1), 1);
  QueueNote(1920, 61);   // one second of time code at 120 per minute
  QueueNote(7680, 62);   // five seconds: never reached
  ASSERT_EQ(bridge.TransportCommand(h, 1, MidiBridge::Milliseconds()), 1);
  Sequence(1, 0, 0, 0, 1);
  ASSERT_EQ(Drain().size(), 1u);
  ASSERT_EQ(bridge.TransportCommand(h, 4, 0), 1);
  ASSERT_EQ(bridge.TransportCommand(h, 3, 0), 1);
  EXPECT_TRUE(Running());

  // Two seconds of 25-frame time code sent as fast as it goes: MIDI time follows the code, not
  // the wall clock.
  for (int ff = 2; ff < 50; ff += 2) {
    Sequence(1, 0, ff / 25, ff % 25, 1, 0);
    Drain();
  }
  // MIDI time is the time code since the lock: 48 frames and 7 quarters = 1.99 s,
  // interpolated no further than two quarter frames on.
  const int32_t tick = Tick();
  EXPECT_GE(tick, 1990 * 1920 / 1000);
  EXPECT_LE(tick, 2010 * 1920 / 1000 + 1);
  for (int i = 0; i < 300 && Notes().empty(); ++i) Sleep(1);
  EXPECT_EQ(Notes(), std::vector<uint8_t>{61});

  ASSERT_EQ(bridge.ServiceInput(q2), 1);
  EXPECT_TRUE(Drain().empty()) << "time code that just arrived is not lost";
  std::vector<MidiEventRecord> records;
  for (int i = 0; i < 50 && records.empty(); ++i) {
    Sleep(10);
    ASSERT_EQ(bridge.ServiceInput(q2), 1);
    records = Drain();
  }
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].status, kTimeCodeStopped);
  EXPECT_LE(Tick(), 2010 * 1920 / 1000 + 1) << "MIDI time holds without time code";
  Sleep(30);
  ASSERT_EQ(bridge.ServiceInput(q2), 1);
  EXPECT_TRUE(Drain().empty()) << "the loss is reported once";
  EXPECT_EQ(Notes(), std::vector<uint8_t>{61});
  ASSERT_EQ(bridge.TransportCommand(h, 6, 0), 1);
  EXPECT_FALSE(Running());
}

TEST_F(SyncTest, LossIsReportedOnlyWhenSomethingWaitedOnTheTimeCode) {
  ASSERT_EQ(bridge.SetSyncMode(h, 1), 1);
  Sequence(0, 0, 1, 0, 1, 0);
  Sleep(kTimeCodeLossMs + 50);
  ASSERT_EQ(bridge.ServiceInput(q2), 1);
  EXPECT_TRUE(Drain().empty());
}

}  // namespace
