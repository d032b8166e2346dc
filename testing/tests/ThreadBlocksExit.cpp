// Loads the library given, has 64 threads touch its thread-local block (keep or lose: see
// ThreadBlocks.cpp) and ends with exit() while they still run, so that a leak check at exit must
// suspend threads holding those blocks. Usage: zep_thread_blocks_exit LIBRARY keep|lose
#include <dlfcn.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LIBRARY keep|lose\n", argv[0]);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW);
  auto touch = library ? reinterpret_cast<void (*)(int)>(dlsym(library, "TouchThreadBlock")) : nullptr;
  if (!touch) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  const int keep = std::strcmp(argv[2], "keep") == 0;
  std::mutex lock;
  std::condition_variable changed;
  int touched = 0;
  constexpr int kThreads = 64;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&] {
      touch(keep);
      std::unique_lock<std::mutex> g(lock);
      ++touched;
      changed.notify_all();
      changed.wait(g, [] { return false; });  // parked until the process ends
    });
  {
    std::unique_lock<std::mutex> g(lock);
    changed.wait(g, [&] { return touched == kThreads; });
  }
  for (std::thread& t : threads) t.detach();
  std::exit(0);
}
