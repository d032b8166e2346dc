/*
 * Paints a picture with the current text of a separate combo box over it and turns clicks and
 * arrow keys into one message posted to the parent. The face keeps no text or selection of its
 * own: each paint asks the combo, the focus and the enabled state, so a change in any of them
 * shows only after a repaint. The font and combo are borrowed pointers that must outlive their use
 * here.
 */
#include "plugins/arrange/ui/ComboFace.h"

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/WindowDC.h"
#include "plugins/arrange/ui/ModuleCursor.h"

namespace arrange {

BEGIN_MESSAGE_MAP(CComboFace, CStatic)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_SYSKEYDOWN()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CComboFace::CComboFace() = default;
CComboFace::~CComboFace() = default;

// Each bitmap is loaded only once, so a later call keeps the first picture whatever id it passes.
// If the window exists it is only moved and resized, and parent and id are not used.
BOOL CComboFace::CreateFace(CWnd* parent, int x, int y, UINT id, UINT bitmap) {
  if (!m_picture.GetSafeHandle()) m_picture.LoadBitmap(bitmap);
  if (!m_mark.GetSafeHandle()) m_mark.LoadBitmap(IDB_FACE_MARK);
  if (!m_markDisabled.GetSafeHandle()) m_markDisabled.LoadBitmap(IDB_FACE_MARK_DISABLED);
  BITMAP info{};
  if (m_picture.GetSafeHandle()) m_picture.GetBitmap(&info);
  // A picture that failed to load leaves info zeroed, and the face becomes 200 by 20.
  const int w = info.bmWidth > 0 ? info.bmWidth : 200, h = info.bmHeight > 0 ? info.bmHeight : 20;
  // A face of the form's template is already there.
  if (GetSafeHwnd()) {
    MoveWindow(x, y, w, h);
    return TRUE;
  }
  // A window of its own rather than the toolkit's label, so that its painting is ours.
  return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(x, y, x + w, y + h), parent, id);
}

void CComboFace::Render(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, 0);
  CDC source;
  if (!source.CreateCompatibleDC(dc)) return;
  // A negative x means right-aligned with one pixel to spare: on a face 200 wide, a mark 12 wide
  // lands at 187.
  auto copy = [&](CBitmap& bitmap, int x) {
    if (!bitmap.GetSafeHandle()) return;
    BITMAP info{};
    bitmap.GetBitmap(&info);
    CBitmap* was = source.SelectObject(&bitmap);
    dc->BitBlt(x < 0 ? client.Width() - info.bmWidth - 1 : x, 0, info.bmWidth, info.bmHeight, &source, 0, 0, SRCCOPY);
    source.SelectObject(was);
  };
  copy(m_picture, 0);
  const BOOL enabled = IsWindowEnabled(), focused = CWnd::GetFocus() == this;
  if (!enabled) copy(m_markDisabled, -1);
  else if (focused) copy(m_mark, -1);
  if (!m_font || !m_combo || !m_combo->GetSafeHwnd()) return;
  const int item = m_combo->GetCurSel();
  // No selection in the combo leaves the picture without text.
  if (item < 0) return;
  CString text;
  m_combo->GetLBText(item, text);
  CRect r = client;
  r.DeflateRect(5, 2, 5, 2);
  // Leaves extra room for the mark at the right; a face 200 wide has its text between 5 and 185.
  r.right -= 10;
  CFont* old = dc->SelectObject(m_font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(!enabled ? kFaceDisabledText : focused ? kFaceFocusText : kFaceText);
  dc->DrawText(text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  dc->SelectObject(old);
}

// Draws off screen and copies once, which with the suppressed background erase avoids flicker. The
// old bitmap must be selected back before target is destroyed.
void CComboFace::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC mem;
  CBitmap target;
  if (!mem.CreateCompatibleDC(&paint) || !target.CreateCompatibleBitmap(&paint, client.Width(), client.Height())) return;
  CBitmap* old = mem.SelectObject(&target);
  Render(&mem);
  paint.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}

// Posted, not sent, so the parent acts after the click or key has been handled. The message
// carries only the face's id, not which key or button caused it.
void CComboFace::Notify() {
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMBO_FACE, GetDlgCtrlID(), 0);
}

void CComboFace::OnLButtonDown(UINT flags, CPoint point) {
  Notify();
  CStatic::OnLButtonDown(flags, point);
}

// Arrows are taken before dialog navigation sees them. Returning TRUE also keeps them from
// OnKeyDown, so one press notifies once.
BOOL CComboFace::PreTranslateMessage(MSG* msg) {
  // The arrows step the list, never move the focus.
  if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->hwnd == GetSafeHwnd() &&
      IsArrow(static_cast<UINT>(msg->wParam))) {
    Notify();
    return TRUE;
  }
  return CStatic::PreTranslateMessage(msg);
}

void CComboFace::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (IsArrow(key)) Notify();
  else CStatic::OnKeyDown(key, repeat, flags);
}

void CComboFace::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
  if (IsArrow(key)) Notify();
  else CStatic::OnSysKeyDown(key, repeat, flags);
}

void CComboFace::OnSetFocus(CWnd* old) {
  CStatic::OnSetFocus(old);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// While the list is dropped down the face is not repainted here, so it keeps its focused look
// although the focus has moved.
void CComboFace::OnKillFocus(CWnd* next) {
  CStatic::OnKillFocus(next);
  if (!m_combo || !m_combo->GetSafeHwnd() || !m_combo->GetDroppedState())
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// TRUE ends the cursor handling, so the window class's cursor does not replace the hand.
BOOL CComboFace::OnSetCursor(CWnd*, UINT, UINT) {
  ShowModuleCursor(kHandOverCursor);
  return TRUE;
}

}  // namespace arrange
