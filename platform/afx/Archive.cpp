#include "platform/afx/Archive.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

static_assert(std::endian::native == std::endian::little, "archive code assumes a little-endian host");

namespace {
constexpr WORD wNullTag = 0;
constexpr WORD wNewClassTag = 0xFFFF;
constexpr WORD wClassTag = 0x8000;
constexpr DWORD dwBigClassTag = 0x80000000;
constexpr WORD wBigObjectTag = 0x7FFF;
// Texts longer than this are read piecewise, so a damaged length cannot claim memory the
// archive does not hold.
constexpr DWORD kStringChunk = 1u << 20;
}  // namespace

namespace zep::afx {
struct ArchiveMaps {
  // Storing: the index of every class and object written so far (0: not written). One open
  // table for all entries rather than a block each. Objects that lie in one 4 KB page of
  // memory start in one run of 256 slots (4 KB of table), in address order, and pages are
  // spread over the table: objects written in about the order they were made touch the table
  // page by page instead of missing the cache once each. A page dense with small objects fills
  // its run, so a taken slot is passed by growing steps (1, 2, 3, ...: every slot of a power
  // of two is reached), which leaves a full run in a few steps instead of walking it.
  struct Index {
    struct Slot {
      const void* p;
      DWORD index;
    };
    std::vector<Slot> slots;  // a power of two in size (at least kRun), or empty
    size_t used = 0;

    static constexpr unsigned kPageBits = 12;
    static constexpr unsigned kGrainBits = 4;  // heap blocks lie at least 16 bytes apart
    static constexpr size_t kRun = size_t{1} << (kPageBits - kGrainBits);

    static size_t Hash(const void* p) {
      const auto a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
      uint64_t x = a >> kPageBits;
      x ^= x >> 33;
      x *= 0xFF51AFD7ED558CCDull;
      x ^= x >> 33;
      return static_cast<size_t>(x * kRun + ((a >> kGrainBits) & (kRun - 1)));
    }
    // The slot holding p, or the free slot where it belongs; slots is not empty and never full.
    size_t Probe(const void* p) const {
      const size_t mask = slots.size() - 1;
      size_t i = Hash(p) & mask;
      for (size_t step = 1; slots[i].p && slots[i].p != p; ++step) i = (i + step) & mask;
      return i;
    }
    DWORD Find(const void* p) const { return slots.empty() ? 0 : slots[Probe(p)].index; }
    // The slot holding p, or the free one it takes, in a table with room for one more entry.
    size_t Place(const void* p) {
      if ((used + 1) * 4 > slots.size() * 3) Grow(std::max<size_t>(1024, slots.size() * 2));
      return Probe(p);
    }
    // Enters p at the free slot Place gave it, while nothing else was entered since.
    void Fill(size_t slot, const void* p, DWORD index) {
      slots[slot] = {p, index};
      ++used;
    }
    // Keeps the index an entry already has.
    void Insert(const void* p, DWORD index) {
      const size_t slot = Place(p);
      if (!slots[slot].p) Fill(slot, p, index);
    }
    // Room for n entries without growing.
    void Reserve(size_t n) {
      size_t size = 1024;
      while (size * 3 < n * 4) size *= 2;
      if (size > slots.size()) Grow(size);
    }
    void Grow(size_t size) {
      std::vector<Slot> old(size, Slot{nullptr, 0});
      old.swap(slots);
      for (const Slot& s : old)
        if (s.p) slots[Probe(s.p)] = s;
    }
  } store;
  // Storing: the classes written last and their indexes, as objects of a few classes tend to
  // follow one another (an object, the objects it holds, the next one...).
  struct RecentClass {
    const CRuntimeClass* cls;
    DWORD index;
  };
  static constexpr size_t kRecent = 4;
  RecentClass recent[kRecent] = {};
  size_t nextRecent = 0;
  DWORD FindClass(const CRuntimeClass* cls) {
    for (const RecentClass& r : recent)
      if (r.cls == cls) return r.index;
    const DWORD index = store.Find(cls);
    if (index) recent[nextRecent++ % kRecent] = {cls, index};
    return index;
  }
  // Loading: the schema read for versionable classes whose schema differs from their own.
  std::unordered_map<const CRuntimeClass*, UINT> schemas;
};
}  // namespace zep::afx

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_nMode(nMode), m_pFile(pFile) {
  m_nBufSize = static_cast<UINT>(std::max(nBufSize, 16));
  if (pFile) m_strFileName = pFile->GetFilePath();
  if (IsLoading() && pFile && (pFile->GetBufferPtr(CFile::bufferCheck) & CFile::bufferDirect)) {
    void* start = nullptr;
    void* max = nullptr;
    const ULONGLONG at = pFile->GetPosition(), length = pFile->GetLength();
    const UINT rest = at < length ? static_cast<UINT>(std::min<ULONGLONG>(length - at, UINT_MAX)) : 0;
    const UINT got = pFile->GetBufferPtr(CFile::bufferRead, rest, &start, &max);
    if (got == rest && start) {
      m_bDirect = true;
      m_bUserBuf = TRUE;
      m_lpBufStart = m_lpBufCur = static_cast<BYTE*>(start);
      m_lpBufMax = static_cast<BYTE*>(max);
      return;
    }
    // Handed out only in part: read through the buffer from where the archive starts.
    if (got) pFile->Seek(-static_cast<LONGLONG>(got), CFile::current);
  }
  m_bUserBuf = lpBuf != nullptr && nBufSize >= 16;
  m_lpBufStart = m_bUserBuf ? static_cast<BYTE*>(lpBuf) : new BYTE[m_nBufSize];
  m_lpBufCur = m_lpBufStart;
  m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
}

