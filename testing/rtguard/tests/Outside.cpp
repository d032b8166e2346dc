// A library from outside the program's folder, as a plug-in is: it allocates when asked, in a
// frame of its own (the call is no jump out of it).
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void* ZepOutsideAllocate() {
  void* volatile block = std::malloc(48);
  return block;
}
