// The fuzz input in memory, for readers of compound files and streams: a copy of the bytes in a
// moveable global block, as the lock bytes or the stream over it (they own the block).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/com/storage/Storage.h"

namespace zep::fuzz {

// Null when the block or the object cannot be made.
ILockBytes* InputLockBytes(const uint8_t* data, size_t size);
IStream* InputStream(const uint8_t* data, size_t size);

}  // namespace zep::fuzz
