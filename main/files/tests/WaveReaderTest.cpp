/*
 * Googletest cases that write small generated WAV files to disk and check how WaveFileReader and
 * AudioFileReader accept them, play them and reduce them to peaks. The acceptance cases push the
 * same bytes through four ways of opening a file and expect one verdict from them. The conversion
 * cases work on memory buffers without a file, comparing samples with exact expected values. The
 * peak cases hand arrays to BuildPeaks and release them with FreePeakArrays before the next build
 * reuses the same variables.
 */
#include "main/files/AudioFileReader.h"
#include "framework/audio/WaveFile.h"
#include "main/files/WaveFileReader.h"
#include "main/files/tests/WaveTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace wavetest;

namespace {

// Fills interleaved samples with a repeatable pattern from -1000 to 999, so neighbours differ and
// a read from the wrong offset shows up. Sample 0 is -1000 and sample 1 is -963. The byte length
// is frames x channels x 2.
Bytes tone16(size_t frames, int channels) {
  std::vector<int16_t> s(frames * channels);
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t((i * 37) % 2000 - 1000);
  return pcm16(s);
}

// The payload length is the caller's choice because the tests need odd and zero lengths: RIFF
// chunks are padded to even length, so a reader that ignores the pad byte would look for the next
// chunk one byte too early.
Bytes listChunk(size_t size) {
  Bytes b;
  chunk(b, "LIST", Bytes(size, 'x'));
  return b;
}

}  // namespace

// ---- acceptance ----

TEST(WaveAcceptance, EveryReaderTakesTheSameFiles) {
  struct Case {
    const char* name;
    Bytes file;
    bool accepted;
  };
  Fmt stereo;
  stereo.channels = 2;
  Fmt fmt18;
  fmt18.size = 18;
  Fmt fmt14;
  fmt14.size = 14;
  Fmt rate8k;
  rate8k.rate = 8000;
  Fmt rate32k;
  rate32k.rate = 32000;
  Fmt three;
  three.channels = 3;
  Fmt extensible;
  extensible.tag = 0xFFFE;
  Fmt bits12;
  bits12.bits = 12;
  Fmt zeroAlign;
  zeroAlign.blockAlign = 0;
  Fmt zeroChannels;
  zeroChannels.channels = 0;
  Fmt wrongAlign;
  // Mono 16-bit frames take 2 bytes, so 3 contradicts the other fields. Formats that leave
  // blockAlign alone get a matching value, as the stereo file reporting 4 shows.
  wrongAlign.blockAlign = 3;
  Fmt float32;
  float32.tag = 3;
  float32.bits = 32;

  // A complete RIFF chunk of another form, 4 bytes of id plus 20 zero bytes, stands in front of a
  // valid wave. A reader has to step over the first form by its size instead of giving up on it.
  Bytes otherFormFirst;
  {
    Bytes other;
    putId(other, "AVI ");
    other.insert(other.end(), 20, 0);
    chunk(otherFormFirst, "RIFF", other);
    const Bytes w = wave(stereo, tone16(100, 2));
    otherFormFirst.insert(otherFormFirst.end(), w.begin(), w.end());
  }
  Bytes dataTooLong = wave(Fmt{}, tone16(100, 1));
  // The 200 sample bytes end the file and the 32-bit little-endian size stands just before them,
  // so this index hits its lowest byte. The size goes from 200 (0xC8) to 255, which is 55 bytes
  // more than the file holds.
  dataTooLong[dataTooLong.size() - 200 - 4] = 0xFF;  // data size byte 0 -> beyond the RIFF size
  Bytes dataFirst;
  {
    Bytes body;
    putId(body, "WAVE");
    chunk(body, "data", tone16(10, 1));
    chunk(body, "fmt ", fmtBody(Fmt{}));
    chunk(dataFirst, "RIFF", body);
  }
  Bytes truncated = wave(Fmt{}, tone16(100, 1));
  // 30 bytes cover the 12-byte RIFF header, an 8-byte chunk header and 10 bytes of that chunk's
  // body, so the file ends before any sample.
  truncated.resize(30);

  const Case cases[] = {
      {"plain stereo", wave(stereo, tone16(100, 2)), true},
      {"other RIFF form first", otherFormFirst, true},
      {"fmt of 18 bytes", wave(fmt18, tone16(10, 1)), true},
      {"fmt of 14 bytes", wave(fmt14, tone16(10, 1)), false},
      {"odd LIST before data", wave(Fmt{}, tone16(10, 1), listChunk(7)), true},
      {"empty LIST before data", wave(Fmt{}, tone16(10, 1), listChunk(0)), true},
      {"float", wave(float32, floats({0.5f, -0.5f})), true},
      {"8 kHz", wave(rate8k, tone16(10, 1)), false},
      {"32 kHz", wave(rate32k, tone16(10, 1)), false},
      {"three channels", wave(three, tone16(10, 3)), false},
      {"extensible tag", wave(extensible, tone16(10, 1)), false},
      {"12 bits", wave(bits12, tone16(10, 1)), false},
      {"block align 0", wave(zeroAlign, tone16(10, 1)), false},
      {"0 channels", wave(zeroChannels, tone16(10, 1)), false},
      {"block align not channels x bytes", wave(wrongAlign, tone16(10, 1)), false},
      {"data larger than RIFF", dataTooLong, false},
      {"empty data", wave(Fmt{}, Bytes{}), false},
      {"data before fmt", dataFirst, false},
      {"truncated", truncated, false},
      {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0}, false},
  };
  // The file name is the same for each case, and the readers are scoped to the loop body, so they
  // are destroyed before the next case writes its file.
  for (const Case& c : cases) {
    const std::string path = writeFile("accept.wav", c.file);
    WaveFileReader inspector;
    WaveFormat fmt{};
    EXPECT_EQ(inspector.Open(path.c_str(), &fmt) == S_OK, c.accepted) << c.name;
    if (!c.accepted) {
      EXPECT_NE(inspector.GetRefusal(), nullptr) << c.name;
      EXPECT_GT(std::strlen(inspector.GetRefusal()), 10u) << c.name;
    }
    AudioFileReader reader;
    EXPECT_EQ(reader.Open(path.c_str()) != FALSE, c.accepted) << c.name;
    WaveFileReader player(44100, 1024, 2, 0);
    EXPECT_EQ(player.OpenForPlayback(path.c_str()) != FALSE, c.accepted) << c.name;
    // Zeroed at the start because the arrays are freed below for refused files too, where
    // BuildPeaks may not have filled them.
    PeakArrays l{}, r{};
    UINT groups = 0;
    WaveFileReader peaks;
    const HRESULT hr = peaks.BuildPeaks(path.c_str(), 10, &l, &r, &groups);
    EXPECT_EQ(hr == S_OK, c.accepted) << c.name;
    FreePeakArrays(l);
    FreePeakArrays(r);
  }
}

