// The main frame's Window menu beyond the plug-in windows: the stored layouts of Window > Layout.
#include <algorithm>

#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/shell/SystemStore.h"
#include "main/trackwin/WindowLayout.h"

namespace {
constexpr int kWindowMenu = 6, kLayoutItem = 5;
}  // namespace

void CMainFrame::RebuildLayoutMenu() {
  CMenu* bar = GetMenu();
  CMenu* window = bar ? bar->GetSubMenu(kWindowMenu) : nullptr;
  CMenu* layouts = window ? window->GetSubMenu(kLayoutItem) : nullptr;
  if (!layouts) return;
  for (int i = layouts->GetMenuItemCount() - 1; i >= 0; --i) {
    const UINT id = layouts->GetMenuItemID(i);
    if (id < ID_LAYOUT_FIRST || id > ID_LAYOUT_LAST) continue;
    layouts->DeleteMenu(i, MF_BYPOSITION);
    if (id == ID_LAYOUT_FIRST && i > 0 && layouts->GetMenuItemID(i - 1) == 0) layouts->DeleteMenu(i - 1, MF_BYPOSITION);
  }
  CBrevanoApp* app = GetBrevanoApp();
  CSystemStore* store = app ? app->GetSystemStore() : nullptr;
  if (!store) return;
  const CWindowLayoutList list = CWindowLayoutList::FromStore(store->m_layouts);
  const int shown = std::min(list.GetCount(), static_cast<int>(ID_LAYOUT_LAST - ID_LAYOUT_FIRST + 1));
  if (shown == 0) return;
  layouts->AppendMenu(MF_SEPARATOR);
  for (int n = 0; n < shown; ++n)
    layouts->AppendMenu(MF_STRING, ID_LAYOUT_FIRST + static_cast<UINT>(n), list.GetAt(n)->m_name.c_str());
}
