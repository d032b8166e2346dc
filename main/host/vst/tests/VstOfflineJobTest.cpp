/*
 * Renders small WAVE files through CVstOfflineJob with a fixture effect, then checks the output
 * bytes, the calls the fixture logged and the progress calls. MakeWave writes a source into the
 * test folder, Request pairs it with an output path and a time range, and Job holds the fixture,
 * effect, job and progress recorder wired together. After Run, the output is read back whole and
 * indexed by fixed offsets: the sizes at bytes 4 and 40, the samples from byte 44. Failing runs
 * are checked for their result, and in most cases for leaving no output file.
 */
#include "main/host/vst/VstOfflineJob.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "main/host/vst/VstEffect.h"
#include "main/host/vst/VstPlugin.h"
#include "main/host/vst/tests/FixtureLoader.h"
#include "platform/afx/ui/App.h"

using namespace zep::vst;
using zep::vsthost::test::DefaultConfig;
using zep::vsthost::test::Fixture;

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector, so a size check has to come before any
// indexing into the result.
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Reads four bytes, low byte first, with no bounds check: `at + 4` must not pass the end. The
// widening to uint32_t comes before the shifts, so a top byte of 0x80 or more does not land in the
// sign bit of an int.
uint32_t Le32(const Bytes& b, size_t at) {
  return b[at] | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}

// A plain WAVE file; `tail` is appended after the data chunk (another chunk, say).
std::string MakeWave(const std::string& name, WORD tag, WORD channels, DWORD rate, WORD bits, const Bytes& data,
                     const Bytes& tail = {}) {
  const std::string path = testing::TempDir() + "/" + name;
  const WaveFormat fmt = MakeWaveFormat(tag, channels, rate, bits);
  BYTE header[44];
  BuildWaveHeader(header, fmt, static_cast<DWORD>(data.size()));
  Bytes all(header, header + 44);
  all.insert(all.end(), data.begin(), data.end());
  // RIFF chunks start on even offsets, so odd data gets a zero byte. The data size in the header
  // keeps the odd count.
  if (data.size() & 1) all.push_back(0);
  all.insert(all.end(), tail.begin(), tail.end());
  // The RIFF size is written again here because it must also cover the pad byte and the tail: 1001
  // data bytes and no tail give 44 + 1001 + 1 - 8 = 1038.
  const uint32_t riff = static_cast<uint32_t>(all.size() - 8);
  std::memcpy(all.data() + 4, &riff, 4);
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // its path is handed to a job.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(all.size()));
  return path;
}

// Low byte first, as WAVE stores samples: -2 is 0xFFFE and becomes FE FF.
Bytes Pcm16(const std::vector<int16_t>& v) {
  Bytes b;
  for (int16_t s : v) {
    b.push_back(static_cast<uint8_t>(s));
    b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  }
  return b;
}

// Writes each call down as a line of text, so that a test can compare kinds, arguments and order
// in a single check.
struct Progress : zep::vsthost::OfflineProgress {
  std::vector<std::string> calls;
  void SetTextId(int pane, UINT id) override { calls.push_back("text " + std::to_string(pane) + " " + std::to_string(id)); }
  void SetRange(int lo, int hi) override { calls.push_back("range " + std::to_string(lo) + " " + std::to_string(hi)); }
  void SetPos(int pane, int pos) override { calls.push_back("pos " + std::to_string(pane) + " " + std::to_string(pos)); }
  void End() override { calls.push_back("end"); }
};

// The fixture is declared first: the effect loads from its path, and members are destroyed in
// reverse, so the fixture outlives the effect.
struct Job {
  explicit Job(const zep::vst::fixture::Config& config) : fixture(config) {
    // An ASSERT cannot be used in a constructor, since it returns from the function. The 512 is
    // the block size that shows up later in the logged process calls.
    EXPECT_EQ(effect.Create(fixture.Path().c_str(), 44100, 512), S_OK);
    job.SetOwnerPointer(&effect).SetProgress(&progress);
  }
  // Gain through parameter 0 (0.5 is unity).
  void SetGain(float g) {
    CVstPlugin* plugin = nullptr;
    effect.GetPlugin(&plugin);
    plugin->SetParameter(0, g / 2);
  }
  Fixture fixture;
  CVstEffect effect;
  CVstOfflineJob job;
  Progress progress;
};

