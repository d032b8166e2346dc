// Window messages, styles, notification codes and the records that travel with them.
#pragma once

#include "platform/afx/ui/Geometry.h"
#include "platform/win32/MessageBoxIds.h"

// ---- Window messages ----
inline constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
    WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
    WM_ENABLE = 0x000A, WM_SETREDRAW = 0x000B, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D,
    WM_GETTEXTLENGTH = 0x000E, WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014, WM_SYSCOLORCHANGE = 0x0015, WM_SHOWWINDOW = 0x0018,
    WM_SETTINGCHANGE = 0x001A, WM_ACTIVATEAPP = 0x001C, WM_CANCELMODE = 0x001F,
    WM_SETCURSOR = 0x0020, WM_MOUSEACTIVATE = 0x0021, WM_GETMINMAXINFO = 0x0024,
    WM_DRAWITEM = 0x002B, WM_MEASUREITEM = 0x002C, WM_SETFONT = 0x0030, WM_GETFONT = 0x0031,
    WM_WINDOWPOSCHANGED = 0x0047, WM_NOTIFY = 0x004E, WM_CONTEXTMENU = 0x007B,
    WM_GETICON = 0x007F, WM_SETICON = 0x0080, WM_NCCREATE = 0x0081, WM_NCDESTROY = 0x0082,
    WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106, WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113, WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115,
    WM_INITMENU = 0x0116, WM_INITMENUPOPUP = 0x0117, WM_MENUSELECT = 0x011F,
    WM_ENTERIDLE = 0x0121, WM_CTLCOLOREDIT = 0x0133, WM_CTLCOLORSTATIC = 0x0138,
    WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209, WM_MOUSEWHEEL = 0x020A, WM_PARENTNOTIFY = 0x0210,
    WM_ENTERMENULOOP = 0x0211, WM_EXITMENULOOP = 0x0212, WM_CAPTURECHANGED = 0x0215,
    WM_DROPFILES = 0x0233, WM_MOUSELEAVE = 0x02A3, WM_USER = 0x0400, WM_APP = 0x8000;
// The session, power and device notices the desktop gives the program's top-level windows.
inline constexpr UINT WM_QUERYENDSESSION = 0x0011, WM_ENDSESSION = 0x0016, WM_POWER = 0x0048,
    WM_DEVICECHANGE = 0x0219;
// Bounds for the message filter of GetMessage and PeekMessage. The mouse range takes in
// WM_MOUSEWHEEL (0x020A) but not WM_PARENTNOTIFY (0x0210) or WM_MOUSELEAVE (0x02A3).
inline constexpr UINT WM_KEYFIRST = 0x0100, WM_KEYLAST = 0x0109, WM_MOUSEFIRST = 0x0200,
    WM_MOUSELAST = 0x020D;
// Class-library private messages.
inline constexpr UINT WM_SIZEPARENT = 0x0361, WM_SETMESSAGESTRING = 0x0362,
    WM_IDLEUPDATECMDUI = 0x0363, WM_INITIALUPDATE = 0x0364, WM_COMMANDHELP = 0x0365,
    WM_RECALCPARENT = 0x0368, WM_KICKIDLE = 0x036A;
// Messages of dialogs and controls.
inline constexpr UINT DM_GETDEFID = WM_USER + 0, DM_SETDEFID = WM_USER + 1;
inline constexpr UINT BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2,
    BM_SETSTATE = 0x00F3, BM_CLICK = 0x00F5;
inline constexpr UINT SBM_SETPOS = 0x00E0, SBM_GETPOS = 0x00E1, SBM_SETRANGE = 0x00E2,
    SBM_SETSCROLLINFO = 0x00E9, SBM_GETSCROLLINFO = 0x00EA;
inline constexpr UINT EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_SETREADONLY = 0x00CF,
    EM_LIMITTEXT = 0x00C5;

// ---- Command and notification codes ----
inline constexpr int CN_COMMAND = 0, CN_UPDATE_COMMAND_UI = -1, CN_NOTIFY = -2;
// These codes travel in the high word of WM_COMMAND's wParam, with the control's id in the low
// word. BN_CLICKED is 0, the same as a menu command's code, so a button and a menu item with one
// id can share a handler.
inline constexpr UINT BN_CLICKED = 0, BN_DOUBLECLICKED = 5, BN_SETFOCUS = 6, BN_KILLFOCUS = 7;
// Edit codes start at 0x0100, clear of the small button, combo box and list box numbers.
inline constexpr UINT EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300,
    EN_UPDATE = 0x0400, EN_MAXTEXT = 0x0501;
inline constexpr UINT CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4,
    CBN_EDITCHANGE = 5, CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8,
    CBN_SELENDOK = 9, CBN_SELENDCANCEL = 10;
