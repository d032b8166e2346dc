// Track, block and event edits: their refusals, flags, names and notifications.
#include "interfaces/MPGuids.h"
#include "main/song/TaskMemory.h"
#include "platform/win32/CodePage.h"
#include "SongTestUtil.h"

using namespace songtest;

namespace {

class EditTest : public SongTest {};

// No CSongDocEdit is constructed here, and that alone makes each call answer null or FALSE. The
// fixture's song has 25 tracks: the conductor at index 0 and tracks 1 to 24. The last check shows
// that the refused calls left that count as it was.
TEST_F(EditTest, EditsOutsideAnUndoStepAreRefused) {
  BlockData bd;
  TrackData td;
  Rec n = Note(0, 60, 10);
  EXPECT_EQ(doc.InsertBlock(Track(10), &bd, FALSE, 0, nullptr), nullptr);
  EXPECT_EQ(doc.InsertTrack(&td, TRUE, 0), nullptr);
  EXPECT_EQ(doc.InsertEvent(Track(0), ConductorBlock(), &n.d, FALSE, 0), nullptr);
  EXPECT_FALSE(doc.DeleteTrack(Track(3)));
  EXPECT_EQ(doc.Tracks().GetCount(), 25);
}

// A step is open, so these refusals come from the conductor track itself and not from a missing
// undo step. MoveBlock is refused with the conductor as the source, although track 10 is an
// ordinary destination.
TEST_F(EditTest, BlockEditsRefuseTheConductorTrack) {
  CSongDocEdit e(&doc, 1, "x");
  BlockData bd;
  EXPECT_EQ(doc.InsertBlock(Track(0), &bd, FALSE, 0, nullptr), nullptr);
  EXPECT_FALSE(doc.DeleteBlock(Track(0), ConductorBlock()));
  EXPECT_EQ(doc.MoveBlock(Track(0), ConductorBlock(), Track(10), 0), nullptr);
  EXPECT_EQ(doc.SplitBlock(Track(0), ConductorBlock(), 100), nullptr);
}

TEST_F(EditTest, TrackInsertionDeletionAndNumbers) {
  {
    CSongDocEdit e(&doc, 1, "Tracks");
    TrackData td;
    // Number 0 belongs to the conductor, so the new track goes in at index 1 and the others move
    // up by one.
    td.number = 0;
    td.name = "first";
    POSITION a = doc.InsertTrack(&td, TRUE, 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(doc.Tracks().IndexOf(a), 1);
    // A number past the end is brought down to the next free index. With the track added above,
    // the song holds 26 tracks at 0 to 25, so 999 becomes 26, and the stored number is corrected
    // to match.
    td.number = 999;
    td.name = "last";
    POSITION b = doc.InsertTrack(&td, TRUE, 4);
    EXPECT_EQ(doc.Tracks().IndexOf(b), 26);
    EXPECT_EQ(SongList<CTrack>::GetAt(b)->m_data.number, 26u);
    EXPECT_EQ(doc.GetCurrentTrack(), b);
    EXPECT_FALSE(doc.DeleteTrack(Track(0)));
    EXPECT_TRUE(doc.DeleteTrack(b));
    EXPECT_EQ(doc.GetCurrentTrack(), Track(25));  // the one before
  }
  // 25 tracks, plus two inserted, less one deleted. The refused deletion of track 0 takes nothing
  // away.
  EXPECT_EQ(doc.Tracks().GetCount(), 26);
}

// Field changes go through SetTrackData without an undo step, unlike insertion and deletion. The
// second half changes the type while the transport plays and checks that only that part of the
// change is dropped.
TEST_F(EditTest, SetTrackDataChangeCodesAndRefusals) {
  // Each code is 0x10000 plus one bit for the field that differs from the stored data: 0x200 for
  // the name, 0x2000 for mute, 0x1000 for solo, 0x80 for transpose and 0x20 for the channel. Data
  // equal to what is stored gives 0.
  const struct { void (*change)(TrackData&); DWORD code; } cases[] = {
      {[](TrackData& d) { d.name = "Bass"; }, 0x10200},
      {[](TrackData& d) { d.mute = 1; }, 0x12000},
      {[](TrackData& d) { d.solo = 1; }, 0x11000},
      {[](TrackData& d) { d.transpose = 5; }, 0x10080},
      {[](TrackData& d) { d.channel = 7; }, 0x10020},
      {[](TrackData&) {}, 0},
  };
  EXPECT_FALSE(doc.IsSongChanged());
  for (const auto& c : cases) {
    TrackData d;
    // Read afresh in each pass, because the earlier changes stay in the track. A copy from before
    // the loop would undo them, and its code would carry their bits as well.
    doc.GetTrackData(Track(12), &d);
    c.change(d);
    frame.Clear();
    EXPECT_EQ(doc.SetTrackData(Track(12), &d, FALSE), Track(12));
    auto n = frame.TakeNotifications();
    // One notification is sent even when nothing differs; its code is then 0.
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].code, c.code);
    EXPECT_EQ(n[0].level, 1u);
  }
  EXPECT_TRUE(doc.IsSongChanged());  // a rename alone makes closing ask to save
  // While playing the type stays, the other changes apply, the refusal is shown at the end.
  doc.SetTransportFlags(MPTRANSPORT_PLAY);
  {
    CSongDocEdit e(&doc, 1, "Track");
    TrackData d;
    doc.GetTrackData(Track(12), &d);
    d.type = TRACK_AUDIO;
    d.name = "Lead";
    doc.SetTrackData(Track(12), &d, FALSE);
    // Cleared while the step is still open, so the command checked below can only be one sent when
    // the step closes.
    frame.Clear();
  }
  EXPECT_EQ(TrackObj(12)->m_data.type, TRACK_MIDI);
  EXPECT_EQ(TrackObj(12)->m_data.name, "Lead");
  EXPECT_EQ(Commands(), std::vector<UINT>{IDS_DURING_TRANSPORT});
}

