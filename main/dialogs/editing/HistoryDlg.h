// The History dialog: the song's undo steps, oldest first; OK undoes or redoes up to the chosen
// step, "Delete All" deletes the whole history.
#pragma once

#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class ISongEditing;

class CHistoryDlg : public CDialog {
 public:
  enum { IDD = 13011 };
  enum : UINT { kSteps = 1003, kDeleteAll = 13025 };

  explicit CHistoryDlg(ISongEditing* song, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  afx_msg void OnDeleteAll();
  DECLARE_MESSAGE_MAP()

 private:
  ISongEditing* m_song;
};

INT_PTR RunHistoryDlg(ISongEditing* song, CWnd* parent);

ZEP_PUBLIC_END(zep_dialogs)
