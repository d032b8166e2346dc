// The "Sync" dialog: what drives the song's clock (its own, MIDI time code or MIDI clock), what
// is sent to other devices and where, the time-code frame rate and start offset.
#pragma once

#include "main/song/TransportSettings.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class ISettingsApp;

class CSyncDlg : public CDialog {
 public:
  enum { IDD = 13008 };
  enum : UINT {
    kInternal = 1014, kTimeCode = 1015, kMidiClock = 1016, kInDevice = 1064, kOutDevice = 1055, kMaster = 1067,
    kFrame = 1059, kOffset = 1024, kOffsetSpin = 1040
  };
  explicit CSyncDlg(ISettingsApp* app, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;

  // "hh:mm:ss:ff" read from the left, each part at most its limit minus one, packed
  // hours << 24 | minutes << 16 | seconds << 8 | frames.
  static DWORD ParseOffset(const char* text);
  static CString FormatOffset(DWORD offset);
  // One frame on (up) or back, carrying and borrowing; back from zero stays zero.
  static DWORD StepOffset(DWORD offset, bool up);

 protected:
  afx_msg void OnSource(UINT id);
  afx_msg void OnOffsetSpin(NMHDR* nm, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void FillMaster(int source);
  ISettingsApp* m_app;
};

// Runs the dialog with this library's resources first.
INT_PTR RunSyncDlg(ISettingsApp* app, CWnd* parent);

ZEP_PUBLIC_END(zep_dialogs)
