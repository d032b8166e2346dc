// Blocks and tracks: sorted lists, link blocks, content end, the audio play cursor, and the
// stored forms.
#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include "main/song/PortMap.h"
#include "SongTestUtil.h"

using namespace songtest;

namespace {

class BlockTrackTest : public SongTest {
 public:
  // An audio block on track 1 at tick 0 whose events are listed in order.
  POSITION AudioBlock(int64_t r1, int64_t r2, std::initializer_list<Rec> controls) {
    BlockData bd;
    bd.end = 3840 * 4;
    CSongDocEdit e(&doc, 1, "Audio");
    POSITION bp = doc.InsertBlock(Track(1), &bd, FALSE, 0, nullptr);
    path = u"take.wav";
    AudioBlockData ab{};
    ab.path = path.data();
    ab.regionStart = r1;
    ab.regionEnd = r2;
    Rec r;
    r.d.kind = EVK_AUDIO;
    r.d.size = kAudioBlockSize;
    r.d.data = reinterpret_cast<BYTE*>(&ab);
    doc.InsertEvent(Track(1), bp, &r.d, FALSE, 0);
    for (const Rec& c : controls) doc.InsertEvent(Track(1), bp, &c.d, FALSE, 0);
    return bp;
  }
  std::u16string path;
};

TEST_F(BlockTrackTest, EventsOfEqualTimeKeepTheirOrder) {
  CBlock b;
  const int times[] = {10, 5, 10};
  CSongEvent* ev[3];
  for (int i = 0; i < 3; ++i) {
    ev[i] = new CSongEvent;
    ev[i]->m_data.time = times[i];
    ev[i]->m_data.value = i;
    b.AddEvent(ev[i]);
  }
  std::vector<CSongEvent*> order;
  for (POSITION p = b.Events().GetHeadPosition(); p;) order.push_back(SongList<CSongEvent>::GetNext(p));
  EXPECT_EQ(order, (std::vector<CSongEvent*>{ev[1], ev[0], ev[2]}));
  b.RemoveEvent(SongList<CSongEvent>::PositionOf(ev[2]));
  auto* late = new CSongEvent;
  late->m_data.time = 10;
  b.AddEvent(late);
  EXPECT_EQ(b.Events().GetTail(), late);
  delete ev[2];
}

// Appends, insertions in the middle and removals in any mix keep the list in time order, each
// event after the events of its time that were there before it.
TEST_F(BlockTrackTest, MixedInsertionsAndRemovalsKeepTimeOrder) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    CBlock b;
    std::vector<CSongEvent*> model;
    int next = 0;
    for (int step = 0; step < 400; ++step) {
      const unsigned op = rng() % 4;
      if (op == 0 && !model.empty()) {
        CSongEvent* gone = model[rng() % model.size()];
        b.RemoveEvent(SongList<CSongEvent>::PositionOf(gone));
        model.erase(std::find(model.begin(), model.end(), gone));
        delete gone;
        continue;
      }
      auto* ev = new CSongEvent;
      // Mostly appends, as files and recording give, with a share of earlier times.
      ev->m_data.time = op == 1 ? static_cast<int>(rng() % (next + 1)) : (next += static_cast<int>(rng() % 3));
      b.AddEvent(ev);
      auto at = std::upper_bound(model.begin(), model.end(), ev->m_data.time,
                                 [](int t, const CSongEvent* e) { return t < e->m_data.time; });
      model.insert(at, ev);
    }
    std::vector<CSongEvent*> order;
    for (POSITION p = b.Events().GetHeadPosition(); p;) order.push_back(SongList<CSongEvent>::GetNext(p));
    EXPECT_EQ(order, model);
  }
}

