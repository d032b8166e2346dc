/*
 * Mixes audio in blocks of at most kBlockFrames through channels that feed one another by sends
 * and bus assignments, with DMO and VST effects in four slots and VST instruments as sources.
 * Routing changes are made under the structure lock and end in Publish, which builds a new Graph
 * and swaps it in. Levels, pans and switches are atomics that the running graph reads through
 * shared state. ProcessBuffer takes no structure lock: it announces its graph in m_inUse, and
 * Retire deletes a replaced graph once it is no longer announced there. Plug-in events cross to
 * the streaming thread through lock-free lanes.
 */
#include "plugins/waveblend/engine/Engine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <thread>

#include "main/host/vst/VstPlugin.h"
#include "platform/rt/RealTime.h"
#include "plugins/waveblend/engine/FaderScale.h"

namespace zep::mix {

// ---- The graph ----

struct CMixEngine::Graph {
  // The target is an index into `nodes`. The parameters are a plain pointer, which stays valid
  // because the graph's own `sends` list shares their ownership.
  struct Send {
    int target;
    SendParams* params;
  };
  struct Assign {
    int left;  // node index, -1 none
    int right;
  };
  // One channel as the streaming thread sees it. `partner` is set only while the two sides play
  // together, and `in` points to this node's block in `memory`, where its signal is gathered and
  // then processed in place.
  struct Node {
    ChannelState* state;
    int partner = -1;
    bool me = false;  // a side of MASTER or EFF
    std::vector<Send> sends;
    std::vector<Assign> assigns;
    float* in = nullptr;
  };
  // The order of these values is the order of processing, since Publish sorts the groups by stage.
  enum Stage { kSources, kReturns, kAux, kBuses, kMasterStage };
  // What is processed as one strip: a lone channel, or a pair with its left side in members[0].
  // The effects come from that first member's slots, and an empty slot is null.
  struct Group {
    int stage;
    int order;
    int members[2];
    int count;
    CMixInsert* inserts[4];
  };

  struct SynthRun {
    CMixInsert* synth;
    std::vector<int> nodes;  // per output: the node it plays into, -1 none
  };

  std::vector<Node> nodes;
  std::vector<Group> groups;
  std::vector<SynthRun> synths;
  std::vector<float> memory;
  float* interleaved = nullptr;
  float* masterL = nullptr;
  float* masterR = nullptr;
  int masterGroup = -1;
  DWORD inputCount = 0;
  // What keeps the nodes' parameters and the effects alive while the graph is in use.
  std::vector<std::shared_ptr<ChannelState>> states;
  std::vector<std::shared_ptr<SendParams>> sends;
  std::vector<CMixInsert*> held;

