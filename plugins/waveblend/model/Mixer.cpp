/*
 * Routes requests made by strip address to the unit that owns the strip, and owns the main unit,
 * the soft-synth rack and the references to the mixing engine. An address is first resolved to a
 * unit by FindUnit, then to a strip by that unit, which carries out the change; an address that
 * matches nothing leaves the model as it is. ConnectEngine has to come before CreateMainUnit or
 * AddSynth if the units are to find an engine, and DisconnectEngine takes everything down in the
 * reverse direction. The lock is recursive because public methods call one another while holding
 * it. Operations that may touch many strips are bracketed by the host's SuspendUpdates and
 * ResumeUpdates, and the solo count is rebuilt whenever strips come or go.
 */
#include "plugins/waveblend/model/Mixer.h"

#include <cstring>

#include "plugins/waveblend/model/SynthUnit.h"

namespace zep::mixer {

// The host is kept but not owned, and may be null: its uses below are guarded, with built-in
// defaults where a value is needed.
CMixer::CMixer(MixerHost* host) : m_host(host) {}

CMixer::~CMixer() { DisconnectEngine(); }

// Takes a reference of its own on an engine passed in, while one made by CoCreateInstance arrives
// already holding its reference; DisconnectEngine can therefore release both alike. When an engine
// is already connected the argument is ignored and S_OK returned.
HRESULT CMixer::ConnectEngine(IMixEngine* engine) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_engine) return S_OK;
  m_clipboard = std::make_unique<CParamClipboard>();
  m_clipboard->SetMixer(this);
  if (engine) {
    engine->AddRef();
    m_engine = engine;
  } else {
    const HRESULT hr = CoCreateInstance(CLSID_MixEngine, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                        IID_IMixEngine, reinterpret_cast<void**>(&m_engine));
    // A failed creation leaves m_engine null, so a later call is not stopped by the check at the
    // top and tries again, with a fresh clipboard.
    if (FAILED(hr)) return hr;
    if (!m_engine) return E_FAIL;
  }
  // Without it no instrument can be made; the mixer works on.
  if (FAILED(m_engine->QueryInterface(IID_IMixEngine2, reinterpret_cast<void**>(&m_engine2)))) m_engine2 = nullptr;
  return S_OK;
}

// The clipboard and the units go before the interfaces are released, so Engine() and Engine2()
// still answer while the units' destructors run. Pointers are nulled after release, which makes a
// second call, such as the destructor's, find nothing left to do.
void CMixer::DisconnectEngine() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_clipboard.reset();
  DeleteRack();
  m_main.reset();
  m_mainUnitCreated = false;
  if (m_engine2) {
    m_engine2->Release();
    m_engine2 = nullptr;
  }
  if (m_engine) {
    m_engine->Release();
    m_engine = nullptr;
  }
}

// Defined here and not in the class because the header only forward-declares SynthClient, and
// destroying a unique_ptr needs the complete type.
std::unique_ptr<SynthClient> MixerHost::CreateSynthClient(uint32_t) { return nullptr; }

// Takes no lock itself. The callback must not add or remove rack entries, since that would
// invalidate the iteration over m_rack.
template <class F>
void CMixer::ForUnits(F&& f) const {
  if (m_main) f(*m_main);
  for (const auto& u : m_rack) f(*u);
}

// Like the other engine forwarders here, answers E_NOTIMPL while no engine is connected.
HRESULT CMixer::CreateEngineChannel(int engineKind, MixChannelRequest* request) {
  if (!m_engine) return E_NOTIMPL;
  return m_engine->CreateChannel(engineKind, request);
}

// Builds the unit only once, until DeleteMainUnit or DisconnectEngine clears the flag. A repeated
// call keeps the existing strips but still recounts the solos and sets the automation mode to 1
// again, on the rack's units too.
HRESULT CMixer::CreateMainUnit() {
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (!m_mainUnitCreated) {
      m_main.reset();
      auto unit = std::make_unique<CMainUnit>();
      // Stored in m_main before SetMixer runs, so lookups through this mixer already reach the
      // unit while its strips are being made.
      m_main = std::move(unit);
      m_main->SetMixer(this, m_host ? m_host->ChannelCount() : kDefaultChannelCount);
      m_mainUnitCreated = true;
    }
  }
  RecountSolo();
  SetAutomationModeAll(kEveryKind, 1, 1);
  return S_OK;
}

