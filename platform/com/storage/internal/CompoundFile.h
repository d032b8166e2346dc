// The compound-file engine: sector tables, directory and stream chains kept in memory over a
// byte array; stream data goes straight to the byte array, the tables at Flush.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/com/storage/Storage.h"

namespace zep::storage {

inline constexpr uint32_t kFreeSect = 0xFFFFFFFF;
inline constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr uint32_t kFatSect = 0xFFFFFFFD;
inline constexpr uint32_t kDifSect = 0xFFFFFFFC;
inline constexpr uint32_t kNoStream = 0xFFFFFFFF;
inline constexpr uint32_t kMiniCutoff = 4096;
inline constexpr uint32_t kMiniSize = 64;
inline constexpr size_t kMaxName = 31;

inline constexpr uint8_t kTypeFree = 0;
inline constexpr uint8_t kTypeStorage = 1;
inline constexpr uint8_t kTypeStream = 2;
inline constexpr uint8_t kTypeRoot = 5;

// The order of siblings in the directory tree: shorter names first, then code units compared
// after upper-casing.
int CompareNames(const std::u16string& a, const std::u16string& b);

struct Entry {
  std::u16string name;
  uint8_t type = kTypeFree;
  CLSID clsid{};
  uint32_t state = 0;
  uint64_t ctime = 0;
  uint64_t mtime = 0;
  uint32_t start = kEndOfChain;
  uint64_t size = 0;
  uint32_t parent = kNoStream;
  std::vector<uint32_t> kids;   // storages: children in sibling order
  std::vector<uint32_t> chain;  // streams and root: sectors (mini sectors for small streams)
  bool chainBuilt = false;
  int opens = 0;  // open stream or storage objects on this entry
};

class CompoundFile {
 public:
  // Takes a reference on the byte array.
  CompoundFile(ILockBytes* bytes, bool writable);
  ~CompoundFile();
  CompoundFile(const CompoundFile&) = delete;
  CompoundFile& operator=(const CompoundFile&) = delete;

  void AddRef();
  void Release();

  HRESULT InitNew();
  HRESULT Load();
  // Writes the directory, the tables and the header.
  HRESULT Flush();

  bool writable() const { return writable_; }
  ILockBytes* bytes() const { return bytes_; }
  std::recursive_mutex& lock() { return lock_; }
  Entry& entry(uint32_t id) { return dir_[id]; }

  // A child of a storage by name; kNoStream when there is none.
  uint32_t Find(uint32_t storage, const std::u16string& name) const;
  HRESULT Create(uint32_t storage, const std::u16string& name, uint8_t type, uint32_t* id);
  // Removes an element with everything below it; STG_E_ACCESSDENIED while any of it is open.
  HRESULT Destroy(uint32_t id);
  HRESULT Rename(uint32_t id, const std::u16string& name);
  bool IsOpenBelow(uint32_t id) const;

  HRESULT Read(uint32_t id, uint64_t offset, void* buffer, uint32_t count, uint32_t* done);
  HRESULT Write(uint32_t id, uint64_t offset, const void* buffer, uint32_t count);
  // A new size; bytes added read as zeros.
  HRESULT SetSize(uint32_t id, uint64_t size);
  // Follows a stream's chain: STG_E_DOCFILECORRUPT when the file holds fewer sectors than the
  // stream's declared size needs, so no reader sizes a buffer by a claim the file cannot back.
  HRESULT CheckStream(uint32_t id) { return BuildChain(id); }
  void Touch() { dirty_ = true; }

 private:
  uint64_t SectorOffset(uint32_t sector) const { return (uint64_t(sector) + 1) << shift_; }
  HRESULT ReadBytes(uint64_t offset, void* buffer, uint32_t count, bool exact);
  HRESULT WriteBytes(uint64_t offset, const void* buffer, uint32_t count);
  HRESULT WalkChain(const std::vector<uint32_t>& table, uint32_t start, uint64_t limit,
                    std::vector<uint32_t>* out) const;
  HRESULT BuildChain(uint32_t id);
  HRESULT ParseTree();
  bool IsMini(const Entry& e) const { return e.type == kTypeStream && e.size < kMiniCutoff; }
  uint32_t AllocSector();
  uint32_t AllocMini();
  HRESULT Resize(uint32_t id, uint64_t size);  // growth left unfilled
  HRESULT ResizeChain(std::vector<uint32_t>* chain, size_t count, bool mini);
  HRESULT Transfer(uint32_t id, uint64_t offset, void* buffer, uint32_t count, bool write);
  HRESULT MiniTransfer(uint64_t offset, void* buffer, uint32_t count, bool write);
  HRESULT ZeroFill(uint32_t id, uint64_t from, uint64_t to);
  HRESULT WriteTable(const std::vector<uint32_t>& table, const std::vector<uint32_t>& sectors);

  std::recursive_mutex lock_;
  int refs_ = 1;
  ILockBytes* bytes_;
  bool writable_;
  bool dirty_ = false;
  uint32_t shift_ = 9;
  uint32_t sectorSize_ = 512;
  uint64_t fileSectors_ = 0;  // sectors present in the byte array when it was loaded
  std::vector<uint32_t> fat_, miniFat_;
  std::vector<uint32_t> fatSectors_, difatSectors_, dirChain_, miniFatChain_;
  std::vector<Entry> dir_;
  size_t freeHint_ = 0, miniFreeHint_ = 0;
};

}  // namespace zep::storage
