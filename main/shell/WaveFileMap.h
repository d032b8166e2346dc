// The application's map of wave file names: the paths of the wave files the program wrote while it
// ran (recordings, the results of audio processing jobs), each with a value the writer chose (0
// for both). The songs enter paths from the transport's threads while the main frame reads the
// map, so every call takes the map's own lock.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

class CWaveFileMap {
 public:
  // Enters a path, or gives an entered one its new value; FALSE for a null or empty path.
  BOOL SetAt(const char* path, DWORD value);
  // The value of an entered path; FALSE when the path is not in the map.
  BOOL Lookup(const char* path, DWORD* value) const;
  BOOL RemoveKey(const char* path);
  void RemoveAll();
  size_t GetCount() const;
  BOOL IsEmpty() const { return GetCount() == 0; }
  // The entered paths in their order (byte-wise; paths differing only in case are two entries).
  std::vector<std::string> Paths() const;

 private:
  mutable std::mutex m_lock;
  std::map<std::string, DWORD> m_entries;
};
