// What a user does in the toolkit's file dialog the program shows, done on its own widgets:
// picks a type, goes to a folder, types a name in its name field and takes it. Installed as a
// modal listener (AfxAddModalListener(&PickFileAndAccept, &pick)) before the dialog runs.
#pragma once

#include <string>

#include "platform/win32/Types.h"

namespace zep::testing {

struct FilePick {
  int type;  // 1-based, as nFilterIndex counts
  std::string folder, name;
  // What the dialog said when it refused the name (it is then cancelled); empty when it took it.
  std::string refusal = {};
};

void PickFileAndAccept(void* pick, HWND modal, BOOL begin);

}  // namespace zep::testing
