/*
 * Checks named mutexes and file mappings, partly against a helper process started through
 * zep::test::Child and partly between threads or handles of this process. The test and the helper
 * keep in step by exchanging lines: the test reads a word saying that the helper has reached a
 * certain state, checks the shared object, then writes a line to let it go on or kills it. Names
 * must be free again once their last handle is closed, and several tests end by checking that.
 */
#include "platform/win32/Ipc.h"

#include "platform/win32/tests/Spawn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The process id keeps two test runs on one machine from meeting in the same named objects. In
// process 4321 the base "ZepTest-Map" gives "ZepTest-Map-4321", and the same base gives the same
// name again within one run.
std::string unique(const char* base) { return std::string(base) + "-" + std::to_string(getpid()); }

// ---- single instance ----

TEST(SingleInstance, SecondCopyHandsOverItsCommandLine) {
  std::string mutexName = unique("ZepTest-Instance"), mappingName = unique("ZepTestMapping");
  // Nobody needs to own this mutex. Its existence alone tells the second copy that a first one is
  // running.
  HANDLE instance = CreateMutexA(nullptr, FALSE, mutexName.c_str());
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  // The quotes and spaces show that the text passes through the helper's argument list and the
  // mapping unchanged.
  const std::string commandLine = "\"/songs/My Song.zep\" /play";
  zep::test::Child second({"handover", mutexName, mappingName, commandLine});
  ASSERT_TRUE(second.started());
  // The helper prints "ready" after it has written the text and ended it with a zero, so the
  // mapping is complete from here on.
  ASSERT_EQ(second.readLine(), "ready");
  // The second copy holds the mapping while the first reads it.
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, mappingName.c_str());
  ASSERT_NE(mapping, nullptr);
  auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string(view), commandLine);
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(mapping));
  // The line ends the helper's blocking read, after which it closes its mapping handle and exits.
  // Waiting for that exit must come before checking that the name is gone.
  second.writeLine("done");
  EXPECT_EQ(second.wait(), 0);
  // With every handle closed the mapping is gone.
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, mappingName.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  CloseHandle(instance);
  // Without a first copy the second one finds no mutex.
  zep::test::Child alone({"handover", mutexName, mappingName, commandLine});
  // Exit code 2 is the helper's answer when OpenMutexA fails, which happens before it creates a
  // mapping.
  EXPECT_EQ(alone.wait(), 2);
}

TEST(SingleInstance, NameIsFreedByACrashedHolder) {
  std::string name = unique("ZepTest-Crash");
  {
    zep::test::Child holder({"holdmutex", name});
    ASSERT_EQ(holder.readLine(), "created");
    HANDLE m = CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Closed before the kill so that the helper has the only handle left, and its death alone has
    // to free the name.
    CloseHandle(m);
    holder.killHard();
  }
  HANDLE m = CreateMutexA(nullptr, FALSE, name.c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(m);
  EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// ---- mutexes across processes ----

TEST(NamedMutex, OwnershipPassesBetweenProcesses) {
  struct Case {
    const char* name;
    bool crash;
    DWORD expected;
  };
  const Case cases[] = {{"released", false, WAIT_OBJECT_0}, {"owner crashed", true, WAIT_ABANDONED_0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = unique("ZepTest-Owner");
    zep::test::Child holder({"holdmutex", name});
    // Both cases use the same name, so "created" also shows that nothing is left over from the
    // case before.
    ASSERT_EQ(holder.readLine(), "created");
    HANDLE m = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, 30), WAIT_TIMEOUT);
    if (c.crash) {
      holder.killHard();
    } else {
      holder.writeLine("release");
      // The helper prints "done" after releasing and then blocks on another read. It is still
      // alive at the wait below, so the mutex changes hands by the release and not by a process
      // exit.
      EXPECT_EQ(holder.readLine(), "done");
    }
    // WAIT_ABANDONED_0 also grants ownership, which is why ReleaseMutex must succeed in both
    // cases.
    EXPECT_EQ(WaitForSingleObject(m, 5000), c.expected);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
  }
}

TEST(Mutex, RecursiveOwnershipWithinTheProcess) {
  HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // the owner enters again
  std::atomic<DWORD> other{0};
  std::thread t([&] {
    other = WaitForSingleObject(m, 20);
    SetLastError(0);
    // Packs both outcomes into one number: the wait result times ten, plus 1 if the release
    // succeeded. A timeout (258) with a refused release gives 2580; a release by this non-owner
    // would give 2581.
    other = other * 10 + (ReleaseMutex(m) ? 1 : 0);
  });
  t.join();
  EXPECT_EQ(other, WAIT_TIMEOUT * 10);
  // Creation with ownership and the wait by the owner make two levels, so two releases succeed and
  // the third fails.
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  std::thread t2([&] {
    other = WaitForSingleObject(m, 1000);
    ReleaseMutex(m);
  });
  t2.join();
  EXPECT_EQ(other, WAIT_OBJECT_0);
  CloseHandle(m);
}

TEST(Mutex, OwnerThreadExitAbandonsIt) {
  HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
  std::thread([&] { EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); }).join();  // ends still owning
  EXPECT_EQ(WaitForSingleObject(m, 1000), WAIT_ABANDONED_0);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // abandoned only once
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(m);
}

// ---- mappings ----

TEST(FileMapping, SecondCreateSharesTheFirst) {
  std::string name = unique("ZepTest-Map");
  HANDLE a = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8192, name.c_str());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // The size of 100 has no effect because the name already exists. The view of 4096 bytes at
  // offset 4096 fits only in the 8192 bytes of the first mapping.
  HANDLE b = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, name.c_str());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  auto* va = static_cast<char*>(MapViewOfFile(a, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  auto* vb = static_cast<char*>(MapViewOfFile(b, FILE_MAP_ALL_ACCESS, 0, 4096, 4096));
  ASSERT_TRUE(va && vb);
  // Offset 4096 in the first view is the start of the second one.
  std::strcpy(va + 4096, "shared");
  EXPECT_STREQ(vb, "shared");
  EXPECT_TRUE(FlushViewOfFile(va, 10));
  EXPECT_EQ(MapViewOfFile(a, FILE_MAP_READ, 0, 0, 9000), nullptr);  // past the end
  EXPECT_EQ(MapViewOfFile(a, FILE_MAP_READ, 0, 100, 10), nullptr);  // unaligned offset
  // A view keeps the mapping alive after its handles are closed.
  CloseHandle(a);
  CloseHandle(b);
  EXPECT_STREQ(vb, "shared");
  EXPECT_TRUE(UnmapViewOfFile(va));
  EXPECT_TRUE(UnmapViewOfFile(vb));
  EXPECT_FALSE(UnmapViewOfFile(vb));
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
  // With no file behind the mapping there is nothing to take a size from, so a size of zero is
  // refused.
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, name.c_str()), nullptr);
  HANDLE anon = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, nullptr);
  ASSERT_NE(anon, nullptr);
  EXPECT_NE(MapViewOfFile(anon, FILE_MAP_ALL_ACCESS, 0, 0, 0), nullptr);
  CloseHandle(anon);
}

}  // namespace
