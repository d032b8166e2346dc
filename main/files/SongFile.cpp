/*
 * Saves a song as a structured storage document, loads it back, and sends MIDI saves to
 * CFileManager. SaveAsType picks the writer by type; both writers fill a PendingSave file and
 * rename it over the target once it is complete. Loading goes through CSongFileReader: Open reads
 * the counts, LoadEmbeddedWaves extracts the waves and fills the relocation map, and LoadSong then
 * reads the tracks and points their audio events at the extracted files, so the waves must come
 * first. SongFileState carries the window placement, track view, start time and relocation map
 * from a load to the next save.
 */
#include "main/files/SongFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include "main/files/FileManager.h"
#include "main/host/PluginManager.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/PortMap.h"
#include "main/song/SongApp.h"
#include "main/song/SongWindow.h"
#include "main/song/TaskMemory.h"
#include "platform/afx/Archive.h"
#include "platform/com/Com.h"
#include "platform/afx/Exception.h"
#include "platform/afx/File.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/File.h"

namespace {

constexpr UINT kFailedToWriteFile = 4013;
constexpr UINT kWriteFailedMessage = 0x0400 + 114;  // WM_USER + 114
constexpr DWORD kCreateMode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
// Structured storage lets inner streams and storages be opened only with exclusive sharing, so
// reading asks for it too.
constexpr DWORD kReadMode = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr size_t kCopyPiece = 16384;
constexpr size_t kReadPiece = 65536;

// Releases a COM pointer at scope end.
template <class T>
struct Ref {
  T* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
  // Hands the bare slot to a call that fills it. A pointer already held is not released, so a Ref
  // is filled once, and it must not be copied, or both copies would release the same object.
  T** operator&() { return &p; }
  T* operator->() const { return p; }
  operator T*() const { return p; }
};

std::u16string Wide(const std::string& s) { return zep::ToUtf16(s.c_str()); }

HRESULT WriteAll(IStream* s, const BYTE* p, size_t n) {
  while (n) {
    const ULONG piece = static_cast<ULONG>(n < 4096 ? n : 4096);
    ULONG done = 0;
    HRESULT hr = s->Write(p, piece, &done);
    if (FAILED(hr)) return hr;
    // A stream may take fewer bytes than asked and still report success, which counts as a failure
    // here. With no bytes to write the loop does not run, and an empty stream is a valid result.
    if (done != piece) return STG_E_WRITEFAULT;
    p += piece;
    n -= piece;
  }
  return S_OK;
}

HRESULT WriteStream(IStorage* parent, const char16_t* name, const std::vector<BYTE>& bytes) {
  Ref<IStream> s;
  HRESULT hr = parent->CreateStream(name, kCreateMode, 0, 0, &s);
  if (FAILED(hr)) return hr;
  return WriteAll(s, bytes.data(), bytes.size());
}

HRESULT ReadStream(IStorage* parent, const char16_t* name, std::vector<BYTE>* out) {
  Ref<IStream> s;
  HRESULT hr = parent->OpenStream(name, nullptr, kReadMode, 0, &s);
  if (FAILED(hr)) return hr;
  STATSTG st{};
  hr = s->Stat(&st, STATFLAG_NONAME);
  if (FAILED(hr)) return hr;
  if (st.cbSize.QuadPart > 0x7FFFFFFF) return STG_E_DOCFILECORRUPT;
  // The declared size is only a claim: the buffer grows with the bytes the stream delivers.
  const size_t size = static_cast<size_t>(st.cbSize.QuadPart);
  out->clear();
  while (out->size() < size) {
    const size_t at = out->size();
    const size_t piece = std::min(size - at, kReadPiece);
    out->resize(at + piece);
    ULONG got = 0;
    hr = s->Read(out->data() + at, static_cast<ULONG>(piece), &got);
    if (FAILED(hr)) return hr;
    // The buffer is cut back to what arrived. A stream that ends early still returns S_OK with
    // fewer bytes than it declared, so callers check the size they need. A stream of 100000 bytes
    // is read as 65536 and 34464.
    out->resize(at + got);
    if (got < piece) break;
  }
  return S_OK;
}

void PutLe32(std::vector<BYTE>& v, DWORD x) {
  for (int i = 0; i < 4; ++i) v.push_back(BYTE(x >> (8 * i)));
}
// The bytes are widened before the shift, so that a top byte of 0x80 or more does not run into the
// sign bit of an int.
DWORD GetLe32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

// Thirteen little-endian words, 52 bytes in all. Their order is the file format: SeqFromBytes
// picks them out by index, so the two functions must change together.
std::vector<BYTE> SeqBytes(const SeqRecord& r) {
  std::vector<BYTE> v;
  DWORD factor;
  // The factor is stored by its bit pattern, not converted to an integer: 1.0 goes out as
  // 0x3F800000.
  std::memcpy(&factor, &r.tempoFactor, 4);
  for (DWORD w : {DWORD(r.songPosition), DWORD(r.transpose), r.metronome, DWORD(r.punchIn), DWORD(r.punchOut),
                  r.syncMode, r.smpteSubFrame, r.loop, DWORD(r.loopStart), DWORD(r.loopEnd), r.tempoMode,
                  r.fixedTempo, factor})
    PutLe32(v, w);
  return v;
}

// The record as a file holds it: a value out of its range, or a factor that is not a finite
// number a tempo can be scaled by, takes the setting's default.
SeqRecord SeqFromBytes(const BYTE* p) {
  const SeqRecord defaults;
  SeqRecord r;
  // There is no length check here. The caller must supply a whole record, as LoadSongStorage does
  // by comparing with kSeqRecordSize.
  auto w = [p](int i) { return GetLe32(p + 4 * i); };
  auto tick = [&](int i, int fallback) { return int(w(i)) >= 0 ? int(w(i)) : fallback; };
  auto within = [&](int i, LONG lo, LONG hi, DWORD fallback) {
    // The word is read as signed, so a stored 0xFFFFFFF4 is a transpose of -12 and is kept, while
    // 40 lies outside -36 to 36 and gives the default.
    const LONG v = LONG(w(i));
    return v >= lo && v <= hi ? DWORD(v) : fallback;
  };
  r.songPosition = tick(0, defaults.songPosition);
  r.transpose = int(within(1, -36, 36, DWORD(defaults.transpose)));
  r.metronome = within(2, 0, 1, defaults.metronome);
  r.punchIn = tick(3, defaults.punchIn);
  r.punchOut = tick(4, defaults.punchOut);
  r.syncMode = within(5, 0, 2, defaults.syncMode);
  r.smpteSubFrame = within(6, 0, 99, defaults.smpteSubFrame);
  r.loop = w(7);
  r.loopStart = tick(8, defaults.loopStart);
  r.loopEnd = tick(9, defaults.loopEnd);
  r.tempoMode = within(10, 0, 2, defaults.tempoMode);
  r.fixedTempo = within(11, LONG(kMinTempo), LONG(kMaxTempo), defaults.fixedTempo);
  const DWORD f = w(12);
  float factor;
  std::memcpy(&factor, &f, 4);
  // The transport sets factors between the slowest and the fastest tempo's ratio.
  const float lowest = float(kMinTempo) / float(kMaxTempo), highest = float(kMaxTempo) / float(kMinTempo);
  r.tempoFactor = std::isfinite(factor) && factor >= lowest && factor <= highest ? factor : defaults.tempoFactor;
  return r;
}

bool ReadWholeFile(const std::string& path, std::vector<BYTE>* out) {
  CFile f;
  CFileException error;
  if (!f.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone, &error)) return false;
  try {
    const ULONGLONG n = f.GetLength();
    out->resize(static_cast<size_t>(n));
    size_t at = 0;
    while (at < out->size()) {
      const UINT piece = static_cast<UINT>(std::min(kCopyPiece, out->size() - at));
      // A file that turns out shorter than its reported length counts as unreadable, and out then
      // holds a partial copy that must not be used.
      if (f.Read(out->data() + at, piece) != piece) return false;
      at += piece;
    }
    f.Close();
  } catch (CException* e) {
    e->Delete();
    return false;
  }
  return true;
}

