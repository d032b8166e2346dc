// CFileManager reads and writes the song formats other than the song file (standard MIDI files,
// the ZW variant, the QV seq player layout, the earlier sequencer's files) and tells which format
// a file holds. Every file access goes through a guarded operation that reports the class
// library's file-exception message and returns FALSE, so no exception leaves the manager.
#pragma once

#include "platform/afx/File.h"
#include "platform/win32/Types.h"

#include <map>
#include <string>
#include <vector>

#include "main/files/WaveFolder.h"
#include "main/song/SongEvent.h"

class CBrevanoDoc;
class CTrack;
class CBlock;
class CMeterMap;
struct TrackData;
struct BlockData;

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
// How many messages have been reported so far: a caller that sees the count move knows the user
// has been told why an operation failed.
unsigned ReportedFileMessages();
// Where long copies out of a file show their progress: a text (a string identifier) in the first
// pane of the main frame's status bar and a bar over 0..range in the second, both cleared at the
// end. The program installs one; without one nothing is shown.
class IFileProgress {
 public:
  virtual void Begin(UINT textId, ULONGLONG range) = 0;
  virtual void Step(ULONGLONG done) = 0;
  virtual void End() = 0;

 protected:
  ~IFileProgress() = default;
};
void SetFileProgress(IFileProgress* progress);
IFileProgress* GetFileProgress();
// "Loading wave data...", shown while embedded waves are copied into the wave folder.
inline constexpr UINT IDS_LOADING_WAVE_DATA = 3045;
// The status bar's text and bar while one wave is copied out, cleared however the copy ends.
class CWaveCopyProgress {
 public:
  explicit CWaveCopyProgress(ULONGLONG range) : m_sink(GetFileProgress()) {
    if (m_sink) m_sink->Begin(IDS_LOADING_WAVE_DATA, range);
  }
  ~CWaveCopyProgress() {
    if (m_sink) m_sink->End();
  }
  CWaveCopyProgress(const CWaveCopyProgress&) = delete;
  CWaveCopyProgress& operator=(const CWaveCopyProgress&) = delete;
  void Step(ULONGLONG done) {
    if (m_sink) m_sink->Step(done);
  }

 private:
  IFileProgress* m_sink;
};

// The text shown for a file that is none of the known formats.
extern const char* const kUnexpectedFileFormat;

// Events kept in time order for writing; owns its events.
class CEventSortList {
 public:
  CEventSortList() = default;
  ~CEventSortList() { DeleteAll(); }
  CEventSortList(const CEventSortList&) = delete;
  CEventSortList& operator=(const CEventSortList&) = delete;

  // Both search from `pos` (the head when null) for the first event at or after (before-equal)
  // or after (after-equal) the new event's time and insert in front of it; `pos` moves to the
  // event found. With no such event the new one is appended and `pos` is left as it was.
  POSITION InsertBeforeEqual(POSITION& pos, CSongEvent* event);
  POSITION InsertAfterEqual(POSITION& pos, CSongEvent* event);
  POSITION AddTail(CSongEvent* event) { return m_list.AddTail(event); }
  void DeleteAll() { m_list.DeleteAll(); }
  CSongEvent* RemoveAt(POSITION pos) { return m_list.RemoveAt(pos); }
  const SongList<CSongEvent>& List() const { return m_list; }
  int GetCount() const { return m_list.GetCount(); }
  bool IsEmpty() const { return m_list.IsEmpty(); }

