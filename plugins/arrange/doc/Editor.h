// The arranger's one data-access object: plain TRUE/FALSE calls over the host song (through
// the document's brackets and wrappers), the part-track slots, the style blocks with their
// marker events, the selected-block list, the queue of host notifications and the arranger's
// state in the song. The analysis engine reads the song only through it.
#pragma once

#include <unordered_map>

#include "framework/doc/ViewHints.h"
#include "interfaces/MPTypes.h"
#include "platform/afx/List.h"
#include "platform/afx/String.h"
#include "platform/afx/CriticalSection.h"
#include "plugins/arrange/doc/StyleBlk.h"

class CArchive;
class CArrangeDoc;
class CWnd;

struct _EDT_MEAS {
  int measure;  // from 1
  int beat;     // from 1
  int tick;
};
struct _EDT_MEASINFO {
  DWORD start;
  DWORD length;
  DWORD beatTicks;
  BYTE numerator;
  BYTE denominator;  // power of two
  BYTE reserved[2];
};
struct _SEL_BLOCK_INFO {
  POSITION track;
  POSITION block;
};

// An event record of the analysis engine's own layout: the arranger passes it on and never
// reads or writes it.
struct _EDT_EVNT;

// One event of the analysis engine's event lists: a value word and a block of data of its own
// (from the process heap, freed with the object). Made by class name; never serialised.
class CEvnt : public CObject {
  DECLARE_DYNCREATE(CEvnt)

 public:
  CEvnt() = default;
  CEvnt(const CEvnt&) = delete;
  CEvnt& operator=(const CEvnt&) = delete;
  ~CEvnt() override;

  // TRUE, the record left as it was.
  BOOL Get(_EDT_EVNT& record);
  // A copy of the data replaces the block; FALSE (the old block kept) when it cannot be had.
  BOOL SetData(const void* data, DWORD length);
  const BYTE* GetData() const { return m_data; }
  DWORD GetLength() const { return m_length; }

  DWORD m_value = 0;

 private:
  BYTE* m_data = nullptr;
  DWORD m_length = 0;
};

namespace arrange {
inline constexpr DWORD kMarkerLength = 12;
// A style block's marker: 7F 43 00 03, the id and the length, both big-endian.
bool IsMarkerEvent(const tagMPEVENT& e);
DWORD MarkerId(const tagMPEVENT& e);
DWORD MarkerLength(const tagMPEVENT& e);
void WriteMarkerData(BYTE* data, DWORD id, DWORD length);

// The editor's window (its canvas) when it keeps pointers to the editor's blocks: told to let
// them go before the editor deletes every block.
class IBlockHolder {
 public:
  virtual void ForgetBlocks() = 0;

 protected:
  ~IBlockHolder() = default;
};
}  // namespace arrange

class CEditor : public CObject {
 public:
  explicit CEditor(CArrangeDoc* doc);
  ~CEditor() override;
  CArrangeDoc* GetDocument() const { return m_doc; }
  CEditor(const CEditor&) = delete;
  CEditor& operator=(const CEditor&) = delete;

  // ---- Tracks ----
  BOOL GetFirstTrk(unsigned long* pos, _MPTRACKINFO* info, unsigned long* next, unsigned long filter);
  BOOL GetNextTrk(unsigned long* pos, _MPTRACKINFO* info, unsigned long* next, unsigned long filter);
  BOOL GetTrk(unsigned long trk, _MPTRACKINFO* info);
  BOOL SetTrk(unsigned long* trk, const _MPTRACKINFO& info);
  BOOL InsertTrk(unsigned long* trk, const _MPTRACKINFO& info);
  BOOL DeleteTrk(unsigned long trk);
  unsigned long GetTrkPos(long trackNo);
  // ---- Blocks ----
  BOOL GetFirstBlk(unsigned long trk, unsigned long* pos, _MPBLOCKINFO* info, unsigned long* next, unsigned long filter);
  BOOL GetNextBlk(unsigned long trk, unsigned long* pos, _MPBLOCKINFO* info, unsigned long* next, unsigned long filter);
  BOOL GetBlk(unsigned long trk, unsigned long blk, _MPBLOCKINFO* info);
  BOOL SetBlk(unsigned long trk, unsigned long* blk, const _MPBLOCKINFO& info);
  BOOL InsertBlk(unsigned long trk, unsigned long* blk, const _MPBLOCKINFO& info);
  BOOL DeleteBlk(unsigned long trk, unsigned long blk);
  unsigned long GetHeadBlkPos(POSITION trk);
  // The block's end (mask 0x20) written; *blk becomes the handle the host returns.
  BOOL SetBlockEnd(unsigned long trk, unsigned long* blk, const _MPBLOCKINFO& info);
  // ---- Events ----
  BOOL GetFirstEvnt(unsigned long trk, unsigned long blk, unsigned long* pos, tagMPEVENT* ev, unsigned long* next,
                    unsigned long filter);
  BOOL GetNextEvnt(unsigned long trk, unsigned long blk, unsigned long* pos, tagMPEVENT* ev, unsigned long* next,
                   unsigned long filter);
  BOOL GetEvnt(unsigned long trk, unsigned long blk, unsigned long evt, tagMPEVENT* ev);
  BOOL SetEvnt(unsigned long trk, unsigned long blk, unsigned long* evt, const tagMPEVENT& ev);
  BOOL InsertEvnt(unsigned long trk, unsigned long blk, unsigned long* evt, const tagMPEVENT& ev);
  BOOL DeleteEvnt(unsigned long trk, unsigned long blk, unsigned long evt);
  // ---- Time ----
  BOOL TimeToMeas(int64_t t, _EDT_MEAS& m);
  int64_t MeasToTime(_EDT_MEAS m);
  BOOL GetMeasInfo(int measure, _EDT_MEASINFO& info);

