/*
 * Walks and edits the host's event list by handle, turning each host answer into a plain result. A
 * read clears the caller's record, puts the known handles into an id, asks the host at track,
 * block or event level and converts the times of blocks and events to ticks. The GetFirst calls
 * hand out a `next` position, which the matching GetNext calls need to go on. Marking runs from
 * MarkEvent or MarkEvent2 through MarkState to SetEvent.
 */
#include "plugins/score/data/PlugSysDoc.h"

#include <cstring>

namespace zep::score {

// On failure time and format both stay as the host gave them, so the format still names the true
// unit; the read that asked still answers 1.
void CPlugSysDoc::ConvertToTicks(int64_t* time, _MPTIME_FORMAT* format) {
  int64_t ticks = 0;
  if (SUCCEEDED(m_pTimeInfo->ConvertTime(*time, *format, 0, &ticks, MPTIME_TICKS, 0))) {
    *time = ticks;
    *format = MPTIME_TICKS;
  }
}

int CPlugSysDoc::GetFirstTrack(POSITION* track, _MPTRACKINFO* rec, POSITION* next, DWORD filter) {
  std::memset(rec, 0, sizeof *rec);
  if (!m_pEventList) return 0;
  MPOBJECTID ids{};
  // A success with a null handle also counts as the end. The caller's handle is written only when
  // the answer is 1.
  if (FAILED(m_pEventList->GetFirst(&ids, MPLEVEL_TRACK, rec, next, filter)) || !ids.track) return 0;
  *track = ids.track;
  return 1;
}

int CPlugSysDoc::GetNextTrack(POSITION* track, _MPTRACKINFO* rec, POSITION* next, DWORD filter) {
  std::memset(rec, 0, sizeof *rec);
  // A null position ends the walk before the host is asked. Otherwise the current handle goes in
  // through the id and the next one comes out.
  if (!m_pEventList || !next || !*next) return 0;
  MPOBJECTID ids{*track, nullptr, nullptr};
  if (FAILED(m_pEventList->GetNext(&ids, MPLEVEL_TRACK, rec, next, filter)) || !ids.track) return 0;
  *track = ids.track;
  return 1;
}

int CPlugSysDoc::GetTrack(POSITION track, _MPTRACKINFO* rec, DWORD filter) {
  std::memset(rec, 0, sizeof *rec);
  if (!m_pEventList) return 0;
  MPOBJECTID ids{track, nullptr, nullptr};
  return SUCCEEDED(m_pEventList->Get(&ids, MPLEVEL_TRACK, rec, filter)) ? 1 : 0;
}

int CPlugSysDoc::GetFirstBlock(POSITION track, POSITION* block, _MPBLOCKINFO* rec, POSITION* next,
                               DWORD filter) {
  std::memset(rec, 0, sizeof *rec);
  if (!m_pEventList) return 0;
  MPOBJECTID ids{track, nullptr, nullptr};
  if (FAILED(m_pEventList->GetFirst(&ids, MPLEVEL_BLOCK, rec, next, filter)) || !ids.block) return 0;
  *block = ids.block;
  // A successful conversion sets the format to ticks, so the start works on a copy. With
  // rec->format itself, the end would be taken for ticks already and left unconverted.
  _MPTIME_FORMAT f = rec->format;
  ToTicks(&rec->start, &f);
  ToTicks(&rec->end, &rec->format);
  return 1;
}

int CPlugSysDoc::GetNextBlock(POSITION track, POSITION* block, _MPBLOCKINFO* rec, POSITION* next,
                              DWORD filter) {
  std::memset(rec, 0, sizeof *rec);
  if (!m_pEventList || !next || !*next) return 0;
  MPOBJECTID ids{track, *block, nullptr};
  if (FAILED(m_pEventList->GetNext(&ids, MPLEVEL_BLOCK, rec, next, filter)) || !ids.block) return 0;
  *block = ids.block;
  _MPTIME_FORMAT f = rec->format;
  ToTicks(&rec->start, &f);
  ToTicks(&rec->end, &rec->format);
  return 1;
}

int CPlugSysDoc::GetBlock(POSITION track, POSITION block, _MPBLOCKINFO* rec, DWORD filter) {
  std::memset(rec, 0, sizeof *rec);
  if (!m_pEventList) return 0;
  MPOBJECTID ids{track, block, nullptr};
  if (FAILED(m_pEventList->Get(&ids, MPLEVEL_BLOCK, rec, filter))) return 0;
  _MPTIME_FORMAT f = rec->format;
  ToTicks(&rec->start, &f);
  ToTicks(&rec->end, &rec->format);
  return 1;
}

int CPlugSysDoc::GetFirstEvent(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec,
                               POSITION* next, DWORD filter) {
  // Overwrites without freeing: data owned from an earlier event must be released before the
  // record is used again.
  std::memset(rec, 0, sizeof *rec);
  if (!m_pEventList) return 0;
  MPOBJECTID ids{track, block, nullptr};
  if (FAILED(m_pEventList->GetFirst(&ids, MPLEVEL_EVENT, rec, next, filter)) || !ids.event) return 0;
  *event = ids.event;
  ToTicks(&rec->time, &rec->format);
  return 1;
}

int CPlugSysDoc::GetEvent(POSITION track, POSITION block, POSITION event, tagMPEVENT* rec, DWORD filter) {
  std::memset(rec, 0, sizeof *rec);
  if (!m_pEventList) return 0;
  MPOBJECTID ids{track, block, event};
  if (FAILED(m_pEventList->Get(&ids, MPLEVEL_EVENT, rec, filter))) return 0;
  ToTicks(&rec->time, &rec->format);
  return 1;
}

POSITION CPlugSysDoc::SetEvent(POSITION track, POSITION block, POSITION event, const tagMPEVENT* rec,
                               DWORD mask) {
  if (!m_pEventList) return nullptr;
  MPOBJECTID ids{track, block, event};
  if (FAILED(m_pEventList->Set(&ids, MPLEVEL_EVENT, rec, mask))) return nullptr;
  // Read back from the id, so a handle the host writes there reaches the caller.
  return ids.event;
}

int CPlugSysDoc::MarkState(POSITION track, POSITION block, POSITION event, DWORD state) {
  // Passes 4 or 0 as the whole flags word, with MPMASK_SELECTION naming the part to set.
  tagMPEVENT rec{};
  rec.kind = MPEVENT_EMPTY;
  rec.flags = state;
  return SetEvent(track, block, event, &rec, MPMASK_SELECTION) ? 1 : 0;
}

int CPlugSysDoc::MarkEvent(POSITION track, POSITION block, POSITION event) {
  return MarkState(track, block, event, 4);
}

int CPlugSysDoc::MarkEvent2(POSITION track, POSITION block, POSITION event) {
  return MarkState(track, block, event, 0);
}

}  // namespace zep::score
