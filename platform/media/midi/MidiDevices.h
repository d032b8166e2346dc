// The machine's MIDI devices as numbered outputs and inputs: ALSA sequencer ports (hardware and
// software synthesizers), then the ports of a JACK server's other clients when one runs
// (midi/jack), then the in-process loopback devices, whose output k feeds input k. Sending is
// immediate; timing is the bridge's business (MidiBridge.h). JACK ports, which run on the
// server's cycle, write a message one period after its stamp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/rt/Clock.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_media)

namespace media {

inline constexpr int kLoopbackDevices = 2;
inline constexpr const char* kLoopbackName = "Loopback MIDI";  // followed by " 1", " 2"

// One MIDI message that arrived at an input, stamped with the monotonic time of arrival.
struct MidiInput {
  int device;
  const uint8_t* bytes;
  int length;
  int64_t timeNs;
};

// Receives input from every opened input device; may run on any thread.
using MidiInputSink = std::function<void(const MidiInput&)>;

class MidiDevices {
 public:
  // The process-wide device set; the ALSA sequencer is tried once on first use.
  static MidiDevices& Instance();

  virtual int OutputCount() = 0;
  virtual int InputCount() = 0;
  virtual bool OutputName(int device, std::string* name) = 0;
  virtual bool InputName(int device, std::string* name) = 0;
  // Lists the JACK server's ports of one direction again, so that a port made since is
  // offered; kept while a device of that direction is open, as open numbers never move.
  virtual void Refresh(bool output) = 0;
  // Whether the ALSA sequencer could be reached (false on machines without it).
  virtual bool SequencerAvailable() = 0;

  virtual bool OpenOutput(int device) = 0;
  virtual void CloseOutput(int device) = 0;
  virtual bool OpenInput(int device) = 0;
  virtual void CloseInput(int device) = 0;
  virtual void SetInputSink(MidiInputSink sink) = 0;

  // bytes holds one complete message (short, or system exclusive from 0xF0 on), stamped now.
  bool Send(int device, const uint8_t* bytes, int length) {
    return SendAt(device, bytes, length, zep::rt::MonotonicNs());
  }
  // The same with the monotonic time the message belongs to (at or before now).
  virtual bool SendAt(int device, const uint8_t* bytes, int length, int64_t stampNs) = 0;
  // After a refused send: true when the refusal was only for want of room in the device's
  // output queue, so that the same message is taken once the queue drains; false when it can
  // never be taken (device closed, message too long for it, server gone).
  virtual bool SendWaits(int device, int length) = 0;
  // Drains pending sequencer input into the sink (loopback input is delivered at once).
  virtual void PollInput() = 0;

  // Test and benchmark view of a loopback output: called on every message sent to it.
  virtual void SetLoopbackObserver(MidiInputSink observer) = 0;
  // Index of the first loopback device among the outputs and inputs.
  virtual int FirstLoopback() = 0;

 protected:
  virtual ~MidiDevices() = default;
};

}  // namespace media

ZEP_PUBLIC_END(zep_media)
