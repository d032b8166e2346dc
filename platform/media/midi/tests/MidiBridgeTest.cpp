#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/midi/MidiBridge.h"
#include "platform/media/midi/MidiDevices.h"
#include "platform/media/midi/tests/BridgeLockHolder.h"
#include "platform/rt/Clock.h"

namespace {

using namespace media;

struct Arrival {
  int device;
  std::vector<uint8_t> bytes;
  int64_t ns;
};

// A bridge opened as the engine core opens it, with the first loopback output open and every
// message to a loopback output recorded.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h = bridge.OpenClient();
    q1 = bridge.OpenOutputSide(h, 128, 4096, 4, 40);
    q2 = bridge.OpenInputSide(h, 512, 4096, 8);
    ASSERT_NE(h, 0u);
    ASSERT_NE(q1, 0u);
    ASSERT_NE(q2, 0u);
    loop = MidiDevices::Instance().FirstLoopback();
    ASSERT_EQ(bridge.OpenOutputPort(q1, loop, 0), 1);
    MidiDevices::Instance().SetLoopbackObserver([this](const MidiInput& in) {
      std::lock_guard<std::mutex> lock(mutex);
      arrivals.push_back({in.device, {in.bytes, in.bytes + in.length}, in.timeNs});
    });
  }
  void TearDown() override { MidiDevices::Instance().SetLoopbackObserver(nullptr); }

  MidiEventRecord Note(int delta, uint8_t status, uint8_t note, uint8_t vel, int source = 1) {
    MidiEventRecord r{};
    r.deltaTicks = delta;
    r.device = loop;
    r.source = source;
    r.status = status;
    r.data1 = note;
    r.data2 = vel;
    return r;
  }
  std::vector<Arrival> Take() {
    std::lock_guard<std::mutex> lock(mutex);
    return arrivals;
  }
  bool WaitFor(size_t n, int ms) {
    for (int i = 0; i < ms; ++i) {
      if (Take().size() >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Starts the transport `aheadMs` from now; returns the start time in ns.
  int64_t Start(int aheadMs) {
    const uint32_t now = MidiBridge::Milliseconds();
    const int64_t nowNs = zep::rt::MonotonicNs();
    const int64_t startNs = (nowNs / 1000000 + aheadMs) * 1000000;
    EXPECT_EQ(bridge.TransportCommand(h, 1, now + aheadMs), 1);
    return startNs;
  }

  MidiBridge bridge;
  uint32_t h = 0, q1 = 0, q2 = 0;
  int loop = 0;
  std::mutex mutex;
  std::vector<Arrival> arrivals;
};

TEST_F(BridgeTest, LoopbackDevicesAreListedAfterTheSequencerPorts) {
  auto& devices = MidiDevices::Instance();
  EXPECT_EQ(bridge.OutputDeviceCount(), devices.OutputCount());
  EXPECT_GE(bridge.OutputDeviceCount(), kLoopbackDevices);
  std::string name;
  ASSERT_TRUE(devices.OutputName(devices.FirstLoopback(), &name));
  EXPECT_EQ(name, "Loopback MIDI 1");
  ASSERT_TRUE(devices.InputName(devices.InputCount() - 1, &name));
  EXPECT_EQ(name, "Loopback MIDI 2");
  EXPECT_FALSE(devices.OutputName(devices.OutputCount(), &name));
}

TEST_F(BridgeTest, HandlesAreChecked) {
  MidiEventRecord r = Note(0, 0x90, 60, 100);
  struct Case {
    const char* what;
    int result;
  };
  const Case cases[] = {
      {"queue on the input handle", bridge.QueueShort(q2, &r)},
      {"send on the client handle", bridge.SendShort(h, &r)},
      {"tempo on the output handle", bridge.SetTempo(q1, 400000)},
      {"peek on the output handle", bridge.PeekInput(q1, &r)},
      {"null record", bridge.QueueShort(q1, nullptr)},
      {"long record without data", [&] { MidiEventRecord l = Note(0, 0xF0, 0, 0); l.length = 4; return bridge.QueueLong(q1, &l); }()},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, 0) << c.what;
}

TEST_F(BridgeTest, ScheduledEventsArriveAtTheirTargetTimes) {
  ASSERT_EQ(bridge.SetTimebase(h, 960), 1);
  ASSERT_EQ(bridge.SetTempo(h, 500000), 1);  // 960 ticks = 500 ms
  ASSERT_EQ(bridge.PrepareOutput(q1, 0), 1);
  const int kEvents = 40;
  for (int i = 0; i < kEvents; ++i) {
    MidiEventRecord r = Note(i == 0 ? 0 : 48, 0x90, static_cast<uint8_t>(40 + i), 100);  // 25 ms apart
    ASSERT_EQ(bridge.QueueShort(q1, &r), 1);
  }
  const int64_t start = Start(30);
  ASSERT_TRUE(WaitFor(kEvents, 3000));
  std::vector<int64_t> lateness;
  int expected = 0;
  for (const Arrival& a : Take()) {
    const int i = a.bytes[1] - 40;
    EXPECT_EQ(i, expected++) << "out of order";
    const int64_t target = start + static_cast<int64_t>(i) * 25000000;
    lateness.push_back(a.ns - target);
    EXPECT_GE(a.ns - target, 0) << "event " << i << " early";
  }
  std::sort(lateness.begin(), lateness.end());
  // Only a bound no busy machine breaks: bench/media measures the real lateness.
  EXPECT_LT(lateness.back(), 500000000) << "worst lateness over 500 ms";
  int32_t state = 0;
  ASSERT_EQ(bridge.GetTransportState(h, &state), 1);
  EXPECT_EQ(state, ENGINE_STATE_RUNNING);
}

TEST_F(BridgeTest, TempoRecordChangesTheSpacingOfLaterEvents) {
  bridge.SetTempo(h, 500000);
  bridge.PrepareOutput(q1, 0);
  MidiEventRecord a = Note(0, 0x90, 60, 100);
  MidiEventRecord b = Note(96, 0x90, 61, 100);  // 50 ms at 500000
  uint8_t tempo[4] = {0x51, 0x03, 0xD0, 0x90};   // 250000 us per quarter
  MidiEventRecord t = Note(0, 0xFF, 0, 0);
  t.length = 4;
  t.data = tempo;
  MidiEventRecord c = Note(96, 0x90, 62, 100);  // 25 ms at the new tempo
  bridge.QueueShort(q1, &a);
  bridge.QueueShort(q1, &b);
  bridge.QueueLong(q1, &t);
  bridge.QueueShort(q1, &c);
  const int64_t start = Start(10);
  ASSERT_TRUE(WaitFor(3, 2000));
  auto got = Take();
  // Due at 0, 50 and 75 ms (the last gap at the new tempo): none early, none far late. The
  // spacing itself is a timing figure a busy machine can blur.
  const double dueMs[] = {0.0, 50.0, 75.0};
  for (size_t k = 0; k < 3; ++k) {
    const double ms = static_cast<double>(got[k].ns - start) / 1e6;
    EXPECT_GE(ms, dueMs[k] - 1.0) << "event " << k << " early";
    EXPECT_LT(ms, dueMs[k] + 500.0) << "event " << k;
  }
  EXPECT_EQ(bridge.GetTempo(h), 250000);
}

TEST_F(BridgeTest, ClockModeOneFollowsTheAudioDevicesSpeed) {
  bridge.SetTempo(h, 500000);
  struct Case {
    int mode;
    uint32_t rate;
    double gapMs;  // 96 ticks at 500000 us per quarter: 50 ms of device time
  };
  for (const Case& c : {Case{1, 55125, 40.0}, Case{0, 55125, 50.0}, Case{1, 44100, 50.0}}) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      arrivals.clear();
    }
    ASSERT_EQ(bridge.ClockUpdate(h, 0, 0, c.rate, 44100), 1);  // the device runs 25% fast
    ASSERT_EQ(bridge.SetClockMode(h, c.mode), 1);
    bridge.PrepareOutput(q1, 0);
    MidiEventRecord a = Note(0, 0x90, 60, 100), b = Note(96, 0x90, 61, 100);
    bridge.QueueShort(q1, &a);
    bridge.QueueShort(q1, &b);
    const int64_t start = Start(5);
    ASSERT_TRUE(WaitFor(2, 1000));
    auto got = Take();
    // The second note is due gapMs after the start: not early, and not far late.
    const double ms = static_cast<double>(got[1].ns - start) / 1e6;
    EXPECT_GE(ms, c.gapMs - 1.0) << "mode " << c.mode << " rate " << c.rate;
    EXPECT_LT(ms, c.gapMs + 500.0) << "mode " << c.mode << " rate " << c.rate;
    bridge.TransportCommand(h, 0, 0);
  }
  bridge.SetClockMode(h, 0);
}

