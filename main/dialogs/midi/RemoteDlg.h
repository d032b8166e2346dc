// The "Remote Control" dialog: remote control off, by control changes from one MIDI input that
// trigger twelve transport and track commands ("Standard"), or by the K4D mixing surface over up
// to four MIDI inputs and outputs with a MIDI plug-in as its editor ("K4D").
#pragma once

#include <vector>

#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Types.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class ISettingsApp;
class CListBox;

class CRemoteDlg : public CDialog {
 public:
  enum { IDD = 144 };
  enum : UINT {
    kMode = 1064, kCommands = 1003, kInput = 1059, kControl = 1025, kControlSpin = 1041, kValue = 1026, kValueSpin = 1042,
    kChannel = 1055, kDisable = 1060, kK4DInputs = 1004, kK4DOutputs = 1005, kMainPort = 1067, kTimeOut = 1027,
    kTimeOutSpin = 1043, kEditor = 1068
  };
  static constexpr int kCommandCount = 12;
  static const char* const kCommandNames[kCommandCount];
  // The standard record's entries when the profile holds none.
  static std::vector<BYTE> DefaultStandardRecord();
  // A K4D record with no ports (keys -1), main port 1, no time-out and no editor.
  static std::vector<BYTE> EmptyK4DRecord();

  explicit CRemoteDlg(ISettingsApp* app, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  // Every left button press and release is posted to the dialog as a step of a K4D list drag.
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  afx_msg void OnModeChange();
  // wParam 1 a press, 2 a release.
  afx_msg LRESULT OnK4DDrag(WPARAM step, LPARAM);
  afx_msg void OnCommandChange();
  afx_msg void OnControlChange();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowGroups();
  void ShowCommand(int index);
  void StoreCommand(int index);
  void FillK4DList(UINT id, bool output, const int* storedKeys);
  ISettingsApp* m_app;
  std::vector<BYTE> m_standard;  // the working record, 268 bytes
  std::vector<BYTE> m_k4d;       // 56 bytes
  std::vector<GUID> m_editors;   // the "MIDI Editor" entries after "---"
  int m_mode = 0;
  int m_shownCommand = 0;
  CListBox* m_dragList = nullptr;  // the K4D list a drag began in, and its entry
  int m_dragFrom = -1;
};

// Runs the dialog with this library's resources first.
INT_PTR RunRemoteDlg(ISettingsApp* app, CWnd* parent);

ZEP_PUBLIC_END(zep_dialogs)
