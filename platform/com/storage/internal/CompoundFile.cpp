/*
 * Reads and writes a compound file held in an ILockBytes: a directory of storages and streams
 * whose bytes lie in chains of sectors. Load or InitNew must come first, because the other
 * operations rely on dir_[0]. After that, stream data goes straight to the byte array through
 * Transfer, while changes to the directory, FAT and mini FAT stay in memory, marked by dirty_,
 * until Flush writes them. Small streams live in mini sectors inside the root entry's own chain,
 * so dir_[0] is both the top storage and the container of the mini stream. An id is an index into
 * dir_; children are vectors sorted by CompareNames and become on-disk trees only in Flush.
 */
#include "platform/com/storage/internal/CompoundFile.h"

#include <algorithm>
#include <chrono>

namespace zep::storage {
namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// The slots start at byte 76 of the header and fill it exactly: 76 + 109 * 4 = 512.
constexpr uint32_t kHeaderFatSlots = 109;
constexpr uint32_t kEntrySize = 128;
// Sector numbers stay below this value because the ones above it serve as markers in the tables,
// such as free or end of chain.
constexpr uint32_t kMaxRegSect = 0xFFFFFFFA;

// Values are little-endian on disk and are assembled byte by byte, so neither host byte order nor
// alignment of p matters.
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
uint64_t Get64(const uint8_t* p) { return uint64_t(Get32(p)) | (uint64_t(Get32(p + 4)) << 32); }
void Put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void Put32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }
void Put64(uint8_t* p, uint64_t v) { Put32(p, uint32_t(v)); Put32(p + 4, uint32_t(v >> 32)); }

// Zero units for zero bytes; 513 bytes in 512-byte sectors give 2.
uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// One-to-one upper-casing for basic Latin, Latin-1, Greek, Cyrillic and full-width letters; other
// characters compare as they are. 0xF7 is left out because it is the division sign, not a letter.
// The order of the trees written to disk depends on this mapping.
char16_t Upper(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
      (c >= 0x3B1 && c <= 0x3C9) || (c >= 0x430 && c <= 0x44F) || (c >= 0xFF41 && c <= 0xFF5A))
    return char16_t(c - 0x20);
  // These Cyrillic letters lie 0x50 above their capitals: 0x451 becomes 0x401.
  if (c >= 0x450 && c <= 0x45F) return char16_t(c - 0x50);
  if (c == 0xFF) return 0x178;
  return c;
}

uint64_t Now() {
  // FILETIME: 100 ns units since 1601-01-01.
  auto t = std::chrono::system_clock::now().time_since_epoch();
  // system_clock counts from 1970, so the constant adds the 100 ns units between 1601 and 1970.
  return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(t).count() / 100) +
         116444736000000000ull;
}

// The first three fields are little-endian numbers; the last eight bytes are copied in order.
void GetGuid(const uint8_t* p, CLSID* g) {
  g->Data1 = Get32(p);
  g->Data2 = Get16(p + 4);
  g->Data3 = Get16(p + 6);
  std::memcpy(g->Data4, p + 8, 8);
}
void PutGuid(uint8_t* p, const CLSID& g) {
  Put32(p, g.Data1);
  Put16(p + 4, g.Data2);
  Put16(p + 6, g.Data3);
  std::memcpy(p + 8, g.Data4, 8);
}

}  // namespace

// The directory order: shorter names come first, and only equal lengths are compared by
// upper-cased character, so "b" sorts before "aa". Names differing only in case give 0 and count
// as the same name. Find, InsertKid and the sort in Load must all use this order, or binary
// searches miss entries.
int CompareNames(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = Upper(a[i]), y = Upper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

CompoundFile::CompoundFile(ILockBytes* bytes, bool writable) : bytes_(bytes), writable_(writable) {
  bytes_->AddRef();
}

CompoundFile::~CompoundFile() {
  // Must run before the reference is dropped, as it still writes through bytes_. The result cannot
  // be returned from here, so a caller that needs it calls Flush beforehand.
  Flush();
  bytes_->Release();
}

void CompoundFile::AddRef() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  ++refs_;
}

void CompoundFile::Release() {
  bool last;
  {
    // The guard's scope ends before the delete: lock_ is a member, and unlocking it after
    // destruction would be undefined.
    std::lock_guard<std::recursive_mutex> g(lock_);
    last = --refs_ == 0;
  }
  if (last) delete this;
}

// ---- Byte access ----

HRESULT CompoundFile::ReadBytes(uint64_t offset, void* buffer, uint32_t count, bool exact) {
  ULARGE_INTEGER at;
  at.QuadPart = offset;
  ULONG got = 0;
  if (FAILED(bytes_->ReadAt(at, buffer, count, &got))) return STG_E_READFAULT;
  if (got < count) {
    // Only the last sector of a file may be short; what is missing reads as zeros.
    if (exact) return STG_E_DOCFILECORRUPT;
    std::memset(static_cast<uint8_t*>(buffer) + got, 0, count - got);
  }
  return S_OK;
}

HRESULT CompoundFile::WriteBytes(uint64_t offset, const void* buffer, uint32_t count) {
  ULARGE_INTEGER at;
  at.QuadPart = offset;
  ULONG done = 0;
  HRESULT hr = bytes_->WriteAt(at, buffer, count, &done);
  if (FAILED(hr)) return hr;
  // A write that succeeds but is short is reported as a full medium.
  return done == count ? S_OK : STG_E_MEDIUMFULL;
}

