// The score objects and staff settings in and out of the records the staff window exchanges.
#pragma once

#include "interfaces/ScoreData.h"
#include "plugins/score/data/Art.h"
#include "plugins/score/data/StaffInfo.h"

namespace zep::score {

// Fills the record with task-memory copies of the 129 strings (an empty one as a lone
// terminator). An allocation failure ends the filling early; what was allocated is the
// caller's all the same.
void FillStaffInfoRecord(const CStaffInfo& info, STAFFINFORECORD* record);
// Copies the record into the settings and frees each of its strings.
void TakeStaffInfoRecord(STAFFINFORECORD* record, CStaffInfo* info);

// The common part for any object; class, grace kind and voice only where they belong.
void FillScoreItemRecord(const CArt& group, const CScoreItem& item, SCOREITEMRECORD* record);
// Text null when the mark has none (or an empty one); the extra block only when present.
// 0 when the text cannot be copied.
int FillScoreMarkRecord(const CArt& group, const CMark& mark, SCOREMARKRECORD* record);

// A mark from a received record; the record's text is copied and then freed.
CMark* MarkFromRecord(SCOREMARKRECORD* record);
CGrace* GraceFromData(const GRACEDATA& data);

}  // namespace zep::score
