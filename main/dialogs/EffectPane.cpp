/*
 * Implements the header controls of the effect dialogs: a name pane with a tip and in-place
 * editing, a bitmap button, and their shared layout. A double click makes the pane create a child
 * edit, which reports its end to OnEditDone. That call takes over the text if Enter ended the
 * edit, notifies the parent, hides the edit and posts a message; the edit is destroyed when the
 * message arrives. Between the two steps m_closing is set, which blocks a second report and a new
 * edit.
 */
#include "main/dialogs/EffectPane.h"

#include "main/trackwin/ResBitmap.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/EditMargins.h"
#include "platform/afx/ui/Gdi.h"

namespace {
constexpr UINT kPaneBitmap = 182;
constexpr UINT_PTR kTipId = 99;
const CRect kTipArea(0, 0, 100, 10);
// Posted to the pane: the finished edit goes once its own message has been handled.
constexpr UINT WM_PANE_DROPEDIT = WM_USER + 300;
}  // namespace

// ---------------------------------------------------------------- in-place edit

void CEffectPaneEdit::SetColours(COLORREF text, COLORREF background) {
  // The old brush goes first so that colours can be set again. m_coloured records whether the new
  // brush was made; without it CtlColor returns null and the pane uses the default handling.
  m_brush.DeleteObject();
  m_coloured = m_brush.CreateSolidBrush(background);
  m_text = text;
  m_background = background;
}

HBRUSH CEffectPaneEdit::CtlColor(CDC* dc) {
  if (!m_coloured || !dc) return nullptr;
  dc->SetTextColor(m_text);
  dc->SetBkColor(m_background);
  return m_brush;
}

LRESULT CEffectPaneEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Enter and Escape act when the key is released, and those releases do not reach CEdit.
  if (message == WM_KEYUP && wParam == VK_RETURN) {
    m_pane->OnEditDone(NM_RETURN);
    return 0;
  }
  if (message == WM_KEYUP && wParam == VK_ESCAPE) {
    m_pane->OnEditDone(kDiscard);
    return 0;
  }
  const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
  // Reported after the base class has finished its own focus handling. Hiding the edit after Enter
  // can bring this message too; OnEditDone then ignores it because m_closing is set.
  if (message == WM_KILLFOCUS) m_pane->OnEditDone(kDiscard);
  return result;
}

// ---------------------------------------------------------------- pane

BEGIN_MESSAGE_MAP(CEffectPane, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CEffectPane::CEffectPane() = default;

CEffectPane::~CEffectPane() {
  // The edit keeps a raw pointer to the pane and may report a lost focus while its window is
  // destroyed, so this happens while the pane's members and window still exist.
  if (m_edit && m_edit->GetSafeHwnd()) m_edit->DestroyWindow();
  m_edit.reset();
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CEffectPane::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // Without CS_DBLCLKS Windows sends no double-click messages, and the in-place edit could not be
  // opened.
  if (!CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS), nullptr, style | WS_CHILD, rect, parent, id)) return FALSE;
  // The tip is optional: if it cannot be made the pane still works, and RelayToTip returns early.
  if (m_tips.Create(this)) {
    m_tipText.Empty();
    m_tips.AddTool(this, "", &kTipArea, kTipId);
    m_tips.SetDelayTime(TTDT_AUTOMATIC, 100);
    m_tips.Activate(TRUE);
  }
  return TRUE;
}

void CEffectPane::RelayToTip(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_tips.GetSafeHwnd()) return;
  // SetText does not touch the tip. The tool is registered again on the next mouse move, and only
  // if the caption differs from the text it last received.
  if (message == WM_MOUSEMOVE && m_tipText != m_caption) {
    m_tips.DelTool(this, kTipId);
    m_tips.AddTool(this, m_caption, &kTipArea, kTipId);
    m_tipText = m_caption;
  }
  MSG msg{GetSafeHwnd(), message, wParam, lParam};
  m_tips.RelayEvent(&msg);
}

void CEffectPane::SetText(LPCTSTR text) {
  m_caption = text ? text : "";
  if (GetSafeHwnd()) Invalidate();
}

// A hidden edit that still waits for DropEdit no longer counts as editing.
BOOL CEffectPane::IsEditing() const { return m_edit && !m_closing; }

void CEffectPane::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CResBitmap band(&dc, kPaneBitmap, client.Width(), client.Height(), TRUE);
  band.Draw(&dc, 0, 0);
  CFont* old = m_font ? dc.SelectObject(m_font) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kCaptionColour);
  // Leaves 26 pixels free on the right: in a pane 200 wide the caption ends at 174, with an
  // ellipsis if it is longer.
  CRect text(2, 0, client.Width() - 26, 20);
  dc.DrawText(m_caption, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (old) dc.SelectObject(old);
}

