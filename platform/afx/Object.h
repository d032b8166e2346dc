// The object base of every data class: run-time class information, dynamic creation and
// serialisation through an archive, plus the diagnostic macros the class library offers.
#pragma once

#include "platform/win32/Types.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_afx)

class CArchive;
class CObject;

// Diagnostic output target; dumping is a no-op in this build.
class CDumpContext {};

// Schema flag: the class reads several schemas and asks the archive which one it is reading.
#define VERSIONABLE_SCHEMA (0x80000000u)

// One record per class that uses the declare/implement macros. Records are constant-initialised
// (so base pointers are valid before any constructor runs) and entered in a process-wide list
// when their module loads, left again when it unloads.
struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;                    // 0xFFFF: not serialisable
  CObject* (*m_pfnCreateObject)();   // null: not dynamically creatable
  const CRuntimeClass* m_pBaseClass;

  // Null when the class is not dynamically creatable. In line: every object an archive reads is
  // made through it.
  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

  // Finds a registered class by name. Where several modules register a class of that name
  // (each linking its own copy of a library), one derived from pRequested is taken, and among
  // those the one from the module of pNear (else of pRequested), else the latest loaded.
  static const CRuntimeClass* FromName(LPCSTR lpszClassName,
                                       const CRuntimeClass* pRequested = nullptr,
                                       const CRuntimeClass* pNear = nullptr);
  static CObject* CreateObject(LPCSTR lpszClassName);

  // Class tag body in an archive: schema (16 bits), name length (16 bits), name.
  void Store(CArchive& ar) const;
  static const CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum,
                                   const CRuntimeClass* pRequested = nullptr,
                                   const CRuntimeClass* pNear = nullptr);
};

// Enters a class record in the process-wide list for the lifetime of its module.
struct AFX_CLASSINIT {
  explicit AFX_CLASSINIT(const CRuntimeClass* pNewClass);
  ~AFX_CLASSINIT();
  AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
  AFX_CLASSINIT& operator=(const AFX_CLASSINIT&) = delete;

 private:
  const CRuntimeClass* m_pClass;
};

class CObject {
 public:
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;

  BOOL IsSerializable() const;
  BOOL IsKindOf(const CRuntimeClass* pClass) const;

  virtual void Serialize(CArchive& ar);
  virtual void AssertValid() const {}
  virtual void Dump(CDumpContext&) const {}

  static const CRuntimeClass classCObject;

 protected:
  CObject() = default;

 private:
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

// Null when pObject is null or not of class pClass (or derived from it).
CObject* AfxDynamicDownCast(const CRuntimeClass* pClass, CObject* pObject);
// CArchive::ReadObject for code that sees only this header (IMPLEMENT_SERIAL).
CObject* AfxReadObject(CArchive& ar, const CRuntimeClass* pClassRefRequested);

#define RUNTIME_CLASS(class_name) \
  (const_cast<CRuntimeClass*>(&class_name::class##class_name))

#define DECLARE_DYNAMIC(class_name)                    \
 public:                                               \
  static const CRuntimeClass class##class_name;        \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(class_name)  \
  DECLARE_DYNCREATE(class_name)     \
  friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

#define ZEP_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)       \
  const CRuntimeClass class_name::class##class_name = {                                \
      #class_name, static_cast<int>(sizeof(class_name)), (wSchema), (pfnNew),          \
      &base_class_name::class##base_class_name};                                       \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); } \
  static const AFX_CLASSINIT zep_classinit_##class_name(&class_name::class##class_name);

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  ZEP_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                          \
  CObject* class_name::CreateObject() { return new class_name; }                  \
  ZEP_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                        \
  CObject* class_name::CreateObject() { return new class_name; }                      \
  ZEP_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject) \
  [[maybe_unused]] CArchive& operator>>(CArchive& ar, class_name*& pOb) {            \
    pOb = static_cast<class_name*>(AfxReadObject(ar, RUNTIME_CLASS(class_name)));     \
    return ar;                                                                        \
  }

#define DYNAMIC_DOWNCAST(class_name, object) \
  (static_cast<class_name*>(AfxDynamicDownCast(RUNTIME_CLASS(class_name), (object))))
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))

// ---- Diagnostics ----

void AfxAssertFailedLine(LPCSTR lpszFileName, int nLine);
void AfxTrace(LPCSTR lpszFormat, ...) __attribute__((format(printf, 1, 2)));

#ifdef NDEBUG
// The checks are not evaluated, but their operands still count as used.
#define ASSERT(f) ((void)sizeof(!(f)))
#define VERIFY(f) ((void)(f))
#define ASSERT_VALID(pOb) ((void)sizeof(pOb))
#define ASSERT_KINDOF(class_name, object) ((void)sizeof(object))
#define TRACE(...) ((void)sizeof((AfxTrace(__VA_ARGS__), 0)))
#else
#define ASSERT(f) ((f) ? (void)0 : AfxAssertFailedLine(__FILE__, __LINE__))
#define VERIFY(f) ASSERT(f)
#define ASSERT_VALID(pOb) ((pOb)->AssertValid())
#define ASSERT_KINDOF(class_name, object) ASSERT((object)->IsKindOf(RUNTIME_CLASS(class_name)))
#define TRACE(...) AfxTrace(__VA_ARGS__)
#endif
#define TRACE0(sz) TRACE("%s", sz)
#define TRACE1(sz, p1) TRACE(sz, p1)
#define TRACE2(sz, p1, p2) TRACE(sz, p1, p2)
#define TRACE3(sz, p1, p2, p3) TRACE(sz, p1, p2, p3)

ZEP_PUBLIC_END(zep_afx)
