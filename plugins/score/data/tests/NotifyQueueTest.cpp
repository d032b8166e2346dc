// The host's notifications reach the score object, wait in its queue, merged and cancelled,
// and are worked off from one message to its hidden window (pumped here on the offscreen
// window layer): groups follow moved blocks, come back with the host's undo and go with their
// last event.
#include "plugins/score/data/tests/ScoreWriteFixture.h"
#include "plugins/score/data/tests/WindowPump.h"
#include "plugins/score/data/window/NotifyWnd.h"

#include "interfaces/MPGuids.h"

namespace zep::score::test {
namespace {

// Builds an edit notification with the object's address before and after the change. An insertion
// has no address before it and a deletion none after.
tagMPNOTIFY Record(DWORD level, DWORD code, MPOBJECTID from, MPOBJECTID to) {
  tagMPNOTIFY n{};
  n.kind = MPNOTIFY_EDIT;
  n.level = level;
  n.code = code;
  n.first = from;
  n.second = to;
  return n;
}

POSITION H(uintptr_t v) { return reinterpret_cast<POSITION>(v); }

TEST(NotifyQueue, PendingItemsAreCancelledAndMergedBeforeTheyRun) {
  const MPOBJECTID none{};
  // An address is track, block, event. A move gives the object a new one, so each later record
  // starts from the address the record before it ended with, and the queue can follow the chain.
  const MPOBJECTID e1{H(1), H(2), H(3)}, e1moved{H(1), H(2), H(4)}, e1again{H(1), H(2), H(5)};
  const MPOBJECTID b1{H(1), H(2), nullptr}, b1there{H(6), H(2), nullptr}, b1last{H(7), H(2), nullptr};
  // An insertion meeting its deletion leaves nothing, and an inserted track takes its waiting
  // block along. Moves fold into the waiting item: an insertion at event 3 moved to 4 and then 5
  // waits as an insertion at 5. A deletion after a change or move waits as a deletion with the
  // last known address, though its own record has no new one.
  const struct {
    const char* what;
    std::vector<tagMPNOTIFY> records;
    std::vector<std::pair<DWORD, MPOBJECTID>> pending;  // code and new address of what waits
  } cases[] = {
      {"event inserted then deleted", {Record(3, 0x20000, none, e1), Record(3, 0x40000, e1, none)}, {}},
      {"event inserted then moved twice",
       {Record(3, 0x20000, none, e1), Record(3, 0x80000, e1, e1moved), Record(3, 0x80000, e1moved, e1again)},
       {{0x20000, e1again}}},
      {"event changed then deleted", {Record(3, 0x200000, e1, e1), Record(3, 0x40000, e1, none)}, {{0x40000, e1}}},
      {"block moved twice", {Record(2, 0x80000, b1, b1there), Record(2, 0x80000, b1there, b1last)},
       {{0x80000, b1last}}},
      {"block moved then deleted", {Record(2, 0x80000, b1, b1there), Record(2, 0x40000, b1there, none)},
       {{0x40000, b1there}}},
      {"track inserted then deleted",
       {Record(1, 0x20000, none, {H(9), nullptr, nullptr}), Record(2, 0x20000, none, {H(9), H(2), nullptr}),
        Record(1, 0x40000, {H(9), nullptr, nullptr}, none)},
       {}},
      {"block changed only", {Record(2, 0x10020, b1, none)}, {}},
      {"track ignored change", {Record(1, 0x10000, {H(9), nullptr, nullptr}, none)}, {}},
  };
  for (const auto& c : cases) {
    Ref<CScoreDoc> score(new CScoreDoc);
    // The result is S_OK even for a record that is dropped or cancels another.
    for (const auto& r : c.records) EXPECT_EQ(score->OnNotify(&r), S_OK) << c.what;
    std::vector<std::pair<DWORD, MPOBJECTID>> got;
    const auto& q = score->PendingNotifications();
    for (POSITION p = q.GetHeadPosition(); p;) {
      const CNotifyObjScr* item = q.GetNext(p);
      got.emplace_back(item->record.code, item->record.second);
    }
    ASSERT_EQ(got.size(), c.pending.size()) << c.what;
    // Code and address are checked in queue order, which is also the order in which the items
    // would be worked off.
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, c.pending[i].first) << c.what;
      EXPECT_EQ(got[i].second.track, c.pending[i].second.track) << c.what;
      EXPECT_EQ(got[i].second.block, c.pending[i].second.block) << c.what;
      EXPECT_EQ(got[i].second.event, c.pending[i].second.event) << c.what;
    }
    EXPECT_EQ(score->m_bPosted, 0) << c.what;  // never connected: no window to post to
  }
}

// The window layer's hidden window, with its posts counted.
class CountingWindow final : public CNotifyWindow {
 public:
  // Takes ownership of the real window but merely borrows the counter, which must live as long as
  // the window does.
  CountingWindow(std::unique_ptr<CNotifyWindow> real, int* posts) : m_real(std::move(real)), m_posts(posts) {}
  BOOL HasWindow() const override { return m_real->HasWindow(); }
  BOOL Post() override {
    // Counts the attempt before passing it on, so a post that fails is counted as well.
    ++*m_posts;
    return m_real->Post();
  }

