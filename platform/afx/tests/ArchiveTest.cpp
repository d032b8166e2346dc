#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/Archive.h"
#include "platform/afx/Array.h"
#include "platform/afx/List.h"
#include "platform/afx/Map.h"
#include "platform/afx/tests/ArchiveFixture.h"

using afxtest::ArchiveCause;
using afxtest::ByteBuilder;
using afxtest::Bytes;
using afxtest::Load;
using afxtest::Store;

namespace {

// A port as the song file stores it: seven fields.
class CMidiPort : public CObject {
  DECLARE_SERIAL(CMidiPort)
 public:
  LONG type = 1;
  CString name;
  LONG device = 0;
  LONG subIndex = 0;
  LONG present = 0;
  LONG open = 0;
  CString id;

  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << type << name << device << subIndex << present << open << id;
    else
      ar >> type >> name >> device >> subIndex >> present >> open >> id;
  }
};
IMPLEMENT_SERIAL(CMidiPort, CObject, VERSIONABLE_SCHEMA | 1)

// A small object holding a 16-bit number.
class CTiny : public CObject {
  DECLARE_SERIAL(CTiny)
 public:
  WORD n = 0;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << n;
    else
      ar >> n;
  }
};
IMPLEMENT_SERIAL(CTiny, CObject, 1)

class CTiny2 : public CTiny {
  DECLARE_SERIAL(CTiny2)
};
IMPLEMENT_SERIAL(CTiny2, CTiny, 1)

// Counts its live instances, to show what a failed read leaves behind.
class CCounted : public CTiny {
  DECLARE_SERIAL(CCounted)
 public:
  static int live;
  CCounted() { ++live; }
  ~CCounted() override { --live; }
};
int CCounted::live = 0;
IMPLEMENT_SERIAL(CCounted, CTiny, 1)

// Records the schema the archive reports while reading.
class CVersioned : public CObject {
  DECLARE_SERIAL(CVersioned)
 public:
  UINT seenSchema = 0;
  void Serialize(CArchive& ar) override {
    if (ar.IsLoading()) seenSchema = ar.GetObjectSchema();
  }
};
IMPLEMENT_SERIAL(CVersioned, CObject, VERSIONABLE_SCHEMA | 2)

class CFixed : public CObject {
  DECLARE_SERIAL(CFixed)
 public:
  void Serialize(CArchive&) override {}
};
IMPLEMENT_SERIAL(CFixed, CObject, 2)

// A map that owns its objects, as the port maps do.
struct OwningMap : CMapWordToOb {
  ~OwningMap() override {
    for (POSITION pos = GetStartPosition(); pos;) {
      WORD key;
      CObject* value;
      GetNextAssoc(pos, key, value);
      delete value;
    }
  }
};

std::string NullId() { return "{00000000-0000-0000-0000-000000000000}"; }

// The song file's port map with two ports, as bytes: keys 1 and 2 share the map's first
// bucket, so the later key comes first; the second object refers to its class by index 1.
Bytes PortMapFixture() {
  return ByteBuilder()
      .u16(2)
      .u16(2)
      .newClass(1, "CMidiPort")
      .u32(1).str("Out B").u32(1).u32(0).u32(0).u32(0).str(NullId())
      .u16(1)
      .u16(0x8001)
      .u32(1).str("Out A").u32(0).u32(0).u32(0).u32(0).str(NullId())
      .b;
}

// ---- Primitives ----

TEST(ArchivePrimitives, WriteLittleEndianFields) {
  Bytes got = Store([](CArchive& ar) {
    ar << static_cast<BYTE>(0xAB) << static_cast<WORD>(0x1234) << static_cast<LONG>(-2)
       << static_cast<DWORD>(0xDEADBEEF) << 1.5f << -0.25 << static_cast<LONGLONG>(-3)
       << static_cast<ULONGLONG>(0x0102030405060708ull) << 'x' << static_cast<short>(-1)
       << 7;
  });
  Bytes want = ByteBuilder()
                   .u8(0xAB).u16(0x1234).u32(0xFFFFFFFE).u32(0xDEADBEEF)
                   .u32(0x3FC00000)                       // 1.5f
                   .u32(0).u32(0xBFD00000)                // -0.25
                   .u32(0xFFFFFFFD).u32(0xFFFFFFFF)       // -3 as 64 bits
                   .u32(0x05060708).u32(0x01020304)
                   .u8('x').u16(0xFFFF).u32(7)
                   .b;
  EXPECT_EQ(got, want);

  Load(want, [](CArchive& ar) {
    BYTE by; WORD w; LONG l; DWORD dw; float f; double d; LONGLONG ll; ULONGLONG ull;
    char c; short s; int i;
    ar >> by >> w >> l >> dw >> f >> d >> ll >> ull >> c >> s >> i;
    EXPECT_EQ(by, 0xAB);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(dw, 0xDEADBEEFu);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -0.25);
    EXPECT_EQ(ll, -3);
    EXPECT_EQ(ull, 0x0102030405060708ull);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(s, -1);
    EXPECT_EQ(i, 7);
  });
}

TEST(ArchivePrimitives, CountsEscapeAtFFFF) {
  struct Case {
    DWORD count;
    Bytes bytes;
  };
  const Case cases[] = {
      {0, ByteBuilder().u16(0).b},
      {0xFFFE, ByteBuilder().u16(0xFFFE).b},
      {0xFFFF, ByteBuilder().u16(0xFFFF).u32(0xFFFF).b},
      {0x12345, ByteBuilder().u16(0xFFFF).u32(0x12345).b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes);
    Load(c.bytes, [&](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), c.count); });
  }
}

// ---- Strings ----

