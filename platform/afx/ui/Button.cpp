// Buttons: push, check, radio, group and owner-drawn buttons, and the bitmap button.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "platform/afx/ui/Button.h"
#include "platform/afx/ui/internal/ControlKit.h"

using namespace zep::ui;

namespace zep::ui {

namespace {
// A push button whose text is wider than the button shows its beginning and an ellipsis (a
// port's long name, say), where the toolkit would cut both ends off around the middle.
class ElidingPushButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  // Shortens the text in the local style option only, so the button's own text stays whole for
  // whoever reads it.
  void paintEvent(QPaintEvent* e) override {
    QStyleOptionButton option;
    initStyleOption(&option);
    const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width() - 4;
    // Text that fits, an empty text or a button with an icon takes the toolkit's normal painting.
    // With a contents width of 84 the room is 80: a text of 80 is drawn as usual, one of 81 gets
    // the ellipsis.
    if (option.text.isEmpty() || !option.icon.isNull() || fontMetrics().horizontalAdvance(option.text) <= room)
      return QPushButton::paintEvent(e);
    // On a very narrow button the room can be negative, hence the lower bound of 0. The mnemonic
    // flag keeps the ampersand of a shortcut from being treated as a visible character.
    option.text = fontMetrics().elidedText(option.text, Qt::ElideRight, std::max(room, 0), Qt::TextShowMnemonic);
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_PushButton, option);
  }
};
}  // namespace

bool IsAuto(DWORD style) {
  DWORD t = style & BS_TYPEMASK;
  return t == BS_AUTOCHECKBOX || t == BS_AUTORADIOBUTTON || t == BS_AUTO3STATE;
}

