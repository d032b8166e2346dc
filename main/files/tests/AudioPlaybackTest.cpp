/*
 * Checks playback, the source set, the recording writer and the mix renderer against wave files
 * made on the spot. Most inputs are constant, so an expected sample is a short product: 16384 /
 * 32768 = 0.5, times 0.70794576 where a mono source feeds two channels at centre. Frame positions
 * follow from times in 100-ns units and the sample rate. Playback tests render into the rings of a
 * Rig, while writer and renderer tests read the finished file back and look at bytes from offset
 * 44, where the samples begin.
 */
#include "main/files/AudioSourceSet.h"
#include "main/files/WaveFileReader.h"
#include "main/files/WaveMixRenderer.h"
#include "main/files/WaveRecordWriter.h"
#include "main/files/tests/WaveTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using namespace wavetest;

namespace {

// At 44100 Hz, kSecond / 10 is 4410 frames and kSecond / 100 is 441.
constexpr LONGLONG kSecond = 10000000;  // 100-ns units

// A render target: rings and scratch for blocks up to `block` frames.
struct Rig {
  // `frames` is the length of each ring and `block` the longest block the scratch buffers are
  // sized for. A test must keep ring offset plus block length within `frames`.
  explicit Rig(UINT frames, UINT block = 4096)
      : left(frames), right(frames), raw(WaveFileReader::RawScratchBytes(block)),
        scratch(WaveFileReader::BlockScratchFloats(block)) {}
  float* rings[2] = {nullptr, nullptr};
  std::vector<float> left, right;
  std::vector<BYTE> raw;
  std::vector<float> scratch;
  // The pointers are taken from the vectors at each call, so they match the current storage.
  float* const* Rings() {
    rings[0] = left.data();
    rings[1] = right.data();
    return rings;
  }
};

std::string constantMono16(const char* name, int16_t value, size_t frames, uint32_t rate = 44100) {
  Fmt f;
  f.rate = rate;
  return writeFile(name, wave(f, pcm16(std::vector<int16_t>(frames, value))));
}

}  // namespace

// ---- playback source ----

TEST(WavePlaybackSource, ContiguousSegmentsJoinAndDelaysGiveSilence) {
  const std::string path = constantMono16("seg.wav", 16384, 88200);
  WaveFileReader src(44100, 4096, 2, 0);
  // One second of delay, then the first half second of the file. The next call continues at
  // exactly the source time where this one ends, which lets the two be joined.
  ASSERT_TRUE(src.ScheduleSegment(path.c_str(), kSecond, 0, kSecond / 2, 0, 0));
  ASSERT_TRUE(src.ScheduleSegment(path.c_str(), 0, kSecond / 2, kSecond, 0, 0));
  // The delay is 44100 frames and the data 22050 + 22050.
  EXPECT_EQ(src.GetQueuedFrames(), 44100 + 44100);  // one segment: delay + data
  Rig rig(44100 * 3);
  LONGLONG pos = 0;
  // The bound keeps a whole block of 4096 inside the ring even if the queue never empties; the
  // last check then reports that.
  while (src.HasQueuedSegments() && pos < 44100 * 3 - 4096) {
    ASSERT_TRUE(src.Render(rig.Rings(), 2, UINT(pos), 4096, pos, rig.raw.data(), rig.scratch.data()));
    pos += 4096;
  }
  // Silence fills frames 0 to 44099 and sound 44100 to 88199, so the four samples checked sit
  // right at the two edges.
  EXPECT_FLOAT_EQ(rig.left[44099], 0.0f);
  EXPECT_NEAR(rig.left[44100], 0.5f * 0.70794576f, 1e-6);
  EXPECT_NEAR(rig.right[88199], 0.5f * 0.70794576f, 1e-6);
  EXPECT_FLOAT_EQ(rig.left[88200], 0.0f);
  EXPECT_FALSE(src.HasQueuedSegments());
}

