/*
 * Keeps a tree of window handles in step with the frames the application reports, and turns
 * clicks, keys and menu choices in that tree into window activation. Each entry stores its frame's
 * HWND as item data, and FindEntry searches the tree for that handle, so adding, removing and
 * renaming all start from the handle. User choices are not carried out inside the tree's
 * notification: OnChosen posts WM_WINDOW_LIST_ACTIVATE and OnActivateRequest does the work
 * afterwards. m_userWorking bridges that gap, keeping OnTimer from moving the selection back to
 * the active window before the request is read. The object deletes itself in PostNcDestroy, so it
 * must live on the heap and must not be touched after its window is destroyed.
 */
#include "main/shell/WindowListWnd.h"

#include <utility>

#include "main/shell/PluginFrameWnd.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/Resource.h"

namespace {
constexpr COLORREF kListBack = RGB(185, 185, 196), kSelectedText = RGB(255, 255, 255), kSelectedBack = RGB(45, 185, 160);
constexpr SHORT kItemHeight = 20;
constexpr UINT kTimerMs = 500;
constexpr UINT kSongIcon = 128, kWindowIcon = 178, kPinIcon = 180;
// The pin over a pinned frame's entry, from the row's left edge.
constexpr int kPinLeft = 23, kPinTop = 1;

HICON ResourceIcon(UINT id) { return ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(id)); }

// A null or dead handle counts as not minimised. OnTimer therefore keeps the list visible for such
// an entry, and PreTranslateMessage has to test IsWindow separately.
bool Minimised(HWND window) {
  CWnd* wnd = window && ::IsWindow(window) ? CWnd::FromHandle(window) : nullptr;
  return wnd && wnd->IsIconic();
}

bool IsPinnedFrame(HWND window) {
  const CPluginFrame* frame = CPluginFrame::FromWindow(window);
  return frame && frame->IsPinned();
}
}  // namespace

BEGIN_MESSAGE_MAP(CWindowListWnd, CDialog)
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_NOTIFY(NM_CLICK, IDC_WINDOW_TREE, &CWindowListWnd::OnChosen)
  ON_NOTIFY(NM_DBLCLK, IDC_WINDOW_TREE, &CWindowListWnd::OnChosen)
  ON_NOTIFY(TVN_KEYDOWN, IDC_WINDOW_TREE, &CWindowListWnd::OnChosen)
  ON_NOTIFY(NM_RCLICK, IDC_WINDOW_TREE, &CWindowListWnd::OnRightClick)
  ON_NOTIFY(NM_CUSTOMDRAW, IDC_WINDOW_TREE, &CWindowListWnd::OnCustomDraw)
  ON_MESSAGE(WM_WINDOW_LIST_ACTIVATE, &CWindowListWnd::OnActivateRequest)
END_MESSAGE_MAP()

CWindowListWnd::CWindowListWnd(std::function<void()> closedByItself) : m_closedByItself(std::move(closedByItself)) {}

BOOL CWindowListWnd::CreateList() { return Create(IDD_FLOATING_WINDOW_LIST, nullptr); }

BOOL CWindowListWnd::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tree.SubclassDlgItem(IDC_WINDOW_TREE, this);
  // The pin has to be the first image added, because OnCustomDraw draws it by the fixed index 0.
  // Song and window icons follow it from AddEntry.
  if (m_icons.Create(16, 16, ILC_COLOR8 | ILC_MASK, 32, 16)) {
    if (HICON pin = ResourceIcon(kPinIcon)) m_icons.Add(pin);
    m_tree.SetImageList(&m_icons, TVSIL_NORMAL);
  }
  m_tree.SetItemHeight(kItemHeight);
  m_tree.SetBkColor(kListBack);
  // The tree gets the dialog's own font in semi-bold. m_font is a member because the control keeps
  // using the font handle after this method returns.
  LOGFONT face{};
  if (CFont* font = GetFont(); font && font->GetLogFont(&face)) {
    face.lfWeight = FW_SEMIBOLD;
    if (m_font.CreateFontIndirect(&face)) m_tree.SetFont(&m_font);
  }
  SetTimer(kWindowListTimer, kTimerMs, nullptr);
  CRect client;
  GetClientRect(&client);
  // Sizes that arrived before the tree was subclassed were ignored by OnSize, so the tree is
  // fitted to the client area once by hand here.
  OnSize(0, client.Width(), client.Height());
  return TRUE;
}

void CWindowListWnd::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (m_tree.m_hWnd) m_tree.MoveWindow(0, 0, cx, cy);
}

