// The main frame's Window menu beyond the plug-in windows (the stored layouts of Window > Layout),
// and what its plug-in frames ask of it: floating bars, the window list, icons, other frames.
#include <algorithm>

#include "main/shell/BrevanoApp.h"
#include "main/host/PluginTable.h"
#include "main/shell/MainFrame.h"
#include "main/appstate/SystemStore.h"
#include "main/shell/TransportBarHost.h"
#include "main/trackwin/WindowLayout.h"
#include "main/dialogs/windows/WindowLayoutDlg.h"
#include "main/host/PluginManager.h"
#include "main/song/BrevanoDoc.h"
#include "platform/com/Com.h"

namespace {
// Zero-based positions in the menu bar and in the Window menu. They must follow the menu's layout:
// where no submenu stands there, RebuildLayoutMenu returns without doing anything.
constexpr int kWindowMenu = 6, kLayoutItem = 5;
}  // namespace

// Takes out the layout items of the last call before adding the current ones, so it can run any
// number of times. Without a store the old items are still removed.
void CMainFrame::RebuildLayoutMenu() {
  CMenu* bar = GetMenu();
  CMenu* window = bar ? bar->GetSubMenu(kWindowMenu) : nullptr;
  CMenu* layouts = window ? window->GetSubMenu(kLayoutItem) : nullptr;
  if (!layouts) return;
  // Runs backwards so that a deletion does not shift the items still to be visited.
  for (int i = layouts->GetMenuItemCount() - 1; i >= 0; --i) {
    const UINT id = layouts->GetMenuItemID(i);
    if (id < ID_LAYOUT_FIRST || id > ID_LAYOUT_LAST) continue;
    layouts->DeleteMenu(i, MF_BYPOSITION);
    // The separator, known by its id 0, was added just ahead of the first layout item and goes
    // with it. Otherwise each rebuild would leave one more behind.
    if (id == ID_LAYOUT_FIRST && i > 0 && layouts->GetMenuItemID(i - 1) == 0) layouts->DeleteMenu(i - 1, MF_BYPOSITION);
  }
  CBrevanoApp* app = GetBrevanoApp();
  CSystemStore* store = app ? app->GetSystemStore() : nullptr;
  if (!store) return;
  const CWindowLayoutList list = CWindowLayoutList::FromStore(store->m_layouts);
  // Layouts beyond the reserved id range get no menu item but stay in the store.
  const int shown = std::min(list.GetCount(), static_cast<int>(ID_LAYOUT_LAST - ID_LAYOUT_FIRST + 1));
  if (shown == 0) return;
  layouts->AppendMenu(MF_SEPARATOR);
  for (int n = 0; n < shown; ++n)
    layouts->AppendMenu(MF_STRING, ID_LAYOUT_FIRST + static_cast<UINT>(n), list.GetAt(n)->m_name.c_str());
}

