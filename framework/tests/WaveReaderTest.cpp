// The editors' wave-file reader: probing files that sox made (and that we damaged on purpose)
// against soxi's own sample counts, opening for streaming with and without a converter, and
// the gain envelope.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "framework/audio/WaveBlockReader.h"
#include "platform/win32/File.h"
#include "testing/ToolCheck.h"

namespace {

// The command goes through the shell and its standard output is returned. The exit status is
// dropped, and a failed popen gives an empty string, so a failing command shows up only in what
// the caller does with the text or the file.
std::string Output(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// RIFF numbers are little-endian: 12000 is 0x2EE0 and is stored as E0 2E 00 00. The vector is not
// grown, so at + 4 must not exceed its size.
void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The process id in the directory name keeps test processes running at the same time out of each
// other's files.
class WaveFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("sox") && zep::testing::HaveCommand("soxi"), "sox");
    dir = "/tmp/zep-fwwave-" + std::to_string(getpid());
    Output("mkdir -p " + dir);
  }
  void TearDown() override { Output("rm -rf " + dir); }
  // A second of noise as sox writes it with the given options.
  std::string Make(const std::string& name, const std::string& options, const std::string& extra = "") {
    // The noise lasts 0.37 seconds, 16317 frames at 44100 Hz. The tests still take the count from
    // soxi, since other rates do not give a whole number. A name used twice in one test overwrites
    // the first file.
    const std::string path = dir + "/" + name + ".wav";
    // "wavpcm": the plain format record (sox writes the extensible one above 16 bits otherwise).
    Output("sox -n " + options + " -t wavpcm " + path + " synth 0.37 whitenoise " + extra + " 2>&1");
    return path;
  }
  // The leading "0" keeps stol from throwing when soxi prints nothing: the result is then 0.
  // Otherwise "016317" still reads as 16317, because stol works in base 10 by default.
  long SoxSamples(const std::string& path) { return std::stol("0" + Output("soxi -s " + path)); }
  std::string dir;
};

TEST_F(WaveFiles, ProbeAgreesWithSoxOnEveryAcceptedForm) {
  const struct {
    const char* name;
    const char* options;
    WORD tag, channels, bits;
    DWORD rate;
  } rows[] = {
      {"u8", "-r 11025 -c 1 -b 8 -e unsigned-integer", 1, 1, 8, 11025},
      {"s16", "-r 44100 -c 2 -b 16 -e signed-integer", 1, 2, 16, 44100},
      {"s24", "-r 48000 -c 2 -b 24 -e signed-integer", 1, 2, 24, 48000},
      {"s32", "-r 96000 -c 1 -b 32 -e signed-integer", 1, 1, 32, 96000},
      {"f32", "-r 22050 -c 2 -b 32 -e floating-point", 3, 2, 32, 22050},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string path = Make(r.name, r.options);
    CWaveBlockReader reader;
    WaveFormat f{};
    ASSERT_EQ(reader.Open(path.c_str(), &f), S_OK);
    EXPECT_EQ(f.formatTag, r.tag);
    EXPECT_EQ(f.channels, r.channels);
    EXPECT_EQ(f.bitsPerSample, r.bits);
    EXPECT_EQ(f.sampleRate, r.rate);
    // soxi -s counts samples per channel, which is the data size divided by the block size: a
    // 16-bit stereo frame takes 4 bytes.
    EXPECT_EQ(static_cast<long>(reader.GetDataSize() / f.blockAlign), SoxSamples(path));
    EXPECT_FALSE(reader.IsOpen());  // the probe closes the file
    // The block page's length: frames in 100-ns units.
    EXPECT_EQ(CWaveBlockReader::DurationOf(f, reader.GetDataSize()), SoxSamples(path) * 10000000LL / r.rate);
  }
}

