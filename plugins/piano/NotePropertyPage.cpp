/*
 * Edits one note through a page of fields. The constructor unpacks the event record into members,
 * OnInitDialog shows them, and OnApply checks the fields and has WriteNote put them over a fresh
 * read of the event. An ordinary note keeps its values in bytes and duration, a tagged one in its
 * data, so reading and writing both have two branches. The gate travels as text, and ParseGate and
 * ShowGate must agree on its scale.
 */
#include "plugins/piano/NotePropertyPage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "framework/view/EditCmd.h"
#include "framework/view/EventTransform.h"
#include "platform/afx/ui/App.h"
#include "plugins/piano/PianoIds.h"

namespace {
constexpr UINT kLocationIds[6] = {13021, 13022, 13023, 13024, 13025, 13026};
constexpr int kNoteEdit = 13027, kNoteSpin = 13028, kGateEdit = 13029, kGateSpin = 13030, kChannelEdit = 13031,
              kChannelSpin = 13032, kVelocityEdit = 13033, kVelocitySpin = 13034, kOffVelocityEdit = 13035,
              kOffVelocitySpin = 13036;
constexpr int kChangeIds[] = {13021, 13023, 13025, kNoteEdit, kGateEdit, kChannelEdit, kVelocityEdit, kOffVelocityEdit};

// Joins data bytes 4 to 7, lowest first: E0 01 00 00 gives 0x1E0, that is 480. WriteNote splits
// the gate in the same order.
DWORD TaggedGate(const tagMPEVENT& e) {
  DWORD g = 0;
  for (int i = 0; i < 4; ++i) g |= static_cast<DWORD>(e.data[4 + i]) << (8 * i);
  return g;
}

// Where the leading digits of a gate text end.
int QuarterDigits(const CString& text) {
  // The cast in the loop matters: isdigit is undefined for the negative values a plain char can
  // hold.
  int n = 0;
  while (n < text.GetLength() && std::isdigit(static_cast<unsigned char>(text[n]))) ++n;
  return n;
}
}  // namespace

IMPLEMENT_DYNCREATE(CNotePropertyPage, CPropertyPage)
BEGIN_MESSAGE_MAP(CNotePropertyPage, CPropertyPage)
END_MESSAGE_MAP()

CNotePropertyPage::CNotePropertyPage() : CPropertyPage(zep::piano::IDD_NOTE_PAGE) {}

// The record's time counts from the block's start and its channel from 0; the page shows song time
// and channels 1 to 16. WriteNote turns both back.
CNotePropertyPage::CNotePropertyPage(CPlugSysDoc* doc, const tagMPEVENT& record, POSITION track, POSITION block,
                                     POSITION event, int blockStart)
    : CPropertyPage(zep::piano::IDD_NOTE_PAGE),
      m_channel(record.channel + 1),
      m_pDoc(doc),
      m_start(blockStart + static_cast<int>(record.time)),
      m_blockStart(blockStart),
      m_track(track),
      m_block(block),
      m_event(event) {
  if (record.kind == MPEVENT_NOTE) {
    m_gate = static_cast<int>(record.duration);
    m_pitch = record.bytes[0];
    m_velocity = record.bytes[1];
    m_releaseVelocity = record.bytes[2];
  } else {
    m_tagged = true;
    m_pitch = record.data[1];
    m_velocity = record.data[2];
    m_releaseVelocity = record.data[3];
    m_gate = static_cast<int>(TaggedGate(record));
  }
  m_psp.dwFlags &= ~PSP_HASHELP;
  m_times.reset(new CTimeEditGroup(doc));
}

BOOL CNotePropertyPage::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the spin and edit members used below.
  CPropertyPage::OnInitDialog();
  int tpq = 0;
  // When the song gives no usable value, the defaults of 480 ticks per quarter and a unit of 1
  // stay.
  if (m_pDoc && m_pDoc->GetTimeValue(2, &tpq) && tpq > 0) m_ticksPerQuarter = tpq;
  int64_t unit = 0;
  if (m_pDoc && m_pDoc->PositionToTicks(1, 1, 1, &unit, MPTIME_TICKS, 0) && unit != 0) m_tickUnit = static_cast<int>(unit);
  m_times->Attach(this, m_start, kLocationIds);
  m_channelSpin.SetRange(1, 16);
  m_velocitySpin.SetRange(1, 127);
  m_offVelocitySpin.SetRange(0, 127);
  m_channelSpin.SetPos(static_cast<int>(m_channel));
  m_velocitySpin.SetPos(m_velocity);
  m_offVelocitySpin.SetPos(m_releaseVelocity);
  m_noteEdit.m_allowOff = m_allowOff;
  m_noteEdit.SetValue(m_pitch);
  ShowGate(0);
  return TRUE;
}

void CNotePropertyPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, kOffVelocitySpin, m_offVelocitySpin);
  DDX_Control(pDX, kVelocitySpin, m_velocitySpin);
  DDX_Control(pDX, kChannelSpin, m_channelSpin);
  DDX_Control(pDX, kGateEdit, m_gateEdit);
  DDX_Control(pDX, kNoteEdit, m_noteEdit);
  DDX_Text(pDX, kChannelEdit, m_channel);
  // Each range check directly follows its field's transfer, so a refusal returns the focus to that
  // field.
  DDV_MinMaxUInt(pDX, m_channel, 1, 16);
  DDX_Text(pDX, kVelocityEdit, m_velocity);
  DDV_MinMaxByte(pDX, m_velocity, 1, 127);
  DDX_Text(pDX, kOffVelocityEdit, m_releaseVelocity);
  DDV_MinMaxByte(pDX, m_releaseVelocity, 0, 127);
}

