// Module states: each loaded module (the program or a plug-in module) has its application
// object, its instance and the module whose resources are looked up first. A module's exports,
// COM entries and the messages to its windows run in its state, so that AfxGetApp, the profile
// and resource lookups answer for that module although modules share resource ids.
//
//   HRESULT DllRegisterServer() {
//     AFX_MANAGE_STATE(AfxGetStaticModuleState());
//     ...
//   }
#pragma once

#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/Wnd.h"

class CWinApp;

struct AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle = nullptr;  // the module itself
  HINSTANCE m_hCurrentResourceHandle = nullptr;  // its resources are looked up first
  CWinApp* m_pCurrentWinApp = nullptr;           // the module's application object, if any
  BOOL m_bDLL = FALSE;                           // a loaded module, not the program
};

// The state of the module at that load address, made on first use; it lives with the process.
AFX_MODULE_STATE* AfxModuleStateOf(HINSTANCE module);
// The thread's current state: the one switched to, else the program's.
AFX_MODULE_STATE* AfxGetModuleState();
// The program's own state (the executable's).
AFX_MODULE_STATE* AfxGetAppModuleState();
// Makes the state current for this thread; the previous one (null: none switched) is returned.
AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state);
// The state switched to on this thread, null when none is.
AFX_MODULE_STATE* AfxGetSwitchedModuleState();

namespace zep::ui::detail {
// An object of the module that includes this header; its address names the module.
static constexpr char kModuleAnchor = 0;
}  // namespace zep::ui::detail

// The state of the module this code is compiled into.
static inline AFX_MODULE_STATE* AfxGetStaticModuleState() {
  return AfxModuleStateOf(AfxModuleOfAddress(&zep::ui::detail::kModuleAnchor));
}

// Switches to a state for the object's lifetime and back after.
class AFX_MAINTAIN_STATE2 {
 public:
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : m_pPrevious(AfxSetModuleState(state)) {}
  ~AFX_MAINTAIN_STATE2() { AfxSetModuleState(m_pPrevious); }
  AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
  AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

 private:
  AFX_MODULE_STATE* m_pPrevious;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _afxManagedState(p)