// A handle from outside is taken only while it is the node of an object linked in the list
// asked; anything else (moved, freed, never linked, inside an object, not an object) is refused
// without being read. Events and blocks are known by different means, so both are asked.
TEST_F(BlockTrackTest, ListsKnowOnlyTheHandlesOfTheirOwnLinkedNodes) {
  using Events = SongList<CSongEvent>;
  CBlock here, there;
  auto* kept = new CSongEvent;
  auto* moved = new CSongEvent;
  auto* freed = new CSongEvent;
  auto* loose = new CSongEvent;
  for (CSongEvent* e : {kept, moved, freed}) here.AddEvent(e);
  here.RemoveEvent(Events::PositionOf(moved));
  there.AddEvent(moved);
  const POSITION freedPos = Events::PositionOf(freed);
  here.RemoveEvent(freedPos);
  delete freed;
  CSongEvent onStack;
  int notAnObject = 0;
  const POSITION keptPos = Events::PositionOf(kept);
  auto at = [](const void* p, int offset = 0) {
    return reinterpret_cast<POSITION>(const_cast<char*>(static_cast<const char*>(p)) + offset);
  };
  const struct {
    const char* what;
    POSITION pos;
    bool known;
  } events[] = {
      {"linked here", keptPos, true},
      {"moved to another block", Events::PositionOf(moved), false},
      {"freed", freedPos, false},
      {"never linked", Events::PositionOf(loose), false},
      {"not made on the heap", Events::PositionOf(&onStack), false},
      {"the event's own address", at(kept), false},
      {"inside a linked event", at(keptPos, 8), false},
      {"not an object", at(&notAnObject), false},
      {"null", nullptr, false},
  };
  for (const auto& c : events) EXPECT_EQ(here.Events().ContainsHandle(c.pos), c.known) << c.what;
  EXPECT_TRUE(there.Events().ContainsHandle(Events::PositionOf(moved)));
  delete loose;

  SongList<CBlock> track, other;
  auto* block = new CBlock;
  auto* away = new CBlock;
  auto* gone = new CBlock;
  track.AddTail(block);
  other.AddTail(away);
  const POSITION gonePos = track.AddTail(gone);
  delete track.RemoveAt(gonePos);
  const struct {
    const char* what;
    POSITION pos;
    bool known;
  } blocks[] = {
      {"linked here", SongList<CBlock>::PositionOf(block), true},
      {"in another list", SongList<CBlock>::PositionOf(away), false},
      {"freed", gonePos, false},
      {"not an object", at(&notAnObject), false},
  };
  for (const auto& c : blocks) EXPECT_EQ(track.ContainsHandle(c.pos), c.known) << c.what;
  // A handle found linked is refused once its node has gone, however often it was asked for.
  for (CBlock* b : {block, away}) {
    SongList<CBlock>& list = b == block ? track : other;
    const POSITION pos = SongList<CBlock>::PositionOf(b);
    ASSERT_TRUE(list.ContainsHandle(pos));
    ASSERT_TRUE(list.ContainsHandle(pos));
    delete list.RemoveAt(pos);
    EXPECT_FALSE(list.ContainsHandle(pos));
  }
  const POSITION stayed = track.AddTail(new CBlock);
  ASSERT_TRUE(track.ContainsHandle(stayed));
  other.AddTail(track.RemoveAt(stayed));
  EXPECT_FALSE(track.ContainsHandle(stayed)) << "moved after it was asked for";
  EXPECT_TRUE(other.ContainsHandle(stayed));
  track.DeleteAll();
  other.DeleteAll();
}

TEST_F(BlockTrackTest, LinkBlocksTakeNoEventsAndEmptyBlocksEndAtZero) {
  CBlock link;
  link.m_data.type = BLOCK_LINK;
  CSongEvent ev;
  EXPECT_EQ(link.AddEvent(&ev), nullptr);
  EXPECT_EQ(link.GetContentEnd(), 0);
  CBlock b;
  auto* n = new CSongEvent;
  Rec note = Note(100, 60, 50);
  n->SetData(&note.d, FALSE);
  b.AddEvent(n);
  EXPECT_EQ(b.GetContentEnd(), 150);
}

TEST_F(BlockTrackTest, AudioCursorFades) {
  const struct { int64_t len; int tick; int64_t fade; bool beyond; } cases[] = {
      {60000, 0, 30000, false}, {150000, 0, 50000, false}, {100000, 0, 50000, false},
      {99999, 0, 49999, false}, {60000, 3840, 0, true}};
  for (const auto& c : cases) {
    POSITION bp = AudioBlock(1000, 1000 + c.len, {});
    CBlock* b = BlockObj(bp);
    b->PrepareCursor(c.tick);
    const BlockCursor& cur = b->m_cursor;
    ASSERT_NE(cur.audioEvent, nullptr);
    EXPECT_EQ(cur.wavePath, "take.wav");
    EXPECT_EQ(cur.fadeInEnd - cur.playFrom, c.fade) << c.len;
    EXPECT_EQ(cur.playTo - cur.fadeOutStart, c.fade) << c.len;
    EXPECT_EQ(cur.playFrom > cur.playTo, c.beyond) << c.len;
    CSongDocEdit e(&doc, 1, "Clear");
    doc.DeleteBlock(Track(1), bp);
  }
}