// Searches depth first: an item, then everything below it, then its next sibling. A null first
// item ends the recursion, so an empty tree or a childless entry simply yields null.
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

// Adding a frame that is already listed does nothing, so a handle has at most one entry and
// FindEntry is unambiguous. The title is read once here; later changes need UpdateTitle.
void CWindowListWnd::AddEntry(int kind, HWND frame, HWND mainFrame, HICON icon) {
  if (!m_tree.m_hWnd || !frame || FindEntry(frame)) return;
  HTREEITEM parent = TVI_ROOT;
  // A plug-in frame has to be added after its song's main frame to be nested under it. If the
  // owner is not found, the parent stays TVI_ROOT and the entry is not moved later.
  if (kind == 1)
    if (HTREEITEM owner = FindEntry(mainFrame)) parent = owner;
  char title[256] = "";
  ::GetWindowText(frame, title, sizeof title);
  int image = -1;
  if (m_icons.GetSafeHandle()) {
    if (kind == 0) {
      // The song icon is added to the image list once and its index kept in m_songImage, so
      // further songs reuse it. Other frames add an image of their own, the general window icon
      // when none was given.
      if (m_songImage < 0)
        if (HICON song = ResourceIcon(kSongIcon)) m_songImage = m_icons.Add(song);
      image = m_songImage;
    } else {
      HICON shown = icon ? icon : ResourceIcon(kWindowIcon);
      image = shown ? m_icons.Add(shown) : -1;
    }
  }
  HTREEITEM item = m_tree.InsertItem(title, image, image, parent);
  // The handle must be stored on the item, since FindEntry, the timer, activation and the pin
  // drawing all read it back from there.
  if (item) m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(frame));
  if (parent != TVI_ROOT) m_tree.Expand(parent, TVE_EXPAND);
}

void CWindowListWnd::RemoveEntry(HWND frame) {
  if (HTREEITEM item = FindEntry(frame)) m_tree.DeleteItem(item);
}

void CWindowListWnd::UpdateTitle(HWND frame) {
  HTREEITEM item = FindEntry(frame);
  if (!item) return;
  char title[256] = "";
  ::GetWindowText(frame, title, sizeof title);
  m_tree.SetItemText(item, title);
}

void CWindowListWnd::OnTimer(UINT_PTR id) {
  if (id != kWindowListTimer) return CDialog::OnTimer(id);
  // GetActiveWindow yields null when the active window belongs to another thread, and FindEntry
  // then finds nothing, so the selection stays as it is. Selecting an entry here activates no
  // window, because the message map reacts to clicks and keys, not to selection changes.
  if (!m_userWorking)
    if (HTREEITEM active = FindEntry(::GetActiveWindow()); active && active != m_tree.GetSelectedItem())
      m_tree.SelectItem(active);
  // Out of sight while every window it lists is minimised; the application shows it again.
  bool listed = false, allMinimised = true;
  // listed separates an empty tree from one whose windows are all minimised. Without it
  // allMinimised would stay true for an empty tree and the list would hide itself.
  const auto look = [&](HTREEITEM item) {
    listed = true;
    if (!Minimised(reinterpret_cast<HWND>(m_tree.GetItemData(item)))) allMinimised = false;
  };
  for (HTREEITEM top = m_tree.GetRootItem(); top; top = m_tree.GetNextSiblingItem(top)) {
    look(top);
    for (HTREEITEM child = m_tree.GetChildItem(top); child; child = m_tree.GetNextSiblingItem(child)) look(child);
  }
  if (listed && allMinimised && IsWindowVisible()) ShowWindow(SW_HIDE);
}

// Serves clicks, double clicks and keys alike. The tree sends these notifications before it has
// changed its selection, so the request is posted: by the time it is read, GetSelectedItem gives
// the new entry.
void CWindowListWnd::OnChosen(NMHDR*, LRESULT* result) {
  *result = 0;
  m_userWorking = true;
  PostMessage(WM_WINDOW_LIST_ACTIVATE, 0, 0);
}

// The handle may have died since it was stored, so it is tested first. Windows that are not a
// CFrameWnd are left alone, and a maximised visible frame is not passed to SW_RESTORE, which would
// shrink it.
void CWindowListWnd::BringUp(HWND window) {
  auto* wnd = window && ::IsWindow(window) ? dynamic_cast<CFrameWnd*>(CWnd::FromHandle(window)) : nullptr;
  if (!wnd) return;
  if (!wnd->IsWindowVisible() || wnd->IsIconic()) wnd->ShowWindow(SW_RESTORE);
  wnd->ActivateFrame();
  wnd->SetForegroundWindow();
}

