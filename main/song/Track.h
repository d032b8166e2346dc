// A track: one row of the song with its settings, its blocks sorted by start and its plug-in
// manager. Track 0 of a song is the conductor track.
#pragma once

#include <string>

#include "interfaces/MPAttach.h"
#include "main/song/Block.h"

class CPluginManager;

inline constexpr DWORD TRACK_MIDI = 2;
inline constexpr DWORD TRACK_AUDIO = 4;

// The head of a track's record: what every copy carries.
struct TrackDataHead {
  DWORD type = TRACK_MIDI;
  DWORD port = 1;
  DWORD channel = 0;
  DWORD audioLevel = 0;
  int transpose = 0;
  DWORD solo = 0;
  DWORD mute = 0;
  DWORD number = 0;
  std::string name;
};

// The tail: copied only by operations with the "all" flag; travels to plug-ins in an
// info attachment.
using TrackDataTail = MPTRACKTAIL;

struct TrackData : TrackDataHead, TrackDataTail {
  void CopyHead(const TrackData& o) { static_cast<TrackDataHead&>(*this) = o; }
  void CopyTail(const TrackData& o) { static_cast<TrackDataTail&>(*this) = o; }
};
void InitTrackData(TrackData* data);
// The track change bits (the notification's change code) of going from `old` to `now`: the head
// always, the tail only with `all`. A number change is bit 0x100.
DWORD TrackDataChangeCode(const TrackData& old, const TrackData& now, BOOL all);

class CTrack : public CObject, public SongNode {
  DECLARE_SERIAL(CTrack)

 public:
  CTrack();
  explicit CTrack(CBrevanoDoc* doc);
  ~CTrack() override;
  CTrack(const CTrack&) = delete;
  CTrack& operator=(const CTrack&) = delete;

  void SetDocument(CBrevanoDoc* doc);
  BOOL SetData(const TrackData* data, BOOL all);
  BOOL SetDataLocked(const TrackData* data, BOOL all);
  BOOL CreateBlock(CBlock** block);
  // Inserts in start order, after blocks of equal start.
  POSITION InsertBlock(CBlock* block);
  // Links a block directly after `after` (head for null); the caller keeps the order sorted.
  POSITION InsertBlockAfter(POSITION after, CBlock* block);
  BOOL RemoveBlock(POSITION pos);
  void DeleteAllBlocks();
  void PrepareBlockCursors();

  const SongList<CBlock>& Blocks() const { return m_blocks; }
  CPluginManager* PluginManager() const { return m_plugins; }

  void Serialize(CArchive& ar) override;
  void Store(SongArchiveWriter& ar) const;
  void Load(SongArchiveReader& ar);

  CBrevanoDoc* m_doc = nullptr;
  TrackData m_data;

 private:
  SongList<CBlock> m_blocks;
  CPluginManager* m_plugins;
};
