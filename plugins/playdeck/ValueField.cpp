/*
 * Keeps a number within its limits, draws it over a skin picture and lets the user change it by
 * dragging, turning the wheel or typing. Mouse gestures become counts passed to Step. A double
 * click starts a short timer whose expiry calls BeginEdit, which types either in an edit inside
 * the field or in a small modal dialog, as the parent's answer decides. Both ways hand the
 * accepted text to ApplyText, and m_focusReturn carries the window that gets the focus back
 * afterwards.
 */
#include "plugins/playdeck/ValueField.h"

#include <cstdlib>

#include "platform/afx/ui/DC.h"
#include "plugins/playdeck/PlayDeck.h"

// ---------------------------------------------------------------- CValueField

BEGIN_MESSAGE_MAP(CValueField, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CValueField::~CValueField() { m_ownFont.DeleteObject(); }

int CValueField::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  m_ownFont.CreateFont(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_MODERN, "Arial");
  return 0;
}

void CValueField::OnDestroy() {
  // The font is made in OnCreate, so it goes with the window; the destructor covers whatever is
  // left.
  m_ownFont.DeleteObject();
  CWnd::OnDestroy();
}

// Clamps to m_min and m_max and repaints only on a real change. The parent is not notified from
// here, so a caller that wants that must call NotifyChanged.
void CValueField::SetValue(int value) {
  const int v = value < m_min ? m_min : value > m_max ? m_max : value;
  if (v == m_value) return;
  m_value = v;
  if (m_hWnd) Invalidate(TRUE);
}

void CValueField::StepTowardsPoint(int, int y) {
  CRect client;
  GetClientRect(&client);
  // The middle line counts as the upper half: at height 20, y 10 steps up and y 11 steps down.
  Step(y > client.Height() / 2 ? -1 : 1);
}

void CValueField::PutEditText(CEdit* edit, const CString& text) {
  if (!edit || !edit->m_hWnd) return;
  edit->SetWindowText(text);
  // Selecting everything lets the first typed character replace the old value.
  edit->SetSel(0, -1);
}

void CValueField::SetEntryText(CEdit* edit) {
  CString text;
  text.Format("%d", m_value);
  PutEditText(edit, text);
}

