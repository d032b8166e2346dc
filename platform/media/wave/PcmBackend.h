// What a wave or kernel-streaming device needs of a PCM backend: open one direction in
// interleaved PCM, then move whole periods, blocking until the device takes or gives them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_media)

namespace media {

class PcmStream {
 public:
  virtual ~PcmStream() = default;
  // Writes (output) or reads (input) frames; false when the device failed.
  virtual bool Transfer(void* data, int frames) = 0;
  // Drops what is queued in the device; the next transfer starts afresh.
  virtual void Drop() = 0;
  // Sets the device running now rather than at its first full buffer: an output is first
  // filled with silence up to one period short of its buffer. False when the device refuses.
  virtual bool Start() { return true; }
  // Waits up to `ms` milliseconds until the device can take (output) or give (input) `frames`
  // frames; false only when the time ran out (a failed device answers at once: its transfer
  // reports the failure).
  virtual bool Wait(int /*frames*/, int /*ms*/) { return true; }
  // The device's preferred period in frames, 0 when it has none.
  virtual int PeriodFrames() const { return 0; }
  // Times the device ran dry (output) or over (input) and was restarted.
  virtual int Xruns() const { return 0; }
};

struct PcmDevice {
  std::string name;   // shown to the user
  std::string alsa;   // ALSA PCM name; empty for our null device
};

// Devices in list order for one direction: ALSA cards (through the plug layer when `plug`,
// else the hardware devices themselves), then ALSA's "null" and our null device when wanted.
std::vector<PcmDevice> ListPcmDevices(bool output, bool plug, bool withNull);
// Devices plugged in beside the machine's cards, listed before them, each streaming through its
// ALSA name, or as our null device when it has none: what a test plugs and pulls to see the
// program follow a device change or a failing card. Devices without a name are skipped; the list
// replaces the earlier one for that direction.
void SetPluggedPcmDevices(bool output, std::vector<PcmDevice> devices);
// Opens a stream; null when the device refuses the format. Sample widths in bytes: 1 unsigned
// 8-bit, 2 16-bit, 3 packed 24-bit, 4 32-bit signed little-endian integers. With periodFrames
// non-zero the device holds `periods` periods: a write returns once it has room for the next.
std::unique_ptr<PcmStream> OpenPcm(const PcmDevice& device, bool output, int rate, int channels,
                                   int periodFrames, int bytesPerSample = 2, int periods = 2);

}  // namespace media

ZEP_PUBLIC_END(zep_media)
