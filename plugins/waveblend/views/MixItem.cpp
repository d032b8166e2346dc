/*
 * Implements controls that have no window of their own: they paint on an owner window, and a group
 * hands them that window's input. HandleMessage finds the control under the pointer or the focused
 * one, converts the point to the control's own coordinates and calls its handler. User changes go
 * through CommitValue, which redraws and reports to the owner, by WM_NOTIFY through the group and,
 * where asked for, by WM_MIX_ITEMSTATUS. Rectangles are kept in scrolled content coordinates, so
 * the scroll position is added to client points and subtracted from rectangles. The owner, not the
 * control, keeps track of the focus.
 */
#include "plugins/waveblend/views/MixItem.h"

#include <algorithm>
#include <new>

#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/EditMargins.h"
#include "platform/afx/ui/WindowDC.h"

namespace zep::mixview {

// A null bitmap draws nothing, so controls can pass an optional picture without testing it.
void BlitBitmap(CDC* dc, int x, int y, int w, int h, CBitmap* bitmap, int sx, int sy) {
  if (!bitmap || !dc) return;
  CDC src;
  if (!src.CreateCompatibleDC(dc)) return;
  CBitmap* old = src.SelectObject(bitmap);
  dc->BitBlt(x, y, w, h, &src, sx, sy, SRCCOPY);
  // A bitmap can be selected into only one DC at a time, so it has to be released for the next
  // drawing.
  src.SelectObject(old);
}

// ---- CMixItem ----

void CMixItem::Init(const CRect& rect, CWnd* owner, int changeParam, BOOL sendChange) {
  // The drawing code tests this only for zero or not; SetVisible writes the same 5 and 0. Value,
  // range and group are left as they were.
  m_visibility = 5;
  m_tooltip = FALSE;
  m_nStyle = 0x10;  // solid line
  m_rect = m_layout = rect;
  m_offset = CPoint(0, 0);
  m_text.Empty();
  m_owner = owner;
  m_changeParam = changeParam;
  m_sendChange = sendChange;
}

void CMixItem::SetValue(int v) {
  // m_previous moves along, so a value set by the program is not reported as a user's change. It
  // is stored unclamped.
  m_value = m_previous = v;
  Redraw();
}

void CMixItem::SetRange(int min, int max, BOOL redraw) {
  m_min = min;
  m_max = max;
  // Brings the value into the new range without notifying the owner.
  ClampValue();
  if (redraw) Redraw();
}

// std::clamp needs its upper bound to be no less than the lower one; with a reversed range the
// value becomes m_min.
void CMixItem::ClampValue() { m_value = std::clamp(m_value, m_min, std::max(m_min, m_max)); }

// The common end of user changes. Clamping comes first, so a step beyond the limit is no change:
// 127 plus 10 falls back to 127, equals m_previous and sends nothing.
void CMixItem::CommitValue() {
  ClampValue();
  if (m_value == m_previous) return;
  // Marks a change for OnLButtonUp, which tells the owner when the button is released.
  m_dragState = 1;
  // Updated before the owner is called: the messages are handled synchronously, and a handler that
  // commits again must not find the same change pending.
  m_previous = m_value;
  Redraw();
  if (m_owner) Notify(NM_CLICK);
  SendChangeMessage();
}

void CMixItem::StepValue(int delta) {
  m_value += delta;
  CommitValue();
}

void CMixItem::SetText(const CString& text) {
  m_text = text;
  Redraw();
}

void CMixItem::SendChangeMessage() {
  if (m_sendChange && m_owner && m_owner->GetSafeHwnd())
    m_owner->SendMessage(WM_MIX_ITEMSTATUS, static_cast<WPARAM>(m_changeParam), reinterpret_cast<LPARAM>(this));
}

void CMixItem::Notify(UINT code) {
  // The code travels as wParam and is packed into a MixItemNotify by the group. A control that
  // belongs to no group stays silent.
  if (m_group) m_group->ForwardMessage(WM_NOTIFY, code, reinterpret_cast<LPARAM>(this));
}

void CMixItem::TakeFocus() {
  if (m_owner && m_owner->GetSafeHwnd()) {
    // SetFocus first makes an open name box lose the focus and send its end notification; then the
    // owner hears that this control has the focus. The redraw comes last so that it can show the
    // new state.
    m_owner->SetFocus();
    Notify(NM_SETFOCUS);
  }
  Redraw();
}

void CMixItem::SetVisible(BOOL shown) {
  m_visibility = shown ? 5 : 0;
  // Redraw skips a hidden control, so hiding leaves the old picture until the owner repaints that
  // area.
  Redraw();
}

void CMixItem::SetOffset(int dx, int dy) {
  m_offset = CPoint(dx, dy);
  // Starts from the layout position, so offsets replace each other: with a layout left of 10,
  // offsets of 5 and then 8 give 18, not 23.
  m_rect = m_layout;
  m_rect.OffsetRect(dx, dy);
}

CPoint CMixItem::Scroll() const {
  if (!m_owner || !m_owner->GetSafeHwnd()) return CPoint(0, 0);
  return CPoint(m_owner->GetScrollPos(SB_HORZ), m_owner->GetScrollPos(SB_VERT));
}

CMixItem* CMixItem::GetFocusedItem() const {
  // The owner fills this in through the pointer in lParam; it stays null if the owner does not
  // answer.
  CMixItem* focused = nullptr;
  if (m_owner && m_owner->GetSafeHwnd()) m_owner->SendMessage(WM_MIX_GETCURSORITEM, 0, reinterpret_cast<LPARAM>(&focused));
  return focused;
}

// Paints at once into the client area instead of invalidating it. The client rectangle is moved
// into content coordinates first: 200 pixels scrolled by 300 cover 300 to 500, so a control at 520
// is skipped.
void CMixItem::Redraw() {
  if (!m_owner || !m_owner->GetSafeHwnd() || !m_visibility) return;
  CRect client;
  m_owner->GetClientRect(&client);
  client.OffsetRect(Scroll());
  CRect meet;
  if (!meet.IntersectRect(&client, &m_rect)) return;
  CClientDC dc(m_owner);
  Draw(&dc);
}

// For the owner's own painting: clip is in client coordinates, and a control that it touches
// anywhere is drawn whole.
void CMixItem::DrawClipped(CDC* dc, const CRect& clip) {
  if (!m_visibility) return;
  CRect box = clip;
  box.OffsetRect(Scroll());
  CRect meet;
  if (meet.IntersectRect(&box, &m_rect)) Draw(dc);
}

BOOL CMixItem::IsOutsideDeadZone(int x, int y) const {
  if (!m_pressed) return TRUE;
  // A square of 4 pixels, open at the far side: after a press at 10, positions 8 to 11 are inside
  // and 12 is outside.
  return !(x >= m_pressX - 2 && x < m_pressX + 2 && y >= m_pressY - 2 && y < m_pressY + 2);
}

void CMixItem::OnLButtonUp(UINT, int, int) {
  // The owner gets one release message, and only if CommitValue found a change since the last one.
  if (m_dragState != 1) return;
  m_dragState = 2;
  if (m_owner && m_owner->GetSafeHwnd()) m_owner->SendMessage(WM_MIX_ITEMRELEASED, 0, reinterpret_cast<LPARAM>(this));
}

void CMixItem::OnLButtonDown(UINT, int x, int y) {
  m_pressX = x;
  m_pressY = y;
  TakeFocus();
}

void CMixItem::OnRButtonUp(UINT, int, int) {
  if (m_owner) Notify(NM_RCLICK);
}

void CMixItem::OnCommand(UINT id) {
  switch (id) {
    case kCmdAdd1: StepValue(1); break;
    case kCmdSubtract1: StepValue(-1); break;
    case kCmdAdd10: StepValue(10); break;
    case kCmdSubtract10: StepValue(-10); break;
    default: break;
  }
}

// ---- CMixTxtItem ----

CMixTxtItem::~CMixTxtItem() { EndEdit(); }

void CMixTxtItem::Setup(const CRect& rect, CWnd* owner, int changeParam, CBitmap* background, CFont* font,
                        BOOL sendChange) {
  m_background = background;
  m_font = font;
  Init(rect, owner, changeParam, sendChange);
}

void CMixTxtItem::SetTextColor(COLORREF colour) {
  if (colour == m_textColour) return;
  m_textColour = colour;
  Redraw();
}

CMixItemEdit* CMixTxtItem::BeginEdit() {
  // A second call while the box is open returns the same box and keeps the text typed so far.
  if (m_edit) return m_edit;
  if (!m_owner || !m_owner->GetSafeHwnd()) return nullptr;
  auto* edit = new CMixItemEdit(m_owner, this);
  CRect r = m_rect;
  r.OffsetRect(-Scroll());
  // Known before it is made: the box asks for its colours as it is shown.
  edit->SetColours(kItemEditText, kItemEditBackground);
  // Set before Create because messages already reach the owner while the box is being made; a
  // failure takes it back.
  m_edit = edit;
  if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r, m_owner, kNameEditId)) {
    m_edit = nullptr;
    delete edit;
    return nullptr;
  }
  edit->SendMessage(EM_SETMARGINS, EC_LEFTMARGIN, 0);
  if (m_font) edit->SetFont(m_font);
  edit->SetWindowText(m_text);
  // Selects the whole name, so that typing replaces it.
  edit->SetSel(0, -1);
  edit->SetFocus();
  // Read again from the member: if a handler ended the edit during SetFocus, the caller gets null
  // and not a deleted box.
  return m_edit;
}

