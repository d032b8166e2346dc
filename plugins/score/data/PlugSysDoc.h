// Event-list access of a plug-in document over the host's IMPEventList: each call answers 1
// with the object found (records post-processed to tick times) or 0 when the host is missing,
// refuses or has nothing more. A stand-in for the window plug-in framework's document class,
// with its signatures, until that class exists.
#pragma once

#include "interfaces/MPHost.h"

namespace zep::score {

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
  // The event at *pos; *pos moves on (null after the last event). 0 when *pos is null.
  int GetNextEvent(POSITION track, POSITION block, POSITION* pos, POSITION* event, tagMPEVENT* rec,
                   DWORD filter);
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
  void ToTicks(int64_t* time, _MPTIME_FORMAT* format);
  int MarkState(POSITION track, POSITION block, POSITION event, DWORD state);
};

}  // namespace zep::score