TEST_F(BlockTrackTest, AudioCursorVolumes) {
  // One second of audio at 120 bpm lasts 1920 ticks; the fade-out starts 5 ms before its end.
  POSITION bp = AudioBlock(0, 10000000, {Control(0, 7, 100), Control(1900, 7, 50), Control(1000, 10, 20)});
  CBlock* b = BlockObj(bp);
  b->PrepareCursor(0);
  EXPECT_EQ(b->m_cursor.startVolume, 100);
  EXPECT_EQ(b->m_cursor.endVolume, 50);
  EXPECT_EQ(b->m_cursor.pan, 20);
}

TEST_F(BlockTrackTest, BlockStoredFormMatchesFixture) {
  CBlock b;
  b.m_data.start = 3840;
  b.m_data.end = 7680;
  b.m_data.recordState = 2;
  b.m_data.name = "AB";
  auto* ev = new CSongEvent;
  Rec n = Note(1, 60, 2);
  ev->SetData(&n.d, FALSE);
  b.AddEvent(ev);
  const std::vector<BYTE> stored = Stored(b);
  std::vector<BYTE> expected = {2, 0, 0, 0, 0x00, 0x0F, 0, 0, 0x00, 0x1E, 0, 0, 2, 0, 0, 0,
                                0, 0, 0, 0, 0, 0, 0, 0, 2, 'A', 'B', 0xCD, 0xCD, 0xCD, 0,
                                1, 0, 0xFF, 0xFF, 1, 0, 10, 0, 'C', 'S', 'o', 'n', 'g', 'E', 'v', 'e', 'n', 't'};
  const std::vector<BYTE> event = {1, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 60, 100, 0, 0, 2, 0, 0, 0,
                                   0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0};
  expected.insert(expected.end(), event.begin(), event.end());
  EXPECT_EQ(stored, expected);
  CBlock back;
  ASSERT_TRUE(Reload(stored, back));
  EXPECT_EQ(back.m_data.name, "AB");
  EXPECT_EQ(back.Events().GetCount(), 1);
}

TEST_F(BlockTrackTest, LinkIndexesInTheStoredForm) {
  POSITION src = AddBlock(10, 0, 960);
  AddBlock(10, 960, 1920);
  POSITION link = AddBlock(11, 0, 960, BLOCK_LINK, Track(10), src);
  auto words = [&](POSITION blk) {
    const std::vector<BYTE> b = Stored(*BlockObj(blk));
    return std::pair<DWORD, DWORD>(b[16] | (b[17] << 8), b[20] | (b[21] << 8));
  };
  EXPECT_EQ(words(link), (std::pair<DWORD, DWORD>(10, 0)));
  BlockObj(link)->m_data.linkTrack = reinterpret_cast<POSITION>(BlockObj(link));  // a track that is gone
  EXPECT_EQ(words(link), (std::pair<DWORD, DWORD>(25, 0)));
  // Loading turns the indexes back into places; an unresolvable link becomes a normal block.
  BlockObj(link)->m_data.linkTrack = Track(10);
  const std::vector<BYTE> song = SongBytes(doc);
  CBrevanoDoc other;
  ASSERT_TRUE(LoadFromBytes(song, [&](CArchive& ar) { other.LoadTracks(ar); }, true));
  const CBlock* loaded = SongList<CTrack>::GetAt(other.Tracks().FindIndex(11))->Blocks().GetHead();
  EXPECT_EQ(loaded->m_data.type, BLOCK_LINK);
  EXPECT_EQ(loaded->m_data.linkTrack, other.Tracks().FindIndex(10));
  EXPECT_EQ(SongBytes(other), song);
}

