/*
 * Runs the bar of an effect editor: a program selector with a drop-down list and a rename box, a
 * list button and an on/off button. CEffectBar holds the panel, and the panel holds the selector
 * and paints the two buttons itself. What the user does leaves as WM_NOTIFY messages sent to the
 * notify window, which may destroy windows while it handles them, so several handlers check their
 * handle afterwards. The rename box reports to the selector, which hides it at once and deletes it
 * from a posted message.
 */
#include "plugins/waveblend/views/EffectBar.h"

#include <cstdlib>
#include <map>

#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/EditMargins.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Resource.h"
#include "plugins/waveblend/views/MixItem.h"

namespace zep::mixview {

namespace {

// The list's menu ids start here: program 3 has id 25003. Zero stays free to mean that nothing was
// chosen.
constexpr UINT kListFirst = 25000;
constexpr COLORREF kFieldText = RGB(255, 128, 64);

// The bitmap copied at (x, y) of a device context, at its own size or the width asked.
void Put(CDC* dc, CStripArt* art, UINT id, int x, int y, int width = -1) {
  // Without art nothing is drawn. A width can only narrow the bitmap, never stretch it.
  if (!art) return;
  const CSize size = CStripArt::SizeOf(id);
  BlitBitmap(dc, x, y, width < 0 ? size.cx : std::min<int>(width, size.cx), size.cy, art->Get(id), 0, 0);
}

}  // namespace

// The bar's font from string 32894: "size in tenths of a point,face".
void CreateBarFont(CFont* font) {
  // "90,Arial" gives 9 points. A missing string, or one with no comma or with the comma first,
  // keeps the defaults, and a size that is not a positive number falls back to 80.
  CString spec;
  int tenths = 80;
  CString face = "Arial";
  if (spec.LoadString(32894)) {
    const int comma = spec.Find(',');
    if (comma > 0) {
      tenths = std::atoi(static_cast<LPCTSTR>(spec.Left(comma)));
      face = spec.Mid(comma + 1);
    }
  }
  font->CreatePointFont(tenths > 0 ? tenths : 80, face);
}

void SetEditorIcon(CWnd* frame, UINT iconId) {
  // Loaded once for the module's life: every editor of that kind shows the same icon.
  static std::map<UINT, HICON> loaded;
  // The lookup adds a null entry for a new id, so an icon that failed to load is tried again at
  // the next call.
  HICON& icon = loaded[iconId];
  if (!icon) icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(iconId));
  if (!icon || !frame || !frame->GetSafeHwnd()) return;
  // TRUE sets the large icon and FALSE the small one; both get the same handle.
  frame->SendMessage(WM_SETICON, TRUE, reinterpret_cast<LPARAM>(icon));
  frame->SendMessage(WM_SETICON, FALSE, reinterpret_cast<LPARAM>(icon));
}

// ---- CProgramNameEdit ----

BEGIN_MESSAGE_MAP(CProgramNameEdit, CEdit)
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

BOOL CProgramNameEdit::PreTranslateMessage(MSG* msg) {
  // With Alt held the keys come as the system messages, so both forms are caught.
  const bool down = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  const bool up = msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
  if ((down || up) && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    // Taken on the release; the press is kept from the frame's keys.
    if (up) Send(msg->wParam == VK_RETURN ? static_cast<UINT>(NM_RETURN) : kProgramEditEnd);
    return TRUE;
  }
  return CEdit::PreTranslateMessage(msg);
}

BOOL CProgramNameEdit::CreateRenameBox(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  // Known before it is made: the box asks for its colours as it is shown.
  SetColours(kRenameText, kRenameBackground);
  if (!Create(style, rect, parent, id)) return FALSE;
  // The zero holds both margins, left in the low word and right in the high word.
  SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  return TRUE;
}

void CProgramNameEdit::OnKillFocus(CWnd* next) {
  // The base handler goes first because Send may end with the box destroyed.
  CEdit::OnKillFocus(next);
  Send(kProgramEditEnd);
}

void CProgramNameEdit::Send(UINT code) {
  // A box sends one notice in its life. After Enter has sent NM_RETURN, the loss of focus that
  // follows would otherwise send kProgramEditEnd as well.
  if (m_ended || !GetSafeHwnd()) return;
  CWnd* parent = GetParent();
  if (!parent) return;
  NMHDR n{m_hWnd, kRenameEditId, code};
  // The parent may destroy the box while it handles the notice: nothing of it is touched after.
  m_ended = true;
  parent->SendMessage(WM_NOTIFY, kRenameEditId, reinterpret_cast<LPARAM>(&n));
}

// ---- CProgramSelector ----

