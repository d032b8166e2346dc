// The tables a staff window lays measures out from, rebuilt from the song when the conductor
// track or a staff setting changes: the meter list (times to beat indices and back), the
// signature table (key, time signature, clef and bar-sign changes at measure starts, with the
// extra width each header needs) and one clef list per shown track. Windowless: the staff
// window holds one and asks it.
#pragma once

#include <vector>

#include "platform/afx/List.h"
#include "platform/afx/Object.h"
#include "plugins/staff/plugin/StaffSetting.h"

class CStaffDoc;

// What a signature change says, for callers.
struct SignatureSummary {
  DWORD time;
  BYTE key, mode, numerator, denominator;
  DWORD headerWidth;
  BYTE timeSigWidth, keyWidth;
  DWORD beatLength;
  BYTE clefWidth, barSignWidth;
};

inline constexpr BYTE kNoChange = 127;

class CSignatureChange : public CObject {
 public:
  // A change at t that changes nothing yet.
  CSignatureChange(DWORD time, DWORD ticksPerQuarter);
  // The change in force at the song's start: no accidentals, 4/4.
  static CSignatureChange* MakeDefault(DWORD ticksPerQuarter);

  void SetKeyFromEvent(const BYTE* data, POSITION event);
  void SetKey(const SignatureSummary& key, POSITION event);
  void GetKey(SignatureSummary* out) const;
  BOOL SetMeterFromEvent(const BYTE* data);
  void SetKeyWidthFrom(BYTE keyIndex);
  void MarkClefChange();
  void MarkBarSign();
  void GetInfo(SignatureSummary* out) const;

  DWORD m_time;
  BYTE m_key = kNoChange, m_mode = 0, m_numerator = 4, m_denominator = kNoChange;
  DWORD m_headerWidth = 0;
  DWORD m_beatLength;
  POSITION m_keyEvent = nullptr;
  BYTE m_timeSigWidth = 0, m_keyWidth = 0;
  DWORD m_tpq;
  BYTE m_clefWidth = 0, m_barSignWidth = 0;

 private:
  void Recompute();
};

class CClefChange : public CObject {
 public:
  CClefChange(DWORD time, WORD clefs) : m_time(time), m_clefs(clefs) {}
  // The clef code of one stave (1-3) from this time on; the new word is written to `clefs`.
  void Set(DWORD time, int stave, int clef, WORD* clefs);
  void Get(DWORD* time, WORD* clefs) const {
    *time = m_time;
    *clefs = m_clefs;
  }
  DWORD m_time;
  WORD m_clefs;
};

// Objects that carry a time first, kept in time order; the list owns them.
class CTimeObList : public CObList {
 public:
  CTimeObList() : CObList(10) {}
  ~CTimeObList() override;
  CTimeObList(const CTimeObList&) = delete;
  CTimeObList& operator=(const CTimeObList&) = delete;
  BOOL Append(CSignatureChange* change);
  BOOL AddHeadChange(CSignatureChange* change);
  POSITION InsertSorted(DWORD time, CSignatureChange* change);
  CSignatureChange* At(POSITION p) const { return static_cast<CSignatureChange*>(GetAt(p)); }
  void DeleteAll();
};

class CClefChangeList : public CObList {
 public:
  CClefChangeList() : CObList(10) {}
  ~CClefChangeList() override;
  CClefChangeList(const CClefChangeList&) = delete;
  CClefChangeList& operator=(const CClefChangeList&) = delete;
  CClefChange* Find(DWORD time) const;
};

// A track the window shows, with its staff setting.
struct ShownStaff {
  POSITION track;
  const CStaffSetting* setting;
};

class CStaffTables {
 public:
  CStaffTables();
  ~CStaffTables();
  CStaffTables(const CStaffTables&) = delete;
  CStaffTables& operator=(const CStaffTables&) = delete;

  void BuildMeterList(CStaffDoc* doc);
  void RebuildSignatures(CStaffDoc* doc, const std::vector<ShownStaff>& staves);
  void ClearSignatureTables();

  int BeatOfTime(int t) const;
  int BeatStart(int beat) const;
  CSignatureChange* FindSignatureChange(DWORD t) const;
  int SignatureAt(DWORD t, SignatureSummary* out) const;
  int ClefAt(POSITION track, DWORD t, DWORD* time, WORD* clefs) const;

  DWORD m_tpq = 480;
  CObList m_meters{10};  // CMeasInfo, owned
  int m_maxBeat = 0;
  CTimeObList m_signatures;
  std::vector<POSITION> m_clefTracks;
  std::vector<CClefChangeList*> m_clefLists;

 private:
  void BuildSignatureTables(CStaffDoc* doc, const std::vector<ShownStaff>& staves);
  CSignatureChange* EnsureChangeAt(DWORD t, bool sorted);
  void AddClefMarks(CStaffDoc* doc, POSITION markTrack, int shift, CClefChangeList* list, WORD* clefs);
};
