// CMediaBuffer: the program's own media buffer, holding either memory it allocated or memory
// lent by the caller.
#pragma once

#include <atomic>

#include "platform/dmo/MediaObject.h"

class CMediaBuffer : public IMediaBuffer {
 public:
  CMediaBuffer() = default;
  CMediaBuffer(const CMediaBuffer&) = delete;
  CMediaBuffer& operator=(const CMediaBuffer&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP SetLength(DWORD length) override;
  STDMETHODIMP GetMaxLength(DWORD* maxLength) override;
  STDMETHODIMP GetBufferAndLength(BYTE** buffer, DWORD* length) override;

  // Own memory of `size` bytes; length and maximum become the size.
  HRESULT Allocate(DWORD size, BYTE** data);
  // Lends the caller's memory (maximum = size, length = 0); Attach(nullptr, 0) detaches it.
  void Attach(BYTE* data, DWORD size);

 private:
  virtual ~CMediaBuffer();
  void FreeOwn();

  std::atomic<ULONG> m_refs{1};
  DWORD m_length = 0;
  DWORD m_maxLength = 0;
  BYTE* m_data = nullptr;
  bool m_owned = false;
};