TEST(ArchiveStrings, LengthPrefixesAtEachBoundary) {
  struct Case {
    size_t length;
    Bytes prefix;
  };
  const Case cases[] = {
      {0, ByteBuilder().u8(0).b},
      {254, ByteBuilder().u8(254).b},
      {255, ByteBuilder().u8(0xFF).u16(255).b},
      {0xFFFD, ByteBuilder().u8(0xFF).u16(0xFFFD).b},
      {0xFFFE, ByteBuilder().u8(0xFF).u16(0xFFFF).u32(0xFFFE).b},
      {0x10005, ByteBuilder().u8(0xFF).u16(0xFFFF).u32(0x10005).b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'q');
    if (!text.empty()) text.back() = '\xE9';  // bytes above 0x7F pass unchanged
    Bytes want = ByteBuilder().add(c.prefix).raw(text).b;
    EXPECT_EQ(Store([&](CArchive& ar) { ar << CString(text.data(), static_cast<int>(text.size())); }),
              want);
    Load(want, [&](CArchive& ar) {
      CString s;
      ar >> s;
      EXPECT_EQ(s.str(), text);
    });
  }
}

TEST(ArchiveStrings, PlainTextIsStoredAsAString) {
  const char* text = "abc";
  EXPECT_EQ(Store([&](CArchive& ar) { ar << "xy" << text; }),
            ByteBuilder().str("xy").str("abc").b);
}

TEST(ArchiveStrings, ReadsTheWideFormIntoAnsi) {
  // 0xFF 0xFFFE marks UTF-16 text; the length that follows counts characters.
  Bytes wide = ByteBuilder().u8(0xFF).u16(0xFFFE).u8(3).u16('a').u16(0xE9).u16('c').b;
  Load(wide, [](CArchive& ar) {
    CString s;
    ar >> s;
    EXPECT_EQ(s.str(), "a\xE9" "c");
  });
  Bytes longWide = ByteBuilder().u8(0xFF).u16(0xFFFE).u8(0xFF).u16(300).b;
  for (int i = 0; i < 300; ++i) longWide.insert(longWide.end(), {'z', 0});
  Load(longWide, [](CArchive& ar) {
    CString s;
    ar >> s;
    EXPECT_EQ(s.str(), std::string(300, 'z'));
  });
}

TEST(ArchiveStrings, DamagedLengthEndsTheArchiveWithoutClaimingMemory) {
  Bytes damaged = ByteBuilder().u8(0xFF).u16(0xFFFF).u32(0xFFFFFFF0).raw("abc").b;
  EXPECT_EQ(ArchiveCause([&] {
              Load(damaged, [](CArchive& ar) {
                CString s;
                ar >> s;
              });
            }),
            CArchiveException::endOfFile);
}

// ---- Objects: the song file's port map ----

TEST(ArchiveObjects, PortMapMatchesTheStoredForm) {
  OwningMap map;
  auto* a = new CMidiPort;
  a->name = "Out A";
  a->id = NullId().c_str();
  auto* b = new CMidiPort;
  b->name = "Out B";
  b->device = 1;
  b->id = NullId().c_str();
  map.SetAt(1, a);
  map.SetAt(2, b);
  EXPECT_EQ(Store([&](CArchive& ar) { map.Serialize(ar); }), PortMapFixture());

  OwningMap loaded;
  Load(PortMapFixture(), [&](CArchive& ar) { loaded.Serialize(ar); });
  ASSERT_EQ(loaded.GetCount(), 2);
  CObject* ob = nullptr;
  ASSERT_TRUE(loaded.Lookup(1, ob));
  ASSERT_TRUE(ob->IsKindOf(RUNTIME_CLASS(CMidiPort)));
  EXPECT_EQ(static_cast<CMidiPort*>(ob)->name, "Out A");
  EXPECT_EQ(static_cast<CMidiPort*>(ob)->id, NullId().c_str());
  ASSERT_TRUE(loaded.Lookup(2, ob));
  EXPECT_EQ(static_cast<CMidiPort*>(ob)->device, 1);
}

TEST(ArchiveObjects, NullNewClassKnownClassAndBackReference) {
  CTiny x, y;
  x.n = 5;
  y.n = 6;
  Bytes want = ByteBuilder()
                   .u16(0)                                  // null
                   .newClass(1, "CTiny").u16(5)             // class 1, object 2
                   .u16(2)                                  // x again
                   .u16(0x8001).u16(6)                      // object 3 of class 1
                   .u16(3)                                  // y again
                   .b;
  EXPECT_EQ(Store([&](CArchive& ar) {
              ar << static_cast<CObject*>(nullptr) << &x << &x << &y << &y;
            }),
            want);

  Load(want, [](CArchive& ar) {
    CObject *p0, *p1, *p2, *p3, *p4;
    ar >> p0 >> p1 >> p2 >> p3 >> p4;
    EXPECT_EQ(p0, nullptr);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(p3, p4);
    EXPECT_NE(p1, p3);
    EXPECT_EQ(static_cast<CTiny*>(p1)->n, 5);
    EXPECT_EQ(static_cast<CTiny*>(p3)->n, 6);
    delete p1;
    delete p3;
  });
}

// Reading an object of a class named before directly gives what ReadObject gives: the same
// object, table entry, schema and clean-up. Each step reads one object, directly where the
// direct read takes it, else through ReadObject.
#define READ_KNOWN(class_name)                                                  \
  [](CArchive& ar, const CRuntimeClass* requested) -> CObject* {                \
    return ar.ReadKnownObject<class_name>(RUNTIME_CLASS(class_name), requested); \
  }

