// Threads, the application object, its loop and idle processing, and the modal-loop signals.
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/MessageBoxOwner.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/com/Module.h"
#include "platform/afx/ui/Doc.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/internal/Internal.h"
#include "platform/win32/Kernel.h"
#include "platform/win32/Registry.h"

using namespace zep::ui;

namespace {
// The program's own application object. The CWinApp constructor sets it, but not for the
// application of a loaded module.
CWinApp* g_app = nullptr;
// The thread object running on the current thread: ThreadEntry sets it for workers and
// CWinApp::Run for the application.
thread_local CWinThread* t_thread = nullptr;

// Message queues of worker threads that run the class library's thread loop.
struct ThreadQueue {
  // Guards msgs. Where both locks are held, g_queuesLock is taken first; the reverse order could
  // deadlock with PostToWorkerThread.
  std::mutex lock;
  std::condition_variable cv;
  std::deque<MSG> msgs;
};
std::mutex g_queuesLock;
// Keyed by thread id. ThreadEntry owns each queue, and the entry exists only while that thread
// runs its body.
std::map<DWORD, ThreadQueue*> g_queues;

struct Listener {
  AfxModalListener fn;
  void* ctx;
};
std::mutex g_listenLock;
std::vector<Listener> g_listeners;
std::mutex g_modalLock;
// Innermost modal window last. Message boxes are entered as null, so a null entry is a real level.
std::vector<HWND> g_modalStack;
}  // namespace

namespace zep::ui {

// Returns false when the id has no queue, as before the thread has started or after it has ended.
// g_queuesLock is held to the end, because ThreadEntry must take it before it deletes the queue;
// the queue therefore cannot vanish between the lookup and the notify.
bool PostToWorkerThread(DWORD id, const MSG& m) {
  std::lock_guard<std::mutex> g(g_queuesLock);
  auto it = g_queues.find(id);
  if (it == g_queues.end()) return false;
  {
    std::lock_guard<std::mutex> l(it->second->lock);
    it->second->msgs.push_back(m);
  }
  it->second->cv.notify_one();
  return true;
}

size_t ModalDepth() {
  std::lock_guard<std::mutex> g(g_modalLock);
  return g_modalStack.size();
}

// Returns -1 if the calling thread has no queue, 0 if the queue is empty, and 1 with a message
// copied to out. With remove false the message stays at the front, so the next call sees it again.
int TakeWorkerMessage(MSG* out, bool wait, bool remove) {
  ThreadQueue* q = nullptr;
  {
    std::lock_guard<std::mutex> g(g_queuesLock);
    auto it = g_queues.find(::GetCurrentThreadId());
    if (it != g_queues.end()) q = it->second;
  }
  if (!q) return -1;
  // The queue can be used after g_queuesLock is released, because only the thread that owns it
  // deletes it, and that is the caller.
  std::unique_lock<std::mutex> l(q->lock);
  if (wait) q->cv.wait(l, [q]() { return !q->msgs.empty(); });
  if (q->msgs.empty()) return 0;
  *out = q->msgs.front();
  if (remove) q->msgs.pop_front();
  return 1;
}

void NotifyModal(HWND hwnd, bool begin) {
  {
    std::lock_guard<std::mutex> g(g_modalLock);
    if (begin) g_modalStack.push_back(hwnd);
    else if (!g_modalStack.empty()) {
      // Searches from the innermost level outwards, so a handle entered twice loses its latest
      // entry. With {A, B, A}, ending A leaves {A, B}. next(it).base() turns the reverse iterator
      // into the forward one for the same element, which erase needs.
      auto it = std::find(g_modalStack.rbegin(), g_modalStack.rend(), hwnd);
      if (it != g_modalStack.rend()) g_modalStack.erase(std::next(it).base());
    }
  }
  std::vector<Listener> copy;
  {
    std::lock_guard<std::mutex> g(g_listenLock);
    // Listeners are called from a copy with no lock held, so one may add or remove listeners, or
    // ask for the active modal window, without deadlock. One that is removed during the round can
    // still get this call.
    copy = g_listeners;
  }
  for (const Listener& l : copy) l.fn(l.ctx, hwnd, begin ? TRUE : FALSE);
}

}  // namespace zep::ui

void AfxAddModalListener(AfxModalListener fn, void* ctx) {
  std::lock_guard<std::mutex> g(g_listenLock);
  // Duplicates are kept: a pair added twice is called twice and must be removed twice.
  g_listeners.push_back({fn, ctx});
}

