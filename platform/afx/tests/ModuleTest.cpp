#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/afx/Archive.h"
#include "platform/afx/Object.h"
#include "platform/afx/tests/ArchiveFixture.h"

namespace {

class CSharedBase : public CObject {
  DECLARE_SERIAL(CSharedBase)
};
IMPLEMENT_SERIAL(CSharedBase, CObject, 1)

// The program's own class of the name the module also uses.
class CShared : public CSharedBase {
  DECLARE_SERIAL(CShared)
};
IMPLEMENT_SERIAL(CShared, CSharedBase, 1)

// Holds one object read without a class asked for.
class CHolder : public CObject {
  DECLARE_SERIAL(CHolder)
 public:
  CObject* held = nullptr;
  ~CHolder() override { delete held; }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << held;
    else
      ar >> held;
  }
};
IMPLEMENT_SERIAL(CHolder, CObject, 1)

std::string ModulePath() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return std::string(dir ? dir : ".") + "/afx_test_module.so";
}

TEST(ModuleClasses, AModuleRegistersItsClassesWhileLoaded) {
  EXPECT_EQ(CRuntimeClass::FromName("CModuleThing"), nullptr);
  void* module = ::dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();

  const CRuntimeClass* thing = CRuntimeClass::FromName("CModuleThing");
  ASSERT_NE(thing, nullptr);
  EXPECT_EQ(thing->m_wSchema, 1u);

  // An archive written by the module's class reads back through the class list.
  afxtest::Bytes bytes = afxtest::ByteBuilder().newClass(1, "CModuleThing").u32(77).b;
  afxtest::Load(bytes, [&](CArchive& ar) {
    CObject* p = ar.ReadObject(nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetRuntimeClass(), thing);
    EXPECT_EQ(afxtest::Store([&](CArchive& out) { out << p; }), bytes);
    delete p;
  });

  // Where two modules use one name, the class asked for decides.
  const CRuntimeClass* mine = CRuntimeClass::FromName("CShared", RUNTIME_CLASS(CSharedBase));
  EXPECT_EQ(mine, RUNTIME_CLASS(CShared));
  const CRuntimeClass* theirs = CRuntimeClass::FromName("CShared");
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(theirs, RUNTIME_CLASS(CShared));
  afxtest::Bytes shared = afxtest::ByteBuilder().newClass(1, "CShared").b;
  afxtest::Load(shared, [&](CArchive& ar) {
    CObject* p = ar.ReadObject(RUNTIME_CLASS(CSharedBase));
    EXPECT_EQ(p->GetRuntimeClass(), RUNTIME_CLASS(CShared));
    delete p;
  });
  afxtest::Load(shared, [&](CArchive& ar) {
    CObject* p = ar.ReadObject(nullptr);
    EXPECT_EQ(p->GetRuntimeClass(), theirs);
    delete p;
  });

  // Inside an object of this program, the program's own class of that name is taken.
  afxtest::Bytes holder = afxtest::ByteBuilder().newClass(1, "CHolder").newClass(1, "CShared").b;
  afxtest::Load(holder, [&](CArchive& ar) {
    CObject* p = ar.ReadObject(nullptr);
    ASSERT_EQ(p->GetRuntimeClass(), RUNTIME_CLASS(CHolder));
    EXPECT_EQ(static_cast<CHolder*>(p)->held->GetRuntimeClass(), RUNTIME_CLASS(CShared));
    delete p;
  });

  ASSERT_EQ(::dlclose(module), 0);
  EXPECT_EQ(CRuntimeClass::FromName("CModuleThing"), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName("CShared"), RUNTIME_CLASS(CShared));
}

}  // namespace