// Radio buttons group by WS_GROUP in creation order, as in a dialog.
std::vector<HWND> RadioGroup(HWND h) {
  // The handle must belong to a live window, as the record is used without a check.
  WndRecord* r = Find(h);
  std::vector<HWND> sib = Children(r->parent), group;
  auto it = std::find(sib.begin(), sib.end(), h);
  if (it == sib.end()) return group;
  // Goes back to the nearest sibling with WS_GROUP, or to the first sibling when there is none.
  // For siblings A (WS_GROUP), B, C and D (WS_GROUP), asking for C starts at A, stops before D and
  // returns the radio buttons among A, B and C.
  auto start = it;
  while (start != sib.begin() && !(Find(*start)->style & WS_GROUP)) --start;
  for (auto i = start; i != sib.end(); ++i) {
    // The start carries WS_GROUP itself as a rule, so it is exempt from the test that ends the
    // group.
    if (i != start && (Find(*i)->style & WS_GROUP)) break;
    WndRecord* x = Find(*i);
    // Other controls inside the group are left out of the result but do not end it.
    if (x->className == "BUTTON" && ((x->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON || (x->style & BS_TYPEMASK) == BS_RADIOBUTTON))
      group.push_back(*i);
  }
  return group;
}

// Runs after the toolkit has already toggled a checkable button, and corrects that state to what
// the button's style asks for before the parent hears of the click.
void ButtonClicked(HWND h) {
  WndRecord* r = Find(h);
  if (!r) return;
  auto* b = qobject_cast<QAbstractButton*>(r->widget.data());
  DWORD t = r->style & BS_TYPEMASK;
  if (b && b->isCheckable()) {
    // A second toggle restores the state from before the click; the parent then decides and sets
    // it with BM_SETCHECK.
    if (!IsAuto(r->style)) {
      QSignalBlocker block(b);
      b->setChecked(!b->isChecked());  // plain check and radio boxes change only when told
    } else if (t == BS_AUTORADIOBUTTON) {
      QSignalBlocker block(b);
      // Clicking a radio button that was already on has just turned it off, because auto-exclusion
      // is disabled in MakeButton. This turns it on again.
      b->setChecked(true);
      for (HWND o : RadioGroup(h))
        if (o != h) if (auto* ob = As<QAbstractButton>(o)) { QSignalBlocker bl(ob); ob->setChecked(false); }
    }
  }
  // Comes last, so a handler that asks for the check state gets the final one. The handler may
  // also destroy the button, and nothing here touches it afterwards.
  AfxNotifyParent(h, BN_CLICKED);
}

QWidget* MakeButton(WndRecord* rec, QWidget* parent, const char* text) {
  DWORD t = rec->style & BS_TYPEMASK;
  if (t == BS_OWNERDRAW) {
    // Painted by its owner through WM_DRAWITEM: a window of the layer's own.
    auto* zw = new Widget(parent);
    zw->rec = rec;
    // Tells the toolkit not to clear the background before painting, since the owner covers the
    // whole area.
    zw->setAttribute(Qt::WA_OpaquePaintEvent);
    zw->setFocusPolicy((rec->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    // Lets the second of two quick presses arrive as WM_LBUTTONDBLCLK, which OwnerButtonProc
    // treats as another press, so fast clicking loses none.
    rec->classStyle = CS_DBLCLKS;
    return zw;
  }
  QString label = FromAnsi(text);
  QAbstractButton* b = nullptr;
  HWND h = nullptr;
  // A group box is not a QAbstractButton, so it leaves here, before the focus policy and the click
  // connection.
  if (t == BS_GROUPBOX) {
    auto* g = new QGroupBox(label, parent);
    return g;
  }
  const bool checkKind = t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
  const bool radioKind = t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
  if ((checkKind || radioKind) && (rec->style & BS_PUSHLIKE)) {
    // A push-like check or radio box: a button that stays down while checked.
    auto* p = new QPushButton(label, parent);
    // Inside a dialog the toolkit would otherwise let a focused push button take over the Enter
    // key as the default button.
    p->setAutoDefault(false);
    p->setCheckable(true);
    b = p;
  } else if (checkKind) {
    auto* c = new QCheckBox(label, parent);
    c->setTristate(t == BS_3STATE || t == BS_AUTO3STATE);
    b = c;
  } else if (radioKind) {
    auto* rb = new QRadioButton(label, parent);
    // The toolkit's own exclusion would join all radio buttons of one parent and ignore WS_GROUP.
    // ButtonClicked clears the others of the group instead.
    rb->setAutoExclusive(false);
    b = rb;
  } else {
    auto* p = new ElidingPushButton(label, parent);
    p->setAutoDefault(false);
    p->setDefault(t == BS_DEFPUSHBUTTON);
    // The type is not an auto one here, so ButtonClicked undoes the toggle of a click and the
    // button stays down only when BM_SETCHECK says so.
    if (rec->style & BS_PUSHLIKE) p->setCheckable(true);
    b = p;
  }
  b->setFocusPolicy((rec->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
  (void)h;
  // The clicked signal comes from the user or click(), not from setChecked, so BM_SETCHECK sends
  // the parent no BN_CLICKED. The lambda keeps the bare record pointer, so the record must outlive
  // the button's clicks.
  QObject::connect(b, &QAbstractButton::clicked, [rec]() { ButtonClicked(rec->hwnd); });
  return b;
}

// An owner-drawn button: pressed state from the mouse, drawing by the parent.
LRESULT OwnerButtonProc(WndRecord* rec, UINT msg, WPARAM wp, LPARAM lp, BOOL* handled) {
  HWND h = rec->hwnd;
  *handled = TRUE;
  // Repaints only when the state really changes; otherwise each mouse move during a press would
  // redraw the button.
  auto setPressed = [&](bool on) {
    if (rec->ownerPressed == on) return;
    rec->ownerPressed = on;
    ::InvalidateRect(h, nullptr, FALSE);
  };
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(h, &ps);
      DRAWITEMSTRUCT dis{ODT_BUTTON, static_cast<UINT>(rec->id), 0, ODA_DRAWENTIRE, 0, h, dc, {}, 0};
      ::GetClientRect(h, &dis.rcItem);
      if (rec->ownerPressed) dis.itemState |= ODS_SELECTED;
      if (::GetFocus() == h) dis.itemState |= ODS_FOCUS;
      if (!::IsWindowEnabled(h)) dis.itemState |= ODS_DISABLED;
      // The parent draws into the device context of this BeginPaint, so the message has to be
      // sent, not posted, and has to return before EndPaint.
      if (rec->parent) ::SendMessage(rec->parent, WM_DRAWITEM, static_cast<WPARAM>(rec->id), reinterpret_cast<LPARAM>(&dis));
      ::EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;  // the owner draws every pixel
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      ::SetCapture(h);
      ::SetFocus(h);
      setPressed(true);
      return 0;
    case WM_MOUSEMOVE:
      // Follows the pointer only during a press that began here: dragging off the button releases
      // it visually, and coming back presses it again.
      if (::GetCapture() == h) {
        RECT rc;
        ::GetClientRect(h, &rc);
        POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        setPressed(::PtInRect(&rc, pt));
      }
      return 0;
    case WM_LBUTTONUP: {
      // Without the capture the press began elsewhere or was cancelled, so the release is no
      // click.
      if (::GetCapture() != h) return 0;
      ::ReleaseCapture();
      // Read before the state is cleared. Releasing outside the button finds it already unpressed,
      // so no click is reported. The capture is given up before the parent is told, which leaves
      // the mouse free for a dialog its handler may open.
      bool was = rec->ownerPressed;
      setPressed(false);
      if (was) AfxNotifyParent(h, BN_CLICKED);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      ::InvalidateRect(h, nullptr, FALSE);
      return 0;
    case BM_GETSTATE:
      return (rec->ownerPressed ? BST_PUSHED : 0) | (::GetFocus() == h ? BST_FOCUS : 0);
    case BM_SETSTATE:
      setPressed(wp != 0);
      return 0;
    // Reports the click at once, without showing the button pressed.
    case BM_CLICK:
      AfxNotifyParent(h, BN_CLICKED);
      return 0;
    case BM_GETCHECK: return BST_UNCHECKED;
    case BM_SETCHECK: return 0;
    case WM_SETTEXT:
      rec->text = lp ? reinterpret_cast<const char*>(lp) : "";
      ::InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    default:
      *handled = FALSE;
      return 0;
  }
}

// Answers the button messages for the widgets MakeButton creates. At most one of b and g is set;
// when the widget is gone both are null, queries answer 0 and setters do nothing to a widget.
// Messages not listed go back with *handled FALSE.
LRESULT ButtonProc(WndRecord* rec, UINT msg, WPARAM wp, LPARAM lp, BOOL* handled) {
  if ((rec->style & BS_TYPEMASK) == BS_OWNERDRAW) return OwnerButtonProc(rec, msg, wp, lp, handled);
  auto* b = qobject_cast<QAbstractButton*>(rec->widget.data());
  auto* g = qobject_cast<QGroupBox*>(rec->widget.data());
  *handled = TRUE;
  switch (msg) {
    case BM_GETCHECK: {
      auto* c = qobject_cast<QCheckBox*>(b);
      // Tested first, because the toolkit's isChecked is also true for a partially checked box.
      if (c && c->isTristate() && c->checkState() == Qt::PartiallyChecked) return BST_INDETERMINATE;
      return b && b->isCheckable() && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    }
    case BM_SETCHECK:
      if (auto* c = qobject_cast<QCheckBox*>(b)) {
        QSignalBlocker block(c);
        // Any value other than 0 and BST_INDETERMINATE counts as checked.
        c->setCheckState(wp == BST_INDETERMINATE ? Qt::PartiallyChecked : wp ? Qt::Checked : Qt::Unchecked);
      } else if (b && b->isCheckable()) {
        QSignalBlocker block(b);
        b->setChecked(wp != 0);
      }
      return 0;
    case BM_GETSTATE:
      return (b && b->isDown() ? BST_PUSHED : 0) | (b && b->isChecked() ? BST_CHECKED : 0);
    case BM_SETSTATE:
      if (b) b->setDown(wp != 0);
      return 0;
    case BM_CLICK:
      // Goes through the clicked signal, so the state change and the parent's notice are those of
      // a mouse click; a disabled button ignores it.
      if (b) b->click();
      return 0;
    case WM_SETTEXT:
      // The record keeps the text in its original bytes, and the widget gets the converted form.
      rec->text = lp ? reinterpret_cast<const char*>(lp) : "";
      if (b) b->setText(FromAnsi(rec->text.c_str()));
      if (g) g->setTitle(FromAnsi(rec->text.c_str()));
      return TRUE;
    default:
      *handled = FALSE;
      return 0;
  }
}

}  // namespace zep::ui

// ---------------------------------------------------------------- CButton

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

BOOL CButton::Create(LPCTSTR caption, DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "BUTTON", caption, style, r, parent, id);
}
int CButton::GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
void CButton::SetCheck(int n) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(n)); }
UINT CButton::GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
void CButton::SetState(BOOL b) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(b)); }
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFF; }
void CButton::SetButtonStyle(UINT s, BOOL) {
  WndRecord* r = Rec(m_hWnd);
  if (!r) return;
  // Replaces the low byte of the recorded style but not the widget, so a push button does not
  // become a check box this way. ButtonClicked reads the recorded type at each click, so a change
  // between BS_CHECKBOX and BS_AUTOCHECKBOX takes effect at the next one.
  r->style = (r->style & ~0xFFu) | (s & 0xFF);
  if (auto* p = qobject_cast<QPushButton*>(r->widget.data())) p->setDefault((s & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
}
HBITMAP CButton::SetBitmap(HBITMAP h) {
  // An owner-drawn button has no QAbstractButton, so nothing happens here for it; its picture
  // comes from DrawItem.
  if (auto* b = As<QAbstractButton>(m_hWnd)) {
    CBitmap* bmp = CBitmap::FromHandle(h);
    if (bmp) {
      CSize s = bmp->GetBitmapDimension();
      // Four bytes per pixel, matching the 32-bit image format below: 16 by 15 pixels need 960
      // bytes.
      std::vector<BYTE> bits(static_cast<size_t>(s.cx * s.cy * 4));
      bmp->GetBitmapBits(static_cast<DWORD>(bits.size()), bits.data());
      QImage img(bits.data(), s.cx, s.cy, QImage::Format_RGB32);
      // The image only refers to the memory of the local vector, so it is copied before the vector
      // goes away.
      b->setIcon(QPixmap::fromImage(img.copy()));
      b->setIconSize(QSize(s.cx, s.cy));
    }
  }
  return nullptr;
}
HICON CButton::SetIcon(HICON h) {
  if (auto* b = As<QAbstractButton>(m_hWnd)) b->setIcon(QPixmap::fromImage(IconImage(h)));
  return nullptr;
}
void CButton::Click() { SendMessage(BM_CLICK); }
BOOL CButton::OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) {
  // Turns the drawing request into a call of the virtual DrawItem, so a derived class such as
  // CBitmapButton draws itself and the request counts as answered.
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wp, lp, result);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp));
  if (result) *result = TRUE;
  return TRUE;
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  CBitmap* bmp = &m_bitmap;
  // Pressed goes before disabled, and disabled before focused; a state without a bitmap falls
  // through to the next. A pressed, focused button with no pressed bitmap shows the focus one, and
  // the normal bitmap is the last resort.
  if ((dis->itemState & ODS_SELECTED) && m_bitmapSel.m_hObject) bmp = &m_bitmapSel;
  else if ((dis->itemState & ODS_DISABLED) && m_bitmapDisabled.m_hObject) bmp = &m_bitmapDisabled;
  else if ((dis->itemState & ODS_FOCUS) && m_bitmapFocus.m_hObject) bmp = &m_bitmapFocus;
  if (!bmp->m_hObject) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* old = mem.SelectObject(bmp);
  const RECT& r = dis->rcItem;
  // Copies pixel for pixel without scaling, which is why SizeToContent fits the button to the
  // bitmap.
  dc->BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, &mem, 0, 0, SRCCOPY);
  // The bitmap must be out of the memory context before that is deleted, so that it can be
  // selected again at the next paint.
  mem.SelectObject(old);
  mem.DeleteDC();
}

