#include "framework/ui/MenuBar.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "framework/doc/PlugModule.h"
#include "framework/ui/MenuBarFit.h"
#include "platform/afx/ui/FrameWnd.h"
#include "platform/afx/ui/Keyboard.h"
#include "platform/afx/ui/Messages.h"
#include "platform/afx/ui/WindowFromPoint.h"
#include "platform/media/wave/Sound.h"

namespace {

constexpr int kSeparatorHeight = 6;
constexpr UINT_PTR kSubMenuTimer = 1;
constexpr UINT kSubMenuDelayMs = 200;
constexpr UINT kNoSubMenuId = 0xFFFF;

void MakeMenuFont(CFont* font) {
  font->DeleteObject();
  NONCLIENTMETRICS metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  font->CreateFontIndirect(&metrics.lfMenuFont);
}

// The character after the first "&" that is not the text's last character; 0 for none.
char MnemonicOf(const CString& text) {
  const int amp = text.Find('&');
  if (amp < 0 || amp + 1 >= text.GetLength()) return 0;
  return text[amp + 1];
}

// An item's text by position: an owner-drawn item's from its record, else the menu's.
CString TextAt(CMenu* menu, int position) {
  const UINT p = static_cast<UINT>(position);
  if (menu->GetMenuState(p, MF_BYPOSITION) & MF_OWNERDRAW)
    if (const auto* data = reinterpret_cast<const MenuItemData*>(menu->GetItemData(p, MF_BYPOSITION))) return data->text;
  CString text;
  menu->GetMenuString(p, text, MF_BYPOSITION);
  return text;
}

// Copies `from` into the empty popup `to`: separators, submenus (copied alike) and commands
// with their state; never the owner-drawn flag (a submenu of a popup already drawn by the
// framework gives its texts from its item records).
BOOL CopyMenu(CMenu* from, CMenu* to) {
  const int count = from->GetMenuItemCount();
  for (int pos = 0; pos < count; ++pos) {
    const UINT p = static_cast<UINT>(pos);
    const UINT state = from->GetMenuState(p, MF_BYPOSITION);
    const UINT id = from->GetMenuItemID(pos);
    const CString text = TextAt(from, pos);
    if (CMenu* sub = from->GetSubMenu(pos)) {
      auto copy = std::make_unique<CMenu>();
      if (!copy->CreatePopupMenu() || !CopyMenu(sub, copy.get())) return FALSE;
      if (!to->AppendMenu(MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(copy->Detach()), text)) return FALSE;
    } else if (state & MF_SEPARATOR) {
      if (!to->AppendMenu(MF_SEPARATOR | (state & ~(MF_OWNERDRAW | MF_POPUP)))) return FALSE;
    } else {
      if (!to->AppendMenu(MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), id, text)) return FALSE;
    }
  }
  return TRUE;
}

}  // namespace

// ---------------------------------------------------------------- CMenuWnd

IMPLEMENT_DYNAMIC(CMenuWnd, CWnd)

