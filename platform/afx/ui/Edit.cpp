// Edit controls over a line edit or, multi-line, a plain-text edit.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/EditMargins.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/internal/Drawing.h"
#include "platform/afx/ui/internal/ControlKit.h"
#include "platform/afx/ui/internal/InputFilter.h"
#include "platform/afx/ui/internal/PostedQueue.h"

using namespace zep::ui;

namespace zep::ui {

// A plain-text edit separates lines with "\n" while callers expect "\r\n", so "a\nb" comes back
// with four characters instead of three. A null or unknown widget gives an empty string.
QString WidgetText(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText().replace("\n", "\r\n");
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  return QString();
}

namespace {

// As it is shown, a single-line edit asks its parent for its colours (WM_CTLCOLOREDIT with a
// device context and the edit's window): a brush in the answer paints the background and the
// context's text colour the text; no brush leaves the edit as it is.
class ColourQuery : public QObject {
 public:
  // The watched widget is the parent of the filter and deletes it, so nobody has to keep the
  // pointer.
  explicit ColourQuery(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Every path returns false, so the widget still gets the event itself.
    if (e->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    const WndRecord* rec = BoundRecord(w);
    const HWND parent = rec ? ::GetParent(rec->hwnd) : nullptr;
    if (!parent) return false;
    // Nothing is drawn in this context; it only carries the text colour the parent sets back to
    // this function.
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr)) return false;
    const auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessage(parent, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(rec->hwnd)));
    LOGBRUSH lb{};
    if (brush && CBrush::FromHandle(brush)->GetLogBrush(&lb)) {
      QPalette colours = w->palette();
      colours.setColor(QPalette::Base, ToQColor(lb.lbColor));
      colours.setColor(QPalette::Text, ToQColor(dc.GetTextColor()));
      w->setPalette(colours);
    }
    return false;
  }
};

}  // namespace

// The ES_MULTILINE bit at creation decides the widget class for good, and the other functions find
// out by casting which of the two they have.
QWidget* MakeEdit(WndRecord* rec, QWidget* parent, const char* text) {
  QWidget* w = nullptr;
  if (rec->style & ES_MULTILINE) {
    auto* p = new QPlainTextEdit(parent);
    p->setPlainText(FromAnsi(text));
    p->setReadOnly(rec->style & ES_READONLY);
    // Connecting after the first text is set keeps that text from raising a notification. The
    // handler holds the record itself, so the record must outlive the widget's signals; userQuiet
    // mutes them.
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
        AfxNotifyParent(rec->hwnd, EN_UPDATE);
        AfxNotifyParent(rec->hwnd, EN_CHANGE);
      }
    });
    new ColourQuery(e);
    w = e;
  }
  new FocusWatch(w, EN_SETFOCUS, EN_KILLFOCUS);
  return w;
}

namespace {
// The line edit's own room between its frame and its text, on each side.
constexpr int kLineEditRoom = 2;
}  // namespace

