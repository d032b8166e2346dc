/*
 * Holds the strips of the main unit and carries out the mixer's operations on them, for a single
 * strip or a whole set. A single-strip call turns its address into a strip through FindStrip, and
 * a missing strip ends it with a neutral result instead of an error. Calls for many strips go
 * through ForKinds or loop over the arrays directly. SetMixer has to run first, since it fills the
 * arrays; until then lookups find nothing and the loops do nothing. Strips at an even index and
 * the odd one after it are partners for CH, AUX and BUS, so channel counts are kept even.
 */
#include <cstring>

#include "plugins/waveblend/model/Mixer.h"

namespace zep::mixer {

// ---- One-strip operations of every unit ----

BOOL CMixerUnit::GetStripParams(const MixerUnitAddress& a, MixerUnitParams* block) const {
  // A missing strip still leaves the block defined, all zero, so FALSE does not mean that it was
  // untouched; only a null block is left alone.
  if (!block) return FALSE;
  if (CMixerStrip* s = FindStrip(a)) return s->GetParams(block, TRUE);
  std::memset(block, 0, sizeof *block);
  return FALSE;
}

void CMixerUnit::SetInputPort(const MixerUnitAddress& a, int port, int mode) {
  CMixerStrip* s = FindStrip(a);
  if (s && !s->IsLocked(kLockInputPort)) s->SetInputPort(port, mode, TRUE);
}

// Returns 1 only when the strip's input switch is locked. A missing strip gives 0, the same as a
// change that was made.
int CMixerUnit::SetInputOn(const MixerUnitAddress& a, BOOL on, BOOL propagate) {
  CMixerStrip* s = FindStrip(a);
  if (!s) return 0;
  if (s->IsLocked(kLockInputOn)) return 1;
  s->SetInputOn(on, TRUE, propagate);
  return 0;
}

// Targets 0 to 3 are the bus assigns, 4 is the stereo assign, and anything from 5 up is the direct
// out. A negative target is ignored.
void CMixerUnit::SetRouting(const MixerUnitAddress& a, int target, BOOL on, BOOL propagate) {
  CMixerStrip* s = FindStrip(a);
  if (!s || target < 0) return;
  if (target < 4) s->SetBusAssign(target, on, propagate);
  else if (target == 4) s->SetStereoAssign(on, propagate);
  else s->SetDirectOut(on, propagate);
}

void CMixerUnit::SetOutputPort(const MixerUnitAddress& a, int port) {
  CMixerStrip* s = FindStrip(a);
  if (!m_mixer || !s) return;
  // The port is released before it is assigned; in the other order the release could take it away
  // again from this very strip.
  m_mixer->ReleaseOutputPort(port, FALSE);
  s->SetOutputPort(port);
}

int CMixerUnit::GetOutputPort(const MixerUnitAddress& a) const {
  CMixerStrip* s = FindStrip(a);
  return s ? s->GetOutputPort() : -1;
}

void CMixerUnit::GetMeter(const MixerUnitAddress& a, int* level, int* peak) const {
  if (CMixerStrip* s = FindStrip(a)) return s->GetMeter(level, peak);
  if (level) *level = 0;
  if (peak) *peak = 0;
}

// Without a strip the values read as 0. Callers may pass null for a value they do not want, and
// the loop skips it.
void CMixerUnit::GetStereoMeter(const MixerUnitAddress& a, int* levelL, int* levelR, int* peakL, int* peakR) const {
  if (CMixerStrip* s = FindStrip(a)) return s->GetStereoMeter(levelL, levelR, peakL, peakR);
  for (int* p : {levelL, levelR, peakL, peakR})
    if (p) *p = 0;
}

// ---- The main unit ----

namespace {

// The default parameter block of each kind of the main unit.
MixerUnitParams DefaultBlock(int kind) {
  // Zeroed first, so a field not named below starts at 0.
  MixerUnitParams b{};
  b.inputMode = 1;
  b.effInputLevel = kind == kEff ? 101 : 0;
  for (int s = 0; s < 4; ++s) b.effSends[s] = b.auxSends[s] = {1, 0, 0};
  b.pan = 64;
  b.panL = 1;
  b.panR = 127;
  b.volume = 101;
  b.inputLevelSwitch = kind == kAux ? 1 : 0;
  b.outputPort = kind == kMaster ? 0 : -1;
  b.stereoAssign = kind == kCh || kind == kEff || kind == kBus;
  b.directOut = kind == kMaster;
  b.automationMode = 1;
  return b;
}

const char* KindText(int kind) {
  switch (kind) {
    case kMaster: return "MASTER";
    case kAux: return "AUX";
    case kBus: return "BUS";
    case kEff: return "EFF";
    case kCh: return "CH";
    default: return "";
  }
}

}  // namespace

CMainUnit::~CMainUnit() {
  Delete(m_ch);
  Delete(m_eff);
  Delete(m_bus);
  Delete(m_aux);
  Delete(m_master);
}

CMainUnit::Strips* CMainUnit::ArrayOf(int kind) {
  switch (kind) {
    case kMaster: return &m_master;
    case kAux: return &m_aux;
    case kBus: return &m_bus;
    case kEff: return &m_eff;
    case kCh: return &m_ch;
    default: return nullptr;
  }
}

// Shares the one switch with the version above; the array comes back const, so the cast lets
// nobody change it through here.
const CMainUnit::Strips* CMainUnit::ArrayOf(int kind) const { return const_cast<CMainUnit*>(this)->ArrayOf(kind); }

void CMainUnit::Delete(Strips& strips) {
  // From the end: a pair's right side goes before its left.
  while (!strips.empty()) strips.pop_back();
}

// Builds n strips in place of the old ones and returns false if any Init failed, though the failed
// strip stays in the array and the caller has to clear it. With pairs, odd indexes are right
// sides, and partners are linked only once the right one exists: index 1 links with 0, 3 with 2.
bool CMainUnit::Create(int kind, int n, bool pairs) {
  Strips& strips = *ArrayOf(kind);
  Delete(strips);
  bool ok = true;
  for (int i = 0; i < n; ++i) {
    auto s = std::make_unique<CMixerStrip>();
    const MixerUnitAddress a{kind, 0, i};
    ok &= s->Init(this, &a, pairs && (i & 1) ? 1 : 0) != FALSE;
    strips.push_back(std::move(s));
    if (pairs && (i & 1)) {
      strips[i - 1]->LinkPartner(strips[i].get());
      strips[i]->LinkPartner(strips[i - 1].get());
    }
  }
  return ok;
}

// Works from index from to the end, so strips added later get defaults without resetting the
// earlier ones. Names count from 1: channel index 0 is "CH1", while the master carries no number.
void CMainUnit::Defaults(Strips& strips, int kind, size_t from) {
  const MixerUnitParams block = DefaultBlock(kind);
  for (size_t i = from; i < strips.size(); ++i) {
    strips[i]->ApplyParams(&block, TRUE);
    strips[i]->SetName(kind == kMaster ? std::string(KindText(kind)) : KindText(kind) + std::to_string(i + 1));
  }
}

// Rebuilds everything, so strip pointers taken before the call are dead after it. Targets are
// resolved only when all four fixed kinds exist, and the channels follow last. If a fixed kind
// failed, its array is empty and Defaults passes over it.
void CMainUnit::SetMixer(CMixer* mixer, int channels) {
  m_mixer = mixer;
  Delete(m_ch);
  Delete(m_eff);
  Delete(m_bus);
  Delete(m_aux);
  Delete(m_master);
  // All four kinds are made even when one fails, and then all four go again.
  bool ok = Create(kMaster, 1, false);
  ok = Create(kAux, 4, true) && ok;
  ok = Create(kBus, 4, true) && ok;
  ok = Create(kEff, 4, false) && ok;
  if (ok) {
    for (Strips* a : {&m_master, &m_aux, &m_bus, &m_eff})
      for (auto& s : *a) s->ResolveTargets();
  } else {
    Delete(m_eff);
    Delete(m_bus);
    Delete(m_aux);
    Delete(m_master);
  }
  // Rounded down to whole pairs: 7 channels give 6.
  Create(kCh, channels & ~1, true);
  for (auto& s : m_ch) s->ResolveTargets();
  Defaults(m_ch, kCh);
  Defaults(m_eff, kEff);
  Defaults(m_aux, kAux);
  Defaults(m_bus, kBus);
  Defaults(m_master, kMaster);
}

// Changes the count by whole pairs and returns the count now in force. From 16, asking for 19
// gives a difference of 3, cut to 2, so 18; asking for 13 gives 14, and 17 changes nothing.
int CMainUnit::SetChannelCount(int n) {
  const int count = static_cast<int>(m_ch.size());
  const int difference = (n > count ? n - count : count - n) & ~1;
  if (difference < 2) return count;
  if (n > count) {
    for (int i = count; i < count + difference; ++i) {
      auto s = std::make_unique<CMixerStrip>();
      const MixerUnitAddress a{kCh, 0, i};
      s->Init(this, &a, i & 1);
      m_ch.push_back(std::move(s));
      if (i & 1) {
        m_ch[i - 1]->LinkPartner(m_ch[i].get());
        m_ch[i]->LinkPartner(m_ch[i - 1].get());
      }
    }
    // Runs after the loop above, when the new strips are all in place and linked.
    for (int i = count; i < count + difference; ++i) m_ch[i]->ResolveTargets();
    Defaults(m_ch, kCh, static_cast<size_t>(count));
  } else {
    // The last pair cannot go: asking 16 channels for 0 or fewer leaves all 16.
    if (difference >= count) return count;
    m_ch.resize(count - difference);
  }
  return static_cast<int>(m_ch.size());
}

int CMainUnit::AssignDefaultOutput(int port) {
  if (m_master.empty()) return -1;
  CMixerStrip* m = m_master[0].get();
  // Fills in a port only where the master has none, rounded down to an even one: 5 becomes 4.
  // Negative values pass unchanged, because masking would turn -1 into -2.
  if (m->GetOutputPort() == -1) m->SetOutputPort(port < 0 ? port : port & ~1);
  return m->GetOutputPort();
}

// Touches only channels without a port; they keep their input mode and are switched on.
void CMainUnit::AssignDefaultInput(int port) {
  for (auto& s : m_ch)
    if (s->GetInputPort() == -1) {
      s->SetInputPort(port, s->GetInputMode(), TRUE);
      s->SetInputOn(TRUE, FALSE, TRUE);
    }
}

int CMainUnit::GetStripCount(int kind) const {
  const Strips* a = ArrayOf(kind);
  return a ? static_cast<int>(a->size()) : 0;
}

CMixerStrip* CMainUnit::FindStrip(const MixerUnitAddress& address) const {
  const Strips* a = ArrayOf(address.kind);
  // Compared unsigned: a negative index is no strip.
  if (!a || static_cast<uint32_t>(address.index) >= a->size()) return nullptr;
  return (*a)[address.index].get();
}

std::string CMainUnit::GetKindName(int kind) const { return KindText(kind); }
std::string CMainUnit::GetKindTag(int kind) const { return KindText(kind); }

// Kinds serve as mask bits here, and the strips are visited in this fixed order whatever the mask.
template <class F>
void CMainUnit::ForKinds(int mask, F&& f) {
  for (int kind : {kCh, kEff, kAux, kBus, kMaster})
    if (mask & kind)
      for (auto& s : *ArrayOf(kind))
        if (s) f(*s);
}

void CMainUnit::ResendParamAll(int mask, uint32_t code, int index, int extra) {
  ForKinds(mask, [&](CMixerStrip& s) { s.ResendParam(code, index, extra, FALSE); });
}

// Switches the inputs off but leaves the port assigned; ResetInputPort does the reverse, taking
// the port away without touching the switch.
void CMainUnit::ReleaseInput(int port) {
  for (auto& s : m_ch)
    if (s->GetInputOn() && s->GetInputPort() == port) s->SetInputOn(FALSE, FALSE, TRUE);
}

void CMainUnit::SetMuteAll(int mask, BOOL mute, int extra) {
  ForKinds(mask, [&](CMixerStrip& s) { s.SetMute(mute, extra, FALSE); });
}

void CMainUnit::SetSoloAll(int mask, BOOL solo, int extra) {
  // Solo exists for channels only, so a mask without kCh does nothing.
  ForKinds(mask & kCh, [&](CMixerStrip& s) { s.SetSolo(solo, extra, FALSE); });
}

void CMainUnit::SetAutomationModeAll(int mask, int mode, int extra) {
  ForKinds(mask, [&](CMixerStrip& s) { s.SetAutomationMode(mode, extra, FALSE); });
}

BOOL CMainUnit::SetPair(const MixerUnitAddress& address, BOOL on, int request) {
  CMixerStrip* s = FindStrip(address);
  if (!s || s->IsLocked(kLockPairing)) return FALSE;
  // The left side of the pair acts for both.
  CMixerStrip* left = s->IsRightHand() && s->Partner() ? s->Partner() : s;
  if (!left->Partner()) return FALSE;
  int op = 0;
  // Settles the operation before anything changes; a refusal here leaves the pair as it was.
  if (!m_mixer->ResolvePairOperation(&op, on, request)) return FALSE;
  if (!left->SetPair(on, op, TRUE)) return FALSE;
  // Linking an AUX or BUS pair also has to reach the sends and assigns that feed it, named by the
  // left index: a call for AUX index 3 syncs pair 2. Unlinking needs no such step.
  if (on && (address.kind == kAux || address.kind == kBus)) {
    if (address.kind == kAux) m_mixer->SyncAuxPair(left->Address().index, op);
    else m_mixer->SyncBusPair(left->Address().index, op);
  }
  return TRUE;
}

void CMainUnit::UpdateMeters(BOOL reset) {
  for (int kind : {kCh, kEff, kAux, kBus, kMaster})
    for (auto& s : *ArrayOf(kind)) s->ReadMeter(reset, kind == kEff || kind == kMaster);
}

void CMainUnit::NotifyInserts(int knobMode) {
  ForKinds(kEveryKind, [&](CMixerStrip& s) { s.NotifyInserts(knobMode); });
}

void CMainUnit::SyncBusPair(int bus, int operation) {
  for (Strips* a : {&m_ch, &m_eff})
    for (auto& s : *a) s->SyncBusPair(bus, operation);
}

void CMainUnit::SyncAuxPair(int aux, int operation) {
  for (Strips* a : {&m_ch, &m_eff})
    for (auto& s : *a) s->SyncAuxPair(aux, operation);
}

// Takes the port from every CH, AUX and BUS strip using it. The result is FALSE only when
// includeMaster is set and the master was on the port. The master is compared with the even port,
// so releasing 5 also hits a master on 4; the check for port >= 0 keeps -1 out of that masking.
BOOL CMainUnit::ReleaseOutputPort(int port, BOOL includeMaster) {
  for (Strips* a : {&m_ch, &m_aux, &m_bus})
    for (auto& s : *a)
      if (s->GetOutputPort() == port) s->SetOutputPort(-1);
  if (!includeMaster) return TRUE;
  BOOL none = TRUE;
  for (auto& s : m_master)
    if (port >= 0 && s->GetOutputPort() == (port & ~1)) {
      // The MASTER is never left without an output: -1 gives it the document's default.
      s->SetOutputPort(-1);
      none = FALSE;
    }
  return none;
}

void CMainUnit::ResetInputPort(int port) {
  for (auto& s : m_ch)
    if (s->GetInputPort() == port) s->SetInputPort(-1, s->GetInputMode(), TRUE);
}

void CMainUnit::OnMixerEvent(int code, int argument) {
  ForKinds(kEveryKind, [&](CMixerStrip& s) { s.OnMixerEvent(code, argument); });
}

void CMainUnit::RefreshSolo() {
  for (auto& s : m_ch) s->OnMixerEvent(16, 0);
}

// Every strip is written even after one failed; the failure is the save's.
HRESULT CMainUnit::SaveStrips(IStorage* storage) {
  HRESULT result = S_OK;
  ForKinds(kEveryKind, [&](CMixerStrip& s) {
    const HRESULT hr = s.Save(storage, TRUE);
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  });
  return result;
}

// Visits the kinds in the same order as SaveStrips. The strips' own results are not passed on: the
// return is S_OK in every case.
HRESULT CMainUnit::LoadStrips(IStorage* storage) {
  ForKinds(kEveryKind, [&](CMixerStrip& s) { s.Load(storage, TRUE); });
  return S_OK;
}

int CMainUnit::CountSolo() const {
  int n = 0;
  for (const auto& s : m_ch) n += s->IsSolo() ? 1 : 0;
  return n;
}

}  // namespace zep::mixer