TEST(WavePlaybackSource, PanAndChannelMixing) {
  const std::string mono = constantMono16("pan.wav", 16384, 8192);
  {
    WaveFileReader src(44100, 1024, 2, 0);
    ASSERT_TRUE(src.ScheduleSegment(mono.c_str(), 0, 0, kSecond / 10, 0, 0));
    ASSERT_TRUE(src.AddControlPoint(10, 0, -1));   // before the block: pan hard to one side
    ASSERT_TRUE(src.AddControlPoint(11, 99, 0));   // not volume or pan: ignored
    // Points must arrive in time order, and -2 lies before the pan point accepted at -1.
    EXPECT_FALSE(src.AddControlPoint(10, 5, -2));  // earlier than the last point
    Rig rig(1024);
    ASSERT_TRUE(src.Render(rig.Rings(), 2, 0, 1024, 0, rig.raw.data(), rig.scratch.data()));
    EXPECT_FLOAT_EQ(rig.left[10], 0.0f);
    // The side that is panned to has a pan gain of 1, leaving 0.5 * 0.70794576, about 0.354.
    EXPECT_NEAR(rig.right[10], 0.5f * 0.70794576f, 1e-6);
  }
  {
    WaveFileReader src(44100, 1024, 2, 0);
    ASSERT_TRUE(src.ScheduleSegment(mono.c_str(), 0, 0, kSecond / 10, 0, 0));
    ASSERT_TRUE(src.AddControlPoint(10, 127, -1));  // 127 acts as 126
    Rig rig(1024);
    ASSERT_TRUE(src.Render(rig.Rings(), 2, 0, 1024, 0, rig.raw.data(), rig.scratch.data()));
    EXPECT_NEAR(rig.left[0], 0.5f * 0.70794576f, 1e-6);
    EXPECT_FLOAT_EQ(rig.right[0], 0.0f);
  }
  {
    // A pan point after the block is (almost) reached at the block's end.
    WaveFileReader src(44100, 1024, 2, 0);
    ASSERT_TRUE(src.ScheduleSegment(mono.c_str(), 0, 0, kSecond / 10, 0, 0));
    ASSERT_TRUE(src.AddControlPoint(10, 0, 1024 + 200));
    Rig rig(1024);
    ASSERT_TRUE(src.Render(rig.Rings(), 2, 0, 1024, 0, rig.raw.data(), rig.scratch.data()));
    // With a pan point queued, the centre pan gain multiplies the usual factor: 0.5 * 0.70794576 *
    // 0.70794576 is about 0.251 at the first frame, where the move has not begun.
    EXPECT_NEAR(rig.left[0], 0.5f * 0.70794576f * 0.70794576f, 1e-6);
    // The point lies 200 frames past the block, yet the last frame may already be no louder than
    // the table's entry 1 allows.
    EXPECT_LT(rig.left[1023], 0.5f * 0.70794576f * PanGainTable()[1] + 1e-6);
  }
  Fmt st;
  st.channels = 2;
  // Three frames with left at 0.5 and right at 0. One output channel gets (0.5 + 0) / 2 with no
  // pan factor.
  const std::string stereo = writeFile("st.wav", wave(st, pcm16(std::vector<int16_t>{16384, 0, 16384, 0, 16384, 0})));
  WaveFileReader src(44100, 1024, 1, 0);
  ASSERT_TRUE(src.ScheduleSegment(stereo.c_str(), 0, 0, kSecond, 0, 0));
  Rig rig(1024);
  ASSERT_TRUE(src.Render(rig.Rings(), 1, 0, 3, 0, rig.raw.data(), rig.scratch.data()));
  EXPECT_FLOAT_EQ(rig.left[1], 0.25f);  // mean of the two channels
}

TEST(WavePlaybackSource, ResampledEightBitBlockIsSilentWhereThereIsNoData) {
  Fmt f8;
  f8.bits = 8;
  f8.rate = 22050;
  // Unsigned 8-bit samples are centred on 128, so 192 reads as 64 / 128 = 0.5.
  const std::string path = writeFile("u8.wav", wave(f8, Bytes(256, 128 + 64)));
  WaveFileReader src(44100, 1024, 1, 0);
  ASSERT_TRUE(src.ScheduleSegment(path.c_str(), 0, 0, kSecond, 0, 0));
  ASSERT_TRUE(src.IsResampling());
  Rig rig(1024);
  ASSERT_TRUE(src.Render(rig.Rings(), 1, 0, 1024, 0, rig.raw.data(), rig.scratch.data()));
  EXPECT_NEAR(rig.left[100], 0.5f, 1e-6);
  // The 256 frames at 22050 Hz become 512 at 44100 Hz. Checking from 520 leaves a few frames for
  // the interpolation to run out; after that the missing data must be silence, although a full
  // second was scheduled.
  for (UINT i = 520; i < 1024; ++i) ASSERT_FLOAT_EQ(rig.left[i], 0.0f) << i;
}

