// Private to the window layer's .cpp files: the window record behind an HWND, the widget that
// turns toolkit events into messages, and the helpers the layer's parts share.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/afx/ui/Wnd.h"

class QPainter;
class QScrollBar;

namespace zep::ui {

class Widget;
struct WndRecord;

// A control's own procedure, run for messages its CWnd leaves to the default.
using DefProc = LRESULT (*)(WndRecord* rec, UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled);

struct WndRecord {
  HWND hwnd = nullptr;
  CWnd* wnd = nullptr;
  bool ownsWnd = false;          // wnd is a stand-in made by the layer (template controls)
  QPointer<QWidget> widget;      // the client area: children, painting, input
  QPointer<QWidget> outer;       // top-level windows: the toolkit window around the client
  class QMenuBar* menuBar = nullptr;
  void* dropTarget = nullptr;    // COleDropTarget registered on the window
  HWND parent = nullptr;         // child windows: the parent; popups: nullptr
  HWND owner = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  bool ownerPressed = false;     // owner-drawn buttons: shown pushed
  int id = 0;
  LONG_PTR userData = 0;
  std::string className;
  UINT classStyle = 0;
  HBRUSH classBrush = nullptr;
  HCURSOR classCursor = nullptr;
  std::string text;              // window text, ANSI bytes
  HFONT font = nullptr;
  CMenu* menu = nullptr;
  DefProc defProc = nullptr;
  // Painting: what Qt shows is the backing image; WM_PAINT draws the invalid part into it.
  QImage backing;
  QRegion invalid;
  bool eraseNeeded = false;
  bool redraw = true;
  QPainter* paintPainter = nullptr;  // while WM_PAINT runs
  QPainter* clientPainter = nullptr; // while client DCs are out (shared by them)
  int clientRefs = 0;
  SCROLLINFO scroll[2] = {};
  QScrollBar* scrollBars[2] = {nullptr, nullptr};
  bool destroying = false;
  DWORD threadId = 0;
  void* extra = nullptr;         // per-kind data of controls
  void (*freeExtra)(void*) = nullptr;
  QSize lastSize{-1, -1};        // the size WM_SIZE last reported
  QRegion paintRegion;           // the region being painted
  void* extraPaintDc = nullptr;  // the DC handed out while WM_PAINT runs
  int userQuiet = 0;             // > 0 while the program changes a control (no notifications)
  HICON userIcon = nullptr;      // static controls: the icon shown
  int dlgBaseX = 0, dlgBaseY = 0; // dialogs: the base units of their font
};

// Handle map (thread-safe). Find answers only live windows.
WndRecord* Find(HWND hwnd);
HWND NewHandle(WndRecord* rec);
void ForEachTopLevel(const std::function<bool(HWND)>& fn);
std::vector<HWND> Children(HWND parent);
WndRecord* FromWidget(const QWidget* w);
void BindWidget(WndRecord* rec, QWidget* w);

// Sends a message to a window's procedure on the calling (user-interface) thread.
LRESULT Dispatch(WndRecord* rec, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefaultProc(WndRecord* rec, UINT msg, WPARAM wParam, LPARAM lParam);

// Creates the toolkit application on first use; true on the user-interface thread.
void EnsureApp();
bool OnUiThread();
QWidget* ParentWidget(HWND parent);

// Registered control classes: "BUTTON", "EDIT", ...
using ControlFactory = QWidget* (*)(WndRecord* rec, QWidget* parent, const char* text);
void RegisterControlClass(const char* name, ControlFactory factory, DefProc proc);

// Text at the toolkit boundary: ANSI bytes in the current code page <-> QString.
QString FromAnsi(const char* s, int len = -1);
std::string ToAnsi(const QString& s);

// Painting into the backing image of a window.
void PaintNow(WndRecord* rec);
void ResizeBacking(WndRecord* rec, int w, int h);
void BlitChanged(WndRecord* rec, const QRect& r);
QRect ClientRectOf(WndRecord* rec);

// Input state for GetKeyState and the MK_ flags.
WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
UINT VirtualKeyFromQt(int key, Qt::KeyboardModifiers mods);
void NotifyModal(HWND hwnd, bool begin);
void KickQueue();
void KickIdle();
void StartIdle();
DWORD UiThreadId();
size_t PendingPosted();
bool TakePosted(MSG* out);
void DispatchPosted(MSG& m);
bool TimerStillPending(HWND h, WPARAM id);
bool PostToWorkerThread(DWORD threadId, const MSG& m);
const MSG* CurrentMessage();
void PushCurrent(const MSG& m);
void PopCurrent();
HWND CreateRecord(CWnd* wnd, DWORD exStyle, LPCTSTR className, LPCTSTR name, DWORD style,
                  int x, int y, int cx, int cy, HWND parent, UINT id, LPVOID param);
BOOL DestroyRecord(HWND hwnd);
HWND CaptureWindow();
void SetCaptureWindow(HWND h);

// Drawing helpers shared with the window code (Gdi.cpp).
HDC PaintDC(WndRecord* rec);          // the DC over the painter of a running WM_PAINT
void ReleasePaintDC(WndRecord* rec);
QColor BrushColor(HBRUSH brush);
void ApplyFontToWidget(WndRecord* rec);
QFont FontOf(HFONT font);
void FreePaintDC(WndRecord* rec);
QImage IconImage(HICON icon);
CMenu* MeasuringMenu();
// Sends WM_DRAWITEM for dis (its hDC and rcItem set here) to hwnd, drawn into a w x h bitmap.
QImage DrawItemImage(HWND hwnd, DRAWITEMSTRUCT dis, int w, int h);  // while a menu's owner-drawn item is measured: that menu
QImage ImageListImage(HIMAGELIST list, int index);
QColor ToQColor(COLORREF c);
// Menus: builds the menu bar of a top-level window from its CMenu.
void RebuildMenuBar(WndRecord* rec);
// Resources: a menu built from the current resource module's menu template, or null.
HMENU LoadMenuResource(UINT id);
// Dropped files: a window that accepts them gets WM_DROPFILES (Ole.cpp).
void SetAcceptFiles(WndRecord* rec, bool accept);

inline QWidget* Outer(WndRecord* r) { return r->outer ? r->outer.data() : r->widget.data(); }
// Places the menu bar and the client inside a top-level window's shell.
void LayoutShell(WndRecord* rec);
// Sets a client widget's geometry and reports a size change as WM_SIZE at once (hidden widgets
// get no resize event from the toolkit until they are shown).
void ApplyGeometry(WndRecord* rec, const QRect& g);

// The toolkit window of a top-level window.
class Shell : public QWidget {
 public:
  explicit Shell(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f) {}
  WndRecord* rec = nullptr;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
};

// The widget behind every plain window: it owns no state but forwards events.
class Widget : public QWidget {
 public:
  explicit Widget(QWidget* parent) : QWidget(parent) {}
  WndRecord* rec = nullptr;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void leaveEvent(QEvent* e) override;
};

}  // namespace zep::ui