// The same made from its stored bytes where they lie (`bytes` of them, the object's number
// first): whole, declined for the number 7, or with the number read after them as the rest.
template <class T, const CRuntimeClass* kClass, UINT kBytes, bool kDeclineSeven, bool kRest>
CObject* TakeKnown(CArchive& ar, const CRuntimeClass* requested) {
  auto make = [](const BYTE* at) -> T* {
    WORD n;
    std::memcpy(&n, at, sizeof n);
    if (kDeclineSeven && n == 7) return nullptr;
    auto* object = new T;
    if (!kRest) object->n = n;
    return object;
  };
  if constexpr (kRest)
    return ar.TakeKnownObject<T>(kClass, requested, kBytes, make, [](T* object, CArchive& a) { a >> object->n; });
  else
    return ar.TakeKnownObject<T>(kClass, requested, kBytes, make);
}
#define TAKE_KNOWN(class_name, bytes, declineSeven, rest) \
  TakeKnown<class_name, &class_name::class##class_name, bytes, declineSeven, rest>

TEST(ArchiveObjects, ObjectsOfAKnownClassReadDirectlyAsReadObjectReadsThem) {
  struct Step {
    bool direct;  // the direct read takes it
    WORD n;       // the object's number (CTiny), or the schema it saw (CVersioned)
  };
  struct Case {
    const char* what;
    Bytes bytes;
    CObject* (*readKnown)(CArchive&, const CRuntimeClass*);
    const CRuntimeClass* requested;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"new class, its tag learnt, then direct; a reference back to a direct object",
       ByteBuilder().newClass(1, "CTiny").u16(5).u16(0x8001).u16(6).u16(0x8001).u16(7).u16(4).b, READ_KNOWN(CTiny),
       RUNTIME_CLASS(CTiny), {{false, 5}, {false, 6}, {true, 7}, {false, 7}}},
      {"asked for the base class", ByteBuilder().newClass(1, "CTiny2").u16(5).u16(0x8001).u16(6).u16(0x8001).u16(7).b,
       READ_KNOWN(CTiny2), RUNTIME_CLASS(CTiny), {{false, 5}, {false, 6}, {true, 7}}},
      {"another class's known tag", ByteBuilder().newClass(1, "CTiny2").u16(5).u16(0x8001).u16(6).u16(0x8001).u16(7).b,
       READ_KNOWN(CTiny), RUNTIME_CLASS(CTiny), {{false, 5}, {false, 6}, {false, 7}}},
      {"a second class tag of the class with another schema",
       ByteBuilder().newClass(1, "CVersioned").u16(0x8001).u16(0x8001).newClass(3, "CVersioned").u16(0x8001).u16(0x8001).b,
       READ_KNOWN(CVersioned), RUNTIME_CLASS(CVersioned),
       {{false, 1}, {false, 1}, {true, 1}, {false, 3}, {false, 3}, {true, 3}}},
      {"made from its bytes; a reference back to it",
       ByteBuilder().newClass(1, "CTiny").u16(5).u16(0x8001).u16(6).u16(0x8001).u16(7).u16(4).b,
       TAKE_KNOWN(CTiny, 2, false, false), RUNTIME_CLASS(CTiny), {{false, 5}, {false, 6}, {true, 7}, {false, 7}}},
      {"made from its bytes, asked for the base class",
       ByteBuilder().newClass(1, "CTiny2").u16(5).u16(0x8001).u16(6).u16(0x8001).u16(7).b,
       TAKE_KNOWN(CTiny2, 2, false, false), RUNTIME_CLASS(CTiny), {{false, 5}, {false, 6}, {true, 7}}},
      {"its bytes declined",
       ByteBuilder().newClass(1, "CTiny").u16(5).u16(0x8001).u16(6).u16(0x8001).u16(7).u16(0x8001).u16(8).b,
       TAKE_KNOWN(CTiny, 2, true, false), RUNTIME_CLASS(CTiny), {{false, 5}, {false, 6}, {false, 7}, {true, 8}}},
      {"made, then the rest read; a reference back to it",
       ByteBuilder().newClass(1, "CTiny").u16(5).u16(0x8001).u16(6).u16(0x8001).u16(7).u16(4).b,
       TAKE_KNOWN(CTiny, 0, false, true), RUNTIME_CLASS(CTiny), {{false, 5}, {false, 6}, {true, 7}, {false, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.bytes, [&](CArchive& ar) {
      std::vector<std::unique_ptr<CObject>> owned;
      CObject* direct = nullptr;
      for (const Step& step : c.steps) {
        CObject* p = c.readKnown(ar, c.requested);
        EXPECT_EQ(p != nullptr, step.direct);
        if (!p) p = ar.ReadObject(c.requested);
        ASSERT_NE(p, nullptr);
        if (auto* v = dynamic_cast<CVersioned*>(p))
          EXPECT_EQ(v->seenSchema, step.n);
        else
          EXPECT_EQ(static_cast<CTiny*>(p)->n, step.n);
        if (step.direct) direct = p;
        if (std::none_of(owned.begin(), owned.end(), [&](const auto& o) { return o.get() == p; }))
          owned.emplace_back(p);
        else
          EXPECT_EQ(p, direct);  // the reference back names the object read directly
      }
    });
  }
  // A direct read that fails frees its object; one made from bytes the buffer lacks is not
  // made, and ReadObject then fails as well.
  CCounted::live = 0;
  Bytes cut = ByteBuilder().newClass(1, "CCounted").u16(7).u16(0x8001).u16(8).u16(0x8001).u8(9).b;
  std::vector<std::unique_ptr<CObject>> kept;
  using ReadKnown = CObject* (*)(CArchive&, const CRuntimeClass*);
  for (ReadKnown readKnown : std::initializer_list<ReadKnown>{READ_KNOWN(CCounted), TAKE_KNOWN(CCounted, 0, false, true),
                                                              TAKE_KNOWN(CCounted, 2, false, false)}) {
    kept.clear();
    EXPECT_EQ(ArchiveCause([&] {
                Load(cut, [&](CArchive& ar) {
                  kept.emplace_back(ar.ReadObject(RUNTIME_CLASS(CTiny)));
                  kept.emplace_back(ar.ReadObject(RUNTIME_CLASS(CTiny)));
                  if (!readKnown(ar, RUNTIME_CLASS(CTiny))) ar.ReadObject(RUNTIME_CLASS(CTiny));
                });
              }),
              CArchiveException::endOfFile);
    EXPECT_EQ(CCounted::live, 2);
  }
}

TEST(ArchiveObjects, ObjectListStoresCountThenReferences) {
  CTiny x;
  x.n = 9;
  CObList list;
  list.AddTail(&x);
  list.AddTail(&x);
  list.AddTail(static_cast<CObject*>(nullptr));
  Bytes want = ByteBuilder().u16(3).newClass(1, "CTiny").u16(9).u16(2).u16(0).b;
  EXPECT_EQ(Store([&](CArchive& ar) { list.Serialize(ar); }), want);

  CObList loaded;
  Load(want, [&](CArchive& ar) { loaded.Serialize(ar); });
  ASSERT_EQ(loaded.GetCount(), 3);
  POSITION pos = loaded.GetHeadPosition();
  CObject* first = loaded.GetNext(pos);
  EXPECT_EQ(loaded.GetNext(pos), first);
  EXPECT_EQ(loaded.GetNext(pos), nullptr);
  delete first;
}

// Objects written as unshared list entries, among shared ones, take the same bytes and
// indexes as their first WriteObject would: a new class after them and later references to
// the shared objects are numbered past them. Written as entries of a known class, an object of
// that class written before goes by its tag directly (b), one of another class (d, e) or the
// first after its class was entered (a) as an unshared entry: the bytes are the same.
TEST(ArchiveObjects, UnsharedObjectsTakeTheIndexesOfAFirstWrite) {
  CTiny shared, a, b;
  CTiny2 d, e;
  shared.n = 1;
  a.n = 2;
  b.n = 3;
  d.n = 4;
  e.n = 5;
  const Bytes want = ByteBuilder()
                         .newClass(1, "CTiny").u16(1)   // class 1, object 2
                         .u16(0x8001).u16(2)            // a: object 3
                         .u16(0)                        // null
                         .newClass(1, "CTiny2").u16(4)  // class 4, d: object 5
                         .u16(0x8001).u16(3)            // b: object 6
                         .u16(0x8004).u16(5)            // e: object 7
                         .u16(2)                        // shared again
                         .u16(7)                        // e again
                         .b;
  enum class Way { kShared, kUnshared, kKnown };
  for (Way way : {Way::kShared, Way::kUnshared, Way::kKnown}) {
    SCOPED_TRACE(static_cast<int>(way));
    EXPECT_EQ(Store([&](CArchive& ar) {
                auto entry = [&](const CObject* ob) {
                  if (way == Way::kShared)
                    ar.WriteObject(ob);
                  else if (way == Way::kUnshared)
                    ar.WriteUnsharedObject(ob);
                  else
                    ar.WriteUnsharedKnown<CTiny>(ob, RUNTIME_CLASS(CTiny));
                };
                ar << &shared;
                entry(&a);
                entry(nullptr);
                entry(&d);
                entry(&b);
                ar << &e << &shared << &e;
              }),
              want);
  }
}

TEST(ArchiveObjects, IndexesFrom7FFFUseTheLongForm) {
  // 0x8000 objects of one class: class 1, objects 2 .. 0x8001.
  constexpr int kCount = 0x8000;
  std::vector<std::unique_ptr<CTiny>> objects;
  for (int i = 0; i < kCount; ++i) {
    objects.push_back(std::make_unique<CTiny>());
    objects.back()->n = static_cast<WORD>(i);
  }
  CTiny2 late1, late2;
  late1.n = 0xA1;
  late2.n = 0xA2;
  auto write = [&](CArchive& ar) {
    for (auto& o : objects) ar << o.get();
    ar << objects[0x7FFC].get();  // index 0x7FFE: still short
    ar << objects[0x7FFD].get();  // index 0x7FFF: long
    ar << &late1;                 // new class 0x8002, object 0x8003
    ar << &late2;                 // class by long index, object 0x8004
    ar << &late2;
  };

  ByteBuilder want;
  want.newClass(1, "CTiny").u16(0);
  for (int i = 1; i < kCount; ++i) want.u16(0x8001).u16(static_cast<unsigned>(i));
  want.u16(0x7FFE)
      .u16(0x7FFF).u32(0x7FFF)
      .newClass(1, "CTiny2").u16(0xA1)
      .u16(0x7FFF).u32(0x80008002).u16(0xA2)
      .u16(0x7FFF).u32(0x8004);
  Bytes got = Store(write);
  ASSERT_EQ(got.size(), want.b.size());
  EXPECT_EQ(got, want.b);
  // The buffer size never changes the bytes.
  EXPECT_EQ(Store(write, 16), got);
  EXPECT_EQ(Store(write, 1 << 20), got);

  Load(got, [&](CArchive& ar) {
    std::vector<CObject*> read(kCount);
    for (auto& p : read) ar >> p;
    CObject *r1, *r2, *n1, *n2, *n3;
    ar >> r1 >> r2 >> n1 >> n2 >> n3;
    EXPECT_EQ(r1, read[0x7FFC]);
    EXPECT_EQ(r2, read[0x7FFD]);
    EXPECT_EQ(static_cast<CTiny*>(read[kCount - 1])->n, kCount - 1);
    ASSERT_TRUE(n1->IsKindOf(RUNTIME_CLASS(CTiny2)));
    EXPECT_EQ(static_cast<CTiny*>(n1)->n, 0xA1);
    ASSERT_TRUE(n2->IsKindOf(RUNTIME_CLASS(CTiny2)));
    EXPECT_EQ(static_cast<CTiny*>(n2)->n, 0xA2);
    EXPECT_EQ(n3, n2);
    for (CObject* p : read) delete p;
    delete n1;
    delete n2;
  }, 512);
}

// Objects packed side by side share a page of memory and so a run of the written-object
// index; each must still get its own index, and a later reference the index it was given,
// whatever the order they are written in and however large the index starts.
TEST(ArchiveObjects, PackedObjectsKeepTheirOwnIndexes) {
  constexpr int kCount = 20000;
  std::vector<CTiny> packed(kCount), other(kCount / 4);
  std::vector<std::unique_ptr<CTiny>> heap;
  for (int i = 0; i < kCount; ++i) {
    packed[i].n = static_cast<WORD>(i);
    heap.push_back(std::make_unique<CTiny>());
    heap.back()->n = static_cast<WORD>(i);
  }
  for (size_t i = 0; i < other.size(); ++i) other[i].n = static_cast<WORD>(0x8000 + i);

  auto all = [](std::vector<CTiny>& v) {
    std::vector<const CObject*> out;
    for (CTiny& t : v) out.push_back(&t);
    return out;
  };
  std::vector<const CObject*> reversed = all(packed);
  std::reverse(reversed.begin(), reversed.end());
  std::vector<const CObject*> strided;
  for (int i = 0; i < kCount; ++i) strided.push_back(&packed[(i * 7919) % kCount]);
  std::vector<const CObject*> interleaved;
  for (size_t i = 0; i < packed.size(); ++i) {
    interleaved.push_back(&packed[i]);
    if (i % 4 == 0) interleaved.push_back(&other[i / 4]);
  }
  std::vector<const CObject*> separate;
  for (auto& t : heap) separate.push_back(t.get());

  const std::vector<const CObject*> made = all(packed);
  const struct {
    const char* name;
    const std::vector<const CObject*>& order;
  } cases[] = {{"made order", made},
               {"reversed", reversed},
               {"strided", strided},
               {"two arrays interleaved", interleaved},
               {"separate blocks", separate}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ByteBuilder want;
    want.newClass(1, "CTiny").u16(static_cast<const CTiny*>(c.order[0])->n);
    for (size_t i = 1; i < c.order.size(); ++i)
      want.u16(0x8001).u16(static_cast<const CTiny*>(c.order[i])->n);
    // Written again, last first: each is named by the index it was given (class 1, then 2 ..).
    for (size_t i = c.order.size(); i-- > 0;) want.u16(static_cast<unsigned>(i + 2));
    for (UINT hashSize : {0u, 2053u, 1u << 17}) {
      SCOPED_TRACE(hashSize);
      Bytes got = Store([&](CArchive& ar) {
        if (hashSize) ar.SetStoreParams(hashSize);
        for (const CObject* ob : c.order) ar << ob;
        for (size_t i = c.order.size(); i-- > 0;) ar << c.order[i];
      });
      ASSERT_EQ(got.size(), want.b.size());
      EXPECT_TRUE(got == want.b);
    }
  }
}

TEST(ArchiveObjects, SerializeClassWritesTheClassAlone) {
  Bytes want = ByteBuilder().newClass(1, "CTiny").u16(0x8001).b;
  EXPECT_EQ(Store([](CArchive& ar) {
              ar.SerializeClass(RUNTIME_CLASS(CTiny));
              ar.SerializeClass(RUNTIME_CLASS(CTiny));
            }),
            want);
  Load(want, [](CArchive& ar) {
    ar.SerializeClass(RUNTIME_CLASS(CTiny));
    EXPECT_EQ(ar.GetObjectSchema(), 1u);
    EXPECT_EQ(ar.GetObjectSchema(), static_cast<UINT>(-1));
    ar.SerializeClass(RUNTIME_CLASS(CTiny));
  });
}

// A node of a small object graph: a name, a reference to its parent and its children.
class CNode : public CObject {
  DECLARE_SERIAL(CNode)
 public:
  CString name;
  CObject* parent = nullptr;
  CObList children;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << name << parent;
    else
      ar >> name >> parent;
    children.Serialize(ar);
  }
};
IMPLEMENT_SERIAL(CNode, CObject, 1)