LRESULT CWindowListWnd::OnActivateRequest(WPARAM which, LPARAM) {
  // The choice is being carried out from here on, so the timer may follow the active window again.
  m_userWorking = false;
  // Second step of a change of song. m_next is cleared before the window is brought up, so the
  // remembered handle is used once.
  if (which == 1) {
    const HWND next = m_next;
    m_next = nullptr;
    BringUp(next);
    return 0;
  }
  HTREEITEM item = m_tree.GetSelectedItem();
  const HWND window = item ? reinterpret_cast<HWND>(m_tree.GetItemData(item)) : nullptr;
  if (!window || window == ::GetActiveWindow()) return 0;
  // A top-level entry has no parent, so song stays null and the window is brought up directly. For
  // a plug-in frame the parent item holds its song's main frame.
  HTREEITEM songItem = m_tree.GetParentItem(item);
  const HWND song = songItem ? reinterpret_cast<HWND>(m_tree.GetItemData(songItem)) : nullptr;
  CWnd* current = AfxGetMainWnd();
  if (song && ::IsWindow(song) && (!current || current->m_hWnd != song)) {
    // Another song's window: its main frame comes up first, the window after it.
    if (Minimised(song))
      ::ShowWindow(song, SW_RESTORE);
    else
      ::SetWindowPos(song, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    if (CWnd* songWnd = CWnd::FromHandle(song)) songWnd->SetActiveWindow();
    m_next = window;
    // Posting lets this handler return before the window itself is raised. With song A current and
    // a plug-in frame of song B chosen, B's main frame is raised now, and the plug-in frame
    // follows when the message with wParam 1 arrives.
    PostMessage(WM_WINDOW_LIST_ACTIVATE, 1, 0);
    return 0;
  }
  BringUp(window);
  return 0;
}

void CWindowListWnd::BuildWindowMenu(HWND window, CMenu* menu) const {
  CWnd* wnd = window && ::IsWindow(window) ? CWnd::FromHandle(window) : nullptr;
  // FALSE asks for the window's present system menu without resetting it, so an added item such as
  // ID_PIN_FRAME is still in it.
  CMenu* system = wnd ? wnd->GetSystemMenu(FALSE) : nullptr;
  if (!system || !menu) return;
  const bool iconic = wnd->IsIconic(), zoomed = wnd->IsZoomed();
  for (int i = 0; i < system->GetMenuItemCount(); ++i) {
    const UINT id = system->GetMenuItemID(i);
    // Separators have the id 0 and are copied as they come, which keeps the grouping of the system
    // menu.
    if (id == 0) {
      menu->AppendMenu(MF_SEPARATOR);
      continue;
    }
    UINT flags = MF_STRING;
    switch (id) {
      case ID_PIN_FRAME:
        if (IsPinnedFrame(window)) flags |= MF_CHECKED;
        break;
      // The graying follows the frame's state at this moment. For a maximised frame Restore and
      // Minimize are open and Maximize is gray; for a minimised one Restore is open and Minimize
      // is gray.
      case SC_RESTORE:
        if (!iconic && !zoomed) flags |= MF_GRAYED;
        break;
      case SC_MINIMIZE:
        if (iconic) flags |= MF_GRAYED;
        break;
      case SC_MAXIMIZE:
        if (zoomed || !(wnd->GetStyle() & WS_MAXIMIZEBOX)) flags |= MF_GRAYED;
        break;
      case SC_CLOSE:
        break;
      default:
        // This continue belongs to the for loop: commands not named above, such as moving and
        // sizing, are left out of the popup.
        continue;
    }
    CString text;
    system->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    menu->AppendMenu(flags, id, text);
  }
}

void CWindowListWnd::RunWindowCommand(HTREEITEM item, UINT command) {
  const HWND window = item ? reinterpret_cast<HWND>(m_tree.GetItemData(item)) : nullptr;
  // Close is posted, so the frame is not destroyed while this method is still running. Other
  // commands are sent, and so have been handled before the activation below is posted.
  if (command == SC_CLOSE) {
    if (window) ::PostMessage(window, WM_CLOSE, 0, 0);
  } else if (command && window) {
    ::SendMessage(window, WM_SYSCOMMAND, command, 0);
  }
  // No activation follows these two, as BringUp would restore the frame that was just minimised.
  if (command == SC_CLOSE || command == SC_MINIMIZE) {
    m_userWorking = false;
    return;
  }
  // Anything else, or nothing chosen: the entry is chosen as by a click.
  if (item) m_tree.SelectItem(item);
  m_userWorking = true;
  PostMessage(WM_WINDOW_LIST_ACTIVATE, 0, 0);
}

void CWindowListWnd::OnRightClick(NMHDR*, LRESULT* result) {
  *result = 1;
  CPoint at;
  ::GetCursorPos(&at);
  CPoint inTree = at;
  m_tree.ScreenToClient(&inTree);
  HTREEITEM item = m_tree.HitTest(inTree);
  if (!item) return;
  // TrackPopupMenu runs its own message loop in which the timer still fires; the flag keeps the
  // selection still while the menu is open.
  m_userWorking = true;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  BuildWindowMenu(reinterpret_cast<HWND>(m_tree.GetItemData(item)), &menu);
  // TPM_RETURNCMD makes the call return the chosen id instead of sending a command; 0 means that
  // the menu was dismissed, and RunWindowCommand then treats the entry as clicked.
  const UINT command = static_cast<UINT>(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, this));
  RunWindowCommand(item, command);
}

