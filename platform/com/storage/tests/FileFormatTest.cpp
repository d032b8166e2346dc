// The bytes of the compound file: header fields, the directory tree's order and colours, and
// damaged files that must fail with an STG_E_ code.
#include <gtest/gtest.h>

#include <functional>

#include "platform/com/storage/Storage.h"
#include "platform/com/storage/tests/Fixture.h"
#include "platform/win32/Global.h"

using namespace storage_test;

namespace {

using Bytes = std::vector<uint8_t>;

// The top byte is widened to unsigned before the shift, because a value of 0x80 or more shifted by
// 24 does not fit a signed int.
uint32_t Get32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Get16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

// Reads a small file's layout (one FAT sector is enough for these fixtures).
struct Layout {
  // The bytes are referenced, not copied, so the vector must outlive the Layout.
  const Bytes& b;
  // Sector 0 follows the 512-byte header, so sector 2 starts at byte 1536.
  static size_t Sector(uint32_t s) { return (size_t(s) + 1) * 512; }
  // Offset 76 is the first FAT location in the header. One FAT sector holds 128 four-byte links,
  // so this works for sectors 0 to 127.
  size_t FatAt(uint32_t s) const { return Sector(Get32(b, 76)) + 4 * s; }
  uint32_t Next(uint32_t s) const { return Get32(b, FatAt(s)); }
  // A directory sector holds four 128-byte entries. Entry 5 is therefore one link along the chain
  // from the header's start sector (offset 48), 128 bytes in.
  size_t Entry(uint32_t i) const {
    uint32_t s = Get32(b, 48);
    for (uint32_t k = 0; k < i / 4; ++k) s = Next(s);
    return Sector(s) + (i % 4) * 128;
  }
  std::u16string Name(uint32_t i) const {
    size_t e = Entry(i);
    std::u16string n;
    // The length at offset 64 is in bytes and counts the terminator: "big" stores 8, which is 4
    // units, and the loop copies 3. A stored length of 0 gives an empty name.
    for (size_t c = 0; c + 1 < Get16(b, e + 64) / 2u; ++c) n += char16_t(Get16(b, e + 2 * c));
    return n;
  }
  uint32_t Find(const std::u16string& name) const {
    // Eight entries are two directory sectors, enough for the five that Fixture() makes. A type
    // byte of 0 marks an unused entry and is passed over.
    for (uint32_t i = 0; i < 8; ++i)
      if (b[Entry(i) + 66] != 0 && Name(i) == name) return i;
    ADD_FAILURE() << "no entry";
    return 0;
  }
  // Offset 60 is the first mini FAT sector. Its links are found without following a chain, so `m`
  // must lie in that first sector.
  size_t MiniFatAt(uint32_t m) const { return Sector(Get32(b, 60)) + 4 * m; }
};

// Copies the block while it is locked. The handle stays with the byte array, so it is not freed
// here.
Bytes Contents(ILockBytes* bytes) {
  HGLOBAL h = nullptr;
  GetHGlobalFromILockBytes(bytes, &h);
  auto* p = static_cast<const uint8_t*>(GlobalLock(h));
  Bytes out(p, p + GlobalSize(h));
  GlobalUnlock(h);
  return out;
}

Bytes Build(const std::function<void(IStorage*)>& fill) {
  Ref<ILockBytes> bytes;
  EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
  {
    // This inner block releases the storage before Contents copies the bytes, so the file is read
    // after its writer has finished.
    Ref<IStorage> root;
    EXPECT_EQ(StgCreateDocfileOnILockBytes(bytes, kCreate, 0, &root), S_OK);
    fill(root);
  }
  return Contents(bytes);
}

// Opens bytes as a compound file on memory; on success walks it all and tries edits.
HRESULT OpenAndWalk(const Bytes& b) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, b.size());
  // An empty vector skips the lock and the copy, as there is nothing to move.
  if (!b.empty()) std::memcpy(GlobalLock(h), b.data(), b.size()), GlobalUnlock(h);
  Ref<ILockBytes> bytes;
  EXPECT_EQ(CreateILockBytesOnHGlobal(h, TRUE, &bytes), S_OK);
  Ref<IStorage> root;
  HRESULT hr = StgOpenStorageOnILockBytes(bytes, nullptr, kOpenR, nullptr, 0, &root);
  if (FAILED(hr)) return hr;
  std::map<std::string, Node> all;
  hr = Walk(root, &all);
  // The read-only storage is released before the same bytes are opened for writing.
  root.reset();
  // Edits on a damaged file fail or succeed, but never touch memory outside the file.
  Ref<IStorage> rw;
  if (SUCCEEDED(StgOpenStorageOnILockBytes(bytes, nullptr, kOpenRW, nullptr, 0, &rw))) {
    for (const char16_t* name : {u"small", u"big"}) {
      Ref<IStream> s;
      // Damage may have made the stream impossible to open, in which case the other edits still
      // run.
      if (FAILED(rw->OpenStream(name, nullptr, kOpenRW, 0, &s))) continue;
      ULONG done;
      s->Write("0123456789", 10, &done);
      ULARGE_INTEGER size;
      // 6000 is above the 4096-byte cut-off, so "small" (100 bytes) has to leave the mini stream,
      // while "big" (5000 bytes) needs 12 sectors instead of 10.
      size.QuadPart = 6000;
      s->SetSize(size);
    }
    rw->DestroyElement(u"sub");
  }
  // This is the result of the walk. The outcome of the edits is deliberately not part of it, so a
  // case's expected code speaks of opening and reading alone.
  return hr;
}