BEGIN_MESSAGE_MAP(CProgramSelector, CWnd)
  ON_WM_CREATE()
  ON_WM_MOUSEMOVE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_KEYUP()
  ON_WM_DESTROY()
  ON_MESSAGE(CProgramSelector::kCloseRename, &CProgramSelector::OnCloseRename)
END_MESSAGE_MAP()

CProgramSelector::~CProgramSelector() { EndRename(); }

BOOL CProgramSelector::Create(CWnd* parent, const CRect& rect, UINT id, CStripArt* art) {
  // The selector only borrows the art, and has it before the window exists and can be asked to
  // paint.
  m_art = art;
  return CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

namespace {
constexpr UINT kNameTool = 10264;
const CRect kNameToolRect(4, 4, 236, 22);
}  // namespace

int CProgramSelector::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // A tip that cannot be made does not fail the window; OnMouseMove checks for it. The tool starts
  // with no text and gets the name at the first mouse move.
  if (m_tip.Create(this)) {
    m_tip.AddTool(this, "", &kNameToolRect, kNameTool);
    m_tip.SetDelayTime(TTDT_AUTOMATIC, 100);
    m_tip.Activate(TRUE);
  }
  return 0;
}

void CProgramSelector::OnMouseMove(UINT flags, CPoint at) {
  if (m_tip.GetSafeHwnd()) {
    // The tool is registered again only when the name shown has changed, not at every move.
    if (m_tipText != m_text) {
      m_tip.DelTool(this, kNameTool);
      m_tip.AddTool(this, m_text, &kNameToolRect, kNameTool);
      m_tipText = m_text;
    }
    MSG msg{GetSafeHwnd(), WM_MOUSEMOVE, flags, MAKELPARAM(at.x, at.y), 0, {at.x, at.y}};
    m_tip.RelayEvent(&msg);
  }
  CWnd::OnMouseMove(flags, at);
}

LRESULT CProgramSelector::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The rename box's colour query is answered by the box itself.
  if (LRESULT brush = 0; m_edit && m_edit->AnswersColour(message, wParam, lParam, &brush)) return brush;
  return CWnd::WindowProc(message, wParam, lParam);
}

CRect CProgramSelector::ArrowRect() const {
  CRect client;
  GetClientRect(&client);
  // The right-hand 18 pixels: in a selector 232 wide the arrow runs from 214 to 232. The rename
  // box and the double-click area stop where it starts.
  return CRect(client.right - 18, 0, client.right, 20);
}

// Changes the display without telling anyone; Step and ShowList send the notice themselves. An
// index out of range leaves the selection as it was.
void CProgramSelector::SelectIndex(int i) {
  if (i < 0 || i >= static_cast<int>(m_names.size())) return;
  m_current = i;
  m_text = m_names[static_cast<size_t>(i)];
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// With duplicate names the first one is taken. If none matches, the selection and the text stay as
// they are.
bool CProgramSelector::SelectByName(const CString& name) {
  for (size_t i = 0; i < m_names.size(); ++i)
    if (m_names[i] == name) {
      SelectIndex(static_cast<int>(i));
      return true;
    }
  return false;
}

bool CProgramSelector::GetName(int i, CString* out) const {
  if (i < 0 || i >= static_cast<int>(m_names.size())) return false;
  // `out` may be null when the caller only wants to know whether the index exists.
  if (out) *out = m_names[static_cast<size_t>(i)];
  return true;
}

void CProgramSelector::Notify(UINT code) {
  CWnd* parent = GetParent();
  NMHDR n{};
  CWnd* to = m_target ? m_target : parent;
  if (!to) return;
  // With a target set, the notice carries the parent's handle and id, so the target sees the panel
  // as the sender. Otherwise it carries the selector's own.
  if (m_target && parent) n = NMHDR{parent->GetSafeHwnd(), static_cast<UINT_PTR>(parent->GetDlgCtrlID()), code};
  else n = NMHDR{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), code};
  to->SendMessage(WM_NOTIFY, n.idFrom, reinterpret_cast<LPARAM>(&n));
}

void CProgramSelector::ShowList() {
  if (m_names.empty() || !GetSafeHwnd()) return;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  for (size_t i = 0; i < m_names.size(); ++i)
    menu.AppendMenu(MF_STRING | (static_cast<int>(i) == m_current ? MF_CHECKED : 0), kListFirst + static_cast<UINT>(i),
                    m_names[i]);
  CRect r;
  GetWindowRect(&r);
  // TPM_RETURNCMD makes the call return the chosen id, or 0 if the menu is dismissed, instead of
  // sending a command. Picking the program already current still sends the notice.
  const UINT chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, r.left, r.bottom, GetParent());
  menu.DestroyMenu();
  if (chosen >= kListFirst && chosen < kListFirst + m_names.size()) {
    SelectIndex(static_cast<int>(chosen - kListFirst));
    Notify(kProgramChanged);
  }
}

