// Threads of the class library (CWinThread), the application object (CWinApp) with its message
// loop and idle processing, and the signals that follow every modal loop.
#pragma once

#include "platform/afx/ui/Wnd.h"
#include "platform/win32/Kernel.h"

class CDocTemplate;
class CDocument;

class CWinThread : public CCmdTarget {
  DECLARE_DYNCREATE(CWinThread)
 public:
  CWinThread();
  explicit CWinThread(UINT (*pfnThreadProc)(LPVOID), LPVOID pParam);
  ~CWinThread() override;

  CWnd* m_pMainWnd = nullptr;
  CWnd* m_pActiveWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  operator HANDLE() const { return m_hThread; }

  // Starts the thread (CREATE_SUSPENDED holds it until ResumeThread).
  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, void* lpSecurityAttrs = nullptr);
  DWORD ResumeThread();
  BOOL SetThreadPriority(int nPriority);
  int GetThreadPriority();
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

  virtual CWnd* GetMainWnd();
  virtual BOOL InitInstance();
  virtual int ExitInstance();
  // The user-interface thread runs the toolkit loop; other threads wait for thread messages.
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL OnIdle(LONG lCount);
  virtual BOOL PumpMessage();
  virtual void Delete();
  virtual BOOL IsIdleMessage(MSG* pMsg);
  // Thread messages (no window): ON_THREAD_MESSAGE entries of this object's map.
  BOOL DispatchThreadMessage(MSG* pMsg);

  UINT (*m_pfnThreadProc)(LPVOID) = nullptr;
  LPVOID m_pThreadParams = nullptr;
};

using AFX_THREADPROC = UINT (*)(LPVOID);
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = 0,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0, void* lpSecurityAttrs = nullptr);
CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = 0, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, void* lpSecurityAttrs = nullptr);
void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;

  LPCTSTR m_pszAppName = nullptr;
  LPCTSTR m_pszExeName = nullptr;
  LPCTSTR m_pszProfileName = nullptr;
  LPCTSTR m_pszRegistryKey = nullptr;
  HINSTANCE m_hInstance = nullptr;
  LPTSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;

  BOOL InitInstance() override;
  int ExitInstance() override;
  int Run() override;
  BOOL OnIdle(LONG lCount) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // Profile: under HKEY_CURRENT_USER\Software\<registry key>\<profile name> once
  // SetRegistryKey was called, else in <profile name>.ini beside the user's settings.
  void SetRegistryKey(LPCTSTR lpszRegistryKey);
  UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
  BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
  CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
  BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
  BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
  BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);

  // Documents.
  void AddDocTemplate(CDocTemplate* pTemplate);
  int GetDocTemplateCount() const;
  CDocTemplate* GetDocTemplateAt(int index) const;
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
  afx_msg void OnFileNew();
  afx_msg void OnFileOpen();
  afx_msg void OnAppExit();
  virtual void CloseAllDocuments(BOOL bEndSession);
  virtual BOOL SaveAllModified();

  HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;
  HCURSOR LoadCursor(UINT nIDResource) const;
  HICON LoadIcon(UINT nIDResource) const;
  HICON LoadStandardIcon(LPCTSTR lpszIconName) const;
  void BeginWaitCursor();
  void EndWaitCursor();
  virtual void DoWaitCursor(int nCode);
  virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  struct Impl;
  Impl* m_pImpl = nullptr;
};

CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
LPCTSTR AfxGetAppName();
// Creates the toolkit application from the process arguments; call once before any window
// (the layer also does it on demand, e.g. in tests).
BOOL AfxWinInit(int argc, char** argv);
// Runs the application object: InitInstance, then Run (the loop) or ExitInstance.
int AfxWinMain(int argc, char** argv);
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
// The desktop's notices to the whole program reach its top-level windows: WM_ACTIVATEAPP (wParam
// 1 gained, 0 lost) and WM_QUERYENDSESSION (a window answering 0 keeps the session). AfxWinInit
// connects them.
void AfxConnectAppEvents();
// Sends a message to every top-level window; FALSE when one answered WM_QUERYENDSESSION with 0
// (the windows after it are not asked).
BOOL AfxBroadcastToTopLevels(UINT message, WPARAM wParam);
// Runs the posted messages and toolkit events that are due, without waiting; for tests and
// for code that must let the loop turn during a long operation.
void AfxPumpPending();
// Answers message boxes without showing them (tests); null restores the real boxes.
void AfxSetMessageBoxHook(int (*hook)(LPCTSTR text, LPCTSTR caption, UINT type));

// The wait cursor of the application for the object's life.
class CWaitCursor {
 public:
  CWaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->BeginWaitCursor();
  }
  ~CWaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->EndWaitCursor();
  }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// Every modal loop (dialogs, message boxes, property sheets) raises a begin and an end signal
// with the modal window's handle, on the user-interface thread.
using AfxModalListener = void (*)(void* context, HWND hModal, BOOL bBegin);
void AfxAddModalListener(AfxModalListener fn, void* context);
void AfxRemoveModalListener(AfxModalListener fn, void* context);
// The modal window shown at the moment, or null (callable from any thread).
HWND AfxGetActiveModal();