// The one file beside a target that a save writes before it replaces the target. An open
// file description lock marks it as held by a live save; a pending file nobody holds was left
// by a save that died, and the next save takes it over. The writers open the file by its name.
class PendingSave {
 public:
  // The pending file stands in the target's own folder, so the later rename stays within one file
  // system and replaces the target in one step: "a.song" is written as "a.song.saving".
  explicit PendingSave(const std::string& target)
      : m_target(target), m_path(target + ".saving"),
        m_hostTarget(zep::HostPath(target.c_str())), m_hostPath(zep::HostPath(m_path.c_str())) {
    // Opened without O_TRUNC, because the file may belong to another save that is still writing.
    // It is emptied only after the lock is held.
    m_fd = ::open(m_hostPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0) return;
    struct flock whole{};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // F_OFD_SETLK does not wait, so a second save of the same target fails at once. The lock
    // belongs to this open description and not to the process, so it survives when the writers
    // open and close the same file by name; an ordinary POSIX lock would be dropped at their first
    // close.
    if (::fcntl(m_fd, F_OFD_SETLK, &whole) != 0 || ::ftruncate(m_fd, 0) != 0) {
      ::close(m_fd);  // another save of this target is running: its file stays
      m_fd = -1;
    }
  }
  ~PendingSave() {
    if (m_fd < 0) return;
    // The name is removed while the lock is still held, so no other save can take the file over
    // just before it disappears. After a commit the name may already belong to a new save and is
    // left alone.
    if (!m_done) ::unlink(m_hostPath.c_str());
    ::close(m_fd);
  }
  PendingSave(const PendingSave&) = delete;
  PendingSave& operator=(const PendingSave&) = delete;

