// The operations every effect's signal processing offers the effect object. Results of the
// integer operations: 0 done, 1 (or -1 for a rate) refused, -1 no memory.
#pragma once

#include <cstdint>

namespace zep::fx {

class EffectDspBlock {
 public:
  virtual ~EffectDspBlock() = default;
  virtual int Reset() = 0;
  virtual int OnParam(int n) = 0;
  virtual int SetParam(int n, int value) = 0;
  virtual void ApplyAll() = 0;
  virtual int SetSampleRate(uint32_t rate) = 0;

  // Interleaved float frames of `channels` (1 or 2) in, interleaved stereo out. The caller
  // has set the processor's numeric mode (FpModeScope).
  virtual void Run(const float* in, float* out, int frames, int channels) = 0;
  // The value in force for parameter i (0..15) and the current type code.
  virtual int Param(int i) const = 0;
  virtual int TypeCode() const = 0;
  // Range of parameter i for the current type; false when the type has no such parameter.
  virtual bool ParamRange(int i, int* lo, int* hi) const = 0;
  // Output gate 2 (the full-load mute).
  virtual void MuteOutput(bool mute) = 0;
  // Whether a full parameter load selects the type first (parameter 255) between mutes.
  virtual bool TakesType() const { return true; }
  // Meter values of the last processed chunk, for blocks that keep them; returns the count.
  virtual int Meters(float* values, int max) const { return 0; }
  // Whether `rate` is one the block can run at (no state changes).
  static bool SupportedRate(uint32_t rate) {
    return rate == 11025 || rate == 22050 || rate == 44100 || rate == 48000 || rate == 96000;
  }
};

}  // namespace zep::fx
