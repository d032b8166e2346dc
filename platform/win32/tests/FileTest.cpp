/*
 * Exercises the Win32-style file and module calls against a real folder on the host. The fixture
 * gives each test a fresh temporary folder and a fixed ANSI code page, and its helpers build
 * Windows-style paths into that folder. Most tests run a table of cases and check both the result
 * and GetLastError, since callers depend on the exact error code. Files are often prepared or
 * inspected with host calls such as ofstream and stat, so that the layer is not checked only
 * against itself.
 */
#include "platform/win32/File.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/Module.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

namespace {

// Each test gets its own instance, so files left by one test cannot affect another.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string base = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/zepfileXXXXXX";
    // mkdtemp replaces the six X characters in place, so base holds the real name only after this
    // call.
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    dir_ = base;
    // Fixed here so that file names convert the same way whatever the environment says; TearDown
    // hands the choice back with 0.
    zep::SetAnsiCodePage(1252);
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    zep::SetAnsiCodePage(0);
  }
  // A path inside the test folder, written the Windows way.
  std::string path(const std::string& name) const {
    // The result mixes separators, as dir_ keeps the host's slashes: /tmp/zepfileAbC123\name. The
    // layer has to accept both in one path.
    std::string p = dir_ + "\\" + name;
    return p;
  }
  void make(const std::string& name, const std::string& content = "x") const {
    // The stream is a temporary and closes at the end of the statement, so no descriptor stays
    // open to disturb the test.
    std::ofstream(zep::HostPath(path(name).c_str())) << content;
  }
  HANDLE open(const std::string& name, DWORD access, DWORD share, DWORD disposition) const {
    return CreateFileA(path(name).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  // The folder in host form, without a trailing separator.
  std::string dir_;
};

// ---- creation dispositions ----

TEST_F(Files, CreationDispositions) {
  struct Case {
    const char* name;
    bool exists;
    DWORD disposition;
    bool opens;
    DWORD error;
    DWORD sizeAfter;
  };
  // Files that exist beforehand hold the 5 bytes of "hello", so a size of 5 afterwards shows the
  // content was kept and 0 shows it was cut. Two dispositions succeed and still report
  // ERROR_ALREADY_EXISTS, which is how a caller learns that the file was there before.
  const Case cases[] = {
      {"create new, absent", false, CREATE_NEW, true, ERROR_SUCCESS, 0},
      {"create new, present", true, CREATE_NEW, false, ERROR_FILE_EXISTS, 5},
      {"create always, absent", false, CREATE_ALWAYS, true, ERROR_SUCCESS, 0},
      {"create always, present", true, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, 0},
      {"open existing, absent", false, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, 0},
      {"open existing, present", true, OPEN_EXISTING, true, ERROR_SUCCESS, 5},
      {"open always, absent", false, OPEN_ALWAYS, true, ERROR_SUCCESS, 0},
      {"open always, present", true, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, 5},
      {"truncate, present", true, TRUNCATE_EXISTING, true, ERROR_SUCCESS, 0},
      {"truncate, absent", false, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new name for each case, d0, d1 and so on, keeps the file made by one case from counting as
    // present in the next.
    std::string name = "d" + std::to_string(n++);
    if (c.exists) make(name, "hello");
    HANDLE h = open(name, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    // Read at once, before any later call can change the last error; it is checked for successful
    // opens too.
    DWORD error = GetLastError();
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(error, c.error);
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetFileSize(h, nullptr), c.sizeAfter);
      CloseHandle(h);
    }
  }
  // A missing folder on the way gives a different error from a missing file in an existing folder.
  EXPECT_EQ(open("missing\\file", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // Opening a folder as if it were a file is refused as access denied, not as a missing file.
  EXPECT_EQ(CreateFileA(dir_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// ---- reading, writing, seeking ----

TEST_F(Files, ReadWriteSeekAndTruncate) {
  HANDLE h = open("data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(n, 10u);
  // The three origins in turn: 2 from the start, 2 + 3 = 5 from the current position, and 10 - 1 =
  // 9 from the end.
  EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
  EXPECT_EQ(SetFilePointer(h, 3, nullptr, FILE_CURRENT), 5u);
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_END), 9u);
  char buf[16] = {};
  ASSERT_TRUE(ReadFile(h, buf, 16, &n, nullptr));
  // Sixteen bytes are asked for, but only the one at position 9 is left, and a short read is a
  // success.
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(buf[0], '9');
  ASSERT_TRUE(ReadFile(h, buf, 16, &n, nullptr));  // at the end: success with nothing read
  EXPECT_EQ(n, 0u);
  // The position is 10 after the last read, so moving back 20 would land at -10.
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  // 64-bit positions through the high part.
  LONG high = 1;
  // The target is 2^32 + 16: the low half is returned and the high half comes back through the
  // pointer, which is both input and output.
  EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
  EXPECT_EQ(high, 1);
  LARGE_INTEGER to, at;
  to.QuadPart = 4;
  ASSERT_TRUE(SetFilePointerEx(h, to, &at, FILE_BEGIN));
  EXPECT_EQ(at.QuadPart, 4);
  // The file is cut at the current position, which the call above set to 4, so the size checked
  // next is 4 instead of 10.
  ASSERT_TRUE(SetEndOfFile(h));
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, 4);
  EXPECT_TRUE(FlushFileBuffers(h));
  CloseHandle(h);
  // A closed handle must be recognised as invalid rather than reach a descriptor that may since
  // have been reused.
  EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  HANDLE ro = open("data.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(WriteFile(ro, "x", 1, &n, nullptr));
  CloseHandle(ro);
}

// ---- share modes ----

TEST_F(Files, ShareModesBetweenHandles) {
  struct Case {
    const char* name;
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  };
  // Sharing is checked in both directions: each handle's access must be allowed by the other's
  // share mode. In the fourth case the reader is refused because its own share mode does not admit
  // the writer that is already open.
  const Case cases[] = {
      {"exclusive refuses readers", GENERIC_READ, 0, GENERIC_READ, FILE_SHARE_READ, false},
      {"shared readers", GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {"reader refuses a writer", GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
      {"writer needs share write", GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false},
      {"writer shared both ways", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ,
       FILE_SHARE_READ | FILE_SHARE_WRITE, true},
  };
  make("shared");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE a = open("shared", c.firstAccess, c.firstShare, OPEN_EXISTING);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    HANDLE b = open("shared", c.secondAccess, c.secondShare, OPEN_EXISTING);
    EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.secondOpens);
    if (b == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    } else {
      CloseHandle(b);
    }
    // The first handle is closed before the next case, whose own first open would otherwise meet
    // its share mode.
    CloseHandle(a);
  }
  // Deleting needs FILE_SHARE_DELETE from every open handle; sharing for reading is not enough.
  HANDLE a = open("shared", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(DeleteFileA(path("shared").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(a);
  a = open("shared", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
  // The delete succeeds while the handle is still open, which is closed only afterwards.
  EXPECT_TRUE(DeleteFileA(path("shared").c_str()));
  CloseHandle(a);
}

// ---- paths ----

TEST_F(Files, PathsFromTheCaller) {
  ASSERT_TRUE(CreateDirectoryA(path("Sub").c_str(), nullptr));
  make("Sub\\inner.txt", "abc");
  EXPECT_NE(GetFileAttributesA((dir_ + "/Sub/inner.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  // ANSI names in the process code page become UTF-8 on disk and come back unchanged.
  zep::SetAnsiCodePage(932);
  // Two kanji in code page 932, two bytes each. On disk each takes three bytes in UTF-8, which the
  // stat below looks for directly.
  std::string japanese = "\x93\xfa\x96\x7b.txt";
  make(japanese);
  struct stat st;
  EXPECT_EQ(::stat((dir_ + "/\xe6\x97\xa5\xe6\x9c\xac.txt").c_str(), &st), 0);
  WIN32_FIND_DATAA fd;
  HANDLE f = FindFirstFileA(path("*.txt").c_str(), &fd);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  // The search must convert the name back to page 932, giving the caller the bytes it used to
  // create the file.
  EXPECT_EQ(std::string(fd.cFileName), japanese);
  FindClose(f);
  zep::SetAnsiCodePage(1252);
  // A drive letter needs a mapping; without one the path does not exist.
  unsetenv("ZEP_DRIVE_Q");
  EXPECT_EQ(GetFileAttributesA("Q:\\Sub\\inner.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // The mapping is an environment variable named after the drive letter, and its value is the host
  // folder that stands for the drive's root.
  setenv("ZEP_DRIVE_Q", dir_.c_str(), 1);
  // The lower-case letter must find the same mapping, although environment variable names are
  // case-sensitive on the host.
  EXPECT_EQ(GetFileAttributesA("q:\\Sub\\inner.txt"), FILE_ATTRIBUTE_ARCHIVE);
  // Without a separator after the colon the path is taken from the mapped folder as well.
  EXPECT_EQ(GetFileAttributesA("Q:Sub\\inner.txt"), FILE_ATTRIBUTE_ARCHIVE);
  unsetenv("ZEP_DRIVE_Q");
  EXPECT_EQ(GetFileAttributesA("\\\\server\\share\\x"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA(path("Sub").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  char16_t wide[256];
  std::u16string w = zep::Utf8ToUtf16(path("Sub\\inner.txt"));
  std::copy(w.begin(), w.end(), wide);
  // copy moves only the characters, so the terminator is added by hand.
  wide[w.size()] = 0;
  EXPECT_EQ(GetFileAttributesW(wide), FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(Files, FindPatterns) {
  for (const char* n : {"a.wav", "B.WAV", "c.txt", "readme", "song.zep", "song.zep.bak"}) make(n);
  CreateDirectoryA(path("folder").c_str(), nullptr);
  struct Case {
    const char* pattern;
    std::set<std::string> names;
  };
  // The patterns follow Windows habits: *.* also matches names without a dot, and readme.* matches
  // plain readme. Case is ignored, so *.wav finds B.WAV, while the name comes back as it is
  // stored.
  const Case cases[] = {
      {"*.*", {".", "..", "a.wav", "B.WAV", "c.txt", "readme", "song.zep", "song.zep.bak", "folder"}},
      {"*.wav", {"a.wav", "B.WAV"}},
      {"?.txt", {"c.txt"}},
      {"readme.*", {"readme"}},
      {"SONG.ZEP", {"song.zep"}},
      {"song.zep*", {"song.zep", "song.zep.bak"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA(path(c.pattern).c_str(), &fd);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // A set, because the order in which the folder is listed is not part of what is tested.
    std::set<std::string> found;
    do {
      found.insert(fd.cFileName);
      if (std::string(fd.cFileName) == "folder") {
        EXPECT_TRUE(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
      }
    } while (FindNextFileA(f, &fd));
    // Running out of names is reported as a failure with this code, which tells the normal end
    // from a real error.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(f));
    EXPECT_EQ(found, c.names);
  }
  WIN32_FIND_DATAA fd;
  // With no match the search fails at its first call, and the error tells an empty result from a
  // missing folder.
  EXPECT_EQ(FindFirstFileA(path("*.mid").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileA(path("nowhere\\*.*").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// ---- whole-file operations ----

TEST_F(Files, MoveCopyDeleteAndFolders) {
  make("a", "first");
  make("b", "second");
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    BOOL (*op)(const std::string&, const std::string&);
    const char* from;
    const char* to;
    bool ok;
    DWORD error;
  };
  // The cases depend on their order. The replacing move turns b into a's content and leaves no a,
  // so the next move finds nothing to move. The first copy creates b2, which makes the second one
  // fail and gives the third something to overwrite.
  const Case cases[] = {
      {"move onto an existing file", [](const std::string& f, const std::string& t) { return MoveFileA(f.c_str(), t.c_str()); },
       "a", "b", false, ERROR_ALREADY_EXISTS},
      {"move replacing", [](const std::string& f, const std::string& t) {
         return MoveFileExA(f.c_str(), t.c_str(), MOVEFILE_REPLACE_EXISTING); }, "a", "b", true, 0},
      {"move a missing file", [](const std::string& f, const std::string& t) { return MoveFileA(f.c_str(), t.c_str()); },
       "a", "c", false, ERROR_FILE_NOT_FOUND},
      {"copy refusing to overwrite", [](const std::string& f, const std::string& t) { return CopyFileA(f.c_str(), t.c_str(), TRUE); },
       "b", "b2", true, 0},
      {"copy again refused", [](const std::string& f, const std::string& t) { return CopyFileA(f.c_str(), t.c_str(), TRUE); },
       "b", "b2", false, ERROR_FILE_EXISTS},
      {"copy overwriting", [](const std::string& f, const std::string& t) { return CopyFileA(f.c_str(), t.c_str(), FALSE); },
       "b", "b2", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps an error left by an earlier case from satisfying the check of this one.
    SetLastError(0);
    EXPECT_EQ(c.op(path(c.from), path(c.to)) != FALSE, c.ok);
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  std::ifstream copied(zep::HostPath(path("b2").c_str()));
  std::string content;
  copied >> content;
  // b held "second" at the start, so "first" shows that the replacing move took effect before the
  // copies.
  EXPECT_EQ(content, "first");

  // b is a file, but its name is taken all the same.
  EXPECT_FALSE(CreateDirectoryA(path("b").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Only the last folder of a path is created, so a missing x is an error and is not filled in.
  EXPECT_FALSE(CreateDirectoryA(path("x\\y").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  ASSERT_TRUE(CreateDirectoryA(path("dir").c_str(), nullptr));
  make("dir\\f");
  EXPECT_FALSE(DeleteFileA(path("dir").c_str()));
  // The folder still holds f; it can be removed only once that file is gone, as the last line of
  // the test shows.
  EXPECT_FALSE(RemoveDirectoryA(path("dir").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_TRUE(DeleteFileA(path("dir\\f").c_str()));
  EXPECT_FALSE(DeleteFileA(path("dir\\f").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(RemoveDirectoryA(path("dir").c_str()));
}

TEST_F(Files, TemporaryNames) {
  char name1[MAX_PATH], name2[MAX_PATH];
  // The number 0 asks the call to choose one and to create the file. That reserves the name, so
  // the second call has to come up with another.
  UINT u1 = GetTempFileNameA(dir_.c_str(), "zepTMP", 0, name1);
  UINT u2 = GetTempFileNameA(dir_.c_str(), "zepTMP", 0, name2);
  ASSERT_NE(u1, 0u);
  ASSERT_NE(u2, 0u);
  EXPECT_STRNE(name1, name2);
  EXPECT_NE(GetFileAttributesA(name1), INVALID_FILE_ATTRIBUTES);  // created
  EXPECT_NE(std::string(name1).find("/zep"), std::string::npos);
  EXPECT_EQ(GetTempFileNameA(dir_.c_str(), "ab", 0x1A2B, name1), 0x1A2Bu);
  // The number is written in upper-case hex after the prefix, so ab and 0x1A2B give ab1A2B.tmp.
  EXPECT_EQ(std::string(name1), dir_ + "/ab1A2B.tmp");
  EXPECT_EQ(GetFileAttributesA(name1), INVALID_FILE_ATTRIBUTES);  // a given number creates nothing
  char tmp[MAX_PATH];
  DWORD n = GetTempPathA(MAX_PATH, tmp);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(tmp[n - 1], '/');
  // The needed size counts the terminator, whereas the n returned on success does not, hence n +
  // 1.
  EXPECT_EQ(GetTempPathA(1, tmp), n + 1);  // too small: the size needed
}

TEST_F(Files, ModulePathsAndFreeSpace) {
  char buf[4096];
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  ASSERT_GT(n, 0u);
  char exe[4096];
  ssize_t len = readlink("/proc/self/exe", exe, sizeof exe);
  // readlink writes no terminator, so the string must be built from the returned length.
  EXPECT_EQ(std::string(buf, n), std::string(exe, size_t(len)));
  // An address inside the layer's library and a dlopen handle both name the library.
  n = GetModuleFileNameA(reinterpret_cast<HMODULE>(&CreateFileA), buf, sizeof buf);
  ASSERT_GT(n, 0u);
  std::string lib(buf, n);
  EXPECT_NE(lib.find("libzep_win32.so"), std::string::npos);
  // RTLD_NOLOAD yields a handle only if the library is already loaded, so this finds the running
  // copy and cannot bring in another. It still takes a reference, which dlclose gives back.
  void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(handle), buf, sizeof buf), n);
  EXPECT_EQ(std::string(buf, n), lib);
  dlclose(handle);
  // Four bytes hold three characters and the terminator. The return value equals the buffer size,
  // which is how a caller notices the cut.
  EXPECT_EQ(GetModuleFileNameA(nullptr, buf, 4), 4u);  // cut to fit, still terminated
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(buf[3], 0);

  ULARGE_INTEGER avail, total, free;
  ASSERT_TRUE(GetDiskFreeSpaceExA(dir_.c_str(), &avail, &total, &free));
  EXPECT_GT(total.QuadPart, 0u);
  // The space available to the caller can be less than the free space, because file systems may
  // reserve blocks.
  EXPECT_GE(free.QuadPart, avail.QuadPart);
  EXPECT_FALSE(GetDiskFreeSpaceExA(path("missing").c_str(), &avail, nullptr, nullptr));
}

TEST_F(Files, LoadingModules) {
  HMODULE m = LoadLibraryA("libm.so.6");
  ASSERT_NE(m, nullptr);
  auto cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(m, "cos"));
  ASSERT_NE(cosine, nullptr);
  // Calling the function shows that the address really is cos, not just some non-null pointer.
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(GetProcAddress(m, "no_such_function"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  // Looking up a loaded module by name must give the same handle that loading it gave.
  EXPECT_EQ(GetModuleHandleA("libm.so.6"), m);
  char buf[4096];
  DWORD n = GetModuleFileNameA(m, buf, sizeof buf);
  EXPECT_NE(std::string(buf, n).find("libm.so.6"), std::string::npos);
  EXPECT_TRUE(FreeLibrary(m));

  // A module path written the Windows way.
  n = GetModuleFileNameA(reinterpret_cast<HMODULE>(&CreateFileA), buf, sizeof buf);
  std::string windows(buf, n);
  // Turns the host path into one with backslashes, which LoadLibraryA has to translate back before
  // it can load the library.
  std::replace(windows.begin(), windows.end(), '/', '\\');
  HMODULE self = LoadLibraryA(windows.c_str());
  EXPECT_NE(self, nullptr);
  FreeLibrary(self);
  EXPECT_EQ(LoadLibraryA(path("missing.so").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  char exe[4096];
  n = GetModuleFileNameA(GetModuleHandleA(nullptr), exe, sizeof exe);
  // Both arguments are evaluated before the string is built, so buf is already filled when its
  // characters are copied. A null module and the handle returned for a null name must both mean
  // the executable.
  EXPECT_EQ(std::string(exe, n), std::string(buf, GetModuleFileNameA(nullptr, buf, sizeof buf)));
}

}  // namespace
