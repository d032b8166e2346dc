// The "System Exclusive" page of the MIDI sheet: the engine's receive and transmit buffer sizes
// and the transmit interval. Buffers change only while the devices are closed, so applying them
// closes and reopens the open ports.
#pragma once

#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class ISettingsApp;
class CMidiDevPropPage;

class CMidiSysExPropPage : public CPropertyPage {
  DECLARE_DYNCREATE(CMidiSysExPropPage)
 public:
  enum { IDD = 13006 };
  enum : UINT { kReceiveList = 1003, kTransmitList = 1004, kIntervalList = 1013 };

  CMidiSysExPropPage();
  explicit CMidiSysExPropPage(ISettingsApp* app);
  void SetDevicePage(CMidiDevPropPage* page) { m_devicePage = page; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  // The lists' choices go to the active song and, when it takes them, to the application.
  void ApplySettings();

 private:
  ISettingsApp* m_app = nullptr;
  CMidiDevPropPage* m_devicePage = nullptr;
};

ZEP_PUBLIC_END(zep_dialogs)