// The track object itself is moved, not copied, so the pointer taken before the change must turn
// up at the new index with its number updated.
TEST_F(EditTest, TrackNumberChangeLandsAtTheRequestedIndex) {
  // Moves in both directions, because taking a track out shifts the ones behind it and a target
  // index can then be off by one. 24 and 1 are the ends of the range an ordinary track can take.
  // Each case starts from the order the one before it left.
  const struct { int from, to; } cases[] = {{20, 5}, {5, 20}, {24, 1}, {1, 24}};
  for (const auto& c : cases) {
    CTrack* moving = TrackObj(c.from);
    {
      CSongDocEdit e(&doc, 1, "Renumber");
      TrackData d;
      doc.GetTrackData(Track(c.from), &d);
      d.number = static_cast<DWORD>(c.to);
      ASSERT_TRUE(doc.SetTrackData(Track(c.from), &d, FALSE));
    }
    EXPECT_EQ(TrackObj(c.to), moving) << c.from << " -> " << c.to;
    EXPECT_EQ(moving->m_data.number, static_cast<DWORD>(c.to));
  }
  CSongDocEdit e(&doc, 1, "Renumber");
  TrackData d;
  doc.GetTrackData(Track(3), &d);
  // Unlike InsertTrack, which brings 999 down to the end, a renumbering beyond the last track is
  // refused: 40 is past index 24.
  d.number = 40;
  EXPECT_EQ(doc.SetTrackData(Track(3), &d, FALSE), nullptr);
}

// A track's POSITION stays valid across a move, so the current track can go on being held by
// position. The track ends at the index its target had, which puts the old track 20 at 19.
TEST_F(EditTest, MovingTheCurrentTrackKeepsItCurrent) {
  doc.SetCurrentTrack(Track(10));
  POSITION t = Track(10);
  CSongDocEdit e(&doc, 1, "Move");
  EXPECT_EQ(doc.MoveTrack(t, Track(20)), t);
  EXPECT_EQ(doc.GetCurrentTrack(), t);
  EXPECT_EQ(doc.Tracks().IndexOf(t), 20);
}

