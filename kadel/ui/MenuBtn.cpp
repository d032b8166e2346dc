/*
 * Three controls: a bitmap button with its own cursors, a button that opens a popup menu and
 * remembers the chosen position, and a label with its own font. A press on the menu button sends
 * the button a command with its menu id; OnCommand opens the popup, and the picked item comes back
 * to the same OnCommand, which stores the position and informs the parent. The selection is a
 * position, not a command id, so inserting or deleting items changes what it refers to.
 */
#include "kadel/ui/MenuBtn.h"

#include <algorithm>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/MappedBitmap.h"
#include "platform/afx/ui/Messages.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/WindowDC.h"
#include "platform/win32/Kernel.h"
#include "kadel/ui/KadelDib.h"

namespace zep::kadel {

namespace {

void Pause(DWORD ms) { ::Sleep(ms); }

}  // namespace

BEGIN_MESSAGE_MAP(CBitmapBtn, ::CBitmapBtn)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

void CBitmapBtn::ShowCursor(UINT id) {
  if (HCURSOR c = AfxGetApp() ? AfxGetApp()->LoadCursor(id) : nullptr) ::SetCursor(c);
}

BOOL CBitmapBtn::LoadBitmaps(UINT normal, UINT selected, UINT focus, UINT disabled) {
  CBitmap* targets[] = {&m_bitmap, &m_bitmapSel, &m_bitmapFocus, &m_bitmapDisabled};
  const UINT ids[] = {normal, selected, focus, disabled};
  // All four go first, so a failed load leaves an empty slot, not a picture from the previous set.
  for (CBitmap* b : targets) b->DeleteObject();
  BOOL all = TRUE;
  for (int i = 0; i < 4; ++i) {
    // Id 0 means no bitmap for that state and is no failure. A missing normal bitmap ends the
    // load; for the others loading goes on and FALSE is returned at the end.
    if (!ids[i]) continue;
    CBitmap loaded;
    const BOOL ok = AfxLoadMappedBitmap(loaded, ids[i]) && CopyBitmap(*targets[i], static_cast<HBITMAP>(loaded.m_hObject));
    if (!ok && i == 0) return FALSE;
    all &= ok;
  }
  return all;
}

void CBitmapBtn::OnLButtonDown(UINT flags, CPoint point) {
  if (GetState() & 4) return;
  ShowCursor(kCursorPressed);
  m_pressed = 1;
  ::CBitmapBtn::OnLButtonDown(flags, point);
}

void CBitmapBtn::OnLButtonUp(UINT flags, CPoint point) {
  ShowCursor(kCursorPressable);
  m_pressed = 0;
  ::CBitmapBtn::OnLButtonUp(flags, point);
}

void CBitmapBtn::OnLButtonDblClk(UINT flags, CPoint point) {
  // A double click is one more click.
  SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
  // Both messages are sent, so the pressed state lasts for this pause, during which the thread
  // handles nothing else.
  Pause(100);
  SendMessage(WM_LBUTTONUP, flags, MAKELPARAM(point.x, point.y));
}

void CBitmapBtn::OnMouseMove(UINT flags, CPoint point) {
  ShowCursor(m_pressed ? kCursorPressed : kCursorPressable);
  ::CBitmapBtn::OnMouseMove(flags, point);
}

// The base handler is not called: a key, the space bar included, does not press the button but
// hands the focus to the parent.
void CBitmapBtn::OnKeyDown(UINT, UINT, UINT) {
  if (CWnd* parent = GetParent()) parent->SetFocus();
}

// ---------------------------------------------------------------- the menu button

BEGIN_MESSAGE_MAP(CKadelMenuBtn, CBitmapBtn)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

int CKadelMenuBtn::Create(CWnd* parent, int id, int left, int top, int right, int bottom, int menuId) {
  if (!CButton::Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(left, top, right, bottom), parent,
                       static_cast<UINT>(id)))
    return 0;
  m_controlId = id;
  // Kept as a WORD because OnCommand compares it with the low word of wParam.
  m_menuId = static_cast<WORD>(menuId);
  m_menu.LoadMenu(static_cast<UINT>(menuId));
  return 1;
}

BOOL CKadelMenuBtn::SetBitmaps(int up, int down, int focus, int disabled) {
  // The ids are kept as well as the bitmaps loaded, because Draw takes its picture straight from
  // the resource.
  m_up = up;
  m_down = down;
  m_focus = focus;
  m_disabled = disabled;
  return LoadBitmaps(static_cast<UINT>(up), static_cast<UINT>(down), static_cast<UINT>(focus),
                     static_cast<UINT>(disabled));
}

