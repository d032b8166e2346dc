// CDmoEffect: one media-object audio effect run outside the audio engine, with one format for
// its input and output, processing blocks in the caller's buffer (in place when the effect
// can, through media buffers otherwise).
#pragma once

#include "platform/dmo/MediaObject.h"

class CMediaBuffer;

namespace zep::dmohost {
// A plain wave format: block alignment and byte rate follow from the other fields.
WAVEFORMATEX MakeWaveFormat(WORD formatTag, WORD channels, DWORD rate, WORD bits);
}  // namespace zep::dmohost

class CDmoEffect {
 public:
  CDmoEffect() = default;
  CDmoEffect(const CDmoEffect&) = delete;
  CDmoEffect& operator=(const CDmoEffect&) = delete;

  virtual HRESULT Create(REFCLSID clsid);
  virtual HRESULT QueryInterface(REFIID riid, void** ppv);
  virtual HRESULT SetFormat(const WAVEFORMATEX& format, DWORD* minimumSize);
  // 0 when the effect has nothing more to give, 1 when more follows (a tail), else a failure.
  virtual HRESULT Process(BYTE* buffer, DWORD length, DWORD* lengthOut);
  virtual HRESULT EndOfStream();
  virtual HRESULT Reset();
  // Declared after the operations so that they keep their slots at the start of the table.
  virtual ~CDmoEffect();

  BOOL IsInPlace() const { return m_inPlace != nullptr; }

 private:
  void ReleaseEffect();

  IMediaObject* m_object = nullptr;
  IMediaObjectInPlace* m_inPlace = nullptr;
  CMediaBuffer* m_output = nullptr;
  DWORD m_minimumSize = 0;
  BOOL m_formatSet = FALSE;
  BOOL m_tail = FALSE;
};