// The preview limit of 2000 ms is filled in for each request; the preview test, which passes TRUE
// to Run, is the one that checks it.
VstOfflineRequest Request(const std::string& source, const std::string& output, int64_t start, int64_t end) {
  VstOfflineRequest r;
  r.sourcePath = source;
  r.outputPath = output;
  r.startTime = start;
  r.endTime = end;
  r.sampleRate = 44100;
  r.previewLimitMs = 2000;
  return r;
}

// One second in 100-ns units. 1000 frames at 44.1 kHz last 226757.37 units; cut down to 226757
// they would come back as 999 whole frames, while 226758 gives 1000.
constexpr int64_t kSecond = 10000000;

// Frames as 100-ns time at 44.1 kHz, rounded up so the frame count comes out exact.
int64_t FramesToTime(int64_t frames) { return (frames * kSecond + 44099) / 44100; }

TEST(VstOfflineJob, SixteenBitStereoKeepsHeaderAndFramesAndAppliesTheGain) {
  Job j(DefaultConfig());
  j.SetGain(0.5f);
  std::vector<int16_t> s;
  // Left samples rise and right ones fall, up to 15992 in size, so a swapped channel or a lost
  // sign shows up.
  for (int i = 0; i < 2000; ++i) s.push_back(static_cast<int16_t>((i % 2 ? -1 : 1) * (i * 8)));
  const std::string src = MakeWave("s16.wav", 1, 2, 44100, 16, Pcm16(s));
  const std::string out = testing::TempDir() + "/s16_out.wav";
  ASSERT_EQ(j.job.Run(Request(src, out, 0, FramesToTime(1000)), FALSE), S_OK);
  const Bytes b = ReadAll(out);
  ASSERT_EQ(b.size(), 44u + 4000);
  const Bytes in = ReadAll(src);
  // Bytes 8 to 39 run from the WAVE tag through the format to the data tag, leaving out the two
  // size fields, which are checked on their own.
  EXPECT_TRUE(std::equal(in.begin() + 8, in.begin() + 40, b.begin() + 8));  // format as the source
  EXPECT_EQ(Le32(b, 4), 4000u + 36);
  EXPECT_EQ(Le32(b, 40), 4000u);
  for (int i = 0; i < 2000; ++i) {
    // The two bytes are joined as an int, and the cast to int16_t brings back the sign. The
    // tolerance of 1 below leaves room for rounding when an odd value is halved.
    const int16_t got = static_cast<int16_t>(b[44 + 2 * i] | (b[45 + 2 * i] << 8));
    EXPECT_NEAR(got, s[static_cast<size_t>(i)] / 2, 1) << i;
  }
  // 1000 frames: blocks of 512 and 488, progress 1 to 2.
  const auto calls = j.fixture.CallsOf(-1);
  // The key -1 picks the process calls out of the log, and their `index` holds the number of
  // frames.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].index, 512);
  EXPECT_EQ(calls[1].index, 488);
  // One position for each of the two blocks, counted from 0, with the end last. An extra, missing
  // or reordered call fails the comparison.
  EXPECT_EQ(j.progress.calls, (std::vector<std::string>{"text 0 3067", "range 1 2", "pos 1 0", "pos 1 1", "end"}));
  // sox reads the same header.
  const std::string cmd = "sox --i -r " + out + " 2>&1";
  // popen succeeds once a shell starts, so on a machine without sox the shell's own message
  // arrives through 2>&1 and the comparison fails.
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char line[64] = {};
    fgets(line, sizeof line, p);
    pclose(p);
    EXPECT_STREQ(line, "44100\n");
  }
}

// The effect reports a delay of 100 frames. The job must drop the first 100 frames it gets back
// and feed 100 more at the end, or the output would start late and lose its tail.
TEST(VstOfflineJob, LatencyIsRemovedExactly) {
  auto config = DefaultConfig();
  config.initialDelay = 100;
  Job j(config);
  std::vector<int16_t> s(2000);
  // Each sample holds its own position plus one, so at unity gain the first and last output values
  // tell exactly which source samples they are.
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(i + 1);
  const std::string src = MakeWave("lat.wav", 1, 2, 44100, 16, Pcm16(s));
  const std::string out = testing::TempDir() + "/lat_out.wav";
  ASSERT_EQ(j.job.Run(Request(src, out, 0, FramesToTime(1000)), FALSE), S_OK);
  const Bytes b = ReadAll(out);
  ASSERT_EQ(Le32(b, 40), 4000u);
  EXPECT_EQ(static_cast<int16_t>(b[44] | (b[45] << 8)), 1);  // first source sample first
  // Offset 3998 is the last of the 2000 samples; finding 2000 there shows that the delayed tail
  // was fetched.
  EXPECT_EQ(static_cast<int16_t>(b[44 + 3998] | (b[45 + 3998] << 8)), 2000);
  // 1100 frames through the effect: 512 + 512 + 76.
  EXPECT_EQ(j.fixture.CallsOf(-1).back().index, 76);
}

