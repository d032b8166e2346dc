/*
 * Keeps a block's events in time order, works out the play cursor from them, and stores and loads
 * the block in the song archive. Single insertions and removals go through Link and Unlink, which
 * keep an optional map, from each time to the last event of that time, in step with the list.
 * AddEvent and RemoveEvent take the song's lock when the block has a document; the sorted
 * insertion and PrepareCursor take none themselves, so their caller must hold it where playback
 * can see the block. Event times count from the block's start, the cursor's tick from the song's.
 */
#include "main/song/Block.h"

#include <mutex>
#include <new>

#include "main/song/BrevanoDoc.h"
#include "main/song/TaskMemory.h"
#include "main/song/Track.h"
#include "platform/afx/Exception.h"

IMPLEMENT_SERIAL(CBlock, CObject, VERSIONABLE_SCHEMA | 1)

void BlockData::CopyHead(const BlockData& o) {
  type = o.type;
  start = o.start;
  end = o.end;
  recordState = o.recordState;
  linkTrack = o.linkTrack;
  linkBlock = o.linkBlock;
  name = o.name;
}

void InitBlockData(BlockData* d) { *d = BlockData(); }

CBlock::CBlock() = default;
CBlock::CBlock(CBrevanoDoc* doc) : m_doc(doc) {}
// A document set in m_doc must outlive the block: emptying the list goes through its lock.
CBlock::~CBlock() { DeleteAllEvents(); }

BOOL CBlock::CreateEvent(CSongEvent** event) {
  *event = new (std::nothrow) CSongEvent;
  return *event != nullptr;
}

BOOL CBlock::SetData(const BlockData* d, BOOL withColour) {
  // The link fields are copied with the head but m_sourceList is not set from them, and that list
  // is what PlayedEvents returns for a link block.
  m_data.CopyHead(*d);
  if (withColour) m_data.colour = d->colour;
  return TRUE;
}

BOOL CBlock::SetDataLocked(const BlockData* d, BOOL withColour) {
  return WithDocLock(m_doc, [&] { return SetData(d, withColour); });
}

// The index names the last event of a time, so it changes only when the new event becomes that
// last one. With 480, 480 in the list, linking another 480 after the first leaves the entry alone.
POSITION CBlock::Link(POSITION after, CSongEvent* ev) {
  POSITION pos = m_events.InsertAfter(after, ev);
  if (!m_timeIndexed) return pos;
  POSITION next = SongList<CSongEvent>::Next(pos);
  if (!next) {
    // At the tail the time is the largest, so the index entry goes at its end.
    m_lastAtTime.insert_or_assign(m_lastAtTime.end(), ev->m_data.time, ev);
  } else if (SongList<CSongEvent>::GetAt(next)->m_data.time != ev->m_data.time) {
    m_lastAtTime[ev->m_data.time] = ev;
  }
  return pos;
}

void CBlock::Unlink(POSITION pos) {
  if (m_timeIndexed) {
    CSongEvent* ev = SongList<CSongEvent>::GetAt(pos);
    auto it = m_lastAtTime.find(ev->m_data.time);
    // Only the last event of its time is named by the index. When it goes, an earlier event of the
    // same time takes the entry over; otherwise the entry would point at an event no longer
    // listed.
    if (it != m_lastAtTime.end() && it->second == ev) {
      CSongEvent* prev = SongList<CSongEvent>::GetAt(SongList<CSongEvent>::Prev(pos));
      if (prev && prev->m_data.time == ev->m_data.time) it->second = prev;
      else m_lastAtTime.erase(it);
    }
  }
  m_events.RemoveAt(pos);
}

void CBlock::BuildTimeIndex() {
  m_lastAtTime.clear();
  for (POSITION p = m_events.GetHeadPosition(); p;) {
    CSongEvent* ev = SongList<CSongEvent>::GetNext(p);
    // Of several events at one time the later ones overwrite the entry, so the last in list order
    // stays.
    m_lastAtTime.insert_or_assign(m_lastAtTime.end(), ev->m_data.time, ev);
  }
  m_timeIndexed = true;
}

