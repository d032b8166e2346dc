/*
 * Builds and holds the song: its default contents, the track list with its numbers and links, the
 * end tick, the wave files in use, and the messages that tell the main window of changes. A track
 * edit checks the transport flags and the open undo step, changes the list under the song's lock,
 * keeps an undo record, renumbers the tracks and then notifies. Track 0 is the conductor and stays
 * first, so inserting, moving and deleting work from index 1 on. Methods holding the lock call
 * others that take it again, so the lock has to be recursive.
 */
#include "main/song/BrevanoDoc.h"
#include "main/song/SongRecorder.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "interfaces/MPGuids.h"
#include "main/host/PluginManager.h"
#include "main/song/PortMap.h"
#include "main/song/TaskMemory.h"
#include "platform/afx/Exception.h"

void InitNotifyRecord(tagMPNOTIFY* rec) {
  std::memset(rec, 0, sizeof *rec);
  rec->format = MPTIME_TICKS;
}

CBrevanoDoc::CBrevanoDoc() {
  // Empty maps go in before anything else, so the steps below never meet a null one;
  // InitSongContents then rebuilds them from the default song. The plug-in manager must exist
  // before its host is handed to the database manager at the end.
  m_meterMap.store(std::make_shared<const CMeterMap>());
  m_tempoMap.store(std::make_shared<const CTempoMap>());
  m_keyMap.store(std::make_shared<const CKeyMap>());
  m_masterPlugins = new CPluginManager(this, 0);
  m_rt = zep::transport::CreateDocTransport(this);
  CreateOutputPortMap();
  CreateInputPortMap();
  CreateAudioPortMaps();
  InitSongContents();
  ConnectDatabaseManager(m_masterPlugins->HostUnknown());
}

CBrevanoDoc::~CBrevanoDoc() {
  SetEngine(nullptr);
  ReleaseDatabaseManager();
  // Blocks use the document's lock in their destructors, so the tracks are deleted here, while the
  // document's members still exist.
  DeleteAllTracks();
  ResetUndoHistory();
  ClearTempoMap();
  ClearKeyMap();
  m_meterMap.store(std::make_shared<const CMeterMap>());
  m_selBlocks.clear();
  m_selEvents.Clear();
  delete m_masterPlugins;
  delete m_outPorts;
  delete m_inPorts;
  delete m_audioA;
  delete m_audioB;
  zep::transport::DestroyDocTransport(m_rt);
  delete m_trackNumbers.exchange(nullptr);
  DeleteTempWaveFiles();
}

BOOL CBrevanoDoc::SetTempWaveFiles(const std::vector<std::string>& paths) {
  m_tempWaves.clear();
  m_tempWaves.insert(paths.begin(), paths.end());
  return TRUE;
}

void CBrevanoDoc::DeleteTempWaveFiles() {
  for (const std::string& path : m_tempWaves) std::remove(path.c_str());
  m_tempWaves.clear();
}

void CBrevanoDoc::KeepReferencedWaveFiles() {
  std::set<std::string> used;
  CollectWaveFiles(&used);
  // Taking a path out of the set is what saves its file, as DeleteTempWaveFiles removes whatever
  // is left in it. Paths are matched as exact strings, and only those of the song's own tracks
  // count here, not those of the undo history.
  for (const std::string& p : used) m_tempWaves.erase(p);
}

void CBrevanoDoc::InitSongContents() {
  ResetUndoHistory();
  CreateDefaultSong();
  RebuildMeterMap();
  RebuildTempoMap();
  RebuildKeyMap();
  ClearBlockSelection();
  ClearEventSelection();
}

void CBrevanoDoc::ClearSongContents() {
  DeleteAllTracks();
  ResetUndoHistory();
  m_meterMap.store(std::make_shared<const CMeterMap>());
  ClearTempoMap();
  ClearKeyMap();
  ClearBlockSelection();
  ClearEventSelection();
  m_currentTrack = nullptr;
}

static CSongEvent* MakeMetaEvent(std::initializer_list<BYTE> bytes) {
  auto* ev = new (std::nothrow) CSongEvent;
  if (!ev) return nullptr;
  SongEventData d;
  InitSongEventData(&d);
  // Room for eight bytes, the meta type included; nothing checks the length, so a longer list
  // would overrun it. The callers pass five and four.
  BYTE buf[8];
  DWORD n = 0;
  for (BYTE b : bytes) buf[n++] = b;
  d.kind = EVK_META;
  d.size = n;
  d.data = buf;
  if (!ev->SetData(&d, FALSE)) {
    delete ev;
    return nullptr;
  }
  return ev;
}

