#include "framework/ui/BarControls.h"

#include <vector>

CRect BarControlRect(CToolBar& bar, int width, int height) {
  CRect last(0, 0, 0, 0);
  if (bar.GetCount() > 0) bar.GetItemRect(bar.GetCount() - 1, &last);
  return CRect(last.right, last.top, last.right + width, last.top + height);
}

BOOL AppendControlSeparator(CToolBar& bar, UINT id, int width) {
  // The buttons again with one more; the separators that hold controls keep their ids and
  // widths (set up again as separators, not made buttons of their controls' ids).
  struct Item {
    UINT id, style;
    int image;
  };
  std::vector<Item> items(static_cast<size_t>(bar.GetCount()));
  std::vector<UINT> ids;
  for (int i = 0; i < bar.GetCount(); ++i) {
    Item& item = items[static_cast<size_t>(i)];
    bar.GetButtonInfo(i, item.id, item.style, item.image);
    ids.push_back(item.style & TBBS_SEPARATOR ? 0 : item.id);
  }
  ids.push_back(0);
  if (!bar.SetButtons(ids.data(), static_cast<int>(ids.size()))) return FALSE;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].style & TBBS_SEPARATOR) bar.SetButtonInfo(static_cast<int>(i), items[i].id, items[i].style, items[i].image);
  bar.SetButtonInfo(bar.GetCount() - 1, id, TBBS_SEPARATOR, width + 4);
  return TRUE;
}

BOOL AppendToolbarCombo(CToolBar& bar, CComboBox& combo, UINT id) {
  const int width = ::GetSystemMetrics(SM_CXVSCROLL) + 26;
  if (!combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, BarControlRect(bar, width, 400), &bar, id))
    return FALSE;
  return AppendControlSeparator(bar, id, width);
}
