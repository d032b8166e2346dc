// What the compound-file streams and the memory streams do alike: their interfaces, seeking
// within a size and copying to another stream through the stream's own Read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/com/Object.h"
#include "platform/com/StorageInterfaces.h"

namespace zep::storage {

// The base of both streams: IStream, answered for ISequentialStream too.
class StreamObject : public zep::com::Implements<IStream> {
 protected:
  void* FindInterface(REFIID riid) override {
    if (riid == IID_ISequentialStream) return static_cast<ISequentialStream*>(this);
    return Implements::FindInterface(riid);
  }
};

// Moves `pos` by `move` from `origin` (the end is `size`); a negative result is refused.
inline HRESULT SeekStream(uint64_t& pos, LARGE_INTEGER move, DWORD origin, uint64_t size,
                          ULARGE_INTEGER* newPos) {
  int64_t base;
  switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = int64_t(pos); break;
    case STREAM_SEEK_END: base = int64_t(size); break;
    default: return STG_E_INVALIDFUNCTION;
  }
  const int64_t to = base + move.QuadPart;
  if (to < 0) return STG_E_INVALIDFUNCTION;
  pos = uint64_t(to);
  if (newPos) newPos->QuadPart = pos;
  return S_OK;
}

// IStream::CopyTo of `from`: up to `cb` bytes read from its position and written to `dest`.
inline HRESULT CopyStreamTo(IStream* from, IStream* dest, ULARGE_INTEGER cb,
                            ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) {
  if (pcbRead) pcbRead->QuadPart = 0;
  if (pcbWritten) pcbWritten->QuadPart = 0;
  if (!dest) return STG_E_INVALIDPOINTER;
  std::vector<uint8_t> buf(65536);
  uint64_t left = cb.QuadPart, read = 0, written = 0;
  HRESULT hr = S_OK;
  while (left > 0) {
    ULONG got = 0, put = 0;
    hr = from->Read(buf.data(), ULONG(std::min<uint64_t>(left, buf.size())), &got);
    if (FAILED(hr) || got == 0) break;
    read += got;
    left -= got;
    hr = dest->Write(buf.data(), got, &put);
    written += put;
    if (FAILED(hr)) break;
  }
  if (pcbRead) pcbRead->QuadPart = read;
  if (pcbWritten) pcbWritten->QuadPart = written;
  return FAILED(hr) ? hr : S_OK;
}

}  // namespace zep::storage
