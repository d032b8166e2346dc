#include "plugins/staff/plugin/StaffGridBar.h"

#include <vector>

#include "framework/ui/BarControls.h"
#include "platform/afx/ui/FrameWnd.h"

BOOL CStaffGridBar::AddBox(CComboBox& box, UINT id, int width, CFont* font) {
  // The buttons again with one more, and the separators that hold boxes as they were.
  struct Item {
    UINT id, style;
    int image;
  };
  std::vector<Item> items(static_cast<size_t>(GetCount()));
  std::vector<UINT> ids;
  for (int i = 0; i < GetCount(); ++i) {
    Item& item = items[static_cast<size_t>(i)];
    GetButtonInfo(i, item.id, item.style, item.image);
    ids.push_back(item.style & TBBS_SEPARATOR ? 0 : item.id);
  }
  ids.push_back(0);
  if (!SetButtons(ids.data(), static_cast<int>(ids.size()))) return FALSE;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].style & TBBS_SEPARATOR) SetButtonInfo(static_cast<int>(i), items[i].id, items[i].style, items[i].image);
  SetButtonInfo(GetCount() - 1, id, TBBS_SEPARATOR, width + 4);
  CRect slot;
  GetItemRect(GetCount() - 1, &slot);
  if (!box.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(slot.left + 2, slot.top, slot.left + 2 + width, slot.top + 400),
                  this, id))
    return FALSE;
  if (font) box.SetFont(font);
  return TRUE;
}

BOOL CStaffGridBar::AddQuantizeCombo(UINT id) {
  const int width = ::GetSystemMetrics(SM_CXVSCROLL) + 26;
  if (!m_quantize.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, BarControlRect(*this, width, 400), this,
                         id))
    return FALSE;
  return AppendControlSeparator(*this, id, width);
}

void CStaffGridBar::SelectQuantize(int index) {
  if (index != -1 && m_quantize.GetSafeHwnd()) m_quantize.SetCurSel(index);
}

BOOL CStaffGridBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (lParam)
    if (CFrameWnd* frame = GetParentFrame()) return static_cast<BOOL>(frame->SendMessage(WM_COMMAND, wParam, lParam));
  return CGridBar::OnCommand(wParam, lParam);
}
