// The items of the voice selection tree: each level of a path writes its part of a voice
// address (bank MSB, bank LSB, program), so that a path from a root to a leaf makes a whole one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

namespace entrybank {

// A voice address: bank MSB, bank LSB, program.
using VoiceRecord = BYTE[3];

class CVoiceItem {
 public:
  enum Kind { kMsb, kLsb, kProgram, kKit, kVoiceFile, kFolder };
  CVoiceItem(Kind kind, std::string name, BYTE b0 = 0, BYTE b1 = 0, BYTE b2 = 0);
  virtual ~CVoiceItem() = default;
  CVoiceItem(const CVoiceItem&) = delete;
  CVoiceItem& operator=(const CVoiceItem&) = delete;

  // Writes the item's part of the address into the record.
  void ApplyKey(BYTE* record) const;
  // Writes its part into `work` (a copy of `record`) and tells whether all three bytes then
  // equal the record's; a folder never matches.
  bool Match(const BYTE* record, BYTE* work) const;

  Kind kind() const { return m_kind; }
  const std::string& name() const { return m_name; }
  const BYTE* key() const { return m_key; }
  std::vector<std::unique_ptr<CVoiceItem>>& children() { return m_children; }
  const std::vector<std::unique_ptr<CVoiceItem>>& children() const { return m_children; }
  CVoiceItem* Append(std::unique_ptr<CVoiceItem> child);

 private:
  Kind m_kind;
  std::string m_name;
  BYTE m_key[3];
  std::vector<std::unique_ptr<CVoiceItem>> m_children;
};

using VoiceItemList = std::vector<std::unique_ptr<CVoiceItem>>;

}  // namespace entrybank