BOOL CBitmapButton::LoadBitmaps(UINT up, UINT sel, UINT focus, UINT disabled) {
  // The old bitmap is released first so that the object can take the new one. When the load fails,
  // the button is left without a normal bitmap and DrawItem paints nothing if no other state's
  // bitmap applies.
  m_bitmap.DeleteObject();
  if (!m_bitmap.LoadBitmap(up)) return FALSE;
  if (sel) m_bitmapSel.LoadBitmap(sel);
  if (focus) m_bitmapFocus.LoadBitmap(focus);
  if (disabled) m_bitmapDisabled.LoadBitmap(disabled);
  if (m_hWnd) SetBitmap(m_bitmap);
  return TRUE;
}
// Attaches to an existing dialog control and uses the bitmap that an earlier LoadBitmaps put in
// place. Without one, SizeToContent returns at once and the control keeps its size.
BOOL CBitmapButton::AutoLoad(UINT id, CWnd* parent) {
  if (!SubclassDlgItem(id, parent)) return FALSE;
  if (m_bitmap.m_hObject) SetBitmap(m_bitmap);
  SizeToContent();
  return TRUE;
}
void CBitmapButton::SizeToContent() {
  if (!m_bitmap.m_hObject) return;
  CSize s = m_bitmap.GetBitmapDimension();
  SetWindowPos(nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