// "small" and "inner" lie below the cut-off and share the mini stream, while "big" has a
// ten-sector chain of its own. With the root and "sub" there are five entries, so the directory
// needs a second sector. The damage cases rely on each of these structures being present.
Bytes Fixture() {
  return Build([](IStorage* root) {
    ASSERT_EQ(PutStream(root, u"small", Pattern(1, 100)), S_OK);
    ASSERT_EQ(PutStream(root, u"big", Pattern(2, 5000), 5000), S_OK);
    Ref<IStorage> sub;
    ASSERT_EQ(root->CreateStorage(u"sub", kCreate, 0, 0, &sub), S_OK);
    ASSERT_EQ(PutStream(sub, u"inner", Pattern(3, 200)), S_OK);
  });
}

// ---- Header and directory ----

TEST(StorageFormat, NewFileHeader) {
  Bytes b = Build([](IStorage*) {});
  ASSERT_EQ(b.size(), 1536u);  // header, one directory sector, one FAT sector
  const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  EXPECT_TRUE(std::equal(sig, sig + 8, b.begin()));
  // A start sector of 0xFFFFFFFE is the end-of-chain mark, so an empty file has no mini FAT and no
  // DIFAT chain. 0xFFFFFFFF in the second FAT slot means that the slot is unused.
  struct Field {
    const char* what;
    uint32_t got, want;
  } fields[] = {
      {"minor version", Get16(b, 24), 0x3E}, {"major version", Get16(b, 26), 3},
      {"byte order", Get16(b, 28), 0xFFFE},  {"sector shift", Get16(b, 30), 9},
      {"mini shift", Get16(b, 32), 6},       {"directory sectors", Get32(b, 40), 0},
      {"FAT sectors", Get32(b, 44), 1},      {"cut-off", Get32(b, 56), 4096},
      {"mini FAT start", Get32(b, 60), 0xFFFFFFFE}, {"mini FAT sectors", Get32(b, 64), 0},
      {"DIFAT start", Get32(b, 68), 0xFFFFFFFE},    {"DIFAT sectors", Get32(b, 72), 0},
      {"second FAT slot", Get32(b, 80), 0xFFFFFFFF},
  };
  for (const Field& f : fields) EXPECT_EQ(f.got, f.want) << f.what;
  Layout l{b};
  EXPECT_EQ(l.Name(0), u"Root Entry");
  EXPECT_EQ(b[l.Entry(0) + 66], 5);
  EXPECT_EQ(l.Next(Get32(b, 76)), 0xFFFFFFFDu);  // the FAT sector is marked as one
}

// Checks one storage's sibling tree: search order by length then upper case, red-black rules.
int CheckTree(const Layout& l, uint32_t id, std::u16string* lo, std::u16string* hi, int* count) {
  // The result is the black height, with an absent node counting 1. A red leaf therefore returns 1
  // and a black leaf 2, and a black node over two red leaves also returns 2.
  if (id == 0xFFFFFFFF) return 1;
  ++*count;
  size_t e = l.Entry(id);
  std::u16string name = l.Name(id);
  // A shorter name sorts first whatever its letters, so "Nm37" comes before "name10". Equal
  // lengths are compared unit by unit after raising a to z to upper case.
  auto less = [](const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i) {
      char16_t x = a[i] >= u'a' && a[i] <= u'z' ? char16_t(a[i] - 32) : a[i];
      char16_t y = b[i] >= u'a' && b[i] <= u'z' ? char16_t(b[i] - 32) : b[i];
      if (x != y) return x < y;
    }
    return false;
  };
  // `lo` and `hi` are the nearest ancestors' names on either side, null where there is no bound.
  // The comparison is strict, so a duplicate name fails as well as a misplaced one.
  if (lo) {
    EXPECT_TRUE(less(*lo, name));
  }
  if (hi) {
    EXPECT_TRUE(less(name, *hi));
  }
  // Byte 67 of an entry is its colour, 0 for red and 1 for black.
  bool red = l.b[e + 67] == 0;
  uint32_t left = Get32(l.b, e + 68), right = Get32(l.b, e + 72);
  if (red) {
    for (uint32_t kid : {left, right})
      if (kid != 0xFFFFFFFF) {
        EXPECT_EQ(l.b[l.Entry(kid) + 67], 1) << "red node with a red child";
      }
  }
  // This node's name becomes the upper bound on its left and the lower bound on its right. That
  // checks a whole subtree against each ancestor, not just a child against its parent.
  int bl = CheckTree(l, left, lo, &name, count);
  int br = CheckTree(l, right, &name, hi, count);
  EXPECT_EQ(bl, br) << "black heights differ";
  return bl + (red ? 0 : 1);
}