  // ---- Arranger side ----
  BOOL OpenEdit(LPCTSTR name);
  BOOL CloseEdit(BOOL flag);
  int GetTimeBase();
  BOOL ReadCurPos(int* t);
  int GetCurPos();
  BOOL SetCurPos(unsigned t, int value);
  BOOL IsPlaying();
  BOOL Play();
  BOOL Stop();
  DWORD GetSongEnd();
  long GetMaxTrkNo();
  POSITION FindTrkByNo(long no);
  long GetTrkNo(POSITION trk);
  POSITION* GetPartTrkArray() { return m_partTracks; }
  POSITION GetPartTrk(int i) const { return m_partTracks[i & 0xFF & 15]; }
  void SetPartTrk(int i, POSITION trk);
  // The part tracks missing from slots 0 and 8 to 15 made in one "Create StyleTrack" step;
  // how many were made.
  int CreateStyleTracks();
  BOOL IsPartSolo(int i);
  BOOL IsPartMute(int i);
  BOOL SetPartSolo(int i, BOOL flag);
  BOOL SetPartMute(int i, BOOL flag);
  int GetPartTranspose(int i);
  BOOL SetPartTranspose(int i, int value);
  // The part track's transposition switch (0 off), kept in its info attachment: 1 for an empty
  // slot or a track without one, 0 when the song cannot be read. Setting it writes an
  // attachment of the arranger's own, inside the caller's edit; FALSE for an empty slot.
  int GetPartInfo(int i);
  BOOL SetPartInfo(int i, int value);
  CString GetPortName(int id);
  CString GetPortName() { return GetPortName(m_port); }
  int FindPortId(const CString& name);
  int* GetPortRef() { return &m_port; }
  BOOL SetPort(int id);
  DWORD GetSetupChannel() const { return m_setupChannel; }
  void SetSetupChannel(DWORD value) { m_setupChannel = value; }
  POSITION GetNewestTrack() const { return m_newestTrack; }

  // ---- Style blocks ----
  BOOL NewStyle(CStyleBlk** out, unsigned long, unsigned long, int);
  POSITION AddStyle(unsigned long time, CStyleBlk* blk, int newId);
  // Whether `count` new blocks can still be given ids; when not, the user is told so.
  BOOL CanPlaceNewBlocks(size_t count);
  BOOL AddHeadStyle(CStyleBlk* blk);
  BOOL InsertAfterStyle(POSITION pos, CStyleBlk* blk);
  BOOL RemoveAtStyle(CStyleBlk* blk);
  BOOL RemoveAtStyle(POSITION pos);
  BOOL RemoveStyle();
  BOOL InitStyle() { return RemoveStyle(); }
  BOOL StyleMove(POSITION pos, unsigned long top, unsigned long end);
  BOOL StyleMove(CStyleBlk* blk, unsigned long top, unsigned long end);
  POSITION FindStylePos(CStyleBlk* blk) const;
  POSITION GetHeadStylePos() const;
  POSITION GetTailStylePos() const;
  BOOL GetNextStyle(POSITION& pos, CStyleBlk** blk) const;
  BOOL GetPrevStyle(POSITION& pos, CStyleBlk** blk) const;
  BOOL GetAtStyle(POSITION pos, CStyleBlk** blk) const;
  int GetCountStyle() const;
  CStyleBlk* FindStyleById(DWORD id) const;
  BOOL SplitStyle(CStyleBlk* blk, unsigned long time);
  // A copy of src made a new block of the editor; *made (when given) becomes it.
  BOOL PasteStyle(CStyleBlk* src, CStyleBlk** made = nullptr);
  void SetCanvas(CWnd* canvas);
  CWnd* GetCanvas() const { return m_canvas; }
  BOOL AddMonitorBlock(CStyleBlk* blk);
  BOOL RemoveMonitorBlock(CStyleBlk* blk);
  CList<_SEL_BLOCK_INFO, const _SEL_BLOCK_INFO&>& GetSelBlockList() { return m_selBlocks; }
  POSITION GetHeadSelBlockPos() const { return m_selBlocks.GetHeadPosition(); }
  POSITION GetTailSelBlockPos() const { return m_selBlocks.GetTailPosition(); }
  int GetCountSelBlock() const { return m_selBlocks.GetCount(); }
  _SEL_BLOCK_INFO GetNextSelBlock(POSITION& pos) const { return m_selBlocks.GetNext(pos); }
  _SEL_BLOCK_INFO GetPrevSelBlock(POSITION& pos) const { return m_selBlocks.GetPrev(pos); }

