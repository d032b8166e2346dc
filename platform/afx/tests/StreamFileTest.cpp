#include <gtest/gtest.h>

#include <vector>

#include "platform/afx/Archive.h"
#include "platform/afx/StreamFile.h"
#include "platform/afx/tests/ArchiveFixture.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/Global.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Counting(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(i);
  return b;
}

// Writes `bytes` to the stream and leaves it at `at`.
void Fill(IStream* s, const Bytes& bytes, ULONGLONG at) {
  ULONG put = 0;
  s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &put);
  LARGE_INTEGER move;
  move.QuadPart = static_cast<LONGLONG>(at);
  s->Seek(move, STREAM_SEEK_SET, nullptr);
}

// A stream on a global memory block holding `bytes`, positioned at `at`.
IStream* MemoryStream(const Bytes& bytes, ULONGLONG at) {
  IStream* s = nullptr;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
  Fill(s, bytes, at);
  return s;
}

// A stream of a compound file in memory: not on a block of its own, so it is read a buffer at
// a time.
struct FileStream {
  ILockBytes* bytes = nullptr;
  IStorage* storage = nullptr;
  IStream* stream = nullptr;
  FileStream(const Bytes& data, ULONGLONG at) {
    EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
    EXPECT_EQ(StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage),
              S_OK);
    EXPECT_EQ(storage->CreateStream(u"s", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream), S_OK);
    Fill(stream, data, at);
  }
  ~FileStream() {
    stream->Release();
    storage->Release();
    bytes->Release();
  }
};

ULONGLONG Position(IStream* s) {
  LARGE_INTEGER zero{};
  ULARGE_INTEGER now{};
  s->Seek(zero, STREAM_SEEK_CUR, &now);
  return now.QuadPart;
}

// An archive loading from a stream on a memory block reads the block's bytes where they lie,
// from the stream's position on; closed, it leaves the stream just past what it read and the
// block unlocked. A stream of a compound file gives the same bytes through the buffer.
TEST(StreamFileLoading, ReadsFromTheStreamsPositionAndGivesBackWhatItLeft) {
  struct Row {
    const char* what;
    size_t size;
    ULONGLONG at;
    UINT read;
  };
  const Row rows[] = {
      {"from the start", 300, 0, 40},
      {"from the middle", 300, 100, 150},
      {"all of it", 300, 20, 280},
      {"nothing", 300, 300, 0},
      {"an empty stream", 0, 0, 0},
  };
  for (const Row& r : rows) {
    const Bytes data = Counting(r.size);
    IStream* s = MemoryStream(data, r.at);
    HGLOBAL block = nullptr;
    ASSERT_EQ(GetHGlobalFromStream(s, &block), S_OK);
    Bytes got(r.read);
    {
      CStreamFile file(s);
      CArchive ar(&file, CArchive::load, 16);
      EXPECT_EQ(ar.Read(got.data(), r.read), r.read) << r.what;
      const UINT rest = static_cast<UINT>(r.size - r.at - r.read);
      // The whole rest lies in the buffer, although the buffer asked for is smaller.
      const BYTE* in = rest ? ar.PeekBuffered(rest) : nullptr;
      if (rest) {
        ASSERT_NE(in, nullptr) << r.what;
        auto* mem = static_cast<const BYTE*>(GlobalLock(block));
        EXPECT_EQ(in, mem + r.at + r.read) << r.what;
        GlobalUnlock(block);
      }
      ar.Close();
      file.Close();
    }
    EXPECT_EQ(got, Bytes(data.begin() + r.at, data.begin() + r.at + r.read)) << r.what;
    EXPECT_EQ(Position(s), r.at + r.read) << r.what;
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u) << r.what;

    FileStream f(data, r.at);
    Bytes same(r.read);
    {
      CStreamFile file(f.stream);
      CArchive ar(&file, CArchive::load, 16);
      EXPECT_EQ(ar.Read(same.data(), r.read), r.read) << r.what;
      EXPECT_EQ(ar.PeekBuffered(17), nullptr) << r.what;
      ar.Close();
    }
    EXPECT_EQ(same, got) << r.what;
    EXPECT_EQ(Position(f.stream), r.at + r.read) << r.what;
    s->Release();
  }
}

// Reading past the end of a stream read in place: a raw read comes back short, a field raises
// the end of the file, and the block's bytes are as they were.
TEST(StreamFileLoading, TheEndOfAStreamReadInPlaceIsTheEndOfTheArchive) {
  const Bytes data = Counting(10);
  IStream* s = MemoryStream(data, 4);
  {
    CStreamFile file(s);
    CArchive ar(&file, CArchive::load);
    BYTE buf[10];
    EXPECT_EQ(ar.Read(buf, 10), 6u);
    EXPECT_EQ(buf[0], 4);
    EXPECT_EQ(afxtest::ArchiveCause([&] {
                DWORD d;
                ar >> d;
              }),
              CArchiveException::endOfFile);
    ar.Abort();
  }
  HGLOBAL block = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(s, &block), S_OK);
  auto* mem = static_cast<const BYTE*>(GlobalLock(block));
  EXPECT_EQ(Bytes(mem, mem + GlobalSize(block)), data);
  GlobalUnlock(block);
  EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
  s->Release();
}

}  // namespace
