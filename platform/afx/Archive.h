// CArchive: the class library's buffered serialisation over a CFile. Little-endian integers;
// counts, strings and object references in the class library's stored form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/afx/Exception.h"
#include "platform/afx/File.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_afx)

class CDocument;

namespace zep::afx {
struct ArchiveMaps;

// Loading: what an index of the archive names. One word, the pointer with its lowest bit set
// for a class (objects and class records lie at least two bytes apart), so the table of a long
// run of objects takes half the memory.
class ArchiveLoadEntry {
 public:
  static ArchiveLoadEntry Object(const CObject* p) { return ArchiveLoadEntry(reinterpret_cast<uintptr_t>(p)); }
  static ArchiveLoadEntry Class(const CRuntimeClass* p) { return ArchiveLoadEntry(reinterpret_cast<uintptr_t>(p) | 1); }
  bool IsClass() const { return bits_ & 1; }
  CObject* GetObject() const { return reinterpret_cast<CObject*>(bits_); }
  const CRuntimeClass* GetClass() const { return reinterpret_cast<const CRuntimeClass*>(bits_ & ~uintptr_t{1}); }

 private:
  explicit ArchiveLoadEntry(uintptr_t bits) : bits_(bits) {}
  uintptr_t bits_;
};
static_assert(alignof(CObject) >= 2 && alignof(CRuntimeClass) >= 2);

// Loading: the table of what each index names. It grows by doubling, but never past the
// entries an archive may hold, so that room in it also tells that one more entry is allowed.
class ArchiveLoadTable {
 public:
  explicit ArchiveLoadTable(size_t limit) : limit_(limit) {}
  ~ArchiveLoadTable() { ::operator delete(begin_); }
  ArchiveLoadTable(const ArchiveLoadTable&) = delete;
  ArchiveLoadTable& operator=(const ArchiveLoadTable&) = delete;

  size_t size() const { return static_cast<size_t>(end_ - begin_); }
  size_t capacity() const { return static_cast<size_t>(cap_ - begin_); }
  ArchiveLoadEntry& operator[](size_t i) { return begin_[i]; }
  const ArchiveLoadEntry& operator[](size_t i) const { return begin_[i]; }
  // One more entry goes in without growing the table (and is within the limit).
  bool HasRoom() const { return end_ != cap_; }
  void push_back(ArchiveLoadEntry e) {
    if (!HasRoom()) [[unlikely]] Grow(size() + 1);
    *end_++ = e;
  }
  // Only where HasRoom.
  void PushInRoom(ArchiveLoadEntry e) { *end_++ = e; }
  void reserve(size_t n) {
    if (n > limit_) n = limit_;
    if (n > capacity()) Grow(n);
  }

 private:
  void Grow(size_t n);

  ArchiveLoadEntry* begin_ = nullptr;
  ArchiveLoadEntry* end_ = nullptr;
  ArchiveLoadEntry* cap_ = nullptr;
  size_t limit_;
};
}  // namespace zep::afx

class CArchive {
 public:
  enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

  // The buffer size changes only how often the file is called, never the bytes. A loading
  // archive over a file that hands out its bytes in memory (a stream on a global memory
  // block) reads them where they lie: the rest of the file is its buffer, nothing is copied.
  CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  BOOL IsByteSwapping() const { return FALSE; }
  BOOL IsBufferEmpty() const { return m_lpBufCur == m_lpBufMax; }
  CFile* GetFile() const { return m_pFile; }

  // Schema of the object being read (VERSIONABLE_SCHEMA classes); -1 once asked.
  UINT GetObjectSchema();
  void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