void CMixTxtItem::EndEdit() {
  CMixItemEdit* edit = m_edit;
  // Cleared before the window goes: destroying a focused box sends its end notification to the
  // owner, and an EndEdit called from there then finds nothing to do.
  m_edit = nullptr;
  if (!edit) return;
  if (edit->GetSafeHwnd()) edit->DestroyWindow();
  delete edit;
}

CString CMixTxtItem::GetEditText() const {
  CString text;
  if (m_edit && m_edit->GetSafeHwnd()) m_edit->GetWindowText(text);
  return text;
}

void CMixTxtItem::OnLButtonDblClk(UINT, int, int) {
  if (m_editable) BeginEdit();
}

void CMixTxtItem::OnKeyDown(UINT ch, UINT, UINT) {
  if (ch == 13 && m_owner && m_editable) BeginEdit();
}

void CMixTxtItem::OnCommand(UINT id) {
  // The menu command is reported as a right click, so the owner can serve both in one place; the
  // step commands go to the base class.
  if (id == kCmdOpenMenu) Notify(NM_RCLICK);
  else CMixItem::OnCommand(id);
}

void CMixTxtItem::Draw(CDC* dc) {
  if (!m_visibility || !m_owner || !dc) return;
  const int w = m_rect.Width(), h = m_rect.Height();
  CDC mem;
  CBitmap canvas;
  if (!mem.CreateCompatibleDC(dc) || !canvas.CreateCompatibleBitmap(dc, w, h)) return;
  CBitmap* oldCanvas = mem.SelectObject(&canvas);
  if (m_background) {
    BlitBitmap(&mem, 0, 0, w, h, m_background, 0, 0);
  } else {
    mem.FillSolidRect(0, 0, w, h, RGB(0, 0, 0));
  }
  CFont* oldFont = m_font ? mem.SelectObject(m_font) : nullptr;
  mem.SetBkMode(TRANSPARENT);
  mem.SetTextColor(IsFocused() ? m_focusColour : m_textColour);
  CRect box(m_originX, m_originY, m_originX + w, m_originY + h + 2);
  // The box is 2 pixels taller than the control and starts 2 higher, which centres the text one
  // pixel above the middle.
  box.OffsetRect(0, -2);
  mem.DrawText(m_text, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (oldFont) mem.SelectObject(oldFont);
  const CPoint at = ScreenCorner();
  dc->BitBlt(at.x, at.y, w, h, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(oldCanvas);
}

// ---- CColouredEdit ----

void CColouredEdit::SetColours(COLORREF text, COLORREF background) {
  // The brush object holds one handle, so the old one is deleted first. If no new brush can be
  // made, m_coloured is false and CtlColor answers null.
  m_brush.DeleteObject();
  m_coloured = m_brush.CreateSolidBrush(background);
  m_text = text;
  m_background = background;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// The brush stays the edit's own; the caller must not delete it, and the next SetColours does.
HBRUSH CColouredEdit::CtlColor(CDC* dc) {
  if (!m_coloured || !dc) return nullptr;
  dc->SetTextColor(m_text);
  dc->SetBkColor(m_background);
  return m_brush;
}

// For the parent's message handling: true only for this edit's own colour query, and result is
// written only then.
bool CColouredEdit::AnswersColour(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_CTLCOLOREDIT || !GetSafeHwnd() || reinterpret_cast<HWND>(lParam) != m_hWnd) return false;
  HBRUSH brush = CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
  if (!brush) return false;
  *result = reinterpret_cast<LRESULT>(brush);
  return true;
}

// ---- CMixItemEdit ----

BEGIN_MESSAGE_MAP(CMixItemEdit, CEdit)
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CMixItemEdit::Send(UINT code) {
  if (!m_ownerView || !m_ownerView->GetSafeHwnd()) return;
  MixItemNotify n{};
  n.hdr.hwndFrom = m_hWnd;
  n.hdr.idFrom = kNameEditId;
  n.hdr.code = code;
  n.item = m_item;
  // SendMessage returns after the owner has handled it, so the structure can live on the stack;
  // the owner must not keep its address.
  m_ownerView->SendMessage(WM_NOTIFY, kNameEditId, reinterpret_cast<LPARAM>(&n));
}

// Takes Enter and Escape before the edit sees them. The box stays open after either; closing it is
// left to the owner, through EndEdit.
BOOL CMixItemEdit::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
    if (msg->wParam == VK_RETURN) {
      Send(NM_RETURN);
      return TRUE;
    }
    if (msg->wParam == VK_ESCAPE) {
      Send(MIXEDIT_END);
      return TRUE;
    }
  }
  return CEdit::PreTranslateMessage(msg);
}

