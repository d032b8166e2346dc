// The media-object streaming interfaces: media types with WAVEFORMATEX, buffers, the object
// itself and its in-place form, with their result codes, flags and GUIDs.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dmo)

using REFERENCE_TIME = LONGLONG;  // 100-ns units

#pragma pack(push, 2)
// The members add up to 18 bytes. Without the 2-byte packing the DWORDs would raise the alignment
// to 4 and pad the structure to 20, which would break the size that format blocks rely on.
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  // Bytes in one frame, that is, one sample for every channel.
  WORD nBlockAlign;
  WORD wBitsPerSample;
  // Counts the format bytes that follow this structure, not the structure itself; zero for a plain
  // format.
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

// Shared with the other wave-format header, so that both may be included together.
#ifndef ZEP_WAVE_FORMAT_TAGS
#define ZEP_WAVE_FORMAT_TAGS
inline constexpr WORD WAVE_FORMAT_PCM = 1;
inline constexpr WORD WAVE_FORMAT_IEEE_FLOAT = 3;
#endif

// Holds owned pointers, so a plain assignment makes two types share one block and one reference.
// Use MoCopyMediaType for an independent copy.
struct DMO_MEDIA_TYPE {
  GUID majortype;
  GUID subtype;
  BOOL bFixedSizeSamples;
  BOOL bTemporalCompression;
  ULONG lSampleSize;
  // Says how to read pbFormat. Check for FORMAT_WaveFormatEx, and that cbFormat is at least 18,
  // before treating the block as a WAVEFORMATEX.
  GUID formattype;
  // A counted reference, or null; MoFreeMediaType releases it.
  IUnknown* pUnk;
  // Must agree with pbFormat: a nonzero size with a null pointer makes MoCopyMediaType fail with
  // E_POINTER.
  ULONG cbFormat;
  BYTE* pbFormat;
};

DEFINE_GUID(MEDIATYPE_Audio, 0x73647561, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);
// The first field of the two subtypes is the wave format tag: 1 as in WAVE_FORMAT_PCM here, 3 as
// in WAVE_FORMAT_IEEE_FLOAT below.
DEFINE_GUID(MEDIASUBTYPE_PCM, 0x00000001, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);
DEFINE_GUID(MEDIASUBTYPE_IEEE_FLOAT, 0x00000003, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);
DEFINE_GUID(FORMAT_WaveFormatEx, 0x05589F81, 0xC356, 0x11CE, 0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A);
DEFINE_GUID(FORMAT_None, 0x0F6417D6, 0xC318, 0x11D0, 0xA4, 0x3F, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);
DEFINE_GUID(DMOCATEGORY_AUDIO_EFFECT, 0xF3602B3F, 0x0592, 0x48DF, 0xA4, 0xCD, 0x67, 0x47, 0x21, 0xE7, 0xEB, 0xEB);

// These all have the top bit set, so FAILED is true even for DMO_E_NO_MORE_ITEMS, which merely
// ends a walk through the offered types.
inline constexpr HRESULT DMO_E_INVALIDSTREAMINDEX = ZEP_HR(0x80040201);
inline constexpr HRESULT DMO_E_INVALIDTYPE = ZEP_HR(0x80040202);
inline constexpr HRESULT DMO_E_TYPE_NOT_SET = ZEP_HR(0x80040203);
// Refuses input for now, not for good: output has to be drained before the same buffer is offered
// again.
inline constexpr HRESULT DMO_E_NOTACCEPTING = ZEP_HR(0x80040204);
inline constexpr HRESULT DMO_E_TYPE_NOT_ACCEPTED = ZEP_HR(0x80040205);
inline constexpr HRESULT DMO_E_NO_MORE_ITEMS = ZEP_HR(0x80040206);

inline constexpr DWORD DMO_INPUT_DATA_BUFFERF_SYNCPOINT = 0x1;
// The time arguments of ProcessInput carry meaning only when the matching flag is set; a time of
// zero is otherwise not a timestamp.
inline constexpr DWORD DMO_INPUT_DATA_BUFFERF_TIME = 0x2;
inline constexpr DWORD DMO_INPUT_DATA_BUFFERF_TIMELENGTH = 0x4;
inline constexpr DWORD DMO_OUTPUT_DATA_BUFFERF_SYNCPOINT = 0x1;
inline constexpr DWORD DMO_OUTPUT_DATA_BUFFERF_TIME = 0x2;
inline constexpr DWORD DMO_OUTPUT_DATA_BUFFERF_TIMELENGTH = 0x4;
// More output is waiting, so ProcessOutput should be called again before new input is supplied.
inline constexpr DWORD DMO_OUTPUT_DATA_BUFFERF_INCOMPLETE = 0x01000000;
inline constexpr DWORD DMO_INPUT_STATUSF_ACCEPT_DATA = 0x1;
// Asks whether a type would be accepted and leaves the current one in place.
inline constexpr DWORD DMO_SET_TYPEF_TEST_ONLY = 0x1;
inline constexpr DWORD DMO_SET_TYPEF_CLEAR = 0x2;
inline constexpr DWORD DMO_INPLACE_NORMAL = 0x0;
// Marks a call made after the input has ended, to draw out a remaining tail such as an echo.
inline constexpr DWORD DMO_INPLACE_ZERO = 0x1;

ZEP_IID(IMediaBuffer, 0x59EFF8B9, 0x938C, 0x4A26, 0x82, 0xF2, 0x95, 0xCB, 0x84, 0xCD, 0xC8, 0x37);
ZEP_IID(IMediaObject, 0xD8AD0F58, 0x5494, 0x4102, 0x97, 0xC5, 0xEC, 0x79, 0x8E, 0x59, 0xBC, 0xF4);
ZEP_IID(IMediaObjectInPlace, 0x651B9AD0, 0x0FC7, 0x4AA9, 0x95, 0x38, 0xD8, 0x99, 0x31, 0x01, 0x07, 0x41);

