// amsynth played through the mixer's soft-synth rack and its VST client (events handed over with
// the client, the instrument rendered by the engine into its SYNTH strips, mixed to the master)
// beside the bare plug-in given the same events and blocks, in the same run.
#include <benchmark/benchmark.h>

#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "main/host/vst/VstEffect.h"
#include "main/host/vst/VstModule.h"
#include "main/host/vst/VstPlugin.h"
#include "plugins/waveblend/engine/Engine.h"
#include "plugins/waveblend/model/Mixer.h"
#include "plugins/waveblend/model/SynthUnit.h"
#include "plugins/waveblend/vst/VstClient.h"

namespace {

using namespace zep::mixer;
using namespace zep::vst;

// Both benchmarks load this one path, so the bare and the mixer figures come from the same plug-in
// binary.
constexpr char kSynth[] = "/usr/lib/vst/amsynth_vst.so";
constexpr DWORD kRate = 48000;
constexpr int kBlock = 256, kEvents = 256, kBlocks = 200;

// 256 events a block: notes switched on and off again across the block.
struct Events {
  // The block is laid out by hand because VstEvents ends in a run of pointers whose length varies:
  // with 64-bit little-endian words head[0] covers the 32-bit count and its padding, head[1] the
  // reserved word, and the pointers start at head[2]. They lead into midi, so midi must not be
  // resized, and the list of a copied Events would still point into the original.
  Events() : head(2 + kEvents, 0), midi(kEvents) {
    for (int i = 0; i < kEvents; ++i) {
      VstMidiEvent& e = midi[static_cast<size_t>(i)];
      e.type = kVstMidiType;
      e.byteSize = sizeof e;
      // One event per frame: offsets 0 to 255 all lie inside the 256-frame block, so kEvents must
      // not exceed kBlock.
      e.deltaFrames = i;
      // Even events are note-ons and odd ones note-offs for the same key one frame later: events 0
      // and 1 use key 36, events 94 and 95 key 83, and event 96 starts again at 36.
      e.midiData[0] = static_cast<char>(i % 2 ? 0x80 : 0x90);
      e.midiData[1] = static_cast<char>(36 + (i / 2) % 48);
      e.midiData[2] = 100;
      reinterpret_cast<VstEvent**>(head.data() + 2)[i] = reinterpret_cast<VstEvent*>(&e);
    }
    head[0] = kEvents;
  }
  VstEvents* List() { return reinterpret_cast<VstEvents*>(head.data()); }
  std::vector<intptr_t> head;  // numEvents, reserved, then the pointers
  std::vector<VstMidiEvent> midi;
};

// A song standing still at tick 0 with a constant tempo. Measure, loop and meter queries return
// false and leave their outputs unwritten.
class NoSong final : public zep::mixfx::VstSongTime {
 public:
  bool RealTimeToTicks(int64_t, int64_t* ticks) override { return *ticks = 0, true; }
  int TicksPerQuarter() override { return 480; }
  bool TempoAt(int64_t, int* tempo) override { return *tempo = 12000, true; }
  bool MeasureStart(int64_t, int64_t*) override { return false; }
  bool Loop(int64_t*, int64_t*) override { return false; }
  bool MeterAt(int64_t, int*, int*) override { return false; }
  bool Transport(DWORD* bits) override { return *bits = 0, true; }
};

class Site final : public zep::mixvst::VstClientSite {
 public:
  Site() { time.SetSampleRate(kRate); }
  zep::mixfx::CVstTimeInfoMap& VstTime() override { return time; }
  const VstTimeInfo* GetVstTime(const void* client, int32_t filter) override { return time.GetTimeInfo(client, filter); }
  std::string PlugName(const InsertEffectSpec&) const override { return "amsynth"; }
  void ShowError(UINT, const std::string&) override {}
  // Reports success with port 1; the GUID and the string stay as the caller set them.
  bool RegisterMidi(zep::mixvst::CVstClient*, const std::string&, GUID*, int* port, std::string*) override {
    *port = 1;
    return true;
  }
  void UnregisterMidi(zep::mixvst::CVstClient*, int) override {}
  void SendPluginMidi(BYTE, BYTE, BYTE) override {}
  // Declared before time because members are built in declaration order and time takes the address
  // of song.
  NoSong song;
  zep::mixfx::CVstTimeInfoMap time{&song};
};

class Host final : public MixerHost {
 public:
  int ChannelCount() const override { return 8; }
  // The kind tested here must match the one handed to AddSynth below; a request of another kind is
  // refused and *request stays untouched.
  HRESULT ResolveInsert(const InsertEffectSpec& spec, MixInsertRequest* request) override {
    if (spec.kind != 4) return E_FAIL;
    *request = {4, GUID{}, kSynth, 0, nullptr};
    return S_OK;
  }
  // The client gets a pointer to site, so the Host must outlive the mixer that uses its clients.
  std::unique_ptr<SynthClient> CreateSynthClient(uint32_t id) override {
    return std::make_unique<zep::mixvst::CVstSynthClient>(&site, id);
  }
  Site site;
};

// Written by the bare benchmark and read by the mixer one, which is why the bare one is registered
// first. The library may call a benchmark repeatedly with growing iteration counts; the last
// call's mean remains.
double g_bareNanos = 0.0;

// The streaming work runs on the caller's thread: its CPU time, unmoved by other processes.
double ThreadNanos() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Every iteration plays kBlocks blocks; the mean CPU time of an iteration.
template <class Block>
double RunBlocks(benchmark::State& state, const float* last, Block&& block) {
  // One iteration covers 200 * 256 = 51200 frames, about 1.07 s of sound at 48 kHz.
  double total = 0.0;
  int64_t runs = 0;
  for (auto _ : state) {
    const double start = ThreadNanos();
    for (int b = 0; b < kBlocks; ++b) block();
    total += ThreadNanos() - start;
    ++runs;
    benchmark::DoNotOptimize(*last);
  }
  // A skipped run has no iterations; it yields 0 rather than a division by zero.
  return runs ? total / static_cast<double>(runs) : 0.0;
}

void BM_AmsynthBare256EventsPerBlock(benchmark::State& state) {
  CoInitialize(nullptr);
  CVstEffect effect;
  CVstPlugin* plugin = nullptr;
  AEffect* record = nullptr;
  if (FAILED(effect.Create(kSynth, kRate, kBlock)) || FAILED(effect.GetPlugin(&plugin)) ||
      FAILED(effect.GetModule()->GetEffect(&record)) || !record) {
    state.SkipWithError("amsynth does not load (scripts/packages/vst.txt)");
    return;
  }
  CVstModule* module = effect.GetModule();
  // Rate and block size are set while the plug-in is still off; SetMains(TRUE) then starts it with
  // them.
  module->SetSampleRate(kRate);
  module->SetBlockSize(kBlock);
  module->ConnectPins(FALSE, record->numOutputs);
  plugin->SetMains(TRUE);
  std::vector<std::vector<float>> outs(static_cast<size_t>(record->numOutputs), std::vector<float>(kBlock));
  std::vector<float> silent(kBlock);
  // One silent buffer stands in for each input, and the list holds at least one pointer even for a
  // plug-in without inputs.
  std::vector<float*> outPtrs, inPtrs(static_cast<size_t>(std::max(1, record->numInputs)), silent.data());
  for (auto& o : outs) outPtrs.push_back(o.data());
  Events events;
  g_bareNanos = RunBlocks(state, &outs[0][kBlock - 1], [&] {
    // The events belong to the block rendered next, so they are sent before it, in the same order
    // as in the mixer run.
    module->Dispatch(effProcessEvents, 0, 0, events.List(), 0.0f, nullptr);
    module->ProcessReplacing(inPtrs.data(), outPtrs.data(), kBlock);
  });
  plugin->SetMains(FALSE);
}
BENCHMARK(BM_AmsynthBare256EventsPerBlock)->Unit(benchmark::kMillisecond);

void BM_AmsynthThroughTheMixersClient256EventsPerBlock(benchmark::State& state) {
  CoInitialize(nullptr);
  Host host;
  auto* engine = new zep::mix::CMixEngine;
  engine->AddRef();
  const MixerAudioFormat format{1, kRate, 0, kBlock, 0, 0, 2, 0, 8, 0, 0};
  engine->SetAudioFormat(&format);
  {
    // The inner scope destroys the mixer before the engine reference is released below.
    CMixer mixer(&host);
    mixer.ConnectEngine(engine);
    mixer.CreateMainUnit();
    if (mixer.AddSynth({4, 0}) != 0) {
      state.SkipWithError("amsynth does not load (scripts/packages/vst.txt)");
    } else {
      // Host creates its clients as CVstSynthClient, which this cast relies on to reach
      // SendEvents.
      auto* client = dynamic_cast<zep::mixvst::CVstSynthClient*>(mixer.GetRackEntryAt(0)->Client());
      std::vector<std::vector<float>> out(2, std::vector<float>(kBlock));
      float* outs[2] = {out[0].data(), out[1].data()};
      Events events;
      // With 40 ms bare and 42 ms here, the overhead counter reads 5 percent.
      const double mine = RunBlocks(state, &out[0][kBlock - 1], [&] {
        client->SendEvents(events.List());
        // The record is filled anew for each block, so that small cost counts toward the mixer's
        // figure.
        AudioMixRecord rec{0, 0, 0, 0, kBlock, nullptr, 2, outs, 0, nullptr, 0, nullptr, nullptr, nullptr};
        mixer.ProcessBuffer(&rec);
      });
      // Against the bare plug-in measured just before in this run (none when it did not run),
      // both by the thread's CPU time.
      if (g_bareNanos > 0.0) state.counters["overhead_percent"] = 100.0 * (mine - g_bareNanos) / g_bareNanos;
    }
    mixer.DisconnectEngine();
  }
  engine->Release();
}
BENCHMARK(BM_AmsynthThroughTheMixersClient256EventsPerBlock)->Unit(benchmark::kMillisecond);

}  // namespace