void CEffectPane::OnLButtonDblClk(UINT, CPoint point) {
  CRect client;
  GetClientRect(&client);
  // While an edit exists, even one already closing, no second one is made. Only the top 20 rows
  // react: y = 19 is inside, y = 20 is not.
  if (m_edit || !CRect(0, 0, client.Width(), 20).PtInRect(point)) return;
  m_closing = FALSE;
  m_edit = std::make_unique<CEffectPaneEdit>(this);
  // Known before it is made: the edit asks for its colours as it is shown.
  m_edit->SetColours(kEditText, kEditBackground);
  if (!m_edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(0, 3, client.Width(), 18), this,
                      kEditId)) {
    // Drops the object again, since a leftover m_edit would block later double clicks.
    m_edit.reset();
    return;
  }
  if (m_font) m_edit->SetFont(m_font);
  m_edit->SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  m_edit->SetWindowText(m_caption);
  // Selects the whole name, so typing replaces it.
  m_edit->SetSel(0, -1);
  m_edit->SetFocus();
}

void CEffectPane::OnEditDone(UINT code) {
  if (!m_edit || m_closing) return;
  // Set before anything below can move the focus and call this method again.
  m_closing = TRUE;
  if (code == NM_RETURN) {
    CString text;
    m_edit->GetWindowText(text);
    // The caption is replaced before the parent is notified, so a handler that calls GetText gets
    // the new name.
    SetText(text);
    NMHDR hdr{GetSafeHwnd(), GetDlgCtrlID(), NM_RETURN};
    // SendMessage returns after the parent has handled the notice, so the header may live on the
    // stack.
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&hdr));
  }
  m_edit->ShowWindow(SW_HIDE);
  // This runs inside the edit's own WindowProc. Destroying the edit here would delete the object
  // whose method is still on the stack, so the removal is posted.
  PostMessage(WM_PANE_DROPEDIT);
}

void CEffectPane::DropEdit() {
  if (m_edit && m_edit->GetSafeHwnd()) m_edit->DestroyWindow();
  m_edit.reset();
  m_closing = FALSE;
}

LRESULT CEffectPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PANE_DROPEDIT) {
    // Acts only on an edit that has finished, so a message that arrives late cannot close one that
    // is open.
    if (m_closing) DropEdit();
    return 0;
  }
  if (message == WM_SETCURSOR) return TRUE;  // no cursor of its own
  // The range covers moves and the button messages up to the middle button's release. The tip only
  // gets a copy; the message still goes on to the normal handling.
  if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP) RelayToTip(message, wParam, lParam);
  // The edit's colour query, which comes while it is being made.
  if (message == WM_CTLCOLOREDIT && m_edit && ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == static_cast<int>(kEditId))
    if (HBRUSH brush = m_edit->CtlColor(CWnd::DCFromHandle(wParam))) return reinterpret_cast<LRESULT>(brush);
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- image button

BEGIN_MESSAGE_MAP(CImageButton, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

BOOL CImageButton::Create(const RECT& rect, CWnd* parent, UINT id, UINT releasedBitmap, UINT pressedBitmap) {
  // Stored before the window is made, because it is created visible and its painting needs the
  // released bitmap.
  m_released = releasedBitmap;
  m_pressed = pressedBitmap;
  return CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS), nullptr, WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void CImageButton::OnPaint() {
  CPaintDC dc(this);
  CResBitmap released(&dc, m_released);
  released.Draw(&dc, 0, 0);
}

void CImageButton::OnLButtonDown(UINT, CPoint) {
  SetFocus();
  // Carries out any pending paint now, so that it cannot draw the released picture over the
  // pressed one.
  UpdateWindow();
  {
    CClientDC dc(this);
    CResBitmap pressed(&dc, m_pressed);
    pressed.Draw(&dc, 0, 0);
  }
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), reinterpret_cast<LPARAM>(GetSafeHwnd()));
  // The command is handled before SendMessage returns, so the pressed picture stays up meanwhile.
  // The handler may have destroyed this window, hence the check before repainting.
  if (GetSafeHwnd()) Invalidate();
}

// The second press of a double click sends no command to the parent.
void CImageButton::OnLButtonDblClk(UINT, CPoint) { Invalidate(); }

void CEffectHeader::Create(CWnd* dialog, int width, CEffectPane& name, UINT nameId, CImageButton& program, UINT programId,
                           CImageButton& file, UINT fileId) {
  // For a width of 400 the name covers x 42 to 305, the program button 305 to 323 and the file
  // button 369 to 391.
  name.Create(WS_VISIBLE, CRect(42, 6, width - 95, 26), dialog, nameId);
  name.SetPaneFont(dialog->GetFont());
  program.Create(CRect(width - 95, 6, width - 77, 26), dialog, programId, 184, 185);
  file.Create(CRect(width - 31, 5, width - 9, 27), dialog, fileId, 186, 187);
}

// Must give the same places as Create, but as position and size: the name's right edge width - 95
// becomes the extent width - 137. Controls without a window are skipped.
void CEffectHeader::Place(int width, CEffectPane& name, CImageButton& program, CImageButton& file) {
  if (name.GetSafeHwnd()) name.MoveWindow(42, 6, width - 137, 20);
  if (program.GetSafeHwnd()) program.MoveWindow(width - 95, 6, 18, 20);
  if (file.GetSafeHwnd()) file.MoveWindow(width - 31, 5, 22, 22);
}

void CEffectHeader::Paint(CDC& dc, int width) {
  CResBitmap band(&dc, 181, width, kHeight, TRUE);
  band.Draw(&dc, 0, 0);
  CResBitmap left(&dc, 13031);
  left.Draw(&dc, 0, 0);
  CResBitmap right(&dc, 13032);
  right.Draw(&dc, width - 67, 0);
}
