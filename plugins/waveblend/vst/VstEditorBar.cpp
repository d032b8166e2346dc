#include "plugins/waveblend/vst/VstEditorBar.h"

#include <algorithm>

namespace zep::mixvst {
namespace {
constexpr UINT kEditorMenu = 27055;
}  // namespace

BEGIN_MESSAGE_MAP(CVstEditorBar, CWnd)
  ON_WM_SIZE()
  ON_CBN_SELCHANGE(CVstEditorBar::kProgramsId, &CVstEditorBar::OnProgramChosen)
  ON_BN_CLICKED(CVstEditorBar::kOnId, &CVstEditorBar::OnOnOff)
  ON_BN_CLICKED(CVstEditorBar::kListId, &CVstEditorBar::OnList)
END_MESSAGE_MAP()

int CVstEditorBar::SelectorWidth(int width) {
  const int panel = width - 2;
  if (panel < 250) return 140;
  if (panel < 344) return panel - 110;
  return 232;
}

int CVstEditorBar::ListButtonLeft(int width) {
  const int panel = width - 2;
  const int f = panel < 250 ? 140 : panel < 344 ? 140 + (panel - 250) : 232;
  return f + 78;
}

BOOL CVstEditorBar::Open(CWnd* frame, int width) {
  if (!CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, width, kHeight), frame, kBarId))
    return FALSE;
  if (!m_on.Create("ON", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | BS_PUSHLIKE, CRect(9, 4, 31, 26), this, kOnId) ||
      !m_programs.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(42, 5, 182, 205), this,
                         kProgramsId) ||
      !m_list.Create("...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(218, 5, 240, 27), this, kListId))
    return FALSE;
  m_menu.LoadMenu(kEditorMenu);
  Place(width);
  Fill();
  return TRUE;
}

void CVstEditorBar::Place(int width) {
  if (!m_programs.GetSafeHwnd()) return;
  const int selector = SelectorWidth(width);
  m_programs.MoveWindow(42, 5, selector, 200);
  const int list = ListButtonLeft(width);
  m_list.MoveWindow(list, 5, 22, 22);
}

void CVstEditorBar::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Place(cx);
}

void CVstEditorBar::Fill() {
  if (!m_client || !m_programs.GetSafeHwnd()) return;
  std::vector<std::string> names;
  const int current = m_client->GetPrograms(&names);
  m_programs.ResetContent();
  for (const std::string& name : names) m_programs.AddString(name.c_str());
  if (names.empty()) m_programs.AddString(m_client->GetName().c_str());
  m_programs.SetCurSel(std::clamp(current, 0, std::max(0, static_cast<int>(names.size()) - 1)));
  m_on.SetCheck(m_client->IsEnabled() ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CVstEditorBar::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_programs.GetSafeHwnd()) {
    const HWND focus = ::GetFocus();
    if (focus == m_programs.GetSafeHwnd() || ::IsChild(m_programs.GetSafeHwnd(), focus)) {
      Rename();
      return TRUE;
    }
  }
  return CWnd::PreTranslateMessage(msg);
}

void CVstEditorBar::Rename() {
  if (!m_client) return;
  CString text;
  m_programs.GetWindowText(text);
  m_client->SetName(static_cast<LPCSTR>(text));
  Fill();
}

void CVstEditorBar::OnProgramChosen() {
  if (m_client) m_client->SetProgram(m_programs.GetCurSel());
}

void CVstEditorBar::OnOnOff() {
  if (!m_client) return;
  m_client->SetEnabledByUser(!m_client->IsEnabled());
  m_on.SetCheck(m_client->IsEnabled() ? BST_CHECKED : BST_UNCHECKED);
}

void CVstEditorBar::OnList() {
  CMenu* files = m_menu.GetSubMenu(0);
  if (!files || !m_client) return;
  CRect r;
  m_list.GetWindowRect(&r);
  const UINT chosen = files->TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, r.left, r.bottom, this);
  if (chosen) RunFileCommand(m_client, chosen);
}

}  // namespace zep::mixvst
