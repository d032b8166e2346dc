// The message boxes a test's code would show, recorded instead (AfxSetMessageBoxHook(RecordBox)),
// each answered with OK.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/ui/App.h"

namespace zep::fwtest {

inline std::vector<std::string>& RecordedBoxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

inline int RecordBox(LPCTSTR text, LPCTSTR, UINT) {
  RecordedBoxes().push_back(text ? text : "");
  return IDOK;
}

}  // namespace zep::fwtest
