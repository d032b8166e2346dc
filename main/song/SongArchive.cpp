/*
 * Moves song values and objects through a CArchive, and runs a store or load over memory. Short or
 * bad input leaves the readers as an exception, which LoadFromBytes turns into FALSE and
 * StoreToBytes would pass on.
 */
#include "main/song/SongArchive.h"

#include "platform/afx/Exception.h"
#include "platform/afx/File.h"
#include "platform/afx/String.h"

void SongArchiveWriter::WriteString(const std::string& s) {
  m_ar << CString(s.data(), static_cast<int>(s.size()));
}

BYTE SongArchiveReader::ReadByte() {
  BYTE v;
  m_ar >> v;
  return v;
}

WORD SongArchiveReader::ReadWord() {
  WORD v;
  m_ar >> v;
  return v;
}

DWORD SongArchiveReader::ReadDword() {
  DWORD v;
  m_ar >> v;
  return v;
}

void SongArchiveReader::ReadBytes(void* p, size_t n) {
  if (m_ar.Read(p, static_cast<UINT>(n)) != n) AfxThrowArchiveException(CArchiveException::endOfFile);
}

std::string SongArchiveReader::ReadString() {
  CString s;
  m_ar >> s;
  return std::string(static_cast<LPCTSTR>(s), static_cast<size_t>(s.GetLength()));
}

std::unique_ptr<CObject> SongArchiveReader::ReadNewObject(const CRuntimeClass* cls) {
  UINT schema = 0;
  DWORD tag = 0;
  CRuntimeClass* found = m_ar.ReadClass(cls, &schema, &tag);
  if (!found) {
    // No class comes back both for a null reference, with tag 0, and for an object read before,
    // with its index as tag.
    if (tag == 0) return nullptr;
    AfxThrowArchiveException(CArchiveException::badIndex);
  }
  std::unique_ptr<CObject> ob(found->CreateObject());
  if (!ob) AfxThrowMemoryException();
  // Mapped before its contents are read, so that objects nested in it get the index numbers they
  // were stored under.
  m_ar.MapObject(ob.get());
  const UINT outer = m_ar.GetObjectSchema();
  m_ar.SetObjectSchema(schema);
  ob->Serialize(m_ar);
  m_ar.SetObjectSchema(outer);
  return ob;
}

std::vector<BYTE> StoreToBytes(const std::function<void(CArchive&)>& store) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    store(ar);
    // Flushes the archive's buffer into the file, whose length is taken next.
    ar.Close();
  }
  std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

BOOL LoadFromBytes(const std::vector<BYTE>& bytes, const std::function<void(CArchive&)>& load, bool consumed) {
  std::vector<BYTE> copy(bytes);
  CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
  try {
    CArchive ar(&file, CArchive::load);
    load(ar);
    // The archive reads ahead: after loading 6 of 10 bytes the file may already stand at 10 with 4
    // still buffered, so both are tested.
    const bool rest = !ar.IsBufferEmpty() || file.GetPosition() != file.GetLength();
    ar.Close();
    return !(consumed && rest);
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}
