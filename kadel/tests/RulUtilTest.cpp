/*
 * Checks the rule utility from single tokens up to whole lists of lines. A token is split into
 * name, number, member, value, string and reference kind, and the typing test feeds those parts to
 * GetArgType, which also records output variables in the rule set it is given. The last two tests
 * work on line lists: includes are replaced by the lines they name, and init and subroutine
 * sections are moved out of the text. Both typing and cutting change the object they work on, so
 * the order of rows and calls there is part of what is checked.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kadel/rules/KadelRulSet.h"
#include "kadel/rules/KadelRulUtil.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/tests/ExprFixture.h"
#include "kadel/tests/LoaderFixture.h"

using namespace kadeltest;

namespace {

TEST(KadelRulUtil, DivParamSplitsTokens) {
  struct Row {
    const char* token;
    int rc;
    const char* name;
    int number;
    const char* member;
    int memberNumber;
    double value;
    const char* str;
    int refKind;
  };
  // A number of -1 means the token carries none. Digits after a variable name follow the C prefix
  // rule: `_val012` is octal, 1*8+2 = 10, and `_val08` is refused because 8 is no octal digit.
  // `$1F` is hexadecimal, 16+15 = 31. `1e5` is not a floating value here: it splits into the name
  // `1e` and the number 5.
  const Row rows[] = {
      {"_evnt1.Velo", 0, "evnt", 1, "Velo", -1, 0, "", REFKIND_READ},
      {"_thisEvnt.Prob404", 0, "thisEvnt", -1, "Prob", 404, 0, "", REFKIND_READ},
      {"_thisEvnt.Prob", 1, "", -1, "", -1, 0, "", REFKIND_READ},
      {"&_val17", 0, "val", 17, "", -1, 0, "", REFKIND_WRITE},
      {"_val12", 0, "val", 12, "", -1, 0, "", REFKIND_READ},
      {"_val012", 0, "val", 10, "", -1, 0, "", REFKIND_READ},
      {"_val08", 1, "", -1, "", -1, 0, "", REFKIND_READ},
      {"&val1", 1, "", -1, "", -1, 0, "", REFKIND_PLAIN},
      {"__val1", 1, "", -1, "", -1, 0, "", REFKIND_READ},
      {"100", 0, "", -1, "", -1, 100, "", REFKIND_PLAIN},
      {"-0.5", 0, "", -1, "", -1, -0.5, "", REFKIND_PLAIN},
      {"$1F", 0, "", -1, "", -1, 31, "", REFKIND_PLAIN},
      {"$", 1, "", -1, "", -1, 0, "", REFKIND_PLAIN},
      {"1e5", 0, "1e", 5, "", -1, 0, "", REFKIND_PLAIN},
      {"\"Bend it\"", 0, "", -1, "", -1, 0, "\"Bend it\"", REFKIND_PLAIN},
      {"Guitar/Bend.mid", 0, "", -1, "", -1, 0, "Guitar/Bend.mid", REFKIND_PLAIN},
      {"_evnt2.WrkNext", 0, "evnt", 2, "WrkNext", -1, 0, "", REFKIND_READ},
      {"", 1, "", -1, "", -1, 0, "", REFKIND_PLAIN},
  };
  for (const Row& row : rows) {
    CExString token(row.token), name, member, str;
    // 99 is a value no row expects, so an output that DivParam leaves unwritten on success shows
    // up as a mismatch.
    int number = 99, memberNumber = 99, refKind = 99;
    double value = 99;
    const int rc = CKadelRulUtil::DivParam(token, name, number, member, memberNumber, value, str, refKind);
    EXPECT_EQ(rc, row.rc) << row.token;
    // Only the return code counts for a refused token; the other columns of such a row are
    // placeholders and are not compared.
    if (rc) continue;
    EXPECT_EQ(name.str(), row.name) << row.token;
    EXPECT_EQ(number, row.number) << row.token;
    EXPECT_EQ(member.str(), row.member) << row.token;
    EXPECT_EQ(memberNumber, row.memberNumber) << row.token;
    EXPECT_DOUBLE_EQ(value, row.value) << row.token;
    EXPECT_EQ(str.str(), row.str) << row.token;
    EXPECT_EQ(refKind, row.refKind) << row.token;
  }
}

// As an argument, a variable named without its underscore reads that variable; a line's head
// keeps its own kind.
TEST(KadelRulUtil, DivArgReadsBareVariables) {
  struct Row {
    const char* token;
    int rc;
    const char* name;
    int number;
    const char* member;
    int refKind;
  };
  // A bare name is read as a variable only when it is a known one with its number: `val5` becomes
  // a read, while `value5` and `val` stay plain. `thisEvnt.Prob` is refused just as it is with the
  // underscore, since Prob needs a number.
  for (const Row& row : std::vector<Row>{{"val5", 0, "val", 5, "", REFKIND_READ},
                                         {"str1", 0, "str", 1, "", REFKIND_READ},
                                         {"evnt2.Key", 0, "evnt", 2, "Key", REFKIND_READ},
                                         {"thisEvnt.Prob22", 0, "thisEvnt", -1, "Prob", REFKIND_READ},
                                         {"thisEvnt.Prob", 1, "", -1, "", REFKIND_READ},
                                         {"value5", 0, "value", 5, "", REFKIND_PLAIN},
                                         {"val", 0, "val", -1, "", REFKIND_PLAIN},
                                         {"_val5", 0, "val", 5, "", REFKIND_READ},
                                         {"100", 0, "", -1, "", REFKIND_PLAIN}}) {
    CExString token(row.token), name, member, str;
    int number = 99, memberNumber = 99, refKind = 99;
    double value = 99;
    // The member number, value and string are passed because the call needs them, but this table
    // has no columns for them.
    const int rc = CKadelRulUtil::DivArg(token, name, number, member, memberNumber, value, str, refKind);
    EXPECT_EQ(rc, row.rc) << row.token;
    if (rc) continue;
    EXPECT_EQ(name.str(), row.name) << row.token;
    EXPECT_EQ(number, row.number) << row.token;
    EXPECT_EQ(member.str(), row.member) << row.token;
    EXPECT_EQ(refKind, row.refKind) << row.token;
  }
  // The same `val5` that DivArg turns into a read stays plain through DivParam, so a caller must
  // choose the function by the token's position in the line.
  CExString head("val5"), name, member, str;
  int number = 0, memberNumber = 0, refKind = 0;
  double value = 0;
  ASSERT_EQ(CKadelRulUtil::DivParam(head, name, number, member, memberNumber, value, str, refKind), 0);
  EXPECT_EQ(refKind, REFKIND_PLAIN);
}

TEST(KadelRulUtil, GetArgTypeTypesAndDeclaresOutputsOnce) {
  CKadelRulSet set(nullptr, nullptr);
  // With this in place `_val2` has a type, while `_val3` in the table below comes out as type 0.
  set.SetDataVal(new CKadelRulDataVal(&set, 2));
  struct Row {
    const char* token;
    int type;
    int rc;
  };
  // All rows run against one set, so their order matters: the first `&_val17` declares the
  // variable and the second returns 1, and `_ary1` is typed only because `&_ary1` stands before
  // it. An unknown name is no error: it returns 0 with type 0.
  const Row rows[] = {
      {"100", ARGTYPE_NUM, 0},
      {"\"text\"", ARGTYPE_STR, 0},
      {"_val2", ARGTYPE_VAL, 0},
      {"_val3", 0, 0},  // not declared
      {"_str1", 0, 0},
      {"_thisEvnt", ARGTYPE_EVNT, 0},
      {"_evnt4.Pre", ARGTYPE_EVNT, 0},
      {"_evnt1.Velo", ARGTYPE_EVNT_MEMBER, 0},
      {"_thisEvnt.Cre12", ARGTYPE_EVNT_MEMBER, 0},
      {"_evnt1.Bogus", 0, 0},
      {"1e5", 0, 0},
      {"&_val17", ARGTYPE_VAL_OUT, 0},
      {"&_val17", ARGTYPE_VAL_OUT, 1},  // the second definition
      {"&_evnt2", ARGTYPE_EVNT_OUT, 0},
      {"&_ary1", ARGTYPE_ARY_OUT, 0},
      {"_ary1", ARGTYPE_ARY, 0},  // declared by the output above
      {"&_vary1", ARGTYPE_VARY_OUT, 0},
      {"&_str5", ARGTYPE_STRVAR_OUT, 0},
  };
  for (const Row& row : rows) {
    CExString token(row.token), name, member, str;
    // Starting type at -1 tells a type of 0 that GetArgType wrote apart from one it never set. The
    // other parts have no start value, so the split must succeed before they are used.
    int number, memberNumber, refKind, type = -1;
    double value;
    ASSERT_EQ(CKadelRulUtil::DivParam(token, name, number, member, memberNumber, value, str, refKind), 0) << row.token;
    EXPECT_EQ(CKadelRulUtil::GetArgType(&set, name, number, member, memberNumber, value, str, refKind, 1, type),
              row.rc)
        << row.token;
    EXPECT_EQ(type, row.type) << row.token;
  }
  // Typing an output leaves the data object behind in the set, where later lines can find it by
  // number.
  EXPECT_NE(set.DataValAt(17), nullptr);
  EXPECT_NE(set.DataEvntAt(2), nullptr);
}

using kadeltest::RuleFolder;

void Fill(CStringList& list, std::initializer_list<const char*> lines) {
  for (const char* l : lines) list.AddTail(CString(l));
}

TEST(KadelRulUtil, ExpandReadsIncludesAndRefusesCycles) {
  RuleFolder folder;
  folder.Write("common.rul", {"#val1:1", "#include:deep/more.rul"});
  // The subfolder has to exist before the nested file is written into it.
  ASSERT_EQ(std::system(("mkdir -p " + folder.dir + "/deep").c_str()), 0);
  folder.Write("deep/more.rul", {"#val2:2"});
  // Two kinds of cycle: a file that includes itself, and ping and pong, which include each other.
  folder.Write("self.rul", {"#val1:1", "#include:self.rul"});
  folder.Write("ping.rul", {"#include:pong.rul"});
  folder.Write("pong.rul", {"#val9:9", "#include:ping.rul"});

  CStringList in, out;
  CString err;
  Fill(in, {"#set:1", "#include:common.rul", "", "#prob:1"});
  // The include line gives way to the lines of common.rul, whose own include is expanded in place
  // too, so `#val2:2` follows `#val1:1`. The blank line survives.
  EXPECT_EQ(CKadelRulUtil::Expand(in, "", out, err), 0);
  EXPECT_EQ(Lines(out), (std::vector<std::string>{"#set:1", "#val1:1", "#val2:2", "", "#prob:1"}));

  struct Row {
    const char* line;
    const char* errLine;
  };
  const Row bad[] = {
      {"#include:self.rul", "#include:self.rul"},
      {"#include:ping.rul", "#include:ping.rul"},
      {"#include:missing.rul", "#include:missing.rul"},
      {"#include:", "#include:"},
  };
  for (const Row& row : bad) {
    CStringList badIn, badOut;
    Fill(badIn, {"#set:2", row.line});
    EXPECT_EQ(CKadelRulUtil::Expand(badIn, "", badOut, err), 1) << row.line;
    // err is shared by the rows and each expects a different line, so every failure has to
    // overwrite it. For the ping and pong cycle the line named is the include of ping.rul, not
    // that of pong.rul.
    EXPECT_EQ(err.str(), row.errLine) << row.line;
  }
}

TEST(KadelRulUtil, SectionsAreCutOutInOrder) {
  CStringList text, init0, init1, subs;
  CString err;
  Fill(text, {"#init", "#procNest:1,0", "#set:100", "#prob:1", "#init", "#trk:1", "#sub:10", "#in1:_val1",
              "", "#set:200", "#prob:0"});
  // Each call moves just the first init section out of text, up to the next set or subroutine
  // head, so two calls are needed for two sections. `#procNest` and `#trk` do not end a section.
  EXPECT_EQ(CKadelRulUtil::GetRulInit(text, init0, err), 0);
  EXPECT_EQ(Lines(init0), (std::vector<std::string>{"#init", "#procNest:1,0"}));
  EXPECT_EQ(CKadelRulUtil::GetRulInit(text, init1, err), 0);
  EXPECT_EQ(Lines(init1), (std::vector<std::string>{"#init", "#trk:1"}));
  EXPECT_EQ(CKadelRulUtil::GetRulSub(text, subs, err), 0);
  EXPECT_EQ(Lines(subs), (std::vector<std::string>{"#sub:10", "#in1:_val1"}));
  // What remains keeps its order, and the blank line after the subroutine stays with the sets
  // instead of going out with it.
  EXPECT_EQ(Lines(text), (std::vector<std::string>{"#set:100", "#prob:1", "", "#set:200", "#prob:0"}));
}

}  // namespace
