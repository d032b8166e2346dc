// Private message loops of the user-interface thread (GetMessage, PeekMessage, DispatchMessage)
// and the thread hook that sees every sent message before its window does.
#pragma once

#include <cstddef>

#include "platform/afx/ui/Messages.h"

inline constexpr UINT PM_NOREMOVE = 0x0, PM_REMOVE = 0x1, PM_NOYIELD = 0x2;

// Waits for the next posted message that matches the filter (a window and its children, a
// message range; 0, 0 takes every message) and removes it. FALSE for WM_QUIT, which every
// filter matches: a private loop that meets it ends and posts the quit again (PostQuitMessage
// with its wParam), so the loop outside it ends as well. Toolkit input keeps flowing to the
// windows while the loop waits. -1 on a thread without a message queue.
BOOL GetMessage(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// As GetMessage without waiting: FALSE when no message matches. PM_NOREMOVE leaves it queued.
BOOL PeekMessage(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Runs a message taken by GetMessage or PeekMessage the way the normal loop would: a window's
// message goes to its procedure (a message for a window that has gone is dropped), a thread
// message to the thread's ON_THREAD_MESSAGE entries.
LRESULT DispatchMessage(const MSG* lpMsg);
// How many window messages the user-interface thread is handling at the moment: 0 between
// messages of its loop, more while a handler runs a loop of its own (a dialog, a pump).
size_t AfxMessagesBeingHandled();
// Runs, on the user-interface thread, the messages other threads have sent to its windows and
// are waiting in SendMessage for; nothing else (no posted message, no input). A wait on that
// thread for something another thread must finish calls it while it waits, so that the other
// thread, sending to the user-interface thread meanwhile, can finish. Elsewhere it does nothing.
void AfxDeliverSentMessages();

// ---- Thread hooks ----
inline constexpr int WH_CALLWNDPROC = 4;
inline constexpr int HC_ACTION = 0;
struct CWPSTRUCT {
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
};
using HOOKPROC = LRESULT (*)(int nCode, WPARAM wParam, LPARAM lParam);
struct ZepHook;
using HHOOK = ZepHook*;
// WH_CALLWNDPROC only, for the calling (user-interface) thread: the procedure sees every
// message sent to a window of the thread (lParam: a CWPSTRUCT; wParam: nonzero when sent from
// another thread) before the window's procedure runs; posted messages pass it by. Hooks
// installed later run first. hMod and a thread id other than the caller's are not supported
// (null, and the result is null).
HHOOK SetWindowsHookEx(int idHook, HOOKPROC lpfn, HINSTANCE hMod, DWORD dwThreadId);
BOOL UnhookWindowsHookEx(HHOOK hhk);
// Passes the message on to the hook installed before hhk.
LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);