TEST(WavePlaybackSource, VolumeEnvelopeScalesTheBlock) {
  const std::string path = constantMono16("vol.wav", 16384, 4096);
  WaveFileReader src(44100, 1024, 1, 0);
  ASSERT_TRUE(src.ScheduleSegment(path.c_str(), 0, 0, kSecond / 20, 0, 0));
  // A point before the block sets the gain its first frame starts with, hence exactly 0 at frame
  // 0.
  ASSERT_TRUE(src.AddControlPoint(7, 0, -5));
  ASSERT_TRUE(src.AddControlPoint(7, 127, 512));
  Rig rig(1024);
  ASSERT_TRUE(src.Render(rig.Rings(), 1, 0, 1024, 0, rig.raw.data(), rig.scratch.data()));
  EXPECT_FLOAT_EQ(rig.left[0], 0.0f);
  // Frame 256 is half of 512, so the gain is about 0.5 and the sample 0.5 * 0.5.
  EXPECT_NEAR(rig.left[256], 0.25f, 0.01f);  // halfway up a ramp linear in gain
  // Past the last point its value holds: 127 is full gain.
  EXPECT_FLOAT_EQ(rig.left[600], 0.5f);
}

// ---- clicks and the source set ----

TEST(AudioSourceSet, ClicksPlayAtTheEngineRate) {
  double last[2] = {0, 0};
  const UINT rates[2] = {44100, 48000};
  for (int k = 0; k < 2; ++k) {
    const UINT rate = rates[k];
    const UINT ring = 8192;
    // Sized for half the ring, 4096 frames, which is also the block rendered below.
    std::vector<BYTE> raw(WaveFileReader::RawScratchBytes(ring / 2));
    std::vector<float> scratch(WaveFileReader::BlockScratchFloats(ring / 2));
    AudioSourceSet set(rate, ring, -1, 0, 1, 0, raw.data(), scratch.data());
    ASSERT_EQ(set.AllocateBuffers(ring), 0);
    // The division rounds down to 370068 units, slightly less than 1632 frames. One unit more
    // keeps the click's last frame.
    const LONGLONG length = kSecond * 1632 / 44100 + 1;  // the whole click
    ASSERT_TRUE(set.AddSegment(1, kClickHigh, 0, 0, length, 0, 0));
    // This click starts at 0.1 s, frame 4410 or 4800, beyond the 4096 frames rendered. The last
    // non-zero sample found below therefore belongs to the first click.
    ASSERT_TRUE(set.AddSegment(1, kClickHigh, kSecond / 10, 0, length, 0, 0));
    EXPECT_EQ(set.GetSourceCount(), 1u);  // the second goes to the sounding source
    auto* click = dynamic_cast<ClickWaveSource*>(set.FindSource(1));
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->IsResampling() != FALSE, rate != 44100);
    ASSERT_TRUE(set.Render(0, 4096, 0));
    for (UINT i = 0; i < 4096; ++i)
      if (set.GetRing(0)[i] != 0.0f) last[k] = i;
    // Guards the ratio check after the loop, which two silent renders would also pass with 0 and
    // 0.
    EXPECT_GT(last[k], 1400);
  }
  // At 48 kHz the click lasts 48000/44100 times as many frames (1632 become about 1776).
  EXPECT_NEAR(last[1], last[0] * 48000 / 44100, 4.0);
  EXPECT_EQ(GetClickSound(kClickHigh).frames, 1632u);
  EXPECT_EQ(GetClickSound("other").frames, 1729u);
  EXPECT_EQ(GetClickSound(kClickHigh).samples[0], -32768);
}

