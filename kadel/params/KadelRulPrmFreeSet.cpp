/*
 * Holds one record of a switch, a text, a number and a name. Serialize writes the fields in
 * exactly the order in which Record1253 reads them back, so the two must change together.
 */
#include "kadel/params/KadelRulPrmGuitar.h"

using zep::kadel::prm::Reader;
using zep::kadel::prm::Writer;

CKadelRulPrmFreeSet::CKadelRulPrmFreeSet() : CKadelRulPrm({}, {}) { SetDefault(); }

void CKadelRulPrmFreeSet::SetDefault() {
  m_text.Empty();
  m_FreeSetSw = 0;
}

void CKadelRulPrmFreeSet::Serialize(CArchive& ar) {
  if (!ar.IsStoring()) return;
  Writer{ar}(m_FreeSetSw);
  ar << m_text;
  Writer{ar}(static_cast<int32_t>(m_setNo));
  ar << m_name;
}

template <class F>
void CKadelRulPrmFreeSet::Record1253(F f, int32_t& place) {
  f.All(m_FreeSetSw, m_text, place, m_name);
}

void CKadelRulPrmFreeSet::LoadVer1253(CArchive& ar) {
  if (!ar.IsLoading()) return;
  int32_t place = 0;
  Record1253(Reader{ar}, place);
  m_setNo = place;
}

void CKadelRulPrmFreeSet::MeasureVer1253(const zep::kadel::prm::Measure& m) {
  int32_t place = 0;
  Record1253(m, place);
}

void CKadelRulPrmFreeSet::LoadVer1251(CArchive& ar) {
  if (!ar.IsLoading()) return;
  Reader{ar}(m_FreeSetSw);
  // The 1.251 reader takes just the switch, so the number and name are reset here and don't linger
  // from an earlier load.
  m_setNo = 0;
  m_name.Empty();
}
