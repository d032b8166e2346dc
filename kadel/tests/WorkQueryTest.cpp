/*
 * Checks the queries that CKadelWrkUtil answers about events: which may be copied, which share a
 * measure or time area, which are neighbours, and which form a rest, chord or harmony with a given
 * note. It also checks how a line of fingering text is parsed. Each test builds a small Work note
 * by note and reads the answer from a return value, an out pointer or a list. A list that is used
 * again is emptied before the next query that fills it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kadel/tests/WorkFixture.h"
#include "kadel/work/KadelWrkUtil.h"

using kadeltest::Times;
using kadeltest::Work;

namespace {

TEST(KadelWrkQuery, CopyablePartEvents) {
  struct Case {
    BYTE status;
    std::vector<BYTE> data;
    int result;
  } cases[] = {
      {0xB0, {}, 1},
      {0xC3, {}, 1},
      {0x30, {}, 1},
      {0x90, {}, 0},
      {0xF0, {0x43, 0x10, 0x4C, 0x08, 0x13, 0x03, 0x05, 0xF7}, 1},
      {0xF0, {0x43, 0x10, 0x4C, 0x0A, 0x13, 0x03, 0x05, 0xF7}, 1},
      {0xF0, {0x43, 0x10, 0x4C, 0x08, 0x12, 0x03, 0x05, 0xF7}, 0},
      {0xF0, {0x43, 0x10, 0x4C, 0x09, 0x13, 0x03, 0x05, 0xF7}, 0},
      {0xF0, {0x43, 0x10, 0x4C, 0x08, 0x13, 0x03}, 0},
  };
  // Of the five 0xF0 rows two are accepted. The other three each depart from the first row in one
  // point: a different fifth byte, a different fourth byte, or the last two bytes left off.
  for (const auto& c : cases) {
    CKadelWrkEvnt e;
    e.SetStatus(c.status);
    if (!c.data.empty()) e.SetSys(c.data.data(), static_cast<DWORD>(c.data.size()));
    EXPECT_EQ(CKadelWrkUtil::IsCopyEvnt(&e, 3, 1), c.result) << int(c.status) << " " << c.data.size();
  }
  EXPECT_EQ(CKadelWrkUtil::IsCopyEvnt(nullptr, 3, 1), 0);
}

TEST(KadelWrkQuery, MeasuresAndAreas) {
  Work w;
  // A measure is 1920 ticks here, so 7680 to 9599 is one measure and 9600 opens the next.
  for (int64_t t : {480 * 16, 480 * 17, 480 * 19, 480 * 20}) w.Note(t, 60, 100, 100);  // measures 5, 5, 5, 6
  CKadelWrkEvnt* ctrl = w.Cc(480 * 17, 7, 1);
  CKadelEvntList list;
  CKadelWrkEvnt* second = w.blk->GetEvntList()->GetAt(w.blk->GetPos(1));
  EXPECT_EQ(CKadelWrkUtil::GetSameMeasNote(second, &list), 0);
  // The note asked about is in its own list, while the controller at 8160 is not, since only notes
  // are collected.
  EXPECT_EQ(Times(&list), (std::vector<int64_t>{7680, 8160, 9120}));
  list.RemoveAll();
  w.wrk.Renumber();
  EXPECT_EQ(CKadelWrkUtil::GetSameWrkMeasNote(second, &list), 0);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(CKadelWrkUtil::GetSameWrkMeasNote(ctrl, nullptr), 1);

  Work a;
  a.Note(480, 60, 1, 1);
  a.Note(960, 62, 1, 1);
  a.Note(961, 64, 1, 1);
  // The search ends at the first note past the area. The note at 961 stops it, so this one at 500
  // is missing from the result although its time fits. Both limits count: 480 and 960 are found.
  auto* early = new CKadelWrkEvnt(a.blk, 40);  // listed after 961 though earlier
  early->SetStatus(0x90);
  early->SetTime(500, 0);
  a.blk->AddTail(early, 1);
  list.RemoveAll();
  EXPECT_EQ(CKadelWrkUtil::GetAreaNote(a.blk, 480, 960, &list), 0);
  EXPECT_EQ(Times(&list), (std::vector<int64_t>{480, 960}));
  list.RemoveAll();
  // This form also filters by key: of 60, 62 and 64 only the note with 62 comes back.
  EXPECT_EQ(CKadelWrkUtil::GetAreaNote(a.blk, nullptr, 0, 2000, 62, &list), 0);
  EXPECT_EQ(Times(&list), (std::vector<int64_t>{960}));
  EXPECT_EQ(CKadelWrkUtil::GetAreaNote(nullptr, 0, 1, &list), 1);
}

TEST(KadelWrkQuery, NeighboursByStringAndNumber) {
  Work w;
  std::vector<CKadelWrkEvnt*> n;
  // Notes 0, 2 and 3 are on string 1, notes 1 and 4 on string 2.
  const BYTE strings[] = {1, 2, 1, 1, 2};
  for (int i = 0; i < 5; ++i) {
    n.push_back(w.Note(480 * i, static_cast<BYTE>(60 + i), 100, 100));
    n.back()->SetFngrInfo(0, strings[i], 0, 0);
  }
  n[3]->SetProb(0, 0.5);
  CKadelEvntList list;
  // A return of 1 does not mean an empty list: the notes found before the search ran out are still
  // in it.
  EXPECT_EQ(CKadelWrkUtil::GetNextNote(n[0], 3, &list), 1);  // only two more on string 1
  EXPECT_EQ(Times(&list), (std::vector<int64_t>{960, 1440}));
  list.RemoveAll();
  EXPECT_EQ(CKadelWrkUtil::GetPrevNote(n[3], 2, &list), 0);
  // Earlier notes are listed nearest first, so the times run downwards.
  EXPECT_EQ(Times(&list), (std::vector<int64_t>{960, 0}));
  EXPECT_EQ(CKadelWrkUtil::GetNextSameGenNote(n[1]), n[4]);
  EXPECT_EQ(CKadelWrkUtil::GetPrevSameGenNote(n[1]), nullptr);
  // Note 2 is on the same string but has no probability set, so the search passes over it to note
  // 3. An index of -1 finds nothing.
  EXPECT_EQ(CKadelWrkUtil::GetNextSameGenProbNote(n[0], 0), n[3]);
  EXPECT_EQ(CKadelWrkUtil::GetNextSameGenProbNote(n[0], -1), nullptr);
  // Work order ignores strings.
  EXPECT_EQ(CKadelWrkUtil::GetWrkNextNoteEvnt(n[0]), n[1]);
  // Counting starts at 1 for the nearest note, so 0 yields null, as does a count beyond the last
  // note.
  EXPECT_EQ(CKadelWrkUtil::GetWrkNthNextNote(n[0], 4), n[4]);
  EXPECT_EQ(CKadelWrkUtil::GetWrkNthNextNote(n[0], 5), nullptr);
  EXPECT_EQ(CKadelWrkUtil::GetWrkNthPrevNote(n[4], 0), nullptr);
  EXPECT_EQ(CKadelWrkUtil::GetWrkPrevProbNote(n[4], 0), n[3]);
  // The starting note is not a candidate itself, although it has a probability.
  EXPECT_EQ(CKadelWrkUtil::GetWrkNextProbNote(n[3], 0), nullptr);
  list.RemoveAll();
  EXPECT_EQ(CKadelWrkUtil::GetWrkPrevNote(n[2], 2, &list), 0);
  EXPECT_EQ(Times(&list), (std::vector<int64_t>{480, 0}));
  // Without fingering every note is on string 0.
  Work plain;
  CKadelWrkEvnt* p0 = plain.Note(0, 60, 1, 1);
  CKadelWrkEvnt* p1 = plain.Note(10, 61, 1, 1);
  EXPECT_EQ(CKadelWrkUtil::GetNextSameGenNote(p0), p1);
}

TEST(KadelWrkQuery, RestsChordsAndHarmony) {
  // The rest runs from the latest end to the start at 960: 960 - 900 = 60. An end after 960 gives
  // 0 instead of a negative rest, and so does having no earlier note.
  struct Rest {
    std::vector<int64_t> ends;  // earlier notes starting at 0
    int64_t rest;
  } rests[] = {{{600, 900}, 60}, {{600, 900, 1000}, 0}, {{}, 0}};
  for (const auto& r : rests) {
    Work w;
    for (int64_t e : r.ends) w.Note(0, 50, 1, e);
    CKadelWrkEvnt* n = w.Note(960, 60, 1, 100);
    EXPECT_EQ(CKadelWrkUtil::GetPrevRest(n), r.rest);
    EXPECT_EQ(CKadelWrkUtil::GetWrkPrevRest(n), r.rest);
  }
  Work w;
  CKadelWrkEvnt* a = w.Note(0, 60, 1, 480);
  CKadelWrkEvnt* b = w.Note(240, 62, 1, 480);
  // The notes overlap from 240 to 480, which is 240 ticks. The overlap has to be longer than the
  // tolerance, so 239 makes a chord and 240 does not.
  EXPECT_EQ(CKadelWrkUtil::GetIsChordWrkEvnt(a, b, 239), 1);
  EXPECT_EQ(CKadelWrkUtil::GetIsChordWrkEvnt(a, b, 240), 0);

  struct Chord {
    int64_t prevGate;
    int64_t tolerance;
    bool found;
  } chords[] = {{500, 19, true}, {500, 20, false}, {480, 0, false}};
  for (const auto& c : chords) {
    Work x;
    CKadelWrkEvnt* before = x.Note(0, 50, 1, c.prevGate);
    CKadelWrkEvnt* n = x.Note(480, 60, 1, 480);
    // A marker that is not null shows that the call clears the pointer when nothing is found. It
    // must never be dereferenced.
    CKadelWrkEvnt* out = reinterpret_cast<CKadelWrkEvnt*>(1);
    EXPECT_EQ(CKadelWrkUtil::GetPrevChordWrkEvnt(n, c.tolerance, &out), c.found ? 0 : 1);
    EXPECT_EQ(out, c.found ? before : nullptr);
    // This form returns 0 even when there is no such note, so callers have to look at the pointer
    // and not at the result.
    EXPECT_EQ(CKadelWrkUtil::GetWrkPrevChordWrkEvnt(n, c.tolerance, &out), 0);
    EXPECT_EQ(out, c.found ? before : nullptr) << c.prevGate << " " << c.tolerance;
  }
  Work same;
  CKadelWrkEvnt* s0 = same.Note(480, 60, 1, 480);
  CKadelWrkEvnt* s1 = same.Note(480, 64, 1, 480);
  CKadelWrkEvnt* out = nullptr;
  EXPECT_EQ(CKadelWrkUtil::GetNextChordWrkEvnt(s0, 10, &out), 0);
  EXPECT_EQ(out, s1);
  // Notes that start together count as following each other but not as preceding, so nothing is
  // found backwards from s1.
  EXPECT_EQ(CKadelWrkUtil::GetPrevChordWrkEvnt(s1, 10, &out), 1);

  Work nc;
  CKadelWrkEvnt* note = nc.Note(480, 60, 1, 480);
  nc.Cc(900, 7, 1);
  // The note ends at 960, and 60 ticks of tolerance bring the limit to 900. An event has to lie
  // past it, so the one at 900 is skipped and this one is found.
  CKadelWrkEvnt* after = nc.Cc(901, 7, 1);
  CKadelWrkEvnt* noteAfter = nc.Note(950, 62, 1, 10);
  EXPECT_EQ(CKadelWrkUtil::GetNonChordWrkEvnt(note, 60, 0, &out), 0);
  EXPECT_EQ(out, after);
  // With 1 as the third argument only notes qualify, so the controller at 901 is passed over for
  // the note at 950.
  EXPECT_EQ(CKadelWrkUtil::GetNonChordWrkEvnt(note, 60, 1, &out), 0);
  EXPECT_EQ(out, noteAfter);
  nc.wrk.Renumber();
  EXPECT_EQ(CKadelWrkUtil::GetWrkNonChordWrkEvnt(note, 60, 1, &out), 0);
  EXPECT_EQ(out, noteAfter);

  Work h;
  CKadelWrkEvnt* main = h.Note(960, 60, 1, 960);
  for (auto [start, gate] : std::vector<std::pair<int64_t, int64_t>>{{970, 10}, {0, 980}, {900, 2000}, {0, 960}, {1921, 5}})
    h.Note(start, 50, 1, gate);
  h.wrk.Renumber();
  CKadelEvntList list;
  EXPECT_EQ(CKadelWrkUtil::GetWrkHarmoNote(main, 10, &list), 0);
  // The main note is in the list too. Two notes start at 0 but only one appears: one sounds until
  // 980, the other stops at 960 just as the main note begins. The note at 1921 starts after the
  // main note has ended.
  EXPECT_EQ(Times(&list), (std::vector<int64_t>{0, 900, 960, 970}));
}

TEST(KadelWrkQuery, FingeringLines) {
  // w12, a skipped token, then the five keys.
  const CString good("w12:x,\xCE\xDF\xBC\xDE\xBC\xAE\xDD:5,\x8C\xB7:2,\x8E\x77:1,\xCC\xDA\xAF\xC4:7,"
                     "\xC1\xAE\xB0\xB7\xDD\xB8\xDE:0");
  DWORD no = 0;
  int pos = 0;
  BYTE gen = 0, fng = 0;
  // Starts at 9 so that the 0 expected below proves the parser wrote it.
  char cho = 9;
  ASSERT_EQ(CKadelWrkUtil::GetFngrInfo(good, &no, &pos, &gen, &fng, &cho), 0);
  EXPECT_EQ(no, 12u);
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(gen, 2);
  EXPECT_EQ(fng, 1);
  EXPECT_EQ(cho, 0);
  CString upper = good;
  upper.SetAt(0, 'W');
  EXPECT_EQ(CKadelWrkUtil::GetFngrInfo(upper, &no, &pos, &gen, &fng, &cho), 1);
  CString negative = good;
  // Only the first key has the value 5, so this changes that one alone. A negative number makes
  // the whole line fail.
  negative.Replace(":5,", ":-5,");
  EXPECT_EQ(CKadelWrkUtil::GetFngrInfo(negative, &no, &pos, &gen, &fng, &cho), 1);
  EXPECT_EQ(CKadelWrkUtil::GetFngrInfo("", &no, &pos, &gen, &fng, &cho), 1);
}

}  // namespace
