// The "Record/Playback Settings" dialog: realtime or step recording, overdubbing, replacing or
// punching in and out between two positions, the lead-in count, event chase and where recorded
// audio goes.
#pragma once

#include <memory>

#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class ISettingsApp;
class ITimeFields;

class CRecPlayDlg : public CDialog {
 public:
  enum { IDD = 135 };
  enum : UINT {
    kRealtime = 1014, kStep = 1015, kKeyboardVelocity = 1060, kOverdub = 1016, kReplace = 1017, kPunch = 1018,
    kLastType = 1019, kPunchInFirst = 1024, kPunchInSpinFirst = 1040, kPunchOutFirst = 1027, kPunchOutSpinFirst = 1043,
    kLeadIn = 1030, kLeadInSpin = 1046, kPlayDuringLeadIn = 1022, kEventChase = 1023, kFolder = 1031, kBrowse = 1056,
    kFileName = 1032
  };
  // Posted after a punch spin moved: wParam 0 from punch in, 1 from punch out.
  static constexpr UINT WM_KEEP_PUNCH_ORDER = 0x0400 + 111;

  explicit CRecPlayDlg(ISettingsApp* app, CWnd* parent = nullptr);
  ~CRecPlayDlg() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // The folder as kept: without trailing separators; empty gives the program's folder.
  static CString KeptFolder(const CString& typed, const std::string& programFolder);

  int m_leadIn = 1;
  CString m_folder;
  CString m_fileName;

 protected:
  afx_msg void OnMode(UINT id);
  afx_msg void OnType(UINT id);
  afx_msg void OnBrowse();
  afx_msg LRESULT OnKeepPunchOrder(WPARAM from, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  ISettingsApp* m_app;
  std::unique_ptr<ITimeFields> m_punchIn, m_punchOut;
};

// Runs the dialog with this library's resources first.
INT_PTR RunRecPlayDlg(ISettingsApp* app, CWnd* parent);

ZEP_PUBLIC_END(zep_dialogs)
