// Offline rendering of WAVE ranges through fxecho and the test media objects: the path each
// source takes, headers equal to the source's, exact samples, tails and their bound, ranges cut
// to the sample data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "main/host/dmo/DmoEffect.h"
#include "main/host/dmo/OfflineProcessor.h"
#include "main/host/dmo/tests/DmoTestSupport.h"
#include "platform/afx/ui/App.h"

using namespace zep::dmofixture;
using dmotest::ComTest;
using dmotest::Le16;
using dmotest::Le32;

namespace {

// Times count units of 100 ns, so 10,000,000 make a second and frame 441 at 44100 Hz lies at
// 100,000.
constexpr int64_t kSecond = 10000000;

// The process number keeps test programs that run at the same time apart; tests within one program
// keep apart through the name.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "/dmo_" + std::to_string(getpid()) + "_" + name;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A deterministic signal in the packed form of `bits` (and float for tag 3).
std::vector<BYTE> Signal(WORD tag, WORD bits, size_t samples) {
  std::vector<BYTE> out;
  for (size_t i = 0; i < samples; ++i) {
    // The wave stays within 0.6 + 0.06 = 0.66 of full scale, so the conversion never clips. The
    // small step that repeats every 7 samples makes neighbouring samples differ, so a shift would
    // show.
    const double v = 0.6 * std::sin(static_cast<double>(i) * 0.05) + 0.01 * static_cast<double>(i % 7);
    if (tag == WAVE_FORMAT_IEEE_FLOAT) {
      const float f = static_cast<float>(v);
      const BYTE* b = reinterpret_cast<const BYTE*>(&f);
      out.insert(out.end(), b, b + 4);
      continue;
    }
    // Scales to the signed range and truncates toward zero: 0.5 at 16 bits gives 16384.
    const int64_t full = static_cast<int64_t>(v * static_cast<double>(int64_t{1} << (bits - 1)));
    if (bits == 8) {
      // 8-bit WAVE samples are unsigned with silence at 128, while wider ones are signed and
      // written low byte first below.
      out.push_back(static_cast<BYTE>(full + 128));
      continue;
    }
    for (int k = 0; k < bits / 8; ++k) out.push_back(static_cast<BYTE>(full >> (8 * k)));
  }
  return out;
}

// The lines of a reader's report that describe the format, not the file.
std::string Report(const std::string& command, const std::string& path, std::initializer_list<const char*> keys) {
  // Stays empty when the command cannot be started or no line begins with one of the keys.
  std::string text;
  FILE* p = popen((command + " " + path + " 2>&1").c_str(), "r");
  if (!p) return text;
  char line[512];
  while (fgets(line, sizeof(line), p)) {
    const std::string s(line);
    for (const char* key : keys)
      if (s.rfind(key, 0) == 0) text += s;
  }
  pclose(p);
  return text;
}

std::string SoxFormat(const std::string& path) {
  return Report("sox --i", path, {"Channels", "Sample Rate", "Precision", "Sample Encoding"});
}

std::string SndfileFormat(const std::string& path) {
  return Report("sndfile-info", path,
                {"  Format", "  Channels", "  Sample Rate", "  Block Align", "  Bit Width", "  Bytes/sec"});
}

// sox is run, while sndfile-info is only looked up on the path.
bool HaveReaders() {
  return std::system("sox --version >/dev/null 2>&1") == 0 && std::system("command -v sndfile-info >/dev/null") == 0;
}

// The path is the one the processor is expected to choose for this pairing of source and effect.
struct RenderRow {
  const char* name;
  const CLSID* clsid;  // null: fxecho
  WORD tag, channels;
  DWORD rate;
  WORD bits;
  uint32_t frames;
  int path;
};

class RenderPaths : public ComTest, public ::testing::WithParamInterface<RenderRow> {};

TEST_P(RenderPaths, OutputKeepsTheSourceHeaderAndFrames) {
  const RenderRow& row = GetParam();
  const std::string src = TempPath(std::string(row.name) + "_src.wav");
  const std::string out = TempPath(std::string(row.name) + "_out.wav");
  const WORD align = static_cast<WORD>(row.channels * row.bits / 8);
  dmotest::WriteSource(src, row.tag, row.channels, row.rate, row.bits,
                       Signal(row.tag, row.bits, size_t{row.frames} * row.channels));
  CDmoEffect fx;
  ASSERT_EQ(fx.Create(row.clsid ? *row.clsid : dmotest::EchoClsid()), S_OK);
  DmoRenderJob job;
  job.sourcePath = src;
  job.outputPath = out;
  job.startTime = 0;
  // The division rounds down. 1001 frames at 22050 Hz give 453968 units, which is frame 1000.999
  // and short of the end; one unit more gives 1001.002. Times past the data are cut to it, so the
  // excess does no harm.
  job.endTime = int64_t{row.frames} * kSecond / row.rate + 1;  // a hair past the last frame
  // The rate the song-rate paths convert to when the effect refuses the source's own rate.
  job.targetRate = 44100;
  COfflineProcessor processor;
  ASSERT_EQ(processor.Render(&fx, &job, FALSE), S_OK);
  EXPECT_EQ(processor.GetPath(), row.path);

  const std::vector<BYTE> file = dmotest::ReadBytes(out);
  const std::vector<BYTE> source = dmotest::ReadBytes(src);
  ASSERT_GE(file.size(), 44u);
  // Format chunk byte for byte as the source's.
  EXPECT_EQ(std::vector<BYTE>(file.begin() + 12, file.begin() + 36), std::vector<BYTE>(source.begin() + 12, source.begin() + 36));
  // The output has the plain 44-byte header: the data size stands at 40 and the samples follow at
  // 44.
  const uint32_t data = Le32(file, 40);
  EXPECT_EQ(data % align, 0u);
  const uint32_t frames = data / align;
  // Depends on the two song-rate paths being numbered after the others. They resample to the
  // target rate and back, so their frame count may be off by a few; the other paths must keep it
  // exactly.
  if (row.path >= COfflineProcessor::kFloatSongRate) {
    EXPECT_NEAR(frames, row.frames, 8.0);  // there and back through the resampler
  } else {
    EXPECT_EQ(frames, row.frames);
  }
  const uint32_t pad = data & 1;
  // The RIFF size counts the pad byte, while the data size at 40 does not.
  EXPECT_EQ(Le32(file, 4), data + 36 + pad);
  ASSERT_EQ(file.size(), 44u + data + pad);
  if (pad) {
    EXPECT_EQ(file.back(), 0);
  }

  // Every effect of the table changes the samples; a render that copies them is a fault.
  if (row.path == COfflineProcessor::kNative || row.path == COfflineProcessor::kFloat ||
      row.path == COfflineProcessor::kPcm16) {
    EXPECT_NE(std::vector<BYTE>(file.begin() + 44, file.begin() + 44 + data),
              std::vector<BYTE>(source.begin() + 44, source.begin() + 44 + data));
  }

  // Comes after the byte checks, so these have already run when the outside readers are asked for.
  ZEP_REQUIRE_TOOL(HaveReaders(), "sox or sndfile-info (packages sox, sndfile-programs)");
  EXPECT_EQ(SoxFormat(out), SoxFormat(src));
  // Two empty reports would also compare equal, so the output's report must contain something.
  EXPECT_NE(SoxFormat(out), "");
  EXPECT_EQ(SndfileFormat(out), SndfileFormat(src));
  EXPECT_NE(SndfileFormat(out).find("Bit Width"), std::string::npos);
}

// The rows show the order of choice. The source's own format comes first, then float, then 16-bit,
// each at the source's rate, and after that float and 16-bit at the target rate. fxecho takes both
// float and 16-bit, and its 24-bit row lands on float, so float is tried before 16-bit.
const RenderRow kRenderRows[] = {
    // 8-bit mono, odd frames: one pad byte counted in the RIFF size.
    {"Pcm8MonoOddThroughFloatOnly", &CLSID_FloatGainDmo, WAVE_FORMAT_PCM, 1, 22050, 8, 1001, COfflineProcessor::kFloat},
    {"Pcm16StereoThroughEcho", nullptr, WAVE_FORMAT_PCM, 2, 44100, 16, 4410, COfflineProcessor::kNative},
    {"Pcm24ThroughEchoAsFloat", nullptr, WAVE_FORMAT_PCM, 2, 48000, 24, 4800, COfflineProcessor::kFloat},
    {"Pcm32ThroughPcm16Only", &CLSID_Pcm16At44kDmo, WAVE_FORMAT_PCM, 1, 44100, 32, 3000, COfflineProcessor::kPcm16},
    {"FloatThroughEcho", nullptr, WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 32, 2000, COfflineProcessor::kNative},
    {"Pcm24At48kThroughAt44k", &CLSID_At44kDmo, WAVE_FORMAT_PCM, 2, 48000, 24, 4800, COfflineProcessor::kFloatSongRate},
    {"Pcm32At48kThroughAt44k", &CLSID_At44kDmo, WAVE_FORMAT_PCM, 1, 48000, 32, 4800, COfflineProcessor::kFloatSongRate},
    {"FloatAt48kThroughPcm16At44k", &CLSID_Pcm16At44kDmo, WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 32, 4800,
     COfflineProcessor::kPcm16SongRate},
    {"Pcm8At22kThroughPcm16At44k", &CLSID_Pcm16At44kDmo, WAVE_FORMAT_PCM, 1, 22050, 8, 2205,
     COfflineProcessor::kPcm16SongRate},
    {"BufferedPcm16", &CLSID_CopyDmo, WAVE_FORMAT_PCM, 2, 44100, 16, 4410, COfflineProcessor::kNative},
};

// The row's name also goes into the paths of the source and output files, so two rows must not
// share one.
INSTANTIATE_TEST_SUITE_P(Rows, RenderPaths, ::testing::ValuesIn(kRenderRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct Rendered {
  HRESULT hr;
  std::vector<BYTE> file;
};

// Renders `src` through `clsid` with the given range; the output file's bytes (empty if none).
Rendered RenderFile(const CLSID& clsid, const std::string& src, int64_t start, int64_t end, BOOL audition = FALSE,
                    int32_t auditionMs = 3000) {
  const std::string out = src + ".out.wav";
  // Removes the output of an earlier render of the same source, so a file found afterwards was
  // written by this one.
  std::remove(out.c_str());
  CDmoEffect fx;
  // A code of its own keeps an effect that could not be created apart from the E_FAIL of a refused
  // render.
  if (FAILED(fx.Create(clsid))) return {E_UNEXPECTED, {}};
  DmoRenderJob job;
  job.sourcePath = src;
  job.outputPath = out;
  job.startTime = start;
  job.endTime = end;
  job.auditionMs = auditionMs;
  COfflineProcessor processor;
  const HRESULT hr = processor.Render(&fx, &job, audition);
  return {hr, Exists(out) ? dmotest::ReadBytes(out) : std::vector<BYTE>{}};
}

std::vector<int16_t> Samples16(const std::vector<BYTE>& file) {
  std::vector<int16_t> s;
  // The data size bounds the loop, so a pad byte is never read as part of a sample.
  for (size_t i = 44; i + 2 <= 44 + Le32(file, 40); i += 2) s.push_back(static_cast<int16_t>(Le16(file, i)));
  return s;
}

struct GainRow {
  const char* name;
  WORD bits;
  // A plain function pointer; the lambdas in the table fit because they capture nothing.
  int64_t (*expect)(int64_t sample);  // signed sample in, signed sample out
};

class ExactGain : public ComTest, public ::testing::WithParamInterface<GainRow> {};

TEST_P(ExactGain, SamplesThroughTheFloatGainComeBackHalvedFromTheStartOfTheRange) {
  const GainRow& row = GetParam();
  const std::string src = TempPath(std::string("gain_") + row.name + ".wav");
  constexpr uint32_t kFrames = 2000;
  const std::vector<BYTE> data = Signal(WAVE_FORMAT_PCM, row.bits, kFrames * 2);
  dmotest::WriteSource(src, WAVE_FORMAT_PCM, 2, 44100, row.bits, data);
  // From frame 441 (10 ms) for 1000 frames.
  const Rendered r = RenderFile(CLSID_FloatGainDmo, src, kSecond / 100, kSecond / 100 + 1000 * kSecond / 44100 + 1);
  ASSERT_EQ(r.hr, S_OK);
  const size_t width = row.bits / 8;
  // 1000 stereo frames: 4000 bytes at 16 bits, 6000 at 24 bits.
  ASSERT_EQ(Le32(r.file, 40), 1000 * 2 * width);
  auto read = [&](const BYTE* p) {
    // 8-bit samples carry no sign bit; silence is 128, so subtracting it gives the signed value.
    if (width == 1) return int64_t{p[0]} - 128;
    int64_t v = 0;
    for (size_t k = 0; k < width; ++k) v |= int64_t{p[k]} << (8 * k);
    // Flipping the sign bit and subtracting it again extends the sign: the 24-bit value 0xFFFFFF
    // becomes 0x7FFFFF, and less 0x800000 that is -1.
    const int64_t sign = int64_t{1} << (8 * width - 1);
    return (v ^ sign) - sign;
  };
  for (size_t i = 0; i < 2000; ++i) {
    // The first output sample answers input frame 441, so an offset of even one frame in the start
    // of the range would fail here.
    const int64_t in = read(data.data() + (441 * 2 + i) * width);
    const int64_t out = read(r.file.data() + 44 + i * width);
    ASSERT_EQ(out, row.expect(in)) << "sample " << i << " from " << in;
  }
}

// Each row states how its width rounds. At 8 bits, -3 halves to -2 while 3 gives 1. At 16 bits, -3
// gives -1. At 24 bits, 4 gives 1 and not 2, because the scale makes it 1.99999988 before
// truncation.
const GainRow kGainRows[] = {
    // 8-bit samples are offset binary: the conversion back rounds toward minus infinity.
    {"Pcm8", 8, [](int64_t x) { return x >= 0 ? x / 2 : -((-x + 1) / 2); }},
    {"Pcm16", 16, [](int64_t x) { return x / 2; }},
    // The 24-bit converter scales back by 8388607.49999, a hair under the full range.
    {"Pcm24", 24, [](int64_t x) { return static_cast<int64_t>(static_cast<double>(x) / 2 * (8388607.49999 / 8388608)); }},
};

INSTANTIATE_TEST_SUITE_P(Rows, ExactGain, ::testing::ValuesIn(kGainRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComTest, TailBlocksFollowTheRangeAndAnEndlessTailStopsAfterThirtySeconds) {
  const std::string src = TempPath("tail.wav");
  dmotest::WriteSource(src, WAVE_FORMAT_PCM, 1, 11025, 16, Signal(WAVE_FORMAT_PCM, 16, 1000));
  // 1000 frames at 11025 Hz give 907029 after rounding down, and one more unit reaches past the
  // last frame.
  const int64_t end = 1000 * kSecond / 11025 + 1;

  const Rendered three = RenderFile(CLSID_TailDmo, src, 0, end);
  ASSERT_EQ(three.hr, S_OK);
  const std::vector<int16_t> s = Samples16(three.file);
  // The whole tail is kept, the block that comes with the final answer included: 1000 + 3 * 512 =
  // 2536 samples.
  ASSERT_EQ(s.size(), 1000u + kTailBlocks * 512);
  // The range itself passes unchanged, since the effect writes its marker only once the tail has
  // begun.
  EXPECT_EQ(std::vector<int16_t>(s.begin(), s.begin() + 1000), [&] {
    std::vector<int16_t> in;
    const std::vector<BYTE> b = Signal(WAVE_FORMAT_PCM, 16, 1000);
    for (size_t i = 0; i < b.size(); i += 2) in.push_back(static_cast<int16_t>(b[i] | (b[i + 1] << 8)));
    return in;
  }());
  // The tail starts directly after the last frame of the range, with no gap or padding to a full
  // block.
  EXPECT_EQ(s[1000], kTailMarker16);
  EXPECT_EQ(s.back(), kTailMarker16);

  const Rendered endless = RenderFile(CLSID_EndlessDmo, src, 0, end);
  ASSERT_EQ(endless.hr, S_OK);
  // Two bytes make a frame here, 16 bits mono.
  const uint32_t frames = Le32(endless.file, 40) / 2;
  const uint32_t tail = frames - 1000;
  EXPECT_EQ(tail % 512, 0u);
  EXPECT_LE(tail, 30u * 11025);
  // The bound is cut to whole blocks: 30 seconds are 330750 frames, and 645 blocks of 512 make
  // 330240, which is the one multiple that meets these three checks.
  EXPECT_GT(tail, 30u * 11025 - 512);
}

TEST_F(ComTest, SecondRenderAfterATailProcessesTheSamplesAgain) {
  const std::string src = TempPath("again.wav");
  dmotest::WriteSource(src, WAVE_FORMAT_PCM, 2, 44100, 16, Signal(WAVE_FORMAT_PCM, 16, 2 * 3000));
  // Effect and processor both live across the two renders, so any state the first one leaves
  // behind would reach the second.
  CDmoEffect fx;
  ASSERT_EQ(fx.Create(CLSID_TailDmo), S_OK);
  DmoRenderJob job;
  job.sourcePath = src;
  job.endTime = 3000 * kSecond / 44100 + 1;
  COfflineProcessor processor;
  std::vector<std::vector<BYTE>> files;
  for (const char* name : {"again_audition.wav", "again_final.wav"}) {
    job.outputPath = TempPath(name);
    // files is empty on the first pass alone, so the first render is the audition and the second
    // the final one.
    ASSERT_EQ(processor.Render(&fx, &job, files.empty()), S_OK);
    files.push_back(dmotest::ReadBytes(job.outputPath));
  }
  EXPECT_EQ(Le32(files[1], 40), (3000u + kTailBlocks * 512) * 4);
  // An effect still in tail mode from the first render would write its marker over the samples,
  // and the files would differ.
  EXPECT_EQ(files[1], files[0]);
}

TEST_F(ComTest, AuditionIsCutToItsLengthBeforeTheTail) {
  const std::string src = TempPath("audition.wav");
  dmotest::WriteSource(src, WAVE_FORMAT_PCM, 2, 11025, 16, Signal(WAVE_FORMAT_PCM, 16, 2 * 11025 * 10));
  const Rendered r = RenderFile(CLSID_TailDmo, src, 0, 10 * kSecond, TRUE, 3000);
  ASSERT_EQ(r.hr, S_OK);
  // 3000 ms at 11025 Hz are 33075 frames, plus 1536 of tail: 34611. The cut applies to the range
  // and not to the tail.
  EXPECT_EQ(Le32(r.file, 40) / 4, 3u * 11025 + kTailBlocks * 512);
  // The same limit without the audition flag has no effect: all 110250 frames are rendered, then
  // the tail.
  const Rendered whole = RenderFile(CLSID_TailDmo, src, 0, 10 * kSecond, FALSE, 3000);
  ASSERT_EQ(whole.hr, S_OK);
  EXPECT_EQ(Le32(whole.file, 40) / 4, 10u * 11025 + kTailBlocks * 512);
}

TEST_F(ComTest, ChunksAfterTheDataNeverRenderAndRangesPastItFail) {
  const std::string src = TempPath("list.wav");
  std::vector<BYTE> list = {'L', 'I', 'S', 'T', 12, 0, 0, 0, 'I', 'N', 'F', 'O', 'I', 'C', 'M', 'T', 2, 0, 0, 0, 0x7F, 0x7F};
  dmotest::WriteSource(src, WAVE_FORMAT_PCM, 2, 44100, 16, std::vector<BYTE>(4 * 441, 0), list);
  // Asked for a second, given the 441 frames of the data and nothing of the LIST.
  const Rendered r = RenderFile(dmotest::EchoClsid(), src, 0, kSecond);
  ASSERT_EQ(r.hr, S_OK);
  // A second would be 44100 frames, but the range ends with the sample data.
  EXPECT_EQ(Le32(r.file, 40), 4u * 441);
  ASSERT_EQ(r.file.size(), 44u + 4 * 441);
  // The source is pure silence, so a value taken from the chunk after the data would show up here.
  for (int16_t v : Samples16(r.file)) ASSERT_EQ(v, 0);

  struct Bad {
    const char* name;
    int64_t start, end;
  };
  // The data ends at frame 441. The first range starts at 20 ms, which is frame 882; the second
  // ends before it starts; the third starts a second before the file.
  for (const Bad& b : {Bad{"StartsAfterTheData", kSecond / 50, kSecond}, Bad{"EndBeforeStart", kSecond / 200, 0},
                       Bad{"NegativeStart", -kSecond, kSecond / 200}}) {
    const Rendered bad = RenderFile(dmotest::EchoClsid(), src, b.start, b.end);
    EXPECT_EQ(bad.hr, E_FAIL) << b.name;
    EXPECT_TRUE(bad.file.empty()) << b.name << ": no file is written";
  }
}

TEST_F(ComTest, NegotiationFailsForAnEffectThatRefusesEverythingAndRenderWritesNothing) {
  const std::string src = TempPath("refused.wav");
  dmotest::WriteSource(src, WAVE_FORMAT_PCM, 2, 48000, 24, Signal(WAVE_FORMAT_PCM, 24, 200));
  CDmoEffect fx;
  ASSERT_EQ(fx.Create(CLSID_RefuseDmo), S_OK);
  DmoRenderJob job;
  job.sourcePath = src;
  job.outputPath = src + ".out.wav";
  job.endTime = kSecond;
  COfflineProcessor processor;
  // Missing arguments get E_INVALIDARG, apart from the E_FAIL of a negotiation or render that
  // finds no way through.
  EXPECT_EQ(processor.Render(nullptr, &job, FALSE), E_INVALIDARG);
  EXPECT_EQ(processor.Render(&fx, nullptr, FALSE), E_INVALIDARG);
  EXPECT_EQ(processor.Negotiate(&fx, &job), E_FAIL);
  // The processor counts as negotiated even though the attempt failed. The flag says that it was
  // tried; the path kNone says that nothing was found.
  EXPECT_TRUE(processor.IsNegotiated());
  EXPECT_EQ(processor.GetPath(), COfflineProcessor::kNone);
  EXPECT_EQ(processor.Render(&fx, &job, FALSE), E_FAIL);
  EXPECT_FALSE(Exists(job.outputPath));
  // A source that is no WAVE file is refused the same way.
  job.sourcePath = src + ".missing";
  // A fresh processor, because the first one already has a negotiation behind it.
  COfflineProcessor other;
  EXPECT_EQ(other.Render(&fx, &job, FALSE), E_FAIL);
}

// Lives at namespace scope because the hook's lambda captures nothing and can reach only such
// variables.
std::vector<std::string> g_boxes;

TEST_F(ComTest, OutputThatCannotBeCreatedIsReportedOnceAndFails) {
  const std::string src = TempPath("nowhere.wav");
  dmotest::WriteSource(src, WAVE_FORMAT_PCM, 2, 44100, 16, Signal(WAVE_FORMAT_PCM, 16, 400));
  CDmoEffect fx;
  ASSERT_EQ(fx.Create(dmotest::EchoClsid()), S_OK);
  DmoRenderJob job;
  job.sourcePath = src;
  // Nothing creates this folder, so opening the output fails although the effect accepts the
  // source.
  job.outputPath = TempPath("missing_folder") + "/out.wav";
  job.endTime = kSecond / 200;
  g_boxes.clear();
  // Takes the message box's place: it records the text and answers IDOK, so the test needs no one
  // at the screen.
  AfxSetMessageBoxHook([](LPCTSTR text, LPCTSTR, UINT) {
    g_boxes.emplace_back(text);
    return IDOK;
  });
  COfflineProcessor processor;
  EXPECT_EQ(processor.Render(&fx, &job, FALSE), E_FAIL);
  // The checks around this call do not stop the test, so the hook is always removed, even after an
  // unexpected answer.
  AfxSetMessageBoxHook(nullptr);
  // Comparing the whole list also proves that the message came exactly once.
  EXPECT_EQ(g_boxes, std::vector<std::string>{"Audio Record Folder or File Name may be invalid."});
}

}  // namespace
