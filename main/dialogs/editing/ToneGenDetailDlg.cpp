/*
 * Shows and stores the set-up file and the maximum of the tone generator whose identity is in
 * m_toneGenerator, which must be set before any load or store. LoadSetup splits the stored path
 * into folder and name; Pattern turns folder and extension into the search that FillList and
 * ListFiles run. OnBrowse changes only the folder in memory, and OnOK sends the choices to the
 * database through SetFile and SetData. ListFiles and SetFile touch no control, so they work
 * without a window.
 */
#include "main/dialogs/editing/ToneGenDetailDlg.h"

#include <cstring>

#include "interfaces/Database.h"
#include "main/dialogs/SettingsApp.h"
#include "main/dialogs/midi/MidiDevPropPage.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/SpinButtonCtrl.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/File.h"

using zep::dialogs::TakeTaskText;

BEGIN_MESSAGE_MAP(CToneGenDetailDlg, CDialog)
  ON_BN_CLICKED(kBrowse, &CToneGenDetailDlg::OnBrowse)
END_MESSAGE_MAP()

CToneGenDetailDlg::CToneGenDetailDlg(ISettingsApp* app, CWnd* parent) : CDialog(IDD, parent), m_app(app) {}

BOOL CToneGenDetailDlg::GetDetailData(IDatabaseData** out) {
  *out = nullptr;
  IDatabaseManager* manager = m_app && m_app->HasActiveSong() ? m_app->GetDatabaseManager() : nullptr;
  // A success code with a null pointer still counts as failure. On TRUE the caller holds a
  // reference and must release it.
  return manager && SUCCEEDED(manager->QueryInterface(IID_IDatabaseData, reinterpret_cast<void**>(out))) && *out;
}

void CToneGenDetailDlg::LoadSetup() {
  IDatabaseData* data = nullptr;
  if (!GetDetailData(&data)) return;
  DatabaseSetupFile file{};
  std::memcpy(file.toneGenerator, m_toneGenerator.data(), sizeof file.toneGenerator);
  if (SUCCEEDED(data->GetData(&DBDATA_SETUPFILE, sizeof file, &file))) {
    // TakeTaskText frees the string it converts, so file.path must not be read again after this.
    const std::string path = TakeTaskText(file.path);
    const size_t slash = path.find_last_of('/');
    // The slash stays with the folder: "a/b/c.ins" gives "a/b/" and "c.ins". A path without a
    // slash is all name and leaves the folder empty.
    m_folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    m_fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    m_extension = TakeTaskText(file.extension);
  }
  DatabaseMaximum maximum{};
  std::memcpy(maximum.toneGenerator, m_toneGenerator.data(), sizeof maximum.toneGenerator);
  // Both members take the same value, so OnOK can tell whether the user changed it.
  if (SUCCEEDED(data->GetData(&DBDATA_MAXIMUM, sizeof maximum, &maximum))) m_maximum = m_maximumAtOpen = maximum.maximum;
  data->Release();
}

std::string CToneGenDetailDlg::InFolder(const std::string& name) const {
  // A folder picked in OnBrowse may lack the final slash, while one from LoadSetup has it; both
  // must give the same path.
  if (m_folder.empty() || m_folder.back() == '/') return m_folder + name;
  return m_folder + "/" + name;
}

std::string CToneGenDetailDlg::Pattern() const {
  // Without a folder there is nowhere to look (the working directory is no set-up folder).
  if (m_extension.empty() || m_folder.empty()) return {};
  return InFolder("*." + m_extension);
}

void CToneGenDetailDlg::ListFiles(std::vector<std::string>* out) {
  LoadSetup();
  out->clear();
  const std::string pattern = Pattern();
  if (pattern.empty()) return;
  WIN32_FIND_DATAA found{};
  HANDLE find = FindFirstFileA(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do out->emplace_back(found.cFileName);
  while (FindNextFileA(find, &found));
  FindClose(find);
}

void CToneGenDetailDlg::FillList() {
  m_files.ResetContent();
  const std::string pattern = Pattern();
  if (pattern.empty()) return;
  WIN32_FIND_DATAA found{};
  HANDLE find = FindFirstFileA(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const int at = m_files.ListBoxAddStringWide(found.cFileName);
    // Case is ignored when the current set-up file is looked for among the names on disk.
    if (at >= 0 && strcasecmp(found.cFileName, m_fileName.c_str()) == 0) m_files.SetCurSel(at);
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

void CToneGenDetailDlg::SetFile(const std::string& name) {
  m_fileName = InFolder(name);
  IDatabaseData* data = nullptr;
  if (!GetDetailData(&data)) return;
  DatabaseSetupFile file{};
  std::memcpy(file.toneGenerator, m_toneGenerator.data(), sizeof file.toneGenerator);
  const std::u16string wide = zep::ToUtf16(m_fileName);
  // One unit more than the text, for the terminating zero. This method frees the buffer itself,
  // whatever SetData answers.
  file.path = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
  if (file.path) {
    std::memcpy(file.path, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    data->SetData(&DBDATA_SETUPFILE, sizeof file, &file);
    CoTaskMemFree(file.path);
  }
  data->Release();
}

void CToneGenDetailDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kFiles, m_files);
  DDX_Text(pDX, kMaximum, m_maximum);
  DDV_MinMaxByte(pDX, m_maximum, 1, 255);
}

BOOL CToneGenDetailDlg::OnInitDialog() {
  // The base call runs the exchange that attaches m_files, so it has to come before FillList.
  CDialog::OnInitDialog();
  LoadSetup();
  FillList();
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kMaximumSpin))) spin->SetRange32(1, 255);
  // The first exchange ran before LoadSetup; this one puts the loaded maximum into the edit.
  UpdateData(FALSE);
  return TRUE;
}

void CToneGenDetailDlg::OnBrowse() {
  char path[MAX_PATH] = {};
  // The array starts zeroed and its last byte is never written, so a longer folder is cut but
  // still terminated.
  std::strncpy(path, m_folder.c_str(), sizeof path - 1);
  if (AfxBrowseForFolder(m_hWnd, "Select Folder", path)) m_folder = path;
  FillList();
}

void CToneGenDetailDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  const int at = m_files.GetCurSel();
  // Without a selected row the stored set-up file is left alone.
  if (at >= 0) {
    CString name;
    m_files.GetText(at, name);
    SetFile(static_cast<LPCTSTR>(name));
  }
  IDatabaseData* data = nullptr;
  // The comparison comes first, so an unchanged maximum neither asks for the database nor writes
  // to it.
  if (m_maximum != m_maximumAtOpen && GetDetailData(&data)) {
    DatabaseMaximum maximum{};
    std::memcpy(maximum.toneGenerator, m_toneGenerator.data(), sizeof maximum.toneGenerator);
    maximum.maximum = m_maximum;
    data->SetData(&DBDATA_MAXIMUM, sizeof maximum, &maximum);
    data->Release();
  }
  EndDialog(IDOK);
}
