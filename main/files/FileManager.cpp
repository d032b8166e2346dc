/*
 * Recognises song and MIDI files by content, passes them to the reader or writer for their type,
 * and supplies the byte-level helpers for that work. A probe tries each format in turn and fills a
 * FileProbeRecord: word 1 is the type, and the other words hold offsets, lengths and counts whose
 * meaning depends on that type. Read probes an open file and hands the record to the matching
 * reader. File access goes through guarded operations that turn exceptions into a reported message
 * and a FALSE result, so callers test return values. The event list at the end keeps song events
 * sorted by time.
 */
#include "main/files/FileManager.h"

#include "platform/com/storage/Storage.h"
#include "platform/win32/CodePage.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

const char* const kUnexpectedFileFormat = "Unexpected file format.";

namespace {

FileMessageSink g_sink = nullptr;
std::atomic<unsigned> g_reported{0};

WORD be16(const BYTE* p) { return WORD(p[0] << 8 | p[1]); }
DWORD le32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

// A file exception without a name gets the fallback path before the text is made, so the message
// can say which file failed.
void reportException(CException* e, const CString& fallbackPath) {
  char text[512] = {};
  auto* fe = dynamic_cast<CFileException*>(e);
  if (fe && fe->m_strFileName.IsEmpty()) fe->m_strFileName = fallbackPath;
  e->GetErrorMessage(text, sizeof text);
  ReportFileMessage(text);
}

// Reads a file through the guarded operations with a window of cached bytes, so the probe's
// byte-by-byte searches do not seek and read for every step.
class ProbeReader {
 public:
  ProbeReader(CFileManager& fm, CFile& f, ULONGLONG length) : m_fm(fm), m_file(f), m_length(length) {}
  // TRUE with `n` bytes at `pos`; FALSE (no message) when they are not all in the file, FALSE
  // with `failed` set when a read or seek failed.
  BOOL At(ULONGLONG pos, BYTE* out, UINT n) {
    if (pos + n > m_length) return FALSE;
    // A miss reloads the window starting at the requested position, which suits searches that move
    // forward. The check above guarantees that the n bytes exist in the file, so near its end the
    // window is merely shorter than 64 KB.
    if (pos < m_start || pos + n > m_start + m_bytes.size()) {
      const UINT want = UINT(std::min<ULONGLONG>(kWindow, m_length - pos));
      m_bytes.resize(want);
      if (!m_fm.SeekFile(m_file, LONGLONG(pos), CFile::begin) || !m_fm.ReadBytes(m_file, m_bytes.data(), want)) {
        // Emptying the cache makes the next request go back to the file, so bytes of a half-filled
        // window are not handed out.
        m_bytes.clear();
        failed = true;
        return FALSE;
      }
      m_start = pos;
    }
    std::memcpy(out, m_bytes.data() + (pos - m_start), n);
    return TRUE;
  }
  bool failed = false;

 private:
  static constexpr UINT kWindow = 65536;
  CFileManager& m_fm;
  CFile& m_file;
  ULONGLONG m_length;
  ULONGLONG m_start = 0;
  std::vector<BYTE> m_bytes;
};

}  // namespace

namespace {
// Held as a plain pointer and not owned, so whoever sets it must keep the object alive until it is
// replaced or cleared.
IFileProgress* g_progress = nullptr;
}  // namespace

void SetFileProgress(IFileProgress* progress) { g_progress = progress; }
IFileProgress* GetFileProgress() { return g_progress; }

void SetFileMessageSink(FileMessageSink sink) { g_sink = sink; }
unsigned ReportedFileMessages() { return g_reported.load(); }
void ReportFileMessage(const char* text) {
  // Messages are counted whether or not a sink is set, so a caller can compare
  // ReportedFileMessages before and after an operation to learn if anything was reported.
  ++g_reported;
  if (g_sink) g_sink(text);
  else std::fprintf(stderr, "%s\n", text);
}

