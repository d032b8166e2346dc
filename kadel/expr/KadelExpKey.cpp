/*
 * Shifts the keys of a list of target notes and supplies the shift as a text parameter. The base
 * class keeps the targets and finds their block; CKadelExpKeySft adds the amount and rewrites each
 * note's own key together with its head and tail keys.
 */
#include "kadel/expr/KadelExpKey.h"

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpRef.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/work/KadelTexts.h"

namespace et = zep::kadel::exptext;

IMPLEMENT_DYNAMIC(CKadelExpKey, CKadelExpEvnt)
IMPLEMENT_DYNAMIC(CKadelExpKeySft, CKadelExpKey)

CKadelWrkBlk* CKadelExpKey::GetTargetWrkBlk() const {
  CKadelEvntList* list = m_targets.Get();
  CKadelWrk* wrk = GetMidWrkPtr();
  if (!list || list->IsEmpty() || !wrk) return nullptr;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    // Membership is tested first, since a listed note may no longer exist.
    if (e && wrk->IsEvntPos(e)) return e->GetOwner();
  }
  return nullptr;
}

void CKadelExpKey::CopyFrom(const CKadelExpKey& other) {
  CKadelExpEvnt::CopyFrom(other);
  ClearEvntList();
  CopyEvntList(other.GetWrkEvntListPtr());
}

void CKadelExpKeySft::CopyFrom(const CKadelExpKeySft& other) {
  CKadelExpKey::CopyFrom(other);
  m_shift = other.m_shift;
}


int CKadelExpKeySft::SetKeyHead(CKadelWrk* wrk, CKadelWrkEvnt* e, BYTE key) {
  return zep::kadel::ref::SetKeyHead(wrk, e, key);
}

int CKadelExpKeySft::SetKeyTail(CKadelWrk* wrk, CKadelWrkEvnt* e, BYTE key) {
  return zep::kadel::ref::SetKeyTail(wrk, e, key);
}

int CKadelExpKeySft::ConvToWrk() {
  if (m_shift == 0) return 0;
  CKadelEvntList* list = GetWrkEvntListPtr();
  if (!list) return 1;
  CKadelWrkBlk* blk = GetTargetWrkBlk();
  CKadelWrk* wrk = blk ? blk->GetWrk() : nullptr;
  int result = 0;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (!e) continue;
    // The mask drops the channel, so 0x90 to 0x9F all count as notes.
    if ((e->GetStatus() & 0xF0) == 0x90) {
      // The shift byte is read as signed: 0xFE is -2 and takes key 60 to 58. Key 126 shifted by 5
      // gives 131, which is limited to 127.
      const auto sum = static_cast<short>(e->GetPost1() + static_cast<signed char>(m_shift));
      const auto key = static_cast<BYTE>(sum < 0 ? 0 : sum > 127 ? 127 : sum);
      e->SetPost1(key);
      SetKeyTail(wrk, e, key);
      SetKeyHead(wrk, e, key);
    } else {
      Report(zep::kadel::text::kEditStage1, et::kNotANote, "ConvToWrk",
             CString(et::kNoteEvntIs) + et::Num(static_cast<long>(e->GetEvntNo())));
      // The loop goes on, so later notes are still shifted.
      result = 1;
    }
  }
  return result;
}

int CKadelExpUtil::GetExpKeySftParam(CKadelExpKeySft* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  // Written as a signed number after the events, so 0xFE appears as -2.
  params.AddTail(et::Num(static_cast<signed char>(e->GetShift())));
  return 0;
}