BEGIN_MESSAGE_MAP(CMenuWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_KEYDOWN()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CMenuWnd::CMenuWnd() { Init(); }

CMenuWnd::~CMenuWnd() {
  if (GetSafeHwnd()) DestroyWindow();
  m_menu.DestroyMenu();
}

void CMenuWnd::Init() {
  MakeMenuFont(&m_font);
  m_popupIndex = 0;
  m_selection = -1;
  m_timer = 0;
  m_toolbarId = 0;
  m_child = nullptr;
  m_parent = nullptr;
  m_owner = nullptr;
  m_itemRects.RemoveAll();
  m_mnemonics.clear();
  m_ignoreNextMove = TRUE;
}

CMenu* CMenuWnd::Popup() const { return m_menu.GetSafeHmenu() ? m_menu.GetSubMenu(m_popupIndex) : nullptr; }

CFrameWnd* CMenuWnd::Frame() const { return m_owner ? m_owner->GetParentFrame() : nullptr; }

CWnd* CMenuWnd::CommandWindow() const { return Frame(); }

CMenuWnd* CMenuWnd::First() {
  CMenuWnd* p = this;
  while (p->m_parent) p = p->m_parent;
  return p;
}

CMenuWnd* CMenuWnd::Deepest() {
  CMenuWnd* p = this;
  while (p->m_child && p->m_child->GetSafeHwnd()) p = p->m_child;
  return p;
}

void CMenuWnd::ResetOwner() {
  if (m_owner) m_owner->SetItemState(0);
}

CString CMenuWnd::ItemText(int position) const {
  CMenu* popup = Popup();
  return popup ? TextAt(popup, position) : CString();
}

BOOL CMenuWnd::IsSeparator(int position) const {
  CMenu* popup = Popup();
  if (!popup || position < 0 || position >= popup->GetMenuItemCount()) return FALSE;
  return popup->GetMenuItemID(position) == 0 && !popup->GetSubMenu(position);
}

BOOL CMenuWnd::OpensSubMenu(int position) const {
  CMenu* popup = Popup();
  return popup && position >= 0 && position < popup->GetMenuItemCount() && popup->GetSubMenu(position) != nullptr;
}

BOOL CMenuWnd::IsCommandEnabled(UINT id) const {
  CFrameWnd* frame = Frame();
  if (!frame) return FALSE;
  AFX_CMDHANDLERINFO info{};
  if (!frame->OnCmdMsg(id, CN_COMMAND, nullptr, &info)) return FALSE;
  CMenuStateCmdUI ui;
  ui.m_nID = id;
  ui.DoUpdate(frame, FALSE);
  return ui.m_bEnabled;
}

BOOL CMenuWnd::Create(CMenuDlgBar* owner, int x, int y, int itemWidth, UINT toolbarId, CMenu* submenu, int selection,
                      CMenuWnd* parent) {
  if (GetSafeHwnd()) {
    KillTimer();
    DestroyWindow();
  }
  Init();
  if (!submenu || !owner) return FALSE;
  static LPCTSTR windowClass = AfxRegisterWndClass(CS_SAVEBITS);
  if (!CreateEx(0, windowClass, nullptr, WS_POPUP, x, y, 0, 0, owner->GetSafeHwnd(), nullptr)) return FALSE;
  m_owner = owner;
  m_toolbarId = toolbarId;
  m_parent = parent;
  m_selection = selection >= 0 && selection < submenu->GetMenuItemCount() ? selection : -1;

  m_menu.DestroyMenu();
  auto copy = std::make_unique<CMenu>();
  if (!m_menu.CreateMenu() || !copy->CreatePopupMenu() || !CopyMenu(submenu, copy.get())) {
    DestroyWindow();
    return FALSE;
  }
  // The frame's update handlers and key texts go into the copy before it is drawn.
  if (CFrameWnd* frame = Frame())
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(copy->GetSafeHmenu()), MAKELPARAM(0, FALSE));
  m_menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(copy->Detach()), "");
  m_menu.LoadToolBarImages(owner, toolbarId);

  // Measure.
  CMenu* popup = Popup();
  const int count = popup->GetMenuItemCount();
  int width = 0, height = 0, lastHeight = 0;
  for (int pos = 0; pos < count; ++pos) {
    if (IsSeparator(pos)) {
      height += kSeparatorHeight;
      continue;
    }
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_MENU;
    mis.itemID = popup->GetMenuItemID(pos);
    mis.itemData = popup->GetItemData(static_cast<UINT>(pos), MF_BYPOSITION);
    m_menu.MeasureItem(&mis);
    width = std::max(width, static_cast<int>(mis.itemWidth));
    height += static_cast<int>(mis.itemHeight);
    lastHeight = static_cast<int>(mis.itemHeight);
  }

  // Fit the work area.
  CRect work;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  if (y + height + 5 > work.bottom) {
    y = parent ? y + lastHeight - height : y - 5 - lastHeight - height;
    if (y < 0) {
      y = 0;
      if (!parent) x += itemWidth;
    }
  }
  if (x + width > work.right) {
    x -= width;
    if (parent) {
      CRect pc;
      parent->GetClientRect(&pc);
      x -= pc.Width();
    }
  }
  MoveWindow(x, y, width + 5, height + 5, FALSE);
  Layout();
  BuildMnemonics();
  ShowWindow(SW_SHOWNA);
  UpdateWindow();
  // A popup opened from the keys starts on an item: the status bar says what it does.
  if (m_selection >= 0) ShowPrompt(m_selection);
  PlayMenuSound(TRUE);
  return TRUE;
}

void CMenuWnd::Layout() {
  m_itemRects.RemoveAll();
  CMenu* popup = Popup();
  if (!popup) return;
  CRect client;
  GetClientRect(&client);
  const CRect area(client.left + 2, client.top + 2, client.right - 4, client.bottom);
  int top = area.top;
  for (int pos = 0; pos < popup->GetMenuItemCount(); ++pos) {
    int h = kSeparatorHeight;
    if (!IsSeparator(pos)) {
      MEASUREITEMSTRUCT mis{};
      mis.CtlType = ODT_MENU;
      mis.itemID = popup->GetMenuItemID(pos);
      mis.itemData = popup->GetItemData(static_cast<UINT>(pos), MF_BYPOSITION);
      m_menu.MeasureItem(&mis);
      h = static_cast<int>(mis.itemHeight);
    }
    m_itemRects.Add(CRect(area.left, top, area.right, top + h));
    top += h;
  }
}

void CMenuWnd::BuildMnemonics() {
  m_mnemonics.clear();
  CMenu* popup = Popup();
  if (!popup) return;
  for (int pos = 0; pos < popup->GetMenuItemCount(); ++pos) {
    const char c = MnemonicOf(ItemText(pos));
    const UINT id = OpensSubMenu(pos) ? kNoSubMenuId : popup->GetMenuItemID(pos);
    m_mnemonics.push_back({static_cast<WORD>(c ? 1 : 0), static_cast<WORD>(static_cast<signed char>(c)),
                           static_cast<WORD>(c ? id : 0)});
  }
}

