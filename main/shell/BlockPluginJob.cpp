/*
 * Feeds the selected blocks to a plug-in one at a time and writes the edited events back.
 * GetFirstSource starts a run with an empty map; LoadSource fills a list from the next usable
 * block and notes which block that was; StoreSource looks the block up, applies each item by its
 * history flags and empties the list. StoreSource must be given the position that was passed to
 * LoadSource, not the advanced one.
 */
#include "main/shell/BlockPluginJob.h"

#include <cstring>

#include "platform/com/Com.h"

namespace {
constexpr DWORD kEveryEvent = 0x3F0FFF, kBlockFields = 0x1F, kAudioEvent = 0x200000;
constexpr BYTE kMarker = 1;  // the leading item: not written back

int64_t RegionLength(const tagMPEVENT& e) {
  int64_t from, to;
  std::memcpy(&from, &e.region[0], sizeof from);
  std::memcpy(&to, &e.region[2], sizeof to);
  return to - from;
}
}  // namespace

POSITION CBlockPluginJob::GetFirstSource() {
  m_loaded.clear();
  return m_document->RebuildBlockSelection();
}

BOOL CBlockPluginJob::LoadSource(POSITION& pos, CLocalEventList* list, EventRange* range) {
  // pos moves on past skipped blocks, but the map key stays the position the caller came with.
  const POSITION source = pos;
  for (;;) {
    if (!pos) return FALSE;
    POSITION track = nullptr, block = nullptr;
    m_document->GetNextSelBlock(pos, &track, &block);
    POSITION event = nullptr, next = nullptr, last = nullptr;
    tagMPEVENT e{};
    // A block without events, one that is gone and a link block are not offered: the next is.
    if (!m_document->GetFirstEventEx(track, block, &event, &e, &next, kEveryEvent) || !event) {
      ClearEventRecord(&e);
      continue;
    }
    _MPBLOCKINFO b{};
    if (!m_document->GetBlock(track, block, &b, kBlockFields)) {
      ClearEventRecord(&e);
      continue;
    }
    CoTaskMemFree(b.name);
    if (b.type == 4) {
      ClearEventRecord(&e);
      continue;
    }
    auto* marker = new CLocalEvent;
    marker->record.kind = 1;
    // With this value and no song event, the item is recognised and left out by StoreSource.
    marker->locked = kMarker;
    list->AddTail(marker);
    *range = EventRange{b.start, b.end, MPTIME_TICKS, 0, 0, 0};
    while (event) {
      if (!list->AddFromSong(event, &e, &last)) {
        ClearEventRecord(&e);
        return FALSE;
      }
      ClearEventRecord(&e);
      if (!next) break;
      if (!m_document->GetNextEventEx(track, block, &event, &e, &next, kEveryEvent)) {
        ClearEventRecord(&e);
        return FALSE;
      }
    }
    m_loaded[source] = {track, block};
    return TRUE;
  }
}

BOOL CBlockPluginJob::StoreSource(POSITION pos, CLocalEventList* list) {
  auto it = m_loaded.find(pos);
  _MPBLOCKINFO b{};
  // A block deleted while the job ran gets nothing back; the job goes on with the next one.
  if (it == m_loaded.end() || !m_document->GetBlock(it->second.first, it->second.second, &b, kBlockFields)) {
    list->FreeAll();
    return TRUE;
  }
  const auto [track, block] = it->second;
  BOOL ok = TRUE;
  for (POSITION p = list->GetHeadPosition(); p && ok;) {
    CLocalEvent* item = list->GetNext(p);
    if (item->locked == kMarker && !item->songEvent) continue;
    // Deletion is tested first, so an item both changed and deleted is only deleted. The first
    // failure ends the loop; earlier edits are not undone here.
    if (item->songEvent && (item->history & LOCALEVENT_DELETED)) {
      ok = m_document->DeleteEvent(track, block, item->songEvent);
    } else if (item->songEvent && (item->history & LOCALEVENT_CHANGED)) {
      OnEventModified(&item->record);
      POSITION event = item->songEvent;
      ok = m_document->SetEvent(track, block, &event, &item->record, 0xFFFF, FALSE);
      if (ok) item->record.attach = nullptr;  // the song took the attachment's reference
    } else if (item->history & LOCALEVENT_NEW) {
      ok = item->record.kind == kAudioEvent ? InsertAudioEvent(track, b, &item->record)
                                            : m_document->InsertEvent(track, block, &item->record, nullptr, FALSE);
      if (ok) item->record.attach = nullptr;
    }
  }
  CoTaskMemFree(b.name);
  list->FreeAll();
  if (!ok) ShowCommandFailure();
  return ok;
}

BOOL CBlockPluginJob::InsertAudioEvent(POSITION track, const _MPBLOCKINFO& block, tagMPEVENT* event) {
  const int64_t start = block.start + event->time;
  // The region is a length in real time, so its end in ticks is found by way of real time. With a
  // block at 1920 and an event at 480 the start is 2400; if a conversion fails, the end stays
  // 2401.
  int64_t end = start + 1, real = 0, realEnd = 0;
  if (m_document->ConvertTime(start, MPTIME_TICKS, 0, &real, MPTIME_REALTIME, 0) &&
      m_document->ConvertTime(real + RegionLength(*event), MPTIME_REALTIME, 0, &realEnd, MPTIME_TICKS, 0))
    end = realEnd;
  _MPBLOCKINFO added = block;
  added.start = start;
  added.end = end;
  POSITION newBlock = nullptr;
  if (!m_document->InsertBlock(track, &newBlock, &added) || !newBlock) return FALSE;
  // The new block starts at the event, so the event's own offset within it becomes zero.
  event->time = 0;
  return m_document->InsertEvent(track, newBlock, event, nullptr, FALSE);
}
