// The block area's records follow song edits: each edit repaints what it changed and keeps the
// drawing of the other blocks resumable; a burst of changes from one edit costs one rebuild.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "main/trackwin/tests/TrackWindowFixture.h"

using namespace zep::trackwin::test;

namespace {

// Checks that the block area's incremental bookkeeping gives the same result as starting over. The
// fixture paints once so that the drawing cache is filled; a test then edits the song inside a
// CSongEdit, runs the queued rebuild and looks at the update rectangle, the item records, the
// track rows or the pixels. The rebuild must have run before the records are read, either sent
// directly by Repainted or delivered by AfxPumpPending. Tests hold POSITION values across edits,
// because a track index can name another track after a move.
class ChangeTrackingTest : public TrackWindowTest {
 protected:
  void SetUp() override {
    TrackWindowTest::SetUp();
    // Every visible block drawn once, so each has a place its drawing resumes from.
    Painted p;
    Paint(p);
  }
  POSITION FirstBlock(int track) const { return song->GetFirstBlockPosition(TrackAt(track)); }
  CRect BlockRect(int track, POSITION block) const { return roll->GetBlockItemRect(TrackAt(track), block); }
  // The row across the full client width. The span is in content coordinates, so the vertical
  // scroll origin comes off; the extra 1 takes in the line at span.bottom, as a CRect excludes its
  // bottom edge.
  CRect RowRect(int track) const {
    CRect client;
    roll->GetClientRect(&client);
    const TrkRowSpan span = params->Tree().TrackRowSpan(TrackAt(track));
    return CRect(client.left, span.top - roll->m_originY, client.right, span.bottom - roll->m_originY + 1);
  }
  CRect Client() const {
    CRect client;
    roll->GetClientRect(&client);
    return client;
  }
  // The edit as one step and the rebuild it queued; the area left for the next repaint.
  CRect Repainted(const std::function<void()>& edit) {
    // Drops whatever was waiting to be repainted, so that the rectangle read below comes from this
    // edit alone.
    roll->ValidateRect(nullptr);
    {
      CSongEdit step(song, 1, "edit");
      EXPECT_TRUE(step.IsOpen());
      edit();
    }
    // Sent rather than pumped: the rebuild runs at once and no WM_PAINT gets in between to empty
    // the update region before it is read.
    roll->SendMessage(WM_TRK_REBUILD, 0, 0);
    CRect r;
    roll->GetUpdateRect(&r);
    return r;
  }
  // Returns the first event at that time in the block, or null. GetNextEvent moves `e` on, so the
  // position is saved before the call.
  POSITION EventAt(int track, POSITION block, int time) const {
    for (POSITION e = song->GetFirstEventPosition(TrackAt(track), block); e;) {
      POSITION here = e;
      SongEventData d{};
      if (!song->GetNextEvent(TrackAt(track), block, &e, &d, FALSE)) break;
      if (d.time == time) return here;
    }
    return nullptr;
  }
  // Rectangles are compared as text so that a failure prints both sets of coordinates.
  static std::string Str(const CRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }
  static CRect Union(const CRect& a, const CRect& b) {
    CRect u;
    u.UnionRect(&a, &b);
    return u;
  }
};

TEST_F(ChangeTrackingTest, EachEditRepaintsOnlyWhatItChanged) {
  POSITION piano = FirstBlock(1), link = nullptr, bass = FirstBlock(2), lead = FirstBlock(3);
  {
    // Reading the first block's data moves `b` on to the second one, the piano's link block.
    POSITION b = piano;
    BlockData d;
    song->GetNextBlockData(TrackAt(1), &b, &d);
    link = b;
  }
  ASSERT_NE(link, nullptr);
  // One edit with the area it should repaint. An empty `after` means that `before` alone is
  // expected; a null `keepsDrawing` skips the cache check.
  struct Case {
    const char* what;
    std::function<void()> edit;
    std::function<CRect()> before;  // read before the edit
    std::function<CRect()> after;   // read after it
    POSITION keepsDrawing;          // a block whose drawing still resumes where it did
  };
  // The cases run in this order on one song without undo, so a later one starts from what the
  // earlier ones left: the curve cases work on the lead block already resized to 9600.
  const Case cases[] = {
      {"a block moved along its track", [&] { ASSERT_NE(song->MoveBlock(TrackAt(2), bass, TrackAt(2), 15360), nullptr); },
       [&] { return BlockRect(2, bass); }, [&] { return BlockRect(2, bass); }, piano},
      {"a block made longer (replaced)", [&] { ASSERT_TRUE(song->ResizeBlock(TrackAt(3), lead, 9600)); },
       [&] { return BlockRect(3, lead); }, [&] { return BlockRect(3, lead); }, piano},
      {"an event of a link's source deleted",
       [&] {
         // The link shows its source's events, so deleting one has to repaint both blocks; the
         // update rectangle is the box around the two.
         POSITION e = song->GetFirstEventPosition(TrackAt(1), piano);
         ASSERT_TRUE(song->DeleteEvent(TrackAt(1), piano, e, TRUE));
       },
       [&] { return Union(BlockRect(1, piano), BlockRect(1, link)); },
       [&] { return Union(BlockRect(1, piano), BlockRect(1, link)); }, bass},
      {"an event of the curve deleted",
       [&] {
         // Steps over the first event, so the second is the one deleted.
         POSITION e = song->GetFirstEventPosition(TrackAt(3), lead);
         SongEventData first{};
         song->GetNextEvent(TrackAt(3), lead, &e, &first, TRUE);
         ASSERT_TRUE(song->DeleteEvent(TrackAt(3), lead, e, TRUE));
       },
       [&] { return BlockRect(3, lead); }, [&] { return BlockRect(3, lead); }, piano},
      {"a curve value changed in place: its step only, and the curve still resumes",
       [&] {
         POSITION e = EventAt(3, lead, 2400);
         SongEventData d{};
         ASSERT_TRUE(song->GetEventData(TrackAt(3), lead, e, &d, FALSE));
         d.bytes[1] = 127;
         ASSERT_NE(song->ModifyEvent(TrackAt(3), lead, e, &d, FALSE), nullptr);
       },
       [&] {
         // The block's full height, but just from the changed event at 2400 to 2880, with a margin
         // of 1 pixel on the left and 2 on the right. It is fixed before the edit, hence the empty
         // `after`.
         CRect r = BlockRect(3, lead);
         r.left = X(2400) - 1;
         r.right = X(2880) + 2;
         return r;
       },
       [&] { return CRect(0, 0, 0, 0); }, lead},
      {"a track's shown controller changed",
       [&] {
         TrackData d;
         ASSERT_TRUE(song->GetTrackData(TrackAt(3), &d));
         d.paramController = 7;
         ASSERT_NE(song->SetTrackData(TrackAt(3), &d, TRUE), nullptr);
       },
       [&] { return RowRect(3); }, [&] { return RowRect(3); }, piano},
      {"a track soloed", [&] {
         // Both areas are empty: soloing a track must leave nothing to repaint here.
         TrackData d;
         ASSERT_TRUE(song->GetTrackData(TrackAt(2), &d));
         d.solo = 1;
         ASSERT_NE(song->SetTrackData(TrackAt(2), &d, FALSE), nullptr);
       },
       [&] { return CRect(0, 0, 0, 0); }, [&] { return CRect(0, 0, 0, 0); }, piano},
      {"a track moved", [&] { ASSERT_NE(song->MoveTrack(TrackAt(4), TrackAt(1)), nullptr); },
       [&] { return Client(); }, [&] { return Client(); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Painting again refills the cache entries the previous case dropped and gives the next edit a
    // fully drawn pane.
    Painted p;
    Paint(p);
    const CRect before = c.before();
    const auto kept = c.keepsDrawing ? roll->DrawingCache().find(c.keepsDrawing) : roll->DrawingCache().end();
    const bool hadKept = kept != roll->DrawingCache().end();
    // The event is copied out now, since the edit may drop the cache entry and with it the
    // iterator.
    const POSITION keptAt = hadKept ? kept->second.event : nullptr;
    const CRect got = Repainted(c.edit);
    const CRect after = c.after();
    // For the bass block moved to 15360 this is one rectangle from its old place to its new one,
    // the gap between included.
    EXPECT_EQ(Str(got), Str(after.IsRectEmpty() ? before : Union(before, after)));
    if (c.keepsDrawing) {
      // Without an entry before the edit, the comparison below would prove nothing.
      ASSERT_TRUE(hadKept);
      auto now = roll->DrawingCache().find(c.keepsDrawing);
      ASSERT_NE(now, roll->DrawingCache().end());
      EXPECT_EQ(now->second.event, keptAt);
    }
  }
  // The records still match the song, block for block.
  const std::vector<TrkBlockItem> incremental = roll->Items();
  roll->RebuildAll();
  ASSERT_EQ(incremental.size(), roll->Items().size());
  for (size_t i = 0; i < incremental.size(); ++i) {
    const TrkBlockItem* full = nullptr;
    for (const auto& item : roll->Items())
      if (item.track == incremental[i].track && item.block == incremental[i].block) full = &item;
    ASSERT_NE(full, nullptr) << i;
    EXPECT_EQ(full->start, incremental[i].start);
    EXPECT_EQ(full->end, incremental[i].end);
    EXPECT_EQ(full->name, incremental[i].name);
    EXPECT_EQ(full->type, incremental[i].type);
  }
}

TEST_F(ChangeTrackingTest, TenBlocksOfOneEditWaitForOneRebuildAndComeInOrder) {
  const size_t before = roll->Items().size();
  std::vector<POSITION> made;
  {
    CSongEdit step(song, 1, "ten blocks");
    ASSERT_TRUE(step.IsOpen());
    for (int i = 0; i < 10; ++i) {
      BlockData d;
      // Starts run 30720, 32640 and so on to 48000, each block 960 long with a gap of 960 after
      // it.
      d.start = 30720 + i * 1920;
      d.end = d.start + 960;
      made.push_back(song->InsertBlock(TrackAt(2), &d, FALSE, 0, nullptr));
      ASSERT_NE(made.back(), nullptr);
      EXPECT_TRUE(roll->IsRebuildPosted());
    }
  }
  // Inserting has only posted the rebuild; the records stay as they were until the message is
  // delivered.
  EXPECT_EQ(roll->Items().size(), before);
  AfxPumpPending();
  EXPECT_FALSE(roll->IsRebuildPosted());
  EXPECT_FALSE(roll->HasPendingChanges());
  ASSERT_EQ(roll->Items().size(), before + 10);
  // New records are appended in the order of insertion, after those already there.
  for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(roll->Items()[before + i].block, made[i]) << i;
}

TEST_F(ChangeTrackingTest, DeletingATrackDropsTheLinksToItsBlocks) {
  // A link on the bass track repeats the piano's first block.
  POSITION source = song->GetFirstBlockPosition(TrackAt(1));
  {
    CSongEdit step(song, 1, "link");
    BlockData d;
    d.type = BLOCK_LINK;
    d.start = 15360;
    d.end = 23040;
    d.linkTrack = TrackAt(1);
    d.linkBlock = source;
    ASSERT_NE(song->InsertBlock(TrackAt(2), &d, FALSE, 0, nullptr), nullptr);
  }
  AfxPumpPending();
  auto linksTo = [&](POSITION track) {
    int n = 0;
    for (const auto& item : roll->Items()) n += item.type == BLOCK_LINK && item.linkTrack == track;
    return n;
  };
  // The fixture's own link on the piano track and the one just inserted.
  ASSERT_EQ(linksTo(TrackAt(1)), 2);
  // The song deletes links before their source's track; the pane drops them with the track too.
  POSITION piano = TrackAt(1);
  // The notification is built by hand and the song keeps its track, so the pane meets a track
  // deletion while links to it still exist.
  tagMPNOTIFY deleted{};
  deleted.kind = MPNOTIFY_EDIT;
  deleted.level = MPLEVEL_TRACK;
  deleted.code = 0x40000;
  deleted.first.track = piano;
  roll->OnSongHint(deleted);
  EXPECT_EQ(linksTo(piano), 0);
  for (const auto& item : roll->Items()) EXPECT_NE(item.track, piano);
  EXPECT_EQ(roll->TrackViewOf(piano), nullptr);
}

TEST_F(ChangeTrackingTest, AMovedTrackKeepsItsRowHeightAndFolder) {
  POSITION pad = TrackAt(4);
  // The added 17 makes the height differ from the row's current one, so a row made anew with that
  // height would fail.
  const int height = params->Tree().FindRowOfTrack(pad)->GetHeight() + 17;
  params->Tree().FindRowOfTrack(pad)->SetHeight(height);
  {
    CSongEdit step(song, 1, "move");
    ASSERT_NE(song->MoveTrack(pad, TrackAt(1)), nullptr);
  }
  AfxPumpPending();
  ASSERT_NE(params->Tree().FindRowOfTrack(pad), nullptr);
  EXPECT_EQ(params->Tree().FindRowOfTrack(pad)->GetHeight(), height);
  EXPECT_EQ(params->Tree().FindRowOfTrack(pad)->GetFolderNumber(), 1);
}

TEST_F(ChangeTrackingTest, ACurveAndNotesResumedFromTheDrawingCacheDrawAsFromTheirStart) {
  // The curve and the notes begin left of the pane.
  roll->SetScrollOrigin(roll->ContentXOfTick(1000), 0);
  CRect client;
  roll->GetClientRect(&client);
  const CRect right(X(4000), client.top, client.right, client.bottom);
  // The bitmap has the size of the whole client area even for a smaller clip, so the same pixel
  // coordinates fit all three pictures. The old bitmap is selected back because a bitmap can't be
  // in use by a DC when it is read or deleted elsewhere.
  auto paint = [&](const CRect& clip, CBitmap* bitmap) {
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    bitmap->CreateCompatibleBitmap(&screen, client.Width(), client.Height());
    CBitmap* old = dc.SelectObject(bitmap);
    dc.FillSolidRect(&client, roll->m_background);
    roll->Draw(&dc, clip);
    dc.SelectObject(old);
  };
  const CRect lanes = Union(BlockRect(1, song->GetFirstBlockPosition(TrackAt(1))),
                            BlockRect(3, song->GetFirstBlockPosition(TrackAt(3))));
  int drawn = 0;
  // The same area again, and an area to the right of the one that filled the cache.
  for (const CRect& clip : {client, right}) {
    CBitmap first, resumed, fresh;
    // Three pictures: the full area fills the cache, `resumed` draws the clip from it, and `fresh`
    // draws the same clip after the cache is cleared again.
    roll->ClearDrawingCache();
    paint(client, &first);
    // Makes sure the second picture has a cached place to resume the lead block from.
    ASSERT_TRUE(roll->DrawingCache().count(song->GetFirstBlockPosition(TrackAt(3))));
    paint(clip, &resumed);
    roll->ClearDrawingCache();
    paint(clip, &fresh);
    int differing = 0;
    for (int y = lanes.top; y < lanes.bottom; ++y)
      for (int x = clip.left; x < std::min<int>(lanes.right, clip.right); ++x) {
        differing += resumed.GetPixel(x, y) != fresh.GetPixel(x, y);
        drawn += fresh.GetPixel(x, y) == RGB(255, 0, 255);
      }
    EXPECT_EQ(differing, 0) << clip.left;
  }
  // Guards against a pass on blank pictures: some pixels of this colour must have been drawn in
  // the compared area.
  EXPECT_GT(drawn, 0);
}

}  // namespace
