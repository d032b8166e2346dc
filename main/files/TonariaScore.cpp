// Score chunks of Tonaria song files: the marks ("SCRA") and the events that belong to them
// ("SCRS"), placed beside each mark's mark-number event in the blocks, and the groups that
// share one mark number. Every length is checked against its entry and chunk.
#include <algorithm>
#include <cstring>

#include "main/files/FileManager.h"
#include "main/files/TonariaEvents.h"
#include "main/song/ConductorMaps.h"
#include "main/song/Track.h"

namespace {

using tonaria::kMaxTick;

int32_t SignedBe32(const BYTE* p) { return static_cast<int32_t>(ReadBigEndian32(p)); }

bool InTicks(long long ticks) { return ticks >= -kMaxTick && ticks <= kMaxTick; }

// The data of an optional chunk whose head the probe noted in word `word`: false when the
// chunk is there but does not fit the buffer.
bool ChunkAt(const BYTE* buf, size_t size, const FileProbeRecord& record, int word, const char* id,
             size_t* begin, size_t* end, bool* present) {
  // A zero word means the probe noted no chunk: that is success with `present` false, and `begin`
  // and `end` stay as the caller set them.
  const size_t at = record.Word(word);
  *present = at != 0;
  if (!at) return true;
  if (at > size || size - at < 8 || !MatchChunkId(buf + at, id)) return false;
  const unsigned long long e = at + 8ull + ReadBigEndian32(buf + at + 4);
  if (e > size) return false;
  *begin = at + 8;
  *end = static_cast<size_t>(e);
  return true;
}

// Walks the entries of a score chunk: a 32-bit count, then entries of a 32-bit length and
// their bytes. `entry` gets the index and the entry's range; false from it fails the walk.
template <typename Entry>
bool WalkEntries(const BYTE* buf, size_t begin, size_t end, Entry entry) {
  if (end - begin < 4) return false;
  const DWORD count = ReadBigEndian32(buf + begin);
  size_t pos = begin + 4;
  // The count is only an upper bound: a count of 5 over two entries that fill the chunk gives two
  // calls and success, and bytes after the last counted entry are ignored.
  for (DWORD n = 0; n < count && pos < end; ++n) {
    if (end - pos < 4) return false;
    const DWORD length = ReadBigEndian32(buf + pos);
    pos += 4;
    if (end - pos < length) return false;
    if (!entry(static_cast<unsigned>(n), pos, pos + length)) return false;
    pos += length;
  }
  return true;
}

CBlock* ConductorBlock(std::vector<CTrack*>& tracks) {
  return tracks.empty() ? nullptr : tracks[0]->Blocks().GetHead();
}

// The marks that SnapToMark can move. Events that replace such a mark keep the score word they
// were read with instead of getting the mark's number.
bool KeepsScoreWord(BYTE c) { return c == '%' || c == '&' || c == '\'' || c == '(' || c == ')'; }

}  // namespace

// Notes where each mark number sits. The stored positions hold only while those blocks and events
// stay in their lists. ReadScoreMarks skips numbers not found here, so this must run first. If two
// events carry one number, the later one in track order wins.
void CFileManager::IndexMarkNumbers(std::vector<CTrack*>& tracks) {
  m_markIndex.clear();
  for (size_t ti = 0; ti < tracks.size(); ++ti)
    for (POSITION bp = tracks[ti]->Blocks().GetHeadPosition(); bp; bp = SongList<CBlock>::Next(bp)) {
      const CBlock* b = SongList<CBlock>::GetAt(bp);
      if (b->m_data.type != BLOCK_NORMAL) continue;
      for (POSITION ep = b->Events().GetHeadPosition(); ep; ep = SongList<CSongEvent>::Next(ep)) {
        const CSongEvent* ev = SongList<CSongEvent>::GetAt(ep);
        unsigned n;
        if (GetSeqSpecificNumber(&ev->m_data, &n))
          m_markIndex[n] = {static_cast<int>(ti), bp, ep, b->m_data.start, ev->m_data.time};
      }
    }
}