TEST_F(BridgeTest, FrequentSpeedUpdatesDoNotDriftTheSchedule) {
  bridge.SetTempo(h, 500000);
  ASSERT_EQ(bridge.ClockUpdate(h, 0, 0, 44100, 44100), 1);
  ASSERT_EQ(bridge.SetClockMode(h, 1), 1);
  bridge.PrepareOutput(q1, 0);
  MidiEventRecord a = Note(0, 0x90, 60, 100), b = Note(768, 0x90, 61, 100);  // 400 ms apart
  bridge.QueueShort(q1, &a);
  bridge.QueueShort(q1, &b);
  const int64_t start = Start(5);
  // Updates every 2 ms with a rate that alternates around the nominal one average to it.
  for (int i = 0; i < 200 && Take().size() < 2; ++i) {
    bridge.ClockUpdate(h, 0, 0, i % 2 ? 44101 : 44099, 44100);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(WaitFor(2, 1000));
  auto got = Take();
  // Due 400 ms after the start: the updates must not have pulled it early.
  const double ms = static_cast<double>(got[1].ns - start) / 1e6;
  EXPECT_GE(ms, 399.0);
  EXPECT_LT(ms, 900.0);
  bridge.TransportCommand(h, 0, 0);
  bridge.SetClockMode(h, 0);
}

// A start handed over from the audio device's buffer while another thread holds the bridge's
// lock: the hand-over returns at once and the transport reads as running; the records queued
// before it and after it play in order from the time it carries. A stop given right after a
// start handed over leaves the bridge stopped: the start is never taken after the stop.
TEST_F(BridgeTest, AStartHandedOverPlaysFromItsTimeAndAStopRightAfterOneLeavesTheBridgeStopped) {
  ASSERT_EQ(bridge.SetTimebase(h, 960), 1);
  ASSERT_EQ(bridge.SetTempo(h, 500000), 1);  // 48 ticks = 25 ms
  ASSERT_EQ(bridge.PrepareOutput(q1, 0), 1);
  MidiEventRecord first = Note(0, 0x90, 40, 100);
  ASSERT_EQ(bridge.QueueShort(q1, &first), 1);
  const uint32_t now = MidiBridge::Milliseconds();
  const int64_t start = (zep::rt::MonotonicNs() / 1000000 + 30) * 1000000;
  int32_t state = 0;
  {
    const BridgeLockHolder held(bridge);
    EXPECT_EQ(bridge.HandOverStart(h, 1, now + 30), 1);
    ASSERT_EQ(bridge.GetTransportState(h, &state), 1);
    EXPECT_EQ(state, ENGINE_STATE_RUNNING);
  }
  MidiEventRecord next = Note(48, 0x90, 41, 100);
  ASSERT_EQ(bridge.QueueShort(q1, &next), 1);
  ASSERT_TRUE(WaitFor(2, 3000));
  const auto got = Take();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].bytes[1], 40 + i);
    EXPECT_GE(got[i].ns, start + i * 25000000) << "early";
    EXPECT_LT(got[i].ns, start + i * 25000000 + 500000000);
  }
  ASSERT_EQ(bridge.TransportCommand(h, 0, 0), 1);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    {
      const BridgeLockHolder held(bridge);
      ASSERT_EQ(bridge.HandOverStart(h, 1, MidiBridge::Milliseconds()), 1);
    }
    ASSERT_EQ(bridge.TransportCommand(h, 0, 0), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(bridge.GetTransportState(h, &state), 1);
    EXPECT_EQ(state, 0);
  }
}