  bool Held() const { return m_fd >= 0; }
  const std::string& Path() const { return m_path; }
  // Puts the written file, on disk, in the target's place; the old target stays until then.
  bool Commit() {
    // The data has to reach the disk before the rename, or a crash could leave the target's name
    // on an incomplete file. m_fd must still be the file the writers filled: they may truncate it
    // but not replace it.
    if (m_fd < 0 || ::fsync(m_fd) != 0 || ::rename(m_hostPath.c_str(), m_hostTarget.c_str()) != 0) return false;
    m_done = true;
    return true;
  }

 private:
  std::string m_target, m_path, m_hostTarget, m_hostPath;
  int m_fd = -1;
  bool m_done = false;
};

// Writes "Wave-n" storages; a wave that cannot be read fails with a message naming it.
bool WriteWaves(IStorage* root, const std::set<std::string>& waves) {
  // The waves are numbered from 0 without gaps, in the order of the set. LoadEmbeddedWaves finds
  // them again by counting up.
  int n = 0;
  for (const std::string& path : waves) {
    std::vector<BYTE> data;
    if (!ReadWholeFile(path, &data)) {
      std::string text = "Cannot read the wave file " + path + ".";
      ReportFileMessage(text.c_str());
      return false;
    }
    char name[32];
    std::snprintf(name, sizeof name, "Wave-%d", n++);
    Ref<IStorage> st;
    if (FAILED(root->CreateStorage(Wide(name).c_str(), kCreateMode, 0, 0, &st))) return false;
    const std::vector<BYTE> pathBytes = StoreToBytes([&](CArchive& ar) { SongArchiveWriter(ar).WriteString(path); });
    if (FAILED(WriteStream(st, u"Path", pathBytes)) || FAILED(WriteStream(st, u"Data", data))) return false;
  }
  return true;
}

// The plug-in managers' lists and their instances' state streams: the song's as
// "MasterPlugin", each track's as "FilterPlugin-<track index>", states with "-<instance>".
std::string TrackPluginPrefix(int track) {
  char name[32];
  std::snprintf(name, sizeof name, "FilterPlugin-%d", track);
  return name;
}

bool WritePluginList(IStorage* song, CPluginManager* manager, const std::string& prefix) {
  if (FAILED(WriteStream(song, Wide(prefix).c_str(), StoreToBytes([&](CArchive& ar) { manager->Serialize(ar); }))))
    return false;
  return SUCCEEDED(manager->SaveStates(song, prefix.c_str()));
}

bool WritePluginStreams(CBrevanoDoc& doc, IStorage* song) {
  if (CPluginManager* master = doc.GetMasterPluginManager())
    if (!WritePluginList(song, master, "MasterPlugin")) return false;
  // t counts the tracks without a plug-in manager too, so the number in the stream name is the
  // track's place in the song, and ReadPluginStreams counts the same way.
  int t = 0;
  for (POSITION tp = doc.Tracks().GetHeadPosition(); tp; ++t) {
    const POSITION track = tp;
    SongList<CTrack>::GetNext(tp);
    if (CPluginManager* m = doc.GetTrackPluginManager(track))
      if (!WritePluginList(song, m, TrackPluginPrefix(t))) return false;
  }
  return true;
}

// Reads a manager's list and states; a missing or unreadable list leaves the manager empty.
HRESULT ReadPluginList(IStorage* song, CPluginManager* manager, const std::string& prefix) {
  std::vector<BYTE> bytes;
  HRESULT hr = ReadStream(song, Wide(prefix).c_str(), &bytes);
  if (FAILED(hr)) return hr;
  if (!LoadFromBytes(bytes, [&](CArchive& ar) { manager->Serialize(ar); })) return STG_E_DOCFILECORRUPT;
  return manager->LoadStates(song, prefix.c_str());
}

