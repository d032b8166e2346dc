/*
 * Moves the style playback settings between the editor and the page's controls. Fill reads the
 * editor and the song's tracks into the lists, boxes and texts; OnCommand and OnNotify mark the
 * page as modified; OnApply writes the controls back and calls Fill again. List entries carry port
 * ids or track numbers as item data, with 0 for none, so both directions work on the data and not
 * on the text. m_filling is set while the code itself writes a control, so that those writes do
 * not count as user changes.
 */
#include "plugins/arrange/ui/PlaybackPage.h"

#include <cstdlib>

#include "platform/afx/ui/ComboBox.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/Editor.h"
#include "plugins/arrange/doc/SongGuards.h"
#include "plugins/arrange/ui/UiText.h"

namespace {

constexpr UINT IDS_NO_TRACK = 59416, IDS_PORT_NONE = 59415, IDS_TRANSPOSE_OFF = 2923;
constexpr int kLimit = 36;

bool IsZeroText(const CString& t) { return t == "0" || t == "00" || t == "000"; }
bool IsOffText(const CString& t) { return t.CompareNoCase("Off") == 0; }
// A signed whole number and nothing else.
bool ParseNumber(const CString& t, int* value) {
  const char* s = t;
  if (!*s) return false;
  char* end = nullptr;
  // The value stays a long until it is clamped to 1000 either way, so that it fits an int and
  // still lies outside kLimit: "99999" becomes 1000, which OnApply then cuts to 36.
  const long v = std::strtol(s, &end, 10);
  if (*end) return false;
  *value = static_cast<int>(v < -1000 ? -1000 : v > 1000 ? 1000 : v);
  return true;
}

}  // namespace

BOOL CStyleTrkPropPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  Fill();
  return TRUE;
}

void CStyleTrkPropPage::Fill() {
  CEditor* ed = m_doc ? m_doc->GetEditor() : nullptr;
  CDocReadGuard read(m_doc);
  if (!ed || !read.IsOpen()) return;
  m_filling = true;
  if (auto* port = static_cast<CComboBox*>(GetDlgItem(IDC_PORT))) {
    port->ResetContent();
    port->SetItemData(port->AddString(arrange::LoadText(IDS_PORT_NONE, "NONE")), 0);
    int songPorts = 0, appPorts = 0;
    if (m_doc->GetPortCounts(&appPorts, &songPorts))
      for (int i = 0; i < songPorts; ++i) {
        CString name;
        int id = 0;
        if (!m_doc->GetPortEntry(i, &name, &id, FALSE)) continue;
        port->SetItemData(port->AddString(id ? name : arrange::LoadText(IDS_PORT_NONE, "NONE")), static_cast<DWORD_PTR>(id));
      }
    // A port id that matches no entry leaves the first entry selected.
    port->SetCurSel(0);
    for (int i = 0; i < port->GetCount(); ++i)
      if (static_cast<int>(port->GetItemData(i)) == *ed->GetPortRef()) port->SetCurSel(i);
  }
  // Each part's list offers the song tracks on the part's MIDI channel.
  for (int row = 0; row < kLists; ++row) {
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_TRACK_FIRST + static_cast<UINT>(row)));
    if (list) list->ResetContent();
  }
  _MPTRACKINFO t{};
  POSITION track = nullptr, next = nullptr;
  if (m_doc->GetFirstTrack(&track, &t, &next, 2)) {
    while (track) {
      FreeTrackRecord(&t);
      for (int row = 0; row < kLists; ++row) {
        const int part = PartOfRow(row);
        auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_TRACK_FIRST + static_cast<UINT>(row)));
        if (!list || static_cast<int>(t.channel) != part || t.index == 0) continue;
        CString number;
        number.Format("%d", static_cast<int>(t.index));
        const int item = list->AddString(number);
        list->SetItemData(item, t.index);
        if (ed->GetPartTrk(part) == track) list->SetCurSel(item);
      }
      if (!next || !m_doc->GetNextTrack(&track, &t, &next, 2)) break;
    }
  }
  for (int row = 0; row < kLists; ++row) {
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_TRACK_FIRST + static_cast<UINT>(row)));
    if (!list) continue;
    const int none = list->AddString(arrange::LoadText(IDS_NO_TRACK, "----"));
    list->SetItemData(none, 0);
    // The entry with data 0 is also selected when the part has a track that the loop above did not
    // list, for instance one on another channel.
    if (!ed->GetPartTrk(PartOfRow(row)) || list->GetCurSel() < 0) list->SetCurSel(none);
  }
  read.Close();
  // The setup part has a track list but no mute, solo or transposition, so this loop stops at
  // kRows.
  for (int row = 0; row < kRows; ++row) {
    const int part = PartOfRow(row);
    CheckDlgButton(IDC_MUTE_FIRST + static_cast<UINT>(row), ed->IsPartMute(part) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SOLO_FIRST + static_cast<UINT>(row), ed->IsPartSolo(part) ? BST_CHECKED : BST_UNCHECKED);
    CString value;
    // GetPartInfo acts as the part's transposition switch: when it is 0, a text stands in for the
    // number.
    if (ed->GetPartInfo(part)) value.Format("%d", ed->GetPartTranspose(part));
    else value = arrange::LoadText(IDS_TRANSPOSE_OFF, "Off");
    SetDlgItemText(IDC_TRANSPOSE_FIRST + static_cast<UINT>(row), value);
  }
  // The two switch ids enclose the page's other boxes: each is set on its own.
  CheckDlgButton(IDC_SETUP_ON, ed->GetSetupChannel() ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_SETUP_OFF, ed->GetSetupChannel() ? BST_UNCHECKED : BST_CHECKED);
  m_filling = false;
}