void CMixItemEdit::OnKillFocus(CWnd* next) {
  // The base class goes first, and nothing follows the notification, because the owner may end the
  // edit in answer to it.
  CEdit::OnKillFocus(next);
  Send(MIXEDIT_END);
}

// ---- CMixBtnItem ----

void CMixBtnItem::Setup(const CRect& rect, CWnd* owner, int changeParam, int style, CBitmap* off, CBitmap* pressed,
                        CBitmap* on, CFont* captionFont, BOOL sendChange) {
  m_style = style;
  m_off = off;
  m_pressedBmp = pressed;
  m_on = on;
  m_font = captionFont;
  Init(rect, owner, changeParam, sendChange);
  // The on/off range is set anew here, so a button with more states needs its SetRange after
  // Setup.
  m_min = 0;
  m_max = 1;
  m_caption = CRect(0, 0, rect.Width(), rect.Height());
}

void CMixBtnItem::SetAlternateBitmaps(CBitmap* off, CBitmap* pressed, CBitmap* on) {
  m_altOff = off;
  m_altPressed = pressed;
  m_altOn = on;
  // Setup overwrites m_style, so this has to be called after it. The pictures show only while
  // m_useAlternate is on as well.
  m_style |= kBtnAlternate;
}

void CMixBtnItem::OnLButtonDown(UINT flags, int x, int y) {
  if (m_style & kBtnHotArea) {
    m_pressed = this;
    // Outside the hot area the press just takes the focus; m_pressedInHot stays unset, so the
    // matching release is ignored.
    if (!m_hot.PtInRect(CPoint(x, y))) {
      CMixItem::OnLButtonDown(flags, x, y);
      return;
    }
    m_pressedInHot = TRUE;
  }
  m_pressedLook = TRUE;
  if (m_style & kBtnMomentary) {
    Redraw();
    // A momentary button is 1 while held: the press commits 1 here and the release commits 0.
    m_value = 1;
    CommitValue();
    CMixItem::OnLButtonDown(flags, x, y);
  } else if (m_style & kBtnToggle) {
    if (m_style & kBtnOnPress) {
      m_previous = m_value;
      m_value = m_value == 0;
      CommitValue();
    } else {
      Redraw();
    }
    CMixItem::OnLButtonDown(flags, x, y);
  } else if (m_style & kBtnMultiState) {
    Redraw();
    CMixItem::OnLButtonDown(flags, x, y);
  }
}

