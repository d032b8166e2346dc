// Message dispatch, the posted-message queue and the message being handled.
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QStyleHints>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <vector>
#include <mutex>
#include <unordered_map>

#include "platform/afx/ui/MessageLoop.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/internal/Internal.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Kernel.h"

namespace zep::ui {

// ---------------------------------------------------------------- dispatch

namespace {
thread_local std::vector<MSG> t_current;  // messages being handled, innermost last
std::mutex g_payloadLock;
std::map<UINT, void (*)(WPARAM, LPARAM)> g_payloadFree;
}  // namespace

DWORD NowMs() { return ::GetTickCount(); }

namespace {
thread_local bool t_postedNext = false;
// Messages that arrive through the queue or as input, which the call-window-procedure hooks
// do not see.
bool QueuedKind(UINT msg) {
  return (msg >= 0x100 && msg <= 0x109) || (msg >= 0x200 && msg <= 0x20E) || msg == WM_TIMER || msg == WM_PAINT;
}
}  // namespace

PostedDispatch::PostedDispatch() { t_postedNext = true; }
PostedDispatch::~PostedDispatch() { t_postedNext = false; }

LRESULT Dispatch(WndRecord* rec, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!rec) return 0;
  bool posted = t_postedNext;
  t_postedNext = false;
  if (!posted && !QueuedKind(msg)) {
    HWND h = rec->hwnd;
    RunCallWndProcHooks(h, msg, wParam, lParam, false);
    rec = Find(h);
    if (!rec) return 0;
  }
  // A window without its own object (a template's control) runs its default procedure.
  if (!rec->wnd) return DefaultProc(rec, msg, wParam, lParam);
  return AfxCallWndProc(rec->wnd, rec->hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------- posted messages

namespace {
struct Posted {
  MSG msg;
};

class Dispatcher : public QObject {
 public:
  bool event(QEvent* e) override;
};

std::mutex g_queueLock;
std::deque<MSG> g_queue;
bool g_wakeQueued = false;
Dispatcher* g_dispatcher = nullptr;
constexpr QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 0x5A);
constexpr QEvent::Type kSendEvent = static_cast<QEvent::Type>(QEvent::User + 0x5B);
std::atomic<int> g_quitCode{0};
bool g_applicationLoop = false;

// Messages other threads send to the user-interface thread's windows: each sender files its
// call, wakes the thread through an event counter the thread watches, and waits for the call to
// be done. Only the two threads' own memory and a file descriptor pass between them (the
// toolkit's cross-thread events would carry the call in memory the thread checker cannot follow).
struct SentCall {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
};
std::mutex g_sentLock;
std::condition_variable g_sentDone;
std::deque<SentCall*> g_sent;
std::atomic<int> g_sentWake{-1};

void RunSentCalls();

void WatchSentCalls() {
  const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) return;
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, g_dispatcher);
  QObject::connect(notifier, &QSocketNotifier::activated, [fd] {
    uint64_t count = 0;
    if (read(fd, &count, sizeof count) < 0) count = 0;
    RunSentCalls();
  });
  g_sentWake = fd;
}

}  // namespace

QObject* TheDispatcher() {
  if (!g_dispatcher) {
    EnsureApp();
    g_dispatcher = new Dispatcher;
    g_dispatcher->moveToThread(QCoreApplication::instance()->thread());
    if (OnUiThread()) WatchSentCalls();
  }
  return g_dispatcher;
}

namespace {

void RunSentCalls() {
  for (;;) {
    SentCall* call = nullptr;
    {
      std::lock_guard<std::mutex> lock(g_sentLock);
      if (g_sent.empty()) return;
      call = g_sent.front();
      g_sent.pop_front();
    }
    LRESULT result = 0;
    if (WndRecord* rec = Find(call->hwnd)) {
      MSG m{call->hwnd, call->msg, call->wParam, call->lParam, NowMs(), {}};
      PushCurrent(m);
      result = Dispatch(rec, call->msg, call->wParam, call->lParam);
      PopCurrent();
    }
    {
      std::lock_guard<std::mutex> lock(g_sentLock);
      call->result = result;
      call->done = true;
    }
    g_sentDone.notify_all();
  }
}

// From a thread other than the user-interface thread, once that thread watches for sent calls.
bool SendThroughQueue(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* out) {
  const int wake = g_sentWake.load();
  if (wake < 0) return false;
  SentCall call{hWnd, msg, wParam, lParam};
  std::unique_lock<std::mutex> lock(g_sentLock);
  g_sent.push_back(&call);
  const uint64_t one = 1;
  if (write(wake, &one, sizeof one) < 0) {
    // The counter is full only with that many wakes unread: the thread is on its way.
  }
  g_sentDone.wait(lock, [&] { return call.done; });
  *out = call.result;
  return true;
}

}  // namespace

