// The "Others" page of the audio set-up: the default audio mixer among the registered mixer
// plug-ins, the disk buffer that audio files stream through, the conversion quality and the
// folder scanned for VST plug-ins.
#pragma once

#include "platform/afx/String.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class ISettingsApp;

class CMixerSelectPropPage : public CPropertyPage {
  DECLARE_DYNCREATE(CMixerSelectPropPage)
 public:
  enum { IDD = 102 };
  enum : UINT { kMixers = 1003, kBufferSize = 1055, kBuffers = 1026, kBuffersSpin = 1042, kConversion = 1070,
                kFolder = 1024, kBrowse = 1056 };

  CMixerSelectPropPage();
  explicit CMixerSelectPropPage(ISettingsApp* app);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnApply() override;

  UINT m_buffers = 2;
  int m_conversion = 0;
  CString m_folder;

 protected:
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()

 private:
  ISettingsApp* m_app = nullptr;
};

ZEP_PUBLIC_END(zep_dialogs)
