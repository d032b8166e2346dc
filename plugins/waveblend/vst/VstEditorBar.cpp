#include "plugins/waveblend/vst/VstEditorBar.h"

#include <algorithm>

namespace zep::mixvst {
namespace {
constexpr UINT kEditorMenu = 27055;
}  // namespace

BOOL CVstEditorBar::Open(CWnd* frame, int width) {
  // The panel reports to the bar, which carries the choices to the client.
  if (!Create(frame, width, this)) return FALSE;
  m_menu.LoadMenu(kEditorMenu);
  Fill();
  return TRUE;
}

void CVstEditorBar::Fill() {
  if (!m_client || !GetSafeHwnd()) return;
  std::vector<std::string> names;
  const int current = m_client->GetPrograms(&names);
  std::vector<CString> shown;
  for (const std::string& name : names) shown.emplace_back(name.c_str());
  if (shown.empty()) shown.emplace_back(m_client->GetName().c_str());
  Selector().SetNames(std::move(shown));
  Selector().SelectIndex(std::clamp(current, 0, std::max(0, static_cast<int>(names.size()) - 1)));
  ShowState();
}

void CVstEditorBar::Reload() {
  if (!m_client) return;
  m_client->GetName();
  Fill();
}

void CVstEditorBar::ShowState() {
  if (m_client && GetSafeHwnd()) Panel().SetOn(m_client->IsEnabled());
}

BOOL CVstEditorBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* n = reinterpret_cast<const NMHDR*>(lParam);
  if (!n || n->idFrom != mixview::kPanelId || !m_client) return CEffectBar::OnNotify(wParam, lParam, result);
  *result = 0;
  if (n->code == mixview::kProgramChanged) {
    m_client->SetProgram(Selector().CurrentIndex());
  } else if (n->code == static_cast<UINT>(NM_RETURN)) {
    m_client->SetName(static_cast<LPCSTR>(Selector().CurrentText()));
    Fill();
  } else if (n->code == static_cast<UINT>(NM_CLICK)) {
    const auto* click = reinterpret_cast<const mixview::CEffectBarNotify*>(lParam);
    if (click->which == 2) {
      m_client->SetEnabledByUser(click->state != 0);
      ShowState();
    } else if (CMenu* files = m_menu.GetSubMenu(0)) {
      const CRect r = GetListButtonRect();
      const UINT chosen = files->TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, r.left, r.bottom, this);
      if (chosen) RunFileCommand(m_client, chosen);
    }
  }
  return TRUE;
}

}  // namespace zep::mixvst