int CMenuWnd::HitTest(CPoint point) const {
  CMenu* popup = Popup();
  if (!popup) return -1;
  CRect client;
  GetClientRect(&client);
  int top = client.top + 2;
  for (int pos = 0; pos < m_itemRects.GetSize(); ++pos) {
    const int h = m_itemRects[pos].Height();
    if (point.y >= top && point.y < top + h && point.x >= client.left && point.x < client.right) return pos;
    top += h;
  }
  return -1;
}

BOOL CMenuWnd::HitTestChain(CPoint point) {
  for (CMenuWnd* p = this; p && p->GetSafeHwnd(); p = p->m_child) {
    CRect r;
    p->GetWindowRect(&r);
    if (r.PtInRect(point)) return TRUE;
  }
  return FALSE;
}

// ---- drawing

void CMenuWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_MENU));
  dc.DrawEdge(&client, EDGE_RAISED, BF_RECT);
  CFont* old = dc.SelectObject(&m_font);
  for (int pos = 0; pos < m_itemRects.GetSize(); ++pos) {
    if (IsSeparator(pos)) DrawSeparator(&dc, m_itemRects[pos], client.Width() - 10);
    else DrawMenuItem(&dc, pos, pos == m_selection);
  }
  dc.SelectObject(old);
}

void CMenuWnd::DrawSeparator(CDC* dc, const CRect& item, int width) {
  CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  CPen* old = dc->SelectObject(&shadow);
  const int x = item.left + 3, y = item.top + 2;
  dc->MoveTo(x, y);
  dc->LineTo(x + width, y);
  dc->SelectObject(&light);
  dc->MoveTo(x, y + 1);
  dc->LineTo(x + width, y + 1);
  dc->SelectObject(old);
}

void CMenuWnd::DrawMenuItem(CDC* dc, int position, BOOL highlighted) {
  CMenu* popup = Popup();
  if (!popup || position < 0 || position >= m_itemRects.GetSize()) return;
  const UINT p = static_cast<UINT>(position);
  const UINT state = popup->GetMenuState(p, MF_BYPOSITION);
  if (state == static_cast<UINT>(-1)) return;
  const UINT id = popup->GetMenuItemID(position);
  const bool sub = OpensSubMenu(position);
  UINT drawState = highlighted ? ODS_SELECTED : 0;
  if (!sub && (state & MF_CHECKED)) drawState |= ODS_CHECKED;
  bool disabled = !sub && (state & (MF_DISABLED | MF_GRAYED));
  if (!sub && !disabled && !IsCommandEnabled(id)) disabled = true;
  if (disabled) drawState |= ODS_DISABLED | ODS_GRAYED;
  const CRect& r = m_itemRects[position];
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_MENU;
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemID = sub ? static_cast<UINT>(-1) : id;
  dis.itemState = drawState;
  dis.hwndItem = reinterpret_cast<HWND>(popup->GetSafeHmenu());
  dis.hDC = dc->GetSafeHdc();
  dis.rcItem = r;
  dis.itemData = popup->GetItemData(p, MF_BYPOSITION);
  m_menu.DrawItem(&dis);
  if (!sub) return;
  // A triangle pointing right.
  CPen pen(PS_SOLID, 1, highlighted ? RGB(255, 255, 255) : ::GetSysColor(COLOR_MENUTEXT));
  CPen* old = dc->SelectObject(&pen);
  const int n = ::GetSystemMetrics(SM_CYMENU) / 4, h = r.Height();
  for (int i = 0; i < n; ++i) {
    dc->MoveTo(r.right + i - 2 * n, r.top + i + h / 2 - n);
    dc->LineTo(r.right + i - 2 * n, r.top + n + h / 2 - i);
  }
  dc->SelectObject(old);
}

void CMenuWnd::DrawItemState(int position, BOOL highlighted) {
  if (position == -1 || !GetSafeHwnd() || position >= m_itemRects.GetSize()) return;
  CClientDC dc(this);
  CFont* old = dc.SelectObject(&m_font);
  if (IsSeparator(position)) DrawSeparator(&dc, m_itemRects[position], m_itemRects[position].Width() - 8);
  else DrawMenuItem(&dc, position, highlighted);
  dc.SelectObject(old);
}

// ---- selection, submenus and commands

void CMenuWnd::KillTimer() {
  if (m_timer && GetSafeHwnd()) CWnd::KillTimer(m_timer);
  m_timer = 0;
}

void CMenuWnd::SelectItem(int position, BOOL openNow) {
  KillTimer();
  CloseSubMenu();
  DrawItemState(m_selection, FALSE);
  m_selection = position;
  CFrameWnd* frame = Frame();
  if (position == -1 || IsSeparator(position)) {
    if (frame) frame->SetMessageText("");
    return;
  }
  DrawItemState(position, TRUE);
  ShowPrompt(position);
  if (OpensSubMenu(position)) {
    if (openNow) OpenSubMenu(-1);
    else m_timer = SetTimer(kSubMenuTimer, kSubMenuDelayMs);
  }
}

