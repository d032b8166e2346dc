// The staff window's page for one note: a plain note event of a host block (tagged data or the
// note bytes) or a note of the staff's score data; location, pitch, gate, channel, velocity and
// off velocity, written back as one "Event change" step. A note of a link block is shown only.
#pragma once

#include <memory>

#include "framework/ui/TimeEdit.h"
#include "interfaces/ScoreData.h"
#include "platform/afx/ui/Dialog.h"

class CStaffDoc;

namespace zep::staff {
inline constexpr UINT IDD_NOTE_PAGE = 1062;
inline constexpr UINT IDC_NOTE_GATE = 1110, IDC_NOTE_GATE_SPIN = 1111, IDC_NOTE_PITCH = 1112, IDC_NOTE_PITCH_SPIN = 1113,
                      IDC_NOTE_VELOCITY = 1114, IDC_NOTE_VELOCITY_SPIN = 1115, IDC_NOTE_MEASURE = 1117,
                      IDC_NOTE_CHANNEL = 1123, IDC_NOTE_CHANNEL_SPIN = 1124, IDC_NOTE_OFF_VELOCITY = 1125,
                      IDC_NOTE_OFF_VELOCITY_SPIN = 1126;
}  // namespace zep::staff

// Which score note the staff window has current; the page reads it back after a score edit,
// which may move the note to another entry.
struct StaffCurrentNote {
  LONG entry = -1;
  int index = -1;
};

class CNotePropPage : public CPropertyPage {
  DECLARE_DYNCREATE(CNotePropPage)
 public:
  CNotePropPage();
  // `entry` -1 for a plain host event, else the score entry key with `index` its item.
  CNotePropPage(CStaffDoc* doc, POSITION track, POSITION block, POSITION event, LONG entry, int index);
  ~CNotePropPage() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnApply() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // The ticks of a "quarters:ticks" text; FALSE when its ticks part is empty.
  BOOL ParseGate(const CString& text, int* gate) const;
  // The gate moved by `delta` ticks, kept at one tick unit at least, shown in the gate edit.
  void ShowGate(int delta);

  BOOL m_middleCIsC3 = TRUE;
  StaffCurrentNote* m_current = nullptr;

  CStaffDoc* m_pDoc = nullptr;
  POSITION m_track = nullptr, m_block = nullptr, m_event = nullptr;
  LONG m_entry = -1;
  int m_index = -1;
  int m_location = 0, m_gate = 1, m_pitch = 60;
  int m_velocity = 1, m_channel = 1, m_offVelocity = 0;
  int m_ticksPerQuarter = 480, m_tickUnit = 1;
  BOOL m_read = FALSE;  // the note was read: OK may write it
  BOOL m_tagged = FALSE;
  BOOL m_link = FALSE;
  CString m_shownOffVelocity;
  BOOL m_offKept = FALSE;  // the off velocity was left as shown
  SCOREITEMRECORD m_item{};
  std::unique_ptr<CTimeEditGroup> m_times;

 protected:
  BOOL ReadNote();
  BOOL WriteNote();
  DECLARE_MESSAGE_MAP()
};

// The pitch a score item sounds: its written pitch moved by the accidental's low four bits
// (1 double flat .. 5 double sharp), kept within 0..127.
int ScoreItemPitch(BYTE written, DWORD accidental);