POSITION CBlock::InsertEventSorted(CSongEvent* ev) {
  // Events usually arrive in time order: appending needs no search.
  const CSongEvent* tail = m_events.GetTail();
  if (!tail || tail->m_data.time <= ev->m_data.time) return Link(m_events.GetTailPosition(), ev);
  if (!m_timeIndexed) BuildTimeIndex();
  // With times 0, 480, 480, 960 and a new event at 480, upper_bound finds 960 and the step back
  // finds the second 480, after which the event goes. No entry at or below the time means the
  // head.
  auto it = m_lastAtTime.upper_bound(ev->m_data.time);
  if (it == m_lastAtTime.begin()) return Link(nullptr, ev);
  --it;
  return Link(SongList<CSongEvent>::PositionOf(it->second), ev);
}

POSITION CBlock::InsertEventAfter(POSITION after, CSongEvent* ev) { return Link(after, ev); }

POSITION CBlock::AddEvent(CSongEvent* ev) {
  // A refused event is not linked and stays with the caller.
  if (m_data.type == BLOCK_LINK) return nullptr;
  if (!m_doc) return InsertEventSorted(ev);
  std::lock_guard<DocLock> g(m_doc->Lock());
  POSITION pos = InsertEventSorted(ev);
  const int songPos = m_doc->GetLastSentTick();
  if (ev->m_data.kind == EVK_AUDIO)
    PrepareCursor(songPos);
  else if (!m_cursor.nextEvent && ev->m_data.time + m_data.start >= songPos)
    PrepareCursor(songPos);
  return pos;
}

BOOL CBlock::RemoveEvent(POSITION pos) {
  if (!m_doc) {
    Unlink(pos);
    return TRUE;
  }
  std::lock_guard<DocLock> g(m_doc->Lock());
  Unlink(pos);
  if (pos == m_cursor.nextEvent || pos == m_cursor.audioEvent) PrepareCursor(m_doc->GetLastSentTick());
  return TRUE;
}

void CBlock::DeleteAllEvents() {
  WithDocLock(m_doc, [this] {
    m_events.DeleteAll();
    m_lastAtTime.clear();
    m_timeIndexed = false;
    m_cursor = BlockCursor();
  });
}

// Counted from the block's start. The whole list is walked because an early long note can outlast
// later ones: time 0 with length 1920 ends after time 960 with length 240. A link block gives 0,
// its own list being empty.
int CBlock::GetContentEnd() const {
  int end = 0;
  for (POSITION p = m_events.GetHeadPosition(); p;) {
    const CSongEvent* ev = SongList<CSongEvent>::GetNext(p);
    int t = ev->m_data.time;
    if (t > end) end = t;
    int e = t + GetNoteDuration(ev);
    if (e > end) end = e;
  }
  return end;
}

void CBlock::PrepareCursor(int tick) {
  if (!m_doc) return;
  const SongList<CSongEvent>* list = PlayedEvents();
  if (!list) return;
  m_cursor = BlockCursor();
  const int64_t tStart = m_doc->TickToTime(m_data.start);
  const int64_t tPos = m_doc->TickToTime(tick);
  bool audio = false;
  int bt = 0, et = 0;
  bool sawVolume = false, sawPan = false;
  BYTE lastVolume = 0, lastPan = 0;
  for (POSITION p = list->GetHeadPosition(); p;) {
    POSITION here = p;
    const CSongEvent* ev = SongList<CSongEvent>::GetNext(p);
    const EventFields& d = ev->m_data;
    const int abs = d.time + m_data.start;
    if (d.kind == EVK_AUDIO) {
      if (!audio && d.time == 0) {
        audio = true;
        m_cursor.audioEvent = here;
        m_cursor.wavePath = WideToAnsi(AudioPath(&d));
        const int64_t r1 = AudioRegionStart(&d), r2 = AudioRegionEnd(&d);
        m_cursor.regionStart = r1;
        m_cursor.regionEnd = r2;
        // filePosition falls before the region when the tick lies before the block, while playFrom
        // stops at the region's start. With r1 1000, tStart 5000 and tPos 4000, filePosition is 0
        // and playFrom 1000.
        m_cursor.filePosition = r1 + tPos - tStart;
        m_cursor.playFrom = tPos > tStart ? r1 + (tPos - tStart) : r1;
        const int64_t len = r2 - m_cursor.playFrom;
        int64_t fade = 0;
        // The two fades never overlap: a rest of 60000 gives 30000 each, 100000 or more gives
        // 50000 each. A position past the region's end leaves no fade.
        if (len > 99999) fade = 50000;
        else if (len >= 0) fade = len / 2;
        m_cursor.fadeInEnd = m_cursor.playFrom + fade;
        m_cursor.fadeOutStart = r2 - fade;
        m_cursor.playTo = r2;
        bt = m_doc->TimeToTick(m_cursor.fadeInEnd - r1 + tStart);
        et = m_doc->TimeToTick(m_cursor.fadeOutStart - r1 + tStart);
      }
    } else if (!m_cursor.nextEvent && abs >= tick) {
      m_cursor.nextEvent = here;
    }
    // Without an audio event at time 0, nothing later can change the cursor once the next event is
    // known. With one, the scan goes on for volume and pan.
    if (d.time > 0 && m_cursor.nextEvent && !audio) break;
    if (audio && d.kind == EVK_CONTROL) {
      if (d.bytes[0] == 7) {
        sawVolume = true;
        lastVolume = d.bytes[1];
        // MIDI volume and pan stop at 127, so 128 can mark "none yet". With bt 300, et 800 and
        // volumes 100 at 0, 80 at 200 and 60 at 900, both start and end volume become 80.
        if (bt >= abs || m_cursor.startVolume == 128) m_cursor.startVolume = d.bytes[1];
        if (et >= abs) m_cursor.endVolume = d.bytes[1];
      } else if (d.bytes[0] == 10) {
        sawPan = true;
        lastPan = d.bytes[1];
        if (abs > tick && m_cursor.pan == 128) m_cursor.pan = d.bytes[1];
      }
    }
  }
  if (audio) {
    if (sawVolume && m_cursor.startVolume == 128) m_cursor.startVolume = lastVolume;
    if (sawPan && m_cursor.pan == 128) m_cursor.pan = lastPan;
  }
}

