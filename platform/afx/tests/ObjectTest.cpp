/*
 * Checks the run-time class records that the DECLARE and IMPLEMENT macros attach to classes
 * derived from CObject, and that the diagnostic macros compile and run. The three small shape
 * classes each use a different macro level: type information only, creation by name, and
 * serialisation. The tests read the records, follow their base links and create objects through
 * them.
 */
#include <gtest/gtest.h>

#include "platform/afx/Archive.h"
#include "platform/afx/List.h"
#include "platform/afx/Object.h"

namespace {

class CShape : public CObject {
  DECLARE_DYNAMIC(CShape)
};
IMPLEMENT_DYNAMIC(CShape, CObject)

class CCircle : public CShape {
  DECLARE_DYNCREATE(CCircle)
 public:
  int radius = 7;
};
IMPLEMENT_DYNCREATE(CCircle, CShape)

class CSquare : public CShape {
  DECLARE_SERIAL(CSquare)
};
IMPLEMENT_SERIAL(CSquare, CShape, VERSIONABLE_SCHEMA | 3)

// ---- Run-time classes ----

TEST(RuntimeClass, RecordsNameSchemaAndBase) {
  const CRuntimeClass* c = RUNTIME_CLASS(CSquare);
  EXPECT_STREQ(c->m_lpszClassName, "CSquare");
  EXPECT_EQ(c->m_nObjectSize, static_cast<int>(sizeof(CSquare)));
  EXPECT_EQ(c->m_wSchema, VERSIONABLE_SCHEMA | 3);
  EXPECT_EQ(c->m_pBaseClass, RUNTIME_CLASS(CShape));
  // Without DECLARE_SERIAL the schema is 0xFFFF, and with DECLARE_DYNAMIC alone there is no create
  // function either.
  EXPECT_EQ(RUNTIME_CLASS(CShape)->m_wSchema, 0xFFFFu);
  EXPECT_EQ(RUNTIME_CLASS(CShape)->m_pfnCreateObject, nullptr);
}

TEST(RuntimeClass, IsKindOfFollowsTheBaseChain) {
  CCircle circle;
  EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CObject)));
  // CSquare shares the base CShape but does not lie on the chain from CCircle up to CObject.
  EXPECT_FALSE(circle.IsKindOf(RUNTIME_CLASS(CSquare)));
  EXPECT_FALSE(circle.IsSerializable());
  EXPECT_TRUE(CSquare().IsSerializable());
}

TEST(RuntimeClass, DynamicDowncastChecksTheClass) {
  CCircle circle;
  CObject* p = &circle;
  EXPECT_EQ(DYNAMIC_DOWNCAST(CShape, p), &circle);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CSquare, p), nullptr);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CShape, static_cast<CObject*>(nullptr)), nullptr);
}

TEST(RuntimeClass, FindsRegisteredClassesByNameAndCreatesThem) {
  EXPECT_EQ(CRuntimeClass::FromName("CCircle"), RUNTIME_CLASS(CCircle));
  EXPECT_EQ(CRuntimeClass::FromName("CObList"), RUNTIME_CLASS(CObList));
  EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
  CObject* made = CRuntimeClass::CreateObject("CCircle");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircle)));
  // The 7 comes from the member initialiser, so the object was really constructed and not just
  // allocated. The caller owns it.
  EXPECT_EQ(static_cast<CCircle*>(made)->radius, 7);
  delete made;
  // With no create function in the record, the result is null instead of a failure.
  EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);
}

TEST(Diagnostics, ChecksCompileInEveryBuild) {
  CCircle circle;
  CObject* p = &circle;
  int checked = 0;
  ASSERT(p != nullptr);
  ASSERT_VALID(p);
  ASSERT_KINDOF(CShape, p);
  VERIFY(++checked == 1);  // VERIFY always evaluates
  TRACE("%d\n", checked);
  TRACE0("text\n");
  EXPECT_EQ(checked, 1);
}

}  // namespace