void CValueField::DrawValue(CDC* dc) {
  CString text;
  text.Format("%d", m_value);
  CRect client;
  GetClientRect(&client);
  dc->DrawText(text, &client, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

// ---------------------------------------------------------------- CFieldEdit

BOOL CFieldEdit::TypesOrMoves(const MSG& msg) {
  // TRUE marks a message that the edit itself must receive: characters, editing keys and the keys
  // that produce text.
  if (msg.message == WM_CHAR) return TRUE;
  if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP) return FALSE;
  const UINT key = static_cast<UINT>(msg.wParam);
  switch (key) {
    case VK_DELETE: case VK_BACK: case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END: case VK_SPACE:
      return TRUE;
    default:
      break;
  }
  // With Ctrl held, only select all, copy, paste, cut and undo belong to the edit; other
  // combinations remain available as shortcuts. The navigation keys above are accepted with or
  // without Ctrl.
  if (::GetKeyState(VK_CONTROL) < 0) return key == 'A' || key == 'C' || key == 'V' || key == 'X' || key == 'Z';
  return (key >= '0' && key <= 'Z') || (key >= VK_NUMPAD0 && key <= VK_DIVIDE) || key >= VK_OEM_1;
}

BOOL CFieldEdit::PreTranslateMessage(MSG* msg) {
  // The window layer's toolkit types only keys it is left to deliver; a key dispatched here
  // would be lost, and the frames above keep typing keys of an edit out of their shortcuts.
  if (msg->message != WM_KEYDOWN || (msg->wParam != VK_RETURN && msg->wParam != VK_ESCAPE && msg->wParam != VK_UP &&
                                     msg->wParam != VK_DOWN))
    if (TypesOrMoves(*msg)) return FALSE;
  // Enter, Escape, Up and Down arrive here when pressed, as does whatever TypesOrMoves turns down,
  // such as Ctrl+S.
  return CFontEdit::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- CSkinValueField

BEGIN_MESSAGE_MAP(CSkinValueField, CValueField)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEWHEEL()
  ON_WM_TIMER()
  ON_EN_KILLFOCUS(kFieldEditId, &CSkinValueField::OnEditKillFocus)
END_MESSAGE_MAP()

BOOL CSkinValueField::Create(CWnd* parent, const RECT& rect, UINT id, COLORREF background, COLORREF text,
                             CFont* valueFont, CFont* editFont, UINT backgroundBitmap) {
  // Stored before the window exists, because creating a visible window can already lead to
  // painting. Both fonts are kept as pointers, so they must outlive the field's use of them.
  m_background = background;
  m_text = text;
  m_valueFont = valueFont;
  m_editFont = editFont;
  m_backgroundBitmap = backgroundBitmap;
  return CWnd::CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void CSkinValueField::NotifyChanged() {
  CWnd* parent = GetParent();
  if (!m_hWnd || !parent) return;
  // The header may live on the stack because SendMessage returns only after the parent has handled
  // it.
  NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), zep::playdeck::kFieldChanged};
  parent->SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

void CSkinValueField::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  // Everything is drawn into a memory bitmap and copied once, which avoids flicker. If the skin
  // picture does not load, the plain background colour remains.
  CDC buffer;
  buffer.CreateCompatibleDC(&paint);
  CBitmap image;
  image.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
  CBitmap* oldImage = buffer.SelectObject(&image);
  buffer.FillSolidRect(&client, m_background);
  CBitmap skin;
  if (skin.LoadBitmap(m_backgroundBitmap)) {
    CDC source;
    source.CreateCompatibleDC(&paint);
    CBitmap* old = source.SelectObject(&skin);
    buffer.BitBlt(0, 0, client.Width(), client.Height(), &source, 0, 0, SRCCOPY);
    source.SelectObject(old);
  }
  DrawValue(&buffer);
  paint.BitBlt(0, 0, client.Width(), client.Height(), &buffer, 0, 0, SRCCOPY);
  // The old bitmap goes back first, since image is destroyed before buffer and GDI does not delete
  // a bitmap still selected into a device context.
  buffer.SelectObject(oldImage);
}

void CSkinValueField::OnLButtonDown(UINT, CPoint point) {
  CWnd* active = CWnd::GetActiveWindow();
  // Remembered now because the release takes the focus away; a double click later uses it as the
  // window to return to.
  m_pressWindow = active ? active->m_hWnd : nullptr;
  SetCapture();
  m_pressed = TRUE;
  m_lastPoint = point;
  Default();
}

void CSkinValueField::OnMouseMove(UINT, CPoint point) {
  // Windows may send a move message without any movement, so an unchanged point is ignored.
  if (!m_pressed || point == m_lastPoint) return;
  CRect client;
  GetClientRect(&client);
  // A drag begins only when the pointer leaves the field, and distances count from that point.
  // Coming back inside does not end it.
  if (m_dragMode != 2 && !client.PtInRect(point)) {
    m_dragMode = 2;
    m_dragOrigin = point;
    m_dragSteps = 0;
  }
  if (m_dragMode == 2) {
    const int dx = point.x - m_dragOrigin.x;
    const int dy = m_dragOrigin.y - point.y;
    const int along = std::abs(dx) > std::abs(dy) ? dx : dy;
    // One step per five pixels along the longer axis, right and up being positive. Only the
    // difference from the steps already made is passed on: 23 pixels up is 4 steps, and falling
    // back to 12 gives 2, so Step gets -2.
    const int d = static_cast<int>(along * 0.2);
    Step(d - m_dragSteps);
    m_dragSteps = d;
  }
  m_lastPoint = point;
}

void CSkinValueField::OnLButtonUp(UINT, CPoint) {
  if (CWnd::GetCapture() == this) ::ReleaseCapture();
  m_pressed = FALSE;
  // Step gets a zero count on every release, even after a plain click, so implementations must
  // accept it. m_dragMode is cleared only afterwards and still tells a drag from a click during
  // the call.
  Step(0);
  m_dragMode = 0;
  Default();
  ::SetFocus(nullptr);
}

void CSkinValueField::OnLButtonDblClk(UINT, CPoint) {
  if (m_pressWindow) {
    m_focusReturn = m_pressWindow;
    m_pressWindow = nullptr;
  }
  // The entry waits 200 ms because the double click's own button release is still to come, and
  // OnLButtonUp drops the focus.
  m_entryTimer = SetTimer(kEntryTimer, 200);
}

BOOL CSkinValueField::OnMouseWheel(UINT, short delta, CPoint) {
  // One step per wheel message, however large the delta.
  Step(delta > 0 ? 1 : -1);
  return TRUE;
}

void CSkinValueField::OnTimer(UINT_PTR id) {
  if (id != kEntryTimer) return;
  // A window timer repeats until killed, and one entry is wanted.
  KillTimer(kEntryTimer);
  m_entryTimer = 0;
  BeginEdit();
}

// Clears any pending timer, capture and drag, then opens the entry. FALSE means only that the
// in-place edit could not be created.
BOOL CSkinValueField::BeginEdit() {
  if (!m_focusReturn) {
    CWnd* active = CWnd::GetActiveWindow();
    m_focusReturn = active ? active->m_hWnd : nullptr;
  }
  if (m_entryTimer) KillTimer(kEntryTimer);
  m_entryTimer = 0;
  if (CWnd::GetCapture() == this) ::ReleaseCapture();
  m_pressed = FALSE;
  m_dragMode = 0;
  CWnd* parent = GetParent();
  // The parent answers with a window to own the entry dialog, or null to have the edit placed
  // inside the field.
  HWND owner = parent ? reinterpret_cast<HWND>(parent->SendMessage(WM_BAR_ENTRY_OWNER)) : nullptr;
  if (!owner) {
    if (m_edit.m_hWnd) m_edit.DestroyWindow();
    CRect client;
    GetClientRect(&client);
    if (!CreateEditWithFont(&m_edit, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, client, this, kFieldEditId, m_editFont))
      return FALSE;
    // An earlier entry's Enter must not confirm this one.
    m_edit.m_lastKey = 0;
    InitEditText();
    return TRUE;
  }
  // A disabled owner usually has a modal dialog open already, so no second one is started.
  if (!::IsWindow(owner) || !::IsWindowEnabled(owner)) return TRUE;
  CRect screen;
  GetWindowRect(&screen);
  CEntryDlg dialog(CWnd::FromHandle(owner), this, screen, m_editFont);
  // DoModal returns after the dialog has closed; anything but IDOK leaves the value alone.
  if (dialog.DoModal() == IDOK) ApplyText(dialog.m_text);
  if (m_focusReturn) ::SetFocus(m_focusReturn);
  m_focusReturn = nullptr;
  return TRUE;
}

void CSkinValueField::EndInPlaceEntry() {
  if (!m_edit.m_hWnd) return;
  // Text is applied only if a key other than Escape was recorded. With 0, as BeginEdit sets it,
  // the old value stays.
  if (m_edit.m_lastKey != 0 && m_edit.m_lastKey != VK_ESCAPE) {
    CString text;
    m_edit.GetWindowText(text);
    ApplyText(text);
  }
  m_edit.SendMessage(WM_CLOSE);
  // Handling WM_CLOSE may already have destroyed the edit, so the handle is tested again.
  if (m_edit.m_hWnd) m_edit.DestroyWindow();
  Invalidate(TRUE);
  // The window to return to may have been destroyed during the entry.
  if (m_focusReturn && ::IsWindow(m_focusReturn)) ::SetFocus(m_focusReturn);
  m_focusReturn = nullptr;
}

// ---------------------------------------------------------------- CEntryEdit

BEGIN_MESSAGE_MAP(CEntryEdit, CEdit)
  ON_WM_KILLFOCUS()
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CEntryEdit::~CEntryEdit() { m_font.DeleteObject(); }

void CEntryEdit::OnKillFocus(CWnd* next) {
  CEdit::OnKillFocus(next);
  m_lostFocus = TRUE;
  m_exitKey = VK_ESCAPE;
  // Posted rather than sent, so the dialog ends after the focus change has finished.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_ENTRY_LOST_FOCUS);
}

void CEntryEdit::OnLButtonDown(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  // The edit holds the mouse capture, so clicks outside it arrive here too; such a click cancels
  // the entry.
  if (!client.PtInRect(point)) {
    m_exitKey = VK_ESCAPE;
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, IDCANCEL);
    return;
  }
  CEdit::OnLButtonDown(flags, point);
}

