// The mixing engine behind IMixEngine: mono channels in groups (a channel, a stereo pair, the
// two sides of MASTER or EFF), their parameters as atomics the streaming thread reads, and the
// structure (channels, pairs, sends, assignments, inserts) as an immutable graph. A change of
// structure builds a new graph and publishes it; the old one is freed once the streaming thread
// has left it. The streaming thread never allocates, locks or waits.
#pragma once

#include <array>
#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "main/host/vst/VstEffect.h"
#include "main/host/vst/VstModule.h"
#include "platform/com/Object.h"
#include "platform/dmo/MediaObject.h"
#include "plugins/waveblend/engine/MixEngine.h"

namespace zep::mix {

// Answered by this engine's effects alone, with the effect object itself: an effect made
// elsewhere is never taken for one of them.
DEFINE_GUID(IID_CMixInsertSelf, 0x5D0C7E10, 0x3A41, 0x4B2E, 0x9C, 0x6F, 0x21, 0x7A, 0x44, 0x10, 0x8E, 0x01);

class CMixEngine;
class CMixChannel;

// One insert effect: a DMO effect run in place on interleaved float frames, or a VST effect
// run on the channels' own buffers, its host requests passed to the model's IMixVstHost.
class CMixInsert final : public zep::com::Implements<IMixInsert, IMixEffectKind, IMixVstPlugin, IMixSynth>,
                         private CVstModuleOwner {
 public:
  // Creates the effect for `channels` channels at `rate`.
  static HRESULT Create(REFCLSID clsid, int channels, DWORD rate, CMixInsert** out);
  // `id` is told to the plug-in as its current id while it loads.
  static HRESULT CreateVst(const char* path, int channels, DWORD rate, CMixInsert** out, int32_t id = 0);
  // A VST instrument: every output rendered into a buffer of its own each block.
  static HRESULT CreateSynth(const char* path, DWORD rate, CMixInsert** out, int32_t id = 0);
  // The same effect again for another layout (its settings are not copied).
  HRESULT Recreate(int channels, DWORD rate, CMixInsert** out) const;
  ~CMixInsert() override;

  STDMETHODIMP GetClassId(CLSID* clsid) override;
  STDMETHODIMP GetEffect(REFIID riid, void** ppv) override;
  STDMETHODIMP SetEnable(BOOL on) override;
  STDMETHODIMP GetEnable(BOOL* on) override;
  STDMETHODIMP GetStatus(HRESULT* status) override;
  STDMETHODIMP GetDelay(int* frames) override;
  STDMETHODIMP GetKind(int* kind) override;
  STDMETHODIMP SetHost(IMixVstHost* host) override;
  STDMETHODIMP_(intptr_t) Dispatch(int opcode, int index, intptr_t value, void* ptr, float opt) override;
  STDMETHODIMP_(float) GetParameter(int index) override;
  STDMETHODIMP SetParameter(int index, float value) override;
  STDMETHODIMP_(int) GetParameterCount() override;
  STDMETHODIMP_(int) GetFlags() override;
  STDMETHODIMP GetEffect(zep::vst::AEffect** effect) override;
  STDMETHODIMP GetOutputCount(int* count) override;
  STDMETHODIMP ConnectOutput(int output, IMixChannel* channel) override;

  bool IsSynth() const { return m_synthEngine != nullptr; }
  int OutputCount() const { return static_cast<int>(m_outputs.size()); }
  // The channel an output plays into (the engine's structure lock held), and the output's last block.
  CMixChannel* Connected(int output) const { return m_connected[static_cast<size_t>(output)]; }
  void Forget(CMixChannel* gone);
  const float* Output(int output) const { return m_outputs[static_cast<size_t>(output)]; }
  // Streaming thread: the instrument's next `frames` frames (silence while off).
  void Render(UINT frames);
  int Channels() const { return m_channels; }
  const CLSID& Clsid() const { return m_clsid; }
  bool IsVst() const { return m_vst != nullptr; }
  // Streaming thread: processes `frames` frames in place when on (interleaved for a DMO
  // effect, one buffer per channel for a VST effect).
  void Process(float* interleaved, UINT frames);
  void ProcessPlanar(float** channels, UINT frames);
  // Sets the effect up for the stream's rate; never while a graph the streaming thread may take
  // holds it. Current: it runs at that rate already.
  HRESULT SetRate(DWORD rate);
  bool IsSetUpFor(DWORD rate) const { return rate == m_rate && SUCCEEDED(m_unusable.load()); }

 protected:
  void* FindInterface(REFIID riid) override;

 private:
  friend class CMixEngine;
  CMixInsert() = default;
  HRESULT SetTypes(DWORD rate);
  HRESULT Prepare(int channels, DWORD rate);
  HRESULT PrepareSynth(DWORD rate);
  HRESULT HostCallback(int32_t opcode, int32_t index, intptr_t value, void* ptr, float floatValue, intptr_t* out) override;
  void Fail(HRESULT hr);

  CLSID m_clsid{};
  IMediaObject* m_object = nullptr;
  IMediaObjectInPlace* m_inPlace = nullptr;
  std::unique_ptr<CVstEffect> m_vst;
  std::string m_path;
  int32_t m_id = 0;
  bool m_monoOnStereo = false;
  std::vector<float> m_second;  // the right side of a mono channel on a stereo plug-in
  CVstModuleOwner* m_vstOwner = nullptr;  // the plug-in object's own answers
  std::atomic<IMixVstHost*> m_host{nullptr};

 public:
  static constexpr int kMaxEvents = 256;
  static constexpr size_t kRingEvents = 2 * kMaxEvents;
  static constexpr size_t kDumpBytes = 65536;
  // Hand-overs that can be under way at once before a real-time sender is refused.
  static constexpr int kLanes = 4;
  // The events refused (no room in the lane, a dump longer than the room, or every lane taken by
  // a hand-over under way on a real-time thread) since the insert was made. A refused note-off
  // still reaches the plug-in, at the first block with room for it.
  int RefusedEvents() const { return m_refusedEvents.load(); }

 private:
  // Events handed over with effProcessEvents: copied on the caller's thread into one of the
  // lanes the insert made with it, which the streaming thread reads before the plug-in's next
  // block. Who hands events over: the streaming thread itself (the soft-synth feed's block, the
  // host's list passed on by the mixer's client), and any other thread that asks the plug-in
  // interface (the user-interface thread, a plug-in's or the host's own threads). A hand-over
  // takes a free lane for as long as it copies (a real-time sender tries lane 0 first, the others
  // lane 1); another one under way takes another lane, and a thread that may wait waits for one
  // when all are taken. Each hand-over draws a number, and the streaming thread gives the lanes'
  // events in the order of their numbers, so a sender's events keep their order whichever lanes
  // they went through. The batch given to the plug-in stays in its lanes, intact, until the
  // delivery after; at most 256 events reach a block (the rest wait for the next one). Neither
  // side locks or allocates: events or system-exclusive bytes that find no room in their lane
  // are refused and counted, and a refused note-off is kept as a key of the lane's and given
  // after the events before it (the lane refuses everything else until then).
  struct HandedEvent {
    zep::vst::VstMidiSysexEvent event;  // large enough for either kind
    uint64_t dumpStart;                 // where the room of its bytes (and of a gap before them) starts
    uint64_t number;                    // the hand-over's
  };
  struct Lane {
    std::vector<HandedEvent> ring;
    std::vector<char> dumps;
    std::atomic<uint64_t> head{0};  // the first event the plug-in may still use (streaming thread's)
    std::atomic<uint64_t> tail{0};  // after the last event handed over (the sender's)
    uint64_t dumpTail = 0;          // the sender's: where the next dump's room starts
    uint64_t deliveredEnd = 0;      // the streaming thread's: after the events of it it gave
    std::atomic_flag handing = ATOMIC_FLAG_INIT;
    // Note-offs refused for room: a bit per channel and key, given once the events before
    // `offsAfter` are, in the order of the hand-over numbered `offsNumber`.
    std::array<std::atomic<uint64_t>, 16 * 128 / 64> offs{};
    std::atomic<bool> offsWaiting{false};
    uint64_t offsAfter = 0, offsNumber = 0;  // written before offsWaiting is set
  };
  void QueueEvents(const zep::vst::VstEvents* events);
  Lane* TakeLane();
  bool HandOver(Lane& lane, const zep::vst::VstEvent* event, uint64_t number, uint64_t head, uint64_t* tail);
  void KeepNoteOff(Lane& lane, const zep::vst::VstEvent* event, uint64_t number, uint64_t tail);
  int GiveNoteOffs(Lane& lane, zep::vst::VstEvent** pointers, int room);
  void DeliverEvents();
  // Made with a VST plug-in (a DMO effect takes no events).
  void MakeEventRoom();
  std::array<Lane, kLanes> m_lanes;
  std::atomic<uint64_t> m_handOvers{0};
  std::vector<zep::vst::VstMidiEvent> m_notesOff;  // the kept note-offs of the last batch given
  int m_notesOffGiven = 0;
  std::vector<intptr_t> m_deliveredList;  // the VstEvents record with room for every pointer
  std::atomic<int> m_refusedEvents{0};
  int m_channels = 1;
  DWORD m_rate = 44100;
  // An instrument's engine (which it joins while an output is connected) and its buffers.
  CMixEngine* m_synthEngine = nullptr;
  std::vector<CMixChannel*> m_connected;
  std::vector<float> m_synthMemory;
  std::vector<float*> m_inputs, m_outputs;
  bool m_replacing = true;
  std::atomic<bool> m_on{true};
  std::atomic<HRESULT> m_status{S_OK};
  std::atomic<HRESULT> m_unusable{S_OK};  // why the stream's rate is not one the effect takes
};

// A send's parameters: a channel has one per target it was ever given.
struct SendParams {
  std::atomic<bool> on{false};
  std::atomic<bool> post{true};
  std::atomic<int> level{0};
  std::atomic<float> gain{0.0f};
};

// The parameters of one channel that the streaming thread reads.
struct ChannelState {
  int kind = kCh;
  int index = 0;
  bool rightHand = false;
  std::atomic<int> volume{kUnityLevel};
  std::atomic<float> volumeGain{1.0f};
  std::atomic<int> inputLevel{kUnityLevel};
  std::atomic<float> inputGain{1.0f};
  std::atomic<int> pan{kPanCentre};
  std::atomic<int> balance{kPanCentre};
  std::atomic<bool> active{true};
  std::atomic<bool> directOut{false};
  std::atomic<int> outputPort{-1};
  std::atomic<int> inputPort{-1};
  std::atomic<int> inputMode{1};
  std::atomic<bool> inputOn{false};
  std::atomic<int> inputLevelSwitch{1};
  std::atomic<bool> metering{false};
  std::atomic<float> meter{0.0f};
};

class CMixChannel final : public zep::com::Implements<IMixChannel> {
 public:
  CMixChannel(CMixEngine* engine, int kind, int index, bool rightHand);
  ~CMixChannel() override;

