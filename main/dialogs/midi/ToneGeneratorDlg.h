// Setup > Tone Generator: which tone-generator model answers on each channel of each open MIDI
// output port and of each soft synthesizer. The dialog edits copies of the ports and of the
// soft synthesizers' maps and hands them to the program on OK; lines join the selected channels
// to their model.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "framework/ui/ToneLines.h"
#include "main/dialogs/SettingsApp.h"
#include "main/song/PortMap.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Messages.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class ISettingsApp;

class CToneGeneratorDlg : public CDialog {
 public:
  enum { IDD = 143 };
  enum : UINT { kPorts = 1003, kSynths = 1013, kModels = 1004, kDetail = 1056 };
  // Item data of a port channel: the device number with the channel index in the top nibble.
  static constexpr int kChannelShift = 28;

  CToneGeneratorDlg(ISettingsApp* app, CWnd* parent = nullptr);
  ~CToneGeneratorDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  using Line = ToneLine;
  // The lines of the selected channels to the selected model; none without a model.
  std::vector<Line> Lines();
  // The channel records the dialog edits: of a listed port by device, of a synth by identifier.
  const CMidiPort* WorkingPort(DWORD device) const;
  const SoftSynthToneMap* WorkingSynth(DWORD uniqueId) const;

 protected:
  afx_msg void OnPortSelection();
  afx_msg void OnSynthSelection();
  afx_msg void OnModelSelection();
  afx_msg void OnDetail();
  afx_msg void OnPaint();
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

 private:
  struct SynthChannel {
    DWORD uniqueId;
    int channel;
  };
  using ToneId = std::array<DWORD, 4>;
  void FillModels();
  // Steps 2 and 3: the model of the selected channels when they all carry one, Detail's state.
  void EvaluatePorts();
  void EvaluateSynths();
  void ShowModelOf(const std::vector<ToneId>& ids);
  std::vector<ToneId> SelectedPortTones();
  std::vector<ToneId> SelectedSynthTones();
  DWORD* PortRecords(DWORD_PTR item);
  DWORD* SynthRecords(DWORD_PTR item);
  bool HasDetail(const ToneId& id) const;
  const ToneId* SelectedModel();
  void RedrawLines();
  CRect Strip();

  ISettingsApp* m_app;
  std::map<DWORD, std::unique_ptr<CMidiPort>> m_ports;  // by device number
  std::map<DWORD, SoftSynthToneMap> m_synths;           // by unique identifier
  std::vector<std::unique_ptr<SynthChannel>> m_synthItems;
  std::vector<ToneId> m_modelIds;                       // item data of the model list points here
  CToneListBox m_portList, m_synthList, m_modelList;
};

INT_PTR RunToneGeneratorDlg(ISettingsApp* app, CWnd* parent);

ZEP_PUBLIC_END(zep_dialogs)
