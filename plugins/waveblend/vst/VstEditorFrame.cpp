#include "plugins/waveblend/vst/VstEditorFrame.h"

#include "platform/afx/ui/Dialog.h"

namespace zep::mixvst {
namespace {

constexpr UINT kEditorMenu = 27055;
constexpr UINT kStrBankLoadFilter = 32961, kStrBankSaveFilter = 32962, kStrProgramLoadFilter = 32963,
               kStrProgramSaveFilter = 32964;

BOOL ChooseVstFile(BOOL bank, BOOL load, CString* path) {
  const CString ext = bank ? "fxb" : "fxp";
  CString filter;
  filter.LoadString(load ? (bank ? kStrBankLoadFilter : kStrProgramLoadFilter)
                         : (bank ? kStrBankSaveFilter : kStrProgramSaveFilter));
  if (load) {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter);
    if (dialog.DoModal() != IDOK) return FALSE;
    *path = dialog.GetPathName();
    if (dialog.m_ofn.nFilterIndex == 1 && dialog.GetFileExt().CompareNoCase(ext) != 0) *path += "." + ext;
    return TRUE;
  }
  CFileDialog dialog(FALSE, ext, *path, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter);
  if (dialog.DoModal() != IDOK) return FALSE;
  *path = dialog.GetPathName();
  return TRUE;
}

}  // namespace

BOOL ChooseLoadFile(BOOL bank, CString* path) {
  CString chosen;
  if (!path || !ChooseVstFile(bank, TRUE, &chosen)) return FALSE;
  *path = chosen;
  return TRUE;
}

BOOL ChooseSaveFile(BOOL bank, CString* path) {
  if (!path) return FALSE;
  CString chosen = *path;
  if (!ChooseVstFile(bank, FALSE, &chosen)) return FALSE;
  *path = chosen;
  return TRUE;
}

BEGIN_MESSAGE_MAP(CVstClientFrame, zep::mixfx::CVstBasicFrame)
  ON_COMMAND(kCmdLoadBank, &CVstClientFrame::OnLoadBank)
  ON_COMMAND(kCmdSaveBank, &CVstClientFrame::OnSaveBank)
  ON_COMMAND(kCmdLoadProgram, &CVstClientFrame::OnLoadProgram)
  ON_COMMAND(kCmdSaveProgram, &CVstClientFrame::OnSaveProgram)
  ON_MESSAGE(WM_VSTC_PROGRAMCHANGED, &CVstClientFrame::OnProgramsChanged)
  ON_MESSAGE(WM_VSTC_PRESETLOADED, &CVstClientFrame::OnProgramsChanged)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CVstClientFrame::CVstClientFrame(CVstClient* client, const std::string& title)
    : CVstBasicFrame(client ? client->Plugin() : nullptr, title), m_client(client) {}

BOOL CVstClientFrame::Open() {
  if (!CVstBasicFrame::Open()) return FALSE;
  m_menu.LoadMenu(kEditorMenu);
  SetMenu(&m_menu);
  if (m_client) m_client->SetEditor(GetSafeHwnd());
  return TRUE;
}

void CVstClientFrame::LoadFrom(BOOL bank) {
  CString path;
  if (m_client && ChooseLoadFile(bank, &path)) m_client->LoadFile(static_cast<LPCSTR>(path));
}

void CVstClientFrame::SaveTo(BOOL bank) {
  CString path = m_client ? CString(m_client->GetName().c_str()) : CString();
  if (m_client && ChooseSaveFile(bank, &path)) m_client->SaveFile(static_cast<LPCSTR>(path), bank);
}

LRESULT CVstClientFrame::OnProgramsChanged(WPARAM, LPARAM) {
  View().RefreshAll();
  return 0;
}

void CVstClientFrame::OnDestroy() {
  if (m_client) m_client->SetEditor(nullptr);
  CVstBasicFrame::OnDestroy();
}

}  // namespace zep::mixvst
