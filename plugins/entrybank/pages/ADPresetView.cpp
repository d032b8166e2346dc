/*
 * Lets the user pick an A/D preset group and then a preset, and keeps the choice in the link's
 * stored event. That event is the state the lists share: byte 0 selects the groups shown, byte 1
 * the chosen group and byte 2 the preset. Fill reads the event and OnChoose writes it, so a choice
 * must be stored before the list below it is filled. OnUpdate goes the other way and shows the
 * stored choice without writing.
 */
#include "plugins/entrybank/pages/ADPresetView.h"

namespace entrybank {

const PageKind kADPresetPage = {RUNTIME_CLASS(CADPresetView), "A/D Preset", {100, 100}};

IMPLEMENT_DYNCREATE(CADPresetView, CUIView)

BEGIN_MESSAGE_MAP(CADPresetView, CUIView)
  ON_CONTROL_RANGE(LBN_SELCHANGE, kADList1, kADList1 + 2, &CADPresetView::OnChoose)
END_MESSAGE_MAP()

void CADPresetView::OnInitialUpdate() {
  CUIView::OnInitialUpdate();
  CRect client;
  GetClientRect(&client);
  // The client width is split into three equal columns, each one pixel short to leave a gap; the
  // lists reach down to the bottom edge.
  const int w = client.Width() / 3;
  for (int i = 0; i < 3; ++i) {
    m_lists[i].SubclassDlgItem(kADList1 + i, this);
    if (CWnd* caption = GetDlgItem(static_cast<int>(kADCaption1 + i))) {
      CRect r;
      caption->GetWindowRect(&r);
      ScreenToClient(&r);
      caption->MoveWindow(i * w, r.top, w - 1, r.Height(), FALSE);
    }
    CRect r;
    m_lists[i].GetWindowRect(&r);
    ScreenToClient(&r);
    m_lists[i].MoveWindow(i * w, r.top, w - 1, client.bottom - r.top, FALSE);
  }
  for (int i = 0; i < 3; ++i) Fill(i);
  tagMPEVENT stored{};
  if (!ReadStored(&stored) || stored.kind != MPEVENT_VOICE) {
    // The event is cleared before it is overwritten, since what it held could not be reached
    // afterwards.
    ClearEvent(&stored);
    stored = tagMPEVENT{};
    stored.kind = MPEVENT_VOICE;
    if (Link()) Link()->SetStoredEvent(&stored);
  }
  SelectValue(0, stored.bytes[1], true);
  SelectValue(1, stored.bytes[2], true);
  ClearEvent(&stored);
}

void CADPresetView::Fill(int i) {
  CExtentListBox& list = m_lists[i];
  list.ResetContent();
  tagMPEVENT stored{};
  IDeviceDatabase* device = nullptr;
  // The third list gets no content from here, so it ends up empty and disabled.
  if (i < 2 && ReadStored(&stored) &&
      SUCCEEDED(Link()->QueryInterface(IID_IDeviceDatabase, reinterpret_cast<void**>(&device))) && device) {
    const ADPresetGroup* table = nullptr;
    int count = 0;
    if (SUCCEEDED(device->GetADPresetTable(&table, &count)) && table)
      for (int g = 0; g < count; ++g) {
        const ADPresetGroup& group = table[g];
        if (group.firstKey != stored.bytes[0]) continue;
        if (i == 0) {
          const int at = list.ListBoxAddStringWide(group.name ? group.name : "");
          // The item carries the value to be stored, not its row: the group's second key in the
          // first list, the preset's index within the group in the second.
          if (at >= 0) list.SetItemData(at, group.secondKey);
        } else if (group.secondKey == stored.bytes[1]) {
          for (WORD p = 0; group.presets && p < group.count; ++p) {
            const int at = list.ListBoxAddStringWide(group.presets[p].name ? group.presets[p].name : "");
            if (at >= 0) list.SetItemData(at, p);
          }
        }
      }
    device->Release();
  }
  ClearEvent(&stored);
  list.EnableWindow(list.GetCount() > 0);
}

void CADPresetView::SelectValue(int i, int value, bool firstOtherwise) {
  CExtentListBox& list = m_lists[i];
  for (int k = 0; k < list.GetCount(); ++k)
    if (static_cast<int>(list.GetItemData(k)) == value) {
      list.SetCurSel(k);
      return;
    }
  if (firstOtherwise && list.GetCount() > 0 && list.GetCurSel() < 0) list.SetCurSel(0);
}

int CADPresetView::SelectedValue(int i) const {
  const int sel = m_lists[i].GetCurSel();
  return sel < 0 ? -1 : static_cast<int>(m_lists[i].GetItemData(sel));
}

void CADPresetView::OnChoose(UINT id) {
  const int i = static_cast<int>(id - kADList1);
  // The message map also covers the third list, whose selection changes nothing.
  if (i < 0 || i > 1 || !Link()) return;
  // The choice into the stored event (an empty one when it holds another kind).
  auto write = [&](int list) {
    tagMPEVENT e{};
    const bool kept = ReadStored(&e) && e.kind == MPEVENT_VOICE;
    if (!kept) {
      ClearEvent(&e);
      e = tagMPEVENT{};
      e.kind = MPEVENT_VOICE;
    }
    // A kept event changes just the byte of the given list, while a fresh one also takes the
    // choices above it. For list 1 that means byte 2 alone, or bytes 1 and 2. A list without a
    // selection leaves its byte as it was.
    for (int k = kept ? list : 0; k <= list; ++k)
      if (SelectedValue(k) >= 0) e.bytes[1 + k] = static_cast<BYTE>(SelectedValue(k));
    Store(e);
    ClearEvent(&e);
  };
  write(i);
  tagMPEVENT e{};
  if (ReadStored(&e))
    for (int k = 0; k < i; ++k)
      if (m_lists[k].GetCount() > 0 && m_lists[k].GetCurSel() < 0) SelectValue(k, e.bytes[1 + k], false);
  ClearEvent(&e);
  // A new group brings other presets: the second list is refilled from the event just written, its
  // first preset is selected if there is one, and that choice is stored too.
  for (int k = i + 1; k < 2; ++k) {
    Fill(k);
    if (m_lists[k].GetCount() > 0 && m_lists[k].GetCurSel() < 0) m_lists[k].SetCurSel(0);
    write(k);
  }
  Fill(2);
}

void CADPresetView::OnUpdate(CView*, LPARAM hint, CObject*) {
  // The lists have no window until OnInitialUpdate has attached them, so an earlier notice is
  // passed over.
  if (hint != DBHINT_ADPRESET || !m_lists[0].GetSafeHwnd()) return;
  tagMPEVENT e{};
  if (ReadStored(&e) && e.kind == MPEVENT_VOICE) {
    for (int i = 0; i < 3; ++i) Fill(i);
    SelectValue(0, e.bytes[1], false);
    SelectValue(1, e.bytes[2], false);
  }
  ClearEvent(&e);
}

}  // namespace entrybank