void CMixBtnItem::OnLButtonUp(UINT flags, int x, int y) {
  if (m_style & kBtnHotArea) {
    m_pressed = nullptr;
    if (!m_pressedInHot) return;
    m_pressedInHot = FALSE;
  }
  m_pressed = nullptr;
  m_pressedLook = FALSE;
  Redraw();
  if (m_style & kBtnMomentary) {
    // Set to 1 so that the release is reported even if the owner has changed the value in the
    // meantime.
    m_previous = 1;
    m_value = 0;
    CommitValue();
  } else if (m_style & kBtnToggle) {
    if (!(m_style & kBtnOnPress)) {
      m_previous = m_value;
      m_value = m_value == 0;
      CommitValue();
    }
  } else if (m_style & kBtnRadio) {
    // A click can only turn a radio button on; turning it off is left to other code.
    if (m_value == 0) m_value = 1;
    CommitValue();
  } else if (m_style & kBtnMultiState) {
    m_previous = m_value;
    // Wraps round: with a range of 0 to 2 successive clicks give 1, 2 and 0.
    m_value = m_value + 1 > m_max ? m_min : m_value + 1;
    CommitValue();
  }
  // Called last, because the commits above set the drag state that it tests.
  CMixItem::OnLButtonUp(flags, x, y);
}