 private:
  POSITION Insert(POSITION& pos, CSongEvent* event, bool afterEqual);
  SongList<CSongEvent> m_list;
};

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

  // Probes the open file again and reads it into the bound document (codes 1 to 3 here).
  BOOL Read(CFile& file, int* type, DWORD* smpteTime, DWORD* smpteSubFrame);
  // Writes the bound document as a file of type 1, 2, 3 or 6.
  BOOL Write(LPCTSTR path, int type, DWORD smpteTime, DWORD smpteSubFrame);

  // ---- Standard MIDI file reader ----
  BOOL ReadFormat0(CFile& file, const FileProbeRecord& record);
  BOOL ReadFormat1(CFile& file, const FileProbeRecord& record);
  BOOL ReadZwFile(CFile& file, const FileProbeRecord& record);
  BOOL CreateTracks(std::vector<CTrack*>& tracks, int count);
  BOOL CreateBlocks(std::vector<CBlock*>& blocks, int count);
  void AttachBlocks(std::vector<CTrack*>& tracks, std::vector<CBlock*>& blocks, BOOL dropEmpty);
  static void PairNoteOffs(std::vector<CTrack*>& tracks);
  static BOOL JoinExclusivePackets(std::vector<CTrack*>& tracks);

  // ---- Tonaria song file reader (codes 4 and 5) ----
  // Where a placed block's events went: the track index and the block of its normal placement.
  struct TonariaPlace {
    int track = -1;
    POSITION block = nullptr;
  };
  // A mark-number event: track index, block and event positions, block start and event time.
  struct MarkRecord {
    int track = -1;
    POSITION block = nullptr;
    POSITION event = nullptr;
    int blockStart = 0;
    int eventTime = 0;
  };
  BOOL ReadTonariaFile(CFile& file, const FileProbeRecord& record);
  // One event (after its delta) at `*pos`, not past `end`; its data bytes go to `bytes`. FALSE
  // for an event byte the format does not have or data that runs past `end`.
  static BOOL ParseTonariaEvent(const BYTE* buffer, size_t end, size_t* pos, SongEventData* event,
                                std::vector<BYTE>* bytes);
  BOOL ReadBlockChunks(const BYTE* buffer, size_t size, const FileProbeRecord& record,
                       std::vector<CBlock*>& blocks);
  BOOL ReadTrackChunks(const BYTE* buffer, size_t size, const FileProbeRecord& record,
                       std::vector<CTrack*>& tracks, std::vector<CBlock*>& blocks,
                       std::vector<TonariaPlace>& places);
  static BOOL ReadTrackHeader(const BYTE* data, size_t size, int version, TrackData* track, size_t* used);
  static BOOL ReadPlacement(const BYTE* data, size_t size, size_t blockCount, BlockData* block,
                            DWORD* number, size_t* used);
  static BOOL TakeChunkEvents(CBlock* chunk, CBlock* block, DWORD channel);
  static BOOL ResolveLinks(std::vector<CTrack*>& tracks, std::vector<CBlock*>& blocks,
                           std::vector<TonariaPlace>& places);
  static BOOL MergePartGroups(std::vector<CTrack*>& tracks);
  static BOOL SplitAudioBlocks(std::vector<CTrack*>& tracks);
  BOOL ExtractWaves(CFile& file, const FileProbeRecord& record);
  BOOL RelocateWavePaths(std::vector<CTrack*>& tracks);
  static BOOL AddAudioTrackControls(std::vector<CTrack*>& tracks);
  // Score chunks.
  void IndexMarkNumbers(std::vector<CTrack*>& tracks);
  BOOL ReadScoreMarks(const BYTE* buffer, size_t size, const FileProbeRecord& record, std::vector<CTrack*>& tracks);
  BOOL ReadScoreEvents(const BYTE* buffer, size_t size, const FileProbeRecord& record, std::vector<CTrack*>& tracks);
  BOOL UnifyMarkGroups(std::vector<CTrack*>& tracks);
  static int SnapToMark(int tick, BYTE mark, const CMeterMap& map);
  // The waves the last Tonaria read extracted, for the document to delete with the song.
  std::vector<std::string> TakeExtractedWaves();
  void DeleteExtractedWaves();

  // ---- Standard MIDI file writer ----
  BOOL WriteFormat0(LPCTSTR path);
  BOOL WriteFormat1(LPCTSTR path);
  BOOL WriteZwFile(LPCTSTR path);
  BOOL WriteQvFile(LPCTSTR path);
  void CollectSongEvents(CEventSortList& list);
  void CollectTrackEvents(const CTrack& track, CEventSortList& list);
  void CollectPortEvents(int n, CEventSortList& list, WORD* port);
  void UnrollPlayOrder(CEventSortList& source, CEventSortList& target);
  static void MoveZwTexts(CEventSortList& list, CEventSortList& target);
  static void MoveLyricsAndCues(CEventSortList& list, CEventSortList& target);
  static BOOL ExpandPackedNotes(CEventSortList& list);
  static BOOL AddNoteOffs(CEventSortList& list);
  static BOOL ExpandBankProgram(CEventSortList& list);
  static BOOL ExpandRpn(CEventSortList& list);
  static BOOL ExpandNrpn(CEventSortList& list);
  static BOOL IsWritableEvent(const SongEventData& ev);
  // Appends one message (without its delta) by the event's kind.
  static void EncodeEvent(const SongEventData& ev, std::vector<BYTE>& bytes);
  BOOL WriteChunk(CFile& file, const CEventSortList& list, const char* id);
  BOOL WriteTrackChunk(const TrackData& data, CFile& file, const CEventSortList& list);
  BOOL WriteText(CFile& file, const std::string& text);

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
  BOOL ReadMidiFile(CFile& file, const FileProbeRecord& record, int code);
  BOOL PrepareEvents(CEventSortList& collected, CEventSortList& out);
  BOOL WriteChunkBytes(CFile& file, const char* id, const std::vector<BYTE>& head,
                       const CEventSortList& list);
  BOOL WriteTrackLayout(LPCTSTR path, bool qv);

  CBrevanoDoc* m_doc = nullptr;
  std::map<unsigned, MarkRecord> m_markIndex;
  std::map<unsigned, BYTE> m_markKinds;
  std::map<DWORD, std::vector<unsigned>> m_markGroups;
  std::map<std::string, std::string> m_wavePaths;  // stored path -> extracted file
  std::vector<std::string> m_extractedWaves;
};
