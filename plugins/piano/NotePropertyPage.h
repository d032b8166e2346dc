// The page that edits one note of the current block (an ordinary note or a tagged note): its
// start, pitch, gate time, channel, velocity and release velocity, written back in one undo step.
#pragma once

#include <memory>

#include "framework/plugins/NoteNumberEdit.h"
#include "framework/ui/TimeEdit.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/SpinButtonCtrl.h"

class CNotePropertyPage : public CPropertyPage {
  DECLARE_DYNCREATE(CNotePropertyPage)
 public:
  CNotePropertyPage();
  CNotePropertyPage(CPlugSysDoc* doc, const tagMPEVENT& record, POSITION track, POSITION block, POSITION event,
                    int blockStart);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Writes the note; a refused edit or write is said and keeps the page open with the entry.
  BOOL OnApply() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // The gate of a "quarters:ticks" text; FALSE when the ticks part is empty.
  BOOL ParseGate(const CString& text, int* gate) const;
  void ShowGate(int step);

  CSpinButtonCtrl m_offVelocitySpin, m_velocitySpin, m_channelSpin;
  CEdit m_gateEdit;
  CNoteNumberEdit m_noteEdit;
  UINT m_channel = 1;
  BYTE m_velocity = 100;
  BYTE m_releaseVelocity = 0;
  CPlugSysDoc* m_pDoc = nullptr;
  std::unique_ptr<CTimeEditGroup> m_times;
  int m_gate = 1;
  int m_start = 0;
  int m_blockStart = 0;
  POSITION m_track = nullptr, m_block = nullptr, m_event = nullptr;
  BYTE m_pitch = 60;
  BYTE m_allowOff = 0;
  int m_ticksPerQuarter = 480;
  int m_tickUnit = 1;
  bool m_tagged = false;

 protected:
  BOOL WriteNote();
  DECLARE_MESSAGE_MAP()
};
