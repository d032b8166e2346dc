// The "Auto-Arrangement Setup" dialog: what a run does with the song's chords, where the key
// comes from, whether style blocks are made, and whether an intro and an ending are added.
#pragma once

#include "platform/afx/ui/Dialog.h"

class CEditor;

class CAutoSetupDlg : public CDialog {
 public:
  static constexpr UINT IDD = 22097;
  static constexpr UINT IDC_REPLACE = 22016, IDC_LEAVE = 22017, IDC_DETECT = 2008, IDC_FOLLOW = 2009,
                        IDC_CREATE = 22020, IDC_KEEP = 22021, IDC_INTRO = 22097, IDC_ENDING = 22098;
  explicit CAutoSetupDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

  void SetSetupData(const BYTE* bytes, CEditor* editor, int64_t time);
  const BYTE* GetSetupData() const { return m_bytes; }
  // The song's first MIDI track holds a key signature at or before the time.

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  BYTE m_bytes[5] = {};
  CEditor* m_editor = nullptr;
  int64_t m_time = 0;
};
