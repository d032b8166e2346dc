// Program (.fxp) and bank (.fxb) files of CVstPlugin. A file is read whole and checked before
// anything reaches the plug-in, so a damaged or foreign file changes nothing; a save is written
// beside the target and renamed over it only once complete.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "main/host/vst/VstModule.h"
#include "main/host/vst/VstPlugin.h"

using namespace zep::vst;
using namespace zep::vsthost;

namespace {

constexpr size_t kNameField = 28;
constexpr size_t kReserved = 128;
constexpr long kMaxPresetFile = 256L << 20;

// The 28-byte name field: as much of the name as fits with its terminator, zero-filled.
void WriteName(PresetWriter& ar, const char* name) {
  // A 30-character name is stored as its first 27 characters and one zero byte.
  char field[kNameField] = {};
  std::memcpy(field, name, std::min(std::strlen(name), kNameField - 1));
  ar.Bytes(field, kNameField);
}

// Copies the bit pattern, so a float is stored exactly and not converted to a whole number.
uint32_t Bits(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  return u;
}

}  // namespace

namespace zep::vsthost {

void PresetWriter::Int(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  // The most significant byte goes first whatever the host's byte order: 0x01020304 is written as
  // 01 02 03 04.
  const uint8_t b[4] = {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 8),
                        static_cast<uint8_t>(u)};
  Bytes(b, 4);
}

void PresetWriter::Float(float v) { Int(static_cast<int32_t>(Bits(v))); }

void PresetWriter::Bytes(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  // With size 0 the pointer may be null, as it is when a plug-in returned no chunk.
  if (size) m_data.insert(m_data.end(), p, p + size);
}

void PresetWriter::Zeros(size_t size) { m_data.insert(m_data.end(), size, 0); }

bool PresetReader::Bytes(void* out, size_t size) {
  // Comparing with the bytes left, instead of adding to the position, cannot overflow. A refused
  // read leaves the position where it was.
  if (size > Left()) return false;
  if (size) std::memcpy(out, m_data + m_pos, size);
  m_pos += size;
  return true;
}

bool PresetReader::Int(int32_t& v) {
  uint8_t b[4];
  if (!Bytes(b, 4)) return false;
  v = static_cast<int32_t>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3]);
  return true;
}

bool PresetReader::Float(float& v) {
  int32_t i;
  if (!Int(i)) return false;
  const auto u = static_cast<uint32_t>(i);
  std::memcpy(&v, &u, 4);
  return true;
}

bool PresetReader::Skip(size_t size) {
  if (size > Left()) return false;
  m_pos += size;
  return true;
}

namespace {

// S_OK, E_FAIL for another plug-in's record, kPresetEndsEarly when the bytes end first.
HRESULT CheckHeader(PresetReader& ar, int32_t uniqueId, int32_t* fxMagic) {
  // The six header fields in file order: [0] is the chunk magic, [2] the record kind and [4] the
  // plug-in id. The byte size in [1] is not checked; the save methods here write it as 0.
  int32_t f[6];
  for (int32_t& v : f)
    if (!ar.Int(v)) return kPresetEndsEarly;
  *fxMagic = f[2];
  return f[0] == kCcnK && f[4] == uniqueId ? S_OK : E_FAIL;
}

// A size and that many bytes.
HRESULT CheckSized(PresetReader& ar) {
  int32_t n;
  if (!ar.Int(n)) return kPresetEndsEarly;
  // A negative size is damage, whereas a size larger than the rest of the file counts as an early
  // end.
  if (n < 0) return E_FAIL;
  return ar.Skip(static_cast<size_t>(n)) ? S_OK : kPresetEndsEarly;
}

// A count and the field after it.
HRESULT CheckCount(PresetReader& ar, size_t field, int32_t* count) {
  // The field is the 28-byte name in a program record and the 128 reserved bytes in a bank record.
  if (!ar.Int(*count) || !ar.Skip(field)) return kPresetEndsEarly;
  return *count < 0 ? E_FAIL : S_OK;
}

// A parameter count, the name and that many 4-byte values.
HRESULT CheckProgramRegular(PresetReader& ar) {
  int32_t n = 0;
  if (const HRESULT hr = CheckCount(ar, kNameField, &n); FAILED(hr)) return hr;
  // Dividing the bytes left avoids an overflowing product. With 3 parameters and 11 bytes left, 11
  // / 4 is 2, so the record ends early.
  return static_cast<size_t>(n) <= ar.Left() / 4 && ar.Skip(static_cast<size_t>(n) * 4) ? S_OK : kPresetEndsEarly;
}

}  // namespace