TEST(WaveAcceptance, OpenReportsFormatAndSizeAndPositionsAtData) {
  Fmt stereo;
  stereo.channels = 2;
  const Bytes data = tone16(100, 2);
  // The 3-byte LIST puts an odd chunk before the samples, so the size and position checks below
  // also depend on the padding being skipped.
  const std::string path = writeFile("fmt.wav", wave(stereo, data, listChunk(3)));
  WaveFileReader inspector;
  WaveFormat fmt{};
  // A missing format pointer is reported as an error, and the same object must still open the file
  // on the next call.
  EXPECT_EQ(inspector.Open(path.c_str(), nullptr), E_POINTER);
  ASSERT_EQ(inspector.Open(path.c_str(), &fmt), S_OK);
  EXPECT_EQ(fmt.channels, 2);
  EXPECT_EQ(fmt.blockAlign, 4);
  EXPECT_EQ(inspector.GetDataSize(), 400u);
  EXPECT_FALSE(inspector.IsOpen());

  AudioFileReader reader;
  ASSERT_TRUE(reader.Open(path.c_str()));
  // A second Open on an open reader is refused and must leave the first one intact: the frame
  // count and the read position are checked after it.
  EXPECT_FALSE(reader.Open(path.c_str()));
  EXPECT_EQ(reader.GetFrameCount(), 100u);
  BYTE first[4];
  DWORD got = 0;
  ASSERT_TRUE(reader.Read(first, 4, &got));
  // Four bytes are one stereo 16-bit frame, so a match shows that Open left the reader at the
  // first sample and not at a chunk header.
  EXPECT_EQ(0, std::memcmp(first, data.data(), 4));
}