DWORD ReadBigEndian32(const BYTE* b) {
  // Each byte is widened before the shift, since shifting a promoted int left by 24 would run into
  // the sign bit for bytes from 0x80 up.
  return DWORD(b[0]) << 24 | DWORD(b[1]) << 16 | DWORD(b[2]) << 8 | DWORD(b[3]);
}

BOOL MatchChunkId(const BYTE* bytes, const char* id) { return std::memcmp(bytes, id, 4) == 0; }

// Each byte gives seven bits, highest group first, and a set top bit means that more follow: 0x81
// 0x48 is 1 * 128 + 72 = 200. On failure *value is untouched, but *pos has already moved past the
// bytes examined.
BOOL ReadVarLen(const BYTE* buffer, size_t end, size_t* pos, DWORD* value) {
  DWORD v = 0;
  for (int i = 0; i < 4; ++i) {
    if (*pos >= end) return FALSE;
    const BYTE b = buffer[(*pos)++];
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) {
      *value = v;
      return TRUE;
    }
  }
  return FALSE;  // more than four bytes: not a MIDI file quantity
}

void AppendVarLen(DWORD value, std::vector<BYTE>& out) {
  // Four groups of seven bits hold 28 bits, so higher bits are dropped. The groups are collected
  // lowest first and written in reverse, with the top bit on all but the last: 200 gives 0x81
  // 0x48, and 0 still gives one byte.
  value &= 0x0FFFFFFF;
  BYTE groups[4];
  int n = 0;
  do {
    groups[n++] = BYTE(value & 0x7F);
    value >>= 7;
  } while (value && n < 4);
  while (n-- > 0) out.push_back(BYTE(groups[n] | (n ? 0x80 : 0)));
}

std::vector<BYTE> EncodeVarLen(DWORD value) {
  std::vector<BYTE> out;
  AppendVarLen(value, out);
  return out;
}

// ---- guarded operations ----

BOOL CFileManager::OpenFile(CFile& file, LPCTSTR path, UINT mode) {
  CFileException error;
  if (file.Open(path, mode, &error)) return TRUE;
  error.m_strFileName = path;
  reportException(&error, path);
  return FALSE;
}

// Expects a CFile named file in the enclosing function and returns FALSE from that function when
// the body throws. The caught exception must be released with Delete, and only after its message
// has been made.
#define ZEP_GUARDED(body)                       \
  try {                                         \
    body;                                       \
  } catch (CException* e) {                     \
    reportException(e, file.GetFilePath());     \
    e->Delete();                                \
    return FALSE;                               \
  }

BOOL CFileManager::GetFileLength(CFile& file, ULONGLONG* length) {
  ZEP_GUARDED(*length = file.GetLength());
  return TRUE;
}
BOOL CFileManager::SeekFile(CFile& file, LONGLONG offset, UINT origin) {
  ZEP_GUARDED(file.Seek(offset, origin));
  return TRUE;
}
BOOL CFileManager::ReadBytes(CFile& file, void* buffer, UINT count) {
  UINT got = 0;
  ZEP_GUARDED(got = file.Read(buffer, count));
  // A short read returns FALSE without a message, because CFile::Read does not throw at the end of
  // the file.
  return got == count;
}
BOOL CFileManager::WriteBytes(CFile& file, const void* buffer, UINT count) {
  ZEP_GUARDED(file.Write(buffer, count));
  return TRUE;
}
BOOL CFileManager::CloseFile(CFile& file) {
  ZEP_GUARDED(file.Close());
  return FALSE;
}
#undef ZEP_GUARDED

// ---- probe ----

