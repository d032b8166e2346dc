// The processing preferences (how input velocities count, which selection wins, whether voice
// settings go out, how output channels are found) and the version box. The preferences are
// read when the dialog is made and written back only by OK.
#pragma once

#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Dialog.h"

class CKadelPrefSetting;

namespace zep::kadel::ui {

// A velocity typed as a C integer (decimal, 0x hexadecimal, leading 0 octal, a sign; empty is
// 0), brought into 0..127; false when the text is no such number.
bool ParseVelocityText(const CString& text, int* velocity);

class CKadelPrefDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 30113;
  static constexpr UINT kVeloMusi = 5047, kVeloLimit = 30126, kVeloEdit = 30127, kVeloSpin = 30128,
                        kBlockFirst = 30113, kEventFirst = 5052, kVoiceOutput = 5048, kShowChannels = 5051,
                        kMutedUsed = 30112, kMutedFree = 5050;

  CKadelPrefDlg(CWnd* panel, CKadelPrefSetting* setting);

  int GetVelo() const { return m_velo; }
  void CommitVelocity();
  void StepVelocity(int delta);
  void OnVeloLimitClicked();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  CSpinButtonCtrl m_spin;
  CEdit m_edit;

 protected:
  afx_msg void OnVeloKillFocus() { CommitVelocity(); }
  afx_msg void OnVeloDelta(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowVelocity(int v, BOOL enable);

  CString m_exiPath;
  int m_wrkVceOutput = 0, m_tad = 0, m_veloLimit = 0, m_veloMusi = 0;
  int m_initSep = 1, m_blkEvntPriority = 0;
  CWnd* m_pPanel;
  int m_okPressed = 0;
  CKadelPrefSetting* m_pSetting;
  int m_velo = 10;
};

class CKadelVersionDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 145;
  explicit CKadelVersionDlg(CWnd* parent) : CDialog(kTemplate, parent) {}
};

}  // namespace zep::kadel::ui