TEST_F(EditTest, BlockNamesAndDataChanges) {
  POSITION a = AddBlock(10, 0, 3840);
  POSITION b = AddBlock(10, 3840, 7680);
  EXPECT_EQ(BlockObj(a)->m_data.name, "Block1");
  EXPECT_EQ(BlockObj(b)->m_data.name, "Block2");
  // Taken after the two blocks are added, so that only steps left by the renames could raise it.
  const int steps = doc.GetUndoStepCount();
  BlockData bd = BlockObj(a)->m_data;
  bd.name = "Intro";
  frame.Clear();
  {
    CSongDocEdit e(&doc, 1, "Rename");
    ASSERT_EQ(doc.SetBlockData(Track(10), a, &bd, FALSE), a);
  }
  auto n = frame.TakeNotifications();
  ASSERT_GE(n.size(), 1u);
  EXPECT_EQ(n[0].code, 0x10200u);
  EXPECT_EQ(doc.GetUndoStepCount(), steps);  // no record: the step vanished
  // An empty name is accepted but not stored; the block becomes "Untitled".
  bd.name.clear();
  {
    CSongDocEdit e(&doc, 1, "Rename");
    doc.SetBlockData(Track(10), a, &bd, FALSE);
  }
  EXPECT_EQ(BlockObj(a)->m_data.name, "Untitled");
  // SetBlockData cannot turn a normal block into a link block; the whole call is refused with
  // null.
  bd.type = BLOCK_LINK;
  CSongDocEdit e(&doc, 1, "Relink");
  EXPECT_EQ(doc.SetBlockData(Track(10), a, &bd, FALSE), nullptr);
}

// The start is held at 0 and the end is set from the length, not from the start asked for: 2000 -
// 1000 = 1000, so the block covers 0 to 1000 and not 0 to 900. The same block object then hangs in
// the list of track 11, so its position remains usable.
TEST_F(EditTest, MoveBlockToANegativeStartKeepsItsLength) {
  POSITION a = AddBlock(10, 1000, 2000);
  CSongDocEdit e(&doc, 1, "Move");
  ASSERT_EQ(doc.MoveBlock(Track(10), a, Track(11), -100), a);
  EXPECT_EQ(BlockObj(a)->m_data.start, 0);
  EXPECT_EQ(BlockObj(a)->m_data.end, 1000);
  EXPECT_EQ(TrackObj(11)->Blocks().GetHead(), BlockObj(a));
}

// The question about link blocks is put once in each undo step, and its answer holds for the later
// deletions in that step. Two links hang on src1 and one on src2.
TEST_F(EditTest, DeletingLinkSourcesAsksOncePerStep) {
  POSITION src1 = AddBlock(10, 0, 3840);
  POSITION src2 = AddBlock(10, 3840, 7680);
  AddBlock(11, 0, 3840, BLOCK_LINK, Track(10), src1);
  AddBlock(12, 0, 3840, BLOCK_LINK, Track(10), src1);
  AddBlock(13, 0, 3840, BLOCK_LINK, Track(10), src2);
  // Refusing stops the whole deletion: the source stays, and so do the blocks linked to it.
  app.QueueAnswer(IDNO);
  {
    CSongDocEdit e(&doc, 1, "Delete");
    EXPECT_FALSE(doc.DeleteBlock(Track(10), src1));
  }
  EXPECT_EQ(TrackObj(11)->Blocks().GetCount(), 1);
  EXPECT_EQ(TrackObj(10)->Blocks().GetCount(), 2);
  // One answer is queued for two deletions, so a second question in this step would find the queue
  // empty. The list below counts two questions in all, one for each step.
  app.QueueAnswer(IDYES);
  {
    CSongDocEdit e(&doc, 1, "Delete");
    EXPECT_TRUE(doc.DeleteBlock(Track(10), src1));
    EXPECT_TRUE(doc.DeleteBlock(Track(10), src2));
  }
  EXPECT_EQ(app.m_askedStrings, (std::vector<UINT>{IDS_LINK_DELETE, IDS_LINK_DELETE}));
  // Deleting the sources also took the link blocks on tracks 11, 12 and 13.
  for (int t : {10, 11, 12, 13}) EXPECT_EQ(TrackObj(t)->Blocks().GetCount(), 0) << t;
}

