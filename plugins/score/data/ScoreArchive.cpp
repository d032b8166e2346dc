// The score data saved with the song: the next art number, the score tracks in host track
// order, the free numbers and the live groups. No host handle is stored: tracks are matched by
// their order, groups found again through the art numbers in the song's score attachments.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/afx/Exception.h"
#include "platform/afx/StreamFile.h"
#include "plugins/score/data/ScoreDoc.h"
#include "plugins/score/data/SideThread.h"
#include "plugins/score/data/SongWalk.h"
#include "plugins/score/data/Track.h"

using namespace zep::score;

namespace {

constexpr int kReadPiece = 64 * 1024;
constexpr int kWritePiece = 1024 * 1024;  // the stream is written a megabyte at a time
// An archive of this many bytes or more (some two thousand one-note groups) has the song's
// events that name groups gathered on the side thread while its groups are read.
constexpr ULONGLONG kGatherAside = 256 * 1024;
// The fewest bytes a group with one event takes in the archive.
constexpr ULONGLONG kLeastLinkedGroupBytes = 64;

// Runs `body` over an archive on `file` with a buffer of `piece` bytes; false on any exception
// of the class library.
template <class F>
bool RunArchive(CFile& file, UINT mode, int piece, F&& body) {
  CArchive ar(&file, mode, piece);
  try {
    if (!body(ar)) {
      ar.Abort();
      return false;
    }
    ar.Close();
    return true;
  } catch (CException* e) {
    e->Delete();
  } catch (const std::bad_alloc&) {
  }
  ar.Abort();
  return false;
}

}  // namespace

int CScoreDoc::PrepareSave(SavedScore* saved) {
  // One walk over the groups: the live ones are stored, the numbers of superseded ones go to
  // the tail of the free list. Their objects are written as list entries, which the archive's
  // object index does not hold: it keeps the few classes only.
  saved->live.reserve(m_mapArt.GetCount());
  m_mapArt.ForEach([&](CArt* g) {
    if (g->m_live)
      saved->live.push_back(g);
    else
      saved->superseded.push_back(g->m_art);
  });
  CHostAccess access(this);
  if (!access.IsOpen()) return 0;
  std::vector<POSITION> hosts;
  const int walked = ForEachSavedTrack([&](POSITION track, const _MPTRACKINFO& info, CTrack* score) {
    if (info.type != kTrackKindMidi) return 1;
    bool hasBlock = false;
    if (!ForEachBlock(track, [&](POSITION, const _MPBLOCKINFO&) { return (hasBlock = true, 0); })) return 0;
    if (hasBlock) {
      hosts.push_back(track);
      saved->tracks.push_back(score);
    }
    return 1;
  });
  if (!walked) return 0;
  for (size_t t = 0; t < hosts.size(); ++t) {
    // Each group stores the place of its block in the track (the block count when the block
    // is not the track's); the track's blocks are walked once for all its groups.
    std::unordered_map<POSITION, LONG> blockIndex;
    LONG blocks = 0;
    if (!ForEachBlock(hosts[t], [&](POSITION block, const _MPBLOCKINFO&) {
          blockIndex.emplace(block, blocks++);
          return 1;
        }))
      return 0;
    // Groups of one block mostly follow one another: the last block's place is kept at hand.
    POSITION lastBlock = nullptr;
    LONG lastIndex = blocks;
    // The groups lie apart on the heap: each is asked for from memory a few numbers ahead.
    constexpr size_t kAhead = 8;
    auto index = [&](const std::vector<LONG>& numbers) {
      for (size_t i = 0; i < numbers.size(); ++i) {
        if (i + kAhead < numbers.size())
          if (const CArt* later = FindArt(numbers[i + kAhead])) __builtin_prefetch(&later->m_hostBlock, 1);
        CArt* group = FindArt(numbers[i]);
        if (!group) continue;
        if (group->m_hostBlock != lastBlock || !lastBlock) {
          const auto found = blockIndex.find(group->m_hostBlock);
          lastBlock = group->m_hostBlock;
          lastIndex = found == blockIndex.end() ? blocks : found->second;
        }
        group->m_blockIndex = lastIndex;
      }
    };
    const CTrack* score = saved->tracks[t];
    const auto& numbers = saved->numbers.emplace_back(score->m_items.Values(), score->m_marks.Values());
    index(numbers.first);
    index(numbers.second);
  }
  return 1;
}