TEST(WavePlayback, ConverterFollowsRatesAndSampleKind) {
  Fmt f24;
  f24.channels = 2;
  f24.bits = 24;
  Fmt i32;
  i32.bits = 32;
  // 600 bytes are 100 frames of 2 channels x 3 bytes; the 400 bytes below are 100 mono frames of 4
  // bytes.
  const std::string p24 = writeFile("s24.wav", wave(f24, Bytes(600, 0)));
  const std::string p32 = writeFile("i32.wav", wave(i32, Bytes(400, 0)));
  WaveFileReader at48(48000, 1024, 2, 0);
  ASSERT_TRUE(at48.OpenForPlayback(p24.c_str()));
  EXPECT_TRUE(at48.IsResampling());
  EXPECT_EQ(at48.GetConverter().GetBufferCount(), 1u);  // interleaved stereo
  EXPECT_FALSE(at48.OpenForPlayback(p24.c_str()));     // already open
  WaveFileReader at44(44100, 1024, 2, 0);
  ASSERT_TRUE(at44.OpenForPlayback(p24.c_str()));
  // The output rate equals the file's 44100 Hz here, so no resampling is expected, whereas the
  // same file at 48000 needs it.
  EXPECT_FALSE(at44.IsResampling());

  WaveFileReader integer(48000, 1024, 2, 1);
  ASSERT_TRUE(integer.OpenForPlayback(p32.c_str()));
  EXPECT_EQ(integer.GetConverter().GetMode(), 3u);
  integer.Close();
  ASSERT_TRUE(integer.OpenForPlayback(p32.c_str()));
  EXPECT_EQ(integer.GetConverter().GetMode(), 3u);  // no growth on reopening
}

// ---- conversions ----

TEST(WaveConversion, FloatToIntegerClampsAndTruncates) {
  const float in[] = {1.0f, -1.0f, 0.5f, 2.0f, -2.0f, 0.0f};
  BYTE out[6 * 4];
  FloatToPcm16(in, out, 6);
  // Full scale is 32768 here: 0.5 gives 16384 and -1.0 gives -32768, while 1.0 would give 32768
  // and is clamped to 32767.
  const int16_t want16[] = {32767, -32768, 16384, 32767, -32768, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(int16_t(out[2 * i] | out[2 * i + 1] << 8), want16[i]) << i;
  FloatToPcm8(in, out, 6);
  // Unsigned 8-bit samples are centred on 128, so 0.5 becomes 128 + 64 = 192 and silence is 128,
  // not 0.
  const BYTE want8[] = {255, 0, 192, 255, 0, 128};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], want8[i]) << i;
  FloatToPcm24(in, out, 6);
  // The 24-bit scale is 8388607, unlike the 16-bit one: -1.0 gives -8388607, and only the clamped
  // -2.0 reaches -8388608. 0.5 gives 4194303.5, truncated to 4194303.
  const int32_t want24[] = {8388607, -8388607, 4194303, 8388607, -8388608, 0};
  for (int i = 0; i < 6; ++i) {
    // The three bytes go into the top of a 32-bit word so that the shift back down by 8 carries
    // the sign into the upper byte.
    const int32_t v = int32_t(uint32_t(out[3 * i]) << 8 | uint32_t(out[3 * i + 1]) << 16 | uint32_t(out[3 * i + 2]) << 24) >> 8;
    EXPECT_EQ(v, want24[i]) << i;
  }
  const float nan[2] = {std::nanf(""), -std::nanf("")};
  BYTE quiet[8];
  FloatToPcm16(nan, quiet, 2);
  EXPECT_EQ(le16(Bytes(quiet, quiet + 4), 0), 0);  // damaged float data becomes silence
  FloatToPcm8(nan, quiet, 2);
  EXPECT_EQ(quiet[0], 128);
  FloatToPcm32(in, out, 6);
  int32_t v32;
  // Offsets 12 and 16 are samples 3 and 4, the out-of-range 2.0 and -2.0, which must saturate
  // instead of overflowing.
  std::memcpy(&v32, out + 12, 4);
  EXPECT_EQ(v32, INT32_MAX);
  std::memcpy(&v32, out + 16, 4);
  EXPECT_EQ(v32, INT32_MIN);
}