TEST(VstOfflineJob, OddEightBitMonoGetsAPadByteCountedInTheRiffSize) {
  Job j([] {
    auto c = DefaultConfig();
    c.flags |= effFlagsCanMono;
    return c;
  }());
  Bytes data(1001);
  // 8-bit WAVE samples are unsigned with silence at 128, so these run from 128 to 177.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(128 + (i % 50));
  const std::string src = MakeWave("u8.wav", 1, 1, 44100, 8, data);
  const std::string out = testing::TempDir() + "/u8_out.wav";
  ASSERT_EQ(j.job.Run(Request(src, out, 0, FramesToTime(1001)), FALSE), S_OK);
  const Bytes b = ReadAll(out);
  ASSERT_EQ(b.size(), 44u + 1001 + 1);
  // The file is 44 + 1001 + 1 = 1046 bytes, so the RIFF size is 1038, pad byte included.
  EXPECT_EQ(Le32(b, 4), b.size() - 8);
  EXPECT_EQ(b.back(), 0);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), b.begin() + 44));  // unity gain
}

// Tag 3 is IEEE float and tag 1 is integer PCM. A sine of amplitude 0.25 is doubled to 0.5, which
// stays clear of clipping in each format.
TEST(VstOfflineJob, FloatIsProcessedWithoutConversionAt24And32Bits) {
  struct Row {
    const char* name;
    WORD tag;
    WORD bits;
  } rows[] = {{"f32", 3, 32}, {"i32", 1, 32}, {"i24", 1, 24}};
  for (const Row& row : rows) {
    Job j(DefaultConfig());
    j.SetGain(2.0f);
    const size_t bytes = 2 * 600 * row.bits / 8;
    Bytes data(bytes);
    for (size_t i = 0; i < 1200; ++i) {
      const double v = 0.25 * std::sin(static_cast<double>(i) * 0.01);
      if (row.tag == 3) {
        const float f = static_cast<float>(v);
        std::memcpy(&data[i * 4], &f, 4);
      } else {
        // Full scale is 2^23 or 2^31. With values inside ±0.25 the product fits an int32_t.
        const auto x = static_cast<int32_t>(v * (row.bits == 24 ? 8388608.0 : 2147483648.0));
        for (int k = 0; k < row.bits / 8; ++k) data[i * row.bits / 8 + k] = static_cast<uint8_t>(x >> (8 * k));
      }
    }
    const std::string src = MakeWave(std::string(row.name) + ".wav", row.tag, 2, 44100, row.bits, data);
    const std::string out = testing::TempDir() + "/" + row.name + "_out.wav";
    ASSERT_EQ(j.job.Run(Request(src, out, 0, FramesToTime(600)), FALSE), S_OK) << row.name;
    const Bytes b = ReadAll(out);
    ASSERT_EQ(b.size(), 44 + bytes) << row.name;
    const Bytes in = ReadAll(src);
    // Bytes 20 to 35 are the format fields, from the tag to the bits per sample.
    EXPECT_TRUE(std::equal(in.begin() + 20, in.begin() + 36, b.begin() + 20)) << row.name;
    // The step is odd, so the samples looked at alternate between left and right.
    for (size_t i = 0; i < 1200; i += 97) {
      double got;
      if (row.tag == 3) {
        float f;
        std::memcpy(&f, &b[44 + i * 4], 4);
        got = f;
      } else {
        int32_t x = 0;
        for (int k = 0; k < row.bits / 8; ++k) x |= static_cast<int32_t>(b[44 + i * row.bits / 8 + k]) << (8 * k);
        // Carries the sign of a 24-bit value into the top byte: 0x00FFFFFF goes to 0xFFFFFF00 and
        // then to -1.
        if (row.bits == 24) x = (x << 8) >> 8;
        got = x / (row.bits == 24 ? 8388608.0 : 2147483648.0);
      }
      // The tolerance is smaller than one 16-bit step, about 3e-5, so a detour through 16-bit
      // samples would show.
      EXPECT_NEAR(got, 0.5 * std::sin(static_cast<double>(i) * 0.01), 1e-5) << row.name << " " << i;
    }
  }
}

