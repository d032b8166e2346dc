// Layers: notes on a second part beside the target notes, the layer blocks found or made for
// them, the voice switched before a layered note, and what the kinds refuse.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpLayer.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/tests/ExprFixture.h"
#include "kadel/work/KadelWrkUtil.h"

using namespace kadeltest;
namespace et = zep::kadel::exptext;

namespace {

// (start, key, gate) of a block's notes, and (time, msb, lsb, program) of its voice events.
using Notes = std::vector<std::tuple<int64_t, int, int64_t>>;
using Voices = std::vector<std::tuple<int64_t, int, int, int>>;

Notes NotesOf(CKadelWrkBlk* blk) {
  Notes out;
  for (POSITION p = blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = blk->GetNext(p);
    // Voice events share the layer blocks with the notes, so the status test is what lets a layer
    // be compared note by note.
    if (e->GetStatus() == 0x90) out.emplace_back(e->GetTime(), e->GetPost1(), e->GetGateTime());
  }
  return out;
}

Voices VoicesOf(CKadelWrkBlk* blk) {
  Voices out;
  for (POSITION p = blk->GetHeadPos(); p;) {
    CKadelWrkEvnt* e = blk->GetNext(p);
    if (e->GetStatus() == 0x30) out.emplace_back(e->GetTime(), e->GetPost1(), e->GetPost2(), e->GetPost3());
  }
  return out;
}

// Sort and SetCondPos come last, once status, time and values are set, because the event's place
// in the block depends on its time. A failing ASSERT_EQ leaves just this helper, and the calling
// test goes on without the voice.
void Voice(Work& w, int64_t time, BYTE msb, BYTE lsb, BYTE program) {
  CKadelWrkEvnt* e = nullptr;
  ASSERT_EQ(CKadelWrkUtil::CreateWrkEvnt(&w.wrk, w.blk, &e), 0);
  e->SetStatus(0x30);
  e->SetTime(time, 1);
  e->SetPost1(msb);
  e->SetPost2(lsb);
  e->SetPost3(program);
  w.blk->Sort(e, 1);
  w.blk->SetCondPos(e);
}

TEST(KadelExpLayer, BowCutsEachNoteIntoDivisions) {
  struct Row {
    const char* what;
    int64_t start, gate;
    bool voice;
    Notes layered;
    Voices voices;
  };
  // A gate of 400 holds three divisions of 120 and a rest of 40, which becomes a short last note;
  // 360 divides evenly and leaves none. The voice is written 5 ticks ahead of the note, 960 - 5 =
  // 955, and for a note at 3 it is held at 0.
  const Row rows[] = {
      {"with a rest", 960, 400, false, {{960, 60, 120}, {1080, 60, 120}, {1200, 60, 120}, {1320, 60, 40}}, {}},
      {"exact divisions", 960, 360, false, {{960, 60, 120}, {1080, 60, 120}, {1200, 60, 120}}, {}},
      {"the source's voice first", 960, 120, true, {{960, 60, 120}}, {{955, 1, 2, 3}}},
      {"a voice before tick 5", 3, 120, true, {{3, 60, 120}}, {{0, 1, 2, 3}}},
  };
  for (const Row& row : rows) {
    ExpTree t;
    if (row.voice) Voice(t.w, 0, 1, 2, 3);
    auto* note = t.w.Note(row.start, 60, 80, row.gate);
    auto list = ExpTree::List({note});
    auto* e = t.Add(new CKadelExpLayerBow1(t.blk, 1, list.get(), 0, 120));
    ASSERT_EQ(e->ConvToWrk(), 0) << row.what;
    CKadelWrkBlk* layer = e->GetMidWrkBlkPtr(1);
    ASSERT_NE(layer, nullptr) << row.what;
    EXPECT_NE(layer, t.w.blk) << row.what;
    EXPECT_EQ(NotesOf(layer), row.layered) << row.what;
    EXPECT_EQ(VoicesOf(layer), row.voices) << row.what;
  }
}

// An offset of -60 moves the starts 30 and 480 to 0 and 420. The second expression has the same
// layer and source block, so it finds the existing layer block and adds its two notes to it, which
// makes four.
TEST(KadelExpLayer, PrivateAndCommonLayerBlocks) {
  ExpTree t;
  t.w.blk->SetBlkName("Vln");
  auto* a = t.w.Note(30, 60, 80, 240);
  auto* b = t.w.Note(480, 62, 80, 240);
  auto list = ExpTree::List({a, b});
  // A private layer: one block per source block at index layer + 1, named after the source.
  auto* own = t.Add(new CKadelExpLayerNote1(t.blk, 1, list.get(), 0, 0, -60, 100, 72, 90, 0, 0, 40));
  ASSERT_EQ(own->ConvToWrk(), 0);
  CKadelWrkBlk* layer = own->GetMidWrkBlk2Ptr(t.w.blk, 1);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetBlkName(), "Vln-L1");
  EXPECT_EQ(NotesOf(layer), (Notes{{0, 72, 100}, {420, 72, 100}}));  // never before tick 0
  EXPECT_EQ(VoicesOf(layer), (Voices{{0, 0, 0, 40}}));               // once: then it is in force
  auto* again = t.Add(new CKadelExpLayerNote1(t.blk, 2, list.get(), 0, 0, 0, 100, 74, 90, 0, 0, 40));
  ASSERT_EQ(again->ConvToWrk(), 0);
  EXPECT_EQ(again->GetMidWrkBlk2Ptr(t.w.blk, 1), layer);
  EXPECT_EQ(NotesOf(layer).size(), 4u);