TEST_F(EditTest, DeletingTwoTracksWithLinkedBlocksAsksOnce) {
  POSITION a = AddBlock(10, 0, 960);
  POSITION b = AddBlock(11, 0, 960);
  AddBlock(12, 0, 960, BLOCK_LINK, Track(10), a);
  AddBlock(13, 0, 960, BLOCK_LINK, Track(11), b);
  // The objects are kept because indices shift: once track 10 is gone, the old track 11 sits at
  // index 10. Looking the position up from the object still finds the right track.
  CTrack* t10 = TrackObj(10);
  CTrack* t11 = TrackObj(11);
  app.QueueAnswer(IDYES);
  {
    CSongDocEdit e(&doc, 1, "Delete tracks");
    ASSERT_TRUE(doc.DeleteTrack(SongList<CTrack>::PositionOf(t10)));
    ASSERT_TRUE(doc.DeleteTrack(SongList<CTrack>::PositionOf(t11)));
  }
  EXPECT_EQ(app.m_askedStrings, std::vector<UINT>{IDS_LINK_DELETE});
  EXPECT_EQ(doc.Tracks().GetCount(), 23);
  // The remaining tracks are renumbered without a gap, so that number and index agree again for 1
  // to 22.
  for (int i = 1; i < 23; ++i) EXPECT_EQ(TrackObj(i)->m_data.number, static_cast<DWORD>(i));
  // One undo takes back both deletions and the link blocks that went with them. It puts the
  // original track object back in place, so t10 is valid again.
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(TrackObj(10), t10);
  EXPECT_EQ(TrackObj(12)->Blocks().GetCount(), 1);
}

TEST_F(EditTest, ConnectBetweenMidiAndAudioReportsUnableToEdit) {
  // Track 1 holds audio and track 10 MIDI. Both calls to AddBlock succeed; it is joining the two
  // kinds that is refused.
  POSITION audio = AddBlock(1, 0, 3840);
  POSITION midi = AddBlock(10, 0, 3840);
  frame.Clear();
  {
    CSongDocEdit e(&doc, 1, "Connect");
    EXPECT_FALSE(doc.ConnectBlocks(Track(10), midi, Track(1), audio, 0));
  }
  EXPECT_EQ(Commands(), std::vector<UINT>{IDS_UNABLE_TO_EDIT});
}

// The tick is a song time. Block b starts at 3840, so 4800 is 960 into it, and the events at 0 and
// 960 land at 960 and 1920. The end becomes 4800 + 1920 = 6720: it follows the length of the
// copied block, not its last note, which ends at 5860.
TEST_F(EditTest, ConnectCopiesEventsAtTheTick) {
  POSITION a = AddBlock(10, 0, 1920);
  POSITION b = AddBlock(10, 3840, 5760);
  AddEvent(10, a, Note(0, 60, 100));
  AddEvent(10, a, Note(960, 62, 100));
  CSongDocEdit e(&doc, 1, "Connect");
  ASSERT_TRUE(doc.ConnectBlocks(Track(10), a, Track(10), b, 4800));
  EXPECT_EQ(EventTimes(b), (std::vector<int>{960, 1920}));
  EXPECT_EQ(BlockObj(b)->m_data.end, 6720);
}

TEST_F(EditTest, SplitBlock) {
  POSITION a = AddBlock(10, 0, 4 * 3840);
  // This note sounds across the split at 3840. It stays in the first part and is cut to 3840 -
  // 3000 = 840. The next one starts after the split and moves to the second part, where its time
  // counts from the new start: 5000 - 3840 = 1160.
  AddEvent(10, a, Note(3000, 60, 2000));
  AddEvent(10, a, Note(5000, 62, 100));
  CSongDocEdit e(&doc, 1, "Split");
  // A split at the block's own start, or before it, would leave an empty first part and is
  // refused.
  EXPECT_EQ(doc.SplitBlock(Track(10), a, 0), nullptr);
  EXPECT_EQ(doc.SplitBlock(Track(10), a, -5), nullptr);
  POSITION second = doc.SplitBlock(Track(10), a, 3840);
  ASSERT_TRUE(second);
  EXPECT_EQ(BlockObj(second)->m_data.name, "Block2");
  EXPECT_EQ(BlockObj(second)->m_data.start, 3840);
  EXPECT_EQ(BlockObj(a)->m_data.end, 3840);
  EXPECT_EQ(EventTimes(a), std::vector<int>{3000});
  EXPECT_EQ(BlockObj(a)->Events().GetHead()->m_data.value, 840);
  EXPECT_EQ(EventTimes(second), std::vector<int>{1160});
}

