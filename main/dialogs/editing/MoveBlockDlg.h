// The Move Block dialog: the selected blocks moved so that the earliest starts at a position
// (Absolute) or by an amount in display ticks (Relative). The caller performs the move.
#pragma once

#include <memory>

#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class ISongEditing;
class ITimeFields;

class CMoveBlockDlg : public CDialog {
 public:
  enum { IDD = 148 };
  enum : UINT { kAbsolute = 1014, kRelative = 1015, kAmount = 1027, kAmountSpin = 1043 };
  static constexpr UINT kPositionIds[6] = {1024, 1040, 1025, 1041, 1026, 1042};

  explicit CMoveBlockDlg(ISongEditing* song, CWnd* parent = nullptr);
  ~CMoveBlockDlg() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The amount in Relative mode, else the position in ticks (0 without a song to convert).
  int GetMoveValue() const;

  int m_mode = -1;  // 0 Absolute, 1 Relative once exchanged
  int m_amount = 0;

 protected:
  afx_msg void OnAbsolute();
  afx_msg void OnRelative();
  DECLARE_MESSAGE_MAP()

 private:
  void EnableMode(bool relative);
  ISongEditing* m_song;
  std::unique_ptr<ITimeFields> m_position;
  bool m_attached = false;
};

// Runs the dialog with this library's resources first; on IDOK `mode` and `value` are its answer.
INT_PTR RunMoveBlockDlg(ISongEditing* song, CWnd* parent, int* mode, int* value);

ZEP_PUBLIC_END(zep_dialogs)