// List box and combo box codes overlap: 4 is LBN_SETFOCUS here but CBN_KILLFOCUS above, so a
// handler must know which kind of control sent it.
inline constexpr UINT LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SETFOCUS = 4, LBN_KILLFOCUS = 5;
inline constexpr UINT STN_CLICKED = 0, STN_DBLCLK = 1;
inline constexpr UINT NM_FIRST = 0u;
// Notification codes are negative numbers kept unsigned, to match NMHDR::code: NM_CLICK is -2,
// stored as 0xFFFFFFFE. Test them for equality, not by sign.
inline constexpr UINT NM_CLICK = static_cast<UINT>(-2), NM_DBLCLK = static_cast<UINT>(-3),
    NM_RETURN = static_cast<UINT>(-4), NM_RCLICK = static_cast<UINT>(-5),
    NM_RDBLCLK = static_cast<UINT>(-6), NM_SETFOCUS = static_cast<UINT>(-7),
    NM_KILLFOCUS = static_cast<UINT>(-8), NM_CUSTOMDRAW = static_cast<UINT>(-12);
// Each control family counts downward from its own base, so the ranges stay apart. LVN_ITEMCHANGED
// is -100 - 1 = -101, stored as 0xFFFFFF9B.
inline constexpr UINT LVN_FIRST = static_cast<UINT>(-100);
inline constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1, LVN_BEGINLABELEDIT = LVN_FIRST - 5,
    LVN_ENDLABELEDIT = LVN_FIRST - 6, LVN_COLUMNCLICK = LVN_FIRST - 8,
    LVN_KEYDOWN = LVN_FIRST - 55;
// WM_SYSCOMMAND: the commands of a window's system menu (the low four bits are the system's).
inline constexpr UINT SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060, SC_RESTORE = 0xF120;
inline constexpr UINT TVN_FIRST = static_cast<UINT>(-400);
// The label-edit and selection numbers are those of the byte-string forms in Win32; the wide forms
// have other numbers.
inline constexpr UINT TVN_SELCHANGED = TVN_FIRST - 2, TVN_ITEMEXPANDED = TVN_FIRST - 6,
    TVN_BEGINLABELEDIT = TVN_FIRST - 10, TVN_ENDLABELEDIT = TVN_FIRST - 11, TVN_KEYDOWN = TVN_FIRST - 12;
inline constexpr UINT TCN_FIRST = static_cast<UINT>(-550);
// TCN_SELCHANGING comes before the tab changes and a nonzero answer refuses the change;
// TCN_SELCHANGE comes after it.
inline constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1, TCN_SELCHANGING = TCN_FIRST - 2;
inline constexpr UINT UDN_FIRST = static_cast<UINT>(-721);
// Sent before the position changes; a nonzero answer refuses the step.
inline constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;
inline constexpr UINT TBN_FIRST = static_cast<UINT>(-700);
inline constexpr UINT TBN_GETBUTTONINFO = TBN_FIRST - 0, TBN_BEGINADJUST = TBN_FIRST - 3, TBN_ENDADJUST = TBN_FIRST - 4,
                      TBN_RESET = TBN_FIRST - 5, TBN_QUERYINSERT = TBN_FIRST - 6, TBN_QUERYDELETE = TBN_FIRST - 7,
                      TBN_TOOLBARCHANGE = TBN_FIRST - 8, TBN_DROPDOWN = TBN_FIRST - 10;
inline constexpr UINT TTN_FIRST = static_cast<UINT>(-520);
inline constexpr UINT TTN_NEEDTEXT = TTN_FIRST - 0;
// Property sheet page notifications.
inline constexpr UINT PSN_FIRST = static_cast<UINT>(-200);
// PSN_SETACTIVE is the base itself, -200, and PSN_RESET is -203.
inline constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0, PSN_KILLACTIVE = PSN_FIRST - 1,
    PSN_APPLY = PSN_FIRST - 2, PSN_RESET = PSN_FIRST - 3;

// ---- Window styles ----
inline constexpr DWORD WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
    WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
    WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000, WS_MAXIMIZE = 0x01000000,
    WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000,
    WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000, WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000,
    WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000;
// Comes to 0x00CF0000. WS_OVERLAPPED is zero and cannot be tested with a mask. WS_CAPTION is two
// bits, WS_BORDER and WS_DLGFRAME, so a test must compare the masked value with the whole of
// WS_CAPTION. The minimize and maximize box bits are also WS_GROUP and WS_TABSTOP: their meaning
// depends on whether the window is a frame or a control.
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// Holds WS_BORDER but not WS_DLGFRAME, so such a window does not count as having a caption.
inline constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
// Extended styles live in a word of their own. WS_EX_TOOLWINDOW and DS_MODALFRAME are both 0x80,
// so passing one in the other's word silently means something else.
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x1, WS_EX_TOPMOST = 0x8, WS_EX_ACCEPTFILES = 0x10,
    WS_EX_TRANSPARENT = 0x20, WS_EX_TOOLWINDOW = 0x80, WS_EX_WINDOWEDGE = 0x100,
    WS_EX_CLIENTEDGE = 0x200, WS_EX_STATICEDGE = 0x20000;