void ReadPluginStreams(CBrevanoDoc& doc, IStorage* song) {
  int t = 0;
  for (POSITION tp = doc.Tracks().GetHeadPosition(); tp; ++t) {
    const POSITION track = tp;
    SongList<CTrack>::GetNext(tp);
    CPluginManager* m = doc.GetTrackPluginManager(track);
    if (!m) continue;
    m->SetTrack(track);
    // The result is ignored on purpose of the loop's flow: a track whose list is missing or
    // damaged does not stop the others from loading.
    ReadPluginList(song, m, TrackPluginPrefix(t));
  }
  // Plug-ins are created in a second pass, after the lists and states of the tracks have been
  // read: the master's first, then those of the tracks in order.
  if (CPluginManager* master = doc.GetMasterPluginManager()) master->CreateLoadedPlugins();
  for (POSITION tp = doc.Tracks().GetHeadPosition(); tp;) {
    const POSITION track = tp;
    SongList<CTrack>::GetNext(tp);
    if (CPluginManager* m = doc.GetTrackPluginManager(track)) m->CreateLoadedPlugins();
  }
}

bool WriteSongStorage(CBrevanoDoc& doc, IStorage* root, const SongFileState& state) {
  Ref<IStorage> song;
  // The storage is named by song index. A save writes one song, "0", which is the name LoadSong
  // builds for index 0.
  if (FAILED(root->CreateStorage(u"0", kCreateMode, 0, 0, &song))) return false;
  {
    // The stored map is trimmed; the song's own map keeps every port its tracks use.
    CMidiPortMap copy;
    if (doc.GetOutputPortMap()) copy.CopyFrom(*doc.GetOutputPortMap());
    if (FAILED(WriteStream(song, u"Port", StoreToBytes([&](CArchive& ar) { copy.Serialize(ar); })))) return false;
  }
  {
    const std::vector<BYTE> bytes = StoreToBytes([&](CArchive& ar) {
      // The placement stands in front of the tracks as raw bytes of fixed size. LoadSongStorage
      // has to step over exactly this many before it reads the tracks.
      ar.Write(state.placement, kWindowPlacementSize);
      doc.StoreTracks(ar);
    });
    if (FAILED(WriteStream(song, u"Song", bytes))) return false;
  }
  if (FAILED(WriteStream(song, u"Seq", SeqBytes(doc.GetSeqRecord())))) return false;
  if (!WritePluginStreams(doc, song)) return false;
  // The track window writes its own state. Without one (no main window, or a window without a
  // track view) the stream the song came with goes back as it was: a save never drops the
  // user's rows, zoom and current track.
  ISongWindow* window = doc.GetMainWindow();
  if (window && SUCCEEDED(window->SaveTrackViewParameters(song))) return true;
  // With no window and no stream from a loaded file there is nothing to keep, and the song is
  // saved without one. A window that fails to write its state falls back to the stored bytes.
  if (!window && !state.hasTrackView) return true;
  return SUCCEEDED(WriteTrackViewParameters(song, state.trackView));
}

void RelocateAudioPaths(CBrevanoDoc& doc, SongFileState* state) {
  if (state->relocation.empty()) return;
  // Collects the paths that were really replaced. The map itself is left alone during the walk,
  // because several events can refer to the same wave.
  std::map<std::string, std::string> taken;
  for (POSITION tp = doc.Tracks().GetHeadPosition(); tp;) {
    CTrack* t = SongList<CTrack>::GetNext(tp);
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      CBlock* b = SongList<CBlock>::GetNext(bp);
      if (b->m_data.type == BLOCK_LINK) continue;
      for (POSITION ep = b->Events().GetHeadPosition(); ep;) {
        CSongEvent* ev = SongList<CSongEvent>::GetNext(ep);
        if (ev->m_data.kind != EVK_AUDIO || ev->m_data.size < kAudioBlockSize || !ev->m_data.data) continue;
        const std::string old = WideToAnsi(AudioPath(&ev->m_data));
        auto it = state->relocation.find(old);
        // Paths that differ only in case count as the same file, so the event stays as it is.
        if (it == state->relocation.end() || strcasecmp(it->second.c_str(), old.c_str()) == 0) continue;
        AudioBlockData ab;
        std::memcpy(&ab, ev->m_data.data, kAudioBlockSize);
        WCHAR* path = AnsiToTaskWide(it->second);
        // The block and its path are temporary: ab lives on the stack and path is freed right
        // after SetData. The other fields of the event come from its own record.
        ab.path = path;
        SongEventData d = ev->Record();
        d.data = reinterpret_cast<BYTE*>(&ab);
        ev->SetData(&d, TRUE);
        SongTaskFree(path);
        taken.emplace(old, it->second);
      }
    }
  }
  for (const auto& kv : taken) {
    // Each entry that was used is turned round: stored path to extracted file becomes extracted
    // file to stored path. From here on the map is searched by the path the events now hold, as
    // SaveAsType does when it drops entries.
    if (!state->relocation.erase(kv.first)) continue;
    state->relocation[kv.second] = kv.first;
  }
}

}  // namespace

