// The Import Audio file dialog: the audio file to place on the song. Without an MP3 decoder only
// WAVE files are offered, and a name ending in ".mp3" is refused (the dialog comes back).
#pragma once

#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class CImportWaveDlg : public CFileDialog {
 public:
  enum : UINT { IDS_TITLE = 32773, IDS_COMMAND_FAILED = 61705 };
  explicit CImportWaveDlg(CWnd* parent = nullptr);
  INT_PTR DoModal() override;
  // The path the caller imports.
  CString GetFilePath() const { return GetPathName(); }
  // Whether a chosen path may be imported: the extension's type must be offered.
  static bool IsAccepted(const CString& path);

 private:
  CString m_title;
};

ZEP_PUBLIC_END(zep_dialogs)