CArchive::~CArchive() {
  if (m_pFile && !(m_nMode & bNoFlushOnDelete)) {
    try {
      Close();
    } catch (CException* e) {
      e->Delete();
    }
  }
  Abort();
}

void CArchive::Abort() {
  if (m_lpBufStart && !m_bUserBuf) delete[] m_lpBufStart;
  m_lpBufStart = m_lpBufCur = m_lpBufMax = nullptr;
  m_pFile = nullptr;
}

void CArchive::Close() {
  Flush();
  m_pFile = nullptr;
}

void CArchive::Flush() {
  if (!m_pFile || !m_lpBufStart) return;
  if (IsLoading()) {
    if (m_lpBufMax != m_lpBufCur) m_pFile->Seek(-(m_lpBufMax - m_lpBufCur), CFile::current);
    m_lpBufMax = m_lpBufCur;
  } else {
    if (m_lpBufCur != m_lpBufStart)
      m_pFile->Write(m_lpBufStart, static_cast<UINT>(m_lpBufCur - m_lpBufStart));
    m_lpBufCur = m_lpBufStart;
  }
}

ULONGLONG CArchive::GetBytesLeft() const {
  if (!IsLoading()) return 0;
  const ULONGLONG buffered = static_cast<ULONGLONG>(m_lpBufMax - m_lpBufCur);
  if (!m_pFile) return buffered;
  const ULONGLONG length = m_pFile->GetLength(), position = m_pFile->GetPosition();
  return buffered + (length > position ? length - position : 0);
}

UINT CArchive::GetObjectSchema() {
  UINT nResult = m_nObjectSchema;
  m_nObjectSchema = static_cast<UINT>(-1);
  return nResult;
}

