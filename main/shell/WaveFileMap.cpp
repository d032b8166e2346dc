/*
 * Keeps a table of paths and values behind one mutex, which each method here holds while it
 * touches the entries. Results are copied out, so nothing a caller holds refers into the map once
 * the lock is released.
 */
#include "main/shell/WaveFileMap.h"

BOOL CWaveFileMap::SetAt(const char* path, DWORD value) {
  if (!path || !*path) return FALSE;
  std::lock_guard<std::mutex> g(m_lock);
  m_entries[path] = value;
  return TRUE;
}

BOOL CWaveFileMap::Lookup(const char* path, DWORD* value) const {
  if (!path) return FALSE;
  std::lock_guard<std::mutex> g(m_lock);
  const auto it = m_entries.find(path);
  if (it == m_entries.end()) return FALSE;
  // The caller may pass null to ask only whether the path is there.
  if (value) *value = it->second;
  return TRUE;
}

BOOL CWaveFileMap::RemoveKey(const char* path) {
  if (!path) return FALSE;
  std::lock_guard<std::mutex> g(m_lock);
  return m_entries.erase(path) ? TRUE : FALSE;
}

void CWaveFileMap::RemoveAll() {
  std::lock_guard<std::mutex> g(m_lock);
  m_entries.clear();
}

size_t CWaveFileMap::GetCount() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_entries.size();
}

std::vector<std::string> CWaveFileMap::Paths() const {
  std::lock_guard<std::mutex> g(m_lock);
  std::vector<std::string> out;
  out.reserve(m_entries.size());
  for (const auto& [path, value] : m_entries) out.push_back(path);
  return out;
}
