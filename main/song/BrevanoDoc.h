// The song document: owns the tracks, blocks and events of one song, the conductor maps, the
// undo history, the selection, the port maps and the document lock, and announces changes to
// the main window.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "main/song/ConductorMaps.h"
#include "main/song/EventSelection.h"
#include "main/song/Published.h"
#include "main/song/Track.h"
#include "main/song/Undo.h"
#include "main/song/SongWindow.h"
#include "main/song/TransportSettings.h"

class CPluginManager;
class ISongRecorder;
struct IMPMixerClient;
struct MixerChannelRecord;
struct MidiEventRecord;
struct IDatabaseManager;
class CMidiPortMap;
class CHostEventList;
class CAudioPortMap;
class CTrack;
struct IEngineCore;
class CBrevanoDoc;
namespace zep::transport {
struct DocTransport;
struct ScheduledEvent;
DocTransport* CreateDocTransport(CBrevanoDoc* doc);
void DestroyDocTransport(DocTransport* transport);
}  // namespace zep::transport

// The document lock: a re-entrant critical section.
class DocLock {
 public:
  void lock() { m_mutex.lock(); }
  void unlock() { m_mutex.unlock(); }
  bool try_lock() { return m_mutex.try_lock(); }

 private:
  std::recursive_mutex m_mutex;
};


// Edit flags of the open undo step.
inline constexpr DWORD EDIT_METER = 0x1, EDIT_TEMPO = 0x2, EDIT_KEY = 0x4, EDIT_LINK_ASKED = 0x100;
inline constexpr DWORD EDIT_REFUSED = 0x10000000, EDIT_TRANSPORT = 0x20000000,
                       EDIT_LINK_BLOCK = 0x40000000, EDIT_PROTECTED = 0x80000000;

// String identifiers the song shows.
inline constexpr UINT IDS_LINK_DELETE = 3011, IDS_PROTECTED_EVENTS = 3031, IDS_LINK_BLOCK = 3032,
                      IDS_DURING_TRANSPORT = 3033, IDS_UNABLE_TO_EDIT = 3035, IDS_UNDO_FAILED = 4007,
                      IDS_REDO_FAILED = 4008, IDS_OUT_OF_MEMORY = 61475;

// Change codes of MPNOTIFY_EDIT.
inline constexpr DWORD CHG_INSERT = 0x20000, CHG_DELETE = 0x40000, CHG_MOVE = 0x80000,
                       CHG_CONTENT = 0x200000, CHG_BLOCKDATA = 0x10000, CHG_EVENTDATA = 0x210000,
                       CHG_EDIT_INSERT = 0x80020000, CHG_LINK = 0x210001;

void InitNotifyRecord(tagMPNOTIFY* rec);

class CBrevanoDoc;
// Runs f under the document lock when there is a document (objects made by the archive or a
// file reader have none yet).
template <class F>
auto WithDocLock(CBrevanoDoc* doc, F&& f);

class CBrevanoDoc {
 public:
  CBrevanoDoc();
  ~CBrevanoDoc();
  CBrevanoDoc(const CBrevanoDoc&) = delete;
  CBrevanoDoc& operator=(const CBrevanoDoc&) = delete;