TEST(AudioSourceSet, MixesIntoItsMixerPairWithFade) {
  std::vector<BYTE> raw(WaveFileReader::RawScratchBytes(512));
  std::vector<float> scratch(WaveFileReader::BlockScratchFloats(512));
  // Mixer channel 3 with two channels means the pair 2 and 3: the odd channel is the right half.
  AudioSourceSet set(44100, 1024, 0, 3, 2, 0, raw.data(), scratch.data());
  ASSERT_EQ(set.AllocateBuffers(1024), 0);
  for (UINT i = 0; i < 8; ++i) set.GetRing(0)[i] = set.GetRing(1)[i] = 1.0f;
  std::vector<float> bufs[4];
  AudioMixerChannel ch[4];
  for (int i = 0; i < 4; ++i) {
    bufs[i].assign(4, 0.0f);
    ch[i] = {0, bufs[i].data(), 0};
  }
  ASSERT_TRUE(set.MixInto(ch, 4, 0, 4, TRUE));
  // The fade falls by 1/4 per frame over the 4 frames mixed and starts at full gain.
  const float fade[] = {1.0f, 0.75f, 0.5f, 0.25f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(bufs[2][i], fade[i]);
    EXPECT_FLOAT_EQ(bufs[3][i], fade[i]);
    EXPECT_FLOAT_EQ(bufs[1][i], 0.0f);
  }
  EXPECT_FLOAT_EQ(set.GetLevel(), 1.0f);
  // Three mixer channels end at index 2, but the pair needs index 3.
  EXPECT_FALSE(set.MixInto(ch, 3, 0, 4, FALSE));     // mixer channel out of range
  // Frames 1022 to 1025 would leave a ring of 1024.
  EXPECT_FALSE(set.MixInto(ch, 4, 1022, 4, FALSE));  // past the ring
  EXPECT_TRUE(set.SetChannelCount(1));
  EXPECT_TRUE(set.MixInto(ch, 4, 0, 4, FALSE));
  // Mixing adds to what the buffer holds: 1 from the faded mix and 1 from this mono one. The two
  // refused calls in between must have added nothing.
  EXPECT_FLOAT_EQ(bufs[3][0], 2.0f);
}

// The device callback mixes while the owner's thread moves the set between mixer channels and
// between mono and stereo (its second ring made on the way) and reads its level. Every mix lands
// whole in the channels of one routing the owner set, and the level read is one the mix wrote.
TEST(AudioSourceSet, MixesWhileTheOwnerRoutesItAndReadsItsLevel) {
  constexpr UINT kFrames = 64, kChannels = 6;
  std::vector<BYTE> raw(WaveFileReader::RawScratchBytes(512));
  std::vector<float> scratch(WaveFileReader::BlockScratchFloats(512));
  AudioSourceSet set(44100, 1024, 0, 5, 1, 0, raw.data(), scratch.data());
  ASSERT_EQ(set.AllocateBuffers(1024), 0);
  // Ones in the first ring and silence in the second make a correct mix show up as exactly one
  // channel full of ones, whatever the routing.
  std::fill(set.GetRing(0), set.GetRing(0) + kFrames, 1.0f);  // the second ring is made silent

  std::atomic<bool> done{false};
  std::atomic<int> badLevels{0};
  std::thread owner([&] {
    // (5, stereo) -> (1, stereo) -> (1, mono) -> (5, mono) -> (5, stereo) ...
    while (!done.load()) {
      set.SetChannelCount(2);
      set.Retarget(0, 1);
      set.SetChannelCount(1);
      set.Retarget(0, 5);
      const float level = set.GetLevel();
      // 0 is the level before the first mix and 1 the peak of the ones. Another value would be one
      // that no mix produced.
      if (level != 0.0f && level != 1.0f) ++badLevels;
    }
  });
  // Mono plays on its channel (1 or 5); stereo on its pair, the sounding first ring on the even
  // channel (0 or 4).
  const std::vector<UINT> landings = {0, 1, 4, 5};
  std::vector<float> bufs[kChannels];
  AudioMixerChannel ch[kChannels];
  for (UINT i = 0; i < kChannels; ++i) {
    bufs[i].assign(kFrames, 0.0f);
    ch[i] = {0, bufs[i].data(), 0};
  }
  int torn = 0;
  for (int n = 0; n < 20000 && torn == 0; ++n) {
    for (auto& b : bufs) std::fill(b.begin(), b.end(), 0.0f);
    // A failure is counted rather than asserted, because an ASSERT would return while the owner
    // thread is still running, and destroying a joinable std::thread ends the program.
    if (!set.MixInto(ch, kChannels, 0, kFrames, FALSE)) {
      ++torn;
      break;
    }
    int whole = 0, touched = 0;
    for (UINT c = 0; c < kChannels; ++c) {
      const auto ones = std::count(bufs[c].begin(), bufs[c].end(), 1.0f);
      const auto zeros = std::count(bufs[c].begin(), bufs[c].end(), 0.0f);
      if (ones == kFrames) {
        ++whole;
        if (std::find(landings.begin(), landings.end(), c) == landings.end()) ++torn;
      }
      if (zeros != kFrames) ++touched;
    }
    // A change of routing in mid-mix would leave a channel only partly filled or ones in two
    // channels. Either makes these counts differ from 1.
    if (whole != 1 || touched != 1) ++torn;
  }
  done = true;
  owner.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(badLevels.load(), 0);
  EXPECT_FLOAT_EQ(set.GetLevel(), 1.0f);
}

