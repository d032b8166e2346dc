// A PCM stream that moves no data and keeps time by the monotonic clock: an input transfer
// returns at the absolute deadline of its last frame, an output transfer once no more than
// queueFrames are left to play.
#pragma once

#include <cstdint>

#include "platform/media/wave/PcmBackend.h"

namespace media {

class NullPcm final : public PcmStream {
 public:
  NullPcm(bool output, int rate, int channels, int bytesPerSample = 2, int queueFrames = 0)
      : output_(output), rate_(rate), channels_(channels), bytes_(bytesPerSample), queue_(output ? queueFrames : 0) {}
  bool Transfer(void* data, int frames) override;
  void Drop() override { started_ = false; }

 private:
  bool output_;
  int rate_;
  int channels_;
  int bytes_;
  int queue_;  // frames an output holds ahead of what it has played
  bool started_ = false;
  int64_t startNs_ = 0;
  int64_t frames_ = 0;
};

}  // namespace media