// The walk follows the layouts that the Load methods read, so a change to one side needs the same
// change on the other. Bytes after the last record are not looked at.
HRESULT CheckPresetFile(const uint8_t* data, size_t size, int32_t uniqueId) {
  PresetReader ar(data, size);
  int32_t kind = 0, count = 0;
  HRESULT hr = CheckHeader(ar, uniqueId, &kind);
  if (FAILED(hr)) return hr;
  switch (kind) {
    case kFxCk: return CheckProgramRegular(ar);
    case kFPCh: return FAILED(hr = CheckCount(ar, kNameField, &count)) ? hr : CheckSized(ar);
    case kFBCh: return FAILED(hr = CheckCount(ar, kReserved, &count)) ? hr : CheckSized(ar);
    case kFxBk:
      if (FAILED(hr = CheckCount(ar, kReserved, &count))) return hr;
      for (int32_t i = 0; i < count; ++i) {
        int32_t magic = 0;
        // Each program in a regular bank is a full record with its own header. A huge count
        // therefore stops at the first header that is missing, rather than running to the end of
        // the count.
        if (FAILED(hr = CheckHeader(ar, uniqueId, &magic))) return hr;
        if (magic != kFxCk) return E_FAIL;
        if (FAILED(hr = CheckProgramRegular(ar))) return hr;
      }
      return S_OK;
    default: return E_FAIL;
  }
}

}  // namespace zep::vsthost

void CVstPlugin::WriteHeader(PresetWriter& ar, const VstPresetHeader& h) {
  // This order is the file layout; ReadHeader and CheckHeader rely on it.
  for (int32_t v : {h.chunkMagic, h.byteSize, h.fxMagic, h.version, h.fxID, h.fxVersion}) ar.Int(v);
}

BOOL CVstPlugin::ReadHeader(PresetReader& ar, VstPresetHeader& h) {
  // && evaluates from left to right, which fixes the order of the reads. After an early end the
  // remaining fields keep their former values.
  return ar.Int(h.chunkMagic) && ar.Int(h.byteSize) && ar.Int(h.fxMagic) && ar.Int(h.version) && ar.Int(h.fxID) &&
         ar.Int(h.fxVersion);
}

// The plug-in's chunk flag picks the form when saving. Loading goes by the magic in the file
// instead.
HRESULT CVstPlugin::SaveBank(PresetWriter& ar) { return HasProgramChunks() ? SaveBankChunk(ar) : SaveBankRegular(ar); }

HRESULT CVstPlugin::SaveProgram(PresetWriter& ar, int32_t index) {
  return HasProgramChunks() ? SaveProgramChunk(ar, index) : SaveProgramRegular(ar, index);
}

HRESULT CVstPlugin::SaveBankChunk(PresetWriter& ar) {
  void* chunk = nullptr;
  intptr_t size = 0;
  // Index 0 asks for the whole bank and index 1, in SaveProgramChunk, for the selected program.
  // The plug-in returns a pointer to its own data and gives the size as its answer; ar.Bytes below
  // makes the copy.
  if (FAILED(Dispatch(effGetChunk, 0, 0, &chunk, 0.0f, &size))) return E_FAIL;
  // The size field in the file is a signed 32-bit number. A null chunk or a size outside that
  // range is recorded as an empty chunk.
  if (!chunk || size < 0 || size > INT32_MAX) size = 0;
  WriteHeader(ar, {kCcnK, 0, kFBCh, 1, GetUniqueId(), 1});
  ar.Int(GetNumPrograms());
  ar.Zeros(kReserved);
  ar.Int(static_cast<int32_t>(size));
  ar.Bytes(chunk, static_cast<size_t>(size));
  return S_OK;
}

