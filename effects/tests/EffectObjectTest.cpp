// The effect object: media types, streaming, in-place processing, parameters, envelopes,
// page notifications and persistence.
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "effects/tests/AllEffects.h"
#include "effects/tests/EffectTestSupport.h"

using namespace fxtest;
using zep::fx::EffectInfo;

namespace {

// One message sent to the page, without its window handle.
struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::mutex g_postLock;
// Shared by the tests that install RecordPost, so each of them clears it before the calls it wants
// to observe.
std::vector<Posted> g_posted;
// Stands in for the real window post through SetPagePoster. It returns TRUE, as a successful post
// would, and keeps the messages in order of arrival.
BOOL RecordPost(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> g(g_postLock);
  g_posted.push_back({message, wParam, lParam});
  return TRUE;
}

std::string Name(const ::testing::TestParamInfo<const EffectInfo*>& info) { return info.param->module; }

class EveryEffect : public ::testing::TestWithParam<const EffectInfo*> {};

}  // namespace

// ---- Media types ----

TEST_P(EveryEffect, NegotiatesPcmAndFloatAtTheFiveRates) {
  const EffectInfo& info = *GetParam();
  Ptr<IMediaObject> mo;
  Create(info, mo);
  // Five rates, two channel counts and three sample formats give 30 types per effect.
  for (DWORD rate : {11025u, 22050u, 44100u, 48000u, 96000u}) {
    for (WORD channels : {1, 2}) {
      struct Format {
        WORD tag, bits;
      };
      for (Format f : {Format{1, 8}, Format{1, 16}, Format{3, 32}}) {
        WaveType t(f.tag, channels, rate, f.bits);
        // The || binds tighter than the conditional, so stereo is accepted for each effect and
        // mono only where monoAllowed is set.
        const HRESULT want = channels == 2 || info.monoAllowed ? S_OK : DMO_E_TYPE_NOT_ACCEPTED;
        // TEST_ONLY leaves both streams unset. A type that was really set on one side would
        // restrict what the other side accepts, and the later rounds would fail.
        EXPECT_EQ(mo->SetInputType(0, &t.mt, DMO_SET_TYPEF_TEST_ONLY), want) << rate << " " << channels << " " << f.bits;
        EXPECT_EQ(mo->SetOutputType(0, &t.mt, DMO_SET_TYPEF_TEST_ONLY), want);
      }
    }
  }
}

// Runs the same PCM through two objects with equal settings, one by ProcessInput and
// ProcessOutput, the other by Process on its own memory, and compares the results byte for byte.
TEST_P(EveryEffect, ProcessesInPlaceAndBufferToBufferAlike) {
  const EffectInfo& info = *GetParam();
  Ptr<IMediaObject> mo;
  Ptr<IMediaObjectInPlace> ip;
  Create(info, mo);
  Create(info, ip);
  ASSERT_EQ(SetBothTypes(mo.p, 1, 2, 44100, 16), S_OK);
  Ptr<IMediaObject> ipmo;
  ASSERT_EQ(ip->QueryInterface(IID_IMediaObject, ipmo.out()), S_OK);
  ASSERT_EQ(SetBothTypes(ipmo.p, 1, 2, 44100, 16), S_OK);
  // Starts at -1 so that the expected 0 can only come from GetLatency writing it.
  REFERENCE_TIME latency = -1;
  EXPECT_EQ(ip->GetLatency(&latency), S_OK);
  EXPECT_EQ(latency, 0);

  const DWORD frames = 10000;
  std::vector<int16_t> pcm(2 * frames);
  for (DWORD i = 0; i < frames; ++i) {
    pcm[2 * i] = static_cast<int16_t>(8000 * std::sin(i * 0.05));
    pcm[2 * i + 1] = static_cast<int16_t>(6000 * std::sin(i * 0.031));
  }
  // Both sines start at 0, so the first frame is raised to 12000 to make it audible for the
  // latency check at the end.
  pcm[0] = pcm[1] = 12000;
  Ptr<IMediaBuffer> in, out;
  ASSERT_EQ(zep::dmo::CreateMediaBuffer(frames * 4, &in.p), S_OK);
  ASSERT_EQ(zep::dmo::CreateMediaBuffer(frames * 4, &out.p), S_OK);
  BYTE* data;
  in->GetBufferAndLength(&data, nullptr);
  std::memcpy(data, pcm.data(), frames * 4);
  // The valid length of a media buffer is separate from its capacity. Without this call the object
  // would see no input data.
  in->SetLength(frames * 4);
  ASSERT_EQ(mo->ProcessInput(0, in.p, 0, 0, 0), S_OK);
  DMO_OUTPUT_DATA_BUFFER ob{out.p, 0, 0, 0};
  DWORD status;
  ASSERT_EQ(mo->ProcessOutput(0, 1, &ob, &status), S_OK);
  BYTE* outData;
  DWORD outLength;
  out->GetBufferAndLength(&outData, &outLength);
  ASSERT_EQ(outLength, frames * 4);

  std::vector<int16_t> inplace = pcm;
  ipmo->ProcessOutput(0, 1, &ob, &status);  // first output resets the DSP, as a stream would
  ASSERT_EQ(ip->Process(frames * 4, reinterpret_cast<BYTE*>(inplace.data()), 0, 0), S_OK);
  EXPECT_EQ(std::memcmp(outData, inplace.data(), frames * 4), 0);
  // Zero latency: with a dry part, the first input frame is heard in the first output frame.
  if (info.presets[0].values[10] < 127) {
    // The first input frame sums to 24000 over both channels, so the threshold of 3000 asks for an
    // eighth of it to come through at once.
    EXPECT_GT(std::abs(inplace[0]) + std::abs(inplace[1]), 3000);
  }
}

// This also covers the EveryEffect tests defined further down, because gtest expands the
// instantiation at start-up and not at this point in the file.
INSTANTIATE_TEST_SUITE_P(Effects, EveryEffect, ::testing::ValuesIn(AllEffects()), Name);

