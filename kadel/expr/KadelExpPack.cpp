/*
 * Writes a packed parameter value at the target notes and adjusts the same parameter's events up
 * to the next note. Convert decodes the type byte into flags, Walk turns targets into start times,
 * and Change edits one block. A nonzero result stops the walk and is reported by Convert; edits
 * already made are not undone here. The functions at the end list an expression's fields as text
 * parameters.
 */
#include "kadel/expr/KadelExpPack.h"

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"

namespace et = zep::kadel::exptext;

// IsKindOf follows the base named in the second argument, so it has to match the class
// declaration.
IMPLEMENT_DYNAMIC(CKadelExpPack, CKadelExpStres)
IMPLEMENT_DYNAMIC(CKadelExpPackNrpnNoteCreAbs, CKadelExpPack)
IMPLEMENT_DYNAMIC(CKadelExpPackRpnNoteCreAbs, CKadelExpPack)
IMPLEMENT_DYNAMIC(CKadelExpPackNrpnNoteCreRel, CKadelExpPack)
IMPLEMENT_DYNAMIC(CKadelExpPackRpnNoteCreRel, CKadelExpPack)

void CKadelExpPack::CopyFrom(const CKadelExpPack& other) {
  CKadelExpStres::CopyFrom(other);
  m_type = other.m_type;
  m_msb = other.m_msb;
  m_lsb = other.m_lsb;
  m_value = other.m_value;
}

int CKadelExpPack::Change(CKadelWrkBlk* blk, int64_t start, int64_t noteTime, BYTE status, bool relative, char add,
                          BYTE temporary, BYTE clear, BYTE shift) {
  if (!GetOwnerBlk() || !blk) return 1;
  CKadelWrk* wrk = blk->GetWrk();
  CKadelEvntList* list = blk->GetEvntList();
  if (!wrk || !list) return 1;
  BYTE value = m_value;
  if (relative) {
    // Read before the delete at start, which could remove the event the sum rests on. The result
    // is held to 0..127: 120 plus 10 gives 127, 5 plus -10 gives 0.
    const int sum = CKadelWrkUtil::GetFrontPackedVal(list, start + 1, status, m_msb, m_lsb) + add;
    value = static_cast<BYTE>(sum < 0 ? 0 : sum > 127 ? 127 : sum);
  }
  int64_t restore = noteTime;
  int found = 0;
  if (int rc = CKadelWrkUtil::GetNearNoteTime2(blk, 13, &restore, &found)) return rc;
  // The span ends five ticks ahead of the time found: 480 gives 475, and 3 gives 0 rather than a
  // negative time.
  restore = restore > 5 ? restore - 5 : 0;
  // Has to be read before the edits below, or it could pick up the new value or a shifted one.
  const BYTE old = temporary ? CKadelWrkUtil::GetFrontPackedVal(list, restore + 1, status, m_msb, m_lsb) : 0;
  if (int rc = CKadelWrkUtil::DelPackedTime(blk, start, status, m_msb, m_lsb)) return rc;
  if (int rc = CKadelWrkUtil::CrePackedTime(wrk, blk, start, status, m_msb, m_lsb, value)) return rc;
  const bool shifting = relative && shift;
  if (!temporary) {
    if (clear) return CKadelWrkUtil::DelPackedTimeArea(blk, start + 1, restore - 1, status, m_msb, m_lsb);
    if (shifting) return CKadelWrkUtil::ShiftPackedEvnt(blk, status, m_msb, m_lsb, start + 1, restore - 1, add);
    return 0;
  }
  if (clear) {
    // This span takes in the restore tick, so the old value written there meets no leftover event;
    // the other branch deletes that tick separately.
    if (int rc = CKadelWrkUtil::DelPackedTimeArea(blk, start + 1, restore, status, m_msb, m_lsb)) return rc;
  } else {
    if (shifting) {
      if (int rc = CKadelWrkUtil::ShiftPackedEvnt(blk, status, m_msb, m_lsb, start + 1, restore - 1, add)) return rc;
    }
    if (int rc = CKadelWrkUtil::DelPackedTime(blk, restore, status, m_msb, m_lsb)) return rc;
  }
  // With no next note found nothing is written back, and the new value runs on.
  return found ? CKadelWrkUtil::CrePackedTime(wrk, blk, restore, status, m_msb, m_lsb, old) : 0;
}

int CKadelExpPack::Walk(BYTE status, LONG offset, bool relative, char add, BYTE temporary, BYTE clear, BYTE shift,
                        bool start64) {
  CKadelEvntList* list = GetWrkEvntListPtr();
  if (!list) return 1;
  // Stays 1 when the list is empty or holds just null or ownerless events.
  int result = 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (!e || !e->GetOwner()) continue;
    // 480 with offset -10 gives 470 in both forms, and 5 gives -5, raised to 0 below; they differ
    // once the sum leaves the 32-bit range.
    int64_t start = start64 ? e->GetTime() + offset
                            : static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(e->GetTime()) +
                                                                        static_cast<uint32_t>(offset)));
    if (start < 0) start = 0;
    result = Change(e->GetOwner(), start, e->GetTime(), status, relative, add, temporary, clear, shift);
    if (result) break;
  }
  return result;
}

int CKadelExpPack::Convert(BYTE status, LONG offset, bool relative, char add, bool start64) {
  // Type 0 turns the three flags on; type 2 keeps the other events, so that shift can take effect.
  const BYTE temporary = (m_type & 1) ? 0 : 1;
  const BYTE clear = (m_type & 2) ? 0 : 1;
  const BYTE shift = (m_type & 4) ? 0 : 1;
  const int rc = Walk(status, offset, relative, add, temporary, clear, shift, start64);
  if (rc)
    Report(zep::kadel::text::kEditStage1, status == 0x10 ? et::kNrpnAtTimeFailed : et::kRpnAtTimeFailed,
           status == 0x10 ? "ConvToWrk => CreWrkPackNrpn" : "ConvToWrk => CreWrkPackRpn", "");
  return rc;
}

namespace {
template <class T>
int PackParams(T* e, CStringList& params, long last) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(e->GetType()));
  params.AddTail(et::Num(e->GetMSB()));
  params.AddTail(et::Num(e->GetLSB()));
  params.AddTail(et::Num(e->GetTime()));
  params.AddTail(et::Num(last));
  return 0;
}
}  // namespace

int CKadelExpUtil::GetExpPackNrpnNoteCreAbsParam(CKadelExpPackNrpnNoteCreAbs* e, CStringList& params) {
  return PackParams(e, params, e ? e->GetVal() : 0);
}
int CKadelExpUtil::GetExpPackRpnNoteCreAbsParam(CKadelExpPackRpnNoteCreAbs* e, CStringList& params) {
  return PackParams(e, params, e ? e->GetVal() : 0);
}
int CKadelExpUtil::GetExpPackNrpnNoteCreRelParam(CKadelExpPackNrpnNoteCreRel* e, CStringList& params) {
  // The cast keeps a negative add negative even where plain char is unsigned: -3 is listed as -3,
  // not 253.
  return PackParams(e, params, e ? static_cast<signed char>(e->GetAdd()) : 0);
}
int CKadelExpUtil::GetExpPackRpnNoteCreRelParam(CKadelExpPackRpnNoteCreRel* e, CStringList& params) {
  return PackParams(e, params, e ? static_cast<signed char>(e->GetAdd()) : 0);
}
