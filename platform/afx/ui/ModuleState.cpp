// Module states kept by load address, and the thread's current one.
#include "platform/afx/ui/ModuleState.h"

#include <sys/auxv.h>

#include <map>
#include <memory>
#include <mutex>

namespace {

// Keeps one state per module in a locked map keyed by load address, and a per-thread pointer to
// the state switched to. Lookups of the current state use that pointer and fall back to the
// program's state when it is null.
std::mutex g_moduleStatesLock;
std::map<HINSTANCE, std::unique_ptr<AFX_MODULE_STATE>>& ModuleStates() {
  // Allocated and not freed, so state pointers stay valid even while static objects are being
  // destroyed at exit.
  static auto* states = new std::map<HINSTANCE, std::unique_ptr<AFX_MODULE_STATE>>;
  return *states;
}
thread_local AFX_MODULE_STATE* t_switchedModuleState = nullptr;

HINSTANCE ProgramModule() {
  // AT_PHDR is the address of the executable's own program headers, so it lies inside the
  // program's module.
  static const HINSTANCE program = AfxModuleOfAddress(reinterpret_cast<const void*>(::getauxval(AT_PHDR)));
  return program;
}

}  // namespace

AFX_MODULE_STATE* AfxModuleStateOf(HINSTANCE module) {
  std::lock_guard<std::mutex> g(g_moduleStatesLock);
  std::unique_ptr<AFX_MODULE_STATE>& slot = ModuleStates()[module];
  if (!slot) {
    slot = std::make_unique<AFX_MODULE_STATE>();
    slot->m_hCurrentInstanceHandle = module;
    slot->m_hCurrentResourceHandle = module;
    slot->m_bDLL = module != ProgramModule();
  }
  return slot.get();
}

AFX_MODULE_STATE* AfxGetAppModuleState() { return AfxModuleStateOf(ProgramModule()); }

AFX_MODULE_STATE* AfxGetModuleState() { return t_switchedModuleState ? t_switchedModuleState : AfxGetAppModuleState(); }

AFX_MODULE_STATE* AfxGetSwitchedModuleState() { return t_switchedModuleState; }

AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state) {
  // The caller must put this value back, null included, for nested switches to unwind correctly.
  AFX_MODULE_STATE* previous = t_switchedModuleState;
  t_switchedModuleState = state;
  return previous;
}
