/*
 * Links an expression event to the work data it changes, and describes that event as one line of
 * text. Work data is reached by two routes: up through the owner block, or through the
 * port/channel entry, which holds the middle work blocks and leads on to the common ones. Both
 * routes climb from block to track to work data, and a missing link gives null. The conversion
 * passes of the derived kinds build on these lookups and send their failures through Report.
 */
#include "kadel/expr/KadelExpEvnt.h"

#include "kadel/expr/KadelExp.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/shell/KadelErr.h"

IMPLEMENT_DYNAMIC(CKadelExpEvnt, CObject)

void CKadelExpEvnt::CopyFrom(const CKadelExpEvnt& other) {
  m_evntType = other.m_evntType;
  m_tgNeed = other.m_tgNeed;
  // Only the pointer is copied, so both events then share one entry: a middle block set through
  // one is seen through the other.
  m_pasn = other.m_pasn;
}

void CKadelExpEvnt::GetPos(POSITION* trkPos, POSITION* blkPos, POSITION* evntPos) const {
  if (evntPos) *evntPos = m_pos;
  if (!m_owner) return;
  if (blkPos) *blkPos = m_owner->GetPosBlk();
  if (CKadelExpTrk* trk = m_owner->GetOwnerTrk(); trk && trkPos) *trkPos = trk->GetPosTrk();
}

// Climbs from middle block 0 to its work data, then finds the block with the same track and block
// numbers in `wrk`. The entry is written only once that block is found, so a result of 1 leaves
// the old link in place.
int CKadelExpEvnt::ReLinkWrkBlk(CKadelWrk* wrk) {
  if (!m_pasn || !wrk) return 1;
  CKadelWrkBlk* blk = m_pasn->GetWrkBlkAt(0);
  CKadelWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
  CKadelWrk* old = trk ? trk->GetOwner() : nullptr;
  if (!old) return 1;
  if (old == wrk) return 0;
  CKadelWrkTrk* newTrk = wrk->GetOrigTrk(trk->GetTrkNo());
  CKadelWrkBlk* newBlk = newTrk ? newTrk->GetBlk(blk->GetBlkNo()) : nullptr;
  if (!newBlk) return 1;
  m_pasn->Set(0, newBlk);
  return 0;
}

int CKadelExpEvnt::GetStrList(CStringList& list) {
  CStringList params;
  // The list is touched only after the parameters were collected, so a failing kind adds no
  // half-written line. Event 3 with parameters 60 and 2 gives "e3:", the class name, then "( 60, 2
  // )".
  if (int rc = CKadelExpUtil::GetEvntParam(this, params)) return rc;
  CString line;
  line.Format("e%d:", static_cast<int>(m_evntNo));
  line += GetClassName() + "( ";
  bool first = true;
  for (POSITION p = params.GetHeadPosition(); p;) {
    if (!first) line += ", ";
    first = false;
    line += params.GetNext(p);
  }
  line += " )";
  list.AddTail(line);
  return 0;
}

void CKadelExpEvnt::SetErrMsgList() {
  CStringList lines;
  GetStrList(lines);
  // The result of GetStrList is not needed here, because an empty list already tells that no line
  // was built.
  if (lines.IsEmpty()) return;
  CKadelErr::Set(5, lines.GetHead(), "", "", "");
}

int CKadelExpEvnt::GetOwner(CKadelExpBlk** out) const {
  if (out) *out = m_owner;
  return 1;
}

int CKadelExpEvnt::GetPasnData(CKadelPasnData** out) const {
  if (out) *out = m_pasn;
  return 1;
}

namespace {
CKadelWrk* WrkOf(CKadelWrkBlk* blk) {
  CKadelWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
  return trk ? trk->GetOwner() : nullptr;
}

}  // namespace

CKadelWrkBlk* zep::kadel::NewBlkBeside(CKadelWrkBlk* blk, BYTE partKind) {
  CKadelWrk* wrk = WrkOf(blk);
  if (!wrk) return nullptr;
  CKadelWrkTrk* trk = wrk->NewTrk(partKind);
  return trk ? trk->NewBlk() : nullptr;
}

