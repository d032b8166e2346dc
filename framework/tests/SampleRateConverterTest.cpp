/*
 * Checks the sample rate converter against coefficient tables, hand-worked samples, recorded
 * fingerprints and its own output under other splits of the input. The tests share one order of
 * calls: Init sets the channels, layout, rates and mode, GetInputCount or GetOutputCount prepares
 * a block, and then Process converts it, which fails when no count was prepared. Modes 0 and 1 are
 * fed float samples, modes 2 and 3 int32_t samples. A converter carries its position and history
 * from one call to the next, so the block tests feed one object in sequence and join what it
 * produces.
 */
#include "framework/audio/SampleRateConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <type_traits>
#include <random>
#include <vector>

namespace {

// Converts `in` (planar mono or interleaved stereo, `width` samples a frame) in one call that
// asks for `outFrames` frames.
template <class T>
std::vector<T> ConvertWhole(SampleRateConverter& c, const std::vector<T>& in, UINT width,
                            UINT outFrames, UINT* consumed = nullptr) {
  // The count call does two jobs: it tells how many input frames to pass, and it prepares the
  // converter for Process. `need` counts frames, so it is multiplied by `width` before it is
  // compared with a number of samples. `in` may be longer than the block needs, but not shorter.
  UINT need = 0;
  EXPECT_EQ(c.GetInputCount(outFrames, &need), S_OK);
  EXPECT_LE(need * width, in.size());
  std::vector<T> out(outFrames * width);
  const void* src[1] = {in.data()};
  void* dst[1] = {out.data()};
  UINT produced = 0;
  EXPECT_EQ(c.Process(need, src, &produced, dst), S_OK);
  EXPECT_EQ(produced, outFrames);
  if (consumed) *consumed = need;
  return out;
}

// A sine of 0.05 radians a sample, so neighbouring samples differ and a shift by one frame shows
// up. `n` counts samples, not frames: an interleaved caller passes frames times width. A negative
// `scale` flips the signal.
std::vector<float> Ramp(size_t n, float scale = 1.0f) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = std::sin(static_cast<float>(i) * 0.05f) * scale;
  return v;
}

}  // namespace

TEST(SampleRateConverter, InitRefusesBadSettingsAndKeepsPrevious) {
  SampleRateConverter c;
  ASSERT_EQ(c.Init(2, FALSE, 44100, 48000, 1), S_OK);
  // A rate of zero is an invalid argument, while a third channel or a mode above 3 counts as not
  // implemented. Each of these calls differs from the accepted one in several settings, so a
  // partly applied Init would show in the getters below.
  EXPECT_EQ(c.Init(1, FALSE, 0, 48000, 0), E_INVALIDARG);
  EXPECT_EQ(c.Init(1, FALSE, 44100, 0, 0), E_INVALIDARG);
  EXPECT_EQ(c.Init(3, FALSE, 44100, 48000, 0), E_NOTIMPL);
  EXPECT_EQ(c.Init(1, FALSE, 44100, 48000, 4), E_NOTIMPL);
  EXPECT_EQ(c.GetBufferCount(), 2u);
  EXPECT_EQ(c.GetMode(), 1u);
  // The position advances in 1/1024 of an input frame, and the division's remainder is kept apart.
  // Here 44100 * 1024 = 45158400, which gives a step of 940 and a remainder of 38400.
  EXPECT_EQ(c.GetStep(), 44100u * 1024 / 48000);
  EXPECT_EQ(c.GetRemainder(), 44100u * 1024 % 48000);
}

