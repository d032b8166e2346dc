// Effect throughput beside libsox, like with like: both run in this process on the same
// in-memory buffer of 20 s of stereo 44.1 kHz float audio, restored before every pass.
//   BM_fx/<module>   our effect at its factory preset, in-place Process in 4096-frame chunks.
//   BM_sox/<module>  libsox's nearest effect in an effects chain: an input stage reading the
//                    buffer (float to libsox's 32-bit samples), the effect, an output stage
//                    writing the buffer back (chunks of libsox's own buffer size).
// The sox settings below follow our factory presets (delay times, feedback per repeat, LFO
// kind, voice count) so the two do the same kind and amount of work; libsox runs an effect
// alike on both channels where ours differs per channel, and has no EQ stage in these effects.
// "x_realtime" is the audio's length over the time of one pass.
#include <benchmark/benchmark.h>
#include <sox.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/framework/EffectObject.h"
#include "effects/tables/autopan/AutoPanEffect.h"
#include "effects/tables/autowah/AutoWahEffect.h"
#include "effects/tables/chorus/ChorusEffects.h"
#include "effects/tables/comp/CompressorEffect.h"
#include "effects/tables/distortion/DistortionEffects.h"
#include "effects/tables/echo/EchoEffects.h"
#include "effects/tables/phaser/PhaserEffect.h"
#include "effects/tables/reflection/ReflectionEffects.h"
#include "effects/tables/rotary/RotaryEffect.h"
#include "platform/dmo/MediaObject.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 20;
constexpr int kFrames = kRate * kSeconds;

const std::vector<float>& Audio() {
  static const std::vector<float> audio = [] {
    std::vector<float> a(2 * static_cast<size_t>(kFrames));
    uint32_t noise = 1;
    for (int n = 0; n < kFrames; ++n) {
      noise = noise * 1664525u + 1013904223u;
      const float hiss = (static_cast<float>(noise >> 8) / 16777216.0f - 0.5f) * 0.05f;
      a[2 * n] = 0.4f * std::sin(n * 0.0627f) + hiss;
      a[2 * n + 1] = 0.4f * std::sin(n * 0.0411f) - hiss;
    }
    return a;
  }();
  return audio;
}

