// The media buffer and the effect object over fxecho and the test media objects: types,
// minimum sizes, in-place and buffered processing, tail mode and a second format.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "main/host/dmo/DmoEffect.h"
#include "main/host/dmo/MediaBuffer.h"
#include "main/host/dmo/tests/DmoTestSupport.h"

using namespace zep::dmofixture;
using dmotest::ComTest;

namespace {
// A constexpr function pointer, so the rows below can call the helper as Format(tag, channels,
// rate, bits).
constexpr auto Format = zep::dmohost::MakeWaveFormat;
}  // namespace

TEST(MediaBuffer, InterfacesLengthsAndMemory) {
  // The object starts with one reference. The successful QueryInterface raises the count to 2, the
  // Release after it brings it back to 1, and the last Release answers 0.
  auto* b = new CMediaBuffer;
  void* p = nullptr;
  EXPECT_EQ(b->QueryInterface(IID_IMediaBuffer, nullptr), E_POINTER);
  EXPECT_EQ(b->QueryInterface(IID_IMediaObject, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  ASSERT_EQ(b->QueryInterface(IID_IUnknown, &p), S_OK);
  EXPECT_EQ(p, static_cast<IMediaBuffer*>(b));
  EXPECT_EQ(b->Release(), 1u);  // the reference QueryInterface added

  EXPECT_EQ(b->GetMaxLength(nullptr), E_POINTER);
  EXPECT_EQ(b->GetBufferAndLength(nullptr, nullptr), E_POINTER);
  BYTE* own = nullptr;
  ASSERT_EQ(b->Allocate(100, &own), S_OK);
  DWORD max = 0, length = 0;
  BYTE* data = nullptr;
  EXPECT_EQ(b->GetMaxLength(&max), S_OK);
  EXPECT_EQ(max, 100u);
  EXPECT_EQ(b->GetBufferAndLength(nullptr, &length), S_OK);  // one of the two is enough
  // Allocate sets the current length to the full size, while Attach further down sets it to 0.
  EXPECT_EQ(length, 100u);
  EXPECT_EQ(b->GetBufferAndLength(&data, nullptr), S_OK);
  EXPECT_EQ(data, own);
  // A length may run from 0 up to the maximum; 101 is one past the 100 allocated.
  EXPECT_EQ(b->SetLength(101), E_INVALIDARG);
  EXPECT_EQ(b->SetLength(40), S_OK);

  BYTE lent[32];
  // Attach replaces the buffer's own memory with the caller's. The length of 40 set before does
  // not carry over: it restarts at 0, and the maximum becomes 32.
  b->Attach(lent, sizeof(lent));
  EXPECT_EQ(b->GetBufferAndLength(&data, &length), S_OK);
  EXPECT_EQ(data, lent);
  EXPECT_EQ(length, 0u);
  b->GetMaxLength(&max);
  EXPECT_EQ(max, 32u);
  EXPECT_EQ(b->SetLength(33), E_INVALIDARG);
  b->Attach(nullptr, 0);
  EXPECT_EQ(b->GetBufferAndLength(&data, &length), S_OK);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(b->Release(), 0u);  // lent memory is not the buffer's to free
}

// With no effect created, each call answers E_FAIL. A failed Create ends in the same state,
// because the effect and the format that were in force before it are given up.
TEST_F(ComTest, EffectAnswersFailBeforeCreationAndAfterAFailedCreate) {
  CDmoEffect fx;
  BYTE block[8] = {};
  DWORD out = 0, minimum = 0;
  void* p = nullptr;
  const WAVEFORMATEX f = Format(WAVE_FORMAT_PCM, 2, 44100, 16);
  EXPECT_EQ(fx.QueryInterface(IID_IMediaObject, &p), E_FAIL);
  EXPECT_EQ(fx.SetFormat(f, &minimum), E_FAIL);
  EXPECT_EQ(fx.Process(block, 8, &out), E_FAIL);
  EXPECT_EQ(fx.EndOfStream(), E_FAIL);
  EXPECT_EQ(fx.Reset(), E_FAIL);

  ASSERT_EQ(fx.Create(dmotest::EchoClsid()), S_OK);
  ASSERT_EQ(fx.SetFormat(f, &minimum), S_OK);
  // No effect is registered under this identifier, so Create fails after a working effect was
  // already held. The two calls below show that nothing of the earlier effect still answers.
  EXPECT_TRUE(FAILED(fx.Create(GUID{0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}})));
  EXPECT_EQ(fx.SetFormat(f, &minimum), E_FAIL);
  EXPECT_EQ(fx.QueryInterface(IID_IMediaObject, &p), E_FAIL);
}

// One effect and format pair. A null clsid stands for fxecho. Rows that are not accepted carry a
// minimum of 0 that the test never reads, but their inPlace value is still checked, since it is
// known before any format is set.
struct FormatRow {
  const char* name;
  const CLSID* clsid;
  WAVEFORMATEX format;
  bool accepted;
  DWORD minimum;
  bool inPlace;
};

class EffectFormats : public ComTest, public ::testing::WithParamInterface<FormatRow> {};

TEST_P(EffectFormats, MinimumSizeAndLengths) {
  const FormatRow& row = GetParam();
  CDmoEffect fx;
  ASSERT_EQ(fx.Create(row.clsid ? *row.clsid : dmotest::EchoClsid()), S_OK);
  EXPECT_EQ(fx.IsInPlace(), row.inPlace);
  // Starts at an odd value so that a SetFormat that succeeds without writing the minimum shows up
  // in the comparison below.
  DWORD minimum = 12345;
  const HRESULT hr = fx.SetFormat(row.format, &minimum);
  if (!row.accepted) {
    EXPECT_TRUE(FAILED(hr));
    BYTE block[512] = {};
    DWORD out = 0;
    // A refused format leaves none in force, so the answer is E_FAIL, as before creation, and not
    // the E_INVALIDARG of a short block.
    EXPECT_EQ(fx.Process(block, sizeof(block), &out), E_FAIL);
    return;
  }
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(minimum, row.minimum);

  // Below the minimum: refused, buffer untouched.
  std::vector<BYTE> small(minimum - 1, 0x5A);
  DWORD out = 777;
  EXPECT_EQ(fx.Process(small.data(), minimum - 1, &out), E_INVALIDARG);
  EXPECT_EQ(small, std::vector<BYTE>(minimum - 1, 0x5A));

  // A block of a few minimums: in place the length comes back unchanged.
  const DWORD length = minimum * 8;
  std::vector<BYTE> block(length, 0);
  // The byte pattern wraps at 256. The checks that follow look at the length and the answer, not
  // at the sample values.
  for (DWORD i = 0; i < length; ++i) block[i] = static_cast<BYTE>(i * 7);
  const HRESULT processed = fx.Process(block.data(), length, &out);
  ASSERT_TRUE(SUCCEEDED(processed));
  EXPECT_EQ(out, length);
  // 0 means that no output is pending; the tail tests below get 1 while more is to come.
  EXPECT_EQ(processed, 0);
}

// For the accepted in-place rows the minimum is one frame: 2 channels of 16 bits give 4 bytes, 2
// of 32 bits give 8, mono 16 bits gives 2. The buffered effect answers its own output size
// whatever the format.
const FormatRow kFormatRows[] = {
    {"EchoPcm16", nullptr, Format(WAVE_FORMAT_PCM, 2, 44100, 16), true, 4, true},
    {"EchoFloat48k", nullptr, Format(WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 32), true, 8, true},
    {"EchoRefusesMono", nullptr, Format(WAVE_FORMAT_IEEE_FLOAT, 1, 44100, 32), false, 0, true},
    {"EchoPcm24", nullptr, Format(WAVE_FORMAT_PCM, 2, 44100, 24), false, 0, true},
    {"CopyPcm16", &CLSID_CopyDmo, Format(WAVE_FORMAT_PCM, 2, 44100, 16), true, kCopyOutputSize, false},
    {"CopyFloat", &CLSID_CopyDmo, Format(WAVE_FORMAT_IEEE_FLOAT, 2, 22050, 32), true, kCopyOutputSize, false},
    {"FloatOnlyRefusesPcm", &CLSID_FloatGainDmo, Format(WAVE_FORMAT_PCM, 2, 44100, 16), false, 0, true},
    {"FloatOnlyFloat", &CLSID_FloatGainDmo, Format(WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 32), true, 8, true},
    {"Pcm16At44kRefuses48k", &CLSID_Pcm16At44kDmo, Format(WAVE_FORMAT_PCM, 1, 48000, 16), false, 0, true},
    {"Pcm16At44kMono", &CLSID_Pcm16At44kDmo, Format(WAVE_FORMAT_PCM, 1, 44100, 16), true, 2, true},
    {"RefuseAll", &CLSID_RefuseDmo, Format(WAVE_FORMAT_PCM, 2, 44100, 16), false, 0, true},
};

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, EffectFormats, ::testing::ValuesIn(kFormatRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComTest, SecondFormatClearsTheOutputTypeAndReplacesTheMinimum) {
  CDmoEffect fx;
  ASSERT_EQ(fx.Create(CLSID_CopyDmo), S_OK);
  // The counter belongs to the loaded module and keeps running across tests, so the checks compare
  // against its value here and not against 0.
  const LONG before = dmotest::FixtureCount(kOutputClearsExport);
  DWORD minimum = 0;
  ASSERT_EQ(fx.SetFormat(Format(WAVE_FORMAT_PCM, 2, 44100, 16), &minimum), S_OK);
  EXPECT_EQ(dmotest::FixtureCount(kOutputClearsExport), before);  // nothing to clear yet
  ASSERT_EQ(fx.SetFormat(Format(WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 32), &minimum), S_OK);
  EXPECT_EQ(dmotest::FixtureCount(kOutputClearsExport), before + 1);

  // The float type now holds: half gain on floats.
  std::vector<float> samples(kCopyOutputSize / 4, 0.5f);
  DWORD out = 0;
  ASSERT_EQ(fx.Process(reinterpret_cast<BYTE*>(samples.data()), kCopyOutputSize, &out), 0);
  EXPECT_EQ(out, kCopyOutputSize);
  // 0.5 halves to 0.25. Had the 16-bit type stayed in force, the upper half of the float, 0x3F00,
  // would have been halved to 0x1F80, which reads as a float close to zero.
  EXPECT_EQ(samples.front(), 0.25f);
  EXPECT_EQ(samples.back(), 0.25f);

  CDmoEffect echo;
  ASSERT_EQ(echo.Create(dmotest::EchoClsid()), S_OK);
  ASSERT_EQ(echo.SetFormat(Format(WAVE_FORMAT_PCM, 2, 44100, 16), &minimum), S_OK);
  EXPECT_EQ(minimum, 4u);
  ASSERT_EQ(echo.SetFormat(Format(WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 32), &minimum), S_OK);
  EXPECT_EQ(minimum, 8u);
  // 7 bytes would pass the first format's minimum of 4 but fall short of the second's 8, so the
  // refusal shows that the new minimum is in force.
  BYTE block[7] = {};
  DWORD got = 0;
  EXPECT_EQ(echo.Process(block, sizeof(block), &got), E_INVALIDARG);
}

// A buffered effect takes input and gives output in separate calls, so the count of input calls
// tells whether tail mode keeps the block's samples out.
TEST_F(ComTest, BufferedEffectGetsNoInputInTailModeUntilReset) {
  CDmoEffect fx;
  ASSERT_EQ(fx.Create(CLSID_CopyDmo), S_OK);
  ASSERT_FALSE(fx.IsInPlace());
  DWORD minimum = 0;
  ASSERT_EQ(fx.SetFormat(Format(WAVE_FORMAT_PCM, 1, 44100, 16), &minimum), S_OK);
  const LONG inputs = dmotest::FixtureCount(kInputCallsExport);

  std::vector<int16_t> block(512, -301);
  DWORD out = 0;
  ASSERT_EQ(fx.Process(reinterpret_cast<BYTE*>(block.data()), 1024, &out), 0);
  EXPECT_EQ(out, 1024u);
  // -301 halves to -150 because the division truncates toward zero; a right shift would give -151.
  EXPECT_EQ(block[0], -150);
  EXPECT_EQ(block[511], -150);
  EXPECT_EQ(dmotest::FixtureCount(kInputCallsExport), inputs + 1);

  ASSERT_EQ(fx.EndOfStream(), S_OK);
  EXPECT_EQ(fx.EndOfStream(), S_OK);  // already in tail mode: nothing more
  // The tail of 1024 bytes drains through two 512-byte calls; no input goes in.
  std::vector<BYTE> tail(512, 0);
  ASSERT_EQ(fx.Process(tail.data(), 512, &out), 1);
  EXPECT_EQ(out, 512u);
  EXPECT_EQ(tail, std::vector<BYTE>(512, 0x11));
  // The call that drains the last 512 bytes already answers 0, so 0 with a full length is still
  // output to keep. The next call answers 0 with no bytes.
  ASSERT_EQ(fx.Process(tail.data(), 512, &out), 0);
  EXPECT_EQ(out, 512u);
  std::fill(tail.begin(), tail.end(), 0);
  ASSERT_EQ(fx.Process(tail.data(), 512, &out), 0);
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(dmotest::FixtureCount(kInputCallsExport), inputs + 1);

  // Reset leaves tail mode: the next block goes in as input again, 40 comes back as 20, and the
  // input count rises by one.
  ASSERT_EQ(fx.Reset(), S_OK);
  std::fill(block.begin(), block.end(), int16_t{40});
  ASSERT_EQ(fx.Process(reinterpret_cast<BYTE*>(block.data()), 1024, &out), 0);
  EXPECT_EQ(block[0], 20);
  EXPECT_EQ(dmotest::FixtureCount(kInputCallsExport), inputs + 2);
}

TEST_F(ComTest, InPlaceTailIsProcessedWithTheZeroFlagUntilTheEffectEnds) {
  CDmoEffect fx;
  ASSERT_EQ(fx.Create(CLSID_TailDmo), S_OK);
  DWORD minimum = 0;
  ASSERT_EQ(fx.SetFormat(Format(WAVE_FORMAT_PCM, 1, 44100, 16), &minimum), S_OK);
  std::vector<int16_t> block(512, 7);
  DWORD out = 0;
  // The answer is 1 even for an ordinary block, since this effect still has its tail to give.
  ASSERT_EQ(fx.Process(reinterpret_cast<BYTE*>(block.data()), 1024, &out), 1);
  EXPECT_EQ(block[3], 7);
  ASSERT_EQ(fx.EndOfStream(), S_OK);
  std::vector<HRESULT> answers;
  for (int i = 0; i < kTailBlocks; ++i) {
    // The block is zeroed before each call, so a marker found in it was written by the effect
    // during that call.
    std::fill(block.begin(), block.end(), int16_t{0});
    answers.push_back(fx.Process(reinterpret_cast<BYTE*>(block.data()), 1024, &out));
    EXPECT_EQ(out, 1024u);
    EXPECT_EQ(block[100], kTailMarker16);
  }
  // The last tail block comes with 0, so a caller must keep the block before acting on the answer.
  // The comparison also holds kTailBlocks to 3.
  EXPECT_EQ(answers, (std::vector<HRESULT>{1, 1, 0}));
  ASSERT_EQ(fx.Reset(), S_OK);
  std::fill(block.begin(), block.end(), int16_t{9});
  ASSERT_EQ(fx.Process(reinterpret_cast<BYTE*>(block.data()), 1024, &out), 1);
  EXPECT_EQ(block[100], 9);  // out of tail mode: the samples pass
}
