// The "Display Resolution" page of the MIDI sheet: positions shown in 960 or 480 ticks to the
// quarter note (song data always counts 960).
#pragma once

#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class ISettingsApp;

class CMidiTimebasePropPage : public CPropertyPage {
  DECLARE_DYNCREATE(CMidiTimebasePropPage)
 public:
  enum { IDD = 13021 };
  enum : UINT { kResolution = 1055 };

  CMidiTimebasePropPage();
  explicit CMidiTimebasePropPage(ISettingsApp* app);
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  ISettingsApp* m_app = nullptr;
};

ZEP_PUBLIC_END(zep_dialogs)
