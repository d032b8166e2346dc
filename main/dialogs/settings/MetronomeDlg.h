// The "Metronome" dialog: the click as two drum notes on a MIDI output (accented on the first
// beat of a measure) and as an audio click, and whether it sounds while recording and playing.
// The speaker buttons sound their note while held; "Auto Monitor" sounds each changed note for
// half a second.
#pragma once

#include "framework/plugins/NoteNumberEdit.h"
#include "framework/ui/BitmapBtn.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

class ISettingsApp;

// A bitmap button that tells its parent when it goes down (BN_HILITE) and, holding the mouse
// until then, when it comes up again (BN_UNHILITE), wherever the mouse was released.
class CNotePreviewButton : public CBitmapBtn {
 public:
  static constexpr UINT kDown = 2, kUp = 3;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool m_holding = false;
};

class CMetronomeDlg : public CDialog {
 public:
  enum { IDD = 136 };
  enum : UINT {
    kDevice = 1055, kChannel = 1024, kChannelSpin = 1040, kHiPreview = 1056, kHiNote = 1025, kHiNoteSpin = 1041,
    kHiVelocity = 1026, kHiVelocitySpin = 1042, kLoPreview = 1057, kLoNote = 1027, kLoNoteSpin = 1043,
    kLoVelocity = 1028, kLoVelocitySpin = 1044, kAutoMonitor = 1022, kAudioClick = 1060, kLevel = 1029,
    kLevelSpin = 1045, kWhileRecording = 1023, kWhilePlaying = 1069
  };
  static constexpr UINT kMonitorTimer = 9;
  static constexpr UINT kMonitorMs = 500;

  explicit CMetronomeDlg(ISettingsApp* app, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  bool ImagesLoaded() const { return m_imagesLoaded; }
  // Sends one note event of the row's note to the chosen port now; nothing without one.
  void SendPreviewNote(BYTE status, BYTE note, BYTE velocity);

  int m_channel = 1;
  int m_hiVelocity = 100;
  int m_loVelocity = 100;
  int m_level = 0;

 protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnNoteSpin(UINT id, NMHDR* nm, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  static void NoteChanged(CWnd* dialog);
  void OnNoteChange(bool accented);
  void EndMonitoredNote();
  ISettingsApp* m_app;
  CNoteNumberEdit m_hiNote, m_loNote;
  CNotePreviewButton m_hiPreview, m_loPreview;
  BYTE m_shownHi = 0, m_shownLo = 0;
  BYTE m_sounding = 255;
  UINT_PTR m_timer = 0;
  bool m_ready = false;
  bool m_imagesLoaded = true;
};

// Runs the dialog with this library's resources first.
INT_PTR RunMetronomeDlg(ISettingsApp* app, CWnd* parent);

ZEP_PUBLIC_END(zep_dialogs)