// ---- Chains ----

HRESULT CompoundFile::WalkChain(const std::vector<uint32_t>& table, uint32_t start, uint64_t limit,
                                std::vector<uint32_t>* out) const {
  out->clear();
  // A chain cannot hold more sectors than exist, so the limit catches both bad numbers and loops.
  // With a limit of 10, the chain 3, 5, 3, 5... fails on the eleventh visit. Marker values such as
  // kFreeSect fail the range test, since no table is that long.
  limit = std::min<uint64_t>(limit, table.size());
  for (uint32_t s = start; s != kEndOfChain; s = table[s]) {
    if (s >= limit || out->size() >= limit) return STG_E_DOCFILECORRUPT;  // range or cycle
    out->push_back(s);
  }
  return S_OK;
}

// Follows an entry's chain once, on first use, and caches it in e.chain. Transfer and Resize index
// that cache, so it has to be built before sectors are touched; later changes go through
// ResizeChain, which keeps cache and table in step.
HRESULT CompoundFile::BuildChain(uint32_t id) {
  Entry& e = dir_[id];
  if (e.chainBuilt) return S_OK;
  HRESULT hr = S_OK;
  uint64_t unit = sectorSize_;
  // The start value of an empty stream is ignored. The root is excepted: its chain is followed
  // even at size 0, so that Flush can trim sectors still attached to it.
  if (e.size == 0 && id != 0) {
    e.chain.clear();
  } else if (IsMini(e)) {
    unit = kMiniSize;
    hr = WalkChain(miniFat_, e.start, CeilDiv(dir_[0].size, kMiniSize), &e.chain);
  } else {
    hr = WalkChain(fat_, e.start, fileSectors_, &e.chain);
  }
  if (FAILED(hr)) return hr;
  // A chain may be longer than the size needs but not shorter: 10000 bytes in 512-byte sectors
  // need at least 20.
  if (e.chain.size() < CeilDiv(e.size, unit)) return STG_E_DOCFILECORRUPT;
  e.chainBuilt = true;
  return S_OK;
}

// Returns a sector already marked as the end of a chain, so it cannot be handed out twice and is a
// valid tail at once. The search starts at freeHint_, which is why whoever frees a sector must
// lower the hint. kFreeSect means that no sector number is left.
uint32_t CompoundFile::AllocSector() {
  for (; freeHint_ < fat_.size(); ++freeHint_) {
    if (fat_[freeHint_] == kFreeSect) {
      fat_[freeHint_] = kEndOfChain;
      return uint32_t(freeHint_++);
    }
  }
  if (fat_.size() >= kMaxRegSect) return kFreeSect;
  fat_.push_back(kEndOfChain);
  freeHint_ = fat_.size();
  return uint32_t(fat_.size() - 1);
}

// Same scheme as AllocSector, but a mini sector also needs room in the mini stream, so the root's
// size and chain may grow here.
uint32_t CompoundFile::AllocMini() {
  uint32_t m = kFreeSect;
  for (; miniFreeHint_ < miniFat_.size(); ++miniFreeHint_) {
    if (miniFat_[miniFreeHint_] == kFreeSect) {
      m = uint32_t(miniFreeHint_++);
      break;
    }
  }
  if (m == kFreeSect) {
    miniFat_.push_back(kFreeSect);
    miniFreeHint_ = miniFat_.size();
    m = uint32_t(miniFat_.size() - 1);
  }
  Entry& root = dir_[0];
  // Mini sector m ends at byte (m + 1) * kMiniSize of the mini stream. The inner ResizeChain call
  // works on the ordinary FAT and so does not come back to this method.
  uint64_t need = (uint64_t(m) + 1) * kMiniSize;
  if (root.size < need) {
    root.size = need;
    if (FAILED(ResizeChain(&root.chain, CeilDiv(need, sectorSize_), false))) return kFreeSect;
  }
  miniFat_[m] = kEndOfChain;
  return m;
}

// Cuts or extends a chain to count sectors, keeping the vector and its table in agreement. It
// neither sets the entry's size nor clears new sectors; both are left to the caller. On failure,
// the sectors gained so far remain linked in the chain.
HRESULT CompoundFile::ResizeChain(std::vector<uint32_t>* chain, size_t count, bool mini) {
  std::vector<uint32_t>& table = mini ? miniFat_ : fat_;
  size_t& hint = mini ? miniFreeHint_ : freeHint_;
  if (chain->size() > count) {
    for (size_t i = count; i < chain->size(); ++i) {
      table[(*chain)[i]] = kFreeSect;
      // Without this the allocator would not see the freed sector, as it does not look below its
      // hint.
      hint = std::min<size_t>(hint, (*chain)[i]);
    }
    chain->resize(count);
    // The new last sector still points at a freed one until it is marked as the end.
    if (!chain->empty()) table[chain->back()] = kEndOfChain;
  }
  chain->reserve(count);
  while (chain->size() < count) {
    uint32_t s = mini ? AllocMini() : AllocSector();
    if (s == kFreeSect) return STG_E_MEDIUMFULL;
    // The allocators may enlarge the table, but table refers to the vector itself rather than to
    // an element, so it stays valid.
    if (!chain->empty()) table[chain->back()] = s;
    chain->push_back(s);
  }
  return S_OK;
}