  STDMETHODIMP SetVolume(int value, BOOL me) override;
  STDMETHODIMP GetVolume(int* value) override;
  STDMETHODIMP SetInputLevel(int value, BOOL me) override;
  STDMETHODIMP GetInputLevel(int* value) override;
  STDMETHODIMP SetBalance(int value) override;
  STDMETHODIMP GetBalance(int* value) override;
  STDMETHODIMP SetPan(int value) override;
  STDMETHODIMP GetPan(int* value) override;
  STDMETHODIMP SetActive(BOOL active, BOOL me) override;
  STDMETHODIMP GetActive(BOOL* active) override;
  STDMETHODIMP SetSendOn(IMixChannel* target, BOOL on, BOOL me) override;
  STDMETHODIMP GetSendOn(IMixChannel* target, BOOL* on) override;
  STDMETHODIMP SetSendPost(IMixChannel* target, BOOL post, BOOL me) override;
  STDMETHODIMP GetSendPost(IMixChannel* target, BOOL* post) override;
  STDMETHODIMP SetSendLevel(IMixChannel* target, int level, BOOL me) override;
  STDMETHODIMP GetSendLevel(IMixChannel* target, int* level) override;
  STDMETHODIMP AssignBus(IMixChannel* left, IMixChannel* right, BOOL on, BOOL me) override;
  STDMETHODIMP GetBusAssign(IMixChannel* target, BOOL odd, BOOL* on) override;
  STDMETHODIMP SetDirectOut(BOOL on, BOOL me) override;
  STDMETHODIMP GetDirectOut(BOOL* on) override;
  STDMETHODIMP SetOutputPort(int port, BOOL paired) override;
  STDMETHODIMP GetOutputPort(int* port) override;
  STDMETHODIMP SetInputPort(int port, BOOL paired, int mode) override;
  STDMETHODIMP GetInputPort(int* port, int* mode) override;
  STDMETHODIMP SetInputOn(BOOL on, BOOL me) override;
  STDMETHODIMP GetInputOn(BOOL* on) override;
  STDMETHODIMP SetInputLevelSwitch(int value, BOOL paired) override;
  STDMETHODIMP GetInputLevelSwitch(int* value) override;
  STDMETHODIMP SetMetering(BOOL on, BOOL paired) override;
  STDMETHODIMP GetMeter(float* level) override;
  STDMETHODIMP Pair(IMixChannel* partner, int operation, int count, MixPairRecord* records,
                    MixPairRecord* records2, int* made) override;
  STDMETHODIMP CreateInsert(const MixInsertRequest* request, IMixInsert** insert) override;
  STDMETHODIMP SetInsert(int slot, IMixInsert* insert) override;
  STDMETHODIMP GetInsert(int slot, IMixInsert** insert) override;