HRESULT CVstPlugin::SaveBankRegular(PresetWriter& ar) {
  const int32_t programs = GetNumPrograms();
  WriteHeader(ar, {kCcnK, 0, kFxBk, 1, GetUniqueId(), 1});
  ar.Int(programs);
  ar.Zeros(kReserved);
  HRESULT hr = S_OK;
  for (int32_t i = 0; i < programs && SUCCEEDED(hr); ++i) hr = SaveProgramRegular(ar, i);
  // Saving each program selected it, so the current one is selected again, also when the loop
  // stopped on a failure.
  Dispatch(effSetProgram, 0, m_currentProgram, nullptr, 0.0f, nullptr);
  return hr;
}

HRESULT CVstPlugin::SaveProgramChunk(PresetWriter& ar, int32_t index) {
  char name[256] = {};
  // The name and the chunk both belong to the selected program, so the selection has to come
  // first.
  Dispatch(effSetProgram, 0, index, nullptr, 0.0f, nullptr);
  Dispatch(effGetProgramName, 0, 0, name, 0.0f, nullptr);
  void* chunk = nullptr;
  intptr_t size = 0;
  if (FAILED(Dispatch(effGetChunk, 1, 0, &chunk, 0.0f, &size))) return E_FAIL;
  if (!chunk || size < 0 || size > INT32_MAX) size = 0;
  WriteHeader(ar, {kCcnK, 0, kFPCh, 1, GetUniqueId(), 1});
  ar.Int(GetNumParams());
  WriteName(ar, name);
  ar.Int(static_cast<int32_t>(size));
  ar.Bytes(chunk, static_cast<size_t>(size));
  return S_OK;
}

HRESULT CVstPlugin::SaveProgramRegular(PresetWriter& ar, int32_t index) {
  if (!HasModule()) return E_FAIL;
  char name[256] = {};
  const int32_t params = GetNumParams();
  // Selecting first makes the name and the parameter values below those of program `index`. The
  // caller has to restore the selection, as SaveBankRegular does.
  Dispatch(effSetProgram, 0, index, nullptr, 0.0f, nullptr);
  Dispatch(effGetProgramName, 0, 0, name, 0.0f, nullptr);
  WriteHeader(ar, {kCcnK, 0, kFxCk, 1, GetUniqueId(), 1});
  ar.Int(params);
  WriteName(ar, name);
  // GetParameter gives 0.0 for a value it cannot read, so the record still holds exactly `params`
  // values.
  for (int32_t i = 0; i < params; ++i) ar.Float(GetParameter(i));
  return S_OK;
}

HRESULT CVstPlugin::ReadChecked(PresetReader& ar, int32_t fxMagic, BOOL readHeader) {
  // FALSE means that LoadAny has already consumed the header. Reading one here would take the
  // first 24 bytes of the body for it.
  if (!readHeader) return S_OK;
  VstPresetHeader h{};
  if (!ReadHeader(ar, h) || h.chunkMagic != kCcnK || h.fxMagic != fxMagic || h.fxID != GetUniqueId()) return E_FAIL;
  return S_OK;
}

HRESULT CVstPlugin::LoadAny(PresetReader& ar) {
  VstPresetHeader h{};
  if (!ReadHeader(ar, h) || h.chunkMagic != kCcnK || h.fxID != GetUniqueId()) return E_FAIL;
  CString name;
  HRESULT hr = E_FAIL;
  switch (h.fxMagic) {
    case kFBCh:
      hr = LoadBankChunk(ar, FALSE);
      RefreshProgramNames(FALSE);
      break;
    case kFPCh:
      // A program file goes into the current program, whichever program it was saved from.
      hr = LoadProgramChunk(ar, m_currentProgram, FALSE);
      // Called for its side effect of updating the cached name; the text itself is not used here.
      GetCurrentProgramName(name);
      break;
    case kFxBk:
      hr = LoadBankRegular(ar, FALSE);
      RefreshProgramNames(FALSE);
      break;
    case kFxCk:
      hr = LoadProgramRegular(ar, m_currentProgram, FALSE);
      GetCurrentProgramName(name);
      break;
    default: break;
  }
  return hr;
}

