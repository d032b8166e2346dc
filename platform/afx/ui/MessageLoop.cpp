// Private message loops and the call-window-procedure hook.
#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/MessageLoop.h"
#include "platform/afx/ui/internal/Internal.h"
#include "platform/win32/Kernel.h"

using namespace zep::ui;

// On the user-interface thread a private loop lets Qt process events and then takes a matching
// message from the posted queue; a worker thread takes from its own queue instead. GetMessage and
// PeekMessage share that one taking function, and DispatchMessage hands the message to the
// window's record or the thread object. Hooks sit in one list, newest last: a sent message calls
// the newest, which reaches older ones only through CallNextHookEx.
struct ZepHook {
  HOOKPROC proc;
  DWORD thread;
};

namespace {

// Installed hooks, the newest last; touched on the user-interface thread only.
std::vector<ZepHook*> g_hooks;
// Above zero while a hook procedure runs, so messages that procedure sends do not run the hooks
// again and recurse.
thread_local int t_hookDepth = 0;

// Takes a message for the private loop: posted messages of the queue, which the normal
// dispatch leaves alone while the loop runs.
BOOL TakeForLoop(MSG* msg, HWND filter, UINT first, UINT last, bool remove, bool wait) {
  if (!msg) return FALSE;
  if (!OnUiThread()) {
    for (;;) {
      int got = TakeWorkerMessage(msg, wait, remove);
      if (got < 0) return -1;
      if (!got) return FALSE;
      // Quit ends a waiting take with FALSE, while a take that does not wait still reports it as
      // found.
      return msg->message == WM_QUIT && wait ? FALSE : TRUE;
    }
  }
  // Paired with LeavePrivateLoop below; every way out of the loop is a break, so the pair stays
  // balanced.
  EnterPrivateLoop();
  BOOL found = FALSE;
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (TakeMatching(msg, filter, first, last, remove)) {
      // A timer message that is only peeked at stays queued, so the timer is told only on removal.
      if (remove && msg->message == WM_TIMER) TimerTaken(msg->hwnd, msg->wParam);
      found = TRUE;
      break;
    }
    if (!wait) break;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  LeavePrivateLoop();
  return found;
}

}  // namespace

namespace zep::ui {

// Runs the hooks of the thread for a sent message (PostedQueue.cpp calls it before a sent
// message reaches its window).
void RunCallWndProcHooks(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool fromOtherThread) {
  if (g_hooks.empty() || !OnUiThread() || t_hookDepth > 0) return;
  ZepHook* newest = g_hooks.back();
  CWPSTRUCT cwp{lParam, wParam, msg, hwnd};
  ++t_hookDepth;
  newest->proc(HC_ACTION, fromOtherThread ? 1 : 0, reinterpret_cast<LPARAM>(&cwp));
  --t_hookDepth;
}

}  // namespace zep::ui

BOOL GetMessage(MSG* lpMsg, HWND hWnd, UINT first, UINT last) {
  BOOL r = TakeForLoop(lpMsg, hWnd, first, last, true, true);
  if (r == -1) return -1;
  if (!r) return FALSE;
  return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* lpMsg, HWND hWnd, UINT first, UINT last, UINT remove) {
  BOOL r = TakeForLoop(lpMsg, hWnd, first, last, (remove & PM_REMOVE) != 0, false);
  return r == TRUE ? TRUE : FALSE;
}

LRESULT DispatchMessage(const MSG* lpMsg) {
  if (!lpMsg) return 0;
  MSG m = *lpMsg;
  if (m.message == WM_QUIT) return 0;
  // No window means a thread message, which goes to the current thread object's own entries.
  if (!m.hwnd) {
    if (CWinThread* t = AfxGetThread()) t->DispatchThreadMessage(&m);
    return 0;
  }
  WndRecord* rec = Find(m.hwnd);
  if (!rec || rec->destroying) return 0;
  PushCurrent(m);
  PostedDispatch posted;
  LRESULT r = Dispatch(rec, m.message, m.wParam, m.lParam);
  PopCurrent();
  return r;
}

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE hMod, DWORD threadId) {
  if (idHook != WH_CALLWNDPROC || !proc || hMod) return nullptr;
  // Thread id 0 is accepted and means the caller; the hook records the caller's real id either
  // way.
  if (threadId && threadId != ::GetCurrentThreadId()) return nullptr;
  auto* h = new ZepHook{proc, ::GetCurrentThreadId()};
  g_hooks.push_back(h);
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hhk) {
  auto it = std::find(g_hooks.begin(), g_hooks.end(), hhk);
  if (it == g_hooks.end()) return FALSE;
  g_hooks.erase(it);
  delete hhk;
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
  auto it = std::find(g_hooks.begin(), g_hooks.end(), hhk);
  // The oldest hook has nothing before it, so the chain ends with 0. With A installed and then B,
  // B passes on to A, and A gets 0.
  if (it == g_hooks.end() || it == g_hooks.begin()) return 0;
  return (*std::prev(it))->proc(nCode, wParam, lParam);
}
