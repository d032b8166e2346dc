/*
 * Draws the current port's name on a small panel and lets the user choose another port from a list
 * opened over it. OnPaint stores the full name in m_text, which OnMouseMove then gives to the
 * tooltip. A click runs OpenList, which fills a child combo whose entries hold port ids as item
 * data; when its list closes, OnListClosed passes a changed id to the editor, has CloseList
 * destroy the combo and repaints. A non-null m_list therefore means that a choice is still in
 * progress.
 */
#include "plugins/arrange/ui/PortDisplay.h"

#include <string>

#include "platform/afx/ui/DialogMessage.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/WindowDC.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/ArrangeIds.h"
#include "plugins/arrange/doc/Editor.h"
#include "plugins/arrange/doc/SongGuards.h"
#include "plugins/arrange/ui/DrawingSurface.h"
#include "plugins/arrange/ui/ModuleCursor.h"

namespace arrange {

namespace {
constexpr COLORREF kDisplayText = 0xD5FF00;
constexpr UINT kListId = 1;
constexpr int kListDrop = 2000;

CString NoneText() {
  CString none;
  if (!none.LoadString(IDS_PORT_NONE)) none = "NONE";
  return none;
}
}  // namespace

BEGIN_MESSAGE_MAP(CPortDisplay, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
  ON_MESSAGE(WM_PORT_LIST_CLOSED, &CPortDisplay::OnListClosed)
END_MESSAGE_MAP()

CPortDisplay::CPortDisplay() = default;

CPortDisplay::~CPortDisplay() { CloseList(); }

BOOL CPortDisplay::CreateDisplay(CWnd* parent, const RECT& rect) {
  return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, IDC_PORT_DISPLAY);
}

int CPortDisplay::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  if (m_tip.Create(this)) {
    const CRect tool(2, 0, kPortTextRight, kPortTextBottom);
    m_tip.AddTool(this, "", &tool, kPortTool);
    m_tip.SetDelayTime(TTDT_AUTOMATIC, 100);
    m_tip.Activate(TRUE);
  }
  return 0;
}

// Keeps as much of the beginning as fits before "..." and the last four characters, so that a
// number at the end stays visible. With room for ten equally wide characters, "Synthesizer Port
// 12" becomes "Syn...t 12". The result is empty when not even one leading character fits.
CString CPortDisplay::FitText(CDC& dc, const CString& text, int width) {
  if (dc.GetTextExtent(text).cx <= width) return text;
  // Counted in characters, a double-byte one as one.
  const std::u16string wide = text.ToWide();
  const size_t tail = wide.size() < 4 ? wide.size() : 4;
  const CString suffix = CString("...") + CString(wide.data() + wide.size() - tail, static_cast<int>(tail));
  CString fitted;
  for (size_t k = 1; k <= wide.size(); ++k) {
    const CString candidate = CString(wide.data(), static_cast<int>(k)) + suffix;
    if (dc.GetTextExtent(candidate).cx > width) break;
    fitted = candidate;
  }
  return fitted;
}

CString CPortDisplay::PortName() const {
  CEditor* ed = m_doc ? m_doc->GetEditor() : nullptr;
  return ed ? ed->GetPortName() : NoneText();
}

