// String lists to and from lines, and a small work text with one expression, for the facades'
// tests.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/List.h"

namespace zep::kadel::test {

inline CStringList& Fill(CStringList& list, const std::vector<std::string>& lines) {
  list.RemoveAll();
  for (const std::string& l : lines) list.AddTail(CString(l.c_str()));
  return list;
}

inline std::vector<std::string> Lines(const CStringList& list) {
  std::vector<std::string> v;
  for (POSITION p = list.GetHeadPosition(); p;) v.push_back(list.GetNext(p).str());
  return v;
}

// Two notes on track 1 and the conductor's meter; the notes shortened to 80 %.
inline const std::vector<std::string> kWork = {
    "TRK:0", "BLK:0", "w0:1/1/0, Beat, 480, 3", "TRK:1, ch1, port0", "BLK:0", "w1:1/1/0, Note, C3, 240, 64",
    "w2:1/2/0, Note, D3, 240, 64",
};
inline const std::vector<std::string> kExp = {"TRK:1, ch1, port0", "BLK:0", "e0:CKadelExpDurRel( 2{:w1,:w2}, 80 )"};

}  // namespace zep::kadel::test
