// Sounding-together tests and swing warps on small blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/rules/search/KadelSrchChord.h"
#include "kadel/rules/search/KadelSrchSwing.h"
#include "kadel/tests/SrchFake.h"
#include "kadel/tests/WorkFixture.h"

using kadeltest::FakeData;
using kadeltest::FakeSet;
using kadeltest::FakeSrchHost;
using kadeltest::MakeSrch;
using kadeltest::SrchArg;
using kadeltest::SrchMaker;

namespace {

// Track 1: n0 (0-480) and n1 (0-240) a chord, n2 touching n0's end, n3 held 1000-2000, n4 from
// 1900 and n5 from 1990 under it, n6 at 2990-3090; track 2: w0 held from 3000.
struct Scene {
  kadeltest::Work work;
  std::vector<CKadelWrkEvnt*> n;
  FakeSrchHost host;
  FakeSet set;
  Scene() {
    // The second block has to exist before the loop, which hands it to work.Note for the row
    // marked other; the remaining rows pass nullptr and leave the choice of block to the fixture.
    CKadelWrkBlk* other = work.wrk.NewTrk(0)->NewBlk();
    const struct {
      int64_t t, gate;
      BYTE key;
      bool other;
    } notes[] = {{0, 480, 60, false},  {0, 240, 64, false},   {480, 100, 67, false}, {1000, 1000, 40, false},
                 {1900, 50, 72, false}, {1990, 5, 74, false}, {2990, 100, 76, false}, {3000, 1000, 30, true}};
    for (const auto& x : notes) {
      // Push order fixes the numbers used by the table below: n[0] to n[6] are n0 to n6, and n[7]
      // is w0.
      n.push_back(work.Note(x.t, x.key, 90, x.gate, x.other ? other : nullptr));
      n.back()->NewErrArray();
    }
    set.wrk = &work.wrk;
    set.current = n[0];
    host.marking = &set;
  }
  // Turns note i into a search argument by storing it in an event data object and returning a
  // reference to that. i must be 0 to 7, because the vector index is not checked.
  CKadelRulElm* Ev(int i) {
    FakeData* d = host.Data("CKadelRulDataEvnt", 1);
    d->note = n[static_cast<size_t>(i)];
    return host.Ref(d, 1);
  }
};

}  // namespace

// Notes count as sounding together when their overlap exceeds the margin. n0 and n1 share 0 to
// 240, so margin 239 gives 1 and margin 240 gives 0; touching notes share 0, which does not exceed
// margin 0. w0 starts at 3000 while n6 sounds until 3090, so 90 exceeds 20, yet HarmoNext gives 0
// there because w0 is on the other track.
TEST(SrchChord, Table) {
  struct Row {
    const char* name;
    SrchMaker make;
    std::vector<int> notes;
    double margin;
    // The last row expects 0 here together with a return of 1, so a refused margin still has to
    // overwrite the output.
    double out;
    int result;
  };
  const Row rows[] = {
      {"chord, margin 0", MakeSrch<CKadelSrchIsChord>(), {0, 1}, 0, 1, 0},
      {"chord, margin 240", MakeSrch<CKadelSrchIsChord>(), {0, 1}, 240, 0, 0},
      {"chord, margin 239", MakeSrch<CKadelSrchIsChord>(), {0, 1}, 239, 1, 0},
      {"chord, negative margin", MakeSrch<CKadelSrchIsChord>(), {1, 0}, -5, 1, 0},
      {"touching notes", MakeSrch<CKadelSrchIsChord>(), {0, 2}, 0, 0, 0},
      {"HarmoPre 100 into a held note", MakeSrch<CKadelSrchHarmoPre>(), {4}, 20, 1, 0},
      {"HarmoPre 10 into a held note", MakeSrch<CKadelSrchHarmoPre>(), {5}, 20, 0, 0},
      {"HarmoPre of a chord note", MakeSrch<CKadelSrchHarmoPre>(), {1}, 1, 0, 0},
      {"HarmoNext sees the later chord note", MakeSrch<CKadelSrchHarmoNext>(), {0}, 1, 1, 0},
      {"HarmoNext misses the earlier chord note", MakeSrch<CKadelSrchHarmoNext>(), {1}, 1, 0, 0},
      {"HarmoWrkNext on another track", MakeSrch<CKadelSrchHarmoWrkNext>(), {6}, 20, 1, 0},
      {"HarmoNext stays in its block", MakeSrch<CKadelSrchHarmoNext>(), {6}, 20, 0, 0},
      {"HarmoWrkPre of the held note's partner", MakeSrch<CKadelSrchHarmoWrkPre>(), {7}, 20, 1, 0},
      {"Harmo margin 0 fails", MakeSrch<CKadelSrchHarmoNext>(), {0}, 0, 0, 1},
  };
  for (const Row& r : rows) {
    Scene s;
    // No row expects -99, so a search that leaves its output unwritten fails even where 0 is
    // expected.
    FakeData* out = s.host.Data("CKadelRulDataVal", 1, -99);
    std::vector<CKadelRulElm*> e;
    // Arguments go by position: the notes, then the margin, then the output.
    for (int i : r.notes) e.push_back(s.Ev(i));
    e.push_back(s.host.Lit(r.margin));
    e.push_back(s.host.Ref(out));
    EXPECT_EQ(r.make(s.host.Set(&s.set), e)->Search(), r.result) << r.name;
    EXPECT_EQ(out->val, r.out) << r.name;
    EXPECT_EQ(s.set.errText.str(), "") << r.name;
  }
}