TEST(EffectMediaTypes, RefusesMalformedTypes) {
  Ptr<IMediaObject> mo;
  Create(zep::fx::kEchoInfo, mo);
  // Lambdas without captures convert to the plain function pointer, so each table row can carry
  // its own change to a valid type.
  struct Case {
    const char* what;
    void (*spoil)(WaveType&);
  };
  // Where a whole format is written, its derived fields agree, so only the named property is at
  // fault. For 24-bit stereo, 2 channels of 3 bytes give a block of 6, and 44100 * 6 = 264600
  // bytes per second. The row with cbFormat 10 is shorter than the 18 bytes of a WAVEFORMATEX.
  const Case cases[] = {
      {"24-bit PCM", [](WaveType& t) { *t.wf() = {1, 2, 44100, 264600, 6, 24, 0}; }},
      {"float with 16 bits", [](WaveType& t) { *t.wf() = {3, 2, 44100, 176400, 4, 16, 0}; }},
      {"32000 Hz", [](WaveType& t) { *t.wf() = {1, 2, 32000, 128000, 4, 16, 0}; }},
      {"bad block alignment", [](WaveType& t) { t.wf()->nBlockAlign = 3; }},
      {"bad byte rate", [](WaveType& t) { t.wf()->nAvgBytesPerSec = 1; }},
      {"three channels", [](WaveType& t) { *t.wf() = {1, 3, 44100, 264600, 6, 16, 0}; }},
      {"float subtype", [](WaveType& t) { t.mt.subtype = MEDIASUBTYPE_IEEE_FLOAT; }},
      {"video major type", [](WaveType& t) { t.mt.majortype = GUID_NULL; }},
      {"no format block", [](WaveType& t) { t.mt.cbFormat = 10; }},
      {"other format type", [](WaveType& t) { t.mt.formattype = FORMAT_None; }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh valid type, so one change cannot carry over into the next.
    WaveType t(1, 2, 44100, 16);
    c.spoil(t);
    EXPECT_EQ(mo->SetInputType(0, &t.mt, 0), DMO_E_TYPE_NOT_ACCEPTED) << c.what;
  }
  WaveType ok(3, 2, 44100, 32);
  EXPECT_EQ(mo->SetInputType(0, &ok.mt, 0), S_OK);  // float described with the PCM subtype
  // This type is valid by itself. It is refused because the input is already set to 32-bit float
  // and the output has to match it.
  WaveType other(1, 2, 44100, 16);
  EXPECT_EQ(mo->SetOutputType(0, &other.mt, 0), DMO_E_TYPE_NOT_ACCEPTED);
  // A null type is an error with flags 0; clearing a type with null needs DMO_SET_TYPEF_CLEAR.
  EXPECT_EQ(mo->SetInputType(0, nullptr, 0), E_POINTER);
  EXPECT_EQ(mo->SetInputType(1, &ok.mt, 0), DMO_E_INVALIDSTREAMINDEX);
}

TEST(EffectMediaTypes, OffersOneDefaultTypeThenTheOtherStreams) {
  Ptr<IMediaObject> mo;
  Create(zep::fx::kEchoInfo, mo);
  DMO_MEDIA_TYPE t;
  // With nothing set yet, the object offers 44100 Hz 16-bit stereo, and 44100 * 4 gives the 176400
  // bytes per second checked below.
  ASSERT_EQ(mo->GetInputType(0, 0, &t), S_OK);
  WAVEFORMATEX wf;
  std::memcpy(&wf, t.pbFormat, sizeof(wf));
  EXPECT_EQ(t.subtype, MEDIASUBTYPE_PCM);
  EXPECT_EQ(wf.nChannels, 2);
  EXPECT_EQ(wf.nSamplesPerSec, 44100u);
  EXPECT_EQ(wf.nAvgBytesPerSec, 176400u);
  EXPECT_EQ(wf.wBitsPerSample, 16);
  // Frees the format block that GetInputType allocated; the structure itself lives on the stack.
  MoFreeMediaType(&t);
  EXPECT_EQ(mo->GetInputType(0, 1, &t), DMO_E_NO_MORE_ITEMS);
  // A null pointer only asks whether the index exists, so nothing is written and nothing needs
  // freeing.
  EXPECT_EQ(mo->GetInputType(0, 0, nullptr), S_OK);
  WaveType f(3, 2, 48000, 32);
  ASSERT_EQ(mo->SetInputType(0, &f.mt, 0), S_OK);
  // Once the input is set, the output side offers that same format instead of the default. The
  // comparison covers the 18 bytes of WAVEFORMATEX.
  ASSERT_EQ(mo->GetOutputType(0, 0, &t), S_OK);
  EXPECT_EQ(std::memcmp(t.pbFormat, f.mt.pbFormat, 18), 0);
  MoFreeMediaType(&t);
  DWORD size, look, align;
  // Only the input type is set here, and the size query wants both. After the output is set it
  // reports one frame, 2 channels * 4 bytes = 8.
  EXPECT_EQ(mo->GetInputSizeInfo(0, &size, &look, &align), DMO_E_TYPE_NOT_SET);
  ASSERT_EQ(mo->SetOutputType(0, &f.mt, 0), S_OK);
  ASSERT_EQ(mo->GetInputSizeInfo(0, &size, &look, &align), S_OK);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(look, 0u);
}

// ---- Streaming ----

class EchoStream : public ::testing::Test {
 protected:
  // All four pointers refer to one echo object, so a value set through params shows up in fx and
  // in what ip processes. A failed ASSERT here makes gtest skip the test body.
  void SetUp() override {
    Create(zep::fx::kEchoInfo, mo);
    ASSERT_EQ(mo->QueryInterface(IID_IMediaObjectInPlace, ip.out()), S_OK);
    ASSERT_EQ(mo->QueryInterface(IID_IMediaParams, params.out()), S_OK);
    ASSERT_EQ(mo->QueryInterface(IID_IFxParams, fx.out()), S_OK);
  }
  Ptr<IMediaObject> mo;
  Ptr<IMediaObjectInPlace> ip;
  Ptr<IMediaParams> params;
  Ptr<IFxParams> fx;
};

// Locks nest: two successful locks need two unlocks, and the third unlock finds nothing to
// release.
TEST_F(EchoStream, HostLockPairsAndRefusesAStrayUnlock) {
  EXPECT_EQ(mo->Lock(FALSE), E_UNEXPECTED);
  ASSERT_EQ(mo->Lock(TRUE), S_OK);
  ASSERT_EQ(mo->Lock(TRUE), S_OK);
  EXPECT_EQ(mo->Lock(FALSE), S_OK);
  EXPECT_EQ(mo->Lock(FALSE), S_OK);
  EXPECT_EQ(mo->Lock(FALSE), E_UNEXPECTED);
}

TEST_F(EchoStream, AnUnlockFromAnotherThreadIsRefusedAndTheOwnerKeepsItsLock) {
  ASSERT_EQ(mo->Lock(TRUE), S_OK);
  HRESULT stray = S_OK;
  // Joining at once makes sure stray has been written before it is read.
  std::thread([&] { stray = mo->Lock(FALSE); }).join();
  EXPECT_EQ(stray, E_UNEXPECTED);
  // The owner's lock still holds: another thread's member call waits for it.
  std::atomic<bool> done{false};
  // GetInputStatus takes the object's lock too, so this thread stays blocked inside it until the
  // owner unlocks.
  std::thread other([&] {
    DWORD flags = 0;
    mo->GetInputStatus(0, &flags);
    done = true;
  });
  // Gives the other thread time to reach the blocked call. If the refused unlock had released the
  // lock, done would normally be true by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done);
  EXPECT_EQ(mo->Lock(FALSE), S_OK);
  other.join();
  EXPECT_TRUE(done);
  // The refused unlock did not change the count either: the one lock has been paired with one
  // unlock, so this one is stray again.
  EXPECT_EQ(mo->Lock(FALSE), E_UNEXPECTED);
}

// A host may process in place once it has set the input type: the block alignment and the
// sample format come from that type.
TEST(InPlace, WithOnlyTheInputTypeSetProcessesLikeAFullStream) {
  struct Case {
    WORD tag, channels, bits;
    DWORD rate;
  };
  for (const Case c : {Case{1, 2, 16, 44100}, Case{3, 2, 32, 48000}, Case{1, 1, 8, 22050}}) {
    const auto& info = zep::fx::kChorusInfo;  // takes mono, so every format runs
    // One object gets just its input type, the other both types. Equal output for equal data shows
    // that the output type is not needed in place.
    Ptr<IMediaObject> inputOnly, full;
    Create(info, inputOnly);
    Create(info, full);
    WaveType t(c.tag, c.channels, c.rate, c.bits);
    ASSERT_EQ(inputOnly->SetInputType(0, &t.mt, 0), S_OK);
    ASSERT_EQ(SetBothTypes(full.p, c.tag, c.channels, c.rate, c.bits), S_OK);
    // 4096 frames in each format: 16384 bytes for 16-bit stereo, 32768 for float stereo and 4096
    // for 8-bit mono.
    const size_t bytes = 4096 * t.wf()->nBlockAlign;
    std::vector<BYTE> a(bytes), b;
    // The mask clears the top bit of each byte. Read as a little-endian float, that clears the
    // sign and the lowest exponent bit, so the exponent cannot be all ones and no input sample is
    // infinite or NaN.
    for (size_t i = 0; i < bytes; ++i) a[i] = static_cast<BYTE>((i * 37 + i / 7) & 0x7F);
    b = a;
    Ptr<IMediaObjectInPlace> ipA, ipB;
    ASSERT_EQ(inputOnly->QueryInterface(IID_IMediaObjectInPlace, ipA.out()), S_OK);
    ASSERT_EQ(full->QueryInterface(IID_IMediaObjectInPlace, ipB.out()), S_OK);
    EXPECT_EQ(ipA->Process(static_cast<ULONG>(bytes), a.data(), 0, 0), S_OK) << c.tag << " " << c.bits;
    ASSERT_EQ(ipB->Process(static_cast<ULONG>(bytes), b.data(), 0, 0), S_OK);
    EXPECT_EQ(a, b) << c.tag << " " << c.bits << " " << c.rate;
    // Clearing the input type again leaves nothing to process by.
    ASSERT_EQ(inputOnly->SetInputType(0, nullptr, DMO_SET_TYPEF_CLEAR), S_OK);
    EXPECT_EQ(ipA->Process(static_cast<ULONG>(bytes), a.data(), 0, 0), DMO_E_TYPE_NOT_SET);
  }
}

// Without an input type there is no block alignment or sample format to work with, so even a
// well-sized buffer is refused.
TEST_F(EchoStream, InPlaceBeforeAnyTypeIsRefused) {
  int16_t samples[8] = {};
  EXPECT_EQ(ip->Process(sizeof(samples), reinterpret_cast<BYTE*>(samples), 0, 0), DMO_E_TYPE_NOT_SET);
}

TEST_F(EchoStream, ShortInputAndSmallOutputBuffers) {
  ASSERT_EQ(SetBothTypes(mo.p, 1, 2, 44100, 16), S_OK);
  Ptr<IMediaBuffer> tiny, in, out, none;
  // Three bytes are less than one 4-byte frame. The object answers S_FALSE, queues nothing and
  // goes on accepting data.
  zep::dmo::CreateMediaBuffer(3, &tiny.p);
  tiny->SetLength(3);
  EXPECT_EQ(mo->ProcessInput(0, tiny.p, 0, 0, 0), S_FALSE);
  DWORD st;
  EXPECT_EQ(mo->GetInputStatus(0, &st), S_OK);
  EXPECT_EQ(st, DMO_INPUT_STATUSF_ACCEPT_DATA);

  zep::dmo::CreateMediaBuffer(8000, &in.p);
  in->SetLength(8000);
  // Queues 2000 frames with a time stamp. Until they are used up, a second ProcessInput and a
  // Discontinuity both return DMO_E_NOTACCEPTING.
  ASSERT_EQ(mo->ProcessInput(0, in.p, DMO_INPUT_DATA_BUFFERF_TIME, 1234, 0), S_OK);
  EXPECT_EQ(mo->ProcessInput(0, in.p, 0, 0, 0), DMO_E_NOTACCEPTING);
  zep::dmo::CreateMediaBuffer(3, &none.p);
  DMO_OUTPUT_DATA_BUFFER nb{none.p, 0, 0, 0};
  // An output buffer too small for one frame is an error, but the queued input survives it and
  // feeds the next ProcessOutput.
  EXPECT_EQ(mo->ProcessOutput(0, 1, &nb, &st), E_INVALIDARG);
  // Output is cut to whole frames: 4095 / 4 gives 1023 frames, or 4092 bytes. The other 3908 input
  // bytes stay queued, which the INCOMPLETE flag reports.
  zep::dmo::CreateMediaBuffer(4095, &out.p);
  DMO_OUTPUT_DATA_BUFFER ob{out.p, 0, 0, 0};
  ASSERT_EQ(mo->ProcessOutput(0, 1, &ob, &st), S_OK);
  DWORD length;
  out->GetBufferAndLength(nullptr, &length);
  EXPECT_EQ(length, 4092u);
  EXPECT_TRUE(ob.dwStatus & DMO_OUTPUT_DATA_BUFFERF_INCOMPLETE);
  EXPECT_TRUE(ob.dwStatus & DMO_OUTPUT_DATA_BUFFERF_TIME);
  EXPECT_TRUE(ob.dwStatus & DMO_OUTPUT_DATA_BUFFERF_SYNCPOINT);
  // The stamp given with the input comes out unchanged because this output starts at the first
  // frame of that input.
  EXPECT_EQ(ob.rtTimestamp, 1234);
  EXPECT_EQ(mo->Discontinuity(0), DMO_E_NOTACCEPTING);
  EXPECT_EQ(mo->ProcessOutput(0, 1, nullptr, &st), E_POINTER);
}

TEST_F(EchoStream, PcmConversionAtFullScale) {
  ASSERT_EQ(params->SetParam(12, 1), S_OK);  // dry only
  ASSERT_EQ(SetBothTypes(mo.p, 1, 2, 44100, 16), S_OK);
  // Both ends of the 16-bit range must survive the way to float and back without wrapping or
  // losing a step.
  int16_t s[4] = {32767, -32768, 0, 0};
  ASSERT_EQ(ip->Process(sizeof(s), reinterpret_cast<BYTE*>(s), 0, 0), S_OK);
  EXPECT_EQ(s[0], 32767);
  EXPECT_EQ(s[1], -32768);

  Ptr<IMediaObject> mo8;
  Ptr<IMediaObjectInPlace> ip8;
  Create(zep::fx::kEchoInfo, mo8);
  mo8->QueryInterface(IID_IMediaObjectInPlace, ip8.out());
  Ptr<IMediaParams> p8;
  mo8->QueryInterface(IID_IMediaParams, p8.out());
  p8->SetParam(12, 1);
  ASSERT_EQ(SetBothTypes(mo8.p, 1, 2, 44100, 8), S_OK);
  // 8-bit PCM is unsigned with its midpoint at 128, so 255 and 0 are the extremes and 128 is
  // silence that must not drift.
  BYTE b[4] = {255, 0, 128, 128};
  ASSERT_EQ(ip8->Process(4, b, 0, 0), S_OK);
  EXPECT_EQ(b[0], 255);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 128);
}

