// A MIDI recorder that keeps a copy of every record it is handed.
#pragma once

#include <vector>

#include "main/song/SongRecorder.h"

namespace transporttest {

// Keeps what it is given.
class KeepingRecorder : public ISongRecorder {
 public:
  void SetStepPosition(int) override {}
  int GetStepPosition() override { return 0; }
  void SetCurrentTrack(POSITION) override {}
  BOOL RecordEvent(const tagMPEVENT* e) override {
    input.push_back(Copy(*e));
    return TRUE;
  }
  BOOL RecordPortEvent(const tagMPEVENT* e) override {
    plugin.push_back(Copy(*e));
    return TRUE;
  }
  void ReplaceTrack(POSITION, POSITION) override {}
  void ReplaceBlock(POSITION, POSITION, POSITION, POSITION) override {}
  struct Kept {
    DWORD kind, port, channel;
    int64_t time;
    std::vector<BYTE> bytes;
  };
  static Kept Copy(const tagMPEVENT& e) {
    Kept k{e.kind, e.port, e.channel, e.time, {}};
    if (e.kind >= 0x10000 && e.data) k.bytes.assign(e.data, e.data + e.length);
    else k.bytes.assign(e.bytes, e.bytes + 2);
    return k;
  }
  std::vector<Kept> input, plugin;
};

}  // namespace transporttest
