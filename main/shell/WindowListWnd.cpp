#include "main/shell/WindowListWnd.h"

#include <utility>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Frame.h"

BEGIN_MESSAGE_MAP(CWindowListWnd, CDialog)
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_NOTIFY(TVN_SELCHANGED, IDC_WINDOW_TREE, &CWindowListWnd::OnSelChanged)
END_MESSAGE_MAP()

CWindowListWnd::CWindowListWnd(std::function<void()> closedByItself) : m_closedByItself(std::move(closedByItself)) {}

BOOL CWindowListWnd::CreateList() { return Create(IDD_FLOATING_WINDOW_LIST, nullptr); }

BOOL CWindowListWnd::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tree.SubclassDlgItem(IDC_WINDOW_TREE, this);
  if (m_icons.Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4)) m_tree.SetImageList(&m_icons, TVSIL_NORMAL);
  CRect client;
  GetClientRect(&client);
  OnSize(0, client.Width(), client.Height());
  return TRUE;
}

void CWindowListWnd::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (m_tree.m_hWnd) m_tree.MoveWindow(0, 0, cx, cy);
}

HTREEITEM CWindowListWnd::FindUnder(HTREEITEM item, HWND frame) const {
  for (; item; item = m_tree.GetNextSiblingItem(item)) {
    if (reinterpret_cast<HWND>(m_tree.GetItemData(item)) == frame) return item;
    if (HTREEITEM inner = FindUnder(m_tree.GetChildItem(item), frame)) return inner;
  }
  return nullptr;
}

HTREEITEM CWindowListWnd::FindEntry(HWND frame) const {
  return m_tree.m_hWnd && frame ? FindUnder(m_tree.GetRootItem(), frame) : nullptr;
}

void CWindowListWnd::AddEntry(int kind, HWND frame, HWND mainFrame, HICON icon) {
  if (!m_tree.m_hWnd || !frame || FindEntry(frame)) return;
  HTREEITEM parent = TVI_ROOT;
  if (kind == 1)
    if (HTREEITEM owner = FindEntry(mainFrame)) parent = owner;
  char title[256] = "";
  ::GetWindowText(frame, title, sizeof title);
  const int image = icon && m_icons.GetSafeHandle() ? m_icons.Add(icon) : -1;
  m_filling = true;
  HTREEITEM item = m_tree.InsertItem(title, image, image, parent);
  if (item) m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(frame));
  if (parent != TVI_ROOT) m_tree.Expand(parent, TVE_EXPAND);
  m_filling = false;
}

void CWindowListWnd::RemoveEntry(HWND frame) {
  m_filling = true;
  if (HTREEITEM item = FindEntry(frame)) m_tree.DeleteItem(item);
  m_filling = false;
}

void CWindowListWnd::UpdateTitle(HWND frame) {
  HTREEITEM item = FindEntry(frame);
  if (!item) return;
  char title[256] = "";
  ::GetWindowText(frame, title, sizeof title);
  m_tree.SetItemText(item, title);
}

void CWindowListWnd::OnSelChanged(NMHDR*, LRESULT* result) {
  *result = 0;
  if (m_filling) return;
  HTREEITEM item = m_tree.GetSelectedItem();
  HWND frame = item ? reinterpret_cast<HWND>(m_tree.GetItemData(item)) : nullptr;
  auto* wnd = frame && ::IsWindow(frame) ? dynamic_cast<CFrameWnd*>(CWnd::FromHandle(frame)) : nullptr;
  if (!wnd) return;
  if (!wnd->IsWindowVisible() || wnd->IsIconic()) wnd->ShowWindow(SW_RESTORE);
  wnd->ActivateFrame();
  wnd->SetForegroundWindow();
}

void CWindowListWnd::OnDestroy() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (CWinApp* app = AfxGetApp(); app && GetWindowPlacement(&placement))
    app->WriteProfileBinary(kWindowListSection, kWindowListPlacementKey, reinterpret_cast<LPBYTE>(&placement), sizeof placement);
  CDialog::OnDestroy();
}

void CWindowListWnd::Close() {
  m_closedByItself = nullptr;
  DestroyWindow();
}

void CWindowListWnd::OnCancel() { DestroyWindow(); }

void CWindowListWnd::PostNcDestroy() {
  std::function<void()> tell = std::move(m_closedByItself);
  delete this;
  if (tell) tell();
}