// ---- recording writer ----

TEST(WaveRecordWriter, HeaderSizesPadAndChannelPairs) {
  const std::string dir = tempDir();
  {
    WaveRecordWriter w;
    const std::string path = dir + "/rec16.wav";
    // First channel 3 is odd, so channels 2 and 3 are recorded as left and right.
    ASSERT_EQ(w.Open(path.c_str(), 1, 2, 44100, 16, 1001, 4, 3), 0u);
    std::vector<float> c2(1001, 0.5f), c3(1001, -0.5f);
    // Channels 0 and 1 may be null, since PushBlock looks only at the pair it records.
    const float* chans[4] = {nullptr, nullptr, c2.data(), c3.data()};
    ASSERT_EQ(w.PushBlock(4, chans), 0u);
    ASSERT_EQ(w.Close(), 0u);
    const Bytes b = readFile(path);
    ASSERT_EQ(b.size(), 44u + 4004u);
    // The RIFF size counts the 36 header bytes after itself plus the data: 36 + 4004. The data is
    // 1001 frames of 4 bytes.
    EXPECT_EQ(le32(b, 4), 4040u);
    EXPECT_EQ(le32(b, 40), 4004u);
    EXPECT_EQ(int16_t(le16(b, 44)), 16384);
    EXPECT_EQ(int16_t(le16(b, 46)), -16384);
  }
  {
    WaveRecordWriter w;
    const std::string path = dir + "/rec8.wav";
    ASSERT_EQ(w.Open(path.c_str(), 1, 1, 22050, 8, 7, 2, 0), 0u);
    std::vector<float> c0(7, 0.0f);
    const float* chans[1] = {c0.data()};
    ASSERT_EQ(w.PushBlock(1, chans), 0u);
    ASSERT_EQ(w.Close(), 0u);
    const Bytes b = readFile(path);
    ASSERT_EQ(b.size(), 44u + 7u + 1u);  // one pad byte that no size counts
    EXPECT_EQ(le32(b, 40), 7u);
    EXPECT_EQ(le32(b, 4), 43u);
    // 8-bit silence is stored as 128, so a final 0 is the pad byte and not a sample.
    EXPECT_EQ(b.back(), 0);
  }
  WaveRecordWriter w;
  // Three channels here and an unlisted rate below are both refused by the parameter check, before
  // a file is created.
  EXPECT_EQ(w.Open((dir + "/bad.wav").c_str(), 1, 3, 44100, 16, 64, 4, 0), 16u);
  EXPECT_EQ(w.Open((dir + "/bad.wav").c_str(), 1, 1, 32000, 16, 64, 4, 0), 16u);
  EXPECT_EQ(CheckDiskSpace("/no/such/folder"), 2u);
  // Needs at least 30000000 free bytes where the temporary folder lies; Open makes the same check.
  EXPECT_EQ(CheckDiskSpace(dir.c_str()), 0u);
}

TEST(WaveRecordWriter, FloatRecordingsAreLabelledAndEveryPendingBlockIsWritten) {
  const std::string path = tempDir() + "/rec32.wav";
  WaveRecordWriter w;
  // The format argument is still 1; asking for 32 bits is what makes the file a float one.
  ASSERT_EQ(w.Open(path.c_str(), 1, 1, 48000, 32, 16, 8, 0), 0u);
  std::vector<float> block(16);
  const float* chans[1] = {block.data()};
  for (int b = 0; b < 7; ++b) {  // more than half the ring pending at closing
    for (int i = 0; i < 16; ++i) block[i] = float(b * 16 + i) / 1000.0f;
    ASSERT_EQ(w.PushBlock(1, chans), 0u);
  }
  EXPECT_EQ(w.FlushHalf(), 0u);
  // Half of the 8-block ring is 4, so one flush leaves 7 - 4 = 3 blocks for Close.
  EXPECT_EQ(w.GetPendingBlocks(), 3u);
  ASSERT_EQ(w.Close(), 0u);
  WaveFileReader r;
  WaveFormat f{};
  ASSERT_EQ(r.Open(path.c_str(), &f), S_OK);
  EXPECT_EQ(f.formatTag, WAVE_FORMAT_IEEE_FLOAT);
  EXPECT_EQ(r.GetDataSize(), 7u * 16 * 4);
  const Bytes b = readFile(path);
  float last;
  std::memcpy(&last, &b[44 + (7 * 16 - 1) * 4], 4);
  // The last sample is number 6 * 16 + 15 = 111, found at byte 44 + 111 * 4. It is right only if
  // the blocks left for Close were written in order.
  EXPECT_FLOAT_EQ(last, 111.0f / 1000.0f);
}

