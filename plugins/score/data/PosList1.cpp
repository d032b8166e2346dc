/*
 * Gives both classes runtime class records and creation by class.
 */
#include "plugins/score/data/PosList1.h"

namespace zep::score {

IMPLEMENT_DYNCREATE(CPos1, CObject)
IMPLEMENT_DYNCREATE(CPosList1, CObject)

}  // namespace zep::score
