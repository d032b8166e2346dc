#include "plugscan/ScanEntry.h"

#include <cstring>
#include <new>

#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

CScanEntryList::~CScanEntryList() { RemoveAll(); }

void CScanEntryList::RemoveAll() {
  while (m_head) {
    Node* next = m_head->next;
    delete m_head->entry;
    delete m_head;
    m_head = next;
  }
  m_count = 0;
}

LONG CScanEntryList::GetCount() const { return m_count; }

CScanEntry* CScanEntryList::GetAt(LONG index) const {
  if (index < 0) return nullptr;
  Node* n = m_head;
  for (LONG i = 0; n && i < index; ++i) n = n->next;
  return n ? n->entry : nullptr;
}

CScanEntryList::Node* CScanEntryList::GetTailLink() const {
  Node* n = m_head;
  while (n && n->next) n = n->next;
  return n;
}

void CScanEntryList::AddTail(CScanEntry* entry) {
  if (!entry) return;
  Node* node = new (std::nothrow) Node{nullptr, entry};
  if (!node) {
    RemoveAll();
    delete entry;
    return;
  }
  if (Node* tail = GetTailLink()) tail->next = node;
  else m_head = node;
  ++m_count;
}

LPWSTR AllocTaskString(const std::string& ansi) {
  const std::u16string wide = zep::ToUtf16(ansi);
  const size_t bytes = (wide.size() + 1) * sizeof(WCHAR);
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (out) std::memcpy(out, wide.c_str(), bytes);
  return out;
}

HRESULT CopyEntryInfo(const CScanEntry& entry, tagAUDIOPLUGINFO* info, DWORD fields) {
  if (!info) return E_POINTER;
  info->kind = entry.kind;
  info->flags = entry.flags;
  if (fields & PLUGINFO_NAME) info->name = AllocTaskString(entry.name);
  if (entry.kind == PLUGSCAN_DMO) {
    info->clsid = entry.clsid;
    return S_OK;
  }
  if (fields & PLUGINFO_PATH) info->vst.path = AllocTaskString(entry.path);
  info->vst.folder = entry.folder;
  info->vst.uniqueId = entry.uniqueId;
  return S_OK;
}