TEST(SampleRateConverter, FourPointRowsMatchLagrangeAndSumTo1024) {
  struct Row { UINT f; int32_t c[4]; };
  // Row f holds the weights of four neighbouring frames for a position f/1024 of the way from the
  // second to the third. Halfway, at f = 512, the cubic weights are -1/16, 9/16, 9/16 and -1/16,
  // which is -64, 576, 576 and -64 in 1024ths. Rows f and 1024 - f mirror each other, as 256 and
  // 768 show.
  const Row rows[] = {{0, {0, 1024, 0, 0}},       {1, {0, 1023, 1, 0}},
                      {256, {-56, 840, 280, -40}}, {512, {-64, 576, 576, -64}},
                      {768, {-40, 280, 840, -56}}, {1023, {0, 1, 1023, 0}}};
  for (const Row& r : rows) {
    const int32_t* c = SampleRateConverter::FourPointIntRow(r.f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i], r.c[i]) << "row " << r.f << " coefficient " << i;
  }
  for (UINT f = 0; f < 1024; ++f) {
    const int32_t* c = SampleRateConverter::FourPointIntRow(f);
    // Weights that sum to exactly 1024 keep a constant signal at its level; a row that rounded to
    // 1023 would make it slightly quieter at that one fraction.
    EXPECT_EQ(c[0] + c[1] + c[2] + c[3], 1024) << "row " << f;
    EXPECT_FLOAT_EQ(SampleRateConverter::FourPointFloatRow(f)[1], c[1] / 1024.0f);
    EXPECT_FLOAT_EQ(SampleRateConverter::LinearTable()[f], f / 1024.0f);
  }
}

TEST(SampleRateConverter, EqualRatesPassSamplesThroughInEveryMode) {
  for (UINT mode = 0; mode < 4; ++mode) {
    SampleRateConverter c;
    ASSERT_EQ(c.Init(1, FALSE, 48000, 48000, mode), S_OK);
    EXPECT_EQ(c.GetStep(), 1024u);
    EXPECT_EQ(c.GetRemainder(), 0u);
    // The prefill is the input taken beyond the plain advance, since interpolation needs frames
    // ahead of the position. At equal rates 100 output frames need 102 input frames in modes 0 and
    // 2, and 103 in modes 1 and 3.
    const UINT prefill = (mode == 0 || mode == 2) ? 2 : 3;
    UINT need = 0;
    c.GetInputCount(100, &need);
    EXPECT_EQ(need, 100 + prefill) << "mode " << mode;
    if (mode < 2) {
      std::vector<float> in = Ramp(need);
      auto out = ConvertWhole(c, in, 1, 100);
      for (UINT i = 0; i < 100; ++i) ASSERT_FLOAT_EQ(out[i], in[i]) << "mode " << mode;
    } else {
      std::vector<int32_t> in(need);
      // From i = 17 on the values exceed 2^24, where a float no longer holds every integer, so the
      // exact comparison below would catch an integer mode that went through float.
      for (UINT i = 0; i < need; ++i) in[i] = static_cast<int32_t>(i * 1000003u);
      auto out = ConvertWhole(c, in, 1, 100);
      for (UINT i = 0; i < 100; ++i) ASSERT_EQ(out[i], in[i]) << "mode " << mode;
    }
  }
}

TEST(SampleRateConverter, ConsumesExactlySourceRateFramesPerTargetRateFrames) {
  struct Case { UINT from, to; };
  for (Case rc : {Case{44100, 48000}, Case{48000, 44100}, Case{22050, 96000}, Case{96000, 11025}}) {
    for (UINT mode : {0u, 1u}) {
      SampleRateConverter c;
      ASSERT_EQ(c.Init(1, FALSE, rc.from, rc.to, mode), S_OK);
      const UINT prefill = mode == 0 ? 2 : 3;
      // The input holds 16 frames more than the source rate, which covers the prefill of 2 or 3.
      std::vector<float> in = Ramp(rc.from + 16);
      std::vector<float> out(512);
      UINT consumed = 0, made = 0;
      const float* src = in.data();
      // One second of output is made in blocks of 512 with a shorter last one. For 44100 to 48000
      // the step alone would advance 48000 * 940 / 1024 = 44062.5 frames; the carried remainder
      // adds the other 37.5. A remainder dropped at a block edge would therefore change the total.
      while (made < rc.to) {
        const UINT want = std::min<UINT>(512, rc.to - made);
        UINT need = 0;
        c.GetInputCount(want, &need);
        const void* s[1] = {src};
        void* d[1] = {out.data()};
        UINT produced = 0;
        ASSERT_EQ(c.Process(need, s, &produced, d), S_OK);
        ASSERT_EQ(produced, want);
        src += need;
        consumed += need;
        made += produced;
      }
      // The prefill is paid once, by the first block, and not again for each block: 44100 to 48000
      // in mode 0 takes 44102 frames in all.
      EXPECT_EQ(consumed, rc.from + prefill) << rc.from << " -> " << rc.to << " mode " << mode;
    }
  }
}

