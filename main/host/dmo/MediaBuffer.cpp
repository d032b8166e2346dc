/*
 * Implements a reference-counted IMediaBuffer over one block of bytes that is either allocated
 * here or borrowed from the caller. Allocate and Attach both drop the previous block through
 * FreeOwn, where m_owned decides whether dropping it means delete[].
 */
#include "main/host/dmo/MediaBuffer.h"

#include <new>

CMediaBuffer::~CMediaBuffer() { FreeOwn(); }

void CMediaBuffer::FreeOwn() {
  if (m_owned) delete[] m_data;
  m_data = nullptr;
  m_owned = false;
}

STDMETHODIMP CMediaBuffer::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IMediaBuffer) {
    *ppv = static_cast<IMediaBuffer*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CMediaBuffer::AddRef() { return ++m_refs; }

STDMETHODIMP_(ULONG) CMediaBuffer::Release() {
  // The count is kept in a local because m_refs may no longer exist once the object has deleted
  // itself.
  const ULONG n = --m_refs;
  if (n == 0) delete this;
  return n;
}

STDMETHODIMP CMediaBuffer::SetLength(DWORD length) {
  if (length > m_maxLength) return E_INVALIDARG;
  m_length = length;
  return S_OK;
}

STDMETHODIMP CMediaBuffer::GetMaxLength(DWORD* maxLength) {
  if (!maxLength) return E_POINTER;
  *maxLength = m_maxLength;
  return S_OK;
}

STDMETHODIMP CMediaBuffer::GetBufferAndLength(BYTE** buffer, DWORD* length) {
  if (!buffer && !length) return E_POINTER;
  if (buffer) *buffer = m_data;
  if (length) *length = m_length;
  return S_OK;
}

HRESULT CMediaBuffer::Allocate(DWORD size, BYTE** data) {
  // Allocated before FreeOwn runs, so a failure leaves the old block and its lengths in place.
  // Size 0 still gets one byte, while both lengths become 0.
  BYTE* memory = new (std::nothrow) BYTE[size ? size : 1];
  if (!memory) return E_OUTOFMEMORY;
  FreeOwn();
  m_data = memory;
  m_owned = true;
  m_length = m_maxLength = size;
  if (data) *data = memory;
  return S_OK;
}

void CMediaBuffer::Attach(BYTE* data, DWORD size) {
  FreeOwn();
  m_data = data;
  m_maxLength = data ? size : 0;
  m_length = 0;
}