 private:
  friend class CMixEngine;
  struct Assignment {
    CMixChannel* left;
    CMixChannel* right;
  };
  // The channels a call reaches: this one and, with `both`, its partner.
  template <class F>
  void ForSides(BOOL both, F&& f);
  // Calls of the model's thread only (the engine's structure lock held).
  std::shared_ptr<SendParams> SendTo(CMixChannel* target, bool create);
  template <class F>
  HRESULT ChangeSend(IMixChannel* target, BOOL me, F&& change);
  template <class F>
  HRESULT ReadSend(IMixChannel* target, F&& read);
  void Forget(CMixChannel* gone);
  int Layout() const;  // interleaved channels of this channel's effects

  CMixEngine* m_engine;
  std::shared_ptr<ChannelState> m_state;
  CMixChannel* m_partner = nullptr;  // not counted: partners leave the engine together
  bool m_paired = false;             // a stereo pair (MASTER and EFF sides are always linked)
  std::vector<std::pair<CMixChannel*, std::shared_ptr<SendParams>>> m_sends;
  std::vector<Assignment> m_assignments;
  std::array<CMixInsert*, 4> m_inserts{};  // counted
};

class CMixEngine : public zep::com::Implements<IMixEngine, IMixEngine2> {
 public:
  CMixEngine();
  ~CMixEngine() override;

