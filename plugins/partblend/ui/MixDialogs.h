// The mixer window's dialogs: "Insert Parameter" (location and track) and "MIDI Mixer Setting".
#pragma once

#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/Dialog.h"
#include "plugins/partblend/doc/IPartBlendDoc.h"

class CInsertParamDlg : public CDialog {
 public:
  explicit CInsertParamDlg(IPartBlendDoc* document, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  // Tick time of the location and the chosen track number, read on OK.
  int m_time = 0;
  int m_track = 0;

 protected:
  afx_msg void OnTrackChange();
  afx_msg void OnFieldChange(UINT id);
  afx_msg void OnSpin(UINT id, NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowTime();
  IPartBlendDoc* m_document;
  CComboBox m_tracks;
  BOOL m_filling = FALSE;
};

class CMixSettingDlg : public CDialog {
 public:
  explicit CMixSettingDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  MIXSETTINGS m_settings{};

 protected:
  afx_msg void OnInsertOffset();
  DECLARE_MESSAGE_MAP()

 private:
  void EnableOffsetTypes();
};