void CBlock::Serialize(CArchive& ar) { SerializeThrough(*this, ar); }

void CBlock::Store(SongArchiveWriter& ar) const {
  ar.WriteDword(m_data.type);
  ar.WriteDword(static_cast<DWORD>(m_data.start));
  ar.WriteDword(static_cast<DWORD>(m_data.end));
  ar.WriteDword(m_data.recordState);
  DWORD trackIndex = 0, blockIndex = 0;
  if (m_data.type == BLOCK_LINK && m_doc) {
    const auto& tracks = m_doc->Tracks();
    int ti = tracks.IndexOf(m_data.linkTrack);
    if (ti < 0) {
      // An index equal to the count names no track, so ResolveLoadedLinks finds no source for it.
      trackIndex = static_cast<DWORD>(tracks.GetCount());
    } else {
      trackIndex = static_cast<DWORD>(ti);
      const auto& blocks = SongList<CTrack>::GetAt(m_data.linkTrack)->Blocks();
      int bi = blocks.IndexOf(m_data.linkBlock);
      blockIndex = static_cast<DWORD>(bi < 0 ? blocks.GetCount() : bi);
    }
  }
  ar.WriteDword(trackIndex);
  ar.WriteDword(blockIndex);
  ar.WriteString(m_data.name);
  ar.WriteDword(m_data.colour);
  ar.WriteCount(static_cast<DWORD>(m_events.GetCount()));
  for (POSITION p = m_events.GetHeadPosition(); p;) ar.WriteObject(SongList<CSongEvent>::GetNext(p));
}

void CBlock::Load(SongArchiveReader& ar) {
  DeleteAllEvents();
  m_data.type = ar.ReadDword();
  m_data.start = static_cast<int>(ar.ReadDword());
  m_data.end = static_cast<int>(ar.ReadDword());
  m_data.recordState = ar.ReadDword();
  // These are plain indices in pointer fields and must not be followed until ResolveLoadedLinks
  // has turned them into positions.
  m_data.linkTrack = reinterpret_cast<POSITION>(static_cast<uintptr_t>(ar.ReadDword()));
  m_data.linkBlock = reinterpret_cast<POSITION>(static_cast<uintptr_t>(ar.ReadDword()));
  m_data.name = ar.ReadString();
  m_data.colour = ar.ReadDword();
  DWORD n = ar.ReadCount();
  for (DWORD i = 0; i < n; ++i) {
    std::unique_ptr<CSongEvent> ev = ar.ReadObject<CSongEvent>(RUNTIME_CLASS(CSongEvent));
    if (!ev) AfxThrowArchiveException(CArchiveException::badClass);
    // Sorted insertion puts events right even when the archive holds them out of order.
    InsertEventSorted(ev.get());
    ev.release();
  }
}
