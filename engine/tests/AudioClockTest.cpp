#include <gtest/gtest.h>

#include "engine/AudioClock.h"

namespace {

using engine::AudioClock;

// Feeds updates every step ms at the given true rate, starting after `from` updates.
struct Feeder {
  AudioClock& clock;
  uint32_t time;
  uint32_t samplesTimes1000 = 0;  // position scaled by 1000 to keep fractional rates exact
  int Step(uint32_t stepMs, uint32_t rate) {
    time += stepMs;
    samplesTimes1000 += stepMs * rate;
    return clock.Update(time, samplesTimes1000 / 1000);
  }
};

TEST(AudioClockTest, ZeroPositionsMoveTheBase) {
  AudioClock clock;
  ASSERT_EQ(clock.Init(44100), 1);
  clock.SetBase(1000);
  for (uint32_t t : {1010u, 1020u, 1030u}) {
    EXPECT_EQ(clock.Update(t, 0), 1);
    ClockRecord r;
    clock.GetRecord(&r);
    EXPECT_EQ(r.time, t);
  }
  // The first samples after the moved base measure from 1030.
  EXPECT_EQ(clock.Update(1080, 2205), 1);
  ClockRecord r;
  clock.GetRecord(&r);
  EXPECT_EQ(r.time, 1080u);
  EXPECT_EQ(r.offset, 0);
}

TEST(AudioClockTest, SameMillisecondIsRejectedWithoutChange) {
  AudioClock clock;
  clock.Init(48000);
  clock.SetBase(0);
  EXPECT_EQ(clock.Update(0, 100), 0);  // no time since the base
  ASSERT_EQ(clock.Update(50, 2400), 1);
  ASSERT_EQ(clock.Update(100, 4800), 1);
  ClockRecord before, after;
  clock.GetRecord(&before);
  EXPECT_EQ(clock.Update(100, 4900), 0);
  clock.GetRecord(&after);
  EXPECT_EQ(before.time, after.time);
  EXPECT_EQ(before.rate, after.rate);
  EXPECT_EQ(before.offset, after.offset);
}

TEST(AudioClockTest, SteadyRatesAreTrackedOnceTheWindowIsFull) {
  struct Case {
    uint32_t rate;
    uint32_t stepMs;
  };
  for (Case c : {Case{44100, 50}, Case{48000, 50}, Case{96000, 50}, Case{22050, 20}, Case{11025, 40}}) {
    const uint32_t rate = c.rate;
    AudioClock clock;
    clock.Init(rate);
    clock.SetBase(5000);
    Feeder feed{clock, 5000};
    for (int i = 0; i < 300; ++i) ASSERT_EQ(feed.Step(c.stepMs, rate), 1);
    ClockRecord r;
    clock.GetRecord(&r);
    EXPECT_EQ(r.rate, rate);
    EXPECT_EQ(r.nominalRate, rate);
    EXPECT_NEAR(r.offset, 0, 1) << rate;
    EXPECT_FALSE(clock.IsRateDropped());
    // A position one second past the reference converts to one second past the record time.
    const uint32_t now = clock.SamplesToMs(feed.samplesTimes1000 / 1000);
    EXPECT_NEAR(static_cast<double>(clock.SamplesToMs(feed.samplesTimes1000 / 1000 + rate)),
                now + 1000.0, 2.0);
  }
}

TEST(AudioClockTest, DeviceRunningFastShowsInRateAndOffset) {
  AudioClock clock;
  clock.Init(44100);
  clock.SetBase(0);
  Feeder feed{clock, 0};
  for (int i = 0; i < 400; ++i) feed.Step(50, 44541);  // one percent fast
  ClockRecord r;
  clock.GetRecord(&r);
  EXPECT_NEAR(static_cast<double>(r.rate), 44541.0, 5.0);
  EXPECT_GT(r.offset, 100);  // sample time runs ahead of wall time
}

TEST(AudioClockTest, SuddenRateDropSetsTheFlag) {
  AudioClock clock;
  clock.Init(44100);
  clock.SetBase(0);
  Feeder feed{clock, 0};
  for (int i = 0; i < 20; ++i) {
    feed.Step(50, 44100);
    EXPECT_FALSE(clock.IsRateDropped()) << i;
  }
  bool dropped = false;
  for (int i = 0; i < 3 && !dropped; ++i) {
    feed.Step(50, 0);  // the device stalls
    dropped = clock.IsRateDropped();
  }
  EXPECT_TRUE(dropped);
}

TEST(AudioClockTest, NoDropFlagBeforeSixteenUpdates) {
  AudioClock clock;
  clock.Init(44100);
  clock.SetBase(0);
  Feeder feed{clock, 0};
  for (int i = 0; i < 10; ++i) feed.Step(50, 44100);
  for (int i = 0; i < 4; ++i) {
    feed.Step(50, 0);
    EXPECT_FALSE(clock.IsRateDropped());
  }
}

TEST(AudioClockTest, ReanchorKeepsTheClockContinuous) {
  AudioClock clock;
  clock.Init(48000);
  clock.SetBase(0);
  Feeder feed{clock, 0};
  for (int i = 0; i < 200; ++i) feed.Step(50, 48000);
  clock.Reanchor();
  for (int i = 0; i < 20; ++i) ASSERT_EQ(feed.Step(50, 48000), 1);
  ClockRecord r;
  clock.GetRecord(&r);
  EXPECT_EQ(r.rate, 48000u);
  EXPECT_NEAR(r.offset, 0, 1);
}

}  // namespace

namespace {

// Irregular update times over a steady device keep the rate and never flag a drop.
TEST(AudioClockTest, IrregularUpdateTimesOverASteadyDevice) {
  engine::AudioClock clock;
  clock.Init(96000);
  clock.SetBase(0);
  uint32_t t = 0;
  const uint32_t steps[] = {50, 53, 47, 61, 50, 50, 72, 44, 51, 50, 58};
  for (int i = 0; i < 400; ++i) {
    t += steps[i % 11];
    ASSERT_EQ(clock.Update(t, t * 96), 1);
    ASSERT_FALSE(clock.IsRateDropped()) << "update " << i;
  }
  ClockRecord r;
  clock.GetRecord(&r);
  EXPECT_NEAR(static_cast<double>(r.rate), 96000.0, 10.0);
}

}  // namespace
