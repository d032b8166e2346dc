// Sample conversion between the host's float channel buffers (±1.0 full scale) and the devices'
// native formats: interleaved integer PCM of the wave devices and the little-endian driver sample types.
#pragma once

#include <cstdint>

namespace engine {

// Driver sample types (little-endian ones have a converter; big-endian ones pass untouched).
enum AsioSampleType : int32_t {
  kAsioInt16LSB = 16,
  kAsioInt24LSB = 17,
  kAsioInt32LSB = 18,
  kAsioFloat32LSB = 19,
  kAsioFloat64LSB = 20,
  kAsioInt32LSB16 = 24,
  kAsioInt32LSB18 = 25,
  kAsioInt32LSB20 = 26,
  kAsioInt32LSB24 = 27,
};

// Processor facts found once at module start-up; the vector paths consult them.
struct CpuFeatures {
  bool sse = false;
  bool sse2 = false;
  uint32_t andMask = 0xFFFFFFFFu;  // control register: cleared bits
  uint32_t orMask = 0;             // control register: set bits
};
const CpuFeatures& Cpu();
// Selects the detected vector paths (true) or the scalar paths (false); both give equal results.
void SetVectorPaths(bool enabled);

void MonoPcm16ToFloat(const int16_t* src, float* dst, int frames);
void StereoPcm16ToFloat(const int16_t* src, float* const* dst, int frames);
void AsioInt16ToFloat(const void* src, float* dst, int frames);
void AsioInt24ToFloat(const void* src, float* dst, int frames);
void AsioInt32ToFloat(const void* src, float* dst, int frames);
void AsioFloat32ToFloat(const void* src, float* dst, int frames);
void AsioFloat64ToFloat(const void* src, float* dst, int frames);
void AsioInt32ContainerToFloat(const void* src, float* dst, int frames, int bits);

void FloatToStereoPcm16(const float* const* src, int16_t* dst, int frames);
void FloatToAsioInt16(const float* src, void* dst, int frames);
void FloatToAsioInt24(const float* src, void* dst, int frames);
void FloatToAsioInt32(const float* src, void* dst, int frames);
void FloatToAsioFloat32(const float* src, void* dst, int frames);
void FloatToAsioFloat64(const float* src, void* dst, int frames);
void FloatToAsioInt32Container(const float* src, void* dst, int frames, int bits);

// Interleaved PCM of the wave and kernel-streaming devices by sample width in bytes: 1 unsigned
// 8-bit (silence 0x80), 2 16-bit, 3 packed 24-bit, 4 32-bit little-endian integers. Input
// fills `channels` float buffers (1 or 2); output takes two float channels. The rules are the
// integer rules above (scale, clamp, truncate); 8-bit scales by 2^7.
void PcmToFloat(int bytes, const void* src, float* const* dst, int channels, int frames);
void FloatToPcm(int bytes, const float* const* src, void* dst, int frames);
uint8_t PcmSilence(int bytes);

// Dispatch by driver sample type; false (buffer untouched) for types without a converter.
bool DriverToFloat(int32_t type, const void* src, float* dst, int frames);
bool FloatToDriver(int32_t type, const float* src, void* dst, int frames);
// Bytes per sample of a driver type, 0 when unknown.
int DriverSampleBytes(int32_t type);

}  // namespace engine
