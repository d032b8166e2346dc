// The song compound file (.amq) and the document operations around the other song formats:
// adopting the tracks a reader built, binding imported ports, opening a file of another type,
// writing a MIDI file and saving in a chosen type. They work on the document through its public
// interface; what the song model does not keep travels in SongFileState.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "main/song/TransportSettings.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/Types.h"

class CBrevanoDoc;
class CTrack;

inline constexpr size_t kWindowPlacementSize = 44;

struct SongFileState {
  BYTE placement[kWindowPlacementSize];  // the main frame's window placement
  DWORD smpteTime = 0;                   // packed hours, minutes, seconds, frames
  bool hasTrackView = false;
  std::vector<BYTE> trackView;           // "TrackViewParameters" as the track window wrote it
  std::map<std::string, std::string> relocation;  // stored wave path -> extracted file
  SongFileState();
};

// One stream of a storage as bytes: created anew (replacing one of that name), or read whole.
HRESULT WriteStorageStream(IStorage* parent, const char16_t* name, const std::vector<BYTE>& bytes);
HRESULT ReadStorageStream(IStorage* parent, const char16_t* name, std::vector<BYTE>* out);

// "TrackViewParameters": E_POINTER for a null storage, E_FAIL when the stream is missing.
HRESULT WriteTrackViewParameters(IStorage* storage, const std::vector<BYTE>& bytes);
HRESULT ReadTrackViewParameters(IStorage* storage, std::vector<BYTE>* bytes);

// Replaces the document's tracks by `tracks` (conductor first; the vector is emptied and every
// track in it is taken), adds the conductor defaults and rebuilds the conductor maps.
BOOL AdoptImportedTracks(CBrevanoDoc& doc, std::vector<CTrack*>& tracks);
// Reads a standard MIDI or ZW file into the document; keeps the type and the SMPTE words.
BOOL OpenSongFile(CBrevanoDoc& doc, LPCTSTR path, SongFileState* state);
BOOL WriteMidiFile(CBrevanoDoc& doc, LPCTSTR path, int type, const SongFileState& state);

// Writes a song file of type 7 (waves by path) or 8 (waves embedded). The file is written
// beside the target and replaces it only when complete.
BOOL SaveSongFile(CBrevanoDoc& doc, LPCTSTR path, int type, SongFileState& state);
// Saves in type 1, 2, 3, 6 (MIDI) or 7, 8 (song file); on success the document takes the type
// and is no longer modified.
BOOL SaveAsType(CBrevanoDoc& doc, LPCTSTR path, int type, SongFileState& state);
// Reads song storage "0" into the document.
HRESULT LoadSongStorage(CBrevanoDoc& doc, IStorage* storage, SongFileState* state);
// A song file open for reading (exclusively, until the reader goes): its songs, one storage
// each ("0", "1", ...), and the waves embedded in it.
class CSongFileReader {
 public:
  CSongFileReader() = default;
  ~CSongFileReader();
  CSongFileReader(const CSongFileReader&) = delete;
  CSongFileReader& operator=(const CSongFileReader&) = delete;
  // The storage's own error when the file cannot be opened; STG_E_DOCFILECORRUPT without songs.
  HRESULT Open(LPCTSTR path);
  DWORD SongCount() const { return m_songs; }
  DWORD WaveCount() const { return m_waves; }
  // Writes every embedded wave into the wave folder (the status bar's progress shows each copy)
  // and tells `afterWave` of each, written or skipped; `relocation` maps the stored paths to the
  // written files. E_FAIL when the folder cannot be made.
  HRESULT LoadEmbeddedWaves(std::map<std::string, std::string>* relocation,
                            const std::function<void(DWORD wave)>& afterWave = {});
  // Song `index` with its track view settings into the document, its audio paths relocated by
  // `state->relocation`; the type becomes 8 with embedded waves, else 7.
  HRESULT LoadSong(DWORD index, CBrevanoDoc& doc, SongFileState* state);

 private:
  bool WriteEmbeddedWave(DWORD n, std::string* stored, std::string* extracted);
  IStorage* m_root = nullptr;
  DWORD m_songs = 0, m_waves = 0;
};
// The splash text after embedded wave `wave` (from 0): one dot more for each wave before it.
std::string LoadingWaveText(DWORD wave);
// Opens a song file: restores its embedded waves into the wave folder, loads storage "0" and
// its track view settings, and sets the type to 8 with waves, else 7.
BOOL LoadSongFile(CBrevanoDoc& doc, LPCTSTR path, SongFileState* state);
