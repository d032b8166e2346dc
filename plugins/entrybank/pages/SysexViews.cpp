/*
 * Edits a stored system exclusive message in two ways: by picking one of the listed values, or by
 * typing the letters it carries. Both views read the stored event into m_event when they open and
 * own its data until their destructor. An edit changes that copy first and then stores it whole.
 * If the stored event is not a usable message, the copy is cleared and the handlers do nothing.
 */
#include "plugins/entrybank/pages/SysexViews.h"

#include <cstring>

#include "platform/com/Com.h"
#include "plugins/entrybank/data/SysexDescriber.h"

namespace entrybank {

const PageKind kSysexDataPage = {RUNTIME_CLASS(CSysexDataView), "System Exclusive Data Select", {300, 280}};
const PageKind kLetterPage = {RUNTIME_CLASS(CLetterDataView), "DISPLAY LETTER", {340, 100}};

namespace {

// Level 0 also stands for a missing link, a link without the device interface or a failed query.
BYTE GmLevelOf(IDatabasePageLink* link) {
  IDeviceDatabase* device = nullptr;
  if (!link || FAILED(link->QueryInterface(IID_IDeviceDatabase, reinterpret_cast<void**>(&device))) || !device)
    return 0;
  SysexTransferParams params{};
  const BYTE level = SUCCEEDED(device->GetTransferParams(&params)) ? params.gmLevel : 0;
  device->Release();
  return level;
}

bool IsMessage(const tagMPEVENT& e) { return e.kind == MPEVENT_SYSEX && e.data; }

// A describer over the link's host and voice table, for the message at `id`.
CSysexDescriber Describer(IDatabasePageLink* link, BYTE gmLevel, const MPOBJECTID& id) {
  // Both start as null, so a getter that fails without writing passes null on. The link itself
  // must not be null; the callers check it first.
  IUnknown* host = nullptr;
  IDeviceVoiceTable* table = nullptr;
  link->GetHost(&host);
  link->GetVoiceTable(&table);
  CSysexDescriber describer(host, table, gmLevel);
  describer.SetEventId(id);
  return describer;
}

}  // namespace

// ---- CSysexDataView ----

IMPLEMENT_DYNCREATE(CSysexDataView, CUIView)

BEGIN_MESSAGE_MAP(CSysexDataView, CUIView)
  ON_LBN_SELCHANGE(kSysexDataList, &CSysexDataView::OnPick)
END_MESSAGE_MAP()

CSysexDataView::~CSysexDataView() { ClearEvent(&m_event); }

void CSysexDataView::OnInitialUpdate() {
  CUIView::OnInitialUpdate();
  m_list.SubclassDlgItem(kSysexDataList, this);
  CRect client;
  GetClientRect(&client);
  m_list.MoveWindow(2, 2, client.Width() - 4, client.Height() - 4, FALSE);
  IDatabasePageLink* link = Link();
  if (!link) return;
  m_gmLevel = GmLevelOf(link);
  if (!ReadStored(&m_event) || !IsMessage(m_event)) {
    ClearEvent(&m_event);
    return;
  }
  link->GetStoredEventId(&m_id);
  for (const CSysexDescriber::Value& v : Describer(link, m_gmLevel, m_id).ListValues(m_event.data, m_event.length)) {
    const int at = m_list.AddString(v.text.c_str());
    if (at < 0) break;
    // The item number is what OnUpdate later compares with the value in the message.
    m_list.SetItemData(at, v.item);
  }
  // Called by hand to mark the current value, now that the list is filled.
  OnUpdate(nullptr, DBHINT_SYSEX, nullptr);
}

void CSysexDataView::OnUpdate(CView*, LPARAM hint, CObject*) {
  // The base class registers the window before the list is attached, so a notice could arrive
  // while m_list has no window.
  if (hint != DBHINT_SYSEX || !m_list.GetSafeHwnd()) return;
  tagMPEVENT e{};
  if (ReadStored(&e) && IsMessage(e) && e.length > 0 && e.data[0] != 0x7F) {
    // The value bytes after the address, first byte lowest, never the closing byte.
    DWORD value = 0;
    // With length 9, bytes 6 and 7 are read and byte 8, the closing one, is not: 01 02 gives
    // 0x0201. At most four bytes fit the DWORD.
    for (DWORD k = 6; k <= 9 && k + 1 < e.length; ++k) value |= static_cast<DWORD>(e.data[k]) << (8 * (k - 6));
    for (int i = 0; i < m_list.GetCount(); ++i)
      if (m_list.GetItemData(i) == value) {
        m_list.SetCurSel(i);
        break;
      }
  }
  ClearEvent(&e);
}

void CSysexDataView::OnPick() {
  const int sel = m_list.GetCurSel();
  IDatabasePageLink* link = Link();
  if (sel < 0 || !link || !IsMessage(m_event)) return;
  CString text;
  m_list.GetText(sel, text);
  // The line's text is what is written: lines that read alike write alike.
  if (Describer(link, m_gmLevel, m_id).SetFromText(m_event.data, m_event.length, static_cast<LPCTSTR>(text))) Store(m_event);
}

// ---- CLetterDataView ----

IMPLEMENT_DYNCREATE(CLetterDataView, CUIView)

BEGIN_MESSAGE_MAP(CLetterDataView, CUIView)
  ON_EN_CHANGE(kLetterEdit, &CLetterDataView::OnTextChange)
END_MESSAGE_MAP()

CLetterDataView::~CLetterDataView() { ClearEvent(&m_event); }

void CLetterDataView::OnInitialUpdate() {
  CUIView::OnInitialUpdate();
  m_edit.SubclassDlgItem(kLetterEdit, this);
  // Byte 5 holds the start and the letters begin at byte 6, so a message of six bytes or fewer has
  // nothing to edit.
  if (!ReadStored(&m_event) || !IsMessage(m_event) || m_event.length <= 6) {
    ClearEvent(&m_event);
    m_edit.SetReadOnly(TRUE);
    return;
  }
  m_start = m_event.data[5];
  std::string text;
  // Stops at a zero byte or before the closing byte: with length 10, bytes 6 to 8 are letters.
  for (DWORD k = 6; k + 1 < m_event.length && m_event.data[k]; ++k) text += static_cast<char>(m_event.data[k]);
  // A start at or past the display's 32 letters takes none.
  if (Limit() == 0) {
    m_edit.SetReadOnly(TRUE);
    return;
  }
  m_edit.SetLimitText(static_cast<UINT>(Limit()));
  m_edit.SetWindowText(text.substr(0, static_cast<size_t>(Limit())).c_str());
  // Set last, because SetWindowText raises EN_CHANGE itself and opening the page would otherwise
  // rewrite the stored message.
  m_ready = true;
}

void CLetterDataView::OnTextChange() {
  if (!m_ready || !Link() || !IsMessage(m_event) || m_event.length <= 6) return;
  CString typed;
  m_edit.GetWindowText(typed);
  // Cut again here because the edit's own limit applies to typing, not to text set by code. A
  // start of 4 leaves 28 letters.
  const std::string text = std::string(static_cast<LPCTSTR>(typed)).substr(0, static_cast<size_t>(Limit()));
  // Six leading bytes, the letters and the closing byte: "ABC" takes 10 bytes, with the letters at
  // 6 to 8 and 0xF7 at 9.
  const DWORD length = static_cast<DWORD>(text.size() + 7);
  auto* data = static_cast<BYTE*>(CoTaskMemAlloc(length));
  if (!data) return;
  std::memcpy(data, m_event.data, 6);
  std::memcpy(data + 6, text.data(), text.size());
  data[length - 1] = 0xF7;
  // Freed only after the leading bytes were copied from it. A failed allocation returns earlier
  // and leaves the old message whole.
  CoTaskMemFree(m_event.data);
  m_event.data = data;
  m_event.length = length;
  Store(m_event);
}

}  // namespace entrybank
