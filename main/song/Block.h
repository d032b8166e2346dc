// A block: a stretch of a track holding events whose times count from the block's start. A
// normal block owns its events; a link block owns none and plays its source block's events.
#pragma once

#include <map>
#include <string>

#include "main/song/SongEvent.h"

class CBrevanoDoc;

inline constexpr DWORD BLOCK_NORMAL = 2;
inline constexpr DWORD BLOCK_LINK = 4;
// The record state that leaves a block out of playback (set by the recorders on the blocks a
// take replaces, and by an audition on every block it does not play).
inline constexpr DWORD kBlockMuted = 1;
inline constexpr COLORREF kDefaultBlockColour = 0xCDCDCD;

struct BlockData {
  DWORD type = BLOCK_NORMAL;
  int start = 0;
  int end = 0;
  DWORD recordState = 0;
  POSITION linkTrack = nullptr;  // track of the source block; a track index while loading
  POSITION linkBlock = nullptr;  // the source block; a block index while loading
  std::string name;
  COLORREF colour = kDefaultBlockColour;

  // Copies everything but the colour.
  void CopyHead(const BlockData& other);
};
void InitBlockData(BlockData* data);

// The play cursor of a block for one song position (audio region, fades, volume, pan).
struct BlockCursor {
  POSITION audioEvent = nullptr;
  std::string wavePath;
  int64_t regionStart = 0;
  int64_t regionEnd = 0;
  int64_t filePosition = 0;
  POSITION nextEvent = nullptr;
  int64_t playFrom = 0;
  int64_t fadeInEnd = 0;
  int64_t fadeOutStart = 0;
  int64_t playTo = 0;
  BYTE startVolume = 128;  // 128 = none
  BYTE endVolume = 128;
  BYTE pan = 128;
  // The audio schedule's own state: the last volume sent and the offset it was sent at.
  BYTE lastLevel = 128;
  int64_t lastOffset = 0;
};

class CBlock : public CObject, public SongNode {
  DECLARE_SERIAL(CBlock)

 public:
  CBlock();
  explicit CBlock(CBrevanoDoc* doc);
  ~CBlock() override;
  CBlock(const CBlock&) = delete;
  CBlock& operator=(const CBlock&) = delete;

  static BOOL CreateEvent(CSongEvent** event);

  BOOL SetData(const BlockData* data, BOOL withColour);
  BOOL SetDataLocked(const BlockData* data, BOOL withColour);
  // Inserts in time order (after the events of equal time) and updates the play cursor.
  // Null for a link block.
  POSITION AddEvent(CSongEvent* event);
  POSITION InsertEventSorted(CSongEvent* event);
  // Links an event directly after `after` (head for null); the caller keeps the order sorted.
  POSITION InsertEventAfter(POSITION after, CSongEvent* event);
  BOOL RemoveEvent(POSITION pos);
  void DeleteAllEvents();
  int GetContentEnd() const;
  void PrepareCursor(int tick);

  const SongList<CSongEvent>& Events() const { return m_events; }
  // The list the block plays: the source's for a link block (null when unresolved).
  const SongList<CSongEvent>* PlayedEvents() const { return m_data.type == BLOCK_LINK ? m_sourceList : &m_events; }

  void Serialize(CArchive& ar) override;
  void Store(SongArchiveWriter& ar) const;
  void Load(SongArchiveReader& ar);

  CBrevanoDoc* m_doc = nullptr;
  BlockData m_data;
  const SongList<CSongEvent>* m_sourceList = nullptr;
  BlockCursor m_cursor;

 private:
  POSITION Link(POSITION after, CSongEvent* event);
  void Unlink(POSITION pos);
  SongList<CSongEvent> m_events;
  void BuildTimeIndex();
  // time -> last event of that time in the list. Built on the first insertion that is not an
  // append, so that blocks filled in time order (files, recording) never pay for it.
  std::map<int, CSongEvent*> m_lastAtTime;
  bool m_timeIndexed = false;
};
