/*
 * Serves as a thin front over the work data, the middle work data and the expression tree, none of
 * which it creates or deletes here. The text functions pick a whole tree, a track or a block and
 * let that object fill the list. For a conversion, SortExp or ReLinkExp must first fill the sorted
 * block through Gather; the ConvToWrk calls then run on that block alone. Functions return 0 on
 * success and 1 when an object they need is null.
 */
#include "kadel/expr/KadelExpMgr.h"

IMPLEMENT_DYNAMIC(CKadelExpMgr, CObject)

namespace {
constexpr unsigned long kAllRules = 2147483647;
}

// A negative block index asks for the whole track, while a negative track index is an error. The
// list is emptied before the lookup, so a failed lookup leaves it empty, but null work data leaves
// it as it was.
int CKadelExpMgr::WrkDump(CKadelWrk* wrk, int trkIndex, int blkIndex, CStringList& list, unsigned long opt1,
                          int opt2) {
  if (!wrk) return 1;
  list.RemoveAll();
  CKadelWrkTrk* trk = trkIndex >= 0 ? wrk->GetTrkAt(trkIndex) : nullptr;
  if (!trk) return 1;
  if (blkIndex < 0) return trk->GetStrList(list, opt1, opt2);
  CKadelWrkBlk* blk = trk->GetBlkAt(blkIndex);
  return blk ? blk->GetStrList(list, opt1, opt2) : 1;
}

int CKadelExpMgr::GetWrkStrList(int trkIndex, int blkIndex, CStringList& list, unsigned long opt1, int opt2) {
  return WrkDump(m_wrk, trkIndex, blkIndex, list, opt1, opt2);
}

int CKadelExpMgr::GetWrkStrList(CStringList& list, unsigned long opt1, int opt2) {
  if (!m_wrk) return 1;
  list.RemoveAll();
  return m_wrk->GetStrList(list, opt1, opt2);
}

int CKadelExpMgr::GetMidStrList(int trkIndex, int blkIndex, CStringList& list) {
  return WrkDump(m_midWrk, trkIndex, blkIndex, list, kAllRules, 0);
}

int CKadelExpMgr::GetMidStrList(CStringList& list) {
  if (!m_midWrk) return 1;
  list.RemoveAll();
  return m_midWrk->GetStrList(list, kAllRules, 0);
}

int CKadelExpMgr::GetExpStrList(int trkIndex, int blkIndex, CStringList& list) {
  if (!m_exp) return 1;
  list.RemoveAll();
  CKadelExpTrk* trk = trkIndex >= 0 ? m_exp->GetPtrByIndex(trkIndex) : nullptr;
  if (!trk) return 1;
  if (blkIndex < 0) return trk->GetStrList(list);
  CKadelExpBlk* blk = trk->GetPtrByIndex(blkIndex);
  return blk ? blk->GetStrList(list) : 1;
}

int CKadelExpMgr::GetExpStrList(CStringList& list) {
  if (!m_exp) return 1;
  list.RemoveAll();
  return m_exp->GetStrList(list);
}

// The first pair is the middle track found by track number, with the block index unchanged.
// Further pairs are the blocks grouped with that block. Once the first pair is stored, a missing
// table or block is no error and the count stays 1.
int CKadelExpMgr::GetMidTrkBlkNo(int trkIndex, int blkIndex, int* count, int* trkIndices, int* blkIndices) {
  if (!m_wrk || !m_midWrk || !count) return 1;
  *count = 0;
  CKadelWrkTrk* trk = trkIndex >= 0 ? m_wrk->GetTrkAt(trkIndex) : nullptr;
  if (!trk) return 1;
  const int midIndex = m_midWrk->GetOrigTrkIndex(trk->GetTrkNo());
  if (midIndex < 0) return 1;
  trkIndices[0] = midIndex;
  blkIndices[0] = blkIndex;
  *count = 1;
  if (!m_pasn || blkIndex < 0) return 0;
  CKadelWrkTrk* midTrk = m_midWrk->GetTrkAt(midIndex);
  CKadelWrkBlk* midBlk = midTrk ? midTrk->GetBlkAt(blkIndex) : nullptr;
  if (!midBlk) return 0;
  CKadelWrkBlk* blks[256] = {};
  int found = 0;
  if (!m_pasn->GetWrkBlkArray(midBlk, &found, blks)) return 0;
  // Starts at 1 because the first pair is already stored, so at most 256 pairs come out.
  for (int i = 1; i < found && i < 256; ++i) {
    CKadelWrkBlk* b = blks[i];
    CKadelWrkTrk* t = b ? b->GetOwner() : nullptr;
    if (!t) continue;
    trkIndices[*count] = m_midWrk->GetIndex(t);
    blkIndices[*count] = t->GetIndex(b);
    ++*count;
  }
  return 0;
}

// Uses the position records kept on the work block itself and needs no middle work data.
// Incomplete records are skipped, and finding none is an error.
int CKadelExpMgr::GetMidTrkBlkPos(int trkIndex, int blkIndex, int* count, POSITION* trkPositions,
                                  POSITION* blkPositions) {
  if (!count) return 1;
  *count = 0;
  if (!m_wrk || trkIndex < 0 || blkIndex < 0) return 1;
  CKadelWrkTrk* trk = m_wrk->GetTrkAt(trkIndex);
  CKadelWrkBlk* blk = trk ? trk->GetBlkAt(blkIndex) : nullptr;
  CKadelPosArray* positions = blk ? blk->GetOrigPosArray() : nullptr;
  if (!positions) return 1;
  for (int i = 0; i < positions->GetSize(); ++i) {
    CKadelPos* record = positions->GetAt(i);
    if (!record || !record->GetTrk() || !record->GetBlk()) continue;
    trkPositions[*count] = record->GetTrk();
    blkPositions[*count] = record->GetBlk();
    ++*count;
  }
  return *count ? 0 : 1;
}

// Both callers pass the middle work data on, so its absence is refused before anything is copied.
int CKadelExpMgr::Gather() {
  if (!m_exp || !m_sorted || !m_midWrk) return 1;
  return m_exp->CopyExp(m_sorted);
}

int CKadelExpMgr::SortExp(CStringList& order) {
  if (int rc = Gather()) return rc;
  return m_sorted->SortExp(order, m_midWrk);
}

int CKadelExpMgr::ReLinkExp() {
  if (int rc = Gather()) return rc;
  return m_sorted->ReLinkExp(m_midWrk);
}

int CKadelExpMgr::ConvToWrk() {
  // Must come before the pass: trills and turns record event numbers during it and look them up
  // again in ConvToWrk2.
  if (m_midWrk) m_midWrk->ChangeEvntNo(1);
  if (!m_sorted) return 1;
  m_sorted->SetProcDialog(m_view);
  return m_sorted->ConvToWrk();
}

int CKadelExpMgr::ConvToWrkCombine() { return m_sorted ? m_sorted->ConvToWrkCombine() : 1; }
int CKadelExpMgr::ConvToWrk2() { return m_sorted ? m_sorted->ConvToWrk2() : 1; }
int CKadelExpMgr::ConvToWrk3() { return m_sorted ? m_sorted->ConvToWrk3() : 1; }
