// The vtable slot of a virtual method, for the interface layout checks.
#pragma once

#include <cstdint>
#include <cstring>

// Itanium ABI: a pointer to a virtual member holds its vtable offset + 1.
template <class M>
size_t Slot(M method) {
  uintptr_t raw;
  std::memcpy(&raw, &method, sizeof raw);
  return (raw - 1) / sizeof(void*);
}
