// Library MIDI files: CKadelFileIO finds a file in the library cache or reads it with
// CKadelSmf, which turns a format-0 or format-1 standard MIDI file into work events at 480
// ticks to the quarter note. A file is read whole into global memory first; every length in it
// is checked against that image, so a damaged or truncated file is refused, never overrun.
#pragma once

#include "kadel/work/KadelWrkEvnt.h"
#include "platform/afx/File.h"

class CKadelSmf : public CObject {
 public:
  static constexpr int kListCount = 101;
  enum Kind { kUnknown = 0, kFormat0 = 1, kFormat1 = 2, kFormat0Extended = 3, kChunkFile = 4 };

  CKadelSmf();
  CKadelSmf(const CKadelSmf&) = delete;
  ~CKadelSmf() override;

  // 1 when the file was read; every list is emptied first.
  virtual int LoadSmf(CFile* file);
  // Reads an image already in memory (the same checks as a file).
  virtual int LoadSmf(const BYTE* image, DWORD length);
  virtual int GetEvntList(unsigned int index, CKadelEvntList** list);
  virtual CString GetFullPath() const { return m_path; }
  virtual int GetKind() const { return m_kind; }
  virtual WORD GetDivision() const { return m_division; }
  // The kind of an image by its first chunks.
  static int Recognise(const BYTE* image, DWORD length);

 private:
  struct Reader;
  void ClearLists();
  // `running` is the running status, kept from one track to the next.
  int ReadTrack(Reader& r, DWORD end, bool format1, bool firstTrack, BYTE& running);

  CKadelEvntList m_lists[kListCount];
  int m_kind = kUnknown;
  WORD m_tracks = 0;
  WORD m_division = 480;
  CString m_path;
};

class CKadelFileIO : public CObject {
 public:
  CKadelFileIO();
  CKadelFileIO(const CKadelFileIO&) = delete;
  ~CKadelFileIO() override;

  // 1 when an event list is available afterwards (from the cache or freshly read), else 0.
  virtual int Load(const char* path);
  // 0 ".mid", 1 ".dat", 2 anything else (by the last ".", in lower case).
  virtual unsigned int CheckPrefix(const char* path);
  virtual int LoadFile(CFile* file, unsigned int type);
  // 1 when there is a result list; the events belong to the cache or the parser.
  virtual int GetEvntList(CKadelEvntList** list);

 private:
  CKadelEvntList* m_result = nullptr;
  CKadelSmf* m_smf;
};