void CMenuWnd::ShowPrompt(int position) {
  CFrameWnd* frame = Frame();
  if (!frame) return;
  CString prompt;
  if (position >= 0 && !IsSeparator(position) && !OpensSubMenu(position)) {
    prompt.LoadString(Popup()->GetMenuItemID(position));
    const int nl = prompt.Find('\n');
    if (nl >= 0) prompt = prompt.Left(nl);
  }
  frame->SetMessageText(prompt);
}

void CMenuWnd::OnTimer(UINT_PTR id) {
  if (id != kSubMenuTimer) {
    CWnd::OnTimer(id);
    return;
  }
  KillTimer();
  OpenSubMenu(-1);
}

void CMenuWnd::OpenSubMenu(int selection) {
  CloseSubMenu();
  if (m_selection < 0 || !OpensSubMenu(m_selection)) return;
  auto child = std::make_unique<CMenuWnd>();
  const CRect& item = m_itemRects[m_selection];
  CPoint corner(item.right, item.top);
  ClientToScreen(&corner);
  if (child->Create(m_owner, corner.x, corner.y, item.Width(), m_toolbarId, Popup()->GetSubMenu(m_selection), selection,
                    this))
    m_child = child.release();
  m_ignoreNextMove = TRUE;
}

void CMenuWnd::CloseSubMenu() {
  if (!m_child) return;
  CMenuWnd* child = m_child;
  m_child = nullptr;
  if (child->GetSafeHwnd()) child->DestroyWindow();
  delete child;
}

BOOL CMenuWnd::DestroyWindow() {
  CloseSubMenu();
  KillTimer();
  return CWnd::DestroyWindow();
}

void CMenuWnd::OnDestroy() {
  CloseSubMenu();
  KillTimer();
  // The chain is closing: the prompt of its last item leaves the status bar, which shows its
  // idle text (none) again.
  if (!m_parent)
    if (CFrameWnd* frame = Frame()) frame->SetMessageText("");
  CWnd::OnDestroy();
}

void CMenuWnd::ExecuteSelection() {
  if (m_selection < 0 || IsSeparator(m_selection) || OpensSubMenu(m_selection)) return;
  const UINT id = Popup()->GetMenuItemID(m_selection);
  if (!IsCommandEnabled(id)) return;
  CMenuWnd* first = First();
  if (first->GetSafeHwnd()) first->PostMessage(WM_CLOSE, 0, 0);
  if (CWnd* target = CommandWindow()) target->PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
  ResetOwner();
  PlayMenuSound(FALSE);
}

// ---- mouse

void CMenuWnd::OnMouseMove(UINT flags, CPoint point) {
  if (m_ignoreNextMove) {
    m_ignoreNextMove = FALSE;
    return;
  }
  if (m_child && m_child->GetSafeHwnd()) {
    CPoint screen = point;
    ClientToScreen(&screen);
    if (m_child->HitTestChain(screen)) {
      CPoint inChild = screen;
      m_child->ScreenToClient(&inChild);
      m_child->SendMessage(WM_MOUSEMOVE, flags, MAKELPARAM(inChild.x, inChild.y));
      return;
    }
  }
  const int hit = HitTest(point);
  if (hit == -1 && m_child && m_child->GetSafeHwnd()) {
    CMenuWnd* deepest = Deepest();
    deepest->DrawItemState(deepest->m_selection, FALSE);
    deepest->m_selection = -1;
    return;
  }
  if (hit != m_selection) SelectItem(hit, FALSE);
}

void CMenuWnd::OnLButtonUp(UINT flags, CPoint point) {
  if (m_child && m_child->GetSafeHwnd()) {
    CPoint inChild = point;
    ClientToScreen(&inChild);
    m_child->ScreenToClient(&inChild);
    m_child->SendMessage(WM_LBUTTONUP, flags, MAKELPARAM(inChild.x, inChild.y));
    return;
  }
  // A release over an item chooses it even when no move reached the popup before it (the
  // pointer put there at once).
  const int hit = HitTest(point);
  if (hit >= 0 && hit != m_selection && !OpensSubMenu(hit)) SelectItem(hit, FALSE);
  if (hit == m_selection) ExecuteSelection();
}

int CMenuWnd::OnMouseActivate(CWnd* top, UINT hitTest, UINT message) {
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  const int hit = HitTest(cursor);
  if (hit >= 0 && hit == m_selection && (IsSeparator(hit) || OpensSubMenu(hit))) return MA_NOACTIVATEANDEAT;
  return CWnd::OnMouseActivate(top, hitTest, message);
}

// ---- keyboard

