/*
 * Keeps the program's one caret in a single static record and blinks it with a timer. The API
 * functions change that record and schedule a repaint of the caret's rectangle; PaintCaret then
 * inverts the rectangle in the owner's painting if the caret is showing and in its lit phase.
 * Functions that need an owner go through OwnerRecord, which drops a caret whose window has gone.
 */
#include "platform/afx/ui/Caret.h"

#include <QPainter>
#include <QTimer>

#include "platform/afx/ui/internal/Internal.h"

namespace zep::ui {
namespace {

struct CaretState {
  HWND owner = nullptr;
  QRect rect;
  int hidden = 0;     // hide steps not yet shown again; it shows at 0
  bool on = false;    // the blink phase that draws it
  UINT blinkMs = 530;
  QTimer* timer = nullptr;
};

CaretState& Caret() {
  static CaretState caret;
  return caret;
}

// The caret's owner when it still exists, else the caret is forgotten.
WndRecord* OwnerRecord() {
  CaretState& c = Caret();
  if (!c.owner) return nullptr;
  WndRecord* rec = Find(c.owner);
  if (!rec || !rec->widget) {
    c.owner = nullptr;
    c.hidden = 0;
    if (c.timer) c.timer->stop();
  }
  return rec && rec->widget ? rec : nullptr;
}

// update() only schedules painting, so PaintCaret later sees the state as it stands by then, not
// as it was at this call.
void Repaint() {
  if (WndRecord* rec = OwnerRecord()) rec->widget->update(Caret().rect);
}

void Blink() {
  CaretState& c = Caret();
  if (!OwnerRecord()) return;
  c.on = !c.on;
  Repaint();
}

// Starts a fresh blink from the lit phase, so a caret just shown or moved is seen at once. A
// hidden or ownerless caret stops the timer instead.
void Restart() {
  CaretState& c = Caret();
  EnsureApp();
  if (!c.timer) {
    c.timer = new QTimer;
    QObject::connect(c.timer, &QTimer::timeout, &Blink);
  }
  c.on = true;
  if (c.owner && c.hidden == 0) c.timer->start(static_cast<int>(c.blinkMs));
  else c.timer->stop();
}

}  // namespace

void PaintCaret(WndRecord* rec, QPainter& painter) {
  CaretState& c = Caret();
  if (!rec || rec->hwnd != c.owner || c.hidden != 0 || !c.on || c.rect.isEmpty()) return;
  painter.save();
  // XOR with white flips each colour channel: 0x20 becomes 0xDF.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.fillRect(c.rect, Qt::white);
  painter.restore();
}

}  // namespace zep::ui

using zep::ui::Caret;

BOOL CreateCaret(HWND hWnd, HBITMAP, int nWidth, int nHeight) {
  if (!zep::ui::Find(hWnd)) return FALSE;
  DestroyCaret();
  auto& c = Caret();
  c.owner = hWnd;
  c.rect = QRect(0, 0, nWidth > 0 ? nWidth : 1, nHeight > 0 ? nHeight : 1);
  // One ShowCaret brings this count to 0.
  c.hidden = 1;
  zep::ui::Restart();
  return TRUE;
}

BOOL DestroyCaret() {
  auto& c = Caret();
  if (!zep::ui::OwnerRecord()) return FALSE;
  // Must come before the owner is cleared, since Repaint finds the widget through it.
  zep::ui::Repaint();
  c.owner = nullptr;
  c.hidden = 0;
  if (c.timer) c.timer->stop();
  return TRUE;
}

BOOL ShowCaret(HWND hWnd) {
  auto& c = Caret();
  // Refusing at 0 keeps the count from going negative; after two HideCaret calls two ShowCaret
  // calls are needed.
  if (!zep::ui::OwnerRecord() || (hWnd && hWnd != c.owner) || c.hidden == 0) return FALSE;
  if (--c.hidden == 0) {
    zep::ui::Restart();
    zep::ui::Repaint();
  }
  return TRUE;
}

BOOL HideCaret(HWND hWnd) {
  auto& c = Caret();
  if (!zep::ui::OwnerRecord() || (hWnd && hWnd != c.owner)) return FALSE;
  if (c.hidden++ == 0) {
    zep::ui::Repaint();
    zep::ui::Restart();
  }
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  auto& c = Caret();
  if (!zep::ui::OwnerRecord()) return FALSE;
  // The old place is repainted as well as the new one, or the caret would leave a copy behind.
  zep::ui::Repaint();
  c.rect.moveTo(x, y);
  zep::ui::Restart();
  zep::ui::Repaint();
  return TRUE;
}

BOOL GetCaretPos(LPPOINT lpPoint) {
  if (!lpPoint || !zep::ui::OwnerRecord()) return FALSE;
  lpPoint->x = Caret().rect.x();
  lpPoint->y = Caret().rect.y();
  return TRUE;
}

UINT GetCaretBlinkTime() { return Caret().blinkMs; }

BOOL SetCaretBlinkTime(UINT uMSeconds) {
  if (uMSeconds == 0) return FALSE;
  Caret().blinkMs = uMSeconds;
  zep::ui::Restart();
  return TRUE;
}

BOOL GetGUIThreadInfo(DWORD, GUITHREADINFO* pgui) {
  if (!pgui || pgui->cbSize != sizeof(GUITHREADINFO)) return FALSE;
  const DWORD size = pgui->cbSize;
  *pgui = GUITHREADINFO{};
  pgui->cbSize = size;
  pgui->hwndActive = ::GetActiveWindow();
  pgui->hwndFocus = ::GetFocus();
  pgui->hwndCapture = ::GetCapture();
  if (zep::ui::OwnerRecord()) {
    const auto& c = Caret();
    pgui->hwndCaret = c.owner;
    // RECT edges are exclusive while QRect::right() is not: a caret 2 wide at x 10 gives right 12.
    pgui->rcCaret = {c.rect.left(), c.rect.top(), c.rect.left() + c.rect.width(), c.rect.top() + c.rect.height()};
    if (c.hidden == 0) pgui->flags |= GUI_CARETBLINKING;
  }
  return TRUE;
}
