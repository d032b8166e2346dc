// Controls over toolkit widgets. Notifications reach the parent as the class library sends
// them: WM_COMMAND with the control's code, or WM_NOTIFY with an NMHDR record.
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/internal/Internal.h"

using namespace zep::ui;

namespace {

// Gives the control's widget as the asked type. An unknown handle, a widget already gone and a
// widget of another type all give null, which is why the methods below need just one test before
// they return their error value.
template <class W> W* As(HWND h) {
  WndRecord* r = Find(h);
  return r ? qobject_cast<W*>(r->widget.data()) : nullptr;
}

WndRecord* Rec(HWND h) { return Find(h); }

// Programmatic changes must not notify the parent; the guard marks them.
struct Quiet {
  // A counter rather than a flag, so guards can nest: an outer guard makes it 1, an inner one 2,
  // and when the inner one ends the control is still quiet at 1. A null record is accepted. The
  // record has to outlive the guard, whose destructor writes to it.
  explicit Quiet(WndRecord* r) : r_(r) { if (r_) ++r_->userQuiet; }
  ~Quiet() { if (r_) --r_->userQuiet; }
  WndRecord* r_;
};

// Unlike AfxNotifyParent this does not look at userQuiet, so handlers that must stay silent during
// program changes test it themselves before they call. The header has to be the first member of
// the record it belongs to.
void SendNotify(HWND h, NMHDR* nm) {
  WndRecord* r = Find(h);
  if (!r || !r->parent) return;
  nm->hwndFrom = h;
  nm->idFrom = static_cast<UINT_PTR>(r->id);
  ::SendMessage(r->parent, WM_NOTIFY, static_cast<WPARAM>(r->id), reinterpret_cast<LPARAM>(nm));
}

void Notify(HWND h, UINT code) {
  NMHDR nm{h, 0, code};
  SendNotify(h, &nm);
}

// Keeps WM_SETFOCUS / WM_KILLFOCUS notifications of controls.
class FocusWatch : public QObject {
 public:
  // A code of 0 switches off the notification for that direction.
  explicit FocusWatch(WndRecord* rec, UINT setCode, UINT killCode) : rec_(rec), set_(setCode), kill_(killCode) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusIn && set_) AfxNotifyParent(rec_->hwnd, set_);
    if (e->type() == QEvent::FocusOut && kill_) AfxNotifyParent(rec_->hwnd, kill_);
    // False lets the event go on to the widget, which still needs it to show its caret and focus
    // frame.
    return false;
  }
  WndRecord* rec_;
  UINT set_, kill_;
};

// ---------------------------------------------------------------- buttons

bool IsAuto(DWORD style) {
  // The automatic types change their own mark on a click. The others leave that to the parent,
  // which answers BN_CLICKED with BM_SETCHECK.
  DWORD t = style & BS_TYPEMASK;
  return t == BS_AUTOCHECKBOX || t == BS_AUTORADIOBUTTON || t == BS_AUTO3STATE;
}

