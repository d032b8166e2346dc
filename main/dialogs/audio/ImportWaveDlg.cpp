#include "main/dialogs/audio/ImportWaveDlg.h"

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ModuleState.h"

CImportWaveDlg::CImportWaveDlg(CWnd* parent)
    : CFileDialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Wave File (*.wav)|*.wav||", parent) {}

bool CImportWaveDlg::IsAccepted(const CString& path) {
  const int slash = path.ReverseFind('/'), dot = path.ReverseFind('.');
  if (dot <= slash) return true;
  CString ext = path.Mid(dot + 1);
  ext.MakeLower();
  return ext != "mp3";
}

INT_PTR CImportWaveDlg::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  m_title.LoadString(IDS_TITLE);
  const int tab = m_title.Find('\n');
  if (tab >= 0) m_title = m_title.Left(tab);
  m_ofn.lpstrTitle = m_title.IsEmpty() ? nullptr : static_cast<LPCTSTR>(m_title);
  for (;;) {
    const INT_PTR answer = CFileDialog::DoModal();
    if (answer != IDOK || IsAccepted(GetPathName())) return answer;
    // An MP3 file needs the decoder, which is not there: refused, and the user chooses again.
    AfxMessageBox(IDS_COMMAND_FAILED, MB_OK | MB_ICONEXCLAMATION);
  }
}