HRESULT CVstPlugin::LoadBankChunk(PresetReader& ar, BOOL readHeader) {
  int32_t programs = 0, size = 0;
  if (FAILED(ReadChecked(ar, kFBCh, readHeader)) || !ar.Int(programs) || !ar.Skip(kReserved) || !ar.Int(size))
    return E_FAIL;
  // A size beyond the bytes left is a damaged file, not an allocation to try.
  if (size < 0 || static_cast<size_t>(size) > ar.Left()) return E_FAIL;
  // A copy is needed because the reader's bytes are const and the block grows by one byte.
  std::vector<uint8_t> data(ar.Here(), ar.Here() + size);
  data.push_back(0);  // as for a program chunk
  ar.Skip(static_cast<size_t>(size));
  // `size` does not count the added zero. The program count read above serves only to move past
  // its field.
  Dispatch(effSetChunk, 0, size, data.data(), 0.0f, nullptr);
  return S_OK;
}

HRESULT CVstPlugin::LoadBankRegular(PresetReader& ar, BOOL readHeader) {
  int32_t programs = 0;
  if (FAILED(ReadChecked(ar, kFxBk, readHeader)) || !ar.Int(programs) || programs < 0 || !ar.Skip(kReserved))
    return E_FAIL;
  HRESULT hr = S_OK;
  // TRUE, because each program record in the bank carries its own header, which is checked again
  // here.
  for (int32_t i = 0; i < programs && SUCCEEDED(hr); ++i) hr = LoadProgramRegular(ar, i, TRUE);
  // Loading selected the programs one after another; this returns to the current one even after a
  // failure.
  Dispatch(effSetProgram, 0, m_currentProgram, nullptr, 0.0f, nullptr);
  return hr;
}

HRESULT CVstPlugin::LoadProgramChunk(PresetReader& ar, int32_t program, BOOL readHeader) {
  int32_t params = 0, size = 0;
  // Four zero bytes more than the field, so a name that fills all 28 bytes is still terminated.
  char name[kNameField + 4] = {};
  if (FAILED(ReadChecked(ar, kFPCh, readHeader)) || !ar.Int(params) || !ar.Bytes(name, kNameField) || !ar.Int(size))
    return E_FAIL;
  if (size < 0 || static_cast<size_t>(size) > ar.Left()) return E_FAIL;
  // One zero byte past the chunk: plug-ins that keep their settings as text read it as a string.
  std::vector<uint8_t> data(ar.Here(), ar.Here() + size);
  data.push_back(0);
  ar.Skip(static_cast<size_t>(size));
  // The name and the chunk apply to the selected program, so it is selected before either is sent.
  Dispatch(effSetProgram, 0, program, nullptr, 0.0f, nullptr);
  Dispatch(effSetProgramName, 0, 0, name, 0.0f, nullptr);
  Dispatch(effSetChunk, 1, size, data.data(), 0.0f, nullptr);
  return S_OK;
}