namespace {

void FreePayload(const MSG& m) {
  void (*fn)(WPARAM, LPARAM) = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_payloadLock);
    auto it = g_payloadFree.find(m.message);
    if (it != g_payloadFree.end()) fn = it->second;
  }
  if (fn) fn(m.wParam, m.lParam);
}
}  // namespace

void KickQueue() {
  std::lock_guard<std::mutex> lock(g_queueLock);
  if (!g_queue.empty() && !g_wakeQueued && g_dispatcher) {
    g_wakeQueued = true;
    QCoreApplication::postEvent(g_dispatcher, new QEvent(kWakeEvent));
  }
}

bool PostToQueue(const MSG& m) {
  QObject* d = TheDispatcher();
  std::lock_guard<std::mutex> lock(g_queueLock);
  g_queue.push_back(m);
  if (!g_wakeQueued) {
    g_wakeQueued = true;
    QCoreApplication::postEvent(d, new QEvent(kWakeEvent));
  }
  return true;
}

// Takes the next posted message; false when there is none.
bool TakePosted(MSG* out) {
  std::lock_guard<std::mutex> lock(g_queueLock);
  if (g_queue.empty()) return false;
  *out = g_queue.front();
  g_queue.pop_front();
  return true;
}

// Runs one posted message the way the class library's pump does.
void DispatchPosted(MSG& m) {
  if (m.message == WM_QUIT) {
    g_quitCode = static_cast<int>(m.wParam);
    if (g_applicationLoop) QCoreApplication::exit(static_cast<int>(m.wParam));
    return;
  }
  if (m.hwnd) {
    WndRecord* rec = Find(m.hwnd);
    if (!rec || rec->destroying) { FreePayload(m); return; }
    if (m.message == WM_TIMER && !TimerStillPending(m.hwnd, m.wParam)) return;
  }
  CWinThread* thread = AfxGetThread();
  if (thread && thread->PreTranslateMessage(&m)) return;
  if (!m.hwnd) {
    if (thread) thread->DispatchThreadMessage(&m);
    return;
  }
  if (WndRecord* rec = Find(m.hwnd)) {
    t_current.push_back(m);
    PostedDispatch posted;
    Dispatch(rec, m.message, m.wParam, m.lParam);
    t_current.pop_back();
  } else {
    FreePayload(m);
  }
}

bool Dispatcher::event(QEvent* e) {
  if (e->type() == kWakeEvent) {
    {
      std::lock_guard<std::mutex> lock(g_queueLock);
      g_wakeQueued = false;
    }
    if (PrivateLoopOwnsQueue()) return true;
    MSG m;
    int n = 0;
    while (TakePosted(&m)) {
      DispatchPosted(m);
      // Let input and paint events in now and then.
      if (++n == 4096) { KickQueue(); break; }
    }
    KickIdle();
    return true;
  }
  return QObject::event(e);
}

namespace {
// Modal depth at which each running private loop started, innermost last (UI thread only).
std::vector<size_t> g_privateLoops;

bool Matches(const MSG& m, HWND filter, UINT first, UINT last) {
  if (m.message == WM_QUIT) return true;
  if (filter && m.hwnd != filter && !::IsChild(filter, m.hwnd)) return false;
  if ((first || last) && (m.message < first || m.message > last)) return false;
  return true;
}
}  // namespace

void SetApplicationLoopRunning(bool running) { g_applicationLoop = running; }

void EnterPrivateLoop() { g_privateLoops.push_back(ModalDepth()); }

void LeavePrivateLoop() {
  if (!g_privateLoops.empty()) g_privateLoops.pop_back();
  // What the loop left behind goes to the normal dispatch again.
  KickQueue();
}

bool PrivateLoopOwnsQueue() { return !g_privateLoops.empty() && g_privateLoops.back() == ModalDepth(); }

