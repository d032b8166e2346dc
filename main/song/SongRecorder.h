// What the song document tells the MIDI recorder it owns while recording: the recorder is
// built by the plug-in host, the song only forwards position and current-track changes.
#pragma once

#include "interfaces/MPTypes.h"

class ISongRecorder {
 public:
  virtual ~ISongRecorder() = default;
  virtual void SetStepPosition(int tick) = 0;
  virtual int GetStepPosition() = 0;
  virtual void SetCurrentTrack(POSITION track) = 0;
  virtual BOOL RecordEvent(const tagMPEVENT* event) = 0;
  virtual BOOL RecordPortEvent(const tagMPEVENT* event) = 0;
  // The song changed under the recording: targets naming the old objects take the new ones
  // (null: they are dropped).
  virtual void ReplaceTrack(POSITION oldTrack, POSITION newTrack) = 0;
  virtual void ReplaceBlock(POSITION track, POSITION block, POSITION newTrack, POSITION newBlock) = 0;
};