  // A common layer shared by every source block.
  auto* shared = t.Add(new CKadelExpLayerNote1(t.blk, 3, list.get(), 1, 0, 0, 100, 76, 90, 0, 0, 40));
  ASSERT_EQ(shared->ConvToWrk(), 0);
  CKadelWrkBlk* common = shared->GetMidCommonWrkBlkPtr(0);
  ASSERT_NE(common, nullptr);
  EXPECT_NE(common, layer);
  EXPECT_EQ(common->GetBlkName(), "L0");
  EXPECT_EQ(NotesOf(common), (Notes{{30, 76, 100}, {480, 76, 100}}));
}

TEST(KadelExpLayer, RefusalsAndPartialLayering) {
  {
    ExpTree t;
    auto* a = t.w.Note(0, 60, 80, 240);
    auto* cc = t.w.Cc(480, 7, 1);
    auto list = ExpTree::List({a, cc});
    // Targets are handled one after the other, so the note ahead of the controller is already
    // layered when the conversion fails, and it stays in the layer block.
    auto* e = t.Add(new Heard<CKadelExpLayerNote1>(t.blk, 1, list.get(), 0, 0, 0, 100, 72, 90, 0, 0, 0));
    EXPECT_EQ(e->ConvToWrk(), 1);  // the last target is no note
    EXPECT_EQ(NotesOf(e->GetMidWrkBlk2Ptr(t.w.blk, 1)), (Notes{{0, 72, 100}}));
    ASSERT_FALSE(e->said.empty());
    EXPECT_EQ(e->said.back()[1], et::kAddNoteFailed);
  }
  {
    ExpTree t;
    auto* a = t.w.Note(0, 60, 80, 240);
    auto list = ExpTree::List({a});
    auto* bow = t.Add(new Heard<CKadelExpLayerBow1>(t.blk, 1, list.get(), 0, 0));
    EXPECT_EQ(bow->ConvToWrk(), 1);  // a division size of 0 is refused
    EXPECT_EQ(bow->GetMidWrkBlkPtr(1), nullptr);
    ASSERT_EQ(bow->said.size(), 1u);
    EXPECT_EQ(bow->said[0][3], "DevSize = 0");
    auto* bow2 = t.Add(new CKadelExpLayerBow2(t.blk, 2, list.get(), 0, 0, 0));
    EXPECT_EQ(bow2->ConvToWrk(), 1);
    // These expressions start with a TgNeed of 2. With 1 they refuse to convert, although their
    // other arguments are acceptable.
    for (CKadelExpEvnt* one : std::initializer_list<CKadelExpEvnt*>{
             new CKadelExpLayerBow1(t.blk, 3, list.get(), 0, 120), new CKadelExpLayerBow2(t.blk, 4, list.get(), 0, 0, 120),
             new CKadelExpLayerNote1(t.blk, 5, list.get(), 0, 0, 0, 100, 72, 90, 0, 0, 0)}) {
      t.Add(one);
      EXPECT_EQ(one->GetTgNeed(), 2);
      one->SetTgNeed(1);
      EXPECT_EQ(one->ConvToWrk(), 1);
    }
    // The count is taken after all the refused conversions on this tree, so a layer track made by
    // one of them before it gave up would show here.
    EXPECT_EQ(t.w.wrk.GetCount(), 2);  // no layer track was made
  }
}

// The events of the second list are reused instead of new ones being made. The controller moves to
// the layer block and turns into a note: start 100 - 20 = 80, key 67, length 50 and velocity 70.
// It must therefore be looked for in the layer afterwards, no longer in the source block.
TEST(KadelExpLayer, SecondEventsBecomeTheLayeredNotes) {
  ExpTree t;
  auto* a = t.w.Note(100, 60, 80, 240);
  auto* spare = t.w.Cc(0, 7, 1);
  auto list = ExpTree::List({a});
  auto second = ExpTree::List({spare});
  auto* e = t.Add(new CKadelExpLayerNote2(t.blk, 1, list.get(), 0, 0, -20, 50, 67, 70, 0, 0, 0, second.get()));
  ASSERT_EQ(e->ConvToWrk(), 0);
  CKadelWrkBlk* layer = e->GetMidWrkBlk2Ptr(t.w.blk, 1);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(spare->GetOwner(), layer);
  EXPECT_EQ(NotesOf(layer), (Notes{{80, 67, 50}}));
  EXPECT_EQ(spare->GetPost2(), 70);
  const std::string events = "1{:w" + std::to_string(a->GetEvntNo()) + "}";
  // The reused event is named by number in the text, as the last argument. The number is read
  // after the conversion, when the event already belongs to the layer block.
  const std::string made = "1{:w" + std::to_string(spare->GetEvntNo()) + "}";
  EXPECT_EQ(Line(e), "e1:CKadelExpLayerNote2( " + events + ", 0, 0, -20, 50, 67, 70, 0, 0, 0, " + made + " )");
  EXPECT_EQ(CopiedLine(e, t.blk), Line(e));
  auto* bow = t.Add(new CKadelExpLayerBow2(t.blk, 2, list.get(), 1, 3, 240));
  EXPECT_EQ(Line(bow), "e2:CKadelExpLayerBow2( " + events + ", 1, 3, 240 )");
  EXPECT_EQ(CopiedLine(bow, t.blk), Line(bow));
}

}  // namespace
