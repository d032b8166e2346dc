/*
 * Links the surface to the mixer in both directions. ProcessInput hands events to OnVPot, OnFader
 * and OnButton, which change mixer values through ChangeValue or redraw the surface. Mixer changes
 * come in through OnParameterChanged, wait in a queue and are drawn by ApplyFeedback when
 * ProcessInput or the worker's Tick drains it. Tick also runs the timers, the meters and the
 * sending of the display. The shared state is worked on under the site's Guard, which methods
 * ending in Locked expect to be held already, while the queue has a lock of its own.
 * ComputeAvailability must have set the strip masks before anything is drawn from them.
 */
#include "plugins/waveblend/model/K4DRemote.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/com/Com.h"
#include "plugins/waveblend/model/Mixer.h"

namespace zep::mixer {

using namespace k4d;

namespace {

constexpr int kSetupWords = 14, kMainIndexWord = 8, kTimeOutWord = 9, kShowMs = 2000;
constexpr int kLastFader = 1, kLastVPot = 2;  // last touched control; overlays: 1 fader, 2 V-Pot
constexpr int kLayerLeds[] = {0x3E, 0x3F, 0x41, 0x42};

// Strips carrying a V-Pot by function (0..9) and layer; strip buttons by function; faders.
constexpr uint32_t kVPotStrips[10][4] = {{0xFF, 0xFF, 0xFF, 0x0F}, {0, 0, 0x55, 0},    {0xFF, 0xFF, 0, 0},
                                         {0xFF, 0xFF, 0x01, 0},    {0xFF, 0xFF, 0x05, 0}, {0xFF, 0xFF, 0x15, 0},
                                         {0xFF, 0xFF, 0x55, 0},    {0xFF, 0xFF, 0x55, 0}, {0xFF, 0xFF, 0x55, 0},
                                         {0xFF, 0xFF, 0x55, 0}};
// Rows are ON, SOLO and AUTOMATION, columns are layers; bit s is strip s and bit 8 the master.
// 0x155 is strips 0, 2, 4, 6 and 8, because an EFF unit takes two strips and has its controls on
// the even one.
constexpr uint32_t kButtonStrips[3][4] = {{0x1FF, 0x1FF, 0x155, 0x1FF}, {0xFF, 0xFF, 0, 0}, {0x1FF, 0x1FF, 0x155, 0x1FF}};
constexpr uint32_t kFaderStrips[4] = {0x1FF, 0x1FF, 0x155, 0x1FF};

// The parameter a function code resends: its code and send index (code 0: none).
void ResendCode(int function, uint32_t* code, int* index) {
  *index = 0;
  // A function without a branch gives code 0, at which Resend does nothing. Function 8 gives the
  // AUX send code with index 2.
  if (function == 0) *code = kParamPan;
  else if (function == 1) *code = kParamEffInputLevel;
  else if (function >= 2 && function <= 5) *code = kParamEffSendLevel, *index = function - 2;
  else if (function >= 6 && function <= 9) *code = kParamAuxSendLevel, *index = function - 6;
  else if (function == CK4DRemote::kFnVolume) *code = kParamVolume;
  else if (function == CK4DRemote::kFnMute) *code = kParamMute;
  else if (function == CK4DRemote::kFnSolo) *code = kParamSolo;
  else if (function == CK4DRemote::kFnPanL) *code = kParamPanL;
  else if (function == CK4DRemote::kFnPanR) *code = kParamPanR;
  else if (function == CK4DRemote::kFnBalance) *code = kParamBalance;
  else *code = 0;
}

// Counts a timer map down by one tick; the keys that ran out.
template <class Key>
std::vector<Key> CountDown(std::map<Key, int>* timers) {
  std::vector<Key> out;
  for (auto it = timers->begin(); it != timers->end();) {
    // A tick counts as 10, so 2000 lasts 200 ticks, and a timer set to 0 runs out on the next one.
    // Entries leave the map before the caller acts on their keys.
    it->second -= 10;
    if (it->second > 0) {
      ++it;
    } else {
      out.push_back(it->first);
      it = timers->erase(it);
    }
  }
  return out;
}

}  // namespace

uint32_t CK4DRemote::ParamKey(const MixerUnitAddress& a, int function) {
  // One byte each for kind, unit, index and function, from the top down; Resend takes the key
  // apart again. Unit 1, index 3, function 2 fill the lower 24 bits with 0x010302.
  return static_cast<uint32_t>(a.kind & 0xFF) << 24 | static_cast<uint32_t>(a.unit & 0xFF) << 16 |
         static_cast<uint32_t>(a.index & 0xFF) << 8 | static_cast<uint32_t>(function & 0xFF);
}

bool CK4DRemote::Live() const {
  // Drawing and value changes need all three: a setup that was read, a free surface and a selected
  // layer.
  return (m_status & (kSetupRead | kSurfaceFree)) == (kSetupRead | kSurfaceFree) && m_map.IsLayerSelected();
}

// ---- Attachment and the host's setup ----

void CK4DRemote::Attach(K4DSite* site, CMixer* mixer, bool thread) {
  {
    Guard g(site);
    m_site = site;
    m_mixer = mixer;
    m_map.Build(site);
    m_display.SetOutput(site);
    // Disconnect runs first because it darkens LEDs on the output port still held from before,
    // which Connect then replaces.
    Disconnect();
    Connect();
    RebuildStripLists();
    ComputeAvailability();
    RefreshAllLocked();
  }
  // The worker starts after the Guard's block has ended, since its Tick takes the same Guard. A
  // second Attach keeps a worker that is already running.
  if (thread && !m_thread.joinable()) {
    m_stop = false;
    m_thread = std::thread([this] { ThreadMain(); });
  }
}

void CK4DRemote::Detach() {
  {
    Guard g(m_site);
    // Clearing the mixer under the Guard makes later ticks and input do nothing. The Guard must be
    // released before the join below, or a worker waiting for it in Tick could never finish.
    m_mixer = nullptr;
  }
  if (m_thread.joinable()) {
    {
      // The flag is set under the lock the worker waits with, so the wake-up cannot slip in
      // between its test and its wait.
      std::lock_guard<std::mutex> l(m_stopLock);
      m_stop = true;
    }
    m_stopSignal.notify_all();
    m_thread.join();
  }
}

void CK4DRemote::ThreadMain() {
  CoInitialize(nullptr);
  for (;;) {
    {
      std::unique_lock<std::mutex> l(m_stopLock);
      // This one wait is both the 10 ms clock and the stop signal: a timeout leads to a tick,
      // m_stop ends the loop without waiting the time out.
      if (m_stopSignal.wait_for(l, std::chrono::milliseconds(10), [this] { return m_stop; })) break;
    }
    Tick();
  }
  CoUninitialize();
}

bool CK4DRemote::ReadSetup(std::vector<uint32_t>* block) {
  DWORD kind = 0;
  // The exact word count is checked here, so the fixed word indexes used later stay inside the
  // block.
  return m_site && m_site->GetRemoteSettings(&kind, block) && kind == 2 && block->size() == kSetupWords;
}

void CK4DRemote::Connect() {
  std::vector<uint32_t> block;
  if (!ReadSetup(&block)) {
    Disconnect();
    return;
  }
  m_setup = block;
  m_status |= kSetupRead;
  // Words 0 to 3 are input ports and words 4 to 7 output ports; the low two bits of word 8 choose
  // the pair. With 2 chosen, words 2 and 6 are used.
  const int main = static_cast<int>(m_setup[kMainIndexWord] & 3);
  const int in = static_cast<int>(m_setup[main]), out = static_cast<int>(m_setup[4 + main]);
  // A port the site does not know becomes 0, which the writers skip and ProcessInput takes as no
  // input.
  m_inPort = m_site->IsMidiPort(true, in) ? in : 0;
  m_outPort = m_site->IsMidiPort(false, out) ? out : 0;
  DWORD state = 0;
  if (!m_site->GetRemoteState(&state)) return;
  // A nonzero state means the surface is not free: its layer LEDs go dark and Live stays false,
  // though the setup counts as read.
  if (state != 0) {
    for (int note : kLayerLeds) CK4DButtonMap::SendLed(m_site, m_outPort, Led(note, false));
    m_status &= ~kSurfaceFree;
    return;
  }
  m_status |= kSurfaceFree;
  if (!m_map.IsLayerSelected()) {
    // The last layer used comes back. Its strips may have gone since, so the empty layer, the
    // banks and the V-Pot function are put right in that order.
    m_map.SelectLayer(m_map.LastLayer());
    LeaveEmptyLayer();
    ResetBanks();
    m_map.FixVPotForLayer();
  }
  // A starting picture with CH lit. Attach, OnPortsChanged and OnRemoteModeChanged follow with
  // RefreshAllLocked, which lights the layer really selected.
  CK4DButtonMap::SendLed(m_site, m_outPort, Led(0x3E, true));
  for (int note : {0x3F, 0x41, 0x42, 0x28, 0x40}) CK4DButtonMap::SendLed(m_site, m_outPort, Led(note, false));
}

void CK4DRemote::Disconnect() {
  if (m_outPort)
    for (int note : {0x3E, 0x3F, 0x41, 0x42, 0x28}) CK4DButtonMap::SendLed(m_site, m_outPort, Led(note, false));
  m_status &= ~(kSetupRead | kSurfaceFree);
  std::fill(m_setup.begin(), m_setup.end(), 0u);
}

bool CK4DRemote::SetupPortsChanged() {
  std::vector<uint32_t> block;
  if (!ReadSetup(&block)) return false;
  const int main = static_cast<int>(block[kMainIndexWord] & 3);
  const int in = static_cast<int>(block[main]), out = static_cast<int>(block[4 + main]);
  // Compares the ports after the same check as in Connect, so a port that has disappeared counts
  // as a change to 0.
  return (m_site->IsMidiPort(true, in) ? in : 0) != m_inPort || (m_site->IsMidiPort(false, out) ? out : 0) != m_outPort;
}

void CK4DRemote::OnPortsChanged() {
  Guard g(m_site);
  if (!SetupPortsChanged()) return;
  Connect();
  RefreshAllLocked();
}

void CK4DRemote::OnRemoteModeChanged(int mode) {
  Guard g(m_site);
  if (mode == 2) {
    Connect();
    RefreshAllLocked();
  } else {
    Disconnect();
  }
}

// ---- Strips, layers and banks ----

void CK4DRemote::RebuildStripLists() {
  for (auto& l : m_lists) l.clear();
  if (m_mixer) {
    for (int i = 0; i < m_mixer->GetStripCount(kCh); ++i) m_lists[0].push_back({kCh, 0, i});
    for (int r = 0; r < m_mixer->GetSynthCount(); ++r)
      if (const CMixerUnit* unit = m_mixer->FindUnit({kSynth, r, 0}))
        for (int j = 0; j < unit->GetStripCount(kSynth); ++j) m_lists[1].push_back({kSynth, r, j});
    for (int i = 0; i < m_mixer->GetStripCount(kEff); ++i) {
      // Each EFF unit is entered twice, for its left and right strip: unit i has strips 2 * i and
      // 2 * i + 1. ApplyFeedback and the strip % 2 tests rely on this.
      m_lists[2].push_back({kEff, 0, i});
      m_lists[2].push_back({kEff, 0, i});
    }
    // Buses come before AUX units; ApplyFeedback adds the bus count to an AUX index on the
    // strength of this order.
    for (int j = 0; j < m_mixer->GetStripCount(kBus); ++j) m_lists[3].push_back({kBus, 0, j});
    for (int j = 0; j < m_mixer->GetStripCount(kAux); ++j) m_lists[3].push_back({kAux, 0, j});
  }
  for (int l = 0; l < 4; ++l) m_counts[l] = static_cast<int>(m_lists[l].size());
}

void CK4DRemote::LeaveEmptyLayer() {
  if (m_map.GetLayer() == 1 && m_counts[1] == 0) m_map.SelectLayer(0);
}

void CK4DRemote::ResetBanks() {
  // Bank 1 needs at least 9 strips: with 8 left, 1 * 8 >= 8 sends the layer back to bank 0.
  for (int l : {0, 1})
    if (m_banks[l] * 8 >= m_counts[l]) m_banks[l] = 0;
}

bool CK4DRemote::StripAddress(int strip, MixerUnitAddress* a) const {
  // The master strip is there in any layer and with none selected. For the rest, bank 1 and strip
  // 3 give list entry 11, and a place past the end of the list returns false.
  if (strip == 8) {
    *a = {kMaster, 0, 0};
    return true;
  }
  const int layer = m_map.GetLayer();
  if (strip < 0 || strip > 7 || layer > 3) return false;
  const int at = m_banks[layer] * 8 + strip;
  if (at >= m_counts[layer]) return false;
  *a = m_lists[layer][static_cast<size_t>(at)];
  return true;
}

void CK4DRemote::ComputeAvailability() {
  if (!m_map.IsLayerSelected()) return;
  const int layer = m_map.GetLayer();
  m_present = 0;
  MixerUnitAddress a;
  for (int s = 0; s < 8; ++s)
    if (StripAddress(s, &a)) m_present |= 1u << s;
  // GetStripFunction returns 11 to 13, so this is the row of kButtonStrips.
  const int button = m_map.GetStripFunction() - 11;
  m_vpots = kVPotStrips[m_map.GetVPotFunction()][layer] & m_present;
  // m_present covers strips 0 to 7, so the master's bit is added by hand. Three EFF units give
  // m_present 0x3F and, for ON, 0x155 & 0x13F = 0x115: strips 0, 2, 4 and the master.
  m_buttons = kButtonStrips[button][layer] & (m_present | 0x100);
  m_faders = kFaderStrips[layer] & (m_present | 0x100);
}

bool CK4DRemote::StepBank(bool up) {
  const int layer = m_map.GetLayer();
  if (layer > 3) return false;
  int& bank = m_banks[layer];
  int to = -1;
  // Past the last bank, the step goes on to the first bank of the next layer that has strips; with
  // no such layer nothing changes.
  if (up && (bank + 1) * 8 >= m_counts[layer]) {
    for (int l = layer + 1; l < 4 && to < 0; ++l)
      if (m_counts[l] > 0) to = l;
    if (to < 0) return false;
    m_banks[to] = 0;
  } else if (!up && bank == 0) {
    for (int l = layer - 1; l >= 0 && to < 0; --l)
      if (m_counts[l] > 0) to = l;
    if (to < 0) return false;
    // Going down enters the lower layer at its last bank: 9 strips give (9 - 1) / 8 = 1.
    m_banks[to] = (m_counts[to] - 1) / 8;
  } else {
    bank += up ? 1 : -1;
  }
  if (to >= 0) {
    m_map.SelectLayer(to);
    RefreshLayer();
  }
  ComputeAvailability();
  return true;
}

bool CK4DRemote::RefreshLayer() {
  // Ends what is still held or moving first. The keys carry unit addresses, not strip numbers, so
  // they still fit after the layer has changed.
  EndAllTouches();
  const int change = m_map.GetActiveChange();
  const bool withOff = change == 1 || change == 8;
  if (!m_map.IsLayerSelected()) {
    m_map.ShowLayer(m_outPort, withOff);
    // With the layers switched off no release is waited for, so the held word starts empty again.
    // The false result keeps OnButton from posting a unit to show.
    m_map.ClearHeld();
    return false;
  }
  ResetBanks();
  m_map.FixVPotForLayer();
  m_display.Flush(m_outPort, true);
  ComputeAvailability();
  m_map.ShowStripFunction(m_outPort);
  if (change == 1) m_map.ClearStripLeds(m_outPort);
  m_map.ShowLayer(m_outPort, withOff);
  m_map.ShowVPotFunction(m_outPort);
  ShowStripButtons();
  SendFaders(true);
  // Layout fills the pending lines; the display step of Tick sends them.
  Layout();
  return true;
}

void CK4DRemote::RefreshAll() {
  Guard g(m_site);
  RefreshAllLocked();
}

void CK4DRemote::RefreshAllLocked() {
  if (!Live()) return;
  CK4DButtonMap::SendMeterSetting(m_site, m_outPort, m_map.GetMeterSetting());
  // The masks come first, since the buttons, faders and Layout below read them.
  ComputeAvailability();
  m_map.ShowStripFunction(m_outPort);
  m_map.ShowLayer(m_outPort, false);
  m_map.ShowVPotFunction(m_outPort);
  ShowStripButtons();
  m_map.ClearStripLeds(m_outPort);
  SendFaders(true);
  Layout();
  m_display.Flush(m_outPort, true);
}

void CK4DRemote::RefreshStrips() {
  Guard g(m_site);
  RefreshStripsLocked();
}

void CK4DRemote::RefreshStripsLocked() {
  if (!Live()) return;
  ShowStripButtons();
  SendFaders(true);
  Layout();
  m_display.Flush(m_outPort, true);
}

void CK4DRemote::OnMixerLayoutChanged() {
  Guard g(m_site);
  // Each step relies on the ones before it: lists, then a layer that still has strips, then its
  // bank, its V-Pot function and last the masks.
  RebuildStripLists();
  LeaveEmptyLayer();
  ResetBanks();
  m_map.FixVPotForLayer();
  ComputeAvailability();
  RefreshAllLocked();
}

void CK4DRemote::ShowStripButtons() {
  if (!m_mixer) return;
  const int function = m_map.GetStripFunction();
  for (int s = 0; s <= 8; ++s) {
    if (!(m_buttons & (1u << s))) {
      CK4DButtonMap::SendLed(m_site, m_outPort, Led(0x10 + s, false, 0));
      CK4DButtonMap::SendLed(m_site, m_outPort, Led(0x10 + s, false, 1));
      continue;
    }
    MixerUnitAddress a;
    MixerUnitParams p{};
    // When the unit cannot be read, the strip's LEDs keep what they show.
    if (!StripAddress(s, &a) || !m_mixer->GetUnitParams(a, &p)) continue;
    const int value = function == kFnMute ? p.mute : function == kFnSolo ? p.solo : p.automationMode;
    m_map.ShowStripButton(m_outPort, s, function, value);
  }
}

void CK4DRemote::SendFader(int strip, bool force) {
  MixerUnitAddress a;
  MixerUnitParams p{};
  // With force, a strip without a fader of its own is sent to 0; without force it is left where it
  // stands.
  if ((m_faders & (1u << strip)) && m_mixer && StripAddress(strip, &a) && m_mixer->GetUnitParams(a, &p))
    CK4DButtonMap::SendFader(m_site, m_outPort, strip, p.volume);
  else if (force)
    CK4DButtonMap::SendFader(m_site, m_outPort, strip, 0);
}

void CK4DRemote::SendFaders(bool force) {
  for (int s = 0; s <= 8; ++s) SendFader(s, force);
}

void CK4DRemote::PostShowUnit(bool activate) {
  MixerUnitAddress a{};
  // With nothing on strip 0 the site still gets the message, with a zeroed address.
  if (!StripAddress(0, &a)) a = {};
  if (m_site) m_site->PostShowUnit(activate, a);
}

// ---- Input ----

HRESULT CK4DRemote::ProcessInput(IMPEventListLocal* events) {
  if (!events) return E_POINTER;
  Guard g(m_site);
  if ((m_status & (kSetupRead | kSurfaceFree)) != (kSetupRead | kSurfaceFree) || !m_mixer || !m_inPort) return S_OK;
  POSITION current = nullptr, next = nullptr;
  tagMPEVENT e{};
  constexpr DWORD kKinds = MPEVENT_NOTEOFF | MPEVENT_NOTE | MPEVENT_CONTROL | MPEVENT_PITCHBEND;
  HRESULT hr = events->GetFirst(&current, &e, &next, kKinds);
  while (SUCCEEDED(hr) && current) {
    // The list can carry events from other ports; those are passed over.
    if (static_cast<int>(e.port) == m_inPort) {
      if (e.kind == MPEVENT_CONTROL) OnVPot(e);
      else if (e.kind == MPEVENT_PITCHBEND) OnFader(e);
      else if (e.kind == MPEVENT_NOTE || e.kind == MPEVENT_NOTEOFF) OnButton(e);
    }
    if (!next) break;
    e = {};
    hr = events->GetNext(&current, &e, &next, kKinds);
  }
  // Draining here shows the changes this input has just made without waiting for the next tick.
  DrainFeedback();
  return FAILED(hr) ? E_FAIL : S_OK;
}

void CK4DRemote::OnVPot(const tagMPEVENT& e) {
  int strip = 0, steps = 0;
  if (!Live() || CK4DButtonMap::DecodeVPot(&e, &strip, &steps) != 0 || steps == 0) return;
  // At most one entry is kept, the kind of control moved last. MayShow uses it for two seconds to
  // hold back display values of the other kind.
  m_lastTouched.clear();
  m_lastTouched[kLastVPot] = kShowMs;
  ChangeValue(strip, m_map.GetVPotFunction(), steps, false);
}

void CK4DRemote::OnFader(const tagMPEVENT& e) {
  int strip = 0, position = 0;
  if (!Live() || CK4DButtonMap::DecodeFader(&e, &strip, &position) != 0) return;
  MixerUnitAddress a;
  // A fader that moves while touched is noted, so that EndAllTouches can close the movement if the
  // layer or bank changes under the finger.
  if ((m_touched & (1u << strip)) && StripAddress(strip, &a)) m_moving[ParamKey(a, kFnVolume)] = 1;
  if (strip < 8) {
    m_lastTouched.clear();
    m_lastTouched[kLastFader] = kShowMs;
  }
  ChangeValue(strip, kFnVolume, position, false);
}

void CK4DRemote::OnButton(const tagMPEVENT& in) {
  tagMPEVENT e = in;
  if (e.kind == MPEVENT_NOTEOFF) {
    e.kind = MPEVENT_NOTE;
    // Velocity 0 is the release that TranslateButton knows.
    e.bytes[1] = 0;
  }
  K4DAction act;
  // When this returns 0, the mode word has already changed, so the getters used below give the new
  // state.
  if (m_map.TranslateButton(&e, &act, m_counts[1]) != 0) return;
  const uint32_t bits = act.bits;
  if (bits & kLayerChanged) {
    // RefreshLayer redraws the whole surface, so the remaining bits need no handling.
    if (RefreshLayer()) PostShowUnit(true);
    return;
  }
  const int s = static_cast<int>(act.strip);
  if (LayerOff(s)) return;
  MixerUnitAddress a{};
  const bool has = StripAddress(s, &a);
  const auto key = [&](int function) { return ParamKey(a, function); };
  if ((bits & kFaderTouched) && has) {
    m_touched |= 1u << s;
    // Source 5 marks the start of a touch and 4 its end; ApplyFeedback draws neither for a volume.
    Resend(key(kFnVolume), 5, false);
  } else if ((bits & kFaderReleased) && has) {
    m_touched &= ~(1u << s);
    Resend(key(kFnVolume), 4, false);
    m_moving.erase(key(kFnVolume));
    // ApplyFeedback does not drive a touched fader, so the current volume is sent once the finger
    // is off.
    SendFader(s, false);
  }
  // The new function has other strips, so the masks must be renewed before the drawing below.
  if (bits & (kVPotsDown | kVPotsUp | kStripButtonsSolo | kStripButtonsAutomation)) ComputeAvailability();
  if (bits & kSendMeterSetting) CK4DButtonMap::SendMeterSetting(m_site, m_outPort, m_map.GetMeterSetting());
  if (bits & kResetVPot) ChangeValue(s, m_map.GetVPotFunction(), 0, true);
  if (bits & kStripSolo) {
    ChangeValue(s, kFnSolo, 0, false);
    // The key stays until the release, so that a layer or bank change in between can still end the
    // press through EndAllTouches.
    if (has) m_heldButtons[key(kFnSolo)] = 1;
  } else if (bits & kStripOn) {
    ChangeValue(s, kFnMute, 0, false);
    if (has) m_heldButtons[key(kFnMute)] = 1;
  } else if (bits & kStripAutomation) {
    ChangeValue(s, kFnAutomation, 0, false);
  } else if ((bits & kStripSoloReleased) && has) {
    Resend(key(kFnSolo), 4, false);
    m_heldButtons.erase(key(kFnSolo));
  } else if ((bits & kStripOnReleased) && has) {
    Resend(key(kFnMute), 4, false);
    m_heldButtons.erase(key(kFnMute));
  }
  if (bits & (k4d::kBankUp | k4d::kBankDown)) {
    // Comes before StepBank, since a new bank puts other units under the same strips and their
    // releases would no longer find these.
    EndAllTouches();
    if (StepBank((bits & k4d::kBankUp) != 0)) PostShowUnit(false);
  }
  if (bits & kSendLeds) {
    if (act.led1) CK4DButtonMap::SendLed(m_site, m_outPort, act.led1);
    if (act.led2) CK4DButtonMap::SendLed(m_site, m_outPort, act.led2);
  }
  // Runs after the bank step so that buttons and faders show the new bank.
  if (bits & kRefreshStrips) {
    ShowStripButtons();
    SendFaders(true);
  }
  if (bits & kRefreshDisplay) Layout();
}

void CK4DRemote::Resend(uint32_t key, int source, bool always) {
  // EndAllTouches passes always because it also runs once the layers are off, when Live is false
  // and the ends must still go out.
  if (!m_mixer || (!always && !Live())) return;
  uint32_t code = 0;
  int index = 0;
  ResendCode(static_cast<int>(key & 0xFF), &code, &index);
  if (!code) return;
  const MixerUnitAddress a{static_cast<int32_t>(key >> 24), static_cast<int32_t>((key >> 16) & 0xFF),
                           static_cast<int32_t>((key >> 8) & 0xFF)};
  m_mixer->ResendParam(a, code, index, source, TRUE);
}

void CK4DRemote::EndAllTouches() {
  for (auto* keys : {&m_moving, &m_releaseTimers, &m_heldButtons})
    for (const auto& [key, value] : *keys) Resend(key, 4, true);
  m_moving.clear();
  m_releaseTimers.clear();
  m_heldButtons.clear();
}

int CK4DRemote::VPotValue(int strip, const MixerUnitParams& p, int function) const {
  if (function == 0) {
    if (m_map.GetLayer() == 2) return strip % 2 ? p.panR : p.panL;
    return p.pan;
  }
  if (function == 1) return p.effInputLevel;
  if (function >= 2 && function <= 5) return p.effSends[function - 2].level;
  if (function >= 6 && function <= 9) return p.auxSends[function - 6].level;
  return 0;
}

void CK4DRemote::ChangeValue(int strip, int function, int amount, bool reset) {
  if (!m_site || !m_mixer || LayerOff(strip)) return;
  MixerUnitAddress a;
  MixerUnitParams p{};
  if (!StripAddress(strip, &a) || !m_mixer->GetUnitParams(a, &p)) return;
  const uint32_t bit = 1u << strip;
  constexpr int kSurface = 3;
  if (function <= 9) {
    if (!(m_vpots & bit)) return;
    const bool eff = a.kind == kEff;
    // The two strips of an EFF unit share one address, so their pans get separate functions;
    // otherwise both would use one release timer.
    const int keyFunction = function == 0 && eff ? (strip % 2 ? kFnPanR : kFnPanL) : function;
    const int current = VPotValue(strip, p, function);
    // A reset goes to 64 for pan, 101 for the EFF input level and 0 for the sends.
    const int resetTo = function == 0 ? 64 : function == 1 ? 101 : 0;
    const int value = reset ? resetTo : std::clamp(current + amount, 0, 127);
    // At the end of the range nothing is set, so no feedback will come. In names mode the value is
    // shown directly; in values mode the cell already has it.
    if (value == current && !reset) {
      if (!m_map.ShowsNames()) return;
      ShowValue(strip, keyFunction, current);
    } else {
      DropFaderOverlay();
      if (function == 0 && eff) (strip % 2 ? m_mixer->SetPanR(a, value, kSurface) : m_mixer->SetPanL(a, value, kSurface));
      else if (function == 0) m_mixer->SetPan(a, value, kSurface);
      else if (function == 1) m_mixer->SetEffInputLevel(a, value, kSurface, TRUE);
      else if (function <= 5) m_mixer->SetEffSendLevel(a, function - 2, value, kSurface, TRUE);
      else m_mixer->SetAuxSendLevel(a, function - 6, value, TRUE, kSurface, TRUE);
    }
    // A V-Pot reports steps and no release, so each turn restarts this timer; when it runs out,
    // Tick resends the value with source 4 as the end.
    if (Live()) m_releaseTimers[ParamKey(a, keyFunction)] = static_cast<int>(m_setup[kTimeOutWord]);
    return;
  }
  if (function == kFnVolume) {
    // For a fader the amount is the position itself, not a step. An unchanged value is dropped
    // here, as is the odd strip of an EFF unit.
    const int value = std::min(amount, 127);
    if ((a.kind == kEff && strip % 2) || value == p.volume) return;
    m_mixer->SetVolume(a, value, kSurface, TRUE);
    return;
  }
  if (!(m_buttons & bit)) return;
  const bool shift = (m_map.Mode() & kShift) != 0;
  // On this first press, all units take over this strip's own state; later presses during the same
  // hold toggle it. With a muted strip the first press mutes all and the second unmutes them.
  const bool own = shift && m_map.TakeShiftLatch() != 0;  // the first press since Shift went down
  if (function == kFnMute) {
    const BOOL value = own ? p.mute : !p.mute;
    if (shift) m_mixer->SetMuteAll(strip == 8 ? 0x3F : 0x3E, value, kSurface);
    else m_mixer->SetMute(a, value, kSurface, TRUE);
  } else if (function == kFnSolo) {
    const BOOL value = own ? p.solo : !p.solo;
    if (shift) m_mixer->SetSoloAll(0x3E, value, kSurface);
    else m_mixer->SetSolo(a, value, kSurface, TRUE);
  } else if (function == kFnAutomation) {
    // Steps through 0, 1, 2, 3 and back to 0, the four modes ShowStripButton can draw.
    const int value = own ? p.automationMode : (p.automationMode + 1) % 4;
    if (shift) m_mixer->SetAutomationModeAll(0x3F, value, kSurface);
    else m_mixer->SetAutomationMode(a, value, kSurface, TRUE);
  }
}

// ---- Feedback ----

bool CK4DRemote::MayShow(bool volume) const {
  // With no control moved lately both kinds may show; otherwise just the kind moved last.
  if (m_lastTouched.empty()) return true;
  return m_lastTouched.count(kLastFader) ? volume : !volume;
}

void CK4DRemote::OnParameterChanged(const MixerUnitAddress& a, uint32_t code, int index, int value, int source) {
  constexpr size_t kMostWaiting = 4096;
  std::lock_guard<std::mutex> g(m_feedbackLock);
  // Takes the queue's lock alone and draws nothing. Once 4096 entries wait, further ones are
  // dropped until the next drain.
  if (m_feedback.size() < kMostWaiting) m_feedback.push_back({a, code, index, value, source});
}

void CK4DRemote::DrainFeedback() {
  std::vector<Feedback> waiting;
  {
    std::lock_guard<std::mutex> g(m_feedbackLock);
    // The swap keeps the lock short and lets go of it before ApplyFeedback runs, so new changes
    // can be queued meanwhile.
    waiting.swap(m_feedback);
  }
  for (const Feedback& f : waiting) ApplyFeedback(f.address, f.code, f.index, f.value, f.source);
}

void CK4DRemote::ApplyFeedback(const MixerUnitAddress& a, uint32_t code, int index, int value, int source) {
  if (!Live() || !m_mixer) return;
  const int layer = m_map.GetLayer(), bank = m_banks[std::min(layer, 3)];
  int strip = -1;
  switch (a.kind) {
    case kMaster: strip = 8; break;
    case kAux: strip = layer == 3 ? a.index + m_mixer->GetStripCount(kBus) : -1; break;
    case kBus: strip = layer == 3 ? a.index : -1; break;
    // The right pan belongs to the odd strip: unit 2 gives strip 5 for kParamPanR and strip 4 for
    // other codes.
    case kEff: strip = layer == 2 ? 2 * a.index + (code == kParamPanR ? 1 : 0) : -1; break;
    // In bank 1, channel index 11 lies within 8 to 15 and gives strip 3; a channel of another bank
    // is skipped.
    case kCh: strip = layer == 0 && a.index >= bank * 8 && a.index <= bank * 8 + 7 ? a.index % 8 : -1; break;
    case kSynth:
      if (layer == 1)
        for (int at = bank * 8; at < std::min(bank * 8 + 8, m_counts[1]); ++at) {
          const MixerUnitAddress& e = m_lists[1][static_cast<size_t>(at)];
          if (e.unit == a.unit && e.index == a.index) strip = at % 8;
        }
      break;
    default: break;
  }
  if (strip < 0 || strip > 8) return;
  int vpot = -1;
  if (code == kParamPan || code == kParamPanL || code == kParamPanR || code == kParamBalance) vpot = 0;
  else if (code == kParamEffInputLevel) vpot = 1;
  else if (code == kParamEffSendLevel) vpot = 2 + index;
  else if (code == kParamAuxSendLevel) vpot = 6 + index;
  if (vpot >= 0) {
    // Source 4 closes a movement and brings no new value. Other changes show when their function
    // is the selected one and no fader was moved lately.
    if (vpot != m_map.GetVPotFunction() || source == 4 || !MayShow(false)) return;
    DropFaderOverlay();
    ShowValue(strip, code == kParamPanL ? kFnPanL : code == kParamPanR ? kFnPanR : vpot, value);
    return;
  }
  const int button = code == kParamMute ? kFnMute : code == kParamSolo ? kFnSolo : code == kParamAutomationMode ? kFnAutomation : -1;
  if (button >= 0) {
    if (button == m_map.GetStripFunction()) m_map.ShowStripButton(m_outPort, strip, button, value);
    return;
  }
  if (code == kParamVolume) {
    if (source == 4 || source == 5) return;
    // The motor must not work against a finger on the fader.
    if (!(m_touched & (1u << strip))) CK4DButtonMap::SendFader(m_site, m_outPort, strip, value);
    // Source 0 moves the motor but leaves the display alone.
    if (source != 0 && MayShow(true)) ShowValue(strip, kFnVolume, value);
  } else if (code == kParamName) {
    ShowValue(strip, kFnName, 0);
  }
}

// ---- Display ----

std::string CK4DRemote::UpperLine(bool names, int function) const {
  if (!names) return CK4DDisplay::Header(function);
  std::string line(CK4DDisplay::kWidth, ' ');
  MixerUnitParams p{};
  MixerUnitAddress a;
  for (int s = 0; s < 8; ++s) {
    if (!(m_present & (1u << s)) || !StripAddress(s, &a) || !m_mixer->GetUnitParams(a, &p)) continue;
    const std::string name = CK4DDisplay::CellName(p.name, sizeof p.name);
    line.replace(static_cast<size_t>(s * CK4DDisplay::kCell), name.size(), name);
  }
  return line;
}

std::string CK4DRemote::LowerLine(bool names, int function) const {
  std::string line(CK4DDisplay::kWidth, ' ');
  const auto put = [&](int s, std::string text) {
    // The cut to six characters keeps the seventh place of a cell blank and the line at 55: strip
    // 7 ends at 49 + 6.
    text = text.substr(0, CK4DDisplay::kCellText);
    line.replace(static_cast<size_t>(s * CK4DDisplay::kCell), text.size(), text);
  };
  for (int s = 0; s < 8; ++s) {
    if (names) {
      if (m_vpots & (1u << s)) put(s, CK4DDisplay::Label(function));
      continue;
    }
    const bool enabled = (function == kFnVolume ? m_faders : m_vpots) & (1u << s);
    MixerUnitAddress a;
    MixerUnitParams p{};
    if (!enabled || !StripAddress(s, &a) || !m_mixer->GetUnitParams(a, &p)) continue;
    if (function == kFnVolume && m_map.GetLayer() == 2 && s % 2) continue;
    const int value = function == kFnVolume ? p.volume : VPotValue(s, p, function);
    put(s, CK4DDisplay::FormatValue(function, value, m_site->MinusInfinity()));
  }
  return line;
}

void CK4DRemote::Layout() {
  if (!m_site || !m_mixer) return;
  // Values mode needs a layer to have values at all; in names mode the lines are still laid out.
  if (!m_map.ShowsNames() && !m_map.IsLayerSelected()) return;
  const bool names = m_map.ShowsNames();
  m_display.SetPendingLine(true, UpperLine(names, m_map.GetVPotFunction()));
  m_display.SetPendingLine(false, LowerLine(names, m_map.GetVPotFunction()));
}

void CK4DRemote::DropFaderOverlay() {
  if (!m_overlays.count(kLastFader)) return;
  m_overlays.clear();
  Layout();
}

void CK4DRemote::ShowValue(int strip, int function, int value) {
  // The master counts as layer 4 and no layer as 5; neither has a cell.
  if (m_map.GetLayerOfStrip(strip) > 3 || !m_mixer) return;
  const bool names = m_map.ShowsNames();
  const std::string text = CK4DDisplay::FormatValue(function, value, m_site->MinusInfinity());
  if (function == kFnVolume) {
    // While an overlay is up, a button pressed since the last look may have changed what the lines
    // should hold, so they are built anew. Otherwise a moving fader rewrites its own cell.
    const bool pressed = !m_overlays.empty() && m_map.TakePressed(0);
    if (m_overlays.empty() || pressed || m_overlays.count(kLastVPot)) {
      m_display.SetPendingLine(true, UpperLine(names, kFnVolume));
      m_display.SetPendingLine(false, LowerLine(false, kFnVolume));
    }
    m_display.SetPendingCell(false, strip, text);
    m_overlays.clear();
    m_overlays[kLastFader] = kShowMs;
  } else if (function == kFnName) {
    if (names) m_display.SetPendingLine(true, UpperLine(true, kFnName));
  } else {
    if (names) {
      // In names mode the value covers the label for two seconds, then Tick lays the labels out
      // again. In values mode the cell simply keeps the new value.
      m_overlays.clear();
      m_overlays[kLastVPot] = kShowMs;
    }
    m_display.SetPendingCell(false, strip, text);
  }
}

void CK4DRemote::SendMeters() {
  if (!Live() || m_map.GetMeterSetting() == 2 || !m_mixer) return;
  const bool eff = m_map.GetLayer() == 2;
  for (int s = 0; s < 8; ++s) {
    MixerUnitAddress a;
    if (!StripAddress(s, &a)) continue;
    if (eff) {
      // The even strip reads both sides of the EFF unit and sends them to itself and to the strip
      // beside it.
      if (s % 2) continue;
      int l = 0, r = 0, pl = 0, pr = 0;
      m_mixer->GetStereoMeter(a, &l, &r, &pl, &pr);
      CK4DButtonMap::SendLevel(m_site, m_outPort, s, l * 12 / 32);
      CK4DButtonMap::SendLevel(m_site, m_outPort, s + 1, r * 12 / 32);
    } else {
      int level = 0, peak = 0;
      m_mixer->GetMeter(a, &level, &peak);
      // Scales by 12/32, rounding down: 16 becomes 6 and 32 becomes 12.
      CK4DButtonMap::SendLevel(m_site, m_outPort, s, level * 12 / 32);
    }
  }
}

// ---- The worker's tick ----

void CK4DRemote::Tick() {
  Guard g(m_site);
  if (!m_site || !m_mixer) return;
  // Feedback and timers come before the display step, so that what they change can go out in the
  // same tick.
  DrainFeedback();
  for (uint32_t key : CountDown(&m_releaseTimers))
    if (Live()) Resend(key, 4, false);
  const bool overlays = !m_overlays.empty();
  CountDown(&m_overlays);
  // Compares before and after the countdown, so the normal lines come back once, when the last
  // overlay runs out.
  if (overlays && m_overlays.empty() && Live()) Layout();
  CountDown(&m_lastTouched);
  if ((m_meterCountdown -= 10) <= 0) {
    m_meterCountdown = 200;
    if (Live()) SendMeters();
  }
  // Testing for below zero makes this every eighth tick: 70 reaches 0 on the seventh and -10 on
  // the eighth. The meters, testing for 0 or less, go out every twentieth.
  if ((m_displayCountdown -= 10) < 0) {
    m_displayCountdown = 70;
    if (Live()) m_display.Flush(m_outPort, false);
  }
}

}  // namespace zep::mixer
