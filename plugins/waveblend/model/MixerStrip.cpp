/*
 * Runs the strips of the mixer and the effects in their four insert slots on top of an engine
 * channel. Levels, sends and routing are held by the engine: a setter passes a value down, reports
 * it if the engine took it, and may repeat it on the paired strip. Mute, solo, names, input and
 * automation modes and the pair links live in the strip. A strip needs Init first, then
 * ResolveTargets before sends and buses reach anything. Pairing has the engine hand out effect
 * objects, which both sides wrap again as inserts.
 */
#include "plugins/waveblend/model/MixerStrip.h"

#include "plugins/waveblend/model/Automation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/com/Persist.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/Global.h"
#include "plugins/waveblend/model/Automation.h"
#include "plugins/waveblend/model/Mixer.h"

namespace zep::mixer {
namespace {

// Strip kind → engine channel kind.
int EngineKind(int kind) {
  // The result -1 marks a kind with no engine channel; Init refuses such a strip before it touches
  // any field.
  switch (kind) {
    case kMaster: return zep::mix::kMaster;
    case kAux: return zep::mix::kAux;
    case kBus: return zep::mix::kBus;
    case kEff: return zep::mix::kEff;
    case kCh: return zep::mix::kCh;
    case kSynth: return zep::mix::kSynth;
    default: return -1;
  }
}

// Strip pans run from 1 to 127 with 64 in the middle. The engine's scale starts one lower, so
// setters pass value - 1 and getters add it back: 64 goes down as 63 and returns as 64. Here 0
// becomes 1 and 128 becomes 127.
int ClampPan(int v) { return v <= 0 ? 1 : v >= 128 ? 127 : v; }
bool ValidSlot(int slot) { return slot >= 0 && slot < 4; }
bool ValidSend(int send) { return send >= 0 && send < 4; }

}  // namespace

// ---- Insert effects ----

CInsertEffect::~CInsertEffect() { Clear(); }

// Drops everything the slot object holds and leaves it empty, so it can be filled again or
// destroyed. The pointers are reset last because closing the editor needs the strip and emptying
// the engine slot needs the channel. A second call finds null pointers and changes nothing.
void CInsertEffect::Clear() {
  // The client lets go of the plug-in (closing its editor) before the engine's effect goes; a
  // DMO effect's editor is the host's, closed here.
  m_client.reset();
  if (m_kind == 1 && m_effect && m_strip && m_strip->Mixer() && m_strip->Mixer()->Host())
    m_strip->Mixer()->Host()->CloseEffectEditor(*this);
  // The slot is emptied only while it still holds this effect (a pair's rebuild replaces it).
  if (m_channel && m_effect) {
    // GetInsert hands back a counted reference, so it is released after the comparison whether or
    // not it was this effect.
    IMixInsert* held = nullptr;
    m_channel->GetInsert(m_slot, &held);
    if (held == m_effect) m_channel->SetInsert(m_slot, nullptr);
    if (held) held->Release();
  }
  // This gives back the reference that Place took over.
  if (m_effect) m_effect->Release();
  m_effect = nullptr;
  m_channel = nullptr;
  m_strip = nullptr;
  m_kind = 0;
  m_spec = {};
}

// Takes over the caller's reference to fx without adding one, so a caller that has placed the
// effect must not release it. The strip and channel are plain pointers with no count of their own,
// which is why the strip has to drop its inserts before its channel.
void CInsertEffect::Place(CMixerStrip* strip, int slot, IMixInsert* fx, const InsertEffectSpec& spec) {
  m_effect = fx;
  m_channel = strip->Channel();
  m_strip = strip;
  m_slot = slot;
  m_spec = spec;
  m_kind = spec.kind;
  MixerHost* host = strip->Mixer() ? strip->Mixer()->Host() : nullptr;
  m_programName = spec.kind == 1 && host ? host->LoadText(kStrInitProgram).substr(0, 31) : std::string();
  m_program = 0;
}

// Maps an effect object to the insert kinds used in a spec. An object without the kind interface
// counts as kind 1; otherwise the reported 0 becomes 1 and 1 becomes 2. Null, a failed query of
// the kind or another value gives 0, which matches no spec that can be created.
int CInsertEffect::ClassifyObject(IUnknown* effect) {
  if (!effect) return 0;
  IMixEffectKind* query = nullptr;
  if (FAILED(effect->QueryInterface(IID_IMixEffectKind, reinterpret_cast<void**>(&query))) || !query) return 1;
  int kind = -1;
  const HRESULT hr = query->GetKind(&kind);
  query->Release();
  if (FAILED(hr)) return 0;
  return kind == 0 ? 1 : kind == 1 ? 2 : 0;
}

// Wraps an effect object that already exists, as ReplaceInserts needs when a pair is made or
// parted. The object must be of the kind the spec names. QueryInterface gives this insert a
// reference of its own, so the caller still releases the one it came with. On FALSE the insert
// stays empty.
BOOL CInsertEffect::CreateFromObject(CMixerStrip* strip, int slot, const InsertEffectSpec* spec, IUnknown* effect) {
  Clear();
  if (!strip || !spec || !effect || ClassifyObject(effect) != spec->kind || (spec->kind != 1 && spec->kind != 2)) return FALSE;
  IMixInsert* fx = nullptr;
  if (FAILED(effect->QueryInterface(IID_IMixInsert, reinterpret_cast<void**>(&fx))) || !fx) return FALSE;
  if (FAILED(strip->Channel()->SetInsert(slot, fx))) {
    fx->Release();
    return FALSE;
  }
  Place(strip, slot, fx, *spec);
  // The client attaches after Place, when the insert already knows its strip, slot and effect. A
  // kind 2 effect for which the host gives no client is still kept and the call succeeds.
  if (spec->kind == 2 && (m_client = strip->Mixer()->Host()->CreateInsertClient(0))) m_client->Attach(strip, slot, spec, fx);
  return TRUE;
}

BOOL CInsertEffect::CreateFromSpec(CMixerStrip* strip, int slot, const InsertEffectSpec* spec, BOOL on, int) {
  return Create(strip, slot, spec, on, 0);
}

// Builds a new effect from its spec: the host resolves the spec to an engine request, the engine
// creates the effect, and the channel's slot takes it. storedId goes to the host's client;
// CreateFromSpec passes 0 for it. Whatever the insert held before is gone even when this fails.
BOOL CInsertEffect::Create(CMixerStrip* strip, int slot, const InsertEffectSpec* spec, BOOL on, uint32_t storedId) {
  Clear();
  if (!strip || !spec || (spec->kind != 1 && spec->kind != 2)) return FALSE;
  MixerHost* host = strip->Mixer()->Host();
  MixInsertRequest request{};
  if (FAILED(host->ResolveInsert(*spec, &request))) return FALSE;
  // The client has to exist before the engine creates the effect, because the request carries the
  // client's host object.
  std::unique_ptr<InsertClient> client = spec->kind == 2 ? host->CreateInsertClient(storedId) : nullptr;
  if (client) request.host = client->Host();
  IMixInsert* fx = nullptr;
  if (FAILED(strip->Channel()->CreateInsert(&request, &fx)) || !fx) return FALSE;
  // The switch is set before the effect enters the slot, so it does not start there in the wrong
  // state.
  fx->SetEnable(on);
  if (FAILED(strip->Channel()->SetInsert(slot, fx))) {
    fx->Release();
    return FALSE;
  }
  Place(strip, slot, fx, *spec);
  m_client = std::move(client);
  if (m_client) m_client->Attach(strip, slot, spec, fx);
  return TRUE;
}

// Returns FALSE when the switch failed and the effect's own status is bad or cannot be read. A
// failed switch with a good status counts as taken, and so does a call on an empty insert.
// SetInsertOn turns FALSE into a message for the user.
BOOL CInsertEffect::SetOn(BOOL on, int) {
  if (!m_effect) return TRUE;
  BOOL taken = TRUE;
  if (FAILED(m_effect->SetEnable(on))) {
    HRESULT status = S_OK;
    taken = SUCCEEDED(m_effect->GetStatus(&status)) && SUCCEEDED(status);
  }
  // The strip's delay counts only the inserts that are on; the editor's switch shows the state.
  if (m_strip) m_strip->ReportInsertDelay();
  PostNotice(kNoticeStateChanged);
  return taken;
}

void CInsertEffect::SetProgramName(const std::string& name) {
  m_programName = name.substr(0, 31);
  PostNotice(kNoticeNameChanged);
}

// Program 0 is the one value accepted; SetProgram(3) leaves the number as it was. The notice goes
// out in both cases, so a display can go back to the real value.
void CInsertEffect::SetProgram(int program) {
  if (program >= 0 && program < 1) m_program = program;
  PostNotice(kNoticeProgramChanged);
}

// An insert that holds no effect, or whose strip has no host, posts nothing.
void CInsertEffect::PostNotice(UINT notice) const {
  MixerHost* host = m_strip && m_strip->Mixer() ? m_strip->Mixer()->Host() : nullptr;
  if (host && m_effect) host->PostEffectNotice(*this, notice);
}

void CInsertEffect::Notify(int knobMode) {
  if (m_client) m_client->SetKnobMode(knobMode);
}

// The getter's result is not checked: on starts as FALSE and stays so if the effect does not fill
// it in.
BOOL CInsertEffect::IsOn() const {
  BOOL on = FALSE;
  if (m_effect) m_effect->GetEnable(&on);
  return on;
}

void CInsertEffect::GetSpec(InsertEffectSpec* spec) const {
  if (spec) *spec = m_effect ? m_spec : InsertEffectSpec{};
}

void CInsertEffect::GetState(InsertEffectState* state) const {
  if (!state) return;
  *state = m_effect ? InsertEffectState{IsOn(), m_spec.kind, m_spec.index} : InsertEffectState{};
}

int CInsertEffect::GetDelay() const {
  int frames = 0;
  if (!m_effect || FAILED(m_effect->GetDelay(&frames))) return 0;
  return frames;
}

// Returns a memory block that the caller must free, or null when there is no effect or its state
// could not be saved. An insert with a client saves through the client; the others write through
// their IPersistStream.
HGLOBAL CInsertEffect::SaveState() const {
  if (!m_effect) return nullptr;
  if (m_client) {
    std::vector<BYTE> bytes;
    if (!m_client->SaveBytes(&bytes)) return nullptr;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (void* p = memory ? GlobalLock(memory) : nullptr) {
      if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
      GlobalUnlock(memory);
    }
    return memory;
  }
  IPersistStream* persist = nullptr;
  if (FAILED(m_effect->GetEffect(IID_IPersistStream, reinterpret_cast<void**>(&persist))) || !persist) return nullptr;
  // The block starts with no bytes and the stream grows it as the effect writes. The FALSE keeps
  // the stream's release from freeing the memory, since the block is the result.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 0);
  IStream* stream = nullptr;
  HRESULT hr = memory ? CreateStreamOnHGlobal(memory, FALSE, &stream) : E_OUTOFMEMORY;
  if (SUCCEEDED(hr)) hr = persist->Save(stream, FALSE);
  if (stream) stream->Release();
  persist->Release();
  if (FAILED(hr) && memory) {
    // A save that broke off may have left part of a state in the block, so it is thrown away and
    // the caller gets null.
    GlobalFree(memory);
    memory = nullptr;
  }
  return memory;
}

// Reads back what SaveState made, by the same choice between client and IPersistStream. The block
// stays the caller's: it is only locked or wrapped in a stream that does not free it. The preset
// notice is posted only when the load worked.
BOOL CInsertEffect::LoadState(HGLOBAL state) {
  if (!m_effect || !state) return FALSE;
  if (m_client) {
    const auto* p = static_cast<const BYTE*>(GlobalLock(state));
    // A failed lock gives a null range and so an empty vector, which is still handed to the client
    // to accept or refuse.
    const std::vector<BYTE> bytes(p, p ? p + GlobalSize(state) : p);
    if (p) GlobalUnlock(state);
    const bool loaded = m_client->LoadBytes(bytes);
    if (loaded) PostNotice(kNoticePresetLoaded);
    return loaded ? TRUE : FALSE;
  }
  IPersistStream* persist = nullptr;
  if (FAILED(m_effect->GetEffect(IID_IPersistStream, reinterpret_cast<void**>(&persist))) || !persist) return FALSE;
  IStream* stream = nullptr;
  HRESULT hr = CreateStreamOnHGlobal(state, FALSE, &stream);
  if (SUCCEEDED(hr)) hr = persist->Load(stream);
  if (stream) stream->Release();
  persist->Release();
  if (SUCCEEDED(hr)) PostNotice(kNoticePresetLoaded);
  return SUCCEEDED(hr);
}

// ---- Life cycle ----

CMixerStrip::~CMixerStrip() { Teardown(); }

// Creates the engine channel and, for master and effect strips, a hidden right half. The unit must
// already have a mixer. creationValue is the side asked for: nonzero means the right hand. After
// FALSE the strip may already hold a channel, which the destructor releases.
BOOL CMixerStrip::Init(CMixerUnit* unit, const MixerUnitAddress* address, int creationValue) {
  if (!unit || !address || !unit->GetMixer()) return FALSE;
  const int engineKind = EngineKind(address->kind);
  if (engineKind < 0) return FALSE;
  CMixer* mixer = unit->GetMixer();
  MixChannelRequest request{};
  request.unit = unit;
  request.index = address->index;
  request.value = static_cast<DWORD>(creationValue);
  if (FAILED(mixer->CreateEngineChannel(engineKind, &request)) || !request.channel) return FALSE;
  m_unit = unit;
  m_mixer = mixer;
  m_channel = request.channel;
  m_address = *address;
  // The side is taken from the request after the engine call, not from the argument.
  m_rightHand = request.value != 0;
  // Strip kinds serve as bits here: the engine options hold one for each kind that is to be
  // metered.
  if (mixer->EngineOptions() & address->kind) SetMetering(TRUE);
  // Master and effect strips are stereo through a second strip that has index -1. That index also
  // ends the recursion, as the inner Init does not come in here again.
  if (IsMasterOrEff() && address->index != -1) {
    auto right = std::make_unique<CMixerStrip>();
    const MixerUnitAddress hidden{address->kind, address->unit, -1};
    if (!right->Init(unit, &hidden, 1)) return FALSE;
    // Ownership passes from the unique_ptr to a plain pointer that Teardown deletes. Both partner
    // links must stand before MakePair, which gives up without a partner. MakePair marks only this
    // strip as paired, so the hidden half is marked after it.
    m_hiddenRight = right.release();
    m_partner = m_hiddenRight;
    m_hiddenRight->m_partner = this;
    MakePair(kPairResetBoth);
    m_hiddenRight->m_paired = TRUE;
  }
  // The port comes last, as the host is given this strip by pointer and should find its channel
  // and pair in place.
  RegisterPort(GUID{});
  return TRUE;
}

// Gives the strip its port and automation at the host, dropping any earlier ones first. Hidden
// halves, with index -1, get none. The owner id goes in by pointer, and what the host leaves in it
// is what is stored.
void CMixerStrip::RegisterPort(const GUID& owner) {
  if (m_address.index == -1 || !m_mixer || !m_mixer->Host()) return;
  if (m_port || m_automation) UnregisterPort();
  GUID id = owner;
  int port = 0;
  m_automation = m_mixer->Host()->RegisterStripPort(this, &id, &port);
  // Port 0 means none was given. The automation pointer may be set all the same, so UnregisterPort
  // tests both values and not the port alone.
  if (!port) return;
  m_port = port;
  m_portOwner = id;
  // The mode may have been chosen while there was no automation, so it is handed over again here.
  if (m_automation) m_automation->SetMode(m_automationMode);
}

void CMixerStrip::UnregisterPort() {
  if (m_address.index == -1 || !m_mixer || !m_mixer->Host()) return;
  if (m_port || m_automation) m_mixer->Host()->UnregisterStripPort(m_automation, m_port);
  m_automation = nullptr;
  m_port = 0;
}

// The order matters: the port goes first, so the host lets go of the strip while it is whole, then
// the inserts, which still use the channel, and the channel last. Only the hidden half is deleted;
// the partner of an ordinary pair belongs to someone else.
void CMixerStrip::Teardown() {
  UnregisterPort();
  ReleaseInserts();
  if (m_hiddenRight) {
    delete m_hiddenRight;
    m_hiddenRight = nullptr;
    m_partner = nullptr;
  }
  if (m_channel) {
    m_channel->Release();
    m_channel = nullptr;
  }
}

// Looks up the strips that sends and buses lead to and keeps plain pointers to them. They must be
// looked up again when one of those strips goes away. While an entry is null, the setters for it
// do nothing and the getters give their fallback.
void CMixerStrip::ResolveTargets() {
  if (!m_mixer) return;
  for (int i = 0; i < 4; ++i) {
    m_effTargets[i] = m_mixer->FindStrip(kEff, i);
    m_auxTargets[i] = m_mixer->FindStrip(kAux, i);
    m_busTargets[i] = m_mixer->FindStrip(kBus, i);
  }
  m_masterTarget = m_mixer->FindStrip(kMaster, 0);
}

// ---- Reports ----

CMixerStrip* CMixerStrip::PropagationPartner(BOOL propagate) const {
  // Names the strip a change is repeated on, or null. Setters call it with propagate FALSE on the
  // partner, so a change crosses the pair once and does not bounce back. Master and effect strips
  // get null although they are paired with a hidden half.
  return propagate && m_paired && m_partner && !IsMasterOrEff() ? m_partner : nullptr;
}

// Code 0 stands for a change without a parameter number: automation is not told, but the host
// still is, so it can refresh what it shows.
void CMixerStrip::NotifyChange(uint32_t code, int index, int value, int extra) {
  if (code && m_automation) m_automation->OnParamChange(code, index, value, extra);
  if (m_mixer && m_mixer->Host()) m_mixer->Host()->OnStripChange(m_address, code, index, value, extra);
}

// ---- Setters ----

void CMixerStrip::SetVolume(int value, int extra, BOOL propagate) {
  // Most setters follow this pattern: the engine is asked first, and if it refuses, nothing is
  // reported and the partner is left alone.
  if (!m_channel || FAILED(m_channel->SetVolume(value, IsMe()))) return;
  NotifyChange(kParamVolume, 0, value, extra);
  if (CMixerStrip* p = PropagationPartner(propagate)) p->SetVolume(value, extra, FALSE);
}

void CMixerStrip::SetEffInputLevel(int level, int extra, BOOL propagate) {
  if (!m_channel || FAILED(m_channel->SetInputLevel(level, IsMe()))) return;
  NotifyChange(kParamEffInputLevel, 0, level, extra);
  if (CMixerStrip* p = PropagationPartner(propagate)) p->SetEffInputLevel(level, extra, FALSE);
}

void CMixerStrip::SetBalance(int value, int extra) {
  value = ClampPan(value);
  if (!m_channel || FAILED(m_channel->SetBalance(value - 1))) return;
  NotifyChange(kParamBalance, 0, value, extra);
}

void CMixerStrip::SetPan(int value, int extra) {
  value = ClampPan(value);
  if (!m_channel || FAILED(m_channel->SetPan(value - 1))) return;
  NotifyChange(kParamPan, 0, value, extra);
}

// Makes the same engine call as SetPan but reports under its own code, so automation can tell the
// left side of an effect strip from its right.
void CMixerStrip::SetPanL(int value, int extra) {
  value = ClampPan(value);
  if (!m_channel || FAILED(m_channel->SetPan(value - 1))) return;
  NotifyChange(kParamPanL, 0, value, extra);
}

// Writes to the partner's channel, yet the report comes from this strip, because the hidden right
// half has no port or automation of its own.
void CMixerStrip::SetPanR(int value, int extra) {
  value = ClampPan(value);
  if (!m_partner || !m_partner->m_channel || FAILED(m_partner->m_channel->SetPan(value - 1))) return;
  NotifyChange(kParamPanR, 0, value, extra);
}

void CMixerStrip::RefreshActive() {
  if (!m_channel || !m_mixer) return;
  if (m_address.kind != kCh && m_address.kind != kSynth) return;
  // While any strip is soloed, only solo decides: a soloed strip sounds even when muted, and one
  // that is neither soloed nor muted is silent. With no solo anywhere, mute decides.
  const BOOL active = m_mixer->IsAnySolo() ? m_solo : !m_mute;
  m_channel->SetActive(active, IsMe());
}

// Changes the mute flag only when the engine took the new state, and reports the flag as it then
// stands, even if nothing changed. The partner gets the value asked for, not this strip's result.
void CMixerStrip::SetMute(BOOL mute, int extra, BOOL propagate) {
  mute = mute ? TRUE : FALSE;
  if (mute != m_mute && m_channel) {
    const bool soloKind = m_address.kind == kCh || m_address.kind == kSynth;
    // Solo outranks mute. If another channel is soloed, taking the mute off here gives active =
    // FALSE: the flag is cleared but the strip stays silent until the solo ends. Kinds without
    // solo look only at the mute.
    const BOOL active = m_solo || (!mute && !(soloKind && m_mixer->IsAnySolo()));
    if (SUCCEEDED(m_channel->SetActive(active, IsMe()))) m_mute = mute;
  }
  NotifyChange(kParamMute, 0, m_mute ? 127 : 0, extra);
  if (CMixerStrip* p = PropagationPartner(propagate)) p->SetMute(mute, extra, FALSE);
}

void CMixerStrip::SetSolo(BOOL solo, int extra, BOOL propagate) {
  if (m_address.kind != kCh && m_address.kind != kSynth) return;
  solo = solo ? TRUE : FALSE;
  // AddSolo and RemoveSolo must stay in balance, so they run only on a real change; setting the
  // same solo twice does not count twice.
  if (solo != m_solo && m_channel) {
    m_solo = solo;
    if (solo) {
      m_channel->SetActive(TRUE, FALSE);
      m_mixer->AddSolo();
    } else {
      // This strip's solo is taken off the count first, so that IsAnySolo speaks of the others. If
      // one is left, this channel falls silent. If none is, the channel is not touched here, and
      // RefreshActive is the method that goes back to the mute.
      m_mixer->RemoveSolo();
      if (m_mixer->IsAnySolo()) m_channel->SetActive(FALSE, FALSE);
    }
  }
  NotifyChange(kParamSolo, 0, m_solo ? 127 : 0, extra);
  if (CMixerStrip* p = PropagationPartner(propagate)) p->SetSolo(solo, extra, FALSE);
}

void CMixerStrip::SetAutomationMode(int mode, int extra, BOOL propagate) {
  if (mode < 0 || mode > 3) return;
  // The mode is kept even without automation, so that RegisterPort can pass it on later.
  m_automationMode = mode;
  if (m_automation) m_automation->SetMode(mode);
  NotifyChange(kParamAutomationMode, 0, mode, extra);
  if (CMixerStrip* p = PropagationPartner(propagate)) p->SetAutomationMode(mode, extra, FALSE);
}

void CMixerStrip::SetEffSendOn(int send, BOOL on, int extra, BOOL propagate) {
  if (!ValidSend(send) || !m_channel) return;
  // A forced send stays off, post and at level 0, whatever the caller asks; the two setters below
  // hold the other two values. The changed value is also the one reported and passed to the
  // partner.
  if (EffSendForced(send)) on = FALSE;
  if (!m_effTargets[send] || FAILED(m_channel->SetSendOn(TargetChannel(m_effTargets[send]), on, IsMe()))) return;
  NotifyChange(kParamEffSendOn, send, on ? 127 : 0, extra);
  if (CMixerStrip* p = PropagationPartner(propagate)) p->SetEffSendOn(send, on, extra, FALSE);
}

void CMixerStrip::SetEffSendPost(int send, BOOL post, int extra, BOOL propagate) {
  if (!ValidSend(send) || !m_channel) return;
  if (EffSendForced(send)) post = TRUE;
  if (!m_effTargets[send] || FAILED(m_channel->SetSendPost(TargetChannel(m_effTargets[send]), post, IsMe()))) return;
  NotifyChange(0, 0, 0, extra);
  if (CMixerStrip* p = PropagationPartner(propagate)) p->SetEffSendPost(send, post, extra, FALSE);
}

void CMixerStrip::SetEffSendLevel(int send, int level, int extra, BOOL propagate) {
  if (!ValidSend(send) || !m_channel) return;
  if (EffSendForced(send)) level = 0;
  if (!m_effTargets[send] || FAILED(m_channel->SetSendLevel(TargetChannel(m_effTargets[send]), level, IsMe()))) return;
  NotifyChange(kParamEffSendLevel, send, level, extra);
  if (CMixerStrip* p = PropagationPartner(propagate)) p->SetEffSendLevel(send, level, extra, FALSE);
}

namespace {
// The other AUX of a pair: AUX n's neighbour (0-based: 1 for 0, 0 for 1, ...).
int MirrorAux(int send) { return send ^ 1; }
}  // namespace

// Two kinds of copy can meet here. mirror repeats the change on the neighbouring AUX when that AUX
// is paired, and propagate repeats it on the partner strip. With both set, send 2 reaches sends 2
// and 3 on this strip and then on the partner. The mirrored call has both flags off, so it ends
// there.
void CMixerStrip::SetAuxSendOn(int send, BOOL on, BOOL mirror, int extra, BOOL propagate) {
  if (!ValidSend(send) || !m_channel || !m_auxTargets[send]) return;
  if (FAILED(m_channel->SetSendOn(TargetChannel(m_auxTargets[send]), on, IsMe()))) return;
  NotifyChange(kParamAuxSendOn, send, on ? 127 : 0, extra);
  if (mirror && m_auxTargets[send]->IsPaired()) SetAuxSendOn(MirrorAux(send), on, FALSE, extra, FALSE);
  if (CMixerStrip* p = PropagationPartner(propagate)) p->SetAuxSendOn(send, on, mirror, extra, FALSE);
}

void CMixerStrip::SetAuxSendPost(int send, BOOL post, BOOL mirror, int extra, BOOL propagate) {
  if (!ValidSend(send) || !m_channel || !m_auxTargets[send]) return;
  if (FAILED(m_channel->SetSendPost(TargetChannel(m_auxTargets[send]), post, IsMe()))) return;
  NotifyChange(0, 0, 0, extra);
  if (mirror && m_auxTargets[send]->IsPaired()) SetAuxSendPost(MirrorAux(send), post, FALSE, extra, FALSE);
  if (CMixerStrip* p = PropagationPartner(propagate)) p->SetAuxSendPost(send, post, mirror, extra, FALSE);
}

void CMixerStrip::SetAuxSendLevel(int send, int level, BOOL mirror, int extra, BOOL propagate) {
  if (!ValidSend(send) || !m_channel || !m_auxTargets[send]) return;
  if (FAILED(m_channel->SetSendLevel(TargetChannel(m_auxTargets[send]), level, IsMe()))) return;
  NotifyChange(kParamAuxSendLevel, send, level, extra);
  if (mirror && m_auxTargets[send]->IsPaired()) SetAuxSendLevel(MirrorAux(send), level, FALSE, extra, FALSE);
  if (CMixerStrip* p = PropagationPartner(propagate)) p->SetAuxSendLevel(send, level, mirror, extra, FALSE);
}

// Works out which engine channels form the left and right of the target. Bus 2 unpaired gives left
// only and bus 3 unpaired right only; if they are paired, either number gives bus 2 as left and
// bus 3 as right. A pair whose other half is not there is left unassigned.
void CMixerStrip::SetBusAssign(int bus, BOOL on, BOOL propagate) {
  if (bus < 0 || bus >= 4 || !m_channel) return;
  // BUS numbers from 1: an odd number here (0-based even) is the left of a pair.
  CMixerStrip* left = nullptr;
  CMixerStrip* right = nullptr;
  CMixerStrip* b = m_busTargets[bus];
  if (!b) return;
  if ((bus & 1) == 0) {
    if (b->IsPaired()) {
      if (bus + 1 >= 4 || !m_busTargets[bus + 1]) return;
      left = b;
      right = m_busTargets[bus + 1];
    } else {
      left = b;
    }
  } else {
    if (b->IsPaired()) {
      if (!m_busTargets[bus - 1]) return;
      left = m_busTargets[bus - 1];
      right = b;
    } else {
      right = b;
    }
  }
  if (FAILED(m_channel->AssignBus(TargetChannel(left), TargetChannel(right), on, IsMe()))) return;
  NotifyChange(0, 0, 0, 0);
  if (CMixerStrip* p = PropagationPartner(propagate)) p->SetBusAssign(bus, on, FALSE);
}

void CMixerStrip::SetStereoAssign(BOOL on, BOOL propagate) {
  // The master's right side is its hidden half, so an assignment needs both it and the master to
  // exist.
  if (!m_channel || !m_masterTarget || !m_masterTarget->m_partner) return;
  if (FAILED(m_channel->AssignBus(m_masterTarget->m_channel, m_masterTarget->m_partner->m_channel, on, IsMe()))) return;
  NotifyChange(0, 0, 0, 0);
  if (CMixerStrip* p = PropagationPartner(propagate)) p->SetStereoAssign(on, FALSE);
}

void CMixerStrip::SetDirectOut(BOOL on, BOOL propagate) {
  if (!m_channel || FAILED(m_channel->SetDirectOut(on, IsMe()))) return;
  if (CMixerStrip* p = PropagationPartner(propagate)) p->SetDirectOut(on, FALSE);
}

// Fits the port to the strip before asking the engine. The main master turns -1 into the host's
// default port, and effect strips have no port at all.
void CMixerStrip::SetOutputPort(int port) {
  if (!m_channel) return;
  if (m_address.kind == kMaster && m_address.index == 0 && port == -1) port = m_mixer->Host()->DefaultOutputPort();
  // In a pair the left side takes the even port and the right side the odd one: asked for port 5,
  // the left strip gets 4 and the right gets 5.
  if (m_address.kind == kEff) port = -1;
  else if (m_paired && port >= 0) port = (port & ~1) + (m_rightHand ? 1 : 0);
  if (FAILED(m_channel->SetOutputPort(port, m_paired))) return;
  NotifyChange(0, 0, 0, 0);
}

// With propagate FALSE this only records the mode and reports, without an engine call. Otherwise
// it moves the input of the strip or of the whole pair; kinds other than kCh get port -1.
void CMixerStrip::SetInputPort(int port, int mode, BOOL propagate) {
  if (!propagate) {
    NotifyChange(0, 0, 0, 0);
    m_inputMode = mode;
    return;
  }
  if (m_address.kind != kCh) port = -1;
  const BOOL paired = m_paired;
  // The input is switched off before its port changes and stays off, so a caller that wants it on
  // must call SetInputOn afterwards, as ApplyParams does.
  SetInputOn(FALSE, TRUE, propagate);
  if (!m_channel || FAILED(m_channel->SetInputPort(port, paired, paired ? mode : 0))) return;
  NotifyChange(0, 0, 0, 0);
  // The mode has a meaning only in a pair; a single strip is kept at 1. The engine call above
  // covered both sides, so the partner's copy is just brought into line.
  m_inputMode = paired ? mode : 1;
  if (paired && m_partner) {
    m_partner->NotifyChange(0, 0, 0, 0);
    m_partner->m_inputMode = m_inputMode;
  }
}

void CMixerStrip::SetInputOn(BOOL on, BOOL release, BOOL propagate) {
  if (!m_channel) return;
  // The ports about to be used are released at the mixer before the input goes on; in mode 0 that
  // includes the partner's port. The partner's own call below passes release FALSE, as that work
  // is done by then.
  if (on && release && m_mixer) {
    const int port = GetInputPort();
    m_mixer->ReleaseInput(port);
    if (m_inputMode == 0 && m_partner) m_mixer->ReleaseInput(m_partner->GetInputPort());
  }
  if (FAILED(m_channel->SetInputOn(on, IsMe()))) return;
  NotifyChange(0, 0, 0, 0);
  if (CMixerStrip* p = PropagationPartner(propagate)) p->SetInputOn(on, FALSE, FALSE);
}

void CMixerStrip::SetInputLevelSwitch(int value) {
  if (!m_channel || FAILED(m_channel->SetInputLevelSwitch(value, m_paired))) return;
  NotifyChange(0, 0, 0, 0);
}

void CMixerStrip::SetMetering(BOOL on) {
  if (m_channel) m_channel->SetMetering(on, m_paired);
}

void CMixerStrip::SetName(const std::string& name) {
  m_name = name.substr(0, 31);
  NotifyChange(kParamName, 0, 0, 1);
}

// Reports the state the effect really has, not the one asked for, so a switch that was refused
// goes back on the display. An empty slot reports without a code.
void CMixerStrip::SetInsertOn(int slot, BOOL on, int extra) {
  CInsertEffect* fx = GetInsert(slot);
  if (!fx) {
    NotifyChange(0, 0, 0, extra);
    return;
  }
  // A change of the user's that the effect cannot take is told, with the effect's name.
  if (!fx->SetOn(on, extra) && extra && m_mixer && m_mixer->Host()) {
    InsertEffectSpec spec{};
    fx->GetSpec(&spec);
    m_mixer->Host()->ShowError(kStrInvalidEffect, m_mixer->Host()->GetPlugName(spec));
  }
  NotifyChange(kParamInsertOn, slot, fx->IsOn() ? 127 : 0, extra);
}

// ---- Getters ----

int CMixerStrip::GetVolume() const {
  int v = 0;
  return m_channel && SUCCEEDED(m_channel->GetVolume(&v)) ? v : 0;
}

int CMixerStrip::GetEffInputLevel() const {
  int v = 0;
  return m_channel && SUCCEEDED(m_channel->GetInputLevel(&v)) ? v : 0;
}

int CMixerStrip::GetBalance() const {
  int v = 0;
  // 64, the middle, is the answer when the engine has none, so a missing channel does not look
  // panned to one side.
  return m_channel && SUCCEEDED(m_channel->GetBalance(&v)) ? v + 1 : 64;
}

int CMixerStrip::GetPan() const {
  int v = 0;
  return m_channel && SUCCEEDED(m_channel->GetPan(&v)) ? v + 1 : 64;
}

int CMixerStrip::GetPanR() const { return m_partner ? m_partner->GetPan() : 64; }

// Shared reader for the six send getters, which pass the target table and the engine method to
// call. A bad send number, no channel, no target or a failed call gives the fallback: off, post
// and level 0.
int CMixerStrip::ReadSend(const std::array<CMixerStrip*, 4>& targets, int send,
                          HRESULT (STDMETHODCALLTYPE IMixChannel::*get)(IMixChannel*, int*), int fallback) const {
  int v = fallback;
  return ValidSend(send) && m_channel && targets[send] && SUCCEEDED((m_channel->*get)(TargetChannel(targets[send]), &v)) ? v : fallback;
}

BOOL CMixerStrip::GetEffSendOn(int send) const { return ReadSend(m_effTargets, send, &IMixChannel::GetSendOn, FALSE); }
BOOL CMixerStrip::GetEffSendPost(int send) const { return ReadSend(m_effTargets, send, &IMixChannel::GetSendPost, TRUE); }
int CMixerStrip::GetEffSendLevel(int send) const { return ReadSend(m_effTargets, send, &IMixChannel::GetSendLevel, 0); }
BOOL CMixerStrip::GetAuxSendOn(int send) const { return ReadSend(m_auxTargets, send, &IMixChannel::GetSendOn, FALSE); }
BOOL CMixerStrip::GetAuxSendPost(int send) const { return ReadSend(m_auxTargets, send, &IMixChannel::GetSendPost, TRUE); }
int CMixerStrip::GetAuxSendLevel(int send) const { return ReadSend(m_auxTargets, send, &IMixChannel::GetSendLevel, 0); }

BOOL CMixerStrip::GetBusAssign(int bus) const {
  BOOL on = FALSE;
  if (bus < 0 || bus >= 4 || !m_channel || !m_busTargets[bus]) return FALSE;
  // The odd buses, counted from 0, are the right sides, and the engine is told which side is asked
  // about.
  return SUCCEEDED(m_channel->GetBusAssign(TargetChannel(m_busTargets[bus]), (bus & 1) ? TRUE : FALSE, &on)) ? on : FALSE;
}

BOOL CMixerStrip::GetStereoAssign() const {
  BOOL on = FALSE;
  return m_channel && m_masterTarget && SUCCEEDED(m_channel->GetBusAssign(m_masterTarget->m_channel, FALSE, &on)) ? on : FALSE;
}

BOOL CMixerStrip::GetDirectOut() const {
  BOOL on = FALSE;
  return m_channel && SUCCEEDED(m_channel->GetDirectOut(&on)) ? on : FALSE;
}

int CMixerStrip::GetOutputPort() const {
  int port = -1;
  return m_channel && SUCCEEDED(m_channel->GetOutputPort(&port)) ? port : -1;
}

int CMixerStrip::GetInputPort(int* mode) const {
  int port = -1;
  return m_channel && SUCCEEDED(m_channel->GetInputPort(&port, mode)) ? port : -1;
}

BOOL CMixerStrip::GetInputOn() const {
  BOOL on = FALSE;
  return m_channel && SUCCEEDED(m_channel->GetInputOn(&on)) ? on : FALSE;
}

int CMixerStrip::GetInputLevelSwitch() const {
  int v = 1;
  return m_channel && SUCCEEDED(m_channel->GetInputLevelSwitch(&v)) ? v : 1;
}

// ---- Parameter blocks ----

void CMixerStrip::ResendParam(uint32_t code, int index, int extra, BOOL propagate) {
  // Reads the current value and sends it through its own setter, so that automation, the host and,
  // if asked, the partner hear it again. The Pre codes go through the Post setters, which report
  // without a code.
  switch (code) {
    case kParamVolume: SetVolume(GetVolume(), extra, propagate); break;
    case kParamPan: SetPan(GetPan(), extra); break;
    case kParamPanL: SetPanL(GetPan(), extra); break;
    case kParamPanR: SetPanR(GetPanR(), extra); break;
    case kParamBalance: SetBalance(GetBalance(), extra); break;
    case kParamEffInputLevel: SetEffInputLevel(GetEffInputLevel(), extra, propagate); break;
    case kParamInsertOn: SetInsertOn(index, GetInsert(index) && GetInsert(index)->IsOn(), extra); break;
    case kParamEffSendLevel: SetEffSendLevel(index, GetEffSendLevel(index), extra, propagate); break;
    case kParamEffSendPre: SetEffSendPost(index, GetEffSendPost(index), extra, propagate); break;
    case kParamEffSendOn: SetEffSendOn(index, GetEffSendOn(index), extra, propagate); break;
    case kParamAuxSendLevel: SetAuxSendLevel(index, GetAuxSendLevel(index), TRUE, extra, propagate); break;
    case kParamAuxSendPre: SetAuxSendPost(index, GetAuxSendPost(index), TRUE, extra, propagate); break;
    case kParamAuxSendOn: SetAuxSendOn(index, GetAuxSendOn(index), TRUE, extra, propagate); break;
    case kParamName: SetName(m_name); break;
    case kParamMute: SetMute(m_mute, extra, propagate); break;
    case kParamSolo: SetSolo(m_solo, extra, propagate); break;
    case kParamAutomationMode: SetAutomationMode(m_automationMode, extra, propagate); break;
    default: break;
  }
}

// Fills a block with what this kind of strip has; the rest stays 0 from the memset. Returns FALSE
// for an unknown kind, with the block cleared.
BOOL CMixerStrip::GetParams(MixerUnitParams* b, BOOL withInserts) const {
  if (!b) return FALSE;
  std::memset(b, 0, sizeof *b);
  const int k = m_address.kind;
  if (k != kCh && k != kSynth && k != kEff && k != kAux && k != kBus && k != kMaster) return FALSE;
  const bool source = k == kCh || k == kSynth;
  if (source || k == kAux || k == kBus) {
    b->paired = m_paired;
    b->rightHand = m_rightHand;
  }
  if (k == kCh) {
    b->inputOn = GetInputOn();
    b->inputPort = GetInputPort();
    b->inputMode = m_inputMode;
  }
  if (k == kEff) b->effInputLevel = GetEffInputLevel();
  if (withInserts && k != kAux)
    for (int s = 0; s < 4; ++s) GetInsertState(s, &b->inserts[s]);
  if (source || k == kEff)
    for (int s = 0; s < 4; ++s) {
      // The block stores pre where the engine stores post, so the flag is turned round here and
      // back again in ApplySends.
      b->effSends[s] = {GetEffSendOn(s), !GetEffSendPost(s), GetEffSendLevel(s)};
      b->auxSends[s] = {GetAuxSendOn(s), !GetAuxSendPost(s), GetAuxSendLevel(s)};
      b->busAssign[s] = GetBusAssign(s);
    }
  b->mute = m_mute;
  if (source) b->solo = m_solo;
  if (source || k == kBus) b->pan = GetPan();
  // A master has no pan, so the field carries its balance, and ApplyParams reads it back the same
  // way.
  if (k == kMaster) b->pan = GetBalance();
  if (k == kEff) {
    b->panL = GetPan();
    b->panR = GetPanR();
  }
  b->volume = GetVolume();
  // The block's flag is the reverse of the engine's switch: 0 there is 1 here, and any other value
  // is 0. ApplyParams turns it back.
  if (source) b->inputLevelSwitch = GetInputLevelSwitch() == 0 ? 1 : 0;
  if (k != kEff) b->outputPort = GetOutputPort();
  if (source || k == kEff || k == kBus) b->stereoAssign = GetStereoAssign();
  if (source || k == kEff) b->directOut = GetDirectOut();
  // ApplyParams reads the name with the same bound of 31 characters.
  std::strncpy(b->name, m_name.c_str(), 31);
  b->automationMode = m_automationMode;
  return TRUE;
}

// Copies run across AUX pairs and strip pairs, so for paired AUX sends the later entry wins: with
// level 90 for send 0 and 70 for send 1, both end at 70.
void CMixerStrip::ApplySends(const MixerUnitParams* b) {
  for (int s = 0; s < 4; ++s) {
    SetEffSendOn(s, b->effSends[s].on, 0, TRUE);
    SetEffSendPost(s, !b->effSends[s].pre, 0, TRUE);
    SetEffSendLevel(s, b->effSends[s].level, 0, TRUE);
    SetAuxSendOn(s, b->auxSends[s].on, TRUE, 0, TRUE);
    SetAuxSendPost(s, !b->auxSends[s].pre, TRUE, 0, TRUE);
    SetAuxSendLevel(s, b->auxSends[s].level, TRUE, 0, TRUE);
  }
}

// An entry of kind 0 empties its slot, and one equal to what the slot holds only sets the switch.
void CMixerStrip::ApplyInserts(const MixerUnitParams* b) {
  for (int s = 0; s < 4; ++s) {
    const InsertEffectSpec spec{b->inserts[s].kind, b->inserts[s].index};
    SetInsertBySpec(s, &spec, b->inserts[s].enabled);
  }
}

// Restores a whole strip from a block, with pair, inserts, ports, modes and name; SetParams below
// leaves those alone. The order in each case matters, because some setters undo others.
void CMixerStrip::ApplyParams(const MixerUnitParams* b, BOOL withInserts) {
  if (!b) return;
  const int k = m_address.kind;
  auto pairAndInserts = [&] {
    // The right side of a stored pair is skipped, as the left side's block makes the pair and
    // fills its inserts. This runs before pan, mute and ports, since MakePair overwrites all of
    // them.
    if (!m_rightHand || !b->paired) {
      SetPair(b->paired, kPairLeftFirst, TRUE);
      if (withInserts) ApplyInserts(b);
    }
  };
  auto sends = [&] { ApplySends(b); };
  auto buses = [&] {
    for (int s = 0; s < 4; ++s) SetBusAssign(s, b->busAssign[s], TRUE);
  };
  const std::string name(b->name, strnlen(b->name, 31));
  switch (k) {
    case kMaster:
      SetVolume(b->volume, 0, TRUE);
      SetBalance(b->pan, 0);
      if (withInserts) ApplyInserts(b);
      SetMute(b->mute, 0, TRUE);
      SetAutomationMode(b->automationMode, 0, TRUE);
      SetOutputPort(b->outputPort);
      SetDirectOut(TRUE, TRUE);
      break;
    case kAux:
      // Here the strip's present state decides, not the block: a right side that is already paired
      // is left to its left side.
      if (!(m_rightHand && m_paired)) SetPair(b->paired, kPairLeftFirst, TRUE);
      SetVolume(b->volume, 0, TRUE);
      SetMute(b->mute, 0, TRUE);
      SetAutomationMode(b->automationMode, 0, TRUE);
      SetOutputPort(b->outputPort);
      SetDirectOut(TRUE, TRUE);
      break;
    case kBus:
      pairAndInserts();
      SetVolume(b->volume, 0, TRUE);
      SetPan(b->pan, 0);
      SetMute(b->mute, 0, TRUE);
      SetAutomationMode(b->automationMode, 0, TRUE);
      SetOutputPort(b->outputPort);
      SetDirectOut(TRUE, TRUE);
      SetStereoAssign(b->stereoAssign, TRUE);
      break;
    case kEff:
      SetEffInputLevel(b->effInputLevel, 0, TRUE);
      SetVolume(b->volume, 0, TRUE);
      SetPanL(b->panL, 0);
      SetPanR(b->panR, 0);
      sends();
      if (withInserts) ApplyInserts(b);
      SetMute(b->mute, 0, TRUE);
      SetAutomationMode(b->automationMode, 0, TRUE);
      buses();
      SetStereoAssign(b->stereoAssign, TRUE);
      break;
    case kCh:
    case kSynth:
      pairAndInserts();
      if (k == kCh) {
        // The port comes before the switch because SetInputPort turns the input off.
        SetInputPort(b->inputPort, b->inputMode, TRUE);
        SetInputOn(b->inputOn, TRUE, TRUE);
      }
      SetVolume(b->volume, 0, TRUE);
      SetPan(b->pan, 0);
      sends();
      SetMute(b->mute, 0, TRUE);
      SetSolo(b->solo, 0, TRUE);
      SetAutomationMode(b->automationMode, 0, TRUE);
      SetOutputPort(b->outputPort);
      SetDirectOut(b->directOut, TRUE);
      buses();
      SetStereoAssign(b->stereoAssign, TRUE);
      SetInputLevelSwitch(b->inputLevelSwitch ? 0 : 1);
      break;
    default: return;
  }
  SetName(name);
}

// Sets only the sound and routing values of a block. Pairs, inserts, ports, inputs, automation
// mode and name stay as the strip has them.
void CMixerStrip::SetParams(const MixerUnitParams* b) {
  if (!b) return;
  const int k = m_address.kind;
  auto sends = [&] { ApplySends(b); };
  switch (k) {
    case kMaster:
      SetVolume(b->volume, 0, TRUE);
      SetBalance(b->pan, 0);
      SetMute(b->mute, 0, TRUE);
      break;
    case kAux:
      SetVolume(b->volume, 0, TRUE);
      SetMute(b->mute, 0, TRUE);
      break;
    case kBus:
      SetVolume(b->volume, 0, TRUE);
      SetPan(b->pan, 0);
      SetMute(b->mute, 0, TRUE);
      SetStereoAssign(b->stereoAssign, TRUE);
      break;
    case kEff:
      SetEffInputLevel(b->effInputLevel, 0, TRUE);
      SetVolume(b->volume, 0, TRUE);
      SetPanL(b->panL, 0);
      SetPanR(b->panR, 0);
      sends();
      SetMute(b->mute, 0, TRUE);
      for (int s = 0; s < 4; ++s) SetBusAssign(s, b->busAssign[s], TRUE);
      SetStereoAssign(b->stereoAssign, TRUE);
      break;
    case kCh:
    case kSynth:
      SetVolume(b->volume, 0, TRUE);
      SetPan(b->pan, 0);
      sends();
      SetMute(b->mute, 0, TRUE);
      SetSolo(b->solo, 0, TRUE);
      SetDirectOut(b->directOut, TRUE);
      for (int s = 0; s < 4; ++s) SetBusAssign(s, b->busAssign[s], TRUE);
      SetStereoAssign(b->stereoAssign, TRUE);
      break;
    default: break;
  }
}

std::string CMixerStrip::GetDisplayName() const {
  const std::string kind = m_unit ? m_unit->GetKindName(m_address.kind) : std::string();
  if (m_address.kind == kMaster) return kind;
  // Strips are counted from 0 inside and from 1 on the screen, so index 4 ends in 5; a kSynth
  // strip has a slash before the number.
  return kind + (m_address.kind == kSynth ? "/" : "") + std::to_string(m_address.index + 1);
}

std::string CMixerStrip::GetTag() const {
  const std::string tag = m_unit ? m_unit->GetKindTag(m_address.kind) : std::string();
  return m_address.kind == kMaster ? tag : tag + std::to_string(m_address.index + 1);
}

// ---- Locks and meters ----

void CMixerStrip::SetLock(uint32_t bits, BOOL on) { m_lockBits = on ? (m_lockBits | bits) : (m_lockBits & ~bits); }

// Meant for the moment a user tries to change something: if one of the asked bits is locked, it
// also shows a message, so it is no silent query.
BOOL CMixerStrip::IsLocked(uint32_t bits) const {
  if (!(m_lockBits & bits)) return FALSE;
  if (m_mixer && m_mixer->Host()) m_mixer->Host()->ShowMessage(kStrLocked);
  return TRUE;
}

// Turns a linear level into one of 33 meter steps. Full scale, 1.0, is step 31 and anything above
// it 32. Zero is caught first because its logarithm is minus infinity, and levels more than 72 dB
// down also give 0.
int CMixerStrip::MeterStep(float level) {
  if (level == 0.0f) return 0;
  if (level > 1.0f) return 32;
  const double d = std::fabs(20.0 * std::log10(level));
  if (d > 72.0) return 0;
  const int whole = static_cast<int>(d);
  // The top 15 dB move one step per dB: 0.5 is about 6.02 dB down, whole is 6 and the step is 25.
  if (whole <= 15) return 31 - whole;
  // The first dB below full scale of each further step, from step 16 down to step 1.
  static constexpr int kFrom[] = {16, 17, 19, 22, 25, 28, 31, 34, 37, 40, 43, 46, 49, 53, 57, 61};
  // The walk goes down the table until the next entry lies below the level. At 20 dB down, 17 and
  // 19 are passed and 22 is not, so the step is 14.
  int step = 16;
  for (int i = 1; i < 16 && whole >= kFrom[i]; ++i) step = 16 - i;
  return step;
}

void CMixerStrip::ReadMeter(BOOL reset, BOOL both) {
  if (reset) m_level = m_peak = 0.0f;
  float level = 0.0f;
  if (m_channel && SUCCEEDED(m_channel->GetMeter(&level))) {
    m_level = level;
    const bool hold = m_mixer && m_mixer->Host() && m_mixer->Host()->PeakHold();
    // Without peak hold the peak reads 0. With it, the peak only rises, until a call with reset
    // clears it.
    if (!hold) m_peak = 0.0f;
    else if (m_level > m_peak) m_peak = m_level;
  }
  // The partner is read with both off, otherwise the two strips would call each other without end.
  if (both && m_partner) m_partner->ReadMeter(reset, FALSE);
}

void CMixerStrip::GetMeter(int* level, int* peak) const {
  if (level) *level = MeterStep(m_level);
  if (peak) *peak = MeterStep(m_peak);
}

void CMixerStrip::GetStereoMeter(int* levelL, int* levelR, int* peakL, int* peakR) const {
  GetMeter(levelL, peakL);
  if (m_partner) {
    m_partner->GetMeter(levelR, peakR);
  } else {
    if (levelR) *levelR = 0;
    if (peakR) *peakR = 0;
  }
}

void CMixerStrip::OnMixerEvent(int code, int) {
  if (code == 16) RefreshActive();
}

// ---- Inserts ----

CInsertEffect* CMixerStrip::GetInsert(int slot) const { return ValidSlot(slot) ? m_inserts[slot].get() : nullptr; }

int CMixerStrip::CountInserts() const {
  return static_cast<int>(std::count_if(m_inserts.begin(), m_inserts.end(), [](const auto& i) { return i != nullptr; }));
}

// n counts filled slots from 0: with slots 0 and 2 filled, n = 1 gives 2. Too large an n gives 0,
// which looks like a real slot, so callers keep n below CountInserts.
int CMixerStrip::NthFilledSlot(int n) const {
  for (int s = 0; s < 4; ++s)
    if (m_inserts[s] && n-- == 0) return s;
  return 0;
}

// Puts the effect named by the spec into the slot; a null spec or kind 0 empties it. What was kept
// for the slot is dropped in every case.
void CMixerStrip::SetInsertBySpec(int slot, const InsertEffectSpec* spec, BOOL on) {
  if (!ValidSlot(slot)) return;
  m_kept[slot] = {};
  InsertEffectSpec current{};
  if (m_inserts[slot]) m_inserts[slot]->GetSpec(&current);
  // The same effect is not built anew, since that would lose its settings; only its switch is set.
  if (m_inserts[slot] && spec && current == *spec) {
    m_inserts[slot]->SetOn(on, 0);
    NotifyChange(0, 0, 0, 0);
    return;
  }
  if (spec && spec->kind != 0) {
    // The old effect goes before the new one is built. If the new one cannot be created, the slot
    // stays empty and no change is reported.
    m_inserts[slot].reset();
    auto fx = std::make_unique<CInsertEffect>();
    if (fx->CreateFromSpec(this, slot, spec, on, 0)) {
      // The effect must be in m_inserts before the delay is reported, because the sum is taken
      // from there.
      m_inserts[slot] = std::move(fx);
      NotifyChange(0, 0, 0, 0);
      ReportInsertDelay();
    }
    return;
  }
  m_inserts[slot].reset();
  NotifyChange(0, 0, 0, 0);
}

void CMixerStrip::GetInsertState(int slot, InsertEffectState* state) const {
  if (!state) return;
  *state = {};
  // The state comes from the strip InsertHolder names, which need not be this one, while
  // GetInsertSpec below looks at this strip's own slots.
  if (CInsertEffect* fx = InsertHolder()->GetInsert(slot)) fx->GetState(state);
}

void CMixerStrip::GetInsertSpec(int slot, InsertEffectSpec* spec) const {
  if (!spec) return;
  *spec = {};
  if (CInsertEffect* fx = GetInsert(slot)) fx->GetSpec(spec);
}

void CMixerStrip::ReleaseInserts() {
  for (auto& i : m_inserts) i.reset();
}

void CMixerStrip::NotifyInserts(int knobMode) {
  for (const auto& i : m_inserts)
    if (i) i->Notify(knobMode);
}

// Adds up the delays of the inserts that are on and gives the host the sum for this channel. With
// delays of 64 and 32 on and 100 off, that is 96; a negative delay counts as 0. In a pair the left
// side reports the same sum for both channels and the right side reports nothing.
void CMixerStrip::ReportInsertDelay() {
  if (m_address.kind != kCh || !m_mixer || !m_mixer->Host()) return;
  if (m_paired && m_rightHand) return;
  int sum = 0;
  for (const auto& i : m_inserts)
    if (i && i->IsOn()) sum += std::max(0, i->GetDelay());
  m_mixer->Host()->SetHostChannelDelay(m_address.index, sum);
  if (m_paired && m_partner) m_mixer->Host()->SetHostChannelDelay(m_partner->m_address.index, sum);
}

// ---- Pairs ----

BOOL CMixerStrip::SetPair(BOOL on, int operation, BOOL work) {
  // Makes or parts a pair. With work FALSE it sets just the flag and switches the input off, which
  // is how the partner is brought along. The right side of an ordinary pair cannot start the work:
  // nothing changes and the call returns FALSE.
  on = on ? TRUE : FALSE;
  if (on == m_paired) return TRUE;
  if (!work) {
    m_paired = on;
  } else if (m_partner && (!m_rightHand || IsMasterOrEff())) {
    // Both sides go to automation mode 1 before the work and stay there if it succeeds; the old
    // modes are needed only to undo a failure.
    const int modes[2] = {GetAutomationMode(), m_partner->GetAutomationMode()};
    SetAutomationMode(1, 1, FALSE);
    m_partner->SetAutomationMode(1, 1, FALSE);
    // A pair the engine could not make or part leaves both sides as they were.
    if (!(on ? MakePair(operation) : BreakPair())) {
      SetAutomationMode(modes[0], 1, FALSE);
      m_partner->SetAutomationMode(modes[1], 1, FALSE);
      return FALSE;
    }
    m_partner->SetPair(on, operation, FALSE);
  }
  if (!m_paired) m_inputMode = 1;
  SetInputOn(FALSE, TRUE, TRUE);
  return m_paired == on ? TRUE : FALSE;
}

// Joins this strip and its partner in the engine, then brings the strip's own state into line. The
// operation says whose settings the pair takes: this strip's, the partner's or, for any other
// value, a fresh set. FALSE means nothing was changed.
BOOL CMixerStrip::MakePair(int operation) {
  if (!m_partner || !m_channel) return FALSE;
  CMixerStrip* source = operation == kPairLeftFirst ? this : operation == kPairRightFirst ? m_partner : nullptr;
  if (!source) operation = kPairResetBoth;
  const int n = source ? source->CountInserts() : 0;
  // Room for at least one record is taken, so a strip without inserts does not ask for zero bytes.
  // Cleared records have null instances, which the release loop then skips.
  auto* records = static_cast<MixPairRecord*>(CoTaskMemAlloc(sizeof(MixPairRecord) * std::max(n, 1)));
  if (!records) return FALSE;
  std::memset(records, 0, sizeof(MixPairRecord) * std::max(n, 1));
  int made = 0;
  if (FAILED(m_channel->Pair(m_partner->m_channel, operation, n, records, nullptr, &made))) {
    CoTaskMemFree(records);
    return FALSE;
  }
  // This strip is filled before the partner is emptied, because with kPairRightFirst the specs and
  // states are read from the partner's inserts.
  bool removed = !ReplaceInserts(source, n, records);
  removed |= !m_partner->ReplaceInserts(nullptr, 0, nullptr);
  // Each insert made from a record took its own reference, so the records' references are released
  // here.
  for (int k = 0; k < n; ++k)
    if (records[k].instance) records[k].instance->Release();
  SetPan(1, 0);
  m_partner->SetPan(127, 0);
  // The flag must be set before the calls below: propagation and the port rules look at it, and
  // without it they would treat the strip as single.
  m_paired = TRUE;
  SetInputLevelSwitch(1);
  SetInputOn(FALSE, TRUE, TRUE);
  const bool soloKind = m_address.kind == kCh || m_address.kind == kSynth;
  if (operation == kPairLeftFirst) {
    m_partner->SetMute(m_mute, 0, FALSE);
    m_partner->SetSolo(m_solo, 0, FALSE);
    const int in = GetInputPort();
    // The pair's input starts at an even port, so 3 becomes 2. A negative port is tested first, as
    // -1 & ~1 would give -2.
    SetInputPort(in < 0 ? -1 : in & ~1, 0, TRUE);
    // Setting the port it already has moves the strip to the even port of the pair.
    SetOutputPort(GetOutputPort());
    if (soloKind) SetDirectOut(GetDirectOut(), TRUE);
  } else if (operation == kPairRightFirst) {
    SetMute(m_partner->m_mute, 0, FALSE);
    SetSolo(m_partner->m_solo, 0, FALSE);
    const int in = m_partner->GetInputPort();
    SetInputPort(in < 0 ? -1 : in & ~1, 0, TRUE);
    SetOutputPort(m_partner->GetOutputPort());
    if (soloKind) SetDirectOut(m_partner->GetDirectOut(), TRUE);
  } else {
    for (CMixerStrip* s : {this, m_partner}) {
      s->SetMute(FALSE, 0, FALSE);
      s->SetSolo(FALSE, 0, FALSE);
    }
    SetInputPort(m_mixer->Host() ? m_mixer->Host()->DefaultInputPort() : -1, 0, TRUE);
    SetOutputPort(-1);
    if (soloKind) SetDirectOut(FALSE, TRUE);
    SetVolume(101, 0, TRUE);
    if (m_address.kind == kBus) SetStereoAssign(TRUE, TRUE);
  }
  if (removed && m_mixer->Host()) m_mixer->Host()->ShowMessage(kStrRemovedEffects);
  CoTaskMemFree(records);
  return TRUE;
}

// Parts the pair and gives both sides a set of the inserts that this strip held for the two. It
// clears only this strip's flag; SetPair clears the partner's. Returns TRUE when the strip is no
// longer paired.
BOOL CMixerStrip::BreakPair() {
  const int n = CountInserts();
  const size_t bytes = sizeof(MixPairRecord) * std::max(n, 1);
  auto* mine = static_cast<MixPairRecord*>(CoTaskMemAlloc(bytes));
  auto* theirs = static_cast<MixPairRecord*>(CoTaskMemAlloc(bytes));
  // Without the records the engine cannot part the pair: both sides stay as they are, paired.
  if (!mine || !theirs || !m_partner) {
    CoTaskMemFree(mine);
    CoTaskMemFree(theirs);
    return FALSE;
  }
  std::memset(mine, 0, bytes);
  std::memset(theirs, 0, bytes);
  if (SUCCEEDED(m_channel->Pair(nullptr, kPairLeftFirst, n, mine, theirs, nullptr))) {
    // The partner is rebuilt first, while this strip still holds every effect to copy from. This
    // strip's own rebuild empties the slots whose record failed, and the partner would then lose
    // those effects too.
    const bool partnerOk = m_partner->ReplaceInserts(this, n, theirs);
    const bool mineOk = ReplaceInserts(this, n, mine);
    for (int k = 0; k < n; ++k) {
      if (mine[k].instance) mine[k].instance->Release();
      if (theirs[k].instance) theirs[k].instance->Release();
    }
    // Two single strips start in the middle, as the pair had them at the far left and right.
    for (CMixerStrip* s : {this, m_partner}) {
      s->SetPan(64, 0);
      s->SetInputLevelSwitch(1);
      s->SetInputOn(FALSE, TRUE, FALSE);
    }
    if ((!partnerOk || !mineOk) && m_mixer->Host()) m_mixer->Host()->ShowMessage(kStrRemovedEffects);
    m_paired = FALSE;
  }
  CoTaskMemFree(mine);
  CoTaskMemFree(theirs);
  return m_paired ? FALSE : TRUE;
}

// Rebuilds this strip's inserts from the objects in the records, taking specs and states from the
// source's slots. Source and records may be null only when n is 0, which just empties the slots.
// Returns FALSE if an effect was lost on the way.
BOOL CMixerStrip::ReplaceInserts(CMixerStrip* source, int n, const MixPairRecord* records) {
  if (n == 0) {
    ReleaseInserts();
    return TRUE;
  }
  BOOL ok = TRUE;
  // The source's filled slots as the engine counted them: when the source is this strip, a slot
  // emptied below must not move the later records onto other slots.
  int filled[4] = {};
  const int count = std::min(n, source->CountInserts());
  // With slots 0, 2 and 3 filled, records 0, 1 and 2 belong to those slots. If record 0 fails and
  // slot 0 is emptied, record 1 still goes to slot 2; counting again would give 3.
  for (int k = 0; k < count; ++k) filled[k] = source->NthFilledSlot(k);
  for (int s = 0; s < 4; ++s)
    if (!source->m_inserts[s]) m_inserts[s].reset();
  for (int k = 0; k < count; ++k) {
    const int s = filled[k];
    if (FAILED(records[k].status) || !records[k].instance || !source->m_inserts[s]) {
      m_inserts[s].reset();
      ok = FALSE;
      continue;
    }
    InsertEffectSpec spec{};
    source->m_inserts[s]->GetSpec(&spec);
    // The state is saved while the source's effect is still there; when the source is this strip,
    // the assignment below destroys it.
    HGLOBAL state = source->m_inserts[s]->SaveState();
    auto fx = std::make_unique<CInsertEffect>();
    if (fx->CreateFromObject(this, s, &spec, records[k].instance)) {
      if (records[k].flags & zep::mix::kPairPasteState) fx->LoadState(state);
      if (records[k].flags & zep::mix::kPairSwitchOn) fx->SetOn(TRUE, 0);
      // The old insert is destroyed here, after the new effect has taken the engine slot. Its
      // Clear finds another effect there and leaves the slot alone.
      m_inserts[s] = std::move(fx);
    } else {
      m_inserts[s].reset();
      ok = FALSE;
    }
    // LoadState does not take the block over, so it is freed here whether it was used or not.
    if (state) GlobalFree(state);
  }
  // The delay of the inserts the pair has now.
  ReportInsertDelay();
  return ok;
}

// Brings this strip's two sends to a pair of AUX strips into line. Either number of the pair will
// do: aux 3 with kPairLeftFirst reads send 2. The values are written back to the same send, and
// the mirror flag copies them to the other one, which works only while that AUX is marked as
// paired.
void CMixerStrip::SyncAuxPair(int aux, int operation) {
  if (aux < 0 || aux >= 4) return;
  if (operation == kPairResetBoth) {
    SetAuxSendOn(aux, FALSE, TRUE, 0, FALSE);
    SetAuxSendPost(aux, TRUE, TRUE, 0, FALSE);
    SetAuxSendLevel(aux, 0, TRUE, 0, FALSE);
  } else if (operation == kPairLeftFirst || operation == kPairRightFirst) {
    const int n = operation == kPairLeftFirst ? (aux & ~1) : (aux | 1);
    const BOOL on = GetAuxSendOn(n), post = GetAuxSendPost(n);
    const int level = GetAuxSendLevel(n);
    SetAuxSendOn(n, on, TRUE, 0, FALSE);
    SetAuxSendPost(n, post, TRUE, 0, FALSE);
    SetAuxSendLevel(n, level, TRUE, 0, FALSE);
  }
}

void CMixerStrip::SyncBusPair(int bus, int operation) {
  if (bus < 0 || bus >= 4) return;
  if (operation == kPairResetBoth) {
    SetBusAssign(bus, FALSE, FALSE);
  } else if (operation == kPairLeftFirst || operation == kPairRightFirst) {
    const int n = operation == kPairLeftFirst ? (bus & ~1) : (bus | 1);
    // Writing the assignment back to the same bus is not idle: once the buses are paired,
    // SetBusAssign applies it to both sides.
    SetBusAssign(n, GetBusAssign(n), FALSE);
  }
}

}  // namespace zep::mixer