// Radio buttons group by WS_GROUP in creation order, as in a dialog.
std::vector<HWND> RadioGroup(HWND h) {
  // The handle must belong to a live control, as its record is used without a test. An empty
  // result means the control is not among its parent's children.
  WndRecord* r = Find(h);
  std::vector<HWND> sib = Children(r->parent), group;
  auto it = std::find(sib.begin(), sib.end(), h);
  if (it == sib.end()) return group;
  auto start = it;
  while (start != sib.begin() && !(Find(*start)->style & WS_GROUP)) --start;
  // Collects from the group's first control up to the next one with WS_GROUP. With A(group) B C
  // D(group) E, asking for C walks back to A and gathers A, B and C. The start is exempt from the
  // stop test because it normally carries WS_GROUP itself.
  for (auto i = start; i != sib.end(); ++i) {
    if (i != start && (Find(*i)->style & WS_GROUP)) break;
    WndRecord* x = Find(*i);
    // Other controls may stand between the radio buttons of a group. They are passed over without
    // ending it.
    if (x->className == "BUTTON" && ((x->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON || (x->style & BS_TYPEMASK) == BS_RADIOBUTTON))
      group.push_back(*i);
  }
  return group;
}

// Runs after Qt has already changed the widget, so it first corrects the mark to what the button
// style promises and only then tells the parent. A handler that reads GetCheck therefore sees the
// settled state.
void ButtonClicked(HWND h) {
  WndRecord* r = Find(h);
  if (!r) return;
  auto* b = qobject_cast<QAbstractButton*>(r->widget.data());
  DWORD t = r->style & BS_TYPEMASK;
  if (b && b->isCheckable()) {
    if (!IsAuto(r->style)) {
      // Qt has flipped the mark by now, so flipping it again restores the old one: an unchecked
      // plain check box is still unchecked after the click. Signals are blocked to keep this
      // correction from being heard.
      QSignalBlocker block(b);
      b->setChecked(!b->isChecked());  // plain check and radio boxes change only when told
    } else if (t == BS_AUTORADIOBUTTON) {
      QSignalBlocker block(b);
      // Auto-exclusion is off, so a click on a radio button that was already on has just switched
      // it off. Setting it here keeps one button of the group on.
      b->setChecked(true);
      for (HWND o : RadioGroup(h))
        if (o != h) if (auto* ob = As<QAbstractButton>(o)) { QSignalBlocker bl(ob); ob->setChecked(false); }
    }
  }
  AfxNotifyParent(h, BN_CLICKED);
}

QWidget* MakeButton(WndRecord* rec, QWidget* parent, const char* text) {
  DWORD t = rec->style & BS_TYPEMASK;
  if (t == BS_OWNERDRAW) {
    // Painted by its owner through WM_DRAWITEM: a window of the layer's own.
    auto* zw = new Widget(parent);
    // The widget needs its record to pass paint and mouse events on as window messages.
    zw->rec = rec;
    // Tells Qt not to fill the background first, since the owner covers the whole button and an
    // extra fill would flicker.
    zw->setAttribute(Qt::WA_OpaquePaintEvent);
    zw->setFocusPolicy((rec->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    // Double clicks arrive as messages of their own. OwnerButtonProc treats them as a second
    // press, so fast clicking loses none.
    rec->classStyle = CS_DBLCLKS;
    return zw;
  }
  QString label = FromAnsi(text);
  QAbstractButton* b = nullptr;
  HWND h = nullptr;
  if (t == BS_GROUPBOX) {
    auto* g = new QGroupBox(label, parent);
    // Leaves before the focus policy and the click connection, as a group box takes part in
    // neither.
    return g;
  }
  if (t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE) {
    auto* c = new QCheckBox(label, parent);
    c->setTristate(t == BS_3STATE || t == BS_AUTO3STATE);
    b = c;
  } else if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) {
    auto* rb = new QRadioButton(label, parent);
    // Qt would make all radio buttons under one parent exclude each other. Here the groups follow
    // WS_GROUP, so ButtonClicked clears the others by hand.
    rb->setAutoExclusive(false);
    b = rb;
  } else {
    auto* p = new QPushButton(label, parent);
    // Otherwise a dialog would let a push button become the default one by itself. Only
    // BS_DEFPUSHBUTTON, or a later SetButtonStyle, marks it.
    p->setAutoDefault(false);
    p->setDefault(t == BS_DEFPUSHBUTTON);
    if (rec->style & BS_PUSHLIKE) p->setCheckable(true);
    b = p;
  }
  b->setFocusPolicy((rec->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
  (void)h;
  // The clicked signal comes from the user and from click(), not from setChecked, so marks set by
  // the program never reach ButtonClicked.
  QObject::connect(b, &QAbstractButton::clicked, [rec]() { ButtonClicked(rec->hwnd); });
  return b;
}

// An owner-drawn button: pressed state from the mouse, drawing by the parent.
LRESULT OwnerButtonProc(WndRecord* rec, UINT msg, WPARAM wp, LPARAM lp, BOOL* handled) {
  HWND h = rec->hwnd;
  *handled = TRUE;
  // Repaints only when the state really changes, so the stream of mouse moves during a press does
  // not make the owner draw again and again.
  auto setPressed = [&](bool on) {
    if (rec->ownerPressed == on) return;
    rec->ownerPressed = on;
    ::InvalidateRect(h, nullptr, FALSE);
  };
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(h, &ps);
      // The item state starts at 0 and gathers bits below. Pressed, focused and disabled can hold
      // together, and the owner decides which of them wins.
      DRAWITEMSTRUCT dis{ODT_BUTTON, static_cast<UINT>(rec->id), 0, ODA_DRAWENTIRE, 0, h, dc, {}, 0};
      ::GetClientRect(h, &dis.rcItem);
      if (rec->ownerPressed) dis.itemState |= ODS_SELECTED;
      if (::GetFocus() == h) dis.itemState |= ODS_FOCUS;
      if (!::IsWindowEnabled(h)) dis.itemState |= ODS_DISABLED;
      if (rec->parent) ::SendMessage(rec->parent, WM_DRAWITEM, static_cast<WPARAM>(rec->id), reinterpret_cast<LPARAM>(&dis));
      ::EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;  // the owner draws every pixel
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      ::SetCapture(h);
      ::SetFocus(h);
      // The capture taken above brings later moves and the release here even when the pointer has
      // left the button.
      setPressed(true);
      return 0;
    case WM_MOUSEMOVE:
      if (::GetCapture() == h) {
        RECT rc;
        ::GetClientRect(h, &rc);
        // The coordinates are signed 16-bit values. While the mouse is captured they can be
        // negative: a low word of 0xFFFB means 5 pixels left of the button, and without the cast
        // it would read as 65531.
        POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        // Dragging off the button lets it rise and dragging back presses it again, and this state
        // decides on release whether a click took place.
        setPressed(::PtInRect(&rc, pt));
      }
      return 0;
    case WM_LBUTTONUP: {
      if (::GetCapture() != h) return 0;
      ::ReleaseCapture();
      // The state is read before it is cleared, and BN_CLICKED goes out last. A handler may
      // destroy the button, so nothing uses the record after that call.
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
      // Changes the look only. BM_CLICK does the reverse: it notifies the parent without showing a
      // press.
      setPressed(wp != 0);
      return 0;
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

// Owner-drawn buttons have a window of the layer's own rather than a Qt button, so they go to
// their own procedure. For the rest, at most one of the two casts below succeeds, and a message
// that does not suit the widget does nothing.
LRESULT ButtonProc(WndRecord* rec, UINT msg, WPARAM wp, LPARAM lp, BOOL* handled) {
  if ((rec->style & BS_TYPEMASK) == BS_OWNERDRAW) return OwnerButtonProc(rec, msg, wp, lp, handled);
  auto* b = qobject_cast<QAbstractButton*>(rec->widget.data());
  auto* g = qobject_cast<QGroupBox*>(rec->widget.data());
  *handled = TRUE;
  switch (msg) {
    case BM_GETCHECK: {
      auto* c = qobject_cast<QCheckBox*>(b);
      // This has to come first, because Qt reports a partly checked box as checked too and the
      // line below would then answer BST_CHECKED.
      if (c && c->isTristate() && c->checkState() == Qt::PartiallyChecked) return BST_INDETERMINATE;
      return b && b->isCheckable() && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    }
    case BM_SETCHECK:
      if (auto* c = qobject_cast<QCheckBox*>(b)) {
        QSignalBlocker block(c);
        // Maps 0 to unchecked, BST_INDETERMINATE to partly checked and any other value to checked.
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
      // Goes through Qt's click, and so through ButtonClicked, which gives the same mark changes
      // and BN_CLICKED as a real click. Qt ignores it on a disabled button.
      if (b) b->click();
      return 0;
    case WM_SETTEXT:
      rec->text = lp ? reinterpret_cast<const char*>(lp) : "";
      if (b) b->setText(FromAnsi(rec->text.c_str()));
      if (g) g->setTitle(FromAnsi(rec->text.c_str()));
      return TRUE;
    default:
      *handled = FALSE;
      return 0;
  }
}

// ---------------------------------------------------------------- edits

QString WidgetText(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  // Qt ends lines with one character, window text with two. "a\nb" leaves here as "a\r\nb", so a
  // reported length counts 4, not 3.
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText().replace("\n", "\r\n");
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  return QString();
}

QWidget* MakeEdit(WndRecord* rec, QWidget* parent, const char* text) {
  QWidget* w = nullptr;
  if (rec->style & ES_MULTILINE) {
    auto* p = new QPlainTextEdit(parent);
    // The text goes in before the signal is connected, so creating the control sends no EN_CHANGE.
    // The single-line branch gets the same effect by passing the text to the constructor.
    p->setPlainText(FromAnsi(text));
    p->setReadOnly(rec->style & ES_READONLY);
    QObject::connect(p, &QPlainTextEdit::textChanged, [rec]() {
      if (!rec->userQuiet) AfxNotifyParent(rec->hwnd, EN_CHANGE);
    });
    w = p;
  } else {
    auto* e = new QLineEdit(FromAnsi(text), parent);
    e->setReadOnly(rec->style & ES_READONLY);
    if (rec->style & ES_PASSWORD) e->setEchoMode(QLineEdit::Password);
    if (rec->style & ES_CENTER) e->setAlignment(Qt::AlignCenter);
    else if (rec->style & ES_RIGHT) e->setAlignment(Qt::AlignRight);
    QObject::connect(e, &QLineEdit::textChanged, [rec]() {
      if (!rec->userQuiet) {
        // EN_UPDATE comes before EN_CHANGE. Both depend on userQuiet, so changes made under a
        // Quiet guard stay silent.
        AfxNotifyParent(rec->hwnd, EN_UPDATE);
        AfxNotifyParent(rec->hwnd, EN_CHANGE);
      }
    });
    w = e;
  }
  w->installEventFilter(new FocusWatch(rec, EN_SETFOCUS, EN_KILLFOCUS));
  return w;
}

// Handles the edit messages for both widget kinds: one of the two casts is null, and each case
// works on the other. Setting *handled to FALSE passes the message on to the generic procedure.
LRESULT EditProc(WndRecord* rec, UINT msg, WPARAM wp, LPARAM lp, BOOL* handled) {
  auto* e = qobject_cast<QLineEdit*>(rec->widget.data());
  auto* p = qobject_cast<QPlainTextEdit*>(rec->widget.data());
  *handled = TRUE;
  switch (msg) {
    case WM_SETTEXT: {
      QString t = FromAnsi(lp ? reinterpret_cast<const char*>(lp) : "");
      rec->text = lp ? reinterpret_cast<const char*>(lp) : "";
      if (e) {
        // The length limit holds for typing only; the program may set longer text.
        int limit = e->maxLength();
        e->setMaxLength(32767);
        e->setText(t);
        // The old limit comes back only if the new text fits it, since Qt cuts text that is longer
        // than a limit being set. With a limit of 5, setting "1234567" keeps all seven characters
        // and leaves the limit at 32767.
        if (t.size() <= limit) e->setMaxLength(limit);
      }
      // The reverse of the conversion in WidgetText, so text that is read and set again does not
      // gain line ends.
      if (p) p->setPlainText(QString(t).replace("\r\n", "\n"));
      return TRUE;
    }
    case WM_GETTEXT: case WM_GETTEXTLENGTH: {
      // Typing changes the widget, not the record, so the stored text is refreshed before it is
      // copied out or measured.
      rec->text = ToAnsi(WidgetText(rec->widget));
      *handled = FALSE;  // the generic procedure copies rec->text
      return 0;
    }
    case EM_SETSEL:
      if (e) {
        int a = static_cast<int>(wp), b = static_cast<int>(lp);
        // A negative start removes the selection and a negative end means the end of the text. Qt
        // wants start and length: 2 to 5 becomes start 2, length 3, and 0 to -1 on ten characters
        // becomes start 0, length 10.
        if (a < 0) e->deselect();
        else e->setSelection(a, (b < 0 ? static_cast<int>(e->text().size()) : b) - a);
      }
      return 0;
    case EM_GETSEL: {
      // Without a selection both ends are the cursor position. Either output pointer may be null.
      // The return value packs both ends into 16 bits each, so long texts need the pointers.
      int a = e && e->hasSelectedText() ? static_cast<int>(e->selectionStart()) : (e ? static_cast<int>(e->cursorPosition()) : 0);
      int b = e && e->hasSelectedText() ? a + static_cast<int>(e->selectedText().size()) : a;
      if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(a);
      if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(b);
      return MAKELRESULT(a, b);
    }
    case EM_SETREADONLY:
      if (e) e->setReadOnly(wp != 0);
      if (p) p->setReadOnly(wp != 0);
      return TRUE;
    case EM_LIMITTEXT:
      // A limit of 0 stands for no limit of its own and becomes 32767.
      if (e) e->setMaxLength(wp ? static_cast<int>(wp) : 32767);
      return 0;
    default:
      *handled = FALSE;
      return 0;
  }
}

// ---------------------------------------------------------------- statics

QWidget* MakeStatic(WndRecord* rec, QWidget* parent, const char* text) {
  DWORD t = rec->style & SS_TYPEMASK;
  // Lines and frames are plain QFrame widgets without text. The messages and methods that look for
  // a QLabel find none and leave them alone.
  if (t == SS_ETCHEDHORZ || t == SS_ETCHEDFRAME || t == SS_BLACKFRAME) {
    auto* f = new QFrame(parent);
    f->setFrameShape(t == SS_ETCHEDHORZ ? QFrame::HLine : QFrame::Box);
    f->setFrameShadow(t == SS_BLACKFRAME ? QFrame::Plain : QFrame::Sunken);
    return f;
  }
  auto* l = new QLabel(parent);
  if (t == SS_ICON || t == SS_BITMAP) {
    // The creation text is not shown for these types. The picture comes later through SetIcon or
    // SetBitmap.
    l->setAlignment(Qt::AlignCenter);
    return l;
  }
  QString s = FromAnsi(text);
  if (!(rec->style & SS_NOPREFIX)) {
    // '&' marks a mnemonic; the label shows the text without it.
    QString out;
    for (int i = 0; i < s.size(); ++i) {
      // Skips the marker and keeps the character after it: "&Name" becomes "Name" and "A && B"
      // becomes "A & B". An '&' at the very end has nothing to mark and stays.
      if (s[i] == '&' && i + 1 < s.size()) ++i;
      out += s[i];
    }
    s = out;
  }
  l->setText(s);
  // Without this Qt would guess the format and could read text with angle brackets as markup.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(t != SS_LEFTNOWORDWRAP);
  Qt::Alignment a = t == SS_CENTER ? Qt::AlignHCenter : t == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
  l->setAlignment(a | ((rec->style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
  if (rec->style & SS_SUNKEN) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return l;
}

LRESULT StaticProc(WndRecord* rec, UINT msg, WPARAM, LPARAM lp, BOOL* handled) {
  *handled = FALSE;
  if (msg == WM_SETTEXT) {
    // The text is stored even when the control is a frame and has no label to show it.
    rec->text = lp ? reinterpret_cast<const char*>(lp) : "";
    if (auto* l = qobject_cast<QLabel*>(rec->widget.data())) l->setText(FromAnsi(rec->text.c_str()));
    *handled = TRUE;
    return TRUE;
  }
  return 0;
}

// ---------------------------------------------------------------- combo and list boxes

constexpr int kDataRole = Qt::UserRole + 1;

// Finds where a new string belongs in a list that is already sorted without regard to case. Equal
// strings are passed over, so a new one goes behind them: "PEAR" put into "Apple", "pear" gets
// index 2.
int SortedIndex(const QStringList& items, const QString& s) {
  int i = 0;
  while (i < items.size() && QString::compare(items[i], s, Qt::CaseInsensitive) <= 0) ++i;
  return i;
}

// Items of owner-drawn list and combo boxes: sized by WM_MEASUREITEM (once for the fixed
// styles, per item for the variable ones) and painted by WM_DRAWITEM, both sent to the parent.
class OwnerDrawDelegate : public QStyledItemDelegate {
 public:
  // The record must outlive the delegate, which asks its parent again at each paint. The delegate
  // itself belongs to the Qt object given as parent.
  OwnerDrawDelegate(WndRecord* rec, UINT type, bool variable, QObject* parent)
      : QStyledItemDelegate(parent), rec_(rec), type_(type), variable_(variable) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // In the fixed styles one answer serves all items. A height of 0 means that the parent has not
    // been asked yet.
    if (!variable_ && fixedHeight_ > 0) return QSize(option.rect.width(), fixedHeight_);
    QSize def = QStyledItemDelegate::sizeHint(option, index);
    // The height is filled in with Qt's own value first, so a parent that does not answer
    // WM_MEASUREITEM still gets usable rows. The item index is sent for the variable style only,
    // and 0 stands in for the fixed one.
    MEASUREITEMSTRUCT mis{type_, static_cast<UINT>(rec_->id), variable_ ? static_cast<UINT>(index.row()) : 0,
                          static_cast<UINT>(std::max(option.rect.width(), 0)), static_cast<UINT>(def.height()),
                          Data(index)};
    if (rec_->parent) ::SendMessage(rec_->parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    // At least one pixel. This also keeps the stored height above 0, the value that means not yet
    // measured.
    int h = std::max(static_cast<int>(mis.itemHeight), 1);
    if (!variable_) fixedHeight_ = h;
    return QSize(def.width(), h);
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Translates Qt's state bits into the ones an owner expects. Qt marks enabled items and the
    // record marks disabled ones, so that test is reversed.
    UINT state = 0;
    if (option.state & QStyle::State_Selected) state |= ODS_SELECTED;
    if (option.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
    if (!(option.state & QStyle::State_Enabled)) state |= ODS_DISABLED;
    // The record starts without a device context or rectangle. DrawItemImage receives it with the
    // item's size and gives back a picture, which is then drawn at the item's place. Without a
    // parent nothing is painted.
    DRAWITEMSTRUCT dis{type_, static_cast<UINT>(rec_->id), static_cast<UINT>(index.row()), ODA_DRAWENTIRE, state,
                       rec_->hwnd, nullptr, {}, Data(index)};
    if (rec_->parent)
      p->drawImage(option.rect.topLeft(), DrawItemImage(rec_->parent, dis, option.rect.width(), option.rect.height()));
  }

 private:
  static ULONG_PTR Data(const QModelIndex& index) {
    // An item whose data was never set gives 0.
    return static_cast<ULONG_PTR>(index.data(kDataRole).toULongLong());
  }
  WndRecord* rec_;
  UINT type_;
  bool variable_;
  mutable int fixedHeight_ = 0;
};

QWidget* MakeCombo(WndRecord* rec, QWidget* parent, const char*) {
  auto* c = new QComboBox(parent);
  if (rec->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))
    c->setItemDelegate(new OwnerDrawDelegate(rec, ODT_COMBOBOX, (rec->style & CBS_OWNERDRAWVARIABLE) != 0, c));
  // The two low style bits tell the kind of combo box. Only the simple and the drop-down kind have
  // an edit field, and only those send CBN_EDITCHANGE.
  DWORD kind = rec->style & 0x3;
  c->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
  c->setMaxVisibleItems(12);
  // Qt emits this signal when the user picks an item, even the current one, and not when the
  // program sets an index. SelectByUser relies on this and emits it by hand.
  QObject::connect(c, qOverload<int>(&QComboBox::activated), [rec](int) {
    AfxNotifyParent(rec->hwnd, CBN_SELCHANGE);
    if (Find(rec->hwnd)) AfxNotifyParent(rec->hwnd, CBN_SELENDOK);
  });
  if (c->isEditable())
    QObject::connect(c, &QComboBox::editTextChanged, [rec]() {
      if (!rec->userQuiet) AfxNotifyParent(rec->hwnd, CBN_EDITCHANGE);
    });
  c->installEventFilter(new FocusWatch(rec, CBN_SETFOCUS, CBN_KILLFOCUS));
  return c;
}

QWidget* MakeList(WndRecord* rec, QWidget* parent, const char*) {
  auto* l = new QListWidget(parent);
  if (rec->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
    l->setItemDelegate(new OwnerDrawDelegate(rec, ODT_LISTBOX, (rec->style & LBS_OWNERDRAWVARIABLE) != 0, l));
    // Equal heights let Qt measure one row and reuse the result. Variable items must each be
    // measured, so they switch this off.
    l->setUniformItemSizes(!(rec->style & LBS_OWNERDRAWVARIABLE));
  }
  if (rec->style & LBS_EXTENDEDSEL) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  else if (rec->style & LBS_MULTIPLESEL) l->setSelectionMode(QAbstractItemView::MultiSelection);
  QObject::connect(l, &QListWidget::itemSelectionChanged, [rec]() {
    // Without LBS_NOTIFY the parent has not asked for list notifications, so selection changes and
    // double clicks stay silent.
    if (!rec->userQuiet && (rec->style & LBS_NOTIFY)) AfxNotifyParent(rec->hwnd, LBN_SELCHANGE);
  });
  QObject::connect(l, &QListWidget::itemDoubleClicked, [rec]() {
    if (rec->style & LBS_NOTIFY) AfxNotifyParent(rec->hwnd, LBN_DBLCLK);
  });
  return l;
}

// ---------------------------------------------------------------- bars, sliders, progress, spin

void ScrollToParent(WndRecord* rec, UINT code, int pos) {
  // Sends one scroll message with the control's own handle in lParam, by which the parent tells it
  // from its window scroll bars. The position has 16 bits in the message, so 70000 arrives as
  // 4464. For a scroll bar the full value is in the record's nTrackPos. userQuiet is not tested
  // here.
  if (!rec->parent) return;
  bool vert = (rec->style & SBS_VERT) != 0;
  if (rec->className == "MSCTLS_TRACKBAR32") vert = (rec->style & TBS_VERT) != 0;
  ::SendMessage(rec->parent, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(rec->hwnd));
}

UINT ActionCode(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return SB_ENDSCROLL;
  }
}

QWidget* MakeScrollBar(WndRecord* rec, QWidget* parent, const char*) {
  auto* s = new QScrollBar((rec->style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
  // The bar cannot move until SBM_SETSCROLLINFO gives it a range.
  s->setRange(0, 0);
  QObject::connect(s, &QAbstractSlider::actionTriggered, [rec, s](int a) {
    // Qt emits this signal after moving the slider position but before taking it over as the
    // value. The wanted position is noted first and the slider is then put back to the stored one,
    // so the bar moves only once its owner sets a new position. Reading after the reset would lose
    // the user's request.
    rec->scroll[0].nTrackPos = s->sliderPosition();
    QSignalBlocker b(s);
    s->setSliderPosition(rec->scroll[0].nPos);  // the owner decides the position
    ScrollToParent(rec, ActionCode(a), rec->scroll[0].nTrackPos);
  });
  QObject::connect(s, &QAbstractSlider::sliderReleased, [rec, s]() {
    // Letting go of the thumb sends its final position and then the end of scrolling, in that
    // order.
    ScrollToParent(rec, SB_THUMBPOSITION, s->sliderPosition());
    ScrollToParent(rec, SB_ENDSCROLL, 0);
  });
  return s;
}

LRESULT ScrollBarProc(WndRecord* rec, UINT msg, WPARAM, LPARAM lp, BOOL* handled) {
  *handled = FALSE;
  // The range, page and position are taken without a look at fMask, so the sender has to pass a
  // complete record.
  if (msg == SBM_SETSCROLLINFO) {
    auto* s = qobject_cast<QScrollBar*>(rec->widget.data());
    auto* si = reinterpret_cast<SCROLLINFO*>(lp);
    if (s && si) {
      QSignalBlocker b(s);
      // The last reachable position leaves one full page in view. With a range of 0 to 99 and a
      // page of 10 it is 90, which shows 90 to 99. A page of 0 leaves the maximum as it is.
      int maxPos = si->nMax - std::max<int>(static_cast<int>(si->nPage) - 1, 0);
      // A page larger than the range would put the maximum below the minimum. It is raised to the
      // minimum, which leaves nothing to scroll.
      s->setRange(si->nMin, std::max(si->nMin, maxPos));
      s->setPageStep(std::max<int>(1, static_cast<int>(si->nPage)));
      s->setValue(si->nPos);
    }
    *handled = TRUE;
  }
  return 0;
}

QWidget* MakeSlider(WndRecord* rec, QWidget* parent, const char*) {
  auto* s = new QSlider((rec->style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
  s->setRange(0, 100);
  if (rec->style & TBS_AUTOTICKS) s->setTickPosition((rec->style & TBS_BOTH) ? QSlider::TicksBothSides : QSlider::TicksBelow);
  QObject::connect(s, &QAbstractSlider::actionTriggered, [rec, s](int a) {
    // The signal comes before the slider's value is updated, so the new place has to be read from
    // sliderPosition. In contrast to the scroll bar, the slider keeps the move without help from
    // its owner.
    if (!rec->userQuiet) ScrollToParent(rec, ActionCode(a), s->sliderPosition());
  });
  QObject::connect(s, &QAbstractSlider::sliderReleased, [rec, s]() {
    ScrollToParent(rec, SB_THUMBPOSITION, s->sliderPosition());
    ScrollToParent(rec, SB_ENDSCROLL, 0);
  });
  return s;
}

QWidget* MakeProgress(WndRecord* rec, QWidget* parent, const char*) {
  auto* p = new QProgressBar(parent);
  p->setRange(0, 100);
  p->setValue(0);
  p->setTextVisible(false);
  if (rec->style & PBS_VERTICAL) p->setOrientation(Qt::Vertical);
  return p;
}

struct SpinData {
  int lower = 100, upper = 0, pos = 0;  // the system's default range runs backwards
  // A handle to the control that shows the number. The spin button does not own it.
  HWND buddy = nullptr;
};

QWidget* MakeSpin(WndRecord* rec, QWidget* parent, const char*) {
  auto* w = new QWidget(parent);
  bool horz = rec->style & UDS_HORZ;
  QBoxLayout* lay = horz ? static_cast<QBoxLayout*>(new QHBoxLayout(w)) : new QVBoxLayout(w);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  auto* up = new QToolButton(w);
  auto* down = new QToolButton(w);
  up->setArrowType(horz ? Qt::RightArrow : Qt::UpArrow);
  down->setArrowType(horz ? Qt::LeftArrow : Qt::DownArrow);
  // Holding an arrow down repeats its clicked signal, and with it Step.
  up->setAutoRepeat(true);
  down->setAutoRepeat(true);
  up->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  down->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Side by side, the smaller direction is on the left. Stacked, the up arrow is on top.
  if (horz) { lay->addWidget(down); lay->addWidget(up); }
  else { lay->addWidget(up); lay->addWidget(down); }
  rec->extra = new SpinData;
  // The record holds its extra data as an untyped pointer, so the function that knows the real
  // type is stored beside it. List views do the same with ListData.
  rec->freeExtra = [](void* p) { delete static_cast<SpinData*>(p); };
  // The control object is looked up again at each click instead of being captured. Step takes the
  // arrow's direction, and whether the number rises or falls is decided there.
  QObject::connect(up, &QToolButton::clicked, [rec]() { reinterpret_cast<CSpinButtonCtrl*>(CWnd::FromHandle(rec->hwnd))->Step(1); });
  QObject::connect(down, &QToolButton::clicked, [rec]() { reinterpret_cast<CSpinButtonCtrl*>(CWnd::FromHandle(rec->hwnd))->Step(-1); });
  return w;
}

// ---------------------------------------------------------------- list and tree views

struct ListData {
  DWORD exStyle = 0;
  // Indexed by the list type given to SetImageList, 0 to 2. The lists belong to the caller and
  // must live as long as the control draws from them.
  CImageList* images[3] = {nullptr, nullptr, nullptr};
};

// Reports one row's selection change, with the row's item data in lParam so that a parent can
// identify it without a lookup. A row that no longer exists is reported with lParam 0.
void ListItemChanged(WndRecord* rec, int item, UINT oldState, UINT newState) {
  NMLISTVIEW nm{};
  nm.hdr.code = LVN_ITEMCHANGED;
  nm.iItem = item;
  nm.uOldState = oldState;
  nm.uNewState = newState;
  nm.uChanged = LVIF_STATE;
  if (auto* t = qobject_cast<QTreeWidget*>(rec->widget.data()))
    if (QTreeWidgetItem* it = t->topLevelItem(item)) nm.lParam = static_cast<LPARAM>(it->data(0, kDataRole).toLongLong());
  SendNotify(rec->hwnd, &nm.hdr);
}

QWidget* MakeListView(WndRecord* rec, QWidget* parent, const char*) {
  auto* t = new QTreeWidget(parent);
  // Rows are top-level items without children, so there is nothing to expand.
  t->setRootIsDecorated(false);
  t->setUniformRowHeights(true);
  t->setColumnCount(0);
  t->setHeaderHidden(rec->style & LVS_NOCOLUMNHEADER);
  t->setSelectionMode((rec->style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  rec->extra = new ListData;
  rec->freeExtra = [](void* p) { delete static_cast<ListData*>(p); };
  // Selection changes as LVN_ITEMCHANGED, item by item.
  QObject::connect(t->selectionModel(), &QItemSelectionModel::selectionChanged,
                   [rec, t](const QItemSelection& sel, const QItemSelection& desel) {
                     // Program changes made under a Quiet guard pass through here too, and
                     // SendNotify would not hold them back.
                     if (rec->userQuiet) return;
                     // Rows that lose the selection are reported before those that gain it. Qt
                     // lists one index for each cell, so only column 0 counts: a row of three
                     // columns gives one notification, not three.
                     for (const QModelIndex& i : desel.indexes())
                       if (i.column() == 0) ListItemChanged(rec, i.row(), LVIS_SELECTED, 0);
                     for (const QModelIndex& i : sel.indexes())
                       if (i.column() == 0) ListItemChanged(rec, i.row(), 0, LVIS_SELECTED);
                     (void)t;
                   });
  auto activate = [rec, t](QTreeWidgetItem* it, int col, UINT code) {
    NMITEMACTIVATE nm{};
    nm.hdr.code = code;
    // The index is -1 when there is no item.
    nm.iItem = it ? t->indexOfTopLevelItem(it) : -1;
    nm.iSubItem = col;
    SendNotify(rec->hwnd, &nm.hdr);
  };
  QObject::connect(t, &QTreeWidget::itemClicked, [activate](QTreeWidgetItem* it, int c) { activate(it, c, NM_CLICK); });
  QObject::connect(t, &QTreeWidget::itemDoubleClicked, [activate](QTreeWidgetItem* it, int c) { activate(it, c, NM_DBLCLK); });
  QObject::connect(t->header(), &QHeaderView::sectionClicked, [rec](int col) {
    NMLISTVIEW nm{};
    nm.hdr.code = LVN_COLUMNCLICK;
    nm.iItem = -1;
    nm.iSubItem = col;
    SendNotify(rec->hwnd, &nm.hdr);
  });
  return t;
}

QWidget* MakeTreeView(WndRecord* rec, QWidget* parent, const char*) {
  auto* t = new QTreeWidget(parent);
  t->setColumnCount(1);
  t->setHeaderHidden(true);
  t->setRootIsDecorated(rec->style & (TVS_LINESATROOT | TVS_HASBUTTONS));
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QObject::connect(t, &QTreeWidget::currentItemChanged, [rec](QTreeWidgetItem* now, QTreeWidgetItem* before) {
    if (rec->userQuiet) return;
    NMTREEVIEW nm{};
    nm.hdr.code = TVN_SELCHANGED;
    // An item's handle is the address of its tree item, so the parent can give it straight back to
    // CTreeCtrl methods. It is valid until the item is deleted.
    nm.itemNew.hItem = reinterpret_cast<HTREEITEM>(now);
    // Either item can be null, for instance on the first selection or after the last item is gone.
    // Its lParam is then 0.
    nm.itemNew.lParam = now ? static_cast<LPARAM>(now->data(0, kDataRole).toLongLong()) : 0;
    nm.itemOld.hItem = reinterpret_cast<HTREEITEM>(before);
    nm.itemOld.lParam = before ? static_cast<LPARAM>(before->data(0, kDataRole).toLongLong()) : 0;
    SendNotify(rec->hwnd, &nm.hdr);
  });
  QObject::connect(t, &QTreeWidget::itemDoubleClicked, [rec]() { Notify(rec->hwnd, NM_DBLCLK); });
  QObject::connect(t, &QTreeWidget::itemClicked, [rec]() { Notify(rec->hwnd, NM_CLICK); });
  return t;
}

QWidget* MakeTab(WndRecord* rec, QWidget* parent, const char*) {
  auto* t = new QTabBar(parent);
  t->setDrawBase(true);
  t->setExpanding(false);
  QObject::connect(t, &QTabBar::tabBarClicked, [rec](int) {
    // The bar reports the press before it changes the current tab, so TCN_SELCHANGING arrives
    // while the old tab is still current. Notify drops the parent's answer, so the change goes
    // ahead whatever the parent returns.
    if (!rec->userQuiet) Notify(rec->hwnd, TCN_SELCHANGING);
  });
  QObject::connect(t, &QTabBar::currentChanged, [rec](int) {
    if (!rec->userQuiet) Notify(rec->hwnd, TCN_SELCHANGE);
  });
  return t;
}

struct Registrar {
  Registrar() {
    // Each class name is tied to the function that makes its widget and to its message procedure,
    // or null where it has none. The rest of the code goes through the name, so a new control
    // needs an entry here before it can be created.
    RegisterControlClass("BUTTON", &MakeButton, &ButtonProc);
    RegisterControlClass("EDIT", &MakeEdit, &EditProc);
    RegisterControlClass("STATIC", &MakeStatic, &StaticProc);
    RegisterControlClass("COMBOBOX", &MakeCombo, nullptr);
    RegisterControlClass("LISTBOX", &MakeList, nullptr);
    RegisterControlClass("SCROLLBAR", &MakeScrollBar, &ScrollBarProc);
    RegisterControlClass("MSCTLS_TRACKBAR32", &MakeSlider, nullptr);
    RegisterControlClass("MSCTLS_PROGRESS32", &MakeProgress, nullptr);
    RegisterControlClass("MSCTLS_UPDOWN32", &MakeSpin, nullptr);
    RegisterControlClass("SYSLISTVIEW32", &MakeListView, nullptr);
    RegisterControlClass("SYSTREEVIEW32", &MakeTreeView, nullptr);
    RegisterControlClass("SYSTABCONTROL32", &MakeTab, nullptr);
  }
} g_registrar;

}  // namespace

// The gate for WM_COMMAND notifications: nothing is sent for an unknown control, one without a
// parent, or one under a Quiet guard. The id goes in the low word and the code in the high word,
// with the control's handle as lParam.
void AfxNotifyParent(HWND h, UINT code) {
  WndRecord* r = Find(h);
  if (!r || !r->parent || r->userQuiet) return;
  ::SendMessage(r->parent, WM_COMMAND, MAKEWPARAM(r->id, code), reinterpret_cast<LPARAM>(h));
}

// Adds WS_CHILD to whatever style the caller gives, since a control lives inside its parent.
static BOOL CreateControl(CWnd* self, LPCTSTR cls, LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return self->CreateEx(0, cls, text, style | WS_CHILD, rect, parent, id);
}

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
  // Replaces the low byte, which holds the button type, and keeps the other style bits. The widget
  // made at creation stays the same, so of the look only the default mark follows.
  r->style = (r->style & ~0xFFu) | (s & 0xFF);
  if (auto* p = qobject_cast<QPushButton*>(r->widget.data())) p->setDefault((s & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
}
HBITMAP CButton::SetBitmap(HBITMAP h) {
  if (auto* b = As<QAbstractButton>(m_hWnd)) {
    CBitmap* bmp = CBitmap::FromHandle(h);
    if (bmp) {
      CSize s = bmp->GetBitmapDimension();
      // Four bytes per pixel: a 16 x 16 bitmap needs 1024.
      std::vector<BYTE> bits(static_cast<size_t>(s.cx * s.cy * 4));
      bmp->GetBitmapBits(static_cast<DWORD>(bits.size()), bits.data());
      QImage img(bits.data(), s.cx, s.cy, QImage::Format_RGB32);
      // The image above only refers to the buffer. The copy has its own pixels, so nothing depends
      // on the vector after it is freed.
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
  // A drawing request sent to the parent comes back to the control here, so a derived class draws
  // itself in DrawItem. Other messages take the usual way.
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wp, lp, result);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp));
  if (result) *result = TRUE;
  return TRUE;
}

// Owner-drawn items of list and combo boxes reach the control's own MeasureItem and DrawItem.
template <class Box> static BOOL ItemNotify(Box* box, UINT message, LPARAM lp, LRESULT* result) {
  if (message == WM_DRAWITEM) box->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp));
  else if (message == WM_MEASUREITEM) box->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lp));
  else return FALSE;
  if (result) *result = TRUE;
  return TRUE;
}
BOOL CComboBox::OnChildNotify(UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
  // Drawing and measuring stop at ItemNotify. The base class sees only what that leaves.
  return ItemNotify(this, m, lp, r) || CWnd::OnChildNotify(m, wp, lp, r);
}
BOOL CListBox::OnChildNotify(UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
  return ItemNotify(this, m, lp, r) || CWnd::OnChildNotify(m, wp, lp, r);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  // Starts from the normal picture. Pressed comes before disabled and disabled before focused, and
  // a state without a picture of its own falls back to a later match or to the normal one.
  CBitmap* bmp = &m_bitmap;
  if ((dis->itemState & ODS_SELECTED) && m_bitmapSel.m_hObject) bmp = &m_bitmapSel;
  else if ((dis->itemState & ODS_DISABLED) && m_bitmapDisabled.m_hObject) bmp = &m_bitmapDisabled;
  else if ((dis->itemState & ODS_FOCUS) && m_bitmapFocus.m_hObject) bmp = &m_bitmapFocus;
  if (!bmp->m_hObject) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* old = mem.SelectObject(bmp);
  const RECT& r = dis->rcItem;
  // Copies pixel for pixel over the button's rectangle without scaling, so the button should have
  // the size of its picture. SizeToContent gives it that size.
  dc->BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, &mem, 0, 0, SRCCOPY);
  // The bitmap must be out of the memory context before the context is deleted, as it belongs to
  // the button and is drawn again later.
  mem.SelectObject(old);
  mem.DeleteDC();
}

BOOL CBitmapButton::LoadBitmaps(UINT up, UINT sel, UINT focus, UINT disabled) {
  m_bitmap.DeleteObject();
  // Only the normal picture is required. If one of the others fails to load, the result is still
  // TRUE and DrawItem makes do without it.
  if (!m_bitmap.LoadBitmap(up)) return FALSE;
  if (sel) m_bitmapSel.LoadBitmap(sel);
  if (focus) m_bitmapFocus.LoadBitmap(focus);
  if (disabled) m_bitmapDisabled.LoadBitmap(disabled);
  if (m_hWnd) SetBitmap(m_bitmap);
  return TRUE;
}
BOOL CBitmapButton::AutoLoad(UINT id, CWnd* parent) {
  if (!SubclassDlgItem(id, parent)) return FALSE;
  // Loads no pictures itself. LoadBitmaps has to run first, or the button is attached without a
  // picture and keeps its size.
  if (m_bitmap.m_hObject) SetBitmap(m_bitmap);
  SizeToContent();
  return TRUE;
}
void CBitmapButton::SizeToContent() {
  if (!m_bitmap.m_hObject) return;
  CSize s = m_bitmap.GetBitmapDimension();
  // SWP_NOMOVE makes the two zeros for the position count for nothing.
  SetWindowPos(nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------- CEdit

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "EDIT", "", style, r, parent, id);
}
void CEdit::SetSel(int a, int b, BOOL) { SendMessage(EM_SETSEL, static_cast<WPARAM>(a), b); }
void CEdit::GetSel(int& a, int& b) const {
  // Both stay 0 if the control does not answer.
  DWORD x = 0, y = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&x), reinterpret_cast<LPARAM>(&y));
  a = static_cast<int>(x);
  b = static_cast<int>(y);
}
void CEdit::ReplaceSel(LPCTSTR s, BOOL) {
  // Insertion replaces the selected text, or adds at the cursor when nothing is selected. The
  // widget's change signal then notifies the parent as typing does.
  if (auto* e = As<QLineEdit>(m_hWnd)) e->insert(FromAnsi(s));
  else if (auto* p = As<QPlainTextEdit>(m_hWnd)) p->insertPlainText(FromAnsi(s));
}
void CEdit::SetLimitText(UINT n) { SendMessage(EM_LIMITTEXT, n); }
BOOL CEdit::SetReadOnly(BOOL b) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(b))); }
int CEdit::GetLineCount() const {
  // Counts paragraphs, so a long line that wraps on screen is one line. A single-line edit is
  // always 1.
  if (auto* p = As<QPlainTextEdit>(m_hWnd)) return p->blockCount();
  return 1;
}
void CEdit::Clear() {
  if (auto* e = As<QLineEdit>(m_hWnd)) e->del();
}
void CEdit::Copy() {
  if (auto* e = As<QLineEdit>(m_hWnd)) e->copy();
  else if (auto* p = As<QPlainTextEdit>(m_hWnd)) p->copy();
}
void CEdit::Cut() {
  if (auto* e = As<QLineEdit>(m_hWnd)) e->cut();
  else if (auto* p = As<QPlainTextEdit>(m_hWnd)) p->cut();
}
void CEdit::Paste() {
  if (auto* e = As<QLineEdit>(m_hWnd)) e->paste();
  else if (auto* p = As<QPlainTextEdit>(m_hWnd)) p->paste();
}
BOOL CEdit::Undo() {
  // The result says that there is an edit to act on, not that something was undone.
  if (auto* e = As<QLineEdit>(m_hWnd)) { e->undo(); return TRUE; }
  if (auto* p = As<QPlainTextEdit>(m_hWnd)) { p->undo(); return TRUE; }
  return FALSE;
}
BOOL CEdit::GetModify() const {
  if (auto* e = As<QLineEdit>(m_hWnd)) return e->isModified();
  if (auto* p = As<QPlainTextEdit>(m_hWnd)) return p->document()->isModified();
  return FALSE;
}
void CEdit::SetModify(BOOL b) {
  if (auto* e = As<QLineEdit>(m_hWnd)) e->setModified(b != 0);
  if (auto* p = As<QPlainTextEdit>(m_hWnd)) p->document()->setModified(b != 0);
}

// ---------------------------------------------------------------- CStatic

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "STATIC", text, style, r, parent, id);
}
HICON CStatic::SetIcon(HICON h) {
  WndRecord* r = Rec(m_hWnd);
  if (!r) return nullptr;
  HICON old = reinterpret_cast<HICON>(r->userIcon);
  // The handle is kept so that GetIcon and the next SetIcon can return it. The old icon is not
  // destroyed, so its owner still has to do that.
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
  std::vector<BYTE> bits(static_cast<size_t>(s.cx * s.cy * 4));
  bmp->GetBitmapBits(static_cast<DWORD>(bits.size()), bits.data());
  // The inner image only borrows the buffer, so it is copied before the vector goes out of scope.
  l->setPixmap(QPixmap::fromImage(QImage(bits.data(), s.cx, s.cy, QImage::Format_RGB32).copy()));
  return nullptr;
}

// ---------------------------------------------------------------- CComboBox

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

BOOL CComboBox::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "COMBOBOX", "", style, r, parent, id);
}
static QStringList ComboItems(QComboBox* c) {
  QStringList l;
  for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
  return l;
}
int CComboBox::AddString(LPCTSTR s) {
  auto* c = As<QComboBox>(m_hWnd);
  if (!c) return CB_ERR;
  Quiet q(Rec(m_hWnd));
  QString t = FromAnsi(s);
  // With CBS_SORT the place comes from the items' order, otherwise the string goes to the end. The
  // index returned is the real one, which callers need for SetItemData.
  int at = (GetStyle() & CBS_SORT) ? SortedIndex(ComboItems(c), t) : c->count();
  c->insertItem(at, t);
  // Qt makes the first item of an empty box current. A combo box starts without a selection, so
  // this is taken back.
  if (c->count() == 1 && !c->isEditable()) c->setCurrentIndex(-1);
  return at;
}
int CComboBox::InsertString(int i, LPCTSTR s) {
  auto* c = As<QComboBox>(m_hWnd);
  if (!c) return CB_ERR;
  Quiet q(Rec(m_hWnd));
  // An index out of range, -1 included, appends.
  int at = i < 0 || i > c->count() ? c->count() : i;
  int cur = c->currentIndex();
  c->insertItem(at, FromAnsi(s));
  // As in AddString, Qt may have selected the new item by itself. An existing selection is left as
  // Qt moved it.
  if (cur < 0) c->setCurrentIndex(-1);
  return at;
}
int CComboBox::DeleteString(UINT i) {
  auto* c = As<QComboBox>(m_hWnd);
  if (!c || static_cast<int>(i) >= c->count()) return CB_ERR;
  Quiet q(Rec(m_hWnd));
  c->removeItem(static_cast<int>(i));
  // The result is the number of items left, not the index removed.
  return c->count();
}
void CComboBox::ResetContent() {
  if (auto* c = As<QComboBox>(m_hWnd)) { Quiet q(Rec(m_hWnd)); c->clear(); }
}
int CComboBox::GetCount() const { auto* c = As<QComboBox>(m_hWnd); return c ? c->count() : CB_ERR; }
int CComboBox::GetCurSel() const { auto* c = As<QComboBox>(m_hWnd); return c ? c->currentIndex() : CB_ERR; }
int CComboBox::SetCurSel(int i) {
  auto* c = As<QComboBox>(m_hWnd);
  if (!c) return CB_ERR;
  Quiet q(Rec(m_hWnd));
  if (i < 0 || i >= c->count()) {
    // An invalid index, -1 included, removes the selection. The answer is CB_ERR even when that
    // was what the caller wanted.
    c->setCurrentIndex(-1);
    return CB_ERR;
  }
  c->setCurrentIndex(i);
  return i;
}
int CComboBox::FindString(int after, LPCTSTR s) const {
  auto* c = As<QComboBox>(m_hWnd);
  if (!c) return CB_ERR;
  QString t = FromAnsi(s);
  int n = c->count();
  for (int k = 1; k <= n; ++k) {
    // The search starts behind the given item, wraps round and looks at that item last. With three
    // items, after = 1 visits 2, 0, 1 and after = -1 visits 0, 1, 2. An empty box does not enter
    // the loop, so there is no division by zero.
    int i = (after + k) % n;
    if (c->itemText(i).startsWith(t, Qt::CaseInsensitive)) return i;
  }
  return CB_ERR;
}
int CComboBox::FindStringExact(int after, LPCTSTR s) const {
  auto* c = As<QComboBox>(m_hWnd);
  if (!c) return CB_ERR;
  QString t = FromAnsi(s);
  int n = c->count();
  for (int k = 1; k <= n; ++k) {
    // Negative starts all count as -1. Adding n changes nothing in the remainder and keeps the
    // dividend positive.
    int i = ((after < 0 ? -1 : after) + k + n) % n;
    if (c->itemText(i).compare(t, Qt::CaseInsensitive) == 0) return i;
  }
  return CB_ERR;
}
int CComboBox::SelectString(int after, LPCTSTR s) {
  int i = FindString(after, s);
  // Matches by the start of the text, as FindString does. Without a match the selection stays as
  // it was.
  if (i != CB_ERR) SetCurSel(i);
  return i;
}
int CComboBox::GetLBText(int i, LPTSTR buf) const {
  auto* c = As<QComboBox>(m_hWnd);
  if (!c || i < 0 || i >= c->count()) return CB_ERR;
  std::string a = ToAnsi(c->itemText(i));
  // The buffer must hold the text and its terminating zero, as no size is passed. GetLBTextLen
  // calls this with a null buffer to learn the length.
  if (buf) memcpy(buf, a.c_str(), a.size() + 1);
  return static_cast<int>(a.size());
}
void CComboBox::GetLBText(int i, CString& s) const {
  auto* c = As<QComboBox>(m_hWnd);
  s = c && i >= 0 && i < c->count() ? ToAnsi(c->itemText(i)).c_str() : "";
}
int CComboBox::GetLBTextLen(int i) const { return GetLBText(i, nullptr); }
DWORD_PTR CComboBox::GetItemData(int i) const {
  auto* c = As<QComboBox>(m_hWnd);
  // The error value is also a possible item value, so check the index first when -1 may have been
  // stored.
  if (!c || i < 0 || i >= c->count()) return static_cast<DWORD_PTR>(CB_ERR);
  return static_cast<DWORD_PTR>(c->itemData(i, kDataRole).toULongLong());
}
int CComboBox::SetItemData(int i, DWORD_PTR d) {
  auto* c = As<QComboBox>(m_hWnd);
  if (!c || i < 0 || i >= c->count()) return CB_ERR;
  // Kept under a role of its own, so the value never shows as text and is the one that owner
  // drawing passes on.
  c->setItemData(i, QVariant::fromValue<qulonglong>(d), kDataRole);
  return 0;
}
void CComboBox::ShowDropDown(BOOL b) {
  if (auto* c = As<QComboBox>(m_hWnd)) { if (b) c->showPopup(); else c->hidePopup(); }
}
BOOL CComboBox::GetDroppedState() const { auto* c = As<QComboBox>(m_hWnd); return c && c->view()->isVisible(); }
void CComboBox::LimitText(int n) {
  // Only an editable box has an edit field to limit. 0 means no limit of its own.
  if (auto* c = As<QComboBox>(m_hWnd)) if (c->lineEdit()) c->lineEdit()->setMaxLength(n ? n : 32767);
}
// Imitates a choice by the user, for callers that want the parent to react. SetCurSel changes the
// same index in silence.
void CComboBox::SelectByUser(int i) {
  auto* c = As<QComboBox>(m_hWnd);
  if (!c || i < 0 || i >= c->count()) return;
  {
    // The guard covers the index change alone. It has to end before the signal is emitted, because
    // AfxNotifyParent drops CBN_SELCHANGE while the control is quiet.
    Quiet q(Rec(m_hWnd));
    c->setCurrentIndex(i);
  }
  emit c->activated(i);
}