void CMixer::DeleteMainUnit() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_main.reset();
  m_mainUnitCreated = false;
}

// Returns the main unit's answer, the unchanged current count while the host is playing, or 0 when
// there is no main unit.
int CMixer::SetChannelCount(int count) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  const int current = GetStripCount(kCh);
  if (m_host && m_host->IsPlaying()) {
    m_host->ShowMessage(kStrNotWhilePlaying);
    return current;
  }
  const int limit = m_host ? m_host->ChannelLimit() : kChannelLimit;
  if (count > limit) count = limit;
  // The lower bound is applied last and so wins over the host's limit. With a limit of 128, a
  // request for 200 becomes 128 and a request for 1 becomes 2.
  if (count < 2) count = 2;
  if (m_host) m_host->SuspendUpdates();
  int result = 0;
  if (m_main) {
    result = m_main->SetChannelCount(count);
    // Strips cut off by a smaller count may have been soloed, so the running count can't be
    // trusted after the change.
    RecountSolo();
  }
  if (m_host) m_host->ResumeUpdates();
  return result;
}

// Translates the model's mask bits into the engine's own kind numbers, one call per kind. With
// bits equal to kCh | kMaster, metering goes on for those two kinds and off for the other four.
// Without an engine the stored options stay as they were.
void CMixer::SetEngineOptions(int bits) {
  if (!m_engine) return;
  static constexpr struct {
    int engineKind;
    int bit;
  } kOrder[] = {{zep::mix::kSynth, kSynth}, {zep::mix::kCh, kCh}, {zep::mix::kEff, kEff},
                {zep::mix::kAux, kAux},     {zep::mix::kBus, kBus}, {zep::mix::kMaster, kMaster}};
  for (const auto& k : kOrder) m_engine->SetKindMetering(k.engineKind, (bits & k.bit) ? TRUE : FALSE);
  m_engineOptions = bits;
}

HRESULT CMixer::SetAudioFormat(const void* format) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_engine ? m_engine->SetAudioFormat(format) : E_NOTIMPL;
}

// The streaming thread takes no lock: the engine's buffer processing keeps itself apart.
HRESULT CMixer::ProcessBuffer(const AudioMixRecord* record) { return m_engine ? m_engine->ProcessBuffer(record) : E_NOTIMPL; }

HRESULT CMixer::BeginStreaming() {
  if (!m_engine) return E_NOTIMPL;
  const HRESULT hr = m_engine->BeginStreaming();
  // Runs even when the engine reported a failure; the caller still gets the engine's result, not
  // one from the meters.
  UpdateMeters(FALSE);
  return hr;
}

HRESULT CMixer::EndStreaming() {
  if (!m_engine) return E_NOTIMPL;
  const HRESULT hr = m_engine->EndStreaming();
  UpdateMeters(FALSE);
  return hr;
}

// For kSynth the address's unit is a rack position, not an id, so it shifts when an earlier entry
// is removed. For other kinds only unit 0 exists: {kSynth, 2, 0} asks for the third rack entry,
// while {kCh, 1, 0} gives null. The pointer stays owned by the mixer, so callers that use it under
// m_lock should not keep it afterwards.
CMixerUnit* CMixer::FindUnit(const MixerUnitAddress& address) const {
  if (address.kind == kSynth) return GetRackEntryAt(address.unit);
  return address.unit == 0 ? m_main.get() : nullptr;
}

CMixerStrip* CMixer::FindStrip(int kind, int index) const {
  return m_main ? m_main->FindStrip({kind, 0, index}) : nullptr;
}

CMixerStrip* CMixer::FindStrip(const MixerUnitAddress& address) const {
  CMixerUnit* u = FindUnit(address);
  return u ? u->FindStrip(address) : nullptr;
}

