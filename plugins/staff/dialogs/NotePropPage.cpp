/*
 * Loads one note from the staff document into the edits of a property page and writes the edited
 * values back inside one named edit. OnInitDialog calls ReadNote, and m_entry decides there, and
 * again in WriteNote, whether the note is a host event or a score item. On OnApply, UpdateData
 * collects velocity, channel and off velocity, then WriteNote parses pitch, gate and location from
 * their own controls. m_location is in absolute ticks, while a host event's time counts from its
 * block's start.
 */
#include "plugins/staff/dialogs/NotePropPage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <new>

#include "framework/view/EditCmd.h"
#include "framework/view/EventTransform.h"
#include "platform/afx/ui/SpinButtonCtrl.h"
#include "platform/com/Com.h"
#include "plugins/staff/plugin/NoteNames.h"
#include "plugins/staff/plugin/StaffDoc.h"

using namespace zep::staff;

namespace {
constexpr UINT kLocationIds[6] = {1117, 1118, 1119, 1120, 1121, 1122};
// The gate and pitch spins need no entry, since they act by setting the text of an edit listed
// here.
constexpr int kChangeIds[] = {1117, 1118, 1119, 1120, 1121, 1122, IDC_NOTE_GATE, IDC_NOTE_PITCH, IDC_NOTE_VELOCITY,
                              IDC_NOTE_CHANNEL, IDC_NOTE_OFF_VELOCITY};
constexpr int kEditable[] = {1117, 1118, 1119, 1120, 1121, 1122, IDC_NOTE_GATE, IDC_NOTE_GATE_SPIN, IDC_NOTE_PITCH,
                             IDC_NOTE_PITCH_SPIN, IDC_NOTE_VELOCITY, IDC_NOTE_VELOCITY_SPIN, IDC_NOTE_CHANNEL,
                             IDC_NOTE_CHANNEL_SPIN, IDC_NOTE_OFF_VELOCITY, IDC_NOTE_OFF_VELOCITY_SPIN};
constexpr UINT IDS_EVENT_CHANGE = 59438;

// Where the leading digits of a gate text end.
int QuarterDigits(const CString& text) {
  // For "2:240" the result is 1, the index of the separator; text with no leading digit gives 0.
  // The cast is needed because isdigit is undefined for negative char values.
  int n = 0;
  while (n < text.GetLength() && std::isdigit(static_cast<unsigned char>(text[n]))) ++n;
  return n;
}
}  // namespace

// Written pitch 60 with accidental 0x12 has kind 2, offset -1, and so gives 59. Kinds 0 and 3
// leave the pitch alone, as do kinds above 5.
int ScoreItemPitch(BYTE written, DWORD accidental) {
  static constexpr int kOffsets[6] = {0, -2, -1, 0, 1, 2};
  const DWORD kind = accidental & 0x0F;
  // A flattened note at the bottom stays at 0, as the pitch it sounds cannot go lower.
  return std::clamp(written + (kind <= 5 ? kOffsets[kind] : 0), 0, 127);
}

// Dynamic creation uses the default constructor, which leaves m_pDoc null; ReadNote then fails and
// OnApply writes nothing.
IMPLEMENT_DYNCREATE(CNotePropPage, CPropertyPage)
BEGIN_MESSAGE_MAP(CNotePropPage, CPropertyPage)
END_MESSAGE_MAP()

CNotePropPage::CNotePropPage() : CPropertyPage(IDD_NOTE_PAGE) {}

// The document is held by plain pointer and must outlive the page. m_current is not set here, so
// the owner has to assign it to have the note's new entry followed after a score edit.
CNotePropPage::CNotePropPage(CStaffDoc* doc, POSITION track, POSITION block, POSITION event, LONG entry, int index)
    : CPropertyPage(IDD_NOTE_PAGE), m_pDoc(doc), m_track(track), m_block(block), m_event(event), m_entry(entry),
      m_index(index) {
  m_psp.dwFlags &= ~PSP_HASHELP;
}

CNotePropPage::~CNotePropPage() = default;

void CNotePropPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_NOTE_VELOCITY, m_velocity);
  DDV_MinMaxInt(pDX, m_velocity, 1, 127);
  DDX_Text(pDX, IDC_NOTE_CHANNEL, m_channel);
  DDV_MinMaxInt(pDX, m_channel, 1, 16);
  // A score note's off velocity is fixed at 64 and its edit disabled. A stored off velocity
  // outside the range (0 is common in files) is kept while the user leaves it as shown: the
  // note stays editable without touching it.
  if (m_entry != -1) return;
  if (pDX->m_bSaveAndValidate) {
    CString text;
    GetDlgItemText(IDC_NOTE_OFF_VELOCITY, text);
    // The comparison is by text, so a stored 0 still shown as "0" skips the range check below,
    // while a newly typed value must be 1 to 127.
    m_offKept = text == m_shownOffVelocity;
    if (m_offKept) return;
  }
  DDX_Text(pDX, IDC_NOTE_OFF_VELOCITY, m_offVelocity);
  DDV_MinMaxInt(pDX, m_offVelocity, 1, 127);
}