// With L 480, D 2, N 1 and S 320, the point 240 into a group moves to 320. With flag 1 the note at
// 1200 lies 240 into the group from 960 and moves to 1280; its end at 1440 is a group border and
// stays, leaving 160. With flags 0 the group begins at the note, so the start stays and the end
// moves from 1440 to 1520, giving 320.
TEST(SrchSwing, Warps) {
  struct Row {
    const char* name;
    bool noteInfo;
    std::vector<SrchArg> numbers;  // flags, (fields,) L, D, N, S
    // Rows that fail expect both outputs set to 0, and so does field 10, although it returns
    // success.
    double on, dur;
    int result;
    const char* named;
  };
  const Row rows[] = {
      {"second eighth late", false, {1, 480, 2, 1, 320}, 1280, 160, 0, ""},
      {"on time kept", false, {3, 480, 2, 1, 320}, 1200, 240, 0, ""},
      {"groups from the note", false, {0, 480, 2, 1, 320}, 1200, 320, 0, ""},
      {"off time kept", false, {5, 480, 2, 1, 320}, 1280, 160, 0, ""},
      {"one division", false, {1, 480, 1, 1, 320}, 0, 0, 1, ""},
      {"groups of no length", false, {1, 0, 2, 1, 320}, 0, 0, 1, "0"},
      {"length as a word", false, {1, "long", 2, 1, 320}, 0, 0, 1, "long"},
      {"from note information", true, {1, 0, 1, 480, 2, 1, 320}, 1280, 160, 0, ""},
      {"field 10", true, {1, 10, 1, 480, 2, 1, 320}, 0, 0, 0, ""},
      {"negative field", true, {1, 2, 1, 480, 2, 1, 320}, 0, 0, 1, ""},
  };
  for (const Row& r : rows) {
    kadeltest::Work work;
    CKadelWrkEvnt* note = work.Note(1200, 60, 90, 240);
    note->NewErrArray();
    // Fields 0 and 1 repeat the note's own time and length, so reading them must give the same
    // 1280 and 160 as the first row. Field 2 holds the negative time for the last row.
    note->SetNoteInfo(0, 1200);
    note->SetNoteInfo(1, 240);
    note->SetNoteInfo(2, -1);
    FakeSrchHost host;
    FakeSet set;
    set.wrk = &work.wrk;
    set.current = note;
    FakeData* on = host.Data("CKadelRulDataVal", 40, -99);
    FakeData* dur = host.Data("CKadelRulDataVal", 41, -99);
    FakeData* ev = host.Data("CKadelRulDataEvnt", 1);
    ev->note = note;
    // The event goes second, after the flags. Five numbers, the event and two outputs make the
    // eight elements of a plain row; the two field numbers raise that to ten, which the indexes
    // below rely on.
    std::vector<CKadelRulElm*> e{r.numbers[0].Make(host), host.Ref(ev, 1)};
    for (size_t i = 1; i < r.numbers.size(); ++i) e.push_back(r.numbers[i].Make(host));
    e.push_back(host.Ref(on));
    e.push_back(host.Ref(dur));
    std::unique_ptr<CKadelSrchEvnt> f;
    if (r.noteInfo)
      f = std::make_unique<CKadelSrchNoteInfoSwing>(host.Set(&set), 1, e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7],
                                                    e[8], e[9]);
    else
      f = std::make_unique<CKadelSrchSwing>(host.Set(&set), 1, e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7]);
    // Only zero against nonzero is compared here, unlike the exact return values in the chord
    // table.
    EXPECT_EQ(f->Search() != 0, r.result != 0) << r.name;
    EXPECT_EQ(on->val, r.on) << r.name;
    EXPECT_EQ(dur->val, r.dur) << r.name;
    EXPECT_EQ(set.errText.str(), r.named) << r.name;
  }
}
