// MIDI over a JACK server: the MIDI input ports of the server's other clients are our outputs
// and their MIDI output ports our inputs, each named by its full port name. Opening a device
// registers a port of our client and connects it to the other client's port; the client joins
// the server's cycle only when the first device opens, so a program that lists the devices
// costs the server nothing. The lists are read when the backend opens and again on Refresh
// (only while no port of that direction is open).
//
// Timing: a message sent with a monotonic stamp t is written at the frame of t + one period,
// so every message keeps its distance to the others (the latency is one period, constant). The
// sender hands the message to the process callback through a lock-free ring per port. Input is
// stamped the same way (the frame's capture time) and delivered by a thread of ours, off the
// real-time thread. No server: the backend does not open. A server that goes away makes every
// send fail; nothing waits for it.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/midi/MidiPortBackend.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_media_jackmidi)

namespace media {

class JackMidiPorts final : public MidiPortBackend {
 public:
  // Null when no server answers (a server is never started for us).
  static std::unique_ptr<JackMidiPorts> Open(const char* clientName = "Zep");
  ~JackMidiPorts() override;

  int OutputCount() const override;
  int InputCount() const override;
  std::string OutputName(int port) const override;
  std::string InputName(int port) const override;
  bool OpenOutput(int port) override;
  void CloseOutput(int port) override;
  bool OpenInput(int port) override;
  void CloseInput(int port) override;
  bool Send(int port, const uint8_t* bytes, int length, int64_t stampNs) override;
  bool SendWaits(int port, int length) const override;
  void SetInputSink(MidiPortSink sink) override;
  bool Refresh(bool output) override;

  // Whether the server is still there.
  bool Alive() const;
  // The client's name on the server (the server may have made it unique) and the thread that
  // runs its process callback, for tests.
  std::string ClientName() const;
  pthread_t ProcessThread() const;

  struct Impl;

 private:
  explicit JackMidiPorts(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace media

extern "C" media::MidiPortBackend* zep_open_jack_midi();

ZEP_PUBLIC_END(zep_media_jackmidi)