TEST_F(EditTest, EventRulesOnTheConductorTrack) {
  frame.Clear();
  POSITION cb = ConductorBlock();
  // The conductor block starts out with two events at tick 0: the meter at the head and the tempo
  // after it.
  POSITION tempo0 = SongList<CSongEvent>::Next(BlockObj(cb)->Events().GetHeadPosition());
  POSITION meter0 = BlockObj(cb)->Events().GetHeadPosition();
  {
    CSongDocEdit e(&doc, 1, "Tempo");
    // A value below 200000 is raised to 200000 on insertion, which the event and the tempo entry
    // below both show.
    Rec slow = Tempo(960, 100000);
    POSITION p = doc.InsertEvent(Track(0), cb, &slow.d, FALSE, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(GetTempoFromEvent(&SongList<CSongEvent>::GetAt(p)->m_data), 200000u);
    // The tempo at tick 0 may not be moved away from there, so a change that carries time 480 is
    // refused.
    Rec moved = Tempo(480, 500000);
    EXPECT_EQ(doc.ModifyEvent(Track(0), cb, tempo0, &moved.d, FALSE), nullptr);
    // Without force, these deletions answer TRUE yet leave both events where they are. A caller
    // cannot take TRUE to mean that the event is gone.
    EXPECT_TRUE(doc.DeleteEvent(Track(0), cb, meter0, FALSE));
    EXPECT_TRUE(doc.DeleteEvent(Track(0), cb, tempo0, FALSE));
  }
  // The refusals in this step are gathered into a single message, read here after the step has
  // closed.
  EXPECT_EQ(Commands(), std::vector<UINT>{IDS_PROTECTED_EVENTS});
  // The two events at tick 0 and the tempo inserted at 960.
  EXPECT_EQ(BlockObj(cb)->Events().GetCount(), 3);
  TempoEntry te;
  ASSERT_TRUE(doc.GetTempoEntry(1, &te));
  EXPECT_EQ(te.tempo, 200000u);
  // Forced, the tick-0 meter goes.
  {
    CSongDocEdit e(&doc, 1, "Force");
    EXPECT_TRUE(doc.DeleteEvent(Track(0), cb, meter0, TRUE));
  }
  EXPECT_EQ(BlockObj(cb)->Events().GetCount(), 2);
}

TEST_F(EditTest, ProtectedDeletionIsNotADeletion) {
  POSITION cb = ConductorBlock();
  POSITION meter0 = BlockObj(cb)->Events().GetHeadPosition();
  // The stored form of the whole song is compared, so a change to any part that is saved would
  // show, not just one in the event list.
  const auto before = SongBytes(doc);
  frame.Clear();
  {
    CSongDocEdit e(&doc, 1, "Delete");
    EXPECT_TRUE(doc.DeleteEvent(Track(0), cb, meter0, FALSE));
  }
  EXPECT_EQ(SongBytes(doc), before);
  // A step in which nothing was recorded leaves no entry in the undo list.
  EXPECT_EQ(doc.GetUndoStepCount(), 0);
  for (const auto& n : frame.TakeNotifications()) EXPECT_FALSE(n.kind == MPNOTIFY_METER);
}

TEST_F(EditTest, NoteBeyondTheEndLengthensTheBlock) {
  POSITION a = AddBlock(10, 0, 960);
  // The note ends at 480 + 960 = 1440, past the old end of 960.
  AddEvent(10, a, Note(480, 60, 960));
  EXPECT_EQ(BlockObj(a)->m_data.end, 1440);
}

TEST_F(EditTest, EventEditsOnLinkBlocksAreRefused) {
  POSITION src = AddBlock(10, 0, 960);
  // The event lives in the source block. Passing it together with the link block below checks that
  // it cannot be changed or deleted through the link either.
  POSITION e0 = AddEvent(10, src, Note(0, 60, 10));
  POSITION link = AddBlock(11, 960, 1920, BLOCK_LINK, Track(10), src);
  frame.Clear();
  {
    CSongDocEdit e(&doc, 1, "Link");
    Rec n = Note(5, 61, 10);
    EXPECT_EQ(doc.InsertEvent(Track(11), link, &n.d, FALSE, 0), nullptr);
    EXPECT_EQ(doc.ModifyEvent(Track(11), link, e0, &n.d, FALSE), nullptr);
    EXPECT_FALSE(doc.DeleteEvent(Track(11), link, e0, FALSE));
  }
  // Three refusals in one step, but a single message.
  EXPECT_EQ(Commands(), std::vector<UINT>{IDS_LINK_BLOCK});
  EXPECT_EQ(BlockObj(src)->Events().GetCount(), 1);
  // Reads of a link block go to its source, times from the link's start.
  SongEventData d;
  ASSERT_TRUE(doc.GetEventData(Track(11), link, doc.GetFirstEventPosition(Track(11), link), &d, TRUE));
  EXPECT_EQ(d.time, 960);
}

TEST_F(EditTest, UnlinkCopiesTheSourceEvents) {
  POSITION src = AddBlock(10, 0, 960);
  AddEvent(10, src, Note(0, 60, 10));
  AddEvent(10, src, Note(100, 61, 10));
  POSITION link = AddBlock(11, 960, 1920, BLOCK_LINK, Track(10), src);
  CSongDocEdit e(&doc, 1, "Unlink");
  ASSERT_TRUE(doc.UnlinkBlock(Track(11), link));
  // The block is now an ordinary one with its own copies of the events, their times still counted
  // from the start of the block.
  EXPECT_EQ(BlockObj(link)->m_data.type, BLOCK_NORMAL);
  EXPECT_EQ(EventTimes(link), (std::vector<int>{0, 100}));
}

TEST_F(EditTest, ResizeFollowsContentAndLinks) {
  POSITION src = AddBlock(10, 0, 960);
  AddEvent(10, src, Note(0, 60, 900));
  POSITION link = AddBlock(11, 3840, 4800, BLOCK_LINK, Track(10), src);
  CSongDocEdit e(&doc, 1, "Resize");
  // The request for 100 is held at the end of the note, 900. The link block takes over the new
  // length from its own start: 3840 + 900 = 4740.
  ASSERT_TRUE(doc.ResizeBlock(Track(10), src, 100));
  EXPECT_EQ(BlockObj(src)->m_data.end, 900);
  EXPECT_EQ(BlockObj(link)->m_data.end, 4740);
  // A link block has no length of its own to set, so resizing it directly is refused.
  EXPECT_FALSE(doc.ResizeBlock(Track(11), link, 9000));
}

TEST_F(EditTest, RecordedEventsMoveTheBlockStartBackToAMeasure) {
  POSITION b = AddBlock(10, 7680, 9000);
  // This time counts from the block's start, so the note sounds at song time 7780.
  // InsertRecordedEvent below takes a song time instead.
  AddEvent(10, b, Note(100, 60, 10));
  frame.Clear();
  CSongDocEdit e(&doc, 1, "Record");
  const int steps = doc.GetUndoStepCount();
  // 5000 lies before the block's start at 7680. The start moves back to the measure holding it,
  // 3840, and the times become 5000 - 3840 = 1160 and 7780 - 3840 = 3940. The end grows to 5000 +
  // 8000 = 13000.
  Rec n = Note(5000, 62, 8000);
  POSITION p = doc.InsertRecordedEvent(Track(10), b, &n.d, FALSE);
  ASSERT_TRUE(p);
  EXPECT_EQ(BlockObj(b)->m_data.start, 3840);
  EXPECT_EQ(EventTimes(b), (std::vector<int>{1160, 3940}));  // song times kept
  EXPECT_EQ(BlockObj(b)->m_data.end, 13000);
  auto notes = frame.TakeNotifications();
  ASSERT_EQ(notes.size(), 2u);
  // The two masks share bit 0x10000, so they are combined with OR and give 0x80210030; a sum would
  // be wrong.
  EXPECT_EQ(notes[0].code, 0x80210010u | 0x10020u);
  EXPECT_EQ(notes[1].code, 0x80020000u);
  EXPECT_TRUE(doc.SetRecordedBlockEnd(Track(10), b, 20000));
  // Taking the notifications also empties the list, so just the one from SetRecordedBlockEnd is
  // left here.
  notes = frame.TakeNotifications();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_TRUE(notes[0].kind == MPNOTIFY_BLOCK_EXTENT);
  EXPECT_EQ(notes[0].code, 0x80010020u);
  EXPECT_EQ(doc.GetUndoStepCount(), steps);
}

TEST_F(EditTest, TrackIterationAndKeyMap) {
  // GetNextTrackData moves the position on by itself and answers FALSE after the last track. The
  // conductor is counted among the 25.
  POSITION pos = doc.Tracks().GetHeadPosition();
  TrackData d;
  int n = 0;
  while (doc.GetNextTrackData(&pos, &d)) ++n;
  EXPECT_EQ(n, 25);
  {
    CSongDocEdit e(&doc, 1, "Key");
    Rec k = KeySig(3840, 0xFF, 1);
    ASSERT_TRUE(doc.InsertEvent(Track(0), ConductorBlock(), &k.d, FALSE, 0));
  }
  int tick = 0;
  DWORD key = 0;
  // A tick between entries finds the last one at or before it, so 5000 gives the key set at 3840.
  // The key holds the first byte in its high part and the second in its low part.
  ASSERT_TRUE(doc.GetKeyEntry(doc.GetKeyIndexAtTick(5000), &tick, &key));
  EXPECT_EQ(tick, 3840);
  EXPECT_EQ(key, 0xFF01u);
}

}  // namespace