// Collects in m_markKinds and m_markGroups what ReadScoreEvents and UnifyMarkGroups use later, and
// puts some marks straight into the conductor's block as meta events.
BOOL CFileManager::ReadScoreMarks(const BYTE* buf, size_t size, const FileProbeRecord& record,
                                  std::vector<CTrack*>& tracks) {
  size_t begin = 0, end = 0;
  bool present;
  if (!ChunkAt(buf, size, record, 15, "SCRA", &begin, &end, &present)) return FALSE;
  if (!present) return TRUE;
  m_markGroups.clear();
  return WalkEntries(buf, begin, end, [&](unsigned n, size_t pos, size_t entryEnd) {
    // An entry without a mark event is passed over unparsed, so damage inside it does not fail the
    // file.
    if (!m_markIndex.count(n)) return true;
    if (entryEnd - pos < 4) return false;
    // Stored times count two song ticks each; widening to 64 bits before doubling avoids overflow.
    const long long base = 2ll * SignedBe32(buf + pos);
    pos += 4;
    while (pos < entryEnd) {
      if (entryEnd - pos < 5) return false;
      const BYTE type = buf[pos];
      const DWORD length = ReadBigEndian32(buf + pos + 1);
      pos += 5;
      if (entryEnd - pos < length) return false;
      const BYTE* d = buf + pos;
      pos += length;
      const BYTE kind = type >> 4;
      if (kind == 3) {
        if (length < 16) return false;
        const BYTE c = d[14];
        if (KeepsScoreWord(c) || c == '+' || c == ',') {
          m_markKinds[n] = c;
        } else if (c >= '-' && c <= '<') {
          const long long time = base + 2ll * SignedBe32(d) + 2ll * SignedBe32(d + 4);
          CBlock* conductor = ConductorBlock(tracks);
          if (!conductor || time < 0 || time > kMaxTick) return false;
          // The sixteen characters from '-' to '<' become 0 to 15 in the fifth byte: '0' is 0x30,
          // less 0x2D gives 3.
          BYTE bytes[8] = {0x7F, 0x43, 0x00, 0x02, BYTE(c - 0x2D), 0x00, d[15], d[11]};
          SongEventData ev;
          InitSongEventData(&ev);
          ev.kind = EVK_META;
          ev.time = static_cast<int>(time);
          ev.size = 8;
          ev.data = bytes;
          CSongEvent* made;
          if (!CBlock::CreateEvent(&made)) return false;
          if (!made->SetData(&ev, FALSE) || !conductor->AddEvent(made)) {
            delete made;
            return false;
          }
        }
      } else if (kind == 1 || kind == 2) {
        if (length < 17) return false;
        size_t at = 16;
        const BYTE m1 = d[at++];
        // Each bit set in the first mask stands for one byte to skip. With 0x05 two bytes are
        // skipped and the second mask is read from byte 19.
        at += static_cast<size_t>(__builtin_popcount(m1));
        if (at >= length) return false;
        const BYTE m2 = d[at++];
        for (int k = 0; k < 8; ++k) {
          // Each bit set in the second mask has five bytes, a value and a 32-bit key, which must
          // be stepped over even when the pair forms no group.
          if (!(m2 & (1 << k))) continue;
          if (length - at < 5) return false;
          const BYTE v = d[at];
          const DWORD key = ReadBigEndian32(d + at + 1);
          at += 5;
          const bool grouped = (k == 1 && (v == 7 || v == 8)) || (k == 3 && v >= 20 && v <= 38) ||
                               (k == 4 && (v == 10 || v == 11));
          if (!grouped) continue;
          std::vector<unsigned>& list = m_markGroups[key];
          // A mark is listed once per key, in file order; the first one lends its number to the
          // group in UnifyMarkGroups.
          if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
        }
      } else {
        return false;
      }
    }
    return true;
  });
}

// Picks a beat or measure start by the mark character. The tick comes back unchanged where a
// case's condition fails, such as beat 1 for '%'.
int CFileManager::SnapToMark(int tick, BYTE mark, const CMeterMap& map) {
  MusicalPosition pos;
  MeterEntry entry;
  MeterMapTickToMeasure(map, tick, &pos, &entry);
  auto startOf = [&](int measure, int beat) {
    MusicalPosition to;
    to.measure = measure;
    to.beat = beat;
    to.tick = 0;
    return MeterMapMeasureToTick(map, to);
  };
  switch (mark) {
    case '%':
      return pos.beat != 1 ? startOf(pos.measure, pos.beat) : tick;
    case '&':
      return pos.beat >= 3 ? startOf(pos.measure, (pos.beat - 1) / 2 * 2) : tick;
    case '\'':
      return pos.measure >= 2 ? startOf(pos.measure, 1) : tick;
    case '(':
    case ')': {
      const int measureStart = startOf(pos.measure, 1);
      const bool firstHalf = tick < measureStart + entry.ticksPerMeasure / 2;
      // In measure 5, '(' gives measure 4 from the first half and 5 from the second, and ')' gives
      // 3 and 4. In measure 1 the target can fall to 0 or below, and then the tick stays.
      const int target = pos.measure - (firstHalf ? 1 : 0) - (mark == ')' ? 1 : 0);
      return target >= 1 ? startOf(target, 1) : tick;
    }
    default:
      return tick;
  }
}