void CProgramSelector::Step(UINT command) {
  if (command == kCmdProgramList) {
    m_arrowPressed = true;
    Invalidate(FALSE);
    ShowList();
    m_arrowPressed = false;
    // ShowList may have sent a notice whose receiver destroyed this window, so the handle is
    // checked again.
    if (GetSafeHwnd()) Invalidate(FALSE);
    return;
  }
  // The ends do not wrap: up from program 0 gives -1, which the range check refuses without a
  // notice. An unknown command gives -1 as well.
  const int to = command == kCmdProgramUp ? m_current - 1 : command == kCmdProgramDown ? m_current + 1 : -1;
  if (to < 0 || to >= static_cast<int>(m_names.size())) return;
  SelectIndex(to);
  Notify(kProgramChanged);
}

void CProgramSelector::BeginRename() {
  // One rename at a time: a second request leaves the open box and its text alone.
  if (m_edit || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  auto* edit = new CProgramNameEdit;
  // Known before it is made: the box asks for its colours as it is shown.
  m_edit = edit;
  if (!edit->CreateRenameBox(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(0, 3, client.right - 18, 18), this,
                             kRenameEditId)) {
    m_edit = nullptr;
    delete edit;
    return;
  }
  if (m_font) m_edit->SetFont(m_font);
  m_edit->SetWindowText(m_text);
  // Selects the whole name, so that typing replaces it.
  m_edit->SetSel(0, -1);
  m_edit->SetFocus();
}

// Removes the open box and one still waiting to be deleted. The pointers are cleared, so the
// destructor finds nothing left after OnDestroy has run.
void CProgramSelector::EndRename() {
  for (CProgramNameEdit* edit : {m_edit, m_closing}) {
    if (!edit) continue;
    if (edit->GetSafeHwnd()) edit->DestroyWindow();
    delete edit;
  }
  m_edit = m_closing = nullptr;
}

void CProgramSelector::CloseRenameLater() {
  if (!m_edit) return;
  OnCloseRename(0, 0);  // one waiting from before goes now
  // m_edit is cleared before the box is hidden, so a notice arriving meanwhile no longer passes
  // the test in OnNotify. The posted message deletes the box once its own handler has returned.
  m_closing = m_edit;
  m_edit = nullptr;
  m_closing->ShowWindow(SW_HIDE);
  PostMessage(kCloseRename, 0, 0);
}

LRESULT CProgramSelector::OnCloseRename(WPARAM, LPARAM) {
  // The pointer is taken and cleared first, so a nested call finds nothing to delete. It is null
  // if EndRename got there before the posted message.
  CProgramNameEdit* edit = m_closing;
  m_closing = nullptr;
  if (edit) {
    if (edit->GetSafeHwnd()) edit->DestroyWindow();
    delete edit;
  }
  return 0;
}

BOOL CProgramSelector::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* n = reinterpret_cast<const NMHDR*>(lParam);
  if (!n || n->idFrom != kRenameEditId || !m_edit) return CWnd::OnNotify(wParam, lParam, result);
  // The box is inside its own handler now: it goes from view at once and is destroyed later.
  const bool entered = n->code == static_cast<UINT>(NM_RETURN);
  // Read before CloseRenameLater, which clears m_edit. Only the text shown changes here; m_names
  // keeps the old name, and the receiver of NM_RETURN learns that a new one was entered.
  if (entered) m_edit->GetWindowText(m_text);
  if (entered || n->code == kProgramEditEnd) {
    CloseRenameLater();
    if (entered) Notify(static_cast<UINT>(NM_RETURN));
    else if (CWnd* frame = GetParentFrame()) frame->SetFocus();
    Invalidate(FALSE);
  }
  *result = 0;
  return TRUE;
}