BOOL CNotePropertyPage::ParseGate(const CString& text, int* gate) const {
  // With 480 ticks per quarter and a unit of 1, "2:120" gives 2 * 480 + 120 = 1080, and ":120"
  // gives 120. Both "2" and "2:" are refused, and the caller's gate is left as it was.
  const int digits = QuarterDigits(text);
  const CString ticks = digits + 1 < text.GetLength() ? text.Mid(digits + 1) : CString();
  if (ticks.IsEmpty()) return FALSE;
  *gate = std::atoi(text.Left(digits)) * m_ticksPerQuarter + std::atoi(ticks) * m_tickUnit;
  return TRUE;
}

void CNotePropertyPage::ShowGate(int step) {
  // The step counts tick units; a step of 0 just corrects the gate and shows it. The lower limits
  // keep the text from reading 0:000.
  m_gate += m_tickUnit * step;
  if (m_gate <= 0) m_gate = 1;
  if (m_gate < m_tickUnit) m_gate = m_tickUnit;
  CString text;
  text.Format("%d:%03d", m_gate / m_ticksPerQuarter, (m_gate % m_ticksPerQuarter) / m_tickUnit);
  if (m_gateEdit.m_hWnd) m_gateEdit.SetWindowText(text);
}

BOOL CNotePropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
  // The code is tested before iDelta is read, since other notifications carry a different
  // structure behind the same header.
  if (nm && nm->hdr.code == UDN_DELTAPOS && nm->hdr.idFrom == static_cast<UINT_PTR>(kGateSpin) && m_gateEdit.m_hWnd) {
    CString text;
    m_gateEdit.GetWindowText(text);
    int start = 0, end = 0;
    m_gateEdit.GetSel(start, end);
    int step = 0;
    if (ParseGate(text, &m_gate)) {
      // The caret picks the part to change: in "1:120", positions 0 and 1 step the quarters,
      // positions from 2 on the ticks.
      if (start > QuarterDigits(text)) step = -nm->iDelta;
      else step = nm->iDelta >= 0 ? -m_ticksPerQuarter : m_ticksPerQuarter;
    }
    // If the text could not be parsed, the step is still 0 and the last good gate replaces it.
    ShowGate(step);
    m_gateEdit.SetSel(start, start);
    // A nonzero result stops the spin control from changing its own position.
    if (pResult) *pResult = 1;
    return TRUE;
  }
  if (nm && nm->hdr.code == UDN_DELTAPOS && nm->hdr.idFrom == static_cast<UINT_PTR>(kNoteSpin) && m_noteEdit.m_hWnd) {
    m_noteEdit.StepValue(-nm->iDelta);
    if (pResult) *pResult = 1;
    return TRUE;
  }
  return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

BOOL CNotePropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == EN_CHANGE && std::find(std::begin(kChangeIds), std::end(kChangeIds), static_cast<int>(LOWORD(wParam))) != std::end(kChangeIds))
    SetModified();
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CNotePropertyPage::WriteNote() {
  // Typed gate text reaches m_gate only here; unreadable text leaves the last good gate in force.
  if (m_gateEdit.m_hWnd) {
    CString text;
    m_gateEdit.GetWindowText(text);
    int gate = 0;
    if (ParseGate(text, &gate)) m_gate = std::max(gate, 1);
  }
  CString name;
  name.LoadString(zep::piano::IDS_CHANGE_EVENT);
  CDocEdit edit(m_pDoc, name);
  if (!m_pDoc || !edit.IsOpen()) return FALSE;
  tagMPEVENT e{};
  // The event is read again inside the edit, so whatever the page does not show keeps its present
  // value.
  if (!m_pDoc->GetEvent(m_track, m_block, m_event, &e, MPFILTER_ALLKINDS)) return FALSE;
  const BYTE pitch = m_noteEdit.m_hWnd ? m_noteEdit.m_value : m_pitch;
  if (e.kind == MPEVENT_NOTE) {
    e.bytes[0] = pitch;
    e.bytes[1] = m_velocity;
    e.bytes[2] = m_releaseVelocity;
    e.duration = static_cast<DWORD>(m_gate);
  } else if (IsTaggedDataEvent(e)) {
    e.data[1] = pitch;
    e.data[2] = m_velocity;
    e.data[3] = m_releaseVelocity;
    for (int i = 0; i < 4; ++i) e.data[4 + i] = static_cast<BYTE>(static_cast<DWORD>(m_gate) >> (8 * i));
  } else {
    CEventTransform::ClearEventRecord(e);
    return FALSE;
  }
  // Back to block time: with the block at 1920, a start of 2400 is stored as 480, and one of 1800
  // as 0.
  e.time = std::max(m_times->GetTicks(0) - m_blockStart, 0);
  e.format = MPTIME_TICKS;
  e.channel = m_channel - 1;
  POSITION event = m_event;
  const BOOL ok = m_pDoc->SetEvent(m_track, m_block, &event, &e, 0xFFFF, FALSE);
  CEventTransform::ClearEventRecord(e);
  // SetEvent gets the handle by address and may change it; keeping the result lets a second Apply
  // find the event.
  if (ok) m_event = event;
  return ok;
}

BOOL CNotePropertyPage::OnApply() {
  // The range checks have already told the user what is wrong when this fails.
  if (!UpdateData(TRUE)) return FALSE;
  if (!WriteNote()) {
    // The entry stays on the page: the user may try again or cancel.
    CString text, caption;
    text.LoadString(zep::piano::IDS_NOTE_NOT_WRITTEN);
    caption.LoadString(zep::piano::IDS_PIANO_NAME);
    ::MessageBox(GetSafeHwnd(), text, caption, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  return CPropertyPage::OnApply();
}