// The echo of an impulse placed before a type test must still arrive after it.
TEST_F(EchoStream, TypeTestsAndRefusedTypesKeepTheDelayLines) {
  ASSERT_EQ(SetBothTypes(mo.p, 3, 2, 44100, 32), S_OK);
  std::vector<float> buf(2 * 4000, 0.0f);
  // An impulse in the left channel of frame 0. The 4000 frames of this call end before its echo is
  // due, so the echo exists only in the delay line while the types are tried.
  buf[0] = 1.0f;
  ASSERT_EQ(ip->Process(static_cast<ULONG>(buf.size() * 4), reinterpret_cast<BYTE*>(buf.data()), 0, 0), S_OK);
  WaveType other(1, 2, 22050, 16), refused(1, 2, 32000, 16);
  EXPECT_EQ(mo->SetInputType(0, &other.mt, DMO_SET_TYPEF_TEST_ONLY), DMO_E_TYPE_NOT_ACCEPTED);  // output set
  // Here the flags are 0, so this is a real attempt to set a type. The refusal has to leave the
  // current type and the DSP state alone.
  EXPECT_EQ(mo->SetOutputType(0, &refused.mt, 0), DMO_E_TYPE_NOT_ACCEPTED);
  std::vector<float> rest(2 * 4000, 0.0f);
  ASSERT_EQ(ip->Process(static_cast<ULONG>(rest.size() * 4), reinterpret_cast<BYTE*>(rest.data()), 0, 0), S_OK);
  // The echo is due 7496 frames after the impulse. The first call used 4000 of them, which leaves
  // frame 3496 of this buffer, and the factor 2 picks its left sample.
  EXPECT_NEAR(rest[2 * (7496 - 4000)], 196.0f / 512, 1e-4f);
}