void CArchive::FillBuffer(UINT nBytesNeeded) {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
  size_t unread = static_cast<size_t>(m_lpBufMax - m_lpBufCur);
  // Read in place, the buffer already holds the whole rest of the file: there is no more.
  if (m_bDirect) {
    if (nBytesNeeded) AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
    return;
  }
  if (unread) std::memmove(m_lpBufStart, m_lpBufCur, unread);
  m_lpBufCur = m_lpBufStart;
  m_lpBufMax = m_lpBufStart + unread;
  size_t want = unread + nBytesNeeded;
  while (m_pFile && static_cast<size_t>(m_lpBufMax - m_lpBufStart) < want) {
    UINT room = static_cast<UINT>(m_nBufSize - (m_lpBufMax - m_lpBufStart));
    UINT got = m_pFile->Read(m_lpBufMax, room);
    if (got == 0) break;
    m_lpBufMax += got;
  }
  if (static_cast<size_t>(m_lpBufMax - m_lpBufStart) < want)
    AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

UINT CArchive::ReadSlow(void* lpBuf, UINT nMax) {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
  BYTE* out = static_cast<BYTE*>(lpBuf);
  UINT done = 0;
  while (done < nMax) {
    UINT avail = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
    if (avail) {
      UINT n = std::min(avail, nMax - done);
      std::memcpy(out + done, m_lpBufCur, n);
      m_lpBufCur += n;
      done += n;
      continue;
    }
    if (!m_pFile || m_bDirect) break;
    UINT left = nMax - done;
    if (left >= m_nBufSize) {  // large reads bypass the buffer
      UINT got = m_pFile->Read(out + done, left);
      if (got == 0) break;
      done += got;
    } else {
      m_lpBufCur = m_lpBufMax = m_lpBufStart;
      UINT got = m_pFile->Read(m_lpBufStart, m_nBufSize);
      if (got == 0) break;
      m_lpBufMax += got;
    }
  }
  return done;
}

void CArchive::WriteSlow(const void* lpBuf, UINT nMax) {
  if (IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
  const BYTE* in = static_cast<const BYTE*>(lpBuf);
  UINT room = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
  if (nMax <= room) {
    if (nMax) std::memcpy(m_lpBufCur, in, nMax);
    m_lpBufCur += nMax;
    return;
  }
  std::memcpy(m_lpBufCur, in, room);
  m_lpBufCur += room;
  in += room;
  nMax -= room;
  Flush();
  if (nMax >= m_nBufSize) {
    m_pFile->Write(in, nMax);
    return;
  }
  std::memcpy(m_lpBufCur, in, nMax);
  m_lpBufCur += nMax;
}

void CArchive::PutSlow(const void* p, UINT n) {
  if (IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
  if (static_cast<size_t>(m_lpBufMax - m_lpBufCur) < n) Flush();
  // Only a closed or aborted archive has no room left after a flush.
  if (static_cast<size_t>(m_lpBufMax - m_lpBufCur) < n)
    AfxThrowArchiveException(CArchiveException::generic, m_strFileName);
  std::memcpy(m_lpBufCur, p, n);
  m_lpBufCur += n;
}

void CArchive::GetSlow(void* p, UINT n) {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
  const auto avail = static_cast<size_t>(m_lpBufMax - m_lpBufCur);
  if (avail < n) FillBuffer(static_cast<UINT>(n - avail));
  std::memcpy(p, m_lpBufCur, n);
  m_lpBufCur += n;
}

// ---- Text lines ----

void CArchive::WriteString(LPCTSTR lpsz) {
  if (lpsz) Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

LPTSTR CArchive::ReadString(LPTSTR lpsz, UINT nMax) {
  if (!lpsz || nMax == 0) return nullptr;
  UINT n = 0;
  BYTE ch = 0;
  bool any = false;
  while (n + 1 < nMax && Read(&ch, 1) == 1) {
    any = true;
    if (ch == '\n') break;
    lpsz[n++] = static_cast<char>(ch);
  }
  if (!any) return nullptr;
  if (n && lpsz[n - 1] == '\r') --n;
  lpsz[n] = '\0';
  return lpsz;
}

BOOL CArchive::ReadString(CString& rString) {
  std::string line;
  BYTE ch = 0;
  bool any = false;
  while (Read(&ch, 1) == 1) {
    any = true;
    if (ch == '\n') break;
    line += static_cast<char>(ch);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  rString = CString(line.data(), static_cast<int>(line.size()));
  return any;
}

// ---- Counts ----

void CArchive::WriteCount(DWORD_PTR dwCount) {
  if (dwCount < 0xFFFF) {
    *this << static_cast<WORD>(dwCount);
  } else {
    *this << static_cast<WORD>(0xFFFF);
    *this << static_cast<DWORD>(dwCount);
  }
}

// ---- Objects and classes ----

void CArchive::SetStoreParams(UINT nHashSize, UINT) {
  if (IsStoring() && !m_pMaps) {
    MapObject(nullptr);
    m_pMaps->store.Reserve(nHashSize);
  }
}

void CArchive::SetLoadParams(UINT nGrowBy) {
  if (IsLoading() && !m_pMaps) {
    MapObject(nullptr);
    m_load.reserve(nGrowBy);
  }
}

void CArchive::ReserveLoadObjects(size_t n) {
  if (!IsLoading()) return;
  if (!m_pMaps) MapObject(nullptr);
  // The classes the objects name take entries too; a few kinds of objects name a few.
  constexpr size_t kClassRoom = 64;
  if (m_load.capacity() - m_load.size() < n + kClassRoom) m_load.reserve(m_load.size() + n + kClassRoom);
}

void zep::afx::ArchiveLoadTable::Grow(size_t n) {
  // The callers enter an entry only below the limit; one that did not would write past the
  // table, so it is refused as the count check refuses it.
  if (n > limit_) AfxThrowArchiveException(CArchiveException::badIndex);
  const size_t want = std::min(std::max({n, capacity() * 2, size_t{16}}), limit_);
  auto* room = static_cast<ArchiveLoadEntry*>(::operator new(want * sizeof(ArchiveLoadEntry)));
  const size_t used = size();
  if (used) std::memcpy(static_cast<void*>(room), begin_, used * sizeof(ArchiveLoadEntry));
  ::operator delete(begin_);
  begin_ = room;
  end_ = room + used;
  cap_ = room + want;
}

void CArchive::CheckCount() {
  if ((IsLoading() ? m_load.size() : m_nMapCount) >= kMaxMapCount)
    AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
}

void CArchive::MapObject(const CObject* pOb) {
  if (!m_pMaps) {
    m_pMaps = std::make_unique<zep::afx::ArchiveMaps>();
    if (IsLoading()) m_load.push_back(zep::afx::ArchiveLoadEntry::Object(nullptr));
    m_nMapCount = 1;
  }
  if (!pOb) return;
  if (IsStoring()) {
    if (!m_pMaps->store.Find(pOb)) {
      CheckCount();
      m_pMaps->store.Insert(pOb, m_nMapCount++);
    }
  } else {
    CheckCount();
    m_load.push_back(zep::afx::ArchiveLoadEntry::Object(pOb));
  }
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
  if (IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
  if (!pClassRef || (pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) == 0xFFFF)
    AfxThrowNotSupportedException();
  if (!m_pMaps) MapObject(nullptr);
  DWORD nClassIndex = m_pMaps->FindClass(pClassRef);
  if (nClassIndex) {
    if (nClassIndex < wBigObjectTag) {
      const WORD wTag = static_cast<WORD>(wClassTag | nClassIndex);
      *this << wTag;
      m_writtenTags[WrittenSlot(pClassRef)] = {pClassRef, wTag};
    } else {
      *this << wBigObjectTag;
      *this << (dwBigClassTag | nClassIndex);
    }
    return;
  }
  *this << wNewClassTag;
  pClassRef->Store(*this);
  CheckCount();
  m_pMaps->store.Insert(pClassRef, m_nMapCount++);
}

bool CArchive::WriteKnownClassTag(const CRuntimeClass* pClass) {
  const WrittenClassTag& known = m_writtenTags[WrittenSlot(pClass)];
  if (known.pClass != pClass || !pClass || IsLoading()) return false;
  *this << known.wTag;
  CheckCount();
  ++m_nMapCount;
  return true;
}

bool CArchive::WriteNullObject(const CObject* pOb) {
  if (IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
  if (!m_pMaps) MapObject(nullptr);
  if (pOb) return false;
  *this << wNullTag;
  return true;
}

void CArchive::WriteUnsharedObject(const CObject* pOb) {
  if (WriteNullObject(pOb)) return;
  WriteClass(pOb->GetRuntimeClass());
  CheckCount();
  ++m_nMapCount;
  const_cast<CObject*>(pOb)->Serialize(*this);
}

void CArchive::WriteObject(const CObject* pOb) {
  if (WriteNullObject(pOb)) return;
  // One walk of the index for a new object: the slot found free stays its own unless writing
  // its class entered the class.
  auto& store = m_pMaps->store;
  size_t slot = store.Place(pOb);
  if (DWORD nObIndex = store.slots[slot].index) {
    if (nObIndex < wBigObjectTag) {
      *this << static_cast<WORD>(nObIndex);
    } else {
      *this << wBigObjectTag;
      *this << nObIndex;
    }
    return;
  }
  const size_t used = store.used;
  WriteClass(pOb->GetRuntimeClass());
  if (store.used != used) slot = store.Place(pOb);
  CheckCount();
  store.Fill(slot, pOb, m_nMapCount++);
  const_cast<CObject*>(pOb)->Serialize(*this);
}

const CRuntimeClass* CArchive::ReadNewClass(const CRuntimeClass* pClassRefRequested, UINT& nSchema) {
  // Classes of the object being read come from its own module where several have the name.
  const CRuntimeClass* pClassRef = CRuntimeClass::Load(*this, &nSchema, pClassRefRequested, m_pReadingClass);
  if (!pClassRef) AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
  if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema) {
    if (!(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
      AfxThrowArchiveException(CArchiveException::badSchema, m_strFileName);
    m_pMaps->schemas[pClassRef] = nSchema;
  }
  // Known tags' schemas may have changed with it.
  std::fill(std::begin(m_knownTags), std::end(m_knownTags), KnownClassTag{});
  CheckCount();
  m_load.push_back(zep::afx::ArchiveLoadEntry::Class(pClassRef));
  return pClassRef;
}

// Laid out in each of its two callers: a class named before, the tag of nearly every object,
// then takes a few steps and no call. A new class is read aside.
[[gnu::always_inline]] inline const CRuntimeClass* CArchive::ReadClassTag(
    const CRuntimeClass* pClassRefRequested, UINT& nSchema, DWORD& obTag, bool bKeepKnown) {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
  if (pClassRefRequested && (pClassRefRequested->m_wSchema & ~VERSIONABLE_SCHEMA) == 0xFFFF)
    AfxThrowNotSupportedException();
  if (!m_pMaps) MapObject(nullptr);

  WORD wTag;
  *this >> wTag;
  if (wTag == wBigObjectTag)
    *this >> obTag;
  else
    obTag = (static_cast<DWORD>(wTag & wClassTag) << 16) | (wTag & ~wClassTag);
  if (!(obTag & dwBigClassTag)) return nullptr;

  const CRuntimeClass* pClassRef;
  if (wTag == wNewClassTag) [[unlikely]] {
    pClassRef = ReadNewClass(pClassRefRequested, nSchema);
  } else {
    DWORD nClassIndex = obTag & ~dwBigClassTag;
    if (nClassIndex == 0 || nClassIndex >= m_load.size() || !m_load[nClassIndex].IsClass())
      AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    pClassRef = m_load[nClassIndex].GetClass();
    nSchema = pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA;
    if (!m_pMaps->schemas.empty()) [[unlikely]] {
      auto s = m_pMaps->schemas.find(pClassRef);
      if (s != m_pMaps->schemas.end()) nSchema = s->second;
    }
    // Not a class ReadObject refuses to read (ReadKnownObject counts on it).
    if (bKeepKnown && wTag != wBigObjectTag && (pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != 0xFFFF) m_knownTags[wTag % kKnownTags] = {wTag, nSchema, pClassRef};
  }

  // Objects mostly are of the very class asked for.
  if (pClassRefRequested && pClassRef != pClassRefRequested &&
      !pClassRef->IsDerivedFrom(pClassRefRequested))
    AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
  return pClassRef;
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema,
                                   DWORD* pObTag) {
  UINT nSchema;
  DWORD obTag;
  const CRuntimeClass* pClassRef = ReadClassTag(pClassRefRequested, nSchema, obTag, false);
  if (!pClassRef) {
    if (!pObTag) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    *pObTag = obTag;
    return nullptr;
  }
  if (pSchema)
    *pSchema = nSchema;
  else
    m_nObjectSchema = nSchema;
  if (pObTag) *pObTag = obTag;
  return const_cast<CRuntimeClass*>(pClassRef);
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef) {
  if (IsStoring())
    WriteClass(pClassRef);
  else
    ReadClass(pClassRef);
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested) {
  UINT nSchema;
  DWORD obTag;
  const CRuntimeClass* pClassRef = ReadClassTag(pClassRefRequested, nSchema, obTag, true);
  if (!pClassRef) {
    if (obTag >= m_load.size() || m_load[obTag].IsClass())
      AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    CObject* pOb = m_load[obTag].GetObject();
    if (pOb && pClassRefRequested && !pOb->IsKindOf(pClassRefRequested))
      AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    return pOb;
  }
  if (m_nDepth >= kMaxObjectDepth) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
  CheckCount();
  return ReadNewObject(pClassRef->CreateObject(), pClassRef, nSchema,
                       [](CObject* pOb, CArchive& ar) { pOb->Serialize(ar); });
}

CObject* AfxReadObject(CArchive& ar, const CRuntimeClass* pClassRefRequested) {
  return ar.ReadObject(pClassRefRequested);
}

void CRuntimeClass::Store(CArchive& ar) const {
  WORD nLen = static_cast<WORD>(std::strlen(m_lpszClassName));
  ar << static_cast<WORD>(m_wSchema);
  ar << nLen;
  ar.Write(m_lpszClassName, nLen);
}

const CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum,
                                         const CRuntimeClass* pRequested,
                                         const CRuntimeClass* pNear) {
  WORD wSchema, nLen;
  ar >> wSchema >> nLen;
  *pwSchemaNum = wSchema;
  std::string name(nLen, '\0');
  if (ar.Read(name.data(), nLen) != nLen) AfxThrowArchiveException(CArchiveException::endOfFile);
  return FromName(name.c_str(), pRequested, pNear);
}

CArchive& operator<<(CArchive& ar, const CObject* pOb) {
  ar.WriteObject(pOb);
  return ar;
}

CArchive& operator>>(CArchive& ar, CObject*& pOb) {
  pOb = ar.ReadObject(nullptr);
  return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& pOb) {
  pOb = ar.ReadObject(nullptr);
  return ar;
}

// ---- Strings ----

namespace {
// A string length: one byte below 0xFF, else 0xFF and 16 bits below 0xFFFE, else 0xFF 0xFFFF
// and 32 bits. The 16-bit value 0xFFFE marks a UTF-16 string (returned as -1).
DWORD ReadStringLength(CArchive& ar) {
  BYTE bLen;
  ar >> bLen;
  if (bLen < 0xFF) return bLen;
  WORD wLen;
  ar >> wLen;
  if (wLen == 0xFFFE) return static_cast<DWORD>(-1);
  if (wLen < 0xFFFF) return wLen;
  DWORD dwLen;
  ar >> dwLen;
  return dwLen;
}

// Reads nBytes, growing the result as the bytes arrive.
std::string ReadBytes(CArchive& ar, size_t nBytes) {
  std::string out;
  while (out.size() < nBytes) {
    size_t step = std::min<size_t>(nBytes - out.size(), kStringChunk);
    size_t at = out.size();
    out.resize(at + step);
    if (ar.Read(out.data() + at, static_cast<UINT>(step)) != step)
      AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetArchiveName());
  }
  return out;
}
}  // namespace

CArchive& operator<<(CArchive& ar, const CString& string) {
  DWORD len = static_cast<DWORD>(string.GetLength());
  if (len < 0xFF) {
    ar << static_cast<BYTE>(len);
  } else if (len < 0xFFFE) {
    ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(len);
  } else {
    ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << len;
  }
  ar.Write(static_cast<LPCTSTR>(string), len);
  return ar;
}

CArchive& operator>>(CArchive& ar, CString& string) {
  DWORD len = ReadStringLength(ar);
  if (len == 0) {  // no bytes to gather: most stored texts are empty
    string.Empty();
    return ar;
  }
  if (len != static_cast<DWORD>(-1)) {
    // Taken from the buffer where it lies there whole, without gathering it first.
    if (const BYTE* at = ar.TakeBuffered(len)) {
      string = CString(reinterpret_cast<const char*>(at), static_cast<int>(len));
      return ar;
    }
    std::string bytes = ReadBytes(ar, len);
    string = CString(bytes.data(), static_cast<int>(bytes.size()));
    return ar;
  }
  len = ReadStringLength(ar);
  if (len == static_cast<DWORD>(-1)) AfxThrowArchiveException(CArchiveException::badIndex, ar.GetArchiveName());
  std::string bytes = ReadBytes(ar, static_cast<size_t>(len) * 2);
  std::u16string wide(len, u'\0');
  for (size_t i = 0; i < len; ++i)
    wide[i] = static_cast<char16_t>(static_cast<BYTE>(bytes[2 * i]) |
                                    (static_cast<BYTE>(bytes[2 * i + 1]) << 8));
  string = CString(wide.data(), static_cast<int>(wide.size()));
  return ar;
}