SongFileState::SongFileState() {
  std::memset(placement, 0, sizeof placement);
  // The low byte of the length word; the other three are zero from the memset. LoadSongStorage
  // compares this word with the size to tell whether a stored placement is usable.
  placement[0] = BYTE(kWindowPlacementSize);
  placement[8] = 1;  // shown normally
  for (int i = 12; i < 28; ++i) placement[i] = 0xFF;  // minimised and maximised positions -1
}

HRESULT WriteStorageStream(IStorage* parent, const char16_t* name, const std::vector<BYTE>& bytes) {
  return parent ? WriteStream(parent, name, bytes) : E_POINTER;
}

HRESULT ReadStorageStream(IStorage* parent, const char16_t* name, std::vector<BYTE>* out) {
  return parent && out ? ReadStream(parent, name, out) : E_POINTER;
}

HRESULT WriteTrackViewParameters(IStorage* storage, const std::vector<BYTE>& bytes) {
  if (!storage) return E_POINTER;
  return WriteStream(storage, u"TrackViewParameters", bytes);
}

HRESULT ReadTrackViewParameters(IStorage* storage, std::vector<BYTE>* bytes) {
  if (!storage) return E_POINTER;
  // Every failure becomes E_FAIL, so a missing stream and an unreadable one look the same to the
  // caller.
  return SUCCEEDED(ReadStream(storage, u"TrackViewParameters", bytes)) ? S_OK : E_FAIL;
}

// Takes over the imported tracks: they are deleted and the vector is emptied whether or not the
// load succeeds.
BOOL AdoptImportedTracks(CBrevanoDoc& doc, std::vector<CTrack*>& tracks) {
  // The track records go over in their stored form, which the document reads as a whole; the
  // blocks, with their events, are moved over as they are.
  std::vector<std::vector<CBlock*>> blocks(tracks.size());
  std::vector<DWORD> ports;
  for (size_t i = 0; i < tracks.size(); ++i) {
    CTrack* t = tracks[i];
    // The blocks are detached before the tracks are stored. The stored form therefore holds no
    // blocks, and deleting the tracks later does not touch them.
    while (POSITION p = t->Blocks().GetHeadPosition()) {
      blocks[i].push_back(SongList<CBlock>::GetAt(p));
      t->RemoveBlock(p);
    }
    ports.push_back(t->m_data.port);
  }
  const std::vector<BYTE> bytes = StoreToBytes([&](CArchive& ar) {
    ar.WriteCount(static_cast<DWORD>(tracks.size()));
    for (CTrack* t : tracks) ar.WriteObject(t);
  });
  for (CTrack* t : tracks) delete t;
  tracks.clear();
  const BOOL loaded = LoadFromBytes(bytes, [&](CArchive& ar) { doc.LoadTracks(ar); });
  {
    std::lock_guard<DocLock> g(doc.Lock());
    size_t i = 0;
    for (POSITION p = doc.Tracks().GetHeadPosition(); loaded && p && i < blocks.size(); ++i) {
      CTrack* t = SongList<CTrack>::GetNext(p);
      // The stored form keeps only enabled ports; an imported track carries a port index.
      t->m_data.port = ports[i];
      for (CBlock* b : blocks[i]) t->InsertBlockAfter(t->Blocks().GetTailPosition(), b);
      // Emptied so that the cleanup below does not delete blocks that now belong to a track. What
      // remains for it are the blocks of a failed load, or of tracks that were not loaded.
      blocks[i].clear();
      t->SetDocument(&doc);
    }
    // Imported link blocks name their source by track and block index.
    if (loaded) doc.ResolveLoadedLinks();
  }
  for (auto& list : blocks)
    for (CBlock* b : list) delete b;
  if (!loaded) {
    // The document cannot go back to its earlier song at this point, so it is reset to fresh
    // contents.
    doc.DeleteAllTracks();
    doc.InitSongContents();
    return FALSE;
  }
  if (!doc.EnsureConductorDefaults() || !doc.RemoveDuplicateTempos(TRUE)) return FALSE;
  doc.RenumberTrackData();
  doc.RebuildMeterMap();
  doc.RebuildTempoMap();
  doc.RebuildKeyMap();
  doc.ClearBlockSelection();
  doc.ClearEventSelection();
  return TRUE;
}

