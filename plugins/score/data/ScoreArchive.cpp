// The score data saved with the song: the next art number, the score tracks in host track
// order, the free numbers and the live groups. No host handle is stored: tracks are matched by
// their order, groups found again through the art numbers in the song's score attachments.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/afx/Exception.h"
#include "platform/afx/StreamFile.h"
#include "plugins/score/data/ScoreDoc.h"
#include "plugins/score/data/SongWalk.h"
#include "plugins/score/data/Track.h"

using namespace zep::score;

namespace {

constexpr int kReadPiece = 64 * 1024;
constexpr int kWritePiece = 1024 * 1024;  // the stream is written a megabyte at a time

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
    auto index = [&](const std::vector<LONG>& numbers) {
      for (LONG art : numbers) {
        CArt* group = FindArt(art);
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
  CStreamFile sink(stream);
  const bool stored = RunArchive(sink, CArchive::store, kWritePiece, [&](CArchive& ar) {
    StoreScore(ar, saved);
    return true;
  });
  if (!stored) return E_FAIL;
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
  freeList.Serialize(ar);
  groups.Serialize(ar);
  m_nNextArt = nextArt;
  for (auto& [score, copy] : tracks) {
    score->m_items.MoveTail(copy->m_items);
    score->m_marks.MoveTail(copy->m_marks);
    score->m_staff = copy->m_staff;
  }
  m_freeArt.MoveTail(freeList);
  m_mapArt.TakeAll(groups);
  SetModifiedFlag(TRUE);
  Relink();
  return 1;
}

void CScoreDoc::Relink() {
  // Successive events of the song name groups that lie apart on the heap: an event joins its
  // group only kAhead events after the walk met it, and the group is asked for from memory when
  // it is met, so that its lines come in while the walk reads the next events. Events join
  // their groups in the walk's order.
  struct Found {
    CArt* group;
    POSITION event;
    POSITION block;
    LONG blockStart;
  };
  constexpr size_t kAhead = 16;
  std::array<Found, kAhead> waiting;
  size_t met = 0;
  auto join = [](const Found& f) {
    f.group->AddGeneratedEvent(f.event);
    f.group->m_hostBlock = f.block;
    f.group->m_blockStart = f.blockStart;
    f.group->m_live = 1;
  };
  ForEachSavedTrack([&](POSITION track, const _MPTRACKINFO&, CTrack*) {
    return ForEachBlock(track, [&](POSITION block, const _MPBLOCKINFO& info) {
      if (info.type == kBlockKindLink) return 1;
      POSITION event = nullptr, next = nullptr;
      tagMPEVENT rec;
      for (int found = GetFirstEvent(track, block, &event, &rec, &next, kEventFilterAttached); found;
           found = GetNextEvent(track, block, &next, &event, &rec, kEventFilterAttached)) {
        zep::score::ScoreAttachment attach{};
        attach.art = -1;
        ReadScoreAttachment(&rec, reinterpret_cast<BYTE*>(&attach));
        ClearEventRecord(&rec);
        if (attach.art < 0) continue;
        CArt* group = FindArt(attach.art);
        if (!group) continue;
        __builtin_prefetch(group, 1);
        __builtin_prefetch(&group->m_generated, 1);
        Found& slot = waiting[met++ % kAhead];
        if (met > kAhead) join(slot);
        slot = {group, event, block, static_cast<LONG>(info.start)};
      }
      ClearEventRecord(&rec);
      return 1;
    });
  });
  for (size_t i = met > kAhead ? met - kAhead : 0; i < met; ++i) join(waiting[i % kAhead]);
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