// At most one of the two casts succeeds, so each message acts on the widget that is there and
// skips the other. Messages count as handled unless a case clears the flag, which passes them on
// to the generic procedure.
LRESULT EditProc(WndRecord* rec, UINT msg, WPARAM wp, LPARAM lp, BOOL* handled) {
  auto* e = qobject_cast<QLineEdit*>(rec->widget.data());
  auto* p = qobject_cast<QPlainTextEdit*>(rec->widget.data());
  *handled = TRUE;
  switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
      // The key is offered to DeliverFilteredKey first, and only a refusal lets the generic
      // procedure have it.
      if (DeliverFilteredKey(rec, CurrentMessage())) return 0;
      *handled = FALSE;
      return 0;
    case WM_SETTEXT: {
      QString t = FromAnsi(lp ? reinterpret_cast<const char*>(lp) : "");
      rec->text = lp ? reinterpret_cast<const char*>(lp) : "";
      if (e) {
        // The length limit holds for typing only; the program may set longer text.
        int limit = e->maxLength();
        // QLineEdit cuts text to its maximum both in setText and in setMaxLength. The maximum is
        // therefore raised first, and the old one returns only when the text fits: a limit of 10
        // comes back after 8 characters but not after 25.
        e->setMaxLength(32767);
        e->setText(t);
        if (t.size() <= limit) e->setMaxLength(limit);
      }
      if (p) p->setPlainText(QString(t).replace("\r\n", "\n"));
      return TRUE;
    }
    case WM_GETTEXT: case WM_GETTEXTLENGTH: {
      // Typing changes the widget and not the record, so the record's copy is refreshed before the
      // generic procedure uses it.
      rec->text = ToAnsi(WidgetText(rec->widget));
      *handled = FALSE;  // the generic procedure copies rec->text
      return 0;
    }
    case EM_SETSEL:
      if (e) {
        // The message gives start and end, QLineEdit wants start and length: 2 and 5 become
        // setSelection(2, 3). A negative end stands for the end of the text, so 0 and -1 select
        // all 8 characters of an 8-character text; a negative start removes the selection.
        int a = static_cast<int>(wp), b = static_cast<int>(lp);
        if (a < 0) e->deselect();
        else e->setSelection(a, (b < 0 ? static_cast<int>(e->text().size()) : b) - a);
      }
      return 0;
    case EM_GETSEL: {
      // Without a selection both ends are the cursor position. With three characters selected from
      // position 2 the answer is 2 and 5.
      int a = e && e->hasSelectedText() ? static_cast<int>(e->selectionStart()) : (e ? static_cast<int>(e->cursorPosition()) : 0);
      int b = e && e->hasSelectedText() ? a + static_cast<int>(e->selectedText().size()) : a;
      if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(a);
      if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(b);
      // The packed result has only 16 bits for each end; the optional pointers receive the full
      // values.
      return MAKELRESULT(a, b);
    }
    case EM_SETREADONLY:
      if (e) e->setReadOnly(wp != 0);
      if (p) p->setReadOnly(wp != 0);
      return TRUE;
    case EM_LIMITTEXT:
      // Zero asks for the default maximum of 32767.
      if (e) e->setMaxLength(wp ? static_cast<int>(wp) : 32767);
      return 0;
    case EM_SETMARGINS:
      // The line edit keeps a room of its own inside its frame, which a margin replaces.
      if (e) {
        QMargins m = e->textMargins();
        // EC_USEFONTINFO contains both side bits, so the whole value is compared before the bits
        // are tested.
        const bool usual = wp == EC_USEFONTINFO;
        // The fixed room is taken off here and added again by EM_GETMARGINS: a margin of 5 is
        // stored as 3 and read as 5. The usual room is stored as 0 and reads as 2.
        if (usual || (wp & EC_LEFTMARGIN)) m.setLeft(usual ? 0 : static_cast<int>(LOWORD(lp)) - kLineEditRoom);
        if (usual || (wp & EC_RIGHTMARGIN)) m.setRight(usual ? 0 : static_cast<int>(HIWORD(lp)) - kLineEditRoom);
        e->setTextMargins(m);
      }
      return 0;
    case EM_GETMARGINS:
      if (!e) return 0;
      return MAKELRESULT(e->textMargins().left() + kLineEditRoom, e->textMargins().right() + kLineEditRoom);
    default:
      *handled = FALSE;
      return 0;
  }
}

}  // namespace zep::ui

// ---------------------------------------------------------------- CEdit

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "EDIT", "", style, r, parent, id);
}
// A negative position survives the unsigned parameter because EditProc casts it back to int.
void CEdit::SetSel(int a, int b, BOOL) { SendMessage(EM_SETSEL, static_cast<WPARAM>(a), b); }
void CEdit::GetSel(int& a, int& b) const {
  // The variables start at zero so that both ends are defined even if no procedure fills them.
  DWORD x = 0, y = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&x), reinterpret_cast<LPARAM>(&y));
  a = static_cast<int>(x);
  b = static_cast<int>(y);
}
// This works on the widget directly, without a message; inserting replaces the selected text, or
// adds at the cursor when there is none.
void CEdit::ReplaceSel(LPCTSTR s, BOOL) {
  if (auto* e = As<QLineEdit>(m_hWnd)) e->insert(FromAnsi(s));
  else if (auto* p = As<QPlainTextEdit>(m_hWnd)) p->insertPlainText(FromAnsi(s));
}
void CEdit::SetLimitText(UINT n) { SendMessage(EM_LIMITTEXT, n); }
BOOL CEdit::SetReadOnly(BOOL b) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(b))); }
int CEdit::GetLineCount() const {
  // Blocks are the paragraphs of the text, so a long line that wraps on the screen counts once.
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
  // TRUE tells that there is a widget to ask, not that a step was undone.
  if (auto* e = As<QLineEdit>(m_hWnd)) { e->undo(); return TRUE; }
  if (auto* p = As<QPlainTextEdit>(m_hWnd)) { p->undo(); return TRUE; }
  return FALSE;
}
BOOL CEdit::GetModify() const {
  // The flag lives in the widget. QLineEdit clears it in setText, so a text set by WM_SETTEXT
  // counts as unmodified until the user edits it.
  if (auto* e = As<QLineEdit>(m_hWnd)) return e->isModified();
  if (auto* p = As<QPlainTextEdit>(m_hWnd)) return p->document()->isModified();
  return FALSE;
}
void CEdit::SetModify(BOOL b) {
  if (auto* e = As<QLineEdit>(m_hWnd)) e->setModified(b != 0);
  if (auto* p = As<QPlainTextEdit>(m_hWnd)) p->document()->setModified(b != 0);
}