// Dialog styles share the style word with the WS_ bits and use its low 16 bits, which those leave
// free.
inline constexpr DWORD DS_SETFONT = 0x40, DS_MODALFRAME = 0x80, DS_CENTER = 0x0800,
    DS_CONTROL = 0x0400;
inline constexpr DWORD FWS_ADDTOTITLE = 0x8000, FWS_PREFIXTITLE = 0x4000;
inline constexpr UINT CS_VREDRAW = 0x1, CS_HREDRAW = 0x2, CS_DBLCLKS = 0x8;

// Negative indexes select the window's built-in values. GWL_ID and GWLP_ID are the same slot, -12.
inline constexpr int GWL_STYLE = -16, GWL_EXSTYLE = -20, GWL_ID = -12, GWLP_USERDATA = -21,
    GWLP_ID = -12;

// ---- Show, position, scroll, size ----
inline constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3, SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6,
    SW_SHOWMINNOACTIVE = 7, SW_SHOWNA = 8, SW_RESTORE = 9;
// The SWP_NO flags each switch off one part of the call, so flags of 0 move, size, restack and
// activate the window. SWP_NOSIZE | SWP_NOMOVE (0x3) leaves the rectangle alone.
inline constexpr UINT SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOREDRAW = 0x8,
    SWP_NOACTIVATE = 0x10, SWP_FRAMECHANGED = 0x20, SWP_SHOWWINDOW = 0x40, SWP_HIDEWINDOW = 0x80;
// Special insert-after handles of SetWindowPos.
inline const HWND HWND_TOP = nullptr;
// This and the next two are marker values, not windows: compare them, never look them up or follow
// them. They are const rather than constexpr because reinterpret_cast is not allowed in a constant
// expression.
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
inline constexpr UINT SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
inline constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3;
// Up and left share a number, as do down and right, so one switch can serve both bars; WM_VSCROLL
// or WM_HSCROLL tells the direction. The thumb position sent with the message has 16 bits only.
inline constexpr UINT SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1,
    SB_PAGEUP = 2, SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6, SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8;
// SIF_ALL is 0x1 + 0x2 + 0x4 + 0x10 = 0x17. It leaves out SIF_DISABLENOSCROLL, which must be added
// by name.
inline constexpr UINT SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_DISABLENOSCROLL = 0x8,
    SIF_TRACKPOS = 0x10, SIF_ALL = 0x17;
inline constexpr UINT ESB_ENABLE_BOTH = 0x0, ESB_DISABLE_LTUP = 0x1, ESB_DISABLE_RTDN = 0x2,
    ESB_DISABLE_BOTH = 0x3;
// GetScrollBarInfo: the bar of a window and the states of the bar itself and its arrows.
inline constexpr LONG OBJID_HSCROLL = -6, OBJID_VSCROLL = -5;
inline constexpr DWORD STATE_SYSTEM_UNAVAILABLE = 0x1, STATE_SYSTEM_INVISIBLE = 0x8000;
// Counts the parts of the bar without the bar itself, hence the + 1 where SCROLLBARINFO sizes its
// array.
inline constexpr int CCHILDREN_SCROLLBAR = 5;
// Flags for scrolling a window's content, not show commands in spite of the prefix: SW_INVALIDATE
// and SW_SHOWMINIMIZED are both 2.
inline constexpr UINT SW_SCROLLCHILDREN = 0x1, SW_INVALIDATE = 0x2, SW_ERASE = 0x4;
// Found in the low word of WM_ACTIVATE's wParam; nonzero there means the window is being
// activated.
inline constexpr UINT WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
// Answers to WM_MOUSEACTIVATE. The ANDEAT forms also discard the mouse press that caused it.
inline constexpr UINT MA_ACTIVATE = 1, MA_ACTIVATEANDEAT = 2, MA_NOACTIVATE = 3, MA_NOACTIVATEANDEAT = 4;
inline constexpr UINT RDW_INVALIDATE = 0x1, RDW_ERASE = 0x4, RDW_UPDATENOW = 0x100,
    RDW_ALLCHILDREN = 0x80;
inline constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3,
    GW_OWNER = 4, GW_CHILD = 5;