void CScoreDoc::StoreScore(CArchive& ar, const SavedScore& saved) {
  ar << m_nNextArt;
  for (size_t t = 0; t < saved.tracks.size(); ++t)
    saved.tracks[t]->Store(ar, saved.numbers[t].first, saved.numbers[t].second);
  CArtNumberList freeList;
  for (POSITION pos = m_freeArt.GetHeadPosition(); pos;) freeList.AddTail(m_freeArt.GetNext(pos));
  for (LONG art : saved.superseded) freeList.AddTail(art);
  freeList.Serialize(ar);
  CArtMap::Store(ar, saved.live);
}

void CScoreDoc::DropAfterSave(const SavedScore& saved) {
  m_mapArt.RemoveAndDelete(saved.superseded);
  for (LONG art : saved.superseded) m_freeArt.AddTail(art);
  const std::vector<CTrack*>& kept = saved.tracks;
  for (auto it = m_mapTrack.begin(); it != m_mapTrack.end();) {
    if (std::find(kept.begin(), kept.end(), it->second) == kept.end()) {
      delete it->second;
      it = m_mapTrack.erase(it);
    } else {
      ++it;
    }
  }
}

HRESULT CScoreDoc::SaveToStream(IStream* stream) {
  if (!stream) return E_POINTER;
  // Everything asked of the song is asked before the first byte is written: a refused host
  // call leaves the stream untouched and the document as it was. The archive then goes to the
  // stream in pieces of its buffer.
  SavedScore saved;
  if (!PrepareSave(&saved)) return E_FAIL;
  // A stream that fails part-way is put back where and as long as it was, so no cut archive
  // is left in it.
  const LARGE_INTEGER none{};
  ULARGE_INTEGER start{};
  STATSTG st{};
  const bool restorable = SUCCEEDED(stream->Seek(none, STREAM_SEEK_CUR, &start)) &&
                          SUCCEEDED(stream->Stat(&st, STATFLAG_NONAME));
  bool stored = false;
  {
    CStreamFile sink(stream);
    stored = RunArchive(sink, CArchive::store, kWritePiece, [&](CArchive& ar) {
      StoreScore(ar, saved);
      return true;
    });
  }
  if (!stored) {
    if (restorable) {
      stream->SetSize(st.cbSize);
      LARGE_INTEGER back{};
      back.QuadPart = static_cast<LONGLONG>(start.QuadPart);
      stream->Seek(back, STREAM_SEEK_SET, nullptr);
    }
    return E_FAIL;
  }
  DropAfterSave(saved);
  return S_OK;
}

int CScoreDoc::LoadScore(CArchive& ar) {
  LONG nextArt = 0;
  ar >> nextArt;
  CHostAccess access(this);
  if (!access.IsOpen()) return 0;
  // Read into copies first; the document takes them only when the whole archive was read.
  std::vector<std::pair<CTrack*, std::unique_ptr<CTrack>>> tracks;
  CArtNumberList freeList;
  CArtMap groups;
  const int walked = ForEachSavedTrack([&](POSITION track, const _MPTRACKINFO&, CTrack* score) {
    auto copy = std::make_unique<CTrack>(this, track);
    copy->Serialize(ar);
    tracks.emplace_back(score, std::move(copy));
    return 1;
  });
  if (!walked) return 0;
  // The groups of a large archive take a while to read: meanwhile the side thread gathers the
  // song's events that name groups, to be joined to them once they are all read. The walk
  // only reads the song, under this load's read session, which holds the song as it is until
  // the walk has ended; the reading touches nothing the walk reads.
  GatheredLinks links;
  bool gathered = false;
  const ULONGLONG bytes = ar.GetFile() ? ar.GetFile()->GetLength() : 0;
  CSideJob walk(bytes < kGatherAside ? std::function<void()>() : [&] {
    try {
      // Room for as many events as the archive could hold groups (mostly one each); only the
      // room used is ever touched.
      Gather(&links, static_cast<size_t>(bytes / kLeastLinkedGroupBytes));
      gathered = true;
    } catch (...) {
      // Short of memory: the load walks the song itself.
    }
  });
  freeList.Serialize(ar);
  groups.Serialize(ar);
  walk.Wait();
  m_nNextArt = nextArt;
  for (auto& [score, copy] : tracks) {
    score->m_items.MoveTail(copy->m_items);
    score->m_marks.MoveTail(copy->m_marks);
    score->m_staff = copy->m_staff;
  }
  m_freeArt.MoveTail(freeList);
  m_mapArt.TakeAll(groups);
  SetModifiedFlag(TRUE);
  if (gathered)
    Relink(links);
  else
    Relink();
  return 1;
}

