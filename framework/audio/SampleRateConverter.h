// Block-wise sample-rate conversion of 32-bit float or integer audio, linear or four-point
// (third-order Lagrange), planar mono/stereo or interleaved stereo. The read position advances in
// 1/1024 source frames; the remainder of the rate ratio is spread so that exactly source-rate
// frames are consumed per target-rate output frames. Keeps history between calls, allocates
// nothing, takes no lock: one thread per converter.
#pragma once

#include "platform/win32/Types.h"

class SampleRateConverter {
 public:
  enum Mode : UINT { LinearFloat = 0, FourPointFloat = 1, LinearInt = 2, FourPointInt = 3 };

  SampleRateConverter();

  HRESULT Init(UINT channels, BOOL interleaved, UINT sourceRate, UINT targetRate, UINT mode);
  // Resets the stream: the next Process starts with a fresh history.
  void SelectKernel();
  // Source frames that Process needs to produce `outputFrames` (exact while the carry is 0).
  HRESULT GetInputCount(UINT outputFrames, UINT* inputFrames);
  // An estimate of the frames `inputFrames` source frames produce; Process may stop short.
  HRESULT GetOutputCount(UINT inputFrames, UINT* outputFrames);
  // One pointer per buffer (1 when interleaved, else one per channel); samples are float in the
  // float modes and int32_t in the integer modes.
  HRESULT Process(UINT inputFrames, const void* const* source, UINT* produced, void* const* target);

  UINT GetBufferCount() const { return m_bufferCount; }
  UINT GetMode() const { return m_mode; }
  UINT GetStep() const { return m_step; }
  UINT GetRemainder() const { return m_remainder; }

  // Interpolation rows, indexed by the fraction 0..1023 (each integer row sums to 1024).
  static const float* LinearTable();
  static const int32_t* FourPointIntRow(UINT fraction);  // 4 coefficients in 1/1024
  static const float* FourPointFloatRow(UINT fraction);

 private:
  struct State {
    UINT step, fraction, prefill, carry, counter;
  };
  using Kernel = HRESULT (*)(SampleRateConverter&, UINT, const void* const*, UINT*, void* const*);
  template <class T, bool FourPoint, int Width>
  static HRESULT Run(SampleRateConverter& c, UINT n, const void* const* src, UINT* produced,
                     void* const* dst);
  template <class T, bool FourPoint, int Width>
  UINT RunBuffer(State& s, UINT n, const T* src, T* dst, uint32_t* history);

  UINT m_channels;
  BOOL m_interleaved;
  UINT m_sourceRate;
  UINT m_targetRate;
  UINT m_mode;
  UINT m_bufferCount;
  UINT m_outputCount;
  UINT m_inputCount;
  UINT m_step;
  UINT m_fraction;
  UINT m_prefill;
  UINT m_carry;
  UINT m_counter;
  UINT m_remainder;
  uint32_t m_history[2][8];  // raw bits: float or int32_t by mode
  Kernel m_kernel;
};