  STDMETHODIMP CreateChannel(int kind, MixChannelRequest* request) override;
  STDMETHODIMP SetAudioFormat(const void* format) override;
  STDMETHODIMP ProcessBuffer(const AudioMixRecord* record) override;
  STDMETHODIMP BeginStreaming() override;
  STDMETHODIMP EndStreaming() override;
  STDMETHODIMP ResetMeters() override;
  STDMETHODIMP SetKindMetering(int kind, BOOL on) override;
  STDMETHODIMP SetSink(IUnknown* sink) override;
  STDMETHODIMP CreateSynth(const MixInsertRequest* request, IMixInsert** synth) override;

  // The largest block the graph processes at once; longer buffers are processed in parts.
  static constexpr UINT kBlockFrames = 1024;

  DWORD Rate() const { return m_rate; }
  bool KindMetering(int kind) const { return kind >= 0 && kind < kKindCount && m_kindMetering[kind]; }
  // The structure lock of the model's threads.
  std::recursive_mutex& Structure() { return m_structure; }
  // Builds and publishes the graph of the channels as they are now.
  void Publish();
  void Remove(CMixChannel* channel);
  bool Owns(IMixChannel* channel) const;
  // An instrument plays while any of its outputs is connected; the engine holds it meanwhile.
  void SynthConnected(CMixInsert* synth);

  struct Graph;

 private:
  void Retire(Graph* old);

  std::recursive_mutex m_structure;
  std::vector<CMixChannel*> m_channels;  // not counted; a channel leaves at its destruction
  std::vector<CMixInsert*> m_synths;     // counted
  CMixChannel* m_synthLeft = nullptr;    // the SYNTH channel created last, when it leads a pair
  std::atomic<Graph*> m_graph{nullptr};
  std::atomic<Graph*> m_inUse{nullptr};
  DWORD m_rate = 44100;
  // While the effects and instruments are set up for a new rate, the published graph leaves
  // them out, so the streaming thread never meets one half set up.
  bool m_settingUp = false;
  bool m_kindMetering[kKindCount] = {};
  IUnknown* m_sink = nullptr;
  DWORD m_inputCount = 0;
};

}  // namespace zep::mix
