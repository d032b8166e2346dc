// Event references inside expression parameters ("3{:w12,:w13,:w14}"): references to events
// of the position table, references that make new events, and refused references that leave
// neither a list nor half-made events behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/loader/KadelLoadMgr.h"

namespace {

// Work data whose position table holds the notes 1, 2 and 3 of one block.
struct Table {
  CKadelWrk w;
  CKadelWrkBlk* b;
  Table() {
    auto* t = new CKadelWrkTrk(&w, 1, 0, 0);
    w.AddTail(t);
    b = new CKadelWrkBlk(t, 0);
    t->AddTail(b);
    for (DWORD no = 1; no <= 3; ++no) {
      auto* e = new CKadelWrkEvnt(b, no);
      e->SetStatus(0x90);
      b->AddTail(e, 1);
    }
  }
};

std::vector<DWORD> Numbers(CKadelEvntList* l) {
  std::vector<DWORD> out;
  for (POSITION p = l ? l->GetHeadPosition() : nullptr; p;) out.push_back(l->GetNext(p)->GetEvntNo());
  return out;
}

}  // namespace

TEST(EvntList, ReferencesToHeldEvents) {
  struct Row {
    const char* text;
    DWORD count;
    bool ok;
    std::vector<DWORD> numbers;
    const char* rest;
  };
  const Row rows[] = {
      {"{:w1,:w2,:w3}),x", 3, true, {1, 2, 3}, "}),x"},
      {"{:w3,:w1}),x", 5, true, {3, 1}, "}),x"},  // the "}" ends the list before the count
      {"{:w1,:w2,:w3})", 2, true, {1, 2}, ",:w3})"},
      {"{:w2})", 0, true, {}, "{:w2})"},  // a count of 0 reads nothing
      {"{:w??})", 1, false, {}, ""},      // an event without a number names none
      {"{:w2x})", 1, false, {}, ""},
      {"{:w9})", 1, false, {}, ""},  // not in the table
      {"{:e1})", 1, false, {}, ""},
      {"{:w1}", 1, false, {}, ""},  // nothing after the list
      {"", 1, false, {}, ""},
      {"{:w1,:w16777216})", 2, false, {}, ""},
  };
  for (const Row& r : rows) {
    Table t;
    CKadelLoadMgr loader(&t.w, nullptr, nullptr, nullptr, nullptr, nullptr);
    auto* list = new CKadelEvntList;
    CExString text(r.text);
    EXPECT_EQ(loader.LoadWrkEvntList(text, r.count, &list), r.ok ? 0 : 1) << r.text;
    if (!r.ok) {
      EXPECT_EQ(list, nullptr) << r.text;
      continue;
    }
    EXPECT_EQ(Numbers(list), r.numbers) << r.text;
    EXPECT_EQ(text.str(), r.rest) << r.text;
    delete list;
  }
}

TEST(EvntList, ReferencesThatMakeEvents) {
  Table t;
  CKadelLoadMgr loader(&t.w, nullptr, nullptr, nullptr, nullptr, nullptr);
  auto* list = new CKadelEvntList;
  CExString text("{:w7,:w8}),");
  ASSERT_EQ(loader.LoadWrkEvntList2(text, 2, &list), 0);
  ASSERT_EQ(Numbers(list), (std::vector<DWORD>{7, 8}));
  CKadelWrkEvnt* e = nullptr;
  ASSERT_EQ(t.w.GetEvntPos(7, &e), 0);
  EXPECT_EQ(e, list->GetHead());
  EXPECT_EQ(e->GetOwner(), nullptr);
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* m = list->GetNext(p);
    t.w.DeleteEvntPos(m);
    delete m;
  }
  delete list;
}

TEST(EvntList, RefusedReferencesTakeBackTheEventsTheyMade) {
  const char* bad[] = {"{:w7,:w2})", "{:w7,:w8,:w??})", "{:w7,:w7})", "{:w7,:w8}"};
  for (const char* s : bad) {
    Table t;
    CKadelLoadMgr loader(&t.w, nullptr, nullptr, nullptr, nullptr, nullptr);
    auto* list = new CKadelEvntList;
    CExString text(s);
    EXPECT_EQ(loader.LoadWrkEvntList2(text, 3, &list), 1) << s;
    EXPECT_EQ(list, nullptr) << s;
    CKadelWrkEvnt* e = nullptr;
    EXPECT_NE(t.w.GetEvntPos(7, &e), 0) << s;  // no entry left for the event it made
    EXPECT_NE(t.w.GetEvntPos(8, &e), 0) << s;
    ASSERT_EQ(t.w.GetEvntPos(2, &e), 0) << s;  // the held events are untouched
    EXPECT_EQ(e->GetOwner(), t.b);
  }
  // An empty text before the first reference leaves the list as it was.
  Table t;
  CKadelLoadMgr loader(&t.w, nullptr, nullptr, nullptr, nullptr, nullptr);
  auto* list = new CKadelEvntList;
  CExString empty;
  EXPECT_EQ(loader.LoadWrkEvntList2(empty, 1, &list), 1);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->IsEmpty());
  delete list;
  CKadelEvntList* none = nullptr;
  CExString text("{:w1})");
  EXPECT_EQ(loader.LoadWrkEvntList(text, 1, &none), 1);
}
