// The mixer on the K4D surface: eight strips at a time from one layer (channels, soft-synth
// outputs, effect returns, or buses and AUX returns) plus the master strip. Faders, V-Pots and
// strip buttons change the mixer's parameters (source 3; touches 5 and 4); every change of the
// mixer comes back to move a fader, light a strip button's LEDs or show a value on the display.
// A worker thread ticks every 10 ms: touches end a while after the last V-Pot turn, display
// overlays expire, meters are sent and the display is flushed. Every operation runs under the
// document's lock (the site's).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/MPHost.h"
#include "plugins/waveblend/model/K4DButtonMap.h"
#include "plugins/waveblend/model/K4DDisplay.h"
#include "plugins/waveblend/model/MixerTypes.h"

namespace zep::mixer {

class CMixer;

// What the link needs of its document.
class K4DSite : public K4DOutput {
 public:
  // The host's remote setup record: its kind and its block of 32-bit words; false when the host
  // gives none.
  virtual bool GetRemoteSettings(DWORD* kind, std::vector<uint32_t>* block) = 0;
  // The host's K4D state (0: the surface is free for the mixer); false when it does not tell.
  virtual bool GetRemoteState(DWORD* state) = 0;
  // Whether the host's current MIDI input (output) ports hold the id.
  virtual bool IsMidiPort(bool input, int port) = 0;
  virtual void EnterLock() = 0;
  virtual void LeaveLock() = 0;
  // Asks the main page to bring the strip on the surface's first strip into view.
  virtual void PostShowUnit(bool activate, const MixerUnitAddress& address) {}
  // The display's text for a level of minus infinity.
  virtual std::string MinusInfinity() { return "-oo    "; }
};

class CK4DRemote {
 public:
  static constexpr uint32_t kSetupRead = 0x800000, kSurfaceFree = 0x1000000;
  // Function codes of a parameter key (0..9 are the V-Pot functions).
  enum : int { kFnVolume = 10, kFnMute = 11, kFnSolo = 12, kFnAutomation = 13, kFnPanL = 14, kFnPanR = 15, kFnBalance = 16, kFnName = 17 };

  CK4DRemote() = default;
  ~CK4DRemote() { Detach(); }
  CK4DRemote(const CK4DRemote&) = delete;
  CK4DRemote& operator=(const CK4DRemote&) = delete;

  // After the mixer connected its engine; with thread, the worker starts (tests tick themselves).
  void Attach(K4DSite* site, CMixer* mixer, bool thread = true);
  void Detach();
  void OnPortsChanged();
  void OnRemoteModeChanged(int mode);
  HRESULT ProcessInput(IMPEventListLocal* events);
  // A strip's change; taken in at once and shown under the document's lock at the end of the
  // surface's own operation or the worker's next tick (the mixer reports holding its lock, which
  // the link takes after the document's: waiting for the document's here could deadlock).
  void OnParameterChanged(const MixerUnitAddress& a, uint32_t code, int index, int value, int source);
  void RefreshAll();
  void RefreshStrips();
  void OnMixerLayoutChanged();
  int GetLayer() const { return m_map.GetLayer(); }
  // One 10 ms step of the worker.
  void Tick();

  bool Live() const;
  int InputPort() const { return m_inPort; }
  int OutputPort() const { return m_outPort; }
  int Bank(int layer) const { return layer >= 0 && layer < 4 ? m_banks[layer] : 0; }
  const CK4DButtonMap& Map() const { return m_map; }
  const CK4DDisplay& Display() const { return m_display; }
  // The address on surface strip s (8 the master); false when the strip has none.
  bool StripAddress(int strip, MixerUnitAddress* a) const;
  static uint32_t ParamKey(const MixerUnitAddress& a, int function);
  size_t PendingTouchEnds() const { return m_releaseTimers.size(); }

 private:
  struct Guard {
    explicit Guard(K4DSite* s) : site(s) {
      if (site) site->EnterLock();
    }
    ~Guard() {
      if (site) site->LeaveLock();
    }
    K4DSite* site;
  };
  void Connect();
  void Disconnect();
  bool SetupPortsChanged();
  bool ReadSetup(std::vector<uint32_t>* block);
  void RebuildStripLists();
  void LeaveEmptyLayer();
  void ResetBanks();
  void ComputeAvailability();
  bool StepBank(bool up);
  bool RefreshLayer();
  void RefreshAllLocked();
  void RefreshStripsLocked();
  void ShowStripButtons();
  void SendFaders(bool force);
  void SendFader(int strip, bool force);
  void OnVPot(const tagMPEVENT& e);
  void OnFader(const tagMPEVENT& e);
  void OnButton(const tagMPEVENT& e);
  void ChangeValue(int strip, int function, int amount, bool reset);
  void Resend(uint32_t key, int source, bool always);
  void EndAllTouches();
  bool MayShow(bool volume) const;
  void PostShowUnit(bool activate);
  bool LayerOff(int strip) const { return m_map.GetLayerOfStrip(strip) > 4; }
  // Display.
  void Layout();
  void ShowValue(int strip, int function, int value);
  void DropFaderOverlay();
  std::string UpperLine(bool names, int function) const;
  std::string LowerLine(bool names, int function) const;
  int VPotValue(int strip, const MixerUnitParams& p, int function) const;
  void SendMeters();
  void ThreadMain();
  void DrainFeedback();
  void ApplyFeedback(const MixerUnitAddress& a, uint32_t code, int index, int value, int source);

  K4DSite* m_site = nullptr;
  CMixer* m_mixer = nullptr;
  std::vector<uint32_t> m_setup = std::vector<uint32_t>(14, 0);
  int m_counts[4] = {}, m_banks[4] = {};
  int m_inPort = 0, m_outPort = 0;
  uint32_t m_status = 0;
  uint32_t m_present = 0, m_vpots = 0, m_buttons = 0, m_faders = 0;
  uint32_t m_touched = 0;
  std::vector<MixerUnitAddress> m_lists[4];
  std::map<int, int> m_overlays, m_lastTouched;
  std::map<uint32_t, int> m_releaseTimers;
  std::map<uint32_t, int> m_moving, m_heldButtons;
  CK4DButtonMap m_map;
  CK4DDisplay m_display;
  int m_meterCountdown = 0, m_displayCountdown = 70;
  struct Feedback {
    MixerUnitAddress address;
    uint32_t code;
    int index, value, source;
  };
  std::mutex m_feedbackLock;
  std::vector<Feedback> m_feedback;
  std::thread m_thread;
  std::mutex m_stopLock;
  std::condition_variable m_stopSignal;
  bool m_stop = false;
};

}  // namespace zep::mixer