void CMixBtnItem::OnLButtonDblClk(UINT flags, int x, int y) {
  if (m_style & kBtnHotArea) {
    m_pressed = this;
    if (!m_hot.PtInRect(CPoint(x, y))) Notify(NM_DBLCLK);
    return;
  }
  Notify(NM_DBLCLK);
  // Windows delivers the second press of a quick pair as a double click, so a button that acts on
  // the press has to treat it as one or lose it.
  if (m_style & kBtnOnPress) OnLButtonDown(flags, x, y);
}

void CMixBtnItem::OnCommand(UINT id) {
  if (id == kCmdOpenMenu) Notify(NM_RCLICK);
  else CMixItem::OnCommand(id);
}

CBitmap* CMixBtnItem::CurrentBitmap() const {
  const bool alternate = (m_style & kBtnAlternate) && m_useAlternate;
  // The pressed picture goes before the others. After it a multi-state button takes the picture at
  // its value, falling back to on or off when the list has none there; a disabled button does not
  // use the alternate set.
  if (m_enabled && m_pressedLook) return alternate ? m_altPressed : m_pressedBmp;
  CBitmap* chosen = nullptr;
  if (m_enabled && alternate) chosen = m_value == 1 ? m_altOn : m_altOff;
  else chosen = m_value == 1 ? m_on : m_off;
  if ((m_style & kBtnMultiState) && m_value >= 0 && static_cast<size_t>(m_value) < m_states.size())
    chosen = m_states[static_cast<size_t>(m_value)];
  return chosen;
}