int CMixer::GetStripCount(int kind) const { return m_main ? m_main->GetStripCount(kind) : 0; }

// The block is zeroed when the unit does not exist, so the caller never reads stale values after
// that FALSE.
BOOL CMixer::GetUnitParams(const MixerUnitAddress& address, MixerUnitParams* block) const {
  if (!block) return FALSE;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (CMixerUnit* u = FindUnit(address)) return u->GetStripParams(address, block);
  std::memset(block, 0, sizeof *block);
  return FALSE;
}

// A partner whose own index is -1 counts as no partner. Having a partner and being paired are
// separate facts: TRUE means only that a partner exists, and paired tells whether the two are
// joined. On FALSE neither output is written.
BOOL CMixer::GetPairInfo(const MixerUnitAddress& address, MixerUnitAddress* partner, BOOL* paired) const {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  CMixerStrip* s = FindStrip(address);
  if (!s || !s->Partner() || s->Partner()->Address().index == -1) return FALSE;
  if (partner) *partner = s->Partner()->Address();
  if (paired) *paired = s->IsPaired();
  return TRUE;
}

// Holds the lock across both the lookup and the callback, so a method that takes the same lock on
// another thread can't remove the strip in between. A missing strip is ignored without any sign to
// the caller.
template <class F>
void CMixer::OnStrip(const MixerUnitAddress& a, F&& f) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (CMixerStrip* s = FindStrip(a)) f(*s);
}

