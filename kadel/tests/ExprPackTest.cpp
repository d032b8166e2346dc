// NRPN and RPN changes at notes: the value written at the start, what happens to the
// parameter's other events up to the next note, and the value brought back there.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpPack.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/tests/ExprFixture.h"
#include "kadel/work/KadelWrkUtil.h"

using namespace kadeltest;
namespace et = zep::kadel::exptext;

namespace {

using Points = std::vector<std::pair<int64_t, int>>;

// A note at 960 and one at 1440 (or none), and events of NRPN 1/100 at the given times.
struct Scene {
  ExpTree t;
  CKadelWrkEvnt* note;
  std::unique_ptr<CKadelEvntList> list;
  // The list names only the note at 960. The one at 1440 is there to end the change, and next =
  // false leaves the change without an end. msb and lsb number the parameter of the existing
  // events.
  Scene(const Points& existing, bool next = true, BYTE msb = 1, BYTE lsb = 100) {
    note = t.w.Note(960, 60, 80, 240);
    if (next) t.w.Note(1440, 62, 80, 240);
    for (auto [time, value] : existing)
      CKadelWrkUtil::CrePackedTime(&t.w.wrk, t.w.blk, time, 0x10, msb, lsb, static_cast<BYTE>(value));
    list = ExpTree::List({note});
  }
  // Status 0x10 is an NRPN and 0x20 an RPN; Post1 and Post2 hold the parameter number and Post3
  // the value.
  Points Param(BYTE status = 0x10, BYTE msb = 1, BYTE lsb = 100) const {
    Points out;
    for (POSITION p = t.w.blk->GetHeadPos(); p;) {
      CKadelWrkEvnt* e = t.w.blk->GetNext(p);
      if (e->GetStatus() == status && e->GetPost1() == msb && e->GetPost2() == lsb)
        out.emplace_back(e->GetTime(), e->GetPost3());
    }
    return out;
  }
};

TEST(KadelExpPack, AbsoluteChangesAndWhatComesBack) {
  const Points existing = {{0, 64}, {1000, 50}, {1500, 30}};
  struct Row {
    const char* what;
    BYTE type;
    bool next;
    Points after;
  };
  // The offset of -35 puts the change at 960 - 35 = 925. The value comes back at 1435, 5 before
  // the next note, and is 50: what the event at 1000 had set, even where that event is deleted,
  // and not the 64 from before the change. The event at 1500 lies behind the next note and stays;
  // with no next note it is deleted too, and nothing comes back.
  const Row rows[] = {
      {"temporary, others deleted", 0, true, {{0, 64}, {925, 90}, {1435, 50}, {1500, 30}}},
      {"permanent, others deleted", 1, true, {{0, 64}, {925, 90}, {1500, 30}}},
      {"temporary, others kept", 2, true, {{0, 64}, {925, 90}, {1000, 50}, {1435, 50}, {1500, 30}}},
      {"no next note", 0, false, {{0, 64}, {925, 90}}},
  };
  for (const Row& row : rows) {
    Scene s(existing, row.next);
    auto* e = s.t.Add(new CKadelExpPackNrpnNoteCreAbs(s.t.blk, 1, s.list.get(), row.type, 1, 100, -35, 90));
    EXPECT_EQ(e->ConvToWrk(), 0) << row.what;
    EXPECT_EQ(s.Param(), row.after) << row.what;
  }
  // The RPN kind writes status 0x20 and leaves the NRPN of the same number alone.
  Scene s({{0, 64}});
  auto* rpn = s.t.Add(new CKadelExpPackRpnNoteCreAbs(s.t.blk, 1, s.list.get(), 1, 1, 100, 0, 5));
  EXPECT_EQ(rpn->ConvToWrk(), 0);
  EXPECT_EQ(s.Param(0x20), (Points{{960, 5}}));
  EXPECT_EQ(s.Param(), (Points{{0, 64}}));
}

TEST(KadelExpPack, RelativeChangesAddToTheValueInForce) {
  struct Row {
    const char* what;
    Points existing;
    // 1 changes for good. 2 and 6 keep the other events and bring the value back; 2 shifts the
    // kept ones, 6 does not.
    BYTE type;
    char add;
    Points after;
  };
  // 3 - 5 is held at 0 and 120 + 30 at 127. In the third row 50 becomes 55, and 125 + 5 stops at
  // 127; at 1435 the unshifted 125 returns, so the shift ends with the note.
  const Row rows[] = {
      {"limited at 0", {{0, 3}}, 1, -5, {{0, 3}, {960, 0}}},
      {"limited at 127", {{0, 120}}, 1, 30, {{0, 120}, {960, 127}}},
      {"kept events shifted too", {{0, 60}, {1000, 50}, {1200, 125}}, 2, 5,
       {{0, 60}, {960, 65}, {1000, 55}, {1200, 127}, {1435, 125}}},
      {"kept events unchanged", {{0, 60}, {1000, 50}}, 6, 5, {{0, 60}, {960, 65}, {1000, 50}, {1435, 50}}},
  };
  for (const Row& row : rows) {
    Scene s(row.existing);
    auto* e = s.t.Add(new CKadelExpPackNrpnNoteCreRel(s.t.blk, 1, s.list.get(), row.type, 1, 100, 0, row.add));
    EXPECT_EQ(e->ConvToWrk(), 0) << row.what;
    EXPECT_EQ(s.Param(), row.after) << row.what;
  }
  // Without an earlier event the parameter's default is the start (127 for MSB 26).
  Scene s({}, true, 26, 0);
  // 127 - 7 = 120. Type 1 brings nothing back, so this stays the parameter's only event.
  auto* e = s.t.Add(new CKadelExpPackNrpnNoteCreRel(s.t.blk, 1, s.list.get(), 1, 26, 0, 0, -7));
  EXPECT_EQ(e->ConvToWrk(), 0);
  EXPECT_EQ(s.Param(0x10, 26, 0), (Points{{960, 120}}));
}

TEST(KadelExpPack, NoUsableTargetFailsAndReports) {
  Scene s({});
  auto empty = ExpTree::List({});
  auto* e = s.t.Add(new Heard<CKadelExpPackRpnNoteCreRel>(s.t.blk, 1, empty.get(), 0, 1, 100, 0, 1));
  // An empty list counts as a failure, not as a pass with nothing to do.
  EXPECT_EQ(e->ConvToWrk(), 1);
  ASSERT_EQ(e->said.size(), 1u);
  EXPECT_EQ(e->said[0][1], et::kRpnAtTimeFailed);
  EXPECT_EQ(e->said[0][2], "ConvToWrk => CreWrkPackRpn");

  struct Row {
    CKadelExpEvnt* e;
    std::string line;
  };
  const std::string events = "1{:w" + std::to_string(s.note->GetEvntNo()) + "}";
  // Negative offsets and changes have to keep their sign in the text.
  const Row rows[] = {
      {new CKadelExpPackNrpnNoteCreAbs(s.t.blk, 2, s.list.get(), 1, 1, 100, -35, 90),
       "e2:CKadelExpPackNrpnNoteCreAbs( " + events + ", 1, 1, 100, -35, 90 )"},
      {new CKadelExpPackRpnNoteCreRel(s.t.blk, 3, s.list.get(), 12, 0, 36, -5, -5),
       "e3:CKadelExpPackRpnNoteCreRel( " + events + ", 12, 0, 36, -5, -5 )"},
  };
  for (const Row& row : rows) {
    s.t.Add(row.e);
    EXPECT_EQ(Line(row.e), row.line);
    EXPECT_EQ(CopiedLine(row.e, s.t.blk), row.line);
  }
}

}  // namespace
