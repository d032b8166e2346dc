/*
 * Checks the debug trace from opening to closing by comparing the whole file with the expected
 * text, so an extra line fails just as a missing one does.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "kadel/shell/KadelDebugMgr.h"

namespace {

TEST(DebugTrace, LinesTotalsAndWrapping) {
  const auto path = std::filesystem::temp_directory_path() / ("kadel_trace_" + std::to_string(::getpid()) + ".txt");
  ASSERT_NE(CKadelDebugMgr::Open(path.c_str()), 0);
  EXPECT_EQ(CKadelDebugMgr::Open(path.c_str()), 0);  // already open
  CKadelDebugMgr::SetTime(1000);
  // With one time given, the span starts at the SetTime mark: 3500 - 1000 = 2500 ms, written as
  // 2.500.
  CKadelDebugMgr::TraceTime("read", 3500);
  // 0x100 - 0xFFFFFF00 is 0x200 in 32 bits, which is 512 ms.
  CKadelDebugMgr::TraceTime("wrap", 0xFFFFFF00u, 0x100u);  // unsigned difference across zero
  CKadelDebugMgr::AddTotalTime(3, 0xFFFFFFFFu);
  CKadelDebugMgr::AddTotalTime(3, 2);  // wraps at 32 bits
  CKadelDebugMgr::TraceTotalTime("total", 3);
  // Neither index 10 nor the null text below may leave a line; the comparison at the end shows it.
  CKadelDebugMgr::TraceTotalTime("none", 10);
  CKadelDebugMgr::TraceTime(nullptr, 1);
  EXPECT_EQ(CKadelDebugMgr::GetTotalTime(10), 0u);
  EXPECT_EQ(CKadelDebugMgr::Close(), 1);
  EXPECT_EQ(CKadelDebugMgr::Close(), 0);
  EXPECT_EQ(CKadelDebugMgr::WriteString("x"), 0);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "read : 2.500 seconds\nwrap : 0.512 seconds\ntotal : 0.001 seconds\n");
  // Opening again empties the file and the totals.
  ASSERT_NE(CKadelDebugMgr::Open(path.c_str()), 0);
  EXPECT_EQ(CKadelDebugMgr::GetTotalTime(3), 0u);
  CKadelDebugMgr::Close();
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  std::filesystem::remove(path);
}

}  // namespace