// A full ring keeps what the worker has not written yet: the block that does not fit is lost,
// counted and reported once, by the next flush or else by the close.
TEST(WaveRecordWriter, AFullRingLosesTheNewBlockNotTheUnwrittenOnes) {
  constexpr UINT kFrames = 8, kRing = 4;
  struct Case {
    const char* name;
    bool flushAfterLoss;
  };
  for (const Case c : {Case{"reported by the next flush", true}, Case{"reported by the close", false}}) {
    SCOPED_TRACE(c.name);
    const std::string path = tempDir() + "/overrun.wav";
    WaveRecordWriter w;
    ASSERT_EQ(w.Open(path.c_str(), 1, 1, 48000, 32, kFrames, kRing, 0), 0u);
    std::vector<float> block(kFrames);
    const float* chans[1] = {block.data()};
    auto push = [&](int n) {
      // A block is filled with its own number, so the file shows which blocks arrived and in what
      // order; 90 and 91 must not appear.
      std::fill(block.begin(), block.end(), float(n));
      return w.PushBlock(1, chans);
    };
    std::vector<int> kept;
    for (int n = 0; n < int(kRing); ++n) {
      ASSERT_EQ(push(n), 0u);
      kept.push_back(n);
    }
    EXPECT_EQ(push(90), UINT(WAVEWRITE_OVERRUN));
    EXPECT_EQ(push(91), UINT(WAVEWRITE_OVERRUN));
    EXPECT_EQ(w.GetLostBlocks(), 2u);
    EXPECT_EQ(w.GetPendingBlocks(), kRing);
    UINT closed = 0;
    if (c.flushAfterLoss) {
      // The report comes although the flush succeeded: blocks 0 and 1 are in the file and two
      // slots are free again.
      EXPECT_EQ(w.FlushHalf(), UINT(WAVEWRITE_OVERRUN));
      // Lost blocks did not advance the push position, so block 4 goes into slot 0, right after
      // block 3 in ring order.
      ASSERT_EQ(push(4), 0u);
      kept.push_back(4);
      EXPECT_EQ(w.FlushHalf(), 0u);  // said once
      closed = w.Close();
      EXPECT_EQ(closed, 0u);
    } else {
      closed = w.Close();
      // Close needs two half-ring flushes here. The first one reports the loss, and blocks 2 and 3
      // must still be written after it.
      EXPECT_EQ(closed, UINT(WAVEWRITE_OVERRUN));
    }
    const Bytes b = readFile(path);
    ASSERT_EQ(b.size(), 44u + kept.size() * kFrames * 4);
    std::vector<int> written;
    for (size_t i = 0; i < kept.size(); ++i) {
      float first, last;
      std::memcpy(&first, &b[44 + i * kFrames * 4], 4);
      std::memcpy(&last, &b[44 + ((i + 1) * kFrames - 1) * 4], 4);
      // Equal first and last samples show that a block was not mixed with another one.
      EXPECT_EQ(first, last);
      written.push_back(int(first));
    }
    EXPECT_EQ(written, kept);
  }
}

// ---- mix renderer ----