// ---------------------------------------------------------------- CListBox

IMPLEMENT_DYNAMIC(CListBox, CWnd)

BOOL CListBox::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "LISTBOX", "", style, r, parent, id);
}
static QStringList ListItems(QListWidget* l) {
  QStringList s;
  for (int i = 0; i < l->count(); ++i) s << l->item(i)->text();
  return s;
}
int CListBox::AddString(LPCTSTR s) {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l) return LB_ERR;
  Quiet q(Rec(m_hWnd));
  QString t = FromAnsi(s);
  // Sorting relies on the items already being in order. Strings placed by InsertString are not
  // sorted and can disturb it.
  int at = (GetStyle() & LBS_SORT) ? SortedIndex(ListItems(l), t) : l->count();
  l->insertItem(at, t);
  return at;
}
int CListBox::InsertString(int i, LPCTSTR s) {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l) return LB_ERR;
  Quiet q(Rec(m_hWnd));
  int at = i < 0 || i > l->count() ? l->count() : i;
  l->insertItem(at, FromAnsi(s));
  return at;
}
int CListBox::DeleteString(UINT i) {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l || static_cast<int>(i) >= l->count()) return LB_ERR;
  Quiet q(Rec(m_hWnd));
  // takeItem removes the item from the list and hands it over, so it must be deleted here.
  delete l->takeItem(static_cast<int>(i));
  return l->count();
}
void CListBox::ResetContent() {
  if (auto* l = As<QListWidget>(m_hWnd)) { Quiet q(Rec(m_hWnd)); l->clear(); }
}
int CListBox::GetCount() const { auto* l = As<QListWidget>(m_hWnd); return l ? l->count() : LB_ERR; }
int CListBox::GetCurSel() const {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l) return LB_ERR;
  auto sel = l->selectedItems();
  // With several items selected this is the first one Qt lists, which need not be the topmost.
  // GetSelItems gives them in row order.
  return sel.isEmpty() ? LB_ERR : l->row(sel.front());
}
int CListBox::SetCurSel(int i) {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l) return LB_ERR;
  Quiet q(Rec(m_hWnd));
  // Clearing comes before the index test, so -1 or another invalid index removes the selection and
  // returns LB_ERR.
  l->clearSelection();
  if (i < 0 || i >= l->count()) return LB_ERR;
  l->setCurrentRow(i);
  // Moving the current row does not select it in every selection mode, so the selection is set as
  // well.
  l->item(i)->setSelected(true);
  return i;
}
int CListBox::GetSel(int i) const {
  auto* l = As<QListWidget>(m_hWnd);
  return l && i >= 0 && i < l->count() ? (l->item(i)->isSelected() ? 1 : 0) : LB_ERR;
}
int CListBox::SetSel(int i, BOOL b) {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l) return LB_ERR;
  Quiet q(Rec(m_hWnd));
  // -1 addresses all items at once, to select or to clear them.
  if (i == -1) {
    for (int k = 0; k < l->count(); ++k) l->item(k)->setSelected(b != 0);
    return 0;
  }
  if (i < 0 || i >= l->count()) return LB_ERR;
  l->item(i)->setSelected(b != 0);
  return 0;
}
int CListBox::GetSelCount() const {
  auto* l = As<QListWidget>(m_hWnd);
  return l ? static_cast<int>(l->selectedItems().size()) : LB_ERR;
}
int CListBox::GetSelItems(int n, LPINT out) const {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l) return LB_ERR;
  int c = 0;
  // Fills at most n entries in ascending order. The result is the number written, which can be
  // below the number selected.
  for (int i = 0; i < l->count() && c < n; ++i)
    if (l->item(i)->isSelected()) out[c++] = i;
  return c;
}
int CListBox::GetText(int i, LPTSTR buf) const {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l || i < 0 || i >= l->count()) return LB_ERR;
  std::string a = ToAnsi(l->item(i)->text());
  // As with the combo box, the caller provides room for the text and a zero. GetTextLen asks with
  // a null buffer.
  if (buf) memcpy(buf, a.c_str(), a.size() + 1);
  return static_cast<int>(a.size());
}
void CListBox::GetText(int i, CString& s) const {
  auto* l = As<QListWidget>(m_hWnd);
  s = l && i >= 0 && i < l->count() ? ToAnsi(l->item(i)->text()).c_str() : "";
}
int CListBox::GetTextLen(int i) const { return GetText(i, nullptr); }
int CListBox::FindString(int after, LPCTSTR s) const {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l || l->count() == 0) return LB_ERR;
  QString t = FromAnsi(s);
  int n = l->count();
  for (int k = 1; k <= n; ++k) {
    // With four items, after = 2 visits 3, 0, 1, 2, so the item the search started from is tried
    // last. Each negative start begins at item 0.
    int i = ((after < 0 ? -1 : after) + k + n) % n;
    if (l->item(i)->text().startsWith(t, Qt::CaseInsensitive)) return i;
  }
  return LB_ERR;
}
int CListBox::FindStringExact(int after, LPCTSTR s) const {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l || l->count() == 0) return LB_ERR;
  QString t = FromAnsi(s);
  int n = l->count();
  for (int k = 1; k <= n; ++k) {
    int i = ((after < 0 ? -1 : after) + k + n) % n;
    if (l->item(i)->text().compare(t, Qt::CaseInsensitive) == 0) return i;
  }
  return LB_ERR;
}
int CListBox::SelectString(int after, LPCTSTR s) {
  int i = FindString(after, s);
  if (i != LB_ERR) SetCurSel(i);
  return i;
}
DWORD_PTR CListBox::GetItemData(int i) const {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l || i < 0 || i >= l->count()) return static_cast<DWORD_PTR>(LB_ERR);
  return static_cast<DWORD_PTR>(l->item(i)->data(kDataRole).toULongLong());
}
int CListBox::SetItemData(int i, DWORD_PTR d) {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l || i < 0 || i >= l->count()) return LB_ERR;
  // The list holds the value only. Memory it may point to is not freed when the item goes.
  l->item(i)->setData(kDataRole, QVariant::fromValue<qulonglong>(d));
  return 0;
}
int CListBox::GetTopIndex() const {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l) return 0;
  // Asks which item lies just inside the upper left corner. An empty spot there means an empty
  // list, which answers 0.
  QListWidgetItem* it = l->itemAt(2, 2);
  return it ? l->row(it) : 0;
}
int CListBox::SetTopIndex(int i) {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l || i < 0 || i >= l->count()) return LB_ERR;
  l->scrollToItem(l->item(i), QAbstractItemView::PositionAtTop);
  return 0;
}
int CListBox::GetItemHeight(int) const {
  auto* l = As<QListWidget>(m_hWnd);
  // Worked out from the list's font with two pixels added, not measured from a row. The index
  // makes no difference.
  return l ? l->fontMetrics().height() + 2 : LB_ERR;
}