TEST(SampleRateConverter, LinearUpsamplingInterpolatesMidpoints) {
  SampleRateConverter c;
  ASSERT_EQ(c.Init(1, FALSE, 22050, 44100, 0), S_OK);
  const std::vector<float> in = {0.0f, 1.0f, 3.0f, 7.0f, 15.0f, 31.0f};
  auto out = ConvertWhole(c, in, 1, 6);
  // The step is 512/1024, so output i sits at input position i/2: output 3 lies at 1.5, halfway
  // between 1 and 3, and gives 2.
  const float expect[] = {0.0f, 0.5f, 1.0f, 2.0f, 3.0f, 5.0f};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(out[i], expect[i]) << i;
}

TEST(SampleRateConverter, FourPointIntegerSaturatesInsteadOfWrapping) {
  SampleRateConverter c;
  ASSERT_EQ(c.Init(1, FALSE, 22050, 44100, 3), S_OK);
  // Between two full-scale peaks flanked by full-scale troughs the curve overshoots.
  std::vector<int32_t> in = {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX,
                             INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN};
  // Twice the rate puts output i at position i/2, so the odd outputs fall halfway between two
  // inputs. Output 7, at 3.5, is the mirror of output 3: two troughs flanked by peaks,
  // overshooting downwards.
  auto out = ConvertWhole(c, in, 1, 16);
  bool sawMax = false, sawMin = false;
  for (int32_t v : out) {
    sawMax |= v == INT32_MAX;
    sawMin |= v == INT32_MIN;
  }
  EXPECT_TRUE(sawMax);
  EXPECT_TRUE(sawMin);
  // Position 1.5 between the two peaks: (1152 max - 128 min) / 1024 overshoots.
  EXPECT_EQ(out[3], INT32_MAX);
}

TEST(SampleRateConverter, InterleavedStereoMatchesTwoPlanarChannels) {
  for (UINT mode : {0u, 1u}) {
    const UINT frames = 3000;
    // The right channel is the left at minus half size, so swapped or mixed channels can't pass
    // the comparison.
    std::vector<float> left = Ramp(frames), right = Ramp(frames, -0.5f), inter(frames * 2);
    for (UINT i = 0; i < frames; ++i) {
      inter[2 * i] = left[i];
      inter[2 * i + 1] = right[i];
    }
    SampleRateConverter planar, stereo;
    ASSERT_EQ(planar.Init(2, FALSE, 44100, 48000, mode), S_OK);
    ASSERT_EQ(stereo.Init(2, TRUE, 44100, 48000, mode), S_OK);
    // Interleaved stereo travels in one buffer and planar stereo in one buffer per channel, which
    // sets the length of the pointer arrays given to Process.
    EXPECT_EQ(stereo.GetBufferCount(), 1u);
    const UINT want = 2000;
    UINT need = 0;
    planar.GetInputCount(want, &need);
    std::vector<float> outL(want), outR(want);
    const void* ps[2] = {left.data(), right.data()};
    void* pd[2] = {outL.data(), outR.data()};
    UINT produced = 0;
    ASSERT_EQ(planar.Process(need, ps, &produced, pd), S_OK);
    auto outS = ConvertWhole(stereo, inter, 2, want);
    for (UINT i = 0; i < want; ++i) {
      ASSERT_FLOAT_EQ(outS[2 * i], outL[i]) << i;
      ASSERT_FLOAT_EQ(outS[2 * i + 1], outR[i]) << i;
    }
  }
}