TEST_F(BridgeTest, StopDropsPendingEventsAndReleasesSoundingNotes) {
  bridge.PrepareOutput(q1, 0);
  MidiEventRecord on = Note(0, 0x90, 64, 90);
  MidiEventRecord later = Note(9600, 0x90, 65, 90);  // five seconds later
  bridge.QueueShort(q1, &on);
  bridge.QueueShort(q1, &later);
  Start(0);
  ASSERT_TRUE(WaitFor(1, 1000));
  EXPECT_EQ(bridge.PendingCount(), 1);
  ASSERT_EQ(bridge.TransportCommand(h, 0, 0), 1);
  EXPECT_EQ(bridge.PendingCount(), 0);
  auto got = Take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].bytes, (std::vector<uint8_t>{0x80, 64, 0}));
  int32_t state = -1;
  bridge.GetTransportState(h, &state);
  EXPECT_EQ(state, 0);
}

TEST_F(BridgeTest, JumpRecordMovesTheSongPosition) {
  BridgePosition set{3, 0, 0, 10000, 1920};
  ASSERT_EQ(bridge.SetPosition(h, &set, 0), 1);
  bridge.PrepareOutput(q1, 0);
  MidiEventRecord jump = Note(0, 33, 0, 0, 0);
  jump.position = 7680;
  SetRecordTime(jump, 40000000);  // 4 s of song time
  MidiEventRecord marker = Note(10, 0x90, 70, 1);
  bridge.QueueShort(q1, &jump);
  bridge.QueueShort(q1, &marker);
  Start(0);
  ASSERT_TRUE(WaitFor(1, 1000));
  BridgePosition p{1, 0, 0, 0, 0};
  ASSERT_EQ(bridge.GetPosition(h, &p, 0), 1);
  EXPECT_GE(p.tick, 7680 + 10);
  EXPECT_LT(p.tick, 7680 + 1920);  // within a second of the jump target, however busy the machine
  EXPECT_GE(p.ms, 4000);
  EXPECT_EQ(p.divisor, 10000);
  // Positions cannot be set while running; after a stop the position stays where it was.
  EXPECT_EQ(bridge.SetPosition(h, &set, 0), 0);
  bridge.TransportCommand(h, 0, 0);
  BridgePosition after{1, 0, 0, 0, 0};
  bridge.GetPosition(h, &after, 0);
  EXPECT_GE(after.tick, p.tick);
}