void CWindowListWnd::OnCustomDraw(NMHDR* header, LRESULT* result) {
  auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(header);
  *result = CDRF_DODEFAULT;
  // Each stage has to ask for the next one through its result: the control's prepaint asks for the
  // items, an item's prepaint asks for its postpaint. The pin is drawn last so that it lies over
  // the entry's own icon.
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      *result = CDRF_NOTIFYITEMDRAW;
      break;
    case CDDS_ITEMPREPAINT:
      if (draw->nmcd.uItemState & CDIS_SELECTED) {
        draw->clrText = kSelectedText;
        draw->clrTextBk = kSelectedBack;
      }
      *result = CDRF_NOTIFYPOSTPAINT;
      break;
    case CDDS_ITEMPOSTPAINT:
      if (IsPinnedFrame(reinterpret_cast<HWND>(m_tree.GetItemData(reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec)))))
        m_icons.Draw(CDC::FromHandle(draw->nmcd.hdc), 0,
                     CPoint(draw->nmcd.rc.left + kPinLeft - m_tree.GetScrollPos(SB_HORZ), draw->nmcd.rc.top + kPinTop),
                     ILD_TRANSPARENT);
      break;
    default:
      break;
  }
}

BOOL CWindowListWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
    // The program's shortcut keys work in the list: those of the first song not minimised.
    for (HTREEITEM top = m_tree.m_hWnd ? m_tree.GetRootItem() : nullptr; top; top = m_tree.GetNextSiblingItem(top)) {
      const HWND song = reinterpret_cast<HWND>(m_tree.GetItemData(top));
      if (!::IsWindow(song) || Minimised(song)) continue;
      CWnd* wnd = CWnd::FromHandle(song);
      if (auto* owner = dynamic_cast<IPluginFrameOwner*>(wnd); owner && owner->TranslatePluginKey(msg) == S_OK) return TRUE;
      if (auto* frame = dynamic_cast<CFrameWnd*>(wnd); frame && frame->m_hAccelTable &&
                                                        ::TranslateAccelerator(song, frame->m_hAccelTable, msg))
        return TRUE;
      break;
    }
    // Enter chooses nothing here; Escape closes the list as its close box does.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

void CWindowListWnd::OnDestroy() {
  // The placement is read here because the window still exists; PostNcDestroy would be too late.
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (CWinApp* app = AfxGetApp(); app && GetWindowPlacement(&placement))
    app->WriteProfileBinary(kWindowListSection, kWindowListPlacementKey, reinterpret_cast<LPBYTE>(&placement), sizeof placement);
  KillTimer(kWindowListTimer);
  CDialog::OnDestroy();
}

void CWindowListWnd::Close() {
  // Dropping the callback before the window goes leaves PostNcDestroy with nothing to call.
  m_closedByItself = nullptr;
  DestroyWindow();
}

// The dialog is modeless, so it has to be destroyed; the base class's EndDialog would only hide
// it.
void CWindowListWnd::OnCancel() { DestroyWindow(); }

void CWindowListWnd::PostNcDestroy() {
  // The callback is moved to a local first because delete this destroys the member. It runs last,
  // so the application hears of the closing when the object is already gone.
  std::function<void()> tell = std::move(m_closedByItself);
  delete this;
  if (tell) tell();
}
