// The drum map file "InstSetting", shared by every drum window: the stored row orders
// (layouts) and the note colour tables. A compound file with two storages, "Inst Layout" and
// "Inst Color", each holding streams "0", "1", ... of one archived array apiece.
#pragma once

#include <vector>

#include "platform/afx/String.h"
#include "platform/win32/Types.h"

struct InstSettingStore {
  std::vector<std::vector<BYTE>> layouts;
  std::vector<std::vector<COLORREF>> colours;
};

inline constexpr int kLayoutCount = 4;
inline constexpr COLORREF kDefaultNoteColour = 0xFF0000;

// Notes 0 to 127 in order, and 128 entries of the default colour.
std::vector<BYTE> DefaultLayout();
std::vector<COLORREF> DefaultColourTable();
InstSettingStore DefaultInstSetting();
// Every note 0-127 once; and a table of at least 128 colours.
bool IsWholeLayout(const std::vector<BYTE>& layout);

// The file's folder, "VELTRA\MERLUNE Common\Drum" under the local application data (made when
// missing), else the module's folder; with the file name.
CString InstSettingPath();
// Reads the file: each store as far as its streams read, then its defaults after them; a
// layout that is not every note once, or a table shorter than 128, gives way to its default.
// A missing file (FALSE) gives the defaults.
BOOL ReadInstSetting(LPCTSTR path, InstSettingStore* out);
// Writes the whole store beside the file and renames it over the file; the old file stays
// when anything fails.
BOOL WriteInstSetting(LPCTSTR path, const InstSettingStore& store);
// Changes one layout (or the first colour table, layout -1) in the file as it is now and
// writes it back; the others stay as another window may have written them.
BOOL UpdateInstSetting(LPCTSTR path, int layout, const std::vector<BYTE>& order, const std::vector<COLORREF>* colours);
