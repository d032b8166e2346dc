// The undo history: step protocol, nesting, cancel, the redo tail, and exactness: undo gives
// back the stored bytes of the song as they were, redo the bytes after the edit.
#include <atomic>
#include <functional>
#include <new>
#include <random>

#include "SongTestUtil.h"

using namespace songtest;

// Lets a test make every allocation that may fail (the nothrow form) fail, as memory
// exhaustion would. The thread sanitizer's runtime defines the allocation functions itself, so
// a build with it cannot replace them.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZEP_NO_NEW_REPLACEMENT 1
#endif
#endif
// Atomic because the replaced operator below reads it for nothrow allocations from whichever
// thread makes them, while the test thread sets it.
static std::atomic<bool> g_failNothrowNew{false};
#ifndef ZEP_NO_NEW_REPLACEMENT
// This form alone obeys the flag. Plain new still works while the flag is set, so strings, vectors
// and the test's own bookkeeping keep allocating, and just the code that checks for a null result
// meets the failure.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (g_failNothrowNew) return nullptr;
  try {
    // Forwarding to the throwing form keeps the memory in the same heap that ordinary delete
    // returns it to. The exception has to be caught here, since one leaving a noexcept function
    // would end the program.
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
#endif

namespace {

// Each TEST_F gets a new fixture, so every test starts with its own document and an empty history.
// The members of SongTest are public, which lets the lambdas in the edit table below reach doc,
// app and Track through an UndoTest reference.
class UndoTest : public SongTest {};

TEST_F(UndoTest, NestedStepsMakeOneStepNamedAfterTheOutermost) {
  ASSERT_TRUE(doc.BeginUndo("A"));
  BlockData bd;
  bd.end = 100;
  doc.InsertBlock(Track(10), &bd, FALSE, 0, nullptr);
  ASSERT_TRUE(doc.BeginUndo("B"));
  doc.InsertBlock(Track(11), &bd, FALSE, 0, nullptr);
  doc.EndUndo(TRUE);
  // The inner EndUndo just lowers the depth from 2 to 1. The step stays open until the outer call
  // closes it, so both inserts land in one step and the name "B" is never seen.
  EXPECT_EQ(doc.GetUndoDepth(), 1);
  doc.EndUndo(TRUE);
  ASSERT_EQ(doc.GetUndoStepCount(), 1);
  std::string name;
  ASSERT_TRUE(doc.GetUndoName(&name));
  EXPECT_EQ(name, "A");
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(TrackObj(10)->Blocks().GetCount() + TrackObj(11)->Blocks().GetCount(), 0);
  ASSERT_TRUE(doc.GetRedoName(&name));
  EXPECT_EQ(name, "A");
}

TEST_F(UndoTest, CancelledStepRevertsAndDropsTheRedoTail) {
  AddBlock(10, 0, 100);
  AddBlock(10, 100, 200);
  ASSERT_TRUE(doc.Undo());  // one redo step
  // Taken after the undo, so it holds the first block alone. At this point the history has two
  // steps, one applied and one waiting to be redone.
  const auto before = SongBytes(doc);
  doc.BeginUndo("Cancel");
  BlockData bd;
  doc.InsertBlock(Track(12), &bd, FALSE, 0, nullptr);
  doc.EndUndo(FALSE);
  EXPECT_EQ(SongBytes(doc), before);
  // The count falls from 2 to 1: the cancelled step is not kept, and the undone second block went
  // when the step recorded its insert. What remains is the first AddBlock.
  EXPECT_EQ(doc.GetUndoStepCount(), 1);
  EXPECT_FALSE(doc.Redo());
}

TEST_F(UndoTest, EmptyStepLeavesNoTraceAndKeepsRedo) {
  AddBlock(10, 0, 100);
  ASSERT_TRUE(doc.Undo());
  {
    CSongDocEdit e(&doc, 1, "Nothing");
    BlockData bd;
    doc.InsertBlock(Track(0), &bd, FALSE, 0, nullptr);  // refused
  }
  // The step count includes undone steps, while the index names the last applied one. A count of 1
  // with an index of -1 therefore means that the single step is waiting for Redo.
  EXPECT_EQ(doc.GetUndoStepCount(), 1);
  EXPECT_EQ(doc.GetUndoIndex(), -1);
  ASSERT_TRUE(doc.Redo());
  EXPECT_EQ(TrackObj(10)->Blocks().GetCount(), 1);
}

TEST_F(UndoTest, ModifiedStateFollowsUndoAndClear) {
  AddBlock(10, 0, 100);
  EXPECT_TRUE(doc.IsModified());
  ASSERT_TRUE(doc.Undo());
  EXPECT_FALSE(doc.IsModified());
  ASSERT_TRUE(doc.Redo());
  // Clearing drops the steps but not the edit: the redone block is still in the song, so it must
  // go on counting as changed with no step left to show it.
  doc.ClearUndoHistory();
  EXPECT_TRUE(doc.IsSongChanged());
  EXPECT_EQ(doc.GetUndoStepCount(), 0);
}

TEST_F(UndoTest, RecordingBlocksUndoExceptInStepMode) {
  AddBlock(10, 0, 100);
  doc.SetTransportFlags(MPTRANSPORT_RECORD);
  // Empties the queue of messages from the setup, so the check below sees just what the refused
  // Undo sends, which must be nothing.
  frame.Clear();
  EXPECT_FALSE(doc.Undo());
  EXPECT_TRUE(frame.TakeMessages().empty());
  // The song's record settings name the mode: recording step by step lets undo through.
  doc.SetTransportFlags(0);
  // The whole settings are copied and one field is changed, so the other record settings stay as
  // they were.
  CBrevanoDoc::RecordSettings step = doc.GetRecordSettings();
  step.mode = 1;
  ASSERT_TRUE(doc.SetRecordSettings(step));
  doc.SetTransportFlags(MPTRANSPORT_RECORD);
  EXPECT_TRUE(doc.Undo());
}

TEST_F(UndoTest, UndoBringsBackTheSameObjects) {
  POSITION b = AddBlock(10, 0, 3840);
  POSITION e = AddEvent(10, b, Note(10, 60, 10));
  // Kept to compare identity, not content: an equal copy of the block would fail the check,
  // because older steps and callers still hold its position.
  CBlock* obj = BlockObj(b);
  {
    CSongDocEdit s(&doc, 1, "Delete");
    ASSERT_TRUE(doc.DeleteBlock(Track(10), b));
  }
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(TrackObj(10)->Blocks().GetHead(), obj);
  ASSERT_TRUE(doc.Undo());  // the event insert still finds its block
  EXPECT_FALSE(obj->Events().Contains(e));
}

TEST_F(UndoTest, MoveToAnotherTrackUndoRedoUndo) {
  POSITION b = AddBlock(10, 960, 1920);
  {
    CSongDocEdit s(&doc, 1, "Move");
    doc.MoveBlock(Track(10), b, Track(14), 5000);
  }
  ASSERT_TRUE(doc.Undo());
  ASSERT_TRUE(doc.Redo());
  // The second undo checks that Redo leaves the step fit to be undone again, with b still naming
  // the same block on its old track and at its old times.
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(TrackObj(10)->Blocks().GetHead(), BlockObj(b));
  EXPECT_EQ(BlockObj(b)->m_data.start, 960);
  EXPECT_EQ(BlockObj(b)->m_data.end, 1920);
  EXPECT_EQ(TrackObj(14)->Blocks().GetCount(), 0);
}

TEST_F(UndoTest, ProtectedDeletesReportOnce) {
  POSITION cb = ConductorBlock();
  frame.Clear();
  {
    CSongDocEdit s(&doc, 1, "Delete");
    for (POSITION p = BlockObj(cb)->Events().GetHeadPosition(); p;) {
      POSITION here = p;
      // The position moves on before the delete, since a delete that went through would take away
      // the node that here stands for.
      SongList<CSongEvent>::GetNext(p);
      doc.DeleteEvent(Track(0), cb, here, FALSE);
    }
  }
  // However many deletes the loop tried inside the step, the frame gets one command.
  EXPECT_EQ(Commands(), std::vector<UINT>{IDS_PROTECTED_EVENTS});
}

// Each edit, run in its own step on a prepared song: undo gives the bytes before, redo after.
TEST_F(UndoTest, EveryEditUndoesToTheSameBytes) {
  using Edit = std::function<void(UndoTest&, POSITION, POSITION, POSITION)>;
  // Each edit receives the fixture, the link block on track 11, the block b on track 10 and b's
  // first note, in that order. The edits open no step themselves; the loop below wraps each in
  // one.
  const struct { const char* name; Edit edit; } edits[] = {
      {"insert event", [](UndoTest& t, POSITION, POSITION b, POSITION) {
         Rec n = Note(480, 64, 2000);
         t.doc.InsertEvent(t.Track(10), b, &n.d, TRUE, 0);
       }},
      {"equal-time insert", [](UndoTest& t, POSITION, POSITION b, POSITION) {
         // The block already holds two notes at time 0, keys 60 and 62. Stored bytes depend on the
         // order of events, so undo and redo must also restore the place among equals.
         Rec n = Note(0, 70, 10);
         t.doc.InsertEvent(t.Track(10), b, &n.d, TRUE, 0);
       }},
      {"modify event", [](UndoTest& t, POSITION, POSITION b, POSITION e) {
         Rec n = Note(0, 72, 50);
         t.doc.ModifyEvent(t.Track(10), b, e, &n.d, TRUE);
       }},
      {"retime event", [](UndoTest& t, POSITION, POSITION b, POSITION e) {
         // Moving the first note from 0 to 100 puts it behind the other note at time 0, so this
         // edit changes the order of the list as well as the data, unlike the one above.
         Rec n = Note(100, 72, 50);
         t.doc.ModifyEvent(t.Track(10), b, e, &n.d, TRUE);
       }},
      {"delete event", [](UndoTest& t, POSITION, POSITION b, POSITION e) { t.doc.DeleteEvent(t.Track(10), b, e, FALSE); }},
      {"delete block", [](UndoTest& t, POSITION, POSITION b, POSITION) {
         // The link on track 11 refers to this block, so the answer is queued first, ready for a
         // question about deleting it.
         t.app.QueueAnswer(IDYES);
         t.doc.DeleteBlock(t.Track(10), b);
       }},
      {"move block", [](UndoTest& t, POSITION, POSITION b, POSITION) { t.doc.MoveBlock(t.Track(10), b, t.Track(12), 0); }},
      {"split", [](UndoTest& t, POSITION, POSITION b, POSITION) { t.doc.SplitBlock(t.Track(10), b, 1000); }},
      {"resize", [](UndoTest& t, POSITION, POSITION b, POSITION) { t.doc.ResizeBlock(t.Track(10), b, 9000); }},
      {"unlink", [](UndoTest& t, POSITION link, POSITION, POSITION) { t.doc.UnlinkBlock(t.Track(11), link); }},
      {"connect", [](UndoTest& t, POSITION link, POSITION b, POSITION) {
         (void)link;
         BlockData bd;
         bd.start = 7680;
         bd.end = 8000;
         // The new block is made inside the same step as the connection, so a single Undo has to
         // take back both.
         POSITION nb = t.doc.InsertBlock(t.Track(10), &bd, FALSE, 0, nullptr);
         t.doc.ConnectBlocks(t.Track(10), b, t.Track(10), nb, 7680);
       }},
      {"insert track", [](UndoTest& t, POSITION, POSITION, POSITION) {
         TrackData td;
         td.number = 3;
         t.doc.InsertTrack(&td, TRUE, 0);
       }},
      {"delete track", [](UndoTest& t, POSITION, POSITION, POSITION) {
         t.app.QueueAnswer(IDYES);
         t.doc.DeleteTrack(t.Track(10));
       }},
      {"move track", [](UndoTest& t, POSITION, POSITION, POSITION) { t.doc.MoveTrack(t.Track(10), t.Track(20)); }},
      {"tempo insert", [](UndoTest& t, POSITION, POSITION, POSITION) {
         Rec r = Tempo(960, 400000);
         t.doc.InsertEvent(t.Track(0), t.ConductorBlock(), &r.d, FALSE, 0);
       }},
      {"meter insert", [](UndoTest& t, POSITION, POSITION, POSITION) {
         // Power 2 stands for a denominator of 4, so this is 3/4. Tick 5000 is not a whole number
         // of 960-tick quarters, so undo must also cover whatever the insert makes of such a time.
         Rec r = Meter(5000, 3, 2);
         t.doc.InsertEvent(t.Track(0), t.ConductorBlock(), &r.d, FALSE, 0);
       }},
  };
  for (const auto& c : edits) {
    // The history goes first because its steps refer to positions in the song that the next line
    // deletes. The two maps are rebuilt last, once the new conductor events exist.
    doc.ResetUndoHistory();
    doc.DeleteAllTracks();
    doc.CreateDefaultSong();
    doc.RebuildMeterMap();
    doc.RebuildTempoMap();
    POSITION b = AddBlock(10, 0, 3840);
    POSITION e = AddEvent(10, b, Note(0, 60, 100));
    AddEvent(10, b, Note(0, 62, 100));
    AddEvent(10, b, Note(1200, 65, 100));
    POSITION link = AddBlock(11, 3840, 7680, BLOCK_LINK, Track(10), b);
    const auto before = SongBytes(doc);
    {
      CSongDocEdit s(&doc, 1, c.name);
      c.edit(*this, link, b, e);
    }
    // Taken after the scope above has closed, so it includes changes made while the step closes.
    const auto after = SongBytes(doc);
    // An edit that was refused would pass the undo checks without testing anything.
    EXPECT_NE(after, before) << c.name;
    ASSERT_TRUE(doc.Undo()) << c.name;
    EXPECT_EQ(SongBytes(doc), before) << c.name;
    ASSERT_TRUE(doc.Redo()) << c.name;
    EXPECT_EQ(SongBytes(doc), after) << c.name;
  }
}

// Thousands of mixed edits from a fixed seed, then undo all and redo all.
TEST_F(UndoTest, RandomEditsUndoAndRedoExactly) {
  std::mt19937 rng(20261216);
  // Gives 0 to n - 1. n must not be zero, as the remainder would divide by it, which is why the
  // helpers below check their counts first.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Picks among tracks 9 to 14 and sets the track even when that track is empty and the result is
  // null, since inserting a block needs a track but no existing block.
  auto randomBlock = [&](int* track) -> POSITION {
    *track = 9 + pick(6);
    int n = doc.GetBlockCount(Track(*track));
    return n ? doc.GetBlockAt(Track(*track), pick(n)) : nullptr;
  };
  auto randomEvent = [&](POSITION block) -> POSITION {
    const CBlock* b = BlockObj(block);
    int n = b->Events().GetCount();
    return n ? b->Events().FindIndex(pick(n)) : nullptr;
  };
  const auto original = SongBytes(doc);
  app.QueueAnswer(IDYES);
  for (int i = 0; i < 3000; ++i) {
    CSongDocEdit s(&doc, 1, "Random");
    int t;
    POSITION b = randomBlock(&t);
    switch (pick(9)) {
      case 0: {
        BlockData bd;
        bd.start = pick(40) * 480;
        // Starts run from 0 to 18720 and lengths from 480 to 3840, so blocks on the six tracks
        // often crowd or overlap each other.
        bd.end = bd.start + 480 * (1 + pick(8));
        doc.InsertBlock(Track(t), &bd, TRUE, 0, nullptr);
        break;
      }
      case 1:
        if (b) {
          // Just eight different times, 0 to 1680 in steps of 240, so events at equal times are
          // common.
          Rec n = Note(pick(8) * 240, BYTE(40 + pick(40)), 1 + pick(2000));
          doc.InsertEvent(Track(t), b, &n.d, TRUE, 0);
        }
        break;
      case 2:
        if (b) doc.MoveBlock(Track(t), b, Track(9 + pick(6)), pick(40) * 480);
        break;
      case 3:
        // The point lies 1 to 2000 ticks after the start, while a block may be 480 long, so some
        // points fall beyond its end.
        if (b) doc.SplitBlock(Track(t), b, BlockObj(b)->m_data.start + 1 + pick(2000));
        break;
      case 4: {
        int t2;
        // The second pick is independent of the first, so b2 can be on another track or be b
        // itself.
        POSITION b2 = randomBlock(&t2);
        if (b && b2) doc.ConnectBlocks(Track(t), b, Track(t2), b2, BlockObj(b2)->m_data.start + pick(960));
        break;
      }
      case 5:
        // Links are made to normal blocks, not to other links.
        if (b && BlockObj(b)->m_data.type == BLOCK_NORMAL) {
          BlockData bd;
          bd.type = BLOCK_LINK;
          bd.start = pick(40) * 480;
          bd.end = bd.start + 960;
          bd.linkTrack = Track(t);
          bd.linkBlock = b;
          doc.InsertBlock(Track(9 + pick(6)), &bd, FALSE, 0, nullptr);
        }
        break;
      case 6:
        if (b) {
          // The else below belongs to this inner if: a link is unlinked about half the time, and
          // in the other cases an event of the block is deleted if it has one.
          if (pick(2) && BlockObj(b)->m_data.type == BLOCK_LINK) doc.UnlinkBlock(Track(t), b);
          else if (POSITION e = randomEvent(b)) doc.DeleteEvent(Track(t), b, e, FALSE);
        }
        break;
      case 7:
        if (b) {
          if (POSITION e = randomEvent(b)) {
            // One time in four the note gets a new time from 0 to 2999; otherwise it keeps its
            // own. Both the move within the list and the change in place are covered.
            Rec n = Note(pick(4) == 0 ? pick(3000) : BlockObj(b)->Events().GetAt(e)->m_data.time,
                         BYTE(30 + pick(60)), 1 + pick(500));
            // The score bytes are part of the stored form, so undo has to restore them too.
            n.d.score.word1 = pick(3);
            doc.ModifyEvent(Track(t), b, e, &n.d, TRUE);
          }
        }
        break;
      case 8:
        // A quarter of the picks delete the block. The rest move its end by -500 to +499, so a
        // block of 480 ticks can be asked to end before it starts.
        if (b && pick(4) == 0) doc.DeleteBlock(Track(t), b);
        else if (b) doc.ResizeBlock(Track(t), b, BlockObj(b)->m_data.end + pick(1000) - 500);
        break;
    }
  }
  // Passes that find no block or event, or whose edit is refused, leave no step, so the count
  // stays below 3000. The bound shows that the run still did plenty of real edits.
  EXPECT_GT(doc.GetUndoStepCount(), 1500);
  const auto final = SongBytes(doc);
  ASSERT_NE(final, original);
  while (doc.GetUndoIndex() >= 0) ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(SongBytes(doc), original);
  // Redo returns FALSE once no step is left, which ends the loop.
  while (doc.Redo()) {
  }
  EXPECT_EQ(SongBytes(doc), final);
}

// Track and conductor edits mixed in, with the repairs they trigger when their steps close.
TEST_F(UndoTest, RandomTrackAndConductorEditsUndoExactly) {
  std::mt19937 rng(977);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const auto original = SongBytes(doc);
  for (int i = 0; i < 40; ++i) app.QueueAnswer(IDYES);
  // Looked up once and used for the whole run: the conductor block keeps its position, because the
  // tracks picked for deletion below start at index 1.
  POSITION cb = ConductorBlock();
  for (int i = 0; i < 1500; ++i) {
    CSongDocEdit s(&doc, 1, "Mixed");
    const int count = doc.Tracks().GetCount();
    POSITION t = Track(1 + pick(count - 1));
    switch (pick(8)) {
      case 0: {
        TrackData td;
        // Runs from 0 to count + 1, so it includes the conductor's own row and numbers past the
        // last track.
        td.number = static_cast<DWORD>(pick(count + 2));
        td.name = "T";
        doc.InsertTrack(&td, TRUE, 0);
        break;
      }
      case 1:
        // Keeps at least twelve tracks, so the picks by count always have a range to choose from.
        if (count > 12) doc.DeleteTrack(t);
        break;
      case 2:
        doc.MoveTrack(t, Track(pick(count)));
        break;
      case 3: {
        // 300000 to 699999 microseconds per quarter, or 200 down to about 86 beats a minute.
        Rec r = Tempo(pick(20) * 480, 300000 + static_cast<DWORD>(pick(400000)));
        doc.InsertEvent(Track(0), cb, &r.d, FALSE, 0);
        break;
      }
      case 4: {
        Rec r = Meter(pick(40) * 500, BYTE(1 + pick(7)), BYTE(1 + pick(3)));
        doc.InsertEvent(Track(0), cb, &r.d, FALSE, 0);
        break;
      }
      case 5: {
        const CBlock* b = BlockObj(cb);
        // The pick can hit a protected event, whose deletion is refused. Those events also keep
        // the block from running empty, which pick relies on.
        POSITION e = b->Events().FindIndex(pick(b->Events().GetCount()));
        doc.DeleteEvent(Track(0), cb, e, FALSE);
        break;
      }
      case 6: {
        const CBlock* b = BlockObj(cb);
        POSITION e = b->Events().FindIndex(pick(b->Events().GetCount()));
        SongEventData d = SongList<CSongEvent>::GetAt(e)->Record();
        Rec r;
        // The replacement has the same kind as the event it replaces, and events at time 0 stay
        // there. Assigning a Rec points its data at its own buffer, so nothing refers to the
        // temporary afterwards.
        if (IsTempoEvent(&d)) r = Tempo(d.time == 0 ? 0 : pick(20) * 480, 250000 + static_cast<DWORD>(pick(500000)));
        else if (IsMeterEvent(&d)) r = Meter(d.time == 0 ? 0 : pick(40) * 500, BYTE(2 + pick(5)), 2);
        else r = KeySig(d.time, BYTE(pick(7)), 0);
        doc.ModifyEvent(Track(0), cb, e, &r.d, FALSE);
        break;
      }
      case 7: {
        BlockData bd;
        bd.start = pick(20) * 960;
        bd.end = bd.start + 960;
        POSITION b = doc.InsertBlock(t, &bd, FALSE, 0, nullptr);
        Rec n = Note(pick(900), 60, 100);
        // The insert above may return null, in which case there is no block to put the note in.
        if (b) doc.InsertEvent(t, b, &n.d, FALSE, 0);
        break;
      }
    }
  }
  const auto final = SongBytes(doc);
  ASSERT_NE(final, original);
  auto tempoAt = [&](int tick) { return doc.TickToTime(tick); };
  // The stored bytes do not show whether the tempo map was kept up to date, so a time computed
  // from it is compared as well.
  const int64_t finalTime = tempoAt(20000);
  while (doc.GetUndoIndex() >= 0) ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(SongBytes(doc), original);
  // With the original song back, time runs evenly at 5000000 units per 960 ticks, which gives
  // 104166666. The product is 100000000000, too large for 32 bits, hence the LL.
  EXPECT_EQ(tempoAt(20000), 20000LL * 5000000 / 960);
  while (doc.Redo()) {
  }
  EXPECT_EQ(SongBytes(doc), final);
  EXPECT_EQ(tempoAt(20000), finalTime);
}

}  // namespace

// Allocations cannot be made to fail in a thread-sanitizer build, whose runtime owns operator new.
#ifndef ZEP_NO_NEW_REPLACEMENT
// A track deletion whose undo record cannot be stored leaves the track in the song.
TEST_F(UndoTest, TrackDeletionWithoutItsRecordKeepsTheTrack) {
  TrackData td;
  ASSERT_TRUE(doc.GetTrackData(Track(2), &td));
  // The name marks the track, so the check at the end can tell that this very track survived and
  // not just that the count is right.
  td.name = "Keep me";
  {
    CSongDocEdit e(&doc, 1, "Name");
    ASSERT_TRUE(doc.SetTrackData(Track(2), &td, FALSE));
  }
  const int tracks = doc.Tracks().GetCount();
  // Opened before allocations start failing, so the step itself exists and the failure falls
  // inside DeleteTrack.
  ASSERT_TRUE(doc.BeginUndo("Delete Track"));
  g_failNothrowNew = true;
  // The result is kept and checked later. An assertion here could leave the test with the flag
  // still set, and the tests after it would fail to allocate.
  const BOOL deleted = doc.DeleteTrack(Track(2));
  g_failNothrowNew = false;
  doc.EndUndo(1);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(doc.Tracks().GetCount(), tracks);
  ASSERT_TRUE(doc.GetTrackData(Track(2), &td));
  EXPECT_EQ(td.name, "Keep me");
}
#endif

// A track's settings changed inside an edit are one undo step: undo gives back the stored bytes
// and tells the windows what changed, redo the bytes after, and an undone song is not modified.
TEST_F(UndoTest, TrackSettingsChangesUndoToTheSameBytes) {
  using Change = void (*)(TrackData&);
  // The rows share one document and each starts from the song the previous row left after its
  // Redo, so the rows build on each other and leave one step each.
  const struct {
    const char* what;
    std::vector<int> tracks;
    BOOL all;
    Change change;
    DWORD code;  // of the notification the undo sends
  } cases[] = {
      {"rename", {3}, FALSE, [](TrackData& d) { d.name = "Strings"; }, 0x10200},
      {"mute over rows 2-5", {2, 3, 4, 5}, TRUE, [](TrackData& d) { d.mute = 1; }, 0x12000},
      {"port and channel", {6}, FALSE, [](TrackData& d) { d.port = 3; d.channel = 9; }, 0x10030},
      {"transposition off", {7}, TRUE, [](TrackData& d) { d.transposeOn = 0; }, 0x10002},
      {"offset and folder", {8, 9}, TRUE, [](TrackData& d) { d.playOffset = -1500; d.folder = 2; }, 0x10002},
      {"type", {10}, TRUE, [](TrackData& d) { d.type = TRACK_AUDIO; }, 0x10001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = SongBytes(doc);
    const int steps = doc.GetUndoIndex();
    {
      CSongDocEdit e(&doc, 1, "Change Track Parameter");
      for (int n : c.tracks) {
        TrackData d;
        // The current settings are read first and one or two fields changed, so the rest are
        // written back unchanged.
        ASSERT_TRUE(doc.GetTrackData(Track(n), &d));
        c.change(d);
        ASSERT_TRUE(doc.SetTrackData(Track(n), &d, c.all));
      }
    }
    EXPECT_EQ(doc.GetUndoIndex(), steps + 1);
    const auto after = SongBytes(doc);
    ASSERT_NE(after, before);
    // Drops the notifications sent by the edit itself, so those read below come from the undo.
    frame.Clear();
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(SongBytes(doc), before);
    const auto notes = frame.TakeNotifications();
    size_t trackNotes = 0;
    for (const auto& n : notes) {
      // Counts the notifications of this level alone. There must be one for each changed track, so
      // the mute row expects four, each with the row's code.
      if (n.level != 1u) continue;
      ++trackNotes;
      EXPECT_EQ(n.code, c.code);
    }
    EXPECT_EQ(trackNotes, c.tracks.size());
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(SongBytes(doc), after);
  }
  while (doc.GetUndoIndex() >= 0) ASSERT_TRUE(doc.Undo());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_FALSE(doc.IsSongChanged());
}

// A renumber inside the step moves the track; undo puts the track back in its place with its
// old name and number.
TEST_F(UndoTest, RenumberAndRenameInOneStepUndoTogether) {
  const auto before = SongBytes(doc);
  // The object is remembered because its index changes: it must turn up at index 9 after the edit,
  // at 4 after the undo and at 9 again after the redo.
  CTrack* moving = TrackObj(4);
  {
    CSongDocEdit e(&doc, 1, "Change Track Parameter");
    TrackData d;
    ASSERT_TRUE(doc.GetTrackData(Track(4), &d));
    d.number = 9;
    d.name = "Moved";
    ASSERT_TRUE(doc.SetTrackData(Track(4), &d, FALSE));
  }
  EXPECT_EQ(TrackObj(9), moving);
  EXPECT_EQ(moving->m_data.name, "Moved");
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(TrackObj(4), moving);
  EXPECT_EQ(moving->m_data.number, 4u);
  EXPECT_EQ(SongBytes(doc), before);
  ASSERT_TRUE(doc.Redo());
  EXPECT_EQ(TrackObj(9), moving);
  EXPECT_EQ(moving->m_data.number, 9u);
  EXPECT_EQ(moving->m_data.name, "Moved");
}

// Without an edit around it a change cannot be taken back: no step, and the song stays changed.
TEST_F(UndoTest, TrackSettingsOutsideAnEditLeaveNoStep) {
  TrackData d;
  ASSERT_TRUE(doc.GetTrackData(Track(2), &d));
  d.mute = 1;
  ASSERT_TRUE(doc.SetTrackData(Track(2), &d, FALSE));
  EXPECT_EQ(doc.GetUndoIndex(), -1);
  // No step exists to show the change, so the song itself has to report it.
  EXPECT_TRUE(doc.IsSongChanged());
}