template <class Room, class Took>
void CScoreDoc::ForEachSongRun(Room&& room, Took&& took) {
  ForEachSavedTrack([&](POSITION track, const _MPTRACKINFO&, CTrack*) {
    return ForEachBlock(track, [&](POSITION block, const _MPBLOCKINFO& info) {
      if (info.type == kBlockKindLink) return 1;
      const LONG start = static_cast<LONG>(info.start);
      if (m_pScoreWalk) {
        // Only the events' group numbers are asked for, a run of events a call.
        const MPOBJECTID ids{track, block, nullptr};
        POSITION cursor = nullptr;
        do {
          MPSCOREWORD* run = room();
          UINT count = 0;
          if (FAILED(m_pScoreWalk->GetScoreWords(&ids, &cursor, kEventFilterAll, run, kSongRun, &count))) break;
          took(block, start, run, count);
        } while (cursor);
        return 1;
      }
      MPSCOREWORD* run = room();
      UINT count = 0;
      POSITION event = nullptr, next = nullptr;
      tagMPEVENT rec;
      for (int found = GetFirstEvent(track, block, &event, &rec, &next, kEventFilterAttached); found;
           found = GetNextEvent(track, block, &next, &event, &rec, kEventFilterAttached)) {
        const LONG art = AttachedArt(rec);
        ClearEventRecord(&rec);
        if (art < 0) continue;
        run[count++] = {event, art};
        if (count < kSongRun) continue;
        took(block, start, run, count);
        run = room();
        count = 0;
      }
      ClearEventRecord(&rec);
      if (count) took(block, start, run, count);
      return 1;
    });
  });
}

template <class F>
void CScoreDoc::ForEachSongLink(F&& f) {
  MPSCOREWORD run[kSongRun];
  ForEachSongRun([&] { return run; }, [&](POSITION block, LONG start, const MPSCOREWORD* events, UINT count) {
    for (UINT i = 0; i < count; ++i)
      if (events[i].word >= 0) f(SongLink{events[i].event, block, events[i].word, start});
  });
}

void CScoreDoc::Gather(GatheredLinks* gathered, size_t expected) {
  // The walk writes each run straight into the gathered events, whose events of no group are
  // then dropped where they lie: an event is copied once, by the host.
  GatheredLinks& g = *gathered;
  auto grow = [&](size_t room) {
    auto more = std::make_unique_for_overwrite<MPSCOREWORD[]>(room);
    if (g.count) std::memcpy(more.get(), g.events.get(), g.count * sizeof(MPSCOREWORD));
    g.events = std::move(more);
    g.room = room;
  };
  grow(std::max<size_t>(expected, kSongRun));
  ForEachSongRun(
      [&] {
        if (g.room - g.count < kSongRun) grow(2 * g.room);
        return g.events.get() + g.count;
      },
      [&](POSITION block, LONG start, const MPSCOREWORD* run, UINT count) {
        const size_t first = g.count;
        for (UINT i = 0; i < count; ++i)
          if (run[i].word >= 0) g.events[g.count++] = run[i];
        if (g.count > first && (g.runs.empty() || g.runs.back().block != block || g.runs.back().blockStart != start))
          g.runs.push_back({first, block, start});
      });
}