BOOL OpenSongFile(CBrevanoDoc& doc, LPCTSTR path, SongFileState* state) {
  CFileManager fm(&doc);
  CFile file;
  if (!fm.OpenFile(file, path, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
  int type = 0;
  DWORD time = 0, sub = 0;
  const BOOL ok = fm.Read(file, &type, &time, &sub);
  // Abort closes the file without throwing, which suits a file that was only read and has nothing
  // left to flush.
  file.Abort();
  if (!ok) return FALSE;
  // Waves taken out of the file go with the song.
  doc.SetTempWaveFiles(fm.TakeExtractedWaves());
  doc.SetLoadedFileType(type);
  state->smpteTime = time;
  // The settings are read, changed in one field and put back, so the others keep their values.
  SeqRecord seq = doc.GetSeqRecord();
  seq.smpteSubFrame = sub;
  doc.SetSeqRecord(seq);
  return TRUE;
}

BOOL WriteMidiFile(CBrevanoDoc& doc, LPCTSTR path, int type, const SongFileState& state) {
  PendingSave pending(path);
  if (!pending.Held()) return FALSE;
  CFileManager fm(&doc);
  // Returning here without Commit makes the PendingSave destructor delete the partial file, and
  // the old target stays.
  if (!fm.Write(pending.Path().c_str(), type, state.smpteTime, doc.GetSeqRecord().smpteSubFrame)) return FALSE;
  return pending.Commit() ? TRUE : FALSE;
}

BOOL SaveSongFile(CBrevanoDoc& doc, LPCTSTR path, int type, SongFileState& state) {
  std::set<std::string> waves;
  // For a plain song file the set stays empty, so no waves are embedded and the count in the Root
  // stream is 0.
  if (type == FILETYPE_SONG_WAVES) doc.CollectWaveFiles(&waves);
  PendingSave pending(path);
  bool ok = false;
  if (pending.Held()) {
    // The storage is confined to this block, so that it is released before pending.Commit flushes
    // the file and renames it.
    Ref<IStorage> root;
    if (SUCCEEDED(StgCreateDocfile(Wide(pending.Path()).c_str(), kCreateMode, 0, &root))) {
      ok = WriteWaves(root, waves) && WriteSongStorage(doc, root, state);
      if (ok) {
        std::vector<BYTE> rec;
        // The reader takes the second word as the number of songs and the third as the number of
        // waves, and refuses a record shorter than these 12 bytes.
        PutLe32(rec, 0);
        PutLe32(rec, 1);
        PutLe32(rec, static_cast<DWORD>(waves.size()));
        ok = SUCCEEDED(WriteStream(root, u"Root", rec)) && SUCCEEDED(root->Commit(STGC_DEFAULT));
      }
    }
  }
  if (ok) ok = pending.Commit();
  if (!ok) doc.PostToMainWindow(kWriteFailedMessage, kFailedToWriteFile, 0);
  return ok ? TRUE : FALSE;
}

BOOL SaveAsType(CBrevanoDoc& doc, LPCTSTR path, int type, SongFileState& state) {
  // A song that is being recorded is still changing, so no save is made.
  if (doc.GetTransportFlags() & MPTRANSPORT_RECORD) return FALSE;
  BOOL ok = FALSE;
  if (type == FILETYPE_SMF0 || type == FILETYPE_SMF1 || type == FILETYPE_ZW || type == FILETYPE_QV)
    ok = WriteMidiFile(doc, path, type, state);
  else if (type == FILETYPE_SONG || type == FILETYPE_SONG_WAVES)
    ok = SaveSongFile(doc, path, type, state);
  if (!ok) return FALSE;
  if (type == FILETYPE_SONG) {
    // A song file of this type refers to its waves by path: they are no longer temporary.
    std::set<std::string> used;
    doc.CollectWaveFiles(&used);
    doc.KeepReferencedWaveFiles();
    // After loading, the map is keyed by extracted path, so this drops the entries of waves the
    // song now refers to directly.
    for (const std::string& p : used) state.relocation.erase(p);
  }
  doc.SetLoadedFileType(type);
  doc.MarkSaved();
  return TRUE;
}

HRESULT LoadSongStorage(CBrevanoDoc& doc, IStorage* storage, SongFileState* state) {
  if (!storage) return E_POINTER;
  std::vector<BYTE> bytes;
  HRESULT hr = ReadStream(storage, u"Port", &bytes);
  if (FAILED(hr)) return hr;
  if (CMidiPortMap* map = doc.GetOutputPortMap()) {
    // Read into a local map first, so that a damaged stream leaves the document's own ports
    // untouched.
    CMidiPortMap loaded;
    if (!LoadFromBytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); })) return STG_E_DOCFILECORRUPT;
    map->DeleteAll();
    map->CopyFrom(loaded);
    if (ISongApp* app = GetSongApp())
      if (CMidiPortMap* appMap = app->GetMidiPortMap(true)) MergePortMap(*map, *appMap);
    doc.RebuildOutputDeviceMap();
  }

  hr = ReadStream(storage, u"Song", &bytes);
  if (FAILED(hr)) return hr;
  if (bytes.size() < kWindowPlacementSize) return STG_E_DOCFILECORRUPT;
  // A placement whose length word is not its own size is no placement: the default stands.
  if (GetLe32(bytes.data()) == kWindowPlacementSize) std::memcpy(state->placement, bytes.data(), kWindowPlacementSize);
  else std::memcpy(state->placement, SongFileState().placement, kWindowPlacementSize);
  // The current song is given up here, after the checks that can be made beforehand. A failure
  // from now on ends in fresh contents, not in the old song.
  doc.ClearSongContents();
  const BOOL loaded = LoadFromBytes(bytes, [&](CArchive& ar) {
    BYTE placement[kWindowPlacementSize];
    // The placement was taken from the bytes above; it is read again to move the archive on to the
    // tracks.
    if (ar.Read(placement, kWindowPlacementSize) != kWindowPlacementSize)
      AfxThrowArchiveException(CArchiveException::endOfFile);
    doc.LoadTracks(ar);
  });
  if (!loaded) {
    doc.DeleteAllTracks();
    doc.InitSongContents();
    return STG_E_DOCFILECORRUPT;
  }
  RelocateAudioPaths(doc, state);
  doc.RebuildMeterMap();
  doc.RebuildTempoMap();
  doc.RebuildKeyMap();
  doc.ResetUndoHistory();

  // A missing or short record is no error: the document keeps the settings it has.
  if (SUCCEEDED(ReadStream(storage, u"Seq", &bytes)) && bytes.size() >= kSeqRecordSize)
    doc.SetSeqRecord(SeqFromBytes(bytes.data()));
  CPluginManager* master = doc.GetMasterPluginManager();
  if (master) {
    hr = ReadPluginList(storage, master, "MasterPlugin");
    // A damaged master list is emptied and the load goes on, but a missing one fails it. Without a
    // master manager the stream is still read, so the same file gives the same result.
    if (hr == STG_E_DOCFILECORRUPT) master->Instances().RemoveAll();
  } else {
    hr = ReadStream(storage, u"MasterPlugin", &bytes);
  }
  if (FAILED(hr) && hr != STG_E_DOCFILECORRUPT) return hr;
  ReadPluginStreams(doc, storage);
  doc.SetLoadedFileType(FILETYPE_SONG);
  return S_OK;
}

