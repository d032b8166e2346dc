#include "plugins/score/data/StaffInfo.h"

#include <cstring>

namespace zep::score {

void CStaffInfo::Init() {
  static constexpr BYTE kStringMap[6] = {0, 1, 2, 3, 4, 5};
  static constexpr BYTE kTuning[6] = {64, 59, 55, 50, 45, 40};  // highest string first
  m_staffByte1 = 0;
  m_staffByte2 = 0;
  m_staffWord1 = 0;
  m_trackState = 5;
  m_staffWord2 = 272;
  m_staffByte3 = 15;
  m_splitNote = 60;
  std::memcpy(m_stringMap, kStringMap, sizeof m_stringMap);
  m_staffByte4 = 0;
  std::memcpy(m_tuning, kTuning, sizeof m_tuning);
  m_stringCount = 6;
  m_instrumentType = "--";
  m_staffValue1 = 4;
  m_staffValue2 = 6;
}

}  // namespace zep::score