void CMixBtnItem::Draw(CDC* dc) {
  if (!m_visibility || !m_owner || !dc) return;
  const CPoint at = ScreenCorner();
  BlitBitmap(dc, at.x, at.y, m_rect.Width(), m_rect.Height(), CurrentBitmap(), 0, 0);
  if (!m_text.IsEmpty()) {
    CFont* oldFont = m_font ? dc->SelectObject(m_font) : nullptr;
    // The DC is the caller's and serves other controls too, so mode, colour and font are put back
    // afterwards.
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(m_value ? m_onColour : m_offColour);
    CRect r = m_caption;
    r.OffsetRect(at);
    dc->DrawText(m_text, &r, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    if (oldFont) dc->SelectObject(oldFont);
  }
  if ((m_style & kBtnFocusFrame) && IsFocused()) {
    CPen pen(PS_SOLID, 1, RGB(0, 255, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    // The hollow brush keeps the rectangle from filling over the picture.
    CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    dc->Rectangle(at.x, at.y, at.x + m_rect.Width(), at.y + m_rect.Height());
    dc->SelectObject(oldPen);
    if (oldBrush) dc->SelectObject(oldBrush);
  }
}

// ---- CMixItemGroup ----

CMixItemGroup::~CMixItemGroup() {
  if (m_tip) {
    if (m_tip->GetSafeHwnd()) m_tip->DestroyWindow();
    delete m_tip;
  }
}

// Can be called again: the group's own list starts empty, while the id window and the tooltip are
// kept. The strip list is held by pointer and must outlive its use here. Without an owner window
// neither child window is made.
void CMixItemGroup::Init(CWnd* owner, UINT controlId, std::vector<MixStrip*>* strips, BOOL withTooltip) {
  m_owner = owner;
  m_strips = strips;
  m_id = controlId;
  m_items.clear();
  m_pressed = nullptr;
  // An empty child of no size, there to give the notifications a sender handle and control id.
  if (owner && owner->GetSafeHwnd() && !m_idWindow.GetSafeHwnd())
    m_idWindow.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), owner, controlId);
  if (withTooltip && !m_tip && owner && owner->GetSafeHwnd()) CreateTooltip();
}

void CMixItemGroup::CreateTooltip() {
  m_tip = new (std::nothrow) CToolTipCtrl;
  if (!m_tip) return;
  if (!m_tip->Create(m_owner, TTS_ALWAYSTIP)) {
    delete m_tip;
    m_tip = nullptr;
    return;
  }
  // The one tool the group's controls take turns at (UpdateTooltip moves it over the control).
  const CRect none(0, 0, 0, 0);
  m_tip->AddTool(m_owner, m_tipText, &none, 1);
  m_tip->SetDelayTime(TTDT_AUTOMATIC, 100);
  m_tip->Activate(TRUE);
}

// The group keeps the pointer without owning the control; its destructor deletes only the tooltip.
// Controls added earlier win a hit where they overlap.
void CMixItemGroup::Add(CMixItem* item) {
  item->m_group = this;
  m_items.push_back(item);
}

MixStrip* CMixItemGroup::FindStrip(int x, int y, int* index) const {
  if (!m_strips) return nullptr;
  const CPoint scroll = m_owner && m_owner->GetSafeHwnd()
                            ? CPoint(m_owner->GetScrollPos(SB_HORZ), m_owner->GetScrollPos(SB_VERT))
                            : CPoint(0, 0);
  const CPoint p(x + scroll.x, y + scroll.y);
  for (size_t i = 0; i < m_strips->size(); ++i) {
    CRect r = (*m_strips)[i]->rect;
    r.NormalizeRect();
    // PtInRect leaves out the right and bottom edges; the extra pixel counts them in. Where two
    // strips share an edge, the earlier one is found.
    r.right += 1;
    r.bottom += 1;
    if (r.PtInRect(p)) {
      if (index) *index = static_cast<int>(i);
      return (*m_strips)[i];
    }
  }
  return nullptr;
}

CMixItem* CMixItemGroup::HitTest(int x, int y) const {
  const CPoint scroll = m_owner && m_owner->GetSafeHwnd()
                            ? CPoint(m_owner->GetScrollPos(SB_HORZ), m_owner->GetScrollPos(SB_VERT))
                            : CPoint(0, 0);
  const CPoint p(x + scroll.x, y + scroll.y);
  int index = -1;
  if (MixStrip* strip = FindStrip(x, y, &index)) {
    for (size_t i = 0; i < strip->items.size(); ++i) {
      CMixItem* item = strip->items[i];
      // An odd strip's parameter-0 control is its even partner's.
      if (item->m_key.param == 0 && (item->m_key.index & 1) && index > 0) {
        // The partner is the strip just before in the list, and its control at the same position
        // answers: a hit for item 2 of strip 5 goes to item 2 of strip 4. The odd strip's own
        // control is passed over even when that misses.
        const MixStrip* previous = (*m_strips)[static_cast<size_t>(index) - 1];
        if (i < previous->items.size()) {
          CMixItem* shared = previous->items[i];
          if (shared->HitTest(p) != CRectTracker::hitNothing) return shared;
        }
        continue;
      }
      if (!item->IsVisible()) continue;
      if (item->HitTest(p) != CRectTracker::hitNothing) return item;
    }
  }
  for (CMixItem* item : m_items)
    if (item->IsVisible() && item->HitTest(p) != CRectTracker::hitNothing) return item;
  return nullptr;
}

// With a strip list, only the first strip whose address matches is searched, and the group's own
// controls are not. Hidden controls are not found in either case.
CMixItem* CMixItemGroup::FindItem(const MixItemKey& key) const {
  auto search = [&](const std::vector<CMixItem*>& items) -> CMixItem* {
    for (CMixItem* item : items)
      if (item->IsVisible() && item->m_key == key) return item;
    return nullptr;
  };
  if (!m_strips) return search(m_items);
  for (MixStrip* s : *m_strips)
    if (s->address.kind == key.kind && s->address.unit == key.unit && s->address.index == key.index)
      return search(s->items);
  return nullptr;
}

void CMixItemGroup::UpdateTooltip(CMixItem* item) {
  if (!m_tip || !item || !item->HasTooltip() || !m_owner) return;
  CRect r = item->GetRect();
  r.OffsetRect(-item->Scroll());
  // The tool is replaced only when the place or text differs; doing it on each mouse move would
  // keep hiding the tip.
  if (r != m_tipRect || item->GetText() != m_tipText) {
    m_tip->Activate(FALSE);
    m_tip->DelTool(m_owner, 1);
    m_tipRect = r;
    m_tipText = item->GetText();
    m_tip->AddTool(m_owner, m_tipText, &m_tipRect, 1);
  }
  m_tip->Activate(TRUE);
}

LRESULT CMixItemGroup::ForwardMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // An id of 0 turns forwarding off.
  if (!m_owner || !m_owner->GetSafeHwnd() || m_id == 0) return 0;
  if (msg == WM_NOTIFY) {
    MixItemNotify n{};
    n.hdr.hwndFrom = m_idWindow.GetSafeHwnd();
    n.hdr.idFrom = m_id;
    n.hdr.code = static_cast<UINT>(wParam);
    n.item = reinterpret_cast<CMixItem*>(lParam);
    return m_owner->SendMessage(WM_NOTIFY, m_id, reinterpret_cast<LPARAM>(&n));
  }
  return m_owner->SendMessage(msg, wParam, lParam);
}