void AfxRemoveModalListener(AfxModalListener fn, void* ctx) {
  std::lock_guard<std::mutex> g(g_listenLock);
  for (auto it = g_listeners.begin(); it != g_listeners.end(); ++it)
    if (it->fn == fn && it->ctx == ctx) { g_listeners.erase(it); return; }
}

HWND AfxGetActiveModal() {
  std::lock_guard<std::mutex> g(g_modalLock);
  // Null can mean no modal level at all, or a message box as the innermost one. ModalDepth tells
  // them apart.
  return g_modalStack.empty() ? nullptr : g_modalStack.back();
}

// ---------------------------------------------------------------- CWinThread

IMPLEMENT_DYNCREATE(CWinThread, CCmdTarget)

CWinThread::CWinThread() = default;
CWinThread::CWinThread(UINT (*fn)(LPVOID), LPVOID p) : m_pfnThreadProc(fn), m_pThreadParams(p) {}
CWinThread::~CWinThread() {
  // Closing the handle does not stop the thread; it only gives up this object's hold on it.
  if (m_hThread) ::CloseHandle(m_hThread);
  if (t_thread == this) t_thread = nullptr;
}

// Body of every thread made by CWinThread::CreateThread. It registers a message queue, runs the
// thread procedure or the InitInstance/Run pair, then takes everything down in reverse. Run ends
// by calling ExitInstance itself, so it is called here only when InitInstance refuses.
static DWORD ThreadEntry(LPVOID p) {
  auto* t = static_cast<CWinThread*>(p);
  t_thread = t;
  auto* q = new ThreadQueue;
  {
    std::lock_guard<std::mutex> g(g_queuesLock);
    // Registered before any thread code runs, so that the loop finds its queue and other threads
    // can post to it.
    g_queues[::GetCurrentThreadId()] = q;
  }
  DWORD code = 0;
  if (t->m_pfnThreadProc) {
    code = t->m_pfnThreadProc(t->m_pThreadParams);
  } else if (t->InitInstance()) {
    code = static_cast<DWORD>(t->Run());
  } else {
    code = static_cast<DWORD>(t->ExitInstance());
  }
  {
    std::lock_guard<std::mutex> g(g_queuesLock);
    // Must come before the delete: once the entry is gone, no poster can reach the queue.
    g_queues.erase(::GetCurrentThreadId());
  }
  delete q;
  t_thread = nullptr;
  // The object may be gone after this line, so the exit code is kept in a local and t is not
  // touched again.
  if (t->m_bAutoDelete) t->Delete();
  return code;
}

BOOL CWinThread::CreateThread(DWORD flags, UINT stack, void*) {
  DWORD id = 0;
  // Passes this as a CWinThread pointer, the same type ThreadEntry casts back to, which keeps
  // derived classes correct. The handle and id are stored after the call, so both AfxBeginThread
  // forms create the thread suspended and resume it once the members are set.
  m_hThread = ::CreateThread(nullptr, stack, &ThreadEntry, this, flags, &id);
  m_nThreadID = id;
  return m_hThread ? TRUE : FALSE;
}
DWORD CWinThread::ResumeThread() { return ::ResumeThread(m_hThread); }
BOOL CWinThread::SetThreadPriority(int p) { return ::SetThreadPriority(m_hThread, p); }
int CWinThread::GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
BOOL CWinThread::PostThreadMessage(UINT m, WPARAM w, LPARAM l) { return ::PostThreadMessage(m_nThreadID, m, w, l); }
// An active window, when set, takes precedence over the main window.
CWnd* CWinThread::GetMainWnd() { return m_pActiveWnd ? m_pActiveWnd : m_pMainWnd; }
// A thread class must override this and return TRUE to get a message loop; otherwise ThreadEntry
// goes straight to ExitInstance.
BOOL CWinThread::InitInstance() { return FALSE; }
int CWinThread::ExitInstance() { return 0; }
BOOL CWinThread::IsIdleMessage(MSG* m) { return m->message != WM_TIMER && m->message != WM_PAINT; }
// Does nothing unless m_bAutoDelete is set; when it is, no member may be used after the call.
void CWinThread::Delete() {
  if (m_bAutoDelete) delete this;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  // A message without a window was posted to the thread itself, so there is no window chain to
  // ask.
  if (!pMsg->hwnd) return FALSE;
  CWnd* main = GetMainWnd();
  HWND stop = main ? main->GetSafeHwnd() : nullptr;
  return CWnd::WalkPreTranslateTree(stop, pMsg);
}

