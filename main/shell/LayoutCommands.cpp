// The application's layout entries: entry n applies the system store's layout n to the active
// song's windows, then the main window lists the song's plug-in windows again.
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/trackwin/WindowLayout.h"

void CBrevanoApp::OnApplyWindowLayout(UINT id) {
  CSystemStore* store = GetSystemStore();
  if (!store) return;
  CWindowLayoutList::FromStore(store->m_layouts).Apply(static_cast<int>(id) - 32840, ProgramLayoutTarget());
  if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) frame->RebuildWindowMenu();
}