// Every object reachable from `ob`, once each.
void Collect(CObject* ob, std::vector<CObject*>& seen) {
  if (!ob || std::find(seen.begin(), seen.end(), ob) != seen.end()) return;
  seen.push_back(ob);
  if (auto* node = dynamic_cast<CNode*>(ob))
    for (POSITION pos = node->children.GetHeadPosition(); pos;) Collect(node->children.GetNext(pos), seen);
}

// A graph mixing four classes, nested objects, shared children, a back reference to the
// parent, a null, strings of each length prefix and a long count, as bytes.
TEST(ArchiveObjects, MixedGraphKeepsItsBytes) {
  const std::string mid300(300, 'm'), id70000(70000, 'i');
  CTiny shared;
  shared.n = 7;
  CTiny2 nine, eleven;
  nine.n = 9;
  eleven.n = 11;
  CMidiPort port;
  port.name = mid300.c_str();
  port.id = id70000.c_str();
  CNode root, mid;
  root.name = "root";
  mid.name = "mid";
  mid.parent = &root;
  mid.children.AddTail(&shared);
  mid.children.AddTail(&nine);
  mid.children.AddTail(static_cast<CObject*>(nullptr));
  root.children.AddTail(&shared);
  root.children.AddTail(&mid);
  root.children.AddTail(&port);
  root.children.AddTail(&eleven);
  auto write = [&](CArchive& ar) {
    ar << &root << &root << &mid;
    ar.WriteCount(0x12345);
    ar << 2.5 << static_cast<LONGLONG>(-2) << "tail";
  };

  Bytes want = ByteBuilder()
                   .newClass(1, "CNode")                 // class 1, root 2
                   .str("root").u16(0).u16(4)            // no parent, four children
                   .newClass(1, "CTiny").u16(7)          // class 3, shared 4
                   .u16(0x8001)                          // mid 5
                   .str("mid").u16(2).u16(3)             // parent root, three children
                   .u16(4)                               // shared again
                   .newClass(1, "CTiny2").u16(9)         // class 6, nine 7
                   .u16(0)
                   .newClass(1, "CMidiPort")             // class 8, port 9
                   .u32(1).u8(0xFF).u16(300).raw(mid300)
                   .u32(0).u32(0).u32(0).u32(0)
                   .u8(0xFF).u16(0xFFFF).u32(70000).raw(id70000)
                   .u16(0x8006).u16(11)                  // eleven 10
                   .u16(2).u16(5)                        // root and mid again
                   .u16(0xFFFF).u32(0x12345)
                   .u32(0).u32(0x40040000)               // 2.5
                   .u32(0xFFFFFFFE).u32(0xFFFFFFFF)
                   .str("tail")
                   .b;
  for (int bufSize : {16, 4096, 1 << 20}) {
    SCOPED_TRACE(bufSize);
    EXPECT_EQ(Store(write, bufSize), want);
  }

  // Read back, the graph is the same graph, and stores the same bytes again.
  for (int bufSize : {16, 4096}) {
    SCOPED_TRACE(bufSize);
    Load(want, [&](CArchive& ar) {
      CObject *r1, *r2, *m;
      ar >> r1 >> r2 >> m;
      EXPECT_EQ(ar.ReadCount(), 0x12345u);
      double d;
      LONGLONG ll;
      CString tail;
      ar >> d >> ll >> tail;
      EXPECT_EQ(d, 2.5);
      EXPECT_EQ(ll, -2);
      EXPECT_EQ(tail, "tail");
      ASSERT_EQ(r1, r2);
      auto* node = dynamic_cast<CNode*>(r1);
      ASSERT_NE(node, nullptr);
      std::vector<CObject*> all;
      Collect(r1, all);
      EXPECT_EQ(all.size(), 6u);
      auto* readMid = dynamic_cast<CNode*>(m);
      ASSERT_NE(readMid, nullptr);
      EXPECT_EQ(readMid->parent, r1);
      EXPECT_EQ(readMid->children.GetHead(), node->children.GetHead());
      EXPECT_EQ(Store([&](CArchive& out) {
                  out << r1 << r2 << m;
                  out.WriteCount(0x12345);
                  out << d << ll << tail;
                }),
                want);
      for (CObject* ob : all) delete ob;
    }, bufSize);
  }
}

