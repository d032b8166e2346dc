// One listed plug-in of the scanner and the owning list both scanners keep their entries in.
#pragma once

#include <string>

#include "interfaces/PlugScan.h"

// Channel layouts and uses of an entry (its `flags`).
inline constexpr DWORD SCANFLAG_MONO_MONO = 0x1;
inline constexpr DWORD SCANFLAG_MONO_STEREO = 0x2;
inline constexpr DWORD SCANFLAG_STEREO_MONO = 0x4;
inline constexpr DWORD SCANFLAG_STEREO_STEREO = 0x8;
inline constexpr DWORD SCANFLAG_OTHER_LAYOUT = 0x10;
inline constexpr DWORD SCANFLAG_REALTIME = 0x20;
inline constexpr DWORD SCANFLAG_OFFLINE = 0x40;
inline constexpr DWORD SCANFLAG_MAKER = 0x80000000;
inline constexpr DWORD SCANFLAG_LAYOUTS = 0xF;

struct CScanEntry {
  LONG kind = 0;
  std::string name;  // ANSI
  CLSID clsid{};
  std::string path;  // relative to the scan folder, subfolders each followed by "\"
  LONG folder = 0;
  LONG uniqueId = 0;
  DWORD flags = 0;
};

class CScanEntryList {
 public:
  CScanEntryList() = default;
  CScanEntryList(const CScanEntryList&) = delete;
  CScanEntryList& operator=(const CScanEntryList&) = delete;
  virtual ~CScanEntryList();

  virtual void RemoveAll();
  virtual LONG GetCount() const;
  // Null for a negative index or one past the end.
  virtual CScanEntry* GetAt(LONG index) const;
  // Takes ownership; a null entry is ignored. Out of memory empties the list and drops the entry.
  virtual void AddTail(CScanEntry* entry);

 private:
  struct Node {
    Node* next;
    CScanEntry* entry;
  };
  virtual Node* GetTailLink() const;

  Node* m_head = nullptr;
  LONG m_count = 0;
};

// A new task-memory wide copy of ANSI text; null when it cannot be allocated.
LPWSTR AllocTaskString(const std::string& ansi);
// Writes the record of `entry`: kind and flags always; the CLSID (DMO) or folder and unique id
// (VST); name and relative path as new task strings when `fields` asks for them.
HRESULT CopyEntryInfo(const CScanEntry& entry, tagAUDIOPLUGINFO* info, DWORD fields);
