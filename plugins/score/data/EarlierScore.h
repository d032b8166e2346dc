// The score part of the earlier sequencer's song files (.tnq): the entry numbers its blocks
// carry, its track records with the blocks they place, and its score entries, read into
// articulation groups and the tables that put them on the song's tracks.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/afx/File.h"
#include "plugins/score/data/Art.h"

namespace zep::score {

// What one track record of the file says about its staff.
struct ImportedTrackInfo {
  BYTE kind = 0;
  BYTE instrument = 0;
  BYTE stringIndex = 0;
  BYTE stringCount = 0;
  BYTE openNotes[6] = {64, 59, 55, 50, 45, 40};
  BYTE channels[6] = {0, 1, 2, 3, 4, 5};
  BYTE staffChoice = 0;
  DWORD inUse = 1;
};

// The import's tables, kept until the score tracks are set up.
struct ImportTables {
  std::map<LONG, LONG> entryBlock;  // entry number -> block number
  std::map<LONG, LONG> blockTrack;  // block number -> track number
  std::map<LONG, ImportedTrackInfo> tracks;
  std::vector<LONG> linked;         // entries whose lines reach into other entries
  void Clear() {
    entryBlock.clear();
    blockTrack.clear();
    tracks.clear();
    linked.clear();
  }
};

// Makes the group of one entry, numbered like it; null on a memory failure.
using EntryGroupMaker = std::function<CArt*(LONG entry)>;

// Reads the file's score part: 1 when read to its end or its score chunk, 0 on a damaged or
// short file (what was built so far stays). Every length is bounded by its chunk and entry.
int ReadEarlierScore(CFile& file, const EntryGroupMaker& newGroup, ImportTables* tables);

}  // namespace zep::score
