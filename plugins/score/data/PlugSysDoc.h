// Event-list access of a plug-in document over the host's IMPEventList: each call answers 1
// with the object found (records post-processed to tick times) or 0 when the host is missing,
// refuses or has nothing more. The score data's own copy, with the signatures of the window
// plug-ins' document class, whose document is a window-layer document: the score data's classes
// build without the window layer, and their walks stop on the answer alone, where that class
// answers TRUE with a null handle at the end.
#pragma once

#include <cstring>

#include "interfaces/MPHost.h"

namespace zep::score {

// Filters and record words of the host's event list as the score data uses them.
inline constexpr DWORD kTrackFilterMidi = 2;         // MIDI tracks
inline constexpr DWORD kBlockFilterAll = 31;         // every block
inline constexpr DWORD kEventFilterAll = 0x3F0FFF;   // every event kind
inline constexpr DWORD kEventFilterAttached = 0x203F0FFF;  // with the score attachment
inline constexpr DWORD kDataKinds = 0x3F0000;        // kinds whose record owns a data block
inline constexpr DWORD kTrackKindMidi = 2;
inline constexpr DWORD kBlockKindLink = 4;
inline constexpr DWORD kStateMarked = 4;             // the event's state flag "marked"

class CPlugSysDoc {
 public:
  virtual ~CPlugSysDoc() = default;

  int GetFirstTrack(POSITION* track, _MPTRACKINFO* rec, POSITION* next, DWORD filter);
  int GetNextTrack(POSITION* track, _MPTRACKINFO* rec, POSITION* next, DWORD filter);
  int GetTrack(POSITION track, _MPTRACKINFO* rec, DWORD filter);
  int GetFirstBlock(POSITION track, POSITION* block, _MPBLOCKINFO* rec, POSITION* next, DWORD filter);
  int GetNextBlock(POSITION track, POSITION* block, _MPBLOCKINFO* rec, POSITION* next, DWORD filter);
  int GetBlock(POSITION track, POSITION block, _MPBLOCKINFO* rec, DWORD filter);
  // The caller owns the event record's data and attachment (ClearEventRecord frees them).
  int GetFirstEvent(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec, POSITION* next,
                    DWORD filter);
  // The event at *pos; *pos moves on (null after the last event). 0 when *pos is null. Made
  // where it is called: a walk of a block's events takes this step for every event.
  int GetNextEvent(POSITION track, POSITION block, POSITION* pos, POSITION* event, tagMPEVENT* rec,
                   DWORD filter) {
    std::memset(rec, 0, sizeof *rec);
    if (!m_pEventList || !pos || !*pos) return 0;
    MPOBJECTID ids{track, block, *event};
    if (FAILED(m_pEventList->GetNext(&ids, MPLEVEL_EVENT, rec, pos, filter)) || !ids.event) return 0;
    *event = ids.event;
    ToTicks(&rec->time, &rec->format);
    return 1;
  }
  int GetEvent(POSITION track, POSITION block, POSITION event, tagMPEVENT* rec, DWORD filter);
  // The event handle, or null when the host refuses.
  POSITION SetEvent(POSITION track, POSITION block, POSITION event, const tagMPEVENT* rec, DWORD mask);
  // State flag 4 set (MarkEvent) or cleared (MarkEvent2) through the state-word mask.
  int MarkEvent(POSITION track, POSITION block, POSITION event);
  int MarkEvent2(POSITION track, POSITION block, POSITION event);

 protected:
  IMPEventList* m_pEventList = nullptr;
  IMPTimeInfo* m_pTimeInfo = nullptr;

 private:
  // A time of the host's record in ticks; tick times, which a walk of the song hands out for
  // every event, are left as they are without a call.
  void ToTicks(int64_t* time, _MPTIME_FORMAT* format) {
    if (*format != MPTIME_TICKS && m_pTimeInfo) ConvertToTicks(time, format);
  }
  void ConvertToTicks(int64_t* time, _MPTIME_FORMAT* format);
  int MarkState(POSITION track, POSITION block, POSITION event, DWORD state);
};

}  // namespace zep::score