void CKadelMenuBtn::Enable(int on) {
  SetState(FALSE);
  m_pressed = 0;
  // Draw chooses the picture by m_enabled, so the field must be set before it.
  m_enabled = on;
  Draw();
  EnableWindow(on);
}

void CKadelMenuBtn::AddItem(int replaceFirst, LPCTSTR text, UINT commandId) {
  CMenu* popup = Popup();
  if (!popup) return;
  // Zero removes the first item before the new one is appended; any other value keeps it.
  if (!replaceFirst) popup->DeleteMenu(0, MF_BYPOSITION);
  popup->AppendMenu(MF_STRING, commandId, text);
}

int CKadelMenuBtn::GetCount() const {
  CMenu* popup = Popup();
  // -1 without a popup makes every loop up to GetCount run zero times.
  return popup ? popup->GetMenuItemCount() : -1;
}

void CKadelMenuBtn::DeleteItem(int pos) {
  if (CMenu* popup = Popup(); popup && pos < GetCount()) popup->DeleteMenu(static_cast<UINT>(pos), MF_BYPOSITION);
}

void CKadelMenuBtn::DeleteAllButFirst() {
  // Runs from the end because a deletion moves the later items up: with five items, 4, 3, 2 and 1
  // go in turn.
  for (int pos = GetCount() - 1; pos >= 1; --pos) DeleteItem(pos);
}

void CKadelMenuBtn::SetCurSel(int pos) {
  if (!Popup()) return;
  // Only the upper end is limited: 9 with four items becomes 3, and an empty popup gives -1. A
  // negative position stands for no selection, and GetCurText then returns an empty text. The
  // parent is not told.
  m_curSel = std::min(pos, GetCount() - 1);
  if (GetSafeHwnd()) Invalidate(TRUE);
}

int CKadelMenuBtn::SetCurSelNotify(int pos) {
  if (!Popup()) return 1;
  if (pos >= GetCount()) return 0;
  // 1 also covers a missing popup and a position already current, both without a message; 0 means
  // the position is past the end.
  if (pos == m_curSel) return 1;
  m_curSel = pos;
  Invalidate(TRUE);
  // The new position is stored before this call, so the parent can already read it while handling
  // the message.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_KADEL_MENU_PICK, static_cast<WPARAM>(m_controlId), 0);
  return 1;
}

int CKadelMenuBtn::SelectByText(int start, const CString& text) {
  CMenu* popup = Popup();
  if (!popup) return 1;
  if (start >= GetCount()) return 0;
  const int kept = m_curSel;
  for (int pos = std::max(start, 0); pos < GetCount(); ++pos) {
    CString item;
    popup->GetMenuString(static_cast<UINT>(pos), item, MF_BYPOSITION);
    // The match is exact, case included. Unlike SetCurSelNotify, a match is reported even when
    // that item was already current.
    if (item != text) continue;
    m_curSel = pos;
    Invalidate(TRUE);
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_KADEL_MENU_PICK, static_cast<WPARAM>(m_controlId), 0);
    return 1;
  }
  m_curSel = kept;
  return 0;
}

CString CKadelMenuBtn::GetCurText() const {
  CString text;
  CMenu* popup = Popup();
  if (popup && m_curSel >= 0 && m_curSel < GetCount()) popup->GetMenuString(static_cast<UINT>(m_curSel), text, MF_BYPOSITION);
  return text;
}

void CKadelMenuBtn::Draw() {
  if (!GetSafeHwnd()) return;
  // Disabled wins over pressed or open, and those win over the normal picture.
  const int id = !m_enabled ? m_disabled : (m_menuOpen || m_pressed) ? m_down : m_up;
  if (!id) return;
  zep::kadel::ui::CDib dib;
  if (!dib.AttachResource(static_cast<UINT>(id))) return;
  // Painted at once rather than through a paint message, so the change shows even while the caller
  // keeps the thread busy.
  CClientDC dc(this);
  const CSize size = dib.GetSize();
  dib.Draw(&dc, 0, 0, 0, 0, size.cx, size.cy);
}

void CKadelMenuBtn::OnLButtonDown(UINT, CPoint) {
  ShowCursor(kCursorPressed);
  Pause(100);
  ShowCursor(kCursorPressable);
  Pause(100);
  // Set before Draw, so the button shows its down picture while the popup is open; OnCommand takes
  // it back.
  m_menuOpen = 1;
  Draw();
  // The popup opens within the press: from a posted command the window layer would not paint
  // it while it waits for the pick. It takes the press, so the button is never left pushed.
  SendMessage(WM_COMMAND, m_menuId, 0);
}