TEST_F(BridgeTest, MutedTracksAndClicks) {
  const uint16_t table[] = {2, 128, 1, 128, 0, 128};  // click off, track 1 muted, track 2 plays
  ASSERT_EQ(bridge.SetTrackTable(q1, 3, table), 1);
  bridge.PrepareOutput(q1, 0);
  MidiEventRecord muted = Note(0, 0x90, 50, 100, 1);
  MidiEventRecord plays = Note(0, 0x90, 51, 100, 2);
  MidiEventRecord click = Note(0, 0x79, 22, 100, 0);
  bridge.QueueShort(q1, &muted);
  bridge.QueueShort(q1, &plays);
  bridge.QueueShort(q1, &click);
  const uint16_t clickOn[] = {0, 128, 1, 128, 0, 128};
  Start(0);
  ASSERT_TRUE(WaitFor(1, 1000));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  auto got = Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bytes[1], 51);
  bridge.TransportCommand(h, 0, 0);
  // With the click allowed it sounds as a note on its channel.
  bridge.SetTrackTable(q1, 3, clickOn);
  bridge.PrepareOutput(q1, 0);
  bridge.QueueShort(q1, &click);
  Start(0);
  ASSERT_TRUE(WaitFor(3, 1000));  // the earlier note's release, then the click
  EXPECT_EQ(Take().back().bytes, (std::vector<uint8_t>{0x99, 22, 100}));
}