// ---- Schemas ----

TEST(ArchiveSchemas, VersionableClassSeesTheStoredSchema) {
  // Schema 1 in the archive, 2 in the class: every object of the class reads schema 1.
  Bytes old = ByteBuilder().newClass(1, "CVersioned").u16(0x8001).b;
  Load(old, [](CArchive& ar) {
    CObject *a, *b;
    ar >> a >> b;
    EXPECT_EQ(static_cast<CVersioned*>(a)->seenSchema, 1u);
    EXPECT_EQ(static_cast<CVersioned*>(b)->seenSchema, 1u);
    delete a;
    delete b;
  });
  Bytes current = ByteBuilder().newClass(2, "CVersioned").b;
  Load(current, [](CArchive& ar) {
    CObject* a;
    ar >> a;
    EXPECT_EQ(static_cast<CVersioned*>(a)->seenSchema, 2u);
    delete a;
  });
}

TEST(ArchiveSchemas, FixedClassRefusesAnotherSchema) {
  Bytes stored = Store([](CArchive& ar) {
    CFixed f;
    ar << &f;
  });
  EXPECT_EQ(stored, ByteBuilder().newClass(2, "CFixed").b);
  Bytes other = ByteBuilder().newClass(3, "CFixed").b;
  EXPECT_EQ(ArchiveCause([&] {
              Load(other, [](CArchive& ar) {
                CObject* p;
                ar >> p;
              });
            }),
            CArchiveException::badSchema);
}