// GA_ROOT climbs parents up to the top-level window; GA_ROOTOWNER goes on through owners as well.
inline constexpr UINT GA_PARENT = 1, GA_ROOT = 2, GA_ROOTOWNER = 3;

// ---- Mouse and keyboard ----
inline constexpr UINT MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8,
    MK_MBUTTON = 0x10;
inline constexpr int WHEEL_DELTA = 120;
// The cast to short brings back the sign: a wParam of 0xFF880000 has the high word 0xFF88, which
// is 65416 unsigned but -120 here, one notch toward the user.
#define GET_WHEEL_DELTA_WPARAM(wp) (static_cast<short>(HIWORD(wp)))
#define GET_KEYSTATE_WPARAM(wp) (LOWORD(wp))
// Key codes are not characters: VK_DELETE is 0x2E, which as a character is a full stop, while the
// full stop key is VK_OEM_PERIOD. Letters and digits have no names here; their codes are the ASCII
// capitals and digits.
inline constexpr UINT VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04,
    VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
    VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
    VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_HELP = 0x2F, VK_LWIN = 0x5B, VK_RWIN = 0x5C,
    VK_APPS = 0x5D, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75,
    VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B,
    VK_F24 = 0x87, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91, VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3, VK_LMENU = 0xA4, VK_RMENU = 0xA5,
    VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC,
    VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE;
inline constexpr UINT HTERROR = static_cast<UINT>(-2), HTNOWHERE = 0, HTCLIENT = 1,
    HTCAPTION = 2;

// ---- Message boxes and dialog results (the types and answers: platform/win32/MessageBoxIds.h) ----
inline constexpr UINT IDC_STATIC = static_cast<UINT>(-1);

// ---- Records ----
struct MSG {
  // Null for a thread message, which DispatchMessage gives to the thread object rather than to a
  // window.
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  // Cursor position in screen coordinates, unlike the client coordinates that mouse messages carry
  // in lParam.
  POINT pt;
};
using LPMSG = MSG*;

// Header common to WM_NOTIFY records. A handler reads code first and then casts the pointer to the
// larger record that code implies.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
using LPNMHDR = NMHDR*;

struct NMUPDOWN {
  // Must stay the first member, so that a pointer to the header is also a pointer to the whole
  // record.
  NMHDR hdr;
  int iPos;
  // The proposed change, not the new position: iPos 5 with iDelta -1 asks for 4.
  int iDelta;
};

struct CREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  // Height comes before width and y before x, which matters when the record is filled by position.
  int cy;
  int cx;
  int y;
  int x;
  // Signed, so a WS_POPUP window's style is negative here; convert to DWORD before comparing it
  // with style constants.
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
using LPCREATESTRUCT = CREATESTRUCT*;

struct MINMAXINFO {
  POINT ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

struct SCROLLINFO {
  UINT cbSize;
  // SIF_ bits naming which of the fields below are being set or asked for.
  UINT fMask;
  int nMin;
  int nMax;
  // By the Win32 rule the page limits the highest position to nMax - nPage + 1: with a range of 0
  // to 99 and a page of 10 that is 90.
  UINT nPage;
  int nPos;
  int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;

// rgstate: 0 the bar, 1 the up or left arrow, 5 the down or right arrow (2 to 4 the page and thumb
// parts, which keep 0 here).
struct SCROLLBARINFO {
  DWORD cbSize;
  RECT rcScrollBar;
  int dxyLineButton;
  int xyThumbTop;
  int xyThumbBottom;
  int reserved;
  // Six entries, indexes 0 to 5, holding STATE_SYSTEM_ bits.
  DWORD rgstate[CCHILDREN_SCROLLBAR + 1];
};
using PSCROLLBARINFO = SCROLLBARINFO*;

struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};
// Three UINTs (12 bytes), two points (16) and a rectangle (16) make 44. The build stops here if
// the coordinate type is wider than 32 bits.
static_assert(sizeof(WINDOWPLACEMENT) == 44);

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  // For a list or combo box this is the item's index, for a menu the command id; an empty list
  // gives -1 as unsigned.
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  // Width and height are the answer: the handler of WM_MEASUREITEM writes them into the record.
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;
inline constexpr UINT ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4,
    ODT_STATIC = 5, ODT_LISTVIEW = 102;
// Says what prompted the drawing and belongs in itemAction; the state to draw is in itemState. The
// numbers overlap (ODA_FOCUS and ODS_DISABLED are both 4), so test each against its own field.
inline constexpr UINT ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4;
inline constexpr UINT ODS_SELECTED = 1, ODS_GRAYED = 2, ODS_DISABLED = 4, ODS_CHECKED = 8,
    ODS_FOCUS = 0x10, ODS_COMBOBOXEDIT = 0x1000;
