// The default song file's registration: a file dialog that starts at the current default file,
// on the type of its extension.
#pragma once

#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class CDefFileDlg : public CFileDialog {
 public:
  enum : UINT { IDS_FILTER = 3042, IDS_TITLE = 3028 };
  CDefFileDlg(const char* current, CWnd* parent = nullptr);
  INT_PTR DoModal() override;
  // The type filter's index for a path's extension: 1 ".amq", 2 ".mid", 3 ".tnq", else 0.
  static DWORD FilterIndexOf(const CString& path);

 private:
  CString m_folder, m_title;
};

ZEP_PUBLIC_END(zep_dialogs)
