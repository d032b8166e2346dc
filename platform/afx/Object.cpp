#include "platform/afx/Object.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
// Every class record of every loaded module, in registration order.
struct ClassList {
  std::mutex lock;
  std::vector<const CRuntimeClass*> classes;
};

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

CObject* CRuntimeClass::CreateObject() const {
  if (!m_pfnCreateObject) return nullptr;
  return m_pfnCreateObject();
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == pBaseClass) return TRUE;
  return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName,
                                             const CRuntimeClass* pRequested) {
  if (!lpszClassName) return nullptr;
  ClassList& list = Classes();
  std::lock_guard<std::mutex> guard(list.lock);
  const CRuntimeClass* first = nullptr;
  // Latest registration first: a module loaded later sees its own copy of a shared class.
  for (auto it = list.classes.rbegin(); it != list.classes.rend(); ++it) {
    const CRuntimeClass* c = *it;
    if (std::strcmp(c->m_lpszClassName, lpszClassName) != 0) continue;
    if (!pRequested || c->IsDerivedFrom(pRequested)) return c;
    if (!first) first = c;
  }
  return first;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName) {
  const CRuntimeClass* c = FromName(lpszClassName);
  return c ? c->CreateObject() : nullptr;
}

AFX_CLASSINIT::AFX_CLASSINIT(const CRuntimeClass* pNewClass) : m_pClass(pNewClass) {
  ClassList& list = Classes();
  std::lock_guard<std::mutex> guard(list.lock);
  list.classes.push_back(pNewClass);
}

AFX_CLASSINIT::~AFX_CLASSINIT() {
  ClassList& list = Classes();
  std::lock_guard<std::mutex> guard(list.lock);
  for (auto it = list.classes.begin(); it != list.classes.end(); ++it) {
    if (*it == m_pClass) {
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