TEST_F(EchoStream, FlushAfterInPlaceClearsTheLines) {
  ASSERT_EQ(SetBothTypes(mo.p, 3, 2, 44100, 32), S_OK);
  std::vector<float> buf(2 * 4000, 0.0f);
  buf[0] = 1.0f;
  ip->Process(static_cast<ULONG>(buf.size() * 4), reinterpret_cast<BYTE*>(buf.data()), 0, 0);
  // Without the flush, the echo of the impulse would appear in rest at frame 3496, as in the
  // previous test.
  ASSERT_EQ(mo->Flush(), S_OK);
  std::vector<float> rest(2 * 4000, 0.0f);
  ip->Process(static_cast<ULONG>(rest.size() * 4), reinterpret_cast<BYTE*>(rest.data()), 0, 0);
  for (float v : rest) ASSERT_EQ(v, 0.0f);
}

// ---- Parameters ----

TEST_F(EchoStream, ParametersMapToTheBlockAndRefuseBadValues) {
  EffectParamBlock b;
  ASSERT_EQ(fx->GetAll(&b), S_OK);
  EXPECT_EQ(b.values[0], 16);
  EXPECT_EQ(b.values[2], 85);
  // The two sides number parameters differently: DMO parameter 1 is block element 2. The block
  // holds integers, so it shows 100, while GetParam returns the 100.7 that was set.
  ASSERT_EQ(params->SetParam(1, 100.7f), S_OK);
  fx->GetAll(&b);
  EXPECT_EQ(b.values[2], 100);
  MP_DATA v;
  params->GetParam(1, &v);
  EXPECT_FLOAT_EQ(v, 100.7f);
  // The echo has 13 parameters, so 12 is the last valid index.
  EXPECT_EQ(params->SetParam(13, 5), E_INVALIDARG);   // beyond the table
  EXPECT_EQ(params->SetParam(0, 3601), E_INVALIDARG);  // beyond the range
  EXPECT_EQ(params->SetParam(0, 0), E_INVALIDARG);
  EffectParamBlock after;
  fx->GetAll(&after);
  // Compares whole blocks, so a refused SetParam may not disturb any other element either.
  EXPECT_EQ(std::memcmp(&b, &after, sizeof(b)), 0);
  EXPECT_EQ(fx->SetOne(0, 9999), E_INVALIDARG);
  EXPECT_EQ(fx->SetOne(16, 1), E_INVALIDARG);
  fx->GetAll(&after);
  EXPECT_EQ(after.values[1], 1700);
  EXPECT_EQ(fx->SetAll(nullptr), E_POINTER);
  EffectParamBlock foreign = b;
  // A block with another effect's type code is refused as a whole, unlike one with a single value
  // out of range.
  foreign.values[0] = 2;
  EXPECT_EQ(fx->SetAll(&foreign), E_INVALIDARG);
}