void CEntryEdit::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_RETURN || key == VK_ESCAPE) m_exitKey = static_cast<int>(key);
  CEdit::OnKeyDown(key, repeat, flags);
}

// ---------------------------------------------------------------- CEntryDlg

BEGIN_MESSAGE_MAP(CEntryDlg, CDialog)
  ON_MESSAGE(WM_ENTRY_LOST_FOCUS, &CEntryDlg::OnEditLostFocus)
END_MESSAGE_MAP()

CEntryDlg::CEntryDlg(CWnd* owner, CSkinValueField* field, const CRect& rect, CFont* editFont)
    : CDialog(zep::playdeck::IDD_ENTRY, owner), m_field(field), m_rect(rect), m_editFont(editFont) {}

BOOL CEntryDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_edit.SubclassDlgItem(zep::playdeck::IDC_ENTRY_EDIT, this);
  m_edit.MoveWindow(0, 0, m_rect.Width(), m_rect.Height());
  if (m_editFont && m_editFont->m_hObject) {
    LOGFONT lf{};
    m_editFont->GetLogFont(&lf);
    // The edit gets a font of its own, built from the field's description, and deletes it itself
    // without touching the shared one.
    m_edit.m_font.DeleteObject();
    if (m_edit.m_font.CreateFontIndirect(&lf)) m_edit.SetFont(&m_edit.m_font);
  }
  MoveWindow(&m_rect);
  if (m_field) m_field->SetEntryText(&m_edit);
  m_cancelledByFocusLoss = FALSE;
  // Set once the edit has its font and text; until then OnEditLostFocus does nothing.
  m_ready = TRUE;
  SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  m_edit.SetFocus();
  m_edit.SetCapture();
  // FALSE tells the dialog manager that the focus is already set; TRUE would let it choose the
  // control.
  return FALSE;
}

void CEntryDlg::OnOK() {
  // Copied before the dialog ends, because the caller reads m_text when the edit window no longer
  // exists.
  m_edit.GetWindowText(m_text);
  EndDialog(IDOK);
}

LRESULT CEntryDlg::OnEditLostFocus(WPARAM, LPARAM) {
  if (!m_ready) return 0;
  // Losing the focus cancels whatever was typed, whichever exit key was recorded.
  if (m_edit.m_lostFocus) {
    m_cancelledByFocusLoss = TRUE;
    EndDialog(IDCANCEL);
    return 0;
  }
  if (m_edit.m_hWnd && m_edit.m_exitKey != VK_ESCAPE) {
    m_edit.GetWindowText(m_text);
    EndDialog(IDOK);
  } else {
    EndDialog(IDCANCEL);
  }
  return 0;
}
