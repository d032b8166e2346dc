// Events of the score data: every advised sink of each point gets the same record, in advise
// order; a failing sink or one that leaves during the call stops no other.
#include <gtest/gtest.h>

#include <string>
#include <functional>
#include <vector>

#include "platform/com/Object.h"
#include "plugins/score/data/tests/ScoreHostFixture.h"

namespace zep::score::test {
namespace {

// Fires records at a score object and compares what its advised sinks wrote into one shared log,
// so the order of the entries is the order of delivery. A Sink carries the answer it gives and may
// run a callback in the middle of a call. Advise looks up the connection point and returns the
// cookie, leaving the caller with a reference on the point to release. The log is held by raw
// pointer and must outlive the sinks' last call.
struct Heard {
  std::string sink;
  GUID kind;
  INT_PTR art;
  LONG toIndex;
};

class Sink final : public zep::com::Implements<IScoreDataSink, IScoreDataSink2> {
 public:
  Sink(std::string name, std::vector<Heard>* log, HRESULT answer = S_OK) : m_name(std::move(name)), m_log(log), m_answer(answer) {}
  STDMETHODIMP OnScoreEvent(const ScoreEventRecord* r) override {
    m_log->push_back({m_name, r->kind, r->art, 0});
    // Runs after the entry is logged, so a sink that leaves here has still recorded the event.
    if (m_leave) m_leave();
    return m_answer;
  }
  STDMETHODIMP OnScoreEvent2(const ScoreEventRecord2* r) override {
    m_log->push_back({m_name, r->kind, r->from.art, r->to.index});
    return m_answer;
  }
  std::string m_name;
  std::vector<Heard>* m_log;
  HRESULT m_answer;
  std::function<void()> m_leave;
};

DWORD Advise(CScoreDoc* doc, const IID& iid, IUnknown* sink, IConnectionPoint** point) {
  EXPECT_EQ(doc->FindConnectionPoint(iid, point), S_OK);
  DWORD cookie = 0;
  EXPECT_EQ((*point)->Advise(sink, &cookie), S_OK);
  return cookie;
}

TEST(ScoreDataEvents, EverySinkHearsTheSameRecordInAdviseOrder) {
  Ref<CScoreDoc> doc(new CScoreDoc);
  ScoreEventRecord rec{};
  rec.kind = SCORENOTIFY_ATTACH;
  rec.art = 12;
  doc->FireScoreEvent(rec);  // nobody listening
  std::vector<Heard> log;
  Ref<Sink> first(new Sink("first", &log, E_FAIL));
  Ref<Sink> second(new Sink("second", &log));
  IConnectionPoint* point = nullptr;
  IConnectionPoint* point2 = nullptr;
  // Sink has two interface bases, so the cast has to choose which one becomes the IUnknown.
  const DWORD c1 = Advise(doc.get(), IID_IScoreDataSink, static_cast<IScoreDataSink*>(first.get()), &point);
  IConnectionPoint* same = nullptr;
  const DWORD c2 = Advise(doc.get(), IID_IScoreDataSink, static_cast<IScoreDataSink*>(second.get()), &same);
  same->Release();
  const DWORD c3 = Advise(doc.get(), IID_IScoreDataSink2, static_cast<IScoreDataSink2*>(second.get()), &point2);
  // The first sink leaves while it hears the first event; the second still hears it.
  first->m_leave = [&] {
    point->Unadvise(c1);
    first->m_leave = nullptr;
  };
  doc->FireScoreEvent(rec);
  rec.kind = SCORENOTIFY_DETACH;
  doc->FireScoreEvent(rec);
  ScoreEventRecord2 rec2{};
  rec2.kind = SCORENOTIFY2_INDEX;
  rec2.from.art = 5;
  rec2.to.index = 3;
  doc->FireScoreEvent2(rec2);
  // The attach record reaches both sinks, although the first answers E_FAIL and leaves. The detach
  // record reaches only the second, which also hears the index record through the other point: 2 +
  // 1 + 1 entries.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].sink, "first");
  EXPECT_EQ(log[1].sink, "second");
  EXPECT_TRUE(log[0].kind == SCORENOTIFY_ATTACH && log[1].kind == SCORENOTIFY_ATTACH);
  EXPECT_EQ(log[1].art, 12);
  EXPECT_EQ(log[2].sink, "second");
  EXPECT_TRUE(log[2].kind == SCORENOTIFY_DETACH);
  EXPECT_TRUE(log[3].kind == SCORENOTIFY2_INDEX);
  EXPECT_EQ(log[3].art, 5);
  EXPECT_EQ(log[3].toIndex, 3);
  point->Unadvise(c2);
  point2->Unadvise(c3);
  point->Release();
  point2->Release();
}

}  // namespace
}  // namespace zep::score::test