void CMixer::SetVolume(const MixerUnitAddress& a, int value, int extra, BOOL propagate) {
  OnStrip(a, [&](CMixerStrip& s) { s.SetVolume(value, extra, propagate); });
}
void CMixer::SetPan(const MixerUnitAddress& a, int value, int extra) {
  OnStrip(a, [&](CMixerStrip& s) { s.SetPan(value, extra); });
}
void CMixer::SetBalance(const MixerUnitAddress& a, int value, int extra) {
  OnStrip(a, [&](CMixerStrip& s) { s.SetBalance(value, extra); });
}
void CMixer::SetPanL(const MixerUnitAddress& a, int value, int extra) {
  OnStrip(a, [&](CMixerStrip& s) { s.SetPanL(value, extra); });
}
void CMixer::SetPanR(const MixerUnitAddress& a, int value, int extra) {
  OnStrip(a, [&](CMixerStrip& s) { s.SetPanR(value, extra); });
}
void CMixer::SetEffInputLevel(const MixerUnitAddress& a, int value, int extra, BOOL propagate) {
  OnStrip(a, [&](CMixerStrip& s) { s.SetEffInputLevel(value, extra, propagate); });
}
void CMixer::SetMute(const MixerUnitAddress& a, BOOL on, int extra, BOOL propagate) {
  OnStrip(a, [&](CMixerStrip& s) { s.SetMute(on, extra, propagate); });
}
void CMixer::SetSolo(const MixerUnitAddress& a, BOOL on, int extra, BOOL propagate) {
  OnStrip(a, [&](CMixerStrip& s) { s.SetSolo(on, extra, propagate); });
}
void CMixer::SetAutomationMode(const MixerUnitAddress& a, int mode, int extra, BOOL propagate) {
  OnStrip(a, [&](CMixerStrip& s) { s.SetAutomationMode(mode, extra, propagate); });
}
void CMixer::SetEffSendOn(const MixerUnitAddress& a, int send, BOOL on, int extra, BOOL propagate) {
  OnStrip(a, [&](CMixerStrip& s) { s.SetEffSendOn(send, on, extra, propagate); });
}
// The strips and the engine hold "after the fader"; the views and the blocks speak of "before".
void CMixer::SetEffSendPre(const MixerUnitAddress& a, int send, BOOL pre, int extra, BOOL propagate) {
  // Asking for pre as TRUE reaches the strip as post FALSE, and the reverse; the AUX sends below
  // are turned round in the same way.
  OnStrip(a, [&](CMixerStrip& s) { s.SetEffSendPost(send, !pre, extra, propagate); });
}
void CMixer::SetEffSendLevel(const MixerUnitAddress& a, int send, int level, int extra, BOOL propagate) {
  OnStrip(a, [&](CMixerStrip& s) { s.SetEffSendLevel(send, level, extra, propagate); });
}
void CMixer::SetAuxSendOn(const MixerUnitAddress& a, int send, BOOL on, BOOL mirror, int extra, BOOL propagate) {
  OnStrip(a, [&](CMixerStrip& s) { s.SetAuxSendOn(send, on, mirror, extra, propagate); });
}
void CMixer::SetAuxSendPre(const MixerUnitAddress& a, int send, BOOL pre, BOOL mirror, int extra, BOOL propagate) {
  OnStrip(a, [&](CMixerStrip& s) { s.SetAuxSendPost(send, !pre, mirror, extra, propagate); });
}
void CMixer::SetAuxSendLevel(const MixerUnitAddress& a, int send, int level, BOOL mirror, int extra, BOOL propagate) {
  OnStrip(a, [&](CMixerStrip& s) { s.SetAuxSendLevel(send, level, mirror, extra, propagate); });
}
void CMixer::SetRouting(const MixerUnitAddress& a, int target, BOOL on, BOOL propagate) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (CMixerUnit* u = FindUnit(a)) u->SetRouting(a, target, on, propagate);
}
void CMixer::SetInputPort(const MixerUnitAddress& a, int port, int mode) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (CMixerUnit* u = FindUnit(a)) u->SetInputPort(a, port, mode);
  // Comes after the unit's change, so whatever the host reads back is the new state. Only CH
  // strips correspond to host channels.
  if (a.kind == kCh && m_host) m_host->RefreshHostChannel(a.index);
}
int CMixer::SetInputOn(const MixerUnitAddress& a, BOOL on, BOOL report) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  CMixerUnit* u = FindUnit(a);
  const int result = u ? u->SetInputOn(a, on, report) : 0;
  if (a.kind == kCh && m_host) m_host->RefreshHostChannel(a.index);
  return result;
}
void CMixer::SetOutputPort(const MixerUnitAddress& a, int port) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_host) m_host->SuspendUpdates();
  if (CMixerUnit* u = FindUnit(a)) u->SetOutputPort(a, port);
  if (m_host) m_host->ResumeUpdates();
}
void CMixer::SetInputLevelSwitch(const MixerUnitAddress& a, int on) {
  OnStrip(a, [&](CMixerStrip& s) { s.SetInputLevelSwitch(on); });
}
void CMixer::SetInsertBySpec(const MixerUnitAddress& a, int slot, const InsertEffectSpec* spec) {
  OnStrip(a, [&](CMixerStrip& s) { s.SetInsertBySpec(slot, spec, TRUE); });
}
void CMixer::SetInsertOn(const MixerUnitAddress& a, int slot, BOOL on, int extra) {
  OnStrip(a, [&](CMixerStrip& s) { s.SetInsertOn(slot, on, extra); });
}
void CMixer::SetStripName(const MixerUnitAddress& a, const std::string& name) {
  OnStrip(a, [&](CMixerStrip& s) { s.SetName(name); });
}
void CMixer::ResendParam(const MixerUnitAddress& a, uint32_t code, int index, int extra, BOOL propagate) {
  OnStrip(a, [&](CMixerStrip& s) { s.ResendParam(code, index, extra, propagate); });
}
// Without a unit the outputs are set to 0, and either pointer may then be null.
void CMixer::GetMeter(const MixerUnitAddress& a, int* level, int* peak) const {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (CMixerUnit* u = FindUnit(a)) return u->GetMeter(a, level, peak);
  if (level) *level = 0;
  if (peak) *peak = 0;
}
void CMixer::GetStereoMeter(const MixerUnitAddress& a, int* levelL, int* levelR, int* peakL, int* peakR) const {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (CMixerUnit* u = FindUnit(a)) return u->GetStereoMeter(a, levelL, levelR, peakL, peakR);
  for (int* p : {levelL, levelR, peakL, peakR})
    if (p) *p = 0;
}