namespace {

// An audio record as callers build it: the wide path pointer in the first word of its block.
struct AudioInsert {
  // Owned by this object: allocated by AnsiToTaskWide and freed in the destructor.
  WCHAR* path;
  AudioBlockData block{};
  SongEventData d;
  // The size can be set smaller than the block really is, which makes a record that claims to be
  // too short while its data pointer still leads to a whole block.
  AudioInsert(const std::string& ansiPath, DWORD size = kAudioBlockSize) : path(AnsiToTaskWide(ansiPath)) {
    block.path = path;
    block.regionStart = 0;
    block.regionEnd = 1000;
    InitSongEventData(&d);
    d.kind = EVK_AUDIO;
    d.size = size;
    // Points into this same object, so it must outlive the calls that read d, and a copy would
    // still refer to the first object's block.
    d.data = reinterpret_cast<BYTE*>(&block);
    // Time and channel are non-zero so that the zeros found after insertion show that both were
    // replaced.
    d.time = 480;
    d.channel = 3;
  }
  ~AudioInsert() { SongTaskFree(path); }
};

// The page is a global setting. The destructor sets it to 0 and not to the page in force before,
// so these scopes are not meant to be nested.
struct CodePageScope {
  explicit CodePageScope(UINT cp) { zep::SetAnsiCodePage(cp); }
  ~CodePageScope() { zep::SetAnsiCodePage(0); }
};

// Converts the first event's path back to bytes in the code page set at the time of the call, so
// it must run under the same CodePageScope as the insertion. An empty block gives a readable text
// in place of a null access.
std::string AnsiPathOf(CBlock* b) {
  const CSongEvent* ev = b->Events().GetHead();
  return ev ? WideToAnsi(AudioPath(&ev->m_data)) : std::string("(none)");
}

}  // namespace