namespace {

// Joining an event to its group writes the group's host block, block start, live flag and the
// head of its event list, all in one line of the group (see CArt), and the event's node in the
// list, a block of the pool: that line and the node `joinsAhead` joins on (mostly each join
// takes one) are asked for from memory ahead of the join, and no more, as every line asked for
// takes its share of what the memory gives.
void AskForGroup(const CArt* group, size_t joinsAhead) {
  __builtin_prefetch(&group->m_hostBlock, 1);
  __builtin_prefetch(decltype(group->m_generated)::UpcomingNode(joinsAhead), 1);
}

// Joins events to their groups in the order they are handed in. Successive events name groups
// that lie apart on the heap: an event joins its group only kAhead events after it came, and
// the group is asked for from memory when it comes, so that its lines come in meanwhile (the
// faster the events come, the further ahead).
template <size_t kAhead>
class CLinkJoiner {
 public:
  explicit CLinkJoiner(CScoreDoc* doc) : m_doc(doc) {}
  ~CLinkJoiner() {
    for (size_t i = m_met > kAhead ? m_met - kAhead : 0; i < m_met; ++i) {
      const Found& f = m_waiting[i % kAhead];
      f.group->JoinEvent(f.event, f.block, f.blockStart);
    }
  }
  void Add(LONG art, POSITION event, POSITION block, LONG blockStart) {
    CArt* group = m_doc->FindArt(art);
    if (!group) return;
    AskForGroup(group, kAhead);
    Found& slot = m_waiting[m_met++ % kAhead];
    if (m_met > kAhead) slot.group->JoinEvent(slot.event, slot.block, slot.blockStart);
    slot = {group, event, block, blockStart};
  }

 private:
  struct Found {
    CArt* group;
    POSITION event;
    POSITION block;
    LONG blockStart;
  };
  CScoreDoc* m_doc;
  std::array<Found, kAhead> m_waiting;
  size_t m_met = 0;
};

}  // namespace

void CScoreDoc::Relink() {
  CLinkJoiner<16> joiner(this);
  ForEachSongLink([&](const SongLink& l) { joiner.Add(l.art, l.event, l.block, l.blockStart); });
}

void CScoreDoc::Relink(const GatheredLinks& gathered) {
  // The gathered events lie at hand: each joins its group when its turn comes, while the
  // group of an event kGroupAhead on is asked for from memory, and the look-up of a number
  // kIndexAhead on too, so that each is there by the time it is needed.
  constexpr size_t kGroupAhead = 64;
  constexpr size_t kIndexAhead = 128;
  const size_t n = gathered.count;
  if (n == 0) return;
  const MPSCOREWORD* const events = gathered.events.get();
  const GatheredLinks::Run* run = gathered.runs.data();
  const GatheredLinks::Run* const lastRun = run + gathered.runs.size() - 1;
  for (size_t i = 0; i < n; ++i) {
    if (run != lastRun && run[1].first == i) ++run;
    if (i + kIndexAhead < n) m_mapArt.Prefetch(events[i + kIndexAhead].word);
    if (i + kGroupAhead < n)
      if (const CArt* later = FindArt(events[i + kGroupAhead].word)) AskForGroup(later, kGroupAhead);
    if (CArt* group = FindArt(events[i].word)) group->JoinEvent(events[i].event, run->block, run->blockStart);
  }
}

HRESULT CScoreDoc::LoadFromStream(IStream* stream) {
  if (!stream) return E_POINTER;
  // Read a piece at a time; bytes past the archive go back to the stream.
  CStreamFile source(stream);
  return RunArchive(source, CArchive::load, kReadPiece, [&](CArchive& ar) { return LoadScore(ar); }) ? S_OK : E_FAIL;
}

// ---- IPersistStream ----

STDMETHODIMP CScoreDoc::GetClassID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_ScoreData;
  return S_OK;
}

STDMETHODIMP CScoreDoc::IsDirty() { return IsModified() ? S_OK : S_FALSE; }

STDMETHODIMP CScoreDoc::Load(IStream* stream) { return LoadFromStream(stream); }

STDMETHODIMP CScoreDoc::Save(IStream* stream, BOOL clearDirty) {
  const HRESULT hr = SaveToStream(stream);
  if (SUCCEEDED(hr) && clearDirty) SetModifiedFlag(FALSE);
  return hr;
}

STDMETHODIMP CScoreDoc::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  size->QuadPart = 0;
  return S_OK;
}