// Blocks sized by estimates stop short and carry the position over; joined, they must give the
// same samples as one call over the whole signal.
TEST(SampleRateConverter, ShortBlocksJoinWithoutSeam) {
  struct Case { UINT from, to, mode; BOOL interleaved; };
  const Case cases[] = {{44100, 48000, 0, FALSE}, {44100, 48000, 1, FALSE},
                        {48000, 22050, 1, FALSE}, {11025, 44100, 0, TRUE},
                        {96000, 44100, 1, TRUE},  {44100, 48000, 3, FALSE}};
  std::mt19937 rng(7);
  for (const Case& k : cases) {
    const UINT width = k.interleaved ? 2 : 1;
    const UINT frames = 20000;
    const bool integer = k.mode >= 2;
    std::vector<float> fin = Ramp(frames * width, 0.9f);
    std::vector<int32_t> iin(frames * width);
    // The peak of 0.9 times 2.0e9 is 1.8e9, inside the int32_t range; a larger product could
    // overflow the conversion, which is undefined.
    for (size_t i = 0; i < iin.size(); ++i) iin[i] = static_cast<int32_t>(fin[i] * 2.0e9f);

    SampleRateConverter whole, parts;
    ASSERT_EQ(whole.Init(width, k.interleaved, k.from, k.to, k.mode), S_OK);
    ASSERT_EQ(parts.Init(width, k.interleaved, k.from, k.to, k.mode), S_OK);
    // Eight input frames are held back so that the prefill still fits. For 44100 to 48000 this
    // gives 19992 * 48000 / 44100 = 21760 output frames, which take 19992 input frames plus a
    // prefill of at most 3, within the 20000 there are.
    const UINT refFrames = static_cast<UINT>(uint64_t(frames - 8) * k.to / k.from);
    std::vector<float> fref;
    std::vector<int32_t> iref;
    if (integer) iref = ConvertWhole(whole, iin, width, refFrames);
    else fref = ConvertWhole(whole, fin, width, refFrames);

    std::vector<float> fjoined;
    std::vector<int32_t> ijoined;
    UINT pos = 0;
    while (pos < frames) {
      const UINT chunk = std::min<UINT>(frames - pos, 1 + rng() % 700);
      UINT est = 0;
      // The estimate is an upper bound that sizes the buffer. Only the first `produced` frames are
      // real output, so just those are joined; the rest of `out` would put a gap at each seam.
      parts.GetOutputCount(chunk, &est);
      UINT produced = 0;
      if (integer) {
        std::vector<int32_t> out(est * width);
        const void* s[1] = {iin.data() + pos * width};
        void* d[1] = {out.data()};
        ASSERT_EQ(parts.Process(chunk, s, &produced, d), S_OK);
        ijoined.insert(ijoined.end(), out.begin(), out.begin() + produced * width);
      } else {
        std::vector<float> out(est * width);
        const void* s[1] = {fin.data() + pos * width};
        void* d[1] = {out.data()};
        ASSERT_EQ(parts.Process(chunk, s, &produced, d), S_OK);
        fjoined.insert(fjoined.end(), out.begin(), out.begin() + produced * width);
      }
      ASSERT_LE(produced, est);
      pos += chunk;
    }
    const size_t common = integer ? std::min(ijoined.size(), iref.size())
                                  : std::min(fjoined.size(), fref.size());
    // The two runs may end a few frames apart, so the common part is compared, but it must reach
    // within 8 frames of the reference or lost output would go unnoticed.
    ASSERT_GE(common, size_t(refFrames - 8) * width) << k.from << "->" << k.to;
    for (size_t i = 0; i < common; ++i) {
      if (integer) ASSERT_EQ(ijoined[i], iref[i]) << "sample " << i << " mode " << k.mode;
      else ASSERT_FLOAT_EQ(fjoined[i], fref[i]) << "sample " << i << " mode " << k.mode;
    }
  }
}