// The floats take more room than the samples they come from: widening over the same buffer must
// read every sample before its bytes are overwritten, for lengths within, at and past the sizes
// the conversion works in. The samples are exact in every width, so the floats must be too.
TEST(WaveConversion, WideningInPlaceKeepsEverySample) {
  ASSERT_TRUE(ConvertPcm8ToFloat(nullptr, 0, 10, 1));  // null buffer: nothing to do
  std::vector<float> small(4);
  // The buffer has 16 bytes, room for four floats, while ten samples would need 40 after widening.
  EXPECT_FALSE(ConvertPcm16ToFloat(small.data(), 16, 10, 1));  // would leave the buffer
  for (UINT bits : {8u, 16u, 24u, 32u}) {
    for (size_t n : {size_t(1), size_t(7), size_t(8), size_t(9), size_t(16), size_t(17), size_t(257)}) {
      // Little-endian samples v << (bits - 8), 8-bit ones offset by 128: each reads as v / 128.
      std::vector<float> ref(n), buf(n);
      // The packed samples sit at the front of the float buffer itself; at 8 bits, sample 4 starts
      // in the bytes that float 1 will occupy.
      auto* packed = reinterpret_cast<BYTE*>(buf.data());
      const UINT bytes = bits / 8;
      for (size_t i = 0; i < n; ++i) {
        const int v = int((i * 37) % 200) - 100;
        ref[i] = float(v) / 128.0f;
        // For v = -100 at 16 bits the word is -25600, and -25600 / 32768 = -0.78125 = -100 / 128.
        // At 8 bits the stored byte is 28. The cast to unsigned comes before the shift so that no
        // negative number is shifted.
        const uint32_t word = bits == 8 ? uint32_t(v + 128) : uint32_t(v) << (bits - 8);
        for (UINT b = 0; b < bytes; ++b) packed[i * bytes + b] = BYTE(word >> (8 * b));
      }
      ASSERT_TRUE(PcmToFloatInPlace(buf.data(), n, bits, WAVE_FORMAT_PCM));
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(buf[i], ref[i]) << bits << " bits, " << n << " samples, sample " << i;
    }
  }
}

// ---- peaks ----

TEST(WavePeaks, GroupsAndBytesFollowTheFormat) {
  std::vector<int16_t> s(1000, 0);
  // With 100 frames per group, sample 5 falls in group 0 and sample 150 in group 1. Peaks are
  // bytes centred on 128: -32768 maps to 0, 32767 to 255 and silence to 128.
  s[5] = -32768;
  s[150] = 32767;
  const std::string mono = writeFile("peak16.wav", wave(Fmt{}, pcm16(s)));
  WaveFileReader r;
  PeakArrays l{}, rt{};
  UINT groups = 0;
  EXPECT_EQ(r.BuildPeaks(mono.c_str(), 0, &l, &rt, &groups), E_INVALIDARG);
  ASSERT_EQ(r.BuildPeaks(mono.c_str(), 100, &l, &rt, &groups), S_OK);
  EXPECT_EQ(groups, 10u);
  // A mono file leaves the right-hand arrays null, which is why just the left ones are freed.
  EXPECT_EQ(rt.minimum, nullptr);
  EXPECT_EQ(l.minimum[0], 0);
  EXPECT_EQ(l.maximum[1], 255);
  EXPECT_EQ(l.minimum[9], 128);
  EXPECT_EQ(l.maximum[9], 128);
  FreePeakArrays(l);

  // 1050 frames make ten full groups and one of 50, so the count rounds up. The value 256 is one
  // 8-bit step above the centre, hence 129.
  const std::string odd = writeFile("peak1050.wav", wave(Fmt{}, pcm16(std::vector<int16_t>(1050, 256))));
  ASSERT_EQ(r.BuildPeaks(odd.c_str(), 100, &l, &rt, &groups), S_OK);
  EXPECT_EQ(groups, 11u);
  EXPECT_EQ(l.maximum[10], 129);
  FreePeakArrays(l);

  Fmt st;
  st.channels = 2;
  // Two interleaved frames: left is -32768 then 0, right is 32767 then 0. Mixed-up channels would
  // swap the extremes checked below.
  const std::string stereo = writeFile("peakst.wav", wave(st, pcm16({-32768, 32767, 0, 0})));
  ASSERT_EQ(r.BuildPeaks(stereo.c_str(), 2, &l, &rt, &groups), S_OK);
  EXPECT_EQ(groups, 1u);
  ASSERT_NE(rt.minimum, nullptr);
  EXPECT_EQ(l.minimum[0], 0);
  EXPECT_EQ(rt.maximum[0], 255);
  FreePeakArrays(l);
  FreePeakArrays(rt);

  Fmt fl;
  fl.tag = 3;
  fl.bits = 32;
  const std::string flt = writeFile("peakf.wav", wave(fl, floats({1.0f, -1.0f})));
  ASSERT_EQ(r.BuildPeaks(flt.c_str(), 2, &l, &rt, &groups), S_OK);
  EXPECT_EQ(l.maximum[0], 255);
  EXPECT_EQ(l.minimum[0], 0);
  FreePeakArrays(l);
}

