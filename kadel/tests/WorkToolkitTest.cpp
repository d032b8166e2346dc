/*
 * Checks the parts of CKadelWrkUtil that turn events into text and back, pack values into event
 * bytes, and edit event lists and blocks. The list tests depend on who owns an event: some lists
 * merely point at events of a block, others hold events the test made and has to delete, and
 * copies must live on after their source is gone. Bend and range edits have to agree between a
 * block's event list and the conditions it records apart from it. Error texts are read through
 * CKadelErr or through a recorder set with SetExpEvnt, both shared by all calls, so they are
 * cleared or detached after use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kadel/expr/KadelExpEvnt.h"
#include "kadel/shell/KadelErr.h"
#include "kadel/tests/WorkFixture.h"
#include "kadel/work/KadelWrkUtil.h"

using kadeltest::Keys;
using kadeltest::Times;
using kadeltest::RecordingExp;
using kadeltest::Work;

namespace {

// ---- names and parameter texts ----

TEST(KadelWrkUtilText, StatusNamesBothWays) {
  struct Case {
    const char* name;
    BYTE status, meta;
  } cases[] = {{"Tempo", 0xFF, 0x51}, {"Note", 0x90, 0},  {"Beat", 0xFF, 0x58}, {"Meter", 0xFF, 0x59},
               {"Maker", 0xFF, 0x06}, {"End", 0xFF, 0x2F}, {"ChPref", 0xFF, 0x20}, {"Cc", 0xB0, 0},
               {"VCE", 0x30, 0},      {"NRPN", 0x10, 0},   {"AfterTouch", 0xD0, 0}, {"SysEx", 0xFF, 0x7F}};
  // Each row is looked up by name and then turned back, so a pair must be unique in both
  // directions to be listed here.
  for (const auto& c : cases) {
    CString name(c.name);
    BYTE s = 0, m = 0;
    EXPECT_EQ(CKadelWrkUtil::GetEvntStatus(name, &s, &m), 0) << c.name;
    EXPECT_EQ(s, c.status) << c.name;
    EXPECT_EQ(m, c.meta) << c.name;
    CString back;
    EXPECT_EQ(CKadelWrkUtil::GetEvntStatus(c.status, c.meta, back), 0);
    EXPECT_EQ(back, c.name);
  }
  CString text;
  // This one works in one direction only: status 0xF0 is named SysEx too, but the name leads to
  // 0xFF with type 0x7F. A meta type without a name of its own, such as 0x21, is called META.
  EXPECT_EQ(CKadelWrkUtil::GetEvntStatus(0xF0, 0, text), 0);
  EXPECT_EQ(text, "SysEx");
  EXPECT_EQ(CKadelWrkUtil::GetEvntStatus(0xFF, 0x21, text), 0);
  EXPECT_EQ(text, "META");

  CKadelErr::Clear();
  // Names are matched with their case, so "maker" does not find "Maker".
  CString unknown("maker");
  EXPECT_EQ(CKadelWrkUtil::GetEvntStatus(unknown, nullptr, nullptr), 1);
  CString content, cls, member, detail;
  CKadelErr::Get(content, cls, member, detail);
  EXPECT_EQ(cls, "CKadelWrkUtil");
  EXPECT_EQ(detail, "\xBD\xC3\xB0\xC0\xBD = maker");
  // A meta status needs a type other than 0, and a note must not have one. The error read
  // afterwards is that of the later call, the note with type 1.
  EXPECT_EQ(CKadelWrkUtil::GetEvntStatus(0xFF, 0, text), 1);
  EXPECT_EQ(CKadelWrkUtil::GetEvntStatus(0x90, 1, text), 1);
  CKadelErr::Get(content, cls, member, detail);
  EXPECT_EQ(detail, "\xBD\xC3\xB0\xC0\xBD = 0x90    \xD2\xC0\xC0\xB2\xCC\xDF = 0x01");
  CKadelErr::Delete();
}

TEST(KadelWrkUtilText, ParameterTexts) {
  struct Case {
    // The texts follow the order of a work line and not of the bytes, so a note gives key, gate,
    // velocity. A bend joins two 7-bit halves, low one first, and takes off 8192: 0x00 and 0x40
    // give 0. For a beat the power 3 means an eighth, written as 240 ticks. The fourth byte of a
    // voice is not written, nor is the data of status 0xF0.
    BYTE status, meta, p1, p2, p3, p4;
    int64_t gate;
    std::vector<BYTE> data;
    std::vector<std::string> texts;
  } cases[] = {
      {0x90, 0, 60, 100, 0, 0, 240, {}, {"C3", "240", "100"}},
      {0xE0, 0, 0x00, 0x40, 0, 0, 0, {}, {"0"}},
      {0xE0, 0, 0x7F, 0x7F, 0, 0, 0, {}, {"8191"}},
      {0xE0, 0, 0x00, 0x00, 0, 0, 0, {}, {"-8192"}},
      {0xFF, 0x58, 0, 0, 0, 0, 0, {3, 3, 12, 8}, {"240", "3"}},
      {0xFF, 0x59, 0, 0, 0, 0, 0, {0xFD, 0}, {"-3"}},
      {0xFF, 0x51, 0, 0, 0, 0, 0, {0x07, 0xA1, 0x20}, {"500000"}},
      {0xFF, 0x03, 0, 0, 0, 0, 0, {'L', 'e', 'a', 'd'}, {"\"Lead\""}},
      {0xFF, 0x01, 0, 0, 0, 0, 0, {}, {}},
      {0xB0, 0, 7, 100, 0, 0, 0, {}, {"7", "100"}},
      {0xA0, 0, 61, 5, 0, 0, 0, {}, {"C#3", "5"}},
      {0x20, 0, 0, 0, 12, 0, 0, {}, {"0", "0", "12", "0"}},
      {0x30, 0, 1, 2, 3, 4, 0, {}, {"1", "2", "3"}},
      {0xC0, 0, 25, 0, 0, 0, 0, {}, {"25"}},
      {0xF0, 0, 0, 0, 0, 0, 0, {0x43, 0x10, 0x4C}, {}},
  };
  for (const auto& c : cases) {
    CKadelWrkEvnt e;
    e.SetStatus(c.status);
    e.SetPost1(c.p1);
    e.SetPost2(c.p2);
    e.SetPost3(c.p3);
    e.SetPost4(c.p4);
    e.SetGateTime(c.gate);
    // SetMeta carries type and data together; a row without data still needs its type, which
    // SetMetaType supplies.
    if (!c.data.empty()) e.SetMeta(c.meta, c.data.data(), static_cast<DWORD>(c.data.size()));
    else e.SetMetaType(c.meta);
    CStringList out;
    ASSERT_EQ(CKadelWrkUtil::GetEvntParam(&e, out), 0) << int(c.status);
    std::vector<std::string> got;
    for (POSITION p = out.GetHeadPosition(); p;) got.push_back(out.GetNext(p).str());
    EXPECT_EQ(got, c.texts) << int(c.status) << "/" << int(c.meta);
  }
  CStringList out;
  EXPECT_EQ(CKadelWrkUtil::GetEvntParam(nullptr, out), 0);
}

TEST(KadelWrkUtilText, PackingAndLevels) {
  _WRK_EVNT r;
  // -1 is held as 8191, or 0x1FFF, which splits into a low half of 0x7F and a high half of 0x3F.
  CKadelWrkUtil::SetPitchBend(r, -1);
  EXPECT_EQ(r.post1, 0x7F);
  EXPECT_EQ(r.post2, 0x3F);
  EXPECT_EQ(CKadelWrkUtil::GetPitchBend(r), -1);
  for (int v : {-8192, -1, 0, 1, 4096, 8191}) {
    CKadelWrkUtil::SetPitchBend(r, static_cast<short>(v));
    EXPECT_EQ(CKadelWrkUtil::GetPitchBend(r), v);
  }
  // A level uses whole bytes with the high one first, the reverse of a bend: -2 is 0xFFFE, so
  // post2 gets 0xFF and post3 gets 0xFE.
  CKadelWrkUtil::SetEvntLevel(r, -2);
  EXPECT_EQ(r.post2, 0xFF);
  EXPECT_EQ(r.post3, 0xFE);
  EXPECT_EQ(CKadelWrkUtil::GetEvntLevel(r), -2);
  CKadelWrkUtil::ClearEvntLevel(r);
  EXPECT_EQ(CKadelWrkUtil::GetEvntLevel(r), 0);

  Work w;
  struct Case {
    char semitones;
    short add;
    LONG level;
  } cases[] = {{1, 0, 4096}, {2, 0, 8191}, {-2, 0, -8192}, {-1, 0, -4096}, {0, 5, 5}, {2, 100, 8191}};
  for (const auto& c : cases) EXPECT_EQ(CKadelWrkUtil::CalcPbLevel(w.blk, 0, c.semitones, c.add), c.level);
  EXPECT_EQ(CKadelWrkUtil::CalcPbLevel(nullptr, 0, 1, 0), 0);
  // A sensitivity of 12 in force from 480.
  CKadelWrkEvnt rpn(w.blk, 0);
  rpn.SetStatus(0x20);
  rpn.SetPost3(12);
  rpn.SetTime(480, 0);
  w.blk->SetCondPos(&rpn);
  // One tick before the change the default of 2 still counts; from 480 on a semitone is 8192 / 12,
  // or 683.
  EXPECT_EQ(CKadelWrkUtil::CalcPbLevel(w.blk, 479, 1, 0), 4096);
  EXPECT_EQ(CKadelWrkUtil::CalcPbLevel(w.blk, 480, 12, 0), 8191);
  EXPECT_EQ(CKadelWrkUtil::CalcPbLevel(w.blk, 480, 1, 0), 683);
}

TEST(KadelWrkUtilText, ListTextAndVelocities) {
  Work w;
  CKadelWrkEvnt* a = w.Note(0, 60, 120, 100);
  CKadelWrkEvnt* b = w.Note(480, 62, 10, 100);
  CKadelWrkEvnt* c = w.Note(960, 64, 64, 100);
  CKadelWrkEvnt loose;
  CKadelEvntList list;
  list.AddTail(a);
  list.AddTail(b);
  list.AddTail(&loose);
  CString text;
  ASSERT_EQ(CKadelWrkUtil::GetWrkEvntListParam(&w.wrk, &list, text), 0);
  EXPECT_EQ(text, "3{:w0,:w1,:w??}");
  // The change applies from the given time on and is held within 0 to 127: 120 + 20 stops at 127
  // and 10 + 20 is 30. The next call starts at 480, so the first note keeps its 127.
  EXPECT_EQ(CKadelWrkUtil::NoteVeloTimeRel(&w.wrk, w.blk, 0, 20), 0);
  EXPECT_EQ(a->GetPost2(), 127);
  EXPECT_EQ(b->GetPost2(), 30);
  EXPECT_EQ(CKadelWrkUtil::NoteVeloTimeRel(&w.wrk, w.blk, 480, -40), 0);
  EXPECT_EQ(b->GetPost2(), 0);
  // The absolute form ends at the next note condition and records its own.
  CKadelWrkEvnt stop(w.blk, 0);
  stop.SetStatus(0x90);
  stop.SetTime(960, 0);
  w.blk->SetCondPos(&stop);
  EXPECT_EQ(CKadelWrkUtil::NoteVeloTimeAbs(&w.wrk, w.blk, 0, 50), 0);
  EXPECT_EQ(a->GetPost2(), 50);
  // Left alone by the absolute call, as the condition at 960 ends its reach. The 44 is from
  // before: 64 + 20 - 40.
  EXPECT_EQ(c->GetPost2(), 44);
  LONG velo = 0, at = 0;
  _WRK_EVNT note;
  note.status = 0x90;
  // The condition recorded at 0 is the one in force at 100.
  EXPECT_EQ(w.blk->GetCondPos(note, 100, &velo, &at, nullptr), 0);
  EXPECT_EQ(velo, 50);
  EXPECT_EQ(CKadelWrkUtil::NoteVeloTimeAbs(nullptr, w.blk, 0, 50), 1);
}

// ---- list operations ----

TEST(KadelWrkUtilList, DeletingByAreaAndPosition) {
  Work w;
  w.Cc(960, 7, 1);
  w.Cc(960, 11, 1);
  w.Cc(1920, 7, 1);
  w.Cc(2000, 7, 1);
  CKadelEvntList* list = w.blk->GetEvntList();
  // Both ends of the area belong to it: controller 7 goes at 960 and at 1920. Controller 11 at 960
  // and the event at 2000 stay.
  EXPECT_EQ(CKadelWrkUtil::DelEvntList(list, 960, 1920, 0xB0, 7), 0);
  EXPECT_EQ(Times(list), (std::vector<int64_t>{960, 2000}));
  EXPECT_EQ(list->GetHead()->GetPost1(), 11);

  CKadelEvntList mine;
  for (int i = 0; i < 5; ++i) {
    auto* e = new CKadelWrkEvnt;
    e->SetTime(i, 0);
    mine.AddTail(e);
  }
  // The event at the given position is kept and those after it are deleted.
  CKadelWrkUtil::DelEvntList(&mine, mine.FindIndex(1));
  EXPECT_EQ(Times(&mine), (std::vector<int64_t>{0, 1}));
  CKadelWrkUtil::DelEvntList(&mine);
  mine.RemoveAll();
}

TEST(KadelWrkUtilList, CopiesWithMarkersAndOwnData) {
  auto text = [](int64_t t, const char* marker) {
    auto* e = new CKadelWrkEvnt;
    e->SetStatus(0xFF);
    // Exactly three bytes are stored, without a closing zero.
    e->SetMeta(0x01, reinterpret_cast<const BYTE*>(marker), 3);
    e->SetTime(t, 0);
    return e;
  };
  auto note = [](int64_t t, int64_t gate) {
    auto* e = new CKadelWrkEvnt;
    e->SetStatus(0x90);
    e->SetTime(t, 0);
    e->SetGateTime(gate);
    return e;
  };
  // With the SOD and EOD texts the bounds are their times. Without them the bounds are the first
  // start, 600, and the end of the last note, 1000 + 300 = 1300.
  struct Case {
    bool markers;
    int64_t first, last;
  } cases[] = {{true, 480, 1440}, {false, 600, 1300}};
  for (const auto& c : cases) {
    CKadelEvntList src, dst;
    if (c.markers) src.AddTail(text(480, "SOD"));
    src.AddTail(note(600, 100));
    src.AddTail(note(1000, 300));
    if (c.markers) src.AddTail(text(1440, "EOD"));
    int64_t first = -1, last = -1;
    CKadelWrkUtil::CopyEvntList(&src, &dst, 0x90, 0, 0, 5000, &first, &last, 1);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
    // Only status 0x90 was asked for, so the marker texts set the bounds but are not copied.
    EXPECT_EQ(dst.GetCount(), 2);
    CKadelWrkUtil::DelEvntList(&src);
    CKadelWrkUtil::DelEvntList(&dst);
  }
  // A copy outlives its source's data.
  const BYTE sx[4] = {0x43, 0x10, 0x4C, 0xF7};
  CKadelEvntList src, dst;
  auto* e = new CKadelWrkEvnt;
  e->SetStatus(0xF0);
  e->SetSys(sx, 4);
  src.AddTail(e);
  CKadelWrkUtil::CopyEvntList(&src, &dst, 0xF0, 0);
  // The source goes before the copy is read; had the two shared one buffer, the comparison below
  // would read freed memory.
  delete e;
  BYTE* data = nullptr;
  ASSERT_EQ(dst.GetHead()->GetSys(&data), 4u);
  EXPECT_EQ(0, std::memcmp(data, sx, 4));
  delete dst.GetHead();
}

TEST(KadelWrkUtilList, StoringIntoABlock) {
  Work w;
  CKadelEvntList list;
  auto* meta = new CKadelWrkEvnt;
  meta->SetStatus(0xFF);
  list.AddTail(meta);
  // A list with nothing but a meta event has nothing to store, which counts as a refusal.
  EXPECT_EQ(CKadelWrkUtil::StoreEvntList(&w.wrk, w.blk, &list, 0), 1);
  auto* n = new CKadelWrkEvnt;
  n->SetStatus(0x90);
  n->SetPost1(60);
  n->SetTime(40, 0);
  list.AddTail(n);
  const BYTE sx[3] = {1, 2, 3};
  auto* s = new CKadelWrkEvnt;
  s->SetStatus(0xF0);
  s->SetSys(sx, 3);
  s->SetTime(200, 0);
  list.AddTail(s);
  // The offset is added to each time and the result is not allowed below 0: 40 - 100 becomes 0 and
  // 200 - 100 is 100. The meta event is passed over again.
  EXPECT_EQ(CKadelWrkUtil::StoreEvntList(&w.wrk, w.blk, &list, -100), 0);
  EXPECT_EQ(Times(w.blk->GetEvntList()), (std::vector<int64_t>{0, 100}));
  // The block holds copies with data of their own, so the list's events can go before the block's
  // data is checked.
  CKadelWrkUtil::DelEvntList(&list);
  BYTE* data = nullptr;
  EXPECT_EQ(w.blk->GetEvntList()->GetTail()->GetSys(&data), 3u);
  EXPECT_EQ(data[2], 3);
  EXPECT_EQ(w.wrk.IsEvntPos(w.blk->GetEvntList()->GetHead()), 1);
}

TEST(KadelWrkUtilList, LocatingSortingPicking) {
  // Every event made here is kept in this one vector and deleted once at the end, as several lists
  // only point at them.
  std::vector<CKadelWrkEvnt*> owned;
  auto make = [&](int64_t t, BYTE key, BYTE status = 0x90) {
    auto* e = new CKadelWrkEvnt;
    e->SetStatus(status);
    e->SetTime(t, 0);
    e->SetPost1(key);
    owned.push_back(e);
    return e;
  };
  CKadelEvntList list;
  for (int64_t t : {0, 480, 960}) list.AddTail(make(t, static_cast<BYTE>(60 + t / 480)));
  struct Find {
    int64_t time;
    int64_t out, second;  // -1: null
  } finds[] = {{500, 480, 960}, {480, 480, -1}, {2000, -1, 960}, {0, 0, -1}};
  // An exact hit fills only the first pointer. Between two events the first is the earlier and the
  // second the later; past the end the first is null and the second is the last event.
  for (const auto& f : finds) {
    CKadelWrkEvnt *out = nullptr, *second = nullptr;
    CKadelWrkUtil::SearchWrkEvntList(&list, f.time, &out, &second);
    EXPECT_EQ(out ? out->GetTime() : -1, f.out) << f.time;
    EXPECT_EQ(second ? second->GetTime() : -1, f.second) << f.time;
  }
  CKadelWrkEvnt *out = nullptr, *second = nullptr;
  // The cast picks the overload that searches by key; a plain number could be taken for a time.
  CKadelWrkUtil::SearchWrkEvntList(&list, static_cast<BYTE>(61), &out, &second);
  EXPECT_EQ(out->GetPost1(), 61);

  CKadelEvntList keys;
  CKadelWrkEvnt* e64 = make(0, 64);
  CKadelWrkEvnt* e64b = make(0, 64);
  for (auto* e : {e64, make(0, 60), e64b, make(0, 62)}) keys.AddTail(e);
  // Ascending order keeps equal keys as they were added, so e64b stays last.
  CKadelWrkUtil::SortByKey(&keys, 1);
  EXPECT_EQ(Keys(&keys), (std::vector<int>{60, 62, 64, 64}));
  EXPECT_EQ(keys.GetTail(), e64b);
  CKadelWrkUtil::SortByKey(&keys, 0);
  EXPECT_EQ(Keys(&keys), (std::vector<int>{64, 64, 62, 60}));
  EXPECT_EQ(keys.GetHead(), e64b);  // equal numbers in reverse

  CKadelEvntList timed;
  // At one time controllers come before notes, and notes are ordered by key, whatever the order of
  // insertion. Keys shows an event that is no note as its negative status.
  for (auto* e : {make(480, 7, 0xB0), make(480, 62), make(480, 60)}) CKadelWrkUtil::SortByTime(&timed, e);
  EXPECT_EQ(Keys(&timed), (std::vector<int>{-0xB0, 60, 62}));

  CKadelEvntList picks;
  CKadelWrkEvnt* at960 = make(960, 1);
  for (auto* e : {make(0, 5), at960, make(960, 9)}) picks.AddTail(e);
  CKadelWrkEvnt* got = nullptr;
  CKadelWrkUtil::GetEvnt(&picks, 1, &got);
  EXPECT_EQ(got, at960);
  // The number is a choice and not an index: 3 gives the last of only three events. An unknown
  // choice finds nothing, and the pointer is cleared before that call so that the earlier find
  // cannot be mistaken for it.
  CKadelWrkUtil::GetEvnt(&picks, 3, &got);
  EXPECT_EQ(got->GetPost1(), 9);
  got = nullptr;
  CKadelWrkUtil::GetEvnt(&picks, 7, &got);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(CKadelWrkUtil::GetFirstTime(&picks), 0);
  EXPECT_EQ(CKadelWrkUtil::GetFirstTime(nullptr), KADEL_NO_TIME);
  for (auto* e : owned) delete e;
}

TEST(KadelWrkUtilList, PointEditsAndCreation) {
  Work w;
  RecordingExp exp;
  CKadelWrkUtil::SetExpEvnt(&exp);
  // A missing time is no error: the call succeeds and creates nothing. A missing block is one, and
  // it is reported.
  EXPECT_EQ(CKadelWrkUtil::CreCcTime(&w.wrk, w.blk, KADEL_NO_TIME, 7, 1), 0);
  EXPECT_EQ(w.blk->GetCount(), 0);
  EXPECT_EQ(CKadelWrkUtil::CreCcTime(&w.wrk, w.blk, 0, 7, 120), 0);
  EXPECT_EQ(CKadelWrkUtil::CreCcTime(&w.wrk, nullptr, 0, 7, 120), 1);
  EXPECT_EQ(exp.members, (std::vector<std::string>{"CKadelWrkUtil::CreCcTime"}));
  exp.SetErrKind(1);  // a set error kind silences further reports
  EXPECT_EQ(CKadelWrkUtil::CrePbTime(nullptr, w.blk, 0, 1, 0), 1);
  EXPECT_EQ(exp.members.size(), 1u);
  // Detached here because the edits below need no recorder.
  CKadelWrkUtil::SetExpEvnt(nullptr);

  struct Pb {
    char semitones;
    short value;
    short written;
  } pbs[] = {{1, 0, 4096}, {-1, 0, -4096}, {2, 100, 8191}};
  int64_t t = 100;
  for (const auto& p : pbs) {
    ASSERT_EQ(CKadelWrkUtil::CrePbTime(&w.wrk, w.blk, t, p.semitones, p.value), 0);
    _WRK_EVNT r;
    // Each bend is created 100 ticks after the last, so the newest event is the tail of the sorted
    // list.
    w.blk->GetEvntList()->GetTail()->Get(r);
    EXPECT_EQ(CKadelWrkUtil::GetPitchBend(r), p.written) << int(p.semitones);
    t += 100;
  }
  CKadelEvntList* list = w.blk->GetEvntList();
  // The controller was made with 120, so 20 more stops at 127.
  EXPECT_EQ(CKadelWrkUtil::ShiftCcEvnt(list, 7, 0, 0, 20), 0);
  EXPECT_EQ(list->GetHead()->GetPost2(), 127);
  // The area is the single tick 100: 4096 - 13000 falls below the lowest bend and becomes -8192.
  CKadelWrkUtil::ShiftPbEvnt(list, 100, 100, -13000);
  _WRK_EVNT r;
  list->GetAt(list->FindIndex(1))->Get(r);
  EXPECT_EQ(CKadelWrkUtil::GetPitchBend(r), -8192);
  EXPECT_EQ(CKadelWrkUtil::DelPbTime(list, 200), 0);
  EXPECT_EQ(Times(list), (std::vector<int64_t>{0, 100, 300}));
  // The area covers time 0 as well, but the controller there is no bend and stays until it is
  // deleted by its own call.
  EXPECT_EQ(CKadelWrkUtil::DelPbTimeArea(list, 0, 1000), 0);
  EXPECT_EQ(Times(list), (std::vector<int64_t>{0}));
  EXPECT_EQ(CKadelWrkUtil::DelContCcTime(list, 0, 7), 0);
  EXPECT_EQ(list->GetCount(), 0);

  // The pitch-bend range edits reach the conductor copies too.
  auto* rpn = new CKadelWrkEvnt(w.blk, w.wrk.GetFreeEvntNo());
  rpn->SetStatus(0x20);
  rpn->SetPost3(2);
  rpn->SetTime(0, 0);
  w.blk->Sort(rpn, 1);
  // The event is filed twice, in the list by Sort and among the conditions here, and the edits
  // below have to change both.
  w.blk->SetCondPos(rpn);
  // Adds 10 to the range of 2; the event and the condition must both read 12, or bends would be
  // worked out with an outdated range.
  EXPECT_EQ(CKadelWrkUtil::ShiftPackedEvnt(w.blk, 0x20, 0, 0, 0, 10, 10), 0);
  EXPECT_EQ(rpn->GetPost3(), 12);
  LONG range = 0;
  _WRK_EVNT kind;
  kind.status = 0x20;
  w.blk->GetCondPos(kind, 0, &range, nullptr, nullptr);
  EXPECT_EQ(range, 12);
  EXPECT_EQ(CKadelWrkUtil::DelPackedTimeArea(w.blk, 0, 10, 0x20, 0, 0), 0);
  EXPECT_EQ(w.blk->GetCount(), 0);
  w.blk->GetCondPos(kind, 0, &range, nullptr, nullptr);
  // With the condition gone as well, the block falls back to the default of 2. The event itself
  // was deleted by the call, so rpn must not be used any more.
  EXPECT_EQ(range, 2);
}

TEST(KadelWrkUtilList, Relinking) {
  Work w;
  CKadelWrkEvnt* a = w.Note(0, 60, 100, 10);
  CKadelEvntList src, dst;
  // Both stand outside the work: one bears the number of a real note, the other a number the work
  // does not have.
  CKadelWrkEvnt stand(nullptr, a->GetEvntNo()), missing(nullptr, 40);
  src.AddTail(&stand);
  src.AddTail(&missing);
  // Events are matched by number, and the result points at the work's own event. A number without
  // a match is left out.
  CKadelWrkUtil::ReLinkEvntList(&w.wrk, &src, &dst);
  ASSERT_EQ(dst.GetCount(), 1);
  EXPECT_EQ(dst.GetHead(), a);
  dst.RemoveAll();
  // This form creates what it cannot find: an event with number 40 is added, and the work then
  // knows it as its own.
  CKadelWrkUtil::ReLinkEvntList2(&w.wrk, &src, &dst);
  ASSERT_EQ(dst.GetCount(), 2);
  EXPECT_EQ(dst.GetTail()->GetEvntNo(), 40u);
  EXPECT_EQ(w.wrk.IsEvntPos(dst.GetTail()), 1);
}

}  // namespace