BOOL CNotePropPage::ReadNote() {
  if (!m_pDoc) return FALSE;
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return FALSE;
  _MPBLOCKINFO block{};
  if (!m_pDoc->GetBlock(m_track, m_block, &block, 31)) return FALSE;
  // The name comes back as a COM allocation that the caller frees; only the start, type and link
  // fields are used.
  CoTaskMemFree(block.name);
  const int blockStart = static_cast<int>(block.start);
  m_link = block.type == 4;
  if (m_entry == -1) {
    tagMPEVENT e{};
    if (!m_pDoc->GetEvent(m_track, m_block, m_event, &e, MPFILTER_ALLKINDS)) return FALSE;
    m_location = blockStart + static_cast<int>(e.time);
    m_channel = static_cast<int>(e.channel) + 1;
    m_tagged = IsTaggedDataEvent(e);
    if (m_tagged) {
      m_pitch = e.data[1];
      m_velocity = e.data[2];
      m_offVelocity = e.data[3];
      DWORD gate = 0;
      // The tagged form keeps the gate in four bytes, lowest first: E0 01 00 00 gives 0x1E0, or
      // 480 ticks.
      for (int i = 0; i < 4; ++i) gate |= static_cast<DWORD>(e.data[4 + i]) << (8 * i);
      m_gate = static_cast<int>(gate);
    } else {
      m_pitch = e.bytes[0];
      m_velocity = e.bytes[1];
      m_offVelocity = e.bytes[2];
      m_gate = static_cast<int>(e.duration);
    }
    CEventTransform::ClearEventRecord(e);
  } else {
    if (!m_pDoc->GetScoreItem(m_entry, m_index, &m_item)) return FALSE;
    int entryTime = 0;
    m_pDoc->GetScoreBlockTime(m_entry, &entryTime);
    m_pitch = ScoreItemPitch(m_item.pitch, m_item.accidental);
    m_location = static_cast<int>(m_item.timeOffset) + entryTime;
    m_gate = static_cast<int>(m_item.length);
    m_velocity = m_item.velocity;
    m_channel = static_cast<int>(m_item.channel) + 1;
    m_offVelocity = 64;
    if (m_link) {
      _MPBLOCKINFO source{};
      if (!m_pDoc->GetBlock(block.linkTrack, block.linkBlock, &source, 31)) return FALSE;
      CoTaskMemFree(source.name);
      // The item's time lies in the source block, so it is shifted by the distance between the
      // blocks: source at 1920 and link at 7680 turn 2400 into 8160.
      m_location += blockStart - static_cast<int>(source.start);
    }
  }
  return TRUE;
}

BOOL CNotePropPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // An ascending range makes the up arrow count upward on these three; the gate and pitch spins
  // get no range and are handled in OnNotify.
  for (const int id : {IDC_NOTE_VELOCITY_SPIN, IDC_NOTE_OFF_VELOCITY_SPIN, IDC_NOTE_CHANNEL_SPIN})
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(id)))
      spin->SetRange(1, id == IDC_NOTE_CHANNEL_SPIN ? 16 : 127);
  m_read = ReadNote();
  // FALSE here only tells the dialog not to set the focus; the page stays open, and m_read keeps
  // it from writing.
  if (!m_read) return FALSE;
  CString pitch;
  FormatNoteName(m_pitch, pitch, m_middleCIsC3);
  SetDlgItemText(IDC_NOTE_PITCH, pitch);
  SetDlgItemInt(IDC_NOTE_VELOCITY, static_cast<UINT>(m_velocity), FALSE);
  SetDlgItemInt(IDC_NOTE_CHANNEL, static_cast<UINT>(m_channel), FALSE);
  SetDlgItemInt(IDC_NOTE_OFF_VELOCITY, static_cast<UINT>(m_offVelocity), FALSE);
  // Read back from the control so that DoDataExchange later compares against exactly what was
  // displayed.
  GetDlgItemText(IDC_NOTE_OFF_VELOCITY, m_shownOffVelocity);
  int tpq = 0;
  if (m_pDoc->GetTimeValue(2, &tpq) && tpq > 0) m_ticksPerQuarter = tpq;
  int64_t unit = 0;
  if (m_pDoc->PositionToTicks(1, 1, 1, &unit, MPTIME_TICKS, 0) && unit != 0) m_tickUnit = static_cast<int>(unit);
  // Must follow the two queries above, since the text is split by m_ticksPerQuarter and
  // m_tickUnit; if a query fails, the defaults 480 and 1 stand.
  ShowGate(0);
  m_times.reset(new (std::nothrow) CTimeEditGroup(m_pDoc));
  if (m_times) m_times->Attach(this, m_location, kLocationIds);
  if (m_link) {
    for (const int id : kEditable)
      if (CWnd* w = GetDlgItem(id)) w->EnableWindow(FALSE);
  } else if (m_entry != -1) {
    for (const int id : {IDC_NOTE_OFF_VELOCITY, IDC_NOTE_OFF_VELOCITY_SPIN})
      if (CWnd* w = GetDlgItem(id)) w->EnableWindow(FALSE);
  }
  // Filling the edits raised EN_CHANGE, which OnCommand counts as a modification, so the flag is
  // reset last.
  SetModified(FALSE);
  return TRUE;
}