TEST_F(WaveFiles, ChunksBeforeTheDataAndOtherFormsArePassedOver) {
  const std::string plain = Make("plain", "-r 44100 -c 1 -b 16");
  const long samples = SoxSamples(plain);
  std::vector<unsigned char> wav = ReadBytes(plain);
  ASSERT_GT(wav.size(), 44u);
  // sox writes "fmt " then "data" (possibly with a fact or LIST chunk): find the data chunk.
  auto find = [&](const std::vector<unsigned char>& b, const char* id) {
    // The scan starts after "RIFF", the size and "WAVE", and goes byte by byte without using chunk
    // sizes, so it does not depend on the chunk walking under test.
    for (size_t i = 12; i + 4 <= b.size(); ++i)
      if (std::equal(id, id + 4, b.begin() + static_cast<std::ptrdiff_t>(i))) return i;
    return std::string::npos;
  };
  const size_t data = find(wav, "data");
  ASSERT_NE(data, std::string::npos);

  // An odd-sized LIST chunk (with its pad byte) before the data.
  std::vector<unsigned char> list = {'L', 'I', 'S', 'T', 5, 0, 0, 0, 'I', 'N', 'F', 'O', 'x', 0};
  // The 14 bytes go in right before the "data" id: 8 of header, 5 of content and the pad. A reader
  // that forgot the pad would look for the next chunk one byte early and miss "data".
  std::vector<unsigned char> withList(wav.begin(), wav.begin() + static_cast<std::ptrdiff_t>(data));
  withList.insert(withList.end(), list.begin(), list.end());
  withList.insert(withList.end(), wav.begin() + static_cast<std::ptrdiff_t>(data), wav.end());
  // The RIFF size at offset 4 leaves out the first 8 bytes of the file, so it has to grow with the
  // inserted chunk.
  Put32(withList, 4, static_cast<uint32_t>(withList.size() - 8));
  const std::string listPath = dir + "/list.wav";
  WriteBytes(listPath, withList);
  EXPECT_EQ(SoxSamples(listPath), samples);  // sox reads it the same

  // A RIFF form of another type before the WAVE form.
  std::vector<unsigned char> two = {'R', 'I', 'F', 'F', 8, 0, 0, 0, 'A', 'V', 'I', ' ', 1, 2, 3, 4};
  // The first form's size of 8 covers "AVI " and four bytes of content, so the real RIFF header
  // begins at offset 16.
  two.insert(two.end(), wav.begin(), wav.end());
  const std::string twoPath = dir + "/two.wav";
  WriteBytes(twoPath, two);

  for (const std::string& path : {listPath, twoPath}) {
    SCOPED_TRACE(path);
    CWaveBlockReader reader;
    WaveFormat f{};
    ASSERT_EQ(reader.Open(path.c_str(), &f), S_OK);
    EXPECT_EQ(static_cast<long>(reader.GetDataSize() / f.blockAlign), samples);
    ASSERT_TRUE(reader.OpenStream(path.c_str()));
    short first = 0;
    DWORD got = 0;
    ASSERT_TRUE(reader.Read(&first, 2, &got));
    EXPECT_EQ(got, 2u);
    // The expected value comes from the undamaged file, 8 bytes past the "data" id, so a stream
    // starting at the wrong offset would show. The cast restores the sign: bytes FF FE give
    // 0xFEFF, which is -257.
    EXPECT_EQ(first, static_cast<short>(wav[data + 8] | wav[data + 9] << 8));  // the first sample
  }
}

