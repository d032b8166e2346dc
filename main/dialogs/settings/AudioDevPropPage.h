// The "Device" page of the audio set-up: the driver kind (wave devices, kernel-streaming
// devices or a driver host), its input and output devices, buffers and the latency they give,
// the sample rate and bit depth, a driver host's active channels and clock source, the MIDI
// offset and VST latency correction. While the page exists the song's audio client is
// released so that the devices are free; OK opens the chosen devices and makes it again.
#pragma once

#include <memory>
#include <string>

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ImageList.h"
#include "platform/win32/Export.h"

struct AudioSetup;
struct IEngineLink;
class CComboBox;
class CTreeCtrl;

ZEP_PUBLIC_BEGIN(zep_dialogs)

class ISettingsApp;

class CAudioDevPropPage : public CPropertyPage {
  DECLARE_DYNCREATE(CAudioDevPropPage)
 public:
  enum { IDD = 106 };
  enum : UINT {
    kMme = 1085, kWdm = 1086, kAsio = 1087,
    kMmeIn = 1055, kMmeMono = 1060, kMmeOut = 1059, kMmeBuffers = 1071, kMmeLatency = 1072, kMmeDetail = 1114,
    kWdmIn = 1057, kWdmMono = 1022, kWdmOut = 1069, kWdmBuffers = 1084, kWdmLatency = 1080, kWdmDetail = 1115,
    kAsioList = 1064, kAsioLatency = 1066, kControlPanel = 1056, kClockSource = 1070, kInChannels = 1005,
    kOutChannels = 1065, kRate = 1067, kBitDepth = 1068, kMidiOffset = 1024, kMidiOffsetSpin = 1040,
    kVstLatency = 1023, kProblem = 1090
  };
  // Posted by the sheet whenever its window is activated: the driver host is loaded again.
  static constexpr UINT WM_RELOAD_DRIVER = 0x0400 + 55;

  CAudioDevPropPage();
  explicit CAudioDevPropPage(ISettingsApp* app);
  ~CAudioDevPropPage() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnApply() override;
  void OnCancel() override;
  BOOL OnQueryCancel() override;
  BOOL OnKillActive() override;

  // One of the eight rates, else 44100.
  static int ValidSampleRate(int rate);
  // "%.1f msec" of `samples` at `rate`; empty without a rate.
  static CString LatencyText(double samples, int rate);

  int m_midiOffsetMs = 0;
  int m_vstLatencyCorrection = 0;

 protected:
  afx_msg void OnDriverType(UINT id);
  afx_msg void OnMmeOut();
  afx_msg void OnMmeIn();
  afx_msg void OnWdmOut();
  afx_msg void OnWdmIn();
  afx_msg void OnMmeMono();
  afx_msg void OnWdmMono();
  afx_msg void OnAsioList();
  afx_msg void OnRate();
  afx_msg void OnBitDepth();
  afx_msg void OnMmeDetail();
  afx_msg void OnWdmDetail();
  afx_msg void OnControlPanel();
  afx_msg void OnChannelClick(UINT id, NMHDR* nm, LRESULT* result);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg LRESULT OnReloadDriver(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  // Device kinds of the engine's device calls.
  enum Kind { kKindAsio = 0, kKindWaveIn = 1, kKindWaveOut = 4, kKindKsIn = 5, kKindKsOut = 6 };
  enum Slot { kSlotAsio, kSlotWaveOut, kSlotWaveIn, kSlotKsIn, kSlotKsOut, kSlots };

  CComboBox* Combo(UINT id) const;
  CTreeCtrl* Tree(UINT id) const;
  bool DeviceName(int kind, int index, std::string* name) const;
  // The engine's capability words: S_OK, asked again once when the engine answers 1.
  HRESULT Caps(HWND owner, int kind, int index, int channels, DWORD* words) const;
  void FillDeviceList(UINT id, int kind, const std::string& chosen, Slot slot);
  void FillChannelTrees();
  void FillRates(DWORD mask);
  void FillBitDepths();
  void EnableGroup(bool mme, bool wdm, bool asio);
  bool ReloadDriver();
  void ChooseOutput(bool wdm);
  void ChooseInput(bool wdm);
  void ShowLatency();
  void ShowMmeLatency();
  void ShowWdmLatency();
  void ShowAsioLatency();
  // The engine's frame size for the kernel-streaming device at the rate; false when it has none.
  bool WdmFrameSize(int rate, int* frames) const;
  int SelectedRate() const;
  void ReturnToLastGood(UINT id, Slot slot);
  bool ApplySetup();
  void TellFailedToOpen(const std::string& name) const;
  // The line under the groups: why the named driver or device cannot be used. It stays while
  // the page returns to another one, and goes once that device opens.
  void ShowProblem(const std::string& name);
  void ClearProblemOf(const std::string& name);

  ISettingsApp* m_app = nullptr;
  IEngineLink* m_link = nullptr;
  std::unique_ptr<AudioSetup> m_setup;
  DWORD m_asioCaps[8] = {};
  DWORD m_waveOutCaps[4] = {}, m_waveInCaps[4] = {}, m_ksInCaps[4] = {}, m_ksOutCaps[4] = {};
  int m_lastGood[kSlots] = {-1, -1, -1, -1, -1};
  std::string m_problemDevice;  // the device the problem line names
  CImageList m_images;
  bool m_reloading = false;
  bool m_panelBusy = false;
  bool m_reloadWanted = true;
  bool m_applied = false;
  bool m_audioWasOn = false;
  int m_sampleRate = 44100;
  // What the song and the application had when the page opened: a failed OK gives it back.
  DWORD m_songRateAtStart = 0;
  int m_songBitDepthAtStart = 1;
  int m_appRateAtStart = 44100;
};

ZEP_PUBLIC_END(zep_dialogs)
