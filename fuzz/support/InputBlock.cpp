/*
 * Block copies the input into global memory, and each public function hands that handle to a COM
 * object whose last Release frees it.
 */
#include "fuzz/support/InputBlock.h"

#include <cstring>

#include "platform/win32/Global.h"

namespace zep::fuzz {
namespace {
HGLOBAL Block(const uint8_t* data, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  // Size 0 skips the lock and the memcpy, whose pointers must be valid even for zero bytes.
  if (block && size > 0) {
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
  }
  return block;
}
}  // namespace

ILockBytes* InputLockBytes(const uint8_t* data, size_t size) {
  HGLOBAL block = Block(data, size);
  ILockBytes* bytes = nullptr;
  if (!block || FAILED(CreateILockBytesOnHGlobal(block, TRUE, &bytes))) return nullptr;
  return bytes;
}

IStream* InputStream(const uint8_t* data, size_t size) {
  HGLOBAL block = Block(data, size);
  IStream* stream = nullptr;
  if (!block || FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) return nullptr;
  return stream;
}

}  // namespace zep::fuzz