CPoint CMixItemGroup::ItemPoint(const CMixItem* item, int x, int y) const {
  const CPoint scroll = item->Scroll();
  // From client to control coordinates: x 30 with a scroll of 100 and a left edge of 120 gives 10.
  return CPoint(x + scroll.x - item->GetRect().left, y + scroll.y - item->GetRect().top);
}

// Returns FALSE in each case, so the caller cannot tell from the result whether a control took the
// message.
BOOL CMixItemGroup::HandleMessage(const MSG* msg) {
  if (!m_owner || !m_owner->GetSafeHwnd()) return FALSE;
  // Read as signed, because a captured pointer can be left of or above the window: 0xFFFB is -5.
  const int x = static_cast<short>(LOWORD(msg->lParam)), y = static_cast<short>(HIWORD(msg->lParam));
  const UINT flags = static_cast<UINT>(msg->wParam);
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
      CMixItem* focused = nullptr;
      m_owner->SendMessage(WM_MIX_GETCURSORITEM, 0, reinterpret_cast<LPARAM>(&focused));
      if (!focused) break;
      const UINT repeat = LOWORD(msg->lParam), keyFlags = HIWORD(msg->lParam);
      if (msg->message == WM_KEYDOWN) focused->OnKeyDown(static_cast<UINT>(msg->wParam), repeat, keyFlags);
      else focused->OnKeyUp(static_cast<UINT>(msg->wParam), repeat, keyFlags);
      break;
    }
    case WM_LBUTTONDOWN:
      if (CMixItem* item = HitTest(x, y)) {
        // With the capture, moves and the release arrive even outside the window, and m_pressed
        // directs them to the control where the press began.
        m_owner->SetCapture();
        m_pressed = item;
        const CPoint p = ItemPoint(item, x, y);
        item->OnLButtonDown(flags, p.x, p.y);
      }
      break;
    case WM_LBUTTONUP: {
      CMixItem* item = nullptr;
      if (::GetCapture() == m_owner->m_hWnd) {
        item = m_pressed;
        // The press is forgotten and the capture released before the control's handler runs, so
        // the handler starts with the mouse free.
        m_pressed = nullptr;
        ::ReleaseCapture();
      }
      // Without a capture, as after a double click, the release goes to the control under the
      // pointer.
      if (!item) item = HitTest(x, y);
      if (item) {
        const CPoint p = ItemPoint(item, x, y);
        item->OnLButtonUp(flags, p.x, p.y);
      }
      break;
    }
    case WM_MOUSEMOVE: {
      CMixItem* item = ::GetCapture() == m_owner->m_hWnd && m_pressed ? m_pressed : HitTest(x, y);
      if (item) {
        const CPoint p = ItemPoint(item, x, y);
        item->OnMouseMove(flags, p.x, p.y);
        // Moves the tool before the event is relayed below, so the tip control tests the pointer
        // against the new place.
        UpdateTooltip(item);
      }
      if (m_tip) m_tip->RelayEvent(const_cast<MSG*>(msg));
      break;
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
      if (CMixItem* item = HitTest(x, y)) {
        const CPoint p = ItemPoint(item, x, y);
        if (msg->message == WM_LBUTTONDBLCLK) item->OnLButtonDblClk(flags, p.x, p.y);
        else item->OnRButtonUp(flags, p.x, p.y);
      }
      break;
    case WM_MOUSEWHEEL: {
      CPoint client(x, y);
      // Wheel messages carry screen coordinates, unlike the other mouse messages.
      m_owner->ScreenToClient(&client);
      CMixItem* item = HitTest(client.x, client.y);
      CMixItem* focused = nullptr;
      m_owner->SendMessage(WM_MIX_GETCURSORITEM, 0, reinterpret_cast<LPARAM>(&focused));
      // The wheel acts only on a control that is both under the pointer and focused, so passing
      // over a strip while turning it changes nothing else.
      if (item && item == focused)
        item->OnMouseWheel(LOWORD(msg->wParam), static_cast<short>(HIWORD(msg->wParam)), x, y);
      break;
    }
    default: break;
  }
  return FALSE;
}

}  // namespace zep::mixview