// ---- Damaged archives ----

TEST(ArchiveErrors, EveryCutOfTheFixtureEndsInEndOfFile) {
  Bytes full = PortMapFixture();
  for (size_t cut = 0; cut < full.size(); ++cut) {
    SCOPED_TRACE(cut);
    Bytes part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(ArchiveCause([&] {
                Load(part, [](CArchive& ar) {
                  OwningMap map;
                  map.Serialize(ar);
                });
              }),
              CArchiveException::endOfFile);
  }
}

TEST(ArchiveErrors, BadReferencesAreRefused) {
  struct Case {
    const char* what;
    Bytes bytes;
    const CRuntimeClass* requested;
    int cause;
  };
  const Case cases[] = {
      {"object index never assigned", ByteBuilder().u16(5).b, nullptr, CArchiveException::badIndex},
      {"class index 0", ByteBuilder().u16(0x8000).b, nullptr, CArchiveException::badIndex},
      {"class index never assigned", ByteBuilder().u16(0x8003).b, nullptr,
       CArchiveException::badIndex},
      {"class index naming an object", ByteBuilder().newClass(1, "CTiny").u16(0).u16(0x8002).b,
       nullptr, CArchiveException::badIndex},
      {"object index naming a class", ByteBuilder().newClass(1, "CTiny").u16(0).u16(1).b, nullptr,
       CArchiveException::badIndex},
      {"long object index never assigned", ByteBuilder().u16(0x7FFF).u32(0x9000).b, nullptr,
       CArchiveException::badIndex},
      {"unknown class", ByteBuilder().newClass(1, "CNoSuchClass").b, nullptr,
       CArchiveException::badClass},
      {"class other than requested", ByteBuilder().newClass(1, "CTiny").u16(0).b,
       RUNTIME_CLASS(CMidiPort), CArchiveException::badClass},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ArchiveCause([&] {
                Load(c.bytes, [&](CArchive& ar) {
                  std::vector<std::unique_ptr<CObject>> keep;
                  for (;;) keep.emplace_back(ar.ReadObject(c.requested));
                });
              }),
              c.cause);
  }
}