void SetRate(benchmark::State& state) {
  state.counters["x_realtime"] =
      benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void RunEffect(benchmark::State& state, const zep::fx::EffectInfo* info) {
  IMediaObject* mo = nullptr;
  if (FAILED(zep::fx::CreateEffectObject(*info, nullptr, IID_IMediaObject, reinterpret_cast<void**>(&mo)))) {
    state.SkipWithError("create failed");
    return;
  }
  DMO_MEDIA_TYPE t;
  zep::dmo::InitWaveType(&t, WAVE_FORMAT_IEEE_FLOAT, 2, kRate, 32);
  mo->SetInputType(0, &t, 0);
  mo->SetOutputType(0, &t, 0);
  MoFreeMediaType(&t);
  IMediaObjectInPlace* ip = nullptr;
  mo->QueryInterface(IID_IMediaObjectInPlace, reinterpret_cast<void**>(&ip));
  std::vector<float> work;
  constexpr int kChunk = 4096;
  for (auto _ : state) {
    state.PauseTiming();
    work = Audio();
    state.ResumeTiming();
    for (int n = 0; n < kFrames; n += kChunk) {
      const int frames = std::min(kChunk, kFrames - n);
      ip->Process(static_cast<ULONG>(frames * 8), reinterpret_cast<BYTE*>(work.data() + 2 * n), 0, 0);
    }
    benchmark::DoNotOptimize(work.data());
  }
  SetRate(state);
  ip->Release();
  mo->Release();
}

// The buffer libsox's input and output stages read and write.
struct SoxBuffer {
  float* data = nullptr;
  size_t samples = 0, read = 0, written = 0;
} g_sox;

int SoxInput(sox_effect_t* effect, sox_sample_t* out, size_t* count) {
  const size_t n = std::min(*count / 2 * 2, g_sox.samples - g_sox.read);
  for (size_t i = 0; i < n; ++i) {
    SOX_SAMPLE_LOCALS;
    out[i] = SOX_FLOAT_32BIT_TO_SAMPLE(g_sox.data[g_sox.read + i], effect->clips);
  }
  g_sox.read += n;
  *count = n;
  return n ? SOX_SUCCESS : SOX_EOF;
}

int SoxOutput(sox_effect_t* effect, const sox_sample_t* in, sox_sample_t*, size_t* count, size_t* written) {
  const size_t n = std::min(*count, g_sox.samples - g_sox.written);  // a tail past the buffer is dropped
  for (size_t i = 0; i < n; ++i) {
    SOX_SAMPLE_LOCALS;
    g_sox.data[g_sox.written + i] = static_cast<float>(SOX_SAMPLE_TO_FLOAT_32BIT(in[i], effect->clips));
  }
  g_sox.written += n;
  *written = 0;
  return SOX_SUCCESS;
}

const sox_effect_handler_t kSoxInput = {"buffer-in", nullptr, SOX_EFF_MCHAN, nullptr, nullptr, nullptr, SoxInput,
                                        nullptr, nullptr, 0};
const sox_effect_handler_t kSoxOutput = {"buffer-out", nullptr, SOX_EFF_MCHAN, nullptr, nullptr, SoxOutput, nullptr,
                                         nullptr, nullptr, 0};

// Adds an effect by handler with its arguments; false when libsox refuses them.
bool AddSox(sox_effects_chain_t* chain, const sox_effect_handler_t* handler, const std::vector<std::string>& args,
            sox_signalinfo_t* signal) {
  if (!handler) return false;
  sox_effect_t* e = sox_create_effect(handler);
  if (!e) return false;
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  bool ok = sox_effect_options(e, static_cast<int>(argv.size()), argv.data()) == SOX_SUCCESS &&
            sox_add_effect(chain, e, signal, signal) == SOX_SUCCESS;
  free(e);
  return ok;
}

std::vector<std::string> Split(const char* text) {
  std::vector<std::string> words;
  std::string w;
  for (const char* p = text;; ++p) {
    if (*p == ' ' || *p == 0) {
      if (!w.empty()) words.push_back(w);
      w.clear();
      if (!*p) break;
    } else {
      w += *p;
    }
  }
  return words;
}

void RunSox(benchmark::State& state, const char* settings) {
  static const bool started = [] {
    const bool ok = sox_init() == SOX_SUCCESS;
    sox_get_globals()->verbosity = 1;  // failures only
    return ok;
  }();
  if (!started) {
    state.SkipWithError("libsox did not start");
    return;
  }
  std::vector<std::string> words = Split(settings);
  const std::string name = words.front();
  words.erase(words.begin());
  sox_encodinginfo_t encoding{};
  encoding.encoding = SOX_ENCODING_FLOAT;
  encoding.bits_per_sample = 32;
  std::vector<float> work;
  for (auto _ : state) {
    state.PauseTiming();
    work = Audio();
    g_sox = {work.data(), work.size(), 0, 0};
    sox_signalinfo_t signal{kRate, 2, 32, work.size(), nullptr};
    sox_effects_chain_t* chain = sox_create_effects_chain(&encoding, &encoding);
    const bool ok = AddSox(chain, &kSoxInput, {}, &signal) && AddSox(chain, sox_find_effect(name.c_str()), words, &signal) &&
                    AddSox(chain, &kSoxOutput, {}, &signal);
    if (!ok) {
      sox_delete_effects_chain(chain);
      state.SkipWithError("libsox refused the effect or its settings");
      return;
    }
    state.ResumeTiming();
    sox_flow_effects(chain, nullptr, nullptr);
    state.PauseTiming();
    sox_delete_effects_chain(chain);
    state.ResumeTiming();
    benchmark::DoNotOptimize(work.data());
  }
  SetRate(state);
}

struct Pair {
  const zep::fx::EffectInfo* info;
  const char* sox;  // effect name and settings, and why they match
};

// Feedback v gives (v x 125 / 16 - 500) / 512 per repeat: 85 -> 0.32, 87 -> 0.35, 84 -> 0.30,
// 111 -> 0.72.
const Pair kPairs[] = {
    // Two lines of 170.0 / 178.0 ms, each repeat at 0.32.
    {&zep::fx::kEchoInfo, "echos 0.8 0.7 170 0.32 178 0.32"},
    // Taps at 250.0 and 375.0 ms, one feedback line of 375.2 ms at 0.35.
    {&zep::fx::kDelayLrInfo, "echos 0.8 0.7 250 0.35 375 0.35"},
    // Taps at 333.3, 166.7 and 500.0 ms, feedback line of 500.0 ms at 0.30.
    {&zep::fx::kDelayLcrInfo, "echos 0.8 0.6 333 0.30 167 0.30 500 0.30"},
    // Two crossed lines of 170.0 / 175.0 ms at 0.72.
    {&zep::fx::kCrossDelayInfo, "echos 0.6 0.5 170 0.72 175 0.72"},
    // One modulated voice per channel, triangle LFO, 2 ms of sweep (libsox wants 20 ms and more of delay).
    {&zep::fx::kChorusInfo, "chorus 0.8 0.8 21 0.5 0.5 2 -t"},
    // Short swept delay with regeneration, triangle sweep.
    {&zep::fx::kFlangerInfo, "flanger 1 2 40 71 0.5 triangle"},
    // Three modulated voices (the three-phase taps).
    {&zep::fx::kSymphonicInfo, "chorus 0.6 0.6 21 0.3 0.5 2 -t 23 0.3 0.6 2 -t 25 0.3 0.7 2 -t"},
    // A modulated stage with feedback, triangle LFO.
    {&zep::fx::kPhaserInfo, "phaser 0.8 0.74 3 0.4 0.5 -t"},
    // Amplitude modulation at the horn's speed (libsox has no rotary speaker).
    {&zep::fx::kRotaryInfo, "tremolo 6 60"},
    // Amplitude modulation per channel at the pan rate.
    {&zep::fx::kAutoPanInfo, "tremolo 0.8 90"},
    // Drive and tone shaping.
    {&zep::fx::kDistortionInfo, "overdrive 20 20"},
    {&zep::fx::kAmpSimInfo, "overdrive 15 30"},
    // Attack and release of the preset, one knee.
    {&zep::fx::kCompressorInfo, "compand 0.026,0.025 6:-70,-70,-24,-24,0,-8 0 -90 0.02"},
    // A room: libsox's reverb runs comb and allpass banks as the reflection engine runs taps
    // and allpasses.
    {&zep::fx::kGateReverbInfo, "reverb 30 50 40"},
    {&zep::fx::kEarlyReflectionInfo, "reverb 20 50 20"},
    // A band-pass around the wah's centre (libsox's does not follow the envelope).
    {&zep::fx::kAutoWahInfo, "bandpass 1000 2q"},
};

const bool kRegistered = [] {
  for (const Pair& p : kPairs) {
    benchmark::RegisterBenchmark((std::string("BM_fx/") + p.info->module).c_str(), RunEffect, p.info)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_sox/") + p.info->module).c_str(), RunSox, p.sox)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
