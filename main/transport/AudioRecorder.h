// The audio recorder of the audio stream client: the device input of the armed audio tracks
// goes to one WAVE file per track while the song plays. Not built in this program yet: Create
// makes none, so a recording of audio tracks is refused with status 2.
#pragma once

#include <memory>
#include <string>

#include "platform/win32/Types.h"

class CBrevanoDoc;

namespace zep::transport {

class AudioRecorder {
 public:
  virtual ~AudioRecorder() = default;
  static std::unique_ptr<AudioRecorder> Create(CBrevanoDoc* doc, int recordType);

  virtual UINT Open(const std::string& folder, const std::string& name, UINT rate, UINT bits,
                    UINT framesPerBlock, UINT blocksPerFlush, int64_t latency) = 0;
  virtual UINT Close() = 0;
  virtual void AddSpan(int64_t t0, int64_t t1) = 0;
  virtual UINT TakeInput(UINT frames, INT channelCount, float** channels) = 0;
  virtual BOOL RekeyTrack(POSITION oldTrack, POSITION newTrack) = 0;
  virtual BOOL FollowBlock(POSITION track, POSITION block) = 0;
  virtual BOOL CreateBlocks() = 0;
  virtual BOOL GrowBlocks() = 0;
};

inline std::unique_ptr<AudioRecorder> AudioRecorder::Create(CBrevanoDoc*, int) { return nullptr; }

}  // namespace zep::transport