BOOL CBrevanoDoc::CreateDefaultSong() {
  auto* conductor = new (std::nothrow) CTrack(this);
  if (!conductor) return FALSE;
  m_tracks.AddTail(conductor);
  CBlock* block;
  if (!conductor->CreateBlock(&block)) return FALSE;
  conductor->InsertBlock(block);
  // The MIDI time signature meta event for 4/4: numerator 4, denominator 2 to the power 2, 24
  // clocks to a click and 8 thirty-second notes to a quarter.
  CSongEvent* meter = MakeMetaEvent({0x58, 0x04, 0x02, 0x18, 0x08});
  if (!meter) return FALSE;
  block->AddEvent(meter);
  // The tempo meta event: 0x07A120 is 500000 microseconds to a quarter note, which is 120 beats a
  // minute.
  CSongEvent* tempo = MakeMetaEvent({0x51, 0x07, 0xA1, 0x20});
  if (!tempo) return FALSE;
  block->AddEvent(tempo);
  for (DWORD ch = 0; ch < 8; ++ch) {
    auto* t = new (std::nothrow) CTrack(this);
    if (!t) return FALSE;
    TrackData d;
    d.type = TRACK_AUDIO;
    d.channel = ch;
    t->SetData(&d, FALSE);
    m_tracks.AddTail(t);
  }
  for (DWORD ch = 0; ch < 16; ++ch) {
    auto* t = new (std::nothrow) CTrack(this);
    if (!t) return FALSE;
    TrackData d;
    d.type = TRACK_MIDI;
    d.port = 0;
    d.channel = ch;
    // Counted from 0, channel 9 is MIDI channel 10, the General MIDI drum channel, where a
    // transposed note would be another drum.
    d.transposeOn = ch == 9 ? 0 : 1;
    t->SetData(&d, TRUE);
    m_tracks.AddTail(t);
  }
  // The numbers follow the list order: the conductor gets 0, the audio tracks 1 to 8 and the MIDI
  // tracks 9 to 24.
  RenumberTrackData();
  return TRUE;
}

// Each kind of track is measured its own way: the conductor by its events, a MIDI track by the
// ends of its blocks whatever they hold, an audio track by the length of the region each block
// plays.
int CBrevanoDoc::GetSongEndTick() const {
  int end = 0;
  auto keep = [&end](int v) { if (v > end) end = v; };
  for (POSITION tp = m_tracks.GetHeadPosition(); tp;) {
    const bool conductor = tp == m_tracks.GetHeadPosition();
    const CTrack* t = SongList<CTrack>::GetNext(tp);
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      const CBlock* b = SongList<CBlock>::GetNext(bp);
      if (conductor) {
        for (POSITION ep = b->Events().GetHeadPosition(); ep;) {
          const EventFields& d = SongList<CSongEvent>::GetNext(ep)->m_data;
          keep(d.time);
          int len;
          if (GetSeqSpecificLength(&d, &len)) keep(d.time + len);
        }
      } else if (t->m_data.type == TRACK_MIDI) {
        keep(b->m_data.end);
      } else if (t->m_data.type == TRACK_AUDIO) {
        const SongList<CSongEvent>* list = &b->Events();
        if (b->m_data.type == BLOCK_LINK) {
          const CBlock* src = BlockAt(b->m_data.linkTrack, b->m_data.linkBlock);
          if (!src) continue;
          list = &src->Events();
        }
        for (POSITION ep = list->GetHeadPosition(); ep;) {
          const EventFields& d = SongList<CSongEvent>::GetNext(ep)->m_data;
          // Events are in time order, and PrepareCursor plays only an audio event at time 0, so
          // the search can stop at the first later one.
          if (d.time > 0) break;
          if (d.kind == EVK_AUDIO) {
            // A region's length is a time, not a tick count, so it is added to the block's start
            // as a time and the sum turned back into ticks.
            keep(TimeToTick(TickToTime(b->m_data.start) + AudioRegionEnd(&d) - AudioRegionStart(&d)));
            break;
          }
        }
      }
    }
  }
  return end;
}

