// Creating the layer's COM objects (Implements counts from zero).
#pragma once

#include <utility>

#include "platform/com/Object.h"

namespace zep::storage {

// A new object holding one reference.
template <class T, class... Args>
T* New(Args&&... args) {
  T* t = new T(std::forward<Args>(args)...);
  t->AddRef();
  return t;
}

}  // namespace zep::storage
