// Library-file note ornaments: each kind's insertion checked against the same toolkit
// insertion made directly on a twin of the fixture, the target notes deleted in the second
// pass only after a successful first one, and the kinds' failures and texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpFileNote.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/tests/ExprFixture.h"
#include "kadel/tests/LibraryFixture.h"

using namespace kadeltest;
namespace et = zep::kadel::exptext;

namespace {

using NoteRows = std::vector<std::tuple<int64_t, int, int, int64_t>>;
// Rows hold start, key, velocity and gate in list order. Event numbers and addresses are left out
// because they may differ between twin blocks, but a different insertion order still makes two
// results unequal.
NoteRows NotesOf(CKadelWrkBlk* blk) {
  NoteRows out;
  for (POSITION p = blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = blk->GetNext(p);
    if (e->GetStatus() == 0x90) out.emplace_back(e->GetTime(), e->GetPost1(), e->GetPost2(), e->GetGateTime());
  }
  return out;
}

class ExprFileNote : public LibraryFolder {
 protected:
  // The base set-up runs first and may skip or fail. Either one only leaves the base function, so
  // the state is checked again here before any file is made.
  void SetUp() override {
    LibraryFolder::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Each triple is start, key and length: the last note starts at 120 and lasts 120, which gives
    // the 240 passed as the file's length. Key 60 stands for the target note's own pitch.
    Make("mord.mid", Notes({{0, 60, 60}, {60, 62, 60}, {120, 60, 120}}), 240);
    // Key 61 is there on purpose: this figure serves the case in which every insertion has to
    // fail.
    Make("odd.mid", Notes({{0, 60, 60}, {60, 61, 60}}), 120);
    Make("turn.mid", Notes({{0, 62, 60}, {60, 60, 60}, {120, 59, 60}, {180, 60, 60}}), 240);
    Make("body.mid", Notes({{0, 60, 30}, {30, 62, 30}}), 60);
    Make("lead.mid", Notes({{0, 62, 30}}), 30);
    Make("end.mid", Notes({{0, 59, 30}, {30, 60, 30}}), 60);
    Make("glis.mid", Notes({{0, 60, 30}, {30, 62, 30}, {60, 64, 30}}), 90);
    Make("trml.mid", Notes({{0, 60, 30}, {30, 60, 30}}), 60);
  }
};

// Notes 64 at 0 and 67 at 960 (gate 480), in C major with four beats of 480.
struct Scene {
  ExpTree t;
  std::vector<CKadelWrkEvnt*> notes;
  std::unique_ptr<CKadelEvntList> list;
  // `notes` and `list` point to the same events, in the order given. Tests index `notes` by that
  // order, and the conversions walk `list`, so both have to be filled from the same loop.
  explicit Scene(std::initializer_list<std::pair<int64_t, int>> at = {{0, 64}, {960, 67}}) {
    t.w.Beat(1, 4, 4);
    for (auto [time, key] : at) notes.push_back(t.w.Note(time, static_cast<BYTE>(key), 80, 480));
    list = std::make_unique<CKadelEvntList>();
    for (auto* n : notes) list->AddTail(n);
  }
  CKadelWrk* W() { return &t.w.wrk; }
  CKadelWrkBlk* B() { return t.w.blk; }
  // Asks the work data whether it still contains the event. `notes` keeps its pointers after a
  // second pass, so check here before reading through one of them.
  bool Held(int i) const { return t.w.wrk.IsEvntPos(notes[i]) != 0; }
};

// Returns the length of the figure's note range and leaves its start in `first`. The direct
// insertions need both values, and `first` is read back here, so it must not be null.
int64_t SpanOf(CKadelEvntList* figure, int64_t* first) {
  int64_t last = 0;
  CKadelWrkUtil::GetNoteTimeRange(figure, first, &last);
  return last - *first;
}

TEST_F(ExprFileNote, MordentsAndTurnsOnEveryNote) {
  {
    // `s` receives the conversion and `d` the direct toolkit calls. Both start from identical
    // notes, so any difference in the end comes from the conversion.
    Scene s, d;
    auto* e = s.t.Add(new CKadelExpFileSmfNoteMord2(s.t.blk, 1, s.list.get(), "mord.mid", 240, 0, 0, 0));
    ASSERT_EQ(e->ConvToWrk(), 0);
    CKadelEvntList* figure = Library("mord.mid");
    int64_t first = 0;
    const int64_t span = SpanOf(figure, &first);
    for (auto [t, key] : {std::pair<int64_t, BYTE>{0, 64}, {960, 67}})
      ASSERT_EQ(CKadelWrkUtil::InsertNoteMord(d.W(), d.B(), figure, key, 80, 0, 0, 0, t, 240, first, span), 0);
    EXPECT_EQ(NotesOf(s.B()), NotesOf(d.B()));
    // The first pass only adds: 2 targets still in place plus 3 figure notes for each of them make
    // 8. Equality with the twin alone would not show that anything was inserted.
    EXPECT_EQ(NotesOf(s.B()).size(), 2u + 6u);
    ASSERT_EQ(e->ConvToWrk2(), 0);
    EXPECT_FALSE(s.Held(0));
    EXPECT_FALSE(s.Held(1));
  }
  {
    Scene s, d;
    auto* e = s.t.Add(new CKadelExpFileSmfNoteTurn2(s.t.blk, 1, s.list.get(), "turn.mid", 480, 0, 0, 0));
    ASSERT_EQ(e->ConvToWrk(), 0);
    CKadelEvntList* figure = Library("turn.mid");
    int64_t first = 0;
    const int64_t span = SpanOf(figure, &first);
    for (auto [t, key] : {std::pair<int64_t, BYTE>{0, 64}, {960, 67}}) {
      // Turns are checked against the trill insertion, which also hands back an event through its
      // last argument. Nothing follows a turn, so that result is not read.
      CKadelWrkEvnt* last = nullptr;
      ASSERT_EQ(CKadelWrkUtil::InsertNoteTrill(d.W(), d.B(), figure, key, 80, 0, 0, 0, t, 480, first, span, 0, &last), 0);
    }
    EXPECT_EQ(NotesOf(s.B()), NotesOf(d.B()));
  }
  {
    // A figure note outside 59, 60 and 62 fails every insertion; the targets stay.
    Scene s;
    auto* e = s.t.Add(new Heard<CKadelExpFileSmfNoteMord2>(s.t.blk, 1, s.list.get(), "odd.mid", 240, 0, 0, 0));
    const int rc = e->ConvToWrk();
    EXPECT_NE(rc, 0);
    ASSERT_EQ(e->said.size(), 3u);  // one per note, then the conversion's
    // The inner index picks the text: 0 message, 1 detail, 2 where, 3 value. The outer one is the
    // order of reporting, so entries 0 and 1 belong to the two notes and entry 2 to the whole
    // conversion.
    EXPECT_EQ(e->said[0][1], et::kMordFailed);
    EXPECT_EQ(e->said[0][2], "ConvToWrk -> InsertNoteMord2");
    EXPECT_EQ(e->said[0][3], et::kBadLibraryNotes);
    EXPECT_EQ(e->said[2][2], "ConvToWrk -> CreWrkSmfNoteMord2");
    // The failed result is recorded on the expression before the second pass runs. With it set,
    // the pass still returns 0 but must leave both targets in the block.
    e->SetError(rc);
    EXPECT_EQ(e->ConvToWrk2(), 0);
    EXPECT_TRUE(s.Held(0) && s.Held(1));
  }
}

TEST_F(ExprFileNote, GlissandosBetweenNeighbours) {
  Scene s({{0, 60}, {480, 67}, {960, 72}}), d({{0, 60}, {480, 67}, {960, 72}});
  auto* e = s.t.Add(new CKadelExpFileSmfNoteGlis1(s.t.blk, 1, s.list.get(), "glis.mid", 240));
  ASSERT_EQ(e->ConvToWrk(), 0);
  CKadelEvntList* figure = Library("glis.mid");
  int64_t first = 0;
  const int64_t span = SpanOf(figure, &first);
  // Three notes give two glissandos, each starting at its left note: 60 to 67 at tick 0, then 67
  // to 72 at tick 480. The last note is only a goal and gets no figure of its own.
  ASSERT_EQ(CKadelWrkUtil::InsertNoteGlis(d.W(), d.B(), figure, 60, 67, 80, 0, 240, first, span), 0);
  ASSERT_EQ(CKadelWrkUtil::InsertNoteGlis(d.W(), d.B(), figure, 67, 72, 80, 480, 240, first, span), 0);
  EXPECT_EQ(NotesOf(s.B()), NotesOf(d.B()));
  ASSERT_EQ(e->ConvToWrk2(), 0);
  EXPECT_FALSE(s.Held(0));
  EXPECT_FALSE(s.Held(1));
  EXPECT_TRUE(s.Held(2));  // the goal note stays

  // A single note has no neighbour to glide to, so the conversion returns 1 instead of succeeding
  // with nothing done.
  Scene one({{0, 60}});
  auto* single = one.t.Add(new CKadelExpFileSmfNoteGlis1(one.t.blk, 1, one.list.get(), "glis.mid", 240));
  EXPECT_EQ(single->ConvToWrk(), 1);
  Scene empty({});
  auto* arpg = empty.t.Add(new CKadelExpFileSmfNoteArpg(empty.t.blk, 1, empty.list.get(), "glis.mid", 240));
  EXPECT_EQ(arpg->ConvToWrk(), 1);
}

TEST_F(ExprFileNote, TrillsInThreeParts) {
  {
    Scene s({{0, 64}}), d({{0, 64}});
    // Of the 480 ticks, 60 go to the lead-in and 120 to the ending. The body gets 480 - 60 - 120 =
    // 300 ticks from tick 60, and the ending starts at 480 - 120 = 360.
    auto* e = s.t.Add(
        new CKadelExpFileSmfNoteTril3(s.t.blk, 1, s.list.get(), "lead.mid", "body.mid", "end.mid", 480, 60, 120, 0, 0, 0));
    ASSERT_EQ(e->ConvToWrk(), 0);
    int64_t f1 = 0, f2 = 0, f3 = 0;
    CKadelEvntList *lead = Library("lead.mid"), *body = Library("body.mid"), *end = Library("end.mid");
    const int64_t s1 = SpanOf(lead, &f1), s2 = SpanOf(body, &f2), s3 = SpanOf(end, &f3);
    CKadelWrkEvnt *front = nullptr, *back = nullptr, *last = nullptr;
    ASSERT_EQ(CKadelWrkUtil::InsertNoteTrill(d.W(), d.B(), lead, 64, 80, 0, 0, 0, 0, 60, f1, s1, 0, &front), 0);
    ASSERT_EQ(CKadelWrkUtil::InsertNoteTrill(d.W(), d.B(), end, 64, 80, 0, 0, 0, 360, 120, f3, s3, 1, &back), 0);
    // The body goes in last although it sounds in the middle: it takes the keys of the events
    // handed back by the lead-in and ending insertions, or -1 where there is none. Inserting it
    // earlier would leave both keys unknown.
    ASSERT_EQ(CKadelWrkUtil::InsertNoteTrill(d.W(), d.B(), body, 64, 80, 0, 0, 0, 60, 300, f2, s2, 1,
                                             front ? front->GetPost1() : -1, back ? back->GetPost1() : -1, &last),
              0);
    EXPECT_EQ(NotesOf(s.B()), NotesOf(d.B()));
    ASSERT_EQ(e->ConvToWrk2(), 0);
    EXPECT_FALSE(s.Held(0));
  }
  {
    Scene s({{0, 64}});
    auto* noBody = s.t.Add(new Heard<CKadelExpFileSmfNoteTril3>(s.t.blk, 1, s.list.get(), "lead.mid", "body.mid",
                                                                 "end.mid", 480, 240, 240, 0, 0, 0));
    EXPECT_EQ(noBody->ConvToWrk(), 1);  // lead-in and ending leave the body no length
    ASSERT_FALSE(noBody->said.empty());
    EXPECT_EQ(noBody->said[0][1], et::kTrillBodyFailed);
    auto* noLead = s.t.Add(new CKadelExpFileSmfNoteTril3(s.t.blk, 2, s.list.get(), "lead.mid", "body.mid", "end.mid",
                                                          480, 0, 120, 0, 0, 0));
    EXPECT_EQ(noLead->ConvToWrk(), 0);  // no lead-in: the body is fitted without one
  }
  Scene s({{0, 64}});
  // The set-up makes neither x.mid nor y.mid. Both are reported, front before body, so the first
  // failed load does not end the checking; a third text follows them.
  auto* missing = s.t.Add(new Heard<CKadelExpFileSmfNoteTril3>(s.t.blk, 1, s.list.get(), "x.mid", "y.mid", "end.mid",
                                                                480, 60, 120, 0, 0, 0));
  EXPECT_EQ(missing->ConvToWrk(), 1);
  ASSERT_EQ(missing->said.size(), 3u);
  EXPECT_EQ(missing->said[0][3], et::kNoFrontLibrary);
  EXPECT_EQ(missing->said[1][3], et::kNoBodyLibrary);
  // Only the target is left in the block, so the ending was not inserted either, although its file
  // exists.
  EXPECT_EQ(NotesOf(s.B()).size(), 1u);
}

TEST_F(ExprFileNote, TremolosUnsupportedKindsAndTexts) {
  Scene s, d;
  auto* zero = s.t.Add(new CKadelExpFileSmfNoteTrml1(s.t.blk, 1, s.list.get(), "trml.mid", 480, 0, 0, 0));
  EXPECT_NE(zero->ConvToWrk(), 0);  // a number of 0 fails
  auto* trml = s.t.Add(new CKadelExpFileSmfNoteTrml1(s.t.blk, 2, s.list.get(), "trml.mid", 480, 4, 0, 0));
  ASSERT_EQ(trml->ConvToWrk(), 0);
  CKadelEvntList* figure = Library("trml.mid");
  for (auto [t, key] : {std::pair<int64_t, BYTE>{0, 64}, {960, 67}})
    ASSERT_EQ(CKadelWrkUtil::InsertNoteTrml(d.W(), d.B(), figure, key, 80, 4, 0, 0, t, 480), 0);
  // The conversion with number 0 ran on the same scene earlier. Equality with the twin therefore
  // also shows that its failure left no notes behind.
  EXPECT_EQ(NotesOf(s.B()), NotesOf(d.B()));

  // A list prints as its count followed by the event numbers. The numbers are read from the
  // events, so the expected text does not depend on how the fixture numbers them.
  const std::string events =
      "2{:w" + std::to_string(s.notes[0]->GetEvntNo()) + ",:w" + std::to_string(s.notes[1]->GetEvntNo()) + "}";
  auto* turn = s.t.Add(new Heard<CKadelExpFileSmfNoteTurn>(s.t.blk, 3, s.list.get(), "turn.mid", 480, 2, -1, 1, 0));
  auto* tril = s.t.Add(new Heard<CKadelExpFileSmfNoteTril2>(s.t.blk, 4, s.list.get(), "a.mid", "b.mid", "c.mid", 480,
                                                             60, 90, 1, 2, 3, 1, 0, -1));
  // Taken after the tremolo conversion, so its notes are part of the state that the two
  // unsupported kinds must leave unchanged.
  const NoteRows before = NotesOf(s.B());
  EXPECT_EQ(turn->ConvToWrk(), 1);
  EXPECT_EQ(tril->ConvToWrk(), 1);
  EXPECT_EQ(NotesOf(s.B()), before);
  EXPECT_EQ(turn->said[0][1], et::kTurnUnsupported);
  EXPECT_EQ(tril->said[0][1], et::kTrillUnsupported);
  struct Row {
    CKadelExpEvnt* e;
    std::string line;
  };
  // The number given to each constructor comes back as the e-prefix. The tremolo has been through
  // its first pass only, so its targets still exist and can be listed.
  const Row rows[] = {
      {turn, "e3:CKadelExpFileSmfNoteTurn( " + events + ", \"turn.mid\", 480, 2, -1, 1, 0 )"},
      {tril, "e4:CKadelExpFileSmfNoteTril2( " + events + ", \"a.mid\", \"b.mid\", \"c.mid\", 480, 60, 90, 1, 2, 3, 1, 0, -1 )"},
      {trml, "e2:CKadelExpFileSmfNoteTrml1( " + events + ", \"trml.mid\", 480, 4, 0, 0 )"},
      {s.t.Add(new CKadelExpFileSmfNoteTrml2(s.t.blk, 5, s.list.get(), s.list.get(), "trml.mid", 480, 3, 5, 6, -2, 4)),
       "e5:CKadelExpFileSmfNoteTrml2( " + events + ", " + events + ", \"trml.mid\", 480, 3, 5, 6, -2, 4 )"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Line(row.e), row.line);
    // The copy is made with the same number for the same block, so its line must match in full; an
    // argument lost or swapped in copying shows up here.
    EXPECT_EQ(CopiedLine(row.e, s.t.blk), row.line);
  }
}

}  // namespace