TEST(WavePeaks, ShortFilesAndLongGroupsStayInBounds) {
  const std::string tiny = writeFile("tiny.wav", wave(Fmt{}, pcm16({100, -100, 5})));
  WaveFileReader r;
  PeakArrays l{}, rt{};
  UINT groups = 0;
  ASSERT_EQ(r.BuildPeaks(tiny.c_str(), 100, &l, &rt, &groups), S_OK);
  EXPECT_EQ(groups, 1u);
  FreePeakArrays(l);
  // A group longer than half a second of frames still reads the whole file.
  const std::string longer = writeFile("long.wav", wave(Fmt{}, pcm16(std::vector<int16_t>(100000, -1))));
  ASSERT_EQ(r.BuildPeaks(longer.c_str(), 30000, &l, &rt, &groups), S_OK);
  // 100000 / 30000 leaves 10000 frames over, which form the fourth group.
  EXPECT_EQ(groups, 4u);
  FreePeakArrays(l);
}

namespace {
// Counts the read chunks an overview takes: the work done.
struct CountingPeaks : WaveFileReader {
  void SetProgressRange(UINT count) override { range = count; }
  void StepProgress(UINT) override { ++steps; }
  UINT range = 0, steps = 0;
};
}  // namespace

// A header may declare gigabytes over a few bytes: the overview covers the bytes that are
// there, in one read, and its groups describe those bytes.
TEST(WavePeaks, DeclaredDataBeyondTheFileCostsOnlyTheBytesPresent) {
  Fmt stereoFloat;
  stereoFloat.tag = 3;
  stereoFloat.bits = 32;
  stereoFloat.channels = 2;
  stereoFloat.rate = 22050;
  Fmt mono8;
  mono8.bits = 8;
  mono8.rate = 96000;
  struct Case {
    const char* name;
    std::string path;
    UINT framesPerGroup;
    UINT groups;
  } cases[] = {
      {"mono 16-bit, 4 GB declared, 3 samples", writeFile("cut16.wav", cutWave(Fmt{}, 0xFFFFFF00u, pcm16({100, -100, 5}))), 1, 3},
      {"stereo float, 2 GB declared, 2 frames", writeFile("cutf.wav", cutWave(stereoFloat, 0x80000000u, floats({1.0f, -1.0f, 0.5f, 0.0f}))), 1, 2},
      {"mono 8-bit, 4 GB declared, header only", writeFile("cut8.wav", cutWave(mono8, 0xFFFFFF00u, {})), 7, 0},
      {"float file cut after its first samples", testData("wave-cut-float-1.wav"), 7, 3},
      {"float file cut inside a second form", testData("wave-cut-float-2.wav"), 7, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingPeaks r;
    PeakArrays l{}, rt{};
    // Starts at a value no case expects, so the header-only case passes only if BuildPeaks itself
    // writes 0.
    UINT groups = 99;
    ASSERT_EQ(r.BuildPeaks(c.path.c_str(), c.framesPerGroup, &l, &rt, &groups), S_OK);
    EXPECT_EQ(groups, c.groups);
    // At most one step, not exactly one, since a file with no sample bytes may need no read.
    // Sizing the work by the declared gigabytes would show up as many steps or a nonzero range.
    EXPECT_LE(r.steps, 1u);
    EXPECT_EQ(r.range, 0u);
    FreePeakArrays(l);
    FreePeakArrays(rt);
  }
  // The samples that are there still give their peaks.
  const std::string path = writeFile("cut16b.wav", cutWave(Fmt{}, 0xFFFFFF00u, pcm16({-32768, 32767})));
  WaveFileReader r;
  PeakArrays l{}, rt{};
  UINT groups = 0;
  ASSERT_EQ(r.BuildPeaks(path.c_str(), 2, &l, &rt, &groups), S_OK);
  ASSERT_EQ(groups, 1u);
  EXPECT_EQ(l.minimum[0], 0);
  EXPECT_EQ(l.maximum[0], 255);
  FreePeakArrays(l);
}