BOOL CWinThread::OnIdle(LONG) { return FALSE; }

BOOL CWinThread::DispatchThreadMessage(MSG* pMsg) {
  AFX_MSGCALL call{pMsg->message, pMsg->wParam, pMsg->lParam, 0, nullptr, 0};
  return DispatchToMaps(pMsg->message, 0, call);
}

// Handles one round of work and returns FALSE when the loop should end. On the UI thread Qt
// delivers the events and the result is TRUE; a worker blocks until its queue has a message.
BOOL CWinThread::PumpMessage() {
  if (OnUiThread()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return TRUE;
  }
  ThreadQueue* q = nullptr;
  {
    std::lock_guard<std::mutex> g(g_queuesLock);
    auto it = g_queues.find(::GetCurrentThreadId());
    if (it != g_queues.end()) q = it->second;
  }
  if (!q) return FALSE;
  MSG m;
  {
    std::unique_lock<std::mutex> l(q->lock);
    q->cv.wait(l, [q]() { return !q->msgs.empty(); });
    // The message is copied out and the lock released before dispatch, so a handler can post to
    // its own thread without deadlocking.
    m = q->msgs.front();
    q->msgs.pop_front();
  }
  // The quit message ends the loop and is not dispatched.
  if (m.message == WM_QUIT) return FALSE;
  if (!PreTranslateMessage(&m)) DispatchThreadMessage(&m);
  return TRUE;
}

int CWinThread::Run() {
  if (OnUiThread() && this == g_app) return g_app->Run();
  while (PumpMessage()) {
  }
  // Reached after WM_QUIT, or at once if the thread has no queue. The result becomes the thread's
  // exit code.
  return ExitInstance();
}

CWinThread* AfxBeginThread(AFX_THREADPROC fn, LPVOID p, int prio, UINT stack, DWORD flags, void*) {
  auto* t = new CWinThread(fn, p);
  // Always created suspended, so that the priority applies from the first instruction. The thread
  // is resumed below unless the caller asked for it to stay suspended.
  if (!t->CreateThread(flags | CREATE_SUSPENDED, stack)) {
    delete t;
    return nullptr;
  }
  t->SetThreadPriority(prio);
  if (!(flags & CREATE_SUSPENDED)) t->ResumeThread();
  // With m_bAutoDelete set, the thread deletes the object when it ends, so the pointer is good
  // only until then.
  return t;
}

CWinThread* AfxBeginThread(CRuntimeClass* cls, int prio, UINT stack, DWORD flags, void*) {
  CObject* o = cls ? cls->CreateObject() : nullptr;
  // Null if the class could not be created or is not a thread class. In the second case the object
  // exists and has to be deleted.
  auto* t = dynamic_cast<CWinThread*>(o);
  if (!t) {
    delete o;
    return nullptr;
  }
  if (!t->CreateThread(flags | CREATE_SUSPENDED, stack)) {
    delete t;
    return nullptr;
  }
  t->SetThreadPriority(prio);
  if (!(flags & CREATE_SUSPENDED)) t->ResumeThread();
  return t;
}

// Only posts a quit message: the call returns, and the code after it still runs.
void AfxEndThread(UINT code, BOOL) { PostQuitMessage(static_cast<int>(code)); }

// ---------------------------------------------------------------- CWinApp

struct CWinApp::Impl {
  // Owned: the destructor deletes them.
  std::vector<CDocTemplate*> templates;
  // m_pszAppName and m_pszRegistryKey point into these two strings, so after any change to a
  // string its pointer must be set again.
  std::string appName;
  std::string registryKey;
  int waitCount = 0;
};

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR name) : m_pImpl(new Impl) {
  // The application object belongs to the module it lives in; a loaded module's application
  // is that module's alone, and without a name it is named by the module's file.
  // An application on the stack or the heap lies in no module: it is the program's.
  const HINSTANCE module = AfxModuleOfAddress(this);
  AFX_MODULE_STATE* state = module ? AfxModuleStateOf(module) : AfxGetAppModuleState();
  state->m_pCurrentWinApp = this;
  m_hInstance = state->m_hCurrentInstanceHandle;
  if (name) {
    m_pImpl->appName = name;
  } else if (state->m_bDLL) {
    std::string file = zep::com::ModuleFileOf(this);
    // "/usr/lib/libreverb.so" becomes "libreverb". Without a slash npos + 1 wraps to 0 and the
    // whole name is kept; the size test leaves a name that is just ".so" alone.
    file = file.substr(file.find_last_of('/') + 1);
    if (file.size() > 3 && file.compare(file.size() - 3, 3, ".so") == 0) file.resize(file.size() - 3);
    m_pImpl->appName = file;
  }
  m_pszAppName = m_pImpl->appName.empty() ? nullptr : m_pImpl->appName.c_str();
  m_bAutoDelete = FALSE;
  // A loaded module's application is reachable through its module state only; it must not replace
  // the program's.
  if (!state->m_bDLL) g_app = this;
}

