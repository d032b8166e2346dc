/*
 * Checks file, memory-file and exception behaviour end to end. The disk tests work in a temporary
 * folder that the fixture makes and removes around each of them, and reach it through backslash
 * paths. Failure checks hand a lambda to FileCause, which turns a thrown file exception into its
 * cause number so it can be compared like a value. Exceptions travel as heap pointers, so a plain
 * catch has to call Delete, while the TRY/CATCH macros free what they caught at the end of the
 * handler. The last test runs an archive over a disk file and checks where it leaves the file
 * position.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/File.h"
#include "platform/afx/tests/ArchiveFixture.h"
#include "platform/win32/Error.h"

namespace {

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array and
    // not a literal.
    char tmpl[] = "/tmp/afxfileXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  // A path inside the test folder written with Windows separators.
  std::string Path(const std::string& name) const { return dir_ + "\\" + name; }

  std::string dir_;
};

// Gives the cause of the CFileException that f throws, or -1 when it throws none.
template <class F> int FileCause(F f) { return afxtest::CauseOf<CFileException>(f); }

// ---- CFile ----

TEST_F(FileTest, WriteReadSeekAndLength) {
  CFile f;
  ASSERT_TRUE(f.Open(Path("a.bin").c_str(), CFile::modeCreate | CFile::modeReadWrite));
  f.Write("hello world", 11);
  EXPECT_EQ(f.GetLength(), 11u);
  EXPECT_EQ(f.GetPosition(), 11u);
  // Five back from length 11 is 6, where "world" starts. The read asks for 16 bytes and gets the 5
  // that are left; the zeroed buffer supplies the terminator.
  EXPECT_EQ(f.Seek(-5, CFile::end), 6u);
  char buf[16] = {};
  EXPECT_EQ(f.Read(buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "world");
  EXPECT_EQ(f.Read(buf, sizeof buf), 0u);  // at the end: nothing, no failure
  // Leaves only "hello" on disk; the reopening below relies on these 5 bytes.
  f.SetLength(5);
  EXPECT_EQ(f.SeekToEnd(), 5u);
  f.Flush();
  EXPECT_EQ(f.GetFileName(), "a.bin");
  EXPECT_EQ(f.GetFileTitle(), "a");
  EXPECT_EQ(f.GetFilePath(), Path("a.bin").c_str());
  f.Close();
  EXPECT_EQ(f.m_hFile, CFile::hFileNull);

  // modeNoTruncate keeps the contents; plain modeCreate empties the file.
  CFile keep(Path("a.bin").c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeRead);
  EXPECT_EQ(keep.GetLength(), 5u);
  // An open without share flags keeps others out, so this one has to end before the same file is
  // opened again.
  keep.Close();
  CFile empty(Path("a.bin").c_str(), CFile::modeCreate | CFile::modeWrite);
  EXPECT_EQ(empty.GetLength(), 0u);
}

TEST_F(FileTest, OpenFailuresReportTheirCause) {
  // Opening a folder as if it were a file has to give accessDenied, not fileNotFound.
  ASSERT_EQ(::mkdir((dir_ + "/sub").c_str(), 0777), 0);
  struct Case {
    std::string path;
    UINT flags;
    int cause;
  };
  const Case cases[] = {
      {Path("missing.bin"), CFile::modeRead, CFileException::fileNotFound},
      {Path("nofolder\\x.bin"), CFile::modeCreate | CFile::modeWrite, CFileException::badPath},
      {Path("sub"), CFile::modeReadWrite, CFileException::accessDenied},
      {"", CFile::modeRead, CFileException::badPath},
  };
  // Each row is tried both ways: Open returns false and fills in e, the constructor throws. Both
  // have to report the same cause.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CFile f;
    CFileException e;
    EXPECT_FALSE(f.Open(c.path.c_str(), c.flags, &e));
    EXPECT_EQ(e.m_cause, c.cause);
    EXPECT_EQ(e.m_strFileName, c.path.c_str());
    EXPECT_EQ(FileCause([&] { CFile thrown(c.path.c_str(), c.flags); }), c.cause);
  }
}

TEST_F(FileTest, ShareFlagsDecideWhoElseMayOpen) {
  // The rows open without modeCreate, so the file must exist beforehand. The inner block closes it
  // again, or its own exclusive hold would spoil the first row.
  std::string p = Path("shared.bin");
  { CFile create(p.c_str(), CFile::modeCreate | CFile::modeWrite); }
  struct Case {
    UINT first;
    UINT second;
    int cause;  // of the second open; -1 when it succeeds
  };
  // The second row gives no share flag for the first open and still expects a violation: the
  // default is exclusive. The fourth fails because the first open denies writers, although the
  // second denies nothing.
  const Case cases[] = {
      {CFile::modeRead | CFile::shareExclusive, CFile::modeRead | CFile::shareDenyNone,
       CFileException::sharingViolation},
      {CFile::modeRead, CFile::modeRead | CFile::shareDenyNone, CFileException::sharingViolation},
      {CFile::modeRead | CFile::shareDenyWrite, CFile::modeRead | CFile::shareDenyWrite, -1},
      {CFile::modeRead | CFile::shareDenyWrite, CFile::modeWrite | CFile::shareDenyNone,
       CFileException::sharingViolation},
      {CFile::modeReadWrite | CFile::shareDenyNone, CFile::modeWrite | CFile::shareDenyNone, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first * 65536 + c.second);
    // Stays open until the end of the iteration, so the second open really competes with it, and
    // is closed before the next row.
    CFile first(p.c_str(), c.first);
    EXPECT_EQ(FileCause([&] { CFile second(p.c_str(), c.second); }), c.cause);
  }
}

// The steps build on each other: removing x fails because the rename moved it, removing y works
// for the same reason, and the last rename then has no source left.
TEST_F(FileTest, RemoveAndRenameThrowOnFailure) {
  { CFile f(Path("x").c_str(), CFile::modeCreate | CFile::modeWrite); }
  EXPECT_EQ(FileCause([&] { CFile::Rename(Path("x").c_str(), Path("y").c_str()); }), -1);
  EXPECT_EQ(FileCause([&] { CFile::Remove(Path("x").c_str()); }), CFileException::fileNotFound);
  EXPECT_EQ(FileCause([&] { CFile::Remove(Path("y").c_str()); }), -1);
  EXPECT_EQ(FileCause([&] { CFile::Rename(Path("y").c_str(), Path("z").c_str()); }),
            CFileException::fileNotFound);
}

TEST_F(FileTest, ClosedFileFailsAsAnInvalidFile) {
  CFile f;
  char c;
  EXPECT_EQ(FileCause([&] { f.Read(&c, 1); }), CFileException::invalidFile);
  EXPECT_EQ(FileCause([&] { f.Write(&c, 1); }), CFileException::invalidFile);
  EXPECT_EQ(FileCause([&] { f.GetLength(); }), CFileException::invalidFile);
}

// ---- CMemFile ----

TEST(MemFile, GrowsSeeksAndTruncates) {
  // Ten bytes do not fit in one step of 4, so the first write already has to grow the buffer.
  CMemFile f(4);
  f.Write("abcdefghij", 10);
  EXPECT_EQ(f.GetLength(), 10u);
  f.Seek(12, CFile::begin);  // past the end: the gap reads as zeros once written over
  f.Write("z", 1);
  EXPECT_EQ(f.GetLength(), 13u);
  char buf[16] = {};
  f.SeekToBegin();
  EXPECT_EQ(f.Read(buf, 16), 13u);
  // The explicit length 13 is needed because the two gap bytes at 10 and 11 are zeros, which would
  // end a C string.
  EXPECT_EQ(std::string(buf, 13), std::string("abcdefghij\0\0z", 13));
  // Cutting the file below the position, 13 here, pulls the position back to the new end. From 3,
  // a move of -4 would land at -1, hence badSeek.
  f.SetLength(3);
  EXPECT_EQ(f.GetPosition(), 3u);
  EXPECT_EQ(f.GetLength(), 3u);
  EXPECT_EQ(FileCause([&] { f.Seek(-4, CFile::current); }), CFileException::badSeek);
}

TEST(MemFile, AttachedFixedBufferCannotGrow) {
  BYTE buffer[4] = {1, 2, 3, 4};
  CMemFile f(buffer, sizeof buffer);
  EXPECT_EQ(f.GetLength(), 4u);  // a fixed buffer is the file
  BYTE b = 0;
  f.Seek(2, CFile::begin);
  f.Read(&b, 1);
  EXPECT_EQ(b, 3);
  f.SeekToBegin();
  f.Write("xy", 2);
  EXPECT_EQ(buffer[0], 'x');
  bool threw = false;
  try {
    // The position is 2, so 5 more bytes would need 7 where the buffer has 4.
    f.Write("12345", 5);
  } catch (CMemoryException* e) {
    threw = true;
    e->Delete();
  }
  EXPECT_TRUE(threw);
  // The caller gets its own array back; it lives on the stack, so nothing is freed here.
  EXPECT_EQ(f.Detach(), buffer);
  EXPECT_EQ(f.GetLength(), 0u);
}

TEST(MemFile, DetachHandsOverTheGrownBuffer) {
  CMemFile f;
  f.Write("data", 4);
  // Ownership passes to the caller, who releases the buffer with free, not delete.
  BYTE* p = f.Detach();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, "data", 4), 0);
  std::free(p);
  EXPECT_EQ(f.GetLength(), 0u);
}

// ---- Messages ----

TEST(ExceptionMessages, StandardTextsNameTheFile) {
  struct Case {
    // Owned by the row; the loop releases it with Delete after its checks.
    CException* e;
    const char* want;
  };
  const Case cases[] = {
      {new CFileException(CFileException::fileNotFound, 2, "C:\\song.amq"), "C:\\song.amq was not found."},
      {new CFileException(CFileException::diskFull, -1, "out.wav"), "Disk full while accessing out.wav."},
      {new CFileException(CFileException::accessDenied), "Access to an unnamed file was denied."},
      {new CFileException(CFileException::endOfFile, -1, "f"), "An attempt was made to access f past its end."},
      {new CFileException(99, -1, "f"), "An unknown error occurred while accessing f."},
      {new CArchiveException(CArchiveException::badSchema, "Song"), "Song contains an incorrect schema."},
      {new CArchiveException(CArchiveException::endOfFile, "Port"), "An attempt was made to access Port past its end."},
      {new CArchiveException(CArchiveException::badClass), "an unnamed file contained an unexpected object."},
      {new CMemoryException, "Out of memory."},
  };
  for (const Case& c : cases) {
    char buf[256];
    EXPECT_TRUE(c.e->GetErrorMessage(buf, sizeof buf));
    EXPECT_STREQ(buf, c.want);
    EXPECT_EQ(c.e->GetErrorMessage(), c.want);
    c.e->Delete();
  }
  CFileException e(CFileException::fileNotFound, 2, "abcdef");
  char small[5];
  e.GetErrorMessage(small, sizeof small);
  EXPECT_STREQ(small, "abcd");  // cut to the buffer, always terminated
  // This exception has no text: the call returns false and still empties the buffer, which the
  // preset "x" makes visible.
  CUserException user;
  char none[8] = "x";
  EXPECT_FALSE(user.GetErrorMessage(none, sizeof none));
  EXPECT_STREQ(none, "");
}

TEST(ExceptionMessages, SystemErrorsMapToCauses) {
  struct Case {
    DWORD err;
    int cause;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
      {ERROR_PATH_NOT_FOUND, CFileException::badPath},
      {ERROR_ACCESS_DENIED, CFileException::accessDenied},
      {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
      {ERROR_INVALID_HANDLE, CFileException::invalidFile},
      {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
      {ERROR_LOCK_VIOLATION, CFileException::lockViolation},
      {ERROR_DISK_FULL, CFileException::diskFull},
      {ERROR_NEGATIVE_SEEK, CFileException::badSeek},
      {ERROR_HANDLE_EOF, CFileException::endOfFile},
      {ERROR_DIR_NOT_EMPTY, CFileException::removeCurrentDir},
      {ERROR_INVALID_PARAMETER, CFileException::generic},
      {NO_ERROR, CFileException::none},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFileException::OsErrorToException(static_cast<LONG>(c.err)), c.cause) << c.err;
}

// ---- TRY / CATCH ----

// Counts live instances so the tests see when the handlers free an exception.
struct CCountedException : CException {
  // Shared by the tests below, so an exception leaked in one would upset the counts of the next.
  static int live;
  CCountedException() { ++live; }
  ~CCountedException() override { --live; }
};
int CCountedException::live = 0;

TEST(TryCatch, HandlerEndFreesTheException) {
  bool caught = false;
  TRY { THROW(new CCountedException); }
  CATCH(CCountedException, e) {
    caught = true;
    EXPECT_EQ(CCountedException::live, 1);
  }
  END_CATCH
  EXPECT_TRUE(caught);
  EXPECT_EQ(CCountedException::live, 0);
}

TEST(TryCatch, DeleteInsideTheHandlerIsSafe) {
  TRY { THROW(new CCountedException); }
  // END_CATCH_ALL must notice that the object is gone; destroying it twice would take live to -1.
  CATCH_ALL(e) { e->Delete(); }
  END_CATCH_ALL
  EXPECT_EQ(CCountedException::live, 0);
}

TEST(TryCatch, ThrowLastKeepsItForTheOuterHandler) {
  int outer = 0;
  // The inner handler passes the same object on, so the inner END_CATCH must not free it. The
  // outer one does, which takes live from 1 to 0.
  TRY {
    TRY { THROW(new CCountedException); }
    CATCH(CException, e) { THROW_LAST(); }
    END_CATCH
  }
  CATCH(CCountedException, e) {
    EXPECT_EQ(CCountedException::live, 1);
    ++outer;
  }
  END_CATCH
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(CCountedException::live, 0);
}

TEST(TryCatch, MemoryExceptionNeedsNoMemory) {
  CMemoryException* first = nullptr;
  for (int i = 0; i < 2; ++i) {
    TRY { AfxThrowMemoryException(); }
    CATCH(CMemoryException, e) {
      if (!first) first = e;
      EXPECT_EQ(e, first);  // the same object every time, never freed
      e->Delete();
    }
    END_CATCH
  }
  ASSERT_NE(first, nullptr);
  // Reading first after two Delete calls works only because Delete leaves an object without
  // auto-delete alone.
  EXPECT_FALSE(first->m_bAutoDelete);
}

// The handlers are tried in order by class; an archive exception is no CFileException, so the
// first is passed over.
TEST(TryCatch, AndCatchPicksTheMatchingHandler) {
  int which = 0;
  TRY { AfxThrowArchiveException(CArchiveException::badIndex); }
  CATCH(CFileException, e) { which = 1; }
  AND_CATCH(CArchiveException, e) {
    which = 2;
    EXPECT_EQ(e->m_cause, CArchiveException::badIndex);
  }
  END_CATCH
  EXPECT_EQ(which, 2);
}

}  // namespace

namespace {

// ---- Archives over a file on disk ----

TEST_F(FileTest, ArchiveOnDiskLeavesTheFileWhereReadingStopped) {
  {
    CFile f(Path("ar.bin").c_str(), CFile::modeCreate | CFile::modeWrite);
    // A 16-byte buffer holds four LONGs, so the 400 bytes of numbers go out in many flushes.
    CArchive ar(&f, CArchive::store, 16);
    for (LONG i = 0; i < 100; ++i) ar << i;
    ar << CString("end");
  }  // the archive flushes on destruction, before the file closes
  CFile f(Path("ar.bin").c_str(), CFile::modeRead);
  // 100 numbers of 4 bytes make 400, and the short string adds one length byte and 3 characters.
  EXPECT_EQ(f.GetLength(), 404u);
  {
    CArchive ar(&f, CArchive::load, 64);
    LONG v = 0;
    for (int i = 0; i < 3; ++i) ar >> v;
    EXPECT_EQ(v, 2);
  }
  // The archive had buffered more than it handed out; on destruction it moves the file back to
  // just after the three numbers read, 3 * 4 = 12.
  EXPECT_EQ(f.GetPosition(), 12u);
  f.Seek(400, CFile::begin);
  CArchive ar(&f, CArchive::load);
  CString s;
  ar >> s;
  EXPECT_EQ(s, "end");
}

}  // namespace