namespace {
void CollectEventWave(const CSongEvent* e, std::set<std::string>* paths) {
  if (e && e->m_data.kind == EVK_AUDIO) paths->insert(WideToAnsi(AudioPath(&e->m_data)));
}
void CollectBlockWaves(const CBlock* b, std::set<std::string>* paths) {
  // A link block owns no events; the paths it plays are collected from its source block.
  if (b->m_data.type != BLOCK_NORMAL) return;
  for (POSITION ep = b->Events().GetHeadPosition(); ep;) CollectEventWave(SongList<CSongEvent>::GetNext(ep), paths);
}
void CollectTrackWaves(const SongList<CTrack>& tracks, std::set<std::string>* paths) {
  for (POSITION tp = tracks.GetHeadPosition(); tp;) {
    const CTrack* t = SongList<CTrack>::GetNext(tp);
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) CollectBlockWaves(SongList<CBlock>::GetNext(bp), paths);
  }
}
}  // namespace

void CBrevanoDoc::CollectWaveFiles(std::set<std::string>* paths) const { CollectTrackWaves(m_tracks, paths); }

void CBrevanoDoc::CollectHistoryWaveFiles(std::set<std::string>* paths) const {
  CollectTrackWaves(m_trashTracks, paths);
  for (POSITION bp = m_trashBlocks.GetHeadPosition(); bp;) CollectBlockWaves(SongList<CBlock>::GetNext(bp), paths);
  for (POSITION ep = m_trashEvents.GetHeadPosition(); ep;) CollectEventWave(SongList<CSongEvent>::GetNext(ep), paths);
  // Both lists of undo steps count, as a record in either may hold a saved event whose wave file
  // is needed again. Records without one pass null, which CollectEventWave skips.
  for (const auto* steps : {&m_history, &m_parked})
    for (const CUndo* step : *steps)
      for (const CUndoObj* record : step->m_records) CollectEventWave(record->m_saved, paths);
}

void CBrevanoDoc::Notify(const tagMPNOTIFY* rec, BOOL post) {
  if (!m_mainWindow) return;
  // The window gets a copy of its own, since a posted message is read after the caller's record is
  // gone. Once delivered, the copy belongs to the receiver, so the sending branch does not free
  // it.
  auto* copy = static_cast<tagMPNOTIFY*>(SongTaskAlloc(sizeof(tagMPNOTIFY)));
  if (!copy) return;
  std::memcpy(copy, rec, sizeof *copy);
  const LPARAM lp = reinterpret_cast<LPARAM>(copy);
  if (post) {
    // A post that does not go out leaves the block with us.
    if (!m_mainWindow->PostMessage(WM_DOC_NOTIFY, DOC_NOTIFY_RECORD, lp)) SongTaskFree(copy);
  } else {
    m_mainWindow->SendMessage(WM_DOC_NOTIFY, DOC_NOTIFY_RECORD, lp);
  }
}

void FreeSongWindowPayload(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only this wParam carries an allocated block. Others of the same message carry a plain number
  // in lParam, such as the ticks SetTimebase posts, and must not be freed.
  if (message == WM_DOC_NOTIFY && wParam == DOC_NOTIFY_RECORD && lParam) SongTaskFree(reinterpret_cast<void*>(lParam));
}

BOOL CBrevanoDoc::PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_mainWindow ? m_mainWindow->PostMessage(message, wParam, lParam) : FALSE;
}

BOOL CBrevanoDoc::RefuseWhileTransport(DWORD mask, UINT messageId) {
  // TRUE means the command may go on; FALSE means it was refused and the main window has been told
  // why by the message id.
  if (!(m_transportFlags & mask)) return TRUE;
  PostToMainWindow(WM_DOC_COMMAND, messageId, 0);
  return FALSE;
}

int CBrevanoDoc::ShowMessageBox(UINT stringId, UINT type) {
  if (!m_messageBox) return IDOK;
  // The box runs on a thread of its own, so no window of the calling thread is needed.
  int answer = IDOK;
  try {
    std::thread t([&] { answer = m_messageBox->ShowMessageBox(stringId, type); });
    t.join();
  } catch (...) {
    // Reached when the thread cannot be started. IDOK is not IDYES, so a yes/no question such as
    // the one in DeleteTrack then counts as declined.
    return IDOK;
  }
  return answer;
}

