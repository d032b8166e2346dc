#include "framework/ui/BarControls.h"

#include <vector>

CRect BarControlRect(CToolBar& bar, int width, int height) {
  CRect last(0, 0, 0, 0);
  if (bar.GetCount() > 0) bar.GetItemRect(bar.GetCount() - 1, &last);
  return CRect(last.right, last.top, last.right + width, last.top + height);
}

BOOL AppendControlSeparator(CToolBar& bar, UINT id, int width) {
  std::vector<UINT> ids;
  for (int i = 0; i < bar.GetCount(); ++i) ids.push_back(bar.GetItemID(i));
  ids.push_back(0);
  if (!bar.SetButtons(ids.data(), static_cast<int>(ids.size()))) return FALSE;
  bar.SetButtonInfo(bar.GetCount() - 1, id, TBBS_SEPARATOR, width + 4);
  return TRUE;
}