HGLOBAL CMixer::CopyStrip(const MixerUnitAddress& a) const {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  CMixerUnit* u = FindUnit(a);
  return u ? u->CopyStrip(a) : nullptr;
}
void CMixer::PasteStrip(HGLOBAL memory, const MixerUnitAddress& a) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (CMixerUnit* u = FindUnit(a)) u->PasteStrip(memory, a);
}
HGLOBAL CMixer::CopyInsert(const MixerUnitAddress& a, int slot) const {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  CMixerUnit* u = FindUnit(a);
  return u ? u->CopyInsert(a, slot) : nullptr;
}
void CMixer::PasteInsert(HGLOBAL memory, const MixerUnitAddress& a, int slot) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (CMixerUnit* u = FindUnit(a)) u->PasteInsert(memory, a, slot);
}

// The host's updates are held back around the unit's change because pairing involves two strips. A
// CH address is refreshed even if the pairing failed or no unit was found; other kinds only after
// a success.
BOOL CMixer::SetPair(const MixerUnitAddress& a, BOOL on, int request) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  CMixerUnit* u = FindUnit(a);
  BOOL result = FALSE;
  if (u) {
    if (m_host) m_host->SuspendUpdates();
    result = u->SetPair(a, on, request);
    if (m_host) m_host->ResumeUpdates();
  }
  if ((result || a.kind == kCh) && m_host) m_host->RefreshHostChannel(a.index);
  return result;
}

void CMixer::UpdateMeters(BOOL reset) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  ForUnits([&](CMixerUnit& u) { u.UpdateMeters(reset); });
}
void CMixer::NotifyInserts(int knobMode) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  ForUnits([&](CMixerUnit& u) { u.NotifyInserts(knobMode); });
}
void CMixer::SetMuteAll(int mask, BOOL mute, int extra) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  ForUnits([&](CMixerUnit& u) { u.SetMuteAll(mask, mute, extra); });
}
void CMixer::SetSoloAll(int mask, BOOL solo, int extra) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  ForUnits([&](CMixerUnit& u) { u.SetSoloAll(mask, solo, extra); });
}
void CMixer::SetAutomationModeAll(int mask, int mode, int extra) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  ForUnits([&](CMixerUnit& u) { u.SetAutomationModeAll(mask, mode, extra); });
}
void CMixer::SyncAuxPair(int aux, int operation) {
  ForUnits([&](CMixerUnit& u) { u.SyncAuxPair(aux, operation); });
}
void CMixer::SyncBusPair(int bus, int operation) {
  ForUnits([&](CMixerUnit& u) { u.SyncBusPair(bus, operation); });
}
// The result is the main unit's alone, or TRUE without one. The rack's units are asked as well,
// but their answers are dropped.
BOOL CMixer::ReleaseOutputPort(int port, BOOL includeMaster) {
  BOOL result = TRUE;
  if (m_main) result = m_main->ReleaseOutputPort(port, includeMaster);
  for (const auto& u : m_rack) u->ReleaseOutputPort(port, includeMaster);
  return result;
}
void CMixer::RefreshSolo() {
  ForUnits([&](CMixerUnit& u) { u.RefreshSolo(); });
}
void CMixer::ReleaseInput(int port) {
  if (m_main) m_main->ReleaseInput(port);
}
void CMixer::AssignDefaultInput(int port) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_main) m_main->AssignDefaultInput(port);
}
void CMixer::ResetInputPort(int port) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_main) m_main->ResetInputPort(port);
}
// Gives -1, not a port number, when there is no main unit.
int CMixer::AssignDefaultOutput(int port) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_main ? m_main->AssignDefaultOutput(port) : -1;
}
int CMixer::GetMasterOutputPort() const {
  return m_main ? m_main->GetOutputPort({kMaster, 0, 0}) : -1;
}