void CProgramSelector::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC mem;
  CBitmap canvas;
  // Everything is drawn on a bitmap in memory and copied in one go, which together with
  // OnEraseBkgnd avoids flicker.
  if (!mem.CreateCompatibleDC(&paint) || !canvas.CreateCompatibleBitmap(&paint, client.Width(), client.Height())) return;
  CBitmap* old = mem.SelectObject(&canvas);
  Put(&mem, m_art, 10246, 0, 0, client.Width());
  const CRect arrow = ArrowRect();
  Put(&mem, m_art, m_arrowPressed ? 10248 : 10247, arrow.left, arrow.top);
  CFont* oldFont = m_font ? mem.SelectObject(m_font) : nullptr;
  mem.SetBkMode(TRANSPARENT);
  mem.SetTextColor(kFieldText);
  CRect text(4, 4, client.Width() - 24, 24);
  mem.DrawText(m_text, &text, DT_END_ELLIPSIS | DT_NOPREFIX | DT_VCENTER | DT_SINGLELINE);
  if (oldFont) mem.SelectObject(oldFont);
  paint.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  // The old bitmap goes back first: the canvas is destroyed before `mem`, and GDI does not delete
  // a bitmap that is still selected.
  mem.SelectObject(old);
}

// TRUE says the background is done, so Windows does not clear it before OnPaint covers it.
BOOL CProgramSelector::OnEraseBkgnd(CDC*) { return TRUE; }

void CProgramSelector::OnLButtonDown(UINT, CPoint at) {
  // While the rename box has the focus, a click on the arrow does not open the list.
  const bool renaming = m_edit && m_edit->GetSafeHwnd() && CWnd::GetFocus() == m_edit;
  if (ArrowRect().PtInRect(at) && !renaming) Step(kCmdProgramList);
  if (CWnd* parent = GetParent(); parent && !m_edit) parent->SetFocus();
}

void CProgramSelector::OnLButtonDblClk(UINT, CPoint at) {
  CRect client;
  GetClientRect(&client);
  if (CRect(0, 0, client.right - 18, 20).PtInRect(at)) BeginRename();
}

void CProgramSelector::OnKeyUp(UINT key, UINT, UINT) {
  // The high bit is set while Ctrl is down; without it the arrow keys do nothing here.
  if (!(::GetKeyState(VK_CONTROL) & 0x8000)) return;
  if (key == VK_UP) Step(kCmdProgramUp);
  else if (key == VK_DOWN) Step(kCmdProgramDown);
  else if (key == VK_RIGHT) Step(kCmdProgramList);
}

void CProgramSelector::OnDestroy() {
  // WM_DESTROY reaches the selector before its children, so the box still has its window and can
  // be destroyed and deleted in order.
  EndRename();
  CWnd::OnDestroy();
}

// ---- CEffectBarPanel ----

BEGIN_MESSAGE_MAP(CEffectBarPanel, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

int CEffectBarPanel::SelectorWidth(int w) { return w < 250 ? 140 : w < 344 ? w - 110 : 232; }
// Follows the same steps as SelectorWidth. At a width of 300 both give 190, so the end piece,
// painted at 190 + 42 = 232, starts where the selector ends, since that begins at 42.
int CEffectBarPanel::FieldEnd(int w) { return w < 250 ? 140 : w < 344 ? 140 + (w - 250) : 232; }

BOOL CEffectBarPanel::Create(CWnd* bar, CWnd* notify, CStripArt* art) {
  m_art = art;
  m_notify = notify;
  // WS_CLIPCHILDREN keeps the panel's painting off the selector.
  if (!CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN, CRect(0, 0, 343, 32), bar, kPanelId))
    return FALSE;
  CreateBarFont(&m_font);
  if (!m_selector.Create(this, CRect(42, 5, 142, 25), kSelectorId, art)) return FALSE;
  m_selector.SetFont(&m_font);
  m_selector.SetNotifyTarget(notify);
  return TRUE;
}

CRect CEffectBarPanel::ListButtonRect() const {
  CRect client;
  GetClientRect(&client);
  const int f = FieldEnd(client.Width());
  // OnPaint draws the button at the same f + 78, so the two must change together. At a width of
  // 300 it runs from 268 to 290.
  return CRect(f + 78, 5, f + 100, 27);
}

