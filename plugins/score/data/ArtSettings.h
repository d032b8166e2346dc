// The articulation object the score data hands a group to when its performance must be made
// anew: it works out each symbol's articulation and fills the objects' performance and
// controller blocks. The score operations reach articulation only through these calls.
#pragma once

#include "interfaces/MPTypes.h"

class CScoreDoc;

namespace zep::score {

class CArt;

class CArtSettings {
 public:
  explicit CArtSettings(LONG ticksPerQuarter) : m_nTicksPerQuarter(ticksPerQuarter) {}

  // Shows the setup of the requested symbol; 1 when it was confirmed, 0 when there is none
  // to show or it was cancelled.
  int Generate(POSITION track, POSITION block, CArt* group, LONG index, CScoreDoc* doc);
  // Generates the group's blocks after a confirmed setup; 1 for success.
  int Apply(POSITION track, POSITION block, CArt* group, CScoreDoc* doc);
  // Refills the blocks of every object of the group that is not a recorded performance.
  int Rebuild(POSITION track, POSITION block, CArt* group, CScoreDoc* doc);

  LONG m_nTicksPerQuarter;
};

}  // namespace zep::score
