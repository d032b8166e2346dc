// Every way a parameter reaches an effect at once: page edits (SetOne), host sets (SetParam),
// envelopes played by in-place processing, and full reloads (Load), with Save reading meanwhile.
// After each round the block runs exactly the values GetAll reports and the host reads, and no
// saved state is half of one load and half of another. Run it in a ThreadSanitizer build too:
// there every unguarded access is reported even when a round happens to end consistent.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "effects/framework/EffectObject.h"
#include "effects/tables/echo/EchoEffects.h"
#include "effects/tests/EffectTestSupport.h"
#include "platform/dmo/MediaParams.h"

namespace {

using fxtest::Ptr;

// A block that keeps its sixteen values plainly, as the real blocks keep theirs, and reads them
// while it processes.
class RecordingBlock final : public zep::fx::EffectDspBlock {
 public:
  RecordingBlock() { last.store(this); }
  static std::atomic<RecordingBlock*> last;
  int Reset() override { return 0; }
  int OnParam(int) override { return 0; }
  int SetParam(int n, int value) override {
    if (n >= 252) {
      if (value != -1) type_ = value & 0xFF;
      return 0;
    }
    if (n < 0 || n >= 16 || value < 0 || value > 127) return 1;
    params_[n] = value;
    return 0;
  }
  void ApplyAll() override {}
  int SetSampleRate(uint32_t rate) override { return SupportedRate(rate) ? 0 : 1; }
  void Run(const float* in, float* out, int frames, int channels) override {
    const float gain = 1.0f + static_cast<float>(params_[0] + params_[1]) * 1e-6f;
    for (int i = 0; i < frames; ++i) {
      out[2 * i] = in[i * channels] * gain;
      out[2 * i + 1] = in[i * channels + channels - 1] * gain;
    }
  }
  int Param(int i) const override { return params_[i]; }
  int TypeCode() const override { return type_; }
  bool ParamRange(int i, int* lo, int* hi) const override {
    *lo = 0;
    *hi = 127;
    return i >= 0 && i < 16;
  }
  void MuteOutput(bool) override {}

 private:
  int params_[16] = {};
  int type_ = 1;
};
std::atomic<RecordingBlock*> RecordingBlock::last{nullptr};

zep::fx::EffectDspBlock* CreateRecording() { return new RecordingBlock(); }

const zep::dmo::ParamDescription kParams[] = {zep::fx::IntParam("First", 0, 127), zep::fx::IntParam("Second", 0, 127),
                                              zep::fx::IntParam("Third", 0, 127), zep::fx::IntParam("Fourth", 0, 127)};
const zep::fx::DmoParamMap kMap[] = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 0}};
const EffectParamBlock kPresets[] = {{{1, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}}};
const zep::fx::EffectInfo kRecordingInfo = {
    "fxrecording", "RECORDING", "rec", {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}}, {0x2, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}},
    {0x3, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}}, true, 0, kParams, 4, kMap, kPresets, 1, CreateRecording};

// A block whose values 1..16 are all v: what a Load writes.
EffectParamBlock Whole(int v) {
  EffectParamBlock b{};
  b.values[0] = 1;
  for (int i = 1; i <= 16; ++i) b.values[i] = v;
  return b;
}

void LoadBlock(IPersistStream* persist, const EffectParamBlock& block) {
  fxtest::MemoryStream stream;
  for (int32_t v : block.values)
    for (int k = 0; k < 4; ++k) stream.data.push_back(static_cast<BYTE>(static_cast<uint32_t>(v) >> (8 * k)));
  persist->Load(&stream);
}

// An effect streaming stereo float, with the interfaces every path uses.
struct Effect {
  Ptr<IMediaObject> mo;
  Ptr<IMediaObjectInPlace> ip;
  Ptr<IMediaParams> params;
  Ptr<IFxParams> fx;
  Ptr<IPersistStream> persist;
  void Open(const zep::fx::EffectInfo& info) {
    fxtest::Create(info, mo);
    ASSERT_EQ(mo->QueryInterface(IID_IMediaObjectInPlace, ip.out()), S_OK);
    ASSERT_EQ(mo->QueryInterface(IID_IMediaParams, params.out()), S_OK);
    ASSERT_EQ(mo->QueryInterface(IID_IFxParams, fx.out()), S_OK);
    ASSERT_EQ(mo->QueryInterface(IID_IPersistStream, persist.out()), S_OK);
    ASSERT_EQ(fxtest::SetBothTypes(mo.p, 3, 2, 44100, 32), S_OK);
  }
};

// Starts the workers of one round together, so their calls overlap.
class Rounds {
 public:
  explicit Rounds(int workers) : workers_(workers) {}
  // Worker side: waits for round r to open; false when the test is over.
  bool Wait(int r) {
    while (open_.load() < r) std::this_thread::yield();
    return open_.load() != kStop;
  }
  void Done() { done_.fetch_add(1); }
  // Test side: opens round r and waits until every worker has finished it.
  void Run(int r) {
    done_.store(0);
    open_.store(r);
    while (done_.load() < workers_) std::this_thread::yield();
  }
  void Stop() { open_.store(kStop); }

 private:
  static constexpr int kStop = 1 << 30;
  const int workers_;
  std::atomic<int> open_{0}, done_{0};
};