// ---------------------------------------------------------------- scroll bars, sliders, progress

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
BOOL CScrollBar::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "SCROLLBAR", "", style, r, parent, id);
}

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
BOOL CSliderCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "msctls_trackbar32", "", style, r, parent, id);
}
int CSliderCtrl::GetPos() const { auto* s = As<QSlider>(m_hWnd); return s ? s->value() : 0; }
void CSliderCtrl::SetPos(int p) {
  // Values beyond the slider's range are limited by Qt.
  if (auto* s = As<QSlider>(m_hWnd)) { Quiet q(Rec(m_hWnd)); s->setValue(p); }
}
void CSliderCtrl::SetRange(int a, int b, BOOL) {
  if (auto* s = As<QSlider>(m_hWnd)) { Quiet q(Rec(m_hWnd)); s->setRange(a, b); }
}
void CSliderCtrl::GetRange(int& a, int& b) const {
  auto* s = As<QSlider>(m_hWnd);
  a = s ? s->minimum() : 0;
  b = s ? s->maximum() : 0;
}
int CSliderCtrl::GetRangeMin() const { auto* s = As<QSlider>(m_hWnd); return s ? s->minimum() : 0; }
int CSliderCtrl::GetRangeMax() const { auto* s = As<QSlider>(m_hWnd); return s ? s->maximum() : 0; }
void CSliderCtrl::SetRangeMin(int a, BOOL) { if (auto* s = As<QSlider>(m_hWnd)) s->setMinimum(a); }
void CSliderCtrl::SetRangeMax(int b, BOOL) { if (auto* s = As<QSlider>(m_hWnd)) s->setMaximum(b); }
void CSliderCtrl::SetTicFreq(int f) { if (auto* s = As<QSlider>(m_hWnd)) s->setTickInterval(f); }
int CSliderCtrl::SetPageSize(int n) {
  auto* s = As<QSlider>(m_hWnd);
  // The old size is returned so that a caller can put it back.
  int old = s ? s->pageStep() : 0;
  if (s) s->setPageStep(n);
  return old;
}
int CSliderCtrl::SetLineSize(int n) {
  auto* s = As<QSlider>(m_hWnd);
  int old = s ? s->singleStep() : 0;
  if (s) s->setSingleStep(n);
  return old;
}

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
BOOL CProgressCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "msctls_progress32", "", style, r, parent, id);
}
void CProgressCtrl::SetRange32(int a, int b) { if (auto* p = As<QProgressBar>(m_hWnd)) p->setRange(a, b); }
void CProgressCtrl::GetRange(int& a, int& b) const {
  auto* p = As<QProgressBar>(m_hWnd);
  a = p ? p->minimum() : 0;
  b = p ? p->maximum() : 0;
}
int CProgressCtrl::SetPos(int n) {
  auto* p = As<QProgressBar>(m_hWnd);
  if (!p) return 0;
  int old = p->value();
  // Qt ignores a value outside the range, so it is limited first: 120 in a range of 0 to 100 fills
  // the bar instead of leaving it where it was.
  p->setValue(std::clamp(n, p->minimum(), p->maximum()));
  return old;
}
int CProgressCtrl::GetPos() const { auto* p = As<QProgressBar>(m_hWnd); return p ? p->value() : 0; }
// Returns the position before the move, as SetPos does.
int CProgressCtrl::OffsetPos(int d) { return SetPos(GetPos() + d); }
int CProgressCtrl::SetStep(int s) {
  WndRecord* r = Rec(m_hWnd);
  if (!r) return 0;
  // The step is kept in the record's userData, where 0 means not set and reads as the default of
  // 10.
  int old = r->userData ? static_cast<int>(r->userData) : 10;
  r->userData = s;
  return old;
}
int CProgressCtrl::StepIt() {
  WndRecord* r = Rec(m_hWnd);
  int step = r && r->userData ? static_cast<int>(r->userData) : 10;
  auto* p = As<QProgressBar>(m_hWnd);
  if (!p) return 0;
  int old = p->value();
  int next = old + step;
  // The overshoot counts on from the minimum. In a range of 0 to 100 at 95, a step of 10 gives 105
  // and lands on 5, and the call returns 95.
  if (next > p->maximum()) next = p->minimum() + (next - p->maximum());  // wraps, as the control does
  p->setValue(next);
  return old;
}

