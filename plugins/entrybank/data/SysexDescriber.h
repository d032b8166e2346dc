// Texts of system exclusive messages from the device's parameter table (parameter changes
// 43 1n 4C) and from the built-in universal messages of the GM level; the value a message
// carries, stepped and typed back; and which kind of page edits it. Made for one request; the
// event's data begins with the manufacturer ID and ends with F7.
#pragma once

#include <string>
#include <vector>

#include "interfaces/Database.h"

namespace entrybank {

inline constexpr DWORD kStepUp = 0x08, kStepDown = 0x10;

// How one data byte of a universal message row is read and shown.
struct UnivSpec {
  BYTE minimum, maximum, defaultValue;
};
struct UnivRow {
  BYTE id, sub1, sub2;
  std::vector<UnivSpec> specs;
  const char* name;
};
// The universal messages of a GM level (empty for other levels).
const std::vector<UnivRow>& UniversalRows(BYTE gmLevel);

class CSysexDescriber {
 public:
  enum Kind { kOther = 0, kParameter = 1, kBulk = 2, kUniversal = 3 };
  CSysexDescriber(IUnknown* song, IDeviceVoiceTable* table, BYTE gmLevel)
      : m_song(song), m_table(table), m_gmLevel(gmLevel) {}
  // The message's place in the song: an effect parameter takes its meaning from the effect
  // type set before it in its block.
  void SetEventId(const MPOBJECTID& id) { m_id = id; }

  static Kind Classify(const BYTE* data, size_t length);
  // Flags kStepUp / kStepDown step the value first, writing the stepped bytes into the data.
  std::string Describe(BYTE* data, size_t length, DWORD flags = 0);
  // Writes the value the text means into the data; false when the message takes no value.
  bool SetFromText(BYTE* data, size_t length, const std::string& text);
  struct Value {
    std::string text;
    DWORD item;
  };
  std::vector<Value> ListValues(BYTE* data, size_t length);
  // 0 data selection, 1 none, 2 letters, 3 bitmap, 4 scale tuning, 5 master value, 6 global
  // parameter control, 7 controller destination, 8 key-based instrument control.
  int PageKind(const BYTE* data, size_t length);

 private:
  const UnivRow* FindRow(const BYTE* data, size_t length) const;
  std::string DescribeUniversal(BYTE* data, size_t length, DWORD flags);
  std::string DescribeParameter(BYTE* data, size_t length, DWORD flags);
  std::string DescribeBulk(const BYTE* data, size_t length) const;
  bool SetParameterFromText(BYTE* data, size_t length, const std::string& text);
  std::vector<Value> ListParameterValues(const BYTE* data, size_t length);
  const tagPARAMGROUP* Groups(int* count) const;
  bool FindParameter(const BYTE* data, size_t length, int* group, int* index) const;
  std::string GroupText(int group, int index) const;
  // The value list (effect types) a definition's table names; empty without one.
  std::vector<const tagTYPEPARAMS*> TypeList(INT_PTR key) const;
  // The effect type in force at the message and the record of the parameter's number in it.
  const tagEFFECTPARAM* EffectParameter(int group, int index, int* number = nullptr) const;
  bool CurrentEffectType(int group, int index, BYTE* msb, BYTE* lsb) const;
  std::string FormatValue(int group, int index, BYTE* bytes, DWORD flags);
  std::string FormatWide(const tagEFFECTPARAM& e, long value);

  IUnknown* m_song;
  IDeviceVoiceTable* m_table;
  BYTE m_gmLevel;
  MPOBJECTID m_id{};
  std::string m_effectName;  // left by FormatWide
};

}  // namespace entrybank
