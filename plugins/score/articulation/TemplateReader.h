// Ornament templates: small one-track MIDI files read into a positioned event list at the
// generator's resolution, with the variation name the file carries.
#pragma once

#include <vector>

#include "platform/afx/String.h"
#include "plugins/score/data/PosList1.h"

namespace zep::score {

// The data-carrying entry kind of tempo, key signature and end marker entries.
inline constexpr DWORD kPosMeta = 0x100000;

class CTemplateReader {
 public:
  explicit CTemplateReader(LONG resolution) : m_resolution(resolution) {}

  // Appends the file's entries to the list: true when the header was accepted and the whole
  // track was parsed. Entries appended before a failure stay.
  bool Read(const char* path, CPosList1* list);
  // The same on bytes already in memory.
  bool ReadBytes(const std::vector<BYTE>& file, CPosList1* list);
  const CString& GetName() const { return m_name; }

 private:
  LONG m_resolution;
  CString m_name;
};

// The key index 0 .. 29 of a signature: 0 .. 7 sharps major, 8 .. 14 flats major, 15 .. 29
// the minor keys in the same order; 0 for a count above 7.
int KeyIndex(int count, bool flats, bool minor);
// The key index of the key signature entries before (and at) the list's first note; 0 when
// there is none.
int GetTemplateKey(const CPosList1& list);
// Whether the entry is an end marker ("EOD").
bool IsEndMarker(const CPos1& e);

}  // namespace zep::score
