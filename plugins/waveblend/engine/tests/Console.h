// Test fixture: an engine with the strips of a small console, made as the mixer model makes
// them (MASTER and EFF with their hidden right sides), and a runner of mix records.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugins/waveblend/engine/Engine.h"

namespace zep::mix::test {

// Owns one reference to the engine and one to every channel in `all`. The other members are
// borrowed views of the same channels, so a test that releases a channel itself takes it out of
// `all` or adds a reference first.
struct Console {
  explicit Console(int channels = 4, DWORD rate = 48000) {
    engine = new CMixEngine;
    engine->AddRef();
    const MixerAudioFormat format{1, rate, 0, 256, 0, 0, 2, 0, 8, 0, 0};
    EXPECT_EQ(engine->SetAudioFormat(&format), S_OK);
    master = Make(kMaster, 0);
    masterR = Make(kMaster, -1);
    // The request for a hidden side carries index -1 and does not name its EFF, so each right side
    // is made straight after its left.
    for (int i = 0; i < 4; ++i) {
      eff.push_back(Make(kEff, i));
      effR.push_back(Make(kEff, -1));
    }
    for (int i = 0; i < 4; ++i) aux.push_back(Make(kAux, i));
    for (int i = 0; i < 4; ++i) bus.push_back(Make(kBus, i));
    for (int i = 0; i < channels; ++i) ch.push_back(Make(kCh, i));
    // Paired, so the hidden right side takes port 1: outputs 0 and 1 are the master's left and
    // right.
    master->SetOutputPort(0, TRUE);
  }
  ~Console() {
    for (IMixChannel* c : all) c->Release();
    engine->Release();
  }
  // The answer overwrites the request's first word. Its reference goes to `all`; the returned
  // pointer carries none of its own.
  IMixChannel* Make(int kind, int index) {
    MixChannelRequest r{};
    r.index = index;
    EXPECT_EQ(engine->CreateChannel(kind, &r), S_OK);
    all.push_back(r.channel);
    return r.channel;
  }
  // Assigns this one channel (me is FALSE); the right side of an EFF needs its own AssignBus.
  void ToStereo(IMixChannel* c) { EXPECT_EQ(c->AssignBus(master, masterR, TRUE, FALSE), S_OK); }

  // Plays `in` (one buffer per CH) through the engine in buffers of `block` frames; the
  // device outputs and the capture come back whole.
  struct Result {
    std::vector<std::vector<float>> outputs;
    std::vector<float> captureL, captureR;
  };
  // Every buffer of `in` must hold at least `frames` samples, as must the buffers of `extras`,
  // since the copies and pointers run to the end without a check.
  Result Run(const std::vector<std::vector<float>>& in, size_t frames, UINT block = 256, int outputs = 8,
             const std::vector<MixerExtraChannel>& extras = {}) {
    Result res;
    res.outputs.assign(outputs, std::vector<float>(frames));
    res.captureL.assign(frames, 0.0f);
    res.captureR.assign(frames, 0.0f);
    std::vector<MixerChannelBuffer> chans(in.size());
    std::vector<std::vector<float>> scratch(in.size(), std::vector<float>(block));
    std::vector<float*> outs(outputs);
    for (size_t at = 0; at < frames; at += block) {
      // The last buffer may be short: 5000 frames in blocks of 64 end with one of 8.
      const UINT n = static_cast<UINT>(std::min<size_t>(block, frames - at));
      for (size_t c = 0; c < in.size(); ++c) {
        // The engine is handed a scratch copy, so the caller's const input stays as it was.
        std::copy(in[c].begin() + at, in[c].begin() + at + n, scratch[c].begin());
        chans[c] = {0, scratch[c].data(), 0};
      }
      for (int o = 0; o < outputs; ++o) outs[o] = res.outputs[o].data() + at;
      // Copied afresh for each block because `at` counts from the start; advancing the same
      // pointers again would add up the offsets. A null side stays null.
      std::vector<MixerExtraChannel> x = extras;
      for (MixerExtraChannel& e : x) {
        if (e.left) e.left += at;
        if (e.right) e.right += at;
      }
      AudioMixRecord rec{0, 0, 0, 0, n, nullptr, outputs, outs.data(), static_cast<UINT>(in.size()), chans.data(),
                         static_cast<DWORD>(x.size()), x.empty() ? nullptr : x.data(), res.captureL.data() + at,
                         res.captureR.data() + at};
      EXPECT_EQ(engine->ProcessBuffer(&rec), S_OK);
    }
    return res;
  }

  CMixEngine* engine;
  IMixChannel* master;
  IMixChannel* masterR;
  std::vector<IMixChannel*> eff, effR, aux, bus, ch, all;
};

inline std::vector<float> Tone(size_t frames, double hz, float amplitude, DWORD rate = 48000) {
  std::vector<float> v(frames);
  for (size_t i = 0; i < frames; ++i) v[i] = amplitude * static_cast<float>(std::sin(2 * 3.14159265358979 * hz * i / rate));
  return v;
}

// Stops at the first frame out of tolerance, so a wrong mix gives one message and not thousands.
// The size check returns from this helper alone; the calling test goes on.
inline void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, float tolerance, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i)
    if (std::fabs(got[i] - want[i]) > tolerance) {
      ADD_FAILURE() << what << ": frame " << i << " is " << got[i] << ", expected " << want[i];
      return;
    }
}

}  // namespace zep::mix::test
