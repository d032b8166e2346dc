// The time information, tempo, host features and event lists a VST plug-in gets from the
// mixer, over a song of 960 ticks a quarter at 120 beats per minute in 4/4 (a quarter is half a
// second), playing from the start.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <thread>
#include <vector>

#include "plugins/waveblend/effects/VstTime.h"

using namespace zep::mixfx;
using namespace zep::vst;

namespace {

// Stands in for the sequencer's song with fixed answers, so the expected values below can be
// worked out by hand. The transport word and `refuse` are public so that a test can change them
// between two requests.
class Song : public VstSongTime {
 public:
  bool RealTimeToTicks(int64_t realTime, int64_t* ticks) override {
    if (refuse) return false;
    *ticks = realTime * 960 / 5000000;  // 0.5 s a quarter
    return true;
  }
  int TicksPerQuarter() override { return 960; }
  bool TempoAt(int64_t, int* tempo) override {
    *tempo = 12000;
    return true;
  }
  // Rounds down to a whole 4/4 measure of 4 x 960 = 3840 ticks. At 9600 ticks, 9600 / 3840 is 2 in
  // integers, so the measure starts at 7680, which is quarter 8.
  bool MeasureStart(int64_t ticks, int64_t* start) override {
    *start = ticks / 3840 * 3840;
    return true;
  }
  bool Loop(int64_t* start, int64_t* end) override {
    *start = 3840;
    *end = 7680;
    return true;
  }
  // The denominator goes out as a power of two: exponent 2 becomes the 4 that the first test reads
  // from `timeSigDenominator`.
  bool MeterAt(int64_t, int* numerator, int* exponent) override {
    *numerator = 4;
    *exponent = 2;
    return true;
  }
  bool Transport(DWORD* bits) override {
    *bits = transport;
    return true;
  }
  DWORD transport = 1;
  bool refuse = false;
};

// Serves both as the filter of a request and as the flags expected back, since a field that was
// asked for and found has its valid bit set.
constexpr int32_t kEverything = kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid |
                                kVstCyclePosValid | kVstTimeSigValid;

class VstTime : public ::testing::Test {
 protected:
  void SetUp() override {
    map.SetSampleRate(48000.0);
    map.SetTransport(1);
    map.Add(&client);
  }
  Song song;
  // Keeps a pointer to `song`, which is declared above it and so is destroyed after it.
  CVstTimeInfoMap map{&song};
  // Its address alone identifies the client to the map; the value is not used.
  int client = 0;
};

TEST_F(VstTime, TheSongsPositionTempoMeterAndLoopAsThePluginAsksForThem) {
  // 240000 samples at 48000 a second are 5 s, or 50,000,000 units of 100 ns. The song turns these
  // into 50,000,000 x 960 / 5,000,000 = 9600 ticks, so `ppqPos` is 10. The loop of 3840 to 7680
  // ticks becomes quarters 4 to 8, and the tempo 12000 becomes 120.0.
  map.SetPosition(48000 * 5);  // 5 s: ten quarters in, in the third measure
  const VstTimeInfo* t = map.GetTimeInfo(&client, kEverything);
  ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(t->samplePos, 240000.0);
  EXPECT_DOUBLE_EQ(t->sampleRate, 48000.0);
  EXPECT_DOUBLE_EQ(t->nanoSeconds, 5e9);
  EXPECT_DOUBLE_EQ(t->ppqPos, 10.0);
  EXPECT_DOUBLE_EQ(t->tempo, 120.0);
  EXPECT_DOUBLE_EQ(t->barStartPos, 8.0);
  EXPECT_DOUBLE_EQ(t->cycleStartPos, 4.0);
  EXPECT_DOUBLE_EQ(t->cycleEndPos, 8.0);
  EXPECT_EQ(t->timeSigNumerator, 4);
  EXPECT_EQ(t->timeSigDenominator, 4);
  EXPECT_EQ(t->flags, kEverything | kVstTransportPlaying | kVstTransportChanged);
}

TEST_F(VstTime, AFilterOfNothingGivesThePositionRateAndTransportOnly) {
  map.SetPosition(4800);
  const VstTimeInfo* t = map.GetTimeInfo(&client, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(t->samplePos, 4800.0);
  EXPECT_DOUBLE_EQ(t->sampleRate, 48000.0);
  EXPECT_EQ(t->ppqPos, 0.0);
  EXPECT_EQ(t->tempo, 0.0);
  EXPECT_EQ(t->flags & ~(kVstTransportPlaying | kVstTransportChanged), 0);
}

// The changed bit is kept per client and cleared by the request that reports it. The second step
// therefore sees playing alone, and the fourth sees no flag after the stop was told. 0x11 sets the
// playing and the cycle bits together.
TEST_F(VstTime, TheTransportChangeIsToldOnceAndAgainWhenPlaybackStops) {
  struct Step {
    DWORD transport;  // set before the request, or ~0 for none
    int32_t flags;
  };
  const Step steps[] = {{~0u, kVstTransportPlaying | kVstTransportChanged},
                        {~0u, kVstTransportPlaying},
                        {0, kVstTransportChanged},
                        {~0u, 0},
                        {0x11, kVstTransportPlaying | kVstTransportCycleActive | kVstTransportChanged}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    if (steps[i].transport != ~0u) {
      song.transport = steps[i].transport;
      map.SetTransport(steps[i].transport);
    }
    const VstTimeInfo* t = map.GetTimeInfo(&client, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->flags, steps[i].flags) << i;
  }
  int unknown = 0;
  // A client that was not added to the map gets null instead of a record with default values.
  EXPECT_EQ(map.GetTimeInfo(&unknown, 0), nullptr);
}

// With a rate of 0 no sample count can be turned into seconds, so what depends on time stays at
// zero with its valid bits clear. The finite check on the tempo would catch a division by the
// rate.
TEST_F(VstTime, WithoutASampleRateOnlyThePositionAndTheTransportAreTold) {
  map.SetSampleRate(0.0);
  map.SetPosition(96000);
  const VstTimeInfo* t = map.GetTimeInfo(&client, kEverything);
  ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(t->samplePos, 96000.0);
  EXPECT_EQ(t->sampleRate, 0.0);
  EXPECT_EQ(t->nanoSeconds, 0.0);
  EXPECT_EQ(t->ppqPos, 0.0);
  EXPECT_TRUE(std::isfinite(t->tempo));
  EXPECT_EQ(t->flags, kVstTransportPlaying | kVstTransportChanged);
  EXPECT_EQ(map.GetTempoAt(96000), 0) << "no tempo can be found without a rate";
}

TEST_F(VstTime, TheTempoAtASamplePositionIsFoundThroughRealTime) {
  // 144000 samples are 3 s. The song's tempo of 12000 comes back as 1200000, a hundred times
  // finer. Once the song refuses the time conversion there is no tick to look up, and the answer
  // is 0.
  EXPECT_EQ(map.GetTempoAt(48000 * 3), 1200000) << "120 beats per minute x 10000";
  song.refuse = true;
  EXPECT_EQ(map.GetTempoAt(48000 * 3), 0);
}

// The audio stream's block sets the position while a plug-in's time request is under way (it
// holds the map while the song converts its time): the block does not wait for the request.
TEST_F(VstTime, TheBlockSetsThePositionWhileAPluginsTimeRequestIsUnderWay) {
  // Holds a time request open inside the song's conversion: `inside` tells the test that the
  // request has got there, and `released` lets it go on.
  class SlowSong : public Song {
   public:
    bool RealTimeToTicks(int64_t realTime, int64_t* ticks) override {
      inside = true;
      // The deadline ends the wait by itself, so a map that made the block wait would fail the
      // test and not hang it.
      const auto latest = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (!released && std::chrono::steady_clock::now() < latest) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return Song::RealTimeToTicks(realTime, ticks);
    }
    std::atomic<bool> inside{false}, released{false};
  } slow;
  CVstTimeInfoMap slowMap{&slow};
  slowMap.SetSampleRate(48000.0);
  slowMap.Add(&client);
  std::thread plugin([&] { slowMap.GetTimeInfo(&client, kEverything); });
  while (!slow.inside) std::this_thread::yield();
  std::atomic<bool> set{false};
  std::thread block([&] {
    slowMap.SetPosition(48000);
    set = true;
  });
  // Two seconds, less than the three the song holds out for: a block that has to wait for the
  // request is then still waiting when `set` is read.
  const auto latest = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!set && std::chrono::steady_clock::now() < latest) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Read before `released` is set. Afterwards a block that had been waiting could finish too, and
  // the result would no longer tell the two cases apart.
  const bool wentOn = set.load();
  slow.released = true;
  // Both threads use locals of this test by reference, so they are joined before the checks and
  // before those locals go.
  plugin.join();
  block.join();
  EXPECT_TRUE(wentOn) << "the block waited for the plug-in's time request";
  EXPECT_DOUBLE_EQ(slowMap.GetTimeInfo(&client, 0)->samplePos, 48000.0);
}

TEST(VstHost, OnlyTheFeaturesNamedExactlyAreDone) {
  struct Case {
    const char* feature;
    bool done;
  };
  // The comparison is by exact case, so "sizewindow" is not "sizeWindow". An empty name and a null
  // one are answered with false.
  const Case cases[] = {{"sizeWindow", true}, {"sizewindow", false}, {"supplyIdle", true},
                        {"sendVstTimeInfo", true}, {"offline", false}, {"", false}, {nullptr, false}};
  for (const Case& c : cases) EXPECT_EQ(VstHostCanDo(c.feature), c.done) << (c.feature ? c.feature : "null");
}

TEST(VstEvents, ABlockPassesAt256EventsAndSysexStartsWithF0) {
  CVstEventBuffer buffer;
  int taken = 0;
  // 300 events are offered and the first 256 are taken. The last one kept therefore has offset
  // 255, and the rest are refused without disturbing the list.
  for (int i = 0; i < 300; ++i) taken += buffer.AddMidi(i, 0x90, 60, 100) ? 1 : 0;
  EXPECT_EQ(taken, 256);
  VstEvents* events = buffer.GetEvents();
  ASSERT_EQ(events->numEvents, 256);
  // The record declares two entries, so the pointer to entry 255 is reached from the offset of
  // `events` and not by indexing the declared array.
  const auto* e255 = reinterpret_cast<const VstMidiEvent*>(
      reinterpret_cast<VstEvent**>(reinterpret_cast<char*>(events) + offsetof(VstEvents, events))[255]);
  EXPECT_EQ(e255->type, kVstMidiType);
  EXPECT_EQ(e255->byteSize, 24);
  EXPECT_EQ(e255->deltaFrames, 255);
  EXPECT_EQ(static_cast<BYTE>(e255->midiData[0]), 0x90);
  EXPECT_FALSE(buffer.AddSysex(0, nullptr, 0)) << "full";

  buffer.Clear();
  const BYTE gm[] = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
  ASSERT_TRUE(buffer.AddSysex(12, gm, 5));
  ASSERT_TRUE(buffer.AddMidi(0, 0xB0, 7, 100));
  // The list keeps the order of the calls and does not sort by offset: the dump at frame 12 stays
  // ahead of the controller at frame 0. The five bytes given have no leading F0, so the stored
  // dump has six.
  const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(buffer.GetEvents()->events[0]);
  EXPECT_EQ(sysex->type, kVstSysExType);
  EXPECT_EQ(sysex->byteSize, static_cast<int32_t>(sizeof(VstMidiSysexEvent) - 8));
  EXPECT_EQ(sysex->dumpBytes, 6);
  EXPECT_EQ(sysex->deltaFrames, 12);
  ASSERT_NE(sysex->sysexDump, nullptr);
  EXPECT_EQ(static_cast<BYTE>(sysex->sysexDump[0]), 0xF0);
  EXPECT_EQ(std::memcmp(sysex->sysexDump + 1, gm, 5), 0);
  EXPECT_EQ(buffer.GetEvents()->events[1]->type, kVstMidiType);

  // The dumps' bytes go into room the buffer made: a dump that does not fit in what is left is
  // refused and counted, and a cleared buffer has all its room again.
  const std::vector<BYTE> half(CVstEventBuffer::kSysexBytes / 2, 0x11);
  // A dump takes one byte more than it is given, for the F0. Two dumps of half - 1 bytes fill the
  // room exactly. After the first of them a dump of half bytes needs half + 1 and is refused, yet
  // the smaller one after it still fits.
  buffer.Clear();
  EXPECT_TRUE(buffer.AddSysex(0, half.data(), static_cast<int32_t>(half.size()) - 1));
  EXPECT_FALSE(buffer.AddSysex(0, half.data(), static_cast<int32_t>(half.size()))) << "one byte too many";
  EXPECT_TRUE(buffer.AddSysex(0, half.data(), static_cast<int32_t>(half.size()) - 1));
  EXPECT_EQ(buffer.Count(), 2);
  EXPECT_EQ(buffer.RefusedDumps(), 1);
  buffer.Clear();
  EXPECT_TRUE(buffer.AddSysex(0, half.data(), static_cast<int32_t>(half.size())));
  const auto* first = reinterpret_cast<const VstMidiSysexEvent*>(buffer.GetEvents()->events[0]);
  EXPECT_EQ(first->dumpBytes, static_cast<int32_t>(half.size()) + 1);
  EXPECT_EQ(static_cast<BYTE>(first->sysexDump[1]), 0x11);
}

// The song's event kinds as the plug-in takes them: controllers for NRPN, RPN and bank changes,
// channel messages on the event's channel, nothing for a kind without a MIDI form.
TEST(VstEvents, SongEventsBecomeTheirMidiMessages) {
  struct Case {
    DWORD kind;
    BYTE data[4];
    std::vector<std::array<int, 3>> midi;
  };
  // A row lists the messages in the order they must arrive: the two number controllers come before
  // data entry 6 and 38, and the bank controllers 0 and 32 before the program change. The last row
  // expects an empty list.
  const Case cases[] = {
      {2, {1, 2, 3, 4}, {{0xB5, 99, 1}, {0xB5, 98, 2}, {0xB5, 6, 3}, {0xB5, 38, 4}}},
      {4, {1, 2, 3, 4}, {{0xB5, 101, 1}, {0xB5, 100, 2}, {0xB5, 6, 3}, {0xB5, 38, 4}}},
      {8, {10, 20, 30, 0}, {{0xB5, 0, 10}, {0xB5, 32, 20}, {0xC5, 30, 0}}},
      {32, {60, 0, 0, 0}, {{0x85, 60, 0}}},
      {64, {60, 100, 0, 0}, {{0x95, 60, 100}}},
      {128, {60, 9, 0, 0}, {{0xA5, 60, 9}}},
      {256, {7, 90, 0, 0}, {{0xB5, 7, 90}}},
      {512, {5, 0, 0, 0}, {{0xC5, 5, 0}}},
      {1024, {33, 0, 0, 0}, {{0xD5, 33, 0}}},
      {2048, {0, 64, 0, 0}, {{0xE5, 0, 64}}},
      {16, {1, 2, 3, 4}, {}},
  };
  for (const Case& c : cases) {
    CVstEventBuffer buffer;
    MPEVENT e{};
    e.kind = c.kind;
    // 0x15 & 0x0F is 5, hence the statuses 0xB5, 0xC5 and so on in the table.
    e.channel = 0x15;  // only the low four bits are the channel
    e.time = 40;
    std::memcpy(e.bytes, c.data, 4);
    buffer.AddHostEvent(e, true);
    // Asserted, not just expected, because the loop below reads that many entries of the list.
    ASSERT_EQ(buffer.Count(), static_cast<int>(c.midi.size())) << c.kind;
    for (size_t i = 0; i < c.midi.size(); ++i) {
      VstEvent* const* list = buffer.GetEvents()->events;  // runs past the record's two entries
      const auto* m = reinterpret_cast<const VstMidiEvent*>(list[i]);
      EXPECT_EQ((std::array<int, 3>{static_cast<BYTE>(m->midiData[0]), static_cast<BYTE>(m->midiData[1]),
                                     static_cast<BYTE>(m->midiData[2])}),
                c.midi[i])
          << c.kind << " #" << i;
      EXPECT_EQ(m->deltaFrames, 40) << "an offset time is the block offset";
    }
  }
  // Without offsets, or a time before the block, the events play at its start.
  CVstEventBuffer buffer;
  MPEVENT e{};
  e.kind = 64;
  e.time = 40;
  // The time of 40 is ignored when offsets are off. The second call has offsets on, but its -5 is
  // raised to 0.
  buffer.AddHostEvent(e, false);
  e.time = -5;
  buffer.AddHostEvent(e, true);
  EXPECT_EQ(buffer.GetEvents()->events[0]->deltaFrames, 0);
  EXPECT_EQ(buffer.GetEvents()->events[1]->deltaFrames, 0);
}

TEST(VstEvents, KindsAndStatusesMapBothWays) {
  const std::pair<DWORD, DWORD> kinds[] = {{32, 0x80}, {64, 0x90}, {128, 0xA0}, {256, 0xB0}, {512, 0xC0},
                                           {1024, 0xD0}, {2048, 0xE0}, {0x10000, 0xF0}};
  for (const auto& [kind, status] : kinds) {
    EXPECT_EQ(KindToStatus(kind) & 0xFF, status) << kind;
    // Low bits of 3 are added to show that the channel part of a status does not change the kind:
    // 0x93 still gives 64.
    EXPECT_EQ(StatusToEventKind(static_cast<BYTE>(status | 3)), kind) << status;
  }
  EXPECT_EQ(KindToStatus(0x20000), 0x200F7u) << "the bits above the low byte stay";
  EXPECT_EQ(KindToStatus(0x100000), 0x1000FFu);
  EXPECT_EQ(KindToStatus(0x4000), 0x4000u) << "an unknown kind: its high bits, no status";
  // 0x7F is below 0x80, so it is a data byte and no status, and it has no kind.
  EXPECT_EQ(StatusToEventKind(0x7F), 0u);
}

}  // namespace