BOOL CFileManager::ReadScoreEvents(const BYTE* buf, size_t size, const FileProbeRecord& record,
                                   std::vector<CTrack*>& tracks) {
  CBlock* conductor = ConductorBlock(tracks);
  CMeterMap meters;
  // The meters are taken once, before the walk adds events to the conductor. A song without a
  // conductor block fails even when the chunk is absent.
  if (!conductor || !meters.Rebuild(conductor)) return FALSE;
  size_t begin = 0, end = 0;
  bool present;
  if (!ChunkAt(buf, size, record, 13, "SCRS", &begin, &end, &present)) return FALSE;
  if (!present) return TRUE;
  return WalkEntries(buf, begin, end, [&](unsigned n, size_t pos, size_t entryEnd) {
    auto found = m_markIndex.find(n);
    if (found == m_markIndex.end() || !found->second.block || !found->second.event) return true;
    const MarkRecord& mark = found->second;
    if (mark.track < 0 || mark.track >= static_cast<int>(tracks.size())) return false;
    CTrack* track = tracks[mark.track];
    if (!track->Blocks().Contains(mark.block)) return false;
    CBlock* block = SongList<CBlock>::GetAt(mark.block);
    if (entryEnd - pos < 8) return false;
    pos += 8;
    const long long at = static_cast<long long>(mark.blockStart) + mark.eventTime;
    BYTE c = 0;
    long long shift = 0;
    if (auto kind = m_markKinds.find(n); kind != m_markKinds.end()) {
      c = kind->second;
      // The shift carries the mark's events along with it: a mark at 1000 snapped to 960 gives
      // -40.
      shift = SnapToMark(static_cast<int>(std::min(at, kMaxTick)), c, meters) - at;
      m_markKinds.erase(kind);
    }
    bool added = false;
    const BOOL ok = tonaria::ReadEvents(buf, pos, entryEnd, [&](SongEventData& d, const std::vector<BYTE>& bytes) {
      const long long local = mark.eventTime + shift + d.time;
      CBlock* into = block;
      long long time = local;
      if (IsTempoEvent(&d)) {
        // A tempo change belongs to the mark's place in the song, wherever the conductor's block starts.
        into = conductor;
        // Local times count from the mark's block. With that block at 1920 and the conductor's at
        // 0, local 100 becomes 2020.
        time = local + mark.blockStart - conductor->m_data.start;
        if (c == '+' || c == ',') d.score.word0 = static_cast<LONG>(n);
      } else if (!KeepsScoreWord(c)) {
        d.score.word0 = static_cast<LONG>(n);
      }
      if (!InTicks(time)) return false;
      // The 64-bit time is bounded before it is narrowed; an event shifted to before the block's
      // start lands on tick 0.
      d.time = static_cast<int>(std::max<long long>(time, 0));
      if (!tonaria::AddParsedEvent(into, d, bytes)) return false;
      added = true;
      return true;
    });
    if (!ok) return false;
    CSongEvent* markEvent = SongList<CSongEvent>::GetAt(mark.event);
    if (added) {
      block->RemoveEvent(mark.event);
      // The parsed events take the mark event's place. Its pointer was fetched before the removal,
      // while the position could still be used.
      delete markEvent;
      found->second.event = nullptr;
    } else {
      ScoreBytes score = markEvent->GetScore();
      // Nothing was added, so the mark event stays and carries the number itself, where
      // UnifyMarkGroups can find it.
      score.word0 = static_cast<LONG>(n);
      markEvent->SetScore(score);
    }
    return true;
  });
}

// Gives marks that share a key the number of the first one. It matches the score words that
// ReadScoreEvents writes, so it must run after that. With a list of 4, 9 and 12, words of 9 and 12
// become 4.
BOOL CFileManager::UnifyMarkGroups(std::vector<CTrack*>& tracks) {
  for (const auto& [key, list] : m_markGroups) {
    if (list.empty()) continue;
    const unsigned first = list.front();
    for (size_t i = 1; i < list.size(); ++i) {
      auto found = m_markIndex.find(list[i]);
      if (found == m_markIndex.end()) return FALSE;
      const MarkRecord& mark = found->second;
      if (mark.track < 0 || mark.track >= static_cast<int>(tracks.size()) ||
          !tracks[mark.track]->Blocks().Contains(mark.block))
        return FALSE;
      CBlock* block = SongList<CBlock>::GetAt(mark.block);
      for (POSITION ep = block->Events().GetHeadPosition(); ep;) {
        CSongEvent* ev = SongList<CSongEvent>::GetNext(ep);
        ScoreBytes score = ev->GetScore();
        if (score.word0 != static_cast<LONG>(list[i])) continue;
        score.word0 = static_cast<LONG>(first);
        ev->SetScore(score);
      }
    }
  }
  return TRUE;
}