  // ---- Document ----
  DocLock& Lock() { return m_lock; }
  void InitSongContents();
  void ClearSongContents();
  BOOL CreateDefaultSong();
  int GetSongEndTick() const;
  void CollectWaveFiles(std::set<std::string>* paths) const;
  // The wave files that a step of the undo history would bring back: those of the removed
  // tracks, blocks and events it keeps and of the audio events' data before a change.
  void CollectHistoryWaveFiles(std::set<std::string>* paths) const;
  // The wave files extracted for this song from the file it was read from, deleted with it.
  BOOL SetTempWaveFiles(const std::vector<std::string>& paths);
  void DeleteTempWaveFiles();
  // After a save that refers to the song's waves by path: those are no longer deleted.
  void KeepReferencedWaveFiles();
  const std::set<std::string>& GetTempWaveFiles() const { return m_tempWaves; }
  void Notify(const tagMPNOTIFY* rec, BOOL post);
  BOOL PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam);
  BOOL RefuseWhileTransport(DWORD mask, UINT messageId);
  int ShowMessageBox(UINT stringId, UINT type);
  void SetMainWindow(ISongWindow* window) { m_mainWindow = window; }
  ISongWindow* GetMainWindow() const { return m_mainWindow; }
  void SetMessageBoxHandler(ISongMessageBox* handler) { m_messageBox = handler; }
  BOOL IsModified() const { return m_modified; }
  void SetModifiedFlag(BOOL modified) { m_modified = modified; }
  BOOL IsSongChanged() const { return m_songChanged; }
  int GetLoadedFileType() const { return m_fileType; }
  void SetLoadedFileType(int type) { m_fileType = type; }
  // Stored forms of the track list: a count, then each track as an archived object. Loading
  // replaces the tracks, resolves the links and throws the archive's exceptions on bad data.
  void StoreTracks(CArchive& ar) const;
  void LoadTracks(CArchive& ar);
  // After a load: turns stored link indexes back into positions; unresolved links become normal.
  void ResolveLoadedLinks();
  const SongList<CTrack>& Tracks() const { return m_tracks; }
  CPluginManager* GetMasterPluginManager() const { return m_masterPlugins; }

  // ---- Tracks ----
  BOOL GetTrackIndex(POSITION track, int* index) const;
  BOOL GetTrackData(POSITION track, TrackData* out) const;
  CPluginManager* GetTrackPluginManager(POSITION track) const;
  BOOL GetNextTrackData(POSITION* pos, TrackData* out) const;
  POSITION SetTrackData(POSITION track, const TrackData* data, BOOL all);
  POSITION InsertTrack(const TrackData* data, BOOL all, int flags);
  BOOL DeleteTrack(POSITION track);
  POSITION MoveTrack(POSITION track, POSITION after);
  void RenumberTrackData();
  void DeleteAllTracks();
  POSITION GetConductorTrack() const { return m_tracks.GetHeadPosition(); }

  // ---- Conductor maps and time ----
  void RebuildMeterMap();
  BOOL RebuildTempoMap();
  BOOL RebuildKeyMap();
  int GetTempoIndexAtTick(int tick) const;
  BOOL GetTempoEntry(int n, TempoEntry* e) const;
  int GetKeyIndexAtTick(int tick) const;
  BOOL GetKeyEntry(int n, int* tick, DWORD* key) const;
  void ClearTempoMap();
  void ClearKeyMap();
  BOOL EnsureConductorDefaults();
  BOOL RemoveDuplicateTempos(BOOL direct);
  BOOL AlignMeterEvents();
  DWORD GetEffectiveTempo(DWORD tempo) const;
  int64_t TickToTime(int tick) const;
  int TimeToTick(int64_t time) const;
  // The published maps; a rebuild swaps in a complete new map, so readers on other threads
  // never see one half built.
  std::shared_ptr<const CMeterMap> GetMeterMap() const { return m_meterMap.load(); }
  // `look` called with the meter map as it is, for a short look that keeps no copy.
  template <class Look>
  decltype(auto) ReadMeterMap(Look&& look) const {
    return m_meterMap.read(std::forward<Look>(look));
  }
  std::shared_ptr<const CTempoMap> GetTempoMap() const { return m_tempoMap.load(); }
  std::shared_ptr<const CKeyMap> GetKeyMap() const { return m_keyMap.load(); }
  void SetTempoMode(int mode, float factor, DWORD fixedTempo);

  // ---- Blocks and events: reading ----
  int GetBlockCount(POSITION track) const;
  BOOL GetBlockIndex(POSITION track, POSITION block, int* index) const;
  POSITION GetBlockAt(POSITION track, int index) const;
  POSITION GetFirstBlockPosition(POSITION track) const;
  POSITION GetLastBlockPosition(POSITION track) const;
  BOOL GetBlockData(POSITION track, POSITION block, BlockData* data) const;
  BOOL GetNextBlockData(POSITION track, POSITION* pos, BlockData* data) const;
  BOOL GetPrevBlockData(POSITION track, POSITION* pos, BlockData* data) const;
  BOOL ResolveBlock(POSITION track, POSITION block, CBlock** out) const;
  POSITION GetFirstEventPosition(POSITION track, POSITION block) const;
  POSITION GetLastEventPosition(POSITION track, POSITION block) const;
  BOOL GetEventData(POSITION track, POSITION block, POSITION event, SongEventData* data, BOOL absolute) const;
  BOOL GetNextEvent(POSITION track, POSITION block, POSITION* pos, SongEventData* data, BOOL absolute) const;
  BOOL GetPrevEvent(POSITION track, POSITION block, POSITION* pos, SongEventData* data, BOOL absolute) const;

  // ---- Blocks and events: editing (inside an undo step) ----
  POSITION SetBlockData(POSITION track, POSITION block, const BlockData* data, BOOL withColour);
  POSITION InsertBlock(POSITION track, const BlockData* data, BOOL withColour, int flags, CBlock** out);
  BOOL DeleteBlock(POSITION track, POSITION block);
  POSITION MoveBlock(POSITION track, POSITION block, POSITION destination, int start);
  BOOL ResizeBlock(POSITION track, POSITION block, int end);
  BOOL UnlinkBlock(POSITION track, POSITION block);
  BOOL ConnectBlocks(POSITION srcTrack, POSITION srcBlock, POSITION dstTrack, POSITION dstBlock, int tick);
  POSITION SplitBlock(POSITION track, POSITION block, int tick);
  POSITION InsertEvent(POSITION track, POSITION block, const SongEventData* data, BOOL withScore, int flags);
  POSITION ModifyEvent(POSITION track, POSITION block, POSITION event, const SongEventData* data, BOOL withScore);
  BOOL DeleteEvent(POSITION track, POSITION block, POSITION event, BOOL force);
  // Direct changes for recording (no undo record).
  POSITION InsertRecordedEvent(POSITION track, POSITION block, const SongEventData* data, BOOL withScore);
  BOOL SetRecordedBlockEnd(POSITION track, POSITION block, int end);
  BOOL SetBlockRecordState(POSITION track, POSITION block, DWORD value);
  POSITION CreateBlockOnTrack(POSITION track, const BlockData* data, CBlock** out, BOOL withColour);
  // Link upkeep.
  BOOL HasLinkBlocks(POSITION track, POSITION block) const;
  BOOL DeleteLinkBlocks(POSITION track, POSITION block, BOOL skipOwnTrack);
  void RepointLinkBlocks(POSITION oldTrack, POSITION oldBlock, POSITION newTrack, POSITION newBlock);
  void RepointLinkTrack(POSITION oldTrack, POSITION newTrack);

  // ---- Undo history ----
  BOOL BeginUndo(const char* name);
  void EndUndo(BOOL commit);
  // Takes `saved` and `savedTrack` (the values before the change) also when it fails.
  BOOL AddUndoRecord(const UndoRecord& record, CSongEvent* saved = nullptr, TrackData* savedTrack = nullptr);
  BOOL Undo();
  BOOL Redo();
  BOOL GetUndoName(std::string* name) const;
  BOOL GetRedoName(std::string* name) const;
  BOOL GetUndoStepName(int index, std::string* name) const;
  void ClearUndoHistory();
  void ResetUndoHistory();
  // After a save or a port binding: no history, neither flag, and the state reported as saved.
  void MarkSaved();
  POSITION TrashTrack(CTrack* track);
  POSITION TrashBlock(CBlock* block);
  POSITION TrashEvent(CSongEvent* event);
  int GetUndoDepth() const { return m_undoDepth; }
  int GetUndoIndex() const { return m_undoIndex; }
  int GetUndoStepCount() const { return static_cast<int>(m_history.size()); }
  DWORD GetEditFlags() const { return m_editFlags; }

  // ---- Selection and current track ----
  void SelectBlock(POSITION track, POSITION block);
  BOOL DeselectBlock(POSITION block);
  BOOL IsBlockSelected(POSITION block) const;
  POSITION GetFirstSelectedBlockPosition() const;
  void GetNextSelectedBlock(POSITION* position, POSITION* track, POSITION* block) const;
  BOOL ClearBlockSelection();
  void RetargetBlockSelectionTrack(POSITION oldTrack, POSITION newTrack);
  BOOL RekeyBlockSelection(POSITION oldBlock, POSITION newTrack, POSITION newBlock);
  void SelectEvent(POSITION track, POSITION block, POSITION event);
  BOOL DeselectEvent(POSITION event);
  // Asked by a walk of the song for every event it passes.
  BOOL IsEventSelected(POSITION event) const { return m_selEvents.Contains(event); }
  POSITION GetFirstSelectedEventPosition() const;
  void GetNextSelectedEvent(POSITION* position, POSITION* track, POSITION* block, POSITION* event) const;
  BOOL ClearEventSelection();
  void RetargetEventSelectionTrack(POSITION oldTrack, POSITION newTrack);
  void RetargetEventSelectionBlock(POSITION oldBlock, POSITION newTrack, POSITION newBlock);
  BOOL RekeyEventSelection(POSITION oldEvent, POSITION newEvent);
  int GetSelectedBlockCount() const { return static_cast<int>(m_selBlocks.size()); }
  int GetSelectedEventCount() const { return static_cast<int>(m_selEvents.Size()); }
  HRESULT Select(int level, int op, DWORD value, const MPOBJECTID* ids);
  // The MIDI input thread reads it while the program sets it (a track deleted, selected).
  POSITION GetCurrentTrack() const { return m_currentTrack.load(); }

  // ---- Transport state the song model reads, and status reports ----
  DWORD GetTransportFlags() const { return m_transportFlags.load(); }
  void SetTransportFlags(DWORD flags);
  void SetAudioRecording(BOOL on) { m_audioRecording = on; }
  int GetLastSentTick() const { return m_lastSentTick.load(); }
  void SetLastSentTick(int tick) { m_lastSentTick = tick; }
  DWORD ComposeTransportState(DWORD flags) const;
  BOOL IsClickActive() const;
  BOOL SetTimebase(int ticks);
  int GetTimebase() const { return m_timebase; }
  void SetLocatorSwitch(BOOL on) { m_locatorOn = on; }
  void SetClick(int on, int modeBits) {
    m_clickOn = on;
    m_clickMode = modeBits;
    m_ts.click.on = on;
    m_ts.click.flags = modeBits;
  }
  // The remote-control host hears the modified state and the run state (flags & 3).
  void PushModifiedState();
  void PushRemoteState(DWORD value, DWORD mask);
  // A set-up record (kind 0 none, 1 generic, 2 device) for the remote-control host, its ports
  // in the application's numbering; FALSE without a host.
  BOOL ApplyRemoteSetup(DWORD kind, DWORD length, const void* data);
  // The application's current remote set-up with its ports in this song's numbering; the data
  // block is a task-memory copy the caller frees. FALSE when none is stored or out of memory.
  BOOL GetRemoteSetup(DWORD* kind, DWORD* length, void** data) const;
  // The audio client a plug-in hands over, kept for the audio stream client.
  HRESULT SetAudioClient(IUnknown* client);
  IUnknown* GetAudioClient() const { return m_audioClient; }
  // E_FAIL without an audio stream client or for a plug-in the client does not know.
  HRESULT SetAudioClientMode(int mode);

  // ---- Song settings the plug-in host, the recorders and the transport read (SongSettings.cpp) ----
  struct LocatorRange {
    BOOL on = FALSE;
    int start = 0;
    int end = 0;
  };
  // Thru mode (0 off, 1 on, 2 the engine echoes), thru-off channel (16 and above: none), port.
  struct MidiThruSettings {
    DWORD mode = 1;
    DWORD value = 16;
    DWORD port = 0;
  };
  // Record Mode 0 realtime, 1 step; Record Type 0 overdubbing, 1 replace, 2 punch in/out.
  struct RecordSettings {
    int mode = 0;
    int type = 0;
    BOOL keyboardVelocity = TRUE;
    int punchIn = 0;
    int punchOut = 0;
  };
  // Stores the loop and announces it (WM_DOC_NOTIFY codes 3 and 7). It is the transport's loop
  // setter too (SetLoopRange): one setter serves the song and the transport.
  void SetLocatorRange(const LocatorRange& range);
  LocatorRange GetLocatorRange() const;
  // FALSE (and WM_DOC_COMMAND 3033) while playing.
  BOOL SetMidiThruSettings(const MidiThruSettings& thru);
  // A copy taken under its own lock: the MIDI input thread reads it while the program sets it.
  MidiThruSettings GetMidiThruSettings() const {
    std::lock_guard<std::mutex> g(m_thruLock);
    return m_thru;
  }
  // The thru destination, the current MIDI track's port and channel, taken likewise.
  struct ThruTarget {
    DWORD port;
    DWORD channel;
  };
  ThruTarget GetThruTarget() const {
    std::lock_guard<std::mutex> g(m_thruLock);
    return {m_ts.thruPort, m_ts.thruChannel};
  }
  int GetSongTranspose() const { return m_songTranspose.load(); }
  const RecordSettings& GetRecordSettings() const { return m_recordSettings; }
  // FALSE (and WM_DOC_COMMAND 3033) while playing or recording; else stored and announced
  // (WM_DOC_NOTIFY code 2).
  BOOL SetRecordSettings(const RecordSettings& rs);
  // The song's own transport values, as the song file keeps them: the position (the engine's
  // while one is attached, else the one the song was saved at), transpose, metronome switch,
  // punch points, sync mode and offset sub-frames, loop, tempo mode, fixed tempo and factor.
  SeqRecord GetSeqRecord() const;
  void SetSeqRecord(const SeqRecord& record);
  int GetTempoMode() const { return m_tempoMode.load(); }
  float GetTempoFactor() const { return m_tempoFactor.load(); }
  DWORD GetFixedTempo() const { return m_fixedTempo.load(); }
  DWORD GetSampleRate() const { return m_sampleRate; }
  void SetSampleRate(DWORD rate) { m_sampleRate = rate; }
  // The DWORD-to-DWORD value map of the mixer host.
  void SetMapValue(DWORD key, DWORD value);
  BOOL LookupMapValue(DWORD key, DWORD* value) const;
  // The next run plays on past the song's end (every stop arms the song-end stop again).
  void ClearSongEndStop();
  // Track position -> track number (0 the conductor track); 0 and `out` untouched when the
  // position is not a track of this song. Safe on the real-time threads.
  BOOL LookupPointerWord(POSITION track, WORD* out) const;
  // Creates the first registered data-entry database manager and connects it to `host` (the
  // master plug-in manager's IUnknown).
  BOOL ConnectDatabaseManager(IUnknown* host);
  IDatabaseManager* GetDatabaseManager() const { return m_database; }
  void ReleaseDatabaseManager();
  // The position the song was last set to while stopped (the engine's, once one is attached,
  // is GetSongPosition's).
  int GetStoppedPosition() const { return m_songPosition.load(); }
  ISongRecorder* GetRecorder() const { return m_recorder; }
  void SetRecorder(ISongRecorder* recorder) { m_recorder = recorder; }
  // The step recorder's position in ticks, 0 without a recorder.
  int GetStepPosition() const;
  // The recorder takes the tick as its step position and the song is set there (while stopped);
  // nothing without a recorder.
  void SetStepPosition(int tick);
  // A link not built in this program: the audio stream client's value.
  HRESULT SendAudioClientValue(DWORD) { return E_FAIL; }
  // The audio device's input latency, output latency and buffer length, in samples, as the audio
  // stream client last opened it; FALSE without a client.
  BOOL GetAudioClientInfo(DWORD out[3]) const;
  // The mixer's request for the mix-down dialog (the host's audio restart request).
  HRESULT RequestAudioRestart(BOOL show) { return RequestMixdownDialog(show); }
  BOOL GetRemoteValue(DWORD* value) const;

  // ---- Ports ----
  CMidiPortMap* GetOutputPortMap() const { return m_outPorts; }
  CMidiPortMap* GetInputPortMap() const { return m_inPorts; }
  CAudioPortMap* GetAudioPortMap(int which) const { return which ? m_audioB : m_audioA; }
  BOOL IsOutputPortEnabled(DWORD port) const;
  BOOL CreateOutputPortMap();
  BOOL CreateInputPortMap();
  BOOL CreateAudioPortMaps();
  void UpdatePortMaps();
  void UpdateAudioPortMaps();
  void RebuildOutputDeviceMap();
  void RebuildInputDeviceMap();
  WORD MapAppOutputPort(int appPort) const;
  WORD MapAppInputPort(int appPort) const;
  WORD GetInputPortOfDevice(DWORD device) const;
  BOOL GetOutputDeviceOfPort(WORD port, DWORD* device) const;
  HRESULT SetPortPlugin(WORD port, int kind, int index);
  void BindInstrumentPorts();
  HRESULT SetPortChannelData(WORD port, int channel, const DWORD data[4]);

  // ---- The event collector and the mixer's audio links (DocHostLinks.cpp) ----
  // Keeps a copy of an event sent directly (the plug-ins that monitor output read them).
  void CollectSentEvent(WORD port, const SongEventData* data);
  // The events sent since the last call, oldest first.
  std::vector<std::pair<WORD, SongEventData>> TakeCollectedEvents();
  DWORD GetAudioWord() const { return m_audioWord; }
  // The audio stream client's callback object; null without a client.
  IUnknown* GetAudioStreamClient() const;
  HRESULT MixerLayoutCommand(int command, int index);
  // The document's title and path name as the frame shows them.
  const std::string& GetTitle() const { return m_title; }
  void SetTitle(const std::string& title) { m_title = title; }
  const std::string& GetPathName() const { return m_pathName; }
  void SetPathName(const std::string& path) { m_pathName = path; }


  // ---- Transport: engine attachment, transport thread, scheduling, direct output, transport
  // control, MIDI input and chase (defined in main/transport) ----
  zep::transport::DocTransport& Transport() const { return *m_rt; }
  const TransportSettings& Settings() const { return m_ts; }
  TransportSettings& MutableSettings() { return m_ts; }
  // Attaches the engine core (non-null) or detaches the attached one (null).
  void SetEngine(IEngineCore* engine);
  // On the first attachment: the 0-based port indexes that imported MIDI tracks carry become
  // port numbers of the song's port map (an index without a port: the lowest free number when
  // `softSynths`, the application listing soft synths, else 0).
  BOOL BindImportedTrackPorts(bool softSynths);
  IEngineCore* GetEngine() const;
  int CreateAudioClient();
  int ReleaseAudioClient(int sendStop);
  int ConfigureAudioClient();
  void GetRingGeometry(int* blocksPerRefill, int* ringBlocks) const;
  int SetDiskBufferSettings(const AudioBufferSettings* settings);
  int SetAudioFlags(int flags);
  int GetStatusMessage(int status, int* id) const;
  int EnableAudioClient(int enable);
  int GetAudioLatency(int* out) const;
  int GetAudioLoad() const;
  // Audition player (forwarded to the audio stream client; 0 without one).
  int IsAuditionPlaying() const;
  int CreateAuditionPlayer();
  int AuditionAddStream(DWORD id, const char* path, int64_t start, int64_t fileStart, int64_t fileEnd, int64_t tail);
  int AuditionAddControlPoint(DWORD id, int64_t time, BYTE controller, BYTE value);
  int RunAuditionPlayer(int run);
  // Mix capture to a WAVE file: S_OK or E_FAIL (with the message posted).
  HRESULT StartMixCapture(const char* path);
  // E_FAIL without an audio client; else asks the main frame for the mix-down dialog when
  // `show` is set (WM_DOC_DEFERRED code 5), S_OK.
  HRESULT RequestMixdownDialog(int show);
  // A block deleted (new track and block null) or moved: the recorders follow it and the audio
  // client drops the source it played.
  void OnBlockMoved(POSITION track, POSITION block, POSITION newTrack, POSITION newBlock);
  // A track object replaced (null: deleted): the recorders and the audio client re-key it.
  void OnTrackPositionChanged(POSITION oldTrack, POSITION newTrack);
  HRESULT StopMixCapture();
  // The audio mixer link: the mixer's interface and the song's copy of its channel table.
  BOOL ConnectMixer();
  BOOL FindMixer();
  BOOL SendMixerHostInfo();
  BOOL ReadMixerChannels();
  void ClearMixerData();
  BOOL GetMixerChannel(int portType, unsigned channel, MixerChannelRecord* out) const;
  BOOL SetMixCaptureChannels(BOOL restore);
  // The main frame's choice of mixer plug-in by its display name; TRUE when it is the hosted one.
  BOOL SelectMixer(const char* name);
  // From the mixer through the host: 1 the channel set changed, 2 one channel (-1 all) changed.
  HRESULT OnMixerChanged(int what, int channel);
  HRESULT RefreshMixerChannel(int channel);
  BOOL ApplyDefaultSoftSynths();
  // A stereo wave placed on an audio track joins its mixer channel to a stereo pair; for a
  // block, the first audio event at its start counts.
  void OnAudioEventAdded(POSITION track, const EventFields* event);
  void OnAudioBlockAdded(POSITION track, const CBlock* block);
  // A song from a Tonaria file has its mixer channels in stereo pairs.
  BOOL LinkStereoForImportedSong();
  // The application's latency-adjust setting, used when playback starts.
  void SetLatencyAdjustMode(int mode) { m_ts.latencyAdjust = mode; }
  IMPMixerClient* GetMixerClient() const;
  // One audio track's blocks for one scheduled stretch (the transport thread).
  void ScheduleAudioBlocks(int trackNumber, CTrack* track, POSITION trackPosition, int fromTick, int toTick,
                           int64_t fromTime, int64_t toTime);
  // Recording: the MIDI recorder of the record mode and type and, with armed audio tracks, the
  // audio recording of the client (1 when it runs, 0 refused with its message posted).
  int StartRecording();
  int StopRecording();
  int HasArmedAudioTrack() const;
  // The record feed: an accepted input record for the MIDI recorder (1 when taken or when
  // nothing records, 0 refused), a plug-in's event to record, and the WM_DOC_DEFERRED codes 0
  // and 1 that hand one queued record each to the recorder.
  int RecordInputEvent(const MidiEventRecord* input);
  // The thru list as the plug-ins left it, every event at `tick` (the input thread, thru mode 1):
  // 1, or 0 at the first event that cannot be taken.
  int RecordThruList(int tick, CHostEventList* list);
  // A plug-in's event for the recording, stamped with the song position and queued for the
  // recorder's RecordPortEvent: 0 without an audio engine or when it cannot be taken, 1 when
  // queued or when nothing records.
  int RecordInjectedEvent(const tagMPEVENT* event);
  void DeliverRecordInput();
  void DeliverPluginEvent();
  size_t PendingRecordInput() const;
  // WM_DOC_DEFERRED code 3, and the 20 ms display timer while playing.
  void CreateRecordingBlocks();
  void UpdateRecordingBlocks();
  // The audio schedule under MIDI clock.
  void AdvanceAudioSchedule(int64_t delta);
  void QueueRecordInput(const tagMPEVENT& event);
  int StartTransportThread();
  int StopTransportThread();
  void SetTransportEvent(int index);
  void StopPlayback(int engineStopMode);
  void OnLocateEvent();
  int StartPlaybackA();
  int StartPlaybackB();
  int StartPlaybackC();
  int ArmTimecodeStart();
  int ContinueUnderClock();
  void StopOnTimecodeLoss();
  void OnTransportTick();
  // While stopped: moves the engine's position (or the stored one without an engine), tells
  // the recorder and chases; 0 while playing.
  BOOL SetPosition(int tick, BOOL chase);
  int PrepareAudioClient();
  int ReopenAudioClient();
  void ComputeSongEndStop(int startTick);
  void ScheduleRange(int fromTick, int toTick, int64_t fromTime, int64_t toTime, DWORD flags, BOOL conductorOnly);
  void ScheduleRangeTicks(int fromTick, int toTick, int64_t fromTime, int64_t toTime, DWORD flags);
  void AdvanceSchedule(int64_t delta);
  void AdvanceScheduleTicks(int ticks);
  void RunLeadIn();
  void PositionBlockCursors(int tick, DWORD trackTypeMask);
  void ClearScheduleLists();
  void RenumberTracks();
  void PushTrackMuteStates();
  void SendTempoRecord();
  void QueueTransportRecord(int tick, int delta, BYTE kind, BYTE b1 = 0, BYTE b2 = 0, int64_t time = 0);
  void ScheduleShortEvent(int source, WORD port, int tick, BYTE status, BYTE data1, BYTE data2);
  void ScheduleLongEvent(int source, WORD port, int tick, const SongEventData* event);
  void FlushPendingNoteOffs(int tick);
  void FlushMonitorNotes();
  // A track's level for the meters: the audio client's output level (kind 4) when it knows the
  // track, else the note level of what the track is playing, 0-127 (kind 2); 0 with kind 4 when
  // neither answers. Reading it lets the note level fall once no note of the track sounds.
  float GetTrackLevel(POSITION track, int* kind);
  // Immediate output: S_OK, or E_FAIL without an engine. Flags: bit 0 thru, bit 1 unfiltered.
  HRESULT SendMidiEvent(WORD port, const SongEventData* event, DWORD flags);
  int QueueShortMessage(DWORD device, BYTE status, BYTE data1, BYTE data2);
  int QueueLongMessage(DWORD device, BYTE status, int length, const BYTE* data);
  void QueueSysExSplit(DWORD device, int length, const BYTE* data);
  void TrackActiveNote(BYTE status, BYTE note, BYTE velocity);
  void LoadTransportSettings();
  void SetTransportMode(DWORD flags);
  // The next run stops at `tick` (song ticks; 0: at no tick): nothing at or after it is sent,
  // and the position is left there.
  void SetPlayStop(int tick);
  void StopAndWait();
  // The engine's play position; without an engine the stored position.
  int GetSongPosition() const;
  int Locate(int tick);
  void SetCurrentTrack(POSITION track);
  static BOOL IsMessageFiltered(int status, int mask);
  int SetSyncMode(int mode);
  int SetSyncSettings(const SyncWords* settings);
  int SetThruSettings(const MidiThruSettings* settings);
  int SetFilterSettings(const FilterSettings* settings);
  int SetSysExSettings(const SysExSettings* settings);
  int SetClickEnabled(int on);
  int SetClickSettings(const ClickSettings* settings);
  int SetRecordPlaybackSettings(const RecordPlaybackSettings* settings);
  int SetTempoMode(int mode);
  int SetTempo(int usPerQuarter);
  void UpdateTempoAt(int tick);
  int GetEngineTempo() const;
  void SetTranspose(int semitones);
  void ApplyClickState();
  int StartMidiInputThread();
  int StopMidiInputThread();
  void PollMidiInput(int* lastTick);
  void ReleaseThruNotes(DWORD port, DWORD channel);
  void ApplyRemoteTrackArming();
  void Chase(int tick);
  int CollectChaseEvents(int tick, std::vector<zep::transport::ScheduledEvent>* list);
  void SendChaseEvents(const std::vector<zep::transport::ScheduledEvent>& list);
 private:
  friend class UndoPlayer;
  CTrack* TrackAt(POSITION track) const;
  CBlock* BlockAt(POSITION track, POSITION block) const;
  // The block of an event edit; null (with the link-block refusal flag for a link block).
  CBlock* EventEditBlock(POSITION track, POSITION block);
  BOOL IsConductor(POSITION track) const { return track && track == m_tracks.GetHeadPosition(); }
  const CBlock* ConductorBlock() const;
  CBlock* ConductorBlock();
  void NotifyEdit(const GUID& kind, DWORD code, DWORD level, POSITION t1, POSITION b1, POSITION e1,
                  POSITION t2 = nullptr, POSITION b2 = nullptr, POSITION e2 = nullptr, int64_t time = 0);
  void NotifyUndo();
  void NotifySelect(int level, int op, DWORD value, POSITION t, POSITION b, POSITION e);
  void NotifyPorts(const GUID& kind, DWORD value);
  const GUID* ConductorKind(POSITION track, const EventFields* d, DWORD* flag) const;
  void ExtendBlockFor(POSITION track, POSITION block, const EventFields* d);
  void SetBlockEndRecorded(POSITION track, CBlock* block, int end);
  void FitAudioBlockEnd(POSITION track, POSITION block);
  void DropTrackFromCurrent(POSITION track);
  void DeselectBlockAndEvents(POSITION block);
  int LinkedEnd(const CBlock* link, const CBlock* source) const;
  void RefreshTrackNumbers();
  // The record of a track's changed settings with their values before; FALSE outside an edit.
  BOOL AddTrackDataRecord(POSITION track, const TrackData& before);
  BOOL RunRecord(CUndoObj* obj, bool undo);
  void RebuildFlaggedMaps(bool align);
  void RestoreParked();
  void DeleteParked();
  void DeleteStepsAfterCurrent();
  CMidiPortMap* AppMidiMap(bool output) const;

  DocLock m_lock;
  BOOL m_songChanged = FALSE;
  BOOL m_modified = FALSE;
  ISongWindow* m_mainWindow = nullptr;
  ISongMessageBox* m_messageBox = nullptr;

  zep::song::Published<const CMeterMap> m_meterMap;
  zep::song::Published<const CTempoMap> m_tempoMap;
  zep::song::Published<const CKeyMap> m_keyMap;
  std::atomic<int> m_tempoMode{0};
  std::atomic<float> m_tempoFactor{1.0f};
  std::atomic<DWORD> m_fixedTempo{kDefaultTempo};

  int m_undoDepth = 0;
  int m_undoIndex = -1;
  std::vector<CUndo*> m_history;
  std::vector<CUndo*> m_parked;
  DWORD m_editFlags = 0;
  SongList<CTrack> m_trashTracks;
  SongList<CBlock> m_trashBlocks;
  SongList<CSongEvent> m_trashEvents;

  SongList<CTrack> m_tracks;
  int m_nextBlockNumber = 1;
  std::map<POSITION, CPosObj> m_selBlocks;
  CEventSelection m_selEvents;
  CPluginManager* m_masterPlugins = nullptr;

  CMidiPortMap* m_outPorts = nullptr;
  CMidiPortMap* m_inPorts = nullptr;
  // Read by the real-time threads: each rebuild publishes a complete new map.
  zep::song::Published<const std::map<WORD, DWORD>> m_outDevices;  // output port -> device
  zep::song::Published<const std::map<DWORD, WORD>> m_inDevices;   // input device -> port
  CAudioPortMap* m_audioA = nullptr;
  CAudioPortMap* m_audioB = nullptr;
  int m_fileType = 0;

  std::atomic<DWORD> m_transportFlags{0};
  BOOL m_audioRecording = FALSE;
  std::atomic<POSITION> m_currentTrack{nullptr};
  std::set<std::string> m_tempWaves;
  std::atomic<int> m_lastSentTick{0};
  BOOL m_locatorOn = FALSE;
  int m_clickOn = 0;
  int m_clickMode = 2;
  int m_timebase = 960;
  IUnknown* m_audioClient = nullptr;

  // Song settings (SongSettings.cpp).
  void RebuildTrackNumberMap();
  int m_loopStart = 0;
  int m_loopEnd = 0;
  MidiThruSettings m_thru;
  mutable std::mutex m_thruLock;
  std::atomic<int> m_songTranspose{0};
  RecordSettings m_recordSettings;
  DWORD m_sampleRate = 44100;
  std::map<DWORD, DWORD> m_valueMap;
  // The track-number map, read by the real-time threads with neither a lock nor a reference
  // count: a replaced map is freed once no reader is inside one.
  std::atomic<const std::map<POSITION, WORD>*> m_trackNumbers{nullptr};
  mutable std::atomic<int> m_trackNumberReaders{0};
  IDatabaseManager* m_database = nullptr;
  std::atomic<int> m_songPosition{0};
  TransportSettings m_ts;
  zep::transport::DocTransport* m_rt = nullptr;
  ISongRecorder* m_recorder = nullptr;
  DWORD m_audioWord = 0;
  std::string m_title;
  std::string m_pathName;
  std::mutex m_collectorMutex;
  std::vector<std::pair<WORD, SongEventData>> m_collected;
};

template <class F>
auto WithDocLock(CBrevanoDoc* doc, F&& f) {
  if (!doc) return f();
  std::lock_guard<DocLock> g(doc->Lock());
  return f();
}

// The song model's own guard for a read bracket (mode 0) or an undoable named edit (mode 1),
// straight on the document; the program's code goes through the shell's CSongEdit instead.
class CSongDocEdit {
 public:
  CSongDocEdit(CBrevanoDoc* doc, int mode, const char* name = nullptr);
  ~CSongDocEdit();
  CSongDocEdit(const CSongDocEdit&) = delete;
  CSongDocEdit& operator=(const CSongDocEdit&) = delete;
  BOOL IsOpen() const { return m_open; }

 private:
  CBrevanoDoc* m_doc;
  int m_mode;
  BOOL m_open = FALSE;
};
