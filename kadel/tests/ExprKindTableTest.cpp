// The kind table against the kinds: every name makes an expression of exactly that class,
// whose parameter text has one string per rule-text argument of its signature and whose copy
// writes the same line.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kadel/expr/KadelExpUtil.h"
#include "kadel/tests/ExprFixture.h"

using namespace kadeltest;

namespace {

TEST(KadelExpUtil, EveryKindIsMadeCopiedAndDescribed) {
  ExpTree t;
  CStringList names;
  const int count = CKadelExpUtil::GetNames(names);
  EXPECT_EQ(count, 93);
  std::set<std::string> seen;
  unsigned long no = 1;
  for (POSITION p = names.GetHeadPosition(); p;) {
    const CString name = names.GetNext(p);
    EXPECT_TRUE(seen.insert(name.str()).second) << name.str();
    CKadelExpEvnt* e = CKadelExpUtil::NewKind(name, t.blk, no++);
    ASSERT_NE(e, nullptr) << name.str();
    t.Add(e);
    EXPECT_EQ(e->GetClassName(), name);
    CExString kind(name);
    int args = -1, masks[CKadelExpUtil::kMaxArgs] = {};
    ASSERT_EQ(CKadelExpUtil::GetArgmentInfo(kind, &args, masks), 0) << name.str();
    CStringList params;
    EXPECT_EQ(CKadelExpUtil::GetEvntParam(e, params), 0) << name.str();
    EXPECT_EQ(params.GetCount(), args) << name.str();
    const std::string line = Line(e);
    EXPECT_EQ(line.rfind("e" + std::to_string(e->GetEvntNo()) + ":" + name.str() + "( ", 0), 0u) << line;
    EXPECT_EQ(CopiedLine(e, t.blk), line) << name.str();
  }
  CExString unknown("CKadelExpNoSuch");
  EXPECT_EQ(CKadelExpUtil::NewKind(unknown, t.blk, 1), nullptr);
}

}  // namespace
