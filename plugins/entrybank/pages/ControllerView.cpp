/*
 * Lets the user choose a controller and type its data bytes, and stores the result as a control,
 * RPN or NRPN event. OnInitialUpdate fills the list from the definitions in the device's INI file.
 * OnChooseController starts a new event from the chosen item, and OnValue then changes one data
 * byte of whatever event is stored.
 */
#include "plugins/entrybank/pages/ControllerView.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "plugins/entrybank/data/ControllerDefs.h"

namespace entrybank {

const PageKind kControllerPage = {RUNTIME_CLASS(CControllerView), "", {100, 100}};

IMPLEMENT_DYNCREATE(CControllerView, CUIView)

BEGIN_MESSAGE_MAP(CControllerView, CUIView)
  ON_CBN_SELCHANGE(kControllerList, &CControllerView::OnChooseController)
  ON_EN_CHANGE(kDataMsbEdit, &CControllerView::OnMsbChange)
  ON_EN_CHANGE(kDataLsbEdit, &CControllerView::OnLsbChange)
END_MESSAGE_MAP()

void CControllerView::OnInitialUpdate() {
  CUIView::OnInitialUpdate();
  m_list.SubclassDlgItem(kControllerList, this);
  m_msb.SubclassDlgItem(kDataMsbEdit, this);
  m_lsb.SubclassDlgItem(kDataLsbEdit, this);
  m_msbSpin.SubclassDlgItem(kDataMsbSpin, this);
  m_lsbSpin.SubclassDlgItem(kDataLsbSpin, this);
  m_msbSpin.SetRange(0, 127);
  m_lsbSpin.SetRange(0, 127);
  m_msb.SetWindowText("");
  m_lsb.SetWindowText("");
  // Setting the edit texts above raises change notices. OnValue ignores them until this flag is
  // set; otherwise opening the page would store a 0 over the existing value.
  m_ready = true;
  WCHAR* path = nullptr;
  // Without a path the list stays empty, but the edit fields still work on the stored event.
  if (!Link() || FAILED(Link()->GetPath(&DBPATH_DEVICEINI, &path)) || !path) return;
  const std::string ini = zep::FromUtf16(path);
  CoTaskMemFree(path);
  std::vector<ControllerDef> defs;
  if (!ini.empty()) ReadControllerDefinitions(ini, &defs);
  for (const ControllerDef& d : defs) {
    const int at = m_list.AddString(d.name.c_str());
    if (at < 0) break;
    // Type, number and LSB share one item value: type 1, number 7 and LSB 2 give 0x10702.
    // OnChooseController takes them apart by the same shifts.
    m_list.SetItemData(at, static_cast<DWORD_PTR>(d.type) << 16 | static_cast<DWORD_PTR>(d.number) << 8 | d.lsb);
  }
}

void CControllerView::OnChooseController() {
  const int sel = m_list.GetCurSel();
  if (!Link() || sel < 0) return;
  const DWORD item = static_cast<DWORD>(m_list.GetItemData(sel));
  const DWORD type = item >> 16;
  // The data bytes start at 0 with each choice; the previous event's values are not carried over.
  tagMPEVENT e{};
  e.bytes[0] = static_cast<BYTE>(item >> 8);
  if (type == ControllerDef::kControl) {
    e.kind = MPEVENT_CONTROL;
    // A plain controller has a single data byte, so the LSB field is of no use.
    m_lsb.EnableWindow(FALSE);
  } else if (type == ControllerDef::kRpn || type == ControllerDef::kNrpn) {
    e.kind = type == ControllerDef::kRpn ? MPEVENT_RPN : MPEVENT_NRPN;
    e.bytes[1] = static_cast<BYTE>(item);
    m_lsb.EnableWindow(TRUE);
  } else {
    return;
  }
  Store(e);
}

void CControllerView::OnValue(bool msb) {
  if (!m_ready) return;
  CString text;
  (msb ? m_msb : m_lsb).GetWindowText(text);
  // A data byte: a typed number is held within 0..127, never cut to its low bits.
  const BYTE value = static_cast<BYTE>(std::clamp(std::atol(static_cast<LPCTSTR>(text)), 0L, 127L));
  tagMPEVENT e{};
  if (!ReadStored(&e)) return;
  bool changed = true;
  // The value's place depends on the kind: byte 1 for a control event, bytes 2 and 3 for RPN and
  // NRPN, whose byte 1 is the parameter's LSB. Other combinations store nothing.
  if (e.kind == MPEVENT_CONTROL && msb) e.bytes[1] = value;
  else if ((e.kind == MPEVENT_RPN || e.kind == MPEVENT_NRPN) && msb) e.bytes[2] = value;
  else if ((e.kind == MPEVENT_RPN || e.kind == MPEVENT_NRPN) && !msb) e.bytes[3] = value;
  else changed = false;
  if (changed) Store(e);
  ClearEvent(&e);
}

}  // namespace entrybank
