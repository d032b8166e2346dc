// The engine as a JACK client of a private `jackd -d dummy`: while it plays, another thread
// makes and drops channels, effects, pairs, sends and assignments, or switches the device under
// VST effects and an instrument that are fed events; the streaming thread never allocates, and
// once the changes stop the server's ports carry the master at the strip's gain. Without a
// server: an instrument fed events by the streaming thread and two other threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "main/host/dmo/tests/DmoTestSupport.h"
#include "main/host/vst/tests/FixtureLoader.h"
#include "platform/rt/RealTime.h"
#include "plugins/waveblend/engine/tests/Console.h"
#include "plugins/waveblend/engine/tests/SynthSupport.h"

#if ZEP_JACK
#include "platform/media/asio/tests/JackServer.h"
#endif

namespace {

thread_local bool t_streaming = false;
std::atomic<long> g_streamingAllocations{0};

}  // namespace

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZEP_STREAMING_TSAN 1
#endif
#endif

#ifdef ZEP_STREAMING_TSAN
// The thread sanitizer's runtime brings its own operator new, so allocations are counted by
// its allocator hook instead.
#include <sanitizer/allocator_interface.h>

namespace {

void CountAllocation(const volatile void*, std::size_t) {
  if (t_streaming) ++g_streamingAllocations;
}
void IgnoreFree(const volatile void*) {}
const int g_hooked = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree);

}  // namespace
#else
// Allocations made while the engine processes a buffer are counted. Every form that the replaced
// delete frees is replaced too, so no block of the sanitizer's own allocator reaches free().
void* operator new(std::size_t size) {
  if (t_streaming) ++g_streamingAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (t_streaming) ++g_streamingAllocations;
  return std::malloc(size ? size : 1);
}
// The replaced operator new allocates with malloc: g++ cannot see the pairing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

#if ZEP_JACK

using namespace zep::mix;
using zep::mix::test::Console;
using namespace zep::dmofixture;
using zep::vsthost::test::Fixture;

namespace {

struct MixClient {
  Console* con;
  jack_client_t* client = nullptr;
  jack_port_t* out[2] = {};
  std::vector<float> dc = std::vector<float>(8192, 0.5f);
  std::vector<float> silent = std::vector<float>(8192, 0.0f);
  std::atomic<int> cycles{0};
  std::atomic<int> failures{0};
  std::atomic<float> last[2] = {0.0f, 0.0f};  // the end of the last buffer on the server's ports