// Length is the number of valid bytes and is separate from the capacity. Whoever writes through
// the pointer sets the length afterwards.
struct IMediaBuffer : public IUnknown {
  STDMETHOD(SetLength)(DWORD length) = 0;
  STDMETHOD(GetMaxLength)(DWORD* maxLength) = 0;
  STDMETHOD(GetBufferAndLength)(BYTE** buffer, DWORD* length) = 0;
};

// The caller provides pBuffer; the object fills in the status and, where the status flags say so,
// the times.
struct DMO_OUTPUT_DATA_BUFFER {
  IMediaBuffer* pBuffer;
  DWORD dwStatus;
  REFERENCE_TIME rtTimestamp;
  REFERENCE_TIME rtTimelength;
};

// Callers reach COM methods by their position in the table, so the order and signatures here are
// part of the binary contract. Types are set on the streams before data flows; ProcessInput and
// ProcessOutput then alternate.
struct IMediaObject : public IUnknown {
  STDMETHOD(GetStreamCount)(DWORD* inputs, DWORD* outputs) = 0;
  STDMETHOD(GetInputStreamInfo)(DWORD stream, DWORD* flags) = 0;
  STDMETHOD(GetOutputStreamInfo)(DWORD stream, DWORD* flags) = 0;
  STDMETHOD(GetInputType)(DWORD stream, DWORD index, DMO_MEDIA_TYPE* type) = 0;
  STDMETHOD(GetOutputType)(DWORD stream, DWORD index, DMO_MEDIA_TYPE* type) = 0;
  STDMETHOD(SetInputType)(DWORD stream, const DMO_MEDIA_TYPE* type, DWORD flags) = 0;
  STDMETHOD(SetOutputType)(DWORD stream, const DMO_MEDIA_TYPE* type, DWORD flags) = 0;
  STDMETHOD(GetInputCurrentType)(DWORD stream, DMO_MEDIA_TYPE* type) = 0;
  STDMETHOD(GetOutputCurrentType)(DWORD stream, DMO_MEDIA_TYPE* type) = 0;
  STDMETHOD(GetInputSizeInfo)(DWORD stream, DWORD* size, DWORD* maxLookahead, DWORD* alignment) = 0;
  STDMETHOD(GetOutputSizeInfo)(DWORD stream, DWORD* size, DWORD* alignment) = 0;
  STDMETHOD(GetInputMaxLatency)(DWORD stream, REFERENCE_TIME* latency) = 0;
  STDMETHOD(SetInputMaxLatency)(DWORD stream, REFERENCE_TIME latency) = 0;
  STDMETHOD(Flush)() = 0;
  STDMETHOD(Discontinuity)(DWORD stream) = 0;
  STDMETHOD(AllocateStreamingResources)() = 0;
  STDMETHOD(FreeStreamingResources)() = 0;
  STDMETHOD(GetInputStatus)(DWORD stream, DWORD* flags) = 0;
  // The object may keep a reference to the buffer after returning, so the caller should not reuse
  // its memory until the object has let go of it.
  STDMETHOD(ProcessInput)(DWORD stream, IMediaBuffer* buffer, DWORD flags, REFERENCE_TIME time,
                          REFERENCE_TIME length) = 0;
  STDMETHOD(ProcessOutput)(DWORD flags, DWORD count, DMO_OUTPUT_DATA_BUFFER* buffers,
                           DWORD* status) = 0;
  // Nonzero takes the object's lock and zero gives it back, so calls must be paired.
  STDMETHOD(Lock)(LONG lock) = 0;
};

// Processes data where it lies, overwriting the input with the result, with no IMediaBuffer
// involved.
struct IMediaObjectInPlace : public IUnknown {
  STDMETHOD(Process)(ULONG size, BYTE* data, REFERENCE_TIME start, DWORD flags) = 0;
  STDMETHOD(Clone)(IMediaObjectInPlace** clone) = 0;
  STDMETHOD(GetLatency)(REFERENCE_TIME* latency) = 0;
};

// Media-type helpers: the format block is owned by the type and freed with it.
HRESULT MoInitMediaType(DMO_MEDIA_TYPE* type, DWORD formatBytes);
// Frees what the type owns but not the structure, which suits types on the stack or inside other
// objects.
HRESULT MoFreeMediaType(DMO_MEDIA_TYPE* type);
HRESULT MoCopyMediaType(DMO_MEDIA_TYPE* dest, const DMO_MEDIA_TYPE* src);
HRESULT MoCreateMediaType(DMO_MEDIA_TYPE** type, DWORD formatBytes);
// Also frees the structure, so it must have come from MoCreateMediaType or MoDuplicateMediaType.
HRESULT MoDeleteMediaType(DMO_MEDIA_TYPE* type);
HRESULT MoDuplicateMediaType(DMO_MEDIA_TYPE** dest, const DMO_MEDIA_TYPE* src);

namespace zep::dmo {
// A heap buffer answering IMediaBuffer, for hosts and tests; starts with one reference.
HRESULT CreateMediaBuffer(DWORD maxLength, IMediaBuffer** out);
// Fills an audio type with a WAVEFORMATEX described by the arguments.
HRESULT InitWaveType(DMO_MEDIA_TYPE* type, WORD formatTag, WORD channels, DWORD rate, WORD bits);
}  // namespace zep::dmo

ZEP_PUBLIC_END(zep_dmo)