void CPortDisplay::OnPaint() {
  CPaintDC paint(this);
  CRect r;
  GetClientRect(&r);
  m_text = PortName();
  CDC mem;
  CBitmap target;
  if (!mem.CreateCompatibleDC(&paint) || !target.CreateCompatibleBitmap(&paint, r.Width(), r.Height())) return;
  CBitmap* old = mem.SelectObject(&target);
  mem.FillSolidRect(&r, 0x302010);
  // The solid fill stays visible when the picture cannot be loaded.
  CBitmap back;
  if (back.LoadBitmap(IDB_PORT_DISPLAY)) DrawBitmapAt(&mem, back, 0, 0);
  CFont* oldFont = m_font ? mem.SelectObject(m_font) : nullptr;
  mem.SetBkMode(TRANSPARENT);
  mem.SetTextColor(kDisplayText);
  CRect text(kPortTextLeft, kPortTextTop, kPortTextRight, kPortTextBottom);
  mem.DrawText(FitText(mem, m_text, kPortTextWidth), &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (oldFont) mem.SelectObject(oldFont);
  paint.BitBlt(0, 0, r.Width(), r.Height(), &mem, 0, 0, SRCCOPY);
  // target is destroyed before mem, so it has to leave the device context here.
  mem.SelectObject(old);
}

void CPortDisplay::OnMouseMove(UINT flags, CPoint point) {
  if (m_tip.GetSafeHwnd()) {
    // The whole name, also when the panel shows it shortened.
    if (m_tipText != m_text) {
      m_tip.DelTool(this, kPortTool);
      const CRect tool(2, 0, kPortTextRight, kPortTextBottom);
      m_tip.AddTool(this, m_text, &tool, kPortTool);
      m_tipText = m_text;
    }
    MSG msg{GetSafeHwnd(), WM_MOUSEMOVE, flags, MAKELPARAM(point.x, point.y), 0, {point.x, point.y}};
    m_tip.RelayEvent(&msg);
  }
  CWnd::OnMouseMove(flags, point);
}

BOOL CPortDisplay::OnSetCursor(CWnd*, UINT, UINT) {
  ShowModuleCursor(kHandOverCursor);
  return TRUE;
}

void CPortDisplay::OnLButtonDown(UINT flags, CPoint point) {
  OpenList();
  CWnd::OnLButtonDown(flags, point);
}

void CPortDisplay::OpenList() {
  CDocReadGuard read(m_doc);
  CEditor* ed = m_doc ? m_doc->GetEditor() : nullptr;
  if (!read.IsOpen() || !ed) return;
  CloseList();
  CRect r;
  GetClientRect(&r);
  // For a drop-down combo the height given at creation includes the opened list, so the added
  // height is room for the entries, not a taller box.
  r.bottom += kListDrop;
  m_list = std::make_unique<CNotifyCombo>();
  if (!m_list->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST, r, this, kListId)) {
    m_list.reset();
    return;
  }
  if (m_font) m_list->SetFont(m_font);
  const int current = *ed->GetPortRef();
  m_list->SetItemData(m_list->AddString(NoneText()), 0);
  int app = 0, song = 0;
  if (m_doc->GetPortCounts(&app, &song))
    for (int i = 0; i < song; ++i) {
      CString name;
      int id = 0;
      if (!m_doc->GetPortEntry(i, &name, &id, FALSE)) continue;
      m_list->SetItemData(m_list->AddString(id ? name : NoneText()), static_cast<DWORD_PTR>(id));
    }
  // The first entry, with id 0, stays selected when the current port is not in the list.
  int selected = 0;
  for (int i = 0; i < m_list->GetCount(); ++i)
    if (static_cast<int>(m_list->GetItemData(i)) == current) {
      selected = i;
      break;
    }
  m_list->SetCurSel(selected);
  m_list->SetFocus();
  m_list->ShowDropDown(TRUE);
  Invalidate(FALSE);
  UpdateWindow();
}

LRESULT CPortDisplay::OnListClosed(WPARAM wParam, LPARAM) {
  // A list already closed (by a new one, say) has nothing to report.
  if (wParam != WM_PORT_LIST_CLOSED || !m_list) return 0;
  CEditor* ed = m_doc ? m_doc->GetEditor() : nullptr;
  if (m_list && ed) {
    const int sel = m_list->GetCurSel();
    if (sel >= 0) {
      const int chosen = static_cast<int>(m_list->GetItemData(sel));
      if (chosen != *ed->GetPortRef()) ed->SetPort(chosen);
    }
  }
  // The selection has to be read before this, as the combo and its item data go with it.
  CloseList();
  Invalidate(FALSE);
  if (m_focus && m_focus->GetSafeHwnd()) m_focus->SetFocus();
  return 0;
}

// While a list window exists the message counts as used, even when nothing here acts on it; FALSE
// leaves it to the caller. The combo looks first, and key presses it does not take go on to the
// dialog handling.
BOOL CPortDisplay::RouteKeys(MSG* msg) {
  if (!msg || !m_list || !m_list->GetSafeHwnd()) return FALSE;
  if (!m_list->PreTranslateMessage(msg) && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN))
    ::IsDialogMessage(GetSafeHwnd(), msg);
  return TRUE;
}

void CPortDisplay::CloseList() {
  if (!m_list) return;
  if (m_list->GetSafeHwnd()) {
    // Folding an open list raises CBN_CLOSEUP, which CNotifyCombo posts and does not send, so the
    // parent is not called in the middle of this teardown.
    if (m_list->GetDroppedState()) m_list->ShowDropDown(FALSE);
    m_list->DestroyWindow();
  }
  m_list.reset();
}

}  // namespace arrange