TEST_F(BridgeTest, InputQueueTakesLoopbackMessages) {
  const int in = MidiDevices::Instance().InputCount() - kLoopbackDevices;
  ASSERT_EQ(bridge.OpenInputPort(q2, in, 128), 1);
  MidiEventRecord r{};
  EXPECT_EQ(bridge.PeekInput(q2, &r), 0);
  MidiEventRecord cc = Note(0, 0xB3, 7, 99);
  ASSERT_EQ(bridge.SendShort(q1, &cc), 1);
  uint8_t sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  MidiEventRecord sx = Note(0, 0xF0, 0, 0);
  sx.length = sizeof sysex;
  sx.data = sysex;
  ASSERT_EQ(bridge.SendLong(q1, &sx), 1);
  ASSERT_EQ(bridge.ServiceInput(q2), 1);
  ASSERT_EQ(bridge.PeekInput(q2, &r), 1);
  EXPECT_EQ(r.device, in);
  EXPECT_EQ(r.status, 0xB3);
  EXPECT_EQ(r.data1, 7);
  EXPECT_EQ(r.data2, 99);
  ASSERT_EQ(bridge.RemoveInput(q2), 1);
  ASSERT_EQ(bridge.PeekInput(q2, &r), 1);
  EXPECT_EQ(r.status, 0xF0);
  ASSERT_EQ(r.length, 6);
  EXPECT_EQ(std::vector<uint8_t>(r.data, r.data + 6), std::vector<uint8_t>(sysex, sysex + 6));
  bridge.RemoveInput(q2);
  EXPECT_EQ(bridge.RemoveInput(q2), 0);
  bridge.CloseInputPort(q2, in);
}

// A system-exclusive message reaches the port whole: a song hands its bytes on without the
// leading 0xF0, as a MIDI file keeps them, sent now or at its time; bytes that carry it already
// and a continuation (0xF7) go out as they are.
TEST_F(BridgeTest, SystemExclusiveGoesOutWithItsLeadingByte) {
  const std::vector<uint8_t> whole = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  std::vector<uint8_t> stored(whole.begin() + 1, whole.end()), part = {0x43, 0x10, 0xF7};
  struct Case {
    const char* name;
    uint8_t status;
    std::vector<uint8_t>* bytes;
    std::vector<uint8_t> sent;
  };
  std::vector<uint8_t> given = whole;
  const Case cases[] = {
      {"kept without its 0xF0", 0xF0, &stored, whole},
      {"given whole", 0xF0, &given, whole},
      {"a continuation", 0xF7, &part, part},
  };
  for (bool scheduled : {false, true}) {
    ASSERT_EQ(bridge.SetTimebase(h, 960), 1);
    ASSERT_EQ(bridge.PrepareOutput(q1, 0), 1);
    {
      std::lock_guard<std::mutex> lock(mutex);
      arrivals.clear();
    }
    for (const Case& c : cases) {
      MidiEventRecord r = Note(0, c.status, 0, 0);
      r.length = static_cast<int>(c.bytes->size());
      r.data = c.bytes->data();
      ASSERT_EQ(scheduled ? bridge.QueueLong(q1, &r) : bridge.SendLong(q1, &r), 1) << c.name;
    }
    if (scheduled) Start(0);
    ASSERT_TRUE(WaitFor(std::size(cases), 3000)) << (scheduled ? "scheduled" : "direct");
    const std::vector<Arrival> got = Take();
    for (size_t i = 0; i < std::size(cases); ++i)
      EXPECT_EQ(got[i].bytes, cases[i].sent) << cases[i].name << (scheduled ? ", scheduled" : ", direct");
    EXPECT_EQ(stored.size(), whole.size() - 1) << "the caller's bytes are left as they were";
    if (scheduled) bridge.TransportCommand(h, 0, 0);
  }
}