TEST_F(EchoStream, SetAllKeepsTheValuesInForce) {
  // Only element 1 is out of range. SetAll still succeeds, judges the values one by one and leaves
  // the refused one at its default, so a caller has to read the block back to learn what is in
  // force.
  EffectParamBlock b = {{16, 99999, 85, 1780, 85, 10, 1700, 1780, 0, 0, 40, 0, 60, 28, 64, 46, 64}};
  ASSERT_EQ(fx->SetAll(&b), S_OK);
  EffectParamBlock got;
  fx->GetAll(&got);
  EXPECT_EQ(got.values[1], 1700);  // refused: the type's default stays and is reported
  EXPECT_EQ(got.values[12], 60);   // not a parameter of the echo: carried
  MP_DATA v;
  params->GetParam(0, &v);
  EXPECT_FLOAT_EQ(v, 1700);
}

TEST_F(EchoStream, DescribesItsParameters) {
  Ptr<IMediaParamInfo> pi;
  ASSERT_EQ(mo->QueryInterface(IID_IMediaParamInfo, pi.out()), S_OK);
  DWORD count;
  pi->GetParamCount(&count);
  EXPECT_EQ(count, 13u);
  MP_PARAMINFO info;
  ASSERT_EQ(pi->GetParamInfo(12, &info), S_OK);
  EXPECT_EQ(info.mpType, MPT_INT);
  EXPECT_FLOAT_EQ(info.mpdNeutralValue, 40);
  EXPECT_EQ(std::u16string(info.szLabel), u"Dry/Wet Balance");
  // Listed in DMO order, not block order: the dry/wet balance is last here, while the block keeps
  // it in element 10.
  const float neutral[13] = {1700, 85, 1780, 85, 10, 1700, 1780, 0, 28, 64, 46, 64, 40};
  for (DWORD i = 0; i < 13; ++i) {
    pi->GetParamInfo(i, &info);
    EXPECT_FLOAT_EQ(info.mpdNeutralValue, neutral[i]) << i;
  }
  GUID tf;
  MP_TIMEDATA td;
  pi->GetCurrentTimeFormat(&tf, &td);
  // Time stamps for envelopes are therefore reference time, in units of 100 ns.
  EXPECT_EQ(tf, GUID_TIME_REFERENCE);
}

TEST(EffectParams, CrossDelayEnumerationText) {
  Ptr<IMediaParamInfo> pi;
  Create(zep::fx::kCrossDelayInfo, pi);
  WCHAR* text = nullptr;
  ASSERT_EQ(pi->GetParamText(3, &text), S_OK);
  // The label is followed by an empty unit text and then the choices, each ended by a zero. The
  // embedded zeros would stop a string comparison after the label, hence memcmp over the full
  // size.
  const char16_t expected[] = u"Input Select\0\0L\0R\0L&R\0";  // and the final zero
  EXPECT_EQ(std::memcmp(text, expected, sizeof(expected)), 0);
  CoTaskMemFree(text);
  MP_PARAMINFO info;
  pi->GetParamInfo(3, &info);
  EXPECT_EQ(info.mpType, MPT_ENUM);
  // An enumeration has no values between its choices, so jump is the only curve it offers.
  EXPECT_EQ(info.mopCaps, MP_CAPS_CURVE_JUMP);
}

TEST_F(EchoStream, EnvelopesDriveTheBlockAndNotifyThePage) {
  zep::fx::SetPagePoster(&RecordPost);
  g_posted.clear();
  // Index -1 is not a block element; it sets the window that receives the page messages. Setting
  // it to 0 below stops them.
  ASSERT_EQ(fx->SetOne(-1, 0x1234), S_OK);
  ASSERT_EQ(SetBothTypes(mo.p, 3, 2, 44100, 32), S_OK);
  // Linear from 10 at time 1000 to 110 at time 2000. The frame at 1500 is halfway: 10 + 100 * 0.5
  // = 60.
  MP_ENVELOPE_SEGMENT seg{1000, 2000, 10, 110, MP_CURVE_LINEAR, 0};
  ASSERT_EQ(params->AddEnvelope(1, 1, &seg), S_OK);
  float frame[2] = {0, 0};
  // Eight bytes are one stereo float frame, and the third argument is its time, which selects the
  // point on the envelope.
  ASSERT_EQ(ip->Process(8, reinterpret_cast<BYTE*>(frame), 1500, 0), S_OK);
  EffectParamBlock b;
  fx->GetAll(&b);
  EXPECT_EQ(b.values[2], 60);
  // One change posts two messages, in this order: the block element with its value, then the DMO
  // parameter index.
  ASSERT_EQ(g_posted.size(), 2u);
  EXPECT_EQ(g_posted[0].message, WM_FX_BLOCK_VALUE);
  EXPECT_EQ(g_posted[0].wParam, 2u);
  EXPECT_EQ(g_posted[0].lParam, 60);
  EXPECT_EQ(g_posted[1].message, WM_FX_DMO_PARAM);
  EXPECT_EQ(g_posted[1].wParam, 1u);
  // Time 5000 is past the end of the segment, so the parameter takes and holds its end value.
  ip->Process(8, reinterpret_cast<BYTE*>(frame), 5000, 0);
  fx->GetAll(&b);
  EXPECT_EQ(b.values[2], 110);
  g_posted.clear();
  fx->SetOne(-1, 0);
  // A jump curve takes its end value from the start of the segment, so 6500 already gives 20
  // although the segment runs to 7000.
  MP_ENVELOPE_SEGMENT later{6000, 7000, 110, 20, MP_CURVE_JUMP, 0};
  params->AddEnvelope(1, 1, &later);
  ip->Process(8, reinterpret_cast<BYTE*>(frame), 6500, 0);
  EXPECT_TRUE(g_posted.empty());
  fx->GetAll(&b);
  EXPECT_EQ(b.values[2], 20);
  // The poster outlives this object, so it is reset here to keep later tests from recording into
  // g_posted.
  zep::fx::SetPagePoster(nullptr);
}

TEST_F(EchoStream, HandshakeChecksTheHostAnswer) {
  // The 99 shows that the challenge request overwrites the second word with 0 and does not just
  // leave it alone.
  DWORD words[2] = {0, 99};
  ASSERT_EQ(fx->Request(kFxRequestChallenge, words), S_OK);
  EXPECT_EQ(words[1], 0u);
  DWORD answer[2] = {FxHandshakeAnswer(words[0]), 0};
  EXPECT_EQ(fx->Request(kFxRequestAnswer, answer), S_OK);
  // Flipping a single bit is enough to make the answer wrong.
  answer[0] ^= 1;
  EXPECT_TRUE(FAILED(fx->Request(kFxRequestAnswer, answer)));
  EXPECT_EQ(fx->Request(7, words), E_INVALIDARG);
}

// ---- Persistence ----

