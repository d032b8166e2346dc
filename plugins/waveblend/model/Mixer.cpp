#include "plugins/waveblend/model/Mixer.h"

#include <cstring>

namespace zep::mixer {

CMixer::CMixer(MixerHost* host) : m_host(host) {}

CMixer::~CMixer() { DisconnectEngine(); }

HRESULT CMixer::ConnectEngine(IMixEngine* engine) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_engine) return S_OK;
  m_clipboard = std::make_unique<CParamClipboard>();
  m_clipboard->SetMixer(this);
  if (engine) {
    engine->AddRef();
    m_engine = engine;
    return S_OK;
  }
  const HRESULT hr = CoCreateInstance(CLSID_MixEngine, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IMixEngine,
                                      reinterpret_cast<void**>(&m_engine));
  if (FAILED(hr)) return hr;
  return m_engine ? S_OK : E_FAIL;
}

void CMixer::DisconnectEngine() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_clipboard.reset();
  m_main.reset();
  m_mainUnitCreated = false;
  if (m_engine) {
    m_engine->Release();
    m_engine = nullptr;
  }
}

HRESULT CMixer::CreateEngineChannel(int engineKind, MixChannelRequest* request) {
  if (!m_engine) return E_NOTIMPL;
  return m_engine->CreateChannel(engineKind, request);
}

HRESULT CMixer::CreateMainUnit() {
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (!m_mainUnitCreated) {
      m_main.reset();
      auto unit = std::make_unique<CMainUnit>();
      m_main = std::move(unit);
      m_main->SetMixer(this, m_host ? m_host->ChannelCount() : 16);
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

int CMixer::SetChannelCount(int count) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  const int current = GetStripCount(kCh);
  if (m_host && m_host->IsPlaying()) {
    m_host->ShowMessage(kStrNotWhilePlaying);
    return current;
  }
  const int limit = m_host ? m_host->ChannelLimit() : 128;
  if (count > limit) count = limit;
  if (count < 2) count = 2;
  if (m_host) m_host->SuspendUpdates();
  int result = 0;
  if (m_main) {
    result = m_main->SetChannelCount(count);
    RecountSolo();
  }
  if (m_host) m_host->ResumeUpdates();
  return result;
}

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
  UpdateMeters(FALSE);
  return hr;
}

HRESULT CMixer::EndStreaming() {
  if (!m_engine) return E_NOTIMPL;
  const HRESULT hr = m_engine->EndStreaming();
  UpdateMeters(FALSE);
  return hr;
}

CMixerUnit* CMixer::FindUnit(const MixerUnitAddress& address) const {
  if (address.kind == kSynth) return nullptr;  // the soft-synth rack is not built yet
  return address.unit == 0 ? m_main.get() : nullptr;
}

CMixerStrip* CMixer::FindStrip(int kind, int index) const {
  return m_main ? m_main->FindStrip({kind, 0, index}) : nullptr;
}

int CMixer::GetStripCount(int kind) const { return m_main ? m_main->GetStripCount(kind) : 0; }

BOOL CMixer::GetUnitParams(const MixerUnitAddress& address, MixerUnitParams* block) const {
  if (!block) return FALSE;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (CMixerUnit* u = FindUnit(address)) return u->GetStripParams(address, block);
  std::memset(block, 0, sizeof *block);
  return FALSE;
}

BOOL CMixer::GetPairInfo(const MixerUnitAddress& address, MixerUnitAddress* partner, BOOL* paired) const {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  CMixerUnit* u = FindUnit(address);
  CMixerStrip* s = u ? u->FindStrip(address) : nullptr;
  if (!s || !s->Partner() || s->Partner()->Address().index == -1) return FALSE;
  if (partner) *partner = s->Partner()->Address();
  if (paired) *paired = s->IsPaired();
  return TRUE;
}

template <class F>
void CMixer::OnStrip(const MixerUnitAddress& a, F&& f) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (CMixerUnit* u = FindUnit(a))
    if (CMixerStrip* s = u->FindStrip(a)) f(*s);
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

BOOL CMixer::SetPair(const MixerUnitAddress& a, BOOL on) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  CMixerUnit* u = FindUnit(a);
  BOOL result = FALSE;
  if (u) {
    if (m_host) m_host->SuspendUpdates();
    result = u->SetPair(a, on);
    if (m_host) m_host->ResumeUpdates();
  }
  if ((result || a.kind == kCh) && m_host) m_host->RefreshHostChannel(a.index);
  return result;
}

void CMixer::UpdateMeters(BOOL reset) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_main) m_main->UpdateMeters(reset);
}
void CMixer::SetMuteAll(int mask, BOOL mute, int extra) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_main) m_main->SetMuteAll(mask, mute, extra);
}
void CMixer::SetSoloAll(int mask, BOOL solo, int extra) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_main) m_main->SetSoloAll(mask, solo, extra);
}
void CMixer::SetAutomationModeAll(int mask, int mode, int extra) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_main) m_main->SetAutomationModeAll(mask, mode, extra);
}
void CMixer::SyncAuxPair(int aux, int operation) {
  if (m_main) m_main->SyncAuxPair(aux, operation);
}
void CMixer::SyncBusPair(int bus, int operation) {
  if (m_main) m_main->SyncBusPair(bus, operation);
}
BOOL CMixer::ReleaseOutputPort(int port, BOOL includeMaster) {
  return m_main ? m_main->ReleaseOutputPort(port, includeMaster) : TRUE;
}
void CMixer::RefreshSolo() {
  if (m_main) m_main->RefreshSolo();
}
void CMixer::ReleaseInput(int port) {
  if (m_main) m_main->ReleaseInput(port);
}
void CMixer::AssignDefaultInput(int port) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (m_main) m_main->AssignDefaultInput(port);
}

int CMixer::RecountSolo() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_soloCount = m_main ? m_main->CountSolo() : 0;
  RefreshSolo();
  return m_soloCount;
}

void CMixer::AddSolo() {
  if (m_soloCount++ == 0) RefreshSolo();
}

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

int CMixer::ClipboardKind() const {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_clipboard && m_clipboard->IsFilled() ? m_clipboard->Kind() : 0;
}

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

}  // namespace zep::mixer