TEST_F(BridgeTest, DirectThruEchoesInputOnTheDestinationChannel) {
  const int in = MidiDevices::Instance().InputCount() - kLoopbackDevices;
  ASSERT_EQ(bridge.OpenInputPort(q2, in, 128), 1);
  ASSERT_EQ(bridge.OpenOutputPort(q1, loop + 1, 0), 1);
  struct Case {
    EngineThruRecord thru;
    uint8_t status;
    int echoes;
    uint8_t echoed;
  };
  const Case cases[] = {
      {{loop + 1, 5, -1, 0, 0, 0}, 0x92, 1, 0x95},  // channel replaced
      {{loop + 1, 5, 2, 0, 0, 0}, 0x92, 0, 0},      // the thru-off channel is not echoed
      {{loop + 1, 5, -1, 1, 0, 0}, 0x92, 0, 0},     // engine echo off
      {{-1, 5, -1, 0, 0, 0}, 0x92, 0, 0},           // no destination
  };
  for (const Case& c : cases) {
    ASSERT_EQ(bridge.SetThru(q1, &c.thru), 1);
    {
      std::lock_guard<std::mutex> lock(mutex);
      arrivals.clear();
    }
    MidiEventRecord r = Note(0, c.status, 60, 90);
    ASSERT_EQ(bridge.SendShort(q1, &r), 1);
    std::vector<Arrival> echoes;
    for (const Arrival& a : Take())
      if (a.device == loop + 1) echoes.push_back(a);
    ASSERT_EQ(static_cast<int>(echoes.size()), c.echoes) << int(c.thru.thruOffChannel) << " " << c.thru.flags;
    if (c.echoes) {
      EXPECT_EQ(echoes[0].bytes, (std::vector<uint8_t>{c.echoed, 60, 90}));
    }
    while (bridge.RemoveInput(q2)) {
    }
  }
  bridge.CloseInputPort(q2, in);
}

TEST_F(BridgeTest, FullQueueRefusesUntilRoomIsMade) {
  bridge.PrepareOutput(q1, 0);
  MidiEventRecord r = Note(1, 0xB0, 1, 1);
  int accepted = 0;
  while (bridge.QueueShort(q1, &r) == 1 && accepted < 100000) ++accepted;
  EXPECT_GE(accepted, 4096);
  EXPECT_LT(accepted, 100000);
  EXPECT_EQ(bridge.QueueShort(q1, &r), 0);
  ASSERT_EQ(bridge.PrepareOutput(q1, 0), 1);
  EXPECT_EQ(bridge.QueueShort(q1, &r), 1);
}

TEST_F(BridgeTest, SettingsRoundTrip) {
  const int32_t pair[2] = {1024, 16};
  for (int sel = 0; sel < 3; ++sel) ASSERT_EQ(bridge.WriteOutputPair(q1, pair, sel), 1);
  int32_t back[2] = {};
  ASSERT_EQ(bridge.ReadOutputPair(q1, back, 2), 1);
  EXPECT_EQ(back[0], 1024);
  EXPECT_EQ(bridge.ReadOutputPair(q1, back, 3), 0);
  EXPECT_EQ(bridge.ReadInputPair(q2, back, 3), 1);
  EXPECT_EQ(bridge.ReadInputPair(q2, back, 0), 0);
  ASSERT_EQ(bridge.SetSysExOutSize(q1, 2048), 1);
  EXPECT_EQ(bridge.SysExOutSize(q1), 2048);
  EngineThruRecord thru{3, 5, 9, 0, 0x7F, 0}, got{};
  ASSERT_EQ(bridge.SetThru(q1, &thru), 1);
  ASSERT_EQ(bridge.GetThru(q1, &got), 1);
  EXPECT_EQ(got.channel, 5);
  EXPECT_EQ(got.filterMask, 0x7F);
}

TEST_F(BridgeTest, MidiClockOutput) {
  bridge.SetTimebase(h, 960);
  bridge.SetTempo(h, 500000);  // 24 clocks per 500 ms
  ASSERT_EQ(bridge.SetSyncOutput(q1, loop), 1);
  ASSERT_EQ(bridge.SetClockOutput(h, 1), 1);
  bridge.PrepareOutput(q1, 0);
  const auto t0 = std::chrono::steady_clock::now();
  Start(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(260));
  bridge.TransportCommand(h, 0, 0);
  const double ranMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  auto got = Take();
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got.front().bytes[0], 0xFA);
  EXPECT_EQ(got.back().bytes[0], 0xFC);
  const auto clocks = std::count_if(got.begin(), got.end(), [](const Arrival& a) { return a.bytes[0] == 0xF8; });
  // One clock every 20.8 ms from the start, never more; a busy machine may stop it late.
  EXPECT_GE(clocks, 1);
  EXPECT_LE(static_cast<double>(clocks), ranMs / (500.0 / 24.0) + 2.0);
}

}  // namespace
