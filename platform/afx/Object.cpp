/*
 * Keeps one process-wide, mutex-guarded list of class records and looks classes up in it by name.
 * A static AFX_CLASSINIT object adds its record when constructed and takes it out when destroyed,
 * so the list follows modules as they load and unload. Kind checks use neither list nor lock: they
 * follow base pointers from the object's own record.
 */
#include "platform/afx/Object.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
// Every class record of every loaded module, in registration order, with the module that
// holds it (modules that link the same static library each register their own copy).
struct ClassEntry {
  const CRuntimeClass* c;
  const void* module;
};
struct ClassList {
  std::mutex lock;
  std::vector<ClassEntry> classes;
};

// Null when p is null or lies in no loaded module; FromName treats a null home as no preference.
const void* ModuleOfAddress(const void* p) {
  Dl_info info;
  return p && ::dladdr(p, &info) ? info.dli_fbase : nullptr;
}

// Built on first use, so static constructors in other source files can register in whatever order
// they run.
ClassList& Classes() {
  static ClassList* list = new ClassList;  // never destroyed: modules may unload after exit
  return *list;
}
}  // namespace

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF,
                                             nullptr, nullptr};
static const AFX_CLASSINIT zep_classinit_CObject(&CObject::classCObject);

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
  return GetRuntimeClass()->IsDerivedFrom(pClass);
}

void CObject::Serialize(CArchive&) {}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  // Compares record addresses, not names, so two modules' copies of one class count as different.
  // A class counts as derived from itself; a null pBaseClass gives FALSE.
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == pBaseClass) return TRUE;
  return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName,
                                             const CRuntimeClass* pRequested,
                                             const CRuntimeClass* pNear) {
  if (!lpszClassName) return nullptr;
  const void* home = ModuleOfAddress(pNear ? pNear : pRequested);
  ClassList& list = Classes();
  std::lock_guard<std::mutex> guard(list.lock);
  const CRuntimeClass* any = nullptr;   // of that name
  const CRuntimeClass* fits = nullptr;  // of that name and derived from pRequested
  // Latest registration first; a class from the home module wins over the others.
  for (auto it = list.classes.rbegin(); it != list.classes.rend(); ++it) {
    const CRuntimeClass* c = it->c;
    if (std::strcmp(c->m_lpszClassName, lpszClassName) != 0) continue;
    if (!any) any = c;
    if (pRequested && !c->IsDerivedFrom(pRequested)) continue;
    // If module A registers a name and then B does, a home of A keeps B's record in fits and walks
    // on to A's; without a home B's is returned at once.
    if (!home || it->module == home) return c;
    if (!fits) fits = c;
  }
  // The last resort, any, does not derive from pRequested, so a caller that relies on that base
  // has to check the result.
  return fits ? fits : any;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName) {
  const CRuntimeClass* c = FromName(lpszClassName);
  return c ? c->CreateObject() : nullptr;
}

AFX_CLASSINIT::AFX_CLASSINIT(const CRuntimeClass* pNewClass) : m_pClass(pNewClass) {
  ClassList& list = Classes();
  std::lock_guard<std::mutex> guard(list.lock);
  list.classes.push_back({pNewClass, ModuleOfAddress(pNewClass)});
}

AFX_CLASSINIT::~AFX_CLASSINIT() {
  ClassList& list = Classes();
  std::lock_guard<std::mutex> guard(list.lock);
  for (auto it = list.classes.begin(); it != list.classes.end(); ++it) {
    // Matching by address leaves another module's record of the same name in place.
    if (it->c == m_pClass) {
      list.classes.erase(it);
      break;
    }
  }
}

CObject* AfxDynamicDownCast(const CRuntimeClass* pClass, CObject* pObject) {
  return pObject && pObject->IsKindOf(pClass) ? pObject : nullptr;
}

void AfxAssertFailedLine(LPCSTR lpszFileName, int nLine) {
  std::fprintf(stderr, "assertion failed: %s(%d)\n", lpszFileName, nLine);
  std::abort();
}

void AfxTrace(LPCSTR lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  std::vfprintf(stderr, lpszFormat, args);
  va_end(args);
}