TEST(SampleRateConverter, ProcessRefusesUnpreparedOrNullInput) {
  SampleRateConverter c;
  ASSERT_EQ(c.Init(2, FALSE, 44100, 48000, 0), S_OK);
  std::vector<float> a(64), b(64), oa(64), ob(64);
  const void* src[2] = {a.data(), b.data()};
  void* dst[2] = {oa.data(), ob.data()};
  UINT produced = 0;
  EXPECT_EQ(c.Process(10, src, &produced, dst), E_FAIL);  // no output count prepared
  UINT need = 0;
  c.GetInputCount(20, &need);
  // More input than the prepared count is refused, whereas less is accepted, as the last block in
  // ConvertInBlocks shows.
  EXPECT_EQ(c.Process(need + 1, src, &produced, dst), E_FAIL);
  EXPECT_EQ(c.Process(need, nullptr, &produced, dst), E_FAIL);
  EXPECT_EQ(c.Process(need, src, &produced, nullptr), E_FAIL);
  // A skipped last buffer fails the call; a skipped first buffer does not.
  const void* lastMissing[2] = {a.data(), nullptr};
  EXPECT_EQ(c.Process(need, lastMissing, &produced, dst), E_FAIL);
  // A new converter keeps this case apart from the state the refused calls above leave behind.
  SampleRateConverter d;
  ASSERT_EQ(d.Init(2, FALSE, 44100, 48000, 0), S_OK);
  d.GetInputCount(20, &need);
  const void* firstMissing[2] = {nullptr, b.data()};
  EXPECT_EQ(d.Process(need, firstMissing, &produced, dst), S_OK);
  EXPECT_EQ(produced, 20u);
}