CWinApp::~CWinApp() {
  for (CDocTemplate* t : m_pImpl->templates) delete t;
  delete m_pImpl;
  if (g_app == this) g_app = nullptr;
  AFX_MODULE_STATE* state = AfxModuleStateOf(m_hInstance);
  // Cleared only if it still points here, since a later application object may have taken the
  // place.
  if (state->m_pCurrentWinApp == this) state->m_pCurrentWinApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return 0; }

int CWinApp::Run() {
  EnsureApp();
  // From here on AfxGetThread finds the application through the thread variable, as it does for
  // workers.
  t_thread = this;
  StartIdle();
  SetApplicationLoopRunning(true);
  int r = QApplication::exec();
  SetApplicationLoopRunning(false);
  int e = ExitInstance();
  // A nonzero code from the event loop wins; otherwise the result of ExitInstance is used. Loop 0
  // and ExitInstance 5 give 5.
  return r ? r : e;
}

BOOL CWinApp::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    // The update pass: frames and their bars ask their command targets for item states.
    std::vector<HWND> tops;
    // The handles are gathered first, because the update messages can create or destroy windows,
    // which must not happen in the middle of the enumeration.
    ForEachTopLevel([&](HWND h) { tops.push_back(h); return true; });
    for (HWND h : tops) {
      CWnd* w = CWnd::FromHandle(h);
      if (!w || !w->IsWindowVisible()) continue;
      ::SendMessage(h, WM_IDLEUPDATECMDUI, TRUE, 0);
      // The handler of the message just sent may have destroyed the window, so it is tested again
      // before its children are visited.
      if (::IsWindow(h)) w->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    }
    return TRUE;
  }
  return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
  // Every window on the way from the target to its top-level window first.
  return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

BOOL CWinApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* info) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, info)) return TRUE;
  return FALSE;
}

void CWinApp::SetRegistryKey(LPCTSTR key) {
  // Each application keeps its own key: a plug-in module's must not move the program's.
  m_pImpl->registryKey = key ? key : "";
  // Taken again after each assignment, because the string may have moved its buffer.
  m_pszRegistryKey = m_pImpl->registryKey.c_str();
  // The profile name falls back to the application name, but one that was set earlier is kept.
  if (!m_pszProfileName) m_pszProfileName = m_pszAppName;
}

