// Score notes made from the song's note events: the note members an event's score attachment
// carries, and a performance event loaded from a host event record.
#pragma once

#include <cstring>
#include <new>

#include "interfaces/MPTypes.h"
#include "plugins/score/data/RealBlk.h"
#include "plugins/score/data/ScoreItem.h"

namespace zep::score {

inline void TakeAttachmentFields(const ScoreAttachment& a, CNote* note) {
  note->m_display0 = a.bytes4[0];
  note->m_attachByte5 = a.bytes4[1];
  note->m_display1 = a.bytes4[2];
  note->m_display2 = a.bytes4[3];
  note->m_attachByte8 = a.byte8;
  note->m_attachWord12 = a.words[0];
  note->m_attachWord16 = a.words[1];
  note->m_attachWord20 = a.words[2];
}

// A performance event loaded from a host event at the given time, its attachment naming the
// group; null on a memory failure or a kind a block cannot hold.
inline CEvnt* EventFromRecord(const tagMPEVENT& rec, LONG time, const ScoreAttachment& attach, LONG art) {
  tagEVNTDESC d{};
  d.time = time;
  d.kind = rec.kind;
  d.channel = rec.channel;
  d.length = rec.duration;
  std::memcpy(d.bytes, rec.bytes, 4);
  d.art = art;
  std::memcpy(d.attach4, attach.bytes4, 4);
  d.attach8 = attach.byte8;
  std::memcpy(d.attachWords, attach.words, sizeof d.attachWords);
  CEvnt* ev = nullptr;
  if (!CRealBlk::NewEvnt(&ev)) return nullptr;
  if (!ev->SetFromEvent(d)) {
    delete ev;
    return nullptr;
  }
  return ev;
}

inline void ReleaseRecordAttachment(tagMPEVENT* rec) {
  if (rec->attach) rec->attach->Release();
  rec->attach = nullptr;
}

}  // namespace zep::score