namespace {

// FNV-1a over the bit patterns of the samples.
template <class T>
uint64_t Fingerprint(const std::vector<T>& v) {
  // The bytes are taken from the low end by shifts, so the result does not depend on the machine's
  // byte order. Hashing bits instead of values also tells 0.0 from -0.0. T must be four bytes
  // wide.
  uint64_t h = 1469598103934665603ull;
  for (const T& x : v) {
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    for (int i = 0; i < 4; ++i) {
      h ^= (bits >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  }
  return h;
}

// Runs a noisy signal through the converter in blocks of varying sizes (some far shorter than
// the history, some ending on a carried position), as the wave readers feed it, and returns
// every produced sample in order.
template <class T>
std::vector<T> ConvertInBlocks(UINT from, UINT to, UINT mode, UINT channels, BOOL interleaved) {
  SampleRateConverter c;
  EXPECT_EQ(c.Init(channels, interleaved, from, to, mode), S_OK);
  const UINT width = interleaved ? channels : 1, buffers = interleaved ? 1 : channels;
  const UINT frames = 12000;
  // The same generator makes the noise first and the block sizes after it, so the recorded
  // fingerprints depend on the seed and on the number and order of draws. One more rng() call
  // anywhere here changes them all.
  std::mt19937 rng(from ^ (to << 3) ^ (mode << 1) ^ channels);
  std::vector<std::vector<T>> in(buffers, std::vector<T>(size_t(frames) * width));
  for (auto& b : in)
    for (size_t i = 0; i < b.size(); ++i) {
      // The sine peaks at 0.7 and the noise at 0.2, so the sum stays within 0.9 and, times 2.0e9,
      // within int32_t.
      const double v = std::sin(double(i) * 0.031) * 0.7 + (double(rng() % 2001) - 1000.0) * 2.0e-4;
      if constexpr (std::is_same_v<T, float>) b[i] = static_cast<T>(v);
      else b[i] = static_cast<T>(v * 2.0e9);
    }
  std::vector<T> all;
  UINT pos = 0, round = 0;
  while (pos < frames) {
    UINT chunk = 0;
    std::vector<std::vector<T>> out(buffers);
    std::vector<const void*> src(buffers);
    std::vector<void*> dst(buffers);
    // Odd rounds size the block by output and even rounds by input, so both count calls run
    // against a carried position. Every seventh even round takes just 1 to 3 frames.
    if (++round % 2) {
      // Sized by the output wanted (the readers' way).
      UINT need = 0;
      const UINT want = 1 + rng() % 900;
      c.GetInputCount(want, &need);
      chunk = std::min(need, frames - pos);
      for (auto& o : out) o.assign(size_t(want) * width, T{});
    } else {
      // Sized by the input at hand, from one frame up.
      chunk = std::min<UINT>(frames - pos, round % 7 == 0 ? 1 + rng() % 3 : 1 + rng() % 700);
      UINT est = 0;
      c.GetOutputCount(chunk, &est);
      for (auto& o : out) o.assign(size_t(est) * width, T{});
    }
    for (UINT b = 0; b < buffers; ++b) {
      src[b] = in[b].data() + size_t(pos) * width;
      dst[b] = out[b].data();
    }
    UINT produced = 0;
    EXPECT_EQ(c.Process(chunk, src.data(), &produced, dst.data()), S_OK);
    // Planar output is appended block by block, the first channel's part and then the second's, so
    // the block sizes shape the order that is fingerprinted as well.
    for (UINT b = 0; b < buffers; ++b)
      all.insert(all.end(), out[b].begin(), out[b].begin() + size_t(produced) * width);
    pos += chunk;
  }
  return all;
}

}  // namespace

// The samples every kernel gives for a fixed input, recorded from the straightforward kernel:
// a faster kernel must give the same bits.
TEST(SampleRateConverter, KernelsGiveTheRecordedSamples) {
  struct Case { UINT from, to, mode, channels; BOOL interleaved; uint64_t fingerprint; };
  const Case cases[] = {
      {44100, 48000, 0, 2, TRUE, 0xadb6827cac35ab96ull}, {44100, 48000, 1, 2, TRUE, 0x77ac83141461c915ull},
      {44100, 48000, 2, 2, TRUE, 0xe3d0d6e056ee04f5ull}, {44100, 48000, 3, 2, TRUE, 0xb22b85cf1fcc89e9ull},
      {44100, 48000, 0, 1, FALSE, 0xc880e4469d808b29ull}, {44100, 48000, 1, 1, FALSE, 0x676585852efff0d2ull},
      {48000, 44100, 0, 2, FALSE, 0xedebf03e3c2f4cebull}, {48000, 44100, 3, 2, FALSE, 0x6f1076ae024171f9ull},
      {22050, 96000, 1, 2, TRUE, 0x16314a3ac7cde4fcull}, {96000, 22050, 0, 2, TRUE, 0xcc9eb77a49f1fc60ull},
      {11025, 48000, 2, 1, FALSE, 0x5c8f23adb8a5f2cbull}, {32000, 44100, 1, 1, FALSE, 0xadbb08952473918full},
      {44100, 44100, 0, 2, TRUE, 0x1e9c5d0e1c93f42aull}, {48000, 48000, 3, 1, FALSE, 0x19afb723155b06e3ull},
  };
  for (const Case& k : cases) {
    const uint64_t got =
        k.mode >= 2 ? Fingerprint(ConvertInBlocks<int32_t>(k.from, k.to, k.mode, k.channels, k.interleaved))
                    : Fingerprint(ConvertInBlocks<float>(k.from, k.to, k.mode, k.channels, k.interleaved));
    // The message prints the fingerprint in hexadecimal, the form the table uses.
    EXPECT_EQ(got, k.fingerprint) << k.from << " -> " << k.to << " mode " << k.mode << " channels "
                                  << k.channels << (k.interleaved ? " interleaved" : " planar")
                                  << std::hex << " got 0x" << got;
  }
}
