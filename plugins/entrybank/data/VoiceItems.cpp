/*
 * Builds the nodes of the voice tree and lets each write its own one to three address bytes, so
 * the items of a path, applied in turn, fill one shared record.
 */
#include "plugins/entrybank/data/VoiceItems.h"

#include <cstdio>

namespace entrybank {

CVoiceItem::CVoiceItem(Kind kind, std::string name, BYTE b0, BYTE b1, BYTE b2)
    : m_kind(kind), m_name(std::move(name)), m_key{b0, b1, b2} {
  if (kind == kVoiceFile) {
    char text[16];
    // Shown from one, while the key stays zero-based: program byte 0 gives "1:" before the name.
    std::snprintf(text, sizeof text, "%d:", b2 + 1);
    m_name = text + m_name;
  }
}

void CVoiceItem::ApplyKey(BYTE* r) const {
  switch (m_kind) {
    case kMsb: r[0] = m_key[0]; break;
    case kLsb: r[1] = m_key[0]; break;
    case kProgram: r[2] = m_key[0]; break;
    // A kit's key starts with the LSB, so the MSB has to come from the item above it.
    case kKit: r[1] = m_key[0], r[2] = m_key[1]; break;
    case kVoiceFile: r[0] = m_key[0], r[1] = m_key[1], r[2] = m_key[2]; break;
    case kFolder: break;
  }
}

bool CVoiceItem::Match(const BYTE* record, BYTE* work) const {
  if (m_kind == kFolder) return false;
  ApplyKey(work);
  return work[0] == record[0] && work[1] == record[1] && work[2] == record[2];
}

CVoiceItem* CVoiceItem::Append(std::unique_ptr<CVoiceItem> child) {
  m_children.push_back(std::move(child));
  return m_children.back().get();
}

}  // namespace entrybank
