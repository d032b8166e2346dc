// The MP3 encoder and decoder the program finds in the registry: the first subkey name under
// HKEY_LOCAL_MACHINE kMp3EncoderKey / kMp3DecoderKey is the CLSID of the class to create in
// process. Paths are wide strings; the records keep the field order of the 32-bit protocol.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/win32/Types.h"

inline constexpr const char* kMp3EncoderKey = "Software\\Veltra\\MP3Encode";
inline constexpr const char* kMp3DecoderKey = "Software\\Veltra\\MP3Decode";

ZEP_IID(IMp3Encoder, 0xDC4632C6, 0xB784, 0x48EC, 0x9A, 0x1B, 0x6D, 0x64, 0x38, 0x16, 0xCD, 0xB1);
ZEP_IID(IMp3Decoder, 0x90AC81B2, 0xB91C, 0x456F, 0x9A, 0x21, 0xFF, 0x7D, 0xC7, 0xAA, 0xB3, 0xA9);
// The classes of our MP3 module (platform/mp3), entered under the two keys.
DEFINE_GUID(CLSID_Mp3Encoder, 0x98DA9CFC, 0xFEC3, 0x4C65, 0xBB, 0xCF, 0xC1, 0x94, 0xBF, 0x98, 0xC8, 0x17);
DEFINE_GUID(CLSID_Mp3Decoder, 0xF5D0F33A, 0x879A, 0x483C, 0x9E, 0x7C, 0x2A, 0x98, 0xCB, 0xE5, 0xA9, 0x7E);

// One output format the encoder offers.
struct Mp3Format {
  DWORD sampleRate;
  DWORD channels;
  DWORD bitRate;  // bit/s
};

// The ID3 version 1.1 tag: text fields zero-padded, no terminating zero when full.
#pragma pack(push, 1)
struct Id3TagInfo {
  char title[30];
  char artist[30];
  char album[30];
  char year[4];
  char comment[28];
  BYTE track;  // track number minus one
  BYTE genre;
};
#pragma pack(pop)
static_assert(sizeof(Id3TagInfo) == 124);

struct IMp3Encoder : public IUnknown {
  // The formats for a source of `inputRate` Hz, at most `channels`, for a quality code (0 fast,
  // 1 medium, 2 slow); the list stays the encoder's until the next call.
  STDMETHOD(GetFormats)(DWORD inputRate, DWORD channels, DWORD quality, const Mp3Format** list, DWORD* count) = 0;
  // Encodes a whole WAVE file into an MP3 file in format `format` of the last list; the tag
  // may be null. Runs on a worker: GetProgress and Abort may be called meanwhile.
  STDMETHOD(Encode)(int format, LPCWSTR source, LPCWSTR target, const Id3TagInfo* tag) = 0;
  STDMETHOD(GetProgressRange)(DWORD* range) = 0;
  STDMETHOD(GetProgress)(DWORD* position) = 0;
  STDMETHOD(Abort)() = 0;
};

// A decoding request: mode 0 writes the file to import, 5 a file to audition.
struct Mp3DecodeRequest {
  DWORD reserved[3];
  DWORD mode;
  LPCWSTR target;
};

// The wave format GetInfo fills: channels at byte 2, rate at byte 4, bytes per second at byte 8.
#pragma pack(push, 1)
struct Mp3WaveInfo {
  WORD formatTag;
  WORD channels;
  DWORD sampleRate;
  DWORD bytesPerSecond;
  WORD blockAlign;
  WORD bitsPerSample;
  WORD extra;
};
#pragma pack(pop)

struct IMp3Decoder : public IUnknown {
  // Writes the MP3 file `source` as a 16-bit WAVE file at request->target.
  STDMETHOD(Decode)(LPCWSTR source, const Mp3DecodeRequest* request) = 0;
  STDMETHOD(GetInfo)(LPCWSTR path, Mp3WaveInfo* info) = 0;
};
