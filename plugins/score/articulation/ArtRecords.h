// Blank parameter and technique records for the items of an articulation group: the format
// byte, then the character "0" in every other byte, so that every section is set up on first
// use.
#pragma once

#include "plugins/score/data/Art.h"

namespace zep::score {

// An item whose record is empty gets a blank one of the shape; any other is left alone.
BOOL EnsureNoteRecord(CScoreItem* item);
BOOL EnsureDynRecord(CScoreItem* item);
BOOL EnsureTempoRecord(CScoreItem* item);
BOOL EnsureTechniqueRecord(CScoreItem* item);
// Blank records of the group's shape (chosen by its first item) for every item that is not
// a recorded performance.
BOOL PrepareRecords(CArt* group);

}  // namespace zep::score
