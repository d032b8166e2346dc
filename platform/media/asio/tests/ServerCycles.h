// The cycle count of an audio server a test streams against, for the checks that count
// against the server's own pace instead of the wall clock.
#pragma once

namespace media::test {

class ServerCycles {
 public:
  virtual ~ServerCycles() = default;
  virtual int Cycles() const = 0;
};

}  // namespace media::test