BOOL CNotePropPage::ParseGate(const CString& text, int* gate) const {
  const int digits = QuarterDigits(text);
  // Any single character serves as separator. With 480 ticks per quarter and a unit of 5, "1:048"
  // gives 480 + 48 * 5 = 720; "2:" fails and leaves the output untouched.
  const CString ticks = digits + 1 < text.GetLength() ? text.Mid(digits + 1) : CString();
  if (ticks.IsEmpty()) return FALSE;
  *gate = std::atoi(text.Left(digits)) * m_ticksPerQuarter + std::atoi(ticks) * m_tickUnit;
  return TRUE;
}

void CNotePropPage::ShowGate(int delta) {
  m_gate += delta;
  // A step down by a quarter from 240 would give -240; it ends at one tick unit instead.
  if (m_gate <= 0) m_gate = 1;
  if (m_gate < m_tickUnit) m_gate = m_tickUnit;
  CString text;
  text.Format("%d:%03d", m_gate / m_ticksPerQuarter, (m_gate % m_ticksPerQuarter) / m_tickUnit);
  SetDlgItemText(IDC_NOTE_GATE, text);
}

BOOL CNotePropPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
  if (!nm || nm->hdr.code != UDN_DELTAPOS) return CPropertyPage::OnNotify(wParam, lParam, pResult);
  // The spins keep the system's backward default range: the up arrow gives a negative delta.
  const bool up = nm->iDelta < 0;
  if (nm->hdr.idFrom == IDC_NOTE_GATE_SPIN) {
    auto* edit = static_cast<CEdit*>(GetDlgItem(IDC_NOTE_GATE));
    if (!edit) return FALSE;
    CString text;
    edit->GetWindowText(text);
    int start = 0, end = 0;
    edit->GetSel(start, end);
    int delta = 0;
    // Typed text becomes the base of the step. If it cannot be parsed, delta stays 0 and the last
    // good gate is shown again.
    if (ParseGate(text, &m_gate)) {
      // The caret picks the part to step: in "2:240" position 1 or less moves by a quarter,
      // position 2 or more by one tick unit.
      if (start > QuarterDigits(text)) delta = up ? m_tickUnit : -m_tickUnit;
      else delta = up ? m_ticksPerQuarter : -m_ticksPerQuarter;
    }
    ShowGate(delta);
    // Setting the text resets the selection, so the caret is put back for repeated clicks to keep
    // stepping the same part.
    edit->SetSel(start, start);
    // A nonzero result stops the spin from changing its own position.
    if (pResult) *pResult = 1;
    return TRUE;
  }
  if (nm->hdr.idFrom == IDC_NOTE_PITCH_SPIN) {
    CString text;
    GetDlgItemText(IDC_NOTE_PITCH, text);
    const int parsed = ParseNoteName(text, m_middleCIsC3);
    // An unreadable or out-of-range name is ignored and the step starts from the last valid pitch.
    if (parsed >= 0 && parsed <= 127) m_pitch = parsed;
    const int before = m_pitch;
    if (up && m_pitch < 127) ++m_pitch;
    if (!up && m_pitch > 0) --m_pitch;
    CString shown;
    FormatNoteName(m_pitch, shown, m_middleCIsC3);
    SetDlgItemText(IDC_NOTE_PITCH, shown);
    if (m_pitch != before) SetModified();
    if (pResult) *pResult = 1;
    return TRUE;
  }
  return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

