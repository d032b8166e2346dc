// Private to the window layer: the window record behind an HWND, the handle map, window and
// control classes, creation and destruction.
#pragma once

#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <QImage>
#include <QMargins>

#include <functional>
#include <string>
#include <vector>

#include "platform/afx/ui/Wnd.h"

class QMenuBar;
class QPainter;
class QScrollBar;
struct AFX_MODULE_STATE;

namespace zep::ui {

struct WndRecord;

// A control's own procedure, run for messages its CWnd leaves to the default.
using DefProc = LRESULT (*)(WndRecord* rec, UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled);

struct WndRecord {
  HWND hwnd = nullptr;
  CWnd* wnd = nullptr;
  bool ownsWnd = false;          // wnd is a stand-in made by the layer (template controls)
  QPointer<QWidget> widget;      // the client area: children, painting, input
  QPointer<QWidget> outer;       // top-level windows: the toolkit window around the client
  QMenuBar* menuBar = nullptr;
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
  HICON icons[2] = {};            // WM_SETICON: small (0) and big (1), not owned
  CMenu* menu = nullptr;
  HMENU systemMenu = nullptr;    // made by GetSystemMenu, owned
  DefProc defProc = nullptr;
  // The module state switched to when the window was made; its messages run in it.
  AFX_MODULE_STATE* moduleState = nullptr;
  // Painting: what Qt shows is the backing image; WM_PAINT draws the invalid part into it.
  QImage backing;
  QRegion invalid;
  bool eraseNeeded = false;
  bool redraw = true;
  QPainter* paintPainter = nullptr;  // while WM_PAINT runs
  QPainter* clientPainter = nullptr; // while client DCs are out (shared by them)
  std::vector<HDC> windowDcs;        // DCs out on the window (GetDC): cut off when it goes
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
  bool placeByDefault = false;   // top-level windows made without a position: placed when shown
};

// Handle map (thread-safe). Find answers only live windows.
WndRecord* Find(HWND hwnd);
HWND NewHandle(WndRecord* rec);
void RemoveHandle(WndRecord* rec);
void ForEachTopLevel(const std::function<bool(HWND)>& fn);
// A window's parent changes only here, which keeps the children's index.
void SetRecordParent(WndRecord* rec, HWND parent);
// The child windows of `parent`, in creation order.
std::vector<HWND> Children(HWND parent);
// The first child (in creation order) of `parent` with control id `id`, without listing them all.
HWND ChildWithId(HWND parent, int id);
// The record whose widget is w or holds it (user-interface thread only).
WndRecord* FromWidget(const QWidget* w);
// The live record whose own widget (or shell) w is, else null: no search of the parents.
WndRecord* BoundRecord(const QWidget* w);
void BindWidget(WndRecord* rec, QWidget* w);
// A top-level window's shell leads to its record too.
void MapShell(WndRecord* rec, QWidget* shell);
void UnbindWidget(const QWidget* w);
QWidget* ParentWidget(HWND parent);

// Creates the toolkit application on first use; true on the user-interface thread.
void EnsureApp();
bool OnUiThread();
DWORD UiThreadId();

// Registered control classes: "BUTTON", "EDIT", ...; newObject makes the class library's object
// of the class, given to windows that have none of their own (template controls).
using ControlFactory = QWidget* (*)(WndRecord* rec, QWidget* parent, const char* text);
using ControlObjectFactory = CWnd* (*)();
void RegisterControlClass(const char* name, ControlFactory factory, DefProc proc,
                          ControlObjectFactory newObject = nullptr);
// The object made for a window of class className that has none: of its control class, or a CWnd.
CWnd* NewObjectForClass(const std::string& className);
// Window classes registered by the program (AfxRegisterWndClass, RegisterClass).
LPCTSTR RegisterWindowClass(UINT style, HCURSOR cursor, HBRUSH brush, const char* name);
bool FindWindowClass(const char* name, UINT* style, HCURSOR* cursor, HBRUSH* brush);

HWND CreateRecord(CWnd* wnd, DWORD exStyle, LPCTSTR className, LPCTSTR name, DWORD style,
                  int x, int y, int cx, int cy, HWND parent, UINT id, LPVOID param);
BOOL DestroyRecord(HWND hwnd);
LRESULT DefaultProc(WndRecord* rec, UINT msg, WPARAM wParam, LPARAM lParam);

// Text at the toolkit boundary: ANSI bytes in the current code page <-> QString.
QString FromAnsi(const char* s, int len = -1);
std::string ToAnsi(const QString& s);

inline QWidget* Outer(WndRecord* r) { return r->outer ? r->outer.data() : r->widget.data(); }

// Top-level windows are placed and measured by their outer rectangle, the window manager's
// frame around the client included (TopLevelPlace.cpp); other windows by their own.
QMargins FrameMargins(WndRecord* r);
QRect OuterRect(WndRecord* r);
void SetOuterRect(WndRecord* r, const QRect& outer);
// Gives a top-level window made from a client size (a dialog's template, a property sheet's
// pages) the outer size that holds that client inside the window manager's frame.
void GrowToClientSize(WndRecord* r, const QSize& client);
// A window's client area in its widget's coordinates, as the system counts it: a scroll
// area's viewport with what lies in its margins (a list's header), without its frame and the
// scroll bars it shows; a frame's inside; any other widget whole. Client coordinates start at
// its top-left corner (GetClientRect, ClientToScreen, mouse messages).
QRect ClientArea(const QWidget* w);
// Where the client area starts, which the scroll bars (right and bottom) never move: mouse
// messages and point mapping take it without laying a list out.
QPoint ClientOrigin(const QWidget* w);
inline QPoint WidgetToClient(const QWidget* w, QPoint p) { return p - ClientOrigin(w); }
inline QPoint ClientToWidget(const QWidget* w, QPoint p) { return p + ClientOrigin(w); }
// A window made without a position of its own gets one when it is first shown: below the menu
// and bars of its owner (or of the main window), cascading, inside the work area.
void PlaceByDefault(WndRecord* r);
void ForgetDefaultPlaces(HWND owner);

// Brings a window to the top of its siblings. A top-level window's owned windows (floating bars,
// tool windows) stay above it, as they must wherever no window manager keeps them there.
void RaiseWindow(QWidget* w);
// Whether a show command makes the window it shows the active one (SW_SHOWNA and the hiding and
// minimising commands do not).
bool ActivatingShow(int cmd);

}  // namespace zep::ui