TEST_F(BlockTrackTest, TrackStoredFormAndPortOfDisabledPorts) {
  CTrack t(&doc);
  t.m_data.type = TRACK_MIDI;
  t.m_data.port = 3;
  t.m_data.channel = 9;
  t.m_data.name = "Dr";
  t.m_data.secondString = "s";
  const std::vector<BYTE> stored = Stored(t);
  const std::vector<BYTE> expected = {
      2, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      2, 'D', 'r', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      1, 's', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0x20, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(stored, expected);
  // With the port present and open in the song's output map, its number is stored.
  MidiPortData pd;
  pd.name = "Synth";
  pd.present = pd.open = 1;
  CMidiPortMap* map = doc.GetOutputPortMap();
  while (map->FirstFreeKey() < 3) map->AddPort(new CMidiPort([&] { MidiPortData d = pd; d.name += char('a' + map->GetCount()); return d; }()));
  ASSERT_EQ(map->AddPort(new CMidiPort(pd)), 3);
  const std::vector<BYTE> enabled = Stored(t);
  EXPECT_EQ(enabled[4], 3);
  CTrack back;
  ASSERT_TRUE(Reload(enabled, back));
  EXPECT_EQ(back.m_data.secondString, "s");
  EXPECT_EQ(back.m_data.port, 3u);
}

// A track with one block holding one note, archived as a song of one track. Object tags in
// the archive: 2 is the track, 4 the block, 6 the event.
std::vector<BYTE> OneTrackSong(CBrevanoDoc& doc) {
  CTrack track(&doc);
  auto* block = new CBlock;
  auto* ev = new CSongEvent;
  Rec n = Note(0, 60, 10);
  ev->SetData(&n.d, FALSE);
  block->AddEvent(ev);
  track.InsertBlockAfter(nullptr, block);
  return StoreToBytes([&](CArchive& ar) {
    ar.WriteCount(1);
    ar.WriteObject(&track);
  });
}

// Offset of the count written right before the first object of the named class.
size_t CountBefore(const std::vector<BYTE>& bytes, const std::string& cls) {
  auto it = std::search(bytes.begin(), bytes.end(), cls.begin(), cls.end());
  return static_cast<size_t>(it - bytes.begin()) - 8;
}

TEST_F(BlockTrackTest, ObjectsReferencedTwiceAreRefused) {
  const std::vector<BYTE> good = OneTrackSong(doc);
  struct Case {
    const char* what;
    size_t countAt;  // the count that gains one
    BYTE tag;        // the reference that follows
  } cases[] = {
      {"event", CountBefore(good, "CSongEvent"), 6},
      {"block", CountBefore(good, "CBlock"), 4},
      {"track", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> bytes = good;
    ASSERT_EQ(bytes[c.countAt], 1);
    bytes[c.countAt] = 2;
    bytes.push_back(c.tag);
    bytes.push_back(0);
    CBrevanoDoc other;
    EXPECT_FALSE(LoadFromBytes(bytes, [&](CArchive& ar) { other.LoadTracks(ar); }));
    other.DeleteAllTracks();
  }
  CBrevanoDoc other;
  ASSERT_TRUE(LoadFromBytes(good, [&](CArchive& ar) { other.LoadTracks(ar); }, true));
  EXPECT_EQ(other.Tracks().GetHead()->Blocks().GetHead()->Events().GetCount(), 1);
}

TEST_F(BlockTrackTest, SongCutAnywhereFailsWithoutLeaks) {
  const std::vector<BYTE> good = OneTrackSong(doc);
  for (size_t len = 0; len < good.size(); ++len) {
    SCOPED_TRACE(len);
    const std::vector<BYTE> cut(good.begin(), good.begin() + static_cast<long>(len));
    CBrevanoDoc other;
    EXPECT_FALSE(LoadFromBytes(cut, [&](CArchive& ar) { other.LoadTracks(ar); }));
  }
}

// Playback reads the track list under the song's lock on a thread of its own. A song loaded
// meanwhile is put in place in one go: the reader meets the old song or the new one, never a
// list being built (the thread-sanitizer build also reports the unguarded writes).
TEST_F(BlockTrackTest, LoadingPutsTheTracksInPlaceUnderTheSongsLock) {
  POSITION b = AddBlock(10, 0, 960);
  for (int i = 0; i < 20; ++i) AddEvent(10, b, Note(i * 40, static_cast<BYTE>(60 + i), 30));
  const std::vector<BYTE> song = SongBytes(doc);
  const int tracks = doc.Tracks().GetCount();
  CBrevanoDoc other;
  std::atomic<bool> done{false};
  std::atomic<int> partial{0}, reads{0};
  std::thread reader([&] {
    while (!done) {
      std::lock_guard<DocLock> g(other.Lock());
      int walked = 0;
      for (POSITION p = other.Tracks().GetHeadPosition(); p; ++walked) {
        const CTrack* t = SongList<CTrack>::GetNext(p);
        for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) SongList<CBlock>::GetNext(bp);
      }
      if (walked != 0 && walked != tracks) ++partial;
      ++reads;
    }
  });
  while (reads.load() == 0) std::this_thread::yield();  // the reader runs before the loads start
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(LoadFromBytes(song, [&](CArchive& ar) { other.LoadTracks(ar); }, true));
  done = true;
  reader.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(partial.load(), 0) << "the reader met a track list being built";
  EXPECT_EQ(SongBytes(other), song);
}

}  // namespace