void CBrevanoDoc::NotifyEdit(const GUID& kind, DWORD code, DWORD level, POSITION t1, POSITION b1,
                             POSITION e1, POSITION t2, POSITION b2, POSITION e2, int64_t time) {
  tagMPNOTIFY n;
  InitNotifyRecord(&n);
  n.kind = kind;
  n.time = time;
  n.code = code;
  n.level = level;
  n.first = {t1, b1, e1};
  n.second = {t2, b2, e2};
  // Sent, not posted: the window has handled the record when this returns, so the positions in it
  // are read before the caller changes anything more.
  Notify(&n, FALSE);
}

void CBrevanoDoc::NotifyUndo() {
  tagMPNOTIFY n;
  std::memset(&n, 0, sizeof n);
  n.kind = MPNOTIFY_UNDO;
  Notify(&n, FALSE);
}

void CBrevanoDoc::NotifyPorts(const GUID& kind, DWORD value) {
  tagMPNOTIFY n;
  InitNotifyRecord(&n);
  n.kind = kind;
  n.value = value;
  Notify(&n, FALSE);
}

void CBrevanoDoc::StoreTracks(CArchive& ar) const {
  ar.WriteCount(static_cast<DWORD>(m_tracks.GetCount()));
  for (POSITION p = m_tracks.GetHeadPosition(); p;) ar.WriteObject(SongList<CTrack>::GetNext(p));
}

void CBrevanoDoc::LoadTracks(CArchive& ar) {
  // Read in full first, then put in place under the song's lock in one go: playback reads the
  // track list under that lock on its own thread and must never meet a list half built.
  SongArchiveReader r(ar);
  const DWORD n = r.ReadCount();
  std::vector<std::unique_ptr<CTrack>> read;
  for (DWORD i = 0; i < n; ++i) {
    std::unique_ptr<CTrack> t = r.ReadObject<CTrack>(RUNTIME_CLASS(CTrack));
    // A throw in this loop leaves the song as it was: the new tracks still belong to the local
    // vector, which frees them.
    if (!t) AfxThrowArchiveException(CArchiveException::badClass);
    t->SetDocument(this);
    read.push_back(std::move(t));
  }
  std::lock_guard<DocLock> g(m_lock);
  DeleteAllTracks();
  for (std::unique_ptr<CTrack>& t : read) m_tracks.AddTail(t.release());
  ResolveLoadedLinks();
}

void CBrevanoDoc::ResolveLoadedLinks() {
  // Runs only when all tracks are in the list, as a link may name a track that comes after its
  // own.
  for (POSITION tp = m_tracks.GetHeadPosition(); tp;) {
    CTrack* t = SongList<CTrack>::GetNext(tp);
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      CBlock* b = SongList<CBlock>::GetNext(bp);
      if (b->m_data.type != BLOCK_LINK) {
        b->m_data.linkTrack = b->m_data.linkBlock = nullptr;
        continue;
      }
      const int ti = static_cast<int>(reinterpret_cast<uintptr_t>(b->m_data.linkTrack));
      const int bi = static_cast<int>(reinterpret_cast<uintptr_t>(b->m_data.linkBlock));
      POSITION srcTrack = m_tracks.FindIndex(ti);
      POSITION srcBlock = srcTrack ? SongList<CTrack>::GetAt(srcTrack)->Blocks().FindIndex(bi) : nullptr;
      const CBlock* src = srcBlock ? SongList<CBlock>::GetAt(srcBlock) : nullptr;
      // A link whose source is missing, or is itself a link when reached, turns into a normal
      // block that plays its own list.
      if (!src || src->m_data.type != BLOCK_NORMAL) {
        b->m_data.type = BLOCK_NORMAL;
        b->m_data.linkTrack = b->m_data.linkBlock = nullptr;
      } else {
        b->m_data.linkTrack = srcTrack;
        b->m_data.linkBlock = srcBlock;
        // Borrowed from the source block, so the link block must go, or be pointed elsewhere,
        // before its source does.
        b->m_sourceList = &src->Events();
      }
    }
  }
}

// ---- Tracks ----

CTrack* CBrevanoDoc::TrackAt(POSITION track) const {
  // The list is asked first, so a position no longer in it, such as that of a deleted track, gives
  // null instead of being followed.
  return m_tracks.Contains(track) ? SongList<CTrack>::GetAt(track) : nullptr;
}