void CKadelMenuBtn::OnMouseMove(UINT, CPoint) { ShowCursor(kCursorPressable); }

BOOL CKadelMenuBtn::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  CMenu* popup = Popup();
  // The menu id is the button's own request to open the popup, so it is tested before the item
  // ids. For an id other than kChoiceMenu only the pressed look is undone.
  if (HIWORD(wParam) == 0 && id == m_menuId) {
    if (id == kChoiceMenu && popup) {
      // The popup takes the mouse from the pressed button.
      if (CWnd::GetCapture() == this) ::ReleaseCapture();
      SetState(FALSE);
      CPoint at;
      ::GetCursorPos(&at);
      popup->CheckMenuItem(static_cast<UINT>(m_curSel), MF_BYPOSITION | MF_CHECKED);
      // Returns once the popup has closed. This window is the owner, so the pick arrives
      // afterwards as a separate command for the loop below.
      popup->TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, this);
    }
    m_menuOpen = 0;
    SetState(FALSE);
    Draw();
    return TRUE;
  }
  if (HIWORD(wParam) == 0 && popup) {
    for (int pos = 0; pos < GetCount(); ++pos) {
      if (popup->GetMenuItemID(pos) != id) continue;
      // Picking the current item again is consumed without telling the parent.
      if (pos != m_curSel) {
        popup->CheckMenuItem(static_cast<UINT>(m_curSel), MF_BYPOSITION | MF_UNCHECKED);
        m_curSel = pos;
        Invalidate(TRUE);
        if (CWnd* parent = GetParent()) {
          // The parent gets two posted messages, a command with the control id and then the pick
          // message, and handles them after this call. The selection methods above send only the
          // pick message, directly.
          parent->PostMessage(WM_COMMAND, static_cast<WPARAM>(m_controlId), 0);
          parent->PostMessage(WM_KADEL_MENU_PICK, static_cast<WPARAM>(m_controlId), 0);
        }
      }
      return TRUE;
    }
  }
  return CBitmapBtn::OnCommand(wParam, lParam);
}

}  // namespace zep::kadel

namespace zep::kadel::ui {

BEGIN_MESSAGE_MAP(CKadelLabel, CKadelColorLabel)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CKadelLabel::Create(CWnd* parent, UINT id, const RECT& rect, COLORREF back, COLORREF text) {
  // A window of its own rather than the toolkit's label, which would paint in its own colours.
  m_textColor = text;
  m_enabledTextColor = text;
  // The colours are set before the window is created, since its first paint needs them.
  m_bkColor = back;
  return CWnd::CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

int CKadelLabel::OnCreate(LPCREATESTRUCT cs) {
  CString face;
  face.LoadString(32785);
  // The font takes the window's height at creation, so a label 20 pixels high gets a 20-pixel
  // cell; a later resize does not change it.
  m_font.CreateFont(cs->cy, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, FF_MODERN, face);
  return 0;
}

void CKadelLabel::OnDestroy() {
  m_font.DeleteObject();
  CKadelColorLabel::OnDestroy();
}

void CKadelLabel::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(&r);
  // The window layer paints a window opaquely: the label fills its own background.
  dc.FillSolidRect(&r, m_bkColor);
  CString text;
  GetWindowText(text);
  dc.SetTextColor(m_textColor);
  dc.SetBkMode(TRANSPARENT);
  // The former font is put back below, so m_font is not left selected when the device context
  // ends.
  CFont* old = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
  // A name is shown as it stands: an ampersand in it is no mnemonic.
  dc.DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (old) dc.SelectObject(old);
}

void CKadelLabel::SetText(const CString& text) {
  SetWindowText(text);
  Repaint();
}

CString CKadelLabel::GetText() const {
  CString text;
  if (GetSafeHwnd()) GetWindowText(text);
  return text;
}

void CKadelLabel::Enable(BOOL enable) {
  // Read before EnableWindow at the end changes the state. A label without a window counts as
  // enabled.
  const bool enabled = !GetSafeHwnd() || IsWindowEnabled();
  if (enable) {
    m_textColor = m_enabledTextColor;
  } else if (enabled) {
    // Only a label still enabled keeps its colour: a second disable would keep the grey.
    m_enabledTextColor = m_textColor;
    m_textColor = ::GetSysColor(COLOR_BTNFACE);
  }
  Repaint();
  if (GetSafeHwnd()) EnableWindow(enable);
}

}  // namespace zep::kadel::ui
