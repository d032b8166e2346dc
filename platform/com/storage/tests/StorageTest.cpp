/*
 * Tests storages and streams through their public interfaces, on files in a private folder and on
 * global memory. Many tests build a compound file in an inner block, whose end releases the
 * interfaces, then open it again and compare it with contents regenerated by Pattern. Releasing
 * first matters, as storages and streams are mostly opened for exclusive use. Error tests compare
 * exact codes, often from a table whose calls run while the table is being filled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/com/storage/Storage.h"
#include "platform/com/storage/tests/Fixture.h"
#include "platform/win32/Global.h"

using namespace storage_test;

namespace {

class StorageFile : public TempFolder {};

DEFINE_GUID(kSomeClass, 0x12345678, 0x9ABC, 0xDEF0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88);

// ---- Streams ----

TEST_F(StorageFile, StreamsOfEverySizeClassReadBackAfterReopen) {
  // The sizes sit around the 64-byte mini sector, the 512-byte sector and the 4096-byte cut-off.
  // 70000 bytes take 137 sectors, more than the 128 links that one FAT sector holds.
  const size_t sizes[] = {0, 1, 63, 64, 65, 511, 512, 4095, 4096, 4097, 70000, 300001};
  std::u16string path = Path("sizes.stg");
  {
    Ref<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &root), S_OK);
    // 777 is a multiple of neither 64 nor 512, so writes begin and end in the middle of sectors.
    for (size_t i = 0; i < std::size(sizes); ++i)
      ASSERT_EQ(PutStream(root, U16("s" + std::to_string(i)).c_str(), Pattern(uint32_t(i), sizes[i]), 777), S_OK);
  }
  // The finished file is made of whole sectors, even though the stream sizes are uneven.
  EXPECT_EQ(std::filesystem::file_size(File("sizes.stg")) % 512, 0u);
  Ref<IStorage> root;
  ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenR, nullptr, 0, &root), S_OK);
  for (size_t i = 0; i < std::size(sizes); ++i) {
    SCOPED_TRACE(sizes[i]);
    HRESULT hr;
    EXPECT_EQ(GetStream(root, U16("s" + std::to_string(i)).c_str(), &hr), Pattern(uint32_t(i), sizes[i]));
    EXPECT_EQ(hr, S_OK);
  }
}

TEST_F(StorageFile, StreamGrowsAndShrinksAcrossTheMiniStreamCutOff) {
  std::u16string path = Path("grow.stg");
  std::vector<uint8_t> big = Pattern(7, 10000);
  {
    Ref<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &root), S_OK);
    // "before" and "after" share the mini stream with "moving". Reading them back at the end shows
    // that its moves did not overwrite or lose their data.
    ASSERT_EQ(PutStream(root, u"before", Pattern(1, 300)), S_OK);
    Ref<IStream> s;
    ASSERT_EQ(root->CreateStream(u"moving", kCreate, 0, 0, &s), S_OK);
    ASSERT_EQ(PutStream(root, u"after", Pattern(2, 200)), S_OK);
    ULONG done;
    ASSERT_EQ(s->Write(big.data(), 100, &done), S_OK);       // mini stream
    ASSERT_EQ(s->Write(big.data() + 100, 9900, &done), S_OK);  // moves to sectors
    ULARGE_INTEGER size;
    size.QuadPart = 3000;
    ASSERT_EQ(s->SetSize(size), S_OK);  // back into the mini stream
    size.QuadPart = 5000;
    ASSERT_EQ(s->SetSize(size), S_OK);  // out again, the tail zeroed
  }
  // Shrinking to 3000 drops the rest for good. The 2000 bytes gained by growing to 5000 must read
  // as zero, not as the pattern that was once stored there.
  std::vector<uint8_t> want(big.begin(), big.begin() + 3000);
  want.resize(5000, 0);
  Ref<IStorage> root;
  ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenR, nullptr, 0, &root), S_OK);
  EXPECT_EQ(GetStream(root, u"moving"), want);
  EXPECT_EQ(GetStream(root, u"before"), Pattern(1, 300));
  EXPECT_EQ(GetStream(root, u"after"), Pattern(2, 200));
}

TEST_F(StorageFile, SeekPastTheEndThenWriteLeavesZeros) {
  Ref<IStorage> root;
  ASSERT_EQ(StgCreateDocfile(Path("seek.stg").c_str(), kCreate, 0, &root), S_OK);
  Ref<IStream> s;
  ASSERT_EQ(root->CreateStream(u"s", kCreate, 0, 0, &s), S_OK);
  LARGE_INTEGER move;
  // The stream is still empty, so this position lies past its end. Seeking alone is allowed, and
  // the write that follows brings the size to 5002.
  move.QuadPart = 5000;
  ULARGE_INTEGER pos;
  ASSERT_EQ(s->Seek(move, STREAM_SEEK_SET, &pos), S_OK);
  ULONG done;
  ASSERT_EQ(s->Write("xy", 2, &done), S_OK);
  // Three bytes before 5002 is 4999: the last byte of the gap, then "xy".
  move.QuadPart = -3;
  ASSERT_EQ(s->Seek(move, STREAM_SEEK_END, &pos), S_OK);
  EXPECT_EQ(pos.QuadPart, 4999u);
  // The buffer starts with ones so that the zero checked below must have come from the stream.
  char buf[8] = {1, 1, 1, 1};
  // Eight bytes are asked for and three remain. A short read still returns S_OK, and the count
  // tells the difference.
  ASSERT_EQ(s->Read(buf, sizeof buf, &done), S_OK);
  EXPECT_EQ(done, 3u);
  // The length is given because the text begins with a zero byte, which would otherwise end it.
  EXPECT_EQ(std::string(buf, 3), std::string("\0xy", 3));
  // The position is 5002 after the read, so this would lead to -998, and a negative position is
  // refused.
  move.QuadPart = -6000;
  EXPECT_EQ(s->Seek(move, STREAM_SEEK_CUR, &pos), STG_E_INVALIDFUNCTION);
  STATSTG st;
  // With STATFLAG_NONAME the name stays null, so there is nothing to free.
  ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.cbSize.QuadPart, 5002u);
  EXPECT_EQ(st.type, STGTY_STREAM);
  EXPECT_EQ(st.pwcsName, nullptr);
}

// ---- Storages ----

TEST_F(StorageFile, NestedStoragesEnumerateWithTypesAndSizes) {
  std::u16string path = Path("tree.stg");
  {
    // Refs declared together are destroyed in reverse order, so the inner storages are released
    // before the root.
    Ref<IStorage> root, a, b;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &root), S_OK);
    ASSERT_EQ(PutStream(root, u"Root", Pattern(0, 12)), S_OK);
    ASSERT_EQ(root->CreateStorage(u"0", kCreate, 0, 0, &a), S_OK);
    ASSERT_EQ(PutStream(a, u"Song", Pattern(1, 5000)), S_OK);
    ASSERT_EQ(a->CreateStorage(u"Wave-1", kCreate, 0, 0, &b), S_OK);
    ASSERT_EQ(PutStream(b, u"Data", Pattern(2, 20)), S_OK);
  }
  Ref<IStorage> root;
  ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenR, nullptr, 0, &root), S_OK);
  std::map<std::string, Node> all;
  ASSERT_EQ(Walk(root, &all), S_OK);
  // Contents are left out of this comparison so that a mismatch prints a short table of types and
  // sizes.
  std::map<std::string, std::pair<bool, uint64_t>> got;
  for (auto& [k, n] : all) got[k] = {n.storage, n.size};
  std::map<std::string, std::pair<bool, uint64_t>> want = {
      {"Root", {false, 12}}, {"0", {true, 0}}, {"0/Song", {false, 5000}},
      {"0/Wave-1", {true, 0}}, {"0/Wave-1/Data", {false, 20}}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(all["0/Song"].data, Pattern(1, 5000));

  Ref<IEnumSTATSTG> e;
  ASSERT_EQ(root->EnumElements(0, nullptr, 0, &e), S_OK);
  STATSTG st[3];
  ULONG n = 0;
  // Asking for three of two elements gives S_FALSE along with the two that exist. Nested elements
  // are not counted, since the enumerator covers one level.
  EXPECT_EQ(e->Next(3, st, &n), S_FALSE);
  EXPECT_EQ(n, 2u);
  // Each name was allocated for the caller, who has to free it.
  for (ULONG i = 0; i < n; ++i) CoTaskMemFree(st[i].pwcsName);
  ASSERT_EQ(e->Reset(), S_OK);
  // Skipping exactly to the end still succeeds. One further step has nothing to pass and returns
  // S_FALSE.
  EXPECT_EQ(e->Skip(2), S_OK);
  EXPECT_EQ(e->Skip(1), S_FALSE);
}

TEST_F(StorageFile, HundredsOfEntriesAllOpenByNameAnyCase) {
  std::u16string path = Path("many.stg");
  {
    Ref<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &root), S_OK);
    // 7919 and 1000 share no factor, so the 600 numbers differ and come out of order: 0, 919, 838
    // and so on. Sizes run from 0 to 8, which includes empty streams.
    for (int i = 0; i < 600; ++i)
      ASSERT_EQ(PutStream(root, U16("Item" + std::to_string(i * 7919 % 1000)).c_str(), Pattern(i, i % 9)), S_OK);
  }
  Ref<IStorage> root;
  ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenR, nullptr, 0, &root), S_OK);
  std::map<std::string, Node> all;
  ASSERT_EQ(Walk(root, &all), S_OK);
  // Walking counts the entries, while the loop below looks each one up by name. The two reach the
  // directory in different ways.
  EXPECT_EQ(all.size(), 600u);
  for (int i = 0; i < 600; ++i) {
    std::string name = "ITEM" + std::to_string(i * 7919 % 1000);  // names match without case
    HRESULT hr;
    EXPECT_EQ(GetStream(root, U16(name).c_str(), &hr), Pattern(i, i % 9)) << name;
  }
}

TEST_F(StorageFile, RenameAndDestroyElements) {
  std::u16string path = Path("edit.stg");
  {
    Ref<IStorage> root, sub;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &root), S_OK);
    ASSERT_EQ(PutStream(root, u"keep", Pattern(1, 10)), S_OK);
    ASSERT_EQ(PutStream(root, u"old", Pattern(2, 6000)), S_OK);
    ASSERT_EQ(root->CreateStorage(u"dir", kCreate, 0, 0, &sub), S_OK);
    ASSERT_EQ(PutStream(sub, u"inner", Pattern(3, 9000)), S_OK);
    // The storage is released before it is destroyed below, where the open stream "keep" shows
    // that an element in use is refused.
    sub.reset();
    // A rename does not replace an element that already has the new name. Both must remain, as the
    // later steps use "old" and "keep" again.
    EXPECT_EQ(root->RenameElement(u"old", u"keep"), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->RenameElement(u"none", u"x"), STG_E_FILENOTFOUND);
    ASSERT_EQ(root->RenameElement(u"old", u"new"), S_OK);
    Ref<IStream> open;
    ASSERT_EQ(root->OpenStream(u"keep", nullptr, kOpenRW, 0, &open), S_OK);
    EXPECT_EQ(root->DestroyElement(u"keep"), STG_E_ACCESSDENIED);  // still open
    open.reset();
    // Destroying a storage takes its contents along: "inner" must be missing from the walk after
    // reopening.
    ASSERT_EQ(root->DestroyElement(u"dir"), S_OK);
    EXPECT_EQ(root->DestroyElement(u"dir"), STG_E_FILENOTFOUND);
  }
  // Taken with the file closed, as the measure for the reuse check at the end.
  auto before = std::filesystem::file_size(File("edit.stg"));
  Ref<IStorage> root;
  ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenRW, nullptr, 0, &root), S_OK);
  std::map<std::string, Node> all;
  ASSERT_EQ(Walk(root, &all), S_OK);
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(all["new"].data, Pattern(2, 6000));
  EXPECT_EQ(all["keep"].data, Pattern(1, 10));
  // Space freed inside the file is used again.
  ASSERT_EQ(root->DestroyElement(u"new"), S_OK);
  ASSERT_EQ(PutStream(root, u"again", Pattern(4, 6000), 6000), S_OK);
  // The storage is released before the size is read, so the finished file is what gets compared.
  root.reset();
  EXPECT_LE(std::filesystem::file_size(File("edit.stg")), before);
}

TEST_F(StorageFile, ClassAndStateBitsSurviveReopenAndStatNamesTheFile) {
  std::u16string path = Path("class.stg");
  {
    Ref<IStorage> root, sub;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &root), S_OK);
    ASSERT_EQ(root->SetClass(kSomeClass), S_OK);
    ASSERT_EQ(root->CreateStorage(u"sub", kCreate, 0, 0, &sub), S_OK);
    // The second argument is a mask: of the bits 0xF0, those in 0x30 are taken, which leaves 0x30.
    ASSERT_EQ(sub->SetStateBits(0xF0, 0x30), S_OK);
  }
  Ref<IStorage> root, sub;
  ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenR, nullptr, 0, &root), S_OK);
  STATSTG st;
  ASSERT_EQ(root->Stat(&st, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(st.clsid, kSomeClass);
  EXPECT_EQ(st.type, STGTY_STORAGE);
  // The root answers with the path of its file, while the inner storage below answers with its
  // element name.
  EXPECT_EQ(Narrow(st.pwcsName), File("class.stg"));
  CoTaskMemFree(st.pwcsName);
  ASSERT_EQ(root->OpenStorage(u"sub", nullptr, kOpenR, nullptr, 0, &sub), S_OK);
  ASSERT_EQ(sub->Stat(&st, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(st.grfStateBits, 0x30u);
  EXPECT_EQ(Narrow(st.pwcsName), "sub");
  CoTaskMemFree(st.pwcsName);
}

TEST_F(StorageFile, CopyToCopiesTheWholeTreeExceptExcludedNames) {
  Ref<IStorage> src, dst, a;
  ASSERT_EQ(StgCreateDocfile(Path("src.stg").c_str(), kCreate, 0, &src), S_OK);
  ASSERT_EQ(src->SetClass(kSomeClass), S_OK);
  ASSERT_EQ(PutStream(src, u"top", Pattern(1, 100)), S_OK);
  ASSERT_EQ(PutStream(src, u"skip", Pattern(2, 100)), S_OK);
  ASSERT_EQ(src->CreateStorage(u"a", kCreate, 0, 0, &a), S_OK);
  ASSERT_EQ(PutStream(a, u"deep", Pattern(3, 50000)), S_OK);
  // Nothing inside the source is left open while it is copied.
  a.reset();
  ASSERT_EQ(StgCreateDocfile(Path("dst.stg").c_str(), kCreate, 0, &dst), S_OK);
  OLECHAR skip[] = u"skip";
  // The exclusion list ends with a null pointer, which the copy needs to find its end.
  LPOLESTR exclude[] = {skip, nullptr};
  ASSERT_EQ(src->CopyTo(0, nullptr, exclude, dst), S_OK);
  ASSERT_EQ(src->OpenStorage(u"a", nullptr, kOpenRW, nullptr, 0, &a), S_OK);
  // The destination lies inside the source, so a copy would keep meeting its own output. It is
  // refused.
  EXPECT_EQ(src->CopyTo(0, nullptr, nullptr, a), STG_E_ACCESSDENIED);  // into itself
  std::map<std::string, Node> all;
  ASSERT_EQ(Walk(dst, &all), S_OK);
  // The three are "top", "a" and "a/deep". The excluded "skip" is absent.
  EXPECT_EQ(all.size(), 3u);
  EXPECT_EQ(all["top"].data, Pattern(1, 100));
  EXPECT_EQ(all["a/deep"].data, Pattern(3, 50000));
  STATSTG st;
  // The class id belongs to the root itself and must be copied along with the elements.
  ASSERT_EQ(dst->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.clsid, kSomeClass);
}

TEST_F(StorageFile, ObjectsAnswerTheirInterfaces) {
  Ref<IStorage> root;
  ASSERT_EQ(StgCreateDocfile(Path("qi.stg").c_str(), kCreate, 0, &root), S_OK);
  Ref<IStream> stream, memory;
  ASSERT_EQ(root->CreateStream(u"s", kCreate, 0, 0, &stream), S_OK);
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &memory), S_OK);
  Ref<ILockBytes> bytes;
  ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
  Ref<IEnumSTATSTG> elements;
  ASSERT_EQ(root->EnumElements(0, nullptr, 0, &elements), S_OK);
  // Both kinds of stream must answer for the base interface ISequentialStream as well as for
  // IStream. The E_NOINTERFACE rows check that an object does not claim an interface of another
  // kind.
  struct Case {
    const char* what;
    IUnknown* object;
    const IID& iid;
    HRESULT want;
  } cases[] = {
      {"storage", root, IID_IStorage, S_OK},          {"storage", root, IID_IUnknown, S_OK},
      {"storage", root, IID_IStream, E_NOINTERFACE},  {"stream", stream, IID_ISequentialStream, S_OK},
      {"stream", stream, IID_IStream, S_OK},          {"stream", stream, IID_IStorage, E_NOINTERFACE},
      {"memory", memory, IID_ISequentialStream, S_OK}, {"bytes", bytes, IID_ILockBytes, S_OK},
      {"bytes", bytes, IID_IStream, E_NOINTERFACE},   {"enum", elements, IID_IEnumSTATSTG, S_OK},
  };
  for (const Case& c : cases) {
    void* p = nullptr;
    EXPECT_EQ(c.object->QueryInterface(c.iid, &p), c.want) << c.what;
    // A successful query hands out a reference that has to be given back. After a refusal the
    // pointer is null.
    if (p) static_cast<IUnknown*>(p)->Release();
  }
}

// ---- Modes, names and errors ----

TEST_F(StorageFile, ElementErrors) {
  Ref<IStorage> root;
  ASSERT_EQ(StgCreateDocfile(Path("err.stg").c_str(), kCreate, 0, &root), S_OK);
  ASSERT_EQ(PutStream(root, u"s", Pattern(1, 10)), S_OK);
  Ref<IStream> s;
  Ref<IStorage> sub;
  // The calls run from top to bottom as the table is filled, before any result is checked. Passing
  // &s releases what the previous row left there, so the last row, the longest name allowed,
  // leaves its own stream open and "s" free for the checks below.
  struct Case {
    const char* what;
    HRESULT got, want;
  } cases[] = {
      {"create existing", root->CreateStream(u"s", kOpenRW, 0, 0, &s), STG_E_FILEALREADYEXISTS},
      {"open missing", root->OpenStream(u"t", nullptr, kOpenR, 0, &s), STG_E_FILENOTFOUND},
      {"stream as storage", root->OpenStorage(u"s", nullptr, kOpenR, nullptr, 0, &sub), STG_E_FILENOTFOUND},
      {"empty name", root->CreateStream(u"", kCreate, 0, 0, &s), STG_E_INVALIDNAME},
      {"32 characters", root->CreateStream(u"abcdefghijklmnopqrstuvwxyz012345", kCreate, 0, 0, &s), STG_E_INVALIDNAME},
      {"slash", root->CreateStream(u"a/b", kCreate, 0, 0, &s), STG_E_INVALIDNAME},
      {"bang", root->CreateStorage(u"a!", kCreate, 0, 0, &sub), STG_E_INVALIDNAME},
      {"not exclusive", root->OpenStream(u"s", nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, 0, &s), STG_E_INVALIDFLAG},
      {"transacted", root->CreateStorage(u"t", kCreate | STGM_TRANSACTED, 0, 0, &sub), STG_E_INVALIDFLAG},
      {"bad access", root->OpenStream(u"s", nullptr, 3 | STGM_SHARE_EXCLUSIVE, 0, &s), STG_E_INVALIDFLAG},
      {"31 characters", root->CreateStream(u"abcdefghijklmnopqrstuvwxyz01234", kCreate, 0, 0, &s), S_OK},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  Ref<IStream> first, second;
  ASSERT_EQ(root->OpenStream(u"s", nullptr, kOpenRW, 0, &first), S_OK);
  // Exclusive use also holds within one storage object: a second open of the same stream is
  // refused while the first lives, and the out pointer stays null.
  EXPECT_EQ(root->OpenStream(u"s", nullptr, kOpenRW, 0, &second), STG_E_ACCESSDENIED);
  EXPECT_EQ(second.p, nullptr);
}

TEST_F(StorageFile, ReadOnlyStorageRefusesChanges) {
  std::u16string path = Path("ro.stg");
  {
    Ref<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &root), S_OK);
    ASSERT_EQ(PutStream(root, u"s", Pattern(1, 10)), S_OK);
  }
  Ref<IStorage> root, sub;
  Ref<IStream> s;
  ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenR, nullptr, 0, &root), S_OK);
  EXPECT_EQ(root->CreateStream(u"t", kCreate, 0, 0, &s), STG_E_ACCESSDENIED);
  EXPECT_EQ(root->CreateStorage(u"t", kCreate, 0, 0, &sub), STG_E_ACCESSDENIED);
  // An element cannot be opened with more access than its storage was opened with.
  EXPECT_EQ(root->OpenStream(u"s", nullptr, kOpenRW, 0, &s), STG_E_ACCESSDENIED);
  EXPECT_EQ(root->DestroyElement(u"s"), STG_E_ACCESSDENIED);
  EXPECT_EQ(root->RenameElement(u"s", u"t"), STG_E_ACCESSDENIED);
  EXPECT_EQ(root->SetClass(kSomeClass), STG_E_ACCESSDENIED);
  // The refused open above must not have left "s" marked as in use, or this exclusive open would
  // fail.
  ASSERT_EQ(root->OpenStream(u"s", nullptr, kOpenR, 0, &s), S_OK);
  ULONG done;
  // The stream opened for reading must itself refuse to write.
  EXPECT_EQ(s->Write("x", 1, &done), STG_E_ACCESSDENIED);
}

TEST_F(StorageFile, FileLevelErrors) {
  // Each temporary stream is closed at the end of its statement, so the text is on disk before the
  // file is opened. The second file is shorter than the eight-byte signature.
  std::ofstream(File("plain.txt")) << "just some text that is not a compound file";
  std::ofstream(File("tiny.txt")) << "ab";
  Ref<IStorage> root;
  std::u16string existing = Path("exists.stg");
  ASSERT_EQ(StgCreateDocfile(existing.c_str(), kCreate, 0, &root), S_OK);
  // Released so that the rows below do not meet a file in exclusive use.
  root.reset();
  // A missing file and a missing folder have different codes. A file that is not a compound file
  // gives STG_E_FILEALREADYEXISTS when opened, but S_FALSE from StgIsStorageFile, where that is an
  // answer and not an error.
  struct Case {
    const char* what;
    HRESULT got, want;
  } cases[] = {
      {"open missing", StgOpenStorage(Path("none.stg").c_str(), nullptr, kOpenR, nullptr, 0, &root), STG_E_FILENOTFOUND},
      {"missing folder", StgOpenStorage(Path("no/none.stg").c_str(), nullptr, kOpenR, nullptr, 0, &root), STG_E_PATHNOTFOUND},
      {"create in missing folder", StgCreateDocfile(Path("no/new.stg").c_str(), kCreate, 0, &root), STG_E_PATHNOTFOUND},
      {"create existing", StgCreateDocfile(existing.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root), STG_E_FILEALREADYEXISTS},
      {"create read-only", StgCreateDocfile(Path("r.stg").c_str(), STGM_CREATE | STGM_SHARE_EXCLUSIVE, 0, &root), STG_E_INVALIDFLAG},
      {"plain file", StgOpenStorage(Path("plain.txt").c_str(), nullptr, kOpenR, nullptr, 0, &root), STG_E_FILEALREADYEXISTS},
      {"tiny file", StgOpenStorage(Path("tiny.txt").c_str(), nullptr, kOpenR, nullptr, 0, &root), STG_E_FILEALREADYEXISTS},
      {"is storage", StgIsStorageFile(existing.c_str()), S_OK},
      {"is not storage", StgIsStorageFile(Path("plain.txt").c_str()), S_FALSE},
      {"is missing", StgIsStorageFile(Path("none.stg").c_str()), STG_E_FILENOTFOUND},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // The refused creation must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(File("r.stg")));
}

// A directory entry may claim a stream size that its sector chain cannot hold: opening such a
// stream is refused, so no reader sizes a buffer by the claim.
TEST_F(StorageFile, StreamClaimingMoreThanItsChainIsRefused) {
  const std::string file = File("claim.stg");
  {
    Ref<IStorage> root;
    ASSERT_EQ(StgCreateDocfile(Path("claim.stg").c_str(), kCreate, 0, &root), S_OK);
    // 5000 bytes are stored in sectors, while the 100 and 700 bytes go to the mini stream, so both
    // kinds of chain are tested.
    ASSERT_EQ(PutStream(root, u"BigClaim", std::vector<uint8_t>(5000, 7)), S_OK);
    ASSERT_EQ(PutStream(root, u"MiniClaim", std::vector<uint8_t>(100, 9)), S_OK);
    ASSERT_EQ(PutStream(root, u"Honest", std::vector<uint8_t>(700, 1)), S_OK);
  }
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Directory entries start with the UTF-16 name; the size is at offset 120.
  auto setSize = [&](const std::u16string& name, uint32_t size) {
    std::vector<uint8_t> key;
    for (char16_t c : name) {
      key.push_back(uint8_t(c));
      key.push_back(uint8_t(c >> 8));
    }
    // The terminator is part of the key, so a longer name that merely starts with this one does
    // not match.
    key.push_back(0);
    key.push_back(0);
    auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    ASSERT_NE(at, bytes.end());
    const size_t entry = size_t(at - bytes.begin());
    // The header is 512 bytes and entries are 128, so an entry starts at a multiple of 128. A
    // match elsewhere would not be the start of an entry.
    ASSERT_EQ(entry % 128, 0u);
    for (int i = 0; i < 4; ++i) bytes[entry + 120 + i] = uint8_t(size >> (8 * i));
  };
  // The real chain is ten sectors, 5120 bytes, far less than the size claimed here.
  setSize(u"BigClaim", 0x7FFFFF00u);
  // 4000 stays below the cut-off, so the stream is still looked up in the mini stream, where its
  // chain holds two mini sectors, 128 bytes.
  setSize(u"MiniClaim", 4000);
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

  Ref<IStorage> root;
  // Opening the file still succeeds. The refusal belongs to the stream concerned, so "Honest"
  // stays readable next to the two bad ones.
  ASSERT_EQ(StgOpenStorage(Path("claim.stg").c_str(), nullptr, kOpenR, nullptr, 0, &root), S_OK);
  for (const char16_t* name : {u"BigClaim", u"MiniClaim"}) {
    Ref<IStream> s;
    EXPECT_EQ(root->OpenStream(name, nullptr, kOpenR, 0, &s), STG_E_DOCFILECORRUPT);
  }
  HRESULT hr = E_FAIL;
  EXPECT_EQ(GetStream(root, u"Honest", &hr), std::vector<uint8_t>(700, 1));
  EXPECT_EQ(hr, S_OK);
}

TEST_F(StorageFile, ShareModesBetweenOpeners) {
  std::u16string path = Path("share.stg");
  Ref<IStorage> writer, reader, other;
  ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &writer), S_OK);
  // The creator still holds the file exclusively, so even a reader is turned away until `writer`
  // is released.
  EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &reader),
            STG_E_SHAREVIOLATION);
  writer.reset();
  ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &reader), S_OK);
  // Two openers that both read and deny writing can share the file. A writer is then refused for
  // as long as either of them lives.
  EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &other), S_OK);
  EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenRW, nullptr, 0, &writer), STG_E_SHAREVIOLATION);
}

TEST_F(StorageFile, TemporaryFileGetsANameAndGoesWhenAsked) {
  const char* old = getenv("TMPDIR");
  // The value is copied because the pointer from getenv may not outlast the setenv below.
  std::string saved = old ? old : "";
  setenv("TMPDIR", dir_.c_str(), 1);
  for (bool deleteOnRelease : {false, true}) {
    Ref<IStorage> root;
    // A null name asks for a temporary file, which has to appear in the folder that TMPDIR names.
    ASSERT_EQ(StgCreateDocfile(nullptr, kCreate | (deleteOnRelease ? STGM_DELETEONRELEASE : 0), 0, &root), S_OK);
    STATSTG st;
    ASSERT_EQ(root->Stat(&st, STATFLAG_DEFAULT), S_OK);
    // The name is fetched while the storage is open, as there is no way to ask for it after the
    // release.
    std::string name = Narrow(st.pwcsName);
    CoTaskMemFree(st.pwcsName);
    EXPECT_EQ(std::filesystem::path(name).parent_path(), std::filesystem::path(dir_));
    ASSERT_EQ(PutStream(root, u"s", Pattern(1, 10)), S_OK);
    root.reset();
    // The file goes on release if STGM_DELETEONRELEASE was given and stays otherwise.
    EXPECT_EQ(std::filesystem::exists(name), !deleteOnRelease) << name;
  }
  // The environment belongs to the whole process, so the old state is restored for later tests,
  // including the state of not being set.
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
}

// ---- Memory ----

TEST(StorageMemory, CompoundFileOnGlobalMemoryReopens) {
  HGLOBAL block = nullptr;
  {
    Ref<ILockBytes> bytes;
    // FALSE leaves the block alive when the byte array is released, so it can be read after this
    // scope. The second byte array below is given TRUE and takes over freeing it.
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, FALSE, &bytes), S_OK);
    Ref<IStorage> root, sub;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, kCreate, 0, &root), S_OK);
    ASSERT_EQ(root->CreateStorage(u"Brevano Event Transform", kCreate, 0, 0, &sub), S_OK);
    ASSERT_EQ(PutStream(sub, u"Brevano Event", Pattern(5, 3000)), S_OK);
    sub.reset();
    root.reset();
    // The handle is fetched after the storages are released, once the file is complete.
    ASSERT_EQ(GetHGlobalFromILockBytes(bytes, &block), S_OK);
  }
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block) % 512, 0u);
  Ref<ILockBytes> bytes;
  ASSERT_EQ(CreateILockBytesOnHGlobal(block, TRUE, &bytes), S_OK);
  EXPECT_EQ(StgIsStorageILockBytes(bytes), S_OK);
  Ref<IStorage> root;
  ASSERT_EQ(StgOpenStorageOnILockBytes(bytes, nullptr, kOpenR, nullptr, 0, &root), S_OK);
  std::map<std::string, Node> all;
  ASSERT_EQ(Walk(root, &all), S_OK);
  EXPECT_EQ(all["Brevano Event Transform/Brevano Event"].data, Pattern(5, 3000));
  // Without STGM_CREATE, bytes that already hold a compound file are not overwritten. Passing
  // &root has released the reading storage before the call.
  EXPECT_EQ(StgCreateDocfileOnILockBytes(bytes, kOpenRW, 0, &root), STG_E_FILEALREADYEXISTS);
}

TEST(StorageMemory, CompoundFileInsideAStreamsBlock) {
  // A stream's block carries a compound file written through a byte array on the same block.
  Ref<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  HGLOBAL block = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
  {
    Ref<ILockBytes> bytes;
    // FALSE, because the stream owns this block and frees it. The byte array merely borrows it.
    ASSERT_EQ(CreateILockBytesOnHGlobal(block, FALSE, &bytes), S_OK);
    Ref<IStorage> root;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, kCreate, 0, &root), S_OK);
    ASSERT_EQ(PutStream(root, u"DOCPARAMS", Pattern(9, 700)), S_OK);
  }
  STATSTG st;
  ASSERT_EQ(stream->Stat(&st, STATFLAG_NONAME), S_OK);
  // The block grew through the byte array, not through the stream, yet the stream must report the
  // present size.
  EXPECT_EQ(st.cbSize.QuadPart, GlobalSize(block));
  uint8_t head[8];
  ULONG got;
  // Writing through the byte array did not move the stream's position, so this reads from byte 0,
  // where the eight-byte signature lies.
  ASSERT_EQ(stream->Read(head, 8, &got), S_OK);
  EXPECT_EQ(head[0], 0xD0);
  EXPECT_EQ(head[7], 0xE1);
  Ref<ILockBytes> bytes;
  ASSERT_EQ(CreateILockBytesOnHGlobal(block, FALSE, &bytes), S_OK);
  Ref<IStorage> root;
  ASSERT_EQ(StgOpenStorageOnILockBytes(bytes, nullptr, kOpenRW, nullptr, 0, &root), S_OK);
  EXPECT_EQ(GetStream(root, u"DOCPARAMS"), Pattern(9, 700));
}

TEST(StorageMemory, StreamOnGlobalMemory) {
  Ref<IStream> s, clone, copy;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
  std::vector<uint8_t> data = Pattern(3, 10000);
  ULONG done;
  ASSERT_EQ(s->Write(data.data(), ULONG(data.size()), &done), S_OK);
  LARGE_INTEGER move;
  move.QuadPart = 100;
  ASSERT_EQ(s->Seek(move, STREAM_SEEK_SET, nullptr), S_OK);
  // The clone starts at the same position, 100, but moves on its own. Both reads below must
  // therefore return bytes 100 to 109.
  ASSERT_EQ(s->Clone(&clone), S_OK);
  uint8_t a[10], b[10];
  ASSERT_EQ(clone->Read(a, 10, &done), S_OK);
  ASSERT_EQ(s->Read(b, 10, &done), S_OK);
  EXPECT_EQ(std::vector<uint8_t>(a, a + 10), std::vector<uint8_t>(data.begin() + 100, data.begin() + 110));
  EXPECT_EQ(std::vector<uint8_t>(a, a + 10), std::vector<uint8_t>(b, b + 10));
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &copy), S_OK);
  ULARGE_INTEGER all, read, written;
  // The largest possible count means "to the end". Copying stops when the source has no more,
  // after 10000 - 110 = 9890 bytes.
  all.QuadPart = ~0ull;
  ASSERT_EQ(s->CopyTo(copy, all, &read, &written), S_OK);
  EXPECT_EQ(read.QuadPart, 10000u - 110);
  EXPECT_EQ(written.QuadPart, read.QuadPart);
  ULARGE_INTEGER size;
  size.QuadPart = 20;
  ASSERT_EQ(s->SetSize(size), S_OK);
  HGLOBAL h;
  ASSERT_EQ(GetHGlobalFromStream(s, &h), S_OK);
  // Shrinking the stream shrinks the block behind it, not just a size kept beside it.
  EXPECT_EQ(GlobalSize(h), 20u);
  Ref<IStorage> root;
  EXPECT_EQ(GetHGlobalFromStream(nullptr, &h), E_INVALIDARG);
}

TEST(StorageMemory, StreamWrittenInPiecesSizesToItsBytes) {
  // However a stream's block grows underneath, its size is the bytes written: the stream's
  // own answers, and the handle's once it is handed out and written on.
  Ref<IStream> s;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
  std::vector<uint8_t> expect;
  // Asks for the size in two ways, through Stat and by seeking to the end, then returns to the old
  // position so that the next write goes on where the last one stopped.
  auto sizes = [&](uint64_t want) {
    STATSTG st;
    ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, want);
    LARGE_INTEGER none{};
    ULARGE_INTEGER end, back;
    LARGE_INTEGER here{};
    ASSERT_EQ(s->Seek(none, STREAM_SEEK_CUR, &back), S_OK);
    ASSERT_EQ(s->Seek(none, STREAM_SEEK_END, &end), S_OK);
    EXPECT_EQ(end.QuadPart, want);
    here.QuadPart = LONGLONG(back.QuadPart);
    ASSERT_EQ(s->Seek(here, STREAM_SEEK_SET, nullptr), S_OK);
  };
  ULONG done;
  // The pieces bring the total to 1, 4096, 4103, 74103, 1122679 and 1122682 bytes, mixing tiny
  // steps with jumps far beyond the size so far.
  for (ULONG n : {1u, 4095u, 7u, 70000u, 1u << 20, 3u}) {
    const std::vector<uint8_t> piece = Pattern(n % 251, n);
    ASSERT_EQ(s->Write(piece.data(), n, &done), S_OK);
    EXPECT_EQ(done, n);
    expect.insert(expect.end(), piece.begin(), piece.end());
    sizes(expect.size());
  }
  // A write past the end leaves zeros between.
  LARGE_INTEGER past;
  // Five bytes past the end, so the stream gains five zeros and then "ab".
  past.QuadPart = LONGLONG(expect.size() + 5);
  ASSERT_EQ(s->Seek(past, STREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(s->Write("ab", 2, &done), S_OK);
  expect.insert(expect.end(), {0, 0, 0, 0, 0, 'a', 'b'});
  sizes(expect.size());
  // A read from the end stops at the bytes written.
  std::vector<uint8_t> tail(16, 0xEE);
  LARGE_INTEGER last;
  last.QuadPart = -4;
  ASSERT_EQ(s->Seek(last, STREAM_SEEK_END, nullptr), S_OK);
  ASSERT_EQ(s->Read(tail.data(), 16, &done), S_OK);
  EXPECT_EQ(done, 4u);
  ULARGE_INTEGER size;
  size.QuadPart = expect.size() - 1000;
  ASSERT_EQ(s->SetSize(size), S_OK);
  expect.resize(expect.size() - 1000);
  sizes(expect.size());
  HGLOBAL h;
  ASSERT_EQ(GetHGlobalFromStream(s, &h), S_OK);
  ASSERT_EQ(GlobalSize(h), expect.size());
  const auto* p = static_cast<const uint8_t*>(GlobalLock(h));
  // Compares the whole block, so the growth, the zero gap and the shrinking are all checked byte
  // for byte.
  EXPECT_TRUE(std::equal(expect.begin(), expect.end(), p));
  GlobalUnlock(h);
  // Written on after the handle is out, the handle keeps its size in step.
  ASSERT_EQ(s->Seek(LARGE_INTEGER{}, STREAM_SEEK_END, nullptr), S_OK);
  ASSERT_EQ(s->Write("xyz", 3, &done), S_OK);
  // `expect` is not extended by the last write, hence the added 3 here and below.
  EXPECT_EQ(GlobalSize(h), expect.size() + 3);
  sizes(expect.size() + 3);
}

TEST(StorageMemory, LargeStreamNeedsExtraFatLocationSectors) {
  // Past 109 FAT sectors (about 7 MB) the locations continue in DIFAT sectors.
  std::vector<uint8_t> data = Pattern(11, 9 * 1024 * 1024);
  Ref<ILockBytes> bytes;
  ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
  {
    Ref<IStorage> root;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, kCreate, 0, &root), S_OK);
    // 9 MB is 18432 sectors of data, whose links fill 144 FAT sectors.
    ASSERT_EQ(PutStream(root, u"big", data, 1 << 20), S_OK);
  }
  HGLOBAL h;
  ASSERT_EQ(GetHGlobalFromILockBytes(bytes, &h), S_OK);
  auto* p = static_cast<const uint8_t*>(GlobalLock(h));
  uint32_t numFat = p[44] | p[45] << 8 | p[46] << 16 | uint32_t(p[47]) << 24;
  uint32_t numDifat = p[72] | p[73] << 8 | p[74] << 16 | uint32_t(p[75]) << 24;
  GlobalUnlock(h);
  // The header has room for 109 FAT locations. The 35 or more left over fit in one DIFAT sector,
  // which holds 127 and a link to the next.
  EXPECT_GT(numFat, 109u);
  EXPECT_EQ(numDifat, 1u);
  Ref<IStorage> root;
  ASSERT_EQ(StgOpenStorageOnILockBytes(bytes, nullptr, kOpenR, nullptr, 0, &root), S_OK);
  // Compared as a bool so that a mismatch does not print 9 MB of data.
  EXPECT_EQ(GetStream(root, u"big") == data, true);
}

}  // namespace