// Builds the path below HKEY_CURRENT_USER: registry key "K", profile "Piano" and section "Recent"
// give Software\K\Piano\Recent. A null or empty section stops at the profile. With create false a
// missing key is not made, so reading leaves no trace. Returns null on failure; otherwise the
// caller must close the key.
static HKEY OpenSection(CWinApp* app, LPCTSTR section, bool create) {
  std::string path = "Software\\";
  path += app->m_pszRegistryKey ? app->m_pszRegistryKey : "Zep";
  path += "\\";
  path += app->m_pszProfileName ? app->m_pszProfileName : (app->m_pszAppName ? app->m_pszAppName : "App");
  if (section && *section) {
    path += "\\";
    path += section;
  }
  HKEY k = nullptr;
  LSTATUS s = create ? RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr)
                     : RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &k);
  return s == ERROR_SUCCESS ? k : nullptr;
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int def) {
  HKEY k = OpenSection(this, section, false);
  if (!k) return static_cast<UINT>(def);
  DWORD v = 0, type = 0, size = sizeof v;
  LSTATUS s = RegQueryValueEx(k, entry, nullptr, &type, reinterpret_cast<LPBYTE>(&v), &size);
  RegCloseKey(k);
  // The default also stands in for a value of another type. A negative default comes back as a
  // large unsigned number, -1 as 4294967295, and converts back when stored in an int.
  return s == ERROR_SUCCESS && type == REG_DWORD ? v : static_cast<UINT>(def);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
  HKEY k = OpenSection(this, section, true);
  if (!k) return FALSE;
  DWORD v = static_cast<DWORD>(value);
  LSTATUS s = RegSetValueEx(k, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  RegCloseKey(k);
  return s == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def) {
  HKEY k = OpenSection(this, section, false);
  if (!k) return CString(def);
  DWORD type = 0, size = 0;
  // The first query asks only for the type and size; the second fetches the data.
  LSTATUS s = RegQueryValueEx(k, entry, nullptr, &type, nullptr, &size);
  CString out(def);
  if (s == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
    // Registry strings can be stored without a terminator. The extra zero byte guarantees one, and
    // c_str stops at the first.
    std::string buf(size + 1, '\0');
    DWORD sz = size;
    if (RegQueryValueEx(k, entry, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &sz) == ERROR_SUCCESS)
      out = buf.c_str();
  }
  RegCloseKey(k);
  return out;
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) {
  if (!entry) {
    // No entry: the whole section goes.
    std::string path = "Software\\";
    // This path is spelled out as in OpenSection and has to change together with it, or the
    // deletion would aim at another key.
    path += m_pszRegistryKey ? m_pszRegistryKey : "Zep";
    path += "\\";
    path += m_pszProfileName ? m_pszProfileName : (m_pszAppName ? m_pszAppName : "App");
    path += "\\";
    path += section ? section : "";
    return RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS;
  }
  HKEY k = OpenSection(this, section, true);
  if (!k) return FALSE;
  // The stored size includes the terminator: "abc" is written as 4 bytes. A null value deletes the
  // entry instead, and deleting one that does not exist returns FALSE.
  LSTATUS s = value ? RegSetValueEx(k, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                    static_cast<DWORD>(strlen(value) + 1))
                    : RegDeleteValueA(k, entry);
  RegCloseKey(k);
  return s == ERROR_SUCCESS;
}

BOOL CWinApp::GetProfileBinary(LPCTSTR section, LPCTSTR entry, LPBYTE* data, UINT* bytes) {
  // The outputs are cleared first, so every early return leaves the caller with null and 0.
  if (data) *data = nullptr;
  if (bytes) *bytes = 0;
  HKEY k = OpenSection(this, section, false);
  if (!k) return FALSE;
  DWORD type = 0, size = 0;
  LSTATUS s = RegQueryValueEx(k, entry, nullptr, &type, nullptr, &size);
  BOOL ok = FALSE;
  // A value of zero bytes still gets a one-byte array, so success always comes with a pointer that
  // can be passed to delete[].
  if (s == ERROR_SUCCESS && type == REG_BINARY && data && bytes) {
    // The caller frees the copy with delete[], as the class library's callers do.
    *data = new BYTE[size ? size : 1];
    DWORD sz = size;
    if (RegQueryValueEx(k, entry, nullptr, &type, *data, &sz) == ERROR_SUCCESS) {
      *bytes = sz;
      ok = TRUE;
    } else {
      delete[] *data;
      *data = nullptr;
    }
  }
  RegCloseKey(k);
  return ok;
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR section, LPCTSTR entry, LPBYTE data, UINT bytes) {
  HKEY k = OpenSection(this, section, true);
  if (!k) return FALSE;
  LSTATUS s = RegSetValueEx(k, entry, 0, REG_BINARY, data, bytes);
  RegCloseKey(k);
  return s == ERROR_SUCCESS;
}

// Takes ownership: the template must come from new and must not be deleted by the caller.
void CWinApp::AddDocTemplate(CDocTemplate* t) { m_pImpl->templates.push_back(t); }
int CWinApp::GetDocTemplateCount() const { return static_cast<int>(m_pImpl->templates.size()); }
CDocTemplate* CWinApp::GetDocTemplateAt(int i) const {
  return i >= 0 && i < GetDocTemplateCount() ? m_pImpl->templates[static_cast<size_t>(i)] : nullptr;
}
CDocument* CWinApp::OpenDocumentFile(LPCTSTR name) {
  // Only the first template is asked, whatever the file's name is.
  return m_pImpl->templates.empty() ? nullptr : m_pImpl->templates.front()->OpenDocumentFile(name);
}
void CWinApp::OnFileNew() {
  // A null name asks the template for a new, empty document.
  if (!m_pImpl->templates.empty()) m_pImpl->templates.front()->OpenDocumentFile(nullptr);
}
void CWinApp::OnFileOpen() {}
void CWinApp::OnAppExit() {
  // Closing goes through the main window, so its WM_CLOSE handling runs as if the user had closed
  // it.
  if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
  else PostQuitMessage(0);
}
void CWinApp::CloseAllDocuments(BOOL bEndSession) {
  for (CDocTemplate* t : m_pImpl->templates) t->CloseAllDocuments(bEndSession);
}
BOOL CWinApp::SaveAllModified() {
  for (CDocTemplate* t : m_pImpl->templates)
    if (!t->SaveAllModified()) return FALSE;
  return TRUE;
}

HCURSOR CWinApp::LoadStandardCursor(LPCTSTR name) const { return ::LoadCursor(nullptr, name); }
HCURSOR CWinApp::LoadCursor(UINT id) const { return ::LoadCursor(nullptr, MAKEINTRESOURCE(id)); }
HICON CWinApp::LoadIcon(UINT) const { return ::LoadIcon(nullptr, IDI_APPLICATION); }
HICON CWinApp::LoadStandardIcon(LPCTSTR name) const { return ::LoadIcon(nullptr, name); }
void CWinApp::BeginWaitCursor() { DoWaitCursor(1); }
void CWinApp::EndWaitCursor() { DoWaitCursor(-1); }
// Nested waits are counted, and only the outermost pair touches Qt's cursor stack. Two begins and
// two ends set the cursor once and restore it at the second end. An end without a begin is
// ignored, so the count stays at or above 0.
void CWinApp::DoWaitCursor(int code) {
  EnsureApp();
  if (code > 0) {
    if (m_pImpl->waitCount++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (code < 0) {
    if (m_pImpl->waitCount > 0 && --m_pImpl->waitCount == 0) QApplication::restoreOverrideCursor();
  }
}
int CWinApp::DoMessageBox(LPCTSTR prompt, UINT type, UINT) {
  // The box is owned by the program's window the user works in (the last active one, an
  // editor's frame or a dialog), centred on it and gives the activation back to it; by the main
  // window while none of the program's windows is active.
  HWND owner = ::GetActiveWindow();
  if (!owner || !::IsWindowVisible(owner)) {
    CWnd* main = GetMainWnd();
    owner = main ? main->GetSafeHwnd() : nullptr;
  }
  // A null application name is passed on as it is; MessageBox then asks AfxGetAppName for the
  // caption.
  return ::MessageBox(owner, prompt, m_pszAppName, type);
}

// While a module state is switched in, that module's application is returned if it has one;
// otherwise the program's.
CWinApp* AfxGetApp() {
  if (AFX_MODULE_STATE* state = AfxGetSwitchedModuleState())
    if (state->m_pCurrentWinApp) return state->m_pCurrentWinApp;
  return g_app;
}
CWinThread* AfxGetThread() {
  if (t_thread) return t_thread;
  // Covers the time before CWinApp::Run sets the thread variable, such as during InitInstance. A
  // foreign thread gets null.
  return OnUiThread() ? g_app : nullptr;
}
CWnd* AfxGetMainWnd() {
  CWinThread* t = AfxGetThread();
  return t ? t->GetMainWnd() : nullptr;
}
HINSTANCE AfxGetInstanceHandle() {
  // Unlike AfxGetApp, this uses the switched state even when the module has no application object.
  if (AFX_MODULE_STATE* state = AfxGetSwitchedModuleState()) return state->m_hCurrentInstanceHandle;
  return g_app ? g_app->m_hInstance : nullptr;
}
LPCTSTR AfxGetAppName() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pszAppName ? app->m_pszAppName : "";
}

BOOL AfxWinInit(int argc, char** argv) {
  if (!QCoreApplication::instance()) {
    // QApplication keeps a reference to the count for its whole life, so it must outlive this
    // call.
    static int s_argc = argc;
    new QApplication(s_argc, argv);
    // Closing the last window must not end the loop by itself; the program quits by message.
    QApplication::setQuitOnLastWindowClosed(false);
  }
  AfxConnectAppEvents();
  EnsureApp();
  if (g_app) {
    // Static because m_lpCmdLine points into it. The arguments "piano a.mid -x" give "a.mid -x",
    // without the program name.
    static std::string cmd;
    for (int i = 1; i < argc; ++i) {
      if (i > 1) cmd += ' ';
      cmd += argv[i];
    }
    g_app->m_lpCmdLine = cmd.data();
    if (!g_app->m_pszExeName && argc > 0) {
      static std::string exe = argv[0];
      size_t slash = exe.find_last_of('/');
      if (slash != std::string::npos) exe = exe.substr(slash + 1);
      g_app->m_pszExeName = exe.c_str();
    }
  }
  return TRUE;
}

int AfxWinMain(int argc, char** argv) {
  AfxWinInit(argc, argv);
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  // A refusal skips the loop: a main window that already exists is destroyed, and ExitInstance
  // supplies the exit code.
  if (!app->InitInstance()) {
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}

// Works off what is waiting without blocking: first Qt's posted events, then its other events,
// then the posted window messages. The last loop runs until none is left, including messages that
// the handlers add.
void AfxPumpPending() {
  EnsureApp();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  MSG m;
  while (TakePosted(&m)) DispatchPosted(m);
}

namespace {
int (*g_boxHook)(LPCTSTR, LPCTSTR, UINT) = nullptr;
HWND g_boxOwner = nullptr;
}  // namespace

// Remembers the owner in force and puts it back at the end, so a box opened from within another
// restores the outer one's owner. Scopes must end in the reverse order of their start.
AfxDialogOwnerScope::AfxDialogOwnerScope(HWND owner) : m_outer(g_boxOwner) { g_boxOwner = owner; }
AfxDialogOwnerScope::~AfxDialogOwnerScope() { g_boxOwner = m_outer; }

HWND AfxGetMessageBoxOwner() { return g_boxOwner; }

void AfxSetMessageBoxHook(int (*hook)(LPCTSTR text, LPCTSTR caption, UINT type)) { g_boxHook = hook; }

int MessageBox(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type) {
  EnsureApp();
  // hWnd may be a control inside a window, but the box belongs to the top-level one. If that has
  // no widget, the box has no parent and the recorded owner is null.
  const HWND root = ::GetAncestor(hWnd, GA_ROOT);
  QWidget* parent = ParentWidget(root) ? ParentWidget(root)->window() : nullptr;
  AfxDialogOwnerScope owner(parent ? root : nullptr);
  // A hook answers in place of the box, but still between the two modal signals, so listeners see
  // the same sequence as with a real box.
  if (g_boxHook) {
    NotifyModal(nullptr, true);
    int r = g_boxHook(text, caption, type);
    NotifyModal(nullptr, false);
    return r;
  }
  QMessageBox box(parent);
  box.setText(FromAnsi(text));
  box.setWindowTitle(FromAnsi(caption ? caption : AfxGetAppName()));
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  // Pairs each Qt button with the id that the caller gets back for it.
  struct B { QMessageBox::StandardButton b; int id; };
  std::vector<B> buttons;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE: buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}}; break;
    case MB_YESNOCANCEL: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
  }
  QMessageBox::StandardButtons all;
  for (const B& b : buttons) all |= b.b;
  box.setStandardButtons(all);
  // The third-button flag is tested first. A default beyond the last button, such as the third of
  // an OK/Cancel pair, is ignored.
  size_t def = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
  if (def < buttons.size()) box.setDefaultButton(buttons[def].b);
  NotifyModal(nullptr, true);
  KickQueue();
  int r = box.exec();
  NotifyModal(nullptr, false);
  for (const B& b : buttons)
    if (r == b.b) return b.id;
  // Reached if the result matches none of the buttons. A box with OK alone then still gives IDOK.
  return buttons.size() > 1 && (type & MB_TYPEMASK) != MB_YESNO ? IDCANCEL : buttons.front().id;
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT help) {
  CWinApp* app = AfxGetApp();
  // Goes through the application object when there is one, so a derived class can replace
  // DoMessageBox.
  return app ? app->DoMessageBox(text, type, help) : ::MessageBox(nullptr, text, nullptr, type);
}

int AfxMessageBox(UINT id, UINT type, UINT help) {
  CString s;
  s.LoadString(id);
  // A help id of -1 means none was given, so the string's own id serves as the help id.
  return AfxMessageBox(s, type, help == static_cast<UINT>(-1) ? id : help);
}