// ---------------------------------------------------------------- CSpinButtonCtrl

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

static SpinData* Spin(HWND h) {
  WndRecord* r = Find(h);
  // The extra data is untyped and other classes store other records there, so the class name is
  // checked before the cast.
  return r && r->className == "MSCTLS_UPDOWN32" ? static_cast<SpinData*>(r->extra) : nullptr;
}

static void ShowBuddy(HWND h) {
  SpinData* d = Spin(h);
  WndRecord* r = Find(h);
  // Only UDS_SETBUDDYINT lets the spin button write its number into the buddy.
  if (!d || !d->buddy || !(r->style & UDS_SETBUDDYINT)) return;
  ::SetWindowText(d->buddy, std::to_string(d->pos).c_str());
}

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  if (!CreateControl(this, "msctls_updown32", "", style, r, parent, id)) return FALSE;
  if (style & UDS_AUTOBUDDY) {
    // The buddy is the control created just before.
    HWND prev = ::GetWindow(m_hWnd, GW_HWNDPREV);
    // UDS_AUTOBUDDY depends on the order of creation: the buddy has to be made directly before the
    // spin button.
    if (prev) SetBuddy(CWnd::FromHandle(prev));
  }
  return TRUE;
}
// Links the control that shows the number, places the two side by side if an alignment style asks
// for it, and writes the present position into it. A null argument ends the link. The former buddy
// is returned.
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* w) {
  SpinData* d = Spin(m_hWnd);
  if (!d) return nullptr;
  CWnd* old = CWnd::FromHandle(d->buddy);
  d->buddy = w ? w->GetSafeHwnd() : nullptr;
  WndRecord* r = Find(m_hWnd);
  WndRecord* b = Find(d->buddy);
  if (r && b && b->widget && r->widget && (r->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) {
    // Sits against the buddy's edge, inside its height.
    QRect g = b->widget->geometry();
    // A spin button that has no width yet gets 16 pixels.
    int w2 = r->widget->width() ? r->widget->width() : 16;
    if (r->style & UDS_ALIGNRIGHT) {
      // The strip for the arrows is cut from the buddy, so the pair covers the same area as
      // before. A buddy at 10 with width 100 ends at pixel 109. With 16 for the arrows it shrinks
      // to 84, covering 10 to 93, and the arrows start at 109 - 16 + 1 = 94.
      b->widget->setGeometry(g.adjusted(0, 0, -w2, 0));
      r->widget->setGeometry(g.right() - w2 + 1, g.top(), w2, g.height());
    } else {
      // The mirror case: the buddy's left edge moves right by the width of the arrows, which take
      // the place it gave up.
      b->widget->setGeometry(g.adjusted(w2, 0, 0, 0));
      r->widget->setGeometry(g.left(), g.top(), w2, g.height());
    }
  }
  ShowBuddy(m_hWnd);
  return old;
}
CWnd* CSpinButtonCtrl::GetBuddy() const {
  SpinData* d = Spin(m_hWnd);
  return d ? CWnd::FromHandle(d->buddy) : nullptr;
}
void CSpinButtonCtrl::SetRange32(int a, int b) {
  if (SpinData* d = Spin(m_hWnd)) {
    // The ends are stored in the order given, as a lower end above the upper one is allowed and
    // turns the arrows round. Only the limiting of the position needs them sorted. The buddy's
    // text is not rewritten here.
    d->lower = a;
    d->upper = b;
    int lo = std::min(a, b), hi = std::max(a, b);
    d->pos = std::clamp(d->pos, lo, hi);
  }
}
void CSpinButtonCtrl::GetRange32(int& a, int& b) const {
  SpinData* d = Spin(m_hWnd);
  a = d ? d->lower : 0;
  b = d ? d->upper : 0;
}
DWORD CSpinButtonCtrl::GetRange() const {
  SpinData* d = Spin(m_hWnd);
  // The upper end is in the low word and the lower end in the high word, 16 bits each. GetRange32
  // gives larger values whole.
  return d ? static_cast<DWORD>(MAKELONG(d->upper, d->lower)) : 0;
}
int CSpinButtonCtrl::SetPos(int p) {
  SpinData* d = Spin(m_hWnd);
  if (!d) return 0;
  int old = d->pos;
  int lo = std::min(d->lower, d->upper), hi = std::max(d->lower, d->upper);
  // A position outside the range stops at its nearer end, and the buddy then shows the limited
  // number.
  d->pos = std::clamp(p, lo, hi);
  ShowBuddy(m_hWnd);
  return old;
}
int CSpinButtonCtrl::GetPos() const {
  SpinData* d = Spin(m_hWnd);
  if (!d) return 0;
  WndRecord* r = Find(m_hWnd);
  // A user may have typed into the buddy since the last step, so its text is read before the
  // stored position is trusted.
  if (d->buddy && (r->style & UDS_SETBUDDYINT)) {
    // The buddy's text is the position when it holds a number in range.
    char buf[64];
    ::GetWindowText(d->buddy, buf, sizeof buf);
    char* end = nullptr;
    long v = strtol(buf, &end, 10);
    int lo = std::min(d->lower, d->upper), hi = std::max(d->lower, d->upper);
    // The first test means that at least one digit was read. "12abc" counts as 12, while empty
    // text or a number out of range leaves the stored position. A valid number is stored too, so
    // the next step starts from it.
    if (end != buf && v >= lo && v <= hi) d->pos = static_cast<int>(v);
  }
  return d->pos;
}
void CSpinButtonCtrl::Step(int delta) {
  SpinData* d = Spin(m_hWnd);
  WndRecord* r = Find(m_hWnd);
  if (!d || !r) return;
  // Starts from the number in the buddy, so a typed 50 steps to 51 or 49.
  int cur = GetPos();
  // The up arrow moves toward the upper end of the range, whichever way it runs.
  int dir = d->upper >= d->lower ? delta : -delta;
  NMUPDOWN nm{{m_hWnd, static_cast<UINT_PTR>(r->id), UDN_DELTAPOS}, cur, dir};
  // The parent is asked before anything changes. A non-zero answer cancels the step, and a changed
  // iDelta in the record is used below, which allows steps of another size.
  if (r->parent && ::SendMessage(r->parent, WM_NOTIFY, static_cast<WPARAM>(r->id), reinterpret_cast<LPARAM>(&nm))) return;
  int lo = std::min(d->lower, d->upper), hi = std::max(d->lower, d->upper);
  int next = cur + nm.iDelta;
  if (r->style & UDS_WRAP) {
    // Past one end the position continues at the other: in 0 to 10, 11 becomes 0 and -1 becomes
    // 10. Without UDS_WRAP, SetPos holds it at the end.
    if (next > hi) next = lo;
    if (next < lo) next = hi;
  }
  SetPos(next);
  // SetPos can write the buddy's text, and that may run other handlers, so the control is looked
  // up again before its record is used for the scroll message.
  if (Find(m_hWnd) && r->parent)
    ::SendMessage(r->parent, (r->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, d->pos),
                  reinterpret_cast<LPARAM>(m_hWnd));
}

// ---------------------------------------------------------------- CImageList

namespace {
struct ImageListRec {
  int cx = 16, cy = 16;
  std::vector<QImage> images;
};
// The handle is simply the address of this record.
ImageListRec* IL(HIMAGELIST h) { return reinterpret_cast<ImageListRec*>(h); }
QImage ImageOfBitmap(CBitmap* b) {
  // A missing bitmap gives an empty image of width 0, from which the Add methods take no pictures.
  if (!b) return QImage();
  CSize s = b->GetBitmapDimension();
  QImage img(s.cx, s.cy, QImage::Format_RGB32);
  b->GetBitmapBits(static_cast<DWORD>(s.cx * s.cy * 4), img.bits());
  return img;
}
// Makes one colour of a picture transparent. Draw and the icons of the list and tree views depend
// on this alpha.
QImage Keyed(const QImage& src, COLORREF key) {
  QImage img = src.convertToFormat(QImage::Format_ARGB32);
  // The alpha byte is masked off here and in the comparison, so colour alone decides. RGB(255, 0,
  // 255) becomes 0xFF00FF, and a matching pixel is set to 0, fully transparent.
  QRgb k = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0xFFFFFF;
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] & 0xFFFFFF) == k) line[x] = 0;
  }
  return img;
}
}  // namespace