TEST(ArchiveErrors, DeeplyNestedObjectsAreRefused) {
  // Lists inside lists: fine a few levels deep, refused when nested without end.
  auto nested = [](int depth) {
    ByteBuilder b;
    b.u16(1).newClass(0, "CObList");
    for (int i = 1; i < depth; ++i) b.u16(1).u16(0x8001);
    b.u16(0);
    return b.b;
  };
  Load(nested(20), [](CArchive& ar) {
    CObList top;
    top.Serialize(ar);
    ASSERT_EQ(top.GetCount(), 1);
    std::vector<CObList*> chain;
    for (CObject* p = top.GetHead(); p;) {
      chain.push_back(static_cast<CObList*>(p));
      p = chain.back()->IsEmpty() ? nullptr : chain.back()->GetHead();
    }
    EXPECT_EQ(chain.size(), 20u);
    for (CObList* list : chain) delete list;
  });
  EXPECT_EQ(ArchiveCause([&] {
              Load(nested(100000), [](CArchive& ar) {
                CObList top;
                top.Serialize(ar);
              });
            }),
            CArchiveException::badIndex);
}

TEST(ArchiveErrors, AnObjectWhoseReadFailsIsFreed) {
  struct Case {
    const char* what;
    Bytes bytes;
    int keptByCaller;  // objects read whole before the failure, in the caller's list
  };
  const Case cases[] = {
      {"cut inside the object", ByteBuilder().u16(1).newClass(1, "CCounted").u8(7).b, 0},
      {"second element cut", ByteBuilder().u16(2).newClass(1, "CCounted").u16(7).u16(0x8001).b, 1},
      {"inside a nested list", ByteBuilder().u16(1).newClass(0, "CObList").u16(1).newClass(1, "CCounted").b, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CCounted::live = 0;
    CObList top;
    EXPECT_EQ(ArchiveCause([&] { Load(c.bytes, [&](CArchive& ar) { top.Serialize(ar); }); }),
              CArchiveException::endOfFile);
    EXPECT_EQ(top.GetCount(), c.keptByCaller);
    EXPECT_EQ(CCounted::live, c.keptByCaller);
    while (!top.IsEmpty()) delete top.RemoveHead();
  }
}

TEST(ArchiveErrors, DamagedBytesNeverGetPastTheArchiveExceptions) {
  // Flip, drop and insert bytes of real archives: every load ends normally or with one of the
  // class library's exceptions.
  std::vector<Bytes> seeds = {PortMapFixture()};
  {
    CTiny x;
    CObList list;
    list.AddTail(&x);
    list.AddTail(&x);
    CStringList strings;
    strings.AddTail(std::string(300, 's').c_str());
    seeds.push_back(Store([&](CArchive& ar) {
      list.Serialize(ar);
      strings.Serialize(ar);
    }));
  }
  uint32_t rng = 12345;
  auto next = [&] { return rng = rng * 1103515245u + 12345u, rng >> 8; };
  int loaded = 0, refused = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes b = seeds[static_cast<size_t>(round) % seeds.size()];
    for (int edits = 1 + static_cast<int>(next() % 3); edits > 0 && !b.empty(); --edits) {
      size_t at = next() % b.size();
      switch (next() % 3) {
        case 0: b[at] = static_cast<BYTE>(next()); break;
        case 1: b.erase(b.begin() + static_cast<std::ptrdiff_t>(at)); break;
        default: b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), static_cast<BYTE>(next())); break;
      }
    }
    try {
      Load(b, [](CArchive& ar) {
        OwningMap map;
        CObList list;
        CStringList strings;
        map.Serialize(ar);
        list.Serialize(ar);
        strings.Serialize(ar);
      });
      ++loaded;
    } catch (CException* e) {
      ++refused;
      e->Delete();
    }
  }
  EXPECT_EQ(loaded + refused, 3000);
  EXPECT_GT(refused, 0);
}

TEST(ArchiveErrors, WrongDirectionIsRefused) {
  EXPECT_EQ(ArchiveCause([] {
              Load(Bytes{1, 2}, [](CArchive& ar) { ar << static_cast<WORD>(1); });
            }),
            CArchiveException::readOnly);
  EXPECT_EQ(ArchiveCause([] {
              Store([](CArchive& ar) {
                WORD w;
                ar >> w;
              });
            }),
            CArchiveException::writeOnly);
}

// ---- Buffering ----

// A file holding the bytes 0, 1, 2 ... `n` - 1, positioned at its start.
void FillWithCountingBytes(CMemFile& file, size_t n) {
  Bytes data(n);
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<BYTE>(i);
  file.Write(data.data(), static_cast<UINT>(n));
  file.SeekToBegin();
}