  static int Process(jack_nframes_t n, void* arg) {
    auto* self = static_cast<MixClient*>(arg);
    t_streaming = true;
    float* outs[2] = {static_cast<float*>(jack_port_get_buffer(self->out[0], n)),
                      static_cast<float*>(jack_port_get_buffer(self->out[1], n))};
    MixerChannelBuffer chans[4] = {{0, self->dc.data(), 0}, {0, self->silent.data(), 0}, {0, self->dc.data(), 0},
                                   {0, self->dc.data(), 0}};
    AudioMixRecord rec{0, 0, 0, 0, n, nullptr, 2, outs, 4, chans, 0, nullptr, nullptr, nullptr};
    if (FAILED(self->con->engine->ProcessBuffer(&rec))) ++self->failures;
    t_streaming = false;
    for (int c = 0; c < 2; ++c) self->last[c] = outs[c][n - 1];
    ++self->cycles;
    return 0;
  }
};

class StreamingTest : public dmotest::ComTest {
 protected:
  // The server and the engine's client on it, playing.
  void Play(MixClient& mix) {
    ASSERT_TRUE(server.Start(48000, 256));
    jack_status_t status;
    mix.client = jack_client_open("zepmix", JackNoStartServer, &status);
    ASSERT_NE(mix.client, nullptr);
    mix.out[0] = jack_port_register(mix.client, "out_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    mix.out[1] = jack_port_register(mix.client, "out_r", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(mix.client, MixClient::Process, &mix);
    ASSERT_EQ(jack_activate(mix.client), 0);
  }
  static void Stop(MixClient& mix) {
    jack_deactivate(mix.client);
    jack_client_close(mix.client);
  }
  media::test::JackServer server;
};

}  // namespace

TEST_F(StreamingTest, StructureChangesWhilePlayingNeverAllocateOnTheStreamingThread) {
  ZEP_NEED_JACKD();
  // The count sees an allocation made on a counted thread, so the zero below means none was made.
  t_streaming = true;
  void* volatile probe = ::operator new(16);
  t_streaming = false;
  ::operator delete(probe);
  ASSERT_EQ(g_streamingAllocations.exchange(0), 1);
  Console con(4);
  MixClient mix{&con};
  Play(mix);
  if (HasFatalFailure()) return;

  // Three seconds of changes, and at least 150 rounds of them however slowly a busy machine
  // (or the sanitizers) lets this thread run; a minute at most.
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + std::chrono::seconds(3), latest = start + std::chrono::seconds(60);
  int rounds = 0;
  for (auto now = start; (now < until || rounds < 150) && now < latest; now = std::chrono::steady_clock::now()) {
    IMixChannel* extra = con.Make(kCh, 2 + rounds % 2);
    con.all.pop_back();
    con.ToStereo(extra);
    extra->SetSendOn(con.eff[rounds % 4], TRUE, FALSE);
    MixInsertRequest req{1, CLSID_FloatGainDmo, nullptr, 0, nullptr};
    IMixInsert* fx = nullptr;
    if (SUCCEEDED(con.ch[0]->CreateInsert(&req, &fx))) {
      con.ch[0]->SetInsert(rounds % 4, fx);
      fx->Release();
    }
    MixPairRecord records[4] = {};
    con.ch[2]->Pair(con.ch[3], 1 + rounds % 3, 4, records, nullptr, nullptr);
    for (MixPairRecord& r : records)
      if (r.instance) r.instance->Release();
    con.ch[1]->AssignBus(con.bus[rounds % 4], nullptr, rounds % 2, FALSE);
    con.ch[0]->SetVolume(rounds % 128, FALSE);
    con.ch[0]->SetPan(rounds % 127);
    extra->Release();
    con.ch[0]->SetInsert(rounds % 4, nullptr);
    MixPairRecord mine[4] = {}, theirs[4] = {};
    con.ch[2]->Pair(nullptr, 2, 4, mine, theirs, nullptr);
    for (MixPairRecord* list : {mine, theirs})
      for (int k = 0; k < 4; ++k)
        if (list[k].instance) list[k].instance->Release();
    ++rounds;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const int during = mix.cycles.load();

  // The changes stop: CH1 alone, hard left at -10 dB.
  for (int s = 0; s < 4; ++s) con.ch[0]->SetInsert(s, nullptr);
  con.ch[0]->SetVolume(57, FALSE);
  con.ch[0]->SetPan(0);
  con.ToStereo(con.ch[0]);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const float left = mix.last[0], right = mix.last[1];
  Stop(mix);

  EXPECT_GT(rounds, 100);
  EXPECT_GT(during, 100) << "the server played while the structure changed";
  EXPECT_EQ(mix.failures.load(), 0);
  EXPECT_EQ(g_streamingAllocations.load(), 0);
  EXPECT_NEAR(left, 0.5f * 0.31622777f, 1e-6);
  EXPECT_NEAR(right, 0.0f, 1e-6);
}

// A note on or off and a short system-exclusive message, as a client hands them to a plug-in.
void SendEvents(IMixInsert* fx, bool on) {
  IMixVstPlugin* plugin = nullptr;
  ASSERT_EQ(fx->GetEffect(IID_IMixVstPlugin, reinterpret_cast<void**>(&plugin)), S_OK);
  zep::vst::VstMidiEvent note{};
  note.type = zep::vst::kVstMidiType;
  note.byteSize = sizeof note;
  note.midiData[0] = static_cast<char>(on ? 0x90 : 0x80);
  note.midiData[1] = 60;
  note.midiData[2] = 127;
  char dump[6] = {'\xF0', 0x7E, 0x7F, 0x09, 0x01, '\xF7'};
  zep::vst::VstMidiSysexEvent sysex{};
  sysex.type = zep::vst::kVstSysExType;
  sysex.byteSize = sizeof sysex;
  sysex.dumpBytes = sizeof dump;
  sysex.sysexDump = dump;
  struct {
    int32_t numEvents;
    intptr_t reserved;
    zep::vst::VstEvent* events[2];
  } list{2, 0, {reinterpret_cast<zep::vst::VstEvent*>(&note), reinterpret_cast<zep::vst::VstEvent*>(&sysex)}};
  plugin->Dispatch(zep::vst::effProcessEvents, 0, 0, &list, 0.0f);
  plugin->Release();
}

// What the song sends the mixer when the audio device changes: the new device's rate and ports.
HRESULT SwitchDevice(CMixEngine* engine, DWORD rate, DWORD inputs, DWORD outputs) {
  const MixerAudioFormat format{MIXER_FORMAT_RATE_VALID, rate, 0, 256, 0, 0, inputs, 0, outputs, 0, 0};
  engine->EndStreaming();
  const HRESULT hr = engine->SetAudioFormat(&format);
  engine->BeginStreaming();
  return hr;
}

// The device is switched a hundred times while the engine streams through a VST effect and a
// VST instrument, both fed notes and system-exclusive messages from a thread of their own: the
// effects are set up for each new rate without the streaming thread ever meeting one half set
// up, and at the end the instrument's note plays through the effect at its gain.
TEST_F(StreamingTest, DeviceSwitchesWhileStreamingThroughVstEffects) {
  ZEP_NEED_JACKD();
  auto effectShape = zep::vsthost::test::DefaultConfig();
  effectShape.numParams = 1;
  Fixture effectLibrary(effectShape);
  auto instrumentShape = zep::vsthost::test::DefaultConfig();
  instrumentShape.numInputs = 0;
  instrumentShape.flags |= zep::vst::effFlagsIsSynth;
  Fixture instrumentLibrary(instrumentShape, "zep_vst_fixture_main.so");
  Console con(0);
  // The instrument's two outputs on a SYNTH pair to the master; the effect on the pair.
  IMixChannel* strips[2] = {};
  for (int i = 0; i < 2; ++i) {
    MixChannelRequest r{};
    r.index = i;
    r.value = i == 0 ? 1 : 0;
    ASSERT_EQ(con.engine->CreateChannel(kSynth, &r), S_OK);
    con.all.push_back(r.channel);
    strips[i] = r.channel;
  }
  MixPairRecord made[4] = {};
  ASSERT_EQ(strips[0]->Pair(strips[1], 1, 4, made, nullptr, nullptr), S_OK);
  for (MixPairRecord& r : made)
    if (r.instance) r.instance->Release();
  con.ToStereo(strips[0]);
  con.ToStereo(strips[1]);
  strips[0]->SetPan(0);
  strips[1]->SetPan(kPanRight);
  MixInsertRequest synthRequest{4, GUID{}, instrumentLibrary.Path().c_str(), 0, nullptr};
  IMixInsert* synth = nullptr;
  ASSERT_EQ(con.engine->CreateSynth(&synthRequest, &synth), S_OK);
  IMixSynth* outputs = nullptr;
  ASSERT_EQ(synth->QueryInterface(IID_IMixSynth, reinterpret_cast<void**>(&outputs)), S_OK);
  for (int o = 0; o < 2; ++o) ASSERT_EQ(outputs->ConnectOutput(o, strips[o]), S_OK);
  MixInsertRequest effectRequest{2, GUID{}, effectLibrary.Path().c_str(), 0, nullptr};
  IMixInsert* effect = nullptr;
  ASSERT_EQ(strips[0]->CreateInsert(&effectRequest, &effect), S_OK);
  ASSERT_EQ(strips[0]->SetInsert(0, effect), S_OK);
  IMixVstPlugin* gain = nullptr;
  ASSERT_EQ(effect->GetEffect(IID_IMixVstPlugin, reinterpret_cast<void**>(&gain)), S_OK);
  ASSERT_EQ(gain->SetParameter(0, 0.25f), S_OK);  // half the signal
  gain->Release();

  MixClient mix{&con};
  Play(mix);
  if (HasFatalFailure()) return;
  std::atomic<bool> feeding{true};
  std::thread feeder([&] {
    for (int n = 0; feeding; ++n) {
      SendEvents(synth, true);
      SendEvents(effect, n % 2 == 0);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  // A switch and a few of the server's cycles after it, however slowly the machine runs them.
  const DWORD rates[2] = {44100, 48000};
  int switched = 0;
  for (int s = 0; s < 100; ++s) {
    if (SwitchDevice(con.engine, rates[s % 2], s % 2 ? 2 : 0, s % 2 ? 2 : 8) == S_OK) ++switched;
    const int seen = mix.cycles.load();
    const auto latest = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (mix.cycles.load() < seen + 2 && std::chrono::steady_clock::now() < latest)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  feeding = false;
  feeder.join();
  SendEvents(synth, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const float left = mix.last[0], right = mix.last[1];
  Stop(mix);
  HRESULT status = E_FAIL;
  effect->GetStatus(&status);
  outputs->ConnectOutput(0, nullptr);
  outputs->ConnectOutput(1, nullptr);
  outputs->Release();
  synth->Release();
  effect->Release();

  EXPECT_EQ(switched, 100);
  EXPECT_EQ(status, S_OK);
  EXPECT_EQ(mix.failures.load(), 0);
  EXPECT_EQ(g_streamingAllocations.load(), 0);
  // Output n of the held note plays (n + 1) / 16, the effect takes it to half.
  EXPECT_NEAR(left, 0.5f / 16.0f, 1e-6);
  EXPECT_NEAR(right, 0.5f * 2.0f / 16.0f, 1e-6);
}

#endif

namespace {

// The threads that hand events to an instrument, each with keys of its own: the streaming thread
// between its blocks (the soft-synth feed's), the user-interface thread and a plug-in's or the
// host's own thread. Each hands a note-on and a note-off of one of its keys at every block.
struct Sender {
  int firstKey;
  bool streaming;
};

}  // namespace

// Three threads hand events to one instrument at once for a few thousand blocks, all three
// starting together at each block so their hand-overs meet: every note-on and note-off reaches the
// plug-in, each note-off after its note-on, and nothing is refused.
TEST(SynthFeeding, EventsHandedByThreeThreadsAtOnceAllReachThePluginInTheirOrder) {
  using namespace zep::mix;
  using namespace zep::mix::test;
  zep::vsthost::test::Fixture fixture(Instrument(2, 0));
  Console con(0);
  MixChannelRequest r{};
  ASSERT_EQ(con.engine->CreateChannel(kSynth, &r), S_OK);
  con.all.push_back(r.channel);
  IMixInsert* synth = MakeSynth(con.engine, fixture.Path());
  ASSERT_NE(synth, nullptr);
  IMixSynth* outputs = nullptr;
  ASSERT_EQ(synth->QueryInterface(IID_IMixSynth, reinterpret_cast<void**>(&outputs)), S_OK);
  ASSERT_EQ(outputs->ConnectOutput(0, r.channel), S_OK);
  IMixVstPlugin* plugin = nullptr;
  ASSERT_EQ(synth->GetEffect(IID_IMixVstPlugin, reinterpret_cast<void**>(&plugin)), S_OK);
  CMixInsert* insert = nullptr;
  ASSERT_EQ(synth->QueryInterface(IID_CMixInsertSelf, reinterpret_cast<void**>(&insert)), S_OK);

  constexpr int kBlocks = 3000, kKeys = 32;
  const Sender senders[] = {{0, true}, {kKeys, false}, {2 * kKeys, false}};
  std::atomic<int> block{0};
  std::atomic<int> handed[3] = {0, 0, 0};
  // One pair a block: the sender's next key on, then off.
  auto hand = [&](int s, int n) {
    const int key = senders[s].firstKey + n % kKeys;
    zep::vst::VstMidiEvent on = NoteEvent(true, 0, key), off = NoteEvent(false, 10, key);
    EventBatch batch({reinterpret_cast<zep::vst::VstEvent*>(&on), reinterpret_cast<zep::vst::VstEvent*>(&off)});
    if (senders[s].streaming) {
      const zep::rt::RealTimeScope feed;
      plugin->Dispatch(zep::vst::effProcessEvents, 0, 0, batch.Record(), 0.0f);
    } else {
      plugin->Dispatch(zep::vst::effProcessEvents, 0, 0, batch.Record(), 0.0f);
    }
    ++handed[s];
  };
  std::vector<std::thread> others;
  for (int s = 1; s < 3; ++s)
    others.emplace_back([&, s] {
      for (int n = 0; n < kBlocks; ++n) {
        while (block.load() < n) std::this_thread::yield();
        hand(s, n);
      }
    });
  // The others hand theirs while the streaming thread hands its own; the block waits for them,
  // as a device's next buffer comes later than their events.
  for (int n = 0; n < kBlocks; ++n) {
    block = n;
    hand(0, n);
    for (int s = 1; s < 3; ++s)
      while (handed[s].load() <= n) std::this_thread::yield();
    con.Run({}, 256, 256, 8);
  }
  for (std::thread& t : others) t.join();
  for (int n = 0; n < 3; ++n) con.Run({}, 256, 256, 8);

  const auto& log = fixture.Log();
  for (int s = 0; s < 3; ++s) {
    ASSERT_EQ(handed[s], kBlocks);
    for (int k = 0; k < kKeys; ++k) {
      const int key = senders[s].firstKey + k;
      const int pairs = kBlocks / kKeys + (k < kBlocks % kKeys ? 1 : 0);
      EXPECT_EQ(log.noteOns[key], pairs) << "key " << key;
      EXPECT_EQ(log.noteOffs[key], pairs) << "key " << key;
    }
  }
  EXPECT_EQ(log.offsWithoutOn, 0);
  EXPECT_EQ(insert->RefusedEvents(), 0);
  insert->Release();
  plugin->Release();
  outputs->ConnectOutput(0, nullptr);
  outputs->Release();
  synth->Release();
}