BOOL CFileManager::Probe(LPCTSTR path, FileProbeRecord* record) {
  if (!path || !record) return FALSE;
  std::memset(record, 0, sizeof *record);
  // The system's own song file: a compound file with a "Root" stream.
  {
    const std::u16string wide = zep::ToUtf16(path);
    IStorage* storage = nullptr;
    if (SUCCEEDED(StgOpenStorage(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &storage))) {
      IStream* root = nullptr;
      bool song = false;
      if (SUCCEEDED(storage->OpenStream(u"Root", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &root))) {
        // The buffer starts as zeros, so a stream shorter than 12 bytes leaves zeros in the words
        // it does not reach.
        BYTE bytes[12] = {};
        ULONG got = 0;
        if (SUCCEEDED(root->Read(bytes, sizeof bytes, &got))) {
          record->Word(1) = FILETYPE_SONG;
          record->Word(4) = le32(bytes);
          record->Word(5) = le32(bytes + 4);
          record->Word(6) = le32(bytes + 8);
          song = true;
        }
        root->Release();
      }
      // The storage was opened for exclusive use, so it is released before the path is opened
      // again as a plain file.
      storage->Release();
      if (song) return TRUE;
    }
  }
  CFile file;
  if (!OpenFile(file, path, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
  const BOOL ok = ProbeOpenFile(file, record);
  // Abort closes the file without throwing, so the result of the probe stands.
  file.Abort();
  return ok;
}

BOOL CFileManager::ProbeOpenFile(CFile& file, FileProbeRecord* record) {
  ULONGLONG length = 0;
  if (!GetFileLength(file, &length)) return FALSE;
  bool failed = false;
  if (TonariaTest(file, length, record)) return TRUE;
  // The failure mark has to be read here, because MidiFileTest clears the record as its first
  // step. A read error skips the second test and the format message, and the record is zeroed
  // whenever both tests are done without a match.
  failed = record->Word(1) == DWORD(-1);
  if (!failed && MidiFileTest(file, length, record)) return TRUE;
  failed = failed || record->Word(1) == DWORD(-1);
  std::memset(record, 0, sizeof *record);
  if (!failed) ReportFileMessage(kUnexpectedFileFormat);
  return FALSE;
}

// A failed read marks the record with -1 in its code word, so the probe stops without the
// unexpected-format message (the failure was reported already).
BOOL CFileManager::TonariaTest(CFile& file, ULONGLONG length, FileProbeRecord* record) {
  std::memset(record, 0, sizeof *record);
  record->Word(2) = 480;
  record->Word(6) = 101;
  ProbeReader in(*this, file, length);
  auto fail = [&] {
    if (in.failed) record->Word(1) = DWORD(-1);
    return FALSE;
  };
  BYTE b[18];
  if (length < 18 || !in.At(0, b, 18) || !MatchChunkId(b, "S4WH")) return fail();
  record->Word(4) = be16(b + 8);
  record->Word(6) = be16(b + 10);
  record->Word(8) = ReadBigEndian32(b + 12);
  // A chunk is a 4-byte id, a 4-byte big-endian length and then its data, so the next one starts 8
  // + length further on. A header with length 10 puts the first S4WB at 18.
  ULONGLONG pos = 8ull + ReadBigEndian32(b + 4);
  record->Word(7) = DWORD(pos);
  // Steps over count consecutive chunks that must all carry the given id, leaving pos just behind
  // the last. A count of 0 succeeds without reading.
  auto walk = [&](DWORD count, const char* id) {
    for (DWORD i = 0; i < count; ++i) {
      if (!in.At(pos, b, 8) || !MatchChunkId(b, id)) return false;
      pos += 8ull + ReadBigEndian32(b + 4);
    }
    return true;
  };
  if (!walk(record->Word(8), "S4WB")) return fail();
  record->Word(5) = DWORD(pos);
  if (!walk(record->Word(6), "S4WT")) return fail();
  // From here the file counts as recognised, and ending right after the S4WT chunks is accepted.
  // What follows is optional, but a read error or a broken S4SB run still fails the test.
  record->Word(1) = FILETYPE_TONARIA;
  if (pos + 14 >= length || !in.At(pos, b, 14)) return in.failed ? fail() : TRUE;
  if (MatchChunkId(b, "S4ST")) {
    record->Word(9) = DWORD(pos);
    record->Word(10) = ReadBigEndian32(b + 4);
    record->Word(12) = ReadBigEndian32(b + 10);
    pos += 8ull + record->Word(10);
    record->Word(11) = DWORD(pos);
    if (!walk(record->Word(12), "S4SB")) return fail();
  }
  while (pos + 8 <= length) {
    if (!in.At(pos, b, 8)) return fail();
    const DWORD len = ReadBigEndian32(b + 4);
    // The value is the word that takes the chunk's offset, with its length in the next word: SCRA
    // fills words 15 and 16. Chunks with other ids are skipped by their length, and S4WV ends the
    // scan and changes the type.
    int at = 0;
    if (MatchChunkId(b, "SCRS")) at = 13;
    else if (MatchChunkId(b, "SCRA")) at = 15;
    else if (MatchChunkId(b, "SCRD")) at = 17;
    else if (MatchChunkId(b, "S4WV")) at = 19;
    if (at) {
      record->Word(at) = DWORD(pos);
      record->Word(at + 1) = len;
    }
    if (at == 19) {
      record->Word(1) = FILETYPE_TONARIA_WAVES;
      break;
    }
    pos += 8ull + len;
  }
  return TRUE;
}

BOOL CFileManager::MidiFileTest(CFile& file, ULONGLONG length, FileProbeRecord* record) {
  std::memset(record, 0, sizeof *record);
  ProbeReader in(*this, file, length);
  auto fail = [&] {
    std::memset(record, 0, sizeof *record);
    if (in.failed) record->Word(1) = DWORD(-1);
    return FALSE;
  };
  if (length < 15) return fail();
  BYTE b[14];
  ULONGLONG at = 0;
  bool found = false;
  // The header may be preceded by other bytes, so MThd is looked for at each of the first 1024
  // offsets. Later positions are counted from where it was found.
  for (; at < 1024 && at + 14 <= length; ++at) {
    if (!in.At(at, b, 14)) return fail();
    if (MatchChunkId(b, "MThd")) {
      found = true;
      break;
    }
  }
  if (!found) return fail();
  const WORD format = be16(b + 8), tracks = be16(b + 10);
  record->Word(2) = be16(b + 12);
  record->Word(3) = DWORD(length);
  // Format sits in the low half and track count in the high half: format 1 with 3 tracks gives
  // 0x00030001.
  record->Word(4) = DWORD(format) | DWORD(tracks) << 16;
  record->Word(5) = DWORD(at);
  record->Word(6) = ReadBigEndian32(b + 4);
  // Format 0 must have exactly one track and format 1 at least one; higher formats are refused.
  if ((format == 0 && tracks != 1) || (format == 1 && tracks < 1) || format > 1) return fail();
  ULONGLONG pos = at + 14;
  for (WORD t = 0; t < tracks; ++t) {
    // Bytes between tracks are tolerated by moving on one at a time to the next MTrk. If the file
    // ends before the announced number of tracks is found, the test fails.
    for (;;) {
      if (!in.At(pos, b, 8)) return fail();
      if (MatchChunkId(b, "MTrk")) break;
      ++pos;
    }
    if (t == 0) {
      record->Word(7) = DWORD(pos);
      record->Word(8) = ReadBigEndian32(b + 4);
    }
    pos += 8ull + ReadBigEndian32(b + 4);
  }
  bool zwih = false, zwkm = false;
  // The two extra chunks may come in either order with other bytes around them, and the first of
  // each is taken. The search ends as soon as both are found.
  while (!(zwih && zwkm) && pos + 9 <= length) {
    if (!in.At(pos, b, 8)) return fail();
    if (!zwih && MatchChunkId(b, "ZWIH")) {
      zwih = true;
      record->Word(9) = DWORD(pos);
      record->Word(10) = ReadBigEndian32(b + 4);
      pos += 8ull + record->Word(10);
    } else if (!zwkm && MatchChunkId(b, "ZWKM")) {
      zwkm = true;
      record->Word(11) = DWORD(pos);
      record->Word(12) = ReadBigEndian32(b + 4);
      pos += 8ull + record->Word(12);
    } else {
      ++pos;
    }
  }
  // The type is written last, since word 1 also carries the failure mark. Format 1 stays
  // FILETYPE_SMF1 even with both extra chunks, and a format 0 file with only one of them is plain
  // FILETYPE_SMF0.
  record->Word(1) = format == 1 ? FILETYPE_SMF1 : (zwih && zwkm) ? FILETYPE_ZW : FILETYPE_SMF0;
  return TRUE;
}

// ---- read and write dispatch ----

BOOL CFileManager::Read(CFile& file, int* type, DWORD* smpteTime, DWORD* smpteSubFrame) {
  *type = 0;
  *smpteTime = *smpteSubFrame = 0;
  if (!m_doc) return FALSE;
  FileProbeRecord record;
  std::memset(&record, 0, sizeof record);
  if (!ProbeOpenFile(file, &record)) return FALSE;
  *type = static_cast<int>(record.Word(1));
  // The SMPTE values pass through members: they are cleared here and copied to the caller only
  // after the reader succeeds. The type, in contrast, is already set when a reader fails.
  m_smpteTime = m_smpteSubFrame = 0;
  BOOL ok = FALSE;
  switch (*type) {
    case FILETYPE_SMF0: ok = ReadFormat0(file, record); break;
    case FILETYPE_SMF1: ok = ReadFormat1(file, record); break;
    case FILETYPE_ZW: ok = ReadZwFile(file, record); break;
    case FILETYPE_TONARIA:
    case FILETYPE_TONARIA_WAVES: ok = ReadTonariaFile(file, record); break;
    default: break;
  }
  if (!ok) return FALSE;
  *smpteTime = m_smpteTime;
  *smpteSubFrame = m_smpteSubFrame;
  return TRUE;
}

// The SMPTE values are stored in members before the dispatch so that the writers can reach them.
// The Tonaria types can be read but have no writer here, so they give FALSE.
BOOL CFileManager::Write(LPCTSTR path, int type, DWORD smpteTime, DWORD smpteSubFrame) {
  if (!m_doc) return FALSE;
  m_smpteTime = smpteTime;
  m_smpteSubFrame = smpteSubFrame;
  switch (type) {
    case FILETYPE_SMF0: return WriteFormat0(path);
    case FILETYPE_SMF1: return WriteFormat1(path);
    case FILETYPE_ZW: return WriteZwFile(path);
    case FILETYPE_QV: return WriteQvFile(path);
    default: return FALSE;
  }
}

BOOL CFileManager::WriteText(CFile& file, const std::string& text) {
  return WriteBytes(file, text.data(), static_cast<UINT>(text.size()));
}

// ---- time-ordered event list ----

POSITION CEventSortList::Insert(POSITION& pos, CSongEvent* event, bool afterEqual) {
  const int t = event->m_data.time;
  // Nothing at or after the time (the common case while collecting): append without a search.
  if (const CSongEvent* tail = m_list.GetTail(); !tail || (afterEqual ? tail->m_data.time <= t : tail->m_data.time < t))
    return m_list.AddTail(event);
  for (POSITION p = pos ? pos : m_list.GetHeadPosition(); p; p = SongList<CSongEvent>::Next(p)) {
    const int at = SongList<CSongEvent>::GetAt(p)->m_data.time;
    if (afterEqual ? at > t : at >= t) {
      // The hint becomes the event behind the new one, so further events of the same time inserted
      // with it keep the order in which they came. An append leaves the hint alone.
      pos = p;
      return m_list.InsertBefore(p, event);
    }
  }
  return m_list.AddTail(event);
}

POSITION CEventSortList::InsertBeforeEqual(POSITION& pos, CSongEvent* event) { return Insert(pos, event, false); }
POSITION CEventSortList::InsertAfterEqual(POSITION& pos, CSongEvent* event) { return Insert(pos, event, true); }