CBlock* CBrevanoDoc::BlockAt(POSITION track, POSITION block) const {
  CTrack* t = TrackAt(track);
  // A block that sits on another track also gives null: both positions have to belong together.
  return t && t->Blocks().Contains(block) ? SongList<CBlock>::GetAt(block) : nullptr;
}

BOOL CBrevanoDoc::GetTrackIndex(POSITION track, int* index) const {
  // For an unknown track the index is the track count, one past the last valid one, and the result
  // is FALSE.
  int i = m_tracks.IndexOf(track);
  *index = i < 0 ? m_tracks.GetCount() : i;
  return i >= 0;
}

BOOL CBrevanoDoc::GetTrackData(POSITION track, TrackData* out) const {
  CTrack* t = TrackAt(track);
  if (!t) return FALSE;
  *out = t->m_data;
  return TRUE;
}

CPluginManager* CBrevanoDoc::GetTrackPluginManager(POSITION track) const {
  CTrack* t = TrackAt(track);
  return t ? t->PluginManager() : nullptr;
}

BOOL CBrevanoDoc::GetNextTrackData(POSITION* pos, TrackData* out) const {
  // The position is followed without the check TrackAt makes, so it must be a live one; null ends
  // the walk.
  if (!*pos) return FALSE;
  *out = SongList<CTrack>::GetNext(*pos)->m_data;
  return TRUE;
}

void CBrevanoDoc::RefreshTrackNumbers() {
  // The numbers, the track-number map and the per-track play states the transport keeps by
  // number all follow the list.
  RenumberTrackData();
  PushTrackMuteStates();
}

POSITION CBrevanoDoc::SetTrackData(POSITION track, const TrackData* data, BOOL all) {
  CTrack* t = TrackAt(track);
  if (!t) return nullptr;
  const TrackData old = t->m_data;
  TrackData nw = *data;
  const bool play = m_transportFlags & MPTRANSPORT_PLAY, rec = m_transportFlags & MPTRANSPORT_RECORD;
  // What the transport forbids keeps its old value; the edit reports it.
  const bool audioLive = play && rec && old.type == TRACK_AUDIO;
  auto refuse = [&](auto& field, const auto& before, bool refused) {
    // A forbidden field that was not changed is not reported, so an edit of the name alone passes
    // silently while the song runs.
    if (!refused || field == before) return;
    field = before;
    m_editFlags |= EDIT_TRANSPORT;
  };
  refuse(nw.type, old.type, play || rec);
  refuse(nw.port, old.port, audioLive);
  refuse(nw.channel, old.channel, audioLive);
  refuse(nw.number, old.number, rec);
  if (all) refuse(nw.record, old.record, play || rec);
  DWORD code = TrackDataChangeCode(old, nw, all);
  POSITION pos = track;
  if (code & 0x100) {
    // The track takes the number it asks for: before the track holding that number when it
    // moves towards the front, after it when it moves back.
    const int n = static_cast<int>(nw.number);
    const int oldIndex = m_tracks.IndexOf(track);
    if (n <= 0) return nullptr;
    POSITION holder = m_tracks.FindIndex(n);
    if (!holder) return nullptr;
    // Moving track 4 to number 2 puts it after track 1. Moving track 2 to number 4 puts it after
    // the holder, which slips to 3 when track 2 is taken out, so the track lands on 4.
    POSITION after = n < oldIndex ? m_tracks.FindIndex(n - 1) : holder;
    // MoveTrack needs an open undo step. Without one it gives null, and the other changed fields
    // are dropped along with the move.
    pos = MoveTrack(track, after);
    if (!pos) return nullptr;
  }
  if (code & ~DWORD(0x100) & 0xFFFF) {
    // A move has renumbered the list by now, so the number is taken from the track again. The copy
    // for the undo record is made after the move too, since the move has a record of its own.
    nw.number = t->m_data.number;
    const TrackData before = t->m_data;
    t->SetDataLocked(&nw, all);
    // Inside an edit the change is one record of its undo step; outside one it cannot be taken
    // back, so the song stays changed even when the history is undone to its start.
    if (!AddTrackDataRecord(track, before)) m_songChanged = TRUE;
    // A running song hears a mute, solo or transposition at once.
    if ((code & 0x3080) || (all && nw.transposeOn != before.transposeOn)) PushTrackMuteStates();
    // The thru destination follows the current track's type, port and channel.
    if ((code & 0x31) && track == m_currentTrack) SetCurrentTrack(track);
  }
  // MoveTrack has already announced the move, so its bit is left out here.
  code &= ~DWORD(0x100);
  NotifyEdit(MPNOTIFY_EDIT, code, MPLEVEL_TRACK, track, nullptr, nullptr);
  return pos;
}