  // Raw bytes. Read returns fewer bytes than asked only at the end of the file. The buffered
  // bytes are the expected case and laid out straight on, the refill aside: a loop of small
  // reads is then one run of code with one branch back, and its speed no longer depends on
  // where in the caller's code it happens to lie.
  UINT Read(void* lpBuf, UINT nMax) {
    if (IsLoading() && nMax && static_cast<size_t>(m_lpBufMax - m_lpBufCur) >= nMax) [[likely]] {
      std::memcpy(lpBuf, m_lpBufCur, nMax);
      m_lpBufCur += nMax;
      return nMax;
    }
    return ReadSlow(lpBuf, nMax);
  }
  // Loading: the next `n` bytes where they lie in the buffer, or null when it does not hold
  // them all (Read then fetches them). PeekBuffered leaves them to be read; TakeBuffered counts
  // them as read. For fixed fields read in place, without a copy first.
  const BYTE* PeekBuffered(UINT n) const {
    return IsLoading() && static_cast<size_t>(m_lpBufMax - m_lpBufCur) >= n ? m_lpBufCur : nullptr;
  }
  const BYTE* TakeBuffered(UINT n) {
    const BYTE* at = PeekBuffered(n);
    if (at) m_lpBufCur += n;
    return at;
  }
  // Storing: room for the next `n` bytes where they will lie in the buffer, counted as
  // written (the buffer goes to the file first when it lacks the room), for fixed fields
  // written in place; the caller fills all `n` before it uses the archive again. Null when
  // the buffer cannot hold `n` bytes: Write them instead.
  BYTE* ReserveBuffered(UINT n) {
    if (!IsStoring()) return nullptr;
    if (static_cast<size_t>(m_lpBufMax - m_lpBufCur) < n) [[unlikely]] {
      if (n > m_nBufSize || !m_pFile) return nullptr;
      Flush();
      if (static_cast<size_t>(m_lpBufMax - m_lpBufCur) < n) return nullptr;
    }
    BYTE* at = m_lpBufCur;
    m_lpBufCur += n;
    return at;
  }
  void Write(const void* lpBuf, UINT nMax) {
    if (IsStoring() && nMax && static_cast<size_t>(m_lpBufMax - m_lpBufCur) >= nMax) {
      std::memcpy(m_lpBufCur, lpBuf, nMax);
      m_lpBufCur += nMax;
    } else {
      WriteSlow(lpBuf, nMax);
    }
  }
  // Storing: hands the buffer to the file. Loading: gives unread buffered bytes back to it.
  void Flush();
  // Loading: the bytes still to be read, buffered or in the file (a count read from the
  // archive is bounded by them before anything is made for it).
  ULONGLONG GetBytesLeft() const;
  void Close();
  // Closes without flushing or throwing (after a failure).
  void Abort();

  // Text lines: WriteString writes the bytes without terminator; ReadString reads up to a line
  // feed and drops it with the carriage return before it (null or FALSE at the end).
  void WriteString(LPCTSTR lpsz);
  LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
  BOOL ReadString(CString& rString);

  // ---- Primitives ----
  CArchive& operator<<(BYTE by) { Put(by); return *this; }
  CArchive& operator<<(WORD w) { Put(w); return *this; }
  CArchive& operator<<(LONG l) { Put(l); return *this; }
  CArchive& operator<<(DWORD dw) { Put(dw); return *this; }
  CArchive& operator<<(float f) { Put(f); return *this; }
  CArchive& operator<<(double d) { Put(d); return *this; }
  CArchive& operator<<(LONGLONG ll) { Put(ll); return *this; }
  CArchive& operator<<(ULONGLONG ull) { Put(ull); return *this; }
  CArchive& operator<<(char ch) { return *this << static_cast<BYTE>(ch); }
  CArchive& operator<<(signed char ch) { return *this << static_cast<BYTE>(ch); }
  CArchive& operator<<(short w) { return *this << static_cast<WORD>(w); }
  // bool has no stored width: say which one is meant.
  CArchive& operator<<(bool) = delete;

  CArchive& operator>>(BYTE& by) { by = Get<BYTE>(); return *this; }
  CArchive& operator>>(WORD& w) { w = Get<WORD>(); return *this; }
  CArchive& operator>>(LONG& l) { l = Get<LONG>(); return *this; }
  CArchive& operator>>(DWORD& dw) { dw = Get<DWORD>(); return *this; }
  CArchive& operator>>(float& f) { f = Get<float>(); return *this; }
  CArchive& operator>>(double& d) { d = Get<double>(); return *this; }
  CArchive& operator>>(LONGLONG& ll) { ll = Get<LONGLONG>(); return *this; }
  CArchive& operator>>(ULONGLONG& ull) { ull = Get<ULONGLONG>(); return *this; }
  CArchive& operator>>(char& ch) { return *this >> reinterpret_cast<BYTE&>(ch); }
  CArchive& operator>>(signed char& ch) { return *this >> reinterpret_cast<BYTE&>(ch); }
  CArchive& operator>>(short& w) { return *this >> reinterpret_cast<WORD&>(w); }
  CArchive& operator>>(bool&) = delete;

