// The byte forms of a strip's storage: little-endian words, length-prefixed strings, GUIDs in
// binary and registry text form, read and written whole through a storage's streams. A read
// past the end fails the reader (nothing read after it counts).
#pragma once

#include <string>
#include <vector>

#include "platform/com/Com.h"
#include "platform/com/StorageInterfaces.h"
#include "plugins/waveblend/model/MixerTypes.h"

namespace zep::mixer {

class ByteWriter {
 public:
  void Put32(int32_t v);
  void PutBytes(const void* p, size_t n);
  void PutString(const std::string& s);
  void PutGuid(const GUID& g);
  void PutGuidText(const GUID& g);
  const std::vector<BYTE>& Bytes() const { return m_bytes; }

 private:
  std::vector<BYTE> m_bytes;
};

class ByteReader {
 public:
  explicit ByteReader(std::vector<BYTE> bytes) : m_bytes(std::move(bytes)) {}
  int32_t Get32();
  bool GetBytes(void* p, size_t n);
  std::string GetString();
  GUID GetGuid();
  GUID GetGuidText();
  // False once a read ran past the end.
  bool Ok() const { return m_ok; }

 private:
  std::vector<BYTE> m_bytes;
  size_t m_at = 0;
  bool m_ok = true;
};

// Stream, storage and file names: the model's narrow text (the ANSI code page) as the wide
// names the compound files keep, and an element's wide name back.
std::u16string OleName(const std::string& name);
std::string NarrowName(const OLECHAR* name);
// The whole stream, or false when it does not open or read.
bool ReadStream(IStorage* storage, const std::string& name, std::vector<BYTE>* bytes);
// A new stream (any old one of the name replaced) holding the bytes; the write's result.
HRESULT WriteStream(IStorage* storage, const std::string& name, const std::vector<BYTE>& bytes);
// A plug-in's record as a strip's effect slot and a soft-synth unit store it.
void WriteInfo(ByteWriter& w, const InsertEffectInfo& info);
bool ReadInfo(ByteReader& r, InsertEffectInfo* info);
HRESULT CreateSubStorage(IStorage* storage, const std::string& name, IStorage** sub);
// Every element of a storage copied into a new storage held in memory (the caller's reference).
HRESULT CopyStorageToMemory(IStorage* from, IStorage** copy);
// A compound file copied whole into a fresh file beside it, which then takes its name (the old
// file stays as it was when anything fails); whether it was replaced.
bool CompactCompoundFile(const std::string& path);
// The song's document values beside the mixer: its id ("DOCPARAMS") and whether the send
// section shows ("SENDDISP"), one 32-bit word each. Reading, a missing or short "DOCPARAMS"
// leaves the id, a missing or short "SENDDISP" shows the section.
struct DocParams {
  int32_t id = 0;
  int32_t sendShown = 1;
};
HRESULT SaveDocParams(IStorage* storage, const DocParams& params);
// The song's state of the mixer: the document values, then the mixer (none: only the values).
// A part that cannot be written fails the save, so the song keeps its old file.
class CMixer;
HRESULT SaveMixerState(IStorage* root, const DocParams& params, CMixer* mixer);
void LoadDocParams(IStorage* storage, DocParams* params);
HRESULT OpenSubStorage(IStorage* storage, const std::string& name, IStorage** sub);

}  // namespace zep::mixer
