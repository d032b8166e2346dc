// Static controls: texts, frames, icons and bitmaps.
#include <QLabel>

#include "platform/afx/ui/Static.h"
#include "platform/afx/ui/internal/ControlKit.h"
#include "platform/afx/ui/internal/PostedQueue.h"
#include "platform/afx/ui/internal/WidgetBridge.h"

using namespace zep::ui;

namespace zep::ui {

namespace {

// A static with SS_NOTIFY takes the mouse: its window hears the buttons and its parent is told
// of clicks (STN_CLICKED) and double clicks (STN_DBLCLK). Other statics let clicks through to
// the window under them.
class NotifyLabel : public QLabel {
 public:
  // A press, release or double click that lands on the label goes through Button, which sends the
  // window message first and the parent's notice second.
  explicit NotifyLabel(QWidget* parent) : QLabel(parent) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override { Button(e, WM_LBUTTONDOWN, WM_RBUTTONDOWN, STN_CLICKED); }
  void mouseReleaseEvent(QMouseEvent* e) override { Button(e, WM_LBUTTONUP, WM_RBUTTONUP, kNoNotice); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { Button(e, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, STN_DBLCLK); }

 private:
  static constexpr int kNoNotice = -1;
  // Accepting the event keeps Qt from passing it on to the parent widget. The handle is copied
  // before Dispatch because a handler may destroy the window; Find(h) then decides whether there
  // is still a window to notify for, without touching rec again. Only the left button sends a
  // notice, and a release sends none.
  void Button(QMouseEvent* e, UINT left, UINT right, int code) {
    e->accept();
    WndRecord* rec = FromWidget(this);
    const UINT msg = ButtonMessage(e->button(), left, right, 0);
    if (!rec || !msg) return;
    const HWND h = rec->hwnd;
    Dispatch(rec, msg, MouseKeyFlags(e->buttons(), e->modifiers()), PackPoint(LocalPos(e)));
    if (msg == left && code != kNoNotice && Find(h)) AfxNotifyParent(h, static_cast<UINT>(code));
  }
};

}  // namespace

QWidget* MakeStatic(WndRecord* rec, QWidget* parent, const char* text) {
  // The type is one number and not a set of flags, so it is masked out and compared whole. The
  // frame types return a plain QFrame and drop the text.
  DWORD t = rec->style & SS_TYPEMASK;
  if (t == SS_ETCHEDHORZ || t == SS_ETCHEDFRAME || t == SS_BLACKFRAME) {
    auto* f = new QFrame(parent);
    f->setFrameShape(t == SS_ETCHEDHORZ ? QFrame::HLine : QFrame::Box);
    f->setFrameShadow(t == SS_BLACKFRAME ? QFrame::Plain : QFrame::Sunken);
    return f;
  }
  QLabel* l = (rec->style & SS_NOTIFY) ? new NotifyLabel(parent) : new QLabel(parent);
  // Image statics start empty and ignore the text; SetIcon or SetBitmap fills them later.
  if (t == SS_ICON || t == SS_BITMAP) {
    l->setAlignment(Qt::AlignCenter);
    return l;
  }
  QString s = FromAnsi(text);
  if (!(rec->style & SS_NOPREFIX)) {
    // '&' marks a mnemonic; the label shows the text without it.
    QString out;
    for (int i = 0; i < s.size(); ++i) {
      // Skipping the mark copies the character after it unseen, so "Save && E&xit" becomes "Save &
      // Exit". A '&' at the very end has nothing to mark and stays.
      if (s[i] == '&' && i + 1 < s.size()) ++i;
      out += s[i];
    }
    s = out;
  }
  l->setText(s);
  // Without this, Qt could take text that looks like markup for rich text and not show it as
  // written.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(t != SS_LEFTNOWORDWRAP);
  Qt::Alignment a = t == SS_CENTER ? Qt::AlignHCenter : t == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
  l->setAlignment(a | ((rec->style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
  if (rec->style & SS_SUNKEN) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return l;
}

// Only WM_SETTEXT is taken; for other messages handled stays FALSE. The record's text changes even
// when the widget is a frame, where the cast gives null and nothing is shown. A null lParam means
// empty text.
LRESULT StaticProc(WndRecord* rec, UINT msg, WPARAM, LPARAM lp, BOOL* handled) {
  *handled = FALSE;
  if (msg == WM_SETTEXT) {
    rec->text = lp ? reinterpret_cast<const char*>(lp) : "";
    if (auto* l = qobject_cast<QLabel*>(rec->widget.data())) l->setText(FromAnsi(rec->text.c_str()));
    *handled = TRUE;
    return TRUE;
  }
  return 0;
}

}  // namespace zep::ui

// ---------------------------------------------------------------- CStatic

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "STATIC", text, style, r, parent, id);
}
// The record keeps the handle, so GetIcon works even where the widget is no label. The previous
// handle goes back to the caller and is not destroyed here.
HICON CStatic::SetIcon(HICON h) {
  WndRecord* r = Rec(m_hWnd);
  if (!r) return nullptr;
  HICON old = reinterpret_cast<HICON>(r->userIcon);
  r->userIcon = h;
  if (auto* l = qobject_cast<QLabel*>(r->widget.data())) l->setPixmap(QPixmap::fromImage(IconImage(h)));
  return old;
}
HICON CStatic::GetIcon() const {
  WndRecord* r = Rec(m_hWnd);
  return r ? reinterpret_cast<HICON>(r->userIcon) : nullptr;
}
HBITMAP CStatic::SetBitmap(HBITMAP h) {
  CBitmap* bmp = CBitmap::FromHandle(h);
  auto* l = As<QLabel>(m_hWnd);
  if (!bmp || !l) return nullptr;
  CSize s = bmp->GetBitmapDimension();
  // Four bytes a pixel with no row padding, so a 10 x 3 bitmap takes 120 bytes.
  std::vector<BYTE> bits(static_cast<size_t>(s.cx * s.cy * 4));
  bmp->GetBitmapBits(static_cast<DWORD>(bits.size()), bits.data());
  // This QImage only borrows the buffer; copy() gives the pixmap's source its own pixels before
  // bits goes out of scope.
  l->setPixmap(QPixmap::fromImage(QImage(bits.data(), s.cx, s.cy, QImage::Format_RGB32).copy()));
  return nullptr;
}