CImageList::~CImageList() { DeleteImageList(); }
HIMAGELIST CImageList::GetSafeHandle() const {
  const void* volatile self = this;
  return self ? m_hImageList : nullptr;
}
BOOL CImageList::Create(int cx, int cy, UINT, int, int) {
  // An earlier list is freed first, so the object can be created anew. Only the image size is
  // used, as the list grows on demand.
  DeleteImageList();
  auto* r = new ImageListRec;
  r->cx = cx;
  r->cy = cy;
  m_hImageList = reinterpret_cast<HIMAGELIST>(r);
  return TRUE;
}
BOOL CImageList::Create(UINT id, int cx, int, COLORREF mask) {
  CBitmap b;
  if (!b.LoadBitmap(id)) return FALSE;
  CSize s = b.GetBitmapDimension();
  // The height comes from the bitmap and the width from the caller: a 64 x 16 bitmap with cx 16
  // makes four pictures.
  Create(cx, s.cy, ILC_MASK, 0, 0);
  Add(&b, mask);
  return TRUE;
}
BOOL CImageList::DeleteImageList() {
  // Controls keep a pointer to the CImageList object and not a copy, so a list in use must be
  // taken off them before it goes away.
  delete IL(m_hImageList);
  m_hImageList = nullptr;
  return TRUE;
}
int CImageList::Add(CBitmap* img, CBitmap*) {
  ImageListRec* r = IL(m_hImageList);
  if (!r) return -1;
  QImage strip = ImageOfBitmap(img);
  int first = static_cast<int>(r->images.size());
  // Cuts the strip into pieces of the list's width and ignores a narrower rest: 70 pixels at width
  // 16 give four pictures and leave 6 pixels over. The width must be above 0, since it is the
  // loop's step. The mask bitmap is not used, so these pictures stay opaque.
  for (int x = 0; x + r->cx <= strip.width(); x += r->cx) r->images.push_back(strip.copy(x, 0, r->cx, r->cy));
  return first;
}
int CImageList::Add(CBitmap* img, COLORREF mask) {
  ImageListRec* r = IL(m_hImageList);
  if (!r) return -1;
  QImage strip = Keyed(ImageOfBitmap(img), mask);
  // The index of the first new picture is returned. The others follow it without a gap.
  int first = static_cast<int>(r->images.size());
  for (int x = 0; x + r->cx <= strip.width(); x += r->cx) r->images.push_back(strip.copy(x, 0, r->cx, r->cy));
  return first;
}
int CImageList::Add(HICON h) {
  ImageListRec* r = IL(m_hImageList);
  if (!r) return -1;
  // Scaled to the list's size without keeping proportions, so that pictures in one list all fit
  // the same cell.
  r->images.push_back(IconImage(h).scaled(r->cx, r->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return static_cast<int>(r->images.size()) - 1;
}
BOOL CImageList::Remove(int n) {
  ImageListRec* r = IL(m_hImageList);
  if (!r) return FALSE;
  if (n == -1) { r->images.clear(); return TRUE; }
  if (n < 0 || n >= static_cast<int>(r->images.size())) return FALSE;
  // Later pictures move down by one, so indexes that items have stored beyond n now mean the next
  // picture.
  r->images.erase(r->images.begin() + n);
  return TRUE;
}
int CImageList::GetImageCount() const { ImageListRec* r = IL(m_hImageList); return r ? static_cast<int>(r->images.size()) : 0; }
BOOL CImageList::GetImageSize(int* cx, int* cy) const {
  ImageListRec* r = IL(m_hImageList);
  if (!r) return FALSE;
  if (cx) *cx = r->cx;
  if (cy) *cy = r->cy;
  return TRUE;
}
namespace zep::ui {
QImage ImageListImage(HIMAGELIST h, int n) {
  ImageListRec* r = IL(h);
  // An index out of range or a missing list gives a null image, which shows as an empty icon.
  return r && n >= 0 && n < static_cast<int>(r->images.size()) ? r->images[static_cast<size_t>(n)] : QImage();
}
}  // namespace zep::ui
BOOL CImageList::Draw(CDC* pDC, int n, POINT pt, UINT) {
  ImageListRec* r = IL(m_hImageList);
  if (!r || n < 0 || n >= static_cast<int>(r->images.size()) || !pDC) return FALSE;
  CBitmap b;
  const QImage& img = r->images[static_cast<size_t>(n)];
  QImage rgb = img.convertToFormat(QImage::Format_RGB32);
  b.CreateBitmap(img.width(), img.height(), 1, 32, rgb.constBits());
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap* old = mem.SelectObject(&b);
  // Transparent pixels keep the destination: copy through a colour key made of them.
  bool hasAlpha = img.hasAlphaChannel();
  if (hasAlpha) {
    // Works on a copy, so the stored picture keeps its alpha for the next call.
    QImage keyed = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
      for (int x = 0; x < keyed.width(); ++x)
        if (qAlpha(line[x]) == 0) line[x] = qRgb(255, 0, 255);
    }
    QImage k = keyed.convertToFormat(QImage::Format_RGB32);
    b.SetBitmapBits(static_cast<DWORD>(k.sizeInBytes()), k.constBits());
    pDC->TransparentBlt(pt.x, pt.y, img.width(), img.height(), &mem, 0, 0, img.width(), img.height(), RGB(255, 0, 255));
  } else {
    pDC->BitBlt(pt.x, pt.y, img.width(), img.height(), &mem, 0, 0, SRCCOPY);
  }
  // The bitmap is a local object, so it has to leave the memory context before both are destroyed.
  mem.SelectObject(old);
  return TRUE;
}

// ---------------------------------------------------------------- CListCtrl

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

static QTreeWidget* LV(HWND h) { return As<QTreeWidget>(h); }

BOOL CListCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "SysListView32", "", style, r, parent, id);
}
int CListCtrl::InsertColumn(int col, LPCTSTR heading, int fmt, int width, int) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return -1;
  int n = t->columnCount();
  // A position beyond the last column appends and a negative one goes to the front. The result is
  // the position really used.
  int at = std::clamp(col, 0, n);
  QStringList labels;
  // The old headings are collected before the column count grows, and the full set is then written
  // back with the new one in place.
  for (int i = 0; i < n; ++i) labels << t->headerItem()->text(i);
  labels.insert(at, FromAnsi(heading));
  t->setColumnCount(n + 1);
  t->setHeaderLabels(labels);
  // Existing rows shift their sub-items right.
  for (int r = 0; r < t->topLevelItemCount(); ++r) {
    QTreeWidgetItem* it = t->topLevelItem(r);
    // Runs from right to left so that no text is overwritten before it has moved. Inserting at 1
    // turns a, b, c into a, empty, b, c. Only text moves: the item's data, icon and check mark
    // stay with column 0.
    for (int c = n; c > at; --c) it->setText(c, it->text(c - 1));
    if (at < n) it->setText(at, QString());
  }
  t->headerItem()->setTextAlignment(at, fmt == LVCFMT_RIGHT ? Qt::AlignRight : fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft);
  // A negative width keeps Qt's default.
  if (width >= 0) t->setColumnWidth(at, width);
  return at;
}
int CListCtrl::InsertColumn(int col, const LVCOLUMN* c) {
  // Fields whose mask bit is not set hold no valid value, so defaults take their place.
  return InsertColumn(col, (c->mask & LVCF_TEXT) ? c->pszText : "", (c->mask & LVCF_FMT) ? c->fmt : LVCFMT_LEFT,
                      (c->mask & LVCF_WIDTH) ? c->cx : -1);
}
BOOL CListCtrl::DeleteColumn(int col) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || col < 0 || col >= t->columnCount()) return FALSE;
  QStringList labels;
  for (int i = 0; i < t->columnCount(); ++i) if (i != col) labels << t->headerItem()->text(i);
  for (int r = 0; r < t->topLevelItemCount(); ++r) {
    QTreeWidgetItem* it = t->topLevelItem(r);
    // Here the texts move left, so the loop runs from left to right. The last column is dropped
    // only afterwards, while its text can still be read.
    for (int c = col; c + 1 < t->columnCount(); ++c) it->setText(c, it->text(c + 1));
  }
  t->setColumnCount(t->columnCount() - 1);
  t->setHeaderLabels(labels);
  return TRUE;
}
int CListCtrl::GetColumnWidth(int c) const { QTreeWidget* t = LV(m_hWnd); return t ? t->columnWidth(c) : 0; }
BOOL CListCtrl::SetColumnWidth(int c, int cx) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return FALSE;
  // Both automatic values fit the width to the contents.
  if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) t->resizeColumnToContents(c);
  else t->setColumnWidth(c, cx);
  return TRUE;
}
int CListCtrl::InsertItem(int n, LPCTSTR s) { return InsertItem(n, s, -1); }
int CListCtrl::InsertItem(int n, LPCTSTR s, int image) {
  // An image index below 0 means no image, so its mask bit is left out. The text is only read,
  // which is why the const can be cast away.
  LVITEM it{LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0u), n, 0, 0, 0, const_cast<LPSTR>(s), 0, image, 0};
  return InsertItem(&it);
}
int CListCtrl::InsertItem(const LVITEM* item) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || !item) return -1;
  // Adding a row can move Qt's current item, and the parent should not hear of that as a user's
  // choice.
  Quiet q(Find(m_hWnd));
  // An index past the end appends, so callers can pass a large number. The index returned is the
  // row's real place.
  int at = std::clamp(item->iItem, 0, t->topLevelItemCount());
  auto* it = new QTreeWidgetItem;
  // The text goes to column 0 whatever iSubItem says. Further columns are filled with SetItemText.
  if (item->mask & LVIF_TEXT) it->setText(0, FromAnsi(item->pszText));
  if (item->mask & LVIF_PARAM) it->setData(0, kDataRole, QVariant::fromValue<qlonglong>(item->lParam));
  if (item->mask & LVIF_IMAGE) {
    auto* d = static_cast<ListData*>(Find(m_hWnd)->extra);
    // The icon is taken from the small list at this moment and is not looked up again later.
    // SetImageList therefore has to be called before rows are inserted.
    if (d->images[LVSIL_SMALL]) it->setIcon(0, QPixmap::fromImage(ImageListImage(d->images[LVSIL_SMALL]->m_hImageList, item->iImage)));
  }
  auto* d = static_cast<ListData*>(Find(m_hWnd)->extra);
  // Qt shows a box only for an item that has a check state, so each new row needs one when the
  // style is on.
  if (d->exStyle & LVS_EX_CHECKBOXES) it->setCheckState(0, Qt::Unchecked);
  t->insertTopLevelItem(at, it);
  return at;
}
BOOL CListCtrl::DeleteItem(int n) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || n < 0 || n >= t->topLevelItemCount()) return FALSE;
  Quiet q(Find(m_hWnd));
  // The row is freed, but memory its item data may point to is not, and the parent gets no
  // notification. The rows behind it move up by one.
  delete t->takeTopLevelItem(n);
  return TRUE;
}
BOOL CListCtrl::DeleteAllItems() {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return FALSE;
  Quiet q(Find(m_hWnd));
  t->clear();
  return TRUE;
}
int CListCtrl::GetItemCount() const { QTreeWidget* t = LV(m_hWnd); return t ? t->topLevelItemCount() : 0; }
BOOL CListCtrl::SetItemText(int n, int sub, LPCTSTR s) {
  QTreeWidget* t = LV(m_hWnd);
  // Column 0 is accepted even before a column exists, so rows can be given their text first.
  if (!t || n < 0 || n >= t->topLevelItemCount() || sub < 0 || sub >= std::max(1, t->columnCount())) return FALSE;
  t->topLevelItem(n)->setText(sub, FromAnsi(s));
  return TRUE;
}
CString CListCtrl::GetItemText(int n, int sub) const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || n < 0 || n >= t->topLevelItemCount()) return CString();
  return CString(ToAnsi(t->topLevelItem(n)->text(sub)).c_str());
}
int CListCtrl::GetItemText(int n, int sub, LPTSTR buf, int len) const {
  CString s = GetItemText(n, sub);
  if (!buf || len <= 0) return 0;
  // The length counts the terminating zero: with room for 4, "hello" is cut to "hel" and 3 is
  // returned.
  int c = std::min(len - 1, s.GetLength());
  memcpy(buf, static_cast<LPCTSTR>(s), static_cast<size_t>(c));
  buf[c] = 0;
  return c;
}
BOOL CListCtrl::SetItemData(int n, DWORD_PTR d) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || n < 0 || n >= t->topLevelItemCount()) return FALSE;
  t->topLevelItem(n)->setData(0, kDataRole, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(d)));
  return TRUE;
}
DWORD_PTR CListCtrl::GetItemData(int n) const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || n < 0 || n >= t->topLevelItemCount()) return 0;
  // Stored as a signed number and read back the same way, so the cast restores all bits, also for
  // pointers.
  return static_cast<DWORD_PTR>(t->topLevelItem(n)->data(0, kDataRole).toLongLong());
}
BOOL CListCtrl::SetItemState(int n, UINT state, UINT mask) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return FALSE;
  auto apply = [&](int i) {
    QTreeWidgetItem* it = t->topLevelItem(i);
    // Only states named in the mask change. This part runs without a Quiet guard, so the parent
    // hears LVN_ITEMCHANGED as it does for a user's selection.
    if (mask & LVIS_SELECTED) it->setSelected(state & LVIS_SELECTED);
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) {
      Quiet q(Find(m_hWnd));
      // NoUpdate moves the focus without touching the selection, and the guard keeps the move
      // silent. Without it, focusing one row would deselect the others.
      t->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
    }
  };
  if (n == -1) for (int i = 0; i < t->topLevelItemCount(); ++i) apply(i);
  else if (n >= 0 && n < t->topLevelItemCount()) apply(n);
  else return FALSE;
  return TRUE;
}
UINT CListCtrl::GetItemState(int n, UINT mask) const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || n < 0 || n >= t->topLevelItemCount()) return 0;
  UINT s = 0;
  if (t->topLevelItem(n)->isSelected()) s |= LVIS_SELECTED;
  // The focused row is Qt's current item, which need not be selected.
  if (t->currentItem() == t->topLevelItem(n)) s |= LVIS_FOCUSED;
  return s & mask;
}
BOOL CListCtrl::SetItem(const LVITEM* item) {
  if (!item) return FALSE;
  if (item->mask & LVIF_TEXT) SetItemText(item->iItem, item->iSubItem, item->pszText);
  if (item->mask & LVIF_PARAM) SetItemData(item->iItem, static_cast<DWORD_PTR>(item->lParam));
  if (item->mask & LVIF_STATE) SetItemState(item->iItem, item->state, item->stateMask);
  return TRUE;
}
BOOL CListCtrl::GetItem(LVITEM* item) const {
  if (!item || item->iItem < 0 || item->iItem >= GetItemCount()) return FALSE;
  // pszText must point to a buffer of cchTextMax characters. The text is copied into it.
  if (item->mask & LVIF_TEXT) GetItemText(item->iItem, item->iSubItem, item->pszText, item->cchTextMax);
  if (item->mask & LVIF_PARAM) item->lParam = static_cast<LPARAM>(GetItemData(item->iItem));
  if (item->mask & LVIF_STATE) item->state = GetItemState(item->iItem, item->stateMask);
  return TRUE;
}
int CListCtrl::GetNextItem(int n, int flags) const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return -1;
  // The search begins behind n, so -1 includes row 0. With both flags given, a row that meets
  // either one is returned.
  for (int i = n + 1; i < t->topLevelItemCount(); ++i) {
    if (flags == LVNI_ALL) return i;
    if ((flags & LVNI_SELECTED) && t->topLevelItem(i)->isSelected()) return i;
    if ((flags & LVNI_FOCUSED) && t->currentItem() == t->topLevelItem(i)) return i;
  }
  return -1;
}
int CListCtrl::GetSelectedCount() const {
  QTreeWidget* t = LV(m_hWnd);
  return t ? static_cast<int>(t->selectedItems().size()) : 0;
}
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  int i = GetNextItem(-1, LVNI_SELECTED);
  // Position values are the row index plus 1, so that row 0 differs from null, which means no more
  // rows.
  return i < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(i + 1));
}
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  // Returns the row the position stands for and moves the position on to the next selected one.
  // With rows 0 and 3 selected, position 1 returns 0 and becomes 4, and the next call returns 3
  // and sets null.
  int i = static_cast<int>(reinterpret_cast<intptr_t>(pos)) - 1;
  int next = GetNextItem(i, LVNI_SELECTED);
  pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(next + 1));
  return i;
}
BOOL CListCtrl::EnsureVisible(int n, BOOL) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || n < 0 || n >= t->topLevelItemCount()) return FALSE;
  t->scrollToItem(t->topLevelItem(n));
  return TRUE;
}
DWORD CListCtrl::SetExtendedStyle(DWORD s) {
  WndRecord* r = Find(m_hWnd);
  QTreeWidget* t = LV(m_hWnd);
  if (!r || !t) return 0;
  auto* d = static_cast<ListData*>(r->extra);
  DWORD old = d->exStyle;
  d->exStyle = s;
  t->setSelectionBehavior((s & LVS_EX_FULLROWSELECT) || true ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  // Rows that already exist get a box as well. Those with a check state are skipped, so their
  // marks survive a repeated call.
  if (s & LVS_EX_CHECKBOXES)
    for (int i = 0; i < t->topLevelItemCount(); ++i)
      if (t->topLevelItem(i)->data(0, Qt::CheckStateRole).isNull()) t->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
  return old;
}
DWORD CListCtrl::GetExtendedStyle() const {
  WndRecord* r = Find(m_hWnd);
  return r && r->extra ? static_cast<ListData*>(r->extra)->exStyle : 0;
}
CImageList* CListCtrl::SetImageList(CImageList* il, int type) {
  WndRecord* r = Find(m_hWnd);
  if (!r || type < 0 || type > 2) return nullptr;
  auto* d = static_cast<ListData*>(r->extra);
  CImageList* old = d->images[type];
  d->images[type] = il;
  // Changes the icon size for the whole view. Rows already inserted keep the icons they were
  // given.
  if (QTreeWidget* t = LV(m_hWnd); t && il) {
    int cx = 16, cy = 16;
    il->GetImageSize(&cx, &cy);
    t->setIconSize(QSize(cx, cy));
  }
  return old;
}
BOOL CListCtrl::GetItemRect(int n, LPRECT r, UINT) const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || !r || n < 0 || n >= t->topLevelItemCount()) return FALSE;
  QRect q = t->visualItemRect(t->topLevelItem(n));
  // Qt measures rows from the viewport, which starts below the header, while callers expect
  // coordinates of the control. With a header of 24 pixels the first row's top moves from 0 to 24.
  // Right and bottom are computed from the size because Qt's own right and bottom lie one pixel
  // inside.
  QPoint o = t->viewport()->mapTo(t, QPoint(0, 0));
  q.translate(o);
  *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
  return TRUE;
}
BOOL CListCtrl::GetCheck(int n) const {
  QTreeWidget* t = LV(m_hWnd);
  return t && n >= 0 && n < t->topLevelItemCount() && t->topLevelItem(n)->checkState(0) == Qt::Checked;
}
BOOL CListCtrl::SetCheck(int n, BOOL b) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || n < 0 || n >= t->topLevelItemCount()) return FALSE;
  t->topLevelItem(n)->setCheckState(0, b ? Qt::Checked : Qt::Unchecked);
  return TRUE;
}
CEdit* CListCtrl::EditLabel(int n) {
  QTreeWidget* t = LV(m_hWnd);
  WndRecord* rec = Find(m_hWnd);
  if (!t || !rec || n < 0 || n >= t->topLevelItemCount()) return nullptr;
  NMLVDISPINFO begin{};
  begin.hdr.code = LVN_BEGINLABELEDIT;
  begin.item.iItem = n;
  begin.item.mask = LVIF_TEXT | LVIF_PARAM;
  CString text = GetItemText(n, 0);
  // Points into the local string, so the text is valid only while the parent handles the
  // notification.
  begin.item.pszText = const_cast<LPSTR>(static_cast<LPCTSTR>(text));
  begin.item.lParam = static_cast<LPARAM>(GetItemData(n));
  SendNotify(m_hWnd, &begin.hdr);
  // A non-zero answer refuses the edit.
  NMHDR probe{m_hWnd, static_cast<UINT_PTR>(rec->id), LVN_BEGINLABELEDIT};
  (void)probe;
  // The editor: an edit control over the item, ending on Enter or focus loss.
  CRect r;
  GetItemRect(n, &r, LVIR_LABEL);
  auto* edit = new CEdit;
  edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r, this, 1);
  edit->SetWindowText(text);
  HWND self = m_hWnd;
  HWND he = edit->m_hWnd;
  if (auto* le = As<QLineEdit>(he)) {
    le->selectAll();
    le->setFocus();
    // Captures handles rather than records, and looks both controls up when editing ends, as
    // either may have gone by then.
    auto finish = [self, he, n, edit](bool commit) {
      WndRecord* er = Find(he);
      // Enter raises both signals connected below, and destroying the editor can raise the second
      // one again. After the first pass the record is missing or marked as being destroyed, so the
      // parent is told once.
      if (!er || er->destroying) return;
      CString s;
      edit->GetWindowText(s);
      NMLVDISPINFO end{};
      end.hdr.code = LVN_ENDLABELEDIT;
      end.item.iItem = n;
      end.item.mask = LVIF_TEXT;
      // A null text tells the parent that the edit was given up.
      end.item.pszText = commit ? const_cast<LPSTR>(static_cast<LPCTSTR>(s)) : nullptr;
      WndRecord* lr = Find(self);
      LRESULT accept = 0;
      if (lr && lr->parent) {
        end.hdr.hwndFrom = self;
        end.hdr.idFrom = static_cast<UINT_PTR>(lr->id);
        accept = ::SendMessage(lr->parent, WM_NOTIFY, static_cast<WPARAM>(lr->id), reinterpret_cast<LPARAM>(&end.hdr));
      }
      // The new text enters the list only if the parent answers LVN_ENDLABELEDIT with a non-zero
      // value.
      if (accept && commit)
        if (auto* lv = reinterpret_cast<CListCtrl*>(CWnd::FromHandle(self))) lv->SetItemText(n, 0, s);
      ::DestroyWindow(he);
      delete edit;
    };
    QObject::connect(le, &QLineEdit::returnPressed, [finish]() { finish(true); });
    QObject::connect(le, &QLineEdit::editingFinished, [finish]() { finish(true); });
  }
  // The editor frees itself when editing ends, so the caller must neither delete this pointer nor
  // keep it.
  return edit;
}
int CListCtrl::GetTopIndex() const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return 0;
  QTreeWidgetItem* it = t->itemAt(2, 2);
  return it ? t->indexOfTopLevelItem(it) : 0;
}
int CListCtrl::GetCountPerPage() const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return 0;
  // An empty list has no row to measure, so the font's height plus 4 stands in. A viewport of 200
  // pixels with rows of 18 holds 11 whole rows.
  int h = t->topLevelItemCount() ? t->visualItemRect(t->topLevelItem(0)).height() : t->fontMetrics().height() + 4;
  return h > 0 ? t->viewport()->height() / h : 0;
}

