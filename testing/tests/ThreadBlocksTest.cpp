// A program whose threads hold thread-local blocks of a library it loaded, ending while they
// run: under the sanitizer tree's options (scripts/sanitize.sh) the leak check at exit suspends
// them and scans their blocks. It must neither fail itself nor report what only a block points
// to, and must still report what is lost.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakCheck = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakCheck = true;
#else
constexpr bool kLeakCheck = false;
#endif
#else
constexpr bool kLeakCheck = false;
#endif

struct Ended {
  int code = -1;
  std::string output;
};

Ended EndWithThreads(const std::string& mode) {
  const char* bin = std::getenv("ZEP_BIN_DIR");
  const std::string dir = bin ? bin : ".";
  const std::string command = "'" + dir + "/zep_thread_blocks_exit' '" + dir + "/zep_thread_blocks.so' " + mode + " 2>&1";
  Ended e;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return e;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) e.output.append(buffer.data(), n);
  const int status = pclose(p);
  e.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return e;
}

TEST(LeakCheckAtExit, ThreadsHoldingALoadedLibrarysBlocksAreSuspendedAndScanned) {
  const struct {
    const char* mode;
    bool leaks;  // what the check must report
  } cases[] = {
      {"keep", false},  // the blocks hold the only pointers: nothing is lost
      {"lose", true},   // each thread loses a block
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const Ended e = EndWithThreads(c.mode);
    EXPECT_EQ(e.output.find("LeakSanitizer has encountered a fatal error"), std::string::npos) << e.output;
    EXPECT_EQ(e.output.find("Tracer caught"), std::string::npos) << e.output;
    const bool reported = e.output.find("Direct leak of") != std::string::npos;
    EXPECT_EQ(reported, c.leaks && kLeakCheck) << e.output;
    EXPECT_EQ(e.code == 0, !(c.leaks && kLeakCheck)) << e.output;
  }
}

}  // namespace