// Moves bytes between a buffer and a stream's sectors; the chain covers the range.
HRESULT CompoundFile::Transfer(uint32_t id, uint64_t offset, void* buffer, uint32_t count,
                               bool write) {
  const Entry& e = dir_[id];
  auto* p = static_cast<uint8_t*>(buffer);
  if (IsMini(e)) {
    while (count > 0) {
      uint32_t within = uint32_t(offset % kMiniSize);
      // Each piece stays within one mini sector, because neighbours in the chain need not be
      // neighbours in the mini stream.
      uint32_t len = std::min(count, kMiniSize - within);
      uint64_t at = uint64_t(e.chain[offset / kMiniSize]) * kMiniSize + within;
      HRESULT hr = MiniTransfer(at, p, len, write);
      if (FAILED(hr)) return hr;
      p += len, offset += len, count -= len;
    }
    return S_OK;
  }
  size_t idx = size_t(offset >> shift_);
  uint32_t within = uint32_t(offset & (sectorSize_ - 1));
  while (count > 0) {
    // Consecutive sectors go in one request.
    uint32_t first = e.chain[idx];
    // len counts the bytes that lie in one run from the current position. With 512-byte sectors,
    // chain 7, 8, 9, 20, offset 100 and count 1800, the run is 412 + 512 + 512 = 1436 bytes from
    // sector 7; the remaining 364 come from sector 20.
    uint64_t len = sectorSize_ - within;
    while (len < count && idx + 1 < e.chain.size() && e.chain[idx + 1] == e.chain[idx] + 1) {
      ++idx;
      len += sectorSize_;
    }
    ++idx;
    uint32_t n = uint32_t(std::min<uint64_t>(len, count));
    uint64_t at = SectorOffset(first) + within;
    HRESULT hr = write ? WriteBytes(at, p, n) : ReadBytes(at, p, n, false);
    if (FAILED(hr)) return hr;
    p += n, count -= n;
    // Only the first run can start inside a sector.
    within = 0;
  }
  return S_OK;
}

// Maps an offset in the mini stream to the file through the root's chain. No loop is needed:
// callers pass at most one mini sector, and a regular sector holds a whole number of them, so the
// piece never crosses a sector boundary.
HRESULT CompoundFile::MiniTransfer(uint64_t offset, void* buffer, uint32_t count, bool write) {
  const Entry& root = dir_[0];
  size_t idx = size_t(offset >> shift_);
  if (idx >= root.chain.size()) return STG_E_DOCFILECORRUPT;
  uint64_t at = SectorOffset(root.chain[idx]) + (offset & (sectorSize_ - 1));
  return write ? WriteBytes(at, buffer, count) : ReadBytes(at, buffer, count, false);
}

// Clears the bytes from from up to to, in pieces of at most 64 KB. The chain must already cover
// the range, so callers resize first.
HRESULT CompoundFile::ZeroFill(uint32_t id, uint64_t from, uint64_t to) {
  static const uint8_t zeros[65536] = {};
  while (from < to) {
    uint32_t n = uint32_t(std::min<uint64_t>(to - from, sizeof zeros));
    // The cast is harmless because a writing Transfer only reads from the buffer.
    HRESULT hr = Transfer(id, from, const_cast<uint8_t*>(zeros), n, true);
    if (FAILED(hr)) return hr;
    from += n;
  }
  return S_OK;
}

// ---- Streams ----

HRESULT CompoundFile::Read(uint32_t id, uint64_t offset, void* buffer, uint32_t count,
                           uint32_t* done) {
  *done = 0;
  HRESULT hr = BuildChain(id);
  if (FAILED(hr)) return hr;
  const Entry& e = dir_[id];
  // Reading at or past the end succeeds with zero bytes, and a read across the end is cut to what
  // is there.
  if (offset >= e.size) return S_OK;
  uint32_t n = uint32_t(std::min<uint64_t>(count, e.size - offset));
  hr = Transfer(id, offset, buffer, n, false);
  if (SUCCEEDED(hr)) *done = n;
  return hr;
}

HRESULT CompoundFile::Write(uint32_t id, uint64_t offset, const void* buffer, uint32_t count) {
  HRESULT hr = BuildChain(id);
  if (FAILED(hr)) return hr;
  // An empty write does not extend the stream, even when offset lies past its end.
  if (count == 0) return S_OK;
  // The written bytes cover the growth; only a gap before them is zeroed.
  uint64_t old = dir_[id].size;
  // Growth comes first so that the chain covers the range. Writing 10 bytes at offset 300 of a
  // 100-byte stream resizes it to 310, zeroes 100 to 299 and then writes 300 to 309.
  if (offset + count > old && FAILED(hr = Resize(id, offset + count))) return hr;
  if (offset > old && FAILED(hr = ZeroFill(id, old, offset))) return hr;
  dirty_ = true;
  return Transfer(id, offset, const_cast<void*>(buffer), count, true);
}

HRESULT CompoundFile::SetSize(uint32_t id, uint64_t size) {
  HRESULT hr = BuildChain(id);
  if (FAILED(hr)) return hr;
  uint64_t old = dir_[id].size;
  if (FAILED(hr = Resize(id, size))) return hr;
  // Resize leaves whatever the new sectors held before, so the added range is cleared here.
  return size > old ? ZeroFill(id, old, size) : S_OK;
}