TEST(ArchiveBuffering, RawReadsStopAtTheEndAndCloseGivesBackUnreadBytes) {
  CMemFile file;
  FillWithCountingBytes(file, 100);
  {
    CArchive ar(&file, CArchive::load, 32);
    LONG first;
    ar >> first;
    EXPECT_EQ(first, 0x03020100);
    BYTE buf[200];
    EXPECT_EQ(ar.Read(buf, 10), 10u);
    EXPECT_EQ(buf[0], 4);
    ar.Close();
  }
  // The archive read ahead, but the file is left just after what was consumed.
  EXPECT_EQ(file.GetPosition(), 14u);
  {
    CArchive ar(&file, CArchive::load, 32);
    BYTE buf[200];
    EXPECT_EQ(ar.Read(buf, 200), 86u);
    EXPECT_EQ(buf[85], 99);
  }
}

// Bytes looked at in the buffer are there only while it holds all of them; taken, they count
// as read, and what the buffer does not hold still comes through Read.
TEST(ArchiveBuffering, BufferedBytesAreSeenInPlaceOnlyWhileTheBufferHoldsThem) {
  CMemFile file;
  FillWithCountingBytes(file, 40);
  CArchive ar(&file, CArchive::load, 32);
  BYTE b;
  ASSERT_EQ(ar.Read(&b, 1), 1u);  // fills the buffer with bytes 0 to 31
  const BYTE* at = ar.PeekBuffered(4);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at[0], 1);
  EXPECT_EQ(ar.TakeBuffered(4), at);
  EXPECT_EQ(ar.PeekBuffered(28), nullptr);  // 27 left in the buffer
  EXPECT_EQ(ar.TakeBuffered(28), nullptr);
  ASSERT_NE(ar.PeekBuffered(27), nullptr);
  EXPECT_EQ(ar.PeekBuffered(27)[26], 31);
  BYTE rest[40];
  ASSERT_EQ(ar.Read(rest, 40), 35u);  // nothing was taken by the refused looks
  EXPECT_EQ(rest[0], 5);
  EXPECT_EQ(rest[34], 39);
  CMemFile out;
  CArchive store(&out, CArchive::store);
  EXPECT_EQ(store.PeekBuffered(1), nullptr);
  store.Abort();
}

// Room taken in a storing archive's buffer is filled in place and lands in the file in the order
// it was taken among ordinary writes; a buffer without the room goes to the file first, a run
// longer than the buffer is refused (written instead), and a loading archive has no room.
TEST(ArchiveBuffering, RoomTakenInTheBufferIsWrittenInPlaceInOrder) {
  const struct {
    UINT before;  // bytes written ahead of the reservation
    UINT room;
    bool given;
  } rows[] = {{0, 16, true}, {10, 6, true}, {10, 7, true}, {15, 16, true}, {16, 1, true}, {3, 0, true},
              {0, 33, false}, {20, 33, false}};
  for (const auto& r : rows) {
    CMemFile file;
    BYTE* at = nullptr;
    {
      CArchive ar(&file, CArchive::store, 32);
      for (UINT i = 0; i < r.before; ++i) ar << static_cast<BYTE>(i);
      at = ar.ReserveBuffered(r.room);
      EXPECT_EQ(at != nullptr, r.given) << r.before << "+" << r.room;
      if (!at) {
        std::vector<BYTE> run(r.room);
        for (UINT i = 0; i < r.room; ++i) run[i] = static_cast<BYTE>(100 + i);
        ar.Write(run.data(), r.room);
      } else {
        for (UINT i = 0; i < r.room; ++i) at[i] = static_cast<BYTE>(100 + i);
      }
      ar << static_cast<BYTE>(0xEE);
      ar.Close();
    }
    const auto size = static_cast<size_t>(file.GetLength());
    ASSERT_EQ(size, r.before + r.room + 1u) << r.before << "+" << r.room;
    BYTE* data = file.Detach();
    for (UINT i = 0; i < r.before; ++i) EXPECT_EQ(data[i], i) << r.before << "+" << r.room;
    for (UINT i = 0; i < r.room; ++i) EXPECT_EQ(data[r.before + i], 100 + i) << r.before << "+" << r.room;
    EXPECT_EQ(data[size - 1], 0xEE);
    std::free(data);
  }
  CMemFile in;
  FillWithCountingBytes(in, 8);
  CArchive load(&in, CArchive::load, 32);
  EXPECT_EQ(load.ReserveBuffered(1), nullptr);
}

TEST(ArchiveBuffering, LargeWritesAndTextLinesKeepTheirBytes) {
  std::string big(10000, 'w');
  Bytes got = Store([&](CArchive& ar) {
    ar.WriteString("line one\r\n");
    ar.Write(big.data(), static_cast<UINT>(big.size()));
    ar.WriteString("\nlast");
  }, 64);
  EXPECT_EQ(got, ByteBuilder().raw("line one\r\n").raw(big).raw("\nlast").b);
  Load(got, [&](CArchive& ar) {
    CString line;
    EXPECT_TRUE(ar.ReadString(line));
    EXPECT_EQ(line, "line one");
    EXPECT_TRUE(ar.ReadString(line));
    EXPECT_EQ(line.GetLength(), 10000);
    char buf[8];
    EXPECT_STREQ(ar.ReadString(buf, sizeof buf), "last");
    EXPECT_EQ(ar.ReadString(buf, sizeof buf), nullptr);
    EXPECT_FALSE(ar.ReadString(line));
  }, 64);
  Load(ByteBuilder().raw("abcdefghij\r\nk").b, [](CArchive& ar) {
    char buf[5];
    EXPECT_STREQ(ar.ReadString(buf, sizeof buf), "abcd");  // cut at the buffer
    EXPECT_STREQ(ar.ReadString(buf, sizeof buf), "efgh");
    EXPECT_STREQ(ar.ReadString(buf, sizeof buf), "ij");
    EXPECT_STREQ(ar.ReadString(buf, sizeof buf), "k");
  });
}

}  // namespace