TEST_F(EchoStream, PersistsSixtyEightLittleEndianBytes) {
  Ptr<IPersistStream> ps;
  ASSERT_EQ(mo->QueryInterface(IID_IPersistStream, ps.out()), S_OK);
  // A new object counts as dirty before anything is changed; saving with TRUE or loading clears
  // that.
  EXPECT_EQ(ps->IsDirty(), S_OK);
  ULARGE_INTEGER max;
  ps->GetSizeMax(&max);
  // The block is 17 values of 4 bytes each, type code first.
  EXPECT_EQ(max.QuadPart, 68u);
  // DMO parameter 0 is block element 1, so it lands in bytes 4 to 7. With 1000 = 0x3E8, byte 4 is
  // 0xE8 and byte 5 is 3.
  params->SetParam(0, 1000);
  MemoryStream s;
  ASSERT_EQ(ps->Save(&s, TRUE), S_OK);
  ASSERT_EQ(s.data.size(), 68u);
  EXPECT_EQ(s.data[0], 16);
  EXPECT_EQ(s.data[4], 1000 & 0xFF);
  EXPECT_EQ(s.data[5], 1000 >> 8);
  EXPECT_EQ(ps->IsDirty(), S_FALSE);

  Ptr<IPersistStream> fresh;
  Create(zep::fx::kEchoInfo, fresh);
  // Save left the position at the end, so the stream is rewound before it is read.
  s.pos = 0;
  ASSERT_EQ(fresh->Load(&s), S_OK);
  EXPECT_EQ(fresh->IsDirty(), S_FALSE);
  Ptr<IMediaParams> fp;
  fresh->QueryInterface(IID_IMediaParams, fp.out());
  MP_DATA v;
  fp->GetParam(0, &v);
  EXPECT_FLOAT_EQ(v, 1000);
  CLSID clsid;
  fresh->GetClassID(&clsid);
  EXPECT_EQ(clsid, zep::fx::kEchoInfo.clsid);
}

TEST_F(EchoStream, ShortOrCorruptStreamsNeverLoadGarbage) {
  Ptr<IPersistStream> ps;
  mo->QueryInterface(IID_IPersistStream, ps.out());
  params->SetParam(0, 1000);
  MemoryStream shortStream;
  // 40 bytes are fewer than the 68 a block needs. Load fails and must not apply the part it could
  // read.
  shortStream.data.assign(40, 0x7F);
  EXPECT_EQ(ps->Load(&shortStream), E_FAIL);
  MemoryStream failing;
  // The stream's own error code is not passed on; Load reports E_FAIL for it as well.
  failing.fail = E_ACCESSDENIED;
  EXPECT_EQ(ps->Load(&failing), E_FAIL);
  EffectParamBlock b;
  fx->GetAll(&b);
  // Checked after both failed loads: the value set beforehand is still in force.
  EXPECT_EQ(b.values[1], 1000);

  MemoryStream corrupt;
  // A full-length stream with an unknown type code is not an error. Load succeeds and puts the
  // first preset in force.
  corrupt.data.assign(68, 0xEE);  // type code and values all garbage
  ASSERT_EQ(ps->Load(&corrupt), S_OK);
  fx->GetAll(&b);
  EXPECT_EQ(std::memcmp(&b, &zep::fx::kEchoInfo.presets[0], sizeof(b)), 0);

  MemoryStream badValues;
  // The type code 16 is valid here, so the values are judged one by one. Element 1 reads as 65535
  // and element 10 as 0; both are refused and come back as the defaults 1700 and 40, not as values
  // from before the load.
  badValues.data.assign(68, 0);
  badValues.data[0] = 16;
  badValues.data[4] = 0xFF;  // Lch Delay 1 = 0xFFFF... out of range
  badValues.data[5] = 0xFF;
  ASSERT_EQ(ps->Load(&badValues), S_OK);
  fx->GetAll(&b);
  EXPECT_EQ(b.values[1], 1700);  // the type default in force
  EXPECT_EQ(b.values[10], 40);

  MemoryStream shortWrite;
  // The stream stops short of the 68 bytes, and Save must report that instead of claiming success.
  shortWrite.limit = 10;
  EXPECT_EQ(ps->Save(&shortWrite, TRUE), E_FAIL);
}

TEST_F(EchoStream, PagesAndCloning) {
  Ptr<ISpecifyPropertyPages> sp;
  ASSERT_EQ(mo->QueryInterface(IID_ISpecifyPropertyPages, sp.out()), S_OK);
  CAUUID pages;
  ASSERT_EQ(sp->GetPages(&pages), S_OK);
  ASSERT_EQ(pages.cElems, 1u);
  EXPECT_EQ(pages.pElems[0], zep::fx::kEchoInfo.pageClsid);
  CoTaskMemFree(pages.pElems);
  Ptr<IUnknown> ieff;
  EXPECT_EQ(mo->QueryInterface(zep::fx::kEchoInfo.ieff, ieff.out()), S_OK);
  Ptr<IUnknown> marshal;
  EXPECT_EQ(mo->QueryInterface(IID_IMarshal, marshal.out()), S_OK);

  // Parameter and media types are changed from their defaults before cloning, so the checks below
  // can tell a copied state from a new object.
  params->SetParam(12, 77);
  ASSERT_EQ(SetBothTypes(mo.p, 1, 2, 48000, 16), S_OK);
  Ptr<IMediaObjectInPlace> clone;
  ASSERT_EQ(ip->Clone(&clone.p), S_OK);
  Ptr<IFxParams> cfx;
  clone->QueryInterface(IID_IFxParams, cfx.out());
  EffectParamBlock b;
  cfx->GetAll(&b);
  EXPECT_EQ(b.values[10], 77);
  Ptr<IMediaObject> cmo;
  clone->QueryInterface(IID_IMediaObject, cmo.out());
  DMO_MEDIA_TYPE t;
  ASSERT_EQ(cmo->GetOutputCurrentType(0, &t), S_OK);
  EXPECT_EQ(reinterpret_cast<WAVEFORMATEX*>(t.pbFormat)->nSamplesPerSec, 48000u);
  MoFreeMediaType(&t);
}

// ---- Typed effects ----