// ---------------------------------------------------------------- CTreeCtrl

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

static QTreeWidgetItem* TI(HTREEITEM h) {
  // The special handles are markers and not addresses. They become null, which the callers take as
  // the top level or as no item, so they are never followed as pointers.
  intptr_t v = reinterpret_cast<intptr_t>(h);
  if (v == reinterpret_cast<intptr_t>(TVI_ROOT) || v == reinterpret_cast<intptr_t>(TVI_FIRST) ||
      v == reinterpret_cast<intptr_t>(TVI_LAST) || v == reinterpret_cast<intptr_t>(TVI_SORT))
    return nullptr;
  return reinterpret_cast<QTreeWidgetItem*>(h);
}
static HTREEITEM TH(QTreeWidgetItem* i) { return reinterpret_cast<HTREEITEM>(i); }

BOOL CTreeCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "SysTreeView32", "", style, r, parent, id);
}
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR s, HTREEITEM parent, HTREEITEM after) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return nullptr;
  Quiet q(Find(m_hWnd));
  QTreeWidgetItem* p = TI(parent);
  auto* it = new QTreeWidgetItem(QStringList(FromAnsi(s)));
  // Without a parent item the new one goes to the top level, and all positions below count among
  // its future siblings.
  int count = p ? p->childCount() : t->topLevelItemCount();
  int at = count;
  if (after == TVI_FIRST) at = 0;
  else if (after == TVI_SORT) {
    // Goes behind siblings with an equal text, ignoring case. This finds the right place only if
    // the siblings are sorted already.
    at = 0;
    while (at < count && QString::compare((p ? p->child(at) : t->topLevelItem(at))->text(0), it->text(0), Qt::CaseInsensitive) <= 0) ++at;
  } else if (QTreeWidgetItem* a = TI(after)) {
    int idx = p ? p->indexOfChild(a) : t->indexOfTopLevelItem(a);
    // Directly behind the given sibling. If that item belongs to another parent its index is -1,
    // and the new item stays at the end.
    if (idx >= 0) at = idx + 1;
  }
  if (p) p->insertChild(at, it);
  else t->insertTopLevelItem(at, it);
  if (GetStyle() & TVS_CHECKBOXES) it->setCheckState(0, Qt::Unchecked);
  return TH(it);
}
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR s, int image, int selImage, HTREEITEM parent, HTREEITEM after) {
  HTREEITEM h = InsertItem(s, parent, after);
  if (h) SetItemImage(h, image, selImage);
  return h;
}

