/*
 * Gives a track's staff its defaults and archives it together with its percussion tables. Init
 * sets the plain fields and the two string tables, then passes the object to FillPercussionSet.
 * Serialize handles the fields, then the tables, with neither counts nor a version stored, so its
 * storing and loading halves must list the same members in the same order.
 */
#include "plugins/score/data/StaffInfo.h"

#include <cstring>

#include "plugins/score/data/Percussion.h"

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
  // The size copied is the member's, so the constant table must be at least that long; both hold
  // six bytes.
  std::memcpy(m_stringMap, kStringMap, sizeof m_stringMap);
  m_staffByte4 = 0;
  std::memcpy(m_tuning, kTuning, sizeof m_tuning);
  m_stringCount = 6;
  m_instrumentType = "--";
  m_staffValue1 = 4;
  m_staffValue2 = 6;
  FillPercussionSet(this, PercussionFilePath());
}

}  // namespace zep::score

namespace zep::score {

void CPercNote::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_group << m_style << m_name;
  else
    ar >> m_group >> m_style >> m_name;
}

void CPercGroupe::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_bytes[0] << m_bytes[1] << m_bytes[2] << m_value;
  else
    ar >> m_bytes[0] >> m_bytes[1] >> m_bytes[2] >> m_value;
}

void CStaffInfo::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_staffByte1 << m_staffByte2 << m_staffWord1 << m_trackState << m_staffWord2 << m_staffByte3
       << m_splitNote << m_staffByte4 << m_staffValue1 << m_staffValue2 << m_stringCount << m_instrumentType;
    ar.Write(m_stringMap, sizeof m_stringMap);
    ar.Write(m_tuning, sizeof m_tuning);
  } else {
    ar >> m_staffByte1 >> m_staffByte2 >> m_staffWord1 >> m_trackState >> m_staffWord2 >> m_staffByte3 >>
        m_splitNote >> m_staffByte4 >> m_staffValue1 >> m_staffValue2 >> m_stringCount >> m_instrumentType;
    // A raw Read reports a short count instead of throwing, so a truncated archive is turned into
    // an exception here.
    if (ar.Read(m_stringMap, sizeof m_stringMap) != sizeof m_stringMap ||
        ar.Read(m_tuning, sizeof m_tuning) != sizeof m_tuning)
      AfxThrowArchiveException(CArchiveException::endOfFile);
  }
  // These loops serve both directions, as each entry asks the archive which way it goes. 128 notes
  // and then 26 groups are expected; changing either size would misread data stored before.
  for (CPercNote& n : m_percNotes) n.Serialize(ar);
  for (CPercGroupe& g : m_percGroups) g.Serialize(ar);
}

}  // namespace zep::score