TEST(TypedEffect, TypeParameterLoadsThePresetAndIsRangeChecked) {
  Ptr<IMediaParams> params;
  Create(zep::fx::kChorusInfo, params);
  Ptr<IFxParams> fx;
  params->QueryInterface(IID_IFxParams, fx.out());
  zep::fx::SetPagePoster(&RecordPost);
  fx->SetOne(-1, 0x55);
  g_posted.clear();
  // The DMO parameter counts the types from 0, while the block carries a type code: index 3
  // appears as code 20.
  ASSERT_EQ(params->SetParam(0, 3), S_OK);
  EffectParamBlock b;
  fx->GetAll(&b);
  EXPECT_EQ(b.values[0], 20);
  EXPECT_EQ(b.values[15], 1);  // CHORUS4 runs in stereo
  MP_DATA v;
  params->GetParam(9, &v);
  EXPECT_FLOAT_EQ(v, 1);
  ASSERT_EQ(params->SetParam(0, 3), S_OK);  // the type in force: nothing happens
  // The list was cleared before the first SetParam, so this covers the type change itself as well
  // as the repeat.
  EXPECT_TRUE(g_posted.empty());
  EXPECT_EQ(params->SetParam(0, 8), E_INVALIDARG);
  EXPECT_EQ(params->SetParam(0, -1), E_INVALIDARG);
  // The refused indexes 8 and -1 leave the previous type in force.
  fx->GetAll(&b);
  EXPECT_EQ(b.values[0], 20);
  fx->SetOne(-1, 0);
  zep::fx::SetPagePoster(nullptr);
}

TEST(TypedEffect, RefusedPresetValuesReportTheValueInForce) {
  Ptr<IMediaParams> params;
  Create(zep::fx::kFlangerInfo, params);
  Ptr<IFxParams> fx;
  params->QueryInterface(IID_IFxParams, fx.out());
  ASSERT_EQ(params->SetParam(0, 2), S_OK);  // FLANGER3
  EffectParamBlock b;
  fx->GetAll(&b);
  EXPECT_EQ(b.values[0], 22);
  EXPECT_EQ(b.values[6], 14);
  EXPECT_EQ(b.values[14], 4);
  b.values[6] = 5;     // EQ low frequency below the block's range
  b.values[3] = 0;     // feedback below its range
  // SetAll accepts the block although two values in it are out of range. Reading it back shows 28
  // and 109 in place of the 5 and 0 written.
  ASSERT_EQ(fx->SetAll(&b), S_OK);
  fx->GetAll(&b);
  EXPECT_EQ(b.values[6], 28);  // the type's value in force is kept and reported
  EXPECT_EQ(b.values[3], 109);
  MP_DATA v;
  params->GetParam(5, &v);
  EXPECT_FLOAT_EQ(v, 28);
  EXPECT_EQ(fx->SetOne(3, 127), S_OK);  // the block takes delay offsets beyond the DMO range
  params->GetParam(4, &v);
  EXPECT_FLOAT_EQ(v, 63);
}

TEST(TypedEffect, MonoStreamReturnsTheLeftResult) {
  Ptr<IMediaObject> stereo, mono;
  Create(zep::fx::kChorusInfo, stereo);
  Create(zep::fx::kChorusInfo, mono);
  ASSERT_EQ(SetBothTypes(stereo.p, 1, 2, 44100, 16), S_OK);
  ASSERT_EQ(SetBothTypes(mono.p, 1, 1, 44100, 16), S_OK);
  Ptr<IMediaObjectInPlace> ips, ipm;
  stereo->QueryInterface(IID_IMediaObjectInPlace, ips.out());
  mono->QueryInterface(IID_IMediaObjectInPlace, ipm.out());
  const int frames = 5000;
  std::vector<int16_t> m(frames), s(2 * frames);
  // The same sample goes to the mono stream and to both stereo channels, so the left stereo output
  // is a fair reference for mono.
  for (int i = 0; i < frames; ++i) m[i] = s[2 * i] = s[2 * i + 1] = static_cast<int16_t>(9000 * std::sin(i * 0.02));
  ASSERT_EQ(ipm->Process(frames * 2, reinterpret_cast<BYTE*>(m.data()), 0, 0), S_OK);
  ASSERT_EQ(ips->Process(frames * 4, reinterpret_cast<BYTE*>(s.data()), 0, 0), S_OK);
  for (int i = 0; i < frames; ++i) ASSERT_EQ(m[i], s[2 * i]) << i;
}

// ---- Every effect: presets, envelopes, silence and denormals ----

// Each factory preset loads, and every value it gives a DMO parameter is the value in force.
TEST_P(EveryEffect, FactoryPresetsLoadAsWritten) {
  const EffectInfo& info = *GetParam();
  Ptr<IFxParams> fx;
  Create(info, fx);
  Ptr<IMediaParams> params;
  fx->QueryInterface(IID_IMediaParams, params.out());
  // One object takes all presets in turn, so each preset also has to replace whatever the one
  // before it left behind.
  for (uint32_t p = 0; p < info.presetCount; ++p) {
    ASSERT_EQ(fx->SetAll(&info.presets[p]), S_OK);
    EffectParamBlock b;
    fx->GetAll(&b);
    for (uint32_t k = 0; k < info.paramCount; ++k) {
      const int element = info.map[k].blockIndex;
      EXPECT_EQ(b.values[element], info.presets[p].values[element]) << "preset " << p << " element " << element;
      MP_DATA v;
      params->GetParam(info.map[k].dmoIndex, &v);
      // Element 0 is the exception: the block holds the type code there, while the DMO parameter
      // reports the position of the preset.
      const float expected = element == 0 ? static_cast<float>(p) : static_cast<float>(info.presets[p].values[element]);
      EXPECT_FLOAT_EQ(v, expected) << "preset " << p << " DMO " << k;
    }
  }
}

// An envelope jumping each parameter to its maximum reaches the block (or is refused whole).
TEST_P(EveryEffect, EnvelopesReachEveryParameter) {
  const EffectInfo& info = *GetParam();
  Ptr<IMediaObject> mo;
  Create(info, mo);
  Ptr<IMediaParams> params;
  Ptr<IMediaObjectInPlace> ip;
  Ptr<IFxParams> fx;
  mo->QueryInterface(IID_IMediaParams, params.out());
  mo->QueryInterface(IID_IMediaObjectInPlace, ip.out());
  mo->QueryInterface(IID_IFxParams, fx.out());
  ASSERT_EQ(SetBothTypes(mo.p, 3, 2, 44100, 32), S_OK);
  float frames[2 * 16] = {};
  REFERENCE_TIME t = 0;
  for (uint32_t k = 0; k < info.paramCount; ++k) {
    // Block element 0 is the type; changing it would load another preset and overwrite the other
    // parameters.
    if (info.map[k].blockIndex == 0) continue;
    const float top = info.params[k].maxValue;
    // A segment of zero length that holds the maximum. The first one lies at time 10 and is
    // processed at 100, the next at 110 and 200, so each call starts after its segment. A jump
    // curve also suits enumerations.
    MP_ENVELOPE_SEGMENT seg{t + 10, t + 10, top, top, MP_CURVE_JUMP, 0};
    ASSERT_EQ(params->AddEnvelope(k, 1, &seg), S_OK);
    t += 100;
    ASSERT_EQ(ip->Process(sizeof(frames), reinterpret_cast<BYTE*>(frames), t, 0), S_OK);
    EffectParamBlock b;
    fx->GetAll(&b);
    EXPECT_EQ(b.values[info.map[k].blockIndex], static_cast<int32_t>(top) + info.map[k].offset) << info.params[k].label;
    // Earlier parameters stay at their maximum, so the output is checked for finite samples under
    // an ever more extreme setting.
    for (float f : frames) ASSERT_TRUE(std::isfinite(f));
  }
}