bool TakeMatching(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  std::lock_guard<std::mutex> lock(g_queueLock);
  for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
    if (!Matches(*it, filter, first, last)) continue;
    *out = *it;
    if (remove) g_queue.erase(it);
    return true;
  }
  return false;
}

size_t PendingPosted() {
  std::lock_guard<std::mutex> lock(g_queueLock);
  return g_queue.size();
}

void DropPostedFor(HWND hwnd) {
  std::vector<MSG> dropped;
  {
    std::lock_guard<std::mutex> lock(g_queueLock);
    for (auto it = g_queue.begin(); it != g_queue.end();) {
      if (it->hwnd == hwnd) { dropped.push_back(*it); it = g_queue.erase(it); }
      else ++it;
    }
  }
  for (const MSG& m : dropped) FreePayload(m);
}

void SetPayloadFree(UINT message, void (*fn)(WPARAM, LPARAM)) {
  std::lock_guard<std::mutex> lock(g_payloadLock);
  if (fn) g_payloadFree[message] = fn;
  else g_payloadFree.erase(message);
}

const MSG* CurrentMessage() { return t_current.empty() ? nullptr : &t_current.back(); }
void PushCurrent(const MSG& m) { t_current.push_back(m); }
void PopCurrent() { t_current.pop_back(); }

}  // namespace zep::ui

// ================================================================ public functions

using namespace zep::ui;

size_t AfxMessagesBeingHandled() { return t_current.size(); }

// A message sent from another thread is a call queued to the dispatcher (SendMessage below).
void AfxDeliverSentMessages() {
  if (!g_dispatcher || !OnUiThread()) return;
  RunSentCalls();
  QCoreApplication::sendPostedEvents(g_dispatcher, QEvent::MetaCall);
}

void AfxSetPostedPayloadFree(UINT message, void (*freePayload)(WPARAM, LPARAM)) {
  SetPayloadFree(message, freePayload);
}

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Find(hWnd)) return 0;
  if (OnUiThread()) {
    WndRecord* rec = Find(hWnd);
    MSG m{hWnd, msg, wParam, lParam, NowMs(), {}};
    PushCurrent(m);
    LRESULT r = Dispatch(rec, msg, wParam, lParam);
    PopCurrent();
    return r;
  }
  // From another thread: the call runs on the user-interface thread while this one waits.
  LRESULT result = 0;
  if (SendThroughQueue(hWnd, msg, wParam, lParam, &result)) return result;
  QMetaObject::invokeMethod(
      TheDispatcher(),
      [&]() {
        if (WndRecord* rec = Find(hWnd)) {
          MSG m{hWnd, msg, wParam, lParam, NowMs(), {}};
          PushCurrent(m);
          result = Dispatch(rec, msg, wParam, lParam);
          PopCurrent();
        }
      },
      Qt::BlockingQueuedConnection);
  return result;
}

BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd && !Find(hWnd)) return FALSE;
  return PostToQueue(MSG{hWnd, msg, wParam, lParam, NowMs(), {}}) ? TRUE : FALSE;
}

BOOL PostThreadMessage(DWORD idThread, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (idThread == UiThreadId() || idThread == 0) return PostToQueue(MSG{nullptr, msg, wParam, lParam, NowMs(), {}});
  return PostToWorkerThread(idThread, MSG{nullptr, msg, wParam, lParam, NowMs(), {}});
}

void PostQuitMessage(int nExitCode) {
  if (!OnUiThread()) { PostToWorkerThread(::GetCurrentThreadId(), MSG{nullptr, WM_QUIT, static_cast<WPARAM>(nExitCode), 0, 0, {}}); return; }
  PostToQueue(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(nExitCode), 0, NowMs(), {}});
}

UINT RegisterWindowMessage(LPCSTR lpString) {
  static std::mutex lock;
  static std::map<std::string, UINT> names;
  std::lock_guard<std::mutex> g(lock);
  std::string key = lpString ? lpString : "";
  for (char& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  auto it = names.find(key);
  if (it != names.end()) return it->second;
  UINT id = 0xC000 + static_cast<UINT>(names.size());
  names[key] = id;
  return id;
}

DWORD GetMessageTime() {
  const MSG* m = CurrentMessage();
  return m ? m->time : NowMs();
}
