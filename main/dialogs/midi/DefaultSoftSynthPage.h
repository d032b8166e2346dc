// The "Default soft synthesizer" page of the MIDI sheet: the VST instruments the scanner knows
// and, chosen from them and ordered, the program's default soft synthesizers. A default keeps
// its instrument's identity (unique identifier and file), so OK writes the same instrument after
// the scanner's list changed.
#pragma once

#include <vector>

#include "main/dialogs/SettingsApp.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class CDefaultSoftSynthPage : public CPropertyPage {
  DECLARE_DYNCREATE(CDefaultSoftSynthPage)
 public:
  enum { IDD = 13022 };
  enum : UINT { kInstruments = 1003, kDefaults = 1004, kAdd = 1056, kRemove = 1057 };

  CDefaultSoftSynthPage();
  explicit CDefaultSoftSynthPage(ISettingsApp* app);
  BOOL OnInitDialog() override;
  void OnOK() override;
  // Every left button press and release is posted to the page as a drag step.
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  afx_msg void OnAdd();
  afx_msg void OnRemove();
  afx_msg void OnInstrumentDoubleClick();
  afx_msg void OnDefaultDoubleClick();
  // wParam 1 a press (lParam 1 when inside the defaults' list), 2 a release.
  afx_msg LRESULT OnDragStep(WPARAM step, LPARAM inDefaults);
  DECLARE_MESSAGE_MAP()

 private:
  void AddDefault(const SoftSynthDefault& entry);
  ISettingsApp* m_app = nullptr;
  std::vector<SoftSynthDefault> m_instruments;  // the scanner's, by list 1003's item data
  std::vector<SoftSynthDefault> m_entries;      // list 1004's item data indexes these
  int m_dragSource = -1;                        // the default a drag began on
};

ZEP_PUBLIC_END(zep_dialogs)