BOOL CStyleTrkPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // Setting a text raises EN_CHANGE just as typing does, so without this test Fill would mark a
  // fresh page as modified.
  if (!m_filling) {
    const bool list = code == CBN_SELCHANGE && (id == IDC_PORT || (id >= IDC_TRACK_FIRST && id < IDC_TRACK_FIRST + kLists));
    const bool box = code == BN_CLICKED && ((id >= IDC_MUTE_FIRST && id < IDC_MUTE_FIRST + kRows) ||
                                            (id >= IDC_SOLO_FIRST && id < IDC_SOLO_FIRST + kRows) ||
                                            id == IDC_SETUP_OFF || id == IDC_SETUP_ON);
    const bool typed = code == EN_CHANGE && id >= IDC_TRANSPOSE_FIRST && id < IDC_TRANSPOSE_FIRST + kRows;
    if (list || box || typed) SetModified(TRUE);
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// The values form one scale with Off at its lower end: Off, -36, -35 and so on up to 36. A step
// down from "-36" gives "Off", a step up from "Off" gives "-36", and a step past either end
// returns FALSE.
BOOL CStyleTrkPropPage::StepTranspose(const CString& text, int delta, CString* out) {
  const bool up = delta < 0;
  int n = 0;
  if (IsZeroText(text)) {
    out->Format("%d", up ? 1 : -1);
    return TRUE;
  }
  if (IsOffText(text)) {
    if (!up) {
      *out = text;
      return FALSE;
    }
    out->Format("%d", -kLimit);
    return TRUE;
  }
  // Text that is no number is replaced by "0" without a step; the FALSE means that OnNotify shows
  // the 0 but does not mark the page.
  if (!ParseNumber(text, &n)) {
    *out = "0";
    return FALSE;
  }
  if (up) {
    if (n >= kLimit) {
      out->Format("%d", kLimit);
      return FALSE;
    }
    out->Format("%d", n + 1);
    return TRUE;
  }
  if (n <= -kLimit) *out = "Off";
  else out->Format("%d", n - 1);
  return TRUE;
}

BOOL CStyleTrkPropPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
  const UINT id = static_cast<UINT>(wParam);
  if (nm && nm->hdr.code == UDN_DELTAPOS && id >= IDC_SPIN_FIRST && id < IDC_SPIN_FIRST + kRows) {
    // Spin buttons and text boxes are numbered in parallel, so spin 2525 is the third one and
    // steps box 2479.
    const UINT box = IDC_TRANSPOSE_FIRST + (id - IDC_SPIN_FIRST);
    CString text, stepped;
    GetDlgItemText(box, text);
    const BOOL changed = StepTranspose(text, nm->iDelta, &stepped);
    m_filling = true;
    SetDlgItemText(box, stepped);
    m_filling = false;
    if (CWnd* edit = GetDlgItem(box)) {
      edit->SetFocus();
      edit->SendMessage(EM_SETSEL, 0, -1);
    }
    if (changed) SetModified(TRUE);
    // A nonzero result for UDN_DELTAPOS stops the spin control from moving its own position, so
    // the text in the box is the one value that counts.
    if (result) *result = 1;
    return TRUE;
  }
  return CPropertyPage::OnNotify(wParam, lParam, result);
}