TEST(WaveMixRenderer, PlacesExcerptsOnTheTimeLine) {
  const std::string a = constantMono16("mixa.wav", 16384, 44100);
  const std::string out = tempDir() + "/mix.wav";
  const WaveMixItem items[] = {{a.c_str(), 0, 0, 0, kSecond / 2},
                               {a.c_str(), 0, kSecond, 0, kSecond / 2}};
  const WaveMixJob job{out.c_str(), 2, 44100, 16, 0, items, 2, 0};
  ASSERT_EQ(RenderWaveMix(&job), WAVEMIX_OK);
  const Bytes b = readFile(out);
  const size_t frames = (b.size() - 44) / 4;
  // The output ends with the later excerpt: 1 s + 0.5 s is 66150 frames.
  EXPECT_EQ(frames, 44100u * 3 / 2);
  auto left = [&](size_t f) { return int16_t(le16(b, 44 + f * 4)); };
  // Frame 5000 is well clear of the 5 ms fades, about 220 frames at each end. The product 11598.98
  // is cut to 11598, not rounded.
  EXPECT_EQ(left(5000), int16_t(0.5f * 0.70794576f * 32768));
  // Frame 30000 lies in the gap between the first excerpt's end at 22050 and the second one's
  // start at 44100.
  EXPECT_EQ(left(30000), 0);
  EXPECT_EQ(left(44100), 0);  // fade-in starts at 0
  EXPECT_EQ(left(44100 + 5000), int16_t(0.5f * 0.70794576f * 32768));
}

TEST(WaveMixRenderer, ShortExcerptsFadeAndFormatsConvert) {
  const std::string a = constantMono16("short.wav", 32767, 441);  // 10 ms
  const std::string out = tempDir() + "/short-out.wav";
  // The excerpt is as long as a single fade, so fade-in and fade-out overlap over its whole
  // length.
  const WaveMixItem items[] = {{a.c_str(), 0, 0, 0, kSecond / 200}};  // 5 ms
  const WaveMixJob job{out.c_str(), 1, 44100, 32, 1, items, 1, 0};
  ASSERT_EQ(RenderWaveMix(&job), WAVEMIX_OK);
  const Bytes b = readFile(out);
  EXPECT_EQ(le16(b, 20), WAVE_FORMAT_IEEE_FLOAT);
  float peak = 0;
  // With one channel of 32-bit floats, samples start at byte 44 and are 4 bytes apart.
  for (size_t at = 44; at + 4 <= b.size(); at += 4) {
    float v;
    std::memcpy(&v, &b[at], 4);
    peak = std::max(peak, v);
  }
  EXPECT_GT(peak, 0.3f);
  EXPECT_LT(peak, 0.6f);  // the gain never reaches 1

  const std::string hi = constantMono16("hi.wav", 8192, 96000, 96000);
  const WaveMixItem one[] = {{hi.c_str(), 0, 0, 0, kSecond}};
  // Quality 1 takes the four-point path from 96000 to 44100 Hz. One second must give 44100 frames,
  // and a constant 8192 must come out unchanged, which needs interpolation weights that add up to
  // 1.
  const WaveMixJob resampled{out.c_str(), 1, 44100, 16, 0, one, 1, 1};
  ASSERT_EQ(RenderWaveMix(&resampled), WAVEMIX_OK);
  const Bytes r = readFile(out);
  EXPECT_EQ((r.size() - 44) / 2, 44100u);
  EXPECT_EQ(int16_t(le16(r, 44 + 2 * 20000)), 8192);
}

TEST(WaveMixRenderer, RefusesBadJobsAndSources) {
  const std::string a = constantMono16("ok.wav", 100, 2048);
  const std::string out = tempDir() + "/refused.wav";
  const WaveMixItem good[] = {{a.c_str(), 0, 0, 0, kSecond / 100}};
  WaveMixJob job{out.c_str(), 3, 44100, 16, 0, good, 1, 0};
  EXPECT_EQ(RenderWaveMix(&job), WAVEMIX_BADJOB);
  // Each bad field is put right before the next one is spoiled, so a refusal has one possible
  // cause.
  job.channels = 1;
  job.quality = 4;
  EXPECT_EQ(RenderWaveMix(&job), WAVEMIX_BADJOB);
  job.quality = 0;
  job.itemCount = 0;
  EXPECT_EQ(RenderWaveMix(&job), WAVEMIX_BADJOB);
  // Removes what an earlier run may have left, so that the check below speaks only of this job: a
  // source that cannot be opened must leave no output file.
  std::filesystem::remove(out);
  const WaveMixItem missing[] = {{"/no/such.wav", 0, 0, 0, kSecond}};
  const WaveMixJob bad{out.c_str(), 1, 44100, 16, 0, missing, 1, 0};
  EXPECT_EQ(RenderWaveMix(&bad), WAVEMIX_SOURCEFAILED);
  EXPECT_FALSE(std::filesystem::exists(out));
  // An excerpt that begins past the file's data plays silence instead of reading backwards.
  const WaveMixItem past[] = {{a.c_str(), 0, 0, kSecond, 2 * kSecond}};
  const WaveMixJob late{out.c_str(), 1, 44100, 16, 0, past, 1, 0};
  ASSERT_EQ(RenderWaveMix(&late), WAVEMIX_OK);
  const Bytes b = readFile(out);
  for (size_t at = 44; at + 2 <= b.size(); at += 2) ASSERT_EQ(le16(b, at), 0) << at;
  // Exactly 1024 frames is one block; 1025 one more of a single frame.
  for (LONGLONG frames : {1024, 1025}) {
    // Rounded down, 1024 frames would be 232199 units, just short of the last frame. The added
    // unit makes it 232200, slightly over 1024 frames and far from 1025.
    const WaveMixItem it[] = {{a.c_str(), 0, 0, 0, frames * kSecond / 44100 + 1}};
    const WaveMixJob j{out.c_str(), 1, 44100, 16, 0, it, 1, 0};
    ASSERT_EQ(RenderWaveMix(&j), WAVEMIX_OK);
    EXPECT_EQ((readFile(out).size() - 44) / 2, size_t(frames));
  }
}