// Counts from zero over the units instead of adjusting the old value, which is what makes it right
// after strips were created or destroyed. The refresh happens even when the total is unchanged,
// because strips that are new have not yet been told about it.
int CMixer::RecountSolo() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_soloCount = 0;
  ForUnits([&](CMixerUnit& u) { m_soloCount += u.CountSolo(); });
  RefreshSolo();
  return m_soloCount;
}

// Only the step from 0 to 1 changes whether anything is soloed, so only that step refreshes the
// strips. With two solos set one after the other, the count goes 0, 1, 2 and RefreshSolo runs
// once.
void CMixer::AddSolo() {
  if (m_soloCount++ == 0) RefreshSolo();
}

// The count never drops below 0. Going from 2 to 1 refreshes nothing; reaching 0, or being called
// when already there, does.
void CMixer::RemoveSolo() {
  if (m_soloCount > 0) --m_soloCount;
  if (m_soloCount == 0) RefreshSolo();
}

void CMixer::CopyParams(const MixerUnitAddress& a) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_clipboard) m_clipboard->Copy(a);
}

void CMixer::PasteParams(const MixerUnitAddress& a) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_clipboard) m_clipboard->Paste(a);
}

// 0 stands both for no clipboard and for one that holds nothing yet.
int CMixer::ClipboardKind() const {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_clipboard && m_clipboard->IsFilled() ? m_clipboard->Kind() : 0;
}

// Undoing a pair never asks the user and takes left first. When making one without a host, the
// answer counts as 0, which resets both. On a cancel op is left unwritten, so callers must check
// the returned value before using it.
int CMixer::ResolvePairOperation(int* op, BOOL making, int request) {
  if (!op) return 0;
  if (!making) {
    *op = kPairLeftFirst;
    return 1;
  }
  switch (m_host ? m_host->AskPairOperation(request) : 0) {
    case 0: *op = kPairResetBoth; return 1;
    case 1: *op = kPairLeftFirst; return 1;
    case 2: *op = kPairRightFirst; return 1;
    default: return 0;
  }
}

// ---- The soft-synth rack ----

int CMixer::GetSynthCount() const {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return static_cast<int>(m_rack.size());
}

// A position outside the rack gives FALSE and a default-constructed info, not the caller's old
// contents.
BOOL CMixer::GetSynthInfo(int position, SynthUnitInfo* info) const {
  if (!info) return FALSE;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (CSynthUnit* u = GetRackEntryAt(position)) return u->GetInfo(info);
  *info = SynthUnitInfo{};
  return FALSE;
}

CSynthUnit* CMixer::FindRackEntry(int id) const {
  const auto it = m_rackIds.find(id);
  return it == m_rackIds.end() ? nullptr : it->second;
}

// With three entries, positions 0 to 2 are valid; -1 converts to 4294967295 and so fails the same
// single test as 3 does.
CSynthUnit* CMixer::GetRackEntryAt(int position) const {
  // Compared unsigned: a negative position is none.
  return static_cast<size_t>(static_cast<uint32_t>(position)) < m_rack.size() ? m_rack[static_cast<size_t>(position)].get()
                                                                               : nullptr;
}

// Searches the rack itself and not the id map, so it still finds an entry whose id has already
// been erased from the map. RemoveSynth relies on this.
int CMixer::GetRackPosition(int id) const {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  for (size_t i = 0; i < m_rack.size(); ++i)
    if (m_rack[i]->GetId() == id) return static_cast<int>(i);
  return -1;
}

void CMixer::SetSynthActive(int position, BOOL on) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (CSynthUnit* u = GetRackEntryAt(position)) u->SetOn(on);
}

// Searches upwards from the last id given out, so the id of a removed entry is not reused at once:
// with 0, 1 and 2 handed out and 1 removed, the next is 3. After 0x7FFFFFFF the search wraps to 0,
// and -1 means it came all the way round without a free id. An empty rack starts again at 0.
int CMixer::NextRackId() const {
  if (m_rackIds.empty()) return 0;
  int candidate = m_lastRackId;
  for (;;) {
    candidate = candidate == 0x7FFFFFFF ? 0 : candidate + 1;
    if (candidate == m_lastRackId) return -1;
    if (!m_rackIds.count(candidate)) return candidate;
  }
}