BOOL CMenuWnd::KeyDown(UINT key) {
  CMenuWnd* popup = Deepest();
  if (popup != this) return popup->KeyDown(key);
  if (HandleMnemonic(key)) return TRUE;
  CMenu* menu = Popup();
  const int count = menu ? menu->GetMenuItemCount() : 0;
  switch (key) {
    case VK_RETURN:
      ExecuteSelection();
      return TRUE;
    case VK_ESCAPE:
      PostMessage(WM_CLOSE, 0, 0);
      if (m_parent) m_parent->m_ignoreNextMove = TRUE;
      else ResetOwner();
      return TRUE;
    case VK_LEFT:
      if (m_parent) {
        PostMessage(WM_CLOSE, 0, 0);
        m_parent->m_ignoreNextMove = TRUE;
      } else if (m_owner) {
        m_owner->PostMessage(WM_MENU_NEIGHBOUR, 1, 0);
      }
      return TRUE;
    case VK_RIGHT:
      if (OpensSubMenu(m_selection)) OpenSubMenu(0);
      else if (m_parent) SelectItem(0, FALSE);
      else if (m_owner) m_owner->PostMessage(WM_MENU_NEIGHBOUR, 0, 0);
      return TRUE;
    case VK_UP: {
      if (count == 0) return TRUE;
      int pos = m_selection <= 0 ? count - 1 : m_selection - 1;
      while (pos >= 0 && IsSeparator(pos)) --pos;
      DrawItemState(m_selection, FALSE);
      m_selection = pos;
      DrawItemState(m_selection, TRUE);
      ShowPrompt(m_selection);
      return TRUE;
    }
    case VK_DOWN: {
      if (count == 0) return TRUE;
      int pos = m_selection < 0 || m_selection >= count - 1 ? 0 : m_selection + 1;
      while (pos < count - 1 && IsSeparator(pos)) ++pos;
      DrawItemState(m_selection, FALSE);
      m_selection = pos;
      DrawItemState(m_selection, TRUE);
      ShowPrompt(m_selection);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL CMenuWnd::HandleMnemonic(UINT key) {
  std::vector<int> matches;
  for (size_t pos = 0; pos < m_mnemonics.size(); ++pos)
    if (m_mnemonics[pos].hasMnemonic && static_cast<signed char>(m_mnemonics[pos].character) == static_cast<int>(key))
      matches.push_back(static_cast<int>(pos));
  if (matches.empty()) return FALSE;
  if (matches.size() == 1) {
    const int pos = matches[0];
    if (IsSeparator(pos)) return TRUE;
    if (OpensSubMenu(pos)) {
      SelectItem(pos, FALSE);
      OpenSubMenu(0);
      return TRUE;
    }
    const UINT id = Popup()->GetMenuItemID(pos);
    CMenuWnd* first = First();
    if (first->GetSafeHwnd()) first->PostMessage(WM_CLOSE, 0, 0);
    ResetOwner();
    if (IsCommandEnabled(id)) {
      if (CWnd* target = CommandWindow()) target->PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
      PlayMenuSound(FALSE);
    }
    return TRUE;
  }
  int next = matches[0];
  for (int pos : matches)
    if (m_selection >= 0 && pos > m_selection) {
      next = pos;
      break;
    }
  SelectItem(next, TRUE);
  return TRUE;
}

void CMenuWnd::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  KeyDown(key);
  CWnd::OnKeyDown(key, repeat, flags);
}

BOOL CMenuWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && HandleMnemonic(static_cast<UINT>(msg->wParam))) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

BOOL CMenuWnd::PlayMenuSound(BOOL popup) {
  const char* key = popup ? "AppEvents\\Schemes\\Apps\\.Default\\MenuPopup\\.Current"
                          : "AppEvents\\Schemes\\Apps\\.Default\\MenuCommand\\.Current";
  CString file;
  if (!ReadRegDefaultValue(HKEY_CURRENT_USER, key, file) || file.IsEmpty()) return FALSE;
  constexpr DWORD flags = SND_ASYNC | SND_NODEFAULT | SND_NOSTOP | SND_NOWAIT | SND_FILENAME;
  if (::PlaySound(file, nullptr, flags)) return TRUE;
  ::PlaySound(nullptr, nullptr, 0);
  return ::PlaySound(file, nullptr, flags);
}

// ---------------------------------------------------------------- CMenuDlgBar

BEGIN_MESSAGE_MAP(CMenuDlgBar, CDialogBar)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_CAPTURECHANGED()
  ON_WM_SETTINGCHANGE()
  ON_MESSAGE(WM_MENU_NEIGHBOUR, &CMenuDlgBar::OnNeighbour)
END_MESSAGE_MAP()

CMenuDlgBar::CMenuDlgBar() = default;
CMenuDlgBar::~CMenuDlgBar() = default;

int CMenuDlgBar::RowHeight() { return ::GetSystemMetrics(SM_CYMENU) + 2; }

BOOL CMenuDlgBar::Create(CWnd* parent, UINT templateId, UINT barId) {
  m_menuId = barId;
  if (!CDialogBar::Create(parent, templateId, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, barId)) return FALSE;
  LoadItems();
  return TRUE;
}

BOOL CMenuDlgBar::PreCreateWindow(CREATESTRUCT& cs) { return CControlBar::PreCreateWindow(cs); }

int CMenuDlgBar::OnCreate(LPCREATESTRUCT cs) {
  if (CDialogBar::OnCreate(cs) == -1) return -1;
  CreateMenuFont();
  return 0;
}

void CMenuDlgBar::CreateMenuFont() { MakeMenuFont(&m_font); }

void CMenuDlgBar::LoadItems() {
  m_itemTexts.RemoveAll();
  m_itemRects.RemoveAll();
  m_widths.clear();
  CMenu menu;
  if (!menu.LoadMenu(m_menuId)) return;
  const int rowHeight = RowHeight();
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  const int barWidth = client.Width();
  CClientDC dc(this);
  if (!m_font.GetSafeHandle()) CreateMenuFont();
  CFont* old = dc.SelectObject(&m_font);
  int x = 0, top = 0, inRow = 0;
  for (int pos = 0; pos < menu.GetMenuItemCount(); ++pos) {
    CString text;
    menu.GetMenuString(static_cast<UINT>(pos), text, MF_BYPOSITION);
    CRect measure(0, 0, 0, 0);
    dc.DrawText(text, &measure, DT_CALCRECT | DT_SINGLELINE);
    const int width = measure.Width() + 16;
    if (inRow > 0 && x + width >= barWidth) {
      x = 0;
      top += rowHeight;
      inRow = 0;
    }
    m_itemTexts.Add(text);
    m_itemRects.Add(CRect(x, top, x + width, top + rowHeight));
    m_widths.push_back(width);
    x += width;
    ++inRow;
  }
  dc.SelectObject(old);
  menu.DestroyMenu();
}

int CMenuDlgBar::CalcLayout(int width) const {
  if (m_widths.empty()) return 0;
  int rows = 1, sum = 0, inRow = 0;
  for (int w : m_widths) {
    if (inRow > 0 && sum + w >= width) {
      ++rows;
      sum = 0;
      inRow = 0;
    }
    sum += w;
    ++inRow;
  }
  return rows;
}

void CMenuDlgBar::OnPaint() {
  CPaintDC dc(this);
  CFont* old = dc.SelectObject(&m_font);
  dc.SetTextColor(::GetSysColor(COLOR_MENUTEXT));
  dc.SetBkColor(::GetSysColor(COLOR_BTNFACE));
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  for (int i = 0; i < m_itemRects.GetSize(); ++i) {
    CRect r = m_itemRects[i];
    dc.FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    dc.DrawText(m_itemTexts[i], &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  dc.SelectObject(old);
}

void CMenuDlgBar::DrawState(int item, BYTE state) {
  if (item < 0 || item >= m_itemRects.GetSize() || !GetSafeHwnd()) return;
  CClientDC dc(this);
  CRect r = m_itemRects[item];
  dc.FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
  CRect text = r;
  switch (state) {
    case 1:
      dc.Draw3dRect(&r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
      break;
    case 2:
      dc.Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
      text.left += 2;
      text.top += 2;
      break;
    default:
      dc.Draw3dRect(&r, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNFACE));
      break;
  }
  CFont* old = dc.SelectObject(&m_font);
  dc.SetTextColor(::GetSysColor(COLOR_MENUTEXT));
  dc.SetBkMode(TRANSPARENT);
  dc.DrawText(m_itemTexts[item], &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.SelectObject(old);
}

void CMenuDlgBar::SetItemState(BYTE state) {
  m_itemState = state;
  DrawState(m_currentItem, state);
  if (state == 0) {
    m_currentItem = -1;
    // The pointer may still rest on an item: its next move there must make it hot again.
    m_lastMouse = CPoint(-1, -1);
    if (CWnd::GetCapture() == this) ::ReleaseCapture();
  }
}

void CMenuDlgBar::CloseMenus() {
  SetItemState(0);
  if (PopupShown()) m_popup.DestroyWindow();
  if (CWnd::GetCapture() == this) ::ReleaseCapture();
}

BOOL CMenuDlgBar::InsertItem(const int* path, int count, UINT id, LPCTSTR text) {
  if (!path) return FALSE;
  RemoveInsertedItem(id);
  m_inserted.push_back({std::vector<int>(path, path + std::max(count, 0)), CString(text ? text : ""), id});
  return TRUE;
}

BOOL CMenuDlgBar::RemoveInsertedItem(UINT id) {
  const size_t before = m_inserted.size();
  std::erase_if(m_inserted, [id](const InsertedItem& item) { return item.id == id; });
  if (m_inserted.empty()) m_inserted.shrink_to_fit();
  return m_inserted.size() != before;
}

void CMenuDlgBar::PlaceInsertedItems(CMenu* menu) const {
  for (const InsertedItem& item : m_inserted) {
    const std::vector<int>& path = item.path;
    if (path.size() < 2) continue;
    CMenu* at = menu;
    size_t i = 0;
    for (; i + 1 < path.size(); ++i) {
      CMenu* sub = path[i] >= 0 ? at->GetSubMenu(path[i]) : nullptr;
      if (!sub) break;
      at = sub;
    }
    if (i + 1 == path.size()) {
      at->InsertMenu(static_cast<UINT>(path.back()), MF_BYPOSITION | MF_STRING, item.id, item.text);
      continue;
    }
    // Only the path's last popup may be missing: its plain entry becomes one, keeping its text.
    if (i + 2 != path.size() || path[i] < 0 || path[i] >= at->GetMenuItemCount()) continue;
    CMenu popup;
    if (!popup.CreatePopupMenu()) continue;
    popup.AppendMenu(MF_STRING, item.id, item.text);
    CString entry;
    at->GetMenuString(static_cast<UINT>(path[i]), entry, MF_BYPOSITION);
    at->ModifyMenu(static_cast<UINT>(path[i]), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), entry);
  }
}

BOOL CMenuDlgBar::DropDown(const CRect& item, int selection) {
  CMenu menu;
  if (!menu.LoadMenu(m_menuId)) return FALSE;
  PlaceInsertedItems(&menu);
  const UINT images = m_toolbarId ? m_toolbarId : m_menuId;
  const BOOL shown = m_popup.Create(this, item.left, item.bottom + 1, item.Width(), images,
                                    menu.GetSubMenu(m_currentItem), selection, nullptr);
  if (shown && CWnd::GetCapture() != this) SetCapture();
  menu.DestroyMenu();
  return shown;
}

void CMenuDlgBar::OpenItem(int item, int selection) {
  if (item < 0 || item >= m_itemRects.GetSize()) return;
  m_currentItem = item;
  m_itemState = 2;
  DrawState(item, 2);
  CRect r = m_itemRects[item];
  ClientToScreen(&r);
  DropDown(r, selection);
}

int CMenuDlgBar::ItemAt(CPoint point) const {
  for (int i = 0; i < m_itemRects.GetSize(); ++i)
    if (m_itemRects[i].PtInRect(point)) return i;
  return -1;
}

void CMenuDlgBar::Forward(UINT message, UINT flags, CPoint point) {
  CPoint p = point;
  ClientToScreen(&p);
  m_popup.ScreenToClient(&p);
  m_popup.SendMessage(message, flags, MAKELPARAM(p.x, p.y));
}

void CMenuDlgBar::OnMouseMove(UINT flags, CPoint point) {
  if (PopupShown()) {
    Forward(WM_MOUSEMOVE, flags, point);
    CPoint screen = point;
    ClientToScreen(&screen);
    if (m_popup.HitTestChain(screen)) return;
  }
  if (point == m_lastMouse) return;
  m_lastMouse = point;
  const int hit = ItemAt(point);
  if (hit >= 0) {
    if (hit == m_currentItem) return;
    DrawState(m_currentItem, 0);
    const bool open = m_itemState == 2;
    m_currentItem = hit;
    if (open) {
      OpenItem(hit, -1);
    } else {
      m_itemState = 1;
      DrawState(hit, 1);
      if (CWnd::GetCapture() != this) SetCapture();
    }
    return;
  }
  if (m_itemState == 1) {
    if (CWnd::GetCapture() == this) ::ReleaseCapture();
    DrawState(m_currentItem, 0);
    m_currentItem = -1;
    m_itemState = 0;
  }
}

void CMenuDlgBar::OnLButtonDown(UINT flags, CPoint point) {
  if (CFrameWnd* frame = GetParentFrame()) frame->SetFocus();
  if (CWnd::GetCapture() != this) {
    // Not hovering (no move reached the bar since its menus closed): the press is on the bar
    // itself and opens the item under it.
    const int hit = ItemAt(point);
    if (hit >= 0) OpenItem(hit, -1);
    return;
  }
  CPoint screen = point;
  ClientToScreen(&screen);
  // A press on the open menus is theirs, whatever the desktop reports under the point (it may
  // name the window below a menu just shown).
  if (PopupShown() && m_popup.HitTestChain(screen)) {
    Forward(WM_LBUTTONDOWN, flags, point);
    return;
  }
  const HWND under = ::WindowFromPoint(screen);
  if (!under) return;
  const UINT hitTest = static_cast<UINT>(::SendMessage(under, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)));
  HWND top = under;
  while (::GetParent(top)) top = ::GetParent(top);
  ::PostMessage(under, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(hitTest, WM_LBUTTONDOWN));
  const bool ours = under == m_hWnd || dynamic_cast<CMenuWnd*>(CWnd::FromHandle(under)) != nullptr;
  if (!ours) {
    if (hitTest == HTCLIENT) {
      CPoint client = screen;
      ::ScreenToClient(under, &client);
      ::PostMessage(under, WM_LBUTTONDOWN, flags, MAKELPARAM(client.x, client.y));
    } else {
      ::PostMessage(under, WM_NCLBUTTONDOWN, hitTest, MAKELPARAM(screen.x, screen.y));
    }
    CloseMenus();
    return;
  }
  const int hit = ItemAt(point);
  if (hit < 0) {
    CloseMenus();
    return;
  }
  if (m_currentItem >= 0) DrawState(m_currentItem, 0);
  OpenItem(hit, -1);
}

void CMenuDlgBar::OnLButtonUp(UINT flags, CPoint point) {
  CPoint screen = point;
  ClientToScreen(&screen);
  if (PopupShown() && m_popup.HitTestChain(screen)) {
    Forward(WM_LBUTTONUP, flags, point);
    return;
  }
  CDialogBar::OnLButtonUp(flags, point);
}

LRESULT CMenuDlgBar::OnNeighbour(WPARAM previous, LPARAM) {
  const int count = static_cast<int>(m_itemRects.GetSize());
  if (count == 0) return 0;
  DrawState(m_currentItem, 0);
  int item = m_currentItem < 0 ? 0 : m_currentItem;
  item = previous ? (item == 0 ? count - 1 : item - 1) : (item + 1 >= count ? 0 : item + 1);
  OpenItem(item, 0);
  return 0;
}

BOOL CMenuDlgBar::PreTranslateKey(MSG* msg) {
  const UINT key = static_cast<UINT>(msg->wParam);
  if (PopupShown()) {
    if (msg->message == WM_SYSKEYDOWN) {
      if (key != VK_MENU) return m_popup.Deepest()->HandleMnemonic(key);
      CloseMenus();
      return TRUE;
    }
    if (msg->message == WM_KEYDOWN) return m_popup.KeyDown(key);
  }
  if (msg->message == WM_SYSKEYDOWN && key == VK_MENU) {
    m_altArmed = TRUE;
    return TRUE;
  }
  if (msg->message == WM_SYSKEYUP && key == VK_TAB) {
    m_altArmed = FALSE;
    return FALSE;
  }
  if ((msg->message == WM_KEYDOWN && m_altArmed) || msg->message == WM_SYSCHAR) {
    m_altArmed = FALSE;
    char name[31] = {};
    ::GetKeyNameText(static_cast<LONG>(msg->lParam), name, sizeof name);
    const CString pressed(name);
    for (int i = 0; i < m_itemTexts.GetSize(); ++i) {
      const char c = MnemonicOf(m_itemTexts[i]);
      if (!c || pressed.GetLength() != 1) continue;
      if (std::toupper(static_cast<unsigned char>(pressed[0])) != std::toupper(static_cast<unsigned char>(c))) continue;
      DrawState(m_currentItem, 0);
      OpenItem(i, 0);
      break;
    }
    return TRUE;
  }
  return FALSE;
}

BOOL CMenuDlgBar::PreTranslateMessage(MSG* msg) {
  if (PopupShown() && msg->message == WM_KEYDOWN) return m_popup.KeyDown(static_cast<UINT>(msg->wParam));
  return CDialogBar::PreTranslateMessage(msg);
}

void CMenuDlgBar::OnSetFocus(CWnd*) {
  if (CFrameWnd* frame = GetParentFrame()) frame->SetFocus();
}

void CMenuDlgBar::OnKillFocus(CWnd* next) {
  if (CWnd::GetCapture() == this) ::ReleaseCapture();
  CDialogBar::OnKillFocus(next);
}

void CMenuDlgBar::OnCaptureChanged(CWnd* wnd) {
  if (wnd != this && (PopupShown() || m_currentItem >= 0)) {
    SetItemState(0);
    if (PopupShown()) m_popup.DestroyWindow();
  }
  CDialogBar::OnCaptureChanged(wnd);
}

void CMenuDlgBar::OnSettingChange(UINT, LPCTSTR) {
  CreateMenuFont();
  LoadItems();
  Invalidate();
}

void FitMenuBarRows(CReBar& reBar, CMenuDlgBar& menuBar, int cx, int widest) {
  // The band's own left edge comes off the frame's width.
  reBar.LayoutBands();
  CRect bar;
  menuBar.GetWindowRect(&bar);
  reBar.ScreenToClient(&bar);
  int width = std::max(1, cx - static_cast<int>(bar.left));
  if (widest > 0) width = std::min(width, widest);
  menuBar.m_sizeDefault = CSize(width, menuBar.CalcLayout(width) * CMenuDlgBar::RowHeight());
  reBar.LayoutBands();
  menuBar.LoadItems();
  menuBar.Invalidate();
}

void RenewMenuBarLook(CWnd& frame, CMenuDlgBar& menuBar) {
  menuBar.CreateMenuFont();
  CRect r;
  frame.GetWindowRect(&r);
  constexpr UINT kOnlySize = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  frame.SetWindowPos(nullptr, 0, 0, r.Width() + 1, r.Height(), kOnlySize);
  frame.SetWindowPos(nullptr, 0, 0, r.Width(), r.Height(), kOnlySize);
}
