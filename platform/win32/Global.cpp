// Global and local memory. Every block starts with a size header; a moveable block also has a
// handle record that survives reallocation. Live blocks and records are kept in sets, so a
// stale or foreign handle is refused instead of being followed.
#include "platform/win32/Global.h"

#include "platform/win32/Error.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace {

struct Moveable {
  void* data;
  UINT flags;
  UINT locks;
};

struct alignas(16) Header {
  SIZE_T size;
};

std::mutex g_lock;
std::unordered_set<const void*> g_fixed;        // data addresses of fixed blocks
std::unordered_set<const void*> g_moveables;    // handle records of moveable blocks
std::unordered_map<const void*, Moveable*> g_moveableData;  // data address -> record

Header* headerOf(void* data) { return static_cast<Header*>(data) - 1; }

void* allocate(SIZE_T bytes, bool zero) {
  // A zero-byte block still gets an address, so its handle stays usable.
  void* raw = zero ? std::calloc(1, sizeof(Header) + bytes) : std::malloc(sizeof(Header) + bytes);
  if (!raw) return nullptr;
  auto* h = static_cast<Header*>(raw);
  h->size = bytes;
  return h + 1;
}

// Resolves a handle under g_lock: its data address, and its record when it is moveable.
void* resolve(HGLOBAL mem, Moveable** moveable) {
  *moveable = nullptr;
  if (!mem) return nullptr;
  if (g_moveables.count(mem)) {
    *moveable = static_cast<Moveable*>(mem);
    return (*moveable)->data;
  }
  if (g_fixed.count(mem)) return mem;
  return nullptr;
}

void* fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  void* data = allocate(bytes, (flags & GMEM_ZEROINIT) != 0);
  if (!data) return fail(ERROR_NOT_ENOUGH_MEMORY);
  std::lock_guard g(g_lock);
  if (!(flags & GMEM_MOVEABLE)) {
    g_fixed.insert(data);
    return data;
  }
  auto* m = new Moveable{data, flags, 0};
  g_moveables.insert(m);
  g_moveableData[data] = m;
  return m;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
  std::lock_guard g(g_lock);
  Moveable* m;
  void* data = resolve(mem, &m);
  if (!data) return fail(ERROR_INVALID_HANDLE);
  if (flags & GMEM_MODIFY) return mem;  // attribute changes only: nothing to do here
  if (!m && !(flags & GMEM_MOVEABLE) && bytes > headerOf(data)->size)
    return fail(ERROR_NOT_ENOUGH_MEMORY);  // a fixed block may not move unless allowed
  SIZE_T old = headerOf(data)->size;
  void* raw = std::realloc(headerOf(data), sizeof(Header) + bytes);
  if (!raw) return fail(ERROR_NOT_ENOUGH_MEMORY);
  auto* h = static_cast<Header*>(raw);
  h->size = bytes;
  void* moved = h + 1;
  if ((flags & GMEM_ZEROINIT) && bytes > old) std::memset(static_cast<char*>(moved) + old, 0, bytes - old);
  if (m) {
    g_moveableData.erase(data);
    g_moveableData[moved] = m;
    m->data = moved;
    return m;
  }
  g_fixed.erase(data);
  g_fixed.insert(moved);
  return moved;
}

LPVOID GlobalLock(HGLOBAL mem) {
  std::lock_guard g(g_lock);
  Moveable* m;
  void* data = resolve(mem, &m);
  if (!data) return fail(ERROR_INVALID_HANDLE);
  if (m && m->locks < GMEM_LOCKCOUNT) ++m->locks;
  return data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
  std::lock_guard g(g_lock);
  Moveable* m;
  void* data = resolve(mem, &m);
  if (!data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!m) return TRUE;  // a fixed block is never locked
  if (m->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--m->locks == 0) {
    SetLastError(NO_ERROR);
    return FALSE;
  }
  return TRUE;
}

SIZE_T GlobalSize(HGLOBAL mem) {
  std::lock_guard g(g_lock);
  Moveable* m;
  void* data = resolve(mem, &m);
  if (!data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return headerOf(data)->size;
}

UINT GlobalFlags(HGLOBAL mem) {
  std::lock_guard g(g_lock);
  Moveable* m;
  if (!resolve(mem, &m)) return GMEM_INVALID_HANDLE;
  return m ? (m->locks & GMEM_LOCKCOUNT) : 0;
}

HGLOBAL GlobalHandle(LPCVOID address) {
  std::lock_guard g(g_lock);
  if (!address) return fail(ERROR_INVALID_HANDLE);
  if (g_fixed.count(address)) return const_cast<void*>(address);
  auto it = g_moveableData.find(address);
  if (it != g_moveableData.end()) return it->second;
  return fail(ERROR_INVALID_HANDLE);
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  std::lock_guard g(g_lock);
  Moveable* m;
  void* data = resolve(mem, &m);
  if (!data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return mem;
  }
  if (m) {
    g_moveables.erase(m);
    g_moveableData.erase(data);
    delete m;
  } else {
    g_fixed.erase(data);
  }
  std::free(headerOf(data));
  return nullptr;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
HLOCAL LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags) { return GlobalReAlloc(mem, bytes, flags); }
LPVOID LocalLock(HLOCAL mem) { return GlobalLock(mem); }
BOOL LocalUnlock(HLOCAL mem) { return GlobalUnlock(mem); }
SIZE_T LocalSize(HLOCAL mem) { return GlobalSize(mem); }
HLOCAL LocalFree(HLOCAL mem) { return GlobalFree(mem); }