// Sets the state shown without sending a notice; only a click on the button sends one.
void CEffectBarPanel::SetOn(bool on) {
  m_on = on;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CEffectBarPanel::SetDimmed(bool dimmed) {
  m_dimmed = dimmed;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CEffectBarPanel::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // The first size message comes while the panel is being created, before the selector has a
  // window.
  if (m_selector.GetSafeHwnd()) m_selector.MoveWindow(42, 5, SelectorWidth(cx), 20);
}

void CEffectBarPanel::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC mem;
  CBitmap canvas;
  if (!m_art || !mem.CreateCompatibleDC(&paint) || !canvas.CreateCompatibleBitmap(&paint, client.Width() + 1, 32)) return;
  CBitmap* old = mem.SelectObject(&canvas);
  // The background stretched over the width, the end piece after the field, then the buttons.
  CDC art;
  if (art.CreateCompatibleDC(&paint)) {
    CBitmap* back = m_art->Get(10280);
    CBitmap* was = art.SelectObject(back);
    const CSize size = CStripArt::SizeOf(10280);
    mem.StretchBlt(0, 0, client.Width() + 1, 32, &art, 0, 0, size.cx, size.cy, SRCCOPY);
    // The bitmap belongs to the art and is used again, so it must not stay selected in this device
    // context.
    art.SelectObject(was);
  }
  const int f = FieldEnd(client.Width());
  Put(&mem, m_art, 10281, f + 42, 0, CStripArt::SizeOf(10281).cx - 2);
  Put(&mem, m_art, m_listPressed ? 10245 : 10244, f + 78, 5);
  // The dimmed picture goes before the on and off ones.
  Put(&mem, m_art, m_dimmed ? 10251 : m_on ? 10252 : 10250, 9, 4);
  paint.BitBlt(0, 0, client.Width(), 32, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}

BOOL CEffectBarPanel::OnEraseBkgnd(CDC*) { return TRUE; }

void CEffectBarPanel::Send(int which, int state) {
  CWnd* to = m_notify ? m_notify : GetParent();
  if (!to) return;
  // Button 1 is the list and button 2 the on/off switch. The notice lives on the stack for the
  // length of the call, so the receiver must not keep a pointer to it.
  CEffectBarNotify n{{m_hWnd, kPanelId, static_cast<UINT>(NM_CLICK)}, this, which, state};
  to->SendMessage(WM_NOTIFY, kPanelId, reinterpret_cast<LPARAM>(&n));
}

void CEffectBarPanel::OnLButtonDown(UINT, CPoint at) {
  // With the capture held, the release comes here even when the mouse has left the panel.
  SetCapture();
  if (ListButtonRect().PtInRect(at)) {
    m_listPressed = true;
    Invalidate(FALSE);
    // Paints the pressed button now, because Send returns only when the receiver is done. The list
    // acts on the press, the on/off button on the release.
    UpdateWindow();
    Send(1, 1);
    m_listPressed = false;
    if (GetSafeHwnd()) Invalidate(FALSE);
  } else if (OnOffRect().PtInRect(at)) {
    m_onPressed = true;
    Invalidate(FALSE);
  }
  if (GetSafeHwnd()) SetFocus();
}

void CEffectBarPanel::OnLButtonUp(UINT, CPoint at) {
  if (CWnd::GetCapture() == this) ReleaseCapture();
  if (m_onPressed) {
    m_onPressed = false;
    // Letting go outside the button cancels the click. Inside, the state flips first, so the
    // notice carries the new one.
    if (OnOffRect().PtInRect(at)) {
      m_on = !m_on;
      Invalidate(FALSE);
      Send(2, m_on ? 1 : 0);
    } else {
      Invalidate(FALSE);
    }
  }
  if (GetSafeHwnd()) SetFocus();
}

BOOL CEffectBarPanel::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (::GetKeyState(VK_CONTROL) & 0x8000)) {
    switch (msg->wParam) {
      // Ctrl+Left sends the same notice as a click on the list button; the other arrows drive the
      // selector.
      case VK_LEFT: Send(1, 1); return TRUE;
      case VK_UP: m_selector.Step(kCmdProgramUp); return TRUE;
      case VK_RIGHT: m_selector.Step(kCmdProgramList); return TRUE;
      case VK_DOWN: m_selector.Step(kCmdProgramDown); return TRUE;
      default: break;
    }
  }
  return CWnd::PreTranslateMessage(msg);
}

// ---- CEffectBar ----

BEGIN_MESSAGE_MAP(CEffectBar, CWnd)
  ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CEffectBar::Create(CWnd* frame, int width, CWnd* notify) {
  if (!CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, width, kHeight), frame, 0))
    return FALSE;
  // Without a notify window the notices go to the frame.
  if (!m_panel.Create(this, notify ? notify : frame, &m_art)) return FALSE;
  m_panel.MoveWindow(0, 0, std::max(1, width - 2), kHeight);
  return TRUE;
}

void CEffectBar::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // The panel is 2 pixels narrower than the bar, 298 for 300, and never less than 1. The check
  // covers the size message sent before the panel exists.
  if (m_panel.GetSafeHwnd()) m_panel.MoveWindow(0, 0, std::max(1, cx - 2), cy);
}

CRect CEffectBar::GetListButtonRect() const {
  CRect r = const_cast<CEffectBarPanel&>(m_panel).ListButtonRect();
  // Turns the panel's client coordinates into screen coordinates once it has a window.
  if (m_panel.GetSafeHwnd()) m_panel.ClientToScreen(&r);
  return r;
}

}  // namespace zep::mixview
