#include "main/dialogs/editing/WaveEditorDlg.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ModuleState.h"

BEGIN_MESSAGE_MAP(CWaveEditorDlg, CDialog)
  ON_COMMAND(kAdd, &CWaveEditorDlg::OnAdd)
  ON_COMMAND(kDelete, &CWaveEditorDlg::OnDelete)
END_MESSAGE_MAP()

namespace {
// Programs here carry no ".exe": a regular file the user may run is what can be started.
bool IsProgram(const char* path) {
  struct stat st{};
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}
}  // namespace

CWaveEditorDlg::CWaveEditorDlg(std::vector<std::string>* editors, int* selected, CWnd* parent)
    : CDialog(IDD, parent), m_editors(editors), m_selected(selected) {}

void CWaveEditorDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_list);
}

BOOL CWaveEditorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (const std::string& path : *m_editors) m_list.ListBoxAddStringWide(path.c_str());
  if (m_editors->empty()) {
    if (CWnd* del = GetDlgItem(kDelete)) del->EnableWindow(FALSE);
  } else {
    m_list.SetCurSel(*m_selected);  // an index outside the list selects nothing
  }
  return TRUE;
}

void CWaveEditorDlg::OnAdd() {
  // Programs here have no ".exe": the filter keeps its name and lists every file, and the
  // name field starts empty, since a pattern there would narrow the list again.
  CFileDialog file(TRUE, "exe", "", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Wave Editor Execute file(*.exe)|*||", this);
  if (file.DoModal() != IDOK) return;
  const CString path = file.GetPathName();
  if (!IsProgram(path)) {
    AfxMessageBox(IDS_NOT_A_PROGRAM, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  m_list.SetCurSel(m_list.ListBoxAddStringWide(path));
  if (CWnd* del = GetDlgItem(kDelete)) del->EnableWindow(TRUE);
}

void CWaveEditorDlg::OnDelete() {
  const int at = m_list.GetCurSel();
  if (at >= 0) m_list.DeleteString(static_cast<UINT>(at));
}

void CWaveEditorDlg::OnOK() {
  m_editors->clear();
  for (int i = 0; i < m_list.GetCount(); ++i) {
    CString text;
    m_list.GetText(i, text);
    m_editors->push_back(static_cast<const char*>(text));
  }
  *m_selected = m_list.GetCurSel();
  CDialog::OnOK();
}

INT_PTR RunWaveEditorDlg(std::vector<std::string>* editors, int* selected, CWnd* parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CWaveEditorDlg dialog(editors, selected, parent);
  return dialog.DoModal();
}