BOOL CStyleTrkPropPage::OnApply() {
  CEditor* ed = m_doc ? m_doc->GetEditor() : nullptr;
  if (!ed) return TRUE;
  if (auto* port = static_cast<CComboBox*>(GetDlgItem(IDC_PORT)); port && port->GetCurSel() >= 0) {
    const int id = static_cast<int>(port->GetItemData(port->GetCurSel()));
    if (id != *ed->GetPortRef()) ed->SetPort(id);
  }
  if (!ed->OpenEdit(" ")) return TRUE;
  for (int row = 0; row < kLists; ++row) {
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_TRACK_FIRST + static_cast<UINT>(row)));
    if (!list || !list->IsWindowEnabled() || list->GetCurSel() < 0) continue;
    const long number = static_cast<long>(list->GetItemData(list->GetCurSel()));
    // Number 0 is the entry without a track and clears the part's assignment.
    ed->SetPartTrk(PartOfRow(row), number ? ed->FindTrkByNo(number) : nullptr);
  }
  ed->SetSetupChannel(IsDlgButtonChecked(IDC_SETUP_ON) == BST_CHECKED ? 1 : 0);
  for (int row = 0; row < kRows; ++row) {
    const int part = PartOfRow(row);
    ed->SetPartMute(part, IsDlgButtonChecked(IDC_MUTE_FIRST + static_cast<UINT>(row)) == BST_CHECKED);
    ed->SetPartSolo(part, IsDlgButtonChecked(IDC_SOLO_FIRST + static_cast<UINT>(row)) == BST_CHECKED);
    const UINT box = IDC_TRANSPOSE_FIRST + static_cast<UINT>(row);
    CString text;
    GetDlgItemText(box, text);
    int n = 0;
    // The switch is written only when it changes.
    const auto switchTo = [&](int on) {
      if ((ed->GetPartInfo(part) != 0) != (on != 0)) ed->SetPartInfo(part, on);
    };
    // Off clears the switch and writes no transposition. Text that matches none of the three
    // branches, such as an empty box, changes neither.
    if (IsOffText(text)) {
      switchTo(0);
    } else if (IsZeroText(text)) {
      switchTo(1);
      ed->SetPartTranspose(part, 0);
    } else if (ParseNumber(text, &n)) {
      // A typed "50" is applied as 36, and the box is corrected to show it.
      if (n < -kLimit || n > kLimit) {
        n = n < 0 ? -kLimit : kLimit;
        CString limited;
        limited.Format("%d", n);
        m_filling = true;
        SetDlgItemText(box, limited);
        m_filling = false;
      }
      switchTo(1);
      ed->SetPartTranspose(part, n);
    }
  }
  ed->CloseEdit(FALSE);
  // Reading everything back after the edit is closed shows what the editor really holds, before
  // the page is marked unchanged.
  Fill();
  SetModified(FALSE);
  return TRUE;
}