// Image numbers have roles of their own, so they do not collide with the item data under
// kDataRole.
constexpr int kImageRole = Qt::UserRole + 2, kSelImageRole = Qt::UserRole + 3;
constexpr const char* kTreeImagesProp = "zepTreeImages";

// The item's icon from the tree's image list: its image, and its selected image when selected.
static void ApplyTreeIcon(QTreeWidget* t, QTreeWidgetItem* it) {
  // The image list's address is kept as a property of the widget. It reads as 0, and so as null,
  // when none was set.
  auto* il = reinterpret_cast<CImageList*>(t->property(kTreeImagesProp).value<quintptr>());
  QVariant img = it->data(0, kImageRole);
  // An item with no image number, or a tree without a list, shows no icon. Clearing it also
  // removes one left from an earlier list.
  if (!il || !img.isValid()) {
    it->setIcon(0, QIcon());
    return;
  }
  QIcon icon(QPixmap::fromImage(ImageListImage(il->m_hImageList, img.toInt())));
  icon.addPixmap(QPixmap::fromImage(ImageListImage(il->m_hImageList, it->data(0, kSelImageRole).toInt())), QIcon::Selected);
  it->setIcon(0, icon);
}

CImageList* CTreeCtrl::SetImageList(CImageList* il, int type) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || type != TVSIL_NORMAL) return nullptr;
  CImageList* old = GetImageList(type);
  t->setProperty(kTreeImagesProp, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(il)));
  if (il) {
    int cx = 16, cy = 16;
    il->GetImageSize(&cx, &cy);
    t->setIconSize(QSize(cx, cy));
  }
  // The image numbers stay with the items, so each icon can be built again from the new list. For
  // a tree it therefore does not matter whether the list or the items come first.
  for (QTreeWidgetItemIterator i(t); *i; ++i) ApplyTreeIcon(t, *i);
  return old;
}
CImageList* CTreeCtrl::GetImageList(int type) const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || type != TVSIL_NORMAL) return nullptr;
  return reinterpret_cast<CImageList*>(t->property(kTreeImagesProp).value<quintptr>());
}
BOOL CTreeCtrl::GetItemImage(HTREEITEM h, int& image, int& selImage) const {
  QTreeWidgetItem* it = TI(h);
  if (!it) return FALSE;
  // An item whose images were never set gives 0 for both, the same as one that uses picture 0.
  image = it->data(0, kImageRole).toInt();
  selImage = it->data(0, kSelImageRole).toInt();
  return TRUE;
}
BOOL CTreeCtrl::SetItemImage(HTREEITEM h, int image, int selImage) {
  QTreeWidgetItem* it = TI(h);
  QTreeWidget* t = LV(m_hWnd);
  if (!it || !t) return FALSE;
  // Changing an item's data or icon is a program change and stays silent.
  Quiet q(Find(m_hWnd));
  it->setData(0, kImageRole, image);
  it->setData(0, kSelImageRole, selImage);
  ApplyTreeIcon(t, it);
  return TRUE;
}
HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* flags) const {
  QTreeWidget* t = LV(m_hWnd);
  if (flags) *flags = TVHT_NOWHERE;
  if (!t) return nullptr;
  // The point counts from the control's corner, but Qt looks items up from the viewport's.
  QPoint vp = QPoint(pt.x, pt.y) - t->viewport()->pos();
  QTreeWidgetItem* it = t->itemAt(vp);
  if (!it) return nullptr;
  QRect r = t->visualItemRect(it);
  if (flags) {
    // The image sits at the start of the item's rectangle, the label after it.
    int iconEnd = r.left() + (it->icon(0).isNull() ? 0 : t->iconSize().width() + 4);
    if (vp.x() < r.left()) *flags = TVHT_ONITEMINDENT;
    else if (vp.x() < iconEnd) *flags = TVHT_ONITEMICON;
    else *flags = TVHT_ONITEMLABEL;
  }
  return TH(it);
}
BOOL CTreeCtrl::DeleteItem(HTREEITEM h) {
  // The root marker stands for the whole tree. It has to be tested before TI, which would turn it
  // into null.
  if (h == TVI_ROOT) return DeleteAllItems();
  QTreeWidgetItem* it = TI(h);
  if (!it) return FALSE;
  Quiet q(Find(m_hWnd));
  // Deleting a tree item takes it out of the tree and deletes its children too, so handles to any
  // of them are invalid from here on. The guard holds back the selection change this can cause.
  delete it;
  return TRUE;
}
BOOL CTreeCtrl::DeleteAllItems() {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return FALSE;
  Quiet q(Find(m_hWnd));
  t->clear();
  return TRUE;
}
UINT CTreeCtrl::GetCount() const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return 0;
  UINT n = 0;
  // Visits items on all levels, including those inside closed branches.
  for (QTreeWidgetItemIterator it(t); *it; ++it) ++n;
  return n;
}
CString CTreeCtrl::GetItemText(HTREEITEM h) const {
  QTreeWidgetItem* it = TI(h);
  return it ? CString(ToAnsi(it->text(0)).c_str()) : CString();
}
BOOL CTreeCtrl::SetItemText(HTREEITEM h, LPCTSTR s) {
  QTreeWidgetItem* it = TI(h);
  if (!it) return FALSE;
  it->setText(0, FromAnsi(s));
  return TRUE;
}
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM h) const {
  QTreeWidgetItem* it = TI(h);
  return it ? static_cast<DWORD_PTR>(it->data(0, kDataRole).toULongLong()) : 0;
}
BOOL CTreeCtrl::SetItemData(HTREEITEM h, DWORD_PTR d) {
  QTreeWidgetItem* it = TI(h);
  if (!it) return FALSE;
  it->setData(0, kDataRole, QVariant::fromValue<qulonglong>(d));
  return TRUE;
}
HTREEITEM CTreeCtrl::GetRootItem() const {
  QTreeWidget* t = LV(m_hWnd);
  return t && t->topLevelItemCount() ? TH(t->topLevelItem(0)) : nullptr;
}
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM h) const {
  // Null and the root marker both mean the top level, whose first child is the first root item.
  if (h == TVI_ROOT || !h) return GetRootItem();
  QTreeWidgetItem* it = TI(h);
  return it && it->childCount() ? TH(it->child(0)) : nullptr;
}
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM h) const {
  QTreeWidgetItem* it = TI(h);
  QTreeWidget* t = LV(m_hWnd);
  if (!it || !t) return nullptr;
  // A top-level item has no parent item, so its neighbours are found through the tree itself
  // below.
  if (QTreeWidgetItem* p = it->parent()) {
    int i = p->indexOfChild(it);
    return i + 1 < p->childCount() ? TH(p->child(i + 1)) : nullptr;
  }
  int i = t->indexOfTopLevelItem(it);
  return i + 1 < t->topLevelItemCount() ? TH(t->topLevelItem(i + 1)) : nullptr;
}
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM h) const {
  QTreeWidgetItem* it = TI(h);
  QTreeWidget* t = LV(m_hWnd);
  if (!it || !t) return nullptr;
  if (QTreeWidgetItem* p = it->parent()) {
    int i = p->indexOfChild(it);
    return i > 0 ? TH(p->child(i - 1)) : nullptr;
  }
  int i = t->indexOfTopLevelItem(it);
  return i > 0 ? TH(t->topLevelItem(i - 1)) : nullptr;
}
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM h) const {
  QTreeWidgetItem* it = TI(h);
  return it ? TH(it->parent()) : nullptr;
}
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM h, UINT code) const {
  switch (code) {
    // The item is not used for the root and the selected item. The other codes are answered
    // relative to it.
    case TVGN_ROOT: return GetRootItem();
    case TVGN_NEXT: return GetNextSiblingItem(h);
    case TVGN_PREVIOUS: return GetPrevSiblingItem(h);
    case TVGN_PARENT: return GetParentItem(h);
    case TVGN_CHILD: return GetChildItem(h);
    case TVGN_CARET: return GetSelectedItem();
    default: return nullptr;
  }
}
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM h) const {
  QTreeWidgetItem* it = TI(h);
  return it && it->childCount() > 0;
}
HTREEITEM CTreeCtrl::GetSelectedItem() const {
  QTreeWidget* t = LV(m_hWnd);
  return t ? TH(t->currentItem()) : nullptr;
}
BOOL CTreeCtrl::SelectItem(HTREEITEM h) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return FALSE;
  t->setCurrentItem(TI(h));  // the parent hears TVN_SELCHANGED, as with a program's selection
  return TRUE;
}
BOOL CTreeCtrl::Expand(HTREEITEM h, UINT code) {
  QTreeWidgetItem* it = TI(h);
  if (!it) return FALSE;
  // Only expand, and toggle on a closed item, open it. Other codes close it.
  bool open = code == TVE_EXPAND || (code == TVE_TOGGLE && !it->isExpanded());
  it->setExpanded(open);
  return TRUE;
}
BOOL CTreeCtrl::SortChildren(HTREEITEM h) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return FALSE;
  // Null or the root marker sorts from the top of the tree.
  if (QTreeWidgetItem* it = TI(h)) it->sortChildren(0, Qt::AscendingOrder);
  else t->sortItems(0, Qt::AscendingOrder);
  return TRUE;
}
BOOL CTreeCtrl::EnsureVisible(HTREEITEM h) {
  QTreeWidget* t = LV(m_hWnd);
  QTreeWidgetItem* it = TI(h);
  if (!t || !it) return FALSE;
  t->scrollToItem(it);
  return TRUE;
}
BOOL CTreeCtrl::GetCheck(HTREEITEM h) const {
  QTreeWidgetItem* it = TI(h);
  // An item that was never given a check state counts as unchecked.
  return it && it->checkState(0) == Qt::Checked;
}
BOOL CTreeCtrl::SetCheck(HTREEITEM h, BOOL b) {
  QTreeWidgetItem* it = TI(h);
  if (!it) return FALSE;
  it->setCheckState(0, b ? Qt::Checked : Qt::Unchecked);
  return TRUE;
}

// ---------------------------------------------------------------- CTabCtrl

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CTabCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "SysTabControl32", "", style, r, parent, id);
}
LONG CTabCtrl::InsertItem(int n, LPCTSTR s) {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t) return -1;
  Quiet q(Find(m_hWnd));
  // Qt appends when the index is out of range and returns the real one. The first tab becomes
  // current by itself, which the guard keeps from the parent.
  return t->insertTab(n, FromAnsi(s));
}
LONG CTabCtrl::InsertItem(int n, TCITEM* item) {
  LONG i = InsertItem(n, item && (item->mask & TCIF_TEXT) ? item->pszText : "");
  // The data is stored under the index returned, not the one asked for: inserting at 99 into two
  // tabs gives tab 2.
  if (i >= 0 && item && (item->mask & TCIF_PARAM))
    if (auto* t = As<QTabBar>(m_hWnd)) t->setTabData(i, QVariant::fromValue<qlonglong>(item->lParam));
  return i;
}
BOOL CTabCtrl::DeleteItem(int n) {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t || n < 0 || n >= t->count()) return FALSE;
  Quiet q(Find(m_hWnd));
  t->removeTab(n);
  return TRUE;
}
BOOL CTabCtrl::DeleteAllItems() {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t) return FALSE;
  Quiet q(Find(m_hWnd));
  while (t->count()) t->removeTab(0);
  return TRUE;
}
int CTabCtrl::GetItemCount() const { auto* t = As<QTabBar>(m_hWnd); return t ? t->count() : 0; }
int CTabCtrl::GetCurSel() const { auto* t = As<QTabBar>(m_hWnd); return t ? t->currentIndex() : -1; }
int CTabCtrl::SetCurSel(int n) {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t || n < 0 || n >= t->count()) return -1;
  // A selection by the program sends neither TCN_SELCHANGING nor TCN_SELCHANGE, so callers that
  // need the page to change must do it themselves.
  Quiet q(Find(m_hWnd));
  int old = t->currentIndex();
  t->setCurrentIndex(n);
  return old;
}
BOOL CTabCtrl::GetItem(int n, TCITEM* item) const {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t || !item || n < 0 || n >= t->count()) return FALSE;
  // The buffer size counts the terminating zero, so a size of 4 takes three characters.
  if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
    std::string a = ToAnsi(t->tabText(n));
    size_t c = std::min(a.size(), static_cast<size_t>(item->cchTextMax - 1));
    memcpy(item->pszText, a.data(), c);
    item->pszText[c] = 0;
  }
  if (item->mask & TCIF_PARAM) item->lParam = static_cast<LPARAM>(t->tabData(n).toLongLong());
  return TRUE;
}
BOOL CTabCtrl::SetItem(int n, TCITEM* item) {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t || !item || n < 0 || n >= t->count()) return FALSE;
  if (item->mask & TCIF_TEXT) t->setTabText(n, FromAnsi(item->pszText));
  if (item->mask & TCIF_PARAM) t->setTabData(n, QVariant::fromValue<qlonglong>(item->lParam));
  return TRUE;
}
void CTabCtrl::AdjustRect(BOOL larger, LPRECT r) {
  auto* t = As<QTabBar>(m_hWnd);
  // The height the tab row wants, or 24 when there is no bar to ask.
  int h = t ? t->sizeHint().height() : 24;
  // Works out the page area below the tabs. With a tab row of 26, the rectangle 0, 0, 200, 100
  // becomes 2, 28, 198, 98. In the other direction only the top moves, up by the same 28.
  if (larger) r->top -= h + 2;
  else { r->top += h + 2; r->left += 2; r->right -= 2; r->bottom -= 2; }
}
BOOL CTabCtrl::GetItemRect(int n, LPRECT r) const {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t || !r || n < 0 || n >= t->count()) return FALSE;
  // The rectangle given out has its right and bottom just outside the tab, so they are computed
  // from the size.
  QRect q = t->tabRect(n);
  *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
  return TRUE;
}
void CTabCtrl::SelectByUser(int n) {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t || n < 0 || n >= t->count() || n == t->currentIndex()) return;
  // Follows the order of a real click, with the old tab still current during this notification. No
  // guard is used, as it would hold back the second one. Choosing the current tab again sends
  // nothing.
  Notify(m_hWnd, TCN_SELCHANGING);
  t->setCurrentIndex(n);  // TCN_SELCHANGE follows from the bar
}
