// How one track is notated: the staff settings the score data keeps per track, with the
// percussion groups and notes, read from and written back to the score data's 988-byte staff
// information record; and the meter span record of the window's time list.
#pragma once

#include <functional>

#include "interfaces/ScoreData.h"
#include "platform/afx/Array.h"
#include "platform/afx/List.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"

class CStaffDoc;

class CStaffPercGroup : public CObject {
 public:
  CStaffPercGroup() = default;
  CStaffPercGroup(BYTE position, BYTE stave, BYTE stem) : m_position(position), m_stave(stave), m_stem(stem) {}
  void AddNote(int note);
  void RemoveNote(int note);
  void RemoveAllNotes() { m_notes.RemoveAll(); }
  int GetNote(int index) const;
  int GetNoteCount() const { return static_cast<int>(m_notes.GetSize()); }
  int GetPrimaryNote() const { return GetNote(m_primary); }
  void Copy(const CStaffPercGroup& other);

  BYTE m_position = 0;  // staff line 0-14; 15 hides the group
  BYTE m_stave = 0;     // 0 upper stave, else lower
  BYTE m_stem = 0;      // 0 first voice (stems up), else second
  CArray<LONG, LONG> m_notes;
  LONG m_primary = 0;
};

class CStaffPercNote : public CObject {
 public:
  CStaffPercNote() = default;
  CStaffPercNote(BYTE group, BYTE head, LPCSTR name) : m_name(name), m_group(group), m_head(head) {}
  void Copy(const CStaffPercNote& other);

  CString m_name;
  BYTE m_group = 0;  // 26 and above: no group
  BYTE m_head = 0;   // note-head glyph index 0-9
};

inline constexpr int kPercGroups = 26, kPercNotes = 128;

class CStaffSetting : public CObject {
 public:
  CStaffSetting();
  // Read from the score data for the track (a failed read fills it from an empty record).
  CStaffSetting(POSITION track, CStaffDoc* doc);
  ~CStaffSetting() override;
  CStaffSetting(const CStaffSetting&) = delete;
  CStaffSetting& operator=(const CStaffSetting&) = delete;

  // Fills the object from a record, keeping its groups and notes; the record's names are freed.
  void Assign(STAFFINFORECORD& record);
  BOOL Store(CStaffDoc* doc) const;
  void CopyFrom(const CStaffSetting& other);
  // The record the object stands for, its names copied into task memory for the receiver.
  void ToRecord(STAFFINFORECORD* record) const;
  // Where the module looks up instrument type numbers; the staff module's folder by default.
  static void SetInstTypeFile(LPCSTR path);
  static LONG LookUpInstrumentType(const CString& name);
  // Hands on each listed instrument type (name, number) in key order until `take` answers
  // false; values without a comma are passed over. FALSE when there is no file to read.
  static BOOL ReadInstrumentTypes(const std::function<bool(const CString&, LONG)>& take);

  CStaffPercGroup* Group(int i) const;
  CStaffPercNote* Note(int j) const;
  int GroupCount() const { return static_cast<int>(m_groups.GetCount()); }
  int NoteCount() const { return static_cast<int>(m_notes.GetCount()); }
  CString GetInstrumentName() const { return m_instrumentName; }

  // The staff kind and what the builder reads of the staff setting.
  BYTE StaffKind() const { return m_byte0; }
  BYTE ClefOf(int stave) const { return static_cast<BYTE>((m_word5 >> (4 * stave)) & 0x0F); }
  // A percussion stave (0 upper, 1 lower) drawn as a single line: the line flags' nibble.
  bool SingleLineStave(int stave) const { return ((m_word2 >> (4 * stave)) & 0x0F) != 0; }

  POSITION m_track = nullptr;
  BYTE m_byte0 = 0, m_byte1 = 0;
  WORD m_word2 = 0;
  BYTE m_quantize = 0;
  WORD m_word5 = 0;
  BYTE m_kept[2] = {};  // kept and copied, never exchanged
  BYTE m_byte7 = 0, m_byte8 = 0;
  BYTE m_group1[6] = {};
  BYTE m_byte15 = 0;
  BYTE m_group2[6] = {};
  BYTE m_byte22 = 0;
  CObList m_groups{10};
  CObList m_notes{10};
  LONG m_instrumentType = 0;
  CString m_instrumentName;
  DWORD m_value23 = 0;  // the stave distance
  DWORD m_value27 = 0;
  CString m_second;

 private:
  void FillScalars(STAFFINFORECORD& record);
  void DeleteLists();
  void LinkNote(int j);
};

// The exported record of a meter span.
struct _EDT_MEASINFO {
  DWORD time;
  DWORD measureLength;
  DWORD beatLength;
  BYTE numerator;
  BYTE exponent;
  BYTE padding[2];
};
static_assert(sizeof(_EDT_MEASINFO) == 16);

// Exported under its own name, as the staff window's time list needs it.
class __attribute__((visibility("default"))) CMeasInfo : public CObject {
 public:
  explicit CMeasInfo(DWORD ticksPerQuarter);
  void Get(_EDT_MEASINFO& record) const;
  void Set(_EDT_MEASINFO record);
  // From time-signature data (byte 1 the numerator, byte 2 the exponent); 0 when refused.
  int Set(unsigned long time, const unsigned char* data);

  DWORD m_time = 0;
  DWORD m_measureLength = 0;
  DWORD m_beatLength = 0;
  BYTE m_numerator = 4;
  BYTE m_exponent = 2;
  DWORD m_ticksPerQuarter;
};
