// The system caret: one per program, owned by one window, drawn inverted over the window's
// painting (so the window's own drawing never holds it) and blinking while shown. As on the
// desktop system it is made hidden (ShowCaret shows it), hides and shows in counted steps, and
// goes with its window.
#pragma once

#include "platform/afx/ui/Geometry.h"
#include "platform/win32/Types.h"

// A solid caret (the bitmap, where given, only stands for "not grey": the caret is solid).
BOOL CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight);
BOOL DestroyCaret();
// Null names the caret's owner; another window than the owner changes nothing (FALSE).
BOOL ShowCaret(HWND hWnd);
BOOL HideCaret(HWND hWnd);
// Client coordinates of the owner.
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT lpPoint);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT uMSeconds);

// What GetGUIThreadInfo tells of the caret (the only part this layer keeps).
inline constexpr DWORD GUI_CARETBLINKING = 0x00000001;
struct GUITHREADINFO {
  DWORD cbSize;
  DWORD flags;  // GUI_CARETBLINKING while the caret shows
  HWND hwndActive, hwndFocus, hwndCapture, hwndMenuOwner, hwndMoveSize;
  HWND hwndCaret;  // the owner, null without a caret
  RECT rcCaret;    // in the owner's client coordinates
};
BOOL GetGUIThreadInfo(DWORD idThread, GUITHREADINFO* pgui);