  // ---- Objects and classes ----
  void WriteObject(const CObject* pOb);
  // Writes an object that nothing else in the archive names (an entry of a list that owns
  // it): the bytes and the index a first WriteObject of it gives, without entering it in the
  // written-object index, so a later WriteObject of it would write it anew.
  void WriteUnsharedObject(const CObject* pOb);
  // Reads an object reference; with pClassRefRequested the object must be of that class.
  CObject* ReadObject(const CRuntimeClass* pClassRefRequested);
  // Loading: the next object when the buffer holds its tag and the tag names class T by an
  // index ReadObject read before, as it does for nearly every object of a run of one class; the
  // object is made and read directly, through T's own steps, instead of looking its class up
  // and calling through the class record. What it enters in the table, the schema it reads
  // under and the clean-up after a failure are ReadObject's. Null, with nothing read, for any
  // other tag, or where ReadObject would refuse the object: ReadObject then reads it.
  // pClass is T's class record (RUNTIME_CLASS(T)); pClassRefRequested what ReadObject would be
  // asked for, T's class or its base.
  template <class T>
  T* ReadKnownObject(const CRuntimeClass* pClass, const CRuntimeClass* pClassRefRequested) {
    UINT nSchema;
    if (!TakesKnownTag(pClass, pClassRefRequested, 0, &nSchema)) return nullptr;
    m_lpBufCur += sizeof(WORD);
    T* pOb = new T;
    if (!pOb) AfxThrowMemoryException();
    const size_t slot = m_load.size();
    m_load.PushInRoom(zep::afx::ArchiveLoadEntry::Object(pOb));
    return ReadEnteredObject(pOb, slot, pClass, nSchema, [](T* pOb, CArchive& ar) { pOb->T::Serialize(ar); });
  }
  // Loading: as ReadKnownObject, for an object of a class whose stored form starts with
  // `nBytes` fixed bytes after its tag, whatever the schema: when the buffer holds the tag and
  // all the bytes, `make(bytes)` makes the object from them where they lie, or answers null,
  // with nothing made, for an object stored otherwise. The object made is entered in the table
  // as ReadKnownObject enters it and the bytes are taken; then `rest(pOb, ar)` reads what it
  // holds after them as ReadKnownObject reads the object, or, without `rest`, the object holds
  // nothing more and is not taken through the steps of reading one object inside another.
  // Null, with nothing read, when no object was made.
  template <class T, class Make, class Rest = std::nullptr_t>
  T* TakeKnownObject(const CRuntimeClass* pClass, const CRuntimeClass* pClassRefRequested, UINT nBytes, Make make,
                     Rest rest = nullptr) {
    UINT nSchema;
    if (!TakesKnownTag(pClass, pClassRefRequested, nBytes, &nSchema)) return nullptr;
    T* pOb = make(static_cast<const BYTE*>(m_lpBufCur + sizeof(WORD)));
    if (!pOb) return nullptr;
    const size_t slot = m_load.size();
    m_load.PushInRoom(zep::afx::ArchiveLoadEntry::Object(pOb));
    m_lpBufCur += sizeof(WORD) + nBytes;
    if constexpr (std::is_null_pointer_v<Rest>)
      return pOb;
    else
      return ReadEnteredObject(pOb, slot, pClass, nSchema, rest);
  }
  void WriteClass(const CRuntimeClass* pClassRef);
  // Storing: writes an object as WriteUnsharedObject does, with the same bytes. An object of
  // class T itself (pClass is RUNTIME_CLASS(T)) whose class the archive has written before, as
  // nearly every one of a run of one class is, has the class's tag written from the classes
  // written last and is written through T's own steps, instead of looking its class up in the
  // index and calling through the object.
  template <class T>
  void WriteUnsharedKnown(const CObject* pOb, const CRuntimeClass* pClass) {
    if (pOb && pOb->GetRuntimeClass() == pClass && WriteKnownClassTag(pClass)) {
      static_cast<T*>(const_cast<CObject*>(pOb))->T::Serialize(*this);
      return;
    }
    WriteUnsharedObject(pOb);
  }
  // Storing: the tag of a class written before, for an object written without entering it in
  // the index (WriteUnsharedObject's count step included); false, with nothing written, for a
  // class not among the last few written.
  bool WriteKnownClassTag(const CRuntimeClass* pClass);
  // Null with *pObTag set when the reference names an object read before (pObTag required).
  CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr,
                           UINT* pSchema = nullptr, DWORD* pObTag = nullptr);
  // Writes or reads a class reference alone, ahead of objects written without their class.
  void SerializeClass(const CRuntimeClass* pClassRef);
  // Enters an object in the reference table without writing it (pOb null: only set up).
  void MapObject(const CObject* pOb);
  void SetStoreParams(UINT nHashSize = 2053, UINT nBlockSize = 128);
  void SetLoadParams(UINT nGrowBy = 1024);
  // Loading: room in the reference table for n more objects and the classes they name, for a
  // reader that knows about how many are coming, so that a long run of objects does not copy
  // the table as it grows.
  void ReserveLoadObjects(size_t n);

  // ---- Counts: 16 bits, or 0xFFFF and 32 bits ----
  void WriteCount(DWORD_PTR dwCount);
  // In line: every list read starts with one.
  DWORD_PTR ReadCount() {
    const WORD wCount = Get<WORD>();
    return wCount != 0xFFFF ? wCount : Get<DWORD>();
  }

  CDocument* m_pDocument = nullptr;

  // The name of the archive's file, for the exceptions it throws.
  const CString& GetArchiveName() const { return m_strFileName; }

 protected:
  void FillBuffer(UINT nBytesNeeded);
  // This library's own steps of reading objects are kept to it, so that reading an object calls
  // them directly (inlined where they are small) instead of through the exported names.
  __attribute__((visibility("hidden"))) void CheckCount();
  // Loading: reads a class or object tag. Returns the class a tag names (new or read before)
  // with the schema read for it, checked against pClassRefRequested; null with obTag set for a
  // reference to an object read before. With bKeepKnown a class tag read before is kept among
  // the known tags, for the objects of its class that ReadKnownObject reads next; the callers
  // of ReadClass make their objects themselves.
  __attribute__((visibility("hidden"))) const CRuntimeClass* ReadClassTag(
      const CRuntimeClass* pClassRefRequested, UINT& nSchema, DWORD& obTag, bool bKeepKnown);
  // The class record after a new class tag, entered in the table, with its stored schema.
  __attribute__((visibility("hidden"))) const CRuntimeClass* ReadNewClass(
      const CRuntimeClass* pClassRefRequested, UINT& nSchema);
  // Loading: enters a new object made for class pClassRef in the table and reads it with
  // read(pOb, *this) under schema nSchema, as the innermost object being read. A failure frees
  // it and forgets its entry, as a reference target, before it goes on.
  template <class T, class Read>
  T* ReadNewObject(T* pOb, const CRuntimeClass* pClassRef, UINT nSchema, Read read) {
    if (!pOb) AfxThrowMemoryException();
    const size_t slot = m_load.size();
    m_load.push_back(zep::afx::ArchiveLoadEntry::Object(pOb));
    return ReadEnteredObject(pOb, slot, pClassRef, nSchema, read);
  }
  // The rest of ReadNewObject, the object entered at index slot.
  template <class T, class Read>
  T* ReadEnteredObject(T* pOb, size_t slot, const CRuntimeClass* pClassRef, UINT nSchema, Read read) {
    const UINT nSchemaSave = m_nObjectSchema;
    m_nObjectSchema = nSchema;
    const CRuntimeClass* pOuterClass = m_pReadingClass;
    m_pReadingClass = pClassRef;
    ++m_nDepth;
    try {
      read(pOb, *this);
    } catch (...) {
      --m_nDepth;
      m_pReadingClass = pOuterClass;
      m_nObjectSchema = nSchemaSave;
      // The half-read object was never handed out.
      m_load[slot] = zep::afx::ArchiveLoadEntry::Object(nullptr);
      delete pOb;
      throw;
    }
    --m_nDepth;
    m_pReadingClass = pOuterClass;
    m_nObjectSchema = nSchemaSave;
    return pOb;
  }
  // Loading: whether the buffer holds a class tag and `nBytes` bytes after it, the tag names
  // pClass among the known tags, read as pClassRefRequested asks (with the tag's schema in
  // *pnSchema), and the table has room for one more object read directly.
  bool TakesKnownTag(const CRuntimeClass* pClass, const CRuntimeClass* pClassRefRequested, UINT nBytes,
                     UINT* pnSchema) const {
    // Loading only: a storing archive's known tags are all empty, so whatever its buffer holds
    // names none of them.
    if (static_cast<size_t>(m_lpBufMax - m_lpBufCur) < sizeof(WORD) + size_t{nBytes}) return false;
    WORD wTag;
    std::memcpy(&wTag, m_lpBufCur, sizeof wTag);
    const KnownClassTag& known = m_knownTags[wTag % kKnownTags];
    if (known.wTag != wTag || known.pClass != pClass) return false;
    // A known class is never one whose objects ReadObject refuses: only a base asked for
    // instead needs the look.
    if (pClassRefRequested != pClass &&
        (pClassRefRequested != pClass->m_pBaseClass || (pClassRefRequested->m_wSchema & ~VERSIONABLE_SCHEMA) == 0xFFFF))
      return false;
    // Room in the table: below the count limit, and the entry goes in without growing it.
    if (m_nDepth >= kMaxObjectDepth || !m_load.HasRoom()) return false;
    *pnSchema = known.nSchema;
    return true;
  }
  // Fixed-width fields: copied in place while the buffer holds them, else through the slow
  // paths, which flush or refill the buffer and refuse the wrong direction.
  template <class T> void Put(T v) {
    if (IsStoring() && static_cast<size_t>(m_lpBufMax - m_lpBufCur) >= sizeof(T)) {
      std::memcpy(m_lpBufCur, &v, sizeof(T));
      m_lpBufCur += sizeof(T);
    } else {
      PutSlow(&v, sizeof(T));
    }
  }
  template <class T> T Get() {
    T v;
    if (IsLoading() && static_cast<size_t>(m_lpBufMax - m_lpBufCur) >= sizeof(T)) {
      std::memcpy(&v, m_lpBufCur, sizeof(T));
      m_lpBufCur += sizeof(T);
    } else {
      GetSlow(&v, sizeof(T));
    }
    return v;
  }
  void PutSlow(const void* p, UINT n);
  UINT ReadSlow(void* lpBuf, UINT nMax);
  void WriteSlow(const void* lpBuf, UINT nMax);
  void GetSlow(void* p, UINT n);
  // The null tag for a null object (true), else false; storing only.
  bool WriteNullObject(const CObject* pOb);

  UINT m_nMode;
  BOOL m_bUserBuf;
  // Loading straight from the file's memory: the buffer is the file's own bytes, never
  // written, and holds all that is left to read.
  bool m_bDirect = false;
  UINT m_nBufSize;
  CFile* m_pFile;
  BYTE* m_lpBufCur;
  BYTE* m_lpBufMax;
  BYTE* m_lpBufStart;
  CString m_strFileName;

  // Entries the table holds at most; objects read inside objects deeper than the depth limit
  // are taken for a damaged archive rather than run the stack out.
  static constexpr DWORD kMaxMapCount = 0x3FFFFFFE;
  static constexpr int kMaxObjectDepth = 1000;

  UINT m_nObjectSchema = static_cast<UINT>(-1);
  // Storing: the entries given out so far, the null object's first. Loading counts the
  // entries of its table.
  DWORD m_nMapCount = 0;
  // Loading: what each index names; [0] is the null object (entered with the maps).
  zep::afx::ArchiveLoadTable m_load{kMaxMapCount};
  // Loading: class tags of classes read before, each with its class and the schema its
  // objects are read under, by the tag's lowest bits: the last few kinds of objects named
  // again. A new class tag empties it, as it may change the schema of a class's objects.
  struct KnownClassTag {
    WORD wTag;
    UINT nSchema;
    const CRuntimeClass* pClass;
  };
  static constexpr size_t kKnownTags = 4;
  KnownClassTag m_knownTags[kKnownTags] = {};
  // Storing: the classes written last, each with the tag that names it again, by their
  // record's address: the few kinds of objects of a run written in turn.
  struct WrittenClassTag {
    const CRuntimeClass* pClass;
    WORD wTag;
  };
  static size_t WrittenSlot(const CRuntimeClass* pClass) {
    return (reinterpret_cast<uintptr_t>(pClass) >> 4) % kKnownTags;
  }
  WrittenClassTag m_writtenTags[kKnownTags] = {};
  int m_nDepth = 0;  // objects being read inside one another
  const CRuntimeClass* m_pReadingClass = nullptr;  // class of the innermost of them
  std::unique_ptr<zep::afx::ArchiveMaps> m_pMaps;
};

CArchive& operator<<(CArchive& ar, const CObject* pOb);
CArchive& operator>>(CArchive& ar, CObject*& pOb);
CArchive& operator>>(CArchive& ar, const CObject*& pOb);
CArchive& operator<<(CArchive& ar, const CString& string);
// A text written directly is stored as a string.
inline CArchive& operator<<(CArchive& ar, LPCTSTR lpsz) { return ar << CString(lpsz); }
CArchive& operator>>(CArchive& ar, CString& string);

ZEP_PUBLIC_END(zep_afx)
