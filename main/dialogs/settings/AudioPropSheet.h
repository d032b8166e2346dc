// The "Audio" property sheet: the device page and the others page, without an Apply button;
// OK applies each page that was shown.
#pragma once

#include "main/dialogs/settings/AudioDevPropPage.h"
#include "main/dialogs/settings/MixerSelectPropPage.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class CAudioPropSheet : public CPropertySheet {
 public:
  enum Page { kDevice = 0, kOthers, kPageCount };
  CAudioPropSheet(ISettingsApp* app, LPCTSTR caption, CWnd* parent, int startPage);
  CAudioDevPropPage m_device;
  CMixerSelectPropPage m_others;

 protected:
  // Coming back from a driver's own panel or another program, the driver host is read again.
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  DECLARE_MESSAGE_MAP()
};

// Runs the sheet modally with this library's resources first; IDOK or IDCANCEL.
INT_PTR RunAudioPropSheet(ISettingsApp* app, CWnd* parent, int startPage);

ZEP_PUBLIC_END(zep_dialogs)