CKadelWrkBlk* CKadelExpEvnt::NewMidWrkBlk(unsigned long index, BYTE partKind, CKadelWrkBlk* blk) {
  CKadelWrkBlk* made = zep::kadel::NewBlkBeside(blk, partKind);
  if (made) SetMidWrkBlk(index, made);
  return made;
}

CKadelWrkBlk* CKadelExpEvnt::NewMidCommonWrkBlk(unsigned long index, BYTE partKind, CKadelWrkBlk* blk) {
  CKadelWrkBlk* made = zep::kadel::NewBlkBeside(blk, partKind);
  // The original block goes along as the source, so the common entry records the pair rather than
  // the new block alone.
  if (made) SetMidCommonWrkBlk(index, made, blk);
  return made;
}

int CKadelExpEvnt::GetMidWrkBlk(unsigned long index, CKadelWrkBlk** out) const {
  if (out) *out = GetMidWrkBlkPtr(index);
  return 1;
}

CKadelWrkBlk* CKadelExpEvnt::GetMidWrkBlkPtr(unsigned long index) const {
  // The bound is tested while the index is still unsigned, before the cast to int. With two
  // blocks, 0 and 1 pass and 2 gives null.
  if (!m_pasn || index >= m_pasn->GetBlkNum()) return nullptr;
  return m_pasn->GetWrkBlkAt(static_cast<int>(index));
}

void CKadelExpEvnt::SetMidWrkBlk(unsigned long index, CKadelWrkBlk* blk) {
  if (m_pasn) m_pasn->Set(index, blk);
}

namespace {
CKadelPasnCommon* CommonOf(CKadelPasnData* pasn) {
  CKadelPasn* owner = pasn ? pasn->GetPasn() : nullptr;
  return owner ? owner->GetCommonPtr() : nullptr;
}
}  // namespace

int CKadelExpEvnt::GetMidCommonWrkBlk(unsigned long index, CKadelWrkBlk** out) const {
  if (out) *out = GetMidCommonWrkBlkPtr(index);
  return 1;
}

CKadelWrkBlk* CKadelExpEvnt::GetMidCommonWrkBlkPtr(unsigned long index) const {
  CKadelPasnCommon* common = CommonOf(m_pasn);
  if (!common || index >= common->GetBlkNum()) return nullptr;
  return common->GetWrkBlkAt(static_cast<int>(index));
}

void CKadelExpEvnt::SetMidCommonWrkBlk(unsigned long index, CKadelWrkBlk* mid, CKadelWrkBlk* src) {
  if (CKadelPasnCommon* common = CommonOf(m_pasn)) common->Set(index, mid, src);
}

void CKadelExpEvnt::EntryMidCommonWrkBlk(unsigned long index, CKadelWrkBlk* src) {
  if (CKadelPasnCommon* common = CommonOf(m_pasn)) common->Entry(index, src);
}

int CKadelExpEvnt::GetMidWrk(CKadelWrk** out) const {
  if (out) *out = GetMidWrkPtr();
  return 1;
}

CKadelWrk* CKadelExpEvnt::GetMidWrkPtr() const { return WrkOf(GetMidWrkBlkPtr(0)); }

int CKadelExpEvnt::GetWrk(CKadelWrk** out) const {
  if (out) *out = GetWrkPtr();
  return 1;
}

CKadelWrk* CKadelExpEvnt::GetWrkPtr() const { return m_owner ? WrkOf(m_owner->GetWrkBlkPtr()) : nullptr; }

void CKadelExpEvnt::GetClassName(CString* name) const {
  if (name) *name = GetClassName();
}

CString CKadelExpEvnt::GetClassName() const { return GetRuntimeClass()->m_lpszClassName; }

CKadelWrk* CKadelExpEvnt::GetParamWrk() const {
  // An event without an owner, or whose owner block has no linked work block, falls back on middle
  // block 0.
  CKadelWrk* wrk = GetWrkPtr();
  return wrk ? wrk : GetMidWrkPtr();
}

void CKadelExpEvnt::Report(CString msg, CString detail, CString where, CString value) {
  if (GetErrKind() == 0) DispErrMsg(msg, detail, where, value);
}
