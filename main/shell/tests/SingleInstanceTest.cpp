// The hand-over between two copies: activation, the command line through the mapping, its bound.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "main/shell/SingleInstance.h"

namespace {
using namespace zep::shell;

// Plays both copies of the program in one process: a CInstanceListener stands for the running
// copy, while ActivateRunningInstance and HandOverCommandLine are called as the second copy would
// call them. ActivateRunningInstance returns true when no copy answered. The names both sides meet
// under depend on XDG_RUNTIME_DIR, so the fixture points it at a folder of this process before
// each test and puts it back afterwards.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() / ("zep_instance_" + std::to_string(getpid()));
    std::filesystem::create_directories(m_dir);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    m_old = old ? old : "";
    setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
  }
  void TearDown() override {
    // An unset variable was kept as an empty string, and is unset again here instead of being set
    // to nothing.
    if (m_old.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
    std::filesystem::remove_all(m_dir);
  }
  std::filesystem::path m_dir;
  std::string m_old;
};

TEST_F(SingleInstanceTest, WithoutARunningCopyNothingAnswers) {
  EXPECT_TRUE(ActivateRunningInstance());
  HandOverCommandLine("song.mid");  // finds no copy: nothing happens
  EXPECT_EQ(ReadHandOverText(), "");
}

TEST_F(SingleInstanceTest, TheRunningCopyIsActivatedAndReadsTheCommandLine) {
  std::atomic<int> activated{0};
  std::string received;
  CInstanceListener listener;
  ASSERT_TRUE(listener.Start([&] { ++activated; }, [&] { received = ReadHandOverText(); }));
  EXPECT_FALSE(ActivateRunningInstance());
  EXPECT_EQ(activated, 1);
  EXPECT_TRUE(received.empty());
  HandOverCommandLine("/songs/with space/song one.mid");
  // The hand-over activates as well, taking the count from 1 to 2; both callbacks have finished
  // when the call returns, as nothing here waits for them.
  EXPECT_EQ(activated, 2);
  EXPECT_EQ(received, "/songs/with space/song one.mid");
  HandOverCommandLine("");  // an empty command line only activates (above), no mapping
  EXPECT_EQ(activated, 2);
}

TEST_F(SingleInstanceTest, ALongCommandLineIsCutToTheMapping) {
  std::string received;
  CInstanceListener listener;
  ASSERT_TRUE(listener.Start([] {}, [&] { received = ReadHandOverText(); }));
  // A line shorter than kHandOverBytes arrives whole and a longer one loses its tail, keeping
  // kHandOverBytes - 1 characters.
  for (size_t length : {1022u, 1023u, 1024u, 5000u}) {
    const std::string line(length, 'x');
    HandOverCommandLine(line);
    EXPECT_EQ(received.size(), std::min<size_t>(length, kHandOverBytes - 1)) << length;
  }
}

TEST_F(SingleInstanceTest, NamesFollowTheSession) {
  const std::string a = InstanceMutexName(), mapA = HandOverMappingName();
  // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the name free.
  EXPECT_EQ(a.rfind("VELTRA-BrevanoInstance", 0), 0u);
  EXPECT_EQ(mapA.rfind("BrevanoMapping", 0), 0u);
  // Changed in the middle of the test to show that the names are worked out at each call; TearDown
  // restores the variable.
  setenv("XDG_RUNTIME_DIR", "/tmp", 1);
  EXPECT_NE(InstanceMutexName(), a);
  EXPECT_EQ(HandOverSocketPath(), "/tmp/zep-instance.sock");
}

}  // namespace