// A file cut short of its declared data: the missing stretch plays as silence, and the next
// segment still starts at its own frame of the file.
TEST(WavePlaybackSource, CutFileKeepsLaterSegmentsInPlace) {
  // The header declares 88200 bytes, or 44100 mono frames, but only 1000 frames follow.
  const std::string path = writeFile("cutplay.wav", cutWave(Fmt{}, 44100 * 2, pcm16(std::vector<int16_t>(1000, 16384))));
  WaveFileReader src(44100, 1024, 2, 0);
  ASSERT_TRUE(src.ScheduleSegment(path.c_str(), 0, 0, kSecond / 10, 0, 0));       // frames 0..4410
  ASSERT_TRUE(src.ScheduleSegment(path.c_str(), kSecond / 5, 0, kSecond / 100, 0, 0));  // again from 0
  Rig rig(1024 * 10);
  LONGLONG pos = 0;
  while (src.HasQueuedSegments()) {
    // Stops the loop with a failure before a block would run past the ring, should the queue never
    // empty.
    ASSERT_LT(pos, 1024 * 10);
    ASSERT_TRUE(src.Render(rig.Rings(), 2, UINT(pos), 1024, pos, rig.raw.data(), rig.scratch.data()));
    pos += 1024;
  }
  const float v = 0.5f * 0.70794576f;
  EXPECT_NEAR(rig.left[999], v, 1e-6);
  // Frame 999 is the last one the file holds. The rest of the first segment, up to frame 4410, and
  // the gap up to 8820 are silent.
  EXPECT_FLOAT_EQ(rig.left[1000], 0.0f);
  EXPECT_FLOAT_EQ(rig.left[8819], 0.0f);
  // The second segment starts at 0.2 s, frame 8820, and reads the file from its beginning again.
  // It lasts 441 frames, so 8820 + 440 is its last.
  EXPECT_NEAR(rig.left[8820], v, 1e-6);
  EXPECT_NEAR(rig.right[8820 + 440], v, 1e-6);
  EXPECT_FLOAT_EQ(rig.left[8820 + 441], 0.0f);
}

// A source cut short of its declared data still gives the samples it holds.
TEST(WaveMixRenderer, CutSourceGivesTheSamplesItHolds) {
  const std::string a = writeFile("mixcut.wav", cutWave(Fmt{}, 44100 * 2, pcm16(std::vector<int16_t>(10000, 16384))));
  const std::string out = tempDir() + "/mixcut-out.wav";
  const WaveMixItem items[] = {{a.c_str(), 0, 0, 0, kSecond / 2}};
  const WaveMixJob job{out.c_str(), 1, 44100, 16, 0, items, 1, 0};
  ASSERT_EQ(RenderWaveMix(&job), WAVEMIX_OK);
  const Bytes b = readFile(out);
  // The length follows the excerpt asked for, 0.5 s or 22050 frames, not the 10000 frames present.
  ASSERT_EQ((b.size() - 44) / 2, 22050u);
  auto at = [&](size_t f) { return int16_t(le16(b, 44 + f * 2)); };
  // Still at full level, because the fade-out belongs to the excerpt's end near frame 22050 and
  // not to the place where the data stops.
  EXPECT_NEAR(at(9999), 16384, 2);
  EXPECT_EQ(at(10000), 0);
}