// A new audio event sits at the start of its block, whatever time the record carried; a
// record too short to be an audio block is refused.
TEST_F(EditTest, InsertedAudioEventSitsAtTimeZeroAndShortRecordsAreRefused) {
  POSITION block = AddBlock(1, 1920, 3840);
  AudioInsert a("/tmp/take.wav");
  POSITION ev;
  {
    CSongDocEdit e(&doc, 1, "Insert Event");
    ev = doc.InsertEvent(Track(1), block, &a.d, FALSE, 0);
  }
  ASSERT_NE(ev, nullptr);
  const EventFields& stored = SongList<CSongEvent>::GetAt(ev)->m_data;
  EXPECT_EQ(stored.time, 0);
  EXPECT_EQ(stored.channel, 0u);
  EXPECT_EQ(AudioRegionEnd(&stored), 1000);

  for (DWORD size : {DWORD(0), DWORD(8), DWORD(23)}) {
    SCOPED_TRACE(size);
    AudioInsert shortRec("/tmp/take.wav", size);
    CSongDocEdit e(&doc, 1, "Insert Event");
    EXPECT_EQ(doc.InsertEvent(Track(1), block, &shortRec.d, FALSE, 0), nullptr);
  }
  // Only the first insertion counts; none of the three short records was added.
  EXPECT_EQ(BlockObj(block)->Events().GetCount(), 1);
}

