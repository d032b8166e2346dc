/*
 * Puts the device page and the others page into one modal sheet and has the device page load its
 * driver host again whenever the sheet is activated.
 */
#include "main/dialogs/settings/AudioPropSheet.h"

#include <algorithm>

#include "platform/afx/ui/ModuleState.h"

BEGIN_MESSAGE_MAP(CAudioPropSheet, CPropertySheet)
  ON_WM_ACTIVATE()
END_MESSAGE_MAP()

CAudioPropSheet::CAudioPropSheet(ISettingsApp* app, LPCTSTR caption, CWnd* parent, int startPage)
    : CPropertySheet(caption, parent, static_cast<UINT>(std::clamp(startPage, 0, kPageCount - 1))), m_device(app), m_others(app) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  AddPage(&m_device);
  AddPage(&m_others);
}

void CAudioPropSheet::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CPropertySheet::OnActivate(state, other, minimized);
  // Posted, so the reload runs after activation is handled; the handle test skips a device page
  // that has no window.
  if (state != WA_INACTIVE && m_device.m_hWnd) m_device.PostMessage(CAudioDevPropPage::WM_RELOAD_DRIVER, 0, 0);
}

INT_PTR RunAudioPropSheet(ISettingsApp* app, CWnd* parent, int startPage) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CAudioPropSheet sheet(app, "Audio", parent, startPage);
  return sheet.DoModal();
}
