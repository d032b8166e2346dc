// Insert effects in the mix: fxecho on an effect return against fxecho alone, the test media
// objects for the layouts, refusals and switching, and the effects of a pair made and parted.
#include <gtest/gtest.h>

#include "main/host/dmo/tests/DmoTestSupport.h"
#include "plugins/waveblend/engine/tests/Console.h"

using namespace zep::mix;
using zep::mix::test::Console;
using zep::mix::test::ExpectNear;
using zep::mix::test::Tone;
using namespace zep::dmofixture;

namespace {

constexpr float kCentre = 1.0f;  // a centred strip plays whole on both sides

class InsertTest : public dmotest::ComTest {};

// Returns the insert with the caller's reference, or null when the channel refuses it; the status
// goes to `hr` if that is given. The insert is made for the layout `c` has at this moment and is
// not in a slot yet.
IMixInsert* MakeInsert(IMixChannel* c, const CLSID& clsid, HRESULT* hr = nullptr) {
  MixInsertRequest req{1, clsid, nullptr, 0, nullptr};
  IMixInsert* fx = nullptr;
  const HRESULT r = c->CreateInsert(&req, &fx);
  if (hr) *hr = r;
  return fx;
}

// An effect object of someone else's that claims to be an engine effect.
class ForeignInsert final : public zep::com::Implements<IMixInsert, IMixEffectKind> {
 public:
  STDMETHODIMP GetClassId(CLSID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetEffect(REFIID, void**) override { return E_NOTIMPL; }
  STDMETHODIMP SetEnable(BOOL) override { return S_OK; }
  STDMETHODIMP GetEnable(BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP GetStatus(HRESULT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetDelay(int*) override { return E_NOTIMPL; }
  // Gives the answer of a DMO effect, so neither the interfaces nor the kind can tell this object
  // from one the engine made. SetInsert has to recognise its own objects in another way.
  STDMETHODIMP GetKind(int* kind) override {
    *kind = 0;
    return S_OK;
  }
};

}  // namespace

// The path is CH 1, send at -10 dB, echo on the return, master at -20 dB. The wanted signal comes
// from a second echo object fed with the send's signal and scaled afterwards, so the test needs no
// knowledge of the echo's own defaults.
TEST_F(InsertTest, EchoOnTheFirstReturnIsEchoAloneTimesTheGains) {
  Console con(1);
  con.ch[0]->SetSendOn(con.eff[0], TRUE, FALSE);
  con.ch[0]->SetSendLevel(con.eff[0], 57, FALSE);  // -10 dB
  con.ToStereo(con.eff[0]);
  // ToStereo reached the left side of the return alone; without this the right output would lack
  // the echo's right channel.
  con.effR[0]->AssignBus(con.master, con.masterR, TRUE, FALSE);
  // With me TRUE both master sides go to -20 dB, the factor 0.1 used below.
  con.master->SetVolume(35, TRUE);  // -20 dB
  IMixInsert* fx = MakeInsert(con.eff[0], dmotest::EchoClsid());
  ASSERT_NE(fx, nullptr);
  ASSERT_EQ(con.eff[0]->SetInsert(0, fx), S_OK);
  // The slot keeps the effect alive from here on; the test needs no reference of its own.
  fx->Release();
  const size_t frames = 24000;
  const auto in = Tone(frames, 440, 0.4f);
  const auto res = con.Run({in}, frames, 256);

  // The same echo alone, on the return's input: the send's gain and the centre pan on both sides.
  IMediaObjectInPlace* alone = nullptr;
  ASSERT_EQ(CoCreateInstance(dmotest::EchoClsid(), nullptr, CLSCTX_INPROC_SERVER, IID_IMediaObjectInPlace,
                             reinterpret_cast<void**>(&alone)),
            S_OK);
  IMediaObject* mo = nullptr;
  alone->QueryInterface(IID_IMediaObject, reinterpret_cast<void**>(&mo));
  WAVEFORMATEX wave{};
  wave.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
  wave.nChannels = 2;
  wave.nSamplesPerSec = 48000;
  wave.wBitsPerSample = 32;
  // Two channels of 4 bytes make 8 bytes a frame, the factor that also turns frames into bytes for
  // Process.
  wave.nBlockAlign = 8;
  wave.nAvgBytesPerSec = 48000 * 8;
  DMO_MEDIA_TYPE type{};
  type.majortype = MEDIATYPE_Audio;
  type.subtype = MEDIASUBTYPE_PCM;
  type.formattype = FORMAT_WaveFormatEx;
  type.cbFormat = sizeof wave;
  type.pbFormat = reinterpret_cast<BYTE*>(&wave);
  // Both types are set before the first Process call, as a media object processes nothing until
  // its streams have their formats.
  ASSERT_EQ(mo->SetInputType(0, &type, 0), S_OK);
  ASSERT_EQ(mo->SetOutputType(0, &type, 0), S_OK);
  std::vector<float> inter(frames * 2), wantL(frames), wantR(frames);
  // The strip's fader is at unity, so the return's input is the tone times the send's gain, the
  // same on both interleaved sides.
  for (size_t i = 0; i < frames; ++i) inter[2 * i] = inter[2 * i + 1] = in[i] * 0.31622777f * kCentre;
  // The same block length as the console's run, so both echoes see the same calls: 93 blocks of
  // 256 frames, then one of 192 frames or 1536 bytes. Process works in place, leaving the result
  // in `inter`.
  for (size_t at = 0; at < frames; at += 256)
    alone->Process(static_cast<ULONG>(std::min<size_t>(256, frames - at) * 8), reinterpret_cast<BYTE*>(inter.data() + 2 * at), 0, 0);
  for (size_t i = 0; i < frames; ++i) {
    // The master's gain comes after the effect, so it is applied to the echo's output and not to
    // its input.
    wantL[i] = inter[2 * i] * 0.1f;
    wantR[i] = inter[2 * i + 1] * 0.1f;
  }
  mo->Release();
  alone->Release();
  ExpectNear(res.outputs[0], wantL, 1e-6f, "left");
  ExpectNear(res.outputs[1], wantR, 1e-6f, "right");
  // Takes the dry signal away from the second half of the output. Two echoes that both passed the
  // tone unchanged would agree above, and this is what tells them from working ones.
  float tail = 0;
  for (size_t i = frames / 2; i < frames; ++i) tail = std::max(tail, std::fabs(res.outputs[0][i] - in[i] * 0.31622777f * kCentre * 0.1f));
  EXPECT_GT(tail, 1e-4f) << "the echo is heard";
}

TEST_F(InsertTest, SwitchedEmptiedAndRefusedEffects) {
  Console con(1);
  con.ch[0]->SetPan(0);
  con.ToStereo(con.ch[0]);
  const std::vector<float> in(256, 0.5f);
  IMixInsert* half = MakeInsert(con.ch[0], CLSID_FloatGainDmo);
  ASSERT_NE(half, nullptr);
  ASSERT_EQ(con.ch[0]->SetInsert(2, half), S_OK);
  EXPECT_FLOAT_EQ(con.Run({in}, 256).outputs[0][9], 0.25f);
  // Switched off, the effect stays in its slot and the signal passes by it unchanged; switching it
  // on needs no new SetInsert.
  half->SetEnable(FALSE);
  EXPECT_FLOAT_EQ(con.Run({in}, 256).outputs[0][9], 0.5f);
  half->SetEnable(TRUE);
  int kind = -1, delay = -1;
  IMixEffectKind* k = nullptr;
  ASSERT_EQ(half->QueryInterface(IID_IMixEffectKind, reinterpret_cast<void**>(&k)), S_OK);
  k->GetKind(&kind);
  k->Release();
  EXPECT_EQ(kind, 0);
  half->GetDelay(&delay);
  EXPECT_EQ(delay, 0);
  IMixInsert* back = nullptr;
  con.ch[0]->GetInsert(2, &back);
  // GetInsert gives the same object with a new reference, which is why `back` is released while
  // `half` lives on.
  EXPECT_EQ(back, half);
  back->Release();
  // Emptying the slot drops the slot's hold alone. The test still has its reference and uses
  // `half` again for the slot range.
  ASSERT_EQ(con.ch[0]->SetInsert(2, nullptr), S_OK);
  EXPECT_FLOAT_EQ(con.Run({in}, 256).outputs[0][9], 0.5f);

  // An effect for a stereo layout does not go on a mono channel; slots are 0..3.
  IMixInsert* stereo = MakeInsert(con.eff[0], CLSID_FloatGainDmo);
  ASSERT_NE(stereo, nullptr);
  // The effect was made on an EFF, whose two sides make a stereo layout; a lone CH is mono.
  EXPECT_EQ(con.ch[0]->SetInsert(0, stereo), E_INVALIDARG);
  // 4 and -1 are the first slots outside 0..3 at either end. The effect itself fits this channel,
  // so the slot number is what gets refused.
  EXPECT_EQ(con.ch[0]->SetInsert(4, half), E_INVALIDARG);
  auto* foreign = new ForeignInsert;
  foreign->AddRef();
  EXPECT_EQ(con.ch[0]->SetInsert(0, foreign), E_INVALIDARG) << "only the engine's own effects";
  foreign->Release();
  EXPECT_EQ(con.ch[0]->SetInsert(-1, half), E_INVALIDARG);
  stereo->Release();
  half->Release();

  const struct {
    const char* name;
    CLSID clsid;
  } refused[] = {{"not in place", CLSID_CopyDmo}, {"refuses every type", CLSID_RefuseDmo}, {"no such class", GUID{1, 2, 3, {4}}}};
  // Each refusal must give both a failure status and a null pointer, so a caller may test either.
  for (const auto& r : refused) {
    HRESULT hr = S_OK;
    EXPECT_EQ(MakeInsert(con.ch[0], r.clsid, &hr), nullptr) << r.name;
    EXPECT_TRUE(FAILED(hr)) << r.name;
  }
  // A VST effect whose module cannot be loaded: the call fails and leaves the out pointer null.
  MixInsertRequest vst{2, GUID{}, "/nowhere.so", 1, nullptr};
  IMixInsert* none = nullptr;
  EXPECT_TRUE(FAILED(con.ch[0]->CreateInsert(&vst, &none)));
  EXPECT_EQ(none, nullptr);
  // Refused for its kind, with E_INVALIDARG exactly; the instrument's way in is
  // IMixEngine2::CreateSynth.
  MixInsertRequest synth{4, GUID{}, "/nowhere.so", 1, nullptr};
  EXPECT_EQ(con.ch[0]->CreateInsert(&synth, &none), E_INVALIDARG) << "instruments are made by the engine";
}

// An effect that cannot take a new stream rate goes off, plays nothing and refuses to switch on
// (its status says why) until a rate it takes comes back.
TEST_F(InsertTest, AnEffectThatCannotTakeTheRateIsOffUntilARateItTakes) {
  // Starts at 44100, the rate the effect takes, so that it can be created and put in a slot before
  // the rate changes.
  Console con(1, 44100);
  con.ch[0]->SetPan(0);
  con.ToStereo(con.ch[0]);
  const std::vector<float> in(256, 0.5f);
  IMixInsert* only44 = MakeInsert(con.ch[0], CLSID_At44kDmo);
  ASSERT_NE(only44, nullptr);
  ASSERT_EQ(con.ch[0]->SetInsert(0, only44), S_OK);
  EXPECT_FLOAT_EQ(con.Run({in}, 256).outputs[0][9], 0.25f);
  // Reads the pair (switched on, status is a success), so the checks below see both change
  // together.
  const auto state = [&] {
    BOOL on = TRUE;
    HRESULT status = S_OK;
    only44->GetEnable(&on);
    only44->GetStatus(&status);
    return std::make_pair(on != FALSE, SUCCEEDED(status));
  };
  const MixerAudioFormat at48{1, 48000, 0, 256, 0, 0, 2, 0, 8, 0, 0}, at44{1, 44100, 0, 256, 0, 0, 2, 0, 8, 0, 0};
  // S_FALSE is still a success code: the engine runs at the new rate, and the value tells the
  // caller that an effect could not follow.
  EXPECT_EQ(con.engine->SetAudioFormat(&at48), S_FALSE);
  EXPECT_EQ(state(), std::make_pair(false, false));
  EXPECT_TRUE(FAILED(only44->SetEnable(TRUE)));
  // Switching off is accepted at a rate the effect cannot take, and it does not clear the failure
  // status.
  EXPECT_EQ(only44->SetEnable(FALSE), S_OK);
  EXPECT_EQ(state(), std::make_pair(false, false));
  // The stream plays on past the effect: 0.5 arrives whole and not as 0.25 or silence.
  EXPECT_FLOAT_EQ(con.Run({in}, 256).outputs[0][9], 0.5f);
  ASSERT_EQ(con.engine->SetAudioFormat(&at44), S_OK);
  EXPECT_EQ(state(), std::make_pair(false, true)) << "it stays off until switched on";
  EXPECT_EQ(only44->SetEnable(TRUE), S_OK);
  EXPECT_FLOAT_EQ(con.Run({in}, 256).outputs[0][9], 0.25f);
  only44->Release();
}

TEST_F(InsertTest, PairsRebuildTheEffectsForTheirLayout) {
  struct Case {
    const char* name;
    int operation;
    bool onLeft;  // where the half-gain effect sits before pairing
    int records;  // what the engine hands back
    float left, right;
  };
  // Operation 2 takes the effects of the left side and 3 those of the right. Operation 1 takes
  // none, so there are no records and both levels stay whole.
  const Case cases[] = {
      {"L settings take priority", 2, true, 1, 0.25f, -0.25f},
      {"R settings take priority", 3, false, 1, 0.25f, -0.25f},
      {"reset both", 1, true, 0, 0.5f, -0.5f},
  };
  for (const Case& c : cases) {
    Console con(2);
    IMixChannel* holder = con.ch[c.onLeft ? 0 : 1];
    IMixInsert* half = MakeInsert(holder, CLSID_FloatGainDmo);
    ASSERT_NE(half, nullptr) << c.name;
    holder->SetInsert(1, half);
    half->Release();
    MixPairRecord records[4] = {};
    int made = -1;
    // Four records are room for four filled slots; `made` says how many were used. Making a pair
    // fills one array, so records2 may be null.
    ASSERT_EQ(con.ch[0]->Pair(con.ch[1], c.operation, 4, records, nullptr, &made), S_OK) << c.name;
    EXPECT_EQ(made, c.records) << c.name;
    for (int k = 0; k < c.records; ++k) {
      EXPECT_EQ(records[k].status, S_OK) << c.name;
      // The old effect was on, hence both flags. The paste flag leaves it to the caller to copy
      // the old effect's state into the new one.
      EXPECT_EQ(records[k].flags, kPairPasteState | kPairSwitchOn) << c.name;
      ASSERT_NE(records[k].instance, nullptr) << c.name;
      // A record's instance carries a reference. The effect is already in the pair's slot and
      // keeps playing after this release.
      records[k].instance->Release();
    }
    // The two sides are panned apart so that each reaches one output alone; at the centre both
    // would be summed on both outputs.
    con.ch[0]->SetPan(0);
    con.ch[1]->SetPan(kPanRight);
    con.ToStereo(con.ch[0]);
    con.ToStereo(con.ch[1]);
    const auto res = con.Run({std::vector<float>(256, 0.5f), std::vector<float>(256, -0.5f)}, 256);
    EXPECT_FLOAT_EQ(res.outputs[0][20], c.left) << c.name;
    EXPECT_FLOAT_EQ(res.outputs[1][20], c.right) << c.name;
    IMixInsert* right = nullptr;
    con.ch[1]->GetInsert(1, &right);
    EXPECT_EQ(right, nullptr) << c.name << ": a pair's effects live on its left side";
  }
}

// One stereo effect in a pair becomes two, one for each freed channel. It is switched off
// beforehand to show that the flags report the old state.
TEST_F(InsertTest, PartingAPairGivesBothSidesTheEffects) {
  Console con(2);
  // Operation 1 copies no effects, so a count of 0 and null record arrays are enough.
  ASSERT_EQ(con.ch[0]->Pair(con.ch[1], 1, 0, nullptr, nullptr, nullptr), S_OK);
  IMixInsert* half = MakeInsert(con.ch[0], CLSID_FloatGainDmo);
  ASSERT_EQ(con.ch[0]->SetInsert(0, half), S_OK);
  half->SetEnable(FALSE);
  half->Release();
  MixPairRecord mine[1] = {}, theirs[1] = {};
  int made = 0;
  // The count of 1 applies to each array: the one filled slot gives a record in `mine` and one in
  // `theirs`, and `made` counts both.
  ASSERT_EQ(con.ch[0]->Pair(nullptr, 2, 1, mine, theirs, &made), S_OK);
  EXPECT_EQ(made, 2);
  for (MixPairRecord* r : {&mine[0], &theirs[0]}) {
    EXPECT_EQ(r->flags, kPairPasteState) << "it was off";
    ASSERT_NE(r->instance, nullptr);
    r->instance->Release();
  }
  // Both effects are switched on here, so the halved levels below prove that each channel has a
  // working effect of its own in slot 0.
  for (IMixChannel* side : con.ch) {
    IMixInsert* fx = nullptr;
    side->GetInsert(0, &fx);
    ASSERT_NE(fx, nullptr);
    fx->SetEnable(TRUE);
    fx->Release();
    con.ToStereo(side);
  }
  con.ch[0]->SetPan(0);
  con.ch[1]->SetPan(kPanRight);
  const auto res = con.Run({std::vector<float>(256, 0.5f), std::vector<float>(256, -0.5f)}, 256);
  EXPECT_FLOAT_EQ(res.outputs[0][20], 0.25f);
  EXPECT_FLOAT_EQ(res.outputs[1][20], -0.25f);
  // Parting what is no pair is refused.
  MixPairRecord none[1] = {};
  // The channels were parted above, so a second parting finds no partner.
  EXPECT_EQ(con.ch[0]->Pair(nullptr, 2, 1, none, none, nullptr), E_INVALIDARG);
}