POSITION CBrevanoDoc::InsertTrack(const TrackData* data, BOOL all, int flags) {
  if (m_undoDepth <= 0) return nullptr;
  int n = static_cast<int>(data->number);
  // Index 0 is the conductor's, so a lower number is raised to 1.
  if (n < 1) n = 1;
  auto* t = new (std::nothrow) CTrack(this);
  if (!t) return nullptr;
  POSITION pos;
  {
    std::lock_guard<DocLock> g(m_lock);
    if (n < m_tracks.GetCount()) {
      pos = m_tracks.InsertBefore(m_tracks.FindIndex(n), t);
    } else {
      pos = m_tracks.AddTail(t);
      // A number past the end appends, and n becomes the real index for the undo record: asking
      // for 40 in a list of 25 tracks gives 25.
      n = m_tracks.GetCount() - 1;
    }
  }
  t->SetDataLocked(data, all);
  if (!AddUndoRecord(MakeUndoRecord(UNDO_TRACK_INSERT, pos, reinterpret_cast<void*>(static_cast<intptr_t>(n)))))
    return nullptr;
  RefreshTrackNumbers();
  if (flags & 4) SetCurrentTrack(pos);
  NotifyEdit(MPNOTIFY_EDIT, CHG_INSERT, MPLEVEL_TRACK, nullptr, nullptr, nullptr, pos);
  return pos;
}

void CBrevanoDoc::DropTrackFromCurrent(POSITION track) {
  // Call this while the track is still in the list, since its neighbours are read from there. The
  // next track takes over, else the previous one unless it is the conductor, else none.
  if (m_currentTrack != track) return;
  POSITION next = SongList<CTrack>::Next(track);
  POSITION prev = SongList<CTrack>::Prev(track);
  // The track that takes over takes the thru destination and the recording with it.
  SetCurrentTrack(next ? next : (prev && prev != m_tracks.GetHeadPosition() ? prev : nullptr));
}