BOOL CNotePropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == EN_CHANGE &&
      std::find(std::begin(kChangeIds), std::end(kChangeIds), static_cast<int>(LOWORD(wParam))) != std::end(kChangeIds))
    SetModified();
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CNotePropPage::WriteNote() {
  if (!m_read || m_link || !m_times || !m_pDoc) return FALSE;
  CString name;
  name.LoadString(IDS_EVENT_CHANGE);
  CDocEdit edit(m_pDoc, name);
  if (!edit.IsOpen()) return FALSE;
  _MPBLOCKINFO block{};
  if (!m_pDoc->GetBlock(m_track, m_block, &block, 31)) return FALSE;
  CoTaskMemFree(block.name);
  const int blockStart = static_cast<int>(block.start);

  CString text;
  GetDlgItemText(IDC_NOTE_PITCH, text);
  const int parsed = ParseNoteName(text, m_middleCIsC3);
  // Unlike the spin, a name parsed beyond the range is clamped here; -1 keeps the earlier pitch.
  if (parsed != -1) m_pitch = std::clamp(parsed, 0, 127);
  FormatNoteName(m_pitch, text, m_middleCIsC3);
  SetDlgItemText(IDC_NOTE_PITCH, text);
  m_velocity = std::clamp(m_velocity, 1, 127);
  m_channel = std::clamp(m_channel, 1, 16);
  // A kept value must bypass the clamp, or a stored 0 would become 1.
  if (!m_offKept) m_offVelocity = std::clamp(m_offVelocity, 1, 127);
  int location = m_times->GetTicks(0);
  // A note cannot start before its block, as the event time written below would be negative; the
  // time edits are updated to match.
  if (location < blockStart) {
    location = blockStart;
    m_times->SetTicks(0, location);
  }
  GetDlgItemText(IDC_NOTE_GATE, text);
  int gate = 0;
  if (ParseGate(text, &gate)) m_gate = std::max(gate, 1);

  if (m_entry == -1) {
    tagMPEVENT e{};
    // The event is fetched afresh so that the fields this page does not edit go back unchanged.
    if (!m_pDoc->GetEvent(m_track, m_block, m_event, &e, MPFILTER_ALLKINDS)) return FALSE;
    e.time = static_cast<int64_t>(location) - blockStart;
    e.format = MPTIME_TICKS;
    e.channel = static_cast<DWORD>(m_channel - 1);
    if (IsTaggedDataEvent(e)) {
      e.data[1] = static_cast<BYTE>(m_pitch);
      e.data[2] = static_cast<BYTE>(m_velocity);
      e.data[3] = static_cast<BYTE>(m_offVelocity);
      for (int i = 0; i < 4; ++i) e.data[4 + i] = static_cast<BYTE>(static_cast<DWORD>(m_gate) >> (8 * i));
    } else {
      e.bytes[0] = static_cast<BYTE>(m_pitch);
      e.bytes[1] = static_cast<BYTE>(m_velocity);
      e.bytes[2] = static_cast<BYTE>(m_offVelocity);
      e.duration = static_cast<DWORD>(m_gate);
    }
    // SetEvent takes the position by address and may change it; m_event adopts the result only on
    // success, so a later Apply finds the same note.
    POSITION event = m_event;
    const BOOL ok = m_pDoc->SetEvent(m_track, m_block, &event, &e, 0xFFFF, FALSE);
    CEventTransform::ClearEventRecord(e);
    if (!ok) return FALSE;
    m_event = event;
  } else if (m_pDoc->BeginScoreEdit()) {
    NOTEDATA note{};
    // A score edit takes the shift, not the position: from 2400 to 2640 it is 240.
    note.timeDelta = location - m_location;
    note.note = static_cast<BYTE>(m_pitch);
    note.velocity = static_cast<BYTE>(m_velocity);
    note.length = static_cast<DWORD>(m_gate);
    note.channel = static_cast<DWORD>(m_channel - 1);
    m_pDoc->AddScoreEditTarget(m_track, m_block, m_event, m_entry, m_index, note);
    m_pDoc->RegroupScoreTargets();
    m_pDoc->EndScoreEdit();
    // Regrouping may have moved the note to another entry, so the key and index are taken from the
    // staff window's current note.
    if (m_current) {
      m_entry = m_current->entry;
      m_index = m_current->index;
    }
  }
  // The next score shift is measured from here; with the old value a second Apply would move the
  // note again.
  m_location = location;
  return TRUE;
}

BOOL CNotePropPage::OnApply() {
  if (!m_read || m_link) return CPropertyPage::OnApply();
  // A failed range check returns FALSE, which keeps the sheet open with nothing written.
  if (!UpdateData(TRUE)) return FALSE;
  WriteNote();
  return CPropertyPage::OnApply();
}
