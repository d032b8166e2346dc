// ALSA sequencer backend of the MIDI devices: lists the machine's ports, connects to them and
// moves raw MIDI bytes both ways.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media {

class AlsaSequencer {
 public:
  struct Port {
    int client;
    int port;
    std::string name;
  };
  // Null when the sequencer cannot be opened (no sound support on the machine).
  static std::unique_ptr<AlsaSequencer> Open();
  ~AlsaSequencer();

  const std::vector<Port>& Outputs() const { return outputs_; }
  const std::vector<Port>& Inputs() const { return inputs_; }
  bool Connect(const Port& port, bool output);
  void Disconnect(const Port& port, bool output);
  bool Send(const Port& port, const uint8_t* bytes, int length);
  // Reads one pending input message; returns its length (0 when none), source in *from.
  int Read(uint8_t* buffer, int size, Port* from);

 private:
  AlsaSequencer() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<Port> outputs_;
  std::vector<Port> inputs_;
};

}  // namespace media