  // ---- Playback of the blocks, on the host's playback thread under the document's lock ----
  void StartStylePlay(int64_t t, IMPEventListLocal* sink, int extra);
  void PlayStyleWindow(int64_t from, int64_t to, IMPEventListLocal* sink, int extra);
  void StopStylePlay(int64_t t, IMPEventListLocal* sink);
  // TRUE when the block's file differs from the block begun last, which it then becomes.
  BOOL PrepareBlock(CStyleBlk* blk);
  void ForgetPreparedBlock() {
    m_lastPrepared = nullptr;
    m_lastPreparedFile.Empty();
  }
  arrange::StyleRun& PlaybackRun() { return m_playRun; }

  // ---- Notifications ----
  LRESULT QueueNotify(void*, CObject* msg);
  void ProcessNotify();
  void ClearNotify();
  BOOL IsNotifyPosted() const { return m_posted; }
  int GetQueuedCount() const { return m_queue.GetCount(); }

  // Whether the conductor's first block holds a key signature at or before t.
  BOOL HasKeySigBefore(int64_t t);
  // The part settings and style blocks of an earlier sequencer's song file at path rebuilt in
  // one "Create Style Block" step; nothing for an editor loaded from a saved state.
  void ImportStyle(LPCTSTR path);

  // ---- Persistence ----
  void Serialize(CArchive& ar) override;
  BOOL IsLoaded() const { return m_loaded; }

  POSITION m_markerTrack = nullptr;
  POSITION m_markerBlock = nullptr;
  int m_port = 0;

 protected:
  // A block id no block of the editor has (0 to 32767), kNoBlockId when every one is taken.
  DWORD NewId();
  // The message that every block id is in use.
  static void SayNoBlockId();
  static constexpr DWORD kBlockIds = 32768, kNoBlockId = 0xFFFFFFFF;
  std::unordered_map<DWORD, POSITION> m_ids;

 private:
  // The part's track read (name and attachment freed) / written with the mask, the slot
  // following the handle the host returns; FALSE for an empty slot.
  BOOL ReadPartTrack(int i, _MPTRACKINFO* t);
  BOOL WritePartTrack(int i, const _MPTRACKINFO& t, DWORD mask);
  // The marker of a block id: its record (data freed) and handle; FALSE when there is none.
  BOOL FindMarker(DWORD id, tagMPEVENT* rec, POSITION* event);
  void RebuildMarkerMap();
  void RefreshPort();
  void OnTrackNotify(const tagMPNOTIFY& n);
  void OnBlockNotify(const tagMPNOTIFY& n);
  void OnEventNotify(const tagMPNOTIFY& n);
  void Redraw();
  template <class Fn>
  void ForPlayable(Fn fn);
  void BeginBlock(CStyleBlk* b, int64_t at, IMPEventListLocal* sink, int extra);

  CArrangeDoc* m_doc;
  WCHAR* m_editName = nullptr;
  POSITION m_newestTrack = nullptr;
  int m_playPort = 0;
  POSITION m_partTracks[arrange::kParts] = {};
  DWORD m_setupChannel = 1;
  CList<CStyleBlk*, CStyleBlk*> m_styles{10};
  CStyleBlk* m_lastPrepared = nullptr;
  CString m_lastPreparedFile;
  CList<_SEL_BLOCK_INFO, const _SEL_BLOCK_INFO&> m_selBlocks{10};
  BOOL m_loaded = FALSE;
  CWnd* m_canvas = nullptr;
  CList<CMPmsg*, CMPmsg*> m_queue{10};
  BOOL m_posted = FALSE;
  BOOL m_saidNoId = FALSE;
  std::unordered_map<POSITION, DWORD> m_markers;
  arrange::StyleRun m_playRun;

 public:
  CCriticalSection m_lock;
};