TEST_F(WaveFiles, RefusedFormsAndDamagedChunks) {
  const std::string plain = Make("base", "-r 44100 -c 2 -b 16");
  const std::vector<unsigned char> wav = ReadBytes(plain);
  // Offsets in sox's header: "fmt " at 12, its fields from 20.
  ASSERT_EQ(std::string(wav.begin() + 12, wav.begin() + 16), "fmt ");
  // Each change works on a fresh copy of the good file, so damage from one row never reaches the
  // next.
  auto with = [&](const char* name, auto&& change) {
    std::vector<unsigned char> b = wav;
    change(b);
    const std::string path = dir + "/" + name + ".wav";
    WriteBytes(path, b);
    return path;
  };
  // The good file has 2 channels, 16 bits and a block size of 4. The three-channel row also sets
  // the block size to 3 * 2 = 6, so that the two agree and the channel count is what remains to
  // refuse. A format chunk of 14 bytes ends before the bits per sample at offset 34, and a file
  // cut at 30 ends inside the format record.
  const struct {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> change;
  } rows[] = {
      {"three-channels", [](auto& b) { b[22] = 3; b[32] = 6; }},
      {"12000-hz", [](auto& b) { Put32(b, 24, 12000); }},
      {"12-bit", [](auto& b) { b[34] = 12; }},
      {"tag-2", [](auto& b) { b[20] = 2; }},
      {"fmt-14", [](auto& b) { Put32(b, 16, 14); }},
      {"block-align-0", [](auto& b) { b[32] = 0; b[33] = 0; }},
      {"block-align-3", [](auto& b) { b[32] = 3; }},
      {"not-riff", [](auto& b) { b[0] = 'X'; }},
      {"cut", [](auto& b) { b.resize(30); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string path = with(r.name, r.change);
    CWaveBlockReader reader;
    WaveFormat f{};
    EXPECT_EQ(reader.Open(path.c_str(), &f), E_FAIL);
    EXPECT_FALSE(reader.OpenStream(path.c_str()));
    EXPECT_FALSE(reader.IsOpen());
  }
  // A data chunk of size 0.
  std::vector<unsigned char> empty(wav.begin(), wav.begin() + 36);
  // The 36 bytes kept are the 12-byte RIFF header and a format chunk of 8 + 16 bytes; this header
  // follows directly and ends the file.
  const unsigned char head[] = {'d', 'a', 't', 'a', 0, 0, 0, 0};
  empty.insert(empty.end(), head, head + 8);
  Put32(empty, 4, static_cast<uint32_t>(empty.size() - 8));
  WriteBytes(dir + "/empty.wav", empty);
  CWaveBlockReader reader;
  WaveFormat f{};
  EXPECT_EQ(reader.Open((dir + "/empty.wav").c_str(), &f), E_FAIL);
  EXPECT_EQ(reader.Open(plain.c_str(), nullptr), E_POINTER);
  EXPECT_EQ(reader.Open((dir + "/missing.wav").c_str(), &f), E_FAIL);
}

TEST_F(WaveFiles, StreamingMakesAConverterOnlyForAnotherRate) {
  // The mode read back keeps the owner's bits. 32-bit integer input adds 2, so an owner's mode of
  // 1 becomes 3, while float input leaves it at 1. wantMode is not looked at for the row without a
  // converter.
  const struct {
    const char* name;
    const char* options;
    DWORD target;
    UINT ownerMode;
    bool resampling;
    UINT wantMode;
  } rows[] = {
      {"same-rate", "-r 44100 -c 2 -b 16", 44100, 0, false, 0},
      {"mono-22050", "-r 22050 -c 1 -b 16", 44100, 0, true, 0},
      {"int32", "-r 48000 -c 2 -b 32 -e signed-integer", 44100, 1, true, 3},
      {"float32", "-r 48000 -c 2 -b 32 -e floating-point", 44100, 1, true, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string path = Make(r.name, r.options);
    CWaveBlockReader reader;
    // Rate and mode are set before OpenStream because the converter exists, already in its mode,
    // as soon as that call returns.
    reader.SetTargetRate(r.target);
    reader.SetMode(r.ownerMode);
    ASSERT_TRUE(reader.OpenStream(path.c_str()));
    EXPECT_FALSE(reader.OpenStream(path.c_str()));  // already open: unchanged
    EXPECT_EQ(reader.IsResampling() != 0, r.resampling);
    EXPECT_EQ(reader.Converter() != nullptr, r.resampling);
    if (r.resampling) {
      EXPECT_EQ(reader.GetMode(), r.wantMode);
      EXPECT_EQ(reader.Converter()->GetMode(), r.wantMode);
    }
    // The count stays in the file's own frames, even when a converter changes the rate.
    EXPECT_EQ(static_cast<long>(reader.GetFrameCount()), SoxSamples(path));
    EXPECT_TRUE(reader.Seek(0, FILE_BEGIN));
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Converter(), nullptr);
    EXPECT_FALSE(reader.Seek(0, FILE_BEGIN));
    // Starting from 7 shows that a failed Read still writes 0 to the count.
    DWORD got = 7;
    char b;
    EXPECT_FALSE(reader.Read(&b, 1, &got));
    EXPECT_EQ(got, 0u);
  }
}

// ---------------------------------------------------------------- gain

TEST(GainTable, LevelsFollowTheDecibelPoints) {
  const float* g = CWaveBlockReader::GainTable();
  EXPECT_EQ(g[0], 0.0f);
  EXPECT_EQ(g[127], 1.0f);
  EXPECT_FLOAT_EQ(g[1], 1.5e-5f);
  EXPECT_FLOAT_EQ(g[5], 7.4e-5f);
  // The last two rows lie between given points and show that levels are interpolated linearly in
  // decibels. Index 12 is halfway from 10 (-70) to 14 (-60), so -65; index 120 is 4/11 of the way
  // from 116 (-5) to 127 (0), about -3.18.
  const struct {
    int index;
    double db;
  } points[] = {{6, -80}, {10, -70}, {14, -60}, {23, -50}, {37, -40}, {52, -30},
                {73, -20}, {88, -15}, {101, -10}, {116, -5}, {12, -65}, {120, -5 + 5.0 * 4 / 11}};
  for (const auto& p : points) EXPECT_NEAR(20 * std::log10(g[p.index]), p.db, 1e-4) << p.index;
  for (int i = 6; i < 127; ++i) EXPECT_LT(g[i], g[i + 1]) << i;
}

TEST_F(WaveFiles, GainRampsTowardsTheNextEventAndHoldsTheLast) {
  const std::string path = Make("gain", "-r 44100 -c 1 -b 32 -e floating-point");
  CWaveBlockReader reader;
  reader.SetTargetRate(44100);
  ASSERT_TRUE(reader.OpenStream(path.c_str()));
  // Samples of 1.0 turn into the gain itself, and as the file is mono, block[i] is frame i.
  std::vector<float> block(512, 1.0f);
  reader.SetBuffers(block.data(), nullptr);
  reader.SetLastGainIndex(0);
  // The ramp runs from index 0, gain 0, at frame 0 to index 127, gain 1, at frame 1000, so frame
  // 500 gets 0.5 and the block ends at 0.511.
  reader.AddGainEvent(1000, 127);
  ASSERT_TRUE(reader.ApplyGain(512, 0));
  for (int i = 0; i < 512; ++i) ASSERT_NEAR(block[static_cast<size_t>(i)], i / 1000.0, 1e-6) << i;
  EXPECT_EQ(reader.GainEventCount(), 1u);  // still ahead
  // The last index is already the event's target, although the ramp has covered just 512 of its
  // 1000 frames.
  EXPECT_EQ(reader.GetLastGainIndex(), 127);
  std::fill(block.begin(), block.end(), 0.5f);
  // Frames 512 to 1023 take in the event at 1000, which is then removed. The ramp now runs from
  // index 127 to 127, so the gain is 1 from the block's first frame and the samples stay at 0.5.
  ASSERT_TRUE(reader.ApplyGain(512, 512));
  for (float v : block) ASSERT_FLOAT_EQ(v, 0.5f);
  EXPECT_EQ(reader.GainEventCount(), 0u);
  // With no events left the last gain keeps applying; events already past are dropped.
  reader.AddGainEvent(100, 0);
  std::fill(block.begin(), block.end(), 0.5f);
  // The event at frame 100 lies before the block's start at 1024. Had its index 0 been applied,
  // the block would be silent.
  reader.ApplyGain(512, 1024);
  EXPECT_EQ(reader.GainEventCount(), 0u);
  for (float v : block) ASSERT_FLOAT_EQ(v, 0.5f);
}

TEST_F(WaveFiles, IntegerSamplesAreScaledAndLimitedInTheirOwnRange) {
  const struct {
    const char* options;
    int bytes;
  } rows[] = {{"-r 44100 -c 2 -b 16 -e signed-integer", 2}, {"-r 44100 -c 1 -b 8 -e unsigned-integer", 1},
              {"-r 44100 -c 1 -b 24 -e signed-integer", 3}, {"-r 44100 -c 1 -b 32 -e signed-integer", 4}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.options);
    const std::string path = Make("int" + std::to_string(r.bytes), r.options);
    CWaveBlockReader reader;
    ASSERT_TRUE(reader.OpenStream(path.c_str()));
    const UINT ch = reader.GetFormat().channels;
    // Room for four frames: 16 bytes for 16-bit stereo, 12 for 24-bit mono.
    std::vector<unsigned char> raw(static_cast<size_t>(4 * ch * r.bytes));
    DWORD got = 0;
    ASSERT_TRUE(reader.Read(raw.data(), static_cast<DWORD>(raw.size()), &got));
    const std::vector<unsigned char> before = raw;
    reader.SetBuffers(raw.data(), nullptr);
    // Last index and event are both 0, so the ramp is flat and all four frames get gain 0.
    reader.SetLastGainIndex(0);
    reader.AddGainEvent(4, 0);  // silence over the whole block
    reader.ApplyGain(4, 0);
    // Unsigned 8-bit samples rest at their midpoint 128, signed ones at 0. Scaling the raw byte
    // without that offset would give 0, which is full negative swing.
    const unsigned char silent = r.bytes == 1 ? 128 : 0;
    for (size_t i = 0; i < raw.size(); ++i) {
      // For wider samples the lowest byte is compared, at offsets 0, 3, 6 and 9 for 24-bit mono.
      if (r.bytes == 1 || i % static_cast<size_t>(r.bytes) == 0) {
        EXPECT_EQ(raw[i], silent) << i;
      }
    }
    // The noise must not have been silent already, or the checks above would prove nothing.
    EXPECT_NE(before, raw);
  }
}

}  // namespace
