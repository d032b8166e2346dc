// A MIDI port backend the device set loads at run time (the JACK one lives in its own shared
// library, so nothing that does not use it needs the JACK client library). Ports are numbered
// from 0 within the backend; the device set places them between the ALSA ports and the
// loopback devices.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_media)

namespace media {

// Receives a backend's input: port, bytes of one message, monotonic time of arrival.
using MidiPortSink = std::function<void(int port, const uint8_t* bytes, int length, int64_t timeNs)>;

class MidiPortBackend {
 public:
  virtual ~MidiPortBackend() = default;

  virtual int OutputCount() const = 0;
  virtual int InputCount() const = 0;
  virtual std::string OutputName(int port) const = 0;
  virtual std::string InputName(int port) const = 0;

  virtual bool OpenOutput(int port) = 0;
  virtual void CloseOutput(int port) = 0;
  virtual bool OpenInput(int port) = 0;
  virtual void CloseInput(int port) = 0;

  // Queues one complete message stamped with a monotonic time; never blocks. False when the
  // port is not open, the queue is full or the backend has lost its server.
  virtual bool Send(int port, const uint8_t* bytes, int length, int64_t stampNs) = 0;
  // Whether a message of this length that Send refused was refused only for want of room in
  // the port's queue (the port open, the server alive, a length the port takes): the same
  // send succeeds once the server has drained the queue.
  virtual bool SendWaits(int /*port*/, int /*length*/) const { return false; }
  // The sink runs on a thread of the backend, never on a real-time thread.
  virtual void SetInputSink(MidiPortSink sink) = 0;
  // Lists the ports of one direction again (ports made since the last list are offered); only
  // while none of that direction is open, so that an open port's number never moves. False
  // when the list was kept.
  virtual bool Refresh(bool /*output*/) { return false; }
};

// The shared library that holds the JACK backend, found beside libzep_media.so, and its entry:
// a function without arguments returning a new backend, or null when no server answers.
inline constexpr const char* kJackMidiLibrary = "libzep_media_jackmidi.so";
inline constexpr const char* kJackMidiEntry = "zep_open_jack_midi";
using MidiBackendEntry = MidiPortBackend* (*)();

}  // namespace media

ZEP_PUBLIC_END(zep_media)