BOOL CBrevanoDoc::DeleteTrack(POSITION track) {
  if (m_undoDepth <= 0) return FALSE;
  CTrack* t = TrackAt(track);
  int index = m_tracks.IndexOf(track);
  // Index 0 is the conductor, which cannot be deleted; a negative index means the track is not in
  // the list.
  if (!t || index <= 0) return FALSE;
  if ((m_transportFlags & 3) == 3 && t->m_data.type == TRACK_AUDIO) {
    m_editFlags |= EDIT_TRANSPORT;
    return FALSE;
  }
  for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
    POSITION here = bp;
    const CBlock* b = SongList<CBlock>::GetNext(bp);
    // Link blocks elsewhere play this block's event list through a borrowed pointer, so they have
    // to go before the block leaves the song.
    if (b->m_data.type != BLOCK_NORMAL || !HasLinkBlocks(track, here)) continue;
    if (!(m_editFlags & EDIT_LINK_ASKED)) {
      if (ShowMessageBox(IDS_LINK_DELETE, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return FALSE;
      // Remembered in the edit flags, so one Yes covers every further linked block for as long as
      // the flag stands.
      m_editFlags |= EDIT_LINK_ASKED;
    }
    if (!DeleteLinkBlocks(track, here, TRUE)) return FALSE;
  }
  // The record first: a deletion that cannot be undone does not happen.
  UndoRecord r = MakeUndoRecord(UNDO_TRACK_DELETE, track, reinterpret_cast<void*>(static_cast<intptr_t>(index)));
  if (!AddUndoRecord(r)) return FALSE;
  DropTrackFromCurrent(track);
  {
    std::lock_guard<DocLock> g(m_lock);
    m_tracks.RemoveAt(track);
    // The track is kept in the trash, not freed, because the undo record refers to it by position.
    TrashTrack(t);
  }
  RefreshTrackNumbers();
  ClearBlockSelection();
  ClearEventSelection();
  OnTrackPositionChanged(track, nullptr);
  NotifyEdit(MPNOTIFY_EDIT, CHG_DELETE, MPLEVEL_TRACK, track, nullptr, nullptr);
  return TRUE;
}

POSITION CBrevanoDoc::MoveTrack(POSITION track, POSITION after) {
  if (m_undoDepth <= 0) return nullptr;
  if (m_transportFlags & MPTRANSPORT_RECORD) {
    m_editFlags |= EDIT_TRANSPORT;
    return nullptr;
  }
  CTrack* t = TrackAt(track);
  // A null target is refused, so no track can be put in front of the conductor.
  if (!t || IsConductor(track) || !after || after == track || !m_tracks.Contains(after)) return nullptr;
  const int oldIndex = m_tracks.IndexOf(track);
  {
    std::lock_guard<DocLock> g(m_lock);
    // Taking the track out does not free it. The same object goes back in and keeps its position,
    // which the undo record, the notification and the result all use.
    m_tracks.RemoveAt(track);
    m_tracks.InsertAfter(after, t);
  }
  if (!AddUndoRecord(MakeUndoRecord(UNDO_TRACK_MOVE, track, reinterpret_cast<void*>(static_cast<intptr_t>(oldIndex)))))
    return nullptr;
  RefreshTrackNumbers();
  NotifyEdit(MPNOTIFY_EDIT, 0x10100, MPLEVEL_TRACK, track, nullptr, nullptr, track);
  return track;
}

void CBrevanoDoc::RenumberTrackData() {
  std::lock_guard<DocLock> g(m_lock);
  DWORD i = 0;
  // Numbers and the track-number map change under one lock, so a reader holding it finds them in
  // agreement.
  for (POSITION p = m_tracks.GetHeadPosition(); p; ++i) SongList<CTrack>::GetNext(p)->m_data.number = i;
  RebuildTrackNumberMap();
}

void CBrevanoDoc::DeleteAllTracks() {
  std::lock_guard<DocLock> g(m_lock);
  m_tracks.DeleteAll();
  m_currentTrack = nullptr;
  RebuildTrackNumberMap();
}

// ---- Status reports ----

DWORD CBrevanoDoc::ComposeTransportState(DWORD flags) const {
  // These two bits come from the document, whatever the caller passed: 0x33 with the locator on
  // and the click off gives 0x13.
  flags &= ~DWORD(0x30);
  if (m_locatorOn) flags |= 0x10;
  if (m_clickOn == 1) flags |= 0x20;
  return flags;
}

BOOL CBrevanoDoc::IsClickActive() const {
  if (!m_clickOn) return FALSE;
  // Bit 2 of the mode decides while recording, bit 1 the rest of the time; mode 3 clicks in both.
  return (m_transportFlags & MPTRANSPORT_RECORD) ? (m_clickMode & 2) != 0 : (m_clickMode & 1) != 0;
}

BOOL CBrevanoDoc::SetTimebase(int ticks) {
  if (ticks != 960 && ticks != 480) return FALSE;
  m_timebase = ticks;
  PostToMainWindow(WM_DOC_NOTIFY, 10, ticks);
  return TRUE;
}

void CBrevanoDoc::SetTransportFlags(DWORD flags) {
  // The flags are kept as given; only the copy posted to the window carries the locator and click
  // bits.
  m_transportFlags = flags;
  PostToMainWindow(WM_DOC_NOTIFY, 7, static_cast<LPARAM>(ComposeTransportState(flags)));
  PushRemoteState(flags & 3, 3);
}

CSongDocEdit::CSongDocEdit(CBrevanoDoc* doc, int mode, const char* name) : m_doc(doc), m_mode(mode) {
  if (!m_doc) return;
  // Mode 1 opens a named undo step, which InsertTrack, DeleteTrack and MoveTrack need; any other
  // mode just holds the song's lock for the object's life.
  if (mode == 1) {
    m_open = m_doc->BeginUndo(name ? name : "");
  } else {
    m_doc->Lock().lock();
    m_open = TRUE;
  }
}

CSongDocEdit::~CSongDocEdit() {
  // A step that did not open is not closed. In the lock modes the object must be destroyed on the
  // thread that made it, as that thread holds the lock.
  if (!m_open) return;
  if (m_mode == 1) m_doc->EndUndo(TRUE);
  else m_doc->Lock().unlock();
}
