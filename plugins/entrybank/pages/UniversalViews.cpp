/*
 * Shows the fields of a stored universal system exclusive message in drop-down lists and check
 * boxes and writes the user's choices back into its bytes. A view reads the message in
 * OnInitialUpdate into its own m_event; the handlers change bytes of that copy in place, without
 * altering its length, and pass the whole message to Store. Item data ties list entries to byte
 * offsets or byte values, so a handler can go from a selection to the byte behind it. The controls
 * are subclassed before anything is filled, and without a usable message they are left unfilled.
 */
#include "plugins/entrybank/pages/UniversalViews.h"

#include <string>

namespace entrybank {

const PageKind kScalePage = {RUNTIME_CLASS(CUnivNonRealSTView), "Scale/Octave Tuning", {500, 290}};
const PageKind kDestinationPage = {RUNTIME_CLASS(CUnivRealCDSView), "Controller Destination Setting", {200, 270}};
const PageKind kGlobalPage = {RUNTIME_CLASS(CUnivRealGPCView), "Global Parameter Control", {350, 170}};
const PageKind kKeyBasedPage = {RUNTIME_CLASS(CUnivRealKBICView), "Key-Based Instrument Control", {300, 300}};

namespace {
// Guards every use of m_event.data: the controls stay on the page when no message was read, so the
// handlers test this again before they touch a byte.
bool IsMessage(const tagMPEVENT& e) { return e.kind == MPEVENT_SYSEX && e.data; }
}  // namespace

// ---- the real-time pages ----

IMPLEMENT_DYNAMIC(CUniversalView, CUIView)
IMPLEMENT_DYNCREATE(CUnivRealCDSView, CUniversalView)
IMPLEMENT_DYNCREATE(CUnivRealGPCView, CUniversalView)
IMPLEMENT_DYNCREATE(CUnivRealKBICView, CUniversalView)

BEGIN_MESSAGE_MAP(CUniversalView, CUIView)
  ON_CONTROL_RANGE(CBN_SELCHANGE, kUnivList1, kUnivList1 + 3, &CUniversalView::OnChoose)
END_MESSAGE_MAP()

CUniversalView::~CUniversalView() { ClearEvent(&m_event); }

// Looks the value up by item data, since positions and values differ in lists with gaps. A value
// the list lacks shows as the first entry, but the message keeps its byte until the user chooses
// something: controller 40 shows as 1 and stays 40.
void CUniversalView::Select(CComboBox* list, DWORD value) {
  for (int i = 0; i < list->GetCount(); ++i)
    if (list->GetItemData(i) == value) {
      list->SetCurSel(i);
      return;
    }
  if (list->GetCount() > 0) list->SetCurSel(0);
}

void CUniversalView::OnInitialUpdate() {
  CUIView::OnInitialUpdate();
  const int lists = m_kind == UniversalKind::kGlobal ? 2 : 4;
  for (int i = 0; i < lists; ++i) m_lists[i].SubclassDlgItem(kUnivList1 + i, this);
  if (!ReadStored(&m_event) || !IsMessage(m_event)) {
    ClearEvent(&m_event);
    return;
  }
  const BYTE* d = m_event.data;
  const size_t n = m_event.length;
  // Pairs are an id byte followed by its value byte, and both must lie before the message's last
  // byte. The item data is the id's offset, not the id itself, so two pairs with the same id
  // remain separate entries.
  for (size_t at = UniversalPairStart(m_kind, d, n); at && at + 1 < n - 1; at += 2) {
    const int i = Parameter()->AddString(UniversalParameterName(m_kind, d, n, d[at]).c_str());
    if (i < 0) break;
    Parameter()->SetItemData(i, at);
  }
  if (Parameter()->GetCount() > 0) Parameter()->SetCurSel(0);
  // Needs the parameter selection made just above, because the values listed depend on the chosen
  // pair. SetCurSel sends no CBN_SELCHANGE, so filling the page stores nothing.
  FillValues();
  if (CComboBox* channel = Channel()) {
    for (int c = 1; c <= 16; ++c) channel->SetItemData(channel->AddString(std::to_string(c).c_str()), c - 1);
    Select(channel, n >= 5 ? d[4] : 0);
  }
  if (CComboBox* number = Number()) {
    if (m_kind == UniversalKind::kKeyBased) {
      for (int k = 0; k < 128; ++k) number->SetItemData(number->AddString(std::to_string(k).c_str()), k);
      Select(number, n >= 6 ? d[5] : 0);
    } else if (n > 3 && d[3] == 3) {
      // Only controllers 1 to 31 and 64 to 95 are offered; the item data holds the number because
      // the positions jump at the gap.
      for (int c = 1; c < 128; ++c)
        if (c <= 31 || (c >= 64 && c <= 95)) number->SetItemData(number->AddString(std::to_string(c).c_str()), c);
      Select(number, n >= 6 ? d[5] : 1);
    } else {
      number->EnableWindow(FALSE);  // channel pressure has no controller
    }
  }
}

size_t CUniversalView::ValueByte() {
  const int sel = Parameter()->GetCurSel();
  if (sel < 0) return 0;
  // The item data is never 0, so a value offset is at least 2 and 0 is free to mean none. For a
  // pair at 5 the value is at 6, which needs a message of at least 8 bytes.
  const size_t at = Parameter()->GetItemData(sel) + 1;
  return at + 1 < m_event.length ? at : 0;
}

void CUniversalView::FillValues() {
  CComboBox* values = Value();
  values->ResetContent();
  const size_t at = ValueByte();
  if (!at) return;
  const int id = m_event.data[at - 1];
  for (int v = 0; v < 128; ++v) {
    const std::string text = UniversalValueText(m_kind, m_event.data, m_event.length, id, v);
    // A value without a text is not offered, so the entry's position no longer tells the value and
    // the item data must.
    if (text.empty()) continue;
    const int i = values->AddString(text.c_str());
    if (i < 0) break;
    values->SetItemData(i, v);
  }
  Select(values, m_event.data[at]);
}

void CUniversalView::OnChoose(UINT id) {
  if (!IsMessage(m_event)) return;
  CComboBox* list = &m_lists[id - kUnivList1];
  const int sel = list->GetCurSel();
  if (sel < 0) return;
  const DWORD value = static_cast<DWORD>(list->GetItemData(sel));
  BYTE* d = m_event.data;
  const size_t n = m_event.length;
  if (list == Parameter()) {
    // Choosing another parameter only changes what is shown; no byte changes, so nothing is
    // stored.
    FillValues();
    return;
  }
  // On the global page Channel() and Number() are null and match no list, so its second list falls
  // through to the value branch.
  if (list == Channel()) {
    if (n <= 4) return;
    d[4] = static_cast<BYTE>(value & 0x0F);
  } else if (list == Number()) {
    if (n <= 5) return;
    d[5] = static_cast<BYTE>(value & 0x7F);
  } else {
    const size_t at = ValueByte();
    if (!at) return;
    // The mask keeps the byte within 7 bits, as data bytes inside a system exclusive message must
    // be.
    d[at] = static_cast<BYTE>(value & 0x7F);
  }
  Store(m_event);
}

// ---- scale/octave tuning ----

IMPLEMENT_DYNCREATE(CUnivNonRealSTView, CUIView)

BEGIN_MESSAGE_MAP(CUnivNonRealSTView, CUIView)
  ON_CBN_SELCHANGE(2028, &CUnivNonRealSTView::OnNote)
  ON_CBN_SELCHANGE(2029, &CUnivNonRealSTView::OnValue)
  ON_CONTROL_RANGE(BN_CLICKED, kFirstChannelBox, kFirstChannelBox + 15, &CUnivNonRealSTView::OnChannel)
END_MESSAGE_MAP()

CUnivNonRealSTView::~CUnivNonRealSTView() { ClearEvent(&m_event); }

void CUnivNonRealSTView::OnInitialUpdate() {
  CUIView::OnInitialUpdate();
  m_note.SubclassDlgItem(2028, this);
  m_value.SubclassDlgItem(2029, this);
  for (int k = 0; k < 16; ++k) m_channels[k].SubclassDlgItem(kFirstChannelBox + k, this);
  if (!ReadStored(&m_event) || !IsMessage(m_event)) {
    ClearEvent(&m_event);
    return;
  }
  static const char* const notes[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  for (const char* n : notes) m_note.AddString(n);
  m_note.SetCurSel(0);
  FillValues();
  const BYTE* d = m_event.data;
  // The sixteen channels are spread over three bytes: bits 14 and 15 in byte 4, 7 to 13 in byte 5,
  // 0 to 6 in byte 6. Channel 10 is bit 9, so it is 0x04 in byte 5.
  const DWORD mask = m_event.length >= 8 ? (d[4] & 3u) << 14 | (d[5] & 0x7Fu) << 7 | (d[6] & 0x7Fu) : 0;
  for (int k = 0; k < 16; ++k) m_channels[k].SetCheck(mask >> k & 1 ? BST_CHECKED : BST_UNCHECKED);
}

void CUnivNonRealSTView::FillValues() {
  m_value.ResetContent();
  const int note = m_note.GetCurSel();
  if (note < 0 || 7u + note >= m_event.length) return;
  for (int v = 0; v < 128; ++v) m_value.SetItemData(m_value.AddString((std::to_string(v - 64) + "cents").c_str()), v);
  // Selects by position, which equals the byte value only while the list keeps the order of
  // insertion. Byte 0x40 shows as 0cents, 0 as -64cents and 127 as 63cents.
  m_value.SetCurSel(m_event.data[7 + note] & 0x7F);
}

void CUnivNonRealSTView::OnNote() { FillValues(); }

void CUnivNonRealSTView::OnValue() {
  const int note = m_note.GetCurSel(), sel = m_value.GetCurSel();
  if (!IsMessage(m_event) || note < 0 || sel < 0 || 7u + note >= m_event.length) return;
  // The twelve offsets follow the channel mask from byte 7, so the note's list position is its
  // distance from there: C is byte 7, B is byte 18.
  m_event.data[7 + note] = static_cast<BYTE>(m_value.GetItemData(sel) & 0x7F);
  Store(m_event);
}

// Rebuilds the mask from all sixteen boxes, so it does not matter which one was clicked.
void CUnivNonRealSTView::OnChannel(UINT) {
  if (!IsMessage(m_event) || m_event.length < 8) return;
  DWORD mask = 0;
  for (int k = 0; k < 16; ++k)
    if (m_channels[k].GetCheck() == BST_CHECKED) mask |= 1u << k;
  m_event.data[4] = static_cast<BYTE>(mask >> 14 & 3);
  m_event.data[5] = static_cast<BYTE>(mask >> 7 & 0x7F);
  m_event.data[6] = static_cast<BYTE>(mask & 0x7F);
  Store(m_event);
}

}  // namespace entrybank
