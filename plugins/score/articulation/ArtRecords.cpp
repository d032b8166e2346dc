/*
 * Fills empty record strings with blank ones, so that the record updates have something of the
 * right length to write into. Each public function pairs one of an item's two strings with a size
 * query, and EnsureRecord does the work. PrepareRecords takes the parameter shape from the first
 * item and uses it for the whole group, together with the technique record.
 */
#include "plugins/score/articulation/ArtRecords.h"

#include "plugins/score/articulation/ArtParam.h"

namespace zep::score {

namespace {

using SizeQuery = BOOL (CArtParam::*)(BYTE*) const;

BOOL EnsureRecord(CString* record, SizeQuery size) {
  if (record->GetLength() != 0) return TRUE;
  CArtParam param;
  BYTE n = 0;
  if (!(param.*size)(&n)) return FALSE;
  CString blank = CArtCurve::FillString(n);
  blank.SetAt(0, static_cast<char>(CArtParam::kFormat));
  *record = blank;
  return TRUE;
}

}  // namespace

BOOL EnsureNoteRecord(CScoreItem* item) {
  return item ? EnsureRecord(&item->m_params, &CArtParam::GetNoteRecordSize) : FALSE;
}
BOOL EnsureDynRecord(CScoreItem* item) {
  return item ? EnsureRecord(&item->m_params, &CArtParam::GetDynRecordSize) : FALSE;
}
BOOL EnsureTempoRecord(CScoreItem* item) {
  return item ? EnsureRecord(&item->m_params, &CArtParam::GetTempoRecordSize) : FALSE;
}
BOOL EnsureTechniqueRecord(CScoreItem* item) {
  return item ? EnsureRecord(&item->m_technique, &CArtParam::GetTechniqueRecordSize) : FALSE;
}

BOOL PrepareRecords(CArt* group) {
  if (!group) return FALSE;
  // Groups that start with a note, and marks not singled out below, use the note shape.
  BOOL (*shape)(CScoreItem*) = EnsureNoteRecord;
  if (const CScoreItem* first = group->m_objects.GetHead(); first && first->IsKindOf(RUNTIME_CLASS(CMark))) {
    const BYTE kind = static_cast<const CMark*>(first)->m_kind;
    if (kind == 43 || kind == 44)
      shape = EnsureTempoRecord;
    else if (!first->m_recorded && (kind <= 16 || kind == 26 || kind == 27))
      shape = EnsureDynRecord;
  }
  for (POSITION pos = group->m_objects.GetHeadPosition(); pos;) {
    CScoreItem* item = group->m_objects.GetNext(pos);
    if (!item) return FALSE;
    if (item->m_recorded) continue;
    // The first failure ends the walk; items before it keep their new records.
    if (!shape(item) || !EnsureTechniqueRecord(item)) return FALSE;
  }
  return TRUE;
}

}  // namespace zep::score
