// The MP3 module's two classes: the encoder over libmp3lame and the decoder over libmpg123,
// reading and writing WAVE files through libsndfile.
#pragma once

#include <atomic>
#include <vector>

#include "interfaces/Mp3Codec.h"
#include "platform/com/Module.h"

class CMp3Encoder : public zep::com::Object<IMp3Encoder> {
 public:
  // Progress runs from 0 to this over the source's frames.
  static constexpr DWORD kProgressRange = 1000;
  STDMETHODIMP GetFormats(DWORD inputRate, DWORD channels, DWORD quality, const Mp3Format** list, DWORD* count) override;
  STDMETHODIMP Encode(int format, LPCWSTR source, LPCWSTR target, const Id3TagInfo* tag) override;
  STDMETHODIMP GetProgressRange(DWORD* range) override;
  STDMETHODIMP GetProgress(DWORD* position) override;
  STDMETHODIMP Abort() override;

 private:
  std::vector<Mp3Format> m_formats;
  DWORD m_quality = 0;
  std::atomic<DWORD> m_progress{0};
  std::atomic<bool> m_abort{false};
};

class CMp3Decoder : public zep::com::Object<IMp3Decoder> {
 public:
  STDMETHODIMP Decode(LPCWSTR source, const Mp3DecodeRequest* request) override;
  STDMETHODIMP GetInfo(LPCWSTR path, Mp3WaveInfo* info) override;
};

// The ID3 version 1.1 trailer of a tag: "TAG", the texts, a zero and the track number.
void MakeId3v11(const Id3TagInfo& tag, unsigned char out[128]);