TEST(StorageFormat, SiblingsFormAnOrderedRedBlackTree) {
  std::vector<std::u16string> names;
  for (int i = 0; i < 100; ++i) {
    // 37 and 101 share no factor, so the 100 numbers differ and arrive out of order: i = 1, 2, 3
    // give "Nm37", "longer_NAME_74" and "name10". The three prefixes mix lengths and letter case,
    // which exercises both parts of the order.
    std::string n = (i % 3 == 0 ? "name" : i % 3 == 1 ? "Nm" : "longer_NAME_") + std::to_string(i * 37 % 101);
    names.push_back(U16(n));
  }
  for (int count : {1, 2, 3, 7, 100}) {
    SCOPED_TRACE(count);
    Bytes b = Build([&](IStorage* root) {
      for (int i = 0; i < count; ++i) ASSERT_EQ(PutStream(root, names[i].c_str(), {}), S_OK);
    });
    Layout l{b};
    // Walk the directory sectors through the FAT for the larger trees.
    int seen = 0;
    // Offset 76 of the root entry names the top of its children's tree.
    uint32_t top = Get32(b, l.Entry(0) + 76);
    EXPECT_EQ(b[l.Entry(top) + 67], 1) << "root of the tree is black";
    CheckTree(l, top, nullptr, nullptr, &seen);
    // The count shows that every stream is reachable from the top. An entry that was written but
    // not linked would pass the order and colour checks unnoticed.
    EXPECT_EQ(seen, count);
  }
}

// ---- Damaged files ----