// Wave paths keep every byte, in the code page of the system, through insert, undo, redo and
// the song's stored form: a Japanese path written in code page 932 and a file system name in
// UTF-8 alike.
TEST_F(EditTest, AudioPathsKeepEveryByteThroughEditsAndStorage) {
  const std::string shiftJis = "/tmp/\x89\xB9\x8A\x79/\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x43\x83\x4E.wav";
  const std::string utf8 = "/tmp/\xE9\x9F\xB3\xE6\xA5\xBD/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xA4\xE3\x82\xAF.wav";
  // Each path is also tried under a page it was not written for. The last one holds the bytes 81
  // and 8D, to which code page 1252 assigns no character, so a plain conversion there and back
  // could lose them.
  const struct {
    UINT codePage;
    std::string path;
  } cases[] = {{932, shiftJis}, {932, utf8}, {1252, utf8}, {1252, "/tmp/caf\xE9 \x80\x81\x8D.wav"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + " " + c.path);
    // Set before AudioInsert converts the path. It is destroyed last in the pass, so the step
    // opened further down also closes under this page.
    CodePageScope scope(c.codePage);
    if (c.codePage == 932) {
      // Under 932 the Japanese path is text, not escaped bytes.
      const std::u16string wide = zep::ToUtf16(shiftJis, 932);
      ASSERT_NE(wide.find(u'\u97F3'), std::u16string::npos);
    }
    POSITION block = AddBlock(2, 0, 3840);
    AudioInsert a(c.path);
    POSITION ev;
    {
      CSongDocEdit e(&doc, 1, "Insert Event");
      ev = doc.InsertEvent(Track(2), block, &a.d, FALSE, 0);
    }
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(AnsiPathOf(BlockObj(block)), c.path);
    // The path has to survive in the undo data as well, since the event is taken out and put back
    // from there.
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(AnsiPathOf(BlockObj(block)), c.path);

    const std::vector<BYTE> bytes = SongBytes(doc);
    CBrevanoDoc back;
    ASSERT_TRUE(LoadFromBytes(bytes, [&](CArchive& ar) { back.LoadTracks(ar); }));
    CTrack* t = SongList<CTrack>::GetAt(back.Tracks().FindIndex(2));
    EXPECT_EQ(AnsiPathOf(t->Blocks().GetTail()), c.path);
    // Saving the loaded song again must give the same bytes, which also covers what the path
    // comparison does not look at.
    EXPECT_EQ(SongBytes(back), bytes);
    // Leaves track 2 empty, so that the first event and the last block read in the next pass
    // belong to that pass.
    CSongDocEdit e(&doc, 1, "Delete Block");
    ASSERT_TRUE(doc.DeleteBlock(Track(2), block));
  }
}
