// The "Voice List" dialog: picks a voice (bank select MSB, bank select LSB, program) for a
// voice event. Without a voice page of the data-entry database it shows three lists of
// numbers. With "Click Monitor" checked every choice is sounded: the voice event, then one note
// per octave 200 ms apart. Editors derive from it to send those events (SendMonitorEvent).
#pragma once

#include "framework/ui/EntryPageHost.h"
#include "interfaces/MPTypes.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Dialog.h"

struct IDatabaseManager;

inline constexpr UINT IDD_VOICE_LIST = 7018, IDC_VOICE_MONITOR = 7048, IDC_VOICE_MSB_LABEL = 7049,
                      IDC_VOICE_LSB_LABEL = 1094, IDC_VOICE_PROGRAM_LABEL = 1095, IDC_VOICE_MSB = 1096,
                      IDC_VOICE_LSB = 1097, IDC_VOICE_PROGRAM = 1098;

class CVoiceListDlg : public CDialog {
 public:
  static constexpr UINT_PTR kClickTimer = 40;
  static constexpr UINT kClickPeriod = 200;
  static constexpr int kClickNotes = 8;
  // The notes of a click: one per octave from the lowest.
  static constexpr BYTE kClickNote[kClickNotes] = {14, 26, 38, 50, 62, 74, 86, 98};

  explicit CVoiceListDlg(CWnd* parent = nullptr);
  // A program's own template for the dialog: only the check box and the MSB label may differ.
  CVoiceListDlg(UINT templateId, UINT monitorId, UINT msbLabelId, CWnd* parent);
  ~CVoiceListDlg() override;
  CVoiceListDlg(const CVoiceListDlg&) = delete;
  CVoiceListDlg& operator=(const CVoiceListDlg&) = delete;

  // Hands the event to the tone generator at once; the base sends nothing.
  virtual BOOL SendMonitorEvent(tagMPEVENT* record) { return FALSE; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Sounds the current choice when Click Monitor is checked; a running click starts again.
  void PlayClick();
  void StopClick();

  // In and out: the Click Monitor check box.
  int m_clickMonitor = 0;
  // Given by the opener, which keeps its reference; null when there is none.
  IDatabaseManager* m_pDatabase = nullptr;
  BYTE m_toneGenerator[16] = {};
  // In and out: kind 8, data bytes 0-2 bank MSB, bank LSB and program.
  tagMPEVENT m_voice{};
  // Out: the voice's name, when the database gave one.
  CString m_voiceName;
  // 0 hides the Click Monitor check box.
  int m_showMonitor = 0;

  UINT_PTR m_clickTimer = 0;
  int m_clickIndex = 0;
  tagMPEVENT m_clickNote{};

 protected:
  // The database's voice page in the dialog, its buttons below it; FALSE when it has none to
  // show.
  virtual BOOL HostDatabasePage();
  void ShowManualLists();
  // The click's note now, sounded (velocity 100) or stopped (0).
  BOOL SendClickNote(BYTE velocity);

  CListBox m_lists[3];
  CEntryPageHost m_page;
  UINT m_monitorId = IDC_VOICE_MONITOR;
  UINT m_msbLabelId = IDC_VOICE_MSB_LABEL;

  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnMsbChange() { OnListChange(0); }
  afx_msg void OnLsbChange() { OnListChange(1); }
  afx_msg void OnProgramChange() { OnListChange(2); }
  void OnListChange(int which);
  DECLARE_MESSAGE_MAP()
};
