// The score-data object of one song: connected to the host as a MIDI plug-in, it reads and
// writes the song through the host interfaces and announces its changes on two connection
// points.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/MPAttach.h"
#include "interfaces/MPClient.h"
#include "interfaces/ScoreData.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Module.h"
#include "platform/com/Persist.h"
#include "plugins/score/data/PlugSysDoc.h"

#include "plugins/score/data/Art.h"
#include "plugins/score/data/ArtSettings.h"
#include "plugins/score/data/EarlierScore.h"
#include "plugins/score/data/EditTarget.h"
#include "plugins/score/data/NotifyQueue.h"

namespace zep::score {
class CTrack;
class CStaffInfo;
}

class CScoreDoc : public zep::com::Object<IMPClient, IMPNotifySink, IScoreDataObject, IScoreData, IPersistStream,
                                         IConnectionPointContainer>,
                  public zep::score::CPlugSysDoc {
 public:
  CScoreDoc();
  ~CScoreDoc() override;

  // IMPClient
  STDMETHODIMP Connect(IUnknown* host, IMPClientSite* site, DWORD mode, DWORD reserved, DWORD* flags) override;
  STDMETHODIMP Disconnect() override;
  // IMPNotifySink
  STDMETHODIMP OnNotify(const tagMPNOTIFY* record) override;
  // IScoreDataObject
  STDMETHODIMP GetScoreDoc(void** out) override;
  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

  // IPersistStream: the score data saved with the song (Load after Connect)
  STDMETHODIMP GetClassID(CLSID* out) override;
  STDMETHODIMP IsDirty() override;
  STDMETHODIMP Load(IStream* stream) override;
  STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override;
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;

  // IScoreData
  STDMETHODIMP GetEventSource(IUnknown** out) override;
  STDMETHODIMP GetStaffInfo(POSITION track, STAFFINFORECORD* out) override;
  STDMETHODIMP SetStaffInfo(POSITION track, STAFFINFORECORD record) override;
  STDMETHODIMP SetTrackStaffByte(POSITION track, BYTE value) override;
  STDMETHODIMP GetBlockTime(LONG art, int* out) override;
  STDMETHODIMP GetGroupBlock(LONG art, POSITION* out) override;
  STDMETHODIMP GetGroupObjectCount(LONG art, int* out) override;
  STDMETHODIMP IsGroupLive(LONG art) override;
  STDMETHODIMP GetItemListHead(POSITION track, POSITION* out) override;
  STDMETHODIMP SkipListEntry(POSITION track, POSITION* pos) override;
  STDMETHODIMP GetListEntry(POSITION track, POSITION pos, int* out) override;
  STDMETHODIMP GetScoreItem(LONG art, int index, SCOREITEMRECORD* out) override;
  STDMETHODIMP GetMarkListHead(POSITION track, POSITION* out) override;
  STDMETHODIMP SkipMarkListEntry(POSITION track, POSITION* pos) override;
  STDMETHODIMP GetMarkListEntry(POSITION track, POSITION pos, int* out) override;
  STDMETHODIMP GetScoreMark(LONG art, int index, SCOREMARKRECORD* out) override;
  STDMETHODIMP BeginEdit() override;
  STDMETHODIMP EndEdit() override;
  STDMETHODIMP AddEditTarget(POSITION track, POSITION block, POSITION event, LONG art, LONG index,
                             NOTEDATA note) override;
  STDMETHODIMP SetNoteAttribute(BYTE kind, DWORD value, DWORD value2) override;
  STDMETHODIMP MakeGroup(BYTE slot, BYTE lineCode) override;
  STDMETHODIMP AddGrace(POSITION track, POSITION block, GRACEDATA grace) override;
  STDMETHODIMP AddMark(POSITION track, POSITION block, SCOREMARKRECORD mark, const BYTE* extra) override;
  STDMETHODIMP SetMark(POSITION track, POSITION block, LONG art, SCOREMARKRECORD mark, const BYTE* extra) override;
  STDMETHODIMP MakeNotes(POSITION track, POSITION block, BYTE lineCode, DWORD voice) override;
  STDMETHODIMP ClearTargetObjects() override;
  STDMETHODIMP ReleaseGroup(LONG art, POSITION track) override;
  STDMETHODIMP Transpose(LONG semitones) override;
  STDMETHODIMP UpdateObjects() override;
  STDMETHODIMP MergeEventsToNote(BYTE kind, DWORD value, DWORD value2) override;
  STDMETHODIMP MakeGroupFromEvents(BYTE slot, BYTE lineCode) override;
  STDMETHODIMP MakeMarkFromEvents(SCOREMARKRECORD mark, const BYTE* extra) override;
  STDMETHODIMP ScoreArticulation(POSITION track, POSITION block, POSITION event, LONG art, LONG index, NOTEDATA note,
                                 DWORD unused) override;
  STDMETHODIMP SetObjectField(BYTE selector, DWORD value) override;
  STDMETHODIMP SetObjectChannels() override;
  STDMETHODIMP Dissolve() override;
  STDMETHODIMP WriteTransferStorage(IStorage* parent, LONG baseTime, const char* name, DWORD header1,
                                    DWORD header2) override;
  STDMETHODIMP HasTransferStorage(IStorage* parent, const char* name) override;
  STDMETHODIMP ReadTransferStorage(IStorage* storage, POSITION track, POSITION block, LONG baseTime,
                                   const char* name, LONG targetPitch) override;
  STDMETHODIMP WriteTransferStorageEx(IStorage* parent, LONG baseTime, const char* name, DWORD header1,
                                      DWORD header2, LONG lengthOverride, LONG velocityOverride) override;
  STDMETHODIMP MarkGroupEvents(POSITION track, POSITION block, LONG art) override;
  STDMETHODIMP UnmarkGroupEvents(POSITION track, POSITION block, LONG art) override;

  // Calls every advised sink of the matching point, in advise order, with a copy of the record.
  void FireScoreEvent(ScoreEventRecord record);
  void FireScoreEvent2(ScoreEventRecord2 record);

  // ---- Host access: 1 for success, 0 for failure ----
  int InsertHostEvent(POSITION track, POSITION block, const tagMPEVENT* record, POSITION* outEvent,
                      BOOL relative);
  int DeleteHostEvent(POSITION track, POSITION block, POSITION event);
  int BeginHostEdit(const WCHAR* undoName);
  int EndHostEdit(BOOL commit);
  int BeginAccess();
  int EndAccess();
  // Conversions and song values: always 1; without a host they leave the outputs alone.
  int TicksToPosition(int64_t time, _MPTIME_FORMAT format, DWORD ext, int* measure, int* beat, UINT* tick);
  int PositionToTicks(int measure, int beat, UINT tick, int64_t* out, _MPTIME_FORMAT format, DWORD ext);
  int GetTimeValue(int kind, int* out);
  int GetSongMode(DWORD* out);
  int GetSongNames(WCHAR** title, WCHAR** path);
  int GetMeter(LONG time, DWORD out[3]);
  int GetKeySig(LONG time, DWORD out[3]);
  // Beats per minute of the conductor track's last tempo at or before `time`; 120 when there
  // is none or the song cannot be read.
  int GetTempoAt(LONG time);
  // 1 and the 24 attachment bytes when the record carries a score attachment (the bytes are
  // left as they were when it does not answer the score interface). The relink reads one for
  // every event: the host's own objects are read where they lie.
  int ReadScoreAttachment(const tagMPEVENT* record, BYTE out[24]);
  // The number of the group the record's score attachment names, -1 when it carries none
  // (or the attachment does not answer). The walks of the song ask it for every event: the
  // host's own objects give the number alone, without a copy of their bytes.
  LONG AttachedArt(const tagMPEVENT& record);
  // Frees the record's data and attachment and leaves it empty (kind 1).
  static void ClearEventRecord(tagMPEVENT* record) {
    if (record->kind == MPEVENT_AUDIO) {
      CoTaskMemFree(record->path);
      record->path = nullptr;
    } else if (record->kind & zep::score::kDataKinds) {
      CoTaskMemFree(record->data);
      record->data = nullptr;
    }
    if (record->attach) record->attach->Release();
    record->attach = nullptr;
    record->kind = MPEVENT_EMPTY;
  }

  zep::score::CArt* FindArt(LONG art) const { return m_mapArt.Lookup(art); }
  zep::score::CArtMap& ArtMap() { return m_mapArt; }
  // A new live group of the block with the next art number; null on a memory failure. Numbers
  // freed by a save are taken oldest first, but not while connected: the host's undo may
  // still bring back events that carry them.
  zep::score::CArt* NewArt(POSITION track, POSITION block);

  // ---- Group rebuild and event writing: 1 for success, 0 for failure ----
  // The successor takes the old group's block, times and copies of its objects and blocks.
  int CopyGroup(zep::score::CArt* oldGroup, zep::score::CArt* newGroup);
  int AppendGroup(zep::score::CArt* source, zep::score::CArt* target);
  int CopyRealBlock(const zep::score::CRealBlk* source, zep::score::CRealBlk* target);
  // Deletes the group's events from the song and announces the group detached.
  void DetachGroup(POSITION track, zep::score::CArt* group);
  int RegenerateGroup(POSITION track, POSITION block, zep::score::CArt* group);
  // Writes the marks' blocks, then the notes' blocks, and announces the group attached; stops
  // at the first failing write.
  int WriteGroup(POSITION track, POSITION block, zep::score::CArt* group);
  int WriteBlockEvents(LONG art, POSITION track, POSITION block, zep::score::CRealBlk* realBlock,
                       LONG objectOffset);
  // The same for a group at hand, with the block's start read once for several blocks: *start
  // is read from the host when the first event needs it (*known then set). With a thinning
  // mask, the block's repeated values of the masked kinds (CRepeatFilter) leave the block
  // instead of going to the song.
  int WriteBlockEvents(zep::score::CArt* group, POSITION track, POSITION block, zep::score::CRealBlk* realBlock,
                       LONG objectOffset, DWORD thinMask, bool* known, int64_t* start);
  // The block's start in song ticks; 1 when the host gave it. Inside a host edit of our own
  // the start of the block written last is kept, so the groups of one block ask once; a change
  // of a track or block the song tells of, and the edit's end, forget it.
  int BlockStart(POSITION track, POSITION block, int64_t* start);
  // Inserts an event given in song ticks into the block, carrying the attachment; 1 only when
  // the host took it.
  int InsertEventWithAttachment(POSITION track, POSITION block, POSITION* outEvent, const tagMPEVENT* record,
                                const zep::score::ScoreAttachment& attach);
  // The same for a block whose start the caller has read.
  int InsertAtBlockStart(POSITION track, POSITION block, int64_t blockStart, POSITION* outEvent,
                         const tagMPEVENT* record, const zep::score::ScoreAttachment& attach);
  // The same with the caller's record, which it changes: its time becomes the block's and it
  // carries the attachment the host took.
  int InsertOwnRecord(POSITION track, POSITION block, int64_t blockStart, POSITION* outEvent, tagMPEVENT* rec,
                      const zep::score::ScoreAttachment& attach);
  // The same with the attachment made, whose one reference goes to the host (or is released
  // when the insert cannot be asked for); null fails.
  int InsertOwnRecord(POSITION track, POSITION block, int64_t blockStart, POSITION* outEvent, tagMPEVENT* rec,
                      IMPScoreAttachment* object);
  // Copies the old group's events, moved to the new group's time, for a level-2 client; 0 (and
  // nothing left in the song) when the caller must regenerate instead.
  int ReuseGroupEvents(LONG oldArt, POSITION track, POSITION block, zep::score::CArt* newGroup, BOOL select);
  int KeyIndexAt(LONG time);
  void SpellPitch(LONG time, int pitch, int* writtenPitch, DWORD* accidental);
  static void SpellInKey(int keyIndex, int pitch, int* writtenPitch, DWORD* accidental);
  // Gives the unchanged tie partners of changed notes the same spelling.
  void MarkTieMembers(DWORD flags, zep::score::CArt* group, DWORD value);
  static void ClearChanged(zep::score::CArt* group);
  void FireGroupEvent(const GUID& kind, POSITION track, POSITION block, const zep::score::CArt* group);

  // ---- Host notifications ----
  // Works off the pending notifications; the hidden window runs it on its private message.
  void ProcessNotifications();
  const zep::score::CNotifyQueue& PendingNotifications() const { return m_queue; }
  zep::score::CNotifyWindow* NotifyWindow() const { return m_notifyWnd.get(); }
  LONG m_bPosted = 0;

  // ---- Commands: 1 for success, 0 for failure ----
  int SetNoteAttributeOf(BYTE kind, DWORD value, DWORD value2);
  int MakeNotesOf(POSITION track, POSITION block, BYTE lineCode, DWORD voice);
  int AddGraceOf(POSITION track, POSITION block, const GRACEDATA& data);
  int MergeEventsOf(BYTE kind, DWORD value, DWORD value2);
  int ClearTargetObjectsOf();
  int SetObjectFieldOf(BYTE selector, DWORD value);
  int SetObjectChannelsOf();
  int DissolveOf();
  // Marks; the record's text is taken over (kept by the caller for a tempo change's SetMark).
  int AddMarkOf(POSITION track, POSITION block, SCOREMARKRECORD* record, const BYTE* extra);
  int SetMarkOf(POSITION track, POSITION block, LONG art, SCOREMARKRECORD* record, const BYTE* extra);
  int MakeMarkFromEventsOf(SCOREMARKRECORD* record, const BYTE* extra);
  int TransposeOf(LONG semitones);
  // Grouping notes on a line slot: regenerated, or keeping the recorded performance.
  int MakeGroupOf(BYTE slot, BYTE code);
  int MakeGroupFromEventsOf(BYTE slot, BYTE code);
  // The targets' pitch, velocity, length, channel and time edits.
  int UpdateObjectsOf();
  // The note's sounding pitch moved and spelt at its song time; its recorded events follow.
  void MoveNotePitch(zep::score::CArt* group, zep::score::CNote* note, int semitones);
  // The unchanged tie partners of changed notes moved the same way.
  void TransposeTiePartners(zep::score::CArt* group, int semitones);
  // A mark group's successor with the first target's value, length and time changes.
  int UpdateMarkGroup(POSITION track, POSITION block, zep::score::CArt* old, zep::score::CEditTargetList& targets,
                      LONG delta);
  // The transfer storage: the targets' groups and plain events written into a new sub-storage;
  // the paste of one into a block. 1 for success.
  int WriteTransfer(IStorage* parent, LONG baseTime, const char* name, DWORD header1, DWORD header2,
                    LONG lengthOverride, LONG velocityOverride);
  int HasTransfer(IStorage* parent, const char* name);
  int ReadTransfer(IStorage* storage, POSITION track, POSITION block, LONG baseTime, const char* name,
                   LONG targetPitch);
  // A host event with its score attachment (art number -1 and zeros when it has none).
  int ReadAttachedEvent(POSITION track, POSITION block, POSITION event, tagMPEVENT* rec,
                        zep::score::ScoreAttachment* attach);
  int ReleaseGroupOf(LONG art, POSITION track);
  // State flag 4 set on (or cleared from) every event of the group; 0 for an unknown group.
  int MarkGroup(POSITION track, POSITION block, LONG art, BOOL mark);
  // The road of one articulation request; always 1.
  int RunArticulation(const zep::score::ArtRequest& request);
  // Replaces the requested group by a successor generated with the confirmed records.
  int ApplyArticulation(const zep::score::ArtRequest& request, const CString& params, const CString& technique);

  // Makes the articulation object that generates the groups' performance.
  zep::score::ArtSettingsFactory m_makeArtSettings = zep::score::MakeArtSettings;

  // ---- Score tracks ----
  zep::score::CTrack* FindTrack(POSITION track) const;
  int AddTrack(POSITION track);
  BOOL DeleteTracks();
  void InitFromHost();
  // Score tracks with staves chosen from the range of each MIDI track's notes; 0 when the
  // song cannot be read.
  int ScanHostSongStaves();
  // The earlier sequencer's song file read again for its score part, which then goes onto
  // the score tracks; 1 when the file and the song were read whole.
  int ImportEarlierSong(const std::u16string& path);
  // The import's steps after the file is read: linked groups joined, the strings of one
  // instrument joined, then the tracks set up and the groups put on them (0 when the song
  // cannot be read); the tables are emptied.
  void MergeLinkedGroups();
  void MergeStringTracks();
  int ApplyImportedTracks();
  zep::score::ImportTables m_import;

  // ---- Archive ----
  // S_OK with the whole archive written, then superseded groups and stale tracks dropped;
  // E_FAIL with nothing written or dropped when the song cannot be read.
  HRESULT SaveToStream(IStream* stream);
  // S_OK with the archive's tracks, numbers and groups taken and relinked to the song's
  // events; E_FAIL for a damaged archive, the document keeping what it held.
  HRESULT LoadFromStream(IStream* stream);

  BOOL IsModified() const { return m_bModified; }
  void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

  BOOL accessOpen = FALSE;
  BOOL editOpen = FALSE;
  // The block start BlockStart keeps while our own host edit is open.
  struct KnownStart {
    POSITION track = nullptr, block = nullptr;
    int64_t start = 0;
  };
  BOOL m_ownEdit = FALSE;
  KnownStart m_knownStart;
  LONG m_nNextArt = 0;
  CList<LONG, LONG> m_freeArt;
  zep::score::CEditTargetList m_targets;
  LONG m_bClientEdit = 0;
  LONG m_nTicksPerQuarter = 480;
  LONG m_bInHostCall = 0;
  LONG m_nClientLevel = 1;
  LONG m_bUserChange = 1;
  std::u16string m_songTitle, m_songPath;

 protected:
  void* FindInterface(REFIID riid) override;

 private:
  class EditOpenScope;
  // IScoreData2, whose first method shares IScoreData's name but not its effect.
  class Score2Part final : public IScoreData2 {
   public:
    explicit Score2Part(CScoreDoc* doc) : m_doc(doc) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetEventSource(IUnknown** out) override;
    STDMETHODIMP IsMarkGroup(LONG art, BYTE* out) override;
    STDMETHODIMP MarkGroupEventsNotify(POSITION track, POSITION block, LONG art, DWORD value) override;
    STDMETHODIMP ReadTransferStorageUser(IStorage* storage, POSITION track, POSITION block, LONG baseTime,
                                         const char* name, LONG targetPitch) override;
    STDMETHODIMP GetNextArtNumber(int* out) override;

   private:
    CScoreDoc* m_doc;
  };

  // Moves the targets `take` accepts, in list order, into the batch.
  template <class Pred>
  void TakeTargets(zep::score::CEditTargetList* batch, Pred&& take);
  // Plain targets one by one, then each group's targets together, until the list is empty.
  template <class Plain, class Worker>
  int ForEachTargetGroup(Plain&& plain, Worker&& worker);
  int ConvertPlainNote(const zep::score::CEditTarget& target, BYTE kind, DWORD value, DWORD value2);
  int AttributeWorker(zep::score::CEditTargetList& batch, BYTE kind, DWORD value, DWORD value2);
  int MergeBatch(zep::score::CEditTargetList& batch, BYTE kind, DWORD value, DWORD value2);

  zep::score::CArt* SuccessorOf(zep::score::CArt* old, POSITION track, POSITION block);
  void SwapListed(zep::score::CTrack* track, zep::score::CArt* old, zep::score::CArt* succ);
  void FireReplace(POSITION track, const zep::score::CArt* old, const zep::score::CArt* succ);
  void DropPlainTargets();
  // The first target and every later one of its track, batch after batch, until the worker
  // fails or the list is empty.
  template <class Worker>
  int ForEachTrackBatch(Worker&& worker);
  // Plain targets dropped, then worker(batch, first target, group, score track) per known group.
  template <class Worker>
  int ForEachGroupBatch(Worker&& worker);
  int ClearPlainTarget(const zep::score::CEditTarget& target);
  int ClearWorker(zep::score::CEditTargetList& batch);
  int FinishCleared(POSITION track, POSITION block, zep::score::CTrack* score, zep::score::CArt* old,
                    zep::score::CArt* temp);
  static void DropLoneLineNumbers(zep::score::CArt* group);
  // Lines released at the targets of mode 1: split after them, or left by every member.
  static void ReleaseLines(const zep::score::CEditTargetList& batch, zep::score::CArt* group);
  int ClearCode6(const zep::score::CEditTargetList& batch, zep::score::CTrack* track, zep::score::CArt* old,
                 zep::score::CArt* temp);
  // The old group's events inserted again under the successor's number.
  int MoveEventsToGroup(POSITION track, zep::score::CArt* old, zep::score::CArt* succ);
  // Notes without notation taken out of the group and written as plain notes.
  int PlainNotesOut(POSITION track, POSITION block, LONG blockStart, zep::score::CArt* group);
  int DissolvePart(zep::score::CEditTargetList& batch, zep::score::CArt* old, zep::score::CTrack* track);
  int WritePlainEvents(POSITION track, POSITION block, const zep::score::CArt* old,
                       const zep::score::CScoreItem* object, const zep::score::CRealBlk* events);
  int WritePlainNote(POSITION track, POSITION block, LONG blockStart, LONG songTime, BYTE key, BYTE velocity,
                     DWORD length, DWORD channel);

  int GatherGroup(zep::score::CEditTargetList& batch, LONG lengthOverride, LONG velocityOverride,
                  std::vector<std::unique_ptr<zep::score::CArt>>* groups, std::list<tagMPEVENT>* events);
  void FillTransferEvents(POSITION track, const zep::score::CArt& source, zep::score::CArt* copy);
  int GatherEvent(const zep::score::CEditTarget& target, LONG lengthOverride, LONG velocityOverride,
                  std::list<tagMPEVENT>* events);
  int ReadScoreEvents(CArchive& ar, POSITION track, POSITION block, LONG baseTime, LONG targetPitch);
  int ReadMidiEvents(CArchive& ar, POSITION track, POSITION block, LONG baseTime, LONG targetPitch);

  int GroupPlainTarget(const zep::score::CEditTarget& target, BYTE slot, BYTE code, BOOL recorded,
                       zep::score::CArt* succ);
  int JoinTargetGroups(zep::score::CEditTargetList& targets, POSITION track, zep::score::CTrack* score, BYTE slot,
                       BYTE code, BOOL recorded, zep::score::CArt* succ);
  // The successor of a grouping batch: its plain note events and its targets' groups joined.
  zep::score::CArt* GatherGroup(zep::score::CEditTargetList& batch, zep::score::CTrack* score, BYTE slot, BYTE code,
                                BOOL recorded);
  static void StartAtFirstObject(zep::score::CArt* group);
  int TargetPitch(const zep::score::CEditTarget& target, int* pitch);
  int MakeGroupWorker(zep::score::CEditTargetList& batch, BYTE slot, BYTE code);
  int RecordedGroupWorker(zep::score::CEditTargetList& batch, BYTE slot, BYTE code);
  int BuildRecordedPerformance(zep::score::CArt* group, BYTE slot, BYTE code);
  int UpdateNoteGroup(zep::score::CEditTargetList& batch, zep::score::CArt* old, zep::score::CTrack* track);

  template <class F>
  int ForEachTrackEvent(POSITION track, F&& f);
  int AddScoreTrackFor(POSITION track, const _MPTRACKINFO& info);
  zep::score::CArt* NewEntryGroup(LONG entry);
  static void ApplyTrackRecord(const zep::score::ImportedTrackInfo& record, zep::score::CStaffInfo* staff,
                               int* offset);
  static void ApplyStrings(const zep::score::ImportedTrackInfo& record, zep::score::CStaffInfo* staff);

  int WriteMarkGroup(POSITION track, POSITION block, zep::score::CArt* group, BYTE kind);

  void AdmitTrack(const tagMPNOTIFY& n);
  void AdmitBlock(const tagMPNOTIFY& n);
  void AdmitEvent(const tagMPNOTIFY& n);
  void PostProcessing();
  void CreateNotifyWindow();
  void HandleTrack(const tagMPNOTIFY& n);
  void HandleBlock(const tagMPNOTIFY& n);
  void HandleEvent(const tagMPNOTIFY& n);
  void MoveBlockGroups(const MPOBJECTID& from, const MPOBJECTID& to);
  // Attaches the song's events that carry known art numbers to their groups: -1 when the
  // song cannot be read, 1 when an event was attached, else 0.
  int ScanEvents(POSITION track, POSITION block, LONG blockStart);
  int ScanTrack(POSITION track);
  int ScanBlock(POSITION track, POSITION block);
  zep::score::CArt* FindGroupOfEvent(const MPOBJECTID& address);
  void ListGroup(zep::score::CTrack* track, zep::score::CArt* group);
  void UnlistGroup(zep::score::CTrack* track, zep::score::CArt* group);
  void FireRebuild(POSITION track);
  // After a scan: nothing when it failed, a rebuild when it attached events, else the score
  // track made when there is none.
  void AfterScan(POSITION track, int scanned);

  template <class F>
  int ForEachSavedTrack(F&& f);
  template <class F>
  int ForEachBlock(POSITION track, F&& f);
  // What a save leaves to drop once it is written: the score tracks saved (the others go) and
  // the superseded groups, whose numbers join the free list.
  struct SavedScore {
    std::vector<zep::score::CTrack*> tracks;
    // Each stored track's item and mark numbers, gathered once for placing and storing.
    std::vector<std::pair<std::vector<LONG>, std::vector<LONG>>> numbers;
    std::vector<LONG> superseded;
    std::vector<zep::score::CArt*> live;  // the groups stored
  };
  // Reads from the song what the save needs (the tracks stored, each group's block place);
  // 0 when the song refuses, nothing written yet.
  int PrepareSave(SavedScore* saved);
  void StoreScore(CArchive& ar, const SavedScore& saved);
  void DropAfterSave(const SavedScore& saved);
  int LoadScore(CArchive& ar);
  // An event of the saved tracks that names a group, with its block and the block's start.
  struct SongLink {
    POSITION event;
    POSITION block;
    LONG art;
    LONG blockStart;
  };
  // Hands `f` each such event, in the song's order; reads the song only.
  template <class F>
  void ForEachSongLink(F&& f);
  // The same walk a run of a block's events at a time, the events of no group (number -1)
  // among them: `room()` gives room for kSongRun events, which the walk fills and hands to
  // `took(block, blockStart, events, count)`.
  static constexpr UINT kSongRun = 256;
  template <class Room, class Took>
  void ForEachSongRun(Room&& room, Took&& took);
  // Such events as a walk gathers them for a join once the groups are read, on another thread
  // than the join's, which reads every byte the walk wrote: each event's handle and group
  // number where the host wrote them, and once for each run of events of one block the block
  // and its start.
  struct GatheredLinks {
    struct Run {
      size_t first;  // the run's first event
      POSITION block;
      LONG blockStart;
    };
    // The walk writes into room not cleared first: `count` of the `room` events hold events.
    std::unique_ptr<MPSCOREWORD[]> events;
    size_t count = 0;
    size_t room = 0;
    std::vector<Run> runs;
  };
  // Gathers the events, with room for `expected` of them first.
  void Gather(GatheredLinks* gathered, size_t expected);
  // Joins each event to its group, in the song's order: from a walk of the song, or from the
  // events a walk gathered before.
  void Relink();
  void Relink(const GatheredLinks& gathered);

  IUnknown* m_pHost = nullptr;
  IMPClientInfo* m_pClientInfo = nullptr;
  // The event list's walk by group numbers, when it answers one; else the song's events are
  // walked as records.
  IMPScoreWalk* m_pScoreWalk = nullptr;
  DWORD m_dwCookie = 0;
  BOOL m_bModified = FALSE;
  std::map<POSITION, zep::score::CTrack*> m_mapTrack;
  zep::score::CArtMap m_mapArt;
  zep::com::ConnectionPoint m_sinkPoint{this, IID_IScoreDataSink};
  zep::com::ConnectionPoint m_sink2Point{this, IID_IScoreDataSink2};
  zep::com::ConnectionPointList m_points{&m_sinkPoint, &m_sink2Point};
  Score2Part m_score2{this};
  zep::score::CNotifyQueue m_queue;
  std::unique_ptr<zep::score::CNotifyWindow> m_notifyWnd;
};

// Scoped read session: opens one only when neither a read session nor an edit is open.
class CHostAccess {
 public:
  explicit CHostAccess(CScoreDoc* doc);
  ~CHostAccess() { Close(); }
  CHostAccess(const CHostAccess&) = delete;
  CHostAccess& operator=(const CHostAccess&) = delete;
  BOOL IsOpen() const { return m_doc->accessOpen || m_doc->editOpen; }
  void Close();

 private:
  CScoreDoc* m_doc;
  bool m_opened = false;
};