HRESULT CVstPlugin::LoadProgramRegular(PresetReader& ar, int32_t program, BOOL readHeader) {
  int32_t params = 0;
  char name[kNameField + 4] = {};
  if (FAILED(ReadChecked(ar, kFxCk, readHeader)) || !ar.Int(params) || params < 0 || !ar.Bytes(name, kNameField))
    return E_FAIL;
  // With this check passed, the Float reads in the loop cannot run out of bytes.
  if (static_cast<size_t>(params) > ar.Left() / 4) return E_FAIL;
  // Programs and parameters past the plug-in's own counts are read over, never sent.
  const bool known = program >= 0 && program < GetNumPrograms();
  if (known) {
    Dispatch(effSetProgram, 0, program, nullptr, 0.0f, nullptr);
    Dispatch(effSetProgramName, 0, 0, name, 0.0f, nullptr);
    // The parameter changes are bracketed by effBeginSetProgram and effEndSetProgram; both depend
    // on `known`, so they are sent as a pair.
    Dispatch(effBeginSetProgram, 0, 0, nullptr, 0.0f, nullptr);
  }
  const int32_t ownParams = GetNumParams();
  for (int32_t i = 0; i < params; ++i) {
    float value = 0.0f;
    // The value is read even if it is not sent, because the position must reach the next record.
    // For a file with 10 parameters and a plug-in with 8, the values at 8 and 9 are read and
    // dropped.
    ar.Float(value);
    if (known && i < ownParams && m_module) m_module->SetParameter(i, value);
  }
  if (known) Dispatch(effEndSetProgram, 0, 0, nullptr, 0.0f, nullptr);
  return S_OK;
}

namespace zep::vsthost {

ReplaceResult WriteFileReplacing(const char* path, const std::vector<uint8_t>& bytes) {
  // The temporary file sits in the target's own directory, so the rename stays within one file
  // system and replaces the old file in one step.
  std::string temp = std::string(path) + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return ReplaceResult::kCannotCreate;
  // The replacement keeps the old file's mode; a new file gets the usual one.
  struct stat old {};
  mode_t mode;
  if (stat(path, &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    // umask can be read only by setting it, so it is set to 0 and put back at once. A mask of 022
    // gives a new file mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // mkstemp creates the file for its owner alone, so the mode has to be set explicitly.
  fchmod(fd, mode);
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than offered, so the loop continues from `done`. If it stops
    // early, `done` falls short and the save counts as failed.
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The data is flushed to disk before the rename, so the target name does not come to stand for
  // bytes still waiting to be written.
  const bool written = done == bytes.size() && fsync(fd) == 0;
  // close comes first in the condition so that the descriptor is released on every path; the
  // rename runs only after a complete write.
  if (close(fd) != 0 || !written || std::rename(temp.c_str(), path) != 0) {
    unlink(temp.c_str());
    return ReplaceResult::kWriteFailed;
  }
  return ReplaceResult::kDone;
}

bool ReadPresetBytes(const char* path, std::vector<uint8_t>* bytes) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  bytes->clear();
  uint8_t block[4096];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
    bytes->insert(bytes->end(), block, block + n);
    // Checked after each block, so reading stops at most one 4096-byte block past the limit. A
    // file of exactly 256 MB is accepted.
    if (bytes->size() > static_cast<size_t>(kMaxPresetFile)) break;
  }
  const bool failed = std::ferror(f) != 0 || bytes->size() > static_cast<size_t>(kMaxPresetFile);
  std::fclose(f);
  return !failed;
}

}  // namespace zep::vsthost

HRESULT CVstPlugin::SaveFile(LPCSTR path, BOOL isBank) {
  if (!path || !HasModule()) return E_FAIL;
  PresetWriter ar;
  // The whole file is built in memory first, so a plug-in that fails to deliver its data leaves
  // the disk untouched.
  const HRESULT hr = isBank ? SaveBank(ar) : SaveProgram(ar, m_currentProgram);
  if (FAILED(hr)) return hr;
  return WriteFileReplacing(path, ar.Data()) == ReplaceResult::kDone ? S_OK : E_FAIL;
}

// The bank flag is ignored: the magic in the file decides whether a program or a bank is loaded.
HRESULT CVstPlugin::LoadFile(LPCSTR path, BOOL) {
  if (!path || !HasModule()) return E_FAIL;
  std::vector<uint8_t> bytes;
  if (!ReadPresetBytes(path, &bytes)) return E_FAIL;
  if (FAILED(CheckPresetFile(bytes.data(), bytes.size(), GetUniqueId()))) return E_FAIL;
  // The check used a reader of its own, so loading starts again at the first byte.
  PresetReader ar(bytes.data(), bytes.size());
  return LoadAny(ar);
}