// One dot is added for each wave number: 0 gives the bare text and 3 ends in three dots.
std::string LoadingWaveText(DWORD wave) { return "Loading wave data" + std::string(wave, '.'); }

CSongFileReader::~CSongFileReader() {
  if (m_root) m_root->Release();
}

// May be called again on the same reader: the storage held before is released first.
HRESULT CSongFileReader::Open(LPCTSTR path) {
  if (m_root) {
    m_root->Release();
    m_root = nullptr;
  }
  HRESULT hr = StgOpenStorage(Wide(path).c_str(), nullptr, kReadMode, nullptr, 0, &m_root);
  if (FAILED(hr)) return hr;
  std::vector<BYTE> rec;
  hr = ReadStream(m_root, u"Root", &rec);
  if (FAILED(hr)) return hr;
  if (rec.size() < 12) return STG_E_DOCFILECORRUPT;
  m_songs = GetLe32(rec.data() + 4);
  m_waves = GetLe32(rec.data() + 8);
  return m_songs < 1 ? STG_E_DOCFILECORRUPT : S_OK;
}

HRESULT CSongFileReader::LoadEmbeddedWaves(std::map<std::string, std::string>* relocation,
                                           const std::function<void(DWORD)>& afterWave) {
  relocation->clear();
  if (!m_root) return E_UNEXPECTED;
  if (!m_waves) return S_OK;
  if (!EnsureWaveFolder()) return E_FAIL;
  // The record's count is only a claim: no more waves are looked for than the file has elements.
  DWORD elements = 0;
  {
    Ref<IEnumSTATSTG> list;
    if (SUCCEEDED(m_root->EnumElements(0, nullptr, 0, &list))) {
      STATSTG st;
      ULONG got = 0;
      while (list->Next(1, &st, &got) == S_OK && got == 1) {
        // The enumerator allocates a name for each element, and the caller has to free it.
        CoTaskMemFree(st.pwcsName);
        ++elements;
      }
    }
  }
  // The elements include the Root stream and the song storage, so the limit lies a little above
  // the real number of waves: two waves make four elements. It still stops a record that claims
  // millions.
  for (DWORD n = 0; n < m_waves && n < elements; ++n) {
    std::string stored, extracted;
    // A wave that cannot be extracted gets no entry, so its events keep the stored path. The
    // callback runs for it all the same.
    if (WriteEmbeddedWave(n, &stored, &extracted)) (*relocation)[stored] = extracted;
    if (afterWave) afterWave(n);
  }
  return S_OK;
}

