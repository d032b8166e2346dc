/*
 * Holds the state of the fingering rules: two switches, the open strings' keys and the string
 * count. The constructor gives the base the numbers BuildSet and BuildSub answer for, then sets
 * the defaults. Serialize writes the four fields in the order LoadVer1345 reads them, so the two
 * must change together, while LoadLayout maps older layouts onto the same fields.
 */
#include <algorithm>
#include <iterator>

#include "kadel/params/KadelRulPrm.h"
#include "kadel/params/KadelRulPrmGuitar.h"

using zep::kadel::prm::Reader;
using zep::kadel::prm::Writer;

namespace {
constexpr int8_t kStandardTuning[6] = {64, 59, 55, 50, 45, 40};
}  // namespace

CKadelRulPrmFngr::CKadelRulPrmFngr()
    : CKadelRulPrm(KadelNumbers({{140, 141}, {151, 152}, {400, 409}, {412, 412}, {414, 417}, {420, 422}}),
                   KadelNumbers({{1, 8}})) {
  SetDefault();
}

void CKadelRulPrmFngr::SetDefault() {
  Clear();
  m_FngrMonoSw = 0;
  m_FngrChordSw = 1;
  std::copy(std::begin(kStandardTuning), std::end(kStandardTuning), m_OpenGenKey);
  m_GenNum = 6;
}

int CKadelRulPrmFngr::StringCount() const { return std::clamp<int>(m_GenNum, 1, 6); }

void CKadelRulPrmFngr::Serialize(CArchive& ar) {
  if (ar.IsStoring()) Writer{ar}.All(m_FngrMonoSw, m_FngrChordSw, m_OpenGenKey, m_GenNum);
}

void CKadelRulPrmFngr::LoadVer1345(CArchive& ar) {
  if (ar.IsLoading()) Reader{ar}.All(m_FngrMonoSw, m_FngrChordSw, m_OpenGenKey, m_GenNum);
}

void CKadelRulPrmFngr::LoadLayout(CArchive& ar, int reader) {
  if (!ar.IsLoading()) return;
  if (reader >= 1345) return LoadVer1345(ar);
  const Reader r{ar};
  // Older layouts hold values with no field here; they are read into these two only to keep the
  // stream in step for what follows.
  double real = 0;
  int32_t word = 0;
  if (reader >= 1320) {
    r.All(m_FngrMonoSw, m_FngrChordSw, m_OpenGenKey);
  } else if (reader >= 1279) {
    r.All(m_FngrMonoSw, real, m_FngrChordSw, real);
    if (reader >= 1281 && reader < 1303) r.All(word, real, word, real);
    if (reader >= 1291) r(m_OpenGenKey);
    if (reader == 1281) std::copy(std::begin(kStandardTuning), std::end(kStandardTuning), m_OpenGenKey);
  } else {
    r.All(word, real, m_FngrChordSw, real);
    m_FngrMonoSw = m_FngrChordSw;
  }
  if (reader >= 1281) m_GenNum = 6;
}