// Silence in gives silence out; a loud burst dies away without denormal samples.
TEST_P(EveryEffect, SilenceAndTailsWithoutDenormals) {
  const EffectInfo& info = *GetParam();
  Ptr<IMediaObject> mo;
  Create(info, mo);
  Ptr<IMediaObjectInPlace> ip;
  mo->QueryInterface(IID_IMediaObjectInPlace, ip.out());
  ASSERT_EQ(SetBothTypes(mo.p, 3, 2, 44100, 32), S_OK);
  // One second of stereo. The first pass must leave it exactly zero, and the same buffer then
  // carries the burst.
  std::vector<float> buf(2 * 44100, 0.0f);
  ASSERT_EQ(ip->Process(static_cast<ULONG>(buf.size() * 4), reinterpret_cast<BYTE*>(buf.data()), 0, 0), S_OK);
  for (float v : buf) ASSERT_EQ(v, 0.0f);
  // A fixed seed makes the burst the same on each run; the unsigned arithmetic wraps at 32 bits by
  // definition.
  uint32_t noise = 7;
  for (int n = 0; n < 4410; ++n) {
    noise = noise * 1664525u + 1013904223u;
    // The shift leaves 24 bits, which a float holds exactly. Dividing by 2^24 and subtracting 0.5
    // gives samples from -0.5 up to just below 0.5.
    buf[2 * n] = buf[2 * n + 1] = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
  }
  for (int second = 0; second < 4; ++second) {
    ASSERT_EQ(ip->Process(static_cast<ULONG>(buf.size() * 4), reinterpret_cast<BYTE*>(buf.data()), 0, 0), S_OK);
    for (float v : buf) ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL) << second;
    // Only the first pass carries the burst. The three that follow get silence, so what they
    // contain is the decaying tail alone.
    std::fill(buf.begin(), buf.end(), 0.0f);
  }
}

// ---- Conversion runs, seen from the block ----

namespace {

// A block that passes audio through and records the length of every processing run.
class SpyBlock final : public zep::fx::EffectDspBlock {
 public:
  // Static because the effect object creates its block itself and the test has no pointer to it.
  // It is shared by all instances, so it must be cleared before each case.
  static inline std::vector<int> runs;
  int Reset() override { return 0; }
  int OnParam(int) override { return 0; }
  int SetParam(int, int) override { return 0; }
  void ApplyAll() override {}
  int SetSampleRate(uint32_t rate) override { return SupportedRate(rate) ? 0 : 1; }
  // The output is always interleaved stereo, while the input has the given channel count. For
  // mono, channels - 1 is 0, so both outputs get the same sample.
  void Run(const float* in, float* out, int frames, int channels) override {
    runs.push_back(frames);
    for (int n = 0; n < frames; ++n) {
      out[2 * n] = in[n * channels];
      out[2 * n + 1] = in[n * channels + channels - 1];
    }
  }
  int Param(int) const override { return 0; }
  int TypeCode() const override { return 0; }
  bool ParamRange(int, int*, int*) const override { return false; }
  void MuteOutput(bool) override {}
};

zep::fx::EffectDspBlock* CreateSpy() { return new SpyBlock(); }
const EffectParamBlock kSpyPreset[] = {{{0}}};
// The spy has no parameters and one preset with type code 0, the code that TypeCode returns. The
// null ids are enough because the object is created from this structure, not by CLSID.
const zep::fx::EffectInfo kSpyInfo = {"spy", "SPY", "spy", GUID_NULL, GUID_NULL, GUID_NULL, true, 0, nullptr, 0,
                                      nullptr, kSpyPreset, 1, CreateSpy};

}  // namespace

TEST(EffectConversion, RunsOfFourAndEightThousandFrames) {
  struct Case {
    WORD tag, channels, bits;
    bool sameMemory;
    std::vector<int> runs;
  };
  // The runs of each row add up to 10000 frames. PCM is handled in pieces of at most 4096 frames
  // and float in its own memory in pieces of 8192, while float between separate buffers reaches
  // the block in one run.
  const Case cases[] = {
      {1, 2, 16, true, {4096, 4096, 1808}}, {1, 1, 16, true, {4096, 4096, 1808}}, {1, 2, 8, true, {4096, 4096, 1808}},
      {3, 2, 32, true, {8192, 1808}},       {3, 1, 32, true, {8192, 1808}},       {3, 2, 32, false, {10000}},
  };
  for (const Case& c : cases) {
    Ptr<IMediaObject> mo;
    Create(kSpyInfo, mo);
    ASSERT_EQ(SetBothTypes(mo.p, c.tag, c.channels, 44100, c.bits), S_OK);
    const DWORD bytes = 10000u * c.channels * c.bits / 8;
    // Any finite pattern will do, since only run lengths are checked. As a float, 0x40404040 is
    // about 3.0.
    std::vector<BYTE> data(bytes, 0x40);
    SpyBlock::runs.clear();
    if (c.sameMemory) {
      Ptr<IMediaObjectInPlace> ip;
      mo->QueryInterface(IID_IMediaObjectInPlace, ip.out());
      ASSERT_EQ(ip->Process(bytes, data.data(), 0, 0), S_OK);
    } else {
      Ptr<IMediaBuffer> in, out;
      zep::dmo::CreateMediaBuffer(bytes, &in.p);
      zep::dmo::CreateMediaBuffer(bytes, &out.p);
      in->SetLength(bytes);
      ASSERT_EQ(mo->ProcessInput(0, in.p, 0, 0, 0), S_OK);
      DMO_OUTPUT_DATA_BUFFER ob{out.p, 0, 0, 0};
      DWORD status;
      ASSERT_EQ(mo->ProcessOutput(0, 1, &ob, &status), S_OK);
    }
    EXPECT_EQ(SpyBlock::runs, c.runs) << c.tag << " " << c.channels << " " << c.bits;
  }
}
