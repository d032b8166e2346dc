/*
 * Ties the application's start and end to the lifetime of a CPlugAppStart object, whose destructor
 * calls ExitInstance only if InitInstance succeeded.
 */
#include "framework/doc/PlugApp.h"

#include "platform/afx/ui/ShellOpen.h"

#include <new>
#include <string>

// Covers an application whose ExitInstance never ran; once it has run the pointer is null and this
// delete does nothing.
CPlugApp::~CPlugApp() { delete m_pHookOwner; }

BOOL CPlugApp::InitInstance() {
  const std::string file = zep::com::ModuleFileOf(this);
  const size_t slash = file.find_last_of('/');
  m_moduleFolder = slash == std::string::npos ? "" : file.substr(0, slash + 1).c_str();
  SetRegistryKey(kRegistryKey);
  m_pHookOwner = new (std::nothrow) CFrameHookOwner;
  return TRUE;
}

int CPlugApp::ExitInstance() {
  if (m_pHookOwner) {
    delete m_pHookOwner;
    m_pHookOwner = nullptr;
  }
  return CWinApp::ExitInstance();
}

CPlugAppStart::CPlugAppStart(CWinApp& app, AFX_MODULE_STATE* state) : m_app(app), m_pState(state) {
  AFX_MANAGE_STATE(m_pState);
  m_started = m_app.InitInstance();
}

CPlugAppStart::~CPlugAppStart() {
  AFX_MANAGE_STATE(m_pState);
  if (m_started) m_app.ExitInstance();
}

void CPlugApp::OpenManual(LPCTSTR file, LPCTSTR anchor) const { AfxOpenHelpPage(m_moduleFolder + file, anchor); }