  // Runs on the thread that retires the graph, not on the streaming one. If this was the last
  // reference to an effect, the plug-in is taken down there.
  ~Graph() {
    for (CMixInsert* i : held) i->Release();
  }
};

namespace {

// Pan: 0 left, 63 centre (both sides whole, as a mono channel plays on both outputs), 126
// right; the side a strip pans away from falls linearly to silence.
struct PanLaw {
  float left[127];
  float right[127];
  PanLaw() {
    for (int p = 0; p <= kPanRight; ++p) {
      left[p] = p <= kPanCentre ? 1.0f : static_cast<float>(kPanRight - p) / kPanCentre;
      right[p] = p >= kPanCentre ? 1.0f : static_cast<float>(p) / kPanCentre;
    }
  }
};
const PanLaw& Pans() {
  static const PanLaw law;
  return law;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// CH and SYNTH strips, and whatever kind has no case of its own, run first as sources.
int StageOf(int kind) {
  switch (kind) {
    case kEff: return CMixEngine::Graph::kReturns;
    case kAux: return CMixEngine::Graph::kAux;
    case kBus: return CMixEngine::Graph::kBuses;
    case kMaster: return CMixEngine::Graph::kMasterStage;
    default: return CMixEngine::Graph::kSources;
  }
}

bool IsMe(int kind) { return kind == kEff || kind == kMaster; }

void Add(float* to, const float* from, float gain, UINT n) {
  if (gain == 0.0f) return;
  for (UINT i = 0; i < n; ++i) to[i] += from[i] * gain;
}

float Peak(const float* s, UINT n) {
  float m = 0.0f;
  for (UINT i = 0; i < n; ++i) m = std::max(m, std::fabs(s[i]));
  return m;
}

// Keeps the highest peak since the meter was last read. When another thread changes the meter in
// between, the failed exchange reloads `seen` and the comparison is made again, so a higher value
// is not overwritten by a lower one.
void RaiseMeter(std::atomic<float>& meter, float level) {
  float seen = meter.load(std::memory_order_relaxed);
  while (level > seen && !meter.compare_exchange_weak(seen, level, std::memory_order_relaxed)) {
  }
}

// Into a node that receives a send or an assignment: both sides of a MASTER or EFF target
// named by its left side, one side of a pair with that side's pan gain, a mono node whole.
void Deliver(CMixEngine::Graph& g, int target, const float* s, float gain, float gl, float gr, UINT n) {
  CMixEngine::Graph::Node& t = g.nodes[target];
  // Naming the left side of MASTER or EFF feeds both sides: at pan 0 the left gets the whole
  // signal and the right nothing. Naming the right side falls through to the next branch and feeds
  // that side alone.
  if (t.partner >= 0 && t.me && !t.state->rightHand) {
    Add(t.in, s, gain * gl, n);
    Add(g.nodes[t.partner].in, s, gain * gr, n);
  } else if (t.partner >= 0) {
    Add(t.in, s, gain * (t.state->rightHand ? gr : gl), n);
  } else {
    Add(t.in, s, gain, n);
  }
}

// Adds to the port, so several strips can share one. A port of -1, a port beyond the count and a
// missing buffer are passed over silently.
void ToPort(float** outputs, INT count, int port, const float* s, UINT n) {
  if (outputs && port >= 0 && port < count && outputs[port]) Add(outputs[port], s, 1.0f, n);
}

}  // namespace

// ---- Insert effects ----

HRESULT CMixInsert::Create(REFCLSID clsid, int channels, DWORD rate, CMixInsert** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  auto* fx = new CMixInsert;
  // The creator's reference. On success it passes to the caller; on failure the Release below
  // destroys the object together with whichever of its interfaces had already been obtained.
  fx->AddRef();
  fx->m_clsid = clsid;
  fx->m_channels = channels;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IMediaObject,
                                reinterpret_cast<void**>(&fx->m_object));
  if (SUCCEEDED(hr) && !fx->m_object) hr = E_FAIL;
  // The streaming thread processes in place only: an effect that needs buffers of its own
  // cannot run inside the mix.
  if (SUCCEEDED(hr)) hr = fx->m_object->QueryInterface(IID_IMediaObjectInPlace, reinterpret_cast<void**>(&fx->m_inPlace));
  if (SUCCEEDED(hr)) hr = fx->SetTypes(rate);
  if (FAILED(hr)) {
    fx->Release();
    return hr;
  }
  *out = fx;
  return S_OK;
}

HRESULT CMixInsert::CreateVst(const char* path, int channels, DWORD rate, CMixInsert** out, int32_t id) {
  if (!out || !path) return E_POINTER;
  *out = nullptr;
  auto* fx = new CMixInsert;
  fx->AddRef();
  fx->m_channels = channels;
  fx->m_path = path;
  fx->m_id = id;
  fx->m_vst = std::make_unique<CVstEffect>();
  // The room is made here so that queueing and delivering events need no allocation later.
  fx->MakeEventRoom();
  HRESULT hr = fx->m_vst->Create(path, rate, static_cast<int32_t>(CMixEngine::kBlockFrames), id);
  CVstPlugin* plugin = nullptr;
  if (SUCCEEDED(hr)) hr = fx->m_vst->GetPlugin(&plugin);
  if (SUCCEEDED(hr) && plugin && fx->m_vst->GetModule()) {
    // The plug-in object answers what the model's host does not take.
    fx->m_vstOwner = plugin;
    // From here on the plug-in's host calls arrive at HostCallback of this insert, which passes
    // them to the model's host if one is set and otherwise to the plug-in object. The destructor
    // hands the ownership back.
    fx->m_vst->GetModule()->SetOwner(fx);
  }
  if (SUCCEEDED(hr)) hr = fx->Prepare(channels, rate);
  if (FAILED(hr)) {
    fx->Release();
    return hr;
  }
  fx->m_rate = rate;
  *out = fx;
  return S_OK;
}

// Goes as CreateVst does up to the set-up. PrepareSynth then takes the plug-in's own pin counts
// and not a strip's layout.
HRESULT CMixInsert::CreateSynth(const char* path, DWORD rate, CMixInsert** out, int32_t id) {
  if (!out || !path) return E_POINTER;
  *out = nullptr;
  auto* fx = new CMixInsert;
  fx->AddRef();
  fx->m_path = path;
  fx->m_id = id;
  fx->m_vst = std::make_unique<CVstEffect>();
  fx->MakeEventRoom();
  HRESULT hr = fx->m_vst->Create(path, rate, static_cast<int32_t>(CMixEngine::kBlockFrames), id);
  CVstPlugin* plugin = nullptr;
  if (SUCCEEDED(hr)) hr = fx->m_vst->GetPlugin(&plugin);
  if (SUCCEEDED(hr) && plugin && fx->m_vst->GetModule()) {
    fx->m_vstOwner = plugin;
    fx->m_vst->GetModule()->SetOwner(fx);
  }
  if (SUCCEEDED(hr)) hr = fx->PrepareSynth(rate);
  if (FAILED(hr)) {
    fx->Release();
    return hr;
  }
  *out = fx;
  return S_OK;
}

// Also runs again at a rate change. By then SetAudioFormat has taken the instrument out of the
// graph, so its buffers can be replaced without the streaming thread reading them.
HRESULT CMixInsert::PrepareSynth(DWORD rate) {
  CVstModule* module = m_vst->GetModule();
  CVstPlugin* plugin = nullptr;
  zep::vst::AEffect* effect = nullptr;
  if (!module || FAILED(m_vst->GetPlugin(&plugin)) || FAILED(module->GetEffect(&effect)) || !effect) return E_FAIL;
  // An instrument without outputs has nothing to play into a strip.
  if (effect->numOutputs <= 0 || effect->numInputs < 0) return E_FAIL;
  const auto block = static_cast<size_t>(CMixEngine::kBlockFrames);
  const auto outs = static_cast<size_t>(effect->numOutputs), ins = static_cast<size_t>(effect->numInputs);
  // One block of samples per output and one more of silence. With two outputs, output 0 starts at
  // sample 0, output 1 at kBlockFrames and the silence at 2 x kBlockFrames.
  m_synthMemory.assign((outs + 1) * block, 0.0f);  // the outputs, then the silent input every input pin reads
  m_outputs.resize(outs);
  for (size_t o = 0; o < outs; ++o) m_outputs[o] = m_synthMemory.data() + o * block;
  // Plug-ins read the first input pointer even without inputs.
  m_inputs.assign(std::max<size_t>(ins, 1), m_synthMemory.data() + outs * block);
  // Set up again for another rate, the instrument keeps the channels its outputs play into.
  m_connected.resize(outs, nullptr);
  m_replacing = (effect->flags & zep::vst::effFlagsCanReplacing) && effect->processReplacing;
  // Switched off only when on: some plug-ins refuse being stopped before they ever ran.
  if (module->IsMainsOn()) plugin->SetMains(FALSE);
  module->SetSampleRate(rate);
  module->SetBlockSize(static_cast<int32_t>(block));
  module->ConnectPins(TRUE, effect->numInputs);
  module->ConnectPins(FALSE, effect->numOutputs);
  plugin->SetMains(TRUE);
  m_rate = rate;
  // A strip's layout is 1 or 2 channels, so with 0 SetInsert's comparison turns an instrument away
  // from the effect slots.
  m_channels = 0;
  return S_OK;
}

// Leaves a whole block in m_outputs, as the mix adds those buffers to the SYNTH strips whether the
// instrument is on or off. While it is off, events stay queued in the lanes until it plays again.
void CMixInsert::Render(UINT frames) {
  if (!m_on.load(std::memory_order_relaxed) || !m_vst || !m_vst->GetModule()) {
    for (float* o : m_outputs) std::fill(o, o + frames, 0.0f);
    return;
  }
  DeliverEvents();
  CVstModule* module = m_vst->GetModule();
  if (m_replacing) {
    module->ProcessReplacing(m_inputs.data(), m_outputs.data(), static_cast<int32_t>(frames));
  } else {
    // The older `process` call of VST adds to the output buffers, unlike `processReplacing`, so
    // the last block's samples have to be cleared first.
    for (float* o : m_outputs) std::fill(o, o + frames, 0.0f);
    module->Process(m_inputs.data(), m_outputs.data(), static_cast<int32_t>(frames));
  }
}

HRESULT CMixInsert::GetOutputCount(int* count) {
  if (!count) return E_POINTER;
  *count = OutputCount();
  return S_OK;
}

// A null channel disconnects the output. The channel is checked against the engine's list before
// it is cast and kept. It is kept without a reference, and Forget clears it when the channel goes.
HRESULT CMixInsert::ConnectOutput(int output, IMixChannel* channel) {
  if (!m_synthEngine) return E_NOTIMPL;
  std::lock_guard<std::recursive_mutex> g(m_synthEngine->Structure());
  if (output < 0 || output >= OutputCount()) return E_INVALIDARG;
  if (channel && !m_synthEngine->Owns(channel)) return E_INVALIDARG;
  m_connected[static_cast<size_t>(output)] = static_cast<CMixChannel*>(channel);
  m_synthEngine->SynthConnected(this);
  return S_OK;
}

void CMixInsert::Forget(CMixChannel* gone) {
  for (CMixChannel*& c : m_connected)
    if (c == gone) c = nullptr;
}

HRESULT CMixInsert::Prepare(int channels, DWORD rate) {
  // Tries the strip's own layout first, then stereo for a mono strip. `hr` takes the result of the
  // second attempt, so a plug-in that only does stereo still counts as prepared. The flag is reset
  // on each call because another rate may be accepted in another layout.
  const auto block = static_cast<int32_t>(CMixEngine::kBlockFrames);
  HRESULT hr = m_vst->Prepare(channels, rate, block);
  // A stereo plug-in on a mono channel plays the channel on both sides and gives back their mean.
  m_monoOnStereo = false;
  if (FAILED(hr) && channels == 1 && SUCCEEDED(hr = m_vst->Prepare(2, rate, block))) {
    m_monoOnStereo = true;
    m_second.assign(CMixEngine::kBlockFrames, 0.0f);
  }
  return hr;
}

// Makes a fresh effect from the same class or module path and id. Its settings are not copied
// here.
HRESULT CMixInsert::Recreate(int channels, DWORD rate, CMixInsert** out) const {
  return m_vst ? CreateVst(m_path.c_str(), channels, rate, out, m_id) : Create(m_clsid, channels, rate, out);
}

CMixInsert::~CMixInsert() {
  // The callbacks go back to the plug-in object before the plug-in is closed, so a host call made
  // while it closes does not arrive at this insert as it is being destroyed.
  if (m_vst && m_vst->GetModule()) m_vst->GetModule()->SetOwner(m_vstOwner);
  m_vst.reset();
  if (m_synthEngine) m_synthEngine->Release();
  if (IMixVstHost* h = m_host.exchange(nullptr)) h->Release();
  if (m_inPlace) m_inPlace->Release();
  if (m_object) m_object->Release();
}

// The private id returns the object itself, which lets SetInsert tell an insert of this class from
// some other implementation of the interface. The plug-in and instrument interfaces are denied to
// effects that cannot serve them.
void* CMixInsert::FindInterface(REFIID riid) {
  if (riid == IID_CMixInsertSelf) return this;
  // Only a VST effect answers the plug-in interface.
  if (riid == IID_IMixVstPlugin && !m_vst) return nullptr;
  if (riid == IID_IMixSynth && !m_synthEngine) return nullptr;
  return Implements::FindInterface(riid);
}

HRESULT CMixInsert::HostCallback(int32_t opcode, int32_t index, intptr_t value, void* ptr, float floatValue, intptr_t* out) {
  if (IMixVstHost* h = m_host.load()) {
    *out = h->HostRequest(opcode, index, value, ptr, floatValue);
    return S_OK;
  }
  return m_vstOwner ? m_vstOwner->HostCallback(opcode, index, value, ptr, floatValue, out) : E_NOTIMPL;
}

HRESULT CMixInsert::SetHost(IMixVstHost* host) {
  // The new host is referenced before the old one is released, so setting the same host again
  // cannot drop its last reference. Null removes the host.
  if (host) host->AddRef();
  if (IMixVstHost* old = m_host.exchange(host)) old->Release();
  return S_OK;
}

void CMixInsert::MakeEventRoom() {
  for (Lane& lane : m_lanes) {
    lane.ring.resize(kRingEvents);
    lane.dumps.resize(kDumpBytes);
  }
  m_notesOff.resize(kMaxEvents);
  // Sized in pointer-wide words: those of the record's header, then one pointer for each of
  // kMaxEvents events. Using intptr_t also gives the record the alignment its pointers need.
  m_deliveredList.resize(offsetof(zep::vst::VstEvents, events) / sizeof(intptr_t) + kMaxEvents);
}

namespace {

// A note-off: 8n, or 9n with velocity 0.
bool IsNoteOff(const zep::vst::VstEvent* event) {
  if (event->type != zep::vst::kVstMidiType) return false;
  const auto* midi = reinterpret_cast<const zep::vst::VstMidiEvent*>(event);
  // For 0x93 60 0 the masked status is 0x90 and the velocity is 0, so it ends a note just as 0x83
  // 60 does.
  const int status = static_cast<unsigned char>(midi->midiData[0]) & 0xF0;
  return status == 0x80 || (status == 0x90 && midi->midiData[2] == 0);
}

}  // namespace

// A free lane; on a real-time thread null when every lane has a hand-over under way (any other
// thread waits for one).
CMixInsert::Lane* CMixInsert::TakeLane() {
  const bool realTime = zep::rt::InRealTime();
  // Real-time senders start looking at lane 0 and others at lane 1, so the other threads take lane
  // 0 last and leave it free for a real-time sender as long as they can.
  const int first = realTime ? 0 : 1;
  for (;;) {
    for (int i = 0; i < kLanes; ++i) {
      Lane& lane = m_lanes[static_cast<size_t>((first + i) % kLanes)];
      // The flag gives the lane to one sender at a time. Acquire pairs with the release that
      // clears it in QueueEvents, so the previous sender's tail and dump position are visible
      // here.
      if (!lane.handing.test_and_set(std::memory_order_acquire)) return &lane;
    }
    if (realTime) return nullptr;
    std::this_thread::yield();
  }
}

// Runs on the sender's thread and copies the events, so the caller's list may go after the call.
// Midi and sysex events without room are counted as refused; null entries and other types are
// skipped without being counted.
void CMixInsert::QueueEvents(const zep::vst::VstEvents* events) {
  Lane* lane = TakeLane();
  if (!lane) {
    m_refusedEvents.fetch_add(std::max(events->numEvents, 0));
    return;
  }
  // Drawn with the lane taken: a lane's events are in the order of their numbers, and a sender's
  // next hand-over draws a larger one.
  const uint64_t number = m_handOvers.fetch_add(1, std::memory_order_acq_rel);
  // Acquire pairs with the release in DeliverEvents: slots before this head are finished with and
  // may be overwritten. The tail can be read relaxed, because the sender that holds the lane is
  // its sole writer.
  const uint64_t head = lane->head.load(std::memory_order_acquire);
  uint64_t tail = lane->tail.load(std::memory_order_relaxed);
  // The list runs past the record's declared two entries.
  zep::vst::VstEvent* const* list = events->events;
  int refused = 0;
  for (int32_t i = 0; i < events->numEvents; ++i) {
    const zep::vst::VstEvent* event = list[i];
    if (!event || (event->type != zep::vst::kVstSysExType && event->type != zep::vst::kVstMidiType)) continue;
    // Once a note-off is waiting, the lane takes no further events until the kept ones are given.
    // Otherwise a later note-on for the same key could enter the ring and be ended by the older
    // note-off.
    if (!lane->offsWaiting.load(std::memory_order_acquire) && HandOver(*lane, event, number, head, &tail)) continue;
    ++refused;
    // Notes can be lost for want of room, but a lost note-off would leave a note sounding, so its
    // key is remembered. It is counted among the refused events all the same.
    if (IsNoteOff(event)) KeepNoteOff(*lane, event, number, tail);
  }
  // The streaming thread sees the new events at once through this store. The lane is freed after
  // it, so the next sender starts from the new tail.
  lane->tail.store(tail, std::memory_order_release);
  lane->handing.clear(std::memory_order_release);
  if (refused) m_refusedEvents.fetch_add(refused);
}

// One event into the lane's ring at tail; false when it finds no room. A dump without its bytes
// is passed over.
bool CMixInsert::HandOver(Lane& lane, const zep::vst::VstEvent* event, uint64_t number, uint64_t head, uint64_t* tail) {
  using namespace zep::vst;
  // Head and tail are running counts that are not wrapped; their difference is the number of slots
  // in use, and only the index into the ring is taken modulo its size.
  if (*tail - head >= kRingEvents) return false;
  HandedEvent& slot = lane.ring[*tail % kRingEvents];
  if (event->type == kVstSysExType) {
    const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
    if (sysex->dumpBytes < 0 || (sysex->dumpBytes > 0 && !sysex->sysexDump)) return true;
    const auto bytes = static_cast<uint64_t>(sysex->dumpBytes);
    uint64_t at = lane.dumpTail;
    // With room for 100 bytes and the position at 90, a dump of 20 would end at 110. The position
    // moves on to 100, which is offset 0, and the ten bytes at the end stay unused.
    if (at % kDumpBytes + bytes > kDumpBytes) at += kDumpBytes - at % kDumpBytes;  // a dump is never split
    // The bytes the streaming thread may still read start where the oldest event's room does.
    const uint64_t inUse = head == *tail ? at : lane.ring[head % kRingEvents].dumpStart;
    // Positions only grow, so the difference is the span still in use plus this dump. In an empty
    // ring the span is zero, and a dump is then refused only if it is larger than the whole room.
    if (at + bytes - inUse > kDumpBytes) return false;
    char* copy = lane.dumps.data() + at % kDumpBytes;
    if (bytes) std::memcpy(copy, sysex->sysexDump, bytes);
    slot.event = *sysex;
    slot.event.sysexDump = copy;
    // The position before the skip to the start of the room, not the dump's own place, so the
    // skipped bytes are freed along with this event.
    slot.dumpStart = lane.dumpTail;
    lane.dumpTail = at + bytes;
  } else {
    // The slot has the form of a sysex event and may hold an old one. It is cleared before the
    // MIDI event is copied over it, so no old dump pointer stays behind.
    std::memset(&slot.event, 0, sizeof slot.event);
    std::memcpy(&slot.event, event, sizeof(VstMidiEvent));
    slot.dumpStart = lane.dumpTail;
  }
  slot.number = number;
  ++*tail;
  return true;
}

// A note-off without room: its key is kept, to be given after the lane's events up to `tail`.
void CMixInsert::KeepNoteOff(Lane& lane, const zep::vst::VstEvent* event, uint64_t number, uint64_t tail) {
  const auto* midi = reinterpret_cast<const zep::vst::VstMidiEvent*>(event);
  // Channel and note make one number from 0 to 2047: note 60 on channel index 2 is 2 x 128 + 60 =
  // 316, held as bit 60 of word 4.
  const int key = (static_cast<unsigned char>(midi->midiData[0]) & 0x0F) * 128 + (midi->midiData[1] & 0x7F);
  // The first kept note-off fixes the place in the lane and the hand-over number for the whole
  // set. Later ones join that set, and the same key kept twice is one bit and so one note-off.
  if (!lane.offsWaiting.load(std::memory_order_acquire)) {
    lane.offsAfter = tail;
    lane.offsNumber = number;
  }
  lane.offs[static_cast<size_t>(key / 64)].fetch_or(uint64_t{1} << (key % 64));
  lane.offsWaiting.store(true);
}

// Streaming thread: up to `room` of the lane's kept note-offs into the batch; the lane takes
// events again once all are given.
int CMixInsert::GiveNoteOffs(Lane& lane, zep::vst::VstEvent** pointers, int room) {
  // Turns bits back into messages: word 4, bit 60 is key 316, which gives status 0x80 | 2 and note
  // 316 % 128 = 60. The velocity stays 0 and the event falls on frame 0 of the block.
  int given = 0;
  for (size_t w = 0; w < lane.offs.size(); ++w) {
    uint64_t bits = lane.offs[w].load(std::memory_order_acquire);
    for (; bits && given < room; bits &= bits - 1) {
      const int bit = std::countr_zero(bits);
      // Clears this one bit in place. Storing the whole word back would wipe out keys a sender has
      // added since it was loaded.
      lane.offs[w].fetch_and(~(uint64_t{1} << bit));
      const int key = static_cast<int>(w) * 64 + bit;
      zep::vst::VstMidiEvent& off = m_notesOff[static_cast<size_t>(m_notesOffGiven++)];
      off = {};
      off.type = zep::vst::kVstMidiType;
      off.byteSize = sizeof off;
      off.midiData[0] = static_cast<char>(0x80 | (key / 128));
      off.midiData[1] = static_cast<char>(key % 128);
      pointers[given++] = reinterpret_cast<zep::vst::VstEvent*>(&off);
    }
    // The batch is full with keys left over. The lane goes on waiting, and the next delivery gives
    // the rest.
    if (bits) return given;
  }
  // A key kept meanwhile keeps the lane waiting.
  lane.offsWaiting.store(false);
  for (const auto& word : lane.offs)
    if (word.load()) {
      lane.offsWaiting.store(true);
      break;
    }
  return given;
}

// Runs on the streaming thread just before the plug-in processes a block. It gathers the lanes
// into one list of at most kMaxEvents pointers and passes it on in a single call; what does not
// fit stays in the lanes for the next block.
void CMixInsert::DeliverEvents() {
  using namespace zep::vst;
  // Hand-overs that drew their number after this point wait for the next block: one that drew
  // an earlier number from a sender found that sender's earlier ones all in their lanes.
  const uint64_t numbers = m_handOvers.load(std::memory_order_acquire);
  std::array<uint64_t, kLanes> at{}, end{};
  std::array<bool, kLanes> waiting{};
  for (size_t l = 0; l < m_lanes.size(); ++l) {
    Lane& lane = m_lanes[l];
    // The plug-in has finished with the batch it was given at the last delivery.
    lane.head.store(lane.deliveredEnd, std::memory_order_release);
    at[l] = lane.deliveredEnd;
    end[l] = lane.tail.load(std::memory_order_acquire);
    waiting[l] = lane.offsWaiting.load(std::memory_order_acquire);
  }
  auto* record = reinterpret_cast<VstEvents*>(m_deliveredList.data());
  auto** pointers = reinterpret_cast<VstEvent**>(reinterpret_cast<char*>(record) + offsetof(VstEvents, events));
  int count = 0;
  m_notesOffGiven = 0;
  // The lanes' events merged in the order of their hand-overs.
  while (count < kMaxEvents) {
    // Picks the lane whose next event has the lowest number below the limit drawn above. With 4
    // and 7 in one lane and 5 in another the order is 4, 5, 7. Events of one hand-over share a
    // number and keep their order, being in one lane.
    size_t best = m_lanes.size();
    uint64_t bestNumber = numbers;
    bool bestOffs = false;
    for (size_t l = 0; l < m_lanes.size(); ++l) {
      const Lane& lane = m_lanes[l];
      // The lane's events up to the refused note-offs have been taken, so the kept set is next. It
      // competes with the other lanes under the number of its first note-off.
      if (waiting[l] && at[l] == lane.offsAfter) {
        if (lane.offsNumber < bestNumber) best = l, bestNumber = lane.offsNumber, bestOffs = true;
        continue;
      }
      // While note-offs wait, events queued behind them must not overtake them, so the lane is
      // read only as far as their place.
      const uint64_t limit = waiting[l] ? std::min(end[l], lane.offsAfter) : end[l];
      if (at[l] < limit && lane.ring[at[l] % kRingEvents].number < bestNumber)
        best = l, bestNumber = lane.ring[at[l] % kRingEvents].number, bestOffs = false;
    }
    if (best == m_lanes.size()) break;
    if (bestOffs) {
      count += GiveNoteOffs(m_lanes[best], pointers + count, kMaxEvents - count);
      waiting[best] = false;  // the lane's later events, if any, after these
      continue;
    }
    // A pointer into the ring, not a copy. The slot stays untouched because the head does not move
    // past it until the next delivery.
    pointers[count++] = reinterpret_cast<VstEvent*>(&m_lanes[best].ring[at[best]++ % kRingEvents].event);
  }
  for (size_t l = 0; l < m_lanes.size(); ++l) m_lanes[l].deliveredEnd = at[l];
  if (count == 0) return;
  record->numEvents = count;
  intptr_t out = 0;
  // The list and the events it points to stay in place until the next delivery, so the plug-in can
  // still read them while it processes this block.
  m_vst->GetModule()->Dispatch(effProcessEvents, 0, 0, record, 0.0f, &out);
}

// Opcodes other than events go straight to the plug-in on the caller's thread. For events the 1
// says that the list was handed to the queue, not that the plug-in has it yet or that each event
// found room.
intptr_t CMixInsert::Dispatch(int opcode, int index, intptr_t value, void* ptr, float opt) {
  intptr_t out = 0;
  // Events reach the plug-in on the streaming thread, before the block they belong to.
  if (opcode == zep::vst::effProcessEvents) {
    if (!m_vst || !ptr) return 0;
    QueueEvents(static_cast<const zep::vst::VstEvents*>(ptr));
    return 1;
  }
  if (m_vst && m_vst->GetModule()) m_vst->GetModule()->Dispatch(opcode, index, value, ptr, opt, &out);
  return out;
}

float CMixInsert::GetParameter(int index) {
  float v = 0.0f;
  if (m_vst && m_vst->GetModule()) m_vst->GetModule()->GetParameter(index, &v);
  return v;
}

HRESULT CMixInsert::SetParameter(int index, float value) {
  return m_vst && m_vst->GetModule() ? m_vst->GetModule()->SetParameter(index, value) : E_NOTIMPL;
}

int CMixInsert::GetParameterCount() {
  zep::vst::AEffect* effect = nullptr;
  return m_vst && m_vst->GetModule() && SUCCEEDED(m_vst->GetModule()->GetEffect(&effect)) && effect ? effect->numParams
                                                                                                     : 0;
}

HRESULT CMixInsert::GetEffect(zep::vst::AEffect** effect) {
  if (!effect) return E_POINTER;
  *effect = nullptr;
  if (!m_vst || !m_vst->GetModule()) return E_FAIL;
  return SUCCEEDED(m_vst->GetModule()->GetEffect(effect)) && *effect ? S_OK : E_FAIL;
}

int CMixInsert::GetFlags() {
  zep::vst::AEffect* effect = nullptr;
  return m_vst && m_vst->GetModule() && SUCCEEDED(m_vst->GetModule()->GetEffect(&effect)) && effect ? effect->flags : 0;
}

HRESULT CMixInsert::SetTypes(DWORD rate) {
  WAVEFORMATEX wave{};
  wave.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
  wave.nChannels = static_cast<WORD>(m_channels);
  wave.nSamplesPerSec = rate;
  wave.wBitsPerSample = 32;
  // A stereo frame is 2 x 4 = 8 bytes, which at 48000 frames a second makes 384000 bytes a second.
  wave.nBlockAlign = static_cast<WORD>(4 * m_channels);
  wave.nAvgBytesPerSec = rate * wave.nBlockAlign;
  DMO_MEDIA_TYPE type{};
  type.majortype = MEDIATYPE_Audio;
  type.subtype = MEDIASUBTYPE_PCM;
  type.formattype = FORMAT_WaveFormatEx;
  type.cbFormat = sizeof(WAVEFORMATEX);
  type.pbFormat = reinterpret_cast<BYTE*>(&wave);
  // The old types are cleared first, because this also runs on an effect already set up for
  // another rate. The results are ignored: a new effect has nothing to clear.
  m_object->SetInputType(0, nullptr, DMO_SET_TYPEF_CLEAR);
  m_object->SetOutputType(0, nullptr, DMO_SET_TYPEF_CLEAR);
  HRESULT hr = m_object->SetInputType(0, &type, 0);
  if (SUCCEEDED(hr)) hr = m_object->SetOutputType(0, &type, 0);
  if (SUCCEEDED(hr)) hr = m_object->AllocateStreamingResources();
  if (SUCCEEDED(hr)) m_rate = rate;
  return hr;
}

HRESULT CMixInsert::SetRate(DWORD rate) {
  // After a rate it could not take, the old rate is set up again.
  if (IsSetUpFor(rate)) return S_OK;
  HRESULT hr;
  if (!m_vst) hr = SetTypes(rate);
  else if (IsSynth()) hr = PrepareSynth(rate);
  else if (SUCCEEDED(hr = Prepare(m_channels, rate))) m_rate = rate;
  // An effect that cannot take the stream's rate stays off until a rate it takes comes back.
  m_unusable = FAILED(hr) ? hr : S_OK;
  if (FAILED(hr)) m_on = false;
  return hr;
}

// Keeps the first processing failure. The exchange succeeds only while the status is still S_OK,
// so later failures do not hide the one that came first.
void CMixInsert::Fail(HRESULT hr) {
  HRESULT none = S_OK;
  m_status.compare_exchange_strong(none, hr);
}

void CMixInsert::Process(float* interleaved, UINT frames) {
  if (!m_on.load(std::memory_order_relaxed) || !m_inPlace) return;
  const zep::rt::RealTimeScope realTime;
  // The size is in bytes: 100 stereo frames are 100 x 4 x 2 = 800.
  const HRESULT hr = m_inPlace->Process(frames * 4 * static_cast<ULONG>(m_channels), reinterpret_cast<BYTE*>(interleaved), 0, 0);
  if (FAILED(hr)) Fail(hr);
}

// Works in place on the strip's own buffers. An effect that is off leaves the signal as it is and
// its events in the lanes.
void CMixInsert::ProcessPlanar(float** channels, UINT frames) {
  if (!m_on.load(std::memory_order_relaxed) || !m_vst) return;
  if (m_vst->GetModule()) DeliverEvents();
  int32_t done = 0;
  if (m_monoOnStereo) {
    // The plug-in overwrites both buffers, so the right side needs a copy of the mono signal. If
    // it gives back 0.4 on the left and 0.8 on the right, the strip goes on with 0.6.
    std::copy(channels[0], channels[0] + frames, m_second.data());
    float* both[2] = {channels[0], m_second.data()};
    const HRESULT hr = m_vst->Process(both, static_cast<int32_t>(frames), &done);
    if (FAILED(hr)) Fail(hr);
    for (UINT i = 0; i < frames; ++i) channels[0][i] = 0.5f * (channels[0][i] + m_second[i]);
    return;
  }
  const HRESULT hr = m_vst->Process(channels, static_cast<int32_t>(frames), &done);
  if (FAILED(hr)) Fail(hr);
}

HRESULT CMixInsert::GetClassId(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = m_clsid;
  return S_OK;
}

// A VST effect has its interfaces on this object, while a DMO effect is asked itself, so a caller
// gets the effect's own parameter interfaces.
HRESULT CMixInsert::GetEffect(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (m_vst) return QueryInterface(riid, ppv);
  return m_object->QueryInterface(riid, ppv);
}

HRESULT CMixInsert::SetEnable(BOOL on) {
  if (const HRESULT unusable = m_unusable.load(); on && FAILED(unusable)) return unusable;
  m_on = on != 0;
  return S_OK;
}

HRESULT CMixInsert::GetEnable(BOOL* on) {
  if (!on) return E_POINTER;
  *on = m_on.load();
  return S_OK;
}

HRESULT CMixInsert::GetStatus(HRESULT* status) {
  if (!status) return E_POINTER;
  const HRESULT unusable = m_unusable.load();
  *status = FAILED(unusable) ? unusable : m_status.load();
  return S_OK;
}

HRESULT CMixInsert::GetDelay(int* frames) {
  if (!frames) return E_POINTER;
  if (m_vst) {
    *frames = std::max(0, static_cast<int>(m_vst->GetLatency()));
    return S_OK;
  }
  REFERENCE_TIME latency = 0;  // 100 ns units
  // The product is formed in 64 bits before the division: 10 ms are 100000 units, and 100000 x
  // 48000 / 10000000 gives 480 frames. A failed or negative latency counts as none.
  if (FAILED(m_inPlace->GetLatency(&latency)) || latency < 0) latency = 0;
  *frames = static_cast<int>(latency * m_rate / 10000000);
  return S_OK;
}

HRESULT CMixInsert::GetKind(int* kind) {
  if (!kind) return E_POINTER;
  *kind = m_vst ? 1 : 0;
  return S_OK;
}

// ---- Channels ----

CMixChannel::CMixChannel(CMixEngine* engine, int kind, int index, bool rightHand)
    : m_engine(engine), m_state(std::make_shared<ChannelState>()) {
  // A channel keeps its engine alive, so m_engine can be used without a check until the
  // destructor's last line.
  m_engine->AddRef();
  m_state->kind = kind;
  m_state->index = index;
  m_state->rightHand = rightHand;
  m_state->metering = engine->KindMetering(kind);
}

CMixChannel::~CMixChannel() {
  // Comes first: Remove publishes a graph without this channel and waits for the old one to be
  // left. After that the effects can be released, and the engine last, since this may be its final
  // reference.
  m_engine->Remove(this);
  for (CMixInsert*& i : m_inserts)
    if (i) {
      i->Release();
      i = nullptr;
    }
  m_engine->Release();
}

template <class F>
void CMixChannel::ForSides(BOOL both, F&& f) {
  // Runs the change on this side and, when asked, on the partner too. Without a partner the
  // request for both sides is no error and changes this side alone.
  f(*m_state);
  if (both && m_partner) f(*m_partner->m_state);
}

// The number of channels an effect for this strip must be made for. MASTER and EFF stay at 2 even
// when not marked as paired, since their hidden right side plays with them regardless.
int CMixChannel::Layout() const { return m_partner && (m_paired || IsMe(m_state->kind)) ? 2 : 1; }

HRESULT CMixChannel::SetVolume(int value, BOOL me) {
  value = Clamp(value, 0, 127);
  ForSides(me, [&](ChannelState& s) {
    s.volume = value;
    // The gain is worked out here and stored beside the fader value, so the streaming thread reads
    // a ready factor and does no conversion of its own.
    s.volumeGain = FaderGain(value);
  });
  return S_OK;
}

HRESULT CMixChannel::GetVolume(int* value) {
  if (!value) return E_POINTER;
  *value = m_state->volume;
  return S_OK;
}

HRESULT CMixChannel::SetInputLevel(int value, BOOL me) {
  value = Clamp(value, 0, 127);
  ForSides(me, [&](ChannelState& s) {
    s.inputLevel = value;
    s.inputGain = FaderGain(value);
  });
  return S_OK;
}

HRESULT CMixChannel::GetInputLevel(int* value) {
  if (!value) return E_POINTER;
  *value = m_state->inputLevel;
  return S_OK;
}

HRESULT CMixChannel::SetBalance(int value) {
  m_state->balance = Clamp(value, 0, kPanRight);
  return S_OK;
}

HRESULT CMixChannel::GetBalance(int* value) {
  if (!value) return E_POINTER;
  *value = m_state->balance;
  return S_OK;
}

HRESULT CMixChannel::SetPan(int value) {
  // The clamp is what keeps the pan within the 127 entries of the pan tables, which ProcessBuffer
  // indexes without a check.
  m_state->pan = Clamp(value, 0, kPanRight);
  return S_OK;
}

HRESULT CMixChannel::GetPan(int* value) {
  if (!value) return E_POINTER;
  *value = m_state->pan;
  return S_OK;
}

HRESULT CMixChannel::SetActive(BOOL active, BOOL me) {
  ForSides(me, [&](ChannelState& s) { s.active = active != 0; });
  return S_OK;
}

HRESULT CMixChannel::GetActive(BOOL* active) {
  if (!active) return E_POINTER;
  *active = m_state->active;
  return S_OK;
}

// The parameters are shared with the published graph, so setting a known send reaches the mix
// without a new graph. With `create` false a missing send gives null.
std::shared_ptr<SendParams> CMixChannel::SendTo(CMixChannel* target, bool create) {
  for (auto& [t, p] : m_sends)
    if (t == target) return p;
  if (!create) return nullptr;
  auto p = std::make_shared<SendParams>();
  m_sends.emplace_back(target, p);
  return p;
}

// Applies a change to this side's send and, with `me`, to the partner's send to the same target,
// making a send that does not exist yet. A target outside this engine, and the channel itself, are
// refused.
template <class F>
HRESULT CMixChannel::ChangeSend(IMixChannel* target, BOOL me, F&& change) {
  std::lock_guard<std::recursive_mutex> g(m_engine->Structure());
  if (!m_engine->Owns(target) || target == this) return E_INVALIDARG;
  auto* t = static_cast<CMixChannel*>(target);
  bool grown = false;
  ForSides(me, [&](ChannelState& s) {
    CMixChannel* side = &s == m_state.get() ? this : m_partner;
    const size_t before = side->m_sends.size();
    change(*side->SendTo(t, true));
    grown |= side->m_sends.size() != before;
  });
  // A new target changes the structure; a known one only its parameters.
  if (grown) m_engine->Publish();
  return S_OK;
}

// Hands the reader null when there is no send to the target. The getters turn that into defaults
// without creating one: off, after the fader, level 0.
template <class F>
HRESULT CMixChannel::ReadSend(IMixChannel* target, F&& read) {
  std::lock_guard<std::recursive_mutex> g(m_engine->Structure());
  if (!m_engine->Owns(target)) return E_INVALIDARG;
  read(SendTo(static_cast<CMixChannel*>(target), false).get());
  return S_OK;
}

HRESULT CMixChannel::SetSendOn(IMixChannel* target, BOOL on, BOOL me) {
  return ChangeSend(target, me, [&](SendParams& p) { p.on = on != 0; });
}

HRESULT CMixChannel::GetSendOn(IMixChannel* target, BOOL* on) {
  if (!on) return E_POINTER;
  return ReadSend(target, [&](const SendParams* p) { *on = p && p->on; });
}

HRESULT CMixChannel::SetSendPost(IMixChannel* target, BOOL post, BOOL me) {
  return ChangeSend(target, me, [&](SendParams& p) { p.post = post != 0; });
}

HRESULT CMixChannel::GetSendPost(IMixChannel* target, BOOL* post) {
  if (!post) return E_POINTER;
  return ReadSend(target, [&](const SendParams* p) { *post = !p || p->post; });
}

HRESULT CMixChannel::SetSendLevel(IMixChannel* target, int level, BOOL me) {
  level = Clamp(level, 0, 127);
  return ChangeSend(target, me, [&](SendParams& p) {
    p.level = level;
    p.gain = FaderGain(level);
  });
}

HRESULT CMixChannel::GetSendLevel(IMixChannel* target, int* level) {
  if (!level) return E_POINTER;
  return ReadSend(target, [&](const SendParams* p) { *level = p ? p->level.load() : 0; });
}

HRESULT CMixChannel::AssignBus(IMixChannel* left, IMixChannel* right, BOOL on, BOOL me) {
  std::lock_guard<std::recursive_mutex> g(m_engine->Structure());
  // One of the two targets may be null, which assigns to a single strip. At least one is needed,
  // and a strip cannot be assigned to itself.
  if ((!left && !right) || (left && !m_engine->Owns(left)) || (right && !m_engine->Owns(right)) || left == this || right == this)
    return E_INVALIDARG;
  const Assignment a{static_cast<CMixChannel*>(left), static_cast<CMixChannel*>(right)};
  ForSides(me, [&](ChannelState& s) {
    CMixChannel* side = &s == m_state.get() ? this : m_partner;
    auto& list = side->m_assignments;
    // One assignment per target: a new one replaces those that share a target with it.
    std::erase_if(list, [&](const Assignment& x) {
      return (a.left && (x.left == a.left || x.right == a.left)) || (a.right && (x.left == a.right || x.right == a.right));
    });
    // Switching off needs nothing more than the removal above. If buses A and B were assigned
    // together, switching off B alone removes the whole pair.
    if (on) list.push_back(a);
  });
  m_engine->Publish();
  return S_OK;
}

// `odd` chooses the side to look at: a target assigned as the right one is found only when `odd`
// is set.
HRESULT CMixChannel::GetBusAssign(IMixChannel* target, BOOL odd, BOOL* on) {
  if (!on) return E_POINTER;
  std::lock_guard<std::recursive_mutex> g(m_engine->Structure());
  *on = FALSE;
  for (const Assignment& a : m_assignments)
    if ((odd ? a.right : a.left) == target && target) *on = TRUE;
  return S_OK;
}

HRESULT CMixChannel::SetDirectOut(BOOL on, BOOL me) {
  ForSides(me, [&](ChannelState& s) { s.directOut = on != 0; });
  return S_OK;
}

HRESULT CMixChannel::GetDirectOut(BOOL* on) {
  if (!on) return E_POINTER;
  *on = m_state->directOut;
  return S_OK;
}

HRESULT CMixChannel::SetOutputPort(int port, BOOL paired) {
  if (port < -1) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(m_engine->Structure());
  // Without a pair, or for port -1, the number is used as it is, for both sides if asked. For a
  // pair told port 5, 5 & ~1 gives 4 for the left side and 5 for the right. The mix reads the port
  // from the shared state, so no new graph is needed.
  if (!paired || !m_partner || port < 0) {
    ForSides(paired, [&](ChannelState& s) { s.outputPort = port; });
    return S_OK;
  }
  // A pair plays on the even port and the one after it.
  ForSides(TRUE, [&](ChannelState& s) { s.outputPort = (port & ~1) + (s.rightHand ? 1 : 0); });
  return S_OK;
}

HRESULT CMixChannel::GetOutputPort(int* port) {
  if (!port) return E_POINTER;
  *port = m_state->outputPort;
  return S_OK;
}

HRESULT CMixChannel::SetInputPort(int port, BOOL paired, int mode) {
  if (port < -1) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(m_engine->Structure());
  m_state->inputPort = port;
  m_state->inputMode = mode;
  if (paired && m_partner) {
    // In stereo the left side plays the port it was given and the right side the next one,
    // whichever side is told.
    const bool stereo = mode == 0 && port >= 0;
    // Told 4, a left side puts its partner on 5; told 5, a right side puts its partner on 4. A
    // right side told 0 leaves the left on -1, which the mix reads as no input. In other modes
    // both sides listen to the same port.
    m_partner->m_state->inputPort = !stereo ? port : m_state->rightHand ? port - 1 : port + 1;
    m_partner->m_state->inputMode = mode;
  }
  return S_OK;
}

HRESULT CMixChannel::GetInputPort(int* port, int* mode) {
  if (!port) return E_POINTER;
  *port = m_state->inputPort;
  if (mode) *mode = m_state->inputMode;
  return S_OK;
}

HRESULT CMixChannel::SetInputOn(BOOL on, BOOL me) {
  ForSides(me, [&](ChannelState& s) { s.inputOn = on != 0; });
  return S_OK;
}

HRESULT CMixChannel::GetInputOn(BOOL* on) {
  if (!on) return E_POINTER;
  *on = m_state->inputOn;
  return S_OK;
}

HRESULT CMixChannel::SetInputLevelSwitch(int value, BOOL paired) {
  ForSides(paired, [&](ChannelState& s) { s.inputLevelSwitch = value; });
  return S_OK;
}

HRESULT CMixChannel::GetInputLevelSwitch(int* value) {
  if (!value) return E_POINTER;
  *value = m_state->inputLevelSwitch;
  return S_OK;
}

HRESULT CMixChannel::SetMetering(BOOL on, BOOL paired) {
  ForSides(paired, [&](ChannelState& s) {
    s.metering = on != 0;
    // Clears the last peak so that a meter switched off does not go on showing it.
    if (!on) s.meter = 0.0f;
  });
  return S_OK;
}

HRESULT CMixChannel::GetMeter(float* level) {
  if (!level) return E_POINTER;
  *level = m_state->meter.exchange(0.0f);
  return S_OK;
}

// Joins this channel with a partner, or with a null partner splits the pair. Effects are made for
// a fixed channel count, so they are created anew for the new layout, and the records tell the
// caller how each one went.
HRESULT CMixChannel::Pair(IMixChannel* partner, int operation, int count, MixPairRecord* records,
                          MixPairRecord* records2, int* made) {
  std::lock_guard<std::recursive_mutex> g(m_engine->Structure());
  if (count < 0 || (count > 0 && !records)) return E_INVALIDARG;
  if (made) *made = 0;
  int n = 0;
  // Makes the replacement for one effect and fills its record. A failed one has its error and a
  // null instance in the record, and its slot in the new chain stays empty.
  auto fill = [&](MixPairRecord* list, int k, CMixChannel* owner, CMixInsert* from, int channels) {
    CMixInsert* fx = nullptr;
    const HRESULT hr = from->Recreate(channels, m_engine->Rate(), &fx);
    BOOL on = FALSE;
    from->GetEnable(&on);
    list[k] = {hr, kPairPasteState | (on ? kPairSwitchOn : 0u), nullptr};
    if (FAILED(hr)) return static_cast<CMixInsert*>(nullptr);
    fx->SetEnable(on);
    // The new effect then has two references: the one from its creation goes to the strip's chain,
    // this one to the caller with the record.
    fx->AddRef();  // the record's reference
    list[k].instance = static_cast<IMixInsert*>(fx);
    (void)owner;
    ++n;
    return fx;
  };
  std::array<CMixInsert*, 4> mine{}, theirs{};
  if (partner) {
    if (!m_engine->Owns(partner) || partner == this) return E_INVALIDARG;
    auto* p = static_cast<CMixChannel*>(partner);
    // Operation 2 carries over this side's effects and 3 the partner's. With other values the new
    // pair starts with empty slots.
    CMixChannel* source = operation == 2 ? this : operation == 3 ? p : nullptr;
    int k = 0;
    for (int slot = 0; source && slot < 4; ++slot) {
      if (!source->m_inserts[slot]) continue;
      // Effects beyond the records given are not made anew, so they drop out of the chain. `k`
      // counts the records used, failed ones included, while `n` counts the effects really made.
      if (k >= count) break;
      mine[slot] = fill(records, k++, this, source->m_inserts[slot], 2);
    }
    m_partner = p;
    p->m_partner = this;
    m_paired = p->m_paired = true;
  } else {
    if (!m_partner || (count > 0 && !records2)) return E_INVALIDARG;
    int k = 0;
    for (int slot = 0; slot < 4; ++slot) {
      if (!m_inserts[slot]) continue;
      if (k >= count) break;
      mine[slot] = fill(records, k, this, m_inserts[slot], 1);
      // The split gives both sides a mono copy of the effects, made from this side's slots, as a
      // pair plays through one chain.
      theirs[slot] = fill(records2, k, m_partner, m_inserts[slot], 1);
      ++k;
    }
    m_paired = m_partner->m_paired = false;
    if (!IsMe(m_state->kind)) {
      m_partner->m_partner = nullptr;
      for (size_t s = 0; s < 4; ++s) std::swap(m_partner->m_inserts[s], theirs[s]);
      for (CMixInsert* old : theirs)
        if (old) old->Release();
      m_partner = nullptr;
    }
  }
  // The engine's references to the new effects replace the old chain; the other side of a
  // new pair plays through this side's effects.
  for (size_t s = 0; s < 4; ++s) std::swap(m_inserts[s], mine[s]);
  // Releasing the old effects before Publish is possible because the graph still in use holds
  // references of its own.
  for (CMixInsert* old : mine)
    if (old) old->Release();
  if (partner) {
    auto* p = static_cast<CMixChannel*>(partner);
    for (CMixInsert*& i : p->m_inserts)
      if (i) {
        i->Release();
        i = nullptr;
      }
  }
  m_engine->Publish();
  if (made) *made = n;
  return S_OK;
}

// Makes an effect for the strip's present layout but puts it in no slot; SetInsert does that. Kind
// 1 is a DMO by its class id, kind 2 a VST module by its path.
HRESULT CMixChannel::CreateInsert(const MixInsertRequest* request, IMixInsert** insert) {
  if (!request || !insert) return E_POINTER;
  *insert = nullptr;
  if (request->kind != 1 && request->kind != 2) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(m_engine->Structure());
  CMixInsert* fx = nullptr;
  // The model's host names the id the plug-in is told while it loads.
  const auto id = request->kind == 2 && request->host
                      ? static_cast<int32_t>(request->host->HostRequest(zep::vst::audioMasterCurrentId, 0, 0, nullptr, 0.0f))
                      : 0;
  const HRESULT hr = request->kind == 1 ? CMixInsert::Create(request->clsid, Layout(), m_engine->Rate(), &fx)
                                        : CMixInsert::CreateVst(request->modulePath, Layout(), m_engine->Rate(), &fx, id);
  if (FAILED(hr)) return hr;
  // Set once the plug-in has loaded. Host calls made while it loads are therefore answered by the
  // plug-in object, which is why the id was asked for beforehand.
  if (request->kind == 2 && request->host) fx->SetHost(request->host);
  *insert = fx;
  return S_OK;
}

HRESULT CMixChannel::SetInsert(int slot, IMixInsert* insert) {
  if (slot < 0 || slot >= 4) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(m_engine->Structure());
  CMixInsert* fx = nullptr;
  if (insert) {
    // Only this engine's effects, made for this channel's layout.
    CMixInsert* found = nullptr;
    if (FAILED(insert->QueryInterface(IID_CMixInsertSelf, reinterpret_cast<void**>(&found))) || !found) return E_INVALIDARG;
    // Gives back the reference from the query; the caller's own keeps the object alive until the
    // slot takes one below.
    found->Release();
    if (found->Channels() != Layout()) return E_INVALIDARG;
    fx = found;
    fx->AddRef();
  }
  // After the swap `fx` is the slot's former effect. Its reference is dropped once the new graph
  // is in force. A null insert empties the slot by the same way.
  std::swap(m_inserts[slot], fx);
  m_engine->Publish();
  if (fx) fx->Release();
  return S_OK;
}

HRESULT CMixChannel::GetInsert(int slot, IMixInsert** insert) {
  if (!insert) return E_POINTER;
  *insert = nullptr;
  if (slot < 0 || slot >= 4) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(m_engine->Structure());
  if (m_inserts[slot]) {
    m_inserts[slot]->AddRef();
    *insert = m_inserts[slot];
  }
  return S_OK;
}

// Drops what this channel holds of one that is going, since these are plain pointers without a
// reference. An assignment that loses one of its two targets stays on as a single one, and the mix
// then feeds it at full level without the pan.
void CMixChannel::Forget(CMixChannel* gone) {
  if (m_partner == gone) {
    m_partner = nullptr;
    m_paired = false;
  }
  std::erase_if(m_sends, [&](const auto& s) { return s.first == gone; });
  for (Assignment& a : m_assignments) {
    if (a.left == gone) a.left = nullptr;
    if (a.right == gone) a.right = nullptr;
  }
  std::erase_if(m_assignments, [](const Assignment& a) { return !a.left && !a.right; });
}

// ---- The engine ----

CMixEngine::CMixEngine() {
  // Tables built here, never first on the streaming thread.
  FaderGain(0);
  Pans();
  // Gives ProcessBuffer a graph to take even before a channel exists, since it uses m_graph
  // without a null check.
  Publish();
}

// No channel is left at this point, as each one holds a reference to the engine.
CMixEngine::~CMixEngine() {
  if (m_sink) m_sink->Release();
  for (CMixInsert* synth : m_synths) synth->Release();
  m_synths.clear();
  Retire(m_graph.exchange(nullptr));
}

bool CMixEngine::Owns(IMixChannel* channel) const {
  // Compares the pointer only and does not look into the object, so a channel of another engine
  // can be asked about as well.
  return channel && std::find(m_channels.begin(), m_channels.end(), static_cast<CMixChannel*>(channel)) != m_channels.end();
}

HRESULT CMixEngine::CreateChannel(int kind, MixChannelRequest* request) {
  if (!request) return E_POINTER;
  if (kind < 0 || kind >= kKindCount) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(m_structure);
  const int index = request->index;
  // Index -1 asks for the hidden right side of MASTER or EFF. Elsewhere odd indices are right
  // sides, so channel 3 is the right of 2 and 3.
  bool rightHand = index == -1 ? IsMe(kind) : !IsMe(kind) && index >= 0 && (index & 1);
  if (index == -1 && !IsMe(kind)) return E_INVALIDARG;
  // A SYNTH channel's side follows its output's pair flag, not its index.
  if (kind == kSynth)
    rightHand = m_synthLeft && !(request->value & 1) && m_synthLeft->m_state->index + 1 == index;
  auto* channel = new CMixChannel(this, kind, index, rightHand);
  channel->AddRef();
  m_channels.push_back(channel);
  // Remembers a left side that waits for its right one: index 4 with the pair bit set is
  // remembered, and index 5 made next without the bit becomes its right. Another SYNTH channel in
  // between ends the wait.
  if (kind == kSynth) m_synthLeft = (request->value & 1) && !rightHand ? channel : nullptr;
  // The hidden right side of MASTER and EFF is the partner of the one created just before.
  if (index == -1) {
    // Searches from the newest backwards and skips the channel just added, so the latest left side
    // still without a partner is the one joined.
    for (auto it = m_channels.rbegin() + 1; it != m_channels.rend(); ++it)
      if ((*it)->m_state->kind == kind && !(*it)->m_partner && !(*it)->m_state->rightHand) {
        (*it)->m_partner = channel;
        channel->m_partner = *it;
        (*it)->m_state->pan = 0;
        // Hard left and hard right: through the pan tables each side then reaches only its own
        // output of the master.
        channel->m_state->pan = kPanRight;
        break;
      }
  }
  Publish();
  request->channel = channel;
  // On the way in this field held the pair flag of a SYNTH output; on the way out it tells whether
  // the channel became a right side.
  request->value = rightHand ? 1 : 0;
  return S_OK;
}

// Takes the channel out of the list and out of everything that points to it, then publishes. An
// instrument whose last connected channel this was leaves the engine's list and is released only
// after the new graph is in force.
void CMixEngine::Remove(CMixChannel* channel) {
  std::lock_guard<std::recursive_mutex> g(m_structure);
  std::erase(m_channels, channel);
  for (CMixChannel* c : m_channels) c->Forget(channel);
  if (m_synthLeft == channel) m_synthLeft = nullptr;
  std::vector<CMixInsert*> silent;
  for (CMixInsert* synth : m_synths) {
    synth->Forget(channel);
    bool any = false;
    for (int o = 0; o < synth->OutputCount(); ++o) any |= synth->Connected(o) != nullptr;
    if (!any) silent.push_back(synth);
  }
  std::erase_if(m_synths, [&](CMixInsert* x) { return std::find(silent.begin(), silent.end(), x) != silent.end(); });
  Publish();
  for (CMixInsert* synth : silent) synth->Release();
}

HRESULT CMixEngine::SetAudioFormat(const void* format) {
  if (!format) return E_POINTER;
  MixerAudioFormat f;
  std::memcpy(&f, format, sizeof f);
  std::lock_guard<std::recursive_mutex> g(m_structure);
  // The rate is taken over only when it is marked valid, and a rate of 0 is refused before
  // anything has changed. The input count is taken in either case.
  if (f.flags & MIXER_FORMAT_RATE_VALID) {
    if (f.sampleRate == 0) return E_INVALIDARG;
    m_rate = f.sampleRate;
  }
  m_inputCount = f.inputPorts;
  std::vector<CMixInsert*> effects;
  for (CMixChannel* c : m_channels)
    for (CMixInsert* i : c->m_inserts)
      if (i && !i->IsSetUpFor(m_rate)) effects.push_back(i);
  for (CMixInsert* synth : m_synths)
    if (!synth->IsSetUpFor(m_rate)) effects.push_back(synth);
  // A plug-in is never set up while it processes: the streaming thread first leaves the graph
  // that holds it.
  if (!effects.empty()) {
    // Makes Publish leave out all effects and instruments. As Publish returns only when the
    // streaming thread has left the old graph, the plug-ins can be set up below while the mix goes
    // on without them.
    m_settingUp = true;
    Publish();
  }
  HRESULT result = S_OK;
  // S_FALSE tells that at least one effect could not take the rate. The new format stays in force
  // nevertheless, and the other effects are still set up.
  for (CMixInsert* fx : effects)
    if (FAILED(fx->SetRate(m_rate))) result = S_FALSE;
  m_settingUp = false;
  Publish();
  return result;
}

HRESULT CMixEngine::BeginStreaming() { return ResetMeters(); }

HRESULT CMixEngine::EndStreaming() { return ResetMeters(); }

HRESULT CMixEngine::ResetMeters() {
  std::lock_guard<std::recursive_mutex> g(m_structure);
  for (CMixChannel* c : m_channels) c->m_state->meter = 0.0f;
  return S_OK;
}

HRESULT CMixEngine::SetKindMetering(int kind, BOOL on) {
  if (kind < 0 || kind >= kKindCount) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(m_structure);
  // Remembered per kind as well, because a channel made later takes its metering from here.
  m_kindMetering[kind] = on != 0;
  for (CMixChannel* c : m_channels)
    if (c->m_state->kind == kind) c->SetMetering(on, FALSE);
  return S_OK;
}

HRESULT CMixEngine::SetSink(IUnknown* sink) {
  std::lock_guard<std::recursive_mutex> g(m_structure);
  IMixEngineSink* s = nullptr;
  // The new sink is queried before the old one is released, so an object without the interface
  // leaves the old sink in place. Null removes the sink.
  if (sink && FAILED(sink->QueryInterface(IID_IMixEngineSink, reinterpret_cast<void**>(&s)))) return E_NOINTERFACE;
  if (m_sink) m_sink->Release();
  m_sink = s;
  return S_OK;
}

HRESULT CMixEngine::CreateSynth(const MixInsertRequest* request, IMixInsert** synth) {
  if (!request || !synth) return E_POINTER;
  *synth = nullptr;
  if (request->kind != 4 || !request->modulePath) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(m_structure);
  const auto id = request->host
                      ? static_cast<int32_t>(request->host->HostRequest(zep::vst::audioMasterCurrentId, 0, 0, nullptr, 0.0f))
                      : 0;
  CMixInsert* fx = nullptr;
  const HRESULT hr = CMixInsert::CreateSynth(request->modulePath, m_rate, &fx, id);
  if (FAILED(hr)) return hr;
  // Marks the insert as an instrument: from now on it answers the instrument interface and can
  // have its outputs connected. It is not part of the mix until an output is connected to a
  // channel.
  fx->m_synthEngine = this;
  AddRef();  // released with the instrument
  if (request->host) fx->SetHost(request->host);
  *synth = fx;
  return S_OK;
}

void CMixEngine::SynthConnected(CMixInsert* synth) {
  std::lock_guard<std::recursive_mutex> g(m_structure);
  bool any = false;
  for (int o = 0; o < synth->OutputCount(); ++o) any |= synth->Connected(o) != nullptr;
  const auto it = std::find(m_synths.begin(), m_synths.end(), synth);
  // The engine holds one reference for as long as at least one output is connected, however many
  // there are. Connecting a second output finds the instrument in the list and only publishes
  // again.
  if (any && it == m_synths.end()) {
    synth->AddRef();
    m_synths.push_back(synth);
  }
  const bool leaves = !any && it != m_synths.end();
  if (leaves) m_synths.erase(it);
  Publish();
  // Released once no graph the streaming thread may take holds it through the engine's list.
  if (leaves) synth->Release();
}

// Builds the whole graph from the present channels, then swaps it in. All memory is allocated
// here, on the calling thread, and a node's index is the place of its channel in m_channels.
void CMixEngine::Publish() {
  std::lock_guard<std::recursive_mutex> g(m_structure);
  auto* graph = new Graph;
  graph->inputCount = m_inputCount;
  std::vector<int> nodeOf(m_channels.size());
  for (size_t i = 0; i < m_channels.size(); ++i) {
    CMixChannel* c = m_channels[i];
    graph->states.push_back(c->m_state);
    Graph::Node node;
    node.state = c->m_state.get();
    node.me = IsMe(c->m_state->kind);
    graph->nodes.push_back(node);
    nodeOf[i] = static_cast<int>(i);
  }
  auto indexOf = [&](const CMixChannel* c) -> int {
    if (!c) return -1;
    const auto it = std::find(m_channels.begin(), m_channels.end(), c);
    return it == m_channels.end() ? -1 : static_cast<int>(it - m_channels.begin());
  };
  for (size_t i = 0; i < m_channels.size(); ++i) {
    CMixChannel* c = m_channels[i];
    Graph::Node& node = graph->nodes[i];
    // A channel whose partner does not play with it at present gets -1 and is then handled as a
    // mono strip.
    if (c->m_partner && (c->m_paired || IsMe(c->m_state->kind))) node.partner = indexOf(c->m_partner);
    for (auto& [target, params] : c->m_sends) {
      const int t = indexOf(target);
      if (t < 0) continue;
      graph->sends.push_back(params);
      node.sends.push_back({t, params.get()});
    }
    for (const auto& a : c->m_assignments) node.assigns.push_back({indexOf(a.left), indexOf(a.right)});
  }
  for (CMixInsert* synth : m_synths) {
    // While a rate is being set up the graph holds no plug-in at all, as SetAudioFormat needs.
    if (m_settingUp) break;
    Graph::SynthRun run{synth, {}};
    for (int o = 0; o < synth->OutputCount(); ++o) run.nodes.push_back(indexOf(synth->Connected(o)));
    synth->AddRef();
    graph->held.push_back(synth);
    graph->synths.push_back(std::move(run));
  }
  // Groups: a channel alone, or a pair led by its left side.
  for (size_t i = 0; i < m_channels.size(); ++i) {
    const Graph::Node& node = graph->nodes[i];
    // The right side of an active pair gets no group of its own; its left side brings it in as
    // members[1].
    if (node.partner >= 0 && node.state->rightHand) continue;
    Graph::Group grp{};
    grp.stage = StageOf(node.state->kind);
    grp.order = node.state->index;
    grp.members[0] = static_cast<int>(i);
    grp.members[1] = node.partner;
    grp.count = node.partner >= 0 ? 2 : 1;
    for (int s = 0; s < 4; ++s) {
      CMixInsert* fx = m_channels[i]->m_inserts[s];
      // An effect made for another layout (a pair not yet rebuilt) is left out.
      if (fx && fx->Channels() == grp.count && !m_settingUp) {
        fx->AddRef();
        graph->held.push_back(fx);
        grp.inserts[s] = fx;
      }
    }
    graph->groups.push_back(grp);
  }
  // Sources first, then the effect returns in their order (a return feeds only later ones),
  // the AUX and BUS strips, and the MASTER last.
  std::stable_sort(graph->groups.begin(), graph->groups.end(), [](const Graph::Group& a, const Graph::Group& b) {
    return a.stage != b.stage ? a.stage < b.stage : (a.stage == Graph::kReturns && a.order < b.order);
  });
  // Looked up after the sort, as the sort moves the groups. The first MASTER group found is the
  // one whose ports carry the mix.
  for (size_t k = 0; k < graph->groups.size(); ++k)
    if (graph->groups[k].stage == Graph::kMasterStage && graph->masterGroup < 0) graph->masterGroup = static_cast<int>(k);
  // One block per node, two for the interleaved stereo signal and one for each master side: ten
  // channels need 14 blocks. The pointers are handed out after this allocation, and the vector is
  // not resized again.
  graph->memory.assign((graph->nodes.size() + 4) * kBlockFrames, 0.0f);
  float* at = graph->memory.data();
  for (Graph::Node& n : graph->nodes) {
    n.in = at;
    at += kBlockFrames;
  }
  graph->interleaved = at;
  graph->masterL = at + 2 * kBlockFrames;
  graph->masterR = at + 3 * kBlockFrames;
  Retire(m_graph.exchange(graph));
}

void CMixEngine::Retire(Graph* old) {
  if (!old) return;
  // The streaming thread announces the graph it took before it uses it, and takes it again
  // when the announcement came too late: once it is seen elsewhere, the old graph is free.
  while (m_inUse.load() == old) std::this_thread::yield();
  // Also releases the graph's references to its effects and instruments, which may be the last
  // ones.
  delete old;
}

HRESULT CMixEngine::ProcessBuffer(const AudioMixRecord* r) {
  if (!r) return E_POINTER;
  const zep::rt::RealTimeScope realTime;
  Graph* g = m_graph.load();
  for (;;) {
    // Announce first, then look again. If the graph was replaced in between, its publisher may
    // already have found no announcement and deleted it, so the newer one is announced and checked
    // in its turn before it is used.
    m_inUse.store(g);
    Graph* now = m_graph.load();
    if (now == g) break;
    g = now;
  }
  // Withdraws the announcement however the function is left. Were it to stay, Retire would wait
  // for this graph without end.
  struct Leave {
    std::atomic<Graph*>& slot;
    ~Leave() { slot.store(nullptr); }
  } leave{m_inUse};

  const UINT total = r->frames;
  // The whole outputs are cleared first because from here on signals are only added to them.
  for (INT c = 0; r->outputs && c < r->outputCount; ++c)
    if (r->outputs[c]) std::fill(r->outputs[c], r->outputs[c] + total, 0.0f);
  const PanLaw& law = Pans();
  for (UINT done = 0; done < total;) {
    // The host's buffer may be of any length: two and a half blocks run as two full pieces and a
    // half one, and `done` moves the host's pointers along.
    const UINT n = std::min(total - done, kBlockFrames);
    float* outs[64];
    // Strips can play into the first 64 outputs; those beyond are cleared above and stay silent.
    const INT outCount = std::min<INT>(r->outputs ? r->outputCount : 0, 64);
    for (INT c = 0; c < outCount; ++c) outs[c] = r->outputs[c] ? r->outputs[c] + done : nullptr;
    // A strip's signal is gathered anew for each piece. What is delivered to a strip whose group
    // has already run is therefore lost here, which is why the order of the groups matters.
    for (Graph::Node& node : g->nodes) std::fill(node.in, node.in + n, 0.0f);
    std::fill(g->masterL, g->masterL + n, 0.0f);
    std::fill(g->masterR, g->masterR + n, 0.0f);
    // The instruments first: their outputs are the SYNTH channels' signals.
    for (const Graph::SynthRun& run : g->synths) {
      run.synth->Render(n);
      for (size_t o = 0; o < run.nodes.size(); ++o)
        if (run.nodes[o] >= 0) Add(g->nodes[run.nodes[o]].in, run.synth->Output(static_cast<int>(o)), 1.0f, n);
    }

    for (const Graph::Group& grp : g->groups) {
      // The sources' own signals: the host's channel of their number and, input on, a device input.
      if (grp.stage == Graph::kSources)
        for (int m = 0; m < grp.count; ++m) {
          Graph::Node& node = g->nodes[grp.members[m]];
          const ChannelState& s = *node.state;
          if (s.kind == kCh && s.index >= 0 && static_cast<UINT>(s.index) < r->channelCount && r->channels &&
              r->channels[s.index].buffer)
            Add(node.in, r->channels[s.index].buffer + done, 1.0f, n);
          const int port = s.inputPort.load(std::memory_order_relaxed);
          if (s.inputOn.load(std::memory_order_relaxed) && r->inputs && port >= 0 && static_cast<DWORD>(port) < g->inputCount &&
              r->inputs[port])
            Add(node.in, r->inputs[port] + done, 1.0f, n);
        }
      if (grp.stage == Graph::kReturns)
        for (int m = 0; m < grp.count; ++m) {
          Graph::Node& node = g->nodes[grp.members[m]];
          // The input level belongs to the effect returns and is applied to the gathered sends
          // before the effects hear them.
          const float gain = node.state->inputGain.load(std::memory_order_relaxed);
          for (UINT i = 0; i < n; ++i) node.in[i] *= gain;
        }
      // The effects: DMO effects on the group's channels interleaved, VST effects on their own
      // buffers.
      bool interleaved = false;
      float* planar[2] = {g->nodes[grp.members[0]].in, grp.count > 1 ? g->nodes[grp.members[1]].in : nullptr};
      auto toPlanar = [&] {
        for (int m = 0; m < grp.count; ++m)
          for (UINT i = 0; i < n; ++i) planar[m][i] = g->interleaved[i * grp.count + m];
        interleaved = false;
      };
      for (CMixInsert* fx : grp.inserts) {
        if (!fx) continue;
        if (fx->IsVst()) {
          if (interleaved) toPlanar();
          fx->ProcessPlanar(planar, n);
          continue;
        }
        // Interleaved just once for a run of DMO effects. The signal goes back to the separate
        // buffers when a VST effect follows or the chain ends.
        if (!interleaved) {
          for (int m = 0; m < grp.count; ++m)
            for (UINT i = 0; i < n; ++i) g->interleaved[i * grp.count + m] = planar[m][i];
          interleaved = true;
        }
        fx->Process(g->interleaved, n);
      }
      if (interleaved) toPlanar();

      for (int m = 0; m < grp.count; ++m) {
        Graph::Node& node = g->nodes[grp.members[m]];
        ChannelState& s = *node.state;
        const bool active = s.active.load(std::memory_order_relaxed);
        const int pan = s.pan.load(std::memory_order_relaxed);
        const float gl = law.left[pan], gr = law.right[pan];
        // Sends before the fader.
        for (const Graph::Send& send : node.sends)
          if (active && send.params->on.load(std::memory_order_relaxed) && !send.params->post.load(std::memory_order_relaxed))
            Deliver(*g, send.target, node.in, send.params->gain.load(std::memory_order_relaxed), gl, gr, n);
        // An inactive strip is silenced here and so has nothing for its later sends, assignments
        // and ports. Its sends before the fader are skipped above.
        const float fader = active ? s.volumeGain.load(std::memory_order_relaxed) : 0.0f;
        for (UINT i = 0; i < n; ++i) node.in[i] *= fader;
        // Metered after the effects and the fader, so the meter shows what the strip passes on,
        // before its pan.
        if (s.metering.load(std::memory_order_relaxed)) RaiseMeter(s.meter, Peak(node.in, n));
        for (const Graph::Send& send : node.sends)
          if (send.params->on.load(std::memory_order_relaxed) && send.params->post.load(std::memory_order_relaxed))
            Deliver(*g, send.target, node.in, send.params->gain.load(std::memory_order_relaxed), gl, gr, n);
        for (const Graph::Assign& a : node.assigns) {
          // An assignment to two strips spreads the signal by pan. One to a single strip gets it
          // whole, wherever the pan stands.
          if (a.left >= 0 && a.right >= 0) {
            Add(g->nodes[a.left].in, node.in, gl, n);
            Add(g->nodes[a.right].in, node.in, gr, n);
          } else {
            Add(g->nodes[a.left >= 0 ? a.left : a.right].in, node.in, 1.0f, n);
          }
        }
        // AUX and BUS strips play to their port without a switch, other strips only with the
        // direct output on. The MASTER is left out because it reaches its ports through masterL
        // and masterR below.
        const int port = s.outputPort.load(std::memory_order_relaxed);
        if (s.kind == kAux || s.kind == kBus || (s.directOut.load(std::memory_order_relaxed) && s.kind != kMaster))
          ToPort(outs, outCount, port, node.in, n);
        if (s.kind == kMaster) {
          // Both sides use the balance of the left one. At 105 the left gain is (126 - 105) / 63,
          // a third, and the right stays at 1.
          const ChannelState& head = *g->nodes[grp.members[0]].state;
          const int b = head.balance.load(std::memory_order_relaxed);
          const float bl = b <= kPanCentre ? 1.0f : static_cast<float>(kPanRight - b) / kPanCentre;
          const float br = b >= kPanCentre ? 1.0f : static_cast<float>(b) / kPanCentre;
          Add(g->masterL, node.in, gl * bl, n);
          Add(g->masterR, node.in, gr * br, n);
        }
      }
    }

    // The master to its outputs and the capture; the click and the audition after it, heard
    // but not captured.
    int leftPort = -1, rightPort = -1;
    if (g->masterGroup >= 0) {
      const Graph::Group& mg = g->groups[g->masterGroup];
      leftPort = g->nodes[mg.members[0]].state->outputPort.load(std::memory_order_relaxed);
      // A master without a right side uses one port for both signals, and they add up there.
      rightPort = mg.count > 1 ? g->nodes[mg.members[1]].state->outputPort.load(std::memory_order_relaxed) : leftPort;
    }
    ToPort(outs, outCount, leftPort, g->masterL, n);
    ToPort(outs, outCount, rightPort, g->masterR, n);
    if (r->captureLeft) std::copy(g->masterL, g->masterL + n, r->captureLeft + done);
    if (r->captureRight) std::copy(g->masterR, g->masterR + n, r->captureRight + done);
    for (DWORD e = 0; r->extras && e < r->extraCount; ++e) {
      const MixerExtraChannel& x = r->extras[e];
      if (!x.level) continue;
      // Linear, unlike the faders: level 64 gives about 0.5, and levels above 127 count as 127.
      const float gain = static_cast<float>(std::min<DWORD>(x.level, 127)) / 127.0f;
      if (x.left && leftPort >= 0 && leftPort < outCount && outs[leftPort]) Add(outs[leftPort], x.left + done, gain, n);
      if (x.right && rightPort >= 0 && rightPort < outCount && outs[rightPort]) Add(outs[rightPort], x.right + done, gain, n);
    }
    done += n;
  }
  return S_OK;
}

}  // namespace zep::mix