// Stored layouts become plain records, the dialog edits those in place, and OK turns them back
// into a whole new list. Cancel returns before the store is touched.
void CMainFrame::OnWindowLayoutSet() {
  CBrevanoApp* app = GetBrevanoApp();
  CSystemStore* store = app ? app->GetSystemStore() : nullptr;
  if (!store) return;
  // The song's open plug-in windows, in the order of its plug-in entries.
  std::vector<LayoutWindow> windows;
  CBrevanoDoc* song = GetSong();
  if (CPluginManager* manager = song ? song->GetMasterPluginManager() : nullptr)
    for (POSITION p = manager->Instances().GetHeadPosition(); p;) {
      const CPluginTable* entry = manager->Instances().GetNext(p);
      LayoutWindow w;
      // Entries with no open window, or whose class id cannot be parsed, are not offered to the
      // dialog.
      if (!entry->m_info.window || !zep::GuidFromString(static_cast<LPCTSTR>(entry->m_info.clsid), &w.clsid)) continue;
      w.frame = entry->m_info.window;
      windows.push_back(w);
    }
  const CWindowLayoutList stored = CWindowLayoutList::FromStore(store->m_layouts);
  std::vector<LayoutRecord> records;
  for (int i = 0; i < stored.GetCount(); ++i) {
    const CWindowLayout* l = stored.GetAt(i);
    LayoutRecord r{l->m_name, l->m_main, {}};
    for (const WindowLayoutEntry& w : l->m_windows) r.windows.push_back({w.clsid, w.placement});
    records.push_back(std::move(r));
  }
  CWnd* main = AfxGetMainWnd();
  CWindowLayoutDlg dialog(&records, std::move(windows), main ? main->m_hWnd : nullptr, this);
  if (RunWindowLayoutDlg(dialog) != IDOK) return;
  CWindowLayoutList layouts;
  for (const LayoutRecord& r : records) {
    CWindowLayout l;
    l.m_name = r.name;
    l.m_main = r.main;
    for (const LayoutRecord::Window& w : r.windows) l.m_windows.push_back({w.clsid, w.placement});
    layouts.Add(l);
  }
  // Must precede the menu rebuild below, which reads the layouts from the store.
  store->m_layouts = layouts.ToStore();
  // The index refers to the edited records, so it is applied to the list just built from them, not
  // to the earlier one. A negative index applies nothing.
  if (dialog.m_applyIndex >= 0) {
    layouts.Apply(dialog.m_applyIndex, ProgramLayoutTarget());
    RebuildWindowMenu();
  }
  // Each song frame has its own menu bar, while the layouts are shared.
  for (const SongEntry& each : app->Songs())
    if (each.frame && each.frame->m_hWnd) each.frame->RebuildLayoutMenu();
  store->SaveLayouts();
}

BOOL CMainFrame::IsModalDialogUp() {
  CBrevanoApp* app = GetBrevanoApp();
  return app && app->IsModalDialogActive();
}

// Works on the bar's floating frame, not on the bar, so the bar's own visible state still tells
// whether the user closed it. Showing does not activate the frame.
void CMainFrame::ShowFloatingBars(BOOL show) {
  for (const auto& [bar, shown] : m_shownBars) {
    if (!bar || !bar->m_hWnd || !bar->IsFloating()) continue;
    // A bar the user closed in its floating frame stays closed.
    if (show && !bar->IsVisible()) continue;
    // The comparison keeps the main frame itself from being hidden should it be the bar's parent.
    if (CFrameWnd* floating = bar->GetParentFrame(); floating && floating != this)
      floating->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
  }
}

// Docked bars are not told; a null handle reaches the floating ones as a null window.
void CMainFrame::TellBarsActiveFrame(HWND active) {
  for (auto& [kind, bar] : m_transportBars)
    if (bar && bar->m_hWnd && bar->IsFloating()) bar->SetActiveFrame(active ? CWnd::FromHandle(active) : nullptr);
}

// The first match in the application's song order, or null when the other frames are all minimized
// or absent.
HWND CMainFrame::OtherRestoredSongFrame() {
  CBrevanoApp* app = GetBrevanoApp();
  for (int i = 0; app && i < app->GetSongCount(); ++i)
    if (CMainFrame* frame = app->GetSongFrame(i); frame && frame != this && frame->m_hWnd && !frame->IsIconic())
      return frame->m_hWnd;
  return nullptr;
}

HICON CMainFrame::LoadFrameIcon(CPluginTable* instance) {
  return instance ? LoadPluginIcon(instance->GetClsid(), true) : nullptr;
}

void CMainFrame::OnPluginFrameListChange(HWND frame, HICON icon, ListChange change) {
  CBrevanoApp* app = GetBrevanoApp();
  if (!app) return;
  switch (change) {
    case ListChange::Add:
      // Listed under the application's main window, or under this frame while there is none. The
      // icon matters only for this change.
      app->AddWindowListEntry(1, frame, app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : m_hWnd, icon);
      break;
    case ListChange::Redraw:
      app->RedrawWindowList();
      break;
    case ListChange::Remove:
      app->RemoveWindowListEntry(frame);
      break;
    case ListChange::Show:
      app->ShowWindowList(SW_SHOW);
      break;
  }
}

void CMainFrame::OnUpdateFrameTitle(BOOL addToTitle) {
  // The base class goes first so that the caption is already set when the window list is told.
  CFrameWnd::OnUpdateFrameTitle(addToTitle);
  if (CBrevanoApp* app = GetBrevanoApp()) app->UpdateWindowListTitle(m_hWnd);
}
