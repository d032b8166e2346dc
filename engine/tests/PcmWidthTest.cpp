// Wave and kernel-streaming streams at every sample width: the interleaved conversions, the
// rate masks, and streams through ALSA's null PCM and our null device.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/AudioDeviceManager.h"
#include "engine/Conversion.h"
#include "engine/tests/DeviceByName.h"
#include "engine/tests/TestHost.h"
#include "platform/com/Com.h"

namespace {

using namespace engine;

// Reads one sample back from an interleaved block. The index counts samples, not frames, so left
// of frame i is 2 * i and right is 2 * i + 1. One-byte samples come back unsigned, the wider ones
// signed.
int64_t Sample(const std::vector<uint8_t>& block, int bytes, int index) {
  const uint8_t* p = block.data() + static_cast<size_t>(index) * bytes;
  switch (bytes) {
    case 1: return p[0];
    case 2: return static_cast<int16_t>(p[0] | p[1] << 8);
    // Flipping the sign bit and subtracting it extends 24 bits to a full integer: 0x800000 becomes
    // 0 - 0x800000 = -8388608, and 0x7FFFFF becomes 0xFFFFFF - 0x800000 = 8388607.
    case 3: return ((p[0] | p[1] << 8 | p[2] << 16) ^ 0x800000) - 0x800000;
    default: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

const std::vector<float> kInputs = {1.0f, -1.0f, 1.5f, -1.5f, 0.3f, -0.3f, 0.0f, 0.5f, -0.25f};

TEST(PcmWidthTest, OutputScalesClampsAndTruncatesAtEveryWidth) {
  // Expected values follow kInputs in order, and full scale is 2^(8 * bytes - 1). For 0.3 in one
  // byte, 38.4 truncates to 38 and gives 128 + 38 = 166, while -0.3 gives 90. At four bytes the
  // result is 644245120, not 644245094, because the nearest float to 0.3 is slightly larger.
  struct Case {
    int bytes;
    std::vector<int64_t> expected;
  } cases[] = {
      {1, {255, 0, 255, 0, 166, 90, 128, 192, 96}},  // unsigned: 128 + truncated x * 128
      {2, {32767, -32768, 32767, -32768, 9830, -9830, 0, 16384, -8192}},
      {3, {8388607, -8388608, 8388607, -8388608, 2516582, -2516582, 0, 4194304, -2097152}},
      {4, {2147483647, -2147483647 - 1, 2147483647, -2147483647 - 1, 644245120, -644245120, 0, 1073741824, -536870912}},
  };
  // Reversing the left channel makes a channel mix-up visible.
  const std::vector<float> right(kInputs.rbegin(), kInputs.rend());
  const float* src[2] = {kInputs.data(), right.data()};
  const int n = static_cast<int>(kInputs.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // The block is exactly two samples per frame, and the 0xEE fill shows up as a wrong value
    // wherever the converter skips a sample.
    std::vector<uint8_t> block(2 * n * c.bytes, 0xEE);
    FloatToPcm(c.bytes, src, block.data(), n);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(Sample(block, c.bytes, 2 * i), c.expected[i]) << "left " << kInputs[i];
      EXPECT_EQ(Sample(block, c.bytes, 2 * i + 1), c.expected[n - 1 - i]) << "right " << right[i];
    }
  }
}

TEST(PcmWidthTest, InputSplitsChannelsAtEveryWidth) {
  // The bytes are low byte first, so 00 80 is -32768. At four bytes the largest positive sample is
  // expected as 1.0 because a float cannot hold 2147483647 / 2147483648.
  struct Case {
    int bytes;
    std::vector<uint8_t> frames;  // two stereo frames: full scale negative, then silence and half
    float expected[4];
  } cases[] = {
      {1, {0x00, 0xFF, 0x80, 0xC0}, {-1.0f, 127.0f / 128, 0.0f, 0.5f}},
      {2, {0x00, 0x80, 0xFF, 0x7F, 0, 0, 0x00, 0x40}, {-1.0f, 32767.0f / 32768, 0.0f, 0.5f}},
      {3, {0, 0, 0x80, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0x40}, {-1.0f, 8388607.0f / 8388608, 0.0f, 0.5f}},
      {4, {0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0x40}, {-1.0f, 1.0f, 0.0f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // 9 lies outside the range of converted samples, so an element that was never written fails
    // its check.
    float l[2] = {9, 9}, r[2] = {9, 9};
    float* dst[2] = {l, r};
    PcmToFloat(c.bytes, c.frames.data(), dst, 2, 2);
    EXPECT_FLOAT_EQ(l[0], c.expected[0]);
    EXPECT_FLOAT_EQ(r[0], c.expected[1]);
    EXPECT_FLOAT_EQ(l[1], c.expected[2]);
    EXPECT_FLOAT_EQ(r[1], c.expected[3]);
    // Mono reads consecutive samples into one channel.
    float mono[4] = {9, 9, 9, 9};
    // The same bytes serve as four mono frames in place of two stereo ones. The second channel
    // pointer is null, so a one-channel call must not write through it.
    float* one[2] = {mono, nullptr};
    PcmToFloat(c.bytes, c.frames.data(), one, 1, 4);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(mono[i], c.expected[i]);
  }
  // One-byte samples are unsigned with their midpoint at 0x80; the signed widths are silent at 0.
  EXPECT_EQ(PcmSilence(1), 0x80);
  EXPECT_EQ(PcmSilence(3), 0);
}

// A host that keeps the first input sample of every buffer's largest deviation from silence.
class InputHost : public test::TestHost {
 public:
  STDMETHODIMP ProcessBuffer(INT timeMs, INT inCount, void** raw, float** in, INT outCount, float** out, INT a,
                             INT b) override {
    // The input array or its first channel may be missing, so both are tested before the read.
    if (in && in[0]) {
      const float v = in[0][0] < 0 ? -in[0][0] : in[0][0];
      if (v > worstInput) worstInput = v;
    }
    // The base class still counts the buffer and fills the output, which the wait in Stream relies
    // on.
    return TestHost::ProcessBuffer(timeMs, inCount, raw, in, outCount, out, a, b);
  }
  // Atomic because the stream's callback writes it while the test thread reads it.
  std::atomic<float> worstInput{0.0f};
};

class WidthStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    host = new InputHost;
    host->AddRef();
    ASSERT_EQ(manager.SetCallback(host), S_OK);
  }
  void TearDown() override {
    // The manager gives up the callback before the test drops its own reference to the host.
    manager.ReleaseCallback();
    host->Release();
    CoUninitialize();
  }
  // Gives -1 for a missing device, so callers check the index before they select it.
  int Find(INT kind, const std::string& name) { return DeviceByName(manager, kind, name); }
  // Opens, checks the input format, streams a few buffers and stops.
  void Stream(int width) {
    INT r[3];
    ASSERT_EQ(manager.Open(r), S_OK);
    INT format[2];
    ASSERT_EQ(manager.GetChannelFormat(1, format), S_OK);
    EXPECT_EQ(format[0], 1);
    EXPECT_EQ(format[1], width + 8);  // this width, interleaved
    ASSERT_EQ(manager.Start(), S_OK);
    // Waits for four buffers but gives up after 2000 sleeps of 1 ms, so a stalled stream fails the
    // count below instead of hanging the test.
    for (int i = 0; i < 2000 && host->buffers < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(manager.Stop(), S_OK);
    EXPECT_GE(host->buffers, 4);
    EXPECT_TRUE(host->inputSeen);
    // This catches a wrong zero level: unsigned silence is 0x80, and a buffer of plain zeros would
    // read as -1.0 and leave 1.0 here.
    EXPECT_EQ(host->worstInput, 0.0f) << "null input is silence at every width";
    // Without this reset the next width would pass on buffers counted for the previous one. The
    // other host fields carry over, so inputSeen stays true after the first width.
    host->buffers = 0;
  }

  AudioDeviceManager manager{nullptr};
  InputHost* host = nullptr;
};

TEST_F(WidthStreamTest, WaveDevicesStreamAtEveryWidth) {
  for (const char* name : {"ALSA Null", "Null Audio Device"}) {
    const int out = Find(ENGINE_KIND_WAVE_OUT, name), in = Find(ENGINE_KIND_WAVE_IN, name);
    ASSERT_GE(out, 0) << name;
    ASSERT_GE(in, 0) << name;
    for (int width = 0; width < 4; ++width) {
      SCOPED_TRACE(std::string(name) + " width " + std::to_string(width));
      DWORD masks[4];
      ASSERT_EQ(manager.GetDeviceFormats(nullptr, ENGINE_KIND_WAVE_IN, in, 1, masks), S_OK);
      // The masks hold one entry per width, and these devices must report the same set of rates in
      // each.
      EXPECT_EQ(masks[width], 0x1u | 0x2u | 0x4u | 0x20u | 0x80u);
      // Devices, mode and rate are set again for each width, before Stream opens the device.
      ASSERT_EQ(manager.SelectDevice(ENGINE_KIND_WAVE_IN, in, 2), S_OK);
      ASSERT_EQ(manager.SelectDevice(ENGINE_KIND_WAVE_OUT, out, 2), S_OK);
      ASSERT_EQ(manager.SetMode(ENGINE_MODE_WAVE, width), S_OK);
      ASSERT_EQ(manager.SetSampleRate(48000), S_OK);
      Stream(width);
    }
  }
}

TEST_F(WidthStreamTest, KernelStreamingNullDeviceStreamsAtEveryWidth) {
  const int out = Find(ENGINE_KIND_KS_OUT, "Null Audio Device"), in = Find(ENGINE_KIND_KS_IN, "Null Audio Device");
  ASSERT_GE(out, 0);
  ASSERT_GE(in, 0);
  for (int width = 0; width < 4; ++width) {
    SCOPED_TRACE(width);
    ASSERT_EQ(manager.SelectDevice(ENGINE_KIND_KS_IN, in, 2), S_OK);
    ASSERT_EQ(manager.SelectDevice(ENGINE_KIND_KS_OUT, out, 2), S_OK);
    ASSERT_EQ(manager.SetMode(ENGINE_MODE_KS, width), S_OK);
    ASSERT_EQ(manager.SetSampleRate(48000), S_OK);
    INT size = 0;
    // The query names the input device, the rate and the width. It travels as a pointer cast to an
    // integer, and the answer is written to size through the other one.
    const INT query[5] = {1, in, 2, 48000, width};
    EXPECT_EQ(manager.DeviceCommand(ENGINE_MODE_KS, 0, reinterpret_cast<INT_PTR>(&size), reinterpret_cast<INT_PTR>(query)),
              S_OK);
    EXPECT_GT(size, 0);
    Stream(width);
  }
}

}  // namespace
