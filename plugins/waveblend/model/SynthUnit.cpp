/*
 * Runs one rack position: an instrument made by the engine, an optional client object that speaks
 * for the plug-in, and one strip per instrument output. Create and LoadStrips take the same path,
 * MakeInstrument first and BuildStrips second, because the number of strips is known only from the
 * running instrument. Teardown goes the other way through Clear, which may be called on an empty
 * unit. The mixer-wide calls are passed on to the strips, and some to the client as well. A unit
 * can work without a client, so each use of m_client tests it first.
 */
#include "plugins/waveblend/model/SynthUnit.h"

#include <cstring>

#include "plugins/waveblend/model/StripStream.h"

namespace zep::mixer {

namespace {

constexpr char kInfoStream[] = "SSINFO";

// A new SYNTH strip's settings.
MixerUnitParams DefaultBlock() {
  MixerUnitParams b{};
  b.inputMode = 1;
  // The four EFF sends and the four AUX sends start with the same values.
  for (int s = 0; s < 4; ++s) b.effSends[s] = b.auxSends[s] = {1, 0, 0};
  b.pan = 64;
  b.volume = 101;
  b.outputPort = -1;
  b.stereoAssign = 1;
  b.automationMode = 1;
  // Six bytes are the five letters and the terminating zero.
  std::memcpy(b.name, "SYNTH", 6);
  return b;
}

}  // namespace

CSynthUnit::~CSynthUnit() { Clear(); }

// Leaves the unit empty but tied to a mixer, which LoadStrips needs: it fails without one.
void CSynthUnit::Attach(CMixer* mixer, int id) {
  Clear();
  m_mixer = mixer;
  m_id = id;
}

// The order matters: the client detaches while the engine's object still exists, the strips let go
// of the instrument's outputs, and only then is the instrument released. The mixer, id and index
// stay, so the unit can be filled again.
void CSynthUnit::Clear() {
  if (m_client) m_client->Detach();
  DeleteStrips();
  m_client.reset();
  if (m_synth) {
    m_synth->Release();
    m_synth = nullptr;
  }
  m_spec = {};
  m_name.clear();
}

void CSynthUnit::DeleteStrips() {
  IMixSynth* outputs = nullptr;
  if (m_synth && SUCCEEDED(m_synth->QueryInterface(IID_IMixSynth, reinterpret_cast<void**>(&outputs))) && outputs) {
    // Each output drops its channel before the strip that owns the channel is destroyed, so the
    // engine is not left playing into a deleted strip.
    for (size_t o = 0; o < m_strips.size(); ++o) outputs->ConnectOutput(static_cast<int>(o), nullptr);
    outputs->Release();
  }
  // From the end: a pair's right side goes before its left.
  while (!m_strips.empty()) m_strips.pop_back();
}

// Expects an empty unit, since m_synth is overwritten without a release; Create and Attach both
// clear beforehand. With a stored record the client is created for its plug-in id and attached
// with its 16 MIDI bytes; without one it gets 0 and all zeros.
BOOL CSynthUnit::MakeInstrument(const InsertEffectSpec& spec, const InsertEffectInfo* stored) {
  MixerHost* host = m_mixer ? m_mixer->Host() : nullptr;
  if (!host || !m_mixer->Engine2() || spec.kind != 4) return FALSE;
  MixInsertRequest request{};
  if (FAILED(host->ResolveInsert(spec, &request))) return FALSE;
  request.kind = 4;
  std::unique_ptr<SynthClient> client = host->CreateSynthClient(stored ? stored->uniqueId : 0);
  // The client has to exist before the engine makes the instrument, because the request carries
  // the client's host interface.
  if (client) request.host = client->Host();
  IMixInsert* synth = nullptr;
  if (FAILED(m_mixer->Engine2()->CreateSynth(&request, &synth)) || !synth) return FALSE;
  m_synth = synth;
  m_spec = spec;
  m_client = std::move(client);
  const BYTE none[16] = {};
  // A client that cannot attach undoes the instrument too, so on FALSE m_synth and m_client are
  // both null.
  if (m_client && !m_client->Attach(synth, this, spec, stored ? stored->pluginData : none)) {
    m_client.reset();
    m_synth->Release();
    m_synth = nullptr;
    return FALSE;
  }
  m_name = m_client ? m_client->PluginName() : host->GetPlugName(spec);
  return TRUE;
}

// Either every output gets a connected strip or none is left: any failure ends in DeleteStrips. An
// instrument that reports no outputs counts as a failure.
BOOL CSynthUnit::BuildStrips() {
  DeleteStrips();
  IMixSynth* outputs = nullptr;
  if (!m_synth || FAILED(m_synth->QueryInterface(IID_IMixSynth, reinterpret_cast<void**>(&outputs))) || !outputs)
    return FALSE;
  int count = 0;
  outputs->GetOutputCount(&count);
  std::vector<SynthOutput> pins = m_client ? m_client->GetOutputs() : std::vector<SynthOutput>{};
  // The engine's count decides. If it says 4 and the client describes 2, outputs 2 and 3 get pair
  // flag 0 and no name; descriptions beyond the count are dropped.
  pins.resize(static_cast<size_t>(count > 0 ? count : 0));
  bool ok = count > 0;
  for (int i = 0; i < count; ++i) {
    auto s = std::make_unique<CMixerStrip>();
    const MixerUnitAddress a{kSynth, m_index, i};
    ok &= s->Init(this, &a, static_cast<int>(pins[static_cast<size_t>(i)].pairFlag)) != FALSE;
    m_strips.push_back(std::move(s));
  }
  if (ok) {
    // Settings are applied only after every strip has been made and initialised.
    const MixerUnitParams block = DefaultBlock();
    for (auto& s : m_strips) {
      s->ResolveTargets();
      s->ApplyParams(&block, TRUE);
    }
    // Pairs: the engine made a right-hand channel of the output after a pair's first.
    for (size_t i = 1; i < m_strips.size(); ++i)
      if (m_strips[i]->IsRightHand()) {
        m_strips[i - 1]->LinkPartner(m_strips[i].get());
        m_strips[i]->LinkPartner(m_strips[i - 1].get());
        m_strips[i - 1]->SetPair(TRUE, kPairLeftFirst, TRUE);
      }
    for (size_t i = 0; i < m_strips.size(); ++i)
      if (!pins[i].name.empty()) m_strips[i]->SetName(pins[i].name);
    // Connecting comes last, so an output starts feeding its strip when settings, pairing and name
    // are in place. The loop stops at the first refusal.
    for (size_t i = 0; i < m_strips.size() && ok; ++i)
      ok = SUCCEEDED(outputs->ConnectOutput(static_cast<int>(i), m_strips[i]->Channel()));
  }
  outputs->Release();
  if (!ok) DeleteStrips();
  return ok ? TRUE : FALSE;
}

BOOL CSynthUnit::Create(CMixer* mixer, const InsertEffectSpec* spec, int id) {
  if (!mixer || !spec) return FALSE;
  // The old contents go before the new spec is read, so spec must not point to this unit's own
  // Spec(), which is reset here.
  Clear();
  m_mixer = mixer;
  m_id = id;
  if (!MakeInstrument(*spec, nullptr) || !BuildStrips()) {
    Clear();
    return FALSE;
  }
  SetOn(TRUE);
  return TRUE;
}

void CSynthUnit::SetIndex(int index) {
  m_index = index;
  if (m_client) m_client->SetUnitIndex(index);
  // Strips take their unit index when they are built, so existing ones have to be told about a
  // move in the rack.
  for (auto& s : m_strips) s->SetUnitIndex(index);
}

BOOL CSynthUnit::GetInfo(SynthUnitInfo* info) const {
  if (!info) return FALSE;
  *info = SynthUnitInfo{};
  info->unitIndex = m_index;
  info->id = m_id;
  // Without an instrument the caller gets an empty spec, and on and value come out as 0 through
  // IsOn and GetProgram.
  info->spec = m_synth ? m_spec : InsertEffectSpec{};
  info->on = IsOn();
  info->value = GetProgram();
  info->name = m_name;
  info->stripCount = static_cast<int32_t>(m_strips.size());
  return TRUE;
}

void CSynthUnit::SetOn(BOOL on) {
  if (m_synth) m_synth->SetEnable(on);
}

BOOL CSynthUnit::IsOn() const {
  BOOL on = FALSE;
  if (m_synth) m_synth->GetEnable(&on);
  return on;
}

void CSynthUnit::SetProgram(int index) {
  if (m_client) m_client->SetProgram(index);
}

int CSynthUnit::GetProgram() const {
  std::string name;
  int index = 0;
  if (m_client) m_client->GetProgram(&name, &index);
  return index;
}

// ---- The unit's strips ----

int CSynthUnit::GetStripCount(int kind) const { return kind == kSynth ? static_cast<int>(m_strips.size()) : 0; }

CMixerStrip* CSynthUnit::FindStrip(const MixerUnitAddress& address) const {
  // The unsigned cast lets one comparison reject both ends: index -1 becomes 4294967295, which is
  // past any strip.
  if (address.kind != kSynth || static_cast<uint32_t>(address.index) >= m_strips.size()) return nullptr;
  return m_strips[static_cast<size_t>(address.index)].get();
}

std::string CSynthUnit::GetKindName(int kind) const { return kind == kSynth ? m_name : std::string(); }
std::string CSynthUnit::GetKindTag(int kind) const { return kind == kSynth ? "SYNTH" : std::string(); }

template <class F>
void CSynthUnit::ForStrips(int mask, F&& f) {
  // The mask combines strip kinds as bits; without the kSynth bit the call does nothing in this
  // unit.
  if (mask & kSynth)
    for (auto& s : m_strips) f(*s);
}

void CSynthUnit::ResendParamAll(int mask, uint32_t code, int index, int extra) {
  ForStrips(mask, [&](CMixerStrip& s) { s.ResendParam(code, index, extra, FALSE); });
}

void CSynthUnit::SetMuteAll(int mask, BOOL mute, int extra) {
  ForStrips(mask, [&](CMixerStrip& s) { s.SetMute(mute, extra, FALSE); });
}

void CSynthUnit::SetSoloAll(int mask, BOOL solo, int extra) {
  ForStrips(mask, [&](CMixerStrip& s) { s.SetSolo(solo, extra, FALSE); });
}

void CSynthUnit::SetAutomationModeAll(int mask, int mode, int extra) {
  ForStrips(mask, [&](CMixerStrip& s) { s.SetAutomationMode(mode, extra, FALSE); });
}

void CSynthUnit::UpdateMeters(BOOL reset) {
  for (auto& s : m_strips) s->ReadMeter(reset, FALSE);
}

void CSynthUnit::NotifyInserts(int knobMode) {
  if (m_client) m_client->SetKnobMode(knobMode);
  for (auto& s : m_strips) s->NotifyInserts(knobMode);
}

void CSynthUnit::SyncBusPair(int bus, int operation) {
  for (auto& s : m_strips) s->SyncBusPair(bus, operation);
}

void CSynthUnit::SyncAuxPair(int aux, int operation) {
  for (auto& s : m_strips) s->SyncAuxPair(aux, operation);
}

// Strips playing to the port go back to -1, the value new strips start with. The second argument
// makes no difference here, and the answer is TRUE even when no strip used the port.
BOOL CSynthUnit::ReleaseOutputPort(int port, BOOL) {
  for (auto& s : m_strips)
    if (s->GetOutputPort() == port) s->SetOutputPort(-1);
  return TRUE;
}

void CSynthUnit::OnMixerEvent(int code, int argument) {
  for (auto& s : m_strips) s->OnMixerEvent(code, argument);
}

void CSynthUnit::RefreshSolo() {
  for (auto& s : m_strips) s->OnMixerEvent(16, 0);
}

int CSynthUnit::CountSolo() const {
  int n = 0;
  // Counts strips, not pairs: a stereo output with both sides reporting solo adds 2.
  for (const auto& s : m_strips) n += s->IsSolo() ? 1 : 0;
  return n;
}

// ---- Storage ----

HRESULT CSynthUnit::SaveStrips(IStorage* storage) {
  if (!storage) return E_FAIL;
  InsertEffectInfo info;
  // A unit without an instrument is saved with kind 0, which LoadStrips turns down with E_FAIL.
  info.kind = m_synth ? 4 : 0;
  info.index = m_spec.index;
  info.enabled = IsOn();
  if (m_client) {
    info.uniqueId = m_client->UniqueId();
    info.name = m_client->PluginName();
    m_client->GetProgram(&info.programName, &info.programIndex);
    m_client->GetMidiData(info.pluginData);
  } else {
    info.name = m_name;
  }
  ByteWriter w;
  WriteInfo(w, info);
  // Without the record nothing else is written: a unit is read back only through it.
  if (FAILED(WriteStream(storage, kInfoStream, w.Bytes()))) return E_FAIL;
  HRESULT result = m_client ? m_client->SaveState(storage) : S_OK;
  for (auto& s : m_strips) {
    const HRESULT hr = s->Save(storage, TRUE);
    // One failure does not stop the rest: the remaining strips are still written, and the whole
    // save then reports E_FAIL.
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  return FAILED(result) ? E_FAIL : S_OK;
}

// Two kinds of failure are kept apart. E_FAIL means that the record could not be read or is not an
// instrument's; kInstrumentMissing means that the record is good but no working unit came of it,
// so a caller can tell a damaged song from an absent plug-in.
HRESULT CSynthUnit::LoadStrips(IStorage* storage) {
  std::vector<BYTE> bytes;
  if (!storage || !m_mixer || !ReadStream(storage, kInfoStream, &bytes)) return E_FAIL;
  ByteReader r(std::move(bytes));
  InsertEffectInfo info;
  if (!ReadInfo(r, &info) || info.kind != 4) return E_FAIL;
  // The stored instrument on this computer: by its name, as a stored VST effect is found.
  // A readable record whose instrument cannot play here answers kInstrumentMissing.
  InsertEffectSpec spec{};
  MixerHost* host = m_mixer->Host();
  if (!host || !host->FindStoredPlug(info, &spec) || spec.kind != 4) return kInstrumentMissing;
  const BOOL enabled = info.enabled;
  if (!MakeInstrument(spec, &info)) return kInstrumentMissing;
  // Silent while its state and strips come back; then on or off as the song left it.
  SetOn(FALSE);
  if (m_client) {
    m_client->LoadState(storage);
    // The order counts: the program is selected after the bank is loaded, and the name follows
    // because it applies to the program that is current at that moment.
    m_client->SetProgram(info.programIndex);
    m_client->SetProgramName(info.programName);
  }
  if (!BuildStrips()) {
    Clear();
    return kInstrumentMissing;
  }
  SetOn(enabled);
  // Loading comes after BuildStrips, which has set the defaults, so stored values are laid over
  // them. The result of each strip's load is not looked at: the unit still answers S_OK when one
  // fails.
  for (auto& s : m_strips) s->Load(storage, TRUE);
  return S_OK;
}

}  // namespace zep::mixer