TEST(ParameterPaths, PageHostEnvelopeAndLoadAgreeAfterEveryRound) {
  Effect e;
  e.Open(kRecordingInfo);
  RecordingBlock* dsp = RecordingBlock::last.load();
  ASSERT_NE(dsp, nullptr);
  auto& ip = e.ip;
  auto& params = e.params;
  auto& fx = e.fx;
  auto& persist = e.persist;

  // An envelope on the first parameter that moves at every round's time.
  constexpr int kRounds = 3000;
  std::vector<MP_ENVELOPE_SEGMENT> ramp;
  for (int k = 0; k < 8; ++k) {
    MP_ENVELOPE_SEGMENT s{};
    s.rtStart = static_cast<REFERENCE_TIME>(k) * kRounds / 8 * 1000;
    s.rtEnd = static_cast<REFERENCE_TIME>(k + 1) * kRounds / 8 * 1000;
    s.valStart = k % 2 ? 127.0f : 0.0f;
    s.valEnd = k % 2 ? 0.0f : 127.0f;
    s.iCurve = MP_CURVE_LINEAR;
    ramp.push_back(s);
  }
  ASSERT_EQ(params->AddEnvelope(0, static_cast<DWORD>(ramp.size()), ramp.data()), S_OK);

  Rounds rounds(5);
  std::atomic<int> tornSaves{0};
  std::vector<std::thread> workers;
  workers.emplace_back([&] {  // the page
    for (int r = 1; rounds.Wait(r); ++r, rounds.Done()) {
      fx->SetOne(0, r % 128);
      fx->SetOne(1, (r * 3) % 128);
    }
  });
  workers.emplace_back([&] {  // the host
    for (int r = 1; rounds.Wait(r); ++r, rounds.Done()) {
      params->SetParam(0, static_cast<float>((r * 5) % 128));
      params->SetParam(2, static_cast<float>((r * 7) % 128));
    }
  });
  workers.emplace_back([&] {  // the audio thread, playing the envelope
    std::vector<float> audio(2 * 256, 0.25f);
    for (int r = 1; rounds.Wait(r); ++r, rounds.Done())
      ip->Process(static_cast<ULONG>(audio.size() * 4), reinterpret_cast<BYTE*>(audio.data()),
                  static_cast<REFERENCE_TIME>(r) * 1000, 0);
  });
  workers.emplace_back([&] {  // a song being loaded
    for (int r = 1; rounds.Wait(r); ++r, rounds.Done()) LoadBlock(persist.p, Whole(r % 2 ? 20 : 90));
  });
  workers.emplace_back([&] {  // a song being saved: values 5..16 only ever come from a load
    for (int r = 1; rounds.Wait(r); ++r, rounds.Done()) {
      fxtest::MemoryStream stream;
      if (persist->Save(&stream, FALSE) != S_OK || stream.data.size() != 68) continue;
      for (int i = 6; i <= 16; ++i)
        if (std::memcmp(&stream.data[4 * 5], &stream.data[4 * i], 4) != 0) {
          tornSaves.fetch_add(1);
          break;
        }
    }
  });

  int inconsistent = 0;
  for (int r = 1; r <= kRounds; ++r) {
    rounds.Run(r);
    EffectParamBlock block{};
    ASSERT_EQ(fx->GetAll(&block), S_OK);
    bool same = true;
    for (int i = 0; i < 16; ++i) same = same && dsp->Param(i) == block.values[i + 1];
    for (DWORD k = 0; k < 4; ++k) {
      MP_DATA v = -1;
      params->GetParam(k, &v);
      same = same && static_cast<int>(v) == block.values[k + 1];
    }
    inconsistent += !same;
  }
  rounds.Stop();
  for (auto& t : workers) t.join();
  EXPECT_EQ(inconsistent, 0) << "rounds after which the block ran other values than GetAll or the host reported";
  EXPECT_EQ(tornSaves.load(), 0) << "saved states mixing two loads";
}

// The same race on a real block, whose handlers write registers the processing reads.
TEST(ParameterPaths, RealBlockTakesEveryPathWhileProcessing) {
  Effect e;
  e.Open(zep::fx::kEchoInfo);
  auto& ip = e.ip;
  auto& params = e.params;
  auto& fx = e.fx;
  auto& persist = e.persist;
  MP_ENVELOPE_SEGMENT s{};
  s.rtStart = 0;
  s.rtEnd = 10000000;
  s.valStart = 1;
  s.valEnd = 127;
  s.iCurve = MP_CURVE_LINEAR;
  ASSERT_EQ(params->AddEnvelope(1, 1, &s), S_OK);  // Lch Feedback Level

  const EffectParamBlock preset = zep::fx::kEchoInfo.presets[0];
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  workers.emplace_back([&] {
    for (int i = 0; !stop; ++i) fx->SetOne(1, 1 + i % 127);
  });
  workers.emplace_back([&] {
    for (int i = 0; !stop; ++i) params->SetParam(0, static_cast<float>(1 + i % 3600));
  });
  workers.emplace_back([&] {
    for (int i = 0; !stop; ++i) LoadBlock(persist.p, preset);
  });
  std::vector<float> audio(2 * 512, 0.1f);
  for (int r = 0; r < 400; ++r)
    ip->Process(static_cast<ULONG>(audio.size() * 4), reinterpret_cast<BYTE*>(audio.data()),
                static_cast<REFERENCE_TIME>(r) * 20000, 0);
  stop = true;
  for (auto& t : workers) t.join();
  for (float x : audio) ASSERT_TRUE(std::isfinite(x));
  EffectParamBlock block{};
  ASSERT_EQ(fx->GetAll(&block), S_OK);
  for (DWORD k = 0; k < zep::fx::kEchoInfo.paramCount; ++k) {
    MP_DATA v = -1;
    ASSERT_EQ(params->GetParam(k, &v), S_OK);
    EXPECT_EQ(static_cast<int>(v), block.values[zep::fx::kEchoInfo.map[k].blockIndex]) << "DMO parameter " << k;
  }
}

}  // namespace