TEST(StorageFormat, DamagedFilesFailWithStorageErrors) {
  const Bytes good = Fixture();
  // The intact file must pass first, or a failure below could not be put down to the damage.
  ASSERT_EQ(OpenAndWalk(good), S_OK);
  Layout l{good};
  const uint32_t big = l.Find(u"big"), small = l.Find(u"small");
  // Offset 116 of an entry is its start: a sector number for "big", but a mini sector number for
  // "small", which is why the cases look that one up with MiniFatAt.
  const uint32_t bigStart = Get32(good, l.Entry(big) + 116);
  const uint32_t smallStart = Get32(good, l.Entry(small) + 116);
  const uint32_t dirStart = Get32(good, 48);
  const size_t root = l.Entry(0);

  // Input without the signature gives STG_E_FILEALREADYEXISTS, a bad header field
  // STG_E_INVALIDHEADER and a broken structure STG_E_DOCFILECORRUPT. One case expects success: its
  // second FAT slot names sector size / 512 - 1, which would begin exactly at the end of the file.
  // The lambdas take their offsets from `l`, which still refers to the intact bytes while they
  // change a copy.
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    HRESULT want;
  } cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, STG_E_FILEALREADYEXISTS},
      {"signature", [](Bytes& b) { b[3] = 0; }, STG_E_FILEALREADYEXISTS},
      {"header cut short", [](Bytes& b) { b.resize(300); }, STG_E_INVALIDHEADER},
      {"byte order", [](Bytes& b) { Put16(b, 28, 0xFEFF); }, STG_E_INVALIDHEADER},
      {"sector shift", [](Bytes& b) { Put16(b, 30, 10); }, STG_E_INVALIDHEADER},
      {"version 4 with small sectors", [](Bytes& b) { Put16(b, 26, 4); }, STG_E_INVALIDHEADER},
      {"mini sector shift", [](Bytes& b) { Put16(b, 32, 7); }, STG_E_INVALIDHEADER},
      {"cut-off", [](Bytes& b) { Put32(b, 56, 8192); }, STG_E_INVALIDHEADER},
      {"FAT sector count", [](Bytes& b) { Put32(b, 44, 0x7FFFFFFF); }, STG_E_DOCFILECORRUPT},
      {"FAT sector out of range", [](Bytes& b) { Put32(b, 76, 0x00FFFFFF); }, STG_E_DOCFILECORRUPT},
      {"missing second FAT sector", [](Bytes& b) { Put32(b, 44, 2); }, STG_E_DOCFILECORRUPT},
      {"unwritten FAT sector just past the end", [](Bytes& b) { Put32(b, 44, 2), Put32(b, 80, uint32_t(b.size() / 512 - 1)); }, S_OK},
      {"directory out of range", [](Bytes& b) { Put32(b, 48, 5000); }, STG_E_DOCFILECORRUPT},
      {"directory chain loops", [&](Bytes& b) { Put32(b, l.FatAt(dirStart), dirStart); }, STG_E_DOCFILECORRUPT},
      {"truncated to one sector", [](Bytes& b) { b.resize(1024); }, STG_E_DOCFILECORRUPT},
      {"truncated in stream data", [&](Bytes& b) { b.resize(Layout::Sector(bigStart + 2)); }, STG_E_DOCFILECORRUPT},
      {"stream chain loops", [&](Bytes& b) { Put32(b, l.FatAt(l.Next(bigStart)), bigStart); }, STG_E_DOCFILECORRUPT},
      {"stream chain leaves the file", [&](Bytes& b) { Put32(b, l.FatAt(bigStart), 0x00FFFFF0); }, STG_E_DOCFILECORRUPT},
      {"stream chain ends early", [&](Bytes& b) { Put32(b, l.FatAt(bigStart), 0xFFFFFFFE); }, STG_E_DOCFILECORRUPT},
      {"stream chain hits a free sector", [&](Bytes& b) { Put32(b, l.FatAt(bigStart), 0xFFFFFFFF); }, STG_E_DOCFILECORRUPT},
      {"stream size beyond its chain", [&](Bytes& b) { Put32(b, l.Entry(big) + 120, 1000000); }, STG_E_DOCFILECORRUPT},
      {"mini chain loops", [&](Bytes& b) { Put32(b, l.MiniFatAt(smallStart), smallStart); }, STG_E_DOCFILECORRUPT},
      {"mini stream shorter than its users", [&](Bytes& b) { Put32(b, root + 120, 64); }, STG_E_DOCFILECORRUPT},
      {"child out of range", [&](Bytes& b) { Put32(b, root + 76, 1000); }, STG_E_DOCFILECORRUPT},
      {"sibling is itself", [&](Bytes& b) { Put32(b, l.Entry(big) + 68, big); }, STG_E_DOCFILECORRUPT},
      {"sibling is the root", [&](Bytes& b) { Put32(b, l.Entry(big) + 72, 0); }, STG_E_DOCFILECORRUPT},
      {"unknown entry type", [&](Bytes& b) { b[l.Entry(big) + 66] = 7; }, STG_E_DOCFILECORRUPT},
      {"second root", [&](Bytes& b) { b[l.Entry(big) + 66] = 5; }, STG_E_DOCFILECORRUPT},
      {"root is a stream", [&](Bytes& b) { b[root + 66] = 2; }, STG_E_DOCFILECORRUPT},
      {"name length", [&](Bytes& b) { Put16(b, l.Entry(big) + 64, 70); }, STG_E_DOCFILECORRUPT},
      {"duplicate names", [&](Bytes& b) {
         // Renames "small" to "BIG", with 8 bytes of name including the terminator. It now equals
         // "big", as names match without regard to case.
         size_t e = l.Entry(small);
         Put16(b, e, 'B'), Put16(b, e + 2, 'I'), Put16(b, e + 4, 'G'), Put16(b, e + 6, 0), Put16(b, e + 64, 8);
       }, STG_E_DOCFILECORRUPT},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    c.damage(b);
    EXPECT_EQ(OpenAndWalk(b), c.want) << c.what;
  }
}

TEST(StorageFormat, EveryTruncationFailsCleanlyOrReadsWhatIsThere) {
  const Bytes good = Fixture();
  // 97 shares no factor with 512, so the cuts fall at shifting offsets within the sectors and not
  // just on their borders. The first size is 0, an empty file.
  for (size_t size = 0; size < good.size(); size += 97) {
    Bytes b(good.begin(), good.begin() + size);
    HRESULT hr = OpenAndWalk(b);
    // Success is allowed, because a cut may spare everything the walk needs. What is checked is
    // that a failure carries the storage facility.
    if (FAILED(hr)) {
      EXPECT_EQ(HRESULT_FACILITY(hr), 3u) << size;  // an STG_E_ code
    }
  }
}

}  // namespace