// A unit's index must equal its slot in m_rack, since strip addresses are resolved by position.
// After slot 1 of four is removed, the former 2 and 3 become 1 and 2.
void CMixer::RenumberRack() {
  for (size_t i = 0; i < m_rack.size(); ++i) m_rack[i]->SetIndex(static_cast<int>(i));
}

// The unit enters the rack and the id map only after Create has succeeded, so a failure leaves
// both, and m_lastRackId, unchanged.
int CMixer::AddSynth(const InsertEffectSpec& spec) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_host) m_host->SuspendUpdates();
  const int id = NextRackId();
  auto unit = std::make_unique<CSynthUnit>();
  int added = -1;
  // The unit's strips are addressed by its position from the start.
  unit->m_index = static_cast<int>(m_rack.size());
  if (id != -1 && unit->Create(this, &spec, id)) {
    m_rack.push_back(std::move(unit));
    RenumberRack();
    // Taken from m_rack.back() because unit is empty after the move. The map doesn't own the
    // entry, and its pointer survives growth of the vector since the unit itself stays where it is
    // on the heap.
    m_rackIds[id] = m_rack.back().get();
    m_lastRackId = id;
    added = id;
  }
  // Destroys a unit that failed to start while updates are still suspended; after a success there
  // is nothing left in the pointer.
  unit.reset();
  if (added != -1) {
    RecountSolo();
    if (m_host) m_host->OnRackChange(added, 2);
  }
  if (m_host) m_host->ResumeUpdates();
  return added;
}

void CMixer::RemoveSynth(int id) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  CSynthUnit* u = FindRackEntry(id);
  if (!u) return;
  if (m_host) m_host->SuspendUpdates();
  u->SetOn(FALSE);
  // The id goes before the unit does, so FindRackEntry can't return a pointer to a destroyed unit.
  m_rackIds.erase(id);
  RemoveRackAt(GetRackPosition(id));
  // The removed unit's strips may have been soloed, and the remaining ones must then stop being
  // held back by them.
  RecountSolo();
  if (m_host) {
    m_host->OnRackChange(id, 4);
    m_host->ResumeUpdates();
  }
}

// Creates the new instrument inside the existing unit, so the entry keeps its id and position. An
// unknown id is ignored.
void CMixer::ReplaceSynth(int id, const InsertEffectSpec& spec) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  CSynthUnit* u = FindRackEntry(id);
  if (!u) return;
  if (m_host) m_host->SuspendUpdates();
  if (u->Create(this, &spec, id)) {
    RecountSolo();
    if (m_host) m_host->OnRackChange(id, 1);
  } else {
    // A failed replacement costs the whole entry, announced as a removal. RemoveSynth suspends and
    // resumes updates itself, so the host sees these calls nested.
    RemoveSynth(id);
  }
  if (m_host) m_host->ResumeUpdates();
}

// Leaves m_rackIds alone: the caller must have erased the entry's id, as RemoveSynth does.
void CMixer::RemoveRackAt(int position) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (!GetRackEntryAt(position)) return;
  // Held apart until the rack is closed up and renumbered, so while the unit's destructor runs the
  // rack no longer contains it and the other positions are already right.
  std::unique_ptr<CSynthUnit> gone = std::move(m_rack[static_cast<size_t>(position)]);
  m_rack.erase(m_rack.begin() + position);
  RenumberRack();
  gone.reset();
}

// Empties the rack without telling the host or recounting the solos; that is left to the caller.
// The next synth added starts at id 0 again, because NextRackId looks at the emptied map.
void CMixer::DeleteRack() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  while (!m_rack.empty()) m_rack.pop_back();
  m_rackIds.clear();
  // Each kept entry holds a COM reference on its storage, and the struct has no destructor to give
  // it back, so it must be released before the vector is cleared.
  for (KeptRackEntry& k : m_keptRack) k.storage->Release();
  m_keptRack.clear();
}

}  // namespace zep::mixer
