/*
 * The first test checks how the transfer manager shifts controller and pitch bend events that fall
 * on a note's tick, using work data built in memory. The second opens an edit on a fake host
 * through a scoped lock and checks what happens when another edit is already open. The message box
 * is replaced by a hook, so the refusal can be read as text.
 */
#include <gtest/gtest.h>

#include <string>

#include "kadel/shell/KadelMessage.h"
#include "kadel/shell/KadelTransMgr.h"
#include "kadel/tests/WorkFixture.h"
#include "kadel/tests/fake/FakeHost.h"
#include "kadel/work/KadelWrkUtil.h"

namespace {

// Puts a pitch bend without a value into the block, since only its time matters here. Status and
// time are set before Sort receives the event.
CKadelWrkEvnt* Pb(kadeltest::Work& w, int64_t t) {
  auto* e = new CKadelWrkEvnt(w.blk, w.nextNo++);
  e->SetStatus(0xE0);
  e->SetTime(t, 0);
  w.blk->Sort(e, 1);
  return e;
}

TEST(KadelTransMgr, ChangesOnANoteMoveFiveTicksAhead) {
  // A move stops at tick 0, so 3 goes to 0 and not to -2, yet a change at tick 1 is left where it
  // is.
  struct Case {
    const char* name;
    int64_t note;       // -1: none
    int64_t change;     // the change's tick
    bool bend;          // pitch bend, else controller 7
    int64_t expected;   // where it ends up
  } cases[] = {
      {"cc on a note", 960, 960, false, 955},
      {"bend on a note", 960, 960, true, 955},
      {"bend at 3", 3, 3, true, 0},
      {"bend at 1 stays", 1, 1, true, 1},
      {"no note at its tick", 961, 960, true, 960},
  };
  for (const auto& c : cases) {
    kadeltest::Work w;
    if (c.note >= 0) w.Note(c.note, 60, 100, 100);
    CKadelWrkEvnt* e = c.bend ? Pb(w, c.change) : w.Cc(c.change, 7, 100);
    CKadelTransMgr mgr(&w.wrk, nullptr, nullptr, nullptr);
    EXPECT_EQ(mgr.EditToWrk(), 0) << c.name;
    EXPECT_EQ(e->GetTime(), c.expected) << c.name;
    // The event stores its own list position, which has to follow when the move reorders the
    // block.
    EXPECT_EQ(e->GetPosEvnt(), w.blk->Find(e)) << c.name;
  }
  // Older changes of the same controller in those ticks go; other controllers stay.
  kadeltest::Work w;
  w.Note(960, 60, 100, 100);
  w.Cc(956, 7, 1);
  CKadelWrkEvnt* pan = w.Cc(957, 10, 1);
  CKadelWrkEvnt* vol = w.Cc(960, 7, 100);
  CKadelTransMgr mgr(&w.wrk, nullptr, nullptr, nullptr);
  ASSERT_EQ(mgr.EditToWrk(), 0);
  std::vector<int64_t> times;
  for (POSITION p = w.blk->GetHeadPos(); p;) times.push_back(w.blk->GetNext(p)->GetTime());
  EXPECT_EQ(times, (std::vector<int64_t>{955, 957, 960}));
  // The volume change passed the pan change at 957 on its way to 955, and the older volume change
  // at 956 was removed.
  EXPECT_EQ(w.blk->GetEvntList()->GetHead(), vol);
  EXPECT_EQ(pan->GetTime(), 957);
  // The conductor track is never adjusted.
  kadeltest::Work c;
  c.Note(960, 60, 1, 1, c.meas);
  CKadelWrkEvnt* condCc = c.Cc(960, 7, 1, c.meas);
  CKadelTransMgr condMgr(&c.wrk, nullptr, nullptr, nullptr);
  condMgr.EditToWrk();
  EXPECT_EQ(condCc->GetTime(), 960);
  // The position is non-null, so it is the null first argument that is refused.
  EXPECT_EQ(mgr.DelOutPos(nullptr, reinterpret_cast<POSITION>(1)), 1);
}

std::string g_message;
// The hook is a plain function and cannot capture, hence the global. It returns 1, the value of
// IDOK, as if the box had been confirmed.
int Record(const char* text, const char*, UINT) {
  g_message = text;
  return 1;
}

TEST(KadelMpLock, OpensNamedEditAndClosesOnlyItsOwn) {
  auto* host = new zep::kadel::test::FakeHost;
  // The test's own reference keeps the host alive past both locks, until the Release at the end.
  host->AddRef();
  {
    CKadelMpLock lock(host, 1);
    EXPECT_EQ(lock.GetResult(), S_OK);
    EXPECT_TRUE(host->EditOpen());
    // The event goes in while the lock's edit is open; the undo name is read once the scope has
    // closed it.
    MPOBJECTID ids{host->Conductor(), host->ConductorBlock(), nullptr};
    tagMPEVENT rec{};
    rec.kind = MPEVENT_CONTROL;
    rec.format = MPTIME_TICKS;
    ASSERT_EQ(host->Insert(&ids, MPLEVEL_EVENT, &rec), S_OK);
  }
  EXPECT_FALSE(host->EditOpen());
  WCHAR* name = nullptr;
  ASSERT_EQ(host->GetUndoName(&name, FALSE), S_OK);
  EXPECT_EQ(std::u16string(name), u"Phrasewise");
  // The name is allocated by the host and freed by the caller with the COM allocator.
  CoTaskMemFree(name);

  // Someone else holds the song: the lock is refused, says so, and leaves that edit open.
  zep::kadel::SetMessageBoxHook(Record);
  ASSERT_EQ(host->BeginEdit(1, u"Other"), S_OK);
  {
    CKadelMpLock refused(host, 1);
    EXPECT_LT(refused.GetResult(), 0);
  }
  EXPECT_TRUE(host->EditOpen());
  EXPECT_EQ(g_message.substr(0, 4), "\x83N\x83\x89");
  // The test ends the edit it began itself, as the refused lock left it alone.
  host->EndEdit(1);
  zep::kadel::SetMessageBoxHook(nullptr);
  host->Release();
}

}  // namespace
