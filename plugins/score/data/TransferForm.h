// The stored forms of the transfer storage: one host event record (its time, channel, kind and
// by kind its path and region, its data, or its length and four data bytes) and one group with
// its objects and events.
#pragma once

#include "interfaces/MPTypes.h"
#include "platform/afx/Archive.h"
#include "plugins/score/data/Art.h"

namespace zep::score {

void StoreTransferEvent(CArchive& ar, const tagMPEVENT& record, LONG time);
// The record is cleared first and owns what it reads (task memory); 0 for an audio event
// without its path, which reads as the empty kind. A claimed data length costs only the bytes
// present.
int LoadTransferEvent(CArchive& ar, tagMPEVENT* record);
// The group's number, live flag, block index, the given time, its objects and its events.
void StoreGroupTransfer(CArchive& ar, const CArt& group, LONG time);
// Objects and events appended to the group; the stored number and time come back apart.
void LoadGroupTransfer(CArchive& ar, CArt* group, LONG* art, LONG* time);

}  // namespace zep::score
