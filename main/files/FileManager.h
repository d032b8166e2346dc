// CFileManager reads and writes the song formats other than the song file (standard MIDI files,
// the ZW variant, the QV seq player layout, the earlier sequencer's files) and tells which format
// a file holds. Every file access goes through a guarded operation that reports the class
// library's file-exception message and returns FALSE, so no exception leaves the manager.
#pragma once

#include "platform/afx/File.h"
#include "platform/win32/Types.h"

#include <string>
#include <vector>

class CBrevanoDoc;

enum FileTypeCode : int {
  FILETYPE_NONE = 0,
  FILETYPE_SMF0 = 1,
  FILETYPE_SMF1 = 2,
  FILETYPE_ZW = 3,
  FILETYPE_TONARIA = 4,
  FILETYPE_TONARIA_WAVES = 5,
  FILETYPE_QV = 6,
  FILETYPE_SONG = 7,
  FILETYPE_SONG_WAVES = 8,
};

// Twenty words; Word(1) is the file-type code. The meaning of the others depends on the format.
struct FileProbeRecord {
  DWORD words[20];
  DWORD& Word(int n) { return words[n - 1]; }
  DWORD Word(int n) const { return words[n - 1]; }
};
static_assert(sizeof(FileProbeRecord) == 80);

DWORD ReadBigEndian32(const BYTE* bytes);
BOOL MatchChunkId(const BYTE* bytes, const char* id);
// Reads a variable-length quantity at `pos` and advances it. Refuses (FALSE) a quantity of more
// than four bytes or one that runs past `end`.
BOOL ReadVarLen(const BYTE* buffer, size_t end, size_t* pos, DWORD* value);
// The low 28 bits as one to four bytes; 0 is the single byte 0.
std::vector<BYTE> EncodeVarLen(DWORD value);
void AppendVarLen(DWORD value, std::vector<BYTE>& out);

// Where the manager's messages go (a message box in the program; tests collect them).
using FileMessageSink = void (*)(const char* text);
void SetFileMessageSink(FileMessageSink sink);
void ReportFileMessage(const char* text);
// The text shown for a file that is none of the known formats.
extern const char* const kUnexpectedFileFormat;

class CFileManager {
 public:
  CFileManager() = default;
  explicit CFileManager(CBrevanoDoc* doc) : m_doc(doc) {}
  virtual ~CFileManager() = default;

  // Fills the record for the file at `path`; shows a message and returns FALSE for a file of
  // no known format.
  BOOL Probe(LPCTSTR path, FileProbeRecord* record);
  // The plain-file part of the probe on an open file: the earlier sequencer's test, then the
  // standard MIDI file test.
  BOOL ProbeOpenFile(CFile& file, FileProbeRecord* record);

  // ---- Guarded file operations ----
  BOOL OpenFile(CFile& file, LPCTSTR path, UINT mode);
  BOOL GetFileLength(CFile& file, ULONGLONG* length);
  BOOL SeekFile(CFile& file, LONGLONG offset, UINT origin);
  BOOL ReadBytes(CFile& file, void* buffer, UINT count);
  BOOL WriteBytes(CFile& file, const void* buffer, UINT count);
  BOOL CloseFile(CFile& file);

  CBrevanoDoc* GetDocument() const { return m_doc; }
  DWORD m_smpteTime = 0;      // hours, minutes, seconds, frames from the top byte down
  DWORD m_smpteSubFrame = 0;

 protected:
  BOOL TonariaTest(CFile& file, ULONGLONG length, FileProbeRecord* record);
  BOOL MidiFileTest(CFile& file, ULONGLONG length, FileProbeRecord* record);

  CBrevanoDoc* m_doc = nullptr;
};