TEST(VstOfflineJob, RangesAreBoundedByTheData) {
  Job j(DefaultConfig());
  std::vector<int16_t> s(2000, 1000);
  // A LIST chunk after the data must never be rendered as samples.
  Bytes list = {'L', 'I', 'S', 'T', 8, 0, 0, 0, 'I', 'N', 'F', 'O', 0x7F, 0x7F, 0x7F, 0x7F};
  const std::string src = MakeWave("list.wav", 1, 2, 44100, 16, Pcm16(s), list);
  const std::string out = testing::TempDir() + "/list_out.wav";
  // Ten seconds are asked of a source that holds 1000 frames, about 23 ms: the end is cut to the
  // data and the run still succeeds.
  ASSERT_EQ(j.job.Run(Request(src, out, 0, 10 * kSecond), FALSE), S_OK);
  EXPECT_EQ(Le32(ReadAll(out), 40), 4000u);  // 1000 frames, not a sample more

  struct Row {
    const char* name;
    int64_t start;
    int64_t end;
  } bad[] = {{"end before start", FramesToTime(500), FramesToTime(100)},
             {"start past the data", FramesToTime(1500), FramesToTime(1600)}};
  for (const Row& row : bad) {
    const std::string none = testing::TempDir() + "/none_out.wav";
    // A file left by an earlier row or run would spoil the check that a failed run creates none.
    unlink(none.c_str());
    EXPECT_EQ(j.job.Run(Request(src, none, row.start, row.end), FALSE), E_FAIL) << row.name;
    EXPECT_NE(access(none.c_str(), F_OK), 0) << row.name;
  }
  // Damaged and missing sources: no file either.
  const std::string damaged = testing::TempDir() + "/damaged.wav";
  std::ofstream(damaged, std::ios::binary) << "RIFF\x10\0\0\0WAVEfmt ";
  for (const std::string& source : {damaged, testing::TempDir() + "/missing.wav"}) {
    const std::string none = testing::TempDir() + "/none_out.wav";
    unlink(none.c_str());
    EXPECT_EQ(j.job.Run(Request(source, none, 0, kSecond), FALSE), E_FAIL) << source;
    EXPECT_NE(access(none.c_str(), F_OK), 0);
  }
}

// An output file that cannot be created is told once, and the run fails.
TEST(VstOfflineJob, AnOutputThatCannotBeCreatedIsToldOnceAndFails) {
  Job j(DefaultConfig());
  const std::string src = MakeWave("nowhere.wav", 1, 2, 44100, 16, Pcm16(std::vector<int16_t>(200, 100)));
  // Static because the hook is a lambda without captures, which cannot reach an ordinary local. It
  // is cleared since it keeps its contents if the test is repeated in one process.
  static std::vector<std::string> boxes;
  boxes.clear();
  AfxSetMessageBoxHook([](LPCTSTR text, LPCTSTR, UINT) {
    boxes.emplace_back(text);
    return IDOK;
  });
  const HRESULT hr = j.job.Run(Request(src, testing::TempDir() + "/missing_folder/out.wav", 0, FramesToTime(100)), FALSE);
  // The hook comes off before the checks, so that later message boxes do not land in this list.
  AfxSetMessageBoxHook(nullptr);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(boxes, std::vector<std::string>{"Audio Record Folder or File Name may be invalid."});
}

TEST(VstOfflineJob, PreviewIsLimitedAndTheEffectRunsAtTheSourceRate) {
  Job j(DefaultConfig());
  std::vector<int16_t> s(2 * 22050 * 10, 100);
  const std::string src = MakeWave("long.wav", 1, 2, 22050, 16, Pcm16(s));
  const std::string out = testing::TempDir() + "/preview_out.wav";
  VstOfflineRequest r = Request(src, out, 0, 10 * kSecond);
  r.sampleRate = 48000;  // the request's rate is not the samples' rate
  ASSERT_EQ(j.job.Run(r, TRUE), S_OK);
  // Two seconds of the ten, at 2 channels, 22050 frames a second and 2 bytes a sample: 176400
  // bytes.
  EXPECT_EQ(Le32(ReadAll(out), 40), 2u * 2 * 22050 * 2);
  // The effect was created at 44100, so the run itself must have moved it to the source's rate.
  EXPECT_EQ(j.effect.GetModule()->GetSampleRate(), 22050u);
  EXPECT_EQ(j.fixture.CallsOf(effSetSampleRate).back().opt, 22050.0f);
}

}  // namespace
