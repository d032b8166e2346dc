// The mixer window's dialogs: "Insert Parameter" (location and track) and "MIDI Mixer Setting".
#pragma once

#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ListBox.h"
#include <vector>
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

// "Assignable Parameter Setup": the current set's name, device and five entries edited; OK
// refuses the built-in set's name and names the sets file could not hold, and asks before it
// replaces a set of the same name.
class CParamSetupDlg : public CDialog {
 public:
  explicit CParamSetupDlg(IPartBlendDoc* document, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  // The set as the dialog ended: name, device, per entry type text, kind, number, name.
  CString m_name, m_device;
  CString m_types[5], m_names[5];
  BYTE m_kinds[5] = {}, m_numbers[5] = {}, m_seconds[5] = {};
  BOOL m_replace = FALSE;

 private:
  IPartBlendDoc* m_document;
};

// "Delete Assignable Parameter Setup": the set names, of which the selected go (never the first).
class CParamDeleteDlg : public CDialog {
 public:
  explicit CParamDeleteDlg(IPartBlendDoc* document, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  std::vector<CString> m_kept;

 protected:
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

 private:
  IPartBlendDoc* m_document;
  CListBox m_list;
};