 private:
  std::unique_ptr<CNotifyWindow> m_real;
  int* m_posts;
};

class HostNotifications : public ScoreWriteTest {
 protected:
  void SetUp() override {
    ScoreWriteTest::SetUp();
    InstallNotifyWindow();
    // The installed factory is fetched before it is replaced, as the replacement calls it for the
    // real window. All this has to be done before Connected(), since connecting is what creates
    // the window.
    NotifyWindowFactory real = GetNotifyWindowFactory();
    SetNotifyWindowFactory([this, real](CScoreDoc* doc) -> std::unique_ptr<CNotifyWindow> {
      auto window = real(doc);
      if (!window) return nullptr;
      return std::make_unique<CountingWindow>(std::move(window), &m_posts);
    });
    m_score = Connected();
    m_conn = std::make_unique<Connection>(m_score);
    ASSERT_NE(m_score->NotifyWindow(), nullptr);
    Listen(m_score);
  }
  void TearDown() override {
    // Disconnecting comes first, while the counter and the song still exist. The factory is then
    // removed because it holds a pointer to this fixture and would outlive it.
    m_conn.reset();
    SetNotifyWindowFactory(nullptr);
    ScoreWriteTest::TearDown();
  }
  static void Pump() { PumpWindowMessages(); }
  // Pending edit notifications (the song also reports each change of its undo list).
  int PendingEdits() const {
    int n = 0;
    const auto& q = m_score->PendingNotifications();
    for (POSITION p = q.GetHeadPosition(); p;) n += q.GetNext(p)->kind == MPNOTIFY_EDIT ? 1 : 0;
    return n;
  }
  // What the sinks heard, without the undo list's reports.
  std::vector<GUID> Heard() const {
    std::vector<GUID> k;
    for (const GUID& g : m_log->Kinds())
      if (g != SCORENOTIFY_UNDO) k.push_back(g);
    return k;
  }
  // Builds a note as another editor would insert it. The score part carries the number of the
  // group the event belongs to; -1 puts it in none.
  SongEventData Note(int time, BYTE key, LONG art) {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = MPEVENT_NOTE;
    d.time = time;
    d.value = 10;
    d.bytes[0] = key;
    d.bytes[1] = 80;
    d.score.word0 = art;
    return d;
  }

  int m_posts = 0;
  CScoreDoc* m_score = nullptr;
  std::unique_ptr<Connection> m_conn;
};

TEST_F(HostNotifications, ManyNotificationsPostOneMessageAndOwnWritesAreNotQueued) {
  CArt* g = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 10}, {10, 62, 10}});
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  EXPECT_EQ(PendingEdits(), 0);  // its own inserts
  const int posts = m_posts;
  // Anything still waiting is worked off first. With a message outstanding the inserts below would
  // post none, and the count could not rise by one.
  Pump();
  m_log->m_entries.clear();
  ASSERT_TRUE(m_doc->BeginUndo("other editor"));
  for (int i = 0; i < 3; ++i) {
    const SongEventData d = Note(500 + i, 70, -1);
    ASSERT_NE(m_doc->InsertEvent(m_midi, m_block, &d, TRUE, 0), nullptr);
  }
  m_doc->EndUndo(TRUE);
  EXPECT_EQ(PendingEdits(), 3);
  EXPECT_GE(m_score->PendingNotifications().GetCount(), 4);  // and the undo list's report
  // One post serves the whole queue: m_bPosted holds back further ones until the message has been
  // handled.
  EXPECT_EQ(m_posts, posts + 1);
  EXPECT_EQ(m_score->m_bPosted, 1);
  Pump();
  EXPECT_TRUE(m_score->PendingNotifications().IsEmpty());
  EXPECT_EQ(m_score->m_bPosted, 0);
  EXPECT_EQ(g->m_generated.GetCount(), 2);  // events of no group change nothing
  EXPECT_TRUE(Heard().empty());
}

TEST_F(HostNotifications, TheLastEventDeletedElsewhereDetachesItsGroup) {
  CArt* g = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 10}, {10, 62, 10}});
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  // Both handles are taken now, because the group's list shrinks as the deletions are worked off.
  POSITION first = g->m_generated.GetHead();
  POSITION second = g->m_generated.GetTail();
  Pump();
  m_log->m_entries.clear();
  ASSERT_TRUE(m_doc->BeginUndo("delete one"));
  ASSERT_TRUE(m_doc->DeleteEvent(m_midi, m_block, first, FALSE));
  m_doc->EndUndo(TRUE);
  Pump();
  // A group lives as long as it has an event left: losing one of two shortens its list and tells
  // the sinks nothing.
  EXPECT_EQ(g->m_live, 1);
  EXPECT_EQ(g->m_generated.GetCount(), 1);
  EXPECT_TRUE(Heard().empty());
  ASSERT_TRUE(m_doc->BeginUndo("delete the other"));
  ASSERT_TRUE(m_doc->DeleteEvent(m_midi, m_block, second, FALSE));
  m_doc->EndUndo(TRUE);
  Pump();
  EXPECT_EQ(g->m_live, 0);
  EXPECT_FALSE(m_score->FindTrack(m_midi)->HasItem(g->m_art));
  EXPECT_EQ(Heard(), (std::vector<GUID>{SCORENOTIFY_DETACH}));
}