// Sets the size and the chain to match it, moving the data when the stream changes between mini
// and regular sectors. Added bytes are undefined afterwards; Write and SetSize fill them.
HRESULT CompoundFile::Resize(uint32_t id, uint64_t size) {
  HRESULT hr = BuildChain(id);
  if (FAILED(hr)) return hr;
  // With 512-byte sectors the format is version 3, where Load takes only 32 bits of the size.
  if (size > 0xFFFFFFFFull && shift_ == 9) return STG_E_MEDIUMFULL;
  Entry& e = dir_[id];
  uint64_t old = e.size;
  bool wasMini = IsMini(e);
  bool nowMini = size < kMiniCutoff;
  dirty_ = true;
  if (wasMini == nowMini) {
    hr = ResizeChain(&dir_[id].chain, CeilDiv(size, nowMini ? kMiniSize : sectorSize_), nowMini);
    if (FAILED(hr)) return hr;
    dir_[id].size = size;
  } else {
    // Crossing the mini-stream cut-off: move the kept bytes to the other kind of sector.
    std::vector<uint8_t> keep(std::min(old, size));
    // One of the two sizes is below the cut-off, so this buffer is too. The read must happen while
    // the entry still has its old size and chain.
    hr = Transfer(id, 0, keep.data(), uint32_t(keep.size()), false);
    if (FAILED(hr)) return hr;
    hr = ResizeChain(&dir_[id].chain, 0, wasMini);
    if (FAILED(hr)) return hr;
    // The size is set before the data is written back because Transfer asks IsMini again to choose
    // the kind of sector.
    dir_[id].size = size;
    hr = ResizeChain(&dir_[id].chain, CeilDiv(size, nowMini ? kMiniSize : sectorSize_), nowMini);
    if (FAILED(hr)) return hr;
    hr = Transfer(id, 0, keep.data(), uint32_t(keep.size()), true);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// ---- Directory ----

uint32_t CompoundFile::Find(uint32_t storage, const std::u16string& name) const {
  // Binary search, valid only while kids is in CompareNames order; the match therefore ignores
  // case.
  const std::vector<uint32_t>& kids = dir_[storage].kids;
  auto it = std::lower_bound(kids.begin(), kids.end(), name, [this](uint32_t id, const std::u16string& n) {
    return CompareNames(dir_[id].name, n) < 0;
  });
  if (it != kids.end() && CompareNames(dir_[*it].name, name) == 0) return *it;
  return kNoStream;
}

static void InsertKid(std::vector<Entry>& dir, uint32_t storage, uint32_t id) {
  std::vector<uint32_t>& kids = dir[storage].kids;
  auto it = std::lower_bound(kids.begin(), kids.end(), id, [&dir](uint32_t a, uint32_t b) {
    return CompareNames(dir[a].name, dir[b].name) < 0;
  });
  kids.insert(it, id);
}

static void RemoveKid(std::vector<Entry>& dir, uint32_t storage, uint32_t id) {
  std::vector<uint32_t>& kids = dir[storage].kids;
  // Searches by id, not by name, so it does not depend on the order of the children.
  kids.erase(std::remove(kids.begin(), kids.end(), id), kids.end());
}

// Adds an empty entry below storage. No look-up for an existing child of that name takes place, so
// the caller has to use Find first.
HRESULT CompoundFile::Create(uint32_t storage, const std::u16string& name, uint8_t type,
                             uint32_t* id) {
  // Slot 0 is the root; freed slots are reused before the directory grows.
  uint32_t slot = 1;
  while (slot < dir_.size() && dir_[slot].type != kTypeFree) ++slot;
  if (slot == dir_.size()) {
    if (dir_.size() >= kNoStream - 1) return STG_E_MEDIUMFULL;
    dir_.emplace_back();
  }
  // The reference is taken only after emplace_back, which may move all the entries. References to
  // entries held by a caller do not survive this method either.
  Entry& e = dir_[slot];
  e = Entry{};
  e.name = name;
  e.type = type;
  e.parent = storage;
  // A new entry has no sectors, so its empty chain is already complete and start must not be
  // followed.
  e.chainBuilt = true;
  if (type == kTypeStorage) e.ctime = e.mtime = Now();
  InsertKid(dir_, storage, slot);
  dirty_ = true;
  *id = slot;
  return S_OK;
}

// Tests the entry itself and everything beneath it, using a list instead of recursion so that deep
// nesting does not use up the stack.
bool CompoundFile::IsOpenBelow(uint32_t id) const {
  std::vector<uint32_t> todo{id};
  while (!todo.empty()) {
    uint32_t x = todo.back();
    todo.pop_back();
    if (dir_[x].opens > 0) return true;
    todo.insert(todo.end(), dir_[x].kids.begin(), dir_[x].kids.end());
  }
  return false;
}

// Removes an entry with all its descendants and frees their sectors in the tables. The root, or a
// tree with anything open in it, is refused before a change is made.
HRESULT CompoundFile::Destroy(uint32_t id) {
  if (id == 0) return STG_E_ACCESSDENIED;
  if (IsOpenBelow(id)) return STG_E_ACCESSDENIED;
  RemoveKid(dir_, dir_[id].parent, id);
  std::vector<uint32_t> todo{id};
  while (!todo.empty()) {
    uint32_t x = todo.back();
    todo.pop_back();
    // The children are queued first, because resetting the entry below clears its list of them.
    todo.insert(todo.end(), dir_[x].kids.begin(), dir_[x].kids.end());
    // A chain that cannot be followed is left alone rather than freed wrongly.
    if (dir_[x].type == kTypeStream && SUCCEEDED(BuildChain(x)))
      ResizeChain(&dir_[x].chain, 0, IsMini(dir_[x]));
    dir_[x] = Entry{};
  }
  dirty_ = true;
  return S_OK;
}

HRESULT CompoundFile::Rename(uint32_t id, const std::u16string& name) {
  uint32_t parent = dir_[id].parent;
  uint32_t other = Find(parent, name);
  // Finding the entry itself is allowed, so a change of case only, such as "Data" to "DATA",
  // works.
  if (other != kNoStream && other != id) return STG_E_ACCESSDENIED;
  // The entry leaves the list before its name changes, since InsertKid searches a list that must
  // still be sorted.
  RemoveKid(dir_, parent, id);
  dir_[id].name = name;
  InsertKid(dir_, parent, id);
  dirty_ = true;
  return S_OK;
}

// ---- Creating and loading ----

HRESULT CompoundFile::InitNew() {
  dir_.assign(1, Entry{});
  Entry& root = dir_[0];
  root.name = u"Root Entry";
  root.type = kTypeRoot;
  root.chainBuilt = true;
  // Makes Flush write the tables at once, so the byte array holds a valid empty compound file when
  // this returns.
  dirty_ = true;
  return Flush();
}

// Reads the tables in the order they depend on each other: header, FAT locations, FAT, directory,
// mini FAT, then the root's chain. Stream chains are followed later, by BuildChain.
HRESULT CompoundFile::Load() {
  STATSTG st{};
  if (FAILED(bytes_->Stat(&st, STATFLAG_NONAME))) return STG_E_READFAULT;
  uint64_t fileSize = st.cbSize.QuadPart;
  uint8_t h[512];
  ULARGE_INTEGER zero;
  zero.QuadPart = 0;
  ULONG got = 0;
  if (FAILED(bytes_->ReadAt(zero, h, sizeof h, &got))) return STG_E_READFAULT;
  // Without the signature this is some other kind of file, which gets its own code; with the
  // signature but less than a full header, the header is invalid.
  if (got < 8 || std::memcmp(h, kSignature, 8) != 0) return STG_E_FILEALREADYEXISTS;
  if (got < sizeof h) return STG_E_INVALIDHEADER;
  uint16_t major = Get16(h + 26), shift = Get16(h + 30);
  if (Get16(h + 28) != 0xFFFE || Get16(h + 32) != 6 || Get32(h + 56) != kMiniCutoff)
    return STG_E_INVALIDHEADER;
  if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) return STG_E_INVALIDHEADER;
  shift_ = shift;
  sectorSize_ = 1u << shift;
  const uint32_t per = sectorSize_ / 4;
  // The header takes up the first sector's worth of bytes and is not counted. A 2000-byte file
  // with 512-byte sectors has 1488 bytes left, hence 3 sectors, the last one short.
  fileSectors_ = fileSize > sectorSize_ ? CeilDiv(fileSize - sectorSize_, sectorSize_) : 0;
  uint32_t numFat = Get32(h + 44), dirStart = Get32(h + 48), miniFatStart = Get32(h + 60);
  uint32_t numMiniFat = Get32(h + 64), difatStart = Get32(h + 68), numDifat = Get32(h + 72);
  // Both counts come from the file and are bounded by its length before they size vectors or
  // loops.
  if (numFat > fileSectors_ || numDifat > fileSectors_) return STG_E_DOCFILECORRUPT;

  // FAT sector locations: 109 in the header, the rest in the DIFAT chain.
  for (uint32_t i = 0; i < numFat && i < kHeaderFatSlots; ++i) fatSectors_.push_back(Get32(h + 76 + 4 * i));
  std::vector<uint8_t> buf(sectorSize_);
  // Each DIFAT sector holds per - 1 locations (127 for 512-byte sectors) and then the number of
  // the next one. Counting k against numDifat also ends a chain that loops.
  for (uint32_t s = difatStart, k = 0; fatSectors_.size() < numFat; ++k) {
    if (k >= numDifat || s >= fileSectors_) return STG_E_DOCFILECORRUPT;
    difatSectors_.push_back(s);
    HRESULT hr = ReadBytes(SectorOffset(s), buf.data(), sectorSize_, true);
    if (FAILED(hr)) return hr;
    for (uint32_t j = 0; j + 1 < per && fatSectors_.size() < numFat; ++j)
      fatSectors_.push_back(Get32(&buf[4 * j]));
    s = Get32(&buf[4 * (per - 1)]);
  }
  fat_.assign(size_t(numFat) * per, kFreeSect);
  for (size_t i = 0; i < fatSectors_.size(); ++i) {
    // Some writers declare FAT sectors past the end that would only hold free entries.
    if (fatSectors_[i] >= fileSectors_ + numFat) return STG_E_DOCFILECORRUPT;
    // The entries of such a FAT sector keep the free mark set by assign.
    if (fatSectors_[i] >= fileSectors_) continue;
    HRESULT hr = ReadBytes(SectorOffset(fatSectors_[i]), buf.data(), sectorSize_, true);
    if (FAILED(hr)) return hr;
    for (uint32_t j = 0; j < per; ++j) fat_[i * per + j] = Get32(&buf[4 * j]);
  }
  // The table sectors are reserved whatever the file says, so nothing is ever written over them.
  auto reserve = [this](uint32_t s, uint32_t mark) {
    if (s >= fat_.size()) fat_.resize(size_t(s) + 1, kFreeSect);
    fat_[s] = mark;
  };
  for (uint32_t s : fatSectors_) reserve(s, kFatSect);
  for (uint32_t s : difatSectors_) reserve(s, kDifSect);

  // Directory.
  HRESULT hr = WalkChain(fat_, dirStart, fileSectors_, &dirChain_);
  if (FAILED(hr)) return hr;
  if (dirChain_.empty()) return STG_E_DOCFILECORRUPT;
  const uint32_t perSector = sectorSize_ / kEntrySize;
  size_t count = dirChain_.size() * perSector;
  dir_.assign(count, Entry{});
  std::vector<uint32_t> left(count), right(count), child(count);
  for (size_t si = 0; si < dirChain_.size(); ++si) {
    hr = ReadBytes(SectorOffset(dirChain_[si]), buf.data(), sectorSize_, true);
    if (FAILED(hr)) return hr;
    for (uint32_t k = 0; k < perSector; ++k) {
      size_t i = si * perSector + k;
      const uint8_t* p = &buf[k * kEntrySize];
      Entry& e = dir_[i];
      e.type = p[66];
      if (e.type == kTypeFree) continue;
      if (e.type != kTypeStorage && e.type != kTypeStream && e.type != kTypeRoot) return STG_E_DOCFILECORRUPT;
      // Entry 0, and no other, may be the root.
      if ((e.type == kTypeRoot) != (i == 0)) return STG_E_DOCFILECORRUPT;
      // The length is in bytes and includes the terminator: "Root Entry" is stored as 22, and the
      // loop below takes its 10 characters.
      uint16_t nameLen = Get16(p + 64);
      if (nameLen > 64 || nameLen % 2 != 0) return STG_E_DOCFILECORRUPT;
      for (uint32_t c = 0; c + 1 < nameLen / 2u; ++c) {
        char16_t ch = char16_t(Get16(p + 2 * c));
        if (ch == 0) break;
        e.name.push_back(ch);
      }
      left[i] = Get32(p + 68);
      right[i] = Get32(p + 72);
      child[i] = Get32(p + 76);
      GetGuid(p + 80, &e.clsid);
      e.state = Get32(p + 96);
      e.ctime = Get64(p + 100);
      e.mtime = Get64(p + 108);
      e.start = Get32(p + 116);
      // Version 3 sizes are 32 bits wide, so the upper half of the field is not relied on.
      e.size = major == 3 ? Get32(p + 120) : Get64(p + 120);
    }
  }
  // A free entry 0 skips the type checks in the loop, so it has to be caught here.
  if (dir_[0].type != kTypeRoot) return STG_E_DOCFILECORRUPT;

  // The sibling trees: every entry is reached at most once, ids stay in range.
  std::vector<bool> seen(count, false);
  seen[0] = true;
  std::vector<uint32_t> storages{0}, todo;
  while (!storages.empty()) {
    // left and right lead to siblings with the same parent, while child opens a new level. Each
    // storage found is queued and its own tree walked in a later round; seen rejects entries
    // linked twice and thereby loops.
    uint32_t st = storages.back();
    storages.pop_back();
    todo.assign(1, child[st]);
    while (!todo.empty()) {
      uint32_t x = todo.back();
      todo.pop_back();
      if (x == kNoStream) continue;
      if (x >= count || seen[x] || dir_[x].type == kTypeFree) return STG_E_DOCFILECORRUPT;
      seen[x] = true;
      dir_[x].parent = st;
      dir_[st].kids.push_back(x);
      todo.push_back(left[x]);
      todo.push_back(right[x]);
      if (dir_[x].type == kTypeStorage) storages.push_back(x);
    }
    std::vector<uint32_t>& kids = dir_[st].kids;
    // The order in the file is not relied on, because Find needs exactly the CompareNames order.
    std::sort(kids.begin(), kids.end(), [this](uint32_t a, uint32_t b) {
      return CompareNames(dir_[a].name, dir_[b].name) < 0;
    });
    // Equal names are neighbours after the sort; they would leave Find with no single answer.
    for (size_t i = 1; i < kids.size(); ++i)
      if (CompareNames(dir_[kids[i - 1]].name, dir_[kids[i]].name) == 0) return STG_E_DOCFILECORRUPT;
  }
  for (size_t i = 1; i < count; ++i)
    if (!seen[i]) dir_[i] = Entry{};  // unreachable entries are free space
  while (dir_.size() > 1 && dir_.back().type == kTypeFree) dir_.pop_back();

  // Mini FAT and the mini stream.
  if (numMiniFat > 0 && miniFatStart != kEndOfChain) {
    hr = WalkChain(fat_, miniFatStart, fileSectors_, &miniFatChain_);
    if (FAILED(hr)) return hr;
    miniFat_.resize(miniFatChain_.size() * per);
    for (size_t i = 0; i < miniFatChain_.size(); ++i) {
      hr = ReadBytes(SectorOffset(miniFatChain_[i]), buf.data(), sectorSize_, true);
      if (FAILED(hr)) return hr;
      for (uint32_t j = 0; j < per; ++j) miniFat_[i * per + j] = Get32(&buf[4 * j]);
    }
  }
  // MiniTransfer and AllocMini use the root's chain directly without building it, so it has to be
  // ready before any stream is touched.
  hr = BuildChain(0);
  if (FAILED(hr)) return hr;
  while (!fat_.empty() && fat_.back() == kFreeSect) fat_.pop_back();
  return S_OK;
}

// ---- Writing the tables ----

namespace {

// A balanced search tree over the sorted children, coloured so that it is a valid red-black
// tree: only the nodes on the deepest level are red.
uint32_t BuildTree(const std::vector<uint32_t>& kids, size_t lo, size_t hi, int depth, int deepest,
                   std::vector<uint32_t>& left, std::vector<uint32_t>& right,
                   std::vector<uint8_t>& color) {
  if (lo >= hi) return kNoStream;
  // The lower middle becomes the parent, so both halves differ by at most one entry and every
  // level but the deepest is full.
  size_t mid = lo + (hi - lo - 1) / 2;
  uint32_t id = kids[mid];
  // 0 is red and 1 is black. Five children give deepest = 2: entries 2, 0 and 3 are black, while 1
  // and 4 on the last level are red. A lone root stays black.
  color[id] = (depth == deepest && depth > 0) ? 0 : 1;
  left[id] = BuildTree(kids, lo, mid, depth + 1, deepest, left, right, color);
  right[id] = BuildTree(kids, mid + 1, hi, depth + 1, deepest, left, right, color);
  return id;
}

}  // namespace

// Writes table into sectors, filling the rest of the last one with kFreeSect. The sectors must
// already be enough for the table, as entries beyond them are not written.
HRESULT CompoundFile::WriteTable(const std::vector<uint32_t>& table,
                                 const std::vector<uint32_t>& sectors) {
  const uint32_t per = sectorSize_ / 4;
  std::vector<uint8_t> buf(size_t(sectors.size()) * sectorSize_);
  for (size_t i = 0; i < sectors.size() * per; ++i)
    Put32(&buf[4 * i], i < table.size() ? table[i] : kFreeSect);
  for (size_t i = 0; i < sectors.size(); ++i) {
    HRESULT hr = WriteBytes(SectorOffset(sectors[i]), &buf[i * sectorSize_], sectorSize_);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Settles every chain that takes sectors first, then the size of the FAT that records them, and
// only then writes. An allocation made after the FAT loop would be absent from the sizing, so new
// tables belong before it.
HRESULT CompoundFile::Flush() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!writable_ || !dirty_) return S_OK;
  const uint32_t per = sectorSize_ / 4;
  HRESULT hr;

  // Mini stream: drop free mini sectors at its end.
  while (!miniFat_.empty() && miniFat_.back() == kFreeSect) miniFat_.pop_back();
  // Trimming may leave the hint past the end of the table.
  miniFreeHint_ = std::min(miniFreeHint_, miniFat_.size());
  Entry& root = dir_[0];
  root.size = uint64_t(miniFat_.size()) * kMiniSize;
  if (FAILED(hr = ResizeChain(&root.chain, CeilDiv(root.size, sectorSize_), false))) return hr;
  if (FAILED(hr = ResizeChain(&miniFatChain_, CeilDiv(miniFat_.size(), per), false))) return hr;

  // Directory entries with their sibling trees.
  size_t count = dir_.size();
  const uint32_t perSector = sectorSize_ / kEntrySize;
  if (FAILED(hr = ResizeChain(&dirChain_, CeilDiv(count, perSector), false))) return hr;
  std::vector<uint32_t> left(count, kNoStream), right(count, kNoStream), child(count, kNoStream);
  std::vector<uint8_t> color(count, 1);
  for (size_t i = 0; i < count; ++i) {
    const Entry& e = dir_[i];
    if (e.type != kTypeStorage && e.type != kTypeRoot) continue;
    int deepest = 0;
    // Depth of the last tree level, the whole part of log2(n): 5 children give 2; 0 or 1 give 0.
    for (size_t n = e.kids.size(); n > 1; n >>= 1) ++deepest;
    child[i] = BuildTree(e.kids, 0, e.kids.size(), 0, deepest, left, right, color);
  }

  // FAT and DIFAT sectors, grown until they cover every sector including themselves.
  for (;;) {
    while (!fat_.empty() && fat_.back() == kFreeSect) fat_.pop_back();
    freeHint_ = std::min(freeHint_, fat_.size());
    // The FAT also lists its own sectors, hence the loop. With 128 entries per sector, 128 used
    // sectors need one FAT sector; that is entry 129, so a second is needed, and 130 entries then
    // fit in two. Table sectors are only added here, not given back.
    size_t needFat = CeilDiv(fat_.size(), per);
    // The header alone serves 109 FAT sectors; each DIFAT sector adds per - 1 more.
    size_t needDifat = needFat > kHeaderFatSlots ? CeilDiv(needFat - kHeaderFatSlots, per - 1) : 0;
    if (needFat <= fatSectors_.size() && needDifat <= difatSectors_.size()) break;
    uint32_t s = AllocSector();
    if (s == kFreeSect) return STG_E_MEDIUMFULL;
    if (needDifat > difatSectors_.size()) {
      fat_[s] = kDifSect;
      difatSectors_.push_back(s);
    } else {
      fat_[s] = kFatSect;
      fatSectors_.push_back(s);
    }
  }

  std::vector<uint8_t> buf(dirChain_.size() * sectorSize_, 0);
  for (size_t i = 0; i < dirChain_.size() * perSector; ++i) {
    uint8_t* p = &buf[i * kEntrySize];
    // Unused entries need these marks as well, since 0 would be a link to the root.
    Put32(p + 68, kNoStream);
    Put32(p + 72, kNoStream);
    Put32(p + 76, kNoStream);
    if (i >= count || dir_[i].type == kTypeFree) continue;
    const Entry& e = dir_[i];
    for (size_t c = 0; c < e.name.size() && c < kMaxName; ++c) Put16(p + 2 * c, e.name[c]);
    Put16(p + 64, uint16_t((std::min(e.name.size(), kMaxName) + 1) * 2));
    p[66] = e.type;
    p[67] = color[i];
    Put32(p + 68, left[i]);
    Put32(p + 72, right[i]);
    Put32(p + 76, child[i]);
    PutGuid(p + 80, e.clsid);
    Put32(p + 96, e.state);
    Put64(p + 100, e.ctime);
    Put64(p + 108, e.mtime);
    uint32_t start = 0;
    uint64_t size = 0;
    if (e.type != kTypeStorage) {
      // A chain that was never followed has not changed, so the start value from the file still
      // holds.
      start = !e.chainBuilt ? e.start : e.chain.empty() ? kEndOfChain : e.chain[0];
      size = e.size;
    }
    Put32(p + 116, start);
    Put64(p + 120, size);
  }
  for (size_t i = 0; i < dirChain_.size(); ++i)
    if (FAILED(hr = WriteBytes(SectorOffset(dirChain_[i]), &buf[i * sectorSize_], sectorSize_))) return hr;
  if (FAILED(hr = WriteTable(miniFat_, miniFatChain_))) return hr;
  if (FAILED(hr = WriteTable(fat_, fatSectors_))) return hr;

  // DIFAT sectors: FAT sector locations past the header's, then the next DIFAT sector.
  std::vector<uint32_t> difat;
  for (size_t k = 0; k < difatSectors_.size(); ++k) {
    for (uint32_t j = 0; j + 1 < per; ++j) {
      // With 128 entries per sector, the second DIFAT sector (k = 1) starts at FAT sector 109 +
      // 127 = 236.
      size_t i = kHeaderFatSlots + k * (per - 1) + j;
      difat.push_back(i < fatSectors_.size() ? fatSectors_[i] : kFreeSect);
    }
    difat.push_back(k + 1 < difatSectors_.size() ? difatSectors_[k + 1] : kEndOfChain);
  }
  if (FAILED(hr = WriteTable(difat, difatSectors_))) return hr;

  // A whole sector is used, so a version 4 header is padded with zeros to 4096 bytes.
  std::vector<uint8_t> h(sectorSize_, 0);
  std::memcpy(h.data(), kSignature, 8);
  Put16(&h[24], 0x003E);
  Put16(&h[26], shift_ == 9 ? 3 : 4);
  Put16(&h[28], 0xFFFE);
  Put16(&h[30], uint16_t(shift_));
  Put16(&h[32], 6);
  // Version 3 does not record the number of directory sectors and requires 0 here.
  Put32(&h[40], shift_ == 9 ? 0 : uint32_t(dirChain_.size()));
  Put32(&h[44], uint32_t(fatSectors_.size()));
  // The root entry always exists, so the directory chain has at least one sector.
  Put32(&h[48], dirChain_[0]);
  Put32(&h[56], kMiniCutoff);
  Put32(&h[60], miniFatChain_.empty() ? kEndOfChain : miniFatChain_[0]);
  Put32(&h[64], uint32_t(miniFatChain_.size()));
  Put32(&h[68], difatSectors_.empty() ? kEndOfChain : difatSectors_[0]);
  Put32(&h[72], uint32_t(difatSectors_.size()));
  for (uint32_t i = 0; i < kHeaderFatSlots; ++i)
    Put32(&h[76 + 4 * i], i < fatSectors_.size() ? fatSectors_[i] : kFreeSect);
  // The header goes after the tables it points to.
  if (FAILED(hr = WriteBytes(0, h.data(), sectorSize_))) return hr;

  // The file ends with its last sector.
  ULARGE_INTEGER want;
  // fat_ has lost its free tail, so its size is one past the last used sector: 10 entries of 512
  // bytes plus the header make 5632 bytes.
  want.QuadPart = SectorOffset(uint32_t(fat_.size()));
  STATSTG st{};
  if (SUCCEEDED(bytes_->Stat(&st, STATFLAG_NONAME)) && st.cbSize.QuadPart != want.QuadPart)
    if (FAILED(hr = bytes_->SetSize(want))) return hr;
  // BuildChain uses this as its limit, so it has to take in the sectors added since Load.
  fileSectors_ = std::max<uint64_t>(fileSectors_, fat_.size());
  // Reached only when all the writes succeeded; after a failure the next Flush writes everything
  // again.
  dirty_ = false;
  return bytes_->Flush();
}

}  // namespace zep::storage
