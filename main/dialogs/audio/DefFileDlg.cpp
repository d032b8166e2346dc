/*
 * Opens a file dialog preset to an existing path: the constructor splits the path into folder,
 * name and filter index, and DoModal adds the title just before showing it.
 */
#include "main/dialogs/audio/DefFileDlg.h"

#include "platform/afx/ui/ModuleState.h"

namespace {
CString LoadText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}
// Without a slash ReverseFind gives -1, so Mid(0) returns the whole text.
CString NameOf(const char* path) {
  CString p(path ? path : "");
  return p.Mid(p.ReverseFind('/') + 1);
}
}  // namespace

CDefFileDlg::CDefFileDlg(const char* current, CWnd* parent)
    : CFileDialog(TRUE, "amq", NameOf(current), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LoadText(IDS_FILTER), parent) {
  const CString path(current ? current : "");
  const int slash = path.ReverseFind('/');
  if (slash >= 0) m_folder = path.Left(slash);
  // The structure keeps a pointer into `m_folder`, so that member must not change before the
  // dialog closes.
  m_ofn.lpstrInitialDir = m_folder.IsEmpty() ? nullptr : static_cast<LPCTSTR>(m_folder);
  m_ofn.nFilterIndex = FilterIndexOf(path);
}

DWORD CDefFileDlg::FilterIndexOf(const CString& path) {
  const int slash = path.ReverseFind('/'), dot = path.ReverseFind('.');
  // Covers a path with no dot and a dot that belongs to a folder: "/a.b/song" has its slash at 4
  // and its dot at 2, so it has no extension.
  if (dot <= slash) return 0;
  CString ext = path.Mid(dot + 1);
  ext.MakeLower();
  if (ext == "amq") return 1;
  if (ext == "mid") return 2;
  if (ext == "tnq") return 3;
  return 0;
}

INT_PTR CDefFileDlg::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  m_title.LoadString(IDS_TITLE);
  m_ofn.lpstrTitle = m_title.IsEmpty() ? nullptr : static_cast<LPCTSTR>(m_title);
  return CFileDialog::DoModal();
}
