// A library with a thread-local block, loaded at run time, so that the C library allocates the
// block for each thread that first touches it (ThreadBlocksTest.cpp).
#include <cstdlib>

namespace {

struct Block {
  char bytes[40];
  void* owned;
};
thread_local Block block;

}  // namespace

// keep: the thread's block holds the only pointer to a new heap block; else the new block is lost.
extern "C" __attribute__((visibility("default"))) void TouchThreadBlock(int keep) {
  block.bytes[0] = 1;
  void* p = std::malloc(100);
  if (keep) {
    block.owned = p;
  } else {
    // Written through a volatile pointer, so the compiler keeps the lost allocation.
    void* volatile lost = p;
    (void)lost;
  }
}