TEST_F(HostNotifications, AnEventInsertedAndDeletedBeforeTheMessageRunsNoHandler) {
  // The group is never written to the song and is marked dead by hand, so the event inserted below
  // is the one thing that could bring it back.
  CArt* dead = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 10}});
  dead->m_live = 0;
  ASSERT_TRUE(m_doc->BeginUndo("in and out"));
  const SongEventData d = Note(100, 60, dead->m_art);
  const POSITION e = m_doc->InsertEvent(m_midi, m_block, &d, TRUE, 0);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(m_doc->DeleteEvent(m_midi, m_block, e, FALSE));
  m_doc->EndUndo(TRUE);
  EXPECT_EQ(PendingEdits(), 0);
  Pump();
  EXPECT_EQ(dead->m_live, 0);  // an insert handled would have revived it
  EXPECT_TRUE(Heard().empty());
}

TEST_F(HostNotifications, UndoBringsASupersededGroupBack) {
  CArt* old = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 10}});
  ASSERT_EQ(Write(m_score, m_midi, m_block, old), 1);
  // A successor replaces it in one host edit, as the score commands do.
  ASSERT_EQ(m_score->BeginHostEdit(u"Replace"), 1);
  CArt* successor = m_score->NewArt(m_midi, m_block);
  ASSERT_EQ(m_score->CopyGroup(old, successor), 1);
  // The old group is marked dead, its events are removed and the successor is listed and written
  // inside one host edit, so a single undo takes all of it back.
  old->m_live = 0;
  m_score->DetachGroup(m_midi, old);
  m_score->FindTrack(m_midi)->AddItem(successor->m_art, successor->m_groupTime);
  m_score->FindTrack(m_midi)->RemoveItem(old->m_art);
  ASSERT_EQ(m_score->WriteGroup(m_midi, m_block, successor), 1);
  m_score->EndHostEdit(TRUE);
  Pump();
  m_log->m_entries.clear();
  // Undo restores the old event, which still carries the old group's number, and removes the
  // successor's. Working off those notifications revives the one group and ends the other.
  ASSERT_TRUE(m_doc->Undo());
  Pump();
  EXPECT_EQ(old->m_live, 1);
  EXPECT_EQ(old->m_generated.GetCount(), 1);
  EXPECT_TRUE(m_score->FindTrack(m_midi)->HasItem(old->m_art));
  EXPECT_EQ(successor->m_live, 0);
  const auto kinds = m_log->Kinds();
  ASSERT_FALSE(kinds.empty());
  // The revived group is announced as coming from the host. Its place among the other
  // notifications is left open; the undo list's report has to come last.
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), SCORENOTIFY_ATTACH_HOST), kinds.end());
  EXPECT_EQ(kinds.back(), SCORENOTIFY_UNDO);
}

TEST_F(HostNotifications, AGroupFollowsItsBlockMovedTwiceToAnotherTrack) {
  CArt* g = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 10}});
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  Pump();
  ASSERT_TRUE(m_doc->BeginUndo("move"));
  // The move returns a new handle for the block, so the second move and the checks below must use
  // b and not m_block.
  POSITION b = m_doc->MoveBlock(m_midi, m_block, m_midi2, 960);
  ASSERT_NE(b, nullptr);
  b = m_doc->MoveBlock(m_midi2, b, m_midi2, 3840);
  ASSERT_NE(b, nullptr);
  m_doc->EndUndo(TRUE);
  // The two moves have been merged into one waiting item that leads from the first place straight
  // to the last.
  EXPECT_EQ(PendingEdits(), 1);
  Pump();
  EXPECT_FALSE(m_score->FindTrack(m_midi)->HasItem(g->m_art));
  ASSERT_NE(m_score->FindTrack(m_midi2), nullptr);
  EXPECT_TRUE(m_score->FindTrack(m_midi2)->HasItem(g->m_art));
  EXPECT_EQ(g->m_hostBlock, b);
  EXPECT_EQ(g->m_blockStart, 3840);
  // The group keeps its distance from the block's start: 2000 - 1920 = 80, so it lands at 3840 +
  // 80 = 3920. The stop at 960 in between leaves no trace.
  EXPECT_EQ(g->m_groupTime, 2000 - 1920 + 3840);
  EXPECT_EQ(g->m_generated.GetCount(), 1);  // found again by the scan of the block
}

}  // namespace
}  // namespace zep::score::test