bool CSongFileReader::WriteEmbeddedWave(DWORD n, std::string* stored, std::string* extracted) {
  char name[32];
  std::snprintf(name, sizeof name, "Wave-%u", n);
  Ref<IStorage> st;
  if (FAILED(m_root->OpenStorage(Wide(name).c_str(), nullptr, kReadMode, nullptr, 0, &st))) return false;
  std::vector<BYTE> pathBytes, data;
  if (FAILED(ReadStream(st, u"Path", &pathBytes)) || FAILED(ReadStream(st, u"Data", &data))) return false;
  if (!LoadFromBytes(pathBytes, [&](CArchive& ar) { *stored = SongArchiveReader(ar).ReadString(); })) return false;
  if (FAILED(MakeWaveFolderPath(*stored, extracted))) return false;
  CFile out;
  CFileException error;
  if (!out.Open(extracted->c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &error)) return false;
  bool written = true;
  {
    CWaveCopyProgress progress(data.size());
    try {
      for (size_t at = 0; at < data.size(); at += kCopyPiece) {
        const size_t piece = std::min(kCopyPiece, data.size() - at);
        out.Write(data.data() + at, static_cast<UINT>(piece));
        progress.Step(at + piece);
      }
      // Closed inside the try, because an error at the close also means that the wave is
      // incomplete.
      out.Close();
    } catch (CException* e) {
      e->Delete();
      written = false;
    }
  }
  // A wave cut short is not left behind in the folder: nothing would ever delete it.
  if (!written) {
    // The file is closed before it is removed, and Abort does so without throwing again.
    out.Abort();
    std::remove(extracted->c_str());
  }
  return written;
}

HRESULT CSongFileReader::LoadSong(DWORD index, CBrevanoDoc& doc, SongFileState* state) {
  if (!m_root || index >= m_songs) return E_UNEXPECTED;
  char name[16];
  std::snprintf(name, sizeof name, "%u", index);
  Ref<IStorage> song;
  HRESULT hr = m_root->OpenStorage(Wide(name).c_str(), nullptr, kReadMode, nullptr, 0, &song);
  if (FAILED(hr)) return hr;
  hr = LoadSongStorage(doc, song, state);
  if (FAILED(hr)) return hr;
  // The track view is optional: without it the song still loads, and the flag tells a later save
  // that there are no stored bytes.
  state->hasTrackView = SUCCEEDED(ReadTrackViewParameters(song, &state->trackView));
  // Replaces the type that LoadSongStorage has just set, since the wave count in the Root stream
  // is known only here.
  doc.SetLoadedFileType(m_waves ? FILETYPE_SONG_WAVES : FILETYPE_SONG);
  return S_OK;
}

BOOL LoadSongFile(CBrevanoDoc& doc, LPCTSTR path, SongFileState* state) {
  CSongFileReader reader;
  if (FAILED(reader.Open(path))) return FALSE;
  // This has to come before LoadSong, which uses the relocation map while it reads the tracks.
  if (FAILED(reader.LoadEmbeddedWaves(&state->relocation))) return FALSE;
  return SUCCEEDED(reader.LoadSong(0, doc, state));
}
